#pragma once

#include <QFileInfo>
#include <QString>

class QMutex;

// The extracted text of every attached file version, kept once in the
// user's own cache folder ("attach_cache", owner-only) beside a small
// metadata file, so each version is parsed once.
namespace AttachDocSidecar {

constexpr qint64 kCacheBudgetBytes = 536870912;

struct SidecarInfo
{
    QString docKey;
    QString sourcePath;
    QString textPath;
    QString format;
    int textChars = 0;
    int lineCount = 0;
};

QString cacheDir();
QString docKey(const QFileInfo &file);
QMutex *keyMutex(const QString &key);
SidecarInfo ensure(const QFileInfo &file, QString *error = nullptr);
QString textOf(const SidecarInfo &info);
QString loadText(const QFileInfo &file, SidecarInfo *info = nullptr, QString *error = nullptr);
bool readMeta(const QString &metaPath, SidecarInfo &info);
void writeMeta(const QString &metaPath, const SidecarInfo &info);
void prune(qint64 budgetBytes);
int lineCount(const QString &text);

} // namespace AttachDocSidecar
