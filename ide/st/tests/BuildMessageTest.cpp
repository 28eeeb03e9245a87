/*
 * Checks how a build message gets its severity, code and fix disposition from its wording, and
 * where a reported message goes. A table of wordings drives the classification test through
 * setText. The delivery test sends messages through reportBuildError and watches both the signal
 * of BulidOutMessage and the nested captures, which share the static pointers of
 * BuildMessageCollector.
 */
#include <st/BuildMessage.h>
#include <app/BulidOutMessage.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// One wording and what it must yield. presetCode is the code the message holds before its text is
// set, and name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
struct ClassifyCase {
    const char *name;
    int presetCode;
    const char *text;
    const char *severity;
    int code;
    int fixDisposition;
};

class BuildMessageClassification : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(BuildMessageClassification, FollowsTheWording)
{
    const ClassifyCase &c = GetParam();
    BuildMessage message;
    // Set before the text, because setText decides whether a code already there is kept.
    message.code = c.presetCode;
    message.setText(QString::fromUtf8(c.text));
    EXPECT_EQ(message.severity.toStdString(), c.severity);
    EXPECT_EQ(message.code, c.code);
    EXPECT_EQ(message.fixDisposition, c.fixDisposition);
    EXPECT_EQ(message.text, QString::fromUtf8(c.text).trimmed());
}

// Order matters where several wordings match: "Parameter error in Operand" gives 4, though "bad
// OPERAND here" gives 10. In the last two rows the preset code survives and the disposition
// follows from it: 15 gives 1, 3 gives 0.
INSTANTIATE_TEST_SUITE_P(BuildMessage, BuildMessageClassification, ::testing::Values(
    ClassifyCase{"warning_trimmed", 0, "  Warning: x is unused  ", "warning", 0, 0},
    ClassifyCase{"warn_any_case", 0, "WARN something", "warning", 0, 0},
    ClassifyCase{"only_the_start_counts", 0, "Error: a warning later", "error", 0, 0},
    ClassifyCase{"chinese_warning", 0, "警告: 变量", "warning", 0, 0},
    ClassifyCase{"source_missing", 0, "Block FB1 is missing! Not synchronized", "error", 2, 1},
    ClassifyCase{"modified", 0, "Block FB1 has been modified! Not synchronized", "error", 1, 0},
    ClassifyCase{"not_synchronized", 0, "Call site Not synchronized", "error", 1, 0},
    ClassifyCase{"no_link", 0, "Network 2 NO link", "error", 12, 1},
    ClassifyCase{"no_link_chinese", 0, "网络 2 无链接", "error", 12, 1},
    ClassifyCase{"non_ascii_text_any_case", 0, "Größe: bad OPERAND here", "error", 10, 0},
    ClassifyCase{"operand_any_case", 0, "bad OPERAND here", "error", 10, 0},
    ClassifyCase{"overload_type_needs_not_found", 0, "overload type mismatch", "error", 0, 0},
    ClassifyCase{"overload_type_not_found", 0, "overload type INT not found", "error", 7, 0},
    ClassifyCase{"earlier_row_wins", 0, "Parameter error in Operand", "error", 4, 0},
    ClassifyCase{"subroutine_limit", 0, "pointer P has reached its limit", "error", 11, 1},
    ClassifyCase{"operand_chinese", 0, "Error: SET/RST 需要一个操作数", "error", 10, 0},
    ClassifyCase{"function_block_chinese", 0, "未找到功能块: FB_Motor", "error", 9, 0},
    ClassifyCase{"subroutine_limit_chinese", 0, "Error:无法调用子程序，可能指针 P 的数量已达上限。 网络_1", "error", 11, 1},
    ClassifyCase{"preset_code_keeps_disposition_1", 15, "Rung reaches the rail", "error", 15, 1},
    ClassifyCase{"preset_code_keeps_disposition_0", 3, "Something else", "error", 3, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BuildMessageText, BlankTextChangesNothing)
{
    BuildMessage message;
    // Values that differ from what classifying an ordinary text would leave, so that a reset by
    // the blank text would show.
    message.severity = "warning";
    message.code = 5;
    message.fixDisposition = 1;
    message.setText("   ");
    EXPECT_EQ(message.severity, "warning");
    EXPECT_EQ(message.code, 5);
    EXPECT_EQ(message.fixDisposition, 1);
    EXPECT_EQ(buildMessageCodeName(18), "param_output_constant");
    // A code without a name yields an empty string.
    EXPECT_EQ(buildMessageCodeName(99), "");
}

TEST(BuildMessageDelivery, CapturesDivertOrCopyAndNest)
{
    // The spy must exist before the first report. Its count is never reset, so the expected counts
    // below are running totals.
    QSignalSpy shown(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo);

    reportBuildError("PLC1", "PLC1/Main", "Error: first");
    ASSERT_EQ(shown.count(), 1);
    EXPECT_EQ(shown.at(0).at(0).toString(), "PLC1");
    EXPECT_EQ(shown.at(0).at(1).toString(), "PLC1/Main");
    EXPECT_EQ(shown.at(0).at(2).toString(), "Error: first");

    std::vector<BuildMessage> outer;
    {
        // Without a text list the capture only copies: the message lands in outer and the signal
        // is still emitted.
        BuildMessageCapture captureMessages(nullptr, &outer);
        reportBuildError("PLC1", "PLC1/Main", "Warning: shown and captured");
        EXPECT_EQ(shown.count(), 2);
        {
            QStringList texts;
            std::vector<BuildMessage> inner;
            // With a text list the capture diverts: the signal stays silent, and the enclosing
            // capture does not receive the message either.
            BuildMessageCapture captureAll(&texts, &inner);
            reportBuildError("PLC1", "PLC1/Main", "Error: captured only");
            EXPECT_EQ(texts, QStringList{"Error: captured only"});
            ASSERT_EQ(inner.size(), 1u);
        }
        // The inner capture has ended, so this message reaches outer and is shown again.
        reportBuildError("PLC1", "PLC1/Main", "Error: outer again");
    }
    // Four reports, three shown: the one captured with a text list is absent here, and from the
    // two messages in outer.
    EXPECT_EQ(shown.count(), 3);
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].severity, "warning");
    EXPECT_EQ(outer[1].text, "Error: outer again");
    // Ending the captures must put the null pointers back, or later reports would write into
    // vectors that no longer exist.
    EXPECT_EQ(BuildMessageCollector::texts, nullptr);
    EXPECT_EQ(BuildMessageCollector::messages, nullptr);
}

} // namespace
