#pragma once

// What the assistant's write of the HMI project's tables asks of the PLC the HMI belongs to: its drivers,
// the address forms of a connection and the PLC variables a binding names. The designer answers it from
// the PLC project; the document knows no PLC.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>

class HmiProjectEdit;

class TAVREL_MODEL_EXPORT HmiTableWriteHost
{
public:
    virtual ~HmiTableWriteHost() = default;
    // The HMI's folder as the assistant names it (PLC_1/HMI), for the hints of a refusal.
    virtual QString hmiRoot() const = 0;
    // The driver ids a connection may name.
    virtual QStringList availableDriverIds() const = 0;
    // The address forms the tags of a connection may take.
    virtual HmiAddressSchema addressSchemaForConnection(const HmiConnection &connection) = 0;
    // A tag id, a PLC variable or a path below one, as the tag it resolves to; a path's tag and connection
    // are made in the change being written. False with the reasons when it names nothing.
    virtual bool resolveBindingVar(HmiProjectEdit &edit, const QString &name, QString *resolved,
                                   QStringList *messages) = 0;
};
