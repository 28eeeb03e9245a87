// What a rename, a deletion or a paste from another project leaves pointing
// at nothing, and what the designer says of it.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <project/PLC_Project.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QTest>
#include <QUndoStack>

namespace {

// Builds an element with one "value" binding to var. n gives both the id and a place in a grid of
// 40 columns with a pitch of 16: n = 41 lands at column 1, row 1, so 16, 16, and n = 1000 at 0,
// 400. The id has to stay unique within a screen, since the tests later select elements and look
// them up by names such as numeric_1.
HmiElement boundNumeric(int n, const QString &var)
{
    HmiElement element = testElement(QStringLiteral("numeric_%1").arg(n), QStringLiteral("Numeric"), n % 40 * 16,
                                     n / 40 * 16, 16, 16);
    element.bindings.append({QStringLiteral("value"), var, QString(), QString()});
    return element;
}

// Only the id is set and the rest of the tag keeps its defaults, because these tests compare tags
// by id alone.
HmiTag tagOf(const QString &id)
{
    HmiTag tag;
    tag.id = id;
    return tag;
}

} // namespace

// Adds nothing to the fixture; it gives these tests a suite name of their own. GoogleTest builds a
// new instance for each TEST_F, so helpers such as frame() and editorWith() are reached through
// the base class.
class HmiReferencesTest : public HmiDesignerFixture
{
};

// A tag used by 1,000 bindings, an action, an alarm, a trend pen and a recipe
// value: the rename says so and, asked to, carries into every use, the open
// screen's part as one undo step; "No" renames the tag alone and validation
// then names the uses left behind.
TEST_F(HmiReferencesTest, RenamingAUsedTagSaysHowManyUseItAndCarriesIntoThem)
{
    HmiManagerFrame *f = frame();
    // Tags are written straight into the store's content, past the frame. The tests that go on to
    // call editTagById() therefore call refreshTagGroups() after this and before the edit.
    hmiTestContent(f->store).tags = {tagOf(QStringLiteral("Level"))};
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("high");
    alarm.var = QStringLiteral("Level");
    hmiTestContent(f->store).alarms = {alarm};
    HmiTrendDef trend;
    trend.id = QStringLiteral("levels");
    trend.pens = {{QStringLiteral("Level"), QStringLiteral("#ff0000")}};
    hmiTestContent(f->store).trends = {trend};
    HmiRecipe recipe;
    recipe.id = QStringLiteral("fill");
    recipe.params = {{QStringLiteral("Level"), QStringLiteral("40")}};
    hmiTestContent(f->store).recipes = {recipe};
    f->refreshTagGroups();
    QVector<HmiElement> elements;
    for (int n = 1; n <= 1000; ++n)
        elements.append(boundNumeric(n, QStringLiteral("Level")));
    // Appended after the numerics, so it is elements.last() when its action is checked below. It
    // uses the tag through an action and not a binding, so elementsBoundTo() is expected to stay
    // at 1000 while the screen holds 1001 elements.
    HmiElement button = testElement(QStringLiteral("button_1"), QStringLiteral("Button"), 0, 400);
    button.actions.append({QStringLiteral("click"), QStringLiteral("setValue"), QStringLiteral("Level"),
                           QJsonValue(1), QString(), QString()});
    elements.append(button);
    HmiScreenEditor *editor = editorWith(elements);
    // The history position is taken before the rename, so the check below counts only the steps
    // the rename adds, whatever the setup has put there.
    const int steps = historyOf(editor).index();

    {
        // The answers must be in place before editTagById(), which does not return until its
        // dialogs are done. The block ends the life of this script before the next one is made for
        // the second rename.
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("Tank"))});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        ASSERT_TRUE(f->editTagById(QStringLiteral("Level")));
        // The count is 1000 bindings + 1 action + 1 alarm + 1 trend pen + 1 recipe value = 1004.
        // Comparing the whole list also fails the test if a second message turns up.
        EXPECT_EQ(dialogs.answerer.texts,
                  QStringList{QStringLiteral("HMI|1004 binding(s), action(s), alarm(s), trend pen(s) and recipe "
                                             "value(s) use the tag Level. Rename them to Tank as well?\nNo renames "
                                             "the tag alone; they then name a tag that does not exist.")});
    }
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("Tank"));
    EXPECT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("Tank")), 1000);
    EXPECT_EQ(editor->currentDocument().elements.last().actions.first().var, QStringLiteral("Tank"));
    EXPECT_EQ(f->store.alarms().first().var, QStringLiteral("Tank"));
    EXPECT_EQ(f->store.trends().first().pens.first().var, QStringLiteral("Tank"));
    EXPECT_EQ(f->store.recipes().first().params.first().var, QStringLiteral("Tank"));
    // The same result is read through the frame as well as through the open editor, so the two
    // views of the screen must agree after the rename.
    EXPECT_EQ(f->screenDocument(QStringLiteral("Main")).elements.size(), 1001);
    EXPECT_EQ(elementsBoundTo(f->screenDocument(QStringLiteral("Main")), QStringLiteral("Tank")), 1000);
    for (const QString &warning : f->validationWarnings(QString()))
        EXPECT_FALSE(warning.contains(QStringLiteral("unknown variable"))) << warning.toStdString();
    // 1001 elements changed, yet the index may grow by one only, so that a single undo takes the
    // whole rename back.
    EXPECT_EQ(historyOf(editor).index(), steps + 1) << "the screen's part is one step";
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Rename tag"));

    {
        // Second rename, from Tank to Pump, now with the uses left alone: the tag becomes Pump and
        // the 1000 bindings go on naming Tank, which no tag has any more.
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("Pump"))});
        dialogs.replies = QStringList{QStringLiteral("No")};
        ASSERT_TRUE(f->editTagById(QStringLiteral("Tank")));
    }
    EXPECT_EQ(f->store.tags().first().id, QStringLiteral("Pump"));
    EXPECT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("Tank")), 1000);
    EXPECT_TRUE(f->validationWarnings(QString()).contains(QStringLiteral("Main: unknown variable Tank (element numeric_1)")));
}

// A screen that 100 buttons and a navigation item go to: the delete question
// says what goes there; "No" keeps it.
TEST_F(HmiReferencesTest, DeletingAScreenThatButtonsGoToSaysWhatGoesThere)
{
    addScreen(QStringLiteral("Other"));
    QVector<HmiElement> buttons;
    for (int n = 1; n <= 100; ++n) {
        // All buttons share one position; only their ids and their gotoScreen actions matter here.
        HmiElement button = testElement(QStringLiteral("button_%1").arg(n), QStringLiteral("Button"), 0, 0);
        button.actions.append({QStringLiteral("click"), QStringLiteral("gotoScreen"), QString(), QJsonValue(),
                               QStringLiteral("Other"), QString()});
        buttons.append(button);
    }
    editorWith(buttons);
    // The navigation item is the 101st place beside the 100 buttons. The question names the first
    // five and sums up the rest: 101 - 5 = 96 more.
    hmiTestContent(frame()->store).nav.items = {{QStringLiteral("Other"), QStringLiteral("Other")}};

    // The handler closes the question without choosing a button, which has to count as "No": the
    // screen must still be listed at the end.
    ModalAnswerer answerer([](QWidget *modal) {
        saveScreenshot(modal, QStringLiteral("screenshots"), QStringLiteral("hmi-delete-screen-question"));
        modal->close();
    });
    frame()->confirmDeleteScreen(QStringLiteral("Other"));
    // An ASSERT, because first() on an empty list is not allowed; the test has to stop here if no
    // question was shown.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(),
              QStringLiteral("HMI|Delete screen Other?\n\n101 place(s) go to it and will then go nowhere: "
                             "Main/button_1, Main/button_2, Main/button_3, Main/button_4, Main/button_5 and 96 more."));
    EXPECT_TRUE(frame()->screenIds().contains(QStringLiteral("Other")));
}

// Elements copied in one project and pasted into another that lacks their
// tags: the paste says which.
TEST_F(HmiReferencesTest, APasteIntoAnotherProjectSaysWhichTagsItLacks)
{
    hmiTestContent(frame()->store).tags = {tagOf(QStringLiteral("Level")), tagOf(QStringLiteral("Speed"))};
    HmiElement speed = boundNumeric(2, QStringLiteral("Speed"));
    // A binding can name a second tag through its quality, so numeric_2 alone accounts for both
    // missing tags, Speed and SpeedOk. SpeedOk is not in the source project's tags either: what
    // counts is the tag list of the HMI pasted into.
    speed.bindings.first().quality = QStringLiteral("SpeedOk");
    HmiScreenEditor *source = editorWith({boundNumeric(1, QStringLiteral("Level")), speed});
    source->canvasView()->selectIds({QStringLiteral("numeric_1"), QStringLiteral("numeric_2")});
    source->copy();

    // Declared before the project so that it is destroyed after it: locals go in reverse order,
    // and the folder must outlast the project that uses it.
    QTemporaryDir otherFolder;
    auto other = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    other->setFolder(otherFolder.path());
    PLC_Project *otherPlc =
        other->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    auto *otherHmi = qobject_cast<HmiManagerFrame *>(otherPlc->hmiFrame());
    ASSERT_NE(otherHmi, nullptr);
    // Level exists on both sides, so the message must leave it out although numeric_1 is bound to
    // it.
    hmiTestContent(otherHmi->store).tags = {tagOf(QStringLiteral("Level"))};
    HmiScreenEditor *target =
        otherHmi->createScreenEditor(QStringLiteral("Main"), HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480), true);
    ModalAnswerer answerer;
    target->paste();
    // The message only informs: both elements are pasted, bindings to missing tags included.
    EXPECT_EQ(target->currentDocument().elements.size(), 2);
    EXPECT_EQ(answerer.texts, QStringList{QStringLiteral("Paste|The pasted elements use 2 tag(s) this HMI does not "
                                                         "have: Speed, SpeedOk.")});
}

// A tag renamed with its uses on four screens, a lamp moved on one and a binding changed to another tag on
// another: three undos in one screen take the binding, the move and the rename on every screen, three redos in
// another give all back, and no binding names the tag gone.
TEST_F(HmiReferencesTest, ATagRenameUndoneAndRedoneFromAnyScreenReachesEveryScreen)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).tags = {tagOf(QStringLiteral("Level")), tagOf(QStringLiteral("Other"))};
    f->refreshTagGroups();
    // Keyed by screen id; a range-based for over a QMap yields the values, so the loops below
    // visit the editors themselves.
    QMap<QString, HmiScreenEditor *> screens;
    for (const QString &id : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}) {
        HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
        for (int n = 1; n <= 10; ++n)
            document.elements.append(boundNumeric(n, QStringLiteral("Level")));
        screens.insert(id, f->createScreenEditor(id, document, true));
        ASSERT_NE(screens.value(id), nullptr);
        screens.value(id)->resize(1000, 700);
        screens.value(id)->show();
    }
    {
        DialogSteps dialogs({typeAndAccept("tagId", QStringLiteral("Tank"))});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        ASSERT_TRUE(f->editTagById(QStringLiteral("Level")));
    }
    for (HmiScreenEditor *editor : screens)
        ASSERT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("Tank")), 10);

    // Pending events are processed after the key click so that work queued by it is done before
    // the document is read.
    auto key = [](HmiScreenEditor *editor, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(editor->canvasView(), k, modifiers);
        QCoreApplication::processEvents();
    };
    // B: one lamp moved; D: one binding changed to another tag.
    screens.value("B")->canvasView()->selectIds({QStringLiteral("numeric_1")});
    // The expected place is derived from the current x, one unit to the right, and serves again
    // after the undos (movedTo - 1) and after the redos (movedTo).
    const int movedTo = screens.value("B")->currentDocument().elementById(QStringLiteral("numeric_1"))->x + 1;
    key(screens.value("B"), Qt::Key_Right);
    ASSERT_EQ(screens.value("B")->currentDocument().elementById(QStringLiteral("numeric_1"))->x, movedTo);
    // Takes numeric_1 on D from Tank to Other, leaving D with 9 uses of Tank and 1 of Other.
    screens.value("D")->editDocument(QStringLiteral("Bind"), [](HmiDocument &document) {
        document.elements.first().bindings.first().var = QStringLiteral("Other");
    });
    // Three undos in A: D's binding, B's move, then the rename on every screen.
    for (int undo = 0; undo < 3; ++undo)
        historyOf(screens.value("A")).undo();
    // D must be back at 10 as well: its changed binding is undone before the rename, so it returns
    // to Tank first and then to Level with the others.
    for (HmiScreenEditor *editor : screens)
        ASSERT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("Level")), 10);
    EXPECT_EQ(screens.value("B")->currentDocument().elementById(QStringLiteral("numeric_1"))->x, movedTo - 1);
    // Three redos in C.
    for (int redo = 0; redo < 3; ++redo)
        historyOf(screens.value("C")).redo();

    // D is left out here and checked on its own, as its redone binding makes its count 9 and not
    // 10.
    for (const char *id : {"A", "B", "C"}) {
        const HmiDocument document = screens.value(QLatin1String(id))->currentDocument();
        EXPECT_EQ(elementsBoundTo(document, QStringLiteral("Tank")), 10) << id;
        EXPECT_EQ(elementsBoundTo(document, QStringLiteral("Level")), 0) << id;
    }
    EXPECT_EQ(screens.value("B")->currentDocument().elementById(QStringLiteral("numeric_1"))->x, movedTo) << "the move stays";
    EXPECT_EQ(elementsBoundTo(screens.value("D")->currentDocument(), QStringLiteral("Tank")), 9)
        << "nothing is left naming the tag gone";
    EXPECT_EQ(elementsBoundTo(screens.value("D")->currentDocument(), QStringLiteral("Other")), 1)
        << "the binding its user changed keeps the tag it names";
    // Other is still in the tag list, so D's changed binding must not raise this warning either.
    for (const QString &warning : f->validationWarnings(QString()))
        EXPECT_FALSE(warning.contains(QStringLiteral("unknown variable"))) << warning.toStdString();
}

// A tag rename undone, then another tag renamed to the freed id: that rename is the history's last step, the first
// rename's redo went with it, and no two tags ever hold one id; the 30 uses stay bound to their tag.
TEST_F(HmiReferencesTest, ARenameUndoneAndAnotherTagRenamedToItsIdLeavesNoRedoOntoTheTakenId)
{
    HmiManagerFrame *f = frame();
    hmiTestContent(f->store).tags = {tagOf(QStringLiteral("HMI_Level")), tagOf(QStringLiteral("HMI_Speed"))};
    f->refreshTagGroups();
    QVector<HmiElement> elements;
    for (int n = 1; n <= 30; ++n)
        elements.append(boundNumeric(n, QStringLiteral("HMI_Level")));
    HmiScreenEditor *editor = editorWith(elements);
    QAction *redo = editorHistoryAction(editor, false);
    ASSERT_NE(redo, nullptr);
    // Each call makes its own dialog script. The message texts are not checked, so the helper
    // serves both HMI_Level, which has 30 uses, and HMI_Speed, which has none.
    auto rename = [f](const QString &from, const QString &to) {
        DialogSteps dialogs({typeAndAccept("tagId", to)});
        dialogs.replies = QStringList{QStringLiteral("Yes")};
        EXPECT_TRUE(f->editTagById(from));
    };
    // Lists the ids in store order, duplicates included, so one comparison shows both that a tag
    // kept its place and that no id occurs twice.
    auto ids = [f] {
        QStringList all;
        for (const HmiTag &tag : f->store.tags())
            all.append(tag.id);
        return all;
    };
    rename(QStringLiteral("HMI_Level"), QStringLiteral("HMI_S"));
    ASSERT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("HMI_S")), 30);
    historyOf(editor).undo();
    ASSERT_EQ(elementsBoundTo(editor->currentDocument(), QStringLiteral("HMI_Level")), 30);
    // Shows that the redo was there before the second rename; without this the EXPECT_FALSE below
    // could pass for the wrong reason.
    ASSERT_TRUE(redo->isEnabled());
    // HMI_S is free again only because of the undo. Were the first rename still redoable after
    // this, redoing it would turn HMI_Level into a second HMI_S.
    rename(QStringLiteral("HMI_Speed"), QStringLiteral("HMI_S"));
    ASSERT_EQ(ids(), (QStringList{QStringLiteral("HMI_Level"), QStringLiteral("HMI_S")}));
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(redo->text(), QStringLiteral("Redo"));
    // This undo must take back the second rename, HMI_S to HMI_Speed, and leave HMI_Level and its
    // 30 bindings untouched.
    historyOf(editor).undo();
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("HMI_Level"), QStringLiteral("HMI_Speed")}));
    EXPECT_EQ(elementsBoundTo(f->screenDocument(QStringLiteral("Main")), QStringLiteral("HMI_Level")), 30);
}
