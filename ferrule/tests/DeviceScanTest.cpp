/*
 * Runs the device scan of the plug-in against a scripted PLC and checks which devices end up on
 * the bus. A temporary catalogue supplies the products and their EDS revisions, and
 * matchScannedDevice is first tested on it alone. The fixture then chains plug-in, connect
 * service, recording link and test peer: scanDevices sends one start request and polls until a
 * result, a failure or a cancel. Each outcome is read from the bus rows, the message boxes, the
 * undo stack and the requests the peer received. The last test puts a simulated PLC in the peer's
 * place.
 */
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/plugin/EipDeviceScan.h>
#include <ferrule/plugin/FerrulePlugin.h>

#include <frames/tests/ModalAnswerer.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/fieldbushost/PLC_PlCConnectService.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/RecordingEthLink.h>
#include <online/link/tests/SimulatorInstall.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <memory>

namespace {

// Creates the folder on the way. A failed open ends this helper alone; the caller carries on with
// the file missing.
void write(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// An installation whose catalogue knows four products with their revision folders.
class ScanCatalogue
{
public:
    ScanCatalogue()
    {
        const QString eds = root() + "/plugins/EtherNetIP_EDS";
        // The product codes are written as 0x10, 0X0020 and 12345, and the folders with
        // backslashes or slashes, so the matching has to cope with all of these forms. The last
        // entry has no catalogue name and must not be matched.
        write(eds + "/Device.xml",
              "<DeviceList><Device Catalog=\"TR-A\" fold=\"Acme\\A\\\" ProdCode=\"0x10\"/>"
              "<Device Catalog=\"TR-B\" fold=\"Acme/B\" ProdCode=\"0X0020\"/>"
              "<Device Catalog=\"TR-C\" fold=\"Acme/C\" ProdCode=\"12345\"/>"
              "<Device Catalog=\"TR-D\" fold=\"Acme/D\" ProdCode=\"0x1234\"/>"
              "<Device Catalog=\"\" fold=\"Acme/A\" ProdCode=\"0x30\"/></DeviceList>");
        QFile pump(QStringLiteral(FERRULE_FIXTURES "/pump.eds"));
        pump.open(QIODevice::ReadOnly);
        // The same EDS text goes into each folder, so a revision can be told from the folder name
        // alone.
        const QByteArray text = pump.readAll();
        for (const char *folder : {"A/V1.0", "A/V2.3", "A/V3.0", "B/V2.0", "B/V3.1", "C/V1.0", "D/v1_0"})
            write(eds + "/Acme/" + folder + "/device.eds", text);
        QDir().mkpath(eds + "/Acme/A/V9.0");       // no EDS file: no candidate
        write(eds + "/Acme/A/Vx/device.eds", text); // no revision: no candidate
        // TR-A has one module, which is why a match takes its name TR-A-8DI and its fixed I/O.
        // TR-B has two, so neither is chosen and the catalogue name stands in; the same holds for
        // products with no module here.
        write(root() + "/plugins/Tessor_Data/ModuleParameter/Devicestype.xml",
              "<Devicestype><Module><ModuleName ethernetip=\"TR-A\" fixIO=\"1\">TR-A-8DI</ModuleName>"
              "<ModuleName ethernetip=\"TR-B\">TR-B-1</ModuleName><ModuleName ethernetip=\"TR-B\">TR-B-2</ModuleName>"
              "</Module></Devicestype>");
        // The application folder is set through a free function and not kept in this object, so
        // one catalogue should exist at a time.
        setEipApplicationFolder(root());
    }
    // Runs before the member folder is deleted, so the setting does not go on naming a removed
    // path.
    ~ScanCatalogue() { setEipApplicationFolder(QString()); }
    QString root() const { return m_dir.path(); }
    QString deviceXml() const { return root() + "/plugins/EtherNetIP_EDS/Device.xml"; }

private:
    QTemporaryDir m_dir;
};

TEST(EipDeviceScan, CatalogueMatches)
{
    ScanCatalogue catalogue;
    const struct
    {
        // A revision is matched on its major number: "2" finds V2.3 and "2_7" finds V2.0. An empty
        // or unreadable one takes the highest folder that has an EDS file, which for TR-A is V3.0
        // and not the empty V9.0.
        const char *code, *revision;
        const char *catalog, *folder, *module;
        // fallback and newer both go with the highest revision. For TR-B, with V2.0 and V3.1,
        // version 1.5 is older than all and sets fallback, while 4.0 sets newer; "abc" sets
        // neither.
        bool fixIO, fallback, newer;
    } cases[] = {
        {"0010", "2", "TR-A", "V2.3", "TR-A-8DI", true, false, false},
        {"0x10", "", "TR-A", "V3.0", "TR-A-8DI", true, false, false},
        {"16", "3.0", "TR-A", "", "", false, false, false}, // 16 has up to four digits: hexadecimal 0x16
        {"0020", "1.5", "TR-B", "V3.1", "TR-B", false, true, false},
        {"0020", "4.0", "TR-B", "V3.1", "TR-B", false, false, true},
        {"0020", "4", "TR-B", "V3.1", "TR-B", false, false, true},
        {"0010", "3", "TR-A", "V3.0", "TR-A-8DI", true, false, false},
        {"0020", "abc", "TR-B", "V3.1", "TR-B", false, false, false},
        {"0020", "2_7", "TR-B", "V2.0", "TR-B", false, false, false},
        {"12345", "1.0", "TR-C", "V1.0", "TR-C", false, false, false},
        {"1234", "1/", "TR-D", "v1_0", "TR-D", false, false, false},
        {"0x30", "1", "", "", "", false, false, false},
        {"zz", "1", "", "", "", false, false, false},
    };
    for (const auto &c : cases) {
        const EipScanMatch m = matchScannedDevice(catalogue.deviceXml(), c.code, c.revision);
        const QString row = QStringLiteral("%1 %2").arg(c.code, c.revision);
        // An empty folder marks a row without a match, and then the catalogue name must be empty
        // too, whatever the row lists: "16" names TR-A but expects nothing.
        EXPECT_EQ(m.catalog, c.folder[0] ? c.catalog : "") << qPrintable(row);
        EXPECT_EQ(m.revision, c.folder) << qPrintable(row);
        EXPECT_EQ(m.moduleName, c.module) << qPrintable(row);
        EXPECT_EQ(m.fixIO, c.fixIO) << qPrintable(row);
        EXPECT_EQ(m.revisionFallback, c.fallback) << qPrintable(row);
        EXPECT_EQ(m.revisionNewer, c.newer) << qPrintable(row);
        EXPECT_EQ(m.edsPath.isEmpty(), !c.folder[0]) << qPrintable(row);
        if (c.folder[0]) {
            EXPECT_TRUE(m.edsPath.endsWith(QStringLiteral("/%1/device.eds").arg(c.folder))) << qPrintable(m.edsPath);
        }
    }
    // A missing catalogue file counts as no match.
    EXPECT_TRUE(matchScannedDevice(catalogue.root() + "/missing.xml", "0010", "2").edsPath.isEmpty());
}

QByteArray lengthPrefixed(const QByteArray &text, int extra = 0)
{
    const int n = text.size() + extra;
    return QByteArray(1, char(n & 0xFF)) + char((n >> 8) & 0xFF) + char(0) + char(0) + text;
}

// The link test peer stands for the PLC; the plug-in is loaded so that its class may pass.
class EipScanAgainstPeer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first: the link sends the plug-in's requests once the plug-in is registered.
        ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
        link = std::make_unique<RecordingEthLink>(peer.port());
        // The service asks for the link through this lambda each time, so a test may replace the
        // member and the next scan uses the new one.
        service = std::make_unique<PLC_PlCConnectService>([this] { return link.get(); });
        widget = std::unique_ptr<QWidget>(plugin.createConfigWidget(nullptr));
        // Short polling interval, as some cases go through twenty polls.
        eip()->scanPollIntervalMs = 10;
        plugin.setPlcConnectService(widget.get(), service.get());
    }
    void TearDown() override
    {
        // The widget was made by the plug-in, so it goes while the plug-in is still registered.
        widget.reset();
        FieldbusPluginManager::instance().unregisterPlugin(plugin.pluginKey());
    }
    // The cast is unchecked and relies on the plug-in creating an EipConfigWidget.
    EipConfigWidget *eip() { return static_cast<EipConfigWidget *>(widget.get()); }
    // The start answers `start`; the polls answer `polls` in turn, then the last one again.
    void script(const QByteArray &start, const QList<QByteArray> &polls, int startStatus = 0)
    {
        // Start and polls are copied into the handler, which outlives this call; the counter and
        // its mutex are reached through the fixture.
        peer.setHandler([=](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            if (r.command == 0x10)
                return {startStatus ? LinkTestPeer::status(r, quint8(startStatus)) : LinkTestPeer::reply(r, start)};
            QMutexLocker lock(&mutex);
            // The index stops at the last entry, so a list with one running reply keeps answering
            // "running" for as long as it is asked.
            const QByteArray answer = polls.value(qMin(pollsServed++, polls.size() - 1));
            return {LinkTestPeer::reply(r, answer)};
        });
    }
    // One row per device, lane by lane. A device without a version leaves a blank at the end of
    // its row, as the generic device below shows.
    QStringList bus()
    {
        QStringList rows;
        for (int lane = 0; lane < eip()->lanes.size(); ++lane)
            for (EipDeviceItem *d : eip()->devicesOnLane(lane))
                rows.append(QStringLiteral("%1 %2 %3 %4").arg(d->name, d->ip, d->moduleName, d->version));
        return rows;
    }

    ScanCatalogue catalogue;
    FerrulePlugin plugin;
    LinkTestPeer peer;
    std::unique_ptr<RecordingEthLink> link;
    std::unique_ptr<PLC_PlCConnectService> service;
    std::unique_ptr<QWidget> widget;
    QMutex mutex;
    int pollsServed = 0;
};

// The reply that accepts a start and, when it answers a poll, says that the scan is still running.
const QByteArray kRunning = QByteArray::fromHex("ff01");

TEST_F(EipScanAgainstPeer, RepliesAndTheirOutcome)
{
    // With the result behind them these make twenty polls, the most a scan sends; a twentieth
    // "running" ends it as failed.
    QList<QByteArray> nineteen;
    for (int i = 0; i < 19; ++i)
        nineteen.append(kRunning);
    // Messages are compared as title, bar and text. The reply for product 77 has no version line,
    // so the text shows "-" in its place.
    const QString generic = "EtherNet/IP Scan|No matching EDS entry was found in Device.xml for this device (product "
                            "code 77, version -).\nA generic EtherNet/IP device has been added; please configure "
                            "connections and I/O manually.";
    const struct
    {
        const char *what;
        QByteArray start;
        int startStatus;
        // Texts of #ID, Ver and IP lines. The first result mixes a byte order mark, both kinds of
        // line end, an empty line and a stray word. A device needs product and address: neither
        // the address after an empty #ID nor product 0010 without an address is added.
        QList<QByteArray> polls;
        QStringList devices;
        QStringList messages;
        int pollCount;
    } cases[] = {
        {"two devices, the second newer than its EDS revisions", kRunning, 0,
         {kRunning, "\xEF\xBB\xBF#ID=0010\r\nVer=2\n\nIP=10.0.0.7\r\nnoise\n#ID=0020\nVer=4.0\nIP=10.0.0.8\n"},
         {"TR-A 10.0.0.7 TR-A-8DI V2.3", "TR-B 10.0.0.8 TR-B V3.1"},
         {"EtherNet/IP Scan|Device version (4.0) is newer than all EDS versions in Device.xml for this product code.\n"
          "The highest version EDS (revision 3.1) has been loaded; the connection and I/O may be inconsistent with "
          "the hardware, please check."},
         2},
        {"older than every revision", kRunning, 0, {"#ID=0020\nVer=1.5\nIP=10.0.0.8\n"},
         {"TR-B 10.0.0.8 TR-B V3.1"},
         {"EtherNet/IP Scan|Device version (1.5) is older than all EDS versions in Device.xml for this product code.\n"
          "The highest version EDS (revision 3.1) has been loaded; the connection and I/O may be inconsistent with "
          "the hardware, please check."},
         1},
        {"nineteen times running, then a length-prefixed unknown product", kRunning, 0,
         nineteen + QList<QByteArray>{lengthPrefixed("#ID=77\nIP=10.0.0.9")},
         {"Generic EtherNet/IP device 10.0.0.9 Generic EtherNet/IP device "}, {generic}, 20},
        {"an address before its product adds nothing", kRunning, 0, {"#ID=\nIP=10.0.0.1\n#ID=0010\nVer=1\n"}, {}, {},
         1},
        {"twenty times running", kRunning, 0, {kRunning}, {}, {"Scan failed|Scan failed: 1"}, 20},
        {"a length beyond the reply", kRunning, 0, {lengthPrefixed("#ID=0010\nIP=10.0.0.7", 5)}, {},
         {"Scan failed|Scan failed: 1"}, 1},
        {"an unexpected poll reply", kRunning, 0, {QByteArray::fromHex("ff02")}, {}, {"Scan failed|Scan failed: 1"}, 1},
        {"a start reply that is no start", QByteArray::fromHex("0001"), 0, {}, {}, {"Scan failed|Scan failed: 1"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Has to empty the undo stack as well, because the step count below is compared with the
        // devices of this case alone.
        eip()->clearBus();
        peer.clearRequests();
        // Each case starts again with the first poll answer.
        pollsServed = 0;
        script(c.start, c.polls, c.startStatus);
        // Closes message boxes but leaves the progress dialog open, since closing that one would
        // cancel the scan.
        ModalAnswerer answerer([](QWidget *modal) {
            if (!qobject_cast<QProgressDialog *>(modal))
                modal->close();
        });
        // True says that the plug-in has dealt with the request, not that devices were found: the
        // failing cases return it too.
        EXPECT_TRUE(plugin.scanDevices(widget.get(), widget.get()));
        EXPECT_FALSE(eip()->scanInProgress);
        EXPECT_EQ(bus(), c.devices);
        EXPECT_EQ(answerer.texts, c.messages);
        EXPECT_EQ(eip()->undoStack->count(), c.devices.size()) << "one undo step per device";
        const QList<LinkTestPeer::Request> requests = peer.requests();
        // One start and the expected polls. It has to hold exactly, as a scan that polled on after
        // its result or failure would show here.
        ASSERT_EQ(requests.size(), 1 + c.pollCount);
        for (int i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests.at(i).frameClass, 0x20);
            EXPECT_EQ(requests.at(i).command, i == 0 ? 0x10 : 0x11);
            EXPECT_TRUE(requests.at(i).payload.isEmpty());
        }
    }
}

TEST_F(EipScanAgainstPeer, CancelAndTheRefusals)
{
    // The peer reports "running" without end, so the scan can finish early only through the
    // button.
    script(kRunning, {kRunning});
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
            EXPECT_EQ(progress->labelText(), "Scanning EIP devices...");
            QPushButton *cancel = progress->findChild<QPushButton *>();
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
        } else {
            modal->close();
        }
    });
    EXPECT_TRUE(plugin.scanDevices(widget.get(), widget.get()));
    EXPECT_FALSE(eip()->scanInProgress);
    // A cancel by the user ends the scan without any message.
    EXPECT_TRUE(answerer.texts.isEmpty());
    EXPECT_TRUE(bus().isEmpty());

    // A scan already running, a widget without a connect service, a foreign widget.
    const int before = peer.requests().size();
    // Set by hand to look like a running scan: the call returns true but starts no second one. A
    // foreign widget or a missing service gives false instead.
    eip()->scanInProgress = true;
    EXPECT_TRUE(plugin.scanDevices(widget.get(), nullptr));
    eip()->scanInProgress = false;
    QWidget foreign;
    EXPECT_FALSE(plugin.scanDevices(&foreign, nullptr));
    plugin.setPlcConnectService(widget.get(), nullptr);
    EXPECT_FALSE(plugin.scanDevices(widget.get(), nullptr));
    // None of the three calls may have reached the peer.
    EXPECT_EQ(peer.requests().size(), before);
    EXPECT_EQ(answerer.texts, QStringList());

    // A project without a link: the connect service's own status.
    PLC_PlCConnectService unlinked([] { return static_cast<PLCConnect *>(nullptr); });
    plugin.setPlcConnectService(widget.get(), &unlinked);
    EXPECT_TRUE(plugin.scanDevices(widget.get(), widget.get()));
    // Gives a message posted to the event loop the chance to appear before the texts are compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.texts, QStringList{"Scan failed|Scan failed: 3"});
}

// The simulated PLC has no scanner behind class 0x20: the link's attempts end in a failure, nothing is added.
TEST_F(EipScanAgainstPeer, TheSimulatedPlcAnswersNoScan)
{
    TestSimulator simulator(QUORVANTIS_SIM_PROGRAM);
    ASSERT_TRUE(simulator.installed);
    ASSERT_TRUE(simulator.startAndWait());
    const int port = simulator.manager.acquireInstancePort("PLC_0", "QV110");
    ASSERT_GT(port, 0);
    // Takes the place of the link to the peer; the service picks it up by itself on the next scan.
    link = std::make_unique<RecordingEthLink>(quint16(port));
    ModalAnswerer answerer([](QWidget *modal) {
        if (!qobject_cast<QProgressDialog *>(modal))
            modal->close();
    });
    EXPECT_TRUE(plugin.scanDevices(widget.get(), widget.get()));
    EXPECT_FALSE(eip()->scanInProgress);
    // The status number is left open, as it depends on how the link's attempts end; the last check
    // rules out 0.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().startsWith("Scan failed|Scan failed: ")) << qPrintable(answerer.texts.first());
    EXPECT_FALSE(answerer.texts.first().endsWith(": 0"));
    EXPECT_TRUE(bus().isEmpty());
    EXPECT_EQ(eip()->undoStack->count(), 0);
    simulator.manager.shutdown();
}

} // namespace
