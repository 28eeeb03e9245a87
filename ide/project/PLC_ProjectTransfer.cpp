/*
 * Carries a PLC's program and configuration between the project and the device: it builds, fills
 * the buffers a download sends, compares both sides before debugging and reads files back. The
 * dialogs work through activeLink, which is pointed at the configured link before they open. The
 * configuration text is written afresh by writeProgCfg() for a comparison as well as for a
 * download. Uploads land in two buffers of the PLC, and applyUploadedProject() has to come after
 * the upload that filled the archive. The import itself is done by a function that is registered
 * from outside.
 */
#include "PLC_Project.h"

#include "PasswordPrompt.h"
#include "ProjectMag.h"
#include "ProjectToolPaths.h"
#include "ProjectTree.h"

#include <app/FolderArchive.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <frames/commands/HardwareFrameCommands.h>
#include <frames/commands/OnlineDialogCommands.h>
#include <online/link/PLCConnect.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>

#include <exception>

namespace {
constexpr int kReadDenied = 136;

// One importer serves all PLCs. As a local static it is created on first use, so it can be set at
// any point of program start; until then it is empty.
PLC_Project::UploadImporter &uploadImporter()
{
    static PLC_Project::UploadImporter importer;
    return importer;
}

QWidget *mainWindowOf(const PLC_Project *plc)
{
    return plc->project ? plc->project->mainWindow : nullptr;
}
} // namespace

void PLC_Project::setUploadImporter(UploadImporter importer)
{
    uploadImporter() = std::move(importer);
}


// An empty result from convert() means success. The host hears of the end after a failed build
// too, so its begin and end calls stay paired.
bool PLC_Project::runBuild()
{
    FrameHost *host = frameHost();
    if (host)
        host->beginBuild();
    const bool built = convert().isEmpty();
    if (host)
        host->endBuild();
    return built;
}

void PLC_Project::onPLCBulid(bool)
{
    runBuild();
}

// Prefers the link of a running session over the configured one. Its own results are 2 without a
// link, 128 without data and 3 when connecting throws; otherwise the link's own result is passed
// on.
int downloadConfigSection(PLC_Project *plc, const QString &section, const QByteArray &data)
{
    PLCConnect *link = plc ? (plc->activeLink ? plc->activeLink : plc->configuredLink()) : nullptr;
    if (!link)
        return 2;
    if (data.isEmpty())
        return 128;
    try {
        if (!link->connectDevice())
            link->open();
    } catch (const std::exception &) {
        return 3;
    }
    return link->downloadFile(section, data, true, true, plc->writePasswordCache);
}

bool PLC_Project::openDownloadDialog(int mode, bool hardwareRowsOnly, bool askStart)
{
    if (!IdeCommands::downloadDialog.isRegistered())
        return false;
    // An online session keeps its link once the dialog is done.
    PLCConnect *previous = activeLink;
    // During a simulation activeLink is the simulator's link. The dialog gets the configured one
    // for its run, and the session's link is put back afterwards.
    activeLink = link;
    const bool ok = IdeCommands::downloadDialog(this, mode, hardwareRowsOnly, askStart);
    activeLink = previous;
    return ok;
}

void PLC_Project::openFrameDownloadDialog(Framebase *frame)
{
    if (!frame || !IdeCommands::frameDownloadDialog.isRegistered())
        return;
    PLCConnect *previous = activeLink;
    activeLink = link;
    IdeCommands::frameDownloadDialog(this, frame);
    activeLink = previous;
}

void PLC_Project::onPLCDown(bool)
{
    openDownloadDialog(0, false, true);
}

void PLC_Project::onDownOnlyApp(bool)
{
    openDownloadDialog(1, false, true);
}

void PLC_Project::onPLCUpload(bool)
{
    openUploadDialog(0);
}

void PLC_Project::openUploadDialog(int mode)
{
    activeLink = link;
    // Emptied before the dialog opens, so that a cancelled or failed upload leaves no older
    // archive for applyUploadedProject() to import.
    uploadedProgCfg.clear();
    uploadedArchive.clear();
    if (IdeCommands::uploadDialog.isRegistered())
        IdeCommands::uploadDialog(this, mode);
    activeLink = nullptr;
}

void PLC_Project::onPLCSetting(bool)
{
    if (IdeCommands::connectionSettingsDialog.isRegistered())
        IdeCommands::connectionSettingsDialog(this);
}

// ---- Connect for debugging -------------------------------------------------------

void PLC_Project::onPLCDebug(bool)
{
    if (online)
        return;
    // Each way out below restores the cursor before it shows a box or goes online; a new early
    // return has to do the same.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    if (project)
        project->saveProject();
    activeLink = link;
    // Built before the comparison, because checkProjectSync() takes codeWords as they are at that
    // moment.
    runBuild();
    if (!activeLink) {
        QApplication::restoreOverrideCursor();
        ModernMessageBox::critical(nullptr, tr("Connection Error"), tr("No valid connection available."),
                                   QMessageBox::Ok);
        return;
    }
    bool opened = false;
    try {
        // open() is tried only when connectDevice() reports false.
        opened = activeLink->connectDevice() || activeLink->open();
    } catch (const std::exception &) {
        opened = false;
    }
    if (!opened) {
        QApplication::restoreOverrideCursor();
        ModernMessageBox::critical(nullptr, tr("connect fail"), tr("Could not connect to device"), QMessageBox::Ok);
        return;
    }
    bool programInSync = false;
    bool hardwareInSync = false;
    // A result other than 0 means that nothing is known, not that the two differ, so no download
    // is offered.
    if (checkProjectSync(programInSync, hardwareInSync) != 0) {
        QApplication::restoreOverrideCursor();
        ModernMessageBox::critical(nullptr, tr("Configuration sync failed"),
                                   tr("Could not verify project sync with the PLC; the PLC may be starting. Please "
                                      "wait and try again."),
                                   QMessageBox::Ok);
        return;
    }
    if (programInSync && hardwareInSync) {
        QApplication::restoreOverrideCursor();
        openconnect();
        return;
    }
    QApplication::restoreOverrideCursor();
    ModernMessageBox box(ModernMessageBox::Information, nullptr, tr("Project Mismatch"),
                         tr("The current project is inconsistent with the connected PLC (program and/or hardware "
                            "configuration).\nWhat would you like to do?"));
    box.addButton(tr("Skip"), QDialogButtonBox::AcceptRole);
    QPushButton *sync = box.addButton(tr("Sync and Continue"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = box.addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    box.setDefaultButton(sync);
    box.exec();
    if (box.clickedButton() == cancel)
        return;
    if (box.clickedButton() == sync) {
        // Mode 0 stands for both parts, 1 for the program and 2 for the hardware. With the program
        // in sync and the hardware not, the mode is 2 and the dialog is also asked for hardware
        // rows only.
        const int mode = !programInSync && !hardwareInSync ? 0 : (!programInSync ? 1 : 2);
        const bool synced = !IdeCommands::downloadDialog.isRegistered()
                            || IdeCommands::downloadDialog(this, mode, programInSync && !hardwareInSync, false);
        activeLink = link;
        QThread::msleep(500);
        if (!synced) {
            ModernMessageBox::warning(nullptr, tr("Sync Failed"), tr("Project synchronization failed. Please try again."),
                                      QMessageBox::Ok);
            return;
        }
    }
    openconnect();
}

// Both flags are meaningful only when 0 is returned; on any other result they stay false.
int PLC_Project::checkProjectSync(bool &programInSync, bool &hardwareInSync)
{
    programInSync = false;
    hardwareInSync = false;
    if (!activeLink)
        return 2;
    // This does more than read: writeProgCfg() also rebuilds sectionBits and may rewrite the copy
    // in the project folder.
    const QByteArray config = writeProgCfg().toUtf8();
    const QByteArray code = codeWords;
    // A PLC without the hardware configuration frame is always hardware-in-sync
    // and its "HARD" is not read.
    Framebase *hardwareFrame = findSimpleFrame(QStringLiteral("Hardwareconfig"));
    const std::optional<QByteArray> hardwareConfig = isFrameOfClass(hardwareFrame, "Hardwareconfig")
                                                         ? IdeCommands::hardwareConfigData(hardwareFrame)
                                                         : std::nullopt;
    const bool withHardware = hardwareConfig.has_value();
    const QByteArray hardware = hardwareConfig.value_or(QByteArray());
    bool configSame = false;
    bool codeSame = false;
    // Starts as true, unlike the other two, because it keeps this value when there is no hardware
    // configuration to compare.
    bool hardwareSame = true;
    PLCConnect *target = activeLink;
    // The whole sequence can run again with another password, so it begins with the first file
    // each time and stops at the first result that is not 0.
    const int result = execWithPasswordPrompt([&](const QByteArray &password) {
        int rc = target->compareFile(QStringLiteral("ProgCfg"), config, configSame, password);
        if (rc != 0)
            return rc;
        rc = target->compareFile(QStringLiteral("APP"), code, codeSame, password);
        if (rc != 0 || !withHardware)
            return rc;
        return target->compareFile(QStringLiteral("HARD"), hardware, hardwareSame, password);
    }, readPasswordCache, kReadDenied);
    if (result == -1)
        return 1;
    if (result != 0)
        return result;
    // The program counts as in sync only when configuration and code both match; a changed
    // configuration alone is enough for a mismatch.
    programInSync = configSame && codeSame;
    hardwareInSync = hardwareSame;
    return 0;
}

// ---- Download preparation and upload --------------------------------------------

int PLC_Project::prepareProgramDownload()
{
    // Answering No goes on with the empty code. The build also needs a main window, so without one
    // a Yes builds nothing.
    if (codeWords.isEmpty()) {
        QWidget *parent = mainWindowOf(this);
        if (ModernMessageBox::warning(parent, tr("Warning"),
                                      tr("Program code is empty. Do you want to build once before continuing?"),
                                      QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
                == QMessageBox::Yes
            && parent)
            runBuild();
    }
    progCfgData.clear();
    // Written after the possible build, so that the configuration belongs to the code sent with
    // it.
    progCfgData = writeProgCfg().toUtf8();
    m_placesSent = variablePlaces();
    // Asked after writeProgCfg(), which writes the peer exchange section, so that a change noted
    // during the writing is saved as well.
    if (project && project->takePeerExchangeChanged())
        project->saveProject();
    // The total in bytes: 1200 of configuration and 3000 of code give 4200.
    return progCfgData.size() + codeWords.size();
}

int PLC_Project::prepareArchiveDownload(bool projectArchive)
{
    if (project)
        project->saveProject();
    // Cleared first, so a failed build returns 0 instead of the size of an earlier archive.
    archiveData.clear();
    QByteArray built;
    const bool ok = projectArchive ? buildProjectArchive(built) : buildSourcesArchive(built);
    if (ok)
        archiveData = built;
    return archiveData.size();
}

int PLC_Project::queryProgramFileSizes()
{
    if (!activeLink)
        return 2;
    try {
        if (!activeLink->connectDevice())
            activeLink->open();
    } catch (const std::exception &) {
        return 3;
    }
    const int config = activeLink->fileSize(QStringLiteral("ProgCfg"));
    const int archive = activeLink->fileSize(QStringLiteral("APPCode"));
    activeLink->close();
    // A negative size counts as nothing: -1 for the configuration and 5000 for the archive give
    // 5000. The link is closed by now, so a following transfer has to connect again.
    return qMax(0, config) + qMax(0, archive);
}

namespace {
// The caller's buffer changes only on success. Each attempt starts with an empty buffer of its
// own, so bytes from a refused read never end up in front of the good ones.
int uploadInto(PLC_Project *plc, const QString &deviceFile, QByteArray &buffer)
{
    PLCConnect *target = plc->activeLink;
    if (!target)
        return 2;
    QByteArray received;
    int result = execWithPasswordPrompt([target, &deviceFile, &received](const QByteArray &password) {
        received.clear();
        return target->uploadFile(deviceFile, received, password);
    }, plc->readPasswordCache, kReadDenied);
    if (result == -1)
        result = 1;
    if (result == 0)
        buffer = received;
    return result;
}
} // namespace

int PLC_Project::uploadProgCfg()
{
    return uploadInto(this, QStringLiteral("ProgCfg"), uploadedProgCfg);
}

// "APPCode" is the archive of the sources, not the "APP" code that checkProjectSync() compares.
int PLC_Project::uploadAppCode()
{
    return uploadInto(this, QStringLiteral("APPCode"), uploadedArchive);
}

void PLC_Project::applyUploadedProject()
{
    if (!uploadedArchive.isEmpty())
        importUploadedArchive();
}

// Writes the archive to a temporary file, unpacks it into a temporary folder and hands the paths
// to the importer. File and folder are deleted on return, so the importer has to read or copy what
// it needs before it returns.
bool PLC_Project::importUploadedArchive()
{
    if (uploadedArchive.isEmpty())
        return false;
    QTemporaryFile file;
    if (!file.open())
        return false;
    // A short write, as on a full disk, ends the import here, so a cut-off archive is never
    // unpacked.
    if (file.write(uploadedArchive) != uploadedArchive.size() || !file.flush())
        return false;
    // Closing keeps the file on disk under its name until the object goes, so the extraction can
    // open it by that name.
    file.close();
    QTemporaryDir temp;
    if (!temp.isValid())
        return false;
    QString folder = QDir::fromNativeSeparators(temp.path());
    if (folder.endsWith('/'))
        folder.chop(1);
    // The archive comes from a device: only the checked extraction unpacks
    // it (no links, no names leaving the folder). A password-protected
    // project packs its sources with the project password.
    QStringList paths = extractArchiveFiles(file.fileName(), folder);
    // The password is tried only when the plain extraction gave no files and the project has one.
    if (paths.isEmpty() && project && !project->password.isEmpty()
        && extractAndClean(file.fileName(), folder, project->password, nullptr, nullptr, false)) {
        // This extraction reports only success, so the list of files is gathered from the folder
        // itself.
        QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            paths.append(QFileInfo(it.next()).absoluteFilePath());
    }
    if (paths.isEmpty())
        return false;
    // The last argument tells the importer whether the archive brought a PRJ/Project.xml.
    if (uploadImporter())
        uploadImporter()(this, paths, folder, QFile::exists(folder + QStringLiteral("/PRJ/Project.xml")));
    return true;
}
