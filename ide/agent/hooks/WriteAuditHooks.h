#pragma once

#include "HookRecords.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

namespace AgentV2 {

class ILlmClient;

// The audit model's word on a configuration Write before it runs: channel
// parameters, Modbus tables and EtherNet/IP scanner configurations. Each audit
// returns true when the Write may run (passed, or not run); every failure of the
// exchange passes.
bool auditChannelParams(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                        const QString &askClarifications, const QString &distilledRequest, const QJsonObject &content,
                        const QJsonArray &hardwareBindings, QStringList *issues = nullptr, QString *message = nullptr);
bool auditModbusWrite(ILlmClient *client, const QString &modelId, const QString &userOriginal,
                      const QString &askClarifications, const QString &distilledRequest, const QString &path,
                      const QJsonObject &content, QStringList *issues = nullptr, QString *message = nullptr);
bool auditEipConfig(ILlmClient *client, const QString &modelId, const QString &userText,
                    const QString &askClarifications, const QString &distilledRequest, const QJsonObject &content,
                    QStringList *issues = nullptr, QString *message = nullptr);

// One audited kind of Write. A blocked Write is not run; after two blocks in a
// row of the same hook the next Write of its kind goes through unaudited.
class ConfigWriteAuditHook : public IHook
{
public:
    int phase() const override { return PreToolUse; }
    HookDecision run(HookContext &context) override;

protected:
    ConfigWriteAuditHook(ILlmClient *client, const QString &modelId) : m_client(client), m_modelId(modelId) {}

    struct Blocked
    {
        QString code;
        QString message;
        QString resultText;
    };
    // "semantic_audit_failed" with the audit's message, else the fallback text.
    static Blocked semanticAuditFailure(const QString &message, const QString &fallback, const QString &hint);
    virtual bool audits(const HookContext &context, const QString &path, const QJsonObject &content) const = 0;
    virtual int trailingBlocks(const QJsonArray &records) const = 0;
    // False with the refusal filled when the audit blocks.
    virtual bool passes(const HookContext &context, const QString &userOriginal, const QString &path,
                        const QJsonObject &content, Blocked *blocked) const = 0;

    ILlmClient *m_client;
    QString m_modelId;
};

class HardwareChannelParamsAuditHook : public ConfigWriteAuditHook
{
public:
    HardwareChannelParamsAuditHook(ILlmClient *client, const QString &modelId) : ConfigWriteAuditHook(client, modelId) {}

protected:
    bool audits(const HookContext &context, const QString &path, const QJsonObject &content) const override;
    int trailingBlocks(const QJsonArray &records) const override;
    bool passes(const HookContext &context, const QString &userOriginal, const QString &path, const QJsonObject &content,
                Blocked *blocked) const override;
};

class ModbusWriteAuditHook : public ConfigWriteAuditHook
{
public:
    ModbusWriteAuditHook(ILlmClient *client, const QString &modelId) : ConfigWriteAuditHook(client, modelId) {}

protected:
    bool audits(const HookContext &context, const QString &path, const QJsonObject &content) const override;
    int trailingBlocks(const QJsonArray &records) const override;
    bool passes(const HookContext &context, const QString &userOriginal, const QString &path, const QJsonObject &content,
                Blocked *blocked) const override;
};

class EipConfigAuditHook : public ConfigWriteAuditHook
{
public:
    EipConfigAuditHook(ILlmClient *client, const QString &modelId) : ConfigWriteAuditHook(client, modelId) {}

protected:
    bool audits(const HookContext &context, const QString &path, const QJsonObject &content) const override;
    int trailingBlocks(const QJsonArray &records) const override;
    bool passes(const HookContext &context, const QString &userOriginal, const QString &path, const QJsonObject &content,
                Blocked *blocked) const override;
};

} // namespace AgentV2
