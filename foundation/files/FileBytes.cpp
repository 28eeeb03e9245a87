#include "FileBytes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// The reason is taken before a cancel, which replaces it with its own.
void noteFailure(const QFileDevice &file, QString *error)
{
    if (!error)
        return;
    *error = file.error() != QFileDevice::NoError
                 ? file.errorString()
                 : QCoreApplication::translate("FileBytes", "the file was not written whole");
}

} // namespace

bool readFileBytes(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool writeFileBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    // Unbuffered, so that a full disk shows in the write with its reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        noteFailure(file, error);
        return false;
    }
    // A short write is tried again: the second try fails with the reason.
    for (qint64 done = 0; done < bytes.size();) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            noteFailure(file, error);
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    return commitSaveFile(file, bytes.size(), error);
}

bool commitSaveFile(QSaveFile &file, qint64 expectedSize, QString *error)
{
    // A short write (a full disk, a file size limit) passes write() and
    // commit() unnoticed while it sits in the device's buffer; the size on
    // disk after the flush tells.
    if (!file.flush() || file.size() != expectedSize) {
        noteFailure(file, error);
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    noteFailure(file, error);
    return false;
}

bool canReplaceFile(const QString &path)
{
    const QFileInfo info(path);
    return !info.exists() || (info.isFile() && info.isWritable());
}
