#include "MessageStore.h"

#include <QDateTime>
#include <QMutexLocker>

#include <cstdarg>
#include <cstdio>

namespace {
thread_local MessageStore *t_store = nullptr;
thread_local DiagnosisBuffer *t_diagnosis = nullptr;
} // namespace

void DiagnosisBuffer::append(const QString &line)
{
    if (line.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_lines.append(line);
    while (m_lines.size() > kMaxLines)
        m_lines.removeFirst();
}

QStringList DiagnosisBuffer::lines() const
{
    QMutexLocker lock(&m_mutex);
    return m_lines;
}

int MessageStore::logIndex(int channelType)
{
    switch (channelType) {
    case 16: return 0;
    case 17: return 1;
    case 32: return 2;
    case 33: return 3;
    default: return -1;
    }
}

void MessageStore::appendMonitorLine(int channelType, const QString &text)
{
    const int index = logIndex(channelType);
    if (index < 0 || text.isEmpty())
        return;
    QMutexLocker lock(&m_mutex);
    m_logs[index].append(MonitorLine{m_nextId[index]++, text});
    while (m_logs[index].size() > kMaxLines)
        m_logs[index].removeFirst();
}

void MessageStore::clearMonitorLog(int channelType)
{
    const int index = logIndex(channelType);
    if (index < 0)
        return;
    QMutexLocker lock(&m_mutex);
    m_logs[index].clear();
}

QList<MonitorLine> MessageStore::monitorLinesAfter(int channelType, quint64 id, bool inclusive) const
{
    QList<MonitorLine> result;
    const int index = logIndex(channelType);
    if (index < 0)
        return result;
    QMutexLocker lock(&m_mutex);
    for (const MonitorLine &line : m_logs[index]) {
        if (line.id > id || (inclusive && line.id == id))
            result.append(line);
    }
    return result;
}

void bindMessageStore(MessageStore *store)
{
    t_store = store;
}

void bindDiagnosisBuffer(DiagnosisBuffer *buffer)
{
    t_diagnosis = buffer;
}

MessageStore *currentMessageStore()
{
    return t_store;
}

DiagnosisBuffer *currentDiagnosisBuffer()
{
    return t_diagnosis;
}

void appendMonitorLine(MessageStore *store, int channelType, const QString &text)
{
    if (store)
        store->appendMonitorLine(channelType, text);
}

void recordMonitorFrame(const quint8 *data, int length)
{
    if (!data || length <= 2 || !t_store)
        return;
    const int channelType = (data[0] << 8) | data[1];
    int textLength = length - 2;
    if (data[2 + textLength - 1] == '#')
        --textLength;
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 2), textLength)
                             .trimmed();
    if (!text.isEmpty())
        t_store->appendMonitorLine(channelType, text);
}

void clearMonitorLog(MessageStore *store, int channelType)
{
    if (store)
        store->clearMonitorLog(channelType);
}

QList<MonitorLine> monitorLinesAfter(const MessageStore *store, int channelType, quint64 id, bool inclusive)
{
    return store ? store->monitorLinesAfter(channelType, id, inclusive) : QList<MonitorLine>();
}

void appendDiagnosisLine(DiagnosisBuffer *buffer, const QString &text)
{
    if (buffer)
        buffer->append(text);
}

QStringList diagnosisLines(const DiagnosisBuffer *buffer)
{
    return buffer ? buffer->lines() : QStringList();
}

namespace {

QString formatMessage(std::size_t capacity, const char *format, va_list args)
{
    QByteArray text(static_cast<int>(capacity), '\0');
    const int n = std::vsnprintf(text.data(), capacity, format, args);
    text.truncate(n < 0 ? 0 : qMin(n, static_cast<int>(capacity) - 1));
    return QString::fromUtf8(text);
}

void appendToDiagnosis(QString text)
{
    if (!t_diagnosis)
        return;
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yy/MM/dd HH-mm-ss"));
    t_diagnosis->append(stamp + QLatin1Char(':') + text);
}

} // namespace

void diagnosisLog(const char *format, ...)
{
    if (!t_diagnosis || !format)
        return;
    va_list args;
    va_start(args, format);
    const QString text = formatMessage(256, format, args);
    va_end(args);
    appendToDiagnosis(text);
}

void stackLog(const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}

void stackLogDiagnosis(const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    const QString text = formatMessage(512, format, args);
    va_end(args);
    std::fputs(text.toUtf8().constData(), stderr);
    diagnosisLog("%s", text.toUtf8().constData());
}
