#pragma once

// One automatic "plc" tag for every PLC variable an HMI project references,
// made from snapshots of the PLC's variables, and the clean-up of automatic
// tags that nothing references any more.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

class HmiProjectStore;

struct TAVREL_MODEL_EXPORT HmiPlcVarSnapshot
{
    QString name;
    QString path;
    QString type;
    QString address;
    QString comment;
    bool bindable = true;
};

// The export macro and a standard attribute cannot share one declaration.
struct [[nodiscard]] HmiMaterializeReport;
struct TAVREL_MODEL_EXPORT HmiMaterializeReport
{
    bool ok = true;
    QString message;
    qint32 created = 0;
    qint32 updated = 0;
    QStringList issues;
};

// Every variable name the project references, each once, first seen first.
TAVREL_MODEL_EXPORT QStringList hmiCollectReferencedVarNames(const HmiProjectStore &store);

TAVREL_MODEL_EXPORT HmiMaterializeReport hmiMaterializePlcVarTags(QVector<HmiTag> *tags,
                                                            QVector<HmiConnection> *connections,
                                                            const QStringList &referencedNames,
                                                            const QVector<HmiPlcVarSnapshot> &snapshots,
                                                            const QString &plcName,
                                                            const HmiAddressSchema &schema, int limit,
                                                            const QString &driver);

// The connection maps are left alone; the caller rebuilds them.
TAVREL_MODEL_EXPORT int hmiRemoveUnreferencedAutoTags(QVector<HmiTag> *tags, const QStringList &referencedNames);
