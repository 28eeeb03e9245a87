/*
 * Turns an EDS file into text chunks for an index. parseEdsFile() strips comments, joins continued
 * lines and passes each entry to readEntry(), which sorts it into an EdsDocument by section.
 * buildChunks() then writes one product chunk and one chunk for each connection. Connections keep
 * references such as "Param1" or "Assem100" as written until their chunk is built, so the sections
 * they point to may come later in the file.
 */
#include "EipEdsIndexService.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTextStream>

namespace EipEdsIndexService {

namespace {

QString withoutComment(const QString &text)
{
    const int dollar = text.indexOf(QLatin1Char('$'));
    // "Param1,16; $ rate" becomes "Param1,16;". The trim lets parseEdsFile() find the semicolon at
    // the very end.
    return (dollar < 0 ? text : text.left(dollar)).trimmed();
}

QString unquoted(const QStringList &fields, int index)
{
    // value() gives an empty string for an index past the end, so callers need no bounds check for
    // a short entry.
    return unquoteEdsValue(fields.value(index));
}

void readDevice(EdsDocument &document, const QString &key, const QString &value)
{
    const QString text = unquoteEdsValue(value);
    // Maps a lower-case key to the member it fills, so a further key needs just one more row. The
    // caller has lowered the key already. Keys not listed are ignored, and a repeated key
    // overwrites the earlier value.
    const QMap<QString, QString EdsDocument::*> fields{
        {QStringLiteral("vendname"), &EdsDocument::vendName}, {QStringLiteral("prodname"), &EdsDocument::prodName},
        {QStringLiteral("catalog"), &EdsDocument::catalog},   {QStringLiteral("majrev"), &EdsDocument::majRev},
        {QStringLiteral("minrev"), &EdsDocument::minRev},     {QStringLiteral("vendcode"), &EdsDocument::vendCode},
        {QStringLiteral("prodcode"), &EdsDocument::prodCode}, {QStringLiteral("prodtype"), &EdsDocument::prodType},
    };
    const auto field = fields.constFind(key);
    if (field != fields.constEnd())
        document.*field.value() = text;
}

// The name of a connection: the first plain text field from `first` on; paths
// ("20 04 ...") and bracketed texts are not names.
QString connectionName(const QStringList &fields, int first, const QString &entryKey)
{
    for (int index = first; index < fields.size(); ++index) {
        const QString text = unquoted(fields, index);
        if (!text.isEmpty() && !text.contains(QLatin1Char('[')) &&
            !text.contains(QLatin1String("20 04"), Qt::CaseInsensitive))
            return text;
    }
    // With no usable field left, or `first` past the end, the entry is called by its own key, such
    // as "Connection1".
    return entryKey;
}

void readConnection(EdsDocument &document, const QString &entryKey, const QString &value)
{
    const QStringList fields = splitEdsFields(value);
    // The shorter layout reads up to index 5, so an entry with fewer than six fields is dropped.
    if (fields.size() < 6)
        return;
    EdsConnectionEntry entry;
    // The longer layout puts an RPI before the size and assembly of each direction. Fields 2 to 4
    // reading "Param1", "16", "Assem100" give o2tRpi, o2tSize and o2tAssembly. In the shorter
    // layout field 2 is already the size, and both RPIs stay empty.
    const bool standard =
        fields.size() >= 11 && fields.at(2).trimmed().startsWith(QLatin1String("Param"), Qt::CaseInsensitive);
    if (standard) {
        entry.o2tRpi = fields.at(2).trimmed();
        entry.o2tSize = fields.at(3).trimmed();
        entry.o2tAssembly = fields.at(4).trimmed();
        entry.t2oRpi = fields.at(5).trimmed();
        entry.t2oSize = fields.at(6).trimmed();
        entry.t2oAssembly = fields.at(7).trimmed();
    } else {
        entry.o2tSize = fields.at(2).trimmed();
        entry.o2tAssembly = fields.at(3).trimmed();
        entry.t2oSize = fields.at(4).trimmed();
        entry.t2oAssembly = fields.at(5).trimmed();
    }
    entry.name = connectionName(fields, standard ? 10 : 8, entryKey);
    document.connections.append(entry);
}

void readEntry(EdsDocument &document, const QString &section, const QString &entryKey, const QString &value)
{
    // Parameter and assembly keys are stored in lower case, and the resolve functions lower their
    // references to match. Connections get the key as written, because it may end up as the
    // visible name.
    const QString key = entryKey.toLower();
    if (section == QLatin1String("file")) {
        if (key == QLatin1String("revision"))
            document.fileRevision = unquoteEdsValue(value);
    } else if (section == QLatin1String("device")) {
        readDevice(document, key, value);
    } else if (section == QLatin1String("params")) {
        if (!key.startsWith(QLatin1String("param")))
            return;
        const QStringList fields = splitEdsFields(value);
        // Indexes count from 0, and each field is checked on its own: an entry of seven or eight
        // fields gives a name but no help text.
        if (fields.size() > 6)
            document.paramNames.insert(key, unquoted(fields, 6));
        if (fields.size() > 8)
            document.paramHelp.insert(key, unquoted(fields, 8));
    } else if (section == QLatin1String("assembly")) {
        if (!key.startsWith(QLatin1String("assem")))
            return;
        const QStringList fields = splitEdsFields(value);
        if (fields.size() < 3)
            return;
        // An entry `Assem100 = "Input",,8;` is stored as key "assem100", name "Input" and size 8.
        // A size that is not a decimal number becomes 0.
        document.assemblies.append({key, unquoted(fields, 0), fields.at(2).trimmed().toInt()});
    } else if (section == QLatin1String("connection manager")) {
        if (key.startsWith(QLatin1String("connection")))
            readConnection(document, entryKey, value);
    }
}

QString chunkCatalog(const EdsSourceFile &file, const EdsDocument &document)
{
    // The catalog given with the file wins over the one read from the document, and the product
    // name is the last resort.
    if (!file.catalog.isEmpty())
        return file.catalog;
    return document.catalog.isEmpty() ? file.product : document.catalog;
}

QString compactArray(const QStringList &items)
{
    // Gives a JSON array on one line, such as ["A","B"]; the JSON writer escapes quotes inside an
    // item.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(items)).toJson(QJsonDocument::Compact));
}

// Placeholders filled in one pass: a value holding "%1" stays as it is.
QString lines(const QStringList &labels, const QStringList &values)
{
    QString text;
    // Labels and values pair up by position, so a label added to one list needs its value at the
    // same place in the other, or the values after it shift. A value missing at the end leaves its
    // label with an empty text.
    for (int index = 0; index < labels.size(); ++index)
        text += labels.at(index) + QStringLiteral(": ") + values.value(index) + QLatin1Char('\n');
    return text;
}

EdsChunk productChunk(const EdsSourceFile &file, const EdsDocument &document, const QString &catalog)
{
    QStringList assemblies;
    for (const EdsAssemblyEntry &assembly : document.assemblies) {
        if (!assembly.name.isEmpty())
            assemblies << QStringLiteral("%1(%2B)").arg(assembly.name, QString::number(assembly.size));
    }
    QStringList connections;
    for (const EdsConnectionEntry &connection : document.connections) {
        if (!connection.name.isEmpty())
            connections << connection.name;
    }
    EdsChunk chunk;
    // The file has a single product chunk, so its key is enough for the id; connection ids also
    // need a number.
    chunk.chunk_id = QStringLiteral("eds.product.") + file.eds_key;
    chunk.eds_key = file.eds_key;
    chunk.chunk_kind = QStringLiteral("product");
    chunk.title = catalog;
    chunk.catalog = catalog;
    chunk.source = file.sourceText();
    chunk.text =
        lines({QStringLiteral("protocol"), QStringLiteral("source"), QStringLiteral("catalog"),
               QStringLiteral("vendor"), QStringLiteral("product"), QStringLiteral("file_revision"),
               QStringLiteral("device_revision"), QStringLiteral("vend_code"), QStringLiteral("prod_code"),
               QStringLiteral("prod_type"), QStringLiteral("eds_key"), QStringLiteral("library_path"),
               QStringLiteral("assemblies"), QStringLiteral("connections")},
              {QStringLiteral("EtherNet/IP"), chunk.source, catalog, file.vendor, file.product, file.fileRevision,
               file.deviceRevision, document.vendCode, document.prodCode, document.prodType, file.eds_key,
               file.relativePath, assemblies.join(QStringLiteral(", ")), connections.join(QStringLiteral(", "))});
    QStringList keywords{catalog};
    if (!file.vendor.isEmpty())
        keywords << file.vendor;
    if (!file.product.isEmpty())
        keywords << file.product;
    keywords << QStringLiteral("EtherNet/IP") << QStringLiteral("EDS");
    chunk.keywords = compactArray(keywords);
    return chunk;
}

EdsChunk connectionChunk(const EdsSourceFile &file, const EdsDocument &document, const QString &catalog,
                         const EdsConnectionEntry &connection, int number)
{
    // Resolved once, as both the chunk text and the keywords use the names.
    const QString o2tAssembly = resolveAssemblyRef(document, connection.o2tAssembly);
    const QString t2oAssembly = resolveAssemblyRef(document, connection.t2oAssembly);
    EdsChunk chunk;
    // The number keeps ids apart when names are equal or become equal: "Listen Only" and
    // "Listen/Only" both turn into "Listen_Only" but end in different numbers. It follows the
    // order in the file, so a connection inserted earlier changes the ids after it.
    chunk.chunk_id =
        QStringLiteral("eds.conn.%1.%2.%3")
            .arg(file.eds_key, sanitizeIdPart(connection.name.isEmpty() ? QStringLiteral("conn") : connection.name),
                 QString::number(number));
    chunk.eds_key = file.eds_key;
    chunk.chunk_kind = QStringLiteral("connection");
    chunk.title = QStringLiteral("%1 / %2").arg(catalog, connection.name);
    chunk.catalog = catalog;
    chunk.source = file.sourceText();
    chunk.text = lines({QStringLiteral("protocol"), QStringLiteral("chunk_kind"), QStringLiteral("catalog"),
                        QStringLiteral("connection_name"), QStringLiteral("o2t_assembly"),
                        QStringLiteral("t2o_assembly"), QStringLiteral("o2t_size"), QStringLiteral("t2o_size"),
                        QStringLiteral("o2t_rpi"), QStringLiteral("t2o_rpi"), QStringLiteral("eds_key"),
                        QStringLiteral("source"), QStringLiteral("file_revision")},
                       {QStringLiteral("EtherNet/IP"), QStringLiteral("connection"), catalog, connection.name,
                        o2tAssembly, t2oAssembly, resolveParamRef(document, connection.o2tSize),
                        resolveParamRef(document, connection.t2oSize), resolveParamRef(document, connection.o2tRpi),
                        resolveParamRef(document, connection.t2oRpi), file.eds_key, chunk.source, file.fileRevision});
    QStringList keywords{catalog, connection.name};
    if (!o2tAssembly.isEmpty())
        keywords << o2tAssembly;
    if (!t2oAssembly.isEmpty())
        keywords << t2oAssembly;
    keywords << QStringLiteral("connection");
    chunk.keywords = compactArray(keywords);
    return chunk;
}

} // namespace

EdsDocument parseEdsFile(const QString &path)
{
    EdsDocument document;
    QFile file(path);
    // A file that cannot be opened gives the same empty document as an empty file; no error is
    // reported.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return document;
    const auto nextLine = [&file]() { return QString::fromUtf8(file.readLine()).trimmed(); };
    QString section;
    while (!file.atEnd()) {
        QString line = nextLine();
        // A byte order mark left in front would hide a leading bracket or dollar sign from the
        // tests below.
        if (line.startsWith(QChar(0xFEFF)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('$')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        // Skips lines without an equals sign and lines with nothing before it.
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        QString value = withoutComment(line.mid(equals + 1));
        // An entry runs until a semicolon ends its text. The lines `Param1 = 0, $ a` and `"Rate";
        // $ b` give `0, "Rate";`. The end of the file also stops the loop, so a last entry without
        // a semicolon is still read.
        while (!value.endsWith(QLatin1Char(';')) && !file.atEnd()) {
            const QString more = nextLine();
            // Blank and comment lines inside an entry are passed over and do not end it.
            if (more.isEmpty() || more.startsWith(QLatin1Char('$')))
                continue;
            // The blank keeps the texts of two lines from running together.
            value += QLatin1Char(' ') + withoutComment(more);
        }
        if (value.endsWith(QLatin1Char(';')))
            value.chop(1);
        // Before the first section header the section is empty, and readEntry() ignores such
        // entries.
        readEntry(document, section, key, value.trimmed());
    }
    return document;
}

QStringList splitEdsFields(const QString &value)
{
    QStringList fields;
    QString current;
    bool inQuotes = false;
    for (const QChar c : value) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            // The quotes stay in the field, because resolveAssemblyRef() uses them to tell a
            // literal text from a reference. The value `1,"a,b",` gives three fields: `1`, `"a,b"`
            // and an empty one.
            current += c;
        } else if (c == QLatin1Char(',') && !inQuotes) {
            fields << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no comma behind it. An empty value therefore still gives one empty field.
    fields << current.trimmed();
    return fields;
}

QString unquoteEdsValue(const QString &text)
{
    QString value = text.trimmed();
    // The size test keeps a lone quote from counting as both the opening and the closing one. One
    // pair is removed, and blanks inside it are trimmed afterwards.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value.trimmed();
}

QList<EdsChunk> buildChunks(const EdsSourceFile &file, const EdsDocument &document)
{
    const QString catalog = chunkCatalog(file, document);
    // The product chunk comes first; connections follow in file order, numbered from 1.
    QList<EdsChunk> chunks{productChunk(file, document, catalog)};
    int number = 0;
    for (const EdsConnectionEntry &connection : document.connections)
        chunks << connectionChunk(file, document, catalog, connection, ++number);
    return chunks;
}

QString resolveAssemblyRef(const EdsDocument &document, const QString &reference)
{
    const QString trimmed = reference.trimmed();
    if (trimmed.isEmpty())
        return QString();
    const bool param = trimmed.startsWith(QLatin1String("Param"), Qt::CaseInsensitive);
    // Quoted texts, numbers and paths are literals: `"Assem1"` comes back as Assem1 without a
    // lookup.
    if (trimmed.startsWith(QLatin1Char('"')) ||
        (!param && !trimmed.startsWith(QLatin1String("Assem"), Qt::CaseInsensitive)))
        return unquoteEdsValue(trimmed);
    const QString lower = trimmed.toLower();
    // "param" and "assem" both have five letters, so mid(5) leaves the number: "Param3" is also
    // looked up as "assem3". An assembly is tried first, then the parameter's name, and if neither
    // is found the reference is returned as written.
    const QString asAssembly = QStringLiteral("assem") + lower.mid(5);
    for (const EdsAssemblyEntry &assembly : document.assemblies) {
        if (assembly.key == lower || assembly.key == asAssembly)
            return assembly.name.isEmpty() ? assembly.key : assembly.name;
    }
    const QString name = document.paramNames.value(lower);
    return name.isEmpty() ? trimmed : name;
}

QString resolveParamRef(const EdsDocument &document, const QString &field)
{
    const QString trimmed = field.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // "Param1" becomes the parameter's name if one is known and otherwise stays as it is; a plain
    // size such as "16" passes through below.
    if (trimmed.startsWith(QLatin1String("Param"), Qt::CaseInsensitive)) {
        const QString name = document.paramNames.value(trimmed.toLower());
        return name.isEmpty() ? trimmed : name;
    }
    return unquoteEdsValue(trimmed);
}

QString sanitizeIdPart(const QString &text)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9._-]+"));
    QString part = text.trimmed();
    // A run of other characters becomes one underscore: "Listen Only (A)" gives "Listen_Only_A_".
    part.replace(others, QStringLiteral("_"));
    // Blank text becomes "x", so this part of an id is never empty.
    if (part.isEmpty())
        return QStringLiteral("x");
    // Names that differ only after 64 characters come out the same here; connectionChunk() adds a
    // number that keeps their ids apart.
    return part.left(64);
}

} // namespace EipEdsIndexService
