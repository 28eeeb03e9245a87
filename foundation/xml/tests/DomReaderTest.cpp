#include <foundation/xml/DomReader.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTextCodec>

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
        {"a cut file", "<root><a>", false, "unexpected end of file"},
        // What the DOM parser has always read is read as before.
        {"a manual line break of a copied text", "<r c=\"a\x0b" "b\">x\x0by</r>", true, QString()},
        {"bytes that are not UTF-8", "<r>\xff\xfe</r>", true, QString()},
        {"an undeclared entity", "<r>&foo;</r>", true, QString()},
        {"a duplicate attribute", "<r a=\"1\" a=\"2\"/>", true, QString()},
        {"XML 1.1", "<?xml version=\"1.1\"?><r/>", true, QString()},
        {"an unknown encoding name", "<?xml version=\"1.0\" encoding=\"bogus\"?><r/>", true, QString()},
        {"an entity of 5,000 characters",
         "<!DOCTYPE r [<!ENTITY a \"" + QByteArray(5000, 'z') + "\">]><r>&a;</r>", true, QString()},
        {"markup that opens no element",
         "<!DOCTYPE r [<!-- it's --><!ENTITY a \"]\">]><r><![CDATA[<a><a>]]><?pi <a>?><!-- <a> --><b c='>'/></r>",
         true, QString()},
        // The depth is counted in the characters the DOM parser decodes.
        {"deep in UTF-16", QTextCodec::codecForName("UTF-16")->fromUnicode(QString(nested(300))), false,
         "elements nested deeper than 256 levels"},
        {"deep in UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + QByteArray("+ADw-a+AD4-").repeated(300),
         false, "elements nested deeper than 256 levels"},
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
