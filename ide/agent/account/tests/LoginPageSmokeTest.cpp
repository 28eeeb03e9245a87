// The sign-in with a real page: a stub of the service's login bridge page,
// served on loopback, in the real web view under Xvfb, reads "ws", connects
// and hands over its keys.
#include <agent/account/LoginDialog.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/tests/ScriptedHttpServer.h>
#include <frames/tests/ModalAnswerer.h>

#include <MissingPeer.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

// Before the test program's application object exists.
const bool webViewsShareContexts = [] {
    // Qt reads this attribute when the application object is constructed, and Qt WebEngine needs
    // the shared contexts. A namespace-scope initializer runs before main(), so the lambda gets
    // there first; its result only gives it a variable to initialize.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
    return true;
}();

// The script's close() lets data already passed to send() go out first. The order of the two
// entries matters, as the test picks the first row and expects "Page key" back.
const char *bridgePage = R"HTML(<!doctype html>
<html><body><div class="corvid-only">Signed in</div><script>
  var ws = new URLSearchParams(location.search).get("ws");
  var socket = new WebSocket(ws);
  socket.onopen = function () {
    socket.send(JSON.stringify([{name: "Page key", key: "sk-page-0000-1111"}, {name: "Other", key: "sk-other-2222"}]));
    socket.close();
  };
</script></body></html>)HTML";

// Name of the environment variable that joins the two tests: the parent sets it for its child, and
// without it the page test skips itself.
const char *pageMarker = "QUORVANTIS_LOGIN_PAGE_UNDER_X";

} // namespace

// Runs only inside the child process that the smoke test starts on its X server.
TEST(LoginPageUnderX, TheBridgePageSignsIn)
{
    if (qEnvironmentVariableIsEmpty(pageMarker))
        GTEST_SKIP() << "runs on the X server of LoginPageSmoke";
    ScriptedHttpServer server;
    ASSERT_TRUE(server.isRunning());
    AiServiceSettings service;
    service.platformBaseUrl = server.url("");
    AiServiceSettings::setCurrent(service);
    // The script never mentions the cookie, so the session value expected below as the signal's
    // third argument can only come from this header.
    ASSERT_TRUE(server.route("/login_bridge.html",
                             {{"body", bridgePage},
                              {"headers", QJsonObject{{"Content-Type", "text/html"}, {"Set-Cookie", "session=c2Vzc2lvbg; Path=/"}}}}));
    // The page sends no user id either; the 77 expected as the fourth argument comes from this
    // answer.
    ASSERT_TRUE(server.route("/api/user/self", {{"body", R"({"success":true,"data":{"id":77,"quota":5,"used_quota":1}})"}}));

    QStringList items;
    // Installed before the dialog is shown, because the chooser comes up while success.wait() runs
    // the event loop. Another kind of modal is closed so that it cannot hold up the wait.
    ModalAnswerer answerer([&items](QWidget *modal) {
        auto *chooser = qobject_cast<QInputDialog *>(modal);
        if (!chooser) {
            modal->close();
            return;
        }
        items = chooser->comboBoxItems();
        auto *list = chooser->findChild<QAbstractItemView *>();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::mouseClick(chooser->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    LoginDialog dialog;
    ASSERT_TRUE(dialog.webView());
    QSignalSpy success(&dialog, &LoginDialog::loginSuccess);
    dialog.show();
    ASSERT_TRUE(success.wait(60000));
    // The chooser shows a key by its first and last four characters: "sk-page-0000-1111" becomes
    // "sk-p...1111".
    EXPECT_EQ(items, (QStringList{"Page key (sk-p...1111)", "Other (sk-o...2222)"}));
    EXPECT_EQ(success.last().at(0).toString(), "Page key");
    EXPECT_EQ(success.last().at(1).toString(), "sk-page-0000-1111");
    EXPECT_EQ(success.last().at(2).toString(), "c2Vzc2lvbg");
    EXPECT_EQ(success.last().at(3).toInt(), 77);
    bool pageLoaded = false, userAsked = false;
    // Only the two paths are looked for, since a web view may ask for more, such as an icon.
    for (const QJsonObject &request : server.requests()) {
        pageLoaded = pageLoaded || request.value("path").toString() == "/login_bridge.html";
        userAsked = userAsked || request.value("path").toString() == "/api/user/self";
    }
    EXPECT_TRUE(pageLoaded);
    EXPECT_TRUE(userAsked);
}

TEST(LoginPageSmoke, TheRealWebViewUnderXvfb)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb")))
        QUORVANTIS_MISSING_PEER("Xvfb is not installed (scripts/install-deps.sh)");
    QProcess xvfb;
    int display = 0;
    // Starting at a number taken from the process id keeps parallel runs apart: id 1234 gives 120
    // + 34 = 154, then 161, 168 and so on below 990.
    for (int n = 120 + int(QCoreApplication::applicationPid() % 300); n < 990 && display == 0; n += 7) {
        if (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) || QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            continue;
        xvfb.start(QStringLiteral("/usr/bin/Xvfb"), {QStringLiteral(":%1").arg(n), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x800x24")});
        bool up = xvfb.waitForStarted(5000);
        // waitForFinished(100) is both the pause and the check for an early exit: it returns true
        // only if the server has ended. The socket gets up to 100 x 100 ms to appear.
        for (int i = 0; up && i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
            up = !xvfb.waitForFinished(100);
        if (up && xvfb.state() == QProcess::Running)
            display = n;
        else
            xvfb.waitForFinished(2000);
    }
    ASSERT_NE(display, 0) << "no free X display";
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QLatin1String(pageMarker), QStringLiteral("1"));
    // Chromium does not start as root with its sandbox on.
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    // With both channels merged, the search for the key at the end covers standard error too.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=LoginPageUnderX.*")});
    // Longer than the child's own 60 seconds for the sign-in, so that the child can report that
    // failure itself.
    const bool finished = child.waitForFinished(120000);
    if (!finished)
        child.kill();
    child.waitForFinished(5000);
    const QString output = QString::fromUtf8(child.readAll());
    xvfb.terminate();
    xvfb.waitForFinished(5000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is also 0 when the test was skipped or the filter matched nothing, so the
    // summary line has to show that one test really passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains("sk-page-0000-1111")) << output.toStdString();
}
