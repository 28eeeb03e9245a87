#pragma once

// The project's commands on the tables its pages edit: a row of the alarms, scripts, tasks, trends, recipes,
// users and tags added, edited, deleted or the whole table taken from a sheet's import; the locales' languages
// and texts; the runtime's and the users' settings. Each is one change of the document through
// HmiProjectStore::apply and one step of its history, whichever road gives it (a page, a dialog, an import, a
// test); the pages run their dialogs first and show why a command refused.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QCoreApplication>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>

class HmiProjectStore;

// A step's text that names the file a change writes: "Edit <file>".
TAVREL_MODEL_EXPORT QString hmiFileStep(const char *file);

// Row is one of HmiAlarmDef, Hmi::ScriptLibDef, Hmi::TaskDef, HmiTrendDef, HmiRecipe, HmiUser and HmiTag (the tag
// dialog's edit by id is HmiTagCommands'). Ids are one in any letter case. Each command says why not, changing
// nothing, and is empty when taken.
template<typename Row>
class TAVREL_MODEL_EXPORT HmiRowCommands
{
public:
    explicit HmiRowCommands(HmiProjectStore &store) : m_store(store) {}

    // The row appended; refused when another row holds its id.
    [[nodiscard]] QString add(const Row &row);
    // The row at index as its dialog left it; refused when there is none or its new id is another row's.
    [[nodiscard]] QString edit(int index, const Row &row);
    [[nodiscard]] QString remove(int index);
    // The whole table as a sheet's import left it (merged into the rows or in their place).
    [[nodiscard]] QString import(const QVector<Row> &rows);

private:
    HmiProjectStore &m_store;
};

// The connections page's commands, each the step "Edit connections.json": a connection added, edited (a new
// id carried into the tags on it) or deleted (its tags then on none). Ids are one in any letter case.
class TAVREL_MODEL_EXPORT HmiConnectionCommands
{
public:
    explicit HmiConnectionCommands(HmiProjectStore &store) : m_store(store) {}

    [[nodiscard]] QString add(const HmiConnection &connection);
    [[nodiscard]] QString edit(int index, const HmiConnection &connection);
    [[nodiscard]] QString remove(int index);

private:
    // The tags on the connection from take to (none: cleared), and the connections' own change.
    [[nodiscard]] QString write(const QString &from, const QString &to,
                                const std::function<void(QVector<HmiConnection> &)> &change);
    HmiProjectStore &m_store;
};

// The preview's Save of a recipe: the values shown of its tags, and it the current recipe: "Edit recipes.json".
class TAVREL_MODEL_EXPORT HmiRecipeCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiRecipeCommands)
public:
    explicit HmiRecipeCommands(HmiProjectStore &store) : m_store(store) {}

    [[nodiscard]] QString saveValues(const QString &recipeId, const QHash<QString, QString> &values);

private:
    HmiProjectStore &m_store;
};

class TAVREL_MODEL_EXPORT HmiLocaleCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiLocaleCommands)
public:
    explicit HmiLocaleCommands(HmiProjectStore &store) : m_store(store) {}

    // A language the locales do not list yet, by its code.
    [[nodiscard]] QString addLanguage(const QString &code);
    // The language with its texts; the runtime's startup and history languages leave it. The last one stays.
    [[nodiscard]] QString removeLanguage(const QString &code);
    // The texts of key, which takes the place of oldKey (none: a new key).
    [[nodiscard]] QString writeText(const QString &oldKey, const QString &key, const HmiLocaleRow &texts);
    [[nodiscard]] QString removeText(const QString &key);
    [[nodiscard]] QString setDefaultLanguage(const QString &code);
    [[nodiscard]] QString import(const HmiLocales &locales);

private:
    [[nodiscard]] QString write(const std::function<void(HmiLocales &, HmiRuntimeSettings *)> &change);
    HmiProjectStore &m_store;
};

class TAVREL_MODEL_EXPORT HmiSettingsCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiSettingsCommands)
public:
    explicit HmiSettingsCommands(HmiProjectStore &store) : m_store(store) {}

    [[nodiscard]] QString setRuntime(const HmiRuntimeSettings &runtime);
    [[nodiscard]] QString setUserSettings(const HmiUserSettings &settings);

private:
    HmiProjectStore &m_store;
};
