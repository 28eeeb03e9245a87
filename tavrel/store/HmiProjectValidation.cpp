// The project review: coded findings over every screen, element and table,
// the login set-up and the script diagnostics. It never changes the store.

#include "HmiProjectStore.h"
#include "HmiStoreHelpers.h"

#include "HmiAssets.h"

#include <tavrel/HmiTheme.h>
#include <tavrel/catalog/HmiRendererIds.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiWidgetLimits.h>
#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/scene/SceneSvg.h>
#include <hmi-schema/script/ScriptLibrary.h>

#include <QCoreApplication>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Looks the text up in the translation context "HmiProjectStore", for the helpers and Review as
// well as for the store's own methods below. The English literal is itself the lookup key, so
// rewording a message detaches it from its existing translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("HmiProjectStore", text);
}

// A text as a finding shows it: quoted, control characters as escapes, a long one cut with its length.
QString hmiShownText(const QString &text)
{
    QString shown;
    for (const QChar c : text.left(48)) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (text.size() > 48)
        shown += QStringLiteral("… (%1 characters)").arg(text.size());
    return QLatin1Char('"') + shown + QLatin1Char('"');
}

// Compares without regard to case, so "numeric" and "Numeric" fall under the same rules. The name
// must match whole; "NumericX" matches neither.
bool isOneOf(const QString &type, std::initializer_list<const char *> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&](const char *n) { return type.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; });
}

// Types that componentRules reports with BIND-001 when nothing is bound to "value". Arc is left
// out on purpose of the code path: it has its own code, BIND-003, so adding it here would report
// it twice.
bool needsValueBinding(const QString &type)
{
    return isOneOf(type, {"Numeric", "Stepper", "Led", "Input", "StringInput", "ComboBox", "Roller", "Slider", "ListView",
                          "Calendar", "Bar", "ProgressBar", "ValueStick", "Gauge", "Jar", "EnumText"});
}

// The on/off counterpart of needsValueBinding: these types are reported with BIND-001 when
// "active" has no bound variable.
bool needsActiveBinding(const QString &type)
{
    return isOneOf(type, {"Lamp", "Pipe", "Switch", "CheckBox", "RadioButton", "ToggleButton"});
}

// Types reported with ACT-001 unless at least one of their actions has a command that
// isKnownCommand accepts.
bool needsClickAction(const QString &type)
{
    return isOneOf(type, {"Button", "ImageButton", "Hotspot", "NavButton", "BackButton"});
}

// Decides in contrast() which elements without a colour of their own are measured with the theme's
// "text" token. A type missing here and without a "color" property is skipped by the contrast
// check.
bool isTextBearing(const QString &type)
{
    return isOneOf(type, {"Button", "NavButton", "BackButton", "Label", "EnumText", "Clock", "Marquee", "CheckBox",
                          "RadioButton", "TextBox", "Numeric", "Stepper", "Led", "Input", "StringInput", "ComboBox",
                          "Roller", "GroupBox", "AlarmBanner", "ToggleButton"});
}

// The commands are compared in their exact case, so "Write" is unknown and ends as ACT-002. A
// command added here may also belong in writesVariable or navigates, or its variable and its
// target screen go unchecked.
bool isKnownCommand(const QString &cmd)
{
    static const QSet<QString> known{QStringLiteral("write"),      QStringLiteral("toggle"),     QStringLiteral("add"),
                                     QStringLiteral("sub"),        QStringLiteral("gotoScreen"), QStringLiteral("openPopup"),
                                     QStringLiteral("prevScreen"), QStringLiteral("closePopup"), QStringLiteral("script"),
                                     QStringLiteral("momentary"),  QStringLiteral("login"),      QStringLiteral("logout")};
    return known.contains(cmd);
}

// The commands that need a variable: element() checks that the variable exists, actionRules that
// one is given at all.
bool writesVariable(const QString &cmd)
{
    return cmd == QLatin1String("write") || cmd == QLatin1String("toggle") || cmd == QLatin1String("add")
           || cmd == QLatin1String("sub") || cmd == QLatin1String("momentary");
}

// Commands that carry a target screen. prevScreen and closePopup are known commands too, but they
// need no screenId and so are not listed.
bool navigates(const QString &cmd)
{
    return cmd == QLatin1String("gotoScreen") || cmd == QLatin1String("openPopup");
}

// Used both for judging what may serve as a template and for leaving templates out of the access
// level checks of whole screens in loginReview.
bool isTemplateKind(const QString &kind)
{
    return kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
}

// True when the action carries both parts of a sign-in itself, in var and value. The value goes
// through QVariant so that one stored as a JSON number counts as well as a string; with either
// part blank the action is no login entry.
bool isLoginAction(const HmiAction &action)
{
    return action.cmd == QLatin1String("login") && !action.var.trimmed().isEmpty()
           && !action.value.toVariant().toString().trimmed().isEmpty();
}

// The findings as the review makes them, each of the screen and the element it reviews then (none while it
// reviews a table).
struct Findings
{
    // The operator below stamps each text with the screen and element set at that moment. Whoever
    // sets them must clear them afterwards, or later findings of the tables would be shown as
    // belonging to the last screen. Findings that already carry their own place are added to the
    // list directly, past the stamping.
    QVector<HmiFinding> list;
    QString screen;
    QString element;
    Findings &operator<<(const QString &text)
    {
        list.append({screen, text, element});
        return *this;
    }
};

// One run of the review. The constructor gathers the lookup sets that the checks share, so they
// must be complete before run() starts; run() is meant to be called once, as the findings gather
// in out and are not reset.
class Review
{
public:
    // Names may come from the caller, from the tags' ids and from their quality variables; a
    // binding to one of these counts as known. The store is kept by reference and must outlive the
    // Review, which holds in reviewFindings, where the object lives for a single expression.
    Review(const HmiProjectStore &store, const QStringList &knownVars, const QStringList &knownTypes)
        : s(store), theme(HmiTheme::loadDefault())
    {
        for (const HmiScreenRef &entry : store.index().screens)
            screenIds.insert(entry.screenId);
        addKnown(knownVars);
        for (const HmiTag &tag : store.tags())
            addKnown({tag.id, tag.qualityVar});
        // Lower case here pairs with the lower case lookup in element(); changing one side alone
        // would report types as unknown.
        for (const QString &type : knownTypes)
            types.insert(type.toLower());
        // QHash gives its keys in no fixed order. Sorting them makes two reviews of the same
        // project list their findings in the same order.
        screenKeys = store.documents().keys();
        std::sort(screenKeys.begin(), screenKeys.end());
    }

    // Order of the result: what the load replaced, the screens by key, the tables, script errors,
    // script warnings, the users and the login set-up, and last the widget ranges.
    QVector<HmiFinding> run()
    {
        out.list += s.readFindings;
        for (const QString &key : qAsConst(screenKeys)) {
            // The map's key is the finding's screen, while the texts name doc.screenId.
            // hmiFindingsOfScreen filters by this key.
            out.screen = key;
            // On a const QHash the index operator returns a copy and inserts nothing, so looking a
            // screen up here cannot add one to the store.
            screen(s.documents()[key]);
        }
        // From here on findings belong to the project as a whole, so the last screen's key must be
        // gone.
        out.screen.clear();
        tables();
        // Errors are added with the screen and element they already name; scriptWarnings adds just
        // the warnings of the same analysis, so a fault is not listed twice.
        out.list += s.scriptErrorFindings();
        scriptWarnings();
        for (const HmiUser &user : s.users()) {
            if (!user.id.isEmpty() && !hmiUserHasPin(user))
                out << tr("User %1: LOG-002 has no PIN/password and cannot log in").arg(user.id);
        }
        loginReview();
        for (const QString &error : s.validateLoginErrors())
            out << error;
        widgetRanges();
        return out.list;
    }

private:
    // Drops empty names, so that an unset quality variable never makes an empty name count as
    // known. Names keep their case: "Level" does not cover "level".
    void addKnown(const QStringList &names)
    {
        for (const QString &name : names) {
            if (!name.isEmpty() && !known.contains(name)) {
                known.insert(name);
                knownOrder << name;
            }
        }
    }

    // A picture counts as there when the project holds it under the trimmed name or
    // hmiLoadAssetBytes returns bytes for it. The blank test comes first, so a blank name is never
    // looked up.
    bool assetExists(const QString &name) const
    {
        const QString trimmed = name.trimmed();
        return !trimmed.isEmpty() && (s.assets().contains(trimmed) || !hmiLoadAssetBytes(nullptr, trimmed).isEmpty());
    }

    // Builds for example: main: BIND-001 requires binding "value" (element n1). Callers translate
    // the message; the frame and the code stay the same in each language. All four values go into
    // one arg call, so a %1 inside a user's text is not taken for a placeholder.
    void coded(const QString &screenLabel, const char *code, const QString &message, const QString &elementId)
    {
        out << QStringLiteral("%1: %2 %3 (element %4)").arg(screenLabel, QLatin1String(code), message, elementId);
    }

    // An empty text is no fault, it means no colour was set. A text starting with # must be a hex
    // colour, and anything else must be a token of the default theme, in its exact case.
    void colorValue(const QString &screenLabel, const QString &elementLabel, const QString &text)
    {
        const QString t = text.trimmed();
        if (t.isEmpty())
            return;
        if (t.startsWith(QLatin1Char('#'))) {
            // Length 4 is #RGB and 7 is #RRGGBB, counted with the #. "#1a2" passes, while
            // "#11223344" with 9 characters is reported as HEX-001.
            const bool hex = (t.size() == 4 || t.size() == 7)
                             && std::all_of(t.begin() + 1, t.end(), [](QChar c) {
                                    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                           || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
                                });
            if (!hex)
                out << tr("%1: HEX-001 invalid hex color %2, use #RGB or #RRGGBB (element %3)").arg(screenLabel, t, elementLabel);
            // Stops here for valid and invalid hex alike; without it each hex colour would also be
            // looked up as a theme token and reported.
            return;
        }
        if (!theme.colors.contains(t))
            out << tr("%1: TOK-002 unknown theme token %2 (element %3)").arg(screenLabel, t, elementLabel);
    }

    // Checks the background and then each colour found in the elements' properties, including
    // those packed inside the "ranges" and "pens" texts, and ends with the contrast check of the
    // same screen.
    void screenColors(const HmiDocument &doc)
    {
        const QString label = doc.screenId;
        // The background belongs to no element, so the word "screen" stands in the text where the
        // element's id would be, and the finding itself carries no element.
        colorValue(label, QStringLiteral("screen"), doc.background);
        for (const HmiElement &element : doc.elements) {
            out.element = element.id;
            for (auto it = element.props.begin(); it != element.props.end(); ++it) {
                // Numbers, booleans and nested values cannot hold a colour text and are passed
                // over.
                if (!it.value().isString())
                    continue;
                const QString value = it.value().toString();
                if (hmiIsColorPropKey(it.key())) {
                    colorValue(label, element.id, value);
                } else if (it.key() == QLatin1String("ranges") && !value.trimmed().isEmpty()) {
                    // Entries are split at semicolons, their fields at commas, and the third field
                    // is the colour: "0,50,green;50,100,red" checks green and red. An entry with
                    // fewer than three fields names no colour and is skipped.
                    for (const QString &part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                        const QStringList fields = part.split(QLatin1Char(','));
                        if (fields.size() > 2)
                            colorValue(label, element.id, fields.at(2));
                    }
                } else if (it.key() == QLatin1String("pens") && !value.trimmed().isEmpty()) {
                    // Here the entries are split at commas and the colour follows the equals sign:
                    // "T1=red" checks red. An entry without a name before the sign, or without a
                    // sign, is skipped.
                    for (const QString &part : value.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                        const int eq = part.indexOf(QLatin1Char('='));
                        if (eq >= 1)
                            colorValue(label, element.id, part.mid(eq + 1));
                    }
                }
            }
        }
        // Cleared before contrast(), which sets the element itself for the findings it makes.
        out.element.clear();
        contrast(doc);
    }

    // Relative luminance: the linearised red, green and blue weighted by how bright the eye sees
    // them, so green counts most. The alpha channel plays no part.
    static double luminance(const QColor &c)
    {
        return 0.2126 * hmiLinearChannel(c.red()) + 0.7152 * hmiLinearChannel(c.green()) + 0.0722 * hmiLinearChannel(c.blue());
    }

    // Measures the text colour of each element against the colour behind it. Whatever cannot be
    // worked out, be it the colour or the background, is passed over rather than reported, so
    // silence here does not prove that a text is readable.
    void contrast(const HmiDocument &doc)
    {
        const HmiBackgroundPlan plan = hmiBackgroundPlan(doc, theme);
        for (int i = 0; i < doc.elements.size(); ++i) {
            const HmiElement &e = doc.elements.at(i);
            // Elements drawn with on/off pictures, and those whose colour follows a variable, have
            // no single colour that could be judged from the document.
            if (e.id.isEmpty() || !e.propString(QStringLiteral("imageOff")).trimmed().isEmpty()
                || !e.propString(QStringLiteral("imageOn")).trimmed().isEmpty()
                || hmiHasBoundVar(e, QStringLiteral("color")))
                continue;
            QString fg;
            // For these three types the "text" token is measured even when the element sets a
            // "color" property of its own.
            if (isOneOf(e.type, {"Button", "NavButton", "BackButton"}))
                fg = QStringLiteral("text");
            else
                fg = e.propString(QStringLiteral("color")).trimmed();
            if (fg.isEmpty() && isTextBearing(e.type))
                fg = QStringLiteral("text");
            if (fg.isEmpty())
                continue;
            // The background depends on the element's position i in the list, so the index passed
            // on must be the one in doc.elements.
            QColor bg;
            if (!hmiEffectiveBackground(doc, plan, i, &bg))
                continue;
            const QString resolved = theme.resolveColorString(fg, QString()).trimmed();
            // A resolved colour of 9 characters is # with eight digits. Just the first seven are
            // tested, so "#11223380" is tested as "#112233"; Qt would otherwise read the first two
            // of the eight digits as alpha.
            const QString rgb = resolved.size() == 9 ? resolved.left(7) : resolved;
            if (resolved.isEmpty() || !QColor::isValidColor(rgb))
                continue;
            const QColor color = theme.color(resolved, QColor(rgb));
            // A fully transparent text shows nothing, so it has no contrast to judge.
            if (!color.isValid() || color.alpha() == 0)
                continue;
            const double a = luminance(color);
            const double b = luminance(bg);
            // The WCAG contrast ratio, lighter over darker; the 0.05 keeps the divisor above zero
            // for black. Luminances 0.20 and 0.10 give 0.25 / 0.15 = 1.67 and are reported, 0.30
            // and 0.10 give 0.35 / 0.15 = 2.33 and pass. The order of text and background does not
            // matter.
            const double ratio = (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
            if (ratio < 2.0) {
                out.element = e.id;
                out << tr("%1: CTR-001 text color too close to background (contrast %2, fg=%3 bg=%4) (element %5)")
                           .arg(doc.screenId, QString::number(ratio, 'f', 2), fg, bg.name(), e.id);
            }
        }
        out.element.clear();
    }

    void screen(const HmiDocument &doc)
    {
        screenColors(doc);
        // A screen with exactly the bound passes; the finding starts at one element more.
        if (doc.elements.size() > Hmi::kMaxScreenElements)
            out << tr("%1: %2 elements, more than the %3 the panel shows on one screen")
                       .arg(doc.screenId)
                       .arg(doc.elements.size())
                       .arg(Hmi::kMaxScreenElements);
        // Made anew for each screen, so the same element id may stand on two screens without a
        // finding.
        QSet<QString> seen;
        for (const HmiElement &e : doc.elements) {
            out.element = e.id;
            element(doc.screenId, e, &seen);
            scene(doc.screenId, e);
        }
        out.element.clear();
    }

    // The general rules that hold for any type: id, type, variables, targets, trend and text key.
    // Rules of single types follow in componentRules.
    void element(const QString &label, const HmiElement &e, QSet<QString> *seen)
    {
        // The panel tells ids apart in any case and drops an element whose id is no plain name.
        const QString folded = e.id.toCaseFolded();
        // The chain gives at most one finding about the id. An empty id is tested first, so
        // several elements without one are each reported as missing it and not as duplicates of
        // each other.
        if (e.id.isEmpty())
            out << tr("%1: element is missing id").arg(label);
        else if (seen->contains(folded))
            out << tr("%1: duplicate element id %2").arg(label, e.id);
        else if (!Hmi::isValidId(e.id))
            out << tr("%1: element id %2 is no valid id (letters, digits and _ only); the panel drops the element")
                       .arg(label, hmiShownText(e.id));
        seen->insert(folded);
        if (!types.isEmpty() && !e.type.isEmpty() && !types.contains(e.type.toLower()))
            out << tr("%1: unknown component type %2 (element %3)").arg(label, e.type, e.id);
        // Only names that are filled in are looked up here. A required binding that is missing
        // altogether is reported by componentRules instead.
        for (const HmiBinding &b : e.bindings) {
            if (!b.var.isEmpty() && !known.contains(b.var))
                out << tr("%1: unknown variable %2 (element %3)").arg(label, b.var, e.id);
            if (!b.quality.isEmpty() && !known.contains(b.quality))
                out << tr("%1: unknown quality variable %2 (element %3)").arg(label, b.quality, e.id);
        }
        for (const HmiAction &a : e.actions) {
            // An empty target is left to actionRules, which reports it as ACT-004; this test is
            // for a target that is named but not listed in the index.
            if (navigates(a.cmd) && !a.screenId.isEmpty() && !screenIds.contains(a.screenId))
                out << tr("%1: gotoScreen target %2 does not exist (element %3)").arg(label, a.screenId, e.id);
            if (writesVariable(a.cmd) && !a.var.isEmpty() && !known.contains(a.var))
                out << tr("%1: unknown variable %2 (element %3)").arg(label, a.var, e.id);
        }
        const QString rendererId = hmiRendererId(nullptr, e);
        // The renderer, not the type's name, decides whether the element lists screens to go to
        // and whether it draws a trend's history.
        if (hmiRendererChecksNavTargets(rendererId))
            navTargets(label, e);
        const QString trendId = e.propString(QStringLiteral("trendId"));
        if (hmiRendererSamplesTrendHistory(rendererId) && !trendId.isEmpty() && hmiIndexOfId(s.trends(), trendId) < 0)
            out << tr("%1: unknown trend %2 (element %3)").arg(label, trendId, e.id);
        const QString textKey = e.propString(QStringLiteral("textKey")).trimmed();
        if (!textKey.isEmpty()) {
            // A key can fail in two ways: the table has no row for it, or the row is there without
            // a text. The two are told apart so that the user knows whether to add a row or fill
            // one.
            if (!s.locales().strings.contains(textKey))
                out << tr("%1: LOC-001 unknown locale key %2 (element %3)").arg(label, textKey, e.id);
            else if (!hmiLocaleRowHasText(s.locales().strings.value(textKey)))
                out << tr("%1: LOC-001 locale key %2 has no text (element %3)").arg(label, textKey, e.id);
        }
        componentRules(label, e);
    }

    // The runtime limits every write to a tag's range: a user's tag narrower
    // than its widget would cut the operator's values short without a word.
    void widgetRanges()
    {
        // Works on the ranges that hmiWidgetRanges gives for the whole project, hence outside the
        // loop over the screens; screen and element are set by hand for each finding.
        for (const HmiWidgetRange &range : hmiWidgetRanges(s)) {
            const int at = hmiIndexOfId(s.tags(), range.tagId);
            // A range naming no tag of the table has nothing to compare, and a tag of automatic
            // origin is not one whose range the user set.
            if (at < 0 || hmiTagOriginIsAuto(s.tags().at(at)))
                continue;
            const HmiTag &tag = s.tags().at(at);
            // A side the tag does not limit cannot cut anything. Tag 0..50 under a widget of
            // 0..100 is narrower, as 50 < 100; tag 0..200 is not.
            const bool narrower = (tag.hasMin && range.min < tag.min) || (tag.hasMax && tag.max < range.max);
            // A tag with both limits whose minimum is not below its maximum is left out: it
            // describes no range to which the widget's could be compared.
            if ((tag.hasMin && tag.hasMax && !(tag.min < tag.max)) || !narrower)
                continue;
            out.screen = range.screenId;
            out.element = range.elementId;
            out << tr("%1: variable %2 limits written values to %3 .. %4 but the widget allows %5 .. %6; change the "
                      "variable's range in the variable table (element %7)")
                       .arg(range.screenId, tag.id, QString::number(tag.min), QString::number(tag.max),
                            QString::number(range.min), QString::number(range.max), range.elementId);
        }
        out.screen.clear();
        out.element.clear();
    }

    // Checks the screens a navigation element leads to: its own "items", or the project's
    // navigation when it has none.
    void navTargets(const QString &label, const HmiElement &e)
    {
        QVector<QPair<QString, QString>> entries;
        // Both separators are accepted by turning semicolons into commas first. "Home=main;Alarms"
        // gives Home leading to main, and Alarms leading to a screen of that same name.
        const QString items = e.propString(QStringLiteral("items")).replace(QLatin1Char(';'), QLatin1Char(','));
        for (const QString &option : Hmi::splitOptions(items, QLatin1Char(','))) {
            // The sign must have at least one character before it; an option that starts with it
            // is taken whole as both name and target.
            const int eq = option.indexOf(QLatin1Char('='));
            const QString name = eq >= 1 ? option.left(eq).trimmed() : option;
            const QString target = eq >= 1 ? option.mid(eq + 1).trimmed() : option;
            if (!name.isEmpty())
                entries.append({name, target});
        }
        // The project's list is a substitute, not an addition: one usable entry of the element's
        // own is enough to leave it out. A bad target in it is reported for each element that
        // falls back to it, and once more by tables() for the list itself.
        if (entries.isEmpty()) {
            for (const HmiNavItem &item : s.nav().items)
                entries.append({item.label, item.screenId});
        }
        for (const auto &entry : qAsConst(entries)) {
            if (!entry.second.isEmpty() && !screenIds.contains(entry.second))
                out << tr("%1: gotoScreen target %2 does not exist (element %3)").arg(label, entry.second, e.id);
        }
    }

    // Rules by component type: which bindings, actions, pictures and tables each needs. The tests
    // are independent, so one element may get several findings.
    void componentRules(const QString &label, const HmiElement &e)
    {
        const QString type = e.type;
        const auto bound = [&](const char *prop) { return hmiHasBoundVar(e, QLatin1String(prop)); };
        if (needsValueBinding(type) && !bound("value"))
            coded(label, "BIND-001", tr("requires binding \"value\""), e.id);
        if (needsActiveBinding(type) && !bound("active"))
            coded(label, "BIND-001", tr("requires binding \"active\""), e.id);
        if (isOneOf(type, {"Arc"}) && !bound("value"))
            coded(label, "BIND-003", tr("Arc has no value binding"), e.id);
        // Three sources will do for the code's content: a bound value, a bound text or a fixed
        // text. The finding needs all three to be missing.
        if (isOneOf(type, {"QrCode", "Barcode"}) && !bound("value") && !bound("text")
            && e.propString(QStringLiteral("text")).trimmed().isEmpty())
            coded(label, "BIND-001", tr("requires text or value"), e.id);
        const QString imageOn = e.propString(QStringLiteral("imageOn")).trimmed();
        const QString imageOff = e.propString(QStringLiteral("imageOff")).trimmed();
        // Two different pictures need a variable that chooses between them. With one picture, or
        // the same one twice, there is nothing to choose.
        if (isOneOf(type, {"Image", "Gif", "ImageButton"}) && !imageOn.isEmpty() && !imageOff.isEmpty() && imageOn != imageOff
            && !bound("active"))
            coded(label, "BIND-002", tr("dual-state images require binding \"active\""), e.id);

        bool hasKnownAction = false;
        for (const HmiAction &a : e.actions) {
            const QString cmd = a.cmd.trimmed();
            // An action without a command is ignored: it gets no finding of its own, but it does
            // not count as a click action either.
            if (cmd.isEmpty())
                continue;
            // Counts the command even if actionRules finds an argument missing. A Button whose one
            // action is "goto" gets ACT-002 with a hint and then ACT-001, as no known command is
            // left.
            if (isKnownCommand(cmd))
                hasKnownAction = true;
            actionRules(label, e.id, a, cmd);
        }
        if (needsClickAction(type) && !hasKnownAction)
            coded(label, "ACT-001", tr("requires a click action"), e.id);
        if (isOneOf(type, {"MenuBar"}) && Hmi::parsePairs(e.propString(QStringLiteral("items"))).isEmpty() && s.nav().items.isEmpty())
            coded(label, "ACT-001", tr("requires navigation items"), e.id);
        if (isOneOf(type, {"Image", "Gif"})) {
            const QString src = e.propString(QStringLiteral("src")).trimmed();
            if (src.isEmpty())
                coded(label, "SRC-001", tr("requires props.src"), e.id);
            else if (!assetExists(src))
                coded(label, "SRC-001", tr("unknown src %1").arg(src), e.id);
        }
        // imageOn alone does not satisfy this: the button needs a picture for its off state or a
        // text.
        if (isOneOf(type, {"ImageButton"}) && imageOff.isEmpty() && e.propString(QStringLiteral("text")).trimmed().isEmpty())
            coded(label, "SRC-001", tr("requires imageOff or text"), e.id);
        QVector<QPair<QString, QString>> pictures{{QStringLiteral("imageOff"), imageOff}, {QStringLiteral("imageOn"), imageOn}};
        if (isOneOf(type, {"MenuBar"}))
            pictures.append({QStringLiteral("image"), e.propString(QStringLiteral("image")).trimmed()});
        // Names the property in the finding, since one element may have several pictures and each
        // is checked by itself. An empty one is no fault here.
        for (const auto &picture : qAsConst(pictures)) {
            if (!picture.second.isEmpty() && !assetExists(picture.second))
                coded(label, "SRC-005", tr("unknown %1 %2").arg(picture.first, picture.second), e.id);
        }
        if (isOneOf(type, {"Trend"}) && !trendIsFed(e))
            coded(label, "SRC-003",
                  tr("requires props.trendId (trends leaf with pens) or props.pens VAR=color bound to existing variables"), e.id);
        if (isOneOf(type, {"RecipePanel"})) {
            const QString recipeId = e.propString(QStringLiteral("recipeId")).trimmed();
            if (recipeId.isEmpty())
                coded(label, "SRC-004", tr("requires recipeId"), e.id);
            else if (hmiIndexOfId(s.recipes(), recipeId) < 0)
                coded(label, "SRC-004", tr("unknown recipe %1").arg(recipeId), e.id);
        }
        if (isOneOf(type, {"AlarmBanner", "AlarmTable"})) {
            // The widget may carry alarm lines of its own. ALM-001 needs both these and the
            // project's alarms to be missing; a line that names an id must still name an alarm of
            // the project, so lines with ids in a project without alarms are each reported.
            const QVector<Hmi::AlarmLine> lines = Hmi::parseAlarmLines(e.propString(QStringLiteral("alarms")));
            if (s.alarms().isEmpty() && lines.isEmpty())
                coded(label, "ALM-001", tr("alarm widget but project has no alarms"), e.id);
            for (const Hmi::AlarmLine &line : lines) {
                if (!line.id.isEmpty() && hmiIndexOfId(s.alarms(), line.id) < 0)
                    out << tr("%1: unknown alarm %2 (element %3)").arg(label, line.id, e.id);
            }
        }
    }

    // Expects a trimmed command that is not empty, as componentRules passes it. An unknown command
    // is reported alone; its arguments are checked only once the command itself is known.
    void actionRules(const QString &label, const QString &elementId, const HmiAction &a, const QString &cmd)
    {
        const bool retired = cmd == QLatin1String("hide") || cmd == QLatin1String("show") || cmd == QLatin1String("enable")
                             || cmd == QLatin1String("disable");
        if (retired || !isKnownCommand(cmd)) {
            // Lower case is used for finding the hint, not for accepting the command: "writeTag"
            // and "SetValue" are both refused with a pointer to "write".
            const QString lower = cmd.toLower();
            QString hint;
            if (lower == QLatin1String("writetag") || lower == QLatin1String("settag") || lower == QLatin1String("set")
                || lower == QLatin1String("setvalue"))
                hint = tr(" (did you mean \"write\"?)");
            else if (lower == QLatin1String("gotoscreenid") || lower == QLatin1String("goto") || lower == QLatin1String("navigateto"))
                hint = tr(" (did you mean \"gotoScreen\"?)");
            coded(label, "ACT-002", tr("unknown action cmd \"%1\"%2").arg(cmd, hint), elementId);
            return;
        }
        if (writesVariable(cmd) && a.var.trimmed().isEmpty())
            coded(label, "ACT-003", tr("action \"%1\" requires var").arg(cmd), elementId);
        if (navigates(cmd) && a.screenId.trimmed().isEmpty())
            coded(label, "ACT-004", tr("action \"%1\" requires screenId").arg(cmd), elementId);
        // A script action may point at a library script or hold its source in value; either is
        // enough.
        if (cmd == QLatin1String("script") && a.scriptId.trimmed().isEmpty() && a.value.toVariant().toString().trimmed().isEmpty())
            coded(label, "ACT-005", tr("action \"script\" requires scriptId or inline source"), elementId);
    }

    // True when the trend has at least one line to draw, from the named trend or from the
    // element's own pens.
    bool trendIsFed(const HmiElement &e) const
    {
        if (const HmiTrendDef *trend = hmiFindTrend(s.trends(), e.propString(QStringLiteral("trendId")).trimmed())) {
            for (const HmiTrendPen &pen : trend->pens) {
                // Any variable named will do here, known or not; tables() reports an unknown one
                // under the trend's id. The element's own pens have no such second check, so below
                // the name must be known.
                if (!pen.var.trimmed().isEmpty())
                    return true;
            }
        }
        for (const Hmi::NameValue &pen : Hmi::parsePairs(e.propString(QStringLiteral("pens")).trimmed())) {
            if (!pen.name.isEmpty() && known.contains(pen.name))
                return true;
        }
        return false;
    }

    // Checks the picture, the variable prefix and the drivers of a Scene; other types leave early.
    // A driver ties a node of the SVG to a variable through a map, and each of the three parts is
    // checked against its own source.
    void scene(const QString &label, const HmiElement &e)
    {
        if (e.type.startsWith(QLatin1String("Scene_"), Qt::CaseInsensitive)) {
            out << tr("%1: SRC-002 use type Scene with props.src instead of %2 (element %3)").arg(label, e.type, e.id);
            return;
        }
        if (e.type.compare(QLatin1String("Scene"), Qt::CaseInsensitive) != 0)
            return;
        const QString src = e.propString(QStringLiteral("src")).trimmed();
        // Stays empty when the source is missing, is no SVG or cannot be loaded. The later checks
        // use that as their sign to skip whatever needs the picture, so one missing file does not
        // bring a finding for each driver's node.
        QByteArray bytes;
        if (src.isEmpty()) {
            out << tr("%1: SRC-002 Scene needs props.src (element %2)").arg(label, e.id);
        } else if (src.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
            // The project's own picture goes first; hmiLoadAssetBytes is asked when the project
            // has none of that name.
            bytes = s.assets().contains(src) ? s.assets().value(src) : hmiLoadAssetBytes(nullptr, src);
            if (bytes.isEmpty())
                out << tr("%1: SRC-002 unknown Scene src %2 (element %3)").arg(label, src, e.id);
        } else {
            out << tr("%1: SRC-002 Scene src must be an SVG file (got %2, element %3)").arg(label, src, e.id);
        }
        QStringList nodeIds;
        if (!bytes.isEmpty()) {
            QString refusal;
            if (!hmiSceneSvgIsSafe(bytes, &refusal))
                out << tr("%1: Scene SVG is not allowed (element %3): %2").arg(label, refusal, e.id);
            // The node ids are read even from an SVG that was just refused, so that the drivers'
            // faults show in the same review.
            nodeIds = hmiSceneSvgNodeIds(bytes);
        }
        const QString prefix = e.propString(QStringLiteral("varPrefix")).trimmed();
        const bool prefixUsable = prefix.isEmpty() || Hmi::sceneIsPlainIdentifier(prefix);
        if (!prefixUsable)
            out << tr("%1: Scene varPrefix %2 must use letters, digits, and underscore (element %3)").arg(label, prefix, e.id);
        const QVector<Hmi::SceneDriver> drivers = hmiParseSceneDrivers(e.props.value(QLatin1String("drivers")));
        // Reported only with a picture at hand; without one the finding about src already stands
        // for the element.
        if (drivers.isEmpty() && !bytes.isEmpty())
            coded(label, "SCN-001", prefix.isEmpty() ? tr("Scene has no drivers") : tr("Scene has varPrefix but no drivers"), e.id);
        for (const Hmi::SceneDriver &d : drivers) {
            // A driver with a part missing cannot be checked further, and the rest of the loop
            // would only repeat that fault in other words.
            if (d.node.isEmpty() || d.var.isEmpty() || d.map.isEmpty()) {
                out << tr("%1: Scene driver needs node, var, and map (element %2)").arg(label, e.id);
                continue;
            }
            const bool allowed = Hmi::sceneIsAllowedMap(d.map);
            if (!allowed) {
                out << tr("%1: Scene map %2 is not allowed (node %3, var %4, element %5); allowed: "
                          "height/width/x/y/opacity/spin/swap (not fill/stroke/color tables)")
                           .arg(label, d.map, d.node, d.var, e.id);
            }
            // A bad prefix was reported once above. Joined to each driver's variable it would make
            // every name unknown, so the names are left alone.
            if (prefixUsable) {
                // With a prefix the two parts form one name, so the variable must be a plain
                // identifier too. Without one it may be any known name, whatever its characters.
                if (!prefix.isEmpty() && !Hmi::sceneIsPlainIdentifier(d.var)) {
                    out << tr("%1: Scene driver var %2 must use letters, digits, and underscore (node %3, element %4)")
                               .arg(label, d.var, d.node, e.id);
                } else {
                    // Prefix "P1_" and variable "Level" look up "P1_Level"; the joined name must
                    // be known, not the variable by itself.
                    const QString name = prefix + d.var.trimmed();
                    if (!known.contains(name))
                        out << tr("%1: unknown variable %2 (node %3, element %4)").arg(label, name, d.node, e.id);
                }
            }
            if (!bytes.isEmpty()) {
                if (!nodeIds.contains(d.node))
                    out << tr("%1: Scene node %2 is not in the SVG (element %3)").arg(label, d.node, e.id);
                else if (allowed && !Hmi::sceneDriverChangesNode(bytes, d.node, d.map))
                    out << tr("%1: Scene driver does not change node %2 (map %3, element %4)").arg(label, d.node, d.map, e.id);
            }
        }
    }

    // Checks the references between the project's tables. Findings get no screen here, apart from
    // those of the templates, which bring their own.
    void tables()
    {
        for (const HmiAlarmDef &alarm : s.alarms()) {
            if (!alarm.var.isEmpty() && !known.contains(alarm.var))
                out << tr("Alarm %1: unknown variable %2").arg(alarm.id, alarm.var);
            // An alarm without a message key is no fault; the key is optional and is checked only
            // when given.
            const QString key = alarm.messageKey.trimmed();
            if (key.isEmpty())
                continue;
            if (!s.locales().strings.contains(key))
                out << tr("LOC-001 Alarm %1: unknown locale key %2").arg(alarm.id, key);
            else if (!hmiLocaleRowHasText(s.locales().strings.value(key)))
                out << tr("LOC-001 Alarm %1: locale key %2 has no text").arg(alarm.id, key);
        }
        for (const HmiRecipe &recipe : s.recipes()) {
            for (const HmiRecipeParam &p : recipe.params) {
                if (!p.var.isEmpty() && !known.contains(p.var))
                    out << tr("Recipe %1: unknown variable %2").arg(recipe.id, p.var);
            }
        }
        for (const HmiTrendDef &trend : s.trends()) {
            for (const HmiTrendPen &pen : trend.pens) {
                if (!pen.var.isEmpty() && !known.contains(pen.var))
                    out << tr("Trend %1: unknown variable %2").arg(trend.id, pen.var);
                // Reuses the colour check of the elements, with "trends" in the place of the
                // screen and the trend's id in that of the element.
                if (!pen.color.trimmed().isEmpty())
                    colorValue(QStringLiteral("trends"), trend.id, pen.color);
            }
        }
        for (const HmiNavItem &item : s.nav().items) {
            if (!item.screenId.isEmpty() && !screenIds.contains(item.screenId))
                out << tr("Nav item %1: screen %2 does not exist").arg(item.label, item.screenId);
        }
        QSet<QString> userIds;
        for (const HmiUser &user : s.users()) {
            // Ids are compared in lower case, so "Op1" and "op1" are duplicates. The second and
            // each later one is reported, never the first.
            if (!user.id.isEmpty() && userIds.contains(user.id.toLower()))
                out << tr("Duplicate user id %1").arg(user.id);
            userIds.insert(user.id.toLower());
        }
        out.list += s.templateFindings();
        if (!s.currentRecipeId().isEmpty() && hmiIndexOfId(s.recipes(), s.currentRecipeId()) < 0)
            out << tr("Current recipe %1 does not exist").arg(s.currentRecipeId());

        // Filled completely by this loop before the connections below look their mapped tags up in
        // it. Lower case throughout, unlike the set of known names.
        QSet<QString> tagIds;
        for (const HmiTag &tag : s.tags()) {
            if (tag.id.isEmpty())
                continue;
            if (tagIds.contains(tag.id.toLower()))
                out << tr("Duplicate tag id %1").arg(tag.id);
            tagIds.insert(tag.id.toLower());
            if (!tag.connectionId.isEmpty() && hmiIndexOfId(s.connections(), tag.connectionId) < 0)
                out << tr("Tag %1: unknown connection %2").arg(tag.id, tag.connectionId);
            // An address written out wins; otherwise it is put together from its parts, so a tag
            // with just type and offset is not reported as having no address.
            QString address = tag.address.trimmed();
            if (address.isEmpty())
                address = Hmi::composeDeviceAddress(tag.addrType, tag.addrOffset, tag.addrBit, QString());
            // The checks below concern PLC tags only; tags of another kind need neither connection
            // nor address. Code added for all tags must go above this line.
            if (tag.kind.compare(QLatin1String("plc"), Qt::CaseInsensitive) != 0)
                continue;
            const QString connection = tag.connectionId.trimmed();
            QString problem;
            // One reason per tag, the first that applies, as an address says nothing while the
            // connection is missing.
            if (connection.isEmpty())
                problem = tr("has no connection");
            else if (hmiIndexOfId(s.connections(), connection) < 0)
                problem = tr("connection %1 does not exist").arg(connection);
            else if (address.isEmpty())
                problem = tr("has no device address on connection %1").arg(connection);
            if (!problem.isEmpty())
                out << tr("Tag %1: TAG-001 %2, runtime treats it as an internal variable").arg(tag.id, problem);
        }
        for (const HmiConnection &connection : s.connections()) {
            for (const HmiConnectionMap &map : connection.maps) {
                // A mapped tag is accepted when a tag has that id in any case, or when the exact
                // name is among the known ones, which include the names the caller passed in.
                if (!map.tag.isEmpty() && !tagIds.contains(map.tag.toLower()) && !known.contains(map.tag))
                    out << tr("Connection %1: unknown tag %2").arg(connection.id, map.tag);
            }
        }
    }

    // The warnings of the screen scripts (SCR-041), which never block a save.
    void scriptWarnings()
    {
        for (const QString &key : qAsConst(screenKeys)) {
            const HmiDocument &doc = s.documents()[key];
            out.screen = key;
            for (const HmiScript &script : doc.scripts) {
                // The source is resolved from the script library or the inline text first, so the
                // warnings are about the code that would run.
                const QString source = s.resolvedScriptSource(script.scriptId, script.source);
                // A source that is blank or does not look like the script language is not analysed
                // here.
                if (source.trimmed().isEmpty() || !Hmi::looksLikeJsSubset(source))
                    continue;
                // The context carries the event, the screen and the script's id, which the
                // analysis needs for telling what the script may name. A script without a name is
                // shown under its library id.
                Hmi::ScriptAnalyzeContext ctx = s.scriptAnalyzeContext(script.event, doc.screenId, QString(), script.id);
                if (ctx.scriptName.isEmpty())
                    ctx.scriptName = script.scriptId.trimmed();
                for (const Hmi::ScriptDiag &d : Hmi::analyzeScript(source, ctx).warnings)
                    out.list.append({key, Hmi::formatScriptDiag(d), d.elementId});
            }
        }
        out.screen.clear();
    }

    // Works in two passes over the screens: the first learns whether there is a way to sign in and
    // whether anything needs it, the second compares each level with the highest one a user can
    // reach. The second needs the result of the first over all screens, so the loops cannot be
    // merged.
    void loginReview()
    {
        for (const HmiUser &user : s.users()) {
            // A user without a PIN is passed over, being reported as LOG-002 in run() already;
            // this is about a secret that is there but has the wrong form.
            if (!user.pin.isEmpty() && !hmiSecretLooksValid(user.secretKind, user.pin)) {
                const QString kind = hmiNormalizeSecretKind(user.secretKind) == QLatin1String("password") ? QStringLiteral("password")
                                                                                                         : QStringLiteral("PIN");
                out << tr("User %1: LOG-009 %2 does not match the policy (PIN 4-8 digits; password 6-32 printable ASCII "
                          "without spaces)")
                           .arg(user.id, kind);
            }
        }
        // Levels run from 0 to 9, and a guest level outside is pulled to the nearer end: 12 counts
        // as 9, -1 as 0.
        const int guest = qBound(0, s.userSettings().guestLevel, 9);
        const bool requireLogin = s.userSettings().requireLogin;
        // Stays -1 while no user can sign in, which is below any guest level, so the comparisons
        // below need no separate case for that.
        int maxPinLevel = -1;
        bool anyPinUser = false;
        for (const HmiUser &user : s.users()) {
            if (hmiUserHasPin(user)) {
                anyPinUser = true;
                maxPinLevel = std::max(maxPinLevel, user.level);
            }
        }
        bool loginEntry = false;
        bool gated = false;
        for (const QString &key : qAsConst(screenKeys)) {
            const HmiDocument &doc = s.documents()[key];
            // A template is no screen a user opens by itself, so its own level gates nothing; the
            // elements on it still count in the loop below.
            if (!isTemplateKind(doc.kind) && doc.minLevel > guest)
                gated = true;
            for (const HmiElement &e : doc.elements) {
                const bool panel = e.type == QLatin1String("LoginPanel");
                if (panel || std::any_of(e.actions.begin(), e.actions.end(), isLoginAction))
                    loginEntry = true;
                // The LoginPanel is left out because it ignores minLevel, as LOG-006 tells the
                // user; counting it would demand a login for the panel itself.
                if (!panel && e.propNumber(QStringLiteral("minLevel"), 0) > guest)
                    gated = true;
            }
        }
        // The highest level anyone can get to. With guest level 1 and PIN users of levels 3 and 5:
        // no way to sign in leaves 1, a LoginPanel gives 5. With login required the guest level
        // drops out and the best PIN user alone decides.
        int reachable = guest;
        if (requireLogin || loginEntry)
            reachable = requireLogin ? maxPinLevel : std::max(guest, maxPinLevel);
        // When login is required and no user has a PIN, reachable is -1 and even level 0 would
        // exceed it. LOG-004 is then held back, or it would appear for every screen.
        const bool checking = !(requireLogin && !anyPinUser);
        // LOG-003 covers projects open to guests where something lies above the guest level:
        // either there is no place to sign in, or signing in raises nobody above it.
        if (!requireLogin && gated) {
            if (!loginEntry) {
                out << tr("LOG-003 controls or screens require level above guest level %1 but no LoginPanel or login action "
                          "is present; users cannot log in")
                           .arg(guest);
            } else if (maxPinLevel <= guest) {
                if (!anyPinUser)
                    out << tr("LOG-003 login entry is present but no user has a PIN/password; guests cannot be elevated");
                else
                    out << tr("LOG-003 no PIN/password user has a level above guest level %1; gated controls stay unreachable")
                               .arg(guest);
            }
        }
        for (const QString &key : qAsConst(screenKeys)) {
            const HmiDocument &doc = s.documents()[key];
            // Falls back to the map's key so that a document without an id of its own can still be
            // named in the text.
            const QString label = doc.screenId.isEmpty() ? key : doc.screenId;
            out.screen = key;
            if (checking && !isTemplateKind(doc.kind) && doc.minLevel > reachable)
                out << tr("%1: LOG-004 screen minLevel %2 exceeds reachable level %3").arg(label, QString::number(doc.minLevel), QString::number(reachable));
            for (const HmiElement &e : doc.elements) {
                out.element = e.id;
                const bool panel = e.type == QLatin1String("LoginPanel");
                // The user and PIN would be readable in the screen's file, so this is reported
                // even though the same action counts as a login entry above.
                if (std::any_of(e.actions.begin(), e.actions.end(), isLoginAction))
                    out << tr("%1: LOG-008 login action embeds a user/PIN in screen JSON; use LoginPanel (element %2)").arg(label, e.id);
                if (panel) {
                    // The panel's access properties count as set when they hold anything but
                    // "disable"; blank and "disable" both mean no restriction and bring no
                    // finding.
                    const auto active = [&](const char *prop) {
                        const QString v = e.propString(QLatin1String(prop)).trimmed();
                        return !v.isEmpty() && v.compare(QLatin1String("disable"), Qt::CaseInsensitive) != 0;
                    };
                    if (active("accessMode") || active("authMode") || e.propNumber(QStringLiteral("minLevel"), 0) > 0)
                        out << tr("%1: LOG-006 LoginPanel ignores minLevel/accessMode (element %2)").arg(label, e.id);
                }
                // An element that does not set minLevel has nothing to check, and must not be
                // reported for a missing value.
                if (!e.props.contains(QLatin1String("minLevel")))
                    continue;
                const QJsonValue raw = e.props.value(QLatin1String("minLevel"));
                // The level may be stored as a number or as a text: 5 and " 5 " are both taken as
                // 5. Any other JSON type, such as true, leaves isNumber false and ends as LOG-005.
                bool isNumber = raw.isDouble();
                double number = raw.toDouble();
                if (raw.isString())
                    number = raw.toString().trimmed().toDouble(&isNumber);
                // Whole numbers from 0 to 9 pass on to the reach check; 2.5, 10, -1 and "abc" are
                // reported as LOG-005 instead, so a level gets one finding or the other, not both.
                if (isNumber && std::floor(number) == number && number >= 0 && number <= 9) {
                    if (!panel && checking && number > reachable)
                        out << tr("%1: LOG-004 minLevel %2 exceeds reachable level %3 (element %4)")
                                   .arg(label, QString::number(int(number)), QString::number(reachable), e.id);
                } else {
                    const QString text = raw.isString() ? raw.toString() : e.propString(QStringLiteral("minLevel"));
                    out << tr("%1: LOG-005 minLevel %2 is not an integer 0-9 (element %3)").arg(label, text, e.id);
                }
            }
            out.element.clear();
        }
        out.screen.clear();
        // Signing in can lower access only where guests have some: with guest level 3, a user of
        // level 1 loses two levels. Where login is required there is no guest access to lose.
        if (!requireLogin) {
            for (const HmiUser &user : s.users()) {
                if (hmiUserHasPin(user) && user.level < guest)
                    out << tr("User %1: LOG-007 level %2 is below guest level %3; signing in lowers access")
                               .arg(user.id, QString::number(user.level), QString::number(guest));
            }
        }
    }

    // Read only; the review never writes through it.
    const HmiProjectStore &s;
    const HmiTheme theme;
    QSet<QString> screenIds;
    // Variable names in their exact case. Bindings, actions, alarms, recipes, pens and scene
    // drivers are all checked against this one set.
    QSet<QString> known;
    QStringList knownOrder;
    // Lower case type names; when empty, the type check is off.
    QSet<QString> types;
    QStringList screenKeys;
    Findings out;
};

} // namespace

// Judges the project's default template first and then the template each screen resolves to. With
// unresolvedToo false it leaves out a missing template and a screen naming itself, and keeps only
// screens used as templates whose kind is something else.
QVector<HmiFinding> HmiProjectStore::templateFindings(bool unresolvedToo) const
{
    QVector<HmiFinding> found;
    QSet<QString> screenIds;
    for (const HmiScreenRef &entry : m.index.screens)
        screenIds.insert(entry.screenId);
    // Gives an empty kind for an id without a document, and an empty kind is no template. The
    // default template is therefore tested for having a document before its kind is judged.
    const auto kindOf = [this](const QString &id) {
        const auto document = m.documents.constFind(id);
        return document == m.documents.constEnd() ? QString() : document->kind;
    };
    const QString defaultTemplate = m.runtime.templateScreenId;
    if (!defaultTemplate.isEmpty() && !screenIds.contains(defaultTemplate)) {
        if (unresolvedToo)
            found.append({QString(), tr("Template screen %1 does not exist").arg(defaultTemplate), QString()});
    } else if (!defaultTemplate.isEmpty() && m.documents.contains(defaultTemplate)
               && !isTemplateKind(kindOf(defaultTemplate))) {
        found.append({QString(), tr("Default template %1 is not kind=template").arg(defaultTemplate), QString()});
    }
    QStringList keys = m.documents.keys();
    // Besides a steady list for the review, the order decides which fault newTemplateFault
    // returns, as it takes the first new one.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : qAsConst(keys)) {
        const QString templateId = hmiResolveTemplateScreenId(*m.documents.constFind(key), m.runtime);
        if (templateId.isEmpty())
            continue;
        // Tested before the lookup in the index, as a screen naming itself is usually listed and
        // would otherwise be judged by its kind. Case is ignored here, while the index lookup is
        // exact.
        if (templateId.compare(key, Qt::CaseInsensitive) == 0) {
            if (unresolvedToo)
                found.append({key, tr("%1: templateScreenId must not be this screen").arg(key), QString()});
        } else if (!screenIds.contains(templateId)) {
            if (unresolvedToo)
                found.append({key, tr("%1: template screen %2 does not exist").arg(key, templateId), QString()});
        } else if (!isTemplateKind(kindOf(templateId))) {
            found.append({key, tr("%1: template %2 is not kind=template").arg(key, templateId), QString()});
        }
    }
    return found;
}

QString HmiProjectStore::newTemplateFault(const HmiProjectStore &trial) const
{
    // A template the project lacks or a screen naming itself draws no template, and is left to the review: a screen
    // may be added before its template.
    const QVector<HmiFinding> after = trial.templateFindings(false);
    // Without faults after the change there is nothing to compare, which spares the second walk
    // over this project's screens.
    if (after.isEmpty())
        return QString();
    // A fault the project held before the change is not the change's.
    QSet<QString> before;
    for (const HmiFinding &finding : templateFindings(false))
        before.insert(finding.text);
    // Compared by whole text, which names the screen and its template. Moving a screen from one
    // unfit template to another therefore counts as a new fault, while an untouched old one does
    // not stop the change.
    for (const HmiFinding &finding : after) {
        if (!before.contains(finding.text))
            return finding.text;
    }
    return QString();
}

// Drops the screen and element of each finding and keeps order and count, so both forms of the
// review list the same findings.
QStringList HmiProjectStore::validateWarnings(const QStringList &knownVars, const QStringList &knownTypes) const
{
    return hmiFindingTexts(reviewFindings(knownVars, knownTypes));
}

// Builds a fresh Review for each call, so nothing is carried over between calls and the store may
// change in between.
QVector<HmiFinding> HmiProjectStore::reviewFindings(const QStringList &knownVars, const QStringList &knownTypes) const
{
    return Review(*this, knownVars, knownTypes).run();
}

QStringList hmiFindingTexts(const QVector<HmiFinding> &findings)
{
    QStringList texts;
    texts.reserve(findings.size());
    for (const HmiFinding &finding : findings)
        texts << finding.text;
    return texts;
}

// The inverse of hmiFindingTexts for the texts alone: screen and element stay empty, so such
// findings show in the whole list but not under any one screen.
QVector<HmiFinding> hmiFindingsOfTexts(const QStringList &texts)
{
    QVector<HmiFinding> findings;
    findings.reserve(texts.size());
    for (const QString &text : texts)
        findings.append({QString(), text, QString()});
    return findings;
}

QVector<HmiFinding> hmiFindingsOfScreen(const QVector<HmiFinding> &findings, const QString &screenId)
{
    // A blank id means no filter. With an id, findings of the project as a whole are left out as
    // well, since their screen is empty; the match is in exact case.
    const QString id = screenId.trimmed();
    if (id.isEmpty())
        return findings;
    QVector<HmiFinding> kept;
    for (const HmiFinding &finding : findings) {
        if (finding.screenId == id)
            kept << finding;
    }
    return kept;
}
