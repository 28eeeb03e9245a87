#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class PLCConnect;
class PLC_Project;
class QTreeWidgetItem;

// Reads back the checked rows of one PLC row in the worker's own thread: the
// program configuration and the archive, and each configuration frame's file.
class ProgramUploader : public QObject
{
    Q_OBJECT
public:
    ProgramUploader(QObject *link, QTreeWidgetItem *plcRow, QObject *parent = nullptr);

signals:
    void Progress(QTreeWidgetItem *item, int percentage);
    void Finished(PLC_Project *plc, bool success, QString message);
    void requestAbort();
    void messageSignal(QTreeWidgetItem *item, int value);

public slots:
    void start();
    void abort();

private:
    void report(bool success, const QString &message);

    PLCConnect *m_link = nullptr;
    QTreeWidgetItem *m_plcRow = nullptr;
    PLC_Project *m_plc = nullptr;
    QString m_plcName;
    std::atomic<bool> m_abort{false};
    int m_total = 0;
    int m_current = 0;
};
