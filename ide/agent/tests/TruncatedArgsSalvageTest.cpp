#include <agent/AgentV2Util.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonDocument>

using namespace AgentV2Util;

namespace {

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

// The turn as the loop keeps it: each call's record carries the result the model saw.
struct Turn
{
    QJsonArray records;
    QStringList written;

    // The loop's three salvage moments around a tool named "Write", "Create", "Upsert" or "StrReplace".
    QString call(const QString &name, QString arguments)
    {
        bool salvaged = false;
        QJsonObject parsedArgs;
        const bool contentWrite = name == "Write" || name == "Create" || name == "Upsert";
        if (contentWrite && !arguments.trimmed().isEmpty() && !parseToolArgs(arguments, &parsedArgs)) {
            QJsonObject repaired;
            if (salvageTruncatedToolArgs(arguments, &repaired)) {
                arguments = compact(repaired);
                salvaged = true;
            }
        }
        const QString path = toolArgPath(arguments);
        QString result;
        if ((name == "Write" || name == "Create") && !path.isEmpty() && hasLandedTruncatedWrite(records, path)) {
            result = truncatedWriteBlockedResult(path);
        } else {
            const bool ok = parseToolArgs(arguments, &parsedArgs);
            if (ok)
                written << path;
            result = ok ? R"({"ok":true,"lint_clean":true})" : toolErrorJson("invalid_arguments", "Arguments do not parse.");
            if (ok && salvaged)
                result = annotateSalvagedWrite(result, path);
        }
        records.append(QJsonObject{{"name", name}, {"arguments", arguments}, {"ok", toolResultOk(result)}, {"result", result}});
        return result;
    }
};

const QString kCutMotorWrite
    = R"({"path":"PLC_0/FB/Motor","comment":"motor with \"soft start)"
      R"(","content":"FUNCTION_BLOCK Motor\nVAR_INPUT\n\tStart : BOOL; (* \u0041 *)\nEND_VAR\nIF Start THEN\n  Run := TR)";

} // namespace

TEST(TruncatedArgsSalvage, CutWriteLandsAsPartialAndBlocksTheNextFullRewrite)
{
    Turn turn;
    QJsonObject salvaged;
    ASSERT_TRUE(salvageTruncatedToolArgs(kCutMotorWrite, &salvaged));
    EXPECT_EQ(salvaged.value("content").toString(),
              "FUNCTION_BLOCK Motor\nVAR_INPUT\n\tStart : BOOL; (* A *)\nEND_VAR\nIF Start THEN\n  Run := TR");
    EXPECT_EQ(salvaged.value("comment").toString(), "motor with \"soft start");

    const QJsonObject partial = parsed(turn.call("Write", kCutMotorWrite));
    EXPECT_TRUE(partial.value("partial").toBool());
    EXPECT_TRUE(partial.value("truncated_salvaged").toBool());
    EXPECT_TRUE(partial.value("hint").toString().contains(R"(Do NOT Write/Create the full file again on "PLC_0/FB/Motor")"));
    EXPECT_EQ(partial.value("mutate").toObject().value("allowed_tools").toArray(),
              (QJsonArray{"StrReplace", "ReadLints", "LookupBlockPins"}));
    EXPECT_TRUE(partial.value("mutate").toObject().value("required").toBool());

    const QString fullWrite = compact({{"path", "PLC_0/FB/Motor"}, {"content", "FUNCTION_BLOCK Motor END_FUNCTION_BLOCK"}});
    const QJsonObject refused = parsed(turn.call("Write", fullWrite));
    EXPECT_EQ(refused.value("error").toString(), "full_write_after_truncated_salvage_forbidden");
    EXPECT_EQ(refused.value("message").toString(), "Full Write/Create blocked after truncated partial write.");
    EXPECT_EQ(turn.written, QStringList{"PLC_0/FB/Motor"});

    EXPECT_TRUE(toolResultOk(turn.call("Write", compact({{"path", "PLC_0/FB/Pump"}, {"content", "x"}}))));
    EXPECT_TRUE(toolResultOk(turn.call("Upsert", compact({{"path", "PLC_0/FB/Motor"}, {"content", "x"}}))));
    EXPECT_FALSE(toolResultOk(turn.call("Create", fullWrite)));
    EXPECT_TRUE(toolResultOk(turn.call("StrReplace", compact({{"path", "PLC_0/FB/Motor"}, {"old_string", "TR"}}))));
    EXPECT_TRUE(toolResultOk(turn.call("Write", fullWrite)));
}

TEST(TruncatedArgsSalvage, CutScreenWriteKeepsCompleteMembersAndWidgets)
{
    const QString cut = R"({"path":"HMI_1/screens/Home","content":{"screenId":"Home","background":"#fff",)"
                        R"("elements":[{"id":"b1","type":"button"},{"id":"l1","type":"label"},{"id":"l2","ty)";
    QJsonObject salvaged;
    ASSERT_TRUE(salvageTruncatedToolArgs(cut, &salvaged));
    EXPECT_EQ(compact(salvaged.value("content").toObject()),
              R"({"background":"#fff","elements":[{"id":"b1","type":"button"},{"id":"l1","type":"label"}],"screenId":"Home"})");

    const QString asText = R"({"path":"HMI_1/screens/Home","content":"{\"kind\":\"page\",\"elements\":[{\"id\":\"a\"},{\"i)";
    ASSERT_TRUE(salvageTruncatedToolArgs(asText, &salvaged));
    EXPECT_EQ(compact(salvaged.value("content").toObject()), R"({"elements":[{"id":"a"}],"kind":"page"})");

    const QJsonObject note = parsed(annotateSalvagedWrite(R"({"ok":true})", "HMI_1/screens/Home"));
    EXPECT_EQ(note.value("mutate").toObject().value("allowed_tools").toArray(), (QJsonArray{"Upsert", "ReadLints"}));
    EXPECT_TRUE(truncatedWriteBlockedResult("HMI_1/screens/Home").contains("Use Upsert for remaining widgets"));
}

TEST(TruncatedArgsSalvage, ScreenOfUnclosedBracketsIsNotSalvaged)
{
    // About 50 KB of brackets: the scanner stops at its depth limit instead of the stack.
    const QString prefix = R"({"path":"HMI_1/screens/Home","content":{"v":)";
    for (const QString &brackets : {QString(50000, QLatin1Char('[')), QString(R"({"a":)").repeated(10000)}) {
        Turn turn;
        const QJsonObject result = parsed(turn.call("Write", prefix + brackets));
        EXPECT_EQ(result.value("error").toString(), "invalid_arguments");
        EXPECT_EQ(result.value("message").toString(), "Arguments do not parse.");
        EXPECT_TRUE(turn.written.isEmpty());
    }
}

TEST(TruncatedArgsSalvage, TextsThatAreNotSalvaged)
{
    const struct
    {
        const char *name;
        QString arguments;
    } cases[]{
        {"parsable text", R"({"path":"PLC_0/FB/Motor","content":"FUNCTION_BLOCK"})"},
        {"15 characters", R"({"path":"P/FB/x)"},
        {"no opening brace", R"( "path":"PLC_0/FB/Motor","content":"FUNCTION_BLOCK Motor VAR_INPUT)"},
        {"not Structured Text", R"({"path":"PLC_0/FB/Motor","content":"IF a THEN b := 1; END_IF; x := )"},
        {"variable table", R"({"path":"PLC_0/UserVariable/Tab1","content":"FUNCTION_BLOCK Motor VAR_INPUT)"},
        {"screen without widgets or screen keys", R"({"path":"HMI_1/screens/Home","content":{"title":"x","elements":[{"id)"},
    };
    for (const auto &c : cases) {
        QJsonObject out{{"stale", true}};
        EXPECT_FALSE(salvageTruncatedToolArgs(c.arguments, &out)) << c.name;
        EXPECT_TRUE(out.isEmpty()) << c.name;
    }
    EXPECT_FALSE(salvageTruncatedToolArgs(kCutMotorWrite, nullptr));

    // The path is taken as written, up to its first quote.
    QJsonObject escaped;
    ASSERT_TRUE(salvageTruncatedToolArgs(R"({"path":"PLC_0/FB/Mo\"tor","content":"FUNCTION_BLOCK Motor VAR_INPUT)", &escaped));
    EXPECT_EQ(escaped.value("path").toString(), "PLC_0/FB/Mo\\");

    // A cut right after a backslash keeps it.
    EXPECT_EQ(contentStringValue(R"("content":"FUNCTION_BLOCK A\)"), "FUNCTION_BLOCK A\\");

    // A salvaged call that failed keeps its result and does not block.
    const QString failed = toolErrorJson("locked", "Locked.");
    EXPECT_EQ(annotateSalvagedWrite(failed, "PLC_0/FB/Motor"), failed);
    const QJsonArray records{QJsonObject{{"name", "Write"}, {"arguments", R"({"path":"PLC_0/FB/Motor"})"}, {"ok", false},
                                         {"result", R"({"ok":false,"truncated_salvaged":true})"}}};
    EXPECT_FALSE(hasLandedTruncatedWrite(records, "PLC_0/FB/Motor"));
    EXPECT_FALSE(hasLandedTruncatedWrite(records, " "));

    EXPECT_TRUE(parsed(annotateSalvagedWrite(R"({"ok":true})", "")).value("hint").toString().contains(R"x(on "(path)")x"));
    EXPECT_TRUE(parsed(truncatedWriteBlockedResult(" ")).value("hint").toString().contains(R"x(on "(path)")x"));
}
