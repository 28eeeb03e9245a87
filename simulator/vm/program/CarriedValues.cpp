#include "CarriedValues.h"

#include "ProgramModel.h"

#include <vm/core/Operands.h>
#include <vm/core/VmContext.h>

#include <QSet>

namespace {

QByteArray namePath(const PouNode *node)
{
    QByteArray path;
    for (const PouNode *n = node; n; n = n->parent)
        path.prepend(n->name + '/');
    return path;
}

// Each named variable with a value of its own, with its place. Giving creates the instances
// that are made on first use, so that they too start with their old values.
template <typename Visit>
void forEachPlacedVariable(VmContext &ctx, bool create, Visit visit)
{
    for (PouNode *node : qAsConst(ctx.pouNodes)) {
        FbInstance *record = create ? instantiateOnFirstUse(node) : node->instanceInUse;
        if (!record)
            continue;
        const QByteArray path = namePath(node) + record->blockName + '|';
        for (int i = 0; i < record->variables.size(); ++i) {
            ProgramVariable *v = record->variables[i];
            const QByteArray name = record->variableNames.value(i);
            if (name.isEmpty() || !v->value || ownValueBytes(v->descriptor) == 0 || IecKind::isContainer(v->kind()))
                continue;
            visit(path + name + '|' + QByteArray::number(v->kind()) + '|' + QByteArray::number(v->descriptor->bitLength),
                  v);
        }
    }
}

} // namespace

CarriedValues CarriedValues::take(VmContext &ctx)
{
    // A place two variables stand at (instances the configuration leaves unnamed) carries nothing.
    QHash<QByteArray, const ProgramVariable *> seen;
    QSet<QByteArray> shared;
    CarriedValues carried;
    forEachPlacedVariable(ctx, false, [&](const QByteArray &place, ProgramVariable *v) {
        const ProgramVariable *before = seen.value(place);
        if (before && before != v)
            shared.insert(place);
        seen.insert(place, v);
        carried.m_values.insert(place, v->readValueBytes());
    });
    for (const QByteArray &place : qAsConst(shared))
        carried.m_values.remove(place);
    return carried;
}

int CarriedValues::giveTo(VmContext &ctx) const
{
    int given = 0;
    forEachPlacedVariable(ctx, true, [&](const QByteArray &place, ProgramVariable *v) {
        const auto old = m_values.constFind(place);
        if (old != m_values.constEnd()
            && v->writeValueBytes(reinterpret_cast<const quint8 *>(old->constData()), quint32(old->size())))
            ++given;
    });
    return given;
}
