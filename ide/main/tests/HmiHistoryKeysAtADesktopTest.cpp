// The HMI screen editors' Undo and Redo keys pressed through the X server in the IDE's window, on a desktop with a
// window manager: after a tag's rename that reached two open screens, Ctrl+Z in one and then the other takes the
// rename back once and then each editor's own edits, Ctrl+Y brings them forth again, and no key pushes a step into
// another editor's history.
#include "IdeFixture.h"

#include <EnglishIdeEnvironment.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUndoStack>

#include <memory>

namespace {

class HmiHistoryKeysAtADesktop : public DesktopFixture<IdeFixture>
{
protected:
    EnglishIdeLanguage english;
    void setUpOnDesktop() override
    {
        installHmiDesigner();
        mouse = std::make_unique<DesktopMouse>(*OwnDesktop::display());
    }
    void TearDown() override
    {
        mouse.reset();
        IdeFixture::TearDown();
    }

    // The keys pressed with the editor in front in the window, its canvas holding the focus and its element
    // selected.
    void keysIn(HmiScreenEditor *editor, const QString &keys)
    {
        window.activateFrame(editor);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->canvasView()->isVisible(); }, 5000));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->canvasView()->setFocus(Qt::OtherFocusReason);
        editor->canvasView()->selectIds({QStringLiteral("numeric_1")});
        mouse->keys({keys});
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(300);
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
};

// Where an editor stands: its element's place and binding, its history's steps and its place in them.
QString standOf(const HmiScreenEditor *editor)
{
    const QVector<HmiElement> &elements = editor->currentDocument().elements;
    const QString element = elements.isEmpty() ? QStringLiteral("no element")
                                               : QStringLiteral("x %1, %2").arg(elements.first().x).arg(
                                                     elements.first().bindings.value(0).var);
    return QStringLiteral("%1, %2 steps, at %3")
        .arg(element)
        .arg(editor->undoStack()->count())
        .arg(editor->undoStack()->index());
}

} // namespace

// A tag's id changed in its case alone (HMI_T1 to HMI_t1) with its uses, two open screens binding it, each with a
// move of its own before: Ctrl+Z in Other, in Main, in Other, in Main, then Ctrl+Y in Main, in Other and in Other.
TEST_F(HmiHistoryKeysAtADesktop, CtrlZInTwoEditorsAfterACaseOnlyTagRenameTakesEachEditorsOwnSteps)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Keys"));
    ASSERT_TRUE(plc);
    auto *frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(frame);
    const QString before = QStringLiteral("HMI_T1");
    const QString after = QStringLiteral("HMI_t1");
    HmiTag tag;
    tag.id = before;
    tag.kind = QStringLiteral("internal");
    tag.type = QStringLiteral("INT");
    hmiTestContent(frame->store).tags = {tag};
    frame->refreshTagGroups();
    QHash<QString, HmiScreenEditor *> editors;
    for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Other")}) {
        bool created = false;
        auto *editor = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(id, &created, QStringLiteral("page")));
        ASSERT_TRUE(editor);
        editor->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
            document.elements = {HmiElement::fromJson(QJsonObject{
                {"id", "numeric_1"}, {"type", "Numeric"}, {"x", 40}, {"y", 40}, {"w", 120}, {"h", 32},
                {"bindings", QJsonArray{QJsonObject{{"prop", "value"}, {"var", before}}}}})};
        });
        editors.insert(id, editor);
    }
    HmiScreenEditor *main = editors.value(QStringLiteral("Main"));
    HmiScreenEditor *other = editors.value(QStringLiteral("Other"));
    for (HmiScreenEditor *editor : {main, other}) {
        keysIn(editor, QStringLiteral("Right"));
        ASSERT_EQ(editor->currentDocument().elements.first().x, 41) << "the move by the arrow key";
    }
    {
        ModalAnswerer answerer(renameTagWithItsUses(after));
        ASSERT_TRUE(frame->editTagById(before));
    }
    ASSERT_EQ(frame->store.tags().first().id, after);
    ASSERT_EQ(main->undoStack()->undoText(), QStringLiteral("Rename tag"));
    ASSERT_EQ(other->undoStack()->undoText(), QStringLiteral("Rename tag"));
    // Each history: the screen's Add, the move, the rename.
    ASSERT_EQ(main->undoStack()->count(), 3);
    ASSERT_EQ(other->undoStack()->count(), 3);

    const struct
    {
        const char *what;
        HmiScreenEditor *in;
        const char *key;
        QString tag;       // the tag's id after the key
        const char *main;  // each editor's stand after it
        const char *other;
    } presses[] = {
        {"Ctrl+Z in Other takes the rename back everywhere", other, "ctrl+z", before, "x 41, HMI_T1, 3 steps, at 2",
         "x 41, HMI_T1, 3 steps, at 2"},
        {"Ctrl+Z in Main takes Main's move", main, "ctrl+z", before, "x 40, HMI_T1, 3 steps, at 1",
         "x 41, HMI_T1, 3 steps, at 2"},
        {"Ctrl+Z in Other takes Other's move", other, "ctrl+z", before, "x 40, HMI_T1, 3 steps, at 1",
         "x 40, HMI_T1, 3 steps, at 1"},
        {"Ctrl+Z in Main takes Main's Add", main, "ctrl+z", before, "no element, 3 steps, at 0",
         "x 40, HMI_T1, 3 steps, at 1"},
        {"Ctrl+Y in Main brings Main's Add again", main, "ctrl+y", before, "x 40, HMI_T1, 3 steps, at 1",
         "x 40, HMI_T1, 3 steps, at 1"},
        {"Ctrl+Y in Main brings Main's move again", main, "ctrl+y", before, "x 41, HMI_T1, 3 steps, at 2",
         "x 40, HMI_T1, 3 steps, at 1"},
        {"Ctrl+Y in Other brings Other's move again", other, "ctrl+y", before, "x 41, HMI_T1, 3 steps, at 2",
         "x 41, HMI_T1, 3 steps, at 2"},
        {"Ctrl+Y in Other brings the rename again everywhere", other, "ctrl+y", after, "x 41, HMI_t1, 3 steps, at 3",
         "x 41, HMI_t1, 3 steps, at 3"},
    };
    for (const auto &press : presses) {
        keysIn(press.in, QString::fromLatin1(press.key));
        EXPECT_EQ(frame->store.tags().first().id, press.tag) << press.what;
        EXPECT_EQ(standOf(main), QString::fromLatin1(press.main)) << press.what;
        EXPECT_EQ(standOf(other), QString::fromLatin1(press.other)) << press.what;
        EXPECT_EQ(frame->flushOpenEditors(), QString()) << press.what;
    }
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}
