#include "HmiTagCommands.h"

#include <tavrel/store/HmiProjectStore.h>

int HmiTagCommands::uses(const QString &id) const
{
    int count = 0;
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
    const int index = hmiIndexOfId(m_store.tags(), oldId);
    if (index < 0)
        return tr("Tag %1 was not found.").arg(oldId);
    if (tag.id.compare(oldId, Qt::CaseInsensitive) != 0 && hmiIndexOfId(m_store.tags(), tag.id) >= 0)
        return tr("A tag with this id already exists.");
    return m_store.apply({tr("Edit %1").arg(QStringLiteral("tags.json")),
                          [index, &tag](HmiProjectEdit &edit) { edit.tags()[index] = tag; }})
        .refusal;
}
