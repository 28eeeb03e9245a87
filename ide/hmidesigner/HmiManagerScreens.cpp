// Screens, templates and dialogs of the HMI frame: their editors, tree
// items, lists, ids and project-wide roles.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiIds.h"
#include "HmiRenameEverywhere.h"
#include "HmiScreenEditor.h"
#include "HmiScreenGallery.h"

#include <foundation/files/FileBytes.h>
#include <hmi-schema/HmiPackBounds.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/TreeItemData.h>
#include <tavrel/editor/HmiEditCommon.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/store/HmiPackFiles.h>
#include <tavrel/store/HmiScreenCommands.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QSet>
#include <QtConcurrent>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QInputDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

// Kinds are compared without regard to case, so a document with kind "Template" and one with kind
// "template" land in the same lists and the same tree group.
bool kindIs(const QString &kind, const char *name)
{
    return kind.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Folds a kind to one of three keys, and whatever is neither a template nor a popup, an empty kind
// included, becomes "page". groupItem() relies on this to find a tree group for every screen, so a
// new kind without a branch here is filed under Screens.
QString groupKey(const QString &kind)
{
    return kindIs(kind, "template") ? QStringLiteral("template")
           : kindIs(kind, "popup")  ? QStringLiteral("popup")
                                    : QStringLiteral("page");
}


// The screen editor the main window shows in front; null when another frame is there.
HmiScreenEditor *frontEditorOf(const ProjectMag *project)
{
    const FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr;
    return host ? qobject_cast<HmiScreenEditor *>(host->currentFrame()) : nullptr;
}

// After any change of the pictures, a turn of the history among them: a file the project held (as `shown` last
// held the pictures) and holds no longer goes from the disk with the next save (into `removed`), one it holds
// again stays.
void followPictureRemovals(const HmiProjectStore &store, const QHash<QString, QByteArray> &shown, QSet<QString> *removed)
{
    // With a.png and b.png in `shown` and only b.png left in the store, a.png goes into `removed`.
    // If an Undo then brings a.png back, the second loop takes it out again, so the save leaves
    // the file alone.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (!store.assets().contains(it.key()))
            removed->insert(it.key());
    }
    // The loop header has no increment because erase() already returns the next iterator; stepping
    // again after an erase would skip an entry or run past the end.
    for (auto it = removed->begin(); it != removed->end();)
        it = store.assets().contains(*it) ? removed->erase(it) : std::next(it);
}

} // namespace

// ---------------------------------------------------------------- paths and ownership

QString HmiManagerFrame::hmiRootDir() const
{
    // The device is asked first, here and in ownerProject(). A device's HMI lives directly under
    // the device's name, a PLC project's under "<name>/HMI", and a frame with neither owner gets
    // the bare "/HMI".
    if (device)
        return device->name;
    return plcProject ? plcProject->name + QStringLiteral("/HMI") : QStringLiteral("/HMI");
}

// Null when the frame has neither a device nor a PLC project, so code that goes on to the main
// window has to test the result first.
ProjectMag *HmiManagerFrame::ownerProject() const
{
    if (device)
        return device->project;
    return plcProject ? plcProject->project : nullptr;
}

// The ids come in the order of the store's index. The tables, the combos and the tree groups are
// filled from this list and so take over that order.
QStringList HmiManagerFrame::screenIds() const
{
    QStringList ids;
    for (const HmiScreenRef &ref : store.index().screens)
        ids.append(ref.screenId);
    return ids;
}

// An open editor's document goes before the stored one, so lists, exports and checks see what the
// editor shows. Ids are matched exactly here, and an unknown id gives a default document, which
// exportScreenFile() recognises by its empty screenId.
HmiDocument HmiManagerFrame::screenDocument(const QString &screenId) const
{
    if (HmiScreenEditor *editor = screenEditors.value(screenId))
        return editor->currentDocument();
    return store.documents().value(screenId);
}

QString HmiManagerFrame::screenKind(const QString &screenId) const
{
    return screenDocument(screenId).kind;
}

QStringList HmiManagerFrame::validationWarnings(const QString &screenId)
{
    return hmiFindingTexts(validationFindings(screenId));
}

// The whole project is reviewed and the result then cut down to one screen, so the cost grows with
// the project and not with the screen. validationWarningsInBackground() does the same work off the
// calling thread.
QVector<HmiFinding> HmiManagerFrame::validationFindings(const QString &screenId)
{
    return hmiFindingsOfScreen(store.reviewFindings(bindableVarNames(), catalog.types()), screenId);
}

QFuture<QStringList> HmiManagerFrame::validationWarningsInBackground(const QString &screenId)
{
    // The task owns copies of the store, the names, the types and the id and does not capture
    // `this`, so the user can go on editing while it runs. The captures are evaluated on the
    // calling thread, which matters for bindableVarNames(), as it reads the live PLC project.
    return QtConcurrent::run([copy = store, vars = bindableVarNames(), types = catalog.types(), screenId] {
        return hmiFindingTexts(hmiFindingsOfScreen(copy.reviewFindings(vars, types), screenId));
    });
}

QStringList HmiManagerFrame::packBoundFindings()
{
    return packBoundFindingsOf(store);
}

// Works on the store it is given, which hides the member of the same name; packBoundFindings()
// passes the frame's own. An empty list means that neither a screen nor the root tables exceed a
// bound.
QStringList HmiManagerFrame::packBoundFindingsOf(const HmiProjectStore &store)
{
    QStringList findings;
    for (const HmiScreenRef &entry : qAsConst(store.index().screens)) {
        // Serialised as the pack writes it.
        const QByteArray bytes =
            QJsonDocument(store.documents().value(entry.screenId).toJson()).toJson(QJsonDocument::Indented);
        // The bound is tested on the serialised bytes rather than on the document, because the
        // line breaks and indentation are part of what the panel has to read.
        const QString fault = Hmi::packJsonBoundFault(bytes);
        if (!fault.isEmpty())
            findings << tr("%1: the screen's file holds %2, past what the panel reads of one file; the panel would "
                           "refuse the whole HMI")
                            .arg(entry.screenId, fault);
    }
    // The tables are judged from the root files as they would be written, after the screens, and
    // add at most one finding.
    const QString tables = store.tableBoundRefusal(store.writtenRootFiles());
    if (!tables.isEmpty())
        findings << tables;
    return findings;
}

// The page refreshes return early while their table is not built, so this may be called at any
// time. The loop then moves tree items whose screen changed its kind; an item already in the right
// group keeps its place.
void HmiManagerFrame::refreshAllViews()
{
    refreshScreensPage();
    refreshTemplatesPage();
    refreshDialogsPage();
    refreshNavTable();
    for (const QString &id : screenIds())
        placeScreenItem(id);
    refreshListPages();
}

// For changes that reach beyond one screen, such as an edited template, another default template
// or saved recipe values: any open canvas may draw from them, so all are rebuilt.
void HmiManagerFrame::rebuildEditorCanvases()
{
    for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
        if (editor)
            editor->rebuildCanvas();
    }
}

void HmiManagerFrame::applyCursorGuide(bool on)
{
    for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
        if (editor)
            editor->setCursorGuide(on);
    }
}

void HmiManagerFrame::syncUserSettingsControls()
{
    // The page with these controls may not exist yet. The store holds the values meanwhile, so
    // there is nothing to catch up on here.
    if (!requireLoginCheck.built() || !guestLevelSpin || !inactivityTimeoutSpin)
        return;
    // The values come from the store, so the controls must stay silent while they are set;
    // otherwise each one would report its new value as if the user had entered it.
    const QSignalBlocker a(requireLoginCheck), b(guestLevelSpin), c(inactivityTimeoutSpin);
    requireLoginCheck->setChecked(store.userSettings().requireLogin);
    guestLevelSpin->setValue(store.userSettings().guestLevel);
    hmiFillNumberBox(inactivityTimeoutSpin, store.userSettings().inactivityTimeoutSec);
}

// Gives the PLC project's global names trimmed and without blank ones, and an empty list when the
// frame has no PLC project. Unlike bindableVarNames(), it keeps names starting with SM or SD and
// knows nothing of the HMI's tags.
QStringList HmiManagerFrame::plcVarNames() const
{
    QStringList names;
    if (!plcProject)
        return names;
    for (const QString &name : plcProject->globalVarNames()) {
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    }
    return names;
}

// PLC names come first in their own order, then each tag's id and quality variable unless already
// listed. Globals Run and SM0 with a tag Run whose quality variable is Run_ok give Run, Run_ok.
// The prefix test and the duplicate test both respect case.
QStringList HmiManagerFrame::bindableVarNames() const
{
    QStringList names;
    if (plcProject) {
        for (const QString &name : plcProject->globalVarNames()) {
            if (!name.startsWith(QLatin1String("SM")) && !name.startsWith(QLatin1String("SD")))
                names.append(name);
        }
    }
    // A set beside the list: a project holds thousands of tags.
    QSet<QString> listed(names.cbegin(), names.cend());
    // Each tag adds at most two names, its id and its quality variable, so this size is enough for
    // the whole loop and the set need not rehash on the way.
    listed.reserve(names.size() + 2 * store.tags().size());
    for (const HmiTag &tag : store.tags()) {
        for (const QString &name : {tag.id, tag.qualityVar}) {
            if (!name.isEmpty() && !listed.contains(name)) {
                listed.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

// An empty result means either that the tag is unknown or that it has no quality variable; the
// caller cannot tell the two apart.
QString HmiManagerFrame::tagStatusVar(const QString &tagId) const
{
    const HmiTag *tag = hmiFindTag(store.tags(), tagId);
    return tag ? tag->qualityVar : QString();
}

// ---------------------------------------------------------------- preview navigation

void HmiManagerFrame::setPreviewUserId(const QString &id)
{
    // An empty id logs the preview user off. The member and the running session take the new user
    // before the editors are refreshed, so that the refresh finds the user already changed.
    previewUserId = id.trimmed();
    if (previewSession)
        previewSession->setCurrentUserId(previewUserId);
    // Changing the user also restarts the idle clock, or checkPreviewIdle() would measure the new
    // user against the time the previous one left behind.
    previewLoginTime = QDateTime::currentMSecsSinceEpoch();
    for (HmiScreenEditor *editor : qAsConst(screenEditors)) {
        if (editor)
            editor->refreshPreviewUsers();
    }
}

// Moves the same time stamp that a login sets, so previewLoginTime really holds the last activity
// and is what checkPreviewIdle() counts from.
void HmiManagerFrame::notePreviewActivity()
{
    previewLoginTime = QDateTime::currentMSecsSinceEpoch();
}

// A name that is no tag of the HMI may be written, and `reason` then keeps whatever it held. For a
// tag `reason` is always set, to an empty text when writing is allowed, so callers should start
// with an empty string and go by the return value.
bool HmiManagerFrame::canWriteTag(const QString &var, QString *reason) const
{
    const HmiTag *tag = hmiFindTag(store.tags(), var);
    if (!tag)
        return true;
    QString refusal;
    if (tag->rw == QLatin1String("r")) {
        refusal = tr("Variable %1 is read-only.").arg(var);
    } else if (!tag->connectionId.isEmpty()) {
        const int index = hmiIndexOfId(store.connections(), tag->connectionId);
        // What counts is the connection's enabled setting in the project, not the state of a live
        // link. A tag naming a connection the store does not have is not refused.
        if (index >= 0 && !store.connections().at(index).enabled)
            refusal = tr("Connection %1 is offline.").arg(tag->connectionId);
    }
    if (reason)
        *reason = refusal;
    return refusal.isEmpty();
}

// Returns true only when this call logged the user off. A timeout of zero or less switches the
// idle logoff off, and with no user logged in there is nobody to log off.
bool HmiManagerFrame::checkPreviewIdle()
{
    const int timeoutSec = store.userSettings().inactivityTimeoutSec;
    if (timeoutSec <= 0 || previewUserId.isEmpty())
        return false;
    // With a timeout of 300 the user stays at 299999 ms and is logged off at 300000 ms. The cast
    // comes before the multiplication because an int would overflow from 2147484 seconds on.
    if (QDateTime::currentMSecsSinceEpoch() - previewLoginTime < qint64(timeoutSec) * 1000)
        return false;
    // The logoff comes before the navigation because openScreen() checks the level of the current
    // user. If the startup screen asks for more than the level left without a user, the warning is
    // shown, yet the logoff stands and the result is still true.
    setPreviewUserId(QString());
    if (!store.index().startupScreenId.isEmpty())
        openScreen(store.index().startupScreenId, true, QString());
    return true;
}

// Works on changes of state: each alarm is compared with what the previous call stored in
// previewAlarmStates. An alarm active through three calls in a row therefore gets one record, not
// three.
void HmiManagerFrame::updatePreviewAlarms(const QHash<QString, QString> &values)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const HmiAlarmDef &alarm : qAsConst(store.alarms())) {
        const bool active = hmiAlarmIsActive(alarm, &values);
        // An alarm never seen before counts as inactive, so one that is already active at the
        // first call is raised at once.
        const bool wasActive = previewAlarmStates.value(alarm.id, false);
        if (active && !wasActive) {
            HmiAlarmRecord record;
            record.id = alarm.id;
            record.message = alarm.message.isEmpty() ? alarm.id : alarm.message;
            record.severity = alarm.severity;
            record.state = QStringLiteral("raised");
            record.raisedMs = now;
            // New records go to the front, which keeps the list newest first; the trimming at the
            // end depends on that order.
            activePreviewAlarms.prepend(record);
        } else if (!active && wasActive) {
            // Ends the newest record of this alarm that is still raised. Records already marked
            // gone are passed over, so earlier occurrences keep their own end times.
            for (int i = 0; i < activePreviewAlarms.size(); ++i) {
                HmiAlarmRecord &record = activePreviewAlarms[i];
                if (record.id.compare(alarm.id, Qt::CaseInsensitive) != 0 || record.state != QLatin1String("raised"))
                    continue;
                if (alarm.retainHistory) {
                    record.state = QStringLiteral("gone");
                    record.goneMs = now;
                } else {
                    // Removing the entry leaves `record` dangling and shifts the later indexes, so
                    // the break below has to follow before either is used again.
                    activePreviewAlarms.removeAt(i);
                }
                break;
            }
        }
        previewAlarmStates.insert(alarm.id, active);
    }
    // Drops the oldest records, raised ones too. An alarm whose record is cut while it is active
    // gets a new one only after it has gone and come back, because previewAlarmStates still has it
    // as active.
    while (activePreviewAlarms.size() > store.runtime().alarmHistoryMax)
        activePreviewAlarms.removeLast();
}

// Serves plain opening for editing as well as navigation inside the preview; only the latter
// checks the user's level and treats popups specially. Returns false when the screen has no
// editor, the frame has no owning project, or access is denied.
bool HmiManagerFrame::openScreen(const QString &screenId, bool previewNavigation, const QString &fromScreenId)
{
    HmiScreenEditor *editor = screenEditors.value(screenId);
    if (!editor) {
        showWarning(tr("Screen %1 does not exist.").arg(screenId));
        return false;
    }
    if (!ownerProject())
        return false;
    const HmiDocument &document = editor->currentDocument();
    if (previewNavigation) {
        const int level = hmiEffectiveUserLevel(store.users(), store.userSettings(), previewUserId);
        // A level equal to the page's minimum is enough: for minLevel 3, a user at level 3 passes
        // and one at level 2 is turned away. The check precedes every change, so a refused
        // navigation leaves popups and history as they were.
        if (level < document.minLevel) {
            showWarning(tr("Access denied for this page (level %1 required).").arg(document.minLevel));
            return false;
        }
    }
    HmiScreenEditor *from = fromScreenId.isEmpty() ? nullptr : screenEditors.value(fromScreenId);
    // In the preview a popup is drawn over the screen that called it, so no frame is activated and
    // nothing enters the history. Without a calling editor the popup falls through and opens in a
    // frame of its own.
    if (previewNavigation && kindIs(document.kind, "popup") && from) {
        from->showPopupDocument(document);
        from->setPreviewOn(true);
        return true;
    }
    // Handing over an empty document takes down a popup that is still shown over the screen being
    // left; otherwise it would be there when the user returns.
    if (previewNavigation && from)
        from->showPopupDocument(HmiDocument());
    // The screen being left is recorded, except when it leads to itself or already stands last in
    // the history, so that one step back always leads somewhere else.
    if (!fromScreenId.isEmpty() && fromScreenId != screenId) {
        if (previewHistory.isEmpty() || previewHistory.last() != fromScreenId)
            previewHistory.append(fromScreenId);
        // Caps the history at 32 entries by dropping the oldest, so a long preview run does not
        // let it grow without end.
        while (previewHistory.size() > 32)
            previewHistory.removeFirst();
    }
    activateEditor(editor);
    if (previewNavigation)
        editor->setPreviewOn(true);
    return true;
}

// The empty third argument keeps the step back from being recorded as a step forward, which would
// make two screens alternate for ever. After A, B, C the history is A, B: one step back opens B,
// the next opens A. The entry is used up even if openScreen() refuses.
bool HmiManagerFrame::previewGoBack(bool previewNavigation)
{
    if (previewHistory.isEmpty())
        return false;
    return openScreen(previewHistory.takeLast(), previewNavigation, QString());
}

// shownRefusal() gives true when the command was accepted; when it was not, this returns false. An
// unknown recipe id fails without any message. The canvases are rebuilt afterwards, since they may
// show recipe values.
bool HmiManagerFrame::saveRecipeFromValues(const QString &recipeId, const QHash<QString, QString> &values)
{
    if (hmiIndexOfId(store.recipes(), recipeId) < 0
        || !shownRefusal(HmiRecipeCommands(store).saveValues(recipeId, values)))
        return false;
    rebuildEditorCanvases();
    return true;
}

// The startup id has to be set and also still be listed in the index, so both cases end in the
// same warning before any preview state is touched.
void HmiManagerFrame::previewFromStartup()
{
    const QString startup = store.index().startupScreenId;
    if (startup.isEmpty() || store.index().indexOfScreen(startup) < 0) {
        showWarning(tr("Set a startup screen first."));
        return;
    }
    // With login required every run begins without a user, and this must precede openScreen(),
    // which checks the level. Without the requirement the user of the last run stays.
    if (store.userSettings().requireLogin)
        setPreviewUserId(QString());
    // Otherwise going back in the new run could lead to screens visited in an earlier one.
    previewHistory.clear();
    openScreen(startup, true, QString());
}

// Does nothing, and says nothing, when there is no owning project or its window has no frame host.
void HmiManagerFrame::activateEditor(HmiScreenEditor *editor)
{
    ProjectMag *project = ownerProject();
    if (FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr)
        host->activateFrame(editor);
}

// ---------------------------------------------------------------- ids

namespace {

// The returned test holds a reference to the list, not a copy. That works because the newXxxId()
// methods use it up within the expression that builds it; it must not be stored for later.
template <typename List>
std::function<bool(const QString &)> listUses(const List &list)
{
    return [&list](const QString &id) { return hmiIndexOfId(list, id) >= 0; };
}

// The same test for lists searched by the entry's own id field. Case is ignored, so "script1"
// counts as taken once "Script1" exists. The reference to the list has the same short life as in
// listUses().
template <typename List>
std::function<bool(const QString &)> idFieldUses(const List &list)
{
    return [&list](const QString &id) {
        for (const auto &entry : list) {
            if (entry.id.compare(id, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
}

} // namespace

// Like the other newXxxId() methods, this only looks at the ids now in the store and reserves
// nothing. The entry has to be added before the next id is asked for, or the same id may come out
// twice.
QString HmiManagerFrame::newAlarmId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Alarm"), listUses(store.alarms()));
}

QString HmiManagerFrame::newConnectionId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Conn"), listUses(store.connections()));
}

QString HmiManagerFrame::newRecipeId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Recipe"), listUses(store.recipes()));
}

QString HmiManagerFrame::newScriptId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Script"), idFieldUses(store.scripts()));
}

QString HmiManagerFrame::newTagId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Tag"), listUses(store.tags()));
}

QString HmiManagerFrame::newTaskId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Task"), idFieldUses(store.tasks()));
}

QString HmiManagerFrame::newTrendId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("Trend"), listUses(store.trends()));
}

QString HmiManagerFrame::newUserId(const QString &base) const
{
    return hmiFreshId(base, QStringLiteral("User"), listUses(store.users()));
}

// ---------------------------------------------------------------- editors

void HmiManagerFrame::registerEditor(HmiScreenEditor *editor)
{
    // These are two separate tests, not alternatives: a frame with both owners tells both.
    // unregisterEditor() mirrors this, and each registration needs its counterpart, as
    // closeScreenEditor() and followRename() show.
    if (plcProject)
        plcProject->registerFrame(editor);
    if (device)
        device->registerEditor(editor);
}

void HmiManagerFrame::unregisterEditor(HmiScreenEditor *editor)
{
    if (plcProject)
        plcProject->unregisterFrame(editor);
    if (device)
        device->unregisterEditor(editor);
}

// With `exactId` a refused id gives null without a message, so callers that want to tell why ask
// refusedScreenCreation() first. Without it the screen may come out under another id than asked
// for, so go by the returned editor's name().
HmiScreenEditor *HmiManagerFrame::createScreenEditor(const QString &screenId, const HmiDocument &source, bool exactId)
{
    if (!plcProject && !device)
        return nullptr;
    // No editor shows a screen the HMI's document set would not list.
    if (exactId && !store.screenRefusal(screenId).isEmpty())
        return nullptr;
    // A screen made by the user is a step of the project's history; one a load lists is not.
    const HmiScreenCommandResult made = HmiScreenCommands(store).make(screenId, source, exactId, !creatingLoadedEditors);
    return shownScreen(made);
}

// Gives the screen its one editor and is the common end of every road that makes or loads a
// screen. Calling it again for the same id just returns the editor already there.
HmiScreenEditor *HmiManagerFrame::showScreenEditor(const HmiDocument &document)
{
    const QString &id = document.screenId;
    // The project's notice of the change that made the screen showed it already.
    if (HmiScreenEditor *shown = screenEditors.value(id))
        return shown;
    auto *editor = new HmiScreenEditor(plcProject, this, nullptr);
    // Catalog, theme and pictures are set before the document, so that the document's first
    // display can already draw on them.
    editor->setCatalog(catalog);
    editor->setTheme(theme);
    // The editor gets a pointer to the store's own pictures, not a copy, so the store has to
    // outlive the editor.
    editor->setAssetBytes(&store.assets());
    editor->setDocument(document);
    editor->setReadOnly(readOnlyText());
    registerEditor(editor);
    // The editor goes into the map before the tree item and the refresh, because screenDocument()
    // and the views look it up there by its id.
    screenEditors.insert(id, editor);
    addScreenTreeItem(editor);
    // While a load lists its screens the refresh is left out; it would refill every list once for
    // each screen loaded.
    if (!creatingLoadedEditors)
        refreshAllViews();
    return editor;
}

// Brings the editors and views in line with the store after any change to it. Pictures come first,
// then a possible rename, then each changed screen gets its editor made, closed or updated, and
// only then are canvases, gallery and the front frame dealt with.
void HmiManagerFrame::followStoreChange(const HmiProjectChanged &change)
{
    // Needs the pictures as they were before this change, so it has to run before `shownAssets` is
    // overwritten just below. Both come before the test for loading, so pictures are followed
    // during a load too.
    if (change.files.contains(QLatin1String("resources")))
        followPictureRemovals(store, shownAssets, &removedResourcePaths);
    shownAssets = store.assets();
    if (loadingEditors())
        return;
    // The id is compared exactly on top of the index lookup: where that lookup finds an id in
    // another case, a rename from home to Home must still count home as gone and Home as added.
    const auto listed = [this](const QString &id) {
        const int at = store.index().indexOfScreen(id);
        return at >= 0 && store.index().screens.at(at).screenId == id && store.documents().contains(id);
    };
    // A change that takes one open screen away and lists one other is a screen's rename (made or turned): its
    // editor follows.
    QStringList gone, added;
    for (const QString &id : change.screens) {
        if (!listed(id) && screenEditors.value(id))
            gone << id;
        else if (listed(id) && !screenEditors.value(id))
            added << id;
    }
    // If A has an editor but is no longer listed, and B is listed but has none, A's editor moves
    // over to B and the loop below finds it there. Two gone and one added cannot be paired, so the
    // loop closes the old editors and makes a new one.
    if (gone.size() == 1 && added.size() == 1)
        followRename({HmiRename::Of::Screen, gone.first(), added.first()});
    bool templates = false;
    HmiScreenEditor *turnedEditor = nullptr;
    // Every screen the project lists has its editor, and only those: whichever road or turn made or deleted it.
    for (const QString &id : change.screens) {
        HmiScreenEditor *editor = screenEditors.value(id);
        if (!listed(id) && editor) {
            // The kind has to be read before the editor is closed: the store no longer lists this
            // screen, so the editor is the place left to ask.
            templates = templates || kindIs(editor->currentDocument().kind, "template");
            closeScreenEditor(id);
            editor = nullptr;
        } else if (listed(id) && !editor) {
            editor = showScreenEditor(store.documents().value(id));
        } else if (listed(id) && editor && !editor->writingToProject()) {
            // An editor that is itself writing to the project caused this change and already shows
            // it, so its document is not handed back to it.
            editor->showStoreDocument(store.documents().value(id), !change.files.isEmpty());
        }
        // The editor in front stays there while the turn changed its screen too.
        if (change.turned && editor && (!turnedEditor || editor == frontEditorOf(ownerProject())))
            turnedEditor = editor;
        templates = templates || kindIs(store.documents().value(id).kind, "template");
    }
    // Any page may draw a template, so one changed or deleted template means rebuilding all
    // canvases, once after the loop however many templates changed.
    if (templates)
        rebuildEditorCanvases();
    // Starting a running timer begins its wait anew, so a burst of changes leads to one gallery
    // refresh after the last of them.
    if (!change.screens.isEmpty() && galleryRefreshTimer)
        galleryRefreshTimer->start();
    // The editor of a screen the turn changed comes to the front: the user sees what the Undo or Redo took.
    if (turnedEditor)
        activateEditor(turnedEditor);
}


// Turns a command's result into an editor: a refusal becomes a warning and null. The document is
// read back from the store under the id the command reports, since both may differ from what the
// caller passed in.
HmiScreenEditor *HmiManagerFrame::shownScreen(const HmiScreenCommandResult &made)
{
    if (!made.taken()) {
        showWarning(made.refusal);
        return nullptr;
    }
    return showScreenEditor(store.documents().value(made.screenId));
}

HmiScreenEditor *HmiManagerFrame::createTemplateScreen(const QString &screenId, const HmiDocument &source,
                                                       bool makeDefault)
{
    if (!plcProject && !device)
        return nullptr;
    HmiScreenEditor *editor = shownScreen(HmiScreenCommands(store).makeTemplate(screenId, source));
    // The default is set by the editor's name, not by `screenId`, because the command may have
    // given the template another id.
    if (editor && makeDefault)
        setDefaultTemplate(editor->name());
    return editor;
}

// An id without a stored document returns null silently; a refusal by the command is shown by
// shownScreen(). duplicateScreen() follows the same pattern.
HmiScreenEditor *HmiManagerFrame::saveScreenAsTemplate(const QString &screenId)
{
    if (!store.documents().contains(screenId))
        return nullptr;
    HmiScreenEditor *editor = shownScreen(HmiScreenCommands(store).saveAsTemplate(screenId));
    if (editor)
        activateEditor(editor);
    return editor;
}

HmiScreenEditor *HmiManagerFrame::duplicateScreen(const QString &screenId)
{
    if (!store.documents().contains(screenId))
        return nullptr;
    HmiScreenEditor *editor = shownScreen(HmiScreenCommands(store).duplicate(screenId));
    if (editor)
        activateEditor(editor);
    return editor;
}

void HmiManagerFrame::duplicateSelectedScreen()
{
    if (refusedWhileReadOnly())
        return;
    const QString id = selectedRowId(screenTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a screen first."));
        return;
    }
    duplicateScreen(id);
}

// Only asks; deleteScreen() does the work. The question is worded after the screen's kind, names
// the pages using a template, and tells how many places lead to the screen and will then lead
// nowhere.
void HmiManagerFrame::confirmDeleteScreen(const QString &rawId)
{
    if (refusedWhileReadOnly())
        return;
    const QString id = rawId.trimmed();
    if (id.isEmpty())
        return;
    const HmiDocument document = screenDocument(id);
    const HmiScreenCommands commands(store);
    QString question = tr("Delete screen %1?").arg(id);
    if (kindIs(document.kind, "template")) {
        const QStringList users = commands.screensUsingTemplate(id);
        question = users.isEmpty() ? tr("Delete template %1?").arg(id)
                                   : tr("Delete template %1? These pages use it: %2").arg(id, users.join(QStringLiteral(", ")));
    } else if (kindIs(document.kind, "popup")) {
        question = tr("Delete dialog %1?").arg(id);
    }
    const QStringList references = commands.referencesTo(id);
    if (!references.isEmpty()) {
        // Keeps the message box to a readable size: of seven references the first five are named,
        // followed by "and 2 more", while the sentence itself still gives the full count of seven.
        constexpr int kListed = 5;
        QString listed = QStringList(references.mid(0, kListed)).join(QStringLiteral(", "));
        if (references.size() > kListed)
            listed += tr(" and %1 more").arg(references.size() - kListed);
        question += QStringLiteral("\n\n")
                    + tr("%n place(s) go to it and will then go nowhere: %1.", nullptr, references.size()).arg(listed);
    }
    // No is passed as the default button, so confirming without reading does not delete the
    // screen.
    if (ModernMessageBox::question(dialogParent(), QStringLiteral("HMI"), question, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No) == QMessageBox::Yes)
        deleteScreen(id);
}

void HmiManagerFrame::deleteSelectedTemplate()
{
    if (refusedWhileReadOnly())
        return;
    const QString id = selectedRowId(templateTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a template first."));
        return;
    }
    confirmDeleteScreen(id);
}

void HmiManagerFrame::deleteSelectedDialog()
{
    if (refusedWhileReadOnly())
        return;
    const QString id = selectedRowId(dialogTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a dialog first."));
        return;
    }
    confirmDeleteScreen(id);
}

void HmiManagerFrame::openSelectedDialog()
{
    const QString id = selectedRowId(dialogTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a dialog first."));
        return;
    }
    openScreen(id, false, QString());
}

bool HmiManagerFrame::deleteScreen(const QString &screenId)
{
    // The delete's own step takes the screen's uses as a template along; the project's notice of it closes the
    // screen's editor and shows the screens that used it as they are now.
    const HmiScreenCommandResult deleted = HmiScreenCommands(store).remove(screenId);
    if (!deleted.taken()) {
        showWarning(deleted.refusal);
        return false;
    }
    // The store's notice has normally closed the editor by now. A second call does no harm,
    // because closeScreenEditor() takes its entries out of the maps and skips whatever is no
    // longer there.
    closeScreenEditor(screenId);
    refreshAllViews();
    return true;
}

// Undoes what showScreenEditor() set up: map entry, frame, registrations, tree item and thumbnail.
// It does not touch the store, so it serves for screens deleted here as well as for those an Undo
// took away.
void HmiManagerFrame::closeScreenEditor(const QString &screenId)
{
    // Taken out of the map first, so nothing that looks up the id while the frame is being closed
    // can reach the editor any more.
    HmiScreenEditor *editor = screenEditors.take(screenId);
    if (editor)
        editor->retire();
    ProjectMag *project = ownerProject();
    if (FrameHost *host = editor && project ? FrameHost::of(project->mainWindow) : nullptr)
        host->closeFrame(editor);
    if (editor) {
        unregisterEditor(editor);
        // The deletion is left to the editor instead of being done here, since this call may come
        // from within the editor's own code.
        editor->deleteWhenIdle();
    }
    // An item inside a tree widget is removed through ProjectTree; one whose node is in no widget
    // is simply deleted, and its destructor detaches it from its parent.
    if (QTreeWidgetItem *item = screenTreeItems.take(screenId)) {
        if (item->treeWidget())
            ProjectTree::removeItem(item->treeWidget(), item);
        else
            delete item;
    }
    // Thumbnails are kept by id, so a later screen with the same id would otherwise start with the
    // picture of the deleted one.
    forgetThumbnail(screenId);
}

void HmiManagerFrame::renameScreenDialog(const QString &screenId)
{
    if (refusedWhileReadOnly())
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(dialogParent(), tr("Rename screen"), tr("Screen id:"), QLineEdit::Normal,
                                               screenId, &ok).trimmed();
    if (!ok || text.isEmpty() || text == screenId)
        return;
    QString error;
    // renameScreen() fails with an empty text when the old id has no editor, and a warning box
    // without words is then left out.
    if (!renameScreen(screenId, text, &error) && !error.isEmpty())
        showWarning(error);
}

// The rename runs project-wide through hmiRenameEverywhere(); the editor, tree item and lists come
// along in followRename(). `error` is set, and emptied on success, only when the old id has an
// editor.
bool HmiManagerFrame::renameScreen(const QString &oldId, const QString &newId, QString *error)
{
    if (!screenEditors.value(oldId))
        return false;
    const QString refusal = hmiRenameEverywhere(this, {HmiRename::Of::Screen, oldId, newId}).refusal;
    if (error)
        *error = refusal;
    return refusal.isEmpty();
}

// Brings the views of the frame after a rename that the store already holds, so everything here
// reads the store under `rename.to`.
void HmiManagerFrame::followRename(const HmiRename &rename)
{
    switch (rename.of) {
    case HmiRename::Of::Tag:
        refreshTagGroups();
        refreshListPages();
        break;
    case HmiRename::Of::Screen: {
        // The editor is kept and re-keyed rather than closed and made anew, so its frame stays
        // open. It leaves the registrations under its old id and enters them again once it shows
        // the document with the new one.
        if (HmiScreenEditor *editor = screenEditors.take(rename.from)) {
            unregisterEditor(editor);
            editor->showStoreDocument(store.documents().value(rename.to), true);
            registerEditor(editor);
            screenEditors.insert(rename.to, editor);
        }
        forgetThumbnail(rename.from);
        if (QTreeWidgetItem *item = screenTreeItems.take(rename.from)) {
            item->setText(0, rename.to);
            screenTreeItems.insert(rename.to, item);
            // The project's notice of the index came while the item went by its old id: it takes its place now.
            reorderScreenGroup(screenKind(rename.to));
        }
        // Comes after both maps have the new id; earlier, the views would look for the editor and
        // the tree item under an id not yet there.
        refreshAllViews();
        if (kindIs(store.documents().value(rename.to).kind, "template"))
            rebuildEditorCanvases();
        break;
    }
    case HmiRename::Of::Resource:
        afterResourceChange();
        break;
    }
}

void HmiManagerFrame::exportScreenDialog(const QString &screenId)
{
    const QString path = QFileDialog::getSaveFileName(dialogParent(), tr("Export screen"),
                                                      screenId + QStringLiteral(".json"),
                                                      tr("JSON (*.json)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!exportScreenFile(screenId, path, &error))
        showWarning(error);
}

void HmiManagerFrame::exportSelectedScreen()
{
    const QString id = selectedRowId(screenTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a screen first."));
        return;
    }
    exportScreenDialog(id);
}

bool HmiManagerFrame::exportScreenFile(const QString &screenId, const QString &path, QString *error)
{
    const HmiDocument document = screenDocument(screenId);
    // screenDocument() gives a default document for an id it does not know, so the empty screenId
    // stands for "not found".
    if (document.screenId.isEmpty()) {
        if (error)
            *error = tr("Screen %1 was not found.").arg(screenId);
        return false;
    }
    // The old file is replaced only once every byte of the new one is written.
    if (!writeFileBytes(path, QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented))) {
        if (error)
            *error = tr("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

void HmiManagerFrame::importScreenTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString path = QFileDialog::getOpenFileName(dialogParent(), tr("Import screen"), QString(),
                                                      tr("JSON (*.json)"));
    if (path.isEmpty())
        return;
    QString error, notice;
    if (!importScreenFile(path, &error, &notice))
        showWarning(error);
    else if (!notice.isEmpty())
        ModernMessageBox::information(dialogParent(), QStringLiteral("HMI"), notice, QMessageBox::Ok);
}

// `notice` is set only on success and `error` only on failure. The editor is opened under the id
// the import reports, which need not be the name in the file.
bool HmiManagerFrame::importScreenFile(const QString &path, QString *error, QString *notice)
{
    const HmiScreenCommandResult imported = HmiScreenCommands(store).importFile(path);
    if (!imported.taken()) {
        if (error)
            *error = imported.refusal;
        return false;
    }
    if (notice)
        *notice = imported.notice;
    HmiScreenEditor *editor = showScreenEditor(store.documents().value(imported.screenId));
    activateEditor(editor);
    return true;
}

// An HMI without screens gets a page "Home" in the size of the panel's screen. Otherwise the
// startup screen's editor is returned, or the first screen's when no startup is set; this is null
// if that screen has no editor.
HmiScreenEditor *HmiManagerFrame::ensureStartupScreen()
{
    if (store.index().screens.isEmpty()) {
        const QSize size = store.runtime().screenSize();
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Home"), size.width(), size.height());
        document.kind = QStringLiteral("page");
        document.name = QStringLiteral("Home");
        HmiScreenEditor *editor = createScreenEditor(QStringLiteral("Home"), document, false);
        refreshAllViews();
        return editor;
    }
    const QString id =
        store.index().startupScreenId.isEmpty() ? store.index().screens.first().screenId : store.index().startupScreenId;
    return screenEditors.value(id);
}

// Returns the open editor or makes an empty screen under exactly this id. A blank `kind` means
// "page". `refusal` is written only when a screen would have to be made, so an existing editor
// leaves it as it was.
HmiScreenEditor *HmiManagerFrame::ensureScreenEditor(const QString &screenId, bool *created, const QString &kind,
                                                     QString *refusal)
{
    if (created)
        *created = false;
    if (HmiScreenEditor *editor = screenEditors.value(screenId))
        return editor;
    if (refusedScreenCreation(screenId, refusal))
        return nullptr;
    const QSize size = store.runtime().screenSize();
    HmiDocument document = HmiDocument::makeEmpty(screenId, size.width(), size.height());
    document.kind = kind.trimmed().isEmpty() ? QStringLiteral("page") : kind.trimmed();
    HmiScreenEditor *editor = createScreenEditor(screenId, document, true);
    // Set from the result and not simply to true, because createScreenEditor() can still return
    // null after the checks above have passed.
    if (created)
        *created = editor != nullptr;
    return editor;
}

QObject *HmiManagerFrame::ensureScreenEditorObject(const QString &screenId, bool *created, const QString &kind,
                                                   QString *refusal)
{
    // Stays false when a stored screen merely gets its editor: `created` tells of a new screen,
    // not of a new editor.
    if (created)
        *created = false;
    // A stored screen without an open editor opens as it is, never replaced by an empty one.
    if (!screenEditors.contains(screenId) && store.documents().contains(screenId))
        return refusedScreenCreation(screenId, refusal) ? nullptr
                                                        : createScreenEditor(screenId, store.documents().value(screenId), true);
    return ensureScreenEditor(screenId, created, kind, refusal);
}

// The reason is written to `refusal` in either case, empty when creation is allowed, so a text
// from an earlier call does not linger.
bool HmiManagerFrame::refusedScreenCreation(const QString &screenId, QString *refusal) const
{
    // A read-only HMI writes nothing, so a screen made in it would be lost at the save.
    const QString why = contentUnread() ? readOnlyText() : store.screenRefusal(screenId);
    if (refusal)
        *refusal = why;
    return !why.isEmpty();
}

// ---------------------------------------------------------------- the New dialogs

bool HmiManagerFrame::runNewScreenDialog(const QString &title, const QString &idLabel, const QString &seed,
                                         const std::function<std::function<void()>(QFormLayout *)> &extraRows,
                                         QString *id, QString *description)
{
    // The New dialogs for screens, templates and popups share this. `extraRows` adds its rows
    // between the description and the buttons and returns a function that reads them; it is called
    // after OK only, so on Cancel the caller's variables keep their starting values.
    QDialog dialog(dialogParent());
    dialog.setWindowTitle(title);
    auto *form = new QFormLayout(&dialog);
    auto *idEdit = new QLineEdit(HmiScreenCommands(store).freshScreenId(seed), &dialog);
    form->addRow(idLabel, idEdit);
    auto *descriptionEdit = new QLineEdit(&dialog);
    form->addRow(tr("Description"), descriptionEdit);
    // The extra rows are read while the dialog and its widgets still exist.
    const std::function<void()> readRows = extraRows(form);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (readRows)
        readRows();
    *id = idEdit->text().trimmed();
    *description = descriptionEdit->text().trimmed();
    // An id left blank ends the dialog as if it had been cancelled, without a warning.
    if (id->isEmpty())
        return false;
    const QString fault = hmiScreenIdFault(*id);
    if (!fault.isEmpty()) {
        showWarning(fault);
        return false;
    }
    // The suggested id was chosen as a fresh one, but the user can type over it, so the final text
    // is checked once more.
    if (store.index().indexOfScreen(*id) >= 0) {
        showWarning(tr("A screen with this id already exists."));
        return false;
    }
    return true;
}

void HmiManagerFrame::newScreenTriggered()
{
    if (refusedWhileReadOnly())
        return;
    QString templateId;
    QString id, description;
    const bool accepted = runNewScreenDialog(
        tr("New screen"), tr("Screen id:"), QStringLiteral("Home"),
        [this, &templateId](QFormLayout *form) -> std::function<void()> {
            // Made without a parent: addRow() hands it to the dialog, which deletes it. The
            // returned function keeps the plain pointer and is therefore only good while the
            // dialog lives.
            auto *templateBox = new QComboBox;
            // The item's data is what gets stored, not its translated text: empty stands for the
            // default template, "none" for no template, anything else is the template's id.
            templateBox->addItem(tr("(Default)"), QString());
            templateBox->addItem(tr("(None)"), QStringLiteral("none"));
            for (const QString &screen : screenIds()) {
                if (kindIs(screenKind(screen), "template"))
                    templateBox->addItem(screen, screen);
            }
            form->addRow(tr("Template"), templateBox);
            return [&templateId, templateBox] { templateId = templateBox->currentData().toString(); };
        },
        &id, &description);
    if (!accepted)
        return;
    const QSize size = store.runtime().screenSize();
    HmiDocument document = HmiDocument::makeEmpty(id, size.width(), size.height());
    document.kind = QStringLiteral("page");
    document.description = description;
    document.templateScreenId = templateId;
    if (HmiScreenEditor *editor = createScreenEditor(id, document, false))
        activateEditor(editor);
}

void HmiManagerFrame::newTemplateTriggered()
{
    if (refusedWhileReadOnly())
        return;
    QString sourceId;
    bool asDefault = false;
    QString id, description;
    const bool accepted = runNewScreenDialog(
        tr("New template"), tr("Template id:"), QStringLiteral("Shell"),
        [this, &sourceId, &asDefault](QFormLayout *form) -> std::function<void()> {
            auto *copyBox = new QComboBox;
            copyBox->addItem(tr("(Empty)"), QString());
            for (const QString &screen : screenIds())
                copyBox->addItem(screen, screen);
            form->addRow(tr("Copy from"), copyBox);
            auto *makeDefault = new QCheckBox(tr("Set as default template"));
            // Ticked from the start as long as the project has no default template, so the first
            // template made becomes the default unless the user says otherwise.
            makeDefault->setChecked(store.runtime().templateScreenId.isEmpty());
            form->addRow(makeDefault);
            return [&sourceId, &asDefault, copyBox, makeDefault] {
                sourceId = copyBox->currentData().toString();
                asDefault = makeDefault->isChecked();
            };
        },
        &id, &description);
    if (!accepted)
        return;
    const HmiDocument source = sourceId.isEmpty() ? HmiDocument() : screenDocument(sourceId);
    HmiScreenEditor *editor = createTemplateScreen(id, source, asDefault);
    if (!editor)
        return;
    // The new template may be a copy that carries its source's description. The text typed in the
    // dialog replaces it, a blank one too.
    HmiDocument document = editor->currentDocument();
    document.description = description;
    editor->setDocument(document);
    activateEditor(editor);
}

void HmiManagerFrame::newDialogTriggered()
{
    if (refusedWhileReadOnly())
        return;
    int width = 0;
    int height = 0;
    QString id, description;
    const int deviceWidth = store.runtime().screenSize().width();
    const int deviceHeight = store.runtime().screenSize().height();
    const bool accepted = runNewScreenDialog(
        tr("New dialog"), tr("Dialog id:"), QStringLiteral("Dialog"),
        [&](QFormLayout *form) -> std::function<void()> {
            auto *widthSpin = new QSpinBox;
            // The suggestion is half the screen but at least 320, and the box limits it to its
            // range. A screen 800 wide gives 400, one 480 wide gives 320 instead of 240, and one
            // 240 wide gives 240, as 320 exceeds the maximum.
            widthSpin->setRange(160, deviceWidth);
            widthSpin->setValue(qMax(320, deviceWidth / 2));
            form->addRow(tr("Width"), widthSpin);
            auto *heightSpin = new QSpinBox;
            heightSpin->setRange(120, deviceHeight);
            heightSpin->setValue(qMax(240, deviceHeight / 2));
            form->addRow(tr("Height"), heightSpin);
            return [&width, &height, widthSpin, heightSpin] {
                width = widthSpin->value();
                height = heightSpin->value();
            };
        },
        &id, &description);
    if (!accepted)
        return;
    HmiDocument document = HmiDocument::makeEmpty(id, width, height);
    document.kind = QStringLiteral("popup");
    document.description = description;
    document.templateScreenId.clear();
    if (HmiScreenEditor *editor = createScreenEditor(id, document, false))
        activateEditor(editor);
}

// ---------------------------------------------------------------- startup screen and default template

bool HmiManagerFrame::setStartupScreen(const QString &id)
{
    // The callers tell why not.
    return HmiScreenCommands(store).setStartup(id).isEmpty();
}

// An empty id means no default template. Choosing the one already set, in whatever case, stops
// here, so the store is not changed and nothing is redrawn.
void HmiManagerFrame::setDefaultTemplate(const QString &id)
{
    if (id.compare(store.runtime().templateScreenId, Qt::CaseInsensitive) == 0)
        return;
    if (!shownRefusal(HmiScreenCommands(store).setDefaultTemplate(id)))
        return;
    // Pages that follow the default template now draw another one, and the mark for the default
    // has to move in the table as well as in the gallery.
    rebuildEditorCanvases();
    refreshTemplatesPage();
    if (galleryRefreshTimer)
        galleryRefreshTimer->start();
}

void HmiManagerFrame::setDefaultTemplateTriggered()
{
    if (refusedWhileReadOnly())
        return;
    const QString id = selectedRowId(templateTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a template first."));
        return;
    }
    setDefaultTemplate(id);
}

void HmiManagerFrame::openSelectedTemplate()
{
    const QString id = selectedRowId(templateTable);
    if (id.isEmpty()) {
        showWarning(tr("Select a template first."));
        return;
    }
    openScreen(id, false, QString());
}

void HmiManagerFrame::onStartupChanged(int index)
{
    // The index is -1 when the combo has no current item. The item's text can serve as the id
    // because refreshScreensPage() fills this combo with bare screen ids.
    if (startupCombo && index >= 0)
        setStartupScreen(startupCombo->itemText(index));
}

void HmiManagerFrame::onDefaultTemplateChanged(int index)
{
    // Reads the data and not the text, since the first item shows "(None)" while its id is empty.
    if (defaultTemplateCombo && index >= 0)
        setDefaultTemplate(defaultTemplateCombo->itemData(index).toString());
}

// Returns silently when no row is selected or there is no window to show the editor in. Templates
// go through openScreen(), which warns if the editor is missing; for the other tables a missing
// editor does nothing.
void HmiManagerFrame::openScreenFromTable(QTableWidget *table)
{
    const QString id = selectedRowId(table);
    if (id.isEmpty() || !ownerProject() || !FrameHost::of(ownerProject()->mainWindow))
        return;
    if (table == templateTable) {
        openScreen(id, false, QString());
        return;
    }
    if (HmiScreenEditor *editor = screenEditors.value(id))
        activateEditor(editor);
}

// Turns an element whose type names a built-in scene into a plain "Scene" element that points to
// the scene's file. Returns false and leaves the element untouched for any other type.
bool HmiManagerFrame::applySceneComponent(HmiElement *element, bool copyBuiltin)
{
    if (!isBuiltinSceneType(element->type))
        return false;
    if (copyBuiltin)
        ensureBuiltinScene(element->type, false);
    // Type, name and catalog entry are all read before element->type is overwritten below, as they
    // cannot be derived from "Scene" afterwards.
    const QString sceneType = element->type.trimmed();
    const QString name = sceneType.mid(6).trimmed();
    const HmiComponentInfo *info = catalog.find(sceneType);
    element->type = QStringLiteral("Scene");
    // The name becomes a file name, so "Pump" gives resources/scenes/builtin/Pump.svg. One that is
    // empty or contains a slash or backslash would not name a file directly in that folder, and
    // then `src` is not set.
    if (!name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')))
        element->props.insert(QStringLiteral("src"), QStringLiteral("resources/scenes/builtin/") + name + QStringLiteral(".svg"));
    if (info) {
        element->w = info->defaultW;
        element->h = info->defaultH;
    }
    // These are defaults for missing properties only; a value the element already has is kept.
    for (const auto &[key, value] : {std::pair<QString, QString>{QStringLiteral("keepAspect"), QStringLiteral("true")},
                                     {QStringLiteral("drivers"), QStringLiteral("[]")},
                                     {QStringLiteral("varPrefix"), QString()}}) {
        if (!element->props.contains(key))
            element->props.insert(key, value);
    }
    return true;
}

// ---------------------------------------------------------------- navigation

void HmiManagerFrame::refreshNavTable()
{
    // One line of the table; `enabled` is the tick that tells whether the screen is in the menu.
    // Menu items come first in menu order, then the remaining pages unticked. With Alarms in the
    // menu and pages Home, Alarms, Trends the rows are Alarms, Home, Trends.
    struct NavRow
    {
        QString id;
        QString title;
        bool enabled;
    };
    auto hasRow = [](const QVector<NavRow> &rows, const QString &id) {
        return std::any_of(rows.cbegin(), rows.cend(),
                           [&id](const NavRow &row) { return row.id.compare(id, Qt::CaseInsensitive) == 0; });
    };
    QVector<NavRow> rows;
    // The pack's read leaves out the items naming no screen; the page shows none either and writes nothing.
    for (const HmiNavItem &item : store.nav().items) {
        const QString id = item.screenId.trimmed();
        // hasRow() ignores case, so a second menu item for the same screen is dropped and the
        // first one's label wins.
        if (id.isEmpty() || hasRow(rows, id) || store.index().indexOfScreen(id) < 0)
            continue;
        QString title = item.label.trimmed();
        if (title.isEmpty())
            title = screenDocument(id).name.trimmed();
        rows.append({id, title.isEmpty() ? id : title, true});
    }
    for (const QString &id : screenIds()) {
        // Only pages are offered for the menu, but a template or popup already in it was taken by
        // the loop above, which does not ask for the kind.
        if (!kindIs(screenKind(id), "page") || hasRow(rows, id))
            continue;
        const QString name = screenDocument(id).name.trimmed();
        rows.append({id, name.isEmpty() ? id : name, false});
    }
    // The items of screens the project lacks go from the navigation, its table shown or not.
    if (navTable.built()) {
        // Filling the cells changes them, and without the blocker each change would be taken for
        // the user's edit and written back as navigation from a half-filled table.
        const QSignalBlocker blocker(navTable);
        navTable->setRowCount(rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            auto *check = new QTableWidgetItem;
            check->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
            check->setCheckState(rows.at(r).enabled ? Qt::Checked : Qt::Unchecked);
            navTable->setItem(r, 0, check);
            auto *screen = new QTableWidgetItem(rows.at(r).id);
            screen->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            navTable->setItem(r, 1, screen);
            auto *title = new QTableWidgetItem(rows.at(r).title);
            title->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
            navTable->setItem(r, 2, title);
        }
    }
}

// Builds the navigation anew from the whole table: ticked rows in row order become the menu, so
// moving a row is an edit as well. Labels of unticked rows are not kept.
void HmiManagerFrame::applyNavEdits()
{
    if (!navTable)
        return;
    HmiNav nav;
    // The table does not show the title or the clock setting, so both are carried over; a fresh
    // HmiNav would reset them.
    nav.title = store.nav().title;
    nav.showClock = store.nav().showClock;
    for (int row = 0; row < navTable->rowCount(); ++row) {
        QTableWidgetItem *check = navTable->item(row, 0);
        QTableWidgetItem *screen = navTable->item(row, 1);
        if (!check || !screen || check->checkState() != Qt::Checked)
            continue;
        const QString id = screen->text().trimmed();
        if (id.isEmpty())
            continue;
        QTableWidgetItem *labelItem = navTable->item(row, 2);
        QString label = labelItem ? labelItem->text().trimmed() : QString();
        // A cleared label falls back to the screen's name and then to its id. The cell is updated
        // to match, with signals blocked, as the change would otherwise start another round of
        // this method.
        if (label.isEmpty()) {
            label = screenDocument(id).name.trimmed();
            if (label.isEmpty())
                label = id;
            const QSignalBlocker blocker(navTable);
            if (labelItem)
                labelItem->setText(label);
            else
                navTable->setItem(row, 2, new QTableWidgetItem(label));
        }
        nav.items.append({label, id});
    }
    const QString refusal = HmiScreenCommands(store).setNavigation(nav);
    if (!refusal.isEmpty())
        refuseNavEdit(refusal);
}

void HmiManagerFrame::refuseNavEdit(const QString &refusal)
{
    // The table shows the navigation the store keeps at once; the box waits until the cell's editor has finished
    // its commit, which a box's focus change would otherwise close and delete under it.
    refreshNavTable();
    // A delay of zero runs the box from the event loop once the current event is done. With `this`
    // as the context the call is dropped if the frame is gone by then.
    QTimer::singleShot(0, this, [this, refusal] { showWarning(refusal); });
}

// Takes each edit of the table. Text in the label column of an unticked row is handled here, while
// a tick set or cleared, or a label in the menu, goes on to applyNavEdits().
void HmiManagerFrame::takeNavCell(QTableWidgetItem *cell)
{
    // nav.json holds a label only with its item in the menu: a label typed for a screen out of it would be lost.
    const QTableWidgetItem *check = cell && cell->column() == 2 ? navTable->item(cell->row(), 0) : nullptr;
    if (check && check->checkState() != Qt::Checked) {
        // A label cleared asks for the screen's name, which the row shows again.
        if (cell->text().trimmed().isEmpty()) {
            refreshNavTable();
            return;
        }
        const QTableWidgetItem *screen = navTable->item(cell->row(), 1);
        refuseNavEdit(tr("Not changed: the screen %1 is not in the menu, and the menu keeps a label only for a screen "
                         "it shows. Tick \"In menu\" to give it one.")
                          .arg(screen ? screen->text() : QString()));
        return;
    }
    applyNavEdits();
}

void HmiManagerFrame::setAsideNavEdit()
{
    // The page's cells hold no index widgets: a widget at the current cell is its open editor.
    QTableWidget *table = navTable.built();
    const QModelIndex edited = table ? table->currentIndex() : QModelIndex();
    // Closes the open cell editor without its data being committed first, so half-typed text is
    // dropped and no navigation change is written.
    if (QWidget *editor = table ? table->indexWidget(edited) : nullptr)
        emit table->itemDelegate(edited)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void HmiManagerFrame::showNavMenu(const QPoint &pos)
{
    if (!navTable)
        return;
    QTableWidgetItem *item = navTable->itemAt(pos);
    // The move actions work on the current row, so a click on an unselected row has to select it
    // first; otherwise the menu would move a different row from the one under the pointer.
    if (item && !item->isSelected()) {
        navTable->clearSelection();
        navTable->selectRow(item->row());
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("blackmenu"));
    const int row = navTable->currentRow();
    QAction *up = menu.addAction(tr("Move up"));
    up->setEnabled(item && row > 0);
    connect(up, &QAction::triggered, this, [this] { moveNavRow(-1); });
    QAction *down = menu.addAction(tr("Move down"));
    down->setEnabled(item && row >= 0 && row < navTable->rowCount() - 1);
    connect(down, &QAction::triggered, this, [this] { moveNavRow(1); });
    menu.addSeparator();
    connect(menu.addAction(tr("Send to AI")), &QAction::triggered, this, &HmiManagerFrame::sendCurrentTabToAi);
    menu.exec(navTable->viewport()->mapToGlobal(pos));
}

// Swaps the current row with its neighbour: from row 2, delta -1 exchanges rows 1 and 2 and
// selects row 1. At either end of the table nothing happens.
void HmiManagerFrame::moveNavRow(int delta)
{
    const int row = navTable->currentRow();
    const int target = row + delta;
    if (row < 0 || target < 0 || target >= navTable->rowCount())
        return;
    {
        // During the swap some cells are missing or in the wrong row. The signals stay blocked so
        // that this state is not written; a single applyNavEdits() follows once both rows are
        // complete.
        const QSignalBlocker blocker(navTable);
        for (int column = 0; column < navTable->columnCount(); ++column) {
            // takeItem() hands the items over without deleting them. Setting one straight over the
            // other would delete the item it replaces.
            QTableWidgetItem *a = navTable->takeItem(row, column);
            QTableWidgetItem *b = navTable->takeItem(target, column);
            navTable->setItem(row, column, b);
            navTable->setItem(target, column, a);
        }
        navTable->selectRow(target);
    }
    applyNavEdits();
}

// ---------------------------------------------------------------- lists

void HmiManagerFrame::refreshScreensPage()
{
    if (!screenTable.built())
        return;
    // Emptied and refilled row by row, because how many of the screens are pages is known only
    // after looking at each kind.
    screenTable->setRowCount(0);
    QStringList pages;
    for (const QString &id : screenIds()) {
        const HmiDocument document = screenDocument(id);
        if (!kindIs(document.kind, "page"))
            continue;
        pages.append(id);
        const int row = screenTable->rowCount();
        screenTable->insertRow(row);
        screenTable->setItem(row, 0, new QTableWidgetItem(id));
        screenTable->setItem(row, 1, new QTableWidgetItem(document.name.isEmpty() ? id : document.name));
        screenTable->setItem(row, 2, new QTableWidgetItem(document.description));
    }
    // The gallery takes its entries from the table's cells, so it can be synchronised only after
    // the rows are complete. The same order holds for templates and dialogs.
    syncGalleryItems(screenTable);
    if (startupCombo) {
        // Clearing and filling a combo changes its current index. Without the blocker
        // onStartupChanged() could make the first page in the list the startup screen on a mere
        // refresh.
        const QSignalBlocker blocker(startupCombo);
        startupCombo->clear();
        startupCombo->addItems(pages);
        const int current = pages.indexOf(store.index().startupScreenId);
        if (current >= 0)
            startupCombo->setCurrentIndex(current);
    }
    reapplySearchFilter(screenTable);
}

void HmiManagerFrame::refreshTemplatesPage()
{
    if (!templateTable.built())
        return;
    // Remembered by id and before the rows change, since a template added or deleted may move the
    // selected one to another row.
    const QString remembered = selectedRowId(templateTable);
    QStringList ids;
    for (const QString &id : screenIds()) {
        if (kindIs(screenKind(id), "template"))
            ids.append(id);
    }
    templateTable->setRowCount(ids.size());
    const QString defaultId = store.runtime().templateScreenId;
    int selectRow = -1;
    for (int row = 0; row < ids.size(); ++row) {
        const QString &id = ids.at(row);
        const HmiDocument document = screenDocument(id);
        templateTable->setItem(row, 0, new QTableWidgetItem(id));
        templateTable->setItem(row, 1, new QTableWidgetItem(document.name.isEmpty() ? id : document.name));
        templateTable->setItem(row, 2, new QTableWidgetItem(document.description));
        // syncGalleryItems() reads this column for its "Used by" line, so the column numbers have
        // to stay the same in both places.
        templateTable->setItem(row, 3, new QTableWidgetItem(HmiScreenCommands(store).screensUsingTemplate(id).join(QStringLiteral(", "))));
        const bool isDefault = !defaultId.isEmpty() && defaultId.compare(id, Qt::CaseInsensitive) == 0;
        templateTable->setItem(row, 4, new QTableWidgetItem(isDefault ? tr("Yes") : QString()));
        if (!remembered.isEmpty() && remembered.compare(id, Qt::CaseInsensitive) == 0)
            selectRow = row;
    }
    if (selectRow >= 0)
        templateTable->selectRow(selectRow);
    refreshDefaultTemplateCombo();
    syncGalleryItems(templateTable);
    reapplySearchFilter(templateTable);
}

void HmiManagerFrame::refreshDialogsPage()
{
    if (!dialogTable.built())
        return;
    dialogTable->setRowCount(0);
    for (const QString &id : screenIds()) {
        const HmiDocument document = screenDocument(id);
        if (!kindIs(document.kind, "popup"))
            continue;
        const int row = dialogTable->rowCount();
        dialogTable->insertRow(row);
        dialogTable->setItem(row, 0, new QTableWidgetItem(id));
        dialogTable->setItem(row, 1, new QTableWidgetItem(document.name.isEmpty() ? id : document.name));
        dialogTable->setItem(row, 2, new QTableWidgetItem(document.description));
    }
    syncGalleryItems(dialogTable);
    reapplySearchFilter(dialogTable);
}

// Mirrors a table into its tile gallery, reading id, name and description from columns 0 to 2. The
// startup screen and the default template are marked, and only those of the table at hand.
void HmiManagerFrame::syncGalleryItems(QTableWidget *table)
{
    HmiScreenGallery *gallery = galleryForTable(table);
    if (!table || !gallery)
        return;
    const QString startup = store.index().startupScreenId;
    const QString defaultTemplate = store.runtime().templateScreenId;
    QVector<HmiGalleryEntry> entries;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *idItem = table->item(row, 0);
        if (!idItem)
            continue;
        HmiGalleryEntry entry;
        entry.screenId = idItem->text();
        entry.name = table->item(row, 1) ? table->item(row, 1)->text() : entry.screenId;
        entry.detail = entry.screenId;
        QStringList lines;
        const QString description = table->item(row, 2) ? table->item(row, 2)->text().trimmed() : QString();
        if (!description.isEmpty())
            lines.append(description);
        if (table == screenTable && !startup.isEmpty() && startup.compare(entry.screenId, Qt::CaseInsensitive) == 0) {
            lines.append(tr("Startup screen"));
            entry.marked = true;
        }
        if (table == templateTable) {
            if (!defaultTemplate.isEmpty() && defaultTemplate.compare(entry.screenId, Qt::CaseInsensitive) == 0) {
                lines.append(tr("Default template"));
                entry.marked = true;
                entry.badge = tr("Default");
            }
            const QString usedBy = table->item(row, 3) ? table->item(row, 3)->text().trimmed() : QString();
            if (!usedBy.isEmpty())
                lines.append(tr("Used by: %1").arg(usedBy));
        }
        entry.tooltip = lines.join(QLatin1Char('\n'));
        entries.append(entry);
    }
    gallery->setEntries(entries);
    // Marks the selection as coming from the table, so that it is not carried back there as a
    // choice the user made among the tiles.
    selectionSyncGuard = true;
    gallery->selectScreen(selectedRowId(table), false);
    selectionSyncGuard = false;
    // Tiles come back with their cached pictures; stale ones are queued later.
    for (const QString &id : gallery->screenIds()) {
        const QPixmap cached = thumbnailCache.value(id).second;
        if (!cached.isNull())
            gallery->setThumbnail(id, cached);
    }
    if (galleryRefreshTimer)
        galleryRefreshTimer->start();
}

void HmiManagerFrame::refreshDefaultTemplateCombo()
{
    if (!defaultTemplateCombo.built())
        return;
    const QString current = store.runtime().templateScreenId;
    {
        // Blocked for the whole refill, as onDefaultTemplateChanged() would otherwise store
        // whichever item happens to be current on the way. The block ends before the width is
        // measured.
        const QSignalBlocker blocker(defaultTemplateCombo);
        defaultTemplateCombo->clear();
        defaultTemplateCombo->addItem(tr("(None)"), QString());
        for (const QString &id : screenIds()) {
            if (kindIs(screenKind(id), "template"))
                defaultTemplateCombo->addItem(id, id);
        }
        if (current.isEmpty()) {
            defaultTemplateCombo->setCurrentIndex(0);
        } else {
            int found = -1;
            for (int i = 0; i < defaultTemplateCombo->count() && found < 0; ++i) {
                if (defaultTemplateCombo->itemData(i).toString().compare(current, Qt::CaseInsensitive) == 0)
                    found = i;
            }
            // A default id that no template answers to is added as an item of its own, so the
            // combo shows what the project holds instead of claiming "(None)".
            if (found < 0) {
                defaultTemplateCombo->addItem(current, current);
                found = defaultTemplateCombo->count() - 1;
            }
            defaultTemplateCombo->setCurrentIndex(found);
        }
    }
    // The fixed width follows the longest entry. The style adds its frame and arrow to the text's
    // size, so the result fits under any style, and it is worked out again after each refill
    // because ids change.
    const QFontMetrics metrics(defaultTemplateCombo->font());
    int widest = 0;
    for (int i = 0; i < defaultTemplateCombo->count(); ++i)
        widest = qMax(widest, metrics.horizontalAdvance(defaultTemplateCombo->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(defaultTemplateCombo);
    const QSize size = defaultTemplateCombo->style()->sizeFromContents(
        QStyle::CT_ComboBox, &option, QSize(widest, metrics.height()), defaultTemplateCombo);
    defaultTemplateCombo->setFixedWidth(size.width());
}

void HmiManagerFrame::refreshLanguageCombos()
{
    if (!startupLanguageCombo.built() || !historyLanguageCombo)
        return;
    const QStringList languages = store.locales().languages;
    const QString startup = store.runtime().startupLanguage;
    const QString history = store.runtime().historyLocale;
    const QSignalBlocker a(startupLanguageCombo), b(historyLanguageCombo);
    startupLanguageCombo->clear();
    startupLanguageCombo->addItems(languages);
    // A stored language that the project no longer lists is added at the end, so it stays visible
    // and selected. Case counts, so "DE" stored beside a listed "de" gets its own entry.
    if (!startup.isEmpty() && startupLanguageCombo->findText(startup, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        startupLanguageCombo->addItem(startup);
    // Searched again, because the entry may have been added just above. An empty setting is not
    // found and falls back to the first language.
    const int startupIndex = startupLanguageCombo->findText(startup, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (startupIndex >= 0)
        startupLanguageCombo->setCurrentIndex(startupIndex);
    else if (!languages.isEmpty())
        startupLanguageCombo->setCurrentIndex(0);
    historyLanguageCombo->clear();
    // This entry is the literal word and not a translated one, and it sits at index 0, which is
    // where an empty history setting points.
    historyLanguageCombo->addItem(QStringLiteral("startup"));
    historyLanguageCombo->addItems(languages);
    if (!history.isEmpty() && historyLanguageCombo->findText(history, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        historyLanguageCombo->addItem(history);
    const int historyIndex =
        history.isEmpty() ? 0 : historyLanguageCombo->findText(history, Qt::MatchExactly | Qt::MatchCaseSensitive);
    historyLanguageCombo->setCurrentIndex(qMax(0, historyIndex));
}

// ---------------------------------------------------------------- project tree

QTreeWidgetItem *HmiManagerFrame::groupItem(const QString &kind) const
{
    // The result is null until ensureFolderItems() has made the groups, so callers test it.
    const QString key = groupKey(kind);
    return key == QLatin1String("template") ? templatesGroupItem
           : key == QLatin1String("popup")  ? dialogsGroupItem
                                            : screensGroupItem;
}

QTreeWidgetItem *HmiManagerFrame::makeFolderItem(const QString &text, const std::function<void()> &action)
{
    auto *item = new QTreeWidgetItem;
    // The tree data takes either the PLC project or, for a frame without one, the owning project,
    // hence the two constructor calls.
    auto *data = plcProject ? new treeItemData(3, action, nullptr, plcProject)
                            : new treeItemData(3, action, nullptr, ownerProject());
    ProjectTree::setTreeItem(item, text, data, QStringLiteral(":/ambrel/images/folder.png"));
    item->setExpanded(true);
    return item;
}

void HmiManagerFrame::ensureFolderItems()
{
    // The three groups are made together, so testing one is enough. Nothing is made before the
    // frame has a node in the project tree.
    if (!treeItem || screensGroupItem)
        return;
    screensGroupItem = makeFolderItem(tr("Screens"), [this] { screenListMenu(0); });
    templatesGroupItem = makeFolderItem(tr("Templates"), [this] { screenListMenu(1); });
    dialogsGroupItem = makeFolderItem(tr("Dialogs"), [this] { screenListMenu(2); });
    treeItem->insertChild(0, screensGroupItem);
    treeItem->insertChild(1, templatesGroupItem);
    treeItem->insertChild(2, dialogsGroupItem);
    // Repeated after the insertion, because Qt ignores setExpanded() on an item that is not yet
    // part of a tree widget, as in makeFolderItem().
    for (QTreeWidgetItem *group : {screensGroupItem, templatesGroupItem, dialogsGroupItem})
        group->setExpanded(true);
}

void HmiManagerFrame::addScreenTreeItem(HmiScreenEditor *editor)
{
    if (!editor || !treeItem || (!plcProject && !device))
        return;
    auto *item = new QTreeWidgetItem;
    const QString id = editor->name();
    // The menu action asks the editor for its name when it is clicked, so it still fits after a
    // rename. It holds the bare editor pointer, which is why closeScreenEditor() removes the item
    // together with the editor.
    ProjectTree::setTreeItem(item, id,
                             plcProject ? new treeItemData(5, [this, editor] { screenTreeMenu(editor->name()); }, editor, plcProject)
                                        : new treeItemData(5, [this, editor] { screenTreeMenu(editor->name()); }, editor, ownerProject()),
                             QStringLiteral(":/ambrel/images/LDEdit.png"));
    ensureFolderItems();
    QTreeWidgetItem *parent = groupItem(editor->currentDocument().kind);
    if (!parent)
        parent = treeItem;
    parent->addChild(item);
    parent->setExpanded(true);
    treeItem->setExpanded(true);
    screenTreeItems.insert(id, item);
}

void HmiManagerFrame::attachTreeItem(QTreeWidgetItem *item)
{
    // Every tree build hands over a node of its own: a rebuilt project tree deleted the old items
    // with their node, even when the new node took the old one's address.
    screensGroupItem = templatesGroupItem = dialogsGroupItem = nullptr;
    // The old pointers are only forgotten, never deleted here: their items went with the tree that
    // owned them.
    screenTreeItems.clear();
    treeItem = item;
    ensureFolderItems();
    for (const QString &id : screenIds()) {
        // Screens without an editor get no item, since the item's menu and frame come from the
        // editor. showScreenEditor() adds it once the editor is made.
        if (!screenTreeItems.value(id) && screenEditors.value(id))
            addScreenTreeItem(screenEditors.value(id));
        placeScreenItem(id);
    }
}

// Moves an item to the group of its screen's present kind. One that is already there is left
// alone, because taking it out and adding it again would put it at the end; reorderScreenGroup()
// takes care of the order.
void HmiManagerFrame::placeScreenItem(const QString &screenId)
{
    QTreeWidgetItem *item = screenTreeItems.value(screenId);
    if (!item)
        return;
    ensureFolderItems();
    QTreeWidgetItem *group = groupItem(screenKind(screenId));
    if (!group || item->parent() == group)
        return;
    if (QTreeWidgetItem *parent = item->parent())
        parent->removeChild(item);
    group->addChild(item);
    group->setExpanded(true);
}

void HmiManagerFrame::reorderScreenGroup(const QString &kind)
{
    QTreeWidgetItem *group = groupItem(kind);
    if (!group)
        return;
    QList<QTreeWidgetItem *> ordered;
    for (const QString &id : screenIds()) {
        QTreeWidgetItem *item = screenTreeItems.value(id);
        if (item && kindIs(screenKind(id), groupKey(kind).toLatin1().constData()))
            ordered.append(item);
    }
    // Appending each item in turn leaves the group in index order. With index A, C, B and children
    // A, B, C the group goes through B C A and B A C to A C B.
    for (QTreeWidgetItem *item : ordered) {
        // Qt ignores addChild() for an item that still has a parent, so it must be taken out
        // first. An item under another group therefore stays there; placeScreenItem() does such
        // moves.
        if (item->parent() == group)
            group->removeChild(item);
        group->addChild(item);
    }
    group->setExpanded(true);
}

void HmiManagerFrame::screenTreeMenu(const QString &screenId)
{
    QMenu *menu = buildScreenMenu(screenId);
    // exec() returns only when the menu is closed, and the chosen action may have deleted the
    // screen by then. Nothing but the menu itself is used afterwards.
    menu->exec(QCursor::pos());
    delete menu;
}
