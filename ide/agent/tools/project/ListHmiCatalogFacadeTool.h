#pragma once

#include <agent/tools/BaseTool.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

class HmiDevice;
class HmiManagerFrame;
struct HmiAddressSchema;

// The "ListHmiCatalog" tool: what an HMI project may hold — widget types,
// the script API, looks and skins from the component catalogue, and the
// communication drivers of an HMI with their address schemas.
class ListHmiCatalogFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    // The answer for kind "driver" or "addressSchema" of one HMI.
    static QString driverCatalogText(HmiManagerFrame *frame, const QString &root, const QString &kind,
                                     const QStringList &types, const QStringList &keywords);
    static QJsonArray hmiDevicePorts(const HmiDevice *device, const QString &link);
    static QString implicitConnectionId(const HmiManagerFrame *frame);
    static HmiAddressSchema addressSchemaForDriver(HmiManagerFrame *frame, const QString &driverId);
    static QJsonObject addressSchemaJson(const HmiAddressSchema &schema);
    static QJsonObject connectionSkeleton(const QString &driverId, const QString &link, const HmiDevice *device,
                                          const QString &connectionId);
    static QJsonObject tagSkeleton(const QString &address);
};
