/*
 * Checks how an audit decides which HMI parts to look at and how it shrinks them to a digest. Tool
 * records give the written paths; these are widened by sections of the same HMI and by the screens
 * its index lists, and the contents are then cut down to the fields worth judging. The first tests
 * work on hand-made data without a project, while the fixture tests write real screens and read
 * them back. Paths keep the order in which they are found, without repeats.
 */
#include "HookRecordsFixture.h"

#include <agent/AgentV2Util.h>
#include <agent/hooks/HmiProjectDigest.h>
#include <agent/tools/tests/ProjectToolsFixture.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;
using namespace HookRecords;

namespace {

QJsonObject writeOf(const QString &path, const QJsonObject &content, bool ok = true)
{
    return record("Write", json({{"path", path}, {"content", content}}), ok);
}

TEST(HmiDigest, SummaryAndWrittenPaths)
{
    // The records mix what the functions treat differently: main is written twice, setup fails,
    // old is deleted, tmp is renamed, Motor is no HMI path, and the Upsert of tags is still
    // pending.
    const QJsonArray records{
        writeOf("P1/HMI/screens/main", {{"screenId", "main"}}),
        writeOf("P1/HMI/screens/setup", {}, false),
        record("Delete", pathArgs("P1/HMI/screens/old")),
        record("Rename", pathArgs("P1/HMI/screens/tmp")),
        writeOf("P1/HMI/screens/main", {{"screenId", "main"}, {"kind", "page"}}),
        writeOf("P1/HMI/users", {}),
        writeOf("P1/HMI/connections", {}),
        writeOf("PLC_0/FB/Motor", {}),
        pending("Upsert", pathArgs("P1/HMI/tags")),
    };
    // The summary keeps the HMI calls in order, with the repeat and the failure; the pending
    // Upsert shows as ok, and the Motor write is absent.
    EXPECT_EQ(hmiChangeSummary(records), "- Write P1/HMI/screens/main [ok]\n"
                                         "- Write P1/HMI/screens/setup [fail]\n"
                                         "- Delete P1/HMI/screens/old [ok]\n"
                                         "- Rename P1/HMI/screens/tmp [ok]\n"
                                         "- Write P1/HMI/screens/main [ok]\n"
                                         "- Write P1/HMI/users [ok]\n"
                                         "- Write P1/HMI/connections [ok]\n"
                                         "- Upsert P1/HMI/tags [ok]");
    EXPECT_EQ(hmiWrittenPaths(records), (QStringList{"P1/HMI/screens/main", "P1/HMI/tags"}))
        << "no failure, removal, users or connections; a pending call counts";

    // The list is extended in place: tags is already there and stays single, and new paths go
    // behind it. No project is needed for this, as the added paths share the P1/HMI root of those
    // at hand.
    QStringList paths = hmiWrittenPaths(records);
    for (const int kind : {17, 16, 20})
        addHmiSectionPaths(paths, kind);
    expandHmiAuditPaths(paths, nullptr);
    EXPECT_EQ(paths, (QStringList{"P1/HMI/screens/main", "P1/HMI/tags", "P1/HMI/scripts", "P1/HMI/locales", "P1/HMI/index",
                                  "P1/HMI/nav", "P1/HMI/runtime"}));
    paths = QStringList{"P1/screens/main"};
    addHmiSectionPaths(paths, 17);
    EXPECT_EQ(paths, (QStringList{"P1/screens/main", "P1/scripts"})) << "a stand-alone device keeps its form";

    // Contents come from the records themselves here. The Upsert of tags counts as written above
    // but brings no entry, so main is the sole key.
    const QJsonObject digest = buildHmiDigestFromTraces(records, nullptr);
    EXPECT_EQ(digest.keys(), QStringList{"P1/HMI/screens/main"});
    EXPECT_EQ(digest.value("P1/HMI/screens/main").toObject(),
              (QJsonObject{{"kind", "screens"}, {"digest", QJsonObject{{"screenId", "main"}, {"kind", "page"}}}}))
        << "the later write's content";
}

TEST(HmiDigest, IndexedScreensGoToTheirFolders)
{
    AgentV2Util::HmiPathInfo info;
    info.root = "P1";
    info.rootForm = 1;
    info.kind = 4;
    // main is already known and is skipped. alarm and base go to the folder named in their file,
    // with Templates in lower case; the entry without an id and the 3 give no path.
    QJsonArray screens{"main", QJsonObject{{"screenId", "alarm"}, {"file", "dialogs/alarm.json"}},
                       QJsonObject{{"id", "base"}, {"file", "Templates/base.json"}}, QJsonObject{{"file", "x.json"}}, 3};
    // Thirty more names exceed the cap: the two folder entries plus s0 to s21 make 24, and s22 to
    // s29 are left out.
    for (int i = 0; i < 30; ++i)
        screens.append(QStringLiteral("s%1").arg(i));
    QSet<QString> known{"P1/HMI/screens/main"};
    QStringList added;
    addIndexedScreenPaths({{"screens", screens}}, info, known, added);
    ASSERT_EQ(added.size(), 24);
    EXPECT_EQ(added.mid(0, 3), (QStringList{"P1/HMI/dialogs/alarm", "P1/HMI/templates/base", "P1/HMI/screens/s0"}));
    EXPECT_EQ(added.last(), "P1/HMI/screens/s21");
    // The cap spans calls that share the list, so a second index adds nothing once 24 paths are
    // in.
    addIndexedScreenPaths({{"screens", QJsonArray{"more"}}}, info, known, added);
    EXPECT_EQ(added.size(), 24) << "24 index paths per audit over every HMI";
}

TEST(HmiDigest, SectionDigests)
{
    // Keys k000 to k200 make 201 strings, one over the limit. Removing k200 leaves exactly 200,
    // which must pass without the truncation mark.
    QJsonObject strings;
    for (int i = 0; i < 201; ++i)
        strings.insert(QStringLiteral("k%1").arg(i, 3, 10, QLatin1Char('0')), "t");
    QJsonObject locales = hmiLocalesDigest({{"defaultLang", "en"}, {"languages", QJsonArray{"en"}}, {"strings", strings}});
    EXPECT_EQ(locales.value("strings").toObject().size(), 200);
    EXPECT_TRUE(locales.value("strings_truncated").toBool());
    strings.remove("k200");
    EXPECT_FALSE(hmiLocalesDigest({{"strings", strings}}).contains("strings_truncated"));

    // A source of 4001 characters is cut to 3976 plus a 13-character marker, 3989 in all, while
    // one of exactly 4000 stays whole. A blank source falls back to body, and the empty object is
    // dropped, so four entries give three.
    const QJsonArray scripts = hmiScriptsDigest({{"scripts", QJsonArray{QJsonObject{{"id", " a "}, {"source", QString(4001, 'x')}},
                                                                        QJsonObject{{"id", "b"}, {"source", QString(4000, 'y')}},
                                                                        QJsonObject{{"id", "c"}, {"source", " "}, {"body", "go();"}},
                                                                        QJsonObject{}}}})
                                   .value("scripts")
                                   .toArray();
    ASSERT_EQ(scripts.size(), 3);
    EXPECT_EQ(scripts.at(0).toObject().value("source").toString(), QString(3976, 'x') + QStringLiteral("\n…[truncated]"));
    EXPECT_EQ(scripts.at(1).toObject().value("source").toString().size(), 4000);
    EXPECT_EQ(scripts.at(2).toObject().value("source").toString(), "go();");

    // With both keys present, items is kept and nav is left out.
    EXPECT_EQ(hmiSectionDigest(12, {{"items", "Main=main"}, {"nav", QJsonArray{QJsonObject{{"id", "x"}}}}}),
              (QJsonObject{{"items", "Main=main"}}));
    // A blank template id counts as none and gives an empty digest; otherwise the id is trimmed.
    EXPECT_TRUE(hmiSectionDigest(15, {{"templateScreenId", " "}}).isEmpty());
    EXPECT_EQ(hmiSectionDigest(15, {{"templateScreenId", " base "}}), (QJsonObject{{"templateScreenId", "base"}}));
    EXPECT_EQ(hmiSectionDigest(9, {{"alarms", QJsonArray{QJsonObject{{"id", "A1"}, {"var", "T"}, {"extra", 1}}}}}),
              (QJsonObject{{"alarms", QJsonArray{QJsonObject{{"id", "A1"}, {"var", "T"}}}}}));
    // A tag without an id takes its trimmed name as id. The address is dropped, and rw keeps its
    // boolean type.
    EXPECT_EQ(hmiTagsDigest({{"tags", QJsonArray{QJsonObject{{"name", " T1 "}, {"type", "INT"}, {"rw", true}, {"addr", 3}}}}}),
              (QJsonObject{{"tags", QJsonArray{QJsonObject{{"id", "T1"}, {"type", "INT"}, {"rw", true}}}}}));
    // A user list digests to nothing, so user names and passwords stay out of the audit's input.
    EXPECT_TRUE(hmiSectionDigest(13, {{"users", QJsonArray{QJsonObject{{"name", "op"}, {"password", "1234"}}}}}).isEmpty());

    // Drivers arrive as a JSON string and leave as an array, with varName shortened to var and the
    // values trimmed. The fill is dropped as mere styling, whereas the text stays.
    const QJsonObject scene{{"id", "s"},
                            {"type", "scene"},
                            {"props", QJsonObject{{"src", " resources/tank.svg "},
                                                  {"varPrefix", " T1_ "},
                                                  {"drivers", R"([{"node":" pump ","varName":" P_Run "}])"},
                                                  {"fill", "#fff"},
                                                  {"text", "Tank"}}}};
    EXPECT_EQ(hmiElementDigest(scene),
              (QJsonObject{{"id", "s"},
                           {"type", "scene"},
                           {"props", QJsonObject{{"src", "resources/tank.svg"},
                                                 {"varPrefix", "T1_"},
                                                 {"text", "Tank"},
                                                 {"drivers", QJsonArray{QJsonObject{{"node", "pump"}, {"var", "P_Run"}}}}}}}));

    // The list takes plain strings and objects with an id: A is kept once, " B " is trimmed to B,
    // and the 7 is ignored. The content comes back without its wrapper.
    QStringList bindable;
    const QJsonObject read{{"content_shape", "json"},
                           {"content", QJsonObject{{"screenId", "main"}}},
                           {"catalog", QJsonObject{{"bindable_vars", QJsonArray{"A", QJsonObject{{"id", " B "}}, "A", 7}}}}};
    EXPECT_EQ(unwrapAiReadContent(read, &bindable), (QJsonObject{{"screenId", "main"}}));
    EXPECT_EQ(bindable, (QStringList{"A", "B"}));
}

// The digest of HMIs written through the designer's AI facade.
class HmiProjectDigest : public ProjectToolsFixture
{
protected:
    // Writes a screen through the real tool, but returns a record whose arguments are built from
    // the path alone, so a digest of its elements has to come from the project.
    QJsonObject writeScreen(const QString &path, const QString &id)
    {
        const QJsonObject content{{"screenId", id}, {"kind", "page"}, {"width", 800}, {"height", 480},
                                  {"elements", QJsonArray{QJsonObject{{"id", "title"}, {"type", "Label"}, {"x", 10}, {"y", 10},
                                                                      {"w", 200}, {"h", 40},
                                                                      {"props", QJsonObject{{"text", "Hello"}}}}}}};
        const QString result = callText("Write", {{"path", path}, {"content", content}});
        EXPECT_TRUE(errorOf(result).value("ok").toBool()) << result.toStdString();
        return record("Write", pathArgs(path), true, result);
    }
};

TEST_F(HmiProjectDigest, ThePathSetOfAPlcHmiAndOfADevice)
{
    // setup is written before the reset and is not in the records, so it can enter the path set
    // only through the screen index.
    writeScreen("PLC_0/HMI/screens/setup", "setup");
    context->resetTurnChanges();
    const QJsonArray plcWrite{writeScreen("PLC_0/HMI/screens/main", "main")};
    QStringList paths = hmiAuditPaths(plcWrite, context);
    EXPECT_EQ(paths, (QStringList{"PLC_0/HMI/screens/main", "PLC_0/HMI/scripts", "PLC_0/HMI/tags", "PLC_0/HMI/locales",
                                  "PLC_0/HMI/index", "PLC_0/HMI/nav", "PLC_0/HMI/runtime", "PLC_0/HMI/screens/setup"}))
        << "then the screens the index lists";

    QStringList bindable;
    // The digest is read from the project for the given paths. The label's position and size are
    // in the stored screen, but the check below concerns its props alone, where the text must
    // survive.
    const QJsonObject digest = buildHmiDigestFromProject(context, paths, &bindable);
    const QJsonObject main = digest.value("PLC_0/HMI/screens/main").toObject();
    EXPECT_EQ(main.value("kind").toString(), "screens");
    const QJsonArray elements = main.value("digest").toObject().value("elements").toArray();
    ASSERT_EQ(elements.size(), 1) << json(main).toStdString();
    EXPECT_EQ(elements.at(0).toObject().value("props").toObject(), (QJsonObject{{"text", "Hello"}}));
    EXPECT_FALSE(digest.contains("PLC_0/HMI/users"));

    context->resetTurnChanges();
    const QJsonArray deviceWrite{writeScreen("HMI_1/screens/main", "main")};
    // This write is not passed in with the records. It is found through the turn's changes, while
    // the PLC screens written before the last reset stay out.
    writeScreen("PLC_0/HMI/screens/other", "other");
    paths = hmiAuditPaths(deviceWrite, context);
    EXPECT_EQ(paths, (QStringList{"HMI_1/screens/main", "HMI_1/scripts", "HMI_1/tags", "HMI_1/locales", "HMI_1/index",
                                  "HMI_1/nav", "HMI_1/runtime", "PLC_0/HMI/screens/other"}))
        << "a stand-alone device, then the turn's other changed HMI paths";
}

} // namespace
