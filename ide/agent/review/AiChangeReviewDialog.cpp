/*
 * Shows what the latest AI turn changed in one project item, by comparing the live editor with the
 * backup taken for that turn. A path is first mapped to the key of a recorded change and resolved
 * to its frame. Items with JSON content then go to a table of fields before and after, and program
 * blocks to a read-only preview editor that holds the merged differences. An item the backup does
 * not have is compared with nothing, so all of it appears as new. The windows are modeless and
 * delete themselves on closing. Other parts of the IDE reach this through the two handlers
 * registered at the end.
 */
#include "AiChangeReviewDialog.h"

#include "AiChangeReviewNetworks.h"
#include "AiChangeReviewScreens.h"
#include "AiChangeReviewVariables.h"

#include <agent/base/AiChangeSet.h>
#include <agent/base/ToolPaths.h>
#include <agent/backup/reads/BackupArchiveReads.h>
#include <foundation/xml/DomReader.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/AiFrameRecords.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/commands/ReviewCommands.h>
#include <ladder/ldeditsForm.h>
#include <project/AiChangeReviewEntry.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <st/forms/PouText.h>
#include <st/forms/StEditor.h>
#include <st/widget/StEditForm.h>
#include <variables/panel/FBVarEditForm.h>

#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDomDocument>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonDocument>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace AiChangeReviewDialog {

namespace {

// Gets its text through a variable, so the translation tools cannot collect it here. Each caller
// therefore marks its literal with QT_TRANSLATE_NOOP, whose context must be the same string as the
// one used here.
QString tr(const char *text)
{
    return QCoreApplication::translate("AiChangeReviewDialog", text);
}

QString boxTitle()
{
    return tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Show AI Changes"));
}

void inform(QWidget *parent, const QString &text)
{
    ModernMessageBox::information(parent, boxTitle(), text, QMessageBox::Ok);
}

void warn(QWidget *parent, const QString &text)
{
    ModernMessageBox::warning(parent, boxTitle(), text, QMessageBox::Ok);
}

QString contentShape(const Framebase *frame)
{
    // No frame gives an empty string, which never equals "json".
    return frame ? frame->aiCapabilities().contentShape.trimmed().toLower() : QString();
}

bool isScreen(const ToolPathTarget &target)
{
    return target.kind == QLatin1String("hmi") && AgentV2Util::isHmiDocumentPath(target.path);
}

bool isHmiTagTable(const ToolPathTarget &target)
{
    return target.kind == QLatin1String("hmi") && AgentV2Util::isHmiTagsPath(target.path);
}

// Text that is not a JSON object, blank text included, gives an empty object.
QJsonObject parsedContent(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.trimmed().toUtf8());
    return document.isObject() ? aiUnwrapJsonContent(document.object()) : QJsonObject();
}

QDialog *newReviewDialog(QWidget *parent, const QString &title, const QSize &size)
{
    auto *dialog = new QDialog(parent);
    // Closing frees the dialog and its children, so a caller must not keep the returned pointer
    // beyond that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowFlags(dialog->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog->setWindowTitle(title);
    dialog->resize(size);
    return dialog;
}

// Must come last: it puts the buttons below whatever the layout already holds and then shows the
// window. show() returns at once, so the user can go on working in the editor beside it.
void finishDialog(QDialog *dialog, QVBoxLayout *layout)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    // The Close button has the reject role, so a click on it arrives as rejected.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->setModal(false);
    dialog->show();
}

void compareJson(QWidget *parent, const QString &key, const QString &archive, const ToolPathTarget &target,
                 const QString &archivePassword)
{
    AiFrameContext context;
    // A tag table compares as the HMI's Read of it, as the backup holds it.
    context.target = isHmiTagTable(target) ? QStringLiteral("tags") : target.subTarget;
    // A screen compares as its whole document, as the backup holds it.
    context.fullContent = isScreen(target);
    const AiFrameReadResult current = target.frame->aiReadContent(1, 0, context);
    // A blank read counts as a failure. Compared as it is, it would show every entry of the item
    // as removed.
    if (!current.ok || current.content.trimmed().isEmpty()) {
        warn(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Failed to read the current JSON content for comparison.")));
        return;
    }
    // The reason matters as much as the text here: an empty backup can mean that the item is new
    // or that reading failed, and only the code tells the two apart.
    QString code;
    const QString backup = readBackupJson(archive, key, target, archivePassword, &code);
    // An item the turn's backup does not hold was added by the turn: all of it is new.
    const bool added = code == QLatin1String("backup_path_not_in_ai_json_sidecar")
                       || code == QLatin1String("backup_user_var_tab_missing")
                       || code == QLatin1String("backup_plc_not_found");
    if (backup.isEmpty() && !added) {
        warn(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog",
                                          "Failed to load the backup JSON snapshot for %1. A new user turn backup "
                                          "(with AI JSON sidecar) may be required."))
                         .arg(key));
        return;
    }
    // Both sides are narrowed to the same variable tab, so changes in other tabs of the table do
    // not show up. For an added item the empty object on this side makes each entry new.
    const QJsonObject before = added ? QJsonObject() : selectVariableTab(parsedContent(backup), target.subTarget);
    const QJsonObject after = selectVariableTab(parsedContent(current.content), target.subTarget);
    showJsonChanges(parent, key, before, after);
}

// The block's file as the turn's backup holds it: under its name of then when the turn renamed it.
QString backupFileOf(const QString &key, const ProgramEditorFrame *frame)
{
    const QString file = frame->filePath();
    const QString before = AiChangeSet::instance()->renamedFrom(key).section(QLatin1Char('/'), -1);
    const QString now = key.section(QLatin1Char('/'), -1);
    const QFileInfo info(file);
    // The file keeps its path unless the turn renamed the block and the file name begins with the
    // block's present name. With the key "PLC_0/FB/Mixer", formerly "Pump", the file "Mixer.ext"
    // becomes "Pump.ext" in the same folder: the old name plus whatever follows the new one.
    if (before.isEmpty() || now.isEmpty() || !info.fileName().startsWith(now, Qt::CaseInsensitive))
        return file;
    return QDir::cleanPath(info.path() + QLatin1Char('/') + before + info.fileName().mid(now.size()));
}

void compareProgram(QWidget *parent, const QString &key, const QString &archive, ProgramEditorFrame *frame,
                    const QString &archivePassword)
{
    QString content;
    QString code;
    QString message;
    // A block the turn's backup does not hold was added by the turn: all of it is new.
    if (!readBackupArchiveEntry(archive, backupFileOf(key, frame), frame->passwordHash, &content, &code, &message,
                                nullptr, archivePassword)
        && code != QLatin1String("backup_path_not_in_archive")) {
        // The reader's own message is more exact, so the general text is used only when there is
        // none.
        warn(parent, !message.isEmpty() ? message
                                        : tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog",
                                                               "Failed to read the backup editor file for comparison.")));
        return;
    }
    showProgramChanges(parent, frame, key, content);
}

// Puts the merged text of both versions into the preview, with removed and added lines marked.
// Either editor may be null, since the caller passes on the results of its casts; the preview is
// then left as it is.
void fillStPreview(StEditor *preview, IProgramEditor *live, const QString &backupText)
{
    StEditForm *view = preview ? preview->editForm() : nullptr;
    if (!view || !live)
        return;
    // The live text as the block would be written now, so an unchanged block
    // compares equal to its backed-up file.
    const QString diff = textDiff(backupText, live->fullSourceText() + QLatin1Char('\n'));
    QHash<int, bool> removed;
    QHash<int, bool> added;
    collectDiffLines(diff, &removed, &added);
    // The merged text has diff prefixes and holds both versions of a changed line, so it is not
    // valid source and checking it would only report errors.
    view->setSyntaxCheckingEnabled(false);
    view->setEditorReadOnly(true);
    view->setTextSilently(diff);
    // Comes after the text is set, as the line numbers refer to the merged text and not to either
    // version.
    view->setAiDiffLines(removed, added);
}

// The ladder counterpart of fillStPreview: it compares networks instead of lines. The casts of the
// caller may give null here too.
void fillLadderPreview(ldeditsForm *preview, ldeditsForm *live, const QString &backupText)
{
    QDomDocument document;
    // A block the turn added has no backed-up networks: each of its networks is new.
    if (!preview || !live || (!backupText.isEmpty() && !setBoundedDomContent(document, backupText.toUtf8())))
        return;
    // For an empty backup text the document is empty as well. The live form supplies the context
    // and the PLC for reading the backed-up networks.
    const QList<NetworkItem> before = backupNetworkItems(document, live, live->targetPlc());
    const QList<NetworkItem> after = currentNetworkItems(live);
    preview->loadReviewNetworks(reviewNetworksFromDiff(diffNetworks(before, after)));
}

} // namespace

// Tells whether showForPath can compare the item at all, not whether it changed. With JSON content
// these are variable tables, HMI screens and HMI tag tables; otherwise the frame must be a program
// editor.
bool isReviewablePath(ProjectMag *project, const QString &path)
{
    if (!project || path.trimmed().isEmpty())
        return false;
    ToolPathTarget target;
    // resolveToolPath returns an error text, so an empty result means success. The frame is still
    // checked by itself.
    if (!project->resolveToolPath(changeKeyFor(path), target).isEmpty() || !target.frame)
        return false;
    if (contentShape(target.frame) == QLatin1String("json"))
        return target.kind == QLatin1String("user_var") || isScreen(target) || isHmiTagTable(target);
    return qobject_cast<ProgramEditorFrame *>(target.frame) != nullptr;
}

// Maps a path to the recorded change it stands for. An exact match wins; otherwise the first
// change below the path is taken, so a table can stand for its changed tab. Without a match the
// trimmed path comes back, which lets unchanged items still be resolved.
QString changeKeyFor(const QString &path)
{
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const AiChangeSet *changes = AiChangeSet::instance();
    if (changes->contains(trimmed))
        return trimmed;
    // The slash keeps "PLC_0/Var" from matching "plc_0/var2". The prefix is lower-cased and
    // compared as it is, so this relies on changedPaths giving lower-case keys.
    const QString below = trimmed.toLower() + QLatin1Char('/');
    for (const QString &key : changes->changedPaths())
        if (key.startsWith(below))
            return trimmed + QLatin1Char('/') + key.mid(below.size());
    return trimmed;
}

// Checks from the general to the particular, so that the user gets the message that fits: no
// project, an item that cannot be compared, no change in the latest turn, no backup archive.
// Without any window to show a message in, it does nothing.
void showForPath(QWidget *parent, ProjectMag *project, const QString &path)
{
    if (!parent && project)
        parent = project->mainWindow;
    if (!parent)
        return;
    if (!project) {
        warn(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Please open a project first.")));
        return;
    }
    const QString trimmed = path.trimmed();
    if (!isReviewablePath(project, trimmed)) {
        inform(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "This path does not support AI change review.")));
        return;
    }
    const AiChangeSet *changes = AiChangeSet::instance();
    if (!changes->hasChangeAt(trimmed)) {
        inform(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog",
                                            "No AI changes are recorded for this path in the latest turn.")));
        return;
    }
    const QString archive = changes->turnBackupPath();
    if (archive.isEmpty()) {
        warn(parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "The turn backup archive is missing, so "
                                                                  "before/after comparison is unavailable.")));
        return;
    }
    const QString key = changeKeyFor(trimmed);
    // isReviewablePath resolved the same key but returns only yes or no, so the target has to be
    // looked up again.
    ToolPathTarget target;
    if (!project->resolveToolPath(key, target).isEmpty() || !target.frame)
        return;
    // Brings the live item to the front first; the comparison window opens after it.
    if (FrameHost *host = FrameHost::of(project->mainWindow))
        host->activateFrame(target.frame, target.subTarget);
    if (contentShape(target.frame) == QLatin1String("json"))
        compareJson(parent, key, archive, target, project->password);
    else if (auto *frame = qobject_cast<ProgramEditorFrame *>(target.frame))
        compareProgram(parent, key, archive, frame, project->password);
}

// Returns null when no preview can be made. Otherwise the dialog is already on screen and owns
// itself.
QDialog *showProgramChanges(QWidget *parent, ProgramEditorFrame *frame, const QString &key, const QString &backupText)
{
    QDialog *dialog = newReviewDialog(
        parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Changes before this turn \u2014 %1")).arg(key),
        QSize(960, 640));
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(6, 6, 6, 6);
    ProgramEditorFrame *preview = createPreviewFrame(dialog, frame, key);
    if (!preview) {
        // The dialog was never shown, so no closing will delete it; it has to be released by hand.
        dialog->deleteLater();
        return nullptr;
    }
    layout->addWidget(preview, 1);
    IProgramEditor *live = frame->editor();
    // Language 0 is edited as ladder networks; the others are compared as text. A cast that does
    // not fit gives null, which the fill functions accept.
    if (frame->language() == 0) {
        fillLadderPreview(dynamic_cast<ldeditsForm *>(preview->editor()), dynamic_cast<ldeditsForm *>(live),
                          backupText);
    } else {
        fillStPreview(dynamic_cast<StEditor *>(preview->editor()), live, backupText);
    }
    finishDialog(dialog, layout);
    return dialog;
}

QDialog *showJsonChanges(QWidget *parent, const QString &key, const QJsonObject &before, const QJsonObject &after)
{
    QDialog *dialog = newReviewDialog(
        parent, tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "JSON changes before this turn \u2014 %1")).arg(key),
        QSize(900, 480));
    auto *layout = new QVBoxLayout(dialog);
    auto *table = new QTableWidget(0, 4, dialog);
    table->setHorizontalHeaderLabels({tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Key")),
                                      tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Field")),
                                      tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "Before")),
                                      tr(QT_TRANSLATE_NOOP("AiChangeReviewDialog", "After"))});
    table->horizontalHeader()->setStretchLastSection(true);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Looks at both sides, because an added item has an empty object before and would otherwise
    // not be recognised. Whatever has neither elements nor tags is treated as a variable table.
    if (before.contains(QStringLiteral("elements")) || after.contains(QStringLiteral("elements")))
        fillScreenChanges(table, before, after);
    else if (before.contains(QStringLiteral("tags")) || after.contains(QStringLiteral("tags")))
        fillTagChanges(table, before, after);
    else
        fillVariableChanges(table, before, after);
    // Has to follow the filling, since the widths are taken from the cells.
    table->resizeColumnsToContents();
    layout->addWidget(table);
    finishDialog(dialog, layout);
    return dialog;
}

// Makes a second editor frame with the same PLC, language and name as the source, stripped of
// tools and locked against editing. It is a child of the given parent, which deletes it. The
// caller fills in the content.
ProgramEditorFrame *createPreviewFrame(QWidget *parent, ProgramEditorFrame *source, const QString &key)
{
    if (!source)
        return nullptr;
    auto *preview = new ProgramEditorFrame(source->plc(), source->projectMag(), source->programType(), parent);
    preview->setLanguage(source->language());
    preview->passwordHash = source->passwordHash;
    // Gives the preview a folder of its own, such as "__ai_change_review__/PLC_0/FB/FB_A", so its
    // path differs from that of the live block.
    preview->setFolderPath(QStringLiteral("__ai_change_review__/%1").arg(key));
    preview->setNameAndTitle(source->name(), source->title());
    preview->initializeEditor();
    preview->setEditorToolsHidden(true);
    preview->setReadOnly(true);
    if (auto *debugBar = preview->findChild<QToolBar *>(QStringLiteral("ProgramEditorDebugToolBar")))
        debugBar->hide();
    // The editor exists only after initializeEditor. Its variable panel is hidden because the
    // preview compares the code and not the declarations.
    if (auto *ladder = dynamic_cast<ldeditsForm *>(preview->editor())) {
        if (QWidget *panel = ladder->variablePanel())
            panel->hide();
    } else if (auto *st = dynamic_cast<StEditor *>(preview->editor())) {
        if (QWidget *panel = st->varEditForm())
            panel->hide();
    }
    return preview;
}

// Returns the backed-up JSON text of an item, or an empty string with the reason in code. The AI
// JSON sidecar is tried first; a single variable tab can also be read from the backed-up table.
QString readBackupJson(const QString &archivePath, const QString &key, const ToolPathTarget &target,
                       const QString &archivePassword, QString *code)
{
    // Cleared first, so a reason from an earlier call cannot be mistaken for this one. An empty
    // archive path or key leaves it blank, which compareJson treats as a failure and not as an
    // added item.
    if (code)
        code->clear();
    if (archivePath.isEmpty() || key.isEmpty())
        return QString();
    QJsonObject entry;
    if (readAiJsonSidecarEntry(archivePath, key, &entry, code, nullptr, archivePassword)) {
        // An entry that is found ends the search, even if its content is not a string and the
        // result is empty.
        const QJsonValue content = entry.value(QStringLiteral("content"));
        return content.isString() ? content.toString() : QString();
    }
    if (target.kind != QLatin1String("user_var") || target.subTarget.trimmed().isEmpty())
        return QString();
    QString text;
    // This reader gets the same code pointer, so the caller can also see its reasons, such as a
    // missing tab.
    return readBackupUserVarTable(archivePath, key, &text, code, archivePassword) ? text : QString();
}

// Collects the numbers of the marked lines, counted from 1. For a diff of three lines, "  a", "-
// b" and "+ c", removed gets 2 and added gets 3. Either table may be null, and its lines are then
// skipped.
void collectDiffLines(const QString &diff, QHash<int, bool> *removed, QHash<int, bool> *added)
{
    const QStringList lines = diff.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (removed && lines.at(i).startsWith(QLatin1String("- ")))
            removed->insert(i + 1, true);
        else if (added && lines.at(i).startsWith(QLatin1String("+ ")))
            added->insert(i + 1, true);
    }
}

// Lets other code call the review through IdeCommands without including this dialog.
// unregisterCommands must take back the same two handlers.
void registerCommands()
{
    IdeCommands::reviewIsReviewable.registerHandler(&isReviewablePath);
    IdeCommands::reviewShow.registerHandler(&showForPath);
}

void unregisterCommands()
{
    IdeCommands::reviewIsReviewable.unregister();
    IdeCommands::reviewShow.unregister();
}

} // namespace AiChangeReviewDialog
