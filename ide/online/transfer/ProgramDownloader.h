#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class PLCConnect;
class PLC_Project;
class QTreeWidgetItem;

// Sends the checked rows of one PLC row to its device in the worker's own
// thread: the stop command, the archive, the program configuration and
// code, each configuration frame's file, then the download-complete notice.
class ProgramDownloader : public QObject
{
    Q_OBJECT
public:
    ProgramDownloader(QObject *link, QTreeWidgetItem *plcRow, QObject *parent = nullptr);

    PLC_Project *plc() const { return m_plc; }

signals:
    void downloadProgress(QTreeWidgetItem *item, int percentage);
    void downloadFinished(PLC_Project *plc, bool success, QString message);
    void messageSignal(QTreeWidgetItem *item, int value);
    void requestAbort();

public slots:
    void startDownload();
    void abortDownload();

private:
    void finish(bool success, const QString &message);
    void addCurrent();

    PLCConnect *m_link = nullptr;
    QTreeWidgetItem *m_plcRow = nullptr;
    PLC_Project *m_plc = nullptr;
    QString m_plcName;
    std::atomic<bool> m_abort{false};
    int m_total = 0;
    int m_current = 0;
};
