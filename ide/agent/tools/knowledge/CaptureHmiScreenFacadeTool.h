#pragma once

#include <agent/attachments/HmiCaptureFiles.h>
#include <agent/tools/BaseTool.h>

#include <QStringList>

// The "CaptureHmiScreen" tool: up to four HMI screens of the open project
// rendered off screen, saved as PNG files of this session and added to the
// turn's images, without opening or switching an editor. The files go with
// the tool, that is with the chat session.
class CaptureHmiScreenFacadeTool : public BaseTool
{
public:
    using BaseTool::BaseTool;
    QString name() const override;
    QString displayName() const override;
    QString execute(const QJsonObject &arguments) override;

    static int maxSideOf(const QJsonObject &arguments);
    static QStringList collectScreenIds(const QJsonObject &arguments);
    // The HMI the user chose for this turn in the chat; empty without a session.
    static QString targetHmiRootOfTurn(const ToolContext *context);
    const HmiCaptureFolder &captureFolder() const { return m_folder; }

private:
    HmiCaptureFolder m_folder;
};
