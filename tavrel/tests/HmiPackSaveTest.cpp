// Saving a store as a pack folder: the files written, the secrets kept out of
// them, the export road (plug-ins, zip, checked unpacking, load), and a failed
// save that leaves the old pack whole. QUORVANTIS_UPDATE_GOLDEN=1 keeps the
// road's pack in tests/data/road-pack for the runtime's loader tests.

#include "TestJson.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "UiFontTestEnv.h"

#include <app/FolderArchive.h>
#include <foundation/zip/ZipHelper.h>
#include <tavrel/store/HmiPackFiles.h>
#include <tavrel/store/HmiPluginPacker.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiServicesConfig.h>
#include <tavrel/store/HmiUiFontPack.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// A missing file and an empty one both give an empty array, so existence has to be checked
// separately where it matters.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Unreadable files, broken JSON and a top level that is not an object all give an empty object.
// Lookups in it then yield default values instead of failing.
QJsonObject readJson(const QString &path)
{
    return QJsonDocument::fromJson(readBytes(path)).object();
}

// Every file below a folder (hidden ones too) with its checksum.
std::map<QString, QByteArray> checksums(const QString &folder)
{
    std::map<QString, QByteArray> sums;
    // Hidden files are included so that a temporary file left by a save shows up as an extra key.
    // Folders are not listed, so an empty one goes unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the folder, which lets two packs in different places be compared
        // directly.
        sums[QDir(folder).relativeFilePath(path)] = QCryptographicHash::hash(readBytes(path), QCryptographicHash::Sha256);
    }
    return sums;
}

// Builds an element with just id, type and properties; bindings are added by the caller where
// needed.
HmiElement element(const char *id, const char *type, const QJsonObject &props = {})
{
    HmiElement e;
    e.id = QLatin1String(id);
    e.type = QLatin1String(type);
    e.props = props;
    return e;
}

HmiDocument screen(const char *id, const QVector<HmiElement> &elements = {})
{
    HmiDocument doc;
    doc.screenId = QLatin1String(id);
    doc.elements = elements;
    return doc;
}

// The store of the pack road: one screen, one tag on a Modbus connection, a
// PIN user and both service secrets.
HmiProjectStore roadStore()
{
    // hmiTestContent gives the tests write access to the store's content, so the parts can be set
    // directly without loading a project first.
    HmiProjectStore store;
    hmiTestContent(store).index.screens = {{QStringLiteral("main"), QStringLiteral("screens/main.json")}};
    hmiTestContent(store).index.startupScreenId = QStringLiteral("main");
    HmiElement numeric = element("n1", "Numeric");
    // Ties the element to the tag "Speed" by id. That tag points in turn to the connection "c1",
    // so the store forms one connected chain from screen to device.
    numeric.bindings = {{QStringLiteral("value"), QStringLiteral("Speed"), QString(), QString()}};
    hmiTestContent(store).documents.insert(QStringLiteral("main"),
                           screen("main", {element("l1", "Label", jsonObject(R"({"text": "Hello 你好"})")), numeric}));
    HmiConnection connection;
    connection.id = QStringLiteral("c1");
    connection.driver = QStringLiteral("modbus-tcp");
    connection.link = QStringLiteral("tcp");
    connection.host = QStringLiteral("127.0.0.1");
    hmiTestContent(store).connections = {connection};
    HmiTag speed;
    speed.id = QStringLiteral("Speed");
    speed.type = QStringLiteral("INT");
    speed.connectionId = QStringLiteral("c1");
    // The address is held twice, whole as "D100" and split into type "D" and offset "100"; a
    // change to one has to be made in the other.
    speed.address = QStringLiteral("D100");
    speed.addrType = QStringLiteral("D");
    speed.addrOffset = QStringLiteral("100");
    hmiTestContent(store).tags = {speed};
    HmiUser op;
    op.id = op.name = QStringLiteral("op");
    op.level = 5;
    // The PIN enters the store as a hash, whereas the two service passwords below are still plain.
    // Saving has to treat the latter differently: one is hashed, the other kept.
    op.pinHash = hmiMakeSecretHash(QStringLiteral("1234"));
    hmiTestContent(store).users = {op};
    hmiTestContent(store).services = jsonObject(R"({"schemaVersion": 1,
        "opcuaServer": {"enabled": true, "users": [{"name": "ua", "password": "secret1"}]},
        "mqtt": {"enabled": true, "broker": "127.0.0.1", "password": "brokerpw"}})");
    return store;
}

// Unpacks a plain zip through the foundation's entry checks; false on a
// refused entry or a failed write.
bool unzipChecked(const QString &zipPath, const QString &target)
{
    // Stops at the first refused entry. Entries before it have been written by then, so the target
    // folder is incomplete after a false result.
    QFile file(zipPath);
    ZipHelper zip;
    if (!file.open(QIODevice::ReadOnly) || !zip.open(file.readAll()))
        return false;
    for (int i = 0; i < zip.entryCount(); ++i) {
        const QString name = zip.entryName(i);
        // Checked before the entry is read or written, and also for folder entries, which are
        // skipped only afterwards.
        if (zip.isLink(i) || isUnsafeEntryPath(name))
            return false;
        QByteArray bytes;
        // Folders are not created on their own, so an empty folder in the archive is lost in
        // unpacking.
        if (zip.isDirectory(i))
            continue;
        if (!zip.readEntry(i, bytes) || !writeTestFile(target + QLatin1Char('/') + name, bytes))
            return false;
    }
    return true;
}

// Searches nested arrays and objects for a value equal to the whole text. Part of a longer string
// does not count, and object keys are not looked at.
bool anyStringEquals(const QJsonValue &value, const QString &text)
{
    if (value.isString())
        return value.toString() == text;
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray()) {
            if (anyStringEquals(v, text))
                return true;
        }
    }
    if (value.isObject()) {
        for (const QJsonValue &v : value.toObject()) {
            if (anyStringEquals(v, text))
                return true;
        }
    }
    return false;
}

} // namespace

// Follows one pack through the full chain: save, inspect the files, add the plug-ins, zip, unpack,
// load, and compare with the store it came from. Each stage uses the result of the one before,
// hence the many fatal checks.
TEST(HmiPackSave, PackRoadWritesEveryFileWithoutSecretsAndLoadsBack)
{
    FastUiFontEnv fontEnv;
    QTemporaryDir dir;
    const QString pack = dir.path() + "/pack";
    HmiProjectStore store = roadStore();
    QString error;
    ASSERT_TRUE(store.saveToFolder(pack, &error, false)) << error.toStdString();

    for (const char *file : {"index.json", "screens/main.json", "tags.json", "users.json", "services.json",
                             "runtime.json", "themes/default.json", "connections.json", "locales.json", "fonts/ui.ttf",
                             "fonts/manifest.json"})
        EXPECT_TRUE(QFileInfo(pack + "/" + file).isFile()) << file;

    const QJsonObject user = readJson(pack + "/users.json").value("users").toArray().at(0).toObject();
    // Expected form: the word sha256, 16 hex digits and 64 hex digits, separated by dollar signs.
    // 64 hex digits are the 256 bits of a SHA-256 digest.
    EXPECT_TRUE(QRegularExpression(R"(^sha256\$[0-9a-f]{16}\$[0-9a-f]{64}$)").match(user.value("pinHash").toString()).hasMatch())
        << compact(user).toStdString();
    const QJsonObject services = readJson(pack + "/services.json");
    const QJsonObject ua = services.value("opcuaServer").toObject().value("users").toArray().at(0).toObject();
    EXPECT_TRUE(ua.contains("passwordHash"));
    EXPECT_FALSE(ua.contains("password"));
    // The save also updates the store in memory. Its services now equal the written file, so the
    // plain OPC UA password is gone from the store as well.
    EXPECT_EQ(store.services(), services);
    EXPECT_TRUE(readJson(pack + "/runtime.json").contains("security"));
    // The file still holds the broker password in plain form, so group and others must not be able
    // to read it.
    EXPECT_EQ(QFileInfo(pack + "/services.json").permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    QDirIterator it(pack, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readBytes(path);
        EXPECT_FALSE(bytes.contains("secret1")) << path.toStdString();
        if (path.endsWith(".json")) {
            // Compared as a whole JSON string, because the four digits could turn up by chance
            // inside a hash and a byte search would then report a false match.
            EXPECT_FALSE(anyStringEquals(readJson(path), QStringLiteral("1234"))) << path.toStdString();
        }
        // The broker password may appear in services.json and in no other file. A client has to
        // present the password itself to the broker, so a hash would not do there.
        if (!path.endsWith("/services.json")) {
            EXPECT_FALSE(bytes.contains("brokerpw")) << path.toStdString();
        }
    }
    EXPECT_EQ(services.value("mqtt").toObject().value("password").toString(), QStringLiteral("brokerpw"));

    const QJsonObject manifest = readJson(pack + "/fonts/manifest.json");
    EXPECT_EQ(manifest.value("ui").toString(), QStringLiteral("fonts/ui.ttf"));
    // The manifest's glyph count must equal the number of characters collected from the store,
    // which ties the packed font to this project's text.
    EXPECT_EQ(manifest.value("glyphs").toInt(), hmiCollectUiFontCharacters(store).size());
    EXPECT_EQ(readJson(pack + "/themes/default.json").value("fontFamily").toString(), manifest.value("family").toString());
    QString cmapCheck;
    // Characters the font must cover: the Chinese text of the label, and the runtime's own
    // interface text from a resource.
    const QStringList wanted{QStringLiteral("你好"), QString::fromUtf8(readBytes(":/hmi/runtime_ui_text.txt"))};
    // Looks up each character in the packed font's character map. Blank lines and lines starting
    // with # in the runtime text are skipped, and printable ASCII, codes 32 to 126, is added. The
    // script exits with 0 even when characters are missing, so its output is tested as well.
    EXPECT_EQ(runPython(QStringLiteral(R"PY(
import sys
from fontTools.ttLib import TTFont
cmap = TTFont(sys.argv[1]).getBestCmap()
text = sys.argv[2] + "".join(l.strip() for l in sys.argv[3].splitlines() if l.strip() and not l.strip().startswith("#"))
missing = [c for c in set(text) | set(map(chr, range(32, 127))) if ord(c) > 31 and ord(c) not in cmap]
print("missing", "".join(sorted(missing)))
)PY"),
                        {pack + "/fonts/ui.ttf", wanted.at(0), wanted.at(1)}, &cmapCheck),
              0)
        << cmapCheck.toStdString();
    // The script prints the word followed by the characters it could not find; the word alone
    // means full coverage.
    EXPECT_EQ(cmapCheck.trimmed(), QStringLiteral("missing"));

    // The export: plug-ins from the device type directory, zipped, unpacked
    // through the entry checks and loaded into a fresh store.
    const QString device = dir.path() + "/QH707";
    // Laid out as a device type folder, with a version level for drivers and services alike.
    // Packing must succeed although each file holds just three bytes.
    for (const char *library : {"drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so",
                                "services/opcua-server/1.0.0/brindle_opcua_server.so",
                                "services/mqtt-client/1.0.0/brindle_mqtt_client.so"})
        ASSERT_TRUE(writeTestFile(device + "/" + library, QByteArray("ELF")));
    QString packed;
    ASSERT_TRUE(hmiPackDrivers(store, pack, device, {}, &packed)) << packed.toStdString();
    EXPECT_EQ(packed, QStringLiteral("packed drivers: modbus-tcp@1.0.0, service opcua-server, service mqtt-client"));
    // The driver keeps its version folder in the pack, while the services lose theirs:
    // services/mqtt-client/1.0.0/ becomes services/mqtt-client/.
    for (const char *file : {"drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so", "services/opcua-server/brindle_opcua_server.so",
                             "services/mqtt-client/brindle_mqtt_client.so"})
        EXPECT_TRUE(QFileInfo(pack + "/" + file).isFile()) << file;

    const QString zip = dir.path() + "/HMI.zip";
    ASSERT_TRUE(zipFolder(pack, zip));
    const QString unpacked = dir.path() + "/unpacked";
    ASSERT_TRUE(unzipChecked(zip, unpacked));
    // Same paths and same bytes on both sides, so zipping and unpacking neither lost, added nor
    // altered a file.
    EXPECT_EQ(checksums(unpacked), checksums(pack));

    HmiProjectStore loaded;
    ASSERT_TRUE(loaded.loadFromFolder(unpacked, &error)) << error.toStdString();
    // Compared through their JSON form, which covers all the fields that are written out.
    EXPECT_EQ(loaded.documents().value("main").toJson(), store.documents().value("main").toJson());
    EXPECT_EQ(hmiTagsToJson(loaded.tags()), hmiTagsToJson(store.tags()));
    EXPECT_EQ(loaded.services(), store.services());
    EXPECT_EQ(hmiUsersToJson(loaded.users(), true), hmiUsersToJson(store.users(), true));
    EXPECT_EQ(loaded.index().toJson(), store.index().toJson());

    const QString fixture = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/road-pack");
    if (qEnvironmentVariableIntValue("QUORVANTIS_UPDATE_GOLDEN") == 1) {
        // The old folder is removed first, otherwise files no longer part of the pack would stay
        // among the new ones.
        QDir(fixture).removeRecursively();
        ASSERT_TRUE(unzipChecked(zip, fixture));
    }
    // Runs whether or not the folder was just refreshed. In a normal run it shows that a pack
    // stored earlier still loads and still matches the store built here.
    HmiProjectStore stored;
    ASSERT_TRUE(stored.loadFromFolder(fixture, &error)) << error.toStdString();
    EXPECT_EQ(stored.documents().value("main").toJson(), store.documents().value("main").toJson());
    EXPECT_TRUE(QFileInfo(fixture + "/fonts/ui.ttf").isFile() && QFileInfo(fixture + "/drivers/modbus-tcp/1.0.0/tarnlink_modbus_tcp.so").isFile());
}

// Each case spoils a valid store in one way, and the save must refuse it before creating even the
// pack folder.
TEST(HmiPackSave, RefusedSavesWriteNothing)
{
    FastUiFontEnv fontEnv;
    struct Case
    {
        const char *name;
        std::function<void(HmiProjectStore &)> change;
        // Only the beginning of the message is compared, so a case can pin an error code such as
        // LOG-001 and leave the wording free.
        const char *errorStart;
    };
    // The last case gives no file name. The name is then made from the screen id, so an id must
    // not contain a path either.
    const Case cases[] = {
        {"login without a PIN user",
         [](HmiProjectStore &s) {
             hmiTestContent(s).userSettings.requireLogin = true;
             hmiTestContent(s).users.clear();
         },
         "LOG-001"},
        {"screen file leading out",
         [](HmiProjectStore &s) { hmiTestContent(s).index.screens = {{QStringLiteral("main"), QStringLiteral("../../x.json")}}; },
         "Screen 'main' names a file outside the pack folder: ../../x.json"},
        {"absolute screen file",
         [](HmiProjectStore &s) { hmiTestContent(s).index.screens = {{QStringLiteral("main"), QStringLiteral("/tmp/x.json")}}; },
         "Screen 'main' names a file outside"},
        {"screen id naming a path",
         [](HmiProjectStore &s) { hmiTestContent(s).index.screens = {{QStringLiteral("../up"), QString()}}; },
         "Invalid screen id '../up' in index.json"},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        // A new store and folder for each case, so that one change cannot carry over into the
        // next.
        HmiProjectStore store = roadStore();
        c.change(store);
        QString error;
        EXPECT_FALSE(store.saveToFolder(dir.path() + "/pack", &error, true)) << c.name;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.errorStart))) << c.name << ": " << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/pack")) << c.name;
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/x.json")) << c.name;
    }
}

// Gathers rules on what a save copies, rewrites, leaves out or leaves alone. The steps share one
// store and one folder, and the later ones overwrite the pack of the earlier ones, so their order
// matters.
TEST(HmiPackSave, SavingRules)
{
    FastUiFontEnv fontEnv;
    QTemporaryDir dir;
    const QString pack = dir.path() + "/pack";
    HmiProjectStore store;
    // The store holds no theme of this name; the save fills night.json from the built-in default.
    hmiTestContent(store).index.themeId = QStringLiteral("night");
    // "extra" has no document; "hidden" is a document outside the index.
    hmiTestContent(store).index.screens = {{QStringLiteral("main"), QString()}, {QStringLiteral("extra"), QString()}};
    // Three kinds of picture path: a built-in symbol with blanks around it, a resource outside the
    // built-in set, and a project asset.
    hmiTestContent(store).documents.insert(QStringLiteral("main"),
                           screen("main", {element("b1", "Button", jsonObject(R"({"imageOn": "  :/hmi/components/symbols/fan.svg "})")),
                                           element("i1", "Image", jsonObject(R"({"src": ":/other/x.png"})")),
                                           element("i2", "Image", jsonObject(R"({"src": "resources/pic.png"})"))}));
    hmiTestContent(store).documents.insert(QStringLiteral("hidden"),
                           screen("hidden", {element("i3", "Image", jsonObject(R"({"src": ":/hmi/components/symbols/pump.svg"})"))}));
    hmiTestContent(store).assets.insert(QStringLiteral("resources/pic.png"), QByteArrayLiteral("PNG"));
    // Three asset names that lead out of the pack: an absolute path, a drive letter and parent
    // folder steps. They are skipped without making the save fail.
    hmiTestContent(store).assets.insert(QStringLiteral("/abs/evil.png"), QByteArrayLiteral("x"));
    hmiTestContent(store).assets.insert(QStringLiteral("C:/evil.png"), QByteArrayLiteral("x"));
    hmiTestContent(store).assets.insert(QStringLiteral("resources/../../evil.png"), QByteArrayLiteral("x"));
    hmiTestContent(store).userSettings.inactivityTimeoutSec = 0;
    QDir().mkpath(pack);
    // Planted before the first save, to show that an existing history stays untouched while
    // persistAlarmHistory is off.
    QFile old(pack + "/alarm-history.json");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\"old\": true}");
    old.close();

    QString error;
    ASSERT_TRUE(store.saveToFolder(pack, &error, true)) << error.toStdString();
    // The second save runs over the first, so any timestamp or changing order in the output would
    // show up as a different checksum.
    const auto first = checksums(pack);
    ASSERT_TRUE(store.saveToFolder(pack, &error, true)) << error.toStdString();
    EXPECT_EQ(checksums(pack), first) << "two saves give identical files";

    EXPECT_EQ(readJson(pack + "/screens/extra.json").value("screenId").toString(), QString());
    EXPECT_FALSE(QFileInfo::exists(pack + "/screens/hidden.json"));
    EXPECT_TRUE(QFileInfo(pack + "/components/symbols/pump.svg").isFile()) << "a hidden document's pictures are collected";
    const QJsonObject button = readJson(pack + "/screens/main.json").value("elements").toArray().at(0).toObject();
    // The saved copy has the blanks trimmed and the resource prefix replaced by a path inside the
    // pack, with the picture copied to that place.
    EXPECT_EQ(button.value("props").toObject().value("imageOn").toString(), QStringLiteral("components/symbols/fan.svg"));
    EXPECT_EQ(readBytes(pack + "/components/symbols/fan.svg"), readBytes(":/hmi/components/symbols/fan.svg"));
    // The rewriting happens on the saved copy; the document in the store keeps its original text,
    // blanks included.
    EXPECT_EQ(store.documents().value("main").elements.at(0).propString("imageOn"),
              QStringLiteral("  :/hmi/components/symbols/fan.svg "));
    EXPECT_EQ(readBytes(pack + "/resources/pic.png"), QByteArrayLiteral("PNG"));
    EXPECT_FALSE(QFileInfo::exists(pack + "/other") || QFileInfo::exists(pack + "/x.png"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/evil.png") || QFileInfo::exists("/abs/evil.png")
                 || QFileInfo::exists(pack + "/C:/evil.png"));
    EXPECT_EQ(readBytes(pack + "/alarm-history.json"), QByteArrayLiteral("{\"old\": true}"));
    EXPECT_EQ(compact(readJson(pack + "/services.json")), QStringLiteral(R"({"schemaVersion":1})"));
    EXPECT_EQ(compact(store.services()), QStringLiteral(R"({"schemaVersion":1})"));
    // A timeout of 0 leaves the key out instead of writing a zero. With 90, further down, the key
    // appears with that value.
    EXPECT_FALSE(readJson(pack + "/runtime.json").value("security").toObject().contains("idleTimeoutSec"));
    // The built-in default, with the packed font family.
    QJsonObject night = readJson(pack + "/themes/night.json");
    QJsonObject builtin = readJson(":/hmi/themes/default.json");
    // take() reads the family and removes it in one step, so the font packed above is checked
    // before the themes are compared without it.
    EXPECT_EQ(night.take("fontFamily").toString(), readJson(pack + "/fonts/manifest.json").value("family").toString());
    // Packing changes the font entries, so they are dropped from both themes; everything else must
    // equal the built-in one.
    for (QJsonObject *theme : {&night, &builtin}) {
        theme->remove("fontFamily");
        theme->remove("fontFamilyFallback");
    }
    EXPECT_EQ(night, builtin);

    // A font packer failing without a message.
    const HmiUiFontPacker previous = hmiSetUiFontPacker(
        [](const HmiProjectStore &, const QString &, const QString &, QString *) { return false; });
    EXPECT_FALSE(store.saveToFolder(pack, &error, true));
    hmiSetUiFontPacker(previous);
    // The packer left no message, so the save supplies its own and the caller never gets a failure
    // without a reason.
    EXPECT_EQ(error, QStringLiteral("failed to pack fonts/ui.ttf"));

    hmiTestContent(store).runtime.persistAlarmHistory = true;
    hmiTestContent(store).userSettings.inactivityTimeoutSec = 90;
    ASSERT_TRUE(store.saveToFolder(pack, &error, true)) << error.toStdString();
    // With the setting on, the planted file no longer stays as it was: it now has a history entry.
    EXPECT_TRUE(readJson(pack + "/alarm-history.json").contains("history"));
    EXPECT_EQ(readJson(pack + "/runtime.json").value("security").toObject().value("idleTimeoutSec").toInt(), 90);
}

TEST(HmiPackSave, FailedSaveKeepsTheOldPackWhole)
{
    FastUiFontEnv fontEnv;
    QTemporaryDir dir;
    const QString pack = dir.path() + "/pack";
    HmiProjectStore store = roadStore();
    QString error;
    ASSERT_TRUE(store.saveToFolder(pack, &error, true)) << error.toStdString();
    ASSERT_TRUE(QFile::remove(pack + "/tags.json"));
    // A folder in place of tags.json makes the write fail for every user, including root, whom
    // file permissions would not stop.
    ASSERT_TRUE(QDir().mkpath(pack + "/tags.json"));
    // Taken after the folder is in place, so it describes the pack exactly as the failing save
    // finds it.
    const auto before = checksums(pack);

    // A tag and a screen both change, so the failing save has more than one file to renew. Had the
    // screen been replaced before the tags failed, its checksum would differ.
    hmiTestContent(store).tags[0].address = QStringLiteral("D200");
    hmiTestContent(store).documents["main"].elements[0].props.insert("text", "changed");
    EXPECT_FALSE(store.saveToFolder(pack, &error, true));
    // The message names the final path, not that of a temporary file.
    EXPECT_EQ(error, QStringLiteral("Cannot write %1").arg(pack + "/tags.json"));
    EXPECT_EQ(checksums(pack), before) << "every file keeps its bytes and no temporary is left";
}

TEST(HmiPackSave, HashingServicePasswordsKeepsMqttAndEmptyPasswords)
{
    // One user for each branch: a plain password, an empty one, and one that is already hashed.
    QJsonObject services = jsonObject(R"({"opcuaServer": {"users": [{"name": "a", "password": "pw"},
        {"name": "b", "password": ""}, {"name": "c", "passwordHash": "sha256$x"}]},
        "mqtt": {"password": "pw"}})");
    hmiHashServicePasswords(&services);
    const QJsonArray users = services.value("opcuaServer").toObject().value("users").toArray();
    // Verified against the password instead of a fixed hash string, so the test does not depend on
    // the exact digits.
    EXPECT_TRUE(hmiVerifySecretHash(users.at(0).toObject().value("passwordHash").toString(), QStringLiteral("pw")));
    EXPECT_FALSE(users.at(0).toObject().contains("password"));
    // An empty password stays as it is and gets no hash.
    EXPECT_EQ(compact(users.at(1).toObject()), QStringLiteral(R"({"name":"b","password":""})"));
    // An existing hash is kept and not hashed again, so a store can be saved repeatedly without
    // locking its users out.
    EXPECT_EQ(compact(users.at(2).toObject()), QStringLiteral(R"({"name":"c","passwordHash":"sha256$x"})"));
    EXPECT_EQ(services.value("mqtt").toObject().value("password").toString(), QStringLiteral("pw"));
    // A null pointer is accepted and does nothing; the check is that the call returns.
    hmiHashServicePasswords(nullptr);
}

