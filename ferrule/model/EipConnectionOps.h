#pragma once

#include <ferrule/model/EipConnection.h>

#include <QList>
#include <QString>

class EipDeviceItem;

// A connection a device offers for adding: an EDS connection or the blank exclusive owner.
struct EipConnectionTemplate
{
    QString templateId;
    QString label;
    EipConnection record;
};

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
