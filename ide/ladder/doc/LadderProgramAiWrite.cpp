// The assistant's write of a ladder program: networks rebuilt from logic
// text, notes, and the variable declarations of "variables_st".
#include "LadderProgram.h"

#include "LadderAiBridge.h"
#include <ladder/doc/LadderAiJson.h>
#include <ladder/doc/undo/LadderCommands.h>
#include "LadderNetwork.h"
#include <ladder/doc/LadderWrite.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {
const QString &networkKey = LdAiKey::network;
const QString &logicKey = LdAiKey::logic;

// Gathers the problems of every changed network into one error, so a single refusal names them
// all. Unchanged text is skipped, as is blank text, which means clearing the network. An empty
// result means no problem was found.
QString precheckChangedNetworks(const QMap<QString, QString> &newLogic, const QMap<QString, QString> &oldLogic)
{
    QStringList lines;
    for (auto it = newLogic.cbegin(); it != newLogic.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (!isNetworkValueChanged(oldLogic, name, it.value()) || it.value().trimmed().isEmpty())
            continue;
        for (const QString &problem : ldSafePrecheck(it.value()))
            lines << QStringLiteral("[%1] %2").arg(name, problem);
    }
    return lines.isEmpty() ? QString() : QStringLiteral("ld_safe_precheck_failed:\n") + lines.join(QLatin1Char('\n'));
}

LadderWriteResult refused(const QString &error)
{
    LadderWriteResult result;
    result.error = error;
    return result;
}
} // namespace

// Tells without changing anything whether ensureNetwork() may go ahead, so that a write can be
// refused early. `error` is written without a null check and must be given.
bool LadderProgram::canEnsureNetwork(const QString &name, QString *error) const
{
    if (networkByLabel(name))
        return true;
    int number = 0;
    if (!parseNetworkNumber(name, &number)) {
        *error = QStringLiteral("invalid_network_name: ") + name + QStringLiteral(" \u2014 expected Network_N (e.g. Network_5)");
        return false;
    }
    if (number > 300) {
        *error = QStringLiteral("network_index_out_of_range: ") + name;
        return false;
    }
    // New networks are only appended, so a missing name within the present count cannot be reached
    // that way. With 4 networks, a missing Network_3 is refused while Network_6 is allowed.
    if (m_networks.size() >= number) {
        *error = QStringLiteral("network_not_found: ") + name;
        return false;
    }
    return true;
}

// Appends networks until one carries the name, so the gap before it is filled too: with 4
// networks, Network_6 adds a fifth and a sixth. A name that exists already adds nothing.
bool LadderProgram::ensureNetwork(const QString &name, QString *error)
{
    QString ignored;
    QString &err = error ? *error : ignored;
    err.clear();
    if (!canEnsureNetwork(name, &err))
        return false;
    int number = 0;
    parseNetworkNumber(name, &number);
    for (int pass = 0; pass < 300; ++pass) {
        if (networkByLabel(name))
            return true;
        if (m_networks.size() >= number) {
            err = QStringLiteral("network_not_found: ") + name;
            return false;
        }
        insertNetwork(createNetwork(), int(m_networks.size()));
    }
    err = QStringLiteral("network_create_failed: ") + name;
    return false;
}

// Works in two halves: it checks the input, declares the variables and builds the new networks
// aside, then puts notes, rebuilt networks and cleared ones into the program. Only differences
// from `baseline` are written. A null `plc` falls back to the program's target PLC.
LadderWriteResult LadderProgram::applyAssistantWrite(PLC *plc, const QString &baseline, const QString &text,
                                                     LadderWriteHost *host)
{
    PLC *target = plc ? plc : targetPlc();
    QJsonParseError parseError;
    const QJsonDocument newDocument = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !newDocument.isObject())
        return refused(QStringLiteral("invalid_ld_ai_json: ") + parseError.errorString());
    const QJsonDocument oldDocument = QJsonDocument::fromJson(baseline.toUtf8());
    // A baseline that is no JSON object counts as an empty one and does not refuse the write.
    const QJsonObject oldObject = oldDocument.isObject() ? oldDocument.object() : QJsonObject();
    const QMap<QString, QString> oldLogic = networkLogicMap(oldObject);
    const QMap<QString, QString> oldNotes = networkNoteMap(oldObject);
    QJsonObject document = newDocument.object();
    // Has to run before the maps are taken, so that comparison, precheck and rebuild all work on
    // the cleaned text.
    cleanNetworkLogicTexts(document);
    const QMap<QString, QString> newLogic = networkLogicMap(document);
    const QMap<QString, QString> newNotes = networkNoteMap(document);
    // Logic entries are required: a document with only notes or variables is refused here.
    if (newLogic.isEmpty())
        return refused(QStringLiteral("no_network_logic_st_in_content"));

    // Everything is checked before anything changes, and a failure of a later
    // step takes back what the write did: a refused write leaves the program
    // and its declarations as they were.
    QList<QPair<QString, QString>> noteChanges;   // canonical name, note as written
    QList<QPair<QString, QString>> logicChanges;  // canonical name, logic text
    for (auto it = newNotes.cbegin(); it != newNotes.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (isNetworkValueChanged(oldNotes, name, it.value()))
            noteChanges << qMakePair(name, it.value());
    }
    for (auto it = newLogic.cbegin(); it != newLogic.cend(); ++it) {
        const QString name = canonicalNetworkName(it.key());
        if (isNetworkValueChanged(oldLogic, name, it.value()))
            logicChanges << qMakePair(name, it.value());
    }
    // One read-only network refuses the whole write, even when only its note would change. A
    // network yet to be created is not found here and passes.
    for (const auto &changes : {noteChanges, logicChanges}) {
        for (const auto &change : changes) {
            const LadderNetwork *network = networkByLabel(change.first);
            if (network && network->isReadOnly())
                return refused(networkReadOnlyMessage(change.first));
        }
    }
    const QString precheck = precheckChangedNetworks(newLogic, oldLogic);
    if (!precheck.isEmpty())
        return refused(precheck);
    QString err;
    for (const auto &change : noteChanges)
        if (!canEnsureNetwork(change.first, &err))
            return refused(err);
    // Blank logic clears a network and never creates one, so its name need not be one that could
    // be appended.
    for (const auto &change : logicChanges)
        if (!change.second.trimmed().isEmpty() && !canEnsureNetwork(change.first, &err))
            return refused(err);

    // Taken before declareAssistantVariables(), which replaces the pending instances even on some
    // of its failures.
    const KeptDeclarations kept = keepDeclarations(host);
    const auto takeDeclarationsBack = [&] { restoreDeclarations(host, kept); };
    bool variablesApplied = false;
    const QString variables = joinVarBlocks(collectVariablesSt(document));
    if (!variables.isEmpty()) {
        // Preset for a null host: the condition below then stops before the declare call that
        // would fill in a reason.
        QString applyError = noVariablesKeeperText();
        if (!host || !declareAssistantVariables(variables, host, &applyError)) {
            takeDeclarationsBack();
            return refused(QStringLiteral("variables_st_apply_failed: ") + applyError);
        }
        variablesApplied = true;
    }

    // Each changed logic text is built into a network of its own first; they
    // replace the program's networks only when every one was built.
    QList<QPair<QString, LadderNetwork *>> rebuilt;
    QStringList remarks;
    // Undoes the first half of the write. Every early return from the loop below must call it, or
    // the built networks and the new declarations would stay behind.
    const auto discard = [&] {
        for (const auto &r : rebuilt)
            discardNetwork(r.second);
        takeDeclarationsBack();
    };
    for (const auto &change : logicChanges) {
        if (change.second.trimmed().isEmpty())
            continue;
        // The rebuild starts from the network's exported JSON with only its logic replaced, so the
        // other exported fields reach the rebuild as they are. A network that does not exist yet
        // starts from a minimal object with no elements.
        LadderNetwork *current = networkByLabel(change.first);
        QString exported;
        if (current) {
            bool failed = false;
            exported = current->aiText(target, &failed);
            if (failed || exported.isEmpty()) {
                discard();
                return refused(QStringLiteral("export_network_failed: ") + change.first);
            }
        } else {
            exported = QString::fromUtf8(QJsonDocument(QJsonObject{{networkKey, change.first},
                                                                   {logicKey, QString()},
                                                                   {QStringLiteral("elements"), QJsonArray()}})
                                             .toJson());
        }
        const QJsonDocument exportedDocument = QJsonDocument::fromJson(exported.toUtf8());
        if (!exportedDocument.isObject()) {
            discard();
            return refused(QStringLiteral("invalid_exported_network_json: ") + change.first);
        }
        QJsonObject object = exportedDocument.object();
        object.insert(logicKey, change.second);
        LadderNetwork *fresh = host ? host->newNetwork() : createNetwork();
        // Listed before the rebuild is tried, so that discard() also reaches a network whose
        // rebuild fails.
        rebuilt << qMakePair(change.first, fresh);
        QString message;
        if (!rebuildNetworkFromAiJson(fresh, QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)),
                                      target, &message)) {
            discard();
            return refused(QStringLiteral("rebuild_failed: ") + change.first + QStringLiteral(" \u2014 ") + message);
        }
        // A message on success is a remark and not a failure; it ends up in the result's warnings
        // under the network's name.
        if (!message.isEmpty())
            remarks << QStringLiteral("[%1] %2").arg(change.first, message);
    }

    // Nothing below can fail.
    QSet<QString> changed;
    int notes = 0;
    int logic = 0;
    // Notes go in before the rebuilt networks, because the replacement below copies its note from
    // the network it replaces. In the other order, the copy would still be made but from the old
    // note.
    for (const auto &change : noteChanges) {
        ensureNetwork(change.first, &err);
        networkByLabel(change.first)->setNote(change.second);
        changed.insert(change.first);
        ++notes;
    }
    // A note takes no undo step.
    if (notes > 0)
        markChanged();
    for (const auto &r : rebuilt) {
        // For a new name this appends an empty network first, so replacing works the same for new
        // and existing ones.
        ensureNetwork(r.first, &err);
        LadderNetwork *old = networkByLabel(r.first);
        // The fresh network knows only its logic. Its note and build switch must be carried over,
        // or an excluded network would lose its exclusion by being rewritten.
        r.second->setNote(old->note());
        r.second->cells().unbuilt = old->isExcluded();
        replaceNetworkAt(int(m_networks.indexOf(old)), r.second);
        changed.insert(r.first);
        ++logic;
    }
    // Second walk over the logic changes, for the blank texts the build loop skipped. Clearing a
    // network that does not exist changes nothing and is not counted.
    for (const auto &change : logicChanges) {
        if (!change.second.trimmed().isEmpty())
            continue;
        LadderNetwork *network = networkByLabel(change.first);
        if (!network)
            continue;
        clearNetworkCells(network->cells(), network->undoStack());
        changed.insert(change.first);
        ++logic;
    }
    // Variables alone make a successful write, with changedUnits at 0. The refusal is reached only
    // when no declaration was applied either, so there is nothing to take back.
    if (logic == 0 && notes == 0 && !variablesApplied)
        return refused(QStringLiteral("no_logic_st_changes_detected"));
    // Runs after the networks are replaced, since the call boxes that use the pending instances
    // are in the program only from then on.
    if (logic > 0 && host)
        settlePendingInstances();
    LadderWriteResult result;
    result.ok = true;
    result.changedNetworks = QStringList(changed.begin(), changed.end());
    std::sort(result.changedNetworks.begin(), result.changedNetworks.end(), networkNameLess);
    // Counts notes and logic separately: a network that got both adds 2 here but appears once in
    // changedNetworks.
    result.changedUnits = notes + logic;
    result.warnings = remarks;
    return result;
}
