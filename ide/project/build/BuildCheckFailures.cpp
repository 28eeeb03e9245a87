/*
 * Reports a failed hardware conversion as a build error and gives the IL view and the caller the
 * shorter text.
 */
#include "BuildCheckFailures.h"

#include <plcmodel/BuildMessage.h>

QString hardwareCheckFailure(const QString &plcName, const QString &mainPath, std::optional<QString> *shownIl)
{
    const QString failure = QStringLiteral("Error:Hardwareconfig conversion failed");
    *shownIl = failure;
    reportBuildError(plcName, mainPath, failure + QStringLiteral(" and End build"));
    return failure;
}
