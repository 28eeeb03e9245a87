/*
 * Covers how tool paths are read and described: normalising, resolving against the project,
 * classifying, and the catalogue entries built from them. Further tests cover the state around the
 * tools, namely closed discovery topics, the answer when no project is open, tool registration by
 * name, and the edit lock of running PLCs. Most use the project and context that the fixture
 * prepares, and some change them, which works because the fixture is set up anew for each test.
 */
#include "ProjectToolsFixture.h"

#include <agent/tools/BaseTool.h>
#include <agent/tools/project/ToolPathCatalog.h>
#include <agent/tools/ToolTable.h>
#include <agent/tools/ToolUtil.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <project/PLC_Project.h>
#include <project/ShadowManager.h>

#include <PrintQt.h>

namespace {

class PathSpace : public ProjectToolsFixture
{
};

TEST_F(PathSpace, NormalisingResolvingAndClassifyingToolPaths)
{
    // Doubled and trailing slashes, the backslash and the outer space all go in a single pass.
    EXPECT_EQ(ToolUtil::normalizePath("PLC_0//FB\\Motor/ "), "PLC_0/FB/Motor");
    // After a PLC name the folder becomes "Interrupt Conig", the spelling that callers must match;
    // "Interrupt Config" standing alone is left as it is.
    EXPECT_EQ(ToolUtil::normalizePath("PLC_0/interrupt config"), "PLC_0/Interrupt Conig");
    EXPECT_EQ(ToolUtil::normalizePath("Interrupt Config"), "Interrupt Config");

    struct Case
    {
        const char *input;
        const char *path;
        bool changed;
    };
    // Known segments take on the project's own spelling, even where case or an underscore differs:
    // PLC0\fb\valve becomes PLC_0/FB/Valve. An unknown last segment stays as typed, so
    // plc_0/fb/NewBlock still gets its folders corrected and counts as changed. Where nothing
    // matches, the input comes back unchanged.
    const Case cases[] = {
        {"PLC_0/User variable:Tab1", "PLC_0/User variable:Tab1", false},  // ":" is never resolved
        {"file:/tmp/x.txt", "file:/tmp/x.txt", false},
        {"plc_0/fb/MOTOR", "PLC_0/FB/Motor", true},
        {"PLC_0/FB/Motor", "PLC_0/FB/Motor", false},
        {"plc_0/fb/NewBlock", "PLC_0/FB/NewBlock", true},
        {"PLC0\\fb\\valve", "PLC_0/FB/Valve", true},
        {"Nowhere/At/All", "Nowhere/At/All", false},
    };
    for (const Case &c : cases) {
        const ToolPathResolution resolution = ToolUtil::resolvePath(project.get(), c.input);
        EXPECT_EQ(resolution.path, c.path) << c.input;
        EXPECT_EQ(resolution.changed, c.changed) << c.input;
        EXPECT_FALSE(resolution.ambiguous) << c.input;
    }

    addTextBlock(plc->getFBs(), "Motor_1", "st", motorSource());
    addTextBlock(plc->getFBs(), "Motor1", "st", motorSource());
    // "MOTOR 1" equals neither name exactly but fits both once case, space and underscore are
    // disregarded, so no single block can be chosen. The candidates are bare names, with Motor1
    // first although Motor_1 was added before it.
    const ToolPathResolution ambiguous = ToolUtil::resolvePath(project.get(), "PLC_0/FB/MOTOR 1");
    EXPECT_TRUE(ambiguous.ambiguous);
    EXPECT_EQ(ambiguous.candidates, QStringList({"Motor1", "Motor_1"}));

    const std::pair<const char *, const char *> kinds[] = {
        {"PLC_0/FB/Motor", "fb"},       {"GLOBAL/IRQC/Int1", "irq"},        {"PLC_0/IRQC_SHANDOW/Int1", "irq_shadow"},
        {"PLC_0/Main", "main"},         {"HMI_1", "unknown"},               {"HMI_1/screens/Home", "hmi"},
        {"PLC_0/HMI/tags", "hmi"},      {"PLC_0/Hardwareconfig", "hardware"}};
    for (const auto &kind : kinds)
        EXPECT_EQ(ToolUtil::pathKind(kind.first), kind.second) << kind.first;
    // The same path gave "unknown" in the table above; here the second argument settles the kind.
    EXPECT_EQ(ToolUtil::pathKind("HMI_1", "hmi"), "hmi");
}

TEST_F(PathSpace, ClosedTopicsMatchLooselyWithThreeCharactersAtLeast)
{
    context->closeDiscoveryTopic("pulse");
    // Two characters are too few for a loose match: "ab" closes just itself and not "abc", whereas
    // "pulse" also closes the longer "Pulse Axis", whatever the case.
    context->closeDiscoveryTopic("ab");
    EXPECT_TRUE(context->isClosedTopic("Pulse Axis"));
    EXPECT_TRUE(context->isClosedTopic("ab"));
    EXPECT_FALSE(context->isClosedTopic("abc"));
    EXPECT_FALSE(context->isClosedTopic("  "));
}

TEST_F(PathSpace, WithoutProjectEveryProjectToolAnswersNoProjectOpened)
{
    context->setProjectMag(nullptr);
    for (const char *tool : {"Glob", "Read", "Create", "Write", "Upsert", "StrReplace", "Delete", "Rename", "Grep",
                             "ReadLints"}) {
        // The arguments are a union of what the ten tools take, so that none can stop at a missing
        // parameter before it looks for the project.
        const QJsonObject answer = call(tool, {{"path", "PLC_0/FB/Motor"}, {"pattern", "x"}, {"new_name", "y"},
                                               {"content", "z"}, {"new_string", "n"}});
        EXPECT_EQ(answer.value("error").toString(), "no_project_opened") << tool;
        // The default of true makes a missing "ok" fail the check, so the tools must write it
        // explicitly.
        EXPECT_FALSE(answer.value("ok").toBool(true)) << tool;
    }
    // Compared as raw text because "ok" comes first here, an order that parsing into a QJsonObject
    // would lose.
    EXPECT_EQ(callText("Glob", {}), R"({"ok":false,"error":"no_project_opened","message":"No project opened"})");
}

TEST_F(PathSpace, TheCatalogueDescribesFoldersAndItems)
{
    QStringList folders = ToolPathCatalog::directoryPaths(project.get());
    for (const char *expected : {"GLOBAL", "GLOBAL/UserEnumForm", "GLOBAL/UserStructForm", "PLC_0", "PLC_0/Main",
                                 "PLC_0/Hardwareconfig", "PLC_0/HMI", "PLC_0/HMI/screens", "HMI_1", "HMI_1/screens"})
        EXPECT_TRUE(folders.contains(expected)) << expected << " in " << folders.join(", ").toStdString();
    QStringList sorted = folders;
    // The expected order ignores case. std::sort is not stable, so the comparison relies on no two
    // folders differing in case alone.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    EXPECT_EQ(folders, sorted);

    const QJsonArray catalog = ToolPathCatalog::directoryCatalog(project.get());
    const QJsonObject fb = entryOf(catalog, "PLC_0/FB");
    EXPECT_EQ(fb.value("kind").toString(), "fb_dir");
    EXPECT_EQ(fb.value("hint").toString(), "Stores Function Block programs. Write at PLC_0/FB/<ModuleName>. Name: ASCII "
                                           "letters, digits, underscore only; no Chinese.");
    const QJsonObject global = entryOf(catalog, "GLOBAL");
    EXPECT_EQ(global.value("kind").toString(), "global_root");
    EXPECT_TRUE(global.value("hint").toString().contains("PLC_0/User variable/<TabName>"));

    bool created = false;
    ASSERT_NE(hmi->ensureScreenEditorObject("Home", &created, "page"), nullptr);
    // describePath adds to an entry that already holds path and type, and the type must survive.
    // The hint for a screen is that of HMI section 4.
    QJsonObject screen{{"path", "PLC_0/HMI/screens/Home"}, {"type", "file"}};
    ToolPathCatalog::describePath(screen, project.get(), "PLC_0/HMI/screens/Home");
    EXPECT_EQ(screen.value("type").toString(), "file");
    EXPECT_EQ(screen.value("kind").toString(), "hmi");
    EXPECT_EQ(screen.value("module_name").toString(), "Home");
    EXPECT_TRUE(screen.value("writable").toBool());
    EXPECT_EQ(screen.value("hint").toString(), ToolPathCatalog::hmiSectionHint(4));
    // There is no PLC_9 in the project, so although the path has the shape of a screen, no hint is
    // given.
    QJsonObject noHmi{{"path", "PLC_9/HMI/screens/Home"}, {"type", "file"}};
    ToolPathCatalog::describePath(noHmi, project.get(), "PLC_9/HMI/screens/Home");
    EXPECT_FALSE(noHmi.contains("hint"));

    // The global interrupt is added first, so that the path handed to addShadow names an existing
    // block.
    addTextBlock(project->globalInterrupts, "Int1", "st", "x");
    Shadow *shadow = plc->ensureShadowManager()->addShadow("GLOBAL/IRQC/Int1");
    ASSERT_NE(shadow, nullptr);
    shadow->setIrqId(7);
    QJsonObject entry{{"path", shadow->fullPath(true)}, {"type", "file"}};
    ToolPathCatalog::describePath(entry, project.get(), shadow->fullPath(true));
    EXPECT_EQ(entry.value("kind").toString(), "irq_shadow");
    // A shadow entry must say outright that it is not writable; with the default of true, an
    // absent key would fail.
    EXPECT_FALSE(entry.value("writable").toBool(true));
    EXPECT_TRUE(entry.value("irq_id").isDouble());
    EXPECT_EQ(entry.value("irq_id").toInt(), 7);
}

// A tool that ignores its arguments and returns a fixed answer. Two of them under one name but
// with different answers show which one the table kept.
class NamedTool : public BaseTool
{
public:
    NamedTool(QString name, QString answer) : BaseTool(nullptr), m_name(std::move(name)), m_answer(std::move(answer)) {}
    QString name() const override { return m_name; }
    QString displayName() const override { return m_name + " tool"; }
    QString execute(const QJsonObject &) override { return m_answer; }

private:
    QString m_name;
    QString m_answer;
};

TEST(ToolTableTest, NamesAreTrimmedAndCaseSensitiveAndALaterToolReplacesAnEarlierOne)
{
    ToolTable table;
    table.add(std::make_unique<NamedTool>("Read", "first"));
    table.add(std::make_unique<NamedTool>("Read", "second"));
    EXPECT_EQ(table.execute(" Read ", {}), "second");
    EXPECT_EQ(table.execute("read", {}), "tool_error: unknown tool");
    // For an unregistered name the table returns the trimmed name itself instead of an error,
    // unlike execute.
    EXPECT_EQ(table.displayName(" Other "), "Other");
}

TEST_F(PathSpace, TheEditLockNamesTheRunningPlcsAndTheOfferCheckFitsTheirState)
{
    PLC_Project *second = addPlc(*project, "PLC_1");
    EXPECT_EQ(ToolUtil::projectLockError(context), QString());
    // Nothing is running yet, so an offer to stop a simulation does not fit PLC_0.
    RuntimeOfferState idle = ToolUtil::runtimeOfferState(context, "PLC_0", {" Stop_Simulation "});
    EXPECT_TRUE(idle.mismatch);

    // PLC_0 is online without simulating and PLC_1 is simulating, hence "mixed". The hint splits
    // them: the user takes PLC_0 offline in the IDE, while PLC_1 can be stopped through ask_user,
    // which is why plc_name is PLC_1.
    plc->online = true;
    second->online = second->simulating = true;
    QJsonObject mixed = QJsonDocument::fromJson(ToolUtil::projectLockError(context).toUtf8()).object();
    EXPECT_EQ(mixed.value("environment").toString(), "mixed");
    EXPECT_EQ(mixed.value("plc_name").toString(), "PLC_1");
    EXPECT_EQ(mixed.value("hint").toString(),
              "Ask the user to go offline in the IDE for PLC_0. For simulation PLCs (PLC_1), use "
              "ask_user(offer_runtime_connect=true, modes=[stop_simulation]). Retry the edit once the project is idle.");
    // Either way of stopping fits either running PLC, simulated or not. Offering "simulation" to
    // PLC_1 is a mismatch, as it is simulating already.
    EXPECT_FALSE(ToolUtil::runtimeOfferState(context, "PLC_1", {"go_offline"}).mismatch);
    EXPECT_FALSE(ToolUtil::runtimeOfferState(context, "PLC_0", {"stop_simulation"}).mismatch);
    EXPECT_TRUE(ToolUtil::runtimeOfferState(context, "PLC_1", {"simulation"}).mismatch);

    // With no simulation left, both PLCs are listed in online_plcs and named together in the hint.
    second->simulating = false;
    const QJsonObject online = QJsonDocument::fromJson(ToolUtil::projectLockError(context).toUtf8()).object();
    EXPECT_EQ(online.value("online_plcs").toArray(), QJsonArray({"PLC_0", "PLC_1"}));
    EXPECT_TRUE(online.value("hint").toString().contains("for PLC_0, PLC_1."));
    plc->online = second->online = false;
}

} // namespace
