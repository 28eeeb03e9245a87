// A rename across the HMI document made on the store alone, with no widget: whole or not at all, one step of the
// project's history undone and redone to exactly what stood before and after.
#include <hmi-schema/HmiPackBounds.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/TestCaseName.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QJsonDocument>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Each element refers to the picture through src and to the tag through its binding. Two of them
// on Main are why the tag case counts 3 references (two bindings and the alarm) and the picture
// case counts 2. Another reference here would change those counts, and another use of the tag
// would also change the 24 bytes in the bound case.
HmiElement element(int n)
{
    HmiElement e;
    e.id = QStringLiteral("image_%1").arg(n);
    e.type = QStringLiteral("Image");
    e.w = 16;
    e.h = 16;
    e.props.insert(QStringLiteral("src"), QStringLiteral("resources/a.png"));
    e.bindings.append({QStringLiteral("visible"), QStringLiteral("Level"), QString(), QString()});
    return e;
}

// Main (a page on the template Shell, the startup screen) and Shell, with two elements that show the
// picture and name the tag; an alarm on the tag; the picture itself.
HmiProjectStore storeOfTwoScreens()
{
    HmiProjectStore store;
    HmiDocument shell = HmiDocument::makeEmpty(QStringLiteral("Shell"), 800, 480);
    shell.kind = QStringLiteral("template");
    HmiDocument main = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    main.templateScreenId = QStringLiteral("Shell");
    main.elements = {element(1), element(2)};
    // Main goes in while its template Shell is not in the store yet, and the addition still has to
    // succeed. No line here names a startup screen, but the case that renames Main to MAIN expects
    // Main to be it after these two calls.
    EXPECT_TRUE(store.addScreen(main));
    EXPECT_TRUE(store.addScreen(shell));
    // This is the second reference to Shell beside Main's own template id, which makes the
    // template case count 2. The rename test later expects exactly one undo step, so nothing in
    // this setup may leave a step in the history.
    hmiTestContent(store).runtime.templateScreenId = QStringLiteral("Shell");
    HmiTag tag;
    tag.id = QStringLiteral("Level");
    hmiTestContent(store).tags = {tag};
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("high");
    alarm.var = QStringLiteral("Level");
    hmiTestContent(store).alarms = {alarm};
    hmiTestContent(store).assets.insert(QStringLiteral("resources/a.png"), QByteArray("png"));
    return store;
}

// The count in references covers the places that point at the renamed thing, not its own id: Main
// to MAIN gives 1, for the startup entry alone. The check in renamedAs runs between the rename and
// its undo and only reads the store.
struct RenameCase
{
    const char *name;
    HmiRename rename;
    int references;
    std::function<void(const HmiProjectStore &)> renamedAs;
};

class StoreRename : public ::testing::TestWithParam<RenameCase>
{
};

} // namespace

TEST_P(StoreRename, ReachesEveryPlaceAsOneStepUndoneAndRedoneWhole)
{
    const RenameCase &c = GetParam();
    HmiProjectStore store = storeOfTwoScreens();
    const QByteArray before = hmiWrittenProject(store);
    QString refusal;
    HmiStoreRename made = HmiStoreRename::make(&store, c.rename, &refusal);
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    EXPECT_EQ(made.references(), c.references);
    c.renamedAs(store);
    const QByteArray after = hmiWrittenProject(store);
    // If the rename changed nothing, before and after would be equal and the byte comparisons
    // below would hold without proving anything.
    EXPECT_NE(after, before);
    ASSERT_EQ(store.undoCount(), 1);
    EXPECT_TRUE(store.undoText().startsWith(QLatin1String("Rename "))) << store.undoText().toStdString();
    // The undo has to be taken for the redo to have a step to bring back, so a failure here ends
    // the test at once.
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(hmiWrittenProject(store), before);
    ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(hmiWrittenProject(store), after);
}

// The last argument turns each case's name into a test name. GoogleTest accepts only letters,
// digits and underscores there, and each name must be unique within the suite, while a name such
// as "startup screen in case only" holds spaces.
INSTANTIATE_TEST_SUITE_P(
    Renames, StoreRename,
    ::testing::Values(
        RenameCase{"tag", {HmiRename::Of::Tag, QStringLiteral("Level"), QStringLiteral("Tank")}, 3,
                   [](const HmiProjectStore &s) {
                       EXPECT_EQ(s.tags().first().id, QStringLiteral("Tank"));
                       EXPECT_EQ(s.alarms().first().var, QStringLiteral("Tank"));
                       // The second element is read, so a rename that stopped after the first
                       // match on a screen would fail.
                       EXPECT_EQ(s.documents().value(QStringLiteral("Main")).elements.at(1).bindings.first().var,
                                 QStringLiteral("Tank"));
                   }},
        RenameCase{"template", {HmiRename::Of::Screen, QStringLiteral("Shell"), QStringLiteral("Frame")}, 2,
                   [](const HmiProjectStore &s) {
                       EXPECT_EQ(s.runtime().templateScreenId, QStringLiteral("Frame"));
                       // The file name follows the new id and the folder follows the kind: Shell
                       // is a template, so its file is under templates, while Main's is under
                       // screens.
                       EXPECT_EQ(s.index().fileForScreen(QStringLiteral("Frame")), QStringLiteral("templates/Frame.json"));
                       EXPECT_EQ(s.documents().value(QStringLiteral("Main")).templateScreenId, QStringLiteral("Frame"));
                       EXPECT_EQ(s.documents().value(QStringLiteral("Frame")).screenId, QStringLiteral("Frame"));
                       EXPECT_FALSE(s.documents().contains(QStringLiteral("Shell")));
                   }},
        RenameCase{"startup screen in case only", {HmiRename::Of::Screen, QStringLiteral("Main"), QStringLiteral("MAIN")},
                   1,
                   [](const HmiProjectStore &s) {
                       // The new id differs from the old one in case only, so the check for a
                       // taken id must not count the screen being renamed. The refusal test has
                       // the opposite case, where SHELL collides with Shell because another screen
                       // holds it.
                       EXPECT_EQ(s.index().startupScreenId, QStringLiteral("MAIN"));
                       EXPECT_EQ(s.index().fileForScreen(QStringLiteral("MAIN")), QStringLiteral("screens/MAIN.json"));
                       EXPECT_TRUE(s.documents().contains(QStringLiteral("MAIN")));
                   }},
        RenameCase{"picture", {HmiRename::Of::Resource, QStringLiteral("resources/a.png"), QStringLiteral("resources/b.png")},
                   2,
                   [](const HmiProjectStore &s) {
                       EXPECT_TRUE(s.assets().contains(QStringLiteral("resources/b.png")));
                       EXPECT_FALSE(s.assets().contains(QStringLiteral("resources/a.png")));
                       EXPECT_EQ(s.documents().value(QStringLiteral("Main")).elements.at(0).propString(QStringLiteral("src")),
                                 QStringLiteral("resources/b.png"));
                   }}),
    [](const auto &info) { return testCaseName(info.param.name); });

// A rename the store refuses changes nothing of it: a taken name, or a file past the panel's bound.
TEST(StoreRenameRefusal, ChangesNothing)
{
    // The prepare step runs on a fresh store before the snapshot is taken, so what it adds belongs
    // to the state that must survive the refusal.
    struct Refused
    {
        const char *name;
        HmiRename rename;
        std::function<void(HmiProjectStore *)> prepare;
        QString startsWith;
    };
    const Refused cases[] = {
        {"a screen id another screen holds in another case",
         {HmiRename::Of::Screen, QStringLiteral("Main"), QStringLiteral("SHELL")},
         [](HmiProjectStore *) {},
         QStringLiteral("A screen with this id already exists.")},
        {"a tag id another tag holds",
         {HmiRename::Of::Tag, QStringLiteral("Level"), QStringLiteral("Speed")},
         [](HmiProjectStore *s) {
             HmiTag speed;
             speed.id = QStringLiteral("Speed");
             hmiTestContent(*s).tags.append(speed);
         },
         QStringLiteral("The tag id Speed is taken by another tag.")},
        {"a picture's name another file holds",
         {HmiRename::Of::Resource, QStringLiteral("resources/a.png"), QStringLiteral("resources/b.png")},
         [](HmiProjectStore *s) { hmiTestContent(*s).assets.insert(QStringLiteral("resources/b.png"), QByteArray("b")); },
         QStringLiteral("Resource resources/b.png already exists.")},
        {"a screen without an editor past the bound",
         {HmiRename::Of::Tag, QStringLiteral("Level"), QStringLiteral("Level_of_the_tank")},
         [](HmiProjectStore *s) {
             HmiDocument &main = hmiTestContent(*s).documents[QStringLiteral("Main")];
             HmiElement pad;
             pad.id = QStringLiteral("pad");
             pad.type = QStringLiteral("Label");
             // The text is set empty first so that its key and quotes are already in the measured
             // size. Filling it then adds only its characters.
             pad.props.insert(QStringLiteral("text"), QString());
             main.elements.append(pad);
             const qint64 size = QJsonDocument(main.toJson()).toJson(QJsonDocument::Indented).size();
             // Each x takes one byte in the JSON, so Main now holds exactly the bound.
             // Level_of_the_tank is 12 characters longer than Level and two bindings name the tag,
             // so the rename would add 2 x 12 = 24 bytes, the excess in the expected message. The
             // pad has no binding and adds nothing.
             main.elements.last().props.insert(QStringLiteral("text"),
                                               QString(int(Hmi::kMaxPackJsonBytes - size), QLatin1Char('x')));
         },
         QStringLiteral("Not changed: the screen would hold %1 bytes, more than %2")
             .arg(Hmi::kMaxPackJsonBytes + 24)
             .arg(Hmi::kMaxPackJsonBytes)},
        {"a tags file past the bound",
         {HmiRename::Of::Tag, QStringLiteral("Level"), QStringLiteral("Tank")},
         [](HmiProjectStore *s) {
             // The comment alone is as long as the bound, so tags.json is past it whatever the tag
             // is called. Tank is even one character shorter than Level, which shows that the size
             // of the whole file decides, not the growth.
             hmiTestContent(*s).tags.first().comment = QString(int(Hmi::kMaxPackJsonBytes), QLatin1Char('d'));
         },
         QStringLiteral("Not changed: tags.json would hold ")},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        HmiProjectStore store = storeOfTwoScreens();
        c.prepare(&store);
        const QByteArray before = hmiWrittenProject(store);
        QString refusal;
        HmiStoreRename::make(&store, c.rename, &refusal);
        // Only the start is compared, because the message about tags.json goes on with a size that
        // this test does not work out.
        EXPECT_TRUE(refusal.startsWith(c.startsWith)) << refusal.toStdString();
        EXPECT_EQ(hmiWrittenProject(store), before);
    }
}

// A picture's rename undone through the project's history, the picture removed and another written under the
// rename's name: an older step's undo then brings back the elements showing the first name as they were (a walk of
// the designer's commands found them showing the rename's name).
TEST(ProjectRename, AnUndoneRenameNamesNothingWhatAnOlderStepBringsBack)
{
    HmiProjectStore store = storeOfTwoScreens();
    const QString a = QStringLiteral("resources/a.png");
    const QString p = QStringLiteral("resources/p.png");
    QString refusal;
    HmiStoreRename::make(&store, {HmiRename::Of::Resource, a, p}, &refusal);
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    ASSERT_TRUE(store.undo().taken());
    // The elements on Main still name a, which no longer exists, while p now holds other bytes.
    // That is the state in which mixing up the two names would show.
    ASSERT_TRUE(store.apply({QStringLiteral("Pictures"), [&](HmiProjectEdit &edit) {
        edit.assets().remove(a);
        edit.assets().insert(p, QByteArray("other"));
    }}).taken());
    const QByteArray before = hmiWrittenProject(store);
    // Any step that changes Main would serve here. Its undo brings back the document whose
    // elements show a, and they must not come back with the undone rename's p.
    HmiStoreRename::make(&store, {HmiRename::Of::Screen, QStringLiteral("Main"), QStringLiteral("Start")}, &refusal);
    ASSERT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(store.documents().value(QStringLiteral("Main")).elements.first().propString(QStringLiteral("src")), a);
    // Comparing inside EXPECT_TRUE keeps a failure from printing both whole projects. The line
    // above already names the field most likely to differ.
    EXPECT_TRUE(hmiWrittenProject(store) == before);
}

// A screen whose element the project read with its minimum not below its maximum is renamed like any other: the
// element is the one read, under the screen's new id.
TEST(ProjectRename, AScreenHoldingAnElementReadWithItsLimitsCrossedIsRenamed)
{
    HmiProjectStore store = storeOfTwoScreens();
    // The limits are written straight into the content because addScreen refuses such an element,
    // as the end of this test shows.
    HmiElement &crossed = hmiTestContent(store).documents[QStringLiteral("Main")].elements.first();
    crossed.props.insert(QStringLiteral("min"), 150);
    crossed.props.insert(QStringLiteral("max"), 100);
    QString refusal;
    HmiStoreRename::make(&store, {HmiRename::Of::Screen, QStringLiteral("Main"), QStringLiteral("Start")}, &refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    ASSERT_TRUE(store.documents().contains(QStringLiteral("Start")));
    // The minimum must still be 150 above the maximum of 100: the rename neither swaps nor clamps
    // the limits.
    EXPECT_EQ(store.documents().value(QStringLiteral("Start")).elements.first().props.value(QStringLiteral("min")),
              QJsonValue(150));
    // A screen made with such an element is the change's own, and refused with the reason.
    HmiDocument made = HmiDocument::makeEmpty(QStringLiteral("Copy"), 800, 480);
    // The same element is now offered on a new screen, so only the way it enters the store differs
    // from the rename that passed.
    made.elements = {store.documents().value(QStringLiteral("Start")).elements.first()};
    EXPECT_FALSE(store.addScreen(made, &refusal));
    EXPECT_TRUE(refusal.contains(QLatin1String("the element image_1 on Copy has its minimum 150"))) << refusal.toStdString();
}

// A tag the project read with its minimum not below its maximum is renamed like any other.
TEST(ProjectRename, ATagReadWithItsLimitsCrossedIsRenamed)
{
    HmiProjectStore store = storeOfTwoScreens();
    HmiTag &level = hmiTestContent(store).tags.first();
    level.type = QStringLiteral("INT");
    // Both flags are set so that the tag really has the two limits, with the minimum 10 above the
    // maximum 5.
    level.hasMin = level.hasMax = true;
    level.min = 10;
    level.max = 5;
    QString refusal;
    HmiStoreRename::make(&store, {HmiRename::Of::Tag, QStringLiteral("Level"), QStringLiteral("Tank")}, &refusal);
    EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    // One tag means that Level was renamed in place, not joined by a second tag called Tank.
    ASSERT_EQ(store.tags().size(), 1);
    EXPECT_EQ(store.tags().first().id, QStringLiteral("Tank"));
    EXPECT_EQ(store.tags().first().min, 10);
}
