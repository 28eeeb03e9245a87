#pragma once

#include "LdAiBuildContext.h"

#include <QMap>

class InstructionParam;
class PLCFun;

// The pins of one call: the name word of the IL line and the bound operand
// of each pin, pins in sorted order.
struct CallBindings
{
    QString name;
    QMap<QString, QString> pins;
};

// Where a pin check reports: the error list, the prefix of its messages and the flag it clears.
struct PinBindingCheck
{
    QStringList *errors = nullptr;
    QString prefix;
    bool *ok = nullptr;

    void checkOutputPinBinding(const QString &pin, const QString &binding) const;
};

// The IL line of a call action: an FB instance with its bound pins, a user
// function, or an instruction with its operands; empty when refused.
QString lowerCallAction(const LdAction &action, LdAiBuildContext *context);
CallBindings parseCallBindings(const QString &text, const QString &defaultName);
// Every open pin of the block is bound to a caller variable of its name.
void autoBindUnboundPins(CallBindings &bindings, const userfunbase *block);
// The bound operands, inputs first, then in-outs, then outputs.
QStringList boundPinOperands(const userfunbase *block, const CallBindings &bindings);
// The arguments split at commas, trimmed, empty parts dropped.
QStringList splitPositionalArguments(const QString &arguments);
// A blank and the positional arguments joined with blanks, or nothing.
QString joinCallArguments(const QString &arguments);

// A call argument as a variable for the overload checks; null with a message when it has no type.
PLC_VAR_PTR resolveCallArgumentOperand(const LdAiBuildContext *context, const QString &argument, QStringList *errors);
bool findInstructionParam(const PLCFun &definition, const QString &name, InstructionParam *param);
bool isOutKeyword(const QString &text);
bool hasFormalBinding(const QString &text);
// A constant literal, or a DATE, DT or TOD literal: never a caller variable.
bool isCallConstant(const QString &text);
