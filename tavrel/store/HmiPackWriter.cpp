/*
 * Queues a save's files in memory and puts them on disk in two passes. The add methods fill
 * m_entries, and nothing touches the disk until commit() is called. Its first pass checks each
 * target and writes a temporary for it, and its second renames them in the same order. The two
 * lists run in parallel, so temporary i always belongs to entry i.
 */
#include "HmiPackWriter.h"

#include "HmiPackFiles.h"

#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

HmiPackWriter::HmiPackWriter(const QString &folder)
    : m_folder(folder)
{
}

void HmiPackWriter::add(const QString &relativePath, const QByteArray &bytes, bool ownerOnly)
{
    // Adding a path again replaces its bytes and its owner-only flag but keeps its place, so no
    // target is queued twice under the same spelling.
    for (Entry &entry : m_entries) {
        if (entry.relativePath == relativePath) {
            entry.bytes = bytes;
            entry.ownerOnly = ownerOnly;
            return;
        }
    }
    m_entries.push_back({relativePath, bytes, ownerOnly});
}

void HmiPackWriter::addJson(const QString &relativePath, const QJsonObject &object, bool ownerOnly)
{
    add(relativePath, QJsonDocument(object).toJson(QJsonDocument::Indented), ownerOnly);
}

bool HmiPackWriter::has(const QString &relativePath) const
{
    for (const Entry &entry : m_entries) {
        if (entry.relativePath == relativePath)
            return true;
    }
    return false;
}

namespace {

// reason: what the system said of a failure ("No space left on device").
bool writeWhole(const QString &path, const QByteArray &bytes, bool ownerOnly, QString *reason)
{
    QFile file(path);
    auto failed = [&file, reason] {
        *reason = file.errorString();
        return false;
    };
    // NewOnly makes the open fail when the name already exists, so a temporary never overwrites a
    // file that is there.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::NewOnly;
    if (!(ownerOnly ? openOwnerOnly(file, mode) : file.open(mode)))
        return failed();
    qint64 done = 0;
    while (done < bytes.size()) {
        // write() may take fewer bytes than offered, so the loop goes on from where it stopped.
        // Zero counts as failure, or the loop would not end.
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return failed();
        done += n;
    }
    // A full disk often shows only when the buffer is flushed.
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return failed();
    file.close();
    return file.error() == QFileDevice::NoError || failed();
}

} // namespace

bool HmiPackWriter::commit(QString *error)
{
    QDir().mkpath(m_folder);
    QStringList temporaries;
    QString reason;
    auto fail = [&](const QString &target) {
        for (const QString &temp : qAsConst(temporaries))
            QFile::remove(temp);
        if (error)
            *error = reason.isEmpty() ? QStringLiteral("Cannot write %1").arg(target)
                                      : QStringLiteral("Cannot write %1: %2").arg(target, reason);
        return false;
    };
    // One random tag per commit keeps its temporaries apart from those of another save into the
    // same folder.
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
    for (const Entry &entry : qAsConst(m_entries)) {
        const QString target = m_folder + QLatin1Char('/') + entry.relativePath;
        if (!Hmi::packPathIsConfined(m_folder, entry.relativePath))
            return fail(target);
        const QFileInfo info(target);
        // Something that is no file (a folder, say) would only fail at the rename.
        if ((info.exists() && !info.isFile()) || (info.isSymLink() && !info.exists()))
            return fail(target);
        if (!QDir().mkpath(info.absolutePath()))
            return fail(target);
        // The temporary stands in the target's own directory, as rename() cannot move a file
        // across file systems. It is listed before it is written, so that a half-written one is
        // removed too.
        const QString temp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part-") + tag;
        temporaries << temp;
        if (!writeWhole(temp, entry.bytes, entry.ownerOnly, &reason))
            return fail(target);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString target = m_folder + QLatin1Char('/') + m_entries.at(i).relativePath;
        // rename(2) replaces the old file in one step (QFile::rename refuses an existing target).
        if (std::rename(QFile::encodeName(temporaries.at(i)).constData(), QFile::encodeName(target).constData()) != 0) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            // Temporaries before i have already become targets, so only those from i on are left
            // to remove.
            temporaries = temporaries.mid(i);
            return fail(target);
        }
    }
    return true;
}
