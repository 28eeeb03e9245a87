#pragma once

#include "SkillDefinition.h"

#include <QJsonObject>
#include <QJsonValue>

namespace AgentV2 {

class ISkillRouter;

// Skill files ("*.json", one object each) into skill definitions, and the
// look-up of ids written loosely by a model or a user. Ids compare without
// regard to case. Every operation clears its error output first.
class SkillLoader
{
public:
    // The folder's files in name order; a later file of the same id replaces the
    // earlier skill in place. True when some skill loaded; the messages of the
    // files that failed, joined with "; ", also then.
    static bool loadDirectory(const QString &directory, SkillList &skills, QString *error = nullptr);
    static bool loadFile(const QString &filePath, SkillDefinition &skill, QString *error = nullptr);
    static bool parseObject(const QJsonObject &object, SkillDefinition *skill, QString *error = nullptr);
    static QList<SkillScoringRule> parseScoringRules(const QJsonValue &value);
    static ExecutionTier parseExecutionTier(const QString &text);
    static SkillDefinition findSkillById(const SkillList &skills, const QString &id);
    // Trimmed, lower case, "_" as "-", no white space.
    static QString normalizeSkillId(const QString &text);
    // The id of the best matching skill, or empty when none matches well enough.
    static QString resolveSkillId(const SkillList &skills, const QString &text);
    // Sorted without regard to case.
    static QStringList routableSkillIds(const SkillList &skills);
};

// Hard whenever st-edit is among the weighed ids; never easy.
ExecutionTier turnExecutionTier(const ISkillRouter *router, const QStringList &skillIds, const QString &stepSkillId);
TierRequestOptions tierRequestOptions(ExecutionTier tier);
QString modelForTier(ExecutionTier tier, const QString &model, const QString &easyModel);

} // namespace AgentV2
