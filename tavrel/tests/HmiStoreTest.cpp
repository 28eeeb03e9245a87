// The project store: pack loading, the script road through the store, shared
// records and helpers, and the hard checks that refuse a save.

#include "TestJson.h"

#include <foundation/files/tests/FileFaults.h>
#include <tavrel/store/HmiPackFiles.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiStoreHelpers.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/script/ScriptLibrary.h>
#include <hmi-schema/script/ScriptRuntime.h>
#include <hmi-schema/script/tests/RecordingHost.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace {

// The macro must expand to a string literal, because it is joined to the suffix at compile time.
// The tests read this folder only through copyGolden, so their edits land in temporary copies and
// not in the golden pack.
const QString kGolden = QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/golden-pack");

// Makes the missing parent folders first, so a test can name a nested path such as
// screens/main.json at once. An existing file is truncated, which lets a later call replace what
// an earlier one wrote. The file is closed when f leaves scope, so the bytes are on disk for a
// load that follows.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A fatal assertion returns only from this helper, which is also why the helper returns void.
    // The calling test is marked failed but runs on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path;
    f.write(bytes);
}

// Copies the pack tree file by file and keeps each path relative to the pack root, so resources
// and screens land where index.json expects them. Folders come into being through writeFile, so an
// empty folder of the golden pack is not copied.
void copyGolden(const QString &to)
{
    // The filter names plain files without QDir::Hidden, so dot files of the golden pack stay
    // behind.
    QDirIterator it(kGolden, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        writeFile(to + QLatin1Char('/') + QDir(kGolden).relativeFilePath(from), f.readAll());
    }
}

// The golden pack with a script library, an onTagChange task, alarms, an LREAL
// tag and a faceplate screen placed once on the main screen.
void writeScriptPack(const QString &dir)
{
    // The copy must come first: the writes below replace the golden files of the same names, and a
    // copy made afterwards would put the golden ones back. Golden files not named below stay part
    // of this pack.
    copyGolden(dir);
    writeFile(dir + "/index.json", R"({"schemaVersion": 1, "startupScreenId": "main",
        "screens": [{"screenId": "main", "file": "screens/main.json"}, {"screenId": "fpMotor", "file": "screens/fpMotor.json"}]})");
    // Two of these five tags are closed to scripts for different reasons: Energy by its type LREAL
    // and Secret by its scriptAccess. ScriptRoad counts on both the total of five and these two
    // names.
    writeFile(dir + "/tags.json", R"({"schemaVersion": 1, "tags": [
        {"id": "Speed", "type": "INT"}, {"id": "Alarm", "type": "BOOL"}, {"id": "Motor1_Run", "type": "BOOL"},
        {"id": "Energy", "type": "LREAL"}, {"id": "Secret", "type": "INT", "scriptAccess": "deny"}]})");
    writeFile(dir + "/alarms.json", R"({"schemaVersion": 1, "alarms": [{"id": "HighSpeed", "var": "Speed", "mode": "hi", "limit": 50}]})");
    // The library id is in lower case while the button on the main screen asks for LIB1, so a load
    // without script errors also shows that library ids are matched without regard to case.
    writeFile(dir + "/scripts.json", R"({"schemaVersion": 1, "scripts": [{"id": "lib1", "source": "hmi.toggle('Motor1_Run');"}]})");
    // The task is triggered by Speed and writes only Alarm. HardChecks later swaps in a source
    // that writes Speed, the trigger itself, to get the error this version avoids.
    writeFile(dir + "/tasks.json", R"({"schemaVersion": 1, "tasks": [{"id": "t1", "event": "onTagChange", "tags": ["Speed"],
        "source": "if (hmi.read('Speed') > 50) { hmi.write('Alarm', 1); }"}]})");
    // The button has one action that names a library script and one that carries its source
    // inline, so both ways of giving a script are checked. The onOpen script reads Speed and
    // writes it back, which is worth a warning but must not count as an error.
    writeFile(dir + "/screens/main.json", R"({"schemaVersion": 1, "screenId": "main", "elements": [
        {"id": "b1", "type": "Button", "actions": [{"event": "click", "cmd": "script", "scriptId": "LIB1"},
                                                  {"event": "click", "cmd": "script", "value": "hmi.goto('fpMotor');"}]},
        {"id": "m1", "type": "Faceplate", "props": {"faceplateId": "fpMotor"}, "params": {"TAG": "Motor1_Run", "NAME": "M1"}}],
        "scripts": [{"id": "open", "event": "onOpen", "source": "let v = hmi.read('Speed'); hmi.write('Speed', v);"}]})");
    // The $NAME$ and $TAG$ marks stand for the params of the placed element: for m1, $TAG$ becomes
    // Motor1_Run in the binding and in the script alike. Scripts of this screen may therefore hold
    // marks that would be refused on an ordinary screen.
    writeFile(dir + "/screens/fpMotor.json", R"({"schemaVersion": 1, "screenId": "fpMotor", "kind": "faceplate", "elements": [
        {"id": "lbl", "type": "Label", "props": {"text": "Motor $NAME$"}},
        {"id": "run", "type": "Button", "bindings": [{"prop": "active", "var": "$TAG$"}],
         "actions": [{"event": "click", "cmd": "script", "value": "hmi.toggle('$TAG$');"}]}]})");
}

// Every file of the project as the pack writes it, the screens' and the pictures' too.
QMap<QString, QByteArray> projectFiles(const HmiProjectStore &store)
{
    // The sorted map serves as a snapshot: two of them are equal only if the same files hold the
    // same bytes, so one comparison covers tables, screens and pictures. Root files are keyed by
    // file name, screens by their key in documents() and pictures by their path.
    QMap<QString, QByteArray> files;
    for (const QString &file : store.writtenRootFiles())
        files.insert(file, QJsonDocument(store.rootFileJson(file, true)).toJson(QJsonDocument::Compact));
    for (auto it = store.documents().cbegin(); it != store.documents().cend(); ++it)
        files.insert(it.key(), QJsonDocument(it->toJson()).toJson(QJsonDocument::Compact));
    for (auto it = store.assets().cbegin(); it != store.assets().cend(); ++it)
        files.insert(it.key(), it.value());
    return files;
}

} // namespace

// The project's one write: a change with a label is one step, undone and redone whole across the files it
// wrote (a table, a screen, a picture); a change that would grow a file past the panel's bound, or that
// refuses itself, changes nothing and leaves no step; a change without a label leaves its undo to its client.
TEST(HmiProjectChange, AStepIsUndoneAndRedoneWholeAndARefusedChangeChangesNothing)
{
    HmiProjectStore store;
    HmiTag level;
    level.id = QStringLiteral("Level");
    // hmiTestContent reaches the project's content directly and goes round apply, so this setup
    // leaves no step that would upset the undo counts below.
    hmiTestContent(store).tags = {level};
    ASSERT_TRUE(store.addScreen(HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480)));
    // Taken after the setup and before the first labelled change, so this is the state that undo
    // must give back byte for byte.
    const QMap<QString, QByteArray> start = projectFiles(store);
    EXPECT_EQ(store.undoCount(), 0) << "a change without a label is no step of the project";

    // One labelled change touches two tables, a screen and a picture on purpose. Undo and redo are
    // then shown to treat the four as one step, since undoCount becomes 1 and not 4.
    const HmiApplied made = store.apply({QStringLiteral("Edit"), [](HmiProjectEdit &edit) {
        edit.tags().first().comment = QStringLiteral("tank");
        HmiAlarmDef alarm;
        alarm.id = QStringLiteral("High");
        alarm.var = QStringLiteral("Level");
        edit.alarms().append(alarm);
        edit.document(QStringLiteral("Main")).name = QStringLiteral("Start page");
        edit.assets().insert(QStringLiteral("resources/a.png"), QByteArray("png"));
    }});
    ASSERT_TRUE(made.taken()) << made.refusal.toStdString();
    EXPECT_EQ(made.screens, QStringList{QStringLiteral("Main")});
    for (const char *file : {"tags.json", "alarms.json", "resources"})
        EXPECT_TRUE(made.files.contains(QLatin1String(file))) << file;
    // The connections' maps are made from tags, so a tag edit could pull connections.json into the
    // change. A comment is not among the things a map holds, hence the file must not be reported.
    EXPECT_FALSE(made.files.contains(QStringLiteral("connections.json"))) << "a tag's comment is not in its map";
    const QMap<QString, QByteArray> edited = projectFiles(store);
    ASSERT_NE(edited, start);
    EXPECT_EQ(store.undoCount(), 1);
    EXPECT_EQ(store.undoText(), QStringLiteral("Edit"));

    struct Refused
    {
        const char *name;
        std::function<void(HmiProjectEdit &)> edit;
        const char *refusal;
    };
    // The two oversized texts are exactly kMaxPackJsonBytes characters of one byte each. The text
    // alone fills the bound, and the keys, quotes and braces around it take the file over,
    // whatever the value of the constant.
    const Refused refused[] = {
        {"a table past the bound",
         [](HmiProjectEdit &edit) { edit.tags().first().comment = QString(int(Hmi::kMaxPackJsonBytes), 'c'); },
         "Not changed: tags.json would hold "},
        {"a screen past the bound",
         [](HmiProjectEdit &edit) {
             edit.document(QStringLiteral("Main")).description = QString(int(Hmi::kMaxPackJsonBytes), 'd');
         },
         "Not changed: the screen would hold "},
        {"a change that refuses itself",
         [](HmiProjectEdit &edit) {
             // The alarms are cleared before the refusal, so the edit has already altered its
             // working content when it gives up. The comparison with the snapshot below shows that
             // such a half-made edit is dropped whole.
             edit.alarms().clear();
             edit.refuse(QStringLiteral("The alarms stay."));
         },
         "The alarms stay."},
    };
    // The cases run one after another on the same store. A refused change that left a trace would
    // therefore show in its own case and also spoil the ones after it.
    for (const Refused &c : refused) {
        SCOPED_TRACE(c.name);
        const HmiApplied applied = store.apply({QStringLiteral("Refused"), c.edit});
        // Only the start of the refusal is compared, as the rest of the size messages is not fixed
        // here. The failure output is cut to 200 characters to keep it readable.
        EXPECT_TRUE(applied.refusal.startsWith(QLatin1String(c.refusal))) << applied.refusal.left(200).toStdString();
        EXPECT_EQ(projectFiles(store), edited);
        EXPECT_EQ(store.undoCount(), 1);
    }

    // The sequence undo, redo, undo ends with one step waiting to be redone. That is needed for
    // the last check: a new step can only be seen to drop the undone ones if there is one to drop.
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(projectFiles(store), start);
    EXPECT_EQ(store.redoCount(), 1);
    ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(projectFiles(store), edited);
    ASSERT_TRUE(store.undo().taken());
    EXPECT_TRUE(store.apply({QStringLiteral("Other"), [](HmiProjectEdit &edit) {
        edit.nav().title = QStringLiteral("Plant");
    }}).taken());
    EXPECT_EQ(store.redoCount(), 0) << "a new step drops the steps undone";
}

// The project's views are told once of each change it took, by apply, undo or redo, with the root files and
// the screens it changed; a refused change and one that writes its files as they stood tell nothing and
// leave no step; a copy of the project is another document, whose changes its views never hear of.
TEST(HmiProjectChange, ItsViewsAreToldOnceOfEachChangeTakenWithWhatItChanged)
{
    HmiProjectStore store;
    ASSERT_TRUE(store.addScreen(HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480)));
    ASSERT_TRUE(store.addScreen(HmiDocument::makeEmpty(QStringLiteral("Other"), 800, 480)));
    std::vector<HmiProjectChanged> told;
    // The listener is added after the two screens, so their creation is not in told and each check
    // below starts from an empty list. It captures told by reference, which therefore has to
    // outlive the store's use of it.
    store.addChangeListener([&told](const HmiProjectChanged &change) { told.push_back(change); });
    // Checks that exactly one message came since the last call, then empties the list for the next
    // check. The size is tested again before front(), because a non-fatal expectation goes on and
    // front() of an empty vector is undefined.
    const auto toldOnce = [&told](const QStringList &files, const QStringList &screens) {
        EXPECT_EQ(told.size(), 1u);
        if (told.size() == 1) {
            EXPECT_EQ(told.front().files, files);
            EXPECT_EQ(told.front().screens, screens);
        }
        told.clear();
    };

    ASSERT_TRUE(store.apply({QStringLiteral("Add alarm"), [](HmiProjectEdit &edit) {
        HmiAlarmDef alarm;
        alarm.id = QStringLiteral("High");
        edit.alarms().append(alarm);
        edit.document(QStringLiteral("Main")).name = QStringLiteral("Start page");
        // The screen is opened for editing but left as it was. The expected message names only
        // Main, so a screen counts as changed by its content and not by having been asked for.
        edit.document(QStringLiteral("Other"));
    }}).taken());
    toldOnce({QStringLiteral("alarms.json")}, {QStringLiteral("Main")});

    EXPECT_FALSE(store.apply({QStringLiteral("Refused"), [](HmiProjectEdit &edit) {
        edit.alarms().clear();
        edit.refuse(QStringLiteral("No."));
    }}).taken());
    EXPECT_TRUE(told.empty()) << "a refused change";
    // Three ways of writing without changing: assigning the locales their own value, asking for
    // the trends without touching them, and setting the alarm's id to the High it already has. The
    // change is taken, yet its file list is empty.
    const HmiApplied alike = store.apply({QStringLiteral("Alike"), [](HmiProjectEdit &edit) {
        edit.locales() = edit.project().locales();
        edit.trends();
        for (HmiAlarmDef &alarm : edit.alarms())
            alarm.id = QStringLiteral("High");
    }});
    ASSERT_TRUE(alike.taken());
    EXPECT_TRUE(alike.files.isEmpty()) << alike.files.join(' ').toStdString();
    EXPECT_TRUE(told.empty()) << "a change that wrote its files as they stood";
    // The last real step is still on top, so a change without effect does not push an empty entry
    // that the user would have to undo for nothing.
    EXPECT_EQ(store.undoText(), QStringLiteral("Add alarm")) << "and no step";

    ASSERT_TRUE(store.undo().taken());
    toldOnce({QStringLiteral("alarms.json")}, {QStringLiteral("Main")});
    ASSERT_TRUE(store.redo().taken());
    toldOnce({QStringLiteral("alarms.json")}, {QStringLiteral("Main")});

    // The copy takes over the content and the history but not the listener, so its Clear step
    // reaches nobody registered on the first store.
    HmiProjectStore copy = store;
    ASSERT_TRUE(copy.apply({QStringLiteral("Clear"), [](HmiProjectEdit &edit) { edit.alarms().clear(); }}).taken());
    EXPECT_TRUE(told.empty()) << "a copy's change";
    // Assignment replaces the content and history and keeps the store's own listeners. The undo
    // below takes back the Clear step made on the copy, and told then holds exactly one message,
    // so the assignment itself announces nothing.
    store = copy;
    ASSERT_TRUE(store.undo().taken());
    toldOnce({QStringLiteral("alarms.json")}, {});
}

// Follows one pack from the load through the check of its scripts to a run against a recording
// host. The context built from the project is the link: the same ctx supplies the names for the
// checks and is passed to the runtime.
TEST(HmiStore, ScriptRoad)
{
    QTemporaryDir dir;
    writeScriptPack(dir.path());
    HmiProjectStore store;
    QString error;
    ASSERT_TRUE(store.loadFromFolder(dir.path(), &error)) << error;
    // The pack holds a library reference in another case, an inline script, a faceplate with marks
    // and a script that only deserves a warning, and none of them may count as an error.
    EXPECT_EQ(store.validateScriptErrors(), QStringList());

    // The screen, the element and the last argument return as the place in front of a diagnostic,
    // here main/b1/click, so a message can be traced to the action it came from.
    const Hmi::ScriptAnalyzeContext ctx =
        store.scriptAnalyzeContext(QStringLiteral("click"), QStringLiteral("main"), QStringLiteral("b1"), QStringLiteral("click"));
    EXPECT_TRUE(ctx.checkSymbols);
    EXPECT_EQ(ctx.knownTags.size(), 5);
    EXPECT_TRUE(ctx.knownTags.contains(QStringLiteral("Speed")));
    EXPECT_EQ(ctx.knownScreens, QSet<QString>({"main", "fpMotor"}));
    EXPECT_EQ(ctx.knownAlarms, QSet<QString>({"HighSpeed"}));
    // A denied tag also stays among the five known ones. This is what lets a script that uses
    // Energy be told that access is denied, and not that the tag does not exist.
    EXPECT_EQ(ctx.deniedTags, QSet<QString>({"Energy", "Secret"}));
    EXPECT_FALSE(ctx.allowPlaceholders);
    // The screen id decides: fpMotor is of kind faceplate, so its scripts may still hold marks
    // such as $TAG$, while the same call for main says no.
    EXPECT_TRUE(store.scriptAnalyzeContext("click", "fpMotor", "run", "click").allowPlaceholders);

    RecordingHost host;
    // The host answers the read with 60, which is above the 50 in the script, so the branch with
    // the write is taken. With 50 or less there would be no write and the call list would be
    // shorter.
    host.readValue = 60;
    const Hmi::ScriptRunResult r = Hmi::HmiScriptRuntime().run(
        QStringLiteral("let v = hmi.read(\"Speed\"); if (v > 50) { hmi.write(\"Alarm\", 1); } hmi.log(\"info\", \"speed \" + \"high\");"),
        {}, &host, {}, ctx);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.reads, 1);
    EXPECT_EQ(r.writes, 1);
    // The list fixes the order of the calls as well as their arguments. It also shows that the two
    // strings were joined before the log call reached the host.
    EXPECT_EQ(host.calls, QStringList({"readTag(Speed)", "writeTag(Alarm,1)", "log(info,speed high)"}));

    // The denied and unknown names of the project stop a script before it runs.
    const Hmi::ScriptRunResult denied =
        Hmi::HmiScriptRuntime().run(QStringLiteral("hmi.write('Energy', 1); hmi.write('Nope', 1);"), {}, &host, {}, ctx);
    // Both statements are reported in one go: Energy exists but is denied, which gives SCR-060,
    // and Nope is in no table, which gives SCR-090.
    ASSERT_EQ(denied.diagnostics.size(), 2);
    EXPECT_EQ(Hmi::formatScriptDiag(denied.diagnostics[0]),
              QStringLiteral("main/b1/click SCR-060 tag 'Energy' is denied for script access at 1:1"));
    EXPECT_EQ(denied.diagnostics[1].code, QStringLiteral("SCR-090"));
    // The host still has only the three calls of the first run, so not even the first statement of
    // the refused script was carried out.
    EXPECT_EQ(host.calls.size(), 3);
}

// Feeds the store one bad record after another and compares the full lists of messages, so an
// additional message fails the test just as a missing one does. Damage is done in memory, and the
// folder keeps the good pack for the second store.
TEST(HmiStore, HardChecks)
{
    QTemporaryDir dir;
    writeScriptPack(dir.path());
    HmiProjectStore store;
    QString error;
    ASSERT_TRUE(store.loadFromFolder(dir.path(), &error)) << error;

    // A reference into the store's content: the actions and elements added through it are what
    // validateScriptErrors sees, without apply and without a step.
    HmiDocument &main = hmiTestContent(store).documents[QStringLiteral("main")];
    HmiAction hide;
    // The spaces round the command are deliberate. The expected SCR-030 shows that the name is
    // trimmed before it is compared with the removed commands.
    hide.cmd = QStringLiteral(" hide ");
    HmiAction spacedScript;
    spacedScript.cmd = QStringLiteral(" script ");
    // The list expected below holds no entry for this action, only the one for hide and two about
    // the faceplate parameter.
    spacedScript.value = QStringLiteral("while (1) {}");
    main.elements[0].actions << hide << spacedScript;
    // A faceplate named by templateId while faceplateId is missing, with a bad parameter.
    HmiElement viaTemplate;
    viaTemplate.id = QStringLiteral("m2");
    // The type is written in capitals and is still taken as a faceplate, since its parameters are
    // checked and reported.
    viaTemplate.type = QStringLiteral("FACEPLATE");
    viaTemplate.props.insert(QStringLiteral("templateId"), QStringLiteral("fpMotor"));
    // A tag name may not start with a digit, so 1Motor is refused as a value for TAG. M2 begins
    // with a letter and draws no message.
    viaTemplate.params.insert(QStringLiteral("TAG"), QStringLiteral("1Motor"));
    viaTemplate.params.insert(QStringLiteral("NAME"), QStringLiteral("M2"));
    // The copy keeps the templateId and the bad parameter of m2 and adds a faceplateId that names
    // no screen, so the two ways of naming a faceplate disagree in it.
    HmiElement missingFaceplate = viaTemplate;
    missingFaceplate.id = QStringLiteral("m3");
    missingFaceplate.props.insert(QStringLiteral("faceplateId"), QStringLiteral("gone"));
    main.elements << viaTemplate << missingFaceplate;
    // In the run button's script the argument '$TAG$' begins at column 12, after the eleven
    // characters of hmi.toggle(, which agrees with the position in the last message.
    EXPECT_EQ(store.validateScriptErrors(),
              QStringList({"SCR-030: hide/show/enable/disable removed; use bindings (main/b1)",
                           "SCR-080 faceplate parameter 'TAG' is not a valid name at 1:1",
                           "SCR-080 faceplate parameter 'TAG' is not a valid name at 1:12"}));

    // The onOpen script that reads and writes Speed has only the SCR-041 warning: it never blocks.
    HmiProjectStore clean;
    // The changes above were never saved, so the same folder gives a second store with the pack as
    // it was written.
    ASSERT_TRUE(clean.loadFromFolder(dir.path(), &error));
    EXPECT_TRUE(clean.validateScriptErrors().isEmpty());

    // The task is a copy: its source can be spoiled and checked against the project's tags without
    // the store itself changing. value(0) would give an empty task for an empty list, where an
    // index would fail hard.
    Hmi::TaskDef task = clean.tasks().value(0);
    EXPECT_TRUE(clean.taskDefErrors(task).isEmpty());
    task.source = QStringLiteral("hmi.write('Speed', 1);");
    // The task listens to Speed and now writes Speed, so each run could set off the next. That is
    // an error for an onTagChange task, whereas the onOpen script doing much the same only earns a
    // warning.
    EXPECT_EQ(clean.taskDefErrors(task), QStringList{"task/t1/t1 SCR-050 onTagChange task writes its own trigger tag at 1:1"});
    // The library script is checked before it belongs to the project: only its tag names are
    // looked up in the store, and Ghost is not among them.
    Hmi::ScriptLibDef lib{QStringLiteral("lib2"), QString(), QStringLiteral("hmi.toggle('Ghost');")};
    EXPECT_EQ(clean.scriptLibDefErrors(lib),
              QStringList{"scriptlib/lib2/lib2 SCR-090 referenced Tag 'Ghost' is not in the symbol table at 1:1"});

    // The capital letter and the trailing space are accepted, so the profile is compared trimmed
    // and without regard to case. The message for lite quotes the value it refused.
    hmiTestContent(clean).runtime.targetProfile = QStringLiteral("Full ");
    EXPECT_TRUE(clean.validateTargetProfileErrors().isEmpty());
    hmiTestContent(clean).runtime.targetProfile = QStringLiteral("lite");
    EXPECT_EQ(clean.validateTargetProfileErrors(), QStringList{"HMI target profile 'lite' is not supported; only full remains"});

    // The users the pack may have brought are removed, so that requireLogin meets a project nobody
    // could log in to. Without this a golden user with a PIN would hide the error.
    hmiTestContent(clean).users.clear();
    hmiTestContent(clean).userSettings.requireLogin = true;
    EXPECT_EQ(clean.validateLoginErrors(),
              QStringList{"LOG-001 Require login is enabled but no user has a PIN/password; add one or turn it off"});
    HmiUser user;
    user.id = QStringLiteral("op");
    // The PIN is set before the user is copied into the list; setting it on the local record
    // afterwards would not reach the project.
    hmiSetUserPin(&user, QStringLiteral("1234"));
    hmiTestContent(clean).users << user;
    EXPECT_TRUE(clean.validateLoginErrors().isEmpty());
}

// Each row fills a fresh folder, loads it and then compares either the whole error text or the
// loaded store. A new row needs no code outside the table.
TEST(HmiStore, LoadingTable)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &)> fill;
        // May be null in rows that expect an error, because the loop calls it only after a
        // successful load. A row with an empty error text must supply one.
        std::function<void(const HmiProjectStore &)> check;
        const char *error;  // "" for success; "%1" stands for the folder
    };
    const Case cases[] = {
        {"empty folder", [](const QString &) {},
         [](const HmiProjectStore &s) {
             // An empty folder is a new project and not a fault: the load succeeds and the store
             // holds its defaults.
             EXPECT_EQ(s.index().schemaVersion, 1);
             EXPECT_EQ(s.index().mode, QStringLiteral("embedded"));
             EXPECT_EQ(s.index().themeId, QStringLiteral("default"));
             EXPECT_EQ(s.locales().languages, QStringList({"en", "zh"}));
             EXPECT_EQ(s.runtime().deviceWidth, 800);
         }, ""},
        {"tags without index", [](const QString &d) { writeFile(d + "/tags.json", R"({"tags": [{"id": "A"}]})"); },
         nullptr, "Cannot read %1/index.json: it is missing, but the folder holds the HMI's files (tags.json)"},
        {"screens without index", [](const QString &d) {
             // Four screens are written and the message names three, then counts the rest as 1
             // more, which keeps it short for a large folder. The notes file is not counted, as it
             // is not one of the HMI's own files.
             for (const char *name : {"A", "B", "C", "D"})
                 writeFile(d + "/screens/" + name + ".json", R"({"screenId": "A"})");
             writeFile(d + "/notes.txt", "the user's");
         }, nullptr, "Cannot read %1/index.json: it is missing, but the folder holds the HMI's files (screens/A.json, "
                     "screens/B.json, screens/C.json, 1 more)"},
        {"only the user's notes without index", [](const QString &d) { writeFile(d + "/notes.txt", "the user's"); },
         [](const HmiProjectStore &s) { EXPECT_TRUE(s.index().screens.isEmpty()); }, ""},
        {"no schemaVersion", [](const QString &d) {
             // A missing schemaVersion is read as 0 and so fails the same test as a wrong one. The
             // message names no file, which the fuzzing test has to allow for.
             writeFile(d + "/index.json", R"({"screens": []})");
             writeFile(d + "/tags.json", R"({"tags": [{"id": "A"}]})");
         }, nullptr, "unsupported schemaVersion 0 (need 1)"},
        {"missing screen file", [](const QString &d) {
             // The entry is well formed but its file was never written. The load fails instead of
             // leaving a listed screen without a document.
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "s1", "file": "screens/s1.json"}]})");
         }, nullptr, "Cannot read %1/screens/s1.json"},
        {"array root", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1})");
             // An empty array is valid JSON by itself, but a pack file must have an object at its
             // root, so it gets the same message as text that does not parse.
             writeFile(d + "/alarms.json", "[]");
         }, nullptr, "Invalid JSON: %1/alarms.json"},
        {"broken json", [](const QString &d) { writeFile(d + "/index.json", "{\"schemaVersion\": 1"); },
         nullptr, "Invalid JSON: %1/index.json"},
        {"screen id differs", [](const QString &d) {
             // Two entries differ from their files in different ways. The file of B names another
             // screen, A, which is reported, while the file of C has an empty id, which is filled
             // from the entry without a finding. Hence two screens and one finding.
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "B", "file": "a.json"},
                                                                            {"screenId": "C", "file": "c.json"}]})");
             writeFile(d + "/a.json", R"({"screenId": "A"})");
             writeFile(d + "/c.json", R"({"screenId": ""})");
         }, [](const HmiProjectStore &s) {
             // A screen is its index entry's: a file naming another screen is named and read as the entry.
             QStringList screens = s.documents().keys();
             // Sorted before the comparison so that the check does not depend on the order in
             // which the documents are kept.
             screens.sort();
             EXPECT_EQ(screens, (QStringList{"B", "C"}));
             EXPECT_EQ(s.documents().value(QStringLiteral("B")).screenId, QStringLiteral("B"));
             EXPECT_EQ(hmiFindingTexts(hmiFindingsOfScreen(s.readFindings, QStringLiteral("B"))),
                       QStringList{"B: its file a.json names the screen 'A'; it is read as B"});
             EXPECT_EQ(hmiFindingTexts(s.readFindings).size(), 1);
         }, ""},
        {"security without users.json", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1})");
             // With no users.json the login settings come from the security block here, and values
             // out of range are drawn to the nearest bound: a guestLevel of 12 becomes 9 and a
             // timeout of -5 becomes 0.
             writeFile(d + "/runtime.json", R"({"security": {"requireLogin": true, "guestLevel": 12, "idleTimeoutSec": -5}})");
         }, [](const HmiProjectStore &s) {
             EXPECT_TRUE(s.userSettings().requireLogin);
             EXPECT_EQ(s.userSettings().guestLevel, 9);
             EXPECT_EQ(s.userSettings().inactivityTimeoutSec, 0);
         }, ""},
        {"settings win over security", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1})");
             // Once users.json has settings, they are used alone and are not mixed with the
             // security block. The timeout is 60 and not 300, and the null guestLevel gives 0
             // although runtime.json offers 5.
             writeFile(d + "/users.json", R"({"users": [], "settings": {"inactivityTimeoutSec": 60, "guestLevel": null}})");
             writeFile(d + "/runtime.json", R"({"security": {"idleTimeoutSec": 300, "guestLevel": 5}})");
         }, [](const HmiProjectStore &s) {
             EXPECT_EQ(s.userSettings().inactivityTimeoutSec, 60);
             EXPECT_EQ(s.userSettings().guestLevel, 0);
         }, ""},
        {"alarm history ignored", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1})");
             // The content is not JSON at all and the load must still succeed, so this file cannot
             // be held to the rules of the other tables.
             writeFile(d + "/alarm-history.json", "not even json");
         }, [](const HmiProjectStore &s) { EXPECT_TRUE(s.alarmHistory().isEmpty()); }, ""},
        {"assets and services", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1})");
             writeFile(d + "/resources/img/a.png", "PNG");
             writeFile(d + "/components/catalog.xml", "<catalog/>");
             // The hidden file must not become an asset. Of the three files under resources and
             // components two remain, which is the count checked below.
             writeFile(d + "/resources/.hidden", "x");
             writeFile(d + "/services.json", R"({"mqtt": {"enabled": true}})");
         }, [](const HmiProjectStore &s) {
             EXPECT_EQ(s.assets().keys().size(), 2);
             EXPECT_EQ(s.assets().value(QStringLiteral("resources/img/a.png")), QByteArray("PNG"));
             EXPECT_TRUE(s.assets().contains(QStringLiteral("components/catalog.xml")));
             EXPECT_EQ(compact(s.services()), QStringLiteral(R"({"mqtt":{"enabled":true}})"));
         }, ""},
        {"entry leaving the folder", [](const QString &d) {
             // The file outside need not exist. The error speaks of the place and not of a failed
             // read, so the path is judged before anything is opened.
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "s", "file": "../outside.json"}]})");
         }, nullptr, "Screen 's' names a file outside the pack folder: ../outside.json"},
        {"absolute entry", [](const QString &d) {
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "s", "file": "/etc/passwd"}]})");
         }, nullptr, "Screen 's' names a file outside the pack folder: /etc/passwd"},
        {"drive entry", [](const QString &d) {
             // On a system without drive letters this would pass as a relative name, so the drive
             // form has to be recognised by its spelling.
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "s", "file": "C:/s.json"}]})");
         }, nullptr, "Screen 's' names a file outside the pack folder: C:/s.json"},
        {"screen id as a path", [](const QString &d) {
             // An entry without a file gets its path from the id, so an id holding dots and
             // slashes would lead out of the screens folder. Limiting ids to letters, digits and _
             // rules that out.
             writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "../x"}]})");
         }, nullptr, "Invalid screen id '../x' in index.json (letters, digits and _ only)"},
    };
    for (const Case &c : cases) {
        // A new folder and a new store for each row, so nothing a row writes or loads can
        // influence the next.
        QTemporaryDir dir;
        c.fill(dir.path());
        HmiProjectStore store;
        QString error;
        const bool ok = store.loadFromFolder(dir.path(), &error);
        // Tests the first character: the empty string marks a row that must load. In the other
        // rows %1 is replaced by the temporary folder, whose name differs from run to run.
        if (*c.error) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_EQ(error, QString::fromUtf8(c.error).replace(QStringLiteral("%1"), dir.path())) << c.name;
        } else {
            // A fatal assertion, since check would otherwise look into a store that did not load.
            // It ends the whole test, so the rows after it are not tried.
            ASSERT_TRUE(ok) << c.name << ": " << error.toStdString();
            EXPECT_TRUE(error.isEmpty()) << c.name;
            EXPECT_EQ(store.sourceFolder, dir.path()) << c.name;
            c.check(store);
        }
    }
}

// A pack's navigation items naming no screen it lists, or one an earlier item names, are left out where the pack is
// read: the project holds the bar the panel shows, with no step, and its save writes that bar.
TEST(HmiStore, TheReadLeavesOutTheNavigationItemsNamingNoScreenItLists)
{
    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "Main", "file": "screens/Main.json"},
                                      {"screenId": "Other", "file": "screens/Other.json"}]})");
    QDir().mkpath(d + "/screens");
    for (const char *id : {"Main", "Other"})
        writeFile(d + "/screens/" + id + ".json",
                  QJsonDocument(HmiDocument::makeEmpty(QLatin1String(id), 800, 480).toJson()).toJson());
    // Of the five items two remain. Gone is not listed, the blank id names nothing, and MAIN
    // repeats Main when case is ignored. The first item stays in spite of its empty label, because
    // only the screen decides.
    writeFile(d + "/nav.json", R"({"title": "Plant", "items": [{"label": "", "screenId": "Main"}, {"label": "Gone", "screenId": "Gone"},
                                   {"label": "None", "screenId": " "}, {"label": "Again", "screenId": "MAIN"},
                                   {"label": "Other", "screenId": "Other"}]})");
    HmiProjectStore store;
    QString error;
    ASSERT_TRUE(store.loadFromFolder(d, &error)) << error.toStdString();
    ASSERT_EQ(store.nav().items.size(), 2);
    EXPECT_EQ(store.nav().items.at(0).screenId, QStringLiteral("Main"));
    EXPECT_EQ(store.nav().items.at(1).screenId, QStringLiteral("Other"));
    EXPECT_EQ(store.nav().title, QStringLiteral("Plant"));
    // Leaving out the items is part of the reading and not a change by the user, so there is
    // nothing to undo.
    EXPECT_EQ(store.undoCount(), 0);

    QTemporaryDir saved;
    // Saved to a second folder, so that the nav.json examined below can only be the one the store
    // wrote.
    ASSERT_TRUE(store.saveToFolder(saved.path(), &error, false)) << error.toStdString();
    HmiProjectStore back;
    ASSERT_TRUE(back.loadFromFolder(saved.path(), &error)) << error.toStdString();
    EXPECT_EQ(back.nav().items.size(), 2);
    // The raw file is searched as well: a second load would drop the item again, so the reloaded
    // store alone could not show whether the save had written it.
    QFile nav(saved.path() + "/nav.json");
    ASSERT_TRUE(nav.open(QIODevice::ReadOnly));
    EXPECT_FALSE(nav.readAll().contains("Gone"));
}

// Packs whose files lead elsewhere through links, or are no ordinary files. One store is used
// throughout, because the last check needs the content of the successful load before it.
TEST(HmiStore, HostilePacks)
{
    QTemporaryDir outside;
    writeFile(outside.path() + "/outside.json", R"({"screenId": "stolen"})");
    writeFile(outside.path() + "/secret.bin", "SECRET");

    QTemporaryDir dir;
    const QString d = dir.path();
    writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "s", "file": "link/outside.json"}]})");
    // The entry link/outside.json has no dots and is not absolute, so its spelling looks like a
    // path inside the pack. Only following the link shows that the file lies elsewhere.
    ASSERT_TRUE(QFile::link(outside.path(), d + "/link"));
    HmiProjectStore store;
    QString error;
    EXPECT_FALSE(store.loadFromFolder(d, &error));
    EXPECT_EQ(error, QStringLiteral("Screen 's' names a file outside the pack folder: link/outside.json"));

    // Links below resources/ are not followed and a FIFO is not opened.
    writeFile(d + "/index.json", R"({"schemaVersion": 1})");
    QDir().mkpath(d + "/resources/sub");
    // One link to a file and one to a folder are planted, since a directory walk can meet them in
    // different ways. Neither secret.bin nor anything below sub/out may appear among the assets.
    ASSERT_TRUE(QFile::link(outside.path() + "/secret.bin", d + "/resources/secret.bin"));
    ASSERT_TRUE(QFile::link(outside.path(), d + "/resources/sub/out"));
    // Opening a FIFO for reading normally blocks until a writer comes, so a loader that tried it
    // would hang the test instead of failing it. The path is encoded because mkfifo takes native
    // bytes.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/resources/pipe").constData(), 0600), 0);
    writeFile(d + "/resources/ok.txt", "ok");
    ASSERT_TRUE(store.loadFromFolder(d, &error)) << error.toStdString();
    EXPECT_EQ(store.assets().keys(), QStringList{QStringLiteral("resources/ok.txt")});

    // A fixed pack file that is a link out of the pack is refused too.
    ASSERT_TRUE(QFile::link(outside.path() + "/outside.json", d + "/nav.json"));
    // No index entry mentions nav.json; it is read because of its fixed name. The test on links
    // must therefore cover these files too, and not only those the index lists.
    EXPECT_FALSE(store.loadFromFolder(d, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("leads out of the pack folder"))) << error.toStdString();
    // The assets are those of the load before, so a refused load leaves the store's content in
    // place.
    EXPECT_EQ(store.assets().keys(), QStringList{QStringLiteral("resources/ok.txt")});
}

// Of a pack that does not read whole, each screen and file that reads is read: a damaged screen stays
// out, a damaged table keeps its defaults, and the whole load still fails with the first fault.
TEST(HmiStore, TheReadablePartOfAPackLeavesOutOnlyWhatDoesNotRead)
{
    // Each row damages one file of an otherwise good pack and states what is left: the screens by
    // name, and the tags and alarms by number.
    struct Case
    {
        const char *name;
        const char *file;
        QByteArray bytes;
        QStringList screens;
        int tags;
        int alarms;
    };
    // The undamaged pack has screens a and b, two tags and one alarm. Each row loses only the part
    // in its own file: with the tags cut, for example, the tags fall to 0 while both screens and
    // the alarm remain.
    const std::vector<Case> cases = {
        {"a screen holding an array", "screens/b.json", "[1, 2]", {"a"}, 2, 1},
        {"a screen cut in half", "screens/a.json", R"({"screenId": "a", "elem)", {"b"}, 2, 1},
        {"the tags cut", "tags.json", R"({"schemaVersion": 1, "tags": [)", {"a", "b"}, 0, 1},
        {"the alarms an array", "alarms.json", "[]", {"a", "b"}, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString d = dir.path();
        // The entries give no file, so the screens are looked for under screens/ by their ids.
        // This is why the paths below must match them.
        writeFile(d + "/index.json", R"({"schemaVersion": 1, "screens": [{"screenId": "a"}, {"screenId": "b"}]})");
        writeFile(d + "/screens/a.json", R"({"screenId": "a", "elements": [{"id": "lamp_1", "type": "Lamp"}]})");
        writeFile(d + "/screens/b.json", R"({"screenId": "b", "elements": []})");
        writeFile(d + "/tags.json", R"({"schemaVersion": 1, "tags": [{"id": "Speed", "type": "INT"}, {"id": "Run"}]})");
        writeFile(d + "/alarms.json", R"({"schemaVersion": 1, "alarms": [{"id": "High", "var": "Speed"}]})");
        // Must follow the good files, as it overwrites one of them.
        writeFile(d + QLatin1Char('/') + QLatin1String(c.file), c.bytes);
        HmiProjectStore store;
        QString error;
        // The strict load is tried first on the same store. It has to fail and name the damaged
        // file, and only then is the tolerant load asked for what remains.
        EXPECT_FALSE(store.loadFromFolder(d, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.file))) << error.toStdString();
        store.loadReadablePart(d);
        QStringList screens;
        // The index is checked as well as the documents: a damaged screen also loses its entry, so
        // the index does not point to a screen that has no document.
        for (const HmiScreenRef &ref : store.index().screens)
            screens.append(ref.screenId);
        EXPECT_EQ(screens, c.screens);
        EXPECT_EQ(store.documents().keys().size(), c.screens.size());
        EXPECT_EQ(store.tags().size(), c.tags);
        EXPECT_EQ(store.alarms().size(), c.alarms);
    }
}

// Replaces each file of a full pack in turn with wrong, broken or random content. A load may
// succeed or fail; if it fails, the store must be as it was before, and in both cases its scripts
// must still be checkable.
TEST(HmiStore, SeededFuzzingNeverCrashesAndFailedLoadsChangeNothing)
{
    QTemporaryDir base;
    writeScriptPack(base.path());
    // Recipes and locales are added here so that their readers meet the same damage. They have to
    // be written before the file list is collected below.
    writeFile(base.path() + "/recipes.json", R"({"recipes": [{"id": "r1", "params": [{"var": "Speed", "value": "1"}]}]})");
    writeFile(base.path() + "/locales.json", R"({"defaultLang": "en", "languages": ["en"]})");
    QStringList files;
    QDirIterator it(base.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(base.path()).relativeFilePath(it.next());
    // The directory order is not fixed. Sorting ties the seeded random bytes to the same files in
    // each run, without which a failure could not be repeated.
    files.sort();

    HmiProjectStore good;
    QString error;
    ASSERT_TRUE(good.loadFromFolder(base.path(), &error)) << error.toStdString();
    // The script errors of the good store, kept to show after a failed load that the project still
    // validates as before, beyond the counts of its records.
    const QStringList goodLines = good.validateScriptErrors();

    // The fixed seed gives the same sequence in each run. Adding variants that draw from rng
    // shifts the bytes of those that follow.
    QRandomGenerator rng(38);
    // 5000 arrays inside each other, properly closed: a reader that recurses without a limit would
    // go down one level for each.
    const QByteArray deep = QByteArray(5000, '[') + QByteArray(5000, ']');
    // These all parse as JSON or as a bare value, but have the wrong root, the wrong version or
    // fields of the wrong type, such as a number where the screens should be a list. They get past
    // the parser and try the code behind it.
    const QList<QByteArray> roots = {"null", "true", "12", "\"text\"", "[]", "[{}]", "{}", "{\"schemaVersion\": 2}",
                                     "{\"screens\": 5, \"tags\": {\"a\": 1}, \"scripts\": \"x\", \"tasks\": [1, null]}"};
    for (const QString &file : qAsConst(files)) {
        QFile original(base.path() + QLatin1Char('/') + file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();
        // Sixteen variants for each file: the nine roots, the deep nesting, the first half of the
        // real content, an empty file and four pieces of noise.
        QList<QByteArray> variants = roots;
        variants << deep << bytes.left(bytes.size() / 2) << QByteArray();
        for (int i = 0; i < 4; ++i) {
            // The bytes start uninitialised and are all set by the loop below. The upper bound is
            // exclusive, so the length is 1 to 299.
            QByteArray noise(int(rng.bounded(1, 300)), Qt::Uninitialized);
            for (char &ch : noise)
                ch = char(rng.bounded(256));
            variants << noise;
        }
        for (const QByteArray &variant : qAsConst(variants)) {
            writeFile(base.path() + QLatin1Char('/') + file, variant);
            // A fresh copy of the good store for each variant, so a load that succeeds with odd
            // content does not become the starting point of the next.
            HmiProjectStore store = good;
            QString loadError;
            if (store.loadFromFolder(base.path(), &loadError)) {
                // The result is not compared, because a variant that loads may or may not have
                // script errors. The call only has to return.
                store.validateScriptErrors();
            } else {
                // The message must lead to the damaged file. The one about the schema version is
                // let through, as it names no file.
                EXPECT_TRUE(loadError.contains(file) || loadError.startsWith(QStringLiteral("unsupported schemaVersion")))
                    << file.toStdString() << ": " << loadError.toStdString();
                EXPECT_EQ(store.sourceFolder, good.sourceFolder);
                EXPECT_EQ(store.documents().keys(), good.documents().keys());
                EXPECT_EQ(store.tags().size(), good.tags().size());
                EXPECT_EQ(store.validateScriptErrors(), goodLines);
            }
        }
        // Puts the real content back, so that only one file is damaged at a time and an error can
        // be laid to the file in the loop.
        writeFile(base.path() + QLatin1Char('/') + file, bytes);
    }
}

// The file helpers first, with their exact messages, then the script and task setters of the store
// and the forms of JSON they accept.
TEST(HmiStore, PackFilesAndAccessors)
{
    QTemporaryDir dir;
    // Neither a nor b exists yet, so the first write also shows that missing folders are made.
    const QString path = dir.path() + "/a/b/c.json";
    // A known text instead of an empty one, so that a success which cleared or overwrote the error
    // would be noticed.
    QString error = QStringLiteral("untouched");
    EXPECT_TRUE(hmiWriteJsonFile(path, jsonObject(R"({"x": 1})"), &error));
    EXPECT_EQ(error, QStringLiteral("untouched"));
    // The target object may be null when a caller only wants to know whether the file reads as an
    // object.
    EXPECT_TRUE(hmiReadJsonFile(path, nullptr, &error));
    // A full disk keeps the file it would have replaced.
    {
        // The limit lives in its own block and is gone before the checks below write again. The
        // write inside fails, and the later read still gives x as 1, so the old file was neither
        // cut nor removed.
        FileSizeLimit full(4);
        EXPECT_FALSE(hmiWriteJsonFile(path, jsonObject(R"({"x": 2})"), &error));
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write %1").arg(path));
    QJsonObject kept;
    EXPECT_TRUE(hmiReadJsonFile(path, &kept, &error));
    EXPECT_EQ(kept, jsonObject(R"({"x": 1})"));
    writeFile(dir.path() + "/array.json", "[1]");
    EXPECT_FALSE(hmiReadJsonFile(dir.path() + "/array.json", nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid JSON: %1/array.json").arg(dir.path()));
    EXPECT_FALSE(hmiReadJsonFile(dir.path() + "/none.json", nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot read %1/none.json").arg(dir.path()));
    // array.json is a file and cannot serve as a folder, so the parent of x.json cannot be made
    // and the write fails with the usual message.
    EXPECT_FALSE(hmiWriteJsonFile(dir.path() + "/array.json/x.json", QJsonObject(), &error));
    EXPECT_EQ(error, QStringLiteral("Cannot write %1/array.json/x.json").arg(dir.path()));

    HmiProjectStore store;
    // The empty label makes these changes without steps. Each must be taken, including those whose
    // JSON holds no list at all.
    const auto take = [&store](const std::function<void(HmiProjectEdit &)> &edit) {
        EXPECT_TRUE(store.apply({QString(), edit}).taken());
    };
    take([](HmiProjectEdit &edit) {
        // The list may come wrapped in an object under scripts, as in the pack file, or bare, as
        // the tasks are given below.
        edit.setScriptsFromJson(jsonValue(R"({"scripts": [{"id": "LIB1", "source": "hmi.prev();"}]})"));
    });
    // Three cases of one rule. A named script is found with spaces trimmed and case ignored and
    // wins over the inline source; an unknown name gives nothing and does not fall back to the
    // inline text; a blank name means the inline source.
    EXPECT_EQ(store.resolvedScriptSource(QStringLiteral(" lib1 "), QStringLiteral("inline")), QStringLiteral("hmi.prev();"));
    EXPECT_TRUE(store.resolvedScriptSource(QStringLiteral("nope"), QStringLiteral("inline")).isEmpty());
    EXPECT_EQ(store.resolvedScriptSource(QStringLiteral(" "), QStringLiteral("inline")), QStringLiteral("inline"));
    EXPECT_EQ(compact(store.scriptsJson()), QStringLiteral(R"([{"id":"LIB1","source":"hmi.prev();"}])"));
    take([](HmiProjectEdit &edit) {
        edit.setTasksFromJson(jsonValue(R"([{"id": "t", "event": "onStart", "source": "hmi.prev();"}])"));
    });
    // The keys come out in another order than they went in because QJsonObject keeps them sorted.
    EXPECT_EQ(compact(store.tasksJson()), QStringLiteral(R"([{"event":"onStart","id":"t","source":"hmi.prev();"}])"));
    // A value that is no list empties the scripts and does not leave the old ones standing.
    take([](HmiProjectEdit &edit) { edit.setScriptsFromJson(jsonValue("5")); });
    EXPECT_TRUE(store.scripts().isEmpty());
    take([](HmiProjectEdit &edit) { edit.setScriptsFromJson(jsonValue("\"x\"")); });
    EXPECT_TRUE(store.scripts().isEmpty());
}

// The records' default values, the names a script may use, the background found behind an element,
// and small colour and JSON helpers. These are values other code relies on, so a change here
// reaches beyond the store.
TEST(HmiStore, SharedRecordsAndHelpers)
{
    const Hmi::Element element;
    EXPECT_EQ(element.w, 80);
    EXPECT_EQ(element.h, 40);
    EXPECT_EQ(element.z, 0);
    const Hmi::TagDef tag;
    EXPECT_EQ(tag.type, QStringLiteral("BOOL"));
    EXPECT_EQ(tag.rw, QStringLiteral("rw"));
    EXPECT_EQ(tag.scriptAccess, QStringLiteral("rw"));
    EXPECT_EQ(tag.kind, QStringLiteral("plc"));
    EXPECT_EQ(tag.scope, QStringLiteral("global"));
    EXPECT_EQ(tag.addrBit, -1);
    EXPECT_EQ(tag.max, 100);
    EXPECT_EQ(tag.rawMax, 100);
    EXPECT_EQ(tag.cycleMs, 200);
    EXPECT_EQ(tag.timeoutMs, 800);
    // Either reason is enough: the type LREAL denies although the access is rw, and deny denies
    // although the type is INT. Both are compared without regard to case, and REAL is not mistaken
    // for LREAL.
    EXPECT_TRUE(Hmi::tagTypeIsScriptDenied(QStringLiteral("lreal"), QStringLiteral("rw")));
    EXPECT_TRUE(Hmi::tagTypeIsScriptDenied(QStringLiteral("INT"), QStringLiteral("DENY")));
    EXPECT_FALSE(Hmi::tagTypeIsScriptDenied(QStringLiteral("REAL"), QStringLiteral("rw")));

    HmiProjectStore store;
    HmiTag motor;
    motor.id = QStringLiteral("Motor_1");
    motor.type = QStringLiteral("lreal");
    HmiTag dashed;
    dashed.id = QStringLiteral("Motor-1");
    dashed.scriptAccess = QStringLiteral("deny");
    // Motor-1 has a dash and cannot be a name in a script, so it appears in neither set, even
    // though it is marked deny. Motor_1 appears in both, since a denied tag is still a known one.
    hmiTestContent(store).tags << motor << dashed;
    HmiDocument fp;
    fp.screenId = QStringLiteral("fp");
    fp.kind = QStringLiteral("FacePlate");
    hmiTestContent(store).documents.insert(fp.screenId, fp);
    auto ctx = store.scriptAnalyzeContext("click", "fp", "e", "click");
    EXPECT_EQ(ctx.knownTags, QSet<QString>{QStringLiteral("Motor_1")});
    EXPECT_EQ(ctx.deniedTags, QSet<QString>{QStringLiteral("Motor_1")});
    EXPECT_TRUE(ctx.allowPlaceholders);
    // A library script belongs to no screen, so there is no faceplate whose parameters could fill
    // a mark.
    EXPECT_FALSE(store.scriptAnalyzeContext("click", "scriptlib", "lib1", "lib1").allowPlaceholders);

    // Effective backgrounds.
    const HmiTheme theme = HmiTheme::loadDefault();
    auto el = [](const char *id, const char *type, int x, int y, int w, int h, const char *background) {
        HmiElement e;
        e.id = QLatin1String(id);
        e.type = QLatin1String(type);
        e.x = x;
        e.y = y;
        e.w = w;
        e.h = h;
        // The property is left out when the text is empty, so an element without a background
        // differs from one whose background is an empty string.
        if (*background)
            e.props.insert(QStringLiteral("background"), QLatin1String(background));
        return e;
    };
    HmiDocument screen;
    screen.elements = {el("r", "Rectangle", 0, 0, 200, 100, "#0000FF"), el("t", "label", 10, 10, 50, 20, "")};
    QColor out;
    // The index names the element whose background is wanted. The label spans 10 to 60 across and
    // 10 to 30 down, wholly within the 200 by 100 rectangle, so the answer is that rectangle's
    // blue.
    ASSERT_TRUE(hmiEffectiveBackground(screen, 1, theme, &out));
    EXPECT_EQ(out, QColor(0, 0, 255));
    // The rectangle now ends at 30, inside the label's span of 10 to 60. Two colours lie behind
    // the label, so there is no single answer and the call returns false.
    screen.elements[0].w = 30;  // partly covering
    EXPECT_FALSE(hmiEffectiveBackground(screen, 1, theme, &out));
    // An image covers the label wholly, but gives no one colour to report.
    screen.elements[0] = el("i", "Image", 0, 0, 200, 100, "");
    EXPECT_FALSE(hmiEffectiveBackground(screen, 1, theme, &out));
    screen.elements[0] = el("r", "Rectangle", 300, 300, 10, 10, "#FF0000");  // not under the label
    ASSERT_TRUE(hmiEffectiveBackground(screen, 1, theme, &out));
    // With nothing under the label and no background set on the screen, the theme's surface colour
    // is the answer.
    EXPECT_EQ(out, theme.color(QStringLiteral("surface"), QColor()));
    // Backgrounds found through the grid of the plan: one far larger than a
    // cell under the label, one across cells at negative places, one on the
    // label's cells but beside it, and one above it, which counts for nothing.
    screen.elements = {el("huge", "Rectangle", -100000, -100000, 400000, 400000, "#00FF00"),
                       el("panel", "Rectangle", -70, -70, 300, 200, "#0000FF"),
                       el("beside", "Rectangle", 61, 10, 3, 3, "#FF0000"),
                       el("t", "label", 10, 10, 50, 20, ""),
                       el("above", "Rectangle", 0, 0, 30, 30, "#FF0000")};
    // Raises the last element over the label. It overlaps the label only in part, so if it were
    // counted the call would return false and not blue.
    screen.elements[4].z = 2;
    ASSERT_TRUE(hmiEffectiveBackground(screen, 3, theme, &out));
    // Both huge and panel cover the label, and the later one in the list lies on top. The red
    // square starts at 61, just past the label's right edge at 60, so it must not disturb the
    // result.
    EXPECT_EQ(out, QColor(0, 0, 255));
    screen.elements[1].x = 20;  // the panel covers the label only in part
    // The panel now starts at 20 and leaves the label's first ten pixels to the green rectangle. A
    // full cover further down does not help when something above it covers only a part.
    EXPECT_FALSE(hmiEffectiveBackground(screen, 3, theme, &out));
    screen.elements[1].x = 300;  // and then not at all: the huge one shows
    ASSERT_TRUE(hmiEffectiveBackground(screen, 3, theme, &out));
    EXPECT_EQ(out, QColor(0, 255, 0));
    // Keeps the first two elements. The first is then replaced by the label and the panel still
    // stands at 300, so only the transparent screen is behind the label and no colour can be
    // named.
    screen.elements.resize(2);
    screen.background = QStringLiteral("transparent");
    screen.elements[0] = el("t", "label", 10, 10, 50, 20, "");
    EXPECT_FALSE(hmiEffectiveBackground(screen, 0, theme, &out));
    // The list has two elements, so index 5 is out of range and is answered with false.
    EXPECT_FALSE(hmiEffectiveBackground(screen, 5, theme, &out));

    // The first colour lies below and the second above: an opaque upper colour hides the lower one
    // entirely.
    EXPECT_EQ(hmiBlendOver(QColor(10, 20, 30), QColor(200, 100, 50)), QColor(200, 100, 50));
    // With both colours fully transparent the result's alpha is 0, and a blend that divides by it
    // has to treat this case apart.
    EXPECT_EQ(hmiBlendOver(QColor(0, 0, 0, 0), QColor(255, 0, 0, 0)).alpha(), 0);
    const QColor half = hmiBlendOver(QColor(0, 0, 0), QColor(255, 255, 255, 128));
    EXPECT_NEAR(half.redF(), 128.0 / 255.0, 0.01);
    EXPECT_EQ(hmiLinearChannel(0), 0.0);
    EXPECT_DOUBLE_EQ(hmiLinearChannel(255), 1.0);
    // Dark channels follow the straight part of the sRGB curve: 10 / 255 is about 0.039, below the
    // point where the power curve begins, so it is only divided by 12.92 and gives about 0.003.
    EXPECT_DOUBLE_EQ(hmiLinearChannel(10), 10.0 / 255.0 / 12.92);

    // Content is judged by meaning and not by truth: false and 0 count as values somebody set,
    // while null, a missing key and strings holding only an empty list or object do not. The
    // spaces in c are trimmed first.
    QJsonObject props = jsonObject(R"({"a": "[]", "b": false, "c": " {} ", "d": 0, "e": null, "f": [1]})");
    EXPECT_FALSE(hmiJsonHasContent(props, QStringLiteral("a")));
    EXPECT_TRUE(hmiJsonHasContent(props, QStringLiteral("b")));
    EXPECT_FALSE(hmiJsonHasContent(props, QStringLiteral("c")));
    EXPECT_TRUE(hmiJsonHasContent(props, QStringLiteral("d")));
    EXPECT_FALSE(hmiJsonHasContent(props, QStringLiteral("e")));
    EXPECT_TRUE(hmiJsonHasContent(props, QStringLiteral("f")));
    EXPECT_FALSE(hmiJsonHasContent(props, QStringLiteral("missing")));

    HmiElement bound;
    bound.bindings = {{QStringLiteral("Value"), QStringLiteral(" "), {}, {}},
                      {QStringLiteral("value"), QStringLiteral("Speed"), {}, {}}};
    // Both bindings are for the same property when case is ignored, and the first one decides. Its
    // variable is blank, so the property counts as unbound although the second names Speed.
    EXPECT_FALSE(hmiHasBoundVar(bound, QStringLiteral("value")));
    bound.bindings[0].var = QStringLiteral("Speed");
    EXPECT_TRUE(hmiHasBoundVar(bound, QStringLiteral("VALUE")));
    EXPECT_TRUE(hmiIsColorPropKey(QStringLiteral("flowColor")));
    // The word Color by itself is not taken as a colour property, while flowColor, which has
    // something in front of it, is.
    EXPECT_FALSE(hmiIsColorPropKey(QStringLiteral("Color")));
}

// A change of the locales leaves them whole within its own step, whatever road made it: a text of a language the
// project does not list lists it, a default language no longer listed falls to the first; its undo gives back
// the locales as they were, and no other write is needed to show them.
TEST(HmiStore, AChangeOfTheLocalesLeavesThemWholeWithinItsOwnStep)
{
    HmiProjectStore store;
    hmiTestContent(store).locales = hmiLocalesFromJson(QJsonObject{{"defaultLang", "en"}, {"languages", QJsonArray{"en"}}});
    const HmiLocales before = store.locales();
    ASSERT_TRUE(store.apply({QStringLiteral("Edit locales.json"), [](HmiProjectEdit &edit) {
                                 // Only a French text is added and no language is listed for it by
                                 // hand. Together with the removal of en this would leave a list
                                 // without fr and a default that is no longer listed, both of
                                 // which are settled before the step is closed.
                                 edit.locales().strings.insert(QStringLiteral("title"), {{QStringLiteral("fr"), QStringLiteral("Titre")}});
                                 edit.locales().languages.removeAll(QStringLiteral("en"));
                             }})
                    .taken());
    EXPECT_EQ(store.locales().languages, QStringList{QStringLiteral("fr")});
    EXPECT_EQ(store.locales().defaultLang, QStringLiteral("fr"));
    ASSERT_EQ(store.undoCount(), 1);
    ASSERT_TRUE(store.undo().taken());
    // One undo gives back the locales with en listed and as default, so the repairs were not
    // recorded as a step of their own.
    EXPECT_EQ(store.locales().toJson(), before.toJson());
    EXPECT_FALSE(store.canUndo());
}

// A change of the tags that the connections' maps read leaves the maps as the tags give them within its own step:
// a tag deleted leaves no map naming it (the review warns of none, the map a file planted goes too), its undo gives
// back the project as it was and connections.json as the pack wrote it before; a change the maps do not read (a unit)
// writes no connections.json; a connection written without its maps takes them from the tags.
TEST(HmiStore, AChangeOfTheTagsLeavesTheConnectionsMapsAsTheTagsGiveThemWithinItsOwnStep)
{
    HmiProjectStore store;
    HmiConnection connection;
    connection.id = QStringLiteral("c1");
    // The maps disagree with the tags on purpose: Ghost has no tag, and the tag Level below has no
    // map. Any rebuilding of the maps is therefore visible in their names.
    connection.maps = {{QStringLiteral("Speed"), QStringLiteral("D0"), QStringLiteral("rw")},
                       {QStringLiteral("Ghost"), QStringLiteral("D9"), QStringLiteral("rw")}};
    hmiTestContent(store).connections = {connection};
    for (const auto &[id, address] : {std::pair<const char *, const char *>{"Speed", "D0"}, {"Level", "D2"}}) {
        HmiTag tag;
        tag.id = QLatin1String(id);
        tag.type = QStringLiteral("INT");
        tag.connectionId = QStringLiteral("c1");
        tag.address = QLatin1String(address);
        hmiTestContent(store).tags.append(tag);
    }
    // Kept before the first change so that the undo can be compared with the whole file, and not
    // just with the tag names that mapped() lists.
    const QJsonObject written = store.rootFileJson(QStringLiteral("connections.json"), true);
    auto mapped = [&store] {
        QStringList tags;
        for (const HmiConnectionMap &map : store.connections().first().maps)
            tags << map.tag;
        return tags;
    };

    const HmiApplied removed =
        store.apply({QStringLiteral("Edit tags.json"), [](HmiProjectEdit &edit) { edit.tags().removeAt(0); }});
    ASSERT_TRUE(removed.taken());
    EXPECT_EQ(removed.files, QStringList({QStringLiteral("tags.json"), QStringLiteral("connections.json")}));
    EXPECT_EQ(mapped(), QStringList{QStringLiteral("Level")});
    EXPECT_FALSE(store.validateWarnings({}, {}).join('\n').contains(QStringLiteral("unknown tag")));
    ASSERT_EQ(store.undoCount(), 1);
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(mapped(), QStringList({QStringLiteral("Speed"), QStringLiteral("Ghost")})) << "the project as it was";
    EXPECT_EQ(store.rootFileJson(QStringLiteral("connections.json"), true), written);

    const HmiApplied unit = store.apply({QStringLiteral("Edit tags.json"), [](HmiProjectEdit &edit) {
        // Index 1 is Level. A rebuild here would give Speed and Level, so the Ghost that is still
        // listed afterwards shows that the maps were left alone.
        edit.tags()[1].unit = QStringLiteral("mm");
    }});
    ASSERT_TRUE(unit.taken());
    EXPECT_EQ(unit.files, QStringList{QStringLiteral("tags.json")});
    EXPECT_EQ(mapped(), QStringList({QStringLiteral("Speed"), QStringLiteral("Ghost")}));

    // A connection written without its maps takes them from its tags; its undo gives back the row as it stood.
    ASSERT_TRUE(store.apply({QStringLiteral("Edit connections.json"), [](HmiProjectEdit &edit) {
                                 // Empty maps are taken as not given and are filled from the tags,
                                 // which yields Speed and Level. The description is changed in the
                                 // same edit so that the undo can be seen to restore the row and
                                 // not only its maps.
                                 edit.connections()[0].maps.clear();
                                 edit.connections()[0].description = QStringLiteral("line 2");
                             }})
                    .taken());
    EXPECT_EQ(mapped(), QStringList({QStringLiteral("Speed"), QStringLiteral("Level")}));
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(mapped(), QStringList({QStringLiteral("Speed"), QStringLiteral("Ghost")}));
    EXPECT_TRUE(store.connections().first().description.isEmpty());
    ASSERT_TRUE(store.undo().taken()) << "the unit's step, below it";
    EXPECT_TRUE(store.tags().at(1).unit.isEmpty());
}

// An OPC UA user's password never stands in the clear in the project: the change that brings one holds its hash
// within its own step, and a pack that names one is read as its hash. So a save, which hashes what it writes,
// changes nothing of the project behind its history's back, and the step before it is still undone.
TEST(HmiStore, AnOpcUaPasswordIsHashedWithinTheChangeThatBringsItAndAtTheRead)
{
    // A missing key or an empty list gives an empty object at the next stage, so a store without
    // users fails the expectations that follow and does not crash the test.
    auto userOf = [](const HmiProjectStore &store) {
        return store.services().value("opcuaServer").toObject().value("users").toArray().at(0).toObject();
    };
    HmiProjectStore store;
    // The password is handed in as plain text, as a person editing services.json would write it.
    // What the store holds afterwards is read back through userOf.
    ASSERT_TRUE(store.apply({QStringLiteral("Edit services.json"), [](HmiProjectEdit &edit) {
                                 edit.services() = jsonObject(
                                     R"({"schemaVersion": 1, "opcuaServer": {"enabled": true, "users": [{"name": "ua", "password": "pw1"}]}})");
                             }})
                    .taken());
    const QJsonObject hashed = userOf(store);
    EXPECT_FALSE(hashed.contains("password"));
    // The hash is verified against the password and not compared with a fixed text, so the test
    // does not depend on how the hash is made.
    EXPECT_TRUE(hmiVerifySecretHash(hashed.value("passwordHash").toString(), QStringLiteral("pw1")));

    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(store.saveToFolder(dir.path(), &error, true)) << error;
    // The whole user record is compared, hash included, so a save that hashed a second time or put
    // in a new hash would be noticed.
    EXPECT_EQ(userOf(store), hashed) << "the save changed the project";
    ASSERT_TRUE(store.undo().taken()) << "the step before the save";
    EXPECT_TRUE(store.services().isEmpty());
    ASSERT_TRUE(store.redo().taken());
    // The redo brings the very same hash back, so the step keeps the finished result and does not
    // hash the password anew.
    EXPECT_EQ(userOf(store), hashed);

    // Overwrites the saved file with one that holds a plain password again, now pw2, so the hash
    // found after the load cannot be a remnant of the save.
    writeFile(dir.path() + "/services.json",
              R"({"schemaVersion": 1, "opcuaServer": {"enabled": true, "users": [{"name": "ua", "password": "pw2"}]}})");
    HmiProjectStore read;
    ASSERT_TRUE(read.loadFromFolder(dir.path(), &error)) << error;
    EXPECT_FALSE(userOf(read).contains("password"));
    EXPECT_TRUE(hmiVerifySecretHash(userOf(read).value("passwordHash").toString(), QStringLiteral("pw2")));
}
