#pragma once

#include <QString>

namespace AgentV2 {

// "prompts/aux-json-discipline.md" of the IDE language, else a built-in text.
QString jsonOutputDiscipline();

} // namespace AgentV2
