#pragma once

#include "LdAiBuildContext.h"

// Every assignment and call of every rung of a network against the project;
// all are checked, each failure is one message. True when all pass.
bool checkRungActions(const QVector<LdRebuildResult> &results, LdAiBuildContext *context, QStringList *errors);
// An instruction call as one instruction line (MOV(D0, D1) as MOV D0 D1).
bool checkInstructionCall(const LdAction &action, LdAiBuildContext *context, QStringList *errors);
// Formal pin bindings: "pin := value" inputs and "pin => variable" outputs; a pin named twice keeps the last.
void splitCallBindings(const QString &arguments, QMap<QString, QString> *inputs, QMap<QString, QString> *outputs);
