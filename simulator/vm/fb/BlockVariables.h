#pragma once

#include <vm/core/Operands.h>

#include <QByteArray>

struct FbInstance;

// Typed access to the variables of a block instance for the blocks served
// by the hardware layer, and the frame they share: resolve, bind, commit.
class BlockVariables
{
public:
    explicit BlockVariables(FbInstance *instance) : m_instance(instance) {}

    bool b(int i) const { return get(i, IecKind::Bool) & 1; }
    quint64 get(int i, int kind) const;
    float real(int i) const;
    QByteArray bytes(int i) const;
    int declaredBytes(int i) const;
    void set(int i, int kind, quint64 value);
    void setB(int i, bool on) { set(i, IecKind::Bool, on ? 1 : 0); }
    void setBytes(int i, const QByteArray &bytes);
    // Copies every variable to its bound device or variable, in order.
    void commit();

private:
    FbInstance *m_instance;
};

// Resolves the instance operand (at least `count` variables), reads the
// edge input `edge` (-1 none) before binding and binds the `count`
// parameters. On failure the code pointer moves behind the block's
// operands, so they never run as code.
struct BoundBlock
{
    FbInstance *instance = nullptr;
    int number = 0;
    bool previousEdge = false;
    explicit operator bool() const { return instance != nullptr; }
};
BoundBlock vmBindBlock(VmContext &ctx, int count, int edge = -1);
