// Programs whose operands are of different types, compiled, assembled and run on the virtual
// machine: FOR loops whose step is of another type than the counter, and every value read back
// is compared with the same computation done here in plain C++.
#include "StCompileFixture.h"

#include <st/ILLabelResolver.h>
#include <plcmodel/PLC.h>
#include <quillon/IL_compiled.h>
#include <vm/tests/VmFixture.h>

#include <cstring>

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
                          << QString(resolved).replace('\r', '\n').toStdString();
            return false;
        }
        Asm::Words words(size_t(bytes.size() / 2));
        std::memcpy(words.data(), bytes.constData(), size_t(bytes.size()));
        load(words);
        setBit(Asm::SM(0), true);
        il = st.il;
        return true;
    }

    // The value of a variable of `type` at D`reg`, read as the type reads its bits.
    qint64 valueAt(int reg, const IntegerType &type) const
    {
        const quint32 raw = type.bits == 32 ? quint32(d32(reg)) : d(reg);
        return type.wrapped(raw);
    }

    QString il;
};

// What FOR does, counted here: the passes from `from` to `to` by `step`, the counter's value after
// them taken round its width.
int passes(qint64 from, qint64 to, qint64 step, qint64 *after)
{
    int count = 0;
    qint64 value = from;
    for (; step > 0 ? value <= to : value >= to; value += step)
        ++count;
    *after = value;
    return count;
}

struct ForBounds
{
    qint64 from;
    qint64 to;
};

// A FOR over a counter of every integer type whose step lies in a variable of another type: the
// step's sign is the step's own, so that a negative INT counts a UINT down, also to the counter's
// lowest value and past it, and rising steps run to the highest.
TEST_F(StWidthRulesOnVm, ForCountsByAStepOfAnotherTypeWithTheStepsOwnSign)
{
    const IntegerType stepTypes[] = {kSint, kInt, kDint, kUsint, kUint, kWord};
    const qint64 stepValues[] = {-1, -3, -100, 2, 7};
    for (const IntegerType &counter : kIntegers) {
        const ForBounds falling[] = {{10, 0}, {counter.low() + 6, counter.low()}, {counter.low() + 7, counter.low()}};
        const ForBounds rising[] = {{0, 10}, {counter.high() - 6, counter.high()}, {counter.high() - 5, counter.high()}};
        for (const IntegerType &stepType : stepTypes) {
            for (const qint64 step : stepValues) {
                if (!stepType.holds(step) || (step < 0 && -step > counter.high() - counter.low()))
                    continue;
                for (const ForBounds &b : step < 0 ? falling : rising) {
                    if (!counter.holds(b.from) || !counter.holds(b.to))
                        continue;
                    SCOPED_TRACE(QStringLiteral("FOR k : %1 := %2 TO %3 BY st : %4 := %5")
                                     .arg(counter.name).arg(b.from).arg(b.to).arg(stepType.name).arg(step)
                                     .toStdString());
                    const QString declarations =
                        QStringLiteral("VAR_GLOBAL k : %1 AT %D100; f : %1 AT %D102; e : %1 AT %D104; "
                                       "st : %2 AT %D106; n : DINT AT %D108; END_VAR")
                            .arg(counter.name, stepType.name);
                    const QString code = QStringLiteral("f := %1; e := %2; st := %3; n := 0; FOR k := f TO e BY st DO "
                                                        "n := n + 1; IF n > 1000 THEN EXIT; END_IF; END_FOR;")
                                             .arg(b.from).arg(b.to).arg(step);
                    // A step wider than the counter is refused at its line, as a conversion that may
                    // lose its value.
                    if (stepType.bits > counter.bits) {
                        QStringList errors;
                        EXPECT_FALSE(build(declarations, code, &errors));
                        EXPECT_TRUE(errors.join('\n').contains(
                            QStringLiteral("The FOR step st is %1, which the counter k of %2 does not take")
                                .arg(stepType.name, counter.name)))
                            << errors.join('\n').toStdString();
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

} // namespace
