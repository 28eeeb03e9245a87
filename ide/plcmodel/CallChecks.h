#pragma once

#include "PLCFun.h"
#include "PLC_Var.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// One actual argument of a call: the pin name (empty when positional) and
// the variable or constant operand passed.
struct CallArgument
{
    QString pinName;
    PLC_VAR_PTR variable;
};

struct FormalCall
{
    QList<CallArgument> inputs;
    QList<CallArgument> outputs;
};

// The overload a call resolved to, read in place: the definition's pins under the winner's
// types. Valid while the definition lives.
struct ResolvedCall
{
    const PLCFun *definition = nullptr;
    const InstructionOverload *overload = nullptr;  // null when the definition has none

    quint16 code() const { return overload ? overload->code : definition->code(); }
    // The winner's pin types; null without overloads.
    const PinTypes *pinTypes() const { return overload ? &overload->pinTypes : nullptr; }
};

bool resolveFormalCall(const PLCFun *definition, const QList<CallArgument> &inputs, const QList<CallArgument> &outputs,
                       ResolvedCall *resolved, QStringList *messages);
bool resolvePositionalCall(const PLCFun *definition, const std::vector<PLC_VAR_PTR> &arguments,
                           ResolvedCall *resolved, bool allowConversions, QStringList *messages);
// As above, filling a copy of the definition that carries the winner alone.
bool matchFormalCall(const PLCFun *definition, const QList<CallArgument> &inputs,
                     const QList<CallArgument> &outputs, PLCFun *resolved, QStringList *messages);
bool matchPositionalCall(const PLCFun *definition, const std::vector<PLC_VAR_PTR> &arguments, PLCFun *resolved,
                         bool allowConversions, QStringList *messages);

bool checkFormalArguments(const FormalCall &call, const PLCFun &definition, const InstructionOverload *overload,
                          int *score, QStringList *messages);
bool checkPositionalArguments(const std::vector<PLC_VAR_PTR> &arguments, const PLCFun &definition,
                              bool allowConversions, int *score, QStringList *messages);
int checkArgumentType(const PLC_VAR_PTR &variable, const InstructionParam &pin,
                      const QList<PLC_DataType> &acceptedTypes, bool allowConversions, QString *detail);
QList<PLC_DataType> allowedPinTypes(const QString &pinName, const InstructionOverload *overload,
                                    const InstructionParam &pin);
QString callContextText(const QString &definitionName);

// Adds a text when a list is given, the text is not empty and not yet there.
void addUniqueMessage(QStringList *messages, const QString &text);
