#include "DetachedRuntimeWatch.h"

#include <QFile>
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <cerrno>
#include <csignal>

namespace {

// A runtime that stops at once writes a few lines; a longer output is read from its end.
constexpr qint64 kTailBytes = 64 * 1024;
constexpr int kMaxReasonChars = 300;

// How the runtime's log marks an error line: "<date> <time> [error] <message>".
const QString &errorMarker()
{
    static const QString marker = QStringLiteral(" [error] ");
    return marker;
}

const QString &warningMarker()
{
    static const QString marker = QStringLiteral(" [warn] ");
    return marker;
}

// The line as plain text on one line: control and format characters (bidirectional overrides among them)
// become spaces, and it is cut at the bound.
QString plainLine(const QString &line)
{
    QString text = line;
    for (QChar &c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    text = text.simplified();
    if (text.size() <= kMaxReasonChars)
        return text;
    int cut = kMaxReasonChars;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

} // namespace

void DetachedRuntimeWatch::attach(QProcess *process)
{
    if (!m_folder.isValid())
        return;
    process->setStandardOutputFile(outputPath(), QIODevice::Append);
    process->setStandardErrorFile(outputPath(), QIODevice::Append);
}

bool DetachedRuntimeWatch::hasEnded(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    // Ended but not reaped: its new parent need not reap it at once, or at all.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    const char state = close > 0 && text.size() > close + 2 ? text.at(close + 2) : 0;
    return state == 'Z' || state == 'X';
}

QStringList DetachedRuntimeWatch::tailLines() const
{
    if (!m_folder.isValid())
        return {};
    QFile file(outputPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 start = qMax<qint64>(0, file.size() - kTailBytes);
    file.seek(start);
    QStringList lines = QString::fromUtf8(file.read(kTailBytes)).split(QLatin1Char('\n'));
    if (start > 0 && !lines.isEmpty())
        lines.removeFirst(); // begun in the middle
    std::reverse(lines.begin(), lines.end());
    return lines;
}

QString DetachedRuntimeWatch::lastReason() const
{
    QString lastLine;
    for (const QString &line : tailLines()) {
        const int marker = line.indexOf(errorMarker());
        if (marker >= 0)
            return plainLine(line.mid(marker + errorMarker().size()));
        if (lastLine.isEmpty())
            lastLine = plainLine(line);
    }
    return lastLine;
}

QString DetachedRuntimeWatch::lastConcern() const
{
    for (const QString &line : tailLines()) {
        for (const QString &marker : {errorMarker(), warningMarker()}) {
            const int at = line.indexOf(marker);
            if (at >= 0)
                return plainLine(line.mid(at + marker.size()));
        }
    }
    return QString();
}

QString DetachedRuntimeWatch::outputPath() const
{
    return m_folder.filePath(QStringLiteral("output"));
}
