#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A module's information reply to a scan: fields separated by '#', each
// after a key of fixed length.
struct ScanReply
{
    struct Submodule
    {
        int code = 0;
        QString softwareVer;
    };

    bool valid = false;  // field 0 names the module type
    QString type;
    QString address;     // normalised
    QString mac;
    QString mask;
    QString gateway;
    QString inlen;
    QString outlen;
    QString Paralen;
    QString softwareVer;
    QString backbusVer;
    int subnum = 0;
    // Only the sub-modules the reply holds fields for, however large subnum is.
    QList<Submodule> submodules;

    static ScanReply parse(const QByteArray &reply);
};
