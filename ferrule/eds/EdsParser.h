#pragma once

#include <ferrule/model/EipEdsParam.h>

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class EipConnection;

// The summary of an EDS file's [Device] section.
struct EipEdsDeviceInfo
{
    QString vendname;
    QString vendcode;
    QString prodname;
    QString majrev;
    QString minrev;
    QString icon;
    QPixmap iconImage;
    QString path;
};

// One [Assembly] entry.
struct EipEdsAssembly
{
    QString name;
    int number = 0;
    int size = 0;
    QString memberRef;
    int memberBits = 0;
};

bool readEdsDeviceHeader(const QString &path, EipEdsDeviceInfo &info);
QStringList splitEdsFields(const QString &value);
QString unquoteEdsValue(const QString &text);
bool isHexByteList(const QString &text);
bool decodeIconContents(const QString &value, QPixmap &image);
QString resolveEdsIconFile(const QString &edsPath, const QString &iconName);
QString findIconBesideEds(const QString &edsPath, const QString &name1, const QString &name2);
QIcon edsDeviceIcon(const QPixmap &iconImage, const QString &edsPath, const QString &iconName,
                    const QString &prodname, const QString &catalogName);
// The bytes of a connection path text: hexadecimal tokens, those above 255 or unreadable dropped.
QByteArray eipPathTextToBytes(const QString &path);
