#include <foundation/xml/DomReader.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QDomDocument>

namespace {

QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

} // namespace

TEST(DomReader, ParsesAsTheDomDoesOnlyWithinTheDepthBound)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool parsed;
        QString error;
    };
    const QList<Case> cases = {
        {"at the bound", nested(kMaxXmlDepth), true, QString()},
        {"one level past it", nested(kMaxXmlDepth + 1), false, "elements nested deeper than 256 levels"},
        // Far past the depth at which the DOM parser overflows the stack.
        {"two hundred thousand levels", QByteArray("<a>").repeated(200000), false,
         "elements nested deeper than 256 levels"},
        {"an undeclared prefix as the DOM takes it", "<x:root y:a=\"1\"><x:b/></x:root>", true, QString()},
        {"a cut file", "<root><a>", false, "Premature end of document."},
    };
    for (const Case &c : cases) {
        QDomDocument document;
        QString error;
        int line = 0;
        int column = 0;
        EXPECT_EQ(setBoundedDomContent(document, c.bytes, &error, &line, &column), c.parsed) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(document.documentElement().isNull(), !c.parsed) << c.name;
    }
    QDomDocument document;
    int line = 0;
    int column = 0;
    EXPECT_FALSE(setBoundedDomContent(document, "<r>\n" + nested(300), nullptr, &line, &column));
    EXPECT_EQ(line, 2);
    EXPECT_EQ(column, 3 * kMaxXmlDepth); // the end of the first element past the bound
}
