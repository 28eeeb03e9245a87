#pragma once

#include "AccessInfo.h"
#include "StoredFiles.h"

#include <QCryptographicHash>
#include <QSaveFile>

#include <memory>

// Class 128 of the PLC link: device files downloaded into and uploaded from
// the instance folder, each with its attribute record.
class PlcFileTransfer
{
public:
    explicit PlcFileTransfer(AccessRecord &accessInfo) : m_access(accessInfo) {}

    // `command` points at the sub-command, `count` bytes from there to the end
    // of the payload; the reply overwrites the request. Reply length or -1.
    int dispatch(quint8 *command, quint32 count);

private:
    struct DownloadState {
        StoredFileInfo info;
        QByteArray name;
        std::unique_ptr<QSaveFile> file;
        std::unique_ptr<QCryptographicHash> md5;
        quint32 received = 0;
    };
    struct UploadState {
        QByteArray name;
        quint32 offset = 0;
    };

    int downloadPrepare(quint8 *p, quint32 n);
    int downloadChunk(quint8 *p, quint32 n, bool start);
    int downloadComplete(quint8 *p, quint32 n);
    int uploadPrepare(quint8 *p, quint32 n);
    int uploadChunk(quint8 *p, quint32 n, bool start);
    int uploadComplete(quint8 *p, quint32 n);

    AccessRecord &m_access;
    std::unique_ptr<DownloadState> m_download;
    std::unique_ptr<UploadState> m_upload;
};
