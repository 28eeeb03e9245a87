#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class LdAiBuildContext;
class PLCFun;
struct LdBlockRef;

// One node of a rung's contact condition. TRUE and FALSE are contacts on
// the system bits "SM0" and "SM1".
struct LdExpr
{
    enum Kind : int { Contact = 0, Not = 1, And = 2, Or = 3, Compare = 4 };
    enum Edge : int { NoEdge = 0, Rising = 1, Falling = 2 };

    int kind = Contact;
    QString name;
    int edge = NoEdge;
    int compareOp = 0; // 0 =, 1 <>, 2 >, 3 <, 4 >=, 5 <=
    QString left;
    QString right;
    bool doubleWord = false;
    bool real = false;
    QVector<QSharedPointer<LdExpr>> children;
};
using LdExprPtr = QSharedPointer<LdExpr>;
using LdTmpConditions = QMap<QString, LdExprPtr>;

// One output of a rung: an assignment, SET, RST, a call or a conversion.
struct LdAction
{
    enum Kind : quint32 { Assignment = 0, Set = 1, Reset = 2, Call = 3, Conversion = 4 };

    quint32 kind = Assignment;
    QString target;
    QString expression;
    QString callee;
    QString arguments;
    // The target is the parser's own temporary, declared by the bridge.
    bool implicitTarget = false;
    quint32 targetTypeKind = 0;

    // The bridge's checks against the project, before any IL is written.
    bool checkAssignment(LdAiBuildContext *context, QStringList *errors) const;
    bool checkCall(LdAiBuildContext *context, QStringList *errors) const;
    bool checkFormalCall(LdAiBuildContext *context, const PLCFun &signature, QStringList *errors) const;
    bool checkPositionalCall(LdAiBuildContext *context, const PLCFun &signature, const QStringList &arguments,
                             QStringList *errors) const;
    bool checkUserBlockFormalCall(LdAiBuildContext *context, const LdBlockRef &block, QStringList *errors) const;
    bool checkUserBlockPositionalCall(LdAiBuildContext *context, const LdBlockRef &block,
                                      const QStringList &arguments, QStringList *errors) const;
    bool checkInOutPins(const PLCFun &signature, const QMap<QString, QString> &inputs,
                        const QMap<QString, QString> &outputs, QStringList *errors) const;
    bool checkPositionalInOutPins(const PLCFun &signature, const QStringList &arguments, QStringList *errors) const;

private:
    QString callPrefix() const;
};

// A contact condition and the actions it drives; no condition is always true.
struct LdRung
{
    LdExprPtr condition;
    QVector<LdAction> actions;
};

// Gives the PLC_DataType kind of a variable path of the program being written.
using LdTypeResolver = std::function<bool(const QString &name, quint32 &kind)>;

// What the bridge hands one parse: the type resolver and the first numbers
// of the "_ldc" and "_cvt" temporaries.
struct LdRebuildOptions
{
    LdTypeResolver typeOf;
    int nextLdcIndex = 0;
    int nextCvtIndex = 0;
};

// One logic text turned into rungs; rungs and conditions count only when ok.
struct LdRebuildResult
{
    bool ok = false;
    QStringList errors;
    QVector<LdRung> rungs;
    LdTmpConditions tmpConditions;
    int nextLdcIndex = 0;
    int nextCvtIndex = 0;
};
