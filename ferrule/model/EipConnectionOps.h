#pragma once

#include <ferrule/model/EipConnection.h>

#include <QList>
#include <memory>
#include <QString>

class EipDeviceItem;

// A connection a device offers for adding: an EDS connection or the blank exclusive owner.
struct EipConnectionTemplate
{
    QString templateId;
    QString label;
    EipConnection record;
};

// "blank-exclusive-owner": what a device without an EDS file offers.
EipConnectionTemplate eipBlankConnectionTemplate();
QList<EipConnectionTemplate> eipAiConnectionTemplates(const EipDeviceItem *device);
QString eipAiDescribeConnectionTemplates(const QList<EipConnectionTemplate> &templates);
bool eipAiResolveConnectionTemplate(const EipDeviceItem *device, const QString &templateId, const QString &name,
                                    EipConnectionTemplate *result, QString *code = nullptr,
                                    QString *message = nullptr, QString *hint = nullptr);
// Appends a copy of the template, stores the list and resynchronises the I/O mapping; *position is the new row.
bool eipAddConnectionFromTemplate(EipDeviceItem *device, const QString &templateReference, int *position,
                                  QString *code = nullptr, QString *message = nullptr, QString *hint = nullptr);
// Removes the connection whose element id is the reference's last ":" part; *position is the removed row.
bool eipRemoveConnection(EipDeviceItem *device, const QString &elementReference, int *position,
                         QString *code = nullptr, QString *message = nullptr);
// The EDS name of the assembly a connection point reference stands for; empty when none.
QString eipAssemblyNameOf(const EipDeviceItem *device, const EipEdsParam *reference);
// The instance number of the device's assembly of that name; 0 for none.
int eipAssemblyInstance(const EipDeviceItem *device, const QString &name);
// Points one direction at the named assembly, or clears it for an empty name.
void eipSetConnectionPoint(const EipDeviceItem *device, EipConnection &connection, bool output, const QString &name);
// Rewrites the path's connection points of the changed directions from their assemblies.
void eipUpdateConnectionPath(const EipDeviceItem *device, EipConnection &connection, bool o2tChanged,
                             bool t2oChanged);
// A record describing the device's EDS assembly of that name; a name no assembly bears still gives one, an empty
// name none.
std::unique_ptr<EipEdsParam> eipAssemblyRecordByName(const EipDeviceItem *device, const QString &name);
bool eipAiHasAssemblyName(const EipDeviceItem *device, const QString &name);
// Points both directions at the named EDS assemblies (blank clears) and follows with the path; a name the EDS
// does not know changes nothing.
bool eipAiSetConnectionAssemblies(const EipDeviceItem *device, EipConnection &connection, const QString &o2tName,
                                  const QString &t2oName, QString *code = nullptr, QString *message = nullptr);
// Stores the given sizes; a device with fixed I/O refuses any.
bool eipAiSetConnectionSizes(const EipDeviceItem *device, EipConnection &connection, bool o2tGiven, int o2tSize,
                             bool t2oGiven, int t2oSize, QString *code = nullptr, QString *message = nullptr);
