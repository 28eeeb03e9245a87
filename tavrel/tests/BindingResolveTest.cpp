/*
 * Checks how typed text is turned into a canonical device address, then into a binding decision,
 * and how tags and connections are found or created from it. An invented address schema supplies
 * areas that differ in kind, radix, bounds and bit support, and the tables pair inputs with the
 * exact result expected. Result kinds are compared as plain numbers, so renumbering them in the
 * model breaks these tables. The upsert and connection tests work on lists that live through the
 * whole test: a later row or call relies on what earlier ones added, so their order matters.
 */
#include <tavrel/model/HmiBindingResolve.h>

#include "TestSchemas.h"

#include <PrintQt.h>

#include <gtest/gtest.h>

namespace {

// D: bit-addressable words; M: bits; H: hexadecimal; O: octal; B: bit width 0;
// N: words without bits; Z: no kind; L: only a lower bound.
HmiAddressSchema schema()
{
    HmiAddressSchema s;
    // An upper bound of -1 means unbounded: L99999 passes, while L9 falls below L's lower bound of
    // 10. The bit width 0 of B behaves as 16, so B5.15 is accepted and B5.16 is refused.
    // PathUpsertsAndIds replaces M by its index 1, so the order of this list matters too.
    s.areas = {testArea("D", "word", 0, 7999, true), testArea("M", "bit", 0, 1023, false),
               testArea("H", "word", 0, 0xFFFF, false, 16), testArea("O", "word", 0, -1, false, 8),
               testArea("B", "word", 0, -1, true, 10, 0), testArea("N", "word", 0, -1, false),
               testArea("Z", "", 0, -1, false), testArea("L", "word", 10, -1, false)};
    return s;
}

// The default connection is the one the tests pass when they ask about an address, so a tag takes
// part in address matching unless a row names another connection.
HmiTag tag(const char *id, const char *type, const char *address, const char *connection = "PLC_0",
           const char *origin = "")
{
    HmiTag t;
    t.id = QString::fromUtf8(id);
    t.type = QString::fromLatin1(type);
    t.address = QString::fromLatin1(address);
    t.connectionId = QString::fromLatin1(connection);
    t.origin = QString::fromLatin1(origin);
    return t;
}

// Folds success and failure into one string, so that a single table column can hold either a
// canonical address or an error text. The area, offset and bit outputs are passed as null because
// a caller may leave out those it does not need.
QString canonical(const QString &text, const HmiAddressSchema &s)
{
    QString out, error;
    if (hmiCanonicalDeviceAddress(text, s, &out, nullptr, nullptr, nullptr, &error))
        return out;
    return QStringLiteral("error: ") + error;
}

} // namespace

TEST(BindingResolve, CanonicalAddressTable)
{
    const struct
    {
        const char *text;
        // Runs the row with an empty schema: D100 still parses because no area list contradicts
        // it, but D100.2 is refused since no area grants bit access.
        bool withoutAreas;
        const char *expected;
    } cases[] = {
        {"M0.3", false, "M0"},
        {"B5.16", false, "error: Bit number must be in 0..15"},
        {"B5.15", false, "B5.15"},
        {"N5.1", false, "error: Area N does not support bit addresses"},
        {"D100", true, "D100"},
        {"D100.2", true, "error: Area D does not support bit addresses"},
        {"h1f", false, "H1F"},
        {"o017", false, "O17"},
        {"O18", false, "error: Offset 18 is not valid for radix 8"},
        {" D0100 ", false, "D100"},
        {"L99999", false, "L99999"},
        {"L9", false, "error: Offset is below the lower bound of L"},
        {"D8000", false, "error: Offset is above the upper bound of D"},
        {"D100.3", false, "D100.3"},
        {"Q1", false, "error: Unknown register area Q"},
        {" 100 ", false, "error: Cannot parse address 100"},
        {"Dx", false, "error: Offset x is not valid for radix 10"},
    };
    const HmiAddressSchema withAreas = schema();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(canonical(QString::fromLatin1(c.text), c.withoutAreas ? HmiAddressSchema() : withAreas),
                  QString::fromLatin1(c.expected));
    }

    // Outputs are written only on success, the error only on failure.
    QString out = QStringLiteral("kept"), areaText, offset, error = QStringLiteral("kept");
    // The value -7 is neither a bit number nor the -1 that marks an address without a bit, so a
    // bit left unwritten would show up in the comparison.
    int bit = -7;
    // The area letter is put in upper case and the offset loses its leading zero, in the separate
    // outputs as well as in the joined text: d07.3 gives D7.3, D, 7 and 3.
    EXPECT_TRUE(hmiCanonicalDeviceAddress(QStringLiteral("d07.3"), withAreas, &out, &areaText, &offset, &bit, &error));
    EXPECT_EQ(QStringList({out, areaText, offset, QString::number(bit), error}),
              QStringList({"D7.3", "D", "7", "3", "kept"}));
    // Uses the same variables again, so the D7.3 of the successful call must survive this failing
    // one.
    EXPECT_FALSE(hmiCanonicalDeviceAddress(QStringLiteral("Q1"), withAreas, &out, &areaText, &offset, &bit, &error));
    EXPECT_EQ(out, "D7.3");
    EXPECT_EQ(error, "Unknown register area Q");
}

// Expected kinds: 0 for blank input, 1 for an existing variable that fits, 2 for a free address
// whose type is settled, 3 for a free address whose type is only suggested, 4 for an address held
// by a tag of an unfit type, 5 for a use that is refused, 6 for text that gives no address.
TEST(BindingResolve, DecisionTable)
{
    // Each tag sets up a conflict. D5 is a name that also reads as an address, and its own address
    // is D6, so the d5 rows prove that names are tried before addresses. Far holds D200 on another
    // connection and therefore does not claim it. Padded stores its address untidily, so D150
    // finds it only if stored addresses are made canonical before they are compared.
    const QVector<HmiTag> tags = {tag("motor", "INT", "D900"), tag("D5", "STRING", "D6"),
                                  tag("Lamp", "BOOL", "M0"), tag("Speed", "INT", "D100"),
                                  tag("Far", "INT", "D200", "OTHER"), tag("Padded", "INT", " d0150 ")};
    // Motor differs from the tag motor only in case; the row for MOTOR expects the spelling of
    // this list.
    const QStringList vars = {QStringLiteral("Motor"), QStringLiteral("Pump")};
    const struct
    {
        const char *input;
        const char *need;
        quint32 kind;
        const char *name;
        const char *address;
        const char *type;
        const char *existingId;
        const char *message;
    } cases[] = {
        {"   ", "bool", 0, "", "", "", "", ""},
        {"MOTOR", "numeric", 1, "Motor", "", "", "", ""},
        {"d5", "numeric", 5, "", "", "", "D5", "Type STRING of variable D5 cannot be used for this binding"},
        {"d5", "value", 1, "D5", "", "", "", ""},
        {"D100", "bool", 4, "", "D100", "", "Speed", "Address D100 is already used by variable Speed (INT)"},
        {"D101", "bool", 5, "", "D101", "", "",
         "Word address D101 cannot be used as a boolean; use a bit address such as D101.0"},
        {"Z100", "bool", 3, "", "Z100", "INT", "", ""},
        {"D100.1", "numeric", 5, "", "D100.1", "", "",
         "Address D100.1 is a bit point and cannot be bound to a numeric value"},
        {"D100.1", "text", 2, "D100.1", "D100.1", "BOOL", "", ""},
        {"m7", "", 2, "M7", "M7", "BOOL", "", ""},
        {"M0", "numeric", 4, "", "M0", "", "Lamp", "Address M0 is already used by variable Lamp (BOOL)"},
        {"d0100", "numeric", 1, "Speed", "D100", "", "Speed", ""},
        {"D100.0", "bool", 2, "D100.0", "D100.0", "BOOL", "", ""},
        {"D200", "numeric", 3, "", "D200", "INT", "", ""},
        {"D150", "numeric", 1, "Padded", "D150", "", "Padded", ""},
        {"Q5", "numeric", 6, "", "", "", "", "Unknown register area Q"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.input) + " / " + c.need);
        const HmiBindDecision d = hmiDecideBindInput(QString::fromLatin1(c.input), vars, tags,
                                                     QStringLiteral("PLC_0"), schema(), QString::fromLatin1(c.need));
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.name, QString::fromLatin1(c.name));
        EXPECT_EQ(d.address, QString::fromLatin1(c.address));
        EXPECT_EQ(d.type, QString::fromLatin1(c.type));
        EXPECT_EQ(d.message, QString::fromLatin1(c.message));
        // An empty expectation means the id is not checked, not that it must be empty.
        if (*c.existingId) {
            EXPECT_EQ(d.existingId, QString::fromLatin1(c.existingId));
        }
    }
    // A result nobody has filled in reads as a failure: 6 is also the kind given for an unknown
    // area, and 3 the kind of a refused upsert.
    EXPECT_EQ(HmiBindDecision().kind, 6u);
    EXPECT_EQ(HmiUpsertResult().kind, 3u);
}

// Covers which variable types suit a binding need, which word types are offered for it, and how a
// tag's origin is classified. Needs are trimmed and compared without regard to case, and an
// unknown need such as colour restricts nothing, just like any or an empty one.
TEST(BindingResolve, NeedsAndWordChoices)
{
    const struct
    {
        const char *type;
        const char *need;
        bool suits;
    } cases[] = {
        {" ", "bool", true},       {"bit", " BOOL ", true},  {"INT", "bool", false},   {"lword", "numeric", true},
        {"STRING", "numeric", false}, {"STRING", "value", true}, {"BOOL", "value", false}, {"BOOL", "text", true},
        {"TIME", "text", false},   {"TIME", "any", true},    {"TIME", "colour", true}, {"TIME", "", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hmiTypeMatchesBindNeed(QString::fromLatin1(c.type), QString::fromLatin1(c.need)), c.suits)
            << c.type << " / " << c.need;
    // The lists are compared in order, so rearranging the choices fails the test. A bool need gets
    // the same numeric list; the other needs tried below get STRING appended at the end.
    const QStringList numeric = {"INT", "DINT", "UINT", "UDINT", "REAL", "LREAL"};
    EXPECT_EQ(hmiWordTypeChoices(QStringLiteral("numeric")), numeric);
    EXPECT_EQ(hmiWordTypeChoices(QStringLiteral("bool")), numeric);
    for (const char *need : {"value", " Text ", "any", ""})
        EXPECT_EQ(hmiWordTypeChoices(QString::fromLatin1(need)), numeric + QStringList{"STRING"}) << need;

    HmiTag t;
    const struct
    {
        const char *origin;
        // Case is ignored in an origin but blanks are not: Plc counts as plc, while the same word
        // with a leading space does not. An origin is automatic when it is either addr or plc.
        bool addr, plc;
    } origins[] = {{"ADDR", true, false}, {"Plc", false, true}, {" plc", false, false}, {"", false, false},
                   {"user", false, false}};
    for (const auto &o : origins) {
        t.origin = QString::fromLatin1(o.origin);
        EXPECT_EQ(hmiTagOriginIsAddr(t), o.addr) << o.origin;
        EXPECT_EQ(hmiTagOriginIsPlc(t), o.plc) << o.origin;
        EXPECT_EQ(hmiTagOriginIsAuto(t), o.addr || o.plc) << o.origin;
    }
    EXPECT_EQ(QStringList({hmiTagOriginUser(), hmiTagOriginAddr(), hmiTagOriginPlc()}),
              QStringList({"user", "addr", "plc"}));
}

// A connection is looked up by its id or by its plcName option, and appended only when neither
// matches. The returned id is the one stored in the list, which may differ in case or altogether
// from the name asked for.
TEST(BindingResolve, PlcConnection)
{
    QVector<HmiConnection> list;
    // Without a list nothing can be added, yet the trimmed name still comes back.
    EXPECT_EQ(hmiEnsurePlcConnection(nullptr, QStringLiteral(" PLC_3 "), QString()), "PLC_3");
    // A blank name falls back to PLC_0, and an empty driver argument makes the new connection
    // implicit.
    EXPECT_EQ(hmiEnsurePlcConnection(&list, QStringLiteral("  "), QString()), "PLC_0");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).driver, "implicit");
    EXPECT_EQ(list.at(0).link, "inproc");
    EXPECT_EQ(list.at(0).driverOptions.value("plcName").toString(), "PLC_0");
    EXPECT_EQ(hmiEnsureImplicitConnection(&list, QStringLiteral("plc_0")), "PLC_0");
    EXPECT_EQ(list.size(), 1);

    // Damages the implicit connection, so that the next call has to find it by id alone, switch
    // its driver to local, restore the inproc link and fill in the missing plcName.
    list[0].driverOptions = QJsonObject();
    list[0].link = QStringLiteral("ethernet");
    EXPECT_EQ(hmiEnsureLocalConnection(&list, QStringLiteral("PLC_0")), "PLC_0");
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).driver, "local");
    EXPECT_EQ(list.at(0).link, "inproc");
    EXPECT_EQ(list.at(0).driverOptions.value("plcName").toString(), "PLC_0");

    HmiConnection byOption;
    byOption.id = QStringLiteral("Link1");
    // The blanks around the name must not prevent the match, and the lookup must not tidy them
    // away: the option is read back below with its blanks.
    byOption.driverOptions.insert(QStringLiteral("plcName"), QStringLiteral(" PLC_1 "));
    HmiConnection melsec;
    melsec.id = QStringLiteral("PLC_2");
    melsec.driver = QStringLiteral("melsec-q");
    melsec.link = QStringLiteral("ethernet");
    list << byOption << melsec;
    EXPECT_EQ(hmiEnsurePlcConnection(&list, QStringLiteral("plc_1"), QStringLiteral("LOCAL")), "Link1");
    EXPECT_EQ(list.at(1).driver, "local");
    EXPECT_EQ(list.at(1).driverOptions.value("plcName").toString(), " PLC_1 ");
    // A connection that already has a device driver keeps both driver and link, even though local
    // was asked for; only its id is returned.
    EXPECT_EQ(hmiEnsurePlcConnection(&list, QStringLiteral("PLC_2"), QStringLiteral("local")), "PLC_2");
    EXPECT_EQ(list.at(2).driver, "melsec-q");
    EXPECT_EQ(list.at(2).link, "ethernet");
    EXPECT_EQ(list.size(), 3);

    EXPECT_EQ(hmiEnsurePlcConnection(&list, QStringLiteral("PLC_4"), QStringLiteral("local")), "PLC_4");
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.at(3).driver, "local");
    EXPECT_EQ(list.at(3).link, "inproc");
}

// Expected kinds: 0 when a fitting tag already exists, 1 when one is created, 2 when the address
// is taken with another type, 3 when the request is refused. The first three rows build on each
// other: D0100 creates D100, d100 finds it again, and REAL then clashes with its INT.
TEST(BindingResolve, AddressUpserts)
{
    const HmiAddressSchema s = schema();
    QVector<HmiTag> tags;
    QVector<HmiTag> five;
    // Fills D0 to D4 with T0 to T4. The qPrintable pointers are valid only until the end of the
    // full expression, which is enough because tag copies the text into strings.
    for (int i = 0; i < 5; ++i)
        five << tag(qPrintable(QStringLiteral("T%1").arg(i)), "INT", qPrintable(QStringLiteral("D%1").arg(i)));
    const struct
    {
        QVector<HmiTag> *list;
        const char *address;
        const char *type;
        // A limit of 0 means no limit. An existing tag is looked for before the limit is applied,
        // so with five of five used D50 is refused while D3 still returns T3.
        int limit;
        quint32 kind;
        const char *tagId;
        const char *message;
        int sizeAfter;
    } steps[] = {
        {&tags, "D0100", " int ", 0, 1, "D100", "", 1},
        {&tags, "d100", "INT", 0, 0, "D100", "", 1},
        {&tags, "D100", "REAL", 0, 2, "D100", "Address D100 is already used by variable D100 (INT)", 1},
        {nullptr, "D1", "", 0, 3, "", "No tag table", 0},
        {&tags, "M3", "INT", 0, 3, "", "area M is not valid for type INT", 1},
        {&tags, "M3.5", "", 0, 1, "M3", "", 2}, // empty type means BOOL; a bit area drops the bit
        {&five, "D50", "INT", 5, 3, "", "Variable count has reached the limit 5", 5},
        {&five, "D3", "int", 5, 0, "T3", "", 5},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.address);
        const HmiUpsertResult r = hmiUpsertAddressTag(step.list, QStringLiteral("PLC_0"),
                                                      QString::fromLatin1(step.address),
                                                      QString::fromLatin1(step.type), s, step.limit);
        EXPECT_EQ(r.kind, step.kind);
        EXPECT_EQ(r.tagId, QString::fromLatin1(step.tagId));
        EXPECT_EQ(r.message, QString::fromLatin1(step.message));
        if (step.list) {
            EXPECT_EQ(step.list->size(), step.sizeAfter);
        }
    }
    ASSERT_EQ(tags.size(), 2);
    // The tag from the first row, unchanged by the two that followed: its type was trimmed and put
    // in upper case, its id and address are canonical, and -1 stands for no bit.
    const HmiTag &made = tags.at(0);
    EXPECT_EQ(QStringList({made.type, made.origin, made.kind, made.connectionId, made.addrType, made.addrOffset,
                           QString::number(made.addrBit), made.address, made.plcVarName, made.comment}),
              QStringList({"INT", "addr", "plc", "PLC_0", "D", "100", "-1", "D100", "", ""}));
    EXPECT_EQ(tags.at(1).type, "BOOL");
    EXPECT_EQ(tags.at(1).address, "M3");
}

// Tags made from a PLC path take their id from the path, with characters such as dots and brackets
// replaced by underscores and a number added when the id is taken or reserved. The path itself is
// kept in plcVarName, and that is what a later upsert is matched against.
TEST(BindingResolve, PathUpsertsAndIds)
{
    HmiAddressSchema s = schema();
    s.areas[1] = testArea("M", "word", 0, -1, true); // M0.1 keeps its bit here
    // A bit area cannot hold an INT, which gives the failing refresh at the end its reason to
    // fail.
    s.areas.append(testArea("X", "bit", 0, -1, false));
    QVector<HmiTag> tags = {tag("Speed", "INT", "D2", "PLC_0", "user")};
    tags[0].plcVarName = QStringLiteral("Main.Speed");

    // Uses EXPECT because a fatal ASSERT cannot be used in a lambda that returns a value; after a
    // wrong kind the id is still compared.
    const auto idOf = [&](const HmiUpsertResult &r) {
        EXPECT_EQ(r.kind, 1u) << qPrintable(r.message);
        return r.tagId;
    };
    // Reserved names are trimmed and matched without regard to case, so the path Pump ends up as
    // Pump_2 although no tag is called pump.
    const QStringList reserved = {QStringLiteral(" pump ")};
    const auto upsertPath = [&](const char *address, const char *type, const char *path, const char *comment) {
        return hmiUpsertPlcPathTag(&tags, QStringLiteral("PLC_0"), QString::fromLatin1(address),
                                   QString::fromLatin1(type), QString::fromLatin1(path), QString::fromLatin1(comment),
                                   s, 0, reserved);
    };
    EXPECT_EQ(idOf(hmiUpsertAddressTag(&tags, QStringLiteral("PLC_0"), QStringLiteral("M0.1"), QString(), s, 0)),
              "M0_1");
    EXPECT_EQ(idOf(upsertPath("D10", "INT", " Motor.Speed ", "rpm")),
              "Motor_Speed");
    EXPECT_EQ(tags.last().plcVarName, "Motor.Speed");
    EXPECT_EQ(tags.last().comment, "rpm");
    EXPECT_EQ(tags.last().origin, "plc");
    EXPECT_EQ(idOf(upsertPath("D11", "INT", "Arr[3]", "")),
              "Arr_3_");
    // The path M0.1 maps to M0_1, the id already given to the address tag above, hence the suffix
    // 2.
    EXPECT_EQ(idOf(upsertPath("D12", "INT", "M0.1", "")),
              "M0_1_2");
    EXPECT_EQ(idOf(upsertPath("D13", "INT", "Pump", "")),
              "Pump_2");
    EXPECT_EQ(idOf(upsertPath("D14", "INT", "...", "")),
              "___");

    // Each row asks for the free address D20, so a refusal can only come from the path or the
    // type. Speed has the origin user and is refused even for the same type INT, whereas
    // Motor_Speed, made from its path, is refused only for a differing type.
    const struct
    {
        const char *path;
        const char *type;
        quint32 kind;
        const char *message;
    } refusals[] = {
        {"main.speed", "INT", 2, "Variable main.speed is already used by Speed"},
        {"Motor.Speed", "REAL", 2, "Path Motor.Speed is already used by variable Motor_Speed (INT)"},
        {"  ", "INT", 3, "PLC path is empty"},
    };
    for (const auto &r : refusals) {
        const HmiUpsertResult result = upsertPath("D20", r.type, r.path, "");
        EXPECT_EQ(result.kind, r.kind) << r.path;
        EXPECT_EQ(result.message, QString::fromLatin1(r.message));
    }
    EXPECT_EQ(hmiUpsertPlcPathTag(nullptr, QString(), QStringLiteral("D1"), QString(), QStringLiteral("A"), QString(),
                                  s, 0, {})
                  .message,
              "No tag table");

    // A refresh moves the tag to the new address and comment.
    const int at = hmiIndexOfId(tags, QStringLiteral("Motor_Speed"));
    // The tag is found by its path, not by its address, and int counts as the same type as INT, so
    // this updates the tag in place and reports kind 0.
    const HmiUpsertResult refreshed = upsertPath("D30", "int", "Motor.Speed", "new");
    EXPECT_EQ(refreshed.kind, 0u);
    EXPECT_EQ(tags.at(at).address, "D30");
    EXPECT_EQ(tags.at(at).comment, "new");

    // A refresh whose address fails its check leaves every member as it was.
    const QJsonObject before = tags.at(at).toJson();
    // Connection, address and comment all differ from what is stored, so comparing the whole JSON
    // reveals a member written before the address check failed.
    const HmiUpsertResult failed = hmiUpsertPlcPathTag(&tags, QStringLiteral("OTHER"), QStringLiteral("X5"),
                                                       QStringLiteral("INT"), QStringLiteral("Motor.Speed"),
                                                       QStringLiteral("changed"), s, 0, reserved);
    EXPECT_EQ(failed.kind, 3u);
    EXPECT_EQ(failed.message, "area X is not valid for type INT");
    EXPECT_EQ(tags.at(at).toJson(), before);
}
