/*
 * Tells whether project files have changed on disk since they were last noted, by comparing
 * SHA-256 digests. ProjectFileDigests maps paths relative to a folder to digests, and
 * KnownProjectFiles holds one such set with its folder behind a mutex.
 */
#include "ProjectFileDigests.h"

#include <QCryptographicHash>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>

namespace {

// What no read of a file gives.
const QByteArray kUnknown = QByteArrayLiteral("?");

} // namespace

// Empty means absent, and "unreadable" can't be mistaken for a digest, which has 32 bytes. A link
// without a target counts as unreadable, not absent.
QByteArray ProjectFileDigests::digestOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) || QFileInfo(path).isSymLink() ? QByteArrayLiteral("unreadable") : QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return hash.addData(&file) ? hash.result() : QByteArrayLiteral("unreadable");
}

ProjectFileDigests ProjectFileDigests::of(const QString &folder, const QSet<QString> &files)
{
    ProjectFileDigests digests;
    for (const QString &file : files)
        digests.m_digests.insert(file, digestOf(folder + QLatin1Char('/') + file));
    return digests;
}

// Keys are paths inside the copy, values the paths the digests are filed under.
ProjectFileDigests ProjectFileDigests::ofCopy(const QString &copy, const QHash<QString, QString> &pathsInFolder)
{
    ProjectFileDigests digests;
    for (auto it = pathsInFolder.cbegin(); it != pathsInFolder.cend(); ++it)
        digests.m_digests.insert(it.value(), digestOf(copy + QLatin1Char('/') + it.key()));
    return digests;
}

// Since "?" matches no result of digestOf, each of these files counts as changed if it exists.
ProjectFileDigests ProjectFileDigests::unknown(const QSet<QString> &files)
{
    ProjectFileDigests digests;
    for (const QString &file : files)
        digests.m_digests.insert(file, kUnknown);
    return digests;
}

bool ProjectFileDigests::changedIn(const QString &folder, const QString &file) const
{
    const auto known = m_digests.constFind(file);
    // A file that was never noted is not reported.
    if (known == m_digests.cend())
        return false;
    const QByteArray digest = digestOf(folder + QLatin1Char('/') + file);
    // A file gone (removed by hand, or by another program along with files it changed) holds nothing a save
    // could write over.
    return !digest.isEmpty() && digest != known.value();
}

QStringList ProjectFileDigests::changedIn(const QString &folder, ProjectFileDigests *now) const
{
    QStringList changed;
    ProjectFileDigests found;
    for (auto it = m_digests.cbegin(); it != m_digests.cend(); ++it) {
        const QByteArray digest = digestOf(folder + QLatin1Char('/') + it.key());
        // Absent files are recorded too, with an empty digest, so their later appearance counts as
        // a change.
        found.m_digests.insert(it.key(), digest);
        if (!digest.isEmpty() && digest != it.value())
            changed.append(it.key());
    }
    std::sort(changed.begin(), changed.end());
    if (now)
        *now = found;
    return changed;
}

void KnownProjectFiles::set(const QString &folder, const ProjectFileDigests &files)
{
    const QMutexLocker locked(&m_mutex);
    m_folder = QDir::cleanPath(folder);
    m_files = files;
}

ProjectFileDigests KnownProjectFiles::of(const QString &folder) const
{
    const QMutexLocker locked(&m_mutex);
    // For another folder the set is empty, and so reports no changes.
    return QDir::cleanPath(folder) == m_folder ? m_files : ProjectFileDigests();
}

// The digests stay valid, as their paths are relative to the folder.
void KnownProjectFiles::moved(const QString &from, const QString &to)
{
    const QMutexLocker locked(&m_mutex);
    if (QDir::cleanPath(from) == m_folder)
        m_folder = QDir::cleanPath(to);
}
