/*
 * Checks how chunks of an agent's stream turn into the short lines of a chat, and how the line
 * about tokens and time is written. The first tests run tables of cases, each on a fresh
 * ChartStreamTranscript, so that text remembered in one case cannot change the next. The mapper
 * displayName stands between tool ids and shown names. The speech test then keeps one transcript
 * over several calls, because there the order counts: a reply is remembered first, and a later
 * thought is compared with it.
 */
#include <agent/chat/ChartStreamTranscript.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QLocale>

using namespace ChartTranscriptText;

namespace {

const QString kEllipsis = QString::fromUtf8("\u2026");

// An unknown id comes back trimmed but otherwise unchanged, so the 121 letters of the cut allow
// list reach the renderer as they are.
QString displayName(const QString &id)
{
    if (id == "read_file")
        return "Read file";
    if (id == "write_block")
        return "Write block";
    return id.trimmed();
}

TEST(ChatTranscript, ControlLinesBecomeShortLines)
{
    // Each string is one character longer than its limit (121 for 120, 201 for 200, 161 for 160),
    // so a limit that is off by one changes the expected text.
    const QString longTools = QString(121, QLatin1Char('t'));
    const QString longOverlay = QString(201, QLatin1Char('o'));
    const QString long161 = QString(161, QLatin1Char('k'));
    // An empty shown text means that the chunk gives no line. The cuts differ: the allow list gets
    // the ellipsis right after its 120th character, the overlay and the thought get a line break
    // before it. Of two tool lines the later one replaces the earlier, it does not add to it.
    const struct
    {
        const char *name;
        QString chunk;
        QString shown;
    } cases[] = {
        {"plan with action and two tools", "[PlannerPlan]\n- action: write Main\n- allowed_tools: read_file, write_block",
         "Plan  action=write Main  allow Read file, Write block"},
        {"later tool line wins", "[plannerplan]\n- allowed_tools: read_file\n- suggested_tools: write_block",
         "Plan  allow Write block"},
        {"full-width comma", QString::fromUtf8("[PlannerPlan]\n- allowed_tools: read_file\uff0cwrite_block"),
         "Plan  allow Read file, Write block"},
        {"allow list cut after 120", "[PlannerPlan]\n- allowed_tools: " + longTools,
         "Plan  allow " + longTools.left(120) + kEllipsis},
        {"overlay cut after 200", "[PlannerPlan]\n- system_overlay: " + longOverlay,
         "Plan  " + longOverlay.left(200) + "\n" + kEllipsis},
        {"overlay names tools", "[PlannerPlan]\n- allowed_tools: write_block\n- system_overlay (short): use read_file, not xread_file",
         "Plan  allow Write block  use Read file, not xread_file"},
        {"plan alone", "[PlannerPlan]", "Plan"},
        {"audit with reason", "[CompletionAudit]\n- reason: steps left", "Audit  steps left"},
        {"audit with both", "[CompletionAudit]\n- decision: retry\n- reason: r", "Audit  retry  r"},
        {"audit alone", "[CompletionAudit]", "Audit"},
        {"thinking", "[Thinking] check the wiring", "Think  check the wiring"},
        {"thinking cut after 160", "[Thinking]" + long161, "Think  " + long161.left(160) + "\n" + kEllipsis},
        {"chinese thinking", QString::fromUtf8("[\u601d\u8003] \u60f3"), QString::fromUtf8("Think  \u60f3")},
        {"empty thinking", "[Thinking]   ", ""},
        {"system line", "[System->LLM] text", ""},
        {"note", "note: hidden", ""},
        {"speak", "[Speak]\nhello", ""},
        {"tool result", "[ToolResult] ok", ""},
        {"blank", "   ", ""},
    };
    for (const auto &c : cases) {
        ChartStreamTranscript transcript;
        // The expected lines hold mapped names, so the mapper has to be set before the chunk is
        // rendered.
        transcript.setToolNameMapper(displayName);
        EXPECT_EQ(transcript.renderStreamTranscriptLine(c.chunk), c.shown) << c.name;
    }
}

TEST(ChatTranscript, SpokenRepliesAreRememberedAndNotRepeatedAsThoughts)
{
    const QString reply = "The Main block now starts the motor on I0.0";
    // Only a call named exactly "speak" with readable JSON arguments replaces the remembered text,
    // and its runs of spaces are collapsed first. The other rows must leave "before" in place.
    const struct
    {
        const char *name;
        QString call;
        QString remembered;
    } cases[] = {
        {"speak call", "[ToolCall]\n- name: speak\n- arguments: {\"text\": \"  The Main block   now starts the motor on I0.0 \"}", reply},
        {"other tool", "[ToolCall]\n- name: Read\n- arguments: {\"text\": \"x\"}", "before"},
        {"other letter case", "[ToolCall]\n- name: Speak\n- arguments: {\"text\": \"x\"}", "before"},
        {"arguments not json", "[ToolCall]\n- name: speak\n- arguments: {text", "before"},
        {"no name", "[ToolCall]\n- arguments: {\"text\": \"x\"}", "before"},
    };
    for (const auto &c : cases) {
        ChartStreamTranscript transcript;
        transcript.setLastSpeakText("before");
        // A tool call gives no line of its own, not even when its text is remembered.
        EXPECT_EQ(transcript.renderStreamTranscriptLine(c.call), QString()) << c.name;
        EXPECT_EQ(transcript.lastSpeakText(), c.remembered) << c.name;
    }
    ChartStreamTranscript transcript;
    transcript.renderStreamTranscriptLine("[ToolCall]\n- name: speak\n- arguments: {\"text\": \"" + reply + "\"}");
    // The thought differs from the remembered reply only by the full stop at its end, so it counts
    // as a repeat: it is not shown, and the next check proves it is not kept as the last thought
    // either.
    EXPECT_EQ(transcript.renderStreamTranscriptLine("[Thinking] " + reply + "."), QString());
    EXPECT_EQ(transcript.lastThinkingText(), QString());
    // The shown line loses only its outer spaces, while the remembered thought has its inner runs
    // collapsed too.
    EXPECT_EQ(transcript.renderStreamTranscriptLine("[Thinking]  next:   compile "), "Think  next:   compile");
    EXPECT_EQ(transcript.lastThinkingText(), "next: compile");
}

TEST(ChatTranscript, NearDuplicatesAndToolNames)
{
    EXPECT_TRUE(nearDuplicate(" same  text ", "same text"));
    // Two empty texts are equal and still no duplicates.
    EXPECT_FALSE(nearDuplicate("", ""));
    EXPECT_FALSE(nearDuplicate("short one", "short one and more"));
    // A text of 20 characters matches one that adds two more, but not one that adds a long tail.
    // The nine characters of "short one" above do not match a longer text that begins with them.
    EXPECT_TRUE(nearDuplicate("twenty characters ok", "twenty characters ok!!"));
    EXPECT_FALSE(nearDuplicate("twenty characters ok", "twenty characters ok and a long tail"));
    // An id is replaced only as a whole word: a comma or semicolon ends it, while a letter, digit
    // or underscore next to it makes it another word.
    EXPECT_EQ(replaceToolIdsWithNames("read_file,read_file;read_files _read_file read_file2", {"read_file"}, displayName),
              "Read file,Read file;read_files _read_file read_file2");
    // The listed name comes back in the spelling of the list, ABC, though the text has abc; "ab"
    // and "Abcd" give nothing.
    EXPECT_EQ(collectIdentifierTokens("ab abc Abcd write_block", {"ABC"}), (QStringList{"write_block", "ABC"}));
    QString name;
    QString arguments;
    // Keys match in either letter case, and the second name line overrides the first.
    EXPECT_TRUE(parseToolCallLines("- NAME: a\n- name: b\n- Arguments: {}", &name, &arguments));
    EXPECT_EQ(name, "b");
    EXPECT_EQ(arguments, "{}");
    // Valid JSON that is an array has no fields to read, so the result is empty.
    EXPECT_EQ(jsonStringField("[1]", "text"), QString());
}

TEST(ChatTranscript, TheUsageLineShowsTokensAndTime)
{
    // The expected counts are written with the default locale, so the digit grouping follows the
    // machine the test runs on.
    const QLocale locale;
    // 65000 ms are 65 s, shown as 1:05; 3725000 ms are 3725 s, or 1 h 2 min 5 s, shown as 1:02:05.
    // A negative time and absent fields count as zero.
    const struct
    {
        QJsonObject usage;
        QString shown;
    } cases[] = {
        {{{"total_tokens", 1234}, {"lifetime_total_tokens", 56789}, {"elapsed_ms", 65000}},
         QString::fromUtf8("This turn: %1 tokens \u00b7 Total: %2 tokens \u00b7 1:05")
             .arg(locale.toString(1234), locale.toString(56789))},
        {{{"elapsed_ms", 3725000}}, QString::fromUtf8("This turn: 0 tokens \u00b7 Total: 0 tokens \u00b7 1:02:05")},
        {{{"elapsed_ms", -5}}, QString::fromUtf8("This turn: 0 tokens \u00b7 Total: 0 tokens \u00b7 0:00")},
        {{}, QString::fromUtf8("This turn: 0 tokens \u00b7 Total: 0 tokens \u00b7 0:00")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChartStreamTranscript::formatTurnUsageLine(c.usage), c.shown);
}

} // namespace
