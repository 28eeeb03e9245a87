#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

// The diagnosis buffer of one simulated PLC: the firmware's messages for the
// diagnosis window, at most 512 lines, oldest dropped first.
class DiagnosisBuffer
{
public:
    static constexpr int kMaxLines = 512;

    void append(const QString &line);
    QStringList lines() const;

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
};

struct MonitorLine {
    quint64 id = 0;
    QString text;
};

// The communication monitor logs of one simulated PLC (one per Modbus channel
// type 16, 17, 32, 33) and its diagnosis buffer.
class MessageStore
{
public:
    static constexpr int kMaxLines = 512;

    void appendMonitorLine(int channelType, const QString &text);
    void clearMonitorLog(int channelType);
    // Lines numbered above `id`; with `inclusive`, from `id` on.
    QList<MonitorLine> monitorLinesAfter(int channelType, quint64 id, bool inclusive = false) const;

    DiagnosisBuffer &diagnosis() { return m_diagnosis; }

private:
    static int logIndex(int channelType);

    mutable QMutex m_mutex;
    QList<MonitorLine> m_logs[4];
    quint64 m_nextId[4] = {0, 0, 0, 0};
    DiagnosisBuffer m_diagnosis;
};

// Thread binding: the store and buffer the calling thread's firmware work reports to.
void bindMessageStore(MessageStore *store);
void bindDiagnosisBuffer(DiagnosisBuffer *buffer);
MessageStore *currentMessageStore();
DiagnosisBuffer *currentDiagnosisBuffer();

void appendMonitorLine(MessageStore *store, int channelType, const QString &text);
void recordMonitorFrame(const quint8 *data, int length);
void clearMonitorLog(MessageStore *store, int channelType);
QList<MonitorLine> monitorLinesAfter(const MessageStore *store, int channelType, quint64 id, bool inclusive = false);
void appendDiagnosisLine(DiagnosisBuffer *buffer, const QString &text);
QStringList diagnosisLines(const DiagnosisBuffer *buffer);

// Formats a firmware message (at most 255 characters), drops trailing line
// ends, prefixes "yy/MM/dd HH-mm-ss:" and appends it to the calling thread's
// diagnosis buffer; nothing without one.
void diagnosisLog(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void stackLog(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
void stackLogDiagnosis(const char *format, ...) Q_ATTRIBUTE_FORMAT_PRINTF(1, 2);
