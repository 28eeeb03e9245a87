/*
 * Runs the standard blocks as opcode handlers that differ only in the small body each passes to
 * runBlock. That helper finds the instance, notes the clock inputs, binds the call's parameters,
 * runs the body and stores the variables to the device. The bodies reach variables by index
 * through Vars, so the order of an instance's variables is part of each block's contract. Nothing
 * is kept in the handlers: counts, outputs and elapsed times live in the instance's variables, and
 * the last timer tick in the instance itself.
 */
#include "StandardBlocks.h"

#include "FbBinding.h"
#include <vm/core/Operands.h>

#include <vm/program/ProgramModel.h>

#include <limits>
#include <type_traits>

namespace {

// Typed access to the variables of one block instance.
class Vars
{
public:
    // Holds references only, so a Vars must not outlive the instance; runBlock keeps it on the
    // stack for one call.
    explicit Vars(FbInstance *instance) : m_instance(*instance), m_vars(instance->variables) {}

    FbInstance &instance() const { return m_instance; }

    bool b(int i) const
    {
        quint8 buffer[8] = {};
        m_vars[i]->readAs(buffer, IecKind::Bool);
        return buffer[0] & 1;
    }
    template <typename T>
    T get(int i) const
    {
        quint8 buffer[8] = {};
        m_vars[i]->readAs(buffer, sizeof(T) == 2 ? IecKind::Word : IecKind::Dword);
        T v;
        std::memcpy(&v, buffer, sizeof v);
        return v;
    }
    void setB(int i, bool on)
    {
        const quint64 v = on ? 1 : 0;
        m_vars[i]->writeAs(&v, IecKind::Bool);
    }
    template <typename T>
    void set(int i, T value)
    {
        // The value's bytes go to the front of a zeroed 64-bit buffer, so a 16-bit T leaves no
        // stray bytes behind it.
        quint64 v = 0;
        std::memcpy(&v, &value, sizeof value);
        m_vars[i]->writeAs(&v, sizeof(T) == 2 ? IecKind::Word : IecKind::Dword);
    }
    void commit()
    {
        // Stores the inputs as well as the outputs, so a body need not say which variables it
        // changed.
        for (ProgramVariable *v : m_vars)
            v->storeToDevice();
    }

private:
    FbInstance &m_instance;
    const QVector<ProgramVariable *> &m_vars;
};

// Resolves and binds; the clock inputs' values from before the binding are
// their previous values. A refused call still ends after its instance
// operand and its N parameters, so its operands never run as code.
template <int N, typename Work>
void runBlock(VmContext &ctx, int clockInputs, Work work)
{
    // Kept because resolving or binding may already have moved the code pointer; a refused call
    // rewinds to here and skips from a known place.
    const quint16 *start = ctx.codePointer;
    FbInstance *instance = nullptr;
    bool previous[2] = {false, false};
    if (vmResolveInstance(ctx, N, &instance)) {
        Vars vars(instance);
        // Must come before vmBindFbParams, which overwrites the inputs with this call's values.
        // Clock inputs have to be the first variables of the block, and at most two, the size of
        // previous.
        for (int i = 0; i < clockInputs; ++i)
            previous[i] = vars.b(i);
        if (vmBindFbParams(ctx, instance, N)) {
            work(vars, previous);
            vars.commit();
            return;
        }
    }
    ctx.codePointer = start;
    vmSkipOperands(ctx, 1 + N);
}

// Variables 0 to 2 are set, reset and Q. With both inputs on, the set dominant form gives Q on and
// the reset dominant form Q off; with both off, Q keeps its value.
template <bool resetDominant>
void bistable(VmContext &ctx, quint16)
{
    runBlock<3>(ctx, 0, [](Vars &v, const bool *) {
        const bool s = v.b(0), r = v.b(1), q = v.b(2);
        v.setB(2, resetDominant ? !r && (s || q) : s || (!r && q));
    });
}

template <bool falling>
void edgeTrigger(VmContext &ctx, quint16)
{
    // Q is worked out afresh at each call, so it is on just for the call that sees the change and
    // off again at the next.
    runBlock<2>(ctx, 1, [](Vars &v, const bool *old) {
        const bool now = v.b(0);
        v.setB(1, falling ? old[0] && !now : !old[0] && now);
    });
}

template <typename T>
void counterUp(VmContext &ctx, quint16)
{
    // Variables are count input, reset, preset, Q and count. Reset wins over an edge in the same
    // call, and the count stops at the type's maximum: a qint16 at 32767 stays there instead of
    // wrapping to -32768.
    runBlock<5>(ctx, 1, [](Vars &v, const bool *old) {
        const bool edge = !old[0] && v.b(0);
        T cv = v.get<T>(4);
        if (v.b(1))
            cv = 0;
        else if (edge && cv < std::numeric_limits<T>::max())
            cv = T(cv + 1);
        // Compares the new count, so with a preset of 3 the third edge turns Q on in the same
        // call.
        v.setB(3, cv >= v.get<T>(2));
        v.set<T>(4, cv);
    });
}

template <typename T>
void counterDown(VmContext &ctx, quint16)
{
    // Same layout as the up counter, but variable 1 loads the preset and wins over an edge. The
    // floor is the type's minimum: an unsigned count stops at 0, while a signed one goes on below
    // it, with Q staying on.
    runBlock<5>(ctx, 1, [](Vars &v, const bool *old) {
        const bool edge = !old[0] && v.b(0);
        T cv = v.get<T>(4);
        if (v.b(1))
            cv = v.get<T>(2);
        else if (edge && cv > std::numeric_limits<T>::min())
            cv = T(cv - 1);
        v.setB(3, std::is_signed_v<T> ? cv <= 0 : cv == 0);
        v.set<T>(4, cv);
    });
}

template <typename T>
void counterUpDown(VmContext &ctx, quint16)
{
    // CU, CD, R, LD, PV, QU, QD, CV
    runBlock<8>(ctx, 2, [](Vars &v, const bool *old) {
        // Each direction has its own previous value. Edges on both inputs in one call cancel out,
        // as neither counting branch below accepts them together.
        const bool up = !old[0] && v.b(0);
        const bool down = !old[1] && v.b(1);
        T cv = v.get<T>(7);
        const T pv = v.get<T>(4);
        bool loaded = false;
        // Priority runs from reset over load to counting, so a call with reset and load both on
        // ends with a count of 0.
        if (v.b(2)) {
            cv = 0;
        } else if (v.b(3)) {
            cv = pv;
            loaded = true;
        } else if (up && !down) {
            if (cv < std::numeric_limits<T>::max())
                cv = T(cv + 1);
        } else if (down && !up) {
            if (cv > std::numeric_limits<T>::min())
                cv = T(cv - 1);
        }
        v.setB(5, loaded || cv >= pv);
        // Independent of the up output: with preset 0 and count 0 both are on.
        v.setB(6, cv <= 0);
        v.set<T>(7, cv);
    });
}

// The real time since the instance's previous timer call (none at its first), the call's tick
// kept for the next: a timer runs right whatever the scan's length and however often it is called.
quint32 msSincePreviousCall(const VmContext &ctx, FbInstance &instance)
{
    if (!ctx.host)
        return 0;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
    // gives 32 ms.
    const quint32 now = ctx.host->tickMs();
    const quint32 elapsed = instance.previousTimerCallMs ? now - *instance.previousTimerCallMs : 0;
    instance.previousTimerCallMs = now;
    return elapsed;
}

void timerPulse(VmContext &ctx, quint16)
{
    // Variables of the three timers are IN, PT, Q and ET. Here Q itself marks a running pulse, and
    // while it runs IN is ignored, so a short IN still gives the full time.
    runBlock<4>(ctx, 1, [&ctx](Vars &v, const bool *old) {
        // Taken at every call, even when no branch uses it; otherwise the next interval would also
        // include the time before this call.
        const quint32 elapsed = msSincePreviousCall(ctx, v.instance());
        const bool in = v.b(0);
        const qint32 pt = v.get<qint32>(1);
        bool q = v.b(2);
        qint32 et = v.get<qint32>(3);
        if (q) {
            // Summed in 64 bits so that a long gap cannot overflow. With PT 100, ET 90 and 25 ms
            // elapsed, 115 ends the pulse and ET is held at 100.
            const qint64 reached = qint64(et) + elapsed;
            if (reached >= pt) {
                et = pt;
                q = false;
            } else {
                et = qint32(reached);
            }
        } else if (!old[0]) {
            // IN was off before, so this either starts a pulse or rests at zero. A negative PT
            // starts none; a PT of 0 gives Q on for this call and ends at the next.
            et = 0;
            q = in && pt >= 0;
        } else if (!in) {
            // After the pulse, ET stays at PT while IN is on and returns to 0 only here, when IN
            // falls.
            et = 0;
            q = false;
        }
        v.setB(2, q);
        v.set<qint32>(3, et);
    });
}

void timerOnDelay(VmContext &ctx, quint16)
{
    runBlock<4>(ctx, 1, [&ctx](Vars &v, const bool *old) {
        const quint32 elapsed = msSincePreviousCall(ctx, v.instance());
        const bool in = v.b(0);
        const quint32 pt = v.get<quint32>(1);
        // These defaults are the result while IN is off, so a drop of IN discards the time
        // gathered so far.
        quint32 et = 0;
        bool q = false;
        // Time counts only between two calls that both saw IN on. The call with the rising edge
        // starts at 0, since the time before it does not belong to the delay.
        if (old[0] && in) {
            const quint64 reached = quint64(v.get<quint32>(3)) + elapsed;
            q = reached >= pt;
            et = q ? pt : quint32(reached);
        } else if (!old[0] && in) {
            q = pt == 0;
        }
        v.setB(2, q);
        v.set<quint32>(3, et);
    });
}

// Q is on while IN is and for PT after IN falls; an instance that never saw IN on keeps Q off.
void timerOffDelay(VmContext &ctx, quint16)
{
    runBlock<4>(ctx, 1, [&ctx](Vars &v, const bool *old) {
        const quint32 elapsed = msSincePreviousCall(ctx, v.instance());
        const bool in = v.b(0);
        const quint32 pt = v.get<quint32>(1);
        bool q = v.b(2);
        quint32 et = v.get<quint32>(3);
        // IN on restarts everything, including a delay that was already running out.
        if (in) {
            et = 0;
            q = true;
        } else if (old[0]) {
            // The falling call starts the delay at 0 and does not count the time before it; a PT
            // of 0 turns Q off at once.
            et = 0;
            q = pt != 0;
        } else if (q) {
            // Reached only while the delay runs. With PT 50 and ET 40, 15 ms more gives Q off and
            // ET 50, which then stays until IN returns.
            const quint64 reached = quint64(et) + elapsed;
            q = reached < pt;
            et = q ? quint32(reached) : pt;
        }
        v.setB(2, q);
        v.set<quint32>(3, et);
    });
}

// Not run, a block steps over its instance operand and one operand per
// variable, each by its own length: a 32-bit register, a wide constant or a
// TIME takes more words than a bit.
constexpr OpcodeTraits block(const char *name, quint8 operands)
{
    return {name, ExecForm::Gated, SkipBy::Operands, operands};
}

// The operand count is the block's variables plus one for the instance, and must agree with the N
// its handler gives runBlock: the up counters have 5 variables and 6 operands.
constexpr OpcodeBinding kBindings[] = {
    {0x8300, bistable<false>, block("BistableSetDominant", 4)},
    {0x8301, bistable<true>, block("BistableResetDominant", 4)},
    {0x8310, edgeTrigger<false>, block("RisingEdgeTrigger", 3)},
    {0x8311, edgeTrigger<true>, block("FallingEdgeTrigger", 3)},
    {0x8320, counterUp<qint16>, block("CounterUpInt", 6)},
    {0x8321, counterUp<quint16>, block("CounterUpUInt", 6)},
    {0x8322, counterUp<qint32>, block("CounterUpDInt", 6)},
    {0x8323, counterUp<quint32>, block("CounterUpUDInt", 6)},
    {0x8330, counterDown<qint16>, block("CounterDownInt", 6)},
    {0x8331, counterDown<quint16>, block("CounterDownUInt", 6)},
    {0x8332, counterDown<qint32>, block("CounterDownDInt", 6)},
    {0x8333, counterDown<quint32>, block("CounterDownUDInt", 6)},
    {0x8340, counterUpDown<qint16>, block("CounterUpDownInt", 9)},
    {0x8342, counterUpDown<qint32>, block("CounterUpDownDInt", 9)},
    {0x8360, timerPulse, block("TimerPulse", 5)},
    {0x8361, timerOnDelay, block("TimerOnDelay", 5)},
    {0x8362, timerOffDelay, block("TimerOffDelay", 5)},
};

} // namespace

const OpcodeFamily kStandardBlocksFamily = opcodeFamily(kBindings);
