/*
 * Checks the helpers behind a property editor: plain lookups from a property key, element type or
 * variable type to a label, section, choice list or filter, and the functions that build colour
 * rows and variable combos. The lookups keep no state between the calls tested, so most checks are
 * tables of input and expected result. The widget tests follow a value from the string handed in,
 * through what is shown, to what is read back. The widgets belong to a parent on the stack, which
 * deletes them when the test ends.
 */
#include <tavrel/editor/HmiPropertyMeta.h>
#include <tavrel/editor/HmiPropertyWidgets.h>

#include <PrintQt.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

TEST(PropertyMeta, KeysSectionsAndChoices)
{
    // A key with no label of its own comes back unchanged, without even a capital.
    EXPECT_EQ(hmiPropLabel(QStringLiteral("foo")), "foo");
    EXPECT_EQ(hmiPropLabel(QStringLiteral("cornerRadius")), "Corner radius");
    EXPECT_EQ(hmiPropLabel(QStringLiteral("flowDirection")), "Flow direction");
    EXPECT_EQ(hmiPropLabel(QStringLiteral("colorOn")), "Color when 1");
    EXPECT_EQ(hmiPropLabel(QStringLiteral("alarms")), "Alarms (id|severity|message;...)");

    // Colour and section are separate answers: src is in appearance without being a colour. The
    // key colors is no colour key despite its name, and the unknown foo falls into behavior.
    const struct
    {
        const char *key;
        bool color;
        const char *section;
    } keys[] = {
        {"BorderColor", true, "appearance"}, {"panelBackground", true, "appearance"}, {"Stroke", true, "appearance"},
        {"fill", true, "appearance"},        {"colors", false, "content"},            {"speed", false, "limits"},
        {"animType", false, "behavior"},     {"src", false, "appearance"},            {"lineStyle", false, "appearance"},
        {"text", false, "content"},          {"foo", false, "behavior"},
    };
    for (const auto &k : keys) {
        EXPECT_EQ(hmiPropIsColorKey(QString::fromLatin1(k.key)), k.color) << k.key;
        EXPECT_EQ(hmiPropSection(QString::fromLatin1(k.key)), QString::fromLatin1(k.section)) << k.key;
    }

    // The choices depend on key and element type together: mode means different things on a Trend
    // and a Table. The type is matched with its case, so trend gets no choices.
    EXPECT_EQ(hmiPropEnumChoices(QStringLiteral("mode"), QStringLiteral("Trend")), QStringList({"live", "history"}));
    EXPECT_EQ(hmiPropEnumChoices(QStringLiteral("mode"), QStringLiteral("Table")), QStringList({"", "tagGroup"}));
    EXPECT_TRUE(hmiPropEnumChoices(QStringLiteral("mode"), QStringLiteral("trend")).isEmpty());
    EXPECT_EQ(hmiPropEnumChoices(QStringLiteral("direction"), QStringLiteral("Arrow")),
              QStringList({"right", "left", "both"}));
    EXPECT_EQ(hmiPropEnumChoices(QStringLiteral("direction"), QStringLiteral("Pipe")),
              QStringList({"left", "right", "up", "down"}));
    // Unlike mode and direction above, view has choices even with no element type given.
    EXPECT_EQ(hmiPropEnumChoices(QStringLiteral("view"), QString()).size(), 3);
    EXPECT_TRUE(hmiPropEnumChoices(QStringLiteral("text"), QString()).isEmpty());

    EXPECT_TRUE(hmiPropIsBoolKey(QStringLiteral("flipH")));
    // Case counts for this lookup, whereas the colour keys above include Stroke with a capital.
    EXPECT_FALSE(hmiPropIsBoolKey(QStringLiteral("FlipH")));
    EXPECT_TRUE(hmiPropIsIntKey(QStringLiteral("sides")));
    EXPECT_TRUE(hmiPropIsFloatKey(QStringLiteral("flowWidth")));
    EXPECT_TRUE(hmiPropIsImageKey(QStringLiteral("imageOff")));
    EXPECT_TRUE(hmiPropIsDedicatedKey(QStringLiteral("textKey")));
    EXPECT_TRUE(hmiPropIsStyleSkipKey(QStringLiteral("radioGroup")));
    EXPECT_FALSE(hmiPropIsStyleSkipKey(QStringLiteral("fontSize")));
}

TEST(PropertyMeta, VariableFilters)
{
    // Type names are matched without regard to case or outer spaces, so " real " is numeric. An
    // empty type passes the Bool filter, and a filter number of 9 accepts TIME just as Any does.
    const struct
    {
        const char *type;
        HmiVarTypeFilter filter;
        bool matches;
    } cases[] = {
        {" real ", HmiVarTypeFilter::Numeric, true}, {"STRING", HmiVarTypeFilter::Numeric, false},
        {"STRING", HmiVarTypeFilter::Value, true},   {"", HmiVarTypeFilter::Bool, true},
        {"bit", HmiVarTypeFilter::Bool, true},       {"INT", HmiVarTypeFilter::Bool, false},
        {"BOOL", HmiVarTypeFilter::Text, true},      {"TIME", HmiVarTypeFilter::Text, false},
        {"TIME", HmiVarTypeFilter::Any, true},       {"TIME", HmiVarTypeFilter(9), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hmiVarTypeMatchesFilter(QString::fromLatin1(c.type), c.filter), c.matches)
            << c.type << " " << int(c.filter);
    EXPECT_TRUE(hmiVarTypeIsNumeric(QStringLiteral(" lword")));
    EXPECT_FALSE(hmiVarTypeIsNumeric(QString()));
    // An empty type is not itself a Bool, although the Bool filter lets it through. The two
    // functions answer different questions and must not replace each other.
    EXPECT_FALSE(hmiVarTypeIsBool(QString()));
    EXPECT_TRUE(hmiVarTypeIsString(QStringLiteral("string ")));

    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("visible")), HmiVarTypeFilter::Bool);
    // Property names are matched with their case, and one that is not recognised falls back to
    // Any, which restricts nothing.
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("Visible")), HmiVarTypeFilter::Any);
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("value")), HmiVarTypeFilter::Value);
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("text")), HmiVarTypeFilter::Text);
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("h")), HmiVarTypeFilter::Numeric);
    // A toggle button's value is the bit it toggles or a number its states show.
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("value"), QStringLiteral("ToggleButton")), HmiVarTypeFilter::Any);
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("value"), QStringLiteral("Numeric")), HmiVarTypeFilter::Value);
    EXPECT_EQ(hmiFilterForBindProp(QStringLiteral("active"), QStringLiteral("ToggleButton")), HmiVarTypeFilter::Bool);
    EXPECT_EQ(hmiFilterForActionCmd(QStringLiteral("momentary")), HmiVarTypeFilter::Bool);
    EXPECT_EQ(hmiFilterForActionCmd(QStringLiteral("sub")), HmiVarTypeFilter::Numeric);
    EXPECT_EQ(hmiFilterForActionCmd(QStringLiteral("write")), HmiVarTypeFilter::Any);
    EXPECT_EQ(hmiBindNeedForFilter(HmiVarTypeFilter::Value), "value");
    EXPECT_EQ(hmiBindNeedForFilter(HmiVarTypeFilter(-1)), "any");
}

namespace {

// The swatch's style sheet is compared as a whole string, so a change of even a space in the
// widget code has to be repeated here.
const QString kSolidSwatch =
    QStringLiteral("QLabel { background-color: %1; border: 1px solid #888888; border-radius: 2px; }");
const QString kDashedSwatch =
    QStringLiteral("QLabel { background-color: transparent; border: 1px dashed #888888; border-radius: 2px; }");

} // namespace

TEST(PropertyWidgets, ColourRows)
{
    // One theme token holds a real colour and the other a word that is none, to tell a token that
    // resolves from one that merely exists.
    HmiTheme theme;
    theme.colors.insert(QStringLiteral("primary"), QStringLiteral("#3B82F6"));
    theme.colors.insert(QStringLiteral("broken"), QStringLiteral("not a colour"));
    QWidget parent;
    const struct
    {
        const char *value;
        const char *shown;
        const char *swatch; // colour of a solid swatch; null for the dashed one
    } rows[] = {
        {"primary", "#3b82f6", "#3b82f6"},
        {"red", "#ff0000", "#ff0000"},
        {"", "", "#000000"},
        {"broken", "broken", nullptr},
        {"#12345", "#12345", nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.value);
        const HmiColorEditRow row = hmiMakeColorEditRow(&parent, QString::fromLatin1(r.value), theme, nullptr,
                                                        QStringLiteral("colorEdit"), QStringLiteral("swatch"), 14, 2);
        ASSERT_TRUE(row.widget && row.swatch && row.edit && row.button);
        EXPECT_EQ(row.widget->parent(), &parent);
        EXPECT_EQ(row.edit->text(), QString::fromLatin1(r.shown));
        EXPECT_EQ(row.swatch->size(), QSize(14, 14));
        EXPECT_EQ(row.swatch->objectName(), "swatch");
        EXPECT_EQ(row.swatch->styleSheet(), r.swatch ? kSolidSwatch.arg(QLatin1String(r.swatch)) : kDashedSwatch);
        // The value read back is the original, not the text on show: primary is displayed as
        // #3b82f6 but must be saved as primary, or opening the editor would cut the link to the
        // theme.
        EXPECT_EQ(hmiColorEditValue(row.edit), QString::fromLatin1(r.value)) << "unedited rows keep their text";
    }

    const HmiColorEditRow row = hmiMakeColorEditRow(&parent, QStringLiteral("primary"), theme, &parent,
                                                    QStringLiteral("e"), QString(), 12, 0);
    row.edit->setText(QStringLiteral("unknownword"));
    // The swatch must follow the text within setText itself, as no event loop runs between the two
    // lines.
    EXPECT_EQ(row.swatch->styleSheet(), kSolidSwatch.arg(QLatin1String("#000000")));
    EXPECT_EQ(hmiColorEditValue(row.edit), "unknownword");
    row.edit->setText(QStringLiteral("#3b82f6"));
    // An edit in between does not drop the token for good; what counts is the text at the time of
    // reading.
    EXPECT_EQ(hmiColorEditValue(row.edit), "primary") << "the shown text again reads back as the token";
    EXPECT_EQ(hmiColorEditValue(nullptr), QString());
    EXPECT_EQ(row.button->size(), QSize(18, 18));
    // Without focus, the button stays out of the Tab order and a click on it leaves the focus
    // where it was.
    EXPECT_EQ(row.button->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(row.button->icon().isNull());
}

TEST(PropertyWidgets, VariableCombo)
{
    QWidget parent;
    QComboBox *combo = hmiMakeVarCombo(&parent, {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("C"));
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    // The empty entry comes first so that no variable can be chosen, and C, which the list lacks,
    // is added at the end so that the current name is not lost.
    EXPECT_EQ(items, QStringList({"", "A", "B", "C"}));
    EXPECT_EQ(combo->currentText(), "C");
    EXPECT_TRUE(combo->isEditable());
    // Text typed by the user can be the value without becoming an entry of the list.
    EXPECT_EQ(combo->insertPolicy(), QComboBox::NoInsert);
    QComboBox *cased = hmiMakeVarCombo(&parent, {QStringLiteral("A")}, QStringLiteral("a"));
    // Names are compared with their case, so a is added beside A: the empty entry, A and a make 3.
    EXPECT_EQ(cased->count(), 3);
    QComboBox *empty = hmiMakeVarCombo(&parent, {QStringLiteral("A")}, QString());
    // An empty current name is already covered by the first entry, so no second empty one is
    // added.
    EXPECT_EQ(empty->count(), 2);
    EXPECT_EQ(empty->currentText(), "");
}
