// Generated walks of the designer's commands, drawn from the store's own table of them, checked against the
// project's bytes as the save writes them: after every step taken, undoing every step gives back the bytes of each
// depth and at last the start's, redoing every step those of each depth again, and undo, redo and new steps mixed
// hold as a model stack of recorded states (a new step drops the steps undone). A command refused changes no byte.
// The start is a project as it lies on disk, read from its files; each state the walk reaches is what the project
// opened again from the bytes it saves shows: the same tags, trends and recipes, the same review, and saved again the
// same bytes.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using Bytes = QMap<QString, QByteArray>;

// A folder of the walk's own, in memory where the machine has it: the save syncs every file it writes.
QString walkFolderTemplate()
{
    const QString shared = QStringLiteral("/dev/shm");
    return QFileInfo(shared).isDir() && QFileInfo(shared).isWritable() ? shared + QStringLiteral("/history-walk-XXXXXX")
                                                                       : QDir::tempPath() + QStringLiteral("/history-walk-XXXXXX");
}

Bytes filesBelow(const QString &root)
{
    Bytes files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        files.insert(QDir(root).relativeFilePath(file.fileName()),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// Every file a save of the project writes into an empty folder, path and bytes: the oracle knows the project only
// as the save writes it. The save runs on a copy, as it hashes what it writes. With reopened, the project read back
// from those files.
Bytes savedBytes(const HmiProjectStore &project, HmiProjectStore *reopened = nullptr)
{
    QTemporaryDir folder(walkFolderTemplate());
    HmiProjectStore copy = project;
    QString error;
    if (!folder.isValid() || !copy.saveToFolder(folder.path(), &error, true))
        return {{QStringLiteral("(not saved)"), error.toUtf8()}};
    if (reopened && !reopened->loadFromFolder(folder.path(), &error))
        return {{QStringLiteral("(not read back)"), error.toUtf8()}};
    return filesBelow(folder.path());
}

// What the designer shows of a project that a reopened one may differ in: its tables as they are held (a save
// derives nothing into them) and its review.
QStringList shown(const HmiProjectStore &project)
{
    const auto text = [](const QJsonArray &rows) { return QString::fromUtf8(QJsonDocument(rows).toJson()); };
    QStringList lines = project.validateWarnings({}, {});
    lines.sort();
    return QStringList{text(hmiTagsToJson(project.tags())), text(hmiTrendsToJson(project.trends())),
                       text(hmiRecipesToJson(project.recipes()))}
           + lines;
}

// The paths whose bytes differ, for a failure's text.
std::string differing(const Bytes &a, const Bytes &b)
{
    QStringList paths;
    for (auto it = a.cbegin(); it != a.cend(); ++it) {
        if (b.value(it.key()) != it.value() || !b.contains(it.key()))
            paths << it.key();
    }
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        if (!a.contains(it.key()))
            paths << it.key();
    }
    return paths.join(QLatin1String(", ")).toStdString();
}

HmiElement element(const char *id, const char *type, int x)
{
    HmiElement e;
    e.id = QLatin1String(id);
    e.type = QLatin1String(type);
    e.x = x;
    return e;
}

HmiScript script(const char *event, const char *source)
{
    HmiScript made;
    made.id = QLatin1String(event);
    made.event = made.id;
    made.source = QLatin1String(source);
    return made;
}

// The start: two screens binding two tags and showing a picture, a template, an alarm and a recipe on a tag, a
// connection, set up as files bring them. Each screen runs one script twice on an event, Main and the template twice
// in a row, Other around its close's: lists whose rows alike at the head and at the end meet at a row's copy or
// removal.
HmiProjectStore startProject()
{
    HmiProjectStore store;
    HmiProjectContent &content = hmiTestContent(store);
    for (const char *id : {"HMI_T1", "HMI_T2"}) {
        HmiTag tag;
        tag.id = QLatin1String(id);
        tag.type = QStringLiteral("INT");
        tag.kind = QStringLiteral("internal");
        content.tags.append(tag);
    }
    // A connection holding an automatic tag of a typed address that nothing names.
    HmiConnection connection;
    connection.id = QStringLiteral("PLC_1");
    content.connections.append(connection);
    HmiTag automatic;
    automatic.id = QStringLiteral("HMI_A1");
    automatic.type = QStringLiteral("INT");
    automatic.kind = QStringLiteral("external");
    automatic.connectionId = connection.id;
    automatic.address = QStringLiteral("D1");
    automatic.origin = hmiTagOriginAddr();
    content.tags.append(automatic);
    hmiRebuildConnectionMapsFromTags(content.tags, &content.connections);
    content.assets.insert(QStringLiteral("resources/a.png"), QByteArray("png-a"));
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("High");
    alarm.var = QStringLiteral("HMI_T1");
    content.alarms.append(alarm);
    for (const char *id : {"Main", "Other"}) {
        HmiDocument document = HmiDocument::makeEmpty(QLatin1String(id), 800, 480);
        HmiElement numeric = element("numeric_1", "Numeric", 40);
        numeric.bindings.append({QStringLiteral("value"), QStringLiteral("HMI_T1"), QString(), QString()});
        HmiElement image = element("image_1", "Image", 120);
        image.props.insert(QStringLiteral("src"), QStringLiteral("resources/a.png"));
        document.elements = {element("label_1", "Label", 10), numeric, image};
        const HmiScript opened = script("onOpen", "let n = 0;");
        document.scripts = id == QLatin1String("Main") ? QVector<HmiScript>{opened, opened}
                                                       : QVector<HmiScript>{opened, script("onClose", "let n = 1;"), opened};
        content.index.screens.append({document.screenId, HmiProjectStore::screenFile({document.screenId, QString()})});
        content.documents.insert(document.screenId, document);
    }
    content.index.startupScreenId = QStringLiteral("Main");
    // A template no page uses yet, and a recipe of a tag's value.
    HmiDocument frame = HmiDocument::makeEmpty(QStringLiteral("Frame"), 800, 480);
    frame.kind = QStringLiteral("template");
    frame.scripts = {script("onClose", "let n = 1;"), script("onClose", "let n = 1;")};
    content.index.screens.append({frame.screenId, store.freeScreenFile(frame.kind, frame.screenId)});
    content.documents.insert(frame.screenId, frame);
    HmiRecipe recipe;
    recipe.id = QStringLiteral("Batch");
    recipe.params.append({QStringLiteral("HMI_T1"), QStringLiteral("0")});
    content.recipes.append(recipe);
    return store;
}

// The start as it lies on disk and is opened: the files the save writes, and a connection whose map still names
// the automatic tag's former register, as an older designer or a hand left it.
HmiProjectStore openedStart()
{
    QTemporaryDir folder(walkFolderTemplate());
    HmiProjectStore written = startProject();
    QString error;
    HmiProjectStore opened;
    if (!folder.isValid() || !written.saveToFolder(folder.path(), &error, true)) {
        ADD_FAILURE() << "the start is not written: " << error.toStdString();
        return opened;
    }
    QFile connections(folder.filePath(QStringLiteral("connections.json")));
    if (!connections.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no connections.json";
        return opened;
    }
    const QByteArray bytes = connections.readAll();
    connections.close();
    const QByteArray stale = QByteArray(bytes).replace("\"address\": \"D1\"", "\"address\": \"D5\"");
    EXPECT_NE(stale, bytes) << "the map of HMI_A1 is written";
    if (!connections.open(QIODevice::WriteOnly | QIODevice::Truncate) || connections.write(stale) != stale.size())
        ADD_FAILURE() << "connections.json not written";
    connections.close();
    EXPECT_TRUE(opened.loadFromFolder(folder.path(), &error)) << error.toStdString();
    return opened;
}

// What a walk counted.
struct Counts
{
    int taken = 0;
    int refused = 0;
    int nothing = 0;
    std::map<QString, int> takenBy;
};

class Walk
{
public:
    // only: the names' beginnings of the table's commands the walk draws from; all of them when empty.
    explicit Walk(quint32 seed, const QStringList &only = {}) : m_random(seed), m_project(openedStart())
    {
        for (const HmiProjectCommand &command : hmiProjectCommands()) {
            const auto named = [&command](const QString &start) { return command.name().startsWith(start); };
            if (only.isEmpty() || std::any_of(only.cbegin(), only.cend(), named))
                m_commands.push_back(command);
        }
        record();
    }

    HmiProjectStore &project() { return m_project; }
    const Counts &counts() const { return m_counts; }
    QRandomGenerator &random() { return m_random; }
    std::string trail() const { return m_trail.join(QLatin1Char('\n')).toStdString(); }
    // The bytes of the project as it stands.
    const Bytes &now() const { return m_now; }

    // The bytes of the project as it stands, and the check that the project opened again from them shows what it does.
    void record()
    {
        HmiProjectStore reopened;
        m_now = savedBytes(m_project, &reopened);
        const QStringList held = shown(m_project);
        const QStringList read = shown(reopened);
        EXPECT_EQ(held, read) << "the project opened again from its saved bytes shows another project\n" << trail();
        // Nothing the project holds is lost to its open: saved again, it writes the bytes it was read from.
        const Bytes again = savedBytes(reopened);
        EXPECT_TRUE(again == m_now) << "opened again and saved: " << differing(m_now, again) << "\n" << trail();
    }

    // The last step undone (back) or redone: whether it was taken; now() holds the bytes it left.
    bool turn(bool back)
    {
        const QString text = back ? m_project.undoText() : m_project.redoText();
        const HmiApplied turned = back ? m_project.undo() : m_project.redo();
        m_trail << (back ? QStringLiteral("undo ") : QStringLiteral("redo ")) + text
                       + (turned.taken() ? QString() : QStringLiteral(" — refused: ") + turned.refusal);
        record();
        return turned.taken();
    }

    // One command drawn from the table and used: whether it made a step. A refusal, a use with nothing to apply
    // to and a use taken without a step leave every byte as it was.
    bool step()
    {
        const HmiProjectCommand &command = hmiDrawn(m_commands, m_random);
        const std::optional<HmiCommandUse> use = command.sample(m_project, m_random);
        if (!use) {
            ++m_counts.nothing;
            return false;
        }
        const int steps = m_project.undoCount();
        const QString refusal = use->run(m_project);
        m_trail << use->what + (refusal.isEmpty() ? QString() : QStringLiteral(" — refused: ") + refusal.left(120));
        if (!refusal.isEmpty() || m_project.undoCount() == steps) {
            refusal.isEmpty() ? ++m_counts.nothing : ++m_counts.refused;
            const Bytes after = savedBytes(m_project);
            EXPECT_TRUE(after == m_now) << "a use that made no step changed " << differing(m_now, after) << "\n" << trail();
            EXPECT_EQ(m_project.undoCount(), steps);
            return false;
        }
        EXPECT_EQ(m_project.undoCount(), steps + 1) << trail();
        EXPECT_EQ(m_project.redoCount(), 0) << "a new step drops the steps undone\n" << trail();
        ++m_counts.taken;
        ++m_counts.takenBy[command.name()];
        record();
        return true;
    }

private:
    QRandomGenerator m_random;
    std::vector<HmiProjectCommand> m_commands;
    HmiProjectStore m_project;
    Bytes m_now;
    Counts m_counts;
    QStringList m_trail;
};

// A walk of steps, then every step undone and every step redone, each state's bytes against those recorded.
void walkDownAndUp(quint32 seed, int length, Counts *total)
{
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    Walk walk(seed);
    ASSERT_EQ(walk.project().saveRefusal(), QString());
    std::vector<Bytes> depths{walk.now()};
    for (int i = 0; i < length; ++i) {
        if (walk.step())
            depths.push_back(walk.now());
        if (::testing::Test::HasFailure())
            return;
    }
    ASSERT_EQ(walk.project().undoCount(), int(depths.size()) - 1) << walk.trail();
    for (int depth = int(depths.size()) - 2; depth >= 0; --depth) {
        ASSERT_TRUE(walk.turn(true)) << walk.trail();
        ASSERT_TRUE(walk.now() == depths.at(size_t(depth)))
            << "after undo to depth " << depth << ": " << differing(walk.now(), depths.at(size_t(depth))) << "\n"
            << walk.trail();
    }
    EXPECT_FALSE(walk.project().canUndo());
    for (size_t depth = 1; depth < depths.size(); ++depth) {
        ASSERT_TRUE(walk.turn(false)) << walk.trail();
        ASSERT_TRUE(walk.now() == depths.at(depth))
            << "after redo to depth " << depth << ": " << differing(walk.now(), depths.at(depth)) << "\n" << walk.trail();
    }
    EXPECT_FALSE(walk.project().canRedo());
    total->taken += walk.counts().taken;
    total->refused += walk.counts().refused;
    total->nothing += walk.counts().nothing;
    for (const auto &taken : walk.counts().takenBy)
        total->takenBy[taken.first] += taken.second;
}

// Undo, redo and new steps mixed, against a model stack of the recorded states and its place.
void walkMixed(quint32 seed, int length, const QStringList &only = {})
{
    SCOPED_TRACE(QStringLiteral("seed %1 mixed %2").arg(seed).arg(only.join(QLatin1String(", "))).toStdString());
    Walk walk(seed, only);
    std::vector<Bytes> states{walk.now()};
    size_t at = 0;
    for (int i = 0; i < length && !::testing::Test::HasFailure(); ++i) {
        const quint32 choice = walk.random().bounded(5u);
        if (choice == 0 || choice == 1) {
            const bool back = choice == 0;
            const bool can = back ? at > 0 : at + 1 < states.size();
            ASSERT_EQ(back ? walk.project().canUndo() : walk.project().canRedo(), can) << walk.trail();
            if (!can)
                continue;
            ASSERT_TRUE(walk.turn(back)) << walk.trail();
            at = back ? at - 1 : at + 1;
        } else if (walk.step()) {
            states.resize(at + 1);
            states.push_back(walk.now());
            ++at;
        }
        ASSERT_TRUE(walk.now() == states.at(at)) << differing(walk.now(), states.at(at)) << "\n" << walk.trail();
        ASSERT_EQ(walk.project().undoCount(), int(at)) << walk.trail();
        ASSERT_EQ(walk.project().redoCount(), int(states.size() - 1 - at)) << walk.trail();
    }
}

quint32 seedsFrom(const char *name, quint32 fallback)
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toUInt();
}

} // namespace

// Fixed seeds; HMI_WALK_FIRST_SEED and HMI_WALK_SEEDS run others by hand.
TEST(HistoryWalk, EveryStepUndoneGivesBackEachDepthsBytesAndTheStartsAndRedoneTheEnds)
{
    const quint32 first = seedsFrom("HMI_WALK_FIRST_SEED", 1);
    // Enough walks that each command of the table is taken in one.
    const quint32 seeds = seedsFrom("HMI_WALK_SEEDS", 16);
    Counts total;
    for (quint32 seed = first; seed < first + seeds && !HasFailure(); ++seed)
        walkDownAndUp(seed, 32, &total);
    // Every command of the table was taken in some walk: a sampler that never draws a use walks nothing.
    for (const HmiProjectCommand &command : hmiProjectCommands())
        EXPECT_GT(total.takenBy[command.name()], 0) << command.name().toStdString();
    EXPECT_GT(total.refused, 0) << "refusals are walked too";
}

TEST(HistoryWalk, UndoRedoAndNewStepsMixedHoldAsAModelStackOfTheRecordedBytes)
{
    const quint32 first = seedsFrom("HMI_WALK_FIRST_SEED", 1);
    const quint32 seeds = seedsFrom("HMI_WALK_SEEDS", 8);
    for (quint32 seed = first; seed < first + seeds && !HasFailure(); ++seed)
        walkMixed(seed, 40);
}

// A screen's scripts, which may be alike (one code run twice on its event), and the navigation bar's items among
// turns: a list whose rows alike at its head and at its end meet (a copy put in beside its original) is turned
// exactly.
TEST(HistoryWalk, ItemsAlikeAtTheHeadAndTheEndOfAListTurnExactly)
{
    const quint32 first = seedsFrom("HMI_WALK_FIRST_SEED", 1);
    const quint32 seeds = seedsFrom("HMI_WALK_SEEDS", 8);
    for (quint32 seed = first; seed < first + seeds && !HasFailure(); ++seed)
        walkMixed(seed, 40, {QStringLiteral("screen scripts"), QStringLiteral("navigation")});
}

// The editors' writes of screens among turns, arrow keys on a selection many of them: moves of the same rows one
// after another, kept as one shift of those rows, turn exactly, and a write between them is no part of the shift.
TEST(HistoryWalk, ArrowKeysOnASelectionAmongTheEditorsWritesTurnExactly)
{
    const quint32 first = seedsFrom("HMI_WALK_FIRST_SEED", 1);
    const quint32 seeds = seedsFrom("HMI_WALK_SEEDS", 8);
    for (quint32 seed = first; seed < first + seeds && !HasFailure(); ++seed)
        walkMixed(seed, 40, {QStringLiteral("write screen")});
}
