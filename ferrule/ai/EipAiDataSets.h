#pragma once

#include <ferrule/model/EipDataSetRows.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class EipConnection;
class EipDeviceItem;
class QDomElement;
struct EipEdsParam;

// The help texts of "data_set"."output" or "input"; false with *message when the value is malformed.
bool eipAiReadDataSetHelps(const QJsonValue &rows, QStringList *helps, QString *message);
// Replaces one direction's help texts, keeping the layout's names, types and sizes; on failure nothing changes
// and *details holds what the assistant needs to retry.
bool eipAiUpdateDataSetHelp(const EipDeviceItem *device, EipConnection &connection, bool output,
                            const QStringList &helps, QString *code, QString *message, QJsonObject *details);
void eipAiDataSetLayoutDetails(QJsonObject &details, const QList<EipDataSetRow> &layout, bool output,
                               const QStringList &helps, const QString &reason);

// One {"name", "data_type", "bit_length", "help"} object per row, in order.
QJsonArray eipAiDataSetRowsToJson(const QList<EipDataSetRow> &rows);

// The data set attributes of one direction ("o2tDs"/"t2oDs"); returns the row ids used.
QStringList eipAiWriteDataSetAttributes(QDomElement &connection, const QString &prefix,
                                        const QList<EipDataSetRow> &rows, const QStringList &existingIds);
// The assembly record attributes of one direction ("o2tAsm"/"t2oAsm").
void eipAiWriteAssemblyAttributes(QDomElement &connection, const QString &prefix, const EipEdsParam *assembly);
// True when the element carries the prefix's "Has"; the slot then holds what the element describes.
bool eipAiReadAssemblyAttributes(const QDomElement &connection, const QString &prefix,
                                 std::unique_ptr<EipEdsParam> &slot);
