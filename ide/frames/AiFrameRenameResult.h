#pragma once

#include <QJsonObject>
#include <QString>

// What a rename the AI assistant asked for gives back: the paths, details
// of what changed, or an error code with a message and a hint.
struct AiFrameRenameResult
{
    bool ok = false;
    QString newPath;
    QString oldPath;
    QJsonObject details;
    QString errorCode;
    QString message;
    QString hint;
};
