#pragma once

#include "PlcInstanceContext.h"
#include "Predecoded.h"

#include <foundation/link/PLCRunState.h>
#include <quillon/codewords/CodeWords.h>

#include <QVector>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

struct VmContext;
class ProgramVariable;
struct FbDefinition;
struct FbInstance;
struct PouNode;
struct ModuleImage;
class VmVariableAccess;

// Operation error codes reported in SD67; bit 15 marks a fatal error that
// stops the PLC (SD67 keeps bits 0..14).
namespace VmError {
constexpr quint16 InvalidCode = 2;
constexpr quint16 WrongOperandForm = 6501;     // 0x1965
constexpr quint16 NestingOverflow = 6702;      // 0x1A2E
constexpr quint16 DivisionByZero = 6705;       // 0x1A31
constexpr quint16 BadOperand = 6706;           // 0x1A32
constexpr quint16 TypeMismatch = 6810;         // 0x1A9A
constexpr quint16 TooFewMembers = 39474;       // 0x9A32
constexpr quint16 BindCountMismatch = 39475;   // 0x9A33
constexpr quint16 Fatal = 0x8000;
} // namespace VmError

// What the firmware provides to the virtual machine. The VM itself records
// an operation error in device memory and moves `state`; the host logs it,
// does the work of leaving Run and tells the state listeners.
class VmHardware;

class VmHost
{
public:
    virtual ~VmHost() = default;

    // Called by vmOperationError after SM bit, SD12, SD67, SD68 and `state`
    // are set. `oldState` is the state before the error.
    virtual void operationError(VmContext &ctx, quint16 errorBit, quint16 code, quint32 oldState) = 0;
    // Flags of the system device tables: -1 when the device is not listed.
    virtual int systemBitFlags(quint16 bitAddress) const = 0;
    virtual int systemWordFlags(quint32 wordIndex) const = 0;
    // Module input and output images, for the mid-scan refresh and IRET.
    virtual void copyInputImages(VmContext &ctx) = 0;
    virtual void copyOutputImages(VmContext &ctx) = 0;
    // The timer side of the compact timer coil.
    virtual void timerCoilOn(int n) = 0;
    virtual void timerCoilOff(int n) = 0;
    // Milliseconds of the firmware clock (timers of the standard blocks).
    virtual quint32 tickMs() const = 0;
    // The controller hardware; the simulated PLC's answers unless the host has its own.
    virtual VmHardware &hardware();
};

// The breakpoint engine as the interpreter sees it. The firmware's engine
// derives from this; while active, the interpreter asks it before every code
// word and the return instructions ask it after returning.
class VmBreakpointHook
{
public:
    virtual ~VmBreakpointHook() = default;
    bool isActive() const { return m_active.load(std::memory_order_acquire); }
    virtual void checkPosition(quint32 position) = 0;
    virtual void checkStepOut(quint32 position) = 0;

protected:
    void setActive(bool on) { m_active.store(on, std::memory_order_release); }

private:
    std::atomic<bool> m_active{false};
};

// Relocation of a range of SD words and SM bits for nested calls.
struct LocalWindow
{
    static constexpr int kMaxFrames = 64;
    struct Frame
    {
        quint16 savedWords = 0;
        quint16 savedBits = 0;
        quint16 wordBase = 0;
        quint16 bitBase = 0;
        quint16 bufferOffset = 0;
    };

    quint16 wordLo = 500;
    quint16 wordHi = 800;
    quint16 bitLo = 500;
    quint16 bitHi = 800;
    quint16 wordBase = 0;
    quint16 bitBase = 0;
    quint8 depth = 0;
    std::array<quint16, kMaxFrames> savedWordBase{};
    std::array<quint16, kMaxFrames> savedBitBase{};
    quint8 frameCount = 0;
    quint16 usedWords = 0;
    quint16 capacityWords = PlcInstanceContext::kLocalSaveWords;
    quint16 *saveBuffer = nullptr;
    std::array<Frame, kMaxFrames> frames{};
};

struct CallFrame
{
    const quint16 *returnPointer = nullptr;
    quint16 savedAccumulator = 0;
};

using VmStateListener = void (*)(quint32 state);

// A request from another thread to end the running scan early: a stop, a
// download or the end of the instance. The PLC keeps no scan watchdog, so a
// scan that loops for ever ends only this way. The interpreter looks at the
// request every kInterval instructions; a slow-scan pause sleeps on it.
class ScanBreak
{
public:
    static constexpr unsigned kInterval = 4096;
    // A scan that has run this long without ending breaks for the work of
    // the link waiting for the next run step (a write, a force), and the
    // monitor reads its running time as the current scan time.
    static constexpr quint32 kLongScanMs = 250;

    void request()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requested.store(true, std::memory_order_release);
        }
        m_wake.notify_all();
    }
    bool requested() const { return m_requested.load(std::memory_order_acquire); }
    // Work waits for the next run step: only a long scan breaks for it.
    void offerWork() { m_workWaiting.store(true, std::memory_order_release); }
    bool workWaiting() const { return m_workWaiting.load(std::memory_order_acquire); }
    void clear()
    {
        m_requested.store(false, std::memory_order_release);
        m_workWaiting.store(false, std::memory_order_release);
    }
    // Sleeps `ms` milliseconds or until a request; true when requested.
    bool sleepFor(unsigned ms)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return requested(); });
    }

private:
    std::atomic<bool> m_requested{false};
    std::atomic<bool> m_workWaiting{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
};

// The per-PLC virtual machine and firmware state every opcode handler gets.
// Created on the instance thread, after its PlcInstanceContext is current.
struct VmContext
{
    static constexpr int kEdgePositions = 65536;  // every 16-bit code position
    static constexpr int kCallDepth = 64;
    static constexpr int kPouSlots = 64;
    static constexpr int kLoopSlots = 7;

    explicit VmContext(PlcInstanceContext &instance, VmHost *host = nullptr);
    VmContext(const VmContext &) = delete;
    VmContext &operator=(const VmContext &) = delete;
    ~VmContext();

    quint32 lastStepMs = 0;
    quint32 state = PlcStop;
    std::array<quint8, 52> accessInfo{};
    quint8 firstScanDone = 0;
    quint32 configuredSections = 0;
    quint32 configuredSections2 = 0;
    QVector<ModuleImage *> inputImages;
    QVector<ModuleImage *> outputImages;
    QVector<VmStateListener> stateListeners;
    QVector<VmStateListener> stopListeners;
    // The program model is built and released by the firmware; these are
    // its lists as the VM reads them.
    QVector<ProgramVariable *> programVariables;
    // Held by the instance thread while it releases and rebuilds the model,
    // and by any other thread for as long as it reads the model.
    std::mutex modelMutex;
    // One more for every release of the model: a pointer into it taken under
    // an older count points at freed memory.
    quint32 modelGeneration = 0;
    std::unique_ptr<VmBreakpointHook> breakpointEngine;
    std::array<const quint16 *, CodeWord::InterruptCount> interruptEntries{};
    quint8 accumulator = 0;
    const quint16 *codePointer = nullptr;
    const quint16 *operandPointer = nullptr;
    quint32 scanEndMs = 0;
    quint16 stepBit = 0;
    quint8 inStepSection = 0;
    quint8 stepLoaded = 0;
    quint8 stepResetCount = 0;
    std::array<quint16, 256> stepResetList{};
    quint8 branchStack = 0;
    std::array<quint8, kEdgePositions / 8> edgeMemory{};
    std::array<const quint16 *, CodeWord::LabelCount> labelEntries{};
    std::array<const quint16 *, CodeWord::BlockNumberMax + 1> fbEntries{};  // slot = FB number
    std::array<const quint16 *, CodeWord::BlockNumberMax + 1> fcEntries{};  // slot = FC number
    QVector<std::pair<quint64, qint32>> addressMap;
    std::array<FbDefinition *, 257> fbTypes{};     // slot = type number 1..256
    QVector<FbInstance *> fbInstances;
    QVector<FbInstance *> variableGroups;
    std::array<PouNode *, kPouSlots + 1> pous{};   // slot 1..64
    int currentPou = 0;
    QVector<PouNode *> pouNodes;
    LocalWindow localWindow;
    std::array<CallFrame, kCallDepth> callStack{};
    quint16 masterControlStack = 0;
    quint8 inMasterControl = 0;
    qint8 masterControlDepth = 0;
    std::array<const quint16 *, kLoopSlots> loopBodyStart{};
    std::array<quint16, kLoopSlots> loopIteration{};
    std::array<quint16, kLoopSlots> loopLimit{};
    quint8 loopDepth = 0;
    // Loops entered and not yet finished in this scan: nested loops return
    // to their enclosing slot.
    quint8 loopsActive = 0;
    quint16 *programBufferA = nullptr;
    quint16 *programBufferB = nullptr;
    const quint16 *programBegin = nullptr;
    // One past the last code word a jump may reach: the end of the program
    // buffer that holds programBegin.
    const quint16 *programEnd = nullptr;

    // The current program decoded once for the scan, rebuilt by setProgram.
    PredecodedProgram predecoded;
    // False leaves every code word to the run-time decode: the tests run
    // their tables both ways.
    bool predecode = true;
    // The device image of the running scan, taken when the scan starts.
    quint8 *memory = nullptr;

    VmHost *host = nullptr;
    ScanBreak scanBreak;
    // Program-variable operands; none until a program model is attached.
    VmVariableAccess *variables = nullptr;

    // Code position of a pointer: words from programBegin.
    quint32 positionOf(const quint16 *p) const { return quint32(p - programBegin); }
    // Makes `begin` (inside buffer A or B) the current program and decodes
    // it for the scan: call it again whenever the code words change.
    void setProgram(const quint16 *begin);
};

// Operation error: sets the error bit, SD12 := 0, SD67 := code & 0x7FFF,
// SD68 := position of operandPointer; a fatal code stops the PLC, an operand
// error (SM67) keeps it running, any other error pauses it. Then the host
// is told.
void vmOperationError(VmContext &ctx, quint16 errorBit, quint16 code);
// The hardware the context's host serves.
VmHardware &vmHardware(VmContext &ctx);

// Edge memory: one bit per code position.
bool vmRisingEdge(VmContext &ctx);
bool vmFallingEdge(VmContext &ctx);
bool vmEdgeOfBit(VmContext &ctx, quint16 bit);
bool vmEdgeBitTest(const VmContext &ctx, quint32 position);
void vmEdgeBitSet(VmContext &ctx, quint32 position);
void vmEdgeBitReset(VmContext &ctx, quint32 position);
void vmClearEdgeMemory(VmContext &ctx);

void addStateListener(VmContext &ctx, VmStateListener fn);
void addStopListener(VmContext &ctx, VmStateListener fn);
void removeStateListener(VmContext &ctx, VmStateListener fn);
void addPouNode(VmContext &ctx, PouNode *node);
