/*
 * Builds the lookup tables that the translators read: comparisons, bit sizes, built-in types and
 * index registers. The functions in the unnamed namespace fill one constant map each while the
 * library loads, and the public functions at the end return references to those maps, so a lookup
 * copies nothing. Comparisons and bit sizes are copied out of the PLC model's tables, while the
 * patterns and load mnemonics are passed straight through. The type catalogue needs the bit sizes,
 * which it reads through the same public function as outside callers.
 */
#include "QuillonTables.h"

#include <quillon/codewords/CodeWords.h>

#include <plcmodel/PlcVocabulary.h>

namespace {

// The 16- and 32-bit comparisons to their relation; the real ones are not in it.
std::map<QString, QString> makeComparisonTable()
{
    std::map<QString, QString> table;
    // emplace keeps the first relation where a mnemonic comes twice.
    for (const PlcVocabulary::ComparisonMnemonic &c : PlcVocabulary::comparisonMnemonics()) {
        if (c.width != PlcVocabulary::ComparisonMnemonic::Real)
            table.emplace(c.mnemonic, c.relation);
    }
    return table;
}

std::map<int, int> makeBitSizeTable()
{
    const QMap<qint32, qint32> &sizes = kindSizeTable();
    std::map<int, int> table;
    for (auto it = sizes.begin(); it != sizes.end(); ++it)
        table.emplace(it.key(), it.value());
    return table;
}

PLC_DataType elementaryType(int kind)
{
    PLC_DataType type(kind);
    // The table's size wins over the one the type was built with. A kind absent from the table
    // counts as 0 bits, and 0 passes the test below, so such a type ends with size 0.
    const auto it = typeBitSizeTable().find(kind);
    const int bits = it == typeBitSizeTable().end() ? 0 : it->second;
    // setByteSize() takes whole bytes, so a size such as 1 bit is left as the constructor set it
    // (1 % 8 is 1).
    if (type.bitSize() != bits && bits % 8 == 0)
        type.setByteSize(bits / 8);
    return type;
}

PLC_EnumValueList numberedMembers(const QString &prefix)
{
    PLC_EnumValueList members;
    // Names count from 1 and values from 0: with the prefix Axis, Axis1 is 0 and Axis255 is 254.
    for (int n = 1; n <= 255; ++n)
        members.append({prefix + QString::number(n), n - 1});
    return members;
}

std::map<int, PLC_DataType> makeBuiltinCatalogue()
{
    namespace K = PLC_TypeKind;
    // Catalogue index to kind code. Index 0 must stay: builtinTypeByKind() falls back on it with
    // at(0), which throws where the key is absent.
    const std::pair<int, int> elementary[] = {
        {0, K::Invalid}, {1, K::Const}, {2, K::Bool}, {3, K::Byte}, {4, K::Sint}, {5, K::Usint},
        {6, K::Int}, {7, K::Uint}, {8, K::Dint}, {9, K::Udint}, {10, K::Word}, {11, K::Dword},
        {12, K::Lword}, {13, K::Lint}, {14, K::Ulint}, {15, K::Time}, {16, K::Date}, {17, K::Tod},
        {18, K::Dt}, {19, K::Real}, {20, K::Lreal}, {21, K::Bcd}, {23, K::String}, {24, K::POperand},
        {25, K::Kn},
    };
    std::map<int, PLC_DataType> catalogue;
    for (const auto &entry : elementary)
        catalogue.emplace(entry.first, elementaryType(entry.second));
    catalogue.emplace(256, PLC_DataType(QStringLiteral("AXIS_REF"), numberedMembers(QStringLiteral("Axis"))));
    catalogue.emplace(257, PLC_DataType(QStringLiteral("HSC_REF"), numberedMembers(QStringLiteral("Hsc"))));
    const PLC_DataType boolType = elementaryType(K::Bool);
    const PLC_DataType dword = elementaryType(K::Dword);
    catalogue.emplace(4096, PLC_DataType(QStringLiteral("T_32Bit"),
                                         PLC_NamedTypeList{{QStringLiteral("En"), boolType},
                                                           {QStringLiteral("Out"), boolType},
                                                           {QStringLiteral("SV"), dword},
                                                           {QStringLiteral("CV"), dword}},
                                         K::Struct, true));
    catalogue.emplace(4098, PLC_DataType(QStringLiteral("C_32Bit"),
                                         PLC_NamedTypeList{{QStringLiteral("En"), boolType},
                                                           {QStringLiteral("Out"), boolType},
                                                           {QStringLiteral("CV"), dword}},
                                         K::Struct, true));
    return catalogue;
}

std::map<QString, std::pair<int, int>> makeIndexRegisterMap(QChar reg, int firstRegister, int offset)
{
    using namespace CodeWord;
    std::map<QString, std::pair<int, int>> map;
    for (int k = 0; k < 8; ++k) {
        // Register 0 lies apart from the other seven. The words carry the byte address, twice the
        // register number, low byte first: Z0 is register 8028, byte address 16056 = 0x3EB8, so
        // the words are 0x86B8 and 0x863E.
        const int d = k == 0 ? firstRegister : 8180 + 2 * k + offset;
        const int a = 2 * d;
        map.emplace(QString(reg) + QString::number(k), std::make_pair(word(TagReg, a), word(TagReg, a >> 8)));
    }
    return map;
}

// Built in this order: the bit sizes before any type made from a kind code.
const std::map<int, int> bitSizes = makeBitSizeTable();
const std::map<QString, QString> comparisons = makeComparisonTable();
const std::map<int, PLC_DataType> builtins = makeBuiltinCatalogue();
// The offsets interleave the two sets: Z1 is register 8182 and V1 is 8183, Z2 is 8184 and V2 is
// 8185.
const std::map<QString, std::pair<int, int>> vRegisters = makeIndexRegisterMap(QLatin1Char('V'), 8029, 1);
const std::map<QString, std::pair<int, int>> zRegisters = makeIndexRegisterMap(QLatin1Char('Z'), 8028, 0);

} // namespace

// A static initialiser in another translation unit may run before these maps are constructed, so
// call the functions after loading.
const std::map<QString, QString> &comparisonOperatorTable() { return comparisons; }
const QStringList &loadMnemonicList() { return PlcVocabulary::contactStartMnemonics(); }
const std::map<int, int> &typeBitSizeTable() { return bitSizes; }
const std::map<int, PLC_DataType> &builtinTypeCatalogue() { return builtins; }
const std::map<QString, std::pair<int, int>> &vRegisterCodeMap() { return vRegisters; }
const std::map<QString, std::pair<int, int>> &zRegisterCodeMap() { return zRegisters; }
const QRegularExpression &vIndexedPattern() { return PlcVocabulary::vIndexPattern(); }
const QRegularExpression &zIndexedPattern() { return PlcVocabulary::zIndexPattern(); }
const QRegularExpression &radixLiteralPattern() { return PlcVocabulary::basedIntegerPattern(); }
const QRegularExpression &fbVariablePattern() { return PlcVocabulary::varIdOperandPattern(); }

const PLC_DataType &builtinTypeByKind(int kind)
{
    // The map runs by ascending index, so of several entries with one kind the lowest index wins.
    for (const auto &entry : builtins) {
        if (entry.second.kind() == kind)
            return entry.second;
    }
    return builtins.at(0);
}
