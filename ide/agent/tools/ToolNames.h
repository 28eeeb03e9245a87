/*
 * Gives each built-in tool name one shared constant, so that a tool's name() and the comparisons
 * in the executor cannot drift apart. Being inline, each constant is a single object however many
 * sources include the header. The executor compares names exactly after trimming, so a changed
 * literal changes what the model must send. A constant alone offers no tool; the tool must also be
 * added to the executor's table.
 */
#pragma once

#include <QString>

// The names of the built-in agent tools, as the model calls them (case-sensitive),
// shared by the schemas, the kind table, the mode filter and the tools.
namespace ToolNames {

inline const QString Glob = QStringLiteral("Glob");
// The executor ties extra work to this name: single-keyword calls are checked against the closed
// topics, and results may close new ones.
inline const QString ListCatalog = QStringLiteral("ListCatalog");
inline const QString ListHmiCatalog = QStringLiteral("ListHmiCatalog");
inline const QString ListEipEds = QStringLiteral("ListEipEds");
inline const QString SearchEipEds = QStringLiteral("SearchEipEds");
inline const QString ReadEipEds = QStringLiteral("ReadEipEds");
inline const QString LookupBlockPins = QStringLiteral("LookupBlockPins");
inline const QString Read = QStringLiteral("Read");
inline const QString ReadBackup = QStringLiteral("ReadBackup");
inline const QString Create = QStringLiteral("Create");
inline const QString Write = QStringLiteral("Write");
inline const QString Upsert = QStringLiteral("Upsert");
inline const QString StrReplace = QStringLiteral("StrReplace");
inline const QString Delete = QStringLiteral("Delete");
inline const QString Rename = QStringLiteral("Rename");
inline const QString RestoreProjectBackup = QStringLiteral("RestoreProjectBackup");
inline const QString EipImportEds = QStringLiteral("EipImportEds");
inline const QString EipUnloadEds = QStringLiteral("EipUnloadEds");
inline const QString Grep = QStringLiteral("Grep");
// Queries under this name are also refused when they touch a closed topic.
inline const QString SearchManual = QStringLiteral("SearchManual");
inline const QString ReadManual = QStringLiteral("ReadManual");
inline const QString ListAttachFolder = QStringLiteral("ListAttachFolder");
inline const QString ViewAttachImage = QStringLiteral("ViewAttachImage");
inline const QString CaptureHmiScreen = QStringLiteral("CaptureHmiScreen");
inline const QString SearchAttachDoc = QStringLiteral("SearchAttachDoc");
inline const QString ReadLints = QStringLiteral("ReadLints");
// For this tool the read-only check looks into the arguments, because its actions differ in
// whether they change state.
inline const QString Command = QStringLiteral("Command");
inline const QString AskUser = QStringLiteral("ask_user");
inline const QString PlanAdvance = QStringLiteral("plan_advance");
inline const QString DeclareSubPlanSteps = QStringLiteral("declare_sub_plan_steps");
inline const QString PlanSubstepAdvance = QStringLiteral("plan_substep_advance");
inline const QString PlanSubstepReopen = QStringLiteral("plan_substep_reopen");
// The constant and its literal differ in spelling: the model calls "findtool", without capitals or
// underscore.
inline const QString FindTool = QStringLiteral("findtool");
inline const QString Task = QStringLiteral("Task");

} // namespace ToolNames
