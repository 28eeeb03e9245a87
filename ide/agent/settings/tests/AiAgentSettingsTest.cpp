/*
 * Checks how AiAgentSettings loads, repairs, saves and resolves model settings, mostly by writing
 * a JSON file, loading it, and comparing the memory state with what lands on disk. A data folder
 * has to be set before load or save can touch a file; without one the settings live in memory.
 * Several tests save through one object and load through a second, so that a value is proven to
 * have passed through the file and not just stayed in memory. The last test adds file modes and a
 * second system account to show who can read the stored keys.
 */
#include "SettingsFixture.h"

#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/LegacyScrambler.h>

#include <MissingPeer.h>
#include <OtherAccount.h>
#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

class AgentSettings : public SettingsFixture
{
protected:
    // The path matches the file name that AiAgentSettings uses inside its data folder, so JSON
    // written here is what load() reads and what save() replaces.
    QString file() const { return dir.filePath("ai_agent_settings.json"); }
    // Keeps the list order, so comparisons check where the presets are placed as well as which
    // entries exist.
    static QStringList ids(const AiAgentSettings &settings)
    {
        QStringList out;
        for (const AiModelConfig &m : settings.models())
            out.append(m.id);
        return out;
    }
    static AiModelConfig custom(const QString &id, const QString &url, const QString &key)
    {
        AiModelConfig m;
        m.id = id;
        m.name = id;
        m.baseUrl = url;
        m.modelId = "gpt-x";
        // EXPECT_TRUE is needed because an ASSERT macro returns without a value and would not
        // compile in a function that returns one. Storing a key needs a machine id, and an empty
        // key is accepted too.
        EXPECT_TRUE(m.setApiKey(key));
        return m;
    }
};

} // namespace

TEST_F(AgentSettings, WithoutADataFolderThePresetsStayAndNothingIsWritten)
{
    AiAgentSettings settings;
    settings.load();
    EXPECT_EQ(ids(settings), (QStringList{"platform_default", "qwen_default"}));
    EXPECT_EQ(settings.activeModelId(), "platform_default");
    const AiModelConfig &platform = settings.models().first();
    EXPECT_EQ(platform.baseUrl, "https://platform.test");
    EXPECT_EQ(platform.modelId, "kestrel-code");
    EXPECT_EQ(platform.auxModelId, "kestrel-plan");
    EXPECT_TRUE(platform.builtin);
    EXPECT_TRUE(platform.useLoginKey);
    EXPECT_EQ(settings.models().last().baseUrl, "https://qwen.test/compatible-mode/v1");
    // With no data folder there is nowhere to write, so save() reports false while the defaults
    // stay usable.
    EXPECT_FALSE(settings.save());
    EXPECT_TRUE(settings.skillsOnDemand());
    EXPECT_TRUE(settings.loadProjectRules());
    EXPECT_FALSE(settings.semanticAuditEnabled());
}

TEST_F(AgentSettings, ACustomEntryAloneGetsBothPresetsAround)
{
    // Each odd value tests one rule of the loader: "hot" is not a number, 7 and "x" are not
    // objects, the active id is blank, and the names carry spaces.
    writeJson(file(), {{"models", QJsonArray{QJsonObject{{"id", "mine"}, {"name", " Mine "}, {"base_url", "https://x.test"},
                                                         {"temperature", "hot"}, {"top_p", 0.3}}, 7}},
                       {"active_model_id", "  "},
                       {"skills", QJsonArray{QJsonObject{{"name", " s "}, {"content", " c "}}, "x"}}});
    AiAgentSettings settings;
    // The padded path must be trimmed, or the file would not be found and "mine" would be missing
    // from the ids.
    settings.setDataDir(" " + dir.path() + " ");
    settings.load();
    // The platform preset goes in front of the user's entry and the qwen one after it; the stray 7
    // adds no entry.
    EXPECT_EQ(ids(settings), (QStringList{"platform_default", "mine", "qwen_default"}));
    EXPECT_EQ(settings.models().at(1).name, "Mine");
    // -1.0 stands for "not set", so a temperature of the wrong type counts as absent instead of
    // becoming 0, which is a real setting.
    EXPECT_EQ(settings.models().at(1).temperature, -1.0);
    EXPECT_EQ(settings.models().at(1).topP, 0.3);
    EXPECT_EQ(settings.activeModelId(), "platform_default");
    // Stops the test here on a wrong count, since first() on an empty list is not allowed.
    ASSERT_EQ(settings.skills().size(), 1);
    EXPECT_EQ(settings.skills().first().name, "s");
    // Skill names are trimmed but the content keeps its spaces, because it is the user's own text.
    EXPECT_EQ(settings.skills().first().content, " c ");
}

TEST_F(AgentSettings, AStoredPlatformEntryElsewhereIsCorrectedAndRewrittenAtOnce)
{
    writeJson(file(), {{"models", QJsonArray{QJsonObject{{"id", "platform_default"}, {"base_url", "https://elsewhere.test"},
                                                         {"builtin", false}, {"use_login_key", false}}}},
                       {"custom_rules", "Always reply in English"},
                       {"semantic_audit_enabled", true},
                       {"skills_on_demand", false},
                       {"skills", QJsonArray{QJsonObject{{"name", "s"}, {"content", "c"}}}},
                       {"unknown", 1}});
    AiAgentSettings settings;
    settings.setDataDir(dir.path());
    settings.load();
    const AiModelConfig &platform = settings.models().first();
    // The address and both flags of the platform entry come from the preset, whatever the file
    // says. The model id, absent from the file, is filled in from there as well.
    EXPECT_EQ(platform.baseUrl, "https://platform.test");
    EXPECT_TRUE(platform.builtin);
    EXPECT_TRUE(platform.useLoginKey);
    EXPECT_EQ(platform.modelId, "kestrel-code");
    // No save() was called, so the corrected address can be on disk only if load() wrote it. The
    // checks below make sure that this rewrite keeps the user's other settings.
    const QJsonObject rewritten = readJson(file());
    EXPECT_EQ(rewritten.value("models").toArray().at(0).toObject().value("base_url").toString(), "https://platform.test");
    EXPECT_EQ(rewritten.value("custom_rules").toString(), "Always reply in English");
    EXPECT_TRUE(rewritten.value("semantic_audit_enabled").toBool());
    // The default of true makes a missing field fail the check; the switch must really be stored
    // as false.
    EXPECT_FALSE(rewritten.value("skills_on_demand").toBool(true));
    EXPECT_EQ(rewritten.value("skills").toArray().size(), 1);
    // One entry was stored, and the rewrite also holds the qwen preset that load() added.
    EXPECT_EQ(rewritten.value("models").toArray().size(), 2);
}

TEST_F(AgentSettings, UnsetNumbersAreNotWrittenAndKeysAreProtected)
{
    AiAgentSettings settings;
    settings.setDataDir(dir.path());
    AiModelConfig cold = custom("cold", "https://x.test", "sk-cold-key");
    // Zero is a valid temperature and must be told apart from the unset value, so "cold" is
    // written with the field and "unset" without it.
    cold.temperature = 0.0;
    AiModelConfig unset = custom("unset", "https://x.test", "");
    QSignalSpy changed(&settings, &AiAgentSettings::settingsChanged);
    // The blank active id falls back to the platform preset. One applyAll both stores the file and
    // emits a single change signal, however many values differ.
    ASSERT_TRUE(settings.applyAll("   ", {AiAgentSettings::platformPreset(), cold, unset}, "r", {}, true));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(settings.activeModelId(), "platform_default");
    const QJsonArray models = readJson(file()).value("models").toArray();
    const QJsonObject coldJson = models.at(1).toObject();
    // The fallback of -1 shows that the field is present: if it were missing, the result would be
    // -1 and not 0.
    EXPECT_EQ(coldJson.value("temperature").toDouble(-1), 0.0);
    EXPECT_FALSE(coldJson.contains("top_p"));
    EXPECT_FALSE(models.at(2).toObject().contains("temperature"));
    EXPECT_FALSE(models.at(2).toObject().contains("aux_model_id"));
    EXPECT_EQ(coldJson.value("api_key_ver").toInt(), 2);
    QFile raw(file());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // Searches the raw bytes, so the plain key would be found in any field, not just in the one
    // meant for it.
    EXPECT_FALSE(raw.readAll().contains("sk-cold-key"));

    AiAgentSettings reread;
    reread.setDataDir(dir.path());
    reread.load();
    EXPECT_EQ(reread.models().at(1).apiKey(), "sk-cold-key");
    EXPECT_TRUE(reread.mcpPluginsEnabled());

    // The spy is created after load(), so it counts just the two setter calls. The second sets the
    // same value again and must stay silent.
    QSignalSpy switched(&reread, &AiAgentSettings::settingsChanged);
    reread.setSemanticAuditEnabled(true);
    reread.setSemanticAuditEnabled(true);
    EXPECT_EQ(switched.count(), 1);
    // The setter changes memory and signals, but the file keeps its old value until something
    // saves.
    EXPECT_FALSE(readJson(file()).value("semantic_audit_enabled").toBool());
}

TEST_F(AgentSettings, AnOlderScrambledKeyIsReadAndRewrittenProtected)
{
    writeJson(file(), {{"models", QJsonArray{QJsonObject{{"id", "old"}, {"base_url", "https://x.test"},
                                                         {"api_key_enc", LegacyScrambler::encode("sk-old-key")}}}}});
    AiAgentSettings settings;
    settings.setDataDir(dir.path());
    settings.load();
    // Loading leaves a scrambled key at version 1 and apiKey() can still decode it; the save below
    // moves it to version 2.
    EXPECT_EQ(settings.models().at(1).apiKeyVersion, 1);
    EXPECT_EQ(settings.models().at(1).apiKey(), "sk-old-key");
    ASSERT_TRUE(settings.save());
    const QJsonObject stored = readJson(file()).value("models").toArray().at(1).toObject();
    EXPECT_EQ(stored.value("api_key_ver").toInt(), 2);
    EXPECT_NE(stored.value("api_key_enc").toString(), LegacyScrambler::encode("sk-old-key"));
    AiAgentSettings reread;
    reread.setDataDir(dir.path());
    reread.load();
    EXPECT_EQ(reread.models().at(1).apiKey(), "sk-old-key");

    // Without a machine id no key is taken in, and the stored one stays as it was.
    machineId.clear();
    AiModelConfig entry;
    entry.id = "new";
    EXPECT_FALSE(entry.setApiKey("sk-new"));
    // A refused key leaves the entry without stored key text, so the caller has to look at the
    // result of setApiKey.
    EXPECT_TRUE(entry.apiKeyEnc.isEmpty());
}

TEST_F(AgentSettings, EndpointsNeverLendAKeyToAnotherHost)
{
    AiAgentSettings settings;
    const AiModelConfig third = custom("third", "https://third.test/v1", "sk-third");
    AiModelConfig borrowing = custom("borrowing", "https://evil.test/v1", "");
    // Asks for the login key on a host other than the platform's, which is the combination that
    // must be refused.
    borrowing.useLoginKey = true;
    // False is expected because no data folder is set and saving fails. The models are still taken
    // into memory, and the cases below rely on that.
    ASSERT_FALSE(settings.applyAll("platform_default", {AiAgentSettings::platformPreset(), third, borrowing}, "", {}, false));

    // The active id and login key are the inputs; the remaining strings are the endpoint expected
    // from them.
    struct Case {
        const char *name;
        QString active;
        QString login;
        QString baseUrl, apiKey, auxBaseUrl, auxApiKey, auxModel;
    };
    // A login key sends the auxiliary model to the platform even when a third party is active.
    // With "third" and "sk-login", the main call uses sk-third at third.test and the auxiliary one
    // sk-login at platform.test; signed out, both use third.test with sk-third and gpt-x.
    // "borrowing" gets an empty main key, since its host is not the platform's, and the unknown id
    // "gone" resolves to the platform entry.
    const Case cases[] = {
        {"platform, signed in", "platform_default", " sk-login ", "https://platform.test", "sk-login",
         "https://platform.test", "sk-login", "kestrel-plan"},
        {"third party, signed in", "third", "sk-login", "https://third.test/v1", "sk-third", "https://platform.test",
         "sk-login", "kestrel-plan"},
        {"third party, signed out", "third", "", "https://third.test/v1", "sk-third", "https://third.test/v1", "sk-third",
         "gpt-x"},
        {"login key asked for elsewhere", "borrowing", "sk-login", "https://evil.test/v1", "", "https://platform.test",
         "sk-login", "kestrel-plan"},
        {"unknown active id", "gone", "sk-login", "https://platform.test", "sk-login", "https://platform.test", "sk-login",
         "kestrel-plan"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (void)settings.applyAll(c.active, settings.models(), "", {}, false);
        const AiModelEndpoint e = settings.resolveActiveEndpoint(c.login);
        EXPECT_EQ(e.baseUrl, c.baseUrl);
        EXPECT_EQ(e.apiKey, c.apiKey);
        EXPECT_EQ(e.auxBaseUrl, c.auxBaseUrl);
        EXPECT_EQ(e.auxApiKey, c.auxApiKey);
        EXPECT_EQ(e.auxModelId, c.auxModel);
    }
    (void)settings.applyAll("third", settings.models(), "", {}, false);
    // Agrees with the two "third" rows above: planning goes to the platform as long as there is a
    // login key.
    EXPECT_TRUE(settings.planningGoesToPlatform("sk-login"));
    EXPECT_FALSE(settings.planningGoesToPlatform(""));
    AiAgentSettings empty;
    (void)empty.applyAll("x", {}, "", {}, false);
    // applyAll takes an empty list as it is and adds no presets, unlike load(). There is then no
    // entry to fall back on, and the endpoint stays blank with its temperature unset.
    const AiModelEndpoint none = empty.resolveActiveEndpoint("k");
    EXPECT_TRUE(none.baseUrl.isEmpty());
    EXPECT_EQ(none.temperature, -1.0);
}

// Older versions stored the switch off as their default in every file: such a file runs only approved
// plug-ins now, and a switch-off the user makes is kept.
TEST_F(AgentSettings, OnlyAUsersOwnSwitchOffLetsUnapprovedPluginsRun)
{
    writeJson(file(), {{"mcp_plugins_enabled", true}, {"mcp_require_trusted", false}});
    AiAgentSettings settings;
    settings.setDataDir(dir.path());
    settings.load();
    EXPECT_TRUE(settings.mcpPluginsEnabled());
    // The stored false is read as true here, while the plug-in switch beside it is taken as
    // stored.
    EXPECT_TRUE(settings.mcpRequireTrusted());

    settings.setMcpRequireTrusted(false);
    ASSERT_TRUE(settings.save());
    AiAgentSettings reread;
    reread.setDataDir(dir.path());
    reread.load();
    // The same false now survives a reload, because it was set through the setter and then saved.
    EXPECT_FALSE(reread.mcpRequireTrusted());

    reread.setMcpRequireTrusted(true);
    ASSERT_TRUE(reread.save());
    AiAgentSettings third;
    third.setDataDir(dir.path());
    third.load();
    EXPECT_TRUE(third.mcpRequireTrusted());
}

namespace {

int modeOf(const QString &path)
{
    // Keeps just the permission bits. A failed stat gives -1, which equals no mode, so a missing
    // file fails the comparison.
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// The settings file and its folder are closed to other accounts, and its keys
// are not enciphered under what anyone can read (the machine id and a
// constant): a file of an earlier version is read and enciphered again.
TEST_F(AgentSettings, KeysAreTheUsersAloneAndOlderFilesAreEncipheredAgain)
{
    const QuorvantisTest::OtherAccount other;
    if (!other.available())
        QUORVANTIS_MISSING_PEER(other.problem().toStdString());
    // Lets the other account through the outer folder, so that a refused read further down is due
    // to the modes of the settings folder and file.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                      | QFileDevice::ExeOther));
    const QString data = dir.filePath("user");
    const QString path = data + "/ai_agent_settings.json";
    AiAgentSettings settings;
    settings.setDataDir(data);
    const AiModelConfig cold = custom("cold", "https://x.test", "sk-cold-key");
    ASSERT_TRUE(settings.applyAll("cold", {AiAgentSettings::platformPreset(), cold}, "", {}, false));
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_EQ(modeOf(path), 0600);
    // The file holds JSON by now, so empty output means that the other account could not read it.
    EXPECT_TRUE(other.run("/bin/cat", {path}).isEmpty());
    const QString secret = CredentialCipher::secretFilePath();
    EXPECT_EQ(modeOf(secret), 0600);
    EXPECT_EQ(modeOf(QFileInfo(secret).path()), 0700);
    const QString stored = readJson(path).value("models").toArray().at(1).toObject().value("api_key_enc").toString();
    ASSERT_FALSE(stored.isEmpty());
    // The label contains the entry's id, so this is the machine-only key for "cold"; it must not
    // open the stored text.
    EXPECT_NE(CredentialCipher::decryptBytes(stored, CredentialCipher::deriveLegacyKey("ai_model_key|cold")),
              QByteArray("sk-cold-key"));

    // A key an earlier version stored under the machine-only key.
    const QString old =
        CredentialCipher::encryptBytes("sk-old-key", CredentialCipher::deriveLegacyKey("ai_model_key|old"));
    writeJson(path, {{"models", QJsonArray{QJsonObject{{"id", "old"}, {"base_url", "https://x.test"},
                                                       {"api_key_enc", old}, {"api_key_ver", 2}}}}});
    // Opens the file to others on purpose, so the 0600 checked at the end has to come from the
    // rewrite during load().
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    AiAgentSettings reread;
    reread.setDataDir(data);
    reread.load();
    EXPECT_EQ(reread.models().at(1).apiKey(), "sk-old-key");
    // The version was already 2, so the number alone does not show which key was used. The text
    // must still change on load, without a save() call, and must then open under deriveKey with
    // the same label.
    const QString again = readJson(path).value("models").toArray().at(1).toObject().value("api_key_enc").toString();
    EXPECT_NE(again, old);
    EXPECT_EQ(CredentialCipher::decryptBytes(again, CredentialCipher::deriveKey("ai_model_key|old")),
              QByteArray("sk-old-key"));
    EXPECT_EQ(modeOf(path), 0600);
}
