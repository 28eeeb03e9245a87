// The assistant's write of the project's tables on the document alone with no window: a write taken is one
// step of the project's history undone and redone to the byte, the tags its bindings resolve to made in the
// same step; a refusal says why and writes nothing.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiTableWrite.h>
#include <tavrel/store/HmiTableWriteHost.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A PLC with one driver and the variable Motor.Speed, which a binding takes as a tag made in the write.
class PlcHost : public HmiTableWriteHost
{
public:
    QString hmiRoot() const override { return QStringLiteral("PLC_1/HMI"); }
    // This is the whole list of drivers, so a connection on "nowhere" is refused as unknown.
    QStringList availableDriverIds() const override { return {QStringLiteral("modbus_tcp")}; }
    // The schema has no areas, so the write gets no register areas to hold an address against.
    HmiAddressSchema addressSchemaForConnection(const HmiConnection &) override { return HmiAddressSchema(); }
    // Turns the name in a binding into a tag id. A known tag stands for itself, Motor.Speed gets a
    // new tag, and another name fails with a message. The new tag goes into the edit handed in and
    // not into the store, which keeps it in the same history step as the write that needed it.
    bool resolveBindingVar(HmiProjectEdit &edit, const QString &name, QString *resolved,
                           QStringList *messages) override
    {
        // The tags are those of the edit in progress, so a tag written earlier in the same request
        // can be found too.
        if (hmiIndexOfId(edit.tags(), name) >= 0) {
            *resolved = name;
            return true;
        }
        if (name != QLatin1String("Motor.Speed")) {
            messages->append(QStringLiteral("no variable %1").arg(name));
            return false;
        }
        HmiTag tag;
        // The dot of the path becomes an underscore, since a tag id with a dot is refused, as the
        // case A.B shows.
        tag.id = QStringLiteral("Motor_Speed");
        tag.type = QStringLiteral("INT");
        edit.tags().append(tag);
        *resolved = tag.id;
        return true;
    }
};

// Starts each case with the screen Main and the tag Level. The setup must leave no history step
// behind, because the tests expect exactly one step after a write and none after a refusal.
HmiProjectStore project()
{
    HmiProjectStore store;
    EXPECT_TRUE(store.addScreen(HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480)));
    HmiTag level;
    level.id = QStringLiteral("Level");
    level.type = QStringLiteral("INT");
    // An internal tag's id is expected to begin with HMI_, and Level does not. The project holds
    // it before the write, so it is not charged to the write; a new internal tag, such as
    // HMI_Flow, needs the prefix.
    level.kind = QStringLiteral("internal");
    hmiTestContent(store).tags = {level};
    return store;
}

QJsonObject request(const char *json)
{
    // Text that does not parse gives an empty object and no error, so a typing mistake in a case
    // shows up as a request that asks for nothing.
    return QJsonDocument::fromJson(json).object();
}

} // namespace

TEST(TableWrite, AWriteTakenIsOneStepUndoneAndRedoneWhole)
{
    struct Case
    {
        const char *name;
        const char *request;
        // True merges the entries into the tables by id; false puts the given rows in place of the
        // whole table.
        bool upsert;
        // The connection and its tag count as 2. The alarm on a PLC path counts as 1 although a
        // tag is made with it, and the alarm written as a replacement counts as 0.
        int created;
        // These parts must be among those reported as changed; further parts in the result do not
        // fail the case.
        QStringList changed;
    };
    const Case cases[] = {
        {"a connection and a tag on it", R"({"connections":[{"id":"c1","driver":"modbus_tcp"}],
           "tags":[{"id":"HMI_Flow","type":"INT","kind":"internal","connectionId":"c1"}]})",
         true, 2, {QStringLiteral("connections"), QStringLiteral("tags")}},
        {"the alarms replaced", R"({"alarms":[{"id":"high","var":"Level"}]})", false, 0, {QStringLiteral("alarms")}},
        {"an alarm on a PLC path, its tag made", R"({"alarms":[{"id":"fast","var":"Motor.Speed"}]})", true, 1,
         {QStringLiteral("alarms"), QStringLiteral("tags"), QStringLiteral("connections")}},
        {"the theme", R"({"themeId":"dark"})", true, 0, {QStringLiteral("themeId")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store for each case keeps the history count at one and the cases independent of
        // their order.
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        PlcHost host;
        const HmiTableWriteResult result = HmiTableWrite(store, host).write(request(c.request), c.upsert);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_EQ(result.created, c.created);
        for (const QString &part : c.changed)
            EXPECT_TRUE(result.changed.contains(part)) << part.toStdString();
        const QByteArray after = hmiWrittenProject(store);
        // Without this check a write that did nothing would pass the undo comparison below.
        EXPECT_NE(after, before);
        // One step has to cover everything, including a tag made by the host; a second step would
        // leave part of the write in place after a single undo.
        ASSERT_EQ(store.undoCount(), 1);
        EXPECT_EQ(store.undoText(), QStringLiteral("Assistant's write of the HMI"));
        ASSERT_TRUE(store.undo().taken());
        EXPECT_EQ(hmiWrittenProject(store), before);
        ASSERT_TRUE(store.redo().taken());
        // The redo must bring back the same bytes, which would differ if it made the tag anew with
        // other content or in another place.
        EXPECT_EQ(hmiWrittenProject(store), after);
    }
    // The request names the variable path, but the stored alarm must hold the id of the tag made
    // for it, or it would point at no tag.
    HmiProjectStore store = project();
    PlcHost host;
    ASSERT_TRUE(HmiTableWrite(store, host).write(request(R"({"alarms":[{"id":"fast","var":"Motor.Speed"}]})"), true).ok);
    ASSERT_EQ(store.alarms().size(), 1);
    EXPECT_EQ(store.alarms().first().var, QStringLiteral("Motor_Speed")) << "the alarm names the tag made for it";
    EXPECT_GE(hmiIndexOfId(store.tags(), QStringLiteral("Motor_Speed")), 0);
}

TEST(TableWrite, ARefusalSaysWhyAndChangesNothing)
{
    struct Case
    {
        const char *name;
        const char *request;
        QString code;
        // The text the assistant must be told, so that it can find the entry at fault: an id, a
        // name or the whole sentence on a bound.
        QString named;
    };
    // Each request has one fault. The alarm on Nothing comes with a valid tag Flow, which must not
    // be kept either, as a request is taken whole or not at all. A script that is no object has no
    // id to quote, so it is named by its place, counted from 1.
    const Case cases[] = {
        {"an unknown driver", R"({"connections":[{"id":"c1","driver":"nowhere"}]})", QStringLiteral("unknown_driver"),
         QStringLiteral("nowhere")},
        {"a tag id with a dot", R"({"tags":[{"id":"A.B","type":"INT","kind":"internal"}]})",
         QStringLiteral("invalid_tags"), QStringLiteral("A.B")},
        {"a tag on no connection", R"({"tags":[{"id":"Flow","type":"INT","connectionId":"gone"}]})",
         QStringLiteral("unknown_connection"), QStringLiteral("gone")},
        {"an alarm on nothing, beside a good tag", R"({"tags":[{"id":"Flow","type":"INT","kind":"internal"}],
           "alarms":[{"id":"high","var":"Nothing"}]})",
         QStringLiteral("hmi_path_invalid"), QStringLiteral("Nothing")},
        {"the startup screen of no screen", R"({"startupScreenId":"Gone"})", QStringLiteral("unknown_screen"),
         QStringLiteral("Gone")},
        {"a device narrower than the designer shows", R"({"runtime":{"deviceWidth":100}})",
         QStringLiteral("hmi_bound_exceeded"), QStringLiteral("the device width 100 is outside 160 to 7680 pixels.")},
        // Where scripts.json reads an empty entry, the assistant is told.
        {"a script that is no object", R"({"scripts":[5]})", QStringLiteral("invalid_script"), QStringLiteral("#1")},
        {"a script of no source", R"({"scripts":[{"id":"S1","source":"  ","body":""}]})",
         QStringLiteral("empty_script"), QStringLiteral("S1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        PlcHost host;
        const HmiTableWriteResult result = HmiTableWrite(store, host).write(request(c.request), true);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.errorCode, c.code);
        // The name may stand in the message or in a diagnostic, so both are searched as one text.
        EXPECT_TRUE((result.message + result.diagnostics.join(QLatin1Char(' '))).contains(c.named))
            << result.message.toStdString();
        // Comparing the bytes also catches a part written before the fault was found.
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
    }
}

// A script the assistant writes is read as scripts.json is, by Upsert and by Write alike: the panel runs what
// the designer took.
TEST(TableWrite, AScriptIsReadAsTheScriptsFileReadsItByUpsertAndWriteAlike)
{
    struct Case
    {
        const char *name;
        const char *entry;
        QString id, description, source;
    };
    // The cases fix the order of choice for the description: description, then comment, then name.
    // In the last case the number 5 is no text and gives an empty description, the source of one
    // space gives way to the body, and the spaces around the id are dropped.
    const Case cases[] = {
        {"a description before the others", R"({"id":"S1","description":"D","comment":"C","name":"N","source":"let a = 1;"})",
         QStringLiteral("S1"), QStringLiteral("D"), QStringLiteral("let a = 1;")},
        {"a comment before a name", R"({"id":"S1","comment":"C","name":"N","source":"let a = 1;"})", QStringLiteral("S1"),
         QStringLiteral("C"), QStringLiteral("let a = 1;")},
        {"a name alone", R"({"id":"S1","name":"N","source":"let a = 1;"})", QStringLiteral("S1"), QStringLiteral("N"),
         QStringLiteral("let a = 1;")},
        {"a body for a blank source, the id trimmed", R"({"id":" S1 ","description":5,"source":" ","body":"let b = 2;"})",
         QStringLiteral("S1"), QString(), QStringLiteral("let b = 2;")},
    };
    for (const Case &c : cases) {
        // The project starts without scripts, so merging and replacing must both end with the same
        // single script.
        for (const bool upsert : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (upsert ? ", Upsert" : ", Write"));
            HmiProjectStore store = project();
            PlcHost host;
            const QJsonObject written{{"scripts", QJsonArray{request(c.entry)}}};
            const HmiTableWriteResult result = HmiTableWrite(store, host).write(written, upsert);
            ASSERT_TRUE(result.ok) << (result.message + result.diagnostics.join(QLatin1Char(' '))).toStdString();
            ASSERT_EQ(store.scripts().size(), 1);
            EXPECT_EQ(store.scripts().first().id, c.id);
            EXPECT_EQ(store.scripts().first().description, c.description);
            EXPECT_EQ(store.scripts().first().source, c.source);
        }
    }
}

// The assistant's write of the whole tags table with one row renamed and another moved, then a tag added by a
// second write: two undos give back the table in its first order, row for row.
TEST(TableWrite, TwoUndosAfterARenamedAndAMovedRowGiveBackTheFirstOrder)
{
    HmiProjectStore store = project();
    QJsonArray rows;
    for (int n = 1; n <= 40; ++n)
        rows.append(QJsonObject{{"id", QStringLiteral("HMI_T%1").arg(n)}, {"type", "INT"}, {"kind", "internal"}});
    // This replaces the table set up by project, so Level is gone and the rows are HMI_T1 to
    // HMI_T40.
    hmiTestContent(store).tags = hmiTagsFromJson(rows);
    const QByteArray before = hmiWrittenProject(store);
    QJsonArray written = rows;
    // Index 32 holds HMI_T33, which now has a new id and so matches no row of the old table.
    written[32] = QJsonObject{{"id", "HMI_Renamed"}, {"type", "INT"}, {"kind", "internal"}};
    // Index 33 holds HMI_T34. It is put in at index 5, between HMI_T5 and HMI_T6, so the table
    // still has 40 rows but in another order.
    const QJsonValue moved = written.takeAt(33);
    written.insert(5, moved);
    PlcHost host;
    // Written as a replacement, so the order of the rows is part of the change; the second write
    // merges and adds a 41st row.
    ASSERT_TRUE(HmiTableWrite(store, host).write(QJsonObject{{"tags", written}}, false).ok);
    ASSERT_TRUE(HmiTableWrite(store, host)
                    .write(request(R"({"tags":[{"id":"HMI_Added","type":"INT","kind":"internal"}]})"), true)
                    .ok);
    // The first undo takes away HMI_Added, the second reverses the rename and the move together.
    ASSERT_TRUE(store.undo().taken());
    ASSERT_TRUE(store.undo().taken());
    QStringList ids;
    for (const HmiTag &tag : store.tags())
        ids << tag.id;
    QStringList expected;
    for (int n = 1; n <= 40; ++n)
        expected << QStringLiteral("HMI_T%1").arg(n);
    // The ids are compared before the bytes so that a wrong order shows as a readable list.
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(hmiWrittenProject(store), before);
}
