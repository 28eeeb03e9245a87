#pragma once

// The typed program model of a simulated PLC besides its device memory:
// function-block types, instance records and variable groups, and the tree of
// program-unit nodes by instance path. Built by the configuration loader.

#include "ProgramVariable.h"

#include <QByteArray>
#include <QVector>

#include <optional>

struct VmContext;

struct FbDefinition {
    int number = 0;
    QByteArray name;
    QVector<VarDescriptor *> members;
    QVector<QByteArray> memberNames;  // beside members, as the configuration names them
};

// A function-block instance record or a variable group: its variables share its mutex.
struct FbInstance {
    QMutex *mutex = nullptr;
    int number = -1;
    QVector<ProgramVariable *> variables;
    // The block (or function) the record is of and its variables' names beside `variables`.
    QByteArray blockName;
    QVector<QByteArray> variableNames;
    // The tick of a timer block's previous call on this instance: a timer's elapsed time is
    // the real time since then, whatever the scan's length and however often it is called.
    std::optional<quint32> previousTimerCallMs;
    // The one value of the heap that holds the record's scalar values.
    quint8 *packedValues = nullptr;
};

struct PouNode {
    QVector<quint16> path;
    PouNode *parent = nullptr;
    QVector<PouNode *> children;
    bool createOnFirstUse = false;
    FbInstance *instanceInUse = nullptr;
    FbInstance *ownedInstance = nullptr;
    FbInstance *typeInstance = nullptr;
    quint8 monitored = 0;
    quint16 functionNumber = 0;
    QByteArray name;  // the instance's name in its caller
};

FbDefinition *defineFbType(VmContext &ctx, const QByteArray &name, int number);
FbInstance *createFbInstanceRecord(VmContext &ctx, int typeNumber, int instanceNumber);
FbInstance *findOrCreateGroup(VmContext &ctx, const QByteArray &name, int number);
FbInstance *findGroup(const VmContext &ctx, int number);
// The record's variables of these descriptors and names, each holding a use of its descriptor;
// their scalar values share one value of the heap, laid out as the build counts it.
void addRecordVariables(FbInstance *record, const QVector<VarDescriptor *> &descriptors,
                        const QVector<QByteArray> &names);
PouNode *createPouNode(FbInstance *record, const QVector<quint16> &path);
void linkPouNodes(VmContext &ctx);

PouNode *findPouNode(const VmContext &ctx, const QVector<quint16> &path);
PouNode *findPouVariable(const VmContext &ctx, quint16 number);
// The node's instance in use; a node marked for it gets its own record on first use.
FbInstance *instantiateOnFirstUse(PouNode *node);

// Reset of the variables of programVariables and of every instance record.
enum class ResetScope { NonRetained, Retained };
void resetProgramVariables(VmContext &ctx, ResetScope scope, bool includeInstances);

// Releases every definition, record, group, variable and node of the model.
void releaseProgramModel(VmContext &ctx);
