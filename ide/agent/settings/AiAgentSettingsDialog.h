#pragma once

#include "AiManifestApproval.h"
#include "AiModelConfig.h"
#include "AiSkillEntry.h"

#include <QDialog>
#include <QList>

class AgentHttpExchange;
class AiAgentSettings;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QTreeWidget;

// "AI Settings": the model endpoints with the active one and a connection
// test, custom rules, the user's skills, the agent switches, the AI folder
// and the token usage. Edits working copies; nothing reaches the settings
// before OK.
class AiAgentSettingsDialog : public QDialog
{
    Q_OBJECT
public:
    AiAgentSettingsDialog(AiAgentSettings *settings, const QString &loginKey, QWidget *parent = nullptr);
    ~AiAgentSettingsDialog() override;

    static QString chatCompletionsUrl(const QString &baseUrl);
    // How long a connection test may take before it is cancelled.
    void setTestTimeoutMs(int ms) { m_testTimeoutMs = ms; }

    const QList<AiModelConfig> &workingModels() const { return m_models; }
    const QList<AiSkillEntry> &workingSkills() const { return m_skills; }
    const QList<AiManifestApproval> &workingApprovals() const { return m_approvals; }

private:
    void buildUi();
    QWidget *buildModelsTab();
    QWidget *buildRulesTab();
    QWidget *buildSkillsTab();
    QWidget *buildAgentTab();
    void loadFromSettings();
    void rebuildActiveModelCombo();
    void rebuildSkillList();
    void selectModelById(const QString &id);
    void showCurrentModel();
    void showModel(const AiModelConfig &model);
    AiModelConfig readModelForm() const;
    // False when the typed API key was refused (the user was told why).
    bool commitModelEdits();
    void commitSkillEdits();
    void onDisplayNameEdited();
    void addModel(const AiModelConfig &model);
    void onAddModel();
    void onDeepSeekPreset();
    void onQwenPreset();
    void onRemoveModel();
    void onAddSkill();
    void onRemoveSkill();
    void onSkillRowChanged();
    void onBrowseFolder();
    void onTestConnection();
    void onTestFinished();
    void setTestStatus(const QString &text, const char *color);
    // Without a cloud platform the platform entry serves nothing: a model that answered its test replaces it.
    void activateTestedModelWhereNothingServes();
    void updatePlanningNote();
    // Names the models whose stored key cannot be read here, with the key file's trouble.
    void updateUnreadableKeysNote();
    static bool keyUnreadable(const AiModelConfig &model);
    void rebuildManifestList();
    void onApproveManifest();
    void onRevokeManifest();
    void onOk();
    [[nodiscard]] bool applyToSettings();

    AiAgentSettings *m_settings = nullptr;
    QString m_loginKey;
    QList<AiModelConfig> m_models;
    QList<AiSkillEntry> m_skills;
    QList<AiManifestApproval> m_approvals;
    int m_currentModel = -1;
    int m_currentSkill = -1;
    int m_testTimeoutMs = 60000;
    QString m_testedModelId;

    QComboBox *m_activeCombo = nullptr;
    QListWidget *m_modelList = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_baseUrlEdit = nullptr;
    QLineEdit *m_modelIdEdit = nullptr;
    QLineEdit *m_apiKeyEdit = nullptr;
    QDoubleSpinBox *m_temperature = nullptr;
    QDoubleSpinBox *m_topP = nullptr;
    QPushButton *m_testButton = nullptr;
    QLabel *m_testStatus = nullptr;
    QLabel *m_planningNote = nullptr;
    QLabel *m_unreadableKeysNote = nullptr;
    QPlainTextEdit *m_rulesEdit = nullptr;
    QListWidget *m_skillList = nullptr;
    QLineEdit *m_skillName = nullptr;
    QTextEdit *m_skillContent = nullptr;
    QLineEdit *m_folderEdit = nullptr;
    QCheckBox *m_mcpBox = nullptr;
    QLabel *m_pluginDir = nullptr;
    QCheckBox *m_skillsOnDemandBox = nullptr;
    QCheckBox *m_projectRulesBox = nullptr;
    QCheckBox *m_trustedBox = nullptr;
    QSpinBox *m_mcpTimeoutBox = nullptr;
    QTreeWidget *m_manifestList = nullptr;
    QCheckBox *m_auditBox = nullptr;
    QLabel *m_usageLabel = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    AgentHttpExchange *m_test = nullptr;
};
