/*
 * Turns the text of an EDS file into records: a short summary in readEdsDeviceHeader, and the
 * parameters, assemblies, connection templates, keying and icon of a device in loadEds. Both run
 * walkEntries, which pulls lines through one EdsLineReader and hands section headers and whole
 * entries to callbacks that keep the current section as their state. Connection entries are
 * resolved against the parameters read so far, so the order of sections in the file matters. The
 * other functions split and unquote fields, decode embedded images and look for icon files beside
 * the EDS.
 */
#include "EdsParser.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QTextStream>

#include <functional>

namespace {

// Reads the entries of an EDS file in order: the section name (lower case,
// empty before the first) and each entry's key and joined value.
class EdsLineReader
{
public:
    EdsLineReader(QTextStream &in, bool full) : m_in(in), m_full(full) {}

    // Gives the next trimmed line that is neither blank nor wholly a '$' comment. On false, line
    // may still hold the last skipped text, so callers test the result first.
    bool nextLine(QString &line)
    {
        while (!m_in.atEnd()) {
            line = m_in.readLine().trimmed();
            if (m_full && line.startsWith(QChar(0xFEFF)))
                line = line.mid(1).trimmed();
            if (line.isEmpty() || line.startsWith('$'))
                continue;
            return true;
        }
        return false;
    }

    // The value from the "=" on, with comments cut and continuation lines joined.
    QString readValue(const QString &rest)
    {
        // The comment is cut before the test for ';', so "5; $ note" ends the value here.
        // Otherwise lines are joined with a blank until one ends in ';' or the file ends: "0,"
        // followed by "1, 2;" gives "0, 1, 2".
        QString value = cutComment(rest);
        while (!value.endsWith(';')) {
            QString more;
            if (!nextLine(more))
                break;
            more = cutComment(more);
            value += ' ' + more;
        }
        if (value.endsWith(';'))
            value.chop(1);
        return value.trimmed();
    }

private:
    static QString cutComment(const QString &text)
    {
        const int dollar = text.indexOf('$');
        return (dollar >= 0 ? text.left(dollar) : text).trimmed();
    }

    QTextStream &m_in;
    bool m_full;
};

// Base 0 lets the text choose its base as in C: "0x10" gives 16, "010" gives 8 and "10" gives 10.
// On failure *value is left alone.
bool parseCInt(const QString &text, qint64 *value)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok, 0);
    if (ok && value)
        *value = v;
    return ok;
}

// Zero stands for unreadable text and for a number above 0xFFFFFFFF as well as for a real 0.
quint32 parseCUInt32(const QString &text)
{
    quint64 v = 0;
    if (!eipParseCNumber(text, &v) || v > 0xFFFFFFFFull)
        return 0;
    return quint32(v);
}

quint64 decimalUnsigned(const QString &text)
{
    bool ok = false;
    const quint64 v = text.trimmed().toULongLong(&ok, 10);
    return ok ? v : 0;
}

using ParamMap = std::map<QString, EipEdsParam>;

// Looks up a field such as "Param3" in the table, whose keys walkEntries made lower case. The
// result is a copy owned by the connection, so changing it leaves the table entry alone. Null
// means no reference, or an entry not read yet, and the callers then build a record of their own.
std::unique_ptr<EipEdsParam> copyReferencedParam(const QString &field, const ParamMap &params)
{
    const QString key = field.trimmed().toLower();
    if (!key.startsWith(QLatin1String("param")))
        return nullptr;
    const auto it = params.find(key);
    return it == params.end() ? nullptr : std::make_unique<EipEdsParam>(it->second);
}

std::unique_ptr<EipEdsParam> makeFormatParam(const QString &field, const ParamMap &params)
{
    if (auto copy = copyReferencedParam(field, params))
        return copy;
    auto p = std::make_unique<EipEdsParam>();
    p->DefaultValue = unquoteEdsValue(field).trimmed().toLower();
    return p;
}

// Without a referenced parameter the record gets the full unsigned 32-bit range and a default of
// 0, unless the field is some other key of the table, whose decimal DefaultValue is then used.
std::unique_ptr<EipEdsParam> makeRpiParam(const QString &field, const ParamMap &params)
{
    if (auto copy = copyReferencedParam(field, params))
        return copy;
    auto p = std::make_unique<EipEdsParam>();
    p->MinValue = QStringLiteral("0");
    p->MaxValue = QStringLiteral("4294967295");
    const auto it = params.find(field.trimmed().toLower());
    const quint64 v = it == params.end() ? 0 : decimalUnsigned(it->second.DefaultValue);
    p->DefaultValue = QString::number(v);
    return p;
}

// The fallback default is 0 for an empty field; for a field that is a table key, the entry's
// SizeBytes if positive, else its DefaultValue; otherwise the field itself as a decimal number. So
// "32" gives 32 and unreadable text gives 0.
std::unique_ptr<EipEdsParam> makeSizeParam(const QString &field, const ParamMap &params)
{
    if (auto copy = copyReferencedParam(field, params))
        return copy;
    auto p = std::make_unique<EipEdsParam>();
    p->MinValue = QStringLiteral("0");
    p->MaxValue = QStringLiteral("2147483647");
    int value = 0;
    const QString key = field.trimmed().toLower();
    if (!key.isEmpty()) {
        const auto it = params.find(key);
        if (it != params.end()) {
            value = it->second.SizeBytes > 0 ? it->second.SizeBytes : it->second.DefaultValue.trimmed().toInt();
        } else {
            value = field.trimmed().toInt();
        }
    }
    p->DefaultValue = QString::number(value);
    return p;
}

// Finds name and path by their form, not by a fixed position. Blank fields are dropped, then the
// last field that reads as a hex byte list is the path and the nearest earlier one that does not
// is the name. "Exclusive Owner", "" and "20 04 24 01" thus give that name and path.
void assignConnectionNameAndPath(EipConnection &c, const QStringList &fields, int from)
{
    QStringList rest;
    for (int i = from; i < fields.size(); ++i) {
        const QString f = unquoteEdsValue(fields.at(i)).trimmed();
        if (!f.isEmpty())
            rest.append(f);
    }
    if (rest.isEmpty())
        return;
    int pathIndex = -1;
    for (int i = rest.size() - 1; i >= 0; --i) {
        if (isHexByteList(rest.at(i))) {
            pathIndex = i;
            break;
        }
    }
    // With no byte list among the fields, the last one is the path and the one before it the name;
    // a single field serves as both.
    if (pathIndex < 0) {
        c.path = rest.last();
        c.name = rest.size() > 1 ? rest.at(rest.size() - 2) : rest.last();
        return;
    }
    c.path = rest.at(pathIndex);
    for (int i = pathIndex - 1; i >= 0; --i) {
        if (!isHexByteList(rest.at(i))) {
            c.name = rest.at(i);
            break;
        }
    }
}

// Needs at least two fields; loadEds passes six or more. Eleven or more fields with a parameter
// reference in the third select the long form, which has an RPI, a size and a format field for
// each direction. The short form has no RPI fields, so both RPI records default to 0.
EipConnection parseEdsConnectionEntry(const QStringList &fields, const ParamMap &params)
{
    EipConnection c;
    c.o2tConnectionKey = parseCUInt32(fields.at(0));
    c.t2oConnectionKey = parseCUInt32(fields.at(1));
    const bool rpiForm = fields.size() >= 11 && fields.at(2).trimmed().startsWith(QLatin1String("param"), Qt::CaseInsensitive);
    auto field = [&](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    if (rpiForm) {
        c.o2tRpiParam = makeRpiParam(field(2), params);
        c.o2tSizeParam = makeSizeParam(field(3), params);
        c.o2tAssembly = makeFormatParam(field(4), params);
        c.t2oRpiParam = makeRpiParam(field(5), params);
        c.t2oSizeParam = makeSizeParam(field(6), params);
        c.t2oAssembly = makeFormatParam(field(7), params);
        c.proxyConfigParam = makeSizeParam(field(8), params);
        c.targetConfigParam = makeSizeParam(field(10), params);
        assignConnectionNameAndPath(c, fields, 10);
    } else {
        c.o2tRpiParam = makeRpiParam(QString(), params);
        c.o2tSizeParam = makeSizeParam(field(2), params);
        c.o2tAssembly = makeFormatParam(field(3), params);
        c.t2oRpiParam = makeRpiParam(QString(), params);
        c.t2oSizeParam = makeSizeParam(field(4), params);
        c.t2oAssembly = makeFormatParam(field(5), params);
        // Entries of six or seven fields leave the records they lack null instead of filling them
        // with 0.
        if (fields.size() >= 7)
            c.proxyConfigParam = makeSizeParam(field(6), params);
        if (fields.size() >= 8)
            c.targetConfigParam = makeSizeParam(field(7), params);
        assignConnectionNameAndPath(c, fields, 8);
    }
    return c;
}

// Numbers count from 1 in the file, so "3" and "Connection3" both give 2, while 0 stays 0. Other
// text is compared with the template names, ignoring case, and so finds only templates already
// read. A number is not checked against the list here; loadEds does that after the whole file is
// read.
int resolveStaticConnectionIndex(const QString &raw, const QList<EipConnection> &templates)
{
    const QString value = unquoteEdsValue(raw).trimmed();
    if (value.isEmpty())
        return -1;
    qint64 n = 0;
    if (parseCInt(value, &n))
        return int(n > 0 ? n - 1 : n);
    if (value.toLower().startsWith(QLatin1String("connection")) && parseCInt(value.mid(10), &n))
        return int(n > 0 ? n - 1 : n);
    for (int i = 0; i < templates.size(); ++i) {
        if (templates.at(i).name.compare(value, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString unquotePair(const QString &value)
{
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

// Walks the entries of a file; the callback gets the section, key and value.
template <typename OnSection, typename OnEntry>
void walkEntries(QTextStream &in, bool full, OnSection onSection, OnEntry onEntry)
{
    EdsLineReader reader(in, full);
    QString line;
    while (reader.nextLine(line)) {
        if (onSection(line))
            continue;
        const int eq = line.indexOf('=');
        if (eq < 1)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        // This may read further lines from the same reader, so continuation lines reach neither
        // onSection nor the search for '='.
        const QString value = reader.readValue(line.mid(eq + 1).trimmed());
        onEntry(key, value);
    }
}

} // namespace

// Commas inside quotes do not split, and the quotes stay in the fields for unquoteEdsValue to
// remove: 1,"a, b", gives three fields, the last one empty. Even empty input gives one field.
QStringList splitEdsFields(const QString &value)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (QChar c : value) {
        if (c == '"')
            quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    fields.append(current.trimmed());
    return fields;
}

QString unquoteEdsValue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith('"') && t.endsWith('"'))
        return t.mid(1, t.size() - 2);
    return t;
}

// Two tokens are the minimum, so a single word such as "AB" is not mistaken for a path. "20 04 24
// 01" and "0x20 0x4" pass; "20 100" fails, as a token may have at most two digits after an
// optional 0x.
bool isHexByteList(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList tokens = text.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (tokens.size() < 2)
        return false;
    for (QString token : tokens) {
        token = token.trimmed();
        if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            token = token.mid(2);
        if (token.isEmpty() || token.size() > 2)
            return false;
        for (QChar c : token) {
            if (!isxdigit(c.toLatin1()) || c.unicode() > 127)
                return false;
        }
    }
    return true;
}

// Picks the image with the most pixels when the data holds several, as icon files can. Images that
// cannot be reached or read are skipped, and of two equal ones the first stays.
static QPixmap decodeLargestImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QImage best;
    if (reader.imageCount() >= 2) {
        const int count = reader.imageCount();
        for (int i = 0; i < count; ++i) {
            if (!reader.jumpToImage(i))
                continue;
            const QImage image = reader.read();
            // A null best counts as 0 pixels, so the first readable image wins; the products are
            // taken in 64 bits so that they cannot overflow an int.
            if (!image.isNull() && qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
                best = image;
        }
    } else {
        best = reader.read();
    }
    if (!best.isNull())
        return QPixmap::fromImage(best);
    QPixmap plain;
    plain.loadFromData(bytes);
    return plain;
}

// A value joined from several quoted lines has quotes and blanks in the middle of its Base64 text,
// so both are taken out before decoding. The image is assigned only on success; on false it keeps
// what it had.
bool decodeIconContents(const QString &value, QPixmap &image)
{
    QString text;
    text.reserve(value.size());
    for (QChar c : value) {
        if (c != '"' && !c.isSpace())
            text += c;
    }
    const QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    if (bytes.isEmpty())
        return false;
    const QPixmap decoded = decodeLargestImage(bytes);
    if (decoded.isNull())
        return false;
    image = decoded;
    return true;
}

// Returns true only if vendor name, product name and vendor code are all known. The record is not
// cleared first, so a reused one keeps old values for keys the file lacks, and it may be partly
// filled on false.
bool readEdsDeviceHeader(const QString &path, EipEdsDeviceInfo &info)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    info.path = path;
    QTextStream in(&file);
    bool inDevice = false;
    walkEntries(
        in, false,
        [&](const QString &line) {
            if (line.startsWith(QLatin1String("[Device]"), Qt::CaseInsensitive)) {
                inDevice = true;
                return true;
            }
            if (line.startsWith('[')) {
                inDevice = false;
                return true;
            }
            return false;
        },
        [&](const QString &key, const QString &value) {
            if (!inDevice)
                return;
            if (key == QLatin1String("iconcontents")) {
                decodeIconContents(value, info.iconImage);
                return;
            }
            const QString v = unquotePair(value);
            if (key == QLatin1String("vendname"))
                info.vendname = v;
            else if (key == QLatin1String("vendcode"))
                info.vendcode = v;
            else if (key == QLatin1String("prodname"))
                info.prodname = v;
            else if (key == QLatin1String("majrev"))
                info.majrev = v;
            else if (key == QLatin1String("minrev"))
                info.minrev = v;
            else if (key == QLatin1String("icon"))
                info.icon = v;
        });
    return !info.vendname.isEmpty() && !info.prodname.isEmpty() && !info.vendcode.isEmpty();
}

// A token may carry a 0x prefix: "20 04 0x24 01" gives four bytes, while "100" is 256 and left
// out. The copy is needed because replace() changes its string in place.
QByteArray eipPathTextToBytes(const QString &path)
{
    QByteArray bytes;
    const QStringList parts = QString(path).replace('\t', ' ').split(' ', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const uint v = part.toUInt(&ok, 16);
        if (ok && v <= 255)
            bytes.append(char(v));
    }
    return bytes;
}

// Rebuilds what the device takes from its EDS file. If the path is empty or the file cannot be
// opened, nothing changes. userConnections is only added to at the end, not emptied, so
// connections the device already has stay.
void EipDeviceItem::loadEds()
{
    if (edsPath.isEmpty())
        return;
    QFile file(edsPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    edsParams.clear();
    edsAssemblies.clear();
    connectionTemplates.clear();
    icon = QPixmap();
    maxConnections = 0;
    defaultTemplateIndex = 0;
    maxDynamicConnections = 0;

    QString section;
    QString keyValues[5]; // prodtype, vendcode, prodcode, majrev, minrev
    bool seen[5] = {false, false, false, false, false};
    QString iconEntry, prodname;
    int maxInst = 0, dynamic = 0;
    QTextStream in(&file);
    walkEntries(
        in, true,
        [&](const QString &line) {
            if (line.startsWith('[') && line.endsWith(']')) {
                section = line.mid(1, line.size() - 2).trimmed().toLower();
                return true;
            }
            return false;
        },
        [&](const QString &key, const QString &value) {
            if (section == QLatin1String("device")) {
                static const char *const keys[5] = {"prodtype", "vendcode", "prodcode", "majrev", "minrev"};
                for (int i = 0; i < 5; ++i) {
                    if (key == QLatin1String(keys[i])) {
                        keyValues[i] = value;
                        seen[i] = true;
                    }
                }
                if (key == QLatin1String("iconcontents"))
                    decodeIconContents(value, icon);
                else if (key == QLatin1String("icon"))
                    iconEntry = unquotePair(value).trimmed();
                else if (key == QLatin1String("prodname"))
                    prodname = unquotePair(value).trimmed();
            } else if (section == QLatin1String("params")) {
                const QStringList f = splitEdsFields(value);
                // Six fields reach up to the data size; the later ones are optional and read as
                // empty through at().
                if (f.size() < 6)
                    return;
                EipEdsParam p;
                auto at = [&](int i) { return i < f.size() ? f.at(i).trimmed() : QString(); };
                p.Reserved = at(0);
                p.LinkPathSize = at(1);
                p.LinkPath = at(2);
                p.Descriptor = at(3);
                p.DataType = at(4);
                p.DataSizeRaw = at(5);
                bool ok = false;
                p.SizeBytes = p.DataSizeRaw.toInt(&ok, 10);
                if (!ok)
                    p.SizeBytes = 0;
                p.Name = unquoteEdsValue(at(6));
                p.Units = unquoteEdsValue(at(7));
                p.HelpString = unquoteEdsValue(at(8));
                p.MinValue = at(9);
                p.MaxValue = at(10);
                p.DefaultValue = at(11);
                QString *scaling[9] = {&p.ScalingMultiplier, &p.ScalingDivider, &p.ScalingBase,
                                       &p.ScalingOffset,     &p.MultiplierLink,  &p.DivisorLink,
                                       &p.BaseLink,          &p.OffsetLink,      &p.DecimalPlaces};
                for (int i = 0; i < 9; ++i)
                    *scaling[i] = at(12 + i);
                edsParams[key] = p;
            } else if (section == QLatin1String("assembly")) {
                const QStringList f = splitEdsFields(value);
                if (!key.startsWith(QLatin1String("assem")) || f.size() < 3)
                    return;
                EipEdsAssembly a;
                a.name = unquoteEdsValue(f.at(0));
                // The number is what follows the five letters of the prefix: "assem100" gives 100,
                // and text that is no number gives 0.
                a.number = key.mid(5).toInt();
                a.size = f.at(2).trimmed().toInt();
                if (f.size() > 7) {
                    a.memberRef = f.at(7).trimmed();
                    const int bits = f.at(6).trimmed().toInt();
                    a.memberBits = bits >= 1 ? bits : 0;
                }
                edsAssemblies[key] = a;
            } else if (section == QLatin1String("connection manager")) {
                if (key.startsWith(QLatin1String("connection"))) {
                    const QStringList f = splitEdsFields(value);
                    // The short form always uses fields 0 to 5, hence six. Parameter references
                    // are resolved at this moment, not after the file has been read.
                    if (f.size() >= 6)
                        connectionTemplates.append(parseEdsConnectionEntry(f, edsParams));
                } else if (key == QLatin1String("maxinst")) {
                    QString v = unquoteEdsValue(value).trimmed();
                    if (v.endsWith(';'))
                        v.chop(1);
                    // Only the first of several comma-separated values counts. One that is
                    // unreadable, below 1 or above INT_MAX leaves maxInst at 0, which later means
                    // that no limit was given.
                    v = v.section(',', 0, 0).trimmed();
                    qint64 n = 0;
                    if (parseCInt(v, &n) && n > 0 && n <= INT_MAX)
                        maxInst = int(n);
                } else if (key == QLatin1String("number_of_static_instances")) {
                    const int index = resolveStaticConnectionIndex(value, connectionTemplates);
                    if (index >= 0)
                        defaultTemplateIndex = index;
                } else if (key == QLatin1String("max_number_of_dynamic_instances")) {
                    const QString v = unquoteEdsValue(value).trimmed();
                    if (v.isEmpty())
                        return;
                    qint64 n = 0;
                    int result;
                    // A number below 1 counts as not given and a large one is cut to INT_MAX.
                    // Other text is taken as a list and its items are counted, so "Connection1,
                    // Connection2" gives 2.
                    if (parseCInt(v, &n))
                        result = n < 1 ? -1 : int(qMin<qint64>(n, INT_MAX));
                    else
                        result = v.split(',', Qt::SkipEmptyParts).size();
                    if (result > 0)
                        dynamic = result;
                }
            }
        });

    // An image embedded in the file wins; then comes the file named by the icon entry, then one
    // named after the product or the device.
    if (icon.isNull()) {
        QString iconFile = resolveEdsIconFile(edsPath, iconEntry);
        if (iconFile.isEmpty())
            iconFile = findIconBesideEds(edsPath, prodname, name);
        if (!iconFile.isEmpty())
            icon.load(iconFile);
    }

    // A field is checked only if the file gave it a value. Mode 1 is the one the configuration
    // file stores as "strict".
    EipElectronicKeying k;
    k.mode = 1;
    k.deviceType = keyValues[0];
    k.checkDeviceType = seen[0] && !keyValues[0].isEmpty();
    k.vendorId = keyValues[1];
    k.checkVendorId = seen[1] && !keyValues[1].isEmpty();
    k.productCode = keyValues[2];
    k.checkProductCode = seen[2] && !keyValues[2].isEmpty();
    k.majorRevision = keyValues[3];
    k.checkMajorRevision = seen[3] && !keyValues[3].isEmpty();
    k.minorRevision = keyValues[4];
    k.checkMinorRevision = seen[4] && !keyValues[4].isEmpty();
    keying = k;
    defaultKeying = k;

    const int n = connectionTemplates.size();
    if (n > 0) {
        // Neither limit can exceed the number of templates. With four templates, maxinst 8 and
        // three dynamic instances the results are 4 and 3; with neither entry given, both are 4.
        maxConnections = qMin(maxInst > 0 ? maxInst : n, n);
        maxDynamicConnections = qMin(dynamic > 0 ? dynamic : maxConnections, maxConnections);
        if (defaultTemplateIndex < 0 || defaultTemplateIndex >= n)
            defaultTemplateIndex = 0;
        // The parameters come from the first template, while the connection added to
        // userConnections is the default one, which may be another.
        const EipConnection &first = connectionTemplates.first();
        connectionParameters.o2tRPI = first.effectiveO2tRpi();
        connectionParameters.t2oRPI = first.effectiveT2oRpi();
        connectionParameters.o2tNetworkConnectionParams = quint32(first.effectiveO2tSize());
        connectionParameters.t2oNetworkConnectionParams = quint32(first.effectiveT2oSize());
        connectionParameters.connectionPath = eipPathTextToBytes(first.path);
        // Counts two-byte words, rounded up: four path bytes give 2, five give 3.
        connectionParameters.connectionPathSize = quint8((connectionParameters.connectionPath.size() + 1) / 2);
        userConnections.append(connectionTemplates.at(defaultTemplateIndex));
    } else {
        maxConnections = 0;
        maxDynamicConnections = 0;
        defaultTemplateIndex = 0;
    }
}

QString resolveEdsIconFile(const QString &edsPath, const QString &iconName)
{
    if (edsPath.isEmpty() || iconName.isEmpty())
        return QString();
    const QString name = QString(iconName).replace('\\', '/');
    const QString path = QFileInfo(edsPath).dir().filePath(name);
    return QFileInfo::exists(path) ? path : QString();
}

// Tries all endings with name1 before name2, so a .jpg for the first name beats an .ico for the
// second.
QString findIconBesideEds(const QString &edsPath, const QString &name1, const QString &name2)
{
    if (edsPath.isEmpty())
        return QString();
    const QDir dir = QFileInfo(edsPath).dir();
    if (!dir.exists())
        return QString();
    QStringList candidates;
    const QString a = name1.trimmed(), b = name2.trimmed();
    if (!a.isEmpty())
        candidates.append(a);
    if (!b.isEmpty() && b.compare(a, Qt::CaseInsensitive) != 0)
        candidates.append(b);
    for (const QString &c : candidates) {
        for (const char *ext : {".ico", ".png", ".bmp", ".jpg"}) {
            const QString path = dir.filePath(c + QLatin1String(ext));
            if (QFileInfo(path).isFile())
                return QDir::cleanPath(path);
        }
    }
    return QString();
}

// Here a file beside the EDS comes before the embedded image, the reverse of the order in loadEds.
QIcon edsDeviceIcon(const QPixmap &iconImage, const QString &edsPath, const QString &iconName,
                    const QString &prodname, const QString &catalogName)
{
    QString path = resolveEdsIconFile(edsPath, iconName);
    if (path.isEmpty())
        path = findIconBesideEds(edsPath, prodname, catalogName);
    if (!path.isEmpty()) {
        QIcon icon(path);
        // An icon made from a file that cannot be decoded may be non-null yet offer no sizes, so
        // both are tested.
        if (!icon.isNull() && !icon.availableSizes().isEmpty())
            return icon;
    }
    if (!iconImage.isNull())
        return QIcon(iconImage);
    return QIcon();
}
