// The simulator's window as the IDE starts the program (without --server), on a desktop with a window manager
// (openbox on the test's own X server): where it comes up and who has the keyboard then.
#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <OwnDesktop.h>
#include <TestScreenshots.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

class SimWindowAtADesktop : public DesktopFixture<::testing::Test>
{
};

quint16 freePort()
{
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

QByteArray xdotool(const QStringList &arguments)
{
    bool ok = false;
    const QByteArray out = OwnDesktop::display()->xdotool(arguments, &ok);
    return ok ? out.trimmed() : QByteArray();
}

// The first visible window of the process, waited for.
QByteArray windowOf(qint64 pid)
{
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        const QByteArray found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--pid"), QString::number(pid)});
        if (!found.isEmpty())
            return found.split('\n').first();
        QTest::qWait(100);
    }
    return {};
}

QRect geometryOf(const QByteArray &window)
{
    int x = -1, y = -1, w = 0, h = 0;
    for (const QByteArray &line : xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                                           QString::fromLatin1(window)})
                                      .split('\n')) {
        const QList<QByteArray> pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair.at(1).toInt();
        if (pair.at(0) == "X")
            x = value;
        else if (pair.at(0) == "Y")
            y = value;
        else if (pair.at(0) == "WIDTH")
            w = value;
        else if (pair.at(0) == "HEIGHT")
            h = value;
    }
    return QRect(x, y, w, h);
}

} // namespace

// The IDE holds the keyboard in a window across the top of the screen, its menus there; the simulator it
// starts comes up in the lower right corner, clear of them, and what the user types goes on into the IDE.
TEST_F(SimWindowAtADesktop, TheSimulatorComesUpInTheCornerAndLeavesTheKeyboardToTheIde)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget ide;
    ide.setWindowTitle(QStringLiteral("IDE"));
    auto *edit = new QLineEdit(&ide);
    (new QVBoxLayout(&ide))->addWidget(edit);
    ide.setGeometry(screen.left(), screen.top(), screen.width(), 200);
    ide.show();
    ide.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ide));
    edit->setFocus();

    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString runtime = temp.filePath(QStringLiteral("run"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcess sim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    sim.setProcessEnvironment(env);
    sim.setProcessChannelMode(QProcess::ForwardedChannels);
    sim.start(QStringLiteral(QUORVANTIS_SIM_PROGRAM),
              {QStringLiteral("--control-port"), QString::number(freePort()), QStringLiteral("--udp-port"),
               QString::number(freePort())});
    ASSERT_TRUE(sim.waitForStarted(10000));
    struct Ending
    {
        QProcess &process;
        ~Ending()
        {
            process.kill();
            process.waitForFinished(5000);
        }
    } ending{sim};

    const QByteArray window = windowOf(sim.processId());
    ASSERT_FALSE(window.isEmpty()) << "the simulator showed no window";
    // The window manager has had its time to place and focus it.
    QTest::qWait(1000);
    const QRect placed = geometryOf(window);
    QuorvantisTest::keepScreenshot(QGuiApplication::primaryScreen()->grabWindow(0).toImage(),
                                   QStringLiteral("simulator/window-at-start.png"));
    EXPECT_TRUE(screen.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                         << placed.height();
    EXPECT_FALSE(placed.intersects(ide.frameGeometry().adjusted(0, 0, 0, -100)))
        << "the simulator covers the top of the IDE's window at " << placed.x() << "," << placed.y();
    EXPECT_EQ(xdotool({QStringLiteral("getactivewindow")}), QByteArray::number(ide.winId()));

    DesktopMouse user(*OwnDesktop::display());
    user.keys({QStringLiteral("a"), QStringLiteral("b")});
    const QDeadlineTimer deadline(10000);
    while (edit->text() != QLatin1String("ab") && !deadline.hasExpired())
        QTest::qWait(50);
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
}
