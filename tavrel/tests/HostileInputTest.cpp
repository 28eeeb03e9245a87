// Every reader fed with seeded random JSON: every key with every JSON type,
// arrays of mixed entries, deep nesting, numbers beyond the 32-bit range and
// number-like texts. Nothing may crash, every bounded field stays in its
// range, and a written form read again writes the same bytes.

#include "TestJson.h"

#include <tavrel/model/HmiTableSheets.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <random>

namespace {

// Each key listed here is tried on its own with six shapes in hostileObjects, and is also drawn at
// random by Generator::object. The last entry is the empty key. Adding or removing one changes the
// modulus in pick, so the random inputs change too.
const char *const kKeys[] = {
    "id", "name", "type", "description", "comment", "x", "y", "w", "h", "z", "groupId", "props", "params",
    "bindings", "actions", "prop", "var", "varName", "quality", "qualityVar", "expr", "event", "cmd", "value",
    "screenId", "scriptId", "source", "schemaVersion", "kind", "templateScreenId", "themeId", "width", "height",
    "minLevel", "background", "elements", "scripts", "pens", "tag", "color", "mode", "startupScreenId", "screens",
    "file", "title", "showClock", "items", "label", "nav", "min", "max", "decimals", "unit", "scaleEnabled",
    "rawMin", "rawMax", "cycleMs", "rw", "confirmWrite", "connectionId", "addrType", "addrOffset", "addrBit",
    "address", "scope", "persist", "scan", "init", "scriptAccess", "origin", "plcVarName", "tags", "driver",
    "driverVersion", "link", "interfaceName", "host", "port", "serialPort", "baudRate", "dataBits", "stopBits",
    "parity", "station", "timeoutMs", "reconnectMs", "enabled", "driverOptions", "maps", "connections", "message",
    "messageKey", "severity", "group", "limit", "ackRequired", "sound", "retainHistory", "alarms", "state",
    "raisedMs", "goneMs", "ackedMs", "history", "recipes", "intervalMs", "capacity", "trends", "level",
    "secretKind", "pin", "pinHash", "users", "settings", "requireLogin", "inactivityTimeoutSec", "guestLevel",
    "defaultLang", "languages", "strings", "locales", "en", "zh", "startup", "deviceWidth", "deviceHeight",
    "historyLocale", "startupLanguage", "projectId", "targetProfile", "alarmHistoryMax", "persistAlarmHistory",
    "logIntervalMs", "logCapacity", "persistLogs", "keyboard", "runtimeHost", "runtimeHttpPort", "runtime",
    "family", "series", "addressJoiner", "syntax", "devices", "areas", "prefix", "alias", "radix", "minAddr",
    "maxAddr", "bitAddressing", "bitWidth", "dataTypes", "note", ""};

// Holds non-ASCII entries, so users convert with QString::fromUtf8. Several entries carry outer
// spaces or are blank, which exercises trimming in the readers.
const char *const kTexts[] = {"", "  ", "a", "Pump1", " 7.5 ", "12", "-3", "1e999", "nan", "NaN", "inf", "-inf",
                              "0x10", "1,5", "true", "1", "0", "always", "ALWAYS", "hi", "HI", "in", "out", "bool",
                              "D100.3", "X10:5", "DB10.2", ":", ".", "password", "密码", "pin", "1234", "startup",
                              "internal", " plc ", "modbus-rtu", "rs485", "ethernet", "sha256$00$00", "A=1;B=2",
                              "none", "-", "page", "popup", "温度", "\t", "=x", "x y", "../../etc"};

// Values sit on both sides of the edges: 2147483647 is the largest signed 32-bit integer and the
// next entry is one above it, while 9.3e18 lies just past the signed 64-bit range. 4096 and 7680
// are the upper ends that the tests below allow for trend capacity and screen width.
const double kNumbers[] = {0, 1, -1, 0.5, 12.5, 2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0,
                           4294967296.0, 1e20, -1e20, 9.3e18, -9.3e18, 1e308, 5e-324, 80.5, 4096, 100000, 7680};

// One random engine feeds every method, so what a call returns depends on the seed and on all
// draws made before it. An extra draw anywhere shifts everything generated after it.
class Generator
{
public:
    explicit Generator(unsigned seed) : m_rng(seed) {}

    // Gives 0 to n - 1. n must be above zero, since the modulo would otherwise divide by zero. The
    // modulo is taken unsigned, so the result is never negative.
    int pick(int n) { return int(m_rng() % unsigned(n)); }

    // Kinds 0 to 3 give null, a bool, a number and a text. Kind 0 takes no draw from the engine,
    // the next three take one each.
    QJsonValue scalar(int kind)
    {
        switch (kind) {
        case 0: return QJsonValue(QJsonValue::Null);
        case 1: return pick(2) == 0;
        case 2: return kNumbers[pick(int(std::size(kNumbers)))];
        case 3: return QString::fromUtf8(kTexts[pick(int(std::size(kTexts)))]);
        default: return QJsonValue(QJsonValue::Undefined);
        }
    }

    QJsonValue value(int depth)
    {
        // Kinds 4 and 5 are the array and the object, and they can only come up while depth is
        // above zero. At depth 0 just the four scalars remain, which ends the recursion.
        const int kind = pick(depth > 0 ? 6 : 4);
        if (kind < 4)
            return scalar(kind);
        if (kind == 4) {
            QJsonArray a;
            // The loop starts from a single draw, so an array has 0 to 4 entries, and an empty one
            // is a normal case.
            for (int i = pick(5); i > 0; --i)
                a.append(value(depth - 1));
            return a;
        }
        return object(depth - 1);
    }

    QJsonObject object(int depth)
    {
        QJsonObject o;
        // Up to 11 inserts, but a key drawn twice replaces its earlier value, so the object can
        // end up smaller. Members get the same depth; value lowers it when it nests further.
        for (int i = pick(12); i > 0; --i)
            o.insert(QString::fromUtf8(kKeys[pick(int(std::size(kKeys)))]), value(depth));
        return o;
    }

private:
    std::mt19937 m_rng;
};

// The inputs: every key with every JSON type, then random objects.
QVector<QJsonObject> hostileObjects()
{
    // The seed is fixed and the generator local, so each call builds the same list and both tests
    // work on the same inputs.
    Generator g(20261219);
    QVector<QJsonObject> out;
    for (const char *key : kKeys) {
        for (int kind = 0; kind < 4; ++kind)
            out.append(QJsonObject{{QString::fromUtf8(key), g.scalar(kind)}});
        // A list with two random values and an empty object, so a reader meets entries of the
        // wrong type as well as an entry with no members.
        out.append(QJsonObject{{QString::fromUtf8(key), QJsonArray{g.value(2), g.value(2), QJsonObject()}}});
        out.append(QJsonObject{{QString::fromUtf8(key), g.object(2)}});
    }
    for (int i = 0; i < 600; ++i) {
        QJsonObject o = g.object(3);
        // Lists under their file members, with entries of mixed types.
        const char *lists[] = {"elements", "tags", "connections", "alarms", "history", "recipes", "trends", "users",
                               "screens", "items", "maps", "params", "areas"};
        QJsonArray entries;
        // n counts down and is also used in the ids, so three entries are numbered e3, e2, e1 and
        // the generated ids do not repeat within a list.
        for (int n = g.pick(6); n > 0; --n) {
            if (g.pick(4) == 0) {
                entries.append(g.value(1));
                continue;
            }
            QJsonObject entry = g.object(2);
            // Four in five objects get an id set here, replacing a random one. A quarter of those
            // are a random scalar, the rest "e1" to "e5", so about three in five have a plain
            // usable id. The remaining fifth keep whatever object drew, often no id at all.
            if (g.pick(5) != 0)
                entry.insert(QStringLiteral("id"), g.pick(4) == 0 ? g.scalar(g.pick(4)) : QJsonValue(QStringLiteral("e%1").arg(n)));
            entries.append(entry);
        }
        // Inserted last so that it replaces a member of the same name that object(3) may have
        // drawn.
        o.insert(QString::fromUtf8(lists[g.pick(int(std::size(lists)))]), entries);
        out.append(o);
    }
    // Nesting close to the parser's depth limit.
    QByteArray deep;
    // Each round opens an object and an array, so 500 rounds give 1000 levels. Under "elements"
    // the outer object and its list bring that to 1002, below Qt's limit of 1024. Raising the
    // count much would make the parse fail.
    for (int i = 0; i < 500; ++i)
        deep += "{\"props\":[";
    for (int i = 0; i < 500; ++i)
        deep += "]}";
    const QJsonDocument deepDoc = QJsonDocument::fromJson("{\"elements\":[" + deep + "],\"bindings\":" + deep + "}");
    // A refused parse gives a null document, and an empty object would then be tested in place of
    // the deep one. ASSERT_TRUE cannot be used here because the function returns a value.
    EXPECT_TRUE(deepDoc.isObject());
    out.append(deepDoc.object());
    return out;
}

// QJsonObject keeps its keys sorted, so objects with equal content give equal bytes whatever the
// order of insertion.
QByteArray bytes(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Read, write, read and write again: the second and third writes must agree
// (the first may still fill in defaults that a value out of range left out).
template <typename Read, typename Write>
void expectStable(const QJsonObject &input, Read read, Write write)
{
    // The write result has to be a QJsonObject, as bytes takes one. Going through text each time
    // also covers what serialising does to the values.
    const auto w1 = write(read(input));
    const auto w2 = write(read(QJsonDocument::fromJson(bytes(w1)).object()));
    const auto w3 = write(read(QJsonDocument::fromJson(bytes(w2)).object()));
    // Prints the start of the input on failure, since the loop index is not visible here.
    EXPECT_EQ(bytes(w2), bytes(w3)) << bytes(input).left(400).constData();
}

// The list writers return a bare array while the readers expect an object holding it. The member
// must be the one the reader looks up; otherwise the later rounds could compare empty lists and
// agree without testing anything.
QJsonObject wrap(const char *member, const QJsonArray &array)
{
    return QJsonObject{{QString::fromUtf8(member), array}};
}

} // namespace

TEST(HostileInput, RecordReadersKeepTheirRulesAndSettle)
{
    // Summed over all inputs and checked after the loop. Without them the range checks inside the
    // loops would pass just as well if no tag or element were ever read.
    int tagsRead = 0, elementsRead = 0;
    for (const QJsonObject &o : hostileObjects()) {
        tagsRead += hmiTagsFromJson(o).size();
        elementsRead += HmiDocument::fromJson(o).elements.size();
        const HmiDocument d = HmiDocument::fromJson(o);
        EXPECT_TRUE(d.minLevel >= 0 && d.minLevel <= 9);
        EXPECT_FALSE(d.background.trimmed().isEmpty());
        for (const HmiElement &e : d.elements) {
            for (const HmiBinding &b : e.bindings)
                EXPECT_FALSE(b.isEmpty());
            // The results are ignored on purpose: a member may hold any JSON type, and the calls
            // only have to return.
            e.propNumber(QStringLiteral("x"), 0);
            e.propString(QStringLiteral("pens"));
        }
        expectStable(o, HmiDocument::fromJson, [](const HmiDocument &v) { return v.toJson(); });
        expectStable(o, HmiIndex::fromJson, [](const HmiIndex &v) { return v.toJson(); });
        expectStable(o, hmiNavFromJson, hmiNavToJson);

        for (const HmiTag &t : hmiTagsFromJson(o)) {
            // Blank and padded texts such as "  " and " 7.5 " are among the possible ids, so a tag
            // that is kept must have a trimmed id with something left in it.
            EXPECT_FALSE(t.id.isEmpty());
            EXPECT_EQ(t.id, t.id.trimmed());
            EXPECT_TRUE(t.decimals >= 0 && t.decimals <= 6);
            EXPECT_GE(t.cycleMs, 20);
            EXPECT_FALSE(t.kind.trimmed().isEmpty());
            // Unit and scaling belong to numeric types only, so the reader has to clear them for
            // the others even when the input sets them.
            if (!hmiTagTypeIsNumeric(t.type)) {
                EXPECT_TRUE(t.unit.isEmpty());
                EXPECT_FALSE(t.scaleEnabled);
            }
        }
        expectStable(o, hmiTagsFromJson, [](const QVector<HmiTag> &v) { return wrap("tags", hmiTagsToJson(v)); });

        for (const HmiConnection &c : hmiConnectionsFromJson(o)) {
            EXPECT_TRUE(c.dataBits >= 5 && c.dataBits <= 8);
            EXPECT_TRUE(c.stopBits >= 1 && c.stopBits <= 2);
            EXPECT_GE(c.timeoutMs, 50);
            EXPECT_GE(c.reconnectMs, 50);
            for (const HmiConnectionMap &m : c.maps)
                EXPECT_FALSE(m.tag.isEmpty());
        }
        expectStable(o, hmiConnectionsFromJson,
                     [](const QVector<HmiConnection> &v) { return wrap("connections", hmiConnectionsToJson(v)); });

        expectStable(o, hmiAlarmsFromJson,
                     [](const QVector<HmiAlarmDef> &v) { return wrap("alarms", hmiAlarmsToJson(v)); });
        expectStable(o, hmiAlarmHistoryFromJson,
                     [](const QVector<HmiAlarmRecord> &v) { return wrap("history", hmiAlarmHistoryToJson(v)); });
        expectStable(o, hmiRecipesFromJson,
                     [](const QVector<HmiRecipe> &v) { return wrap("recipes", hmiRecipesToJson(v)); });
        for (const HmiTrendDef &t : hmiTrendsFromJson(o)) {
            EXPECT_GE(t.intervalMs, 50);
            EXPECT_TRUE(t.capacity >= 8 && t.capacity <= 4096);
        }
        expectStable(o, hmiTrendsFromJson,
                     [](const QVector<HmiTrendDef> &v) { return wrap("trends", hmiTrendsToJson(v)); });

        for (const HmiUser &u : hmiUsersFromJson(o, true)) {
            EXPECT_TRUE(u.secretKind == "pin" || u.secretKind == "password");
            EXPECT_TRUE(u.level >= 0 && u.level <= 9);
            EXPECT_TRUE(u.pinHash.isEmpty() || hmiSecretHashLooksValid(u.pinHash));
        }
        // The reader takes a second argument, so a lambda binds it to the one-argument form that
        // expectStable calls.
        expectStable(
            o, [](const QJsonObject &v) { return hmiUsersFromJson(v, true); },
            [](const QVector<HmiUser> &v) { return wrap("users", hmiUsersToJson(v, false)); });
        const HmiUserSettings s = hmiUserSettingsFromJson(o);
        EXPECT_TRUE(s.guestLevel >= 0 && s.guestLevel <= 9);
        EXPECT_GE(s.inactivityTimeoutSec, 0);

        const HmiLocales l = hmiLocalesFromJson(o);
        // An empty language list is accepted here, whereas the sheet test below requires the
        // default language to be listed in every case.
        EXPECT_TRUE(l.languages.isEmpty() || l.languages.contains(l.defaultLang));
        hmiLocalesWriteErrors(o);
        hmiLookupLocale(l, QStringLiteral("a"), QStringLiteral("startup"), QString());
        expectStable(o, hmiLocalesFromJson, hmiLocalesToJson);

        const QSize screen = hmiRuntimeFromJson(o).screenSize();
        EXPECT_TRUE(screen.width() >= 160 && screen.width() <= 7680);
        EXPECT_TRUE(screen.height() >= 120 && screen.height() <= 4320);
        expectStable(o, hmiRuntimeFromJson, hmiRuntimeToJson);
    }
    // The generator reaches the list readers, not only their empty defaults.
    EXPECT_GT(tagsRead, 50);
    EXPECT_GT(elementsRead, 50);
}

TEST(HostileInput, SchemasMapsAndSheetsNeverFail)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A generator of its own, separate from the one inside hostileObjects, so draws made here
    // leave the shared inputs unchanged.
    Generator g(4711);
    const QVector<QJsonObject> objects = hostileObjects();
    // Each key fills six slots, so a step of seven moves to the next key and the next shape: 0 is
    // the first key with null, 7 the second with a bool, 35 the sixth with an object, 42 the
    // eighth with null again.
    for (int i = 0; i < objects.size(); i += 7) {
        const QString path = dir.filePath(QStringLiteral("schema.json"));
        QFile f(path);
        // The same path is reused in each pass, so the old content must go, or the tail of a
        // longer document would follow the new one. If the open fails the test stops, as the
        // loader would otherwise read stale data.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes(objects.at(i)));
        // Closing flushes the data before the loader opens the file by its path.
        f.close();
        const HmiAddressSchema schema = hmiLoadAddressSchema(path);
        for (const HmiAddressArea &a : schema.areas) {
            EXPECT_FALSE(a.prefix.isEmpty());
            EXPECT_TRUE(a.radix == 8 || a.radix == 10 || a.radix == 16);
            EXPECT_GE(a.bitWidth, 1);
            hmiAddressAreaMatchesTagType(a, QString::fromUtf8(kTexts[g.pick(int(std::size(kTexts)))]));
        }
        for (const char *text : kTexts) {
            QString area, offset;
            int bit = 0;
            hmiSplitDeviceAddress(QString::fromUtf8(text), schema, &area, &offset, &bit);
            // Called whatever the split made of the text, with the whole text in place of the
            // split offset, so composing also sees odd input.
            Hmi::composeDeviceAddress(area, QString::fromUtf8(text), bit, schema.addressJoiner);
        }

        QVector<HmiTag> tags = hmiTagsFromJson(objects.at(i));
        QVector<HmiConnection> connections = hmiConnectionsFromJson(objects.at(i));
        // Both calls change their target in place: tags first take over the connection maps, then
        // the maps are rebuilt from those tags. The altered tags go on into the sheet step below.
        hmiApplyConnectionMapsToTags(connections, &tags);
        hmiRebuildConnectionMapsFromTags(tags, &connections);
        // first() requires a non-empty list.
        if (!connections.isEmpty())
            hmiFindDuplicateEndpointId(connections, connections.first());

        // Sheets of random cells under the canonical and some random titles.
        QVector<QStringList> rows;
        // Up to 7 rows of up to 29 cells, each with its own length, so rows can be empty, shorter
        // or longer than the header.
        for (int r = g.pick(8); r > 0; --r) {
            QStringList row;
            for (int c = g.pick(30); c > 0; --c)
                row << QString::fromUtf8(kTexts[g.pick(int(std::size(kTexts)))]);
            rows << row;
        }
        QVector<HmiUser> users = hmiUsersFromJson(objects.at(i), true);
        QVector<HmiAlarmDef> alarms = hmiAlarmsFromJson(objects.at(i));
        HmiLocales locales = hmiLocalesFromJson(objects.at(i));
        const bool replace = g.pick(2) == 0;
        // Whatever the cells, a sheet is taken with its counts or refused with its reason.
        const auto answered = [](const HmiTableApplyResult &r) {
            // For example, a sheet taken with 3 added and 2 updated must report 5 imported and no
            // error text.
            return r.ok ? r.error.isEmpty() && r.imported == r.added + r.updated : !r.error.isEmpty();
        };
        // The header comes from the matching writer, so its titles are the expected ones and the
        // random cells get as far as the cell handling.
        EXPECT_TRUE(answered(hmiApplyTagRows(hmiTagsToRows(tags).header, rows, &tags, replace, QStringLiteral("c"),
                                             {{QStringLiteral("C"), schema}})));
        EXPECT_TRUE(answered(hmiApplyAlarmRows(hmiAlarmsToRows(alarms).header, rows, &alarms, replace)));
        EXPECT_TRUE(answered(hmiApplyUserRows(hmiUsersToRows(users).header, rows, &users, replace)));
        // Here the first random row serves as the header. With no rows, value(0) gives an empty
        // list and mid(1) no rows, so the empty sheet is covered too.
        EXPECT_TRUE(answered(hmiApplyLocaleRows(rows.value(0), rows.mid(1), &locales, replace)));
        for (const HmiUser &u : users)
            EXPECT_TRUE(u.pinHash.isEmpty() || hmiSecretHashLooksValid(u.pinHash));
        // Checked whether the sheet was taken or refused.
        EXPECT_TRUE(locales.languages.contains(locales.defaultLang));
        hmiLocalesToRows(locales);
    }
}
