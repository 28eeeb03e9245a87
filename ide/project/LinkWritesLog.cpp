#include "LinkWritesLog.h"

#include "ProjectInventory.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kLog = QStringLiteral("log");
const QString kBefore = QStringLiteral("before");

bool present(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

bool holdsBytesOf(const QString &path, const QString &other)
{
    QByteArray bytes;
    QByteArray others;
    return QFileInfo(path).isFile() && !QFileInfo(path).isSymLink() && readFileBytes(path, bytes)
           && readFileBytes(other, others) && bytes == others;
}

// The file kept gives path its bytes, mode and owner again.
bool putBack(const QString &kept, const QString &path)
{
    QByteArray bytes;
    if (!readFileBytes(kept, bytes) || !writeFileBytes(path, bytes))
        return false;
    ProjectInventory::keepModeAndOwner(kept, path);
    return true;
}

} // namespace

LinkWritesLog::LinkWritesLog(const QString &folder) : m_folder(folder) {}

bool LinkWritesLog::note(const QList<QString> &fields)
{
    QByteArray line;
    for (const QString &field : fields)
        line += (line.isEmpty() ? QByteArray() : QByteArray("\t")) + field.toUtf8().toPercentEncoding();
    // On the disk before the step: a kill right after it leaves the step to take back.
    QFile log(m_folder + QLatin1Char('/') + kLog);
    return (QFileInfo(m_folder).isDir() || QDir().mkpath(m_folder)) && log.open(QIODevice::Append)
           && log.write(line + '\n') == line.size() + 1 && log.flush();
}

bool LinkWritesLog::keep(const QString &path, QString *kept)
{
    const QString before = m_folder + QLatin1Char('/') + kBefore;
    *kept = before + QLatin1Char('/') + QString::number(m_kept++);
    return (QFileInfo(before).isDir() || QDir().mkpath(before)) && ProjectInventory::copyEntry(path, *kept).isEmpty();
}

bool LinkWritesLog::replacing(const QString &path, const QString &written)
{
    QString kept;
    if (QFileInfo(path).isFile() && !keep(path, &kept))
        return false;
    return note({QStringLiteral("put"), path, written, kept});
}

bool LinkWritesLog::keepingAside(const QString &path, const QString &keptAs)
{
    return note({QStringLiteral("aside"), path, keptAs});
}

bool LinkWritesLog::removing(const QString &path)
{
    QString kept;
    return keep(path, &kept) && note({QStringLiteral("removed"), path, kept});
}

bool LinkWritesLog::madeFolder(const QString &path)
{
    return note({QStringLiteral("folder"), path});
}

bool LinkWritesLog::undo(const QString &folder, QStringList *named)
{
    QByteArray text;
    const QString logPath = folder + QLatin1Char('/') + kLog;
    if (!QFileInfo(logPath).isFile() || !readFileBytes(logPath, text))
        return false;
    QList<QByteArray> lines = text.split('\n');
    std::reverse(lines.begin(), lines.end());
    const auto changed = [named](const QString &path) {
        if (named)
            named->append(path);
    };
    for (const QByteArray &line : qAsConst(lines)) {
        QStringList fields;
        for (const QByteArray &field : line.split('\t'))
            fields.append(QString::fromUtf8(QByteArray::fromPercentEncoding(field)));
        const QString kind = fields.value(0);
        const QString path = fields.value(1);
        if (kind == QLatin1String("put") && fields.size() == 4) {
            const QString &written = fields.at(2);
            const QString &kept = fields.at(3);
            // What the save wrote goes; what was there before comes back with its mode (the same bytes may
            // have been written owner-only).
            if (holdsBytesOf(path, written)) {
                if (kept.isEmpty() ? !QFile::remove(path) : !putBack(kept, path))
                    changed(path);
            } else if (present(path) && !(kept.isEmpty() || holdsBytesOf(path, kept))) {
                changed(path);
            }
        } else if (kind == QLatin1String("aside") && fields.size() == 3) {
            if (present(fields.at(2)) && (present(path) || !QFile::rename(fields.at(2), path)))
                changed(fields.at(2));
        } else if (kind == QLatin1String("removed") && fields.size() == 3) {
            if (!present(path) ? !putBack(fields.at(2), path) : !holdsBytesOf(path, fields.at(2)))
                changed(path);
        } else if (kind == QLatin1String("folder") && fields.size() == 2) {
            QDir().rmdir(path);
        }
    }
    QFile::remove(logPath);
    QDir(folder + QLatin1Char('/') + kBefore).removeRecursively();
    return true;
}
