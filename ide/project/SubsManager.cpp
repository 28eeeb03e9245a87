#include "SubsManager.h"

#include "PLC_Project.h"
#include "ProjectMag.h"

#include <app/Global.h>
#include <frames/ProgramEditorFrame.h>
#include <app/ArchiveContainer.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

namespace {

QStringList pathParts(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString typeName(int type)
{
    switch (type) {
    case 2: return QStringLiteral("SUB");
    case 3: return QStringLiteral("FB");
    case 4: return QStringLiteral("FC");
    case 5: return QStringLiteral("IRQC");
    default: return QString();
    }
}

} // namespace

QString blockFolderOfPath(const QString &path)
{
    const QStringList parts = pathParts(path);
    if (parts.size() <= 3)
        return QString();
    return parts.mid(2, parts.size() - 3).join(QLatin1Char('/'));
}

QString lastPathPart(const QString &path)
{
    const QStringList parts = pathParts(path);
    return parts.isEmpty() ? QString() : parts.last();
}

bool isValidBlockName(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    return pattern.match(text.trimmed()).hasMatch();
}

SubsManager::SubsManager(PLC_Project *plc, int type)
    : m_plc(plc), m_project(plc ? plc->project : nullptr), m_type(type)
{
}

SubsManager::SubsManager(ProjectMag *project, int type)
    : m_project(project), m_type(type)
{
}

SubsManager::~SubsManager()
{
    for (auto &entry : m_blocks) {
        entry.second->releaseResources();
        delete entry.second;
    }
    m_blocks.clear();
}

ProjectMag *SubsManager::projectMag() const
{
    return m_plc ? m_plc->project : m_project;
}

QString SubsManager::pathPrefix() const
{
    return (m_plc ? m_plc->name : QStringLiteral("GLOBAL")) + QLatin1Char('/') + typeName(m_type);
}

ProgramEditorFrame *SubsManager::findBlockByPath(const QString &path) const
{
    const auto it = m_blocks.find(path);
    return it == m_blocks.end() ? nullptr : it->second;
}

ProgramEditorFrame *SubsManager::findBlock(const QString &folderPath, const QString &name) const
{
    return findBlockByPath(folderPath + QLatin1Char('/') + name);
}

bool SubsManager::hasBlockPath(const QString &path) const
{
    if (m_blocks.count(path) != 0 || m_unreadBlocks.contains(path, Qt::CaseInsensitive))
        return true;
    // Names in other Unicode forms name one file on many disks; plain ASCII has one form only.
    const bool ascii = std::all_of(path.cbegin(), path.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return false;
    const auto samePath = [&path](const QString &other) { return namesOneEntry(other, path); };
    return std::any_of(m_blocks.cbegin(), m_blocks.cend(), [&](const auto &entry) { return samePath(entry.first); })
           || std::any_of(m_unreadBlocks.cbegin(), m_unreadBlocks.cend(), samePath);
}

QStringList SubsManager::pathsOfName(const QString &name) const
{
    QStringList paths;
    for (const auto &entry : m_blocks) {
        if (entry.second->name().compare(name, Qt::CaseInsensitive) == 0)
            paths.append(entry.first);
    }
    return paths;
}

QList<ProgramEditorFrame *> SubsManager::blockList() const
{
    QList<ProgramEditorFrame *> list;
    for (const auto &entry : m_blocks)
        list.append(entry.second);
    return list;
}

QList<ProgramEditorFrame *> SubsManager::blocksInFolder(const QString &folder) const
{
    QList<ProgramEditorFrame *> list;
    for (const auto &entry : m_blocks) {
        if (blockFolderOfPath(entry.first).compare(folder, Qt::CaseInsensitive) == 0 && !list.contains(entry.second))
            list.append(entry.second);
    }
    return list;
}

std::map<QString, QList<ProgramEditorFrame *>, CaseInsensitiveLess> SubsManager::blocksByFolder() const
{
    std::map<QString, QList<ProgramEditorFrame *>, CaseInsensitiveLess> folders;
    for (const auto &entry : m_blocks)
        folders[blockFolderOfPath(entry.first)].append(entry.second);
    return folders;
}

QStringList SubsManager::folderPaths() const
{
    QStringList folders = m_emptyFolders;
    for (const auto &entry : m_blocks)
        folders.append(blockFolderOfPath(entry.first));
    QStringList paths{pathPrefix()};
    // Every folder on the way down is a location of its own.
    for (const QString &folder : folders) {
        const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (int i = 1; i <= parts.size(); ++i)
            paths.append(pathPrefix() + QLatin1Char('/') + parts.mid(0, i).join(QLatin1Char('/')));
    }
    paths.removeDuplicates();
    paths.sort();
    return paths;
}

bool SubsManager::allPlcsOffline() const
{
    ProjectMag *project = projectMag();
    if (!project)
        return !(m_plc && m_plc->online);
    for (PLC_Project *plc : project->plcs) {
        if (plc->online)
            return false;
    }
    return true;
}

void SubsManager::notifyInterruptsChanged() const
{
    if (m_type != 5)
        return;
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
    if (ProjectMag *project = projectMag())
        project->refreshShadows();
}

bool SubsManager::insertBlock(ProgramEditorFrame *frame)
{
    const bool inserted = m_blocks.emplace(frame->fullPath(true), frame).second;
    if (inserted)
        emit blocksChanged();
    return inserted;
}

ProgramEditorFrame *SubsManager::createBlockFrame(const QString &name, const QString &relativeFolder)
{
    if (m_type < 2 || m_type > 5)
        return nullptr;
    QString folder = pathPrefix();
    if (!relativeFolder.isEmpty())
        folder += QLatin1Char('/') + relativeFolder;
    if (hasBlockPath(folder + QLatin1Char('/') + name))
        return nullptr;
    auto *frame = new ProgramEditorFrame(m_plc, projectMag(), m_type);
    if (m_type == 5 && m_plc)
        frame->irqId = m_plc->makeIrqID();
    frame->setNameAndTitle(name, name);
    frame->setFolderPath(folder);
    insertBlock(frame);
    if (m_type == 5 && m_plc)
        notifyInterruptsChanged();
    return frame;
}

ProgramEditorFrame *SubsManager::newBlock(const QString &name, const QString &folderPath, int language,
                                          const QString &comment)
{
    QString relative = folderPath;
    if (relative.startsWith(pathPrefix(), Qt::CaseInsensitive))
        relative = relative.mid(pathPrefix().size());
    if (relative.startsWith(QLatin1Char('/')))
        relative = relative.mid(1);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    ProgramEditorFrame *frame = createBlockFrame(name, relative);
    if (!frame)
        return nullptr;
    frame->comment = comment;
    frame->setLanguage(language);
    frame->initializeEditor();
    frame->resetContent();
    if (m_plc)
        m_plc->attachProgramEditorFrameDebug(frame);
    notifyInterruptsChanged();
    return frame;
}

bool SubsManager::nameTaken(ProgramEditorFrame *frame) const
{
    if (m_type == 3 || m_type == 4) {
        ProjectMag *project = projectMag();
        const QList<userfunbase *> candidates = project ? (m_type == 3 ? project->functionBlockDefs()
                                                                        : project->functionDefs())
                                                        : QList<userfunbase *>();
        for (userfunbase *block : candidates) {
            if (block != frame && namesOneEntry(block->name(), frame->name()))
                return true;
        }
        for (const auto &entry : m_blocks) {
            if (entry.second != frame && namesOneEntry(entry.second->name(), frame->name()))
                return true;
        }
        return false;
    }
    return hasBlockPath(frame->fullPath(true));
}

ProgramEditorFrame *SubsManager::adoptBlock(ProgramEditorFrame *frame)
{
    if (!frame)
        return nullptr;
    const QString base = frame->name();
    for (int i = 0;; ++i) {
        if (i > 0)
            frame->setNameAndTitle(base + QLatin1Char('_') + QString::number(i), QString());
        if (!nameTaken(frame))
            break;
    }
    frame->setOwnerPlc(m_plc);
    insertBlock(frame);
    if (m_plc)
        m_plc->attachProgramEditorFrameDebug(frame);
    notifyInterruptsChanged();
    return frame;
}

QString SubsManager::uniqueBlockName(const QString &folderPath, const QString &name) const
{
    QString folder = QDir::fromNativeSeparators(folderPath);
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString prefix = folder + QLatin1Char('/');
    if (!hasBlockPath(prefix + name))
        return name;
    QString suffix;
    for (int pass = 0; pass < 100000; ++pass) {
        for (int n = 0; n <= 100; ++n) {
            const QString candidate = name + suffix + QLatin1Char('_') + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
            if (!hasBlockPath(prefix + candidate))
                return candidate;
        }
        suffix += QStringLiteral("_00");
    }
    return name + QStringLiteral("_00");
}

QStringList SubsManager::openBlocks(const QDomNode &node)
{
    QStringList problems;
    ProjectMag *project = projectMag();
    const QString projectFolder = project ? project->folder : QString();
    int index = 0;
    QStringList listed;
    for (QDomElement entry = node.firstChildElement(); !entry.isNull(); entry = entry.nextSiblingElement()) {
        if (entry.tagName() != QLatin1String("SubFun"))
            continue;
        ++index;
        QString path = entry.attribute(QStringLiteral("file"));
        if (path.isEmpty()) {
            // One broken entry must not cost the blocks after it.
            problems.append(tr("Entry %1 of \"%2\" names no block file and was skipped.")
                                .arg(index).arg(node.nodeName()));
            continue;
        }
        QStringList parts = path.split(QLatin1Char('/'));
        if (m_plc) {
            parts[0] = m_plc->name;
            path = parts.join(QLatin1Char('/'));
        }
        // Each part names a folder or file below the project folder.
        const auto odd = std::find_if(parts.cbegin(), parts.cend(),
                                      [](const QString &part) { return !isPlainFileName(part); });
        if (odd != parts.cend()) {
            problems.append(tr("The block \"%1\" was left out: \"%2\" is not a plain name.").arg(path, *odd));
            continue;
        }
        // Blocks are one key in any letter case, while the files of two such entries are one or two
        // blocks by the disk: the second is kept as listed, its files as they are.
        const auto sameButCase = std::find_if(listed.cbegin(), listed.cend(), [&path](const QString &earlier) {
            return earlier != path && namesOneEntry(earlier, path);
        });
        if (sameButCase != listed.cend()) {
            problems.append(tr("The block \"%1\" was left out: its name differs from \"%2\" only by letter case "
                               "or Unicode form.")
                                .arg(path, *sameButCase));
            keepUnreadBlock(path);
            continue;
        }
        listed.append(path);
        const QString name = lastPathPart(path);
        if (ProgramEditorFrame *present = findBlockByPath(path)) {
            if (blockFilesUnchanged(present, projectFolder + path + QStringLiteral(".info")))
                continue;
        }
        ProgramEditorFrame *frame = createBlockFrame(name, blockFolderOfPath(path));
        if (!frame) {
            problems.append(tr("The block \"%1\" is listed twice and was read once.").arg(path));
            continue;
        }
        QString refusal;
        if (!frame->loadFromFile(projectFolder, ProgramEditorFrame::LoadFailure::LeftToCaller, &refusal)) {
            // Not an empty block in its place: a save would write that over the files it could not read.
            problems.append(refusal.isEmpty()
                                ? tr("The files of the block \"%1\" could not be read.").arg(path)
                                : tr("The files of the block \"%1\" could not be read: %2.").arg(path, refusal));
            removeBlock(frame);
            keepUnreadBlock(path);
            continue;
        }
        if (m_plc)
            m_plc->attachProgramEditorFrameDebug(frame);
    }
    return problems;
}

void SubsManager::keepUnreadBlock(const QString &path)
{
    if (!m_unreadBlocks.contains(path))
        m_unreadBlocks.append(path);
}

void SubsManager::appendUnreadEntries(QDomDocument *document, QDomElement &node) const
{
    for (const QString &path : m_unreadBlocks) {
        QDomElement element = document->createElement(QStringLiteral("SubFun"));
        element.setAttribute(QStringLiteral("file"), path);
        node.appendChild(element);
    }
}

bool SubsManager::saveBlocks(QDomDocument *document, QDomElement &node, const QString &folder)
{
    bool ok = true;
    for (const auto &entry : m_blocks) {
        ProgramEditorFrame *frame = entry.second;
        if (frame->hasSourceFile())
            continue;
        QDomElement element = document->createElement(QStringLiteral("SubFun"));
        element.setAttribute(QStringLiteral("file"), frame->fullPath(true));
        node.appendChild(element);
        // A protected block's program files are enciphered where they lie, so they are written at once.
        std::optional<ScratchWriteHold> hold;
        if (!frame->isPasswordProtected())
            hold.emplace();
        if (!frame->saveToFolder(folder, false))
            ok = false;
    }
    appendUnreadEntries(document, node);
    return ok;
}

bool SubsManager::moveBlock(ProgramEditorFrame *frame, const QString &folderPath, const QString &newName,
                            SubsManager *target, const QString &newComment)
{
    if (!frame || !target || target->type() != m_type)
        return false;
    QString relative = folderPath;
    if (relative.startsWith(target->pathPrefix(), Qt::CaseInsensitive))
        relative = relative.mid(target->pathPrefix().size());
    if (relative.startsWith(QLatin1Char('/')))
        relative = relative.mid(1);
    while (relative.endsWith(QLatin1Char('/')))
        relative.chop(1);
    const QString newPath = target->pathPrefix() + (relative.isEmpty() ? QString() : QLatin1Char('/') + relative)
                            + QLatin1Char('/') + newName;
    // The block may keep its own path in another letter case; any other taken path is refused.
    ProgramEditorFrame *present = target->findBlockByPath(newPath);
    if (present && present != frame)
        return false;
    const auto it = m_blocks.find(frame->fullPath(true));
    if (it == m_blocks.end() || it->second != frame)
        return false;
    m_blocks.erase(it);
    emit blocksChanged();
    frame->comment = newComment;
    frame->setNameAndTitle(newName, newName);
    target->insertMovedBlock(frame, relative);
    notifyInterruptsChanged();
    return true;
}

void SubsManager::insertMovedBlock(ProgramEditorFrame *frame, const QString &relativeFolder)
{
    frame->setOwnerPlc(m_plc);
    frame->setFolderPath(pathPrefix() + (relativeFolder.isEmpty() ? QString() : QLatin1Char('/') + relativeFolder));
    insertBlock(frame);
    if (m_plc)
        m_plc->attachProgramEditorFrameDebug(frame);
}

void SubsManager::removeBlockOfFrame(ProgramEditorFrame *frame)
{
    if (removeBlock(frame))
        repaintCurrentFrame();
}

void SubsManager::clearBlocks()
{
    for (auto &entry : m_blocks) {
        entry.second->releaseResources();
        entry.second->deleteLater();
    }
    m_blocks.clear();
    m_unreadBlocks.clear();
    m_emptyFolders.clear();
    emit blocksChanged();
    emit Global::instance()->sigBroadcastMsg(BroadcastProgramBlocksChanged, QVariant());
}

void SubsManager::setMonitor(bool on)
{
    for (auto &entry : m_blocks)
        entry.second->setMonitor(on);
}

namespace {

QStringList blockFileNames(const QString &folder, const QString &baseName)
{
    return QDir(folder).entryList({baseName + QStringLiteral(".*"), baseName + QStringLiteral("_var.*")},
                                  QDir::Files, QDir::Name);
}

// Protected files are enciphered afresh at every save, so they compare by
// their plain content.
bool plainBytes(const QString &path, const QString &fileKey, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    const ArchiveContainerParts parts = parseArchiveContainer(bytes);
    if (!parts.ok)
        return true;
    if (!parts.metadata.isEmpty())
        return readProtectedFile(path, bytes);
    bool ok = false;
    bytes = decryptArchivePayload(parts.payload, fileKey, &ok);
    return ok;
}

bool sameContent(const QString &a, const QString &b, const QString &fileKey)
{
    QByteArray left, right;
    return QFileInfo(a).isFile() && QFileInfo(b).isFile() && plainBytes(a, fileKey, left)
           && plainBytes(b, fileKey, right) && left == right;
}

} // namespace

bool blockFilesUnchanged(ProgramEditorFrame *block, const QString &infoPath)
{
    if (!block || !QFileInfo(infoPath).isFile())
        return false;
    const QFileInfo info(infoPath);
    const QString baseName = info.completeBaseName();
    QTemporaryDir temp;
    if (!temp.isValid() || !block->saveToFolder(temp.path(), false))
        return false;
    const QString savedFolder = temp.path() + QLatin1Char('/') + block->fullPath(false);
    const QStringList onDisk = blockFileNames(info.path(), baseName);
    const QStringList saved = blockFileNames(savedFolder, baseName);
    if (onDisk != saved)
        return false;
    const QString fileKey = passwordFromDigestText(block->passwordHash);
    for (const QString &name : onDisk) {
        if (!sameContent(info.path() + QLatin1Char('/') + name, savedFolder + QLatin1Char('/') + name, fileKey))
            return false;
    }
    return true;
}
