#pragma once

#include <QString>

// Where the assistant's resource files lie: ":/AI/Agent/<language>/<file>".
namespace AgentV2Util {

// "ENG" for the IDE language 0, "CH" otherwise (and without a parameter table).
QString agentLanguageFolder();
// The file in the IDE language's folder, else in the other one; the preferred path when neither has it.
QString agentResourcePath(const QString &relativePath);

} // namespace AgentV2Util
