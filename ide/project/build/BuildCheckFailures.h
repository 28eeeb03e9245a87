#pragma once

#include <QString>

#include <optional>

// What the checks before the link return when the hardware configuration's check failed: reported as a build
// error of the PLC under its main program; *shownIl: what the IL view shows then.
QString hardwareCheckFailure(const QString &plcName, const QString &mainPath, std::optional<QString> *shownIl);
