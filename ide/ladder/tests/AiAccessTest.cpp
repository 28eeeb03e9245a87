/*
 * Checks what the assistant gets when it reads a ladder program: JSON text, the range that was
 * really read, and error codes. The fixture fills the networks from IL, and the tests call
 * aiReadContent or aiReadNetworks and pick the answer apart with the small JSON helpers. Expected
 * values lean on the fixture's content (an empty Network_4, a note on Network_2, the variable
 * Speed), so a change in SetUp has to be carried into the tables. The last test turns to network
 * names: parsing, ordering, and making networks that do not exist yet.
 */
#include "EditorFixture.h"

#include <agent/ldbridge/LdSafeLadderBridge.h>

#include <ladder/Contacts.h>
#include <ladder/LDScene.h>
#include <ladder/ldeditsFormAi.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Text that is no JSON object gives an empty object, so a broken document shows up later as
// missing keys.
QJsonObject objectOf(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

QString logicOf(const QJsonObject &network) { return network.value(QStringLiteral("logic_st")).toString(); }

QStringList namesOf(const QJsonArray &networks)
{
    QStringList names;
    for (const QJsonValue &v : networks)
        names << v.toObject().value(QStringLiteral("network")).toString();
    return names;
}
} // namespace

// A main program of five networks: 1 to 3 and 5 hold a rung, 4 is empty.
class AiAccess : public EditorFixture
{
protected:
    // The base SetUp has to run first, because the lines after it already use the editor and the
    // PLC.
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->insertNetworkForm(editor->newNetworkWidget(), 4, false);
        const QStringList rungs[] = {{"LD X0", "OUT Y0"}, {"LD X1", "ANI X2", "OUT Y1"}, {"LD X3", "MOV K5 D0"}, {},
                                     {"LDI X4", "OUT Y2"}};
        // rungs counts from 0 and fill from 1, so rungs[4] lands in Network_5. The empty list at
        // index 3 is skipped, which leaves Network_4 without logic.
        for (int i = 0; i < 5; ++i)
            if (!rungs[i].isEmpty())
                fill(i + 1, rungs[i]);
        // The outer blanks are deliberate: the read test expects "Pump guard", so the export has
        // to trim them.
        net(2)->setNote(QStringLiteral("  Pump guard "));
        auto speed = std::make_shared<PLC_Var>(plc.get(), QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int));
        speed->setKind(3);
        plc->globalVars.push_back(speed);
    }
    // A failed ASSERT_TRUE leaves only this helper, not SetUp: the remaining rungs are still
    // filled, and the test is reported as failed with the note as its reason.
    void fill(int position, const QStringList &il)
    {
        QString note;
        ASSERT_TRUE(net(position)->network()->rebuildFromIl(il, &note)) << note.toStdString();
    }
    ScopedLadderAiBridge bridge;
};

// A start and end of 0 read the whole program, an end past the last network is cut back, and a
// start past it is refused. For example, 4 to 9 comes back as units 4 to 5, while 6 to 0 gives ok
// 0 with units 1 and 0.
TEST_F(AiAccess, ReadsRangesOfNetworks)
{
    const struct
    {
        const char *name;
        int start;
        int end;
        int ok;
        int startUnit;
        int endUnit;
        QStringList withLogic;  // the networks listed first, with their logic
    } cases[] = {
        {"whole program", 0, 0, 1, 1, 5, {"Network_1", "Network_2", "Network_3", "Network_4", "Network_5"}},
        {"networks 2 to 3", 2, 3, 1, 2, 3, {"Network_2", "Network_3"}},
        {"end beyond the program", 4, 9, 1, 4, 5, {"Network_4", "Network_5"}},
        {"one network", 3, 3, 1, 3, 3, {"Network_3"}},
        {"start beyond the program", 6, 0, 0, 1, 0, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramEditorReadResult r = editor->aiReadContent(nullptr, c.start, c.end);
        EXPECT_EQ(r.mediaType, QStringLiteral("ld_ai_json"));
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.startUnit, c.startUnit);
        EXPECT_EQ(r.endUnit, c.endUnit);
        EXPECT_EQ(r.totalUnits, 5);
        EXPECT_EQ(r.readPartial, 0);
        // A refused read carries no document, so the JSON checks below must not run for it.
        if (!c.ok) {
            EXPECT_EQ(r.errorCode, QStringLiteral("start_line_out_of_range"));
            EXPECT_EQ(r.errorMessage, QStringLiteral("start_line out of range; ladder diagram has 5 networks"));
            EXPECT_TRUE(r.content.isEmpty());
            continue;
        }
        const QJsonObject doc = objectOf(r.content);
        EXPECT_TRUE(doc.value(QStringLiteral("variables_st")).toString().contains(QStringLiteral("Speed")));
        const QJsonArray networks = doc.value(QStringLiteral("networks")).toArray();
        // The range does not shorten the list. For 2 to 3 there are still five objects: Network_2
        // and Network_3 come first with logic, the other three follow without it.
        ASSERT_EQ(networks.size(), 5);
        const QStringList names = namesOf(networks);
        EXPECT_EQ(names.mid(0, c.withLogic.size()), c.withLogic);
        for (const QJsonValue &v : networks) {
            const QJsonObject n = v.toObject();
            const QString name = n.value("network").toString();
            const bool read = c.withLogic.contains(name);
            // Network_4 has nothing to export even when it is in the range, so for 4 to 9 only
            // Network_5 must show logic.
            EXPECT_EQ(!logicOf(n).isEmpty(), read && name != QLatin1String("Network_4")) << name.toStdString();
            EXPECT_FALSE(n.contains(QStringLiteral("elements")));
            EXPECT_TRUE(n.value("readonly").isBool());
            EXPECT_TRUE(n.value("unbuild").isBool());
            EXPECT_EQ(n.value("note").toString(), name == QLatin1String("Network_2") ? "Pump guard" : QString());
        }
    }
    // An end of 0 is not an empty range: Network_2, at index 1, still comes with its logic, and
    // its three IL lines become one assignment.
    const QJsonArray all = objectOf(editor->aiReadContent(nullptr, 1, 0).content).value("networks").toArray();
    EXPECT_EQ(logicOf(all.at(1).toObject()), QStringLiteral("Y1 := X1 AND NOT X2;"));
    // The unreduced export keeps the cells.
    EXPECT_FALSE(objectOf(editor->aiReadNetworks(nullptr, 2, 3)).value("networks").toArray().at(0).toObject()
                     .value("elements").toArray().isEmpty());
}

// One rung that cannot be expressed as logic costs the whole answer its logic_st. The read still
// reports ok 1, but is marked partial and adds the cells of the requested networks as layout.
TEST_F(AiAccess, OneRungErrorMakesThePartialReadWithLayout)
{
    net(3)->ldScene()->locked = true;
    net(4)->ldScene()->unbuilt = true;
    ProgramEditorReadResult r = editor->aiReadContent(nullptr, 0, 0);
    QJsonArray networks = objectOf(r.content).value("networks").toArray();
    EXPECT_TRUE(networks.at(2).toObject().value("readonly").toBool());
    EXPECT_TRUE(networks.at(3).toObject().value("unbuild").toBool());
    EXPECT_FALSE(networks.at(0).toObject().value("readonly").toBool());

    net(4)->ldScene()->unbuilt = false;
    place(4, new LdCell(2, 0));  // nothing on its left: the rung is open
    r = editor->aiReadContent(nullptr, 2, 4);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.readPartial, 1);
    EXPECT_EQ(r.contentExportError, QStringLiteral("ld_transform_to_json_failed"));
    networks = objectOf(r.content).value("networks").toArray();
    // The requested networks 2 to 4 lead the list, and the rest follow in program order. The
    // layout below holds the requested ones only.
    EXPECT_EQ(namesOf(networks), QStringList({"Network_2", "Network_3", "Network_4", "Network_1", "Network_5"}));
    for (const QJsonValue &v : networks)
        EXPECT_TRUE(logicOf(v.toObject()).isEmpty());
    const QJsonArray layout = r.layout.value("networks").toArray();
    EXPECT_EQ(namesOf(layout), QStringList({"Network_2", "Network_3", "Network_4"}));
    QStringList types;
    for (const QJsonValue &v : layout)
        for (const QJsonValue &cell : v.toObject().value("elements").toArray())
            types << cell.toObject().value("type").toString();
    EXPECT_TRUE(types.contains(QStringLiteral("LD_TYPE")));
    EXPECT_TRUE(types.contains(QStringLiteral("FB_TYPE")));
    // Connecting lines and the MPS and MPP branch cells are left out of the layout.
    for (const char *left : {"LINE_TYPE", "VLINE_TYPE", "MPP_TYPE", "MPS_TYPE"})
        EXPECT_FALSE(types.contains(QLatin1String(left))) << left;
    EXPECT_FALSE(r.errors.isEmpty());
    // aiReadNetworks has no partial form: the same range with the same open rung gives an empty
    // text.
    EXPECT_TRUE(editor->aiReadNetworks(nullptr, 2, 4).isEmpty());
}

TEST_F(AiAccess, NetworkNamesAndNetworksOnDemand)
{
    const struct
    {
        const char *name;
        // Zero can serve as the mark for a refused name because valid numbers start at 1. Blanks
        // around the name, letter case and leading zeros are accepted, so " network_012 " is 12;
        // the last name is refused, its number being too large for a 32-bit int.
        int number;  // 0: not a network name
    } names[] = {{" network_012 ", 12}, {"NETWORK_3", 3}, {"Network_0", 0}, {"Network_", 0},
                 {"Network_5a", 0},     {"Net_5", 0},     {"Network_99999999999", 0}};
    for (const auto &c : names) {
        int number = -1;
        EXPECT_EQ(parseNetworkNumber(QLatin1String(c.name), &number), c.number > 0) << c.name;
        if (c.number > 0) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(canonicalNetworkName(QLatin1String(c.name)), QStringLiteral("Network_%1").arg(c.number));
        } else {
            // A name that does not parse comes back unchanged.
            EXPECT_EQ(canonicalNetworkName(QLatin1String(c.name)), QLatin1String(c.name));
        }
    }
    // Network names sort by number and before other names. A plain text comparison would put
    // Network_10 ahead of Network_2.
    QStringList sorted{"b", "Network_10", "a", "Network_2"};
    std::sort(sorted.begin(), sorted.end(), networkNameLess);
    EXPECT_EQ(sorted, QStringList({"Network_2", "Network_10", "a", "b"}));

    QString error;
    EXPECT_TRUE(ensureNetworkExists(editor, QStringLiteral("Network_3"), &error));
    EXPECT_EQ(editor->networkList().size(), 5);
    EXPECT_FALSE(ensureNetworkExists(editor, QStringLiteral("Network_301"), &error));
    EXPECT_EQ(error, QStringLiteral("network_index_out_of_range: Network_301"));
    EXPECT_FALSE(ensureNetworkExists(editor, QStringLiteral("Pump"), &error));
    EXPECT_EQ(error, QStringLiteral("invalid_network_name: Pump \u2014 expected Network_N (e.g. Network_5)"));
    EXPECT_FALSE(ensureNetworkExists(nullptr, QStringLiteral("Network_1"), &error));
    EXPECT_EQ(error, QStringLiteral("ld_editor_not_ready"));
    // Asking for Network_7 in a program of five also makes Network_6, so the numbering keeps no
    // gap.
    EXPECT_TRUE(ensureNetworkExists(editor, QStringLiteral("Network_7"), &error));
    EXPECT_EQ(labels(), QStringList({"Network_1", "Network_2", "Network_3", "Network_4", "Network_5", "Network_6",
                                     "Network_7"}));
    // The lookup wants the exact label, so a name in another spelling has to go through
    // canonicalNetworkName first.
    EXPECT_EQ(editor->findNetworkByLabel(QStringLiteral("network_7")), nullptr);
}
