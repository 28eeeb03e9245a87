/*
 * Keeps the AI agent's settings in memory and stores them as one JSON file in the data folder.
 * load() starts from the defaults and lays the file's values over them, while save() writes the
 * whole state and then makes the other live objects on the same file read it again. The small
 * setters only change memory and signal, so their caller has to call save(); applyAll,
 * acceptProjectRules and keepModelsInUse save by themselves. Requests start from activeModel(),
 * from which the addresses, keys and model ids for main and planning calls are worked out.
 */
#include "AiAgentSettings.h"

#include <agent/context/rules/ProjectRules.h>
#include <agent/llm/LlmModels.h>
#include <foundation/files/FileBytes.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <utility>

namespace {

// This id is stored in settings files. Under another value, an entry saved as "platform_default"
// would count as an ordinary model and load() would put a second preset beside it.
const QString platformId = QStringLiteral("platform_default");
// Both approval lists use the same struct and differ in the JSON key of the name, so for project
// rules the struct's file member holds a folder key.
const QString fileKey = QStringLiteral("file");
const QString folderKey = QStringLiteral("folder");

// Approvals by digest, each naming what it approves under nameKey.
QList<AiManifestApproval> readApprovals(const QJsonArray &array, const QString &nameKey)
{
    // The digest is trimmed and lowered because later comparisons are exact: " AB12 " is kept as
    // "ab12". An entry without a digest, or one that is not an object, is dropped; a missing name
    // is kept as empty.
    QList<AiManifestApproval> approvals;
    for (const QJsonValue &value : array) {
        const QJsonObject approval = value.toObject();
        const QString digest = approval.value(QStringLiteral("sha256")).toString().trimmed().toLower();
        if (!digest.isEmpty())
            approvals.append({approval.value(nameKey).toString().trimmed(), digest});
    }
    return approvals;
}

// nameKey has to be the one readApprovals is given for the same list, or the names come back
// empty.
QJsonArray writeApprovals(const QList<AiManifestApproval> &approvals, const QString &nameKey)
{
    QJsonArray array;
    for (const AiManifestApproval &a : approvals)
        array.append(QJsonObject{{nameKey, a.file}, {QStringLiteral("sha256"), a.sha256}});
    return array;
}

const QString qwenId = QStringLiteral("qwen_default");

// A negative number stands for "not set". A temperature stored as the text "0.7" gives -1.0, and
// writeModel then leaves the field out.
double numberOr(const QJsonValue &value)
{
    return value.isDouble() ? value.toDouble() : -1.0;
}

AiModelConfig readModel(const QJsonObject &o)
{
    AiModelConfig m;
    m.id = o.value(QStringLiteral("id")).toString().trimmed();
    m.name = o.value(QStringLiteral("name")).toString().trimmed();
    m.baseUrl = o.value(QStringLiteral("base_url")).toString().trimmed();
    m.modelId = o.value(QStringLiteral("model_id")).toString().trimmed();
    m.auxModelId = o.value(QStringLiteral("aux_model_id")).toString().trimmed();
    m.apiKeyEnc = o.value(QStringLiteral("api_key_enc")).toString().trimmed();
    // Anything but 2 counts as version 1, including a missing field; writeModel relies on this
    // when it omits the version.
    m.apiKeyVersion = o.value(QStringLiteral("api_key_ver")).toInt(1) == 2 ? 2 : 1;
    m.builtin = o.value(QStringLiteral("builtin")).toBool();
    m.useLoginKey = o.value(QStringLiteral("use_login_key")).toBool();
    // Tested for presence first, so that an absent field keeps the default of AiModelConfig.
    if (o.contains(QStringLiteral("temperature")))
        m.temperature = numberOr(o.value(QStringLiteral("temperature")));
    if (o.contains(QStringLiteral("top_p")))
        m.topP = numberOr(o.value(QStringLiteral("top_p")));
    return m;
}

QJsonObject writeModel(const AiModelConfig &m)
{
    QJsonObject o{{QStringLiteral("id"), m.id},
                  {QStringLiteral("name"), m.name},
                  {QStringLiteral("base_url"), m.baseUrl},
                  {QStringLiteral("model_id"), m.modelId},
                  {QStringLiteral("api_key_enc"), m.apiKeyEnc},
                  {QStringLiteral("builtin"), m.builtin},
                  {QStringLiteral("use_login_key"), m.useLoginKey}};
    if (!m.apiKeyEnc.isEmpty() && m.apiKeyVersion == 2)
        o.insert(QStringLiteral("api_key_ver"), 2);
    if (!m.auxModelId.isEmpty())
        o.insert(QStringLiteral("aux_model_id"), m.auxModelId);
    // Zero is a real setting and is written; only negative values are left out.
    if (m.temperature >= 0.0)
        o.insert(QStringLiteral("temperature"), m.temperature);
    if (m.topP >= 0.0)
        o.insert(QStringLiteral("top_p"), m.topP);
    return o;
}

// The list is created on first use, so it exists before the first settings object registers,
// whatever the order of static initialisation.
QList<AiAgentSettings *> &liveSettings()
{
    static QList<AiAgentSettings *> all;
    return all;
}

// Different spellings of one path give one key, such as /data/./a.json and /data/a.json. Symbolic
// links are not followed, so a file reached through a link counts as another one.
QString sameFileKey(const QString &path)
{
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool hasId(const QList<AiModelConfig> &models, const QString &id)
{
    for (const AiModelConfig &m : models) {
        if (m.id == id)
            return true;
    }
    return false;
}

} // namespace

// Nothing is read from disk here: the object holds the defaults until load() is called.
AiAgentSettings::AiAgentSettings(QObject *parent)
    : QObject(parent)
{
    resetToDefaults();
    liveSettings().append(this);
}

// Leaving the list lets reloadOthersOfTheFile notice an object deleted while it is still going
// round.
AiAgentSettings::~AiAgentSettings()
{
    liveSettings().removeAll(this);
}

// No key is stored in this preset; useLoginKey makes resolveActiveEndpoint take the account's key
// at the time of the request.
AiModelConfig AiAgentSettings::platformPreset()
{
    AiModelConfig m;
    m.id = platformId;
    m.name = tr("Platform default");
    m.baseUrl = platformBaseUrl();
    m.modelId = QStringLiteral("kestrel-code");
    m.auxModelId = platformPlanModelId();
    m.builtin = true;
    m.useLoginKey = true;
    return m;
}

// An ordinary entry with a key of its own, not a builtin one. load() adds it again when it is
// missing from the stored models, but does not correct its fields.
AiModelConfig AiAgentSettings::qwenPreset()
{
    AiModelConfig m;
    m.id = qwenId;
    m.name = tr("Qwen default");
    m.baseUrl = qwenBaseUrl();
    m.modelId = qwenDefaultModelId();
    m.auxModelId = qwenAuxModelId();
    return m;
}

// An empty result means that no data folder is set; load(), save() and the reload of other objects
// then do nothing.
QString AiAgentSettings::filePath() const
{
    return m_dataDir.isEmpty() ? QString() : QDir(m_dataDir).filePath(fileName());
}

// load() runs this first, so a new setting needs its default here too, or a reload would keep the
// old value when the file lacks the key. No signal is sent.
void AiAgentSettings::resetToDefaults()
{
    m_activeModelId = platformId;
    m_customRules.clear();
    m_skills.clear();
    m_mcpPluginsEnabled = false;
    m_skillsOnDemand = true;
    m_loadProjectRules = true;
    // A plug-in's manifest names a command that runs on this machine: only what the user approved runs.
    m_mcpRequireTrusted = true;
    m_mcpTrustOffChosen = false;
    m_sendDistilledUserText = false;
    m_semanticAuditEnabled = false;
    m_mcpCallTimeoutSec = 120;
    m_approvedManifests.clear();
    m_acceptedProjectRules.clear();
    m_models = {platformPreset(), qwenPreset()};
}

void AiAgentSettings::load()
{
    // An absent or unreadable file, or one that is not a JSON object, therefore leaves plain
    // defaults and not a mix with earlier values.
    resetToDefaults();
    if (m_dataDir.isEmpty())
        return;
    QByteArray bytes;
    if (!readFileBytes(filePath(), bytes))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    if (!doc.isObject())
        return;
    const QJsonObject root = doc.object();
    // An id that matches no model is kept as it is; activeModel() then falls back to the first
    // entry.
    const QString active = root.value(QStringLiteral("active_model_id")).toString().trimmed();
    if (!active.isEmpty())
        m_activeModelId = active;
    m_customRules = root.value(QStringLiteral("custom_rules")).toString();
    const std::pair<const char *, bool *> switches[] = {
        {"mcp_plugins_enabled", &m_mcpPluginsEnabled},         {"skills_on_demand", &m_skillsOnDemand},
        {"load_project_rules", &m_loadProjectRules},           {"mcp_require_trusted", &m_mcpRequireTrusted},
        {"send_distilled_user_text", &m_sendDistilledUserText}, {"semantic_audit_enabled", &m_semanticAuditEnabled}};
    // An absent key keeps the default, which matters for switches that start as true. A key that
    // is present but not a boolean reads as false.
    for (const auto &entry : switches) {
        if (root.contains(QLatin1String(entry.first)))
            *entry.second = root.value(QLatin1String(entry.first)).toBool();
    }
    // Older versions wrote "mcp_require_trusted": false into every file as their default; only a switch-off
    // the user made (marked beside it) keeps unapproved manifests running.
    m_mcpTrustOffChosen = root.value(QStringLiteral("mcp_trust_off_chosen")).toBool();
    // This has to follow the loop above, because it overrides what was read there: false without
    // the mark becomes true, false with the mark stays false.
    if (!m_mcpTrustOffChosen)
        m_mcpRequireTrusted = true;
    if (root.value(QStringLiteral("mcp_call_timeout_sec")).isDouble())
        m_mcpCallTimeoutSec = qBound(minimumMcpCallTimeoutSec, root.value(QStringLiteral("mcp_call_timeout_sec")).toInt(),
                                     maximumMcpCallTimeoutSec);
    bool rewrite = false;
    const QJsonArray models = root.value(QStringLiteral("models")).toArray();
    // With no stored models, the two presets from resetToDefaults() stay in place.
    if (!models.isEmpty()) {
        QList<AiModelConfig> list;
        for (const QJsonValue &value : models) {
            if (value.isObject())
                list.append(readModel(value.toObject()));
        }
        // A key under the earlier, machine-only key is enciphered again at once, by the save that upgrades every
        // key; an older scramble waits for the next save, as it always did.
        rewrite = std::any_of(list.cbegin(), list.cend(), [](const AiModelConfig &m) { return m.keyUnderEarlierKey(); });
        // The platform entry goes to the front, where activeModel() finds its fallback, and the
        // other preset to the end: a file with only model A yields platform, A, Qwen.
        if (!hasId(list, platformId))
            list.prepend(platformPreset());
        if (!hasId(list, qwenId))
            list.append(qwenPreset());
        // The platform entry's flags and address are fixed by the program and not by the file,
        // since the login key is sent with it. A differing address is also corrected on disk;
        // filled-in model ids alone cause no write and reach the file with the next save.
        for (AiModelConfig &m : list) {
            if (m.id != platformId)
                continue;
            m.builtin = true;
            m.useLoginKey = true;
            if (m.baseUrl.trimmed() != platformBaseUrl()) {
                m.baseUrl = platformBaseUrl();
                rewrite = true;
            }
            if (m.modelId.trimmed().isEmpty())
                m.modelId = QStringLiteral("kestrel-code");
            if (m.auxModelId.trimmed().isEmpty())
                m.auxModelId = platformPlanModelId();
            break;
        }
        m_models = list;
    }
    for (const QJsonValue &value : root.value(QStringLiteral("skills")).toArray()) {
        if (value.isObject())
            m_skills.append({value.toObject().value(QStringLiteral("name")).toString().trimmed(),
                             value.toObject().value(QStringLiteral("content")).toString()});
    }
    m_approvedManifests = readApprovals(root.value(QStringLiteral("mcp_approved_manifests")).toArray(), fileKey);
    m_acceptedProjectRules = readApprovals(root.value(QStringLiteral("project_rules_accepted")).toArray(), folderKey);
    // This must stay the last step: save() writes every setting, so saving before the skills and
    // approvals are read would erase them from the file. A failed write is tolerated, as the
    // values in memory are already right.
    if (rewrite)
        (void)save();
}

// Returns false when there is no folder, when it cannot be closed to others, or when writing
// fails. This object's own settingsChanged is left to the caller.
bool AiAgentSettings::save()
{
    // API keys are in the file: it and its folder are closed to others.
    if (m_dataDir.isEmpty() || !makeOwnerOnlyFolder(m_dataDir))
        return false;
    QJsonArray models, skills;
    // Taken by non-const reference so that the upgraded key stays in memory as well as going into
    // the file.
    for (AiModelConfig &m : m_models) {
        m.upgradeKeyProtection();
        models.append(writeModel(m));
    }
    for (const AiSkillEntry &s : qAsConst(m_skills))
        skills.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("content"), s.content}});
    // The object is built anew, so keys that are not listed here vanish from the file; a new
    // setting must be added both here and in load(). The trust-off mark is written as true only
    // while the switch is off, so turning it on again clears the mark on disk.
    const QJsonObject root{{QStringLiteral("active_model_id"), m_activeModelId},
                           {QStringLiteral("custom_rules"), m_customRules},
                           {QStringLiteral("mcp_plugins_enabled"), m_mcpPluginsEnabled},
                           {QStringLiteral("skills_on_demand"), m_skillsOnDemand},
                           {QStringLiteral("load_project_rules"), m_loadProjectRules},
                           {QStringLiteral("mcp_require_trusted"), m_mcpRequireTrusted},
                           {QStringLiteral("mcp_trust_off_chosen"), !m_mcpRequireTrusted && m_mcpTrustOffChosen},
                           {QStringLiteral("send_distilled_user_text"), m_sendDistilledUserText},
                           {QStringLiteral("semantic_audit_enabled"), m_semanticAuditEnabled},
                           {QStringLiteral("mcp_call_timeout_sec"), m_mcpCallTimeoutSec},
                           {QStringLiteral("models"), models},
                           {QStringLiteral("skills"), skills},
                           {QStringLiteral("mcp_approved_manifests"), writeApprovals(m_approvedManifests, fileKey)},
                           {QStringLiteral("project_rules_accepted"), writeApprovals(m_acceptedProjectRules, folderKey)}};
    // The others read from disk, so they are told only after the write has succeeded.
    if (!writeOwnerOnlyFileBytes(filePath(), QJsonDocument(root).toJson(QJsonDocument::Indented)))
        return false;
    reloadOthersOfTheFile();
    return true;
}

// Each other live object on this file is loaded afresh and then signals. Changes it held without
// saving are lost.
void AiAgentSettings::reloadOthersOfTheFile() const
{
    // A listener that saves in turn tells nobody again: the others are being told already.
    static bool telling = false;
    const QString key = sameFileKey(filePath());
    if (telling || key.isEmpty())
        return;
    telling = true;
    // A copy is walked because listeners may create or delete settings objects and so alter the
    // live list. The copy can hold dead pointers, which is why membership is tested before the
    // object's path is asked for.
    const QList<AiAgentSettings *> others = liveSettings();
    for (AiAgentSettings *other : others) {
        // A listener may delete a settings object (a chat window closing).
        if (other == this || !liveSettings().contains(other) || sameFileKey(other->filePath()) != key)
            continue;
        other->load();
        emit other->settingsChanged();
    }
    telling = false;
}

// The values take effect in memory and are signalled even when saving fails; the result tells only
// whether they reached the file.
bool AiAgentSettings::applyAll(const QString &activeModelId, const QList<AiModelConfig> &models,
                               const QString &customRules, const QList<AiSkillEntry> &skills, bool mcpPluginsEnabled)
{
    m_activeModelId = activeModelId.trimmed().isEmpty() ? platformId : activeModelId.trimmed();
    m_models = models;
    m_customRules = customRules;
    m_skills = skills;
    m_mcpPluginsEnabled = mcpPluginsEnabled;
    const bool saved = save();
    emit settingsChanged();
    return saved;
}

// Nothing is signalled when the value stays the same, so a listener that sets the same value again
// starts no loop.
void AiAgentSettings::setSwitch(bool &member, bool on)
{
    if (member == on)
        return;
    member = on;
    emit settingsChanged();
}

void AiAgentSettings::setSkillsOnDemand(bool on) { setSwitch(m_skillsOnDemand, on); }
void AiAgentSettings::setLoadProjectRules(bool on) { setSwitch(m_loadProjectRules, on); }
void AiAgentSettings::setMcpRequireTrusted(bool on)
{
    // The mark is set before setSwitch, which changes the member tested here and signals at once.
    // Only a change from on to off sets it; without it, the next load() would turn the requirement
    // back on.
    if (!on && m_mcpRequireTrusted)
        m_mcpTrustOffChosen = true;
    setSwitch(m_mcpRequireTrusted, on);
}
void AiAgentSettings::setSemanticAuditEnabled(bool on) { setSwitch(m_semanticAuditEnabled, on); }

void AiAgentSettings::setMcpCallTimeoutSec(int seconds)
{
    // Bounded before comparing: when the maximum is already held, asking for more changes nothing
    // and sends no signal.
    const int bounded = qBound(minimumMcpCallTimeoutSec, seconds, maximumMcpCallTimeoutSec);
    if (bounded == m_mcpCallTimeoutSec)
        return;
    m_mcpCallTimeoutSec = bounded;
    emit settingsChanged();
}

void AiAgentSettings::setApprovedManifests(const QList<AiManifestApproval> &approvals)
{
    // The lists are compared in order, so the same approvals in another order count as a change.
    if (m_approvedManifests == approvals)
        return;
    m_approvedManifests = approvals;
    emit settingsChanged();
}

// Each folder keeps one accepted digest: after a1, accepting b2 for the same folder makes a1
// unaccepted. A blank digest or an empty folder key is refused before anything changes.
bool AiAgentSettings::acceptProjectRules(const QString &folder, const QString &digest)
{
    const QString key = projectRulesFolderKey(folder);
    if (key.isEmpty() || digest.trimmed().isEmpty())
        return false;
    QList<AiManifestApproval> accepted;
    for (const AiManifestApproval &entry : qAsConst(m_acceptedProjectRules)) {
        if (entry.file != key)
            accepted.append(entry);
    }
    accepted.append({key, digest.trimmed().toLower()});
    // An acceptance that is not kept is none: the rules stay unused.
    const QList<AiManifestApproval> before = std::exchange(m_acceptedProjectRules, accepted);
    // save() writes the member, so the new list has to be in place before the call. On failure the
    // old list returns and no signal is sent.
    if (!save()) {
        m_acceptedProjectRules = before;
        return false;
    }
    emit settingsChanged();
    return true;
}

// Folder and digest must both match, so a new digest for a known folder needs its own acceptance.
// The normalising here must stay the same as in acceptProjectRules.
bool AiAgentSettings::projectRulesAccepted(const QString &folder, const QString &digest) const
{
    const AiManifestApproval wanted{projectRulesFolderKey(folder), digest.trimmed().toLower()};
    return !wanted.file.isEmpty() && !wanted.sha256.isEmpty() && m_acceptedProjectRules.contains(wanted);
}

QStringList AiAgentSettings::approvedManifestDigests() const
{
    QStringList digests;
    for (const AiManifestApproval &approval : m_approvedManifests)
        digests.append(approval.sha256);
    return digests;
}

// Falls back to the first model when the active id is unknown, and gives null only for an empty
// list. The pointer leads into m_models, so it must not be kept across load(), applyAll() or
// keepModelsInUse().
const AiModelConfig *AiAgentSettings::activeModel() const
{
    for (const AiModelConfig &m : m_models) {
        if (m.id == m_activeModelId)
            return &m;
    }
    return m_models.isEmpty() ? nullptr : &m_models.first();
}

// Without any model the endpoint comes back as constructed. Otherwise the main request uses the
// active model, and the planning request is placed by address and login: a platform model serves
// both, another model with a login plans on the platform, and one without a login plans at its own
// address.
AiModelEndpoint AiAgentSettings::resolveActiveEndpoint(const QString &loginKey) const
{
    AiModelEndpoint endpoint;
    const AiModelConfig *m = activeModel();
    if (!m)
        return endpoint;
    endpoint.baseUrl = m->baseUrl;
    endpoint.modelId = m->modelId;
    endpoint.temperature = m->temperature;
    endpoint.topP = m->topP;
    const QString login = loginKey.trimmed();
    // The account's key belongs to the cloud platform and goes nowhere else.
    if (m->useLoginKey)
        endpoint.apiKey = isPlatformUrl(m->baseUrl) ? login : QString();
    else
        endpoint.apiKey = m->apiKey();
    // Holds for both platform cases; only the last branch replaces it and looks at the model's own
    // auxModelId.
    endpoint.auxModelId = platformPlanModelId();
    if (isPlatformUrl(m->baseUrl)) {
        endpoint.auxBaseUrl = m->baseUrl;
        endpoint.auxApiKey = endpoint.apiKey;
    } else if (!login.isEmpty() && !platformBaseUrl().isEmpty()) {
        endpoint.auxBaseUrl = platformBaseUrl();
        endpoint.auxApiKey = login;
    } else {
        // Without an account the planning requests stay with the main
        // endpoint and its own key, under a model of that provider.
        endpoint.auxBaseUrl = m->baseUrl;
        endpoint.auxApiKey = endpoint.apiKey;
        // When no planning model is known for this provider, the main model does the planning too.
        const QString aux = auxModelFor(m->baseUrl, m->auxModelId);
        endpoint.auxModelId = aux.isEmpty() ? m->modelId : aux;
    }
    return endpoint;
}

bool AiAgentSettings::activeModelHasBaseUrl() const
{
    const AiModelConfig *m = activeModel();
    return m && !m->baseUrl.trimmed().isEmpty();
}

// Brings back models that the current list lacks and makes the earlier active one active again.
// With A active earlier and only platform and Qwen now, the list becomes platform, Qwen, A, with A
// active. Builtin entries and the platform one are passed over.
void AiAgentSettings::keepModelsInUse(const QList<AiModelConfig> &earlierModels, const QString &earlierActiveId)
{
    bool changed = false;
    for (const AiModelConfig &earlier : earlierModels) {
        if (earlier.builtin || earlier.id == platformId || hasId(m_models, earlier.id))
            continue;
        m_models.append(earlier);
        changed = true;
    }
    // Runs after the first loop, so the id made active here is already in m_models. A model
    // without an address is not made active.
    for (const AiModelConfig &earlier : earlierModels) {
        if (earlier.id != earlierActiveId || earlier.builtin || earlier.id == platformId
            || earlier.baseUrl.trimmed().isEmpty())
            continue;
        if (m_activeModelId != earlier.id) {
            m_activeModelId = earlier.id;
            changed = true;
        }
    }
    // The signal goes out even if saving fails, because the list in memory has changed.
    if (changed) {
        (void)save();
        emit settingsChanged();
    }
}

// Repeats the condition of the middle planning branch in resolveActiveEndpoint; the two have to
// change together, or this answer would no longer match where the requests go.
bool AiAgentSettings::planningGoesToPlatform(const QString &loginKey) const
{
    const AiModelConfig *m = activeModel();
    return m && !isPlatformUrl(m->baseUrl) && !loginKey.trimmed().isEmpty() && !platformBaseUrl().isEmpty();
}
