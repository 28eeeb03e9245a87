#pragma once

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/model/HmiScreenWeigher.h>
#include <tavrel/store/HmiFinding.h>
#include <tavrel/store/HmiTagsWeigher.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptAnalyzer.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// What one HMI project holds: the screens, the pictures and every table of its pack. A plain value.
struct HmiProjectContent
{
    HmiIndex index;
    QHash<QString, HmiDocument> documents;
    QHash<QString, QByteArray> assets;
    QVector<HmiAlarmDef> alarms;
    QVector<HmiRecipe> recipes;
    QVector<HmiTrendDef> trends;
    HmiNav nav;
    QVector<HmiUser> users;
    HmiUserSettings userSettings;
    HmiRuntimeSettings runtime;
    QVector<HmiTag> tags;
    QVector<Hmi::TaskDef> tasks;
    QVector<Hmi::ScriptLibDef> scripts;
    QVector<HmiConnection> connections;
    QJsonObject services;
    // A new project's locales, whole as a read leaves them.
    HmiLocales locales = HmiLocales::fromJson(QJsonObject());
    QString currentRecipeId;
    QVector<HmiAlarmRecord> alarmHistory;
};

class HmiProjectStore;
struct HmiStepParts;

// The write side of one change of the HMI project, handed to the change by HmiProjectStore::apply. Each
// accessor marks the files of the pack it writes into (a table its root file, a screen its own file), so
// that the project weighs exactly the files a change touched; reads that write nothing go through project().
class TAVREL_MODEL_EXPORT HmiProjectEdit
{
public:
    const HmiProjectStore &project() const { return m_trial; }

    HmiIndex &index();
    // Every screen; document() marks one.
    QHash<QString, HmiDocument> &documents();
    HmiDocument &document(const QString &screenId);
    QHash<QString, QByteArray> &assets();
    QVector<HmiAlarmDef> &alarms();
    QVector<HmiRecipe> &recipes();
    QVector<HmiTrendDef> &trends();
    HmiNav &nav();
    QVector<HmiUser> &users();
    HmiUserSettings &userSettings();
    HmiRuntimeSettings &runtime();
    QVector<HmiTag> &tags();
    QVector<Hmi::TaskDef> &tasks();
    QVector<Hmi::ScriptLibDef> &scripts();
    QVector<HmiConnection> &connections();
    QJsonObject &services();
    HmiLocales &locales();
    QString &currentRecipeId();
    QVector<HmiAlarmRecord> &alarmHistory();

    // Lists a new screen with its document (the first one listed becomes the startup screen); a screen
    // listed under the same id only takes the document. False, with the reason, when the screen cannot
    // be made; nothing changes then.
    bool addScreen(const HmiDocument &document, QString *refusal = nullptr);
    // Stores the document of a listed screen; false, changing nothing, for one the index does not list.
    // `change`, when given, tells which of its elements differ from the list it names (the one this
    // screen's document held when it was last weighed), so that only those are weighed again.
    [[nodiscard]] bool writeScreen(const HmiDocument &document, const HmiElementsChange *change = nullptr);

    // Takes the whole of another project's content in place of this one's: every file and screen written.
    void replaceContent(const HmiProjectContent &content);

    void setScriptsFromJson(const QJsonValue &value);
    void setTasksFromJson(const QJsonValue &value);

    // Ends the change with its reason: the project stays as it was.
    void refuse(const QString &reason);

private:
    friend class HmiProjectStore;
    explicit HmiProjectEdit(HmiProjectStore &trial) : m_trial(trial) {}
    HmiProjectContent &content();
    void markFile(const char *file);

    HmiProjectStore &m_trial;
    QStringList m_files;
    QStringList m_screens;
    bool m_everyScreen = false;
    // The changes told with a screen's write.
    QHash<QString, HmiToldChange> m_toldChanges;
    QString m_refusal;
    bool m_refused = false;
};

// One change of the HMI project. label: its step's text in the project's history; a change without one makes
// no step.
struct HmiChange
{
    QString label;
    std::function<void(HmiProjectEdit &)> edit;
};

// What apply made of a change.
struct [[nodiscard]] HmiApplied
{
    // Empty when taken; else why not ("Not changed: " and the reason), and nothing changed.
    QString refusal;
    // The root files and the screens it changed (one written as it stood is none).
    QStringList files;
    QStringList screens;
    bool taken() const { return refusal.isEmpty(); }
};

// What one change the project took wrote (apply, undo, redo): its root files and its screens.
struct HmiProjectChanged
{
    QStringList files;
    QStringList screens;
    // A step of the project's own history turned (undo, redo) without its client: the views show each
    // screen it changed as the project now holds it, making or closing the screen's editor.
    bool turned = false;
};

// Who the project tells of each change it took, its views. A copy of a project is another document, with
// no views: neither copying nor assigning carries them.
class HmiProjectListeners
{
public:
    using Listener = std::function<void(const HmiProjectChanged &)>;
    HmiProjectListeners() = default;
    HmiProjectListeners(const HmiProjectListeners &) {}
    HmiProjectListeners &operator=(const HmiProjectListeners &) { return *this; }
    void add(Listener listener) { m_listeners.push_back(std::move(listener)); }
    void tell(const HmiProjectChanged &change) const;

private:
    std::vector<Listener> m_listeners;
};

// The findings' texts, in their order.
TAVREL_MODEL_EXPORT QStringList hmiFindingTexts(const QVector<HmiFinding> &findings);
// Texts no screen or element is known of, as findings.
TAVREL_MODEL_EXPORT QVector<HmiFinding> hmiFindingsOfTexts(const QStringList &texts);
// Of the project's findings, those of one screen (all of them for an empty id).
TAVREL_MODEL_EXPORT QVector<HmiFinding> hmiFindingsOfScreen(const QVector<HmiFinding> &findings,
                                                            const QString &screenId);

// One HMI project in memory, filled from an HMI pack folder: the document every road of the designer
// changes through apply. Copying copies its content and its undo history (the Qt containers share their
// data).
class TAVREL_MODEL_EXPORT HmiProjectStore
{
public:
    const HmiIndex &index() const { return m.index; }
    const QHash<QString, HmiDocument> &documents() const { return m.documents; }
    const QHash<QString, QByteArray> &assets() const { return m.assets; }
    const QVector<HmiAlarmDef> &alarms() const { return m.alarms; }
    const QVector<HmiRecipe> &recipes() const { return m.recipes; }
    const QVector<HmiTrendDef> &trends() const { return m.trends; }
    const HmiNav &nav() const { return m.nav; }
    const QVector<HmiUser> &users() const { return m.users; }
    const HmiUserSettings &userSettings() const { return m.userSettings; }
    const HmiRuntimeSettings &runtime() const { return m.runtime; }
    const QVector<HmiTag> &tags() const { return m.tags; }
    const QVector<Hmi::TaskDef> &tasks() const { return m.tasks; }
    const QVector<Hmi::ScriptLibDef> &scripts() const { return m.scripts; }
    const QVector<HmiConnection> &connections() const { return m.connections; }
    const QJsonObject &services() const { return m.services; }
    const HmiLocales &locales() const { return m.locales; }
    const QString &currentRecipeId() const { return m.currentRecipeId; }
    const QVector<HmiAlarmRecord> &alarmHistory() const { return m.alarmHistory; }
    const HmiProjectContent &content() const { return m; }
    QString sourceFolder;
    // What the load read in place of a value the files held (a number that is
    // no whole 32-bit value, say), one finding each; the review lists them.
    QVector<HmiFinding> readFindings;

    // The one write of the project: the change runs on a copy (its containers shared until written), which
    // is taken over only when every file it wrote, each screen and each root file, is within what the
    // panel reads of one file, and the change did not refuse itself; nothing changes otherwise. A change
    // with a label is one step of the project's history and drops the steps undone.
    HmiApplied apply(const HmiChange &change);
    // The project's undo history, one stack of the changes with a label, at most historyBound() bytes (the
    // oldest steps go). Undo takes the last step and sets the parts it changed to what they were before it,
    // whole; redo the last one undone, to what they were after it: undoing every step gives back the
    // project as it was before the first. A turn is a change through apply: one the save or the panel would
    // refuse, or one that finds the project changed outside its history where the step lies, is refused with
    // its reason, and the step stays.
    int undoCount() const { return int(m_done.size()); }
    int redoCount() const { return int(m_undone.size()); }
    // The texts name the step an undo (a redo) would take.
    bool canUndo() const { return !m_done.empty(); }
    bool canRedo() const { return !m_undone.empty(); }
    QString undoText() const;
    QString redoText() const;
    HmiApplied undo();
    HmiApplied redo();
    qint64 historyBytes() const;
    static qint64 historyBound();
    static void setHistoryBound(qint64 bytes);
    // Every change taken (by apply, undo or redo) is told to these, once, after it is taken.
    void addChangeListener(HmiProjectListeners::Listener listener) { m_listeners.add(std::move(listener)); }

    // Reads a pack folder into a fresh store and takes it over only when the
    // whole load succeeds: a failed load leaves this store exactly as it was.
    // Every file the pack names must lie inside the folder.
    bool loadFromFolder(const QString &folder, QString *error);
    // Of a folder that does not read whole, what does: each screen and file
    // that reads; the others stay out (a screen) or at their defaults.
    void loadReadablePart(const QString &folder);
    // Runs the hard checks, then writes the whole pack; the files go into
    // place together, so a failed save leaves the folder's old files whole.
    // usersProjectForm chooses the project or the runtime form of the users.
    // Changes only services, whose OPC UA passwords it hashes.
    bool saveToFolder(const QString &folder, QString *error, bool usersProjectForm);
    // Why saveToFolder would refuse this store before writing anything; empty when it would not.
    QString saveRefusal() const;
    // The pack's files at its root that saveToFolder writes for this store, and the JSON it writes into one
    // of them (services.json as it stands, its passwords hashed by the save).
    QStringList writtenRootFiles() const;
    QJsonObject rootFileJson(const QString &file, bool usersProjectForm) const;
    // Why the panel would refuse one of those root files as this store writes them, the first one named;
    // empty when it reads each of them.
    QString tableBoundRefusal(const QStringList &files) const;
    // The files below the pack folder that saveToFolder writes for this store, by their paths there: the
    // pack's own files; anything else in the folder (the user's notes, a font the user put there) is not.
    QStringList packFiles() const;
    // The screens: one is there exactly when the index lists it, under its id in that very case.
    // Why a screen of that id cannot be made: an id the panel does not take, or one that a listed
    // screen holds in another case (a twin no screen list would show); empty when it can.
    QString screenRefusal(const QString &screenId) const;
    // A screen file below the pack folder for that kind and id, in no case the file of another
    // listed screen than the one at except.
    QString freeScreenFile(const QString &kind, const QString &screenId, int except = -1) const;
    // A new screen through apply (HmiProjectEdit's addScreen); a label makes it a step of the project's history.
    bool addScreen(const HmiDocument &document, QString *refusal = nullptr, const QString &label = QString());
    // A copy of the weighing kept of a screen for the bound check of its next write.
    HmiScreenWeigher screenWeigher(const QString &screenId) const { return m_weighers.value(screenId); }
    // A screen's file below the pack folder, and the theme's.
    static QString screenFile(const HmiScreenRef &entry);
    QString themeFile() const;

    QString resolvedScriptSource(const QString &libraryId, const QString &inlineSource) const;
    QJsonArray scriptsJson() const;
    QJsonArray tasksJson() const;

    // What a script of this project may name and must not touch.
    Hmi::ScriptAnalyzeContext scriptAnalyzeContext(const QString &event, const QString &screenId,
                                                   const QString &elementId, const QString &sourceId) const;

    // Every finding of the whole project, one line each; never changes the store.
    // knownVars: names bindings may use beside the tags; knownTypes: the
    // catalogue's component types (empty: types are not checked).
    QStringList validateWarnings(const QStringList &knownVars, const QStringList &knownTypes) const;
    // The same, each finding with the screen it is of.
    QVector<HmiFinding> reviewFindings(const QStringList &knownVars, const QStringList &knownTypes) const;
    // The faults of the screens' templates, the project's default one and each screen's own, as the review names them;
    // unresolvedToo: also a template named that the project lacks or that is the screen itself.
    QVector<HmiFinding> templateFindings(bool unresolvedToo = true) const;

    // The hard checks that refuse a save; warnings never appear here.
    QStringList validateScriptErrors() const;
    QVector<HmiFinding> scriptErrorFindings() const;
    // Of the save's hard checks, what those that read these root files and screens find, in the save's order.
    // symbols: the names the tasks' and libraries' scripts may use (the tags', screens' and alarms' ids) may
    // differ from the project's last, so that those scripts are read again.
    QStringList saveFindingsOf(const QStringList &files, const QStringList &screens, bool symbols) const;
    QStringList taskDefErrors(const Hmi::TaskDef &task) const;
    QStringList scriptLibDefErrors(const Hmi::ScriptLibDef &lib) const;
    QStringList validateLoginErrors() const;
    QStringList validateTargetProfileErrors() const;

private:
    friend class HmiProjectEdit;
    // Tests set up a project's content through it.
    friend struct HmiProjectStoreTestAccess;
    struct Step
    {
        QString label;
        QStringList files;
        QStringList screens;
        // What the step changed of the project, before and after it; copies of the project share it.
        std::shared_ptr<const HmiStepParts> parts;
        qint64 bytes = 0;
    };
    // apply without telling the listeners; a turn of a step (turning) only gives back what the project held.
    HmiApplied take(const HmiChange &change, bool turning = false);
    // What every change leaves standing within its own step: the locales whole, the services' passwords hashed, the
    // connections' maps as the tags give them, each tag's address and its parts as the pack reads them back.
    void standWhole(HmiProjectEdit &edit, HmiProjectStore &trial) const;
    // Why the trial would not read back as it stands, of what the change wrote: a part the save derives and the user
    // cannot take away (the connection the bound PLC variables' tags read through), or a row the panel drops (a
    // trend's pen, a recipe's value naming no tag). Empty when it reads back whole.
    QString unreadRowRefusal(const HmiProjectStore &trial, const QStringList &files) const;
    // A tag or an element the change wrote whose minimum is not below its maximum: the panel would hold each of its
    // values at the maximum. Empty when there is none.
    QString crossedLimitsRefusal(const HmiProjectStore &trial, const QStringList &files,
                                 const QStringList &screens) const;
    // A runtime setting the change set past what an edit may set (the device size, the log interval, the runtime's
    // HTTP port). One the project held so before is the project's as read. Empty when there is none.
    QString runtimeBoundRefusal(const HmiProjectStore &trial, const QStringList &files) const;
    // The first of the save's refusals that the trial holds of what the change wrote and this project does not:
    // a change is never taken that the next save would refuse for it.
    QString newSaveRefusal(const HmiProjectStore &trial, const QStringList &files) const;
    // The first fault of the screens' templates that the trial holds and this project does not: a screen on a
    // template that is none.
    QString newTemplateFault(const HmiProjectStore &trial) const;
    // The parts of the save's script checks: one screen's scripts, the tags' ids, the tasks, the script libraries.
    QVector<HmiFinding> screenScriptFindings(const QString &key) const;
    QVector<HmiFinding> tagIdFindings() const;
    QVector<HmiFinding> taskFindings() const;
    QVector<HmiFinding> scriptLibFindings() const;
    HmiApplied turn(bool back);
    // The step holds of before and after only what it changed, and counts the memory it holds.
    void keepParts(Step *step, const HmiProjectContent &before, const HmiProjectContent &after) const;
    void keepWithinBound();
    bool readFolder(const QString &folder, QString *error, bool partial);
    // Whether after holds the file as this project does: the same parts, or the same file as the pack writes it.
    bool writtenAlike(const HmiProjectStore &after, const QString &file) const;
    // Why the files named would not be read by the panel as this store writes them; empty when each is.
    QString boundRefusal(const QStringList &files, const QStringList &screens,
                         const QHash<QString, HmiToldChange> &told) const;

    HmiProjectContent m;
    // Each screen's last weighing, so that the next weighs only the elements changed since.
    mutable QHash<QString, HmiScreenWeigher> m_weighers;
    // The tags' last weighing, so that the next weighs only the tags changed since.
    mutable HmiTagsWeigher m_tagsWeigher;
    std::vector<Step> m_done;
    std::vector<Step> m_undone;
    HmiProjectListeners m_listeners;
};
