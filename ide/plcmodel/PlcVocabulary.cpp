/*
 * Builds the mnemonic tables and regular expressions of the instruction language. The comparison
 * mnemonics are generated from three small tables, and the contact starts and the symbol map are
 * derived from that generated list. The list and pattern accessors return references to
 * function-local statics, so a table that needs another one simply asks its accessor, and the
 * order of construction settles itself.
 */
#include "PlcVocabulary.h"

namespace PlcVocabulary {

namespace {

using CM = ComparisonMnemonic;

// This order is also the order of the relations in the generated lists.
constexpr const char *kRelations[] = {"=", ">", "<", ">=", "<=", "<>"};

std::vector<ComparisonMnemonic> buildComparisons()
{
    struct Form
    {
        CM::Width width;
        // Indexed by RungPosition, so the entries must stay in the order Load, Series, Parallel.
        const char *prefixes[3];  // by position
        const char *symbolPrefix;
    };
    static const Form forms[] = {
        {CM::Word, {"LD", "AND", "OR"}, ""},
        {CM::DoubleWord, {"LDD", "ANDD", "ORD"}, "D"},
        {CM::Real, {"FLDD", "FANDD", "FORD"}, "F"},
    };
    std::vector<ComparisonMnemonic> list;
    for (const Form &form : forms) {
        for (const char *relation : kRelations) {
            // Counts through the enum values 0 to 2, so RungPosition must stay contiguous.
            // DoubleWord, ">=" and Series give the mnemonic "ANDD>=" with the symbol "D>=". Three
            // widths, six relations and three positions make 54 entries.
            for (int position = Load; position <= Parallel; ++position) {
                list.push_back({QLatin1String(form.prefixes[position]) + QLatin1String(relation),
                                QLatin1String(relation),
                                QLatin1String(form.symbolPrefix) + QLatin1String(relation),
                                RungPosition(position), form.width});
            }
        }
    }
    return list;
}

QStringList buildContactStarts()
{
    QStringList list;
    for (ContactKind kind : {Open, Closed, Rising, Falling})
        list.append(contactMnemonic(kind, Load));
    // Walks the relations on the outside, so the widths of one relation end up side by side: LD=,
    // LDD=, LD>, LDD> and so on, unlike the source list, which finishes one width first.
    const auto loadsOf = [](auto accept) {
        QStringList loads;
        for (const char *relation : kRelations) {
            for (const ComparisonMnemonic &c : comparisonMnemonics()) {
                if (c.position == Load && c.relation == QLatin1String(relation) && accept(c.width))
                    loads.append(c.mnemonic);
            }
        }
        return loads;
    };
    list += loadsOf([](CM::Width w) { return w != CM::Real; });
    list += loadsOf([](CM::Width w) { return w == CM::Real; });
    return list;
}

QMap<QString, QString> buildComparisonSymbols()
{
    QMap<QString, QString> map;
    for (const ComparisonMnemonic &c : comparisonMnemonics())
        map.insert(c.mnemonic, c.symbol);
    return map;
}

} // namespace

QString contactMnemonic(ContactKind kind, RungPosition position)
{
    // Rows follow ContactKind and columns RungPosition; reordering either enum means reordering
    // this table. Closed with Series reads row 1, column 1: "ANI".
    static const char *const names[4][3] = {
        {"LD", "AND", "OR"}, {"LDI", "ANI", "ORI"}, {"LDP", "ANDP", "ORP"}, {"LDF", "ANDF", "ORF"}};
    return QLatin1String(names[kind][position]);
}

const QMap<QString, QString> &comparisonSymbols()
{
    static const QMap<QString, QString> map = buildComparisonSymbols();
    return map;
}

const std::vector<ComparisonMnemonic> &comparisonMnemonics()
{
    static const std::vector<ComparisonMnemonic> list = buildComparisons();
    return list;
}

const QStringList &contactStartMnemonics()
{
    static const QStringList list = buildContactStarts();
    return list;
}

const QStringList &edgeModifierMnemonics()
{
    static const QStringList list = {QStringLiteral("INV"), QStringLiteral("MEP"), QStringLiteral("MEF")};
    return list;
}

const QStringList &unconditionalMnemonics()
{
    static const QStringList list = {
        QStringLiteral("FOR"), QStringLiteral("NEXT"), QStringLiteral("EI"),   QStringLiteral("LDI_"),
        QStringLiteral("DI"),  QStringLiteral("SRET"), QStringLiteral("IRET"), QStringLiteral("FEND"),
        QStringLiteral("NOP"), QStringLiteral("END")};
    return list;
}

const DurationUnit *durationUnit(const QString &name)
{
    // Static storage keeps the returned pointer valid for good. The names are compared exactly,
    // while the duration patterns ignore case, so a captured "MS" must be lower-cased before it is
    // looked up.
    static constexpr DurationUnit units[] = {
        {"d", 1, 86400000.0}, {"h", 2, 3600000.0}, {"m", 3, 60000.0}, {"s", 4, 1000.0},
        {"ms", 5, 1.0},       {"us", 6, 1e-3},     {"ns", 7, 1e-6},
    };
    for (const DurationUnit &unit : units) {
        if (name == QLatin1String(unit.name))
            return &unit;
    }
    return nullptr;
}

// Defines one accessor whose pattern is compiled on its first call. The text must be a string
// literal, as QStringLiteral takes nothing else.
#define VOCABULARY_PATTERN(name, text, options)                                  \
    const QRegularExpression &name()                                             \
    {                                                                            \
        static const QRegularExpression pattern(QStringLiteral(text), options); \
        return pattern;                                                          \
    }

constexpr auto kExact = QRegularExpression::NoPatternOption;
constexpr auto kAnyCase = QRegularExpression::CaseInsensitiveOption;

// In the unit alternatives further down, ms must stand before m: the unanchored part pattern takes
// the first alternative that matches and would read "5ms" as 5 m. In the based integer, the greedy
// start gives way until a base and its digits fit, so "INT#16#FF" yields 16 and FF.
VOCABULARY_PATTERN(vIndexPattern, "^(?:V[0-7]|[a-zA-Z]+[0-9]+V[0-7])$", kExact)
VOCABULARY_PATTERN(zIndexPattern, "^(?:Z[0-7]|[a-zA-Z]+[0-9]+Z[0-7])$", kExact)
VOCABULARY_PATTERN(varIdOperandPattern, "^#[0-9]{1,3}$", kExact)
VOCABULARY_PATTERN(varIdElementPattern, "^#\\d+\\[\\d+\\](\\.\\d+)?$", kExact)
VOCABULARY_PATTERN(labelPattern, "^P[0-9]{1,3}$", kExact)
VOCABULARY_PATTERN(basedIntegerPattern, ".*(?:^|#)(2|8|10|16)#([0-9A-F_]+)$", kExact)
VOCABULARY_PATTERN(durationPattern,
                   "^(T|TIME)#-?([0-9]+(\\.[0-9]+)?(ms|us|ns|d|h|m|s)(_?[0-9]+(\\.[0-9]+)?(ms|us|ns|d|h|m|s))*)$",
                   kAnyCase)
VOCABULARY_PATTERN(signedDurationPattern, "^(T|TIME)#(-?)(.*)$", kAnyCase)
VOCABULARY_PATTERN(durationPartPattern, "([0-9]+(\\.[0-9]+)?)(ms|us|ns|d|h|m|s)", kAnyCase)
VOCABULARY_PATTERN(clockSeparatorPattern, "[:.]", kExact)
VOCABULARY_PATTERN(timeOfDayPattern,
                   "^((TOD|TIME_OF_DAY)#)?([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]{1,3})?$", kAnyCase)
VOCABULARY_PATTERN(timeOfDayPrefixPattern, "^(TOD|TIME_OF_DAY)#", kAnyCase)
VOCABULARY_PATTERN(clockTimePattern, "^([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]{1,3})?$", kExact)
VOCABULARY_PATTERN(timeOfDayToTheMillisecondPattern,
                   "^((TOD|TIME_OF_DAY)#)?([01]?[0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9](\\.[0-9]{3})?$", kAnyCase)

#undef VOCABULARY_PATTERN

} // namespace PlcVocabulary
