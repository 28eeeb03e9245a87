#pragma once

#include <QDialog>
#include <QMap>

class PLC_Project;
class ProjectMag;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// The upload dialog: per PLC the program row and the configuration frames'
// rows, one worker thread per PLC, and when the last has ended the uploaded
// data handed to the PLC project and the frames.
class UploadDialog : public QDialog
{
    Q_OBJECT
public:
    UploadDialog(PLC_Project *plc, int mode, QWidget *parent = nullptr);
    UploadDialog(ProjectMag *project, QWidget *parent = nullptr);
    ~UploadDialog() override;

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }
    bool isBusy() const { return m_busy; }

public slots:
    void on_pushButton_start_clicked();
    void onUploadProgress(QTreeWidgetItem *item, int percentage);
    void onUploadFinished(PLC_Project *plc, bool success, QString message);
    void showMessage(QTreeWidgetItem *item, int value);
    void reject() override;

signals:
    // Reaches every worker directly, also while the dialog is being destroyed.
    void abortWorkers();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupWindow();
    void addPlcRows(PLC_Project *plc, int mode);
    QTreeWidgetItem *addItemRow(QTreeWidgetItem *parent, const QString &text);
    void applyUploads();
    void waitAndForget(const QString &key);

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    ProjectMag *m_project = nullptr;
    QMap<QString, QThread *> m_threads;
    bool m_busy = false;
};
