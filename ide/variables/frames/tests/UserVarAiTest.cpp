// The User variables frame answering the AI assistant: read, write, patch,
// lock and lint of tabs, reached by tool path as the agent's tools reach it.
#include "VariableFramesFixture.h"

#include <plcmodel/BuildMessage.h>
#include <app/HorizontalTabWidget.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <variables/frames/UserVarRows.h>
#include <variables/frames/UserVarTreeModel.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/frames/Var_formForm.h>

#include <PrintQt.h>

#include <QDomDocument>
#include <QJsonDocument>

#include <functional>

namespace {

// Text that does not parse, or whose top level is an array, comes back as an empty object and
// raises no error. A mistyped literal in a test therefore shows up as a differing answer, not as a
// parse failure.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The answer() overloads bring the frame's result structs to one set of JSON keys, so a single
// table of cases can compare writes, patches, reads and lint. A case may then name just the keys
// it is about, such as "error" alone.
QJsonObject answer(const AiFrameWriteResult &r)
{
    return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.message}, {"hint", r.hint}, {"data", r.data}};
}
// Patch results call their fields errorMessage and details. They are mapped to "message" and
// "data" here so that patch and write cases read alike; "replacements" is the extra count that
// write results lack.
QJsonObject answer(const AiFramePatchResult &r)
{
    return {{"ok", r.ok},           {"error", r.errorCode}, {"message", r.errorMessage},
            {"hint", r.hint},       {"data", r.details},    {"replacements", r.replacements}};
}
// The content of a read is JSON text. Parsing it again makes the comparison independent of key
// order and whitespace. No error code is passed on, so a failed read shows through "ok".
QJsonObject answer(const AiFrameReadResult &r)
{
    return {{"ok", r.ok}, {"content", parsed(r.content)}, {"metadata", r.metadata}};
}
QJsonObject answer(const AiFrameLintResult &r)
{
    return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.errorMessage}, {"data", r.details}};
}

// Tests reach the frame in two ways. write() resolves a full path such as PLC_0/User variable/Tab1
// through frameOf, while read(), patch() and vars() call userFrame directly with the bare tab
// name.
class UserVarAi : public VariableFrames
{
protected:
    // Only the target is set; the rest of the context keeps its defaults. An empty tab name
    // addresses the whole frame in a read, but a patch refuses it with user_var_tab_required.
    AiFrameContext at(const QString &tab) const
    {
        AiFrameContext context;
        context.target = tab;
        return context;
    }
    AiFrameWriteResult write(const QString &path, const QString &content)
    {
        AiFrameContext context;
        // The context goes in by address because the tab has to come out of the path: the written
        // content holds rows but no tab name.
        Framebase *frame = frameOf(path, &context);
        // When no frame is found, a default result is returned instead of calling through a null
        // pointer, and the expectations of the calling test decide.
        return frame ? frame->aiWriteContent(content, context) : AiFrameWriteResult();
    }
    QJsonObject read(const QString &tab) { return answer(userFrame->aiReadContent(1, 0, at(tab))); }
    // Rows that cannot be read are left out of this array without notice, so its size may be below
    // the row count of the tab. Pass an error array to exportTabVarManifest, as one case below
    // does, to see them.
    QJsonArray vars(const QString &tab) { return userFrame->exportTabVarManifest(tab); }
    QJsonObject patch(const QString &tab, const QString &args)
    {
        return answer(userFrame->aiApplyContentPatch(parsed(args), at(tab)));
    }
    QStringList tabNames() const { return userFrame->listUserVarTabCanonicalPaths(); }
    // ASSERT_TRUE returns from the function it stands in, so a failure here ends this helper but
    // not the test that called it.
    void reopenFrame()
    {
        QDomDocument document;
        ASSERT_TRUE(document.setContent(savedFrame(userFrame)));
        QDomElement root = document.documentElement();
        // The saved document is opened in the same frame object that still holds the tabs. A load
        // that added to the old content instead of replacing it would make the read that follows
        // differ.
        userFrame->open(root);
    }
};

// Like parsed(), but for a top-level array. Anything else gives an empty array, so a broken
// literal would submit no rows at all.
QJsonArray rows(const QString &json)
{
    return QJsonDocument::fromJson(json.toUtf8()).array();
}

} // namespace

// The steps build on one another: Tab1 from the first write is the clash for the second, then the
// tab that gets locked, and finally the content compared after reopening. Moving a step changes
// what the later ones see.
TEST_F(UserVarAi, WriteAllocatesChecksNamesAndLeavesNoUndoStep)
{
    const AiFrameWriteResult first = write("PLC_0/User variable/Tab1",
                                           R"({"vars":[{"name":"Motor1","type":"BOOL"},{"name":"Speed","type":"DINT"}]})");
    // This one asserts, because everything after it needs Tab1 to exist.
    ASSERT_TRUE(first.ok) << qPrintable(first.message);
    // No address or initial value was submitted. The BOOL is given M100 and the DINT D100, each
    // the first of its own area, and the defaults become False and 0.
    const QJsonArray tab1{QJsonObject{{"name", "Motor1"}, {"type", "BOOL"}, {"at", "M100"}, {"init", "False"}},
                          QJsonObject{{"name", "Speed"}, {"type", "DINT"}, {"at", "D100"}, {"init", "0"}}};
    EXPECT_EQ(vars("Tab1"), tab1) << QJsonDocument(vars("Tab1")).toJson().toStdString();
    // The whole object is compared, so a key added to the answer fails here. The entry repeats the
    // rows with their allocated addresses, which lets the caller learn them without a second read.
    EXPECT_EQ(first.data, (QJsonObject{{"created", true},
                                       {"placeholder_addresses_resolved", true},
                                       {"user_var_tab_entry", QJsonObject{{"path", "PLC_0/User variable/Tab1"},
                                                                          {"updated_by_tool", "Write"},
                                                                          {"vars", tab1}}}}));
    // A write adds nothing to the frame's undo stack. The count of 0 is also the base for the lock
    // checks below.
    EXPECT_EQ(userFrame->frameUndoStack()->count(), 0);

    // MOTOR1 differs from Motor1 only in case and is meant for another tab, so the name check has
    // to ignore case and look across tabs. The message quotes the spelling that was submitted.
    const AiFrameWriteResult taken = write("PLC_0/User variable/Tab2", R"({"vars":[{"name":"MOTOR1","type":"BOOL"}]})");
    EXPECT_EQ(taken.errorCode, "duplicate_var_name");
    EXPECT_EQ(taken.message, "Variable name \"MOTOR1\" already exists on tab \"Tab1\".");
    // The tab the failed write made is gone again.
    EXPECT_EQ(tabNames(), QStringList({"PLC_0/User variable/User Variables 1", "PLC_0/User variable/Tab1"}));
    // The presence of the key is what counts: even an empty "at" is refused in Write content.
    EXPECT_EQ(write("PLC_0/User variable/Tab1", R"({"vars":[{"name":"X","type":"INT","at":""}]})").errorCode,
              "at_not_allowed");

    QString code;
    // Tabs are found without regard to case. The first lock makes one undo step; locking the
    // already locked tab again also succeeds but adds none, so the count stays at 1.
    EXPECT_TRUE(userFrame->aiSetVarLocked("tab1", true, &code, nullptr));
    EXPECT_EQ(userFrame->frameUndoStack()->count(), 1);
    EXPECT_TRUE(userFrame->aiSetVarLocked("TAB1", true, &code, nullptr));
    EXPECT_EQ(userFrame->frameUndoStack()->count(), 1);
    // The lock is reported even for a list without rows, so the refusal does not depend on there
    // being something to change.
    EXPECT_EQ(write("PLC_0/User variable/Tab1", R"({"vars":[]})").errorCode, "var_tab_locked");
    EXPECT_FALSE(userFrame->aiSetVarLocked("Nope", true, &code, nullptr));
    EXPECT_EQ(code, "user_var_tab_not_found");

    // What the write left is what the project file keeps.
    const QJsonObject before = read("");
    // Tab1 is still locked at this point, so the round trip covers a locked tab.
    reopenFrame();
    EXPECT_EQ(read(""), before);
    EXPECT_EQ(vars("Tab1"), tab1);

    // A name on two tabs, as a user may type it, stops the build with the audit's error.
    QStringList output;
    std::vector<BuildMessage> messages;
    // The capture is declared after the two lists it is given, so it is destroyed before them, and
    // it has to be in place before convert() runs to collect its messages.
    BuildMessageCapture capture(&output, &messages);
    // Typed rows get past the name check that stopped the second write above. D300 differs from
    // the D100 of the first Speed, so the name is the only clash.
    typeUserRows("Tab3", {{"Speed", "DINT", "D300"}});
    EXPECT_EQ(plc->convert(), "Conversion failed");
    // Exactly one entry may hold this text; reporting the same duplicate twice would fail as well.
    EXPECT_TRUE(output.filter("Error:Variable name 'Speed' in tab 'Tab3' is duplicated").size() == 1)
        << output.join('\n').toStdString();
    // A conversion stopped by the audit must leave no code words behind.
    EXPECT_TRUE(plc->codeWords.isEmpty());
}

// Cases use the tab names T and IO again and again and expect allocation to begin at D100 each
// time, so each one relies on starting from a fresh frame. The lambdas reach userFrame through the
// test object when they run, not through a pointer copied when the table is built.
TEST_F(UserVarAi, RequestsAndAnswers)
{
    const QString tabHint = "Write {\"vars\":[...]} without at for IDE auto-allocation. StrReplace uses top-level "
                            "upsert/delete/rename fields.";
    // Goes straight to the row writer, past the JSON checks of aiWriteContent. By default rows are
    // merged by name; replace=true makes them the whole tab. Cases that supply "at" call
    // aiWriteUserVarRows themselves with true as the third argument.
    auto writeRows = [this](const QString &tab, const QString &json, bool replace = false) {
        return answer(userFrame->aiWriteUserVarRows(rows(json), tab, false, replace, "Write"));
    };
    const std::vector<JsonCase> cases = {
        {"missing tab reads absent and is not made", {},
         [&] {
             // The read has to come before the tab list is taken: if reading made the tab, Ghost
             // would then appear in "tabs".
             QJsonObject r = read("Ghost");
             r.insert("tabs", QJsonArray::fromStringList(tabNames()));
             return r;
         },
         {{"ok", true},
          {"content", QJsonObject{{"content_shape", "json"},
                                  {"content", QJsonObject{{"vars", QJsonArray()}}},
                                  {"hints", QJsonObject{{"write", tabHint}}}}},
          {"metadata", QJsonObject{{"tab_empty", true}, {"content_state", "tab_absent"}, {"tab_name", "Ghost"}}},
          {"tabs", QJsonArray{"PLC_0/User variable/User Variables 1"}}}},
        {"unreadable row beside a readable one",
         [&] { typeUserRows("IO", {{"M0", "BOOL", ""}, {"Speed", "REAL", "D100"}}); },
         [&] { return read("io"); },
         {{"content", QJsonObject{{"content", QJsonObject{{"vars", QJsonArray{QJsonObject{
                                                                {"name", "Speed"}, {"type", "REAL"}, {"at", "D100"}, {"init", "0.000"}}}}}}}},
          {"metadata",
           QJsonObject{{"content_state", "has_unreadable_rows"},
                       {"tab_name", "io"},
                       {"errors", QJsonArray{"Row 1: variable name \"M0\" is invalid or is a PLC address (e.g. M0/D0) "
                                             "and cannot be read or modified by AI. Rename or delete this row in the "
                                             "User variable table."}}}}}},
        {"frame path lists tabs with a text and prefixes row errors",
         [&] {
             typeUserRows("IO", {{"M0", "BOOL", ""}});
             userFrame->addNewTab("Blank", false);
             // Index 2 is the third tab, after User Variables 1 and IO. With a text of one space
             // it is left out of the listing, so three tabs give a count of 2.
             userFrame->getTab()->setTabText(2, " ");
         },
         [&] {
             // "content" is looked up twice because answer() puts the parsed envelope under that
             // key, and the envelope keeps its payload under the same name.
             const QJsonObject r = read("");
             return QJsonObject{{"tabs", r["content"].toObject()["content"].toObject()["tabs"].toArray().size()},
                                {"error", r["metadata"].toObject()["errors"].toArray().first()}};
         },
         {{"tabs", 2},
          {"error", "Tab \"IO\": Row 1: variable name \"M0\" is invalid or is a PLC address (e.g. M0/D0) and cannot be "
                    "read or modified by AI. Rename or delete this row in the User variable table."}}},
        {"no visible tab", [&] { userFrame->getTab()->setTabVisible(0, false); },
         [&] { return read(""); },
         {{"content", QJsonObject{{"content", QJsonObject{{"tabs", QJsonArray()}}}}},
          {"metadata", QJsonObject{{"tab_empty", true}, {"content_state", "tab_empty"}}}}},
        {"a stored %d100 reads D100",
         [&] {
             typeUserRows("IO", {{"Level", "INT", "D100"}});
             // The raw spelling is set on the variable itself, past the table cell, and the
             // manifest must still give the plain D100.
             plc->lookupVar("Level", PLC_DataType::fromDeclarationText("INT"))->setAddress("%d100");
         },
         [&] { return QJsonObject{{"at", vars("IO")[0].toObject()["at"]}}; }, {{"at", "D100"}}},
        {"lint without build looks at nothing", [&] { typeUserRows("IO", {{"true", "BOOL", ""}}); },
         [&] { return answer(userFrame->aiCollectDiagnostics(nullptr, false, at("IO"))); },
         {{"ok", true}, {"data", QJsonObject()}}},
        {"lint with build names the errors of the tab",
         [&] {
             typeUserRows("IO", {{"NoAddr", "INT", ""}});
             // This tab has the same fault as IO. Its error must not appear in the answer, which
             // shows that the audit is narrowed to the requested tab, found here as "io".
             typeUserRows("Other", {{"Elsewhere", "INT", ""}});
         },
         [&] { return answer(userFrame->aiCollectDiagnostics(nullptr, true, at("io"))); },
         {{"ok", false},
          {"data", QJsonObject{{"lint_mode", "user_var_address_audit"},
                               {"errors", QJsonArray{"Variable 'NoAddr' in tab 'IO' has an empty address"}}}}}},
        {"delete is refused", {},
         [&] {
             const AiFrameDeleteResult r = userFrame->aiDeleteFrame(nullptr);
             return QJsonObject{{"deleted", r.deleted}, {"error", r.errorCode}, {"message", r.errorMessage}};
         },
         {{"deleted", false}, {"error", "not_deletable"},
          {"message", "User variable table cannot be deleted via Delete tool"}}},
        {"missing fields", {}, [&] { return writeRows("T", R"([{"name":"A"}])"); },
         {{"error", "missing_required_fields"},
          {"message", "User variable row 1 requires non-empty name and type"},
          {"hint", "Use rows shaped like {\"name\":\"MyVar\",\"type\":\"REAL\"}."}}},
        {"invalid type", {}, [&] { return writeRows("T", R"([{"name":"A","type":"NOTYPE"}])"); },
         {{"error", "invalid_type"}, {"message", "Unknown or invalid type \"NOTYPE\" for variable \"A\""}}},
        {"two dots in an address", {},
         [&] { return answer(userFrame->aiWriteUserVarRows(rows(R"([{"name":"A","type":"BOOL","at":"D10.1.2"}])"), "T",
                                                           true, false, "Write")); },
         {{"error", "invalid_at"}, {"message", "Invalid address \"D10.1.2\" for variable \"A\""}}},
        {"non-numeric INT init", {}, [&] { return writeRows("T", R"([{"name":"A","type":"INT","init":"abc"}])"); },
         {{"error", "invalid_init"}, {"message", "Invalid initial value \"abc\" for variable \"A\" of type INT"}}},
        {"ARRAY init ignored", {},
         [&] {
             // The given list has two values for four elements. It is neither rejected nor padded
             // to [1, 2, 0, 0]; the array reads back with its default of four zeros.
             writeRows("T", R"([{"name":"Arr","type":"ARRAY[0..3] OF INT","init":"[1,2]"}])");
             return QJsonObject{{"vars", vars("T")}};
         },
         {{"vars", QJsonArray{QJsonObject{{"name", "Arr"}, {"type", "ARRAY[0..3] OF INT"}, {"at", "D100"}, {"init", "[0, 0, 0, 0]"}}}}}},
        {"true is reserved", {}, [&] { return writeRows("T", R"([{"name":"True","type":"BOOL"}])"); },
         {{"error", "reserved_var_name"}}},
        {"M0 is no name", {}, [&] { return writeRows("T", R"([{"name":"M0","type":"BOOL"}])"); },
         {{"error", "invalid_var_name"}, {"message", "Variable name \"M0\" is invalid."}}},
        {"a leading digit is no name", {}, [&] { return writeRows("T", R"([{"name":"1A","type":"BOOL"}])"); },
         {{"error", "invalid_var_name"}}},
        // An index register of the PLC is a device, as the tab's own read sees it: a row of that
        // name would stay unreadable and refuse every later replacement of the tab.
        {"an index register is no name", {}, [&] { return writeRows("T", R"([{"name":"V5","type":"UINT"}])"); },
         {{"error", "invalid_var_name"}, {"message", "Variable name \"V5\" is invalid."}}},
        {"case-only duplicates", {},
         [&] { return writeRows("T", R"([{"name":"Pump","type":"BOOL"},{"name":"PUMP","type":"BOOL"}])"); },
         {{"error", "duplicate_var_name"},
          {"message", "Variable name \"PUMP\" is duplicated in the submitted declarations."}}},
        {"upsert keeps the address and drops comment and init",
         [&] {
             // Seeds an address that allocation would not pick, along with a comment and an
             // initial value, so that what is kept and what is dropped can be told apart.
             userFrame->aiWriteUserVarRows(rows(R"([{"name":"motor","type":"INT","at":"D7","comment":"old","init":"5"}])"),
                                           "T", true, false, "Write");
         },
         [&] {
             // Motor matches the stored motor without regard to case. The row takes the new
             // spelling and type and stays on D7, while the comment and the 5 go because they were
             // not submitted again.
             writeRows("T", R"([{"name":"Motor","type":"DINT"}])");
             return QJsonObject{{"vars", vars("T")}};
         },
         {{"vars", QJsonArray{QJsonObject{{"name", "Motor"}, {"type", "DINT"}, {"at", "D7"}, {"init", "0"}}}}}},
        {"replaceExisting leaves exactly the rows given",
         [&] { writeRows("T", R"([{"name":"A","type":"INT"},{"name":"B","type":"INT"}])"); },
         [&] {
             // With true, A and B disappear and one row is left. A merge would have left three.
             writeRows("T", R"([{"name":"C","type":"BOOL"}])", true);
             return QJsonObject{{"names", vars("T").size()}, {"name", vars("T")[0].toObject()["name"]}};
         },
         {{"names", 1}, {"name", "C"}}},
        {"a locked tab refuses before parsing",
         [&] {
             writeRows("T", R"([{"name":"A","type":"INT"}])");
             // The row sent next is the number 42, which is no row object. Getting var_tab_locked
             // rather than a complaint about the row proves that the lock is checked first.
             userFrame->aiSetVarLocked("T", true, nullptr, nullptr);
         },
         [&] { return writeRows("T", R"([42])"); },
         {{"error", "var_tab_locked"},
          {"message", "User variable tab T is locked and cannot be modified"},
          {"hint", "Unlock with Command(action=set_user_var_lock, path=..., locked=false)"}}},
        {"an array is no Write content", {}, [&] { return answer(userFrame->aiWriteContent("[]", at("T"))); },
         {{"error", "invalid_json"},
          {"message", "User variable Write content must be a JSON object: no error occurred"},
          {"hint", "Use content={\"vars\":[{\"name\":\"MyVar\",\"type\":\"REAL\"}]}."}}},
        {"a write of the read envelope unwraps it", {},
         [&] {
             // This has the shape a read returns, with the rows one level further down. An agent
             // can send back what it has read without taking it apart.
             answer(userFrame->aiWriteContent(R"({"content_shape":"json","content":{"vars":[{"name":"W","type":"INT"}]}})",
                                              at("T")));
             return QJsonObject{{"name", vars("T")[0].toObject()["name"]}};
         },
         {{"name", "W"}}},
        // Rows a user is still typing survive an AI upsert; a replacement over them is refused.
        {"unreadable rows stay where they are", [&] { typeUserRows("T", {{"M0", "BOOL", ""}, {"Keep", "INT", "D50"}}); },
         [&] {
             // The merge adds New beside Keep and leaves the M0 row alone, so the manifest has two
             // rows and one error.
             const QJsonObject merged = writeRows("T", R"([{"name":"New","type":"INT"}])");
             QJsonArray errors;
             const QJsonArray manifest = userFrame->exportTabVarManifest("T", &errors);
             // Run after the counts are taken, so they describe the merge alone. The refusal names
             // the row in the way, counting from 1.
             const QJsonObject replaced = writeRows("T", R"([{"name":"Only","type":"INT"}])", true);
             return QJsonObject{{"ok", merged["ok"]}, {"rows", manifest.size()}, {"errors", errors.size()},
                                {"replace", replaced["error"]}, {"message", replaced["message"]}};
         },
         {{"ok", true}, {"rows", 2}, {"errors", 1}, {"replace", "write_failed"},
          {"message", "User variable tab T holds rows that cannot be read (row 1 (\"M0\")); fix or delete them before "
                      "replacing the tab"}}},
        // Patches.
        {"empty upsert alone", {}, [&] { return patch("T", R"({"upsert":[]})"); },
         {{"error", "empty_user_var_patch"}, {"replacements", 0}}},
        {"upsert as an object", {}, [&] { return patch("T", R"({"upsert":{}})"); }, {{"error", "invalid_user_var_patch"}}},
        {"no tab", {}, [&] { return patch("", R"({"upsert":[]})"); }, {{"error", "user_var_tab_required"}}},
        {"no operation", {}, [&] { return patch("T", R"({"replace":[]})"); }, {{"error", "user_var_patch_required"}}},
        {"upsert with at", {}, [&] { return patch("T", R"({"upsert":[{"name":"A","type":"INT","at":"D1"}]})"); },
         {{"error", "at_not_allowed"}}},
        {"delete and upsert of one name", [&] { writeRows("T", R"([{"name":"A","type":"INT"}])"); },
         [&] { return patch("T", R"({"delete":["a"],"upsert":[{"name":"A","type":"INT"}]})"); },
         {{"error", "user_var_patch_conflict"},
          {"message", "An upsert variable is duplicated or conflicts with another patch operation"}}},
        {"rename chain", [&] { writeRows("T", R"([{"name":"a","type":"INT"},{"name":"b","type":"INT"}])"); },
         [&] { return patch("T", R"({"rename":[{"from":"a","to":"b"},{"from":"b","to":"c"}]})"); },
         {{"error", "user_var_patch_conflict"}, {"message", "Rename \"b\" to \"c\" conflicts with another patch operation"}}},
        {"self-rename in other case", [&] { writeRows("T", R"([{"name":"speed","type":"INT"}])"); },
         [&] {
             // The target name is already in the tab if case is ignored, but it belongs to the
             // very row being renamed, so it must not count as a duplicate.
             const QJsonObject r = patch("T", R"({"rename":[{"from":"speed","to":"SPEED"}]})");
             return QJsonObject{{"ok", r["ok"]}, {"name", vars("T")[0].toObject()["name"]}};
         },
         {{"ok", true}, {"name", "SPEED"}}},
        {"rename onto a name of the tab", [&] { writeRows("T", R"([{"name":"a","type":"INT"},{"name":"b","type":"INT"}])"); },
         [&] { return patch("T", R"({"rename":[{"from":"a","to":"B"}]})"); },
         {{"error", "duplicate_var_name"},
          {"message", "Cannot rename \"a\" to \"B\" because the target name already exists"}}},
        {"rename onto a name of another tab",
         [&] {
             // The clash sits on a second tab, and "taken" differs in case from Taken, so the
             // rename needs the same wide name check as a write.
             writeRows("Other", R"([{"name":"Taken","type":"INT"}])");
             writeRows("T", R"([{"name":"a","type":"INT"}])");
         },
         [&] { return patch("T", R"({"rename":[{"from":"a","to":"taken"}]})"); },
         {{"error", "duplicate_var_name"}, {"message", "Variable name \"taken\" already exists on tab \"Other\"."}}},
        {"deleting only absent names", [&] { writeRows("T", R"([{"name":"a","type":"INT"}])"); },
         [&] { return patch("T", R"({"delete":["x","y"]})"); }, {{"error", "no_matching_variables"}}},
        {"one present and one absent delete", [&] { writeRows("T", R"([{"name":"a","type":"INT"}])"); },
         [&] { return patch("T", R"({"delete":["A","y"]})"); },
         {{"ok", true}, {"replacements", 1}, {"data", QJsonObject{{"merge_by", "var_name"}}}}},
        {"upsert of an existing name keeps address and place",
         [&] { writeRows("T", R"([{"name":"a","type":"INT"},{"name":"b","type":"INT"}])"); },
         [&] {
             // Setup put a on D100 and b on D101. A matches a, so it keeps D100 and the first
             // place while taking the new spelling and comment; c is new and goes to the end with
             // the next address, D102.
             patch("T", R"({"upsert":[{"name":"A","type":"INT","comment":"now"},{"name":"c","type":"INT"}]})");
             return QJsonObject{{"vars", vars("T")}};
         },
         {{"vars", QJsonArray{QJsonObject{{"name", "A"}, {"type", "INT"}, {"at", "D100"}, {"comment", "now"}, {"init", "0"}},
                              QJsonObject{{"name", "b"}, {"type", "INT"}, {"at", "D101"}, {"init", "0"}},
                              QJsonObject{{"name", "c"}, {"type", "INT"}, {"at", "D102"}, {"init", "0"}}}}}},
        {"a patch on a missing tab makes it", {},
         [&] { return patch("Fresh", R"({"upsert":[{"name":"f","type":"BOOL"}]})"); },
         {{"ok", true}, {"data", QJsonObject{{"created", true}}}}},
        {"an upsert keeps a half-typed row", [&] { typeUserRows("T", {{"", "INT", ""}, {"Old", "INT", "D60"}}); },
         [&] {
             patch("T", R"({"upsert":[{"name":"New","type":"INT"}]})");
             auto *model = userFrame->findUserVarTabByName("T")->model();
             // The model counts the row without a name, the manifest does not: three rows against
             // two entries. The manifest alone would not show whether the half-typed row had been
             // lost.
             return QJsonObject{{"rows", model->rowCount()}, {"manifest", vars("T").size()}};
         },
         {{"rows", 3}, {"manifest", 2}}},
    };
    runJsonCases(cases);
}

// These rules need neither a frame nor a PLC, hence a plain TEST without the fixture.
TEST(UserVarRowRules, AddressesNormalise)
{
    QString address;
    // Outer spaces and the leading percent sign are dropped and the letter is raised, so " %m10 "
    // becomes M10.
    EXPECT_TRUE(normalizeUserVarAddress(" %m10 ", &address));
    EXPECT_EQ(address, "M10");
    EXPECT_TRUE(normalizeUserVarAddress("%d20", &address));
    EXPECT_EQ(address, "D20");
    // The output pointer may be null when just the verdict is wanted. One dot too many makes the
    // address invalid.
    EXPECT_FALSE(normalizeUserVarAddress("D10.1.2", nullptr));
    // Two dots in a row mark a range, and its end must be a full address: "5" lacks the device
    // letter that "d110" has below.
    EXPECT_FALSE(normalizeUserVarAddress("D10..5", nullptr));
    // Both ends of a range are normalised, not just the first.
    EXPECT_TRUE(normalizeUserVarAddress("d100..d110", &address));
    EXPECT_EQ(address, "D100..D110");
    // Once the percent sign is taken off nothing is left, and an empty rest is no address.
    EXPECT_FALSE(normalizeUserVarAddress("%", nullptr));
}
