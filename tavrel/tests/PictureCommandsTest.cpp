// The project's commands on its pictures, on the document alone with no window: each is one step of the
// project's history that its undo takes back and its redo brings again to the byte, and a command refused
// changes nothing and leaves no step.
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/TestCaseName.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <tavrel/store/HmiPictureCommands.h>
#include <tavrel/store/HmiProjectStore.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString kPicture = QStringLiteral("resources/a.png");

// The screen Main with an image of resources/a.png and a button showing it when on, the picture itself,
// and the component catalogue.
HmiProjectStore project()
{
    // Whatever is set up here must leave the undo history empty, because the tests count steps
    // from zero.
    HmiProjectStore store;
    HmiDocument main = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
    HmiElement image;
    image.id = QStringLiteral("img");
    image.type = QStringLiteral("Image");
    image.props.insert(QStringLiteral("src"), kPicture);
    HmiElement button;
    button.id = QStringLiteral("btn");
    button.type = QStringLiteral("ImageButton");
    // The spaces around the path are deliberate: the button must still be found as a user of the
    // picture.
    button.props.insert(QStringLiteral("imageOn"), QStringLiteral(" resources/a.png "));
    main.elements = {image, button};
    // An EXPECT and not an ASSERT, since a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(store.addScreen(main));
    // The bytes go straight into the store's content and not through the picture commands, which
    // would record steps of their own.
    hmiTestContent(store).assets.insert(kPicture, QByteArray("old png"));
    // The catalogue lies in the same map as the pictures, so only its path tells a remove that it
    // is not one.
    hmiTestContent(store).assets.insert(QStringLiteral("components/catalog.xml"), QByteArray("<catalog/>"));
    return store;
}

// One command that must succeed: run performs it, path is the cleaned path it should report, and
// madeAs checks the store right after it, before any undo.
struct PictureCase
{
    const char *name;
    std::function<HmiPictureCommandResult(HmiPictureCommands &)> run;
    QString path;
    std::function<void(const HmiProjectStore &)> madeAs;
};

class PictureCommand : public ::testing::TestWithParam<PictureCase>
{
};

// Here reason is a fragment that the refusal must contain, not its full wording.
struct RefusalCase
{
    const char *name;
    std::function<HmiPictureCommandResult(HmiPictureCommands &)> run;
    QString reason;
};

class PictureCommandRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

} // namespace

TEST_P(PictureCommand, MakesItsChangeAsOneStepUndoneAndRedoneWhole)
{
    const PictureCase &c = GetParam();
    HmiProjectStore store = project();
    // Taken before the command as the state undo must restore, once as the written project and
    // once as the picture map.
    const QByteArray before = hmiWrittenProject(store);
    const QHash<QString, QByteArray> picturesBefore = store.assets();
    HmiPictureCommands pictures(store);
    const HmiPictureCommandResult result = c.run(pictures);
    // Fatal, because the steps below would otherwise undo something that never happened. The
    // refusal is printed to say why.
    ASSERT_TRUE(result.taken()) << result.refusal.toStdString();
    EXPECT_EQ(result.path, c.path);
    c.madeAs(store);
    const QHash<QString, QByteArray> picturesAfter = store.assets();
    // Exactly one step: with two, the single undo below would take back only half of the change.
    ASSERT_EQ(store.undoCount(), 1);
    EXPECT_EQ(store.undoText(), QStringLiteral("Edit ") + c.path);

    ASSERT_TRUE(store.undo().taken());
    EXPECT_EQ(hmiWrittenProject(store), before);
    EXPECT_EQ(store.assets(), picturesBefore);
    // Redo is compared with the map saved after the command, so new bytes must come back and a
    // removed picture must be gone again.
    ASSERT_TRUE(store.redo().taken());
    EXPECT_EQ(store.assets(), picturesAfter);
}

// The first path has a leading space and a backslash. Both are cleaned before it becomes a key, so
// the picture is stored, reported and named in the undo text as resources/b.png.
INSTANTIATE_TEST_SUITE_P(
    Commands, PictureCommand,
    ::testing::Values(
        PictureCase{"a new picture", [](HmiPictureCommands &p) { return p.write(QStringLiteral(" resources\\b.png"), "b"); },
                    QStringLiteral("resources/b.png"),
                    [](const HmiProjectStore &s) {
                        EXPECT_EQ(s.assets().value(QStringLiteral("resources/b.png")), QByteArray("b"));
                        EXPECT_EQ(s.assets().value(kPicture), QByteArray("old png"));
                    }},
        PictureCase{"new bytes of a picture", [](HmiPictureCommands &p) { return p.write(kPicture, "new png"); },
                    kPicture, [](const HmiProjectStore &s) { EXPECT_EQ(s.assets().value(kPicture), QByteArray("new png")); }},
        PictureCase{"a removed picture", [](HmiPictureCommands &p) { return p.remove(kPicture); }, kPicture,
                    [](const HmiProjectStore &s) {
                        EXPECT_FALSE(s.assets().contains(kPicture));
                        EXPECT_TRUE(s.assets().contains(QStringLiteral("components/catalog.xml")));
                    }}),
    [](const auto &info) { return testCaseName(info.param.name); });

TEST_P(PictureCommandRefusal, SaysWhyAndChangesNothing)
{
    const RefusalCase &c = GetParam();
    HmiProjectStore store = project();
    const QByteArray before = hmiWrittenProject(store);
    const QHash<QString, QByteArray> picturesBefore = store.assets();
    HmiPictureCommands pictures(store);
    const HmiPictureCommandResult result = c.run(pictures);
    // A refusal is an ordinary result with a text and an empty path, and the store must equal its
    // earlier self in content and in history.
    EXPECT_FALSE(result.taken());
    EXPECT_TRUE(result.refusal.contains(c.reason)) << result.refusal.toStdString();
    EXPECT_TRUE(result.path.isEmpty());
    EXPECT_EQ(hmiWrittenProject(store), before);
    EXPECT_EQ(store.assets(), picturesBefore);
    EXPECT_EQ(store.undoCount(), 0);
}

// Each reason pins the refusal to its own cause, so a command refused on other grounds fails. The
// second path begins inside resources but its two steps up lead out of it, and the refusal quotes
// it as given.
INSTANTIATE_TEST_SUITE_P(
    Refusals, PictureCommandRefusal,
    ::testing::Values(
        RefusalCase{"a write under no path", [](HmiPictureCommands &p) { return p.write(QStringLiteral("  "), "x"); },
                    QStringLiteral("path")},
        RefusalCase{"a write leaving the folder",
                    [](HmiPictureCommands &p) { return p.write(QStringLiteral("resources/../../x.png"), "x"); },
                    QStringLiteral("resources/../../x.png")},
        RefusalCase{"a remove of no picture", [](HmiPictureCommands &p) { return p.remove(QStringLiteral("resources/gone.png")); },
                    QStringLiteral("resources/gone.png")},
        RefusalCase{"a remove of the catalogue",
                    [](HmiPictureCommands &p) { return p.remove(QStringLiteral("components/catalog.xml")); },
                    QStringLiteral("catalogue")}),
    [](const auto &info) { return testCaseName(info.param.name); });

// Where a new picture goes, and what shows one, as the Resources page and the delete's question name them.
TEST(PictureCommandQuestions, AFreePathBesideATakenOneAndTheElementsShowingAPicture)
{
    HmiProjectStore store = project();
    HmiPictureCommands pictures(store);
    // A path not in use comes back unchanged. A taken one gets its number before the extension,
    // a.png becoming a_2.png, and one outside the project's folder gives an empty string.
    EXPECT_EQ(pictures.freePath(QStringLiteral("resources/b.png")), QStringLiteral("resources/b.png"));
    EXPECT_EQ(pictures.freePath(kPicture), QStringLiteral("resources/a_2.png"));
    EXPECT_TRUE(pictures.freePath(QStringLiteral("../a.png")).isEmpty());
    // Users are named as screen/element, in the order of the elements on the screen. The button
    // counts although its path has spaces around it and sits in imageOn, not src.
    EXPECT_EQ(pictures.users(kPicture), (QStringList{QStringLiteral("Main/img"), QStringLiteral("Main/btn")}));
    EXPECT_TRUE(pictures.users(QStringLiteral("resources/b.png")).isEmpty());
}
