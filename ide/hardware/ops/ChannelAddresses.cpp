/*
 * Turns the different spellings of an I/O address into comparable forms and decides which channel
 * rows may carry a variable of a given I/O kind. Text is normalised first, then numbered() splits
 * it into prefix and number, and the sets, comparisons and display forms build on that result. Row
 * checks ask the hardware catalogue first and fall back on area numbers. Occupied addresses travel
 * in an AddressSet owned by the caller, which takeFreeRows extends as it claims rows.
 */
#include "ChannelAddresses.h"

#include <hardware/catalog/HardwareCatalogUtil.h>
#include <hardware/catalog/IoKinds.h>

namespace {

const char *const kLongPrefixes[] = {"IX", "IW", "QX", "QW", "X", "Y", "I", "Q"};
// Without IW and QW, a word address such as IW5 matches I, fails on the W and keeps its spelling
// in canonicalAddress and displayAddress.
const char *const kShortPrefixes[] = {"IX", "QX", "X", "Y", "I", "Q"};

struct Numbered
{
    bool ok = false;
    QString plain;
    QString padded;
};

template <size_t N>
Numbered numbered(const QString &address, const char *const (&prefixes)[N])
{
    Numbered result;
    for (const char *prefix : prefixes) {
        const QLatin1String p(prefix);
        if (!address.startsWith(p))
            continue;
        const QString rest = address.mid(p.size());
        const int base = p == QLatin1String("X") || p == QLatin1String("Y") ? 8 : 10;
        bool digits = !rest.isEmpty();
        for (const QChar c : rest)
            digits = digits && c.isDigit() && c.digitValue() < base;
        if (!digits)
            return result;
        bool ok = false;
        const qulonglong number = rest.toULongLong(&ok, base);
        if (!ok)
            return result;
        result.ok = true;
        result.plain = p + QString::number(number, base);
        result.padded = p + QString::number(number, base).rightJustified(3, QLatin1Char('0'));
        return result;
    }
    return result;
}

QString kindOf(const QString &kind)
{
    return kind.trimmed().toLower();
}

QString text(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

QString normaliseAddress(const QString &text)
{
    QString address = text.trimmed().toUpper();
    if (address.startsWith(QLatin1Char('%')))
        address.remove(0, 1);
    return address;
}

// Stores the normalised text and, for a numbered address, its plain and padded forms too: %x07
// adds X07, X7 and X007. containsAddress relies on this, since it looks up the same three forms of
// its own argument.
void insertAddress(const QString &address, AddressSet *set)
{
    if (!set)
        return;
    const QString a = normaliseAddress(address);
    if (a.isEmpty())
        return;
    set->insert(a);
    const Numbered forms = numbered(a, kLongPrefixes);
    if (forms.ok) {
        set->insert(forms.plain);
        set->insert(forms.padded);
    }
}

bool containsAddress(const AddressSet &set, const QString &address)
{
    const QString a = normaliseAddress(address);
    if (set.isEmpty() || a.isEmpty())
        return false;
    if (set.contains(a))
        return true;
    const Numbered forms = numbered(a, kLongPrefixes);
    return forms.ok && (set.contains(forms.plain) || set.contains(forms.padded));
}

// Needed when members were added without insertAddress. A set holding a bare X07 would miss a
// query for X7, which looks for X7 and X007; the rebuild adds both. It fills a second set because
// inserting into the one being iterated could invalidate the loop.
void canonicaliseAddressSet(AddressSet *set)
{
    if (!set || set->isEmpty())
        return;
    AddressSet rebuilt;
    for (const QString &member : qAsConst(*set))
        insertAddress(member, &rebuilt);
    *set = rebuilt;
}

AddressSet addressSetOfRows(const QJsonArray &rows)
{
    AddressSet set;
    for (const QJsonValue &row : rows)
        insertAddress(row.toObject().value(QStringLiteral("at")).toString(), &set);
    return set;
}

// A blank address falls back on the name, so a variable named X7 with no address still counts as
// using X7. Keys outside the candidates are dropped, which keeps ordinary names out of the result.
void insertIfCandidate(const AddressSet &candidates, AddressSet *result, const QString &address, const QString &name)
{
    if (!result)
        return;
    const QString key = address.trimmed().isEmpty() ? name.trimmed() : address.trimmed();
    if (!key.isEmpty() && containsAddress(candidates, key))
        insertAddress(key, result);
}

QString canonicalAddress(const QString &normalised)
{
    const Numbered forms = numbered(normalised, kShortPrefixes);
    return forms.ok ? forms.plain : normalised;
}

bool sameAddress(const QString &a, const QString &b)
{
    const QString x = normaliseAddress(a), y = normaliseAddress(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    return x == y || canonicalAddress(x) == canonicalAddress(y);
}

QString displayAddress(const QString &text)
{
    const QString a = normaliseAddress(text);
    if (a.isEmpty())
        return QString();
    const Numbered forms = numbered(a, kShortPrefixes);
    return QLatin1Char('%') + (forms.ok ? forms.padded : a);
}

int addressArea(const QString &address)
{
    const QString a = normaliseAddress(address);
    if (a.startsWith(QLatin1String("IW")) || a.startsWith(QLatin1String("QW")))
        return 2;
    if (a.startsWith(QLatin1Char('X')) || a.startsWith(QLatin1Char('I')))
        return 0;
    if (a.startsWith(QLatin1Char('Y')) || a.startsWith(QLatin1Char('Q')))
        return 1;
    if (a.startsWith(QLatin1Char('D')))
        return 2;
    return 3;
}

int ioKindArea(const QString &kind)
{
    const QString k = kindOf(kind);
    // modbus_discrete and modbus_coil have to be caught by name before isWordIoKind, which accepts
    // anything that begins with modbus_.
    if (k == QLatin1String("di") || k.startsWith(QLatin1String("di_")) || k == QLatin1String("modbus_discrete"))
        return 0;
    if (k == QLatin1String("do") || k.startsWith(QLatin1String("do_")) || k == QLatin1String("modbus_coil"))
        return 1;
    if (isWordIoKind(k))
        return 2;
    return 3;
}

QString varTypeForIoKind(const QString &kind)
{
    const QString k = kindOf(kind);
    if (k == QLatin1String("di") || k == QLatin1String("do") || k.startsWith(QLatin1String("di_"))
        || k.startsWith(QLatin1String("do_")) || k == QLatin1String("hmi_bool") || k == QLatin1String("modbus_coil")
        || k == QLatin1String("modbus_discrete"))
        return QStringLiteral("BOOL");
    if (k.startsWith(QLatin1String("ai_")) || k.startsWith(QLatin1String("ao_")))
        return QStringLiteral("UINT");
    // The text dint contains int, so the wider type is tested first; the other order would give
    // INT for a dint kind.
    if (k.contains(QLatin1String("dint")) || k.contains(QLatin1String("int32")))
        return QStringLiteral("DINT");
    if (k.contains(QLatin1String("int")))
        return QStringLiteral("INT");
    return QStringLiteral("REAL");
}

bool isPulseIoKind(const QString &kind)
{
    static const QSet<QString> pulse{QStringLiteral("do_pulse"), QStringLiteral("di_hsc"), QStringLiteral("di_frequency"),
                                     QStringLiteral("di_encoder"), QStringLiteral("do_pwm")};
    return pulse.contains(kindOf(kind));
}

bool isWordIoKind(const QString &kind)
{
    const QString k = kindOf(kind);
    return k.startsWith(QLatin1String("ai_")) || k.startsWith(QLatin1String("ao_")) || k.startsWith(QLatin1String("modbus_"));
}

bool isPlaceholderRow(const QJsonObject &row)
{
    if (row.value(QStringLiteral("placeholder")).toBool())
        return true;
    const QString at = row.value(QStringLiteral("at")).toString().trimmed().toUpper();
    return at.isEmpty() || at == QLatin1String("%D8000");
}

// The answer for the data name wins when it is 1 or 2. Otherwise the module can still refuse but
// cannot accept, so a permitted module yields 0 and the caller applies its address rules. With
// needFamily set, a blank family skips the module question.
int catalogKindVerdict(const QString &family, const QJsonObject &row, const QString &kind, bool needFamily)
{
    const QString module = text(row, "module");
    const int verdict = HardwareCatalogUtil::dataIoKindSupport(family, module, text(row, "data_name"), kind);
    if (verdict == 1 || verdict == 2)
        return verdict;
    if (!kind.trimmed().isEmpty() && !module.isEmpty() && (!needFamily || !family.isEmpty())
        && !HardwareCatalogUtil::moduleAllowsIoKind(family, module, kind))
        return 1;
    return 0;
}

bool rowAcceptsVariable(const QJsonObject &row, const AddressSet &occupied, const QString &family, const QString &kind)
{
    const QString at = normaliseAddress(row.value(QStringLiteral("at")).toString());
    if (at.isEmpty() || containsAddress(occupied, at))
        return false;
    const int verdict = catalogKindVerdict(family, row, kind, false);
    if (verdict != 0)
        return verdict == 2;
    // Area 3 on either side fits anything at this step. A di kind (0) passes on X3 (0) and fails
    // on Y3 (1). The row's type is checked next, so a BOOL is refused on a word address and an INT
    // on X3.
    const int kindArea = ioKindArea(kind), area = addressArea(at);
    if (kindArea != 3 && area != kindArea && area != 3)
        return false;
    const QString type = text(row, "type").toUpper();
    if (type.isEmpty())
        return true;
    if (type == QLatin1String("BOOL"))
        return area != 2;
    return area == 2 || area == 3;
}

// Claims rows in order and enters each address in occupied at once, so X7 and X007 in the same
// list yield one row. The result can be lower than count, and rows already claimed stay claimed.
// The taken array is appended to, not cleared, and may be null.
int takeFreeRows(const QJsonArray &rows, AddressSet *occupied, const QString &family, const QString &kind, int count,
                 QJsonArray *taken)
{
    if (!occupied || count < 1)
        return 0;
    int n = 0;
    for (const QJsonValue &value : rows) {
        if (n >= count)
            break;
        const QJsonObject row = value.toObject();
        if (!rowAcceptsVariable(row, *occupied, family, kind))
            continue;
        insertAddress(row.value(QStringLiteral("at")).toString(), occupied);
        if (taken)
            taken->append(row);
        ++n;
    }
    return n;
}

bool slotEntryAcceptsIoKind(const QString &family, const QJsonObject &slotEntry, const QString &kind)
{
    const QString k = kind.trimmed();
    if (k.isEmpty())
        return true;
    const QJsonArray listed = slotEntry.value(QStringLiteral("supported_io_kinds")).toArray();
    // A non-empty list of supported kinds decides alone; module type, catalogue and direction are
    // consulted when it is missing or empty.
    if (!listed.isEmpty()) {
        for (const QJsonValue &each : listed) {
            if (ioKindCovers(each.toString(), k))
                return true;
        }
        return false;
    }
    if (isWordIoKind(k))
        return false;
    const QString module = text(slotEntry, "module");
    const QJsonObject record = HardwareCatalogUtil::loadModule(family, module);
    if (!record.value(QStringLiteral("module_type")).toString().contains(QLatin1String("Extend"), Qt::CaseInsensitive))
        return false;
    if (!module.isEmpty() && !family.isEmpty() && !HardwareCatalogUtil::moduleAllowsIoKind(family, module, k))
        return false;
    const QString dir = text(slotEntry, "dir").toLower();
    if (dir.isEmpty())
        return true;
    switch (ioKindArea(k)) {
    case 0:
        return dir.startsWith(QLatin1Char('i')) || dir.contains(QLatin1String("input"));
    case 1:
        return dir.startsWith(QLatin1Char('q')) || dir.startsWith(QLatin1Char('o')) || dir.contains(QLatin1String("output"));
    default:
        return true;
    }
}

QJsonObject makeBindingEntry(const QString &varName, const QString &kind, const QJsonObject &channel, const QString &source,
                             const QString &comment)
{
    QJsonObject entry{{QStringLiteral("var_name"), varName}, {QStringLiteral("io_kind"), kind}, {QStringLiteral("source"), source}};
    if (!comment.isEmpty())
        entry.insert(QStringLiteral("comment"), comment);
    // An empty channel gives a placeholder with no location at all, whereas a channel that merely
    // lacks an address keeps its slot and channel and is flagged at_pending.
    if (channel.isEmpty()) {
        entry.insert(QStringLiteral("placeholder"), true);
        return entry;
    }
    entry.insert(QStringLiteral("slot"), channel.value(QStringLiteral("slot")));
    entry.insert(QStringLiteral("channel"), channel.value(QStringLiteral("channel")));
    const QString at = normaliseAddress(channel.value(QStringLiteral("at")).toString());
    if (!at.isEmpty())
        entry.insert(QStringLiteral("at"), at);
    else
        entry.insert(QStringLiteral("at_pending"), true);
    for (const char *key : {"module", "data_name", "type"}) {
        const QString value = text(channel, key);
        if (!value.isEmpty())
            entry.insert(QLatin1String(key), value);
    }
    return entry;
}
