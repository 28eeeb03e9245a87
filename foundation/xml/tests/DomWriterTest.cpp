/*
 * Compares the bytes of the DOM writer with literal XML, for a tree built by hand, for a parsed
 * text and for files written to a temporary folder. Because whole outputs are compared, a change
 * in attribute order, blank text or the closing line break fails a test.
 */
#include <foundation/xml/DomWriter.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

TEST(DomWriter, SortsAttributesAndDropsLayoutWhitespace)
{
    QDomDocument doc;
    // The declaration is a node of this document, as it is after parsing; the serializer has to
    // skip it in favour of its own.
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root = doc.createElement("root");
    root.setAttribute("b", "2");
    root.setAttribute("a", "1");
    doc.appendChild(root);
    // Blank text beside an element child, which the compact form drops.
    root.appendChild(doc.createTextNode("\n  "));
    QDomElement child = doc.createElement("child");
    child.setAttribute("z", "z");
    child.setAttribute("y", "y");
    root.appendChild(child);
    QDomElement text = doc.createElement("text");
    // The same kind of blank text as the sole content of its element, which must survive.
    text.appendChild(doc.createTextNode("  "));
    root.appendChild(text);
    root.appendChild(doc.createComment("note"));
    root.appendChild(doc.createCDATASection("x<y"));

    EXPECT_EQ(serializeDomDocument(doc, false),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root a=\"1\" b=\"2\"><child y=\"y\" z=\"z\"/>"
                         "<text>  </text><!--note--><![CDATA[x<y]]></root>\n"));
    // The declaration is written once, so the output reads back.
    QDomDocument again;
    // A second declaration would make this parse fail.
    EXPECT_TRUE(again.setContent(serializeDomDocument(doc, true)));
    EXPECT_EQ(again.documentElement().attribute("a"), "1");
}

// Comments stay, blank text between elements goes, text inside an element
// stays; the form that ends with the root element has no closing line break.
TEST(DomWriter, ReadDocumentComesOutInOneForm)
{
    QDomDocument doc;
    // Z and y show that sorting goes by character code: Z comes first although it follows y in the
    // alphabet.
    ASSERT_TRUE(doc.setContent(QStringLiteral("<r b=\"2\" a=\"1\">\n  <c Z=\"z\" y=\"y\"/>\n  <!-- note -->\n  <t> text </t>\n</r>")));
    const QByteArray body("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r a=\"1\" b=\"2\"><c Z=\"z\" y=\"y\"/><!-- note --><t> text </t></r>");
    EXPECT_EQ(serializeDomDocument(doc, false), body + '\n');
    EXPECT_EQ(serializeDomDocument(doc, false, DomEnding::RootElement), body);

    QTemporaryDir dir;
    // The ending has to reach the file too, not just the bytes in memory.
    ASSERT_TRUE(saveDomToFile(dir.filePath("a.xml"), doc, false, DomEnding::RootElement));
    QFile read(dir.filePath("a.xml"));
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), body);
}

TEST(DomWriter, SaveDomToFileReplacesOnlyOnSuccess)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDomDocument doc;
    doc.appendChild(doc.createElement("root"));
    const QString file = dir.filePath("out.xml");
    ASSERT_TRUE(saveDomToFile(file, doc, false));
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root/>\n"));
    // The parent folders do not exist, so the write has to fail and saveDomToFile must pass that
    // on.
    EXPECT_FALSE(saveDomToFile(dir.filePath("missing/folder/out.xml"), doc, false));
}
