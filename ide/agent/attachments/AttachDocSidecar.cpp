/*
 * Maps an attached file to a cache key and keeps its extracted text and a small JSON record on
 * disk under that key. ensure() takes the key's mutex, then either reuses the stored pair or
 * extracts, writes and prunes. textOf() reads the text back from the record ensure() returned, and
 * loadText() chains the two. Without a cache folder, or when the text can't be written, the record
 * has a key but no textPath, and textOf() extracts from the source again.
 */
#include "AttachDocSidecar.h"

#include "ExternalAttachmentText.h"

#include <foundation/files/FileBytes.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStandardPaths>

#include <memory>

namespace AttachDocSidecar {

namespace {

// Guards only the table in keyMutex(). It is released before the returned mutex is locked, so a
// long extraction doesn't block lookups of other keys.
QMutex tableLock;

} // namespace

QString cacheDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/attach_cache");
    // The user's documents live here as text: only the owner may enter.
    return makeOwnerOnlyFolder(folder) ? folder : QString();
}

// An empty key means there is no such regular file. Saving the file again changes its time or size
// and so gives a new key; the entry under the old key stays until prune() removes it.
QString docKey(const QFileInfo &file)
{
    if (!file.exists() || !file.isFile())
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(file.absoluteFilePath().toUtf8());
    hash.addData(QByteArray::number(file.size()));
    hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
    return QString::fromLatin1(hash.result().toHex());
}

QMutex *keyMutex(const QString &key)
{
    static QHash<QString, std::shared_ptr<QMutex>> table;
    QMutexLocker locker(&tableLock);
    // Entries are not erased here, and the shared_ptr keeps each mutex at a fixed address when the
    // table grows, so the raw pointer handed out stays valid.
    std::shared_ptr<QMutex> &entry = table[key];
    if (!entry)
        entry = std::make_shared<QMutex>();
    return entry.get();
}

int lineCount(const QString &text)
{
    // A last line without a newline still counts: "a\nb" and "a\nb\n" both give 2. Empty text
    // gives 1.
    return text.count(QLatin1Char('\n')) + (text.endsWith(QLatin1Char('\n')) ? 0 : 1);
}

bool readMeta(const QString &metaPath, SidecarInfo &info)
{
    QFile file(metaPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonObject meta = QJsonDocument::fromJson(file.readAll()).object();
    // Broken JSON parses to an empty object and fails here too. info is untouched until this test
    // passes.
    if (!meta.contains(QStringLiteral("text_chars")))
        return false;
    info.format = meta.value(QStringLiteral("format")).toString();
    info.textChars = meta.value(QStringLiteral("text_chars")).toInt();
    info.lineCount = meta.value(QStringLiteral("line_count")).toInt();
    return true;
}

void writeMeta(const QString &metaPath, const SidecarInfo &info)
{
    const QJsonObject meta{{QStringLiteral("format"), info.format},
                           {QStringLiteral("text_chars"), info.textChars},
                           {QStringLiteral("line_count"), info.lineCount}};
    (void)writeOwnerOnlyFileBytes(metaPath, QJsonDocument(meta).toJson(QJsonDocument::Compact));
}

SidecarInfo ensure(const QFileInfo &file, QString *error)
{
    SidecarInfo info;
    info.docKey = docKey(file);
    if (info.docKey.isEmpty()) {
        if (error)
            *error = QCoreApplication::translate("AttachDocSidecar",
                                                 "External file does not exist or is not a regular file.");
        return info;
    }
    // Held through extraction and writing, so a second caller for the same version waits and then
    // finds the finished pair.
    QMutexLocker locker(keyMutex(info.docKey));
    info.sourcePath = file.absoluteFilePath();
    const QString dir = cacheDir();
    const QString textPath = dir.isEmpty() ? QString() : dir + QLatin1Char('/') + info.docKey + QStringLiteral(".txt");
    const QString metaPath = dir.isEmpty() ? QString() : dir + QLatin1Char('/') + info.docKey + QStringLiteral(".meta");
    if (!dir.isEmpty() && QFileInfo::exists(textPath) && readMeta(metaPath, info)) {
        info.textPath = textPath;
        return info;
    }
    QString extractError;
    const QString text = ExternalAttachmentText::extractText(file, &extractError);
    if (text.isEmpty()) {
        if (error)
            *error = extractError;
        // The empty key is how callers recognise failure, not the empty textPath. Empty text
        // counts as failure even if the extractor set no error.
        info.docKey.clear();
        info.textPath = textPath;
        return info;
    }
    info.format = ExternalAttachmentText::kindName(ExternalAttachmentText::detectKind(file));
    info.textChars = text.size();
    info.lineCount = lineCount(text);
    if (dir.isEmpty())
        return info;
    if (!writeOwnerOnlyFileBytes(textPath, text.toUtf8()))
        return info;
    info.textPath = textPath;
    // Written after the text. If this write fails, readMeta() finds nothing and the next ensure()
    // extracts again.
    writeMeta(metaPath, info);
    prune(kCacheBudgetBytes);
    return info;
}

QString textOf(const SidecarInfo &info)
{
    if (info.docKey.isEmpty())
        return QString();
    if (!info.textPath.isEmpty()) {
        QFile file(info.textPath);
        if (file.open(QIODevice::ReadOnly)) {
            const QString text = QString::fromUtf8(file.readAll());
            if (!text.isEmpty())
                return text;
        }
    }
    // Also reached when the cached file has been pruned since the record was made.
    return ExternalAttachmentText::extractText(QFileInfo(info.sourcePath));
}

QString loadText(const QFileInfo &file, SidecarInfo *info, QString *error)
{
    const SidecarInfo record = ensure(file, error);
    if (info)
        *info = record;
    return textOf(record);
}

// Removes the oldest written texts first until the rest fits. With a budget of 100 and sizes 60,
// 30 and 40 from oldest to newest, the total of 130 drops to 70 after one removal and the loop
// stops. Only .txt sizes are counted, and a file that can't be removed stays in the total.
void prune(qint64 budgetBytes)
{
    const QString dir = cacheDir();
    if (dir.isEmpty() || budgetBytes <= 0)
        return;
    QFileInfoList files = QDir(dir).entryInfoList({QStringLiteral("*.txt")}, QDir::Files);
    std::sort(files.begin(), files.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    qint64 total = 0;
    for (const QFileInfo &file : files)
        total += file.size();
    for (const QFileInfo &file : files) {
        if (total <= budgetBytes)
            break;
        if (QFile::remove(file.absoluteFilePath())) {
            QFile::remove(file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".meta"));
            total -= file.size();
        }
    }
}

} // namespace AttachDocSidecar
