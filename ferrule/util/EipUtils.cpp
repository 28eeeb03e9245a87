/*
 * Converts EtherNet/IP connection paths between hex text, structured entries and bytes, maps EDS
 * types to IEC types, and follows EDS references from a parameter through an assembly to its
 * member's parameter. Reading goes from text through groupConnectionPath, which collects segments
 * and pairs them into entries, to parseConnectionPath, which gives the entries their roles.
 * Writing goes through buildConnectionPath and then pathBytesToText. Both directions share the
 * segment codes in kCodes, and the type functions share kIecTypes, so a changed row reaches every
 * user of that table.
 */
#include "EipUtils.h"

#include <ferrule/model/EipDeviceItem.h>

#include <QCoreApplication>
#include <QRegularExpression>

namespace {

struct IecType
{
    const char *name;
    int bits;
    uint code;
};
// Names must be in upper case, since the lookups raise their input to upper case before comparing.
// The row order is also the order iecTypeNames returns.
const IecType kIecTypes[] = {{"BOOL", 1, 0xC1},  {"SINT", 8, 0xC2},   {"INT", 16, 0xC3},   {"DINT", 32, 0xC4},
                             {"LINT", 64, 0xC5}, {"USINT", 8, 0xC6},  {"UINT", 16, 0xC7},  {"UDINT", 32, 0xC8},
                             {"ULINT", 64, 0xC9}, {"REAL", 32, 0xCA}, {"LREAL", 64, 0xCB}, {"BYTE", 8, 0xD1},
                             {"WORD", 16, 0xD2}, {"DWORD", 32, 0xD3}, {"LWORD", 64, 0xD4}};

// Segment codes by kind and width (8, 16, 32 bits).
const uint kCodes[4][3] = {{0x20, 0x21, 0x22}, {0x24, 0x25, 0x26}, {0x2C, 0x2D, 0x2E}, {0x30, 0x31, 0x32}};

// A parameter with none of these four may be a mere reference, whose DefaultValue is then read as
// an assembly key. DefaultValue itself does not count here.
bool isConcrete(const EipEdsParam &p)
{
    return !p.Name.trimmed().isEmpty() || !p.HelpString.trimmed().isEmpty() || !p.DataType.trimmed().isEmpty()
        || p.SizeBytes > 0;
}

// Picks the narrowest form that holds v; kind indexes kCodes and must be 0 to 3. The wider forms
// put a zero pad byte after the code, then the value with its low byte first: kind 2 with 300
// (0x012C) gives 2D 00 2C 01.
void writeSegment(QByteArray &out, int kind, quint32 v)
{
    if (v <= 255) {
        out.append(char(kCodes[kind][0]));
        out.append(char(v));
    } else if (v <= 65535) {
        out.append(char(kCodes[kind][1]));
        out.append(char(0));
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    } else {
        out.append(char(kCodes[kind][2]));
        out.append(char(0));
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    }
}

} // namespace

namespace EipUtils {

// Works in two passes, tokens to segments and segments to entries. "20 04 24 01 2C 02 2C 03" holds
// class 4, instance 1 and connection points 2 and 3, which makes three entries of class 4 and sets
// *carriesConfig.
QVector<EipPathEntry> groupConnectionPath(const QString &text, bool *carriesConfig)
{
    if (carriesConfig)
        *carriesConfig = false;
    const QStringList tokens = text.simplified().split(' ', Qt::SkipEmptyParts);
    // Running past the last token counts as a failed byte, so the loop below can ask for value
    // bytes without checking the length first.
    auto byteAt = [&](int i, uint *v) {
        if (i >= tokens.size())
            return false;
        bool ok = false;
        const uint b = tokens.at(i).toUInt(&ok, 16);
        if (!ok || b > 255)
            return false;
        *v = b;
        return true;
    };
    QVector<EipPathSegment> segments;
    for (int i = 0; i < tokens.size();) {
        uint code = 0;
        int kind = -1, width = -1;
        if (byteAt(i, &code)) {
            for (int k = 0; k < 4 && kind < 0; ++k)
                for (int wi = 0; wi < 3; ++wi)
                    if (kCodes[k][wi] == code) {
                        kind = k;
                        width = wi;
                        break;
                    }
        }
        if (kind < 0) {
            ++i;
            continue;
        }
        const int valueBytes = width == 0 ? 1 : width == 1 ? 2 : 4;
        // The wider forms have their pad byte at i + 1, which moves the value to i + 2: "21 00 34
        // 12" is class 0x1234.
        const int first = width == 0 ? i + 1 : i + 2;
        bool ok = true;
        if (width > 0) {
            uint pad = 1;
            ok = byteAt(i + 1, &pad) && pad == 0;
        }
        quint32 value = 0;
        for (int b = 0; ok && b < valueBytes; ++b) {
            uint v = 0;
            ok = byteAt(first + b, &v);
            value |= quint32(v) << (8 * b);
        }
        // A cut-off or malformed segment loses only its code token; scanning resumes at the next
        // token, so later segments can still be found.
        if (!ok) {
            ++i;
            continue;
        }
        segments.append({kind, value});
        i = first + valueBytes;
    }
    QVector<EipPathEntry> entries;
    quint32 lastClass = 0;
    int s = 0;
    while (entries.size() < 3 && s < segments.size()) {
        EipPathEntry e;
        if (segments.at(s).kind == 0) {
            lastClass = segments.at(s).value;
            e.classId = lastClass;
            ++s;
        } else {
            // A class holds until another replaces it, so an entry may start directly with its id.
            // Before the first class segment it is 0.
            e.classId = lastClass;
        }
        if (s >= segments.size())
            break;
        const int k = segments.at(s).kind;
        // Two classes in a row or a stray attribute end the grouping; the entries found so far are
        // kept.
        if (k != 1 && k != 2)
            break;
        e.id = segments.at(s).value;
        ++s;
        if (s < segments.size() && segments.at(s).kind == 3) {
            e.attributeId = qint32(segments.at(s).value);
            ++s;
        }
        entries.append(e);
    }
    // The first segment after the leading classes decides: an instance means a configuration
    // entry, a connection point means that the path starts with o2t.
    int firstNonClass = 0;
    while (firstNonClass < segments.size() && segments.at(firstNonClass).kind == 0)
        ++firstNonClass;
    if (carriesConfig)
        *carriesConfig = firstNonClass < segments.size() && segments.at(firstNonClass).kind == 1;
    return entries;
}

bool parseConnectionPath(const QString &text, EipConnectionPath &out)
{
    // A failed parse leaves out at its defaults, in which hasO2t and hasT2o are true, so callers
    // have to go by the return value.
    out = EipConnectionPath();
    bool hasConfig = false;
    const QVector<EipPathEntry> entries = groupConnectionPath(text, &hasConfig);
    if (entries.isEmpty())
        return false;
    // A leading configuration entry shifts the roles by one: o2t is then entry 1 and t2o entry 2,
    // otherwise they are entries 0 and 1.
    const int base = hasConfig ? 1 : 0;
    if (hasConfig)
        out.config = entries.at(0);
    out.hasO2t = entries.size() > base;
    if (out.hasO2t)
        out.o2t = entries.at(base);
    out.hasT2o = entries.size() > base + 1;
    if (out.hasT2o)
        out.t2o = entries.at(base + 1);
    return true;
}

QByteArray buildConnectionPath(const EipConnectionPath &path)
{
    QByteArray out;
    bool haveClass = false;
    quint32 lastClass = 0;
    auto writeEntry = [&](const EipPathEntry &e, int kind) {
        // haveClass makes the first entry write its class even when that is 0, the starting value
        // of lastClass. Later entries write theirs only on a change, which groupConnectionPath
        // undoes by inheriting the class.
        if (!haveClass || e.classId != lastClass) {
            writeSegment(out, 0, e.classId);
            lastClass = e.classId;
            haveClass = true;
        }
        writeSegment(out, kind, e.id);
        // 3 is what an entry holds when its path names no attribute, so leaving it out reads back
        // the same.
        if (e.attributeId != 3)
            writeSegment(out, 3, quint32(e.attributeId));
    };
    // There is no flag for a configuration as there is for o2t and t2o; an id of 0 stands for
    // none.
    if (path.config.id != 0)
        writeEntry(path.config, 1);
    if (path.hasO2t)
        writeEntry(path.o2t, 2);
    if (path.hasT2o)
        writeEntry(path.t2o, 2);
    return out;
}

QString pathBytesToText(const QByteArray &bytes)
{
    QStringList parts;
    // The step through quint8 prevents sign extension where char is signed: 0xC1 would otherwise
    // print as FFFFFFC1.
    for (char b : bytes)
        parts.append(QStringLiteral("%1").arg(uint(quint8(b)), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(' ');
}

QStringList iecTypeNames()
{
    QStringList names;
    for (const IecType &t : kIecTypes)
        names.append(QLatin1String(t.name));
    return names;
}

int iecTypeBits(const QString &typeName)
{
    const QString t = typeName.trimmed().toUpper();
    if (t == QLatin1String("BIT"))
        return 1;
    for (const IecType &type : kIecTypes) {
        if (t == QLatin1String(type.name))
            return type.bits;
    }
    // 0 marks an unknown type; paramBitLength relies on it to fall back to 8 bits.
    return 0;
}

QString edsTypeToIecName(const QString &edsType)
{
    const QString t = edsType.trimmed();
    if (t.isEmpty())
        return QStringLiteral("BYTE");
    const QString upper = t.toUpper();
    if (upper == QLatin1String("BIT"))
        return QStringLiteral("BOOL");
    for (const IecType &type : kIecTypes) {
        if (upper == QLatin1String(type.name))
            return upper;
    }
    quint64 code = 0;
    // A number is matched by type code, so text read as 0xC7 becomes UINT. Text that matches
    // nothing comes back in upper case, so the result need not be a name from the table.
    if (eipParseCNumber(t, &code)) {
        for (const IecType &type : kIecTypes) {
            if (code == type.code)
                return QLatin1String(type.name);
        }
    }
    return upper;
}

// The first usable source wins: SizeBytes, DataSizeRaw as a decimal byte count, the width of
// typeName, then 8 bits. With no size given, REAL yields 32.
int paramBitLength(const EipEdsParam &param, const QString &typeName)
{
    if (param.SizeBytes > 0)
        return param.SizeBytes * 8;
    bool ok = false;
    const int raw = param.DataSizeRaw.trimmed().toInt(&ok, 10);
    if (ok && raw > 0)
        return raw * 8;
    const int bits = iecTypeBits(typeName);
    return bits > 0 ? bits : 8;
}

// The result points at param, fallback or buffer and lives only as long as that object. A
// reference that cannot be followed to its end gives fallback, or param when there is no fallback.
const EipEdsParam *resolveAssemblyParam(const EipDeviceItem *device, const EipEdsParam *param,
                                        const EipEdsParam *fallback, EipEdsParam *buffer)
{
    if (!param)
        return nullptr;
    if (isConcrete(*param) || !device)
        return param;
    const QString ref = param->DefaultValue.trimmed().toLower();
    if (!ref.startsWith(QLatin1String("assem")))
        return param;
    const EipEdsParam *miss = fallback ? fallback : param;
    const auto assembly = device->edsAssemblies.find(ref);
    if (assembly == device->edsAssemblies.end())
        return miss;
    const QString member = assembly->second.memberRef.trimmed().toLower();
    if (!member.startsWith(QLatin1String("param")))
        return miss;
    const auto hit = device->edsParams.find(member);
    if (hit == device->edsParams.end() || !buffer)
        return miss;
    *buffer = hit->second;
    return buffer;
}

// Splits a payload into the assembly's member and the remainder. With sizeBytes 4 and memberBits
// 16, total is 32 and extra 16, so a UINT and a BYTE variable of 16 bits each come back. The list
// is empty when reference is concrete or cannot be followed.
QVector<EipAssemblyVariable> assemblyPayloadVariables(const EipDeviceItem *device, const EipEdsParam *reference,
                                                      int sizeBytes)
{
    if (!device || !reference || sizeBytes <= 0 || isConcrete(*reference))
        return {};
    const QString ref = reference->DefaultValue.trimmed().toLower();
    if (!ref.startsWith(QLatin1String("assem")))
        return {};
    const auto assembly = device->edsAssemblies.find(ref);
    if (assembly == device->edsAssemblies.end())
        return {};
    const EipEdsAssembly &a = assembly->second;
    const QString member = a.memberRef.trimmed().toLower();
    if (a.memberBits <= 0 || member.isEmpty() || !member.startsWith(QLatin1String("param")))
        return {};
    const auto p = device->edsParams.find(member);
    if (p == device->edsParams.end())
        return {};
    const QString name = p->second.Name.trimmed().isEmpty() ? QStringLiteral("Data") : p->second.Name.trimmed();
    const int total = sizeBytes * 8;
    const int extra = total - a.memberBits;
    // With nothing left beyond the member, one variable takes the whole payload: 1 byte with
    // memberBits 16 gives 8 bits, not 16.
    if (extra <= 0)
        return {{name, QStringLiteral("UINT"), qMax(total, 1), p->second.HelpString.trimmed()}};
    return {{name, QStringLiteral("UINT"), a.memberBits, p->second.HelpString.trimmed()},
            {a.name.trimmed() + QLatin1String("_Param1"), QStringLiteral("BYTE"), extra,
             QCoreApplication::translate("EipUtils", "Assembly variable payload")}};
}

// With mRegionStart 1000, "m 1000" passes and "M999" fails. *error is written only on failure and
// may be null.
bool checkDeviceStateAddress(const QString &address, int mRegionStart, QString *error)
{
    const QString t = address.trimmed();
    if (t.isEmpty() || t == QLatin1String("---"))
        return true;
    const int start = mRegionStart < 1 ? 0 : mRegionStart;
    static const QRegularExpression m(QStringLiteral("^M\\s*(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = m.match(t);
    if (!match.hasMatch()) {
        if (error)
            *error = QCoreApplication::translate("EipUtils",
                                                 "Device state address must be empty or an M address (e.g. M%1).")
                         .arg(start);
        return false;
    }
    bool ok = false;
    int n = match.captured(1).toInt(&ok);
    if (!ok)
        n = 0;
    if (n < start) {
        if (error)
            *error = QCoreApplication::translate("EipUtils",
                                                 "Device state address must be M%1 or higher (Fieldbus M region start).")
                         .arg(start);
        return false;
    }
    return true;
}

} // namespace EipUtils
