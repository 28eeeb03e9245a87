/*
 * Checks setBoundedDomContent against a table of inputs and the place it reports for a failure.
 * Each row gives the bytes, whether they must parse and the exact error text. The rows cover both
 * sides of the depth bound, input the DOM parser accepts although it is odd, entities with and
 * without markup, and encodings in which the tags are not plain ASCII. A last check outside the
 * table covers line and column.
 */
#include <foundation/xml/DomReader.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QTextCodec>

namespace {

// Both halves have the same count, so the result is well formed with levels elements inside each
// other: nested(2) is <a><a></a></a>.
QByteArray nested(int levels)
{
    return QByteArray("<a>").repeated(levels) + QByteArray("</a>").repeated(levels);
}

} // namespace

TEST(DomReader, ParsesAsTheDomDoesOnlyWithinTheDepthBound)
{
    // The name is printed when a check fails. For input that parses, error is the empty string,
    // which the loop compares as well.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool parsed;
        QString error;
    };
    // The expected texts spell out 256, so a change of kMaxXmlDepth has to be carried into them.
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
        // An entity's text is parsed as content at each reference: one that holds markup would open levels
        // the tags of the file do not show.
        {"an entity of 1,000 open elements referenced 200 times",
         "<!DOCTYPE r [<!ENTITY x \"" + QByteArray("<a>").repeated(1000) + "\">]><r>" + QByteArray("&x;").repeated(200)
             + QByteArray("</a>").repeated(200000) + "</r>",
         false, R"(the entity "x" holds markup; only entities of text are read)"},
        {"an entity of one balanced element", "<!DOCTYPE r [<!ENTITY  y\n '<b/>' >]><r>&y;</r>", false,
         R"(the entity "y" holds markup; only entities of text are read)"},
        {"markup as character references", "<!DOCTYPE r [<!ENTITY x \"&#060;a>\">]><r>&x;</a></r>", false,
         R"(the entity "x" holds markup; only entities of text are read)"},
        {"markup as hexadecimal references", "<!DOCTYPE r [<!ENTITY x \"&#x3C;a>\">]><r>&x;</a></r>", false,
         R"(the entity "x" holds markup; only entities of text are read)"},
        {"a reference made by a reference", "<!DOCTYPE r [<!ENTITY x \"&#38;#60;a>\">]><r>&x;</r>", false,
         R"(the entity "x" holds markup; only entities of text are read)"},
        {"a parameter entity declaring one", "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY x '<a>'>\"> %p;]><r>&x;</a></r>",
         false, R"(the entity "p" holds markup; only entities of text are read)"},
        {"an entity declared twice, markup second", "<!DOCTYPE r [<!ENTITY x \"b\"><!ENTITY x \"<a>\">]><r>&x;</r>",
         false, R"(the entity "x" holds markup; only entities of text are read)"},
        {"entities of text and references", "<!DOCTYPE r [<!ENTITY c \"&#169; &#62; &amp;\"><!ENTITY d \"&c;&c;\">]><r>&d;</r>",
         true, QString()},
        {"markup in a comment or an attribute list of the subset",
         "<!DOCTYPE r [<!-- <!ENTITY x \"<a>\"> --><!ATTLIST r v CDATA \"&#60;\"><!ENTITY x \"b\">]><r>&x;</r>", true,
         QString()},
        // The depth is counted in the characters the DOM parser decodes.
        {"deep in UTF-16", QTextCodec::codecForName("UTF-16")->fromUnicode(QString(nested(300))), false,
         "elements nested deeper than 256 levels"},
        {"deep in UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + QByteArray("+ADw-a+AD4-").repeated(300),
         false, "elements nested deeper than 256 levels"},
    };
    for (const Case &c : cases) {
        // A fresh document and error for each case keep the result of one parse from passing for
        // that of the next.
        QDomDocument document;
        QString error;
        int line = 0;
        int column = 0;
        // EXPECT rather than ASSERT lets the remaining cases run after a failure.
        EXPECT_EQ(setBoundedDomContent(document, c.bytes, &error, &line, &column), c.parsed) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // Refused input must leave the document without a root element, not with a half-built
        // tree.
        EXPECT_EQ(document.documentElement().isNull(), !c.parsed) << c.name;
    }
    QDomDocument document;
    int line = 0;
    int column = 0;
    // Passing no error string also checks that the place is reported without one.
    EXPECT_FALSE(setBoundedDomContent(document, "<r>\n" + nested(300), nullptr, &line, &column));
    // The line break after <r> puts all nested tags on the second line.
    EXPECT_EQ(line, 2);
    // <r> is the first level, so the 256th <a> is level 257, the first too deep. Each <a> takes
    // three characters, which gives column 3 * 256 = 768.
    EXPECT_EQ(column, 3 * kMaxXmlDepth); // the end of the first element past the bound
}
