#pragma once

#include <plcmodel/BuildMessage.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

// A program editor's answer to an AI read of its content, unit by unit
// (networks of a ladder program).
struct ProgramEditorReadResult
{
    bool ok = false;
    QString content;
    QString mediaType;
    int startUnit = 1;
    int endUnit = 0;
    int totalUnits = 0;
    QString errorCode;
    QString errorMessage;
    int readPartial = 0;
    QString contentExportError;
    QJsonObject layout;
    QStringList errors;
    QStringList warnings;
    std::vector<BuildMessage> structuredErrors;
};
