// The ST operators on variables of one elementary type, compiled against the installed
// catalogue: each must find an overload of its own type, so the IL converts nothing and
// the build warns about nothing, and the program must assemble and compute in that type.
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <quillon/IL_compiled.h>
#include <plcmodel/PLC.h>
#include <vm/tests/VmFixture.h>

#include <cstring>
#include <string>

namespace {

// The signed types divide with the machine's signed quotient; the catalogue has no unsigned
// division, so unsigned DIV and MOD go through DINT and have tables of their own below. REAL
// has no MOD. NEG stands for the unary minus.
const char *const kTypes[] = {"INT", "UINT", "DINT", "UDINT", "SINT", "USINT", "WORD", "DWORD", "BYTE", "REAL"};
const char *const kOperators[] = {"+", "-", "*", "/", "MOD", "=", "<>", "<", ">", "<=", ">=", "NEG"};

bool isComparison(const QString &op)
{
    return op.contains(QLatin1Char('<')) || op.contains(QLatin1Char('>')) || op == QLatin1String("=");
}

bool isSignedDivisionOnly(const QString &op) { return op == QLatin1String("/") || op == QLatin1String("MOD"); }

bool hasSignedQuotient(const QString &type)
{
    return type == QLatin1String("INT") || type == QLatin1String("DINT") || type == QLatin1String("SINT") ||
           type == QLatin1String("REAL");
}

struct OperatorCase
{
    QString type;
    QString op;
};

std::vector<OperatorCase> operatorCases()
{
    std::vector<OperatorCase> cases;
    for (const char *type : kTypes) {
        for (const char *op : kOperators) {
            const OperatorCase c{QLatin1String(type), QLatin1String(op)};
            if (isSignedDivisionOnly(c.op) && !hasSignedQuotient(c.type))
                continue;
            if (c.op == QLatin1String("MOD") && c.type == QLatin1String("REAL"))
                continue;
            cases.push_back(c);
        }
    }
    return cases;
}

// Wide enough for DINT and REAL; BYTE and SINT take the low byte of their word.
QString declarations(const QString &type)
{
    return QStringLiteral("VAR_GLOBAL a : %1 AT %D0; b : %1 AT %D2; c : %1 AT %D4; sum : %1 AT %D6; "
                          "dif : %1 AT %D8; prd : %1 AT %D10; rem : %1 AT %D12; x : BOOL AT %M0; y : BOOL AT %M1; "
                          "END_VAR")
        .arg(type);
}

// LD SM0 ahead of the block's code, labels resolved, assembled; empty on failure with the
// reason in error.
QByteArray assemble(PLC *plc, const QString &ilText, QString *error)
{
    QString resolved;
    if (!ILLabelResolver::resolve(plc, QStringLiteral("LD SM0\r") + ilText + QStringLiteral("\rEND"), &resolved,
                                  error))
        return {};
    QByteArray bytes;
    IL_compiled assembler(plc, resolved, bytes, false);
    if (!assembler.succeeded()) {
        *error = assembler.errorText() + QLatin1Char('\n') + QString(resolved).replace('\r', '\n');
        return {};
    }
    return bytes;
}

void PrintTo(const OperatorCase &c, std::ostream *os) { *os << c.type.toStdString() << ' ' << c.op.toStdString(); }

class TypedOperators : public CatalogueTest, public ::testing::WithParamInterface<OperatorCase> {};

TEST_P(TypedOperators, CompileWithoutConversionOrWarningAndAssemble)
{
    const OperatorCase &c = GetParam();
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(declarations(c.type), plc.get());
    const QString code = c.op == QLatin1String("NEG")
        ? QStringLiteral("a := -b;")
        : QStringLiteral("%1 := b %2 c;").arg(isComparison(c.op) ? "x" : "a", c.op);
    ASSERT_TRUE(st.compile(code)) << st.errors.join('\n').toStdString();

    EXPECT_FALSE(st.il.contains(QLatin1String("ANYTO"))) << st.il.toStdString();
    EXPECT_TRUE(st.messages.filter(QLatin1String("warning"), Qt::CaseInsensitive).isEmpty())
        << st.messages.join('\n').toStdString();
    QString error;
    EXPECT_FALSE(assemble(plc.get(), st.ilText, &error).isEmpty()) << error.toStdString();
}

std::string caseName(const ::testing::TestParamInfo<OperatorCase> &info)
{
    static const QHash<QString, QString> names{{"+", "add"}, {"-", "sub"},  {"*", "mul"}, {"/", "div"},
                                               {"MOD", "mod"}, {"=", "eq"}, {"<>", "ne"}, {"<", "lt"},
                                               {">", "gt"}, {"<=", "le"},  {">=", "ge"},
                                               {"NEG", "neg"}};
    return (info.param.type + QLatin1Char('_') + names.value(info.param.op)).toStdString();
}

INSTANTIATE_TEST_SUITE_P(St, TypedOperators, ::testing::ValuesIn(operatorCases()), caseName);

// Every operator on the values b and c, run once: the results show the type's width and
// signedness (a signed quotient, an unsigned comparison, a wrapped product).
struct RunCase
{
    const char *type;
    const char *b;
    const char *c;
    qint64 sum, difference, product, quotient, remainder;
    bool less, greaterOrEqual;
};

class OperatorsOnVm : public VmFixture
{
protected:
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }

    qint64 read(const QString &type, int reg) const
    {
        if (type == QLatin1String("DINT"))
            return d32(reg);
        if (type == QLatin1String("UDINT") || type == QLatin1String("DWORD"))
            return quint32(d32(reg));
        if (type == QLatin1String("UINT") || type == QLatin1String("WORD"))
            return d(reg);
        if (type == QLatin1String("USINT") || type == QLatin1String("BYTE"))
            return d(reg) & 0xFF;
        if (type == QLatin1String("SINT"))
            return qint8(d(reg) & 0xFF);
        return qint16(d(reg));
    }

    // The code run once after LD SM0.
    void run(PLC *plc, const QString &ilText)
    {
        QString error;
        const QByteArray bytes = assemble(plc, ilText, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        Asm::Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);
        scan();
    }
};

class TypedOperatorsOnVm : public OperatorsOnVm, public ::testing::WithParamInterface<RunCase> {};

TEST_P(TypedOperatorsOnVm, ComputeInTheOperandType)
{
    const RunCase &c = GetParam();
    const QString type = QLatin1String(c.type);
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(declarations(type), plc.get());
    QString code = QStringLiteral("b := %1; c := %2; sum := b + c; dif := b - c; prd := b * c; "
                                  "x := b < c; y := b >= c;")
                       .arg(QLatin1String(c.b), QLatin1String(c.c));
    code += QStringLiteral(" a := b / c; rem := b MOD c;");
    ASSERT_TRUE(st.compile(code)) << st.errors.join('\n').toStdString();
    run(plc.get(), st.ilText);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(read(type, 6), c.sum);
    EXPECT_EQ(read(type, 8), c.difference);
    EXPECT_EQ(read(type, 10), c.product);
    EXPECT_EQ(read(type, 0), c.quotient);
    EXPECT_EQ(read(type, 12), c.remainder);
    EXPECT_EQ(bit(Asm::M(0)), c.less);
    EXPECT_EQ(bit(Asm::M(1)), c.greaterOrEqual);
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(St, TypedOperatorsOnVm, ::testing::Values(
    RunCase{"INT", "-7", "2", -5, -9, -14, -3, -1, true, false},
    RunCase{"SINT", "-7", "2", -5, -9, -14, -3, -1, true, false},
    RunCase{"DINT", "-100000", "3", -99997, -100003, -300000, -33333, -1, true, false},
    // Above the signed range: a signed comparison would call b the smaller, a signed quotient
    // would be negative.
    RunCase{"UINT", "40000", "20000", 60000, 20000, 2048, 2, 0, false, true},
    RunCase{"WORD", "40000", "3", 40003, 39997, 54464, 13333, 1, false, true},
    RunCase{"USINT", "200", "3", 203, 197, 88, 66, 2, false, true},
    RunCase{"BYTE", "255", "16", 15, 239, 240, 15, 15, false, true},
    RunCase{"UDINT", "3000000000", "1", 3000000001, 2999999999, 3000000000, 3000000000, 0, false, true}),
    [](const auto &info) { return std::string(info.param.type); });

// Division by a variable and by a constant: the 8- and 16-bit unsigned types divide exactly
// through DINT, the 32-bit ones through the machine's signed divide of half the dividend; all
// of them silently.
struct DivisionCase
{
    const char *type;
    const char *b;
    qint64 quotient, remainder;  // of b by 7
};

class UnsignedDivisionOnVm : public OperatorsOnVm, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(UnsignedDivisionOnVm, DividesWithoutSignOrWarns)
{
    const DivisionCase &c = GetParam();
    const QString type = QLatin1String(c.type);
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(declarations(type), plc.get());
    ASSERT_TRUE(st.compile(QStringLiteral("b := %1; c := 7; a := b / c; rem := b MOD 7;").arg(QLatin1String(c.b))))
        << st.errors.join('\n').toStdString();

    EXPECT_TRUE(st.messages.filter(QLatin1String("warning"), Qt::CaseInsensitive).isEmpty())
        << st.messages.join('\n').toStdString();
    run(plc.get(), st.ilText);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(read(type, 0), c.quotient);
    EXPECT_EQ(read(type, 12), c.remainder);
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(St, UnsignedDivisionOnVm, ::testing::Values(
    DivisionCase{"USINT", "200", 28, 4},
    DivisionCase{"BYTE", "250", 35, 5},
    DivisionCase{"UINT", "40000", 5714, 2},
    DivisionCase{"WORD", "65535", 9362, 1},
    DivisionCase{"UDINT", "3000000000", 428571428, 4},
    DivisionCase{"DWORD", "3000000000", 428571428, 4}),
    [](const auto &info) { return std::string(info.param.type); });

// The unary minus of a variable, with no warning: REAL keeps its fraction.
struct NegationCase
{
    const char *type;
    const char *value;
    double negated;
};

class NegationOnVm : public OperatorsOnVm, public ::testing::WithParamInterface<NegationCase> {};

TEST_P(NegationOnVm, NegatesInTheOperandType)
{
    const NegationCase &c = GetParam();
    const QString type = QLatin1String(c.type);
    const std::unique_ptr<PLC> plc = StCompile::installedPlc();
    StCompile st(declarations(type), plc.get());
    ASSERT_TRUE(st.compile(QStringLiteral("b := %1; a := -b;").arg(QLatin1String(c.value))))
        << st.errors.join('\n').toStdString();
    EXPECT_TRUE(st.messages.filter(QLatin1String("warning"), Qt::CaseInsensitive).isEmpty())
        << st.messages.join('\n').toStdString();
    run(plc.get(), st.ilText);
    ASSERT_FALSE(HasFatalFailure());

    if (type == QLatin1String("REAL")) {
        const quint32 bits = quint32(d32(0));
        float result = 0;
        std::memcpy(&result, &bits, sizeof result);
        EXPECT_EQ(double(result), c.negated);
    } else {
        EXPECT_EQ(read(type, 0), qint64(c.negated));
    }
    expectNoError();
}

INSTANTIATE_TEST_SUITE_P(St, NegationOnVm, ::testing::Values(
    NegationCase{"REAL", "1.5", -1.5},
    NegationCase{"REAL", "-0.25", 0.25},
    NegationCase{"INT", "-7", 7},
    NegationCase{"DINT", "100000", -100000}),
    [](const ::testing::TestParamInfo<NegationCase> &info) {
        return std::string(info.param.type) + "_" + std::to_string(info.index);
    });

} // namespace
