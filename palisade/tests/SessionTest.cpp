/*
 * Runs a real engine over a pack written to a temporary sandbox and checks who may log in, what
 * each channel may do and what gets recorded. Each test calls start() first, which writes
 * users.json and runtime.json, loads them and hooks up the answer signal. Then send() pushes one
 * event through the engine and returns its answer, while sessionInfo() and audit() show the state
 * left behind. Login state is kept per channel, so the tests play the panel ("local") against
 * network channels such as "net-1". Reloading the pack is used both to apply edited files and to
 * show that sessions and unlocks end.
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using Hmi::Engine;
using Hmi::UiEvent;

namespace {

QString builtinRes()
{
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// The secret behind the good hash. The first test also searches the log and the database dump for
// it, so it must be a string that would not turn up there by chance.
const QString kPin = QStringLiteral("481516");

// Builds six user rows, each for one rule: a level above the range with an untidy secretKind, a
// row without name or level, a repeated id, a plain PIN without a hash, a malformed hash and an
// empty id. The settings argument goes in as raw JSON, so it must be a complete object such as {}.
// The three-argument arg() fills all places in one pass, so a percent sign inside a value is not
// taken for a place marker.
QString usersJson(const QString &settings)
{
    const QString good = Hmi::makeSecretHash(kPin);
    const QString other = Hmi::makeSecretHash(QStringLiteral("2342"));
    return QStringLiteral(R"({"settings":%1,"users":[
        {"id":"anna","name":"Anna","level":15,"secretKind":" Password ","pinHash":"%2","pin":"481516"},
        {"id":"bob","secretKind":"PIN","pinHash":"%2"},
        {"id":"anna","level":1,"pinHash":"%3"},
        {"id":"carl","pin":"1111"},
        {"id":"dora","pinHash":"sha256$zz$00"},
        {"id":"","pinHash":"%2"}]})")
        .arg(settings, good, other);
}

class Sessions : public ::testing::Test
{
protected:
    // The config is applied before load(), and the pack must be on disk by then. ASSERT_TRUE
    // returns from the function it stands in, which is why this returns void and reports failure
    // through gtest rather than a result.
    void start(const QString &users, const QString &runtime, const QString &unlockHash = QString())
    {
        pack = box.path(QStringLiteral("pack"));
        writePack(pack, {QStringLiteral("main")},
                  {QStringLiteral("users.json=") + users, QStringLiteral("runtime.json=") + runtime});
        Hmi::RuntimeConfig config;
        config.transferUnlockHash = unlockHash;
        engine.applyConfig(config);
        QString error;
        ASSERT_TRUE(engine.load(pack, builtinRes(), &error)) << error.toStdString();
        ASSERT_TRUE(engine.startProviders());
        QObject::connect(&engine, &Engine::uiEventFinished, &engine,
                         [this](QString, qulonglong, Hmi::UiEventType, bool ok, QVariant result, QString errorText) {
                             answers.append({ok, result.toMap(), errorText});
                         });
    }
    void TearDown() override { engine.stopProviders(); }

    struct Answer
    {
        bool ok;
        QVariantMap result;
        QString errorText;
    };
    // Clearing the old answers first makes entry 0 belong to this event. It relies on the finished
    // signal arriving before enqueueUiEvent() returns, since nothing here waits; otherwise the
    // caller gets the "no answer" placeholder with ok false.
    Answer send(Hmi::UiEventType type, const QString &channel, const QString &element = QString(),
                const QVariant &value = QVariant())
    {
        UiEvent e;
        e.type = type;
        e.channel = channel;
        e.elementId = element;
        e.value = value;
        answers.clear();
        engine.enqueueUiEvent(e);
        return answers.value(0, Answer{false, {}, QStringLiteral("no answer")});
    }
    QStringList audit()
    {
        QStringList lines;
        // The entries come newest first, so prepending turns them into the order in which they
        // happened. A refused login by zed reads "login_fail|zed|unknown user||9": the user field
        // stays empty and 9 is the guest level.
        for (const Hmi::AuditRecord &r : engine.history().auditEntries(0, 0, QString(), 0))
            lines.prepend(QStringLiteral("%1|%2|%3|%4|%5").arg(r.action, r.target, r.detail, r.userId).arg(r.level));
        return lines;
    }

    // Declared before the engine so that it is destroyed after it, and the sandbox outlives
    // whatever the engine does while shutting down.
    LogSandbox box;
    Engine engine;
    QString pack;
    QVector<Answer> answers;
};

} // namespace

TEST_F(Sessions, UsersSettingsAndLogins)
{
    start(usersJson(QStringLiteral(R"({"guestLevel":12})")),
          QStringLiteral(R"({"security":{"idleTimeoutSec":300},"data":{"persistLogs":true}})"));
    const QString local = QStringLiteral("local");
    QJsonObject info = engine.sessionInfo(local);
    // Levels end at 9, so the configured 12 is cut to 9, and a session without login starts at
    // that guest level.
    EXPECT_EQ(info.value(QStringLiteral("guestLevel")).toInt(), 9);
    EXPECT_EQ(info.value(QStringLiteral("level")).toInt(), 9);
    EXPECT_EQ(info.value(QStringLiteral("inactivityTimeoutSec")).toInt(), 300);
    EXPECT_EQ(info.value(QStringLiteral("idleTimeoutSec")).toInt(), 300);
    EXPECT_FALSE(info.value(QStringLiteral("transferUnlocked")).toBool());
    EXPECT_FALSE(info.contains(QStringLiteral("loginConfigError")));
    // Accepted: anna, bob and the second anna; carl's plain PIN and dora's bad hash drop them.
    QStringList users;
    for (const QJsonValue &u : info.value(QStringLiteral("users")).toArray())
        users.append(u.toObject().value(QStringLiteral("name")).toString() + QLatin1Char('/')
                     + u.toObject().value(QStringLiteral("secretKind")).toString());
    EXPECT_EQ(users, QStringList({"Anna/password", "bob/pin", "anna/pin"}));
    EXPECT_FALSE(QJsonDocument(info).toJson().contains("pinHash"));
    EXPECT_FALSE(QJsonDocument(info).toJson().contains("sha256"));
    // A plain PIN is reported even where a valid hash stands beside it: anna keeps her account
    // through the hash, carl has nothing else and loses his.
    for (const char *id : {"anna", "carl"})
        EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"),
                                 QStringLiteral("users.json contains plaintext credential for user %1; ignored").arg(QLatin1String(id))));

    struct Attempt
    {
        const char *user;
        QString secret;
        const char *reason;
    };
    // The failures come first, so the audit check below finds them ahead of the successful login.
    // An empty reason marks the attempt that must succeed.
    const Attempt attempts[] = {
        {"zed", kPin, "unknown user"},
        {"anna", QStringLiteral("2342"), "invalid credentials"}, // the second anna's PIN opens nothing
        {"anna", kPin, ""},
    };
    for (const Attempt &a : attempts) {
        const Answer answer = send(Hmi::UiLogin, local, QLatin1String(a.user), a.secret);
        EXPECT_EQ(answer.ok, !*a.reason) << a.user;
        EXPECT_EQ(answer.errorText, QLatin1String(a.reason)) << a.user;
        EXPECT_TRUE(answer.result.contains(QStringLiteral("homeScreenId")));
        if (*a.reason) {
            EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"),
                                     QStringLiteral("login failed user=%1 reason=%2").arg(QLatin1String(a.user), QLatin1String(a.reason))));
        }
    }
    // Anna's 15 is cut to 9, which equals the guest level here, so it is the userId on the next
    // line that proves the login.
    EXPECT_EQ(engine.sessionInfo(local).value(QStringLiteral("level")).toInt(), 9);
    EXPECT_EQ(engine.sessionInfo(local).value(QStringLiteral("userId")).toString(), QStringLiteral("anna"));
    // The panel's login is not the network's.
    EXPECT_FALSE(engine.sessionInfo(QStringLiteral("net-1")).value(QStringLiteral("loggedIn")).toBool());
    EXPECT_EQ(audit().mid(0, 3), QStringList({"login_fail|zed|unknown user||9", "login_fail|anna|invalid credentials||9",
                                              "login|anna||anna|9"}));

    // Logout, then a reload: nobody stays logged in.
    EXPECT_TRUE(send(Hmi::UiLogin, QStringLiteral("net-1"), QStringLiteral("bob"), kPin).ok);
    // Bob's row has no level, which counts as 0. The user's level replaces the guest's 9 even when
    // it is lower.
    EXPECT_EQ(engine.sessionInfo(QStringLiteral("net-1")).value(QStringLiteral("level")).toInt(), 0);
    EXPECT_TRUE(send(Hmi::UiLogout, local).ok);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("info"), QStringLiteral("logout user=anna")));
    EXPECT_EQ(engine.sessionInfo(QStringLiteral("net-1")).value(QStringLiteral("userId")).toString(), QStringLiteral("bob"));
    ASSERT_TRUE(engine.reloadPack());
    EXPECT_FALSE(engine.sessionInfo(QStringLiteral("net-1")).value(QStringLiteral("loggedIn")).toBool());

    // The typed PIN reached neither the log file nor hmi.db.
    engine.stopProviders();
    // The history is closed before another process opens the database. TearDown() calls
    // stopProviders() once more, so that call has to bear repeating.
    engine.history().close();
    EXPECT_FALSE(readText(box.logPath()).contains(kPin.toUtf8()));
    QProcess dump;
    dump.start(QStringLiteral("sqlite3"), {pack + QStringLiteral("/data/hmi.db"), QStringLiteral(".dump")});
    ASSERT_TRUE(dump.waitForFinished(30000));
    const QByteArray db = dump.readAllStandardOutput();
    // Shows that the dump holds the audit rows; with an empty dump the search for the PIN below
    // would pass without proving anything.
    EXPECT_TRUE(db.contains("login_fail"));
    EXPECT_FALSE(db.contains(kPin.toUtf8()));
}

// The only user has a malformed hash, so nobody could ever log in. The engine then drops
// requireLogin and reports why, instead of locking the panel. The guest level of -3 is raised to
// 0.
TEST_F(Sessions, RequiredLoginWithoutUsableUsers)
{
    start(QStringLiteral(R"({"settings":{"guestLevel":-3},"users":[{"id":"x","pinHash":"bad"}]})"),
          QStringLiteral(R"({"security":{"requireLogin":true}})"));
    const QJsonObject info = engine.sessionInfo(QStringLiteral("local"));
    EXPECT_FALSE(info.value(QStringLiteral("requireLogin")).toBool());
    EXPECT_EQ(info.value(QStringLiteral("loginConfigError")).toString(), QStringLiteral("requireLogin with no credential users"));
    EXPECT_EQ(info.value(QStringLiteral("guestLevel")).toInt(), 0);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("requireLogin ignored: no loginable users")));
    EXPECT_EQ(engine.infoJson().value(QStringLiteral("loginConfigError")).toString(),
              QStringLiteral("requireLogin with no credential users"));
    // The panel runs without login; the network only watches.
    EXPECT_FALSE(engine.isReadonlyChannel(QStringLiteral("local")));
    EXPECT_TRUE(engine.isReadonlyChannel(QStringLiteral("net-1")));
}

// users.json's settings stand over runtime.json's only where they are of their type: a login and a timeout that
// runtime.json asks are never turned off by a value users.json mistypes.
TEST_F(Sessions, MistypedUsersSettingsKeepTheRuntimesLoginAndTimeout)
{
    struct Case
    {
        const char *settings;
        bool requireLogin;
        int timeoutSec;
    };
    // The first three rows hold wrong types, including 1 for a boolean and 1.5 for a whole number,
    // so runtime.json's true and 300 stand. A real false or 0 does override them, and -20 is a
    // whole number too, but ends as 0.
    const Case cases[] = {
        {R"({"requireLogin":"yes","inactivityTimeoutSec":"600"})", true, 300},
        {R"({"requireLogin":null,"inactivityTimeoutSec":1.5})", true, 300},
        {R"({"requireLogin":1,"inactivityTimeoutSec":[60]})", true, 300},
        {R"({})", true, 300},
        {R"({"requireLogin":false,"inactivityTimeoutSec":0})", false, 0},
        {R"({"inactivityTimeoutSec":-20})", true, 0},
        {R"({"inactivityTimeoutSec":45})", true, 45},
    };
    start(usersJson(QStringLiteral("{}")), QStringLiteral(R"({"security":{"requireLogin":true,"idleTimeoutSec":300}})"));
    for (const Case &c : cases) {
        // Only users.json changes between rows, and usersJson() always supplies usable users, so
        // requireLogin is not dropped for lack of them. Each reload starts again from
        // runtime.json: the false of the fifth row is gone in the sixth, which expects true.
        writeText(pack + QStringLiteral("/users.json"), usersJson(QLatin1String(c.settings)).toUtf8());
        ASSERT_TRUE(engine.reloadPack()) << c.settings;
        const QJsonObject info = engine.sessionInfo(QStringLiteral("local"));
        EXPECT_EQ(info.value(QStringLiteral("requireLogin")).toBool(), c.requireLogin) << c.settings;
        EXPECT_EQ(info.value(QStringLiteral("inactivityTimeoutSec")).toInt(), c.timeoutSec) << c.settings;
    }
}

TEST_F(Sessions, TransferUnlockAgainstThePrivateSetting)
{
    // The unlock hash comes in through the RuntimeConfig, not through the pack's files. With the
    // write policy "pin", a network channel stays read-only until it has been unlocked.
    start(QStringLiteral("{}"), QStringLiteral(R"({"display":{"network":{"writePolicy":"pin"}}})"),
          Hmi::makeSecretHash(QStringLiteral("open sesame")));
    const QString net = QStringLiteral("net-7");
    EXPECT_TRUE(engine.isReadonlyChannel(net));
    Answer refused = send(Hmi::UiUnlock, net, QString(), QStringLiteral("guess"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorText, QStringLiteral("invalid password"));
    EXPECT_TRUE(engine.isReadonlyChannel(net));
    Answer accepted = send(Hmi::UiUnlock, net, QString(), QStringLiteral("open sesame"));
    EXPECT_TRUE(accepted.ok);
    EXPECT_TRUE(accepted.result.value(QStringLiteral("transferUnlocked")).toBool());
    // Unlocking leaves the policy itself at "pin"; what changes is that this channel is no longer
    // read-only.
    EXPECT_EQ(accepted.result.value(QStringLiteral("effectiveWritePolicy")).toString(), QStringLiteral("pin"));
    EXPECT_FALSE(engine.isReadonlyChannel(net));
    // Neither record names a target, detail or user, so the typed password is not kept in them.
    // The level is 0 because nobody is logged in and no guest level is set.
    EXPECT_EQ(audit(), QStringList({"transfer_fail||||0", "transfer_unlock||||0"}));
    ASSERT_TRUE(engine.reloadPack());
    EXPECT_TRUE(engine.isReadonlyChannel(net));
}
