#pragma once

#include <QString>

namespace AgentV2Util {

// ---- Resources: ":/AI/Agent/<language>/<file>" ----

// "ENG" for the IDE language 0, "CH" otherwise (and without a parameter table).
QString agentLanguageFolder();
// The file in the IDE language's folder, else in the other one; the preferred path when neither has it.
QString agentResourcePath(const QString &relativePath);
QString agentSkillsDir();
// The same two answers under the names the situation resolver and the skill router use.
QString localizedLanguageFolder();
QString localizedResourcePath(const QString &relativePath);

} // namespace AgentV2Util
