/*
 * Checks which files ChartSessionBackup finds, lists, restores or deletes for a session id or a
 * user message. A session is either a folder with a session.json or a single agent_session_ file,
 * and a turn's archives are reached through the message's backup id or the path recorded in it.
 * The cases lay one-byte files in the fixture's temporary folder, call the functions and look at
 * what is returned or still there. Several use ids and paths that lead out of the session's folder
 * and check that files elsewhere survive.
 */
#include <agent/session/ChartSessionBackup.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

namespace {

// Makes the parent folders too, so a test can name a deep path straight away. The content does not
// matter, only that the file exists.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

QString uuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Without a path the message has no project_backup, and its archive can be found by the id alone.
// The two are independent, so a test can make them disagree.
QJsonObject userMessage(const QString &backupId, const QString &archivePath = QString())
{
    QJsonObject message{{"role", "user"}, {"content", "go"}, {"user_backup_id", backupId}};
    if (!archivePath.isEmpty())
        message.insert("project_backup", QJsonObject{{"id", backupId}, {"path", archivePath}});
    return message;
}

// Put between user messages so that a position in the array differs from a count of user turns.
const QJsonObject assistant{{"role", "assistant"}, {"content", "done"}};

} // namespace

// GoogleTest makes a new fixture object for each test, so each one starts with an empty folder
// that is removed afterwards.
class SessionFolders : public ::testing::Test
{
protected:
    // Not created here. It lies one level below the temporary folder, which leaves room for files
    // outside it that an id such as ".." could reach.
    QString sessions() const { return dir.filePath("sessions"); }
    // Only names the path and creates nothing. It is empty where the id is not a UUID.
    QString archive(const QString &session, const QString &id) const
    {
        return ChartSessionBackup::preTurnArchivePath(sessions(), session, id);
    }
    QTemporaryDir dir;
};

TEST_F(SessionFolders, ListingLocatingAndDeletingSessions)
{
    using namespace ChartSessionBackup;
    EXPECT_TRUE(listSessionIds(sessions()).isEmpty()) << "no folder, no sessions";
    touch(sessions() + "/b-folder/session.json");
    touch(sessions() + "/a-folder/session.json");
    QDir().mkpath(sessions() + "/empty-folder");
    touch(sessions() + "/empty-folder/other.json");
    touch(sessions() + "/Agent_Session_X.JSON");
    touch(sessions() + "/agent_session_a-folder.json");
    touch(sessions() + "/agent_session_.json");
    // a-folder exists in both forms but is listed once, X is found although its file name differs
    // in case, and neither a folder without session.json nor a file name without an id counts.
    EXPECT_EQ(listSessionIds(sessions()), (QStringList{"a-folder", "b-folder", "X"}));

    EXPECT_EQ(sessionFilePath(sessions(), " b-folder "), QDir::toNativeSeparators(sessions() + "/b-folder/session.json"));
    touch(sessions() + "/agent_session_old.json");
    // The single file is used only where it is there; otherwise the path is the folder form.
    EXPECT_EQ(sessionFilePath(sessions(), "old"), QDir::toNativeSeparators(sessions() + "/agent_session_old.json"));
    EXPECT_EQ(sessionFilePath(sessions(), "new-id"), QDir::toNativeSeparators(sessions() + "/new-id/session.json"))
        << "a new session uses the folder form before its file exists";

    // An unknown session counts as deleted, since nothing of it is left.
    EXPECT_TRUE(deleteSession(sessions(), "unknown"));
    EXPECT_TRUE(deleteSession(sessions(), "a-folder"));
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/a-folder"));
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/agent_session_a-folder.json")) << "both forms go";
    EXPECT_TRUE(QFileInfo::exists(sessions() + "/b-folder/session.json"));

    EXPECT_TRUE(ensureSessionDir(sessions(), "fresh"));
    EXPECT_TRUE(QFileInfo(sessions() + "/fresh").isDir());
    // A blank id is refused: joined to the path it would name the sessions folder itself.
    EXPECT_FALSE(ensureSessionDir(sessions(), "  "));
}

TEST_F(SessionFolders, SessionIdsFromFileNamesStayInsideTheSessionsFolder)
{
    using namespace ChartSessionBackup;
    const QString id = uuid();
    // Lies where the id ".." would lead, so deleting by that id would take it along.
    touch(dir.filePath("settings.json"));
    touch(sessions() + "/" + id + "/session.json");
    // Between the prefix and ".json" this name holds the id ".."; the next two give "." and
    // ".hidden". None of them may be listed.
    touch(sessions() + "/agent_session_...json");
    touch(sessions() + "/agent_session_..json");
    touch(sessions() + "/agent_session_.hidden.json");
    touch(dir.filePath("outside/session.json"));
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), sessions() + "/linked"));
    // The order is fixed although the id is random: a UUID starts with a digit or a letter from a
    // to f, which sorts before "linked".
    EXPECT_EQ(listSessionIds(sessions()), (QStringList{id, "linked"}));

    for (const QString &bad : {QString(".."), QString("."), QString("../sessions"), QString("a/b"), QString(".hidden")})
        EXPECT_FALSE(deleteSession(sessions(), bad)) << bad.toStdString();
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("settings.json")));
    EXPECT_TRUE(QFileInfo::exists(sessions() + "/" + id + "/session.json"));

    EXPECT_TRUE(deleteSession(sessions(), "linked")) << "the link goes, not what it points to";
    // Asked of the link itself, because exists() follows a link and says nothing about one whose
    // target is gone.
    EXPECT_FALSE(QFileInfo(sessions() + "/linked").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("outside/session.json")));
    EXPECT_TRUE(deleteSession(sessions(), id));
    EXPECT_FALSE(QFileInfo::exists(sessions() + "/" + id));
}

TEST_F(SessionFolders, ArchiveNamesAndUserMessages)
{
    using namespace ChartSessionBackup;
    const QString id = uuid();
    EXPECT_EQ(preTurnArchivePath(sessions(), "s", " " + id + " "), QDir::toNativeSeparators(sessions() + "/s/" + id + ".prj.data"));
    EXPECT_EQ(postTurnArchivePath(sessions(), "s", id), QDir::toNativeSeparators(sessions() + "/s/" + id + "_post.prj.data"));
    // Only a UUID without braces gives a path. The short "1234" is refused here, though an archive
    // of that name can still be deleted by its path.
    for (const QString &bad : {QString(), QString("  "), QString("../../x"), QString("1234"), "{" + id + "}"})
        EXPECT_TRUE(preTurnArchivePath(sessions(), "s", bad).isEmpty()) << bad.toStdString();

    const QJsonArray messages{QJsonValue(7), QJsonObject{{"role", " User "}}, assistant, QJsonObject{{"role", "user"}}};
    // The argument counts user messages from zero and the result is a position in the array. The
    // number 7 is skipped, so the first user message is at 1 and the second, past the assistant's,
    // at 3.
    EXPECT_EQ(userMessageIndex(messages, 0), 1);
    EXPECT_EQ(userMessageIndex(messages, 1), 3);
    EXPECT_EQ(userMessageIndex(messages, 2), -1);
    EXPECT_EQ(userMessageIndex(messages, -1), -1);
}

TEST_F(SessionFolders, RestorePointsAreTheNearestExistingArchiveInsideTheSession)
{
    using namespace ChartSessionBackup;
    const QString first = uuid();
    const QString second = uuid();
    touch(archive("s", first));
    const QString backslashed = QString(archive("s", second)).replace('/', '\\');
    const QJsonArray messages{userMessage(first), assistant, userMessage(second, backslashed), assistant};

    struct Case {
        int n;
        QString expected;
    };
    // n is a position in the message array and the search goes back from it. From 3 it passes the
    // second turn, then reaches the first turn's archive at 0. Positions outside the four messages
    // give nothing.
    const Case cases[] = {
        {4, QString()}, {9, QString()}, {-1, QString()},
        {3, archive("s", first)},  // the second turn's archive is missing
        {0, archive("s", first)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(findRestoreArchive(messages, c.n, sessions(), "s"), c.expected) << c.n;

    QSet<QString> seen;
    QStringList paths;
    // The paths are candidates, before the turn first and after it second; neither of these files
    // exists.
    collectMessageArchives(messages.at(2).toObject(), sessions(), "s", seen, paths);
    EXPECT_EQ(paths, (QStringList{archive("s", second), postTurnArchivePath(sessions(), "s", second)}))
        << "a path equal to the pre-turn path but for separators is tried once";
    paths.clear();
    seen.clear();
    collectMessageArchives(userMessage("  ", archive("s", first)), sessions(), "s", seen, paths);
    EXPECT_EQ(paths, QStringList{archive("s", first)}) << "a blank backup id gives only the recorded path";
}

TEST_F(SessionFolders, ArchivesNamedOutsideTheSessionFolderAreNeverRestoredOrDeleted)
{
    using namespace ChartSessionBackup;
    const QString victim = dir.filePath("project/Project.xml");
    touch(victim);
    const QString other = uuid();
    touch(archive("other", other));
    // On a POSIX system ".." is resolved only through a folder that exists. Without this one the
    // path that climbs out of s would lead nowhere, and the checks would prove nothing.
    QDir().mkpath(sessions() + "/s");
    const QJsonArray messages{
        userMessage("../../project/Project", victim),
        userMessage(uuid(), sessions() + "/s/../../project/Project.xml"),
        userMessage(uuid(), archive("other", other)),
        userMessage("1234", sessions() + "/s/1234.prj.data/../../other/" + other + ".prj.data"),
    };
    // The messages name a file outside by a relative id and a full path, a path that starts in s
    // and climbs out, another session's archive, and a path that reaches that archive through a
    // file name in s.
    for (int n = 0; n < messages.size(); ++n)
        EXPECT_TRUE(findRestoreArchive(messages, n, sessions(), "s").isEmpty()) << n;
    // A chat id of another form than the IDE makes (a path, as an edited session file may give) has no folder
    // that holds them either.
    for (const QString &id : {QStringLiteral("/"), dir.path(), sessions(), QStringLiteral(".."), QString()}) {
        for (int n = 0; n < messages.size(); ++n)
            EXPECT_TRUE(findRestoreArchive(messages, n, sessions(), id).isEmpty()) << id.toStdString() << " " << n;
        // Here the message's id and path agree on an archive that exists, so only the session id
        // can be the ground for refusing it.
        EXPECT_TRUE(ownRestoreArchive(userMessage(other, archive("other", other)), sessions(), id).isEmpty()) << id.toStdString();
    }
    // Position 0 takes in all four messages. With "/" as the session id, every absolute path would
    // lie inside the session's folder if that id were accepted.
    deleteTurnBackups(messages, 0, sessions(), "s");
    deleteTurnBackups(messages, 0, sessions(), "/");
    deleteBackupArchive(victim, sessions() + "/s");
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(archive("other", other)));
}

TEST_F(SessionFolders, DeletingArchivesTakesTheirSideFiles)
{
    using namespace ChartSessionBackup;
    const QString session = sessions() + "/s";
    const QString plain = session + "/1234.prj.data";
    touch(plain);
    const QStringList sides = archiveSideFiles(plain);
    // The side file's name replaces ".data" and keeps ".prj".
    EXPECT_EQ(sides.first(), session + "/1234.prj.tree_paths.json");
    ASSERT_EQ(sides.size(), 4);
    for (const QString &side : sides)
        touch(side);
    // Shares the archive's stem but is not among the side files, so it has to stay: deletion goes
    // by the list, not by a name pattern.
    touch(session + "/1234.prj.notes.txt");
    deleteBackupArchive(" " + plain + " ", session);
    EXPECT_FALSE(QFileInfo::exists(plain));
    for (const QString &side : sides)
        EXPECT_FALSE(QFileInfo::exists(side)) << side.toStdString();
    EXPECT_TRUE(QFileInfo::exists(session + "/1234.prj.notes.txt"));

    // A protected project's archive holds its side files inside: only the tree paths file may lie beside it.
    const QString prot = session + "/5678.prj.data";
    touch(prot);
    touch(session + "/5678.prj.tree_paths.json");
    deleteBackupArchive(prot, session);
    EXPECT_FALSE(QFileInfo::exists(prot));
    EXPECT_FALSE(QFileInfo::exists(session + "/5678.prj.tree_paths.json"));

    const QString first = uuid();
    const QString second = uuid();
    touch(archive("s", first));
    touch(archive("s", second));
    touch(ChartSessionBackup::postTurnArchivePath(sessions(), "s", second));
    const QJsonArray messages{userMessage(first), assistant, userMessage(second)};
    // Position 1 is the assistant's message; deletion runs from there to the end, so it takes both
    // archives of the second turn at 2 and leaves the first turn's at 0.
    deleteTurnBackups(messages, 1, sessions(), "s");
    EXPECT_TRUE(QFileInfo::exists(archive("s", first)));
    EXPECT_FALSE(QFileInfo::exists(archive("s", second)));
    EXPECT_FALSE(QFileInfo::exists(ChartSessionBackup::postTurnArchivePath(sessions(), "s", second)));
    // A negative position deletes nothing; it is not taken as the start of the chat.
    deleteTurnBackups(messages, -1, sessions(), "s");
    EXPECT_TRUE(QFileInfo::exists(archive("s", first)));
}
