/*
 * Checks how the runtime's settings come together from the command line and a runtime.json.
 * fromArgs() turns options into a RuntimeConfig, and loadRuntimeJson() then lays the file over
 * that same object, so an option has to survive a file that says otherwise. A table covers the
 * values and their precedence, and further tests cover unreadable files, port bounds and the path
 * rules used at startup. LogSandbox supplies the folder for the files and the log in which
 * warnings are looked up.
 */
#include "PaliTestSupport.h"

#include <palisade/entry/Startup.h>
#include <palisade/shell/RuntimeConfig.h>

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>

using Hmi::RuntimeConfig;

namespace {

// Builds a config as a start with these options would. QCommandLineParser takes the first entry as
// the program's name and skips it, so a name is put in front; without it the first option would be
// lost. parse() is used because process() would end the whole test program on a bad option.
RuntimeConfig fromArgs(const QStringList &args)
{
    QCommandLineParser parser;
    Hmi::addRuntimeOptions(parser);
    parser.parse(QStringList{QStringLiteral("palisade")} + args);
    return Hmi::configFromParser(parser);
}

// One row of the table: args are applied first, json is then loaded over the result, and check
// looks at the final config. The name appears in the trace of a failure.
struct JsonCase
{
    const char *name;
    QStringList args;
    QByteArray json;
    std::function<void(const RuntimeConfig &)> check;
};

} // namespace

TEST(RuntimeConfig, RuntimeJsonTable)
{
    // Some rows rest on rules that their names only hint at. A pollMs of 50.5 is not a whole
    // number, so the default 100 stays. Within the alarm block maxHistory (500) beats
    // maxAlarmHistory (300), and the flat alarmHistoryMax (42) beats both. A history locale of
    // "Startup" or "" takes the operator's locale. A connectionsPerPeer of 0 is raised to 1. The
    // options --fullscreen and --no-net are not undone by the file.
    const QList<JsonCase> cases{
        {"empty object", {}, "{}",
         [](const RuntimeConfig &c) {
             EXPECT_EQ(c.httpPort, 8080);
             EXPECT_EQ(c.wsPort, 8081);
             EXPECT_EQ(c.pollMs, 100);
             EXPECT_FALSE(c.kiosk);
             EXPECT_EQ(c.historyLocale, QStringLiteral("en"));
             EXPECT_EQ(c.bind, QStringLiteral("127.0.0.1"));
             EXPECT_EQ(c.connectionsPerPeer, 16);
         }},
        {"http port alone", {}, R"({"display":{"network":{"httpPort":9000}}})",
         [](const RuntimeConfig &c) {
             // The web socket port follows the HTTP port when it is not named itself: 9000 + 1 =
             // 9001, not the default 8081.
             EXPECT_EQ(c.httpPort, 9000);
             EXPECT_EQ(c.wsPort, 9001);
         }},
        {"fractional poll", {}, R"({"data":{"pollMs":50.5}})", [](const RuntimeConfig &c) { EXPECT_EQ(c.pollMs, 100); }},
        {"alarm history keys", {}, R"({"alarm":{"maxAlarmHistory":300,"maxHistory":500}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.maxAlarmHistory, 500); }},
        {"flat alarm history wins", {}, R"({"alarm":{"maxAlarmHistory":300,"maxHistory":500},"alarmHistoryMax":42})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.maxAlarmHistory, 42); }},
        {"history and log limits as written", {}, R"({"alarmHistoryMax":6000,"logCapacity":8})",
         [](const RuntimeConfig &c) {
             // Neither limit is bounded on loading: the large 6000 and the small 8 both come
             // through unchanged.
             EXPECT_EQ(c.maxAlarmHistory, 6000);
             EXPECT_EQ(c.logCapacity, 8);
         }},
        {"device size as written", {}, R"({"deviceWidth":100,"deviceHeight":5000})",
         [](const RuntimeConfig &c) {
             EXPECT_EQ(c.deviceWidth, 100);
             EXPECT_EQ(c.deviceHeight, 5000);
         }},
        {"device size named nowhere", {}, "{}",
         [](const RuntimeConfig &c) {
             EXPECT_EQ(c.deviceWidth, Hmi::kUnnamedDeviceWidth);
             EXPECT_EQ(c.deviceHeight, Hmi::kUnnamedDeviceHeight);
         }},
        {"device size of the device block", {}, R"({"device":{"width":1024,"height":600}})",
         [](const RuntimeConfig &c) {
             EXPECT_EQ(c.deviceWidth, 1024);
             EXPECT_EQ(c.deviceHeight, 600);
         }},
        {"device width mistyped over the device block", {}, R"({"deviceWidth":"wide","device":{"width":1024}})",
         [](const RuntimeConfig &c) {
             // A string is no width, so the flat key counts as not given and the device block's
             // 1024 is used. The height is named in neither place and ends at the constant for an
             // unnamed one.
             EXPECT_EQ(c.deviceWidth, 1024);
             EXPECT_EQ(c.deviceHeight, Hmi::kUnnamedDeviceHeight);
         }},
        {"history Startup", {}, R"({"locale":{"operator":"de","history":"Startup"}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.historyLocale, QStringLiteral("de")); }},
        {"history empty", {}, R"({"locale":{"operator":"fr","history":""}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.historyLocale, QStringLiteral("fr")); }},
        {"kiosk", {}, R"({"device":{"kiosk":true}})", [](const RuntimeConfig &c) { EXPECT_TRUE(c.fullscreen); }},
        {"fullscreen option kept", {QStringLiteral("--fullscreen")}, R"({"display":{"local":{"fullscreen":false}}})",
         [](const RuntimeConfig &c) { EXPECT_TRUE(c.fullscreen); }},
        {"no-net wins", {QStringLiteral("--no-net")}, R"({"display":{"network":{"enabled":true}}})",
         [](const RuntimeConfig &c) { EXPECT_FALSE(c.networkEnabled); }},
        {"sim tags", {}, R"({"sim":{"tags":{"T1":5,"T2":"on","T3":null}}})",
         [](const RuntimeConfig &c) {
             // JSON has one number type, so even a plain 5 arrives as a double; code that reads
             // these tags must not expect an int.
             EXPECT_EQ(c.simTags.value(QStringLiteral("T1")).type(), QVariant::Double);
             EXPECT_EQ(c.simTags.value(QStringLiteral("T1")).toDouble(), 5.0);
             EXPECT_EQ(c.simTags.value(QStringLiteral("T2")), QVariant(QStringLiteral("on")));
             // A null keeps its key with an invalid QVariant, so contains() is what tells such a
             // tag from one that the file does not name.
             EXPECT_TRUE(c.simTags.contains(QStringLiteral("T3")));
             EXPECT_FALSE(c.simTags.value(QStringLiteral("T3")).isValid());
         }},
        {"font scale number", {}, R"({"device":{"fontScale":1.25}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.fontScale, QStringLiteral("1.25")); }},
        {"sim option forces provider", {QStringLiteral("--sim")}, R"({"data":{"provider":"plc"}})",
         [](const RuntimeConfig &c) {
             // The file asks for "plc", but --sim wins, and the provider counts as chosen
             // explicitly.
             EXPECT_EQ(c.provider, QStringLiteral("sim"));
             EXPECT_TRUE(c.providerExplicit);
         }},
        {"bind named", {}, R"({"display":{"network":{"bind":"0.0.0.0"}}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.bind, QStringLiteral("0.0.0.0")); }},
        {"connections per peer", {}, R"({"display":{"network":{"connectionsPerPeer":3}}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.connectionsPerPeer, 3); }},
        {"connections per peer at least one", {}, R"({"display":{"network":{"connectionsPerPeer":0}}})",
         [](const RuntimeConfig &c) { EXPECT_EQ(c.connectionsPerPeer, 1); }},
        {"both ports of the command line win",
         {QStringLiteral("--http-port"), QStringLiteral("9100"), QStringLiteral("--ws-port"), QStringLiteral("9200")},
         R"({"display":{"network":{"httpPort":9000,"wsPort":9500}}})",
         [](const RuntimeConfig &c) {
             EXPECT_EQ(c.httpPort, 9100);
             EXPECT_EQ(c.wsPort, 9200);
         }},
        {"the command line's http port alone", {QStringLiteral("--http-port"), QStringLiteral("9100")},
         R"({"display":{"network":{"httpPort":9000}}})",
         [](const RuntimeConfig &c) {
             // The derived port follows the HTTP port that won: 9100 + 1 = 9101, not 9001 from the
             // file's 9000.
             EXPECT_EQ(c.httpPort, 9100);
             EXPECT_EQ(c.wsPort, 9101);
         }},
        {"the command line's ws port alone", {QStringLiteral("--ws-port"), QStringLiteral("9200")},
         R"({"display":{"network":{"httpPort":9000,"wsPort":9500}}})",
         [](const RuntimeConfig &c) {
             // Each port is settled for itself: the option replaces only the file's 9500, and the
             // file's 9000 stays for HTTP.
             EXPECT_EQ(c.httpPort, 9000);
             EXPECT_EQ(c.wsPort, 9200);
         }},
        {"ports out of range are bounded", {QStringLiteral("--http-port"), QStringLiteral("70000"),
                                            QStringLiteral("--ws-port"), QStringLiteral("x")}, "{}",
         [](const RuntimeConfig &c) {
             // 70000 is cut to 65535. Text that is not a number becomes 1, the lower bound, and
             // still counts as a named port, so the web socket port is not derived as 65536.
             EXPECT_EQ(c.httpPort, 65535);
             EXPECT_EQ(c.wsPort, 1);
         }},
    };
    // One sandbox serves all rows: runtime.json is written again for each of them, and the config
    // is built anew, so no row sees the settings of the one before.
    LogSandbox box;
    for (const JsonCase &tc : cases) {
        SCOPED_TRACE(tc.name);
        writeText(box.path(QStringLiteral("runtime.json")), tc.json);
        RuntimeConfig c = fromArgs(tc.args);
        Hmi::loadRuntimeJson(&c, box.path(QStringLiteral("runtime.json")));
        tc.check(c);
    }
}

TEST(RuntimeConfig, BrokenFilesWarnAndChangeNothing)
{
    LogSandbox box;
    // The fields get values that are not the defaults, so a loader that reset the config before
    // failing would be caught.
    RuntimeConfig before = fromArgs({QStringLiteral("--fullscreen")});
    before.httpPort = 1234;
    before.historyLocale = QStringLiteral("startup");

    // This is valid JSON but not an object, so it has to be refused as a whole and logged as a
    // warning.
    writeText(box.path(QStringLiteral("array.json")), "[1,2]");
    RuntimeConfig c = before;
    Hmi::loadRuntimeJson(&c, box.path(QStringLiteral("array.json")));
    EXPECT_EQ(c.httpPort, 1234);
    EXPECT_EQ(c.historyLocale, QStringLiteral("startup"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("invalid runtime.json")));

    // A folder of that name exists but cannot be read as a file, whoever runs the test.
    const QString unreadable = box.path(QStringLiteral("runtime.json"));
    QDir().mkpath(unreadable);
    Hmi::loadRuntimeJson(&c, unreadable);
    EXPECT_EQ(c.httpPort, 1234);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("cannot read %1").arg(unreadable)));

    // A pack's own file without network ports keeps the ports of the start.
    writeText(box.path(QStringLiteral("pack.json")), R"({"display":{"local":{"fit":"fill"}}})");
    // 1299 is deliberately not 1234 + 1: if the loader derived the web socket port again, it would
    // become 1235 and the check below would fail.
    c.wsPort = 1299;
    Hmi::loadRuntimeJson(&c, box.path(QStringLiteral("pack.json")));
    EXPECT_EQ(c.httpPort, 1234);
    EXPECT_EQ(c.wsPort, 1299);
    EXPECT_EQ(c.fit, QStringLiteral("fill"));

    // A file that does not exist and a null config both have to be taken without a crash and
    // without a change to c.
    Hmi::loadRuntimeJson(&c, box.path(QStringLiteral("missing.json")));
    Hmi::loadRuntimeJson(nullptr, box.path(QStringLiteral("array.json")));
    EXPECT_EQ(c.httpPort, 1234);
}

TEST(RuntimeConfig, CommandLineOptions)
{
    // Numbers outside the range go to the nearer bound (70000 to 65535, -5 to 1) and text goes to
    // 1. The default 47891 applies only when the option is absent, not when its value is unusable.
    EXPECT_EQ(fromArgs({QStringLiteral("--transfer-port"), QStringLiteral("70000")}).transferPort, 65535);
    EXPECT_EQ(fromArgs({QStringLiteral("--transfer-port"), QStringLiteral("abc")}).transferPort, 1);
    EXPECT_EQ(fromArgs({QStringLiteral("--transfer-port"), QStringLiteral("-5")}).transferPort, 1);
    EXPECT_EQ(fromArgs({}).transferPort, 47891);
    const RuntimeConfig c = fromArgs({QStringLiteral("--pack"), QStringLiteral("/p"), QStringLiteral("--offline"),
                                      QStringLiteral("--debug-hud"), QStringLiteral("--no-local")});
    EXPECT_EQ(c.packPath, QStringLiteral("/p"));
    EXPECT_TRUE(c.offline);
    EXPECT_TRUE(c.debugHud);
    EXPECT_TRUE(c.noLocal);
    // --no-local must not set the network switch along with its own.
    EXPECT_FALSE(c.noNet);
}

TEST(RuntimeConfig, StartupPathRules)
{
    const QChar sep = QDir::listSeparator();
    const QString bin = QStringLiteral("/usr/lib/qt5/bin");
    // A new folder goes in front, so its programs are found before others of the same name.
    EXPECT_EQ(Hmi::pathWithFolder(QStringLiteral("/usr/bin"), bin), bin + sep + QStringLiteral("/usr/bin"));
    const QString listed = QStringLiteral("/usr/bin") + sep + bin;
    // A folder already listed leaves the path as it is; it is neither added twice nor moved to the
    // front.
    EXPECT_EQ(Hmi::pathWithFolder(listed, bin), listed);
    // An empty path gives the folder alone, with no separator left over: on Unix an empty entry in
    // PATH stands for the current folder.
    EXPECT_EQ(Hmi::pathWithFolder(QString(), bin), bin);
    EXPECT_FALSE(Hmi::pathWithFolder(QStringLiteral("/usr/bin"), bin).contains(QLatin1Char(';')));

    LogSandbox box;
    writePack(box.path(QStringLiteral("dev")), {QStringLiteral("main")}, {QStringLiteral("HMI=PK")});
    // A file inside a pack folder names no runtime.json. The same file in a plain folder names the
    // one beside it, and a folder names its own. The answer is only a path: other/runtime.json is
    // never written here.
    EXPECT_TRUE(Hmi::startupRuntimeJsonPath(box.path(QStringLiteral("dev/HMI"))).isEmpty());
    writeText(box.path(QStringLiteral("other/HMI")), "PK");
    EXPECT_EQ(Hmi::startupRuntimeJsonPath(box.path(QStringLiteral("other/HMI"))),
              box.path(QStringLiteral("other/runtime.json")));
    EXPECT_EQ(Hmi::startupRuntimeJsonPath(box.path(QStringLiteral("dev"))), box.path(QStringLiteral("dev/runtime.json")));

    const QByteArray old = qgetenv("HMI_PACK_SLOT");
    // qgetenv() returns an empty array both for an unset variable and for an empty one, so whether
    // it was set is kept apart. The checks up to the restore are EXPECTs, which do not return, so
    // the restore is always reached.
    const bool had = qEnvironmentVariableIsSet("HMI_PACK_SLOT");
    qunsetenv("HMI_PACK_SLOT");
    EXPECT_FALSE(Hmi::isPackSlotFolder(box.path(QStringLiteral("dev"))));
    qputenv("HMI_PACK_SLOT", "");
    // The variable counts by being set, even when it is empty, and only for a folder: the file
    // dev/HMI is refused below.
    EXPECT_TRUE(Hmi::isPackSlotFolder(box.path(QStringLiteral("dev"))));
    EXPECT_FALSE(Hmi::isPackSlotFolder(box.path(QStringLiteral("dev/HMI"))));
    if (had)
        qputenv("HMI_PACK_SLOT", old);
    else
        qunsetenv("HMI_PACK_SLOT");
}
