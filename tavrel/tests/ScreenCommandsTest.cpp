// The project's commands on its screens, on the document alone with no window: each makes what it says as
// one step of the project's history that its undo takes back and its redo brings again to the byte, and a
// command refused changes nothing and leaves no step.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/TestCaseName.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiScreenCommands.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kMain = QStringLiteral("Main");
const QString kShell = QStringLiteral("Shell");

HmiElement goingTo(const QString &id, const QString &screenId)
{
    HmiElement e;
    e.id = id;
    e.type = QStringLiteral("Button");
    e.x = 13;
    e.y = 21;
    e.w = 80;
    e.h = 30;
    // The target screen goes in the action's screenId, the fifth value; the texts around it stay
    // empty. The tests later find this button as "screen/element", such as Main/toOther.
    e.actions.append({QStringLiteral("click"), QStringLiteral("gotoScreen"), QString(), QJsonValue(), screenId, QString()});
    return e;
}

// Main (the startup page, on the template Shell, with a button to Other), Other (a page with a button to
// Main) and Shell, the runtime's default template; the navigation bar goes to Main.
HmiProjectStore project()
{
    // Main is added first and must end up as the startup screen, which no line here sets; the
    // delete and make cases rely on it. Other names no template, so it takes the default one.
    HmiProjectStore store;
    HmiDocument main = HmiDocument::makeEmpty(kMain, 800, 480);
    main.templateScreenId = kShell;
    main.elements = {goingTo(QStringLiteral("toOther"), QStringLiteral("Other"))};
    HmiDocument other = HmiDocument::makeEmpty(QStringLiteral("Other"), 800, 480);
    other.elements = {goingTo(QStringLiteral("back"), kMain)};
    HmiDocument shell = HmiDocument::makeEmpty(kShell, 800, 480);
    shell.kind = QStringLiteral("template");
    EXPECT_TRUE(store.addScreen(main));
    EXPECT_TRUE(store.addScreen(other));
    EXPECT_TRUE(store.addScreen(shell));
    // Written straight into the store's content, past its commands. The tests need an empty
    // history here, since they count one step after a command and none after a refusal.
    hmiTestContent(store).runtime.templateScreenId = kShell;
    hmiTestContent(store).nav.items = {{QStringLiteral("Home"), kMain}};
    return store;
}

// Creates no folders, so a name with a folder in it needs that folder made first. The file closes
// when it goes out of scope, so the bytes are written before the path is used.
QString writeFile(const QTemporaryDir &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Writes no size and no name, and the id may be empty, which leaves these for the import to
// settle. The position 13, 21 lies off the grid on purpose of the import case, which expects 16,
// 24.
QByteArray screenFile(const QString &screenId, int elements)
{
    QJsonArray list;
    for (int i = 0; i < elements; ++i)
        list.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("e%1").arg(i)},
                                {QStringLiteral("type"), QStringLiteral("Label")},
                                {QStringLiteral("x"), 13}, {QStringLiteral("y"), 21},
                                {QStringLiteral("w"), 40}, {QStringLiteral("h"), 20}});
    QJsonObject screen{{QStringLiteral("screenId"), screenId}, {QStringLiteral("elements"), list}};
    return QJsonDocument(screen).toJson(QJsonDocument::Compact);
}

// One command and what it must leave: run makes the call and may put files in the folder, made is
// the id the result must carry, step is the text of the undo step, and madeAs checks the store
// afterwards.
struct CommandCase
{
    const char *name;
    std::function<HmiScreenCommandResult(HmiScreenCommands &, const QTemporaryDir &)> run;
    QString made;
    QString step;
    std::function<void(const HmiProjectStore &, const HmiScreenCommandResult &)> madeAs;
};

class ScreenCommand : public ::testing::TestWithParam<CommandCase>
{
};

} // namespace

TEST_P(ScreenCommand, MakesItsChangeAsOneStepUndoneAndRedoneWhole)
{
    const CommandCase &c = GetParam();
    QTemporaryDir folder;
    HmiProjectStore store = project();
    // The whole project as it would be written is the measure here, so a leftover in any written
    // part, the index or the navigation bar included, breaks the comparison after the undo.
    const QByteArray before = hmiWrittenProject(store);
    HmiScreenCommands commands(store);
    const HmiScreenCommandResult result = c.run(commands, folder);
    ASSERT_TRUE(result.taken()) << result.refusal.toStdString();
    EXPECT_EQ(result.screenId, c.made);
    c.madeAs(store, result);
    const QByteArray after = hmiWrittenProject(store);
    // Without this a command that did nothing would pass the undo and redo comparisons.
    EXPECT_NE(after, before);
    // Exactly one step, even where a command touches several parts: deleting Main changes the
    // index, the documents, the startup screen and the navigation bar, and one undo must restore
    // them together.
    ASSERT_EQ(store.undoCount(), 1);
    EXPECT_EQ(store.undoText(), c.step);

    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(hmiWrittenProject(store), before);
    ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(hmiWrittenProject(store), after);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ScreenCommand,
    ::testing::Values(
        CommandCase{"new screen under a taken id", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        // The last argument says whether the id must be taken as given. With false
                        // a held id moves on to the next free one; Main holds "main" because ids
                        // are compared without regard to case. With true the same clash is
                        // refused, as the refusal cases show.
                        return c.make(QStringLiteral("main"), HmiDocument::makeEmpty(QString(), 320, 240), false);
                    },
                    QStringLiteral("main_2"), QStringLiteral("New screen main_2"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        EXPECT_EQ(s.documents().value(QStringLiteral("main_2")).name, QStringLiteral("main_2"));
                        EXPECT_EQ(s.index().fileForScreen(QStringLiteral("main_2")), QStringLiteral("screens/main_2.json"));
                        // A new screen does not take over as the startup screen while the present
                        // one exists.
                        EXPECT_EQ(s.index().startupScreenId, kMain);
                    }},
        CommandCase{"duplicate", [](HmiScreenCommands &c, const QTemporaryDir &) { return c.duplicate(kMain); },
                    QStringLiteral("Main_2"), QStringLiteral("New screen Main_2"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        const HmiDocument copy = s.documents().value(QStringLiteral("Main_2"));
                        EXPECT_EQ(copy.name, QStringLiteral("Main_2"));
                        // A duplicate keeps its template and its actions' targets; only the id and
                        // the name become its own.
                        EXPECT_EQ(copy.templateScreenId, kShell);
                        ASSERT_EQ(copy.elements.size(), 1);
                        EXPECT_EQ(copy.elements.first().actions.first().screenId, QStringLiteral("Other"));
                    }},
        CommandCase{"save as template", [](HmiScreenCommands &c, const QTemporaryDir &) { return c.saveAsTemplate(kMain); },
                    QStringLiteral("Main_tpl"), QStringLiteral("New screen Main_tpl"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        const HmiDocument copy = s.documents().value(QStringLiteral("Main_tpl"));
                        EXPECT_EQ(copy.kind, QStringLiteral("template"));
                        // A template stands on no template itself, so the copy drops the one Main
                        // had, while its elements are kept.
                        EXPECT_TRUE(copy.templateScreenId.isEmpty());
                        EXPECT_EQ(copy.name, QStringLiteral("Main_tpl"));
                        EXPECT_EQ(copy.elements.size(), 1);
                        // The kind decides the folder: a template is filed under templates, a page
                        // under screens.
                        EXPECT_EQ(s.index().fileForScreen(QStringLiteral("Main_tpl")),
                                  QStringLiteral("templates/Main_tpl.json"));
                    }},
        CommandCase{"empty template", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        return c.makeTemplate(kShell, HmiDocument());
                    },
                    QStringLiteral("Shell_2"), QStringLiteral("New screen Shell_2"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        const HmiDocument made = s.documents().value(QStringLiteral("Shell_2"));
                        EXPECT_EQ(made.kind, QStringLiteral("template"));
                        // The document handed in was given no size, so the result takes the
                        // device's.
                        EXPECT_EQ(made.width, s.runtime().deviceWidth);
                        EXPECT_EQ(made.height, s.runtime().deviceHeight);
                        EXPECT_TRUE(made.elements.isEmpty());
                    }},
        CommandCase{"import of an id held in another case", [](HmiScreenCommands &c, const QTemporaryDir &folder) {
                        // The file's id OTHER clashes with Other in case alone. The import still
                        // goes through under a new id, and the notice tells the user why the id
                        // changed.
                        return c.importFile(writeFile(folder, QStringLiteral("x.json"), screenFile(QStringLiteral("OTHER"), 2)));
                    },
                    QStringLiteral("OTHER_2"), QStringLiteral("New screen OTHER_2"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &r) {
                        EXPECT_TRUE(r.notice.contains(QStringLiteral("only in case"))) << r.notice.toStdString();
                        const HmiDocument made = s.documents().value(QStringLiteral("OTHER_2"));
                        ASSERT_EQ(made.elements.size(), 2);
                        // Snapped to the grid.
                        EXPECT_EQ(made.elements.first().x, 16);
                        EXPECT_EQ(made.elements.first().y, 24);
                    }},
        CommandCase{"import named by its file", [](HmiScreenCommands &c, const QTemporaryDir &folder) {
                        // With an empty screenId in the file, its name without the ending becomes
                        // the id. As nothing had to be altered on the way, there is no notice.
                        return c.importFile(writeFile(folder, QStringLiteral("Alarms.json"), screenFile(QString(), 1)));
                    },
                    QStringLiteral("Alarms"), QStringLiteral("New screen Alarms"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &r) {
                        EXPECT_TRUE(r.notice.isEmpty()) << r.notice.toStdString();
                        EXPECT_EQ(s.documents().value(QStringLiteral("Alarms")).elements.size(), 1);
                    }},
        CommandCase{"delete of the startup page", [](HmiScreenCommands &c, const QTemporaryDir &) { return c.remove(kMain); },
                    kMain, QStringLiteral("Delete screen Main"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        // The screen must be gone from the index and from the documents alike; the
                        // two are held apart, so each is checked.
                        EXPECT_EQ(s.index().indexOfScreen(kMain), -1);
                        EXPECT_FALSE(s.documents().contains(kMain));
                        // The startup screen passes to the page that is left, Other, and not to
                        // the template Shell.
                        EXPECT_EQ(s.index().startupScreenId, QStringLiteral("Other"));
                        EXPECT_EQ(s.runtime().templateScreenId, kShell);
                        EXPECT_TRUE(s.nav().items.isEmpty()) << "the navigation bar's item of Main goes with it";
                    }},
        CommandCase{"delete of the default template", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        return c.remove(kShell);
                    },
                    kShell, QStringLiteral("Delete screen Shell"),
                    [](const HmiProjectStore &s, const HmiScreenCommandResult &) {
                        EXPECT_FALSE(s.documents().contains(kShell));
                        // Both kinds of reference go along with the template: the runtime's
                        // default and Main's own. Left behind, either would name a screen that no
                        // longer exists.
                        EXPECT_TRUE(s.runtime().templateScreenId.isEmpty());
                        EXPECT_TRUE(s.documents().value(kMain).templateScreenId.isEmpty());
                        // The test framework takes no spaces in a case's name, so the readable
                        // name is turned into one it accepts. Two cases must not end up with the
                        // same name.
                        EXPECT_EQ(s.index().startupScreenId, kMain);
                    }}),
    [](const auto &info) { return testCaseName(info.param.name); });

// A command that must be refused. The reason is only a part of the refusal's text, enough to tell
// that the right check spoke and that it names the culprit.
struct RefusalCase
{
    const char *name;
    std::function<HmiScreenCommandResult(HmiScreenCommands &, const QTemporaryDir &)> run;
    QString reason;
};

class ScreenCommandRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(ScreenCommandRefusal, SaysWhyAndChangesNothing)
{
    const RefusalCase &c = GetParam();
    QTemporaryDir folder;
    HmiProjectStore store = project();
    const QByteArray before = hmiWrittenProject(store);
    HmiScreenCommands commands(store);
    const HmiScreenCommandResult result = c.run(commands, folder);
    EXPECT_FALSE(result.taken());
    EXPECT_TRUE(result.refusal.contains(c.reason)) << result.refusal.toStdString();
    // A refusal gives no id, so a caller cannot go on to open a screen that was not made.
    EXPECT_TRUE(result.screenId.isEmpty());
    EXPECT_EQ(hmiWrittenProject(store), before);
    EXPECT_EQ(store.undoCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ScreenCommandRefusal,
    ::testing::Values(
        RefusalCase{"new screen under an id the panel refuses", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        return c.make(QStringLiteral("no spaces"), HmiDocument(), true);
                    },
                    QStringLiteral("screen id")},
        RefusalCase{"new screen under an id held in another case", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        // The same clash as the first command case, now with the id demanded as
                        // given. The refusal names the screen that holds it, in that screen's own
                        // spelling.
                        return c.make(QStringLiteral("MAIN"), HmiDocument(), true);
                    },
                    QStringLiteral("Main")},
        RefusalCase{"duplicate of no screen", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        return c.duplicate(QStringLiteral("Gone"));
                    },
                    QStringLiteral("Gone")},
        RefusalCase{"save as template of no screen", [](HmiScreenCommands &c, const QTemporaryDir &) {
                        return c.saveAsTemplate(QStringLiteral("Gone"));
                    },
                    QStringLiteral("Gone")},
        RefusalCase{"import of no file", [](HmiScreenCommands &c, const QTemporaryDir &folder) {
                        // The path lies in a fresh temporary folder, so the file is sure not to
                        // exist.
                        return c.importFile(folder.filePath(QStringLiteral("missing.json")));
                    },
                    QStringLiteral("missing.json")},
        RefusalCase{"import of a file that is no JSON", [](HmiScreenCommands &c, const QTemporaryDir &folder) {
                        return c.importFile(writeFile(folder, QStringLiteral("broken.json"), "{ not json"));
                    },
                    QStringLiteral("Invalid JSON")},
        RefusalCase{"import of a screen past the panel's bound", [](HmiScreenCommands &c, const QTemporaryDir &folder) {
                        // The file itself is well formed; its 50001 elements alone are what gets
                        // it refused.
                        return c.importFile(writeFile(folder, QStringLiteral("big.json"), screenFile(QStringLiteral("Big"), 50001)));
                    },
                    QStringLiteral("Cannot import")}),
    [](const auto &info) { return testCaseName(info.param.name); });

// What the delete's question names: the pages on a template, and every place that goes to a screen.
TEST(ScreenCommandQuestions, NameThePagesOfATemplateAndThePlacesGoingToAScreen)
{
    HmiProjectStore store = project();
    HmiScreenCommands commands(store);
    // Other names no template of its own and is listed all the same, because it stands on the
    // runtime's default.
    EXPECT_EQ(commands.screensUsingTemplate(kShell), (QStringList{kMain, QStringLiteral("Other")}));
    // A place inside a screen is given as screen and element id. The item of the navigation bar
    // counts as a place too.
    EXPECT_EQ(commands.referencesTo(kMain), (QStringList{QStringLiteral("Other/back"), QStringLiteral("navigation bar")}));
    // Asked in lower case and still found: references are matched without regard to case.
    EXPECT_EQ(commands.referencesTo(QStringLiteral("other")), QStringList{QStringLiteral("Main/toOther")});
    // Being used as a template is no reference in this sense; such pages are found by the question
    // above.
    EXPECT_TRUE(commands.referencesTo(kShell).isEmpty());
}

// A screen the project does not hold is deleted already: nothing changes and no step is made.
TEST(ScreenCommandDelete, OfNoScreenIsTakenWithNoStep)
{
    HmiProjectStore store = project();
    const QByteArray before = hmiWrittenProject(store);
    const HmiScreenCommandResult result = HmiScreenCommands(store).remove(QStringLiteral("Gone"));
    EXPECT_TRUE(result.taken()) << result.refusal.toStdString();
    // An empty id in a result that was taken tells the caller that nothing was there to delete.
    EXPECT_TRUE(result.screenId.isEmpty());
    EXPECT_EQ(hmiWrittenProject(store), before);
    EXPECT_EQ(store.undoCount(), 0);
}

// A project whose startup screen names no screen it lists (as a pack may hold it): the first screen made
// becomes its startup screen within the screen's own step, and the step's undo gives the index back as it was.
TEST(ScreenCommandMake, TheFirstScreenOfAStartupNamingNoneBecomesItInItsOwnStep)
{
    HmiProjectStore store;
    // Set directly in the content, so the fault is there before the first step and the history
    // stays empty.
    hmiTestContent(store).index.startupScreenId = QStringLiteral("Gone");
    const QByteArray before = hmiWrittenProject(store);
    const HmiScreenCommandResult made = HmiScreenCommands(store).make(
        QStringLiteral("Home"), HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480), true, true);
    ASSERT_TRUE(made.taken()) << made.refusal.toStdString();
    EXPECT_EQ(store.index().startupScreenId, QStringLiteral("Home"));
    ASSERT_EQ(store.undoCount(), 1);
    // The undo brings back the startup id that names nothing, as the comparison of the whole
    // project shows.
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(hmiWrittenProject(store), before);
}

// No change leaves a screen on a template that is none: each is refused with what it would leave, changing nothing.
// A project read with such a fault still takes its other changes, and its fault's mend.
TEST(ScreenTemplates, AChangeThatLeavesAScreenOnATemplateThatIsNoneIsRefused)
{
    const struct
    {
        const char *what;
        std::function<void(HmiProjectEdit &)> edit;
        QString reason;
    } cases[] = {
        {"a page made the default template",
         [](HmiProjectEdit &edit) { edit.runtime().templateScreenId = QStringLiteral("Other"); },
         QStringLiteral("Default template Other is not kind=template")},
        {"the template of Main and Other made a page",
         [](HmiProjectEdit &edit) { edit.document(kShell).kind = QStringLiteral("page"); },
         QStringLiteral("Default template Shell is not kind=template")},
        {"the template of Main made a popup by every screen's write, Shell no longer the default",
         [](HmiProjectEdit &edit) {
             // The default is cleared first so that it cannot be the cause. Main's own reference
             // is then what must be caught, and the change is made through the map of all
             // documents and not through the single one.
             edit.runtime().templateScreenId.clear();
             edit.documents()[kShell].kind = QStringLiteral("popup");
         },
         QStringLiteral("Main: template Shell is not kind=template")},
        {"a page made Main's own template",
         [](HmiProjectEdit &edit) { edit.document(kMain).templateScreenId = QStringLiteral("Other"); },
         QStringLiteral("Main: template Other is not kind=template")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HmiProjectStore store = project();
        const QByteArray before = hmiWrittenProject(store);
        // The edit itself runs to its end; what it would leave is what gets judged. The comparison
        // below shows that nothing of it stays in the store.
        const HmiApplied applied = store.apply({QStringLiteral("Edit"), c.edit});
        EXPECT_FALSE(applied.taken());
        EXPECT_TRUE(applied.refusal.contains(c.reason)) << applied.refusal.toStdString();
        EXPECT_EQ(hmiWrittenProject(store), before);
        EXPECT_EQ(store.undoCount(), 0);
    }

    HmiProjectStore store = project();
    // This command answers with the refusal's text, and an empty text means that it was taken.
    EXPECT_TRUE(HmiScreenCommands(store).setDefaultTemplate(QStringLiteral("Other")).contains(QStringLiteral("Other")));
    EXPECT_EQ(store.runtime().templateScreenId, kShell);
    EXPECT_EQ(HmiScreenCommands(store).setDefaultTemplate(QString()), QString()) << "no default template";

    // Read with Shell a page: a change of Main's elements is taken, Shell made a template again too, and both
    // undone give back the project as read.
    HmiProjectStore read = project();
    // Goes round the check that apply makes, as reading a faulty project would. Both the default
    // and Main's own template now name a page.
    hmiTestContent(read).documents[kShell].kind = QStringLiteral("page");
    const QByteArray asRead = hmiWrittenProject(read);
    // The fault was there before this change and is not made by it, so the change is taken.
    EXPECT_TRUE(read.apply({QStringLiteral("Move"), [](HmiProjectEdit &edit) { edit.document(kMain).elements[0].x += 8; }})
                    .taken());
    EXPECT_TRUE(read.apply({QStringLiteral("Kind"), [](HmiProjectEdit &edit) {
                     edit.document(kShell).kind = QStringLiteral("template");
                 }}).taken());
    EXPECT_TRUE(read.templateFindings().isEmpty());
    // This first undo takes back the mend and so brings the fault back. It must be taken
    // nonetheless, or the history would be stuck here.
    EXPECT_TRUE(read.undo().taken());
    EXPECT_TRUE(read.undo().taken());
    EXPECT_EQ(hmiWrittenProject(read), asRead);
}

// A project as it lies on disk, its navigation bar naming Other as " other ": no road gives the bar an item the
// project's open drops (a second item of one screen, one naming no screen), the delete and the rename of a screen
// take its item along in whatever form it names it, and the project each road leaves, saved and opened again,
// writes the same bytes.
TEST(ScreenCommandNavigation, NoRoadGivesTheBarAnItemTheProjectsOpenDrops)
{
    QTemporaryDir disk;
    // The files below lie in this folder, and writing a file does not create it.
    ASSERT_TRUE(QDir(disk.path()).mkpath(QStringLiteral("screens")));
    writeFile(disk, QStringLiteral("index.json"),
              R"({"schemaVersion": 1, "startupScreenId": "Main", "screens": [{"screenId": "Main", "file": "screens/Main.json"},
                  {"screenId": "Other", "file": "screens/Other.json"}]})");
    writeFile(disk, QStringLiteral("screens/Main.json"), screenFile(kMain, 1));
    writeFile(disk, QStringLiteral("screens/Other.json"), screenFile(QStringLiteral("Other"), 1));
    writeFile(disk, QStringLiteral("nav.json"),
              R"({"schemaVersion": 1, "items": [{"label": "Home", "screenId": "Main"}, {"label": "Next", "screenId": " other "}]})");
    // Gives back a function that holds its own copy of the bar, since it runs only later, in the
    // loop over the cases. Its result is the refusal, empty when the bar was taken.
    const auto bar = [](const QVector<HmiNavItem> &items) {
        HmiNav nav;
        nav.items = items;
        return [nav](HmiProjectStore &store) { return HmiScreenCommands(store).setNavigation(nav); };
    };
    // The new id is copied into the inner function for the same reason. The refusal starts empty
    // and stays so if the rename goes through.
    const auto renamed = [](const QString &to) {
        return [to](HmiProjectStore &store) {
            QString refusal;
            HmiStoreRename::make(&store, {HmiRename::Of::Screen, QStringLiteral("Other"), to}, &refusal);
            return refusal;
        };
    };
    const struct
    {
        const char *name;
        std::function<QString(HmiProjectStore &)> road;
        const char *refusal;
        QStringList bar;
    } cases[] = {
        {"Main twice", bar({{QStringLiteral("Home"), kMain}, {QStringLiteral("Again"), QStringLiteral("MAIN")}}),
         "Not changed: the navigation bar names the screen MAIN twice; its open keeps only the first item.",
         {"Main", " other "}},
        {"an item of no screen", bar({{QStringLiteral("Home"), kMain}, {QStringLiteral("Gone"), QStringLiteral("Gone")}}),
         "Not changed: the navigation bar names 'Gone', which is no screen of the project; its open drops the item.",
         {"Main", " other "}},
        {"the bar turned round", bar({{QStringLiteral("Next"), QStringLiteral("Other")}, {QStringLiteral("Home"), kMain}}), "",
         {"Other", "Main"}},
        {"Other deleted", [](HmiProjectStore &store) { return HmiScreenCommands(store).remove(QStringLiteral("Other")).refusal; },
         "", {"Main"}},
        {"Other renamed", renamed(QStringLiteral("Third")), "", {"Main", "Third"}},
        {"Other renamed in case only", renamed(QStringLiteral("OTHER")), "", {"Main", "OTHER"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store;
        QString error;
        // Each case reads the same folder into a store of its own and saves to another folder, so
        // no case sees what an earlier one did.
        ASSERT_TRUE(store.loadFromFolder(disk.path(), &error)) << error.toStdString();
        const QByteArray read = hmiWrittenProject(store);
        EXPECT_EQ(c.road(store), QLatin1String(c.refusal));
        // The first character tells whether a refusal is expected. Loading must leave no step, or
        // the count of a refused road would not be 0.
        EXPECT_EQ(store.undoCount(), *c.refusal ? 0 : 1);
        if (*c.refusal) {
            // Compared inside EXPECT_TRUE, so a failure does not print two whole projects.
            EXPECT_TRUE(hmiWrittenProject(store) == read);
        }
        QStringList named;
        for (const HmiNavItem &item : store.nav().items)
            named << item.screenId;
        EXPECT_EQ(named, c.bar);

        QTemporaryDir saved;
        // Saving and opening again is the real proof: an item that the open drops would make the
        // two written forms differ.
        ASSERT_TRUE(store.saveToFolder(saved.path(), &error, false)) << error.toStdString();
        HmiProjectStore opened;
        ASSERT_TRUE(opened.loadFromFolder(saved.path(), &error)) << error.toStdString();
        EXPECT_TRUE(hmiWrittenProject(opened) == hmiWrittenProject(store)) << "the open lost what the project held";
    }
}
