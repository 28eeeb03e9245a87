#include "PaliTestSupport.h"
#include "SilentWsPeer.h"
#include "OtherHosts.h"
#include "WebPagePeer.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>
#include <palisade/entry/HmiFileTransfer.h>
#include <palisade/gateway/NetGateway.h>
#include <palisade/gateway/PatchBuilder.h>
#include <foundation/link/PeerKey.h>
#include <palisade/shell/RuntimeLog.h>

#include <hmi-schema/HmiSecretHash.h>

#include <foundation/files/tests/FileFaults.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <foundation/files/tests/FileFaults.h>
#include <gtest/gtest.h>
#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrivateNetwork.h>
#include <sys/resource.h>

#include <random>
#include <sys/socket.h>
#include <TestScreenshots.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

using Hmi::NetGateway;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

const char *const kTags = R"({"tags":[
{"id":"HMI_A","type":"INT","kind":"internal"},
{"id":"HMI_B","type":"INT","kind":"internal"},
{"id":"HMI_C","type":"INT","kind":"internal"},
{"id":"HMI_Flag","type":"BOOL","kind":"internal"},
{"id":"HMI_Name","type":"STRING","kind":"internal"},
{"id":"HMI_Level","type":"REAL","kind":"internal"}]})";

class Gateway : public ::testing::Test
{
protected:
    // moreMain: further elements of Main, each with its leading comma.
    void start(const QString &runtime = QStringLiteral("{}"), const QString &moreMain = QString(),
               const QStringList &moreFiles = {})
    {
        const QString pack = box.path(QStringLiteral("pack"));
        writePack(pack, {QStringLiteral("Main"), QStringLiteral("Second"), QStringLiteral("Pop")},
                  QStringList{QStringLiteral("tags.json=") + QLatin1String(kTags),
                   screenFile("Main", "page", "",
                              QStringLiteral(R"({"id":"num","type":"Numeric","bindings":[{"prop":"value","var":"HMI_A"}],)"
                                             R"("actions":[{"cmd":"write","var":"HMI_C","value":1}],"scripts":{"onClick":"x"}},)"
                                             R"({"id":"sl","type":"Slider","props":{"min":0,"max":100},)"
                                             R"("bindings":[{"prop":"value","var":"HMI_C"}]})")
                                  + moreMain),
                   screenFile("Second", "page", "", R"({"id":"b","type":"Text","bindings":[{"prop":"text","var":"HMI_B"}]})"),
                   screenFile("Pop", "popup", "", R"({"id":"ok","type":"Button","props":{"text":"OK"}})"),
                   QStringLiteral(R"(users.json={"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
                       .arg(Hmi::makeSecretHash(QStringLiteral("1234"))),
                   QStringLiteral("runtime.json=") + runtime} + moreFiles);
        Hmi::RuntimeConfig config;
        Hmi::loadRuntimeJson(&config, QDir(pack).filePath(QStringLiteral("runtime.json")));
        QString error;
        ASSERT_TRUE(thread.start(config, pack, builtinRes(), &error)) << error.toStdString();
        engine = thread.engine();
        web = box.path(QStringLiteral("web"));
        writeText(web + QStringLiteral("/index.html"), "<html>client</html>");
        writeText(web + QStringLiteral("/app.JS"), "x");
        writeText(web + QStringLiteral("/css/site.css"), "body{}");
        writeText(box.path(QStringLiteral("secret.txt")), "secret");
        if (!portsFromRuntime) {
            config.httpPort = 0;
            config.wsPort = 0;
        }
        gateway = std::make_unique<NetGateway>(engine, web, config);
        ASSERT_TRUE(gateway->start(&error)) << error.toStdString();
        port = gateway->httpPort();
    }

    // The runtime's own web client, served from the gateway's folder in place of the fixture's page.
    void serveTheRuntimesPage()
    {
        for (const char *name : {"index.html", "app.js", "app.css"}) {
            QFile source(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/gateway/web/") + QLatin1String(name));
            ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name;
            writeText(web + QLatin1Char('/') + QLatin1String(name), source.readAll());
        }
    }

    void onEngine(const std::function<void()> &call)
    {
        QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
    }

    // The ports runtime.json names, which the engine tells a page, instead of any free ones.
    bool portsFromRuntime = false;
    LogSandbox box;
    Hmi::DataThread thread;
    Hmi::Engine *engine = nullptr;
    std::unique_ptr<NetGateway> gateway;
    QString web;
    quint16 port = 0;
};

// A WebSocket client that keeps every message it received.
struct WsClient
{
    explicit WsClient(const QString &origin = QString()) : socket(origin)
    {
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &text) {
                             raw += text;
                             messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
                             if (answersBeats && messages.last().value(QStringLiteral("t")) == QLatin1String("beat"))
                                 socket.sendTextMessage(QStringLiteral(R"({"t":"beat"})"));
                         });
        QObject::connect(&socket, &QWebSocket::disconnected, [this]() { closed = true; });
    }
    bool open(quint16 port, const QString &host = QStringLiteral("127.0.0.1"), const QString &target = QStringLiteral("/"))
    {
        socket.open(QUrl(QStringLiteral("ws://%1:%2%3").arg(host).arg(port).arg(target)));
        return waitFor([this]() { return socket.state() == QAbstractSocket::ConnectedState || closed; }, 10000)
               && !closed;
    }
    void send(const QByteArray &json) { socket.sendTextMessage(QString::fromUtf8(json)); }
    QStringList kinds() const
    {
        QStringList list;
        for (const QJsonObject &m : messages)
            list.append(m.value(QStringLiteral("t")).toString());
        return list;
    }
    int count(const char *kind) const { return kinds().count(QLatin1String(kind)); }
    QJsonObject last(const char *kind) const
    {
        for (int i = messages.size() - 1; i >= 0; --i) {
            if (messages.at(i).value(QStringLiteral("t")).toString() == QLatin1String(kind))
                return messages.at(i);
        }
        return QJsonObject();
    }
    // The first patch: the one a greeting carries, whatever deltas came at once after it.
    QJsonObject greeting() const
    {
        const auto patch = std::find_if(messages.cbegin(), messages.cend(), [](const QJsonObject &m) {
            return m.value(QStringLiteral("t")).toString() == QLatin1String("patch");
        });
        return patch == messages.cend() ? QJsonObject() : *patch;
    }
    bool waitCount(const char *kind, int n) { return waitFor([&]() { return count(kind) >= n; }); }
    // Answers each beat as the runtime's page does; a page that gave its connection up answers none, while the
    // browser still answers its pings.
    bool answersBeats = false;
    // The elements a page shows after the patches so far: a full list replaces
    // them, a delta updates them by id.
    QJsonArray shownElements() const
    {
        QJsonArray shown;
        for (const QJsonObject &m : messages) {
            if (m.value(QStringLiteral("t")).toString() != QLatin1String("patch"))
                continue;
            if (!m.value(QStringLiteral("delta")).toBool())
                shown = QJsonArray();
            for (const QJsonValue &value : m.value(QStringLiteral("elements")).toArray()) {
                int i = 0;
                while (i < shown.size() && shown.at(i).toObject().value(QStringLiteral("id")) != value.toObject().value(QStringLiteral("id")))
                    ++i;
                if (i < shown.size())
                    shown.replace(i, value);
                else
                    shown.append(value);
            }
        }
        return shown;
    }

    QWebSocket socket;
    // Every message as it arrived, one after another.
    QString raw;
    QList<QJsonObject> messages;
    bool closed = false;
};

// crowd_peer.py run as the other account, from a copy in a folder of its own.
class OtherAccountCrowd
{
public:
    explicit OtherAccountCrowd(const QuorvantisTest::OtherAccount &other) : m_other(other), m_reachable(other)
    {
        m_script = m_reachable.copy(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/crowd_peer.py"),
                                    QStringLiteral("crowd_peer.py"));
    }
    ~OtherAccountCrowd() { end(); }
    OtherAccountCrowd(const OtherAccountCrowd &) = delete;
    OtherAccountCrowd &operator=(const OtherAccountCrowd &) = delete;

    // Starts it with the arguments that follow the script; true once it holds all its connections.
    bool hold(const QStringList &arguments)
    {
        if (m_script.isEmpty())
            return false;
        m_other.start(&m_crowd, QStringLiteral("/usr/bin/python3"), QStringList{m_script} + arguments);
        return waitFor([&]() {
            m_told += m_crowd.readAllStandardOutput();
            return m_told.contains("held") || m_crowd.state() == QProcess::NotRunning;
        }, 60000) && m_told.contains("held");
    }
    // Ends it: all it printed, and what it wrote to its errors.
    QByteArray end()
    {
        if (m_crowd.state() != QProcess::NotRunning) {
            m_crowd.closeWriteChannel();
            if (!waitFor([&]() { return m_crowd.state() == QProcess::NotRunning; }, 20000))
                m_crowd.kill();
            m_crowd.waitForFinished(5000);
        }
        m_told += m_crowd.readAllStandardOutput() + m_crowd.readAllStandardError();
        return m_told;
    }

private:
    const QuorvantisTest::OtherAccount &m_other;
    QuorvantisTest::OtherAccountFolder m_reachable;
    QString m_script;
    QProcess m_crowd;
    QByteArray m_told;
};

// Connects the client while the engine is held until `held` is released, so that the
// channel is not booted yet.
bool openBeforeTheBoot(WsClient *client, const NetGateway &gateway, QObject *engine, QSemaphore *held)
{
    QMetaObject::invokeMethod(engine, [held]() { held->acquire(); }, Qt::QueuedConnection);
    return client->open(gateway.wsPort()) && waitFor([&]() { return gateway.openWsConnections() == 1; });
}

void spinFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

int snapshotsFor(const QSignalSpy &spy, const QString &channel)
{
    int n = 0;
    for (const QList<QVariant> &args : spy) {
        if (args.at(0).toString() == channel)
            ++n;
    }
    return n;
}

} // namespace

TEST_F(Gateway, ServesTheWebFolderAndNothingOutsideIt)
{
    start();
    // Two dots inside a name are part of it: only a ".." segment climbs.
    writeText(web + QStringLiteral("/app..v2.js"), "v2");
    struct Case
    {
        QByteArray request;
        int code;
        const char *type;
        QByteArray body;
    };
    const QByteArray host = "Host: 127.0.0.1\r\n\r\n";
    const QList<Case> cases = {
        {"GET / HTTP/1.1\r\n" + host, 200, "text/html; charset=utf-8", "<html>client</html>"},
        {"GET /index.html HTTP/1.1\r\n" + host, 200, "text/html; charset=utf-8", "<html>client</html>"},
        {"GET\r\n", 200, "text/html; charset=utf-8", "<html>client</html>"},
        {"GET /css/site.css HTTP/1.1\r\n" + host, 200, "text/css; charset=utf-8", "body{}"},
        {"GET /app.JS HTTP/1.1\r\n" + host, 200, "application/octet-stream", "x"},
        {"GET /app..v2.js HTTP/1.1\r\n" + host, 200, "application/javascript; charset=utf-8", "v2"},
        {"GET /css/../../secret.txt HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET /missing.js HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET /../secret.txt HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET /%2E%2E/secret.txt HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET //etc/passwd HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET /css HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
        {"GET /api/screens HTTP/1.1\r\n" + host, 404, "text/plain", "not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const HttpAnswer answer = httpExchange(port, {c.request});
        EXPECT_TRUE(answer.closed);
        EXPECT_EQ(answer.code(), c.code);
        EXPECT_EQ(answer.header("Content-Type"), QByteArray(c.type));
        EXPECT_EQ(answer.body(), c.body);
        EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(c.body.size()));
        EXPECT_TRUE(answer.header("Access-Control-Allow-Origin").isEmpty());
        EXPECT_EQ(answer.header("Connection"), "close");
    }
    EXPECT_TRUE(box.logged(QStringLiteral("HTTP :%1  WS :%2  web=%3").arg(port).arg(gateway->wsPort()).arg(web)));
}

// Runs a program beside the event loop, which serves its requests, and gives what it printed.
QByteArray runBeside(const QString &program, const QStringList &args, int *exitCode)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000) || !waitFor([&]() { return process.state() == QProcess::NotRunning; }, 30000)) {
        process.kill();
        process.waitForFinished(5000);
        *exitCode = -1;
        return QByteArray();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// Runs a python3-websockets script with the gateway's WebSocket address as its argument while
// this thread's event loop serves; *missing when python3-websockets is not there.
QByteArray runWebSocketScript(const QString &script, quint16 wsPort, int *exitCode, bool *missing)
{
    const QByteArray out = runBeside(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), script, QStringLiteral("ws://127.0.0.1:%1/").arg(wsPort)}, exitCode);
    *missing = *exitCode != 0 && out.isEmpty() && !runPython(QStringLiteral("import websockets"));
    return out;
}

// "::" is one spelling for both families: the display ports answer on IPv4 and IPv6 loopback alike.
TEST_F(Gateway, TheBindOfBothFamiliesAnswersOnEach)
{
    start(QStringLiteral(R"({"display":{"network":{"bind":"::"}}})"));
    const struct
    {
        QHostAddress address;
        const char *host;
    } cases[] = {{QHostAddress(QHostAddress::LocalHost), "127.0.0.1"}, {QHostAddress(QHostAddress::LocalHostIPv6), "[::1]"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.host);
        QTcpSocket socket;
        socket.connectToHost(c.address, quint16(port));
        ASSERT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
        socket.write("GET /api/health HTTP/1.1\r\nHost: " + QByteArray(c.host) + ":" + QByteArray::number(port)
                     + "\r\nConnection: close\r\n\r\n");
        QByteArray reply;
        EXPECT_TRUE(waitFor([&] {
            socket.waitForReadyRead(50);
            reply += socket.readAll();
            return reply.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
        }));
        EXPECT_TRUE(reply.startsWith("HTTP/1.1 200")) << reply.left(200).constData();
    }
}

TEST_F(Gateway, CurlAndQtsNetworkClientSeeTheSameAnswers)
{
    start();
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/curl")))
        QUORVANTIS_MISSING_PEER("curl is not installed");
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(port);
    struct Case
    {
        QStringList args;
        const char *status;
        const char *type;
        QByteArray body;
    };
    const QList<Case> cases = {
        {{QStringLiteral("--path-as-is"), base + QStringLiteral("/res/../x")}, "HTTP/1.1 404 Not Found", "application/json; charset=utf-8",
         R"({"error":"asset path rejected","ok":false})"},
        {{QStringLiteral("--path-as-is"), base + QStringLiteral("/../secret.txt")}, "HTTP/1.1 404 Not Found", "text/plain", "not found"},
        {{base + QStringLiteral("/")}, "HTTP/1.1 200 OK", "text/html; charset=utf-8", "<html>client</html>"},
        {{QStringLiteral("-X"), QStringLiteral("POST"), base + QStringLiteral("/api/login")}, "HTTP/1.1 400 Bad Request",
         "application/json; charset=utf-8", R"({"error":"invalid JSON body","ok":false})"},
        {{QStringLiteral("--data"), R"({"user":"op","secret":"","pin":"1234"})", base + QStringLiteral("/api/login")}, "HTTP/1.1 200 OK",
         "application/json; charset=utf-8", QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        int code = 0;
        const QByteArray out = runBeside(QStringLiteral("/usr/bin/curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-i"), QStringLiteral("--max-time"), QStringLiteral("20")} + c.args, &code);
        ASSERT_EQ(code, 0);
        HttpAnswer answer;
        answer.raw = out;
        EXPECT_EQ(answer.statusLine(), QByteArray(c.status));
        EXPECT_EQ(answer.header("Content-Type"), QByteArray(c.type));
        EXPECT_EQ(answer.header("Connection"), "close");
        if (!c.body.isEmpty())
            EXPECT_EQ(answer.body(), c.body);
        else
            EXPECT_TRUE(answer.json().value(QStringLiteral("ok")).toBool()) << out.toStdString();
    }

    QNetworkAccessManager network;
    auto fetch = [&](const QString &path, const QByteArray &post = QByteArray()) {
        QNetworkRequest request(QUrl(base + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        std::unique_ptr<QNetworkReply> reply(post.isNull() ? network.get(request) : network.post(request, post));
        waitFor([&]() { return reply->isFinished(); }, 20000);
        return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                              std::make_pair(reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->readAll()));
    };
    const auto index = fetch(QStringLiteral("/index.html"));
    EXPECT_EQ(index.first, 200);
    EXPECT_EQ(index.second.first, QStringLiteral("text/html; charset=utf-8"));
    EXPECT_EQ(index.second.second, "<html>client</html>");
    EXPECT_EQ(fetch(QStringLiteral("/app.JS")).second.first, QStringLiteral("application/octet-stream"));
    const auto missing = fetch(QStringLiteral("/missing.js"));
    EXPECT_EQ(missing.first, 404);
    EXPECT_EQ(missing.second.second, "not found");
    const auto session = fetch(QStringLiteral("/api/session"));
    EXPECT_EQ(QJsonDocument::fromJson(session.second.second).object().value(QStringLiteral("channel")).toString(), QStringLiteral("net"));
    const auto empty = fetch(QStringLiteral("/api/login"), QByteArray(""));
    EXPECT_EQ(empty.first, 400);
    EXPECT_EQ(empty.second.second, R"({"error":"invalid JSON body","ok":false})");
}

TEST_F(Gateway, BuffersSplitRequestsAndBoundsTheirSize)
{
    start();
    const QByteArray body = R"({"user":"op","secret":"","pin":"1234"})";
    const QByteArray head = "post /api/login HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + QByteArray::number(body.size())
                            + "\r\n\r\n";
    // Head and body in two segments, and the head itself cut in two.
    const HttpAnswer split = httpExchange(port, {head.left(10), head.mid(10), body.left(5), body.mid(5)});
    EXPECT_EQ(split.code(), 200) << split.raw.toStdString();
    EXPECT_TRUE(split.json().value(QStringLiteral("ok")).toBool()) << split.raw.toStdString();
    EXPECT_EQ(split.json().value(QStringLiteral("userId")).toString(), QStringLiteral("op"));

    const HttpAnswer bigHead = httpExchange(port, {"GET / HTTP/1.1\r\nX: " + QByteArray(17 * 1024, 'a') + "\r\n\r\n"});
    EXPECT_EQ(bigHead.statusLine(), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(bigHead.json().value(QStringLiteral("error")).toString(), QStringLiteral("request header too large"));
    const HttpAnswer bigBody = httpExchange(port, {"POST /api/login HTTP/1.1\r\nContent-Length: 1048577\r\n\r\n{"});
    EXPECT_EQ(bigBody.code(), 400);
    EXPECT_EQ(bigBody.json().value(QStringLiteral("error")).toString(), QStringLiteral("request body too large"));
}

TEST_F(Gateway, ListenFailureAndConnectionLimit)
{
    // One address may take all of them here.
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":64}}})"));
    Hmi::RuntimeConfig taken;
    taken.httpPort = port;
    taken.wsPort = 0;
    NetGateway second(engine, web, taken);
    QString error;
    EXPECT_FALSE(second.start(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("HTTP listen failed: "))) << error.toStdString();
    EXPECT_FALSE(second.hasWebSocketServer());
    EXPECT_EQ(second.portInUse(), port);
    // A taken WebSocket port keeps neither: the runtime that asked stops, or runs without the display.
    Hmi::RuntimeConfig wsTaken;
    wsTaken.httpPort = 0;
    wsTaken.wsPort = gateway->wsPort();
    NetGateway third(nullptr, web, wsTaken);
    error.clear();
    EXPECT_FALSE(third.listen(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("WS listen failed: "))) << error.toStdString();
    EXPECT_EQ(third.portInUse(), gateway->wsPort());
    EXPECT_EQ(third.httpPort(), 0);
    NetGateway noEngine(nullptr, web, taken);
    error.clear();
    EXPECT_FALSE(noEngine.start(&error));
    EXPECT_TRUE(error.isEmpty());

    // Connections that send no request whole hold all places; one of them gives way to its peer's newcomer.
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < NetGateway::kMaxHttpConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
    }
    ASSERT_TRUE(waitFor([&]() { return gateway->openHttpConnections() == NetGateway::kMaxHttpConnections; }));
    EXPECT_EQ(httpRequest(port, "/").code(), 200);
    EXPECT_TRUE(waitFor([&]() {
        return std::count_if(idle.cbegin(), idle.cend(), [](const std::unique_ptr<QTcpSocket> &socket) {
                   return socket->state() != QAbstractSocket::ConnectedState;
               }) == 1;
    }));
    idle.clear();
    ASSERT_TRUE(waitFor([&]() { return gateway->openHttpConnections() == 0; }));
    EXPECT_EQ(httpRequest(port, "/").code(), 200);
}

TEST_F(Gateway, ApiRoutesAndAnswers)
{
    start();
    onEngine([this]() {
        engine->tagBus().set(QStringLiteral("HMI_A"), 7);
        engine->tagBus().set(QStringLiteral("HMI_Flag"), true);
        engine->tagBus().set(QStringLiteral("HMI_Name"), QStringLiteral("pump"));
        engine->tagBus().set(QStringLiteral("HMI_Level"), 1.5);
        engine->audit(QStringLiteral("Write"), QStringLiteral("Pump"), QStringLiteral("MixedCase"));
        for (int i = 0; i < 230; ++i)
            engine->audit(QStringLiteral("Login"), QStringLiteral("op"), QStringLiteral("row %1").arg(i));
    });
    QSignalSpy queries(gateway.get(), &NetGateway::dataQueryRequested);
    struct Case
    {
        QByteArray target;
        QByteArray method;
        QByteArray body;
        int code;
        QByteArray expectedBody;
    };
    const QList<Case> cases = {
        {"/api/login", "GET", "", 405, R"({"error":"POST required","ok":false})"},
        {"/api/login", "POST", "", 400, R"({"error":"invalid JSON body","ok":false})"},
        {"/api/login", "POST", "[1]", 400, R"({"error":"invalid JSON body","ok":false})"},
        {"/api/screens/nope", "GET", "", 404, R"({"error":"screen not found","ok":false})"},
        {"/api/screens/", "GET", "", 404, R"({"error":"screen not found","ok":false})"},
        {"/res/../x", "GET", "", 404, R"({"error":"asset path rejected","ok":false})"},
        {"/res/nothing.png", "GET", "", 404, R"({"error":"asset not found","ok":false})"},
        {"/api/trends/t1", "GET", "", 200, R"({"items":[],"trendId":"t1"})"},
        {"/api/trends/t1/other", "GET", "", 200, R"({"items":[],"trendId":"t1"})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const HttpAnswer answer = httpRequest(port, c.target, c.method, c.body);
        EXPECT_EQ(answer.code(), c.code);
        EXPECT_EQ(answer.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(answer.body(), c.expectedBody);
    }

    EXPECT_EQ(httpRequest(port, "/api/session").json().value(QStringLiteral("channel")).toString(), QStringLiteral("net"));
    const QJsonObject tags = httpRequest(port, "/api/tags").json();
    QHash<QString, QJsonObject> byId;
    for (const QJsonValue &item : tags.value(QStringLiteral("items")).toArray())
        byId.insert(item.toObject().value(QStringLiteral("id")).toString(), item.toObject());
    EXPECT_EQ(byId.value(QStringLiteral("HMI_A")).value(QStringLiteral("v")), QJsonValue(7));
    EXPECT_EQ(byId.value(QStringLiteral("HMI_Flag")).value(QStringLiteral("v")), QJsonValue(true));
    EXPECT_EQ(byId.value(QStringLiteral("HMI_Name")).value(QStringLiteral("v")), QJsonValue(QStringLiteral("pump")));
    EXPECT_EQ(byId.value(QStringLiteral("HMI_Level")).value(QStringLiteral("v")), QJsonValue(1.5));
    EXPECT_EQ(byId.value(QStringLiteral("HMI_A")).value(QStringLiteral("q")).toString(), QStringLiteral("good"));

    const HttpAnswer screen = httpRequest(port, "/api/screens/Main");
    EXPECT_EQ(screen.code(), 200);
    EXPECT_FALSE(screen.body().contains("\"actions\"")) << screen.body().toStdString();
    EXPECT_FALSE(screen.body().contains("\"scripts\""));
    EXPECT_FALSE(screen.body().contains(' '));

    queries.clear();
    const HttpAnswer report = httpRequest(port, "/api/reports/trends:t1.csv");
    ASSERT_EQ(queries.count(), 1);
    EXPECT_EQ(queries.at(0).at(0).value<Hmi::DataQuery>().type, Hmi::QueryReportExport);
    EXPECT_EQ(queries.at(0).at(0).value<Hmi::DataQuery>().target, QStringLiteral("trends:t1"));
    EXPECT_EQ(report.header("Content-Type"), "text/csv; charset=utf-8");
    EXPECT_EQ(report.header("Content-Disposition"), "attachment; filename=\"trends_t1.csv\"");
    EXPECT_EQ(httpRequest(port, "/api/trends/t1/export").header("Content-Disposition"), "attachment; filename=\"t1.csv\"");
    const HttpAnswer audit = httpRequest(port, "/api/audit/export");
    EXPECT_EQ(audit.header("Content-Disposition"), "attachment; filename=\"audit.csv\"");
    EXPECT_TRUE(audit.body().contains("MixedCase"));
    // Without a limit (or with 0) at most 200 rows come back.
    for (const QByteArray query : {"/api/audit", "/api/audit?limit=0"})
        EXPECT_EQ(httpRequest(port, query).json().value(QStringLiteral("items")).toArray().size(), 200) << query.toStdString();
    EXPECT_EQ(httpRequest(port, "/api/audit?limit=5").json().value(QStringLiteral("items")).toArray().size(), 5);
    for (const QByteArray q : {"mixedcase", "MIXEDCASE", "pump"}) {
        const QJsonArray items = httpRequest(port, "/api/audit?limit=0&q=" + q).json().value(QStringLiteral("items")).toArray();
        ASSERT_EQ(items.size(), 1) << q.toStdString();
        EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("detail")).toString(), QStringLiteral("MixedCase"));
    }
}

// A scene's drawing reaches the page as the pixels of its channel's view, under a key only that
// channel's page is given; a pack file opened by itself may run nothing.
TEST_F(Gateway, DrawingsArePixelsUnderTheirChannelsKey)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"sc","type":"Scene","w":10,"h":40,"props":{"src":"draw.svg","drivers":)"
                         R"([{"node":"bar","var":"HMI_Level","map":"height","min":0,"max":100}]}},)"
                         R"({"id":"bad","type":"Scene","w":10,"h":40,"props":{"src":"evil.svg"}})"),
          {QStringLiteral(R"(draw.svg=<svg xmlns="http://www.w3.org/2000/svg" width="10" height="40" viewBox="0 0 10 40">)"
                          R"(<rect id="bar" x="0" y="0" width="10" height="40" fill="#00ff00"/></svg>)"),
           QStringLiteral(R"(evil.svg=<svg xmlns="http://www.w3.org/2000/svg"><script>fetch('/api/reload')</script></svg>)")});
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Level"), 50); });
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("patch", 1));
    const QByteArray key = client.last("hello").value(QStringLiteral("drawings")).toString().toLatin1();
    EXPECT_EQ(key.size(), 32);
    const auto drawing = [&]() {
        const HttpAnswer answer = httpRequest(port, "/scene/" + key + "/sc.png");
        EXPECT_EQ(answer.code(), 200);
        EXPECT_EQ(answer.header("Content-Type"), "image/png");
        return QImage::fromData(answer.body(), "PNG");
    };
    QImage image = drawing();
    ASSERT_EQ(image.size(), QSize(10, 40));
    // The level driven to half its height, from the bottom.
    EXPECT_EQ(image.pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(5, 35), QColor(QStringLiteral("#00ff00")));
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Level"), 100); });
    gateway->onTags({QStringLiteral("HMI_Level")});
    EXPECT_TRUE(waitFor([&]() { return drawing().pixelColor(5, 5) == QColor(QStringLiteral("#00ff00")); }));

    const HttpAnswer drawn = httpRequest(port, "/scene/" + key + "/sc.png");
    EXPECT_TRUE(drawn.header("Content-Security-Policy").startsWith("sandbox;")) << drawn.raw.left(400).toStdString();
    // The drawing that failed the check, an element without one, the channel's name for its key.
    for (const QByteArray &path : {"/scene/" + key + "/bad.png", "/scene/" + key + "/num.png", QByteArray("/scene/net-1/sc.png"),
                                   "/scene/" + key + "/sc", QByteArray("/scene/")}) {
        const HttpAnswer answer = httpRequest(port, path);
        EXPECT_EQ(answer.code(), 404) << path.toStdString();
        EXPECT_EQ(answer.body(), R"({"error":"drawing not found","ok":false})") << path.toStdString();
    }
    const HttpAnswer evil = httpRequest(port, "/res/evil.svg");
    EXPECT_EQ(evil.code(), 200);
    EXPECT_EQ(evil.header("Content-Type"), "image/svg+xml");
    EXPECT_EQ(evil.header("Content-Security-Policy"), "sandbox; default-src 'none'; img-src data:; style-src 'unsafe-inline'");
    EXPECT_EQ(evil.header("X-Content-Type-Options"), "nosniff");

    client.socket.close();
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 0; }));
    EXPECT_EQ(httpRequest(port, "/scene/" + key + "/sc.png").code(), 404) << "a closed channel's drawings";
}

// Pages on the same view are served from one look at its elements: each is still given the
// drawing as its view changes.
TEST_F(Gateway, PagesOfOneViewEachFollowTheirDrawing)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"sc","type":"Scene","w":10,"h":40,"props":{"src":"draw.svg","drivers":)"
                         R"([{"node":"bar","var":"HMI_Level","map":"height","min":0,"max":100}]}})"),
          {QStringLiteral(R"(draw.svg=<svg xmlns="http://www.w3.org/2000/svg" width="10" height="40" viewBox="0 0 10 40">)"
                          R"(<rect id="bar" x="0" y="0" width="10" height="40" fill="#00ff00"/></svg>)")});
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Level"), 0); });
    WsClient first;
    WsClient second;
    ASSERT_TRUE(first.open(gateway->wsPort()));
    ASSERT_TRUE(second.open(gateway->wsPort()));
    ASSERT_TRUE(first.waitCount("patch", 1));
    ASSERT_TRUE(second.waitCount("patch", 1));
    const auto top = [&](const WsClient &client) {
        const QByteArray key = client.last("hello").value(QStringLiteral("drawings")).toString().toLatin1();
        const HttpAnswer answer = httpRequest(port, "/scene/" + key + "/sc.png");
        return answer.code() == 200 ? QImage::fromData(answer.body(), "PNG").pixelColor(5, 5) : QColor();
    };
    EXPECT_EQ(top(first).alpha(), 0);
    EXPECT_EQ(top(second).alpha(), 0);
    // Both channels are refreshed by one flush, on one view.
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Level"), 100); });
    gateway->onTags({QStringLiteral("HMI_Level")});
    EXPECT_TRUE(waitFor([&]() { return top(first) == QColor(QStringLiteral("#00ff00")); }));
    EXPECT_TRUE(waitFor([&]() { return top(second) == QColor(QStringLiteral("#00ff00")); }));
}

TEST_F(Gateway, OperationsNeedPostFromTheGatewaysOwnOrigin)
{
    start();
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray route : {"/api/logout", "/api/reload", "/api/hmi/done", "/api/recipes/load?id=r",
                                   "/api/recipes/save?id=r", "/api/write/retry", "/api/alarms/ack?id=a",
                                   "/api/transfer"}) {
        SCOPED_TRACE(route.toStdString());
        EXPECT_EQ(httpRequest(port, route).body(), R"({"error":"POST required","ok":false})");
        const HttpAnswer foreign = httpRequest(port, route, "POST", "{}", "Origin: http://evil.example\r\n");
        EXPECT_EQ(foreign.statusLine(), "HTTP/1.1 403 Error");
        EXPECT_EQ(foreign.json().value(QStringLiteral("error")).toString(), QStringLiteral("origin not allowed"));
    }
    EXPECT_EQ(events.count(), 0);
    const HttpAnswer logout = httpRequest(port, "/api/logout", "POST", "", own);
    EXPECT_EQ(logout.code(), 200);
    EXPECT_TRUE(logout.json().value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(logout.json().value(QStringLiteral("channel")).toString(), QStringLiteral("net"));
    // A refused event still answers 200.
    const HttpAnswer retry = httpRequest(port, "/api/write/retry", "POST");
    EXPECT_EQ(retry.code(), 200);
    EXPECT_FALSE(retry.json().value(QStringLiteral("ok")).toBool());

    // The transfer password comes from the body only, never from the URL.
    events.clear();
    httpRequest(port, "/api/transfer?password=fromurl", "POST", R"({"password":"frombody"})");
    ASSERT_EQ(events.count(), 1);
    const auto unlock = events.at(0).at(0).value<Hmi::UiEvent>();
    EXPECT_EQ(unlock.type, Hmi::UiUnlock);
    EXPECT_EQ(unlock.value.toString(), QStringLiteral("frombody"));
    EXPECT_EQ(unlock.channel, QStringLiteral("net"));
}

// Failed logins are limited per client, and a host with many addresses is one client: the
// attempts from the addresses of loopback count together. A foreign page's posts are refused
// before they count, so that it cannot lock the operator's own address out.
TEST_F(Gateway, LoginAttemptsAreLimitedPerClient)
{
    start();
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    for (int i = 0; i < NetGateway::kLoginFailureLimit; ++i) {
        const HttpAnswer foreign = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"9999"})",
                                               "Origin: http://evil.example\r\n");
        EXPECT_EQ(foreign.statusLine(), "HTTP/1.1 403 Error");
        EXPECT_EQ(foreign.json().value(QStringLiteral("error")).toString(), QStringLiteral("origin not allowed"));
    }
    EXPECT_EQ(events.count(), 0);
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const HttpAnswer operatorLogin = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})", own);
    EXPECT_TRUE(operatorLogin.json().value(QStringLiteral("ok")).toBool()) << operatorLogin.raw.toStdString();
    events.clear();
    for (int i = 0; i < NetGateway::kLoginFailureLimit; ++i) {
        const HttpAnswer answer = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"9999"})", QByteArray(),
                                              QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i)));
        EXPECT_EQ(answer.code(), 200);
        EXPECT_FALSE(answer.json().value(QStringLiteral("ok")).toBool());
        EXPECT_FALSE(answer.body().contains("9999"));
    }
    EXPECT_EQ(events.count(), NetGateway::kLoginFailureLimit);
    for (const char *from : {"127.0.0.1", "127.0.0.200"}) {
        const HttpAnswer blocked = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})", QByteArray(),
                                               QHostAddress(QLatin1String(from)));
        EXPECT_EQ(blocked.json().value(QStringLiteral("error")).toString(), QStringLiteral("too many attempts")) << from;
    }
    EXPECT_EQ(httpRequest(port, "/api/transfer", "POST", R"({"password":"x"})").json().value(QStringLiteral("error")).toString(),
              QStringLiteral("too many attempts"));
    EXPECT_EQ(events.count(), NetGateway::kLoginFailureLimit);
    for (const QString &line : box.logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("9999")) || line.contains(QStringLiteral("1234"))) << line.toStdString();
}

// One local account's failed logins lock that account out, not another's: the attempts count by the admission's
// peer, which on this machine is the account.
TEST_F(Gateway, OneLocalAccountsFailedLoginsLockNoOtherAccountOut)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    start();
    const QByteArray wrong = R"({"user":"op","pin":"9999"})";
    const QByteArray attempt = "POST /api/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                               + QByteArray::number(wrong.size()) + "\r\n\r\n" + wrong;
    const auto otherAttempt = [&]() {
        return QByteArray::fromHex(other.run(QStringLiteral("/usr/bin/python3"),
                                             QuorvantisTest::peerScript("tcp", port, attempt))
                                       .split(' ')
                                       .value(0));
    };
    for (int i = 0; i < NetGateway::kLoginFailureLimit; ++i)
        EXPECT_TRUE(otherAttempt().contains(R"("ok":false)")) << i;
    EXPECT_TRUE(otherAttempt().contains("too many attempts"));
    const HttpAnswer own = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})");
    EXPECT_TRUE(own.json().value(QStringLiteral("ok")).toBool()) << own.raw.toStdString();
    EXPECT_TRUE(otherAttempt().contains("too many attempts"));
}

// On a network bind, the machine's own address (192.0.2.2 here, in a network of the test's own) is no peer that
// every local account shares: another account's seventeen displays through it leave the runtime's own page there
// in, and the other account's share is its own.
TEST_F(Gateway, AnotherAccountsDisplaysThroughTheMachinesAddressKeepNoOwnDisplayOut)
{
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        QuorvantisTest::runInPrivateNetwork("Gateway.AnotherAccountsDisplaysThroughTheMachinesAddressKeepNoOwnDisplayOut");
        return;
    }
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    ASSERT_TRUE(QuorvantisTest::runQuietly(QStringLiteral("ip"), {"addr", "add", "192.0.2.2/32", "dev", "lo"}));
    start(QStringLiteral(R"({"display":{"network":{"bind":"0.0.0.0","connectionsPerPeer":16}}})"));
    OtherAccountCrowd crowd(other);
    const bool held = crowd.hold({QString::number(gateway->wsPort()), QStringLiteral("keeper"), QStringLiteral("17"),
                                  QStringLiteral("192.0.2.2"), QStringLiteral("192.0.2.2")});
    std::vector<std::unique_ptr<WsClient>> own;
    if (held) {
        for (int i = 0; i < 3; ++i) {
            own.push_back(std::make_unique<WsClient>());
            EXPECT_TRUE(own.back()->open(gateway->wsPort(), QStringLiteral("192.0.2.2"))) << i;
            EXPECT_TRUE(own.back()->waitCount("hello", 1)) << i << ' ' << own.back()->socket.closeReason().toStdString();
        }
        EXPECT_EQ(httpRequest(port, "/api/health", "GET", QByteArray(), QByteArray(), QHostAddress(QStringLiteral("192.0.2.2"))).code(),
                  200);
        spinFor(1000);
    }
    const QByteArray told = crowd.end();
    ASSERT_TRUE(held) << told.constData();
    for (size_t i = 0; i < own.size(); ++i)
        EXPECT_FALSE(own.at(i)->closed) << i << ' ' << own.at(i)->socket.closeReason().toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("WS connection from 192.0.2.2 closed: its peer opened a newer one while it held 16")));
}

// What the limits of a peer go by: one key for all of loopback, one for an IPv6 /64.
TEST(PeerKey, LoopbackIsOneAndAnIPv6HostIsItsNetwork)
{
    const struct
    {
        const char *address;
        const char *key;
    } cases[] = {
        {"127.0.0.1", "loopback"},
        {"127.20.30.40", "loopback"},
        {"::1", "loopback"},
        {"::ffff:127.0.0.2", "loopback"},
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:bbbb:cccc:dddd:9", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
        {"fe80::1%lo", "fe80::/64"},
        {"no address", "no address"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(peerKey(QLatin1String(c.address)), QLatin1String(c.key)) << c.address;
}

// What a password input holds, a text or a PIN, reaches no answer of the HTTP API: the tag list, the
// trends, their exports, the data panels and the audit entry of a value a Modbus master (pymodbus)
// was refused give its dots, as the displays draw them; the trend file keeps the samples as they are.
TEST_F(Gateway, NoQueryAnswerCarriesAPasswordInputsValue)
{
    const int modbusPort = freePort();
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"pw","type":"StringInput","props":{"password":true},"bindings":[{"prop":"value","var":"HMI_Name"}]},)"
                         R"({"id":"pin","type":"Numeric","props":{"password":true},"bindings":[{"prop":"value","var":"HMI_Level"}]},)"
                         R"({"id":"tr","type":"Trend","props":{"trendId":"t1","mode":"history"}},)"
                         R"({"id":"live","type":"Trend","props":{"pens":"HMI_Level"}},)"
                         R"({"id":"tb","type":"Table","props":{"mode":"tags","tags":"HMI_Name,HMI_Level"}},)"
                         R"({"id":"ch","type":"Chart","props":{"series":"Level=HMI_Level"}},)"
                         R"({"id":"rp","type":"RecipePanel"})"),
          {QStringLiteral(R"(trends.json={"trends":[{"id":"t1","pens":[{"var":"HMI_Level"},{"var":"HMI_A"}]}]})"),
           QStringLiteral(R"(recipes.json={"recipes":[{"id":"r","params":[{"var":"HMI_Name","value":"Zq7xW9pK"},)"
                          R"({"var":"HMI_Level","value":73519264}]}]})"),
           QStringLiteral("tags.json=")
               + QString::fromLatin1(kTags).replace(QStringLiteral(R"("id":"HMI_Level","type":"REAL","kind":"internal")"),
                                                    QStringLiteral(R"("id":"HMI_Level","type":"REAL","kind":"internal","max":1e8)")),
           QStringLiteral(R"(services.json={"modbusSlave":{"enabled":true,"tcp":{"enabled":true,"listenPort":%1},)"
                          R"("maps":[{"tag":"HMI_Level","area":"holding","address":300}]}})")
               .arg(modbusPort)});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    onEngine([this, now]() {
        engine->tagBus().set(QStringLiteral("HMI_Name"), QStringLiteral("Zq7xW9pK"));
        engine->tagBus().set(QStringLiteral("HMI_Level"), 73519264);
        engine->history().appendTrendSample(QStringLiteral("t1"), QStringLiteral("HMI_Level"), now - 2000, 73519264);
        engine->history().appendTrendSample(QStringLiteral("t1"), QStringLiteral("HMI_A"), now - 2000, 5);
        engine->queuePlcWrite(QStringLiteral("HMI_Level"), 73519265);
        engine->flushPlcWrites();
    });
    // A typed PIN past the tag's range, as a float in two registers: refused with exception 3, and audited.
    ASSERT_TRUE(waitFor([&]() {
        QJsonObject report;
        onEngine([&]() { report = engine->diagnostics(); });
        return report.value(QStringLiteral("services")).toObject().value(QStringLiteral("modbusSlave")).toObject().value(
            QStringLiteral("running")).toBool();
    }));
    const QString master = QStringLiteral(R"PY(
import struct, sys
from pymodbus.client import ModbusTcpClient
c = ModbusTcpClient("127.0.0.1", port=int(sys.argv[1]), timeout=5)
c.connect()
r = c.write_registers(300, list(struct.unpack(">HH", struct.pack(">f", 735192640.0))), slave=1)
print(r.exception_code if r.isError() else "ok")
c.close()
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), master, QString::number(modbusPort)});
    ASSERT_TRUE(python.waitForFinished(30000));
    if (python.exitCode() != 0 && !runPython(QStringLiteral("import pymodbus")))
        QUORVANTIS_MISSING_PEER("python3-pymodbus is not installed");
    ASSERT_EQ(python.readAllStandardOutput().trimmed(), QByteArray("3")) << python.readAllStandardError().constData();
    EXPECT_TRUE(httpRequest(port, "/api/audit?action=write_fail").body().contains("HMI_Level"));
    for (const QByteArray path : {"/api/tags", "/api/screens/Main", "/api/health", "/api/session", "/api/diag", "/api/index",
                                  "/api/alarms", "/api/alarms/history", "/api/connections", "/api/audit", "/api/audit/export",
                                  "/api/reports", "/api/trends/t1", "/api/trends/t1/export", "/api/reports/trends:t1.csv",
                                  "/api/catalog", "/api/theme", "/api/locales"}) {
        const HttpAnswer answer = httpRequest(port, path);
        EXPECT_EQ(answer.code(), 200) << path.toStdString();
        for (const QByteArray secret : {"Zq7xW9pK", "7351926"})
            EXPECT_FALSE(answer.body().contains(secret)) << path.toStdString() << ": " << answer.body().toStdString();
    }
    QHash<QString, QJsonValue> shown;
    for (const QJsonValue &item : httpRequest(port, "/api/tags").json().value(QStringLiteral("items")).toArray())
        shown.insert(item.toObject().value(QStringLiteral("id")).toString(), item.toObject().value(QStringLiteral("v")));
    EXPECT_EQ(shown.value(QStringLiteral("HMI_Name")).toString(), QString(8, QChar(0x2022)));
    EXPECT_EQ(shown.value(QStringLiteral("HMI_Level")).toString(), QString(8, QChar(0x2022)));
    // What was asked for is there, in its dots; another pen keeps its values.
    const QString dots(8, QChar(0x2022));
    EXPECT_EQ(QString::fromUtf8(httpRequest(port, "/api/trends/t1/export").body()),
              QStringLiteral("ts,tag,value\n%1,HMI_Level,%2\n%1,HMI_A,5\n").arg(now - 2000).arg(dots));
    EXPECT_EQ(httpRequest(port, "/api/trends/t1").json().value(QStringLiteral("items")).toArray().first().toObject().value(
                  QStringLiteral("value")),
              dots);
    EXPECT_TRUE(httpRequest(port, "/api/audit").body().contains(("\"detail\":\"" + dots + "\"").toUtf8()));
    double stored = 0;
    onEngine([this, &stored]() { stored = engine->history().trendSamples(QStringLiteral("t1"), 0, 0).first().value; });
    EXPECT_EQ(stored, 73519264);
    // However many digits the PIN has, its dots do not tell.
    for (const int pin : {7, 4711, 123456}) {
        onEngine([this, pin]() { engine->tagBus().set(QStringLiteral("HMI_Level"), pin); });
        for (const QJsonValue &item : httpRequest(port, "/api/tags").json().value(QStringLiteral("items")).toArray()) {
            if (item.toObject().value(QStringLiteral("id")).toString() == QLatin1String("HMI_Level")) {
                EXPECT_EQ(item.toObject().value(QStringLiteral("v")).toString(), dots) << pin;
            }
        }
    }
}

// What a password input holds is in no pack file a client gets: a recipe saved from the web keeps the
// value it had for such a tag (the log says so) and takes the others, and tags.json's first values
// and recipes.json's values of such tags come as their dots.
// On loopback without a required login every account of the machine may
// operate the panel: the log says so at the start, and names the account of
// each operation that comes over loopback.
TEST_F(Gateway, LoopbackOperationsNameTheirAccount)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    start();
    EXPECT_EQ(box.logLines().filter(QStringLiteral("network display on loopback 127.0.0.1 without a required login: "
                                                   "every account of this machine may operate the panel")).size(), 1);
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    client.send(R"({"t":"enter","elementId":"num","value":5,"until":1e300})");
    const QString own = QStringLiteral(" by uid %1").arg(::geteuid());
    EXPECT_TRUE(waitFor([&]() {
        return !box.logLines().filter(QStringLiteral("ui enter ch=net-")).filter(QStringLiteral("element=num value=5") + own).isEmpty();
    }));
    const QByteArray reload = "POST /api/reload HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                              + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    EXPECT_TRUE(other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript("tcp", quint16(port), reload))
                    .startsWith(QByteArray("485454502f312e3120323030")))
        << "HTTP/1.1 200";
    EXPECT_TRUE(waitFor([&]() {
        return box.logged(QStringLiteral("ui reload ch=net id= by uid %1").arg(other.uid()));
    }));
    // A reload tells it no more than once.
    EXPECT_EQ(box.logLines().filter(QStringLiteral("every account of this machine may operate the panel")).size(), 1);
}

// A screen file is served as the screen views show it: without the actions
// and scripts that run on the runtime, however its path is written.
TEST_F(Gateway, ScreenFilesAreServedWithoutActionsAndScripts)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"pw","type":"StringInput","props":{"password":true},)"
                         R"("actions":[{"cmd":"write","var":"HMI_Name","value":"Wq8zT4nR"}]})"));
    const QString screen = box.path(QStringLiteral("pack/screens/Main.json"));
    QJsonObject file = QJsonDocument::fromJson(readText(screen)).object();
    file.insert(QStringLiteral("scripts"), QJsonArray{QJsonObject{{"id", "s"}, {"event", "onOpen"}, {"source", "Pv5yK2m"}}});
    writeText(screen, QJsonDocument(file).toJson());
    for (const QByteArray path : {"/res/screens/Main.json", "/res/screens/./Main.json"}) {
        SCOPED_TRACE(path.toStdString());
        const HttpAnswer answer = httpRequest(port, path);
        ASSERT_EQ(answer.code(), 200) << answer.raw.toStdString();
        for (const QByteArray hidden : {"Wq8zT4nR", "Pv5yK2m", "\"actions\"", "\"scripts\"", "onClick"})
            EXPECT_FALSE(answer.body().contains(hidden)) << hidden.toStdString();
        const QJsonArray elements = answer.json().value(QStringLiteral("elements")).toArray();
        ASSERT_FALSE(elements.isEmpty());
        EXPECT_EQ(elements.first().toObject().value(QStringLiteral("id")).toString(), QStringLiteral("num"));
    }
}

// A recipe save that cannot be written into a read-only pack folder is answered
// as a failure, and every display is told, whoever asked for it.
TEST_F(Gateway, ARecipeSaveNotOnDiskFailsAndEveryDisplayIsTold)
{
    start(QStringLiteral("{}"), QString(),
          {QStringLiteral(R"(recipes.json={"recipes":[{"id":"r","params":[{"var":"HMI_A","value":1}]}]})")});
    const QString file = box.path(QStringLiteral("pack/recipes.json"));
    const QByteArray before = readText(file);
    const ReadOnlyFolder readOnly(box.path(QStringLiteral("pack")));
    if (!readOnly.mounted())
        QUORVANTIS_MISSING_PEER("a read-only bind mount (mounting needs root)");
    WsClient asking;
    WsClient watching;
    ASSERT_TRUE(asking.open(gateway->wsPort()));
    ASSERT_TRUE(watching.open(gateway->wsPort()));
    ASSERT_TRUE(asking.waitCount("session", 1));
    ASSERT_TRUE(watching.waitCount("session", 1));
    const auto toldNotSaved = [](const WsClient &client, int times) {
        return waitFor([&]() {
            int told = 0;
            for (const QJsonObject &m : client.messages)
                told += m.value(QStringLiteral("t")).toString() == QLatin1String("toast")
                        && m.value(QStringLiteral("text")).toString().startsWith(QLatin1String("Recipe r not saved: cannot write "));
            return told >= times;
        });
    };
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const HttpAnswer saved = httpRequest(port, "/api/recipes/save?id=r", "POST", "", own);
    EXPECT_EQ(saved.code(), 200);
    EXPECT_FALSE(saved.json().value(QStringLiteral("ok")).toBool(true)) << saved.raw.toStdString();
    EXPECT_TRUE(saved.json().value(QStringLiteral("error")).toString().startsWith(QStringLiteral("cannot write ")))
        << saved.raw.toStdString();
    EXPECT_TRUE(toldNotSaved(asking, 1));
    EXPECT_TRUE(toldNotSaved(watching, 1));
    asking.send(R"({"t":"recipe","op":"save","id":"r","until":1e300})");
    EXPECT_TRUE(toldNotSaved(asking, 2));
    EXPECT_TRUE(toldNotSaved(watching, 2));
    EXPECT_EQ(readText(file), before);
}

TEST_F(Gateway, NoPackFileCarriesAPasswordInputsValue)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"pw","type":"StringInput","props":{"password":true},"bindings":[{"prop":"value","var":"HMI_Name"}]},)"
                         R"({"id":"pin","type":"Numeric","props":{"password":true},"bindings":[{"prop":"value","var":"HMI_Level"}]})"),
          {QStringLiteral(R"(recipes.json={"recipes":[{"id":"r","params":[{"var":"HMI_Name","value":"Zq7xW9pK"},)"
                          R"({"var":"HMI_Level","value":73519264},{"var":"HMI_A","value":1}]}]})"),
           QStringLiteral("tags.json=")
               + QString::fromLatin1(kTags)
                     .replace(QStringLiteral(R"("id":"HMI_Name","type":"STRING","kind":"internal")"),
                              QStringLiteral(R"("id":"HMI_Name","type":"STRING","kind":"internal","init":"Qm3pL8dW")"))
                     .replace(QStringLiteral(R"("id":"HMI_Level","type":"REAL","kind":"internal")"),
                              QStringLiteral(R"("id":"HMI_Level","type":"REAL","kind":"internal","init":58213947)"))});
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    client.send(R"({"t":"enter","elementId":"pw","value":"Xk4vR8mT","until":1e300})");
    client.send(R"({"t":"enter","elementId":"num","value":5,"until":1e300})");
    ASSERT_TRUE(waitFor([&]() {
        QString typed;
        onEngine([&]() {
            typed = engine->readTag(QStringLiteral("HMI_Name")).value.toString() + QLatin1Char(' ')
                    + engine->readTag(QStringLiteral("HMI_A")).value.toString();
        });
        return typed == QLatin1String("Xk4vR8mT 5");
    }));
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const HttpAnswer saved = httpRequest(port, "/api/recipes/save?id=r", "POST", "", own);
    ASSERT_TRUE(saved.json().value(QStringLiteral("ok")).toBool()) << saved.raw.toStdString();
    QStringList stored;
    for (const QJsonValue &param : QJsonDocument::fromJson(readText(box.path(QStringLiteral("pack/recipes.json"))))
                                       .object().value(QStringLiteral("recipes")).toArray().first().toObject()
                                       .value(QStringLiteral("params")).toArray())
        stored.append(param.toObject().value(QStringLiteral("value")).toVariant().toString());
    EXPECT_EQ(stored, QStringList({"Zq7xW9pK", "73519264", "5"}));
    EXPECT_TRUE(box.logged(QStringLiteral("recipe save r: HMI_Name, HMI_Level left as it was, a password input's value is not stored")));

    const QString dots(8, QChar(0x2022));
    for (const QByteArray path : {"/res/recipes.json", "/res/tags.json", "/res/screens/Main.json"}) {
        const HttpAnswer answer = httpRequest(port, path);
        EXPECT_EQ(answer.code(), 200) << path.toStdString();
        for (const QByteArray secret : {"Zq7xW9pK", "7351926", "Qm3pL8dW", "5821394", "Xk4vR8mT"})
            EXPECT_FALSE(answer.body().contains(secret)) << path.toStdString() << ": " << answer.body().toStdString();
    }
    QHash<QString, QJsonValue> inits;
    for (const QJsonValue &tag : QJsonDocument::fromJson(httpRequest(port, "/res/tags.json").body()).object().value(QStringLiteral("tags")).toArray())
        inits.insert(tag.toObject().value(QStringLiteral("id")).toString(), tag.toObject().value(QStringLiteral("init")));
    EXPECT_EQ(inits.value(QStringLiteral("HMI_Name")).toString(), dots);
    EXPECT_EQ(inits.value(QStringLiteral("HMI_Level")).toString(), dots);
    EXPECT_TRUE(inits.value(QStringLiteral("HMI_A")).isUndefined());
    const QJsonArray served = QJsonDocument::fromJson(httpRequest(port, "/res/recipes.json").body()).object().value(
        QStringLiteral("recipes")).toArray().first().toObject().value(QStringLiteral("params")).toArray();
    ASSERT_EQ(served.size(), 3);
    EXPECT_EQ(served.at(0).toObject().value(QStringLiteral("value")).toString(), dots);
    EXPECT_EQ(served.at(2).toObject().value(QStringLiteral("value")).toInt(), 5);
}

// With the pack's login required the API answers only once the network side is logged in; the page
// and what it needs to start, the login, the session's state and the pack's settings stay open.
TEST_F(Gateway, WithLoginRequiredTheApiAnswersOnlyALoggedInSession)
{
    portsFromRuntime = true;
    start(QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(freePort()).arg(freePort()), QString(),
          {QStringLiteral(R"(users.json={"settings":{"requireLogin":true},"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
               .arg(Hmi::makeSecretHash(QStringLiteral("1234")))});
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 7); });
    struct Route
    {
        QByteArray target;
        QByteArray method;
    };
    const QList<Route> gated = {
        {"/api/tags", "GET"},        {"/api/screens/Main", "GET"},       {"/api/alarms", "GET"},
        {"/api/alarms/history", "GET"}, {"/api/audit", "GET"},          {"/api/audit/export", "GET"},
        {"/api/diag", "GET"},        {"/api/connections", "GET"},
        {"/api/trends/t1", "GET"},   {"/api/reports/audit.csv", "GET"},  {"/api/reports", "GET"},
        {"/api/write/retry", "POST"}, {"/api/recipes/load?id=r", "POST"}, {"/api/alarms/ack?id=a", "POST"},
        {"/res/screens/Main.json", "GET"}, {"/res/tags.json", "GET"},
    };
    const auto expectGated = [&](bool refused) {
        for (const Route &route : gated) {
            const HttpAnswer answer = httpRequest(port, route.target, route.method);
            if (refused) {
                EXPECT_EQ(answer.statusLine(), "HTTP/1.1 401 Unauthorized") << route.target.toStdString();
                EXPECT_EQ(answer.body(), R"({"error":"login required","ok":false})") << route.target.toStdString();
            } else {
                EXPECT_EQ(answer.code(), 200) << route.target.toStdString() << ": " << answer.body().toStdString();
            }
        }
    };
    expectGated(true);
    for (const QByteArray open : {"/", "/api/health", "/api/session", "/api/index", "/api/theme", "/api/catalog", "/api/locales",
                                  "/res/index.json"})
        EXPECT_EQ(httpRequest(port, open).code(), 200) << open.toStdString();
    EXPECT_FALSE(httpRequest(port, "/api/session").json().value(QStringLiteral("loggedIn")).toBool());
    // The health a page starts with, without the pack's place, its users and connections.
    const QJsonObject start = httpRequest(port, "/api/health").json();
    EXPECT_EQ(start.value(QStringLiteral("wsPort")).toInt(), gateway->wsPort());
    EXPECT_TRUE(start.value(QStringLiteral("deviceWidth")).isDouble());
    EXPECT_TRUE(start.value(QStringLiteral("ok")).toBool());
    for (const char *hidden : {"pack", "users", "connections"})
        EXPECT_FALSE(start.contains(QLatin1String(hidden))) << hidden;

    // The runtime's own page, opened before the login, shows the screen's elements once it is given.
    QString why;
    const auto idle = []() { QCoreApplication::processEvents(); };
    std::unique_ptr<WebPagePeer> page;
    if (WebPagePeer::available(&why)) {
        ASSERT_NO_FATAL_FAILURE(serveTheRuntimesPage());
        page = std::make_unique<WebPagePeer>();
        ASSERT_TRUE(page->open(port, idle));
        ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 1; }));
        EXPECT_EQ(page->command("gone num 1000", 5000, idle), "ok");
    }

    const HttpAnswer login = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})");
    ASSERT_TRUE(login.json().value(QStringLiteral("ok")).toBool()) << login.raw.toStdString();
    expectGated(false);
    EXPECT_TRUE(httpRequest(port, "/api/health").json().contains(QStringLiteral("users")));
    EXPECT_EQ(httpRequest(port, "/api/screens/Main").json().value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));

    if (page) {
        EXPECT_EQ(page->command("wait num 7.0 60000", 70000, idle), "ok");
    }

    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    ASSERT_EQ(httpRequest(port, "/api/logout", "POST", "", own).code(), 200);
    expectGated(true);
    if (!why.isEmpty())
        QUORVANTIS_MISSING_PEER(why.toStdString());
}

// Before the login the pack requires, a WebSocket client gets its screen's frame and no value, and what it
// operates or writes is refused with the reason; once the network side is logged in the same inputs are taken.
TEST_F(Gateway, BeforeTheLoginAWebSocketClientSeesNoValueAndOperatesNothing)
{
    start(QStringLiteral("{}"), QStringLiteral(R"(,{"id":"jog","type":"Button","actions":[{"cmd":"momentary","var":"HMI_Flag"}]})"),
          {QStringLiteral(R"(users.json={"settings":{"requireLogin":true},"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
               .arg(Hmi::makeSecretHash(QStringLiteral("1234")))});
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 7); });
    const auto tags = [&]() {
        QStringList values;
        onEngine([&]() {
            for (const char *id : {"HMI_A", "HMI_C", "HMI_Flag"})
                values.append(engine->readTag(QLatin1String(id)).value.toString());
        });
        return values.join(QLatin1Char(' '));
    };
    const QString before = tags();
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    EXPECT_FALSE(client.last("session").value(QStringLiteral("loggedIn")).toBool());
    ASSERT_EQ(client.count("tags"), 1);
    EXPECT_TRUE(client.last("tags").value(QStringLiteral("items")).toArray().isEmpty()) << client.raw.toStdString();
    EXPECT_EQ(client.greeting().value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));

    const QList<QByteArray> inputs = {
        R"({"t":"enter","elementId":"num","value":42,"until":1e300})",
        R"({"t":"action","event":"click","elementId":"num","until":1e300})",
        R"({"t":"action","event":"slide","elementId":"sl","value":55,"until":1e300})",
        R"({"t":"momentary","elementId":"jog","phase":"press","until":1e300})",
        R"({"t":"goto","screenId":"Second","until":1e300})",
    };
    for (int i = 0; i < inputs.size(); ++i) {
        client.send(inputs.at(i));
        ASSERT_TRUE(client.waitCount("toast", i + 1)) << inputs.at(i).toStdString();
        EXPECT_EQ(client.last("toast").value(QStringLiteral("text")).toString(), Hmi::kLoginRequiredError);
    }
    client.send(R"({"t":"momentary","elementId":"jog","phase":"release","until":1e300})");
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 8); });
    EXPECT_EQ(tags(), QString(before).replace(QLatin1Char('7'), QLatin1Char('8')));
    EXPECT_EQ(client.count("nav"), 0);
    EXPECT_TRUE(client.shownElements().isEmpty()) << client.raw.toStdString();

    const HttpAnswer login = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})");
    ASSERT_TRUE(login.json().value(QStringLiteral("ok")).toBool()) << login.raw.toStdString();
    const auto shown = [&](const char *id) {
        for (const QJsonValue &e : client.shownElements()) {
            if (e.toObject().value(QStringLiteral("id")).toString() == QLatin1String(id))
                return e.toObject().value(QStringLiteral("value")).toInt();
        }
        return -1;
    };
    ASSERT_TRUE(waitFor([&]() { return shown("num") == 8; })) << client.raw.toStdString();
    EXPECT_TRUE(waitFor([&]() { return client.count("tags") == 2; }));
    const int toasts = client.count("toast");
    client.send(inputs.at(0));
    client.send(inputs.at(1));
    ASSERT_TRUE(waitFor([&]() { return tags().startsWith(QStringLiteral("42 1 ")); })) << tags().toStdString();
    client.send(inputs.at(4));
    EXPECT_TRUE(client.waitCount("nav", 1));
    EXPECT_EQ(client.count("toast"), toasts);
}

// Where runtime.json lets anonymous network clients read, they read without a login and still operate nothing.
TEST_F(Gateway, AnAnonymousReaderReadsButOperatesNothing)
{
    start(QStringLiteral(R"({"display":{"network":{"allowAnonymousReadonly":true}}})"), QString(),
          {QStringLiteral(R"(users.json={"settings":{"requireLogin":true},"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
               .arg(Hmi::makeSecretHash(QStringLiteral("1234")))});
    for (const QByteArray path : {"/api/tags", "/api/screens/Main", "/api/audit"})
        EXPECT_EQ(httpRequest(port, path).code(), 200) << path.toStdString();
    EXPECT_TRUE(httpRequest(port, "/api/health").json().contains(QStringLiteral("users")));
    const HttpAnswer retry = httpRequest(port, "/api/write/retry", "POST");
    EXPECT_EQ(retry.code(), 200);
    EXPECT_EQ(retry.json().value(QStringLiteral("error")).toString(), QStringLiteral("readonly"));
}

// Every answer says what a browser may load for it and that no other page may frame it; none
// lets a foreign page read it.
TEST_F(Gateway, EveryAnswerCarriesItsPolicyAndNoneIsOpenToOtherOrigins)
{
    start(QStringLiteral("{}"), QString(), {QStringLiteral("pic.svg=<svg xmlns=\"http://www.w3.org/2000/svg\"/>")});
    writeText(web + QStringLiteral("/app.js"), "x");
    const QByteArray page = "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; font-src 'self'; "
                            "connect-src 'self' ws://*:" + QByteArray::number(gateway->wsPort())
                            + "; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    const QByteArray answer = "default-src 'none'; frame-ancestors 'none'";
    const QByteArray picture = "sandbox; default-src 'none'; img-src data:; style-src 'unsafe-inline'";
    struct Case
    {
        QByteArray target;
        QByteArray method;
        int code;
        QByteArray policy;
    };
    const QList<Case> cases = {
        {"/", "GET", 200, page},
        {"/index.html", "GET", 200, page},
        {"/app.js", "GET", 200, answer},
        {"/missing.js", "GET", 404, answer},
        {"/api/health", "GET", 200, answer},
        {"/api/tags", "GET", 200, answer},
        {"/api/screens/Main", "GET", 200, answer},
        {"/api/login", "GET", 405, answer},
        {"/api/login", "POST", 403, answer},
        {"/api/audit/export", "GET", 200, answer},
        {"/res/pic.svg", "GET", 200, picture},
        {"/res/nothing.png", "GET", 404, answer},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.method.toStdString() + ' ' + c.target.toStdString());
        const HttpAnswer got = httpRequest(port, c.target, c.method, c.method == "POST" ? R"({"user":"op","pin":"1234"})" : "",
                                           "Origin: http://evil.example\r\n");
        EXPECT_EQ(got.code(), c.code);
        EXPECT_EQ(got.header("Content-Security-Policy"), c.policy);
        EXPECT_EQ(got.header("X-Frame-Options"), "DENY");
        EXPECT_EQ(got.header("X-Content-Type-Options"), "nosniff");
        EXPECT_FALSE(got.head().toLower().contains("access-control-")) << got.head().toStdString();
    }
}

TEST_F(Gateway, AnEngineThatDoesNotAnswerGivesATimeout)
{
    start();
    gateway->setRequestTimeoutMs(300);
    QSemaphore release;
    QMetaObject::invokeMethod(engine, [&release]() { release.acquire(); }, Qt::QueuedConnection);
    const HttpAnswer answer = httpRequest(port, "/api/health");
    release.release();
    EXPECT_EQ(answer.statusLine(), "HTTP/1.1 500 Error");
    EXPECT_EQ(answer.body(), R"({"error":"timeout","ok":false})");
    // The late answer finds no entry; the next request is served.
    gateway->setRequestTimeoutMs(10000);
    EXPECT_EQ(httpRequest(port, "/api/health").code(), 200);
    // A request that never arrives whole is dropped after the same bound.
    gateway->setRequestTimeoutMs(200);
    const HttpAnswer partial = httpExchange(port, {"GET / HTTP/1.1\r\n"});
    EXPECT_TRUE(partial.closed);
    EXPECT_TRUE(partial.raw.isEmpty());
}

TEST_F(Gateway, WebSocketChannelsGreetAndRefreshByTheirTags)
{
    start();
    WsClient one;
    WsClient two;
    ASSERT_TRUE(one.open(gateway->wsPort()));
    ASSERT_TRUE(one.waitCount("session", 1));
    ASSERT_TRUE(two.open(gateway->wsPort()));
    ASSERT_TRUE(two.waitCount("session", 1));
    for (WsClient *client : {&one, &two})
        EXPECT_EQ(client->kinds().mid(0, 4), (QStringList{"hello", "tags", "patch", "session"}));
    const QJsonObject hello = two.messages.at(0);
    EXPECT_EQ(hello.value(QStringLiteral("session")).toString(), QStringLiteral("net-2"));
    EXPECT_EQ(one.messages.at(0).value(QStringLiteral("session")).toString(), QStringLiteral("net-1"));
    EXPECT_EQ(hello.value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));
    EXPECT_EQ(hello.value(QStringLiteral("writePolicy")).toString(), QStringLiteral("full"));
    EXPECT_EQ(hello.value(QStringLiteral("configuredWritePolicy")).toString(), QStringLiteral("full"));
    EXPECT_TRUE(hello.contains(QStringLiteral("transferUnlocked")));
    EXPECT_EQ(hello.value(QStringLiteral("popupId")).toString(), QString());
    const QJsonArray elements = one.shownElements();
    ASSERT_EQ(elements.size(), 2);
    for (const QJsonValue &e : elements) {
        EXPECT_EQ(e.toObject().value(QStringLiteral("layer")).toString(), QStringLiteral("page"));
        for (const char *hidden : {"scripts", "actions", "source"})
            EXPECT_FALSE(e.toObject().contains(QLatin1String(hidden)));
    }
    EXPECT_EQ(two.last("session").value(QStringLiteral("channel")).toString(), QStringLiteral("net-2"));

    two.send(R"({"t":"goto","screenId":"Second","until":1e300})");
    ASSERT_TRUE(two.waitCount("nav", 1));
    EXPECT_EQ(two.last("nav").value(QStringLiteral("screenId")).toString(), QStringLiteral("Second"));
    gateway->onTags({QStringLiteral("unused")});
    ASSERT_TRUE(waitFor([&]() { return two.last("patch").value(QStringLiteral("screenId")) == QStringLiteral("Second"); }));

    QSignalSpy snapshots(gateway.get(), &NetGateway::viewSnapshotRequested);
    gateway->onTags({QStringLiteral("C2"), QStringLiteral("HMI_Flag")});
    gateway->flushPending();
    EXPECT_EQ(snapshots.count(), 0);
    gateway->onTags({QStringLiteral("HMI_B")});
    gateway->flushPending();
    EXPECT_EQ(snapshotsFor(snapshots, QStringLiteral("net-2")), 1);
    EXPECT_EQ(snapshotsFor(snapshots, QStringLiteral("net-1")), 0);
    // More changes while that snapshot is out: exactly one more after it.
    for (int i = 0; i < 3; ++i) {
        gateway->onTags({QStringLiteral("HMI_B")});
        gateway->flushPending();
    }
    EXPECT_EQ(snapshots.count(), 1);
    // Nothing changed in the view: it brings the display nothing, and the next one is asked for once it came.
    ASSERT_TRUE(waitFor([&]() { return snapshotsFor(snapshots, QStringLiteral("net-2")) >= 2; }));
    QTest::qWait(300);
    gateway->flushPending();
    EXPECT_EQ(snapshotsFor(snapshots, QStringLiteral("net-2")), 2);

    // Alarms, the session and recipes are seen by every view.
    for (void (Hmi::Engine::*change)() : {&Hmi::Engine::sessionChanged, &Hmi::Engine::alarmsChanged, &Hmi::Engine::recipesChanged}) {
        ASSERT_TRUE(waitFor([&]() { return two.count("patch") >= 1 && one.count("patch") >= 1; }));
        const int before1 = one.count("patch"), before2 = two.count("patch");
        snapshots.clear();
        onEngine([this, change]() { emit (engine->*change)(); });
        ASSERT_TRUE(waitFor([&]() { return snapshots.count() == 2; }));
        EXPECT_EQ(snapshotsFor(snapshots, QStringLiteral("net-1")), 1);
        EXPECT_EQ(snapshotsFor(snapshots, QStringLiteral("net-2")), 1);
        // Their views changed nothing the displays show: no patch comes.
        QTest::qWait(300);
        EXPECT_EQ(one.count("patch"), before1);
        EXPECT_EQ(two.count("patch"), before2);
    }

    // A popup's elements come marked as its layer, the page's as theirs.
    one.send(R"({"t":"popup","screenId":"Pop","until":1e300})");
    ASSERT_TRUE(one.waitCount("popup", 1));
    EXPECT_EQ(one.last("popup").value(QStringLiteral("popupId")).toString(), QStringLiteral("Pop"));
    // The popup's patch comes with the next flush.
    gateway->onTags({QStringLiteral("unused")});
    ASSERT_TRUE(waitFor([&]() {
        for (const QJsonValue &e : one.shownElements())
            if (e.toObject().value(QStringLiteral("id")).toString() == QStringLiteral("ok"))
                return true;
        return false;
    }));
    QStringList layers;
    for (const QJsonValue &e : one.shownElements())
        layers << e.toObject().value(QStringLiteral("id")).toString() + QLatin1Char('=') + e.toObject().value(QStringLiteral("layer")).toString();
    EXPECT_EQ(layers, (QStringList{"num=page", "sl=page", "ok=popup"}));

    onEngine([this]() { emit engine->writeFailedDetailed(QStringLiteral("HMI_B"), QStringLiteral("r"), QStringLiteral("Write failed."), true); });
    onEngine([this]() { emit engine->packReloaded(); });
    for (WsClient *client : {&one, &two}) {
        ASSERT_TRUE(client->waitCount("reload", 1));
        EXPECT_EQ(client->last("toast"), QJsonDocument::fromJson(R"({"offline":true,"t":"toast","tag":"HMI_B","text":"Write failed."})").object());
    }
    EXPECT_EQ(one.last("reload").value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));
    EXPECT_EQ(two.last("reload").value(QStringLiteral("screenId")).toString(), QStringLiteral("Second"));

    auto channels = [this]() {
        QStringList list;
        onEngine([&]() { list = engine->navigator().channels(); });
        return list;
    };
    ASSERT_TRUE(channels().contains(QStringLiteral("net-1")));
    one.socket.close();
    EXPECT_TRUE(waitFor([&]() { return !channels().contains(QStringLiteral("net-1")); }));
    EXPECT_TRUE(channels().contains(QStringLiteral("net-2")));
}

TEST_F(Gateway, APythonWebSocketClientSeesTheSameProtocol)
{
    start();
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, websockets

async def first(ws, n):
    return [json.loads(await asyncio.wait_for(ws.recv(), 10)) for _ in range(n)]

async def until(ws, kind):
    while True:
        m = json.loads(await asyncio.wait_for(ws.recv(), 10))
        if m.get("t") == kind:
            return m

async def main(url):
    out = {}
    async with websockets.connect(url) as one:
        greet1 = await first(one, 4)
        async with websockets.connect(url) as two:
            greet2 = await first(two, 4)
            out["kinds"] = [m["t"] for m in greet1] + [m["t"] for m in greet2]
            out["sessions"] = [greet1[0]["session"], greet2[0]["session"]]
            out["hello"] = sorted(greet2[0].keys())
            await two.send("not json")
            await two.send(json.dumps({"t": "bogus"}))
            await two.send(json.dumps({"t": "goto", "screenId": "Second", "until": 1e300}))
            out["nav"] = (await until(two, "nav"))["screenId"]
    try:
        async with websockets.connect(url, origin="http://evil.example") as foreign:
            await asyncio.wait_for(foreign.recv(), 10)
            out["foreign"] = "answered"
    except Exception:
        out["foreign"] = "refused"
    print(json.dumps(out))

asyncio.run(main(sys.argv[1]))
)PY");
    int code = 0;
    bool missing = false;
    const QByteArray out = runWebSocketScript(script, gateway->wsPort(), &code, &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    ASSERT_EQ(code, 0) << out.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(result.value(QStringLiteral("kinds")).toVariant().toStringList(),
              (QStringList{"hello", "tags", "patch", "session", "hello", "tags", "patch", "session"}));
    EXPECT_EQ(result.value(QStringLiteral("sessions")).toVariant().toStringList(), (QStringList{"net-1", "net-2"}));
    const QStringList hello = result.value(QStringLiteral("hello")).toVariant().toStringList();
    for (const char *key : {"session", "screenId", "writePolicy", "configuredWritePolicy", "transferUnlocked", "popupId"})
        EXPECT_TRUE(hello.contains(QLatin1String(key))) << key;
    EXPECT_EQ(result.value(QStringLiteral("nav")).toString(), QStringLiteral("Second"));
    EXPECT_EQ(result.value(QStringLiteral("foreign")).toString(), QStringLiteral("refused"));
}

// A python client's entries are taken as they are typed: a boolean is no number for an INT,
// and a BOOL takes 0 or 1 but not 0.5, 2 or -1; each refusal comes back as a toast with its reason.
TEST_F(Gateway, APythonClientsBooleansAreNeitherNumbersNorGuessed)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"flag","type":"Numeric","bindings":[{"prop":"value","var":"HMI_Flag"}]})"));
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, websockets

async def toast(ws):
    while True:
        m = json.loads(await asyncio.wait_for(ws.recv(), 10))
        if m.get("t") == "toast":
            return m["text"]

async def main(url):
    toasts = []
    async with websockets.connect(url) as ws:
        for element, value in (("num", True), ("flag", 0.5), ("flag", 2), ("flag", -1)):
            await ws.send(json.dumps({"t": "enter", "elementId": element, "value": value, "until": 1e300}))
            toasts.append(await toast(ws))
        await ws.send(json.dumps({"t": "enter", "elementId": "flag", "value": 1, "until": 1e300}))
        await ws.send(json.dumps({"t": "enter", "elementId": "num", "value": 7, "until": 1e300}))
        await asyncio.sleep(0.5)
    print(json.dumps(toasts))

asyncio.run(main(sys.argv[1]))
)PY");
    int code = 0;
    bool missing = false;
    const QByteArray out = runWebSocketScript(script, gateway->wsPort(), &code, &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    ASSERT_EQ(code, 0) << out.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(out).toVariant().toStringList(),
              (QStringList{"Write failed: not a number", "Write failed: not a boolean", "Write failed: not a boolean",
                           "Write failed: not a boolean"}))
        << out.toStdString();
    const auto value = [&](const char *tag) {
        QVariant v;
        onEngine([&]() { v = engine->readTag(QLatin1String(tag)).value; });
        return v;
    };
    EXPECT_TRUE(waitFor([&]() { return value("HMI_A").toInt() == 7; })) << value("HMI_A").toString().toStdString();
    EXPECT_EQ(value("HMI_Flag"), QVariant(true));
}

// What a client types into a text input bound to a BOOL is taken as the MQTT and OPC UA writes take it: true,
// false, 1 or 0, as values or texts; anything else comes back as a toast with the reason, the tag unchanged.
TEST_F(Gateway, ATextEntryIntoABoolIsTakenOrRefusedWithItsReason)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"flagText","type":"StringInput","bindings":[{"prop":"value","var":"HMI_Flag"}]})"));
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    const auto flag = [&]() {
        QVariant v;
        onEngine([&]() { v = engine->readTag(QStringLiteral("HMI_Flag")).value; });
        return v;
    };
    const struct Case {
        const char *value;  // the JSON value sent
        bool taken;
        bool stored;  // what the tag then holds
    } cases[] = {
        {"true", true, true},  {"0.5", false, true},   {"2", false, true},   {"-1", false, true},
        {"\"2\"", false, true}, {"\"yes\"", false, true}, {"false", true, false}, {"1", true, true},
        {"0", true, false},    {"\"1\"", true, true},   {"\"0\"", true, false}, {"\"true\"", true, true},
        {"\"false\"", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        const int toasts = client.count("toast");
        client.send(R"({"t":"enter","elementId":"flagText","value":)" + QByteArray(c.value) + R"(,"until":1e300})");
        if (c.taken) {
            EXPECT_TRUE(waitFor([&]() { return flag() == QVariant(c.stored); })) << flag().toString().toStdString();
        } else {
            ASSERT_TRUE(client.waitCount("toast", toasts + 1));
            EXPECT_EQ(client.last("toast").value(QStringLiteral("text")).toString(), QStringLiteral("Write failed: not a boolean"));
            EXPECT_EQ(flag(), QVariant(c.stored));
        }
    }
    EXPECT_EQ(client.count("toast"), 5);
}

// An entry a client sends the moment it connects, before the runtime booted its channel, is
// taken once the channel's screen is known instead of being dropped for want of a screen.
TEST_F(Gateway, AnEntrySentBeforeTheChannelBootedIsTaken)
{
    start();
    QSemaphore held;
    WsClient client;
    ASSERT_TRUE(openBeforeTheBoot(&client, *gateway, engine, &held));
    client.send(R"({"t":"enter","elementId":"num","value":7,"until":1e300})");
    // The entry reaches the gateway while the engine is still held.
    QElapsedTimer pause;
    pause.start();
    while (!pause.hasExpired(200))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    held.release();
    const auto value = [&]() {
        QVariant v;
        onEngine([&]() { v = engine->readTag(QStringLiteral("HMI_A")).value; });
        return v;
    };
    EXPECT_TRUE(waitFor([&]() { return value().toInt() == 7; })) << value().toString().toStdString();
}

// A page or popup whose tags never change still reaches the browser after the
// navigation message, and a closed popup leaves the patch.
TEST_F(Gateway, NavigationAndPopupsRefreshTheirChannelWithoutATagChange)
{
    start();
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    const auto layers = [&]() {
        QStringList out;
        for (const QJsonValue &e : client.shownElements())
            out << e.toObject().value(QStringLiteral("layer")).toString() + QLatin1Char(':') + e.toObject().value(QStringLiteral("id")).toString();
        return out.join(QLatin1Char(' '));
    };
    client.send(R"({"t":"goto","screenId":"Second","until":1e300})");
    ASSERT_TRUE(client.waitCount("nav", 1));
    EXPECT_TRUE(waitFor([&]() { return client.last("patch").value(QStringLiteral("screenId")) == QStringLiteral("Second"); }))
        << layers().toStdString();
    client.send(R"({"t":"popup","screenId":"Pop","until":1e300})");
    ASSERT_TRUE(client.waitCount("popup", 1));
    EXPECT_EQ(client.last("popup").value(QStringLiteral("popupId")).toString(), QStringLiteral("Pop"));
    EXPECT_TRUE(waitFor([&]() { return layers() == QStringLiteral("page:b popup:ok"); })) << layers().toStdString();
    client.send(R"({"t":"closepopup","until":1e300})");
    ASSERT_TRUE(client.waitCount("popup", 2));
    EXPECT_TRUE(waitFor([&]() { return layers() == QStringLiteral("page:b"); })) << layers().toStdString();
}

// After its first full list a channel gets only the elements whose view
// changed; what it shows always equals the full list a new channel gets, and
// a popup brings the full list again.
// A password input's characters never go to a display, which draws only its dots: the page,
// a plain WebSocket client, the greeting's tag list and the screen route get the dots; what
// the page types still reaches the tag.
TEST_F(Gateway, APasswordInputReachesTheDisplaysAsItsDotsOnly)
{
    portsFromRuntime = true;
    start(QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(freePort()).arg(freePort()),
          QStringLiteral(R"(,{"id":"pw","type":"StringInput","x":20,"y":120,"w":200,"h":30,)"
                         R"("props":{"password":true},"bindings":[{"prop":"value","var":"HMI_Name"}]})"));
    const QString first = QStringLiteral("Zq7xW9pK");
    const QString typed = QStringLiteral("Jm4vR8tYc2Lh");
    const QString eight(8, QChar(0x2022)), sixteen(16, QChar(0x2022));
    onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), first); });
    const auto shownValue = [](const WsClient &client) {
        for (const QJsonValue &e : client.shownElements()) {
            if (e.toObject().value(QStringLiteral("id")) == QStringLiteral("pw"))
                return e.toObject().value(QStringLiteral("value")).toString();
        }
        return QStringLiteral("(no element)");
    };

    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    EXPECT_EQ(shownValue(client), eight);
    for (const QJsonValue &tag : client.last("tags").value(QStringLiteral("items")).toArray()) {
        if (tag.toObject().value(QStringLiteral("id")) == QStringLiteral("HMI_Name")) {
            EXPECT_EQ(tag.toObject().value(QStringLiteral("v")).toString(), eight);
        }
    }
    const QByteArray screen = httpRequest(port, "/api/screens/Main").body();
    EXPECT_TRUE(screen.contains(eight.toUtf8())) << screen.constData();

    QString why;
    if (!WebPagePeer::available(&why))
        QUORVANTIS_MISSING_PEER(why.toStdString());
    ASSERT_NO_FATAL_FAILURE(serveTheRuntimesPage());
    const auto idle = []() { QCoreApplication::processEvents(); };
    WebPagePeer page;
    ASSERT_TRUE(page.open(port, idle));
    EXPECT_EQ(page.command("text pw", 90000, idle), "text " + eight.toUtf8());
    EXPECT_EQ(page.command("type pw", 90000, idle), "type password") << "what is typed shows as dots too";
    ASSERT_EQ(page.command("enter pw " + typed.toUtf8(), 90000, idle), "ok");
    EXPECT_TRUE(waitFor([&]() {
        QString now;
        onEngine([&]() { now = engine->tagBus().value(QStringLiteral("HMI_Name")).value.toString(); });
        return now == typed;
    }, 30000));
    EXPECT_EQ(page.command("wait pw " + sixteen.toUtf8() + " 30000", 40000, idle), "ok");
    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        const QDir shots(QuorvantisTest::screenshotFolder());
        QDir().mkpath(shots.filePath(QStringLiteral("palisade-gateway")));
        EXPECT_EQ(page.command("shot " + shots.filePath(QStringLiteral("palisade-gateway/password.png")).toUtf8(), 30000, idle),
                  "ok");
    }
    EXPECT_TRUE(waitFor([&]() { return shownValue(client) == sixteen; }, 30000));
    EXPECT_FALSE(httpRequest(port, "/api/screens/Main").body().contains(typed.toUtf8()));
    // Nor do the log and the audit trail, which an audit view shows, keep the characters.
    const QByteArray audit = httpRequest(port, "/api/audit").body();
    EXPECT_TRUE(audit.contains("HMI_Name")) << audit.constData();
    EXPECT_TRUE(box.logged(QStringLiteral("ui enter ch=net-2 screen=Main element=pw value=")));
    for (const QString &secret : {first, typed}) {
        EXPECT_FALSE(client.raw.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(audit.contains(secret.toUtf8())) << secret.toStdString();
        EXPECT_FALSE(box.logLines().join('\n').contains(secret)) << secret.toStdString();
    }
}

TEST_F(Gateway, PatchesCarryTheChangedElementsAndTheFullListOnResync)
{
    start();
    WsClient one;
    ASSERT_TRUE(one.open(gateway->wsPort()));
    ASSERT_TRUE(one.waitCount("session", 1));
    const QJsonObject first = one.greeting();
    EXPECT_FALSE(first.contains(QStringLiteral("delta")));
    EXPECT_EQ(first.value(QStringLiteral("elements")).toArray().size(), 2);
    const auto patchesFrom = [&](int from) { return one.messages.mid(from); };
    const auto valueShown = [&](const char *id) {
        for (const QJsonValue &e : one.shownElements()) {
            if (e.toObject().value(QStringLiteral("id")).toString() == QLatin1String(id))
                return e.toObject().value(QStringLiteral("value")).toInt();
        }
        return -1;
    };

    int mark = one.messages.size();
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 5); });
    ASSERT_TRUE(waitFor([&]() { return valueShown("num") == 5; }));
    for (const QJsonObject &m : patchesFrom(mark)) {
        if (m.value(QStringLiteral("t")).toString() != QLatin1String("patch"))
            continue;
        EXPECT_TRUE(m.value(QStringLiteral("delta")).toBool());
        EXPECT_EQ(m.value(QStringLiteral("screenId")).toString(), QStringLiteral("Main"));
        for (const QJsonValue &e : m.value(QStringLiteral("elements")).toArray())
            EXPECT_EQ(e.toObject().value(QStringLiteral("id")).toString(), QStringLiteral("num"));
    }

    onEngine([this]() { engine->tagBus().publish({{QStringLiteral("HMI_A"), 6}, {QStringLiteral("HMI_C"), 9}}); });
    ASSERT_TRUE(waitFor([&]() { return valueShown("num") == 6 && valueShown("sl") == 9; }));
    WsClient two;
    ASSERT_TRUE(two.open(gateway->wsPort()));
    ASSERT_TRUE(two.waitCount("session", 1));
    EXPECT_FALSE(two.greeting().contains(QStringLiteral("delta")));
    EXPECT_EQ(two.shownElements(), one.shownElements());

    const auto fullSince = [&](int from, int size) {
        for (const QJsonObject &m : patchesFrom(from)) {
            if (m.value(QStringLiteral("t")).toString() == QLatin1String("patch") && !m.contains(QStringLiteral("delta"))
                && m.value(QStringLiteral("elements")).toArray().size() == size)
                return true;
        }
        return false;
    };
    mark = one.messages.size();
    one.send(R"({"t":"popup","screenId":"Pop","until":1e300})");
    EXPECT_TRUE(waitFor([&]() { return fullSince(mark, 3); }));
    mark = one.messages.size();
    one.send(R"({"t":"closepopup","until":1e300})");
    EXPECT_TRUE(waitFor([&]() { return fullSince(mark, 2); }));
    EXPECT_EQ(valueShown("num"), 6);
}

TEST_F(Gateway, WebSocketMessagesBecomeEvents)
{
    start();
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    struct Case
    {
        QByteArray message;
        Hmi::UiEventType type;
        const char *screenId;
        const char *elementId;
        QVariant value;
        bool confirmed;
    };
    const QList<Case> cases = {
        {R"({"t":"action","event":"slide","elementId":"sl","value":42,"until":1e300})", Hmi::UiSlide, "Main", "sl", 42.0, true},
        {R"({"t":"action","event":"nudge","elementId":"sl","value":-1,"screenId":"X","until":1e300})", Hmi::UiNudge, "X", "sl", -1.0, true},
        {R"({"t":"action","event":"press","elementId":"num","until":1e300})", Hmi::UiClick, "Main", "num", QVariant(), true},
        {R"({"t":"momentary","elementId":"m","phase":"release","until":1e300})", Hmi::UiMomentary, "Main", "m", false, false},
        {R"({"t":"momentary","elementId":"m","phase":"press","until":1e300})", Hmi::UiMomentary, "Main", "m", true, false},
        {R"({"t":"jogHeartbeat","elementId":"m","until":1e300})", Hmi::UiJog, "Main", "m", QVariant(), false},
        {R"({"t":"recipe","op":"Save","id":"r1","until":1e300})", Hmi::UiRecipeLoad, "", "r1", QVariant(), false},
        {R"({"t":"recipe","op":"save","id":"r1","until":1e300})", Hmi::UiRecipeSave, "", "r1", QVariant(), false},
        {R"({"t":"popup","screenId":"P","until":1e300})", Hmi::UiPopupOpen, "P", "", QVariant(), false},
        {R"({"t":"closepopup","until":1e300})", Hmi::UiPopupClose, "", "", QVariant(), false},
        {R"({"t":"retry","until":1e300})", Hmi::UiRetryWrite, "", "", QVariant(), false},
        // The page asks before an entry as before a click.
        {R"({"t":"enter","elementId":"num","value":"12","until":1e300})", Hmi::UiEnter, "Main", "num", QStringLiteral("12"), true},
        // Input inside a popup names the popup's screen.
        {R"({"t":"enter","elementId":"sp","value":3,"screenId":"Pop","until":1e300})", Hmi::UiEnter, "Pop", "sp", 3.0, true},
        // A no on the page: the kind of input it declined, nothing else.
        {R"({"t":"declined","event":"enter","elementId":"num","value":99})", Hmi::UiDeclined, "Main", "num",
         QStringLiteral("enter"), false},
        {R"({"t":"declined","event":"bogus","elementId":"sp","screenId":"Pop"})", Hmi::UiDeclined, "Pop", "sp",
         QStringLiteral("input"), false},
        {R"({"t":"momentary","elementId":"m","phase":"press","screenId":"Pop","until":1e300})", Hmi::UiMomentary, "Pop", "m", true, false},
        {R"({"t":"jogHeartbeat","elementId":"m","screenId":"Pop","until":1e300})", Hmi::UiJog, "Pop", "m", QVariant(), false},
    };
    for (const Case &c : cases) {
        client.send("not json");
        client.send(R"({"t":"bogus","elementId":"num"})");
        client.send(c.message);
        ASSERT_TRUE(waitFor([&]() { return events.count() == 1; })) << c.message.toStdString();
        const auto e = events.takeFirst().at(0).value<Hmi::UiEvent>();
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.channel, QStringLiteral("net-1"));
        EXPECT_EQ(e.screenId, QLatin1String(c.screenId));
        EXPECT_EQ(e.elementId, QLatin1String(c.elementId));
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.confirmed, c.confirmed);
    }
    // An entry reaches the tag through the engine's checked write.
    client.send(R"({"t":"enter","elementId":"num","value":42,"until":1e300})");
    ASSERT_TRUE(waitFor([&]() {
        int a = 0;
        onEngine([&]() { a = engine->readTag(QStringLiteral("HMI_A")).value.toInt(); });
        return a == 42;
    }));
}

// Every input but a let-go and a no that comes after the time its page named (on the gateway's clock, as the
// greeting tells it) is refused and its page told so by its number; one in time and one far in the future (also
// past what 64 bits hold) are taken, and a page that numbered one is told how it went. One that names no time, or
// no number for it, cannot be judged: it is refused and its page told why by a toast.
TEST_F(Gateway, AnInputThatCameAfterItsPagesTimeIsRefused)
{
    start();
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    ASSERT_TRUE(client.waitCount("hello", 1));
    const double at = client.last("hello").value(QStringLiteral("at")).toDouble();
    const QByteArray past = QByteArray::number(at - 1, 'f', 0);
    const QByteArray soon = QByteArray::number(at + 60000, 'f', 0);
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    struct Case
    {
        QByteArray message;
        bool taken;
        const char *answer; // the kind of answer its number gets, "" when none
    };
    const QList<Case> cases = {
        {R"({"t":"action","event":"click","elementId":"num","input":1,"until":)" + past + '}', false, "done"},
        {R"({"t":"action","event":"slide","elementId":"sl","value":5,"input":2,"until":)" + past + '}', false, "done"},
        {R"({"t":"momentary","elementId":"m","phase":"press","input":3,"until":)" + past + '}', false, "done"},
        {R"({"t":"momentary","elementId":"m","phase":"release","until":)" + past + '}', true, ""},
        {R"({"t":"jogHeartbeat","elementId":"m","until":)" + past + '}', false, ""},
        {R"({"t":"goto","screenId":"Second","until":)" + past + '}', false, ""},
        {R"({"t":"popup","screenId":"Pop","input":4,"until":)" + past + '}', false, "done"},
        {R"({"t":"closepopup","input":5,"until":)" + past + '}', false, "done"},
        {R"({"t":"recipe","op":"load","id":"r1","until":)" + past + '}', false, ""},
        {R"({"t":"enter","elementId":"num","value":7,"entry":6,"until":)" + past + '}', false, "entered"},
        {R"({"t":"enter","elementId":"num","value":7,"entry":7,"until":-1e300})", false, "entered"},
        {R"({"t":"declined","event":"click","elementId":"num","until":)" + past + '}', true, ""},
        {R"({"t":"action","event":"click","elementId":"num","input":8,"until":)" + soon + '}', true, "done"},
        {R"({"t":"action","event":"click","elementId":"num","input":9,"until":1e300})", true, "done"},
        {R"({"t":"enter","elementId":"num","value":8,"entry":10,"until":9.3e18})", true, "entered"},
        {R"({"t":"enter","elementId":"num","value":9,"entry":11,"until":1.8446744073709552e19})", true, "entered"},
        {R"({"t":"momentary","elementId":"m","phase":"press","input":12,"until":)" + soon + '}', true, "done"},
        // A page older than the runtime names no time: it cannot be judged and is refused.
        {R"({"t":"action","event":"click","elementId":"num"})", false, ""},
        {R"({"t":"action","event":"click","elementId":"num","input":13})", false, "done"},
        {R"({"t":"action","event":"click","elementId":"num","input":14,"until":"1e300"})", false, "done"},
        {R"({"t":"action","event":"click","elementId":"num","input":15,"until":null})", false, "done"},
        {R"({"t":"momentary","elementId":"m","phase":"press","input":16})", false, "done"},
        {R"({"t":"jogHeartbeat","elementId":"m"})", false, ""},
        {R"({"t":"goto","screenId":"Second"})", false, ""},
        {R"({"t":"enter","elementId":"num","value":7,"entry":17})", false, "entered"},
        {R"({"t":"momentary","elementId":"m","phase":"release"})", true, ""},
        {R"({"t":"declined","event":"click","elementId":"num"})", true, ""},
    };
    const QByteArray marker = R"({"t":"declined","event":"enter","elementId":"marker"})";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const int heard = client.messages.size();
        client.send(c.message);
        client.send(marker);
        // The marker comes after the input: once it is there, the input was taken or not.
        ASSERT_TRUE(waitFor([&]() {
            return !events.isEmpty() && events.last().at(0).value<Hmi::UiEvent>().elementId == QLatin1String("marker");
        }));
        const bool taken = events.size() == 2;
        EXPECT_EQ(taken, c.taken);
        events.clear();
        if (!*c.answer)
            continue;
        const QJsonObject sent = QJsonDocument::fromJson(c.message).object();
        const QString numberKey = QLatin1String(c.answer) == QLatin1String("done") ? QStringLiteral("input") : QStringLiteral("entry");
        QJsonObject answer;
        ASSERT_TRUE(waitFor([&]() {
            for (int i = heard; i < client.messages.size(); ++i) {
                if (client.messages.at(i).value(QStringLiteral("t")).toString() == QLatin1String(c.answer)
                    && client.messages.at(i).value(numberKey) == sent.value(numberKey))
                    answer = client.messages.at(i);
            }
            return !answer.isEmpty();
        })) << client.raw.right(2000).toStdString();
        const bool dated = sent.value(QStringLiteral("until")).isDouble();
        EXPECT_EQ(answer.value(QStringLiteral("late")).toBool(), !c.taken && dated);
        if (!c.taken) {
            EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool());
        }
        if (!c.taken && !dated) {
            const QString told = c.answer == QByteArray("entered")
                                     ? QStringLiteral("Not written: this page is older than the runtime. Reload the page.")
                                     : QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.");
            EXPECT_TRUE(waitFor([&]() {
                for (int i = heard; i < client.messages.size(); ++i)
                    if (client.messages.at(i).value(QStringLiteral("t")) == QLatin1String("toast")
                        && client.messages.at(i).value(QStringLiteral("text")).toString() == told)
                        return true;
                return false;
            })) << client.raw.right(2000).toStdString();
        }
    }
    // A held button's beats without a time are refused untold: its press was told.
    const int toastsBefore = client.count("toast");
    for (int beat = 0; beat < 5; ++beat)
        client.send(R"({"t":"jogHeartbeat","elementId":"m"})");
    client.send(marker);
    ASSERT_TRUE(waitFor([&]() {
        return !events.isEmpty() && events.last().at(0).value<Hmi::UiEvent>().elementId == QLatin1String("marker");
    }));
    EXPECT_EQ(events.size(), 1);
    QTest::qWait(200);
    EXPECT_EQ(client.count("toast"), toastsBefore) << client.raw.right(2000).toStdString();
    // Logged as refusals of their peer are: the first at once, with what it was and how late.
    const QRegularExpression told(
        QStringLiteral(R"(WS action input from 127\.0\.0\.1 into num not carried out: it came [0-9.]+ s after the time its page gave it)"));
    EXPECT_TRUE(waitFor([&]() { return !box.logLines().filter(told).isEmpty(); }))
        << box.logLines().join(QLatin1Char('\n')).right(3000).toStdString();
    const QRegularExpression undated(QStringLiteral(
        R"(WS action input from 127\.0\.0\.1 into num not carried out: its page names no time for it \(a page older than the runtime\))"));
    EXPECT_TRUE(waitFor([&]() { return !box.logLines().filter(undated).isEmpty(); }))
        << box.logLines().join(QLatin1Char('\n')).right(3000).toStdString();
}

// A page names the element of each input, and its refusal is logged with that name: a name holding line breaks
// or other control characters writes no line to the log that reads as one of the runtime's own.
TEST_F(Gateway, AnElementNameForgesNoLineOfTheLog)
{
    start();
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("hello", 1));
    const QByteArray past = QByteArray::number(client.last("hello").value(QStringLiteral("at")).toDouble() - 1, 'f', 0);
    const QString forged = QStringLiteral("2027-01-01 00:00:00 [ERROR] forged");
    const QList<QJsonObject> inputs = {
        {{QStringLiteral("t"), QStringLiteral("action")}, {QStringLiteral("event"), QStringLiteral("click")},
         {QStringLiteral("elementId"), QStringLiteral("\n") + forged + QStringLiteral(" by a break")}},
        {{QStringLiteral("t"), QStringLiteral("momentary")}, {QStringLiteral("phase"), QStringLiteral("press")},
         {QStringLiteral("elementId"), QStringLiteral("m\r") + forged + QStringLiteral(" by a return")},
         {QStringLiteral("until"), past.toDouble()}},
        {{QStringLiteral("t"), QStringLiteral("enter")}, {QStringLiteral("value"), 1},
         {QStringLiteral("elementId"), QStringLiteral("\x1b[2K\r") + forged + QStringLiteral(" by an escape")}},
    };
    for (const QJsonObject &input : inputs)
        client.send(QJsonDocument(input).toJson(QJsonDocument::Compact));
    QByteArray log;
    ASSERT_TRUE(waitFor([&]() {
        log = readText(box.logPath());
        return log.count("forged") == inputs.size();
    })) << log.right(3000).toStdString();
    // A line of the runtime's own begins with its time and level; the log holds no return or escape at all.
    const QRegularExpression ownLine(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(error|warn|info|debug)\] )"));
    EXPECT_FALSE(log.contains('\r'));
    EXPECT_FALSE(log.contains('\x1b'));
    for (const QString &line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        SCOPED_TRACE(line.toStdString());
        if (!line.contains(QLatin1String("forged")))
            continue;
        EXPECT_FALSE(line.startsWith(QLatin1String("2027-01-01")));
        EXPECT_TRUE(line.startsWith(QLatin1String("    | ")) || ownLine.match(line).hasMatch());
        EXPECT_TRUE(line.contains(QLatin1String("by a break")) || line.contains(QLatin1String("m\\x0D2027-01-01"))
                    || line.contains(QLatin1String("\\x1B[2K\\x0D2027-01-01")));
    }
    for (const QString &line : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QLatin1String("    | ")) || ownLine.match(line).hasMatch()) << line.toStdString();
}

// A press of a page that names no time for it, held by a silent loss, comes on a connection the page gave up: its
// refusal is told again on the next connection of the page's display, after its greeting, until a connection it went
// on answers it; then no more. A display of another identity, or none, is told nothing; the toast carries nothing but
// its text and number. A refusal that comes while a newer connection of the display is greeted is told there too.
TEST_F(Gateway, ARefusalItsPageDidNotAnswerIsToldOnTheDisplaysNextConnection)
{
    start();
    const auto named = [](char digit) { return QStringLiteral("/?display=") + QString(32, QLatin1Char(digit)) + QStringLiteral("&beats=1"); };
    const QString told = QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.");
    const auto greeted = [this](WsClient &client, const QString &target) {
        client.answersBeats = true;
        return client.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target) && client.waitCount("hello", 1);
    };
    // The toasts after the greeting, once they had the time to come.
    const auto toastsAfterHello = [](WsClient &client, int atLeast) {
        waitFor([&]() { return client.count("toast") >= atLeast; }, atLeast > 0 ? 10000 : 500);
        QList<QJsonObject> toasts;
        bool afterHello = false;
        for (const QJsonObject &m : qAsConst(client.messages)) {
            afterHello = afterHello || m.value(QStringLiteral("t")) == QLatin1String("hello");
            if (m.value(QStringLiteral("t")) == QLatin1String("toast")) {
                EXPECT_TRUE(afterHello) << client.raw.left(300).toStdString();
                toasts.append(m);
            }
        }
        return toasts;
    };
    auto gaveUp = std::make_unique<WsClient>();
    ASSERT_TRUE(greeted(*gaveUp, named('a')));
    gaveUp->send(R"({"t":"action","event":"click","elementId":"num"})");
    ASSERT_EQ(toastsAfterHello(*gaveUp, 1).size(), 1);
    gaveUp->socket.close();
    ASSERT_TRUE(waitFor([&]() { return gaveUp->closed; }));

    WsClient stranger;
    ASSERT_TRUE(greeted(stranger, named('b')));
    WsClient nameless;
    ASSERT_TRUE(greeted(nameless, QStringLiteral("/?beats=1")));
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn);
        // Not answered on the first next connection either: told again on the one after.
        WsClient next;
        ASSERT_TRUE(greeted(next, named('a')));
        const QList<QJsonObject> toasts = toastsAfterHello(next, 1);
        ASSERT_EQ(toasts.size(), 1) << next.raw.left(2000).toStdString();
        EXPECT_EQ(toasts.first().keys(), (QStringList{QStringLiteral("t"), QStringLiteral("text"), QStringLiteral("told")}));
        EXPECT_EQ(toasts.first().value(QStringLiteral("text")).toString(), told);
        if (turn == 1)
            next.send(QStringLiteral(R"({"t":"told","told":%1})").arg(toasts.first().value(QStringLiteral("told")).toDouble(), 0, 'f', 0).toUtf8());
        spinFor(200);
    }
    WsClient after;
    ASSERT_TRUE(greeted(after, named('a')));
    EXPECT_TRUE(toastsAfterHello(after, 0).isEmpty()) << after.raw.left(2000).toStdString();
    EXPECT_TRUE(toastsAfterHello(stranger, 0).isEmpty()) << stranger.raw.left(2000).toStdString();
    EXPECT_TRUE(toastsAfterHello(nameless, 0).isEmpty()) << nameless.raw.left(2000).toStdString();

    // The older connection of the display still open beside a newer one that was greeted: told on both, and an
    // answer on either ends it.
    WsClient older;
    ASSERT_TRUE(greeted(older, named('c')));
    WsClient newer;
    ASSERT_TRUE(greeted(newer, named('c')));
    older.send(R"({"t":"enter","elementId":"num","value":7,"entry":1})");
    const QList<QJsonObject> toasts = toastsAfterHello(newer, 1);
    ASSERT_EQ(toasts.size(), 1) << newer.raw.left(2000).toStdString();
    EXPECT_EQ(toasts.first().value(QStringLiteral("text")).toString(),
              QStringLiteral("Not written: this page is older than the runtime. Reload the page."));
    ASSERT_EQ(toastsAfterHello(older, 1).size(), 1) << older.raw.left(2000).toStdString();
    older.send(QStringLiteral(R"({"t":"told","told":%1})").arg(older.last("toast").value(QStringLiteral("told")).toDouble(), 0, 'f', 0).toUtf8());
    spinFor(200);
    WsClient later;
    ASSERT_TRUE(greeted(later, named('c')));
    EXPECT_TRUE(toastsAfterHello(later, 0).isEmpty()) << later.raw.left(2000).toStdString();
}

// Every input an older page sends untimed, sent on a connection its page then gave up: those refused with a toast
// are told on the display's next connection with the same text, a held button's beat and a let-go (never told)
// leave nothing owed.
TEST_F(Gateway, EachUntimedInputRefusedUnheardIsToldOnTheDisplaysNextConnection)
{
    start();
    const QString carried = QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.");
    const QString written = QStringLiteral("Not written: this page is older than the runtime. Reload the page.");
    struct Case
    {
        QByteArray input;
        QString told; // "" when nothing is
    };
    const QList<Case> cases = {
        {R"({"t":"action","event":"click","elementId":"num"})", carried},
        {R"({"t":"action","event":"slide","elementId":"sl","value":5,"input":3})", carried},
        {R"({"t":"action","event":"nudge","elementId":"sl","value":1})", carried},
        {R"({"t":"momentary","elementId":"m","phase":"press"})", carried},
        {R"({"t":"goto","screenId":"Second"})", carried},
        {R"({"t":"popup","screenId":"Pop"})", carried},
        {R"({"t":"closepopup"})", carried},
        {R"({"t":"recipe","op":"load","id":"r1"})", carried},
        {R"({"t":"retry"})", carried},
        {R"({"t":"enter","elementId":"num","value":7,"entry":2})", written},
        {R"({"t":"jogHeartbeat","elementId":"m"})", QString()},
        {R"({"t":"momentary","elementId":"m","phase":"release"})", QString()},
    };
    const QByteArray marker = R"({"t":"declined","event":"enter","elementId":"marker"})";
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        const QString target = QStringLiteral("/?display=%1&beats=1").arg(++n, 32, 16, QLatin1Char('0'));
        {
            WsClient gaveUp;
            gaveUp.answersBeats = true;
            ASSERT_TRUE(gaveUp.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target));
            ASSERT_TRUE(gaveUp.waitCount("hello", 1));
            events.clear();
            gaveUp.send(c.input);
            gaveUp.send(marker);
            ASSERT_TRUE(waitFor([&]() {
                return !events.isEmpty() && events.last().at(0).value<Hmi::UiEvent>().elementId == QLatin1String("marker");
            }));
            gaveUp.socket.close();
            ASSERT_TRUE(waitFor([&]() { return gaveUp.closed; }));
        }
        WsClient next;
        next.answersBeats = true;
        ASSERT_TRUE(next.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target));
        ASSERT_TRUE(next.waitCount("hello", 1));
        if (c.told.isEmpty()) {
            spinFor(300);
            EXPECT_EQ(next.count("toast"), 0) << next.raw.left(2000).toStdString();
        } else {
            ASSERT_TRUE(next.waitCount("toast", 1));
            EXPECT_EQ(next.count("toast"), 1);
            EXPECT_EQ(next.last("toast").value(QStringLiteral("text")).toString(), c.told);
        }
    }
}

// The identity a page names is in clear: another account naming it while the display is owed a refusal is greeted as
// any display and told nothing, and its answers to toasts it guesses settle nothing; the display's own next
// connection is told.
TEST_F(Gateway, AnotherAccountNamingADisplaysIdentityIsToldNothingOfItAndTakesNothing)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    start();
    const QString target = QStringLiteral("/?display=") + QString(32, QLatin1Char('e')) + QStringLiteral("&beats=1");
    {
        WsClient gaveUp;
        ASSERT_TRUE(gaveUp.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target));
        ASSERT_TRUE(gaveUp.waitCount("hello", 1));
        gaveUp.send(R"({"t":"action","event":"click","elementId":"num"})");
        ASSERT_TRUE(gaveUp.waitCount("toast", 1));
        gaveUp.socket.close();
        ASSERT_TRUE(waitFor([&]() { return gaveUp.closed; }));
    }
    // A handshake and, masked with a key of zeros, answers to the first toasts the gateway may have numbered.
    QByteArray bytes = "GET " + target.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(gateway->wsPort())
                       + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                         "Sec-WebSocket-Version: 13\r\n\r\n";
    for (int toast = 1; toast <= 20; ++toast) {
        const QByteArray answer = R"({"t":"told","told":)" + QByteArray::number(toast) + '}';
        bytes += char(0x81);
        bytes += char(0x80 | answer.size());
        bytes += QByteArray(4, '\0') + answer;
    }
    const QByteArray heard = QByteArray::fromHex(
        other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript("tcp", gateway->wsPort(), bytes)).split(' ').value(0));
    EXPECT_TRUE(heard.contains(R"("t":"hello")")) << heard.left(500).toStdString();
    EXPECT_FALSE(heard.contains("toast")) << heard.toStdString();

    WsClient own;
    ASSERT_TRUE(own.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target));
    ASSERT_TRUE(own.waitCount("toast", 1)) << own.raw.left(2000).toStdString();
    EXPECT_EQ(own.last("toast").value(QStringLiteral("text")).toString(),
              QStringLiteral("Not carried out: this page is older than the runtime. Reload the page."));
}

namespace {

// The texts of the toasts a connection was told, each after its greeting and unnumbered (a page older than the
// runtime answers none), once they had the time to come.
QStringList olderPageToasts(WsClient &client, int atLeast)
{
    waitFor([&]() { return client.count("toast") >= atLeast; }, atLeast > 0 ? 10000 : 500);
    QStringList texts;
    bool afterHello = false;
    for (const QJsonObject &m : qAsConst(client.messages)) {
        afterHello = afterHello || m.value(QStringLiteral("t")) == QLatin1String("hello");
        if (m.value(QStringLiteral("t")) != QLatin1String("toast"))
            continue;
        EXPECT_TRUE(afterHello) << client.raw.left(300).toStdString();
        EXPECT_EQ(m.keys(), (QStringList{QStringLiteral("t"), QStringLiteral("text")}));
        texts.append(m.value(QStringLiteral("text")).toString());
    }
    return texts;
}

} // namespace

// A page older than the runtime names neither an identity nor its beats and answers no toast, so nothing tells which of
// its peer's older pages made an input: its press refused on a connection it gave up is told on each of its peer's
// such connections that come soon after, after the greeting; a page of this runtime, named or not, is told nothing of
// it. One refused while newer such connections of the peer are greeted is told on each of them at once, and on those
// that come soon after.
TEST_F(Gateway, AnOlderPagesRefusalOnAConnectionItGaveUpIsToldOnEachOfItsPeersOlderPagesThatComeSoonAfter)
{
    start();
    const QString carried = QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.");
    const QString written = QStringLiteral("Not written: this page is older than the runtime. Reload the page.");
    const QByteArray click = R"({"t":"action","event":"click","elementId":"num"})";
    const auto opened = [this](WsClient &client, const QString &target) {
        client.answersBeats = target.contains(QLatin1String("beats=1"));
        return client.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target) && client.waitCount("hello", 1);
    };
    {
        WsClient gaveUp;
        ASSERT_TRUE(opened(gaveUp, QStringLiteral("/")));
        gaveUp.send(click);
        gaveUp.send(R"({"t":"enter","elementId":"num","value":7,"entry":1})");
        ASSERT_EQ(olderPageToasts(gaveUp, 2), (QStringList{carried, written}));
        gaveUp.socket.close();
        ASSERT_TRUE(waitFor([&]() { return gaveUp.closed; }));
    }
    WsClient named;
    ASSERT_TRUE(opened(named, QStringLiteral("/?display=") + QString(32, QLatin1Char('a')) + QStringLiteral("&beats=1")));
    WsClient nameless;
    ASSERT_TRUE(opened(nameless, QStringLiteral("/?beats=1")));
    WsClient next;
    ASSERT_TRUE(opened(next, QStringLiteral("/")));
    EXPECT_EQ(olderPageToasts(next, 2), (QStringList{carried, written})) << next.raw.left(2000).toStdString();
    WsClient after;
    ASSERT_TRUE(opened(after, QStringLiteral("/")));
    EXPECT_EQ(olderPageToasts(after, 2), (QStringList{carried, written})) << after.raw.left(2000).toStdString();
    EXPECT_TRUE(olderPageToasts(named, 0).isEmpty()) << named.raw.left(2000).toStdString();
    EXPECT_TRUE(olderPageToasts(nameless, 0).isEmpty()) << nameless.raw.left(2000).toStdString();

    // Refused on the first of four greeted: told on it and on each that came since.
    WsClient third;
    ASSERT_TRUE(opened(third, QStringLiteral("/")));
    WsClient fourth;
    ASSERT_TRUE(opened(fourth, QStringLiteral("/")));
    next.send(click);
    for (WsClient *told : {&next, &after, &third, &fourth})
        EXPECT_EQ(olderPageToasts(*told, 3), (QStringList{carried, written, carried})) << told->raw.left(2000).toStdString();
    WsClient last;
    ASSERT_TRUE(opened(last, QStringLiteral("/")));
    EXPECT_EQ(olderPageToasts(last, 2), (QStringList{written, carried})) << last.raw.left(2000).toStdString();
    EXPECT_TRUE(olderPageToasts(named, 0).isEmpty()) << named.raw.left(2000).toStdString();
}

// Another local account's older page is of another peer: told nothing of an older page's refusal, and it takes
// nothing; the own peer's next older page is still told.
TEST_F(Gateway, AnotherAccountsOlderPageIsToldNothingOfAnOlderPagesRefusal)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    start();
    {
        WsClient gaveUp;
        ASSERT_TRUE(gaveUp.open(gateway->wsPort()));
        ASSERT_TRUE(gaveUp.waitCount("hello", 1));
        gaveUp.send(R"({"t":"action","event":"click","elementId":"num"})");
        ASSERT_TRUE(gaveUp.waitCount("toast", 1));
        gaveUp.socket.close();
        ASSERT_TRUE(waitFor([&]() { return gaveUp.closed; }));
    }
    const QByteArray handshake = "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(gateway->wsPort())
                                 + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                   "Sec-WebSocket-Version: 13\r\n\r\n";
    const QByteArray heard = QByteArray::fromHex(
        other.run(QStringLiteral("/usr/bin/python3"), QuorvantisTest::peerScript("tcp", gateway->wsPort(), handshake)).split(' ').value(0));
    EXPECT_TRUE(heard.contains(R"("t":"hello")")) << heard.left(500).toStdString();
    EXPECT_FALSE(heard.contains("toast")) << heard.toStdString();

    WsClient own;
    ASSERT_TRUE(own.open(gateway->wsPort()));
    EXPECT_EQ(olderPageToasts(own, 1), QStringList{QStringLiteral("Not carried out: this page is older than the runtime. Reload the page.")})
        << own.raw.left(2000).toStdString();
}

namespace {

// A page's connection on a plain socket, whose bytes reach the runtime only after the runtime closed it, as a network
// that held them delivers them: it reads the runtime's frames (unmasked) and sends text messages masked with a key
// of zeros. (Qt's sockets end at the peer's end of its stream: this one still sends then.)
class HeldPageSocket
{
public:
    HeldPageSocket() = default;
    HeldPageSocket(const HeldPageSocket &) = delete;
    HeldPageSocket &operator=(const HeldPageSocket &) = delete;
    ~HeldPageSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(quint16 port, const QString &target)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return false;
        write("GET " + target.toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
              + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                "Sec-WebSocket-Version: 13\r\n\r\n");
        return waitFor([&]() { return heard().contains(R"("t":"hello")"); });
    }
    void send(const QByteArray &json)
    {
        ASSERT_LT(json.size(), 126);
        write(QByteArray(1, char(0x81)) + char(0x80 | json.size()) + QByteArray(4, '\0') + json);
    }
    // The answer to the handshake and the runtime's frames so far.
    QByteArray heard()
    {
        char buffer[16 * 1024];
        ssize_t got = 0;
        while ((got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            m_raw.append(buffer, int(got));
        return m_raw;
    }
    bool toldToClose()
    {
        const QByteArray bytes = heard();
        for (int at = bytes.indexOf("\r\n\r\n") + 4; at > 3 && at + 2 <= bytes.size();) {
            const int opcode = quint8(bytes.at(at)) & 0x0F;
            qint64 length = quint8(bytes.at(at + 1)) & 0x7F;
            int head = 2;
            if (length == 126 && at + 4 <= bytes.size()) {
                length = (quint8(bytes.at(at + 2)) << 8) | quint8(bytes.at(at + 3));
                head = 4;
            } else if (length == 127 && at + 10 <= bytes.size()) {
                length = 0;
                for (int i = 0; i < 8; ++i)
                    length = (length << 8) | quint8(bytes.at(at + 2 + i));
                head = 10;
            } else if (length >= 126) {
                return false;
            }
            if (opcode == 0x8)
                return true;
            at += head + int(length);
        }
        return false;
    }

private:
    void write(const QByteArray &bytes)
    {
        ASSERT_EQ(::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }

    int m_fd = -1;
    QByteArray m_raw;
};

// How a page's connection is closed by the runtime while the network holds what the page sent on it.
struct ClosedWhileHeld
{
    const char *name;
    const char *runtime;
    QString target;
    // Its display is told by numbered toasts, which its page answers; an older page's are not numbered.
    bool numbered;
};

void PrintTo(const ClosedWhileHeld &c, std::ostream *out)
{
    *out << c.name;
}

class ClosedWithInputsHeld : public Gateway, public ::testing::WithParamInterface<ClosedWhileHeld>
{
};

} // namespace

// A page's press and entry that reach the runtime only after the runtime closed their connection (it gave way to the
// page's newer one while the network held what the page sent) are read as they come, refused and never carried out;
// one of a page that names no time for it is told on the newer connection, as a refusal on a connection the page
// gave up is.
TEST_P(ClosedWithInputsHeld, AnInputThatComesAfterTheRuntimeClosedItsConnectionIsToldOnThePagesNewerOne)
{
    const ClosedWhileHeld c = GetParam();
    start(QLatin1String(c.runtime));
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    HeldPageSocket held;
    ASSERT_TRUE(held.open(gateway->wsPort(), c.target)) << held.heard().left(500).toStdString();
    WsClient newer;
    newer.answersBeats = c.numbered;
    ASSERT_TRUE(newer.open(gateway->wsPort(), QStringLiteral("127.0.0.1"), c.target));
    ASSERT_TRUE(newer.waitCount("hello", 1)) << newer.raw.left(500).toStdString();
    ASSERT_TRUE(waitFor([&]() { return held.toldToClose(); })) << box.logLines().join(QLatin1Char('\n')).right(3000).toStdString();
    events.clear();
    held.send(R"({"t":"action","event":"click","elementId":"num"})");
    held.send(R"({"t":"enter","elementId":"num","value":7,"entry":1})");
    EXPECT_TRUE(newer.waitCount("toast", 2)) << newer.raw.left(2000).toStdString();
    QStringList told;
    for (const QJsonObject &m : qAsConst(newer.messages)) {
        if (m.value(QStringLiteral("t")) != QLatin1String("toast"))
            continue;
        told.append(m.value(QStringLiteral("text")).toString());
        EXPECT_EQ(m.contains(QStringLiteral("told")), c.numbered);
    }
    EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(),
              "Not carried out: this page is older than the runtime. Reload the page.|"
              "Not written: this page is older than the runtime. Reload the page.");
    spinFor(300);
    for (const QList<QVariant> &event : qAsConst(events))
        EXPECT_NE(event.at(0).value<Hmi::UiEvent>().elementId, QStringLiteral("num"));
    EXPECT_FALSE(box.logLines().filter(QStringLiteral("into num not written: it came after the runtime closed its connection")).isEmpty())
        << box.logLines().join(QLatin1Char('\n')).right(3000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Closes, ClosedWithInputsHeld,
    ::testing::Values(ClosedWhileHeld{"an older page given way at its peer's share of one",
                                      R"({"display":{"network":{"connectionsPerPeer":1}}})", QStringLiteral("/"), false},
                      ClosedWhileHeld{"a page naming its display and no time, replaced by the display's newer connection",
                                      R"({"display":{"network":{"connectionsPerPeer":1}}})", QStringLiteral("/?display=") + QString(32, QLatin1Char('d')) + QStringLiteral("&beats=1"),
                                      true}));

// Drawn walks of displays of two identities and of older pages naming none: connections opened, older pages' inputs
// refused on any of them, toasts answered and connections closed, each step as the model below (written apart from
// the gateway) expects: a refusal goes on its connection and on its display's newest; a new connection is told, after
// its greeting, what its display is owed, oldest first; an answer to the last toast a connection was told since its
// display's last refusal ends what the display is owed, any other answer nothing. The older pages answer nothing: a
// refusal on one of them is told on it and on each greeted after it, and what they are owed is told to each that comes
// within the span of their last refusal. One peer is owed for at most kMaxPerPeer identities, its oldest kept giving
// way. Seeds of QUORVANTIS_UNHEARD_REFUSAL_SEEDS (comma-separated), else 1, 2, 3 and 90161-90165.
TEST_F(Gateway, RefusalsUnheardAreToldUntilAnsweredWhateverTheDisplaysConnectionsDo)
{
    start();
    const QStringList texts = {QStringLiteral("Not carried out: this page is older than the runtime. Reload the page."),
                               QStringLiteral("Not written: this page is older than the runtime. Reload the page.")};
    const QList<QByteArray> inputs = {R"({"t":"action","event":"click","elementId":"num"})",
                                      R"({"t":"enter","elementId":"num","value":7,"entry":1})"};
    const QByteArray marker = R"({"t":"declined","event":"enter","elementId":"marker"})";
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    const auto taken = [&](WsClient &client, const QByteArray &message) {
        events.clear();
        client.send(message);
        client.send(marker);
        return waitFor([&]() {
            return !events.isEmpty() && events.last().at(0).value<Hmi::UiEvent>().elementId == QLatin1String("marker");
        });
    };
    struct Connection
    {
        std::unique_ptr<WsClient> client;
        int display = 0;
        int heard = 0;         // messages looked at
        double lastToast = 0;  // the number of the last toast it was told
        bool toldSinceKept = false;
    };
    const QString asked = qEnvironmentVariable("QUORVANTIS_UNHEARD_REFUSAL_SEEDS", QStringLiteral("1,2,3,90161,90162,90163,90164,90165"));
    // The older pages name no identity: what they are owed, and since when, goes on into the next seed.
    QStringList olderPagesOwed;
    QElapsedTimer olderRefused;
    // The identities this peer's displays are owed something under, oldest kept first ("" the older pages'): every
    // seed names new ones from the one peer, which keeps texts for at most kMaxPerPeer of them.
    QStringList keptForThePeer;
    for (const QString &seed : asked.split(QLatin1Char(','))) {
        std::mt19937 draw(seed.trimmed().toUInt());
        // Identities of this seed's own, so that what an earlier seed left owed is not in its way.
        const auto identity = [&seed](int display) {
            return QStringLiteral("%1%2").arg(seed.trimmed().toUInt(), 16, 16, QLatin1Char('0')).arg(display, 16, 16, QLatin1Char('0'));
        };
        // The last display is the older pages, which name no identity and no beats.
        const int olderPages = 2;
        const auto target = [&identity](int display) {
            return display == olderPages ? QStringLiteral("/") : QStringLiteral("/?display=%1&beats=1").arg(identity(display));
        };
        QStringList owed[3];
        owed[olderPages] = olderPagesOwed;
        const auto named = [&](int display) { return display == olderPages ? QString() : identity(display); };
        const auto kept = [&](int display) {
            if (!keptForThePeer.removeOne(named(display)) && keptForThePeer.size() >= Hmi::UnheardRefusals::kMaxPerPeer) {
                const QString dropped = keptForThePeer.takeFirst();
                for (int d = 0; d <= olderPages; ++d) {
                    if (named(d) == dropped)
                        owed[d].clear();
                }
            }
            keptForThePeer.append(named(display));
        };
        // Since the older pages' last refusal: what a new one is told is judged only well within or past its span.
        const auto olderOwed = [&](QStringList *expected) {
            const qint64 since = olderRefused.isValid() ? olderRefused.elapsed() : Hmi::UnheardRefusals::kOlderPagesOwedMs * 2;
            *expected = since > Hmi::UnheardRefusals::kOlderPagesOwedMs + 5000 ? QStringList() : owed[olderPages];
            return since < Hmi::UnheardRefusals::kOlderPagesOwedMs - 5000 || since > Hmi::UnheardRefusals::kOlderPagesOwedMs + 5000;
        };
        std::vector<Connection> open;
        QStringList walk;
        // The toasts a connection was told since it was last looked at.
        const auto newToasts = [](Connection &c) {
            QStringList told;
            for (; c.heard < c.client->messages.size(); ++c.heard) {
                const QJsonObject &m = c.client->messages.at(c.heard);
                if (m.value(QStringLiteral("t")) != QLatin1String("toast"))
                    continue;
                told.append(m.value(QStringLiteral("text")).toString());
                c.lastToast = m.value(QStringLiteral("told")).toDouble();
            }
            return told;
        };
        for (int step = 0; step < 40; ++step) {
            const int action = open.empty() ? 0 : int(draw() % 4);
            const size_t at = open.empty() ? 0 : draw() % open.size();
            if (action == 0 && open.size() < 5) {
                Connection c;
                c.display = int(draw() % 3);
                walk.append(QStringLiteral("open %1").arg(c.display));
                SCOPED_TRACE(walk.join(QLatin1String(", ")).toStdString());
                c.client = std::make_unique<WsClient>();
                c.client->answersBeats = c.display != olderPages;
                ASSERT_TRUE(c.client->open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target(c.display)));
                // Its greeting's session message comes after all the greeting tells.
                ASSERT_TRUE(c.client->waitCount("session", 1)) << c.client->socket.closeReason().toStdString();
                QStringList expected = owed[c.display];
                const QStringList told = newToasts(c);
                if (c.display != olderPages || olderOwed(&expected)) {
                    EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString());
                }
                c.toldSinceKept = !owed[c.display].isEmpty();
                open.push_back(std::move(c));
            } else if (action == 1) {
                const int kind = int(draw() % 2);
                Connection &from = open.at(at);
                walk.append(QStringLiteral("refuse %1 on %2").arg(kind).arg(at));
                SCOPED_TRACE(walk.join(QLatin1String(", ")).toStdString());
                ASSERT_TRUE(taken(*from.client, inputs.at(kind)));
                int newest = -1;
                for (size_t i = 0; i < open.size(); ++i) {
                    if (open.at(i).display == from.display)
                        newest = int(i);
                }
                kept(from.display);
                owed[from.display].removeAll(texts.at(kind));
                owed[from.display].append(texts.at(kind));
                if (from.display == olderPages)
                    olderRefused.start();
                for (size_t i = 0; i < open.size(); ++i) {
                    Connection &c = open.at(i);
                    const bool told = i == at
                                      || (from.display == olderPages ? c.display == olderPages && i > at : int(i) == newest);
                    if (told) {
                        EXPECT_TRUE(waitFor([&]() {
                            for (int m = c.heard; m < c.client->messages.size(); ++m) {
                                if (c.client->messages.at(m).value(QStringLiteral("t")) == QLatin1String("toast"))
                                    return true;
                            }
                            return false;
                        })) << i;
                    }
                    EXPECT_EQ(newToasts(c), told ? QStringList{texts.at(kind)} : QStringList()) << i;
                    if (c.display == from.display)
                        c.toldSinceKept = told;
                }
            } else if (action == 2 && open.at(at).lastToast > 0) {
                Connection &c = open.at(at);
                walk.append(QStringLiteral("answer on %1").arg(at));
                ASSERT_TRUE(taken(*c.client, QStringLiteral(R"({"t":"told","told":%1})").arg(c.lastToast, 0, 'f', 0).toUtf8()));
                if (c.toldSinceKept) {
                    owed[c.display].clear();
                    keptForThePeer.removeOne(named(c.display));
                }
            } else if (action == 3) {
                walk.append(QStringLiteral("close %1").arg(at));
                open.at(at).client->socket.close();
                ASSERT_TRUE(waitFor([&]() { return open.at(at).client->closed; }));
                open.erase(open.begin() + std::ptrdiff_t(at));
                ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == int(open.size()); }));
            }
        }
        // What each display is owed at the end, told to a last connection of each.
        for (int display = 0; display <= olderPages; ++display) {
            SCOPED_TRACE(walk.join(QLatin1String(", ")).toStdString());
            Connection last;
            last.client = std::make_unique<WsClient>();
            last.client->answersBeats = display != olderPages;
            ASSERT_TRUE(last.client->open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target(display)));
            ASSERT_TRUE(last.client->waitCount("session", 1));
            QStringList expected = owed[display];
            const QStringList told = newToasts(last);
            if (display != olderPages || olderOwed(&expected)) {
                EXPECT_EQ(told.join(QLatin1Char('|')).toStdString(), expected.join(QLatin1Char('|')).toStdString())
                    << "seed " << seed.toStdString() << ", display " << display;
            }
            open.push_back(std::move(last));
        }
        olderPagesOwed = owed[olderPages];
        open.clear();
        ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 0; }));
    }
}

// A display watching a trend is sent a view several times a second: one in which nothing it shows changed sends it
// no patch, and its session message goes again only once the session changed (a login).
TEST_F(Gateway, AViewInWhichNothingChangedSendsNothing)
{
    start(QStringLiteral("{}"),
          QStringLiteral(R"(,{"id":"tr","type":"Trend","props":{"pens":"HMI_B","capacity":30,"intervalMs":600000}})"));
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    ASSERT_TRUE(client.waitCount("patch", 1));
    // Views of the trend come every 200 ms.
    QTest::qWait(2000);
    const auto emptyPatches = [&]() {
        return std::count_if(client.messages.cbegin(), client.messages.cend(), [](const QJsonObject &m) {
            return m.value(QStringLiteral("t")).toString() == QLatin1String("patch")
                   && m.value(QStringLiteral("elements")).toArray().isEmpty();
        });
    };
    EXPECT_EQ(emptyPatches(), 0) << client.raw.right(2000).toStdString();
    EXPECT_EQ(client.count("session"), 1) << client.raw.right(2000).toStdString();
    // A change it shows is sent.
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 17); });
    ASSERT_TRUE(waitFor([&]() { return client.raw.contains(QStringLiteral("\"value\":17")); })) << client.raw.right(2000).toStdString();
    EXPECT_EQ(client.count("session"), 1);
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})", own);
    ASSERT_TRUE(client.waitCount("session", 2)) << client.raw.right(2000).toStdString();
    EXPECT_TRUE(client.last("session").value(QStringLiteral("loggedIn")).toBool());
    QTest::qWait(1000);
    EXPECT_EQ(client.count("session"), 2);
    EXPECT_EQ(emptyPatches(), 0);
}

// A web client's held button goes off however its hold ends: the release, a
// click (alone, or after a release that was lost), the end of the web
// session, the connection dropping, or no heartbeat for the hold watchdog.
TEST_F(Gateway, AHeldButtonGoesOffHoweverTheClientLetsItGo)
{
    start(QStringLiteral("{}"), QStringLiteral(R"(,{"id":"jog","type":"Button","actions":[{"cmd":"momentary","var":"HMI_Flag"}]})"));
    const QByteArray press = R"({"t":"momentary","elementId":"jog","phase":"press","until":1e300})";
    const QByteArray jog = R"({"t":"jogHeartbeat","elementId":"jog","until":1e300})";
    const QByteArray click = R"({"t":"action","event":"click","elementId":"jog","until":1e300})";
    const QByteArray own = "Origin: http://127.0.0.1:" + QByteArray::number(port) + "\r\n";
    const auto output = [&]() {
        bool on = false;
        onEngine([&]() { on = engine->readTag(QStringLiteral("HMI_Flag")).value.toBool(); });
        return on;
    };
    // beats: the client goes on sending heartbeats, as one that missed its own release would.
    struct Case
    {
        const char *name;
        QList<QByteArray> messages;
        std::function<void(WsClient &)> end;
        bool beats;
    };
    const QList<Case> cases = {
        {"release", {press, jog, R"({"t":"momentary","elementId":"jog","phase":"release","until":1e300})"}, {}, true},
        {"a click after the release was lost", {press, jog, click}, {}, true},
        {"the web session ends", {press, jog}, [&](WsClient &) { httpRequest(port, "/api/logout", "POST", "", own); }, true},
        {"the connection drops", {press, jog}, [](WsClient &client) { client.socket.abort(); }, false},
        {"no heartbeat", {press}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WsClient client;
        ASSERT_TRUE(client.open(gateway->wsPort()));
        ASSERT_TRUE(client.waitCount("session", 1));
        client.send(c.messages.first());
        ASSERT_TRUE(waitFor(output));
        for (const QByteArray &message : c.messages.mid(1))
            client.send(message);
        if (c.end)
            c.end(client);
        QTimer heartbeat;
        QObject::connect(&heartbeat, &QTimer::timeout, [&]() { client.send(jog); });
        if (c.beats)
            heartbeat.start(200);
        EXPECT_TRUE(waitFor([&]() { return !output(); }, 5000));
    }
    // A client that sends only clicks pulses the output, which ends off.
    WsClient clicks;
    ASSERT_TRUE(clicks.open(gateway->wsPort()));
    ASSERT_TRUE(clicks.waitCount("session", 1));
    clicks.send(click);
    QStringList writes;
    ASSERT_TRUE(waitFor([&]() {
        writes.clear();
        onEngine([&]() {
            for (const Hmi::AuditRecord &r : engine->history().auditEntries(0, 0, QString(), 2))
                writes.prepend(r.action + QLatin1Char(' ') + r.target + QLatin1Char('=') + r.detail);
        });
        return writes == QStringList({"write HMI_Flag=true", "write HMI_Flag=false"});
    })) << writes.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(output());
}

// A release is the end of a press the client made and may make: one that no hold of its channel
// waits for, or that comes before the login, from a viewer, or for a button the client may not
// operate (disabled, invisible, above its level), writes nothing, toggles, adds and navigates
// nothing, and leaves on a momentary output that is no hold of its. A button with release actions
// only has no hold to wait for: the same checks alone decide. Opening the screen runs its
// onOpen script only for a client that may operate.
struct ReleaseCase
{
    const char *name;
    const char *runtime;
    bool loginRequired;
    const char *button;
    bool pressed;
    // The release's actions run; the onOpen script ran.
    bool runs;
    bool opened;
    // The button holds a momentary tag as well; without one its release alone runs its actions.
    bool holds = true;
};

void PrintTo(const ReleaseCase &c, std::ostream *out)
{
    *out << c.name;
}

class GatewayRelease : public Gateway, public ::testing::WithParamInterface<ReleaseCase>
{
};

TEST_P(GatewayRelease, RunsOnlyWhatTheClientMayOperate)
{
    const ReleaseCase &c = GetParam();
    const QString releases = QStringLiteral(
        R"({"event":"release","cmd":"write","var":"HMI_A","value":777},)"
        R"({"event":"release","cmd":"toggle","var":"HMI_C"},{"event":"release","cmd":"add","var":"HMI_B"},)"
        R"({"event":"release","cmd":"gotoScreen","screenId":"Second"}])");
    const QString actions = QStringLiteral(R"("actions":[{"cmd":"momentary","var":"HMI_Flag"},)") + releases;
    const QString releaseOnly = QStringLiteral(R"("actions":[)") + releases;
    const QString main = QStringLiteral(
        R"(screens/Main.json={"screenId":"Main","scripts":[{"id":"o","event":"onOpen",)"
        R"("source":"hmi.write('HMI_Level', hmi.read('HMI_Level') + 1);"}],"elements":[)"
        R"({"id":"go","type":"Button",%1},)"
        R"({"id":"off","type":"Button","bindings":[{"prop":"enable","var":"HMI_Name"}],%1},)"
        R"({"id":"hid","type":"Button","bindings":[{"prop":"visible","var":"HMI_Name"}],%1},)"
        R"({"id":"high","type":"Button","props":{"minLevel":5},%1},)"
        R"({"id":"go_r","type":"Button",%2},)"
        R"({"id":"off_r","type":"Button","bindings":[{"prop":"enable","var":"HMI_Name"}],%2},)"
        R"({"id":"hid_r","type":"Button","bindings":[{"prop":"visible","var":"HMI_Name"}],%2},)"
        R"({"id":"high_r","type":"Button","props":{"minLevel":5},%2}]})").arg(actions, releaseOnly);
    QStringList files{main};
    if (c.loginRequired)
        files.append(QStringLiteral(R"(users.json={"settings":{"requireLogin":true},"users":[{"id":"op","level":3,"pinHash":"%1"}]})")
                         .arg(Hmi::makeSecretHash(QStringLiteral("1234"))));
    ASSERT_NO_FATAL_FAILURE(start(QLatin1String(c.runtime), QString(), files));
    // An output on that no hold of the client's keeps on.
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Flag"), true); });
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    const QByteArray button = c.button;
    if (c.pressed)
        client.send(R"({"t":"momentary","elementId":")" + button + R"(","phase":"press","until":1e300})");
    client.send(R"({"t":"momentary","elementId":")" + button + R"(","phase":"release","until":1e300})");
    // Once the gateway handed the release on, the engine has taken it before the next call.
    ASSERT_TRUE(waitFor([&]() {
        return std::any_of(events.cbegin(), events.cend(), [](const QList<QVariant> &args) {
            const auto e = args.at(0).value<Hmi::UiEvent>();
            return e.type == Hmi::UiMomentary && !e.value.toBool();
        });
    }));
    QString tags;
    bool onMain = false;
    onEngine([&]() {
        QStringList values;
        for (const char *id : {"HMI_A", "HMI_B", "HMI_C", "HMI_Flag", "HMI_Level"})
            values.append(engine->readTag(QLatin1String(id)).value.toString());
        tags = values.join(QLatin1Char(' '));
        onMain = engine->isScreenActive(QStringLiteral("net-1"), QStringLiteral("Main"));
    });
    const std::string opened = c.opened ? "1" : "0";
    EXPECT_EQ(tags.toStdString(), (c.runs ? (c.holds ? "777 1 1 false " : "777 1 1 true ") : "0 0 0 true ") + opened);
    EXPECT_EQ(onMain, !c.runs);
}

INSTANTIATE_TEST_SUITE_P(
    Releases, GatewayRelease,
    ::testing::Values(ReleaseCase{"before_the_login", "{}", true, "go", false, false, false},
                      ReleaseCase{"from_an_anonymous_viewer", R"({"display":{"network":{"allowAnonymousReadonly":true}}})",
                                  true, "go", false, false, false},
                      ReleaseCase{"under_the_readonly_policy", R"({"display":{"network":{"writePolicy":"readonly"}}})",
                                  false, "go", false, false, false},
                      ReleaseCase{"of_a_disabled_button", "{}", false, "off", false, false, true},
                      ReleaseCase{"of_an_invisible_button", "{}", false, "hid", false, false, true},
                      ReleaseCase{"of_a_button_above_the_level", "{}", false, "high", false, false, true},
                      ReleaseCase{"of_a_button_never_pressed", "{}", false, "go", false, false, true},
                      ReleaseCase{"of_a_pressed_button", "{}", false, "go", true, true, true},
                      ReleaseCase{"release_only_before_the_login", "{}", true, "go_r", false, false, false, false},
                      ReleaseCase{"release_only_from_an_anonymous_viewer",
                                  R"({"display":{"network":{"allowAnonymousReadonly":true}}})", true, "go_r", false, false,
                                  false, false},
                      ReleaseCase{"release_only_under_the_readonly_policy", R"({"display":{"network":{"writePolicy":"readonly"}}})",
                                  false, "go_r", false, false, false, false},
                      ReleaseCase{"release_only_of_a_disabled_button", "{}", false, "off_r", false, false, true, false},
                      ReleaseCase{"release_only_of_an_invisible_button", "{}", false, "hid_r", false, false, true, false},
                      ReleaseCase{"release_only_of_a_button_above_the_level", "{}", false, "high_r", false, false, true, false},
                      ReleaseCase{"release_only_of_a_button", "{}", false, "go_r", false, true, true, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Gateway, ReadonlyPolicyRefusesEntriesWithAToast)
{
    start(QStringLiteral(R"({"display":{"network":{"writePolicy":"readonly"}}})"));
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    EXPECT_EQ(client.messages.at(0).value(QStringLiteral("writePolicy")).toString(), QStringLiteral("readonly"));
    client.send(R"({"t":"enter","elementId":"num","value":42,"until":1e300})");
    ASSERT_TRUE(client.waitCount("toast", 1));
    int a = -1;
    onEngine([&]() { a = engine->readTag(QStringLiteral("HMI_A")).value.toInt(); });
    EXPECT_EQ(a, 0);
}

// A page of a foreign site that its DNS name leads to the runtime names that site as Host and as its
// origin: the runtime answers only a Host that is its address, localhost or a name runtime.json lists,
// over HTTP (421) and over the WebSocket, where python3-websockets' entry is not taken.
TEST_F(Gateway, OnlyTheRuntimesOwnHostNamesAreAnswered)
{
    start(QStringLiteral(R"({"display":{"network":{"hostNames":["panel.plant.example"]}}})"));
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    const QByteArray httpPort = QByteArray::number(port);
    struct Case
    {
        QByteArray host;
        QByteArray method;
        QByteArray target;
        int code;
    };
    const QList<Case> cases = {
        {"evil.example:" + httpPort, "GET", "/api/tags", 421},
        {"evil.example:" + httpPort, "POST", "/api/reload", 421},
        {"evil.example", "GET", "/", 421},
        {"localhost.evil.example:" + httpPort, "GET", "/api/tags", 421},
        {"127.0.0.1:" + httpPort, "GET", "/api/tags", 200},
        {"localhost:" + httpPort, "GET", "/api/tags", 200},
        {"Panel.Plant.Example.:" + httpPort, "GET", "/", 200},
        {QHostInfo::localHostName().toUtf8() + ':' + httpPort, "GET", "/api/tags", 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString() + ' ' + c.target.toStdString());
        const HttpAnswer answer = httpExchange(port, {c.method + ' ' + c.target + " HTTP/1.1\r\nHost: " + c.host
                                                      + "\r\nOrigin: http://" + c.host + "\r\nContent-Length: 0\r\n\r\n"});
        EXPECT_EQ(answer.code(), c.code);
        if (c.code == 421) {
            EXPECT_EQ(answer.body(), R"({"error":"host not allowed","ok":false})");
        }
    }
    // A proxy may take the first and the runtime the last of two: neither is taken.
    for (const QByteArray hosts : {"Host: 127.0.0.1\r\nHost: evil.example", "Host: evil.example\r\nHost: 127.0.0.1"}) {
        SCOPED_TRACE(hosts.toStdString());
        const HttpAnswer answer = httpExchange(port, {"POST /api/reload HTTP/1.1\r\n" + hosts + "\r\nContent-Length: 0\r\n\r\n"});
        EXPECT_EQ(answer.code(), 400);
        EXPECT_EQ(answer.body(), R"({"error":"more than one Host header","ok":false})");
    }
    EXPECT_EQ(events.count(), 0);
    EXPECT_TRUE(box.logged(QStringLiteral("HTTP request from 127.0.0.1 refused: host evil.example:%1 is none of the runtime's").arg(port)));

    const QString script = QStringLiteral(R"PY(
import asyncio, socket, sys, websockets
async def main(host, port, origin):
    sock = socket.create_connection(("127.0.0.1", int(port)))
    try:
        async with websockets.connect("ws://%s:%s/" % (host, port), sock=sock, origin=origin) as ws:
            await ws.send('{"t":"enter","elementId":"num","value":4242,"screenId":"Main","until":1e300}')
            while "4242" not in await asyncio.wait_for(ws.recv(), 20):
                pass
            print("taken")
    except websockets.ConnectionClosed as e:
        print("closed", e.rcvd.code if e.rcvd else e.code)
asyncio.run(main(*sys.argv[1:]))
)PY");
    const auto entry = [&](const char *host) {
        int code = 0;
        const QByteArray out = runBeside(QStringLiteral("/usr/bin/python3"),
                                         {QStringLiteral("-c"), script, QLatin1String(host), QString::number(gateway->wsPort()),
                                          QStringLiteral("http://%1:%2").arg(QLatin1String(host)).arg(port)},
                                         &code);
        if (code != 0 && !runPython(QStringLiteral("import websockets")))
            return QByteArray("missing");
        int a = 0;
        onEngine([&]() { a = engine->readTag(QStringLiteral("HMI_A")).value.toInt(); });
        return out.trimmed() + ' ' + QByteArray::number(a);
    };
    const QByteArray foreign = entry("evil.example");
    if (foreign == "missing")
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    EXPECT_EQ(foreign, "closed 1008 0");
    EXPECT_EQ(entry("localhost"), "taken 4242");
}

TEST_F(Gateway, WebSocketRefusesForeignOrigins)
{
    start();
    WsClient foreign(QStringLiteral("http://evil.example"));
    foreign.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
    ASSERT_TRUE(waitFor([&]() { return foreign.closed; }));
    EXPECT_TRUE(foreign.messages.isEmpty());
    WsClient own(QStringLiteral("http://127.0.0.1:%1").arg(port));
    ASSERT_TRUE(own.open(gateway->wsPort()));
    ASSERT_TRUE(own.waitCount("hello", 1));
    EXPECT_EQ(own.messages.at(0).value(QStringLiteral("session")).toString(), QStringLiteral("net-1"));
}

// Behind a reverse proxy the page comes from the proxy's port: an origin of a host the runtime answers is
// its own whatever its port, and the WebSocket and the login judge it alike.
TEST_F(Gateway, AnOriginOfTheRuntimesHostsIsItsOwnWhateverItsPort)
{
    start(QStringLiteral(R"({"display":{"network":{"hostNames":["panel.plant.example"]}}})"));
    struct Case
    {
        QString origin;
        bool own;
    };
    const QList<Case> cases = {
        {QStringLiteral("https://panel.plant.example"), true},
        {QStringLiteral("http://panel.plant.example:8443"), true},
        {QStringLiteral("http://localhost:3000"), true},
        {QStringLiteral("http://127.0.0.1:%1").arg(port), true},
        {QStringLiteral("http://127.0.0.1:1"), true},
        {QStringLiteral("https://evil.example:%1").arg(port), false},
        {QStringLiteral("http://panel.plant.example.evil.example"), false},
        {QStringLiteral("null"), false},
        {QStringLiteral("ftp://127.0.0.1"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.origin.toStdString());
        WsClient display(c.origin);
        display.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
        ASSERT_TRUE(waitFor([&]() { return display.count("hello") > 0 || display.closed; }));
        EXPECT_EQ(display.count("hello") > 0, c.own);
        if (!c.own) {
            EXPECT_EQ(display.socket.closeReason(), QStringLiteral("origin not allowed"));
        }
        const HttpAnswer login = httpRequest(port, "/api/login", "POST", R"({"user":"op","pin":"1234"})",
                                             "Origin: " + c.origin.toUtf8() + "\r\n");
        EXPECT_EQ(login.code(), c.own ? 200 : 403) << login.raw.toStdString();
        EXPECT_EQ(login.json().value(QStringLiteral("ok")).toBool(), c.own);
    }
}

// A display that connects anew for each refused entry, or for each entry into an element that does not
// exist, is one peer: one log line and one audit entry each, not one per connection; and a connection
// that carried out nothing leaves no audit entry when it closes.
TEST_F(Gateway, ADisplayThatReconnectsForEachRefusalIsTold)
{
    start();
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, websockets
async def main(url):
    for i in range(120):
        async with websockets.connect(url) as ws:
            await asyncio.wait_for(ws.recv(), 10)
            await ws.send(json.dumps({"t": "enter", "elementId": "num", "value": "abc%d" % i, "until": 1e300}))
            while json.loads(await asyncio.wait_for(ws.recv(), 10)).get("t") != "toast":
                pass
    for i in range(120):
        async with websockets.connect(url) as ws:
            await asyncio.wait_for(ws.recv(), 10)
            await ws.send(json.dumps({"t": "enter", "elementId": "ghost-%d" % i, "value": 1, "until": 1e300}))
    for i in range(40):
        async with websockets.connect(url) as ws:
            await asyncio.wait_for(ws.recv(), 10)
    print("done")
asyncio.run(main(sys.argv[1]))
)PY");
    int code = 0;
    bool missing = false;
    const QByteArray out = runWebSocketScript(script, gateway->wsPort(), &code, &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    ASSERT_EQ(out.trimmed(), "done");
    ASSERT_TRUE(waitFor([&]() {
        QStringList channels;
        onEngine([&]() { channels = engine->navigator().channels(); });
        return channels.isEmpty();
    }));
    const auto linesWith = [&](const QString &text) {
        const QStringList lines = box.logLines();
        return int(std::count_if(lines.cbegin(), lines.cend(), [&text](const QString &line) { return line.contains(text); }));
    };
    EXPECT_EQ(linesWith(QStringLiteral("write HMI_A rejected: not a number")), 1);
    EXPECT_EQ(linesWith(QStringLiteral("element=ghost-")), 1);
    const QByteArray audit = httpRequest(port, "/api/audit?limit=1000").body();
    EXPECT_EQ(audit.count(R"("action":"write_fail")"), 1) << audit.left(2000).constData();
    EXPECT_EQ(audit.count(R"("action":"onClose")"), 0) << audit.left(2000).constData();
}

// A peer that is refused again and again gets one log line and a count, not a line
// per connection; the count is written when its interval ends or the gateway stops.
TEST_F(Gateway, RefusedWebSocketPeersAreLoggedWithACount)
{
    start();
    const auto peerLines = [&]() {
        QStringList lines;
        for (const QString &line : box.logLines()) {
            if (line.contains(QStringLiteral("WS connection from 127.0.0.1")))
                lines.append(line);
        }
        return lines;
    };
    const QUrl url(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort()));
    constexpr int kTries = 30;
    for (int i = 0; i < kTries; ++i) {
        WsClient foreign(QStringLiteral("http://evil.example"));
        foreign.socket.open(url);
        ASSERT_TRUE(waitFor([&]() { return foreign.closed; })) << i;
    }
    WsClient greedy;
    ASSERT_TRUE(greedy.open(gateway->wsPort()));
    greedy.send(QByteArray(NetGateway::kMaxWsMessageBytes + 1, ' '));
    ASSERT_TRUE(waitFor([&]() { return greedy.closed; }));
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 0; }));
    // Refusals and closes of one peer keep their own lines, each with its reason.
    QStringList lines = peerLines();
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains(QStringLiteral("refused: origin http://evil.example is not the gateway's")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("closed: a message over 65536 bytes")));
    gateway.reset();
    lines = peerLines();
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(2).contains(
        QStringLiteral("refused: origin http://evil.example is not the gateway's (%1 more in").arg(kTries - 1)))
        << lines.at(2).toStdString();

    // With a short interval the count comes when the interval ends.
    Hmi::RuntimeConfig config;
    config.httpPort = 0;
    config.wsPort = 0;
    gateway = std::make_unique<NetGateway>(engine, web, config);
    gateway->setPeerLogIntervalMs(200);
    ASSERT_TRUE(gateway->start());
    for (int i = 0; i < 3; ++i) {
        WsClient foreign(QStringLiteral("http://evil.example"));
        foreign.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
        ASSERT_TRUE(waitFor([&]() { return foreign.closed; })) << i;
    }
    ASSERT_TRUE(waitFor([&]() {
        const QStringList now = peerLines();
        return now.size() > 3 && now.last().contains(QStringLiteral(" more in "));
    }, 10000)) << peerLines().join('\n').toStdString();
    int counted = 0;
    const QStringList later = peerLines().mid(3);
    // A first line stands for one refusal, a count line for its number.
    for (const QString &line : later) {
        const int at = line.lastIndexOf(QStringLiteral(" more in "));
        counted += at < 0 ? 1 : line.left(at).section(QLatin1Char('('), -1).toInt();
    }
    EXPECT_EQ(counted, 3) << later.join('\n').toStdString();
}

// A peer gets at most one input message's worth of memory and one of a bounded
// number of connections; one that asks for more is closed with a reason and the
// others go on.
TEST_F(Gateway, WebSocketBoundsMessageSizeAndConnections)
{
    // One address may take all of them here.
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":64}}})"));
    WsClient steady;
    ASSERT_TRUE(steady.open(gateway->wsPort()));
    ASSERT_TRUE(steady.waitCount("session", 1));
    QSignalSpy events(gateway.get(), &NetGateway::uiEventRequested);
    const auto retries = [&events]() {
        return std::count_if(events.cbegin(), events.cend(), [](const QList<QVariant> &args) {
            return args.at(0).value<Hmi::UiEvent>().type == Hmi::UiRetryWrite;
        });
    };
    const QByteArray retry = R"({"t":"retry","until":1e300,"pad":""})";
    const QByteArray atLimit = QByteArray(retry).insert(retry.size() - 2,
                                                        QByteArray(NetGateway::kMaxWsMessageBytes - retry.size(), 'x'));
    ASSERT_EQ(atLimit.size(), NetGateway::kMaxWsMessageBytes);
    steady.send(atLimit);
    ASSERT_TRUE(waitFor([&]() { return retries() == 1; }));

    WsClient greedy;
    ASSERT_TRUE(greedy.open(gateway->wsPort()));
    greedy.send(atLimit + ' ');
    ASSERT_TRUE(waitFor([&]() { return greedy.closed; }));
    EXPECT_EQ(greedy.socket.closeCode(), QWebSocketProtocol::CloseCodeTooMuchData);

    // A frame that announces 512 MiB is refused from its header, not after its payload.
    QTcpSocket raw;
    raw.connectToHost(QHostAddress::LocalHost, gateway->wsPort());
    ASSERT_TRUE(raw.waitForConnected(5000));
    raw.write(QStringLiteral("GET / HTTP/1.1\r\nHost: 127.0.0.1:%1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                             "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                  .arg(gateway->wsPort())
                  .toLatin1());
    ASSERT_TRUE(waitFor([&]() { return raw.bytesAvailable() > 0; }, 5000));
    EXPECT_TRUE(raw.readAll().startsWith("HTTP/1.1 101"));
    const char header[] = {'\x81', '\xff', 0, 0, 0, 0, 0x20, 0, 0, 0, 1, 2, 3, 4};
    raw.write(header, sizeof header);
    const QByteArray chunk(1024 * 1024, 'x');
    qint64 sent = 0;
    while (raw.state() == QAbstractSocket::ConnectedState && sent < 64 * chunk.size()) {
        sent += raw.write(chunk);
        raw.waitForBytesWritten(200);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&]() { return raw.state() != QAbstractSocket::ConnectedState; }, 5000))
        << sent << " bytes taken";

    // The connections up to the cap open; the next is closed with its reason.
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 1; }));
    std::vector<std::unique_ptr<WsClient>> crowd;
    for (int i = 1; i < NetGateway::kMaxWsConnections; ++i) {
        crowd.push_back(std::make_unique<WsClient>());
        ASSERT_TRUE(crowd.back()->open(gateway->wsPort())) << i;
    }
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == NetGateway::kMaxWsConnections; }));
    WsClient refused;
    refused.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
    ASSERT_TRUE(waitFor([&]() { return refused.closed; }));
    EXPECT_EQ(refused.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(refused.socket.closeReason(), QStringLiteral("too many connections"));
    steady.send(R"({"t":"retry","until":1e300})");
    EXPECT_TRUE(waitFor([&]() { return retries() == 2; }));
    crowd.clear();
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 1; }));
    WsClient later;
    EXPECT_TRUE(later.open(gateway->wsPort()));
}

namespace {

// Labels l0..l399 that all show HMI_Name: one change of it is a patch of some 100 kB.
QString wideLabels()
{
    QString labels;
    for (int i = 0; i < 400; ++i)
        labels += QStringLiteral(R"(,{"id":"l%1","type":"Label","bindings":[{"prop":"text","var":"HMI_Name"}]})").arg(i);
    return labels;
}

QString wideName(int value)
{
    return QString(200, QLatin1Char('x')) + QString::number(value);
}

// The text of the last label in a client's last patch.
QString lastLabelShown(const WsClient &client)
{
    const QJsonArray elements = client.last("patch").value(QStringLiteral("elements")).toArray();
    for (int i = elements.size() - 1; i >= 0; --i) {
        if (elements.at(i).toObject().value(QStringLiteral("id")).toString() == QLatin1String("l399"))
            return elements.at(i).toObject().value(QStringLiteral("text")).toString();
    }
    return QString();
}

} // namespace

// A connection closed for a reason learns it every time, though its peer sends on after it: what still
// comes is read and dropped, not left unread for the kernel to reset the connection with the close frame
// on its way. A message over the bound, and a display refused for its origin that sends at once.
TEST_F(Gateway, AConnectionClosedForAReasonIsToldWhyEveryTime)
{
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":64}}})"));
    constexpr int kRuns = 50;
    const QByteArray over(NetGateway::kMaxWsMessageBytes + 1, 'x');
    const QByteArray within(NetGateway::kMaxWsMessageBytes / 2, 'x');
    const struct
    {
        const char *origin;
        const QByteArray &message;
        QWebSocketProtocol::CloseCode code;
        const char *reason;
    } cases[] = {{"", over, QWebSocketProtocol::CloseCodeTooMuchData, nullptr},
                 {"http://evil.example", within, QWebSocketProtocol::CloseCodePolicyViolated, "origin not allowed"}};
    for (const auto &c : cases) {
        for (int run = 0; run < kRuns; ++run) {
            WsClient peer{QString::fromLatin1(c.origin)};
            peer.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
            ASSERT_TRUE(waitFor([&]() { return peer.socket.state() == QAbstractSocket::ConnectedState || peer.closed; }))
                << c.origin << " " << run;
            for (int i = 0; i < 4 && !peer.closed; ++i)
                peer.send(c.message);
            ASSERT_TRUE(waitFor([&]() { return peer.closed; })) << c.origin << " " << run;
            EXPECT_EQ(peer.socket.closeCode(), c.code) << c.origin << " " << run;
            if (c.reason) {
                EXPECT_EQ(peer.socket.closeReason(), QLatin1String(c.reason)) << run;
            }
        }
    }
    static const QString script = QStringLiteral(R"PY(
import asyncio, sys, websockets

async def once(url):
    async with websockets.connect(url) as ws:
        try:
            await ws.send("x" * (1 << 20))
            for _ in range(32):
                await ws.send("y" * 65536)
        except websockets.ConnectionClosed:
            pass
        await ws.wait_closed()
    return str(ws.close_code)

async def main(url, runs):
    print(" ".join([await once(url) for _ in range(runs)]))

asyncio.run(main(sys.argv[1], int(sys.argv[2])))
)PY");
    int code = 0;
    const QByteArray out = runBeside(QStringLiteral("/usr/bin/python3"),
                                     {QStringLiteral("-c"), script, QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort()),
                                      QString::number(kRuns)},
                                     &code);
    if (code != 0 && out.isEmpty() && !runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    const QList<QByteArray> codes = out.trimmed().split(' ');
    EXPECT_EQ(codes.size(), kRuns) << out.constData();
    EXPECT_EQ(codes.count("1009"), kRuns) << out.constData();

    // A display that sends oversized messages on and on from its handshake and reads only after every
    // sixteenth, each send blocked until the gateway takes it: what it sends after the close is drained,
    // so it gets to read the close frame before the connection ends.
    static const QString onAndOn = QStringLiteral(R"PY(
import base64, os, select, socket, struct, sys

def frame(payload):
    mask = os.urandom(4)
    body = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return bytes([0x81, 0xFF]) + struct.pack(">Q", len(payload)) + mask + body

def close_code(sock, data):
    # The server's frames are not masked: a close frame (opcode 8) carries its code first.
    at = 0
    while at + 2 <= len(data):
        length = data[at + 1] & 0x7F
        head = 2 + (2 if length == 126 else 8 if length == 127 else 0)
        if length >= 126:
            length = int.from_bytes(data[at + 2:at + head], "big")
        if data[at] & 0x0F == 8 and at + head + 2 <= len(data):
            return str(int.from_bytes(data[at + head:at + head + 2], "big"))
        at += head + length
    return None

def once(port):
    sock = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16)).decode()
    sock.sendall(("GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                  "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (port, key)).encode())
    reply = b""
    while b"\r\n\r\n" not in reply:
        reply += sock.recv(4096)
    data = reply.split(b"\r\n\r\n", 1)[1]
    message = frame(b"x" * (1 << 20))
    code = None
    try:
        for sent in range(1, 49):
            sock.sendall(message)
            if sent % 16:
                continue
            while select.select([sock], [], [], 0)[0]:
                chunk = sock.recv(65536)
                if not chunk:
                    break
                data += chunk
            code = close_code(sock, data)
            if code:
                break
    except OSError:
        pass
    sock.close()
    return code or "1006"

port, runs = int(sys.argv[1]), int(sys.argv[2])
print(" ".join(once(port) for _ in range(runs)))
)PY");
    const QByteArray onAndOnOut =
        runBeside(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral("-c"), onAndOn, QString::number(gateway->wsPort()), QString::number(kRuns / 5)}, &code);
    const QList<QByteArray> onAndOnCodes = onAndOnOut.trimmed().split(' ');
    EXPECT_EQ(onAndOnCodes.size(), kRuns / 5) << onAndOnOut.constData();
    EXPECT_EQ(onAndOnCodes.count("1009"), kRuns / 5) << onAndOnOut.constData();
    EXPECT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 0; }));
}

namespace {

// The frames a server sent, as far as they are whole: its opcode and payload each.
QList<QPair<int, QByteArray>> serverFrames(const QByteArray &bytes)
{
    QList<QPair<int, QByteArray>> frames;
    int at = 0;
    while (at + 2 <= bytes.size()) {
        qint64 length = quint8(bytes.at(at + 1)) & 0x7f;
        int head = 2;
        const int extra = length == 126 ? 2 : length == 127 ? 8 : 0;
        if (at + 2 + extra > bytes.size())
            break;
        if (extra > 0) {
            length = 0;
            for (int i = 0; i < extra; ++i)
                length = (length << 8) | quint8(bytes.at(at + 2 + i));
            head += extra;
        }
        if (at + head + length > bytes.size())
            break;
        frames.append({quint8(bytes.at(at)) & 0x0f, bytes.mid(at + head, int(length))});
        at += head + int(length);
    }
    return frames;
}

} // namespace

// A display that takes every byte it is sent and never answers a ping is no stalled one: it is sent one
// view past its unanswered ping, held there, and closed at the idle time-out with a line that says it
// answered none of its pings and a close frame that tells it why.
TEST_F(Gateway, ADisplayThatAnswersNoPingIsHeldUntilTheIdleCut)
{
    start();
    gateway->setStallLimitMs(300);
    gateway->setIdleTimeoutMs(3000);
    SilentWsPeer display(1024 * 1024);
    ASSERT_TRUE(display.open(gateway->wsPort()));
    QByteArray received;
    QElapsedTimer clock;
    clock.start();
    qint64 openFor = -1;
    for (int value = 1; openFor < 0 && clock.elapsed() < 30000; ++value) {
        onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_A"), value); });
        spinFor(50);
        qint64 n = 0;
        while ((n = display.take(64 * 1024, &received)) > 0) {
        }
        if (n < 0)
            openFor = clock.elapsed();
    }
    ASSERT_GE(openFor, 0) << "never closed";
    // Many stall limits, and the view that held it, went by.
    EXPECT_GT(openFor, 1500);
    int patches = 0;
    QList<QPair<int, QByteArray>> closes;
    for (const auto &frame : serverFrames(received)) {
        patches += frame.first == 1 && frame.second.contains(R"("t":"patch")") ? 1 : 0;
        if (frame.first == 8)
            closes.append(frame);
    }
    EXPECT_EQ(patches, 2) << "the greeting's and one more";
    ASSERT_EQ(closes.size(), 1);
    const QByteArray &close = closes.first().second;
    ASSERT_GE(close.size(), 2);
    EXPECT_EQ((quint8(close.at(0)) << 8) | quint8(close.at(1)), int(QWebSocketProtocol::CloseCodePolicyViolated));
    EXPECT_EQ(close.mid(2), "nothing heard from it in 3 s");
    EXPECT_TRUE(box.logged(QStringLiteral("WS connection from 127.0.0.1 closed: nothing heard from it in 3 s: "
                                          "it answered none of its ")))
        << box.logLines().join('\n').toStdString();
    EXPECT_FALSE(box.logged(QStringLiteral("took none of its")));
}

// Sixteen displays of another local account keep none of the runtime's own account's out: each account
// of loopback has its own share of places. A peer at its share gives way with the display it used least
// lately, so its own newest display connects too.
TEST_F(Gateway, EachLocalAccountHasItsShareOfDisplays)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    portsFromRuntime = true;
    start(QStringLiteral(R"({"display":{"network":{"httpPort":%1,"wsPort":%2}}})").arg(freePort()).arg(freePort()));
    ASSERT_EQ(Hmi::RuntimeConfig().connectionsPerPeer, 16);
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 77); });
    // Sixteen displays that read all they are sent and answer the pings; on "more" a seventeenth. The other
    // account runs the script from a copy in a folder of its own.
    QuorvantisTest::OtherAccountFolder reachable(other);
    const QString script = reachable.copy(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/peer_displays.py"),
                                          QStringLiteral("peer_displays.py"));
    ASSERT_TRUE(reachable.problem().isEmpty()) << reachable.problem().toStdString();
    QProcess displays;
    other.start(&displays, QStringLiteral("/usr/bin/python3"),
                {script, QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort()), QString(16, QLatin1Char('w')),
                 QStringLiteral("0")});
    QByteArray told;
    const auto heard = [&](const char *what) {
        return waitFor([&]() {
            told += displays.readAllStandardOutput();
            return told.contains(what) || displays.state() == QProcess::NotRunning;
        }, 60000) && told.contains(what);
    };
    const auto end = [&]() {
        displays.closeWriteChannel();
        if (!displays.waitForFinished(10000))
            displays.kill();
        displays.waitForFinished(5000);
    };
    if (!heard("held")) {
        end();
        FAIL() << "the other account's displays: " << told.constData() << displays.readAllStandardError().constData();
    }
    ASSERT_EQ(gateway->openWsConnections(), 16);

    WsClient own;
    EXPECT_TRUE(own.open(gateway->wsPort()));
    EXPECT_TRUE(own.waitCount("hello", 1)) << own.socket.closeReason().toStdString();
    QString why;
    if (WebPagePeer::available(&why)) {
        serveTheRuntimesPage();
        const auto idle = []() { QCoreApplication::processEvents(); };
        WebPagePeer page;
        EXPECT_TRUE(page.open(port, idle));
        EXPECT_EQ(page.command("wait num 77.0 60000", 70000, idle), "ok");
    } else {
        ADD_FAILURE() << "no page peer: " << why.toStdString();
    }
    EXPECT_FALSE(own.closed);

    displays.write("more\n");
    const bool newest = heard("newest ");
    end();
    told += displays.readAllStandardOutput();
    EXPECT_TRUE(newest) << told.constData();
    EXPECT_TRUE(told.contains("newest open")) << told.constData();
    EXPECT_TRUE(told.contains("closed 0 1008 given way to a newer connection from this address")) << told.constData();
    EXPECT_EQ(told.count("closed "), 1) << told.constData();
    EXPECT_TRUE(box.logged(QStringLiteral("WS connection from 127.0.0.1 closed: its peer opened a newer one while it held 16")));
    EXPECT_FALSE(own.closed);
}

// Displays that connect and close on and on are told in a line per peer and interval, not one each.
TEST_F(Gateway, TheBootsOfOnePeersDisplaysAreSummarised)
{
    start();
    onEngine([&]() { engine->setRefusalLogIntervalMs(5000); });
    constexpr int kDisplays = 40;
    for (int i = 0; i < kDisplays; ++i) {
        WsClient display;
        ASSERT_TRUE(display.open(gateway->wsPort())) << i;
        ASSERT_TRUE(display.waitCount("hello", 1)) << i;
    }
    const auto boots = [&](int *lines) {
        int count = 0;
        *lines = 0;
        for (const QString &line : box.logLines()) {
            if (!line.contains(QStringLiteral("boot channel=net-")))
                continue;
            ++*lines;
            const int at = line.lastIndexOf(QStringLiteral(" more in "));
            count += at < 0 ? 1 : line.left(at).section(QLatin1Char('('), -1).toInt();
        }
        return count;
    };
    int lines = 0;
    EXPECT_TRUE(waitFor([&]() { return boots(&lines) == kDisplays; })) << boots(&lines);
    EXPECT_LT(lines, 10) << box.logLines().join('\n').toStdString();
}

// A client that stops reading is not queued for without end: its patches are held back while
// its bytes wait or its answer to the ping after a view is due, and once it takes none of them for a
// while it is cut with a line in the log, whether its own receive buffer is small or holds whole
// views. A reading client beside it gets every change before and after.
TEST_F(Gateway, AClientThatStopsReadingIsClosedWhileTheOthersGoOn)
{
    start(QStringLiteral("{}"), wideLabels());
    gateway->setStallLimitMs(500);
    gateway->setIdleTimeoutMs(2000);
    WsClient reader;
    ASSERT_TRUE(reader.open(gateway->wsPort()));
    ASSERT_TRUE(reader.waitCount("session", 1));
    int value = 0;
    for (const int receiveBuffer : {4096, 1024 * 1024}) {
        SilentWsPeer stalled(receiveBuffer);
        ASSERT_TRUE(stalled.open(gateway->wsPort()));
        ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 2; }));
        const int first = value;
        // Each change waits for the reader: the silent one's bytes pile up, not the reader's.
        while (gateway->openWsConnections() == 2 && value < first + 1500) {
            const QString name = wideName(++value);
            onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), name); });
            ASSERT_TRUE(waitFor([&]() { return lastLabelShown(reader) == name; }, 10000)) << value;
        }
        EXPECT_EQ(gateway->openWsConnections(), 1) << receiveBuffer << ": " << value - first << " changes sent";
        const QString after = wideName(value + 1);
        onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), after); });
        EXPECT_TRUE(waitFor([&]() { return lastLabelShown(reader) == after; }, 10000));
        ++value;
    }
    // The one whose bytes waited by the stall rule; the one whose buffer took them all, so that only its
    // answer to a ping was due, by the idle rule.
    QStringList closes;
    for (const QString &line : box.logLines()) {
        if (line.contains(QStringLiteral("WS connection from 127.0.0.1 closed")))
            closes.append(line);
    }
    ASSERT_EQ(closes.size(), 2) << closes.join('\n').toStdString();
    EXPECT_TRUE(closes.at(0).contains(QStringLiteral("closed: it took none of its"))) << closes.at(0).toStdString();
    EXPECT_TRUE(closes.at(1).contains(QStringLiteral("closed: nothing heard from it in 2 s: it answered none of its")))
        << closes.at(1).toStdString();
    EXPECT_FALSE(reader.closed);
}

// A client that stops reading for a while and then reads again is not cut: it gets the newest
// state, without the patches it could not take in between.
TEST_F(Gateway, AClientThatFallsBehindGetsTheNewestStateWhenItCatchesUp)
{
    start(QStringLiteral("{}"), wideLabels());
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, socket, sys, websockets

async def main(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    s.connect(("127.0.0.1", port))
    s.setblocking(False)
    async with websockets.connect("ws://127.0.0.1:%d/" % port, sock=s, max_queue=1, read_limit=4096,
                                  ping_interval=None) as ws:
        while json.loads(await asyncio.wait_for(ws.recv(), 10))["t"] != "session":
            pass
        print("paused", flush=True)
        # Reads nothing until told the last value.
        wanted = (await asyncio.get_running_loop().run_in_executor(None, sys.stdin.readline)).strip()
        patches, shown = 0, None
        while shown != wanted:
            m = json.loads(await asyncio.wait_for(ws.recv(), 10))
            if m["t"] == "patch":
                patches += 1
                shown = next((e.get("text") for e in m["elements"] if e["id"] == "l399"), shown)
        print(json.dumps({"patches": patches, "shown": shown}), flush=True)

asyncio.run(main(int(sys.argv[1])))
)PY");
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::number(gateway->wsPort())});
    ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }));
    ASSERT_EQ(python.readLine().trimmed(), "paused") << python.readAllStandardError().toStdString();
    // Far more than the kernel's buffers hold: most of it has to wait in the gateway.
    constexpr int kChanges = 200;
    for (int value = 1; value <= kChanges; ++value) {
        const QString name = wideName(value);
        onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), name); });
        spinFor(20);
    }
    python.write(wideName(kChanges).toUtf8() + '\n');
    ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }, 30000));
    const QJsonObject result = QJsonDocument::fromJson(python.readLine()).object();
    python.waitForFinished(10000);
    EXPECT_EQ(result.value(QStringLiteral("shown")).toString(), wideName(kChanges))
        << python.readAllStandardError().toStdString();
    EXPECT_LT(result.value(QStringLiteral("patches")).toInt(), kChanges);
    EXPECT_EQ(python.exitCode(), 0);
}

// A display that reads slowly (16 kB every tenth of a second, on a plain socket) while the screen
// changes far faster than it reads is held back while its last patch is unread, whether it waits in the
// gateway (a small receive buffer) or in the reader's own socket buffer, which the kernel grows to
// megabytes on loopback: once told the newest value, it reads it after a few patches, not after
// megabytes. It takes bytes all along and is never cut.
TEST_F(Gateway, ASlowReaderIsShownTheNewestStateSoonAndIsNotCut)
{
    start(QStringLiteral("{}"), wideLabels());
    gateway->setStallLimitMs(3000);
    static const QString script = QStringLiteral(R"PY(
import json, select, socket, sys, time

port, per_tick, receive_buffer = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
s = socket.socket()
if receive_buffer > 0:
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
s.connect(("127.0.0.1", port))
s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
buf = b""
while b"\r\n\r\n" not in buf:
    buf += s.recv(1)
buf, taken, parts, shown = b"", 0, [], None

def messages():
    # Whole text messages in the buffer with the count of bytes taken up to their end; pings answered.
    global buf
    while len(buf) >= 2:
        n, at = buf[1] & 127, 2
        if n == 126:
            n, at = int.from_bytes(buf[2:4], "big"), 4
        elif n == 127:
            n, at = int.from_bytes(buf[2:10], "big"), 10
        if len(buf) < at + n:
            return
        opcode, fin, payload, end = buf[0] & 15, buf[0] & 128, buf[at:at + n], taken - len(buf) + at + n
        buf = buf[at + n:]
        if opcode == 9:
            s.sendall(bytes([0x8A, 0x80 | len(payload)]) + b"\0\0\0\0" + payload)
        elif opcode in (0, 1):
            parts.append(payload)
            if fin:
                text = b"".join(parts)
                parts.clear()
                yield json.loads(text), len(text), end

def read(limit):
    global buf, taken
    chunk = s.recv(limit)
    if not chunk:
        print(json.dumps({"closed": True}), flush=True)
        sys.exit(0)
    buf += chunk
    taken += len(chunk)
    for m, size, end in messages():
        if m["t"] == "patch":
            yield m, size, end

greeted = False
while not greeted:
    for m, size, end in read(65536):
        greeted = True
print("greeted", flush=True)
wanted, told_at, deadline = None, 0, None
while True:
    if wanted is None and select.select([sys.stdin], [], [], 0)[0]:
        wanted, told_at, deadline = sys.stdin.readline().strip(), taken, time.monotonic() + 30
        if shown == wanted:
            print(json.dumps({"ahead": 0, "patch": 0}), flush=True)
            sys.exit(0)
    for m, size, end in read(per_tick):
        shown = next((e.get("text") for e in m["elements"] if e["id"] == "l399"), shown)
        if wanted is not None and shown == wanted:
            print(json.dumps({"ahead": end - told_at, "patch": size}), flush=True)
            sys.exit(0)
    if deadline and time.monotonic() > deadline:
        print(json.dumps({"ahead": taken - told_at, "patch": 0, "unseen": True}), flush=True)
        sys.exit(0)
    time.sleep(0.1)
)PY");
    // Receive buffers: a small one, and the kernel's own.
    int value = 0;
    for (const int receiveBuffer : {4096, 0}) {
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::number(gateway->wsPort()),
                                                         QStringLiteral("16000"), QString::number(receiveBuffer)});
        ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }));
        ASSERT_EQ(python.readLine().trimmed(), "greeted") << python.readAllStandardError().toStdString();
        // Some 15 MB of patches in three seconds, against 160 kB a second read.
        for (const int last = value + 150; value < last;) {
            const QString name = wideName(++value);
            onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), name); });
            spinFor(20);
        }
        python.write(wideName(value).toUtf8() + '\n');
        ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }, 60000));
        const QJsonObject result = QJsonDocument::fromJson(python.readLine()).object();
        python.waitForFinished(10000);
        const QString seen = QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
        EXPECT_FALSE(result.value(QStringLiteral("closed")).toBool()) << box.logLines().join('\n').toStdString();
        EXPECT_FALSE(result.value(QStringLiteral("unseen")).toBool()) << receiveBuffer << seen.toStdString();
        const int patch = result.value(QStringLiteral("patch")).toInt();
        EXPECT_LT(result.value(QStringLiteral("ahead")).toInt(), 4 * std::max(patch, 100 * 1000))
            << receiveBuffer << seen.toStdString();
        EXPECT_FALSE(box.logged(QStringLiteral("WS connection from 127.0.0.1 closed"))) << box.logLines().join('\n').toStdString();
    }
}

// A greeting of more than the bound a client may leave unread (a screen of some 11 MB) is served whole,
// and the patches after it follow: the bound counts what the client left unread before a message.
TEST_F(Gateway, AGreetingLargerThanTheBacklogBoundIsServed)
{
    QString labels;
    const QString wide(8000, QLatin1Char('x'));
    for (int i = 0; i < 1400; ++i)
        labels += QStringLiteral(R"(,{"id":"w%1","type":"Label","props":{"text":"%2"}})").arg(i).arg(wide);
    start(QStringLiteral("{}"), labels + QStringLiteral(R"(,{"id":"name","type":"Label","bindings":[{"prop":"text","var":"HMI_Name"}]})"));
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(waitFor([&]() { return client.count("session") >= 1 || client.closed; }, 60000));
    ASSERT_FALSE(client.closed) << box.logLines().join('\n').toStdString();
    EXPECT_GT(QJsonDocument(client.greeting()).toJson(QJsonDocument::Compact).size(), NetGateway::kMaxBacklogBytes);
    onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), QStringLiteral("after")); });
    const auto shownName = [&]() {
        for (const QJsonValue &e : client.last("patch").value(QStringLiteral("elements")).toArray()) {
            if (e.toObject().value(QStringLiteral("id")) == QStringLiteral("name"))
                return e.toObject().value(QStringLiteral("text")).toString();
        }
        return QString();
    };
    EXPECT_TRUE(waitFor([&]() { return shownName() == QLatin1String("after") || client.closed; }, 30000));
    EXPECT_FALSE(client.closed) << box.logLines().join('\n').toStdString();
    EXPECT_EQ(shownName(), QStringLiteral("after"));
}

// A toast to every display while a greeting larger than the bound still waits to go to a client
// does not cut that client: what it left unread of its own view is no backlog. It reads the
// greeting whole and the toast after it.
TEST_F(Gateway, AToastWhileALargeGreetingDrainsIsServedAfterIt)
{
    QString labels;
    const QString wide(8000, QLatin1Char('x'));
    for (int i = 0; i < 1400; ++i)
        labels += QStringLiteral(R"(,{"id":"w%1","type":"Label","props":{"text":"%2"}})").arg(i).arg(wide);
    start(QStringLiteral("{}"), labels);
    WsClient reader;
    ASSERT_TRUE(reader.open(gateway->wsPort()));
    ASSERT_TRUE(waitFor([&]() { return reader.count("session") >= 1 || reader.closed; }, 60000));
    static const QString script = QStringLiteral(R"PY(
import json, socket, sys

s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
s.connect(("127.0.0.1", int(sys.argv[1])))
s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          b"Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
head = b""
while b"\r\n\r\n" not in head:
    head += s.recv(1)
# The first frame is there: the whole view waits behind it. Nothing more is read until told.
s.recv(1, socket.MSG_PEEK)
print("queued", flush=True)
sys.stdin.readline()
buf, parts, kinds, taken = b"", [], [], 0
while "toast" not in kinds:
    try:
        chunk = s.recv(1 << 20)
    except ConnectionResetError:
        chunk = b""
    if not chunk:
        print(json.dumps({"closed": True, "kinds": kinds, "taken": taken}), flush=True)
        sys.exit(0)
    buf += chunk
    taken += len(chunk)
    while len(buf) >= 2:
        n, at = buf[1] & 127, 2
        if n == 126:
            n, at = int.from_bytes(buf[2:4], "big"), 4
        elif n == 127:
            n, at = int.from_bytes(buf[2:10], "big"), 10
        if len(buf) < at + n:
            break
        opcode, fin, payload, buf = buf[0] & 15, buf[0] & 128, buf[at:at + n], buf[at + n:]
        if opcode in (0, 1):
            parts.append(payload)
            if fin:
                kinds.append(json.loads(b"".join(parts))["t"])
                parts.clear()
print(json.dumps({"closed": False, "kinds": kinds, "taken": taken}), flush=True)
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::number(gateway->wsPort())});
    ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(python.readLine().trimmed(), "queued") << python.readAllStandardError().toStdString();
    // A refused entry of the other display: its toast goes to every display.
    reader.send(R"({"t":"enter","elementId":"sl","value":500,"until":1e300})");
    ASSERT_TRUE(waitFor([&]() { return reader.last("toast").contains(QStringLiteral("tag")); }));
    python.write("read\n");
    ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }, 60000));
    const QJsonObject result = QJsonDocument::fromJson(python.readLine()).object();
    python.waitForFinished(10000);
    const QString seen = QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(result.value(QStringLiteral("closed")).toBool()) << seen.toStdString() << '\n'
                                                                   << box.logLines().join('\n').toStdString();
    EXPECT_GT(result.value(QStringLiteral("taken")).toDouble(), double(NetGateway::kMaxBacklogBytes));
    QStringList kinds;
    for (const QJsonValue &kind : result.value(QStringLiteral("kinds")).toArray())
        kinds.append(kind.toString());
    EXPECT_EQ(kinds.mid(0, 5), (QStringList{"hello", "tags", "patch", "session", "toast"})) << seen.toStdString();
    EXPECT_FALSE(box.logged(QStringLiteral("WS connection from 127.0.0.1 closed"))) << box.logLines().join('\n').toStdString();
}

// One address holds at most its share of each server's connections; what gives way is one line per
// address with a count, not one per connection. Its displays used lately go on.
namespace {

// A WebSocket handshake sent without this thread's events running: the gateway meets every handshake so sent in
// the same turn. The descriptor; -1 when it could not be sent.
int sendHandshake(quint16 port)
{
    return connectAtOnce(port, "GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
                                   + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

} // namespace

// A display that gave way is closing until the next turn: the next newcomer of that turn takes another's place,
// not the closing one's again. Two more of the runtime's own displays come at once beside another account's crowd
// at the total; two of the crowd give way, and the places stay at the total.
TEST_F(Gateway, AClosingDisplayHoldsNoPlace)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":%1}}})").arg(NetGateway::kMaxWsConnections));
    OtherAccountCrowd crowd(other);
    const bool held = crowd.hold({QString::number(gateway->wsPort()), QStringLiteral("keeper"),
                                  QString::number(NetGateway::kMaxWsConnections), QStringLiteral("127.0.0.1")});
    int first = -1;
    int second = -1;
    // The crowd holds all but the own account's place, which one of its displays takes.
    WsClient own;
    if (held && waitFor([&]() { return gateway->openWsConnections() == NetGateway::kMaxWsConnections - 1; })
        && own.open(gateway->wsPort()) && own.waitCount("hello", 1)) {
        first = sendHandshake(gateway->wsPort());
        second = sendHandshake(gateway->wsPort());
        // Each is answered, taken in; then the two that gave way for them are gone.
        QByteArray answers[2];
        const bool answered = waitFor([&]() {
            char bytes[512];
            for (int i = 0; i < 2; ++i) {
                const ssize_t n = ::recv(i == 0 ? first : second, bytes, sizeof bytes, MSG_DONTWAIT);
                if (n > 0)
                    answers[i].append(bytes, int(n));
            }
            return answers[0].contains("\r\n\r\n") && answers[1].contains("\r\n\r\n");
        });
        EXPECT_TRUE(answered);
        for (const QByteArray &answer : answers)
            EXPECT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.constData();
        waitFor([&]() { return gateway->openWsConnections() == NetGateway::kMaxWsConnections; }, 3000);
    }
    const int open = gateway->openWsConnections();
    const QByteArray told = crowd.end();
    for (int fd : {first, second})
        if (fd >= 0)
            ::close(fd);
    ASSERT_TRUE(held) << told.constData();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(open, NetGateway::kMaxWsConnections) << told.constData();
}

TEST_F(Gateway, OneAddressHoldsAtMostItsShareOfConnections)
{
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":3}}})"));
    // The addresses of loopback are one host's. Its connections that sent no request whole give way to its
    // newcomers, the oldest first, past the places of a page's load (more than its 3 displays).
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < NetGateway::kPageLoadConnections; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        ASSERT_TRUE(idle.back()->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i))));
        idle.back()->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&]() { return gateway->openHttpConnections() == i + 1; }));
    }
    for (int i = 0; i < NetGateway::kPageLoadConnections; ++i) {
        const HttpAnswer served = httpRequest(port, "/api/health", "GET", QByteArray(), QByteArray(),
                                              QHostAddress(QStringLiteral("127.0.0.%1").arg(1 + 4 * i)));
        EXPECT_EQ(served.code(), 200) << served.raw.toStdString();
        EXPECT_TRUE(waitFor([&]() { return idle.at(size_t(i))->state() == QAbstractSocket::UnconnectedState; })) << i;
    }
    std::vector<std::unique_ptr<WsClient>> displays;
    for (int i = 0; i < 3; ++i) {
        displays.push_back(std::make_unique<WsClient>());
        ASSERT_TRUE(displays.back()->open(gateway->wsPort())) << i;
        ASSERT_TRUE(displays.back()->waitCount("session", 1)) << i;
    }
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 3; }));
    // A display used lately keeps its place; the one used least lately gives way to a newcomer. A newcomer soon
    // after takes no display's place: those of one peer do not take each other's in turn.
    displays.front()->send(R"({"t":"retry","until":1e300})");
    ASSERT_TRUE(waitFor([&]() {
        return box.logged(QStringLiteral("ui retry-write ch=net-1"));
    }));
    displays.push_back(std::make_unique<WsClient>());
    ASSERT_TRUE(displays.back()->open(gateway->wsPort()));
    EXPECT_TRUE(displays.back()->waitCount("session", 1));
    // The two that only watch used theirs less, whatever pings they answered: the older of them gives way.
    ASSERT_TRUE(waitFor([&]() { return displays.at(1)->closed || displays.at(2)->closed; }));
    WsClient &gone = *displays.at(1);
    EXPECT_TRUE(gone.closed);
    EXPECT_EQ(gone.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(gone.socket.closeReason(), QStringLiteral("given way to a newer connection from this address"));
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 3; }));
    WsClient again;
    again.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort())));
    ASSERT_TRUE(waitFor([&]() { return again.closed; }));
    EXPECT_EQ(again.socket.closeCode(), QWebSocketProtocol::CloseCodePolicyViolated);
    EXPECT_EQ(again.socket.closeReason(), QStringLiteral("too many connections from this address"));
    for (size_t i : {size_t(0), size_t(2), size_t(3)})
        EXPECT_FALSE(displays.at(i)->closed) << i;
    // One line for the connections that gave way, one for the displays.
    QStringList lines;
    for (const QString &line : box.logLines()) {
        if (line.contains(QStringLiteral("it gave way to a newcomer")) || line.contains(QStringLiteral("while it held 3")))
            lines.append(line);
    }
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.at(0).contains(
        QStringLiteral("HTTP connection from 127.0.0.2 closed: it gave way to a newcomer, its request not sent whole")));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("WS connection from 127.0.0.1 closed: its peer opened a newer one while it held 3")));
    idle.clear();
    ASSERT_TRUE(waitFor([&]() { return gateway->openHttpConnections() == 0; }));
    EXPECT_EQ(httpRequest(port, "/api/health").code(), 200);
}

// At one display per peer a browser still loads its page, whose fetches (the page, its script, its style, its icons,
// the runtime's health) come over several connections at once: none gives way to another or is refused.
TEST_F(Gateway, APagesFetchesAtOnceAreAllServedAtOneDisplayPerPeer)
{
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":1}}})"));
    std::vector<std::unique_ptr<QTcpSocket>> fetches;
    for (int i = 0; i < NetGateway::kPageLoadConnections; ++i) {
        fetches.push_back(std::make_unique<QTcpSocket>());
        fetches.back()->connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(waitFor([&]() { return gateway->openHttpConnections() == i + 1; })) << i << ": one gave way to the next";
    }
    std::vector<QByteArray> answers(fetches.size());
    for (const auto &fetch : fetches)
        fetch->write("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    waitFor([&]() {
        bool all = true;
        for (size_t i = 0; i < fetches.size(); ++i) {
            answers[i] += fetches[i]->readAll();
            all = all && answers[i].contains("\"ok\":true");
        }
        return all;
    });
    for (size_t i = 0; i < fetches.size(); ++i)
        EXPECT_TRUE(answers[i].startsWith("HTTP/1.1 200")) << i << ": " << answers[i].constData();
}

// A display that connects again while its old connection has not ended here (its page gave that up: it answers its
// pings, no longer its beats) takes back its own place, as often as it comes, once that connection did not answer
// when asked: at one display per peer its old connection is closed, and it counts as no display giving way, so the
// peer's other display that comes next still takes the place. Then the bound holds: a third is kept out, and so is
// the display given way, naming itself, and one naming an identity of another form or none. A copy of the identity
// of the live display, come again and again, is an ordinary newcomer kept out, and the display stays.
TEST_F(Gateway, ADisplayConnectingAgainTakesBackItsOwnPlaceAndNoOther)
{
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":1}}})"));
    const auto named = [](char digit) { return QStringLiteral("/?display=") + QString(32, QLatin1Char(digit)); };
    const auto arrive = [this](const QString &target) {
        auto display = std::make_unique<WsClient>();
        display->answersBeats = true;
        EXPECT_TRUE(display->open(gateway->wsPort(), QStringLiteral("127.0.0.1"), target)) << target.toStdString();
        return display;
    };
    std::vector<std::unique_ptr<WsClient>> comings;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            WsClient &before = *comings.back();
            ASSERT_TRUE(before.waitCount("beat", 1));
            spinFor(100);
            before.answersBeats = false;
        }
        comings.push_back(arrive(named('a')));
        ASSERT_TRUE(comings.back()->waitCount("hello", 1)) << i << ' ' << comings.back()->socket.closeReason().toStdString();
        if (i == 0)
            continue;
        WsClient &old = *comings.at(size_t(i - 1));
        ASSERT_TRUE(waitFor([&]() { return old.closed; })) << i;
        EXPECT_EQ(old.socket.closeReason(), QStringLiteral("replaced by the display's newer connection")) << i;
    }
    const std::unique_ptr<WsClient> other = arrive(named('b'));
    EXPECT_TRUE(other->waitCount("hello", 1)) << other->socket.closeReason().toStdString();
    ASSERT_TRUE(waitFor([&]() { return comings.back()->closed; }));
    EXPECT_EQ(comings.back()->socket.closeReason(), QStringLiteral("given way to a newer connection from this address"));
    const QString kept[] = {named('c'), named('a'), QStringLiteral("/?display=") + QString(31, QLatin1Char('b')),
                            QStringLiteral("/?display=") + QString(32, QLatin1Char('B')), QStringLiteral("/"),
                            named('b'), named('b'), named('b')};
    for (const QString &target : kept) {
        WsClient out;
        out.socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1%2").arg(gateway->wsPort()).arg(target)));
        ASSERT_TRUE(waitFor([&]() { return out.closed; })) << target.toStdString();
        EXPECT_EQ(out.socket.closeReason(), QStringLiteral("too many connections from this address")) << target.toStdString();
        EXPECT_EQ(out.count("hello"), 0) << target.toStdString();
    }
    EXPECT_FALSE(other->closed);
    EXPECT_EQ(gateway->openWsConnections(), 1);
}

namespace {

// One peer's displays at its share of 4, of the kinds peer_displays.py opens in order ("w" watches, "o" sent one
// input, "p" sends on and on), whether each answered a keepalive ping and whether the screen changed meanwhile,
// and which of them gives way to the peer's newcomer.
struct WatcherRow
{
    const char *name;
    const char *displays;
    bool pinged;
    bool changing;
    int givesWay;
};

void PrintTo(const WatcherRow &row, std::ostream *out)
{
    *out << row.name;
}

class PeersDisplays : public Gateway, public ::testing::WithParamInterface<WatcherRow>
{
};

} // namespace

// A display that only watches gives its place up first to its own peer's newcomer, before any that sends input:
// answering pings and taking what it is sent, of a screen that changes or not, is no use of its place.
TEST_P(PeersDisplays, OneThatOnlyWatchesGivesWayFirst)
{
    const WatcherRow row = GetParam();
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":4}}})"));
    // Keepalive pings within a short wait; without, none comes before the test ends.
    if (row.pinged)
        gateway->setIdleTimeoutMs(12000);
    QProcess displays;
    displays.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/peer_displays.py"),
                    QStringLiteral("ws://127.0.0.1:%1/").arg(gateway->wsPort()), QLatin1String(row.displays),
                    QLatin1String(row.pinged ? "1" : "0")});
    QByteArray told;
    int value = 0;
    const auto heard = [&](const char *what) {
        return waitFor([&]() {
            told += displays.readAllStandardOutput();
            if (row.changing)
                onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_A"), ++value); });
            return told.contains(what) || displays.state() == QProcess::NotRunning;
        }, 90000) && told.contains(what);
    };
    const bool held = heard("held");
    if (held) {
        EXPECT_EQ(gateway->openWsConnections(), 4);
        displays.write("more\n");
        EXPECT_TRUE(heard("newest ")) << told.constData();
    }
    displays.closeWriteChannel();
    if (!displays.waitForFinished(20000))
        displays.kill();
    displays.waitForFinished(5000);
    told += displays.readAllStandardOutput();
    ASSERT_TRUE(held) << told.constData() << displays.readAllStandardError().constData();
    EXPECT_TRUE(told.contains("newest open")) << told.constData();
    EXPECT_TRUE(told.contains(
        QByteArray("closed ") + QByteArray::number(row.givesWay) + " 1008 given way to a newer connection from this address"))
        << told.constData();
    EXPECT_EQ(told.count("closed "), 1) << told.constData();
}

INSTANTIATE_TEST_SUITE_P(
    AtItsShare, PeersDisplays,
    ::testing::Values(WatcherRow{"one input, then three that only watch came", "owww", false, false, 1},
                      WatcherRow{"three that only watch and answered pings, one that sent an input", "wwwo", true, false, 0},
                      WatcherRow{"one sending on and on, three watching a changing screen", "pwww", true, true, 1},
                      WatcherRow{"only watching: the oldest", "wwww", true, false, 0},
                      WatcherRow{"only sending: the one that sent least lately", "popp", true, false, 1}));

namespace {

// A WebSocket connection from `address` that sends `bytes` and never closes, as a stalled or hostile
// peer's would.
std::unique_ptr<QTcpSocket> stalledHandshake(quint16 wsPort, const QByteArray &bytes,
                                             const QString &address = QStringLiteral("127.0.0.1"))
{
    auto socket = std::make_unique<QTcpSocket>();
    EXPECT_TRUE(socket->bind(QHostAddress(address)));
    socket->connectToHost(QHostAddress::LocalHost, wsPort);
    EXPECT_TRUE(socket->waitForConnected(5000)) << address.toStdString();
    socket->write(bytes);
    socket->flush();
    return socket;
}

int stillOpen(const std::vector<std::unique_ptr<QTcpSocket>> &sockets)
{
    return int(std::count_if(sockets.cbegin(), sockets.cend(), [](const std::unique_ptr<QTcpSocket> &socket) {
        return socket->state() == QAbstractSocket::ConnectedState;
    }));
}

// A display that connects with python3-websockets and prints the kind of its first message.
QByteArray pythonDisplayGreeting(quint16 wsPort, bool *missing)
{
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, websockets
async def main(url):
    async with websockets.connect(url) as ws:
        print(json.loads(await asyncio.wait_for(ws.recv(), 10))["t"])
asyncio.run(main(sys.argv[1]))
)PY");
    int code = 0;
    const QByteArray out = runWebSocketScript(script, wsPort, &code, missing);
    return out.trimmed();
}

} // namespace

// Connections of the WebSocket port that never finish their handshake (silent, half a request, lines
// ended by LF alone, binary, a TLS greeting) are cut after the handshake time-out, though they never close.
TEST_F(Gateway, HandshakesThatAreNeverDoneAreCutAfterTheirTimeOut)
{
    start();
    gateway->setHandshakeTimeoutMs(1500);
    const QList<QByteArray> payloads = {
        QByteArray(),
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        "GET / HTTP/1.1\nHost: 127.0.0.1\nUpgrade: websocket\nConnection: Upgrade\n\n",
        QByteArray("\x00\xff\x13\x37\x00\x01\x02\x03", 8),
        QByteArray("\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03", 11),
    };
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int round = 0; round < 3; ++round) {
        for (const QByteArray &bytes : payloads)
            stalled.push_back(stalledHandshake(gateway->wsPort(), bytes));
    }
    EXPECT_TRUE(waitFor([&]() { return stillOpen(stalled) == 0; })) << stillOpen(stalled) << " still open";
    EXPECT_TRUE(box.logged(QStringLiteral(
        "WS connection from 127.0.0.1 closed before its handshake was done: its handshake was not done in 1.5 s")));
    bool missing = false;
    const QByteArray greeting = pythonDisplayGreeting(gateway->wsPort(), &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    EXPECT_EQ(greeting, "hello");
}

// A peer that opens WebSocket connections and never finishes their handshakes holds at most its
// share of them, whichever of its addresses each comes from: a newcomer makes the oldest give way,
// so a display of the same peer connects while the rest stay open.
TEST_F(Gateway, TheOldestHandshakeOfAPeerGivesWayToANewcomer)
{
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":3}}})"));
    const QByteArray half = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 3; ++i)
        stalled.push_back(stalledHandshake(gateway->wsPort(), half, QStringLiteral("127.0.0.%1").arg(2 + i)));
    stalled.push_back(stalledHandshake(gateway->wsPort(), half, QStringLiteral("127.0.0.9")));
    ASSERT_TRUE(waitFor([&]() { return stalled.front()->state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(stillOpen(stalled), 3);
    EXPECT_TRUE(box.logged(QStringLiteral("WS connection from 127.0.0.2 closed before its handshake was done: "
                                          "its address opened a newer one while 3 were under way")));
    bool missing = false;
    const QByteArray greeting = pythonDisplayGreeting(gateway->wsPort(), &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    EXPECT_EQ(greeting, "hello");
    EXPECT_TRUE(waitFor([&]() { return stillOpen(stalled) == 2; }));
    EXPECT_EQ(stalled.back()->state(), QAbstractSocket::ConnectedState);
}

// A log file that cannot be rotated and is past the hard cap takes no more lines: the diagnosis says so.
TEST_F(Gateway, TheDiagnosisTellsALogThatTakesNoMoreLines)
{
    start();
    const auto logState = [this]() { return httpRequest(port, "/api/diag").json().value(QStringLiteral("log")).toObject(); };
    EXPECT_TRUE(logState().value(QStringLiteral("written")).toBool());
    QFile log(box.logPath());
    ASSERT_TRUE(log.open(QIODevice::Append));
    log.write(QByteArray(int(Hmi::kLogHardCapBytes), 'x'));
    log.close();
    const AppendOnlyFile appendOnly(box.logPath());
    if (!appendOnly.applied())
        QUORVANTIS_MISSING_PEER("the append-only attribute cannot be set here (root on a file system that has it)");
    Hmi::logError(QStringLiteral("a line past the cap"));
    const QJsonObject state = logState();
    EXPECT_FALSE(state.value(QStringLiteral("written")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("reason")).toString().contains(QStringLiteral("cannot be rotated")))
        << QJsonDocument(state).toJson().constData();
}

// Each display and request holds a descriptor: the runtime takes the open file limit the system
// allows it, started with a soft limit of 256 under a higher hard one. Its local window (off
// screen) keeps it running while its limits are read.
TEST(RuntimeProgram, TakesTheHardLimitOfOpenFiles)
{
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max <= 256)
        GTEST_SKIP() << "the hard limit of open files is " << own.rlim_max << " here";
    LogSandbox box;
    const QString slot = box.path(QStringLiteral("slot"));
    QDir().mkpath(slot);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HMI_LOG"), box.logPath());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), box.path(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), box.path(QStringLiteral("config")));
    env.insert(QStringLiteral("HMI_PACK_SLOT"), QString());
    env.remove(QStringLiteral("HMI_PACK"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"), QStringLiteral("ulimit -Sn 256 && exec \"$0\" \"$@\""), QStringLiteral(PALISADE_PROGRAM),
                   QStringLiteral("--no-net"), QStringLiteral("--pack"), slot,
                   QStringLiteral("--transfer-port"), QString::number(freePort())});
    ASSERT_TRUE(program.waitForStarted(10000));
    // Once the shell that lowered the limit has become the runtime.
    const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
    ASSERT_TRUE(waitFor([&]() {
        return QFileInfo(proc + QStringLiteral("exe")).symLinkTarget() == QFileInfo(QStringLiteral(PALISADE_PROGRAM)).canonicalFilePath();
    }));
    const QString limits = proc + QStringLiteral("limits");
    const auto softLimit = [&limits]() {
        for (const QString &line : QString::fromLatin1(readText(limits)).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("Max open files")))
                return line.mid(QStringLiteral("Max open files").size()).simplified().section(QLatin1Char(' '), 0, 0);
        return QString();
    };
    EXPECT_TRUE(waitFor([&]() { return softLimit() == QString::number(own.rlim_max); })) << softLimit().toStdString();
    program.terminate();
    EXPECT_TRUE(program.waitForFinished(20000));
}

// A display that floods refused entries is told like an outside client: one log line and one
// audit entry per connection, tag and reason and interval, with the count, and its repeated input
// one line per interval too.
TEST_F(Gateway, RefusedEntriesOfADisplayAreSummarised)
{
    start();
    onEngine([&]() { engine->setRefusalLogIntervalMs(300); });
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; ++i)
        client.send(R"({"t":"enter","elementId":"sl","value":500,"until":1e300})");
    ASSERT_TRUE(client.waitCount("toast", kEntries));
    const auto told = [](const QString &text) {
        const int at = text.lastIndexOf(QStringLiteral(" more in "));
        return at < 0 ? 1 : text.left(at).section(QLatin1Char('('), -1).toInt();
    };
    QVector<Hmi::AuditEntry> refused;
    const auto auditedRefusals = [&]() {
        QVector<Hmi::AuditEntry> audit;
        onEngine([&]() { audit = engine->history().auditEntries(0, 0, QString(), 0); });
        refused.clear();
        int count = 0;
        for (const Hmi::AuditEntry &e : audit)
            if (e.action == QLatin1String("write_fail") && e.target == QLatin1String("HMI_C")) {
                refused.append(e);
                count += told(e.detail);
            }
        return count;
    };
    EXPECT_TRUE(waitFor([&]() { return auditedRefusals() == kEntries; })) << auditedRefusals();
    EXPECT_LT(refused.size(), 20);
    const auto logged = [&](const QString &what, int *lines) {
        int count = 0;
        *lines = 0;
        for (const QString &line : box.logLines())
            if (line.contains(what)) {
                ++*lines;
                count += told(line);
            }
        return count;
    };
    int lines = 0;
    EXPECT_TRUE(waitFor([&]() { return logged(QStringLiteral("write HMI_C rejected: out of range"), &lines) == kEntries; }));
    EXPECT_LT(lines, 20);
    EXPECT_TRUE(waitFor([&]() { return logged(QStringLiteral("ui enter ch=net-1 screen=Main element=sl value=500"), &lines) == kEntries; }));
    EXPECT_LT(lines, 20);
}

// A display that floods entries of ever new values is told one line per interval too: its input
// is counted by connection and element, not by value, so it cannot fill the table every client's
// refusals are counted in. The summary shows the last value.
TEST_F(Gateway, RefusedEntriesOfDistinctValuesAreOneSummary)
{
    start();
    onEngine([&]() { engine->setRefusalLogIntervalMs(300); });
    WsClient client;
    ASSERT_TRUE(client.open(gateway->wsPort()));
    ASSERT_TRUE(client.waitCount("session", 1));
    constexpr int kEntries = 300;
    for (int i = 0; i < kEntries; ++i)
        client.send(QStringLiteral(R"({"t":"enter","elementId":"sl","value":%1,"until":1e300})").arg(1000 + i).toUtf8());
    ASSERT_TRUE(client.waitCount("toast", kEntries));
    const auto told = [](const QString &text) {
        const int at = text.lastIndexOf(QStringLiteral(" more in "));
        return at < 0 ? 1 : text.left(at).section(QLatin1Char('('), -1).toInt();
    };
    QStringList lines;
    const auto logged = [&]() {
        int count = 0;
        lines.clear();
        for (const QString &line : box.logLines())
            if (line.contains(QStringLiteral("ui enter ch=net-1 screen=Main element=sl value="))) {
                lines.append(line);
                count += told(line);
            }
        return count;
    };
    EXPECT_TRUE(waitFor([&]() { return logged() == kEntries; })) << logged();
    EXPECT_LT(lines.size(), 20) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("value=%1").arg(1000 + kEntries - 1))) << lines.last().toStdString();
}

// A display that reads slowly while every label of its screen changes is held back; once it has taken
// what it was sent, it gets the latest changes a bounded part at a time, marked held, rather than the
// whole screen again, and the last part, not marked, leaves it showing the newest state everywhere.
TEST_F(Gateway, AHeldDisplayIsSentABoundedPartOfWhatChanged)
{
    start(QStringLiteral("{}"), wideLabels());
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, socket, sys, websockets
async def main(port):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8192)
    s.connect(("127.0.0.1", port))
    shown, patches = {}, []
    async with websockets.connect("ws://127.0.0.1:%d/" % port, sock=s, max_queue=1, read_limit=8192,
                                  max_size=None) as ws:
        print("open", flush=True)
        # The runtime's beats say that it is there; the view is done once 8 s bring nothing else.
        quiet_until = asyncio.get_running_loop().time() + 8
        while True:
            try:
                m = json.loads(await asyncio.wait_for(ws.recv(), max(0.01, quiet_until - asyncio.get_running_loop().time())))
            except asyncio.TimeoutError:
                break
            if m.get("t") == "beat":
                continue
            quiet_until = asyncio.get_running_loop().time() + 8
            if m.get("t") != "patch":
                continue
            patches.append({"size": len(json.dumps(m)), "held": m.get("held", False), "delta": m.get("delta", False)})
            for e in m["elements"]:
                shown[e["id"]] = e.get("text")
            await asyncio.sleep(0.2)
    last = [shown.get("l%d" % i) for i in range(400)]
    print(json.dumps({"patches": patches, "l0": last[0], "same": len(set(last)) == 1}), flush=True)
asyncio.run(main(int(sys.argv[1])))
)PY");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, QString::number(gateway->wsPort())});
    ASSERT_TRUE(waitFor([&]() { return python.canReadLine() || python.state() == QProcess::NotRunning; }));
    const QByteArray first = python.readLine().trimmed();
    if (first != "open" && !runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    ASSERT_EQ(first, "open") << python.readAllStandardError().toStdString();
    constexpr int kChanges = 20;
    for (int i = 1; i <= kChanges; ++i) {
        onEngine([&]() { engine->tagBus().set(QStringLiteral("HMI_Name"), QString(2000, QLatin1Char('x')) + QString::number(i)); });
        spinFor(50);
    }
    ASSERT_TRUE(waitFor([&]() { return python.state() == QProcess::NotRunning; }, 120000));
    const QJsonObject result = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    const QJsonArray patches = result.value(QStringLiteral("patches")).toArray();
    int held = 0;
    for (const QJsonValue &patch : patches) {
        if (!patch.toObject().value(QStringLiteral("held")).toBool())
            continue;
        ++held;
        EXPECT_LT(patch.toObject().value(QStringLiteral("size")).toInt(), 3 * NetGateway::kHeldPatchBytes);
    }
    EXPECT_GT(held, 0) << QJsonDocument(patches).toJson().constData();
    ASSERT_FALSE(patches.isEmpty());
    EXPECT_FALSE(patches.last().toObject().value(QStringLiteral("held")).toBool());
    EXPECT_TRUE(result.value(QStringLiteral("same")).toBool());
    EXPECT_EQ(result.value(QStringLiteral("l0")).toString(), QString(2000, QLatin1Char('x')) + QString::number(kChanges));
}

// A display that takes a large greeting at a steady pace, longer than the idle time-out, is not idle
// though the answer to a ping waits behind the greeting: it stays while it takes bytes.
TEST_F(Gateway, ADisplayTakingALargeGreetingSlowlyIsNotIdle)
{
    start(QStringLiteral("{}"), wideLabels());
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_Name"), QString(2000, QLatin1Char('x'))); });
    gateway->setIdleTimeoutMs(600);
    SilentWsPeer reader;
    ASSERT_TRUE(reader.open(gateway->wsPort()));
    QElapsedTimer clock;
    clock.start();
    qint64 taken = 0;
    bool open = true;
    while (open && clock.elapsed() < 2000) {
        spinFor(50);
        const qint64 n = reader.take(16 * 1024);
        open = n >= 0;
        taken += qMax<qint64>(0, n);
    }
    EXPECT_TRUE(open) << "cut after " << clock.elapsed() << " ms and " << taken << " bytes";
    EXPECT_GT(taken, 200 * 1024);
    EXPECT_FALSE(box.logged(QStringLiteral("nothing heard from it")));
}

// A WebSocket that is heard from not at all, not even by the answer every client gives to a
// ping, is closed after the idle time-out, with one line for its address; a display that
// only reads its patches and never sends anything answers the pings and stays.
TEST_F(Gateway, AWebSocketHeardFromNotAtAllIsClosedAndAReadingDisplayStays)
{
    start();
    gateway->setIdleTimeoutMs(400);
    WsClient display;
    ASSERT_TRUE(display.open(gateway->wsPort()));
    ASSERT_TRUE(display.waitCount("session", 1));
    SilentWsPeer gone[2];
    for (SilentWsPeer &peer : gone)
        ASSERT_TRUE(peer.open(gateway->wsPort()));
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 3; }));
    ASSERT_TRUE(waitFor([&]() { return gateway->openWsConnections() == 1; }, 10000));
    // Some idle time-outs more: the display is still served.
    spinFor(1500);
    EXPECT_EQ(gateway->openWsConnections(), 1);
    EXPECT_FALSE(display.closed);
    onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 41); });
    EXPECT_TRUE(waitFor([&]() {
        for (const QJsonValue &e : display.last("patch").value(QStringLiteral("elements")).toArray()) {
            if (e.toObject().value(QStringLiteral("id")).toString() == QLatin1String("num"))
                return e.toObject().value(QStringLiteral("value")).toInt() == 41;
        }
        return false;
    }));
    QStringList lines;
    for (const QString &line : box.logLines()) {
        if (line.contains(QStringLiteral("WS connection from 127.0.0.1 closed: nothing heard from it in 0.4 s")))
            lines.append(line);
    }
    EXPECT_EQ(lines.size(), 1) << box.logLines().join('\n').toStdString();

    // A python display that only listens stays as well.
    static const QString script = QStringLiteral(R"PY(
import asyncio, json, sys, time, websockets

async def main(url):
    async with websockets.connect(url, ping_interval=None) as ws:
        end = time.monotonic() + 2
        while time.monotonic() < end:
            try:
                await asyncio.wait_for(ws.recv(), 0.2)
            except asyncio.TimeoutError:
                pass
        print("open" if ws.open else "closed")

asyncio.run(main(sys.argv[1]))
)PY");
    int code = 0;
    bool missing = false;
    const QByteArray out = runWebSocketScript(script, gateway->wsPort(), &code, &missing);
    if (missing)
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    EXPECT_EQ(out.trimmed(), "open") << code;
}

// Input sent before a connection's screen is known waits in the order it came, whether or not
// it names its screen; past the bound it is refused with a toast and a line in the log.
TEST_F(Gateway, InputBeforeTheScreenKeepsItsOrderAndIsRefusedPastItsBound)
{
    start();
    QSemaphore held;
    WsClient client;
    ASSERT_TRUE(openBeforeTheBoot(&client, *gateway, engine, &held));
    const auto entry = [](int value, bool named) {
        return QByteArray(R"({"t":"enter","elementId":"num","until":1e300,)") + (named ? R"("screenId":"Main",)" : "")
               + R"("value":)" + QByteArray::number(value) + '}';
    };
    const int bound = NetGateway::kMaxEarlyMessages;
    for (int value = 1; value < bound; ++value)
        client.send(entry(value, value == bound - 1));
    client.send(entry(bound, false));
    client.send(entry(bound + 1, false));
    EXPECT_TRUE(client.waitCount("toast", 1));
    held.release();
    const auto value = [&]() {
        QVariant v;
        onEngine([&]() { v = engine->readTag(QStringLiteral("HMI_A")).value; });
        return v;
    };
    EXPECT_TRUE(waitFor([&]() { return value().toInt() == bound; })) << value().toString().toStdString();
    // Nothing that came before overtakes the last input taken.
    spinFor(300);
    EXPECT_EQ(value().toInt(), bound);
    ASSERT_EQ(client.count("toast"), 1);
    EXPECT_EQ(client.last("toast").value(QStringLiteral("text")).toString(),
              QStringLiteral("Input refused: %1 inputs wait for the screen to open").arg(bound));
    EXPECT_TRUE(box.logged(QStringLiteral("WS input from 127.0.0.1 refused: %1 inputs of net-1 wait for its screen already")
                               .arg(bound)));
}

namespace {

// A screen of labels with the values `value` gives, each element a new map.
Hmi::ViewSnapshot labelScreen(int count, quint64 viewId, const std::function<int(int)> &value)
{
    QVariantList elements;
    for (int i = 0; i < count; ++i) {
        elements.append(QVariantMap{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                                    {QStringLiteral("type"), QStringLiteral("Label")},
                                    {QStringLiteral("text"), QStringLiteral("\u00e9 %1").arg(value(i))},
                                    {QStringLiteral("value"), value(i)}});
    }
    Hmi::ViewSnapshot snapshot;
    snapshot.packOk = true;
    snapshot.viewId = viewId;
    snapshot.screen = {{QStringLiteral("screenId"), QStringLiteral("Main")}, {QStringLiteral("elements"), elements}};
    return snapshot;
}

QJsonArray patchElements(const QString &message, bool *delta)
{
    const QJsonObject patch = QJsonDocument::fromJson(message.toUtf8()).object();
    *delta = patch.value(QStringLiteral("delta")).toBool();
    return patch.value(QStringLiteral("elements")).toArray();
}

} // namespace

// A screen large enough to be encoded in parts: every element keeps its place,
// a delta carries exactly the elements whose text changed, and the full list
// equals the one a new builder writes.
TEST(PatchBuilderTest, LargeScreensKeepTheirOrderAndChangedElements)
{
    constexpr int kCount = 5003;
    Hmi::PatchBuilder builder;
    bool delta = true;
    const QJsonArray first = patchElements(builder.message(QStringLiteral("a"), labelScreen(kCount, 1, [](int i) { return i; }), false), &delta);
    EXPECT_FALSE(delta);
    ASSERT_EQ(first.size(), kCount);
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(first.at(i).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("e%1").arg(i));
        EXPECT_EQ(first.at(i).toObject().value(QStringLiteral("value")).toInt(), i);
    }

    // Every map is new; only every third element's value differs.
    const auto changed = [](int i) { return i % 3 == 0 ? i + 100000 : i; };
    const Hmi::ViewSnapshot second = labelScreen(kCount, 2, changed);
    const QJsonArray update = patchElements(builder.message(QStringLiteral("a"), second, false), &delta);
    EXPECT_TRUE(delta);
    ASSERT_EQ(update.size(), (kCount + 2) / 3);
    for (int n = 0; n < update.size(); ++n) {
        const QJsonObject element = update.at(n).toObject();
        EXPECT_EQ(element.value(QStringLiteral("id")).toString(), QStringLiteral("e%1").arg(3 * n));
        EXPECT_EQ(element.value(QStringLiteral("value")).toInt(), 3 * n + 100000);
        EXPECT_EQ(element.value(QStringLiteral("text")).toString(), QStringLiteral("\u00e9 %1").arg(3 * n + 100000));
    }

    Hmi::PatchBuilder fresh;
    EXPECT_EQ(builder.message(QStringLiteral("b"), second, false), fresh.message(QStringLiteral("b"), second, false));
}

// Clients that are sent patches now and then, each applying what it is sent, end with every element as
// the views show it: a delta carries all that changed since the client's own last patch, also an element
// that changed and changed back between, whether the engine told the changed positions of each revision
// or the builder compared the forms (a revision it did not see, a view without them).
TEST(PatchBuilderTest, AClientThatMissedPatchesEndsWithEveryValueOfTheView)
{
    constexpr int kCount = 600;
    constexpr int kSteps = 12;
    // Each step changes a share of the elements to one of four values, so that some return to an earlier one.
    std::vector<std::vector<int>> values(kSteps, std::vector<int>(kCount, 0));
    quint32 seed = 12345;
    for (int step = 1; step < kSteps; ++step) {
        values[step] = values[step - 1];
        for (int i = 0; i < kCount; ++i) {
            seed = seed * 1103515245u + 12345u;
            if ((seed >> 16) % 4 == 0)
                values[step][i] = int((seed >> 8) % 4);
        }
    }
    // The engine's forms of a step: revision by revision with the changed positions, but at steps 5 and 7
    // a revision the builder never saw came between (the changed positions are the last revision's
    // only: the even ones), and from step 9 on a view without forms.
    const auto view = [&](int step) {
        Hmi::ViewSnapshot snapshot = labelScreen(kCount, quint64(step + 1), [&](int i) { return values[step][i]; });
        if (step >= 9)
            return snapshot;
        Hmi::ElementTexts &texts = snapshot.screenTexts;
        for (const QVariant &element : snapshot.screen.value(QStringLiteral("elements")).toList()) {
            texts.ids.append(element.toMap().value(QStringLiteral("id")).toString());
            texts.elements.append(Hmi::elementText(element.toMap()));
        }
        texts.serial = 7;
        const bool skipped = step == 5 || step == 7;
        texts.revision = quint64(1 + step + (step >= 5) + (step >= 7));
        for (int i = 0; step > 0 && i < kCount; ++i) {
            if (values[step][i] != values[step - 1][i] && (!skipped || i % 2 == 0))
                texts.changed.append(i);
        }
        return snapshot;
    };
    // The steps each client is sent a patch at.
    const QMap<QString, QVector<int>> clients = {{"every", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                                 {"seldom", {0, 4, 11}},
                                                 {"late", {3, 6, 7, 10, 11}},
                                                 {"once", {0, 11}}};
    // What each client shows is checked against the view after every patch it is sent.
    QMap<QString, QHash<QString, QJsonObject>> shown;
    QMap<QString, QStringList> wrong;
    Hmi::PatchBuilder builder;
    for (int step = 0; step < kSteps; ++step) {
        const Hmi::ViewSnapshot snapshot = view(step);
        for (auto client = clients.begin(); client != clients.end(); ++client) {
            if (!client.value().contains(step))
                continue;
            bool delta = false;
            const QJsonArray elements = patchElements(builder.message(client.key(), snapshot, false), &delta);
            QHash<QString, QJsonObject> &state = shown[client.key()];
            if (!delta)
                state.clear();
            for (const QJsonValue &element : elements)
                state.insert(element.toObject().value(QStringLiteral("id")).toString(), element.toObject());
            int off = state.size() == kCount ? 0 : kCount;
            for (int i = 0; i < kCount && off < kCount; ++i) {
                const QJsonObject element = state.value(QStringLiteral("e%1").arg(i));
                const int expected = values[step][i];
                if (element.value(QStringLiteral("value")).toInt(-1) != expected
                    || element.value(QStringLiteral("text")).toString() != QStringLiteral("\u00e9 %1").arg(expected))
                    ++off;
            }
            if (off > 0)
                wrong[client.key()].append(QStringLiteral("step %1: %2 elements").arg(step).arg(off));
        }
    }
    for (auto client = clients.begin(); client != clients.end(); ++client)
        EXPECT_TRUE(wrong.value(client.key()).isEmpty())
            << client.key().toStdString() << " shows what the view does not: " << wrong.value(client.key()).join(", ").toStdString();
}

namespace {

// A crowd of one kind at one of the runtime's ports: its count, the loopback addresses it comes from and whether
// it is another account's; the peers' share of places where it is not the runtime's own.
struct CrowdRow
{
    const char *port;
    const char *kind;
    int count;
    const char *addresses;
    bool otherAccount;
    int share;
};

void PrintTo(const CrowdRow &row, std::ostream *out)
{
    *out << row.port << ' ' << row.kind << " x" << row.count << " from " << row.addresses
         << (row.otherAccount ? " (another account)" : " (this account)");
}

constexpr const char *kOneAddress = "127.0.0.2";
constexpr const char *kFourAddresses = "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5";

class Admission : public Gateway, public ::testing::WithParamInterface<CrowdRow>
{
protected:
    // What the runtime's own client of the row's port gets: every try in, as the IDE, the page and a display see.
    void expectTheOwnClientGetsIn(const CrowdRow &row, HmiFileTransfer &transfer, const QString &key)
    {
        if (QLatin1String(row.port) == QLatin1String("transfer")) {
            // The IDE waits 1.5 s for its record's answer; a crowd that held the place kept it out for seconds. A busy
            // IDE takes a moment to sign its record.
            const QString sent = box.path(QStringLiteral("sent.zip"));
            writeText(sent, QByteArray(3000, 'p'));
            for (int upload = 0; upload < 8; ++upload) {
                const QStringList out = runPackClient(
                    transfer.serverPort(),
                    {QJsonObject{{"connect", "a"}}, QJsonObject{{"sleep", 100}},
                     QJsonObject{{"info", QJsonObject{{"file", sent}, {"attr", 2}, {"key", key}}}},
                     QJsonObject{{"recv", 1}}, QJsonObject{{"took", true}}, QJsonObject{{"file", sent}, {"chunk", 512}},
                     QJsonObject{{"frame", 0x24}, {"payload", ""}, {"badcheck", false}}, QJsonObject{{"recv", 1}}});
                EXPECT_EQ(out.value(0), packAckHex(0x21, 0)) << upload << ": " << out.join(' ').toStdString();
                ASSERT_TRUE(out.value(1).startsWith(QLatin1String("took "))) << upload << ": " << out.join(' ').toStdString();
                EXPECT_LT(out.value(1).mid(5).toInt(), 1500) << upload << ": " << out.value(1).toStdString();
                EXPECT_EQ(out.value(out.size() - 1), packAckHex(0x24, 0)) << upload;
            }
        } else if (QLatin1String(row.port) == QLatin1String("http")) {
            for (int i = 0; i < 12; ++i)
                EXPECT_EQ(httpRequest(port, "/api/health").code(), 200) << i;
            // The page loads in Chromium and shows the value.
            QString why;
            if (!WebPagePeer::available(&why)) {
                ADD_FAILURE() << "no page peer: " << why.toStdString();
                return;
            }
            serveTheRuntimesPage();
            onEngine([this]() { engine->tagBus().set(QStringLiteral("HMI_A"), 77); });
            const auto idle = []() { QCoreApplication::processEvents(); };
            WebPagePeer page;
            EXPECT_TRUE(page.open(port, idle));
            EXPECT_EQ(page.command("wait num 77.0 60000", 70000, idle), "ok");
        } else {
            for (int i = 0; i < 3; ++i) {
                WsClient own;
                EXPECT_TRUE(own.open(gateway->wsPort())) << i;
                EXPECT_TRUE(own.waitCount("hello", 1)) << i << ' ' << own.socket.closeReason().toStdString();
            }
        }
    }
};

} // namespace

// Each crowd takes places at one port; whatever it holds, the runtime's own client gets in.
TEST_P(Admission, TheRuntimesOwnClientGetsInBesideACrowd)
{
    const CrowdRow row = GetParam();
    const QuorvantisTest::OtherAccount other;
    if (row.otherAccount && !other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    const bool display = QLatin1String(row.kind) == QLatin1String("keeper") || QLatin1String(row.kind) == QLatin1String("polling");
    if (display && !runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    // The page learns the WebSocket port from runtime.json.
    portsFromRuntime = true;
    start(QStringLiteral(R"({"display":{"network":{"connectionsPerPeer":%1,"httpPort":%2,"wsPort":%3}}})")
              .arg(row.share)
              .arg(freePort())
              .arg(freePort()));
    const QString key = QStringLiteral("k3y-of-the-table");
    HmiFileTransfer transfer;
    transfer.setTargetPath(box.path(QStringLiteral("slot/HMI")));
    transfer.setTransferKey(key.toUtf8());
    ASSERT_TRUE(transfer.listen(freePort()));
    const QLatin1String portName(row.port);
    const quint16 crowdPort = portName == QLatin1String("transfer") ? transfer.serverPort()
                              : portName == QLatin1String("http")   ? port
                                                                    : gateway->wsPort();
    QProcess crowd;
    QString script = QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/crowd_peer.py");
    // The other account may not reach the checkout: it runs a copy of the script in a folder of its own.
    std::unique_ptr<QuorvantisTest::OtherAccountFolder> reachable;
    if (row.otherAccount) {
        reachable = std::make_unique<QuorvantisTest::OtherAccountFolder>(other);
        script = reachable->copy(script, QStringLiteral("crowd_peer.py"));
        ASSERT_TRUE(reachable->problem().isEmpty()) << reachable->problem().toStdString();
    }
    const QStringList arguments{script, QString::number(crowdPort), QLatin1String(row.kind), QString::number(row.count),
                                QLatin1String(row.addresses)};
    if (row.otherAccount)
        other.start(&crowd, QStringLiteral("/usr/bin/python3"), arguments);
    else
        crowd.start(QStringLiteral("/usr/bin/python3"), arguments);
    QByteArray told;
    const bool held = waitFor([&]() {
        told += crowd.readAllStandardOutput();
        return told.contains("held") || crowd.state() == QProcess::NotRunning;
    }, 60000) && told.contains("held");
    if (held)
        expectTheOwnClientGetsIn(row, transfer, key);
    crowd.closeWriteChannel();
    if (!waitFor([&]() { return crowd.state() == QProcess::NotRunning; }, 20000))
        crowd.kill();
    crowd.waitForFinished(5000);
    told += crowd.readAllStandardOutput();
    EXPECT_TRUE(held) << told.constData() << crowd.readAllStandardError().constData();
    // However many connections the crowd opened, the log tells a few lines of each of its addresses and kinds.
    const QStringList addresses = QString::fromLatin1(row.addresses).split(QLatin1Char(','));
    const auto ofTheCrowd = [&addresses](const QString &line) {
        return std::any_of(addresses.cbegin(), addresses.cend(),
                           [&line](const QString &address) { return line.contains(address + QLatin1Char(':')) || line.contains(address + QLatin1Char(' ')); });
    };
    const QStringList lines = box.logLines();
    EXPECT_LE(std::count_if(lines.cbegin(), lines.cend(), ofTheCrowd), 12 * addresses.size())
        << told.constData() << lines.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    EveryPortAndPeerKind, Admission,
    ::testing::Values(CrowdRow{"transfer", "asking", 4, kOneAddress, true, 16},
                      CrowdRow{"transfer", "knock", 8, kFourAddresses, true, 16},
                      CrowdRow{"transfer", "asking", 8, kFourAddresses, false, 16},
                      CrowdRow{"transfer", "silent", 40, kFourAddresses, true, 16},
                      CrowdRow{"transfer", "half-frame", 8, kOneAddress, true, 16},
                      CrowdRow{"transfer", "forged", 8, kFourAddresses, true, 16},
                      CrowdRow{"http", "half-http", 16, kOneAddress, true, 16},
                      CrowdRow{"http", "silent", 16, kFourAddresses, true, 16},
                      CrowdRow{"http", "half-http", 64, kFourAddresses, true, 64},
                      CrowdRow{"http", "half-http", 16, kOneAddress, false, 16},
                      CrowdRow{"ws", "keeper", 16, kOneAddress, true, 16},
                      CrowdRow{"ws", "keeper", 64, kFourAddresses, true, 64},
                      CrowdRow{"ws", "polling", 16, kFourAddresses, true, 16},
                      CrowdRow{"ws", "half-ws", 16, kOneAddress, true, 16},
                      CrowdRow{"ws", "silent", 16, kFourAddresses, true, 16},
                      CrowdRow{"ws", "half-ws", 16, kOneAddress, false, 16}));

namespace {

// A crowd of other hosts at one of the display ports, each within its share, beside a site's displays behind
// one address, and what a new host then gets: the crowd's hosts (IPv6 ones each its own /64 of one /56, or each
// its own /56 of one /48; IPv4 ones of one network), the site's displays, and how many of the new host's tries
// get in.
struct HostCrowdRow
{
    const char *name;
    const char *port;
    const char *kind;
    int count;
    bool ipv6;
    int siteDisplays;
    int tries;
    int getIn;
    bool sitesOfOneOrganisation = false;
    // The crowd's hosts each in a /48 of its own, all of one /32; the new host of another /32.
    bool organisationsOfOneProvider = false;
};

void PrintTo(const HostCrowdRow &row, std::ostream *out)
{
    *out << row.name;
}

class HostCrowd : public Gateway, public ::testing::WithParamInterface<HostCrowdRow>
{
protected:
    static QStringList crowdAddresses(const HostCrowdRow &row)
    {
        QStringList addresses;
        for (int i = 0; i < row.count; ++i)
            addresses << (row.organisationsOfOneProvider ? QStringLiteral("2001:db8:%1::2").arg(0x100 + i, 0, 16)
                          : row.sitesOfOneOrganisation   ? QStringLiteral("2001:db8:1:%1::2").arg((i + 1) << 8, 0, 16)
                          : row.ipv6             ? QStringLiteral("2001:db8:1:1%1::2").arg(i, 2, 16, QLatin1Char('0'))
                                                 : QStringLiteral("192.0.2.%1").arg(10 + i));
        return addresses;
    }
    static QString site(const HostCrowdRow &row)
    {
        return row.ipv6 ? QStringLiteral("2001:db8:2::2") : QStringLiteral("192.0.2.200");
    }
    static QString newHost(const HostCrowdRow &row)
    {
        return row.organisationsOfOneProvider ? QStringLiteral("3fff::2")
               : row.ipv6                     ? QStringLiteral("2001:db8:3::2")
                                              : QStringLiteral("192.0.2.250");
    }
    // Starts a crowd_peer.py on the other hosts and waits until it holds its connections.
    bool startCrowd(const QuorvantisTest::OtherHosts &hosts, QProcess *crowd, const QString &kind, int count,
                    const QStringList &from, const QString &runtime, quint16 port, QByteArray *told)
    {
        hosts.start(crowd, QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/crowd_peer.py"), QString::number(port), kind,
                     QString::number(count), from.join(QLatin1Char(',')), runtime});
        return waitFor([&]() {
            *told += crowd->readAllStandardOutput();
            return told->contains("held") || crowd->state() == QProcess::NotRunning;
        }, 60000) && told->contains("held");
    }
    static void endCrowd(QProcess *crowd, QByteArray *told)
    {
        crowd->closeWriteChannel();
        if (!waitFor([&]() { return crowd->state() == QProcess::NotRunning; }, 20000))
            crowd->kill();
        crowd->waitForFinished(5000);
        *told += crowd->readAllStandardOutput();
    }
};

} // namespace

// Every place taken by a crowd of hosts: a site's displays behind one address are kept, a /56 of many /64s and a
// /48 of many /56s are each one network that gives a new host a place, IPv4 hosts each within its share keep theirs, and requests not come whole
// yield to a new host's however young they are kept.
TEST_P(HostCrowd, ANewHostBesideACrowdOfOnePlace)
{
    const HostCrowdRow row = GetParam();
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QuorvantisTest::runInPrivateNetwork((std::string(test->test_suite_name()) + '.' + test->name()).c_str());
        return;
    }
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    const QStringList crowdFrom = crowdAddresses(row);
    const QuorvantisTest::OtherHosts hosts(crowdFrom + QStringList{site(row), newHost(row)});
    ASSERT_TRUE(hosts.problem().isEmpty()) << hosts.problem().toStdString();
    const QString runtime = QLatin1String(row.ipv6 ? QuorvantisTest::OtherHosts::kTestV6 : QuorvantisTest::OtherHosts::kTestV4);
    start(QStringLiteral(R"({"display":{"network":{"bind":"%1","connectionsPerPeer":16}}})").arg(row.ipv6 ? "::" : "0.0.0.0"));
    const bool ws = QLatin1String(row.port) == QLatin1String("ws");
    const quint16 crowdPort = ws ? gateway->wsPort() : port;

    QProcess siteDisplays;
    QByteArray siteTold;
    if (row.siteDisplays > 0) {
        ASSERT_TRUE(startCrowd(hosts, &siteDisplays, QStringLiteral("keeper"), row.siteDisplays, {site(row)}, runtime,
                               crowdPort, &siteTold))
            << siteTold.constData() << siteDisplays.readAllStandardError().constData();
    }
    QProcess crowd;
    QByteArray crowdTold;
    const bool held =
        startCrowd(hosts, &crowd, QLatin1String(row.kind), row.count, crowdFrom, runtime, crowdPort, &crowdTold);
    QByteArray probed;
    if (held) {
        QProcess probe;
        hosts.start(&probe, QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/host_probe.py"), QLatin1String(row.port),
                     runtime, QString::number(crowdPort), newHost(row), QString::number(row.tries)});
        waitFor([&]() { return probe.state() == QProcess::NotRunning; }, 120000);
        probed = probe.readAllStandardOutput() + probe.readAllStandardError();
    }
    endCrowd(&crowd, &crowdTold);
    ASSERT_TRUE(held) << crowdTold.constData() << crowd.readAllStandardError().constData();
    if (ws) {
        EXPECT_TRUE(probed.contains("greeted=" + QByteArray::number(row.getIn) + '\n')) << probed.constData();
    } else {
        const QByteArray answered = QByteArray("200,").repeated(row.tries).chopped(1);
        EXPECT_TRUE(probed.contains("codes=" + answered + '\n')) << probed.constData();
    }
    if (row.siteDisplays > 0) {
        endCrowd(&siteDisplays, &siteTold);
        EXPECT_TRUE(siteTold.contains("opened=" + QByteArray::number(row.siteDisplays) + " closed=0")) << siteTold.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnePlace, HostCrowd,
    ::testing::Values(HostCrowdRow{"displays of 54 /64s of one /56 and a site's 10: a new host's 5 get in", "ws", "keeper", 54,
                                   true, 10, 5, 5},
                      HostCrowdRow{"displays of 64 /56s of one /48: a new host's 5 get in", "ws", "keeper", 64, true, 0, 5,
                                   5, true},
                      HostCrowdRow{"displays of 64 /48s of one /32: a new host of another /32's 5 get in", "ws", "keeper", 64,
                                   true, 0, 5, 5, false, true},
                      HostCrowdRow{"displays of 60 IPv4 hosts and a site's 4: the site keeps them, a new host waits", "ws",
                                   "keeper", 60, false, 4, 3, 0},
                      HostCrowdRow{"64 IPv4 hosts each keeping a request young: a new host's 12 are answered", "http",
                                   "young-http", 64, false, 0, 12, 12}));

namespace {

// Where one local account's displays come from: the address they open to and the addresses they open from, in turn.
struct AccountDisplays
{
    const char *to;
    const char *from;
};

// Four local accounts, each with seventeen displays that open again whenever the runtime closes one, hold every
// place of the display port but the own account's; a fifth account's two displays then try to get in. The accounts
// are uids that no entry of the password database names: their processes and sockets are theirs all the same.
struct AccountCrowdRow
{
    const char *name;
    const char *bind;
    AccountDisplays crowd[4];
    AccountDisplays fifth;
};

void PrintTo(const AccountCrowdRow &row, std::ostream *out)
{
    *out << row.name;
}

class AccountCrowd : public Gateway, public ::testing::WithParamInterface<AccountCrowdRow>
{
protected:
    static constexpr uint kFirstUid = 61001;

    // A script of the test data run as uid, its source given on the command line: no folder of the checkout
    // need be open to the account.
    static void startAs(uint uid, QProcess *process, const char *script, const QStringList &arguments)
    {
        QFile source(QStringLiteral(QUORVANTIS_SOURCE_DIR "/palisade/tests/data/") + QLatin1String(script));
        const QString text = source.open(QIODevice::ReadOnly) ? QString::fromUtf8(source.readAll()) : QString();
        QuorvantisTest::OtherAccount(uid).start(process, QStringLiteral("/usr/bin/python3"),
                                                QStringList{QStringLiteral("-c"), text} + arguments);
    }
    static QStringList addressesOf(const char *from)
    {
        const QString text = QLatin1String(from);
        if (!text.endsWith(QLatin1String("+")))
            return text.split(QLatin1Char(','));
        // "127.0.0.2+": one address a display, from that one on.
        QStringList addresses;
        const QString first = text.chopped(1);
        const int last = first.section(QLatin1Char('.'), 3).toInt();
        for (int i = 0; i < 17; ++i)
            addresses << first.section(QLatin1Char('.'), 0, 2) + QLatin1Char('.') + QString::number(last + i);
        return addresses;
    }
};

} // namespace

TEST_P(AccountCrowd, AFifthAccountGetsInAtTheTotal)
{
    const AccountCrowdRow row = GetParam();
    if (!QuorvantisTest::insidePrivateNetwork()) {
        const QString refusal = QuorvantisTest::privateNetworkRefusal();
        if (!refusal.isEmpty())
            QUORVANTIS_MISSING_PEER(refusal.toStdString());
        const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
        QuorvantisTest::runInPrivateNetwork((std::string(test->test_suite_name()) + '.' + test->name()).c_str());
        return;
    }
    const QuorvantisTest::OtherAccount first(kFirstUid);
    if (!first.available())
        QUORVANTIS_MISSING_PEER(first.problem().toStdString());
    if (!runPython(QStringLiteral("import websockets")))
        QUORVANTIS_MISSING_PEER("python3-websockets is not installed");
    start(QStringLiteral(R"({"display":{"network":{"bind":"%1","connectionsPerPeer":16}}})").arg(QLatin1String(row.bind)));
    const QString wsPort = QString::number(gateway->wsPort());

    QProcess crowds[4];
    QByteArray told[4];
    bool held = true;
    for (int i = 0; i < 4 && held; ++i) {
        startAs(kFirstUid + i, &crowds[i], "crowd_peer.py",
                {wsPort, QStringLiteral("keeper"), QStringLiteral("17"), addressesOf(row.crowd[i].from).join(QLatin1Char(',')),
                 QLatin1String(row.crowd[i].to)});
        held = waitFor([&]() {
            told[i] += crowds[i].readAllStandardOutput();
            return told[i].contains("held") || crowds[i].state() == QProcess::NotRunning;
        }, 60000) && told[i].contains("held");
        if (!held)
            ADD_FAILURE() << "uid " << kFirstUid + i << ": " << told[i].constData() << crowds[i].readAllStandardError().constData();
    }
    QByteArray probed;
    if (held) {
        EXPECT_GE(gateway->openWsConnections(), NetGateway::kMaxWsConnections - 1);
        QProcess probe;
        startAs(kFirstUid + 4, &probe, "host_probe.py",
                {QStringLiteral("ws"), QLatin1String(row.fifth.to), wsPort, QLatin1String(row.fifth.from), QStringLiteral("2")});
        waitFor([&]() { return probe.state() == QProcess::NotRunning; }, 60000);
        probed = probe.readAllStandardOutput() + probe.readAllStandardError();
    }
    for (int i = 0; i < 4; ++i) {
        crowds[i].closeWriteChannel();
        if (!waitFor([&]() { return crowds[i].state() == QProcess::NotRunning; }, 20000))
            crowds[i].kill();
        crowds[i].waitForFinished(5000);
    }
    ASSERT_TRUE(held);
    // Each of its two takes the least used place of an account holding the most, which holds far more than it.
    EXPECT_TRUE(probed.contains("greeted=2\n")) << probed.constData();
}

INSTANTIATE_TEST_SUITE_P(
    FourAccounts, AccountCrowd,
    ::testing::Values(
        AccountCrowdRow{"four accounts' displays from 127.0.0.1: a fifth account's two get in", "127.0.0.1",
                        {{"127.0.0.1", "127.0.0.1"}, {"127.0.0.1", "127.0.0.1"}, {"127.0.0.1", "127.0.0.1"},
                         {"127.0.0.1", "127.0.0.1"}},
                        {"127.0.0.1", "127.0.0.1"}},
        AccountCrowdRow{"four accounts' displays from 127.0.0.x and ::1 on both stacks: a fifth account's two get in", "::",
                        {{"127.0.0.1", "127.0.0.2+"}, {"::1", "::1"}, {"127.0.0.1", "127.0.0.1,127.0.0.40"},
                         {"::1", "::1"}},
                        {"::1", "::1"}}));

// Connections reset before the gateway took them name no peer: none holds a place or is told without its
// address, and a page is served after them.
TEST_F(Gateway, ConnectionsResetBeforeTheyWereTakenHoldNothing)
{
    start(QStringLiteral("{}"));
    for (const int listening : {gateway->httpPort(), gateway->wsPort()}) {
        SCOPED_TRACE(listening);
        for (int i = 0; i < 20; ++i) {
            const int fd = connectAtOnce(listening, QByteArrayLiteral("GET / HTTP/1.1\r\nHost: x\r\n"));
            ASSERT_GE(fd, 0);
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(fd);
        }
        spinFor(200);
        EXPECT_EQ(gateway->openHttpConnections(), 0);
        EXPECT_EQ(gateway->openWsConnections(), 0);
        for (const QString &line : box.logLines())
            EXPECT_FALSE(line.contains(QLatin1String("from  ")) || line.contains(QLatin1String("from :"))
                         || line.contains(QLatin1String(" :0 ")))
                << line.toStdString();
    }
    EXPECT_EQ(httpRequest(port, "/").code(), 200);
}
