// What a frame answers the assistant when it overrides nothing, and the
// content envelope of the JSON-shaped frames.
#include "TestProgramEditor.h"

#include <frames/AiFrameRecords.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A frame whose read answers the given result.
class ReadingFrame : public Framebase
{
public:
    explicit ReadingFrame(AiFrameReadResult read)
        : Framebase(nullptr)
        , m_read(std::move(read))
    {
    }
    // The range and context are ignored, so a test sees only what the caller makes of the stored
    // result.
    AiFrameReadResult aiReadContent(int, int, const AiFrameContext &) override { return m_read; }

private:
    AiFrameReadResult m_read;
};

// Text that is not a JSON object gives an empty object, so the key checks below then fail instead
// of crashing.
QJsonObject parsed(const QString &text)
{
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

} // namespace

TEST(FrameAiContract, AFrameThatOverridesNothingRefusesEveryOperation)
{
    Framebase frame(nullptr);
    const AiFrameCapabilities capabilities = frame.aiCapabilities();
    EXPECT_FALSE(capabilities.canRead || capabilities.canWrite || capabilities.canPatch || capabilities.canDelete
                 || capabilities.canUpsert || capabilities.offersCatalog);
    EXPECT_TRUE(capabilities.contentShape.isEmpty());

    const AiFrameContext context;
    // One operation with the code and message it must be refused with. The answer is a function,
    // so the operation runs inside the loop, under its own trace label.
    struct Refusal
    {
        const char *operation;
        std::function<QPair<QString, QString>()> answer;
        const char *code;
        const char *message;
    };
    // Results of reads, patches, deletes and lints carry their text in errorMessage, those of
    // writes in message; the two helpers bring both to one pair of code and text.
    const auto of = [](const auto &result) { return qMakePair(result.errorCode, result.errorMessage); };
    const auto ofWrite = [](const AiFrameWriteResult &result) {
        // EXPECT works in a function that returns a value, whereas ASSERT needs one returning
        // void.
        EXPECT_FALSE(result.ok);
        return qMakePair(result.errorCode, result.message);
    };
    // The lambdas hold the frame and the context by reference, so both must outlive the loop.
    const QList<Refusal> cases = {
        {"read", [&] { return of(frame.aiReadContent(1, 0, context)); }, "ai_read_not_supported",
         "This frame does not support AI read"},
        {"EDS list", [&] { return of(frame.aiListEds("{}", context)); }, "ai_read_not_supported",
         "This frame does not support AI read"},
        {"write", [&] { return ofWrite(frame.aiWriteContent("{}", context)); }, "ai_write_not_supported",
         "This frame does not support AI write"},
        {"EDS import", [&] { return ofWrite(frame.aiImportEds("/tmp/a.eds", context)); }, "ai_write_not_supported",
         "This frame does not support AI write"},
        {"EDS unload", [&] { return ofWrite(frame.aiUnloadEds("key", context)); }, "ai_write_not_supported",
         "This frame does not support AI write"},
        {"patch", [&] { return of(frame.aiApplyContentPatch(QJsonObject(), context)); }, "ai_patch_not_supported",
         "This frame does not support AI patch"},
        {"delete", [&] { return of(frame.aiDeleteFrame(nullptr)); }, "ai_delete_not_supported",
         "This frame does not support AI delete"},
        {"lint", [&] { return of(frame.aiCollectDiagnostics(nullptr, true, context)); }, "ai_lint_not_supported",
         "This frame does not support AI lint"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.operation);
        EXPECT_EQ(c.answer(), qMakePair(QString(c.code), QString(c.message)));
    }
    // The table compares only codes and texts; the success flags of the other results are checked
    // here.
    EXPECT_FALSE(frame.aiReadContent(1, 0, context).ok);
    EXPECT_FALSE(frame.aiListEds(QString(), context).ok);
    EXPECT_FALSE(frame.aiCollectDiagnostics(nullptr, false, context).lintSupported);
    EXPECT_FALSE(frame.aiDeleteFrame(nullptr).deleted);
}

TEST(FrameAiContract, ContentTextIsTheWholeReadOrNothing)
{
    // Content is filled in although ok stays false, to show that a failed read's partial text is
    // dropped and the caller gets an empty string.
    AiFrameReadResult failing;
    failing.content = QStringLiteral("partial");
    failing.errorCode = QStringLiteral("read_failed");
    EXPECT_EQ(ReadingFrame(failing).aiContentText(AiFrameContext()), QString());
    EXPECT_EQ(Framebase(nullptr).aiContentText(AiFrameContext()), QString());

    AiFrameReadResult read;
    read.ok = true;
    read.content = QStringLiteral("{\"a\":1}");
    EXPECT_EQ(ReadingFrame(read).aiContentText(AiFrameContext()), read.content);

    // A program block gives its editor's whole text, not a read's range.
    registerTestEditors();
    // The editor exists only after initializeEditor(), which follows the choice of language. The
    // text is then put straight into the test editor, so the result can only come from there.
    ProgramEditorFrame block(nullptr, nullptr, 0);
    block.setLanguage(1);
    block.initializeEditor();
    dynamic_cast<TestProgramEditor *>(block.editor())->program = QStringLiteral("x := 1;\ny := 2;");
    EXPECT_EQ(block.aiContentText(AiFrameContext()), "x := 1;\ny := 2;");
}

TEST(FrameAiContract, JsonEnvelopeWrapsAndUnwraps)
{
    const QJsonObject content{{"rows", QJsonArray{1, 2}}};
    const QJsonObject bare = parsed(aiJsonContentText(content));
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical. Without the two
    // optional arguments, the catalog and hints keys are absent rather than empty.
    EXPECT_EQ(bare.keys(), QStringList({"content", "content_shape"}));
    EXPECT_EQ(bare.value("content_shape"), "json");
    EXPECT_EQ(bare.value("content").toObject(), content);
    EXPECT_FALSE(aiJsonContentText(content).contains('\n')) << "compact text";
    EXPECT_EQ(parsed(aiJsonContentText(content, {{"k", 1}}, {{"h", 2}})).keys(),
              QStringList({"catalog", "content", "content_shape", "hints"}));

    // Unwrapping happens only when the shape is "json" and the content is a non-empty object: the
    // envelope around {"rows":[1,2]} gives back {"rows":[1,2]}. Every other case must return its
    // input unchanged, envelope included, so a caller can pass bare objects and envelopes alike.
    const struct
    {
        const char *name;
        QJsonObject object;
        QJsonObject unwrapped;
    } cases[] = {
        {"the envelope of a read", bare, content},
        {"an envelope of empty content", {{"content_shape", "json"}, {"content", QJsonObject()}},
         {{"content_shape", "json"}, {"content", QJsonObject()}}},
        {"an envelope of another shape", {{"content_shape", "st"}, {"content", content}},
         {{"content_shape", "st"}, {"content", content}}},
        {"content that is no object", {{"content_shape", "json"}, {"content", "text"}},
         {{"content_shape", "json"}, {"content", "text"}}},
        {"the bare object", content, content},
    };
    // The case name is added to the message, since a failure in a loop would not tell which case
    // it was.
    for (const auto &c : cases)
        EXPECT_EQ(aiUnwrapJsonContent(c.object), c.unwrapped) << c.name;
}
