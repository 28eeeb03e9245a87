/*
 * Shows the AI settings in four tabs and works on its own copies of the models, skills and
 * manifest approvals, so Cancel simply drops them. Rows of the model and skill lists run parallel
 * to m_models and m_skills. A form shows one entry at a time and is committed under the old index
 * before another entry is shown. Code that changes a list together with its vector blocks the
 * list's signals and refreshes the form by hand. OK commits both forms, hands the copies to
 * AiAgentSettings and closes once saving worked.
 */
#include "AiAgentSettingsDialog.h"

#include "AiAgentSettings.h"
#include "CredentialCipher.h"

#include <agent/llm/AgentHttp.h>
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/LlmModelAdapter.h>
#include <agent/llm/LlmModels.h>
#include <agent/llm/TokenCostTracker.h>
#include <agent/mcp/McpManifest.h>
#include <app/Global.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds a grey, word-wrapped label. The parent may be left out because the layout the label is
// added to gives it one.
QLabel *note(const QString &text, QWidget *parent = nullptr)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #666;"));
    return label;
}

// The range starts at 0, so a negative "not set" value of a model cannot be shown here; showModel
// puts a default in its place first. Two decimals are enough for the 0.05 step of Top P.
QDoubleSpinBox *spinBox(double maximum, double step, double value)
{
    auto *box = new QDoubleSpinBox;
    box->setRange(0.0, maximum);
    box->setSingleStep(step);
    box->setDecimals(2);
    box->setValue(value);
    return box;
}

// The id ties a model's list row, its combo entry and the active choice together, so it has to
// stay unique while names may repeat.
QString newId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Trimmed and with native separators, the same form applyToSettings gives the typed folder, so
// that comparing the two finds real changes and not a different slash.
QString aiFolderParameter()
{
    return QDir::toNativeSeparators(Global::instance()->params.value(QStringLiteral("AI_CHART_FOLDER")).toString().trimmed());
}

} // namespace

// The widgets must exist before loadFromSettings fills them. The key is trimmed once here, so the
// later isEmpty checks also treat a key of blanks as not signed in.
AiAgentSettingsDialog::AiAgentSettingsDialog(AiAgentSettings *settings, const QString &loginKey, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_loginKey(loginKey.trimmed())
{
    setWindowTitle(tr("AI Settings"));
    setMinimumSize(680, 540);
    resize(780, 640);
    buildUi();
    loadFromSettings();
}

// A running test uses m_network, which is a child of the dialog too. Deleting the test here ends
// it while the network manager still exists; with no test running the pointer is null and nothing
// happens.
AiAgentSettingsDialog::~AiAgentSettingsDialog()
{
    delete m_test;
}

// Accepts a base URL with or without the version part and drops one trailing slash. "host/v1/"
// becomes "host/v1/chat/completions", and "host" becomes "host/v1/chat/completions", so "/v1" is
// not doubled.
QString AiAgentSettingsDialog::chatCompletionsUrl(const QString &baseUrl)
{
    QString url = baseUrl.trimmed();
    if (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url + (url.endsWith(QLatin1String("/v1")) ? QStringLiteral("/chat/completions")
                                                     : QStringLiteral("/v1/chat/completions"));
}

void AiAgentSettingsDialog::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    auto *tabs = new QTabWidget(this);
    tabs->addTab(buildModelsTab(), tr("Models"));
    tabs->addTab(buildRulesTab(), tr("Rules"));
    tabs->addTab(buildSkillsTab(), tr("Skills"));
    tabs->addTab(buildAgentTab(), tr("Agent"));
    layout->addWidget(tabs, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // OK goes through onOk, which may keep the dialog open, while Cancel rejects at once: the
    // edits live in the dialog's copies and need no undoing.
    connect(ok, &QPushButton::clicked, this, &AiAgentSettingsDialog::onOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *AiAgentSettingsDialog::buildModelsTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setSpacing(10);

    auto *activeGroup = new QGroupBox(tr("Active model"), page);
    auto *activeRow = new QHBoxLayout(activeGroup);
    activeRow->setContentsMargins(10, 12, 10, 12);
    activeRow->addWidget(note(tr("Chat and Agent use this model endpoint")));
    activeRow->addStretch();
    m_activeCombo = new QComboBox(activeGroup);
    m_activeCombo->setObjectName(QStringLiteral("activeModelCombo"));
    m_activeCombo->setMinimumWidth(220);
    m_activeCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    activeRow->addWidget(m_activeCombo);
    layout->addWidget(activeGroup);
    // Starts hidden; updatePlanningNote decides from the active model, the login key and the
    // configured platform whether it is shown.
    m_planningNote = note(tr("Planning requests of this model go to the cloud platform with your account."), page);
    m_planningNote->setObjectName(QStringLiteral("planningNote"));
    m_planningNote->hide();
    layout->addWidget(m_planningNote);
    m_unreadableKeysNote = new QLabel(page);
    m_unreadableKeysNote->setObjectName(QStringLiteral("unreadableKeysNote"));
    m_unreadableKeysNote->setWordWrap(true);
    m_unreadableKeysNote->setStyleSheet(QStringLiteral("color: #b91c1c;"));
    m_unreadableKeysNote->hide();
    layout->addWidget(m_unreadableKeysNote);

    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    auto *listTitle = new QLabel(tr("Configured models"), page);
    listTitle->setStyleSheet(QStringLiteral("font-weight: bold;"));
    left->addWidget(listTitle);
    m_modelList = new QListWidget(page);
    m_modelList->setObjectName(QStringLiteral("modelList"));
    m_modelList->setMinimumSize(148, 200);
    left->addWidget(m_modelList, 1);
    auto *listButtons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add"), page);
    add->setObjectName(QStringLiteral("addModelButton"));
    auto *remove = new QPushButton(tr("Remove"), page);
    remove->setObjectName(QStringLiteral("removeModelButton"));
    listButtons->addWidget(add);
    listButtons->addWidget(remove);
    listButtons->addStretch();
    left->addLayout(listButtons);
    body->addLayout(left);

    auto *details = new QGroupBox(tr("Model details"), page);
    // A wrapping note gets its full height in a box layout, not in a form row.
    auto *detailsBox = new QVBoxLayout(details);
    detailsBox->setContentsMargins(10, 14, 10, 10);
    detailsBox->setSpacing(8);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    detailsBox->addLayout(form);
    m_nameEdit = new QLineEdit(details);
    m_nameEdit->setObjectName(QStringLiteral("displayNameEdit"));
    m_baseUrlEdit = new QLineEdit(details);
    m_baseUrlEdit->setObjectName(QStringLiteral("baseUrlEdit"));
    m_modelIdEdit = new QLineEdit(details);
    m_modelIdEdit->setObjectName(QStringLiteral("modelIdEdit"));
    m_apiKeyEdit = new QLineEdit(details);
    m_apiKeyEdit->setObjectName(QStringLiteral("apiKeyEdit"));
    m_apiKeyEdit->setEchoMode(QLineEdit::Password);
    // The numbers are the maximum, the step and a starting value. The starting value stands until
    // showModel fills the box for the first model.
    m_temperature = spinBox(2.0, 0.1, 0.2);
    m_temperature->setObjectName(QStringLiteral("temperatureBox"));
    m_topP = spinBox(1.0, 0.05, 0.9);
    m_topP->setObjectName(QStringLiteral("topPBox"));
    form->addRow(tr("Display name"), m_nameEdit);
    form->addRow(tr("API base URL"), m_baseUrlEdit);
    form->addRow(tr("Model ID"), m_modelIdEdit);
    form->addRow(tr("API Key"), m_apiKeyEdit);
    form->addRow(tr("Temperature"), m_temperature);
    form->addRow(tr("Top P"), m_topP);
    detailsBox->addWidget(note(tr("Temperature/Top P apply in non-thinking mode; DeepSeek thinking mode ignores them. Skills without "
                         "execution_tier default to normal (large model); only easy/hard need explicit tags.")));
    auto *testRow = new QHBoxLayout;
    m_testButton = new QPushButton(tr("Test connection"), details);
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    m_testStatus = note(QString(), details);
    m_testStatus->setObjectName(QStringLiteral("testStatusLabel"));
    testRow->addWidget(m_testButton);
    testRow->addWidget(m_testStatus, 1);
    detailsBox->addLayout(testRow);
    auto *presetRow = new QHBoxLayout;
    auto *deepSeek = new QPushButton(tr("DeepSeek preset"), details);
    deepSeek->setObjectName(QStringLiteral("deepSeekPresetButton"));
    auto *qwen = new QPushButton(tr("Qwen preset"), details);
    qwen->setObjectName(QStringLiteral("qwenPresetButton"));
    presetRow->addWidget(deepSeek);
    presetRow->addWidget(qwen);
    presetRow->addStretch();
    detailsBox->addLayout(presetRow);
    detailsBox->addStretch();
    body->addWidget(details, 1);
    layout->addLayout(body);

    // A row change runs showCurrentModel, which first writes the form back to the row being left.
    // Code that rearranges the list therefore blocks this signal, or the form would land in the
    // wrong entry.
    connect(m_modelList, &QListWidget::currentRowChanged, this, &AiAgentSettingsDialog::showCurrentModel);
    connect(add, &QPushButton::clicked, this, &AiAgentSettingsDialog::onAddModel);
    connect(remove, &QPushButton::clicked, this, &AiAgentSettingsDialog::onRemoveModel);
    connect(deepSeek, &QPushButton::clicked, this, &AiAgentSettingsDialog::onDeepSeekPreset);
    connect(qwen, &QPushButton::clicked, this, &AiAgentSettingsDialog::onQwenPreset);
    connect(m_testButton, &QPushButton::clicked, this, &AiAgentSettingsDialog::onTestConnection);
    // textChanged also fires for a setText from code, which is why showModel blocks the field
    // while it fills it.
    connect(m_nameEdit, &QLineEdit::textChanged, this, &AiAgentSettingsDialog::onDisplayNameEdited);
    // Choosing the active model also opens it in the details form. An index of -1 means the combo
    // has no choice; then the list row stays and just the note is brought up to date.
    connect(m_activeCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        if (index >= 0)
            selectModelById(m_activeCombo->itemData(index).toString());
        updatePlanningNote();
    });
    return page;
}

QWidget *AiAgentSettingsDialog::buildRulesTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(
        tr("Custom Rules are appended to the system prompt to constrain Agent behavior (similar to Cursor Rules)."), page);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_rulesEdit = new QPlainTextEdit(page);
    m_rulesEdit->setObjectName(QStringLiteral("rulesEdit"));
    m_rulesEdit->setPlaceholderText(tr("e.g. Always reply in Chinese; Read before modifying…"));
    layout->addWidget(m_rulesEdit, 1);
    return page;
}

QWidget *AiAgentSettingsDialog::buildSkillsTab()
{
    auto *page = new QWidget;
    auto *layout = new QHBoxLayout(page);
    m_skillList = new QListWidget(page);
    m_skillList->setObjectName(QStringLiteral("skillList"));
    m_skillList->setMinimumWidth(160);
    layout->addWidget(m_skillList);
    auto *group = new QGroupBox(tr("Skill details"), page);
    auto *form = new QFormLayout(group);
    m_skillName = new QLineEdit(group);
    m_skillName->setObjectName(QStringLiteral("skillNameEdit"));
    m_skillContent = new QTextEdit(group);
    m_skillContent->setObjectName(QStringLiteral("skillContentEdit"));
    m_skillContent->setPlaceholderText(tr("Skill description or steps…"));
    form->addRow(tr("Name"), m_skillName);
    form->addRow(tr("Content"), m_skillContent);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add"), group);
    add->setObjectName(QStringLiteral("addSkillButton"));
    auto *remove = new QPushButton(tr("Remove"), group);
    remove->setObjectName(QStringLiteral("removeSkillButton"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    form->addRow(buttons);
    layout->addWidget(group, 1);
    // As with the models, the row signal commits the skill being left before the next one is
    // shown.
    connect(m_skillList, &QListWidget::currentRowChanged, this, &AiAgentSettingsDialog::onSkillRowChanged);
    connect(add, &QPushButton::clicked, this, &AiAgentSettingsDialog::onAddSkill);
    connect(remove, &QPushButton::clicked, this, &AiAgentSettingsDialog::onRemoveSkill);
    return page;
}

QWidget *AiAgentSettingsDialog::buildAgentTab()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *data = new QGroupBox(tr("Data"), page);
    auto *dataForm = new QFormLayout(data);
    auto *folderRow = new QHBoxLayout;
    m_folderEdit = new QLineEdit(data);
    m_folderEdit->setObjectName(QStringLiteral("aiChartFolderEdit"));
    m_folderEdit->setPlaceholderText(tr("AI chart / session data root (login, history)"));
    auto *browse = new QPushButton(tr("Browse…"), data);
    browse->setObjectName(QStringLiteral("browseButton"));
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(browse);
    dataForm->addRow(tr("AI Chart Folder"), folderRow);
    // The folder belongs to the global parameters and not to the AI settings file, so
    // applyToSettings writes it separately.
    dataForm->addRow(note(tr("Stored in global settings. Changing path does not move existing files.")));
    layout->addWidget(data);

    // The title's "&" is a character, not a mnemonic.
    auto *plugins = new QGroupBox(tr("Project changes & plugins").replace(QLatin1Char('&'), QLatin1String("&&")), page);
    auto *form = new QFormLayout(plugins);
    m_mcpBox = new QCheckBox(tr("Enable MCP external tool plugins (HTTP JSON-RPC)"), plugins);
    m_mcpBox->setObjectName(QStringLiteral("mcpBox"));
    form->addRow(m_mcpBox);
    m_pluginDir = note(QString(), plugins);
    m_pluginDir->setObjectName(QStringLiteral("pluginDirLabel"));
    form->addRow(tr("Plugin directory"), m_pluginDir);
    // The check marks set here and on the project rules box are starting values; loadFromSettings
    // replaces them with the stored switches.
    m_skillsOnDemandBox = new QCheckBox(tr("Load Skills on demand by intent (not full text in system)"), plugins);
    m_skillsOnDemandBox->setObjectName(QStringLiteral("skillsOnDemandBox"));
    m_skillsOnDemandBox->setChecked(true);
    form->addRow(m_skillsOnDemandBox);
    m_projectRulesBox = new QCheckBox(tr("Auto-mount project .corvid/rules / .cursor/rules"), plugins);
    m_projectRulesBox->setObjectName(QStringLiteral("projectRulesBox"));
    m_projectRulesBox->setChecked(true);
    m_projectRulesBox->setToolTip(tr("A project's rules are used only once you accepted them for that project in the "
                                     "chat; a changed rule file needs a new acceptance."));
    form->addRow(m_projectRulesBox);
    m_trustedBox = new QCheckBox(tr("Load only trusted MCP plugins"), plugins);
    m_trustedBox->setObjectName(QStringLiteral("trustedBox"));
    form->addRow(m_trustedBox);
    // Trust is the user's: a manifest loads under the switch above only once approved here, as it is now.
    m_manifestList = new QTreeWidget(plugins);
    m_manifestList->setObjectName(QStringLiteral("mcpManifestList"));
    m_manifestList->setHeaderLabels({tr("Manifest"), tr("Plugin"), tr("State")});
    m_manifestList->setRootIsDecorated(false);
    m_manifestList->setMaximumHeight(120);
    form->addRow(tr("MCP manifests"), m_manifestList);
    auto *approvalRow = new QHBoxLayout;
    auto *approve = new QPushButton(tr("Approve"), plugins);
    approve->setObjectName(QStringLiteral("mcpApproveButton"));
    auto *revoke = new QPushButton(tr("Revoke approval"), plugins);
    revoke->setObjectName(QStringLiteral("mcpRevokeButton"));
    approvalRow->addWidget(approve);
    approvalRow->addWidget(revoke);
    approvalRow->addStretch();
    form->addRow(approvalRow);
    m_mcpTimeoutBox = new QSpinBox(plugins);
    m_mcpTimeoutBox->setObjectName(QStringLiteral("mcpTimeoutBox"));
    // The box takes its limits from the settings class, 1 to 3600 seconds, so what OK passes on
    // lies within the range the settings declare.
    m_mcpTimeoutBox->setRange(AiAgentSettings::minimumMcpCallTimeoutSec, AiAgentSettings::maximumMcpCallTimeoutSec);
    m_mcpTimeoutBox->setSuffix(tr(" s"));
    form->addRow(tr("Plugin call time-out"), m_mcpTimeoutBox);
    connect(approve, &QPushButton::clicked, this, &AiAgentSettingsDialog::onApproveManifest);
    connect(revoke, &QPushButton::clicked, this, &AiAgentSettingsDialog::onRevokeManifest);
    m_auditBox = new QCheckBox(tr("Semantic audit (slower, more reliable)"), plugins);
    m_auditBox->setObjectName(QStringLiteral("auditBox"));
    m_auditBox->setToolTip(tr("When on, checks requirement match and, for HMI screens, layout (overlap, spacing, alignment, "
                              "touch height) before finishing. Turning this off disables both."));
    form->addRow(m_auditBox);
    m_usageLabel = new QLabel(tr("Token usage: loading…"), plugins);
    m_usageLabel->setObjectName(QStringLiteral("usageLabel"));
    m_usageLabel->setWordWrap(true);
    form->addRow(tr("Cost dashboard"), m_usageLabel);
    layout->addWidget(plugins);
    layout->addStretch();
    connect(browse, &QPushButton::clicked, this, &AiAgentSettingsDialog::onBrowseFolder);
    return page;
}

// Copies the settings into the dialog and fills the widgets from the copies. The order matters:
// the lists come before the selection, and the approvals before the manifest list that is judged
// by them. Without a settings object the widgets keep their starting values.
void AiAgentSettingsDialog::loadFromSettings()
{
    if (!m_settings)
        return;
    m_models = m_settings->models();
    m_skills = m_settings->skills();
    // With both indexes at -1 the commit methods do nothing, so the still empty forms cannot
    // overwrite the entries just loaded.
    m_currentModel = m_currentSkill = -1;
    {
        const QSignalBlocker blockList(m_modelList);
        m_modelList->clear();
        // Rows are added in the order of m_models, because the other methods use the row number as
        // the index into it.
        for (const AiModelConfig &m : qAsConst(m_models)) {
            auto *item = new QListWidgetItem(m.name, m_modelList);
            item->setData(Qt::UserRole, m.id);
        }
    }
    // On this first fill there is no earlier choice to restore, so the combo stands on its first
    // entry until the stored active id is looked up below.
    rebuildActiveModelCombo();
    {
        // List and combo are set together with their signals blocked; otherwise each would call
        // back into the other or into showCurrentModel half way. An active id that no model has
        // leaves both on the first entry.
        const QSignalBlocker blockList(m_modelList);
        const QSignalBlocker blockCombo(m_activeCombo);
        selectModelById(m_settings->activeModelId());
        const int index = m_activeCombo->findData(m_settings->activeModelId());
        if (index >= 0)
            m_activeCombo->setCurrentIndex(index);
    }
    // The blocked selection above did not fill the form, so it is done here once. m_currentModel
    // is still -1, so the commit inside has nothing to write.
    if (m_modelList->currentRow() >= 0)
        showCurrentModel();
    m_rulesEdit->setPlainText(m_settings->customRules());
    m_mcpBox->setChecked(m_settings->mcpPluginsEnabled());
    m_pluginDir->setText(QDir::toNativeSeparators(QDir(m_settings->dataDir()).filePath(McpManifest::folderName())));
    m_skillsOnDemandBox->setChecked(m_settings->skillsOnDemand());
    m_projectRulesBox->setChecked(m_settings->loadProjectRules());
    m_trustedBox->setChecked(m_settings->mcpRequireTrusted());
    m_mcpTimeoutBox->setValue(m_settings->mcpCallTimeoutSec());
    // The approvals are a copy as well. Approve and Revoke change this copy, and
    // rebuildManifestList works out the State column from it.
    m_approvals = m_settings->approvedManifests();
    rebuildManifestList();
    m_auditBox->setChecked(m_settings->semanticAuditEnabled());
    m_folderEdit->setText(aiChartFolder());
    TokenCostTracker *tracker = TokenCostTracker::instance();
    // The tracker is a shared instance, so it has to be pointed at this data folder before its
    // stored totals are read.
    tracker->setDataDir(m_settings->dataDir());
    const QJsonObject totals = tracker->persistedTotals();
    // JSON numbers arrive as doubles; the cast prints them as whole counts. A missing total reads
    // as 0.
    m_usageLabel->setText(tr("Lifetime total_tokens=%1 | requests=%2")
                              .arg(qint64(totals.value(QStringLiteral("total_tokens")).toDouble()))
                              .arg(qint64(totals.value(QStringLiteral("requests")).toDouble())));
    // Rebuilding is done with signals blocked and leaves no row selected. Selecting row 0
    // afterwards fires onSkillRowChanged, which fills the form.
    rebuildSkillList();
    if (m_skillList->count() > 0)
        m_skillList->setCurrentRow(0);
    updatePlanningNote();
    updateUnreadableKeysNote();
}

// True when encrypted text is stored but decrypting it yields nothing. A model that never had a
// key has an empty apiKeyEnc and does not count, nor does one that uses the login key.
bool AiAgentSettingsDialog::keyUnreadable(const AiModelConfig &model)
{
    return !model.useLoginKey && !model.apiKeyEnc.isEmpty() && model.apiKey().isEmpty();
}

// Goes through all models again on each call. commitModelEdits calls it, so a name leaves the note
// as soon as its key has been entered again, and the note hides when no name is left.
void AiAgentSettingsDialog::updateUnreadableKeysNote()
{
    QStringList names;
    for (const AiModelConfig &m : qAsConst(m_models)) {
        if (keyUnreadable(m))
            names.append(QStringLiteral("\"%1\"").arg(m.name));
    }
    if (names.isEmpty()) {
        m_unreadableKeysNote->hide();
        return;
    }
    // A problem with the key file itself is the more exact reason. Without one, the text falls
    // back to a key from another machine or key file.
    const QString trouble = CredentialCipher::keyFileTrouble();
    const QString why = trouble.isEmpty()
        ? tr("they were stored on another machine or under another key file")
        : trouble;
    // Both values go into one arg call, which fills the places in a single pass. A model name that
    // itself contains "%2" is therefore shown as typed and not replaced by the reason.
    m_unreadableKeysNote->setText(
        tr("The stored API keys of %1 cannot be read here (%2). Enter them again.").arg(names.join(QStringLiteral(", ")), why));
    m_unreadableKeysNote->show();
}

// Refills the combo and keeps the choice by id, since indexes shift when a model is removed. With
// models A, B, C and C active, removing A moves C from index 2 to 1 and it stays chosen. If the
// chosen model is gone, the combo ends on its first entry.
void AiAgentSettingsDialog::rebuildActiveModelCombo()
{
    const QString current = m_activeCombo->currentData().toString();
    // Clearing and refilling change the current index several times. Unblocked, each change would
    // move the list row through the combo's handler. Since that handler does not run, a caller
    // that may have changed the choice must update the planning note itself.
    const QSignalBlocker block(m_activeCombo);
    m_activeCombo->clear();
    for (const AiModelConfig &m : qAsConst(m_models))
        m_activeCombo->addItem(m.name, m.id);
    const int index = m_activeCombo->findData(current);
    if (index >= 0)
        m_activeCombo->setCurrentIndex(index);
}

// The placeholder for an empty name exists just in the list; the stored name stays empty. The list
// has no current row afterwards, so the caller selects one.
void AiAgentSettingsDialog::rebuildSkillList()
{
    const QSignalBlocker block(m_skillList);
    m_skillList->clear();
    for (const AiSkillEntry &s : qAsConst(m_skills))
        m_skillList->addItem(s.name.isEmpty() ? tr("(unnamed)") : s.name);
}

// Falls back to the first row for an unknown id, so a filled list ends up with a selection. Unless
// the list's signals are blocked, a changed row also commits the old form and shows the new model.
void AiAgentSettingsDialog::selectModelById(const QString &id)
{
    for (int row = 0; row < m_modelList->count(); ++row) {
        if (m_modelList->item(row)->data(Qt::UserRole).toString() == id) {
            m_modelList->setCurrentRow(row);
            return;
        }
    }
    if (m_modelList->count() > 0)
        m_modelList->setCurrentRow(0);
}

// The commit must come first, while m_currentModel still names the row being left. Going from row
// 0 to row 2 writes the form to m_models[0], then sets the index to 2 and shows that entry. The
// commit's result is not used: a refused key has already been reported and the row changes anyway.
void AiAgentSettingsDialog::showCurrentModel()
{
    commitModelEdits();
    m_currentModel = m_modelList->currentRow();
    if (m_currentModel >= 0 && m_currentModel < m_models.size())
        showModel(m_models.at(m_currentModel));
}

void AiAgentSettingsDialog::showModel(const AiModelConfig &model)
{
    {
        // Without the blockers, filling the name field would run onDisplayNameEdited as if the
        // user had typed.
        const QSignalBlocker b1(m_nameEdit), b2(m_baseUrlEdit), b3(m_modelIdEdit), b4(m_apiKeyEdit), b5(m_temperature),
            b6(m_topP);
        m_nameEdit->setText(model.name);
        m_baseUrlEdit->setText(model.baseUrl);
        m_modelIdEdit->setText(model.modelId);
        m_testStatus->clear();
        // For a model on the login key the field is emptied and disabled. commitModelEdits reads a
        // disabled field as no typed key, so the login key does not end up stored in the model.
        if (model.useLoginKey) {
            m_apiKeyEdit->clear();
            m_apiKeyEdit->setPlaceholderText(tr("Using login API Key"));
            m_apiKeyEdit->setEnabled(false);
        } else {
            m_apiKeyEdit->setEnabled(true);
            // The hint shows because an unreadable key decrypts to empty text and leaves the field
            // blank.
            m_apiKeyEdit->setPlaceholderText(keyUnreadable(model) ? tr("The stored key cannot be read: enter it again")
                                                                  : QString());
            // The decrypted key goes into the field, so a later commit can compare the two and
            // leave an untouched key as it is stored.
            m_apiKeyEdit->setText(model.apiKey());
        }
        // A negative temperature or Top P means the model has no value of its own, and the default
        // of its model family is shown. A stored -1 thus appears as the default, and the next
        // commit stores that number for a model that is not built in.
        const bool thinking = isDeepSeekFamilyModel(model.modelId);
        m_temperature->setValue(model.temperature >= 0.0 ? model.temperature
                                                         : (thinking ? deepSeekTemperature() : defaultTemperature()));
        m_topP->setValue(model.topP >= 0.0 ? model.topP : (thinking ? deepSeekTopP() : defaultTopP()));
    }
    // Built-in models are shown but cannot be edited here. The key field is missing from this list
    // because its state was set above from useLoginKey.
    for (QWidget *field : {static_cast<QWidget *>(m_nameEdit), static_cast<QWidget *>(m_baseUrlEdit),
                           static_cast<QWidget *>(m_modelIdEdit), static_cast<QWidget *>(m_temperature),
                           static_cast<QWidget *>(m_topP)})
        field->setEnabled(!model.builtin);
    // A test of another model may still be running and have the button disabled. Pressing it now
    // is fine, since onTestConnection drops the earlier test before starting one.
    m_testButton->setEnabled(true);
}

// Reads just what the form shows. The id, the flags, the auxiliary model and the key are not set
// here; commitModelEdits adds them from the stored entry.
AiModelConfig AiAgentSettingsDialog::readModelForm() const
{
    AiModelConfig m;
    m.name = m_nameEdit->text().trimmed();
    m.baseUrl = m_baseUrlEdit->text().trimmed();
    m.modelId = m_modelIdEdit->text().trimmed();
    m.temperature = m_temperature->value();
    m.topP = m_topP->value();
    return m;
}

// Writes the form back to the entry at m_currentModel and updates its row. False means the typed
// key held a control character; the other edits are stored even then. With no current model there
// is nothing to commit, which counts as success.
bool AiAgentSettingsDialog::commitModelEdits()
{
    if (m_currentModel < 0 || m_currentModel >= m_models.size())
        return true;
    const AiModelConfig &stored = m_models.at(m_currentModel);
    // The form's values are completed with what it does not show. Losing the id would cut the
    // entry off from its list row and combo entry, and losing auxModelId would undo part of the
    // Qwen preset.
    AiModelConfig m = readModelForm();
    m.id = stored.id;
    m.builtin = stored.builtin;
    m.useLoginKey = stored.useLoginKey;
    m.auxModelId = stored.auxModelId;
    // The boxes may show a family default in place of a negative "not set" value. Taking the
    // stored numbers keeps a built-in model from turning that default into a fixed value.
    if (stored.builtin) {
        m.temperature = stored.temperature;
        m.topP = stored.topP;
    }
    // An emptied field keeps the stored key.
    const QString typed = m_apiKeyEdit->isEnabled() ? m_apiKeyEdit->text().trimmed() : QString();
    bool keyTaken = true;
    if (!m.useLoginKey) {
        // The stored key is carried over first and replaced only by a typed key that differs from
        // it, so changing just the name does not encrypt the key anew. For an unreadable key
        // apiKey() is empty, so whatever is typed counts as new.
        m.apiKeyEnc = stored.apiKeyEnc;
        m.apiKeyVersion = stored.apiKeyVersion;
        if (!typed.isEmpty() && typed != stored.apiKey()) {
            if (!CredentialCipher::isCredentialText(typed.toUtf8())) {
                keyTaken = false;
                ModernMessageBox::warning(this, tr("AI Settings"),
                                          tr("The API key of \"%1\" holds a control character (a tab, a line break or "
                                             "another invisible character), which no API key has, so it was not "
                                             "stored. Enter the key again.")
                                              .arg(m.name),
                                          QMessageBox::Ok);
            } else if (!m.setApiKey(typed)) {
                // Here the key's text was fine but it could not be protected. The message tells a
                // missing machine id from trouble with the key file. keyTaken stays true, so
                // unlike the case above OK goes on with the other edits.
                const QString text = CredentialCipher::machineIdAvailable()
                    ? tr("The API key of \"%1\" was not stored: %2.").arg(m.name, CredentialCipher::keyFileTrouble())
                    : tr("This machine has no machine id to protect the API key with, so the key of \"%1\" was not "
                         "stored.")
                          .arg(m.name);
                ModernMessageBox::warning(this, tr("AI Settings"), text, QMessageBox::Ok);
            }
        }
    }
    // Assigned once the old entry is no longer needed: stored refers to this same element and
    // would change with it.
    m_models[m_currentModel] = m;
    if (QListWidgetItem *item = m_modelList->item(m_currentModel))
        item->setText(m.name);
    updateUnreadableKeysNote();
    return keyTaken;
}

// Carries the name into the list and the combo while it is being typed. m_models gets it with the
// next commit, so until then the labels can be ahead of the stored entry.
void AiAgentSettingsDialog::onDisplayNameEdited()
{
    if (m_currentModel < 0 || m_currentModel >= m_models.size())
        return;
    const QString name = m_nameEdit->text().trimmed();
    if (QListWidgetItem *item = m_modelList->item(m_currentModel))
        item->setText(name);
    const QSignalBlocker block(m_activeCombo);
    const int index = m_activeCombo->findData(m_models.at(m_currentModel).id);
    if (index >= 0)
        m_activeCombo->setItemText(index, name);
}

// The entry must be in m_models before its row is selected, because the selection shows the entry
// at that index. The combo is rebuilt last and keeps its choice, so a new model does not become
// the active one unless it is the first.
void AiAgentSettingsDialog::addModel(const AiModelConfig &model)
{
    commitModelEdits();
    m_models.append(model);
    auto *item = new QListWidgetItem(model.name, m_modelList);
    item->setData(Qt::UserRole, model.id);
    m_modelList->setCurrentRow(m_modelList->count() - 1);
    rebuildActiveModelCombo();
}

// Starts the entry from the configured service URL and the default sampling values, for the user
// to edit in the form.
void AiAgentSettingsDialog::onAddModel()
{
    AiModelConfig m;
    m.id = newId();
    m.name = tr("New model");
    m.baseUrl = AiServiceSettings::current().openAiBaseUrl;
    m.modelId = platformPlanModelId();
    m.temperature = defaultTemperature();
    m.topP = defaultTopP();
    addModel(m);
}

// Stores the DeepSeek sampling values outright; they come from the same functions showModel falls
// back on for this model family.
void AiAgentSettingsDialog::onDeepSeekPreset()
{
    AiModelConfig m;
    m.id = newId();
    m.name = tr("DeepSeek");
    m.baseUrl = AiServiceSettings::current().deepSeekBaseUrl;
    m.modelId = QStringLiteral("deepseek-chat");
    m.temperature = deepSeekTemperature();
    m.topP = deepSeekTopP();
    addModel(m);
}

void AiAgentSettingsDialog::onQwenPreset()
{
    AiModelConfig m;
    m.id = newId();
    m.name = tr("Qwen");
    m.baseUrl = qwenBaseUrl();
    m.modelId = qwenDefaultModelId();
    // The form has no field for the auxiliary model. It is set here and kept by commitModelEdits.
    m.auxModelId = qwenAuxModelId();
    m.temperature = defaultTemperature();
    m.topP = defaultTopP();
    addModel(m);
}

// Removes the entry from the vector and the list at the same row, so both stay parallel, then
// shows a neighbour. Built-in models are refused.
void AiAgentSettingsDialog::onRemoveModel()
{
    const int row = m_modelList->currentRow();
    if (row < 0 || row >= m_models.size())
        return;
    if (m_models.at(row).builtin) {
        ModernMessageBox::information(this, tr("AI Settings"), tr("Built-in platform models cannot be removed."),
                                      QMessageBox::Ok);
        return;
    }
    // The form's pending edits belong to the removed entry.
    m_currentModel = -1;
    m_models.removeAt(row);
    {
        // takeItem moves the current row, and its signal would show an entry while the two are
        // being changed. It also hands the item over, so it has to be deleted here.
        const QSignalBlocker block(m_modelList);
        delete m_modelList->takeItem(row);
    }
    rebuildActiveModelCombo();
    if (m_modelList->count() > 0) {
        const QSignalBlocker block(m_modelList);
        // Stays on the same row, or moves to the new last one. Of three models, removing row 2
        // leaves two and selects row 1; removing row 0 selects row 0 again, now the former second
        // model.
        m_modelList->setCurrentRow(qMin(row, m_modelList->count() - 1));
    }
    // The selection was made with signals blocked, so the index and the form are set by hand. An
    // empty list gives -1, and later commits then do nothing.
    m_currentModel = m_modelList->currentRow();
    if (m_currentModel >= 0)
        showModel(m_models.at(m_currentModel));
    // If the removed model was the active one, the rebuilt combo has silently moved to its first
    // entry, for which the note may differ.
    updatePlanningNote();
}

// The skill being left is committed under its old index before the index changes. Without a valid
// row both fields are blanked.
void AiAgentSettingsDialog::onSkillRowChanged()
{
    commitSkillEdits();
    m_currentSkill = m_skillList->currentRow();
    const bool valid = m_currentSkill >= 0 && m_currentSkill < m_skills.size();
    m_skillName->setText(valid ? m_skills.at(m_currentSkill).name : QString());
    m_skillContent->setPlainText(valid ? m_skills.at(m_currentSkill).content : QString());
}

// The name is trimmed, while the content is kept as plain text with its blanks and line breaks.
// Nothing is written when no skill is current.
void AiAgentSettingsDialog::commitSkillEdits()
{
    if (m_currentSkill < 0 || m_currentSkill >= m_skills.size())
        return;
    AiSkillEntry &skill = m_skills[m_currentSkill];
    skill.name = m_skillName->text().trimmed();
    skill.content = m_skillContent->toPlainText();
    if (QListWidgetItem *item = m_skillList->item(m_currentSkill))
        item->setText(skill.name.isEmpty() ? tr("(unnamed)") : skill.name);
}

void AiAgentSettingsDialog::onAddSkill()
{
    commitSkillEdits();
    // The entry is appended before its row is selected, because the row change looks it up in
    // m_skills at once.
    m_skills.append({tr("New Skill"), QString()});
    m_skillList->addItem(tr("New Skill"));
    m_skillList->setCurrentRow(m_skillList->count() - 1);
}

void AiAgentSettingsDialog::onRemoveSkill()
{
    const int row = m_skillList->currentRow();
    if (row < 0 || row >= m_skills.size())
        return;
    // Dropping the index discards the form's text. Otherwise the next commit would write the
    // removed skill's text over the one that moves up into its place.
    m_currentSkill = -1;
    m_skills.removeAt(row);
    {
        const QSignalBlocker block(m_skillList);
        delete m_skillList->takeItem(row);
    }
    if (m_skillList->count() > 0) {
        const QSignalBlocker block(m_skillList);
        m_skillList->setCurrentRow(qMin(row, m_skillList->count() - 1));
    }
    m_currentSkill = -1;
    // Called by hand because the selection above was silent. The index of -1 keeps it from
    // committing the old text, and with no skills left it clears the form.
    onSkillRowChanged();
}

// Starts from the typed folder, or from the current one when the field is empty. Cancelling
// returns an empty path and leaves the field alone; the choice takes effect with OK.
void AiAgentSettingsDialog::onBrowseFolder()
{
    const QString start = m_folderEdit->text().trimmed().isEmpty() ? aiChartFolder() : m_folderEdit->text().trimmed();
    const QString chosen = QFileDialog::getExistingDirectory(this, tr("Select AI Chart Folder"), start,
                                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!chosen.isEmpty())
        m_folderEdit->setText(QDir::toNativeSeparators(chosen));
}

void AiAgentSettingsDialog::setTestStatus(const QString &text, const char *color)
{
    m_testStatus->setText(text);
    m_testStatus->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(color)));
}

// Sends one tiny chat request with the values in the form and leaves the answer to onTestFinished.
// Each missing precondition is reported and ends the method before an earlier test is touched.
void AiAgentSettingsDialog::onTestConnection()
{
    // Committing first brings the entry up to date with the form, so the stored key read further
    // down is the current one.
    commitModelEdits();
    if (m_currentModel < 0 || m_currentModel >= m_models.size())
        return;
    const AiModelConfig &entry = m_models.at(m_currentModel);
    const QString baseUrl = m_baseUrlEdit->text().trimmed();
    const QString model = m_modelIdEdit->text().trimmed();
    QString key;
    if (entry.useLoginKey) {
        key = m_loginKey;
        // Checked before the login key, since without a configured platform signing in would not
        // help either.
        if (platformBaseUrl().trimmed().isEmpty()) {
            ModernMessageBox::warning(this, tr("Test connection"),
                                      tr("No cloud platform is configured for this installation, so its models cannot "
                                         "be used. Add a model of your own."),
                                      QMessageBox::Ok);
            return;
        }
        if (key.isEmpty()) {
            ModernMessageBox::warning(this, tr("Test connection"), tr("Platform models require login before testing."),
                                      QMessageBox::Ok);
            return;
        }
    } else {
        // The typed key wins over the stored one, so a key that could not be stored can still be
        // tried. An unreadable stored key yields empty text and ends in the message below.
        key = m_apiKeyEdit->text().trimmed();
        if (key.isEmpty())
            key = entry.apiKey();
    }
    if (baseUrl.isEmpty() || model.isEmpty() || key.isEmpty()) {
        ModernMessageBox::warning(this, tr("Test connection"), tr("Please fill in API base URL, Model ID, and API Key."),
                                  QMessageBox::Ok);
        return;
    }
    // At most one test is kept. Deleting the earlier one keeps its late answer from being taken
    // for the new test's.
    delete m_test;
    m_test = nullptr;
    // The user may select another model while the test runs, so the id is remembered instead of
    // being read from the selection later.
    m_testedModelId = entry.id;
    m_testButton->setEnabled(false);
    setTestStatus(tr("Testing…"), "#666");
    QJsonObject body{{QStringLiteral("model"), model},
                     {QStringLiteral("messages"),
                      QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                             {QStringLiteral("content"), QStringLiteral("ping")}}}},
                     {QStringLiteral("stream"), false}};
    LlmRequestOptions options;
    // One "ping" with an answer of at most eight tokens is enough to prove that the URL, model and
    // key work together, and it costs next to nothing.
    options.maxTokens = 8;
    applyModelRequestOptions(body, baseUrl, model, false, options);
    QNetworkRequest request(QUrl(chatCompletionsUrl(baseUrl)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    // Created at the first test and used again for later ones; as a child of the dialog it goes
    // away with it.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    AgentHttpLimits limits;
    limits.timeoutMs = m_testTimeoutMs;
    // An eight-token answer is small; a larger reply is refused rather than held in memory.
    limits.maxReplyBytes = 1024 * 1024;
    limits.tooLargeText = tr("Reply too large");
    m_test = new AgentHttpExchange(m_network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact),
                                   limits, this);
    connect(m_test, &AgentHttpExchange::finished, this, &AiAgentSettingsDialog::onTestFinished);
}

// Takes the finished exchange, frees the button and turns the reply into one status line. Success
// needs both an accepted reply and a "choices" member, so a web page answering with HTTP 200 is
// reported as a failure.
void AiAgentSettingsDialog::onTestFinished()
{
    AgentHttpExchange *call = m_test;
    // Cleared first, so neither the destructor nor a new test deletes this exchange a second time.
    // It is released with deleteLater because its own signal is still being delivered, and result
    // below refers into it.
    m_test = nullptr;
    if (!call)
        return;
    call->deleteLater();
    m_testButton->setEnabled(true);
    const AgentHttpResult &result = call->result();
    if (result.failure == AgentHttpResult::Failure::TimedOut || result.failure == AgentHttpResult::Failure::Cancelled) {
        setTestStatus(tr("Test cancelled or timed out."), "#c0392b");
        return;
    }
    const QByteArray &data = result.body;
    const int status = result.status;
    const QString errorText = result.ok() ? QString() : result.errorText;
    // A body that is not JSON gives an empty object, so the lookups below find nothing and need no
    // check of their own.
    const QJsonObject object = QJsonDocument::fromJson(data).object();
    if (result.ok() && object.contains(QStringLiteral("choices"))) {
        setTestStatus(tr("Connected (HTTP %1)").arg(status), "#27ae60");
        activateTestedModelWhereNothingServes();
        return;
    }
    // The most telling text wins: the service's own error message, then the transport's, then the
    // first 200 bytes of the body. For an HTML page with HTTP 200 the first two are empty, so the
    // start of the page is shown.
    QString message = object.value(QStringLiteral("error")).toObject().value(QStringLiteral("message")).toString();
    if (message.isEmpty())
        message = errorText;
    if (message.isEmpty() && !data.isEmpty())
        message = QString::fromUtf8(data.left(200));
    setTestStatus(tr("Connection failed (HTTP %1): %2").arg(status).arg(message.isEmpty() ? tr("Unknown error") : message),
                  "#c0392b");
}

// After a successful test, makes the tested model active if nothing else can serve: no platform is
// configured and the active model either uses the login key or has no base URL. A usable model of
// the user's own stays active.
void AiAgentSettingsDialog::activateTestedModelWhereNothingServes()
{
    if (!platformBaseUrl().trimmed().isEmpty())
        return;
    const QString activeId = m_activeCombo->currentData().toString();
    for (const AiModelConfig &m : qAsConst(m_models)) {
        if (m.id == activeId && !m.useLoginKey && !m.baseUrl.trimmed().isEmpty())
            return;
    }
    // The tested model may have been removed while the test ran; then it is not found and the
    // choice stays. Setting the index is not blocked here, so the list row and the planning note
    // follow.
    const int index = m_activeCombo->findData(m_testedModelId);
    if (index >= 0)
        m_activeCombo->setCurrentIndex(index);
}

// The note needs three things: the active model's URL is not the platform's, the user is signed
// in, and a platform is configured. It goes by the URL in m_models, so text still being typed does
// not count.
void AiAgentSettingsDialog::updatePlanningNote()
{
    const QString id = m_activeCombo->currentData().toString();
    bool elsewhere = false;
    for (const AiModelConfig &m : qAsConst(m_models)) {
        if (m.id == id)
            elsewhere = !isPlatformUrl(m.baseUrl);
    }
    m_planningNote->setVisible(elsewhere && !m_loginKey.isEmpty() && !platformBaseUrl().isEmpty());
}

void AiAgentSettingsDialog::onOk()
{
    if (applyToSettings())
        accept();
}

// Commits both forms, passes everything to the settings and saves. False keeps the dialog open.
// Without a settings object there is nothing to store, so OK may close it.
bool AiAgentSettingsDialog::applyToSettings()
{
    if (!m_settings)
        return true;
    // A key with a control character stops OK before the settings are touched, and the focus goes
    // to the field that has to be corrected.
    if (!commitModelEdits()) {
        m_apiKeyEdit->setFocus();
        return false;
    }
    commitSkillEdits();
    // applyAll already stores and saves its five values. The switches, the time-out and the
    // approvals follow through their setters and are covered by the second save.
    bool saved = m_settings->applyAll(m_activeCombo->currentData().toString(), m_models, m_rulesEdit->toPlainText(),
                                      m_skills, m_mcpBox->isChecked());
    m_settings->setSkillsOnDemand(m_skillsOnDemandBox->isChecked());
    m_settings->setLoadProjectRules(m_projectRulesBox->isChecked());
    m_settings->setMcpRequireTrusted(m_trustedBox->isChecked());
    m_settings->setMcpCallTimeoutSec(m_mcpTimeoutBox->value());
    m_settings->setApprovedManifests(m_approvals);
    m_settings->setSemanticAuditEnabled(m_auditBox->isChecked());
    // save() stands on the left so that a failed first save cannot skip it. Both must have worked;
    // otherwise the dialog stays open and OK can be pressed again.
    saved = m_settings->save() && saved;
    if (!saved) {
        ModernMessageBox::warning(this, tr("AI Settings"),
                                  tr("The AI settings could not be saved to %1.")
                                      .arg(QDir::toNativeSeparators(m_settings->filePath())),
                                  QMessageBox::Ok);
        return false;
    }
    // Reached only after the settings were saved. The parameter is written just for a real change;
    // on Windows "D:/ai" and "D:\ai" compare as equal because both sides use native separators.
    const QString folder = QDir::toNativeSeparators(m_folderEdit->text().trimmed());
    if (folder != aiFolderParameter())
        (void)Global::instance()->params.setValue(QStringLiteral("AI_CHART_FOLDER"), folder);
    return true;
}

// Reads the manifests from disk again on each call and compares them with m_approvals. It needs
// m_settings; without one the list stays empty, so Approve and Revoke find no item and return
// before calling it. Clearing deletes the items, so pointers to them are invalid afterwards.
void AiAgentSettingsDialog::rebuildManifestList()
{
    m_manifestList->clear();
    const QDir folder(QDir(m_settings->dataDir()).filePath(McpManifest::folderName()));
    for (const QString &file : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const McpManifest manifest = McpManifest::read(folder.filePath(file), false, {});
        QString state;
        if (manifest.digest().isEmpty()) {
            state = tr("Unreadable (%1)").arg(manifest.skipReason());
        } else {
            // Approval goes by content: a renamed file with the same digest stays approved. The
            // file name serves to explain a mismatch. If a.json was approved with digest D1 and
            // now has D2, it shows as changed since approval; a file with neither match was not
            // approved.
            bool approved = false;
            bool approvedBefore = false;
            for (const AiManifestApproval &approval : qAsConst(m_approvals)) {
                approved = approved || approval.sha256 == manifest.digest();
                approvedBefore = approvedBefore || approval.file == file;
            }
            state = approved ? tr("Approved") : approvedBefore ? tr("Changed since approval") : tr("Not approved");
        }
        auto *item = new QTreeWidgetItem(m_manifestList, {file, manifest.pluginId(), state});
        // The digest and the launch text stay with the row, so approving uses the manifest as it
        // was listed and not a version changed on disk since then.
        item->setData(0, Qt::UserRole, manifest.digest());
        item->setData(0, Qt::UserRole + 1, manifest.launchText());
        item->setToolTip(0, manifest.launchText());
    }
}

// Removes approvals that match the file name or the digest. The name catches an older approval of
// a changed or unreadable manifest, and the digest one given under another file name. The settings
// learn of it with OK.
void AiAgentSettingsDialog::onRevokeManifest()
{
    const QTreeWidgetItem *item = m_manifestList->currentItem();
    if (!item)
        return;
    // Copied out of the item, because rebuilding the list deletes it.
    const QString file = item->text(0);
    const QString digest = item->data(0, Qt::UserRole).toString();
    m_approvals.erase(std::remove_if(m_approvals.begin(), m_approvals.end(),
                                     [&](const AiManifestApproval &a) { return a.file == file || a.sha256 == digest; }),
                      m_approvals.end());
    rebuildManifestList();
}

// Shows what the plug-in would run or call and records the approval after an explicit Yes. A
// manifest without a digest could not be read and cannot be approved.
void AiAgentSettingsDialog::onApproveManifest()
{
    const QTreeWidgetItem *item = m_manifestList->currentItem();
    if (!item || item->data(0, Qt::UserRole).toString().isEmpty())
        return;
    // Taken by value before the question: onRevokeManifest below rebuilds the list and deletes the
    // item these texts come from.
    const AiManifestApproval approval{item->text(0), item->data(0, Qt::UserRole).toString()};
    const QString launch = item->data(0, Qt::UserRole + 1).toString();
    const QString what = launch.isEmpty() ? tr("The manifest names nothing this IDE can start or call.")
                                          : tr("Whenever the assistant calls one of its tools, the IDE runs or calls:\n\n%1")
                                                .arg(launch);
    // One arg call fills all four places in a single pass, so a "%4" inside the launch text or
    // plug-in name is shown literally and cannot pull in another value.
    const QString text = tr("Approve the MCP plug-in \"%1\" of %2?\n\n%3\n\nSHA-256 of the manifest: %4\n\nA change "
                            "to the manifest needs a new approval.")
                             .arg(item->text(1), item->text(0), what, approval.sha256);
    // No is the default button, so pressing Enter without reading does not approve.
    if (ModernMessageBox::question(this, tr("Approve MCP plug-in"), text, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // Removes earlier approvals of the same file or digest first, so approving twice leaves one
    // entry and an outdated digest of this file does not stay accepted.
    onRevokeManifest();
    m_approvals.append(approval);
    // The list was last rebuilt while the approval was missing; this second rebuild shows the new
    // state.
    rebuildManifestList();
}
