// The HMI screen editors' Undo and Redo keys pressed through the X server in the IDE's window, on a desktop with a
// window manager: after a tag's rename that reached two open screens, Ctrl+Z and Ctrl+Y in either editor take the
// project's one history's last step, whichever screen it changed, and bring that screen's editor to the front.
#include "IdeFixture.h"
#include "Screenshot.h"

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
#include <QLineEdit>
#include <QTest>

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
        ASSERT_TRUE(bringWindowToFront());
        editor->canvasView()->setFocus(Qt::OtherFocusReason);
        editor->canvasView()->selectIds({QStringLiteral("numeric_1")});
        mouse->keys({keys});
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(300);
    }

    // A modal dialog closed before the window manager had focused it (the tag's rename, answered at once on a busy
    // machine) leaves the X focus on the window while Qt takes it for inactive, and asking for the focus the window
    // already holds changes nothing: another window of ours is brought to the front and closed, as a user's switch
    // away and back, and the focus comes back with the notice Qt waits for.
    bool bringWindowToFront()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            window.activateWindow();
            if (QTest::qWaitForWindowActive(&window, 3000))
                return true;
            QWidget elsewhere;
            elsewhere.resize(120, 80);
            elsewhere.show();
            elsewhere.activateWindow();
            QTest::qWaitForWindowActive(&elsewhere, 3000);
        }
        return false;
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
};

// Where an editor stands: its element's place and binding.
QString standOf(const HmiScreenEditor *editor)
{
    const QVector<HmiElement> &elements = editor->currentDocument().elements;
    return elements.isEmpty() ? QStringLiteral("no element")
                              : QStringLiteral("x %1, %2").arg(elements.first().x).arg(elements.first().bindings.value(0).var);
}

// Each open editor whose screen differs from the project's document of it (the page's size aside), one line each.
QString editorsApartFromProjectIn(const HmiManagerFrame *frame)
{
    QStringList apart;
    for (auto it = frame->openEditors().cbegin(); it != frame->openEditors().cend(); ++it) {
        HmiDocument shown = it.value()->currentDocument();
        const HmiDocument stored = frame->store.documents().value(it.key());
        shown.width = stored.width;
        shown.height = stored.height;
        if (shown.toJson() != stored.toJson())
            apart << it.key();
    }
    return apart.join(QLatin1Char(' '));
}

} // namespace

// A tag's id changed with its uses (in its case alone, HMI_T1 to HMI_t1, then to another name), two open screens
// binding it, each with a move of its own before each rename: Ctrl+Z in Other, in Main, in Other, in Main, then Ctrl+Y in Main,
// in Main, in Other and in Other, each taking the one history's last step and showing its screen's editor in front.
TEST_F(HmiHistoryKeysAtADesktop, CtrlZAndCtrlYInEitherEditorTakeTheOneHistorysLastStepAfterATagRename)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Keys"));
    ASSERT_TRUE(plc);
    auto *frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(frame);
    const QString before = QStringLiteral("HMI_T1");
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
    // Each case starts where the last left the tag and the elements.
    for (const QString &after : {QStringLiteral("HMI_t1"), QStringLiteral("HMI_R1")}) {
        SCOPED_TRACE(after.toStdString());
        const int x = main->currentDocument().elements.first().x;
        for (HmiScreenEditor *editor : {main, other}) {
            keysIn(editor, QStringLiteral("Right"));
            ASSERT_EQ(editor->currentDocument().elements.first().x, x + 1) << "the move by the arrow key";
        }
        const QString named = frame->store.tags().first().id;
        {
            ModalAnswerer answerer(renameTagWithItsUses(after));
            ASSERT_TRUE(frame->editTagById(named));
        }
        ASSERT_EQ(frame->store.tags().first().id, after);
        ASSERT_EQ(frame->store.undoText(), QStringLiteral("Rename tag"));
        const int steps = frame->store.undoCount();
        const QString was = QStringLiteral("x %1, %2").arg(x + 1).arg(named);
        const QString now = QStringLiteral("x %1, %2").arg(x + 1).arg(after);
        const QString wasMoved = QStringLiteral("x %1, %2").arg(x).arg(named);
        const struct
        {
            const char *what;
            HmiScreenEditor *in;
            const char *key;
            int back;             // the steps undone after the key
            QString main, other;  // each editor's stand after it
            HmiScreenEditor *front;
        } presses[] = {
            {"Ctrl+Z in Other takes the rename back everywhere", other, "ctrl+z", 1, was, was, other},
            {"Ctrl+Z in Main takes Other's move", main, "ctrl+z", 2, was, wasMoved, other},
            {"Ctrl+Z in Other takes Main's move", other, "ctrl+z", 3, wasMoved, wasMoved, main},
            {"Ctrl+Y in Main brings Main's move again", main, "ctrl+y", 2, was, wasMoved, main},
            {"Ctrl+Y in Main brings Other's move again", main, "ctrl+y", 1, was, was, other},
            {"Ctrl+Y in Other brings the rename again everywhere", other, "ctrl+y", 0, now, now, other},
            {"Ctrl+Z in Main takes the rename back", main, "ctrl+z", 1, was, was, main},
            {"Ctrl+Y in Main brings it again", main, "ctrl+y", 0, now, now, main},
        };
        for (const auto &press : presses) {
            keysIn(press.in, QString::fromLatin1(press.key));
            EXPECT_EQ(frame->store.undoCount(), steps - press.back) << press.what;
            EXPECT_EQ(frame->store.tags().first().id, press.back > 0 ? named : after) << press.what;
            EXPECT_EQ(standOf(main), press.main) << press.what;
            EXPECT_EQ(standOf(other), press.other) << press.what;
            EXPECT_EQ(window.currentFrame(), press.front) << press.what << ": the editor of the screen it changed";
            EXPECT_EQ(editorsApartFromProjectIn(frame), QString()) << press.what;
        }
    }
    saveScreenshot(window, QStringLiteral("hmi-one-history-keys.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// Keys in a text row of the editor's property tree: Ctrl+Z undoes what was typed there, as the field's own undo, and
// leaves the project's history alone; Ctrl+Y, which the field does not take at this desktop, redoes the project's
// step it names, and the unfinished text, typed while the row showed the element as it stood before, is not written
// back over it.
TEST_F(HmiHistoryKeysAtADesktop, KeysInAPropertyRowTakeTheFieldsOwnUndoOrTheStepTheyName)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("RowKeys"));
    ASSERT_TRUE(plc);
    auto *frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(frame);
    bool created = false;
    auto *main = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(QStringLiteral("Main"), &created,
                                                                                 QStringLiteral("page")));
    ASSERT_TRUE(main);
    main->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
        document.elements = {HmiElement::fromJson(
            QJsonObject{{"id", "numeric_1"}, {"type", "Numeric"}, {"x", 40}, {"y", 40}, {"w", 120}, {"h", 32}})};
    });
    keysIn(main, QStringLiteral("Right"));
    keysIn(main, QStringLiteral("ctrl+z"));
    ASSERT_EQ(frame->store.redoText(), QStringLiteral("Move"));
    const int steps = frame->store.undoCount();
    const auto typedInto = [&](const QStringList &keys) {
        auto *row = main->propertyTree()->findChild<QLineEdit *>(QStringLiteral("elem_description"));
        if (!row)
            return QStringLiteral("no row");
        row->setFocus(Qt::OtherFocusReason);
        mouse->keys(keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(300);
        row = main->propertyTree()->findChild<QLineEdit *>(QStringLiteral("elem_description"));
        return row ? row->text() : QStringLiteral("no row");
    };
    const auto stand = [&] {
        const HmiElement *element = frame->store.documents().value(QStringLiteral("Main")).elementById("numeric_1");
        return element ? QStringLiteral("x %1 '%2'").arg(element->x).arg(element->description) : QStringLiteral("none");
    };
    EXPECT_EQ(typedInto({"p", "u", "m", "p"}), QStringLiteral("pump"));
    EXPECT_EQ(typedInto({"ctrl+z"}), QString()) << "the field's own undo";
    EXPECT_EQ(stand(), QStringLiteral("x 40 ''"));
    EXPECT_EQ(frame->store.undoCount(), steps);
    EXPECT_EQ(frame->store.redoText(), QStringLiteral("Move"));
    typedInto({"p", "u", "m", "p"});
    typedInto({"ctrl+y"});
    EXPECT_EQ(stand(), QStringLiteral("x 41 ''")) << "the Move redone, the typed text not written over it";
    EXPECT_EQ(frame->store.undoCount(), steps + 1);
    EXPECT_EQ(frame->store.undoText(), QStringLiteral("Move"));
    EXPECT_EQ(editorsApartFromProjectIn(frame), QString());
    saveScreenshot(window, QStringLiteral("hmi-property-row-keys.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A tag renamed with its uses (HMI_T1 to HMI_t1), Ctrl+A and Ctrl+D in Main, Ctrl+Z twice, "pump" typed into the
// screen's Description row and not finished: Ctrl+Y in the row redoes the rename, Ctrl+Y again the Ctrl+D, the typed
// text never written as a step and no undone step lost to it; then Ctrl+Z in the row, with text typed again, is the
// field's own; Ctrl+S saves the tag and the elements as the steps left them.
TEST_F(HmiHistoryKeysAtADesktop, HistoryKeysInAScreenRowWithUnfinishedTextNeverCostTheStepsTheyName)
{
    PLC_Project *plc = showWithNewPlc(window, QStringLiteral("ScreenRowKeys"));
    ASSERT_TRUE(plc);
    auto *frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_TRUE(frame);
    HmiTag tag;
    tag.id = QStringLiteral("HMI_T1");
    tag.kind = QStringLiteral("internal");
    tag.type = QStringLiteral("INT");
    hmiTestContent(frame->store).tags = {tag};
    frame->refreshTagGroups();
    bool created = false;
    auto *main = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(QStringLiteral("Main"), &created,
                                                                                 QStringLiteral("page")));
    ASSERT_TRUE(main);
    main->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
        document.elements = {HmiElement::fromJson(QJsonObject{
            {"id", "numeric_1"}, {"type", "Numeric"}, {"x", 40}, {"y", 40}, {"w", 120}, {"h", 32},
            {"bindings", QJsonArray{QJsonObject{{"prop", "value"}, {"var", tag.id}}}}})};
        for (int i = 1; i <= 9; ++i)
            document.elements.append(HmiElement::fromJson(QJsonObject{
                {"id", QStringLiteral("label_%1").arg(i)}, {"type", "Label"}, {"x", 40}, {"y", 80 + 30 * i}, {"w", 80}, {"h", 20}}));
    });
    {
        ModalAnswerer answerer(renameTagWithItsUses(QStringLiteral("HMI_t1")));
        ASSERT_TRUE(frame->editTagById(tag.id));
    }
    keysIn(main, QStringLiteral("ctrl+a"));
    mouse->keys({QStringLiteral("ctrl+d")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
    QTest::qWait(300);
    ASSERT_EQ(main->currentDocument().elements.size(), 20);
    keysIn(main, QStringLiteral("ctrl+z"));
    keysIn(main, QStringLiteral("ctrl+z"));
    ASSERT_EQ(frame->store.tags().first().id, tag.id);
    ASSERT_EQ(frame->store.redoText(), QStringLiteral("Rename tag"));
    const int steps = frame->store.undoCount();
    const auto typedInto = [&](const QStringList &keys) {
        main->canvasView()->selectIds({});
        QCoreApplication::processEvents();
        auto *row = main->propertyTree()->findChild<QLineEdit *>(QStringLiteral("screen_description"));
        if (!row)
            return QStringLiteral("no row");
        row->setFocus(Qt::OtherFocusReason);
        mouse->keys(keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(300);
        row = main->propertyTree()->findChild<QLineEdit *>(QStringLiteral("screen_description"));
        return row ? row->text() : QStringLiteral("no row");
    };
    const auto stand = [&] {
        const HmiDocument stored = frame->store.documents().value(QStringLiteral("Main"));
        return QStringLiteral("%1, %2 elements, '%3'")
            .arg(frame->store.tags().first().id)
            .arg(stored.elements.size())
            .arg(stored.description);
    };
    EXPECT_EQ(typedInto({"p", "u", "m", "p"}), QStringLiteral("pump"));
    typedInto({"ctrl+y"});
    EXPECT_EQ(stand(), QStringLiteral("HMI_t1, 10 elements, ''")) << "the rename redone, the typed text not written";
    EXPECT_EQ(frame->store.undoCount(), steps + 1);
    EXPECT_TRUE(frame->store.canRedo()) << "the Ctrl+D still to redo";
    typedInto({"ctrl+y"});
    EXPECT_EQ(stand(), QStringLiteral("HMI_t1, 20 elements, ''")) << "the Ctrl+D redone";
    EXPECT_EQ(frame->store.undoCount(), steps + 2);
    EXPECT_EQ(typedInto({"p", "u", "m", "p"}), QStringLiteral("pump"));
    EXPECT_EQ(typedInto({"ctrl+z"}), QString()) << "the field's own undo";
    EXPECT_EQ(frame->store.undoCount(), steps + 2);
    EXPECT_EQ(editorsApartFromProjectIn(frame), QString());
    saveScreenshot(window, QStringLiteral("hmi-screen-row-keys.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(stand(), QStringLiteral("HMI_t1, 20 elements, ''"));
    EXPECT_TRUE(window.closeProject(false));
}
