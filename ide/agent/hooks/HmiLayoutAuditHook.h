#pragma once

#include "HookRecords.h"

#include <QVector>

class HmiManagerFrame;
class ToolContext;
struct HmiDocument;

namespace AgentV2 {

class ILlmClient;

// One element of a screen as the geometry checks see it.
struct ElementBox
{
    QString id;  // "#<position>" for an element without id
    QString type;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The first 200 elements of the screen.
QVector<ElementBox> elementBoxes(const HmiDocument &document);
// Out of canvas (one pixel of tolerance), buttons lower than 44 px and partial
// overlaps of at least 8 px each way that are no containment within 2 px.
QStringList layoutGeometryFindings(const QString &label, const QVector<ElementBox> &boxes, int width, int height);
// The screen's whole AI text as the editor frame of the path reads it; empty when it cannot.
QString hmiLayoutReadScreenText(const ToolContext *toolContext, const QString &path);

// Checks the layout of the HMI screens the assistant just wrote: fixed
// geometry rules on up to four screens, and a picture model over up to two
// renders of them. Stage 1 stands before plan_advance and
// plan_substep_advance, stage 0 before the turn ends. The machine findings
// block on their own; the picture model only adds issues, and every failure of
// it passes. It reads and renders only: the open editors are flushed into
// their frame once per run, nothing is written to disk.
class HmiLayoutAuditHook : public IHook
{
public:
    HmiLayoutAuditHook(ILlmClient *client, const QString &modelId, int stage, ToolContext *toolContext)
        : m_client(client), m_modelId(modelId), m_stage(stage), m_toolContext(toolContext)
    {}

    int phase() const override { return m_stage == 0 ? TurnEnd : PreToolUse; }
    HookDecision run(HookContext &context) override;

private:
    HookDecision audit(const QJsonArray &calls, const QString &subStepTarget) const;
    QStringList auditPaths(const QJsonArray &calls, const QString &subStepTarget) const;
    QStringList imageIssues(const QJsonObject &payload, const QStringList &images) const;

    ILlmClient *m_client;
    QString m_modelId;
    int m_stage;
    ToolContext *m_toolContext;
};

} // namespace AgentV2
