/*
 * Checks the change set that one shared instance keeps for the whole program, fed with JSON change
 * records and chat messages or with a live AgentSession. Records decide which paths and networks
 * count as changed, messages decide which project backup belongs to the turn. The instance
 * outlives a test, so the tests that fill it end with it empty, by clear() or by a rebuild without
 * a session.
 */
#include <agent/base/AiChangeSet.h>
#include <agent/session/AgentSession.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// The literal has to be a JSON array: text that fails to parse yields an empty array, and the test
// would then run on no changes at all.
QJsonObject changes(const char *json)
{
    return QJsonObject{{QStringLiteral("changes"), QJsonDocument::fromJson(json).array()}};
}

// The padded, capitalised role is deliberate: the backup test finds its file only if roles are
// compared trimmed and without regard to case.
QJsonObject userTurn(const QString &backup)
{
    return QJsonObject{{QStringLiteral("role"), QStringLiteral(" User ")},
                       {QStringLiteral("project_backup"), QJsonObject{{QStringLiteral("path"), backup}}}};
}

} // namespace

TEST(AiChangeSet, KeysAreTrimmedLowerCaseAndSkipDeletedOnes)
{
    AiChangeSet *set = AiChangeSet::instance();
    // The first two records fold into one key, and the second, having no networks, must not wipe
    // those of the first. The action is compared exactly: "deleted" drops a record, "Deleted" does
    // not.
    set->rebuildFromSessionData({}, changes(R"([
        {"path": "PLC_0/FB/Motor", "action": "modified",
         "networks": [" Network_3 ", "", "network_3", "Network_12", "Network_2"]},
        {"path": " plc_0/fb/motor ", "action": "added"},
        {"path": "PLC_0/FB/Gone", "action": "deleted"},
        {"path": "PLC_0/FB/Kept", "action": "Deleted"},
        {"path": "   ", "action": "added"},
        {"action": "added"},
        "not a record"
    ])"));
    // Sorted here so that the check does not depend on the order the set returns.
    QStringList paths = set->changedPaths();
    paths.sort();
    EXPECT_EQ(paths, QStringList({"plc_0/fb/kept", "plc_0/fb/motor"}));
    // "network_3" repeats " Network_3 " and the first spelling stays, trimmed. The order is by
    // number: as text, "Network_12" would come before "Network_2".
    EXPECT_EQ(set->changedNetworks(QStringLiteral("PLC_0/FB/Motor")),
              QStringList({"Network_2", "Network_3", "Network_12"}));
    const struct
    {
        const char *path;
        bool changed;
    } cases[] = {{"PLC_0/FB/Motor", true}, {"PLC_0", true}, {"plc_0/fb", true}, {"PLC_0/F", false},
                 {"PLC_0/FB/Gone", false}, {"", false}, {"   ", false}, {" PLC_0/FB/MOTOR ", true}};
    // A folder counts as changed when a changed path lies below it, by whole segments: "PLC_0/F"
    // is a text prefix of "plc_0/fb/motor" but no parent of it. contains() below takes the exact
    // path only.
    for (const auto &c : cases)
        EXPECT_EQ(set->hasChangeAt(QString::fromLatin1(c.path)), c.changed) << c.path;
    EXPECT_TRUE(set->contains(QStringLiteral("PLC_0/FB/Motor")));
    EXPECT_FALSE(set->contains(QStringLiteral("PLC_0")));
    set->clear();
}

// The newest user turn names removed.zip, which is never created, so the search goes back to
// older.zip. Once that is removed too, no backup is left.
TEST(AiChangeSet, BackupOfTheNewestTurnWhoseFileStillExists)
{
    QTemporaryDir box;
    const QString older = box.filePath(QStringLiteral("older.zip"));
    QFile(older).open(QIODevice::WriteOnly);
    AiChangeSet *set = AiChangeSet::instance();
    const QJsonArray messages{userTurn(older), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")}},
                              userTurn(box.filePath(QStringLiteral("removed.zip")))};
    set->rebuildFromSessionData(messages, changes(R"([{"path": "A", "action": "added"}])"));
    EXPECT_EQ(set->turnBackupPath(), older);
    QFile::remove(older);
    set->rebuildFromSessionData(messages, changes(R"([{"path": "A", "action": "added"}])"));
    EXPECT_TRUE(set->turnBackupPath().isEmpty());
    EXPECT_EQ(set->changedPaths(), QStringList({"a"})) << "the changes count without a backup";
    set->clear();
}

// The first clear() drops leftovers before the spy listens. The final count of 3 is the empty
// rebuild, the filled rebuild and the clear() of a filled set.
TEST(AiChangeSet, ClearIsSilentWhenEmptyAndRebuildAlwaysSignals)
{
    AiChangeSet *set = AiChangeSet::instance();
    set->clear();
    QSignalSpy spy(set, &AiChangeSet::changed);
    set->clear();
    EXPECT_EQ(spy.count(), 0);
    set->rebuildFromSessionData({}, {});
    EXPECT_EQ(spy.count(), 1) << "an empty rebuild still signals";
    set->rebuildFromSessionData({}, changes(R"([{"path": "A", "action": "added"}])"));
    set->clear();
    EXPECT_EQ(spy.count(), 3);
    EXPECT_TRUE(set->changedPaths().isEmpty());
}

// 0 stands for "no number". Outer blanks are trimmed, but the prefix is case-sensitive and digits
// alone may follow it.
TEST(AiChangeSet, NetworkNumbers)
{
    const struct
    {
        const char *text;
        int number;
    } cases[] = {{"Network_7", 7}, {" Network_12 ", 12}, {"network_7", 0}, {"Network_", 0}, {"Network_3a", 0}, {"", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(AiChangeSet::networkNumber(QString::fromLatin1(c.text)), c.number) << c.text;
}

TEST(AiChangeSet, RebuiltFromTheChatSessionOrEmptiedWithoutOne)
{
    QTemporaryDir box;
    const QString backup = box.filePath(QStringLiteral("b1.prj.data"));
    QFile(backup).open(QIODevice::WriteOnly);
    AgentSession session;
    session.appendUserMessage(QStringLiteral("turn"), QJsonObject{{QStringLiteral("project_backup"),
                                                                   QJsonObject{{QStringLiteral("path"), backup}}}});
    AiChangeSet *set = AiChangeSet::instance();
    QSignalSpy spy(set, &AiChangeSet::changed);
    set->rebuildFromSession(&session, changes(R"([{"path": "PLC_0/FB/Motor", "action": "modified"}])"));
    EXPECT_EQ(set->turnBackupPath(), backup);
    EXPECT_TRUE(set->hasChangeAt(QStringLiteral("PLC_0")));
    // Without a session the change records passed along are dropped as well, and this rebuild
    // signals like the one before.
    set->rebuildFromSession(nullptr, changes(R"([{"path": "PLC_0/FB/Motor", "action": "modified"}])"));
    EXPECT_TRUE(set->changedPaths().isEmpty());
    EXPECT_TRUE(set->turnBackupPath().isEmpty());
    EXPECT_EQ(spy.count(), 2);
}
