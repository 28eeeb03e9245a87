/*
 * Counts, edits and cleans up the tags of a project store, and builds a table of randomly drawn
 * tag commands. The edits look up or filter the store's tag list and hand the result to the row
 * commands, whose refusal text goes back to the caller. Each table entry pairs a label with a
 * sampler, which reads a project and a random generator and returns a command to be run later on a
 * store, or nothing.
 */
#include "HmiTagCommands.h"

#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiTableCommands.h>
#include <tavrel/model/HmiPlcVarTags.h>

int HmiTagCommands::uses(const QString &id) const
{
    int count = 0;
    // Adds one for each matching name, not for each owner: a trend with two pens on the tag counts
    // 2.
    auto take = [&](QString &var) { count += hmiRenameVar(&var, id, QString()) ? 1 : 0; };
    // Counted on copies: a null name renames nothing, but the counters take what they may write.
    for (HmiAlarmDef alarm : m_store.alarms())
        take(alarm.var);
    for (HmiTrendDef trend : m_store.trends()) {
        for (HmiTrendPen &pen : trend.pens)
            take(pen.var);
    }
    for (HmiRecipe recipe : m_store.recipes()) {
        for (HmiRecipeParam &param : recipe.params)
            take(param.var);
    }
    for (const HmiDocument &document : m_store.documents()) {
        QVector<HmiElement> elements = document.elements;
        count += hmiRenameVarReferences(&elements, id, QString());
    }
    return count;
}

QString HmiTagCommands::edit(const QString &oldId, const HmiTag &tag)
{
    // The row is looked up by the old id because the edited tag may already carry a new one that
    // the list does not hold yet.
    const int index = hmiIndexOfId(m_store.tags(), oldId);
    if (index < 0)
        return tr("Tag %1 was not found.").arg(oldId);
    return HmiRowCommands<HmiTag>(m_store).edit(index, tag);
}

QString HmiTagCommands::removeUnreferencedAutomatic(int *removed)
{
    // Works on a copy, so the store's list changes only through the import. The count is set
    // before the import, so read it as tags removed only when the returned text is empty; removed
    // must not be null.
    QVector<HmiTag> tags = m_store.tags();
    *removed = hmiRemoveUnreferencedAutoTags(&tags, hmiCollectReferencedVarNames(m_store));
    return *removed > 0 ? HmiRowCommands<HmiTag>(m_store).import(tags) : QString();
}

namespace {

// A tag's new id: now and then one another tag holds, or the same in another case.
QString drawnTagId(const HmiProjectStore &project, const QString &from, QRandomGenerator &random)
{
    // Draws 0 to 4: 0 lowers the case (HMI_R7 becomes hmi_r7), 1 takes a drawn tag's id, and 2 to
    // 4 give HMI_R0 to HMI_R19, a range small enough for ids to repeat.
    switch (random.bounded(5u)) {
    case 0:
        return from.toLower();
    case 1:
        return hmiDrawnTag(project, random);
    default:
        return QStringLiteral("HMI_R%1").arg(random.bounded(20u));
    }
}

// A command on one tag of the project, drawn.
HmiCommandSampler onTag(std::function<HmiCommandUse(const HmiProjectStore &, const HmiTag &, QRandomGenerator &)> use)
{
    return [use](const HmiProjectStore &project, QRandomGenerator &random) -> std::optional<HmiCommandUse> {
        // Without tags there is nothing to draw from, so the sampler offers no command.
        if (project.tags().isEmpty())
            return std::nullopt;
        return use(project, hmiDrawn(project.tags(), random), random);
    };
}

} // namespace

std::vector<HmiProjectCommand> hmiTagCommandTable()
{
    return {
        {QStringLiteral("tag unit"), onTag([](const HmiProjectStore &, const HmiTag &tag, QRandomGenerator &random) {
             HmiTag edited = tag;
             edited.unit = QStringLiteral("u%1").arg(random.bounded(10u));
             // Captures the tags by value, since the command can run after the sampler's
             // references have ended.
             return HmiCommandUse{QStringLiteral("unit of %1").arg(tag.id), [tag, edited](HmiProjectStore &store) {
                                      return HmiTagCommands(store).edit(tag.id, edited);
                                  }};
         })},
        {QStringLiteral("tag rename, its uses left"),
         onTag([](const HmiProjectStore &project, const HmiTag &tag, QRandomGenerator &random) {
             HmiTag edited = tag;
             edited.id = drawnTagId(project, tag.id, random);
             return HmiCommandUse{QStringLiteral("rename %1 to %2, uses left").arg(tag.id, edited.id),
                                  [tag, edited](HmiProjectStore &store) { return HmiTagCommands(store).edit(tag.id, edited); }};
         })},
        {QStringLiteral("tag rename with its uses"),
         onTag([](const HmiProjectStore &project, const HmiTag &tag, QRandomGenerator &random) {
             const QString to = drawnTagId(project, tag.id, random);
             return HmiCommandUse{QStringLiteral("rename %1 to %2 with its uses").arg(tag.id, to),
                                  [tag, to](HmiProjectStore &store) {
                                      // Carries the rename's reason out as the command's result,
                                      // the same form edit returns.
                                      QString refusal;
                                      HmiStoreRename::make(&store, {HmiRename::Of::Tag, tag.id, to}, &refusal);
                                      return refusal;
                                  }};
         })},
        {QStringLiteral("clean of unreferenced automatic tags"),
         [](const HmiProjectStore &, QRandomGenerator &) -> std::optional<HmiCommandUse> {
             // Needs no drawn tag, so it is offered for a project without tags too.
             return HmiCommandUse{QStringLiteral("clean automatic tags"), [](HmiProjectStore &store) {
                                      int removed = 0;
                                      return HmiTagCommands(store).removeUnreferencedAutomatic(&removed);
                                  }};
         }},
    };
}
