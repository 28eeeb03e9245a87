// Packing the driver and service plug-ins that a project needs from a device
// type directory of empty library files.

#include "TestJson.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <tavrel/store/HmiPluginPacker.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Makes an empty file along with its parent folders. A failed ASSERT leaves only this helper, so
// the calling test runs on.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

// The paths are relative to the folder and sorted, so they can be compared with a fixed list
// whatever the temporary path or the order in which the directory is read.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// The id is built from the driver alone: two connections of one driver share it, and the refusal
// of a bad version below names "c_s7" because of it.
HmiConnection connection(const char *driver, const char *version, bool enabled = true)
{
    HmiConnection c;
    c.id = QStringLiteral("c_") + QLatin1String(driver);
    c.driver = QLatin1String(driver);
    c.driverVersion = QLatin1String(version);
    c.enabled = enabled;
    return c;
}

} // namespace

// Runs a table of projects against one device type directory and compares the result, the message
// and, on success, the files in the pack.
TEST(HmiPluginPacker, PacksWhatTheProjectNeeds)
{
    QTemporaryDir dir;
    const QString store = dir.path() + "/panel7";
    touch(store + "/drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so");
    // The base name is in capitals, yet the project asks for "modbus-tcp": the match ignores case,
    // and the packed copy keeps the file's own spelling.
    touch(store + "/drivers/modbus-tcp/2.0.0/TARNLINK_MODBUS_TCP.DLL");
    touch(store + "/drivers/mb/2.1/tarnlink_mb.so");
    // It lies outside "drivers", so the s7 cases pass only if the search reaches the rest of the
    // directory.
    touch(store + "/elsewhere/tarnlink_s7.so");
    // No expected list holds this name: a suffix after ".so" is not taken as the library.
    touch(store + "/elsewhere/tarnlink_s7.so.1");
    // The only melsec file carries a "lib" prefix, which is what makes that case fail.
    touch(store + "/drivers/melsec/libtarnlink_melsec.so");
    // The service lies in a version folder here but is packed without it, directly under
    // "services/mqtt-client".
    touch(store + "/services/mqtt-client/1.0.0/brindle_mqtt_client.so");
    touch(store + "/services/mqtt-client/1.0.0/libpaho.so");

    // The message is compared for success and failure alike, the files only where ok is true. They
    // have to be written in sorted order, as filesBelow returns them.
    struct Case
    {
        const char *name;
        QVector<HmiConnection> connections;
        QHash<QString, QString> driverPaths;
        const char *services;
        bool ok;
        QString message;
        QStringList files;
    };
    const QString missingDir = dir.path() + "/none";
    // An empty version counts as 1.0.0, so "Modbus-TCP" at 1.0.0 and "modbus-tcp" without one are
    // a single driver: the message keeps the first spelling, the folder is in lower case. A folder
    // of "plc/s7" becomes "drivers/plc/s7", "mydrivers/x" stays, and "../../drivers" gives way to
    // "drivers/s7/1.0.0".
    const Case cases[] = {
        {"one driver in two spellings", {connection("Modbus-TCP", "1.0.0"), connection("modbus-tcp", "")}, {}, "{}", true,
         "packed drivers: Modbus-TCP@1.0.0", {"drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so"}},
        {"two versions", {connection("modbus-tcp", "1.0.0"), connection("modbus-tcp", "2.0.0")}, {}, "{}", true,
         "packed drivers: modbus-tcp@1.0.0, modbus-tcp@2.0.0",
         {"drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so", "drivers/modbus-tcp/2.0.0/TARNLINK_MODBUS_TCP.DLL"}},
        {"path key in another case with a version placeholder", {connection("mb", "2.1")},
         {{"MB", "drivers/mb/{version}"}}, "{}", true, "packed drivers: mb@2.1", {"drivers/mb/2.1/tarnlink_mb.so"}},
        {"folder without drivers gets the prefix; library found elsewhere", {connection("s7", "")}, {{"s7", "plc/s7"}},
         "{}", true, "packed drivers: s7@1.0.0", {"drivers/plc/s7/tarnlink_s7.so"}},
        {"folder holding drivers is kept", {connection("s7", "")}, {{"s7", "mydrivers/x"}}, "{}", true,
         "packed drivers: s7@1.0.0", {"mydrivers/x/tarnlink_s7.so"}},
        {"escaping folder falls back into the pack", {connection("s7", "")}, {{"s7", "../../drivers"}}, "{}", true,
         "packed drivers: s7@1.0.0", {"drivers/s7/1.0.0/tarnlink_s7.so"}},
        {"absolute folder falls back into the pack", {connection("s7", "")}, {{"s7", "/tmp/drivers"}}, "{}", true,
         "packed drivers: s7@1.0.0", {"drivers/s7/1.0.0/tarnlink_s7.so"}},
        {"a service brings its neighbours", {}, {}, R"({"mqtt": {"enabled": true}, "opcuaServer": {"enabled": "yes"}})",
         true, "packed drivers: service mqtt-client",
         {"services/mqtt-client/brindle_mqtt_client.so", "services/mqtt-client/libpaho.so"}},
        {"lib prefix does not match", {connection("melsec", "")}, {}, "{}", false,
         QStringLiteral("communication driver library not found: melsec (looked for tarnlink_melsec under %1)").arg(store), {}},
        {"version leading out", {connection("s7", "../../x")}, {}, "{}", false,
         "connection c_s7: driver id and version may hold only letters, digits, '.', '_' and '-'", {}},
        {"missing service", {}, {}, R"({"modbusSlave": {"enabled": true}})", false,
         QStringLiteral("service plugin not found: modbus-slave (looked for brindle_modbus_slave under %1/services/modbus-slave/1.0.0)")
             .arg(store),
         {}},
    };
    for (const Case &c : cases) {
        // A new pack folder and project for each case, so files left by one cannot satisfy the
        // next.
        QTemporaryDir pack;
        HmiProjectStore project;
        // Written straight into the content, so a version such as "../../x" reaches the packer as
        // a file could bring it.
        hmiTestContent(project).connections = c.connections;
        hmiTestContent(project).services = jsonObject(c.services);
        // The old text shows that the packer sets the message itself instead of leaving or
        // extending it.
        QString message = QStringLiteral("stale");
        EXPECT_EQ(hmiPackDrivers(project, pack.path(), store, c.driverPaths, &message), c.ok) << c.name;
        EXPECT_EQ(message.toStdString(), c.message.toStdString()) << c.name;
        if (c.ok) {
            EXPECT_EQ(filesBelow(pack.path()), c.files) << c.name;
        }
    }
}

// The order of the calls matters: the project first needs no library, then one connection is added
// that does.
TEST(HmiPluginPacker, NeedingNothingOrMissingTheDirectory)
{
    QTemporaryDir pack;
    HmiProjectStore project;
    // The two built-in drivers, one in capitals, and a disabled connection need no library.
    hmiTestContent(project).connections = {connection("implicit", ""), connection("LOCAL", ""), connection("modbus-tcp", "", false)};
    QString message = QStringLiteral("stale");
    // With nothing to pack, even an empty directory path is a success, and the stale message is
    // cleared.
    EXPECT_TRUE(hmiPackDrivers(project, pack.path(), QString(), {}, &message));
    EXPECT_TRUE(message.isEmpty());

    // One enabled connection is enough to make the directory necessary.
    hmiTestContent(project).connections << connection("modbus-tcp", "");
    EXPECT_FALSE(hmiPackDrivers(project, pack.path(), pack.path() + "/missing", {}, &message));
    EXPECT_EQ(message, QStringLiteral("HMI driver store / device type directory is missing; cannot pack communication "
                                      "drivers or services"));
    // This folder exists but holds no modbus library, so the message also shows that the empty
    // pack root is reported first.
    EXPECT_FALSE(hmiPackDrivers(project, QString(), pack.path(), {}, &message));
    EXPECT_EQ(message, QStringLiteral("pack root is empty"));
    // The id is trimmed, put in lower case, and its hyphens become underscores.
    EXPECT_EQ(hmiDriverLibraryBaseName(QStringLiteral(" Melsec-IQ-R ")), QStringLiteral("tarnlink_melsec_iq_r"));
}
