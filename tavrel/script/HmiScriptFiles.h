#pragma once

// The writers of scripts.json and tasks.json and the script editor's completion
// words: the HMI core library's own, the runtime only reads these files.

#include <tavrel/TavrelModelExport.h>
#include <hmi-schema/HmiSchema.h>
#include <hmi-schema/script/ScriptRecords.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVector>

namespace Hmi {

TAVREL_MODEL_EXPORT QJsonObject scriptLibToJson(const ScriptLibDef &lib);
TAVREL_MODEL_EXPORT QJsonArray scriptLibsToJson(const QVector<ScriptLibDef> &libs);
TAVREL_MODEL_EXPORT QJsonObject taskToJson(const TaskDef &task);
TAVREL_MODEL_EXPORT QJsonArray tasksToJson(const QVector<TaskDef> &tasks);

// Host calls, Math functions, ctx fields, then the quoted tag and screen ids.
TAVREL_MODEL_EXPORT QStringList scriptCompletionWords(const QStringList &tagIds, const QStringList &screenIds);

} // namespace Hmi
