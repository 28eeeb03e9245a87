// The identity a project folder keeps for its chats, over real folders: moved
// or renamed it keeps its chats, a copy starts its own.
#include <agent/session/ProjectChatIdentity.h>
#include <foundation/files/tests/FifoWatch.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A session file's content as the chat writes it; an older version wrote no project id.
QJsonObject sessionOf(const QString &folder, const QString &projectId = QString())
{
    // With no folder given, "project_fold" is an empty text, which stands for a chat of no
    // project. With no id given, the key "project_id" is left out altogether rather than written
    // empty.
    QJsonObject session{{"id", "s"}, {"project_fold", folder}};
    if (!projectId.isEmpty())
        session.insert("project_id", projectId);
    return {{"session", session}, {"messages", QJsonArray()}};
}

// Copies the identity file alone, which is all that a copied folder needs here. The target's
// folders are made first because QFile::copy makes none, and the target must not hold an identity
// yet, as QFile::copy refuses to replace a file.
bool copyIdentity(const QString &from, const QString &to)
{
    const QString target = ProjectChatIdentity::filePath(to);
    return QDir().mkpath(QFileInfo(target).path()) && QFile::copy(ProjectChatIdentity::filePath(from), target);
}

} // namespace

// Each part builds on the disk state the one before it left: the folder is made, renamed, copied
// while the original stands, and copied again with the original then removed. Every resolve may
// rewrite the identity file, so the order of the calls is part of what is tested.
TEST(ProjectChatIdentity, AMovedFolderKeepsItsChatsAndACopyStartsItsOwn)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString first = QDir::cleanPath(box.filePath("Plant"));
    ASSERT_TRUE(QDir().mkpath(first));
    const ProjectChatIdentity made = ProjectChatIdentity::resolve(first);
    ASSERT_FALSE(made.id().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(ProjectChatIdentity::filePath(first)));
    EXPECT_EQ(ProjectChatIdentity::resolve(first).id(), made.id()) << "read back, not made anew";
    const QJsonObject chat = sessionOf(first, made.id());
    const QJsonObject olderChat = sessionOf(first);

    // The identity file lies inside the folder, so the rename takes it along. What tells a move is
    // that the folder the file was made for no longer exists under its old name.
    const QString renamed = QDir::cleanPath(box.filePath("Plant line 2"));
    ASSERT_TRUE(QDir().rename(first, renamed));
    const ProjectChatIdentity moved = ProjectChatIdentity::resolve(renamed);
    EXPECT_EQ(moved.id(), made.id());
    EXPECT_TRUE(moved.owns(chat));
    EXPECT_TRUE(moved.owns(olderChat)) << "a chat of an older version names the folder it was moved from";
    EXPECT_FALSE(moved.owns(sessionOf(box.filePath("Other"))));
    EXPECT_TRUE(moved.owns(sessionOf(QString()))) << "a chat of no project belongs everywhere";

    // The renamed folder still stands with the same id when the copy is resolved, and that makes
    // this a copy and not a move. Two folders holding one id would otherwise share their chats.
    const QString copy = QDir::cleanPath(box.filePath("Plant copy"));
    ASSERT_TRUE(copyIdentity(renamed, copy));
    const ProjectChatIdentity copied = ProjectChatIdentity::resolve(copy);
    EXPECT_FALSE(copied.id().isEmpty());
    EXPECT_NE(copied.id(), made.id());
    EXPECT_FALSE(copied.owns(chat));
    // This chat names the first folder and no id. The renamed project owns it through its history,
    // and the copy must not inherit that history along with the file.
    EXPECT_FALSE(copied.owns(olderChat));
    EXPECT_TRUE(copied.owns(sessionOf(copy, copied.id())));
    EXPECT_EQ(ProjectChatIdentity::resolve(copy).id(), copied.id()) << "the copy keeps its own from now on";
    EXPECT_EQ(ProjectChatIdentity::resolve(renamed).id(), made.id()) << "the original keeps its own";

    // A copy whose original is gone cannot be told from a move: it takes the chats on.
    const QString second = QDir::cleanPath(box.filePath("Plant copy 2"));
    // The file has to be copied before its source is removed, and the source removed before the
    // copy is resolved. Resolved while the original stood, the second copy would get a new id as
    // the first one did.
    ASSERT_TRUE(copyIdentity(renamed, second));
    ASSERT_TRUE(QDir(renamed).removeRecursively());
    EXPECT_EQ(ProjectChatIdentity::resolve(second).id(), made.id());
}

// The same folder reached by another spelling (a symbolic link) is the same project, not a copy of it.
// A folder's name is the identity's as it is on disk, blanks at either end included.
TEST(ProjectChatIdentity, FolderNamesWithBlanksAtAnEndKeepTheirIdentity)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    // A blank at the end, one at the start, a tab, and a name of nothing but blanks: trimming a
    // path anywhere on the way would give a folder that is not there.
    for (const char *name : {"Plant ", " Plant", "Plant\t", "  "}) {
        const QString folder = box.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(QDir().mkpath(folder)) << '"' << name << '"';
        const ProjectChatIdentity made = ProjectChatIdentity::resolve(folder);
        ASSERT_FALSE(made.id().isEmpty());
        EXPECT_EQ(ProjectChatIdentity::resolve(folder).id(), made.id()) << '"' << name << "\" opened again";
        // The new name ends in a blank too, so both the folder the identity was made for and the
        // one it is now found in would suffer from trimming: " Plant" becomes " Plant moved ".
        const QString renamed = folder + QStringLiteral(" moved ");
        ASSERT_TRUE(QDir().rename(folder, renamed));
        const ProjectChatIdentity moved = ProjectChatIdentity::resolve(renamed);
        EXPECT_EQ(moved.id(), made.id()) << '"' << name << "\" moved";
        EXPECT_TRUE(moved.owns(sessionOf(folder, made.id()))) << '"' << name << '"';
        EXPECT_EQ(ProjectChatIdentity::resolve(renamed).id(), made.id()) << '"' << name << "\" moved, opened again";
        ASSERT_TRUE(QDir(renamed).removeRecursively());
    }
}

// Through the link the path differs from the one the identity was made for, and that folder still
// exists with the same id, which looks just like a copy. Only seeing that both paths lead to one
// directory keeps the id from being replaced.
TEST(ProjectChatIdentity, AFolderOpenedThroughALinkKeepsItsIdentity)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString real = QDir::cleanPath(box.filePath("Plant"));
    ASSERT_TRUE(QDir().mkpath(real));
    const ProjectChatIdentity made = ProjectChatIdentity::resolve(real);
    ASSERT_FALSE(made.id().isEmpty());
    const QString link = QDir::cleanPath(box.filePath("Plant link"));
    ASSERT_TRUE(QFile::link(real, link));
    QFile file(ProjectChatIdentity::filePath(real));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Taken before the folder is resolved through the link, so that the later comparison shows
    // whether that call wrote to the file. The file is closed in between because the same QFile is
    // opened again afterwards.
    const QByteArray before = file.readAll();
    file.close();

    const ProjectChatIdentity through = ProjectChatIdentity::resolve(link);
    EXPECT_EQ(through.id(), made.id());
    EXPECT_TRUE(through.owns(sessionOf(real, made.id())));
    EXPECT_TRUE(through.owns(sessionOf(real))) << "a chat of an older version names the other spelling";
    EXPECT_TRUE(through.owns(sessionOf(link)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "the one identity of the folder is not written over";
    file.close();
    EXPECT_EQ(ProjectChatIdentity::resolve(real).id(), made.id());
}

// A project moved away from a folder that now holds another project does not take that project's chats.
TEST(ProjectChatIdentity, AMovedFolderLeavesTheChatsOfTheProjectNowInItsOldPlace)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString first = QDir::cleanPath(box.filePath("Plant"));
    ASSERT_TRUE(QDir().mkpath(first));
    const ProjectChatIdentity made = ProjectChatIdentity::resolve(first);
    const QString renamed = QDir::cleanPath(box.filePath("Plant old"));
    ASSERT_TRUE(QDir().rename(first, renamed));
    ASSERT_TRUE(QDir().mkpath(first));
    // The new project gets its identity before the moved one is resolved. At that moment the old
    // place belongs to another id, so the moved project may not claim it as a folder it came from.
    const ProjectChatIdentity other = ProjectChatIdentity::resolve(first);
    ASSERT_FALSE(other.id().isEmpty());
    ASSERT_NE(other.id(), made.id());

    const ProjectChatIdentity moved = ProjectChatIdentity::resolve(renamed);
    EXPECT_EQ(moved.id(), made.id());
    EXPECT_FALSE(moved.owns(sessionOf(first))) << "an older chat of the project that lives there now";
    EXPECT_FALSE(moved.owns(sessionOf(first, other.id())));
    EXPECT_TRUE(moved.owns(sessionOf(renamed)));
    QFile file(ProjectChatIdentity::filePath(renamed));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The refusal has to be in the file as well as in the object: an old place written down here
    // would give the other project's older chats to this one at a later opening.
    EXPECT_FALSE(QJsonDocument::fromJson(file.readAll()).object().value("earlier_folders").toArray().contains(first));
    EXPECT_EQ(ProjectChatIdentity::resolve(first).id(), other.id());

    // Where the old place holds a folder without an identity of its own, the older chats that name it are still its.
    const QString third = QDir::cleanPath(box.filePath("Plant third"));
    // A second move, from "Plant old" to "Plant third". The folder made anew at the old place is
    // never resolved, so it holds no identity, unlike the one at "Plant".
    ASSERT_TRUE(QDir().rename(renamed, third));
    ASSERT_TRUE(QDir().mkpath(renamed));
    const ProjectChatIdentity again = ProjectChatIdentity::resolve(third);
    EXPECT_EQ(again.id(), made.id());
    EXPECT_TRUE(again.owns(sessionOf(renamed)));
    // "Plant" was kept out of the history at the first move, and the second move does not bring it
    // back.
    EXPECT_FALSE(again.owns(sessionOf(first)));
}

// An identity file too large to be one is left as it is, and the folder's chats are told by the folder alone;
// of the folders a project was moved from, only the newest are kept.
TEST(ProjectChatIdentity, AnOversizedIdentityIsLeftAndEarlierFoldersAreBounded)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString folder = QDir::cleanPath(box.filePath("Plant"));
    const QString path = ProjectChatIdentity::filePath(folder);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    // The one earlier folder is a text of 65,536 characters, so the file is larger than 64 KiB.
    // Otherwise it is well-formed and names its own folder, which leaves its size as the reason to
    // refuse it.
    const QByteArray huge = QJsonDocument(QJsonObject{{"id", "kept"}, {"folder", folder},
                                                      {"earlier_folders", QJsonArray{QString(64 * 1024, 'x')}}})
                                .toJson();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(huge), huge.size());
    file.close();
    const ProjectChatIdentity refused = ProjectChatIdentity::resolve(folder);
    EXPECT_TRUE(refused.id().isEmpty());
    // With an empty identity the id in a chat does not count: the folder matches, and that is
    // enough.
    EXPECT_TRUE(refused.owns(sessionOf(folder, "kept")));
    EXPECT_FALSE(refused.owns(sessionOf(box.filePath("Other"))));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), huge) << "the file is not lost";
    file.close();

    // Moved from folder to folder on this machine: a long history of earlier folders, newest first.
    ASSERT_TRUE(QFile::remove(path));
    QStringList places;
    // The newest place is put first, so each turn renames the second entry to the first; only the
    // first turn starts from the folder itself. After 100 turns the list runs from "gone 99" down
    // to "gone 0".
    for (int i = 0; i < 100; ++i) {
        places.prepend(QDir::cleanPath(box.filePath(QStringLiteral("gone %1").arg(i))));
        ASSERT_TRUE(places.size() == 1 ? QDir().rename(folder, places.first())
                                       : QDir().rename(places.at(1), places.first()));
        // Resolving at every stop is what records the place just left; a stop without it would be
        // missing from the history. The first call also makes the id, since the oversized file was
        // removed.
        ASSERT_FALSE(ProjectChatIdentity::resolve(places.first()).id().isEmpty());
    }
    const QString gone = places.first();
    const QString movedId = ProjectChatIdentity::resolve(gone).id();
    // Back at the starting path, so the QFile opened on it earlier reads the identity again, and
    // "gone 99" becomes the newest earlier folder.
    ASSERT_TRUE(QDir().rename(gone, folder));
    const ProjectChatIdentity moved = ProjectChatIdentity::resolve(folder);
    EXPECT_EQ(moved.id(), movedId);
    EXPECT_TRUE(moved.owns(sessionOf(gone)));
    EXPECT_TRUE(moved.owns(sessionOf(places.at(1))));
    EXPECT_FALSE(moved.owns(sessionOf(places.last())));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray kept = QJsonDocument::fromJson(file.readAll()).object().value("earlier_folders").toArray();
    file.close();
    // The folder has left 100 places and 32 are kept, "gone 99" down to "gone 68". This is why
    // "gone 98" is still owned above and "gone 0" is not.
    EXPECT_EQ(kept.size(), 32);
    EXPECT_EQ(kept.first().toString(), gone);
    EXPECT_EQ(ProjectChatIdentity::resolve(folder).id(), movedId) << "what is written reads back";
}

// An id that cannot be stored would be another one at the next opening, so none is given, and a
// chat's own id is then passed over in favour of its folder.
TEST(ProjectChatIdentity, AFolderWhereNoIdentityCanBeWrittenTellsChatsByFolderAlone)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString folder = QDir::cleanPath(box.filePath("Blocked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // A file where the identity's folder would go: nothing can be written there, whoever runs the test.
    QFile blocker(folder + "/.corvid");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ProjectChatIdentity identity = ProjectChatIdentity::resolve(folder);
    EXPECT_TRUE(identity.id().isEmpty());
    EXPECT_TRUE(identity.owns(sessionOf(folder, "some-id")));
    EXPECT_FALSE(identity.owns(sessionOf(box.filePath("Other"))));
}

namespace {

// A file that cannot be opened and an empty one both give empty bytes. A caller comparing two
// results should first assert that one is not empty, or two failed reads would count as equal.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A received folder's .corvid may be a link out, or hold a FIFO or a link to another project's identity: none is
// read, waited on or written through, and the folder's chats are told by the folder alone.
TEST(ProjectChatIdentity, ALinkedOrSpecialIdentityFileIsLeftUnread)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString other = QDir::cleanPath(box.filePath("Other"));
    ASSERT_TRUE(QDir().mkpath(other));
    const QString otherId = ProjectChatIdentity::resolve(other).id();
    const QByteArray otherFile = fileBytes(ProjectChatIdentity::filePath(other));
    ASSERT_FALSE(otherFile.isEmpty());
    const QString outside = QDir::cleanPath(box.filePath("outside"));
    ASSERT_TRUE(QDir().mkpath(outside));

    struct Case
    {
        const char *name;
        std::function<bool(const QString &corvid)> plant;
    };
    const QList<Case> cases = {
        {"a FIFO", [](const QString &corvid) {
             // Opening a FIFO for reading blocks until a writer comes, so a plain open of this
             // path would hang the caller.
             return QDir().mkpath(corvid) && ::mkfifo(QFile::encodeName(corvid + "/chat_identity.json"), 0600) == 0;
         }},
        {"a .corvid linked to a folder outside", [&](const QString &corvid) { return QFile::link(outside, corvid); }},
        {"a link to another project's identity", [&](const QString &corvid) {
             return QDir().mkpath(corvid) && QFile::link(ProjectChatIdentity::filePath(other), corvid + "/chat_identity.json");
         }},
    };
    // Every case uses the same folder name and removes the folder at its end. The removal deletes
    // a link itself and not what it points to, so the outside folder and the other project's
    // identity last through all cases.
    for (const Case &c : cases) {
        const QString folder = QDir::cleanPath(box.filePath("Received"));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(c.plant(folder + "/.corvid")) << c.name;
        // Has to be running before the folder is resolved, as the wait it is to notice would
        // happen inside that call.
        FifoWatch watch(folder + "/.corvid/chat_identity.json");
        const ProjectChatIdentity identity = ProjectChatIdentity::resolve(folder);
        EXPECT_FALSE(watch.stop()) << c.name << ": the identity was waited on";
        EXPECT_TRUE(identity.id().isEmpty()) << c.name;
        EXPECT_FALSE(identity.owns(sessionOf(other, otherId))) << c.name;
        EXPECT_TRUE(identity.owns(sessionOf(folder))) << c.name;
        // Hidden entries are asked for by name because AllEntries leaves them out, and a file
        // whose name begins with a dot would go unseen.
        EXPECT_TRUE(QDir(outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << c.name;
        EXPECT_EQ(fileBytes(ProjectChatIdentity::filePath(other)), otherFile) << c.name;
        // The names are compared as pointers, which works because the loop's case is a reference
        // into the same list. In the second case the link is .corvid itself; in the others the
        // planted entry is the file inside it.
        const QFileInfo planted(folder + (c.name == cases.at(1).name ? "/.corvid" : "/.corvid/chat_identity.json"));
        EXPECT_TRUE(planted.isSymLink() || !planted.isFile()) << c.name << ": left as it is";
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    EXPECT_EQ(ProjectChatIdentity::resolve(other).id(), otherId);
}

// Copies received from another machine carry its identity: each starts its own chats here, and the folders the
// file names as earlier ones claim nothing. A file of an older version keeps its id in its own folder.
TEST(ProjectChatIdentity, AnIdentityWrittenOnAnotherMachineIsACopys)
{
    QTemporaryDir box;
    ASSERT_TRUE(box.isValid());
    const QString victim = QDir::cleanPath(box.filePath("Victim"));
    // The QFile goes out of scope when the lambda returns, which flushes and closes it, so the
    // bytes are on the disk before the folder is resolved.
    const auto plant = [](const QString &folder, const QJsonObject &root) {
        const QString path = ProjectChatIdentity::filePath(folder);
        QFile file(path);
        return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly)
            && file.write(QJsonDocument(root).toJson()) > 0;
    };
    // The file names a folder other than the one it will lie in, and lists the victim's folder as
    // an earlier one. Taken at its word, it would hand the victim's chats to whoever opens it.
    const QJsonObject elsewhere{{"id", "from-elsewhere"}, {"folder", "/elsewhere/Plant"},
                                {"earlier_folders", QJsonArray{victim}}, {"seal", QString(64, 'a')}};
    const QString first = QDir::cleanPath(box.filePath("Plant A"));
    const QString second = QDir::cleanPath(box.filePath("Plant B"));
    ASSERT_TRUE(plant(first, elsewhere));
    // The same bytes go into two folders, so the new ids must differ from each other as well as
    // from the one in the file.
    ASSERT_TRUE(plant(second, elsewhere));
    const ProjectChatIdentity a = ProjectChatIdentity::resolve(first);
    const ProjectChatIdentity b = ProjectChatIdentity::resolve(second);
    EXPECT_FALSE(a.id().isEmpty());
    EXPECT_NE(a.id(), "from-elsewhere");
    EXPECT_NE(b.id(), a.id());
    EXPECT_FALSE(a.owns(sessionOf(second, b.id())));
    EXPECT_FALSE(a.hasBeenAt(victim));
    EXPECT_FALSE(a.owns(sessionOf(victim)));
    EXPECT_EQ(ProjectChatIdentity::resolve(first).id(), a.id()) << "its own from now on";

    const QString older = QDir::cleanPath(box.filePath("Plant older"));
    // Without a seal, but naming the folder it lies in: that is enough for the id to be kept, yet
    // not for its earlier folders to be believed.
    ASSERT_TRUE(plant(older, {{"id", "older-id"}, {"folder", older}, {"earlier_folders", QJsonArray{victim}}}));
    const ProjectChatIdentity kept = ProjectChatIdentity::resolve(older);
    EXPECT_EQ(kept.id(), "older-id");
    EXPECT_FALSE(kept.hasBeenAt(victim));
    const QString renamed = QDir::cleanPath(box.filePath("Plant older renamed"));
    // The folder was resolved once before this rename. Only after that does the file vouch for the
    // move, so that the id stays and the folder just left enters the history, still without the
    // victim's.
    ASSERT_TRUE(QDir().rename(older, renamed));
    const ProjectChatIdentity moved = ProjectChatIdentity::resolve(renamed);
    EXPECT_EQ(moved.id(), "older-id") << "sealed when it was read in its own folder";
    EXPECT_TRUE(moved.hasBeenAt(older));
    EXPECT_FALSE(moved.hasBeenAt(victim));
}
