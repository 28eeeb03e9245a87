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
