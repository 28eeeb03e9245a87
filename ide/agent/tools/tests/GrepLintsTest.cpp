/*
 * Checks the Grep and ReadLints tools against the fixture project, through call(). The tests set
 * the text of the Motor and Valve blocks, or create an HMI screen with the Write tool, and then
 * compare matches, diagnostics and verdicts. Screens have to be written successfully before they
 * are searched or linted, so those writes are asserted. The last test also switches the HMI
 * library's translator, which is state shared beyond the fixture and is put back by a guard
 * object.
 */
#include "ProjectToolsFixture.h"

#include <hardware/modbus/ModbusFrames.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <tavrel/HmiDllResources.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>

#include <QElapsedTimer>

#include <PrintQt.h>

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class GrepLints : public ProjectToolsFixture
{
};

TEST_F(GrepLints, GrepFindsLinesByWordOrExpressionWithinItsLimits)
{
    struct Case
    {
        QJsonObject arguments;
        const char *error;
        int matches;
    };
    // A single space is a valid pattern and is not trimmed away: four lines of Motor contain one.
    // The broken expression "(" is reported where there is text to search, but under a path
    // without content the answer is simply empty. Matching ignores case unless case_insensitive is
    // false, so "ton" finds TON in one case and nothing in the next.
    const Case cases[] = {
        {{{"pattern", " "}, {"path", "PLC_0/FB/Motor"}}, "", 4},
        {{{"pattern", "("}, {"regex", true}, {"path", "PLC_0/FB"}}, "invalid_regex", 0},
        {{{"pattern", "("}, {"regex", true}, {"path", "PLC_0/Nothing"}}, "", 0},
        {{{"pattern", "ton"}, {"path", "PLC_0/FB/Motor"}}, "", 1},
        {{{"pattern", "ton"}, {"path", "PLC_0/FB/Motor"}, {"case_insensitive", false}}, "", 0},
        {{{"pattern", "T#\\d+s"}, {"regex", true}}, "", 1},
        {{{"pattern", QString(1001, 'a')}}, "pattern_too_long", 0},
    };
    for (const Case &c : cases) {
        const QJsonObject answer = call("Grep", c.arguments);
        // Cut to 80 characters because one pattern is 1001 characters long.
        SCOPED_TRACE(compactJson(c.arguments).left(80).toStdString());
        // A missing error key reads as an empty string, so "" in the table stands for an answer
        // without an error.
        EXPECT_EQ(answer.value("error").toString(), c.error) << compactJson(answer).toStdString();
        EXPECT_EQ(answer.value("match_count").toInt(), c.matches);
    }
    const QJsonObject ton = call("Grep", {{"pattern", "TON"}});
    ASSERT_EQ(ton.value("match_count").toInt(), 1);
    // The text is trimmed, but the column counts in the untrimmed line: TON is at column 9 of
    // "delay : TON;", and the 4 characters of indentation make it 13. Lines and columns count from
    // 1.
    EXPECT_EQ(ton.value("matches").toArray().at(0).toObject(),
              QJsonObject({{"path", "PLC_0/FB/Motor"}, {"line", 4}, {"column", 13}, {"text", "delay : TON;"}}));

    valve->text = "ab ab";
    const QJsonObject twice = call("Grep", {{"pattern", "ab"}, {"path", "PLC_0/FB/Valve"}});
    // Matches are counted by line: the second "ab" on the same line adds nothing, and the column
    // is that of the first.
    EXPECT_EQ(twice.value("match_count").toInt(), 1);
    EXPECT_EQ(twice.value("matches").toArray().at(0).toObject().value("column").toInt(), 1);

    QStringList many;
    for (int i = 0; i < 300; ++i)
        many << "x := x + 1;";
    motor->text = many.join('\n');
    // 300 lines match, and the answer stops at 200 when no limit is given.
    EXPECT_EQ(call("Grep", {{"pattern", "x"}}).value("match_count").toInt(), 200);

    // "PLC_01" begins with the characters "PLC_0", so the check below compares with "PLC_0/",
    // slash included.
    PLC_Project *tenth = addPlc(*project, "PLC_01");
    addTextBlock(tenth->getFBs(), "Other", "st", "x := 1;");
    const QJsonObject scoped = call("Grep", {{"pattern", "x"}, {"path", "plc_0"}});
    for (const QJsonValue &match : scoped.value("matches").toArray())
        EXPECT_TRUE(match.toObject().value("path").toString().startsWith("PLC_0/"));
    EXPECT_EQ(scoped.value("resolved_path").toString(), "PLC_0");
}

TEST_F(GrepLints, ACatastrophicPatternEndsWithinItsBudget)
{
    // The "!" keeps "$" from matching after the letters, so a backtracking engine tries the ways
    // to split 40 letters among the nested repeats, about 2^39 of them. Without a budget the call
    // would not return in any useful time.
    motor->text = QString(40, 'a') + "!";
    QElapsedTimer clock;
    clock.start();
    const QJsonObject answer = call("Grep", {{"pattern", "(a+)+$"}, {"regex", true}});
    EXPECT_EQ(answer.value("error").toString(), "search_budget_exceeded");
    // Milliseconds of wall-clock time, a generous bound that still tells a stopped search from a
    // runaway one.
    EXPECT_LT(clock.elapsed(), 5000);
}

// A screen is searched in its whole content, elements and their texts included, not in its index view.
TEST_F(GrepLints, GrepSearchesTheElementsOfAnHmiScreen)
{
    const QJsonArray elements{QJsonObject{{"id", "fill"},
                                          {"type", "Label"},
                                          {"x", 10}, {"y", 10}, {"w", 200}, {"h", 30},
                                          {"props", QJsonObject{{"text", "Tank fill level"}}}}};
    const QJsonObject written =
        call("Write", {{"path", "PLC_0/HMI/screens/Home"},
                       {"content", QJsonObject{{"screenId", "Home"}, {"kind", "page"}, {"width", 800}, {"height", 480},
                                               {"elements", elements}}}});
    // Asserted, so that a refused write is not mistaken for a search that finds nothing.
    ASSERT_TRUE(written.value("ok").toBool()) << compactJson(written).toStdString();
    const QJsonObject found = call("Grep", {{"pattern", "Tank fill level"}, {"path", "PLC_0/HMI"}});
    EXPECT_EQ(found.value("match_count").toInt(), 1) << compactJson(found).toStdString();
}

TEST_F(GrepLints, ReadLintsVerdictsTargetsAndHmiAreas)
{
    motor->text = "a := 1; (* WARN unused *)";
    struct Case
    {
        QJsonObject arguments;
        bool ok;
    };
    // The same warning is reported in each of the three cases. It leaves the verdict ok with and
    // without build, and turns it to false when strict is added to build.
    for (const Case &c : {Case{{{"path", "PLC_0/FB/Motor"}}, true}, Case{{{"path", "PLC_0/FB/Motor"}, {"build", true}}, true},
                          Case{{{"path", "PLC_0/FB/Motor"}, {"build", true}, {"strict", true}}, false}}) {
        const QJsonObject answer = call("ReadLints", c.arguments);
        EXPECT_EQ(answer.value("ok").toBool(), c.ok) << compactJson(answer).toStdString();
        EXPECT_EQ(answer.value("diagnostics").toArray().size(), 1);
    }
    valve->text = "ERR broken";
    // Without a path the lint covers the whole project, so checked has to equal the number of tool
    // paths.
    const QJsonObject all = call("ReadLints", {});
    EXPECT_FALSE(all.value("ok").toBool());
    EXPECT_EQ(all.value("checked").toInt(), project->allToolPaths().size());
    // Motor's warning, Valve's error and the two empty user types the project starts with.
    EXPECT_EQ(all.value("issues_in").toInt(), 4) << compactJson(all).toStdString();

    const QJsonObject nothing = call("ReadLints", {{"path", "PLC_0/Nothing"}});
    EXPECT_EQ(nothing.value("message").toString(), "No lint targets under path: PLC_0/Nothing");
    const QJsonObject unsupported = call("ReadLints", {{"path", modbus->fullPath(true)}});
    // The default of true makes the check fail when the key is missing, not just when it is true.
    EXPECT_FALSE(unsupported.value("lint_supported").toBool(true)) << compactJson(unsupported).toStdString();

    const QJsonObject scope = call("ReadLints", {{"path", "plc_0/fb"}});
    EXPECT_EQ(scope.value("scope_prefix").toString(), "PLC_0/FB");
    // Motor and Valve; the folder itself is not counted.
    EXPECT_EQ(scope.value("checked").toInt(), 2);
}

// The assistant's lint of a screen and the refusal of its write name the element of each finding, under the
// Chinese catalogue as under the English one.
TEST_F(GrepLints, AnHmiScreensFindingsNameTheirElementUnderEitherCatalogue)
{
    // A guard that switches back to catalogue 0 when the test is left, also when an ASSERT returns
    // early. Later tests would otherwise see translated messages.
    struct English
    {
        ~English() { hmiDllInstallTranslator(0); }
    } english;
    const auto elementNaming = [](const QJsonObject &answer, const QString &part) {
        for (const QJsonValue &entry : answer.value("diagnostics").toArray()) {
            if (entry.toObject().value("message").toString().contains(part))
                return entry.toObject().value("element_id").toString();
        }
        return QStringLiteral("<none>");
    };
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(hmiDllInstallTranslator(language));
        // Home0 and Home1: each round creates its own screen, so the second does not depend on
        // what the first left behind.
        const QString screen = QStringLiteral("Home%1").arg(language);
        const QString path = QStringLiteral("PLC_0/HMI/screens/") + screen;
        const QJsonArray elements{QJsonObject{{"id", "Shown"},
                                              {"type", "Label"},
                                              {"x", 10}, {"y", 10}, {"w", 200}, {"h", 30},
                                              {"props", QJsonObject{{"textKey", "missing.key"}}}}};
        const QJsonObject written =
            call("Write", {{"path", path},
                           {"content", QJsonObject{{"screenId", screen}, {"kind", "page"}, {"width", 800},
                                                   {"height", 480}, {"elements", elements}}}});
        // A text key that does not exist is no reason to refuse the write; the lint reports it
        // afterwards.
        ASSERT_TRUE(written.value("ok").toBool()) << compactJson(written).toStdString();
        const QJsonObject lint = call("ReadLints", {{"path", path}});
        EXPECT_EQ(elementNaming(lint, "missing.key"), QStringLiteral("Shown")) << compactJson(lint).toStdString();

        const QJsonArray going{QJsonObject{
            {"id", "Go"}, {"type", "Button"}, {"x", 10}, {"y", 60}, {"w", 80}, {"h", 30},
            {"props", QJsonObject{{"text", "Go"}}},
            {"actions", QJsonArray{QJsonObject{{"event", "click"}, {"cmd", "gotoScreen"}, {"screenId", "Nowhere"}}}}}};
        // The upsert passes just the new button. Its jump to a screen that does not exist makes
        // the write fail, and the finding is in the refusal's own diagnostics, without a call to
        // ReadLints.
        const QJsonObject refused =
            call("Write", {{"path", path}, {"upsert", true}, {"content", QJsonObject{{"elements", going}}}});
        EXPECT_FALSE(refused.value("ok").toBool());
        EXPECT_EQ(elementNaming(refused, "Nowhere"), QStringLiteral("Go")) << compactJson(refused).toStdString();
    }
}

} // namespace
