// The HMI screen editors' Undo and Redo keys pressed through the X server in the IDE's window, on a desktop with a
// window manager: after a tag's rename that reached two open screens, Ctrl+Z and Ctrl+Y in either editor take the
// project's one history's last step, whichever screen it changed, and bring that screen's editor to the front.
#include "IdeFixture.h"
#include "Screenshot.h"

#include <EnglishIdeEnvironment.h>
#include <foundation/widgets/PendingEntry.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>

#include <DesktopFixture.h>
#include <DesktopMouse.h>
#include <XvfbDisplay.h>

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiScreenCommands.h>

#include <memory>
#include <numeric>

namespace {

void holdOneTag(HmiManagerFrame *frame, const QString &id);
HmiScreenEditor *pageOfANumericAndLabels(HmiManagerFrame *frame, const QString &id, const QString &tag, int labels);

class HmiHistoryKeysAtADesktop : public DesktopFixture<IdeFixture>
{
protected:
    // A new project of that folder shown in the window, holding the one tag and the editor of its page Main: a
    // Numeric bound to the tag and that many Labels under it.
    HmiScreenEditor *mainPageOfANewProject(const QString &folder, const QString &tag, int labels)
    {
        PLC_Project *plc = showWithNewPlc(window, folder);
        auto *frame = plc ? qobject_cast<HmiManagerFrame *>(plc->hmiFrame()) : nullptr;
        if (!frame)
            return nullptr;
        holdOneTag(frame, tag);
        return pageOfANumericAndLabels(frame, QStringLiteral("Main"), tag, labels);
    }

    EnglishIdeLanguage english;
    void setUpOnDesktop() override
    {
        // The IDE's own application ends a field's entry before a command, as the program does.
        PendingEntry::applyToApplication();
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
        ASSERT_TRUE(userDone());
    }

    // The tag renamed HMI_t1 with its uses, every element of the page duplicated by Ctrl+A and Ctrl+D, and both steps
    // undone by Ctrl+Z: two steps to redo.
    void renameDuplicateAndUndoBoth(HmiScreenEditor *main, const QString &tag)
    {
        {
            ModalAnswerer answerer(renameTagWithItsUses(QStringLiteral("HMI_t1")));
            ASSERT_TRUE(main->frame()->editTagById(tag));
        }
        const int elements = main->currentDocument().elements.size();
        keysIn(main, QStringLiteral("ctrl+a"));
        mouse->keys({QStringLiteral("ctrl+d")});
        ASSERT_TRUE(userDone());
        ASSERT_EQ(main->currentDocument().elements.size(), 2 * elements);
        keysIn(main, QStringLiteral("ctrl+z"));
        keysIn(main, QStringLiteral("ctrl+z"));
    }

    // The cell's editor opened as a user opens it, by a click and F2. A click on the cell already selected opens it by
    // itself once the double-click time is past, so F2 comes after that and only when no editor opened. Each click
    // lands apart from the last: the pointer's move to where it already stands would wait some 15 s.
    QLineEdit *openedCellEditor(QTableWidget *table, int row, int column)
    {
        const QModelIndex cell = table->model()->index(row, column);
        mouse->clickOn(table->viewport(), table->visualRect(cell).center() + QPoint(8 * (++cellClicks % 2), 0));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        const auto editor = [&] { return qobject_cast<QLineEdit *>(table->indexWidget(cell)); };
        if (!editor()) {
            mouse->key(QStringLiteral("F2"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && editor() && editor()->hasFocus(); }, 20000))
                << "the cell's editor";
        }
        return editor();
    }

    // The frame's Navigation page shown by a click on its tab, the frame in front; its table.
    QTableWidget *shownNavigationPage(HmiManagerFrame *frame)
    {
        window.activateFrame(frame);
        EXPECT_TRUE(bringWindowToFront());
        QTabBar *pages = frame->pageTabs()->tabBar();
        int navPage = -1;
        for (int i = 0; i < pages->count(); ++i)
            navPage = pages->tabData(i).toString() == QLatin1String("nav") ? i : navPage;
        if (navPage < 0)
            return nullptr;
        mouse->clickOn(pages, pages->tabRect(navPage).center());
        const bool shown = QTest::qWaitFor(
            [&] { return mouse->idle() && frame->navTable.built() && frame->navTable->isVisible(); }, 20000);
        return shown ? frame->navTable.built() : nullptr;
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
            if (!QTest::qWaitForWindowActive(&elsewhere, 3000))
                continue;
        }
        return false;
    }

    // The user's keys and clicks asked for so far have all gone, and what the window system still delivers after
    // them is taken.
    bool userDone()
    {
        const bool done = QTest::qWaitFor([&] { return mouse->idle(); }, 20000);
        QTest::qWait(300);
        return done;
    }

    MainWindow window;
    std::unique_ptr<DesktopMouse> mouse;
    int cellClicks = 0;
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

// The tree scrolled so that the row is in view, as the user's wheel would.
void scrollTo(QTreeWidget *tree, const QWidget *row)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        for (int column = 0; column < 2; ++column) {
            const QWidget *shown = tree->itemWidget(*it, column);
            if (shown && (shown == row || shown->isAncestorOf(row))) {
                tree->scrollToItem(*it);
                QTest::qWait(100);
                return;
            }
        }
    }
}

QString rowText(const QWidget *row)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(row))
        return line->text();
    if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(row))
        return spin->text();
    const auto *text = qobject_cast<const QPlainTextEdit *>(row);
    return text ? text->toPlainText() : QString();
}

bool holdsTheFocus(const QWidget *row)
{
    const QWidget *focus = QApplication::focusWidget();
    return row && focus && (focus == row || row->isAncestorOf(focus));
}

// A point of the menu's title in the bar, another one at each next opening: a pointer moved by xdotool to where it
// stands already is waited for until xdotool gives up.
QPoint menuTitlePoint(const QMenuBar *bar, const QMenu *menu, int opening)
{
    return bar->actionGeometry(menu->menuAction()).center() + QPoint(opening % 2 == 0 ? 2 : -2, 0);
}

// The box that refuses a Navigation label typed for a screen not in the menu.
QString outOfMenuRefusal(const QString &screen)
{
    return QStringLiteral("HMI|Not changed: the screen %1 is not in the menu, and the menu keeps a label only for a "
                          "screen it shows. Tick \"In menu\" to give it one.")
        .arg(screen);
}

// The project's one tag, an internal INT.
void holdOneTag(HmiManagerFrame *frame, const QString &id)
{
    HmiTag tag;
    tag.id = id;
    tag.kind = QStringLiteral("internal");
    tag.type = QStringLiteral("INT");
    hmiTestContent(frame->store).tags = {tag};
    frame->refreshTagGroups();
}

// The editor of a page made with a Numeric bound to the tag and that many Labels under it, one step.
HmiScreenEditor *pageOfANumericAndLabels(HmiManagerFrame *frame, const QString &id, const QString &tag, int labels)
{
    bool created = false;
    auto *editor = qobject_cast<HmiScreenEditor *>(frame->ensureScreenEditorObject(id, &created, QStringLiteral("page")));
    if (!editor)
        return nullptr;
    editor->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
        document.elements = {HmiElement::fromJson(QJsonObject{
            {"id", "numeric_1"}, {"type", "Numeric"}, {"x", 40}, {"y", 40}, {"w", 120}, {"h", 32},
            {"bindings", QJsonArray{QJsonObject{{"prop", "value"}, {"var", tag}}}}})};
        for (int i = 1; i <= labels; ++i)
            document.elements.append(HmiElement::fromJson(QJsonObject{
                {"id", QStringLiteral("label_%1").arg(i)}, {"type", "Label"}, {"x", 40}, {"y", 80 + 30 * i}, {"w", 80}, {"h", 20}}));
    });
    return editor;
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
    holdOneTag(frame, before);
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
        EXPECT_TRUE(userDone());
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

// Keys typed through the X server into a slider's property rows, each ended by Return: a minimum at its maximum and
// an id that is none are refused, the limit with its reason, and each row shows what the slider holds again at once;
// a minimum below the maximum is then taken as one step.
TEST_F(HmiHistoryKeysAtADesktop, ARefusedPropertyRowShowsWhatTheElementHoldsAgainAtOnce)
{
    HmiScreenEditor *main = mainPageOfANewProject(QStringLiteral("RefusedRow"), QStringLiteral("HMI_T1"), 0);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    main->editDocument(QStringLiteral("Add"), [&](HmiDocument &document) {
        document.elements.append(HmiElement::fromJson(QJsonObject{{"id", "slider_1"}, {"type", "Slider"}, {"x", 40},
                                                                  {"y", 120}, {"w", 200}, {"h", 40},
                                                                  {"props", QJsonObject{{"min", 0}, {"max", 100}}}}));
    });
    const auto held = [&] {
        const HmiElement *slider = frame->store.documents().value(QStringLiteral("Main")).elementById("slider_1");
        return slider ? QStringLiteral("%1 %2..%3")
                            .arg(slider->id)
                            .arg(slider->propNumber(QStringLiteral("min"), -1))
                            .arg(slider->propNumber(QStringLiteral("max"), -1))
                      : QStringLiteral("none");
    };
    const struct
    {
        const char *row;
        QStringList keys;
        const char *refusal;
        const char *stand;
        int newSteps; // -1: not counted (the tree's first write may take the rows' shown defaults with it)
    } cases[] = {
        {"propd_min", {"ctrl+a", "1", "0", "0", "Return"},
         "HMI|Not changed: the element slider_1 on Main has its minimum 100 not below its maximum 100, so the panel "
         "would hold each of its values at 100.",
         "slider_1 0..100", 0},
        {"geo_id", {"ctrl+a", "a", "space", "b", "Return"}, nullptr, "slider_1 0..100", -1},
        {"propd_min", {"ctrl+a", "2", "0", "Return"}, nullptr, "slider_1 20..100", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.keys.join(' ').toStdString());
        window.activateFrame(main);
        ASSERT_TRUE(bringWindowToFront());
        main->canvasView()->selectIds({QStringLiteral("slider_1")});
        // The last case's box gone and the window in front again, the slider's rows shown.
        QWidget *row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            row = main->propertyTree()->findChild<QWidget *>(QLatin1String(c.row));
            return !QApplication::activeModalWidget() && window.isActiveWindow() && row && row->isVisible();
        }, 20000));
        const int steps = frame->store.undoCount();
        const QString shownBefore = rowText(row);
        scrollTo(main->propertyTree(), row);
        mouse->clickOn(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && holdsTheFocus(row); }, 20000)) << "the row's click";
        ModalAnswerer boxes([](QWidget *box) {
            saveScreenshot(*box, QStringLiteral("hmi-property-row-refused.png"));
            answerWith(QDialogButtonBox::Ok)(box);
        });
        mouse->keys(c.keys);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        if (c.refusal) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 20000)) << "the refusal";
        }
        QTest::qWait(300);
        EXPECT_EQ(boxes.texts, c.refusal ? QStringList{QLatin1String(c.refusal)} : QStringList());
        EXPECT_EQ(held(), QLatin1String(c.stand));
        if (c.newSteps >= 0) {
            EXPECT_EQ(frame->store.undoCount(), steps + c.newSteps);
        }
        auto *shown = main->propertyTree()->findChild<QWidget *>(QLatin1String(c.row));
        ASSERT_TRUE(shown);
        if (c.newSteps == 1) {
            EXPECT_NE(rowText(shown), shownBefore) << "the row shows what was taken";
        } else {
            EXPECT_EQ(rowText(shown), shownBefore) << "the row shows what the slider holds";
        }
        EXPECT_EQ(editorsApartFromProjectIn(frame), QString());
    }
    saveScreenshot(window, QStringLiteral("hmi-property-row-refused-shows-held.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A Move undone, then text typed into an element's row and not finished (its X, a spin box; its Description and a
// label's Text, lines), the window's Edit menu opened by a click and closed by Escape: the menu bar takes the
// keyboard, and the row's text is no step. The Edit menu's Redo then (or after Escape again, which gives the row back
// the keyboard and its text) redoes the Move, the typed text never written and the Move not lost to it; or a click
// into the canvas leaves the row, which writes its text as one step.
TEST_F(HmiHistoryKeysAtADesktop, TheEditMenuClosedByEscapeOverARowWithUnfinishedTextWritesNoStepAndLosesNoRedo)
{
    HmiScreenEditor *main = mainPageOfANewProject(QStringLiteral("MenuEscape"), QStringLiteral("HMI_T1"), 1);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    QMenu *menu = window.findChild<QMenu *>(QStringLiteral("menuEdit"));
    auto *redo = window.findChild<QAction *>(QStringLiteral("actionRedo"));
    ASSERT_TRUE(menu && redo);
    QMenuBar *bar = window.menuBar();
    const auto element = [&](const char *id) {
        const HmiElement *held = frame->store.documents().value(QStringLiteral("Main")).elementById(QLatin1String(id));
        return held ? *held : HmiElement();
    };
    int opened = 0;
    const auto editMenu = [&](const QString &key) {
        mouse->clickOn(bar, menuTitlePoint(bar, menu, ++opened));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && menu->isVisible(); }, 20000)) << "the Edit menu";
        if (key.isEmpty())
            mouse->clickOn(menu, menu->actionGeometry(redo).center());
        else
            mouse->key(key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !menu->isVisible(); }, 20000));
        QTest::qWait(200);
    };
    enum Then { Redo, EscapeAndRedo, ClickIntoTheCanvas };
    const struct
    {
        const char *name;
        Then then;
    } cases[] = {{"geo_x", Redo}, {"geo_x", EscapeAndRedo}, {"geo_x", ClickIntoTheCanvas},
                 {"elem_description", EscapeAndRedo}, {"elem_description", ClickIntoTheCanvas},
                 {"prop_text", Redo}, {"prop_text", ClickIntoTheCanvas}};
    for (const auto &c : cases) {
        const char *name = c.name;
        SCOPED_TRACE(std::string(name) + (c.then == Redo            ? ", then Edit > Redo"
                                          : c.then == EscapeAndRedo ? ", then Escape and Edit > Redo"
                                                                    : ", then a click into the canvas"));
        window.activateFrame(main);
        ASSERT_TRUE(bringWindowToFront());
        // The Move is the Numeric's, the text typed the Label's.
        keysIn(main, QStringLiteral("Right"));
        const HmiElement moved = element("numeric_1");
        keysIn(main, QStringLiteral("ctrl+z"));
        main->canvasView()->selectIds({QStringLiteral("label_1")});
        QTest::qWait(200);
        const HmiElement typedInto = element("label_1");
        ASSERT_EQ(frame->store.redoText(), QStringLiteral("Move"));
        const int steps = frame->store.undoCount();
        auto *row = main->propertyTree()->findChild<QWidget *>(QLatin1String(name));
        ASSERT_TRUE(row);
        scrollTo(main->propertyTree(), row);
        mouse->clickOn(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && holdsTheFocus(row); }, 20000)) << "the row's click";
        mouse->keys({QStringLiteral("ctrl+a"), QStringLiteral("1"), QStringLiteral("3")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(200);
        ASSERT_EQ(rowText(row), QStringLiteral("13"));
        editMenu(QStringLiteral("Escape"));
        EXPECT_EQ(frame->store.undoCount(), steps) << "the menu closed by Escape wrote the row's text";
        EXPECT_TRUE(frame->store.canRedo()) << "the Move to redo";
        if (c.then == EscapeAndRedo) {
            // The menu bar gives the row back the keyboard, and its text.
            mouse->key(QStringLiteral("Escape"));
            ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && holdsTheFocus(row); }, 20000)) << "the row's keyboard";
            EXPECT_EQ(rowText(row), QStringLiteral("13"));
        }
        if (c.then != ClickIntoTheCanvas) {
            editMenu(QString());
            EXPECT_EQ(frame->store.undoCount(), steps + 1);
            EXPECT_EQ(frame->store.undoText(), QStringLiteral("Move"));
            EXPECT_EQ(element("numeric_1").toJson(), moved.toJson()) << "the Move redone";
            EXPECT_EQ(element("label_1").toJson(), typedInto.toJson()) << "the typed text not written";
        } else {
            QWidget *canvas = main->canvasView()->viewport();
            mouse->clickOn(canvas, QPoint(canvas->width() - 20, canvas->height() - 20));
            ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !holdsTheFocus(row); }, 20000)) << "the row left";
            QTest::qWait(200);
            EXPECT_EQ(frame->store.undoCount(), steps + 1) << "the row's text, one step";
            const HmiElement written = element("label_1");
            const QString value = QString::fromLatin1(name) == QLatin1String("geo_x") ? QString::number(written.x)
                                  : QString::fromLatin1(name) == QLatin1String("elem_description")
                                      ? written.description
                                      : written.propString(QStringLiteral("text"));
            EXPECT_EQ(value, QStringLiteral("13")) << "the text typed, written";
            keysIn(main, QStringLiteral("ctrl+z"));
        }
        EXPECT_EQ(editorsApartFromProjectIn(frame), QString());
    }
    saveScreenshot(window, QStringLiteral("hmi-edit-menu-escape.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

// A tag renamed with its uses (HMI_T1 to HMI_t1), Ctrl+A and Ctrl+D in Main, Ctrl+Z twice, "pump" typed into the
// screen's Description row and not finished: Ctrl+Y in the row redoes the rename, Ctrl+Y again the Ctrl+D, the typed
// text never written as a step and no undone step lost to it; then Ctrl+Z in the row, with text typed again, is the
// field's own; Ctrl+S saves the tag and the elements as the steps left them.
TEST_F(HmiHistoryKeysAtADesktop, HistoryKeysInAScreenRowWithUnfinishedTextNeverCostTheStepsTheyName)
{
    const QString tag = QStringLiteral("HMI_T1");
    HmiScreenEditor *main = mainPageOfANewProject(QStringLiteral("ScreenRowKeys"), tag, 9);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    ASSERT_NO_FATAL_FAILURE(renameDuplicateAndUndoBoth(main, tag));
    ASSERT_EQ(frame->store.tags().first().id, tag);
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
        EXPECT_TRUE(userDone());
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

// The Navigation page's Menu label cell, opened by a click and F2 and "pump" typed into it, not finished, before each
// history turn: Ctrl+Y in the cell, the Edit menu's Undo and Redo and the frame's tool bar buttons each take the step
// they name, the typed text set aside and never written as a step, so no undone step is lost to it; Ctrl+Z in the
// cell is the field's own, and the Edit menu opened or closed by Escape writes nothing. Ctrl+S then saves the
// navigation as it stood; a label finished by Return is saved.
TEST_F(HmiHistoryKeysAtADesktop, HistoryTurnsWhileANavigationCellHoldsTextNeverCostTheStepsTheyName)
{
    const QString folder = QStringLiteral("NavCellKeys");
    const QString tag = QStringLiteral("HMI_T1");
    HmiScreenEditor *main = mainPageOfANewProject(folder, tag, 9);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    ASSERT_TRUE(pageOfANumericAndLabels(frame, QStringLiteral("Other"), tag, 0));
    HmiNav nav;
    nav.items = {{QStringLiteral("Start"), QStringLiteral("Main")}, {QStringLiteral("Second"), QStringLiteral("Other")}};
    ASSERT_EQ(HmiScreenCommands(frame->store).setNavigation(nav), QString());
    ASSERT_NO_FATAL_FAILURE(renameDuplicateAndUndoBoth(main, tag));
    ASSERT_EQ(frame->store.redoText(), QStringLiteral("Rename tag"));
    const int steps = frame->store.undoCount();

    QTableWidget *table = shownNavigationPage(frame);
    ASSERT_TRUE(table);
    // The text of the Main row's label cell's editor after typing into it; empty when no editor opened.
    const auto typedIntoCell = [&](const QStringList &keys) {
        if (!openedCellEditor(table, 0, 2))
            return QString();
        mouse->keys(keys);
        EXPECT_TRUE(userDone());
        const auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        return editor && table->isAncestorOf(editor) ? editor->text() : QString();
    };
    const auto editorText = [&] {
        const auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->model()->index(0, 2)));
        return editor ? editor->text() : QStringLiteral("no editor");
    };
    // The entry of that name chosen in the Edit menu; none: the menu closed by Escape.
    int menuOpened = 0;
    const auto fromEditMenu = [&](const char *name) {
        auto *entry = name ? window.findChild<QAction *>(QLatin1String(name)) : nullptr;
        QMenu *menu = window.findChild<QMenu *>(QStringLiteral("menuEdit"));
        ASSERT_TRUE(menu && (entry || !name));
        QMenuBar *bar = window.menuBar();
        const int steps = frame->store.undoCount();
        mouse->clickOn(bar, menuTitlePoint(bar, menu, ++menuOpened));
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && menu->isVisible(); }, 20000)) << "the Edit menu";
        EXPECT_EQ(editorText(), QStringLiteral("pump")) << "the menu opened over the cell leaves it open";
        EXPECT_EQ(frame->store.undoCount(), steps) << "the menu opened over the cell writes nothing";
        if (entry) {
            ASSERT_TRUE(entry->isEnabled()) << name;
            mouse->clickOn(menu, menu->actionGeometry(entry).center());
        } else {
            mouse->key(QStringLiteral("Escape"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !menu->isVisible(); }, 20000));
        QTest::qWait(300);
    };
    const auto fromToolBar = [&](const char *name) {
        QWidget *button = nullptr;
        auto *action = frame->findChild<QAction *>(QLatin1String(name));
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            QWidget *shown = action && bar->isVisible() ? bar->widgetForAction(action) : nullptr;
            button = shown && shown->isVisible() ? shown : button;
        }
        ASSERT_TRUE(button) << name;
        mouse->clickOn(button);
        EXPECT_TRUE(userDone());
    };
    const auto stand = [&] {
        QStringList items;
        for (const HmiNavItem &item : frame->store.nav().items)
            items << item.label + QLatin1Char(' ') + item.screenId;
        return QStringLiteral("%1, %2 elements, %3")
            .arg(frame->store.tags().first().id)
            .arg(frame->store.documents().value(QStringLiteral("Main")).elements.size())
            .arg(items.join(QStringLiteral(" | ")));
    };
    const QString renamed = QStringLiteral("HMI_t1, 10 elements, Start Main | Second Other");
    const QString duplicated = QStringLiteral("HMI_t1, 20 elements, Start Main | Second Other");
    const struct
    {
        const char *what;
        std::function<void()> turn;
        int done;          // the steps to undo after it, past the set-up's
        QString standing;  // the project as it leaves it
    } turns[] = {
        {"Ctrl+Y in the cell redoes the rename", [&] { mouse->keys({QStringLiteral("ctrl+y")}); EXPECT_TRUE(userDone()); }, 1, renamed},
        {"Edit > Undo takes it back", [&] { fromEditMenu("actionUndo"); }, 0, QStringLiteral("HMI_T1, 10 elements, Start Main | Second Other")},
        {"the tool bar's Redo redoes it", [&] { fromToolBar("hmiProjectRedo"); }, 1, renamed},
        {"Edit > Redo redoes the Ctrl+D", [&] { fromEditMenu("actionRedo"); }, 2, duplicated},
        {"the tool bar's Undo takes it back", [&] { fromToolBar("hmiProjectUndo"); }, 1, renamed},
        {"Ctrl+Y in the cell redoes it again", [&] { mouse->keys({QStringLiteral("ctrl+y")}); EXPECT_TRUE(userDone()); }, 2, duplicated},
    };
    for (const auto &turn : turns) {
        ASSERT_EQ(typedIntoCell({"p", "u", "m", "p"}), QStringLiteral("pump")) << turn.what;
        saveScreenshot(window, QStringLiteral("hmi-navigation-cell-unfinished.png"));
        turn.turn();
        EXPECT_EQ(frame->store.undoCount(), steps + turn.done) << turn.what;
        EXPECT_EQ(frame->store.redoCount(), 2 - turn.done) << turn.what << ": no undone step lost";
        EXPECT_EQ(stand(), turn.standing) << turn.what;
        EXPECT_EQ(editorText(), QStringLiteral("no editor")) << turn.what << ": the typed text set aside";
        EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Start")) << turn.what;
        // Leaving the page writes nothing of the set-aside text.
        keysIn(main, QStringLiteral("Escape"));
        EXPECT_EQ(frame->store.undoCount(), steps + turn.done) << turn.what << ": after the cell's page was left";
        window.activateFrame(frame);
        ASSERT_TRUE(bringWindowToFront());
    }
    // Ctrl+Z in the cell is the field's own undo: the history stays, and leaving the cell writes nothing.
    fromToolBar("hmiProjectUndo");
    ASSERT_EQ(stand(), renamed);
    // The turn showed the screen it changed.
    window.activateFrame(frame);
    ASSERT_TRUE(bringWindowToFront());
    EXPECT_EQ(typedIntoCell({"p", "u", "m", "p", "ctrl+z"}), QStringLiteral("Start"));
    EXPECT_EQ(frame->store.undoCount(), steps + 1);
    keysIn(main, QStringLiteral("Escape"));
    EXPECT_EQ(frame->store.undoCount(), steps + 1);
    EXPECT_EQ(frame->store.redoCount(), 1) << "the Ctrl+D still to redo";
    // The Edit menu closed by Escape leaves the keyboard with the menu bar and the cell's text unwritten; Escape gives
    // the cell the keyboard again, and Escape there drops the text.
    window.activateFrame(frame);
    ASSERT_TRUE(bringWindowToFront());
    ASSERT_EQ(typedIntoCell({"p", "u", "m", "p"}), QStringLiteral("pump"));
    fromEditMenu(nullptr);
    EXPECT_EQ(editorText(), QStringLiteral("pump")) << "the menu closed by Escape";
    EXPECT_EQ(frame->store.undoCount(), steps + 1) << "the menu closed by Escape";
    for (const char *after : {"the menu bar's Escape", "the cell's Escape"}) {
        mouse->key(QStringLiteral("Escape"));
        EXPECT_TRUE(userDone());
        EXPECT_EQ(frame->store.undoCount(), steps + 1) << after;
        EXPECT_EQ(frame->store.redoCount(), 1) << after;
    }
    EXPECT_EQ(editorText(), QStringLiteral("no editor"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("Start"));

    const QString hmi = box.filePath(folder) + QStringLiteral("/PLC_0/HMI/");
    const auto savedStand = [&] {
        const auto json = [&](const QString &file) {
            QFile saved(hmi + file);
            return saved.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(saved.readAll()).object() : QJsonObject();
        };
        QStringList items;
        for (const QJsonValue item : json(QStringLiteral("nav.json")).value(QLatin1String("items")).toArray())
            items << item.toObject().value(QLatin1String("label")).toString() + QLatin1Char(' ')
                         + item.toObject().value(QLatin1String("screenId")).toString();
        QFile tags(hmi + QStringLiteral("tags.json"));
        const QString tagId = tags.open(QIODevice::ReadOnly) && tags.readAll().contains("\"HMI_t1\"") ? QStringLiteral("HMI_t1")
                                                                                                       : QStringLiteral("no HMI_t1");
        return QStringLiteral("%1, %2 elements, %3")
            .arg(tagId)
            .arg(json(QStringLiteral("screens/Main.json")).value(QLatin1String("elements")).toArray().size())
            .arg(items.join(QStringLiteral(" | ")));
    };
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedStand(), renamed) << "the saved files";
    // A label the user finishes is a step of its own and saved.
    window.activateFrame(frame);
    ASSERT_TRUE(bringWindowToFront());
    typedIntoCell({"p", "u", "m", "p", "Return"});
    EXPECT_EQ(frame->store.undoCount(), steps + 2);
    saveScreenshot(window, QStringLiteral("hmi-navigation-cell-finished.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(savedStand(), QStringLiteral("HMI_t1, 10 elements, pump Main | Second Other")) << "the saved files";
    EXPECT_TRUE(window.closeProject(false));
}

// A label typed through the keys into the Navigation page's cell of a screen not ticked "In menu" and finished by
// Return or by a click on another cell is refused with the reason: nav.json keeps a label only with its item in the
// menu. The row shows the screen's name again and no step is made. Ticked by Space, the row takes the label typed
// then, and Ctrl+S saves it.
TEST_F(HmiHistoryKeysAtADesktop, ALabelTypedForAScreenOutOfTheMenuIsRefusedWithTheReasonAndTakenOnceTicked)
{
    const QString folder = QStringLiteral("NavOutOfMenu");
    HmiScreenEditor *main = mainPageOfANewProject(folder, QStringLiteral("HMI_T1"), 0);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    ASSERT_TRUE(pageOfANumericAndLabels(frame, QStringLiteral("Other"), QStringLiteral("HMI_T1"), 0));
    HmiNav nav;
    nav.items = {{QStringLiteral("Start"), QStringLiteral("Main")}};
    ASSERT_EQ(HmiScreenCommands(frame->store).setNavigation(nav), QString());
    const int steps = frame->store.undoCount();

    QTableWidget *table = shownNavigationPage(frame);
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->item(1, 1)->text(), QStringLiteral("Other"));
    ASSERT_EQ(table->item(1, 0)->checkState(), Qt::Unchecked);
    const QString shown = table->item(1, 2)->text();
    const auto navItems = [&] {
        QStringList items;
        for (const HmiNavItem &item : frame->store.nav().items)
            items << item.label + QLatin1Char(' ') + item.screenId;
        return items.join(QStringLiteral(" | "));
    };
    const struct
    {
        const char *what;
        std::function<void()> finish;
    } finishes[] = {
        {"Return", [&] { mouse->key(QStringLiteral("Return")); }},
        {"a click on another cell", [&] { mouse->clickOn(table->viewport(), table->visualRect(table->model()->index(0, 1)).center()); }},
    };
    for (const auto &finish : finishes) {
        SCOPED_TRACE(finish.what);
        ASSERT_TRUE(openedCellEditor(table, 1, 2));
        mouse->keys({"P", "u", "m", "p", "s"});
        EXPECT_TRUE(userDone());
        ModalAnswerer refusal([](QWidget *box) {
            saveScreenshot(*box, QStringLiteral("hmi-navigation-label-out-of-menu-refused.png"));
            answerWith(QDialogButtonBox::Ok)(box);
        });
        finish.finish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refusal.texts.isEmpty(); }, 20000)) << "the refusal";
        EXPECT_TRUE(userDone());
        EXPECT_EQ(refusal.texts, QStringList{outOfMenuRefusal(QStringLiteral("Other"))});
        EXPECT_EQ(frame->store.undoCount(), steps);
        EXPECT_EQ(navItems(), QStringLiteral("Start Main"));
        EXPECT_EQ(table->item(1, 0)->checkState(), Qt::Unchecked);
        EXPECT_EQ(table->item(1, 2)->text(), shown) << "the row shows the screen's name again";
    }
    saveScreenshot(window, QStringLiteral("hmi-navigation-label-out-of-menu.png"));

    // Ticked by Space on its check cell, the row's label typed then is the item's. Left and Space go in one xdotool
    // run: two runs started together may reach the X server either way round.
    const QModelIndex screenCell = table->model()->index(1, 1);
    mouse->clickOn(table->viewport(), table->visualRect(screenCell).center());
    EXPECT_TRUE(userDone());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QApplication::activeModalWidget() && table->hasFocus() && table->currentIndex() == screenCell; },
        20000))
        << "the table focused on the clicked cell";
    mouse->keys({"Left", "space"});
    EXPECT_TRUE(userDone());
    ASSERT_EQ(table->item(1, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(navItems(), QStringLiteral("Start Main | ") + shown + QStringLiteral(" Other"));
    ASSERT_TRUE(openedCellEditor(table, 1, 2));
    mouse->keys({"ctrl+a", "P", "u", "m", "p", "s", "Return"});
    EXPECT_TRUE(userDone());
    EXPECT_EQ(navItems(), QStringLiteral("Start Main | Pumps Other"));
    EXPECT_EQ(frame->store.undoCount(), steps + 2);
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    QFile saved(box.filePath(folder) + QStringLiteral("/PLC_0/HMI/nav.json"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(saved.readAll()).object().value(QLatin1String("items")).toArray(),
              (QJsonArray{QJsonObject{{"label", "Start"}, {"screenId", "Main"}},
                          QJsonObject{{"label", "Pumps"}, {"screenId", "Other"}}}));
    EXPECT_TRUE(window.closeProject(false));
}

// Forty arrow keys typed through the X server on a page of 2,000 elements, all selected by Ctrl+A, under a history
// bound of 3 MiB (about fourteen copies of the page's elements): every key's step stays, and forty Ctrl+Z give back,
// key by key, the page as the keys left it before each (the page's elements moved by the offsets typed so far, an
// oracle of its own), forty Ctrl+Y the same forward; the canvas draws each element where the project holds it.
TEST_F(HmiHistoryKeysAtADesktop, FortyArrowKeysOnALargeSelectionKeepEveryStepAndEachCtrlZTakesOne)
{
    struct BoundHeld
    {
        const qint64 kept = HmiProjectStore::historyBound();
        ~BoundHeld() { HmiProjectStore::setHistoryBound(kept); }
    } bound;
    HmiProjectStore::setHistoryBound(3 * 1024 * 1024);
    HmiScreenEditor *main = mainPageOfANewProject(QStringLiteral("ArrowKeys"), QStringLiteral("HMI_T1"), 1999);
    ASSERT_TRUE(main);
    HmiManagerFrame *frame = main->frame();
    const HmiDocument start = frame->store.documents().value(QStringLiteral("Main"));
    keysIn(main, QStringLiteral("ctrl+a"));
    ASSERT_EQ(main->canvasView()->selectedIds().size(), 2000);
    const int steps = frame->store.undoCount();
    const struct
    {
        const char *key;
        QPoint offset;
    } arrows[] = {{"Right", {1, 0}}, {"Down", {0, 1}}, {"shift+Right", {8, 0}}, {"Left", {-1, 0}}, {"Up", {0, -1}}};
    QStringList typed;
    QVector<QPoint> offsets{{0, 0}};
    for (int key = 0; key < 40; ++key) {
        typed << QString::fromLatin1(arrows[key % 5].key);
        offsets << offsets.last() + arrows[key % 5].offset;
    }
    mouse->keys(typed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->store.undoCount() == steps + 40; }, 20000))
        << frame->store.undoCount() - steps << " steps of 40 kept";
    // The page as the project holds it against the start moved by an offset, and the canvas against the project.
    const auto standsAt = [&](const QPoint &offset) {
        HmiDocument expected = start;
        for (HmiElement &element : expected.elements) {
            element.x += offset.x();
            element.y += offset.y();
        }
        const HmiDocument held = frame->store.documents().value(QStringLiteral("Main"));
        if (held.toJson() != expected.toJson())
            return QStringLiteral("the project holds another page");
        for (const HmiElement &element : held.elements) {
            const HmiGraphicsItem *item = main->canvasView()->itemById(element.id);
            if (!item || item->pos() != QPointF(element.x, element.y))
                return QStringLiteral("%1 drawn elsewhere").arg(element.id);
        }
        return QString();
    };
    ASSERT_EQ(standsAt(offsets.last()), QString());
    for (int depth = 39; depth >= 0; --depth) {
        keysIn(main, QStringLiteral("ctrl+z"));
        ASSERT_EQ(frame->store.undoCount(), steps + depth);
        ASSERT_EQ(standsAt(offsets.at(depth)), QString()) << "undone to " << depth;
    }
    for (int depth = 1; depth <= 40; ++depth) {
        keysIn(main, QStringLiteral("ctrl+y"));
        ASSERT_EQ(frame->store.undoCount(), steps + depth);
        ASSERT_EQ(standsAt(offsets.at(depth)), QString()) << "redone to " << depth;
    }
    saveScreenshot(window, QStringLiteral("hmi-forty-arrow-keys.png"));
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_TRUE(window.closeProject(false));
}

namespace {

// What the user's walk expects of the project's history, kept apart from the designer: the steps to undo and to
// redo, each by its label, the project's written bytes at each depth of the history (empty where the set-up's
// steps went unrecorded), and the property row that holds text typed and not yet finished.
struct TurnModel
{
    QStringList done, undone;
    QVector<QByteArray> bytes;
    QPointer<QWidget> unfinished;
    // The screen whose Navigation label cell, out of the menu, holds that text: its finish is refused.
    QString outOfMenu;

    // A step made, the project written as it left it: nothing is left to redo.
    void step(const QString &label, const QByteArray &written)
    {
        done << label;
        undone.clear();
        bytes.resize(done.size());
        bytes.append(written);
    }
    // The bytes of the project at the history's place, empty when not recorded.
    QByteArray bytesNow() const { return bytes.value(done.size()); }
    // A history turn by any road but the row's own keys: the unfinished text is set aside, never written.
    void turn(bool back)
    {
        QStringList &from = back ? done : undone;
        if (from.isEmpty())
            return;
        unfinished = nullptr;
        (back ? undone : done) << from.takeLast();
    }
};

} // namespace

// Generated walks through the real window: the designer's steps (moves, select all and delete, Ctrl+D, copy and
// paste, a tag's rename with its uses, the store's table commands, which no screen need show) mixed with text typed
// into a screen's or an element's property row or a Navigation page's label cell and left unfinished, and history
// turns by every road a user has: Ctrl+Y and Ctrl+Z typed in the row, the Edit menu's Undo and Redo, the tool bar
// buttons of the editor or the HMI frame in front (which take no focus), and the keys of another editor's canvas. No
// turn writes a step, each takes the step the model names, and the text the row held is set aside. Leaving a row
// finishes its text as one step, as Return does; Escape in the Edit menu leaves the keyboard with the menu bar and
// the row's text unfinished until the focus goes on.
// QUORVANTIS_TURN_WALKS=<first>:<count> runs other seeds.
class HmiHistoryTurnWalks : public HmiHistoryKeysAtADesktop
{
protected:
    void walk(quint32 seed, int actions)
    {
        QRandomGenerator random(seed);
        PLC_Project *plc = showWithNewPlc(window, QStringLiteral("Walk%1").arg(seed));
        ASSERT_TRUE(plc);
        frame = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
        ASSERT_TRUE(frame);
        holdOneTag(frame, QStringLiteral("HMI_T1"));
        for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Other")})
            ASSERT_TRUE(pageOfANumericAndLabels(frame, id, QStringLiteral("HMI_T1"), 3));
        // The navigation lists both pages, so that a label typed into its table is a step once finished.
        HmiNav nav;
        nav.items = {{QStringLiteral("Start"), QStringLiteral("Main")}, {QStringLiteral("Second"), QStringLiteral("Other")}};
        ASSERT_EQ(HmiScreenCommands(frame->store).setNavigation(nav), QString());
        // Each page runs one script twice on its open, Main twice in a row and Other around its close's: lists whose
        // rows alike at the head and at the end meet at a row's removal or copy.
        for (const QString &id : {QStringLiteral("Main"), QStringLiteral("Other")}) {
            frame->openEditors().value(id)->editDocument(QStringLiteral("Scripts"), [&id](HmiDocument &document) {
                HmiScript opened;
                opened.id = opened.event = QStringLiteral("onOpen");
                opened.source = QStringLiteral("let n = 0;");
                HmiScript closed = opened;
                closed.id = closed.event = QStringLiteral("onClose");
                document.scripts = id == QLatin1String("Main") ? QVector<HmiScript>{opened, opened}
                                                               : QVector<HmiScript>{opened, closed, opened};
            });
        }
        model = TurnModel();
        for (int i = 0; i < frame->store.undoCount(); ++i)
            model.done << QString();
        model.bytes = QVector<QByteArray>(model.done.size());
        model.bytes.append(hmiWrittenProject(frame->store));
        QStringList trail;
        for (int action = 0; action < actions && !HasFailure(); ++action) {
            const QString what = oneAction(random, action);
            trail << what;
            SCOPED_TRACE(QStringLiteral("seed %1: %2").arg(seed).arg(trail.join(QStringLiteral(" | "))).toStdString());
            expectAsModelled(what);
        }
        SCOPED_TRACE(QStringLiteral("seed %1: %2").arg(seed).arg(trail.join(QStringLiteral(" | "))).toStdString());
        if (!HasFailure()) {
            leaveRowFor(anyEditor(random));
            expectAsModelled(QStringLiteral("the row left at the end"));
        }
        EXPECT_TRUE(window.closeProject(false));
    }

private:
    enum Road {
        Move, DeleteAll, Duplicate, CopyPaste, TagRename, StoreCommand, TypeIntoRow, FinishRow, CtrlYInRow,
        CtrlZInRow, MenuUndo, MenuRedo, ButtonUndo, ButtonRedo, CanvasUndo, CanvasRedo, ScriptsWrite, ScriptRow,
        RoadCount
    };

    QString oneAction(QRandomGenerator &random, int n)
    {
        HmiScreenEditor *editor = anyEditor(random);
        if (!editor)
            return QStringLiteral("no editor");
        const QString screen = editor->currentDocument().screenId;
        const Road road = drawnRoad(random, model.unfinished);
        switch (road) {
        case Move: {
            const QStringList ids = elementIds(editor);
            if (ids.isEmpty())
                return QStringLiteral("no move");
            leaveRowFor(editor);
            const int before = frame->store.undoCount();
            inCanvas(editor, {ids.at(random.bounded(ids.size()))}, {QStringLiteral("Right")});
            return stepTaken(QStringLiteral("Right in ") + screen, before);
        }
        case DeleteAll:
        case Duplicate:
        case CopyPaste: {
            if (elementIds(editor).isEmpty())
                return QStringLiteral("no elements");
            leaveRowFor(editor);
            const int before = frame->store.undoCount();
            const QStringList keys = random.bounded(3) == 0 ? QStringList{QStringLiteral("ctrl+a"), QStringLiteral("Delete")}
                                     : random.bounded(2) ? QStringList{QStringLiteral("ctrl+a"), QStringLiteral("ctrl+d")}
                                                         : QStringList{QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"), QStringLiteral("ctrl+v")};
            // A paste of elements bound to tags the project no longer has (after a tags import) tells so once pasted.
            ModalAnswerer notes;
            inCanvas(editor, {}, keys);
            for (const QString &note : qAsConst(notes.texts))
                EXPECT_TRUE(note.startsWith(QLatin1String("Paste|"))) << note.toStdString();
            return stepTaken(keys.join(QLatin1Char(' ')) + QStringLiteral(" in ") + screen, before);
        }
        case TagRename: {
            // The store's table commands may have taken every tag away.
            if (frame->store.tags().isEmpty())
                return QStringLiteral("no tag to rename");
            leaveRowFor(editor);
            const int row = frame->store.undoCount();
            const QString id = QStringLiteral("HMI_R%1").arg(n);
            {
                ModalAnswerer answerer(renameTagWithItsUses(id));
                EXPECT_TRUE(frame->editTagById(frame->store.tags().first().id));
            }
            bringWindowToFront();
            return stepTaken(QStringLiteral("rename tag to ") + id, row);
        }
        case StoreCommand:
        case ScriptsWrite: {
            // Any of the table's commands, or the assistant's write of a screen's scripts, rows that may be alike.
            const HmiProjectCommand *scripts = hmiProjectCommandNamed(QStringLiteral("screen scripts"));
            EXPECT_NE(scripts, nullptr);
            const HmiProjectCommand &command = road == ScriptsWrite && scripts ? *scripts : hmiDrawn(hmiProjectCommands(), random);
            const std::optional<HmiCommandUse> use = command.sample(frame->store, random);
            if (!use)
                return QStringLiteral("no use of ") + command.name();
            // The user goes to the page or dialog whose command it is.
            leaveRowFor(editor);
            const int row = frame->store.undoCount();
            ModalAnswerer boxes;
            const QString refusal = use->run(frame->store);
            QTest::qWait(100);
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            return stepTaken(QStringLiteral("%1 (%2)%3").arg(use->what, command.name(), refusal.isEmpty() ? QString() : QStringLiteral(": refused")), row);
        }
        case TypeIntoRow: {
            // The screen's Description; an element's Description, X (a spin box) and a label's Text (many lines);
            // a Menu label cell of the Navigation page.
            static const char *const rows[] = {"screen_description", "elem_description", "geo_x", "prop_text", nullptr};
            const char *drawn = rows[random.bounded(5)];
            if (!drawn)
                return typedIntoNavCell(random, n, editor);
            const QString name = QString::fromLatin1(drawn);
            const QStringList ids = elementIds(editor);
            const bool ofScreen = name.startsWith(QLatin1String("screen_"));
            if (!ofScreen && ids.isEmpty())
                return QStringLiteral("no element for ") + name;
            const QString element = ofScreen ? QString() : ids.at(random.bounded(ids.size()));
            // Another row or another selection finishes the text the last row held.
            if (model.unfinished)
                leaveRowFor(editor);
            window.activateFrame(editor);
            bringWindowToFront();
            editor->canvasView()->selectIds(ofScreen ? QStringList() : QStringList{element});
            QTest::qWait(100);
            QTreeWidget *tree = editor->propertyTree();
            auto *row = tree->findChild<QWidget *>(name);
            if (!row)
                return QStringLiteral("no %1 row in %2").arg(name, ofScreen ? screen : element);
            scrollTo(tree, row);
            mouse->clickOn(row);
            EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && holdsTheFocus(row); }, 20000)) << "the row's click";
            shownBeforeTyping = rowText(row);
            const QString word = qobject_cast<QSpinBox *>(row) ? QString::number(100 + n) : QStringLiteral("w%1").arg(n);
            QStringList keys;
            if (qobject_cast<QSpinBox *>(row))
                keys << QStringLiteral("ctrl+a");
            for (const QChar c : word)
                keys << QString(c);
            typeKeys(keys);
            model.unfinished = row;
            model.outOfMenu.clear();
            return QStringLiteral("'%1' typed into %2 of %3").arg(word, name, ofScreen ? screen : element);
        }
        case FinishRow: {
            // Return in a many-line row is a new line.
            if (!model.unfinished || qobject_cast<QPlainTextEdit *>(model.unfinished))
                return QStringLiteral("no row to finish");
            // Return at the menu bar holding the keyboard opens its menu.
            if (!holdsTheFocus(model.unfinished))
                return QStringLiteral("the row lost its focus");
            const int before = frame->store.undoCount();
            finishRowBy([&] { typeKeys({QStringLiteral("Return")}); });
            return stepTaken(QStringLiteral("Return in the row"), before);
        }
        case CtrlYInRow:
        case CtrlZInRow: {
            const bool back = random.bounded(2) == 0;
            if (!model.unfinished) {
                inCanvas(editor, {}, {back ? QStringLiteral("ctrl+z") : QStringLiteral("ctrl+y")});
                model.turn(back);
                return QStringLiteral("%1 in %2's canvas").arg(back ? "Ctrl+Z" : "Ctrl+Y", screen);
            }
            if (!holdsTheFocus(model.unfinished))
                return QStringLiteral("the row lost its focus");
            if (back) {
                // The field's own undo: the history stays as it was. Back at what the row showed, its finish writes
                // nothing and asks nothing, but it stays the row the next road leaves: a spin box's field still
                // counts itself edited after that undo.
                typeKeys({QStringLiteral("ctrl+z")});
                if (rowText(model.unfinished) == shownBeforeTyping)
                    model.outOfMenu.clear();
                return QStringLiteral("Ctrl+Z in the row");
            }
            typeKeys({QStringLiteral("ctrl+y")});
            model.turn(false);
            return QStringLiteral("Ctrl+Y in the row");
        }
        case MenuUndo:
        case MenuRedo:
            // The menu's entries name the history of the designer's frame in front.
            if (!designerInFront()) {
                leaveRowFor(editor);
                window.activateFrame(editor);
            }
            return fromEditMenu(random.bounded(2) == 0);
        case ButtonUndo:
        case ButtonRedo:
            if (!designerInFront()) {
                leaveRowFor(editor);
                window.activateFrame(editor);
            }
            return fromToolButton(random.bounded(2) == 0);
        case CanvasUndo:
        case CanvasRedo: {
            const bool back = random.bounded(2) == 0;
            leaveRowFor(editor);
            inCanvas(editor, {}, {back ? QStringLiteral("ctrl+z") : QStringLiteral("ctrl+y")});
            model.turn(back);
            return QStringLiteral("%1 in %2's canvas").arg(back ? "Ctrl+Z" : "Ctrl+Y", screen);
        }
        case ScriptRow: {
            // The event's row of the screen set to "(none)" in its list: the screen's first script of it goes.
            const QVector<HmiScript> scripts = editor->currentDocument().scripts;
            const QString event = scripts.isEmpty() ? QStringLiteral("onOpen") : scripts.at(random.bounded(scripts.size())).event;
            leaveRowFor(editor);
            window.activateFrame(editor);
            bringWindowToFront();
            editor->canvasView()->selectIds({});
            QTest::qWait(100);
            auto *row = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("screen_scriptid_") + event);
            if (!row || row->findText(QStringLiteral("(none)")) != 0)
                return QStringLiteral("no %1 row in %2").arg(event, screen);
            scrollTo(editor->propertyTree(), row);
            const int before = frame->store.undoCount();
            mouse->clickOn(row);
            EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && row->view()->isVisible(); }, 20000)) << "the list";
            typeKeys({QStringLiteral("Home"), QStringLiteral("Return")});
            EXPECT_TRUE(QTest::qWaitFor([&] { return !row->view()->isVisible(); }, 20000)) << "the list closed";
            return stepTaken(QStringLiteral("%1 of %2 set to (none)").arg(event, screen), before);
        }
        case RoadCount:
            break;
        }
        return QString();
    }

    // The Navigation page shown by a click on its tab, a drawn row's Menu label cell clicked and opened by F2, and a
    // word typed into its editor.
    QString typedIntoNavCell(QRandomGenerator &random, int n, HmiScreenEditor *editor)
    {
        if (model.unfinished)
            leaveRowFor(editor);
        window.activateFrame(frame);
        bringWindowToFront();
        QTabBar *pages = frame->pageTabs()->tabBar();
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->tabData(i).toString() == QLatin1String("nav") && pages->currentIndex() != i) {
                mouse->clickOn(pages, pages->tabRect(i).center());
                EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && pages->currentIndex() == i; }, 20000)) << "the page's tab";
            }
        }
        QTableWidget *table = frame->navTable;
        if (!table->isVisible() || table->rowCount() == 0)
            return QStringLiteral("no navigation row");
        const int row = random.bounded(table->rowCount());
        shownBeforeTyping = table->item(row, 2)->text();
        if (!openedCellEditor(table, row, 2))
            return QStringLiteral("no editor of the navigation label of ") + table->item(row, 1)->text();
        const QString word = QStringLiteral("w%1").arg(n);
        QStringList keys;
        for (const QChar c : word)
            keys << QString(c);
        typeKeys(keys);
        auto *cell = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QWidget *focus = QApplication::focusWidget();
        EXPECT_TRUE(cell && table->isAncestorOf(cell) && cell->text() == word)
            << "the cell's editor; the focus is on " << (focus ? focus->metaObject()->className() : "nothing") << " '"
            << rowText(focus).toStdString() << "'";
        model.unfinished = cell;
        model.outOfMenu = table->item(row, 0)->checkState() == Qt::Checked ? QString() : table->item(row, 1)->text();
        return QStringLiteral("'%1' typed into the navigation label of %2").arg(word, table->item(row, 1)->text());
    }

    // Text typed into a row and turns come oftener than steps, and while a row holds text a turn comes oftenest:
    // the walk is about what meets them.
    static Road drawnRoad(QRandomGenerator &random, bool rowHoldsText)
    {
        static const int idle[RoadCount] = {1, 1, 1, 1, 1, 2, 5, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2};
        static const int typed[RoadCount] = {1, 1, 1, 1, 1, 1, 1, 1, 4, 2, 3, 3, 3, 3, 1, 1, 1, 1};
        const int *weights = rowHoldsText ? typed : idle;
        int drawn = random.bounded(std::accumulate(weights, weights + RoadCount, 0));
        int road = 0;
        while (drawn >= weights[road])
            drawn -= weights[road++];
        return Road(road);
    }

    // The editor of a screen the project lists, drawn.
    HmiScreenEditor *anyEditor(QRandomGenerator &random) const
    {
        const QList<HmiScreenEditor *> editors = frame->openEditors().values();
        if (editors.isEmpty())
            return nullptr;
        QList<HmiScreenEditor *> sorted = editors;
        std::sort(sorted.begin(), sorted.end(), [](HmiScreenEditor *a, HmiScreenEditor *b) {
            return a->currentDocument().screenId < b->currentDocument().screenId;
        });
        return sorted.at(random.bounded(sorted.size()));
    }

    static QStringList elementIds(const HmiScreenEditor *editor)
    {
        QStringList ids;
        for (const HmiElement &element : editor->currentDocument().elements)
            ids << element.id;
        return ids;
    }

    // Whether the field holds text typed and not taken by the project or set aside.
    static bool holdsTypedText(QWidget *field)
    {
        if (auto *text = qobject_cast<QPlainTextEdit *>(field))
            return text->document()->isModified();
        auto *line = qobject_cast<QLineEdit *>(field);
        if (qobject_cast<QAbstractSpinBox *>(field))
            line = field->findChild<QLineEdit *>();
        return line && line->isModified();
    }

    void typeKeys(const QStringList &keys)
    {
        mouse->keys(keys);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(200);
    }

    // The keys pressed in the editor's canvas, that editor in front with the focus, the given elements selected
    // (none: as the canvas stands).
    void inCanvas(HmiScreenEditor *editor, const QStringList &selected, const QStringList &keys)
    {
        window.activateFrame(editor);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editor->canvasView()->isVisible(); }, 5000));
        EXPECT_TRUE(bringWindowToFront());
        editor->canvasView()->setFocus(Qt::OtherFocusReason);
        if (!selected.isEmpty())
            editor->canvasView()->selectIds(selected);
        typeKeys(keys);
    }

    // The user leaves the unfinished row for the editor's canvas: the text is finished there, one step.
    void leaveRowFor(HmiScreenEditor *editor)
    {
        if (!model.unfinished)
            return;
        const int before = frame->store.undoCount();
        const QPointer<QWidget> row = model.unfinished;
        finishRowBy([&] {
            window.activateFrame(editor);
            EXPECT_TRUE(bringWindowToFront());
            editor->canvasView()->setFocus(Qt::OtherFocusReason);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !holdsTheFocus(row); }, 5000)) << "the row left";
            QTest::qWait(100);
        });
        stepTaken(QStringLiteral("the row left"), before);
    }

    // The unfinished row's text finished by the user's keys or clicks; a Navigation label typed for a screen out of
    // the menu is refused with the reason, as nav.json keeps no label for it.
    void finishRowBy(const std::function<void()> &finish)
    {
        model.unfinished = nullptr;
        const QString outOfMenu = std::exchange(model.outOfMenu, QString());
        if (outOfMenu.isEmpty()) {
            finish();
            return;
        }
        ModalAnswerer refusal;
        finish();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !refusal.texts.isEmpty(); }, 20000)) << "the label out of the menu refused";
        EXPECT_EQ(refusal.texts, QStringList{outOfMenuRefusal(outOfMenu)});
    }

    // A step the store made since `before` (none when refused or nothing changed) joins the model.
    QString stepTaken(const QString &what, int before)
    {
        const int made = frame->store.undoCount() - before;
        EXPECT_LE(made, 1) << what.toStdString() << ": one step at most";
        if (made == 1)
            model.step(frame->store.undoText(), hmiWrittenProject(frame->store));
        return what;
    }

    QString fromEditMenu(bool back)
    {
        auto *entry = window.findChild<QAction *>(back ? QStringLiteral("actionUndo") : QStringLiteral("actionRedo"));
        QMenu *menu = window.findChild<QMenu *>(QStringLiteral("menuEdit"));
        if (!entry || !menu)
            return QStringLiteral("no Edit menu");
        QMenuBar *bar = window.menuBar();
        mouse->clickOn(bar, menuTitlePoint(bar, menu, ++menuOpened));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && menu->isVisible(); }, 20000)) << "the Edit menu";
        const QStringList &from = back ? model.done : model.undone;
        EXPECT_EQ(entry->isEnabled(), !from.isEmpty()) << "the menu's entry";
        if (!from.isEmpty() && !from.last().isEmpty()) {
            EXPECT_EQ(entry->text(), (back ? QStringLiteral("Undo %1") : QStringLiteral("Redo %1")).arg(from.last()));
        }
        const bool enabled = entry->isEnabled();
        const int before = frame->store.undoCount();
        const bool rowHeldText = model.unfinished;
        if (enabled)
            mouse->clickOn(menu, menu->actionGeometry(entry).center());
        else
            mouse->key(QStringLiteral("Escape"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle() && !menu->isVisible(); }, 20000));
        QTest::qWait(200);
        const QString what = back ? QStringLiteral("Edit > Undo") : QStringLiteral("Edit > Redo");
        if (enabled) {
            model.turn(back);
            return what;
        }
        // Escape leaves the keyboard with the menu bar, which is no leaving of the row: its text waits, unwritten.
        if (rowHeldText) {
            EXPECT_EQ(frame->store.undoCount(), before) << what.toStdString() << ": Escape wrote the row's text";
        }
        return what + QStringLiteral(" (disabled: Escape)");
    }

    bool designerInFront() const
    {
        return window.currentFrame() == frame || qobject_cast<HmiScreenEditor *>(window.currentFrame());
    }

    QString fromToolButton(bool back)
    {
        if (!designerInFront())
            return QStringLiteral("no designer's frame in front");
        // The editor's own pair, or the HMI frame's.
        auto *editor = qobject_cast<HmiScreenEditor *>(window.currentFrame());
        const QString name = QLatin1String(editor ? "hmiEditor" : "hmiProject") + QLatin1String(back ? "Undo" : "Redo");
        auto *action = window.currentFrame()->findChild<QAction *>(name);
        QWidget *button = nullptr;
        for (QToolBar *bar : window.findChildren<QToolBar *>()) {
            QWidget *shown = action && bar->isVisible() ? bar->widgetForAction(action) : nullptr;
            button = shown && shown->isVisible() ? shown : button;
        }
        if (!button)
            return QStringLiteral("no tool button");
        EXPECT_EQ(button->focusPolicy() & Qt::ClickFocus, 0) << "a tool button takes no focus";
        mouse->clickOn(button);
        EXPECT_TRUE(QTest::qWaitFor([&] { return mouse->idle(); }, 20000));
        QTest::qWait(200);
        model.turn(back);
        return QStringLiteral("the tool bar's %1 in %2").arg(back ? "Undo" : "Redo", editor ? editor->currentDocument().screenId : QStringLiteral("the HMI frame"));
    }

    void expectAsModelled(const QString &what)
    {
        const std::string said = what.toStdString();
        EXPECT_EQ(frame->store.undoCount(), model.done.size()) << said << ": the steps to undo";
        EXPECT_EQ(frame->store.redoCount(), model.undone.size()) << said << ": the steps to redo";
        // The set-up's steps go unnamed.
        if (!model.done.isEmpty() && !model.done.last().isEmpty() && frame->store.canUndo()) {
            EXPECT_EQ(frame->store.undoText(), model.done.last()) << said;
        }
        if (!model.undone.isEmpty() && !model.undone.last().isEmpty() && frame->store.canRedo()) {
            EXPECT_EQ(frame->store.redoText(), model.undone.last()) << said;
        }
        EXPECT_EQ(editorsApartFromProjectIn(frame), QString()) << said;
        EXPECT_EQ(navApartFromProject(), QString()) << said << ": the Navigation page";
        const QByteArray recorded = model.bytesNow();
        EXPECT_TRUE(recorded.isEmpty() || hmiWrittenProject(frame->store) == recorded) << said << ": the project's bytes";
        // After a turn the row shows the project again: nothing of the set-aside text is left to write.
        QWidget *focus = QApplication::focusWidget();
        if (focus && !holdsTheFocus(model.unfinished)) {
            EXPECT_FALSE(holdsTypedText(focus)) << said << ": " << focus->objectName().toStdString() << " holds '"
                                                << rowText(focus).toStdString() << "'";
        }
    }

    // Where the Navigation page's checked rows differ from the project's navigation items: a row names another
    // screen, or another label than the item's (an item without a label shows its screen's name or id).
    QString navApartFromProject() const
    {
        const QTableWidget *table = frame->navTable.built();
        if (!table)
            return QString();
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row) {
            if (table->item(row, 0)->checkState() == Qt::Checked)
                shown << table->item(row, 1)->text() + QLatin1Char('|') + table->item(row, 2)->text();
        }
        QStringList held;
        for (int i = 0; i < frame->store.nav().items.size(); ++i) {
            const HmiNavItem &item = frame->store.nav().items.at(i);
            const QString label = item.label.trimmed();
            const QString screen = item.screenId.trimmed();
            const QString row = shown.value(i);
            held << (label.isEmpty() && row.startsWith(screen + QLatin1Char('|')) ? row : screen + QLatin1Char('|') + label);
        }
        return shown == held ? QString()
                             : QStringLiteral("shows %1, holds %2").arg(shown.join(QLatin1Char(' ')), held.join(QLatin1Char(' ')));
    }

    HmiManagerFrame *frame = nullptr;
    TurnModel model;
    QString shownBeforeTyping;
    int menuOpened = 0;
};

TEST_F(HmiHistoryTurnWalks, NoTurnWritesAStepAndEachTakesTheStepTheModelNames)
{
    QVector<quint32> seeds = {100, 101, 106};
    const QStringList asked = qEnvironmentVariable("QUORVANTIS_TURN_WALKS").split(QLatin1Char(':'));
    if (asked.size() == 2) {
        seeds.clear();
        for (int i = 0; i < asked.at(1).toInt(); ++i)
            seeds << asked.at(0).toUInt() + quint32(i);
    }
    for (const quint32 seed : qAsConst(seeds)) {
        walk(seed, 16);
        if (HasFailure())
            break;
    }
}
