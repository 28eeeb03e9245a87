#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

class ProjectMag;

// A failing lint result enriched with the interfaces its code needs: the pins
// and call template of every block it calls or its errors name, and the fields
// of every user structure its failing lines access, so that the model does not
// read those blocks again to learn them. The project is the active main window's.
namespace AgentV2Util {

using VariableTypeMap = QHash<QString, QString>;

// The result text with "interface_hints" when it is a failing lint result; otherwise unchanged.
QString enrichLintResult(const QString &resultText);
// Adds "interface_hints" and extends "fix_hint"; nothing when the result is clean or already has hints.
void addInterfaceHints(QJsonObject &result);
// The same as a copy, in the form the plan-step directive and the lint elision take.
QJsonObject withInterfaceHints(QJsonObject result);

// name -> type of the simple declarations "name : TYPE" (no arrays, string lengths or AT).
VariableTypeMap parseStVarTypes(const QString &text);
// Block names after "in call to" and after "调用".
void calledBlocksInMessage(const QString &message, QSet<QString> &blocks);
bool isMemberOrPinDiagnostic(const QString &message);
// The types of the declared variables whose members the line accesses.
void memberAccessTypesInLine(const QString &line, const VariableTypeMap &types, QSet<QString> &structTypes);
// The block the line's first call names: an instance's type, or an FB_/FC_ name.
QString calledBlockInLine(const QString &line, const VariableTypeMap &types);
QJsonObject blockPinsHint(ProjectMag *project, const QString &name);
QJsonObject structFieldsHint(ProjectMag *project, const QString &typeName);
// Keyed by kind and lower-case name; hints without kind and name are dropped.
void appendInterfaceHint(const QJsonObject &hint, QJsonArray &hints, QSet<QString> &keys);

} // namespace AgentV2Util
