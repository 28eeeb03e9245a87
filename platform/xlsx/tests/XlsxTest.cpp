/*
 * Checks the reading and writing of workbooks from end to end, through real files. Some tests let
 * openpyxl read what Document wrote or write what Document then reads, so that a mistake shared by
 * our own reader and writer shows up. Others feed in a hand-built package or files that are no
 * workbook. The tests that need Python ask haveOpenpyxl() first, and each test keeps its files in
 * a temporary directory that is removed when the test ends.
 */
#include <foundation/zip/ZipHelper.h>
#include <platform/xlsx/Document.h>
#include <platform/xlsx/tests/Openpyxl.h>

#include <gtest/gtest.h>
#include <MissingPeer.h>

#include <QFile>
#include <QTemporaryDir>

using namespace QXlsx;

TEST(Xlsx, WrittenWorkbookReadsInOpenpyxlWithTypesFillsAndLocks)
{
    if (!haveOpenpyxl())
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.xlsx"));
    {
        // The writing document ends with this block, so all that is checked afterwards comes from
        // the saved file.
        Document doc;
        ASSERT_TRUE(doc.addSheet(QStringLiteral("Sheet1")));
        EXPECT_FALSE(doc.addSheet(QStringLiteral("Sheet1"))); // names are unique
        ASSERT_TRUE(doc.selectSheet(QStringLiteral("Sheet1")));
        Worksheet *sheet = doc.currentWorksheet();
        ASSERT_NE(sheet, nullptr);
        Format grey;
        grey.setFillPattern(Format::PatternSolid);
        // 230 is 0xE6, which is why the script must report the colour as FFE6E6E6, with full
        // opacity in front.
        grey.setPatternBackgroundColor(QColor(230, 230, 230));
        grey.setLocked(true);
        sheet->write(1, 1, QStringLiteral("Name"));
        // The outer spaces and the three markup characters must survive the XML: lost space
        // marking would trim the text, and missing escapes would break the part.
        sheet->write(1, 2, QStringLiteral(" spaced <&> "));
        sheet->write(2, 1, QStringLiteral("Input"), grey);
        sheet->write(2, 2, 7);
        sheet->write(3, 1, QStringLiteral("Name")); // shared string used twice
        sheet->write(3, 3, 2.5);
        // Rows count from 1, so row 0 is refused and adds no cell.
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
    // The script prints the first sheet's name and size, then one line for each of six cells with
    // its value, fill and lock.
    ASSERT_TRUE(runPython(script, {path}, &out)) << out.toStdString();
    const QStringList lines = out.split('\n');
    // One heading and six cells make seven lines. runPython() trims the output, so the last line
    // break adds no empty eighth entry.
    ASSERT_EQ(lines.size(), 7) << out.toStdString();
    // Row 3 and column 3 both come from C3, the farthest cell written.
    EXPECT_EQ(lines[0], QStringLiteral("Sheet1 3 3"));
    // Cells without a format of their own also read as locked, as that is the default in a
    // spreadsheet; the dash stands where no fill is set.
    EXPECT_EQ(lines[1], QStringLiteral("A1 'Name' None - True"));
    EXPECT_EQ(lines[2], QStringLiteral("B1 ' spaced <&> ' None - True"));
    EXPECT_EQ(lines[3], QStringLiteral("A2 'Input' solid FFE6E6E6 True"));
    EXPECT_EQ(lines[4], QStringLiteral("B2 7 None - True"));
    EXPECT_EQ(lines[5], QStringLiteral("A3 'Name' None - True"));
    EXPECT_EQ(lines[6], QStringLiteral("C3 2.5 None - True"));

    // The same file is now read by our own reader, to show that text, number and format return as
    // they were written.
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
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.xlsx"));
    const QString inlined = dir.filePath(QStringLiteral("inline.xlsx"));
    QString out;
    // The script saves a plain workbook, then copies the archive entry by entry and puts a row
    // with two inline strings into the first sheet. That row 9 stands ahead of row 1, so the cells
    // of the second file don't arrive in key order.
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
    // Two sheets have the indexes 0 and 1, so 2 is the first one outside and gives null.
    EXPECT_EQ(doc.workbook()->sheet(2), nullptr);
    EXPECT_EQ(sheet->read(1, 1).toString(), QStringLiteral("Address"));
    // Compared as text, 12 passes whether it is kept as an integer or as a double, but 12.0 as a
    // string would fail.
    EXPECT_EQ(sheet->read(1, 2).toString(), QStringLiteral("12"));
    EXPECT_DOUBLE_EQ(sheet->read(1, 3).toDouble(), 1.5);
    EXPECT_EQ(sheet->read(1, 4), QVariant(true));
    // A2 has a fill and no value, so this holds only if cells with nothing but a format are kept.
    // The leading FF of the colour is its opacity.
    EXPECT_EQ(sheet->cellFormat(2, 1).patternBackgroundColor(), QColor(0x10, 0x20, 0x30));
    // The two limits come from different cells: row 4 from B4 and column 4 from D1.
    EXPECT_EQ(sheet->dimension().lastRow(), 4);
    EXPECT_EQ(sheet->dimension().lastColumn(), 4);

    Document rich(inlined);
    ASSERT_TRUE(rich.isLoadPackage()) << rich.errorString().toStdString();
    Worksheet *first = rich.currentWorksheet();
    ASSERT_NE(first, nullptr);
    // AA is column 26 + 1 = 27, and AB is 28.
    EXPECT_EQ(first->read(9, 27).toString(), QStringLiteral("in"));
    // The two runs join to "rich"; the "x" of the phonetic run must not appear in it.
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
    // Closing writes out the buffered bytes before the document opens the file.
    file.close();
    // One path holds bytes that are no archive, the other doesn't exist. Both must end the same
    // way: a workbook that is there but empty, no current sheet, and an error text.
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
        QUORVANTIS_MISSING_PEER("python3-openpyxl is not installed under /usr/bin/python3");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("chart.xlsx"));
    QString out;
    // Index 0 puts the chart sheet ahead of the sheet with cells, so taking the first sheet as the
    // current one would fail below.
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
    // The current worksheet is the first one with cells, here the second in the workbook.
    ASSERT_NE(doc.currentWorksheet(), nullptr);
    EXPECT_EQ(doc.currentWorksheet()->sheetName(), QStringLiteral("Data"));
    // Saved again, the workbook keeps its cells and drops the chart sheet.
    const QString again = dir.filePath(QStringLiteral("again.xlsx"));
    ASSERT_TRUE(doc.saveAs(again));
    Document reread(again);
    ASSERT_EQ(reread.workbook()->sheetCount(), 1);
    EXPECT_EQ(reread.read(1, 1).toString(), QStringLiteral("x"));
}

// A relationship whose target climbs above the package's root names the part at the root.
TEST(Xlsx, ATargetAboveTheRootStaysAtTheRoot)
{
    QTemporaryDir dir;
    // The sheet element uses the r prefix for its relationship id, so the prefix has to be
    // declared along with the default namespace.
    const char ns[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    // Relative to xl/, the first ".." of the target reaches the root and the other three have
    // nowhere left to go, so the part meant is top.xml. Its cell carries its text directly, which
    // spares the package a shared string part.
    const QList<QPair<QString, QByteArray>> parts = {
        {QStringLiteral("xl/workbook.xml"),
         QByteArray("<workbook ") + ns + "><sheets><sheet name=\"Up\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Target=\"../../../../top.xml\" "
         "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/></Relationships>"},
        {QStringLiteral("top.xml"),
         QByteArray("<worksheet ") + ns + "><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>top</v></c></row>"
                                          "</sheetData></worksheet>"},
    };
    QList<ZipHelper::SourceFile> files;
    // writeArchive() takes its entries from files on disk, so each part is written to a file of
    // its own and listed with its name in the archive.
    for (int i = 0; i < parts.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("part%1").arg(i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file closes at the end of each turn, so its bytes are on disk before the archive is
        // made.
        file.write(parts[i].second);
        files.append({parts[i].first, path});
    }
    const QString book = dir.filePath(QStringLiteral("up.xlsx"));
    ASSERT_TRUE(ZipHelper::writeArchive(book, files, QString()));
    Document doc(book);
    ASSERT_TRUE(doc.isLoadPackage()) << doc.errorString().toStdString();
    EXPECT_EQ(doc.sheetNames(), QStringList{QStringLiteral("Up")});
    EXPECT_EQ(doc.read(1, 1).toString(), QStringLiteral("top"));
}
