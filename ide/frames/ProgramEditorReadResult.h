#pragma once

#include "AiFrameRecords.h"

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

// A program editor's compile of its block for the assistant's build lint:
// error and warning texts, messages at lines of the source (ST), and the
// ladder's element diagnostics.
struct ProgramCompileDiagnostics
{
    bool supported = false;
    QStringList errors;
    QStringList warnings;
    QList<AiFrameDiagnostic> positioned;
    std::vector<BuildMessage> ladder;
};
