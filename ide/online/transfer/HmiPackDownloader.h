#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class Framebase;
class PLCConnect;
class PLC_Project;
class QTreeWidgetItem;

// Sends the HMI pack that the HMI frame prepared to an HMI runtime as the
// device file "HMI", over an Ethernet link made for this transfer, which it
// closes and hands back for deletion when it ends.
class HmiPackDownloader : public QObject
{
    Q_OBJECT
public:
    explicit HmiPackDownloader(QObject *parent = nullptr);

    // Filled by the download dialog.
    PLCConnect *link = nullptr;
    QTreeWidgetItem *row = nullptr;
    Framebase *hmiFrame = nullptr;

    // The link's progress of the transfer in progress.
    void onLinkProgress(int size);

signals:
    void downloadProgress(QTreeWidgetItem *item, int percentage);
    void downloadFinished(PLC_Project *plc, bool success, QString message);
    void messageSignal(QTreeWidgetItem *item, int value);

public slots:
    void startDownload();
    void abortDownload();

private:
    void finish(bool success, const QString &message);

    std::atomic<bool> m_abort{false};
    int m_total = 0;
    int m_current = 0;
};

// The pack transfer of an HMI frame: its invokable "downloadPack"
// (PLCConnect*) -> int; 128 when the frame has none.
int sendHmiPack(Framebase *frame, PLCConnect *link);
