/*
 * Pins down how the chat turns an assistant's reply and its plan texts into the HTML a Qt text
 * widget shows. Most checks compare exact fragments, inline styles included, so a change of colour
 * or margin in the renderer has to be made here as well. The first two tests run tables of cases
 * through the markdown renderer and through the check that decides whether a reply needs it. The
 * others cover image paths, plan blocks and finally a whole reply loaded into a real browser
 * widget. No test depends on another or on their order.
 */
#include <agent/chat/ChartRichRenderer.h>

#include <PrintQt.h>
#include <TestScreenshots.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextBrowser>
#include <QUrl>

using namespace ChartRichRenderer;

namespace {

// One row of the table: the reply is rendered once, then each `contains` must occur and no
// `absent` may. The defaults at the end let a row stop after `absent`, which leaves the count
// unchecked.
struct RenderCase
{
    const char *name;
    QString reply;
    QStringList contains;
    QStringList absent;
    int count = -1;          // times `counted` occurs, when >= 0
    QString counted = {};
};

TEST(ChatRenderer, RepliesBecomeTheirHtmlFragments)
{
    // The exact opening tag of a plain paragraph. Joined as p + "first</p>" + p + "second</p>", it
    // also proves that nothing stands between two blocks. The unclosed fence row spells the same
    // tag out, so both change together.
    const QString p = QStringLiteral("<p style=\"margin:4px 0;line-height:140%;\">");
    // Tables take their width from the header: with three columns, a row of five cells keeps 1, 2,
    // 3 and drops 4 and 5, while a row of one cell gets two empty ones. The link text "50%1 done"
    // holds a QString::arg placeholder, which would be replaced if the text went through a later
    // arg() call.
    const RenderCase cases[] = {
        {"two marks", "## Title", {"font-size:16px;font-weight:600;color:#1a1a1a;\">Title</p>"}, {}},
        {"three marks", "### Sub", {"font-size:14px;"}, {}},
        {"four marks", "#### Sub", {"font-size:14px;"}, {}},
        {"five marks", "##### Deep", {p + "##### Deep</p>"}, {"font-size:"}},
        {"two lines two paragraphs", "first\nsecond", {p + "first</p>" + p + "second</p>"}, {}},
        {"blank splits a list", "- a\n\n- b", {}, {}, 2, "<ul "},
        {"bullet then number", "- a\n1. b",
         {"<ul style=\"margin:4px 0 4px 0;\"><li>a</li></ul><ol style=\"margin:4px 0 4px 0;\"><li>b</li></ol>"}, {}},
        {"ideographic comma", QString::fromUtf8("1\u3001 first"), {"<ol", "<li>first</li>"}, {}},
        {"parenthesis", "2) second", {"<ol", "<li>second</li>"}, {}},
        {"wide row cut to header", "| a | b | c |\n|---|---|---|\n| 1 | 2 | 3 | 4 | 5 |", {"<td style=\"padding:4px 8px;\">3</td></tr>"},
         {">4<", ">5<"}, 3, "<td "},
        {"short row padded", "| a | b | c |\n| --- | --- | --- |\n| only |",
         {"<tr><td style=\"padding:4px 8px;\">only</td><td style=\"padding:4px 8px;\"></td>"
          "<td style=\"padding:4px 8px;\"></td></tr>"}, {}},
        {"second row tinted", "|h|k|\n|--|--|\n|1|2|\n|3|4|", {"<tr bgcolor=\"#fafbfc\"><td style=\"padding:4px 8px;\">3"}, {}},
        {"table ends at a line without bar", "| a | b |\n|---|---|\n| 1 | 2 |\nafter", {"</table>" + p + "after</p>"}, {}},
        {"table ends at a blank line", "| a | b |\n|---|---|\n| 1 | 2 |\n   \n| x |", {"</table>" + p + "| x |</p>"}, {}},
        {"unclosed fence", "text\n```cpp\nif (a < b)\n  go();", {"<pre ", ">if (a &lt; b)\n  go();</pre>"}, {"<p style=\"margin:4px 0;line-height:140%;\">  go"}},
        {"fence of any language", "```corvid-flow\n{}\n```\nafter", {">{}</pre>" + p + "after</p>"}, {}},
        {"missing relative image", "![](pics/none.png)", {"<span style=\"color:#999;\">[Missing image: pics/none.png]</span>"}, {"<img"}},
        {"missing image names its alt text", "![Wiring](pics/none.png)", {"[Missing image: Wiring]"}, {}},
        {"https image with caption", "![Panel](https://example.invalid/p.png)",
         {"<img src=\"https://example.invalid/p.png\" style=\"max-width:100%;\" /><br><span style=\"color:#888;font-size:12px;\">Panel</span>"}, {}},
        {"link text stays literal", "[50%1 done](https://x.invalid/a)",
         {"<a href=\"https://x.invalid/a\" style=\"color:#005fb8;text-decoration:underline;\">50%1 done</a>"}, {}},
        {"code span and bold", "use `Read` and **bold**", {"<code style=\"background-color:#f0f0f0;", ">Read</code>", "<b>bold</b>"}, {}},
        {"escaped text", "a < b & \"c\"", {"a &lt; b &amp; &quot;c&quot;"}, {}},
        {"rule", "---", {"<hr/>"}, {}},
    };
    // The expectations don't abort, so one run reports every broken row, each with its name and
    // full HTML.
    for (const RenderCase &c : cases) {
        const QString html = markdownToHtml(c.reply);
        for (const QString &part : c.contains)
            EXPECT_TRUE(html.contains(part)) << c.name << "\n" << html.toStdString();
        for (const QString &part : c.absent)
            EXPECT_FALSE(html.contains(part)) << c.name << "\n" << html.toStdString();
        if (c.count >= 0) {
            EXPECT_EQ(html.count(c.counted), c.count) << c.name << "\n" << html.toStdString();
        }
    }
    EXPECT_TRUE(markdownToHtml(QString()).isEmpty());
}

// Rich is narrower than renderable: lists, code spans and a rule alone stay plain although the
// renderer handles them. Bold must close on its own line, a table needs its separator line, and a
// fence counts even when unclosed. Call graph JSON inside a sentence counts, but the mere words do
// not.
TEST(ChatRenderer, OnlyRepliesWithMarkupAreRich)
{
    const struct
    {
        const char *reply;
        bool rich;
    } cases[] = {
        {"- one\n- two\n1. three", false},
        {"- one\n- **two**", true},
        {"plain `code` only\n---", false},
        {"see [the manual](manual://chunk/m.1)", true},
        {"## Heading", true},
        {"text\n```\ncode", true},
        {"a | b\n--|--", true},
        {"a | b\nno separator", false},
        {"**across\nlines**", false},
        {"calls {\"nodes\":[{\"id\":\"Main\"}],\"type\":\"call_graph\"} each cycle", true},
        {"the \"nodes\" of a call_graph", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(looksLikeMarkdown(QString::fromUtf8(c.reply)), c.rich) << c.reply;
}

TEST(ChatRenderer, ManualImagesResolveToExistingFiles)
{
    // The picture must really exist, because a path without a file resolves to an empty string.
    // The folder and its content go when the test ends.
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QImage(4, 4, QImage::Format_RGB32).save(png);
    // Blanks before the prefix and after its colon are dropped before the path is looked up.
    EXPECT_EQ(resolveManualImage(" manualimg: " + png), QUrl::fromLocalFile(png).toString());
    EXPECT_TRUE(resolveManualImage("manualimg:   ").isEmpty());
    EXPECT_TRUE(resolveManualImage(dir.filePath("none.png")).isEmpty());
    // A bare path works without the prefix too, and the reply then carries it as a file URL.
    EXPECT_TRUE(markdownToHtml("![x](" + png + ")").contains("<img src=\"" + QUrl::fromLocalFile(png).toString()));
}

TEST(ChatRenderer, PlanTextsBecomeTintedBlocks)
{
    // One line for each treatment: a title, a finished step, the current step with characters to
    // escape, a line whose mark is not styled as a step, and a free note.
    const QString progress = QString::fromUtf8("Plan progress\n\u2713 1. Hardware\n\u25cf 2. Write <Main>\n\u23f8 3. paused\nnote");
    const QString html = renderPlanProgressHtml(progress);
    EXPECT_TRUE(html.startsWith("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"10\" style=\"background-color:#f2f7ff;"));
    EXPECT_TRUE(html.contains(QString::fromUtf8("font-weight:600;color:#005fb8;\">\xf0\x9f\x93\x8b Plan progress</p>")));
    // A step is split into mark, number and text, each in its own span.
    EXPECT_TRUE(html.contains(QString::fromUtf8("<span style=\"color:#16a34a;font-weight:bold;\">\u2713</span> "
                                                "<span style=\"color:#555;\">1.</span> <span style=\"color:#222;\">Hardware</span>")));
    EXPECT_TRUE(html.contains("<span style=\"color:#005fb8;font-weight:600;\">Write &lt;Main&gt;</span>"));
    // The paused line stays whole in the grey of a note, its mark and number not split off.
    EXPECT_TRUE(html.contains(QString::fromUtf8("color:#666;font-size:13px;\">\u23f8 3. paused</p>")));
    EXPECT_TRUE(html.contains("color:#666;font-size:13px;\">note</p>"));

    // A title alone makes a plan block, but an execution plan also needs a step line. Leading
    // blanks and a suffix such as "(3 steps)" are accepted; a lower-case title is not.
    EXPECT_FALSE(isExecutionPlanText("Execution plan\nnothing to do"));
    EXPECT_TRUE(isPlanBlockText("Execution plan\nnothing to do"));
    EXPECT_TRUE(isExecutionPlanText(QString::fromUtf8("  Execution plan (3 steps)\n\u25cb 1. a")));
    EXPECT_FALSE(isPlanBlockText("execution plan"));
    EXPECT_EQ(planStepColor(QString::fromUtf8("\u21b7")), "#b45309");
    // An unknown mark falls back to grey.
    EXPECT_EQ(planStepColor("?"), "#9aa4b2");
}

TEST(ChatRenderer, ARenderedReplyShowsInABrowser)
{
    // Blocks follow each other without blank lines where that is hardest: bullets run into
    // numbers, and a row one cell short runs into a fence.
    const QString reply = QString::fromUtf8(
        "## Motor start\nThe **Main** block now calls `MotorCtl`:\n- start with I0.0\n- stop with I0.1\n"
        "1. compile\n2) download\n\n| Variable | Address | Comment |\n|---|---|---|\n| Start | I0.0 | push button |\n"
        "| Stop | I0.1 |\n```st\nIF Start AND NOT Stop THEN Run := TRUE; END_IF\n```\n"
        "See [the manual](manual://Software_Manual/intro.html).\n![](pics/none.png)");
    ASSERT_TRUE(looksLikeMarkdown(reply));
    QTextBrowser browser;
    // Otherwise a click on a link would make the browser load its target in place of the reply.
    browser.setOpenLinks(false);
    browser.resize(560, 520);
    browser.setHtml(markdownToHtml(reply));
    browser.show();
    // Read back as plain text, this shows that Qt's own HTML parser kept the heading and the
    // fenced code.
    EXPECT_TRUE(browser.toPlainText().contains("Motor start"));
    EXPECT_TRUE(browser.toPlainText().contains("IF Start AND NOT Stop"));
    QuorvantisTest::keepScreenshot(&browser, "chat/rendered-reply.png");
    QTextBrowser plan;
    plan.resize(420, 200);
    plan.setHtml(renderPlanProgressHtml(QString::fromUtf8("Plan progress\n\u2713 1. Hardware\n\u25cf 2. Write Main\n\u25cb 3. Compile")));
    plan.show();
    QuorvantisTest::keepScreenshot(&plan, "chat/plan-progress.png");
}

} // namespace
