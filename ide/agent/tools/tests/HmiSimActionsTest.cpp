// The HMI simulation actions of the Command tool against the real palisade,
// started with "--sim" by the HMI's own simulation start on free loopback
// ports; the gateway's address comes from the HMI's runtime settings.
#include "ProjectToolsFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <agent/tools/command/HmiSimCommandActions.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/tests/HmiTransferSupport.h>
#include <frames/tests/ModalAnswerer.h>
#include <online/link/tests/SimulatorInstall.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QTcpServer>
#include <QTcpSocket>

#include <signal.h>

#include <PrintQt.h>

namespace {

// Message boxes close; the download dialog runs.
void closeMessageBoxes(QWidget *widget)
{
    // The cast gives null for any other kind of window, so the download dialog is left to finish
    // its work.
    if (qobject_cast<ModernMessageBox *>(widget))
        widget->close();
}

// The count includes HMI_Run, which always comes first: tagList(120) gives HMI_Run and HMI_T001 to
// HMI_T119. The numbers are padded to three digits, so tag 5 is HMI_T005.
QJsonArray tagList(int count)
{
    QJsonArray tags{QJsonObject{{"id", "HMI_Run"}, {"type", "INT"}, {"kind", "internal"}}};
    for (int i = 1; i < count; ++i)
        tags.append(QJsonObject{{"id", QStringLiteral("HMI_T%1").arg(i, 3, 10, QLatin1Char('0'))}, {"type", "INT"}, {"kind", "internal"}});
    return tags;
}

// The content of a page as the Write tool takes it; an empty element list is allowed.
QJsonObject screen(const QString &id, const QJsonArray &elements)
{
    return QJsonObject{{"screenId", id}, {"kind", "page"}, {"width", 800}, {"height", 480}, {"elements", elements}};
}

// Runs the Command tool's HMI actions on PLC_0's HMI. Tests that call simulate() have a real child
// process, whose id is kept so that TearDown can end it; the others put a small TCP server, or
// nothing at all, at the HMI's runtime port.
class HmiSimActions : public ProjectToolsFixture
{
protected:
    // The base comes first because it provides temp and the project. The key file has to exist
    // before its path is handed on, and the transfer port is picked afresh for each test.
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        transferPort = freePort();
        keyFile = temp.path() + QStringLiteral("/private.ini");
        writePrivateSettings(keyFile, "0123456789abcdef0123456789abcdef", transferPort);
        HmiManagerFrame::setTransferKeyFile(keyFile);
    }
    // Runs after a fatal failure too, so the simulation does not outlive its test. The key file
    // setting is static and would go on naming a file of this test's temporary folder.
    void TearDown() override
    {
        // With 0 the signal would go to the test's own process group, and with a negative number
        // to other processes, so nothing is sent unless a start was captured.
        if (pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        HmiManagerFrame::setTransferKeyFile(QString());
        ProjectToolsFixture::TearDown();
    }

    // The action and the root are inserted last and replace any in the arguments, so each command
    // goes to PLC_0's HMI.
    QJsonObject command(const char *action, QJsonObject arguments = {})
    {
        arguments.insert("action", action);
        arguments.insert("hmi_root", "PLC_0/HMI");
        return call("Command", arguments);
    }

    // The HMI of PLC_0 with 120 tags, a button that sets Run and a second screen, simulated.
    void simulate()
    {
        // The tags are written before the screens, because the button's action names HMI_Run. The
        // content goes in as JSON text, not as an object.
        QJsonObject written = call("Write", {{"path", "PLC_0/HMI/tags"},
                                             {"content", compactJson(QJsonObject{{"tags", tagList(120)}})}});
        ASSERT_TRUE(written.value("ok").toBool()) << compactJson(written).toStdString();
        // A click writes 1 to HMI_Run, which is how a test can see from the tag values that the
        // click arrived.
        const QJsonArray home{QJsonObject{{"id", "start"},
                                          {"type", "Button"},
                                          {"x", 10}, {"y", 10}, {"w", 120}, {"h", 40},
                                          {"props", QJsonObject{{"text", "Start"}}},
                                          {"actions", QJsonArray{QJsonObject{{"event", "click"}, {"cmd", "write"}, {"var", "HMI_Run"}, {"value", 1}}}}}};
        for (const auto &page : {std::make_pair(QStringLiteral("Home"), home), std::make_pair(QStringLiteral("Second"), QJsonArray{})}) {
            written = call("Write", {{"path", "PLC_0/HMI/screens/" + page.first},
                                     {"content", compactJson(screen(page.first, page.second))}});
            ASSERT_TRUE(written.value("ok").toBool()) << compactJson(written).toStdString();
        }
        // Kept in a member because the process, its ports and its log are used long after this
        // function returns.
        environment = std::make_unique<SimulationEnvironment>(temp.path() + "/sim", idlePack(temp.path() + "/idle"));
        hmiTestContent(hmi->store).runtime.runtimeHost = QString();
        // The tool takes the gateway's port from these settings, so they must name the port the
        // environment reserved.
        hmiTestContent(hmi->store).runtime.runtimeHttpPort = environment->httpPort;
        QString error;
        {
            // Both helpers act during the start only. They end with this block, so later message
            // boxes and processes are not touched.
            StartedPidCapture capture;
            ModalAnswerer answerer(closeMessageBoxes);
            const bool started = hmi->startLocalSimulation(&error);
            // Taken before the assertion, so TearDown can end the process even when the start
            // reports a failure.
            pid = capture.pid();
            // The message joins the start's own error with the texts of the dialogs met on the
            // way, which often hold the actual reason.
            ASSERT_TRUE(started) << (QStringList(error) + answerer.texts).join('\n').toStdString();
        }
        // A started process does not answer at once, so this polls for up to 30 seconds until the
        // gateway names Home as its first screen. On a timeout the log is printed. The assertion
        // leaves simulate() alone, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] {
            return gatewayJson(environment->httpPort, "/api/index").value("startupScreenId") == QLatin1String("Home");
        }, 30000)) << readText(environment->log).toStdString();
    }

    QString keyFile;
    int transferPort = 0;
    // 0 while no process has been started.
    qint64 pid = 0;
    // Null until simulate() has run; the tests read its ports and log.
    std::unique_ptr<SimulationEnvironment> environment;
};

// A runtime port past 65535 kept from the project's runtime.json is told by its reason, not taken for an idle
// simulation.
TEST_F(HmiSimActions, ARuntimePortPastTheLastIsToldByItsReason)
{
    // Set straight in the store, as a value loaded from a file would be. A port has 16 bits, so
    // 70000 cannot be connected to.
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = 70000;
    for (const char *action : {"hmi_runtime_env", "hmi_snapshot"}) {
        const QJsonObject answer = command(action);
        EXPECT_FALSE(answer.value("ok").toBool()) << action;
        EXPECT_EQ(answer.value("error"), "hmi_port_invalid") << compactJson(answer).toStdString();
        EXPECT_EQ(answer.value("message"), "The HMI's runtime HTTP port 70000 is past 65535: no simulation answers on it.")
            << compactJson(answer).toStdString();
    }
}

TEST_F(HmiSimActions, TheModelReadsAndOperatesTheSimulation)
{
    // A free port has no listener, so the connection is refused. For hmi_runtime_env this is a
    // valid answer with the state idle, while hmi_snapshot, which needs values, fails.
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = freePort();
    const QJsonObject idle = command("hmi_runtime_env");
    EXPECT_TRUE(idle.value("ok").toBool());
    EXPECT_EQ(idle.value("state"), "idle");
    EXPECT_EQ(idle.value("note"), "HMI simulation is idle. Use ask_user(offer_hmi_simulate=true, hmi_root=PLC_0/HMI) so "
                                  "the user starts palisade --sim, then call hmi_runtime_env again.");
    EXPECT_TRUE(idle.value("detail").toString().contains("refused")) << compactJson(idle).toStdString();
    EXPECT_EQ(command("hmi_snapshot").value("error"), "hmi_sim_idle");

    ASSERT_NO_FATAL_FAILURE(simulate());
    const QJsonObject reachable = command("hmi_runtime_env");
    EXPECT_EQ(reachable.value("state"), "sim");
    // The WebSocket port comes from the gateway's health answer and has to be the one the process
    // was started with.
    EXPECT_EQ(reachable.value("health").toObject().value("wsPort"), environment->wsPort) << compactJson(reachable).toStdString();

    const QJsonObject snapshot = command("hmi_snapshot");
    ASSERT_TRUE(snapshot.value("ok").toBool()) << compactJson(snapshot).toStdString();
    // 120 tags exist, but a snapshot without a filter stops at 80 values.
    EXPECT_EQ(snapshot.value("values").toArray().size(), 80);
    EXPECT_EQ(snapshot.value("currentScreenId"), "Home");
    ASSERT_EQ(snapshot.value("elements").toArray().size(), 1) << compactJson(snapshot).toStdString();
    EXPECT_EQ(snapshot.value("elements").toArray().first().toObject().value("id"), "start");
    // Named tags are looked up by id and the blank name is dropped, which leaves two.
    const QJsonArray two = command("hmi_snapshot", {{"include_tags", QJsonArray{"HMI_Run", "HMI_T005", " "}}}).value("values").toArray();
    ASSERT_EQ(two.size(), 2);
    // The default of -1 keeps a missing value from passing as 0. It also fixes the state before
    // the click, which later turns it to 1.
    EXPECT_EQ(two.first().toObject().value("v").toInt(-1), 0);

    // Writes in any spelling are refused before anything reaches the gateway.
    for (const char *write : {"Write", " WRITE ", "write_tag"}) {
        const QJsonObject refused = command("hmi_interact", {{"event", write}, {"element_id", "start"}});
        EXPECT_EQ(refused.value("error"), "direct_write_forbidden") << write;
    }
    // The log has no network channel yet, so the refusals came before any connection. This has to
    // be checked before the first accepted click, which opens one.
    EXPECT_EQ(countOf(environment->log, "ch=net-"), 0) << readText(environment->log).toStdString();
    // The event name is accepted in any case here, and no screen is given, so the tool has to fill
    // it in.
    const QJsonObject clicked = command("hmi_interact", {{"event", "Click"}, {"element_id", "start"}});
    ASSERT_TRUE(clicked.value("ok").toBool()) << compactJson(clicked).toStdString();
    EXPECT_EQ(clicked.value("screen_id"), "Home") << "the screen of the runtime's hello";
    QJsonObject after;
    // The answer to the click does not wait for the tag to change, so the snapshot is repeated
    // until the button's 1 shows up, for at most 10 seconds.
    EXPECT_TRUE(waitFor([&] {
        after = command("hmi_snapshot", {{"include_tags", QJsonArray{"HMI_Run"}}});
        return after.value("values").toArray().first().toObject().value("v").toInt() == 1;
    }, 10000)) << compactJson(after).toStdString();

    const QJsonObject moved = command("hmi_interact", {{"event", "goto"}, {"screen_id", "Second"}});
    ASSERT_TRUE(moved.value("ok").toBool()) << compactJson(moved).toStdString();
    // Exactly one change to Second in the log: the jump arrived and was not sent twice.
    EXPECT_TRUE(waitFor([&] { return countOf(environment->log, "-> Second") == 1; }, 10000));
    // A jump needs a screen and any element event needs an element; each is refused under its own
    // error code.
    EXPECT_EQ(command("hmi_interact", {{"event", "goto"}}).value("error"), "missing_screen_id");
    EXPECT_EQ(command("hmi_interact", {{"event", "press"}}).value("error"), "missing_element_id");
}

TEST_F(HmiSimActions, AGatewayThatNeverGreetsFailsWithTheUrlTried)
{
    // An HTTP peer that answers the health request with an HTTP port only, and a WebSocket port that never greets.
    QTcpServer http;
    // The system completes the TCP connection for a listening socket, but nobody answers the
    // WebSocket handshake, so the client has to give up by itself.
    QTcpServer silent;
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // These handlers run on the test's own thread, so they are served while the command below
    // processes events. Blocking that thread inside the tool would leave the health request
    // unanswered.
    QObject::connect(&http, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = http.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, &silent] {
            socket->readAll();
            // No wsPort is given, so the tool takes the HTTP port plus one. With the silent server
            // on 40001 the body says 40000, and the tool tries 40001.
            const QByteArray body = compactJson(QJsonObject{{"httpPort", int(silent.serverPort()) - 1}}).toUtf8();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                          + QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
        });
    });
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = http.serverPort();
    const QJsonObject failed = command("hmi_interact", {{"event", "click"}, {"element_id", "start"}});
    EXPECT_EQ(failed.value("error"), "ws_failed") << compactJson(failed).toStdString();
    // The hint carries the address derived from the health answer, not the HTTP port in the
    // settings.
    EXPECT_EQ(failed.value("hint"), QStringLiteral("Tried ws://127.0.0.1:%1/.").arg(silent.serverPort()));
}

// Until the network side logs in, a simulation that requires a login refuses the tag list: the
// snapshot fails with the runtime's reason and what the user can do, and reads once logged in.
TEST_F(HmiSimActions, ASimulationThatRequiresALoginFailsTheSnapshotUntilTheLogin)
{
    HmiUser op;
    op.id = QStringLiteral("op");
    op.level = 3;
    op.pinHash = hmiMakeSecretHash(QStringLiteral("1234"));
    // The user and the login rule must be in the store before simulate(), which starts the process
    // from it.
    hmiTestContent(hmi->store).users = {op};
    hmiTestContent(hmi->store).userSettings.requireLogin = true;
    ASSERT_NO_FATAL_FAILURE(simulate());
    // The health request is answered without a login, so the simulation still counts as running.
    EXPECT_EQ(command("hmi_runtime_env").value("state"), "sim");

    const QJsonObject refused = command("hmi_snapshot");
    EXPECT_FALSE(refused.value("ok").toBool(true)) << compactJson(refused).toStdString();
    EXPECT_EQ(refused.value("error"), "login_required");
    EXPECT_EQ(refused.value("message"), "The HMI simulation requires a login: palisade answered /api/tags with \"login required\".");
    EXPECT_EQ(refused.value("hint"), QStringLiteral("Ask the user to log in on the simulation's page at http://127.0.0.1:%1, or to "
                                                    "clear \"Require login\" in the HMI's user settings and simulate again; "
                                                    "then retry.")
                                         .arg(environment->httpPort));
    // A refusal must not look like a simulation without tags, so there is no values key at all.
    EXPECT_FALSE(refused.contains("values"));

    // The login is sent by the test, yet the tool's next request is accepted: it holds for the
    // gateway's network side as a whole and not for one connection. The PIN is the one hashed
    // above.
    ASSERT_TRUE(gatewayJson(environment->httpPort, "/api/login", R"({"user":"op","pin":"1234"})").value("ok").toBool());
    const QJsonObject snapshot = command("hmi_snapshot");
    ASSERT_TRUE(snapshot.value("ok").toBool()) << compactJson(snapshot).toStdString();
    EXPECT_EQ(snapshot.value("values").toArray().size(), 80);
}

// Whatever request of an action the gateway refuses, the action fails with the gateway's reason.
TEST_F(HmiSimActions, AnyRefusedRequestFailsTheActionWithTheGatewaysReason)
{
    // One canned HTTP reply, the action that receives it and the error and message the action has
    // to give.
    struct Case
    {
        const char *action;
        QJsonObject arguments;
        QByteArray statusLine;
        QByteArray body;
        const char *error;
        QString message;
    };
    // The reason names /api/health for each of the three actions, since that is the first request
    // they make.
    const QString login = "The HMI simulation requires a login: palisade answered /api/health with \"login required\".";
    // In the last case "[1]" is well-formed JSON but not an object, and is reported as invalid
    // although the status is 200. Other refusals keep the status and the gateway's own text, as in
    // "HTTP 500: engine busy".
    const QList<Case> cases = {
        {"hmi_runtime_env", {}, "401 Unauthorized", R"({"error":"login required","ok":false})", "login_required", login},
        {"hmi_snapshot", {}, "401 Unauthorized", R"({"error":"login required","ok":false})", "login_required", login},
        {"hmi_interact", {{"event", "click"}, {"element_id", "start"}}, "401 Unauthorized",
         R"({"error":"login required","ok":false})", "login_required", login},
        {"hmi_snapshot", {}, "500 Internal Server Error", R"({"error":"engine busy","ok":false})", "hmi_runtime_error",
         "palisade answered /api/health with HTTP 500: engine busy"},
        {"hmi_runtime_env", {}, "200 OK", "[1]", "hmi_runtime_error",
         "palisade answered /api/health with HTTP 200: Runtime returned invalid JSON."},
    };
    QTcpServer http;
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost));
    // The handlers hold a reference to this pointer, so one server can serve all cases. It has to
    // point to a case before a command runs, as it is followed without a null check.
    const Case *current = nullptr;
    QObject::connect(&http, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = http.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, [socket, &current] {
            // The request is read and ignored; whichever path is asked for gets the same reply.
            socket->readAll();
            socket->write("HTTP/1.1 " + current->statusLine + "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " + QByteArray::number(current->body.size()) + "\r\n\r\n" + current->body);
            socket->disconnectFromHost();
        });
    });
    hmiTestContent(hmi->store).runtime.runtimeHttpPort = http.serverPort();
    for (const Case &c : cases) {
        current = &c;
        const QJsonObject failed = command(c.action, c.arguments);
        SCOPED_TRACE(std::string(c.action) + " " + c.statusLine.toStdString() + ": " + compactJson(failed).toStdString());
        // With true as the default, an answer without an ok key fails the check.
        EXPECT_FALSE(failed.value("ok").toBool(true));
        EXPECT_EQ(failed.value("error"), c.error);
        EXPECT_EQ(failed.value("message"), c.message);
    }
}

// These helpers work on plain values, so the test needs neither the fixture nor a process.
TEST(HmiSimAnswers, WebSocketPortsScenesAndTagFilters)
{
    using namespace HmiSimCommandActions;
    const QUrl base("http://127.0.0.1:8080");
    // Without a wsPort the port is the reported HTTP port plus one, 9000 + 1. A reported wsPort
    // wins over that, and with no port in either place the result is 8081.
    EXPECT_EQ(webSocketUrl(base, {{"httpPort", 9000}}).toString(), "ws://127.0.0.1:9001/");
    EXPECT_EQ(webSocketUrl(base, {{"httpPort", 9000}, {"wsPort", 9100}}).toString(), "ws://127.0.0.1:9100/");
    EXPECT_EQ(webSocketUrl(QUrl("http://127.0.0.1"), {}).toString(), "ws://127.0.0.1:8081/");

    // 30 drivers, more than a summary keeps. The one at index 1 points to a node that the drawing
    // lacks.
    QJsonArray drivers;
    for (int i = 0; i < 30; ++i)
        drivers.append(QJsonObject{{"node", i == 1 ? "missing" : "lamp"}, {"map", "fill"}, {"value", i}, {"on", true}});
    const QJsonObject scene{{"id", "s1"},
                            {"type", "scene_tank"},
                            {"svgText", "<svg><rect id='lamp'/></svg>"},
                            {"drivers", drivers}};
    // The bare 7 is not an object and is skipped, so two of the three entries remain.
    const QJsonArray elements = summarizeElements({{"elements", QJsonArray{scene, 7, QJsonObject{{"id", "b"}, {"type", "Button"}}}}});
    ASSERT_EQ(elements.size(), 2);
    const QJsonArray summary = elements.first().toObject().value("scene").toObject().value("drivers").toArray();
    // The summary stops at 24 of the 30 drivers and keeps their order, so index 1 is still the one
    // with the missing node.
    EXPECT_EQ(summary.size(), 24);
    EXPECT_TRUE(summary.at(0).toObject().value("nodeFound").toBool());
    EXPECT_FALSE(summary.at(1).toObject().value("nodeFound").toBool(true));
    // Keys that a driver does not have are left out and not filled with empty values.
    EXPECT_FALSE(summary.at(0).toObject().contains("var"));
    EXPECT_FALSE(elements.at(1).toObject().contains("scene"));
    EXPECT_FALSE(svgHasElementId("<g id=\"Lamp\"/>", "lamp")) << "ids compare with case";

    QJsonArray tags;
    for (int i = 0; i < 120; ++i)
        tags.append(QJsonObject{{"id", QStringLiteral("T%1").arg(i)}, {"v", i}});
    EXPECT_EQ(filterTagValues(tags, {}).size(), 80);
    // T119 lies past the first 80 tags and is still found, so the names are applied before the
    // cap. "t4" does not match T4, because ids compare with case.
    EXPECT_EQ(filterTagValues(tags, {"T3", "T119", "t4"}).size(), 2);
}

} // namespace
