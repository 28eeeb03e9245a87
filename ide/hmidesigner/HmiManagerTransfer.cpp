// The HMI project on its way to a runtime: runtime settings, the pack, its
// export, download and upload.
#include "HmiManagerFrame.h"

#include "HmiScreenEditor.h"

#include <app/FolderArchive.h>
#include <foundation/files/FileBytes.h>
#include <foundation/link/PlcFileInfo.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <foundation/widgets/WorkerWait.h>
#include <hmi-schema/HmiPackBounds.h>
#include <frames/FrameHost.h>
#include <online/device/ConnectSetDialog.h>
#include <online/link/PLCConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/UploadDialog.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <tavrel/store/HmiPluginPacker.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QHostAddress>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>

#include <exception>

namespace {

// transferPort falls back to this for a missing entry, for text that is no number, and for a
// number outside 1 to 65535.
constexpr int kDefaultTransferPort = 47891;
// An uploaded pack comes from a device: bounded like any archive we unpack.
constexpr qint64 kMaxUploadBytes = 256ll * 1024 * 1024;

// The function-local static is built at first use and handed out by reference, so
// setTransferKeyFile assigns to the very string that transferSettingsFile reads. It is one path
// for the whole process, not one for each frame.
QString &transferKeyFileOverride()
{
    static QString path;
    return path;
}

// The transfer port and the transfer key live in the same file, so an override moves both
// together.
QString transferSettingsFile()
{
    return transferKeyFileOverride().isEmpty() ? SimProcessManager::defaultTransferKeyFile()
                                               : transferKeyFileOverride();
}

// The link's connect, then its open when that failed; false when either threw.
bool connectOrOpen(PLCConnect *link)
{
    try {
        if (!link->connectDevice())
            link->open();
    } catch (const std::exception &) {
        // The exception ends here; the callers turn this false into their return code 3.
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- settings

int HmiManagerFrame::transferPort()
{
    bool ok = false;
    // A missing or non-numeric entry leaves ok false, and ok is needed to tell that apart from a
    // real number. With 47000 stored the result is 47000; with 65536 or abc stored it is the
    // default.
    const int port = readPrivateSetting(transferSettingsFile(), QStringLiteral("transfer/port")).toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : kDefaultTransferPort;
}

// Returns an empty string on success and a translated message otherwise. The range check comes
// first, so a refused port leaves the file untouched.
QString HmiManagerFrame::setTransferPort(int port)
{
    if (port <= 0 || port > 65535)
        return tr("The transfer port must be between 1 and 65535.");
    const QString path = transferSettingsFile();
    QString problem;
    // The file is made owner-only with its key first; a file open to others is never written.
    if (ensurePrivateTransferKey(path, &problem).isEmpty())
        return tr("Cannot store the transfer port: %1").arg(problem);
    {
        // The inner scope ends this object before the value is read back below. The sync call
        // makes the write happen now, because setValue alone does not yet touch the file and
        // status would have no write to report on.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("transfer/port"), port);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return tr("Cannot store the transfer port: cannot write %1").arg(path);
    }
    // The value is read back through the same lookup and range check that later callers get, so
    // what they will see is compared with what was asked for.
    if (transferPort() != port)
        return tr("Cannot store the transfer port: cannot write %1").arg(path);
    return QString();
}

// An empty key means failure. The reason is logged each time and also handed out when problem is
// given; on success problem is emptied, so no text from an earlier attempt stays in the caller's
// string.
QByteArray HmiManagerFrame::transferKey(QString *problem)
{
    QString why;
    const QByteArray key = ensurePrivateTransferKey(transferSettingsFile(), &why);
    if (key.isEmpty())
        qWarning().noquote() << "No pack transfer key:" << why;
    if (problem)
        *problem = key.isEmpty() ? why : QString();
    return key;
}

void HmiManagerFrame::setTransferKeyFile(const QString &path)
{
    // An empty path brings the default file back, since transferSettingsFile tests the override
    // for emptiness.
    transferKeyFileOverride() = path;
}

void HmiManagerFrame::setLocalUnlockPasswordTriggered()
{
    const QString password = unlockPasswordEdit->text();
    // The field is emptied before anything is checked, so the plain password stays in the widget
    // on no path. After a storage error it has to be typed again.
    unlockPasswordEdit->clear();
    if (password.isEmpty()) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), tr("Type the transfer unlock password first."),
                                  QMessageBox::Ok);
        return;
    }
    // Only the hash goes into the settings file. The call answers with the text of the problem,
    // and an empty answer means it was stored.
    const QString problem =
        writePrivateSetting(runtimePrivateSettingsPath(), transferUnlockHashName(), hmiMakeSecretHash(password));
    if (!problem.isEmpty()) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                                  tr("Cannot store the transfer unlock password: %1").arg(problem), QMessageBox::Ok);
        return;
    }
    ModernMessageBox::information(dialogParent(), QStringLiteral("HMI"),
                                  tr("The transfer unlock password of the local runtime is set. A runtime that is "
                                     "already running takes it at its next start."),
                                  QMessageBox::Ok);
}

void HmiManagerFrame::setRuntimeHost(const QString &host)
{
    // The command takes the whole settings block, so the change starts from a copy of the current
    // one; a fresh object would reset the other fields.
    HmiRuntimeSettings runtime = store.runtime();
    // Blank input means the local machine, and surrounding spaces are dropped before the host is
    // stored.
    runtime.runtimeHost = host.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : host.trimmed();
    shownRefusal(HmiSettingsCommands(store).setRuntime(runtime));
}

void HmiManagerFrame::startNewDevice(const QString &host, int httpPort)
{
    writeProject({QString(), [&](HmiProjectEdit &edit) {
        edit.runtime().runtimeHost = host.trimmed().isEmpty() ? QStringLiteral("127.0.0.1") : host.trimmed();
        // A port of 0 or below leaves the one already in the project.
        if (httpPort > 0)
            edit.runtime().runtimeHttpPort = httpPort;
    }});
    ensureStartupScreen();
}

void HmiManagerFrame::applyRuntimeEdits()
{
    // This combo stands for the whole settings page. The other page widgets, except the address
    // field, are used below without a check of their own, so they must exist whenever this one
    // does.
    if (!startupLanguageCombo)
        return;
    // Starting from the stored settings keeps the values that are not set below, such as
    // runtimeHttpPort.
    HmiRuntimeSettings runtime = store.runtime();
    // The page has no field for the profile, so applying it sets this value whatever the project
    // held before.
    runtime.targetProfile = QStringLiteral("full");
    runtime.startupLanguage = startupLanguageCombo->currentText().trimmed();
    runtime.historyLocale = historyLanguageCombo->currentText().trimmed();
    runtime.projectId = projectIdEdit->text().trimmed();
    runtime.alarmHistoryMax = alarmHistoryMaxSpin->value();
    runtime.persistAlarmHistory = keepAlarmHistoryCheck->isChecked();
    runtime.logCapacity = operationLogLimitSpin->value();
    runtime.persistLogs = keepOperationLogCheck->isChecked();
    // The item data is read, not the translated text on show. With no current item the data is
    // invalid and turns into an empty string, which ends up as the numeric keyboard.
    const QString keyboard = keyboardCombo->currentData().toString().trimmed();
    runtime.keyboard = keyboard.isEmpty() ? QStringLiteral("numeric") : keyboard;
    if (deviceAddressEdit) {
        // A half-typed address is not stored; the loopback address takes its place.
        runtime.runtimeHost = deviceAddressEdit->isComplete() ? deviceAddressEdit->getIP() : QStringLiteral("127.0.0.1");
    }
    // False means the command was refused. The canvases and the template page then stay as they
    // are, since there are no new settings to draw.
    if (!shownRefusal(HmiSettingsCommands(store).setRuntime(runtime)))
        return;
    rebuildEditorCanvases();
    refreshTemplatesPage();
    // Starting a timer that is already running begins its interval anew, so edits in quick
    // succession put the gallery refresh off instead of piling refreshes up.
    if (galleryRefreshTimer)
        galleryRefreshTimer->start();
}

// The frame is a window of its own, hidden, until the IDE docks it: a dialog
// over it would open at the screen's corner. The IDE's window carries them all.
QWidget *HmiManagerFrame::dialogParent()
{
    ProjectMag *project = ownerProject();
    // Without a project or a main window the frame itself is the only parent left.
    return project && project->mainWindow ? project->mainWindow : this;
}

void HmiManagerFrame::communicationSettingsTriggered()
{
    if (plcProject) {
        ConnectSetDialog dialog(plcProject, dialogParent());
        dialog.exec();
        return;
    }
    // The cast selects the constructor for a frame that has no PLC project behind it.
    ConnectSetDialog dialog(static_cast<QObject *>(this), dialogParent());
    dialog.exec();
}

// ---------------------------------------------------------------- the pack

HmiManagerFrame::PackSource HmiManagerFrame::packSource(const HmiProjectStore &written) const
{
    // Everything the pack needs is gathered here, so that building it later needs neither the
    // frame nor the device and can run on a worker.
    PackSource source{written, hmiRootDir(), QString(), {}};
    // Without a device the description folder and the driver paths stay empty.
    if (device) {
        source.descriptionFolder = device->descriptionFolder();
        for (const HmiDeviceDriver &driver : device->drivers)
            source.driverPaths.insert(driver.id, driver.path);
    }
    return source;
}

// The project files are written first, then checked, then joined by the drivers, which are packed
// into the folder that writePack filled. It runs on a worker under preparePack and on the window's
// thread under exportPackTriggered, so no widget may be touched here. Both out pointers must be
// valid; neither is tested for null.
bool HmiManagerFrame::buildPackFolder(PackSource source, const QString &packRoot, QString *hmiFolder, QString *error)
{
    *hmiFolder = QDir::cleanPath(packRoot + QLatin1Char('/') + source.root);
    QString saveError;
    // A pack of its own: no removed resource of the project is any business of its folder.
    if (!writePack(source.store, {}, *hmiFolder, false, &saveError)) {
        *error = tr("Failed to prepare HMI pack: %1").arg(saveError);
        return false;
    }
    // The panel refuses the whole pack for one file past its bounds; that is told here, not after the download.
    QDirIterator files(*hmiFolder, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    // The first file at fault ends the build, and one that cannot be read counts as a fault too.
    // The message names the file relative to the HMI folder, because the temporary path would mean
    // nothing to the user.
    while (files.hasNext()) {
        const QString path = files.next();
        QString fault;
        QByteArray bytes;
        if (!readFileBytes(path, bytes))
            fault = tr("cannot be read");
        else
            fault = Hmi::packJsonBoundFault(bytes);
        if (!fault.isEmpty()) {
            *error = tr("The panel would refuse the HMI: %1 holds %2, past what it reads of one file.")
                         .arg(QDir(*hmiFolder).relativeFilePath(path), fault);
            return false;
        }
    }
    // The same string carries the reason after a failure and remarks after a success, so the
    // return value alone decides which of the two it is.
    QString report;
    if (!hmiPackDrivers(source.store, *hmiFolder, source.descriptionFolder, source.driverPaths, &report)) {
        *error = report.isEmpty() ? tr("Failed to pack HMI drivers.") : report;
        return false;
    }
    // A success report is for the log only.
    if (!report.isEmpty())
        qWarning().noquote() << report;
    return true;
}

// Runs on the worker started by preparePack, so it reports through error and the returned bytes
// and shows no message itself.
QByteArray HmiManagerFrame::zippedPack(const PackSource &source, QString *error)
{
    auto fail = [error](const QString &text) {
        *error = text;
        return QByteArray();
    };
    // The folder and all it holds are deleted when this function returns, which is why the zip is
    // read into memory before that.
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return fail(tr("Failed to create temporary folder."));
    QString hmiFolder;
    QString problem;
    if (!buildPackFolder(source, temporary.path() + QStringLiteral("/pack"), &hmiFolder, &problem))
        return fail(problem);
    // The archive lies beside the pack folder, not in it, so it cannot become one of its own
    // entries.
    const QString zipPath = temporary.path() + QStringLiteral("/HMI.zip");
    if (!zipFolder(hmiFolder, zipPath))
        return fail(tr("Failed to zip HMI pack."));
    QFile zip(zipPath);
    if (!zip.open(QIODevice::ReadOnly))
        return fail(tr("Failed to read HMI pack."));
    const QByteArray bytes = zip.readAll();
    // An empty read is a failure the caller must be able to show.
    if (bytes.isEmpty())
        return fail(tr("Failed to read HMI pack."));
    // The runtime refuses a larger pack at its first record, before a byte of it is sent.
    if (bytes.size() > qint64(PackUploadInfo::MaxSize))
        return fail(tr("The panel would refuse the HMI: its pack is %1 bytes as the zip stores it, more than the %2 "
                       "it takes in one transfer.")
                        .arg(bytes.size())
                        .arg(PackUploadInfo::MaxSize));
    return bytes;
}

// The result is left in the members for the download methods: packBytes on success, packRefusal on
// failure. Both are cleared first, so a pack from an earlier attempt cannot be sent after this one
// fails.
bool HmiManagerFrame::preparePack(QString *error)
{
    packBytes.clear();
    packRefusal.clear();
    QString why;
    const std::optional<HmiProjectStore> written = writtenStore(false, &why);
    if (!written) {
        packRefusal = tr("Failed to prepare HMI pack: %1").arg(why);
        if (error)
            *error = packRefusal;
        return false;
    }
    // Built on a worker from a copy: the window goes on drawing meanwhile, the user's input dropped until it is done.
    packBytes = WorkerWait(QStringLiteral("HMI"), tr("Preparing the HMI pack…"))
                    .result(QtConcurrent::run([source = packSource(*written), &why] { return zippedPack(source, &why); }));
    // The worker wrote its reason into why through a reference, which holds because the wait above
    // ends before this function does. The pack source was gathered in the lambda's capture list,
    // on this thread, before the worker started.
    if (packBytes.isEmpty()) {
        packRefusal = why;
        if (error)
            *error = why;
    }
    return !packBytes.isEmpty();
}

// Shows the reason for a failure itself, so the caller gets no more than a size, with 0 for a
// refused pack.
int HmiManagerFrame::prepareDownloadData()
{
    packBytes.clear();
    QString error;
    const int size = preparedPackSize(&error);
    if (size <= 0)
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), error, QMessageBox::Ok);
    return size;
}

int HmiManagerFrame::preparedPackSize(QString *error)
{
    // A size, never a result code: a refused pack is 0 bytes to send.
    return preparePack(error) ? int(packBytes.size()) : 0;
}

// Sends what preparePack left in the members and prepares nothing itself, so a preparation has to
// come first. It returns 2 without a project or link, 3 when connecting threw, and otherwise a
// PLCConnect code.
int HmiManagerFrame::downloadToDevice()
{
    if (!plcProject)
        return 2;
    // A pack its preparation refused is a failed download, never one with nothing to send.
    if (!packRefusal.isEmpty())
        return PLCConnect::Error;
    // A link already in use goes before the configured one. The upload and the size query choose
    // in the same order.
    PLCConnect *link = plcProject->activeLink ? plcProject->activeLink : plcProject->configuredLink();
    if (!link)
        return 2;
    // A refusal has been ruled out above, so this is the case where no pack was prepared, for
    // instance when the download is called on its own.
    if (packBytes.isEmpty())
        return PLCConnect::FileEmpty;
    if (!connectOrOpen(link))
        return 3;
    return link->downloadFile(name(), packBytes, true, true, plcProject->writePasswordCache);
}

// Works on a link the caller has opened and neither opens nor closes it. This route sends the pack
// with the transfer key, where downloadToDevice passes the project's cached write password.
int HmiManagerFrame::downloadUsingConnect(PLCConnect *link)
{
    // A missing link and a closed one give the same code as a connect that threw in
    // downloadToDevice.
    if (!link || !link->isLinkOpen())
        return 3;
    if (!packRefusal.isEmpty())
        return PLCConnect::Error;
    if (packBytes.isEmpty())
        return PLCConnect::FileEmpty;
    return link->downloadPackFile(name(), packBytes, transferKey());
}

// With a PLC project the address comes from its configured link and the host in the runtime
// settings is not consulted. An empty result means there is no usable host, with the reason in
// error when that is given.
QString HmiManagerFrame::resolveDownloadHost(QString *error)
{
    if (!plcProject) {
        const QString host = store.runtime().runtimeHost.trimmed();
        return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
    }
    const PLCConnect *link = plcProject->configuredLink();
    if (link && link->connectionKind() == 1) {
        // value(0) gives an empty string for an empty list, and that then fails the address test
        // below instead of reading past the end.
        const QString first = link->connectParams().value(0).trimmed();
        QHostAddress address;
        // The address is parsed and not looked up, so a host name fails here. An IPv6 address does
        // parse, which is why the protocol is tested as well.
        if (address.setAddress(first) && address.protocol() == QAbstractSocket::IPv4Protocol)
            return first;
    }
    if (error)
        *error = tr("PLC+HMI download requires a PLC Ethernet address. Open PLC Communication settings and set the "
                    "IP first.");
    return QString();
}

// Probes with a real TCP connection to loopback. True says that something accepts connections on
// the port, not what it is. The call blocks for up to 300 ms while connecting and 200 ms while
// closing.
bool HmiManagerFrame::isLocalPortListening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port, QIODevice::ReadWrite);
    if (!socket.waitForConnected(300)) {
        // An attempt still pending after the wait counts as not listening and is dropped at once.
        socket.abort();
        return false;
    }
    socket.disconnectFromHost();
    // The socket may already be closed at this point, and Qt does not allow waitForDisconnected on
    // an unconnected socket.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(200);
    return true;
}

// The download and the runtime reload both end up in this dialog; only the presence of a PLC
// project changes how it is set up.
void HmiManagerFrame::openDownloadDialog()
{
    QWidget *parent = dialogParent();
    if (plcProject) {
        DownDialog dialog(this, plcProject, parent);
        dialog.setAskStartAfterDownload(false);
        dialog.exec();
        return;
    }
    // The cast selects the constructor for a frame alone. Without a PLC project the dialog is also
    // told the transfer port, read from the settings each time it opens.
    DownDialog dialog(static_cast<Framebase *>(this), parent);
    dialog.setPackTransferPort(transferPort());
    dialog.exec();
}

void HmiManagerFrame::downloadHmiTriggered()
{
    openDownloadDialog();
}

void HmiManagerFrame::reloadRuntimeTriggered()
{
    openDownloadDialog();
}

// ---------------------------------------------------------------- upload

void HmiManagerFrame::uploadHmiTriggered()
{
    // The upload runs over a link of the PLC project, so without one there is nothing to open.
    if (!plcProject)
        return;
    UploadDialog dialog(plcProject, 2, this);
    dialog.exec();
}

// Returns 2 without a link, 3 when connecting threw, and otherwise the code of the upload, where 0
// is success. The bytes only wait in uploadBytes; the project changes later, in applyUploadedData.
int HmiManagerFrame::uploadFromDevice()
{
    PLCConnect *link = plcProject ? (plcProject->activeLink ? plcProject->activeLink : plcProject->configuredLink())
                                  : nullptr;
    if (!link)
        return 2;
    if (!connectOrOpen(link))
        return 3;
    // Received into a local buffer, so a transfer that breaks off does not overwrite uploadBytes
    // with part of a pack.
    QByteArray bytes;
    const int rc = link->uploadFile(name(), bytes, plcProject->readPasswordCache);
    if (rc == 0)
        uploadBytes = bytes;
    return rc;
}

int HmiManagerFrame::queryDeviceFile()
{
    PLCConnect *link = plcProject ? (plcProject->activeLink ? plcProject->activeLink : plcProject->configuredLink())
                                  : nullptr;
    if (!link)
        return 2;
    if (!connectOrOpen(link))
        return 3;
    // A negative answer becomes 0: -1 is reported as 0 and 5000 stays 5000.
    const int size = qMax(0, link->fileSize(name()));
    link->close();
    // Bytes of an earlier upload are dropped with the new query, so applyUploadedData has nothing
    // to apply until uploadFromDevice succeeds again.
    uploadBytes.clear();
    return size;
}

// Asks, unpacks into a temporary folder, checks, and only then loads. The open project is not
// touched before takeUploadedProject, so a No or a bad archive leaves it as it was.
void HmiManagerFrame::applyUploadedData()
{
    if (uploadBytes.isEmpty())
        return;
    // No is the default button, so a stray Enter keeps the current project.
    if (ModernMessageBox::question(dialogParent(), QStringLiteral("HMI"),
                                   tr("Overwrite the current HMI project with data uploaded from the device?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return;
    const QString packRoot = temporary.path() + QStringLiteral("/pack");
    // The archive holds the content of the HMI folder without the folder itself, so index.json is
    // looked for right under uploadRoot. The folder level is added back here because
    // takeUploadedProject is given packRoot, one project root above it.
    const QString uploadRoot = QDir::cleanPath(packRoot + QLatin1Char('/') + hmiRootDir());
    QDir().mkpath(uploadRoot);
    // The checked extraction: no links, no names leaving the folder, bounded
    // sizes, all entries or none.
    QString problem;
    // The tests run from left to right, so an oversized archive is never unpacked. The limit is
    // 268435456 bytes, and a pack of exactly that size still passes. For an oversized one problem
    // stays empty and the message has no second line.
    if (uploadBytes.size() > kMaxUploadBytes || !extractZipBytes(uploadBytes, uploadRoot, &problem)
        || !QFileInfo::exists(uploadRoot + QStringLiteral("/index.json"))) {
        const QString text = tr("Uploaded HMI pack is invalid.");
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                                  problem.isEmpty() ? text : text + QLatin1Char('\n') + problem,
                                  QMessageBox::Ok);
        return;
    }
    QString error;
    if (!takeUploadedProject(packRoot, &error)) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                                  tr("Failed to load uploaded HMI: %1").arg(error),
                                  QMessageBox::Ok);
        return;
    }
    // The pages and canvases still show the project that was just replaced, so they are filled
    // again from the new one.
    refreshScreensPage();
    refreshTagGroups();
    refreshTagsPage();
    refreshConnectionsPage();
    refreshLocalesLanguageBox();
    refreshLocalesPage();
    refreshRuntimePage();
    rebuildEditorCanvases();
}

// ---------------------------------------------------------------- export

void HmiManagerFrame::exportPackTriggered()
{
    const QString target =
        QFileDialog::getSaveFileName(dialogParent(), tr("Export HMI pack"), QStringLiteral("HMI.zip"),
                                     tr("ZIP (*.zip)"));
    // An empty name means the file dialog was cancelled.
    if (target.isEmpty())
        return;
    auto warn = [this](const QString &text) {
        ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), text, QMessageBox::Ok);
    };
    // The export builds its own folder and leaves packBytes and packRefusal alone, so a pack
    // prepared for a download is still there afterwards.
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        warn(tr("Failed to create temporary folder."));
        return;
    }
    QString hmiFolder;
    QString problem;
    const std::optional<HmiProjectStore> written = writtenStore(false, &problem);
    if (!written) {
        warn(tr("Failed to prepare HMI pack: %1").arg(problem));
        return;
    }
    if (!buildPackFolder(packSource(*written), temporary.path() + QStringLiteral("/pack"), &hmiFolder, &problem)) {
        warn(problem);
        return;
    }
    // The zip writer replaces the target only when the new archive is complete.
    if (!zipFolder(hmiFolder, target)) {
        warn(tr("Failed to zip HMI pack."));
        return;
    }
    ModernMessageBox::information(dialogParent(), QStringLiteral("HMI"), tr("HMI pack exported to %1.").arg(target),
                                  QMessageBox::Ok);
}

bool HmiManagerFrame::exportCosimPackFile(const QString &path, QString *error)
{
    // The pack prepared for a download stays as it was.
    const QByteArray saved = packBytes;
    const QString savedRefusal = packRefusal;
    const bool prepared = preparePack(error);
    // preparePack reports through the two members, so its result is copied out and both are
    // restored before the first return. Testing prepared any earlier would leave a failed export's
    // refusal behind for the next download.
    const QByteArray bytes = packBytes;
    packBytes = saved;
    packRefusal = savedRefusal;
    if (!prepared)
        return false;
    // A folder that exists already is fine for mkpath. If it cannot be created, the write below
    // fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!writeFileBytes(path, bytes)) {
        if (error)
            *error = tr("Failed to write HMI pack.");
        return false;
    }
    return true;
}

void HmiManagerFrame::openPackFolderTriggered()
{
    ProjectMag *project = ownerProject();
    if (!project)
        return;
    const QString folder = QDir::cleanPath(project->folder + QLatin1Char('/') + hmiRootDir());
    // The folder is created when it does not exist yet, so there is something to open.
    QDir().mkpath(folder);
    // Without a desktop the request fails; there is nothing more to do then.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void HmiManagerFrame::openManagerTriggered()
{
    ProjectMag *project = ownerProject();
    // The host is looked up only when there is a project; without a project or a host the call
    // does nothing.
    if (FrameHost *host = project ? FrameHost::of(project->mainWindow) : nullptr)
        host->activateFrame(this, QString());
}
