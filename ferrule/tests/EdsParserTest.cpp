/*
 * Writes small EDS texts to a temporary folder and runs them through two separate readers: one
 * fills a header record, the other loads a whole device from the path stored in it. The readers do
 * not accept exactly the same input, so the main table passes every text to both and checks their
 * results side by side. The remaining tests cover icons, broken input, files that cannot be opened
 * and the small text helpers. A device needs its edsPath set before loadEds is called, and a
 * failed open must leave earlier values as they were.
 */
#include <ferrule/eds/EdsParser.h>
#include <ferrule/model/EipDeviceItem.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Twelve fields per entry, with the name in the seventh and the default in the last. The defaults
// 10000, 6 and 8 differ on purpose, so a connection that picks up the wrong parameter shows in the
// checks below.
const char kParams[] = "[Params]\n"
                       "Param1 = 0, , , 0x0000, 0xC8, 4, \"RPI\", \"us\", \"\", 0, 4294967295, 10000;\n"
                       "Param2 = 0, , , 0x0000, 0xC7, 2, \"Size\", \"bytes\", \"\", 0, 100, 6;\n"
                       "Param3 = 0, , , 0x0000, 0xC7, 2, \"In\", \"bytes\", \"\", 0, 100, 8;\n";

class EdsParser : public ::testing::Test
{
protected:
    // With the default name, successive calls overwrite one file, so a test must be done with a
    // text before writing the next. The file is closed on return and can be opened by the readers.
    QString write(const QByteArray &text, const QString &name = "device.eds")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    QTemporaryDir dir;
};

// Each fixture: one EDS text and what the two readers make of it.
TEST_F(EdsParser, FixtureLinesAndTheirRecords)
{
    // The check receives the header record, the header reader's result and the loaded device. A
    // failed ASSERT inside a check ends that check alone, and the loop goes on with the next case.
    struct Case
    {
        const char *what;
        QByteArray text;
        std::function<void(const EipEdsDeviceInfo &, bool, const EipDeviceItem &)> check;
    };
    // Has no ProdType, which is why the first case expects the vendor check to be on and the
    // device type check to be off.
    const QByteArray device = "VendCode = 77;\nVendName = \"Acme\";\nProdName = \"Pump\";\nMajRev = 2;\nMinRev = 1;\n";
    const Case cases[] = {
        {"lower-case section header", "[device]\n" + device,
         [](const EipEdsDeviceInfo &info, bool ok, const EipDeviceItem &d) {
             EXPECT_TRUE(ok);
             EXPECT_EQ(info.vendname, "Acme");
             EXPECT_EQ(d.keying.vendorId, "77");
             EXPECT_TRUE(d.keying.checkVendorId);
             EXPECT_FALSE(d.keying.checkDeviceType);
             EXPECT_EQ(d.keying.majorRevision, "2");
         }},
        {"header with a comment opens only the header read", "[Device] $ identity\n" + device,
         [](const EipEdsDeviceInfo &info, bool ok, const EipDeviceItem &d) {
             // The header reader drops the comment behind the section name; the device loader does
             // not recognise such a line as [Device], so the keying stays unset.
             EXPECT_TRUE(ok);
             EXPECT_EQ(info.prodname, "Pump");
             EXPECT_FALSE(d.keying.checkVendorId);
         }},
        {"a dollar inside quotes swallows lines up to a semicolon",
         "[Device]\nVendName = \"Acme\";\nVendCode = 1;\nProdName = \"Pump $5\";\nMajRev = 2;\nMinRev = 3;\n",
         [](const EipEdsDeviceInfo &info, bool, const EipDeviceItem &) {
             // The dollar cuts the line even inside quotes and takes the closing quote and
             // semicolon with it. The entry then runs on to the next semicolon and absorbs the
             // MajRev line; the opening quote stays because it has no partner. MinRev follows that
             // semicolon and is read normally.
             EXPECT_EQ(info.prodname, "\"Pump MajRev = 2");
             EXPECT_TRUE(info.majrev.isEmpty());
             EXPECT_EQ(info.minrev, "3");
         }},
        {"an entry over three lines with comments between",
         "[Device]\nVendName = \"Acme\";\nVendCode = 1;\nProdName =\n$ first\n  \"Pump\n$ second\nMk2\";\n",
         [](const EipEdsDeviceInfo &info, bool ok, const EipDeviceItem &) {
             // The pieces are joined with one blank and the comment lines between them vanish:
             // "Pump and Mk2" give Pump Mk2.
             EXPECT_TRUE(ok);
             EXPECT_EQ(info.prodname, "Pump Mk2");
         }},
        {"a twelve-field parameter and an enum entry",
         QByteArray("[Params]\nParam7 = 0, , , 0x0000, 0xC7, 2, \"Speed\", \"rpm\", \"\", 0, 100, 5;\n"
                    "Enum1 = 0, \"Off\", 1, \"On\", 2, \"Auto\";\n"),
         [](const EipEdsDeviceInfo &, bool ok, const EipDeviceItem &d) {
             // Without a [Device] section the header reader fails, while the device loader still
             // collects the parameters. Keys are stored in lower case, so lookups must use param7,
             // not Param7.
             EXPECT_FALSE(ok);
             ASSERT_EQ(d.edsParams.count("param7"), 1u);
             const EipEdsParam &p = d.edsParams.at("param7");
             EXPECT_EQ(p.DataType, "0xC7");
             EXPECT_EQ(p.DataSizeRaw, "2");
             EXPECT_EQ(p.SizeBytes, 2);
             EXPECT_EQ(p.Name, "Speed");
             EXPECT_EQ(p.Units, "rpm");
             EXPECT_TRUE(p.HelpString.isEmpty());
             EXPECT_EQ(p.MinValue, "0");
             EXPECT_EQ(p.MaxValue, "100");
             EXPECT_EQ(p.DefaultValue, "5");
             // Enum entries share the map with the parameters, so its size is not the number of
             // parameters.
             EXPECT_EQ(d.edsParams.count("enum1"), 1u);
         }},
        {"the standard fifteen-field connection in the RPI form",
         QByteArray(kParams)
             + "[Assembly]\nAssem100 = \"Out\", , 6, 0x0000, , , 16, Param2;\n"
               "[Connection Manager]\nConnection1 = 0x04010002, 0x44640405, Param1, Param2, Assem100, Param1, "
               "Param3, Assem101, , , , , \"Exclusive Owner\", \"\", \"20 04 24 01 2C 64 2C 65\";\n",
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) {
             // The fields run: two keys, then RPI, size and assembly for one direction, the same
             // three for the other, four empty fields, name, help string and path.
             ASSERT_EQ(d.connectionTemplates.size(), 1);
             const EipConnection &c = d.connectionTemplates.first();
             EXPECT_EQ(c.o2tConnectionKey, 0x04010002u);
             EXPECT_EQ(c.t2oConnectionKey, 0x44640405u);
             EXPECT_EQ(c.o2tRpiParam->Name, "RPI");
             EXPECT_EQ(c.o2tSizeParam->Name, "Size");
             EXPECT_EQ(c.t2oSizeParam->Name, "In");
             // An assembly reference is kept as its lower-case key. Assem101 is never defined in
             // this text and is still recorded.
             EXPECT_EQ(c.o2tAssembly->DefaultValue, "assem100");
             EXPECT_EQ(c.t2oAssembly->DefaultValue, "assem101");
             // Empty configuration fields still yield a parameter object with default 0, so the
             // pointers can be followed here.
             EXPECT_EQ(c.proxyConfigParam->DefaultValue, "0");
             EXPECT_EQ(c.targetConfigParam->DefaultValue, "0");
             EXPECT_EQ(c.name, "Exclusive Owner");
             EXPECT_EQ(c.path, "20 04 24 01 2C 64 2C 65");
             // Eight hex tokens give eight bytes, and the path size counts them in pairs: 8 / 2 =
             // 4.
             EXPECT_EQ(d.connectionParameters.connectionPath.size(), 8);
             EXPECT_EQ(d.connectionParameters.connectionPathSize, 4);
             // The active connection parameters take the defaults behind the references: 10000
             // from Param1, 6 from Param2 and 8 from Param3.
             EXPECT_EQ(d.connectionParameters.o2tRPI, 10000u);
             EXPECT_EQ(d.connectionParameters.o2tNetworkConnectionParams, 6u);
             EXPECT_EQ(d.connectionParameters.t2oNetworkConnectionParams, 8u);
             EXPECT_EQ(d.edsAssemblies.at("assem100").memberRef, "Param2");
             EXPECT_EQ(d.edsAssemblies.at("assem100").memberBits, 16);
             // The number is taken from the entry's name, Assem100; the 16 bits and Param2 come
             // from its last two fields.
             EXPECT_EQ(d.edsAssemblies.at("assem100").number, 100);
             ASSERT_EQ(d.userConnections.size(), 1);
             EXPECT_EQ(d.maxConnections, 1);
         }},
        {"a help string becomes the name; literal RPI and size fields",
         QByteArray(kParams)
             + "[Connection Manager]\nConnection1 = 0, 0, Param1, 32, Assem100, Param1, Param3, Assem101, , , , , "
               "\"Owner\", \"Listen path\", \"20 04 24 01 2C 64 100 2C\";\n"
               "Connection2 = 0, 0, Param1, Param2, Assem100, 10000, Param3, Assem101, , , , , \"B\", \"\", "
               "\"20 04\";\n",
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) {
             ASSERT_EQ(d.connectionTemplates.size(), 2);
             // The first connection carries both a name and a help string, and the help string
             // wins. The case above leaves it empty and keeps the name.
             EXPECT_EQ(d.connectionTemplates.at(0).name, "Listen path");
             // A literal number is accepted as a size but not as an RPI: 32 is kept, whereas 10000
             // in the second connection's RPI field ends up as 0.
             EXPECT_EQ(d.connectionTemplates.at(0).o2tSizeParam->DefaultValue, "32");
             EXPECT_EQ(d.connectionTemplates.at(1).t2oRpiParam->DefaultValue, "0");
             EXPECT_EQ(d.connectionTemplates.at(1).effectiveT2oRpi(), 0u);
             // The token 100 is above a byte: seven bytes remain.
             EXPECT_EQ(d.connectionParameters.connectionPath.size(), 7);
             // The size is rounded up for an odd count: seven bytes need four pairs.
             EXPECT_EQ(d.connectionParameters.connectionPathSize, 4);
         }},
        {"connection limits and the default connection",
         "[Connection Manager]\nConnection1 = 0, 0, , , , , , , \"A\", \"20 04\";\nConnection2 = 0, 0, , , , , , "
         "\"B\", \"20 05\";\nConnection3 = 0, 0, , , , , , , \"C\", \"20 06\";\nMaxInst = 0x10;\n"
         "Number_of_Static_Instances = Connection3;\nMax_Number_Of_Dynamic_Instances = 2;\n",
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) {
             ASSERT_EQ(d.connectionTemplates.size(), 3);
             // MaxInst asks for 16 connections, but the limit is held to the three templates that
             // exist.
             EXPECT_EQ(d.maxConnections, 3);
             // Connection3 is given by its entry name and the index counts from zero, hence 2. The
             // one connection created at load time is taken from that template, which is why its
             // name is C.
             EXPECT_EQ(d.defaultTemplateIndex, 2);
             EXPECT_EQ(d.maxDynamicConnections, 2);
             ASSERT_EQ(d.userConnections.size(), 1);
             EXPECT_EQ(d.userConnections.first().name, "C");
         }},
        {"octal limit, static instance by number and by name",
         "[Connection Manager]\n"
         "Connection1 = 0, 0, , , , , , , \"A\", \"20 04\";\nConnection2 = 0, 0, , , , , , , \"Owner\", \"20 05\";\n"
         "Connection3=0,0,,,,,,,\"C\",\"20 06\";Connection4=0,0,,,,,,,\"D\",\"20 06\";\nConnection5=0,0,,,,,,,\"E\",\"1 2\";\n"
         "Connection6=0,0,,,,,,,\"F\",\"1 2\";\nConnection7=0,0,,,,,,,\"G\",\"1 2\";\nConnection8=0,0,,,,,,,\"H\",\"1 2\";\n"
         "Connection9=0,0,,,,,,,\"I\",\"1 2\";\nMaxInst = 010;\nNumber_of_Static_Instances = \"owner\";\n",
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) {
             EXPECT_EQ(d.connectionTemplates.size(), 8);
             EXPECT_EQ(d.maxConnections, 8);
             // The text "owner" matches the connection's name Owner without regard to case and
             // selects the second template.
             EXPECT_EQ(d.defaultTemplateIndex, 1);
         }},
        {"number_of_static_instances 1 selects the first",
         "[Connection Manager]\nConnection1 = 0, 0, , , , , , , \"A\", \"20 04\";\nConnection2 = 0, 0, , , , , , , \"B\", "
         "\"20 05\";\nNumber_of_Static_Instances = 1;\n",
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) { EXPECT_EQ(d.defaultTemplateIndex, 0); }},
        {"connection manager before params sees no parameters",
         QByteArray("[Connection Manager]\nConnection1 = 0, 0, Param1, Param2, Assem100, Param1, Param3, Assem101, "
                    ", , , , \"A\", \"\", \"20 04\";\n")
             + kParams,
         [](const EipEdsDeviceInfo &, bool, const EipDeviceItem &d) {
             // References are resolved while the connection is being read, so parameters from a
             // later section are not yet known. The connection gets a nameless parameter with
             // default 0, and the later section still fills the map.
             ASSERT_EQ(d.connectionTemplates.size(), 1);
             EXPECT_EQ(d.connectionTemplates.first().o2tRpiParam->DefaultValue, "0");
             EXPECT_TRUE(d.connectionTemplates.first().o2tRpiParam->Name.isEmpty());
             EXPECT_EQ(d.edsParams.size(), 3u);
         }},
    };
    for (const Case &c : cases) {
        // Adds the case's description to any failure reported from inside its check.
        SCOPED_TRACE(c.what);
        const QString path = write(c.text);
        EipEdsDeviceInfo info;
        const bool ok = readEdsDeviceHeader(path, info);
        // The path is recorded even if the header read fails, as in the cases without a [Device]
        // section.
        EXPECT_EQ(info.path, path);
        // A fresh device for each case, so no parameters or connections carry over.
        EipDeviceItem d("dev", "192.168.0.10");
        d.edsPath = path;
        d.loadEds();
        c.check(info, ok, d);
    }
}

QByteArray icoWithTwoSizes()
{
    // Two PNG-compressed images in one .ico container: 16x16 then 32x32.
    QByteArray small, large;
    for (auto *target : {&small, &large}) {
        const int side = target == &small ? 16 : 32;
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(target == &small ? Qt::red : Qt::blue);
        QBuffer b(target);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
    }
    QByteArray ico;
    // Appends the low byte first, as the container format requires. The 32-bit version writes two
    // such halves, low half first.
    auto le16 = [&](int v) { ico.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    auto le32 = [&](int v) { le16(v & 0xFFFF); le16(v >> 16); };
    // The container's header: a reserved zero, type 1 for icons and the number of images.
    le16(0);
    le16(1);
    le16(2);
    // Image data starts after the 6-byte header and two 16-byte directory entries, at 38. The
    // second image begins at 38 plus the size of the first, which is why the offset grows in the
    // loop below.
    int offset = 6 + 2 * 16;
    for (const QByteArray *img : {&small, &large}) {
        const int side = img == &small ? 16 : 32;
        // Width, height, palette size and a reserved byte, followed by one plane, 32 bits per
        // pixel, the data length and its offset.
        ico.append(char(side)).append(char(side)).append(char(0)).append(char(0));
        le16(1);
        le16(32);
        le32(img->size());
        le32(offset);
        offset += img->size();
    }
    ico.append(small).append(large);
    return ico;
}

TEST_F(EdsParser, IconContentsOverManyLinesAndTheLargerIconImage)
{
    // Width and height differ, so the size checks below would also notice swapped dimensions.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    // The picture is cut into quoted pieces of 20 characters, one per line, with the semicolon on
    // a line of its own. The readers have to join the pieces and drop the quotes in between before
    // decoding.
    const QByteArray base64 = png.toBase64();
    QByteArray lines;
    for (int i = 0; i < base64.size(); i += 20)
        lines += "  \"" + base64.mid(i, 20) + "\"\n";
    const QString path = write("[Device]\nVendName=\"Acme\";\nVendCode=1;\nProdName=\"P\";\nIconContents =\n" + lines + ";\n");
    EipEdsDeviceInfo info;
    ASSERT_TRUE(readEdsDeviceHeader(path, info));
    EXPECT_EQ(info.iconImage.size(), QSize(8, 4));
    EipDeviceItem d("dev", "1.2.3.4");
    d.edsPath = path;
    d.loadEds();
    EXPECT_EQ(d.icon.size(), QSize(8, 4));

    QPixmap ico;
    // The larger image is the second in the container, so taking just the first one would give
    // 16x16 and fail here.
    ASSERT_TRUE(decodeIconContents(QString::fromLatin1(icoWithTwoSizes().toBase64()), ico));
    EXPECT_EQ(ico.size(), QSize(32, 32));
    // Starts from a valid picture to show that failed decoding leaves the caller's pixmap as it
    // was.
    QPixmap kept = ico;
    EXPECT_FALSE(decodeIconContents("not an image at all", kept));
    EXPECT_EQ(kept.size(), QSize(32, 32));
}

TEST_F(EdsParser, IconFilesBesideTheEds)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.save(dir.filePath("Pump.png"));
    const QString path = write("[Device]\nProdName = \"Pump\";\n");
    // Neither the blanks around the first name nor the lower case of the second keeps the picture
    // from being found.
    EXPECT_EQ(findIconBesideEds(path, " Pump ", "pump"), dir.filePath("Pump.png"));
    EXPECT_TRUE(findIconBesideEds(path, "Other", "").isEmpty());
    EXPECT_EQ(resolveEdsIconFile(path, "Pump.png"), dir.filePath("Pump.png"));
    EXPECT_TRUE(resolveEdsIconFile(path, "missing.ico").isEmpty());
    // The EDS has no icon entry, so the loader has to fall back to a picture named after the
    // product.
    EipDeviceItem d("dev", "1.2.3.4");
    d.edsPath = path;
    d.loadEds();
    EXPECT_EQ(d.icon.size(), QSize(4, 4));
}

// Broken and hostile inputs: nothing crashes, nothing throws, the device stays usable.
TEST_F(EdsParser, MalformedFilesAreReadWithoutHarm)
{
    // Covers unclosed brackets and quotes, far too many fields, numbers too large for their type,
    // negative limits, a byte order mark and binary bytes.
    const QByteArray broken[] = {
        "",
        "[",
        "]]]][[[[",
        "=;=;=;",
        "[Device]\nVendName = \"unterminated",
        "[Params]\nParam1 = ,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,;\n",
        "[Params]\nParam1 = \"\"\"\"\"\",,,,,;\n",
        "[Connection Manager]\nConnection1 = 0xFFFFFFFFFFFF, -1, Param9, Param9, , , , , , , ,;\n",
        "[Connection Manager]\nConnection1 = 0,0,,,,;\nMaxInst = 99999999999999999999;\n"
        "Number_of_Static_Instances = -5;\nMax_Number_Of_Dynamic_Instances = ,,,;\n",
        "[Assembly]\nAssem = \"x\", , 99999999999, , , , -4, ;\n",
        "[Device]\nIconContents = \"%%%%\";\n",
        QByteArray(4096, '$'),
        QByteArray("\xEF\xBB\xBF[Device]\nVendName=\"A\";\nVendCode=1;\nProdName=\"B\";\n"),
        QByteArray("\x00\x01\x02[Device]\x00=\x00;", 17),
    };
    for (const QByteArray &text : broken) {
        const QString path = write(text);
        EipEdsDeviceInfo info;
        // The result is ignored on purpose, as the texts differ in whether a header can be read
        // from them; completing the call is what counts.
        readEdsDeviceHeader(path, info);
        EipDeviceItem d("dev", "1.2.3.4");
        d.edsPath = path;
        d.loadEds();
        // Two rules hold for any of these texts: the connection limit never exceeds the number of
        // templates, and the default index is never negative. With no templates the index is still
        // at least 0, so code that uses it must check the list first.
        EXPECT_LE(d.maxConnections, d.connectionTemplates.size());
        EXPECT_GE(d.defaultTemplateIndex, 0);
    }
}

TEST_F(EdsParser, AFileThatCannotBeOpenedChangesNothing)
{
    EipDeviceItem d("dev", "1.2.3.4");
    // Gives the device some state before loading, so that a loader which clears first and opens
    // afterwards would be caught.
    d.edsParams["param1"] = EipEdsParam();
    d.maxConnections = 3;
    d.edsPath = dir.filePath("gone.eds");
    d.loadEds();
    EXPECT_EQ(d.edsParams.size(), 1u);
    EXPECT_EQ(d.maxConnections, 3);
    EipEdsDeviceInfo info;
    info.vendname = "kept";
    EXPECT_FALSE(readEdsDeviceHeader(dir.filePath("gone.eds"), info));
    EXPECT_EQ(info.vendname, "kept");
    // Unlike a file that opens but has no usable header, one that cannot be opened does not even
    // set the path.
    EXPECT_TRUE(info.path.isEmpty());
}

TEST(EdsText, FieldsQuotesAndHexLists)
{
    // A comma inside quotes does not split. Blanks around a field are trimmed, its quotes stay,
    // and a trailing comma adds an empty last field.
    EXPECT_EQ(splitEdsFields("a, \"b,c\" ,d,"), (QStringList{"a", "\"b,c\"", "d", ""}));
    // Empty input gives one empty field, not an empty list, so a caller cannot detect it by the
    // count being zero.
    EXPECT_EQ(splitEdsFields(""), QStringList{""});
    // Blanks outside the quotes go, those inside stay. A lone quote is no pair and is returned
    // unchanged.
    EXPECT_EQ(unquoteEdsValue("  \" x \"  "), " x ");
    EXPECT_EQ(unquoteEdsValue("\""), "\"");
    // Needs at least two tokens, each a hex value that fits a byte, with or without 0x. A lone 20
    // is therefore refused, and so is 100, which is 256 in hex.
    EXPECT_TRUE(isHexByteList("20 04 0x24 ab"));
    EXPECT_FALSE(isHexByteList("20"));
    EXPECT_FALSE(isHexByteList("20 100"));
    EXPECT_FALSE(isHexByteList("Exclusive Owner"));
}

} // namespace
