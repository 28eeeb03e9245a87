/*
 * Builds, searches and tears down the program model held in a VmContext. Types are defined first,
 * instance records copy their variable lists from them, and the nodes of the POU tree refer to
 * records; linkPouNodes joins the nodes by path once they are in the context. Descriptors are
 * shared between types and records through a use count, while the values are separate for each
 * record. Releasing gives packed values back to the heap of the current instance memory, so the
 * thread must work on the same memory as when they were made.
 */
#include "ProgramModel.h"

#include "InstanceMemory.h"

#include <foundation/plcarea/VariableAreaLayout.h>
#include <vm/core/VmContext.h>

namespace {

// The one mutex made here is shared by all variables of the record and deleted with it.
FbInstance *newRecord(int number)
{
    auto *record = new FbInstance;
    record->mutex = new QMutex;
    record->number = number;
    return record;
}

// Accepts null, which is what a node without an instance of its own passes.
void releaseRecord(FbInstance *record)
{
    if (!record)
        return;
    for (ProgramVariable *v : record->variables) {
        // Fetched before the variable is released, since the variable can't be asked for it
        // afterwards.
        VarDescriptor *d = v->descriptor;
        releaseProgramVariable(v);
        releaseVarDescriptor(d);
    }
    // Freed after the variables, as the packed ones have their values inside this block.
    heapFree(record->packedValues);
    delete record->mutex;
    delete record;
}

// The number is used directly as an index into the type table, so 0 is refused and 256 is the last
// one accepted.
bool inRange(int number)
{
    return number >= 1 && number <= 256;
}

} // namespace

void addRecordVariables(FbInstance *record, const QVector<VarDescriptor *> &descriptors,
                        const QVector<QByteArray> &names)
{
    // A record given more variables later keeps the packed value it has; theirs are their own.
    const bool pack = !record->packedValues;
    // Places all small values first, so that the size of the common block is known before the
    // single allocation. An offset of -1 marks a variable that gets storage of its own.
    plcarea::PackedValues scalars;
    QVector<qint64> offsets;
    for (VarDescriptor *d : descriptors) {
        const qint64 bytes = ownValueBytes(d);
        offsets.append(pack && plcarea::isPackedValue(bytes) ? scalars.place(bytes) : -1);
    }
    if (scalars.bytes() > 0)
        record->packedValues = static_cast<quint8 *>(heapAlloc(size_t(scalars.bytes())));
    for (int i = 0; i < descriptors.size(); ++i) {
        VarDescriptor *d = descriptors[i];
        // When the heap had no room, null is passed on instead of an offset added to a null
        // pointer.
        ProgramVariable *v = offsets[i] < 0 ? createProgramVariable(d)
                                            : createPackedProgramVariable(
                                                  d, record->packedValues ? record->packedValues + offsets[i] : nullptr);
        if (!v)
            continue;
        // Counted once for each variable made; releaseRecord gives this use back.
        ++d->useCount;
        v->mutex = record->mutex;
        record->variables.append(v);
        // Appended together with the variable, so both lists keep the same indexes even when a
        // variable is skipped. A missing name becomes an empty one.
        record->variableNames.append(names.value(i));
    }
}

// Defining a number again empties the existing definition but keeps the object, so pointers to it
// stay good. Records made earlier hold their own uses of the old descriptors. The caller adds the
// members.
FbDefinition *defineFbType(VmContext &ctx, const QByteArray &name, int number)
{
    if (!inRange(number))
        return nullptr;
    FbDefinition *definition = ctx.fbTypes[size_t(number)];
    if (definition) {
        for (VarDescriptor *d : definition->members)
            releaseVarDescriptor(d);
        definition->members.clear();
        definition->memberNames.clear();
    } else {
        definition = new FbDefinition;
        ctx.fbTypes[size_t(number)] = definition;
    }
    definition->number = number;
    definition->name = name;
    return definition;
}

FbInstance *createFbInstanceRecord(VmContext &ctx, int typeNumber, int instanceNumber)
{
    if (!inRange(instanceNumber) || !inRange(typeNumber) || !ctx.fbTypes[size_t(typeNumber)])
        return nullptr;
    FbInstance *record = newRecord(instanceNumber);
    const FbDefinition *definition = ctx.fbTypes[size_t(typeNumber)];
    record->blockName = definition->name;
    // Takes the members as they are now; those added to the type later do not reach this record.
    addRecordVariables(record, definition->members, definition->memberNames);
    ctx.fbInstances.append(record);
    return record;
}

FbInstance *findOrCreateGroup(VmContext &ctx, const QByteArray &name, int number)
{
    if (!inRange(number))
        return nullptr;
    // A group that exists is returned as it is, and the name passed in is then ignored.
    if (FbInstance *group = findGroup(ctx, number))
        return group;
    FbInstance *group = newRecord(number);
    group->blockName = name;
    ctx.variableGroups.append(group);
    return group;
}

FbInstance *findGroup(const VmContext &ctx, int number)
{
    for (FbInstance *group : ctx.variableGroups) {
        if (group->number == number)
            return group;
    }
    return nullptr;
}

// The node is not entered into the context here; until the caller does so, neither the lookups nor
// the release can find it.
PouNode *createPouNode(FbInstance *record, const QVector<quint16> &path)
{
    auto *node = new PouNode;
    node->path = path;
    node->instanceInUse = record;
    node->typeInstance = record;
    return node;
}

void linkPouNodes(VmContext &ctx)
{
    for (PouNode *node : ctx.pouNodes) {
        // A path of one number is a root. Nodes that already have a parent are passed over, so a
        // second call adds no child twice.
        if (node->path.size() < 2 || node->parent)
            continue;
        // The path 3, 7, 2 looks for the node at 3, 7. Without a match the node stays without a
        // parent.
        const QVector<quint16> parentPath = node->path.mid(0, node->path.size() - 1);
        if (PouNode *parent = findPouNode(ctx, parentPath)) {
            node->parent = parent;
            parent->children.append(node);
        }
    }
}

PouNode *findPouNode(const VmContext &ctx, const QVector<quint16> &path)
{
    for (PouNode *node : ctx.pouNodes) {
        if (node->path == path)
            return node;
    }
    return nullptr;
}

PouNode *findPouVariable(const VmContext &ctx, quint16 number)
{
    const bool hasCurrent = ctx.currentPou >= 1 && ctx.currentPou <= VmContext::kPouSlots
                            && ctx.pous[size_t(ctx.currentPou)];
    if (hasCurrent) {
        for (PouNode *child : ctx.pous[size_t(ctx.currentPou)]->children) {
            if (!child->path.isEmpty() && child->path.last() == number)
                return child;
        }
        // Inside a current POU only its direct children count; the search does not fall back to
        // the roots, even if one has this number.
        return nullptr;
    }
    for (PouNode *node : ctx.pouNodes) {
        if (!node->parent && !node->path.isEmpty() && node->path.last() == number)
            return node;
    }
    return nullptr;
}

FbInstance *instantiateOnFirstUse(PouNode *node)
{
    if (!node)
        return nullptr;
    // Happens once per node: from then on ownedInstance is set, and later calls return the same
    // record.
    if (node->createOnFirstUse && !node->ownedInstance && node->typeInstance) {
        FbInstance *record = newRecord(node->typeInstance->number);
        record->blockName = node->typeInstance->blockName;
        QVector<VarDescriptor *> descriptors;
        // The new record shares the descriptors of the type's instance but gets values of its own.
        for (ProgramVariable *v : node->typeInstance->variables)
            descriptors.append(v->descriptor);
        addRecordVariables(record, descriptors, node->typeInstance->variableNames);
        // Owned by the node and not listed in ctx.fbInstances; releaseProgramModel reaches it
        // through the node.
        node->ownedInstance = record;
        node->instanceInUse = record;
    }
    return node->instanceInUse;
}

void resetProgramVariables(VmContext &ctx, ResetScope scope, bool includeInstances)
{
    const bool wantRetained = scope == ResetScope::Retained;
    auto reset = [wantRetained](ProgramVariable *v) {
        // Each call resets either the retained variables or the others, never both.
        if (v->isRetained() == wantRetained)
            v->resetToInitial();
    };
    for (ProgramVariable *v : ctx.programVariables)
        reset(v);
    if (!includeInstances)
        return;
    for (FbInstance *record : ctx.fbInstances) {
        for (ProgramVariable *v : record->variables)
            reset(v);
    }
}

void releaseProgramModel(VmContext &ctx)
{
    ++ctx.modelGeneration;
    for (FbDefinition *&definition : ctx.fbTypes) {
        if (!definition)
            continue;
        for (VarDescriptor *d : definition->members)
            releaseVarDescriptor(d);
        delete definition;
        definition = nullptr;
    }
    for (FbInstance *record : ctx.fbInstances)
        releaseRecord(record);
    ctx.fbInstances.clear();
    for (FbInstance *group : ctx.variableGroups)
        releaseRecord(group);
    ctx.variableGroups.clear();
    for (ProgramVariable *v : ctx.programVariables) {
        // A variable outside the records has a mutex to itself. It is noted before the variable
        // goes and deleted last.
        QMutex *ownMutex = v->mutex;
        VarDescriptor *d = v->descriptor;
        releaseProgramVariable(v);
        releaseVarDescriptor(d);
        delete ownMutex;
    }
    ctx.programVariables.clear();
    for (PouNode *node : ctx.pouNodes) {
        // Only the record made on first use belongs to the node. Those in the context's lists were
        // released above, so releasing instanceInUse or typeInstance here could free a record
        // twice.
        releaseRecord(node->ownedInstance);
        delete node;
    }
    ctx.pouNodes.clear();
    // The slots pointed at nodes that have just been deleted.
    ctx.pous.fill(nullptr);
    ctx.currentPou = 0;
}
