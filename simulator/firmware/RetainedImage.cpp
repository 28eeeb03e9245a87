/*
 * Keeps the retained variables in a byte image and that image in a file, so that values outlive a
 * restart. assignStorage gives the variables their places; save and restore copy between variables
 * and image by those places, and load and persist move the image from and to the file. load must
 * come before assignStorage, which discards loaded values of another layout, and restore after it.
 * Bit 0 of byte 0 is the run flag and belongs to no variable.
 */
#include "RetainedImage.h"

#include "MessageStore.h"
#include "OsLayer.h"
#include "PlcStateMachine.h"
#include <foundation/files/FileBytes.h>

#include <vm/program/ProgramModel.h>

#include <vm/core/Operands.h>
#include <vm/core/VmContext.h>

#include <QCryptographicHash>
#include <QFile>
#include <QtDebug>

#include <cstring>

namespace {

constexpr char kMagic[4] = {'Q', 'V', 'R', 'T'};
// 24 bytes: the magic at 0, the bytes in use at 4 in the machine's byte order, and the layout
// signature at 8. The image follows.
constexpr int kHeaderSize = 4 + 4 + 16;

// The visiting order decides both the places and the signature, so changing it makes existing
// files count as another layout.
template <typename Visit>
void forEachRetained(VmContext &ctx, Visit visit)
{
    for (ProgramVariable *v : ctx.programVariables) {
        if (v->isRetained())
            visit(v);
    }
    for (FbInstance *record : ctx.fbInstances) {
        for (ProgramVariable *v : record->variables) {
            if (v->isRetained())
                visit(v);
        }
    }
}

// Rounds up to whole bytes: 12 bits take 2.
quint32 sizeOf(const ProgramVariable *v)
{
    return (v->descriptor->bitLength + 7) / 8;
}

void logNvmError(const char *format)
{
    qCritical(format, 1);
    diagnosisLog(format, 1);
}

} // namespace

constexpr char RetainedImage::kFileName[];

RetainedImage::RetainedImage() : m_image(kCapacity, '\0') {}

// Hashes kind, length and place, so the places must be assigned first. Names are not included:
// renaming a variable keeps its stored value. Offset 2 and bit 3 are packed as 0x00020003.
QByteArray RetainedImage::layoutSignature(VmContext &ctx) const
{
    QCryptographicHash md5(QCryptographicHash::Md5);
    forEachRetained(ctx, [&md5](ProgramVariable *v) {
        const quint32 fields[3] = {quint32(v->kind()), v->descriptor->bitLength,
                                   quint32(v->retainedOffset) << 16 | v->retainedBit};
        md5.addData(reinterpret_cast<const char *>(fields), sizeof fields);
    });
    return md5.result();
}

void RetainedImage::load()
{
    m_loadedValues = false;
    QFile file(fsResolvePath(kFileName));
    if (fsRoot().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    // Asks for one byte more than a proper file holds, so that a longer file fails the size check
    // too.
    const QByteArray data = file.read(kHeaderSize + kCapacity + 1);
    if (data.size() != kHeaderSize + kCapacity || std::memcmp(data.constData(), kMagic, 4) != 0)
        return;
    quint32 used = 0;
    std::memcpy(&used, data.constData() + 4, 4);
    if (used > quint32(kCapacity))
        return;
    m_loadedSignature = data.mid(8, 16);
    m_image = data.mid(kHeaderSize);
    m_bytesInUse = used;
    // Two flags, because assignStorage may later drop the values while the file still counts as
    // valid for the run flag in initialRunState.
    m_loadedValues = true;
    m_valid = true;
}

// Writes the image as it stands; current values get into it only through save.
bool RetainedImage::persist()
{
    if (fsRoot().isEmpty())
        return false;
    QByteArray data(kMagic, 4);
    data.append(reinterpret_cast<const char *>(&m_bytesInUse), 4);
    // Pads a signature that is not computed yet to 16 bytes, so the header keeps its length.
    data.append(m_signature.leftJustified(16, '\0', true));
    data.append(m_image);
    QString error;
    const bool kept = writeFileBytes(fsResolvePath(kFileName), data, &error);
    noteKept(kept, error);
    return kept;
}

// A write that fails goes on being tried at every persist; the user is told once when retained values stop being
// kept (a crash then brings back older ones) and once when they are kept again.
void RetainedImage::noteKept(bool kept, const QString &error)
{
    if (kept == !m_notKept)
        return;
    m_notKept = !kept;
    const QByteArray line = kept ? QByteArrayLiteral("RETAIN: retained values are kept again")
                                 : "RETAIN: retained values are no longer kept (" + error.toUtf8() + ')';
    qCritical("%s", line.constData());
    diagnosisLog("%s", line.constData());
}

quint32 RetainedImage::assignStorage(VmContext &ctx)
{
    // Bools are packed first, starting at bit 1 to spare the run flag. Seven of them fill byte 0
    // and the eighth gets byte 1, bit 0.
    quint32 bit = 1;
    quint32 byte = 0;
    forEachRetained(ctx, [&](ProgramVariable *v) {
        if (v->kind() != IecKind::Bool)
            return;
        v->hasRetainedPlace = false;
        if (byte >= quint32(kCapacity)) {
            logNvmError("%d: NVM_Error\n");
            return;
        }
        v->retainedOffset = quint16(byte);
        v->retainedBit = quint16(bit);
        v->hasRetainedPlace = true;
        if (++bit > 7) {
            bit = 0;
            ++byte;
        }
    });
    // Skips the rest of a partly used byte. With ten Bools, bits 0 to 2 of byte 1 are taken, so
    // the other variables start at byte 2; with none they start at byte 1.
    if (bit != 0)
        ++byte;
    if (byte > quint32(kCapacity)) {
        logNvmError("%d: Operation_Error\n");
        return 0;
    }
    forEachRetained(ctx, [&](ProgramVariable *v) {
        if (v->kind() == IecKind::Bool)
            return;
        v->hasRetainedPlace = false;
        const quint32 size = sizeOf(v);
        // A variable that does not fit is left without a place, and save and restore pass over it.
        // A smaller one after it may still fit.
        if (byte + size > quint32(kCapacity)) {
            logNvmError("%d: NVM_Error\n");
            return;
        }
        v->retainedOffset = quint16(byte);
        v->retainedBit = 0;
        v->hasRetainedPlace = true;
        byte += size;
    });
    m_bytesInUse = byte;
    m_signature = layoutSignature(ctx);
    // Values stored for another program layout do not belong to these variables.
    if (m_loadedValues && m_loadedSignature != m_signature)
        m_loadedValues = false;
    return byte;
}

void RetainedImage::save(VmContext &ctx)
{
    auto *image = reinterpret_cast<quint8 *>(m_image.data());
    // Done before the size check, so the run flag is recorded even when no storage has been
    // assigned.
    image[0] = quint8((image[0] & ~1u) | (plcBitTest(Device::SM_Running) ? 1 : 0));
    if (m_bytesInUse == 0)
        return;
    forEachRetained(ctx, [image](ProgramVariable *v) {
        if (!v->hasRetainedPlace)
            return;
        const QByteArray value = v->readValueBytes();
        if (v->kind() == IecKind::Bool) {
            const quint8 mask = quint8(1u << v->retainedBit);
            quint8 &b = image[v->retainedOffset];
            b = (!value.isEmpty() && (value[0] & 1)) ? quint8(b | mask) : quint8(b & ~mask);
            return;
        }
        // Limited to the variable's own size so that a longer value cannot run into its neighbour;
        // a shorter one leaves the remaining bytes as they were.
        const quint32 n = qMin(quint32(value.size()), sizeOf(v));
        std::memcpy(image + v->retainedOffset, value.constData(), n);
    });
}

void RetainedImage::restore(VmContext &ctx)
{
    if (!m_valid || !m_loadedValues)
        return;
    const auto *image = reinterpret_cast<const quint8 *>(m_image.constData());
    forEachRetained(ctx, [image](ProgramVariable *v) {
        if (!v->hasRetainedPlace)
            return;
        if (v->kind() == IecKind::Bool) {
            const quint8 on = (image[v->retainedOffset] >> v->retainedBit) & 1;
            (void)v->writeValueBytes(&on, 1);
            return;
        }
        if (v->retainedOffset + sizeOf(v) <= quint32(kCapacity))
            (void)v->writeValueBytes(image + v->retainedOffset, sizeOf(v));
    });
}

// Call it after load and before the first save, which overwrites the run flag. Without a valid
// file the PLC stops; with one it runs if the flag is set and otherwise pauses.
void RetainedImage::initialRunState(VmContext &ctx)
{
    if (!m_valid) {
        setStateNotify(ctx, PlcStop);
        return;
    }
    setStateNotify(ctx, (m_image[0] & 1) ? PlcRun : PlcPause);
}
