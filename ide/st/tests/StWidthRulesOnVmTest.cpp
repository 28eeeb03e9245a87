// Programs whose operands are of different types, compiled, assembled and run on the virtual
// machine: FOR loops whose step is of another type than the counter, and every value read back
// is compared with the same computation done here in plain C++.
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <vm/tests/VmFixture.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace {

struct IntegerType
{
    const char *name;
    int bits;
    bool isSigned;

    qint64 low() const { return isSigned ? -(qint64(1) << (bits - 1)) : 0; }
    qint64 high() const { return (qint64(1) << (bits - (isSigned ? 1 : 0))) - 1; }
    bool holds(qint64 value) const { return value >= low() && value <= high(); }
    // A value taken round the type's width, as the machine keeps it.
    qint64 wrapped(qint64 value) const
    {
        const quint64 mask = bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
        const quint64 cut = quint64(value) & mask;
        return isSigned && (cut >> (bits - 1)) ? qint64(cut | ~mask) : qint64(cut);
    }
};

const IntegerType kSint{"SINT", 8, true}, kUsint{"USINT", 8, false}, kByte{"BYTE", 8, false};
const IntegerType kInt{"INT", 16, true}, kUint{"UINT", 16, false}, kWord{"WORD", 16, false};
const IntegerType kDint{"DINT", 32, true}, kUdint{"UDINT", 32, false}, kDword{"DWORD", 32, false};
const IntegerType kIntegers[] = {kSint, kUsint, kByte, kInt, kUint, kWord, kDint, kUdint, kDword};

class StWidthRulesOnVm : public VmFixture
{
protected:
    static void SetUpTestSuite() { StCompile::loadCatalogue(); }
    static void TearDownTestSuite() { StCompile::clearCatalogue(); }

    // Compiles, resolves and assembles `code` over `declarations`; the code words are loaded.
    // False with the build's errors in *errors where the build refuses the code.
    bool build(const QString &declarations, const QString &code, QStringList *errors = nullptr)
    {
        const std::unique_ptr<PLC> plc = StCompile::installedPlc();
        StCompile st(declarations, plc.get());
        if (!st.compile(code)) {
            if (errors)
                *errors = st.errors;
            else
                ADD_FAILURE() << st.errors.join('\n').toStdString();
            return false;
        }
        QString resolved;
        QString error;
        const QString program = QStringLiteral("LD SM0\r") + st.ilText + QStringLiteral("\rEND");
        if (!ILLabelResolver::resolve(plc.get(), program, &resolved, &error)) {
            ADD_FAILURE() << error.toStdString() << "\n" << st.il.toStdString();
            return false;
        }
        QByteArray bytes;
        IL_compiled assembler(plc.get(), resolved, bytes, false);
        if (!assembler.succeeded()) {
            ADD_FAILURE() << assembler.errorText().toStdString() << "\n"
                          << QString(resolved).replace('\r', '\n').toStdString() << "\nIL\n" << st.il.toStdString();
            return false;
        }
        Asm::Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);
        il = st.il;
        return true;
    }

    // The build refuses the code at its first line, with `message` among its errors.
    void expectRefused(const QString &declarations, const QString &code, const QString &message)
    {
        QStringList errors;
        EXPECT_FALSE(build(declarations, code, &errors));
        const QString text = errors.join('\n');
        EXPECT_TRUE(text.contains(message) && text.contains(QStringLiteral("line: 1"))) << text.toStdString();
    }

    // expectRefused of each code with its message.
    void expectEachRefused(const QString &declarations, const std::vector<std::pair<const char *, const char *>> &cases)
    {
        for (const auto &[code, message] : cases) {
            SCOPED_TRACE(code);
            expectRefused(declarations, QString::fromUtf8(code), QString::fromUtf8(message));
        }
    }

    // The value of a variable of `type` at D`reg`, read as the type reads its bits.
    qint64 valueAt(int reg, const IntegerType &type) const
    {
        const quint32 raw = type.bits == 32 ? quint32(d32(reg)) : d(reg);
        return type.wrapped(raw);
    }

    float realAt(int reg) const
    {
        const quint32 raw = quint32(d32(reg));
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }

    // Builds and runs each case's code after `setup`: the value at its register is the one due.
    template <typename Cases>
    void expectEach(const QString &declarations, const Cases &cases, const QString &setup = QString())
    {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code);
            if (!build(declarations, setup + QString::fromUtf8(c.code)))
                continue;
            scan(1);
            EXPECT_EQ(valueAt(c.reg, c.type), c.expected) << il.toStdString();
            expectNoError();
        }
    }

    // The same for REAL results: the REAL at D102 after each case's code is the one due.
    template <typename Cases>
    void expectRealEach(const QString &declarations, const Cases &cases)
    {
        for (const auto &c : cases) {
            SCOPED_TRACE(c.code);
            if (!build(declarations, QString::fromUtf8(c.code)))
                continue;
            scan(1);
            EXPECT_EQ(realAt(102), c.expected) << il.toStdString();
            expectNoError();
        }
    }

    QString il;
};

struct RealCase
{
    const char *code;
    float expected;  // of the REAL at D102
};

// What FOR does, counted here: the passes from `from` to `to` by `step`, the counter's value after
// them taken round its width. A zero step known only at run time enters as a falling one does,
// and its pass is the last.
int passes(qint64 from, qint64 to, qint64 step, qint64 *after)
{
    int count = 0;
    qint64 value = from;
    for (; step > 0 ? value <= to : value >= to; value += step) {
        ++count;
        if (step == 0)
            break;
    }
    *after = value;
    return count;
}

struct ForBounds
{
    qint64 from;
    qint64 to;
};

struct ForBoundTexts
{
    ForBounds bounds;
    QString from;  // the start as written: the variable f or a constant
    QString to;    // the end as written: the variable e or a constant
};

// Each of the bounds with its start in the variable f or written as a constant, and its end in the
// variable e or written as a constant.
template<size_t N>
std::vector<ForBoundTexts> boundsAsWritten(const ForBounds (&bounds)[N])
{
    auto constant = [](qint64 v) { return v < 0 ? QStringLiteral("(%1)").arg(v) : QString::number(v); };
    std::vector<ForBoundTexts> written;
    for (const ForBounds &b : bounds) {
        for (const QString &from : {QStringLiteral("f"), constant(b.from)}) {
            for (const QString &to : {QStringLiteral("e"), constant(b.to)})
                written.push_back({b, from, to});
        }
    }
    return written;
}

// A FOR over a counter of every integer type whose step lies in a variable of another type: the
// step's sign is the step's own, so that a negative INT counts a UINT down, also to the counter's
// lowest value and past it, and rising steps run to the highest; a step of the other sign leaves
// the loop not entered, and a zero step makes one pass where a falling one enters. The start and
// the end in variables or written as constants, which the loop's tests fold in.
TEST_F(StWidthRulesOnVm, ForCountsByAStepOfAnotherTypeWithTheStepsOwnSign)
{
    const IntegerType stepTypes[] = {kSint, kInt, kDint, kUsint, kUint, kWord};
    const qint64 stepValues[] = {-1, -3, -100, 0, 2, 7};
    for (const IntegerType &counter : kIntegers) {
        // Falling bounds, rising ones and a start at the end, each run by steps of both signs: a
        // step from near the other end wraps the last pass's threshold round the width.
        const ForBounds bounds[] = {{10, 0},
                                    {counter.low() + 6, counter.low()},
                                    {counter.low() + 7, counter.low()},
                                    {counter.high(), counter.high() - 1},
                                    {0, 10},
                                    {counter.high() - 6, counter.high()},
                                    {counter.high() - 5, counter.high()},
                                    {counter.low(), counter.low() + 1},
                                    {5, 5}};
        for (const IntegerType &stepType : stepTypes) {
            for (const qint64 step : stepValues) {
                if (!stepType.holds(step) || (step < 0 && -step > counter.high() - counter.low()))
                    continue;
                for (const auto &[b, from, end] : boundsAsWritten(bounds)) {
                    if (!counter.holds(b.from) || !counter.holds(b.to))
                        continue;
                    SCOPED_TRACE(QStringLiteral("FOR k : %1 := %2 TO %3 BY st : %4 := %5 (f = %6, e = %7)")
                                     .arg(counter.name, from, end, stepType.name).arg(step).arg(b.from).arg(b.to)
                                     .toStdString());
                    const QString declarations =
                        QStringLiteral("VAR_GLOBAL k : %1 AT %D100; f : %1 AT %D102; e : %1 AT %D104; "
                                       "st : %2 AT %D106; n : DINT AT %D108; END_VAR")
                            .arg(counter.name, stepType.name);
                    const QString code = QStringLiteral("f := %1; e := %2; st := %3; n := 0; FOR k := %4 TO %5 BY st DO "
                                                        "n := n + 1; IF n > 1000 THEN EXIT; END_IF; END_FOR;")
                                             .arg(b.from).arg(b.to).arg(step).arg(from, end);
                    // A step wider than the counter is refused at its line, as a conversion that may
                    // lose its value.
                    if (stepType.bits > counter.bits) {
                        expectRefused(declarations, code,
                                      QStringLiteral("The FOR step st is %1, which the counter k of %2 does not take")
                                          .arg(stepType.name, counter.name));
                        continue;
                    }
                    if (!build(declarations, code))
                        return;
                    scan(1);
                    qint64 after = 0;
                    const int due = passes(b.from, b.to, step, &after);
                    EXPECT_EQ(d32(108), due) << il.toStdString();
                    EXPECT_EQ(valueAt(100, counter), counter.wrapped(after));
                    expectNoError();
                    if (HasFailure())
                        return;
                }
            }
        }
    }
}

// The type IEC's implicit widening gives two integer types: the narrowest that holds the values
// of both; none (no type of at most 32 bits) for a signed type with UDINT.
const IntegerType *commonType(const IntegerType &a, const IntegerType &b)
{
    const IntegerType *order[] = {&kSint, &kUsint, &kInt, &kUint, &kDint, &kUdint};
    for (const IntegerType *t : order) {
        if (t->holds(a.low()) && t->holds(a.high()) && t->holds(b.low()) && t->holds(b.high()))
            return t;
    }
    return nullptr;
}

// MAX, MIN, LIMIT, SEL and MUX of integers of every pair of types compute in the type that holds
// both operands, and a signed result keeps its sign in a wider target: values at each type's
// ends, read back from the machine.
TEST_F(StWidthRulesOnVm, SelectionsComputeInATypeThatHoldsEveryOperand)
{
    const IntegerType integers[] = {kSint, kUsint, kInt, kUint, kDint, kUdint};
    for (const IntegerType &ta : integers) {
        for (const IntegerType &tb : integers) {
            const IntegerType *common = commonType(ta, tb);
            const qint64 aValues[] = {ta.low(), -1, 0, ta.high()};
            const qint64 bValues[] = {tb.high(), 1, -7, tb.low()};
            for (int i = 0; i < 4; ++i) {
                const qint64 va = aValues[i];
                const qint64 vb = bValues[i];
                if (!ta.holds(va) || !tb.holds(vb))
                    continue;
                SCOPED_TRACE(QStringLiteral("a : %1 := %2; b : %3 := %4").arg(ta.name).arg(va).arg(tb.name).arg(vb)
                                 .toStdString());
                const char *target = common && common->isSigned ? "DINT" : "UDINT";
                const QString declarations =
                    QStringLiteral("VAR_GLOBAL a : %1 AT %D100; b : %2 AT %D102; hi : %1 AT %D104; g : BOOL AT %M0; "
                                   "k : INT AT %D106; mx : %3 AT %D110; mn : %3 AT %D112; lm : %3 AT %D114; "
                                   "sf : %3 AT %D116; st : %3 AT %D118; mux : %3 AT %D120; END_VAR")
                        .arg(ta.name, tb.name, QLatin1String(target));
                const QString code = QStringLiteral("a := %1; b := %2; hi := %3; g := TRUE; k := 1; mx := MAX(a, b); "
                                                    "mn := MIN(b, a); lm := LIMIT(a, b, hi); sf := SEL(NOT g, a, b); "
                                                    "st := SEL(g, a, b); mux := MUX(k, a, b);")
                                         .arg(va).arg(vb).arg(ta.high());
                if (!common) {
                    expectRefused(declarations, code,
                                  QStringLiteral("MAX of a and b: no integer type of at most 32 bits holds the values "
                                                 "of %1 and %2")
                                      .arg(ta.name, tb.name));
                    continue;
                }
                if (!build(declarations, code))
                    return;
                scan(1);
                const IntegerType wide = common->isSigned ? kDint : kUdint;
                EXPECT_EQ(valueAt(110, wide), std::max(va, vb)) << "MAX";
                EXPECT_EQ(valueAt(112, wide), std::min(va, vb)) << "MIN";
                EXPECT_EQ(valueAt(114, wide), std::min(std::max(vb, va), ta.high())) << "LIMIT";
                EXPECT_EQ(valueAt(116, wide), va) << "SEL FALSE";
                EXPECT_EQ(valueAt(118, wide), vb) << "SEL TRUE";
                EXPECT_EQ(valueAt(120, wide), vb) << "MUX 1";
                expectNoError();
                if (HasFailure())
                    return;
            }
        }
    }
}

struct SelectionCase
{
    const char *code;
    int reg;
    IntegerType type;  // of the variable at D`reg`
    qint64 expected;
};

// Calls that IEC's overloads take, positional and by name, into targets of the operands' own
// type: each builds and gives its value.
TEST_F(StWidthRulesOnVm, SelectionsTakeWhatIecsOverloadsTake)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; us : USINT AT %D101; i : INT AT %D102; ui : UINT AT %D103; d : DINT AT %D104; "
        "ud : UDINT AT %D106; bt : BYTE AT %D108; w : WORD AT %D109; dw : DWORD AT %D110; k : INT AT %D112; "
        "g : BOOL AT %M0; ta : TIME AT %D114; tb : TIME AT %D116; r : DINT AT %D120; "
        "ar : ARRAY[0..3] OF INT AT %D122; END_VAR");
    const QString setup = QStringLiteral("s := -5; us := 200; i := -300; ui := 60000; d := -70000; ud := 4000000000; "
                                         "bt := 16#F0; w := 16#1234; dw := 16#80000000; k := 2; g := TRUE; "
                                         "ta := T#1500ms; tb := T#2s; ");
    const SelectionCase cases[] = {
        {"ui := MIN(ui, us);", 103, kUint, 200},
        {"us := MAX(us, USINT#7);", 101, kUsint, 200},
        {"ud := LIMIT(UDINT#5, ud, UDINT#3000000000);", 106, kUdint, 3000000000LL},
        {"w := SEL(g, w, bt);", 109, kWord, 0xF0},
        {"dw := MAX(bt, dw);", 110, kDword, 0x80000000LL},
        {"s := SEL(G := g, IN0 := s, IN1 := SINT#-3);", 100, kSint, -3},
        {"i := LIMIT(MN := s, IN := i, MX := us);", 102, kInt, -5},
        {"d := MUX(K := k, IN0 := s, IN1 := ui, IN2 := d);", 104, kDint, -70000},
        {"d := MAX(s, ui, d);", 104, kDint, 60000},
        {"i := MAX(s, 300);", 102, kInt, 300},
        {"i := MIN(s, us) * 10;", 102, kInt, -50},
        {"r := TIME_TO_DINT(MAX(ta, tb));", 120, kDint, 2000},
        {"r := TIME_TO_DINT(LIMIT(T#1s, tb, T#1800ms));", 120, kDint, 1800},
        {"i := -3; d := MUX(1, k, i);", 104, kDint, -3},
        {"r := SINT_TO_DINT((-32) - MUX(0, SINT#61, s));", 120, kDint, -93},
        {"r := REAL_TO_DINT(SINT_TO_REAL((-32) - MUX(0, SINT#61, s)));", 120, kDint, -93},
        {"bt := 16#F0; r := BYTE_TO_DINT(MIN(bt, ROR(BYTE#3, 6)));", 120, kDint, 12},
        {"us := MIN(USINT#219, USINT#99);", 101, kUsint, 99},
        {"w := MAX(DWORD_TO_WORD(16#FFFFFFFF), WORD#1);", 109, kWord, 0xFFFF},
        {"r := SEL(g, us, USINT#16#FF) - (-42);", 120, kDint, 297},
        {"ud := 1; r := MUX(ud, s, i);", 120, kDint, -300},
        {"us := 0; r := MUX(us, s, i);", 120, kDint, -5},
        {"ui := 1; r := MUX(ui, s, i);", 120, kDint, -300},
        {"r := MUX(2, SINT#1, SINT#2, SINT#-3);", 120, kDint, -3},
        {"r := LIMIT(USINT#5, USINT#200, USINT#100) + SEL(TRUE, USINT#1, USINT#2);", 120, kDint, 102},
        {"w := SEL(g, w, 16#FF);", 109, kWord, 0xFF},
        {"us := 0; r := MAX(us, USINT#0) - s;", 120, kDint, 5},
        {"s := -30; us := 226; r := MAX(us, USINT#0) - s;", 120, kDint, 256},
        {"d := -(-2147483647);", 104, kDint, 2147483647},
        {"r := REAL_TO_DINT(UINT_TO_REAL(16#FFFF));", 120, kDint, 65535},
        {"r := REAL_TO_DINT(MAX(INT_TO_REAL(i), 2.5) * 2.0);", 120, kDint, 5},
        {"r := REAL_TO_DINT(SEL(g, 1.5, 2.5) * 2.0);", 120, kDint, 5},
        {"r := REAL_TO_DINT(LIMIT(0.5, 7.25, 3.5) * 2.0);", 120, kDint, 7},
        {"dw := MUX(1, ROR(bt, 18), (NOT 16#FFFFFFFF), ROR(DWORD#16#1, 6), SHL(dw, 33));", 110, kDword, 0},
        {"dw := MUX(2, ROR(bt, 18), (NOT 16#FFFFFFFF), ROR(DWORD#16#1, 6), SHL(dw, 33));", 110, kDword, 67108864},
        {"d := 5; r := 0; CASE MUX(1, d, DINT#2147483646) OF 2147483646: r := 1; END_CASE;", 120, kDint, 1},
        {"d := 5; r := MUX(1, d, DINT#2147483646);", 120, kDint, 2147483646},
        {"d := 5; r := LIMIT(DINT#70000, d, DINT#80000);", 120, kDint, 70000},
        {"d := 5; r := SEL(g, d, DINT#70000);", 120, kDint, 70000},
        {"d := 5; r := MAX(d, DINT#70000);", 120, kDint, 70000},
        {"d := 5; r := MAX(d, 70000, 3);", 120, kDint, 70000},
        {"d := 2147483646; r := 0; CASE d OF 2147483646: r := 1; END_CASE;", 120, kDint, 1},
        {"r := REAL_TO_DINT(WORD_TO_REAL(16#FFFE) + 1.0);", 120, kDint, 65535},
        {"r := 0; IF UINT_TO_REAL(16#FFFE) >= 65534.5 THEN r := 1; END_IF;", 120, kDint, 0},
        {"r := REAL_TO_DINT(UDINT_TO_REAL(4000000000) / 1000.0);", 120, kDint, 4000000},
        {"i := MOVE(s);", 102, kInt, -5},
        {"d := MOVE(IN := s);", 104, kDint, -5},
        {"r := REAL_TO_DINT(MOVE(1.5) * 10.0);", 120, kDint, 15},
        {"r := USINT_TO_DINT(ABS(us));", 120, kDint, 200},
        {"r := UDINT_TO_DINT(ABS(ud) / 1000000);", 120, kDint, 4000},
        {"ui := 65535 / ABS(1);", 103, kUint, 65535},
        {"r := ABS(s) + ABS(SINT#-7) + ABS(-9);", 120, kDint, 21},
        // Literals alone select in the narrowest type that holds them, selector known or not.
        {"ui := MIN(32767, 65535);", 103, kUint, 32767},
        {"ui := 16#48 * MIN(32767, 65535);", 103, kUint, 65464},
        {"r := MUX(0, (-1), 585585805);", 120, kDint, -1},
        {"r := 0; IF MUX(0, (-1), 585585805) < 0 THEN r := 1; END_IF;", 120, kDint, 1},
        {"r := 0; IF us = MUX(1, (-1), 200) THEN r := 1; END_IF;", 120, kDint, 1},
        {"r := 0; IF SEL(g, 0, 5) > 3 THEN r := 1; END_IF;", 120, kDint, 1},
        {"r := SEL(g, (-92), 2);", 120, kDint, 2},
        {"r := MUX(k, 1, 2, 300);", 120, kDint, 300},
        {"r := MAX(s, MIN(3, 70000));", 120, kDint, 3},
        {"k := 2; ar[k] := SEL(g, (-92), 2); r := ar[2];", 120, kDint, 2},
        {"k := 1; ar[k] := MUX(k, 100, (-30000)); r := ar[1];", 120, kDint, -30000},
        {"i := SEL(g, (-1), INT#2);", 102, kInt, 2},
        {"r := SEL(g, (-128), 16#FE);", 120, kDint, 254},
        {"r := SEL(NOT g, (-128), 16#FE);", 120, kDint, -128},
        {"r := SEL(g, DINT_TO_INT(2147483647), USINT#127);", 120, kDint, 127},
        {"r := SEL(NOT g, DINT_TO_INT(2147483647), USINT#127);", 120, kDint, -1},
        {"r := SEL(g, DINT#1, (-128));", 120, kDint, -128},
        {"r := BOOL_TO_DINT(DINT_TO_BOOL(SEL(g, DINT#1, (-1))));", 120, kDint, 1},
        {"dw := ROL(SEL(g, DWORD#16#3, 16#3), 45);", 110, kDword, 24576},
        {"dw := NOT SEL(g, DWORD#16#1, DWORD#16#1);", 110, kDword, 0xFFFFFFFELL},
        {"r := UINT_TO_DINT(DWORD_TO_UINT(ROR(SEL(g, 16#0, DWORD#16#1), 45)));", 120, kDint, 0},
        {"r := TIME_TO_DINT(SEL(NOT g, T#40s, T#1s));", 120, kDint, 40000},
        {"r := TIME_TO_DINT(MAX(T#1s, T#40s, T#2s));", 120, kDint, 40000},
        {"r := TIME_TO_DINT(MUX(k, T#1s, T#2s, T#50s));", 120, kDint, 50000},
    };
    expectEach(declarations, cases, setup);
}

// Selections of typed constants of every width, with a selector known at run time only and
// folded: the result keeps the constants' type, so that NOT of a bit string and the negation of an
// integer work in its width. The values would fit a narrower type; a signed one is its lowest.
TEST_F(StWidthRulesOnVm, SelectionsOfTypedConstantsKeepTheirType)
{
    using Pick = qint64 (*)(qint64, qint64, qint64);
    const std::pair<const char *, Pick> forms[] = {
        {"SEL(g, %1, %2)", [](qint64, qint64 y, qint64) { return y; }},
        {"SEL(NOT g, %1, %2)", [](qint64 x, qint64, qint64) { return x; }},
        {"SEL(g, %4, %2)", [](qint64, qint64 y, qint64) { return y; }},
        {"SEL(g, %1, %5)", [](qint64, qint64 y, qint64) { return y; }},
        {"MUX(k, %1, %2, %3)", [](qint64, qint64 y, qint64) { return y; }},
        {"MUX(k, %4, %2, %6)", [](qint64, qint64 y, qint64) { return y; }},
        {"MAX(%1, %2)", [](qint64 x, qint64 y, qint64) { return std::max(x, y); }},
        {"MIN(%3, %1)", [](qint64 x, qint64, qint64 z) { return std::min(x, z); }},
        {"LIMIT(%1, %3, %2)", [](qint64 x, qint64 y, qint64 z) { return std::min(std::max(z, x), y); }},
        {"MOVE(%2)", [](qint64, qint64 y, qint64) { return y; }},
    };
    const IntegerType bitStrings[] = {kByte, kWord, kDword};
    for (const IntegerType &type : kIntegers) {
        SCOPED_TRACE(type.name);
        const bool bits = std::find_if(std::begin(bitStrings), std::end(bitStrings), [&](const IntegerType &b) {
                              return std::strcmp(b.name, type.name) == 0;
                          }) != std::end(bitStrings);
        const IntegerType &target = type.bits == 32 ? type : kDint;
        const qint64 x = type.isSigned ? type.low() : 1;
        const qint64 y = type.isSigned ? type.low() : 2;
        const qint64 z = type.isSigned ? type.low() + 1 : 3;
        auto typed = [&](qint64 value) { return QStringLiteral("%1#%2").arg(type.name).arg(value); };
        auto literal = [](qint64 value) {
            return value < 0 ? QStringLiteral("(%1)").arg(value) : QString::number(value);
        };
        QString declarations = QStringLiteral("VAR_GLOBAL g : BOOL AT %M0; k : INT AT %D100; ");
        QString code = QStringLiteral("g := TRUE; k := 1; ");
        std::vector<qint64> expected;
        for (size_t i = 0; i < std::size(forms); ++i) {
            QString call = QString::fromLatin1(forms[i].first);
            const QString operands[] = {typed(x), typed(y), typed(z), literal(x), literal(y), literal(z)};
            for (int n = 0; n < 6; ++n)
                call.replace(QStringLiteral("%%1").arg(n + 1), operands[n]);
            declarations += QStringLiteral("v%1 : %2 AT %D%3; ").arg(i).arg(bits ? type.name : target.name).arg(110 + 2 * i);
            code += QStringLiteral("v%1 := %2%3;\n").arg(i).arg(bits ? QStringLiteral("NOT ") : QStringLiteral("-"), call);
            const qint64 picked = forms[i].second(x, y, z);
            expected.push_back(type.wrapped(bits ? ~picked : -picked));
        }
        if (!build(declarations + QStringLiteral("END_VAR"), code))
            continue;
        scan(1);
        for (size_t i = 0; i < std::size(forms); ++i)
            EXPECT_EQ(valueAt(int(110 + 2 * i), bits ? type : target), expected[i]) << forms[i].first << "\n" << il.toStdString();
        expectNoError();
    }
}

// A MUX selector of any integer type that names no input selects none, also past INT's range
// where its value is held: the result is the machine's for an INT selector past the inputs, and a
// selector inside them selects its input.
TEST_F(StWidthRulesOnVm, MuxSelectorsOfEveryIntegerTypeSelectAsAnInt)
{
    auto muxOf = [&](const QString &type, const QString &selector) {
        const QString code = QStringLiteral("i := 11; j := 22; r := 5; k := %1; r := MUX(k, i, j);").arg(selector);
        if (!build(QStringLiteral("VAR_GLOBAL k : %1 AT %D100; i : INT AT %D102; j : INT AT %D103; r : INT AT %D104; "
                                  "END_VAR")
                       .arg(type),
                   code))
            return qint16(-999);
        host.errors.clear();
        scan(1);
        return qint16(d(104));
    };
    const qint16 none = muxOf(QStringLiteral("INT"), QStringLiteral("INT#-1"));
    ASSERT_EQ(none, muxOf(QStringLiteral("INT"), QStringLiteral("INT#2")));
    const std::pair<const char *, qint16> cases[] = {
        {"UDINT#70000", none}, {"UDINT#4294967295", none}, {"DINT#-1", none}, {"DINT#-65535", none},
        {"UINT#40000", none},  {"USINT#3", none},          {"UDINT#1", 22},   {"DINT#0", 11},
        {"UINT#1", 22},        {"SINT#0", 11},             {"BYTE#1", 22},
    };
    for (const auto &[selector, expected] : cases) {
        SCOPED_TRACE(selector);
        EXPECT_EQ(muxOf(QString::fromLatin1(selector).section(QLatin1Char('#'), 0, 0), QString::fromLatin1(selector)),
                  expected)
            << il.toStdString();
    }
}

// A negation folded past DINT is refused at its line as the literal it gives is.
TEST_F(StWidthRulesOnVm, AFoldedNegationPastDintIsRefusedAsItsValueIs)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL d : DINT AT %D100; END_VAR");
    for (const char *code : {"d := 2147483648;", "d := (-(-2147483648));", "d := -(-(-(-2147483648)));"}) {
        SCOPED_TRACE(code);
        expectRefused(declarations, QString::fromLatin1(code),
                      QStringLiteral("Constant value 2147483648 is out of range for target type"));
    }
}

// Calls no overload takes are refused at their line with the operand and its type named.
TEST_F(StWidthRulesOnVm, SelectionsNoOverloadTakesNameTheOperand)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL i : INT AT %D100; ud : UDINT AT %D102; "
                                                "l : LINT AT %D104; d : DINT AT %D108; dw : DWORD AT %D110; "
                                                "g : BOOL AT %M0; END_VAR");
    expectEachRefused(declarations, {
        {"d := MAX(l, d);", "MAX has no 64-bit form: l is LINT"},
        {"d := MIN(i, ud);", "MIN of i and ud: no integer type of at most 32 bits holds the values of INT and UDINT"},
        {"d := LIMIT(i, d, ud);",
         "LIMIT of i, d and ud: no integer type of at most 32 bits holds the values of INT, DINT and UDINT"},
        {"d := MAX(dw, d);", "MAX of dw and d: no integer type of at most 32 bits holds the values of DWORD and DINT"},
        {"d := MIN(ud, -1);", "MIN of ud and -1: no integer type of at most 32 bits holds the values of UDINT and -1"},
        {"d := MUX(0, 16#FFFFFFFF, d);",
         "MUX of 4294967295 and d: no integer type of at most 32 bits holds the values of 4294967295 and DINT"},
        {"d := BOOL_TO_DINT(MAX(g, g));", "Function call evaluation has no result: MAX"},
    });
}

// The negation keeps its operand's type on every road: a variable's through the machine and a
// typed constant's in the folding, so that -UINT#5 and -u of a UINT 5 are both 65531, into a
// wider target too.
TEST_F(StWidthRulesOnVm, NegationKeepsItsOperandsTypeFoldedOrNot)
{
    const IntegerType types[] = {kSint, kUsint, kInt, kUint, kDint, kUdint, kByte, kWord};
    for (const IntegerType &type : types) {
        const IntegerType &wide = type.bits == 32 ? type : kDint;
        for (const qint64 value : {qint64(0), qint64(1), qint64(5), type.high(), type.low()}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(type.name).arg(value).toStdString());
            const QString declarations =
                QStringLiteral("VAR_GLOBAL v : %1 AT %D100; own : %1 AT %D102; r : %2 AT %D104; c : %2 AT %D106; "
                               "END_VAR")
                    .arg(type.name, wide.name);
            // A typed literal is written without a sign; the lowest signed value has none.
            const bool literal = value >= 0;
            const QString code = QStringLiteral("v := %1; own := -v; r := -v; c := %2;")
                                     .arg(value)
                                     .arg(literal ? QStringLiteral("-%1#%2").arg(type.name).arg(value)
                                                  : QStringLiteral("0"));
            if (!build(declarations, code))
                return;
            scan(1);
            const qint64 negated = type.wrapped(-value);
            EXPECT_EQ(valueAt(102, type), negated) << "into its own type";
            EXPECT_EQ(valueAt(104, wide), negated) << "into " << wide.name;
            if (literal) {
                EXPECT_EQ(valueAt(106, wide), negated) << "folded";
            }
            expectNoError();
            if (HasFailure())
                return;
        }
    }
}

// Negations inside expressions, folded and not: each keeps its operand's type before the
// arithmetic around it widens.
TEST_F(StWidthRulesOnVm, NegationsInsideExpressionsKeepTheirType)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL us : USINT AT %D100; u : UINT AT %D101; d : DINT AT %D102; "
                                                "i : INT AT %D104; f : DINT AT %D106; END_VAR");
    const SelectionCase cases[] = {
        {"u := 5; d := -u;", 102, kDint, 65531},
        {"us := 10; i := -us;", 104, kInt, 246},
        {"us := 10; i := SINT#63 * (-(us / us));", 104, kInt, 63 * 255},
        {"d := -(UINT#8797 / USINT#127);", 102, kDint, 65536 - 69},
        {"us := 127; f := -(UINT#8797 / us);", 106, kDint, 65536 - 69},
        {"d := -(-UINT#1);", 102, kDint, 1},
        {"i := -5; d := -i;", 102, kDint, 5},
    };
    expectEach(declarations, cases);
}

// CASE labels of single values and ranges, random and disjoint, against selectors of several
// types at each label's ends and just past them: a range takes both its ends, the first
// matching element runs, and a value no label takes goes to ELSE. Fixed seeds.
TEST_F(StWidthRulesOnVm, CaseRangesTakeBothTheirEnds)
{
    const IntegerType selectors[] = {kInt, kDint, kUsint, kUint, kSint};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const IntegerType &type = selectors[seed % std::size(selectors)];
        const qint64 span = std::min<qint64>(type.high() - type.low(), 60);
        const qint64 base = type.isSigned ? -span / 2 : (seed % 2 ? 0 : type.high() - span);
        // Sorted distinct points; each element takes one or two of the intervals between them.
        std::vector<qint64> points;
        while (points.size() < 12) {
            const qint64 p = base + qint64(random() % quint64(span + 1));
            if (std::find(points.begin(), points.end(), p) == points.end())
                points.push_back(p);
        }
        std::sort(points.begin(), points.end());
        struct Item
        {
            qint64 low;
            qint64 high;
            int element;
        };
        std::vector<Item> items;
        QString labels;
        const int elements = 1 + int(random() % 4);
        for (size_t i = 0, element = 0; i + 1 < points.size() && int(element) < elements; i += 2, ++element) {
            QStringList texts;
            for (int n = 0; n < 1 + int(random() % 2) && i + 1 < points.size(); ++n, i += 2) {
                const bool range = random() % 3 != 0;
                const qint64 low = points[i];
                const qint64 high = range ? points[i + 1] : low;
                items.push_back({low, high, int(element) + 1});
                texts << (range ? QStringLiteral("%1..%2").arg(low).arg(high) : QString::number(low));
            }
            labels += QStringLiteral("%1: r := %2; ").arg(texts.join(QStringLiteral(", "))).arg(element + 1);
        }
        std::vector<qint64> probes;
        for (const Item &item : items) {
            for (const qint64 p : {item.low - 1, item.low, item.high, item.high + 1}) {
                if (type.holds(p) && probes.size() < 40)
                    probes.push_back(p);
            }
        }
        QString code;
        for (size_t j = 0; j < probes.size(); ++j)
            code += QStringLiteral("x := %1; r := 0; CASE x OF %2ELSE r := 99; END_CASE; outs[%3] := r;\n")
                        .arg(probes[j]).arg(labels).arg(j);
        SCOPED_TRACE(QStringLiteral("seed %1, x : %2; CASE x OF %3").arg(seed).arg(type.name).arg(labels).toStdString());
        if (!build(QStringLiteral("VAR_GLOBAL x : %1 AT %D0; r : INT AT %D2; outs : ARRAY[0..39] OF INT AT %D200; "
                                  "END_VAR")
                       .arg(type.name),
                   code))
            continue;
        scan(1);
        for (size_t j = 0; j < probes.size(); ++j) {
            int expected = 99;
            for (const Item &item : items) {
                if (probes[j] >= item.low && probes[j] <= item.high) {
                    expected = item.element;
                    break;
                }
            }
            EXPECT_EQ(qint16(d(200 + int(j))), expected) << "x = " << probes[j];
        }
        expectNoError();
    }
}

// A FOR counter that the body assigns by name, directly or nested, keeps its index checked: the
// index past the array writes nothing and raises the operand error.
TEST_F(StWidthRulesOnVm, ACounterTheBodyAssignsKeepsItsIndexChecked)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL k : INT AT %D0; arr : ARRAY[0..3] OF INT AT %D100; "
                                                "rest : ARRAY[0..19] OF INT AT %D104; END_VAR");
    const char *bodies[] = {
        "FOR k := 0 TO 3 DO k := 10; arr[k] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO k := k + 10; arr[k] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO IF k = 0 THEN k := 12; END_IF; arr[k] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO CASE k OF 0: k := 9; END_CASE; arr[k] := 7; END_FOR;",
        "FOR k := 0 TO 3 DO FOR k := 5 TO 9 DO END_FOR; arr[k] := 7; END_FOR;",
    };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        if (!build(declarations, QString::fromLatin1(body)))
            continue;
        host.errors.clear();
        scan(1);
        for (int reg = 104; reg <= 123; ++reg)
            EXPECT_EQ(d(reg), 0) << "D" << reg << "\n" << il.toStdString();
        EXPECT_FALSE(host.errors.empty()) << il.toStdString();
    }
}

// REAL arithmetic of constants alone is folded as the machine computes the same expression of
// variables, in single precision: (-2.5) / 1.5 + 1.0 is -0.666666627, not the double's quotient
// rounded once. Seeded literals of a few decimals, the oracle in plain C++ float.
TEST_F(StWidthRulesOnVm, RealConstantsFoldInSinglePrecisionAsTheMachineComputes)
{
    const int perProgram = 16;
    QString declarations = QStringLiteral("VAR_GLOBAL va : REAL AT %D100; vb : REAL AT %D102; vc : REAL AT %D104; ");
    for (int i = 0; i < perProgram; ++i)
        declarations += QStringLiteral("f%1 : REAL AT %D%2; v%1 : REAL AT %D%3; ").arg(i).arg(200 + 2 * i).arg(300 + 2 * i);
    declarations += QStringLiteral("END_VAR");

    std::mt19937 random(20270102);
    auto literal = [&](QString *text) {
        const int whole = int(random() % 2000) - 1000;
        const int decimals = int(random() % 4);
        int fraction = int(random() % 1000);
        QString digits = QString::number(fraction).rightJustified(3, QLatin1Char('0')).left(std::max(decimals, 1));
        if (whole == 0 && fraction == 0)
            digits = QStringLiteral("5");
        *text = QStringLiteral("%1%2.%3").arg(whole < 0 ? QStringLiteral("-") : QString()).arg(std::abs(whole)).arg(digits);
        const float value = float(text->toDouble());
        if (text->startsWith(QLatin1Char('-')))
            *text = QStringLiteral("(%1)").arg(*text);
        return value;
    };
    const char ops[] = {'+', '-', '*', '/'};
    auto apply = [](char op, float x, float y) {
        switch (op) {
        case '+': return x + y;
        case '-': return x - y;
        case '*': return x * y;
        default: return x / y;
        }
    };
    auto bitsOf = [](float f) {
        quint32 bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    };
    for (int program = 0; program < 12; ++program) {
        QString code;
        std::vector<float> expected;
        std::vector<QString> written;
        for (int i = 0; i < perProgram; ++i) {
            QString a, b, c;
            const float x = literal(&a), y = literal(&b), z = literal(&c);
            const char first = ops[random() % 4], second = ops[random() % 4];
            const QString folded = QStringLiteral("(%1 %2 %3) %4 %5").arg(a).arg(first).arg(b).arg(second).arg(c);
            code += QStringLiteral("f%1 := %2; va := %3; vb := %4; vc := %5; v%1 := (va %6 vb) %7 vc;\n")
                        .arg(i).arg(folded, a, b, c).arg(first).arg(second);
            expected.push_back(apply(second, apply(first, x, y), z));
            written.push_back(folded);
        }
        if (!build(declarations, code))
            continue;
        scan(1);
        for (int i = 0; i < perProgram; ++i) {
            SCOPED_TRACE(written[size_t(i)].toStdString());
            EXPECT_EQ(quint32(d32(200 + 2 * i)), bitsOf(expected[size_t(i)])) << "folded";
            EXPECT_EQ(quint32(d32(300 + 2 * i)), bitsOf(expected[size_t(i)])) << "of variables";
        }
        expectNoError();
    }
}

struct ElementType
{
    const char *name;
    int bytes;  // 0: a BOOL, one bit
    // The literal written into element e and the bytes it leaves, little end first.
    QString literal(int e) const
    {
        if (bytes == 0)
            return e % 2 ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        if (QLatin1String(name) == QLatin1String("REAL"))
            return QStringLiteral("REAL#%1.5").arg(e);
        return QStringLiteral("%1#%2").arg(QLatin1String(name)).arg(raw(e) & ((quint64(1) << (8 * bytes - 1)) - 1));
    }
    // An expression of a[i] and a one of the element's type, by an operator the type takes.
    QString withOne() const
    {
        const QLatin1String type(name);
        if (bytes == 0)
            return QStringLiteral("a[i] AND TRUE");
        if (type == QLatin1String("REAL"))
            return QStringLiteral("a[i] + 1.0");
        const bool bitString = type == QLatin1String("BYTE") || type == QLatin1String("WORD") || type == QLatin1String("DWORD");
        return QStringLiteral("a[i] %1 %2#1").arg(bitString ? QStringLiteral("OR") : QStringLiteral("+"), type);
    }
    quint32 raw(int e) const
    {
        if (bytes == 0)
            return e % 2 ? 0 : 1;
        if (QLatin1String(name) == QLatin1String("REAL")) {
            const float f = float(e) + 0.5f;
            quint32 bits;
            std::memcpy(&bits, &f, 4);
            return bits;
        }
        return quint32(0x21 + 0x1234567 * quint32(e)) & ((quint64(1) << (8 * bytes - 1)) - 1);
    }
};

const ElementType kElementTypes[] = {
    {"BOOL", 0}, {"SINT", 1},  {"USINT", 1}, {"BYTE", 1},  {"INT", 2},  {"UINT", 2},
    {"WORD", 2}, {"DINT", 4},  {"UDINT", 4}, {"DWORD", 4}, {"REAL", 4},
};

// An array of every element type, odd and even in length, from 0 and from 100, reached through
// an INT index: every element inside is written and read through it; an index below or past the
// bounds reads nothing (the target keeps its value) and writes nothing (no element or byte
// beside the array changes), with the operand error, as for INT arrays. The memory is read here
// byte by byte and bit by bit, apart from the compiler.
TEST_F(StWidthRulesOnVm, ArraysOfEveryElementTypeTakeAVariableIndexAsIntArraysDo)
{
    constexpr int kArray = 20, kReads = 100, kTarget = 4;  // D registers; BOOLs at M200, M300, M0
    const int arrayByte = Device::dOffset(kArray);
    auto elementBits = [&](const ElementType &t, int e) -> quint32 {
        if (t.bytes == 0)
            return bit(Asm::M(200 + e));
        quint32 v = 0;
        std::memcpy(&v, vmImage() + arrayByte + e * t.bytes, size_t(t.bytes));
        return v;
    };
    for (const ElementType &t : kElementTypes) {
        const bool boolean = t.bytes == 0;
        const QString place = boolean ? QStringLiteral("%M") : QStringLiteral("%D");
        for (const int length : {5, 6}) {
            for (const int low : {0, 100}) {
                SCOPED_TRACE(QStringLiteral("%1 [%2..%3]").arg(QLatin1String(t.name)).arg(low).arg(low + length - 1)
                                 .toStdString());
                const QString declarations =
                    QStringLiteral("VAR_GLOBAL i : INT AT %D0; r : %1 AT %2%3; a : ARRAY[%4..%5] OF %1 AT %2%6; ")
                        .arg(QLatin1String(t.name), place)
                        .arg(boolean ? 0 : kTarget)
                        .arg(low)
                        .arg(low + length - 1)
                        .arg(boolean ? 200 : kArray);
                QString vars, code;
                for (int e = 0; e < length; ++e) {
                    vars += QStringLiteral("r%1 : %2 AT %3%4; ")
                                .arg(e)
                                .arg(QLatin1String(t.name), place)
                                .arg(boolean ? 300 + e : kReads + 2 * e);
                    code += QStringLiteral("i := %1; a[i] := %2; ").arg(low + e).arg(t.literal(e));
                }
                for (int e = 0; e < length; ++e)
                    code += QStringLiteral("i := %1; r%2 := a[i]; ").arg(low + e).arg(e);
                ASSERT_TRUE(build(declarations + vars + QStringLiteral("END_VAR"), code));
                host.errors.clear();
                scan(1);
                EXPECT_TRUE(host.errors.empty()) << il.toStdString();
                for (int e = 0; e < length; ++e) {
                    EXPECT_EQ(elementBits(t, e), t.raw(e)) << "a[" << low + e << "]";
                    const quint32 read = boolean ? bit(Asm::M(300 + e))
                                                 : (t.bytes == 4 ? quint32(d32(kReads + 2 * e))
                                                                 : quint32(d(kReads + 2 * e)));
                    const quint32 mask = t.bytes == 0 ? 1 : quint32((quint64(1) << (8 * t.bytes)) - 1);
                    EXPECT_EQ(read & mask, t.raw(e)) << "r" << e;
                }

                // Outside: the same memory before and after, the target as it was.
                const QString keep = t.literal(1);
                for (const int outside : {low - 1, low + length, -1, 32767, -32768}) {
                    SCOPED_TRACE(outside);
                    const QString outsideCode = QStringLiteral("r := %1; i := %2; r := a[i]; i := %2; a[i] := %3;")
                                                    .arg(keep)
                                                    .arg(outside)
                                                    .arg(t.literal(2));
                    ASSERT_TRUE(build(declarations + QStringLiteral("END_VAR"), outsideCode));
                    std::vector<quint8> before(vmImage() + arrayByte - 4, vmImage() + arrayByte + 4 * 13 + 4);
                    std::vector<bool> bitsBefore;
                    for (int m = 196; m < 220; ++m)
                        bitsBefore.push_back(bit(Asm::M(m)));
                    host.errors.clear();
                    scan(1);
                    std::vector<int> codes;
                    for (const auto &error : host.errors)
                        codes.push_back(error.code);
                    EXPECT_EQ(codes, std::vector<int>({6706, 6706})) << il.toStdString();
                    const quint32 target = boolean ? bit(Asm::M(0)) : quint32(d32(kTarget));
                    const quint32 mask = t.bytes == 0 ? 1 : quint32((quint64(1) << (8 * t.bytes)) - 1);
                    EXPECT_EQ(target & mask, t.raw(1)) << il.toStdString();
                    EXPECT_TRUE(std::equal(before.begin(), before.end(), vmImage() + arrayByte - 4));
                    for (int m = 196; m < 220; ++m)
                        EXPECT_EQ(bit(Asm::M(m)), bitsBefore[size_t(m - 196)]) << "M" << m;

                    // Read inside an expression: the value computed from it is not stored either.
                    ASSERT_TRUE(build(declarations + QStringLiteral("END_VAR"),
                                      QStringLiteral("r := %1; i := %2; r := %3;").arg(keep).arg(outside).arg(t.withOne())));
                    host.errors.clear();
                    scan(1);
                    EXPECT_FALSE(host.errors.empty());
                    for (const auto &error : host.errors)
                        EXPECT_EQ(error.code, 6706);
                    const quint32 computed = boolean ? bit(Asm::M(0)) : quint32(d32(kTarget));
                    EXPECT_EQ(computed & mask, t.raw(1)) << il.toStdString();
                }
            }
        }
    }
}

// A MUX selector that names none of the inputs (below 0 or past the last) selects nothing: the
// target keeps its value and the operand error is reported, for inputs of every width; a

} // namespace

namespace {

// A BOOL array at a bit place of every bit area, at a bit inside its word and across words (M7,
// M1000, Y13 octal, X2), reached through a variable index and a constant one: each element is
// written and read at its own bit, and no bit beside the array changes. The bits are read here by their bit addresses.
TEST_F(StWidthRulesOnVm, BoolArraysAtEveryBitAreaTakeTheirElementsByAnyIndex)
{
    constexpr int kLength = 20;
    const struct
    {
        const char *place;
        quint16 first;
    } places[] = {{"M7", Asm::M(7)}, {"M1000", Asm::M(1000)}, {"Y13", Asm::Y(Asm::oct(13))}, {"X2", Asm::X(2)}};
    auto wanted = [](int e) { return e % 3 == 0 || e == kLength - 1; };
    for (const auto &p : places) {
        SCOPED_TRACE(p.place);
        QString declarations = QStringLiteral("VAR_GLOBAL i : INT AT %D0; a : ARRAY[1..%1] OF BOOL AT %%2; ")
                                   .arg(kLength)
                                   .arg(QLatin1String(p.place));
        QString code;
        for (int e = 0; e < kLength; ++e) {
            declarations += QStringLiteral("r%1 : BOOL AT %M%2; ").arg(e).arg(2000 + e);
            // Every fourth element by a constant index, which is folded into the address.
            code += e % 4 == 2 ? QStringLiteral("a[%1] := %2; ").arg(e + 1).arg(wanted(e) ? "TRUE" : "FALSE")
                               : QStringLiteral("i := %1; a[i] := %2; ").arg(e + 1).arg(wanted(e) ? "TRUE" : "FALSE");
        }
        for (int e = 0; e < kLength; ++e)
            code += e % 4 == 1 ? QStringLiteral("r%2 := a[%1]; ").arg(e + 1).arg(e)
                               : QStringLiteral("i := %1; r%2 := a[i]; ").arg(e + 1).arg(e);
        ASSERT_TRUE(build(declarations + QStringLiteral("END_VAR"), code));
        // Every bit of the array and of four on each side starts as the opposite of what is due.
        for (int b = -4; b < kLength + 4; ++b)
            setBit(quint16(p.first + b), b < 0 || b >= kLength ? b % 2 != 0 : !wanted(b));
        for (int e = 0; e < kLength; ++e)
            setBit(Asm::M(2000 + e), !wanted(e));
        host.errors.clear();
        scan(1);
        EXPECT_TRUE(host.errors.empty()) << il.toStdString();
        for (int b = -4; b < kLength + 4; ++b) {
            const bool due = b < 0 || b >= kLength ? b % 2 != 0 : wanted(b);
            EXPECT_EQ(bit(quint16(p.first + b)), due) << "bit " << b << " from the first";
        }
        for (int e = 0; e < kLength; ++e)
            EXPECT_EQ(bit(Asm::M(2000 + e)), wanted(e)) << "r" << e;
    }
}

// An integer or bit string of 8 or 16 bits computed at run time beside a REAL is the REAL of its
// value, on either side and in comparisons.
TEST_F(StWidthRulesOnVm, AnIntegerBesideARealIsTheRealOfItsValue)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL r : REAL AT %D100; q : REAL AT %D102; us : USINT AT %D104; i : INT AT %D105; "
                       "u : UINT AT %D106; s : SINT AT %D107; w : WORD AT %D108; END_VAR");
    const RealCase cases[] = {
        {"r := 2.5; i := -3; q := r * i;", 2.5f * -3.0f},
        {"r := 2.5; i := -3; q := i + r;", -3.0f + 2.5f},
        {"r := 0.5; us := 200; q := us - r;", 200.0f - 0.5f},
        {"r := 0.5; u := 65535; q := r + u;", 0.5f + 65535.0f},
        {"r := 4.0; s := -128; q := s / r;", -128.0f / 4.0f},
        {"r := -1.5; u := 64; q := u / r;", 64.0f / -1.5f},
        {"r := 0.0; i := 32767; q := r - (i + i);", 2.0f}, // the INT sum wraps first
        {"r := 2.0; i := 2; q := 2.0; IF r = i THEN q := 1.0; END_IF;", 1.0f},
        {"r := 2.5; w := 65535; q := r * w;", 2.5f * 65535.0f},
        {"r := 2.5; i := -3; q := r * (i + 1);", 2.5f * -2.0f},
        {"r := -1.5; i := -2; q := 2.0; IF i < r THEN q := 1.0; END_IF;", 1.0f},
        {"r := 65535.5; u := 65535; q := 2.0; IF u >= r THEN q := 1.0; END_IF;", 2.0f},
    };
    expectRealEach(declarations, cases);
}

// AND, OR, XOR and the shifts take an integer as the bit string of its width, its value cut to
// it as the machine converts (a narrower signed one sign-extended); the result is the bit string.
TEST_F(StWidthRulesOnVm, BitOperationsTakeAnIntegerAsTheBitStringOfItsWidth)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL i : INT AT %D100; s : SINT AT %D101; d : DINT AT %D102; u : UINT AT %D104; "
                       "w : WORD AT %D105; dw : DWORD AT %D106; ud : UDINT AT %D108; END_VAR");
    const SelectionCase cases[] = {
        {"i := -2; d := i AND 16#FFFF;", 102, kDint, 0xFFFE},
        {"i := -2; d := SHL(i, 1);", 102, kDint, 0xFFFC},
        {"i := -2; s := -1; d := i OR s;", 102, kDint, 0xFFFF},
        {"i := 1; s := -128; d := i OR s;", 102, kDint, 0xFF81},
        {"i := -2; w := 16#F0F0; d := i AND w;", 102, kDint, 0xF0F0},
        {"i := -2; u := 3; d := i AND u;", 102, kDint, 2},
        {"d := -2; ud := d AND 16#FFFF;", 108, kUdint, 0xFFFE},
        {"s := -128; d := SHR(s, 1);", 102, kDint, 0x40},
        {"i := -2; i := i AND 16#FF;", 100, kInt, 0xFE},
        {"i := -2; w := i XOR 16#FFFF;", 105, kWord, 1},
        {"i := -2; dw := ROL(i, 1);", 106, kDword, 0xFFFD},
        {"i := -32768; dw := ROR(i, 1);", 106, kDword, 0x4000},
        {"d := -2; w := 16#8001; dw := d AND w;", 106, kDword, 0x8000},
        {"s := -3; w := 16#00FF; d := s XOR w;", 102, kDint, 0xFF02},
    };
    expectEach(declarations, cases);
}

// A fold that drops a variable operand (b OR TRUE, b AND FALSE, a comparison no value of the
// variable changes) knows the value, yet the expression reads a variable: what follows computes
// at run time and wraps in its width, as the same expression does over a variable holding that
// value. Each form is built twice, folded and with `known` in place of the folded part.
TEST_F(StWidthRulesOnVm, AFoldThatDropsAVariableLeavesTheRestComputedAtRunTime)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL b : BOOL AT %M0; known : BOOL AT %M1; r : BYTE AT %D100; i : INT AT %D101; s : SINT AT %D102; "
        "u : UINT AT %D103; w : WORD AT %D104; d : DINT AT %D106; ud : UDINT AT %D108; dw : DWORD AT %D110; "
        "f : DINT AT %D112; END_VAR");
    const struct
    {
        const char *form;  // %1 is the part that folds
        const char *folded;
        bool value;  // of the folded part
        int reg;
        IntegerType type;
        qint64 expected;
    } cases[] = {
        {"r := BOOL_TO_BYTE(%1) - 255;", "TRUE OR b", true, 100, kByte, kByte.wrapped(1 - 255)},
        {"r := BOOL_TO_BYTE(%1) - 127;", "b OR TRUE", true, 100, kByte, kByte.wrapped(1 - 127)},
        {"r := BOOL_TO_BYTE(NOT (%1)) - 255;", "b AND FALSE", false, 100, kByte, kByte.wrapped(1 - 255)},
        {"r := BOOL_TO_BYTE(%1) - 1;", "FALSE AND b", false, 100, kByte, kByte.wrapped(0 - 1)},
        {"s := BOOL_TO_SINT(%1 OR b) + 127;", "TRUE", true, 102, kSint, kSint.wrapped(1 + 127)},
        {"i := BOOL_TO_INT(%1) + 32767;", "(b OR TRUE) AND TRUE", true, 101, kInt, kInt.wrapped(1 + 32767)},
        {"u := BOOL_TO_UINT(%1) - 2;", "ud < -1", false, 103, kUint, kUint.wrapped(0 - 2)},
        {"w := BOOL_TO_WORD(%1) * 16#FFFF + 16#FFFF;", "ud >= -1", true, 104, kWord, kWord.wrapped(2 * 0xFFFF)},
        {"d := BOOL_TO_DINT(%1) + 2147483647;", "f < 3000000000", true, 106, kDint, kDint.wrapped(1 + 2147483647LL)},
        {"ud := BOOL_TO_UDINT(%1) - 1;", "f = 3000000000", false, 108, kUdint, kUdint.wrapped(0 - 1)},
        {"dw := BOOL_TO_DWORD(%1) - 2;", "dw <> -1", true, 110, kDword, kDword.wrapped(1 - 2)},
        {"r := SEL(%1, BYTE#1, BYTE#200) + 100;", "b OR TRUE", true, 100, kByte, kByte.wrapped(200 + 100)},
        {"r := 7; IF %1 THEN r := BOOL_TO_BYTE(%1) - 8; END_IF;", "b OR TRUE", true, 100, kByte, kByte.wrapped(1 - 8)},
    };
    for (const auto &c : cases) {
        const QString form = QString::fromUtf8(c.form);
        const QString setKnown = QStringLiteral("known := %1; ").arg(c.value ? "TRUE" : "FALSE");
        for (const QString &code : {form.arg(QString::fromUtf8(c.folded)), setKnown + form.arg(QStringLiteral("known"))}) {
            SCOPED_TRACE(code.toStdString());
            if (!build(declarations, code))
                continue;
            scan(1);
            EXPECT_EQ(valueAt(c.reg, c.type), c.expected) << il.toStdString();
            expectNoError();
        }
    }
}

// A BOOL computed at run time beside a number of any type is refused at its line in every
// operator, on either side: it converts into no number (the machine's conversion of a BOOL stores
// nothing), so a divisor or a sum would be a stale value.
TEST_F(StWidthRulesOnVm, ABoolComputedAtRunTimeBesideANumberIsRefusedInEveryOperator)
{
    const char *types[] = {"SINT", "USINT", "BYTE", "INT", "UINT", "WORD", "DINT", "UDINT", "DWORD", "REAL"};
    const char *operators[] = {"+", "-", "*", "/", "MOD", "=", "<>", "<", ">", "<=", ">=", "AND", "OR", "XOR"};
    for (const char *type : types) {
        const QString declarations =
            QStringLiteral("VAR_GLOBAL x : %1 AT %D100; b : BOOL AT %M100; c : BOOL AT %M101; END_VAR").arg(type);
        for (const char *op : operators) {
            const bool comparison = QByteArray(op).contains('=') || QByteArray(op).contains('<')
                                    || QByteArray(op).contains('>');
            const QString target = comparison ? QStringLiteral("c") : QStringLiteral("x");
            for (const QString &expression : {QStringLiteral("x %1 b").arg(op), QStringLiteral("b %1 x").arg(op)}) {
                const QString code = QStringLiteral("b := TRUE; %1 := %2;").arg(target, expression);
                SCOPED_TRACE(code.toStdString() + " with x " + type);
                expectRefused(declarations, code,
                              QStringLiteral("takes no BOOL beside a number: b is BOOL; convert it with BOOL_TO_%1")
                                  .arg(type));
            }
        }
    }
}

// The comparisons' overloads order no BOOL: two BOOLs, a constant among them or not, are refused
// at the line; their equality computes, and constants alone fold (FALSE is less than TRUE).
TEST_F(StWidthRulesOnVm, TwoBoolsCompareForEqualityButAreNotOrdered)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL b : BOOL AT %M100; c : BOOL AT %M101; g : BOOL AT %M102; d : DINT AT %D100; "
                       "END_VAR");
    expectEachRefused(declarations, {
        {"b := TRUE; g := b < TRUE;", "Expression type conversion failed for LT"},
        {"b := TRUE; g := FALSE > b;", "Expression type conversion failed for GT"},
        {"b := TRUE; c := FALSE; g := b <= c;", "Expression type conversion failed for LE"},
        {"b := TRUE; c := FALSE; g := b >= c;", "Expression type conversion failed for GE"},
    });
    const SelectionCase cases[] = {
        {"b := TRUE; c := FALSE; d := BOOL_TO_DINT(b <> c);", 100, kDint, 1},
        {"b := TRUE; d := BOOL_TO_DINT(b = TRUE);", 100, kDint, 1},
        {"b := TRUE; c := TRUE; d := BOOL_TO_DINT(b = c);", 100, kDint, 1},
        {"d := BOOL_TO_DINT(FALSE < TRUE);", 100, kDint, 1},
        {"d := BOOL_TO_DINT(TRUE <= FALSE);", 100, kDint, 0},
    };
    expectEach(declarations, cases);
}

// A BOOL constant beside a number is the integer of its value, folded or not; a BOOL computed at
// run time beside a constant 0 or 1 takes the BOOL overload of logic and equality.
TEST_F(StWidthRulesOnVm, ABoolConstantBesideANumberIsTheIntegerOfItsValue)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL i : INT AT %D100; u : UINT AT %D101; d : DINT AT %D102; ud : UDINT AT %D104; "
                       "b : BOOL AT %M100; c : BOOL AT %M101; END_VAR");
    const SelectionCase cases[] = {
        {"i := 3; d := i + TRUE;", 102, kDint, 4},
        {"i := 3; d := i * (5 > 3);", 102, kDint, 3},
        {"i := 3; d := FALSE - i;", 102, kDint, -3},
        {"i := 7; d := i AND TRUE;", 102, kDint, 1},
        {"ud := 4294967295; ud := ud + TRUE;", 104, kUdint, 0},
        {"ud := 16#FFFFFFFE + TRUE;", 104, kUdint, 4294967295},
        {"u := UINT#65535 + TRUE;", 101, kUint, 0},
        {"d := 3 + TRUE;", 102, kDint, 4},
        {"b := TRUE; d := 1; IF b = 1 THEN d := 5; END_IF;", 102, kDint, 5},
        {"b := TRUE; c := b AND 0; d := 1; IF c THEN d := 2; END_IF;", 102, kDint, 1},
        {"b := FALSE; c := b XOR 1; d := 1; IF c THEN d := 2; END_IF;", 102, kDint, 2},
    };
    expectEach(declarations, cases);
}

// An integer of 32 bits computed at run time beside a REAL is the REAL of its value too, on
// either side, in + - * / and comparisons (a UDINT was divided unsigned by the REAL cut to an
// integer); a literal or a BOOL constant beside a REAL is the REAL of its value.
TEST_F(StWidthRulesOnVm, AThirtyTwoBitIntegerBesideARealIsTheRealOfItsValue)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL r : REAL AT %D100; q : REAL AT %D102; d : DINT AT %D104; ud : UDINT AT %D106; "
                       "dw : DWORD AT %D108; END_VAR");
    const RealCase cases[] = {
        {"r := -1.5; ud := 64; q := ud / r;", 64.0f / -1.5f},
        {"r := -1.5; ud := 64; q := r / ud;", -1.5f / 64.0f},
        {"r := 0.5; ud := 4294967295; q := ud + r;", float(4294967295u) + 0.5f},
        {"r := 2.5; ud := 3000000000; q := r * ud;", 2.5f * float(3000000000u)},
        {"r := 0.5; dw := 4294967295; q := r - dw;", 0.5f - float(4294967295u)},
        {"r := -0.25; dw := 7; q := dw / r;", 7.0f / -0.25f},
        {"r := 0.5; d := -2147483648; q := d * r;", float(-2147483648.0) * 0.5f},
        {"r := 3.0; d := -7; q := d - r;", -7.0f - 3.0f},
        {"r := 1.4; dw := 1; q := 2.0; IF dw < r THEN q := 1.0; END_IF;", 1.0f},
        {"r := -0.4; d := 0; q := 2.0; IF r < d THEN q := 1.0; END_IF;", 1.0f},
        {"r := 4294967040.0; ud := 4294967295; q := 2.0; IF ud > r THEN q := 1.0; END_IF;", 1.0f},
        {"r := 2.5; d := 2; q := 2.0; IF r <> d THEN q := 1.0; END_IF;", 1.0f},
        {"r := 1.5; q := r * TRUE;", 1.5f},
        {"r := 1.5; q := 3000000000 - r;", float(3000000000u) - 1.5f},
        // Constants past DINT or 32 bits are the REAL of their value too, typed or not.
        {"r := -2.0; q := r / (-16#FFFFFFFE);", -2.0f / float(-4294967294.0)},
        {"r := 2.0; q := r * 5000000000;", 2.0f * float(5000000000.0)},
        {"r := -1.0; q := r / (NOT DWORD#16#65525345);", -1.0f / float(2595073210u)},
        {"r := 3.0; q := r / DWORD#16#FFFFFFFF;", 3.0f / float(4294967295u)},
        {"r := 3.0; q := DWORD#16#80000000 / r;", float(2147483648u) / 3.0f},
    };
    expectRealEach(declarations, cases);
}

// NOT of a signed integer computed at run time is the NOT of the bit string of its width, as the
// catalogue's bit overload gives it: NOT of INT 1 is WORD 65534, not INT -2.
TEST_F(StWidthRulesOnVm, NotOfASignedIntegerIsTheNotOfItsBitString)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL i : INT AT %D100; s : SINT AT %D101; d : DINT AT %D102; u : UINT AT %D104; "
                       "ud : UDINT AT %D106; w : WORD AT %D108; END_VAR");
    const SelectionCase cases[] = {
        {"i := 1; d := NOT i;", 102, kDint, 65534},
        {"i := -1; d := NOT i;", 102, kDint, 0},
        {"s := 0; d := NOT s;", 102, kDint, 255},
        {"s := 1; d := NOT s;", 102, kDint, 254},
        {"s := -128; i := NOT s;", 100, kInt, 127},
        {"d := 1; ud := NOT d;", 106, kUdint, 4294967294},
        {"i := 0; w := NOT i;", 108, kWord, 65535},
        {"u := 1; d := NOT u;", 102, kDint, 65534},
    };
    expectEach(declarations, cases);
}

// SHL, SHR, ROL and ROR of a typed signed constant fold to the bit string of its width, as of a
// variable of the type (ROR(SINT#126, 2) was folded as SINT -97); a typed integer constant,
// folded from others too, keeps its width whatever the target's.
TEST_F(StWidthRulesOnVm, ShiftsOfTypedSignedConstantsAreTheBitStringOfTheirWidth)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL s : SINT AT %D100; d : DINT AT %D102; ud : UDINT AT %D104; dw : DWORD AT %D106; "
                       "END_VAR");
    const SelectionCase cases[] = {
        {"d := ROR(SINT#126, 2);", 102, kDint, 159},
        {"s := 126; d := ROR(s, 2);", 102, kDint, 159},
        {"d := SHL(INT#-1, 4);", 102, kDint, 65520},
        {"d := SHR(SINT#-128, 1);", 102, kDint, 64},
        {"ud := ROL(DINT#-2, 1);", 104, kUdint, 4294967293},
        {"dw := ROL((UINT_TO_INT(65535) * (-5707)), 61);", 106, kDword, 25289},
        {"dw := ROR(INT#32766, 43);", 106, kDword, 65487},
    };
    expectEach(declarations, cases);
}

// NOT and shifts of untyped literals work in the width of the place their value goes (the
// assignment's target, where it holds the literal; else INT, or DINT where INT does not hold
// it), and stay values of that type; constants alone fold AND, OR and XOR on their values, in
// the width of a typed bit string among them. A typed integer constant shifts as the bit string
// of its width, unsigned as signed.
TEST_F(StWidthRulesOnVm, ShiftsAndNotOfLiteralsWorkInTheWidthOfTheirPlace)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL i : INT AT %D100; w : WORD AT %D101; d : DINT AT %D102; ud : UDINT AT %D104; "
        "dw : DWORD AT %D106; bt : BYTE AT %D108; END_VAR");
    const SelectionCase cases[] = {
        {"dw := SHR(SHL(16#1, 31), 3);", 106, kDword, 0x10000000},
        {"d := SHL(1, 31);", 102, kDint, -2147483648LL},
        {"i := SHL(1, 15);", 100, kInt, -32768},
        {"d := SHR((-2), 9);", 102, kDint, 8388607},
        {"w := NOT 5;", 101, kWord, 65530},
        {"d := NOT 5;", 102, kDint, -6},
        {"ud := NOT 5;", 104, kUdint, 4294967290LL},
        {"w := NOT (-1);", 101, kWord, 0},
        {"d := BOOL_TO_DINT(SHL(1, 15) < 0);", 102, kDint, 1},
        {"d := NOT INT#32766;", 102, kDint, -32767},
        {"w := (-32768) OR WORD#16#7A;", 101, kWord, 0x807A},
        {"bt := (-1) OR ROL(USINT#127, 15);", 108, kByte, 255},
        {"bt := ROL(16#54, 15) - ROR(85, 2);", 108, kByte, 213},
        // A literal past DINT is a value of the DWORD the conversion names, its rotation too.
        {"ud := DWORD_TO_UDINT((-2903257342) OR ROL(16#FFFFFFFF, 44));", 104, kUdint, 4294967295LL},
        {"dw := (-1) OR ROR(16#80000000, 1);", 106, kDword, 0xFFFFFFFFLL},
    };
    expectEach(declarations, cases);
}

// AND, OR and XOR of constants alone whose value is past DINT's end fold into the UDINT of that
// value, as such a literal is: ABS, MOVE, a shift, a comparison, a selection or a division of
// it reads its bits unsigned. Past DINT a DINT would take 16#B1B42955 as -1313593003.
TEST_F(StWidthRulesOnVm, BitFoldsPastDintAreTheUdintOfTheirValue)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL d : DINT AT %D100; ud : UDINT AT %D102; dw : DWORD AT %D104; END_VAR");
    const SelectionCase cases[] = {
        // NOT 16#D0956D0C is 16#2F6A92F3; the XOR 16#955B1B42, rotated right by 52 mod 32 = 20.
        {"dw := ABS(ROR((16#BA3189B1 XOR (NOT 16#D0956D0C)), 52));", 104, kDword, 0xB1B42955LL},
        {"ud := ABS(16#80000000 OR 16#5);", 102, kUdint, 0x80000005LL},
        {"ud := MOVE(ROR(16#80000000 XOR 16#3, 1)) / 2;", 102, kUdint, 0xC0000001LL / 2},
        {"d := BOOL_TO_DINT(ROR(16#80000000 OR 16#1, 1) > 0);", 100, kDint, 1},
        {"ud := MAX(ROR(16#80000000 OR 16#1, 1), 5);", 102, kUdint, 0xC0000000LL},
        {"ud := DWORD_TO_UDINT(ROR(16#80000000 OR 16#1, 1));", 102, kUdint, 0xC0000000LL},
        {"d := UDINT_TO_DINT(ROR(16#80000000 OR 16#1, 1) / 4);", 100, kDint, 0x30000000},
    };
    expectEach(declarations, cases);
    // A DINT holds no such value, as it holds no literal of it.
    expectEachRefused(declarations, {
        {"d := 16#80000000 OR 16#1;", "Constant value 2147483649 is out of range for target type"},
        {"d := ROR(16#80000000 OR 16#1, 1);", "Constant value 3221225472 is out of range for target type"},
    });
    // NOT of a shift of such a fold keeps its UDINT where the place gives no integer width (a
    // REAL): NOT of the UDINT 0 is 4294967295, not the INT -1.
    const RealCase reals[] = {
        {"i := 5; q := (NOT SHR((16#D908A8A0 OR 16#47B1D69B), 47)) - i;", float(4294967290u)},
    };
    expectRealEach(QStringLiteral("VAR_GLOBAL i : INT AT %D100; q : REAL AT %D102; END_VAR"), reals);
}

// A sum or product of a literal past DINT's end with a typed DINT constant folds into the UDINT of
// its value: a UDINT holds it, a DINT refuses it as it refuses the literal (it stored
// -519185606 for 16#E10DDB3A * DINT#1, with no message).
TEST_F(StWidthRulesOnVm, ArithmeticFoldsPastDintBesideATypedDintAreTheUdintOfTheirValue)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL d : DINT AT %D100; ud : UDINT AT %D102; END_VAR");
    const SelectionCase cases[] = {
        {"ud := 16#E10DDB3A * DINT#1;", 102, kUdint, 0xE10DDB3ALL},
        {"ud := DINT#0 + 3775781690;", 102, kUdint, 3775781690LL},
    };
    expectEach(declarations, cases);
    expectEachRefused(declarations, {
        {"d := 16#E10DDB3A * DINT#16#1;", "Constant value 3775781690 is out of range for target type"},
        {"d := DINT#1 * 3775781690;", "Constant value 3775781690 is out of range for target type"},
        {"d := 16#E10DDB3A + DINT#0;", "Constant value 3775781690 is out of range for target type"},
    });
}

// NOT of an untyped literal is taken in the width of the place it goes to where that holds the
// literal; a literal past that width keeps its own, and so does its complement through a second
// NOT or an operator: NOT (NOT 16#FFFFFFFE) is 16#FFFFFFFE wherever it goes.
TEST_F(StWidthRulesOnVm, ADoubleNotOfAWideLiteralKeepsTheLiteralsWidth)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL ui : UINT AT %D100; w : WORD AT %D101; dw : DWORD AT %D102; d : DINT AT %D104; "
        "ud : UDINT AT %D106; END_VAR");
    const SelectionCase cases[] = {
        {"ui := SHR(NOT (NOT 16#FFFFFFFE), 16);", 100, kUint, 65535},
        {"w := SHR(NOT (NOT 16#FFFF0000), 16);", 101, kWord, 0xFFFF},
        {"w := (NOT (NOT 16#FFFFFFFE)) XOR 16#FFFFFFFE;", 101, kWord, 0},
        {"ui := (NOT (NOT 16#FFFFFFFE)) XOR 16#FFFFFFFE;", 100, kUint, 0},
        {"dw := NOT (NOT 16#FFFFFFFE);", 102, kDword, 0xFFFFFFFELL},
        {"ud := NOT (NOT (NOT 16#FFFF0000));", 106, kUdint, 0xFFFFLL},
        {"w := NOT (NOT (-1));", 101, kWord, 0xFFFF},
        // A literal the place holds is complemented in the place's width, twice as once.
        {"w := NOT (NOT 16#1);", 101, kWord, 1},
        {"w := NOT 16#1;", 101, kWord, 0xFFFE},
        {"ui := SHR(NOT (NOT 16#FFFE), 8);", 100, kUint, 0xFF},
    };
    expectEach(declarations, cases);
}

// Constants folded past DINT, from a literal past 32 bits beside a typed bit string or from two
// literals, reach UDINT's end and no further, and keep UDINT through NOT and a shift by a
// constant, where a literal of the value would take the width of its place.
TEST_F(StWidthRulesOnVm, ConstantsFoldedPastDintKeepUdint)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL ui : UINT AT %D100; us : USINT AT %D101; dw : DWORD AT %D102; d : DINT AT %D104; "
        "ud : UDINT AT %D106; r : REAL AT %D108; END_VAR");
    const SelectionCase cases[] = {
        {"ud := 4294967296 - WORD#16#2;", 106, kUdint, 4294967294LL},
        {"r := -1.0; r := MAX(r, (4294967296 - WORD#16#2)); d := REAL_TO_DINT(r - 4294967040.0);", 104, kDint, 256},
        {"dw := NOT (4294967296 - WORD#16#3);", 102, kDword, 2},
        {"ui := NOT (4294967296 - WORD#16#3);", 100, kUint, 2},
        {"us := 7; IF (4294967296 - WORD#16#1) < us THEN d := 1; ELSE d := 2; END_IF;", 104, kDint, 2},
        {"us := 7; d := 5; IF us < (4294967296 - WORD#16#1) THEN d := 1; END_IF;", 104, kDint, 1},
        {"dw := SHL((16#9BEB0D02 OR 16#7FBBC842), 37) - 1;", 102, kDword, 0xFFFFFFFFLL},
        {"dw := SHL((NOT (16#9BEB0D02 OR 16#7FBBC842)), 37) - 1;", 102, kDword, 0xFFFFFFFFLL},
        {"ui := NOT (NOT 16#FFFFFFFE) - 16#FFFFFFF0;", 100, kUint, 14},
        {"d := (NOT 16#FFFFFFFE) - 2;", 104, kDint, -1},
        {"dw := SHR((16#9BEB0D02 OR 16#7FBBC842), 16);", 102, kDword, 0xFFFB},
        {"ui := SHR((16#9BEB0D02 OR 16#7FBBC842), 16);", 100, kUint, 0xFFFB},
        {"ud := (16#9BEB0D02 OR 16#7FBBC842) - 16#FFFB0000;", 106, kUdint, 0xCD42},
    };
    expectEach(declarations, cases);
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"ud := 4294967296 - WORD#16#0;", "Constant value 4294967296 is out of range for target type UDINT"},
    };
    expectEachRefused(declarations, refused);
}

// AND, OR and XOR of a value computed at run time with a constant take the narrowest bit string
// that holds the value's width and the constant's value, a typed constant's too (it is a
// constant for the catalogue's overloads); a negative constant is no bit string and is refused
// at its line, on either side and in every width.
TEST_F(StWidthRulesOnVm, BitOperationsWithAConstantTakeTheNarrowestBitStringThatHoldsIt)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL i : INT AT %D100; s : SINT AT %D101; d : DINT AT %D102; w : WORD AT %D104; "
                       "dw : DWORD AT %D106; bt : BYTE AT %D108; END_VAR");
    const SelectionCase cases[] = {
        {"s := -128; dw := s OR DWORD#16#2;", 106, kDword, 130},
        {"i := -2; d := i AND INT#255;", 102, kDint, 254},
        {"bt := 5; d := bt AND 300;", 102, kDint, 4},
        {"bt := 255; d := bt OR 16#100;", 102, kDint, 511},
        {"s := -1; d := s AND 16#1FF;", 102, kDint, 0x1FF},
        {"w := 16#FFFF; d := 70000 AND w;", 102, kDint, 0x1170},
    };
    expectEach(declarations, cases);
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"i := -2; d := i AND (-1);", "AND takes bit strings: the constant -1 is no value of WORD"},
        {"w := 5; w := w AND (-1);", "AND takes bit strings: the constant -1 is no value of WORD"},
        {"w := 5; w := (-1) OR w;", "OR takes bit strings: the constant -1 is no value of WORD"},
        {"bt := 5; bt := bt OR (-1);", "OR takes bit strings: the constant -1 is no value of BYTE"},
        {"dw := 5; dw := dw XOR (-2);", "XOR takes bit strings: the constant -2 is no value of DWORD"},
        {"s := 5; bt := s AND SINT#-1;", "AND takes bit strings: the constant -1 is no value of BYTE"},
    };
    expectEachRefused(declarations, refused);
}

// Stores between REAL and the integers go as the type check allows: a REAL computed at run time
// into an integer of 32 bits rounded, halves away from zero; an integer or bit string into a REAL
// the REAL of its value; a REAL into a narrower integer and a constant of the one into the other
// are refused at their line.
TEST_F(StWidthRulesOnVm, StoresBetweenRealAndIntegersConvertAsTheTypeCheckAllows)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL r : REAL AT %D100; q : REAL AT %D102; d : DINT AT %D104; ud : UDINT AT %D106; "
                       "dw : DWORD AT %D108; i : INT AT %D110; w : WORD AT %D111; END_VAR");
    const SelectionCase integers[] = {
        {"r := 2.5; d := r;", 104, kDint, 3},
        {"r := -2.5; d := r;", 104, kDint, -3},
        {"r := 2.4; ud := r;", 106, kUdint, 2},
        {"r := 3000000000.0; ud := r;", 106, kUdint, 3000000000},
        {"r := 7.5; dw := r;", 108, kDword, 8},
    };
    expectEach(declarations, integers);
    const RealCase reals[] = {
        {"i := -3; q := i;", -3.0f},
        {"ud := 4294967295; q := ud;", float(4294967295u)},
        {"w := 65535; q := w;", 65535.0f},
        {"d := -7; q := d;", -7.0f},
    };
    expectRealEach(declarations, reals);
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"r := 2.5; i := r;", "Type conversion between REAL and INT is not allowed"},
        {"r := 2.5; w := r;", "Type conversion between REAL and WORD is not allowed"},
        {"q := 5;", "Type conversion between INT and REAL is not allowed"},
        {"d := 2.5;", "Floating point constants only support matching to REAL"},
    };
    expectEachRefused(declarations, refused);
}

// MOD of a REAL computed at run time is refused at its line, on either side and beside every
// kind of operand (the integer overloads would round each REAL: 7.5 MOD 2.0 gave 0); REAL
// constants alone fold to the remainder.
TEST_F(StWidthRulesOnVm, ModOfARealIsRefusedAtRunTimeAndFoldsForConstants)
{
    const QString declarations =
        QStringLiteral("VAR_GLOBAL r : REAL AT %D100; q : REAL AT %D102; d : DINT AT %D104; ud : UDINT AT %D106; "
                       "END_VAR");
    const RealCase folded[] = {
        {"q := 7.5 MOD 2.0;", 1.5f},
        {"q := 7.5 MOD 2;", 1.5f},
        {"q := -7.5 MOD 2.0;", -1.5f},
    };
    expectRealEach(declarations, folded);
    const std::vector<std::pair<const char *, const char *>> refused = {
        {"r := 7.5; q := 2.0; q := r MOD q;", "MOD takes integers: r is REAL; convert it with REAL_TO_DINT"},
        {"d := 7; r := 2.0; d := d MOD r;", "MOD takes integers: r is REAL"},
        {"ud := 7; r := 2.0; ud := ud MOD r;", "MOD takes integers: r is REAL"},
        {"r := 7.5; q := r MOD 2;", "MOD takes integers: r is REAL"},
        {"r := 7.5; q := 2.0 MOD r;", "MOD takes integers: r is REAL"},
    };
    expectEachRefused(declarations, refused);
}

} // namespace
// Arithmetic of a bit string beside another type takes the operator's overload that the type
// check scores best, the first among equals (the bit string as the unsigned integer of its
// width): its sum, difference and product wrap in that overload's width, its division divides
// signed in it unless both operands are unsigned, which divide as the values. NEG of a bit string
// wraps in its width and ABS of one is its value. Values worked out here by hand.
TEST_F(StWidthRulesOnVm, ABitStringBesideAnotherTypeComputesInTheOverloadItsScoresChoose)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; us : USINT AT %D101; i : INT AT %D102; u : UINT AT %D103; d : DINT AT %D104; "
        "ud : UDINT AT %D106; bt : BYTE AT %D108; w : WORD AT %D109; dw : DWORD AT %D110; r : DINT AT %D120; "
        "rb : BYTE AT %D122; rd : DWORD AT %D124; b : BOOL AT %M0; END_VAR");
    const QString setup = QStringLiteral("s := -2; us := 7; i := -2; u := 1000; d := -3; ud := 3; bt := 200; "
                                         "w := 40000; dw := 16#80000000; b := TRUE; ");
    const SelectionCase cases[] = {
        {"rb := ABS(bt);", 122, kByte, 200},
        {"r := ABS(w);", 120, kDint, 40000},
        {"rd := ABS(dw);", 124, kDword, 2147483648LL},
        {"r := BYTE_TO_DINT(ABS(bt)) + 1;", 120, kDint, 201},
        {"r := -bt;", 120, kDint, 56},
        {"r := -w;", 120, kDint, 25536},
        {"rd := -dw;", 124, kDword, 2147483648LL},
        {"r := w + bt;", 120, kDint, 40200},           // WORD
        {"r := w + i;", 120, kDint, 39998},            // WORD: its overload takes an INT as it is
        {"r := w - i;", 120, kDint, -25534},           // INT: WORD's SUB takes no INT, INT's comes first
        {"r := bt * s;", 120, kDint, 112},             // BYTE: -400 in 8 bits
        {"r := w * s;", 120, kDint, 51072},            // WORD: -80000 in 16 bits
        {"r := bt - u;", 120, kDint, 64736},           // WORD
        {"r := bt + d;", 120, kDint, 197},             // DINT, first among equals
        {"rd := dw + d;", 124, kDword, 2147483645LL},  // DWORD
        {"r := w / i;", 120, kDint, 12768},            // INT's division: 40000 read as -25536
        {"r := bt / s;", 120, kDint, 28},              // BYTE's division, signed: -56 / -2
        {"r := w / us;", 120, kDint, 5714},            // both unsigned: the values divide
        {"r := w MOD us;", 120, kDint, 2},
        {"rd := dw / ud;", 124, kDword, 715827882},
        {"rd := dw / i;", 124, kDword, 0},             // 2^31 / (2^32 - 2)
        {"r := bt + 300;", 120, kDint, 500},           // INT
        {"r := w + 70000;", 120, kDint, 110000},       // DINT
        {"r := w + (-1);", 120, kDint, 39999},         // WORD
        {"r := bt + 5;", 120, kDint, 205},             // BYTE
        {"r := WORD#40000 + 30000;", 120, kDint, 70000},
        {"rd := DWORD#16#FFFFFFF0 + 15;", 124, kDword, 4294967295LL},
        {"rd := 4294967294 / bt;", 124, kDword, 21474836},  // a constant past DINT divides as a UDINT
        {"rd := 16#FFFFFFFE MOD w;", 124, kDword, 4294967294LL % 40000},
        {"r := bt / 3000000000;", 120, kDint, 0},
    };
    expectEach(declarations, cases, setup);
    // A negative literal the overload's first type does not hold, and BOOL operands.
    expectEachRefused(declarations, {
        {"rb := bt + (-1);", "Expression type conversion failed for ADD"},
        {"r := (-1) - bt;", "Expression type conversion failed for SUB"},
        {"r := -b;", "MINUS operation is not supported for BIT type"},
        {"r := ABS(b);", "Function call evaluation has no result: ABS"},
        // Constants alone past 32 bits.
        {"rd := DWORD#16#1 - 4294967294;", "Constant value -4294967293 is out of range for target type DINT"},
        {"rd := DWORD#16#FFFFFFFF * 2;", "Constant value 8589934590 is out of range for target type UDINT"},
    });
}
// Selections of a bit string beside integers or a literal past it take the bit string as the
// unsigned integer of its width and select in the narrowest type that holds every operand;
// integers beside a REAL select as the REAL of their values. The catalogue's overloads read the
// WORD 40000 as an INT, or the REAL as a DINT. Values worked out here by hand.
TEST_F(StWidthRulesOnVm, SelectionsOfMixedTypesSelectAmongTheValues)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; i : INT AT %D102; d : DINT AT %D104; ud : UDINT AT %D106; bt : BYTE AT %D108; "
        "w : WORD AT %D109; r : DINT AT %D120; rr : REAL AT %D126; g : BOOL AT %M0; END_VAR");
    const QString setup = QStringLiteral("s := -2; i := -2; d := 2; ud := 3000000000; bt := 200; w := 40000; rr := 2.5; "
                                         "g := TRUE; ");
    const SelectionCase cases[] = {
        {"r := MAX(w, i);", 120, kDint, 40000},
        {"r := MIN(w, i);", 120, kDint, -2},
        {"r := SEL(g, w, i);", 120, kDint, -2},
        {"r := SEL(NOT g, w, i);", 120, kDint, 40000},
        {"r := MUX(0, w, i);", 120, kDint, 40000},
        {"r := LIMIT(s, w, 50000);", 120, kDint, 40000},
        {"r := MAX(bt, -1);", 120, kDint, 200},
        {"r := MAX(bt, 300);", 120, kDint, 300},
        {"r := MIN(w, bt);", 120, kDint, 200},
        {"r := REAL_TO_DINT(MAX(rr, d) * 10.0);", 120, kDint, 25},
        {"r := REAL_TO_DINT(MIN(rr, ud) * 10.0);", 120, kDint, 25},
        {"r := REAL_TO_DINT(LIMIT(d, rr, 7) * 10.0);", 120, kDint, 25},
        {"r := REAL_TO_DINT(MUX(1, rr, d, (-1)) * 10.0);", 120, kDint, 20},
        {"r := REAL_TO_DINT(MUX(2, rr, d, (-1)) * 10.0);", 120, kDint, -10},
        {"r := REAL_TO_DINT(SEL(g, rr, bt) * 10.0);", 120, kDint, 2000},
        {"r := REAL_TO_DINT(MUX(0, 16#FFFFFFFF, rr) / 65536.0);", 120, kDint, 65536},
    };
    expectEach(declarations, cases, setup);
}
// A value stored into a type of at least its bits that does not hold every value of its type
// is converted, cut to the target's width; into one of fewer bits it is refused, a constant
// taken by its value. A conversion function converts from its argument's own type, whatever
// the type its name begins with. Values worked out here by hand.
TEST_F(StWidthRulesOnVm, AValueIntoAnotherTypeOfAtLeastItsBitsIsCutToItsWidth)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; us : USINT AT %D101; i : INT AT %D102; u : UINT AT %D103; d : DINT AT %D104; "
        "ud : UDINT AT %D106; bt : BYTE AT %D108; w : WORD AT %D109; dw : DWORD AT %D110; r : DINT AT %D120; "
        "rw : WORD AT %D122; rb : BYTE AT %D123; ri : INT AT %D124; rs : SINT AT %D130; ru : UINT AT %D131; "
        "rud : UDINT AT %D132; END_VAR");
    const QString setup = QStringLiteral("s := -1; us := 200; i := -1; u := 40000; d := -1; ud := 3000000000; "
                                         "bt := 200; w := 40000; dw := 16#80000000; ");
    const SelectionCase cases[] = {
        {"ru := i;", 131, kUint, 65535},
        {"rw := i;", 122, kWord, 65535},
        {"rb := s;", 123, kByte, 255},
        {"ru := s;", 131, kUint, 65535},
        {"rud := s;", 132, kUdint, 4294967295LL},
        {"rud := i;", 132, kUdint, 4294967295LL},
        {"rud := d;", 132, kUdint, 4294967295LL},
        {"ri := w;", 124, kInt, -25536},
        {"ri := u;", 124, kInt, -25536},
        {"rs := bt;", 130, kSint, -56},
        {"rs := us;", 130, kSint, -56},
        {"ru := w;", 131, kUint, 40000},
        {"r := ud;", 120, kDint, -1294967296LL},
        {"r := dw;", 120, kDint, -2147483648LL},
        {"r := UINT_TO_DINT(i);", 120, kDint, -1},
        {"r := USINT_TO_DINT(s);", 120, kDint, -1},
        {"r := INT_TO_DINT(w);", 120, kDint, 40000},
        {"r := WORD_TO_DINT(i);", 120, kDint, -1},
        {"ru := UDINT_TO_UINT(ud);", 131, kUint, 24064},
        {"ri := SINT_TO_USINT((-1));", 124, kInt, 255},
        {"rs := INT#5;", 130, kSint, 5},
        {"rs := (INT#300 - 200);", 130, kSint, 100},
    };
    expectEach(declarations, cases, setup);
    expectEachRefused(declarations, {
        {"ri := d;", "Type mismatch: DINT -> INT"},
        {"rs := i;", "Type mismatch: INT -> SINT"},
        {"rb := w;", "Type mismatch: WORD -> BYTE"},
        {"ru := ud;", "Type mismatch: UDINT -> UINT"},
        {"rs := INT#300;", "Constant value 300 is out of range for target type"},
    });
}
// Integers no type of 32 bits holds both of (a signed one beside a UDINT, a literal past the
// other's type) add, subtract and multiply in the overload the type check scores best, the
// first among equals: DWORD for a sum, DINT for DINT's difference; their quotient and remainder
// have no one value and are refused naming the operands. Values worked out here by hand.
TEST_F(StWidthRulesOnVm, IntegersOfNoCommonTypeAddInTheirOverloadAndDoNotDivide)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; i : INT AT %D102; d : DINT AT %D104; ud : UDINT AT %D106; r : DINT AT %D120; "
        "rd : DWORD AT %D126; END_VAR");
    const QString setup = QStringLiteral("s := -3; i := -2; d := -10; ud := 3; ");
    const SelectionCase cases[] = {
        {"rd := d + ud;", 126, kDword, 4294967289LL},
        {"r := d - ud;", 120, kDint, -13},
        {"rd := i - ud;", 126, kDword, 4294967291LL},
        {"rd := ud * s;", 126, kDword, 4294967287LL},
        {"r := ud - (-1);", 120, kDint, 4},
        {"rd := d + 3000000000;", 126, kDword, 2999999990LL},
        {"r := d + UDINT#5;", 120, kDint, -5},
        {"r := UDINT#2331031448 MOD (-27811);", 120, kDint, 24672},
    };
    expectEach(declarations, cases, setup);
    expectEachRefused(declarations, {
        {"rd := ud + (-1);", "Expression type conversion failed for ADD"},  // DWORD's overload: -1 into DWORD
        {"r := d / ud;", "DIV of d and ud: no integer type of at most 32 bits holds the values of DINT and UDINT"},
        {"r := ud MOD i;", "MOD of ud and i: no integer type of at most 32 bits holds the values of UDINT and INT"},
        {"r := ud / (-1);", "DIV of ud and -1: no integer type of at most 32 bits holds the values of UDINT and -1"},
        {"r := d / 3000000000;",
         "DIV of d and 3000000000: no integer type of at most 32 bits holds the values of DINT and 3000000000"},
        // The machine holds no constant past 32 bits: refused at its line, not by the assembler.
        {"r := (0 + ud) + (-4294967294);", "Constant value -4294967294 is out of range for target type DINT"},
        {"r := s * MOVE((-2147483649));", "Constant value -2147483649 is out of range for target type DINT"},
    });
}
// A hex or binary literal is the integer of its value, like a decimal one, also past the signed
// range of its digits' bits: 16#FFFE is 65534 beside every type and in every store, never the INT
// -2, and a target that does not hold the value refuses it. Values worked out here by hand.
TEST_F(StWidthRulesOnVm, ABasedLiteralIsTheIntegerOfItsValue)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL s : SINT AT %D100; i : INT AT %D102; d : DINT AT %D104; bt : BYTE AT %D108; w : WORD AT %D109; "
        "dw : DWORD AT %D110; r : DINT AT %D120; rw : WORD AT %D122; ri : INT AT %D123; rs : SINT AT %D124; "
        "rd : DWORD AT %D126; rud : UDINT AT %D128; END_VAR");
    const QString setup = QStringLiteral("s := -2; i := -2; d := -3; bt := 200; w := 40000; dw := 16#80000000; ");
    const SelectionCase cases[] = {
        {"r := 16#FFFE;", 120, kDint, 65534},
        {"r := 2#1111_1111_1111_1110;", 120, kDint, 65534},
        {"rw := 16#FFFE;", 122, kWord, 65534},
        {"rud := 16#FFFFFFFF;", 128, kUdint, 4294967295LL},
        {"r := 16#FFFF + 1;", 120, kDint, 65536},
        {"rd := 16#FFFFFFFF - 1;", 126, kDword, 4294967294LL},
        {"rd := 16#FFFE - bt;", 126, kDword, 65334},          // WORD
        {"r := 16#FFFE / bt;", 120, kDint, 327},               // both unsigned: the values divide
        {"r := 16#FFFE MOD w;", 120, kDint, 25534},
        {"r := 16#FFFE + i;", 120, kDint, 65532},              // DINT holds both
        {"r := i - 16#FFFF;", 120, kDint, -65537},
        {"r := 16#FFFE * s;", 120, kDint, -131068},
        {"r := d + 16#8000;", 120, kDint, 32765},
        {"rd := dw + 16#FFFFFFFF;", 126, kDword, 2147483647},  // DWORD, round its width
        {"rd := d + 16#FFFFFFFF;", 126, kDword, 4294967292LL}, // no common type: DWORD's sum
        {"r := MAX(i, 16#FFFF);", 120, kDint, 65535},
        {"r := MIN(w, 16#FFFE);", 120, kDint, 40000},
    };
    expectEach(declarations, cases, setup);
    // Refused where the decimal of the same value is.
    expectEachRefused(declarations, {
        {"r := 16#FFFFFFFF;", "Constant value 4294967295 is out of range for target type"},
        {"ri := 16#FFFF;", "Constant value 65535 is out of range for target type"},
        {"ri := 2#1000_0000_0000_0000;", "Constant value 32768 is out of range for target type"},
        {"rs := 16#80;", "Constant value 128 is out of range for target type"},
        {"rd := 16#1_0000_0000;", "Constant value 4294967296 is out of range for target type"},
        {"r := d / 16#FFFFFFFF;", "no integer type of at most 32 bits holds the values of DINT and 4294967295"},
        // A negated literal keeps its operand's kind: -(32768) is a DINT, which WORD's overload
        // does not list, and no value of WORD.
        {"rw := w * (-32768);", "Expression type conversion failed for MUL"},
    });
}

// The nine digits the build names as REAL's ends round to those ends and build; what rounds past
// the largest REAL or to a subnormal is refused at its line, written or folded.
TEST_F(StWidthRulesOnVm, RealLiteralsThatRoundToTheEndsOfRealBuildAsThoseEnds)
{
    const QString declarations = QStringLiteral("VAR_GLOBAL r : REAL AT %D100; q : REAL AT %D102; END_VAR");
    const float largest = std::numeric_limits<float>::max();
    const float smallest = std::numeric_limits<float>::min();
    const RealCase ends[] = {
        {"q := 3.40282347E+38;", largest},
        {"q := -3.40282347E+38;", -largest},
        {"q := 3.4028235E+38;", largest},
        {"q := 1.17549435E-38;", smallest},
        {"q := -1.17549435E-38;", -smallest},
        {"q := 3.40282347E+38 * 1.0;", largest},
        {"r := 3.40282347E+38; q := r / 2.0;", largest / 2},
        {"r := 1.17549435E-38; q := r * 4.0;", smallest * 4},
    };
    expectRealEach(declarations, ends);
    expectEachRefused(declarations, {
        {"q := 3.4028236E+38;", "REAL constant 3.4028236E+38 lies past the largest REAL 3.40282347E+38"},
        {"q := 3.40282347E+38 * 1.0000001;", "lies past the largest REAL"},
        {"q := 1.1754942E-38;", "REAL constant 1.1754942E-38 lies below the smallest normal REAL 1.17549435E-38"},
        {"q := 1.17549435E-38 / 2.0;", "lies below the smallest normal REAL"},
    });
}

// REAL equality keeps its tolerance among finite values; where either side is an infinity or a
// NaN it is exact: an infinity equals itself alone, a NaN neither equals nor differs.
TEST_F(StWidthRulesOnVm, RealEqualityOfAnInfinityOrANanIsExact)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL big : REAL AT %D100; inf : REAL AT %D102; ninf : REAL AT %D104; nan : REAL AT %D106; "
        "five : REAL AT %D108; i : INT AT %D120; END_VAR");
    const QString setup =
        QStringLiteral("big := 3.0E38; five := 5.0; inf := big * 10.0; ninf := -inf; nan := inf - inf; i := 0; ");
    auto holds = [](const char *relation) {
        return QStringLiteral("IF %1 THEN i := 1; ELSE i := 2; END_IF;").arg(QString::fromUtf8(relation)).toStdString();
    };
    const std::vector<std::pair<const char *, qint64>> relations = {
        {"inf = inf", 1},        {"ninf = ninf", 1},  {"inf = five", 2},       {"five = inf", 2},
        {"inf = ninf", 2},       {"inf = big", 2},    {"inf <> inf", 2},       {"inf <> five", 1},
        {"ninf <> big", 1},      {"nan = nan", 2},    {"nan = five", 2},       {"nan <> five", 2},
        {"five = 5.000001", 1},  {"big = big * 1.0000001", 1},               {"five <> 5.0001", 1},
    };
    std::vector<std::string> codes;
    std::vector<SelectionCase> cases;
    codes.reserve(relations.size());
    for (const auto &[relation, expected] : relations) {
        codes.push_back(holds(relation));
        cases.push_back({codes.back().c_str(), 120, kInt, expected});
    }
    expectEach(declarations, cases, setup);
}

// A division by zero raises its operation error and leaves the assignment's target as it was,
// whether the quotient goes straight into it or through a temporary (inside an expression, a REAL
// quotient, an unsigned one) that earlier statements of the scan left holding other values.
TEST_F(StWidthRulesOnVm, ADivisionByZeroLeavesItsTargetAsItWasOnEveryRoad)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL i : INT AT %D100; j : INT AT %D101; z : INT AT %D102; u : UINT AT %D103; uz : UINT AT %D104; "
        "ud : UDINT AT %D106; udz : UDINT AT %D108; d : DINT AT %D110; dz : DINT AT %D112; r : REAL AT %D114; "
        "x : REAL AT %D116; rz : REAL AT %D118; k : INT AT %D120; kd : DINT AT %D122; kr : REAL AT %D124; END_VAR");
    // Values the temporaries hold before the division, none of them a target's.
    const QString setup = QStringLiteral(
        "j := 12; z := 0; u := 40000; uz := 0; ud := 3000000000; udz := 0; d := -9; dz := 0; x := 2.5; rz := 0.0; "
        "k := (j * 3) + (j * 5); kd := (d * 3) + (d * 5); kr := (x * 3.0) + (x * 5.0); u := u / 7; ud := ud / 7; "
        "i := 77; u := 77; ud := 77; d := 77; r := 77.0; ");
    struct DivisionCase
    {
        const char *code;
        int reg;
        IntegerType type;  // of the target at D`reg`; a REAL's where bits is 0
        int errorCode;
    };
    const IntegerType real{"REAL", 0, false};
    const DivisionCase cases[] = {
        {"i := j / z;", 100, kInt, 6705},
        {"i := (j / z) + 1;", 100, kInt, 6705},
        {"i := 1 + j / z * 2;", 100, kInt, 6705},
        {"u := u / uz;", 103, kUint, 6705},
        {"u := (u / uz) + 1;", 103, kUint, 6705},
        {"ud := ud / udz;", 106, kUdint, 6705},
        {"ud := (ud / udz) + 1;", 106, kUdint, 6705},
        {"d := d / dz;", 110, kDint, 6705},
        {"d := (d / dz) * 2;", 110, kDint, 6705},
        {"r := x / 0.0;", 114, real, 6706},
        {"r := x / rz;", 114, real, 6706},
        {"r := (x / rz) + 1.0;", 114, real, 6706},
    };
    for (const DivisionCase &c : cases) {
        SCOPED_TRACE(c.code);
        if (!build(declarations, setup + QString::fromUtf8(c.code)))
            continue;
        scan(1);
        if (c.type.bits == 0) {
            EXPECT_EQ(realAt(c.reg), 77.0f) << il.toStdString();
        } else {
            EXPECT_EQ(valueAt(c.reg, c.type), 77) << il.toStdString();
        }
        ASSERT_FALSE(host.errors.empty());
        EXPECT_EQ(host.errors.back().code, c.errorCode);
    }
    // Divisors other than 0, a REAL one below the tolerance of REAL's = too: every quotient is stored.
    host.errors.clear();
    const QString divisors = QStringLiteral("z := 5; uz := 3; udz := 7; dz := 2; rz := 1.0E-30; ");
    const SelectionCase quotients[] = {
        {"i := j / z;", 100, kInt, 2},         {"i := (j / z) + 1;", 100, kInt, 3},
        {"i := 1 + j / z * 2;", 100, kInt, 5}, {"u := u / uz;", 103, kUint, 25},
        {"u := (u / uz) + 1;", 103, kUint, 26}, {"ud := ud / udz;", 106, kUdint, 11},
        {"ud := (ud / udz) + 1;", 106, kUdint, 12}, {"d := (d / dz) * 2;", 110, kDint, 76},
        {"IF (j / z) = 2 THEN i := 9; END_IF;", 100, kInt, 9},
    };
    expectEach(declarations, quotients, setup + divisors);
    for (const char *code : {"r := x / rz;", "r := (x / rz) + 1.0;"}) {
        SCOPED_TRACE(code);
        if (!build(declarations, setup + divisors + QString::fromUtf8(code)))
            continue;
        scan(1);
        EXPECT_EQ(realAt(114), 2.5e30f) << il.toStdString();
        expectNoError();
    }
}

// MOD by a zero computed at run time gives 0 with no operation error, as the machine's MOD does
// at every width: of signed and unsigned integers, the 32-bit unsigned ones (which the build
// divides apart) and a constant past DINT among them; a divisor other than 0 still gives the remainder.
TEST_F(StWidthRulesOnVm, ModuloByAZeroComputedAtRunTimeGivesZeroAtEveryWidth)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL i : INT AT %D100; z : INT AT %D101; u : UINT AT %D102; uz : UINT AT %D103; bt : BYTE AT %D104; "
        "bz : BYTE AT %D105; ud : UDINT AT %D106; udz : UDINT AT %D108; dw : DWORD AT %D110; dwz : DWORD AT %D112; "
        "d : DINT AT %D114; dz : DINT AT %D116; END_VAR");
    const QString setup = QStringLiteral(
        "z := 0; uz := 0; bz := 0; udz := 0; dwz := 0; dz := 0; i := -7; u := 40000; bt := 200; ud := 3000000000; "
        "dw := 16#FFFFFFFF; d := -9; ");
    const SelectionCase cases[] = {
        {"i := i MOD z;", 100, kInt, 0},
        {"u := u MOD uz;", 102, kUint, 0},
        {"bt := bt MOD bz;", 104, kByte, 0},
        {"ud := ud MOD udz;", 106, kUdint, 0},
        {"ud := (ud MOD udz) + 5;", 106, kUdint, 5},
        {"ud := UDINT#1 MOD udz;", 106, kUdint, 0},
        {"ud := 4000000000 MOD udz;", 106, kUdint, 0},
        {"dw := dw MOD dwz;", 110, kDword, 0},
        {"d := d MOD dz;", 114, kDint, 0},
        {"udz := 7; ud := ud MOD udz;", 106, kUdint, 3000000000LL % 7},
        {"dwz := 10; dw := dw MOD dwz;", 110, kDword, 0xFFFFFFFFLL % 10},
        {"udz := 3000000001; ud := ud MOD udz;", 106, kUdint, 3000000000LL},
    };
    expectEach(declarations, cases, setup);
}

// A shift or rotation by a constant count below 0 counts by the count's low 16 bits, as one
// computed at run time does (the UINT count it is brought into): of a literal, folded in the type
// its place gives it, of a typed constant and of a variable, in every width.
TEST_F(StWidthRulesOnVm, ANegativeConstantShiftCountCountsByItsLowBitsAsAtRunTime)
{
    const QString declarations = QStringLiteral(
        "VAR_GLOBAL i : INT AT %D100; w : WORD AT %D101; wv : WORD AT %D102; bt : BYTE AT %D103; "
        "dw : DWORD AT %D104; n : INT AT %D106; w2 : WORD AT %D107; END_VAR");
    const QString setup = QStringLiteral("wv := 16#00FF; n := -7; ");
    const SelectionCase cases[] = {
        {"i := ROR(16#33C0, (-7));", 100, kInt, -8167},
        {"w := ROR(16#33C0, (-7));", 101, kWord, 0xE019},
        {"w := SHL(wv, (-1));", 101, kWord, 0},
        {"w := ROL(wv, (-3));", 101, kWord, 0xE01F},
        {"w := ROR(wv, (-7));", 101, kWord, 0x7F80},
        {"w2 := 16#33C0; w := ROR(w2, n);", 101, kWord, 0xE019},
        {"bt := SHL(BYTE#16#0F, (-65535));", 103, kByte, 0x1E},
        {"bt := SHL(16#0F, (-65535));", 103, kByte, 0x1E},
        {"dw := ROL(DWORD#1, (-1));", 104, kDword, 0x80000000LL},
        {"dw := SHR(DWORD#16#80000000, (-65505));", 104, kDword, 1},
    };
    expectEach(declarations, cases, setup);
}
