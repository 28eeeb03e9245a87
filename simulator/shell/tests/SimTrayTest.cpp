// The tray of a simulator started in server mode, seen as a desktop's tray
// host sees it: the program on an X server of its own (Xvfb) announces its
// status item on a private session bus, whose watcher this test plays, and
// the host reads and clicks the item's menu over D-Bus.
#include "SimProcess.h"

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFileInfo>
#include <QStringList>

using namespace SimTest;

namespace {

// Stands in for the desktop's tray watcher. Qt exports the adaptor's properties and public slots
// under the interface name in Q_CLASSINFO, so names and signatures must match what status items
// call. Calls arrive through this process's event loop, which waitUntil keeps running.
class TrayWatcher : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    explicit TrayWatcher(QObject *parent) : QDBusAbstractAdaptor(parent) {}
    // Tells programs that a tray host is there to show their items.
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }
    QStringList items;

public slots:
    // The string kept here is used later as the bus name to which the test sends its calls.
    void RegisterStatusNotifierItem(const QString &service) { items.append(service); }
    void RegisterStatusNotifierHost(const QString &) {}
};

// A helper program whose first output line is what the test needs from it
// (Xvfb's display number, the bus address).
struct Helper {
    QProcess process;
    QString firstLine;

    bool start(const QString &program, const QStringList &arguments)
    {
        process.start(program, arguments);
        if (!process.waitForStarted(5000))
            return false;
        // Waits for a whole line or the program's end, so a helper that dies early does not use up
        // the ten seconds. It then leaves firstLine empty, which start() reports as false.
        waitUntil([this] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 10000);
        firstLine = QString::fromUtf8(process.readLine()).trimmed();
        return !firstLine.isEmpty();
    }
    // Also runs when an ASSERT leaves the test early, so no helper stays behind. It asks first and
    // kills after five seconds.
    ~Helper()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
        }
    }
};

struct MenuEntry {
    // The number the program gave the entry; a click names it by this, not by its position.
    int id;
    QString text;  // "-" for a separator
};

// The top level of a dbusmenu layout: (id, properties, children as variants).
QList<MenuEntry> menuOf(const QDBusMessage &reply)
{
    QList<MenuEntry> entries;
    // An error reply or a short one gives an empty list, which the comparison of the texts then
    // reports.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2)
        return entries;
    // Must be const: QDBusArgument has two sets of begin and end calls, and the const ones read
    // while the others write. Argument 0 of the reply is the layout's revision.
    const QDBusArgument layout = reply.arguments().at(1).value<QDBusArgument>();
    int id = 0;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        const QDBusArgument item = child.variant().value<QDBusArgument>();
        QVariantMap itemProperties;
        item.beginStructure();
        item >> id >> itemProperties;
        // An entry's own children are not read; closing the structure passes over them.
        item.endStructure();
        const bool separator = itemProperties.value(QStringLiteral("type")).toString() == QLatin1String("separator");
        entries.append({id, separator ? QStringLiteral("-") : itemProperties.value(QStringLiteral("label")).toString()});
    }
    layout.endArray();
    layout.endStructure();
    return entries;
}

} // namespace

// In the language the IDE passes: the Chinese texts as written, or their English.
TEST(SimTrayTest, ServerModeShowsTheTrayMenuInTheGivenLanguageAndItsExitEndsTheProgram)
{
    for (const char *tool : {"/usr/bin/Xvfb", "/usr/bin/dbus-daemon"})
        if (!QFileInfo::exists(QLatin1String(tool)))
            QUORVANTIS_MISSING_PEER(tool << " is not installed");
    // Declared outside the loop, so the display and the bus outlive each simulator that uses them.
    Helper xvfb, bus;
    ASSERT_TRUE(xvfb.start(QStringLiteral("/usr/bin/Xvfb"),
                           {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                            QStringLiteral("1024x768x24")}));
    ASSERT_TRUE(bus.start(QStringLiteral("/usr/bin/dbus-daemon"),
                          {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")}));

    // A named connection to the private bus, so the desktop's own session bus is left alone.
    QDBusConnection connection = QDBusConnection::connectToBus(bus.firstLine, QStringLiteral("tray-host"));
    ASSERT_TRUE(connection.isConnected()) << qPrintable(connection.lastError().message());
    QObject watcherObject;
    // The adaptor belongs to watcherObject and is deleted with it.
    auto *watcher = new TrayWatcher(&watcherObject);
    // The object is exported before the name is taken, so a program that sees the name finds the
    // object behind it.
    ASSERT_TRUE(connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcherObject));
    ASSERT_TRUE(connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));

    struct Case {
        QString language;
        QStringList menu;
    };
    const Case cases[] = {
        {QStringLiteral("zh_CN"),
         {QStringLiteral("显示窗口"), QStringLiteral("隐藏窗口"), QStringLiteral("-"), QStringLiteral("关于"),
          QStringLiteral("-"), QStringLiteral("退出")}},
        {QStringLiteral("en"),
         {QStringLiteral("Show Window"), QStringLiteral("Hide Window"), QStringLiteral("-"), QStringLiteral("About"),
          QStringLiteral("-"), QStringLiteral("Exit")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language.toStdString());
        // Otherwise the item of the previous language would end the wait below at once.
        watcher->items.clear();
        SimProcess sim;
        // Starts from the environment SimProcess prepared, which keeps its temporary and runtime
        // folders, and replaces the offscreen platform with xcb: the tray needs a real X display.
        QProcessEnvironment env = sim.process.processEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), QLatin1Char(':') + xvfb.firstLine);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.firstLine);
        sim.process.setProcessEnvironment(env);
        sim.extraArguments = QStringList{QStringLiteral("--language"), c.language};
        sim.start();
        // Ends on the item's registration or on the program's exit; the next check tells which,
        // and prints the log if it was the exit.
        ASSERT_TRUE(waitUntil([&] { return !watcher->items.isEmpty() || sim.process.state() == QProcess::NotRunning; },
                              20000));
        ASSERT_FALSE(watcher->items.isEmpty()) << sim.log().toStdString();
        const QString item = watcher->items.first();
        EXPECT_FALSE(sim.log().contains("No system tray available"));
        EXPECT_TRUE(sim.log().contains("Texts in " + c.language.toUtf8())) << sim.log().toStdString();

        // The item's tool tip: (icon name, icon pixmaps, title, text).
        QDBusMessage getTip = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                             QStringLiteral("org.freedesktop.DBus.Properties"),
                                                             QStringLiteral("Get"));
        getTip.setArguments({QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ToolTip")});
        const QDBusMessage tipReply = connection.call(getTip, QDBus::Block, 5000);
        ASSERT_EQ(tipReply.type(), QDBusMessage::ReplyMessage) << qPrintable(tipReply.errorMessage());
        // Get wraps its answer in a variant, and inside it lies the structure still to be read.
        const QDBusArgument tip = tipReply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        QString iconName, title;
        tip.beginStructure();
        tip >> iconName;
        tip.beginArray();
        // The values of a D-Bus structure can only be read in order, so the pixmaps are read and
        // dropped to reach the title.
        while (!tip.atEnd()) {
            int width = 0, height = 0;
            QByteArray pixels;
            tip.beginStructure();
            tip >> width >> height >> pixels;
            tip.endStructure();
        }
        tip.endArray();
        tip >> title;
        EXPECT_EQ(title, QStringLiteral("Quorvantis PLC Sim"));

        auto menuCall = [&](const QString &method, const QVariantList &arguments) {
            QDBusMessage call = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                               QStringLiteral("com.canonical.dbusmenu"), method);
            call.setArguments(arguments);
            return connection.call(call, QDBus::Block, 5000);
        };
        // Parent 0 is the root, depth -1 takes in all levels, and an empty list of names asks for
        // all properties.
        const QList<MenuEntry> menu = menuOf(menuCall(QStringLiteral("GetLayout"), {0, -1, QStringList()}));
        QStringList texts;
        for (const MenuEntry &entry : menu)
            texts.append(entry.text);
        // Stops here on a mismatch, as the clicks below use positions 0, 1 and 5 of a six-entry
        // menu.
        ASSERT_EQ(texts, c.menu);

        // Showing and hiding the window leave the program running; the exit entry ends it.
        auto click = [&](int index) {
            // The literals set the D-Bus types: the time stamp must be unsigned, hence 0u.
            return menuCall(QStringLiteral("Event"), {menu.at(index).id, QStringLiteral("clicked"),
                                                      QVariant::fromValue(QDBusVariant(0)), 0u});
        };
        for (int index : {0, 1}) {
            EXPECT_EQ(click(index).type(), QDBusMessage::ReplyMessage) << index;
            // False means the program was still running after 300 ms.
            EXPECT_FALSE(sim.waitForExit(300)) << index;
        }
        // The reply is not checked, as the program may be gone before it answers. What counts is
        // the exit: normal and with code 0, which a crash would not give.
        click(5);
        ASSERT_TRUE(sim.waitForExit(10000));
        EXPECT_EQ(sim.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.process.exitCode(), 0);
    }
    // A connection opened by name stays registered with Qt until it is closed by that name.
    QDBusConnection::disconnectFromBus(QStringLiteral("tray-host"));
}

#include "SimTrayTest.moc"
