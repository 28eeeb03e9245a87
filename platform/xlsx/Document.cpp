/*
 * Loads and saves .xlsx workbooks, which are zip archives of XML parts. Loading gathers the sheet
 * relationships, shared strings and cell formats first, because cells refer to strings and formats
 * by index; of a format only a solid fill and the locked flag are kept. Cell reads and writes go
 * to the current sheet, which the first write creates if there is none. Saving runs the other way
 * round: writing the cells fills the string and style tables, so those parts are produced after
 * the sheets, and then everything is staged in temporary files and zipped.
 */
#include "Document.h"

#include <foundation/files/FileBytes.h>
#include <foundation/zip/ZipHelper.h>

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace QXlsx {

namespace {

const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Used in two ways: as the namespace of the r:id attribute, and with an ending such as /worksheet
// as the Type of a relationship. The .rels parts themselves are in kPackageRelNs.
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// Column letters count in base 26 without a zero digit, hence the column - 1 before each remainder
// and division. For column 28, 27 % 26 = 1 gives B and 27 / 26 = 1 leaves column 1, which puts A
// in front: "AB". A column below 1 gives an empty string.
QString columnName(int column)
{
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar('A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

// Yields the same letters as columnName but without a QString, since it runs for each exported
// cell. The letters come out last first, so they are buffered and appended backwards: column 28
// and row 5 buffer B, A and append AB5.
void appendCellRef(QByteArray *out, int column, int row)
{
    char letters[4];
    int n = 0;
    // The bound keeps n inside the buffer; the last column of a full sheet, 16384, needs three
    // letters (XFD).
    while (column > 0 && n < 4) {
        letters[n++] = char('A' + (column - 1) % 26);
        column = (column - 1) / 26;
    }
    while (n > 0)
        *out += letters[--n];
    *out += QByteArray::number(row);
}

// "AB12" -> (12, 28); (0, 0) when the text is no cell reference.
QPair<int, int> parseCellRef(const QString &ref)
{
    int column = 0;
    int i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const QChar c = ref[i].toUpper();
        // isLetter also accepts letters outside A to Z, which are refused here. The column is
        // tested before it is multiplied, so a long run of letters ends the parse before the int
        // can overflow.
        if (c < 'A' || c > 'Z' || column > 16384)
            return {0, 0};
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    bool ok = false;
    // toInt takes the whole remainder or fails, so "AB" without a row and "A1:B2" are both
    // rejected.
    const int row = ref.mid(i).toInt(&ok);
    if (!ok || column == 0 || row < 1)
        return {0, 0};
    return {row, column};
}

// Gives the eight-digit ARGB form used in the styles part, with the alpha fixed at FF (opaque).
// Red 255, green 0, blue 128 becomes "FFFF0080"; the padding to two digits keeps each channel in
// its place.
QString colorText(const QColor &color)
{
    return QStringLiteral("FF%1%2%3")
        .arg(color.red(), 2, 16, QChar('0'))
        .arg(color.green(), 2, 16, QChar('0'))
        .arg(color.blue(), 2, 16, QChar('0'))
        .toUpper();
}

// Drops the alpha of an eight-digit value, so "FFFF0080" becomes #FF0080. Other lengths, including
// the empty text of a missing attribute, give an invalid colour that the caller has to test for.
QColor parseColor(const QString &argb)
{
    if (argb.size() == 8)
        return QColor(QStringLiteral("#") + argb.mid(2));
    if (argb.size() == 6)
        return QColor(QStringLiteral("#") + argb);
    return QColor();
}

// Turns a relationship target into an archive entry name, which has no leading slash. A target
// starting with a slash counts from the package root, others from base, which must end with a
// slash. With base "xl/", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and
// "../media/a.xml" gives "media/a.xml".
QString xmlPath(const QString &base, const QString &target)
{
    if (target.startsWith('/'))
        return target.mid(1);
    QString path = base + target;
    QStringList parts;
    for (const QString &part : path.split('/')) {
        // As in a URI, a step above the package's root stays at the root.
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
        }
        else if (!part.isEmpty() && part != QLatin1String("."))
            parts << part;
    }
    return parts.join('/');
}

// Pairs the archive with a lookup by part name. entry returns false both for an absent part and
// for one that fails to unpack, so callers cannot tell the two apart.
struct Package
{
    ZipHelper zip;

    bool entry(const QString &name, QByteArray &data)
    {
        const int index = zip.findEntry(name);
        return index >= 0 && zip.readEntry(index, data);
    }
};

// Reads the text of the current <si> or <is>: its <t>, or the <t> of its
// runs; phonetic runs are left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // Starts at 1 for the element the caller stands on, so the loop ends on that element's end
    // tag. The t and rPh branches consume their own end tags and must not change depth; a run is
    // entered as one more level.
    int depth = 1;
    while (!xml.atEnd() && depth > 0) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("t"))
                text += xml.readElementText();
            else if (xml.name() == QLatin1String("rPh"))
                xml.skipCurrentElement();
            else
                ++depth;
        } else if (xml.isEndElement()) {
            --depth;
        }
    }
    return text;
}

// A string's position in the list is the index that cells use, so each si adds an entry, even an
// empty one. continue steps into the root sst, while its other children are skipped whole.
QStringList readSharedStrings(const QByteArray &data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("sst"))
            continue;
        if (xml.name() == QLatin1String("si"))
            strings << readStringItem(xml);
        else
            xml.skipCurrentElement();
    }
    return strings;
}

// Returns one Format per xf of cellXfs in file order, which is the list a cell's s attribute
// indexes. Each xf looks up its fill by fillId among those already read; this relies on fills
// preceding cellXfs, as the schema orders them.
QList<Format> readStyles(const QByteArray &data)
{
    QList<Format> fills;
    QList<Format> formats;
    QXmlStreamReader xml(data);
    // xf also occurs under cellStyleXfs and fill under dxfs. Tracking the section keeps those out
    // of the lists, where they would shift the indexes.
    enum { None, Fills, Xfs } section = None;
    Format *currentFill = nullptr;
    Format *currentXf = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("fills") || xml.name() == QLatin1String("cellXfs"))
                section = None;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        const QStringRef name = xml.name();
        const QXmlStreamAttributes attributes = xml.attributes();
        if (name == QLatin1String("fills")) {
            section = Fills;
        } else if (name == QLatin1String("cellXfs")) {
            section = Xfs;
        } else if (section == Fills && name == QLatin1String("fill")) {
            // Each fill takes a place whatever its pattern, so that fillId stays a plain index.
            // The pointer is taken anew after the append, which may move the elements.
            fills.append(Format());
            currentFill = &fills.last();
        } else if (section == Fills && name == QLatin1String("patternFill") && currentFill) {
            if (attributes.value("patternType") == QLatin1String("solid"))
                currentFill->setFillPattern(Format::PatternSolid);
        } else if (section == Fills && name == QLatin1String("fgColor") && currentFill) {
            // In a solid fill the visible colour is fgColor, and the Format stores it as its
            // pattern background colour. A colour given by theme or palette index has no rgb
            // attribute, so parseColor returns an invalid one and no colour is set.
            const QColor color = parseColor(attributes.value("rgb").toString());
            if (color.isValid())
                currentFill->setPatternBackgroundColor(color);
        } else if (section == Xfs && name == QLatin1String("xf")) {
            Format format;
            const int fillId = attributes.value("fillId").toInt();
            // A missing fillId reads as 0. An id outside the list, or a fill that is not solid,
            // leaves the format without a fill.
            if (fillId >= 0 && fillId < fills.size() && fills[fillId].fillPattern() == Format::PatternSolid) {
                format.setFillPattern(Format::PatternSolid);
                format.setPatternBackgroundColor(fills[fillId].patternBackgroundColor());
            }
            formats.append(format);
            currentXf = &formats.last();
        } else if (section == Xfs && name == QLatin1String("protection") && currentXf) {
            // Without this attribute the Format keeps its initial lock state, so an absent value
            // is not taken for unlocked.
            if (attributes.hasAttribute("locked")) {
                const QStringRef locked = attributes.value("locked");
                currentXf->setLocked(locked == QLatin1String("1") || locked == QLatin1String("true"));
            }
        }
    }
    return formats;
}

// Streams the cells of one worksheet part into sheet. On malformed XML it returns false, but the
// cells before the error have already been written, so the caller must not keep the sheet.
bool readSheet(const QByteArray &data, const QStringList &strings, const QList<Format> &formats, Worksheet *sheet)
{
    QXmlStreamReader xml(data);
    int row = 0;
    int column = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("row")) {
            const int r = xml.attributes().value("r").toInt();
            // The row number is optional in the format; a row without one follows the previous
            // row. Resetting column to 0 puts its first cell without a reference in column 1.
            row = r > 0 ? r : row + 1;
            column = 0;
            continue;
        }
        if (xml.name() != QLatin1String("c"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QPair<int, int> ref = parseCellRef(attributes.value("r").toString());
        // A cell's own reference replaces the running position, and cells without one continue
        // from there: after C5 comes D5.
        if (ref.first > 0) {
            row = ref.first;
            column = ref.second;
        } else {
            ++column;
        }
        const QString type = attributes.value("t").toString();
        // A missing s attribute reads as 0, which selects the first entry of cellXfs.
        const int style = attributes.value("s").toInt();
        QString valueText;
        bool hasValue = false;
        QString inlineText;
        bool hasInline = false;
        // Runs through the children and leaves the reader on the cell's end tag. A formula element
        // falls to the skip branch, so the cell gets the result stored in v and the formula itself
        // is not kept.
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("v")) {
                valueText = xml.readElementText();
                hasValue = true;
            } else if (xml.name() == QLatin1String("is")) {
                inlineText = readStringItem(xml);
                hasInline = true;
            } else {
                xml.skipCurrentElement();
            }
        }
        QVariant value;
        // Here v holds an index into the shared strings. If it is no number or lies outside the
        // table, the value stays invalid instead of becoming the index text.
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = valueText.toInt(&ok);
            if (ok && index >= 0 && index < strings.size())
                value = strings[index];
        } else if (type == QLatin1String("inlineStr")) {
            if (hasInline)
                value = inlineText;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            // str is the text result of a formula and e an error such as #DIV/0!; both are kept as
            // plain strings.
            if (hasValue)
                value = valueText;
        } else if (type == QLatin1String("b")) {
            if (hasValue)
                value = valueText.trimmed() == QLatin1String("1");
        } else if (hasValue) {
            // Cells with no type, or with type n, hold numbers, which all become double, so an
            // integer saved by saveAs comes back as a double. Content that does not parse as a
            // number is kept as text.
            bool ok = false;
            const double number = valueText.toDouble(&ok);
            if (ok)
                value = number;
            else
                value = valueText;
        }
        const Format format = style >= 0 && style < formats.size() ? formats[style] : Format();
        // A cell with neither a value nor a format of its own is not stored; one with only a fill
        // or lock state is.
        if (row >= 1 && column >= 1 && (value.isValid() || !format.isDefault()))
            sheet->write(row, column, value, format);
    }
    return !xml.hasError();
}

} // namespace

Document::Document(QObject *parent) : QObject(parent), m_workbook(new Workbook) {}

// load may have added sheets before it failed, so the workbook is replaced by an empty one and
// m_current is cleared, as it must not point into the old one. The document can still be written
// to, and m_error keeps the reason.
Document::Document(const QString &fileName, QObject *parent) : QObject(parent), m_workbook(new Workbook)
{
    m_loaded = load(fileName);
    if (!m_loaded) {
        m_workbook.reset(new Workbook);
        m_current = nullptr;
    }
}

Document::~Document() = default;

// Only worksheets can be created. An empty name becomes "Sheet" and the next position, so "Sheet3"
// in a workbook of two. A name already present, or longer than the 31 characters Excel allows,
// gives false. On success the new sheet becomes the current one.
bool Document::addSheet(const QString &name, AbstractSheet::SheetType type)
{
    if (type != AbstractSheet::ST_WorkSheet)
        return false;
    QString sheetName = name;
    if (sheetName.isEmpty())
        sheetName = QStringLiteral("Sheet%1").arg(m_workbook->sheetCount() + 1);
    if (m_workbook->sheetNamed(sheetName) || sheetName.size() > 31)
        return false;
    m_current = m_workbook->addWorksheet(sheetName);
    return true;
}

// The cast yields null both for an unknown name and for a sheet without cells, such as a chart
// sheet. In either case the current sheet stays selected.
bool Document::selectSheet(const QString &name)
{
    auto *sheet = dynamic_cast<Worksheet *>(m_workbook->sheetNamed(name));
    if (!sheet)
        return false;
    m_current = sheet;
    return true;
}

Worksheet *Document::currentWorksheet() const
{
    return m_current;
}

// The first write to a document without a current sheet adds one under the automatic name, so
// callers need not call addSheet.
bool Document::write(int row, int column, const QVariant &value, const Format &format)
{
    if (!m_current && !addSheet())
        return false;
    return m_current->write(row, column, value, format);
}

QVariant Document::read(int row, int column) const
{
    return m_current ? m_current->read(row, column) : QVariant();
}

// Adds the file's sheets to the workbook, which the constructor supplies empty. Only the workbook
// part is required: without the relationships, strings or styles part the matching table stays
// empty and the sheets are read with what there is.
bool Document::load(const QString &fileName)
{
    QByteArray bytes;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    Package package;
    if (!package.zip.open(bytes)) {
        m_error = package.zip.errorString();
        return false;
    }
    // The limits, 128 MiB for a single entry and 512 MiB for all together, are checked before the
    // first entry is unpacked into memory.
    ZipHelper::Limits limits;
    limits.maxEntryBytes = 128ll * 1024 * 1024;
    limits.maxTotalBytes = 512ll * 1024 * 1024;
    if (!package.zip.checkLimits(limits, &m_error))
        return false;

    QByteArray workbookXml;
    if (!package.entry(QStringLiteral("xl/workbook.xml"), workbookXml)) {
        m_error = QStringLiteral("no workbook part");
        return false;
    }
    QHash<QString, QString> targets;
    QHash<QString, AbstractSheet::SheetType> otherKinds; // relationship id -> a sheet that holds no cells
    QByteArray rels;
    if (package.entry(QStringLiteral("xl/_rels/workbook.xml.rels"), rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
                continue;
            const QString id = xml.attributes().value("Id").toString();
            targets.insert(id, xmlPath(QStringLiteral("xl/"), xml.attributes().value("Target").toString()));
            // The kind is judged by the end of the type URI alone. Ids that match none of these
            // endings are treated as worksheets later on.
            const QStringRef type = xml.attributes().value("Type");
            if (type.endsWith(QLatin1String("/chartsheet")))
                otherKinds.insert(id, AbstractSheet::ST_ChartSheet);
            else if (type.endsWith(QLatin1String("/dialogsheet")))
                otherKinds.insert(id, AbstractSheet::ST_DialogSheet);
            else if (type.endsWith(QLatin1String("/macrosheet")))
                otherKinds.insert(id, AbstractSheet::ST_MacroSheet);
        }
    }
    QStringList strings;
    QByteArray data;
    if (package.entry(QStringLiteral("xl/sharedStrings.xml"), data))
        strings = readSharedStrings(data);
    QList<Format> formats;
    if (package.entry(QStringLiteral("xl/styles.xml"), data))
        formats = readStyles(data);

    QXmlStreamReader xml(workbookXml);
    int position = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        // Counts each sheet element, those without cells included, because the fallback part name
        // below is built from it.
        ++position;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString name = attributes.value("name").toString();
        // Looked up by namespace, so it does not matter which prefix the file binds to it.
        const QString relation = attributes.value(kRelNs, "id").toString();
        if (otherKinds.contains(relation)) {
            // Kept in its place so that sheet indexes match the workbook's order.
            m_workbook->addOtherSheet(name, otherKinds.value(relation));
            continue;
        }
        // With no relationship for the sheet, the usual part name is tried: the third sheet is
        // sought at xl/worksheets/sheet3.xml.
        QString target = targets.value(relation);
        if (target.isEmpty())
            target = QStringLiteral("xl/worksheets/sheet%1.xml").arg(position);
        QByteArray sheetXml;
        if (!package.entry(target, sheetXml))
            continue; // a chart sheet or a missing part: not a worksheet
        Worksheet *sheet = m_workbook->addWorksheet(name);
        // One malformed worksheet fails the whole load, so a document never appears loaded with a
        // sheet cut short.
        if (!readSheet(sheetXml, strings, formats, sheet)) {
            m_error = QStringLiteral("worksheet %1 is not well-formed").arg(name);
            return false;
        }
    }
    // The loop above also ends on a parse error. Without this test a truncated workbook part would
    // pass for a workbook with fewer sheets.
    if (xml.hasError()) {
        m_error = xml.errorString();
        return false;
    }
    // The first worksheet becomes current; sheets of other kinds are passed over, and the kind
    // test is what makes the static_cast valid. If there is no worksheet, m_current stays null.
    for (int i = 0; i < m_workbook->sheetCount() && !m_current; ++i) {
        if (m_workbook->sheet(i)->sheetType() == AbstractSheet::ST_WorkSheet)
            m_current = static_cast<Worksheet *>(m_workbook->sheet(i));
    }
    return true;
}

// Builds the parts in memory, then stages and zips them. A sheet's index in worksheets plus 1
// forms its number in the workbook part, the relationships, the content types and the archive
// entry name; these four must agree for the workbook to open.
bool Document::saveAs(const QString &fileName)
{
    if (!m_current && !addSheet())
        return false;
    // Sheets without cells read from a file are not written back.
    std::vector<const Worksheet *> worksheets;
    for (int s = 0; s < m_workbook->sheetCount(); ++s) {
        if (m_workbook->sheet(s)->sheetType() == AbstractSheet::ST_WorkSheet)
            worksheets.push_back(static_cast<const Worksheet *>(m_workbook->sheet(s)));
    }

    // strings keeps the table in index order and stringIndex finds a known text without searching
    // it. Both are shared by all the sheets, so a text used on two sheets is stored once.
    QStringList strings;
    QHash<QString, int> stringIndex;
    // Entry 0 is the default format. styleOf returns 0 for it, and gives any other format the next
    // index on first use and the same index on later ones: three cells with an equal red fill all
    // get style 1.
    QList<Format> styles{Format()};
    auto styleOf = [&styles](const Format &format) {
        if (format.isDefault())
            return 0;
        const int index = styles.indexOf(format);
        if (index >= 0)
            return index;
        styles.append(format);
        return styles.size() - 1;
    };

    QList<QByteArray> sheetParts;
    for (int s = 0; s < int(worksheets.size()); ++s) {
        const auto *sheet = worksheets[size_t(s)];
        // The part is written by hand: besides the list validations it holds
        // only cell references, numbers and string indexes, and the stream
        // writer spent most of an export on them. The bytes are the ones the
        // stream writer produced.
        QByteArray part;
        // A rough estimate of 32 bytes per cell, made to avoid repeated regrowth; a larger part
        // still grows as needed.
        part.reserve(256 + sheet->cells().size() * 32);
        part += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet xmlns=\"";
        part += kMainNs;
        part += "\"><dimension ref=\"";
        const CellRange range = sheet->dimension();
        // An empty sheet has no valid range, and the element then names A1.
        if (range.isValid()) {
            appendCellRef(&part, range.firstColumn(), range.firstRow());
            part += ':';
            appendCellRef(&part, range.lastColumn(), range.lastRow());
        } else {
            part += "A1";
        }
        part += "\"/>";
        const auto &cells = sheet->cells();
        if (cells.isEmpty()) {
            part += "<sheetData/>";
        } else {
            part += "<sheetData>";
            // 0 means that no row is open, which works because rows count from 1. A row element
            // starts whenever the row number changes, so cells() must deliver the cells of a row
            // together and in ascending order.
            int openRow = 0;
            for (auto it = cells.constBegin(); it != cells.constEnd(); ++it) {
                const int row = it.key().first;
                if (row != openRow) {
                    if (openRow)
                        part += "</row>";
                    part += "<row r=\"";
                    part += QByteArray::number(row);
                    part += "\">";
                    openRow = row;
                }
                // The start tag is left open here. Each case below adds its t attribute, if it
                // needs one, and closes the tag itself.
                part += "<c r=\"";
                appendCellRef(&part, it.key().second, row);
                part += '"';
                const int style = styleOf(it->format);
                if (style) {
                    part += " s=\"";
                    part += QByteArray::number(style);
                    part += '"';
                }
                const QVariant &value = it->value;
                switch (value.type()) {
                case QVariant::Invalid:
                    // A cell with a format but no value becomes a self-closed element. continue
                    // belongs to the for loop and so skips the </c> after the switch, which would
                    // have no match.
                    part += "/>";
                    continue;
                case QVariant::Bool:
                    part += value.toBool() ? " t=\"b\"><v>1</v>" : " t=\"b\"><v>0</v>";
                    break;
                case QVariant::Int:
                case QVariant::UInt:
                case QVariant::LongLong:
                case QVariant::ULongLong:
                    part += "><v>";
                    part += value.toString().toLatin1();
                    part += "</v>";
                    break;
                case QVariant::Double:
                    part += "><v>";
                    // 17 significant digits are enough to read back exactly the same double; 0.1
                    // is written as 0.10000000000000001.
                    part += QByteArray::number(value.toDouble(), 'g', 17);
                    part += "</v>";
                    break;
                default: {
                    const QString text = value.toString();
                    // Types not handled above are stored as their toString text. A new text gets
                    // the table's size before the append as its index, so On, Off, On yield 0, 1,
                    // 0.
                    auto found = stringIndex.constFind(text);
                    int index;
                    if (found == stringIndex.constEnd()) {
                        index = strings.size();
                        strings << text;
                        stringIndex.insert(text, index);
                    } else {
                        index = *found;
                    }
                    part += " t=\"s\"><v>";
                    part += QByteArray::number(index);
                    part += "</v>";
                }
                }
                part += "</c>";
            }
            // This branch had at least one cell, so there is always a last row left to close.
            part += "</row></sheetData>";
        }
        if (!sheet->listValidations().isEmpty()) {
            // User texts: the stream writer escapes them.
            QByteArray validations;
            // Without writeStartDocument the writer yields a bare fragment that can be spliced
            // into the part. Its elements declare no namespace and take the default one of the
            // enclosing worksheet element.
            QXmlStreamWriter xml(&validations);
            xml.writeStartElement(QStringLiteral("dataValidations"));
            xml.writeAttribute(QStringLiteral("count"), QString::number(sheet->listValidations().size()));
            for (const Worksheet::ListValidation &validation : sheet->listValidations()) {
                const CellRange &r = validation.range;
                xml.writeStartElement(QStringLiteral("dataValidation"));
                xml.writeAttribute(QStringLiteral("type"), QStringLiteral("list"));
                xml.writeAttribute(QStringLiteral("allowBlank"), QStringLiteral("1"));
                xml.writeAttribute(QStringLiteral("showErrorMessage"), QStringLiteral("1"));
                // Rows 2 to 50 of column 3 give "C2:C50".
                xml.writeAttribute(QStringLiteral("sqref"), QStringLiteral("%1%2:%3%4")
                                                                .arg(columnName(r.firstColumn()))
                                                                .arg(r.firstRow())
                                                                .arg(columnName(r.lastColumn()))
                                                                .arg(r.lastRow()));
                // An inline list is a single quoted string with commas between the entries, so On
                // and Off become "On,Off" with the quotes included.
                xml.writeTextElement(QStringLiteral("formula1"),
                                     QLatin1Char('"') + validation.entries.join(QLatin1Char(',')) + QLatin1Char('"'));
                xml.writeEndElement();
            }
            xml.writeEndElement(); // dataValidations
            part += validations;
        }
        // The schema fixes the order of a worksheet's children, so the validations have to come
        // after sheetData and before this end tag.
        part += "</worksheet>\n";
        sheetParts << part;
    }

    // Built after the sheets, when the string table is complete. It is written even when there are
    // no strings, because the relationships and content types name the part regardless.
    QByteArray sst;
    {
        QXmlStreamWriter xml(&sst);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("sst"));
        xml.writeDefaultNamespace(kMainNs);
        xml.writeAttribute(QStringLiteral("uniqueCount"), QString::number(strings.size()));
        for (const QString &text : strings) {
            xml.writeStartElement(QStringLiteral("si"));
            xml.writeStartElement(QStringLiteral("t"));
            // Without this attribute a reader may drop blanks at the start or end of the text.
            if (text != text.trimmed())
                xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
            xml.writeCharacters(text);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
    }

    // Also has to follow the sheets, since styleOf adds styles while cells are written. Loaded
    // files pass through Format, so fonts, number formats and borders are written here as single
    // defaults.
    QByteArray stylesXml;
    {
        QXmlStreamWriter xml(&stylesXml);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("styleSheet"));
        xml.writeDefaultNamespace(kMainNs);
        xml.writeStartElement(QStringLiteral("fonts"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeStartElement(QStringLiteral("font"));
        // Attributes written after writeEmptyElement belong to that element, and it needs no
        // writeEndElement; the two calls below close font and fonts.
        xml.writeEmptyElement(QStringLiteral("sz"));
        xml.writeAttribute(QStringLiteral("val"), QStringLiteral("11"));
        xml.writeEmptyElement(QStringLiteral("name"));
        xml.writeAttribute(QStringLiteral("val"), QStringLiteral("Calibri"));
        xml.writeEndElement();
        xml.writeEndElement();
        // Fill 0 and 1 are the two the format reserves; each style then has its own.
        xml.writeStartElement(QStringLiteral("fills"));
        // The default style has no fill of its own, so three styles give 2 + 3 - 1 = 4 fills.
        xml.writeAttribute(QStringLiteral("count"), QString::number(2 + styles.size() - 1));
        for (const char *pattern : {"none", "gray125"}) {
            xml.writeStartElement(QStringLiteral("fill"));
            xml.writeEmptyElement(QStringLiteral("patternFill"));
            xml.writeAttribute(QStringLiteral("patternType"), QLatin1String(pattern));
            xml.writeEndElement();
        }
        for (int i = 1; i < styles.size(); ++i) {
            xml.writeStartElement(QStringLiteral("fill"));
            xml.writeStartElement(QStringLiteral("patternFill"));
            if (styles[i].fillPattern() == Format::PatternSolid) {
                xml.writeAttribute(QStringLiteral("patternType"), QStringLiteral("solid"));
                const QString color = colorText(styles[i].patternBackgroundColor());
                xml.writeEmptyElement(QStringLiteral("fgColor"));
                xml.writeAttribute(QStringLiteral("rgb"), color);
                xml.writeEmptyElement(QStringLiteral("bgColor"));
                xml.writeAttribute(QStringLiteral("rgb"), color);
            } else {
                // A style that differs only in its lock state still gets a fill entry, which keeps
                // the fixed step between style index and fill index.
                xml.writeAttribute(QStringLiteral("patternType"), QStringLiteral("none"));
            }
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("borders"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("border"));
        xml.writeEndElement();
        // The one base format that each xf in cellXfs and the Normal style refer to through xfId
        // 0.
        xml.writeStartElement(QStringLiteral("cellStyleXfs"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("xf"));
        xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("fillId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellXfs"));
        xml.writeAttribute(QStringLiteral("count"), QString::number(styles.size()));
        for (int i = 0; i < styles.size(); ++i) {
            const Format &format = styles[i];
            xml.writeStartElement(QStringLiteral("xf"));
            xml.writeAttribute(QStringLiteral("numFmtId"), QStringLiteral("0"));
            xml.writeAttribute(QStringLiteral("fontId"), QStringLiteral("0"));
            // Fills 0 and 1 are reserved, so style 1 uses fill 2 and style 2 uses fill 3; the
            // default style uses fill 0. This must match the order in which the fills were written
            // above.
            xml.writeAttribute(QStringLiteral("fillId"), QString::number(i == 0 ? 0 : i + 1));
            xml.writeAttribute(QStringLiteral("borderId"), QStringLiteral("0"));
            xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
            if (i > 0 && format.fillPattern() == Format::PatternSolid)
                xml.writeAttribute(QStringLiteral("applyFill"), QStringLiteral("1"));
            // The lock state is written out for each style that is not the default, so a filled
            // cell keeps its own state explicitly and readStyles can restore it.
            if (i > 0 && !format.isDefault()) {
                xml.writeAttribute(QStringLiteral("applyProtection"), QStringLiteral("1"));
                xml.writeEmptyElement(QStringLiteral("protection"));
                xml.writeAttribute(QStringLiteral("locked"), format.locked() ? QStringLiteral("1") : QStringLiteral("0"));
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("cellStyles"));
        xml.writeAttribute(QStringLiteral("count"), QStringLiteral("1"));
        xml.writeEmptyElement(QStringLiteral("cellStyle"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Normal"));
        xml.writeAttribute(QStringLiteral("xfId"), QStringLiteral("0"));
        xml.writeAttribute(QStringLiteral("builtinId"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
    }

    QByteArray workbookXml;
    QByteArray workbookRels;
    QByteArray contentTypes;
    {
        QXmlStreamWriter xml(&workbookXml);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("workbook"));
        xml.writeDefaultNamespace(kMainNs);
        // Declared on the root so that the id attributes of the sheet elements below can be
        // written with the r prefix.
        xml.writeNamespace(kRelNs, QStringLiteral("r"));
        xml.writeStartElement(QStringLiteral("sheets"));
        for (int s = 0; s < int(worksheets.size()); ++s) {
            xml.writeEmptyElement(QStringLiteral("sheet"));
            xml.writeAttribute(QStringLiteral("name"), worksheets[size_t(s)]->sheetName());
            xml.writeAttribute(QStringLiteral("sheetId"), QString::number(s + 1));
            xml.writeAttribute(kRelNs, QStringLiteral("id"), QStringLiteral("rId%1").arg(s + 1));
        }
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    {
        QXmlStreamWriter xml(&workbookRels);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(kPackageRelNs);
        // Worksheets take rId1 to rIdn, the ids used in the workbook part; styles and shared
        // strings follow. With two sheets these are rId3 and rId4. Targets are relative to the xl
        // folder.
        const int n = int(worksheets.size());
        for (int s = 0; s < n; ++s) {
            xml.writeEmptyElement(QStringLiteral("Relationship"));
            xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(s + 1));
            xml.writeAttribute(QStringLiteral("Type"), QString(kRelNs) + QStringLiteral("/worksheet"));
            xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("worksheets/sheet%1.xml").arg(s + 1));
        }
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(n + 1));
        xml.writeAttribute(QStringLiteral("Type"), QString(kRelNs) + QStringLiteral("/styles"));
        xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("styles.xml"));
        xml.writeEmptyElement(QStringLiteral("Relationship"));
        xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(n + 2));
        xml.writeAttribute(QStringLiteral("Type"), QString(kRelNs) + QStringLiteral("/sharedStrings"));
        xml.writeAttribute(QStringLiteral("Target"), QStringLiteral("sharedStrings.xml"));
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    {
        QXmlStreamWriter xml(&contentTypes);
        xml.writeStartDocument(QStringLiteral("1.0"), true);
        xml.writeStartElement(QStringLiteral("Types"));
        xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        // The defaults cover parts by file extension. Each part of the workbook proper then gets
        // an override with its specific type, without which it would count as plain XML.
        xml.writeEmptyElement(QStringLiteral("Default"));
        xml.writeAttribute(QStringLiteral("Extension"), QStringLiteral("rels"));
        xml.writeAttribute(QStringLiteral("ContentType"),
                           QStringLiteral("application/vnd.openxmlformats-package.relationships+xml"));
        xml.writeEmptyElement(QStringLiteral("Default"));
        xml.writeAttribute(QStringLiteral("Extension"), QStringLiteral("xml"));
        xml.writeAttribute(QStringLiteral("ContentType"), QStringLiteral("application/xml"));
        const QString sml = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
        auto override = [&](const QString &part, const QString &type) {
            xml.writeEmptyElement(QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), part);
            xml.writeAttribute(QStringLiteral("ContentType"), sml + type);
        };
        override(QStringLiteral("/xl/workbook.xml"), QStringLiteral("sheet.main+xml"));
        for (int s = 0; s < int(worksheets.size()); ++s)
            override(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(s + 1), QStringLiteral("worksheet+xml"));
        override(QStringLiteral("/xl/styles.xml"), QStringLiteral("styles+xml"));
        override(QStringLiteral("/xl/sharedStrings.xml"), QStringLiteral("sharedStrings+xml"));
        xml.writeEndElement();
        xml.writeEndDocument();
    }
    // The package's entry point: a reader finds the workbook part through this relationship. It
    // never varies, so it is a constant.
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"xl/workbook.xml\"/></Relationships>";

    // The folder and its files are removed when staging goes out of scope, so the archive has to
    // be written before this method returns.
    QTemporaryDir staging;
    if (!staging.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QList<ZipHelper::SourceFile> files;
    // Files are named by their running number, 0, 1, 2 and so on, because entry names contain
    // slashes and would need subfolders. files records which entry each one stands for.
    auto stage = [&](const QString &entry, const QByteArray &content) {
        const QString path = staging.filePath(QString::number(files.size()));
        if (!writeFileBytes(path, content))
            return false;
        files.append({entry, path});
        return true;
    };
    // The && chain and the loop condition stop at the first part that cannot be written, so a
    // partial set never reaches writeArchive.
    bool staged = stage(QStringLiteral("[Content_Types].xml"), contentTypes)
        && stage(QStringLiteral("_rels/.rels"), rootRels) && stage(QStringLiteral("xl/workbook.xml"), workbookXml)
        && stage(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels)
        && stage(QStringLiteral("xl/styles.xml"), stylesXml) && stage(QStringLiteral("xl/sharedStrings.xml"), sst);
    for (int s = 0; staged && s < sheetParts.size(); ++s)
        staged = stage(QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1), sheetParts[s]);
    if (!staged) {
        m_error = QStringLiteral("cannot stage the workbook parts");
        return false;
    }
    return ZipHelper::writeArchive(fileName, files, QString(), &m_error);
}

} // namespace QXlsx
