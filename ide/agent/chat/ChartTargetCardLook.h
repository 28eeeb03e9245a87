#pragma once

#include "ChartPickCard.h"

class QLabel;

// The green look and target line that the runtime and HMI simulation cards share.
namespace ChartTargetCardLook {

const ChartPickCard::Look &look();
QString bodyStyle();
QString targetStyle();
// The label shows the line, and only while it is not empty.
void showTarget(QLabel *label, const QString &line);

} // namespace ChartTargetCardLook
