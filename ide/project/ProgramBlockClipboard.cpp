/*
 * A copied block travels in two parts: its files go into one per-user folder, and a small XML
 * manifest with its type, name and path goes both into that folder and onto the system clipboard.
 * Pasting reads the manifest back, then loads the block from the folder, so the manifest alone is
 * not enough. Both the paste check and the paste itself go through readProgramBlockClipboard and
 * then look for the path plus ".info" in the folder. The folder holds one block at a time, because
 * each copy empties it first.
 */
#include "ProgramBlockClipboard.h"

#include "PLC_Project.h"
#include "ProjectMag.h"
#include "SubsManager.h"

#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>
#include <foundation/xml/DomReader.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>
#include <plcmodel/ProgramListing.h>

#include <QClipboard>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

namespace {

const char kMimeType[] = "application/x-ambrel-subfun-clipboard";

// Case and surrounding blanks do not matter, so " fb " gives 3. 0 stands for no block type and
// makes the reader refuse the manifest.
int typeOfName(const QString &text)
{
    const QString name = text.trimmed().toUpper();
    if (name == QLatin1String("SUB"))
        return 2;
    if (name == QLatin1String("FB"))
        return 3;
    if (name == QLatin1String("FC"))
        return 4;
    if (name == QLatin1String("IRQC") || name == QLatin1String("IRQ"))
        return 5;
    return 0;
}

// The manifest comes from the system clipboard, which any program may fill:
// its path must name a place inside the clipboard folder.
bool isSafeClipboardPath(const QString &path, const QString &name)
{
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\'))
        || path.contains(QLatin1Char(':')) || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // Whole parts are compared: "a/../b" is refused, while "a..b" is an ordinary name and passes.
    for (const QString &part : path.split(QLatin1Char('/'))) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            return false;
    }
    if (name == QLatin1String("..") || name == QLatin1String("."))
        return false;
    // A link inside the folder must not lead out of it either.
    return !confinedFilePath(programBlockClipboardFolder(), path + QStringLiteral(".info")).isEmpty();
}

} // namespace

QString programBlockClipboardFolder()
{
    // Without XDG_RUNTIME_DIR Qt would fall back to a folder under /tmp;
    // the user's data folder is private without that.
    QString base;
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return QDir::fromNativeSeparators(QDir(base).filePath(QStringLiteral("Quorvantis/subfun_clipboard")));
}

void clearProgramBlockClipboard()
{
    // A manifest still on the system clipboard stays there, but nothing can be pasted from it once
    // the ".info" file is gone.
    QDir(programBlockClipboardFolder()).removeRecursively();
}

QString clipboardTypeName(int type)
{
    // The empty result for any other type is what copyProgramBlock uses to refuse a block before
    // it touches the folder.
    return type >= 2 && type <= 5 ? programTypeName(type) : QString();
}

bool copyProgramBlock(ProjectMag *project, ProgramEditorFrame *block)
{
    if (!project || !block || clipboardTypeName(block->programType()).isEmpty())
        return false;
    project->saveProject();
    const QString folder = programBlockClipboardFolder();
    // Files of the block copied before must not lie beside the new one's. From here on a failure
    // leaves that earlier block gone too.
    QDir(folder).removeRecursively();
    if (!makeOwnerOnlyFolder(folder))
        return false;
    if (!block->saveToFolder(folder, false))
        return false;
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("SubFunClip"));
    root.setAttribute(QStringLiteral("programType"), clipboardTypeName(block->programType()));
    root.setAttribute(QStringLiteral("name"), block->name());
    root.setAttribute(QStringLiteral("path"), block->fullPath(true));
    document.appendChild(root);
    const QByteArray bytes = document.toByteArray(1);
    // The system clipboard is set only after the files and manifest are written, so a failed copy
    // leaves its content alone.
    if (!writeFileBytes(folder + QStringLiteral("/manifest.xml"), bytes))
        return false;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(kMimeType), bytes);
    // The clipboard takes ownership of mime.
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
    return true;
}

bool readProgramBlockClipboard(int *type, QString *name, QString *path)
{
    if (!type || !name || !path)
        return false;
    QByteArray bytes;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (mime && mime->hasFormat(QString::fromLatin1(kMimeType)))
        bytes = mime->data(QString::fromLatin1(kMimeType));
    // Copying text elsewhere replaces the system clipboard's content; the folder's manifest then
    // still names the last copied block.
    if (bytes.isEmpty()) {
        QFile manifest(programBlockClipboardFolder() + QStringLiteral("/manifest.xml"));
        if (!manifest.open(QIODevice::ReadOnly))
            return false;
        bytes = manifest.readAll();
    }
    QDomDocument document;
    if (!setBoundedDomContent(document, bytes))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("SubFunClip"))
        return false;
    const int readType = typeOfName(root.attribute(QStringLiteral("programType")));
    const QString readName = root.attribute(QStringLiteral("name")).trimmed();
    const QString readPath = root.attribute(QStringLiteral("path")).trimmed();
    // The outputs are set only after every check has passed, so a caller's variables keep their
    // values on failure.
    if (readType == 0 || readName.isEmpty() || !isSafeClipboardPath(readPath, readName))
        return false;
    *type = readType;
    *name = readName;
    *path = readPath;
    return true;
}

bool canPasteProgramBlock(int type)
{
    int readType = 0;
    QString name, path;
    return readProgramBlockClipboard(&readType, &name, &path) && readType == type
           && QFileInfo::exists(programBlockClipboardFolder() + QLatin1Char('/') + path + QStringLiteral(".info"));
}

ProgramEditorFrame *pasteProgramBlock(SubsManager *manager, const QString &targetFolder)
{
    ProjectMag *project = manager ? manager->projectMag() : nullptr;
    int type = 0;
    QString name, path;
    if (!project || !readProgramBlockClipboard(&type, &name, &path) || type != manager->type())
        return nullptr;
    const QString folder = programBlockClipboardFolder();
    if (!QFileInfo::exists(folder + QLatin1Char('/') + path + QStringLiteral(".info")))
        return nullptr;
    QString source = path;
    // The manifest's path ends in the block's name, while the frame takes folder and name apart:
    // "Motors/Pump" with the name "Pump" loses 5 characters and leaves "Motors".
    if (source.endsWith(QLatin1Char('/') + name, Qt::CaseInsensitive))
        source.chop(name.size() + 1);
    PLC_Project *plc = manager->plc();
    auto *frame = new ProgramEditorFrame(plc, project, type);
    frame->setNameAndTitle(name, name);
    frame->setFolderPath(source);
    if (!frame->loadFromFile(folder)) {
        // Nothing has adopted the frame yet, so it is released and deleted here.
        frame->releaseResources();
        delete frame;
        return nullptr;
    }
    // The source folder was needed only to find the files in the clipboard folder; the target must
    // be set before saveToFolder writes the block into the project.
    frame->setFolderPath(targetFolder);
    // A pasted interrupt block gets an id of its own from this PLC instead of keeping the copied
    // one's.
    if (plc && type == 5)
        frame->irqId = plc->makeIrqID();
    manager->adoptBlock(frame);
    frame->saveToFolder(project->folder, false);
    project->saveProject();
    // Without a frame host the paste still succeeds; the block is just not brought to the front.
    if (FrameHost *host = FrameHost::of(project->mainWindow))
        host->activateFrame(frame, QString());
    return frame;
}
