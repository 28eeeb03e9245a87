#include <foundation/xml/DomWriter.h>

#include <PrintQt.h>

#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

TEST(DomWriter, SortsAttributesAndDropsLayoutWhitespace)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction("xml", "version=\"1.0\" encoding=\"UTF-8\""));
    QDomElement root = doc.createElement("root");
    root.setAttribute("b", "2");
    root.setAttribute("a", "1");
    doc.appendChild(root);
    root.appendChild(doc.createTextNode("\n  "));
    QDomElement child = doc.createElement("child");
    child.setAttribute("z", "z");
    child.setAttribute("y", "y");
    root.appendChild(child);
    QDomElement text = doc.createElement("text");
    text.appendChild(doc.createTextNode("  "));
    root.appendChild(text);
    root.appendChild(doc.createComment("note"));
    root.appendChild(doc.createCDATASection("x<y"));

    EXPECT_EQ(serializeDomDocument(doc, false),
              QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><root a=\"1\" b=\"2\"><child y=\"y\" z=\"z\"/>"
                         "<text>  </text><!--note--><![CDATA[x<y]]></root>\n"));
    // The declaration is written once, so the output reads back.
    QDomDocument again;
    EXPECT_TRUE(again.setContent(serializeDomDocument(doc, true)));
    EXPECT_EQ(again.documentElement().attribute("a"), "1");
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
    EXPECT_FALSE(saveDomToFile(dir.filePath("missing/folder/out.xml"), doc, false));
}
