/*
 * Checks how a program block written without any statements is detected and reported back.
 * isProgramBodyEmpty looks for statements once comments are stripped, and markEmptyProgramBody
 * uses the call's path and content to decide whether a successful result gets a flag and a hint on
 * filling the body. Results to which this does not apply must come back as the same text.
 */
#include <agent/AgentV2Util.h>
#include <agent/plan/ToolCall.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A null string leaves the content key out, while an empty one would still be sent, so "no
// content" can be told apart from "empty content".
AgentV2::ToolCall call(const QString &name, const QString &path, const QString &content)
{
    QJsonObject arguments{{"path", path}};
    if (!content.isNull())
        arguments.insert("content", content);
    return {"call_1", name, compact(arguments)};
}

const char *kHeader = "FUNCTION_BLOCK FB_Motor\nVAR_INPUT\n  Start : BOOL;\nEND_VAR\n";

} // namespace

TEST(EmptyProgramBody, BodiesWithoutStatementsCountAsEmpty)
{
    // The body is the part between the last END_VAR and END_FUNCTION_BLOCK or END_FUNCTION. If
    // either end is missing the text is not called empty, unless it is blank throughout. A PROGRAM
    // is not judged, so its empty body gives false.
    const struct
    {
        const char *name;
        QString text;
        bool empty;
    } cases[]{
        {"declarations and comments only", QString(kHeader) + "(* todo *)\nEND_FUNCTION_BLOCK", true},
        {"one statement", QString(kHeader) + "Run := Start;\nEND_FUNCTION_BLOCK", false},
        {"block comment over lines", QString(kHeader) + "(* line one\n line two *)\nEND_FUNCTION_BLOCK", true},
        {"line comments", QString(kHeader) + "// first\n   // second\nEND_FUNCTION_BLOCK", true},
        {"statement before a line comment", QString(kHeader) + "x := 1; // set\nEND_FUNCTION_BLOCK", false},
        {"blanks only", "  \n\t ", true},
        {"no END_VAR", "FUNCTION_BLOCK FB_A\nEND_FUNCTION_BLOCK", false},
        {"no closing keyword after END_VAR", QString(kHeader), false},
        {"function with empty body", "FUNCTION FC_A : INT\nVAR_INPUT a : INT; END_VAR\nEND_FUNCTION", true},
        {"program", "PROGRAM Main\nVAR x : INT; END_VAR\nEND_PROGRAM", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isProgramBodyEmpty(c.text), c.empty) << c.name;
    // Blank lines left behind by removed comments disappear and each remaining line is trimmed, so
    // five lines of input shrink to two.
    EXPECT_EQ(stripStComments(" a := 1; // x\n\n(* c *)// y\n b;"), "a := 1;\nb;");
}

TEST(EmptyProgramBody, SuccessfulWriteOfAnEmptyBlockIsMarkedWithTheFillHint)
{
    const QString skeleton = QString(kHeader) + "END_FUNCTION_BLOCK";
    // The incoming result already has a hint, and the fill hint must still come first in that
    // field.
    const QString marked = markEmptyProgramBody(call("Write", "PLC_0/FB/FB_Motor", skeleton),
                                                R"({"ok":true,"hint":"tool hint"})");
    QJsonObject result = QJsonDocument::fromJson(marked.toUtf8()).object();
    EXPECT_TRUE(result.value("program_body_empty").toBool());
    const QString hint = result.value("hint").toString();
    EXPECT_TRUE(hint.startsWith("Empty program body: put executable ST between the last END_VAR and END_FUNCTION_BLOCK"));
    EXPECT_TRUE(hint.contains(R"(ReadLints(build=true, path="PLC_0/FB/FB_Motor"))"));

    // Create counts as a writing tool too, and a function under FC is checked like a function
    // block.
    const QString functionResult = markEmptyProgramBody(
        call("Create", "PLC_0/FC/FC_A", "FUNCTION FC_A : INT\nVAR_INPUT a : INT; END_VAR\nEND_FUNCTION"), R"({"ok":true})");
    EXPECT_TRUE(functionResult.contains("END_FUNCTION_BLOCK"));

    // Each row breaks one condition: success, a program path, given content, a writing tool or an
    // empty body. Comparing whole strings shows that the result isn't even serialised again.
    const struct
    {
        const char *name;
        AgentV2::ToolCall call;
        QString result;
    } unchanged[]{
        {"failed write", call("Write", "PLC_0/FB/FB_Motor", skeleton), R"({"ok":false})"},
        {"not a program path", call("Write", "PLC_0/UserVariable/Tab1", skeleton), R"({"ok":true})"},
        {"no content", call("StrReplace", "PLC_0/FB/FB_Motor", QString()), R"({"ok":true})"},
        {"not a write tool", call("Read", "PLC_0/FB/FB_Motor", skeleton), R"({"ok":true})"},
        {"with a body", call("Write", "PLC_0/FB/FB_Motor", QString(kHeader) + "x := 1;\nEND_FUNCTION_BLOCK"),
         R"({"ok":true})"},
    };
    for (const auto &c : unchanged)
        EXPECT_EQ(markEmptyProgramBody(c.call, c.result), c.result) << c.name;
}
