/*
 * Imports rows of cells into lists of tags, alarms, users and locales, exports the lists to rows
 * again, and compares both with fixed expectations. Most imports are judged through counts, which
 * folds the result into one line, so a single comparison covers success, error code and the four
 * counters. Tag imports go through applyTags, whose defaults are a merge, no default connection
 * and no address schemas. The tag and alarm round trips feed the exported header and rows back
 * into an empty list and compare the JSON of both lists.
 */
#include "TestJson.h"

#include <tavrel/model/HmiTableSheets.h>

#include <gtest/gtest.h>

namespace {

using Rows = QVector<QStringList>;

// A merge that updates one tag reads "ok - i1 a0 u1 s0". The dash holds the place of an empty
// error, so a success and a failure have the same layout.
QString counts(const HmiTableApplyResult &r)
{
    return QStringLiteral("%1 %2 i%3 a%4 u%5 s%6")
        .arg(r.ok ? "ok" : "fail", r.error.isEmpty() ? QStringLiteral("-") : r.error)
        .arg(r.imported)
        .arg(r.added)
        .arg(r.updated)
        .arg(r.skipped);
}

// With replace off, rows update the tags they match by id and add the others; with it on, the list
// is built from the rows alone. The tags pointer is handed on unchecked, so the tests can pass
// null on purpose.
HmiTableApplyResult applyTags(const QStringList &header, const Rows &rows, QVector<HmiTag> *tags,
                              bool replace = false, const QString &connection = QString(),
                              const QHash<QString, HmiAddressSchema> &schemas = {})
{
    return hmiApplyTagRows(header, rows, tags, replace, connection, schemas);
}

} // namespace

TEST(TableSheets, HeaderTitlesAndIdRule)
{
    // The title "tag id" is not taken for the id column, so the header fails however good the rows
    // are.
    EXPECT_EQ(hmiTagRowsIssue({"tag id", "Type"}, {{"a", "INT"}}), "missing_id");
    for (const char *title : {"ID", " I d ", "变量ID"}) {
        QVector<HmiTag> tags;
        EXPECT_EQ(counts(applyTags({QString::fromUtf8(title)}, {{"a"}}, &tags)), "ok - i1 a1 u0 s0") << title;
    }
    QVector<HmiTag> tags;
    // The Id column gives the id even with a Tag column ahead of it. Of two columns with the same
    // title the later one's cell stands, here u2.
    EXPECT_EQ(counts(applyTags({"Tag", "Id", "Unit", "UNIT"}, {{"fromTag", "fromId", "u1", "u2"}}, &tags)),
              "ok - i1 a1 u0 s0");
    ASSERT_EQ(tags.size(), 1);
    EXPECT_EQ(tags.at(0).id, "fromId");
    EXPECT_EQ(tags.at(0).unit, "u2");

    // None of the three ids is valid, so each row is skipped. With no row left the import fails
    // and the list keeps its old tag.
    QVector<HmiTag> untouched = {HmiTag()};
    untouched[0].id = QStringLiteral("keep");
    EXPECT_EQ(counts(applyTags({"Id"}, {{"a-b"}, {""}, {"x y"}}, &untouched)), "fail no_rows i0 a0 u0 s3");
    ASSERT_EQ(untouched.size(), 1);
    EXPECT_EQ(untouched.at(0).id, "keep");

    // Letters outside ASCII are allowed in an id. A dot, a slash or a leading space rules out a
    // screen id, so "../x" cannot be one.
    EXPECT_TRUE(Hmi::isValidId(QString::fromUtf8("温度_1")));
    EXPECT_TRUE(Hmi::isValidScreenId(QStringLiteral("main2")));
    for (const char *bad : {"", " a", "a.b", "../x", "a/b"})
        EXPECT_FALSE(Hmi::isValidScreenId(QString::fromUtf8(bad))) << bad;
}

TEST(TableSheets, TagCellsAddressesAndKinds)
{
    QHash<QString, HmiAddressSchema> schemas;
    HmiAddressSchema modbus;
    // With this joiner "HR:40" splits into the area HR and the offset 40.
    modbus.addressJoiner = QStringLiteral(":");
    HmiAddressArea hr;
    hr.prefix = QStringLiteral("HR");
    modbus.areas = {hr};
    schemas.insert(QStringLiteral("Plc1"), modbus);

    const QStringList header = {"Id", "Cycle", "Decimals", "AddrBit", "Address", "AddrType", "AddrOffset", "Connection",
                                "Kind"};
    const Rows rows = {
        {"a", "10", "-2", "x", "", "", "", "", ""},
        {"b", "abc", "", "", "HR:40", "", "", "plc1", ""},
        {"c", "", "", "", "", "D", "100", "", "internal"},
        {"d", "", "", "2", "D100", "", "", "", ""},
    };
    QVector<HmiTag> tags;
    EXPECT_EQ(counts(applyTags(header, rows, &tags, true, QStringLiteral("dflt"), schemas)), "ok - i4 a4 u0 s0");
    ASSERT_EQ(tags.size(), 4);
    // The cycle 10 is raised to 50, and the unreadable "abc" of row b ends at 50 too, while the
    // empty cell of row c gives 200.
    EXPECT_EQ(tags.at(0).cycleMs, 50);
    EXPECT_EQ(tags.at(0).decimals, 0);
    // A cell that is no number gives -1, which stands for no bit and is exported as an empty cell.
    EXPECT_EQ(tags.at(0).addrBit, -1);
    // The default connection given to the import fills an empty Connection cell.
    EXPECT_EQ(tags.at(0).connectionId, "dflt");
    EXPECT_EQ(tags.at(0).kind, "plc");
    EXPECT_EQ(tags.at(1).cycleMs, 50);
    EXPECT_EQ(tags.at(1).addrType, "HR"); // split with the schema of plc1, found without regard to case
    EXPECT_EQ(tags.at(1).addrOffset, "40");
    EXPECT_EQ(tags.at(2).cycleMs, 200);
    // Row c has no Address cell, so the address is put together from D and 100.
    EXPECT_EQ(tags.at(2).address, "D100");
    // Row d falls to the connection dflt, which has no schema here, and its address still splits
    // into letters and digits.
    EXPECT_EQ(tags.at(3).addrType, "D");
    EXPECT_EQ(tags.at(3).addrBit, 2);

    // Without a Kind cell or a connection the tag comes out internal, where row a, with the
    // connection dflt, came out as plc.
    QVector<HmiTag> internal;
    EXPECT_EQ(counts(applyTags({"Id"}, {{"t"}}, &internal)), "ok - i1 a1 u0 s0");
    EXPECT_EQ(internal.at(0).kind, "internal");
    EXPECT_EQ(internal.at(0).type, "BOOL");
}

TEST(TableSheets, TagMergeKeepsWhatTheSheetDoesNotCarry)
{
    QVector<HmiTag> tags = hmiTagsFromJson(jsonValue(
        R"([{"id":"Motor1","type":"INT","origin":"plc","plcVarName":"Main.Motor1","init":5},{"id":"other"}])"));
    // The row finds Motor1 without regard to case and its spelling replaces the stored id. Fields
    // with no column in the sheet, such as origin and init, must survive the merge.
    const HmiTableApplyResult r = applyTags({"Id", "Type", "Max"}, {{"motor1", "DINT", "7"}}, &tags);
    EXPECT_EQ(counts(r), "ok - i1 a0 u1 s0");
    EXPECT_EQ(tags.at(0).id, "motor1");
    EXPECT_EQ(tags.at(0).type, "DINT");
    EXPECT_EQ(tags.at(0).max, 7);
    EXPECT_EQ(tags.at(0).origin, "plc");
    EXPECT_EQ(tags.at(0).plcVarName, "Main.Motor1");
    EXPECT_EQ(tags.at(0).init, QVariant(5.0));

    // In a merge a row also matches tags added by earlier rows: T finds t, counts as an update,
    // and its unit b stands.
    QVector<HmiTag> merged;
    EXPECT_EQ(counts(applyTags({"Id", "Unit"}, {{"t", "a"}, {"T", "b"}}, &merged)), "ok - i2 a1 u1 s0");
    ASSERT_EQ(merged.size(), 1);
    EXPECT_EQ(merged.at(0).unit, "b");
    QVector<HmiTag> replaced = tags;
    // In a replace the same two rows both count as added and stay separate tags, and the two tags
    // held before are gone.
    EXPECT_EQ(counts(applyTags({"Id", "Unit"}, {{"t", "a"}, {"T", "b"}}, &replaced, true)), "ok - i2 a2 u0 s0");
    EXPECT_EQ(replaced.size(), 2);

    // The rows are still read when there is no list to fill, so the bad id counts as skipped. A
    // missing id column is reported ahead of the missing list.
    EXPECT_EQ(counts(applyTags({"Id"}, {{"a"}, {"-"}}, nullptr)), "fail null_dest i0 a0 u0 s1");
    EXPECT_EQ(counts(applyTags({"Name"}, {{"a"}}, nullptr)), "fail missing_id i0 a0 u0 s0");
}

TEST(TableSheets, ExportedTagsImportAgainWithoutLoss)
{
    QVector<HmiTag> tags = hmiTagsFromJson(jsonValue(R"([
        {"id":"a","type":"REAL","min":0.5,"max":1234567,"rawMin":0.1234567,"rawMax":100,"decimals":2,
         "scaleEnabled":true,"address":"D100.3","connectionId":"c1","rw":"r","cycleMs":500,"unit":"bar"},
        {"id":"b","type":"BOOL","kind":"internal","scan":"always","persist":true},
        {"id":"c","type":"INT"},
        {"id":"d","type":"DINT","max":9}])"));
    const HmiTableSheet sheet = hmiTagsToRows(tags);
    ASSERT_EQ(sheet.header.size(), 24);
    EXPECT_EQ(sheet.header.first(), "Id");
    EXPECT_EQ(sheet.header.last(), "ScanAlways");
    const QStringList a = sheet.rows.at(0);
    EXPECT_EQ(a.at(11), "0.5");
    // Seven significant digits have to survive; six would turn this into 1.23457e+06 and the
    // import would read another number.
    EXPECT_EQ(a.at(12), "1234567");
    EXPECT_EQ(a.at(16), "0.1234567");
    EXPECT_EQ(a.at(17), "100");
    EXPECT_EQ(sheet.rows.at(1).at(7), ""); // no bit
    EXPECT_EQ(sheet.rows.at(1).at(23), "1");
    // Limits that were never set must stay empty cells. Writing the type's own bounds here would
    // turn them into set limits on the way back.
    EXPECT_EQ(sheet.rows.at(2).mid(11, 2), QStringList({"", ""})) << "a tag without limits, bounded by its type";
    EXPECT_EQ(sheet.rows.at(3).mid(11, 2), QStringList({"", "9"}));

    QVector<HmiTag> back;
    EXPECT_EQ(counts(applyTags(sheet.header, sheet.rows, &back, true)), "ok - i4 a4 u0 s0");
    EXPECT_EQ(compact(hmiTagsToJson(back)), compact(hmiTagsToJson(tags)));
}

TEST(TableSheets, Alarms)
{
    QVector<HmiAlarmDef> alarms;
    const QStringList header = {"报警Id", "Max", "AckRequired", "Mode", "Severity", "Limit"};
    // "maybe" is not read as a no, so the alarm keeps asking for acknowledgement; the Chinese no
    // in the second row switches it off.
    EXPECT_EQ(counts(hmiApplyAlarmRows(header, {{"a1", "", "maybe", "", "", ""}, {"a2", "abc", QString::fromUtf8("否"),
                                                 "HI", "warning", "80.5"}},
                                       &alarms, false)),
              "ok - i2 a2 u0 s0");
    ASSERT_EQ(alarms.size(), 2);
    // An empty Max cell gives 100, but the unreadable "abc" of the second alarm gives 0.
    EXPECT_EQ(alarms.at(0).max, 100);
    EXPECT_TRUE(alarms.at(0).ackRequired);
    EXPECT_EQ(alarms.at(0).mode, "bool");
    EXPECT_EQ(alarms.at(0).severity, "alarm");
    EXPECT_EQ(alarms.at(1).max, 0);
    EXPECT_FALSE(alarms.at(1).ackRequired);
    EXPECT_EQ(alarms.at(1).mode, "HI");
    EXPECT_EQ(alarms.at(1).limit, 80.5);

    const HmiTableSheet sheet = hmiAlarmsToRows(alarms);
    EXPECT_EQ(sheet.header, (QStringList{"Id", "Message", "Description", "Severity", "Group", "Mode", "Variable",
                                         "MessageKey", "Limit", "Min", "Max", "AckRequired", "Sound", "RetainHistory"}));
    QVector<HmiAlarmDef> back;
    EXPECT_EQ(counts(hmiApplyAlarmRows(sheet.header, sheet.rows, &back, true)), "ok - i2 a2 u0 s0");
    EXPECT_EQ(compact(hmiAlarmsToJson(back)), compact(hmiAlarmsToJson(alarms)));
    EXPECT_EQ(hmiAlarmRowsIssue({"Id"}, {}), "no_rows");
}

TEST(TableSheets, UsersNeverCarrySecretsAndKeepStoredOnes)
{
    QVector<HmiUser> users;
    const QStringList header = {"Id", "Name", "Level", "PIN", "Type"};
    // Four digits make a PIN and "ab12cd" makes a password. The "12" of u3 is refused and its row
    // skipped, so u4 lands at index 2, where its Type cell decides the kind.
    const HmiTableApplyResult r = hmiApplyUserRows(
        header, {{"u1", "", "12", "1234", ""}, {"u2", "Two", "-3", "ab12cd", ""}, {"u3", "", "", "12", ""},
                 {"u4", "", "", "", "password"}},
        &users, false);
    EXPECT_EQ(counts(r), "ok - i3 a3 u0 s1");
    ASSERT_EQ(users.size(), 3);
    EXPECT_EQ(users.at(0).secretKind, "pin");
    // Levels are held within 0 to 9: 12 becomes 9 and -3 becomes 0.
    EXPECT_EQ(users.at(0).level, 9);
    EXPECT_EQ(users.at(0).name, "u1");
    EXPECT_TRUE(hmiVerifyUserPin(users.at(0), QStringLiteral("1234")));
    EXPECT_EQ(users.at(1).secretKind, "password");
    EXPECT_EQ(users.at(1).level, 0);
    EXPECT_EQ(users.at(2).secretKind, "password");
    EXPECT_FALSE(hmiUserHasPin(users.at(2)));

    const HmiTableSheet sheet = hmiUsersToRows(users);
    EXPECT_EQ(sheet.header, (QStringList{"Id", "Name", "Description", "Level", "Type", "PIN", "HasPIN"}));
    // The PIN cell is exported empty even for a user who has one; the last cell tells that a
    // secret is stored.
    EXPECT_EQ(sheet.rows.at(0), (QStringList{"u1", "u1", "", "9", "pin", "", "1"}));
    EXPECT_EQ(sheet.rows.at(2).at(6), "0");

    // Merge with no secret keeps the stored one; so does replace for users that stay.
    const QString storedHash = users.at(0).pinHash;
    QVector<HmiUser> merged = users;
    EXPECT_EQ(counts(hmiApplyUserRows(sheet.header, {{"U1", "New", "", "4", "", ""}}, &merged, false)), "ok - i1 a0 u1 s0");
    EXPECT_EQ(merged.at(0).pinHash, storedHash);
    EXPECT_EQ(merged.at(0).name, "New");
    EXPECT_EQ(merged.at(0).level, 4);

    QVector<HmiUser> replaced = users;
    // The exported rows carry no secrets, so u1 and u2 must get theirs from the list being
    // replaced. The new u9 has none to take over.
    EXPECT_EQ(counts(hmiApplyUserRows(sheet.header, sheet.rows.mid(0, 2) + Rows{{"u9", "", "", "", ""}}, &replaced,
                                      true)),
              "ok - i3 a3 u0 s0");
    ASSERT_EQ(replaced.size(), 3);
    EXPECT_EQ(replaced.at(0).pinHash, storedHash);
    EXPECT_TRUE(hmiVerifyUserPin(replaced.at(1), QStringLiteral("ab12cd")));
    EXPECT_FALSE(hmiUserHasPin(replaced.at(2)));
    EXPECT_EQ(hmiIndexOfId(replaced, QStringLiteral("u3")), -1);

    EXPECT_EQ(hmiUserRowsIssue({"用户Id"}, {{"x"}}), "");
    // A PIN of one character makes the sole row unusable, which leaves no rows. Without a PIN
    // column the same id passes.
    EXPECT_EQ(hmiUserRowsIssue({"用户Id", "PIN"}, {{"x", "1"}}), "no_rows");
}

TEST(TableSheets, Locales)
{
    HmiLocales l;
    EXPECT_EQ(counts(hmiApplyLocaleRows({}, {}, &l, false)), "fail missing_key i0 a0 u0 s0");
    EXPECT_EQ(counts(hmiApplyLocaleRows({"Key"}, {}, &l, false)), "fail no_language i0 a0 u0 s0");
    // The missing destination is reported first here, ahead of the missing key column that the
    // same empty header gave above.
    EXPECT_EQ(counts(hmiApplyLocaleRows({}, {}, nullptr, false)), "fail null_dest i0 a0 u0 s0");
    EXPECT_EQ(hmiLocaleRowsIssue({"en", "zh"}, {}), "");

    HmiLocales first;
    // Without a Key column the first language's text serves as the key, so "hello" is both the key
    // and the English text.
    EXPECT_EQ(counts(hmiApplyLocaleRows({"en", "zh"}, {{"hello", "你好"}}, &first, true)), "ok - i1 a1 u0 s0");
    EXPECT_EQ(first.strings.value("hello").value("en"), "hello");
    EXPECT_EQ(first.strings.value("hello").value("zh"), QString::fromUtf8("你好"));

    HmiLocales m = HmiLocales::fromJson(jsonObject(R"({"languages":["en","zh"],"strings":{"k":{"en":"E","zh":"Z"}}})"));
    // ZH is matched to the language zh, so no fourth language appears, and its empty cell leaves
    // the stored Z alone. The blank row and the empty row are skipped; the short row n is still
    // added.
    EXPECT_EQ(counts(hmiApplyLocaleRows({QString::fromUtf8("键"), "ZH", "de"}, {{"k", "", "D"}, {" "}, {}, {"n", "N"}},
                                        &m, false)),
              "ok - i2 a1 u1 s2");
    EXPECT_EQ(m.strings.value("k").value("en"), "E");
    EXPECT_EQ(m.strings.value("k").value("ZH"), "");
    EXPECT_EQ(m.languages, (QStringList{"en", "zh", "de"}));

    HmiLocales r = m;
    // A replace by a header without rows is accepted: it empties the strings, takes the languages
    // from the header and moves the default language to one that remains.
    EXPECT_EQ(counts(hmiApplyLocaleRows({"Key", "fr"}, {}, &r, true)), "ok - i0 a0 u0 s0");
    EXPECT_TRUE(r.strings.isEmpty());
    EXPECT_EQ(r.languages, QStringList{"fr"});
    EXPECT_EQ(r.defaultLang, "fr");

    const HmiTableSheet sheet = hmiLocalesToRows(m);
    EXPECT_EQ(sheet.header, (QStringList{"Key", "en", "zh", "de"}));
    EXPECT_EQ(sheet.rows.at(0), (QStringList{"k", "E", "Z", "D"}));
}
