// The HMI project on its way to a runtime: the pack, its download into the
// real palisade on loopback, the simulation start behind the validation
// gate, the upload take-over and the runtime settings.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "HmiPageTabs.h"
#include "HmiTransferSupport.h"

#include <app/FolderArchive.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <foundation/files/tests/FileFaults.h>
#include <foundation/zip/ZipHelper.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/UrlRecorder.h>
#include <frames/tests/Screenshot.h>
#include <online/device/ConnectSetDialog.h>
#include <foundation/link/LinkProtocol.h>
#include <LoopbackPorts.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/DownDialog.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>
#include <tavrel/model/HmiModel.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <hmidesigner/HmiProjectHistory.h>

#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QSpinBox>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <MissingPeer.h>
#include <OtherAccount.h>

namespace {

// Closes message boxes and leaves every other modal dialog (the download dialog) to run.
void closeMessageBoxes(QWidget *widget)
{
    if (qobject_cast<ModernMessageBox *>(widget))
        widget->close();
}

// The frame's download dialog, started once and closed once it ended: whether it ended in failure, and
// the boxes it showed.
bool downloadFails(HmiManagerFrame *hmi, QStringList *boxes)
{
    bool failed = false;
    QTimer closing;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (qobject_cast<ModernMessageBox *>(modal)) {
            modal->close();
            return;
        }
        auto *dialog = qobject_cast<DownDialog *>(modal);
        // The dialog comes back on top after each box: it is started once.
        if (!dialog || closing.isActive() || failed)
            return;
        // Started later: the failure's box must reach the answerer, and the dialog is closed once it ended.
        QTimer::singleShot(0, dialog, [dialog] { dialog->on_pushButton_start_clicked(); });
        QObject::connect(&closing, &QTimer::timeout, dialog, [&, dialog] {
            if (!dialog->hasFinished() || dialog->isBusy())
                return;
            closing.stop();
            failed = !dialog->finishedWithoutFailure();
            dialog->reject();
        });
        closing.start(20);
    });
    hmi->downloadHmiTriggered();
    *boxes = answerer.texts;
    return failed;
}

// A zip written by python's zipfile with an index and entries that try to leave the folder:
// "../../<stem>.txt", "/tmp/absolute-<stem>.txt" and a symbolic link; empty when python fails.
QByteArray hostileUploadZip(const QString &folder, const QString &stem)
{
    const QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".zip");
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "stem = sys.argv[2]\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('index.json', '{}')\n"
        "z.writestr('../../' + stem + '.txt', 'x')\n"
        "z.writestr('/tmp/absolute-' + stem + '.txt', 'x')\n"
        "link = zipfile.ZipInfo('link')\n"
        "link.external_attr = 0o120777 << 16\n"
        "z.writestr(link, '/etc/passwd')\n"
        "z.close()\n");
    if (QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, path, stem}) != 0)
        return {};
    return readText(path);
}

// A zip written by python's zipfile whose index names the screen Main and whose screen file holds an array.
QByteArray unreadableScreenZip(const QString &folder)
{
    const QString path = folder + QStringLiteral("/unreadable.zip");
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
        "z.writestr('index.json', '{\"schemaVersion\": 1, \"screens\": [{\"screenId\": \"Main\"}]}')\n"
        "z.writestr('screens/Main.json', '[1, 2]')\n"
        "z.close()\n");
    if (QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}) != 0)
        return {};
    return readText(path);
}

// A program named palisade in the folder that runs the shell script.
void writeFakeRuntime(const QString &folder, const QByteArray &script)
{
    writeText(folder + QStringLiteral("/palisade"), "#!/bin/sh\n" + script + "\n");
    QFile::setPermissions(folder + QStringLiteral("/palisade"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Triggers the entry of the frame's own menu.
void triggerMenuEntry(HmiManagerFrame *frame, const QString &text)
{
    std::unique_ptr<QMenu> menu(frame->buildTreeMenu());
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no menu entry " << text.toStdString();
}

// The system's temporary folder is the one given while the object lives.
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const QString &folder) : m_previous(qgetenv("TMPDIR")), m_wasSet(qEnvironmentVariableIsSet("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolderOverride()
    {
        if (m_wasSet)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_previous;
    bool m_wasSet;
};

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class HmiTransferTest : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        list = temp.path() + QStringLiteral("/Devicelist");
        HmiDevice::setDeviceListDir(list);
        writeText(list + QStringLiteral("/Panels/P7/P7.xml"),
                  R"(<HMI><HMI_DEVICE><Display width="640" height="480"/>
<Drivers><Driver id="modbus-tcp" path="drivers/modbus-tcp/{version}"/></Drivers></HMI_DEVICE></HMI>)");
        const QString library = QCoreApplication::applicationDirPath() + QStringLiteral("/drivers/tarnlink_modbus_tcp.so");
        const QString target = list + QStringLiteral("/Panels/P7/drivers/modbus-tcp/1.0.0");
        QDir().mkpath(target);
        QFile::copy(library, target + QStringLiteral("/tarnlink_modbus_tcp.so"));
        port = freePort();
        settingsFile = temp.path() + QStringLiteral("/private.ini");
        writePrivateSettings(settingsFile, key, port);
        HmiManagerFrame::setTransferKeyFile(settingsFile);
        device = new HmiDevice(project.get(), QStringLiteral("HMI_1"), QStringLiteral("Panels"), QStringLiteral("P7"), 7);
        project->appendHmiDevice(device);
        hmi = qobject_cast<HmiManagerFrame *>(device->frame);
        ASSERT_NE(hmi, nullptr);
        hmi->ensureStartupScreen();
    }
    void TearDown() override
    {
        HmiManagerFrame::setTransferKeyFile(QString());
        HmiManagerFrame::setRuntimeFolder(QString());
        HmiManagerFrame::setRuntimeWaitStep(100);
        HmiDevice::setDeviceListDir(QString());
        HmiDesignerFixture::TearDown();
    }
    // The frame's HMI simulation started; the pid of the palisade it started, 0 for none.
    // The transfer port taken just before a runtime is started on it: one free at set-up may since
    // have gone to a runtime of a test running beside this one, which the start would take for its own.
    void takePortNow()
    {
        port = freePort();
        writePrivateSettings(settingsFile, key, port);
    }
    qint64 startSimulation(bool *started, QString *error)
    {
        StartedPidCapture capture;
        *started = hmi->startLocalSimulation(error);
        return capture.pid();
    }
    void addModbusConnection(HmiManagerFrame *frame)
    {
        HmiConnection connection;
        connection.id = QStringLiteral("PLC1");
        connection.driver = QStringLiteral("modbus-tcp");
        connection.link = QStringLiteral("ethernet");
        connection.host = QStringLiteral("127.0.0.1");
        connection.port = freePort();
        hmiTestContent(frame->store).connections.append(connection);
    }

    QString list;
    QString settingsFile;
    QByteArray key = "0123456789abcdef0123456789abcdef";
    int port = 0;
    HmiDevice *device = nullptr;
    HmiManagerFrame *hmi = nullptr;
};

TEST_F(HmiTransferTest, ThePackHoldsTheProjectFilesAtItsRootWithFontAndDriver)
{
    addModbusConnection(hmi);
    QString error;
    ASSERT_TRUE(hmi->preparePack(&error)) << error.toStdString();
    const QStringList names = zipNames(hmi->preparedPack());
    expectPackLayout(names);

    // The co-simulation file: a missing folder is made, an unwritable path is refused.
    const QString cosim = temp.path() + QStringLiteral("/cosim/deeper/HMI.zip");
    ASSERT_TRUE(hmi->exportCosimPackFile(cosim, &error)) << error.toStdString();
    EXPECT_EQ(zipNames(readText(cosim)), names);
    writeText(temp.path() + QStringLiteral("/file"), "x");
    EXPECT_FALSE(hmi->exportCosimPackFile(temp.path() + QStringLiteral("/file/HMI.zip"), &error));
    EXPECT_EQ(error, "Failed to write HMI pack.");

    // An HMI of a PLC has no device folder to take a driver from.
    addModbusConnection(frame());
    ModalAnswerer answerer;
    EXPECT_FALSE(frame()->preparePack(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(frame()->preparedPack().isEmpty());
    EXPECT_EQ(frame()->prepareDownloadData(), 0) << "a refused pack is no size";
    EXPECT_EQ(answerer.texts, QStringList{"HMI|" + error}) << answerer.texts.join('\n').toStdString();
}

// A disk that fills up while the co-simulation pack is written keeps the
// pack it held.
TEST_F(HmiTransferTest, AFullDiskKeepsTheCoSimulationPack)
{
    SmallDisk disk(16 * 1024);
    if (!disk.mounted())
        QUORVANTIS_MISSING_PEER("no tmpfs could be mounted here (mounting needs root)");
    addModbusConnection(hmi);
    const QString cosim = disk.filePath(QStringLiteral("HMI.zip"));
    writeText(cosim, "previous");
    QString error;
    EXPECT_FALSE(hmi->exportCosimPackFile(cosim, &error));
    EXPECT_EQ(error, "Failed to write HMI pack.");
    EXPECT_EQ(readText(cosim), QByteArray("previous"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"HMI.zip"});
}

// A device that holds the pack unchanged answers "not modified" only when an
// unchanged project gives the same bytes every time it is packed.
TEST_F(HmiTransferTest, AnUnchangedProjectPacksToTheSameBytes)
{
    addModbusConnection(hmi);
    ASSERT_TRUE(hmi->preparePack());
    const QByteArray first = hmi->preparedPack();
    QThread::msleep(2100); // past the zip's two-second time resolution
    ASSERT_TRUE(hmi->preparePack());
    const QByteArray second = hmi->preparedPack();
    ZipHelper a;
    ZipHelper b;
    ASSERT_TRUE(a.open(first) && b.open(second));
    QStringList differing;
    for (int i = 0; i < a.entryCount(); ++i) {
        QByteArray left;
        QByteArray right;
        if (!a.readEntry(i, left) || !b.readEntry(b.findEntry(a.entryName(i)), right) || left != right)
            differing.append(a.entryName(i) + QStringLiteral(": ") + QString::fromUtf8(left.left(300)) + QStringLiteral(" | ")
                             + QString::fromUtf8(right.left(300)));
    }
    EXPECT_TRUE(differing.isEmpty()) << differing.join('\n').toStdString();
    EXPECT_TRUE(first == second);
}

TEST_F(HmiTransferTest, LinkCodesHostsAndThePortProbe)
{
    PLCEthConnect closed(QStringLiteral("127.0.0.1"), quint16(port));
    EXPECT_EQ(hmi->downloadUsingConnect(nullptr), 3);
    EXPECT_EQ(hmi->downloadUsingConnect(&closed), 3);
    EXPECT_EQ(hmi->downloadToDevice(), 2);
    EXPECT_EQ(hmi->uploadFromDevice(), 2);
    EXPECT_EQ(hmi->queryDeviceFile(), 2);
    {
        // An open link and nothing prepared: "empty", and not a byte sent.
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        PLCEthConnect open(QStringLiteral("127.0.0.1"), listener.serverPort());
        ASSERT_TRUE(open.open());
        ASSERT_TRUE(waitFor([&] { return listener.hasPendingConnections(); }, 10000));
        QTcpSocket *peer = listener.nextPendingConnection();
        EXPECT_EQ(hmi->downloadUsingConnect(&open), 128);
        QCoreApplication::processEvents();
        EXPECT_EQ(peer->bytesAvailable(), 0);
        open.close();
    }

    // A device's host, trimmed, or loopback; a PLC needs an IPv4 address on Ethernet.
    hmi->setRuntimeHost(QStringLiteral("  10.0.0.7 "));
    QString error;
    EXPECT_EQ(hmi->resolveDownloadHost(&error), "10.0.0.7");
    hmi->setRuntimeHost(QString());
    EXPECT_EQ(hmi->resolveDownloadHost(&error), "127.0.0.1");
    EXPECT_TRUE(error.isEmpty());
    const QString refusal = "PLC+HMI download requires a PLC Ethernet address. Open PLC Communication settings and set "
                            "the IP first.";
    for (const char *address : {"192.168.1.5", "plc.local"}) {
        delete plc->link;
        plc->link = new PLCEthConnect(QLatin1String(address), 47890);
        error.clear();
        const QString host = frame()->resolveDownloadHost(&error);
        if (QLatin1String(address) == QLatin1String("plc.local")) {
            EXPECT_TRUE(host.isEmpty());
            EXPECT_EQ(error, refusal);
        } else {
            EXPECT_EQ(host, "192.168.1.5");
        }
    }

    EXPECT_FALSE(HmiManagerFrame::isLocalPortListening(quint16(port)));
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    EXPECT_TRUE(HmiManagerFrame::isLocalPortListening(listener.serverPort()));
    ASSERT_TRUE(waitFor([&] { return listener.hasPendingConnections(); }, 10000));
    QTcpSocket *accepted = listener.nextPendingConnection();
    ASSERT_TRUE(waitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }, 10000));
    EXPECT_EQ(accepted->bytesAvailable(), 0);
}

TEST_F(HmiTransferTest, DownloadsReachTheRuntimeOnlyUnderItsKey)
{
    ASSERT_TRUE(hmi->preparePack());
    Panel panel(temp.path() + QStringLiteral("/panel"), hmi->preparedPack(), port, key);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).toStdString();

    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    ASSERT_TRUE(hmi->ensureLocalRuntime(&error)) << error.toStdString();
    EXPECT_EQ(answerer.dialogs, 0); // already listening: no progress dialog
    ASSERT_TRUE(hmi->downloadToLocalSimulation(true, true, &error)) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("FILE_TR saved")) >= 1; }))
        << readText(panel.log).toStdString();
    // The same pack again is still a success.
    ASSERT_TRUE(hmi->downloadToLocalSimulation(true, true, &error)) << error.toStdString();

    // Under another key the runtime refuses the pack and the download fails.
    writePrivateSettings(settingsFile, "another-key", port);
    EXPECT_FALSE(hmi->downloadToLocalSimulation(true, true, &error)) << readText(panel.log).right(1500).toStdString() << hmi->preparedPack().size();
    // The runtime's refusal is one status byte: the IDE says what it can tell from it.
    EXPECT_EQ(error, "HMI download to local simulation failed: The runtime refused the pack's file information without "
                     "a reason; it does so when its transfer key is not the IDE's.");
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("authentication failed")) >= 1; }))
        << readText(panel.log).toStdString();
}

// A runtime that goes away in the middle of a pack (killed once it has taken a quarter of a mebibyte): the
// download fails and says how far the pack came, not just that it failed.
TEST_F(HmiTransferTest, ARuntimeClosingMidPackIsToldWithTheBytesItTook)
{
    // Texts that do not compress make a pack of some mebibytes, sent in many chunks.
    HmiScreenEditor *editor = hmi->ensureStartupScreen();
    HmiDocument document = editor->currentDocument();
    QRandomGenerator random(182);
    for (int i = 0; i < 24; ++i) {
        HmiElement label = testElement(QStringLiteral("L%1").arg(i), QStringLiteral("Label"), 10, 10 + 16 * i);
        QByteArray noise(96 * 1024, Qt::Uninitialized);
        for (char &byte : noise)
            byte = char(random.bounded(256));
        label.props.insert(QStringLiteral("text"), QString::fromLatin1(noise.toBase64()));
        document.elements.append(label);
    }
    editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
    ASSERT_TRUE(hmi->preparePack());
    const int packSize = hmi->preparedPack().size();
    ASSERT_GT(packSize, 2 << 20);

    Panel panel(temp.path() + QStringLiteral("/panel"), QByteArray(), port, key);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    // The runtime logs what it took at each quarter mebibyte: gone after the first of them.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (countOf(panel.log, QStringLiteral("FILE_TR received ")) >= 2 && panel.process.state() != QProcess::NotRunning)
            panel.process.kill();
    });
    watch.start(1);
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    EXPECT_FALSE(hmi->downloadToLocalSimulation(true, true, &error));
    watch.stop();
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^HMI download to local simulation failed: The runtime closed the connection "
                                          "after (\\d+) of (\\d+) bytes\\.$"))
            .match(error);
    ASSERT_TRUE(told.hasMatch()) << error.toStdString() << "\n" << readText(panel.log).right(1500).toStdString();
    EXPECT_EQ(told.captured(2).toInt(), packSize);
    EXPECT_GE(told.captured(1).toInt(), 200 * 1024);
    EXPECT_LT(told.captured(1).toInt(), packSize);
}

namespace {

// A pack whose one screen file is past 16 MB, written by python's zipfile stored or deflated.
QByteArray oversizedScreenPack(const QString &folder, bool deflated)
{
    const QString path = folder + QStringLiteral("/big-pack.zip");
    const QString script = QStringLiteral(
        "import sys, zipfile\n"
        "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED if sys.argv[2] == '1' else zipfile.ZIP_STORED)\n"
        "z.writestr('index.json', '{\"schemaVersion\":1,\"screens\":[{\"screenId\":\"Big\",\"file\":\"screens/Big.json\"}]}')\n"
        "z.writestr('screens/Big.json', '{\"screenId\":\"Big\",\"elements\":[],\"pad\":\"' + 'x' * 16777216 + '\"}')\n"
        "z.close()\n");
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"),
                          {QStringLiteral("-c"), script, path, deflated ? QStringLiteral("1") : QStringLiteral("0")})
        != 0)
        return {};
    return readText(path);
}

} // namespace

// The runtime answers a download once the pack has loaded: a pack it refuses at load is a failed download that
// carries the runtime's reason and is not sent again; a good pack on the same
// connection, and the designer's own download, still succeed.
TEST_F(HmiTransferTest, APackTheRuntimeRefusesAtLoadFailsTheDownloadWithItsReason)
{
    ASSERT_TRUE(hmi->preparePack());
    const QByteArray good = hmi->preparedPack();
    takePortNow();
    Panel panel(temp.path() + QStringLiteral("/panel"), good, port, key);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).toStdString();

    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(link.open());
    // Stored, the screen's file is refused for its size; deflated, the archive for what it unpacks to.
    const struct
    {
        bool deflated;
        QStringList reason;
    } refused[] = {
        {false, {QStringLiteral("screens/Big.json refused: "), QStringLiteral("more than 16777216")}},
        {true, {QStringLiteral("refused: archive of "), QStringLiteral("more than 100 times its size")}},
    };
    int saved = 0;
    for (const auto &pack : refused) {
        SCOPED_TRACE(pack.deflated ? "deflated" : "stored");
        const QByteArray big = oversizedScreenPack(temp.path(), pack.deflated);
        ASSERT_FALSE(big.isEmpty());
        EXPECT_EQ(link.downloadPackFile(QStringLiteral("HMI"), big, key), int(Link::ResultReturnError))
            << readText(panel.log).right(3000).toStdString();
        const QString reason = link.lastRefusalReason();
        for (const QString &part : pack.reason)
            EXPECT_TRUE(reason.contains(part)) << reason.toStdString();
        EXPECT_EQ(countOf(panel.log, QStringLiteral("FILE_TR saved")), ++saved) << "a refusal is not sent again";
    }

    EXPECT_EQ(link.downloadPackFile(QStringLiteral("HMI"), good, key), int(Link::ResultOk))
        << readText(panel.log).right(3000).toStdString();
    EXPECT_TRUE(link.lastRefusalReason().isEmpty());
    EXPECT_EQ(panel.packsLoaded(), 2) << "the answer came once the pack had loaded";
    link.close();

    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    EXPECT_TRUE(hmi->downloadToLocalSimulation(true, true, &error)) << error.toStdString();
    EXPECT_EQ(panel.packsLoaded(), 3) << readText(panel.log).right(3000).toStdString();
}

// Beside a peer that knocks every 2 ms (holding its connections or closing each at once), one that keeps sending frames with a bad check, a silent one and one
// that sends a frame of a mebibyte, each reopening what the runtime closes, the IDE's signed downloads get
// through; the connections that sent nothing valid are summarised, not told two lines each.
TEST_F(HmiTransferTest, SignedDownloadsGetThroughBesidePeersThatHoldThePort)
{
    ASSERT_TRUE(hmi->preparePack());
    takePortNow();
    Panel panel(temp.path() + QStringLiteral("/panel"), hmi->preparedPack(), port, key);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).toStdString();
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    ASSERT_TRUE(hmi->ensureLocalRuntime(&error)) << error.toStdString();
    constexpr int kDownloads = 4;
    int saved = 0;
    for (const char *mode : {"knock", "rotate", "keep", "silent", "long"}) {
        SCOPED_TRACE(mode);
        QProcess peer;
        peer.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/transfer_peer.py"),
                    QString::number(port), QString::fromLatin1(mode), QStringLiteral("300")});
        ASSERT_TRUE(waitFor([&] { return peer.canReadLine() || peer.state() == QProcess::NotRunning; }, 30000));
        ASSERT_EQ(peer.readLine().trimmed(), QByteArray("ready"));
        int through = 0;
        QStringList refused;
        for (int i = 0; i < kDownloads; ++i) {
            if (hmi->downloadToLocalSimulation(true, true, &error))
                ++through;
            else
                refused.append(error);
        }
        saved += through;
        EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("FILE_TR saved")) == saved; }))
            << readText(panel.log).toStdString();
        peer.terminate();
        EXPECT_TRUE(peer.waitForFinished(10000));
        EXPECT_EQ(through, kDownloads) << refused.join(QLatin1Char('\n')).toStdString() << "\n"
                                       << peer.readAllStandardOutput().toStdString()
                                       << readText(panel.log).right(6000).toStdString();
    }
    EXPECT_TRUE(countOf(panel.log, QStringLiteral("sent nothing valid")) > 0);
    // Each download names its client and its leaving; the peers' hundreds of connections are summarised.
    EXPECT_LT(countOf(panel.log, QStringLiteral("FILE_TR client")), 2 * 4 * kDownloads + 30);
}

// Newcomers of the IDE's own account, all alike to the runtime, take the places of the oldest that wait: arriving
// while the runtime is held (a loaded machine), they close the waiting download's connection before the runtime
// read its signed record, after its challenge came or before it went out. The download goes through on a
// connection of its own.
TEST_F(HmiTransferTest, ADownloadWhosePlaceNewcomersTookBeforeItsRecordWasReadGoesThroughOnANewConnection)
{
    ASSERT_TRUE(hmi->preparePack());
    takePortNow();
    Panel panel(temp.path() + QStringLiteral("/panel"), hmi->preparedPack(), port, key);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).toStdString();
    const pid_t runtime = pid_t(panel.process.processId());
    int loaded = 1;
    for (const bool challengeCame : {true, false}) {
        SCOPED_TRACE(challengeCame ? "after its challenge came" : "before its challenge went out");
        // Served first and silent: the download waits for its place.
        QTcpSocket served;
        served.connectToHost(QHostAddress::LocalHost, quint16(port));
        ASSERT_TRUE(served.waitForConnected(5000));
        ASSERT_TRUE(served.waitForReadyRead(5000)) << "its challenge";
        PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
        if (challengeCame) {
            ASSERT_TRUE(link.open());
            QTest::qWait(1000);
        }
        ASSERT_EQ(::kill(runtime, SIGSTOP), 0);
        if (!challengeCame) {
            ASSERT_TRUE(link.open());
        }
        // Twice the places one peer may hold waiting, all newer than the download's.
        std::vector<std::unique_ptr<QTcpSocket>> newcomers;
        for (int i = 0; i < 16; ++i) {
            newcomers.push_back(std::make_unique<QTcpSocket>());
            newcomers.back()->connectToHost(QHostAddress::LocalHost, quint16(port));
            EXPECT_TRUE(newcomers.back()->waitForConnected(5000));
        }
        // Let go while the download waits for its challenge or the answer to its record.
        std::thread resume([runtime] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            ::kill(runtime, SIGCONT);
        });
        const int status = link.downloadPackFile(QStringLiteral("HMI"), hmi->preparedPack(), key);
        resume.join();
        ASSERT_EQ(status, int(Link::ResultOk)) << link.lastFailureReason().toStdString() << "\n"
                                               << readText(panel.log).right(3000).toStdString();
        EXPECT_TRUE(waitFor([&] { return panel.packsLoaded() == loaded + 1; }))
            << readText(panel.log).right(3000).toStdString();
        loaded = panel.packsLoaded();
        EXPECT_EQ(countOf(panel.log, QStringLiteral("FILE_TR saved")), loaded - 1);
    }
}

namespace {

// A relay on 127.0.0.1 between the IDE and a runtime's transfer port that passes every connection through, one at a
// time, and counts them. Cutting, it cuts the first one whose sender's end of a download (the end frame) it passed:
// the runtime takes the end, its answer never reaches the sender.
class TransferRelay
{
public:
    enum Mode { PassesAll, CutsTheFirstEnd };
    TransferRelay(int runtimePort, Mode mode) : m_runtimePort(runtimePort), m_cutsNoMore(mode == PassesAll)
    {
        m_listener = QuorvantisTest::listenOnLoopback(&m_port);
        if (m_listener < 0)
            return;
        m_thread = std::thread([this] { run(); });
    }
    ~TransferRelay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    int port() const { return m_port; }
    bool cut() const { return m_didCut; }
    int connections() const { return m_connections; }

private:
    void run()
    {
        int sender = -1;
        int runtime = -1;
        QByteArray frames;
        const auto drop = [&] {
            for (int *fd : {&sender, &runtime})
                if (*fd >= 0)
                    ::close(std::exchange(*fd, -1));
            frames.clear();
        };
        while (!m_stop) {
            pollfd fds[3] = {{m_listener, POLLIN, 0}, {sender, POLLIN, 0}, {runtime, POLLIN, 0}};
            if (::poll(fds, 3, 20) <= 0)
                continue;
            if (fds[0].revents & POLLIN) {
                drop();
                sender = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                runtime = QuorvantisTest::connectToLoopback(m_runtimePort);
                ++m_connections;
                continue;
            }
            char chunk[65536];
            if (fds[2].revents & (POLLIN | POLLHUP)) {
                const ssize_t n = ::recv(runtime, chunk, sizeof chunk, 0);
                if (n <= 0 || ::send(sender, chunk, size_t(n), MSG_NOSIGNAL) != n)
                    drop();
                continue;
            }
            if (!(fds[1].revents & (POLLIN | POLLHUP)))
                continue;
            const ssize_t n = ::recv(sender, chunk, sizeof chunk, 0);
            if (n <= 0 || ::send(runtime, chunk, size_t(n), MSG_NOSIGNAL) != n) {
                drop();
                continue;
            }
            frames.append(chunk, int(n));
            while (frames.size() >= kLinkHeaderSize) {
                const auto *head = reinterpret_cast<const quint8 *>(frames.constData());
                const qint64 whole = qint64(kLinkFrameOverhead) + linkBe32(head + 4);
                if (frames.size() < whole)
                    break;
                const bool end = linkBe16(head + 2) == Link::FileDownloadComplete;
                frames.remove(0, int(whole));
                if (end && !m_cutsNoMore) {
                    m_cutsNoMore = true;
                    m_didCut = true;
                    // The runtime has the end before the sender's side closes.
                    QThread::msleep(50);
                    drop();
                    break;
                }
            }
        }
        drop();
    }

    int m_runtimePort;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutsNoMore;
    std::atomic<bool> m_didCut{false};
    std::atomic<int> m_connections{0};
    std::thread m_thread;
};

// A handler of the modals of a download dialog left open once it ended: each box is pressed OK, the dialog is closed
// once it ended; with QUORVANTIS_SCREENSHOTS both are kept, as name and name-box.
std::function<void(QWidget *)> pressOkAndCloseTheEndedDialog(QTimer &closing, const QString &name)
{
    return [&closing, name](QWidget *modal) {
        auto *dialog = qobject_cast<DownDialog *>(modal);
        if (!dialog) {
            saveScreenshot(modal, QStringLiteral("screenshots"), name + QStringLiteral("-box"));
            answerWith(QDialogButtonBox::Ok)(modal);
            return;
        }
        QObject::connect(&closing, &QTimer::timeout, dialog, [&closing, dialog, name] {
            if (!dialog->hasFinished() || dialog->isBusy())
                return;
            closing.stop();
            saveScreenshot(dialog, QStringLiteral("screenshots"), name);
            dialog->reject();
        });
        closing.start(20);
    };
}

// A client that holds the runtime's transfer under way: it announced a pack, signed for its challenge under the key
// when there is one, and sends nothing more.
class UploadUnderWay
{
public:
    UploadUnderWay(int port, const QByteArray &key)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, quint16(port));
        QByteArray in;
        const auto frame = [&in] {
            const int whole = linkFrameDeclaredLength(in, 64);
            return whole > 0 && in.size() >= whole;
        };
        if (!m_socket.waitForConnected(5000) || !waitFor([&] { in += m_socket.readAll(); return frame(); }, 10000))
            return;
        PackUploadInfo info;
        info.size = 4096;
        info.md5 = QByteArray(16, '\x5a');
        info.attributes = PackUploadInfo::AttrMd5;
        info.name = "HMI";
        info.challenge = in.mid(kLinkHeaderSize, PackUploadInfo::ChallengeSize);
        in.remove(0, linkFrameDeclaredLength(in, 64));
        m_socket.write(linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, info.encode(key)));
        m_socket.flush();
        m_announced = waitFor([&] { in += m_socket.readAll(); return frame(); }, 10000)
                      && in == linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, QByteArray(1, '\0'));
    }
    bool announced() const { return m_announced; }

private:
    QTcpSocket m_socket;
    bool m_announced = false;
};

// Writes a file in place with the bytes it holds every 20 ms while it holds them, its times kept, as another road
// writing the pack folder might: the file's stamp never settles, and a reader sees the same bytes throughout.
class InPlaceRewriter
{
public:
    InPlaceRewriter(const QString &path, const QByteArray &bytes)
        : m_thread([this, name = QFile::encodeName(path), bytes] { run(name, bytes); })
    {
    }
    ~InPlaceRewriter()
    {
        m_stop = true;
        m_thread.join();
    }
    int rewrites() const { return m_rewrites; }

private:
    void run(const QByteArray &name, const QByteArray &bytes)
    {
        while (!m_stop) {
            const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            struct stat status {};
            if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size == bytes.size()) {
                const timespec times[2] = {status.st_atim, status.st_mtim};
                if (::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() && ::futimens(fd, times) == 0)
                    ++m_rewrites;
            }
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rewrites{0};
    std::thread m_thread;
};

} // namespace

// A download whose end the runtime took while the connection was cut before its answer came, signed or not: the
// IDE sees the closed connection at once, announces the pack again on a new one, which the runtime answers with
// the pack it holds, and the download succeeds; the pack is stored and loaded once. So too where the pack's file
// is written in place with its own bytes as it is saved, its stamp never vouching for it: its bytes decide.
TEST_F(HmiTransferTest, ADownloadWhoseEndAnswerIsCutAsksWhatTheRuntimeHoldsAndLoadsItOnce)
{
    ASSERT_TRUE(hmi->preparePack());
    const struct
    {
        const char *name;
        bool signedPack;
        bool rewritten;
    } cases[] = {
        {"under a transfer key", true, false},
        {"without a key", false, false},
        {"under a transfer key, its file rewritten with its own bytes", true, true},
        {"without a key, its file rewritten with its own bytes", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        takePortNow();
        const QByteArray transferKey = c.signedPack ? key : QByteArray();
        Panel panel(temp.path() + QStringLiteral("/panel-") + QString::number(&c - cases), QByteArray(), port,
                    transferKey);
        ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
        std::unique_ptr<InPlaceRewriter> rewriter;
        if (c.rewritten)
            rewriter = std::make_unique<InPlaceRewriter>(panel.slot + QStringLiteral("/HMI"), hmi->preparedPack());
        TransferRelay relay(port, TransferRelay::CutsTheFirstEnd);
        ASSERT_GT(relay.port(), 0);
        PLCEthConnect link(QStringLiteral("127.0.0.1"), relay.port());
        QElapsedTimer took;
        took.start();
        const int status = link.downloadPackFile(QStringLiteral("HMI"), hmi->preparedPack(), transferKey);
        EXPECT_EQ(status, int(Link::ResultOk)) << link.lastFailureReason().toStdString() << "\n"
                                               << readText(panel.log).right(3000).toStdString();
        EXPECT_TRUE(relay.cut());
        // Far from the end's whole wait.
        EXPECT_LT(took.elapsed(), 45000);
        EXPECT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).right(3000).toStdString();
        QTest::qWait(500);
        EXPECT_EQ(panel.packsLoaded(), 1);
        EXPECT_EQ(countOf(panel.log, QStringLiteral("FILE_TR saved")), 1) << readText(panel.log).right(3000).toStdString();
        EXPECT_GE(countOf(panel.log, QStringLiteral("FILE_TR info: the pack size=")), 1);
        if (rewriter) {
            EXPECT_GT(rewriter->rewrites(), 0);
        }
    }
}

// A runtime that refuses a download says why: at the door (an upload of another client under way; without a key, a
// client of another account) in place of the challenge, at the record (another key, none where it holds one) in its
// answer. The download fails on its first connection and names the reason, through the download dialog alike; once
// the runtime is free, the same link downloads on a new connection.
TEST_F(HmiTransferTest, ADownloadTheRuntimeRefusesFailsOnItsFirstConnectionAndSaysWhy)
{
    ASSERT_TRUE(hmi->preparePack());
    const QString wrongKey = QStringLiteral("The runtime refused the pack's file information without a reason; it does "
                                            "so when its transfer key is not the IDE's.");
    const QString busy = QStringLiteral("The runtime refused the connection: a transfer is active.");
    const QString account = QStringLiteral("The runtime refused the connection: uid %1 is not the runtime's "
                                           "account and no transfer key is set.")
                                .arg(::geteuid());
    const QuorvantisTest::OtherAccount other;
    const struct
    {
        const char *name;
        QByteArray runtimeKey;
        QByteArray downloadKey;
        bool uploadUnderWay;
        bool otherAccount;
        int status;
        QString reason;
    } cases[] = {
        {"under another key", key, "another-key", false, false, Link::ResultError, wrongKey},
        {"without a key, the runtime holding one", key, QByteArray(), false, false, Link::ResultError, wrongKey},
        {"beside an upload under way", key, key, true, false, Link::ResultFileBusy, busy},
        {"beside an upload under way, neither holding a key", QByteArray(), QByteArray(), true, false,
         Link::ResultFileBusy, busy},
        {"from another account, without a key", QByteArray(), QByteArray(), false, true, Link::ResultWriteDenied,
         account},
        {"from another account, a key on the IDE's side only", QByteArray(), key, false, true,
         Link::ResultWriteDenied, account},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherAccount && !other.available()) {
            ADD_FAILURE() << "no second account: " << other.problem().toStdString();
            continue;
        }
        takePortNow();
        writePrivateSettings(settingsFile, c.downloadKey, port);
        std::unique_ptr<QuorvantisTest::OtherAccountFolder> reachable;
        QString root = temp.path() + QStringLiteral("/panel-") + QString::number(&c - cases);
        if (c.otherAccount) {
            reachable = std::make_unique<QuorvantisTest::OtherAccountFolder>(other);
            ASSERT_TRUE(reachable->problem().isEmpty()) << reachable->problem().toStdString();
            root = reachable->path() + QStringLiteral("/panel");
        }
        Panel panel(root, hmi->preparedPack(), port, c.runtimeKey, 0, c.otherAccount ? &other : nullptr);
        ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
        std::unique_ptr<UploadUnderWay> holder;
        if (c.uploadUnderWay) {
            holder = std::make_unique<UploadUnderWay>(port, c.runtimeKey);
            ASSERT_TRUE(holder->announced()) << readText(panel.log).toStdString();
        }
        // The download dialog, left open once it ended, tells the user in a box.
        QTimer closing;
        ModalAnswerer answerer(
            pressOkAndCloseTheEndedDialog(closing, QStringLiteral("hmi-download-refused-%1").arg(&c - cases)));
        QString error;
        EXPECT_FALSE(hmi->downloadToLocalSimulation(true, false, &error));
        EXPECT_EQ(error, QStringLiteral("HMI download to local simulation failed: ") + c.reason);
        EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("HMI|") + c.reason});

        TransferRelay relay(port, TransferRelay::PassesAll);
        ASSERT_GT(relay.port(), 0);
        PLCEthConnect link(QStringLiteral("127.0.0.1"), relay.port());
        ASSERT_TRUE(link.open());
        EXPECT_EQ(link.downloadPackFile(QStringLiteral("HMI"), hmi->preparedPack(), c.downloadKey), c.status)
            << readText(panel.log).right(3000).toStdString();
        EXPECT_EQ(link.lastFailureReason(), c.reason);
        EXPECT_EQ(relay.connections(), 1);
        EXPECT_EQ(countOf(panel.log, QStringLiteral("FILE_TR saved")), 0) << readText(panel.log).toStdString();
        if (!holder)
            continue;
        // The upload gone, the same link downloads at once on a new connection, nothing of the refused one taken.
        holder.reset();
        ASSERT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("FILE_TR client disconnected")) >= 1; }));
        EXPECT_EQ(link.downloadPackFile(QStringLiteral("HMI"), hmi->preparedPack(), c.downloadKey), int(Link::ResultOk))
            << link.lastFailureReason().toStdString() << "\n" << readText(panel.log).right(3000).toStdString();
        EXPECT_EQ(relay.connections(), 2);
        EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("FILE_TR saved")) == 1; }));
    }
}

// A listener on the transfer port that refuses every connection with a reason in markup (a link, a bold word): the
// download dialog's box shows the words it sent, not a link to follow.
TEST_F(HmiTransferTest, ARefusalsReasonIsShownAsTheTextItCameAsNeverAsMarkup)
{
    ASSERT_TRUE(hmi->preparePack());
    const QByteArray reason = "<b>update</b> the runtime at <a href=\"http://127.0.0.1:9/\">its page</a>";
    QTcpServer refuser;
    ASSERT_TRUE(refuser.listen(QHostAddress::LocalHost));
    QObject::connect(&refuser, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *socket = refuser.nextPendingConnection())
            socket->write(
                linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, char(Link::ResultFileBusy) + reason));
    });
    for (const QByteArray &downloadKey : {key, QByteArray()}) {
        SCOPED_TRACE(downloadKey.isEmpty() ? "without a key" : "under a key");
        writePrivateSettings(settingsFile, downloadKey, refuser.serverPort());
        QTimer closing;
        ModalAnswerer answerer(pressOkAndCloseTheEndedDialog(closing, QStringLiteral("hmi-download-markup")));
        QString error;
        EXPECT_FALSE(hmi->downloadToLocalSimulation(true, false, &error));
        const QString told = QStringLiteral("HMI|The runtime refused the connection: %1.").arg(QString::fromUtf8(reason));
        EXPECT_EQ(answerer.texts, QStringList{told});
    }
}

TEST_F(HmiTransferTest, ExportReplacesAnOldPackAndACancelledChoiceWritesNothing)
{
    addModbusConnection(hmi);
    const QString target = temp.path() + QStringLiteral("/out/HMI.zip");
    writeText(target, "an older pack");
    {
        DialogSteps steps({[](QDialog *dialog) { dialog->reject(); }});
        hmi->exportPackTriggered();
        EXPECT_EQ(steps.dialogs, 1);
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(readText(target), "an older pack");
    {
        // The packer's success report goes to the log, not into a box.
        DialogSteps steps({chooseFile(target)});
        hmi->exportPackTriggered();
        EXPECT_EQ(steps.answerer.texts, QStringList{"HMI|HMI pack exported to " + target + "."});
    }
    expectPackLayout(zipNames(readText(target)));
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/out")).entryList(QDir::Files), QStringList{"HMI.zip"});
}

TEST_F(HmiTransferTest, AnUnreachableRuntimeIsNamedAndUploadIsNotOfferedToAPanel)
{
    hmi->setRuntimeHost(QStringLiteral("127.0.0.1"));
    QStringList boxes;
    EXPECT_TRUE(downloadFails(hmi, &boxes));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("HMI|Cannot connect to HMI runtime at 127.0.0.1:%1.").arg(port)});

    // A panel's own frame has no PLC to upload from.
    ModalAnswerer none;
    hmi->uploadHmiTriggered();
    EXPECT_EQ(none.dialogs, 0);
    EXPECT_TRUE(none.texts.isEmpty());
}

TEST_F(HmiTransferTest, ValidateCountsEveryWarningAndListsTwenty)
{
    for (int i = 0; i < 25; ++i) {
        HmiTag tag;
        tag.id = QStringLiteral("Speed%1").arg(i);
        tag.kind = QStringLiteral("plc");
        hmiTestContent(hmi->store).tags.append(tag);
    }
    const QStringList warnings = hmi->validationWarnings(QString());
    ASSERT_EQ(warnings.size(), 25) << warnings.join('\n').toStdString();
    ModalAnswerer answerer;
    hmi->validateProjectTriggered();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(),
              QStringLiteral("HMI|Validation found 25 issue(s):\n") + QStringList(warnings.mid(0, 20)).join('\n'));
    // Warnings alone leave the simulation free to start.
    QString error;
    EXPECT_FALSE(hmi->simulationContractBlocks(&error)) << error.toStdString();
}

TEST_F(HmiTransferTest, AListenerThatDoesNotSpeakThePackTransferIsNoSuccess)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, quint16(port)));
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(hmi->startLocalSimulation(&error));
    const qint64 waited = clock.elapsed();
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^HMI download to local simulation failed: The runtime did not answer within "
                                          "(\\d+\\.\\d) s\\.$"))
            .match(error);
    ASSERT_TRUE(told.hasMatch()) << error.toStdString();
    // The time told is the time waited for the answer, within the whole download's.
    EXPECT_GT(told.captured(1).toDouble(), 1.0);
    EXPECT_LE(told.captured(1).toDouble() * 1000, double(waited));
}

// The IDE looks whether the runtime's port listens before a download (a connection opened and closed without a
// byte): the runtime tells it as a probe at debug level, never as a client refused; one that sent a stray byte
// still is.
TEST_F(HmiTransferTest, TheIdesPortProbeIsToldAsAProbeAndNoRefusal)
{
    ASSERT_TRUE(hmi->preparePack());
    const QByteArray level = qgetenv("HMI_LOG_LEVEL");
    qputenv("HMI_LOG_LEVEL", "debug");
    Panel panel(temp.path() + QStringLiteral("/panel"), hmi->preparedPack(), port, key);
    if (level.isNull())
        qunsetenv("HMI_LOG_LEVEL");
    else
        qputenv("HMI_LOG_LEVEL", level);
    ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
    ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() == 1; })) << readText(panel.log).toStdString();

    // Probes beside a client the runtime serves wait behind it; the served one then leaves without a byte too.
    QTcpSocket served;
    served.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(served.waitForConnected(10000));
    ASSERT_TRUE(served.waitForReadyRead(10000)); // its challenge: it is served
    constexpr int kProbes = 3;
    for (int i = 0; i < kProbes; ++i)
        EXPECT_TRUE(HmiManagerFrame::isLocalPortListening(quint16(port)));
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("closed without sending: a port probe")) == kProbes; }))
        << readText(panel.log).toStdString();
    served.disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("closed without sending: a port probe")) == kProbes + 1; }))
        << readText(panel.log).toStdString();
    for (int i = 0; i < kProbes; ++i)
        EXPECT_TRUE(HmiManagerFrame::isLocalPortListening(quint16(port)));
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("closed without sending: a port probe")) == 2 * kProbes + 1; }))
        << readText(panel.log).toStdString();
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    ASSERT_TRUE(hmi->downloadToLocalSimulation(true, true, &error)) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("FILE_TR saved")) >= 1; }))
        << readText(panel.log).toStdString();
    EXPECT_EQ(countOf(panel.log, QStringLiteral("sent nothing valid")), 0) << readText(panel.log).toStdString();

    QTcpSocket stray;
    stray.connectToHost(QHostAddress::LocalHost, quint16(port));
    ASSERT_TRUE(stray.waitForConnected(10000));
    stray.write("x");
    ASSERT_TRUE(stray.waitForBytesWritten(10000));
    stray.disconnectFromHost();
    EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("sent nothing valid")) == 1; }))
        << readText(panel.log).toStdString();
}

TEST_F(HmiTransferTest, TheSimulationGateCountsBlockingErrors)
{
    QString error;
    EXPECT_FALSE(hmi->simulationContractBlocks(&error));
    // Soft warnings only: validation still lists them, the start is not blocked.
    HmiTag tag;
    tag.id = QStringLiteral("Speed");
    tag.kind = QStringLiteral("plc");
    hmiTestContent(hmi->store).tags.append(tag);
    EXPECT_FALSE(hmi->validationWarnings(QString()).isEmpty());
    EXPECT_FALSE(hmi->simulationContractBlocks(&error));

    // Four buttons with a removed action give twelve errors; the login rule one more.
    HmiScreenEditor *editor = hmi->ensureStartupScreen();
    HmiDocument document = editor->currentDocument();
    for (int i = 0; i < 4; ++i) {
        HmiElement element = testElement(QStringLiteral("B%1").arg(i), QStringLiteral("Button"), 100 * i, 0);
        HmiAction removed;
        removed.event = QStringLiteral("click");
        removed.cmd = QStringLiteral("hide");
        element.actions.append(removed);
        document.elements.append(element);
    }
    editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
    const QList<QPair<int, bool>> cases{{12, false}, {13, true}};
    for (const auto &c : cases) {
        hmiTestContent(hmi->store).userSettings.requireLogin = c.second;
        ASSERT_TRUE(hmi->simulationContractBlocks(&error));
        EXPECT_TRUE(error.startsWith(QStringLiteral("HMI simulation blocked by project validation (%1 error(s)):\n")
                                         .arg(c.first)))
            << error.toStdString();
        EXPECT_EQ(error.count('\n'), c.second ? 13 : 12) << error.toStdString();
        EXPECT_EQ(error.endsWith("\n… and 1 more."), c.second) << error.toStdString();
    }
    // A blocked start shows the reason and starts nothing.
    ModalAnswerer answerer;
    hmi->simulateHmiTriggered();
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith("HMI|HMI simulation blocked")) << answerer.texts.first().toStdString();
    EXPECT_FALSE(HmiManagerFrame::isLocalPortListening(quint16(port)));
}

TEST_F(HmiTransferTest, RuntimeStartFailures)
{
    QString error;
    HmiManagerFrame::setRuntimeFolder(temp.path() + QStringLiteral("/empty"));
    EXPECT_FALSE(hmi->ensureLocalRuntime(&error));
    EXPECT_EQ(error, QStringLiteral("palisade was not found at %1. Place it next to the IDE executable.")
                         .arg(temp.path() + QStringLiteral("/empty/palisade")));

    // A program that runs and never opens the port.
    const QString folder = temp.path() + QStringLiteral("/mute");
    writeFakeRuntime(folder, "exec sleep 600");
    HmiManagerFrame::setRuntimeFolder(folder);
    takePortNow();
    StartedPidCapture capture;
    auto stopStarted = [&capture] {
        if (capture.pid() > 0)
            ::kill(pid_t(capture.pid()), SIGKILL);
        capture.clear();
    };
    HmiManagerFrame::setRuntimeWaitStep(1);
    EXPECT_FALSE(hmi->ensureLocalRuntime(&error));
    EXPECT_EQ(error, QStringLiteral("palisade started but the transfer port %1 is not ready.").arg(port));
    stopStarted();
    // One that runs on and says why it is not ready yet: its last warning or error is told.
    const QString waiting = temp.path() + QStringLiteral("/waiting");
    writeFakeRuntime(waiting, "echo '2027-01-01 10:00:00.000 [info] starting'\n"
                              "echo '2027-01-01 10:00:00.001 [warn] port 47891 is held only by closed connections "
                              "waiting out their TIME_WAIT: the runtime waits for them to pass'\n"
                              "echo '2027-01-01 10:00:00.002 [info] still here'\nexec sleep 600");
    HmiManagerFrame::setRuntimeFolder(waiting);
    HmiManagerFrame::setRuntimeWaitStep(20); // the wait outlasts the script's first lines
    takePortNow();
    EXPECT_FALSE(hmi->ensureLocalRuntime(&error));
    EXPECT_EQ(error, QStringLiteral("palisade started but the transfer port %1 is not ready: port 47891 is held only by "
                                    "closed connections waiting out their TIME_WAIT: the runtime waits for them to pass")
                         .arg(port));
    stopStarted();
    // Cancelling the wait.
    HmiManagerFrame::setRuntimeWaitStep(50);
    ModalAnswerer cancel(answerWith(QDialogButtonBox::Cancel));
    EXPECT_FALSE(hmi->ensureLocalRuntime(&error));
    EXPECT_EQ(error, "Starting HMI simulation was canceled.");
    EXPECT_GE(cancel.dialogs, 1);
    stopStarted();
}

// A runtime that stops at once is not waited for: the simulation's box gives its last error line, else its
// last line of output, as one line of plain text of bounded length; one that stops without a word keeps the
// text of a port that did not open. No file of its output stays behind.
TEST_F(HmiTransferTest, TheSimulationTellsWhyItsRuntimeStoppedInPlainText)
{
    const QString temporary = temp.path() + QStringLiteral("/tmp");
    TemporaryFolderOverride temporaryFolder(temporary);
    const QString stopped = QStringLiteral("HMI|The HMI simulation's runtime stopped: ");
    const struct
    {
        const char *name;
        QByteArray script;
        QString text;
    } cases[] = {
        {"the last error line among others",
         "echo '2027-01-01 10:00:00.000 [info] starting'\n"
         "echo '2027-01-01 10:00:00.001 [error] an earlier error'\n"
         "echo '2027-01-01 10:00:00.002 [error] pack /p/<b>x</b> is run by another runtime' >&2\n"
         "echo '2027-01-01 10:00:00.003 [info] leaving'\nexit 3",
         stopped + QStringLiteral("pack /p/<b>x</b> is run by another runtime")},
        {"standard error in another form",
         "echo 'qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\"' >&2\necho >&2\nexit 1",
         stopped + QStringLiteral("qt.qpa.plugin: Could not load the Qt platform plugin \"xcb\"")},
        {"a long line with control characters",
         "printf '[x] \\033[31mred\\tline %0500d\\n' 0\nexit 1",
         stopped + QStringLiteral("[x] [31mred line ") + QString(283, QLatin1Char('0')) + QChar(0x2026)},
        {"no word", "exit 0", QStringLiteral("HMI|palisade started but the transfer port %1 is not ready.")},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = temp.path() + QStringLiteral("/fake%1").arg(++run);
        writeFakeRuntime(folder, c.script);
        HmiManagerFrame::setRuntimeFolder(folder);
        takePortNow();
        ModalAnswerer answerer(closeMessageBoxes);
        triggerMenuEntry(hmi, QStringLiteral("Simulation"));
        const QString expected = c.text.contains(QLatin1String("%1")) ? c.text.arg(port) : c.text;
        EXPECT_EQ(answerer.texts, QStringList{expected});
        EXPECT_EQ(entriesOf(temporary), QStringList());
    }
}

// A runtime that runs on without its transfer port, waiting for something: the simulation started from the
// frame's menu tells the runtime's last warning.
TEST_F(HmiTransferTest, TheSimulationTellsWhatItsRuntimeWaitsFor)
{
    const QString folder = temp.path() + QStringLiteral("/waits");
    writeFakeRuntime(folder, "echo '2027-01-01 10:00:00.000 [warn] port 47891 is held only by closed connections "
                             "waiting out their TIME_WAIT: the runtime waits for them to pass'\nexec sleep 600");
    HmiManagerFrame::setRuntimeFolder(folder);
    HmiManagerFrame::setRuntimeWaitStep(20);
    takePortNow();
    StartedPidCapture capture;
    ModalAnswerer answerer(closeMessageBoxes);
    triggerMenuEntry(hmi, QStringLiteral("Simulation"));
    if (capture.pid() > 0)
        ::kill(pid_t(capture.pid()), SIGKILL);
    capture.clear();
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("HMI|palisade started but the transfer port %1 is not ready: port "
                                                         "47891 is held only by closed connections waiting out their "
                                                         "TIME_WAIT: the runtime waits for them to pass")
                                              .arg(port)});
}

// The real runtime stops at once when another program holds its display port: the simulation started from
// the frame's menu tells the runtime's reason rather than a transfer port that is not ready.
TEST_F(HmiTransferTest, ARuntimeWhoseDisplayPortIsTakenStopsTheSimulationWithItsReason)
{
    ASSERT_TRUE(hmi->preparePack());
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, freePort()));
    const QString temporary = temp.path() + QStringLiteral("/tmp");
    TemporaryFolderOverride temporaryFolder(temporary);
    SimulationEnvironment environment(temp.path() + QStringLiteral("/sim"), hmi->preparedPack(), holder.serverPort());
    takePortNow();
    ModalAnswerer answerer(closeMessageBoxes);
    triggerMenuEntry(hmi, QStringLiteral("Simulation"));
    EXPECT_EQ(answerer.texts,
              QStringList{QStringLiteral("HMI|The HMI simulation's runtime stopped: port %1 (display) is taken by another "
                                         "program: this one stops before it starts its services")
                              .arg(holder.serverPort())})
        << readText(environment.log).toStdString();
    EXPECT_FALSE(HmiManagerFrame::isLocalPortListening(quint16(port)));
    EXPECT_EQ(entriesOf(temporary), QStringList());
}

TEST_F(HmiTransferTest, SimulationStartsPalisadeOnceAndDownloads)
{
    ASSERT_TRUE(hmi->preparePack());
    // The environment the detached start passes on: a slot holding a first
    // pack and runtime.json with free gateway ports.
    const QString root = temp.path() + QStringLiteral("/sim");
    auto environment = std::make_unique<SimulationEnvironment>(root, hmi->preparedPack());
    const QString log = environment->log;
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    bool started = false;
    takePortNow();
    const qint64 pid = startSimulation(&started, &error);
    environment.reset();
    auto stop = [pid] {
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
    };
    EXPECT_TRUE(started) << error.toStdString() << readText(log).toStdString();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(waitFor([&] { return countOf(log, QStringLiteral("FILE_TR saved")) == 1; }))
        << readText(log).toStdString();
    EXPECT_TRUE(readText(log).contains("provider=sim")) << readText(log).toStdString();

    // A second start finds it listening and only downloads.
    bool again = false;
    EXPECT_EQ(startSimulation(&again, &error), 0);
    EXPECT_TRUE(again) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return countOf(log, QStringLiteral("FILE_TR saved")) == 2; }))
        << readText(log).toStdString();
    stop();
    EXPECT_TRUE(waitFor([&] { return !HmiManagerFrame::isLocalPortListening(quint16(port)); }));
}

// The Runtime page's unlock password, typed and set, goes as its salted hash
// into the private settings of the runtime on this machine, beside what that
// file held: the simulation started afterwards unlocks with it and refuses a
// wrong one, and the password shows in no box and no file.
TEST_F(HmiTransferTest, TheRuntimePageSetsTheLocalRuntimesUnlockPassword)
{
    ASSERT_TRUE(hmi->preparePack());
    const QString root = temp.path() + QStringLiteral("/sim");
    auto environment = std::make_unique<SimulationEnvironment>(root, hmi->preparedPack());
    const QString runtimeFile = root + QStringLiteral("/config/palisade/private.ini");
    writeText(runtimeFile, "[transfer]\nkey=runtime-key\n");
    QFile::setPermissions(runtimeFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    hmi->show();
    showHmiPage(hmi->pageTabs(), QStringLiteral("runtime"));
    auto *edit = hmi->findChild<QLineEdit *>(QStringLiteral("unlockPasswordEdit"));
    auto *button = hmi->findChild<QPushButton *>(QStringLiteral("setUnlockPasswordButton"));
    ASSERT_TRUE(edit && button);
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    {
        ModalAnswerer answerer(closeMessageBoxes);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answerer.texts, QStringList{"HMI|Type the transfer unlock password first."});
    }
    EXPECT_TRUE(QSettings(runtimeFile, QSettings::IniFormat).value(QStringLiteral("transfer/unlockHash")).isNull());
    QTest::keyClicks(edit, QStringLiteral("open sesame"));
    {
        ModalAnswerer answerer(closeMessageBoxes);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(answerer.texts, QStringList{"HMI|The transfer unlock password of the local runtime is set. A runtime "
                                              "that is already running takes it at its next start."});
    }
    EXPECT_TRUE(edit->text().isEmpty());
    const QSettings stored(runtimeFile, QSettings::IniFormat);
    EXPECT_TRUE(hmiVerifySecretHash(stored.value(QStringLiteral("transfer/unlockHash")).toString(),
                                    QStringLiteral("open sesame")));
    EXPECT_EQ(stored.value(QStringLiteral("transfer/key")).toString(), QStringLiteral("runtime-key"));
    EXPECT_FALSE(readText(runtimeFile).contains("open sesame"));
    EXPECT_EQ(QFile::permissions(runtimeFile) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    const QString log = environment->log;
    const quint16 httpPort = environment->httpPort;
    ModalAnswerer answerer(closeMessageBoxes);
    QString error;
    bool started = false;
    takePortNow();
    const qint64 pid = startSimulation(&started, &error);
    environment.reset();
    EXPECT_TRUE(started) << error.toStdString() << readText(log).toStdString();
    ASSERT_GT(pid, 0);
    const auto unlock = [httpPort](const QByteArray &password) {
        return gatewayJson(httpPort, QStringLiteral("/api/transfer"), R"({"password":")" + password + R"("})");
    };
    EXPECT_TRUE(waitFor([&] { return gatewayJson(httpPort, QStringLiteral("/api/health")).value(QStringLiteral("ok")).toBool(); }))
        << readText(log).toStdString();
    EXPECT_EQ(unlock("open says me").value(QStringLiteral("error")).toString(), QStringLiteral("invalid password"));
    EXPECT_TRUE(unlock("open sesame").value(QStringLiteral("transferUnlocked")).toBool()) << readText(log).toStdString();
    ::kill(pid_t(pid), SIGTERM);
    EXPECT_TRUE(waitFor([&] { return !HmiManagerFrame::isLocalPortListening(quint16(port)); }));
    EXPECT_FALSE(readText(log).contains("open s"));
}

TEST_F(HmiTransferTest, AnUploadedPackIsTakenOverOnlyWhenAskedAndSound)
{
    // The PLC's HMI takes over a pack this frame's download built.
    HmiManagerFrame *embedded = frame();
    embedded->ensureStartupScreen();
    ASSERT_TRUE(hmi->preparePack());
    QByteArray pack = hmi->preparedPack();
    embedded->applyUploadedData(); // nothing uploaded: nothing happens
    auto setUpload = [&](const QByteArray &bytes) { embedded->setUploadedPack(bytes); };
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        setUpload(pack);
        embedded->applyUploadedData();
        EXPECT_EQ(no.texts.size(), 1);
        EXPECT_EQ(embedded->store.runtime().deviceWidth, 800);
    }
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        setUpload(pack);
        embedded->applyUploadedData();
        EXPECT_EQ(yes.texts, QStringList{"HMI|Overwrite the current HMI project with data uploaded from the device?"});
        EXPECT_EQ(embedded->store.runtime().deviceWidth, 640);
        EXPECT_EQ(embedded->screenIds(), QStringList{"Home"});
        // The upload is one step of the project's history: the frame's Undo gives back the project it replaced,
        // and its Redo the upload again.
        ASSERT_NE(embedded->history(), nullptr);
        EXPECT_EQ(embedded->store.undoText(), QStringLiteral("Upload from the panel"));
        embedded->history()->undoAction()->trigger();
        EXPECT_EQ(embedded->store.runtime().deviceWidth, 800);
        embedded->history()->redoAction()->trigger();
        EXPECT_EQ(embedded->store.runtime().deviceWidth, 640);
        EXPECT_EQ(embedded->screenIds(), QStringList{"Home"});
    }
    // Names that leave the folder and links are never written.
    const QByteArray evil = hostileUploadZip(temp.path(), QStringLiteral("evil"));
    ASSERT_FALSE(evil.isEmpty());
    ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
    setUpload(evil);
    embedded->applyUploadedData();
    ASSERT_EQ(yes.texts.size(), 2);
    EXPECT_TRUE(yes.texts.last().startsWith("HMI|Uploaded HMI pack is invalid.")) << yes.texts.join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/evil.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-evil.txt")));
    EXPECT_EQ(embedded->screenIds(), QStringList{"Home"});

    // A pack whose screen does not read leaves the project as it was: shown, editable and saved.
    const QByteArray unreadable = unreadableScreenZip(temp.path());
    ASSERT_FALSE(unreadable.isEmpty());
    setUpload(unreadable);
    embedded->applyUploadedData();
    ASSERT_EQ(yes.texts.size(), 4);
    EXPECT_TRUE(yes.texts.last().startsWith("HMI|Failed to load uploaded HMI: ")) << yes.texts.last().toStdString();
    EXPECT_EQ(embedded->screenIds(), QStringList{"Home"});
    EXPECT_FALSE(embedded->contentUnread());

    // A pack with screen ids that differ only in case is refused as it stands: the project stays shown,
    // editable and saved, never replaced by a read-only HMI the disk does not hold.
    const QString twins = temp.path() + QStringLiteral("/twins");
    writeText(twins + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"Main"},{"screenId":"MAIN"}]})");
    writeText(twins + QStringLiteral("/screens/Main.json"), R"({"screenId":"Main"})");
    writeText(twins + QStringLiteral("/screens/MAIN.json"), R"({"screenId":"MAIN"})");
    ASSERT_TRUE(zipFolder(twins, temp.path() + QStringLiteral("/twins.zip")));
    setUpload(readText(temp.path() + QStringLiteral("/twins.zip")));
    embedded->applyUploadedData();
    ASSERT_EQ(yes.texts.size(), 6);
    EXPECT_EQ(yes.texts.last(), QStringLiteral("HMI|Failed to load uploaded HMI: Screen id 'MAIN' in index.json differs "
                                               "only in case from the screen 'Main'"));
    EXPECT_EQ(embedded->screenIds(), QStringList{"Home"});
    EXPECT_FALSE(embedded->contentUnread());
    QString error;
    EXPECT_TRUE(embedded->saveProject(temp.path() + QStringLiteral("/after-upload"), &error, true)) << error.toStdString();
    EXPECT_EQ(yes.texts.size(), 6) << "the save asks nothing";
}

TEST_F(HmiTransferTest, ThePlcsHmiFileGoesDownAndComesBackThroughTheSimulatedPlc)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    HmiManagerFrame *embedded = frame();
    embedded->ensureStartupScreen();
    addScreen(QStringLiteral("Main"));
    const QStringList downloaded = embedded->screenIds();
    const int port = SimProcessManager::instance()->acquireInstancePort(plc->name, QStringLiteral("QV110"));
    ASSERT_GT(port, 0);
    PLCEthConnect link(QStringLiteral("127.0.0.1"), port);
    plc->activeLink = &link;
    // The PLC must not keep the link past this test, also when an assertion ends it early.
    const std::unique_ptr<PLC_Project, void (*)(PLC_Project *)> detach(plc, [](PLC_Project *owner) {
        owner->activeLink = nullptr;
    });

    // The program download's HMI row: the prepared pack becomes the device file "HMI".
    ASSERT_GT(embedded->prepareDownloadData(), 0);
    ASSERT_EQ(embedded->downloadToDevice(), 0);
    EXPECT_GT(embedded->queryDeviceFile(), 0);
    {
        ModalAnswerer none;
        embedded->applyUploadedData();
        EXPECT_TRUE(none.texts.isEmpty()) << "a size query leaves nothing to take over";
    }

    addScreen(QStringLiteral("Later"));
    ASSERT_EQ(embedded->uploadFromDevice(), 0);
    {
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        embedded->applyUploadedData();
        EXPECT_EQ(no.texts, QStringList{"HMI|Overwrite the current HMI project with data uploaded from the device?"});
        EXPECT_TRUE(embedded->screenIds().contains(QStringLiteral("Later")));
    }
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        embedded->applyUploadedData();
        EXPECT_EQ(yes.texts.size(), 1);
        EXPECT_EQ(embedded->screenIds(), downloaded);
    }

    // A device file planted by someone else: names leaving the folder and a link.
    const QByteArray evil = hostileUploadZip(temp.path(), QStringLiteral("planted"));
    ASSERT_FALSE(evil.isEmpty());
    ASSERT_TRUE(link.isLinkOpen() || link.open());
    ASSERT_EQ(link.downloadFile(QStringLiteral("HMI"), evil, true, true, QByteArray(16, '\0')), 0);
    ASSERT_EQ(embedded->uploadFromDevice(), 0);
    {
        ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
        embedded->applyUploadedData();
        ASSERT_EQ(yes.texts.size(), 2);
        EXPECT_TRUE(yes.texts.last().startsWith("HMI|Uploaded HMI pack is invalid.")) << yes.texts.join('\n').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(QDir::tempPath() + QStringLiteral("/planted.txt")));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/absolute-planted.txt")));
    EXPECT_EQ(embedded->screenIds(), downloaded);

    link.close();
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance(plc->name));
}

TEST_F(HmiTransferTest, RuntimeEditsKeepWhatThePageDoesNotShow)
{
    hmiTestContent(hmi->store).runtime.templateScreenId = QStringLiteral("T");
    hmiTestContent(hmi->store).runtime.logIntervalMs = 250;
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = 9090;
    hmiTestContent(hmi->store).runtime.targetProfile = QStringLiteral("lite");
    hmi->operationLogLimitSpin->setValue(500);
    const HmiRuntimeSettings &runtime = hmi->store.runtime();
    EXPECT_EQ(runtime.logCapacity, 500);
    EXPECT_EQ(runtime.logIntervalMs, 250);
    EXPECT_EQ(runtime.targetProfile, "full");
    EXPECT_EQ(runtime.templateScreenId, "T");
    EXPECT_EQ(runtime.runtimeHttpPort, 9090);
    EXPECT_EQ(runtime.deviceWidth, 640);

    hmi->deviceAddressEdit->clear();
    emit hmi->deviceAddressEdit->editingFinished();
    EXPECT_EQ(runtime.runtimeHost, "127.0.0.1");
    hmi->keyboardCombo->addItem(QStringLiteral("No data"));
    hmi->keyboardCombo->setCurrentIndex(hmi->keyboardCombo->count() - 1);
    EXPECT_EQ(runtime.keyboard, "numeric");
    // The PLC's HMI has no address row and keeps its host.
    EXPECT_EQ(frame()->deviceAddressEdit, nullptr);
}

TEST_F(HmiTransferTest, TheCommunicationSettingsStartFromTheRuntimeHostAndNeedAnAddress)
{
    const struct
    {
        const char *host;
        const char *shown;
    } cases[] = {{" 10.1.2.3 ", "10.1.2.3"}, {"", "127.0.0.1"}};
    for (const auto &c : cases) {
        hmiTestContent(hmi->store).runtime.runtimeHost = QLatin1String(c.host);
        ConnectSetDialog dialog(static_cast<QObject *>(hmi), nullptr);
        EXPECT_EQ(dialog.windowTitle(), "Communication settings");
        EXPECT_EQ(dialog.addressEdit()->getIP(), QLatin1String(c.shown));
    }
    // Without an address OK keeps the dialog open and the host as it was.
    ConnectSetDialog dialog(static_cast<QObject *>(hmi), nullptr);
    dialog.show();
    dialog.addressEdit()->clear();
    {
        ModalAnswerer answerer;
        dialog.accept();
        EXPECT_EQ(answerer.texts, QStringList({"Communication settings|Enter the PLC's IPv4 address."}));
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
    EXPECT_EQ(hmi->store.runtime().runtimeHost, "");
}

TEST_F(HmiTransferTest, TheTransferPortMovesInTheCommunicationSettings)
{
    const int moved = freePort();
    ASSERT_NE(moved, port);
    // The port is the machine's setting: the project takes no write and no step of it.
    const int steps = hmi->store.undoCount();
    const QJsonObject runtimeFile = hmi->store.rootFileJson(QStringLiteral("runtime.json"), true);
    {
        ModalAnswerer answerer([&](QWidget *dialog) {
            auto *settings = qobject_cast<ConnectSetDialog *>(dialog);
            if (!settings)
                return;
            EXPECT_EQ(settings->windowTitle(), "Communication settings");
            EXPECT_EQ(settings->transferPortSpin()->value(), port);
            settings->transferPortSpin()->setValue(moved);
            saveScreenshot(settings, QStringLiteral("screenshots"), QStringLiteral("hmi-communication-settings"));
            settings->accept();
        });
        hmi->communicationSettingsTriggered();
        EXPECT_EQ(answerer.dialogs, 1);
    }
    EXPECT_EQ(HmiManagerFrame::transferPort(), moved);
    EXPECT_EQ(hmi->store.undoCount(), steps);
    EXPECT_EQ(hmi->store.rootFileJson(QStringLiteral("runtime.json"), true), runtimeFile);
    // The key beside it is kept and the file stays closed to others.
    EXPECT_EQ(readPrivateTransferKey(settingsFile), key);
    EXPECT_EQ(QFileInfo(settingsFile).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    hmi->operationLogLimitSpin->setValue(hmi->operationLogLimitSpin->value() + 1);
    EXPECT_EQ(HmiManagerFrame::transferPort(), moved);

    // Refused: numbers outside the port range, and a file that others may read.
    EXPECT_EQ(hmi->setTransferPort(0), "The transfer port must be between 1 and 65535.");
    EXPECT_EQ(hmi->setTransferPort(65536), "The transfer port must be between 1 and 65535.");
    QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_TRUE(hmi->setTransferPort(port).startsWith("Cannot store the transfer port: "));
    QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(HmiManagerFrame::transferPort(), moved);
    // The dialog says why and stays open; Cancel then leaves the setting alone.
    QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    {
        bool changed = false;
        ModalAnswerer answerer([&](QWidget *dialog) {
            if (auto *settings = qobject_cast<ConnectSetDialog *>(dialog)) {
                if (!changed) {
                    changed = true;
                    settings->transferPortSpin()->setValue(port);
                    // Later, so the answerer sees the warning that OK brings.
                    QTimer::singleShot(0, settings, [settings] { settings->accept(); });
                } else {
                    settings->reject();
                }
                return;
            }
            answerWith(QDialogButtonBox::Ok)(dialog);
        });
        hmi->communicationSettingsTriggered();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().startsWith("Communication settings|Cannot store the transfer port: "))
            << answerer.texts.first().toStdString();
    }
    QFile::setPermissions(settingsFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(HmiManagerFrame::transferPort(), moved);
}

// The transfer ports of these runtimes come from a range of this test program's
// own, so runtimes that other test programs start at the same time never take them.
class HmiCosimulation : public HmiDesignerFixture
{
protected:
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        // Below the system's ephemeral ports, which other tests' outgoing
        // connections take.
        SimProcessManager::instance()->setFirstTransferPort(20000 + int(QCoreApplication::applicationPid() % 100) * 100);
    }
    void TearDown() override
    {
        SimProcessManager::instance()->setFirstTransferPort(SimProcessManager::FirstTransferPort);
        HmiDesignerFixture::TearDown();
    }
};

TEST_F(HmiCosimulation, ThePlcStartsItsHmiOnlyInSimulationAndBehindTheValidationGate)
{
    QString error;
    EXPECT_FALSE(plc->startHmiForSimulation(&error));
    EXPECT_EQ(error, "PLC is not in simulation.");

    // In simulation: the link kind is what counts, not a live connection.
    PLCEthConnect link(QStringLiteral("127.0.0.1"), 1);
    link.setConnectionKind(3);
    plc->online = true;
    plc->activeLink = &link;
    struct Offline
    {
        PLC_Project *plc;
        ~Offline()
        {
            plc->stopHmiForSimulation();
            plc->online = false;
            plc->activeLink = nullptr;
            SimProcessManager::instance()->setProgramDir(QString());
        }
    } offline{plc};
    addScreen(QStringLiteral("Home"));
    ASSERT_TRUE(frame()->setStartupScreen(QStringLiteral("Home")));
    hmiTestContent(frame()->store).userSettings.requireLogin = true; // a login without users fails validation
    EXPECT_FALSE(plc->startHmiForSimulation(&error));
    EXPECT_TRUE(error.startsWith("HMI simulation blocked by project validation")) << error.toStdString();

    hmiTestContent(frame()->store).userSettings.requireLogin = false;
    const QString pack = SimProcessManager::cosimPackPath(plc->name);
    QFile::remove(pack);
    SimProcessManager::instance()->setProgramDir(temp.path() + QStringLiteral("/no-runtime"));
    EXPECT_FALSE(plc->startHmiForSimulation(&error));
    EXPECT_TRUE(error.startsWith("palisade was not found at ")) << error.toStdString();
    EXPECT_TRUE(zipNames(readText(pack)).contains(QStringLiteral("screens/Home.json")));
    EXPECT_FALSE(plc->isHmiSimulationRunning());

    // With palisade beside the IDE the process manager's runtime loads the pack; its
    // folder is the user's runtime folder, here the test's own.
    const QString runtimeFolder = temp.path() + QStringLiteral("/run");
    QDir().mkpath(runtimeFolder);
    QFile::setPermissions(runtimeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString log = temp.path() + QStringLiteral("/cosim.log");
    const QList<QPair<const char *, QString>> env{
        {"XDG_RUNTIME_DIR", runtimeFolder}, {"HMI_LOG", log}, {"QT_QUICK_BACKEND", QStringLiteral("software")}};
    for (const auto &entry : env)
        qputenv(entry.first, entry.second.toLocal8Bit());
    const QString cosimPack = SimProcessManager::cosimPackPath(plc->name);
    ASSERT_TRUE(cosimPack.startsWith(runtimeFolder)) << cosimPack.toStdString();
    SimProcessManager::instance()->setProgramDir(QString());
    const bool started = plc->startHmiForSimulation(&error);
    for (const auto &entry : env)
        qunsetenv(entry.first);
    ASSERT_TRUE(started) << error.toStdString();
    EXPECT_TRUE(waitFor([&] { return countOf(log, QStringLiteral("pack ok screens=1 startup=Home")) >= 1; }, 60000))
        << readText(log).toStdString();
    EXPECT_TRUE(plc->isHmiSimulationRunning());
}

// Two PLCs' co-simulations without a runtime.json: each runtime gets web
// display ports of its own from the system, both serve their page, and "Open
// HMI screen" opens each PLC's page at the port its runtime got.
TEST_F(HmiCosimulation, TwoPlcsEachShowTheirPageAtThePortTheirRuntimeGot)
{
    const QString runtimeFolder = temp.path() + QStringLiteral("/run");
    QDir().mkpath(runtimeFolder);
    QFile::setPermissions(runtimeFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString log = temp.path() + QStringLiteral("/cosim.log");
    const QList<QPair<const char *, QString>> env{
        {"XDG_RUNTIME_DIR", runtimeFolder}, {"HMI_LOG", log}, {"QT_QUICK_BACKEND", QStringLiteral("software")}};
    for (const auto &entry : env)
        qputenv(entry.first, entry.second.toLocal8Bit());
    PLC_Project *second = project->addPlc(QStringLiteral("PLC_%1").arg(QCoreApplication::applicationPid()),
                                          QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    PLCEthConnect link(QStringLiteral("127.0.0.1"), 1);
    link.setConnectionKind(3);
    struct Offline
    {
        QList<PLC_Project *> plcs;
        ~Offline()
        {
            for (PLC_Project *p : plcs) {
                p->stopHmiForSimulation();
                p->online = false;
                p->activeLink = nullptr;
            }
        }
    } offline{{plc, second}};
    QList<quint16> pages;
    for (PLC_Project *p : {plc, second}) {
        SCOPED_TRACE(p->name.toStdString());
        auto *hmiFrame = qobject_cast<HmiManagerFrame *>(p->hmiFrame());
        ASSERT_TRUE(hmiFrame);
        ASSERT_TRUE(hmiFrame->createScreenEditor(QStringLiteral("Home"), HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480), false));
        ASSERT_TRUE(hmiFrame->setStartupScreen(QStringLiteral("Home")));
        const QString cosimPack = SimProcessManager::cosimPackPath(p->name);
        ASSERT_TRUE(cosimPack.startsWith(runtimeFolder)) << cosimPack.toStdString();
        ASSERT_FALSE(QFile::exists(QFileInfo(cosimPack).path() + QStringLiteral("/runtime.json")));
        p->online = true;
        p->activeLink = &link;
        ModalAnswerer answerer(closeMessageBoxes);
        UrlRecorder opened(QStringLiteral("http"));
        std::unique_ptr<QMenu> menu(p->createPlcNodeMenu());
        QAction *open = nullptr;
        for (QAction *action : menu->actions())
            open = action->text() == QLatin1String("Open HMI screen") ? action : open;
        ASSERT_TRUE(open);
        open->trigger();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
        ASSERT_TRUE(p->isHmiSimulationRunning()) << readText(log).toStdString();
        const quint16 port = SimProcessManager::instance()->httpPort(p->name);
        ASSERT_NE(port, 0);
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port))});
        pages.append(port);
    }
    for (const auto &entry : env)
        qunsetenv(entry.first);
    EXPECT_NE(pages.at(0), pages.at(1));
    for (quint16 port : pages) {
        SCOPED_TRACE(port);
        EXPECT_TRUE(waitFor([&] { return gatewayJson(port, QStringLiteral("/api/health")).value(QStringLiteral("ok")).toBool(); }))
            << readText(log).toStdString();
        EXPECT_EQ(gatewayJson(port, QStringLiteral("/api/health")).value(QStringLiteral("httpPort")).toInt(), port);
    }
    EXPECT_EQ(countOf(log, QStringLiteral("listen failed")), 0) << readText(log).toStdString();
}

// A pack past what the runtime takes in one transfer: the download dialog tells the reason once and
// stops before it connects, and the simulation's start answers that it failed, with that reason.
TEST_F(HmiTransferTest, APackTheRuntimeWouldRefuseStopsTheDownloadAndEveryCallerLearnsIt)
{
    addIncompressiblePicture(hmi->store, int(PackUploadInfo::MaxSize) + 1024 * 1024, 4242u);
    hmi->setRuntimeHost(QStringLiteral("127.0.0.1"));
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, quint16(port)));

    QStringList boxes;
    EXPECT_TRUE(downloadFails(hmi, &boxes));
    ASSERT_EQ(boxes.size(), 1) << boxes.join('\n').toStdString();
    const QRegularExpression told(QStringLiteral("^HMI\\|The panel would refuse the HMI: its pack is \\d+ bytes as the "
                                                 "zip stores it, more than the 67108864 it takes in one transfer\\.$"));
    EXPECT_TRUE(told.match(boxes.first()).hasMatch()) << boxes.first().toStdString();
    EXPECT_FALSE(listener.hasPendingConnections()) << "nothing is sent";

    ModalAnswerer simulation(closeMessageBoxes);
    QString error;
    EXPECT_FALSE(hmi->startLocalSimulation(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("HMI download to local simulation failed: The panel would refuse the "
                                                "HMI: its pack is ")))
        << error.toStdString();
    EXPECT_TRUE(simulation.texts.isEmpty()) << "the caller tells: " << simulation.texts.join('\n').toStdString();
    // The start probes the port; nothing of a pack reaches it.
    QCoreApplication::processEvents();
    while (QTcpSocket *peer = listener.nextPendingConnection()) {
        peer->waitForReadyRead(100);
        EXPECT_EQ(peer->bytesAvailable(), 0) << "nothing is sent";
    }
}

// The pack is built on a worker: the window's own timers go on while pictures of 16 MB are zipped, and the
// pack holds every file.
TEST_F(HmiTransferTest, ThePackIsBuiltWhileTheWindowGoesOn)
{
    addIncompressiblePicture(hmi->store, 16 * 1024 * 1024, 99u);
    int ticks = 0;
    QTimer window;
    QObject::connect(&window, &QTimer::timeout, [&ticks] { ++ticks; });
    window.start(0);
    QString error;
    ASSERT_TRUE(hmi->preparePack(&error)) << error.toStdString();
    window.stop();
    EXPECT_GT(ticks, 0) << "the window's events were handled while the pack was built";
    EXPECT_TRUE(zipNames(hmi->preparedPack()).contains(QStringLiteral("resources/photo.png")));
}
