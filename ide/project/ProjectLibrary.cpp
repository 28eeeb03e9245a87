/*
 * Moves blocks and user types between the project and library archives, and turns Structured Text
 * source into blocks. Export gathers editors and type names from the tree item, writes them into a
 * temporary folder and packs that folder into one file. Import goes the other way: each archive is
 * unpacked to a temporary folder, its type files go to the structure and enumeration forms, and
 * its remaining folders are rebased onto the chosen target, whose managers adopt the loaded
 * blocks. The text import skips the archive and cuts the source into line ranges, one new editor
 * for each. Both imports end with saveProject, and paths taken from an archive or a file name pass
 * staysInside before they place a block.
 */
#include "ProjectLibrary.h"

#include "LibraryDialogs.h"
#include "PLC_Project.h"
#include "ProjectMag.h"
#include "ProjectTree.h"
#include "SubsManager.h"
#include "TreeItemData.h"

#include <app/FolderArchive.h>
#include <app/FolderOps.h>
#include <app/WidgetHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/AiFrameAccess.h>
#include <frames/ProgramEditorFrame.h>

#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidgetItem>
#include <QUrl>

#include <map>

namespace {

// The type interface is reached by a cast across from the form, so a null form and a form without
// that interface both give null. Callers test the result before using it.
UserTypeAccess *typeAccess(Framebase *form)
{
    return dynamic_cast<UserTypeAccess *>(form);
}

// The name of a file up to its first ".".
QString fileBaseName(const QString &path)
{
    // Cuts at the first dot, not the last: "Motor.info" gives "Motor" and "a.b.info" gives "a". A
    // name without a dot comes back whole.
    const QString name = QFileInfo(path).fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

// A relative path that stays below its folder: no empty, "." or ".." part.
bool staysInside(const QString &relative)
{
    if (relative.isEmpty() || QDir::isAbsolutePath(relative))
        return false;
    // The split keeps empty parts, so "a//b" and "a/" are refused just as "a/../b" is.
    for (const QString &part : relative.split(QLatin1Char('/'))) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

// A block found in the source text. Both line numbers count from 0 and are inclusive; lastLine
// stays -1 until the matching end line is found.
struct StBlockSpan
{
    QString kind;
    QString name;
    int firstLine = 0;
    int lastLine = -1;
};

} // namespace

// Works on the text of the paths only and ignores case in the folder part. A path that does not
// lie below the folder still comes back, merely without its leading slashes, so callers that build
// on the result check it with staysInside.
QString relativeFilePath(const QString &path, const QString &folder)
{
    QString file = QDir::fromNativeSeparators(path);
    QString base = QDir::fromNativeSeparators(folder);
    // The closing slash keeps a sibling from matching: with folder "/tmp/a", the path "/tmp/ab/x"
    // must not be cut to "b/x".
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    if (file.startsWith(base, Qt::CaseInsensitive))
        file = file.mid(base.size());
    while (file.startsWith(QLatin1Char('/')))
        file.remove(0, 1);
    return file;
}

// The paths returned begin with folder as it was given, which is what lets relativeFilePath cut it
// off again. Links are left out, and the order is whatever the file system yields.
QStringList listFilesRecursively(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Returns the code of one line without its comments. The caller keeps insideBlockComment between
// calls and passes the lines in order, since a "(*" may be closed many lines later. Comments do
// not nest: the first "*)" ends one. For "A (* x *) B // y" the pieces "A " and " B " are kept,
// giving "A  B ".
QString stripStComments(bool &insideBlockComment, const QString &line)
{
    QString code;
    int p = 0;
    while (p < line.size()) {
        if (insideBlockComment) {
            const int end = line.indexOf(QLatin1String("*)"), p);
            if (end < 0)
                break;
            insideBlockComment = false;
            p = end + 2;
            continue;
        }
        const int block = line.indexOf(QLatin1String("(*"), p);
        const int rest = line.indexOf(QLatin1String("//"), p);
        if (block < 0 && rest < 0) {
            code += line.mid(p);
            break;
        }
        // Whichever mark comes first decides: in "x // (*" the block mark is part of the line
        // comment and must not open a block that swallows the following lines.
        const bool lineComment = rest >= 0 && (block < 0 || rest < block);
        const int at = lineComment ? rest : block;
        code += line.mid(p, at - p);
        if (lineComment)
            break;
        insideBlockComment = true;
        p = at + 2;
    }
    return code;
}

// Writes everything into a staging folder first, so a block or type that fails ends the export
// before path is touched. The staging folder goes away on every return. Null blocks are skipped,
// and error may be null.
bool ProjectMag::writeLibrary(const QList<ProgramEditorFrame *> &blocks, const QStringList &structNames,
                              const QStringList &enumNames, const QString &path, QString *error)
{
    auto failed = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    QTemporaryDir staging;
    if (!staging.isValid())
        return failed(tr("Cannot create a temporary folder for the library"));
    for (ProgramEditorFrame *block : blocks) {
        if (block && !block->saveToFolder(staging.path(), false))
            return failed(tr("Failed to write the block %1").arg(block->fullPath(true)));
    }
    // A form is looked up only when names of its kind are asked for, so a missing enumeration form
    // does not stop a library without enumerations.
    const std::pair<Framebase *, const QStringList *> types[] = {{structForm, &structNames}, {enumForm, &enumNames}};
    for (const auto &[form, names] : types) {
        if (names->isEmpty())
            continue;
        UserTypeAccess *access = typeAccess(form);
        if (!access || !access->exportTypeFiles(staging.path(), *names))
            return failed(tr("Failed to write the type files of %1").arg(names->join(QStringLiteral(", "))));
    }
    // The container replaces the file only when it is complete.
    if (!compressDirectory(staging.path(), path, QString(), QString()))
        return failed(tr("Failed to write the library file %1").arg(path));
    return true;
}

void ProjectMag::exportLibrary(QTreeWidgetItem *currentItem)
{
    QList<ProgramEditorFrame *> blocks;
    QStringList structNames;
    QStringList enumNames;
    if (treeItemData *data = currentItem ? ProjectTree::itemData(currentItem) : nullptr) {
        // The item of a type form offers all its visible names and no blocks. Any other item is
        // walked down to its leaves, of which only program editors count; with no item the dialog
        // starts with empty lists.
        if (data->frame && (data->frame == structForm || data->frame == enumForm)) {
            const QStringList names = typeAccess(data->frame) ? typeAccess(data->frame)->visibleTypeNames() : QStringList();
            (data->frame == enumForm ? enumNames : structNames) = names;
        } else {
            QList<QTreeWidgetItem *> leaves;
            collectLeafItems(currentItem, leaves);
            for (QTreeWidgetItem *leaf : leaves) {
                treeItemData *leafData = ProjectTree::itemData(leaf);
                if (auto *block = leafData ? qobject_cast<ProgramEditorFrame *>(leafData->frame) : nullptr)
                    blocks << block;
            }
        }
    }
    ExportToLibDlg dialog(this, blocks, structNames, enumNames, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // What is written comes from the dialog's choice, not from the lists it was opened with, so an
    // accepted dialog may still leave nothing to export.
    if (dialog.selectedBlocks.isEmpty() && dialog.structNames.isEmpty() && dialog.enumNames.isEmpty())
        return;
    QString error;
    if (!writeLibrary(dialog.selectedBlocks, dialog.structNames, dialog.enumNames, dialog.filePath(), &error)) {
        ModernMessageBox::warning(nullptr, tr("Error"), error);
        return;
    }
    // Dropping the last part leaves the folder to show: "/home/u/lib.x" opens "/home/u".
    QStringList parts = dialog.filePath().split(QLatin1Char('/'));
    parts.removeLast();
    QDesktopServices::openUrl(QUrl::fromLocalFile(parts.join(QLatin1Char('/'))));
}

void ProjectMag::importLibrary()
{
    ImportToLibDlg dialog(this, nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    importLibraryFiles(dialog.selectedFiles(), dialog.selectedTarget());
}

// Each archive gets a temporary folder of its own, which lives for one pass of the loop; its
// content must therefore be fully imported before the next archive. The project is saved once,
// after the last.
void ProjectMag::importLibraryFiles(const QStringList &paths, const QString &target)
{
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        QTemporaryDir unpacked;
        if (!unpacked.isValid())
            continue;
        // The checked extraction: no links, no names leaving the folder, all or nothing.
        const QStringList files = extractArchiveFiles(path, unpacked.path());
        importLibraryContent(files, unpacked.path(), target);
    }
    saveProject();
}

// Types go in before the blocks, and they do not depend on target: a target that staysInside
// refuses stops only the blocks.
void ProjectMag::importLibraryContent(const QStringList &files, const QString &folder, const QString &target)
{
    QStringList enumFiles;
    QStringList structFiles;
    for (const QString &file : files) {
        const QString relative = relativeFilePath(file, folder);
        if (relative.startsWith(QLatin1String("enumType")))
            enumFiles << file;
        else if (relative.startsWith(QLatin1String("structType")))
            structFiles << file;
    }
    importUserTypeFiles(enumFiles, structFiles, folder);
    if (!staysInside(target))
        return;
    // Every top folder but the two type folders is taken as the owner of blocks, and all of them
    // end up under the same target.
    for (const QString &sub : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        if (sub.compare(QLatin1String("enumType"), Qt::CaseInsensitive) == 0
            || sub.compare(QLatin1String("structType"), Qt::CaseInsensitive) == 0)
            continue;
        QTemporaryDir renamed;
        if (!renamed.isValid())
            continue;
        // The owner folder becomes the target, so the blocks land in the target's managers.
        copyFolderFiles(folder + QLatin1Char('/') + sub, renamed.path() + QLatin1Char('/') + target);
        // The files are listed again after the copy because their paths now carry the target:
        // "PLC1/FB/Motor.info" imported into "PLC2" is seen as "PLC2/FB/Motor.info", and the
        // manager is chosen by that path.
        const QStringList blockFiles = listFilesRecursively(renamed.path());
        if (!blockFiles.isEmpty())
            importBlockFiles(blockFiles, renamed.path());
    }
}

// Runs in two passes: all frames are loaded and grouped by manager first, then adopted and written
// into the project folder. Returns how many were adopted; files without a manager or that fail to
// load are left out without ending the import.
int ProjectMag::importBlockFiles(const QStringList &files, const QString &folder)
{
    // The map sorts by pointer value, which differs from run to run; order remembers the managers
    // as first met, so blocks are adopted in a repeatable sequence for the same file list.
    std::map<SubsManager *, QList<ProgramEditorFrame *>> byManager;
    QList<SubsManager *> order;
    for (const QString &file : files) {
        const QString relative = relativeFilePath(file, folder);
        // One ".info" file stands for one block. The other files in the list start no frame of
        // their own.
        if (!relative.toLower().endsWith(QLatin1String(".info")) || !staysInside(relative))
            continue;
        SubsManager *manager = managerForFolder(relative);
        if (!manager)
            continue;
        const QString name = fileBaseName(file);
        // For "PLC2/FB/Motor.info" the name is "Motor", so the 10 characters of "Motor.info" are
        // cut and "PLC2/FB/" remains; the loop then takes off the slash.
        QString blockFolder = relative.left(relative.size() - (name + QStringLiteral(".info")).size());
        while (blockFolder.endsWith(QLatin1Char('/')))
            blockFolder.chop(1);
        auto *frame = new ProgramEditorFrame(manager->plc(), this, manager->type());
        frame->setNameAndTitle(name, name);
        frame->setFolderPath(blockFolder);
        if (!frame->loadFromFile(folder)) {
            // No manager has adopted the frame yet, so it is deleted here.
            delete frame;
            continue;
        }
        if (!byManager.count(manager))
            order << manager;
        byManager[manager] << frame;
    }
    int added = 0;
    for (SubsManager *manager : order) {
        for (ProgramEditorFrame *frame : byManager[manager]) {
            manager->adoptBlock(frame);
            // The parameter folder hides the member of the same name: the frame was loaded from
            // the unpacked folder and is written to the project's, hence this->.
            frame->saveToFolder(this->folder, false);
            ++added;
        }
    }
    return added;
}

// Needs both forms even when files of one kind only are given, because a name is checked against
// structures and enumerations alike. The user is asked once for all conflicts, and the answer
// holds for every file.
void ProjectMag::importUserTypeFiles(const QStringList &enumFiles, const QStringList &structFiles,
                                     const QString &importFolder)
{
    UserTypeAccess *enums = typeAccess(enumForm);
    UserTypeAccess *structs = typeAccess(structForm);
    if (!enums || !structs || (enumFiles.isEmpty() && structFiles.isEmpty()))
        return;
    const QStringList existing = enums->visibleTypeNames() + structs->visibleTypeNames();
    QStringList conflicts;
    for (const QString &file : enumFiles + structFiles) {
        if (existing.contains(fileBaseName(file)))
            conflicts << fileBaseName(file);
    }
    bool overwrite = false;
    if (!conflicts.isEmpty())
        overwrite = ModernMessageBox::question(nullptr, tr("Confirm"),
                                               tr("These struct or enum:\r\n") + conflicts.join(QStringLiteral("\r\n"))
                                                   + tr("\r\nare already exists, Do you need to cover?"),
                                               QMessageBox::Yes | QMessageBox::No)
                    == QMessageBox::Yes;
    // Stays off while types are removed and imported, and is on again before the single
    // notifyTypesChanged at the end. A return added in between would leave it off.
    typeRefreshEnabled = false;
    // A name is a structure or an enumeration, never both.
    auto resolve = [overwrite](QStringList files, UserTypeAccess *otherKind) {
        QStringList kept;
        const QStringList other = otherKind->visibleTypeNames();
        for (const QString &file : files) {
            // Handles clashes with the other kind only. If an enumeration file is named like an
            // existing structure, "No" drops the file, while "Yes" removes the structure first and
            // keeps the file only if that removal succeeded. A clash within the same kind passes
            // through and is settled by the overwrite argument of importTypeFile.
            if (!other.contains(fileBaseName(file)))
                kept << file;
            else if (overwrite && otherKind->removeType(fileBaseName(file)))
                kept << file;
        }
        return kept;
    };
    const QStringList enumList = resolve(enumFiles, structs);
    const QStringList structList = resolve(structFiles, enums);
    for (const QString &file : enumList)
        enums->importTypeFile(importFolder + QStringLiteral("/enumType/"), fileBaseName(file), overwrite);
    for (const QString &file : structList)
        structs->importTypeFile(importFolder + QStringLiteral("/structType/"), fileBaseName(file), overwrite);
    typeRefreshEnabled = true;
    structs->notifyTypesChanged();
}

void ProjectMag::importStructuredText()
{
    ImportStDlg dialog(this, nullptr);
    if (dialog.exec() != QDialog::Accepted || dialog.filePath().isEmpty() || dialog.selectedTarget().isEmpty())
        return;
    QString message;
    QString title;
    importStructuredTextFile(dialog.filePath(), dialog.selectedTarget(), &message, &title);
    // An empty message means the blocks were imported without anything to report.
    if (message.isEmpty())
        return;
    // The title is compared untranslated; it selects the kind of box, and the heading shown is
    // translated separately.
    if (title == QLatin1String("Error"))
        ModernMessageBox::warning(nullptr, tr("Error"), message);
    else
        ModernMessageBox::information(nullptr, tr("Information"), message);
}

// Returns the number of blocks added. Every path through report returns 0 and fills message and
// title where given; success leaves both untouched, so the caller passes them in empty. The target
// is resolved before the file is opened.
int ProjectMag::importStructuredTextFile(const QString &path, const QString &target, QString *message, QString *title)
{
    auto report = [&](const char *heading, const QString &text) {
        if (title)
            *title = QLatin1String(heading);
        if (message)
            *message = text;
        return 0;
    };
    SubsManager *fbs = nullptr;
    SubsManager *fcs = nullptr;
    if (target.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0) {
        fbs = globalFBs;
        fcs = globalFCs;
    } else {
        PLC_Project *plc = findPlc(target);
        if (!plc)
            return report("Error", tr("Import target PLC not found: %1").arg(target));
        fbs = plc->getFBs();
        fcs = plc->getFCs();
    }
    if (!fbs || !fcs)
        return report("Error", tr("Import target FB/FC manager is unavailable."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return report("Error", tr("Failed to open file: %1").arg(path));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    if (text.trimmed().isEmpty())
        return report("Information", tr("The selected file contains no content."));
    const QStringList lines = text.split(QLatin1Char('\n'));

    // The four patterns tell functions from function blocks by what follows the word: FUNCTION
    // must be followed by white space, so "FUNCTION_BLOCK X" does not match it, and the "\b" after
    // END_FUNCTION fails before "_BLOCK" because an underscore is a word character.
    static const QRegularExpression blockHeader(QStringLiteral("^\\s*FUNCTION_BLOCK\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression functionHeader(QStringLiteral("^\\s*FUNCTION\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                                   QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blockEnd(QStringLiteral("^\\s*END_FUNCTION_BLOCK\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression functionEnd(QStringLiteral("^\\s*END_FUNCTION\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    QList<StBlockSpan> open;
    QList<StBlockSpan> finished;
    // Searches from the most recently opened span back, so an end line closes the innermost open
    // block of its kind. An end without a start is ignored, and a block that is never closed does
    // not reach finished.
    auto close = [&](const QString &kind, int line) {
        for (int i = open.size() - 1; i >= 0; --i) {
            if (open.at(i).kind == kind) {
                StBlockSpan span = open.takeAt(i);
                span.lastLine = line;
                finished << span;
                return;
            }
        }
    };
    // Lives outside the loop so that a block comment spanning lines hides the headers and end
    // lines within it.
    bool inComment = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString code = stripStComments(inComment, lines.at(i)).trimmed();
        if (code.isEmpty())
            continue;
        QRegularExpressionMatch match = blockHeader.match(code);
        if (match.hasMatch()) {
            open << StBlockSpan{QStringLiteral("FUNCTION_BLOCK"), match.captured(1), i, -1};
            continue;
        }
        match = functionHeader.match(code);
        if (match.hasMatch() && !code.contains(QLatin1String("FUNCTION_BLOCK"), Qt::CaseInsensitive)) {
            open << StBlockSpan{QStringLiteral("FUNCTION"), match.captured(1), i, -1};
            continue;
        }
        if (blockEnd.match(code).hasMatch())
            close(QStringLiteral("FUNCTION_BLOCK"), i);
        else if (functionEnd.match(code).hasMatch())
            close(QStringLiteral("FUNCTION"), i);
    }
    if (finished.isEmpty())
        return report("Information", tr("No FUNCTION or FUNCTION_BLOCK blocks were found in the file."));
    std::stable_sort(finished.begin(), finished.end(),
                     [](const StBlockSpan &a, const StBlockSpan &b) { return a.firstLine < b.firstLine; });
    // A base name of "." or ".." would name no folder of the manager.
    QString folderName = QFileInfo(path).completeBaseName();
    if (!staysInside(folderName))
        folderName.clear();
    int added = 0;
    for (const StBlockSpan &span : finished) {
        // Keeps the range handed to mid below within the lines and at least one line long.
        if (span.firstLine < 0 || span.firstLine > span.lastLine || span.lastLine >= lines.size())
            continue;
        SubsManager *manager = span.kind == QLatin1String("FUNCTION_BLOCK") ? fbs : fcs;
        auto *frame = new ProgramEditorFrame(manager->plc(), this, manager->type());
        frame->setNameAndTitle(span.name, span.name);
        // The file's name becomes a subfolder under the manager's prefix: "pumps.v2.st" puts its
        // blocks in "pumps.v2". Without a usable name they go directly under the prefix.
        frame->setFolderPath(folderName.isEmpty() ? manager->pathPrefix()
                                                  : manager->pathPrefix() + QLatin1Char('/') + folderName);
        frame->setLanguage(1);
        frame->initializeEditor();
        frame->setProgramLines(lines.mid(span.firstLine, span.lastLine - span.firstLine + 1));
        manager->adoptBlock(frame);
        ++added;
    }
    // Unlike importBlockFiles, the loop above does not write each block itself; this one save
    // follows them all.
    saveProject();
    if (!added)
        return report("Information", tr("No valid FUNCTION or FUNCTION_BLOCK blocks were imported."));
    return added;
}
