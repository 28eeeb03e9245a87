#pragma once

#include <QDialog>
#include <QList>
#include <QThread>

class FwUpgradeWorker;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QTimer;
class QUdpSocket;

// Finds controllers on the local IPv4 networks, checks a firmware package
// and writes it to every chosen controller of the package's product ID, one
// after the other, through a worker on its own thread.
class FwUpgradeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FwUpgradeDialog(QWidget *parent = nullptr);
    ~FwUpgradeDialog() override;

    // One discovery reply, as the scan sockets deliver it.
    void handleScanReply(const QByteArray &datagram);
    bool loadPackage(const QString &path, bool verbose);
    QStringList collectTargetIps() const;
    FwUpgradeWorker *worker() const { return m_worker; }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_pushButtonScan_clicked();
    void on_pushButtonBrowse_clicked();
    void on_pushButtonDownload_clicked();
    void on_pushButtonClr_clicked();
    void onScanMessageReceive();
    void onScanTimeout();
    void onPackagePathChanged(const QString &path);
    void onWorkerLog(const QString &text, bool isError);
    void onDeviceProgress(const QString &ip, int bytes, int total);
    void onDeviceFinished(const QString &ip, bool ok, const QString &detail);
    void onBatchFinished(int okCount, int failCount);

private:
    void buildForm();
    void createScanSockets();
    void closeScanSockets();
    void updateDeviceItem(const QString &ip, quint32 productId, const QString &plcName, const QString &version);
    QListWidgetItem *itemOfIp(const QString &ip) const;
    void refreshItemStates();
    void sortDeviceList();
    void forgetPackage();
    QString choosePackageFile();
    void setIdleControls(bool enabled);
    void logInfo(const QString &text);
    void logError(const QString &text);
    void appendLog(const QString &text, const char *colour);
    void stopWorkerThread();

    QPushButton *m_scan = nullptr;
    QLineEdit *m_path = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_download = nullptr;
    QCheckBox *m_onlySelected = nullptr;
    QListWidget *m_list = nullptr;
    QProgressBar *m_progress = nullptr;
    QTextBrowser *m_log = nullptr;

    QThread *m_thread = nullptr;
    FwUpgradeWorker *m_worker = nullptr;
    bool m_busy = false;
    bool m_scanning = false;

    bool m_loaded = false;
    quint32 m_productId = 0;
    QByteArray m_package;
    QByteArray m_macNext;
    qint64 m_totalBytes = 0;

    QList<QUdpSocket *> m_sockets;
    QTimer *m_scanTimer = nullptr;
    int m_ticks = 0;
};
