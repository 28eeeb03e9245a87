#pragma once

// What a text typed into a binding field names (a PLC variable, a tag or a
// device address), and the automatic tags behind addresses and PLC member
// paths. Free functions over lists the caller owns; no state, no I/O.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>
#include <QStringList>
#include <QVector>

// The export macro and a standard attribute cannot share one declaration.
struct [[nodiscard]] HmiBindDecision;
struct TAVREL_MODEL_EXPORT HmiBindDecision
{
    quint32 kind = 6;
    QString name;
    QString address;
    QString type;
    QString existingId;
    QString existingType;
    QString message;
};

struct [[nodiscard]] HmiUpsertResult;
struct TAVREL_MODEL_EXPORT HmiUpsertResult
{
    quint32 kind = 3;
    QString tagId;
    QString type;
    QString message;
};

TAVREL_MODEL_EXPORT QString hmiTagOriginUser();
TAVREL_MODEL_EXPORT QString hmiTagOriginAddr();
TAVREL_MODEL_EXPORT QString hmiTagOriginPlc();
TAVREL_MODEL_EXPORT bool hmiTagOriginIsAddr(const HmiTag &tag);
TAVREL_MODEL_EXPORT bool hmiTagOriginIsPlc(const HmiTag &tag);
TAVREL_MODEL_EXPORT bool hmiTagOriginIsAuto(const HmiTag &tag);

TAVREL_MODEL_EXPORT bool hmiTypeMatchesBindNeed(const QString &type, const QString &need);
TAVREL_MODEL_EXPORT QStringList hmiWordTypeChoices(const QString &need);

// The one written form of a device address that every comparison uses.
// The first four outputs are written only on success, the error only on failure.
TAVREL_MODEL_EXPORT bool hmiCanonicalDeviceAddress(const QString &text, const HmiAddressSchema &schema,
                                             QString *canonical = nullptr, QString *area = nullptr,
                                             QString *offset = nullptr, int *bit = nullptr,
                                             QString *error = nullptr);

TAVREL_MODEL_EXPORT HmiBindDecision hmiDecideBindInput(const QString &input, const QStringList &plcVarNames,
                                                 const QVector<HmiTag> &tags, const QString &connectionId,
                                                 const HmiAddressSchema &schema, const QString &need);

TAVREL_MODEL_EXPORT QString hmiEnsurePlcConnection(QVector<HmiConnection> *connections, const QString &plcName,
                                             const QString &driver);
TAVREL_MODEL_EXPORT QString hmiEnsureImplicitConnection(QVector<HmiConnection> *connections, const QString &plcName);
TAVREL_MODEL_EXPORT QString hmiEnsureLocalConnection(QVector<HmiConnection> *connections, const QString &plcName);

TAVREL_MODEL_EXPORT HmiUpsertResult hmiUpsertAddressTag(QVector<HmiTag> *tags, const QString &connectionId,
                                                  const QString &address, const QString &type,
                                                  const HmiAddressSchema &schema, int limit);
TAVREL_MODEL_EXPORT HmiUpsertResult hmiUpsertPlcPathTag(QVector<HmiTag> *tags, const QString &connectionId,
                                                  const QString &address, const QString &type,
                                                  const QString &plcPath, const QString &comment,
                                                  const HmiAddressSchema &schema, int limit,
                                                  const QStringList &reservedNames);

// Sets the tag's address fields from the canonical form of the text and
// validates the tag. The tag is written only when both succeed, so a failed
// refresh never leaves a half-changed record.
TAVREL_MODEL_EXPORT bool hmiApplyTagAddress(HmiTag *tag, const QString &address, const HmiAddressSchema &schema,
                                      QString *error);
