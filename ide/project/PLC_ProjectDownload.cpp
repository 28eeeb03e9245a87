/*
 * Sends the built program to the PLC, packs the archives that go with it and compares the
 * connected device with the project. Each download goes through one helper that connects first,
 * then sends with a password prompt, and the items of a project share one cached write password.
 * Both archives are made the same way: files are written to a temporary folder, compressed to a
 * file outside it and read back into the caller's buffer. Outcomes of the link are plain integers
 * with 0 for success, while the archive builders return false on failure.
 */
#include "PLC_Project.h"

#include "PasswordPrompt.h"
#include "ProjectMag.h"

#include <app/FolderArchive.h>
#include <app/PathHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/xml/DomWriter.h>
#include <frames/AiFrameAccess.h>
#include <frames/ProgramEditorFrame.h>
#include <online/link/PLCConnect.h>
#include <plcmodel/TypeLists.h>

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <exception>

namespace {

constexpr int kWriteDenied = 132;

// 0 when the link is there and was asked to connect, else the item's result.
int prepareLink(PLCConnect *target)
{
    if (!target)
        return 2;
    try {
        target->connectDevice();
    } catch (const std::exception &) {
        // Callers work with result codes, so a failed connect becomes 3 here; a missing link is 2.
        return 3;
    }
    return 0;
}

int downloadItem(PLCConnect *target, const QString &deviceFile, const QByteArray &data, int emptyResult,
                 QByteArray &writePasswordCache)
{
    // The link is checked before the data: with no link even empty data gives 2. With a link,
    // empty data returns emptyResult and nothing is sent, which is 0 for ProgCfg but 128 for APP
    // and APPCode.
    if (const int prepared = prepareLink(target))
        return prepared;
    if (data.isEmpty())
        return emptyResult;
    const int result = execWithPasswordPrompt(
        [&](const QByteArray &password) { return target->downloadFile(deviceFile, data, true, true, password); },
        writePasswordCache, kWriteDenied);
    // Callers never see -1 from here; it is reported as 1.
    return result == -1 ? 1 : result;
}

bool readBackArchive(const QString &path, QByteArray &buffer)
{
    // Takes over the file at path: it is deleted whether or not it could be read. When it cannot
    // be opened, buffer keeps its content.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QFile::remove(path);
        ModernMessageBox::critical(nullptr, PLC_Project::tr("Error"), PLC_Project::tr("Failed to download file"),
                                   QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    buffer = file.readAll();
    file.close();
    QFile::remove(path);
    return true;
}

// A path for the archive file that nothing else holds open.
QString temporaryArchivePath()
{
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("quorvantis-archive-XXXXXX.zip")));
    if (!file.open())
        return QString();
    // Without this the file would vanish with the local object. Whoever gets the path has to
    // remove it, which readBackArchive() does on the normal way.
    file.setAutoRemove(false);
    return file.fileName();
}

} // namespace

DeviceIdentity parseDeviceIdentity(const QByteArray &answer)
{
    static const char *const keys[] = {"TYPE", "ID", "COMMAX", "MAC", "IP", "MK", "GW", "SV", "HV"};
    DeviceIdentity identity;
    // Runs parallel to keys, so both need the same order and the length the loop below uses. The
    // null entry marks ID, the one value stored as a number.
    QString *fields[] = {&identity.type, nullptr, &identity.commax, &identity.mac, &identity.ip,
                         &identity.mask,  &identity.gateway, &identity.softwareVersion, &identity.hardwareVersion};
    for (const QString &entry : QString::fromUtf8(answer).split(QLatin1Char('#'))) {
        const QStringList parts = entry.split(QLatin1Char(':'));
        if (parts.size() < 2)
            continue;
        for (int i = 0; i < 9; ++i) {
            // The key only has to be contained in the text before the colon, and the first hit in
            // array order wins, so the order of keys matters.
            if (!parts.first().contains(QLatin1String(keys[i])))
                continue;
            if (fields[i]) {
                *fields[i] = parts.at(1);
            } else {
                bool ok = false;
                // The ID is read as hexadecimal: "ID:1F" gives 31. Text that is no number gives
                // -1, which checkDeviceIdentity() never accepts as a match.
                const uint id = parts.at(1).toUInt(&ok, 16);
                identity.id = ok ? qint64(id) : -1;
            }
            break;
        }
    }
    return identity;
}

int PLC_Project::downloadProgCfg()
{
    // The data sharing checks ask the user, so only a download on the GUI
    // thread runs them; the download dialog has asked before its workers start.
    if (project && QThread::currentThread() == qApp->thread()) {
        const PeerExchangeProject view = project->peerExchangeProject();
        if (!PeerExchangePsnet::checkBeforeDownload(&view))
            return PLCConnect::Error;
    }
    const int result = downloadItem(activeLink, QStringLiteral("ProgCfg"), progCfgData, 0, writePasswordCache);
    // The link stays open after 0 and 130 and is closed after other results. activeLink is tested
    // again because a missing link also ends up here, with result 2.
    if (result != 0 && result != 130 && activeLink)
        activeLink->close();
    return result;
}

int PLC_Project::downloadApp(PLCConnect *target)
{
    return downloadItem(target, QStringLiteral("APP"), codeWords, 128, writePasswordCache);
}

int PLC_Project::downloadAppCode(PLCConnect *target)
{
    return downloadItem(target, QStringLiteral("APPCode"), archiveData, 128, writePasswordCache);
}

// The sources archive goes to a device anyone on the network may read back:
// it is packed with the project password when the project has one.
bool PLC_Project::buildSourcesArchive(QByteArray &buffer)
{
    // Cleared first, so the caller finds an empty buffer after any failure below.
    buffer.clear();
    QStringList paths;
    auto addPath = [&paths](const QString &path) {
        if (!paths.contains(path))
            paths << path;
    };
    for (const auto &entry : subroutinePointers)
        addPath(entry.first);
    for (const QString &path : fbBlockNames)
        addPath(path);
    for (const QString &path : fcBlockNames)
        addPath(path);

    QList<ProgramEditorFrame *> kept;
    // Paths were made unique above, but a frame can still turn up twice, for instance through the
    // interrupt list; paths that lead to no frame are dropped.
    auto keep = [&kept](ProgramEditorFrame *frame) {
        if (frame && !kept.contains(frame))
            kept << frame;
    };
    for (const QString &path : paths)
        keep(qobject_cast<ProgramEditorFrame *>(project ? project->findFrameByFullPath(path) : nullptr));
    for (const QString &path : usedInterruptPrograms)
        keep(dynamic_cast<ProgramEditorFrame *>(project ? project->findProgramBlock(path) : nullptr));
    keep(m_mainFrame);

    QList<PLC_DataType> usedTypes;
    for (ProgramEditorFrame *frame : kept) {
        // Only types reached from the variables of the kept blocks are exported, not every type of
        // the project.
        for (const PLC_VAR_PTR &var : frame->variables()) {
            if (var)
                collectUsedTypes(var->dataType(), usedTypes);
        }
    }
    QStringList structNames;
    QStringList enumNames;
    collectUserTypeNames(usedTypes, structNames, enumNames);

    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    for (ProgramEditorFrame *frame : kept) {
        if (!frame->saveToFolder(folder.path(), false))
            return false;
    }
    // Without its types an uploaded block could not be read back.
    const std::pair<Framebase *, const QStringList *> typeForms[] = {
        {project ? project->structForm : nullptr, &structNames}, {project ? project->enumForm : nullptr, &enumNames}};
    for (const auto &[form, names] : typeForms) {
        auto *types = dynamic_cast<UserTypeAccess *>(form);
        if (!names->isEmpty() && types && !types->exportTypeFiles(folder.path(), *names))
            return false;
    }

    QDomDocument config;
    QDomElement root = config.createElement(QStringLiteral("root"));
    config.appendChild(root);
    // The hardware configuration is optional; config.xml is written without it when there is no
    // such frame.
    if (Framebase *hardware = findSimpleFrame(QStringLiteral("Hardwareconfig")))
        hardware->save(&config, &root);
    saveModbusElements(&config, root);
    if (!saveDomToFile(folder.filePath(QStringLiteral("config.xml")), config, false))
        return false;

    // The archive file lies beside the temporary folder, not in it, so it is not packed into
    // itself. The folder is deleted by its own object on return.
    const QString archive = temporaryArchivePath();
    if (archive.isEmpty())
        return false;
    if (!compressDirectory(folder.path(), archive, project ? project->password : QString(), QString())) {
        QFile::remove(archive);
        return false;
    }
    return readBackArchive(archive, buffer);
}

bool PLC_Project::buildProjectArchive(QByteArray &buffer)
{
    buffer.clear();
    const QString archive = temporaryArchivePath();
    QTemporaryDir temporary;
    if (archive.isEmpty() || !temporary.isValid() || !project)
        return false;
    const QString folder = QDir::fromNativeSeparators(temporary.path()) + QLatin1Char('/');

    // Every writer below writes into the project folder; it is set back on every way out.
    struct FolderRestore
    {
        ProjectMag *project;
        QString remembered;
        ~FolderRestore() { project->folder = remembered; }
    } restore{project, project->folder};
    project->folder = folder;

    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    // The writers fill the document as well as the folder, so Project.xml can be saved only after
    // both have run.
    project->writeProject(document, root, folder);
    save(&document, &root, folder);
    const QString file = folder + QStringLiteral("PRJ/Project.xml");
    ensureDirOfPath(file);
    document.setContent(document.toByteArray(1));
    // A cut archive would go down as a sound one: nothing is sent instead.
    if (!saveDomToFile(file, document, false) || !compressDirectory(folder, archive, project->password, QString())) {
        QFile::remove(archive);
        return false;
    }
    // Set back before the archive is read, so the project has its own folder again when
    // readBackArchive() shows its error box. The guard then merely repeats the same value.
    project->folder = restore.remembered;
    return readBackArchive(archive, buffer);
}

int PLC_Project::checkDeviceIdentity(PLCConnect *target)
{
    if (const int prepared = prepareLink(target))
        return prepared;
    QByteArray answer;
    const int read = target->readInfo(answer);
    if (read != 0) {
        target->close();
        return read;
    }
    const DeviceIdentity identity = parseDeviceIdentity(answer);
    // Closed before the question is shown, so the connection is not held while the user decides.
    target->close();
    // The ID was parsed as an unsigned 32-bit value, so productCode is brought to the same range:
    // -1 would compare as 4294967295. The test for a negative ID rules out an unreadable answer.
    if (identity.id == qint64(quint32(productCode)) && identity.id >= 0 && identity.type == type)
        return 0;
    const auto answerButton = ModernMessageBox::question(nullptr, tr("Request"),
                                                         tr("The type of PLC is inconsistent. Do you want to continue?"),
                                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // 7 means the user declined and 8 that the user goes on with a differing device, so callers
    // must not treat every nonzero result as a stop.
    if (answerButton != QMessageBox::Yes)
        return 7;
    bool ok = false;
    // COMMAX is hexadecimal too: "400" sets chunks of 1024. If it cannot be read, the link keeps
    // its chunk size.
    const int chunk = identity.commax.toInt(&ok, 16);
    if (ok)
        target->setChunkSize(chunk);
    return 8;
}
