/*
 * Holds the device list XML reader to QDom's behaviour. A comparison walks a QDom tree and a
 * reader tree side by side, and a helper runs both parsers on the same bytes and applies it to the
 * tree converted from QDom and to the plain reader's tree. The tests use these on the installed
 * files, on small crafted texts and, through load(), on files written to a temporary folder. The
 * plain reader may decline a text, but it must not accept one that QDom rejects, nor read it
 * differently.
 */
#include <plcmodel/DeviceListXml.h>

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The macro must expand to a string literal, because it is joined to the folder name at compile
// time.
const QString installedList = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist");

// What the readers of device list files ask of an element, against QDom's answer for the same
// element, through the whole subtree.
void expectSameAsDom(const QDomElement &dom, const DeviceListXmlElement &element, const std::string &where)
{
    ASSERT_EQ(element.isNull(), dom.isNull()) << where;
    if (dom.isNull())
        return;
    const std::string here = where + "/" + dom.tagName().toStdString();
    EXPECT_EQ(element.tagName(), dom.tagName()) << here;
    EXPECT_TRUE(element.hasTagName(QLatin1String(dom.tagName().toLatin1()))) << here;
    EXPECT_EQ(element.text(), dom.text()) << here;
    EXPECT_EQ(element.firstChildIsElement(), dom.firstChild().isElement()) << here;
    const QDomNamedNodeMap attributes = dom.attributes();
    for (int i = 0; i < attributes.size(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        // Each attribute is looked up both ways, by QString and as a reference by Latin-1 name,
        // since the two lookups must give the same value.
        EXPECT_EQ(element.attribute(attribute.name()), attribute.value()) << here << " " << attribute.name().toStdString();
        const QByteArray name = attribute.name().toLatin1();
        EXPECT_EQ(element.attributeRef(QLatin1String(name)).toString(), attribute.value()) << here;
    }
    // An absent attribute must give a null reference, which tells it apart from one that is
    // present but empty, as in x="".
    EXPECT_TRUE(element.attributeRef(QLatin1String("absent-here")).isNull()) << here;
    EXPECT_EQ(element.attribute(QLatin1String("absent-here"), QStringLiteral("default")), "default") << here;
    // Counts matches at any depth, not just children. The crafted texts use b as a tag for this;
    // elsewhere both counts may simply be 0.
    const QDomNodeList descendants = dom.elementsByTagName(QStringLiteral("b"));
    EXPECT_EQ(int(element.descendantsNamed(QLatin1String("b")).size()), descendants.size()) << here;

    QDomElement domChild = dom.firstChildElement();
    DeviceListXmlElement child = element.firstChildElement();
    // QDom's children set the length of the walk. If the reader has fewer, child turns null and
    // the recursive call reports it; if it has more, one is left over for the check after the
    // loop.
    for (; !domChild.isNull(); domChild = domChild.nextSiblingElement(), child = child.nextSiblingElement())
        expectSameAsDom(domChild, child, here);
    EXPECT_TRUE(child.isNull()) << here << ": more child elements than QDom has";
    const QByteArray firstTag = dom.firstChildElement().tagName().toLatin1();
    // An element without child elements has an empty first tag, and there is nothing to look up by
    // name.
    if (!firstTag.isEmpty()) {
        EXPECT_EQ(element.firstChildElement(QLatin1String(firstTag)).text(),
                  dom.firstChildElement(QString::fromLatin1(firstTag)).text())
            << here;
    }
}

// The outcome of one text: plain is null when the plain reader declined it, which is an error only
// if the caller expected it to be read.
struct Read
{
    bool domAccepts = false;
    QString domError;
    std::unique_ptr<DeviceListXmlDocument> plain;
};

// Both readers on the bytes, and the plain tree (when it reads them) compared with QDom's.
Read readBoth(const QByteArray &bytes, const std::string &where)
{
    Read read;
    QDomDocument dom;
    int line = 0;
    int column = 0;
    read.domAccepts = dom.setContent(bytes, &read.domError, &line, &column);
    read.plain = DeviceListXmlDocument::readPlain(bytes);
    // There is no DOM tree to compare with, so this returns early. EXPECT is needed here because
    // GoogleTest's ASSERT macros work only in functions that return void.
    if (!read.domAccepts) {
        EXPECT_EQ(read.plain, nullptr) << where << ": the plain reader takes what the DOM parser rejects";
        return read;
    }
    // The converted tree is checked against QDom first, so it can then serve as the reference for
    // sameTree(), which also describes the first mismatch in words.
    const std::unique_ptr<DeviceListXmlDocument> converted = DeviceListXmlDocument::fromDom(dom);
    expectSameAsDom(dom.documentElement(), converted->documentElement(), where + " (from the DOM)");
    if (read.plain) {
        expectSameAsDom(dom.documentElement(), read.plain->documentElement(), where + " (plain)");
        QString difference;
        EXPECT_TRUE(read.plain->documentElement().sameTree(converted->documentElement(), &difference))
            << where << ": " << difference.toStdString();
    }
    return read;
}

} // namespace

// The installed files of the device list folder (catalogues, device descriptions, module
// parameters) are read by the plain reader, into the tree the DOM parser gives.
TEST(DeviceListXml, InstalledFilesReadPlainIntoTheDomTree)
{
    int files = 0;
    QDirIterator it(installedList, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const std::string where = file.fileName().toStdString();
        const Read read = readBoth(file.readAll(), where);
        EXPECT_TRUE(read.domAccepts) << where;
        EXPECT_NE(read.plain, nullptr) << where;
        ++files;
    }
    // Without a lower limit, a missing or empty folder would run the loop zero times and pass.
    EXPECT_GE(files, 10);
}

// Small files with the constructs XML allows: each is read by the plain reader as the DOM parser
// reads it, or left to the DOM parser; a file the DOM parser rejects is never taken.
TEST(DeviceListXml, CraftedFilesReadAsTheDomParserReadsThem)
{
    // The five predefined entities and multi-byte UTF-8 are read plainly; character references,
    // CDATA, DOCTYPE, processing instructions, tabs, carriage returns and a byte order mark are
    // left to the DOM parser. U+00A0 is a space to QChar::isSpace() but not to XML, so it has rows
    // of its own. C3 28 is a broken UTF-8 sequence and ED A0 80 an encoded surrogate. In new rows,
    // a \x escape swallows every hex digit that follows it, so no digit or letter a to f may come
    // directly after one.
    const struct
    {
        const char *xml;
        bool plain;  // read by the plain reader
    } cases[] = {
        {R"(<?xml version="1.0" encoding="UTF-8"?><a x="1" y='2'><b/><b z="&lt;&gt;&amp;&apos;&quot;"/></a>)", true},
        {"<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\n<a/>\n", true},
        {"<!-- before --><a><!-- first --><b>t</b></a><!-- after -->\n", true},
        {"<a>  <b> x </b>  \n  <c/>  </a>", true},
        {"<a> &gt; <b/> x <!-- c -->  <b>y</b>  </a>", true},
        {"<a><p><d>  D0  </d>tail</p><p>text<d>D1</d></p><p><!-- c --><d>D2</d></p></a>", true},
        {"<a>\xC2\xA0</a>", true},
        {"<a>\xC2\xA0x \xE4\xB8\xAD\xF0\x9F\x98\x80</a>", true},
        {"<a n=\"\xE4\xB8\xAD\"><b.c-d_e>1</b.c-d_e ></a >", true},
        {"<a x=\"\" y = \"v\" >\n<b\nz=\"1\"\n/></a>", true},
        {"<a>&#65;&#x42;</a>", false},
        {"<a>&#32;</a>", false},
        {"<a><![CDATA[ <b> ]]> <![CDATA[  ]]></a>", false},
        {"<!DOCTYPE a [<!ENTITY e \"text\">]><a>&e;</a>", false},
        {"<?xml version=\"1.0\"?><?pi x?><a><?pi y?><b/></a>", false},
        {"<a>\tx</a>", false},
        {"<a>x\r\ny</a>", false},
        {"\xEF\xBB\xBF<a/>", false},
        {"<a>x\xEF\xBB\xBFy</a>", false},  // the DOM parser drops a U+FEFF where its reads of a file meet
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", false},
        {"<a b=\"1\" b=\"2\"/>", false},
        {"<a:b x:c=\"1\"/>", false},
        {"<a b=\"x\ny\"/>", false},
        // Not well-formed.
        {"", false},
        {"<a>", false},
        {"<a></b>", false},
        {"<a>x]]>y</a>", false},
        {"<a/><b/>", false},
        {"<a/>x", false},
        {"x<a/>", false},
        {"<a><!-- a -- b --></a>", false},
        {"<a b=1/>", false},
        {"<a b=\"1\"c=\"2\"/>", false},
        {"<a b=\"<\"/>", false},
        {"<a>&unknown;</a>", false},
        {"<a>&amp</a>", false},
        {"<a\x01/>", false},
        {"<a>\xC3\x28</a>", false},
        {"<a>\xED\xA0\x80</a>", false},
        {"<1a/>", false},
        {"<a></a", false},
        {" <?xml version=\"1.0\"?><a/>", false},
    };
    for (const auto &c : cases) {
        const Read read = readBoth(QByteArray(c.xml), c.xml);
        // readBoth() accepts a null plain tree in silence, so this check pins which texts the
        // plain reader takes on.
        EXPECT_EQ(read.plain != nullptr, c.plain) << c.xml;
    }
}

// A file the plain reader leaves to the DOM parser reads the same through load(), and one that is
// not well-formed keeps the DOM parser's error text.
TEST(DeviceListXml, LoadGivesTheDomParsersTreeAndErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The first row needs the DOM parser because of its character reference and CDATA, the second
    // can be read plainly, and the rest are malformed. The empty text makes an empty file, which
    // must count as not well-formed and not as unreadable.
    const struct
    {
        const char *xml;
        bool wellFormed;
    } cases[] = {
        {"<a><b>&#65;</b><![CDATA[c]]></a>", true},
        {"<a><b x=\"1\">t</b></a>", true},
        {"<a><b></a>", false},
        {"<a>x]]>y</a>", false},
        {"", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("case%1.xml").arg(n++));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.xml);
        // Closing flushes the buffered bytes, so both loads below see the whole file.
        file.close();
        QString error;
        const std::unique_ptr<DeviceListXmlDocument> document = DeviceListXmlDocument::load(path, &error);
        QString domError;
        const std::unique_ptr<QDomDocument> dom = loadXmlDocument(path, &domError);
        EXPECT_EQ(document != nullptr, c.wellFormed) << c.xml;
        EXPECT_EQ(dom != nullptr, c.wellFormed) << c.xml;
        // For well-formed texts neither loader may leave an error, or both must leave the same
        // one; for the others the wording must match exactly.
        EXPECT_EQ(error, domError) << c.xml;
        if (document && dom)
            expectSameAsDom(dom->documentElement(), document->documentElement(), c.xml);
        else
            EXPECT_TRUE(error.contains(QStringLiteral("is not well-formed XML"))) << error.toStdString();
    }
    QString error;
    // A missing file fails before any parsing and has its own message, again the same from both
    // loaders.
    EXPECT_EQ(DeviceListXmlDocument::load(dir.filePath(QStringLiteral("absent.xml")), &error), nullptr);
    QString domError;
    EXPECT_EQ(loadXmlDocument(dir.filePath(QStringLiteral("absent.xml")), &domError), nullptr);
    EXPECT_EQ(error, domError);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened"))) << error.toStdString();
}
