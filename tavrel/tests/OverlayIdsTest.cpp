/*
 * Runs a table of ids through the overlay id predicates and both strip functions, then checks the
 * composing functions by themselves. Prefixes match case-sensitively, and stripping takes off one
 * leading prefix at most.
 */
#include <PrintQt.h>
#include <tavrel/editor/HmiOverlayIds.h>

#include <gtest/gtest.h>

TEST(OverlayIds, ComposeTestAndStrip)
{
    const struct
    {
        const char *id;
        bool isTemplate, isPopup, isFaceplate;
        // An entry equal to the id itself means that this strip function must return it unchanged.
        const char *strippedTemplate, *strippedPopup;
    } cases[] = {
        {"tpl/a", true, false, false, "a", "tpl/a"},
        {"pop/a", false, true, false, "pop/a", "a"},
        {"fp/i/x", false, false, true, "fp/i/x", "fp/i/x"},
        {"TPL/a", false, false, false, "TPL/a", "TPL/a"},
        {"Pop/a", false, false, false, "Pop/a", "Pop/a"},
        {"tpl/tpl/a", true, false, false, "tpl/a", "tpl/tpl/a"},
        {"tpl/", true, false, false, "", "tpl/"},
        {"a", false, false, false, "a", "a"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromLatin1(c.id);
        EXPECT_EQ(Hmi::isTemplateElementId(id), c.isTemplate);
        EXPECT_EQ(Hmi::isPopupElementId(id), c.isPopup);
        EXPECT_EQ(Hmi::isFaceplateElementId(id), c.isFaceplate);
        EXPECT_EQ(Hmi::stripTemplateElementId(id), c.strippedTemplate);
        EXPECT_EQ(Hmi::stripPopupElementId(id), c.strippedPopup);
    }
    EXPECT_EQ(Hmi::templateElementId("b1"), "tpl/b1");
    EXPECT_EQ(Hmi::popupElementId(""), "pop/");
    // Parts are joined unchecked: empty ones still leave both slashes, and a slash inside a part
    // is kept.
    EXPECT_EQ(Hmi::faceplateElementId("", ""), "fp//");
    EXPECT_EQ(Hmi::faceplateElementId("m/1", "x"), "fp/m/1/x");
    // Composing twice stacks the prefix; the "tpl/tpl/a" row above shows one strip undoing one
    // layer.
    EXPECT_EQ(Hmi::templateElementId("tpl/a"), "tpl/tpl/a");
}
