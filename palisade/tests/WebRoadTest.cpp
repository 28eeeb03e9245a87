// The road from a PLC to a browser and back: palisade polls a pymodbus server
// over its "modbus-tcp" connection and serves its screens; Debian's chromium,
// headless and driven by puppeteer-core, shows them through the web client of
// the web folder, and an entry typed in the page lands in the server's
// register through the engine's checked write.
#include <modbus/tests/ModbusPeers.h>
#include <palisade/tests/BrowserPage.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <TestScreenshots.h>
#include <LoopbackPorts.h>
#include <MissingPeer.h>
#include <PrivateNetwork.h>

#include <algorithm>
#include <memory>

// From the road test of this program.
void writeFile(const QString &path, const QByteArray &bytes);

namespace {

quint16 freeLoopbackPort()
{
    return QuorvantisTest::portBelowEphemeralRange();
}

// The body of a GET against the runtime; empty when it does not answer.
QByteArray httpGet(quint16 port, const QByteArray &path)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return {};
    socket.write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
        socket.waitForReadyRead(200);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    const int body = answer.indexOf("\r\n\r\n");
    return body < 0 ? QByteArray() : answer.mid(body + 4);
}

QJsonObject itemOf(const QByteArray &body, const char *id)
{
    for (const QJsonValue &item : QJsonDocument::fromJson(body).object().value(QStringLiteral("items")).toArray()) {
        if (item.toObject().value(QStringLiteral("id")).toString() == QLatin1String(id))
            return item.toObject();
    }
    return {};
}

// The runtime's log lines that match, for a failure message.
QString logLines(const QTemporaryDir &dir, const char *pattern)
{
    QFile log(dir.filePath(QStringLiteral("palisade.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QRegularExpression match{QString::fromLatin1(pattern)};
    QStringList hits;
    for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'))) {
        if (match.match(line).hasMatch())
            hits.append(line);
    }
    return hits.join(QLatin1Char('\n'));
}

// When (ms since the page opened) each connection the page began to the runtime's WebSocket began.
QList<double> triesOf(BrowserPage &page)
{
    QList<double> at;
    for (const QJsonValue &v : QJsonDocument::fromJson(page.command("tries", 10000).mid(6)).array())
        at.append(v.toDouble());
    return at;
}

// The pack: T1 (4x0) shown as text, SP (4x10) as a numeric entry: a REAL setpoint over two
// registers, which the Modbus driver writes whole with function 16.
// moreNetwork: further members of the display's network settings, each with its leading comma.
void writeRoadPack(const QString &pack, int modbusPort, quint16 httpPort, quint16 wsPort, const char *writePolicy,
                   const char *moreNetwork = "")
{
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"}]})");
    writeFile(pack + QStringLiteral("/screens/main.json"),
              R"({"screenId":"main","width":800,"height":480,"elements":[)"
              R"({"id":"t1","type":"Label","x":20,"y":20,"w":200,"h":30,"bindings":[{"prop":"text","var":"T1"}]},)"
              R"({"id":"sp","type":"Numeric","x":20,"y":70,"w":200,"h":30,"props":{"min":0,"max":100,"decimals":1},)"
              R"("bindings":[{"prop":"value","var":"SP"}]}]})");
    writeFile(pack + QStringLiteral("/tags.json"),
              R"({"tags":[{"id":"T1","type":"INT","connectionId":"plc","rw":"r"},)"
              R"({"id":"SP","type":"REAL","connectionId":"plc","rw":"rw"}]})");
    writeFile(pack + QStringLiteral("/connections.json"),
              QStringLiteral(R"({"connections":[{"id":"plc","driver":"modbus-tcp","host":"127.0.0.1","port":%1,)"
                             R"("station":1,"timeoutMs":500,"reconnectMs":300,"maps":[)"
                             R"({"tag":"T1","address":"4x0","rw":"r"},{"tag":"SP","address":"4x10","rw":"rw"}]}]})")
                  .arg(modbusPort)
                  .toUtf8());
    writeFile(pack + QStringLiteral("/runtime.json"),
              QStringLiteral(R"({"data":{"pollMs":50,"scanOnDemand":false},"display":{"network":)"
                             R"({"bind":"127.0.0.1","httpPort":%1,"wsPort":%2,"writePolicy":"%3"%4}}})")
                  .arg(httpPort)
                  .arg(wsPort)
                  .arg(QLatin1String(writePolicy), QLatin1String(moreNetwork))
                  .toUtf8());
}

// A tag of the PLC's: its type, register and what the entry adds to its tag ("" or e.g. ,"confirmWrite":true).
struct PlcTag
{
    const char *id;
    const char *type;
    int reg;
    const char *more = "";
};

// The road pack with the screen main and the popup P of the elements given (each list without its brackets), over
// T1 (4x0, read) and the read-write tags given.
void writeScreensPack(const QString &pack, int modbusPort, const QByteArray &main, const QByteArray &popup,
                      const QList<PlcTag> &tags)
{
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"},)"
              R"({"screenId":"P","file":"screens/P.json"}]})");
    writeFile(pack + QStringLiteral("/screens/main.json"), R"({"screenId":"main","width":800,"height":480,"elements":[)" + main + "]}");
    writeFile(pack + QStringLiteral("/screens/P.json"),
              R"({"screenId":"P","kind":"popup","width":300,"height":200,"elements":[)" + popup + "]}");
    QStringList declared{QStringLiteral(R"({"id":"T1","type":"INT","connectionId":"plc","rw":"r"})")};
    QStringList maps{QStringLiteral(R"({"tag":"T1","address":"4x0","rw":"r"})")};
    for (const PlcTag &tag : tags) {
        declared.append(QStringLiteral(R"({"id":"%1","type":"%2","connectionId":"plc","rw":"rw"%3})")
                            .arg(QLatin1String(tag.id), QLatin1String(tag.type), QLatin1String(tag.more)));
        maps.append(QStringLiteral(R"({"tag":"%1","address":"4x%2","rw":"rw"})").arg(QLatin1String(tag.id)).arg(tag.reg));
    }
    writeFile(pack + QStringLiteral("/tags.json"), QStringLiteral(R"({"tags":[%1]})").arg(declared.join(QLatin1Char(','))).toUtf8());
    writeFile(pack + QStringLiteral("/connections.json"),
              QStringLiteral(R"({"connections":[{"id":"plc","driver":"modbus-tcp","host":"127.0.0.1","port":%1,)"
                             R"("station":1,"timeoutMs":500,"reconnectMs":300,"maps":[%2]}]})")
                  .arg(modbusPort)
                  .arg(maps.join(QLatin1Char(',')))
                  .toUtf8());
}

// The runtime program until it answers /api/health: the network display only,
// or with its window on the given X display.
struct Runtime
{
    Runtime(const QTemporaryDir &dir, const QString &pack, quint16 httpPort, const QString &xDisplay = QString(),
            const QString &program = QStringLiteral(PALISADE_PROGRAM))
        : port(httpPort)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HMI_LOG"), dir.filePath(QStringLiteral("palisade.log")));
        env.insert(QStringLiteral("HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
        // A transfer port of its own: runtimes of other tests run at the same time.
        QStringList arguments{QStringLiteral("--pack"), pack, QStringLiteral("--transfer-port"), QString::number(freeLoopbackPort())};
        if (xDisplay.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            arguments.append(QStringLiteral("--no-local"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), xDisplay);
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        ok = process.waitForStarted(10000)
             && waitFor([&] { return httpGet(port, "/api/health").contains("\"ok\":true"); }, 60000);
    }
    ~Runtime()
    {
        process.terminate();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    QProcess process;
    quint16 port;
    bool ok = false;
};

// The runtime program as an update of it, in the folder's "updated": the program beside the files of its own
// folder, its page changed.
QString updatedProgram(const QTemporaryDir &dir)
{
    const QFileInfo program(QStringLiteral(PALISADE_PROGRAM));
    const QDir to(dir.filePath(QStringLiteral("updated")));
    QDir().mkpath(to.filePath(QStringLiteral("web")));
    for (const QFileInfo &entry : program.dir().entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString target = to.filePath(entry.fileName());
        if (entry.fileName() == program.fileName()) {
            EXPECT_TRUE(QFile::copy(entry.absoluteFilePath(), target)) << target.toStdString();
        } else if (entry.fileName() != QLatin1String("web")) {
            EXPECT_TRUE(QFile::link(entry.absoluteFilePath(), target)) << target.toStdString();
        }
    }
    for (const char *name : {"index.html", "app.css", "app.js"}) {
        QFile source(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/gateway/web/") + QLatin1String(name));
        EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << name;
        QByteArray bytes = source.readAll();
        if (QByteArray(name) == "app.js")
            bytes += "\n// the page of the update\n";
        writeFile(to.filePath(QStringLiteral("web/")) + QLatin1String(name), bytes);
    }
    return to.filePath(program.fileName());
}

// A browser, a pymodbus server and the ports of a runtime for one road.
class WebRoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString why;
        if (!BrowserPage::available(&why))
            QUORVANTIS_MISSING_PEER(why.toStdString());
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(plc.start({QStringLiteral("tcp"), QStringLiteral("0")}));
    }

    // The runtime started again: each page is live again within boundMs of its answering.
    void restartExpectingLive(std::unique_ptr<Runtime> *runtime, BrowserPage *pages, int count, int boundMs)
    {
        *runtime = std::make_unique<Runtime>(dir, pack, httpPort);
        ASSERT_TRUE((*runtime)->ok) << (*runtime)->process.readAll().toStdString();
        QElapsedTimer answered;
        answered.start();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(i);
            const qint64 left = qMax<qint64>(0, boundMs - answered.elapsed());
            EXPECT_EQ(pages[i].command("fresh " + QByteArray::number(left), left + 10000), "ok")
                << "not live within " << boundMs / 1000 << " s of the runtime answering";
        }
    }

    // The road pack with T1 at 1234 behind a start screen whose button "on" opens the main screen.
    void writeStartScreenPack()
    {
        ASSERT_EQ(plc.command("set 0 1234"), "ok");
        writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
        writeFile(pack + QStringLiteral("/index.json"),
                  R"({"schemaVersion":1,"screens":[{"screenId":"start","file":"screens/start.json"},)"
                  R"({"screenId":"main","file":"screens/main.json"}]})");
        writeFile(pack + QStringLiteral("/screens/start.json"),
                  R"({"screenId":"start","width":800,"height":480,"elements":[)"
                  R"({"id":"on","type":"Button","x":20,"y":20,"w":120,"h":40,"props":{"text":"On"},)"
                  R"("actions":[{"event":"release","cmd":"gotoScreen","screenId":"main"}]}]})");
    }

    // A page older than the runtime as a test makes it: the script it runs (none: the runtime's own, sending
    // without its times), the refusals it is to be told and the name of its screenshot.
    struct OlderPage
    {
        QByteArray appScript;
        QStringList refused;
        QString shot;
    };
    void expectPressAndEntryHeldBySilentLossToldLater(const OlderPage &older);

    // The road pack with T1 shown beside a button "set" that writes 1 to SET (register 20) and a field "sp" that
    // enters SP (registers 10-11).
    void writeSetAndEntryPack(const char *moreNetwork = "")
    {
        writeRoadPack(pack, plc.port, httpPort, wsPort, "full", moreNetwork);
        writeScreensPack(pack, plc.port,
                         R"({"id":"t1","type":"Label","x":20,"y":20,"w":200,"h":30,"bindings":[{"prop":"text","var":"T1"}]},)"
                         R"({"id":"set","type":"Button","x":20,"y":70,"w":120,"h":40,"props":{"text":"Set"},)"
                         R"("actions":[{"cmd":"write","var":"SET","value":1}]},)"
                         R"({"id":"sp","type":"Numeric","x":20,"y":250,"w":200,"h":30,"props":{"min":0,"max":100,"decimals":1},)"
                         R"("bindings":[{"prop":"value","var":"SP"}]})",
                         R"({"id":"in","type":"Label","x":300,"y":20,"w":120,"h":40,"props":{"text":"inside"}})",
                         {{"SP", "REAL", 10}, {"SET", "INT", 20}});
    }

    // The runtime of the pack written, T1 at 1234, and the pages open on it showing that.
    void startShowingT1(std::unique_ptr<Runtime> *runtime, BrowserPage *pages, int count)
    {
        ASSERT_EQ(plc.command("set 0 1234"), "ok");
        *runtime = std::make_unique<Runtime>(dir, pack, httpPort);
        ASSERT_TRUE((*runtime)->ok) << (*runtime)->process.readAll().toStdString();
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(pages[i].open(httpPort)) << pages[i].openFailure();
            ASSERT_EQ(pages[i].command("text t1", 90000), "text 1234");
        }
    }

    QTemporaryDir dir;
    PythonModbusServer plc;
    const QString pack = dir.filePath(QStringLiteral("pack"));
    const quint16 httpPort = freeLoopbackPort();
    const quint16 wsPort = freeLoopbackPort();
};

} // namespace

TEST_F(WebRoad, APlcValueReachesTheBrowserAndAnEntryReachesThePlc)
{
    ASSERT_EQ(plc.command("set 0 1234"), "ok");
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    if (HasFatalFailure())
        return;

    {
        Runtime runtime(dir, pack, httpPort);
        ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
        BrowserPage page;
        ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
        // The page shows what the server holds, then follows a change of the register.
        EXPECT_EQ(page.command("text t1", 90000), "text 1234");
        ASSERT_EQ(plc.command("set 0 4321"), "ok");
        EXPECT_EQ(page.command("wait t1 4321 30000", 40000), "ok");
        // 12.5 typed in the page arrives in the two registers through the engine's checked write; confirmed, the
        // field never goes back to the value before it meanwhile.
        ASSERT_EQ(page.command("watch sp", 30000), "ok");
        ASSERT_EQ(page.command("enter sp 12.5", 90000), "ok");
        EXPECT_TRUE(waitFor([&] { return plc.registers(10, 2) == QList<int>({0x4148, 0}); }, 30000))
            << logLines(dir, "ui |write|SP|driver|plc").toStdString();
        EXPECT_EQ(page.command("field sp 12.5 - 30000", 40000), "ok 12.5 -");
        EXPECT_FALSE(page.command("sets", 10000).contains("\"0.0\"")) << page.command("sets", 10000).constData();
    }

    // Read-only for the network: the same entry is refused and the page is told.
    writeRoadPack(pack, plc.port, httpPort, wsPort, "readonly");
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    EXPECT_EQ(page.command("text t1", 90000), "text 4321");
    ASSERT_EQ(page.command("enter sp 12", 90000), "ok");
    EXPECT_TRUE(page.command("toast 30000", 40000).startsWith("toast "));
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0x4148, 0}));

    // The PLC goes away: the connection reads bad and T1 keeps its value, marked bad.
    plc.stop();
    EXPECT_TRUE(waitFor([&] { return itemOf(httpGet(httpPort, "/api/connections"), "plc").value(QStringLiteral("quality")) == QStringLiteral("bad"); }, 40000));
    const QJsonObject t1 = itemOf(httpGet(httpPort, "/api/tags"), "T1");
    EXPECT_EQ(t1.value(QStringLiteral("v")).toInt(), 4321);
    EXPECT_EQ(t1.value(QStringLiteral("q")).toString(), QStringLiteral("bad"));
}

// The runtime goes away without a close (it hangs: its connections stay open and nothing comes) and then for
// good (killed): the page marks every value stale within two of the runtime's beats, refuses an entry and says
// so rather than writing it when the runtime is back, and on the new connection goes back to the screen it was on
// with its values live again.
TEST_F(WebRoad, APageThatLosesItsRuntimeMarksItsValuesStaleAndWritesNoEntryLater)
{
    writeStartScreenPack();
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    ASSERT_EQ(page.command("click on dismiss", 90000), "nodialog");
    ASSERT_EQ(page.command("text t1", 90000), "text 1234");

    const QString pid = QString::number(runtime.process.processId());
    // The wall clock set back as the runtime goes silent: the page's silence is counted on a clock of its own.
    ASSERT_EQ(page.command("clockback 60000", 10000), "ok");
    ASSERT_TRUE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-STOP"), pid}) == 0);
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    if (!QuorvantisTest::screenshotFolder().isEmpty())
        page.command(("shot " + QDir(QuorvantisTest::screenshotFolder()).filePath(QStringLiteral("web-page-stale.png"))).toUtf8(),
                     20000);
    ASSERT_EQ(page.command("enter sp 55", 90000), "ok");
    const QByteArray told = page.command("toast 10000", 15000);
    EXPECT_TRUE(told.startsWith("toast Not sent: no connection to the runtime")) << told.constData();
    // The field gives the entry up and shows the runtime's value, marked.
    EXPECT_EQ(page.command("field sp 0.0 unsent 5000", 10000), "ok 0.0 unsent");
    ASSERT_TRUE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-CONT"), pid}) == 0);

    // Back: live again on the screen it was on, and the entry typed meanwhile never reaches the PLC.
    EXPECT_EQ(page.command("fresh 60000", 70000), "ok");
    EXPECT_EQ(page.command("field sp 0.0 - 10000", 20000), "ok 0.0 -");
    EXPECT_EQ(page.command("text t1", 90000), "text 1234") << "the page is back on the screen it was on";
    ASSERT_EQ(plc.command("set 0 4321"), "ok");
    EXPECT_EQ(page.command("wait t1 4321 30000", 40000), "ok");
    QTest::qWait(1500);
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0, 0})) << logLines(dir, "ui |write|SP").toStdString();

    runtime.process.kill();
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
}

namespace {

// How the runtime goes away for a while without a close, an entry typed just before the page can tell: it hangs
// (SIGSTOP: its connections stay open, nothing is read), or the network between them holds what it is given
// (a relay that stops carrying, as a blocked port leaves the bytes with their senders) and delivers it later.
struct SilentLoss
{
    const char *name;
    bool network;
};

void PrintTo(const SilentLoss &loss, std::ostream *out)
{
    *out << loss.name;
}

// Holds a connection between the browser and the runtime: held_relay.py on 127.0.0.2 at the runtime's ports.
class HeldRelay : public ScriptPeer
{
public:
    bool start(quint16 httpPort, quint16 wsPort)
    {
        return startProgram(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/held_relay.py"),
                             QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1"), QString::number(httpPort),
                             QString::number(wsPort)});
    }
};

class LostWhileSent : public WebRoad, public ::testing::WithParamInterface<SilentLoss>
{
};

} // namespace

// An entry sent in the seconds before the page can tell its runtime went silent: the field keeps it marked not
// confirmed; once the page takes the connection for lost it says so and shows the runtime's value; the entry,
// coming late when the runtime is back, is not written, and the page shows the runtime's value, not the entry.
// An entry then is confirmed and reaches the PLC.
TEST_P(LostWhileSent, AnEntryTheRuntimeDoesNotConfirmIsSaidSoAndNeverWrittenLate)
{
    const SilentLoss loss = GetParam();
    // The page comes through the relay's address, which the runtime is told is a name of its own.
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full", R"(,"hostNames":["127.0.0.2"])");
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    HeldRelay relay;
    if (loss.network) {
        ASSERT_TRUE(relay.start(httpPort, wsPort)) << relay.startFailure().toStdString();
    }
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort, {}, loss.network ? "127.0.0.2" : "127.0.0.1")) << page.openFailure();
    ASSERT_EQ(page.command("field sp 0.0 - 90000", 100000), "ok 0.0 -");

    const QString pid = QString::number(runtime.process.processId());
    const auto cut = [&](bool on) {
        if (loss.network)
            return relay.command(on ? "hold" : "pass", 10000) == "ok";
        return QProcess::execute(QStringLiteral("kill"), {on ? QStringLiteral("-STOP") : QStringLiteral("-CONT"), pid}) == 0;
    };
    // Just heard from the runtime: a value it polled.
    ASSERT_EQ(plc.command("set 0 1235"), "ok");
    ASSERT_EQ(page.command("wait t1 1235 30000", 40000), "ok");
    ASSERT_TRUE(cut(true));
    ASSERT_EQ(page.command("enter sp 55", 30000), "ok");
    EXPECT_EQ(page.command("field sp 55 pending 1000", 10000), "ok 55 pending") << "sent, not confirmed";
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    const QByteArray told = page.command("toast 10000", 15000);
    EXPECT_TRUE(told.startsWith("toast Not confirmed: the connection to the runtime was lost")) << told.constData();
    EXPECT_EQ(page.command("field sp 0.0 unconfirmed 5000", 10000), "ok 0.0 unconfirmed");
    ASSERT_TRUE(cut(false));

    // Back: the entry came after the time the page gave it and is not written; the page shows the runtime's value.
    EXPECT_EQ(page.command("fresh 60000", 70000), "ok");
    EXPECT_TRUE(waitFor([&] { return !logLines(dir, "WS entry from .* into sp not written").isEmpty(); }, 30000))
        << logLines(dir, "WS |ui |write|SP").toStdString();
    EXPECT_EQ(page.command("field sp 0.0 unconfirmed 5000", 10000), "ok 0.0 unconfirmed");
    QTest::qWait(1000);
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0, 0})) << logLines(dir, "ui |write|SP").toStdString();

    ASSERT_EQ(page.command("enter sp 12.5", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return plc.registers(10, 2) == QList<int>({0x4148, 0}); }, 30000))
        << logLines(dir, "ui |write|SP").toStdString();
    EXPECT_EQ(page.command("field sp 12.5 - 30000", 40000), "ok 12.5 -");
}

INSTANTIATE_TEST_SUITE_P(SilentLosses, LostWhileSent,
                         ::testing::Values(SilentLoss{"the runtime hangs", false},
                                           SilentLoss{"the network holds what it is given", true}));

namespace {

// The runtime's ports blocked on loopback, as a firewall that drops their packets does: what is sent either way waits
// with its sender, which sends it again once they are let through. Needs a network of the test's own
// (runInPrivateNetwork): a queue that takes nothing, and filters that steer the ports' packets into it.
class BlockedPorts
{
public:
    explicit BlockedPorts(const QList<quint16> &ports) : m_ports(ports)
    {
        m_ok = tc("qdisc add dev lo root handle 1: htb r2q 100000") && tc("class add dev lo parent 1: classid 1:20 htb rate 10gbit")
               && tc("qdisc add dev lo parent 1:20 handle 20: pfifo limit 0");
    }
    bool ok() const { return m_ok; }
    bool block(bool on)
    {
        if (!on)
            return tc("filter del dev lo parent 1: prio 1");
        for (const quint16 port : m_ports) {
            for (const char *end : {"sport", "dport"}) {
                if (!tc(QStringLiteral("filter add dev lo parent 1: protocol ip prio 1 u32 match ip %1 %2 0xffff flowid 1:20")
                            .arg(QLatin1String(end))
                            .arg(port)))
                    return false;
            }
        }
        return true;
    }

private:
    static bool tc(const QString &command) { return QuorvantisTest::runQuietly(QStringLiteral("tc"), command.split(QLatin1Char(' '))); }

    QList<quint16> m_ports;
    bool m_ok = false;
};

// A road in a network of its own, where the runtime's ports can be blocked.
class BlockedRoad : public WebRoad
{
protected:
    void SetUp() override
    {
        if (QuorvantisTest::insidePrivateNetwork())
            WebRoad::SetUp();
    }
};

} // namespace

// Every kind of input the page sends in the first seconds of a silent loss (the runtime's ports blocked, its packets
// dropped): a click, a held button, the popup's dimmed background, an entry. The page says once it takes the
// connection for lost that the input was not confirmed: carried out by then or not at all; when the network comes
// back and the input reaches the runtime after the time its page gave it, it is not carried out, which the runtime
// logs. Inputs sent in time on the connection after are carried out.
TEST_F(BlockedRoad, AnInputDuringASilentLossIsNeverCarriedOutLate)
{
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork("BlockedRoad.AnInputDuringASilentLossIsNeverCarriedOutLate", 600000);
        return;
    }
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    writeScreensPack(pack, plc.port,
                     R"({"id":"t1","type":"Label","x":20,"y":20,"w":200,"h":30,"bindings":[{"prop":"text","var":"T1"}]},)"
                     R"({"id":"ack","type":"Button","x":20,"y":70,"w":120,"h":40,"props":{"text":"Ack all"},)"
                     R"("actions":[{"cmd":"write","var":"ACK","value":1}]},)"
                     R"({"id":"jog","type":"Button","x":20,"y":130,"w":120,"h":40,"props":{"text":"Jog"},)"
                     R"("actions":[{"cmd":"momentary","var":"JOG"}]},)"
                     R"({"id":"pop","type":"Button","x":20,"y":190,"w":120,"h":40,"props":{"text":"Pop"},)"
                     R"("actions":[{"cmd":"openPopup","screenId":"P"}]},)"
                     R"({"id":"sp","type":"Numeric","x":20,"y":250,"w":200,"h":30,"props":{"min":0,"max":100,"decimals":1},)"
                     R"("bindings":[{"prop":"value","var":"SP"}]})",
                     R"({"id":"in","type":"Label","x":300,"y":20,"w":120,"h":40,"props":{"text":"inside"}})",
                     {{"SP", "REAL", 10}, {"ACK", "INT", 20}, {"JOG", "INT", 30}});
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BlockedPorts network({httpPort, wsPort});
    ASSERT_TRUE(network.ok()) << "tc could not make the queue that drops the runtime's packets";
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    const auto reg = [&](int address) { return plc.registers(address, 1).value(0, -1); };

    struct Input
    {
        const char *name;
        QByteArray before;    // a command that readies the input, on a live page
        QByteArray gesture;   // the input itself, sent just after the loss began
        QByteArray afterLoss; // a command once the page took the connection for lost
        const char *toldAfter; // the toasts it gives, as a JSON list
        const char *told;     // what the page says of it
        const char *logged;   // the runtime's line when it came late, the first of its kind
    };
    const QList<Input> inputs = {
        // Let go, the button is clicked: the page sends no click while it has no connection.
        {"a held button", {}, "down jog", "up", R"(["Not sent: no connection to the runtime. \"Jog\" was not carried out."])",
         "\"Jog\" was carried out by then or not at all.",
         "WS momentary input from .* into jog not carried out: it came"},
        {"a click", {}, "click ack dismiss", {}, "[]", "\"Ack all\" was carried out by then or not at all.",
         "WS action input from .* into ack not carried out: it came"},
        {"the popup's dimmed background", "click pop accept", "dim", {}, "[]", "closing the popup was carried out by then or not at all.",
         "WS closepopup input from .* not carried out: it came"},
        {"an entry", {}, "enter sp 55", {}, "[]", "The field shows the runtime's value.",
         "WS entry from .* into sp not written: it came"},
    };
    int value = 100;
    for (const Input &input : inputs) {
        SCOPED_TRACE(input.name);
        if (!input.before.isEmpty()) {
            ASSERT_EQ(page.command(input.before, 30000), "nodialog");
            ASSERT_EQ(page.command("wait popup-in inside 30000", 40000), "ok");
        }
        // Just heard from the runtime: a value it polled.
        ASSERT_EQ(plc.command("set 0 " + QByteArray::number(++value)), "ok");
        ASSERT_EQ(page.command("wait t1 " + QByteArray::number(value) + " 30000", 40000), "ok");
        page.command("toasts 0", 10000);
        ASSERT_TRUE(network.block(true));
        const QByteArray done = page.command(input.gesture, 30000);
        EXPECT_TRUE(done == "ok" || done == "nodialog") << done.constData();
        EXPECT_EQ(page.command("stale 15000", 20000), "ok");
        const QByteArray told = page.command("toasts 5000", 10000);
        EXPECT_EQ(told.toStdString(),
                  "toasts [\"Not confirmed: the connection to the runtime was lost. " + QByteArray(input.told).replace('"', "\\\"").toStdString() + "\"]");
        if (!input.afterLoss.isEmpty()) {
            EXPECT_EQ(page.command(input.afterLoss, 30000), "ok");
        }
        EXPECT_EQ(page.command("toasts 500", 10000).toStdString(), "toasts " + std::string(input.toldAfter));
        // Past the time the page gave it, for any lead its estimate of the runtime's clock has.
        QTest::qWait(1000);
        ASSERT_TRUE(network.block(false));
        EXPECT_EQ(page.command("fresh 60000", 70000), "ok");
        EXPECT_TRUE(waitFor([&] { return !logLines(dir, input.logged).isEmpty(); }, 30000))
            << logLines(dir, "WS |ui ").toStdString();
        EXPECT_EQ(page.command("toasts 0", 10000), "toasts []") << "nothing more to tell";
    }
    QTest::qWait(1000);
    EXPECT_EQ(reg(20), 0) << logLines(dir, "ui |write|ACK").toStdString();
    EXPECT_EQ(reg(30), 0) << logLines(dir, "ui |write|JOG").toStdString();
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0, 0})) << logLines(dir, "ui |write|SP").toStdString();

    // In time, each is carried out.
    EXPECT_EQ(page.command("click ack dismiss", 30000), "nodialog");
    EXPECT_TRUE(waitFor([&] { return reg(20) == 1; }, 20000)) << logLines(dir, "ui |write|ACK").toStdString();
    ASSERT_EQ(page.command("down jog", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return reg(30) == 1; }, 20000)) << logLines(dir, "ui |write|JOG").toStdString();
    ASSERT_EQ(page.command("up", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return reg(30) == 0; }, 20000));
    ASSERT_EQ(page.command("enter sp 12.5", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return plc.registers(10, 2) == QList<int>({0x4148, 0}); }, 30000))
        << logLines(dir, "ui |write|SP").toStdString();
}

// The runtime goes away (its ports closed) for longer than a display's first tries and comes back on its ports: each
// display is live again within a few seconds of the runtime answering, and meanwhile tries the closed port at most
// once in 2.25 s past its first tries (64 displays: at most 29 tries a second), never in lockstep with the others.
TEST_F(WebRoad, DisplaysAreLiveAgainSoonAfterTheirRuntimeRestarts)
{
    std::unique_ptr<Runtime> runtime;
    BrowserPage pages[2];
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    ASSERT_NO_FATAL_FAILURE(startShowingT1(&runtime, pages, 2));
    int before[2];
    for (int i = 0; i < 2; ++i)
        before[i] = triesOf(pages[i]).size();

    runtime.reset();
    for (BrowserPage &page : pages)
        EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    // Longer than a display that doubled its wait up to half a minute would take to try again.
    QTest::qWait(35000);
    ASSERT_NO_FATAL_FAILURE(restartExpectingLive(&runtime, pages, 2, 10000));
    QList<double> outage[2];
    for (int i = 0; i < 2; ++i) {
        outage[i] = triesOf(pages[i]).mid(before[i]);
        SCOPED_TRACE(i);
        // The tries of the outage and the one that found the runtime back.
        ASSERT_GE(outage[i].size(), 6);
        EXPECT_LE(outage[i].size(), 3 + 50 / 2.25) << outage[i].size();
        for (int n = 4; n < outage[i].size(); ++n)
            EXPECT_GE(outage[i].at(n) - outage[i].at(n - 1), 2200) << n;
    }
}

// After a long outage the browser holds each new try a while before its handshake: displays whose tries it holds
// 6 s, longer than two of the runtime's beats, are live again within seconds of the hold once their runtime
// answers; a try the browser holds past every bound is given up and begun anew, not waited for for ever.
TEST_F(WebRoad, DisplaysWhoseTriesTheBrowserHoldsAreLiveOnceTheyOpen)
{
    std::unique_ptr<Runtime> runtime;
    BrowserPage pages[10];
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    ASSERT_NO_FATAL_FAILURE(startShowingT1(&runtime, pages, 10));
    runtime.reset();
    for (BrowserPage &page : pages) {
        EXPECT_EQ(page.command("stale 15000", 20000), "ok");
        ASSERT_EQ(page.command("hold 6000", 10000), "ok");
    }
    QTest::qWait(3000);
    ASSERT_NO_FATAL_FAILURE(restartExpectingLive(&runtime, pages, 10, 30000));

    // Held for longer than the page gives a try: it begins another after the bound, not at once and not never.
    runtime.reset();
    ASSERT_EQ(pages[0].command("hold 120000", 10000), "ok");
    ASSERT_EQ(pages[0].command("stale 15000", 20000), "ok");
    const auto held = [&] { return pages[0].command("held", 10000).mid(5).toInt(); };
    const int before = held();
    QTest::qWait(8000);
    EXPECT_LE(held() - before, 1) << "a held try given up before the browser's time";
    EXPECT_TRUE(waitFor([&] { return held() - before >= 2; }, 30000)) << "a held try waited for past every bound";
}

// A page of an older runtime, left open across the runtime's update, sends its inputs without the time it names
// for them: the runtime carries none of them out, however soon they come, and the page shows why (a toast, which
// every page shows); naming its times again, the page is served.
TEST_F(WebRoad, APageThatNamesNoTimeForItsInputsIsToldAndCarriesNoneOut)
{
    writeSetAndEntryPack();
    std::unique_ptr<Runtime> runtime;
    BrowserPage page;
    ASSERT_NO_FATAL_FAILURE(startShowingT1(&runtime, &page, 1));
    page.command("toasts 0", 10000);
    ASSERT_EQ(page.command("undated on", 10000), "ok");
    EXPECT_EQ(page.command("click set dismiss", 30000), "nodialog");
    if (!QuorvantisTest::screenshotFolder().isEmpty())
        page.command(("shot " + QDir(QuorvantisTest::screenshotFolder()).filePath(QStringLiteral("web-page-older-page.png"))).toUtf8(),
                     20000);
    // Told, and nothing else, for each input the gesture sent.
    const auto toldOnly = [&](const QString &text) {
        const QJsonArray told = QJsonDocument::fromJson(page.command("toasts 10000", 15000).mid(7)).array();
        EXPECT_FALSE(told.isEmpty()) << "not told " << text.toStdString();
        QTest::qWait(500);
        QJsonArray all = told;
        for (const QJsonValue &more : QJsonDocument::fromJson(page.command("toasts 0", 5000).mid(7)).array())
            all.append(more);
        for (const QJsonValue &toast : qAsConst(all))
            EXPECT_EQ(toast.toString(), text);
    };
    toldOnly(QStringLiteral("Not carried out: this page is older than the runtime. Reload the page."));
    ASSERT_EQ(page.command("enter sp 55", 30000), "ok");
    toldOnly(QStringLiteral("Not written: this page is older than the runtime. Reload the page."));
    EXPECT_EQ(page.command("field sp 0.0 unsent 10000", 15000), "ok 0.0 unsent");
    QTest::qWait(1500);
    EXPECT_EQ(plc.registers(20, 1), QList<int>({0})) << logLines(dir, "ui |write|SET").toStdString();
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0, 0})) << logLines(dir, "ui |write|SP").toStdString();
    EXPECT_FALSE(logLines(dir, "WS action input from .* into set not carried out: its page names no time for it").isEmpty())
        << logLines(dir, "WS ").toStdString();

    ASSERT_EQ(page.command("undated off", 10000), "ok");
    EXPECT_EQ(page.command("click set dismiss", 30000), "nodialog");
    EXPECT_TRUE(waitFor([&] { return plc.registers(20, 1) == QList<int>({1}); }, 20000))
        << logLines(dir, "ui |write|SET").toStdString();
}

namespace {

// The page's press and entry as a silent loss begins (the network between it and the runtime holds what it is
// given, first from the page alone): the page gives that connection up, they come on it once the network is back and are refused
// there; the page is told each refusal of `older` once on the connection it opens next, and nothing is carried out.
void WebRoad::expectPressAndEntryHeldBySilentLossToldLater(const OlderPage &older)
{
    writeSetAndEntryPack(R"(,"hostNames":["127.0.0.2"])");
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    HeldRelay relay;
    ASSERT_TRUE(relay.start(httpPort, wsPort)) << relay.startFailure().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort, {}, "127.0.0.2", older.appScript)) << page.openFailure();
    ASSERT_EQ(plc.command("set 0 1235"), "ok");
    ASSERT_EQ(page.command("wait t1 1235 90000", 100000), "ok");
    if (older.appScript.isEmpty()) {
        ASSERT_EQ(page.command("undated on", 10000), "ok");
    }
    page.command("toasts 0", 10000);

    // The network first carries nothing from the page while the page still hears the runtime: the page sends the
    // press and the entry on that connection however long the gestures take on a busy machine (an input made a
    // beat after the page last heard anything waits for the next message, and goes unsent once the connection is
    // given up). Then it carries nothing either way, and the page gives that connection up.
    ASSERT_EQ(relay.command("hold up", 10000), "ok");
    EXPECT_EQ(page.command("click set dismiss", 30000), "nodialog");
    ASSERT_EQ(page.command("enter sp 55", 30000), "ok");
    ASSERT_EQ(page.command("sent action 30000", 35000), "ok");
    ASSERT_EQ(page.command("sent enter 30000", 35000), "ok");
    ASSERT_EQ(relay.command("hold", 10000), "ok");
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    // What the page said as it gave the connection up, for a failure's message.
    const QByteArray givenUp = page.command("toasts 1000", 10000);
    ASSERT_EQ(relay.command("pass", 10000), "ok");

    EXPECT_EQ(page.command("fresh 60000", 70000), "ok");
    // The older runtime's own page marks an entry lost itself when it gives its connection up, and may never send
    // it; what it sends is refused all the same, and the register below stays unwritten either way.
    if (older.appScript.isEmpty()) {
        EXPECT_TRUE(waitFor([&] { return !logLines(dir, "WS entry from .* into sp not written").isEmpty(); }, 30000))
            << givenUp.constData() << '\n' << logLines(dir, "WS ").toStdString();
    }
    EXPECT_FALSE(logLines(dir, "WS action input from .* into set not carried out: its page names no time").isEmpty())
        << logLines(dir, "WS ").toStdString();
    QStringList told;
    EXPECT_TRUE(waitFor([&] {
        for (const QJsonValue &toast : QJsonDocument::fromJson(page.command("toasts 0", 10000).mid(7)).array())
            told.append(toast.toString());
        return std::all_of(older.refused.cbegin(), older.refused.cend(), [&](const QString &text) { return told.contains(text); });
    }, 20000)) << told.join(QLatin1Char('|')).toStdString() << '\n' << givenUp.constData() << '\n'
               << logLines(dir, "WS ").toStdString();
    if (!QuorvantisTest::screenshotFolder().isEmpty())
        page.command(("shot " + QDir(QuorvantisTest::screenshotFolder()).filePath(older.shot)).toUtf8(), 20000);
    QTest::qWait(1500);
    for (const QJsonValue &toast : QJsonDocument::fromJson(page.command("toasts 0", 10000).mid(7)).array())
        told.append(toast.toString());
    for (const QString &text : older.refused)
        EXPECT_EQ(told.count(text), 1) << told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(plc.registers(20, 1), QList<int>({0})) << logLines(dir, "ui |write|SET").toStdString();
    EXPECT_EQ(plc.registers(10, 2), QList<int>({0, 0})) << logLines(dir, "ui |write|SP").toStdString();
    for (const QJsonValue &address : QJsonDocument::fromJson(page.command("addresses", 10000).mid(10)).array())
        EXPECT_EQ(address.toString().contains(QLatin1String("display=")), older.appScript.isEmpty()) << address.toString().toStdString();
}

} // namespace

// The runtime's page sending without its times, as an older page would.
TEST_F(WebRoad, APressOfAPageThatNamesNoTimeHeldByASilentLossIsToldOnItsNextConnection)
{
    expectPressAndEntryHeldBySilentLossToldLater(
        {QByteArray(),
         {QStringLiteral("Not carried out: this page is older than the runtime. Reload the page."),
          QStringLiteral("Not written: this page is older than the runtime. Reload the page.")},
         QStringLiteral("web-page-older-press-told-later.png")});
}

// The page an older runtime served, as it lies in its files, left open across the update: it names no display and
// no beats, answers no toast and dates its entries but not its presses. Its press is told on its next connection;
// its entry, dated, came late and is not written (the page says so itself).
TEST_F(WebRoad, APressOfTheOlderRuntimesOwnPageHeldByASilentLossIsToldOnItsNextConnection)
{
    expectPressAndEntryHeldBySilentLossToldLater(
        {QByteArray(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/older_page_app.js"),
         {QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.")},
         QStringLiteral("web-page-older-runtimes-press-told-later.png")});
}

// The runtime is updated under an open display (stopped, and its new version started on the same pack and ports):
// the display, back on the same runtime, stays as it is; back on the updated one, it loads the new runtime's page
// and shows the screen it was on.
TEST_F(WebRoad, AnOpenPageLoadsTheUpdatedRuntimesPageOnTheScreenItWasOn)
{
    writeStartScreenPack();
    const QString update = updatedProgram(dir);
    if (HasFatalFailure())
        return;
    auto runtime = std::make_unique<Runtime>(dir, pack, httpPort);
    ASSERT_TRUE(runtime->ok) << runtime->process.readAll().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    ASSERT_EQ(page.command("click on dismiss", 90000), "nodialog");
    ASSERT_EQ(page.command("text t1", 90000), "text 1234");

    runtime.reset();
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    runtime = std::make_unique<Runtime>(dir, pack, httpPort);
    ASSERT_TRUE(runtime->ok) << runtime->process.readAll().toStdString();
    EXPECT_EQ(page.command("fresh 30000", 40000), "ok");
    EXPECT_EQ(page.command("wait t1 1234 10000", 20000), "ok");
    EXPECT_EQ(page.command("loads", 10000), "loads 1") << "the same runtime's page is kept";

    runtime.reset();
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
    runtime = std::make_unique<Runtime>(dir, pack, httpPort, QString(), update);
    ASSERT_TRUE(runtime->ok) << runtime->process.readAll().toStdString();
    EXPECT_TRUE(waitFor([&] { return page.command("loads", 10000) == "loads 2"; }, 30000))
        << page.command("loads", 10000).constData();
    EXPECT_EQ(page.command("wait t1 1234 30000", 40000), "ok") << "back on the screen it was on";
    EXPECT_EQ(page.command("fresh 30000", 40000), "ok");
}

// A display kept out by the runtime's admission (its address holds all the places it may) waits as one refused,
// longer each time, not as one whose runtime went away: it tries a few times in 25 s, not a try every 2 or 3 s; the
// display that holds the place stays live. At one place per address each page still loads, its fetches at once
// beside each other on a busy machine. Which display holds the place depends on how the machine let their
// connections come: the newer takes it, and after a while of being kept out the first may take it back.
TEST_F(WebRoad, ADisplayKeptOutByTheAdmissionWaitsAsARefusedOne)
{
    ASSERT_EQ(plc.command("set 0 1234"), "ok");
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full", R"(,"connectionsPerPeer":1)");
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage first;
    ASSERT_TRUE(first.open(httpPort)) << first.openFailure();
    ASSERT_EQ(first.command("text t1", 90000), "text 1234");
    BrowserPage newer;
    ASSERT_TRUE(newer.open(httpPort)) << newer.openFailure();
    // Settled: one display live with its value, the other kept out after a try of its own, both still so a few
    // seconds on.
    const auto holds = [](BrowserPage &holder, BrowserPage &out) {
        return holder.command("wait t1 1234 1000", 5000) == "ok" && holder.command("fresh 1000", 5000) == "ok"
               && out.command("stale 1000", 5000) == "ok";
    };
    BrowserPage *holder = nullptr;
    BrowserPage *out = nullptr;
    QElapsedTimer looked;
    looked.start();
    while (!out && looked.elapsed() < 120000) {
        for (auto pair : {std::make_pair(&newer, &first), std::make_pair(&first, &newer)}) {
            if (!out && !triesOf(*pair.second).isEmpty() && holds(*pair.first, *pair.second)) {
                QTest::qWait(3000);
                if (holds(*pair.first, *pair.second)) {
                    holder = pair.first;
                    out = pair.second;
                }
            }
        }
    }
    ASSERT_TRUE(out) << "no display held the peer's one place while the other was kept out: first "
                     << first.command("fresh 1000", 5000).constData() << " " << triesOf(first).size() << " tries, newer "
                     << newer.command("fresh 1000", 5000).constData() << " " << triesOf(newer).size() << " tries";
    const int before = triesOf(*out).size();
    QTest::qWait(25000);
    const int tried = triesOf(*out).size() - before;
    EXPECT_GE(tried, 1);
    EXPECT_LE(tried, 6) << "a refused display tried again as often as a lost one";
    EXPECT_EQ(holder->command("fresh 1000", 5000), "ok");
    EXPECT_FALSE(logLines(dir, "WS connection from .* refused: its peer holds 1").isEmpty()) << logLines(dir, "WS ").toStdString();
}

// A display that gave up its connection while the runtime still holds it (a network lost it without its end)
// connects again into its own place: its peer's other display, at their share of two, keeps its place and stays live,
// though the runtime takes it for the one used least; and two that give theirs up at once are both live again soon.
TEST_F(WebRoad, ADisplayConnectingAgainTakesItsOwnPlaceNotItsNeighbours)
{
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full", R"(,"connectionsPerPeer":2)");
    std::unique_ptr<Runtime> runtime;
    BrowserPage pages[2];
    startShowingT1(&runtime, pages, 2);
    if (HasFatalFailure())
        return;
    BrowserPage &older = pages[0];
    BrowserPage &newer = pages[1];
    ASSERT_EQ(newer.command("mute", 10000), "muted 1");
    EXPECT_EQ(newer.command("stale 15000", 20000), "ok");
    EXPECT_EQ(newer.command("fresh 30000", 40000), "ok");
    EXPECT_TRUE(waitFor([&] { return !logLines(dir, "closed: its display connected again").isEmpty(); }, 10000))
        << logLines(dir, "WS ").toStdString();
    EXPECT_EQ(older.command("fresh 1000", 5000), "ok") << logLines(dir, "WS ").toStdString();
    int before[2];
    for (int i = 0; i < 2; ++i) {
        before[i] = triesOf(pages[i]).size();
        ASSERT_EQ(pages[i].command("mute", 10000), "muted 1");
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(waitFor([&] { return triesOf(pages[i]).size() > before[i]; }, 20000)) << i;
        EXPECT_EQ(pages[i].command("fresh 30000", 40000), "ok") << i << ' ' << logLines(dir, "WS ").toStdString();
    }
    EXPECT_EQ(older.command("fresh 1000", 5000), "ok");
    EXPECT_TRUE(logLines(dir, "WS .* (closed: its peer opened a newer one|refused)").isEmpty()) << logLines(dir, "WS ").toStdString();
}

// A client of the page's own address naming the identity of its live display (copied from the page's WebSocket
// address), once a second: an ordinary newcomer. At one display per peer the first takes the place only as any
// newcomer may, once in a while, the rest are kept out, and no copy takes a place as the display's own.
TEST_F(WebRoad, ACopyOfALiveDisplaysIdentityTakesNoPlaceAsItsOwn)
{
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full", R"(,"connectionsPerPeer":1)");
    std::unique_ptr<Runtime> runtime;
    BrowserPage page;
    startShowingT1(&runtime, &page, 1);
    if (HasFatalFailure())
        return;
    const QJsonArray addresses = QJsonDocument::fromJson(page.command("addresses", 10000).mid(10)).array();
    ASSERT_FALSE(addresses.isEmpty());
    const QUrl address(addresses.last().toString());
    const QString identity = QUrlQuery(address).queryItemValue(QStringLiteral("display"));
    ASSERT_EQ(identity.size(), 32) << address.toString().toStdString();
    QUrl copied = address;
    copied.setQuery(QStringLiteral("display=") + identity);
    ASSERT_EQ(page.command("fresh 5000", 10000), "ok");
    std::vector<std::unique_ptr<QWebSocket>> copies;
    for (int i = 0; i < 10; ++i) {
        copies.push_back(std::make_unique<QWebSocket>());
        copies.back()->open(copied);
        QTest::qWait(1000);
    }
    QTest::qWait(1500);
    EXPECT_LE(logLines(dir, "closed: its peer opened a newer one").count(QLatin1Char('\n')), 0)
        << logLines(dir, "WS ").toStdString();
    EXPECT_FALSE(logLines(dir, "refused: its peer holds 1").isEmpty()) << logLines(dir, "WS ").toStdString();
    EXPECT_TRUE(logLines(dir, "closed: its display connected again").isEmpty()) << logLines(dir, "WS ").toStdString();
}

// An alarm raised by the PLC's value shows on the page bright while it waits for its acknowledgement and muted once
// the operator acknowledged it (here through the runtime's HTTP interface, as the panel's own window does through
// its table), the level in its severity's colour throughout; a runtime gone leaves it greyed with the others.
TEST_F(WebRoad, AnAcknowledgedAlarmLooksAcknowledged)
{
    ASSERT_EQ(plc.command("set 0 1234"), "ok");
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    writeFile(pack + QStringLiteral("/screens/main.json"),
              R"({"screenId":"main","width":800,"height":480,"elements":[)"
              R"({"id":"t1","type":"Label","x":20,"y":20,"w":200,"h":30,"bindings":[{"prop":"text","var":"T1"}]},)"
              R"({"id":"alarms","type":"AlarmTable","x":20,"y":70,"w":500,"h":160}]})");
    writeFile(pack + QStringLiteral("/alarms.json"),
              R"({"alarms":[{"id":"hot","var":"T1","condition":"hi","limit":2000,"severity":"alarm","message":"Hot"}]})");
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    ASSERT_EQ(page.command("text t1", 90000), "text 1234");

    ASSERT_EQ(plc.command("set 0 2500"), "ok");
    QByteArray seen = page.command("cells alarms Hot #E5E7EB 30000", 40000);
    EXPECT_TRUE(seen.startsWith("ok ")) << seen.constData();
    EXPECT_TRUE(seen.contains("\"alarm #f87171\"")) << seen.constData();

    QTcpSocket ack;
    ack.connectToHost(QHostAddress::LocalHost, httpPort);
    ASSERT_TRUE(ack.waitForConnected(5000));
    ack.write("POST /api/alarms/ack?id=hot HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { ack.waitForReadyRead(100); return ack.peek(4096).contains("\"ok\":true"); }, 10000))
        << ack.readAll().constData();
    seen = page.command("cells alarms Hot #94A3B8 30000", 40000);
    EXPECT_TRUE(seen.startsWith("ok ")) << seen.constData();
    EXPECT_TRUE(seen.contains("\"alarm #f87171\"")) << seen.constData();

    runtime.process.kill();
    EXPECT_EQ(page.command("stale 15000", 20000), "ok");
}

// A trend whose window moves on is sent to a page as steps from the form it holds, and drawn in steps: a page that
// followed its steps for seconds, its window full and moving, draws what a page that came later draws, the runtime
// held still between them (stopped: nothing more comes to either), each sample where its place in the window puts it.
TEST_F(WebRoad, APageThatFollowsATrendsStepsDrawsItsWindow)
{
    ASSERT_EQ(plc.command("set 0 10"), "ok");
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    writeFile(pack + QStringLiteral("/screens/main.json"),
              R"({"screenId":"main","width":800,"height":480,"elements":[)"
              R"({"id":"t1","type":"Label","x":20,"y":20,"w":200,"h":30,"bindings":[{"prop":"text","var":"T1"}]},)"
              R"({"id":"tr","type":"Trend","x":20,"y":70,"w":400,"h":200,)"
              R"("props":{"pens":"T1","capacity":30,"intervalMs":100,"min":0,"max":100}}]})");
    if (HasFatalFailure())
        return;
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage early;
    ASSERT_TRUE(early.open(httpPort)) << early.openFailure();
    ASSERT_EQ(early.command("text t1", 90000), "text 10");
    // Values that move for longer than the window holds: its first samples have long gone from the early page's.
    const auto move = [&](int from, int count) {
        for (int v = from; v < from + count; ++v) {
            ASSERT_EQ(plc.command("set 0 " + QByteArray::number(v * 7 % 90)), "ok");
            QTest::qWait(120);
        }
    };
    move(0, 40);
    BrowserPage late;
    ASSERT_TRUE(late.open(httpPort)) << late.openFailure();
    ASSERT_EQ(late.command("text t1", 90000).startsWith("text "), true);
    move(40, 10);
    const QString pid = QString::number(runtime.process.processId());
    QByteArray seen[2];
    // Stopped between the patches of one view to the two pages, it is let run a little and stopped again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_TRUE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-STOP"), pid}) == 0);
        QTest::qWait(500);
        seen[0] = early.command("pens tr", 30000);
        seen[1] = late.command("pens tr", 30000);
        ASSERT_TRUE(QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-CONT"), pid}) == 0);
        if (seen[0] == seen[1])
            break;
        QTest::qWait(300);
    }
    EXPECT_EQ(seen[0].toStdString(), seen[1].toStdString());
    // A live pen's samples stand evenly across the element, the first at its left edge and the last at its right.
    const QJsonArray pens = QJsonDocument::fromJson(seen[0].mid(5)).array();
    ASSERT_EQ(pens.size(), 1) << seen[0].constData();
    const QJsonArray points = pens.at(0).toArray();
    EXPECT_GE(points.size(), 25) << seen[0].constData();
    for (int i = 0; i < points.size(); ++i)
        EXPECT_NEAR(points.at(i).toArray().at(0).toDouble(), double(i) / (points.size() - 1), 0.0011) << i << ' ' << seen[0].constData();
}

// The gateway against a pymodbus PLC and a plain WebSocket client (python3-websockets), no browser:
// a REAL from the PLC is a JSON number in /api/tags and in the WebSocket's tags; an entry the tag
// cannot take is refused with the reason and writes nothing; a coil mapped past the PLC's end
// reads bad alone, logged once, while the other tags stay good.
TEST(WebGateway, RealsAreNumbersAndRefusedEntriesWriteNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PythonModbusServer plc;
    ASSERT_TRUE(plc.start({QStringLiteral("tcp"), QStringLiteral("0")}));
    ASSERT_EQ(plc.command("set 0 1234"), "ok");
    ASSERT_EQ(plc.command("set 10 16480 0"), "ok"); // 3.5
    const QString pack = dir.filePath(QStringLiteral("pack"));
    const quint16 httpPort = freeLoopbackPort();
    const quint16 wsPort = freeLoopbackPort();
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    writeFile(pack + QStringLiteral("/tags.json"),
              R"({"tags":[{"id":"T1","type":"INT","connectionId":"plc","rw":"r"},)"
              R"({"id":"SP","type":"REAL","connectionId":"plc","rw":"rw"},)"
              R"({"id":"Beyond","type":"BOOL","connectionId":"plc","rw":"r"}]})");
    writeFile(pack + QStringLiteral("/connections.json"),
              QStringLiteral(R"({"connections":[{"id":"plc","driver":"modbus-tcp","host":"127.0.0.1","port":%1,)"
                             R"("station":1,"timeoutMs":500,"reconnectMs":300,"maps":[{"tag":"T1","address":"4x0"},)"
                             R"({"tag":"Beyond","address":"coil:20000","rw":"r"},{"tag":"SP","address":"4x10"}]}]})")
                  .arg(plc.port)
                  .toUtf8());
    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();

    ASSERT_TRUE(waitFor([&] { return itemOf(httpGet(httpPort, "/api/tags"), "SP").value(QStringLiteral("q")) == "good"; },
                        30000))
        << logLines(dir, "driver|plc").toStdString();
    const QByteArray tags = httpGet(httpPort, "/api/tags");
    const QJsonValue sp = itemOf(tags, "SP").value(QStringLiteral("v"));
    EXPECT_TRUE(sp.isDouble()) << tags.constData();
    EXPECT_EQ(sp.toDouble(), 3.5);
    EXPECT_EQ(itemOf(tags, "T1").value(QStringLiteral("q")).toString(), QStringLiteral("good"));
    EXPECT_EQ(itemOf(tags, "Beyond").value(QStringLiteral("q")).toString(), QStringLiteral("bad"));

    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, websockets

async def main(url):
    out = {"toasts": []}
    async with websockets.connect(url) as ws:
        while "sp" not in out:
            m = json.loads(await asyncio.wait_for(ws.recv(), 20))
            if m.get("t") == "tags":
                item = [i for i in m["items"] if i["id"] == "SP"][0]
                out["sp"] = item["v"]
                out["spIsNumber"] = isinstance(item["v"], float)
        for value in ("abc", 150):
            await ws.send(json.dumps({"t": "enter", "elementId": "sp", "value": value, "until": 1e300}))
            while True:
                m = json.loads(await asyncio.wait_for(ws.recv(), 20))
                if m.get("t") == "toast":
                    out["toasts"].append(m["text"])
                    break
    print(json.dumps(out))

asyncio.run(main(sys.argv[1]))
)PY");
    QProcess client;
    client.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), script, QStringLiteral("ws://127.0.0.1:%1/").arg(wsPort)});
    ASSERT_TRUE(client.waitForFinished(60000));
    const QJsonObject seen = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    EXPECT_TRUE(seen.value(QStringLiteral("spIsNumber")).toBool()) << client.readAllStandardError().constData();
    EXPECT_EQ(seen.value(QStringLiteral("sp")).toDouble(), 3.5);
    EXPECT_EQ(seen.value(QStringLiteral("toasts")).toVariant().toStringList(),
              (QStringList{"Write failed: not a number", "Write failed: out of range (0 to 100)"}));
    EXPECT_EQ(plc.registers(10, 2), QList<int>({16480, 0}));

    // Polls go on over the same link; the refused coil is logged once for all of them.
    ASSERT_EQ(plc.command("set 0 4321"), "ok");
    EXPECT_TRUE(waitFor([&] { return itemOf(httpGet(httpPort, "/api/tags"), "T1").value(QStringLiteral("v")) == 4321; },
                        30000));
    const QString refusals = logLines(dir, "driver plc: Modbus exception");
    EXPECT_EQ(refusals.count(QLatin1Char('\n')), 0) << refusals.toStdString();
    EXPECT_TRUE(refusals.contains(QStringLiteral("Modbus exception 2 reading coil:20000 count 1"))) << refusals.toStdString();
    // The reason is the connection's error text, in the connection list and in the diagnosis.
    const QString reason = QStringLiteral("Modbus exception 2 reading coil:20000 count 1");
    EXPECT_TRUE(itemOf(httpGet(httpPort, "/api/connections"), "plc").value(QStringLiteral("error")).toString().contains(reason))
        << httpGet(httpPort, "/api/connections").constData();
    const QByteArray diag = httpGet(httpPort, "/api/diag");
    const QJsonArray scanned =
        QJsonDocument::fromJson(diag).object().value(QStringLiteral("scan")).toObject().value(QStringLiteral("connections")).toArray();
    ASSERT_EQ(scanned.size(), 1) << diag.constData();
    EXPECT_TRUE(scanned.at(0).toObject().value(QStringLiteral("error")).toString().contains(reason)) << diag.constData();
}

// The buttons of the page: one marked confirm asks first, a held one stays
// pressed in the PLC past the engine's hold watchdog, and a popup's button,
// its entry and its dimmed background act on the popup.
TEST_F(WebRoad, ButtonsAskForConfirmationHoldAndOperateThePopup)
{
    writeRoadPack(pack, plc.port, httpPort, wsPort, "full");
    writeScreensPack(pack, plc.port,
                     R"({"id":"go","type":"Button","x":20,"y":20,"w":120,"h":40,"props":{"text":"Go","confirm":true},)"
                     R"("actions":[{"cmd":"write","var":"SP","value":7}]},)"
                     R"({"id":"jog","type":"Button","x":20,"y":80,"w":120,"h":40,"props":{"text":"Jog"},)"
                     R"("actions":[{"cmd":"momentary","var":"JOG"}]},)"
                     R"({"id":"pop","type":"Button","x":20,"y":140,"w":120,"h":40,"props":{"text":"Pop"},)"
                     R"("actions":[{"cmd":"openPopup","screenId":"P"}]},)"
                     R"({"id":"csp","type":"Numeric","x":20,"y":200,"w":120,"h":40,"props":{"min":0,"max":100,"decimals":0},)"
                     R"("bindings":[{"prop":"value","var":"CSP"}]})",
                     R"({"id":"set","type":"Button","x":300,"y":20,"w":120,"h":40,"props":{"text":"Set"},)"
                     R"("actions":[{"cmd":"write","var":"SP","value":9}]},)"
                     R"({"id":"psp","type":"Numeric","x":300,"y":80,"w":120,"h":40,"props":{"min":0,"max":100,"decimals":0},)"
                     R"("bindings":[{"prop":"value","var":"SP2"}]})",
                     {{"SP", "INT", 10}, {"JOG", "INT", 20}, {"SP2", "INT", 30}, {"CSP", "INT", 40, R"(,"confirmWrite":true)"}});
    if (HasFatalFailure())
        return;

    Runtime runtime(dir, pack, httpPort);
    ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
    BrowserPage page;
    ASSERT_TRUE(page.open(httpPort)) << page.openFailure();
    ASSERT_EQ(page.command("wait go Go 60000", 70000), "ok");
    const auto reg = [&](int address) { return plc.registers(address, 1).value(0, -1); };

    // Confirm: refused, nothing is written; accepted, the write runs.
    EXPECT_EQ(page.command("click go dismiss", 30000), "dialog 确定执行？");
    QTest::qWait(1000);
    EXPECT_EQ(reg(10), 0);
    EXPECT_EQ(page.command("click go accept", 30000), "dialog 确定执行？");
    EXPECT_TRUE(waitFor([&] { return reg(10) == 7; }, 20000)) << logLines(dir, "SP|ui ").toStdString();

    // An entry into a tag marked confirm asks too: dismissed, nothing is written and the no is logged.
    EXPECT_EQ(page.command("enter csp 8 dismiss", 30000), "dialog 确定执行？");
    EXPECT_TRUE(waitFor([&] { return logLines(dir, "declined").contains(QStringLiteral("declined enter of csp on main")); }, 20000))
        << logLines(dir, "csp|CSP|ui ").toStdString();
    EXPECT_EQ(reg(40), 0);
    EXPECT_EQ(page.command("enter csp 8 accept", 30000), "dialog 确定执行？");
    EXPECT_TRUE(waitFor([&] { return reg(40) == 8; }, 20000)) << logLines(dir, "CSP|ui ").toStdString();
    // One answered after longer than the page waits for its runtime: the page, held by its dialog, heard nothing
    // meanwhile, and the entry still reaches the PLC, confirmed.
    EXPECT_EQ(page.command("enter csp 9 accept-after-6000", 30000), "dialog 确定执行？");
    EXPECT_TRUE(waitFor([&] { return reg(40) == 9; }, 20000)) << logLines(dir, "CSP|ui |WS entry").toStdString();
    EXPECT_EQ(page.command("field csp 9 - 20000", 30000), "ok 9 -");

    // A held button stays on past the hold watchdog and goes off when let go.
    ASSERT_EQ(page.command("down jog", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return reg(20) == 1; }, 20000)) << logLines(dir, "JOG|ui ").toStdString();
    QTest::qWait(2500);
    EXPECT_EQ(reg(20), 1) << logLines(dir, "JOG|watchdog").toStdString();
    ASSERT_EQ(page.command("up", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return reg(20) == 0; }, 20000));

    // The popup's own button writes; its dimmed background closes it.
    EXPECT_EQ(page.command("click pop accept", 30000), "nodialog");
    ASSERT_EQ(page.command("wait popup-set Set 30000", 40000), "ok") << logLines(dir, "popup|P|ui ").toStdString();
    EXPECT_EQ(page.command("click popup-set accept", 30000), "nodialog");
    EXPECT_TRUE(waitFor([&] { return reg(10) == 9; }, 20000)) << logLines(dir, "SP|ui ").toStdString();
    ASSERT_EQ(page.command("enter popup-psp 5", 30000), "ok");
    EXPECT_TRUE(waitFor([&] { return reg(30) == 5; }, 20000)) << logLines(dir, "SP2|ui ").toStdString();
    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        const QDir shots(QuorvantisTest::screenshotFolder());
        QDir().mkpath(shots.filePath(QStringLiteral("palisade-window")));
        EXPECT_EQ(page.command("shot " + shots.filePath(QStringLiteral("palisade-window/web-popup.png")).toUtf8(), 30000),
                  "ok");
    }
    ASSERT_EQ(page.command("dim", 30000), "ok");
    EXPECT_EQ(page.command("gone popup-set 30000", 40000), "ok");
}

// The real window on an X server: palisade with its local display under Xvfb
// loads main.qml, serves the network display beside it and ends cleanly.
TEST(WindowSmoke, TheRuntimeWindowComesUpUnderXvfb)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")))
        QUORVANTIS_MISSING_PEER("Xvfb is not installed");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcess xvfb;
    int display = 0;
    for (int n = 90 + int(QCoreApplication::applicationPid() % 300); n < 990 && display == 0; n += 7) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        xvfb.start(QStringLiteral("/usr/bin/Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"),
                                                    QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1280x800x24")});
        if (xvfb.waitForStarted(5000)
            && waitFor([&] { return QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || xvfb.state() == QProcess::NotRunning; }, 10000)
            && xvfb.state() == QProcess::Running)
            display = n;
        else
            xvfb.waitForFinished(2000);
    }
    ASSERT_NE(display, 0) << "no free X display";
    const QString pack = dir.filePath(QStringLiteral("pack"));
    const quint16 httpPort = freeLoopbackPort();
    writeFile(pack + QStringLiteral("/index.json"),
              R"({"schemaVersion":1,"screens":[{"screenId":"main","file":"screens/main.json"}]})");
    writeFile(pack + QStringLiteral("/screens/main.json"),
              R"({"screenId":"main","elements":[{"id":"l","type":"Label","x":10,"y":10,"w":100,"h":30,"props":{"text":"up"}}]})");
    writeFile(pack + QStringLiteral("/runtime.json"),
              QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(httpPort).arg(freeLoopbackPort()).toUtf8());
    {
        Runtime runtime(dir, pack, httpPort, QStringLiteral(":%1").arg(display));
        ASSERT_TRUE(runtime.ok) << runtime.process.readAll().toStdString();
        EXPECT_EQ(runtime.process.state(), QProcess::Running);
        runtime.process.terminate();
        EXPECT_TRUE(runtime.process.waitForFinished(15000));
        EXPECT_EQ(runtime.process.exitCode(), 0);
    }
    const QString log = logLines(dir, "QML|qml|runtime exit");
    EXPECT_FALSE(log.contains(QStringLiteral("failed to load QML"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("qrc:/hmi/qml"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("runtime exit code=0"))) << log.toStdString();
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}
