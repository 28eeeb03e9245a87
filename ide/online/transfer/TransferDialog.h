#pragma once

#include "TransferStep.h"

#include <QDialog>
#include <QMap>
#include <QVector>

#include <functional>

class PLCConnect;
class PLC_Project;
class ProgramTransfer;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// What the download and upload dialogs share: the tree with its Start and
// Stop buttons, the device check of the checked PLC rows with the steps
// taken from them, and a thread per worker whose reports reach the rows
// by the rows' places; a worker never touches the tree.
class TransferDialog : public QDialog
{
    Q_OBJECT
public:
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    bool isBusy() const { return m_busy; }

public slots:
    void showMessage(QTreeWidgetItem *item, int value);

protected:
    struct PlcSteps
    {
        PLC_Project *plc;
        QVector<TransferStep> steps;
    };

    explicit TransferDialog(QWidget *parent);

    void setupWindow(const QString &title, const QString &icon, Qt::WindowFlags flags, const QSize &size,
                     const QString &stateHeader, int nameWidth);
    // True, with a warning, while workers of the last Start still run.
    bool refuseWhileRunning();
    // Each checked PLC row whose device answers (or is of another type)
    // with its checked steps; its bar ranges over the steps' sizes.
    QVector<PlcSteps> checkPlcRows(const std::function<PLCConnect *(PLC_Project *)> &linkOf,
                                   const std::function<int(PLC_Project *, const TransferStep &)> &sizeOf);
    // The worker and its link moved to a new thread, not yet started, that
    // ends with the worker's walk and deletes both.
    QThread *workerThread(ProgramTransfer *worker, PLCConnect *link);
    QTreeWidgetItem *plcRow(const PLC_Project *plc) const;
    virtual void showProgress(QTreeWidgetItem *plcRow, int bytes) = 0;

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    QMap<QString, QThread *> m_threads;
    bool m_busy = false;
    bool m_destroying = false;
};
