#include "FileBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write (a full disk, a file size limit) can pass write() and
    // commit() unnoticed in the buffered device; the size on disk tells.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool canReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.isWritable());
}
