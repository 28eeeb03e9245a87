/*
 * Changes the project's row tables, connections, recipe values, locales and settings, each as one
 * labelled step handed to HmiProjectStore::apply, whose refusal is returned. Ids and indexes are
 * checked against the store before apply, so a command refused there adds no step. The plain row
 * tables share one template, with Table<Row> supplying their rows and texts. Connections and
 * locales go through a write of their own, because a change there can also reach the tags or the
 * runtime settings. The lambdas hold references to the arguments, so they are good only while the
 * command runs.
 */
#include "HmiTableCommands.h"

#include <tavrel/store/HmiProjectStore.h>

namespace {

// Looks the text up in the HmiRowCommands context, the one the QT_TRANSLATE_NOOP marks name; under
// another context the marked texts would come out untranslated.
QString rowText(const char *text)
{
    return QCoreApplication::translate("HmiRowCommands", text);
}


// Where a table's rows lie and what its steps and refusals say.
template<typename Row>
struct Table;

// Each use writes one Table specialization. The argument type picks the rows overload: the store
// gives the rows as they stand, the edit gives the ones to change. A null step text makes label
// fall back to the file's step, so adding a user is the step "Edit users.json".
#define HMI_ROW_TABLE(RowType, member, added, edited, deleted, file, taken)                                              \
    template<>                                                                                                         \
    struct Table<RowType>                                                                                              \
    {                                                                                                                  \
        static const QVector<RowType> &rows(const HmiProjectStore &store) { return store.member(); }                    \
        static QVector<RowType> &rows(HmiProjectEdit &edit) { return edit.member(); }                                  \
        static QString label(const char *step) { return step ? rowText(step) : hmiFileStep(file); }                      \
        static QString addStep() { return label(added); }                                                              \
        static QString editStep() { return label(edited); }                                                            \
        static QString removeStep() { return label(deleted); }                                                         \
        static QString importStep() { return hmiFileStep(file); }                                                         \
        static QString takenText() { return rowText(taken); }                                                          \
    };

// The member name must be an accessor on both the store and the edit. A further row type needs a
// line here and an explicit instantiation below.
HMI_ROW_TABLE(HmiAlarmDef, alarms, QT_TRANSLATE_NOOP("HmiRowCommands", "Add alarm"),
              QT_TRANSLATE_NOOP("HmiRowCommands", "Edit alarm"), QT_TRANSLATE_NOOP("HmiRowCommands", "Delete alarm"),
              "alarms.json", QT_TRANSLATE_NOOP("HmiRowCommands", "An alarm with this id already exists."))
HMI_ROW_TABLE(Hmi::ScriptLibDef, scripts, QT_TRANSLATE_NOOP("HmiRowCommands", "Add script"),
              QT_TRANSLATE_NOOP("HmiRowCommands", "Edit script"), QT_TRANSLATE_NOOP("HmiRowCommands", "Delete script"),
              "scripts.json", QT_TRANSLATE_NOOP("HmiRowCommands", "A script with this id already exists."))
HMI_ROW_TABLE(Hmi::TaskDef, tasks, QT_TRANSLATE_NOOP("HmiRowCommands", "Add task"),
              QT_TRANSLATE_NOOP("HmiRowCommands", "Edit task"), QT_TRANSLATE_NOOP("HmiRowCommands", "Delete task"),
              "tasks.json", QT_TRANSLATE_NOOP("HmiRowCommands", "A task with this id already exists."))
HMI_ROW_TABLE(HmiTrendDef, trends, QT_TRANSLATE_NOOP("HmiRowCommands", "Add trend"),
              QT_TRANSLATE_NOOP("HmiRowCommands", "Edit trend"), QT_TRANSLATE_NOOP("HmiRowCommands", "Delete trend"),
              "trends.json", QT_TRANSLATE_NOOP("HmiRowCommands", "A trend with this id already exists."))
HMI_ROW_TABLE(HmiRecipe, recipes, QT_TRANSLATE_NOOP("HmiRowCommands", "Add recipe"),
              QT_TRANSLATE_NOOP("HmiRowCommands", "Edit recipe"), QT_TRANSLATE_NOOP("HmiRowCommands", "Delete recipe"),
              "recipes.json", QT_TRANSLATE_NOOP("HmiRowCommands", "A recipe with this id already exists."))
HMI_ROW_TABLE(HmiUser, users, nullptr, nullptr, nullptr, "users.json",
              QT_TRANSLATE_NOOP("HmiRowCommands", "A user with this id already exists."))
HMI_ROW_TABLE(HmiTag, tags, nullptr, nullptr, nullptr, "tags.json",
              QT_TRANSLATE_NOOP("HmiRowCommands", "A tag with this id already exists."))

#undef HMI_ROW_TABLE

// The row of another index than except holding id in any letter case; -1 when none does.
template<typename Row>
int rowHolding(const QVector<Row> &rows, const QString &id, int except)
{
    // The row at except may keep its own id while it is edited; add passes -1, which equals no
    // index, so there the whole table counts.
    for (int i = 0; i < rows.size(); ++i) {
        if (i != except && rows.at(i).id.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Rows count from 1 for the reader: index 3 in a table of three rows gives "There is no row 4."
QString noRow(int index)
{
    return rowText(QT_TRANSLATE_NOOP("HmiRowCommands", "There is no row %1.")).arg(index + 1);
}

} // namespace

QString hmiFileStep(const char *file)
{
    return rowText(QT_TRANSLATE_NOOP("HmiRowCommands", "Edit %1")).arg(QLatin1String(file));
}

// The id is looked for before apply, so a taken id leaves neither a changed table nor a step
// behind.
template<typename Row>
QString HmiRowCommands<Row>::add(const Row &row)
{
    if (rowHolding(Table<Row>::rows(m_store), row.id, -1) >= 0)
        return Table<Row>::takenText();
    return m_store.apply({Table<Row>::addStep(), [&row](HmiProjectEdit &edit) { Table<Row>::rows(edit).append(row); }})
        .refusal;
}

template<typename Row>
QString HmiRowCommands<Row>::edit(int index, const Row &row)
{
    // The index belongs to the table as it stands now; it is checked here because the lambda uses
    // it to subscript the rows unchecked.
    const QVector<Row> &rows = Table<Row>::rows(m_store);
    if (index < 0 || index >= rows.size())
        return noRow(index);
    // The row's own index is left out, so saving it with the same id, or with only its case
    // changed, is accepted.
    if (rowHolding(rows, row.id, index) >= 0)
        return Table<Row>::takenText();
    return m_store
        .apply({Table<Row>::editStep(), [index, &row](HmiProjectEdit &edit) { Table<Row>::rows(edit)[index] = row; }})
        .refusal;
}

// Only the index can be refused here; what else names the deleted row's id is not looked at.
template<typename Row>
QString HmiRowCommands<Row>::remove(int index)
{
    if (index < 0 || index >= Table<Row>::rows(m_store).size())
        return noRow(index);
    return m_store
        .apply({Table<Row>::removeStep(), [index](HmiProjectEdit &edit) { Table<Row>::rows(edit).removeAt(index); }})
        .refusal;
}

// Replaces the table wholesale, even with an empty list. Ids are not compared here, so a merge
// with the present rows has to be done by the caller.
template<typename Row>
QString HmiRowCommands<Row>::import(const QVector<Row> &rows)
{
    return m_store.apply({Table<Row>::importStep(), [&rows](HmiProjectEdit &edit) { Table<Row>::rows(edit) = rows; }})
        .refusal;
}

// The member bodies are defined in this source and not in the header, so other sources can link
// only against the row types instantiated here.
template class HmiRowCommands<HmiAlarmDef>;
template class HmiRowCommands<Hmi::ScriptLibDef>;
template class HmiRowCommands<Hmi::TaskDef>;
template class HmiRowCommands<HmiTrendDef>;
template class HmiRowCommands<HmiRecipe>;
template class HmiRowCommands<HmiUser>;
template class HmiRowCommands<HmiTag>;

// ---------------------------------------------------------------- connections

QString HmiConnectionCommands::write(const QString &from, const QString &to,
                                     const std::function<void(QVector<HmiConnection> &)> &change)
{
    // Tags and connections change inside one apply, so a single step of the history covers both
    // and no state lies between them where tags name the old id.
    return m_store
        .apply({hmiFileStep("connections.json"),
                [&](HmiProjectEdit &edit) {
                    // An empty from means no connection is being renamed or removed; without this
                    // test a new connection would run the loop over tags that have none. With from
                    // "PLC1" and to "Line1", a tag on "plc1" moves to "Line1"; with an empty to it
                    // is left on no connection.
                    if (!from.isEmpty() && from != to) {
                        for (HmiTag &tag : edit.tags()) {
                            if (tag.connectionId.compare(from, Qt::CaseInsensitive) == 0)
                                tag.connectionId = to;
                        }
                    }
                    change(edit.connections());
                }})
        .refusal;
}

QString HmiConnectionCommands::add(const HmiConnection &connection)
{
    if (rowHolding(m_store.connections(), connection.id, -1) >= 0)
        return rowText(QT_TRANSLATE_NOOP("HmiRowCommands", "A connection with this id already exists."));
    // No connection bears the new id yet, so both ids are empty and the tags stay untouched.
    return write(QString(), QString(), [&](QVector<HmiConnection> &rows) { rows.append(connection); });
}

QString HmiConnectionCommands::edit(int index, const HmiConnection &connection)
{
    const QVector<HmiConnection> &rows = m_store.connections();
    if (index < 0 || index >= rows.size())
        return noRow(index);
    if (rowHolding(rows, connection.id, index) >= 0)
        return rowText(QT_TRANSLATE_NOOP("HmiRowCommands", "A connection with this id already exists."));
    // Taken from the stored row, as the connection passed in already carries the new id.
    const QString from = rows.at(index).id;
    // A change of letter case alone leaves the tags as they are, as the id is one in any case.
    const QString to = from.compare(connection.id, Qt::CaseInsensitive) == 0 ? from : connection.id;
    // For "PLC1" edited to "plc1", to equals from and write skips the tags; for "PLC1" edited to
    // "PLC2" it moves them.
    return write(from, to, [&](QVector<HmiConnection> &edited) { edited[index] = connection; });
}

QString HmiConnectionCommands::remove(int index)
{
    if (index < 0 || index >= m_store.connections().size())
        return noRow(index);
    // The id is read before the row goes, since write needs it to find the tags to clear.
    const QString from = m_store.connections().at(index).id;
    return write(from, QString(), [index](QVector<HmiConnection> &rows) { rows.removeAt(index); });
}

// ---------------------------------------------------------------- recipes

QString HmiRecipeCommands::saveValues(const QString &recipeId, const QHash<QString, QString> &values)
{
    // The index found here is used again inside the edit, which starts from these same recipes.
    const int index = hmiIndexOfId(m_store.recipes(), recipeId);
    if (index < 0)
        return tr("The recipe %1 was not found.").arg(recipeId);
    return m_store
        .apply({hmiFileStep("recipes.json"),
                [&](HmiProjectEdit &edit) {
                    QString refusal;
                    // Only parameters whose variable is among the shown values change; the others
                    // keep what they hold. The converter gets the parameter itself to fill, judged
                    // by the tags, and its first refusal ends the whole save.
                    for (HmiRecipeParam &param : edit.recipes()[index].params) {
                        if (values.contains(param.var)
                            && !hmiRecipeValueForTag(edit.project().tags(), values.value(param.var), &param, &refusal)) {
                            // Parameters earlier in the loop may already have been changed, so the
                            // edit must be refused as a whole and not merely left early.
                            edit.refuse(tr("Not saved: %1.").arg(refusal));
                            return;
                        }
                    }
                    // Takes the id as the project spells it, not as the caller passed it.
                    edit.currentRecipeId() = edit.project().recipes().at(index).id;
                }})
        .refusal;
}

// ---------------------------------------------------------------- locales

QString HmiLocaleCommands::write(const std::function<void(HmiLocales &, HmiRuntimeSettings *)> &change)
{
    // The change works on the locales in place but on a copy of the runtime settings, which is
    // compared afterwards. Only startupLanguage and historyLocale are compared, so a change to
    // another runtime field alone would be dropped here.
    return m_store
        .apply({tr("Edit %1").arg(QStringLiteral("locales.json")),
                [&change](HmiProjectEdit &edit) {
                    HmiRuntimeSettings runtime = edit.project().runtime();
                    change(edit.locales(), &runtime);
                    // The runtime's file is written only when the change moved one of its languages.
                    if (runtime.startupLanguage != edit.project().runtime().startupLanguage
                        || runtime.historyLocale != edit.project().runtime().historyLocale)
                        edit.runtime() = runtime;
                }})
        .refusal;
}

QString HmiLocaleCommands::addLanguage(const QString &code)
{
    if (!hmiIsLocaleLangCode(code))
        return tr("Invalid language code.");
    // "EN" is refused when "en" is listed, and the text names the spelling already there.
    for (const QString &language : m_store.locales().languages) {
        if (language.compare(code, Qt::CaseInsensitive) == 0)
            return tr("Language %1 already exists.").arg(language);
    }
    return write([&code](HmiLocales &locales, HmiRuntimeSettings *) { locales.languages.append(code); });
}

QString HmiLocaleCommands::removeLanguage(const QString &code)
{
    // One comparison serves the language list, the text keys and the runtime settings, so "DE"
    // removes "de" from all of them.
    auto same = [&code](const QString &other) { return other.compare(code, Qt::CaseInsensitive) == 0; };
    const QStringList &languages = m_store.locales().languages;
    if (std::none_of(languages.begin(), languages.end(), same))
        return tr("Language %1 was not found.").arg(code);
    if (languages.size() < 2)
        return tr("Keep at least one language.");
    return write([&same](HmiLocales &locales, HmiRuntimeSettings *runtime) {
        locales.languages.erase(std::remove_if(locales.languages.begin(), locales.languages.end(), same),
                                locales.languages.end());
        for (auto it = locales.strings.begin(); it != locales.strings.end(); ++it) {
            // erase hands back the next entry, so the loop steps forward only when nothing was
            // erased.
            for (auto text = it->begin(); text != it->end();)
                text = same(text.key()) ? it->erase(text) : std::next(text);
        }
        // Runs after the erase above, so first() is a language that remains: with en and de
        // listed, removing en moves a startup language of en to de.
        if (same(runtime->startupLanguage))
            runtime->startupLanguage = locales.languages.first();
        // The history falls back to the word "startup" and not to a language code.
        if (same(runtime->historyLocale))
            runtime->historyLocale = QStringLiteral("startup");
    });
}

QString HmiLocaleCommands::writeText(const QString &oldKey, const QString &key, const HmiLocaleRow &texts)
{
    if (key.trimmed().isEmpty())
        return tr("Invalid id.");
    // Saving under the same key is no clash. Keys are compared with their case, unlike language
    // codes: "Ok" and "ok" are two keys.
    if (key != oldKey && m_store.locales().strings.contains(key))
        return tr("The key %1 already exists.").arg(key);
    return write([&](HmiLocales &locales, HmiRuntimeSettings *) {
        // Renaming is a removal and an insert within one edit; an empty oldKey means a new text,
        // with nothing to remove.
        if (!oldKey.isEmpty() && key != oldKey)
            locales.strings.remove(oldKey);
        // The whole row is replaced, so a language missing from texts loses its text for this key.
        locales.strings.insert(key, texts);
    });
}

QString HmiLocaleCommands::removeText(const QString &key)
{
    if (!m_store.locales().strings.contains(key))
        return tr("The key %1 was not found.").arg(key);
    return write([&key](HmiLocales &locales, HmiRuntimeSettings *) { locales.strings.remove(key); });
}

QString HmiLocaleCommands::setDefaultLanguage(const QString &code)
{
    if (code.trimmed().isEmpty())
        return tr("Invalid language code.");
    // The code is stored trimmed: " de " becomes "de".
    return write([&code](HmiLocales &locales, HmiRuntimeSettings *) { locales.defaultLang = code.trimmed(); });
}

QString HmiLocaleCommands::import(const HmiLocales &imported)
{
    return write([&imported](HmiLocales &locales, HmiRuntimeSettings *) { locales = imported; });
}

// ---------------------------------------------------------------- settings

QString HmiSettingsCommands::setRuntime(const HmiRuntimeSettings &runtime)
{
    // The settings are replaced whole, so the caller must pass the fields it did not change as
    // well.
    return m_store
        .apply({tr("Edit %1").arg(QStringLiteral("runtime.json")),
                [&runtime](HmiProjectEdit &edit) { edit.runtime() = runtime; }})
        .refusal;
}

QString HmiSettingsCommands::setUserSettings(const HmiUserSettings &settings)
{
    return m_store
        .apply({tr("Edit %1").arg(QStringLiteral("users.json")),
                [&settings](HmiProjectEdit &edit) { edit.userSettings() = settings; }})
        .refusal;
}
