#include <agent/session/AgentSession.h>
#include <agent/session/SessionJournal.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <random>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One step of a chat, as the chat window takes them: a few kinds of change, chosen by a fixed seed, with every
// text of the step's own so that two runs of the same steps give the same chat.
void takeStep(AgentSession &session, int step)
{
    std::mt19937 random(unsigned(step) * 7919u + 17u);
    const QString text = QStringLiteral("step %1 ").arg(step) + QString(int(random() % 200), QLatin1Char('x'));
    switch (random() % 6) {
    case 0:
    case 1:
        session.appendUserMessage(text, {{"user_backup_id", QStringLiteral("b%1").arg(step)}});
        break;
    case 2:
        session.appendAssistantText(text);
        break;
    case 3:
        if (session.messages().isEmpty())
            session.appendAssistantText(text);
        else
            session.setMessageField(int(random() % unsigned(session.messages().size())), "content", text);
        break;
    case 4: {
        // The report keeps every request of the chat: a list that grows.
        QJsonObject report = session.latestOutcomeReport();
        QJsonArray requests = report.value("requests").toArray();
        requests.append(QJsonObject{{"step", step}, {"text", text.left(40)}});
        report.insert("requests", requests);
        report.insert("step", step);
        session.setTitle(text.left(30));
        session.setLatestOutcomeReport(report);
        break;
    }
    default:
        if (session.messages().size() > 4)
            session.truncateMessages(session.messages().size() - 2);
        else
            session.appendUserMessage(text, {{"user_backup_id", QStringLiteral("b%1").arg(step)}});
        break;
    }
}

// The file's content of a chat that took the first steps, made in memory alone: the oracle.
QJsonObject chatAfter(int steps)
{
    AgentSession session;
    session.setId("journal");
    for (int step = 0; step < steps; ++step)
        takeStep(session, step);
    return session.toJson();
}

QJsonObject reopened(const QString &path, QStringList *notes = nullptr)
{
    AgentSession session;
    session.setStorageFile(path);
    EXPECT_TRUE(session.load());
    if (notes)
        *notes = session.journalNotes();
    return session.toJson();
}

std::unique_ptr<AgentSession> savingSession(const QString &path)
{
    auto session = std::make_unique<AgentSession>();
    session->setId("journal");
    session->setStorageFile(path);
    session->setAutoSave(true);
    return session;
}

// Runs the body in a child process that is killed, as a stop of the IDE leaves the disk.
void inAChildThenKilled(const std::function<void()> &body)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        body();
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended by itself: " << status;
}

} // namespace

TEST(SessionJournal, EachSaveAppendsWhatItsStepChangedAndTheReopenedChatIsTheSavedOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    const QString journal = SessionJournal::pathOf(path);
    auto session = savingSession(path);
    int wholeWrites = 0;
    QByteArray fileBefore;
    for (int step = 0; step < 400; ++step) {
        const qint64 journalBefore = QFileInfo(journal).size();
        takeStep(*session, step);
        session->waitForAutoSave();
        ASSERT_EQ(reopened(path), session->toJson()) << "step " << step;
        const QByteArray file = fileBytes(path);
        if (file != fileBefore) {
            ++wholeWrites;
            EXPECT_FALSE(QFile::exists(journal)) << "the journal goes once the file holds it, step " << step;
        } else {
            // A step adds a message of at most a few hundred bytes: so much is written, whatever the chat holds.
            EXPECT_LT(QFileInfo(journal).size() - journalBefore, 1200) << "step " << step;
            EXPECT_LE(QFileInfo(journal).size(), file.size() / 2 + 1200) << "step " << step;
        }
        fileBefore = file;
    }
    // The first save writes the file; later ones write it again only when the journal has grown past half of it.
    EXPECT_GT(wholeWrites, 1);
    EXPECT_LT(wholeWrites, 40);
    ASSERT_TRUE(QFile::exists(journal)) << "the last steps are in the journal";
    const QJsonObject last = session->toJson();
    session.reset();
    EXPECT_FALSE(QFile::exists(journal)) << "the chat's close writes the file whole";
    EXPECT_EQ(QJsonDocument::fromJson(fileBytes(path)).object(), last) << "session.json alone holds the chat";
}

TEST(SessionJournal, AStopAtAnyPointOfASaveLosesNoSavedStep)
{
    struct Case
    {
        const char *name;
        bool untilAWholeWrite;  // else until the journal holds a few steps
        // What the stop leaves beside the files the saves wrote; returns the steps the reopened chat holds.
        std::function<int(const QString &path, int steps)> leave;
    };
    const Case cases[] = {
        {"after an append", false, [](const QString &, int steps) { return steps; }},
        {"in the middle of an append (a torn last line)", false,
         [](const QString &path, int steps) {
             const QString journal = SessionJournal::pathOf(path);
             const QByteArray bytes = fileBytes(journal);
             EXPECT_TRUE(bytes.endsWith('\n'));
             put(journal, bytes.left(bytes.size() - 9));
             return steps - 1;
         }},
        {"after the whole write, before the journal's removal", true,
         [](const QString &path, int steps) {
             // The journal of the steps before the whole write, put back after it: the file holds them already.
             EXPECT_TRUE(QFile::copy(path + ".kept", SessionJournal::pathOf(path)));
             return steps;
         }},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("session.json");
        const QString journal = SessionJournal::pathOf(path);
        inAChildThenKilled([&] {
            auto session = savingSession(path);
            QByteArray before;
            for (int step = 0;; ++step) {
                const int messagesBefore = session->messages().size();
                takeStep(*session, step);
                session->waitForAutoSave();
                const QByteArray now = fileBytes(journal);
                // A whole write of a step that changed the message count: the journal before it, replayed, would
                // take the count back.
                const bool done = item.untilAWholeWrite ? !before.isEmpty() && !QFile::exists(journal)
                                                              && session->messages().size() != messagesBefore
                                                        : now.count('\n') >= 4;
                if (done) {
                    put(path + ".kept", before);
                    put(path + ".steps", QByteArray::number(step + 1));
                    ::raise(SIGKILL);  // with the chat still open
                }
                before = now;
            }
        });
        const int steps = fileBytes(path + ".steps").toInt();
        ASSERT_GT(steps, 2);
        QFile::remove(path + ".steps");
        const int kept = item.leave(path, steps);
        QFile::remove(path + ".kept");
        QStringList notes;
        EXPECT_EQ(reopened(path, &notes), chatAfter(kept));
        if (kept < steps)
            EXPECT_EQ(notes, QStringList{"The chat's journal ends in a line its write did not finish; it was left out."});
        else
            EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
    }
}

TEST(SessionJournal, AHostileOrDamagedLineIsNotedAndEveryOtherLineKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    const QString journal = SessionJournal::pathOf(path);
    auto session = savingSession(path);
    takeStep(*session, 0);
    session->waitForAutoSave();
    int steps = 1;
    for (; steps < 5; ++steps) {
        takeStep(*session, steps);
        session->waitForAutoSave();
    }
    const QJsonObject saved = session->toJson();
    session.reset();
    // The journal the saves left, rebuilt from the file they started from.
    AgentSession first;
    first.setId("journal");
    takeStep(first, 0);
    const QByteArray file = QJsonDocument(first.toJson()).toJson(QJsonDocument::Indented);
    QList<QByteArray> lines{SessionJournal::headerLine(file)};
    QJsonObject before = first.toJson();
    for (int step = 1; step < steps; ++step) {
        takeStep(first, step);
        lines.append(SessionJournal::stepLine(before, first.toJson()));
        before = first.toJson();
    }
    ASSERT_EQ(first.toJson(), saved);

    QByteArray deepPath = R"({"count":2,"patch":[{"path":[)";
    for (int depth = 0; depth < 100000; ++depth)
        deepPath += depth ? R"(,"k")" : R"("k")";
    deepPath += R"(],"value":1}]})";
    struct Case
    {
        const char *name;
        QByteArray line;
        const char *note;
    };
    const Case cases[] = {
        {"not JSON", "{\"count\": 3, \"patch\": [", "is not a JSON object"},
        {"an array", "[1, 2, 3]", "is not a JSON object"},
        {"a negative count", R"({"count":-1})", "does not fit"},
        {"a count past the messages", R"({"count":1000000000})", "does not fit"},
        {"a fractional count", R"({"count":1.5})", "does not fit"},
        {"a message past the count", R"({"count":1,"set":[{"at":5,"message":{"role":"user"}}]})", "does not fit"},
        {"a message that is no object", R"({"count":2,"set":[{"at":1,"message":"x"}]})", "does not fit"},
        {"the messages patched", R"({"count":2,"patch":[{"path":["messages"],"value":[]}]})", "does not fit"},
        {"a patch that is no array", R"({"count":2,"patch":"x"})", "does not fit"},
        {"a path through a text", R"({"count":2,"patch":[{"path":["session","id","x"],"value":1}]})", "does not fit"},
        {"an append to an object", R"({"count":2,"patch":[{"path":["session"],"append":[1]}]})", "does not fit"},
        {"an empty path", R"({"count":2,"patch":[{"path":[],"value":{}}]})", "does not fit"},
        {"a path of numbers", R"({"count":2,"patch":[{"path":[1],"value":1}]})", "does not fit"},
        {"a path deeper than any key", deepPath, "does not fit"},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(item.name);
        put(path, file);
        QList<QByteArray> hostile = lines;
        hostile.insert(2, item.line + '\n');
        put(journal, hostile.join(QByteArray()));
        QStringList notes;
        EXPECT_EQ(reopened(path, &notes), saved);
        ASSERT_EQ(notes.size(), 1) << notes.join('\n').toStdString();
        EXPECT_TRUE(notes.first().startsWith("Line 3 of the chat's journal")) << notes.first().toStdString();
        EXPECT_TRUE(notes.first().contains(item.note)) << notes.first().toStdString();
    }
    // A journal that follows other bytes of the file is not replayed, whatever it holds.
    put(path, file);
    QList<QByteArray> stale = lines;
    stale.replace(0, SessionJournal::headerLine(file + ' '));
    put(journal, stale.join(QByteArray()));
    QStringList notes;
    EXPECT_EQ(reopened(path, &notes), QJsonDocument::fromJson(file).object());
    EXPECT_TRUE(notes.isEmpty());

    // A link at the journal's path is no journal of this account's: its steps are left out, said, and a save
    // that begins a journal writes a file of its own there, never through the link.
    const QString elsewhere = dir.filePath("elsewhere.journal");
    put(elsewhere, lines.join(QByteArray()));
    QFile::remove(journal);
    ASSERT_TRUE(QFile::link(elsewhere, journal));
    notes.clear();
    EXPECT_EQ(reopened(path, &notes), QJsonDocument::fromJson(file).object());
    ASSERT_EQ(notes.size(), 1) << notes.join('\n').toStdString();
    EXPECT_TRUE(notes.first().contains("not a file this account wrote")) << notes.first().toStdString();
    const QByteArray elsewhereBefore = fileBytes(elsewhere);
    auto linked = savingSession(path);
    for (int step = 0; step < 3; ++step) {
        takeStep(*linked, step);
        linked->waitForAutoSave();
    }
    const QJsonObject linkedSaved = linked->toJson();
    linked.reset();
    EXPECT_EQ(fileBytes(elsewhere), elsewhereBefore);
    EXPECT_FALSE(QFileInfo(journal).isSymLink());
    EXPECT_EQ(reopened(path), linkedSaved);
}

TEST(SessionJournal, AFullDiskIsToldAndTheFileKeepsTheSavedChat)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small disk of its own needs a tmpfs mount, which needs root";
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a tmpfs could not be mounted here: " << std::strerror(errno);
    struct Unmount
    {
        QString disk;
        ~Unmount() { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); }
    } unmount{disk};
    const QString path = disk + "/session.json";
    auto session = savingSession(path);
    for (int step = 0; step < 3; ++step) {
        takeStep(*session, step);
        session->waitForAutoSave();
    }
    const QJsonObject saved = session->toJson();
    ASSERT_EQ(reopened(path), saved);
    // The disk filled to its last byte.
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'f');
        while (filler.write(byte) == 1) {
        }
    }
    const QByteArray journalBefore = fileBytes(SessionJournal::pathOf(path));
    QSignalSpy failed(session.get(), &AgentSession::autoSaveFailed);
    session->appendUserMessage(QString(10000, QLatin1Char('y')), {{"user_backup_id", "full"}});
    session->waitForAutoSave();
    ASSERT_TRUE(failed.wait(5000)) << "the failed save is told";
    EXPECT_FALSE(failed.last().at(1).toString().isEmpty());
    EXPECT_EQ(fileBytes(SessionJournal::pathOf(path)), journalBefore) << "no part of the step is left behind";
    EXPECT_EQ(reopened(path), saved);
    // With room again, the next save writes what the failed one could not.
    ASSERT_TRUE(QFile::remove(disk + "/filler"));
    session->appendAssistantText("after the room came back");
    session->waitForAutoSave();
    EXPECT_EQ(reopened(path), session->toJson());
}
