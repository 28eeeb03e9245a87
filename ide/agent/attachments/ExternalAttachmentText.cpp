/*
 * Picks a reader by file type and returns the attachment's text. extractText() refuses legacy
 * Office files, routes the rest to the plain, workbook, Word or PDF reader, and passes the result
 * through withoutRootKey(). extractLimited() is the entry with size limits: it asks the sidecar
 * cache, which calls back into extractText() on a miss, and then shortens the text with
 * applyLimits(). The readers signal failure by returning empty text, mostly with an error set; the
 * PDF part reports a result code that errorMessage() turns into words.
 */
#include "ExternalAttachmentText.h"

#include "AttachDocSidecar.h"

#include <foundation/xml/DomReader.h>
#include <foundation/zip/ZipHelper.h>
#include <hardware/peerexchange/PeerExchangeConfig.h>
#include <platform/pdf/fpdfview.h>
#include <platform/xlsx/Document.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QMimeDatabase>
#include <QMutex>

#include <limits>

namespace ExternalAttachmentText {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool isParagraph(const QString &tag)
{
    // The colon is part of the ending, so "w:p" matches while "w:pPr" does not. The table and cell
    // tests below work the same way.
    return tag == QLatin1String("w:p") || tag.endsWith(QLatin1String(":p"));
}

bool isTable(const QString &tag)
{
    return tag == QLatin1String("w:tbl") || tag.endsWith(QLatin1String(":tbl"));
}

bool isCell(const QString &tag)
{
    return tag == QLatin1String("w:tc") || tag.endsWith(QLatin1String(":tc"));
}

// Collects the w:t elements at any depth, so text inside a hyperlink is included. The pieces are
// joined with nothing between them because one word may be split over several runs: "Hel" and "lo"
// must give "Hello".
QString paragraphText(const QDomElement &paragraph)
{
    QString text;
    const QDomNodeList runs = paragraph.elementsByTagName(QStringLiteral("w:t"));
    for (int i = 0; i < runs.size(); ++i)
        text += runs.at(i).toElement().text();
    return text.trimmed();
}

// Writes one line per row with tabs between the cells. A first cell with the paragraphs "x" and
// "y" beside a cell "B" gives "x y", a tab, "B" and a newline.
QString tableText(const QDomElement &table)
{
    QString text;
    const QDomNodeList rows = table.elementsByTagName(QStringLiteral("w:tr"));
    for (int r = 0; r < rows.size(); ++r) {
        QStringList cells;
        // Only direct children of the row are taken, so the cells of a nested table don't add
        // columns to this row.
        for (QDomElement cell = rows.at(r).firstChildElement(); !cell.isNull(); cell = cell.nextSiblingElement()) {
            if (!isCell(cell.tagName()))
                continue;
            QString cellText;
            const QDomNodeList paragraphs = cell.elementsByTagName(QStringLiteral("w:p"));
            for (int p = 0; p < paragraphs.size(); ++p) {
                const QString part = paragraphText(paragraphs.at(p).toElement());
                if (part.isEmpty())
                    continue;
                if (!cellText.isEmpty())
                    cellText += QLatin1Char(' ');
                cellText += part;
            }
            // Empty cells are kept, otherwise the later cells of the row would slide into the
            // wrong column.
            cells << cellText.trimmed();
        }
        if (!cells.isEmpty())
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// A known suffix decides at once. Other names go to the MIME database, which can also look at the
// content, so a PDF without its suffix may still be recognised. Whatever remains is treated as
// plain text.
Kind detectKind(const QFileInfo &file)
{
    const QString suffix = file.suffix().trimmed().toLower();
    if (suffix == QLatin1String("xlsx"))
        return Xlsx;
    if (suffix == QLatin1String("docx"))
        return Docx;
    if (suffix == QLatin1String("pdf"))
        return Pdf;
    const QString mime = QMimeDatabase().mimeTypeForFile(file).name();
    if (mime == QLatin1String("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"))
        return Xlsx;
    if (mime == QLatin1String("application/vnd.openxmlformats-officedocument.wordprocessingml.document"))
        return Docx;
    if (mime == QLatin1String("application/pdf"))
        return Pdf;
    return PlainText;
}

bool isLegacyOfficeFile(const QFileInfo &file)
{
    const QString suffix = file.suffix().trimmed().toLower();
    return suffix == QLatin1String("xls") || suffix == QLatin1String("doc");
}

// The result becomes the format that the sidecar stores with the cached text. An unknown value
// gives "txt".
QString kindName(int kind)
{
    switch (kind) {
    case Xlsx: return QStringLiteral("xlsx");
    case Docx: return QStringLiteral("docx");
    case Pdf: return QStringLiteral("pdf");
    default: return QStringLiteral("txt");
    }
}

QString extractText(const QFileInfo &file, QString *error)
{
    if (!file.exists() || !file.isFile()) {
        setError(error, QStringLiteral("External file does not exist or is not a regular file"));
        return QString();
    }
    // Must come before detectKind(), which has no kind for these files: a binary .doc would fall
    // through to PlainText and be decoded as UTF-8.
    if (isLegacyOfficeFile(file)) {
        setError(error, QCoreApplication::translate("ExternalAttachmentText",
                                                    "Legacy Excel/Word (.xls/.doc) is not supported; save as "
                                                    ".xlsx/.docx or CSV/TXT."));
        return QString();
    }
    const Kind kind = detectKind(file);
    // An attached project file carries the peer exchange's secret: it never reaches the cache or the model.
    return withoutRootKey(kind == PlainText ? readPlainText(file.absoluteFilePath(), error)
                                            : extractByKind(file.absoluteFilePath(), kind, error));
}

// PlainText is not handled here and ends in the default error; extractText() sends that kind to
// readPlainText() itself.
QString extractByKind(const QString &path, int kind, QString *error)
{
    switch (kind) {
    case Xlsx: return extractXlsx(path, error);
    case Docx: return extractDocx(path, error);
    case Pdf: {
        int code = AttachPdfText::Ok;
        const QString text = AttachPdfText::extractText(path, nullptr, &code);
        if (text.isEmpty())
            setError(error, AttachPdfText::errorMessage(code));
        return text;
    }
    default:
        setError(error, QStringLiteral("Unsupported attachment format"));
        return QString();
    }
}

namespace {

// Appends up to kMaxTextChars and refuses everything after.
class BoundedText
{
public:
    bool full() const { return m_text.size() >= kMaxTextChars; }
    // m_text never grows past kMaxTextChars, so the remaining room is never negative. That matters
    // because left() with a negative length returns the whole string.
    void append(const QString &part) { m_text += part.left(kMaxTextChars - m_text.size()); }
    void append(QChar c, qint64 count)
    {
        // The minimum is taken in 64 bits before narrowing to int, so the result can't exceed the
        // remaining room. A count of 0 adds nothing.
        m_text += QString(int(qMin<qint64>(count, kMaxTextChars - m_text.size())), c);
    }
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Every row from 1 to the last one, each with every column from 1 to the last
// one, cells apart by tabs; only the cells the sheet holds are visited.
void appendSheetRows(const QXlsx::Worksheet &sheet, BoundedText &text)
{
    const QXlsx::CellRange used = sheet.dimension();
    const int lastRow = used.lastRow();
    const int lastColumn = used.lastColumn();
    if (lastRow <= 0 || lastColumn <= 0)
        return;
    // row and column mark where the next text goes, and they only move forward within the sheet.
    // With a used range of 3 rows by 3 columns, "a" in row 1 column 1 and "b" in row 3 column 2,
    // the lines are "a\t\t", "\t\t" and "\tb\t".
    int row = 1;
    int column = 1;
    const auto finishRow = [&] {
        // Pads from the current column to the last one, so a row of 4 columns has 3 tabs however
        // many cells it holds.
        text.append(QLatin1Char('\t'), lastColumn - column);
        text.append(QLatin1Char('\n'), 1);
        ++row;
        column = 1;
    };
    // Relies on the cells coming in ascending order of row and then column, since the loop can't
    // step back to an earlier position.
    const auto &cells = sheet.cells();
    for (auto it = cells.cbegin(); it != cells.cend() && !text.full(); ++it) {
        const int cellRow = it.key().first;
        const int cellColumn = it.key().second;
        if (cellRow < 1 || cellColumn < 1)
            continue;
        // Writes out the rows skipped before this cell. The test for full ends the loop early when
        // the next cell lies very far down.
        while (row < cellRow && !text.full())
            finishRow();
        text.append(QLatin1Char('\t'), cellColumn - column);
        column = cellColumn;
        if (it.value().value.isValid())
            text.append(it.value().value.toString());
    }
    // Closes the row of the last cell and adds the empty rows left in the used range.
    while (row <= lastRow && !text.full())
        finishRow();
}

} // namespace

QString extractXlsx(const QString &path, QString *error)
{
    QXlsx::Document document(path);
    // The package test comes first, so a file that failed to load ends in the error below.
    QXlsx::Workbook *workbook = document.isLoadPackage() ? document.workbook() : nullptr;
    if (!workbook) {
        setError(error, QStringLiteral("Could not open xlsx workbook"));
        return QString();
    }
    BoundedText text;
    for (int index = 0; index < workbook->sheetCount() && !text.full(); ++index) {
        QXlsx::AbstractSheet *sheet = workbook->sheet(index);
        // Other sheet types, such as chart sheets, are passed over; this test is also what makes
        // the static_cast below valid.
        if (!sheet || sheet->sheetType() != QXlsx::AbstractSheet::ST_WorkSheet)
            continue;
        // A finished sheet already ends in a newline, so this one makes a blank line before the
        // next heading.
        if (!text.text().isEmpty())
            text.append(QLatin1Char('\n'), 1);
        text.append(QStringLiteral("=== sheet: %1 ===\n").arg(sheet->sheetName()));
        appendSheetRows(*static_cast<QXlsx::Worksheet *>(sheet), text);
    }
    if (text.text().trimmed().isEmpty())
        setError(error, QStringLiteral("xlsx workbook has no readable cell data"));
    return text.text();
}

// Returns one entry of the archive, or empty bytes with an error set. Sizes are tested three
// times: the archive before it is read into memory, the declared entry size before unpacking, and
// the real size afterwards.
QByteArray readZipEntry(const QString &archivePath, const QString &entryName, QString *error)
{
    QFile file(archivePath);
    if (file.size() > kMaxParsedBytes || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Could not open zip archive"));
        return QByteArray();
    }
    ZipHelper zip;
    if (!zip.open(file.readAll())) {
        setError(error, QStringLiteral("Could not open zip archive"));
        return QByteArray();
    }
    int index = -1;
    for (int i = 0; i < zip.entryCount(); ++i) {
        // Case is ignored, and the first matching entry wins if there are several.
        if (zip.entryName(i).compare(entryName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        setError(error, QStringLiteral("Zip entry not found: %1").arg(entryName));
        return QByteArray();
    }
    // The declared size is the archive's claim: bounded before anything is unpacked.
    ZipHelper::Limits limits;
    limits.maxEntryBytes = kMaxParsedBytes;
    // The total and the entry count are set to their types' maximum, which leaves the size of a
    // single entry as the bound that matters. A document with many large pictures is then not
    // refused for them.
    limits.maxTotalBytes = std::numeric_limits<qint64>::max();
    limits.maxEntries = std::numeric_limits<int>::max();
    const qint64 declared = zip.entrySize(index);
    if (declared > kMaxParsedBytes || !zip.checkLimits(limits)) {
        setError(error, QStringLiteral("Could not read zip entry"));
        return QByteArray();
    }
    if (declared == 0) {
        setError(error, QStringLiteral("Zip entry is empty"));
        return QByteArray();
    }
    QByteArray bytes;
    // The unpacked size must equal the declared one when that is positive. A negative declared
    // size skips this comparison, and only the upper bound applies.
    if (!zip.readEntry(index, bytes) || bytes.size() > kMaxParsedBytes || (declared > 0 && bytes.size() != declared)) {
        setError(error, QStringLiteral("Could not read zip entry"));
        return QByteArray();
    }
    if (bytes.isEmpty())
        setError(error, QStringLiteral("Zip entry is empty"));
    return bytes;
}

QString extractDocx(const QString &path, QString *error)
{
    // Only the main document part is read. Headers, footers and footnotes are stored in other
    // parts of the archive and don't appear in the text.
    const QByteArray bytes = readZipEntry(path, QStringLiteral("word/document.xml"), error);
    return bytes.isEmpty() ? QString() : docxBodyText(bytes, error);
}

QString docxBodyText(const QByteArray &documentXml, QString *error)
{
    QDomDocument document;
    QString parseError;
    int line = 0;
    int column = 0;
    if (!setBoundedDomContent(document, documentXml, &parseError, &line, &column)) {
        setError(error,
                 QStringLiteral("Invalid docx document.xml (line %1, column %2): %3").arg(line).arg(column).arg(parseError));
        return QString();
    }
    const QDomElement body = document.documentElement().firstChildElement(QStringLiteral("w:body"));
    if (body.isNull()) {
        setError(error, QStringLiteral("docx document.xml has no w:body"));
        return QString();
    }
    QString text;
    // Walks the direct children of the body in document order, so paragraphs and tables keep their
    // sequence. An empty paragraph leaves a blank line; other elements add nothing.
    for (QDomElement child = body.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (isParagraph(tag)) {
            text += paragraphText(child) + QLatin1Char('\n');
        } else if (isTable(tag)) {
            text += tableText(child);
            // Paragraphs and table rows end in a newline already, so this acts only when a table
            // without rows comes before any other text.
            if (!text.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
        }
    }
    return text;
}

QString readPlainText(const QString &path, QString *error)
{
    QFile file(path);
    // The Text flag turns "\r\n" into "\n", so the lines counted and cut later carry no stray
    // carriage return. An empty file returns empty text without an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        setError(error, QStringLiteral("File could not be opened"));
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// Applies two separate cuts: first by lines, then by characters. truncated is set if either one
// removed something.
QString applyLimits(const QString &text, const Limits &limits, bool *truncated)
{
    bool cut = false;
    QString result = text;
    // The line limit applies only to long text. With the defaults, 300 lines of 20 characters stay
    // whole, while 300 lines of 100 characters exceed 16384 and are cut to 200 lines.
    if (result.size() > limits.lineCutAboveChars) {
        QStringList lines = result.split(QLatin1Char('\n'));
        if (lines.size() > limits.maxLines) {
            lines = lines.mid(0, limits.maxLines);
            cut = true;
        }
        result = lines.join(QLatin1Char('\n'));
    }
    // A negative maxChars, the default, turns this cut off; 0 would give empty text.
    if (limits.maxChars >= 0 && limits.maxChars < result.size()) {
        result.truncate(limits.maxChars);
        cut = true;
    }
    if (truncated)
        *truncated = cut;
    return result;
}

// Ends in one of three ways: failed, ok with text, or ok with tooLargeToInline and no text. A
// failure may carry an empty error, for example when the file does not exist, so callers must test
// the flag and not the message.
LimitedResult extractLimited(const QFileInfo &file, const Limits &limits)
{
    LimitedResult result;
    if (!file.exists() || !file.isFile()) {
        result.failed = true;
        return result;
    }
    // Tested before ensure(), so an oversized file is neither parsed nor cached.
    if (file.size() > limits.maxFileBytes) {
        result.failed = true;
        result.error = QCoreApplication::translate("ExternalAttachmentText",
                                                   "File is larger than the %1 MB parsing limit and was not parsed; "
                                                   "split it or extract the relevant part first.")
                           .arg(limits.maxFileBytes / 1048576);
        return result;
    }
    QString error;
    const AttachDocSidecar::SidecarInfo info = AttachDocSidecar::ensure(file, &error);
    if (info.docKey.isEmpty()) {
        result.failed = true;
        result.error = error;
        return result;
    }
    result.format = info.format;
    // These counts describe the whole extracted text, not what is left after applyLimits().
    result.textChars = info.textChars;
    result.lineCount = info.lineCount;
    // The record alone answers this case, so the cached text is not loaded.
    if (info.textChars > limits.maxInlineChars) {
        result.ok = true;
        result.tooLargeToInline = true;
        return result;
    }
    const QString text = AttachDocSidecar::textOf(info);
    if (text.isEmpty()) {
        result.failed = true;
        return result;
    }
    result.text = applyLimits(text, limits, &result.truncated);
    result.ok = true;
    return result;
}

} // namespace ExternalAttachmentText

namespace AttachPdfText {

namespace {

QMutex initLock;
// Read and written only under initLock, so that two threads extracting their first PDF don't both
// initialise the library.
bool initialised = false;

QString pageText(FPDF_TEXTPAGE textPage)
{
    const int count = FPDFText_CountChars(textPage);
    if (count <= 0)
        return QString();
    // One extra unit for the terminator, which FPDFText_GetText() writes and includes in its
    // return value. For "Hi" the count is 2, the buffer holds 3, written is 3 and the string takes
    // 2. A written value of 1 means the terminator alone.
    std::vector<unsigned short> buffer(size_t(count) + 1, 0);
    const int written = FPDFText_GetText(textPage, 0, count, buffer.data());
    if (written <= 1)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.data()), written - 1);
}

} // namespace

QString extractText(const QString &path, int *pageCount, int *code)
{
    // Lets each failure store its code and return empty text in one statement.
    auto result = [code](int value) {
        if (code)
            *code = value;
        return QString();
    };
    if (pageCount)
        *pageCount = 0;
    {
        QMutexLocker locker(&initLock);
        if (!initialised) {
            FPDF_LIBRARY_CONFIG config{2, nullptr, nullptr, 0};
            FPDF_InitLibraryWithConfig(&config);
            initialised = true;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result(OpenFailed);
    // PDFium reads from this buffer for as long as the document is open and doesn't copy it, so
    // bytes must outlive FPDF_CloseDocument().
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return result(OpenFailed);
    FPDF_DOCUMENT document = FPDF_LoadMemDocument64(bytes.constData(), size_t(bytes.size()), nullptr);
    if (!document) {
        // Read straight after the failed load, because a later PDFium call may replace the error.
        const unsigned long error = FPDF_GetLastError();
        return result(error == FPDF_ERR_PASSWORD || error == FPDF_ERR_SECURITY ? Encrypted
                      : error == FPDF_ERR_FORMAT                                 ? Corrupt
                                                                                 : OpenFailed);
    }
    const int pages = FPDF_GetPageCount(document);
    if (pageCount)
        *pageCount = pages;
    if (pages <= 0) {
        FPDF_CloseDocument(document);
        return result(Corrupt);
    }
    QString text;
    // The file size serves as a first guess for the text length, capped at 4194304 characters so
    // that a PDF full of images doesn't reserve its whole size.
    text.reserve(int(qMin<qint64>(bytes.size(), 0x400000)));
    int withoutText = 0;
    qint64 characters = 0;
    for (int index = 0; index < pages; ++index) {
        FPDF_PAGE page = FPDF_LoadPage(document, index);
        if (!page) {
            // A page that can't be loaded counts as one without text and doesn't stop the others.
            ++withoutText;
            continue;
        }
        QString content;
        if (FPDF_TEXTPAGE textPage = FPDFText_LoadPage(page)) {
            content = pageText(textPage);
            // The text page is built on the page, so it is closed first.
            FPDFText_ClosePage(textPage);
        }
        FPDF_ClosePage(page);
        const QString trimmed = content.trimmed();
        if (trimmed.isEmpty()) {
            ++withoutText;
            continue;
        }
        characters += trimmed.size();
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        // Skipped pages keep their numbers: if page 2 has no text, the headings go from 1 to 3.
        // The content is written untrimmed; the trimmed copy only serves the emptiness test and
        // the character count.
        text += QStringLiteral("=== page %1 ===\n").arg(index + 1) + content;
        if (!content.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    FPDF_CloseDocument(document);
    // A few stray words on a scanned document are not passed off as its content. With 10 pages, 8
    // without text give 0.8 and are refused, while 7 give 0.7 and are accepted. pages is above 0
    // here, so the division is defined.
    if (characters == 0 || double(withoutText) / pages >= 0.8)
        return result(NoTextLayer);
    if (code)
        *code = Ok;
    return text;
}

QString errorMessage(int code)
{
    switch (code) {
    case OpenFailed: return QCoreApplication::translate("AttachPdfText", "Failed to open the PDF file.");
    case Encrypted:
        return QCoreApplication::translate("AttachPdfText",
                                           "This PDF is encrypted or password-protected; unlock it and try again.");
    case Corrupt: return QCoreApplication::translate("AttachPdfText", "This PDF is corrupt or not a valid PDF file.");
    case NoTextLayer:
        return QCoreApplication::translate("AttachPdfText",
                                           "No extractable text layer found (likely a scanned PDF); OCR is not "
                                           "supported — provide a text PDF, TXT/DOCX/XLSX, or paste the relevant "
                                           "section.");
    case Unavailable:
        return QCoreApplication::translate("AttachPdfText",
                                           "PDF text extraction is not available in this build; provide the content "
                                           "as TXT/DOCX/XLSX, or paste the relevant section.");
    // Ok and unknown codes give an empty message.
    default: return QString();
    }
}

} // namespace AttachPdfText
