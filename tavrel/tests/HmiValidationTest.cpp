// The project review: one table of small projects and the lines each must
// (and must not) produce, every line in its exact form.

#include "TestJson.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <tavrel/HmiDllResources.h>
#include <tavrel/model/HmiScreenWrite.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Props come as JSON text, "{}" when the row has nothing to say about them. Ids and types pass
// through QLatin1String, so they must stay Latin-1; fields not set here keep HmiElement's
// defaults.
HmiElement el(const char *id, const char *type, const char *props = "{}")
{
    HmiElement e;
    e.id = QLatin1String(id);
    e.type = QLatin1String(type);
    e.props = jsonObject(props);
    return e;
}

// Takes the element by value and returns it with one binding more, so calls can be nested around
// el(). The last two strings of the binding stay null.
HmiElement withBinding(HmiElement e, const char *prop, const char *var)
{
    e.bindings.append({QLatin1String(prop), QLatin1String(var), QString(), QString()});
    return e;
}

// Appends one action and returns the element, so it nests like withBinding. The event defaults to
// click, so only a row about another event has to name it; the default value is a JSON null,
// meaning no value is embedded.
HmiElement withAction(HmiElement e, const char *cmd, const char *var = "", const QJsonValue &value = QJsonValue(),
                      const char *event = "click", const char *screen = "")
{
    HmiAction a;
    a.event = QLatin1String(event);
    a.cmd = QLatin1String(cmd);
    a.var = QLatin1String(var);
    a.value = value;
    a.screenId = QLatin1String(screen);
    e.actions.append(a);
    return e;
}

// The white default background matters to the contrast rule: a label without a colour of its own
// is reported against #ffffff. Rows about other rules may therefore produce such lines too, and
// the table lets them pass unlisted.
HmiDocument doc(const char *id, const QVector<HmiElement> &elements, const char *background = "#ffffff")
{
    HmiDocument d;
    d.screenId = QLatin1String(id);
    d.background = QLatin1String(background);
    d.elements = elements;
    return d;
}

// A store with the given screens, all of them in the index.
HmiProjectStore project(const QVector<HmiDocument> &screens)
{
    HmiProjectStore s;
    for (const HmiDocument &d : screens) {
        // A screen has to be entered twice, in the index and in the documents under the same id.
        // Two documents with one id would leave two index entries but a single document, since
        // insert replaces the earlier one.
        hmiTestContent(s).index.screens.append({d.screenId, QString()});
        hmiTestContent(s).documents.insert(d.screenId, d);
    }
    return s;
}

// The user can log in because pinHash is filled; the plain pin field stays empty. Rows that need a
// user without a usable PIN build an HmiUser by hand instead.
HmiUser pinUser(const char *id, int level)
{
    HmiUser u;
    u.id = u.name = QLatin1String(id);
    u.level = level;
    u.pinHash = hmiMakeSecretHash(QStringLiteral("1234"));
    return u;
}

// An empty connection or address is passed on as it is, which is how the tag row makes its faulty
// tags. The kind keeps its default; the row sets it to internal where it wants a tag that needs no
// connection.
HmiTag plcTag(const char *id, const char *connection, const char *address)
{
    HmiTag t;
    t.id = QLatin1String(id);
    t.connectionId = QLatin1String(connection);
    t.address = QLatin1String(address);
    return t;
}

// The picture has one addressable node, "bar". The Scene row points drivers at it and at "ghost",
// which is not in it.
const char kSvg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100"><rect id="bar" x="0" y="0" width="10" height="50"/></svg>)";

} // namespace

// Each row builds its own store, and all rows share the known variables and types below. Expected
// lines are compared whole and counted, unwanted ones are searched as parts of a line, and
// anything else the store yields is ignored. A row therefore lists only the findings it is about.
TEST(HmiValidation, FindingsTable)
{
    // The spelling is part of the test: "motor_1" must not satisfy a binding to "Motor_1", and
    // "Line1_Speed" is what the Scene row gets by joining the prefix "Line1_" and the driver
    // variable "Speed".
    const QStringList knownVars{"motor_1", "Line1_Speed", "x", "Level"};
    // "Widget" has to stay out of this list, as a row expects it to be unknown. "Label" in this
    // spelling must also accept the type "label".
    const QStringList knownTypes{"Button", "Label", "Numeric", "Image", "MenuBar", "Trend", "Scene", "Rectangle", "LoginPanel",
                                 "AlarmBanner", "RecipePanel", "ImageButton"};
    struct Case
    {
        const char *name;
        // Called once by the loop at the end, so a store exists only while its own row is checked
        // and no row can change another's.
        std::function<HmiProjectStore()> make;
        // A line given twice must be produced at least twice, as in the row with two missing ids.
        QStringList lines;
        // Parts of lines, not whole ones: "(element r1)" rules out every finding that names r1 in
        // that form. A part must not occur in one of the row's expected lines, or the row fails.
        QStringList absent;
    };
    const Case cases[] = {
        {"duplicate ids on one screen, not across screens",
         [] {
             return project({doc("main", {el("a", "Label"), el("a", "Label")}), doc("other", {el("a", "Label")})});
         },
         {"main: duplicate element id a"},
         {"other: duplicate element id a"}},
        {"two missing ids",
         [] { return project({doc("main", {el("", "Label"), el("", "Label")})}); },
         {"main: element is missing id", "main: element is missing id"},
         {"main: duplicate element id "}},
        {"names of variables are exact, types ignore case",
         [] {
             // The variable differs from the known motor_1 only in its capital and is reported;
             // the type "label" differs from Label only in case and is not.
             return project({doc("main", {withBinding(el("l1", "label"), "text", "Motor_1"), el("w1", "Widget")})});
         },
         {"main: unknown variable Motor_1 (element l1)", "main: unknown component type Widget (element w1)"},
         {"main: unknown component type label (element l1)"}},
        {"a blank VALUE binding",
         [] { return project({doc("main", {withBinding(el("n1", "Numeric"), "VALUE", "  ")})}); },
         {"main: BIND-001 requires binding \"value\" (element n1)"},
         {}},
        {"unknown commands with their hints; a login action is a click action",
         [] {
             // b1 does have a click action, but with an unknown command, and is still expected to
             // lack one: an unknown command does not count. b4's login counts although its event
             // is "press". b2 and b3 differ from b1 in having a hint towards the right command.
             return project({doc("main", {withAction(el("b1", "Button"), "hide"), withAction(el("b2", "Button"), "setValue", "x"),
                                          withAction(el("b3", "Button"), "navigateTo"),
                                          withAction(el("b4", "Button"), "login", "", QJsonValue(), "press")})});
         },
         {"main: ACT-002 unknown action cmd \"hide\" (element b1)",
          "main: ACT-002 unknown action cmd \"setValue\" (did you mean \"write\"?) (element b2)",
          "main: ACT-002 unknown action cmd \"navigateTo\" (did you mean \"gotoScreen\"?) (element b3)",
          "main: ACT-001 requires a click action (element b1)"},
         {"main: ACT-001 requires a click action (element b4)"}},
        {"dual-state images",
         [] {
             // Only differing pictures make an image dual-state. i1 has a.png for both on and off
             // and needs no "active" binding; i2 has a.png and b.png and does. The store holds no
             // assets, so the names are reported as unknown as well.
             return project({doc("main", {el("i1", "Image", R"({"src": "a.png", "imageOn": "a.png", "imageOff": "a.png"})"),
                                          el("i2", "Image", R"({"src": "a.png", "imageOn": "a.png", "imageOff": "b.png"})")})});
         },
         {"main: BIND-002 dual-state images require binding \"active\" (element i2)",
          "main: SRC-001 unknown src a.png (element i1)", "main: SRC-005 unknown imageOff b.png (element i2)"},
         {"main: BIND-002 dual-state images require binding \"active\" (element i1)"}},
        {"a MenuBar without items uses the navigation; items name their targets",
         [] {
             // m1 has no items and falls back to the project's navigation. In m2's text
             // "Home=main" gives a label and a target, while "Setup" without an equals sign is its
             // own target, so it is reported as a missing screen.
             HmiProjectStore s = project({doc("main", {el("m1", "MenuBar"), el("m2", "MenuBar", R"({"items": "Home=main;Setup"})")})});
             // The entry "Gone" is reported twice: once for m1, which shows the navigation, and
             // once for the navigation item itself.
             hmiTestContent(s).nav.items = {{QStringLiteral("Home"), QStringLiteral("main")}, {QStringLiteral("Gone"), QStringLiteral("gone")}};
             return s;
         },
         {"main: gotoScreen target gone does not exist (element m1)", "main: gotoScreen target Setup does not exist (element m2)",
          "Nav item Gone: screen gone does not exist"},
         {"main: ACT-001 requires navigation items (element m1)", "main: gotoScreen target main does not exist (element m2)"}},
        {"a trend without pens fed by the pens text",
         [] {
             // t1's "TR" finds the trend "tr" because ids of trends ignore case. That trend has no
             // pens, but the text "x=#f00" binds the known variable x, which is enough. t2 has
             // neither and gets both lines.
             HmiProjectStore s = project({doc("main", {el("t1", "Trend", R"({"trendId": "TR", "pens": "x=#f00"})"),
                                                      el("t2", "Trend", R"({"trendId": "nope"})")})});
             // The pens are left empty on purpose for the row: with one here, t1 would no longer
             // depend on its pens text.
             HmiTrendDef trend;
             trend.id = QStringLiteral("tr");
             hmiTestContent(s).trends = {trend};
             return s;
         },
         {"main: unknown trend nope (element t2)",
          "main: SRC-003 requires props.trendId (trends leaf with pens) or props.pens VAR=color bound to existing variables (element t2)"},
         {"main: SRC-003 requires props.trendId (trends leaf with pens) or props.pens VAR=color bound to existing variables (element t1)"}},
        {"colour texts",
         [] {
             // In r1, "#abcd" has four digits, "#12345g" a letter that is no hex digit and "#" no
             // digits at all; "#A0B1C2" shows that capitals are accepted. In r2 the colour is the
             // third part of a range, so "red" is looked up as a theme token, and the part after
             // "=" in a pen. The pen "T2" has no colour and must not be taken for a token.
             return project({doc("main",
                                 {el("r1", "Rectangle", R"({"background": "#abcd", "stroke": "#12345g", "color": "#", "colorOn": "#A0B1C2"})"),
                                  el("r2", "Rectangle", R"({"ranges": "0,50,#00ff00;50,100,red", "pens": "T1=#f0g,T2"})")},
                                 "#ggg")});
         },
         {"main: HEX-001 invalid hex color #ggg, use #RGB or #RRGGBB (element screen)",
          "main: HEX-001 invalid hex color #abcd, use #RGB or #RRGGBB (element r1)",
          "main: HEX-001 invalid hex color #12345g, use #RGB or #RRGGBB (element r1)",
          "main: HEX-001 invalid hex color #, use #RGB or #RRGGBB (element r1)",
          "main: TOK-002 unknown theme token red (element r2)", "main: HEX-001 invalid hex color #f0g, use #RGB or #RRGGBB (element r2)"},
         {"main: HEX-001 invalid hex color #A0B1C2, use #RGB or #RRGGBB (element r1)", "main: TOK-002 unknown theme token T2 (element r2)"}},
        {"contrast",
         [] {
             // The ratio agrees with relative luminance: #777777 is about 0.1845 and #888888 about
             // 0.2462, so (0.2462 + 0.05) / (0.1845 + 0.05) gives 1.26. l2, black on white,
             // passes. b1 also sets black on white, yet its line names fg=text, so a Button's
             // "color" is not what is compared. The Rectangle has no text to judge.
             return project({doc("grey", {el("l1", "Label", R"({"color": "#777777"})")}, "#888888"),
                             doc("main", {el("l2", "Label", R"({"color": "#000000"})"), el("l3", "Label"), el("r1", "Rectangle")}),
                             doc("btn", {withAction(el("b1", "Button", R"({"color": "#000000", "background": "#ffffff"})"), "logout")})});
         },
         {"grey: CTR-001 text color too close to background (contrast 1.26, fg=#777777 bg=#888888) (element l1)",
          "main: CTR-001 text color too close to background (contrast 1.07, fg=text bg=#ffffff) (element l3)",
          "btn: CTR-001 text color too close to background (contrast 1.07, fg=text bg=#ffffff) (element b1)"},
         {"(element l2)", "(element r1)"}},
        {"Scene pictures, prefix and drivers",
         [] {
             // s1 tries one driver of each sort: a good one whose prefixed name Line1_Speed is
             // known, one with a missing node and a map "Fill" that is reported in lower case, and
             // one with an empty variable. The finding names the variable without its prefix. In
             // s5 the prefix itself is reported, and no unknown variable is made out of "a b" and
             // "Q".
             HmiProjectStore s = project({doc("main", {
                 el("s1", "Scene", R"({"src": "Pic.SVG", "varPrefix": "Line1_", "drivers": [{"node": "bar", "var": "Speed", "map": "height"},
                     {"node": "ghost", "var": "Speed", "map": "Fill"}, {"node": "bar", "var": "", "map": "x"}]})"),
                 el("s2", "Scene", R"({"src": "pic.png"})"), el("s3", "Scene_Tank"), el("s4", "Scene", R"({"src": "Pic.SVG"})"),
                 el("s5", "Scene", R"({"src": "Pic.SVG", "varPrefix": "a b", "drivers": [{"node": "bar", "var": "Q", "map": "y"}]})")})});
             // Stored under the same spelling as the src props, so the picture is found and its
             // nodes can be compared with the drivers. The capital extension still has to count as
             // SVG.
             hmiTestContent(s).assets.insert(QStringLiteral("Pic.SVG"), QByteArray(kSvg));
             return s;
         },
         {"main: Scene map fill is not allowed (node ghost, var Speed, element s1); allowed: height/width/x/y/opacity/spin/swap (not fill/stroke/color tables)",
          "main: Scene node ghost is not in the SVG (element s1)", "main: Scene driver needs node, var, and map (element s1)",
          "main: SRC-002 Scene src must be an SVG file (got pic.png, element s2)",
          "main: SRC-002 use type Scene with props.src instead of Scene_Tank (element s3)",
          "main: SCN-001 Scene has no drivers (element s4)",
          "main: Scene varPrefix a b must use letters, digits, and underscore (element s5)"},
         {"unknown variable Line1_Speed", "unknown variable a bQ", "main: SRC-002 unknown Scene src Pic.SVG (element s1)"}},
        {"tags and connection maps",
         [] {
             // No screens are needed, since these findings belong to the tables of tags and
             // connections.
             HmiProjectStore s = project({});
             HmiConnection c;
             c.id = QStringLiteral("c1");
             // "SPEED" is matched to the tag Speed regardless of case, so only "Ghost" is
             // reported.
             c.maps = {{QStringLiteral("SPEED"), QStringLiteral("D0"), QStringLiteral("rw")},
                       {QStringLiteral("Ghost"), QStringLiteral("D1"), QStringLiteral("rw")}};
             hmiTestContent(s).connections = {c};
             HmiTag internal = plcTag("Memo", "", "");
             // An internal tag is expected to have no connection, so Memo yields nothing, while
             // Loose with the same empty fields is reported.
             internal.kind = QStringLiteral("internal");
             // The later of two ids that differ only in case is named as the duplicate. "C1" finds
             // the connection c1 but is printed as the tag spells it, and the missing address is
             // what remains to report. Lost gets two lines, one for the unknown connection and one
             // for what happens at runtime.
             hmiTestContent(s).tags = {plcTag("Speed", "c1", "D0"), plcTag("speed", "c1", "D2"), plcTag("NoAddr", "C1", ""),
                       plcTag("Lost", "c9", "D3"), plcTag("Loose", "", ""), internal};
             return s;
         },
         {"Duplicate tag id speed", "Tag NoAddr: TAG-001 has no device address on connection C1, runtime treats it as an internal variable",
          "Tag Lost: unknown connection c9", "Tag Lost: TAG-001 connection c9 does not exist, runtime treats it as an internal variable",
          "Tag Loose: TAG-001 has no connection, runtime treats it as an internal variable", "Connection c1: unknown tag Ghost"},
         {"Connection c1: unknown tag SPEED", "Tag Memo:"}},
        {"templates",
         [] {
             HmiDocument page = doc("page", {});
             HmiDocument none = doc("none", {});
             // Here "none" means no template, even though a screen has that very id. Read as a
             // reference it would point the screen at itself and give the line that the row rules
             // out.
             none.templateScreenId = QStringLiteral("none");
             HmiDocument popup = doc("pop", {});
             // The project has a default template, but a popup must produce no template finding
             // from it.
             popup.kind = QStringLiteral("popup");
             HmiDocument self = doc("self", {});
             // Differs from the screen's own id in case only, and still counts as pointing at
             // itself.
             self.templateScreenId = QStringLiteral("SELF");
             HmiProjectStore s = project({page, none, popup, self});
             // One setting leads to two findings: page is no template, and as the default it also
             // becomes the template of page itself, which names none of its own.
             hmiTestContent(s).runtime.templateScreenId = QStringLiteral("page");
             return s;
         },
         {"Default template page is not kind=template", "page: templateScreenId must not be this screen",
          "self: templateScreenId must not be this screen"},
         {"none: template", "pop: template"}},
        {"no login entry for a gated screen",
         [] {
             HmiDocument gated = doc("main", {});
             // With no users and guest level 0 the highest reachable level is 0, so the screen is
             // reported as out of reach and the project as having no way to log in.
             gated.minLevel = 3;
             return project({gated});
         },
         {"LOG-003 controls or screens require level above guest level 0 but no LoginPanel or login action is present; users cannot log in",
          "main: LOG-004 screen minLevel 3 exceeds reachable level 0"},
         {}},
        {"guest level 12 counts as 9 and -3 as 0",
         [] {
             HmiProjectStore s = project({doc("main", {el("b1", "Label", R"({"minLevel": 9})")})});
             // Counted as 9, the guest level reaches the label's minLevel 9, so no login is
             // needed. The same 9 is what the user's level 4 is compared with and what the line
             // prints.
             hmiTestContent(s).userSettings.guestLevel = 12;
             hmiTestContent(s).users = {pinUser("low", 4)};
             return s;
         },
         {"User low: LOG-007 level 4 is below guest level 9; signing in lowers access"},
         {"LOG-003", "LOG-004"}},
        {"require login with a PIN user of level 5",
         [] {
             // Five forms of minLevel: 7 is valid but above the best user's 5, the text "3" is
             // accepted as the number 3 and is reachable, and 2.5, -1 and "ten" are no integers
             // from 0 to 9.
             HmiProjectStore s = project({doc("main", {el("b1", "Label", R"({"minLevel": 7})"), el("b2", "Label", R"({"minLevel": "3"})"),
                                                      el("b3", "Label", R"({"minLevel": 2.5})"), el("b4", "Label", R"({"minLevel": -1})"),
                                                      el("b5", "Label", R"({"minLevel": "ten"})")})});
             hmiTestContent(s).userSettings.requireLogin = true;
             // The other half of the previous row's name: -3 counts as 0, so the user "low" at
             // level 0 is level with a guest, not below.
             hmiTestContent(s).userSettings.guestLevel = -3;
             hmiTestContent(s).users = {pinUser("op", 5), pinUser("low", 0)};
             // This user has a plain pin but no hash and gets two lines: "12" is shorter than the
             // four digits the policy asks for, and the user does not count as able to log in.
             HmiUser nopin;
             nopin.id = QStringLiteral("np");
             nopin.pin = QStringLiteral("12");
             hmiTestContent(s).users.append(nopin);
             return s;
         },
         {"main: LOG-004 minLevel 7 exceeds reachable level 5 (element b1)", "main: LOG-005 minLevel 2.5 is not an integer 0-9 (element b3)",
          "main: LOG-005 minLevel -1 is not an integer 0-9 (element b4)", "main: LOG-005 minLevel ten is not an integer 0-9 (element b5)",
          "User np: LOG-002 has no PIN/password and cannot log in",
          "User np: LOG-009 PIN does not match the policy (PIN 4-8 digits; password 6-32 printable ASCII without spaces)"},
         {"LOG-003", "LOG-007", "minLevel 3"}},
        {"require login without a PIN user reports only LOG-001",
         [] {
             // Both the label's level 4 and the screen's level 2 are beyond reach, but with nobody
             // able to log in the row expects LOG-001 alone and no further line for each gated
             // item.
             HmiDocument gated = doc("main", {el("b1", "Label", R"({"minLevel": 4})")});
             gated.minLevel = 2;
             HmiProjectStore s = project({gated});
             hmiTestContent(s).userSettings.requireLogin = true;
             return s;
         },
         {"LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off"},
         {"LOG-003", "LOG-004"}},
        {"login entries: panels and embedded logins",
         [] {
             // p1 sets accessMode and must stay unreported, while p2 is reported for its minLevel.
             // b1 carries both a user and a PIN in the action; b2 names only the user, which is
             // allowed.
             HmiDocument gated = doc("main", {el("p1", "LoginPanel", R"({"accessMode": "DISABLE"})"),
                                              el("p2", "LoginPanel", R"({"minLevel": 1})"),
                                              withAction(el("b1", "Button"), "login", "op", QJsonValue("1234")),
                                              withAction(el("b2", "Button"), "login", "op")});
             // Gates the screen so that the missing users matter. As login entries are present,
             // LOG-003 comes in its other wording, about users without a PIN.
             gated.minLevel = 2;
             return project({gated});
         },
         {"LOG-003 login entry is present but no user has a PIN/password; guests cannot be elevated",
          "main: LOG-006 LoginPanel ignores minLevel/accessMode (element p2)",
          "main: LOG-008 login action embeds a user/PIN in screen JSON; use LoginPanel (element b1)"},
         {"(element p1)", "(element b2)"}},
        {"a PIN user not above guest",
         [] {
             HmiProjectStore s = project({doc("main", {el("p1", "LoginPanel"), el("b1", "Label", R"({"minLevel": 3})")})});
             hmiTestContent(s).userSettings.guestLevel = 2;
             // Level 2 equals the guest level: not above it, so logging in gains nothing and
             // LOG-003 is expected, and not below it, so LOG-007 is not. The label's level 3 stays
             // out of reach.
             hmiTestContent(s).users = {pinUser("op", 2)};
             return s;
         },
         {"LOG-003 no PIN/password user has a level above guest level 2; gated controls stay unreachable",
          "main: LOG-004 minLevel 3 exceeds reachable level 2 (element b1)"},
         {"LOG-007"}},
        {"an onOpen script's warning is listed",
         [] {
             HmiDocument main = doc("main", {});
             // Reads Level and writes it back increased by one, so each opening of the screen
             // changes the tag. The finding is labelled with the screen id and the script id,
             // "main/s1".
             main.scripts = {{QStringLiteral("s1"), QStringLiteral("onOpen"),
                              QStringLiteral("var v = hmi.read('Level'); hmi.write('Level', v + 1);"), QString()}};
             HmiProjectStore s = project({main});
             // The tag is declared in the store too, not only among the known variables.
             HmiTag level;
             level.id = QStringLiteral("Level");
             level.kind = QStringLiteral("internal");
             level.type = QStringLiteral("INT");
             hmiTestContent(s).tags = {level};
             return s;
         },
         {"main/s1 SCR-041 onOpen/onClose writes tag 'Level' that this script also reads at 1:1"},
         {}},
    };
    for (const Case &c : cases) {
        const HmiProjectStore store = c.make();
        const QStringList got = store.validateWarnings(knownVars, knownTypes);
        const std::string all = got.join("\n").toStdString();
        // A copy from which each expected line takes one match away. Expecting a line twice
        // therefore fails if it was produced once.
        QStringList remaining = got;
        for (const QString &line : c.lines) {
            EXPECT_TRUE(remaining.removeOne(line)) << c.name << "\nmissing: " << line.toStdString() << "\ngot:\n" << all;
        }
        // Searches the full result, not what is left over, so a part is also found in lines that
        // were expected.
        for (const QString &part : c.absent) {
            for (const QString &line : got)
                EXPECT_FALSE(line.contains(part)) << c.name << "\nunexpected: " << line.toStdString();
        }
    }
}

// Under the Chinese catalogue a finding reads "Main：…" with a full-width colon: the review tells each finding's
// screen apart from its text, so the assistant's write that binds a variable the project lacks is refused
// naming it as under the English catalogue, and the screen Main2, whose id begins as Main's, keeps its
// findings to itself.
TEST(HmiFindings, AWritesFindingsAreItsScreensUnderTheChineseCatalogue)
{
    // Makes a screen with a single Numeric "Shown", so that whether the screen has a finding
    // depends on the variable alone.
    const auto screenOf = [](const char *id, const char *var) {
        HmiDocument document = HmiDocument::makeEmpty(QLatin1String(id), 800, 480);
        HmiElement numeric;
        numeric.id = QStringLiteral("Shown");
        numeric.type = QStringLiteral("Numeric");
        numeric.bindings.append({QStringLiteral("value"), QLatin1String(var), QString(), QString()});
        document.elements.append(numeric);
        return document;
    };
    // The element to be written binds "Nowhere", which is no tag of the store below.
    const QJsonObject payload =
        QJsonDocument::fromJson(R"({"elements":[{"id":"Gauge","type":"Numeric","x":8,"y":8,"w":80,"h":30,)"
                                R"("bindings":[{"prop":"value","var":"Nowhere"}]}]})")
            .object();
    // Language 0 is the English catalogue and 1 the Chinese one; both go through the same write
    // and the same checks.
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        HmiProjectStore store;
        HmiProjectContent &content = hmiTestContent(store);
        content.tags.append(HmiTag());
        // The only tag. It makes Main free of findings before the write, while Main2's "Elsewhere"
        // is unknown from the start.
        content.tags.first().id = QStringLiteral("Level");
        for (const HmiDocument &document : {screenOf("Main", "Level"), screenOf("Main2", "Elsewhere")}) {
            content.index.screens.append({document.screenId, QStringLiteral("screens/%1.json").arg(document.screenId)});
            content.documents.insert(document.screenId, document);
        }
        // Has to come before the write and the findings, because their texts are worded when they
        // are made.
        ASSERT_TRUE(hmiDllInstallTranslator(language));
        const HmiScreenWriteOutcome written = hmiWriteScreen(&store, QStringLiteral("Main"), QStringLiteral("page"),
                                                             payload, true, QStringLiteral("PLC_1/HMI"));
        const QVector<HmiFinding> findings = store.reviewFindings({}, {});
        // English is put back before any check on the results: a failing ASSERT leaves the test at
        // once and would otherwise leave the Chinese catalogue installed for later tests.
        hmiDllInstallTranslator(0);
        EXPECT_FALSE(written.ok);
        // Exactly one: Main2's older finding must not be counted against a write to Main. It is an
        // ASSERT because first() needs a non-empty list.
        ASSERT_EQ(written.diagnostics.size(), 1) << hmiFindingTexts(written.diagnostics).join('\n').toStdString();
        const HmiFinding &refusal = written.diagnostics.first();
        EXPECT_TRUE(refusal.text.contains(QStringLiteral("Nowhere")));
        EXPECT_TRUE(refusal.text.startsWith(language ? QStringLiteral("Main：") : QStringLiteral("Main: ")))
            << refusal.text.toStdString();
        EXPECT_EQ(refusal.elementId, QStringLiteral("Gauge"));
        // The one element left is "Shown"; Gauge must not remain after the refusal.
        EXPECT_EQ(store.documents().value(QStringLiteral("Main")).elements.size(), 1) << "the write is undone";
        const QVector<HmiFinding> others = hmiFindingsOfScreen(findings, QStringLiteral("Main2"));
        ASSERT_EQ(others.size(), 1);
        EXPECT_TRUE(others.first().text.contains(QStringLiteral("Elsewhere")));
        EXPECT_EQ(others.first().elementId, QStringLiteral("Shown"));
        // Main is clean again after the refused write. A match on the bare start "Main" would
        // wrongly bring in Main2's finding here.
        EXPECT_TRUE(hmiFindingsOfScreen(findings, QStringLiteral("Main")).isEmpty());
    }
}

// Every finding the review makes of an element carries that element's id, whichever catalogue words it: the
// English texts name it ("(element X)", "duplicate element id X"), the Chinese ones are the same findings in the
// same order; findings of the screen's background or of a trend name no element. Screens of elements drawn at
// random from faults of each kind, ids now and then repeated.
TEST(HmiFindings, EachFindingOfAnElementCarriesItsIdUnderEitherCatalogue)
{
    // One element of each kind of fault; %1 is its id, %2 its place.
    const char *const faults[] = {
        R"({"id":"%1","type":"Numeric","x":0,"y":%2,"w":40,"h":20,"bindings":[{"prop":"value","var":"Ghost"}]})",
        R"({"id":"%1","type":"Label","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a","color":"#12"}})",
        R"({"id":"%1","type":"Label","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a","color":"noSuchToken"}})",
        R"({"id":"%1","type":"Button","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a"},)"
        R"("actions":[{"event":"click","cmd":"gotoScreen","screenId":"Nowhere"}]})",
        R"({"id":"%1","type":"Button","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a"},)"
        R"("actions":[{"event":"click","cmd":"write"}]})",
        R"({"id":"%1","type":"Button","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a"},)"
        R"("actions":[{"event":"click","cmd":"writetag"}]})",
        R"({"id":"%1","type":"Label","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a","minLevel":"x"}})",
        R"({"id":"%1","type":"Label","x":0,"y":%2,"w":40,"h":20,"props":{"textKey":"missing.key"}})",
        R"({"id":"%1","type":"Button","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a"},)"
        R"("actions":[{"event":"click","cmd":"script","value":"eval('1');"}]})",
        R"({"id":"%1","type":"Button","x":0,"y":%2,"w":40,"h":20})",
        R"({"id":"%1","type":"Label","x":0,"y":%2,"w":40,"h":20,"props":{"text":"a"}})",
    };
    // Taken from the array, so new faults join the draw by themselves. The last entry must remain
    // the one without a fault, as the loop below relies on its place.
    const int kinds = int(sizeof(faults) / sizeof(faults[0]));
    // The first form covers both "(element E3)" and a list such as "(node n, var v, element E3)",
    // the second the duplicate line. Only one of the two groups is filled by a match.
    static const QRegularExpression named(QStringLiteral("(?:\\(|, )element (\\w+)\\)|duplicate element id (\\w+)"));
    // Puts the English catalogue back whenever the test is left, also through a failing ASSERT
    // while the Chinese one is installed.
    struct English
    {
        ~English() { hmiDllInstallTranslator(0); }
    } english;
    // Fixed seeds give the same screens on each run, so a failure can be repeated from the seed
    // and round in the trace.
    for (quint32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(round);
            QStringList elements;
            QStringList ids;
            QSet<QString> faulty;
            // bounded(12) gives 0 to 11, so a screen has 1 to 12 elements.
            const int count = 1 + random.bounded(12);
            for (int i = 0; i < count; ++i) {
                // About one element in six takes over an id already used on the screen. The first
                // cannot, as there is none yet, so it is always E0.
                const QString id = !ids.isEmpty() && random.bounded(6) == 0 ? ids.at(random.bounded(ids.size()))
                                                                             : QStringLiteral("E%1").arg(i);
                const int kind = random.bounded(kinds);
                // The first arg fills the id, the second the y position. Steps of 30 with a height
                // of 20 keep the elements apart, and the twelfth ends at 11 * 30 + 20 = 350,
                // within the 480 of the screen.
                elements << QString::fromUtf8(faults[kind]).arg(id).arg(i * 30);
                // The faultless label counts as faulty only when it repeats an id. This must be
                // asked before the id is appended below, or each element would look like a repeat
                // of itself.
                if (kind != kinds - 1 || ids.contains(id))
                    faulty.insert(id);
                ids << id;
            }
            // Both parts are filled by one arg call, so text inserted for the background is not
            // searched for place markers. The background piece brings its own comma and can be
            // left out whole; "#1" is an invalid colour and gives a finding for the screen, not
            // for an element.
            const QJsonObject screen =
                QJsonDocument::fromJson(QStringLiteral(R"({"screenId":"Main","width":800,"height":480,%1"elements":[%2]})")
                                            .arg(random.bounded(2) ? QStringLiteral(R"("background":"#1",)") : QString(),
                                                 elements.join(QLatin1Char(',')))
                                            .toUtf8())
                    .object();
            // Malformed JSON parses to an empty object; stopping here keeps a mistake in the fault
            // strings from showing up as puzzling findings.
            ASSERT_FALSE(screen.isEmpty());
            HmiProjectStore store;
            HmiProjectContent &content = hmiTestContent(store);
            const HmiDocument document = HmiDocument::fromJson(screen);
            content.index.screens.append({document.screenId, QStringLiteral("screens/Main.json")});
            content.documents.insert(document.screenId, document);
            // Half of the rounds add a trend whose id equals that of the first element, E0, with
            // an invalid pen colour. Its finding looks as if it named the element, and must still
            // carry no element id.
            if (random.bounded(2)) {
                HmiTrendDef trend;
                trend.id = QStringLiteral("E0");
                trend.pens.append({QString(), QStringLiteral("#12")});
                content.trends.append(trend);
            }

            ASSERT_TRUE(hmiDllInstallTranslator(0));
            // The same unchanged store is examined under each catalogue, so the two lists can be
            // compared entry by entry.
            const QVector<HmiFinding> inEnglish = store.reviewFindings({}, {});
            ASSERT_TRUE(hmiDllInstallTranslator(1));
            const QVector<HmiFinding> inChinese = store.reviewFindings({}, {});
            hmiDllInstallTranslator(0);

            QSet<QString> found;
            for (const HmiFinding &finding : inEnglish) {
                SCOPED_TRACE(finding.text.toStdString());
                // A finding without a screen belongs to a project table. Script findings are left
                // out here and have their own check further down.
                if (finding.screenId.isEmpty() && !finding.text.contains(QLatin1String("SCR-"))) {
                    EXPECT_EQ(finding.elementId, QString()) << "a table's finding names no element";
                }
                const QRegularExpressionMatch match = named.match(finding.text);
                if (match.hasMatch()) {
                    // The texts label the screen's background "element screen" and a trend's pen by the trend's id.
                    const QString id = match.captured(1) + match.captured(2);
                    const bool element =
                        id != QLatin1String("screen") && !finding.text.startsWith(QLatin1String("trends:"));
                    EXPECT_EQ(finding.elementId, element ? id : QString());
                }
                if (finding.text.startsWith(QLatin1String("Main/"))) {
                    // In "Main/E3/..." the part between the first two slashes is the element's id.
                    EXPECT_EQ(finding.elementId, finding.text.section(QLatin1Char('/'), 1, 1)) << "a script's element";
                }
                if (!finding.elementId.isEmpty()) {
                    EXPECT_TRUE(ids.contains(finding.elementId));
                }
                // May add an empty id too, which does no harm: the ids looked up below are never
                // empty.
                found.insert(finding.elementId);
            }
            // Without this the checks above would pass if a fault went unreported. The reverse is
            // not asked: an element drawn without a fault may have findings as well.
            for (const QString &id : qAsConst(faulty))
                EXPECT_TRUE(found.contains(id)) << id.toStdString();

            // Must hold before the loop, which reads both lists at the same index.
            ASSERT_EQ(inChinese.size(), inEnglish.size());
            for (int i = 0; i < inEnglish.size(); ++i) {
                SCOPED_TRACE(inChinese.at(i).text.toStdString());
                EXPECT_EQ(inChinese.at(i).screenId, inEnglish.at(i).screenId);
                EXPECT_EQ(inChinese.at(i).elementId, inEnglish.at(i).elementId);
                // Guards against a catalogue that was installed but leaves these texts in English,
                // which would make the comparison of the two lists empty of meaning.
                if (inEnglish.at(i).text.contains(QLatin1String("(element "))) {
                    EXPECT_NE(inChinese.at(i).text, inEnglish.at(i).text) << "worded in Chinese";
                }
            }
        }
    }
}
