#pragma once

#include <tavrel/TavrelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class QWidget;

struct TAVREL_EXPORT HmiHwPortInfo
{
    QString kind; // the link the port serves: "ethernet", "rs232" or "rs485"
    QString name;
    qint32 maxConnections = 0;
};

struct TAVREL_EXPORT HmiConnectionEditContext
{
    const QVector<HmiConnection> *existingConnections = nullptr;
    QStringList driverIds;
    std::function<QStringList(const QString &driverId)> driverVersions;
    QVector<HmiHwPortInfo> hwPorts;
};

// The modal connection editor. The connection is written only when every
// check on OK passes; false when it is null or the user cancelled.
TAVREL_EXPORT bool hmiEditConnectionDialog(QWidget *parent, HmiConnection *connection,
                                           const HmiConnectionEditContext &context);
