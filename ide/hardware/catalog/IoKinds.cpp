/*
 * Judges whether the data blocks of a catalogue module can serve an I/O kind, and with how many
 * channels. There are two measures: moduleChannelsForIoKind goes by the kinds a block lists,
 * moduleChannelsForCategory by its direction and by words in names and types. Both return the
 * largest suitable block, not the sum of the blocks. The predicates on direction and category feed
 * the second measure, while narrowing a generic kind rests on the first. The functions keep no
 * state; requirementCategory also consults the shared IoKindCatalog.
 */
#include "IoKinds.h"

#include <agent/base/IoKindCatalog.h>

namespace {

QString norm(const QString &text)
{
    return text.trimmed().toLower();
}

// The presence of the key decides: a block that states channels 0 has 0, and a block without the
// key takes the module's number.
int entryChannels(const QJsonObject &moduleRecord, const QJsonObject &entry)
{
    return entry.contains(QStringLiteral("channels")) ? entry.value(QStringLiteral("channels")).toInt()
                                                      : moduleRecord.value(QStringLiteral("channels")).toInt();
}

bool containsAny(const QString &text, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (text.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

} // namespace

bool ioKindCovers(const QString &listedKind, const QString &requestedKind)
{
    const QString listed = norm(listedKind), requested = norm(requestedKind);
    if (listed.isEmpty() || requested.isEmpty())
        return false;
    // The underscore keeps do from covering dout while it covers do_pnp. Covering works one way: a
    // listed do_pnp does not cover a requested do.
    return listed == requested || requested.startsWith(listed + QLatin1Char('_'));
}

int moduleChannelsForIoKind(const QJsonObject &moduleRecord, const QString &kind)
{
    if (norm(kind).isEmpty())
        return 0;
    int capacity = 0;
    for (const QJsonValue &value : moduleRecord.value(QStringLiteral("data")).toArray()) {
        const QJsonObject entry = value.toObject();
        for (const QJsonValue &listed : entry.value(QStringLiteral("supported_io_kinds")).toArray()) {
            if (ioKindCovers(listed.toString(), kind)) {
                capacity = std::max(capacity, entryChannels(moduleRecord, entry));
                break;
            }
        }
    }
    return capacity;
}

// An empty list means there is nothing to narrow. The order is the order of preference in
// resolveIoKindForCatalog.
QStringList ioKindVariants(const QString &kind)
{
    if (norm(kind) == QLatin1String("do"))
        return {QStringLiteral("do_pnp"), QStringLiteral("do_npn"), QStringLiteral("do_relay")};
    return {};
}

QString resolveIoKindForCatalog(const QJsonArray &moduleRecords, const QString &kind)
{
    const QStringList variants = ioKindVariants(kind);
    if (variants.isEmpty())
        return kind;
    auto offered = [&moduleRecords](const QString &candidate) {
        for (const QJsonValue &value : moduleRecords) {
            const QJsonObject record = value.toObject();
            if (record.value(QStringLiteral("module_type")).toString().contains(QLatin1String("extend"), Qt::CaseInsensitive)
                && !record.value(QStringLiteral("name")).toString().isEmpty()
                && moduleChannelsForIoKind(record, candidate) > 0)
                return true;
        }
        return false;
    };
    // The generic kind is tried first, because a module that lists do covers the variants too and
    // needs no narrowing.
    if (offered(kind))
        return kind;
    for (const QString &variant : variants) {
        if (offered(variant))
            return variant;
    }
    return kind;
}

// A category written in the requirement wins over the one looked up for its io_kind.
QString requirementCategory(const QJsonObject &requirement, bool *known)
{
    QString category = requirement.value(QStringLiteral("category")).toString().trimmed();
    if (category.isEmpty()) {
        const QString kind = requirement.value(QStringLiteral("io_kind")).toString().trimmed();
        category = IoKindCatalog::instance().categoryById().value(kind).toString().trimmed();
    }
    if (known)
        *known = !category.isEmpty();
    return category;
}

bool isInputDirection(const QString &direction)
{
    const QString d = norm(direction);
    return !d.isEmpty() && (d.startsWith(QLatin1Char('i')) || d.startsWith(QLatin1String("ai")) || d.contains(QLatin1String("input")));
}

bool isOutputDirection(const QString &direction)
{
    const QString d = norm(direction);
    return !d.isEmpty()
           && (d.startsWith(QLatin1Char('q')) || d.startsWith(QLatin1Char('o')) || d.startsWith(QLatin1String("ao"))
               || d.contains(QLatin1String("output")));
}

bool kindLooksInput(const QString &kindOrCategory)
{
    const QString k = norm(kindOrCategory);
    return k.startsWith(QLatin1String("ai")) || k.startsWith(QLatin1String("di")) || k == QLatin1String("temperature");
}

bool kindLooksOutput(const QString &kindOrCategory)
{
    const QString k = norm(kindOrCategory);
    return k.startsWith(QLatin1String("ao")) || k.startsWith(QLatin1String("do"));
}

// The kind decides before the category: do with category digital needs an output, although digital
// by itself begins with di and counts as an input. When neither implies a direction, as for modbus
// without a kind, any direction fits, even an empty one.
bool directionFits(const QString &direction, const QString &kind, const QString &category)
{
    const QString k = norm(kind);
    if (k == QLatin1String("di") || k.startsWith(QLatin1String("di_")) || k.startsWith(QLatin1String("ai_"))
        || k == QLatin1String("modbus_discrete") || k == QLatin1String("modbus_input"))
        return isInputDirection(direction);
    if (k == QLatin1String("do") || k.startsWith(QLatin1String("do_")) || k.startsWith(QLatin1String("ao_"))
        || k == QLatin1String("modbus_coil") || k == QLatin1String("modbus_holding"))
        return isOutputDirection(direction);
    if (kindLooksInput(category))
        return isInputDirection(direction);
    if (kindLooksOutput(category))
        return isOutputDirection(direction);
    return true;
}

bool dataFitsCategory(const QJsonObject &moduleRecord, const QJsonObject &dataEntry, const QString &category)
{
    const QString type = norm(dataEntry.value(QStringLiteral("type")).toString());
    // The module's name and text are searched together with the block's name, so a word found
    // there counts for each block of the module.
    const QString text = norm(moduleRecord.value(QStringLiteral("name")).toString() + QLatin1Char(' ')
                              + moduleRecord.value(QStringLiteral("text")).toString() + QLatin1Char(' ')
                              + dataEntry.value(QStringLiteral("name")).toString());
    const QString c = norm(category);
    if (c == QLatin1String("digital"))
        return type.contains(QLatin1String("bool")) || containsAny(text, {"di", "do"});
    if (c.contains(QLatin1String("pulse")))
        return containsAny(text, {"pulse", "hsc", "frequency", "encoder", "pwm"});
    // Current and voltage are tested before the ai and ao prefixes, so a category such as
    // ai_current is judged by its words and not just by the type not being bool.
    if (c.contains(QLatin1String("current")))
        return containsAny(text, {"ma", "current"});
    if (c.contains(QLatin1String("voltage")))
        return containsAny(text, {"v", "volt", "analog", "ai", "ao"}) || containsAny(type, {"analog", "real", "ai", "ao"});
    if (c == QLatin1String("temperature"))
        return containsAny(text, {"tc", "rtd", "pt", "thermo", "temp"});
    if (c.startsWith(QLatin1String("ai")) || c.startsWith(QLatin1String("ao")))
        return !type.contains(QLatin1String("bool"));
    return true;
}

// A block must pass both the direction and the category test. A result of 0 means that none with
// channels did.
int moduleChannelsForCategory(const QJsonObject &moduleRecord, const QString &category, const QString &kind)
{
    int capacity = 0;
    for (const QJsonValue &value : moduleRecord.value(QStringLiteral("data")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (directionFits(entry.value(QStringLiteral("dir")).toString(), kind, category)
            && dataFitsCategory(moduleRecord, entry, category))
            capacity = std::max(capacity, entryChannels(moduleRecord, entry));
    }
    return capacity;
}

QString ioKindOfAddress(const QString &address, int direction)
{
    QString text = address.trimmed().toUpper();
    if (text.startsWith(QLatin1Char('%')))
        text.remove(0, 1);
    // Word prefixes must be tested before the single letters, or IW would be taken for di. For
    // words the direction decides, not the letter: %IW4 gives ao with direction 1 and ai with 0.
    // For bits the letter decides, so %QX0.1 gives do whatever the direction.
    if (text.startsWith(QLatin1String("IW")) || text.startsWith(QLatin1String("QW")) || text.startsWith(QLatin1Char('D')))
        return direction == 1 ? QStringLiteral("ao") : QStringLiteral("ai");
    if (text.startsWith(QLatin1Char('X')) || text.startsWith(QLatin1Char('I')))
        return QStringLiteral("di");
    if (text.startsWith(QLatin1Char('Y')) || text.startsWith(QLatin1Char('Q')))
        return QStringLiteral("do");
    return QStringLiteral("io");
}
