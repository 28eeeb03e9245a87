#pragma once

#include "LdSafeStRecords.h"

// The LD-Safe ST driver: one logic text screened, parsed with the project's
// ST grammar and lowered into rungs; and the rungs written back as ST.

// Options may be null: no type resolver, temporaries from 0.
LdRebuildResult parseLdRebuild(const QString &text, const LdRebuildOptions *options = nullptr);
// The operator % and the calls MOD(a, b) and MOD(IN1 := a, IN2 := b) as "a MOD b".
QString normalizeModOperator(const QString &text);

// One rung as one line "IF <condition> THEN <actions> END_IF;".
QString rungText(const LdRung &rung, const LdTmpConditions &tmpConditions);
QString conditionText(const LdExprPtr &condition);
QString childConditionText(const LdExprPtr &child, int parentKind);
QString actionText(const LdAction &action);

// The messages of a logic text; empty when it is valid LD-Safe ST.
QStringList ldSafeParseErrors(const QString &text);
// One rung text per rung; empty when the text does not parse.
QStringList normalizeLogicSt(const QString &text);
