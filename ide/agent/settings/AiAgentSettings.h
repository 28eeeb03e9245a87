#pragma once

#include "AiModelConfig.h"
#include "AiManifestApproval.h"
#include "AiModelEndpoint.h"
#include "AiSkillEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// The AI assistant's settings of one user data folder: the model endpoints
// with the active one, custom rules, the user's skills and the agent's
// switches, kept in ai_agent_settings.json. A save reloads every other
// settings object of the same file, which then tells settingsChanged, so a
// change made in one place reaches each chat at its next request. GUI thread only.
class AiAgentSettings : public QObject
{
    Q_OBJECT
public:
    explicit AiAgentSettings(QObject *parent = nullptr);
    ~AiAgentSettings() override;

    static QString fileName() { return QStringLiteral("ai_agent_settings.json"); }
    static AiModelConfig platformPreset();
    static AiModelConfig qwenPreset();

    void setDataDir(const QString &folder) { m_dataDir = folder.trimmed(); }
    QString dataDir() const { return m_dataDir; }
    QString filePath() const;

    void resetToDefaults();
    // Reads the file of the data folder over the defaults; a stored platform
    // entry that points elsewhere is corrected and the file rewritten.
    void load();
    // False without a data folder or when the file cannot be written.
    [[nodiscard]] bool save();
    // The dialog's OK: stores, saves and tells; the result is the save's.
    [[nodiscard]] bool applyAll(const QString &activeModelId, const QList<AiModelConfig> &models, const QString &customRules,
                                const QList<AiSkillEntry> &skills, bool mcpPluginsEnabled);

    void setSkillsOnDemand(bool on);
    void setLoadProjectRules(bool on);
    void setMcpRequireTrusted(bool on);
    void setSemanticAuditEnabled(bool on);
    // How long one MCP plug-in call may wait for its answer ("mcp_call_timeout_sec").
    static constexpr int minimumMcpCallTimeoutSec = 1;
    static constexpr int maximumMcpCallTimeoutSec = 3600;
    void setMcpCallTimeoutSec(int seconds);
    int mcpCallTimeoutSec() const { return m_mcpCallTimeoutSec; }
    // The MCP plug-in manifests the user approved ("mcp_approved_manifests").
    void setApprovedManifests(const QList<AiManifestApproval> &approvals);
    // The rules of a project folder the user accepted, by their digest ("project_rules_accepted"): one entry a
    // folder, replaced by the next acceptance; saved at once.
    [[nodiscard]] bool acceptProjectRules(const QString &folder, const QString &digest);
    bool projectRulesAccepted(const QString &folder, const QString &digest) const;

    // The active model's endpoint for the signed-in account's key (empty
    // when nobody is signed in).
    AiModelEndpoint resolveActiveEndpoint(const QString &loginKey) const;
    // Whether the active model names a base URL to send requests to.
    bool activeModelHasBaseUrl() const;
    // After a sign-in: the user's own models in use before it are kept, and
    // the one that was active stays active; saved when anything changed.
    void keepModelsInUse(const QList<AiModelConfig> &earlierModels, const QString &earlierActiveId);
    // Whether planning requests of the active model go to the cloud platform
    // while its own requests go elsewhere.
    bool planningGoesToPlatform(const QString &loginKey) const;

    QString activeModelId() const { return m_activeModelId; }
    const QList<AiModelConfig> &models() const { return m_models; }
    QString customRules() const { return m_customRules; }
    const QList<AiSkillEntry> &skills() const { return m_skills; }
    bool mcpPluginsEnabled() const { return m_mcpPluginsEnabled; }
    bool skillsOnDemand() const { return m_skillsOnDemand; }
    bool loadProjectRules() const { return m_loadProjectRules; }
    bool mcpRequireTrusted() const { return m_mcpRequireTrusted; }
    bool sendDistilledUserText() const { return m_sendDistilledUserText; }
    bool semanticAuditEnabled() const { return m_semanticAuditEnabled; }
    const QList<AiManifestApproval> &approvedManifests() const { return m_approvedManifests; }
    // The digests a plug-in registry that requires trust accepts.
    QStringList approvedManifestDigests() const;

signals:
    void settingsChanged();

private:
    void setSwitch(bool &member, bool on);
    void reloadOthersOfTheFile() const;
    const AiModelConfig *activeModel() const;

    QString m_dataDir;
    QString m_activeModelId;
    QList<AiModelConfig> m_models;
    QString m_customRules;
    QList<AiSkillEntry> m_skills;
    bool m_mcpPluginsEnabled = false;
    bool m_skillsOnDemand = true;
    bool m_loadProjectRules = true;
    bool m_mcpRequireTrusted = true;
    bool m_mcpTrustOffChosen = false;
    bool m_sendDistilledUserText = false;
    bool m_semanticAuditEnabled = false;
    int m_mcpCallTimeoutSec = 120;
    QList<AiManifestApproval> m_approvedManifests;
    QList<AiManifestApproval> m_acceptedProjectRules; // file: the project folder
};
