#include "PlcFileTransfer.h"

#include "MessageStore.h"
#include "OsLayer.h"
#include "PlcLinkHandler.h"

#include <foundation/files/FileBytes.h>
#include <vm/core/PlcInstanceContext.h>

#include <foundation/link/LinkReplyWriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <cstring>

namespace {

using namespace Link;

// The longest name whose attribute file name fits its 256-byte buffer.
constexpr int kMaxNameLength = 251;

// The sub-operations see the request from its length field on (p), two bytes
// after the command.
int result(quint8 *p, quint8 code)
{
    return LinkReplyWriter::result(p - 2, code) - 2;
}

void logCritical(const char *format, const char *argument = nullptr)
{
    qCritical(format, argument);
    diagnosisLog(format, argument);
}

// The NUL-terminated name after the information record, as a device file name.
bool takeName(const quint8 *p, quint32 length, QByteArray *name)
{
    const quint32 window = qMin<quint32>(length - StoredFileInfo::kSize, 512);
    const auto *text = reinterpret_cast<const char *>(p + 4 + StoredFileInfo::kSize);
    const void *nul = std::memchr(text, 0, window);
    if (!nul || nul == text)
        return false;
    const QByteArray linkName(text, int(static_cast<const char *>(nul) - text));
    *name = deviceFileName(linkName);
    return !name->isEmpty() && name->size() <= kMaxNameLength;
}

// The information record and name of a prepare request; 0, or the result
// that refuses the request.
quint8 readPrepare(const quint8 *p, quint32 n, quint8 badRequest, StoredFileInfo *info, QByteArray *name)
{
    if (n < 4)
        return badRequest;
    const quint32 length = linkBe32(p);
    if (length < quint32(StoredFileInfo::kSize) || length > n - 4)
        return badRequest;
    if (!takeName(p, length, name)) {
        qInfo("The file name is too long or empty \n");
        return ResultBadFileName;
    }
    *info = StoredFileInfo::fromBytes(p + 4);
    return 0;
}

// The host path of a device file: always directly inside the instance folder.
QString hostPathOf(const QByteArray &name)
{
    const QString root = fsRoot();
    if (root.isEmpty())
        return {};
    const QString path = fsResolvePath(name.constData());
    const QFileInfo info(path);
    if (QDir(info.absolutePath()).canonicalPath() != QDir(root).canonicalPath())
        return {};
    return info.absoluteFilePath();
}

// A program larger than the code buffer could never be loaded: it is
// refused before its first byte, so the download fails where it is made.
bool fitsItsPlace(const QByteArray &name, quint32 size)
{
    constexpr quint32 kCodeBytes = quint32(PlcInstanceContext::kCodeWords) * 2;
    if (name != "APP" || size <= kCodeBytes)
        return true;
    qWarning("The program of %u bytes does not fit the code buffer of %u bytes (%d code words)\n", size, kCodeBytes,
             PlcInstanceContext::kCodeWords);
    return false;
}

// The u8 result of a reply of that form, or 0 for a payload reply.
quint8 replyResult(const quint8 *p, int length)
{
    return length == 5 && linkBe32(p) == 1 ? p[4] : 0;
}

} // namespace

int PlcFileTransfer::dispatch(quint8 *command, quint32 count)
{
    if (!command || count < 2)
        return -1;
    const quint16 sub = linkBe16(command);
    quint8 *p = command + 2;
    const quint32 n = count - 2;
    int length;
    switch (sub) {
    case FileDownloadPrepare: length = downloadPrepare(p, n); break;
    case FileDownloadStart: length = downloadChunk(p, n, true); break;
    case FileDownloadData: length = downloadChunk(p, n, false); break;
    case FileDownloadComplete: length = downloadComplete(p, n); break;
    case FileUploadPrepare: length = uploadPrepare(p, n); break;
    case FileUploadStart: length = uploadChunk(p, n, true); break;
    case FileUploadData: length = uploadChunk(p, n, false); break;
    case FileUploadComplete: length = uploadComplete(p, n); break;
    case CmdUnknown:
        qWarning("PLC upper operation=file-transfer-data status=failed command=0x%04X\n", sub);
        return -1;
    default:
        return -1;
    }
    const quint8 code = replyResult(p, length);
    const bool failed = code != ResultOk && code != ResultFileNotModified;
    if (const char *name = fileCommandName(sub)) {
        if (failed)
            qWarning("PLC upper operation=%s status=failed\n", name);
        else
            logLinkOperationOk(name);
    } else if (failed) {
        qWarning("PLC upper operation=file-transfer-data status=failed command=0x%04X\n", sub);
    }
    return length + 2;
}

int PlcFileTransfer::downloadPrepare(quint8 *p, quint32 n)
{
    qInfo(" start handleDownFileCrc \n");
    StoredFileInfo request;
    QByteArray name;
    if (const quint8 refused = readPrepare(p, n, ResultFileWriteFailed, &request, &name))
        return result(p, refused);
    const int access = checkDownload(m_access, request.passwordDigest);
    if (access != AccessResult::Ok) {
        if (access == AccessResult::WriteDenied)
            qInfo((accessFlags(m_access) & AccessFlags::LevelMask) == 1
                      ? "File overwrite permission denied: file is ReadOnly\n"
                      : "File overwrite permission denied: permission or write password mismatch\n");
        return result(p, quint8(access));
    }
    if (!fitsItsPlace(name, request.size))
        return result(p, ResultFileWriteFailed);
    StoredFileInfo stored;
    if (verifyStoredFile(name.constData(), &stored) && request.hasDigest()
        && request.size == stored.size && request.flags == stored.flags
        && request.reserved2 == stored.reserved2
        && digestsEqual(request.contentDigest, stored.contentDigest, 16)) {
        qInfo(" The file: %s  has not been modified \n", name.constData());
        return result(p, ResultFileNotModified);
    }
    m_download.reset();
    auto state = std::make_unique<DownloadState>();
    // The password digest authenticated this request; it is not kept on disk.
    std::memset(request.passwordDigest, 0, sizeof request.passwordDigest);
    state->info = request;
    state->name = name;
    if (request.hasDigest())
        state->md5 = std::make_unique<QCryptographicHash>(QCryptographicHash::Md5);
    const QString path = hostPathOf(name);
    if (!path.isEmpty()) {
        state->file = std::make_unique<QSaveFile>(path);
        if (!state->file->open(QIODevice::WriteOnly)) {
            logCritical("Failed to create application data: %s\n",
                        state->file->errorString().toUtf8().constData());
            state->file.reset();
        }
    }
    qInfo("Start down file name: %s Size %d \n", name.constData(), int(request.size));
    if (!state->file)
        return result(p, ResultFileWriteFailed);
    m_download = std::move(state);
    return result(p, ResultOk);
}

int PlcFileTransfer::downloadChunk(quint8 *p, quint32 n, bool start)
{
    if (!m_download || n < 4)
        return result(p, ResultFileWriteFailed);
    DownloadState &d = *m_download;
    if (start) {
        if (d.md5)
            d.md5->reset();
        d.received = 0;
        if (d.file)
            d.file->seek(0);
    }
    const quint32 length = linkBe32(p);
    if (length != n - 4 || !d.file || (d.info.hasDigest() && !d.md5))
        return result(p, ResultFileWriteFailed);
    quint8 *chunk = p + 4;
    if (d.file->write(reinterpret_cast<const char *>(chunk), length) != qint64(length)) {
        const QByteArray error = d.file->errorString().toUtf8();
        d.file.reset();
        logCritical(start ? "Failed to write application data: %s\n"
                          : "Failed to write application data: %s \n",
                    error.constData());
        return result(p, ResultFileWriteFailed);
    }
    if (d.info.isScrambled())
        descrambleChunk(chunk, length, &d.received);
    else
        d.received += length;
    if (d.md5)
        d.md5->addData(reinterpret_cast<const char *>(chunk), int(length));
    return result(p, ResultOk);
}

int PlcFileTransfer::downloadComplete(quint8 *p, quint32 n)
{
    if (!m_download || n < 4 || linkBe32(p) != 0)
        return result(p, ResultFileWriteFailed);
    std::unique_ptr<DownloadState> d = std::move(m_download);
    bool ok = d->file != nullptr;
    if (ok && d->md5) {
        const QByteArray digest = d->md5->result();
        ok = digestsEqual(reinterpret_cast<const quint8 *>(digest.constData()), d->info.contentDigest, 16);
    }
    if (ok && d->received != d->info.size)
        ok = false;
    if (d->file && !ok) {
        logCritical("Down file MD5 ERROR \n");
        d->file->cancelWriting();
    }
    // The new content replaces the stored one only now, so an aborted
    // transfer leaves the previous file intact.
    if (ok && !commitSaveFile(*d->file, qint64(d->received))) {
        logCritical("Failed to write file info: %s\n", d->name.constData());
        ok = false;
    }
    if (ok && !writeStoredFileInfo(d->name.constData(), d->info)) {
        logCritical("Failed to write file info: %s\n", d->name.constData());
        ok = false;
    }
    qInfo("Down file end \n");
    return result(p, ok ? ResultOk : ResultFileMismatch);
}

int PlcFileTransfer::uploadPrepare(quint8 *p, quint32 n)
{
    qInfo(" start handleReadFileCrc \n");
    StoredFileInfo request;
    QByteArray name;
    if (const quint8 refused = readPrepare(p, n, ResultFileReadFailed, &request, &name))
        return result(p, refused);
    StoredFileInfo info;
    if (!verifyStoredFile(name.constData(), &info)) {
        if (readStoredFileInfo(name.constData(), &info)) {
            if (info.hasDigest())
                return result(p, ResultFileMismatch);
        } else {
            FsFileInfo stat;
            if (fsStat(name.constData(), &stat) != FR_OK)
                return result(p, ResultFileEmpty);
            info = StoredFileInfo();
            info.size = stat.size;
        }
    }
    int access = checkUpload(m_access, request.passwordDigest);
    // The access record holds the password digests; it never leaves the device.
    if (access == AccessResult::Ok && name == "ACCINFO")
        access = AccessResult::ReadDenied;
    if (access != AccessResult::Ok) {
        if (access == AccessResult::ReadDenied && (accessFlags(m_access) & AccessFlags::LevelMask) == 2)
            qInfo("File read denied: file is WriteOnly\n");
        return result(p, quint8(access));
    }
    if (hostPathOf(name).isEmpty()) {
        logCritical("File path is too long for reading\n");
        m_upload.reset();
        return result(p, ResultFileReadFailed);
    }
    m_upload = std::make_unique<UploadState>();
    m_upload->name = name;
    std::memset(info.passwordDigest, 0, sizeof info.passwordDigest);
    linkPutBe32(p, StoredFileInfo::kSize);
    info.toBytes(p + 4);
    return 4 + StoredFileInfo::kSize;
}

int PlcFileTransfer::uploadChunk(quint8 *p, quint32 n, bool start)
{
    if (!m_upload || n < 4 || linkBe32(p) != n - 4 || n - 4 < 4)
        return result(p, ResultFileReadFailed);
    if (start)
        m_upload->offset = 0;
    // The sub-command and the length field come before the data in the reply.
    const quint32 capacity = kLinkReplyCapacity - 2 - 4;
    const quint32 want = qMin(linkBe32(p + 4), capacity);
    QFile file(hostPathOf(m_upload->name));
    if (!file.open(QIODevice::ReadOnly)) {
        logCritical("Failed to open file for reading: %s\n", file.errorString().toUtf8().constData());
        return result(p, ResultFileReadFailed);
    }
    if (!file.seek(m_upload->offset)) {
        logCritical("Failed to read file data: %s\n", file.errorString().toUtf8().constData());
        return result(p, ResultFileReadFailed);
    }
    const qint64 got = file.read(reinterpret_cast<char *>(p + 4), want);
    if (got < 0) {
        logCritical("Failed to read file data: %s\n", file.errorString().toUtf8().constData());
        return result(p, ResultFileReadFailed);
    }
    m_upload->offset += quint32(got);
    linkPutBe32(p, quint32(got));
    return 4 + int(got);
}

int PlcFileTransfer::uploadComplete(quint8 *p, quint32 n)
{
    if (!m_upload || n < 4 || linkBe32(p) != 0)
        return result(p, ResultFileReadFailed);
    m_upload.reset();
    qInfo("Down file end \n");
    return result(p, ResultOk);
}
