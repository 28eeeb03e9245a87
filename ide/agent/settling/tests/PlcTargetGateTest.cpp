/*
 * Checks how a turn gets its PLC or HMI owner when the project offers several, one or none. Each
 * table row builds a turn from text and extras, passes it with the available names to the
 * resolver, and compares decision, target, hints and question. Shorter tests cover typed replies
 * and the removal of HMI skills that nothing in the project can serve. The fixture builds a
 * project with PLC_0 and PLC_1 before each test, and tests reshape it through HMI flags, added
 * devices or a removed PLC.
 */
#include "SettlingFixture.h"

#include <agent/settling/PlcTargetGate.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>

#include <PrintQt.h>

using namespace AgentV2;
using namespace PlcTargetGate;

namespace {

// The questions are compared as whole strings, so any change of wording in the gate must be
// repeated here. Which one appears also tells which rule left the choice open.
const char kMentioned[] = "This project has multiple PLCs. A candidate was mentioned in the request — please confirm "
                          "the target (click a button or type the name).";
const char kMultiple[] = "This project has multiple PLCs. Please choose the target PLC (click a button or type the name).";
const char kHigh[] = "Multiple PLCs were mentioned with high confidence. Please choose the target (click a button or "
                     "type the name).";
const char kPaths[] = "Explicit paths point to different PLCs. Please choose the target PLC (click a button or type the "
                      "name).";

class TargetGateTest : public SettlingFixture
{
protected:
    void SetUp() override
    {
        // The base setup has to run first, because the two calls below already dereference
        // project.
        SettlingFixture::SetUp();
        plc0 = addPlc(*project, "PLC_0");
        plc1 = addPlc(*project, "PLC_1");
    }
    // The owners as the agent loop lists them: HMI-capable PLCs, then the standalone devices.
    QStringList owners() const
    {
        // PLCs come before devices, and the tests compare this order exactly. The list is rebuilt
        // on each call, so it follows flags and devices changed in the middle of a test.
        QStringList list;
        for (const PLC_Project *plc : project->plcs) {
            if (plc->supportsHmi)
                list << plc->name + "/HMI";
        }
        for (const HmiDevice *device : project->hmiDevices)
            list << device->name;
        return list;
    }
    void addDevice(const QString &name)
    {
        project->appendHmiDevice(new HmiDevice(project.get(), name, "QH700", "QH707", 0x707));
    }

    PLC_Project *plc0 = nullptr;
    PLC_Project *plc1 = nullptr;
};

} // namespace

TEST_F(TargetGateTest, ThePlcOfTheTurn)
{
    struct Case
    {
        const char *name;
        QString text;
        QJsonObject extras;
        QVector<PlcCandidate> candidates;
        // Holds a value of the gate's decision enum, such as TargetChoose.
        int decision;
        QString target;
        // Names the turn pointed at without settling the choice; empty when the target is
        // resolved.
        QStringList hinted;
        QString question;
    };
    // The first entry is a plain string, so the gate must pass over malformed entries and still
    // find PLC_1 in the text of the second.
    const QJsonObject attachment{{"attached_files", QJsonArray{"not an object", QJsonObject{{"text", "wire PLC_1 DI0"}}}}};
    // Scores up to and including 1 are fractions and are scaled to 100, larger ones are taken as
    // they are: 0.75 becomes 75, 1 becomes 100, but 1.5 stays 1.5 and is far too low. Being named
    // in the text raises a score yet does not resolve the target alone: 0.5 with a mention reaches
    // 60 and still asks, 0.8 with a mention resolves. A single explicit path beats even a rival
    // candidate at 99.
    const Case cases[] = {
        {"named in the text", "add a timer to PLC_1", {}, {}, TargetChoose, "", {"PLC_1"}, kMentioned},
        {"named and a candidate at 0.8", "add a timer to PLC_1", {}, {{"PLC_1", 0.8}}, TargetResolved, "PLC_1", {}, ""},
        {"0.75 and 90 are both high", "add a timer", {}, {{"PLC_0", 0.75}, {"PLC_1", 90}}, TargetChoose, "",
         {"PLC_0", "PLC_1"}, kHigh},
        {"1.5 stays 1.5", "add a timer", {}, {{"PLC_1", 1.5}}, TargetChoose, "", {"PLC_1"}, kMentioned},
        {"exactly 1 is 100", "add a timer", {}, {{" plc1 ", 1}}, TargetResolved, "PLC_1", {}, ""},
        {"0.5 and named is 60", "add a timer to PLC_1", {}, {{"PLC_1", 0.5}}, TargetChoose, "", {"PLC_1"}, kMentioned},
        {"a candidate naming no PLC", "add a timer", {}, {{"PLC_7", 95}}, TargetChoose, "", {}, kMultiple},
        {"target_plc plc 1", "add a timer", {{"target_plc", "plc 1"}}, {}, TargetResolved, "PLC_1", {}, ""},
        {"target_plc naming no PLC", "add a timer", {{"target_plc", "PLC_9"}}, {}, TargetChoose, "", {}, kMultiple},
        {"frame path and double-bracket tag under two PLCs", "compare with [[@PLC_1/Main]]",
         {{"frame_paths", QJsonArray{"PLC_0/FB/Motor"}}}, {}, TargetChoose, "", {"PLC_0", "PLC_1"}, kPaths},
        {"one frame path", "fix this", {{"frame_paths", QJsonArray{" PLC_1\\FB\\Motor "}}}, {{"PLC_0", 99}},
         TargetResolved, "PLC_1", {}, ""},
        {"a single-bracket tag is no explicit path", "fix [@PLC_1/Main]", {}, {}, TargetChoose, "", {"PLC_1"},
         kMentioned},
        {"a path under GLOBAL names no PLC", "fix it", {{"frame_paths", QJsonArray{"GLOBAL/UserStructForm/Point"}}}, {},
         TargetChoose, "", {}, kMultiple},
        {"a PLC named in an attachment", "wire it as attached", attachment, {}, TargetChoose, "", {"PLC_1"}, kMentioned},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TargetGateResult result = resolvePlc(turn(c.text, c.extras), project->plcNames(), c.candidates);
        EXPECT_EQ(result.decision, c.decision);
        EXPECT_EQ(result.targetPlc, c.target);
        EXPECT_EQ(result.hinted, c.hinted);
        EXPECT_EQ(result.question, c.question);
        // The options list both PLCs even when the target is resolved or only one is hinted.
        EXPECT_EQ(result.options, (QStringList{"PLC_0", "PLC_1"}));
        EXPECT_TRUE(result.kind.isEmpty());
    }
}

TEST_F(TargetGateTest, OnePlcOrNone)
{
    // With one PLC there is nothing to choose, so it wins even over a candidate scored 90 that
    // names another PLC.
    EXPECT_EQ(resolvePlc(turn("x"), {"PLC_0"}, {{"PLC_9", 90}}).targetPlc, "PLC_0");
    const TargetGateResult none = resolvePlc(turn("x"), {}, {});
    EXPECT_EQ(none.decision, TargetCreate);
    EXPECT_EQ(none.question, "This project has no PLC yet. Click the button below to create one, then continue.");
}

TEST_F(TargetGateTest, TheHmiOwnerOfTheTurn)
{
    // Only PLC_0 may own screens here, so PLC_1 must not show up among the owners.
    plc0->supportsHmi = true;
    plc1->supportsHmi = false;
    addDevice("Panel1");
    ASSERT_EQ(owners(), (QStringList{"PLC_0/HMI", "Panel1"}));
    struct Case
    {
        const char *name;
        QJsonObject extras;
        int decision;
        QString root;
        QString mode;
        // Set only for an embedded owner; a standalone device belongs to no PLC.
        QString plc;
        QStringList hinted;
    };
    // A bare PLC name as root is trimmed and completed to PLC_0/HMI. The path PLC_0/FB/Motor is
    // not a screen path, so it does not compete with Panel1. When two owners are hinted, they keep
    // the order of the paths, not that of the owner list.
    const Case cases[] = {
        {"target_hmi_root PLC_0", {{"target_hmi_root", " PLC_0 "}}, TargetResolved, "PLC_0/HMI", "embedded", "PLC_0", {}},
        {"target_hmi_root Panel1", {{"target_hmi_root", "panel1"}}, TargetResolved, "Panel1", "standalone", "", {}},
        {"a screen path of the device", {{"frame_paths", QJsonArray{"Panel1/screens/Home", "PLC_0/FB/Motor"}}},
         TargetResolved, "Panel1", "standalone", "", {}},
        {"paths of both owners", {{"frame_paths", QJsonArray{"Panel1/screens/Home", "PLC_0/HMI/screens/Main"}}},
         TargetChoose, "", "", "", {"Panel1", "PLC_0/HMI"}},
        {"nothing pointed at", {}, TargetChoose, "", "", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TargetGateResult result = resolveHmi(turn("edit the screen", c.extras), owners());
        EXPECT_EQ(result.decision, c.decision);
        EXPECT_EQ(result.targetHmiRoot, c.root);
        EXPECT_EQ(result.hmiMode, c.mode);
        EXPECT_EQ(result.targetPlc, c.plc);
        EXPECT_EQ(result.hinted, c.hinted);
        EXPECT_EQ(result.kind, "hmi");
        EXPECT_EQ(result.options, owners());
    }
    // The table has no question column, so the two texts are checked here: conflicting paths get
    // their own wording, a turn without any pointer the general one.
    EXPECT_EQ(resolveHmi(turn("x", {{"frame_paths", QJsonArray{"Panel1/screens/Home", "PLC_0/HMI/screens/Main"}}}), owners())
                  .question,
              "Explicit paths point to different HMI owners. Please choose the target (click a button or type the name).");
    EXPECT_EQ(resolveHmi(turn("x"), owners()).question,
              "This project has multiple HMI owners. Please choose the target (PLC_x/HMI or a standalone HMI device).");
}

TEST_F(TargetGateTest, TypedReplies)
{
    const QStringList plcs = project->plcNames();
    EXPECT_EQ(matchTypedPlc(" plc 1 ", plcs), "PLC_1");
    EXPECT_EQ(matchTypedPlc("please use PLC_1 for it", plcs), "PLC_1");
    // Two names in one reply are ambiguous, and the match gives an empty string instead of taking
    // the first.
    EXPECT_EQ(matchTypedPlc("PLC_0 or PLC_1", plcs), "");
    EXPECT_EQ(matchTypedPlc("  ", plcs), "");
    // PLC_0 is also a prefix of PLC_0X, so a plain prefix comparison would find two owners here.
    EXPECT_EQ(matchTypedOwner("PLC_0", {"PLC_0/HMI", "PLC_0X/HMI"}), "PLC_0/HMI");
    EXPECT_EQ(matchTypedOwner("plc0x/hmi", {"PLC_0/HMI", "PLC_0X/HMI"}), "PLC_0X/HMI");
    EXPECT_EQ(firstLooseMatch("Plc_0 ", plcs), "PLC_0");
    EXPECT_EQ(firstLooseMatch("", plcs), "");
}

TEST_F(TargetGateTest, HmiSkillsGoWhenNoHmiCanServe)
{
    // With one PLC left the resolver needs no hint, and with its HMI flag off and no device added,
    // the project has no HMI owner at all. plc1 is not used after this call.
    project->removePlc(plc1);
    plc0->supportsHmi = false;
    ASSERT_EQ(project->plcNames(), QStringList{"PLC_0"});

    SkillRouteResult mixed;
    mixed.matched_skill_ids = QStringList{"hmi-edit", "st-edit"};
    const TargetGateResult plc = resolvePlc(turn("a screen and its FB"), project->plcNames(), {});
    ASSERT_EQ(plc.decision, TargetResolved);
    // True means the list was changed: hmi-edit goes and st-edit stays for the PLC that was just
    // resolved.
    EXPECT_TRUE(stripUnsupportedHmiSkills(mixed, project.get(), plc.targetPlc));
    EXPECT_EQ(mixed.matched_skill_ids, QStringList{"st-edit"});

    // Removing hmi-edit empties the matched list, so the skills of the intent take its place. They
    // are filtered too, without regard to case: HMI-Edit is dropped and main-wiring remains.
    SkillRouteResult distilled;
    distilled.matched_skill_ids = QStringList{"hmi-edit"};
    distilled.intent.intent_skill_ids = QStringList{"HMI-Edit", "main-wiring"};
    EXPECT_TRUE(stripUnsupportedHmiSkills(distilled, project.get(), "plc0"));
    EXPECT_EQ(distilled.matched_skill_ids, QStringList{"main-wiring"});

    // When nothing would be left to run, the route stays untouched and the result is false. The
    // turn can then go to the HMI resolver, which offers to create a device.
    SkillRouteResult hmiAlone;
    hmiAlone.matched_skill_ids = QStringList{"hmi-edit"};
    EXPECT_FALSE(stripUnsupportedHmiSkills(hmiAlone, project.get(), ""));
    EXPECT_EQ(hmiAlone.matched_skill_ids, QStringList{"hmi-edit"});
    const TargetGateResult create = resolveHmi(turn("make a screen"), owners());
    EXPECT_EQ(create.decision, TargetCreate);
    EXPECT_EQ(create.question, "This project has no HMI device yet. Click the button below to create one, then continue.");

    // A standalone device can serve the HMI skill, so it stays although PLC_0 itself supports no
    // HMI.
    addDevice("Panel1");
    SkillRouteResult served;
    served.matched_skill_ids = QStringList{"hmi-edit", "st-edit"};
    EXPECT_FALSE(stripUnsupportedHmiSkills(served, project.get(), "PLC_0"));
    EXPECT_EQ(served.matched_skill_ids, (QStringList{"hmi-edit", "st-edit"}));
}
