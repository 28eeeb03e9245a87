#pragma once

// The assistant's write of the HMI project's tables (the index's startup screen and theme, alarms, recipes,
// trends, navigation, users, settings, runtime, connections, tags, scripts, tasks and locales): every part
// checked, merged (Upsert) or replaced (Write), and taken only when all passed, as one change of the document
// through HmiProjectStore::apply and one step of its history. A refusal says why and changes nothing.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

class HmiProjectStore;
class HmiTableWriteHost;

struct HmiTableWriteResult
{
    bool ok = false;
    // A refusal: its code, reason, what the assistant may do instead, the texts of its findings and the
    // call that lists what it may name.
    QString errorCode;
    QString message;
    QString hint;
    QStringList diagnostics;
    QJsonObject suggestedCall;
    // A write taken: the entries an Upsert added and replaced, the parts it wrote ("tags", "runtime", …),
    // and whether it moved the runtime's template screen.
    int created = 0;
    int updated = 0;
    QSet<QString> changed;
    bool templateChanged = false;
};

class TAVREL_MODEL_EXPORT HmiTableWrite
{
    Q_DECLARE_TR_FUNCTIONS(HmiTableWrite)
public:
    HmiTableWrite(HmiProjectStore &store, HmiTableWriteHost &host) : m_store(store), m_host(host) {}

    // request holds the parts to write under their keys (any letter case); upsert merges lists by id and
    // objects by key, else each part given replaces the stored one. Refused too where the next save would
    // refuse the project (and did not before) and at the panel's bounds.
    HmiTableWriteResult write(const QJsonObject &request, bool upsert);

private:
    HmiProjectStore &m_store;
    HmiTableWriteHost &m_host;
};
