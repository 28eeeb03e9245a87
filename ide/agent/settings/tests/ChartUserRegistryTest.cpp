/*
 * Signs users in and out of ChartUserRegistry and checks what that leaves on disk, in the
 * application's properties and in the AI settings. Each test has an AI folder inside a temporary
 * directory, puts a login_config.json there by hand or through saveLogin, and reads it back
 * through a registry, loadSavedLogin or as plain JSON. setLogin switches the user in use,
 * saveLogin and removeSavedLogin work on the file, and restoreSavedLogin leads from the file to a
 * signed-in user. Modes are read with stat, since they are a matter of the file system.
 */
#include "SettingsFixture.h"

#include <agent/settings/AiAgentSettings.h>
#include <agent/settings/ChartUserRegistry.h>
#include <agent/settings/CredentialCipher.h>
#include <agent/settings/LegacyScrambler.h>
#include <app/Global.h>
#include <foundation/files/tests/AttributeWatch.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <sys/stat.h>

namespace {

// The AI folder of the test is a folder of its own.
class Registry : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The parameter file is switched before AI_CHART_FOLDER is set, so the value goes into the
        // test's global_params.xml and not into the file in use before.
        Global_Param &params = Global::instance()->params;
        oldParams = params.filePath();
        params.setFilePath(dir.filePath("global_params.xml"));
        (void)params.setValue("AI_CHART_FOLDER", dir.filePath("ai"));
    }
    void TearDown() override
    {
        // The global object outlives the test, so it gets its old path back while the temporary
        // directory still exists.
        Global::instance()->params.setFilePath(oldParams);
        SettingsFixture::TearDown();
    }
    QString loginFile() const { return dir.filePath("ai/login_config.json"); }
    // Builds a session cookie that carries a user id: a record in URL-style Base64, set between
    // two bars and encoded once more as a whole. The id is stored doubled in one byte, so 42
    // becomes 84, or 0x54. That form holds only values below 128, so ids above 63 don't fit here.
    static QString cookieWithId(int id)
    {
        // The length of 10 is given because the literal ends in a zero byte, at which a plain C
        // string would stop.
        const QByteArray record = QByteArray("\x02" "id" "\x03" "int" "\x04\x02\x00", 10) + char(id * 2);
        QByteArray field = record.toBase64();
        field.replace('+', '-').replace('/', '_');
        return QString::fromLatin1(QByteArray("1|" + field + "|sig").toBase64());
    }

    QString oldParams;
};

// The key's part of a folder name, worked out apart from the registry: the first 16 hex digits of
// the SHA-256, which stand for 8 bytes.
QString hexOf(const QString &key)
{
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

TEST_F(Registry, WithoutASavedLoginTheDefaultUserIsInUse)
{
    ChartUserRegistry registry;
    EXPECT_FALSE(registry.restoreSavedLogin());
    EXPECT_FALSE(registry.isLoggedIn());
    EXPECT_TRUE(registry.userDataPath().endsWith("default_user"));
    registry.reloadAiSettings();
    EXPECT_EQ(registry.aiSettings()->dataDir(), registry.userDataPath());

    // Three stored logins that must be refused: one marked with enc 1 though its key is enciphered
    // for alice, one with an empty key, and one whose key was enciphered for another name than the
    // one beside it. The registry must stay signed out after each.
    for (const QJsonObject &stored :
         {QJsonObject{{"name", "alice"}, {"enc", 1}, {"uiGeom", CredentialCipher::encryptText("k", "alice")}},
          QJsonObject{{"name", "alice"}, {"enc", 2}, {"uiGeom", ""}},
          QJsonObject{{"name", "alice"}, {"enc", 2}, {"uiGeom", CredentialCipher::encryptText("k", "mallory")}}}) {
        writeJson(loginFile(), stored);
        // Null is passed for all four results, as a caller does who only asks whether there is a
        // login.
        EXPECT_FALSE(ChartUserRegistry::loadSavedLogin(nullptr, nullptr, nullptr, nullptr));
        EXPECT_FALSE(registry.restoreSavedLogin());
        EXPECT_FALSE(registry.isLoggedIn());
    }
}

TEST_F(Registry, ASavedLoginWithoutUidTakesItFromTheCookieAndIsRewritten)
{
    const QString cookie = cookieWithId(42);
    // The uid is left out on purpose, so 42 can only come out of the cookie.
    writeJson(loginFile(), {{"name", "alice"},
                            {"enc", 2},
                            {"uiGeom", CredentialCipher::encryptText("sk-alice", "alice")},
                            {"session", CredentialCipher::encryptText(cookie, "alice")}});
    ChartUserRegistry registry;
    // The spy is connected before the restore; it would miss the signal otherwise.
    QSignalSpy context(&registry, &ChartUserRegistry::userContextChanged);
    ASSERT_TRUE(registry.restoreSavedLogin());
    EXPECT_EQ(registry.userName(), "alice");
    EXPECT_EQ(registry.apiKey(), "sk-alice");
    EXPECT_EQ(registry.sessionCookie(), cookie);
    EXPECT_EQ(registry.userId(), 42);
    ASSERT_EQ(context.count(), 1);
    EXPECT_TRUE(context.last().at(0).toBool());
    // Restoring also writes the file again with the uid found, so the next start need not take it
    // from the cookie.
    const QJsonObject rewritten = readJson(loginFile());
    EXPECT_EQ(rewritten.value("uid").toInt(), 42);
    EXPECT_EQ(rewritten.value("enc").toInt(), 2);
    QFile raw(loginFile());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The raw bytes are searched, not the parsed fields, so the key would be found wherever in the
    // file it stood in the clear.
    EXPECT_FALSE(raw.readAll().contains("sk-alice"));
    EXPECT_EQ(QFileInfo(loginFile()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_EQ(registry.aiSettings()->dataDir(), registry.userDataPath());
}

// The folder name is the cleaned user name, an underscore and a part of the key's hash. The hash
// tells two keys of one user apart without showing either of them in a path.
TEST_F(Registry, FolderNamesCarryNoKey)
{
    EXPECT_EQ(ChartUserRegistry::userFolderName("alice", "sk-1"), "alice_" + hexOf("sk-1"));
    EXPECT_EQ(ChartUserRegistry::userFolderName("alice", "sk-1"), ChartUserRegistry::userFolderName(" alice ", "sk-1"));
    EXPECT_NE(ChartUserRegistry::userFolderName("alice", "sk-1"), ChartUserRegistry::userFolderName("alice", "sk-2"));
    // The three forbidden characters shrink to one underscore, and the second underscore is the
    // separator before the hash.
    EXPECT_EQ(ChartUserRegistry::userFolderName(":*?", "sk-1"), "_" + QString("_") + hexOf("sk-1"));
    // An empty name is replaced by "user", while a blank key leads to the default folder whatever
    // the name is.
    EXPECT_EQ(ChartUserRegistry::userFolderName("", "sk-1"), "user_" + hexOf("sk-1"));
    EXPECT_EQ(ChartUserRegistry::userFolderName("alice", " "), "default_user");
    EXPECT_EQ(ChartUserRegistry::sanitizeFolderName(" a b\\c/d:e*f?g\"h<i>j|k "), "a_b_c_d_e_f_g_h_i_j_k");
}

TEST_F(Registry, AFolderOfTheOlderNameMovesOnce)
{
    // The older name held the scrambled key, which can be turned back into the key. It is Base64
    // and may contain a slash, hence the cleaning before it becomes part of a path.
    const QString old = dir.filePath("ai/alice_" + ChartUserRegistry::sanitizeFolderName(LegacyScrambler::encode("sk-1")));
    writeJson(old + "/sessions/s1.json", {{"session", QJsonObject()}});
    ChartUserRegistry registry;
    // Signing in is enough to bring the old folder's content under the new name; nothing else asks
    // for the move.
    registry.setLogin("alice", "sk-1", "", 0);
    EXPECT_TRUE(registry.userDataPath().endsWith("alice_" + hexOf("sk-1")));
    EXPECT_TRUE(QFileInfo::exists(registry.userDataPath() + "/sessions/s1.json"));
    EXPECT_FALSE(QFileInfo::exists(old));
}

TEST_F(Registry, SignInAndOutFollowTheDataFolders)
{
    ChartUserRegistry registry;
    QSignalSpy context(&registry, &ChartUserRegistry::userContextChanged);
    QSignalSpy settingsChanged(&registry, &ChartUserRegistry::settingsChanged);
    registry.applyUserPaths();
    EXPECT_TRUE(qApp->property("userDataPath").toString().endsWith("default_user"));

    // Name, key and cookie are trimmed, and a negative id is stored as 0, the value for no known
    // id.
    registry.setLogin(" alice ", " sk-1 ", " cookie ", -3);
    EXPECT_EQ(registry.userId(), 0);
    EXPECT_EQ(registry.sessionCookie(), "cookie");
    const QString aliceFolder = registry.userDataPath();
    EXPECT_TRUE(aliceFolder.endsWith("alice_" + hexOf("sk-1")));
    EXPECT_TRUE(QFileInfo(registry.sessionsDirPath()).isDir());
    EXPECT_EQ(qApp->property("userDataPath").toString(), aliceFolder);
    EXPECT_EQ(qApp->property("userSettingsPath").toString(), QDir::toNativeSeparators(aliceFolder + "/user_settings.ini"));
    EXPECT_EQ(registry.aiSettings()->dataDir(), aliceFolder);
    // The file is written by an explicit saveLogin. The sign-ins that follow don't touch it, which
    // is why the load at the end still finds sk-1 and 7 and not sk-2 and 0.
    ChartUserRegistry::saveLogin("alice", "sk-1", "cookie", 7);
    ASSERT_TRUE(QFileInfo::exists(loginFile()));

    // The folder depends on name and key alone: a changed cookie or id keeps it, a changed key
    // leaves it.
    registry.setLogin("alice", "sk-1", "", 0);
    EXPECT_EQ(registry.userDataPath(), aliceFolder);
    registry.setLogin("alice", "sk-2", "", 0);
    EXPECT_NE(registry.userDataPath(), aliceFolder);

    // The settings object has been through several sign-ins by now. A count of exactly 1 shows
    // that those raised no settingsChanged and that one change is passed on once.
    registry.aiSettings()->setSemanticAuditEnabled(true);
    EXPECT_EQ(settingsChanged.count(), 1);

    // Signing out goes back to the default user's paths but keeps the saved login; only
    // removeSavedLogin deletes it.
    registry.logout();
    ASSERT_FALSE(context.isEmpty());
    EXPECT_FALSE(context.last().at(0).toBool());
    EXPECT_TRUE(registry.userDataPath().endsWith("default_user"));
    EXPECT_TRUE(qApp->property("userDataPath").toString().endsWith("default_user"));
    EXPECT_TRUE(QFileInfo::exists(loginFile()));
    QString name, key, cookie;
    int id = 0;
    ASSERT_TRUE(ChartUserRegistry::loadSavedLogin(&name, &key, &cookie, &id));
    EXPECT_EQ(name, "alice");
    EXPECT_EQ(key, "sk-1");
    EXPECT_EQ(cookie, "cookie");
    EXPECT_EQ(id, 7);

    // An empty key writes nothing; the saved login stays.
    ChartUserRegistry::saveLogin("bob", "", "", 0);
    EXPECT_EQ(readJson(loginFile()).value("name").toString(), "alice");
    ChartUserRegistry::removeSavedLogin();
    EXPECT_FALSE(QFileInfo::exists(loginFile()));
}

// The saved login is the owner's alone from the moment it has its name, also
// under a umask that lets others read and over an older login they could
// read: its mode is never changed once it stands in the folder, since a
// change after the write leaves a moment in which others may open it.
TEST_F(Registry, TheSavedLoginIsNeverOpenToOthers)
{
    // Under 022 a file created without care gets mode 0644, so a closed file can't be owed to a
    // strict umask of the machine.
    const mode_t previous = ::umask(022);
    ChartUserRegistry::saveLogin("alice", "sk-1", "", 0);
    ASSERT_TRUE(QFile::setPermissions(loginFile(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                        | QFile::ReadOther));
    // The watch starts after the test's own setPermissions, which would otherwise be counted as a
    // change.
    AttributeWatch watch(QFileInfo(loginFile()).path());
    ASSERT_TRUE(watch.isWatching());

    ChartUserRegistry::saveLogin("alice", "sk-2", "cookie", 3);

    const QStringList changed = watch.changedNames();
    ::umask(previous);
    // Only the final name is looked at; a file under another name may have its mode set before it
    // takes this one.
    EXPECT_FALSE(changed.contains(QFileInfo(loginFile()).fileName())) << changed.join(", ").toStdString();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(loginFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    QString name, key, cookie;
    int id = 0;
    ASSERT_TRUE(ChartUserRegistry::loadSavedLogin(&name, &key, &cookie, &id));
    EXPECT_EQ(key, "sk-2");
}

// A login an earlier version stored under the machine-only key is read and
// enciphered again under the user's key, in a folder closed to others.
TEST_F(Registry, AnOlderLoginIsEncipheredAgainUnderTheUsersKey)
{
    const QString cookie = cookieWithId(7);
    // Both fields are enciphered directly under the legacy key, since encryptText would use the
    // present one.
    const QByteArray legacy = CredentialCipher::deriveLegacyKey("alice");
    writeJson(loginFile(), {{"name", "alice"},
                            {"enc", 2},
                            {"uiGeom", CredentialCipher::encryptBytes("sk-alice", legacy)},
                            {"session", CredentialCipher::encryptBytes(cookie.toUtf8(), legacy)},
                            {"uid", 7}});
    ChartUserRegistry registry;
    ASSERT_TRUE(registry.restoreSavedLogin());
    EXPECT_EQ(registry.apiKey(), "sk-alice");
    EXPECT_EQ(registry.sessionCookie(), cookie);
    const QJsonObject rewritten = readJson(loginFile());
    const std::pair<const char *, QString> fields[] = {{"uiGeom", QStringLiteral("sk-alice")}, {"session", cookie}};
    for (const auto &field : fields) {
        // Starts as true so that the check below passes only if decryptText really sets it to
        // false.
        bool underLegacyKey = true;
        EXPECT_EQ(CredentialCipher::decryptText(rewritten.value(field.first).toString(), "alice", &underLegacyKey),
                  field.second);
        EXPECT_FALSE(underLegacyKey) << field.first;
    }
    EXPECT_EQ(rewritten.value("uid").toInt(), 7);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(loginFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(registry.userDataPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The AI folder the user names may be shared or a link: it keeps its mode, the user's own folder below is
// closed to others, and the sign-in is remembered in it all the same.
TEST_F(Registry, AConfiguredFolderKeepsItsModeAndTheSignInIsRemembered)
{
    // The configured folder has mode 0755 and is used twice, once by its own path and once through
    // a symbolic link to it.
    const QString shared = dir.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                          | QFileDevice::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(shared, open));
    const QString link = dir.filePath("linked");
    ASSERT_TRUE(QFile::link(shared, link));
    for (const QString &root : {shared, link}) {
        SCOPED_TRACE(root.toStdString());
        (void)Global::instance()->params.setValue("AI_CHART_FOLDER", root);
        // Both rounds end in the same real folder, so the login of the first must go, or the
        // second could pass without saving anything.
        ChartUserRegistry::removeSavedLogin();
        ChartUserRegistry registry;
        const QString data = registry.userDataPath();
        ChartUserRegistry::saveLogin("alice", "sk-shared", "", 0);
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(shared).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0755u);
        ASSERT_EQ(::stat(QFile::encodeName(data).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // The file is looked up under the real folder in both rounds: with the link configured, it
        // must land in the link's target.
        ASSERT_EQ(::stat(QFile::encodeName(shared + "/login_config.json").constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        QString name, key, cookie;
        int id = 0;
        ASSERT_TRUE(ChartUserRegistry::loadSavedLogin(&name, &key, &cookie, &id));
        EXPECT_EQ(key, "sk-shared");
    }
}
