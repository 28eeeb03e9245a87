/*
 * Starts an engine on its own data thread with packs written to a sandbox folder, and checks
 * start, stop, reload, pack fonts and translations. Packs go to disk first, start() loads one, and
 * the engine pointer is then taken from the thread. Engine state is read inside onEngine(), copied
 * into locals of the test, and compared on the test's thread once the call has returned. Log lines
 * in the sandbox show what return values do not. The engine pointer must not be used after stop().
 */
#include "PaliTestSupport.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/DataThread.h>

#include <hmi-schema/HmiSecretHash.h>

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>
#include <MissingPeer.h>

namespace {

const QString kDejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
const QString kDejaVuBold = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");

QString builtinRes()
{
    // The macro has to expand to a string literal: it is joined with the folder name at compile
    // time.
    return QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res");
}

// Runs the call on the engine's own thread and waits for it.
void onEngine(Hmi::Engine *engine, const std::function<void()> &call)
{
    // The blocking connection lets callers capture locals by reference, since they outlive the
    // call. It needs a running event loop on the engine's thread, and calling it from that same
    // thread would deadlock.
    QMetaObject::invokeMethod(engine, call, Qt::BlockingQueuedConnection);
}

struct Started
{
    Hmi::DataThread thread;
    bool ok = false;
    QString error;
};

// A failed start is recorded in ok and error rather than asserted here, so a test can expect the
// failure. The default config means that what a test sees beyond the defaults comes from its pack.
void start(Started &s, const QString &pack, const Hmi::RuntimeConfig &config = Hmi::RuntimeConfig())
{
    s.ok = s.thread.start(config, pack, builtinRes(), &s.error);
}

} // namespace

TEST(Engine, DataThreadLifecycle)
{
    // Declared before the thread holders, so it is destroyed after them: the log and pack folders
    // are still there while the threads go away.
    LogSandbox box;
    Hmi::DataThread never;
    // Stopping a thread that was never started has to be harmless.
    never.stop();
    EXPECT_EQ(never.engine(), nullptr);

    Started s;
    start(s, QString());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.error, QStringLiteral("no project package"));
    Hmi::Engine *engine = s.thread.engine();
    // Without a pack the start reports failure, yet the engine exists and its thread runs. The
    // rest of the test relies on this state.
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(s.thread.thread()->isRunning());
    const QString name = QStringLiteral("HmiDataThread");
    // A QTimer can only be started and stopped from the thread it lives in, so the bus and the
    // timers must all belong to the data thread, not to the one that called start().
    EXPECT_EQ(engine->thread()->objectName(), name);
    EXPECT_EQ(engine->tagBus().thread()->objectName(), name);
    EXPECT_EQ(engine->tickTimer().thread()->objectName(), name);
    EXPECT_EQ(engine->taskTimer().thread()->objectName(), name);
    EXPECT_EQ(engine->dragAuditTimer().thread()->objectName(), name);

    // A string of its own keeps the second start's message apart from the first one's. The
    // unchanged engine pointer below shows that the refused start replaced nothing.
    QString again;
    EXPECT_FALSE(s.thread.start(Hmi::RuntimeConfig(), QString(), builtinRes(), &again));
    EXPECT_EQ(again, QStringLiteral("data thread already started"));
    EXPECT_EQ(s.thread.engine(), engine);

    // A call from this thread is refused and changes nothing.
    writePack(box.path(QStringLiteral("pack")), {QStringLiteral("main")});
    // The pack on disk is loadable, so the refusal comes from the calling thread alone.
    EXPECT_FALSE(engine->load(box.path(QStringLiteral("pack")), builtinRes()));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("cross-thread engine call rejected: Engine::load")));
    // Starts as true, so the check fails if the lambda never sets it. For the same reason
    // toBool(true) below makes a missing "ok" count as a failure.
    bool loaded = true;
    QJsonObject info;
    onEngine(engine, [&]() {
        loaded = engine->isPackLoaded();
        info = engine->infoJson();
    });
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(info.value(QStringLiteral("ok")).toBool(true));
    EXPECT_TRUE(info.value(QStringLiteral("pack")).toString().isEmpty());
    EXPECT_TRUE(info.value(QStringLiteral("provider")).toString().isEmpty());
    EXPECT_TRUE(info.value(QStringLiteral("error")).toString().isEmpty());

    s.thread.stop();
    EXPECT_EQ(s.thread.engine(), nullptr);
    EXPECT_FALSE(s.thread.thread()->isRunning());
}

// The order of reloads matters: a missing path leaves the running pack alone, a good pack replaces
// it, and a pack that fails its checks leaves none running, so that one comes last.
TEST(Engine, LoadChecksAndReloads)
{
    LogSandbox box;
    const QString good = box.path(QStringLiteral("good"));
    // Each extra string is a file name, "=" and the file's content. The runtime.json moves two
    // settings off their defaults, so the reload of the plain pack can show them return:
    // "readonly" to "full", login required to not required.
    writePack(good, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"HMI_Count","kind":"internal","type":"INT"}]})"),
               QStringLiteral(R"(runtime.json={"display":{"network":{"writePolicy":"readonly"}},"security":{"requireLogin":true}})"),
               QStringLiteral(R"(users.json={"users":[{"id":"op","pinHash":"%1"}]})").arg(Hmi::makeSecretHash(QStringLiteral("1234")))});
    const QString bad = box.path(QStringLiteral("bad"));
    // Differs from the good pack's tag only in the missing HMI_ prefix, which internal tags must
    // have.
    writePack(bad, {QStringLiteral("main")},
              {QStringLiteral(R"(tags.json={"tags":[{"id":"Count","kind":"internal","type":"INT"}]})")});
    const QString plain = box.path(QStringLiteral("plain"));
    writePack(plain, {QStringLiteral("main")});

    Started s;
    start(s, good);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("pack ok screens=1 startup=main home=main requireLogin=1")));
    Hmi::Engine *engine = s.thread.engine();

    bool ok = true;
    QString error;
    QJsonObject info;
    Hmi::RuntimeConfig config;
    onEngine(engine, [&]() {
        ok = engine->reloadPackFrom(QString(), &error);
        info = engine->infoJson();
    });
    EXPECT_FALSE(ok);
    // The message ends with the path, which is empty here, hence the trailing space.
    EXPECT_EQ(error, QStringLiteral("pack path missing for reload: "));
    EXPECT_TRUE(info.value(QStringLiteral("ok")).toBool()) << "the running pack goes on";

    // Every pack starts from the start-up settings: nothing of the earlier
    // pack's runtime.json carries over.
    onEngine(engine, [&]() {
        ok = engine->reloadPackFrom(plain, &error);
        // Copied on the engine's thread, so the checks below read the test's own copy.
        config = engine->config();
    });
    EXPECT_TRUE(ok) << error.toStdString();
    EXPECT_EQ(config.writePolicy, QStringLiteral("full"));
    EXPECT_FALSE(config.requireLogin);
    EXPECT_TRUE(box.logged(QStringLiteral("pack reloaded path=%1").arg(plain)));

    onEngine(engine, [&]() {
        ok = engine->reloadPackFrom(bad, &error);
        info = engine->infoJson();
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, QStringLiteral("Count SCR-070 internal tag 'Count' must use HMI_ prefix at 1:1"));
    // Unlike the missing path, a pack refused for its content ends the one before it: no provider
    // is left, and the reason stays readable in the engine's info.
    EXPECT_FALSE(info.value(QStringLiteral("ok")).toBool(true));
    EXPECT_TRUE(info.value(QStringLiteral("provider")).toString().isEmpty());
    EXPECT_EQ(info.value(QStringLiteral("error")).toString(), error);
}

// Qt's font database is shared by the whole process, so fonts a pack registers must be reused on a
// reload and released when a pack without them takes over.
TEST(Engine, PackFonts)
{
    // Without the source files the copies below would fail and the pack would hold no fonts.
    if (!QFile::exists(kDejaVu) || !QFile::exists(kDejaVuBold))
        QUORVANTIS_MISSING_PEER("DejaVu fonts (fonts-dejavu-core) are not installed");
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("fonts"));
    writePack(pack, {QStringLiteral("main")});
    // QFile::copy creates no folders. Three files with two different contents follow: a.ttf and
    // b.ttf are the same bytes, so two ids are expected.
    QDir().mkpath(pack + QStringLiteral("/fonts"));
    QFile::copy(kDejaVuBold, pack + QStringLiteral("/fonts/ui.ttf"));
    QFile::copy(kDejaVu, pack + QStringLiteral("/fonts/a.ttf"));
    QFile::copy(kDejaVu, pack + QStringLiteral("/fonts/b.ttf"));
    const QString bare = box.path(QStringLiteral("bare"));
    writePack(bare, {QStringLiteral("main")});

    Started s;
    start(s, pack);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    Hmi::Engine *engine = s.thread.engine();
    QVector<int> first;
    QString family;
    onEngine(engine, [&]() {
        first = engine->fontIds();
        family = engine->pack().theme.fontFamily;
    });
    EXPECT_EQ(first.size(), 2) << "identical files are registered once";
    EXPECT_EQ(family, QFontDatabase::applicationFontFamilies(first.value(0)).value(0));
    // value(0) gives an empty string where there is no family, and two empty strings would pass
    // the comparison above.
    EXPECT_FALSE(family.isEmpty());
    EXPECT_FALSE(box.logged(QStringLiteral("path=%1/fonts/b.ttf").arg(pack)));

    // Drops the lines of the first load; otherwise its "pack font loaded" would fail the check
    // after the reload.
    QFile::remove(box.logPath());
    QVector<int> second;
    onEngine(engine, [&]() {
        engine->reloadPackFrom(pack);
        second = engine->fontIds();
    });
    // Equal ids in equal order mean the registrations were kept, not removed and made anew.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(box.logged(QStringLiteral("pack font reused path=%1/fonts/ui.ttf").arg(pack)));
    EXPECT_TRUE(box.logged(QStringLiteral("pack font reused path=%1/fonts/a.ttf").arg(pack)));
    EXPECT_FALSE(box.logged(QStringLiteral("pack font loaded")));
    EXPECT_FALSE(QFontDatabase::applicationFontFamilies(first.value(0)).isEmpty());

    QVector<int> third;
    onEngine(engine, [&]() {
        engine->reloadPackFrom(bare);
        third = engine->fontIds();
    });
    // The database returns no families for an id that is no longer registered, so the loop proves
    // the fonts were released and not merely forgotten by the engine.
    EXPECT_TRUE(third.isEmpty());
    for (int id : first)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
}

// Listed languages limit what setLanguage accepts, not what translate may return: "only.de" has
// text in German alone, which is not listed, and still yields it instead of the fallback.
TEST(Engine, TranslationAndLanguages)
{
    LogSandbox box;
    const QString pack = box.path(QStringLiteral("pack"));
    writePack(pack, {QStringLiteral("main")},
              {QStringLiteral(R"(locales.json={"languages":["zh","en"],"strings":{"only.de":{"de":"Deutsch"},"both":{"zh":"Z","en":"E"}}})")});
    Started s;
    start(s, pack);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    Hmi::Engine *engine = s.thread.engine();
    QString deText, missing, before, after, chosen, rejected;
    onEngine(engine, [&]() {
        deText = engine->translate(QStringLiteral("only.de"), QStringLiteral("fb"));
        missing = engine->translate(QStringLiteral("nope"), QStringLiteral("fb"));
        before = engine->translate(QStringLiteral("both"), QString());
        engine->setLanguage(QStringLiteral("local"), QStringLiteral("fr"));
        // The region form zh_CN passes because zh is listed, while fr is refused. A null and an
        // empty channel name are both tried; neither logs a refusal or changes the text of "both".
        engine->setLanguage(QString(), QStringLiteral("zh_CN"));
        engine->setLanguage(QStringLiteral(""), QStringLiteral("zh_CN"));
        engine->setLanguage(QStringLiteral("other"), QStringLiteral("zh_CN"));
        after = engine->translate(QStringLiteral("both"), QString());
        chosen = engine->channelLanguage(QStringLiteral("other"));
        rejected = engine->channelLanguage(QStringLiteral("local"));
    });
    // The language is kept as it was given, not shortened to the listed zh.
    EXPECT_EQ(chosen, QStringLiteral("zh_CN"));
    EXPECT_TRUE(rejected.isEmpty());
    EXPECT_EQ(deText, QStringLiteral("Deutsch"));
    EXPECT_EQ(missing, QStringLiteral("fb"));
    EXPECT_EQ(before, QStringLiteral("E"));
    EXPECT_TRUE(box.loggedAt(QStringLiteral("warn"), QStringLiteral("setLanguage rejected: fr")));
    EXPECT_FALSE(box.logged(QStringLiteral("setLanguage rejected: zh_CN")));
    EXPECT_EQ(after, QStringLiteral("E")) << "the current channel kept its language";
}
