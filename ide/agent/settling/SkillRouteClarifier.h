#pragma once

#include <agent/routing/ISkillRouter.h>

#include <QString>
#include <QStringList>

// The question the agent asks when routing found no usable skill: the task
// kinds the loaded skills offer, a choice for attached items, the closest
// skills, and a sharper opening on a repeated question; a fixed question
// without a skill list.
namespace SkillRouteClarifier {

QString buildQuestion(const AgentV2::ISkillRouter *router, const TurnInput &input,
                      const AgentV2::SkillRouteResult &route, int attempt);
QString fallbackQuestion();
// Attached files or folders, frame paths, or a mention tag in the text.
bool hasAttachmentHints(const TurnInput &input);
// The text up to its first sentence or clause mark after the ninth character, at most 42 characters.
QString shortLabel(const QString &text);

QStringList clarifySkillIds();
QStringList fallbackBullets();

} // namespace SkillRouteClarifier
