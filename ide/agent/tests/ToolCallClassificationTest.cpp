/*
 * Tests the functions that judge an agent's turn from its list of tool calls. The helpers build
 * records in the shape those functions read: a name, arguments and result as JSON text, and an ok
 * flag. Order within a list matters, since most checks ask what happened after the last write or
 * how many failures stand at the end. Argument parsing, write intent in a user's words and the
 * grouping of tool names are tested as well.
 */
#include <agent/AgentV2Util.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Arguments and result are stored as JSON text inside the record, not as nested objects. Without a
// given result one is made from ok, so that the flag and the result agree.
QJsonObject call(const QString &name, const QJsonObject &arguments, bool ok, const QJsonObject &result = {})
{
    return {{"name", name}, {"arguments", json(arguments)}, {"ok", ok},
            {"result", json(result.isEmpty() ? QJsonObject{{"ok", ok}} : result)}};
}

QJsonObject write(const QString &path, bool ok = true)
{
    return call("Write", {{"path", path}, {"content", "x"}}, ok);
}

// The call's own flag and the result both say failed; the code in the error member is what tells
// one kind of failure from another.
QJsonObject failed(const QString &name, const QJsonObject &arguments, const QString &code)
{
    return call(name, arguments, false, {{"ok", false}, {"error", code}});
}

// The call itself succeeds even when the build has errors, so clean shows in the result alone. A
// path limits the check to one file, which doesn't count as a full build.
QJsonObject buildLint(bool clean, const QString &path = QString())
{
    QJsonObject arguments{{"build", true}};
    if (!path.isEmpty())
        arguments.insert("path", path);
    return call("ReadLints", arguments, true, {{"ok", clean}, {"status", clean ? "ok" : "error"}});
}

} // namespace

TEST(ToolArguments, KeysLowerCasedAndErrorsInOneShape)
{
    QJsonObject arguments;
    // Keys are lower-cased, and several spellings can then meet. An exact lower-case key wins,
    // giving "b"; with PATH and Path the value of PATH is taken, giving "A".
    ASSERT_TRUE(parseToolArgs(R"({"Path":"A","path":"b"})", &arguments));
    EXPECT_EQ(arguments.value("path").toString(), "b");
    ASSERT_TRUE(parseToolArgs(R"({"PATH":"A","Path":"B"})", &arguments));
    EXPECT_EQ(arguments.value("path").toString(), "A");
    EXPECT_FALSE(parseToolArgs("[1]", &arguments));
    EXPECT_EQ(toolArgPath(R"( {"Path":" PLC_0/Main "} )"), "PLC_0/Main");
    // An empty hint leaves the member out instead of writing an empty one.
    EXPECT_EQ(toolErrorJson("bad_path", "No such path.", ""), R"({"error":"bad_path","message":"No such path.","ok":false})");
    EXPECT_EQ(toolErrorJson("bad_path", "No such path.", "Glob first."),
              R"({"error":"bad_path","hint":"Glob first.","message":"No such path.","ok":false})");
    // The content may be an object or text. Text that isn't JSON has no mode and gives an empty
    // string; a mode that is found comes back trimmed and in lower case.
    EXPECT_EQ(hardwareWriteMode(R"({"content":"not json"})"), "");
    EXPECT_EQ(hardwareWriteMode(R"({"Content":{"mode":" Confirm "}})"), "confirm");
    // The new content goes in as JSON text, which is why its quotes are escaped in the result.
    EXPECT_EQ(withToolArgsContent({{"content", "{}"}, {"path", "p"}}, {{"a", 1}}), R"({"content":"{\"a\":1}","path":"p"})");
}

TEST(ToolArguments, HowToQuestionsShowNoWriteIntent)
{
    // A question about how to do something cancels the verb in it, in English and Chinese alike.
    // Verbs must be whole words, so "addition" isn't read as "add".
    const std::pair<const char *, bool> cases[] = {
        {"how do I create a timer", false}, {"please add a timer", true}, {"addition", false},
        {"如何修改 Main", false}, {"修改 Main", true}, {"Fix the build", true}, {"hint the cause", false},
    };
    for (const auto &[text, intent] : cases)
        EXPECT_EQ(hasWriteIntent(text), intent) << text;
}

TEST(ToolCallRecords, BuildChecksFollowTheWrites)
{
    const QJsonObject program = write("PLC_0/FB/Motor");
    const QJsonObject modbus = write("PLC_0/MB TCP Master");
    const QJsonObject hardware = write("PLC_0/Hardwareconfig");
    const QJsonObject plugin = write("PLC_0/plugins/EthernetIP_Master");
    // The default decides when there are no records. Writes to Modbus, hardware or plugin paths
    // alone need no build even with a default of true, while one program write among them does
    // even with a default of false. A write without a path is treated like a program write.
    const std::tuple<QJsonArray, bool, bool> needBuild[] = {
        // records, default, writesNeedBuild
        {{}, true, true},
        {{write("PLC_0/FB/Motor", false)}, false, false},
        {{modbus}, true, false},
        {{hardware, plugin}, true, false},
        {{modbus, program}, false, true},
        {{call("Write", {{"content", "x"}}, true)}, false, true},
    };
    for (const auto &[records, fallback, expected] : needBuild)
        EXPECT_EQ(writesNeedBuild(records, fallback), expected) << qPrintable(json({{"r", records}}));

    // Four things are needed here: a write, a build check after it, a clean result and no path.
    // Each false case below lacks one of them.
    EXPECT_FALSE(buildLintAfterLastWrite({}));
    EXPECT_TRUE(buildLintAfterLastWrite({program, buildLint(true)}));
    EXPECT_FALSE(buildLintAfterLastWrite({buildLint(true), program}));
    EXPECT_FALSE(buildLintAfterLastWrite({program, buildLint(false)}));
    EXPECT_FALSE(buildLintAfterLastWrite({program, buildLint(true, "PLC_0/FB/Motor")}));
    EXPECT_TRUE(buildCheckPending({program}, false));
    // Unlike the check above, this one is settled by a build that ran after the write, even one
    // with errors.
    EXPECT_FALSE(buildCheckPending({program, buildLint(false)}, false));
    EXPECT_FALSE(hasCleanBuildLint({program, buildLint(false)}));
}

TEST(ToolCallRecords, DenialsAuditsAndReadOnlyTurns)
{
    const QJsonObject denied = failed("Write", {{"path", "PLC_0/FB/A"}}, "USER_DENIED");
    // The last write decides. A denied program write counts, but not when a denied hardware write
    // or a successful write comes after it.
    EXPECT_TRUE(lastWriteDeniedByUser({denied}));
    EXPECT_FALSE(lastWriteDeniedByUser({denied, failed("Write", {{"path", "PLC_0/Hardwareconfig"}}, "user_denied")}));
    EXPECT_FALSE(lastWriteDeniedByUser({denied, write("PLC_0/FB/A")}));

    // One content is an object and the other JSON text, so the audit counters have to understand
    // both forms.
    const QJsonObject channel{{"path", "PLC_0/Hardwareconfig"}, {"content", QJsonObject{{"mode", "set_channel_params"}}}};
    const QJsonObject proposal{{"path", "PLC_0/Hardwareconfig"}, {"content", R"({"modules":["M1"]})"}};
    const QJsonObject modbus{{"path", "PLC_0/MB COM Slave"}};
    const QJsonObject read = call("Read", {{"path", "PLC_0/Main"}}, true);
    const QJsonObject channelFail = failed("Write", channel, "semantic_audit_failed");
    // Failures are counted back from the end of the list. In the first row the Read is passed over
    // and the successful write ends the count at 3. In the third row a failure with another code,
    // the timeout, ends it at 1. The function pointer lets each row choose its own counter.
    const std::tuple<QJsonArray, int (*)(const QJsonArray &), int> audits[] = {
        {{call("Write", channel, true), channelFail, read, channelFail, channelFail}, trailingChannelParamsAuditFailures, 3},
        {{channelFail, call("Write", channel, true)}, trailingChannelParamsAuditFailures, 0},
        {{channelFail, failed("Write", channel, "timeout"), channelFail}, trailingChannelParamsAuditFailures, 1},
        {{failed("Write", proposal, "engine_audit_failed"), failed("Write", proposal, "engine_audit_failed")},
         trailingProposalEngineAuditFailures, 2},
        {{failed("Write", proposal, "engine_audit_failed"), failed("Write", proposal, "semantic_audit_failed")},
         trailingProposalSemanticAuditFailures, 1},
        {{failed("Write", modbus, "semantic_audit_failed"), failed("Upsert", modbus, "semantic_audit_failed")},
         trailingModbusAuditFailures, 1},
    };
    for (const auto &[records, counter, count] : audits)
        EXPECT_EQ(counter(records), count) << qPrintable(json({{"r", records}}));

    // An empty list isn't a read-only turn, and neither is one holding something that isn't a
    // record.
    EXPECT_FALSE(onlyReadOnlyTools({}));
    EXPECT_FALSE(onlyReadOnlyTools({1}));
    EXPECT_TRUE(onlyReadOnlyTools({read, call("findtool", {}, true)}));
    EXPECT_FALSE(onlyReadOnlyTools({read, write("PLC_0/Main")}));
    EXPECT_TRUE(hasHardwareConfirmWrite({call("Write", {{"path", "PLC_0/Hardwareconfig"}, {"content", R"({"mode":"confirm"})"}}, true)}));
}

TEST(ToolCallRecords, CallersAndRenamesStillPending)
{
    // The two callers are listed in different forms, one as a plain path and one as an object with
    // a path; both must be recognised.
    const QJsonObject change = call("Write", {{"path", "PLC_0/FB/A"}}, true,
                                    {{"ok", true}, {"interface_changed", true},
                                     {"affected_call_sites", QJsonArray{"PLC_0/FB/B", QJsonObject{{"path", "PLC_0/Main"}}}}});
    // Writing a caller after the change settles it, whatever the case of its path, so PLC_0/Main
    // is left.
    CallerSyncState state = pendingCallerSync({change, write("plc_0/fb/b")});
    EXPECT_EQ(state.pendingCallSites, QStringList{"PLC_0/Main"});
    EXPECT_EQ(state.changedPath, "PLC_0/FB/A");
    // A second change makes both callers pending again; the write between the two changes no
    // longer counts.
    state = pendingCallerSync({change, write("plc_0/fb/b"), change});
    EXPECT_EQ(state.pendingCallSites, (QStringList{"PLC_0/FB/B", "PLC_0/Main"}));
    EXPECT_TRUE(pendingCallerSync({write("PLC_0/FB/B")}).pendingCallSites.isEmpty());

    // The first two call sites are the same file in different case and must give one entry. The
    // third has the shape ld and isn't listed among the affected files.
    const QJsonObject rename = call("Rename", {{"path", "PLC_0/FB/New"}}, true,
                                    {{"ok", true}, {"requires_user_confirm", true}, {"path", "PLC_0/FB/New"},
                                     {"old_path", "PLC_0/FB/Old"},
                                     {"affected_call_sites", QJsonArray{QJsonObject{{"path", "PLC_0/Main"}, {"editor_shape", "ST"}},
                                                                        QJsonObject{{"path", "plc_0/main"}, {"editor_shape", "st"}},
                                                                        QJsonObject{{"path", "PLC_0/FB/L"}, {"editor_shape", "ld"}}}}});
    RenameConfirmState rename1 = pendingRenameConfirmation({rename});
    EXPECT_TRUE(rename1.pending);
    EXPECT_EQ(rename1.affectedFiles, QStringList{"PLC_0/Main"});
    EXPECT_EQ(rename1.oldPath, "PLC_0/FB/Old");
    // Asking the user after the rename settles it.
    EXPECT_FALSE(pendingRenameConfirmation({rename, call("ask_user", {}, true)}).pending);
    // With no affected files there is nothing to confirm, although the result asks for it; the new
    // path is still reported.
    QJsonObject noFiles = rename;
    noFiles.insert("result", json({{"ok", true}, {"requires_user_confirm", true}, {"path", "PLC_0/FB/New"}}));
    const RenameConfirmState none = pendingRenameConfirmation({noFiles});
    EXPECT_FALSE(none.pending);
    EXPECT_EQ(none.path, "PLC_0/FB/New");
}

// Each row is checked against both groups, so a tool that slips into the wrong one fails as surely
// as one that is missing. A new tool needs a row here.
TEST(ToolCallRecords, EveryToolNameIsReadOnlyOrAProjectWriteOrNeither)
{
    enum Class { ReadOnly, ProjectWrite, Neither };
    const std::pair<const char *, Class> rows[] = {
        {"Glob", ReadOnly},           {"ListCatalog", ReadOnly},      {"LookupBlockPins", ReadOnly},
        {"Read", ReadOnly},           {"ReadBackup", ReadOnly},       {"Grep", ReadOnly},
        {"SearchManual", ReadOnly},   {"ReadManual", ReadOnly},       {"ListAttachFolder", ReadOnly},
        {"ViewAttachImage", ReadOnly}, {"CaptureHmiScreen", ReadOnly}, {"SearchAttachDoc", ReadOnly},
        {"SemanticSearch", ReadOnly}, {"Task", ReadOnly},             {"findtool", ReadOnly},
        {"Write", ProjectWrite},      {"Upsert", ProjectWrite},       {"StrReplace", ProjectWrite},
        {"Create", ProjectWrite},     {"Delete", ProjectWrite},       {"Rename", ProjectWrite},
        {"ReadLints", Neither},       {"Command", Neither},           {"ListHmiCatalog", Neither},
        {"ListEipEds", Neither},      {"SearchEipEds", Neither},      {"ReadEipEds", Neither},
        {"ask_user", Neither},        {"plan_advance", Neither},      {"RestoreProjectBackup", Neither},
        {"EipImportEds", Neither},    {"EipUnloadEds", Neither},      {"", Neither},
    };
    for (const auto &[name, kind] : rows) {
        SCOPED_TRACE(name);
        const QString upper = QString::fromLatin1(name).toUpper();
        EXPECT_EQ(isReadOnlyTool(name), kind == ReadOnly);
        // Read-only names are tried with blanks around them as well as in upper case; write names
        // are tried in upper case alone.
        EXPECT_EQ(isReadOnlyTool(" " + upper + " "), kind == ReadOnly) << "trimmed, any case";
        EXPECT_EQ(isProjectWriteTool(name), kind == ProjectWrite);
        EXPECT_EQ(isProjectWriteTool(upper), kind == ProjectWrite) << "any case";
        // A list with a single successful call must agree with the name check, so tools in neither
        // group also end a read-only turn.
        EXPECT_EQ(onlyReadOnlyTools({call(name, {}, true)}), kind == ReadOnly);
    }
}
