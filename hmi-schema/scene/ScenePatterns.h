#pragma once

#include <QRegularExpression>
#include <QString>

namespace Hmi {

// Shared by the animation freeze and the driver edits; compiled once.
const QRegularExpression &sceneRotatePattern();
const QRegularExpression &sceneTranslatePattern();
const QRegularExpression &sceneListSeparator();
bool sceneParseNumber(const QString &text, double *out);

} // namespace Hmi
