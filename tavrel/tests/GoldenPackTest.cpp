// A small project built in code is written as an HMI pack with the model's
// writers; an independent JSON reader checks every file, the files read back
// to the same values and write again to the same bytes. The pack in
// tests/data/golden-pack is what these writers produce, for the runtime's
// reader tests (QUORVANTIS_UPDATE_GOLDEN=1 rewrites it).

#include "TestJson.h"

#include <tavrel/model/HmiModel.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Holds one project in memory, with a single screen. buildProject and readPack both fill it and
// packFiles turns it into files, so a built and a read project go through the same writers. A new
// part of the pack needs a member here and a line in both functions.
struct Pack
{
    HmiIndex index;
    HmiNav nav;
    HmiDocument main;
    QVector<HmiTag> tags;
    QVector<HmiConnection> connections;
    QVector<HmiUser> users;
    HmiUserSettings userSettings;
    HmiLocales locales;
    HmiRuntimeSettings runtime;
};

// Uses fixed values throughout, because the files are compared byte for byte with a stored pack.
// The hash of the PIN is the one part that differs from run to run.
Pack buildProject()
{
    Pack p;
    p.main = HmiDocument::makeEmpty(QStringLiteral("main"), 800, 480);
    HmiElement button;
    button.id = QStringLiteral("btnRun");
    button.type = QStringLiteral("button");
    button.props.insert(QStringLiteral("text"), QStringLiteral("Run"));
    // The binding and the action below name the tag Motor1_Run, which is defined further down.
    // They are tied by this text alone, so renaming the tag means changing all three places and
    // the checker script.
    button.bindings.append(HmiBinding{QStringLiteral("active"), QStringLiteral("Motor1_Run"), {}, {}});
    HmiAction write;
    write.event = QStringLiteral("click");
    write.cmd = QStringLiteral("write");
    write.var = QStringLiteral("Motor1_Run");
    write.value = 1;
    button.actions.append(write);
    p.main.elements.append(button);

    p.index.startupScreenId = QStringLiteral("main");
    // The screen id must equal that of p.main, since packFiles asks the index for the file of that
    // id. The path is relative to the root of the pack.
    p.index.screens.append(HmiScreenRef{QStringLiteral("main"), QStringLiteral("screens/main.json")});
    p.nav.items.append(HmiNavItem{QStringLiteral("Home"), QStringLiteral("main")});

    HmiTag speed;
    speed.id = QStringLiteral("Speed");
    speed.type = QStringLiteral("INT");
    speed.connectionId = QStringLiteral("plc1");
    speed.address = QStringLiteral("D100");
    speed.addrType = QStringLiteral("D");
    speed.addrOffset = QStringLiteral("100");
    HmiTag run;
    run.id = QStringLiteral("Motor1_Run");
    run.type = QStringLiteral("BOOL");
    run.connectionId = QStringLiteral("plc1");
    // The address is also stored in parts: D100.3 is type D, offset 100, bit 3. The parts are set
    // by hand here, so they must be changed together with the text.
    run.address = QStringLiteral("D100.3");
    run.addrType = QStringLiteral("D");
    run.addrOffset = QStringLiteral("100");
    run.addrBit = 3;
    p.tags = {speed, run};

    HmiConnection plc1;
    plc1.id = QStringLiteral("plc1");
    plc1.driver = QStringLiteral("modbus-tcp");
    // The link is derived from the driver, so the two cannot drift apart in the test data. The
    // port is left as HmiConnection sets it; the checker expects 502.
    plc1.link = Hmi::defaultLinkForDriver(plc1.driver);
    plc1.host = QStringLiteral("127.0.0.1");
    p.connections = {plc1};
    // Fills the connection's maps from the tags, so it must follow both. The order of the tags
    // carries over: the checker expects Speed at D100 first, then Motor1_Run at D100.3.
    hmiRebuildConnectionMapsFromTags(p.tags, &p.connections);

    HmiUser op;
    op.id = QStringLiteral("op");
    op.name = QStringLiteral("Operator");
    op.level = 3;
    // A failure here is reported in the test that called buildProject, and building goes on. The
    // PIN must stay the one both tests hand to the checker, which hashes it again with the stored
    // salt.
    EXPECT_TRUE(hmiSetUserSecret(&op, QStringLiteral("pin"), QStringLiteral("1234")));
    p.users = {op};

    p.locales.languages = QStringList{QStringLiteral("en"), QStringLiteral("zh")};
    p.locales.strings.insert(QStringLiteral("btn.run"),
                             HmiLocaleRow{{QStringLiteral("en"), QStringLiteral("Run")},
                                          {QStringLiteral("zh"), QString::fromUtf8("运行")}});
    // Done before the project is handed out, because the test later compares the languages read
    // from the file with these.
    hmiNormalizeLocales(&p.locales);
    return p;
}

// Takes the object by value and returns the changed copy, so it can wrap a writer's result in
// place. An existing version would be replaced.
QJsonObject withSchemaVersion(QJsonObject o)
{
    o.insert(QStringLiteral("schemaVersion"), 1);
    return o;
}

// The files as the project store lays them out in a pack.
QMap<QString, QJsonObject> packFiles(const Pack &p)
{
    // The keys are paths below the pack's root. The same map drives the writing and the comparing,
    // so a file left out here would be neither written nor checked.
    QMap<QString, QJsonObject> files;
    files.insert(QStringLiteral("index.json"), p.index.toJson());
    files.insert(QStringLiteral("nav.json"), withSchemaVersion(hmiNavToJson(p.nav)));
    files.insert(p.index.fileForScreen(p.main.screenId), p.main.toJson());
    files.insert(QStringLiteral("tags.json"),
                 withSchemaVersion(QJsonObject{{QStringLiteral("tags"), hmiTagsToJson(p.tags)}}));
    // The maps are rebuilt on a copy, as p is const. The file thus agrees with the tags even when
    // the maps in the pack are out of date.
    QVector<HmiConnection> connections = p.connections;
    hmiRebuildConnectionMapsFromTags(p.tags, &connections);
    files.insert(QStringLiteral("connections.json"),
                 withSchemaVersion(
                     QJsonObject{{QStringLiteral("connections"), hmiConnectionsToJson(connections)}}));
    // Users and their settings share one file. The checker searches all of it for a key named
    // "pin" in any case, and for the quoted PIN itself.
    files.insert(QStringLiteral("users.json"),
                 QJsonObject{{QStringLiteral("users"), hmiUsersToJson(p.users, false)},
                             {QStringLiteral("settings"), hmiUserSettingsToJson(p.userSettings)}});
    files.insert(QStringLiteral("locales.json"), hmiLocalesToJson(p.locales));
    files.insert(QStringLiteral("runtime.json"), withSchemaVersion(hmiRuntimeToJson(p.runtime)));
    return files;
}

// Returns void because ASSERT_TRUE leaves the function by a plain return. A file that cannot be
// opened ends the writing here, but the calling test runs on.
void writePack(const QString &root, const QMap<QString, QJsonObject> &files)
{
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        const QString path = root + QLatin1Char('/') + it.key();
        // QFile does not create folders, so "screens" must exist before screens/main.json is
        // opened.
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        // Opened without the Text flag, so line ends stay a single newline on every platform and
        // the bytes can be compared. Truncate matters for the golden pack, where a shorter text
        // would otherwise leave the tail of the old one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
        f.write(QJsonDocument(it.value()).toJson(QJsonDocument::Indented));
    }
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened gives empty bytes, which differ from the text of any written
    // file, so the comparison reports it.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Text that does not parse gives an empty object and no error. Such a failure shows later, as
// default values that do not match.
QJsonObject readFile(const QString &path)
{
    return QJsonDocument::fromJson(fileBytes(path)).object();
}

// Order matters in two places: the index comes first because it names the screen's file, and the
// connections must be read before their maps are applied to the tags.
Pack readPack(const QString &root)
{
    Pack p;
    p.index = HmiIndex::fromJson(readFile(root + QStringLiteral("/index.json")));
    p.nav = hmiNavFromJson(readFile(root + QStringLiteral("/nav.json")));
    p.main = HmiDocument::fromJson(readFile(root + QLatin1Char('/') + p.index.fileForScreen(QStringLiteral("main"))));
    p.tags = hmiTagsFromJson(readFile(root + QStringLiteral("/tags.json")));
    p.connections = hmiConnectionsFromJson(readFile(root + QStringLiteral("/connections.json")));
    // Needs both lists complete. It changes the tags in place, and the test then expects them to
    // equal the tags as built.
    hmiApplyConnectionMapsToTags(p.connections, &p.tags);
    const QJsonObject users = readFile(root + QStringLiteral("/users.json"));
    p.users = hmiUsersFromJson(users, true);
    p.userSettings = hmiUserSettingsFromJson(users);
    p.locales = hmiLocalesFromJson(readFile(root + QStringLiteral("/locales.json")));
    p.runtime = hmiRuntimeFromJson(readFile(root + QStringLiteral("/runtime.json")));
    return p;
}

// The independent reader: Python's json and hashlib.
const char *kPackChecker = R"PY(
import hashlib, json, re, sys
root, pin = sys.argv[1], sys.argv[2]
def load(name):
    with open(root + "/" + name, encoding="utf-8") as f:
        return json.load(f)
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
index = load("index.json")
check(index.get("schemaVersion") == 1, "index schemaVersion")
check(index.get("startupScreenId") == "main", "startupScreenId")
check({"screenId": "main", "file": "screens/main.json"} in index.get("screens", []), "index entry")
check(index.get("resources") == [], "resources")
nav = load("nav.json")
check(nav.get("items") == [{"label": "Home", "screenId": "main"}], "nav items")
screen = load("screens/main.json")
button = screen["elements"][0]
check(button["type"] == "button", "button type")
check({"prop": "active", "var": "Motor1_Run"} in button["bindings"], "binding")
check(button["actions"][0]["cmd"] == "write" and button["actions"][0]["event"] == "click", "action")
tags = {t["id"]: t for t in load("tags.json")["tags"]}
check(tags["Speed"]["address"] == "D100" and tags["Speed"]["type"] == "INT", "Speed")
check("cycleMs" not in tags["Speed"], "no cycleMs")
check(tags["Motor1_Run"]["address"] == "D100.3", "bit tag")
conns = load("connections.json")["connections"]
check(conns[0]["driver"] == "modbus-tcp" and conns[0]["port"] == 502, "connection")
check([(m["tag"], m["address"]) for m in conns[0]["maps"]] == [("Speed", "D100"), ("Motor1_Run", "D100.3")], "maps")
users = load("users.json")["users"]
def keys(v):
    if isinstance(v, dict):
        for k, x in v.items():
            yield k
            yield from keys(x)
    elif isinstance(v, list):
        for x in v:
            yield from keys(x)
check(all(k.lower() != "pin" for k in keys(load("users.json"))), "plain pin key")
check('"' + pin + '"' not in open(root + "/users.json", encoding="utf-8").read(), "plain pin value")
h = users[0]["pinHash"]
check(re.fullmatch(r"sha256\$[0-9a-f]{16}\$[0-9a-f]{64}", h) is not None, "hash shape")
check(len(h) == 88 and h[6] == "$" and h[23] == "$", "hash positions")
_, salt, digest = h.split("$")
check(hashlib.sha256(bytes.fromhex(salt) + pin.encode("utf-8")).hexdigest() == digest, "digest")
check(users[0]["level"] == 3, "level")
loc = load("locales.json")
check(loc["languages"] == ["en", "zh"] and loc["strings"]["btn.run"]["zh"] == "\u8fd0\u884c", "locales")
check(load("runtime.json")["deviceWidth"] == 800, "runtime")
print("\n".join(problems) if problems else "ok")
sys.exit(1 if problems else 0)
)PY";

} // namespace

// Goes through the pack in four steps: the Python checker reads it, the model reads it back, the
// result is written again, and the files are held against the golden pack. Each step can catch
// what the others miss; a mistake shared by writer and reader shows in the first.
TEST(GoldenPack, WrittenPackIsReadIndependentlyAndRoundTripsToTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const Pack built = buildProject();
    const QMap<QString, QJsonObject> files = packFiles(built);
    writePack(dir.path(), files);

    QString output;
    // The script exits with 0 only when its list of problems is empty. Otherwise it prints one
    // name per failed check, which ends up in the message.
    EXPECT_EQ(runPython(QString::fromUtf8(kPackChecker), {dir.path(), QStringLiteral("1234")}, &output), 0)
        << qPrintable(output);

    const Pack read = readPack(dir.path());
    EXPECT_EQ(read.index.schemaVersion, 1);
    EXPECT_EQ(read.index.screens.size(), 1);
    // The parts are compared as compact JSON, so the types need no equality operator and a
    // mismatch prints readable text. What the writers leave out is not compared.
    EXPECT_EQ(compact(read.main.toJson()), compact(built.main.toJson()));
    EXPECT_EQ(compact(hmiTagsToJson(read.tags)), compact(hmiTagsToJson(built.tags)));
    EXPECT_EQ(compact(hmiConnectionsToJson(read.connections)), compact(hmiConnectionsToJson(built.connections)));
    // An ASSERT, because the lines below index the first user.
    ASSERT_EQ(read.users.size(), 1);
    EXPECT_EQ(read.users.at(0).pinHash, built.users.at(0).pinHash);
    // The plain PIN must be gone after reading, while the next line shows that the hash alone is
    // enough to verify it.
    EXPECT_TRUE(read.users.at(0).pin.isEmpty());
    EXPECT_TRUE(hmiVerifyUserPin(read.users.at(0), QStringLiteral("1234")));
    EXPECT_EQ(hmiEffectiveUserLevel(read.users, read.userSettings, QStringLiteral("op")), 3);
    EXPECT_EQ(read.locales.languages, built.locales.languages);
    EXPECT_EQ(hmiLookupLocale(read.locales, QStringLiteral("btn.run"), QStringLiteral("zh"), QString()),
              QString::fromUtf8("运行"));
    EXPECT_EQ(read.nav.items.size(), 1);

    QTemporaryDir again;
    // The second pack starts from the values read, so the user's hash is carried over and not made
    // anew. That is why users.json can be compared here too.
    writePack(again.path(), packFiles(read));
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        EXPECT_EQ(fileBytes(again.path() + QLatin1Char('/') + it.key()),
                  fileBytes(dir.path() + QLatin1Char('/') + it.key()))
            << qPrintable(it.key());
    }

    const QString golden = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/golden-pack");
    // Needs the value 1, since unset or other text reads as a different number. Writing comes
    // before the comparison, so the run that updates the pack passes against its own output.
    if (qEnvironmentVariableIntValue("QUORVANTIS_UPDATE_GOLDEN") == 1)
        writePack(golden, files);
    // The salt is new for every hash, so users.json matches the golden file
    // once its hash is taken over; every other file matches byte for byte.
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        // users.json is skipped entirely here. The next test covers the stored one by writing it
        // again from its own hash.
        if (it.key() == QLatin1String("users.json"))
            continue;
        EXPECT_EQ(fileBytes(golden + QLatin1Char('/') + it.key()), fileBytes(dir.path() + QLatin1Char('/') + it.key()))
            << qPrintable(it.key());
    }
}

// Starts from the stored pack instead of a built one. No new salt comes into play, so all files
// including users.json must come out byte for byte the same.
TEST(GoldenPack, StoredPackIsAFixedPointOfTheReadersAndWriters)
{
    const QString golden = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/golden-pack");
    QString output;
    EXPECT_EQ(runPython(QString::fromUtf8(kPackChecker), {golden, QStringLiteral("1234")}, &output), 0)
        << qPrintable(output);
    const Pack read = readPack(golden);
    QTemporaryDir dir;
    const QMap<QString, QJsonObject> files = packFiles(read);
    writePack(dir.path(), files);
    // The loop below visits what packFiles returned, so a file dropped there would go unnoticed
    // without this count: index, nav, one screen, tags, connections, users, locales and runtime.
    ASSERT_EQ(files.size(), 8);
    for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
        EXPECT_EQ(fileBytes(dir.path() + QLatin1Char('/') + it.key()), fileBytes(golden + QLatin1Char('/') + it.key()))
            << qPrintable(it.key());
    }
}
