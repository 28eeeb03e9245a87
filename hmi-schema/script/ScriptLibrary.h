#pragma once

#include "ScriptAnalyzer.h"
#include "ScriptRecords.h"
#include "ScriptVocabulary.h"

#include <hmi-schema/HmiSchema.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVector>

namespace Hmi {

// Readers of scripts.json and tasks.json; wrong JSON types read as defaults.
// A file is a bare array of records or an object holding it under "scripts"
// or "tasks"; anything else is an empty list.
ScriptLibDef scriptLibFromJson(const QJsonValue &value);
QVector<ScriptLibDef> scriptLibsFromJson(const QJsonValue &file);
TaskDef taskFromJson(const QJsonValue &value);
QVector<TaskDef> tasksFromJson(const QJsonValue &file);

// Diagnostics of the validators: errors at line 1, column 1.
ScriptDiag makeScriptDiag(const QString &code, const QString &message, const QString &scriptName,
                          const QString &screenId, const QString &elementId);
ScriptDiag makeTaskDiag(const QString &code, const QString &message, const TaskDef &task);

// The source to run: the library entry named by scriptId (ignoring case) wins
// over the inline source; an unknown id gives empty text and, with a list, SCR-092.
QString resolveScriptSource(const QVector<ScriptLibDef> &libs, const QString &scriptId, const QString &inlineSource,
                            QVector<ScriptDiag> *diags = nullptr, const QString &screenId = QString(),
                            const QString &elementId = QString());

QVector<ScriptDiag> validateEventScript(const QVector<ScriptLibDef> &libs, const QString &scriptId,
                                        const QString &inlineSource, const ScriptAnalyzeContext &context);
QVector<ScriptDiag> validateScriptLib(const ScriptLibDef &lib, const ScriptAnalyzeContext &context);
QVector<ScriptDiag> validateScriptLibs(const QVector<ScriptLibDef> &libs, const ScriptAnalyzeContext &context);
QVector<ScriptDiag> validateTask(const TaskDef &task, const ScriptAnalyzeContext &context,
                                 const QVector<ScriptLibDef> &libs);
QVector<ScriptDiag> validateTasks(const QVector<TaskDef> &tasks, const ScriptAnalyzeContext &context,
                                  const QVector<ScriptLibDef> &libs);

// One line: "<labels> <code> <message> at <line>:<column>".
QString formatScriptDiag(const ScriptDiag &diag);

} // namespace Hmi
