#pragma once

#include <QByteArray>
#include <QMutex>
#include <QtGlobal>

// The type of a program variable; descriptors are shared (interned) and
// reference counted.
struct VarDescriptor {
    QByteArray defaultValue;
    bool hasDefault = false;
    quint32 bitLength = 0;
    quint8 kind = 0;
    quint8 storageClass = 0;
    quint8 retained = 0;
    quint8 externalAccess = 0;
    quint16 useCount = 0;
    bool fromHeap = false;
};

// Storage classes of a variable (the Attr of the program configuration).
namespace StorageClass {
constexpr int NoBuffer = 2;
constexpr int OwnBuffer = 3;
constexpr int ResetPerCall = 4;
constexpr int Device = 5;
constexpr int CopiedOut = 1;
constexpr int CopiedOut7 = 7;
} // namespace StorageClass

// One typed variable of the program model. Its value lies in instance memory:
// an own buffer from the instance heap, or device memory for storage class 5.
class ProgramVariable
{
public:
    VarDescriptor *descriptor = nullptr;
    quint8 *value = nullptr;
    ProgramVariable *linked = nullptr;
    QMutex *mutex = nullptr;
    quint32 byteLength = 0;
    quint32 deviceAddress = 0;
    quint16 marker = 0xFFFF;
    quint8 bitPosition = 0;
    // Place in the retained image.
    quint16 retainedOffset = 0;
    quint16 retainedBit = 0;
    bool hasRetainedPlace = false;
    bool fromHeap = false;
    bool packedValue = false;  // the value lies in its record's packed value

    int kind() const { return descriptor ? descriptor->kind : 0; }
    bool isRetained() const { return descriptor && descriptor->retained; }
    int storageClass() const { return descriptor ? descriptor->storageClass : 0; }

    int readBit(quint32 bytePosition, int bit) const;
    quint8 readU8(quint32 bytePosition) const;
    quint16 readU16(quint32 bytePosition) const;
    quint32 readU32(quint32 bytePosition) const;
    quint64 readU64(quint32 bytePosition) const;
    float readReal(quint32 bytePosition) const;
    // Reads by IEC kind into `out` (at least 8 bytes, or the byte length when larger).
    void readAs(void *out, int kind) const;
    void readValue(void *out, quint32 *length) const;
    [[nodiscard]] bool readElement(void *out, quint32 bitOffset, int kind) const;
    QByteArray readValueBytes() const;

    void writeBit(bool on, quint32 bytePosition, int bit);
    void writeAs(const void *data, int kind);
    [[nodiscard]] bool writeValueBytes(const quint8 *bytes, quint32 count);
    [[nodiscard]] bool writeRaw(const quint8 *bytes, quint32 count);
    void resetToInitial();
    void loadFromDevice(quint32 address);
    void storeToDevice();

private:
    bool readable(quint32 position, quint32 size) const;
    void readAsLocked(void *out, int kind, quint32 bytePosition, int bit) const;
    void writeAsLocked(const void *data, int kind);
};

VarDescriptor *internVarDescriptor(int kind, quint32 bitLength, bool retained, int storageClass,
                                   const char *defaultText, bool external);
void releaseVarDescriptor(VarDescriptor *descriptor);
ProgramVariable *createProgramVariable(VarDescriptor *descriptor);
// A variable whose value lies in a value its record holds for several (none where that could not be had).
ProgramVariable *createPackedProgramVariable(VarDescriptor *descriptor, quint8 *value);
// The bytes of the value of its own a variable of the descriptor holds; 0 without one (an in-out, a device's).
quint32 ownValueBytes(const VarDescriptor *descriptor);
void releaseProgramVariable(ProgramVariable *variable);
// Sets the variable's address; storage class 5 then maps its value onto device memory.
void bindAddress(ProgramVariable *variable, quint32 address);
quint8 *variableData(const ProgramVariable *variable);
qint64 variableBitAddress(const ProgramVariable *variable);

// Pool figures for tests: slots in use (process-wide).
int descriptorPoolInUse();
int variablePoolInUse();
