#include <platform/xlsx/Document.h>
#include <platform/xlsx/SheetXmlReader.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace QXlsx;

TEST(Xlsx, WrittenWorkbookReadsInOpenpyxlWithTypesFillsAndLocks)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed under /usr/bin/python3";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    {
        Document doc;
        ASSERT_TRUE(doc.addSheet(QStringLiteral("Sheet1")));
        EXPECT_FALSE(doc.addSheet(QStringLiteral("Sheet1"))); // names are unique
        ASSERT_TRUE(doc.selectSheet(QStringLiteral("Sheet1")));
        Worksheet *sheet = doc.currentWorksheet();
        ASSERT_NE(sheet, nullptr);
        Format grey;
        grey.setFillPattern(Format::PatternSolid);
        grey.setPatternBackgroundColor(QColor(230, 230, 230));
        grey.setLocked(true);
        sheet->write(1, 1, QStringLiteral("Name"));
        sheet->write(1, 2, QStringLiteral(" spaced <&> "));
        sheet->write(2, 1, QStringLiteral("Input"), grey);
        sheet->write(2, 2, 7);
        sheet->write(3, 1, QStringLiteral("Name")); // shared string used twice
        sheet->write(3, 3, 2.5);
        EXPECT_FALSE(sheet->write(0, 1, 1));
        ASSERT_TRUE(doc.saveAs(path));
    }
    QString out;
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb.worksheets[0]\n"
        "print(wb.sheetnames[0], ws.max_row, ws.max_column)\n"
        "for ref in ['A1','B1','A2','B2','A3','C3']:\n"
        "    c = ws[ref]\n"
        "    print(ref, repr(c.value), c.fill.fill_type, c.fill.fgColor.rgb if c.fill.fill_type else '-', "
        "c.protection.locked)\n");
    ASSERT_TRUE(runPython(script, {path}, &out)) << out.toStdString();
    const QStringList lines = out.split('\n');
    ASSERT_EQ(lines.size(), 7) << out.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("Sheet1 3 3"));
    EXPECT_EQ(lines[1], QStringLiteral("A1 'Name' None - True"));
    EXPECT_EQ(lines[2], QStringLiteral("B1 ' spaced <&> ' None - True"));
    EXPECT_EQ(lines[3], QStringLiteral("A2 'Input' solid FFE6E6E6 True"));
    EXPECT_EQ(lines[4], QStringLiteral("B2 7 None - True"));
    EXPECT_EQ(lines[5], QStringLiteral("A3 'Name' None - True"));
    EXPECT_EQ(lines[6], QStringLiteral("C3 2.5 None - True"));

    Document back(path);
    ASSERT_TRUE(back.isLoadPackage());
    Worksheet *sheet = back.currentWorksheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->read(1, 2).toString(), QStringLiteral(" spaced <&> "));
    EXPECT_EQ(sheet->read(2, 2).toInt(), 7);
    EXPECT_EQ(sheet->cellFormat(2, 1).fillPattern(), Format::PatternSolid);
    EXPECT_EQ(sheet->cellFormat(2, 1).patternBackgroundColor(), QColor(230, 230, 230));
    EXPECT_EQ(sheet->dimension().lastRow(), 3);
    EXPECT_EQ(sheet->dimension().lastColumn(), 3);
}

TEST(Xlsx, ReadsWorkbooksOfOpenpyxlAndInlineOrRichStrings)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed under /usr/bin/python3";
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.xlsx"));
    const QString inlined = dir.filePath(QStringLiteral("inline.xlsx"));
    QString out;
    const QString script = QStringLiteral(
        "import sys, zipfile, openpyxl\n"
        "from openpyxl.styles import PatternFill\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
        "ws['A1'] = 'Address'; ws['B1'] = 12; ws['C1'] = 1.5; ws['D1'] = True\n"
        "ws['B4'] = 'last'\n"
        "ws['A2'].fill = PatternFill('solid', fgColor='FF102030')\n"
        "wb.create_sheet('Second')\n"
        "wb.save(sys.argv[1])\n"
        "src = zipfile.ZipFile(sys.argv[1])\n"
        "dst = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
        "for item in src.infolist():\n"
        "    data = src.read(item.filename)\n"
        "    if item.filename == 'xl/worksheets/sheet1.xml':\n"
        "        data = data.replace(b'<sheetData>', b'<sheetData><row r=\"9\"><c r=\"AA9\" t=\"inlineStr\">"
        "<is><t>in</t></is></c><c r=\"AB9\" t=\"inlineStr\"><is><r><t>ri</t></r><r><t>ch</t></r>"
        "<rPh><t>x</t></rPh></is></c></row>')\n"
        "    dst.writestr(item, data)\n"
        "dst.close()\n");
    ASSERT_TRUE(runPython(script, {made, inlined}, &out)) << out.toStdString();

    Document doc(made);
    ASSERT_TRUE(doc.isLoadPackage()) << doc.errorString().toStdString();
    ASSERT_EQ(doc.workbook()->sheetCount(), 2);
    auto *sheet = dynamic_cast<Worksheet *>(doc.workbook()->sheet(0));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->sheetName(), QStringLiteral("Data"));
    EXPECT_EQ(doc.workbook()->sheet(2), nullptr);
    EXPECT_EQ(sheet->read(1, 1).toString(), QStringLiteral("Address"));
    EXPECT_EQ(sheet->read(1, 2).toString(), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(sheet->read(1, 3).toDouble(), 1.5);
    EXPECT_EQ(sheet->read(1, 4), QVariant(true));
    EXPECT_EQ(sheet->cellFormat(2, 1).patternBackgroundColor(), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(sheet->dimension().lastRow(), 4);
    EXPECT_EQ(sheet->dimension().lastColumn(), 4);

    Document rich(inlined);
    ASSERT_TRUE(rich.isLoadPackage()) << rich.errorString().toStdString();
    Worksheet *first = rich.currentWorksheet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->read(9, 27).toString(), QStringLiteral("in"));
    EXPECT_EQ(first->read(9, 28).toString(), QStringLiteral("rich"));
    EXPECT_EQ(first->dimension().lastColumn(), 28);
}

TEST(Xlsx, FilesThatAreNoWorkbookDoNotLoad)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.xlsx"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip archive");
    file.close();
    for (const QString &path : {text, dir.filePath(QStringLiteral("missing.xlsx"))}) {
        Document doc(path);
        EXPECT_FALSE(doc.isLoadPackage());
        EXPECT_EQ(doc.workbook()->sheetCount(), 0);
        EXPECT_EQ(doc.currentWorksheet(), nullptr);
        EXPECT_FALSE(doc.errorString().isEmpty());
    }
}

TEST(Xlsx, AChartSheetKeepsItsPlaceWithoutCells)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed under /usr/bin/python3";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.xlsx"));
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import sys, openpyxl\n"
                                         "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'; ws['A1'] = 'x'\n"
                                         "wb.create_chartsheet('Chart', 0)\n"
                                         "wb.save(sys.argv[1])\n"),
                          {path}, &out))
        << out.toStdString();
    Document doc(path);
    ASSERT_TRUE(doc.isLoadPackage()) << doc.errorString().toStdString();
    ASSERT_EQ(doc.workbook()->sheetCount(), 2);
    EXPECT_EQ(doc.workbook()->sheet(0)->sheetType(), AbstractSheet::ST_ChartSheet);
    EXPECT_EQ(doc.workbook()->sheet(0)->sheetName(), QStringLiteral("Chart"));
    ASSERT_NE(doc.currentWorksheet(), nullptr);
    EXPECT_EQ(doc.currentWorksheet()->sheetName(), QStringLiteral("Data"));
    // Saved again, the workbook keeps its cells and drops the chart sheet.
    const QString again = dir.filePath(QStringLiteral("again.xlsx"));
    ASSERT_TRUE(doc.saveAs(again));
    Document reread(again);
    ASSERT_EQ(reread.workbook()->sheetCount(), 1);
    EXPECT_EQ(reread.read(1, 1).toString(), QStringLiteral("x"));
}

namespace {

// "row,column=value(type)/fill;" for every cell, in order.
QString cellsOf(const Worksheet &sheet)
{
    QString text;
    for (auto it = sheet.cells().constBegin(); it != sheet.cells().constEnd(); ++it) {
        text += QStringLiteral("%1,%2=%3(%4)/%5;")
                    .arg(it.key().first)
                    .arg(it.key().second)
                    .arg(it->value.toString(), QString::fromLatin1(it->value.typeName()))
                    .arg(it->format.fillPattern());
    }
    return text;
}

} // namespace

TEST(Xlsx, ThePlainSheetReaderReadsAsTheGeneralOneOrStepsAside)
{
    const QStringList strings = {"zero", "one", "two"};
    Format fill;
    fill.setFillPattern(Format::PatternSolid);
    fill.setPatternBackgroundColor(Qt::yellow);
    const QList<Format> formats = {Format(), fill};
    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
                            "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"x14ac\" "
                            "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">"
                            "<dimension ref=\"A1:C3\"/><sheetData>";
    const QByteArray tail = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
    const struct
    {
        const char *name;
        QByteArray xml;
        bool plain; // read by the plain reader
        bool wellFormed;
    } parts[] = {
        {"spreadsheet program", head + "<row r=\"1\" spans=\"1:3\" x14ac:dyDescent=\"0.25\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                       "<c r=\"B1\" s=\"1\"><v>2.5</v></c><c r=\"C1\" t=\"b\"><v> 1 </v></c></row>"
                                       "<row r=\"3\"><c r=\"A3\" s=\"1\"/><c t=\"str\"><f>A1</f><v>a &amp; b</v></c>"
                                       "<c r=\"c3\" t=\"e\"><v>#N/A</v></c></row>" + tail,
         true, true},
        {"no references", head + "<row><c t=\"s\"><v>1</v></c><c><v>1e3</v></c></row><row/><row><c><v>x</v></c>"
                                 "<c t=\"s\"><v> 2 </v></c><c t=\"s\"><v>9</v></c><c r=\"Z0\"><v>4</v></c></row>" + tail,
         true, true},
        {"references with entities", head + "<row r=\"&#50;\"><c r=\"B&#x32;\" t='s'><v>&#49;</v></c></row>" + tail, true, true},
        {"inline strings", head + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>in</t></is></c>"
                                  "<c r=\"B1\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t xml:space=\"preserve\"> a </t></r>"
                                  "<r><t>b</t></r><rPh><t>skip</t></rPh><phoneticPr/></is></c><c r=\"C1\" t=\"inlineStr\"><is><t/></is></c>"
                                  "<c r=\"D1\"><is><t>not inline</t></is></c><c r=\"E1\" t=\"inlineStr\"/></row>" + tail,
         true, true},
        {"an element in an inline text", head + "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a<b/></t></is></c></row>" + tail,
         false, false},
        {"deeper values skipped", head + "<row r=\"1\"><c r=\"A1\"><f><v>7</v></f></c><c r=\"B1\"><v/></c></row>" + tail, true, true},
        {"a comment", head + "<!-- made by hand --><row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + tail, false, true},
        {"prefixed elements", "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
                              "<x:row r=\"1\"><x:c r=\"A1\"><x:v>5</x:v></x:c></x:row></x:sheetData></x:worksheet>",
         false, true},
        {"another encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><worksheet><sheetData><row r=\"1\"><c r=\"A1\">"
                             "<v>5</v></c></row></sheetData></worksheet>",
         false, true},
        {"beyond ASCII", head + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xc3\xbc</v></c></row>" + tail, false, true},
        {"a character beyond ASCII", head + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&#252;</v></c></row>" + tail, false, true},
        {"line ends of another system", head + "<row r=\"1\">\r\n<c r=\"A1\" t=\"str\"><v>a\r\nb</v></c></row>" + tail, false, true},
        {"a declaration in lower case", "<?xml version='1.0' encoding='utf-8'?><worksheet><sheetData><row r=\"1\">"
                                        "<c r=\"A1\"><v>5</v></c></row></sheetData></worksheet>",
         true, true},
        {"no declaration", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData></worksheet>", true, true},
        {"a broken declaration", "<?xml version=\"1.0\" junk=\"1\"?><worksheet><sheetData/></worksheet>", false, false},
        {"a tab in an attribute", head + "<row r=\"1\"><c r=\"A1\t\"><v>5</v></c></row>" + tail, false, true},
        {"mismatched end", head + "<row r=\"1\"><c r=\"A1\"><v>5</v></row></c>" + tail, false, false},
        {"unclosed", head + "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row></sheetData>", false, false},
        {"an element in a value", head + "<row r=\"1\"><c r=\"A1\"><v>5<b/></v></c></row>" + tail, false, false},
        {"an unknown entity", head + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>" + tail, false, false},
        {"a repeated attribute", head + "<row r=\"1\"><c r=\"A1\" r=\"B1\"><v>5</v></c></row>" + tail, false, false},
        {"an undeclared prefix", head + "<row r=\"1\" q:x=\"1\"><c r=\"A1\"><v>5</v></c></row>" + tail, false, false},
        {"an unquoted value", head + "<row r=1><c r=\"A1\"><v>5</v></c></row>" + tail, false, false},
        {"text beside the root", head + tail + "junk", false, false},
        {"a second root", head + tail + "<worksheet/>", false, false},
        {"a control character", head + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\x01</v></c></row>" + tail, false, false},
        {"a section end in text", head + "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>]]></v></c></row>" + tail, false, false},
        {"nothing", QByteArray(), false, false},
    };
    for (const auto &part : parts) {
        SCOPED_TRACE(part.name);
        Worksheet plain(QStringLiteral("p"));
        Worksheet general(QStringLiteral("g"));
        EXPECT_EQ(SheetXmlReader::readPlain(part.xml, strings, formats, &plain), part.plain);
        EXPECT_EQ(SheetXmlReader::readGeneral(part.xml, strings, formats, &general), part.wellFormed);
        if (part.plain) {
            EXPECT_EQ(cellsOf(plain).toStdString(), cellsOf(general).toStdString());
        } else {
            EXPECT_TRUE(plain.cells().isEmpty()) << "a part it declines leaves the sheet alone";
        }
        Worksheet either(QStringLiteral("e"));
        EXPECT_EQ(SheetXmlReader::read(part.xml, strings, formats, &either), part.wellFormed);
        if (part.wellFormed) {
            EXPECT_EQ(cellsOf(either), cellsOf(general));
        }
    }
    {
        // The values themselves, for the first part.
        Worksheet sheet(QStringLiteral("s"));
        ASSERT_TRUE(SheetXmlReader::readPlain(parts[0].xml, strings, formats, &sheet));
        EXPECT_EQ(cellsOf(sheet).toStdString(), "1,1=zero(QString)/0;1,2=2.5(double)/1;1,3=true(bool)/0;3,1=()/1;"
                                                "3,2=a & b(QString)/0;3,3=#N/A(QString)/0;");
    }
}

TEST(Xlsx, ThePlainSheetReaderReadsTheSheetsOfOpenpyxlAsTheGeneralOne)
{
    if (!haveOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed under /usr/bin/python3";
    QTemporaryDir dir;
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral(
                              "import sys, zipfile, openpyxl\n"
                              "from openpyxl.styles import PatternFill\n"
                              "wb = openpyxl.Workbook(); ws = wb.active\n"
                              "ws.append(['Id', 'Value', 'Flag', 'Note'])\n"
                              "for i in range(200): ws.append(['tag%d' % i, i * 1.5, i % 2 == 0, 'a<b & \"c\"' if i % 7 else None])\n"
                              "ws['F3'] = '=A1'; ws['G4'].fill = PatternFill('solid', fgColor='FFFF00'); ws['AB9'] = -3\n"
                              "wb.save(sys.argv[1] + '/o.xlsx')\n"
                              "z = zipfile.ZipFile(sys.argv[1] + '/o.xlsx')\n"
                              "open(sys.argv[1] + '/sheet.xml', 'wb').write(z.read('xl/worksheets/sheet1.xml'))\n"),
                          {dir.path()}, &out))
        << out.toStdString();
    QFile file(dir.filePath(QStringLiteral("sheet.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QStringList strings;
    for (int i = 0; i < 1000; ++i)
        strings << QStringLiteral("s%1").arg(i);
    Format fill;
    fill.setFillPattern(Format::PatternSolid);
    const QList<Format> formats = {Format(), fill, fill};
    Worksheet plain(QStringLiteral("p"));
    Worksheet general(QStringLiteral("g"));
    ASSERT_TRUE(SheetXmlReader::readPlain(xml, strings, formats, &plain)) << xml.left(400).toStdString();
    ASSERT_TRUE(SheetXmlReader::readGeneral(xml, strings, formats, &general));
    EXPECT_EQ(plain.cells().size(), general.cells().size());
    EXPECT_EQ(cellsOf(plain), cellsOf(general));
}
