// The program block frame answering the AI assistant, on frames with a test
// editor: reads, writes, text replacements and build lints as request and answer.
#include "TestProgramEditor.h"

#include <frames/ProgramEditorFrame.h>
#include <frames/ProgramEditorFrameAi.h>
#include <project/PLC_Project.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <memory>

namespace {

// The overloads of answer() flatten the AI result types into JSON with shared short keys, so one
// table and one comparison serve reads, writes, replacements and lints alike.
QJsonObject answer(const AiFrameReadResult &r)
{
    return {{"ok", r.ok},         {"error", r.errorCode}, {"message", r.errorMessage}, {"content", r.content},
            {"start", r.firstLine}, {"end", r.lastLine},  {"total", r.totalLines}};
}
QJsonObject answer(const AiFrameWriteResult &r)
{
    return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.message}, {"hint", r.hint}, {"data", r.data}};
}
QJsonObject answer(const AiFramePatchResult &r)
{
    return {{"ok", r.ok},     {"error", r.errorCode}, {"message", r.errorMessage},
            {"hint", r.hint}, {"data", r.details},    {"replacements", r.replacements}};
}
QJsonObject answer(const AiFrameLintResult &r)
{
    return {{"ok", r.ok}, {"supported", r.lintSupported}, {"data", r.details}};
}

// Subset match: keys that only the actual answer has are ignored, nested objects are compared by
// the same rule, and arrays and plain values must be equal in full. A key absent from the answer
// yields an undefined value, which differs from any expected one.
bool holds(const QJsonObject &actual, const QJsonObject &expected, QString *where)
{
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QJsonValue value = actual.value(it.key());
        // The && binds tighter than the ?:, so the recursion runs only when both sides are
        // objects; an object against a plain value falls to the != and fails.
        if (it->isObject() && value.isObject() ? !holds(value.toObject(), it->toObject(), where) : value != *it) {
            where->prepend(it.key() + " ");
            return false;
        }
    }
    return true;
}

// Joined without a trailing newline, so the text has exactly count lines: 2 gives "x1 := 1;" and
// "x2 := 2;". Each number equals its line, which lets the cases name a line by its text.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("x%1 := %1;").arg(i);
    return lines.join('\n');
}

AiFrameDiagnostic at(int line, const char *severity, const char *section = "")
{
    AiFrameDiagnostic diagnostic;
    diagnostic.line = line;
    diagnostic.message = QStringLiteral("Variable v not found");
    diagnostic.severity = QLatin1String(severity);
    diagnostic.section = QLatin1String(section);
    return diagnostic;
}

// What a case needs to build its frame. Language 0 gets the ladder test editor and 1 the
// Structured Text one, as registerTestEditors() registers them.
struct Block
{
    int type = 3;
    int language = 1;
    QString text;
};

class ProgramBlockAi : public ::testing::Test
{
protected:
    // The creators have to be registered before block() runs, because it writes straight into the
    // test editor of the new frame.
    void SetUp() override { registerTestEditors(); }
    // A block of a PLC outside any project: the build lint needs the PLC, nothing more.
    ProgramEditorFrame *block(const Block &spec)
    {
        // Replaces and deletes the frame of the previous call, so a pointer from an earlier
        // block() must not be used afterwards.
        m_frame.reset(newTestBlock(spec.type, spec.language, "PLC0/FB", "Calc"));
        m_frame->setOwnerPlc(&m_plc);
        // Set directly on the editor, so the starting text passes through none of the write checks
        // under test.
        testEditor(m_frame.get())->program = spec.text;
        return m_frame.get();
    }
    // Declared before m_frame and therefore destroyed after it: the frame was given a pointer to
    // this PLC.
    PLC_Project m_plc{nullptr, QStringLiteral("PLC0"), QString(), QString(), 0};
    std::unique_ptr<ProgramEditorFrame> m_frame;
};

} // namespace

// Each row of the table builds a fresh block, sends it one request and compares the answer with
// the keys the row names.
TEST_F(ProgramBlockAi, RequestsAndAnswers)
{
    const QString ten = numberedLines(10);
    const QString thousand = numberedLines(1000);
    QString aaaa = "aaaa";
    struct Case
    {
        const char *what;
        Block spec;
        // Run only in the loop at the end, once the block exists; the std::function lets rows with
        // different requests share one table.
        std::function<QJsonObject(ProgramEditorFrame *)> request;
        QJsonObject expected;
    };
    // The arguments are captured by value, since the request runs after the full expression that
    // built them has ended.
    auto replace = [](const QJsonObject &args) {
        return [args](ProgramEditorFrame *f) { return answer(f->aiApplyContentPatch(args, {})); };
    };
    // An end of 0 stands for no given end: on the empty block, which counts as one line, 1 to 0
    // comes back as 1 to 1. An end of 2 below a start of 3 is kept and reads nothing.
    auto readRange = [](int start, int end) {
        return [start, end](ProgramEditorFrame *f) { return answer(f->aiReadContent(start, end, {})); };
    };
    auto writeText = [](const QString &text) {
        return [text](ProgramEditorFrame *f) {
            QJsonObject r = answer(f->aiWriteContent(text, {}));
            // Adds what the editor holds after the write, so a row can check the stored text apart
            // from the reported result, as the rows on empty output bindings do.
            r.insert("program", testEditor(f)->program);
            return r;
        };
    };
    auto lintWith = [](const ProgramCompileDiagnostics &compiled) {
        return [compiled](ProgramEditorFrame *f) {
            // Planted before the request, because the test editor returns this value as the
            // outcome of its compile. The true passed below asks for the build; the last row
            // passes false to go without one.
            testEditor(f)->compiled = compiled;
            return answer(f->aiCollectDiagnostics(nullptr, true, {}));
        };
    };
    ProgramCompileDiagnostics warningOnly{true, {}, {}, {at(3, "warning")}, {}};
    ProgramCompileDiagnostics bodyError{true, {}, {}, {at(3, "error", "body")}, {}};
    BuildMessage link;
    link.code = 0;
    link.text = "disconnected";
    // With 1 the link row expects requires_user_ide; the second test sets 2 and expects
    // "ai_editable" without that key.
    link.fixDisposition = 1;
    // Looks the code up by its name instead of fixing a number here. The condition tests the code
    // stored by the previous pass, starting with 0, so the loop stops with link.code on the match;
    // without a match it ends at 199.
    for (int code = 1; code < 200 && buildMessageCodeName(link.code) != "link_error"; ++code)
        link.code = code;
    ProgramCompileDiagnostics userIdeOnly{true, {"disconnected"}, {}, {}, {link}};
    ProgramCompileDiagnostics farErrors{true, {}, {}, {at(10, "error"), at(400, "error")}, {}};

    // A row holds its title, the block as type, language and text, the request, and the part of
    // the answer that matters. Several rows come in pairs that mark a boundary: an array of
    // networks is refused by a ladder block while an object is stored as plain text by an ST
    // block, and "call" in a note is refused in an interrupt block while "recall" passes.
    const std::vector<Case> cases = {
        {"read of an empty block", {3, 1, ""}, readRange(1, 0),
         {{"ok", true}, {"content", ""}, {"start", 1}, {"end", 1}, {"total", 1}}},
        {"start 0 reads from 1, an end past the last is clamped", {3, 1, "a\nb\nc"}, readRange(0, 9),
         {{"ok", true}, {"content", "a\nb\nc"}, {"start", 1}, {"end", 3}}},
        {"an end below the start reads nothing", {3, 1, "a\nb\nc"}, readRange(3, 2),
         {{"ok", true}, {"content", ""}, {"start", 3}, {"end", 2}}},
        {"start one past the end", {3, 1, "a\nb\nc"}, readRange(4, 0),
         {{"ok", false}, {"error", "start_line_out_of_range"}, {"message", "start_line out of range; ST source has 3 lines"},
          {"start", 1}, {"end", 0}, {"total", 0}}},
        {"MAIN is not deletable, even without a project", {1, 1, ""},
         [](ProgramEditorFrame *f) {
             // Checks the advertised capability together with the refusal, so the two cannot drift
             // apart unnoticed.
             const AiFrameDeleteResult r = f->aiDeleteFrame(nullptr);
             return QJsonObject{{"flag", f->aiCapabilities().canDelete}, {"error", r.errorCode}, {"message", r.errorMessage}};
         },
         {{"flag", false}, {"error", "not_deletable"}, {"message", "MAIN program cannot be deleted"}}},
        {"a JSON array of networks to an LD block", {3, 0, ""}, writeText(R"([{"network":"Network_1"}])"),
         {{"error", "content_shape_mismatch"},
          {"message", "Format mismatch: this module is ladder (LD), but the content is not LD JSON."}}},
        {"the same to an interrupt block", {5, 0, ""}, writeText(R"([{"network":"Network_1"}])"),
         {{"error", "irq_st_not_supported"}}},
        {"networks as an object is ST", {3, 1, ""}, writeText(R"({"networks":{}})"),
         {{"ok", true}, {"program", R"({"networks":{}})"}}},
        {"call in a note of an interrupt block", {5, 0, ""},
         writeText(R"({"networks":[{"network":"Network_1","logic_st":"","note":"then call it"}]})"),
         {{"error", "irq_call_forbidden"}, {"message", "IRQC programs must not CALL FB or FC"}}},
        {"recall is no call", {5, 0, ""},
         writeText(R"({"networks":[{"network":"Network_1","logic_st":"","note":"recall"}]})"), {{"ok", true}}},
        {"an empty output binding between arguments", {3, 1, ""}, writeText("F(a := 1, Q =>, b := 2);"),
         {{"program", "F(a := 1, b := 2);"}, {"data", QJsonObject{{"stripped_empty_output_bindings", 1}}}}},
        {"an empty output binding alone", {3, 1, ""}, writeText("F(Q =>);"),
         {{"program", "F();"}, {"data", QJsonObject{{"stripped_empty_output_bindings", 1}}}}},
        {"an empty output binding on its own line", {3, 1, ""}, writeText("F(\n  a := 1,\n  Q =>,\n  b := 2);"),
         {{"program", "F(\n  a := 1,\n  b := 2);"}, {"data", QJsonObject{{"stripped_empty_output_bindings", 1}}}}},
        // ST StrReplace.
        {"replace_all with a line", {3, 1, ten}, replace({{"old_string", "x1 := 1;"}, {"replace_all", true}, {"line", 1}}),
         {{"error", "replace_all_with_line_forbidden"}}},
        {"no old_string and no line", {3, 1, ten}, replace({{"new_string", "y"}}),
         {{"error", "line_required"}, {"data", QJsonObject{{"insertion_point_required", true}}}}},
        {"a line past the end", {3, 1, ten}, replace({{"old_string", "x"}, {"line", 11}}), {{"error", "line_out_of_range"}}},
        {"a span past the end", {3, 1, ten}, replace({{"old_string", "x10 := 10;\nmore"}, {"line", 10}}),
         {{"error", "span_out_of_range"}}},
        {"an anchored line without old_string", {3, 1, ten}, replace({{"old_string", "nothing"}, {"line", 2}}),
         {{"error", "old_string_not_found_on_line"}}},
        {"replace_all with seven characters", {3, 1, ten}, replace({{"old_string", "x1 := 1"}, {"replace_all", true}}),
         {{"error", "replace_all_old_string_too_short"}, {"message", "replace_all requires old_string length >= 8 (got 7)"}}},
        {"aa in aaaa", {3, 1, aaaa}, replace({{"old_string", "aa"}, {"new_string", "b"}}),
         {{"error", "old_string_not_unique"},
          {"data", QJsonObject{{"match_lines", QJsonArray{QJsonObject{{"line", 1}, {"text", "aaaa"}},
                                                          QJsonObject{{"line", 1}, {"text", "aaaa"}}}}}}}},
        {"matching is case-sensitive; ten lines come back whole", {3, 1, ten}, replace({{"old_string", "X1 := 1;"}}),
         {{"error", "old_string_not_found"},
          {"hint", "content is already the current body; do not Read again; retry StrReplace from it"},
          {"data", QJsonObject{{"content", ten}, {"start_line", 1}, {"end_line", 10}, {"truncated", false}}}}},
        {"a body of 1000 lines is not embedded", {3, 1, thousand}, replace({{"old_string", "absent"}}),
         {{"error", "old_string_not_found"},
          {"data", QJsonObject{{"content_omitted", true}, {"reason", "body_too_large"}, {"truncated", false}}}}},
        {"two matches on lines 300 and 350", {3, 1, QString(thousand).replace("x300 := 300;", "dup;").replace("x350 := 350;", "dup;")},
         replace({{"old_string", "dup;"}}),
         {{"error", "old_string_not_unique"},
          {"data", QJsonObject{{"start_line", 260}, {"end_line", 390}, {"nearest_line", 300}, {"truncated", true}}}}},
        {"a unique replacement", {3, 1, ten}, replace({{"old_string", "x2 := 2;"}, {"new_string", "y := 0;"}}),
         {{"ok", true}, {"replacements", 1}, {"data", QJsonObject{{"lint_mode", "build"}, {"content_shape", "st"}}}}},
        // Build lint.
        {"a warning only", {3, 1, ten}, lintWith(warningOnly),
         {{"ok", true},
          {"data", QJsonObject{{"line_coordinate", "merged"},
                               {"lint_hint", "diagnostics[] has warnings only; fix only if they affect correctness or "
                                             "this task—otherwise you may proceed."}}}}},
        {"a body error", {3, 1, ten}, lintWith(bodyError),
         {{"ok", false},
          {"data", QJsonObject{{"line_coordinate", "editor"}, {"lint_hint", "Fix diagnostics[] errors per section=vars|body."}}}}},
        {"a user-IDE link error", {3, 0, ""}, lintWith(userIdeOnly),
         {{"ok", false}, {"data", QJsonObject{{"requires_user_ide", true}}}}},
        {"errors on lines 10 and 400 of 1000", {3, 1, thousand},
         [farErrors](ProgramEditorFrame *f) {
             testEditor(f)->compiled = farErrors;
             QJsonObject details;
             // Fills the object passed in instead of returning a result, so the row wraps it under
             // data to match the shape of the other answers.
             ProgramEditorFrameAi::addPostWriteLint(details, f);
             return QJsonObject{{"data", details}};
         },
         {{"data", QJsonObject{{"lint_clean", false}, {"start_line", 1}, {"end_line", 50}, {"truncated", true}}}}},
        {"no build looks at syntax only", {3, 1, "x := 1;"},
         [](ProgramEditorFrame *f) { return answer(f->aiCollectDiagnostics(nullptr, false, {})); },
         {{"supported", true}}},
    };
    for (const Case &c : cases) {
        // Names the row in a failure message, since all rows share the one EXPECT_TRUE below.
        SCOPED_TRACE(c.what);
        // A new frame for every row keeps a write or a planted diagnostic from reaching the next
        // one.
        const QJsonObject actual = c.request(block(c.spec));
        QString where;
        EXPECT_TRUE(holds(actual, c.expected, &where))
            << where.toStdString() << "\n" << QJsonDocument(actual).toJson().toStdString();
    }
}

TEST(ProgramBlockAiPieces, LadderSupplementPinsAndDiagnostics)
{
    using namespace ProgramEditorFrameAi;
    // The first network has logic and the second only a space. The elements mix a repeated
    // instruction in two spellings, a user block with spaces around its name, a call without
    // operands and an empty element.
    const QJsonObject supplement = ladderReadSupplement(R"({"networks":[
        {"logic_st":"X := 1;","elements":[{"type":"FB_TYPE","cmd":"MOV"},{"type":"FB_TYPE","cmd":"mov"},
                                          {"type":"FB_TYPE","cmd":"SET"},{"type":"USERFB_TYPE","operands":[" Motor "]}]},
        {"logic_st":" ","elements":[{"type":"CALLFB_TYPE"},{}]}]})");
    // "MOV" and "mov" count as one instruction, and SET is expected to stay out of the list.
    EXPECT_EQ(supplement["referenced_instructions"], QJsonArray{"MOV"});
    // The operand is trimmed, and the call without operands adds no entry.
    EXPECT_EQ(supplement["referenced_user_modules"], QJsonArray{"Motor"});
    EXPECT_EQ(supplement["suggested_calls"].toArray()[1].toObject()["arguments"].toObject()["pattern"], "*Motor*");
    EXPECT_EQ(supplement["editing_rules_supplement"], "Catalog lookup: MOV\nUser FB/FC: Motor");
    EXPECT_EQ(supplement["content_state"], "partial_networks_logic_empty");
    // A logic_st of spaces counts as empty just like "", so no network here has logic.
    EXPECT_EQ(ladderReadSupplement(R"({"networks":[{"logic_st":""},{"logic_st":" "}]})")["content_state"],
              "all_networks_logic_empty");
    // Text that does not parse gives an empty object, not an error entry.
    EXPECT_TRUE(ladderReadSupplement("not json").isEmpty());

    // Makes a variable without a parent, its type parsed from declaration text, as input for the
    // pin comparison.
    auto pin = [](const char *name, int kind, const char *type) {
        auto var = std::make_shared<PLC_Var>(nullptr, QLatin1String(name), PLC_DataType::fromDeclarationText(type));
        var->setKind(kind);
        return var;
    };
    const QJsonObject retyped = interfacePinDiff({pin("a", PLC_VarKind::Input, "INT")}, {pin("a", PLC_VarKind::Input, "DINT")});
    // Compared with EXPECT_EQ and not holds(), so an additional key in the diff fails the test
    // too.
    EXPECT_EQ(retyped, (QJsonObject{{"changed", true},
                           {"changed_pins", QJsonArray{QJsonObject{{"name", "a"}, {"type_before", "INT"}, {"type_after", "DINT"}}}}}));
    // Pin names are matched without regard to case, so "a" to "A" is neither a change nor a
    // removal with an addition.
    const QJsonObject renamed = interfacePinDiff({pin("a", PLC_VarKind::Input, "INT")}, {pin("A", PLC_VarKind::Input, "INT")});
    EXPECT_EQ(renamed, (QJsonObject{{"changed", false}}));
    const QJsonObject moved = interfacePinDiff({pin("a", PLC_VarKind::Input, "INT")}, {pin("a", PLC_VarKind::InOut, "INT")});
    // A change of kind alone lists the pin by name, without type_before and type_after, because
    // the type stayed INT.
    EXPECT_EQ(moved["changed_pins"], (QJsonArray{QJsonObject{{"name", "a"}}}));
    const QJsonObject added = interfacePinDiff({}, {pin("q", PLC_VarKind::Output, "BOOL")});
    EXPECT_EQ(added["added_pins"], QJsonArray{"q"});

    BuildMessage message;
    // A negative row means no position and must be left out of the JSON, while column 2 is written
    // as "col".
    message.row = -1;
    message.column = 2;
    message.fixDisposition = 2;
    const QJsonObject json = ladderDiagnosticJson(message);
    EXPECT_FALSE(json.contains("row"));
    EXPECT_EQ(json["col"], 2);
    EXPECT_EQ(json["fix_disposition"], "ai_editable");
    EXPECT_FALSE(json.contains("requires_user_ide"));
}
