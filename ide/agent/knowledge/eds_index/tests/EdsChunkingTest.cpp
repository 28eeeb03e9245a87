/*
 * Follows one EDS device file from text to search chunks. parseEdsFile reads it into a document,
 * helpers split and resolve its fields, and buildChunks joins the document with an EdsSourceFile
 * record. Three of the tests write kDevice into the fixture's folder and parse it from disk; the
 * last builds chunks from an empty document. No database is opened, the results are compared in
 * memory.
 */
#include "EdsIndexFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Eds = EipEdsIndexService;

using EdsChunking = EdsIndexTest;

namespace {

// Holds the awkward forms on purpose: a byte-order mark, section and key names in mixed case, a
// quoted value over four lines with a comment line inside, an assembly of one field, and
// connections of 13, 10 and 12 fields. The expected sizes, chunk numbers and product text below
// depend on these entries and their order.
const QByteArray kDevice = "\xEF\xBB\xBF[File]\n"
                           "Revision = 1.3;\n"
                           "[DEVICE]\n"
                           "VENDNAME = \"Tessor Automation\";\n"
                           "ProdName = \"QV110 Adapter\n"
                           "$ a comment line inside the value\n"
                           "  for DIN rail\n"
                           "  mounting\"; $ trailing comment\n"
                           "Catalog = \"QV110-EIP\";\n"
                           "MajRev = 2;\n"
                           "MinRev = 1;\n"
                           "VendCode = 1234;\n"
                           "[Params]\n"
                           "Param1 = 0,,,0x0000,0xC8,4,\"RPI\",\"us\",\"Request interval\",1,2,3;\n"
                           "Param5 = 0,,,0x0000,0xC8,4,\"RPI\",\"us\",\"\",1,2,3;\n"
                           "[Assembly]\n"
                           "Assem100 = \"Outputs\",\"20 04 24 64\",8,0x0000,,,;\n"
                           "Assem101 = \"Inputs\",,16;\n"
                           "Assem7 = \"Short\";\n"
                           "[Connection Manager]\n"
                           "Connection1 = "
                           "0x04010002,0x44640405,Param1,8,Assem100,Param1,16,Assem101,,,"
                           "\"Exclusive Owner\",\"\",\"20 04 24 01 2C 64\";\n"
                           "Connection2 = 0x04010002,0x44640405,Param1,8,Assem100,Param1,16,Param5,,,"
                           "\"Exclusive Owner\",\"\",\"20 04 24 01\";\n"
                           "Connection3 = 0x1,0x2,Param1,Assem100,4,Assem101,,,\"Listen Only\",\"\";\n"
                           "Connection4 = "
                           "0x1,0x2,Param1,8,Assem100,Param1,16,Assem101,,,\"[paths]\",\"20 04 "
                           "01\";\n";

// Fills the record by hand instead of scanning a library. catalog stays unset, so a test that
// needs one sets it itself.
EdsSourceFile sourceOf(const QString &key)
{
    EdsSourceFile file;
    file.eds_key = key;
    file.relativePath = QStringLiteral("Tessor/1.3/qv110.eds");
    file.vendor = QStringLiteral("Tessor Automation");
    file.product = QStringLiteral("QV110 Adapter");
    file.fileRevision = QStringLiteral("1.3");
    file.deviceRevision = QStringLiteral("2.1");
    file.official = true;
    return file;
}

QStringList keywordsOf(const EdsChunk &chunk)
{
    // Keywords are stored as the text of a JSON array. Text that does not parse as one gives an
    // empty list here, so the comparison fails instead of crashing.
    QStringList words;
    for (const QJsonValue &word : QJsonDocument::fromJson(chunk.keywords.toUtf8()).array())
        words << word.toString();
    return words;
}

} // namespace

TEST_F(EdsChunking, ReadsTheIdentityParametersAssembliesAndConnections)
{
    const EdsDocument document = Eds::parseEdsFile(writeFile(QStringLiteral("qv110.eds"), kDevice));
    EXPECT_EQ(document.fileRevision, "1.3");
    EXPECT_EQ(document.vendName, "Tessor Automation") << "byte-order mark, capitals, quotes and ';'";
    // The value's lines are trimmed and joined by single spaces, and the line starting with $ is
    // dropped although it stands inside the quotes.
    EXPECT_EQ(document.prodName, "QV110 Adapter for DIN rail mounting") << document.prodName.toStdString();
    EXPECT_EQ(document.catalog, "QV110-EIP");
    EXPECT_EQ(document.majRev, "2");
    EXPECT_EQ(document.minRev, "1");
    EXPECT_EQ(document.vendCode, "1234");
    // Parameter names and help are kept under lower-case keys, so Param1 in the file is looked up
    // as param1.
    EXPECT_EQ(document.paramNames.value(QStringLiteral("param1")), "RPI");
    EXPECT_EQ(document.paramHelp.value(QStringLiteral("param1")), "Request interval");
    ASSERT_EQ(document.assemblies.size(), 2) << "an entry of fewer than 3 fields is skipped";
    EXPECT_EQ(document.assemblies.at(0).key, "assem100");
    EXPECT_EQ(document.assemblies.at(0).size, 8);
    EXPECT_EQ(document.assemblies.at(1).size, 16);

    ASSERT_EQ(document.connections.size(), 4);
    // The standard layout gives RPI, size and assembly for each direction in turn:
    // Param1,8,Assem100 and then Param1,16,Assem101.
    const EdsConnectionEntry &standard = document.connections.at(0);
    EXPECT_EQ(standard.name, "Exclusive Owner");
    EXPECT_EQ(standard.o2tRpi, "Param1");
    EXPECT_EQ(standard.o2tAssembly, "Assem100");
    EXPECT_EQ(standard.t2oSize, "16");
    // Connection3 has no RPI fields, so Param1 is the size and Assem100 follows it directly. Read
    // by the standard layout, Assem100 would become the size and 4 the assembly.
    const EdsConnectionEntry &shortLayout = document.connections.at(2);
    EXPECT_EQ(shortLayout.name, "Listen Only") << "10 fields with Param1 use the short layout";
    EXPECT_EQ(shortLayout.o2tSize, "Param1");
    EXPECT_EQ(shortLayout.o2tAssembly, "Assem100");
    EXPECT_TRUE(shortLayout.o2tRpi.isEmpty());
    EXPECT_EQ(document.connections.at(3).name, "Connection4") << "only paths and bracketed texts";

    // A missing file yields a document with an empty catalog rather than an error.
    EXPECT_TRUE(Eds::parseEdsFile(folder() + QStringLiteral("/missing.eds")).catalog.isEmpty());
}

TEST_F(EdsChunking, FieldsReferencesAndIdParts)
{
    struct Case
    {
        const char *value;
        QStringList fields;
    };
    // A trailing comma adds one empty field, an empty value is one empty field, and a comma inside
    // quotes does not split. Fields are trimmed but keep their quotes, which are left to
    // unquoteEdsValue.
    const Case splits[] = {
        {"a,b,", {"a", "b", ""}},
        {"", {""}},
        {" \"x, y\" , z", {"\"x, y\"", "z"}},
    };
    for (const Case &c : splits)
        EXPECT_EQ(Eds::splitEdsFields(QString::fromUtf8(c.value)), c.fields) << c.value;
    // Spaces go both outside and inside the quotes. A lone quote has no partner, so it stays.
    EXPECT_EQ(Eds::unquoteEdsValue(QStringLiteral("  \" a \" ")), "a");
    EXPECT_EQ(Eds::unquoteEdsValue(QStringLiteral("\"")), "\"");

    const EdsDocument document = Eds::parseEdsFile(writeFile(QStringLiteral("qv110.eds"), kDevice));
    // Lookups ignore case and also try the parameters: assem101 gives Inputs, Param5 gives RPI. A
    // reference without a match comes back as written but unquoted, and blanks give an empty text.
    const std::pair<const char *, const char *> assemblies[] = {
        {"Assem100", "Outputs"}, {"assem101", "Inputs"}, {"Param5", "RPI"}, {"Assem9", "Assem9"},
        {"\"Named\"", "Named"},  {"0x64", "0x64"},       {"  ", ""},
    };
    for (const auto &[reference, shown] : assemblies)
        EXPECT_EQ(Eds::resolveAssemblyRef(document, QString::fromUtf8(reference)), shown) << reference;
    EXPECT_EQ(Eds::resolveParamRef(document, QStringLiteral("Param1")), "RPI");
    EXPECT_EQ(Eds::resolveParamRef(document, QStringLiteral("Param9")), "Param9");
    EXPECT_EQ(Eds::resolveParamRef(document, QStringLiteral("\"8\"")), "8");

    // Dots, underscores and hyphens are kept, while a run of other signs becomes a single
    // underscore. Blanks at the ends are trimmed first, so a text of spaces ends up empty and gets
    // x, not an underscore. Long texts are cut to 64 characters.
    const std::pair<QString, QString> parts[] = {
        {QStringLiteral("Exclusive Owner"), QStringLiteral("Exclusive_Owner")},
        {QString(80, QLatin1Char('n')), QString(64, QLatin1Char('n'))},
        {QStringLiteral("#!?"), QStringLiteral("_")},
        {QStringLiteral("   "), QStringLiteral("x")},
        {QString(), QStringLiteral("x")},
        {QStringLiteral("a.b_c-d"), QStringLiteral("a.b_c-d")},
    };
    for (const auto &[text, part] : parts)
        EXPECT_EQ(Eds::sanitizeIdPart(text), part) << text.toStdString();
}

TEST_F(EdsChunking, ProductAndConnectionChunks)
{
    const EdsDocument document = Eds::parseEdsFile(writeFile(QStringLiteral("qv110.eds"), kDevice));
    EdsSourceFile file = sourceOf(QStringLiteral("K"));
    file.catalog = QStringLiteral("QV110-EIP");
    const QList<EdsChunk> chunks = Eds::buildChunks(file, document);
    ASSERT_EQ(chunks.size(), 5);

    const EdsChunk &product = chunks.at(0);
    EXPECT_EQ(product.chunk_id, "eds.product.K");
    EXPECT_EQ(product.chunk_kind, "product");
    EXPECT_EQ(product.title, "QV110-EIP");
    EXPECT_EQ(product.source, "official");
    // The whole text is compared, so the order of the keys counts. The product is the record's,
    // not the longer ProdName of the document, while vend_code comes from the document. A key
    // without a value, such as prod_code, keeps its line.
    EXPECT_EQ(product.text, "protocol: EtherNet/IP\n"
                            "source: official\n"
                            "catalog: QV110-EIP\n"
                            "vendor: Tessor Automation\n"
                            "product: QV110 Adapter\n"
                            "file_revision: 1.3\n"
                            "device_revision: 2.1\n"
                            "vend_code: 1234\n"
                            "prod_code: \n"
                            "prod_type: \n"
                            "eds_key: K\n"
                            "library_path: Tessor/1.3/qv110.eds\n"
                            "assemblies: Outputs(8B), Inputs(16B)\n"
                            "connections: Exclusive Owner, Exclusive Owner, "
                            "Listen Only, Connection4\n");
    EXPECT_EQ(product.keywords, "[\"QV110-EIP\",\"Tessor Automation\",\"QV110 "
                                "Adapter\",\"EtherNet/IP\",\"EDS\"]");

    // The last number is the position among the connections, counted from 1. Without it the first
    // two, both named Exclusive Owner, would share one chunk_id.
    EXPECT_EQ(chunks.at(1).chunk_id, "eds.conn.K.Exclusive_Owner.1");
    EXPECT_EQ(chunks.at(2).chunk_id, "eds.conn.K.Exclusive_Owner.2");
    EXPECT_EQ(chunks.at(3).chunk_id, "eds.conn.K.Listen_Only.3");
    const EdsChunk &owner = chunks.at(1);
    EXPECT_EQ(owner.title, "QV110-EIP / Exclusive Owner");
    EXPECT_EQ(owner.text, "protocol: EtherNet/IP\n"
                          "chunk_kind: connection\n"
                          "catalog: QV110-EIP\n"
                          "connection_name: Exclusive Owner\n"
                          "o2t_assembly: Outputs\n"
                          "t2o_assembly: Inputs\n"
                          "o2t_size: 8\n"
                          "t2o_size: 16\n"
                          "o2t_rpi: RPI\n"
                          "t2o_rpi: RPI\n"
                          "eds_key: K\n"
                          "source: official\n"
                          "file_revision: 1.3\n");
    EXPECT_EQ(keywordsOf(owner), (QStringList{"QV110-EIP", "Exclusive Owner", "Outputs", "Inputs", "connection"}));
    EXPECT_TRUE(chunks.at(2).text.contains(QLatin1String("t2o_assembly: RPI\n"))) << "Param5 names the parameter";
}

TEST_F(EdsChunking, AFileWithoutIdentityStillGivesAProductChunk)
{
    EdsSourceFile file;
    file.eds_key = QStringLiteral("bare");
    // The %1 must come through unchanged. In a text built with chained QString::arg calls, the
    // next argument would be filled into it.
    file.product = QStringLiteral("%1 odd");
    const QList<EdsChunk> chunks = Eds::buildChunks(file, EdsDocument());
    ASSERT_EQ(chunks.size(), 1);
    EXPECT_EQ(chunks.at(0).catalog, "%1 odd") << "the product is the last fallback of the catalog";
    EXPECT_EQ(chunks.at(0).source, "imported");
    EXPECT_TRUE(chunks.at(0).text.contains(QLatin1String("assemblies: \n")));

    file.product.clear();
    file.catalog = QStringLiteral("CAT");
    // The empty vendor and product are left out, so no blank words get into the keywords.
    EXPECT_EQ(keywordsOf(Eds::buildChunks(file, EdsDocument()).at(0)), (QStringList{"CAT", "EtherNet/IP", "EDS"}));
}
