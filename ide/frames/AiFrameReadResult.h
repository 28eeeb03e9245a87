#pragma once

#include <QJsonObject>
#include <QString>

// What an editor frame gives the AI assistant when it reads a range of its content.
struct AiFrameReadResult
{
    bool ok = false;
    QString content;
    QString contentKind;
    int firstLine = 1;
    int lastLine = 0;
    int totalLines = 0;
    QString errorCode;
    QString errorMessage;
    QJsonObject metadata; // every key reaches the tool's answer
};
