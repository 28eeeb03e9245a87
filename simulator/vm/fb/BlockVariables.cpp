/*
 * Gives block handlers typed access to instance variables by index, and the common start they
 * need. A handler calls vmBindBlock, stops if the result tests false, reads and writes through
 * BlockVariables and ends with commit, which sends values to their bound targets. Indexes must
 * stay below the count given to vmBindBlock, which ensures that many variables exist.
 */
#include "BlockVariables.h"

#include "FbBinding.h"

#include <vm/program/ProgramModel.h>

quint64 BlockVariables::get(int i, int kind) const
{
    // Zeroed first, so bytes that a narrower kind does not fill read as 0.
    quint8 buffer[8] = {};
    if (kind == IecKind::String)
        return 0;
    m_instance->variables[i]->readAs(buffer, kind);
    quint64 v;
    std::memcpy(&v, buffer, 8);
    return v;
}

float BlockVariables::real(int i) const
{
    const quint32 bits = quint32(get(i, IecKind::Real));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

QByteArray BlockVariables::bytes(int i) const { return m_instance->variables[i]->readValueBytes(); }

int BlockVariables::declaredBytes(int i) const { return int(m_instance->variables[i]->byteLength); }

void BlockVariables::set(int i, int kind, quint64 value) { m_instance->variables[i]->writeAs(&value, kind); }

void BlockVariables::setBytes(int i, const QByteArray &bytes)
{
    (void)m_instance->variables[i]->writeValueBytes(reinterpret_cast<const quint8 *>(bytes.constData()),
                                                    quint32(bytes.size()));
}

void BlockVariables::commit()
{
    for (ProgramVariable *v : m_instance->variables)
        v->storeToDevice();
}

BoundBlock vmBindBlock(VmContext &ctx, int count, int edge)
{
    const quint16 *start = ctx.codePointer;
    BoundBlock block;
    FbInstance *instance = nullptr;
    block.number = vmResolveInstance(ctx, count, &instance);
    if (instance) {
        // Binding overwrites the input, so the value left by the previous call is taken first.
        if (edge >= 0)
            block.previousEdge = BlockVariables(instance).b(edge);
        if (vmBindFbParams(ctx, instance, count)) {
            block.instance = instance;
            return block;
        }
    }
    // Binding may have stopped in the middle of the operands; the skip restarts at the instance
    // operand, hence count + 1.
    ctx.codePointer = start;
    vmSkipOperands(ctx, count + 1);
    return block;
}
