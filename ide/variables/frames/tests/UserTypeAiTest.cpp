// The user type frames answering the AI assistant: types read, written,
// patched, renamed, locked and described, reached by tool path.
#include "VariableFramesFixture.h"

#include <app/HorizontalTabWidget.h>
#include <plcmodel/TypeTable.h>
#include <project/ProjectMag.h>
#include <project/ProjectToolPaths.h>
#include <st/forms/StEditDTUForm.h>
#include <variables/types/TypeEditForm.h>
#include <variables/types/UserTypeForm.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

namespace {

// Wraps the AI calls of a frame so that requests and answers can be compared as JSON. write, read
// and patch share one path: frameOf resolves the tool path and is handed the context, then the
// frame gets the call with that same context. typeText and textOf go straight to a page instead,
// so a case can prepare or check text without relying on the calls under test.
class UserTypeAi : public TypeFrames
{
protected:
    // The path must resolve to a frame, since the pointer is used at once. The error code is
    // stored under "error", the key that read and patch use too, so an expected value looks the
    // same for the three calls.
    QJsonObject write(const QString &path, const QString &content)
    {
        AiFrameContext context;
        Framebase *frame = frameOf(path, &context);
        const AiFrameWriteResult r = frame->aiWriteContent(content, context);
        return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.message}, {"data", r.data}};
    }
    // Lines count from 1 and the end line is included; an end of 0 means up to the last line.
    // "end" holds the last line really returned, so asking for 3..99 of a three-line text gives 3.
    // "total" counts the whole text, not the part read.
    QJsonObject read(const QString &path, int start, int end)
    {
        AiFrameContext context;
        Framebase *frame = frameOf(path, &context);
        const AiFrameReadResult r = frame->aiReadContent(start, end, context);
        return {{"ok", r.ok},        {"error", r.errorCode},    {"content", r.content}, {"start", r.firstLine},
                {"end", r.lastLine}, {"total", r.totalLines},  {"metadata", r.metadata}};
    }
    // The arguments carry old_string and new_string, and optionally line, which changes the
    // meaning from replacing a unique span to replacing whole lines from that line on.
    QJsonObject patch(const QString &path, const QJsonObject &args)
    {
        AiFrameContext context;
        Framebase *frame = frameOf(path, &context);
        const AiFramePatchResult r = frame->aiApplyContentPatch(args, context);
        return {{"ok", r.ok}, {"error", r.errorCode}, {"message", r.errorMessage}, {"replacements", r.replacements}};
    }
    // Overwrites the text if the type already exists, since created is not looked at. The function
    // returns void because ASSERT_NE needs that, and a failure there leaves this helper but not
    // the test that called it.
    void typeText(UserTypeForm *frame, const QString &name, const QString &text)
    {
        bool created = false;
        TypeEditForm *page = frame->findOrCreateTypePage(name, &created);
        ASSERT_NE(page, nullptr);
        // View 1 is the ST text. It is selected before the text is set, so that the page works
        // from the text and not from its table.
        page->setCurrentView(1, true);
        page->textForm()->setTextSilently(text);
    }
    QString textOf(UserTypeForm *frame, const QString &name) const
    {
        TypeEditForm *page = frame->findTypePage(name);
        return page ? page->textForm()->toPlainText() : QString("<none>");
    }
};

const QString motorStruct = "STRUCT\n    speed : INT;\nEND_STRUCT";

} // namespace

// A case is a name, a preparation, a request and the expected keys; an empty preparation means the
// fixture's types are enough. The expected object names just the keys of interest, so a case may
// leave out "ok" or "total". Cases must not see each other's types: several write Motor, and one
// expects "created" to be true for it.
TEST_F(UserTypeAi, RequestsAndAnswers)
{
    // With the leading "// " the line has 903 characters, which is over the 800 that an error
    // message quotes.
    const QString longLine = QString(900, 'x');
    const std::vector<JsonCase> cases = {
        {"lines 2..3 keep an empty line", [&] { typeText(structs(), "Motor", "STRUCT\n\n    a : INT;\nEND_STRUCT"); },
         [&] { return read("GLOBAL/UserStructForm/Motor", 2, 3); },
         {{"ok", true}, {"content", "\n    a : INT;"}, {"start", 2}, {"end", 3}, {"total", 4},
          {"metadata", QJsonObject{{"content_shape", "st"}, {"locked", false}, {"type_name", "Motor"}}}}},
        {"start past the end", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return read("GLOBAL/UserStructForm/Motor", 4, 0); },
         {{"ok", false}, {"error", "start_line_out_of_range"}}},
        {"end 0 reads to the end", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return read("GLOBAL/UserStructForm/Motor", 2, 0); }, {{"content", "    speed : INT;\nEND_STRUCT"}, {"end", 3}}},
        {"end past the end reads to the end", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return read("GLOBAL/UserStructForm/Motor", 3, 99); }, {{"content", "END_STRUCT"}, {"end", 3}}},
        {"container read leaves a wrapped page alone",
         [&] {
             // The default type would otherwise be read along with Wrapped, and type_count would
             // be 2.
             structs()->removeType("User_Type");
             // This text brings its own type and end_type in lower case. The container read has to
             // recognise them, or it would put a second declaration around the first.
             typeText(structs(), "Wrapped", "type Wrapped : STRUCT\n a : INT;\nEND_STRUCT\nend_type");
         },
         [&] { return read("GLOBAL/UserStructForm", 1, 0); },
         {{"content", "type Wrapped : STRUCT\n a : INT;\nEND_STRUCT\nend_type"},
          {"metadata", QJsonObject{{"batch", true}, {"type_count", 1}, {"type_names", QJsonArray{"Wrapped"}}}}}},
        {"an enumeration list to the structure path lands in the enumerations", {},
         [&] {
             // The content decides the frame, not the path: a list in parentheses is an
             // enumeration. The caller learns the real place from "path" in the data, so both
             // frames are searched to show that the type exists once.
             QJsonObject r = write("GLOBAL/UserStructForm/Color", "(Red, Green := 5, Blue)");
             r.insert("inStructs", structs()->findTypePage("Color") != nullptr);
             r.insert("inEnums", enums()->findTypePage("Color") != nullptr);
             return r;
         },
         {{"ok", true}, {"data", QJsonObject{{"path", "GLOBAL/UserEnumForm/Color"}}}, {"inStructs", false}, {"inEnums", true}}},
        {"a structure body stays", {},
         [&] { return write("GLOBAL/UserStructForm/Motor", motorStruct); },
         {{"ok", true}, {"data", QJsonObject{{"compact_ok_only", true}, {"created", true}}}}},
        {"one declaration of the path's name in other case", {},
         [&] {
             // The declared name may differ from the path in case. What is stored is the bare
             // body, without TYPE, name and END_TYPE, so the text equals motorStruct again.
             QJsonObject r = write("GLOBAL/UserStructForm/Motor", "TYPE MOTOR : " + motorStruct + " END_TYPE");
             r.insert("text", textOf(structs(), "Motor"));
             return r;
         },
         {{"ok", true}, {"text", motorStruct}}},
        {"one declaration of another name", {},
         [&] { return write("GLOBAL/UserStructForm/Motor", "TYPE Pump : " + motorStruct + " END_TYPE"); },
         {{"ok", false}, {"error", "typedef_syntax_error"}}},
        {"one declaration to the container is a batch", {},
         [&] { return write("GLOBAL/UserStructForm", "TYPE Pump : " + motorStruct + " END_TYPE"); },
         {{"ok", true}, {"data", QJsonObject{{"written_paths", QJsonArray{"GLOBAL/UserStructForm/Pump"}}, {"created", true}}}}},
        {"a batch of Motor and MOTOR writes nothing", {},
         [&] {
             // Type names are compared without regard to case, so the second declaration repeats
             // the first. The message quotes the second spelling.
             QJsonObject r = write("GLOBAL/UserStructForm",
                                   "TYPE Motor : " + motorStruct + " END_TYPE\nTYPE MOTOR : " + motorStruct + " END_TYPE");
             // Motor is the first declaration of the batch. Its absence shows that names are
             // compared before a type is created.
             r.insert("motor", structs()->findTypePage("Motor") != nullptr);
             return r;
         },
         {{"error", "typedef_duplicate_name"}, {"message", "Duplicate type name in batch Write: MOTOR"}, {"motor", false}}},
        {"a syntax error in the third declaration writes none", {},
         [&] {
             // A and B are correct, while C lacks the colon between x and INT. The batch is parsed
             // to its end before anything is applied, so the two good types must not appear
             // either.
             QJsonObject r = write("GLOBAL/UserStructForm", "TYPE A : " + motorStruct + " END_TYPE\nTYPE B : (Idle, Busy) END_TYPE\n"
                                                            "TYPE C : STRUCT x INT; END_STRUCT END_TYPE");
             r.insert("a", structs()->findTypePage("A") != nullptr);
             r.insert("b", enums()->findTypePage("B") != nullptr);
             return r;
         },
         {{"error", "typedef_syntax_error"}, {"a", false}, {"b", false}}},
        // A batch that fails while applying names what it had written.
        {"an apply failure lists the applied paths", {},
         [&] {
             // The third name has 28 characters, more than the 21 that a rename already refuses.
             // Its declaration parses, so the failure comes only when the type is created, after A
             // and B are in place. B is listed under the enumerations although the batch went to
             // the structures.
             return write("GLOBAL/UserStructForm", "TYPE A : " + motorStruct + " END_TYPE\nTYPE B : (Idle, Busy) END_TYPE\n"
                                                   "TYPE ThisNameIsFarTooLongForAType : " + motorStruct + " END_TYPE");
         },
         {{"ok", false}, {"error", "create_failed"},
          {"data", QJsonObject{{"written_paths", QJsonArray{"GLOBAL/UserStructForm/A", "GLOBAL/UserEnumForm/B"}}}}}},
        {"StrReplace of a unique span", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] {
             // The span occurs once and needs no line. The indentation before it and the semicolon
             // after it lie outside the span and stay.
             QJsonObject r = patch("GLOBAL/UserStructForm/Motor", {{"old_string", "speed : INT"}, {"new_string", "speed : DINT"}});
             r.insert("text", textOf(structs(), "Motor"));
             return r;
         },
         {{"ok", true}, {"replacements", 1}, {"text", "STRUCT\n    speed : DINT;\nEND_STRUCT"}}},
        {"StrReplace of a span found twice", [&] { typeText(structs(), "Motor", "STRUCT\n a : INT;\n b : INT;\nEND_STRUCT"); },
         [&] { return patch("GLOBAL/UserStructForm/Motor", {{"old_string", "INT"}, {"new_string", "DINT"}}); },
         {{"error", "old_string_not_unique"},
          {"message", "old_string matches 2 times; use line= as span start to disambiguate, or Write"}}},
        {"two letters in a run of three count once", [&] { typeText(structs(), "Motor", "STRUCT\n aaa : INT;\nEND_STRUCT"); },
         [&] { return patch("GLOBAL/UserStructForm/Motor", {{"old_string", "aa"}, {"new_string", "bb"}}); },
         {{"ok", true}}},
        {"a line that contains old_string is replaced whole",
         [&] { typeText(structs(), "Motor", "STRUCT\n a : INT;\n b : INT;\nEND_STRUCT"); },
         [&] {
             QJsonObject r = patch("GLOBAL/UserStructForm/Motor", {{"old_string", "b"}, {"new_string", " c : REAL;"}, {"line", 3}});
             r.insert("text", textOf(structs(), "Motor"));
             return r;
         },
         {{"ok", true}, {"text", "STRUCT\n a : INT;\n c : REAL;\nEND_STRUCT"}}},
        {"two lines matching in part", [&] { typeText(structs(), "Motor", "STRUCT\n a : INT;\n b : INT;\nEND_STRUCT"); },
         [&] { return patch("GLOBAL/UserStructForm/Motor", {{"old_string", "a : INT;\n b"}, {"new_string", "x"}, {"line", 2}}); },
         {{"error", "old_string_not_found_on_line"},
          {"message", "old_string not found at line 2 (span 2 lines). actual:\n a : INT;\n b : INT;"}}},
        {"an echo over 800 characters is cut", [&] { typeText(structs(), "Motor", "STRUCT\n// " + longLine + "\nEND_STRUCT"); },
         [&] {
             QJsonObject r = patch("GLOBAL/UserStructForm/Motor", {{"old_string", "zzz"}, {"new_string", "x"}, {"line", 2}});
             r.insert("ending", r["message"].toString().endsWith("\n... (truncated)"));
             // The expected length is the fixed introduction, 800 quoted characters and the 16 of
             // the ending, whose line break counts as one.
             r.insert("length", r["message"].toString().size());
             return r;
         },
         {{"error", "old_string_not_found_on_line"}, {"ending", true},
          {"length", QString("old_string not found at line 2 (span 1 lines). actual:\n").size() + 800 + 16}}},
        {"a line past the end", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return patch("GLOBAL/UserStructForm/Motor", {{"old_string", "x"}, {"new_string", "y"}, {"line", 9}}); },
         {{"error", "line_out_of_range"}, {"message", "line 9 out of range; file has 3 lines"}}},
        {"lint with a build is refused", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] {
             // The frame is called directly here, without frameOf, so the target type has to be
             // filled in by hand.
             AiFrameContext context;
             context.target = "Motor";
             const AiFrameLintResult r = structs()->aiCollectDiagnostics(project.get(), true, context);
             return QJsonObject{{"ok", r.ok}, {"error", r.errorCode}};
         },
         {{"ok", false}, {"error", "ai_lint_not_supported"}}},
        {"rename to other case is unchanged", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] {
             // A new name that differs only in case counts as success without a change. The tab
             // must still read "Motor"; contains compares exactly, so a tab renamed to "MOTOR"
             // would fail.
             const AiFrameRenameResult r = project->renameByPath("GLOBAL/UserStructForm/Motor", "MOTOR");
             return QJsonObject{{"ok", r.ok}, {"details", r.details}, {"tab", structs()->visibleTypeNames().contains("Motor")}};
         },
         {{"ok", true}, {"details", QJsonObject{{"kind", "user_struct"}, {"unchanged", true}}}, {"tab", true}}},
        {"rename finds motor in any case", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] {
             // The old path repeats the spelling of the request, "motor", and not the one on the
             // tab.
             const AiFrameRenameResult r = structs()->aiRenameType("motor", "Drive");
             return QJsonObject{{"ok", r.ok}, {"old", r.oldPath}, {"new", r.newPath}};
         },
         {{"ok", true}, {"old", "GLOBAL/UserStructForm/motor"}, {"new", "GLOBAL/UserStructForm/Drive"}}},
        {"rename to 21 characters", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return QJsonObject{{"error", structs()->aiRenameType("Motor", QString(21, 'A')).errorCode}}; },
         {{"error", "invalid_name"}}},
        {"rename to a leading digit", [&] { typeText(structs(), "Motor", motorStruct); },
         [&] { return QJsonObject{{"error", structs()->aiRenameType("Motor", "1Motor").errorCode}}; },
         {{"error", "invalid_name"}}},
        {"rename to another type's name",
         [&] {
             // Structures and enumerations share one set of names, so an enumeration blocks the
             // name for a structure.
             typeText(structs(), "Motor", motorStruct);
             typeText(enums(), "Color", "(Red, Blue)");
         },
         [&] { return QJsonObject{{"error", structs()->aiRenameType("Motor", "Color").errorCode}}; },
         {{"error", "invalid_name"}}},
        {"locking a locked type pushes nothing",
         [&] {
             typeText(structs(), "Motor", motorStruct);
             structs()->aiSetTypeLocked("Motor", true, nullptr, nullptr);
         },
         [&] {
             // The preparation may have left steps on the stack, so the difference is checked and
             // not the count itself.
             const int steps = structs()->typeUndoStack()->count();
             const bool ok = structs()->aiSetTypeLocked("Motor", true, nullptr, nullptr);
             // The content is the text the type already has; the lock refuses the write even so.
             return QJsonObject{{"ok", ok}, {"pushed", structs()->typeUndoStack()->count() - steps},
                                {"write", write("GLOBAL/UserStructForm/Motor", motorStruct)["error"]}};
         },
         {{"ok", true}, {"pushed", 0}, {"write", "type_locked"}}},
        {"an enumeration member without init has only its name", [&] { typeText(enums(), "Color", "(Red, Green := 5)"); },
         [&] { return enums()->typeSnapshotJson("Color"); },
         {{"kind", "enum"}, {"members", QJsonArray{QJsonObject{{"name", "Red"}}, QJsonObject{{"name", "Green"}, {"value", "5"}}}}}},
        {"delete is refused", {},
         [&] { return QJsonObject{{"error", structs()->aiDeleteFrame(project.get()).errorCode}}; },
         {{"error", "not_deletable"}}},
    };
    runJsonCases(cases);
}

// What the assistant wrote is what the project file brings back.
TEST_F(UserTypeAi, WrittenTypesSaveAndReopen)
{
    // One batch fills both frames: Motor stays with the structures and Mode goes to the
    // enumerations. If it failed, the comparisons below would say nothing about written types.
    ASSERT_TRUE(write("GLOBAL/UserStructForm", "TYPE Motor : " + motorStruct + " END_TYPE\nTYPE Mode : (Auto, Manual) END_TYPE")["ok"].toBool());
    const QJsonObject structsBefore = read("GLOBAL/UserStructForm", 1, 0);
    const QJsonObject enumsBefore = read("GLOBAL/UserEnumForm", 1, 0);
    ASSERT_TRUE(project->saveProject());
    // The pointer belongs to the project that is about to be replaced, so it is dropped first.
    userFrame = nullptr;
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    // The content is compared as a whole, so a change in order, indentation or declaration during
    // saving would show as well.
    EXPECT_EQ(read("GLOBAL/UserStructForm", 1, 0)["content"], structsBefore["content"]);
    EXPECT_EQ(read("GLOBAL/UserEnumForm", 1, 0)["content"], enumsBefore["content"]);
}
