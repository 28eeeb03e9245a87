#include <platform/propertybrowser/QtTreePropertyBrowser.h>
#include <platform/propertybrowser/QtVariantEditorFactory.h>
#include <platform/propertybrowser/QtVariantProperty.h>
#include <platform/propertybrowser/QtVariantPropertyManager.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

namespace {

struct Fixture
{
    QtVariantPropertyManager manager;
    QtVariantEditorFactory factory;
    QtTreePropertyBrowser browser;
    Fixture() { browser.setFactoryForManager(&manager, &factory); }
};

TEST(PropertyBrowser, ValuesAreConvertedAndKeptWithinTheirLimits)
{
    QtVariantPropertyManager manager;
    const int enumType = QtVariantPropertyManager::enumTypeId();
    struct Case
    {
        int type;
        QVariantMap attributes;
        QVariant input;
        QVariant expected;
        QString text;
    };
    const QList<Case> cases = {
        {QMetaType::Int, {{"minimum", 1}, {"maximum", 10}}, 25, 10, "10"},
        {QMetaType::Int, {{"minimum", 1}, {"maximum", 10}}, -3, 1, "1"},
        {QMetaType::Int, {{"minimum", QVariant()}}, QStringLiteral("7"), 7, "7"},
        {QMetaType::Int, {}, QStringLiteral("seven"), 0, "0"},
        {QMetaType::Double, {{"maximum", 2.5}}, 3.0, 2.5, "2.5"},
        {QMetaType::Bool, {{"minimum", 1}}, true, true, "True"},
        {QMetaType::QString, {{"enumNames", QStringList{"a"}}}, QStringLiteral("x"), QStringLiteral("x"), "x"},
        {enumType, {{"enumNames", QStringList{"English", "Simplified Chinese"}}}, 1, 1, "Simplified Chinese"},
        {enumType, {{"enumNames", QStringList{"English", "Simplified Chinese"}}}, 5, 1, "Simplified Chinese"},
        {enumType, {}, 1, -1, ""},
        {QMetaType::QColor, {}, QColor(1, 2, 3, 4), QColor(1, 2, 3, 4), "[1, 2, 3] (4)"},
        {QMetaType::QColor, {}, QColor(), QColor(Qt::black), "[0, 0, 0] (255)"},
    };
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases.at(i);
        QtVariantProperty *property = manager.addProperty(c.type, QStringLiteral("p%1").arg(i));
        ASSERT_NE(property, nullptr) << i;
        for (auto it = c.attributes.cbegin(); it != c.attributes.cend(); ++it)
            property->setAttribute(it.key(), it.value());
        property->setValue(c.input);
        EXPECT_EQ(property->value(), c.expected) << "case " << i;
        EXPECT_EQ(property->valueText(), c.text) << "case " << i;
    }
    EXPECT_EQ(manager.addProperty(QMetaType::QSize, "size"), nullptr);
    EXPECT_FALSE(manager.addProperty(QtVariantPropertyManager::groupTypeId(), "group")->hasValue());
}

TEST(PropertyBrowser, ColourPartsAndTheColourFollowEachOther)
{
    QtVariantPropertyManager manager;
    QtVariantProperty *colour = manager.addProperty(QMetaType::QColor, "Cursor color");
    colour->setValue(QColor(200, 100, 50, 255));
    const QList<QtProperty *> parts = colour->subProperties();
    ASSERT_EQ(parts.size(), 4);
    EXPECT_EQ(parts.at(0)->propertyName(), "Red");
    EXPECT_EQ(parts.at(3)->propertyName(), "Alpha");
    EXPECT_EQ(manager.value(parts.at(1)).toInt(), 100);

    manager.setValue(parts.at(3), 300);  // beyond 255
    EXPECT_EQ(colour->value().value<QColor>(), QColor(200, 100, 50, 255));
    manager.setValue(parts.at(2), 7);
    EXPECT_EQ(colour->value().value<QColor>(), QColor(200, 100, 7, 255));
}

TEST(PropertyBrowser, EditorsChangeTheValueAndShowValuesSetElsewhere)
{
    Fixture f;
    QtVariantProperty *size = f.manager.addProperty(QMetaType::Int, "Size");
    size->setAttribute("minimum", 1);
    size->setAttribute("maximum", 20);
    size->setValue(13);
    QtVariantProperty *wrap = f.manager.addProperty(QMetaType::Bool, "Wrap");
    QtVariantProperty *font = f.manager.addProperty(QMetaType::QString, "Font");
    QtVariantProperty *language = f.manager.addProperty(QtVariantPropertyManager::enumTypeId(), "Language");
    language->setAttribute("enumNames", QStringList{"English", "Simplified Chinese"});
    QtVariantProperty *colour = f.manager.addProperty(QMetaType::QColor, "Colour");
    for (QtProperty *p : QList<QtProperty *>{size, wrap, font, language, colour})
        f.browser.addProperty(p);
    f.browser.setResizeMode(QtTreePropertyBrowser::ResizeToContents);
    f.browser.resize(400, 300);
    f.browser.show();

    auto *spin = qobject_cast<QSpinBox *>(f.browser.editor(size));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 13);
    EXPECT_EQ(spin->maximum(), 20);
    auto *spinText = spin->findChild<QLineEdit *>();
    ASSERT_NE(spinText, nullptr);
    spinText->selectAll();
    QTest::keyClicks(spinText, "99");  // the editor refuses what the limits refuse
    EXPECT_LE(size->value().toInt(), 20);
    spin->setValue(5);
    EXPECT_EQ(size->value(), 5);

    auto *check = qobject_cast<QCheckBox *>(f.browser.editor(wrap));
    ASSERT_NE(check, nullptr);
    check->click();
    EXPECT_EQ(wrap->value(), true);

    auto *line = qobject_cast<QLineEdit *>(f.browser.editor(font));
    ASSERT_NE(line, nullptr);
    QTest::keyClicks(line, "Mono");
    EXPECT_EQ(font->value(), "Mono");

    auto *combo = qobject_cast<QComboBox *>(f.browser.editor(language));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    EXPECT_EQ(language->value(), 1);

    // Values set from outside reach the editors.
    size->setValue(17);
    wrap->setValue(false);
    font->setValue("Serif");
    language->setValue(0);
    EXPECT_EQ(spin->value(), 17);
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(line->text(), "Serif");
    EXPECT_EQ(combo->currentIndex(), 0);

    QTreeWidgetItem *colourRow = f.browser.itemOf(colour);
    ASSERT_NE(colourRow, nullptr);
    ASSERT_EQ(colourRow->childCount(), 4);
    EXPECT_EQ(colourRow->child(0)->text(0), "Red");
    auto *red = qobject_cast<QSpinBox *>(f.browser.editor(colour->subProperties().at(0)));
    ASSERT_NE(red, nullptr);
    red->setValue(255);
    EXPECT_EQ(colour->value().value<QColor>().red(), 255);
    EXPECT_EQ(f.browser.properties().size(), 5);
}

TEST(PropertyBrowser, AGoneManagerLeavesNoRows)
{
    QtTreePropertyBrowser browser;
    QtVariantEditorFactory factory;
    {
        QtVariantPropertyManager manager;
        browser.setFactoryForManager(&manager, &factory);
        browser.addProperty(manager.addProperty(QMetaType::Int, "n"));
        EXPECT_EQ(browser.treeWidget()->topLevelItemCount(), 1);
    }
    EXPECT_EQ(browser.treeWidget()->topLevelItemCount(), 0);
    EXPECT_TRUE(browser.properties().isEmpty());
}

} // namespace
