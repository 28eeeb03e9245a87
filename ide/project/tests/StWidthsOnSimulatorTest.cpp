// Structured Text that computes in the widths of its types, typed into the real editors, built by
// the IDE's build and run by "Start simulation" on the real QuorvantisSIM; every value is read
// back from the simulated PLC and compared with the same computation done here in plain C++: FOR
// loops of every integer counter type and step, shifts and rotations of constants, comparisons of
// mixed types, and indexes far past their arrays.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"
#include "UserStructureType.h"

#include <online/debug/tests/LadderNetworks.h>
#include <st/tests/reference/IecEvaluation.h>
#include <st/tests/reference/ReferenceGenerator.h>
#include <st/editor/TreeSitterParser.h>
#include <st/forms/StEditor.h>

#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>

#include <PrintQt.h>

#include <QRegularExpression>

#include <map>

namespace {

struct IntegerType
{
    const char *name;
    qint64 low;
    qint64 high;
};

const IntegerType kIntegerTypes[] = {
    {"SINT", -128, 127},           {"USINT", 0, 255},           {"BYTE", 0, 255},
    {"INT", -32768, 32767},        {"UINT", 0, 65535},          {"WORD", 0, 65535},
    {"DINT", -2147483648LL, 2147483647LL}, {"UDINT", 0, 4294967295LL}, {"DWORD", 0, 4294967295LL},
};

// A constant of the type; a negative one as the plain number, which the editor takes.
QString typed(const IntegerType &type, qint64 value)
{
    return value < 0 ? QString::number(value) : QStringLiteral("%1#%2").arg(QLatin1String(type.name)).arg(value);
}

// What FOR does, counted here: the passes from `from` to `to`, and the counter's value after them.
int passes(qint64 from, qint64 to, qint64 step, qint64 *after = nullptr)
{
    int count = 0;
    qint64 value = from;
    for (; step > 0 ? value <= to : value >= to; value += step)
        ++count;
    if (after)
        *after = value;
    return count;
}

// D<reg> := 1 where the condition holds on the PLC, 2 where it does not.
QString flagInto(int reg, const QString &condition)
{
    return QStringLiteral("IF %1 THEN D%2 := 1; ELSE D%2 := 2; END_IF;\n").arg(condition).arg(reg);
}

class StWidthsOnSimulator : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // The block Calc with `declarations` and `body`, called from Main, started on the simulated
    // PLC; true once the D registers of `expected` hold their values. The registers that differ
    // when the wait ends are in *wrong, the build's lines and the boxes shown in *shown. A block
    // Part<n> (n counts the runs) of its own declarations and body, a function of an INT result
    // or a function block, is there for Calc to call when `part` is given.
    struct Part
    {
        QString declarations;
        QString body;
        bool function;
        bool declarationsRefused = false;
        // A function block Wrap<n> of these, for Calc to call, when given.
        QString wrapperDeclarations = QString();
        QString wrapperBody = QString();
        // The functions the part calls.
        std::vector<ReferenceFunction> functions = {};
    };
    bool runs(const QString &declarations, const QString &body, const std::map<int, qint16> &expected,
              QStringList *wrong, QStringList *shown, int *errorCode = nullptr, const Part *part = nullptr)
    {
        IdeSimulator sim;
        PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_%1").arg(plcs++));
        StandInMainWindow window(project.get());
        if (part) {
            ProgramEditorFrame *frame =
                addBlock(part->function ? plc->getFCs() : plc->getFBs(), QStringLiteral("Part%1").arg(plcs), 1);
            if (!frame)
                return false;
            if (part->function)
                dynamic_cast<StEditor *>(frame->editor())->setReturnType(PLC_TypeKind::Int);
            const bool typed = part->declarationsRefused ? !typeStBlock(frame, part->declarations, part->body)
                                                         : writeStBlock(frame, part->declarations, part->body);
            if (!typed)
                return false;
            for (const ReferenceFunction &f : part->functions) {
                ProgramEditorFrame *called = addBlock(plc->getFCs(), f.name, 1);
                if (!called)
                    return false;
                dynamic_cast<StEditor *>(called->editor())->setReturnType(findTypeByName(iec::name(f.result)).kind());
                if (!writeStBlock(called, f.declarations, f.body))
                    return false;
            }
            if (!part->wrapperBody.isEmpty()) {
                ProgramEditorFrame *wrapper = addBlock(plc->getFBs(), QStringLiteral("Wrap%1").arg(plcs), 1);
                if (!wrapper || !writeStBlock(wrapper, part->wrapperDeclarations, part->wrapperBody))
                    return false;
            }
        }
        ProgramEditorFrame *calc = addBlock(plc->getFBs(), QStringLiteral("Calc"), 1);
        if (!calc || !writeStFunctionBlockCalledFromMain(calc, plc->mainFrame(), 0, body, declarations))
            return false;
        {
            BuildMessageCapture capture(shown, nullptr);
            ModalAnswerer answerer;
            QString error;
            const bool started = plc->startVirUvuulation(&error);
            *shown << answerer.texts << error;
            if (!started)
                return false;
        }
        std::vector<std::unique_ptr<WatchFrame>> watches;
        std::map<int, PLC_VAR_PTR> read;
        for (const auto &[reg, value] : expected) {
            read[reg] = reader(plc, QStringLiteral("D%1").arg(reg).toLatin1().constData(), PLC_TypeKind::Int);
            watches.push_back(std::make_unique<WatchFrame>(plc, read[reg]));
            window.open.append(watches.back().get());
        }
        const PLC_VAR_PTR code = reader(plc, "SD67", PLC_TypeKind::Int);
        WatchFrame watchCode(plc, code);
        window.open.append(&watchCode);
        auto mismatches = [&] {
            QStringList differ;
            for (const auto &[reg, value] : expected) {
                if (wordValue(read[reg]) != value)
                    differ << QStringLiteral("D%1 = %2, not %3").arg(reg).arg(wordValue(read[reg])).arg(value);
            }
            return differ;
        };
        const bool held = waitUntil([&] {
            return mismatches().isEmpty() && (!errorCode || wordOf(code) == *errorCode);
        });
        *wrong = mismatches();
        if (errorCode && wordOf(code) != *errorCode)
            *wrong << QStringLiteral("SD67 = %1, not %2").arg(wordOf(code)).arg(*errorCode);
        window.open.clear();
        plc->onPLCCloseConnest(false);
        return held;
    }

    // Each case's statement after `setup`, in the one body of Calc, and D200 onwards set to 1
    // where the case's check holds on the PLC afterwards: all of them hold.
    struct CheckCase
    {
        const char *statement;
        const char *check;
    };
    template <typename Cases>
    void expectEachHolds(const QString &declarations, const QString &setup, const Cases &cases)
    {
        QString body = QStringLiteral("b := a;\n");
        std::map<int, qint16> expected;
        int reg = 200;
        for (const CheckCase &c : cases) {
            body += setup + QStringLiteral("%1\n").arg(QLatin1String(c.statement));
            body += flagInto(reg, QLatin1String(c.check));
            expected[reg++] = 1;
        }
        QStringList wrong;
        QStringList shown;
        EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
    }

    int plcs = 0;
};

} // namespace

// FOR loops with a counter of every integer type and the steps 1, 2, 3, -1, -2 and -3: a short
// loop between constants (its passes and the counter's value after it), a loop to the highest or
// lowest value of the type between variables and between constants, and a loop of one pass
// from the type's end. Each loop counts its passes; a guard stops a loop that would run on.
TEST_F(StWidthsOnSimulator, ForLoopsOfEveryCounterTypeEndAsDue)
{
    const qint64 steps[] = {1, 2, 3, -1, -2, -3};
    // Two blocks, each within the PLC's code buffer.
    const std::vector<std::vector<IntegerType>> blocks = {
        {std::begin(kIntegerTypes), std::begin(kIntegerTypes) + 5},
        {std::begin(kIntegerTypes) + 5, std::end(kIntegerTypes)}};
    for (const std::vector<IntegerType> &types : blocks) {
        QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    n : INT;\n");
        QString body = QStringLiteral("b := a;\n");
        std::map<int, qint16> expected;
        int reg = 200;
        for (const IntegerType &type : types) {
            SCOPED_TRACE(type.name);
            const QString k = QStringLiteral("k_%1").arg(QLatin1String(type.name));
            const QString from = QStringLiteral("from_%1").arg(QLatin1String(type.name));
            const QString to = QStringLiteral("to_%1").arg(QLatin1String(type.name));
            declarations += QStringLiteral("    %1 : %4;\n    %2 : %4;\n    %3 : %4;\n")
                                .arg(k, from, to, QLatin1String(type.name));
            for (const qint64 step : steps) {
                const bool up = step > 0;
                auto loop = [&](const QString &first, const QString &last) {
                    return QStringLiteral("n := 0; FOR %1 := %2 TO %3 BY %4 DO n := n + 1; IF n > 100 THEN EXIT; "
                                          "END_IF; END_FOR;\n")
                        .arg(k, first, last)
                        .arg(step);
                };
                // Between constants, away from the type's ends.
                const qint64 shortFrom = up ? 1 : 5;
                const qint64 shortTo = 3;
                qint64 after = 0;
                body += loop(typed(type, shortFrom), typed(type, shortTo));
                body += QStringLiteral("D%1 := n;\n").arg(reg);
                expected[reg++] = qint16(passes(shortFrom, shortTo, step, &after));
                body += flagInto(reg, QStringLiteral("%1 = %2").arg(k, typed(type, after)));
                expected[reg++] = 1;
                // To the type's end, between variables and between constants.
                const qint64 endFrom = up ? type.high - 7 : type.low + 7;
                const qint64 end = up ? type.high : type.low;
                body += QStringLiteral("%1 := %2; %3 := %4;\n").arg(from, typed(type, endFrom), to, typed(type, end));
                body += loop(from, to) + QStringLiteral("D%1 := n;\n").arg(reg);
                expected[reg++] = qint16(passes(endFrom, end, step));
                body += loop(typed(type, endFrom), typed(type, end)) + QStringLiteral("D%1 := n;\n").arg(reg);
                expected[reg++] = qint16(passes(endFrom, end, step));
                // One pass, from the type's end to itself.
                const qint64 edge = up ? type.low : type.high;
                body += QStringLiteral("%1 := %2;\n").arg(to, typed(type, edge));
                body += loop(to, to) + QStringLiteral("D%1 := n;\n").arg(reg);
                expected[reg++] = qint16(passes(edge, edge, step));
            }
        }
        declarations += QStringLiteral("END_VAR");
        QStringList wrong;
        QStringList shown;
        EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
    }
}

namespace {

// A value of the type as ST that every type takes: the lowest DINT has no literal of its own.
QString valueText(qint64 value)
{
    return value < 0 ? QStringLiteral("(%1 - 1)").arg(value + 1) : QString::number(value);
}

struct CounterCase
{
    const char *block;  // CTU, CTD or CTUD
    IntegerType type;
    qint64 pv;
    int edges;          // rising edges of CU (CTU, CTUD) or CD (CTD), after a load for CTD and CTUD
};

// What the counter holds after the edges, counted here: CV stops at the ends of its type.
qint64 countedValue(const CounterCase &c)
{
    if (QLatin1String(c.block) == QLatin1String("CTU"))
        return std::min<qint64>(c.edges, c.type.high);
    if (QLatin1String(c.block) == QLatin1String("CTD"))
        return std::max<qint64>(c.pv - c.edges, c.type.low);
    return std::min<qint64>(c.pv + c.edges, c.type.high);
}

} // namespace

// Every overload of CTU, CTD and CTUD counts in the width of its PV and CV, up to the ends of
// that width: the counts are driven by calls in one scan, CV and Q are read back as flags.
TEST_F(StWidthsOnSimulator, CountersOfEveryOverloadCountInTheirWidth)
{
    const IntegerType INT = kIntegerTypes[3], UINT = kIntegerTypes[4], DINT = kIntegerTypes[6],
                      UDINT = kIntegerTypes[7];
    const CounterCase cases[] = {
        {"CTU", INT, 5, 7},           {"CTU", UINT, 40000, 3},          {"CTU", DINT, 70000, 70000},
        {"CTU", UDINT, 70001, 70000}, {"CTD", INT, -32767, 3},          {"CTD", UINT, 65535, 2},
        {"CTD", DINT, -2147483647, 3}, {"CTD", UDINT, 4294967295LL, 2}, {"CTD", UDINT, 1, 3},
        {"CTUD", INT, 32766, 3},      {"CTUD", DINT, 2147483646, 3},
    };
    QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    done : BOOL;\n    k : DINT;\n");
    QString body = QStringLiteral("b := a;\nIF NOT done THEN\ndone := TRUE;\n");
    QString flags;
    std::map<int, qint16> expected;
    int reg = 200;
    int n = 0;
    for (const CounterCase &c : cases) {
        ++n;
        const QString block = QLatin1String(c.block);
        const QString type = QLatin1String(c.type.name);
        declarations += QStringLiteral("    c%1 : %2;\n    pv%1 : %3;\n    cv%1 : %3;\n    want%1 : %3;\n    q%1 : BOOL;\n")
                            .arg(n)
                            .arg(block, type);
        body += QStringLiteral("pv%1 := %2;\nwant%1 := %3;\n").arg(n).arg(valueText(c.pv), valueText(countedValue(c)));
        // The call with the clock input given, a load where the block has one.
        auto call = [&](bool clock, bool load) {
            const QString on = clock ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            const QString ld = load ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            if (block == QLatin1String("CTU"))
                return QStringLiteral("c%1(CU := %2, R := FALSE, PV := pv%1, Q => q%1, CV => cv%1);").arg(n).arg(on);
            if (block == QLatin1String("CTD"))
                return QStringLiteral("c%1(CD := %2, LD := %3, PV := pv%1, Q => q%1, CV => cv%1);").arg(n).arg(on, ld);
            return QStringLiteral("c%1(CU := %2, CD := FALSE, R := FALSE, LD := %3, PV := pv%1, QU => q%1, CV => cv%1);")
                .arg(n)
                .arg(on, ld);
        };
        body += call(false, true) + QLatin1Char('\n');
        body += QStringLiteral("FOR k := 1 TO %1 DO\n%2\n%3\nEND_FOR;\n").arg(c.edges).arg(call(true, false), call(false, false));
        const qint64 cv = countedValue(c);
        const bool q = block == QLatin1String("CTD") ? cv <= 0 : cv >= c.pv;
        flags += flagInto(reg, QStringLiteral("cv%1 = want%1").arg(n));
        expected[reg++] = 1;
        flags += flagInto(reg, QStringLiteral("q%1").arg(n));
        expected[reg++] = q ? 1 : 2;
    }
    declarations += QStringLiteral("END_VAR");
    body += QStringLiteral("END_IF;\n") + flags;
    QStringList wrong;
    QStringList shown;
    int noError = 0;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown, &noError)) << (wrong + shown).join('\n').toStdString();
}

// One instance holds its values in one width: calls of two overloads of other widths are refused
// at build, naming the instance.
TEST_F(StWidthsOnSimulator, CounterCalledInTwoWidthsIsRefused)
{
    const QString declarations =
        kFb1Declarations + QStringLiteral("\nVAR\n    c : CTU;\n    i : INT;\n    d : DINT;\nEND_VAR");
    const QString body = QStringLiteral("b := a;\nc(CU := TRUE, R := FALSE, PV := i, CV => i);\n"
                                        "c(CU := FALSE, R := FALSE, PV := d, CV => d);\n");
    QStringList wrong;
    QStringList shown;
    EXPECT_FALSE(runs(declarations, body, {{200, 1}}, &wrong, &shown));
    EXPECT_TRUE(shown.join('\n').contains(QStringLiteral("The instance c is called in two overloads")))
        << shown.join('\n').toStdString();
}

namespace {

// A shift or rotation of `value` by n within `bits` bits.
quint64 shifted(const QString &name, quint64 value, int n, int bits)
{
    const quint64 mask = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
    value &= mask;
    if (name == QLatin1String("SHL"))
        return n >= bits ? 0 : (value << n) & mask;
    if (name == QLatin1String("SHR"))
        return n >= bits ? 0 : value >> n;
    const int left = name == QLatin1String("ROL") ? n % bits : (bits - n % bits) % bits;
    return left == 0 ? value : ((value << left) | (value >> (bits - left))) & mask;
}

int bitsOf(const QString &type)
{
    return type == QLatin1String("BYTE") ? 8 : type == QLatin1String("WORD") ? 16 : 32;
}

} // namespace

// Shifts and rotations of constants and NOT of a constant, assigned to BYTE, WORD and DWORD
// variables: an untyped constant has the type of its target, a typed one its own; with the
// count a constant and a variable.
TEST_F(StWidthsOnSimulator, BitOperationsOfConstantsWorkInTheWidthOfTheirType)
{
    struct Case
    {
        const char *target;
        const char *name;
        const char *operand;  // as written
        quint64 value;        // its value
        int count;
        int bits = 0;         // the operand's own width when typed
    };
    const Case cases[] = {
        {"WORD", "SHL", "16#1", 1, 13},        {"WORD", "ROL", "16#1", 1, 9},
        {"DWORD", "SHL", "16#FFFF", 0xFFFF, 4}, {"WORD", "SHL", "WORD#16#1", 1, 13, 16},
        {"DWORD", "SHL", "WORD#16#1", 1, 20, 16}, {"BYTE", "ROL", "16#81", 0x81, 1},
        {"DWORD", "ROR", "16#1", 1, 1},        {"WORD", "SHR", "16#8000", 0x8000, 15},
        {"BYTE", "SHL", "16#1", 1, 9},         {"DWORD", "ROL", "16#80000000", 0x80000000, 1},
        {"WORD", "ROR", "16#3", 3, 1},         {"DWORD", "SHL", "1", 1, 31},
    };
    QString declarations = kFb1Declarations
                           + QStringLiteral("\nVAR\n    rb : BYTE;\n    rw : WORD;\n    rd : DWORD;\n"
                                            "    count : INT;\nEND_VAR");
    QString body = QStringLiteral("b := a;\n");
    std::map<int, qint16> expected;
    int reg = 200;
    auto result = [](const QString &type) {
        return type == QLatin1String("BYTE") ? QStringLiteral("rb")
               : type == QLatin1String("WORD") ? QStringLiteral("rw")
                                               : QStringLiteral("rd");
    };
    for (const Case &c : cases) {
        const QString target = QLatin1String(c.target);
        const int bits = bitsOf(target);
        const quint64 own = shifted(QLatin1String(c.name), c.value, c.count, c.bits ? c.bits : bits);
        const quint64 due = own & ((quint64(1) << bits) - 1);
        for (const bool variableCount : {false, true}) {
            const QString count = variableCount ? QStringLiteral("count") : QString::number(c.count);
            if (variableCount)
                body += QStringLiteral("count := %1;\n").arg(c.count);
            body += QStringLiteral("%1 := %2(%3, %4);\n").arg(result(target), QLatin1String(c.name),
                                                                QLatin1String(c.operand), count);
            body += flagInto(reg, QStringLiteral("%1 = %2#%3").arg(result(target), target).arg(due));
            expected[reg++] = 1;
        }
    }
    const std::pair<const char *, quint64> complements[] = {
        {"WORD", 0xFFFE}, {"BYTE", 0xFE}, {"DWORD", 0xFFFFFFFE}};
    for (const auto &[target, due] : complements) {
        body += QStringLiteral("%1 := NOT 16#1;\n").arg(result(QLatin1String(target)));
        body += flagInto(reg, QStringLiteral("%1 = %2#%3").arg(result(QLatin1String(target)), QLatin1String(target))
                                  .arg(due));
        expected[reg++] = 1;
    }
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
}

// Comparisons of integers of two types, or of an integer and a constant outside its type, in a
// type that holds both values: each compared here as the numbers they are.
TEST_F(StWidthsOnSimulator, MixedComparisonsCompareTheValues)
{
    struct Operand
    {
        const char *text;  // a variable or a constant
        qint64 value;
    };
    struct Case
    {
        Operand left;
        const char *op;
        Operand right;
    };
    // The variables and their values.
    const std::pair<const char *, std::pair<const char *, qint64>> variables[] = {
        {"c", {"INT", -1}},       {"m", {"INT", -16386}},     {"u", {"UINT", 1}},
        {"w", {"WORD", 65535}},   {"s", {"SINT", -100}},      {"us", {"USINT", 200}},
        {"d", {"DINT", -5}},      {"ud", {"UDINT", 4000000000LL}}, {"dw", {"DWORD", 4294967295LL}},
    };
    auto v = [&](const char *name) {
        for (const auto &[n, typeValue] : variables) {
            if (QLatin1String(n) == QLatin1String(name))
                return Operand{name, typeValue.second};
        }
        return Operand{name, 0};
    };
    const Case cases[] = {
        {v("c"), "<", {"40000", 40000}},           {{"70000", 70000}, ">=", v("m")},
        {v("c"), ">", {"-40000", -40000}},         {v("c"), "=", {"65535", 65535}},
        {v("c"), "<>", {"65535", 65535}},          {v("c"), "<", {"30000 + 10000", 40000}},
        {v("u"), ">=", {"-1", -1}},                {v("c"), "<", v("u")},
        {v("w"), ">", v("c")},                     {v("s"), "<", {"200", 200}},
        {v("us"), ">", {"-1", -1}},                {v("us"), ">", v("s")},
        {v("d"), "<", {"3000000000", 3000000000LL}}, {v("ud"), ">", {"-1", -1}},
        {v("ud"), ">", {"2147483647", 2147483647LL}}, {v("dw"), ">", v("c")},
        {v("d"), "<", v("u")},                     {v("m"), "<=", {"-16386", -16386}},
    };
    QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n");
    QString body = QStringLiteral("b := a;\n");
    for (const auto &[name, typeValue] : variables) {
        declarations += QStringLiteral("    %1 : %2;\n").arg(QLatin1String(name), QLatin1String(typeValue.first));
        body += QStringLiteral("%1 := %2;\n").arg(QLatin1String(name)).arg(typeValue.second);
    }
    declarations += QStringLiteral("END_VAR");
    std::map<int, qint16> expected;
    int reg = 200;
    for (const Case &c : cases) {
        const QString op = QLatin1String(c.op);
        const qint64 a = c.left.value;
        const qint64 b = c.right.value;
        const bool holds = op == "<" ? a < b : op == ">" ? a > b : op == "<=" ? a <= b : op == ">=" ? a >= b
                                                                                     : op == "=" ? a == b : a != b;
        body += flagInto(reg, QStringLiteral("%1 %2 %3").arg(QLatin1String(c.left.text), op,
                                                              QLatin1String(c.right.text)));
        expected[reg++] = holds ? 1 : 2;
    }
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
}

// An index of every integer type far outside its array, and some inside it, on an array from 0
// and one from 5: one inside writes and reads its element; one outside is an operand error
// that writes nothing (every element of the arrays and every value behind them is read back)
// and reads nothing (the destination keeps its value). Here the same writes are done on plain
// arrays.
TEST_F(StWidthsOnSimulator, IndexesOutsideTheirBoundsReachNoElement)
{
    struct Case
    {
        const char *type;
        qint64 index;
        bool fromFive;
    };
    const Case cases[] = {
        {"UDINT", 2147483651LL, false}, {"DWORD", 2147483651LL, false}, {"DINT", -2147483648LL, false},
        {"DINT", 2147483647LL, false},  {"UDINT", 4294967295LL, false}, {"DINT", -1, false},
        {"INT", -1, false},             {"INT", 11, false},             {"INT", -32768, false},
        {"UINT", 65535, false},         {"SINT", -1, false},            {"USINT", 255, false},
        {"BYTE", 11, false},            {"WORD", 32771, false},         {"DINT", 3, false},
        {"UDINT", 10, false},           {"INT", 0, false},              {"SINT", 7, false},
        {"DINT", 5, true},              {"DINT", 15, true},             {"DINT", 4, true},
        {"DINT", 16, true},             {"DINT", 2147483647LL, true},   {"DINT", -2147483648LL, true},
        {"UDINT", 4294967291LL, true},  {"UDINT", 7, true},             {"INT", -32768, true},
        {"INT", 32767, true},           {"INT", -1, true},              {"WORD", 65535, true},
        {"SINT", -128, true},           {"USINT", 250, true},           {"SINT", 10, true},
        {"INT", 4, true},               {"DWORD", 2147483653LL, true},
    };
    QString declarations = kFb1Declarations
                           + QStringLiteral("\nVAR\n    arr : ARRAY[0..10] OF INT;\n    behind : ARRAY[0..10] OF INT;\n"
                                            "    after : INT;\n    low : ARRAY[5..15] OF INT;\n    last : INT;\n"
                                            "    j : INT;\n");
    QString body = QStringLiteral("b := a;\nFOR j := 0 TO 10 DO arr[j] := 0; behind[j] := 0; END_FOR;\n"
                                  "FOR j := 5 TO 15 DO low[j] := 0; END_FOR;\nafter := 0; last := 0;\n");
    qint16 arr[11] = {};
    qint16 low[11] = {};
    std::map<int, qint16> expected;
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case &c = cases[n];
        const QString index = QStringLiteral("i%1").arg(n);
        const QString array = c.fromFive ? QStringLiteral("low") : QStringLiteral("arr");
        declarations += QStringLiteral("    %1 : %2;\n").arg(index, QLatin1String(c.type));
        body += QStringLiteral("%1 := %2;\n%3[%1] := %4;\n")
                    .arg(index, c.index < 0 ? QString::number(c.index) : QStringLiteral("%1#%2").arg(c.type).arg(c.index),
                         array)
                    .arg(100 + n);
        const qint64 first = c.fromFive ? 5 : 0;
        if (c.index >= first && c.index <= first + 10)
            (c.fromFive ? low : arr)[c.index - first] = qint16(100 + n);
    }
    // Read back through each index after all writes, into a register set before.
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case &c = cases[n];
        const qint64 first = c.fromFive ? 5 : 0;
        const bool inside = c.index >= first && c.index <= first + 10;
        body += QStringLiteral("D%1 := -7;\nD%1 := %2[i%3];\n")
                    .arg(600 + n)
                    .arg(c.fromFive ? QStringLiteral("low") : QStringLiteral("arr"))
                    .arg(n);
        expected[600 + int(n)] = inside ? (c.fromFive ? low : arr)[c.index - first] : -7;
    }
    for (int e = 0; e <= 10; ++e) {
        body += QStringLiteral("D%1 := arr[%2]; D%3 := behind[%2]; D%4 := low[%5];\n")
                    .arg(500 + e)
                    .arg(e)
                    .arg(520 + e)
                    .arg(540 + e)
                    .arg(e + 5);
        expected[500 + e] = arr[e];
        expected[520 + e] = 0;
        expected[540 + e] = low[e];
    }
    body += QStringLiteral("D531 := after; D551 := last;\n");
    expected[531] = 0;
    expected[551] = 0;
    declarations += QStringLiteral("END_VAR");
    QStringList wrong;
    QStringList shown;
    int operandError = 6706;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown, &operandError))
        << (wrong + shown).join('\n').toStdString();
}

// One-byte values that end the block's values on an odd byte, and the last element of a USINT
// array of even length reached through a variable index, written and read back: each write takes
// its place and the PLC reports no error.
TEST_F(StWidthsOnSimulator, OneByteValuesAtTheEndOfTheirValuesAreWritten)
{
    const QString declarations =
        kFb1Declarations
        + QStringLiteral("\nVAR\n    arr : ARRAY[0..9] OF USINT;\n    i : INT;\n    running : BOOL;\n"
                         "    state : USINT;\n    x : BYTE;\n    y : BYTE;\nEND_VAR");
    const QString body =
        QStringLiteral("b := a;\nx := BYTE#3;\ny := BYTE#7;\nIF running THEN\n    state := USINT#2;\nEND_IF;\n"
                       "running := TRUE;\ni := 9;\narr[i] := USINT#77;\narr[0] := USINT#5;\n"
                       "D300 := x;\nD301 := y;\nD302 := arr[9];\nD303 := arr[i];\nD304 := arr[0];\nD305 := state;\n");
    QStringList wrong;
    QStringList shown;
    int noError = 0;
    EXPECT_TRUE(runs(declarations, body, {{300, 3}, {301, 7}, {302, 77}, {303, 77}, {304, 5}, {305, 2}}, &wrong,
                     &shown, &noError))
        << (wrong + shown).join('\n').toStdString();
}

// Arrays of function block instances in Calc, an instance an element: the project's block called by
// a variable index in a FOR and by a constant index (parts[2] twice a scan, its `last` the first
// call's result), outputs read by both; a catalogue block's elements (SR) each keep their own
// state, read by name through a constant and a variable index; an index past the array calls
// nothing, keeps its target and the PLC reports the operand error.
TEST_F(StWidthsOnSimulator, ArraysOfFunctionBlockInstancesHoldAnInstanceAnElement)
{
    const Part part{QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\n    last : INT;\nEND_VAR"),
                    QStringLiteral("last := b;\nb := a * 2;"), false};
    const QString name = QStringLiteral("Part%1").arg(plcs + 1);
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    parts : ARRAY[0..3] OF %1;\n    latch : ARRAY[0..2] OF SR;\n"
                                                  "    i : INT;\n    s : INT;\n    q : BOOL;\nEND_VAR")
                                       .arg(name);
    const QString body = QStringLiteral(
        "b := a;\nFOR i := 0 TO 3 DO\n    parts[i](a := i * 10);\nEND_FOR;\nparts[2](a := 7);\n"
        "D300 := parts[0].b;\nD301 := parts[1].b;\nD302 := parts[2].b;\nD303 := parts[2].last;\n"
        "i := 3;\nD304 := parts[i].b;\n"
        "s := 0;\nFOR i := 0 TO 3 DO\n    s := s + parts[i].b;\nEND_FOR;\nD305 := s;\n"
        "i := 1;\nlatch[i](S1 := TRUE, R := FALSE);\ns := 0;\n"
        "FOR i := 0 TO 2 DO\n    latch[i](S1 := FALSE, R := FALSE, Q1 => q);\n    s := s * 10 + BOOL_TO_INT(q);\nEND_FOR;\n"
        "D306 := s;\nD308 := BOOL_TO_INT(latch[1].Q1) * 10 + BOOL_TO_INT(latch[2].Q1);\ni := 1;\n"
        "D309 := BOOL_TO_INT(latch[i].Q1);\ni := 9;\nparts[i](a := 1);\nD307 := 5;\nD307 := parts[i].b;\n");
    QStringList wrong;
    QStringList shown;
    int operandError = 6706;
    EXPECT_TRUE(runs(declarations, body,
                     {{300, 0}, {301, 20}, {302, 14}, {303, 40}, {304, 60}, {305, 94}, {306, 10}, {307, 5},
                      {308, 10}, {309, 1}},
                     &wrong,
                     &shown, &operandError, &part))
        << (wrong + shown).join('\n').toStdString();
}

// A function keeps nothing from one call to the next: its locals, with and without an initial
// value, scalars, arrays, a structure and strings, read before they are written, start from their
// initial values at each of two calls a scan, over the scans the wait takes.
TEST_F(StWidthsOnSimulator, AFunctionsLocalsStartFromTheirInitialValuesAtEveryCall)
{
    const UserStructureType pair(QStringLiteral("FreshPair"), {{QStringLiteral("lit"), QStringLiteral("BOOL")},
                                                              {QStringLiteral("k"), QStringLiteral("INT")}});
    const Part part{QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR\n    n : INT;\n    m : INT := 7;\n"
                                   "    a : ARRAY[0..2] OF INT;\n    b : ARRAY[0..1] OF INT := [4, 5];\n"
                                   "    f : BOOL;\n    g : ARRAY[0..2] OF BOOL := [FALSE, TRUE, FALSE];\n"
                                   "    p : FreshPair;\n    w : STRING := 'ab';\n    v : STRING;\nEND_VAR"),
                    QStringLiteral("n := n + x;\nm := m + x;\na[1] := a[1] + x;\nb[0] := b[0] + x;\n"
                                   "IF f THEN n := n + 50; END_IF;\nf := TRUE;\n"
                                   "IF g[0] OR NOT g[1] OR g[2] THEN n := n + 20; END_IF;\ng[1] := FALSE;\n"
                                   "IF p.lit OR p.k <> 0 THEN n := n + 10; END_IF;\np.lit := TRUE;\np.k := 3;\n"
                                   "IF LEN(w) <> 2 OR LEN(v) <> 0 THEN n := n + 5; END_IF;\nw := 'xyz';\nv := 'q';\n"
                                   "Part%1 := n * 1000 + m * 100 + a[1] * 10 + b[0];")
                        .arg(plcs + 1),
                    true};
    const QString name = QStringLiteral("Part%1").arg(plcs + 1);
    const QString body = QStringLiteral("b := a;\nD300 := %1(1);\nD301 := %1(x := 2);\n").arg(name);
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(kFb1Declarations, body, {{300, 1000 + 800 + 10 + 5}, {301, 2000 + 900 + 20 + 6}}, &wrong,
                     &shown, nullptr, &part))
        << (wrong + shown).join('\n').toStdString();
}

// Arrays of one-byte and BOOL elements through a variable index: elements inside are written and
// read; a read below or past the bounds, alone or inside an expression, leaves its target as it
// was, and the PLC reports the operand error.
TEST_F(StWidthsOnSimulator, ReadsOutsideSmallElementArraysKeepTheirTargets)
{
    const QString declarations =
        kFb1Declarations
        + QStringLiteral("\nVAR\n    bytes : ARRAY[0..4] OF BYTE;\n    flags : ARRAY[0..9] OF BOOL;\n"
                         "    small : ARRAY[0..2] OF SINT;\n    i : INT;\n    r : BYTE;\n    f : BOOL;\n"
                         "    s : SINT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\ni := 3;\nflags[i] := TRUE;\ni := 4;\nflags[i] := FALSE;\n"
        "r := BYTE#7;\ni := 5;\nr := bytes[i];\nD300 := r;\n"
        "i := 3;\nf := flags[i];\nD301 := BOOL_TO_INT(f);\n"
        "f := TRUE;\ni := 10;\nf := flags[i];\nD302 := BOOL_TO_INT(f);\n"
        "s := -9;\ni := -1;\ns := small[i];\nD303 := s;\n"
        "s := -5;\ni := 3;\ns := small[i] + 1;\nD304 := s;\n"
        "D305 := BOOL_TO_INT(flags[3]) + BOOL_TO_INT(flags[4]) * 2;\n");
    QStringList wrong;
    QStringList shown;
    int operandError = 6706;
    EXPECT_TRUE(runs(declarations, body, {{300, 7}, {301, 1}, {302, 1}, {303, -9}, {304, -5}, {305, 1}}, &wrong,
                     &shown, &operandError))
        << (wrong + shown).join('\n').toStdString();
}

// A value read outside its array in each place a statement reads one, typed into the editor, built
// by the IDE and run on QuorvantisSIM: an IF and a CASE take no branch, a FOR is not entered and
// keeps its counter, a WHILE ends, a standard function is not called, a write through an index
// read outside writes nothing; the PLC reports the operand error.
TEST_F(StWidthsOnSimulator, AValueReadOutsideItsArrayLeavesItsStatementWithoutEffect)
{
    const QString declarations =
        kFb1Declarations
        + QStringLiteral("\nVAR\n    arr : ARRAY[0..3] OF INT;\n    i : INT;\n    n : INT;\n    k : INT;\n"
                         "    c : INT;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\narr[0] := 11; arr[1] := 12; arr[2] := 13; arr[3] := 14;\ni := 7;\n"
        "D300 := 9;\nIF arr[i] = 0 THEN D300 := 1; ELSE D300 := 2; END_IF;\n"
        "D301 := 9;\nCASE arr[i] OF 0: D301 := 1; ELSE D301 := 2; END_CASE;\n"
        "n := 0; k := 50;\nFOR k := 0 TO arr[i] DO n := n + 1; END_FOR;\nD302 := n; D303 := k;\n"
        "n := 0;\nWHILE arr[i] = 0 AND n < 5 DO n := n + 1; END_WHILE;\nD304 := n;\n"
        "c := 9;\nMAX(IN1 := arr[i] + 1, IN2 := 3, OUT => c);\nD305 := c;\n"
        "arr[arr[i] + 1] := 77;\nD306 := arr[1];\n");
    QStringList wrong;
    QStringList shown;
    int operandError = 6706;
    EXPECT_TRUE(runs(declarations, body, {{300, 9}, {301, 9}, {302, 0}, {303, 50}, {304, 0}, {305, 9}, {306, 12}},
                     &wrong, &shown, &operandError))
        << (wrong + shown).join('\n').toStdString();
}

// A DINT variable compared with UDINT and DWORD variables, either side, with the DINT at 5, at
// -5 and at its ends, and a WHILE whose guard compares them: each compared as the numbers are.
TEST_F(StWidthsOnSimulator, DintVariablesCompareWithUnsignedDoubleWords)
{
    const std::pair<const char *, qint64> dints[] = {{"5", 5}, {"-5", -5}, {"2147483647", 2147483647LL},
                                                      {"-2147483648", -2147483648LL}, {"0", 0}};
    const std::pair<const char *, qint64> unsigneds[] = {{"0", 0}, {"5", 5}, {"2147483648", 2147483648LL},
                                                          {"4294967295", 4294967295LL}};
    const char *ops[] = {"=", "<>", "<", ">", "<=", ">="};
    QString declarations = kFb1Declarations
                           + QStringLiteral("\nVAR\n    d : DINT;\n    ud : UDINT;\n    dw : DWORD;\n    k : DINT;\n"
                                            "    n : INT;\nEND_VAR");
    QString body = QStringLiteral("b := a;\n");
    std::map<int, qint16> expected;
    int reg = 200;
    for (const auto &[dText, dValue] : dints) {
        for (const auto &[uText, uValue] : unsigneds) {
            body += QStringLiteral("d := %1; ud := UDINT#%2; dw := DWORD#%2;\n").arg(QLatin1String(dText),
                                                                                     QLatin1String(uText));
            for (const char *op : ops) {
                const QString o = QLatin1String(op);
                auto holds = [&](qint64 a, qint64 b) {
                    return o == "=" ? a == b : o == "<>" ? a != b : o == "<" ? a < b : o == ">" ? a > b
                           : o == "<=" ? a <= b : a >= b;
                };
                for (const char *u : {"ud", "dw"}) {
                    body += flagInto(reg, QStringLiteral("d %1 %2").arg(o, QLatin1String(u)));
                    expected[reg++] = holds(dValue, uValue) ? 1 : 2;
                    body += flagInto(reg, QStringLiteral("%1 %2 d").arg(QLatin1String(u), o));
                    expected[reg++] = holds(uValue, dValue) ? 1 : 2;
                }
            }
        }
    }
    // A constant against the variable, and a loop guarded by the comparison.
    body += QStringLiteral("dw := DWORD#0;\n") + flagInto(reg, QStringLiteral("2147483647 > dw"));
    expected[reg++] = 1;
    body += QStringLiteral("k := 0; ud := UDINT#7; n := 0;\nWHILE k < ud DO k := k + 1; n := n + 1; "
                           "IF n > 100 THEN EXIT; END_IF; END_WHILE;\nD%1 := n;\n")
                .arg(reg);
    expected[reg++] = 7;
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
}

// SHL and SHR of BYTE, WORD and DWORD variables by every count from 0 to twice the width, the
// count a constant and a variable: a count of the width or more shifts every bit out, as the
// same call on a constant does; rotations go on modulo the width.
TEST_F(StWidthsOnSimulator, ShiftsOfVariablesPastTheirWidthLeaveNoBits)
{
    struct Operand
    {
        const char *type;
        const char *variable;
        quint64 value;
    };
    const Operand operands[] = {{"BYTE", "vb", 0x81}, {"WORD", "vw", 0x8001}, {"DWORD", "vd", 0x80000001}};
    QString declarations = kFb1Declarations
                           + QStringLiteral("\nVAR\n    vb : BYTE;\n    vw : WORD;\n    vd : DWORD;\n    rb : BYTE;\n"
                                            "    rw : WORD;\n    rd : DWORD;\n    count : INT;\nEND_VAR");
    // One block a width, each within the PLC's code buffer.
    for (const Operand &o : operands) {
        SCOPED_TRACE(o.type);
        std::map<int, qint16> expected;
        int reg = 200;
        const QString type = QLatin1String(o.type);
        const int bits = bitsOf(type);
        QString body = QStringLiteral("b := a;\nvb := BYTE#16#81; vw := WORD#16#8001; vd := DWORD#16#80000001;\n");
        const QString result = QStringLiteral("r") + QLatin1Char(o.variable[1]);
        for (const char *name : {"SHL", "SHR", "ROL", "ROR"}) {
            for (int n = 0; n <= 2 * bits; n += (bits == 32 ? 3 : 1)) {
                const quint64 due = shifted(QLatin1String(name), o.value, n, bits);
                for (const bool variableCount : {false, true}) {
                    if (variableCount)
                        body += QStringLiteral("count := %1;\n").arg(n);
                    body += QStringLiteral("%1 := %2(%3, %4);\n")
                                .arg(result, QLatin1String(name), QLatin1String(o.variable),
                                     variableCount ? QStringLiteral("count") : QString::number(n));
                    body += flagInto(reg, QStringLiteral("%1 = %2#%3").arg(result, type).arg(due));
                    expected[reg++] = 1;
                }
            }
        }
        QStringList wrong;
        QStringList shown;
        EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
    }
}

// Expressions of constants and variables of mixed widths, each computed in a type that holds
// both operands, and constants folded in the type each subexpression has, as the machine
// computes the same expression of variables: every result is compared with its value here.
TEST_F(StWidthsOnSimulator, MixedWidthsAndFoldedConstantsComputeInTheirTypes)
{
    struct Case
    {
        const char *target;  // a variable below
        const char *expression;
        qint64 value;
    };
    const Case cases[] = {
        // An INT, UINT or SINT with a wider operand computes in the wider type.
        {"rd", "i + DINT#40000", 72767},       {"rd", "i + 40000", 72767},
        {"rd", "u + DINT#1", 65536},           {"rd", "i * 100", -100},
        {"ri", "us * s", 18034},               {"ri", "s - us", -15},
        {"rd", "u + i", 98302},                {"rd", "(i + 1) + 40000", 7232},
        // Same types wrap in their width; an untyped constant takes the variable's type.
        {"ri", "i + 1", -32768},               {"ru", "u + 1", 0},
        {"rs", "s + 1", -128},                 {"rus", "us + 100", 242},
        // Shifts and rotations of shifts of constants fold in the target's width.
        {"rdw", "SHR(SHL(16#1, 31), 3)", 0x10000000}, {"rb", "SHL(ROL(SHL(2, 8), 9), 0)", 0},
        {"rw", "SHR(SHL((16#8000 OR 16#1270), 5), 8)", 78}, {"rw", "ROL(SHL(16#1, 15), 1)", 1},
        {"rb", "NOT SHL(16#1, 7)", 0x7F},      {"rdw", "SHL(16#FFFF, 16) OR 16#1", 0xFFFF0001LL},
        // Typed constants fold in their type; untyped ones exactly, up to 32 bits.
        {"rd", "INT_TO_DINT(INT#32767 + INT#1)", -32768}, {"rus", "254 + USINT#115", 113},
        {"rud", "2147483648 + 10", 2147483658LL},       {"rd", "30000 + 10000", 40000},
        {"rud", "UDINT#4294967295 + 1", 0},             {"rd", "INT_TO_DINT(INT#32767 * INT#100)", -100},
        // A fold that drops a variable (OR TRUE, AND FALSE, a comparison no value changes) leaves
        // the rest computed at run time, wrapping in its width.
        {"rb", "BOOL_TO_BYTE(TRUE OR (i > 0)) - 255", 2},  {"rb", "BOOL_TO_BYTE((i > 0) OR TRUE) - 127", 130},
        {"rb", "BOOL_TO_BYTE(NOT ((i > 0) AND FALSE)) - 255", 2}, {"ru", "BOOL_TO_UINT(rud < -1) - 2", 65534},
        // A hex literal is the integer of its value, past the signed range of its bits too.
        {"rd", "16#FFFE", 65534},                       {"rd", "16#FFFF + 1", 65536},
        {"rd", "i + 16#FFFF", 98302},                   {"rdw", "16#FFFE - us", 65392},
        {"rdw", "u + 16#FFFFFFFF", 65534},              {"rud", "16#FFFFFFFF", 4294967295LL},
        {"rd", "MAX(i, 16#FFFF)", 65535},
        // AND, OR and XOR of constants past DINT fold into the UDINT of their value, read unsigned.
        {"rdw", "ABS(ROR((16#BA3189B1 XOR (NOT 16#D0956D0C)), 52))", 0xB1B42955LL},
        {"rud", "MAX(ROR(16#80000000 OR 16#1, 1), 5)", 0xC0000000LL},
        // A literal past DINT shifted in a DWORD's place is a DWORD: (-1) OR it is all ones.
        {"rdw", "(-1) OR ROR(16#80000000, 1)", 0xFFFFFFFFLL},
    };
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    i : INT;\n    u : UINT;\n    s : SINT;\n    us : USINT;\n"
                                                  "    ri : INT;\n    ru : UINT;\n    rs : SINT;\n    rus : USINT;\n"
                                                  "    rd : DINT;\n    rud : UDINT;\n    rb : BYTE;\n    rw : WORD;\n"
                                                  "    rdw : DWORD;\nEND_VAR");
    const std::map<QString, QString> typeOf = {{"ri", "INT"},   {"ru", "UINT"},   {"rs", "SINT"},
                                               {"rus", "USINT"}, {"rd", "DINT"},  {"rud", "UDINT"},
                                               {"rb", "BYTE"},  {"rw", "WORD"},   {"rdw", "DWORD"}};
    QString body = QStringLiteral("b := a;\n");
    std::map<int, qint16> expected;
    int reg = 200;
    for (const Case &c : cases) {
        const QString target = QLatin1String(c.target);
        body += QStringLiteral("i := 32767; u := 65535; s := 127; us := 142; %1 := %2;\n")
                    .arg(target, QLatin1String(c.expression));
        if (typeOf.at(target) == QLatin1String("SINT") || typeOf.at(target) == QLatin1String("INT")
            || typeOf.at(target) == QLatin1String("DINT"))
            body += flagInto(reg, QStringLiteral("%1 = %2").arg(target).arg(c.value));
        else
            body += flagInto(reg, QStringLiteral("%1 = %2#%3").arg(target, typeOf.at(target)).arg(c.value));
        expected[reg++] = 1;
    }
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
}

// Selections, negations, FOR steps and CASE ranges of mixed types: MAX, MIN, SEL and MUX in a type
// that holds every operand and read in it, the negation in its operand's type, folded or not,
// a FOR counting an unsigned counter down by a negative step of a signed variable, and a CASE
// range taking both its ends. Each value is read back from the simulated PLC.
TEST_F(StWidthsOnSimulator, SelectionsNegationsAndStepsOfMixedTypesComputeInTheirTypes)
{
    const CheckCase cases[] = {
        {"ri := SEL(g, s, SINT#2);", "ri = -7"},
        {"rd := MUX(0, s, SINT#2);", "rd = -7"},
        {"rd := MAX(i, u);", "rd = 65535"},
        {"ri := MIN(s, us);", "ri = -7"},
        {"ri := MAX(s, us);", "ri = 200"},
        {"ru := MIN(u, us);", "ru = UINT#200"},
        {"ri := LIMIT(MN := s, IN := i, MX := us);", "ri = -1"},
        {"rd := -u2;", "rd = 65531"},
        {"ri := -us2;", "ri = 246"},
        {"rd := -(UINT#8797 / USINT#127);", "rd = 65467"},
        {"ri := SINT#63 * (-(us2 / us2));", "ri = 16065"},
        {"n := 0; FOR ku := f TO e BY st DO n := n + 1; IF n > 100 THEN EXIT; END_IF; END_FOR;", "n = 4"},
        {"n := 0; FOR kb := BYTE#7 TO BYTE#0 BY ss DO n := n + 1; IF n > 100 THEN EXIT; END_IF; END_FOR;", "n = 4"},
        {"n := 0; FOR kd := UDINT#6 TO UDINT#0 BY st DO n := n + 1; IF n > 100 THEN EXIT; END_IF; END_FOR;", "n = 3"},
        {"ri := 0; CASE us OF 100..200: ri := 1; ELSE ri := 2; END_CASE;", "ri = 1"},
        {"ri := 0; CASE i OF -5..-1: ri := 1; ELSE ri := 2; END_CASE;", "ri = 1"},
        {"us2 := MIN(USINT#219, USINT#99);", "us2 = USINT#99"},
        {"rd := MUX(ku, s, i, DINT#2147483646);", "rd = -7"},
        {"ku := 2; rd := MUX(ku, s, i, DINT#2147483646);", "rd = 2147483646"},
        {"rd := REAL_TO_DINT(UINT_TO_REAL(16#FFFF));", "rd = 65535"},
        {"ri := MOVE(s);", "ri = -7"},
        {"rd := USINT_TO_DINT(ABS(us));", "rd = 200"},
        {"ru := MIN(32767, 65535);", "ru = UINT#32767"},
        {"rd := MUX(0, (-1), 585585805);", "rd = -1"},
        {"ri := 0; IF SEL(g, 0, 5) < 3 THEN ri := 1; END_IF;", "ri = 1"},
        {"rv := 2.5; rw := 1.5; rd := REAL_TO_DINT((((-2.5) / 1.5) + 1.0) * 100000000.0);",
         "rd = REAL_TO_DINT((((-rv) / rw) + 1.0) * 100000000.0)"},
        {"ri := SEL(NOT g, (-1), INT#2);", "ri = 2"},
        {"rdw := NOT SEL(NOT g, DWORD#16#1, DWORD#16#1);", "rdw = DWORD#16#FFFFFFFE"},
        {"n := 0; IF 1.0 = 1.0000004 THEN n := 1; END_IF;", "n = 1"},
        {"bt := 200; rd := BYTE_TO_DINT(ABS(bt));", "rd = 200"},
        {"w := 40000; rd := WORD_TO_DINT(ABS(w));", "rd = 40000"},
        {"w := 40000; rd := w * s;", "rd = 47680"},
        {"bt := 200; rd := -bt;", "rd = 56"},
        {"w := 40000; rd := MAX(w, i);", "rd = 40000"},
        {"w := 40000; rd := LIMIT(s, w, 50000);", "rd = 40000"},
        {"rv := 2.5; rd := REAL_TO_DINT(MAX(rv, u2) * 10.0);", "rd = 50"},
        {"rv := 2.5; u2 := 2; rd := REAL_TO_DINT(MAX(rv, u2) * 10.0);", "rd = 25"},
        {"rd := -10; kd := 3; rdw := rd + kd;", "rdw = DWORD#4294967289"},
        {"bt := 200; rd := UDINT_TO_DINT(4294967294 / bt);", "rd = 21474836"},
    };
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    i : INT;\n    u : UINT;\n    s : SINT;\n    us : USINT;\n"
                                                  "    u2 : UINT;\n    us2 : USINT;\n    g : BOOL;\n    n : INT;\n"
                                                  "    ri : INT;\n    ru : UINT;\n    rd : DINT;\n    ku : UINT;\n"
                                                  "    kb : BYTE;\n    kd : UDINT;\n    f : UINT;\n    e : UINT;\n"
                                                  "    st : INT;\n    ss : SINT;\n    rv : REAL;\n    rw : REAL;\n    rdw : DWORD;\n"
                                                  "    bt : BYTE;\n    w : WORD;\n"
                                                  "END_VAR");
    expectEachHolds(declarations,
                    QStringLiteral("i := -1; u := 65535; s := -7; us := 200; u2 := 5; us2 := 10; g := FALSE; "
                                   "f := 10; e := 0; st := -3; ss := -2; ku := 0;\n"),
                    cases);
}

// A 32-bit integer beside a REAL computes in REAL, NOT of a signed integer and a shift of a
// typed signed constant give the bit string of the width, a BOOL constant beside a number is the
// integer of its value and one beside a BOOL is that BOOL. Each value is read back from the
// simulated PLC.
TEST_F(StWidthsOnSimulator, RealsNotsAndBoolsBesideNumbersComputeAsTheirOverloadsDo)
{
    const CheckCase cases[] = {
        {"ud := 64; rv := -1.5; rq := ud / rv;", "rq < -42.66 AND rq > -42.67"},
        {"dw := 1; rv := 1.4; n := 0; IF dw < rv THEN n := 1; END_IF;", "n = 1"},
        {"rd := -7; rv := 3.0; rq := rd - rv;", "rq = -10.0"},
        {"i := 1; rd := NOT i;", "rd = 65534"},
        {"s := 0; rd := NOT s;", "rd = 255"},
        {"rd := ROR(SINT#126, 2);", "rd = 159"},
        {"i := 3; rd := i + TRUE;", "rd = 4"},
        {"g := FALSE; g := g XOR 1;", "g"},
        {"rv := -2.0; rq := rv / (-16#FFFFFFFE);", "rq > 0.0 AND rq < 0.000000001"},
        {"rv := 3.0; rq := rv / DWORD#16#FFFFFFFF;", "rq > 0.0 AND rq < 0.000000001"},
        {"rd := BYTE_TO_DINT((-1) OR ROL(USINT#127, 15));", "rd = 255"},
    };
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    i : INT;\n    s : SINT;\n    rd : DINT;\n    ud : UDINT;\n"
                                                  "    dw : DWORD;\n    rv : REAL;\n    rq : REAL;\n    g : BOOL;\n"
                                                  "    n : INT;\nEND_VAR");
    expectEachHolds(declarations, QString(), cases);
}

// A FOR counter that its body assigns by name keeps its index checked: the element past the
// array is not written, the block behind it keeps its values, and the PLC reports the operand
// error.
TEST_F(StWidthsOnSimulator, ACounterTheBodyAssignsKeepsItsIndexChecked)
{
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    k : INT;\n    arr : ARRAY[0..3] OF INT;\n"
                                                  "    behind : ARRAY[0..9] OF INT;\nEND_VAR");
    const QString body = QStringLiteral("b := a;\nFOR k := 0 TO 3 DO k := 10; arr[k] := 7; END_FOR;\n"
                                        "FOR k := 0 TO 3 DO IF k = 0 THEN k := k + 8; END_IF; arr[k] := 9; END_FOR;\n"
                                        "D200 := behind[4]; D201 := behind[6]; D202 := k;\n");
    const std::map<int, qint16> expected = {{200, 0}, {201, 0}, {202, 9}};
    QStringList wrong;
    QStringList shown;
    int operandError = 6706;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown, &operandError))
        << (wrong + shown).join('\n').toStdString();
}

// A constant its target cannot hold is refused at its line, and so is one folded past 32 bits
// or past the type a conversion names; nothing is downloaded.
TEST_F(StWidthsOnSimulator, ConstantsTheirTargetCannotHoldAreRefusedAtTheirLine)
{
    struct Case
    {
        const char *statement;
        const char *value;  // as the message names it
    };
    const Case cases[] = {
        {"rd := 3000000000;", "3000000000"},           {"ri := 40000;", "40000"},
        {"rd := 4294967295 + 100000;", "4295067295"},  {"rd := INT_TO_DINT((-32767) * 100);", "-3276700"},
        {"rus := 256;", "256"},                        {"rd := 16#FFFFFFFF;", "4294967295"},
        {"ri := 16#FFFF;", "65535"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const QString declarations = kFb1Declarations
                                     + QStringLiteral("\nVAR\n    ri : INT;\n    rus : USINT;\n    rd : DINT;\nEND_VAR");
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(declarations, QStringLiteral("b := a;\n%1\n").arg(QLatin1String(c.statement)), {{200, 1}},
                          &wrong, &shown));
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.value)) && all.contains(QLatin1String("line:2"))
                    && !all.contains(QLatin1String("Number out of range")))
            << all.toStdString();
    }
}

// What the compiler does not support is said at its line, once: a FOR counter of REAL or of 64
// bits, a shift of a 64-bit value.
TEST_F(StWidthsOnSimulator, UnsupportedFormsAreToldAtTheirLine)
{
    struct Case
    {
        const char *declaration;
        const char *statement;
        const char *told;
    };
    const Case cases[] = {
        {"r : REAL;", "FOR r := 0.0 TO 1.0 BY 0.5 DO D200 := 1; END_FOR;", "The FOR counter r is REAL"},
        {"l : LINT;", "FOR l := 0 TO 3 DO D200 := 1; END_FOR;", "The FOR counter l is LINT"},
        {"lw : LWORD;", "lw := SHL(lw, 3);", "SHL has no 64-bit form: lw is LWORD"},
        {"ud : UDINT; g : BOOL;", "ud := ud / g;", "DIV takes no BOOL beside a number: g is BOOL"},
        {"w : WORD;", "w := w AND (-1);", "AND takes bit strings: the constant -1 is no value of WORD"},
        {"r : REAL; d : DINT;", "d := d MOD r;", "MOD takes integers: r is REAL"},
        {"g : BOOL; h : BOOL;", "g := g < h;", "Expression type conversion failed for LT"},
        {"d : DINT; ud : UDINT;", "D200 := DINT_TO_INT(d / ud);",
         "DIV of d and ud: no integer type of at most 32 bits holds the values of DINT and UDINT"},
        {"dw : DWORD; d : DINT;", "d := MAX(dw, d);",
         "MAX of dw and d: no integer type of at most 32 bits holds the values of DWORD and DINT"},
        {"d : DINT;", "d := d + (-4294967294);", "Constant value -4294967294 is out of range for target type DINT"},
        // What this Structured Text lacks is named with what it offers.
        {"r : REAL;", "r := SQRT(r);", "Structured Text has no SQRT function"},
        {"r : REAL;", "r := sqrt(r);", "Write EXPT(x, 0.5) instead"},
        {"r : REAL;", "r := SIN(r);", "Structured Text has no SIN function. Its numeric functions are ABS, EXPT"},
        {"d : DINT; r : REAL;", "d := TRUNC(r);", "the type conversions, which round a REAL to the nearest integer"},
        {"w : WORD;", "IF w.3 THEN D200 := 1; END_IF;",
         "Bit access \"w.3\" is not taken in Structured Text: test the bit with AND, e.g. (w AND 16#8) <> 0"},
        {"x : ARRAY[0..3] OF WORD; i : INT;", "IF x[i + 1].0 THEN D200 := 1; END_IF;",
         "Bit access \"x[i + 1].0\" is not taken in Structured Text: test the bit with AND, e.g. (x[i + 1] AND 16#1) "
         "<> 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const QString declarations =
            kFb1Declarations + QStringLiteral("\nVAR\n    %1\nEND_VAR").arg(QLatin1String(c.declaration));
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(declarations, QStringLiteral("b := a;\n%1\n").arg(QLatin1String(c.statement)), {{200, 1}},
                          &wrong, &shown));
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.told)) && !all.contains(QLatin1String("not found")))
            << all.toStdString();
    }
}

// Keywords, type names, catalogue block types, literal prefixes and the named arguments of a
// catalogue block in lower or mixed case, as the compiler takes them: the editor's own check
// takes them too, the build goes through and the PLC computes with them.
TEST_F(StWidthsOnSimulator, KeywordsPrefixesAndNamedArgumentsTakeAnyCase)
{
    const QString declarations =
        kFb1Declarations + QStringLiteral("\nVAR\n    t1 : TP;\n    t2 : tp;\n    t3 : Ton;\n    x : bool;\n"
                                          "    q : Bool;\n    d : time;\nEND_VAR");
    const QString body = QStringLiteral(
        "b := a;\n"
        "d := t#1s;\n"
        "x := true;\n"
        "t1(in := x, Pt := time#1h, q => q);\n"
        "if q and t1.q then D200 := 1; else D200 := 2; end_if;\n"
        "if d = T#1000MS then D201 := int#1; end_if;\n"
        "D202 := dint_to_int(Dint#7 + 16#a);\n"
        "t2(IN := x, PT := T#1h);\n"
        "t3(in := x, pt := T#1h);\n"
        "if t2.Q and not t3.q then D203 := 1; end_if;\n");
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, {{200, 1}, {201, 1}, {202, 17}, {203, 1}}, &wrong, &shown))
        << (wrong + shown).join('\n').toStdString();
}

// A typed literal's number carries its sign, as IEC writes it: the editor's grammar reads SINT#-5
// without a syntax error, the build takes it and the PLC computes with the signed values.
TEST_F(StWidthsOnSimulator, TypedLiteralsTakeTheirSign)
{
    const QString body = QStringLiteral("b := a;\n"
                                        "D200 := SINT_TO_INT(SINT#-5);\n"
                                        "D201 := INT#+3 + int#-4;\n"
                                        "D202 := DINT_TO_INT(DINT#-70000 / 10);\n"
                                        "IF REAL#-1.5 < 0.0 THEN D203 := 1; END_IF;\n");
    TreeSitterParser editorGrammar;
    EXPECT_TRUE(editorGrammar.parseDocument(body));
    for (const SyntaxDiagnostic &d : editorGrammar.diagnostics())
        ADD_FAILURE() << d.line << ": " << d.message.toStdString();
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(kFb1Declarations, body, {{200, -5}, {201, -1}, {202, -7000}, {203, 1}}, &wrong, &shown))
        << (wrong + shown).join('\n').toStdString();
}

// One message a fault: a refused call, operator or argument is told once, at its line, and what
// follows from it (the assignment, the condition or the loop bound left without a value) adds no
// second message.
TEST_F(StWidthsOnSimulator, EachFaultIsToldOnce)
{
    const struct
    {
        const char *statement;
        const char *told;
    } cases[] = {
        {"D200 := EQ(a, a);", "EQ is an operator, not a function"},
        {"D200 := Nothing(a);", "Function not found: NOTHING"},
        {"D200 := MAX(IN1 := a, a);", "Mixed named and positional arguments in function call"},
        {"IF Nothing(a) > 0 THEN D200 := 1; END_IF;", "Function not found: NOTHING"},
        {"FOR i := 0 TO Nothing(a) DO D200 := 1; END_FOR;", "Function not found: NOTHING"},
        {"WHILE EQ(a, 1) DO D200 := 1; END_WHILE;", "EQ is an operator, not a function"},
        {"D200 := -Nothing(a);", "Function not found: NOTHING"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.statement);
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(kFb1Declarations + QStringLiteral("\nVAR\n    i : INT;\nEND_VAR"),
                          QStringLiteral("b := a;\n%1\n").arg(QLatin1String(c.statement)), {{200, 1}}, &wrong, &shown));
        QStringList errors;
        for (const QString &line : shown.join('\n').split('\n')) {
            if (line.startsWith(QLatin1String("Error:")) && !errors.contains(line))
                errors << line;
        }
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_TRUE(errors.first().contains(QLatin1String(c.told))) << errors.first().toStdString();
    }
}

// A function whose declarations refuse one of its inputs (a STRING past the PLC's length) keeps it
// in its interface, and one whose declarations do not parse keeps a mark of that: the IDE's build
// says so at the function and names the function (and the input) at its caller's call, by
// position as by name, never counting the arguments against the inputs left; nothing is loaded.
TEST_F(StWidthsOnSimulator, ACallOfAFunctionWhoseInputIsRefusedNamesTheFunction)
{
    const struct
    {
        const char *declarations;
        const char *calleesOwn;  // what the build says at the function
        const char *atTheCall;   // and at its caller's call, %1 the function
    } refusals[] = {
        {"VAR_INPUT\n    x : INT;\n    s : STRING[200];\nEND_VAR", "STRING length must be between 1 and 128",
         "%1 cannot be called: its declaration of s is refused"},
        {"VAR_INPUT\n    x : INT;\n    s INT;\nEND_VAR", "Syntax error",
         "%1 cannot be called: its declarations do not parse; mend the declarations of %1 first"},
    };
    const char *const calls[] = {"D200 := %1(a, 2);", "D200 := %1(x := a, s := 2);"};
    for (const auto &refusal : refusals) {
        for (const char *call : calls) {
            SCOPED_TRACE(std::string(refusal.declarations) + " / " + call);
            const QString name = QStringLiteral("Part%1").arg(plcs + 1);
            const Part part{QString::fromLatin1(refusal.declarations), QStringLiteral("%1 := x;\n").arg(name), true,
                            true};
            QStringList wrong;
            QStringList shown;
            EXPECT_FALSE(runs(kFb1Declarations,
                              QStringLiteral("b := a;\n") + QString::fromLatin1(call).arg(name) + "\n", {{200, 1}},
                              &wrong, &shown, nullptr, &part));
            const QString all = shown.join('\n');
            EXPECT_TRUE(all.contains(QLatin1String(refusal.calleesOwn), Qt::CaseInsensitive)) << all.toStdString();
            EXPECT_TRUE(all.contains(QString::fromLatin1(refusal.atTheCall).arg(name))) << all.toStdString();
            EXPECT_FALSE(all.contains(QLatin1String("mismatch"))) << all.toStdString();
        }
    }
}

// A keyword names no variable: a function declaring "on" (or "By") is refused at that declaration
// by the editor's check and by the build alike, with the one text that says why; nothing is loaded.
TEST_F(StWidthsOnSimulator, AKeywordNamesNoVariableInTheEditorOrTheBuild)
{
    for (const char *keyword : {"on", "By"}) {
        SCOPED_TRACE(keyword);
        const QString name = QStringLiteral("Part%1").arg(plcs + 1);
        const Part part{QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR\n    %1 : BOOL;\nEND_VAR")
                            .arg(QLatin1String(keyword)),
                        QStringLiteral("%1 := x;\n").arg(name), true, true};
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(kFb1Declarations, QStringLiteral("b := a;\nD200 := %1(a);\n").arg(name), {{200, 1}},
                          &wrong, &shown, nullptr, &part));
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral("\"%1\" is a keyword of Structured Text and names no variable")
                                     .arg(QLatin1String(keyword))))
            << all.toStdString();
    }
}

// Random programs of the compiler's reference as the body of a block Part, its variables spread
// over its inputs, outputs, in-outs (bound to Calc's locals), locals, temporaries, the members
// of a user structure and of a structure within it, and Calc's own variables, array elements and
// structure members reached through pointer inputs; RETURNs taken or not; called from Calc or
// from each of two instances of a block Calc calls; typed into the editors: a function block whose
// instance inside Calc is called twice a scan, or (every other program) a function whose result
// is the number of values that hold. Built by the IDE's build and run on QuorvantisSIM: every
// variable and array element is compared with the reference's value on the PLC, and an index
// outside its array raises the operand error. The reference's own test runs many more on the
// virtual machine.
TEST_F(StWidthsOnSimulator, RandomProgramsComputeWhatTheReferenceDoes)
{
    // Six programs of the seeds from 1 in the suite; ST_REFERENCE_ROAD_PROGRAMS asks for more and
    // ST_REFERENCE_SEED for other seeds (scripts/st-reference.sh gives its new seed).
    const quint64 programs = qEnvironmentVariableIsSet("ST_REFERENCE_ROAD_PROGRAMS")
                                 ? quint64(qEnvironmentVariableIntValue("ST_REFERENCE_ROAD_PROGRAMS"))
                                 : 6;
    const quint64 first = qEnvironmentVariableIsSet("ST_REFERENCE_SEED") ? qgetenv("ST_REFERENCE_SEED").toULongLong() : 1;
    for (quint64 seed = first; seed < first + programs; ++seed) {
        SCOPED_TRACE(seed);
        const ReferenceProgram program = ReferenceGenerator(seed).generate(16);
        const bool function = seed % 2 == 0;
        const QString name = QStringLiteral("Part%1").arg(plcs + 1);
        const std::optional<ReferenceBlock> called = program.asBlock(name, function, 200);
        if (!called)
            continue; // a second call reaches what the first left open
        const ReferenceBlock &block = *called;
        const UserStructureType members({{kInnerType, block.innerMembers}, {kMembersType, block.members}});
        Part part{block.declarations, block.body, function};
        part.functions = program.functions();
        // The calls inside a block Wrap, of which Calc calls two instances: each calls its own.
        QString callerLocals = block.callerLocals;
        QString callerBody = block.callerBody;
        if (block.wrapped) {
            part.wrapperDeclarations = QStringLiteral("VAR\n") + callerLocals + QStringLiteral("END_VAR");
            part.wrapperBody = callerBody;
            callerLocals = QStringLiteral("    w1 : Wrap%1;\n    w2 : Wrap%1;\n").arg(plcs + 1);
            callerBody = QStringLiteral("w1();\nw2();\n");
        }
        // Calls not made (a block input read outside its array) leave the checks' registers at 0.
        const qint16 dueHeld = block.called ? qint16(block.checked.size()) : 0;
        std::map<int, qint16> expected = {{200, dueHeld}, {201, qint16(block.called ? -1 : 0)}};
        if (function)
            expected[202] = dueHeld;
        if (block.twinCounted && block.called)
            expected[203] = 0;
        const QString declarations =
            kFb1Declarations + QStringLiteral("\nVAR\n") + callerLocals + QStringLiteral("END_VAR");
        const QString calls = QStringLiteral("b := a;\n") + callerBody;
        QStringList wrong;
        QStringList shown;
        int operandError = block.errorCode;
        const bool held = runs(declarations, calls, expected, &wrong, &shown,
                               block.operandErrors > 0 ? &operandError : nullptr, &part);
        // The last check that failed, by its number in D201.
        for (const QString &line : wrong) {
            if (line.startsWith(QLatin1String("D201 = ")))
                wrong << QStringLiteral("not ") + block.checked.value(line.mid(7, line.indexOf(QLatin1Char(',')) - 7).toInt());
        }
        EXPECT_TRUE(held) << part.declarations.toStdString() << part.body.toStdString()
                          << (wrong + shown).join('\n').toStdString();
    }
}

// FOR counters as indexes: a loop between constants inside the array reaches each element; one
// whose body moves the counter, or whose range passes the bounds, is still checked: its index
// past the array writes nothing and raises the operand error, and the values inside are as due.
TEST_F(StWidthsOnSimulator, ForCountersIndexTheirArraysWithinTheBounds)
{
    const QString declarations = kFb1Declarations
                                 + QStringLiteral("\nVAR\n    arr : ARRAY[0..9] OF INT;\n    k : INT;\n    d : DINT;\nEND_VAR");
    struct Case
    {
        const char *loops;
        int operandError;
    };
    const Case cases[] = {
        {"FOR k := 9 TO 0 BY -3 DO arr[k] := arr[k] + 1; END_FOR;", 0},
        {"FOR k := 0 TO 9 DO k := k + 5; arr[k] := 500 + k; END_FOR;", 6706},
        {"FOR d := 8 TO 12 DO arr[d] := 700; END_FOR;", 6706},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.loops);
        qint16 arr[10];
        for (int k = 0; k < 10; ++k)
            arr[k] = qint16(k * 10);
        const QString loops = QLatin1String(c.loops);
        if (loops.contains(QLatin1String("BY -3"))) {
            for (int k = 9; k >= 0; k -= 3)
                arr[k] += 1;
        } else if (loops.contains(QLatin1String("k + 5"))) {
            for (int k = 0; k <= 9; ++k) {
                k += 5;
                if (k <= 9)
                    arr[k] = qint16(500 + k);
            }
        } else {
            arr[8] = arr[9] = 700;
        }
        QString text = QStringLiteral("b := a;\nFOR k := 0 TO 9 DO arr[k] := k * 10; END_FOR;\n") + loops
                       + QLatin1Char('\n');
        std::map<int, qint16> expected;
        for (int e = 0; e < 10; ++e) {
            text += QStringLiteral("D%1 := arr[%2];\n").arg(200 + e).arg(e);
            expected[200 + e] = arr[e];
        }
        QStringList wrong;
        QStringList shown;
        int operandError = c.operandError;
        EXPECT_TRUE(runs(declarations, text, expected, &wrong, &shown, &operandError))
            << (wrong + shown).join('\n').toStdString();
    }
}

// A shift or rotation counts with a variable of every integer type, a 32-bit one past 2^16 too:
// the same result as with the count of an INT.
TEST_F(StWidthsOnSimulator, ShiftCountsOfEveryIntegerTypeCount)
{
    const char *countTypes[] = {"SINT", "USINT", "BYTE", "INT", "UINT", "WORD", "DINT", "UDINT", "DWORD"};
    QString declarations = kFb1Declarations + QStringLiteral("\nVAR\n    rw : WORD;\n");
    for (const char *type : countTypes)
        declarations += QStringLiteral("    c_%1 : %1;\n").arg(QLatin1String(type));
    declarations += QStringLiteral("END_VAR");
    QString body = QStringLiteral("b := a;\n");
    std::map<int, qint16> expected;
    int reg = 200;
    for (const char *type : countTypes) {
        const QString count = QStringLiteral("c_%1").arg(QLatin1String(type));
        const bool wide = QByteArray(type).startsWith('D') || QByteArray(type) == "UDINT";
        QList<int> counts = {0, 3, 15, 16, 17, 31};
        if (wide)
            counts << 70000 << 65536;
        for (const int n : counts) {
            for (const char *name : {"SHL", "SHR", "ROL", "ROR"}) {
                body += QStringLiteral("%1 := %2; rw := %3(WORD#16#8001, %1);\n").arg(count).arg(n).arg(QLatin1String(name));
                body += flagInto(reg, QStringLiteral("rw = WORD#%1").arg(shifted(QLatin1String(name), 0x8001, n, 16)));
                expected[reg++] = 1;
            }
        }
    }
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, expected, &wrong, &shown)) << (wrong + shown).join('\n').toStdString();
}

// An initial value past its type's range and a type name that names nothing are refused by the
// editor's check of the declarations and by the build alike, at the declaration, with the value and the
// type's range or the unknown name; nothing is loaded.
TEST_F(StWidthsOnSimulator, AnInitialValuePastItsTypeOrAnUnknownTypeIsRefusedInTheEditorAndTheBuild)
{
    const struct
    {
        const char *declaration;
        const char *told;
    } cases[] = {
        {"VAR\n    b : INT := 70000;\nEND_VAR", "Initial value 70000 of b is out of range for target type INT (-32768..32767)"},
        {"VAR\n    u : USINT := -1;\nEND_VAR", "Initial value -1 of u is out of range for target type USINT (0..255)"},
        {"VAR\n    w : WORD := 16#10000;\nEND_VAR",
         "Initial value 65536 of w is out of range for target type WORD (0..65535)"},
        {"VAR\n    io : NOSUCHTYPE;\nEND_VAR", "Unknown or invalid type \"NOSUCHTYPE\" for variable \"io\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declaration);
        const QString name = QStringLiteral("Part%1").arg(plcs + 1);
        const Part part{QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\n") + QLatin1String(c.declaration),
                        QStringLiteral("%1 := x;\n").arg(name), true, true};
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(kFb1Declarations, QStringLiteral("b := a;\nD200 := %1(a);\n").arg(name), {{200, 1}},
                          &wrong, &shown, nullptr, &part));
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.told)) && all.contains(QLatin1String("line: 5")))
            << all.toStdString();
    }
}

// The ends of a type's range are taken as initial values, and an instance of a block of the project
// and of the catalogue is declared as before: the PLC starts from those values.
TEST_F(StWidthsOnSimulator, InitialValuesAtTheirTypesEndsAndKnownBlockTypesBuildAndRun)
{
    const QString name = QStringLiteral("Part%1").arg(plcs + 1);
    const Part part{QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR_OUTPUT\n    y : INT;\nEND_VAR"),
                    QStringLiteral("y := x + 1;\n"), false};
    const QString declarations =
        kFb1Declarations
        + QStringLiteral("\nVAR\n    i : INT := -32768;\n    j : INT := 32767;\n    u : UDINT := 4294967295;\n"
                         "    m : USINT := 255;\n    s : SINT := -128;\n    t1 : TON;\n    p : %1;\nEND_VAR")
              .arg(name);
    const QString body = QStringLiteral("b := a;\n")
                         + flagInto(200, QStringLiteral("i = -32768 AND j = 32767"))
                         + flagInto(201, QStringLiteral("u = 4294967295 AND NOT t1.Q"))
                         + QStringLiteral("D202 := USINT_TO_INT(m);\nD203 := SINT_TO_INT(s);\n"
                                          "t1(IN := TRUE, PT := T#1h);\n"
                                          "p(x := 5);\nD204 := p.y;\n");
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(declarations, body, {{200, 1}, {201, 1}, {202, 255}, {203, -128}, {204, 6}}, &wrong, &shown,
                     nullptr, &part))
        << (wrong + shown).join('\n').toStdString();
}

// A function block whose declarations are refused (a keyword as a name), called from a ladder
// network: the build's first message is the declarations' own refusal, naming the block, and the
// call names the block rather than a port of no name; nothing is loaded.
TEST_F(StWidthsOnSimulator, ALadderCallOfABlockWhoseDeclarationsAreRefusedNamesTheRefusalFirst)
{
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_%1").arg(plcs++));
    StandInMainWindow window(project.get());
    ProgramEditorFrame *top = addBlock(plc->getFBs(), QStringLiteral("Top"), 1);
    ASSERT_TRUE(top);
    EXPECT_FALSE(typeStBlock(top, kFb1Declarations + QStringLiteral("\nVAR\n    ON : REAL;\nEND_VAR"),
                             QStringLiteral("b := a;\n")));
    ASSERT_TRUE(callFromMain(top, plc->mainFrame(), 0));
    QStringList shown;
    {
        BuildMessageCapture capture(&shown, nullptr);
        ModalAnswerer answerer;
        QString error;
        EXPECT_FALSE(plc->startVirUvuulation(&error));
        shown << answerer.texts << error;
    }
    const QString all = shown.join('\n');
    const QStringList errors = shown.filter(QRegularExpression(QStringLiteral("^Error")));
    ASSERT_FALSE(errors.isEmpty()) << all.toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("/Top"))
                && errors.first().contains(QStringLiteral("\"ON\" is a keyword of Structured Text and names no variable")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Top cannot be called: its declarations do not parse"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("port ''"))) << all.toStdString();
}

// CONCAT into a STRING of 128 bytes keeps the first 127 characters, the most the string holds
// beside its 0 byte: joined texts of 127, 128 and 160 characters are written, cut to 127, with
// no operand error; a text of 126 stays whole.
TEST_F(StWidthsOnSimulator, ConcatIntoTheLongestStringKeepsItsFirst127Characters)
{
    const QString declarations =
        kFb1Declarations
        + QStringLiteral("\nVAR\n    ta : STRING;\n    tb : STRING;\n    tc : STRING;\n    u : STRING[128];\n"
                         "    v : STRING[128];\n    w : STRING;\n    x : STRING;\nEND_VAR");
    // tb ends in its only 'c': the second tb of u loses it with its last character.
    const QString body = QStringLiteral("b := a;\n"
                                        "ta := '%1';\ntb := '%2c';\ntc := '%3';\n"
                                        "u := CONCAT(ta, tb);\nv := CONCAT(tb, tb);\nw := CONCAT(tc, tc);\n"
                                        "x := CONCAT(ta, ta);\n"
                                        "D200 := LEN(u);\nD201 := LEN(v);\nD202 := LEN(w);\nD203 := LEN(x);\n"
                                        "D204 := FIND(v, 'c');\nD205 := FIND(RIGHT(v, 63), 'c');\n"
                                        "D206 := FIND(u, 'c');\n")
                             .arg(QString(63, QLatin1Char('a')), QString(63, QLatin1Char('b')),
                                  QString(80, QLatin1Char('d')));
    QStringList wrong;
    QStringList shown;
    int noError = 0;
    EXPECT_TRUE(runs(declarations, body, {{200, 127}, {201, 127}, {202, 127}, {203, 126}, {204, 64}, {205, 0}, {206, 127}},
                     &wrong, &shown, &noError))
        << (wrong + shown).join('\n').toStdString();
}

// A STRING of n bytes holds n - 1 characters and the 0 byte that ends them: a constant that
// leaves no room for the 0 byte is refused at its line, in an assignment and as an initial value.
TEST_F(StWidthsOnSimulator, AStringConstantWithoutRoomForItsEndIsRefusedAtItsLine)
{
    const struct
    {
        const char *declaration;
        QString statement;
        const char *told;
    } cases[] = {
        {"w : STRING[10];", QStringLiteral("w := '0123456789';"),
         "STRING constant '0123456789' has 10 characters, which a STRING[10] cannot hold: it holds at most 9"},
        {"u : STRING[128];", QStringLiteral("u := '%1';").arg(QString(128, QLatin1Char('a'))),
         "has 128 characters, which a STRING[128] cannot hold: it holds at most 127, as a STRING[n] holds n - 1 "
         "characters, its last byte ending the text"},
        {"o : STRING[1];", QStringLiteral("o := 'a';"),
         "STRING constant 'a' has 1 character, which a STRING[1] cannot hold: it holds no character"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declaration);
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(kFb1Declarations + QStringLiteral("\nVAR\n    %1\nEND_VAR").arg(QLatin1String(c.declaration)),
                          QStringLiteral("b := a;\n%1\nD200 := 1;\n").arg(c.statement), {{200, 1}}, &wrong, &shown))
            << (wrong + shown).join('\n').toStdString();
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QLatin1String(c.told))) << all.toStdString();
    }
    // An initial value is refused at its declaration, in the editor and by the build.
    {
        const QString name = QStringLiteral("Part%1").arg(plcs + 1);
        const Part part{QStringLiteral("VAR_INPUT\n    x : INT;\nEND_VAR\nVAR\n    w : STRING[4] := 'abcd';\nEND_VAR"),
                        QStringLiteral("%1 := x;\n").arg(name), true, true};
        QStringList wrong;
        QStringList shown;
        EXPECT_FALSE(runs(kFb1Declarations, QStringLiteral("b := a;\nD200 := %1(a);\n").arg(name), {{200, 1}}, &wrong,
                          &shown, nullptr, &part));
        const QString all = shown.join('\n');
        EXPECT_TRUE(all.contains(QStringLiteral("Initial value of w: ")) && all.contains(QStringLiteral("line: 5"))
                    && all.contains(QStringLiteral("STRING constant 'abcd' has 4 characters, which a STRING[4] cannot "
                                                   "hold: it holds at most 3")))
            << all.toStdString();
    }
    // Nine characters and the 0 byte fill a STRING[10].
    QStringList wrong;
    QStringList shown;
    EXPECT_TRUE(runs(kFb1Declarations + QStringLiteral("\nVAR\n    w : STRING[10];\nEND_VAR"),
                     QStringLiteral("b := a;\nw := '012345678';\nD200 := LEN(w);\n"), {{200, 9}}, &wrong, &shown))
        << (wrong + shown).join('\n').toStdString();
}
