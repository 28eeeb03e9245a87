#pragma once

#include "BaseTool.h"

// "ask_user": the agent loop shows the question; answered here when called as a tool, with the checks the model can act on.
class AskUserTool : public BaseTool
{
public:
    using BaseTool::BaseTool;

    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    // The runtime-state mismatch answer when the offered buttons do not fit the PLC; empty otherwise.
    QString checkRuntimeOffer(const QJsonObject &arguments) const;
};
