#include <agent/AgentV2Util.h>
#include <agent/plan/SkillRouteResult.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

QString compact(const QJsonValue &value)
{
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
}

QJsonObject call(const QString &name, const QJsonObject &arguments, bool ok = true, const QJsonObject &result = {})
{
    return {{"tool_call_id", "c"}, {"name", name}, {"arguments", compact(arguments)}, {"ok", ok},
            {"result", compact(result.isEmpty() ? QJsonObject{{"ok", ok}} : result)}};
}

QJsonObject build(const QString &path, bool ok)
{
    return call("ReadLints", {{"build", true}, {"path", path}}, ok);
}

QJsonObject turnRecord(const QJsonArray &calls, const QString &finalText = QString(),
                       const AgentV2::IntentExtraction &intent = {})
{
    return buildTurnRecord(calls, {}, intent, "completed", "make it run", {}, "", finalText);
}

// "action kind path" of each change.
QStringList changeLines(const QJsonObject &record)
{
    QStringList lines;
    for (const QJsonValue &value : record.value("changes").toArray())
        lines << QString("%1 %2 %3").arg(value["action"].toString(), value["kind"].toString(), value["path"].toString());
    return lines;
}

} // namespace

TEST(TurnOutcomeRecord, ChangesAndArtifactsOfATurn)
{
    AgentV2::IntentExtraction tasks;
    AgentV2::ManifestTask conveyor;
    conveyor.task_fb = " fb_conveyor ";
    tasks.manifest_tasks.append(conveyor);
    const QJsonObject hardwareContent{{"slots", QJsonArray{1, 2, 3}}, {"tab", " IO "}, {"allocation", "auto"},
                                      {"user-variables", QJsonArray{"Start", QJsonObject{{"name", "Stop"}, {"type", "BOOL"}}, 5}}};
    const struct
    {
        const char *name;
        QJsonArray calls;
        QStringList changes;
        QStringList artifacts;
        AgentV2::IntentExtraction intent;
    } cases[]{
        {"reads and a build lint", {call("Read", {{"path", "PLC_0/Main"}}), build("PLC_0/Main", true), build("PLC_0/Main", true)},
         {}, {}, {}},
        {"Create that found the item", {call("Create", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"existed", true}})},
         {}, {}, {}},
        {"Create that wrote into an existing item",
         {call("Create", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"existed", true}, {"content_written", true}})},
         {"modified FB PLC_0/FB/A"}, {"PLC_0/FB/A"}, {}},
        {"noop and failed writes", {call("Write", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"noop", true}}),
                                    call("Write", {{"path", "PLC_0/FB/B"}}, false)},
         {}, {}, {}},
        {"Create then StrReplace", {call("Create", {{"path", "PLC_0/FB/A"}}), call("StrReplace", {{"path", "PLC_0/FB/A"}})},
         {"added FB PLC_0/FB/A"}, {"PLC_0/FB/A"}, {}},
        {"Write then Delete in another case",
         {call("Write", {{"path", "PLC_0/FB/Motor"}}), call("Delete", {{"path", "plc_0/fb/motor"}})},
         {"deleted FB plc_0/fb/motor"}, {}, {}},
        {"deleted Hardwareconfig keeps its artifact", {call("Delete", {{"path", "PLC_0/Hardwareconfig"}})},
         {"deleted Hardware PLC_0/Hardwareconfig"}, {"PLC_0/Hardwareconfig"}, {}},
        {"Rename without its answer's paths", {call("Rename", {{"path", "PLC_0/FC/Old"}, {"new_name", "New"}})},
         {"modified FC PLC_0/FC/Old"}, {"PLC_0/FC/Old"}, {}},
        {"Rename at its new path",
         {call("Write", {{"path", "PLC_0/FB/Block4"}}),
          call("Rename", {{"path", "PLC_0/FB/Block4"}, {"new_name", "Block4r"}}, true,
               {{"ok", true}, {"path", "PLC_0/FB/Block4r"}, {"old_path", "PLC_0/FB/Block4"}}),
          call("StrReplace", {{"path", "PLC_0/FB/Block4r"}})},
         {"renamed FB PLC_0/FB/Block4r"}, {"PLC_0/FB/Block4r"}, {}},
        {"Create then Rename twice",
         {call("Create", {{"path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/B"}, {"old_path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/B"}}, true, {{"ok", true}, {"path", "PLC_0/FB/C"}, {"old_path", "PLC_0/FB/B"}})},
         {"added FB PLC_0/FB/C"}, {"PLC_0/FB/C"}, {}},
        {"Rename twice",
         {call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/B"}, {"old_path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/B"}}, true, {{"ok", true}, {"path", "PLC_0/FB/C"}, {"old_path", "PLC_0/FB/B"}})},
         {"renamed FB PLC_0/FB/C"}, {"PLC_0/FB/C"}, {}},
        {"Hardwareconfig auto-write", {call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"content", compact(hardwareContent)}})},
         {"modified Hardware PLC_0/Hardwareconfig", "modified VariableTab PLC_0/User variable/IO"},
         {"PLC_0/Hardwareconfig", "PLC_0/User variable/IO"}, {}},
        {"task FB in another case", {call("Write", {{"path", "PLC_0/FB/FB_Conveyor"}})},
         {"modified TaskFB PLC_0/FB/FB_Conveyor"}, {"PLC_0/FB/FB_Conveyor"}, tasks},
        {"Rename twice then Delete under the last name",
         {call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/B"}, {"old_path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/B"}}, true, {{"ok", true}, {"path", "PLC_0/FB/C"}, {"old_path", "PLC_0/FB/B"}}),
          call("Delete", {{"path", "plc_0/fb/c"}})},
         {"deleted FB PLC_0/FB/A"}, {}, {}},
        {"Rename there and back",
         {call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/B"}, {"old_path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/B"}}, true, {{"ok", true}, {"path", "PLC_0/FB/A"}, {"old_path", "PLC_0/FB/B"}})},
         {}, {"PLC_0/FB/A"}, {}},
        {"Write, then Rename there and back",
         {call("Write", {{"path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/B"}, {"old_path", "PLC_0/FB/A"}}),
          call("Rename", {{"path", "PLC_0/FB/B"}}, true, {{"ok", true}, {"path", "PLC_0/FB/A"}, {"old_path", "PLC_0/FB/B"}})},
         {"modified FB PLC_0/FB/A"}, {"PLC_0/FB/A"}, {}},
        {"Rename to another case",
         {call("Rename", {{"path", "PLC_0/FB/A"}}, true, {{"ok", true}, {"path", "PLC_0/FB/a"}, {"old_path", "PLC_0/FB/A"}})},
         {"renamed FB PLC_0/FB/a"}, {"PLC_0/FB/a"}, {}},
    };
    for (const auto &c : cases) {
        const QJsonObject record = turnRecord(c.calls, QString(), c.intent);
        EXPECT_EQ(changeLines(record), c.changes) << c.name;
        EXPECT_EQ(turnRecordArtifactPaths(record), c.artifacts) << c.name;
        EXPECT_EQ(record.value("schema_version").toInt(), 2) << c.name;
    }

    const QJsonObject lints = turnRecord({build("PLC_0/Main", true), build("PLC_0/Main", true), build("", false)},
                                         QString(60, 'a'));
    EXPECT_EQ(compact(lints.value("verification")),
              R"({"build_attempted":true,"build_succeeded":true,"linted_paths":["PLC_0/Main"]})");
    EXPECT_EQ(lints.value("analysis_reports")[0]["kind"].toString(), "analysis");
    const QJsonObject failing = turnRecord({build("", false)});
    EXPECT_TRUE(failing["verification"]["build_attempted"].toBool());
    EXPECT_FALSE(failing["verification"]["build_succeeded"].toBool());

    const QJsonObject twice = turnRecord(cases[10].calls);
    EXPECT_EQ(twice.value("changes")[0]["old_path"].toString(), "PLC_0/FB/A");
    const QJsonObject hardware = turnRecord(cases[11].calls);
    const QJsonObject hardwareChange = hardware.value("changes")[0].toObject();
    EXPECT_EQ(compact(hardwareChange.value("user_variables")), R"([{"name":"Start"},{"name":"Stop","type":"BOOL"}])");
    EXPECT_EQ(hardwareChange.value("tab").toString(), "IO");
    EXPECT_EQ(hardware.value("changes")[1]["tool"].toString(), "Hardwareconfig auto-write");
    EXPECT_EQ(turnRecord(cases[12].calls, QString(), tasks).value("artifacts")[0]["name"].toString(), "FB_Conveyor");
}

TEST(TurnOutcomeRecord, RequestsAndReportsAccumulateOverTurns)
{
    QJsonObject record = buildTurnRecord({}, {}, {}, "completed", " first ", {}, "id-1", QString(39, 'x'));
    EXPECT_FALSE(record.contains("analysis_reports"));
    record = buildTurnRecord({}, record, {}, "completed", "first", {}, "id-1", QString(7000, 'y'));
    EXPECT_EQ(record.value("user_requests").toArray().size(), 1);
    EXPECT_EQ(record.value("analysis_reports")[0]["summary"].toString(), QString(6000, 'y') + QString::fromUtf8("…"));
    record = buildTurnRecord({}, record, {}, "completed", "first", {}, "", QString(7000, 'y'));
    EXPECT_EQ(record.value("analysis_reports").toArray().size(), 1);
    EXPECT_EQ(record.value("user_requests").toArray().size(), 1);
    record = buildTurnRecord({}, record, {}, "completed", "second", {}, "", "");
    EXPECT_EQ(record.value("user_requests")[1]["turn"].toInt(), 2);
    EXPECT_EQ(record.value("original_request").toString(), "first");
    for (int i = 0; i < 8; ++i)
        record = buildTurnRecord({}, record, {}, "completed", "", {}, "", QString("conclusion number %1 of the analysis work").arg(i));
    const QJsonArray reports = record.value("analysis_reports").toArray();
    ASSERT_EQ(reports.size(), 8);
    EXPECT_TRUE(reports[0]["summary"].toString().startsWith("conclusion number 0"));

    const QString withReport = "The pump block now starts softly and stops on fault.\n\n## Turn outcome report\n| a |";
    EXPECT_EQ(stripOutcomeReport(withReport), "The pump block now starts softly and stops on fault.");

    const QJsonObject legacy{{"original_request", "old"}, {"requirements_compacted", true}};
    const QJsonObject next = buildTurnRecord({}, legacy, {}, "partial", "", {}, "", "");
    EXPECT_EQ(compact(next.value("user_requests")), R"([{"attached_files":[],"text":"old","turn":1}])");
    EXPECT_TRUE(next.value("requirements_compacted").toBool());
    EXPECT_TRUE(turnRecordHasContent(next));
    EXPECT_FALSE(turnRecordHasContent({}));
    EXPECT_FALSE(turnRecordHasContent(buildTurnRecord({}, {}, {}, "completed", " ", {}, "", "")));

    EXPECT_EQ(compact(normalizeAttachedFiles({QJsonObject{{"path", "a.pdf"}, {"extra", 1}, {"size_bytes", 3}}, 7,
                                              QJsonObject{{"name", "no path"}}})),
              R"([{"path":"a.pdf","size_bytes":3}])");
}

TEST(TurnOutcomeReport, TableLinesAndPreviousTurnText)
{
    const QJsonObject record{
        {"status", "partial"},
        {"changes", QJsonArray{QJsonObject{{"action", "deleted"}, {"kind", "FB"}, {"path", "PLC_0/FB/Old"}},
                               QJsonObject{{"action", "modified"}, {"kind", "Hardware"}, {"path", "PLC_0/Hardwareconfig"},
                                           {"slots", QJsonArray{1, 2, 3}}, {"tab", "IO"}},
                               QJsonObject{{"action", "added"}, {"kind", "VariableTab"},
                                           {"path", QString::fromUtf8("PLC_0/User variable/My Tab 变量")}},
                               QJsonObject{{"action", "modified"}, {"kind", "Odd|Kind"}, {"path", "GLOBAL/UserStructForm/A\nB"}}}}};
    const QStringList lines = outcomeReportMarkdown(record).split('\n');
    const QString encoded = "PLC_0%2FUser%20variable%2FMy%20Tab%20%E5%8F%98%E9%87%8F";
    const QStringList expected{
        "## Turn outcome report (partial)",
        "",
        "| Kind | Action | Detail | Open |",
        "| --- | --- | --- | --- |",
        QString::fromUtf8("| FB | Deleted | PLC_0/FB/Old | — |"),
        "| Hardware | Modified | 3 slot item(s); variable tab IO | [Open](corvid://open-frame?path=PLC_0%2FHardwareconfig) |",
        QString::fromUtf8("| VariableTab | Added | PLC_0/User variable/My Tab 变量 | [Open](corvid://open-frame?path=%1) · "
                          "[View Changes](corvid://show-ai-changes?path=%1) |").arg(encoded),
        "| Odd\\|Kind | Modified | GLOBAL/UserStructForm/A B | [Open](corvid://open-frame?path=GLOBAL%2FUserStructForm%2FA%0AB) |",
    };
    EXPECT_EQ(lines, expected);

    QJsonObject other = record;
    other.insert("status", "Partial");
    EXPECT_TRUE(outcomeReportMarkdown(other).startsWith("## Turn outcome report\n"));
    other.insert("changes", QJsonArray());
    EXPECT_EQ(outcomeReportMarkdown(other), "");
    const QString renamed = outcomeReportMarkdown(
        {{"changes", QJsonArray{QJsonObject{{"action", "renamed"}, {"kind", "FB"}, {"path", "PLC_0/FB/Block4r"},
                                            {"old_path", "PLC_0/FB/Block4"}}}}});
    EXPECT_TRUE(renamed.endsWith(QString::fromUtf8(
        "| FB | Renamed | PLC_0/FB/Block4 → PLC_0/FB/Block4r | [Open](corvid://open-frame?path=PLC_0%2FFB%2FBlock4r) · "
        "[View Changes](corvid://show-ai-changes?path=PLC_0%2FFB%2FBlock4r) |")))
        << renamed.toStdString();
    const QString fb = outcomeReportMarkdown({{"changes", QJsonArray{QJsonObject{{"action", "added"}, {"kind", "FB"},
                                                                                 {"path", "PLC_0/FB/A"}}}}});
    EXPECT_TRUE(fb.endsWith("[Open](corvid://open-frame?path=PLC_0%2FFB%2FA) · [View Changes](corvid://show-ai-changes?path=PLC_0%2FFB%2FA) |"));

    EXPECT_EQ(previousTurnReportText({}), "");
    const QJsonObject previous{{"status", "completed"}, {"original_request", "x"},
                               {"analysis_reports", QJsonArray{QJsonObject{{"turn", 2}, {"summary", " gap found "}},
                                                               QJsonObject{{"turn", 3}, {"summary", " "}}}}};
    const QString text = previousTurnReportText(previous);
    EXPECT_TRUE(text.startsWith("[Previous turn outcome report — authoritative]\nThis report identifies existing artifacts"));
    EXPECT_TRUE(text.contains("greenfield config.\n{\"status\":\"completed\"}\n\n[Previous analysis findings — authoritative]\n"));
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("re-check.\n— Turn 2:\ngap found\n")));
}
