/*
 * Gathers the variable names that a project's screens, alarms, recipes, trends, tasks and tags
 * refer to, then brings the tag table in line with them. The collected list feeds both other
 * steps: one creates or refreshes tags from PLC snapshots, the other drops automatic tags the list
 * no longer reaches. Names are matched trimmed and without regard to case throughout, while tags
 * keep the snapshot's spelling. A tag made by a user is never changed or removed. The list must be
 * collected afresh after the project changes, or the clean-up judges by old references.
 */
#include "HmiPlcVarTags.h"

#include "HmiBindingResolve.h"

#include <tavrel/store/HmiAssets.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    // The context is part of the translation key, so changing it would detach these messages from
    // their translated texts.
    return QCoreApplication::translate("HmiBindingResolve", text);
}

// Keeps the first spelling of a name and its place: adding " Motor1 " and then "MOTOR1" leaves
// just "Motor1". Blank names are ignored, so callers add optional fields without testing them.
class NameCollector
{
public:
    void add(const QString &candidate)
    {
        const QString name = candidate.trimmed();
        if (name.isEmpty())
            return;
        const QString key = name.toLower();
        if (seen.contains(key))
            return;
        seen.insert(key);
        names.append(name);
    }

    void addPairNames(const HmiElement &element, const QString &prop)
    {
        for (const Hmi::NameValue &pair : Hmi::parsePairs(element.propString(prop)))
            add(pair.name);
    }

    QStringList names;

private:
    QSet<QString> seen;
};

// First index of each id, case folded, kept current while tags are appended.
class TagIndex
{
public:
    explicit TagIndex(const QVector<HmiTag> &tags)
    {
        for (int i = 0; i < tags.size(); ++i)
            add(tags.at(i).id, i);
    }
    void add(const QString &id, int index)
    {
        const QString key = id.toLower();
        // A later tag with the same folded id must not take over the entry; lookups then agree
        // with a search from the front.
        if (!byId.contains(key))
            byId.insert(key, index);
    }
    int find(const QString &id) const { return byId.value(id.toLower(), -1); }

private:
    QHash<QString, int> byId;
};

} // namespace

QStringList hmiCollectReferencedVarNames(const HmiProjectStore &store)
{
    NameCollector out;
    QStringList screenIds = store.documents().keys();
    // Sorted so that the resulting order, and with it the order of new tags, does not hang on how
    // the store orders its keys.
    std::sort(screenIds.begin(), screenIds.end());
    for (const QString &screenId : screenIds) {
        for (const HmiElement &element : store.documents().value(screenId).elements) {
            for (const HmiBinding &binding : element.bindings) {
                out.add(binding.var);
                out.add(binding.quality);
            }
            for (const HmiAction &action : element.actions)
                out.add(action.var);
            for (const Hmi::SceneDriver &driver : hmiParseSceneDrivers(element.props.value(QLatin1String("drivers"))))
                out.add(driver.var);
            out.addPairNames(element, QStringLiteral("pens"));
            out.addPairNames(element, QStringLiteral("tags"));
        }
    }
    for (const HmiAlarmDef &alarm : store.alarms())
        out.add(alarm.var);
    for (const HmiRecipe &recipe : store.recipes()) {
        for (const HmiRecipeParam &param : recipe.params)
            out.add(param.var);
    }
    for (const HmiTrendDef &trend : store.trends()) {
        for (const HmiTrendPen &pen : trend.pens)
            out.add(pen.var);
    }
    for (const Hmi::TaskDef &task : store.tasks()) {
        for (const QString &tag : task.tags)
            out.add(tag);
    }
    // Only the quality variable of a tag counts as a reference; the tag's own id does not, or no
    // tag could ever become unreferenced.
    for (const HmiTag &tag : store.tags())
        out.add(tag.qualityVar);
    return out.names;
}

// Works through the references twice: first those that have a snapshot, to create or refresh tags,
// then those without one, to report lost variables. A problem with one variable adds a message and
// leaves the others to go on; only the limit ends the first pass.
HmiMaterializeReport hmiMaterializePlcVarTags(QVector<HmiTag> *tags, QVector<HmiConnection> *connections,
                                              const QStringList &referencedNames,
                                              const QVector<HmiPlcVarSnapshot> &snapshots, const QString &plcName,
                                              const HmiAddressSchema &schema, int limit, const QString &driver)
{
    HmiMaterializeReport report;
    if (!tags)
        return report;
    // Holds pointers into snapshots, which must stay unchanged during the call. Of two snapshots
    // with the same folded name the later one is used.
    QHash<QString, const HmiPlcVarSnapshot *> byName;
    for (const HmiPlcVarSnapshot &snapshot : snapshots) {
        const QString key = snapshot.name.trimmed().toLower();
        if (!key.isEmpty())
            byName.insert(key, &snapshot);
    }
    QStringList messages;
    TagIndex index(*tags);
    QString connectionId;
    bool haveConnection = false;
    // Asks for the connection at most once, and only when a tag needs it, so a run that matches no
    // variable does not touch the connections here.
    const auto plcConnection = [&]() {
        if (!haveConnection) {
            connectionId = hmiEnsurePlcConnection(connections, plcName, driver);
            haveConnection = true;
        }
        return connectionId;
    };

    for (const QString &referenced : referencedNames) {
        const QString key = referenced.trimmed().toLower();
        const HmiPlcVarSnapshot *snapshot = key.isEmpty() ? nullptr : byName.value(key);
        if (!snapshot)
            continue;
        // The snapshot's name becomes the id, not the reference's text: a reference "motor1" to
        // the variable "Motor1" makes the tag "Motor1".
        if (!Hmi::isValidId(snapshot->name)) {
            messages.append(tr("PLC variable name %1 cannot be used as an HMI tag id").arg(snapshot->name));
            continue;
        }
        const QString path = snapshot->path.trimmed();
        const QString display = path.isEmpty() ? snapshot->name : path;
        const int at = index.find(snapshot->name);
        // Tested before the type and address checks, so a variable covered by a user's tag raises
        // no message about them.
        if (at >= 0 && !hmiTagOriginIsPlc(tags->at(at)))
            continue; // a user's tag
        if (!snapshot->bindable || snapshot->type.isEmpty()) {
            messages.append(tr("PLC variable %1 is not a bindable scalar").arg(display));
            continue;
        }
        QString canonical;
        // The canonical form is needed for the comparison with the stored address further down;
        // another spelling of the same address would look like a change.
        if (!hmiCanonicalDeviceAddress(snapshot->address, schema, &canonical)) {
            messages.append(tr("PLC variable %1 has no usable register address").arg(display));
            continue;
        }
        QString error;
        if (at < 0) {
            // A limit of 0 or less means no limit. With limit 100 and 100 tags, the first variable
            // that needs a new tag ends this pass, so later names are not refreshed either.
            if (limit > 0 && tags->size() >= limit) {
                messages.append(tr("Variable count has reached the limit %1").arg(limit));
                break;
            }
            HmiTag tag;
            tag.id = snapshot->name;
            tag.type = snapshot->type;
            tag.comment = snapshot->comment;
            tag.connectionId = plcConnection();
            tag.origin = hmiTagOriginPlc();
            tag.kind = QStringLiteral("plc");
            tag.plcVarName = display;
            // The tag joins the table only after its address is accepted; a refusal leaves no
            // half-made tag behind.
            if (!hmiApplyTagAddress(&tag, canonical, schema, &error)) {
                messages.append(tr("PLC variable %1 has an invalid address: %2").arg(display, error));
                continue;
            }
            // Must come before the append, while size() is still the position the tag will take.
            // With the index current, a repeated reference finds this tag instead of adding a
            // second one.
            index.add(tag.id, tags->size());
            tags->append(tag);
            ++report.created;
            continue;
        }
        HmiTag &tag = (*tags)[at];
        const QString id = plcConnection();
        // An unchanged tag is left alone and not counted as updated. Type and address are compared
        // without case; comment, connection and variable name must match exactly.
        if (tag.type.compare(snapshot->type, Qt::CaseInsensitive) == 0
            && tag.address.compare(canonical, Qt::CaseInsensitive) == 0 && tag.comment == snapshot->comment
            && tag.connectionId == id && tag.plcVarName == display)
            continue;
        // A refresh that fails leaves the tag whole, so a lenient run before a
        // preview never corrupts the tag table.
        HmiTag refreshed = tag;
        refreshed.type = snapshot->type;
        refreshed.comment = snapshot->comment;
        refreshed.connectionId = id;
        refreshed.plcVarName = display;
        refreshed.origin = hmiTagOriginPlc();
        if (!hmiApplyTagAddress(&refreshed, canonical, schema, &error)) {
            messages.append(tr("PLC variable %1 has an invalid address: %2").arg(display, error));
            continue;
        }
        tag = refreshed;
        ++report.updated;
    }

    // A reference with no snapshot is reported only if a PLC tag still carries that id, a sign
    // that the variable once existed. The tag itself stays.
    for (const QString &referenced : referencedNames) {
        const QString key = referenced.trimmed().toLower();
        if (key.isEmpty() || byName.contains(key))
            continue;
        const int at = index.find(key);
        if (at < 0 || !hmiTagOriginIsPlc(tags->at(at)))
            continue;
        const HmiTag &tag = tags->at(at);
        const QString name = tag.plcVarName.trimmed().isEmpty() ? tag.id : tag.plcVarName.trimmed();
        messages.append(tr("PLC variable %1 was deleted or renamed; the binding is invalid").arg(name));
    }

    if (!messages.isEmpty()) {
        // A single message makes the report not ok, yet the tags created and updated so far stay
        // in place and are counted.
        report.ok = false;
        report.message = messages.join(QLatin1Char('\n'));
    }
    // Done even when there were messages, since tags may have changed before or after the failing
    // one.
    if (connections)
        hmiRebuildConnectionMapsFromTags(*tags, connections);
    return report;
}

// Returns how many tags were removed; the rest keep their order.
int hmiRemoveUnreferencedAutoTags(QVector<HmiTag> *tags, const QStringList &referencedNames)
{
    if (!tags)
        return 0;
    QSet<QString> referenced;
    // A blank name enters the set as an empty key, which is why the test below asks for
    // var.isEmpty() first.
    for (const QString &name : referencedNames)
        referenced.insert(name.trimmed().toLower());
    const int before = tags->size();
    // One pass that keeps order, not a removal per tag from the back.
    const auto dropped = std::remove_if(tags->begin(), tags->end(), [&](const HmiTag &tag) {
        if (!hmiTagOriginIsAuto(tag) || referenced.contains(tag.id.toLower()))
            return false;
        // A reference may name the variable rather than the id: a tag "Speed" with plcVarName
        // "Main.Speed" is kept when "main.speed" is referenced.
        const QString var = tag.plcVarName.trimmed().toLower();
        return var.isEmpty() || !referenced.contains(var);
    });
    // remove_if only moves the kept tags forward; this cuts off the leftover tail.
    tags->erase(dropped, tags->end());
    return before - tags->size();
}
