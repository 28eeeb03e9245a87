#include <agent/session/AgentSession.h>
#include <agent/session/SessionFileTail.h>
#include <agent/session/SessionFileWriter.h>
#include <agent/session/SessionJournal.h>
#include <agent/session/tests/NestedValues.h>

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
#include <iostream>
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
    // The chat's text is the user's alone, in the file as in its journal.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    EXPECT_EQ(QFile::permissions(path) & 0x7077, ownerOnly);
    EXPECT_EQ(QFile::permissions(journal) & 0x7077, ownerOnly);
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

namespace {

// Random session content and changes of it, drawn apart from the journal's own code: nulls anywhere, keys down to
// a hundred levels, messages added, changed and cut off.
class SessionChanges
{
public:
    explicit SessionChanges(unsigned seed) : random(seed) {}

    QJsonObject start()
    {
        QJsonObject content{{"session", QJsonObject{{"id", "journal"}, {"title", text()}}}};
        QJsonArray messages;
        for (int i = int(below(4)); i > 0; --i)
            messages.append(message());
        content.insert("messages", messages);
        for (int i = int(below(3)); i > 0; --i)
            content.insert(key(), value(3));
        return content;
    }

    void change(QJsonObject &content)
    {
        QJsonArray messages = content.value("messages").toArray();
        switch (below(7)) {
        case 0:
            messages.append(message());
            break;
        case 1:
            if (!messages.isEmpty()) {
                const int at = int(below(unsigned(messages.size())));
                QJsonObject changed = messages.at(at).toObject();
                changed.insert(key(), below(3) == 0 ? QJsonValue(QJsonValue::Null) : value(2));
                messages.replace(at, changed);
            }
            break;
        case 2:
            while (!messages.isEmpty() && below(2) == 0)
                messages.removeLast();
            break;
        case 3: {
            // A key as deep as a session's report may put it, or far deeper: nearly always down the keys already there,
            // so that a later change lies deep below what an earlier one made.
            QStringList path{topKey()};
            QJsonValue walked = content.value(path.first());
            for (int depth = int(below(2) == 0 ? 60 + below(40) : below(4)); depth > 0; --depth) {
                const QStringList there = walked.toObject().keys();
                path.append(!there.isEmpty() && below(64) != 0 ? there.at(int(below(unsigned(there.size())))) : key());
                walked = walked.toObject().value(path.last());
            }
            QJsonValue root = content;
            setAt(root, path, 0, below(3) == 0 ? QJsonValue(QJsonValue::Null) : value(2));
            content = root.toObject();
            break;
        }
        case 4: {
            QJsonValue root = content;
            removeSomewhere(root, true);
            content = root.toObject();
            break;
        }
        case 5: {
            const QString at = topKey();
            QJsonArray list = content.value(at).toArray();
            for (int i = 1 + int(below(3)); i > 0; --i)
                list.append(below(4) == 0 ? QJsonValue(QJsonValue::Null) : value(2));
            content.insert(at, list);
            break;
        }
        default:
            content.insert(topKey(), QJsonValue::Null);
            break;
        }
        content.insert("messages", messages);
    }

private:
    unsigned below(unsigned n) { return unsigned(random() % n); }

    QString key()
    {
        static const char *const keys[] = {"a", "b", "report", "", "x y", "\xc3\xa9t\xc3\xa9", "value", "path"};
        return QString::fromUtf8(keys[below(8)]);
    }

    QString topKey()
    {
        static const char *const keys[] = {"session", "latest_outcome_report", "latest_diagnosis_report", "a", "b"};
        return QLatin1String(keys[below(5)]);
    }

    QString text()
    {
        static const char *const texts[] = {"hi", "hello", "", "\"quoted\"\n\ttext", "\xe4\xbd\xa0\xe5\xa5\xbd", "\\"};
        return QString::fromUtf8(texts[below(6)]) + QString::number(below(1000));
    }

    QJsonValue value(int depth)
    {
        switch (below(depth > 0 ? 8 : 5)) {
        case 0: return QJsonValue::Null;
        case 1: return below(2) == 0;
        case 2: return int(below(2000000)) - 1000000;
        case 3: return double(below(100000)) / 64.0;
        case 4: return text();
        case 5: {
            QJsonArray list;
            for (int i = int(below(4)); i > 0; --i)
                list.append(value(depth - 1));
            return list;
        }
        default: {
            QJsonObject object;
            for (int i = int(below(4)); i > 0; --i)
                object.insert(key(), value(depth - 1));
            return object;
        }
        }
    }

    QJsonObject message()
    {
        QJsonObject entry{{"role", below(2) ? "user" : "assistant"}, {"content", text()}};
        if (below(2) == 0)
            entry.insert(key(), value(2));
        return entry;
    }

    // The value at the path, objects made or replaced on the way as an assignment of a nested key makes them.
    void setAt(QJsonValue &node, const QStringList &path, int depth, const QJsonValue &leaf)
    {
        if (depth == path.size()) {
            node = leaf;
            return;
        }
        QJsonObject object = node.toObject();
        QJsonValue child = object.value(path.at(depth));
        setAt(child, path, depth + 1, leaf);
        object.insert(path.at(depth), child);
        node = object;
    }

    // Removes one key somewhere down an object's keys, the messages left alone.
    void removeSomewhere(QJsonValue &node, bool top)
    {
        QJsonObject object = node.toObject();
        QStringList keys = object.keys();
        if (top)
            keys.removeAll("messages");
        if (keys.isEmpty())
            return;
        const QString at = keys.at(int(below(unsigned(keys.size()))));
        QJsonValue child = object.value(at);
        if (child.isObject() && !child.toObject().isEmpty() && below(4) != 0)
            removeSomewhere(child, false), object.insert(at, child);
        else
            object.remove(at);
        node = object;
    }

    std::mt19937 random;
};

} // namespace

// The journal's reader takes every save its writer writes: each journal of random changes, cut at every byte as a
// stop leaves it, reads back as the last save whose line is whole, and a cut within a line is said.
TEST(SessionJournal, RandomChangesCutAtEveryByteReadBackAsSaved)
{
    int cases = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        SessionChanges changes(seed);
        QJsonObject content = changes.start();
        const QByteArray file = QJsonDocument(content).toJson(QJsonDocument::Indented);
        QByteArray journal = SessionJournal::headerLine(file);
        QList<QJsonObject> saves{content};
        for (int save = 0; save < 8; ++save) {
            const QJsonObject before = content;
            changes.change(content);
            const QByteArray line = SessionJournal::stepLine(before, content);
            if (line.isEmpty()) {
                ASSERT_EQ(before, content);
                continue;
            }
            journal += line;
            saves.append(content);
        }
        for (int cut = 0; cut <= journal.size(); ++cut) {
            const QByteArray left = journal.left(cut);
            const int whole = qMax(0, int(left.count('\n')) - 1);
            QStringList notes;
            const QJsonObject read = SessionJournal::replay(file, left, &notes);
            ++cases;
            ASSERT_EQ(read, saves.at(whole)) << "cut at " << cut << " of " << journal.size() << "\n" << left.constData();
            const bool atALineEnd = cut == 0 || left.endsWith('\n');
            ASSERT_EQ(notes.isEmpty(), atALineEnd) << cut << ": " << notes.join('\n').toStdString();
        }
    }
    std::cout << "[ cases    ] " << cases << " cut journals read back" << std::endl;
}

// The same changes through the writer the chat saves with, its whole writes among them: each save reads back.
TEST(SessionJournal, RandomChangesSavedByTheWriterReadBackAsSaved)
{
    int saves = 0;
    for (unsigned seed = 100; seed < 120; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        QTemporaryDir dir;
        const QString path = dir.filePath("session.json");
        SessionChanges changes(seed);
        QJsonObject content = changes.start();
        SessionFileWriter writer;
        for (int save = 0; save < 40; ++save) {
            if (save > 0)
                changes.change(content);
            writer.write(path, [content] { return content; });
            writer.waitForDone();
            QJsonObject read;
            QString error;
            QStringList notes;
            ASSERT_TRUE(SessionJournal::read(path, &read, &error, &notes)) << error.toStdString();
            ASSERT_EQ(read, content) << "save " << save;
            ASSERT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
            ++saves;
        }
    }
    std::cout << "[ cases    ] " << saves << " saves read back" << std::endl;
}

namespace {

// Where in a session file a nested value is put, and how many arrays and objects hold it there.
struct DepthPlace
{
    const char *name;
    int enclosing;
    std::function<void(QJsonObject &content, const QJsonValue &value)> put;
};

QJsonObject withAt(QJsonObject object, const QStringList &path, const QJsonValue &value)
{
    if (path.size() == 1) {
        object.insert(path.first(), value);
        return object;
    }
    object.insert(path.first(), withAt(object.value(path.first()).toObject(), path.mid(1), value));
    return object;
}

const std::vector<DepthPlace> &depthPlaces()
{
    static const std::vector<DepthPlace> places = {
        {"a message's report", 3,
         [](QJsonObject &content, const QJsonValue &value) {
             QJsonArray messages = content.value("messages").toArray();
             messages.append(QJsonObject{{"role", "assistant"}, {"content", "reported"}, {"report", value}});
             content.insert("messages", messages);
         }},
        {"a key of the session", 2,
         [](QJsonObject &content, const QJsonValue &value) { content = withAt(content, {"session", "latest"}, value); }},
        {"the outcome report", 1,
         [](QJsonObject &content, const QJsonValue &value) { content.insert("latest_outcome_report", value); }},
        {"a list's new item", 2,
         [](QJsonObject &content, const QJsonValue &value) {
             QJsonArray list = content.value("a_list").toArray();
             list.append(value);
             content.insert("a_list", list);
         }},
        {"a key 70 levels below the session", 71,
         [](QJsonObject &content, const QJsonValue &value) {
             QStringList path{"session"};
             for (int i = 0; i < 70; ++i)
                 path.append(i % 2 ? "b" : "a");
             content = withAt(content, path, value);
         }},
    };
    return places;
}

} // namespace

// A chat holding a value at, near or past the depth its reader takes, in every place of the file, saved by each road
// of the writer (the first save whole, a step of the journal, the close's whole write): what is on the disk is read
// back, the value whole where the file can carry it and as its JSON text below that depth. Seeds "first:count" by
// QUORVANTIS_DEPTH_SEEDS.
TEST(SessionJournal, ValuesAtAndPastEveryDepthBoundReadBackFromEachRoadOfTheWriter)
{
    const QString asked = qEnvironmentVariable("QUORVANTIS_DEPTH_SEEDS");
    const unsigned first = asked.contains(':') ? asked.section(':', 0, 0).toUInt() : 1;
    const int count = asked.contains(':') ? asked.section(':', 1, 1).toInt() : 2;
    enum class Road { FirstSave, JournalStep, CloseWrite };
    const QJsonObject base{{"session", QJsonObject{{"id", "deep"}, {"title", "Deep values"}}},
                           {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", QString(64 * 1024, 'f')}}}},
                           {"a_list", QJsonArray{1}}};
    int cases = 0;
    int journalled = 0;
    for (unsigned seed = first; seed < first + unsigned(count); ++seed) {
        std::mt19937 random(seed);
        for (const DepthPlace &place : depthPlaces()) {
            const int bound = NestedValues::kReaderDepth - place.enclosing;
            std::vector<int> depths{1};
            for (int offset = -5; offset <= 3; ++offset)
                depths.push_back(bound + offset);
            for (const int depth : depths) {
                for (const Road road : {Road::FirstSave, Road::JournalStep, Road::CloseWrite}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << ", " << place.name << ", " << depth
                                                    << " levels, road " << int(road));
                    const std::vector<bool> kinds = NestedValues::drawKinds(depth, random);
                    QJsonObject content = base;
                    place.put(content, NestedValues::chain(kinds));
                    QJsonObject expected = base;
                    place.put(expected, NestedValues::readBack(kinds, place.enclosing));
                    QTemporaryDir dir;
                    const QString path = dir.filePath("session.json");
                    {
                        SessionFileWriter writer;
                        if (road == Road::JournalStep) {
                            writer.write(path, [base] { return base; });
                            writer.waitForDone();
                        }
                        if (road == Road::CloseWrite) {
                            QString error;
                            ASSERT_TRUE(writer.writeWholeNow(path, content, &error)) << error.toStdString();
                        } else {
                            writer.write(path, [content] { return content; });
                            writer.waitForDone();
                        }
                    }
                    journalled += QFileInfo::exists(SessionJournal::pathOf(path)) ? 1 : 0;
                    ASSERT_TRUE(QJsonDocument::fromJson(fileBytes(path)).isObject()) << "the file reads";
                    QJsonObject read;
                    QString error;
                    QStringList notes;
                    ASSERT_TRUE(SessionJournal::read(path, &read, &error, &notes)) << error.toStdString();
                    ASSERT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
                    ASSERT_TRUE(read == expected) << "read back otherwise than the file can carry it";
                    ++cases;
                }
            }
        }
    }
    EXPECT_GT(journalled, 0) << "some steps were journalled";
    std::cout << "[ cases    ] " << cases << " nested values saved and read back, " << journalled
              << " of them as a step of the journal" << std::endl;
}

// Two saves of a chat whose report comes to hold a null: the second save's line sets it, and the chat reads back
// whole.
TEST(SessionJournal, AReportHoldingANullIsKeptWithItsSaves)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("session.json");
    auto session = savingSession(path);
    session->appendUserMessage("hi", {{"user_backup_id", "b0"}});
    // A chat long enough that the next save's line keeps the journal below half of its file.
    session->appendAssistantText(QString(2000, QLatin1Char('w')));
    session->setLatestOutcomeReport(QJsonObject{{"summary", "first"}, {"step", 0}});
    session->waitForAutoSave();
    session->setLatestOutcomeReport(QJsonObject{{"summary", QJsonValue::Null}, {"step", 1}});
    session->appendUserMessage("hello", {{"user_backup_id", "b1"}});
    session->waitForAutoSave();
    ASSERT_TRUE(QFile::exists(SessionJournal::pathOf(path))) << "the second save is a journal line";
    QStringList notes;
    EXPECT_EQ(reopened(path, &notes), session->toJson());
    EXPECT_TRUE(notes.isEmpty()) << notes.join('\n').toStdString();
}

// The session object a chat list reads from a session file's last bytes is the one a whole read gives, whatever its
// texts hold; where those bytes do not tell it (a journal beside the file, no project named, a file of another
// layout) nothing is taken from them.
TEST(SessionFileTail, GivesTheSessionObjectAWholeReadGivesOrNothing)
{
    QTemporaryDir dir;
    const char *const titles[] = {"plain", "a \"quoted\" {brace} title", "two\n    \"session\": {lines", "\\", "\xe4\xbd\xa0\xe5\xa5\xbd"};
    int n = 0;
    for (const char *title : titles) {
        SCOPED_TRACE(title);
        const QString path = dir.filePath(QStringLiteral("chat%1/session.json").arg(n++));
        {
            auto session = savingSession(path);
            session->setTitle(QString::fromUtf8(title));
            session->setProjectId("project-1");
            session->setProjectFolder("/projects/one");
            session->appendUserMessage(QStringLiteral("\n    \"session\": {\"project_id\": \"other\"}"), {{"user_backup_id", "b0"}});
            session->appendAssistantText(QString(40000, QLatin1Char('x')));
        }
        QJsonObject fromTail;
        ASSERT_TRUE(readSessionObjectFromTail(path, &fromTail));
        EXPECT_EQ(fromTail, QJsonDocument::fromJson(fileBytes(path)).object().value("session").toObject());
        EXPECT_EQ(fromTail.value("title").toString(), QString::fromUtf8(title).trimmed());
    }
    const QString path = dir.filePath("chat0/session.json");
    QJsonObject session;
    put(SessionJournal::pathOf(path), SessionJournal::headerLine(fileBytes(path)));
    EXPECT_FALSE(readSessionObjectFromTail(path, &session)) << "a journal may change the title";
    QFile::remove(SessionJournal::pathOf(path));
    QJsonObject root = QJsonDocument::fromJson(fileBytes(path)).object();
    QJsonObject named = root.value("session").toObject();
    named.remove("project_id");
    named.remove("project_fold");
    root.insert("session", named);
    put(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    EXPECT_FALSE(readSessionObjectFromTail(path, &session)) << "no project named: the messages may name it";
    named.insert("project_id", "project-1");
    root.insert("session", named);
    put(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    EXPECT_FALSE(readSessionObjectFromTail(path, &session)) << "an id but no folder: the messages may name the folder";
    root.insert("session", QJsonObject{{"id", "x"}, {"project_id", "p"}});
    root.insert("zz_after", 1);
    put(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
    EXPECT_FALSE(readSessionObjectFromTail(path, &session)) << "the object is not the file's last member";
    put(path, QJsonDocument(root).toJson(QJsonDocument::Compact));
    EXPECT_FALSE(readSessionObjectFromTail(path, &session)) << "another layout";
}
