/*
 * Carries out what the user or the AI assistant asks of one existing block: edit, lock, encrypt,
 * reload, import, copy, paste and rename. The menu slots take the block from currentBlock() and
 * put their question in a dialog; several then hand over to a method that gets the block as an
 * argument and so works without the tree. Both ways of changing a block's path keep one order:
 * note the old full path and whether the block is in front, close its tab, call moveBlock(), then
 * replaceCallPaths() with the old and new path. Free functions choose the block icon and turn
 * exported instruction lists into IL lines.
 */
#include "SubsManager.h"

#include "AddsubfunDialog.h"
#include "PLC_Project.h"
#include "PasswordDialogs.h"
#include "ProgramBlockClipboard.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "TreeItemData.h"

#include <agent/base/AiOutcome.h>
#include <app/FolderArchive.h>
#include <frames/BlockPassword.h>
#include <app/FolderOps.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/PLCFun.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTreeWidget>

namespace {

// Repeats until no double slash is left, because one pass is not enough for longer runs: "a///b"
// becomes "a//b" in the first pass and "a/b" in the second.
QString collapseSlashes(QString path)
{
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// Rewrites M8xxx and D8xxx operands as SM and SD with the last three digits kept, then squeezes
// white space to single blanks: "MOV D8120  D10" gives "MOV SD120 D10".
QString finishedInstruction(const QString &pending)
{
    static const QRegularExpression relay(QStringLiteral("M8(\\d{3})"));
    static const QRegularExpression word(QStringLiteral("D8(\\d{3})"));
    QString text = pending;
    text.replace(relay, QStringLiteral("SM\\1"));
    text.replace(word, QStringLiteral("SD\\1"));
    return text.simplified();
}

} // namespace

// The order of the tests is the precedence. A password wins over the read-only lock, and the lock
// wins over the library mark, so a locked library block without a password shows the plain
// read-only icon.
QString blockIconPath(const ProgramEditorFrame *frame)
{
    if (!frame)
        return QStringLiteral(":/ambrel/images/LDEdit.png");
    const bool library = frame->hasSourceFile();
    if (frame->isPasswordProtected())
        return library ? QStringLiteral(":/ambrel/images/LockLDEdit-LIB.png")
                       : QStringLiteral(":/ambrel/images/LockLDEdit.png");
    if (frame->isLocked())
        return QStringLiteral(":/ambrel/images/LDReadonly.png");
    return library ? QStringLiteral(":/ambrel/images/LDEdit-LIB.png") : QStringLiteral(":/ambrel/images/LDEdit.png");
}

// Joins rows into instructions. A row with text in field 2 starts an instruction, a row with field
// 2 empty adds one more operand to it. The rows "0, empty, MOV, D8120" and "empty, empty, empty,
// D10" give the single line "MOV SD120 D10".
QStringList csvInstructionLines(const QStringList &lines)
{
    QStringList result;
    QString pending;
    // Starting behind the three header lines also means that a file of three lines or fewer gives
    // an empty list.
    for (int i = 3; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Quotes go before the split, so that a quoted empty field counts as empty below and its
        // row is taken as a continuation.
        line.remove(QLatin1Char('"'));
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Field 3 is read in both branches, so a row needs at least four fields; blank and short
        // rows are passed over without ending the pending instruction.
        if (fields.size() <= 3)
            continue;
        // A new instruction is the sign that the one before has all its operands, so that one is
        // written out first. Nothing is pending at the first row.
        if (!fields.at(2).isEmpty()) {
            if (!pending.simplified().isEmpty())
                result.append(finishedInstruction(pending));
            pending = QStringLiteral("%1 %2").arg(fields.at(2), fields.at(3));
        } else {
            pending += QStringLiteral(" %1").arg(fields.at(3));
        }
    }
    // The last instruction has no successor to write it out.
    if (!pending.simplified().isEmpty())
        result.append(finishedInstruction(pending));
    return result;
}

void SubsManager::showBlock(ProgramEditorFrame *frame) const
{
    if (FrameHost *host = FrameHost::of(mainWindow()))
        host->activateFrame(frame, QString());
}

// Moves and renames in one step. The target manager comes from the folder path, so the block may
// end up under another PLC or the global library. Returns false with nothing changed when the
// block is null or no manager answers for the path.
bool SubsManager::changeBlock(ProgramEditorFrame *block, const QString &folderPath, const QString &name,
                              const QString &comment, int returnType)
{
    ProjectMag *project = projectMag();
    SubsManager *target = project ? project->managerForPath(folderPath) : nullptr;
    if (!block || !target)
        return false;
    // Must be read before moveBlock(), after which fullPath() gives the new path;
    // replaceCallPaths() needs both.
    const QString oldPath = block->fullPath(true);
    FrameHost *host = FrameHost::of(mainWindow());
    // Asked before closeTab(), since a closed block is no longer the current frame.
    const bool wasCurrent = host && host->currentFrame() == block;
    closeTab(block);
    if (!moveBlock(block, folderPath, name, target, comment))
        return false;
    // Type 4, the FCs, is the one type whose return type is applied here; for the others the
    // argument is ignored.
    if (m_type == 4)
        block->setFcReturnType(returnType);
    // Runs after the move, when the block already reports its new path, and points the callers
    // from the old path to it.
    project->replaceCallPaths(oldPath, block->fullPath(true));
    // The tab comes back just for a block the user was looking at; one that was open in the
    // background stays closed.
    if (wasCurrent)
        showBlock(block);
    // The frame in front may be a caller that still shows the old name.
    repaintCurrentFrame();
    return true;
}

void SubsManager::subfunSettingTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return;
    // The dialog wants the folder with the manager's prefix, while blockFolderOfPath() gives it
    // without. With prefix P and folder A/B it gets P/A/B; a block at the top gives plain P, with
    // no slash at the end.
    const QString folder = blockFolderOfPath(block->fullPath(true));
    AddsubfunDialog dialog(projectMag(), m_type, block,
                           folder.isEmpty() ? pathPrefix() : pathPrefix() + QLatin1Char('/') + folder,
                           block->language(), QString(), block->comment, false);
    // Set before exec(), so that the dialog opens with the FC's present type and accepting it
    // untouched keeps that type.
    if (m_type == 4)
        dialog.setReturnType(block->fcReturnType());
    if (dialog.exec() != QDialog::Accepted)
        return;
    changeBlock(block, dialog.folderPath(), dialog.blockName(), dialog.blockDescription(), dialog.returnType());
}

// Writes this one block to the project folder at once, where the password slots save the whole
// project.
void SubsManager::subfunReadOnlyTriggered(bool on)
{
    ProgramEditorFrame *block = currentBlock();
    ProjectMag *project = projectMag();
    if (!block || !project)
        return;
    block->setReadOnly(on);
    block->update();
    block->saveToFolder(project->folder, false);
    // m_tree can be used without a test: currentBlock() gives null when there is no tree. The icon
    // is computed after setReadOnly(), from the new state.
    if (QTreeWidgetItem *item = m_tree->currentItem())
        item->setIcon(0, QIcon(blockIconPath(block)));
}

void SubsManager::On_Encrypted(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return;
    encryptDialog dialog(block->passwordHash, true, nullptr, block->author, block->publish);
    if (dialog.exec() == QDialog::Accepted) {
        // Digest, author, version text and date are all set before saveProject(), so one save
        // writes them together.
        setBlockPasswordDigest(*block, dialog.password);
        block->author = dialog.author();
        block->publish = dialog.versionDescription();
        block->publishDate = dialog.encryptDate();
        block->update();
        closeTab(block);
        if (ProjectMag *project = projectMag())
            project->saveProject();
        if (QTreeWidgetItem *item = itemOfFrame(block))
            item->setIcon(0, QIcon(blockIconPath(block)));
    }
    // Stands outside the accepted branch, so the shadows of interrupt blocks are refreshed after a
    // cancelled dialog too.
    if (m_type == 5 && projectMag())
        projectMag()->refreshShadows();
}

// Counterpart of On_Encrypted(), with the opposite end: that one closes the block's tab, this one
// opens the block. A wrong password gives a warning and leaves the block as it was.
void SubsManager::On_UnEncrypted(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block || !block->isPasswordProtected())
        return;
    unEncryptDlg dialog;
    dialog.setMetaInfo(block->author, block->publish, block->publishDate);
    if (dialog.exec() == QDialog::Accepted) {
        if (blockPasswordMatches(*block, dialog.password())) {
            // Comes first because both the icon and the saved project are made from the block's
            // state after it.
            block->clearPublishInfo();
            block->update();
            if (QTreeWidgetItem *item = itemOfFrame(block))
                item->setIcon(0, QIcon(blockIconPath(block)));
            if (ProjectMag *project = projectMag())
                project->saveProject();
            showBlock(block);
        } else {
            ModernMessageBox::warning(mainWindow(), tr("Warning"), tr("Password error!"));
        }
    }
    if (m_type == 5 && projectMag())
        projectMag()->refreshShadows();
}

void SubsManager::subfunRefreshTriggered(bool)
{
    refreshBlock(currentBlock());
}

// Handles a project kept as loose files and one packed in prj.data. From a package just the
// block's program and info file are extracted, compared and loaded, and the folder is then cleared
// down to the package again. A null block or a project without a folder ends it quietly, so the
// slot can pass currentBlock() unchecked.
void SubsManager::refreshBlock(ProgramEditorFrame *block)
{
    ProjectMag *project = projectMag();
    if (!block || !project || project->folder.isEmpty())
        return;
    // A turn backup's worker may be swapping the folder's files in.
    project->waitForHeldSave();
    QString folder = project->folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString relativeProgram = QDir::fromNativeSeparators(block->filePath());
    const QString relativeInfo = QDir::fromNativeSeparators(block->fullPath(true) + QStringLiteral(".info"));
    const QString archive = folder + QStringLiteral("prj.data");
    // Recorded once, before extraction, because the cleaning up depends on it: without a package
    // the files in the folder are the project itself and must stay.
    const bool extracted = QFileInfo::exists(archive);
    if (extracted
        && !extractArchiveEntries(archive, folder, {collapseSlashes(relativeProgram), collapseSlashes(relativeInfo)},
                                  project->password)) {
        // A failed extraction may have left one of the two files behind.
        removeFolderContentsExcept(folder, archive);
        ModernMessageBox::warning(mainWindow(), tr("Refresh"),
                                  tr("Failed to extract required files from project package:\n%1").arg(archive));
        return;
    }
    const QString path = collapseSlashes(folder + relativeProgram);
    // Every return below has to run this first, or extracted files would stay beside the package.
    auto finish = [&] {
        if (extracted)
            removeFolderContentsExcept(folder, archive);
    };
    if (!QFileInfo::exists(path)) {
        ModernMessageBox::information(mainWindow(), tr("Refresh"), tr("The saved file does not exist:\n%1").arg(path));
        finish();
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ModernMessageBox::warning(mainWindow(), tr("Refresh"), tr("Failed to open file:\n%1").arg(path));
        finish();
        return;
    }
    const QByteArray onDisk = file.readAll();
    file.close();
    // Stays true when there is no editor, when the temporary file cannot be used and when the
    // contents are equal; in these cases the block is reloaded without a question.
    bool reload = true;
    if (IProgramEditor *editor = block->editor()) {
        // The editor saves by file name, so the temporary file is opened to get a name, closed,
        // and written by the editor. It is deleted at the end of the scope.
        QTemporaryFile temporary;
        if (temporary.open()) {
            const QString temporaryPath = temporary.fileName();
            temporary.close();
            editor->save(temporaryPath, false);
            QFile current(temporaryPath);
            // Compares bytes, so a difference in line ends or layout also leads to the question.
            // The default answer No keeps the editor's content.
            if (current.open(QIODevice::ReadOnly) && current.readAll() != onDisk) {
                reload = ModernMessageBox::question(mainWindow(), tr("Refresh"),
                                                    tr("The file on disk is different from the current editor "
                                                       "content.\nDo you want to reload from disk?"),
                                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                         == QMessageBox::Yes;
            }
        }
    }
    if (reload) {
        // Has to come before finish(), which deletes the extracted files this reads.
        block->loadFromFile(folder);
        showBlock(block);
    }
    finish();
}

// Language 0 takes an instruction list as CSV, language 1 plain text; for other languages nothing
// happens. A cancelled file dialog gives an empty path and ends the import.
void SubsManager::subfunImportTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return;
    if (block->language() == 0) {
        const QString path = QFileDialog::getOpenFileName(nullptr, tr("Open CSV"), QString(), tr("CSV Files (*.csv)"));
        if (!path.isEmpty())
            importCsvFile(block, path);
    } else if (block->language() == 1) {
        const QString path = QFileDialog::getOpenFileName(
            nullptr, tr("Open Text File"), QString(),
            tr("Text Files (*.st *.txt);;ST Files (*.st);;TXT Files (*.txt);;All Files (*.*)"));
        if (!path.isEmpty())
            importTextFile(block, path);
    }
}

bool SubsManager::importCsvFile(ProgramEditorFrame *block, const QString &path)
{
    if (!block)
        return false;
    if (!m_plc) {
        // The ladder import needs a PLC to convert against; say so rather than do nothing.
        ModernMessageBox::information(mainWindow(), tr("Import CSV File"),
                                      tr("Instruction lists can be imported only into blocks of a PLC, not into "
                                         "blocks of the global library."));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ModernMessageBox::information(mainWindow(), tr("Error"), tr("Open file failed"));
        return false;
    }
    QStringList lines;
    QTextStream stream(&file);
    while (!stream.atEnd())
        lines.append(stream.readLine());
    block->setProgramLines(csvInstructionLines(lines));
    showBlock(block);
    return true;
}

bool SubsManager::importTextFile(ProgramEditorFrame *block, const QString &path)
{
    if (!block)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ModernMessageBox::warning(mainWindow(), tr("Error"), tr("Failed to open file: %1").arg(path));
        return false;
    }
    QStringList lines;
    QTextStream stream(&file);
    // Without this, QTextStream would decode by the system locale and garble non-ASCII comments on
    // many machines.
    stream.setCodec("UTF-8");
    while (!stream.atEnd())
        lines.append(stream.readLine());
    // Means a file of zero bytes. A file holding one blank line gives one empty line and goes on
    // to the block.
    if (lines.isEmpty()) {
        ModernMessageBox::information(mainWindow(), tr("Information"), tr("The selected file contains no content."));
        return false;
    }
    // The block answers with the reason for a refusal; an empty text means that it took the lines.
    const QString refusal = block->setProgramLines(lines);
    if (!refusal.isEmpty()) {
        ModernMessageBox::critical(mainWindow(), tr("Import Failed"), tr("ERR:\n%1").arg(refusal), QMessageBox::Ok);
        return false;
    }
    showBlock(block);
    return true;
}

void SubsManager::subfunCopyTriggered(bool)
{
    ProgramEditorFrame *block = currentBlock();
    if (!block)
        return;
    if (!copyProgramBlock(projectMag(), block))
        ModernMessageBox::warning(mainWindow(), tr("Copy"), tr("Failed to copy program block."),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

void SubsManager::subfunPasteTriggered(bool)
{
    QTreeWidgetItem *item = m_tree ? m_tree->currentItem() : nullptr;
    if (!item || !projectMag() || !m_branchItem)
        return;
    bool below = false;
    // Climbs from the current item to the branch. Reaching the root without meeting the branch
    // means the item belongs to another part of the tree, and below stays false.
    for (QTreeWidgetItem *walk = item; walk; walk = walk->parent()) {
        if (walk == m_branchItem) {
            below = true;
            break;
        }
        const treeItemData *data = ProjectTree::itemData(walk);
        // The interrupt shadows' folder holds references, not blocks.
        if (data && data->kind == 3)
            return;
    }
    const treeItemData *data = ProjectTree::itemData(item);
    // Accepts the branch itself, a folder (kind 4) or a block (kind 5). For a block the paste goes
    // beside it, because currentFolderPath() then gives the folder of its parent item.
    if (!below || !data || (item != m_branchItem && data->kind != 4 && !(data->kind == 5 && currentBlock())))
        return;
    if (!pasteProgramBlock(this, currentFolderPath()))
        ModernMessageBox::warning(mainWindow(), tr("Paste"), tr("Failed to paste program block."),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
}

// All checks come before the first change, so a failure from them leaves block, tab and callers
// untouched. Each failure carries a code for the assistant, a message and in some cases a hint.
AiFrameRenameResult SubsManager::aiRenameBlock(ProgramEditorFrame *frame, const QString &newName)
{
    AiFrameRenameResult result;
    auto fail = [&](const char *code, const QString &message, const QString &hint = QString()) {
        AiOutcome::failure(QString::fromLatin1(code), message, hint).fill(result);
        return result;
    };
    ProjectMag *project = projectMag();
    if (!frame || !project)
        return fail("frame_not_found", tr("Program module not found"));
    if (frame->programType() == 1)
        return fail("ai_rename_not_supported", tr("Main program cannot be renamed"));
    if (m_type != 3 && m_type != 4)
        return fail("ai_rename_not_supported", tr("Only FB and FC modules can be renamed via Rename tool"),
                    tr("Use Rename on paths like PLC_x/FB/MyBlock or PLC_x/FC/MyFunc"));
    const QString name = newName.trimmed();
    if (name.isEmpty())
        return fail("missing_required_params", tr("new_name must not be empty"));
    if (!isValidBlockName(name))
        return fail("invalid_name", tr("Module name must be an ASCII identifier starting with a letter"),
                    tr("Use ASCII letters, digits, and underscore only (no Chinese)"));
    // Has to precede the conflict test: paths ignore case, so for "motor" to "Motor"
    // hasBlockPath() would find the block itself. Such a rename is reported as ok and unchanged,
    // and the old spelling stays.
    if (frame->name().compare(name, Qt::CaseInsensitive) == 0) {
        result.ok = true;
        result.newPath = result.oldPath = frame->fullPath(true);
        result.details = {{QStringLiteral("kind"), QStringLiteral("program")}, {QStringLiteral("unchanged"), true}};
        return result;
    }
    // Looks in the family that fits the manager's type, so an FB is checked against function block
    // names and an FC against function names.
    if (findInstruction(name, m_type == 3 ? InstructionFamily::FunctionBlock : InstructionFamily::Function))
        return fail("stdlib_name_reserved", tr("%1 is a built-in standard library name").arg(name));
    // Otherwise the path put together below would hold a double slash and miss an existing block.
    QString folder = frame->folderPath();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (hasBlockPath(folder + QLatin1Char('/') + name))
        return fail("name_conflict", tr("A module named %1 already exists at %2").arg(name, folder));
    const QString oldPath = frame->fullPath(true);
    if (!itemOfFrame(frame))
        return fail("frame_not_found", tr("Cannot locate module %1 in project tree").arg(oldPath));

    // Collected before the move, while the callers still name the old path; after
    // replaceCallPaths() the ladder callers no longer do.
    const QJsonArray sites = project->callSitesOf(oldPath);
    FrameHost *host = FrameHost::of(mainWindow());
    const bool wasCurrent = host && host->currentFrame() == frame;
    closeTab(frame);
    if (!moveBlock(frame, folder, name, this, frame->comment))
        return fail("name_conflict", tr("A module named %1 already exists at %2").arg(name, folder));
    const QString newPath = frame->fullPath(true);
    const int updated = project->replaceCallPaths(oldPath, newPath);
    if (wasCurrent)
        showBlock(frame);
    repaintCurrentFrame();

    // Merges the call sites into one entry for each file, keeping the spelling and kind of the
    // first site. An ld site in "A/Main" and an st site in "a/main" give one entry "A/Main" with
    // both flags true, and confirm becomes true.
    std::map<QString, QJsonObject, CaseInsensitiveLess> files;
    bool confirm = false;
    for (const QJsonValue &value : sites) {
        const QJsonObject site = value.toObject();
        const QString path = site.value(QStringLiteral("path")).toString().trimmed();
        if (!value.isObject() || path.isEmpty())
            continue;
        QJsonObject &entry = files[path.toLower()];
        if (entry.isEmpty())
            entry = {{QStringLiteral("path"), path},
                     {QStringLiteral("kind"), site.value(QStringLiteral("kind")).toVariant().toString()},
                     {QStringLiteral("ld_updated"), false},
                     {QStringLiteral("st_pending"), false}};
        // Anything but "ld", a missing shape included, counts as a caller the user must decide on.
        if (site.value(QStringLiteral("editor_shape")).toString().trimmed().toLower() == QLatin1String("ld")) {
            entry[QStringLiteral("ld_updated")] = true;
        } else {
            entry[QStringLiteral("st_pending")] = true;
            confirm = true;
        }
    }
    QJsonArray affected;
    for (const auto &entry : files)
        affected.append(entry.second);
    result.ok = true;
    result.newPath = newPath;
    result.oldPath = oldPath;
    result.details = {{QStringLiteral("kind"), QStringLiteral("program")},
                      {QStringLiteral("ld_refs_updated"), updated},
                      {QStringLiteral("references_updated"), updated},
                      {QStringLiteral("affected_files"), affected},
                      {QStringLiteral("affected_call_sites"), sites},
                      {QStringLiteral("requires_user_confirm"), confirm}};
    // The hint names the block by its old name, as that is the text still standing in the
    // Structured Text callers.
    if (confirm) {
        result.details.insert(QStringLiteral("next_required"), QStringLiteral("ask_user"));
        result.hint = tr("Module renamed; LD call paths updated. ST type/call names may still reference \"%1\". Tell "
                         "the user the affected_files list, then call ask_user asking whether to update ST callers "
                         "now. Do not Write/StrReplace those callers until the user confirms.")
                          .arg(lastPathPart(oldPath));
    }
    return result;
}
