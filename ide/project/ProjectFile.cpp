/*
 * Loads a project from its XML document into PLCs, HMI devices, global block lists and user types,
 * and writes them back in the same form. openProjectFile checks the document, readProject hands
 * each top-level element to its reader, and noteFilesRead then tells the inventory which files
 * belong to the project. Problems met on the way gather in m_readProblems and are shown together
 * at the end, so one bad device doesn't stop the rest. What can't be loaded is kept as XML, and
 * saveProjectFile, which builds the whole document before writing it, puts it back.
 */
#include "ProjectMag.h"

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "PluginFramebase.h"
#include "ProjectSaveSwap.h"
#include "ProjectTree.h"
#include "SubsManager.h"
#include "UserTypeFrame.h"

#include <frames/FolderContentFrame.h>
#include <frames/FrameHost.h>
#include <frames/ProgramEditorFrame.h>

#include <app/Global.h>
#include <app/PathHelpers.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/files/LinkFreeFile.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

void showError(const QString &text)
{
    ModernMessageBox::information(nullptr, QObject::tr("Error"), text, QMessageBox::Ok);
}

// Lets callers append a relative name directly: "/a/b" and "/a/b/" both become "/a/b/".
QString normalisedFolder(const QString &path)
{
    QString text = QDir::fromNativeSeparators(path);
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

// The position matters: entry i belongs to globalManager(i + 2), so Global_Subs goes with 2 and
// Global_Inqr with 5. The loops that read and write these lists have the bound 4 written out, so a
// change in length must reach them too.
const char *const kGlobalLists[] = {"Global_Subs", "Global_FBs", "Global_FCs", "Global_Inqr"};

// The entry of folder that names name in another letter case or Unicode form, where name itself is not
// there; empty otherwise.
QString entryUnderAnotherForm(const QString &folder, const QString &name)
{
    // exists() follows links and is false for one whose target is gone; isSymLink() makes such a
    // name count as present all the same.
    const QFileInfo exact(folder + name);
    if (exact.exists() || exact.isSymLink())
        return QString();
    const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const auto other = std::find_if(entries.cbegin(), entries.cend(),
                                    [&name](const QString &entry) { return namesOneEntry(entry, name); });
    return other == entries.cend() ? QString() : *other;
}
// Tags whose element is stored as read when no form takes it, so that writeProject can put it back
// instead of an empty one.
const char *const kKeptElements[] = {"DefTypes"};

} // namespace

// Keeps "could not be opened", "not a regular file", "too large" and "not valid XML" apart, so
// that the caller can word its own message or stay silent. The document is to be used only after
// Read. The size limit is applied while reading the bytes, before the parser sees them.
ProjectMag::ProjectXmlRead ProjectMag::readProjectXml(const QString &path, QDomDocument &document,
                                                     ProjectXmlRefusal *refusal)
{
    QByteArray bytes;
    switch (readRegularFile(path, MostProjectFileBytes, &bytes)) {
    case RegularFileRead::Absent:
    case RegularFileRead::Unreadable:
        return ProjectXmlRead::NotOpened;
    case RegularFileRead::NotAFile:
        return ProjectXmlRead::NotAFile;
    case RegularFileRead::TooLarge:
        return ProjectXmlRead::TooLarge;
    case RegularFileRead::Read:
        break;
    }
    ProjectXmlRefusal ignored;
    // A caller with no interest in the reason passes null; the parser then writes into the local
    // object, and needs no null checks.
    ProjectXmlRefusal &why = refusal ? *refusal : ignored;
    return setBoundedDomContent(document, bytes, &why.reason, &why.line, &why.column) ? ProjectXmlRead::Read
                                                                                     : ProjectXmlRead::FormatError;
}

bool ProjectMag::openProjectFile(const QString &path)
{
    QDomDocument document;
    ProjectXmlRefusal refusal;
    switch (readProjectXml(path, document, &refusal)) {
    case ProjectXmlRead::NotOpened:
        showError(tr("open file fail"));
        return false;
    case ProjectXmlRead::NotAFile:
        showError(tr("The project file %1 is not a regular file and was not read.").arg(QDir::toNativeSeparators(path)));
        return false;
    case ProjectXmlRead::TooLarge:
        showError(tr("The project file %1 is larger than 64 MiB and was not read.").arg(QDir::toNativeSeparators(path)));
        return false;
    case ProjectXmlRead::FormatError:
        showError(tr("Open file format error: %1 (line %2, column %3: %4)")
                      .arg(QDir::toNativeSeparators(path))
                      .arg(refusal.line)
                      .arg(refusal.column)
                      .arg(refusal.reason));
        return false;
    case ProjectXmlRead::Read:
        break;
    }
    ProjectSaveSwap::reachedProjectFileRead();
    const QDomElement root = document.documentElement();
    // Well-formed XML isn't enough: without project_info under the root the file is refused here,
    // before readProject has changed anything in the open project.
    if (root.firstChildElement(QStringLiteral("project_info")).isNull()) {
        showError(tr("Open file format error"));
        return false;
    }
    readProject(root);
    // Has to follow readProject, which starts the inventory for this folder and creates the
    // devices and frames asked for their files here.
    noteFilesRead();
    return true;
}

// Sorts the files on disk into those the project owns and those whose program could not be read.
// The latter are marked unread one by one and stay out of the owned set, which is handed to the
// inventory in one go at the end.
void ProjectMag::noteFilesRead()
{
    QSet<QString> own{QStringLiteral("PRJ/Project.xml")};
    m_entriesOnDisk = ownEntryNames();
    QList<ProgramEditorFrame *> unread;
    for (PLC_Project *plc : plcs) {
        if (plc->mainProgramUnread())
            unread.append(plc->mainFrame());
    }
    for (ProgramEditorFrame *frame : programFrames()) {
        // Its info file, its program in its language and the two files of its variables: a file that only
        // begins with the block's name (an editor's backup, a merge's copy, the user's notes) is not the block's.
        const QFileInfo program(frame->filePath());
        // For a program "x/a.b.st" this gives "x/a.b_var.", as completeBaseName() drops only the
        // last suffix. A path without a folder yields "./", which cleanPath() removes below so
        // that the names compare equal to plainly written ones.
        const QString variables = program.path() + QLatin1Char('/') + program.completeBaseName() + QStringLiteral("_var.");
        const QStringList files{frame->fullPath(true) + QStringLiteral(".info"), frame->filePath(),
                                QDir::cleanPath(variables + QStringLiteral("xml")), QDir::cleanPath(variables + QStringLiteral("st"))};
        for (const QString &file : files) {
            if (unread.contains(frame))
                m_inventory.markUnread(file);
            else
                own.insert(file);
        }
    }
    // Of an HMI's folder only what its designer writes; an HMI it could not read names none.
    QList<Framebase *> hmiFrames;
    for (HmiDevice *device : hmiDevices)
        hmiFrames.append(device->frame);
    for (PLC_Project *plc : plcs)
        hmiFrames.append(plc->hmiFrame());
    for (Framebase *frame : qAsConst(hmiFrames)) {
        if (auto *content = dynamic_cast<FolderContentFrame *>(frame)) {
            const QStringList files = content->contentFiles(folder);
            own.unite(QSet<QString>(files.cbegin(), files.cend()));
        }
    }
    // A plug-in's own files are those its save writes, asked of the plug-in itself.
    for (PLC_Project *plc : plcs) {
        for (Framebase *frame : plc->frames()) {
            if (auto *plugin = qobject_cast<PluginFramebase *>(frame)) {
                const QStringList files = plugin->configurationFiles();
                own.unite(QSet<QString>(files.cbegin(), files.cend()));
            }
        }
    }
    m_inventory.take(own);
}

// Takes the top-level elements in document order, whatever that is. Work that needs the whole
// project, such as the peer exchange stations and the broadcast about user types, therefore waits
// until the loop is over.
bool ProjectMag::readProject(const QDomElement &root)
{
    m_reading = true;
    m_readProblems.clear();
    m_inventory.begin(folder);
    // Devices left out of an earlier read must not be written into this project by the next save.
    m_leftOutDevices.reset();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement element = node.toElement();
        if (element.isNull())
            continue;
        if (element.tagName() == QLatin1String("project_info")) {
            const QDomElement first = element.firstChildElement(QStringLiteral("comment"));
            if (!first.isNull())
                comment = first.text();
        } else if (element.tagName() == QLatin1String("devices")) {
            readDevices(element);
        } else {
            readGlobalElement(element);
        }
    }
    m_reading = false;
    refreshPeerExchangeStations();
    emit Global::instance()->sigBroadcastMsg(BroadcastUserTypesChanged, QVariant());
    refreshShadows();
    // What was read of a folder another process's save swapped meanwhile is told of by no one: it is read again.
    m_readDuringSwap = m_swapWatch && m_swapWatch->target() == QDir::cleanPath(folder) && m_swapWatch->swappedSince();
    if (!m_readDuringSwap)
        showReadProblems();
    return true;
}

void ProjectMag::showReadProblems() const
{
    if (!m_readProblems.isEmpty())
        ModernMessageBox::warning(nullptr, tr("Warning"), m_readProblems.join(QLatin1Char('\n')), QMessageBox::Ok);
}

// Loads each device or sets its element aside. Only a null result from a loader or a clashing name
// sets it aside; a device that loads with problems stays in the project. With "Line1" followed by
// "line1", the second is left out, as both would use one folder.
void ProjectMag::readDevices(const QDomElement &devices)
{
    // Each device's folder is named by it: a second device whose name names the same folder on some disk
    // is left out.
    QStringList read;
    for (QDomElement device = devices.firstChildElement(QStringLiteral("device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("device"))) {
        const QString name = device.attribute(QStringLiteral("name"));
        const auto same = std::find_if(read.cbegin(), read.cend(),
                                       [&name](const QString &earlier) { return namesOneEntry(earlier, name); });
        bool loaded = false;
        if (same != read.cend()) {
            m_readProblems.append(tr("The device element \"%1\" was left out: its folder is that of \"%2\" (names "
                                     "that differ only by letter case or Unicode form name one folder).")
                                      .arg(name, *same));
        } else if (device.attribute(QStringLiteral("kind")).simplified().compare(QLatin1String("hmi"),
                                                                                  Qt::CaseInsensitive)
                   == 0) {
            loaded = loadHmiDevice(device, name);
        } else {
            loaded = loadPlc(device, name);
        }
        if (loaded) {
            // Only loaded names are remembered, so a device that was refused doesn't block a later
            // one of the same name.
            read.append(name);
            continue;
        }
        // Written back as read: the device's settings are not lost with it.
        if (!m_leftOutDevices)
            m_leftOutDevices = std::make_unique<QDomDocument>();
        // The copy has to be imported, as a DOM node belongs to the document that made it.
        // saveProjectFile appends these elements after the PLCs.
        m_leftOutDevices->appendChild(m_leftOutDevices->importNode(device, true));
    }
}

// Returns null only for a name that can't serve as a folder name. Anything that goes wrong inside
// plc->open() is reported, but the PLC is still returned and counts as loaded.
PLC_Project *ProjectMag::loadPlc(const QDomElement &device, const QString &name)
{
    // The name is the PLC's folder inside the project folder.
    if (!isPlainFileName(name)) {
        m_readProblems.append(tr("The PLC device element \"%1\" was left out: it is not a plain name.").arg(name));
        return nullptr;
    }
    PLC_Project *plc = addPlc(name, device.attribute(QStringLiteral("family")), device.attribute(QStringLiteral("type")),
                              device.attribute(QStringLiteral("productcode")).toInt());
    plc->label = device.attribute(QStringLiteral("label"));
    QDomElement element = device;
    const QStringList problems = plc->open(element);
    noteFolderUnderAnotherForm(name, problems);
    m_readProblems += problems;
    // A PLC loaded into the open project (an uploaded configuration) gets its branch in the tree;
    // later, as the load may run from a menu of the PLC it replaced.
    FrameHost *host = FrameHost::of(mainWindow);
    auto *tree = host ? qobject_cast<ProjectTree *>(host->deviceTree()) : nullptr;
    if (tree && tree->project() == this)
        tree->scheduleRebuild();
    return plc;
}

// Explains a failed read whose likely cause is a renamed folder, for instance "plc1" on a disk
// that tells letter case apart while the project says "PLC1". It stays silent when there were no
// problems or the exact name exists.
void ProjectMag::noteFolderUnderAnotherForm(const QString &name, const QStringList &problems)
{
    if (problems.isEmpty())
        return;
    const QString other = entryUnderAnotherForm(folder, name);
    const QString note = tr("The folder \"%1\" is not in the project folder, but \"%2\" is: its name differs only by "
                            "letter case or Unicode form. Rename it to \"%1\" to read what it holds.")
                             .arg(name, other);
    // The four global lists share the folder GLOBAL, so the same note can come up several times in
    // one read and is added once.
    if (!other.isEmpty() && !m_readProblems.contains(note))
        m_readProblems.append(note);
}

HmiDevice *ProjectMag::loadHmiDevice(const QDomElement &device, const QString &name)
{
    // The name is the HMI folder inside the project folder, family and type
    // build the description path: none of them may leave their folder.
    const QStringList parts{name, device.attribute(QStringLiteral("family")), device.attribute(QStringLiteral("type"))};
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // An empty family or type only finds no description.
        if (!isPlainFileName(part) && (i == 0 || !part.isEmpty())) {
            m_readProblems.append(tr("The HMI device element \"%1\" was left out: \"%2\" is not a plain name.")
                                      .arg(name, part));
            return nullptr;
        }
    }
    auto *hmi = new HmiDevice(this, name, device.attribute(QStringLiteral("family")),
                              device.attribute(QStringLiteral("type")),
                              device.attribute(QStringLiteral("productcode")).toUInt());
    hmi->label = device.attribute(QStringLiteral("label"));
    appendHmiDevice(hmi);
    m_readProblems += hmi->load(device);
    return hmi;
}

// Tries the readers in turn and returns whether one took the element. DefTypes goes to the two
// type forms if both exist, otherwise it falls through to the kept elements.
bool ProjectMag::readGlobalElement(const QDomElement &element)
{
    const QString tag = element.tagName();
    if (tag == QLatin1String("peer_exchange"))
        return readPeerExchangeElement(element, &m_peerExchange);
    for (int i = 0; i < 4; ++i) {
        if (tag == QLatin1String(kGlobalLists[i])) {
            const QStringList problems = globalManager(i + 2)->openBlocks(element);
            noteFolderUnderAnotherForm(QStringLiteral("GLOBAL"), problems);
            m_readProblems += problems;
            return true;
        }
    }
    auto *structs = qobject_cast<UserTypeFrame *>(structForm);
    auto *enums = qobject_cast<UserTypeFrame *>(enumForm);
    if (tag == QLatin1String("DefTypes") && structs && enums) {
        QDomElement types = element;
        structs->open(types);
        enums->open(types);
        return true;
    }
    for (const char *kept : kKeptElements) {
        if (tag == QLatin1String(kept)) {
            if (!m_keptElements)
                m_keptElements = new QDomDocument;
            QDomElement old = m_keptElements->firstChildElement(tag);
            // A repeated element replaces the stored one, so the last in the file is the one
            // written back.
            if (!old.isNull())
                m_keptElements->removeChild(old);
            m_keptElements->appendChild(m_keptElements->importNode(element, true));
            return true;
        }
    }
    return false;
}

// Reads only the user types again and leaves devices and global lists as they are. A false return
// comes before any type is replaced, and no message is shown.
bool ProjectMag::reloadUserTypes()
{
    QDomDocument document;
    if (readProjectXml(folder + QStringLiteral("PRJ/Project.xml"), document) != ProjectXmlRead::Read)
        return false;
    QDomElement types = document.documentElement().firstChildElement(QStringLiteral("DefTypes"));
    if (types.isNull())
        return false;
    if (!structForm && !enumForm)
        createUserTypeForms();
    auto *structs = qobject_cast<UserTypeFrame *>(structForm);
    auto *enums = qobject_cast<UserTypeFrame *>(enumForm);
    if (!structs || !enums)
        return false;
    // One registration for both frames.
    typeRefreshEnabled = false;
    structs->open(types);
    enums->open(types);
    typeRefreshEnabled = true;
    refreshUserTypes();
    return true;
}

// Fills the root with all but the devices, which saveProjectFile adds afterwards. DefTypes goes
// first, so a later read, which follows document order, has the types before the blocks and
// devices. A failing part sets the result to false but doesn't end the work, so the remaining
// parts are still written.
bool ProjectMag::writeProject(QDomDocument &document, QDomElement &root, const QString &target)
{
    bool ok = true;
    // Gives the stored element, imported into the new document, or an empty one of that name, so
    // the tag is present in either case.
    auto keptOrEmpty = [&](const char *tag) {
        const QString name = QString::fromLatin1(tag);
        const QDomElement kept = m_keptElements ? m_keptElements->firstChildElement(name) : QDomElement();
        return kept.isNull() ? document.createElement(name) : document.importNode(kept, true).toElement();
    };
    auto *structs = qobject_cast<UserTypeFrame *>(structForm);
    auto *enums = qobject_cast<UserTypeFrame *>(enumForm);
    if (structs && enums) {
        QDomElement types = document.createElement(QStringLiteral("DefTypes"));
        structs->save(&document, &types);
        enums->save(&document, &types);
        root.appendChild(types);
        QStringList problems;
        for (UserTypeFrame *frame : {structs, enums}) {
            QString error;
            if (!frame->saveTypeFiles(target, QStringList(), &error)) {
                ok = false;
                problems.append(error);
            }
        }
        if (!problems.isEmpty())
            ModernMessageBox::warning(mainWindow, tr("Save Project"), problems.join(QLatin1Char('\n')), QMessageBox::Ok);
    } else {
        root.appendChild(keptOrEmpty("DefTypes"));
    }
    QDomElement info = document.createElement(QStringLiteral("project_info"));
    QDomElement text = document.createElement(QStringLiteral("comment"));
    text.appendChild(document.createTextNode(comment));
    info.appendChild(text);
    root.appendChild(info);
    for (int i = 0; i < 4; ++i) {
        QDomElement list = document.createElement(QString::fromLatin1(kGlobalLists[i]));
        if (!globalManager(i + 2)->saveBlocks(&document, list, target))
            ok = false;
        root.appendChild(list);
    }
    // The last element of this step: after every global list.
    refreshPeerExchangeStations();
    appendPeerExchangeElement(&document, root, m_peerExchange);
    return ok;
}

// Saves the parts into the target folder first and the project XML last. False can therefore mean
// that one part failed although the XML was written; only a failure to write the XML itself ends
// the call early.
bool ProjectMag::saveProjectFile(const QString &targetFolder)
{
    const QString target = normalisedFolder(targetFolder);
    const QString path = target + QStringLiteral("PRJ/Project.xml");
    ensureDirOfPath(path);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    bool ok = writeProject(document, root, target);
    QDomElement devices = document.createElement(QStringLiteral("devices"));
    // Attached while still empty: QDomElement is a handle to a shared node, so devices added later
    // still land in the document.
    root.appendChild(devices);
    m_saveProblems.clear();
    for (PLC_Project *plc : plcs) {
        QString hmiProblem;
        if (!plc->save(&document, &devices, target, &hmiProblem))
            ok = false;
        // A problem with a PLC's HMI is recorded even when plc->save() succeeds, and doesn't by
        // itself make the result false.
        if (!hmiProblem.isEmpty())
            m_saveProblems.append(hmiProblem);
    }
    if (m_leftOutDevices) {
        for (QDomElement kept = m_leftOutDevices->firstChildElement(); !kept.isNull(); kept = kept.nextSiblingElement())
            devices.appendChild(document.importNode(kept, true));
    }
    QStringList hmiProblems;
    for (HmiDevice *device : hmiDevices) {
        QString error;
        if (!device->save(&document, devices, target, &error)) {
            ok = false;
            hmiProblems.append(error.isEmpty() ? device->name : device->name + QStringLiteral(": ") + error);
        }
    }
    m_saveProblems += hmiProblems;
    if (!hmiProblems.isEmpty())
        ModernMessageBox::warning(mainWindow, QStringLiteral("HMI"), hmiProblems.join(QLatin1Char('\n')), QMessageBox::Ok);
    if (!saveDomToFile(path, document, false)) {
        ModernMessageBox::warning(nullptr, tr("File Open"), tr("Can't open: %1").arg(path),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        return false;
    }
    return ok;
}

// The broadcast waits until each PLC has its program back, so listeners don't see a mix of old and
// new variables.
void ProjectMag::reloadMainProgramsFromFolder()
{
    for (PLC_Project *plc : plcs)
        plc->mainFrame()->loadFromFile(folder);
    emit Global::instance()->sigBroadcastMsg(BroadcastVariablesChanged, QVariant());
}
