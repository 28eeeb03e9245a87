#pragma once

#include <ferrule/model/EipEdsParam.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

class EipDeviceItem;

struct EipPathSegment
{
    qint32 kind = 0; // 0 class, 1 instance, 2 connection point, 3 attribute
    quint32 value = 0;
};

struct EipPathEntry
{
    quint32 classId = 0;
    quint32 id = 0;
    qint32 attributeId = 3;
};

struct EipConnectionPath
{
    EipPathEntry config;
    EipPathEntry o2t;
    EipPathEntry t2o;
    bool hasO2t = true;
    bool hasT2o = true;
};

struct EipAssemblyVariable
{
    QString name;
    QString dataType;
    qint32 bitLength = 0;
    QString comment;
};

namespace EipUtils {
bool parseConnectionPath(const QString &text, EipConnectionPath &out);
// The path's entries in order (at most three); *carriesConfig tells whether the first is a configuration entry.
QVector<EipPathEntry> groupConnectionPath(const QString &text, bool *carriesConfig);
QByteArray buildConnectionPath(const EipConnectionPath &path);
QString pathBytesToText(const QByteArray &bytes);
QStringList iecTypeNames();
int iecTypeBits(const QString &typeName);
QString edsTypeToIecName(const QString &edsType);
int paramBitLength(const EipEdsParam &param, const QString &typeName);
// A parameter that names nothing concrete may stand for an assembly: its first member's parameter.
const EipEdsParam *resolveAssemblyParam(const EipDeviceItem *device, const EipEdsParam *param,
                                        const EipEdsParam *fallback, EipEdsParam *buffer);
QVector<EipAssemblyVariable> assemblyPayloadVariables(const EipDeviceItem *device, const EipEdsParam *reference,
                                                      int sizeBytes);
bool checkDeviceStateAddress(const QString &address, int mRegionStart, QString *error = nullptr);
} // namespace EipUtils

