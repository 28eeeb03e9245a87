#pragma once

#include <QDialog>
#include <QMap>
#include <QStringList>

class Framebase;
class HmiPackDownloader;
class PLC_Project;
class ProgramDownloader;
class ProjectMag;
class QPushButton;
class QThread;
class QTreeWidget;
class QTreeWidgetItem;

// The download dialog: per PLC a stop row, the project archive, the program
// and the configuration frames (or a single "HMI" row for an HMI pack), one
// worker thread per PLC, per-row results and byte progress, and at the end
// the frames' after-download steps and the offer to start the PLCs.
class DownDialog : public QDialog
{
    Q_OBJECT
public:
    DownDialog(Framebase *frame, PLC_Project *plc, QWidget *parent = nullptr);
    // HMI pack mode; the frame is the HMI manager frame holding the pack.
    DownDialog(Framebase *hmiFrame, QWidget *parent = nullptr);
    DownDialog(PLC_Project *plc, int mode, QWidget *parent = nullptr);
    DownDialog(ProjectMag *project, QWidget *parent = nullptr);
    ~DownDialog() override;

    void setAskStartAfterDownload(bool ask) { m_askStart = ask; }
    void setAutoStart(bool on) { m_autoStart = on; }
    void setAutoClose(bool on) { m_autoClose = on; }
    void setDownloadHost(const QString &host) { m_downloadHost = host.trimmed(); }
    // The HMI runtime's pack transfer port; 47891 unless a test moves it.
    void setPackTransferPort(int port) { m_packPort = port; }
    bool finishedWithoutFailure() const { return m_finished && m_withoutFailure; }
    bool programDownloadSucceeded(PLC_Project *plc) const;
    void uncheckNonHardwareRows();
    bool isBusy() const { return m_busy; }
    bool hasFinished() const { return m_finished; }

    QTreeWidget *tree() const { return m_tree; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *stopButton() const { return m_stop; }

public slots:
    void on_pushButton_start_clicked();
    void showMessage(QTreeWidgetItem *item, int value);
    void onDownloadProgress(QTreeWidgetItem *item, int percentage);
    void onDownloadFinished(PLC_Project *plc, bool success, QString message);
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupWindow();
    void addPlcRows(PLC_Project *plc, int mode);
    QTreeWidgetItem *addItemRow(QTreeWidgetItem *parent, const QString &key, const QString &label, bool checked);
    void addFrameRow(QTreeWidgetItem *parent, Framebase *frame);
    void startHmiPack();
    void failHmiPack(const QString &text);
    void wireWorker(QObject *worker, QThread *thread, const QString &key);
    void workerEnded(const QString &key);
    void startPlcs();
    // The data sharing checks for the first PLC whose program is to go down.
    bool peerExchangeAllows() const;
    void stopAllWorkers();
    void setIdle();
    void warnBusy();

    QTreeWidget *m_tree = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_stop = nullptr;
    ProjectMag *m_project = nullptr;
    QMap<QString, QThread *> m_threads;
    QMap<QString, ProgramDownloader *> m_programWorkers;
    QMap<QString, HmiPackDownloader *> m_hmiWorkers;
    QStringList m_failures;
    bool m_busy = false;
    bool m_destroying = false;
    bool m_askStart = true;
    QString m_downloadHost;
    bool m_autoStart = false;
    bool m_autoClose = false;
    bool m_finished = false;
    bool m_withoutFailure = false;
    Framebase *m_hmiFrame = nullptr;
    int m_packPort = 47891;
};
