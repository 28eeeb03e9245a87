#pragma once

#include "TransferDialog.h"

#include <QStringList>

class Framebase;
class ProjectMag;

// The download dialog: per PLC a stop row, the project archive, the program
// and the configuration frames (or a single "HMI" row for an HMI pack), one
// worker thread per PLC, per-row results and byte progress, and at the end
// the frames' after-download steps and the offer to start the PLCs.
class DownDialog : public TransferDialog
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
    // What the failed transfers said of their failure, one line each.
    QString failureMessage() const { return m_failureMessages.join(QLatin1Char('\n')); }
    bool programDownloadSucceeded(PLC_Project *plc) const;
    void uncheckNonHardwareRows();
    bool hasFinished() const { return m_finished; }

public slots:
    void on_pushButton_start_clicked();
    void onDownloadFinished(PLC_Project *plc, bool success, QString message);
    void reject() override;

protected:
    void showProgress(QTreeWidgetItem *plcRow, int bytes) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildWindow();
    void tellVariablesStartingAgain();
    void addPlcRows(PLC_Project *plc, int mode);
    QTreeWidgetItem *addItemRow(QTreeWidgetItem *parent, const QString &key, const QString &label, bool checked);
    void addFrameRow(QTreeWidgetItem *parent, Framebase *frame);
    void startHmiPack();
    void failHmiPack(const QString &text);
    void tellFailure(const QString &text);
    void runWorker(ProgramTransfer *worker, PLCConnect *link, const QString &key);
    void workerEnded(const QString &key);
    void startPlcs();
    // The data sharing checks for the first PLC whose program is to go down.
    bool peerExchangeAllows() const;
    void stopAllWorkers();
    void setIdle();
    void warnBusy();

    ProjectMag *m_project = nullptr;
    QMap<QString, ProgramTransfer *> m_workers;
    QStringList m_failures;
    QStringList m_failureMessages;
    bool m_askStart = true;
    QString m_downloadHost;
    bool m_autoStart = false;
    bool m_autoClose = false;
    bool m_finished = false;
    bool m_withoutFailure = false;
    Framebase *m_hmiFrame = nullptr;
    int m_packPort = 47891;
};
