/*
 * Checks the report on whether HMI pages can open one another and be left again. The helpers build
 * a digest that maps paths to screens, templates, project nav and runtime settings;
 * buildPageNavReport turns it into pages, edges and findings. Most cases go through missing(),
 * which also checks that the report and the caller's list hold the same findings. The expected
 * sentences are spelled out here in full, so a change of wording in the report has to be made in
 * cannotLeave and noWayBack as well.
 */
#include <agent/hooks/HmiPageNav.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

using namespace AgentV2;

namespace {

// Without a target the screenId key is left out, which suits prevScreen.
QJsonObject action(const QString &cmd, const QString &screenId = QString())
{
    QJsonObject a{{"event", "click"}, {"cmd", cmd}};
    if (!screenId.isEmpty())
        a.insert("screenId", screenId);
    return a;
}

// Takes any JSON value because actions may be a single object or an array; the tests use both
// forms.
QJsonObject button(const QJsonValue &actions)
{
    return {{"id", "b"}, {"type", "Button"}, {"actions", actions}};
}

// Items may be an array, a text such as "Main=main; Setup = setup", or null. With an empty array
// or null, the project nav is expected to step in.
QJsonObject menuBar(const QJsonValue &items)
{
    return {{"id", "menu"}, {"type", "menubar"}, {"props", QJsonObject{{"items", items}}}};
}

QJsonObject screen(const QString &kind, const QString &id, const QJsonArray &elements, const QString &templateId = QString())
{
    QJsonObject digest{{"kind", kind}, {"screenId", id}, {"elements", elements}};
    // Tests for null, not for empty: the default argument leaves the key out, while an empty
    // string would be written as a template id.
    if (!templateId.isNull())
        digest.insert("templateScreenId", templateId);
    return {{"kind", "screens"}, {"digest", digest}};
}

// Paths sort as the digest's members do: main before setup.
QJsonObject twoPages(const QJsonArray &mainElements, const QJsonArray &setupElements, const QString &mainTemplate = QString(),
                     const QString &setupTemplate = QString())
{
    // The kind is "page" in one entry and "Page" in the other, so both spellings have to count as
    // pages.
    return {{"P1/HMI/screens/main", screen("page", "main", mainElements, mainTemplate)},
            {"P1/HMI/screens/setup", screen("Page", "setup", setupElements, setupTemplate)}};
}

QStringList missing(const QJsonObject &digest)
{
    QStringList findings;
    const QJsonObject report = buildPageNavReport(digest, &findings);
    QStringList listed;
    for (const QJsonValue &value : report.value("missing").toArray())
        listed << value.toString();
    // The list starts empty here, so equality means that each finding went to both places, in the
    // same order.
    EXPECT_EQ(listed, findings) << "the report and the caller's list agree";
    return findings;
}

QString cannotLeave(const QString &page)
{
    return QStringLiteral("Page %1 cannot open another page. Add click gotoScreen or prevScreen, or a MenuBar on this page or "
                          "its template whose items (or the project nav, when items are empty) include another page.")
        .arg(page);
}

QString noWayBack(const QString &from, const QString &to)
{
    return QStringLiteral("Page %1 goes to %2, but %2 has no way back. Add click gotoScreen to %1, click prevScreen, or a "
                          "MenuBar on %2 whose items include %1.")
        .arg(from, to);
}

// Works on its own copy of the digest and adds a template named base and the project nav. A page
// gets the template's elements by naming base or through the default template.
QJsonObject withSections(QJsonObject digest, const QJsonArray &baseElements, const QJsonValue &navItems,
                         const QString &defaultTemplate = QString())
{
    digest.insert("P1/HMI/templates/base",
                  QJsonObject{{"kind", "templates"},
                              {"digest", QJsonObject{{"kind", "template"}, {"screenId", "base"}, {"elements", baseElements}}}});
    digest.insert("P1/HMI/nav", QJsonObject{{"kind", "nav"}, {"digest", QJsonObject{{"items", navItems}}}});
    // Without a default there is no runtime entry at all, and a page that names no template has
    // none.
    if (!defaultTemplate.isEmpty())
        digest.insert("P1/HMI/runtime",
                      QJsonObject{{"kind", "runtime"}, {"digest", QJsonObject{{"templateScreenId", defaultTemplate}}}});
    return digest;
}

} // namespace

TEST(PageNav, OnePageListsItsEdgesWithoutFindings)
{
    const QJsonObject digest{{"P1/HMI/screens/main", screen("page", "main", {button(action("gotoScreen", "alarmPopup"))})},
                             {"P1/HMI/screens/alarmPopup", screen("popup", "alarmPopup", {button(action("prevScreen"))})}};
    // Filled beforehand to show that a report which does not apply neither clears the caller's
    // list nor adds to it.
    QStringList findings{"earlier"};
    const QJsonObject report = buildPageNavReport(digest, &findings);
    // The popup is not a page, so one page remains and the rule does not apply. Its own prevScreen
    // gives no edge, but the jump from main to it is still listed.
    EXPECT_FALSE(report.value("applies").toBool(true));
    EXPECT_FALSE(report.contains("missing"));
    EXPECT_EQ(report.value("page_count").toInt(), 1);
    EXPECT_EQ(report.value("pages").toArray(), QJsonArray{"main"});
    EXPECT_EQ(report.value("edges").toArray(), (QJsonArray{QJsonObject{{"from", "main"}, {"to", "alarmPopup"}, {"cmd", "gotoScreen"}}}));
    EXPECT_EQ(findings, QStringList{"earlier"});
}

TEST(PageNav, EveryPageNeedsAWayOutAndBack)
{
    const QJsonArray toSetup{button(action("gotoScreen", "setup"))};
    const QJsonArray back{button(QJsonArray{action("prevScreen")})};
    const QJsonArray emptyMenu{menuBar(QJsonArray{})};
    // An entry may name its target by screenId or by id; the bare string is skipped.
    const QJsonArray projectNav{QJsonObject{{"screenId", "main"}}, QJsonObject{{"id", "setup"}}, "ignored"};
    struct NavCase
    {
        const char *title;
        QJsonObject digest;
        QStringList findings;
    };
    // In the first row setup has no actions, so it fails twice: as a target without a way back and
    // as a page that cannot leave. A single prevScreen on setup cures both. A jump to a popup, to
    // an unknown page or to itself gives main no way out, and as it links no second page, no way
    // back is asked for. "BASE" finds the template base, and "NoNe" works like "none", so case is
    // ignored there too.
    const QVector<NavCase> cases{
        {"main to setup without a way back", twoPages(toSetup, {}), {noWayBack("main", "setup"), cannotLeave("setup")}},
        {"setup goes back with prevScreen", twoPages(toSetup, back), {}},
        {"a template MenuBar with the project nav",
         withSections(twoPages({}, {}, "base", "BASE"), emptyMenu, projectNav), {}},
        {"the default template serves an empty template id",
         withSections(twoPages({}, {}), emptyMenu, projectNav, "base"), {}},
        {"\"-\" and \"none\" turn the default template off",
         withSections(twoPages({}, {}, "-", "NoNe"), emptyMenu, projectNav, "base"), {cannotLeave("main"), cannotLeave("setup")}},
        {"label=value items as text", twoPages({menuBar("Main=main; Setup = setup")}, {menuBar("main,setup")}), {}},
        {"buttons on a template do not count",
         withSections(twoPages({}, {}, "base", "base"), {button(action("gotoScreen", "setup"))}, QJsonArray{}),
         {cannotLeave("main"), cannotLeave("setup")}},
        {"a jump to a popup", twoPages({button(action("gotoScreen", "popup"))}, back), {cannotLeave("main")}},
        {"a page outside the digest",
         twoPages({button(action("gotoScreen", "trend"))}, back), {cannotLeave("main")}},
        {"a self-jump", twoPages({button(action("gotoScreen", "main"))}, back), {cannotLeave("main")}},
        {"targets ignore case", twoPages({button(action("gotoScreen", "Setup"))}, {button(action("gotoScreen", "MAIN"))}), {}},
    };
    for (const NavCase &c : cases) {
        SCOPED_TRACE(c.title);
        // Compares the order as well as the texts.
        EXPECT_EQ(missing(c.digest), c.findings);
    }
}

TEST(PageNav, TheGraphShowsEveryKindOfEdge)
{
    // Main has the same jump twice and a template menu without items, which falls back to the
    // project nav, where "main" and "Main" count as one. Setup turns the template off with "-", so
    // the menu adds no edge to it.
    const QJsonObject digest = withSections(
        twoPages({button(QJsonArray{action("gotoScreen", "setup"), action("gotoScreen", "setup")})},
                 {button(action("PREVSCREEN"))}, "base", "-"),
        {menuBar(QJsonValue())}, QJsonArray{QJsonObject{{"screenId", "main"}}, QJsonObject{{"screenId", "Main"}}});
    const QJsonObject report = buildPageNavReport(digest);
    EXPECT_EQ(report.value("nav_items").toArray(), QJsonArray{"main"});
    // The double jump gives one edge. The menu's link from main to itself is listed, though a
    // self-link is no way out. "PREVSCREEN" is reported in its usual spelling and has no "to",
    // since its target is not fixed.
    EXPECT_EQ(report.value("edges").toArray(),
              (QJsonArray{QJsonObject{{"from", "main"}, {"to", "setup"}, {"cmd", "gotoScreen"}},
                          QJsonObject{{"from", "main"}, {"to", "main"}, {"cmd", "nav"}},
                          QJsonObject{{"from", "setup"}, {"cmd", "prevScreen"}}}));
    EXPECT_TRUE(report.value("missing").toArray().isEmpty());
    EXPECT_TRUE(report.value("applies").toBool());
    // Commas and semicolons both separate entries, and blanks are trimmed. "A = a" gives the part
    // after the sign, while "b" has no sign and is itself the target.
    EXPECT_EQ(navTargetIds(QJsonValue(" A = a , = x ; b ; c= ")), (QStringList{"a", "= x", "b"}))
        << "a leading \"=\" keeps the whole entry; an empty value gives no target";
}
