#pragma once

#include <agent/ldbridge/ldsafe/LdSafeStRecords.h>

#include <plcmodel/PLC_DataType.h>
#include <plcmodel/PLC_Var.h>

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

class LadderProgram;
class PLC;
class PLCFun;
class ProjectMag;
class ldeditsForm;
class userfunbase;

// What the AI's JSON says of one operand's ladder element; only the type
// ("LD", "LDI", "LDP", "LDF") is consulted.
struct LdAiElementInfo
{
    QString id;
    QString type;
    QString operand;
    QString cmd;
};

// A user or library block a call names: its reference (listed name or full
// path), whether it is a function block, and the block.
struct LdBlockRef
{
    QString name;
    bool isFunctionBlock = true;
    userfunbase *block = nullptr;
    // The catalogue definition of a library block, its signature.
    const PLCFun *definition = nullptr;
};

// A variable the rungs need that the program may not declare yet.
using LdCallerVariable = QPair<QString, PLC_DataType>;

// One rebuild of a ladder network from the AI's JSON: the element index, the
// project, PLC and ladder program of the network, the editor that shows it
// (its variable panel takes new locals), and where messages go.
// What it declares is remembered so that a failed rebuild can take it back.
class LdAiBuildContext
{
public:
    QMap<QString, LdAiElementInfo> elementIndex;
    ProjectMag *project = nullptr;
    PLC *plc = nullptr;
    LadderProgram *program = nullptr;
    ldeditsForm *editor = nullptr;
    QStringList *semanticErrors = nullptr;

    void addSemanticError(const QString &message) const;
    // The program unit: 1 MAIN, 2 SUB, 3 FB, 4 FC, 5 and 6 interrupts; 0 without a program.
    int programType() const;

    // The type of an operand path in the program being written.
    bool resolveOperandType(const QString &name, PLC_DataType &type) const;
    // Literals by their kind, names by their type, INT when unknown.
    quint32 operandTypeKind(const QString &text) const;
    bool resolveFbInstance(const QString &name, QString *instance, LdBlockRef *block) const;

    // Creates the caller variables that are missing: rows of the User
    // variable table (with addresses) for a main or interrupt program, locals
    // of a function block or function.
    bool ensureCallerVariables(const QList<LdCallerVariable> &requests);
    bool addPouLocalVariable(const QString &name, const PLC_DataType &type);
    // Takes back every variable and address the rebuild gave the project.
    void rollbackCallerVariables();
    // The next temporary of a multiplication's wide product: "_ldw" for a double word, "_ldl" for 64 bits.
    QString newProductTemp(bool longWord)
    {
        return (longWord ? QStringLiteral("_ldl%1") : QStringLiteral("_ldw%1")).arg(m_nextProductTemp++);
    }

private:
    QStringList m_createdUserVars;
    QList<QPair<PLC_VAR_PTR, QString>> m_allocatedAddresses;
    bool m_localsSaved = false;
    int m_nextProductTemp = 0;
    std::vector<PLC_VAR_PTR> m_savedLocals;
};

// The user block of a name: a function block visible from the PLC, then a
// function, then any of the project's blocks whose name matches.
LdBlockRef findUserBlock(ProjectMag *project, PLC *plc, const QString &name);
bool findLibraryBlock(ProjectMag *project, const QString &name, bool isFunctionBlock, LdBlockRef *block);
// The block's pins as a call signature; false when it has no input-side pin.
bool userBlockSignature(const LdBlockRef &block, PLCFun *signature);
// Names equal after removing "_" and blanks, ignoring case.
bool blockNamesMatch(const QString &a, const QString &b);
