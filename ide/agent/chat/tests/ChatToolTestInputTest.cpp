// The Tool Test line: what is a tool command, how it parses, how its result is shown.
#include <agent/chat/ChartToolTestInput.h>

#include <gtest/gtest.h>

// The two functions are checked apart because they answer differently. "Read {" is a command
// although its JSON is broken, so the user gets the error, while "Re-ad {}" parses cleanly but is
// no command because of the hyphen in its name. Arguments come back as compact JSON.
TEST(ChatToolTestInput, CommandsAndTheirParsedArguments)
{
    struct Case
    {
        const char *text;
        bool command;
        const char *name;
        const char *arguments;
        // Empty means that parsing succeeds. Otherwise only the start of the message is compared,
        // and the row's name and arguments are not checked.
        const char *errorStart;
    };
    const Case cases[] = {
        {"ListCatalog {\"keyword\": \"TON\"}", true, "ListCatalog", "{\"keyword\":\"TON\"}", ""},
        {"Read", false, "", "", "Format: tool name followed by JSON"},
        {"Read {", true, "Read", "", "Invalid JSON arguments: "},
        {"Read\n{\"path\":\"PLC0/Main\"}", true, "Read", "{\"path\":\"PLC0/Main\"}", ""},
        {"Read {}", true, "Read", "{}", ""},
        {"Read [1, 2]", false, "Read", "", "Invalid JSON arguments: "},
        {"Re-ad {}", false, "Re-ad", "{}", ""},
        {"   ", false, "", "", "Input is empty."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ChartToolTestInput::looksLikeToolCommand(c.text), c.command);
        const ChartToolTestInput input = ChartToolTestInput::parse(c.text);
        if (*c.errorStart) {
            EXPECT_TRUE(input.error.startsWith(c.errorStart)) << input.error.toStdString();
        } else {
            EXPECT_EQ(input.error, QString());
            EXPECT_EQ(input.name, c.name);
            EXPECT_EQ(input.arguments, c.arguments);
        }
    }
}

// JSON is indented by four spaces with no line break at the end; text that does not parse passes
// through untouched.
TEST(ChatToolTestInput, JsonResultsAreIndentedOthersShownUnchanged)
{
    EXPECT_EQ(ChartToolTestInput::shownResult("{\"ok\":true}"), "{\n    \"ok\": true\n}");
    EXPECT_EQ(ChartToolTestInput::shownResult("plain words {"), "plain words {");
}
