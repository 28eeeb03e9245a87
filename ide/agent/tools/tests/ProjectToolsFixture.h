#pragma once

#include "AiTextBlock.h"

#include <agent/tools/ToolContext.h>
#include <agent/tools/ToolExecutor.h>
#include <agent/tools/ToolJson.h>
#include <project/tests/ProjectFixture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

class HmiManagerFrame;
class ModbusConfig;
class PLC_Project;

// The project the tools work on, in a temporary folder: PLC_0 with a ladder
// Main, the ST function block Motor (calling TON), the ladder function block
// Valve, a user variable table, the structure type Recipe and an empty one,
// a Modbus TCP master table with three commands, a hardware configuration
// and an HMI with the screen Home; the stand-alone HMI device HMI_1. Tool
// calls go through the executor as the chat pane's tool test mode does.
class ProjectToolsFixture : public ProjectFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs after the project is made, before its PLC is.
    virtual void beforePlc() {}

    QJsonObject call(const QString &tool, const QJsonObject &arguments);
    QString callText(const QString &tool, const QJsonObject &arguments);
    AiTextBlock *addTextBlock(SubsManager *manager, const QString &name, const QString &kind, const QString &text);

    static QStringList paths(const QJsonArray &items);
    static QJsonObject entryOf(const QJsonArray &items, const QString &path);

    ToolExecutor executor;
    ToolContext *context = nullptr;
    PLC_Project *plc = nullptr;
    AiTextBlock *motor = nullptr;
    AiTextBlock *valve = nullptr;
    ModbusConfig *modbus = nullptr;
    HmiManagerFrame *hmi = nullptr;
    HmiManagerFrame *deviceHmi = nullptr;
};

// The lines of a Structured Text function block named Motor.
QString motorSource();
