/*
 * Checks a screen editor from outside: a test makes one through the frame, drives it by method
 * calls or key and mouse events, and compares what it shows with what the project holds. An edit
 * travels from the editor into the store and the project's history, and from there back to the
 * canvas and the outline, so the tests read the result at several of these places. Tests that
 * count history steps note the count after the editor is made, because making a screen is itself a
 * step. Where work is queued or deletion deferred, the event loop is run before the state is read.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiOutlineList.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/model/HmiScreenWeigher.h>

#include <QAction>
#include <QJsonObject>
#include <QMap>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

#include <functional>
#include <random>
#include <TestScreenshots.h>


class HmiScreenEditorTest : public HmiDesignerFixture
{
};

TEST_F(HmiScreenEditorTest, ToolbarsAreHiddenTaggedAndListedInOrder)
{
    HmiScreenEditor *editor = editorWith({});
    const QList<QWidget *> bars = editor->toolBars();
    // The loop below would pass without checking anything on an empty list, so the count is
    // asserted first.
    ASSERT_EQ(bars.size(), 4);
    QStringList keys;
    for (QWidget *bar : bars) {
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(bar->property("hmiOwner").value<QObject *>(), editor);
        // Section 2 starts at the third dot-separated field, so a name of the form "x.y.edit"
        // gives "edit". A name with fewer than two dots gives an empty string and fails the
        // comparison of the list, which also fixes the order of the bars.
        keys.append(bar->objectName().section(QLatin1Char('.'), 2));
    }
    EXPECT_EQ(keys, QStringList({"edit", "align", "arrange", "view"}));
    EXPECT_FALSE(editor->storedAsWorkspaceFrame());
}

TEST_F(HmiScreenEditorTest, PagesTakeTheDeviceSizeAndPopupsKeepTheirOwn)
{
    // The device size is written into the store's content before the page is made, because the
    // size checked is the one a page takes over when it is created.
    hmiTestContent(frame()->store).runtime.deviceWidth = 1024;
    hmiTestContent(frame()->store).runtime.deviceHeight = 600;
    HmiScreenEditor *page = editorWith({});
    EXPECT_EQ(page->currentDocument().width, 1024);
    // The popup's 300 × 200 differs from the device's 1024 × 600 in both directions, so a popup
    // that took the device size would show up in the width checked below.
    HmiDocument popup = HmiDocument::makeEmpty(QStringLiteral("Ask"), 300, 200);
    popup.kind = QStringLiteral("popup");
    HmiScreenEditor *dialog = frame()->createScreenEditor(QStringLiteral("Ask"), popup, false);
    EXPECT_EQ(dialog->currentDocument().width, 300);
    // With false the path ends at the folder of the kind, dialogs for a popup, and leaves out the
    // screen's own name.
    EXPECT_EQ(dialog->fullPath(false), QStringLiteral("PLC_1/HMI/dialogs"));
}

TEST_F(HmiScreenEditorTest, StatusTextFollowsTheSelection)
{
    HmiElement lamp = testElement("lamp_1", "Lamp", 10, 20, 30, 40);
    // A fraction above one half tells cutting from rounding: the status text must say 45°, where
    // rounding would give 46°.
    lamp.props.insert(QStringLiteral("angle"), 45.9);
    HmiScreenEditor *editor = editorWith({lamp, testElement("lamp_2", "Lamp", 0, 0)});
    HmiCanvasView *canvas = editor->canvasView();
    // The zoom is part of all three texts, so it is fixed here and does not depend on the zoom the
    // editor opens with.
    canvas->setZoom(1.0);
    editor->updateStatus();
    // The lamps' missing "active" bindings are the screen's two warnings.
    const QString warned = QStringLiteral("  ·  2 warning(s)");
    EXPECT_EQ(editor->cursorPositionText(), QStringLiteral("Screen Main  800×480  Zoom 100%") + warned);
    // The text has three forms, by the number of selected elements: with none it describes the
    // screen, with one the element's id, type, place, size and angle, with several just their
    // count. The warnings follow in each form. The status is updated by hand after each selection,
    // so the check waits for no event.
    canvas->selectIds({"lamp_1"});
    editor->updateStatus();
    EXPECT_EQ(editor->cursorPositionText(), QStringLiteral("lamp_1 (Lamp)  10, 20  30 × 40  45°  Zoom 100%") + warned);
    canvas->selectIds({"lamp_1", "lamp_2"});
    editor->updateStatus();
    EXPECT_EQ(editor->cursorPositionText(), QStringLiteral("2 item(s) selected  Zoom 100%") + warned);
}

// Each edit is a step of the project's one history, the store holding the screen as the editor shows it; the
// editor's Undo takes the last step and the editor shows it at once, its selection kept.
TEST_F(HmiScreenEditorTest, EditsAreStepsOfTheProjectsHistoryAndTheirUndoIsShownAtOnce)
{
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0)});
    // The history already holds the making of the screen, so the edits are counted from here and
    // not from zero.
    const int steps = historyOf(editor).count();
    QSignalSpy changed(editor, &HmiScreenEditor::documentChanged);
    editor->canvasView()->selectIds({"a"});
    // Two equal nudges in a row must stay two steps and may not be merged: x goes from 0 to 8 to
    // 16, and one undo must come back to 8 and not to 0.
    editor->nudgeSelected(8, 0);
    editor->nudgeSelected(8, 0);
    EXPECT_EQ(historyOf(editor).count(), steps + 2);
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Move"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(frame()->store.documents().value("Main").elements.first().x, 16);
    // No event loop runs between the undo and the checks, so an editor that took the store's
    // screen by a queued call would fail here.
    historyOf(editor).undo();
    EXPECT_EQ(editor->currentDocument().elements.first().x, 8);
    EXPECT_EQ(frame()->store.documents().value("Main").elements.first().x, 8);
    EXPECT_EQ(editor->canvasView()->selectedIds(), QStringList({"a"}));
    historyOf(editor).redo();
    EXPECT_EQ(editor->currentDocument().elements.first().x, 16);
}

TEST_F(HmiScreenEditorTest, EveryStepOfALongSessionUndoesAndRedoesToItsOwnScreen)
{
    HmiElement text = testElement("t", "Label", 0, 100);
    text.props.insert("text", "A");
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0), testElement("b", "Lamp", 100, 0), text});
    const int steps = historyOf(editor).count();
    // The first entry is the screen before the first edit, so entry i is the screen after i edits.
    // Both loops below rely on this numbering.
    QList<QJsonObject> screens = {editor->currentDocument().toJson()};
    // Runs one edit and notes the screen it leaves. Events are processed first, so that work the
    // edit has queued is part of the noted screen and not of the next one. Each call must add
    // exactly one history step, which the assertion on the count checks.
    auto step = [&](const std::function<void()> &edit) {
        edit();
        QCoreApplication::processEvents();
        screens.append(editor->currentDocument().toJson());
    };
    editor->canvasView()->selectIds({"a"});
    step([&] { editor->nudgeSelected(8, 0); });
    step([&] { editor->nudgeSelected(0, 8); });
    // Selections are changed outside step(), since a selection is no edit: if it made a history
    // step, the count below would be too high.
    editor->canvasView()->selectIds({"a", "b"});
    step([&] { editor->alignSelected(0); });
    step([&] { editor->duplicateSelected(); });
    step([&] { editor->deleteItem(); });
    // Five edits give six noted screens, so the history must have grown by 6 - 1 = 5. The loops
    // pair one undo or redo with one screen and would compare the wrong ones if this did not hold.
    ASSERT_EQ(historyOf(editor).count(), steps + screens.size() - 1);
    // The last screen is the one shown now, so the undos start with the one before it: with six
    // screens i runs from 4 down to 0, which is five undos.
    for (int i = screens.size() - 2; i >= 0; --i) {
        historyOf(editor).undo();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->currentDocument().toJson(), screens.at(i)) << i;
    }
    // Redo starts at the first edit's result, since the undos have just arrived at entry 0. It
    // must pass through the same screens in the opposite order.
    for (int i = 1; i < screens.size(); ++i) {
        historyOf(editor).redo();
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->currentDocument().toJson(), screens.at(i)) << i;
    }
}

TEST_F(HmiScreenEditorTest, LockedElementsAreNotNudgedAndLeaveNoUndoStep)
{
    HmiElement locked = testElement("a", "Lamp", 0, 0);
    // The lock is a text property and is written in capitals here, so the reading of it must not
    // depend on case.
    locked.props.insert(QStringLiteral("locked"), QStringLiteral("TRUE"));
    HmiScreenEditor *editor = editorWith({locked});
    const int steps = historyOf(editor).count();
    QSignalSpy changed(editor, &HmiScreenEditor::documentChanged);
    editor->canvasView()->selectIds({"a"});
    // The key goes to the canvas instead of a call of nudgeSelected(), so the way from the key
    // press to the move is covered as well.
    QTest::keyClick(editor->canvasView(), Qt::Key_Right, Qt::ShiftModifier);
    // An edit that changes no element must leave no trace: neither a step, which would make an
    // Undo that does nothing visible, nor a signal that the document has changed.
    EXPECT_EQ(historyOf(editor).count(), steps);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(HmiScreenEditorTest, TemplatesAreDrawnOnlyWhenTheyResolveToATemplate)
{
    // The last argument makes Shell the project's default template. The page made next names no
    // template itself and therefore follows the default, which is why its canvas has a template
    // document at first.
    frame()->createTemplateScreen(QStringLiteral("Shell"), HmiDocument(), true);
    HmiScreenEditor *editor = editorWith({});
    EXPECT_NE(editor->canvasView()->templateDocument(), nullptr);
    // Three ways of having no template to draw: "none" opts out of the default, "Main" is a screen
    // but a page and not a template, and "Unknown" names no screen. In none of them may the canvas
    // fall back to the default template Shell.
    for (const QString &id : {QStringLiteral("none"), QStringLiteral("Main"), QStringLiteral("Unknown")}) {
        HmiDocument document = editor->currentDocument();
        document.templateScreenId = id;
        // The changed copy is put in through editDocument(), so the canvas learns of the new
        // template id as it would from a user's edit.
        editor->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = document; });
        EXPECT_EQ(editor->canvasView()->templateDocument(), nullptr) << id.toStdString();
    }
}

TEST_F(HmiScreenEditorTest, CursorGuideTogglesEveryEditorOfTheFrame)
{
    HmiScreenEditor *first = editorWith({});
    // The second editor exists before the toggle is changed, so the checks below see a change
    // passed on to an open editor and not a setting read when an editor is made.
    HmiScreenEditor *second = frame()->createScreenEditor(QStringLiteral("Other"), HmiDocument(), false);
    first->cursorGuideToggle()->setChecked(false);
    EXPECT_FALSE(second->cursorGuideToggle()->isChecked());
    EXPECT_FALSE(second->canvasView()->cursorGuideEnabled());
    EXPECT_FALSE(QSettings().value(QStringLiteral("hmi/editor/cursorGuide")).toBool());
}

TEST_F(HmiScreenEditorTest, PaletteFiltersAndDropsPlaceSnappedElements)
{
    HmiScreenEditor *editor = editorWith({});
    editor->paletteFilterEdit()->setText(QStringLiteral("lamp"));
    // Grids of the unfiltered palette that were handed to deleteLater() would still be children of
    // the host and be found by findChildren(). Sending the deferred deletions destroys them first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<QListWidget *> grids = editor->paletteWidgetHost()->findChildren<QListWidget *>();
    ASSERT_FALSE(grids.isEmpty());
    for (QListWidget *grid : grids) {
        for (int i = 0; i < grid->count(); ++i) {
            const QString type = grid->item(i)->data(Qt::UserRole).toString();
            const HmiComponentInfo *info = frame()->componentCatalog().find(type);
            ASSERT_NE(info, nullptr);
            // The filter looks at the display name, the type and the category name, so an entry
            // may stay in the palette through its category alone. The test joins the three texts
            // and ignores case.
            EXPECT_TRUE((info->displayName + ' ' + info->type + ' ' + info->categoryName).contains("lamp", Qt::CaseInsensitive));
        }
    }

    // Places snap to a grid of 8, halves going away from zero. The x of -4 is half a cell and
    // becomes -8, while 3.9 lies just under half and becomes 0; in the next drop 12 becomes 16 and
    // 20 becomes 24.
    editor->onDropped(QStringLiteral("Button"), QPointF(-4, 3.9));
    editor->onDropped(QStringLiteral("Button"), QPointF(12, 20));
    // The id is built from the type in small letters with the hyphen and the blank left out, then
    // a number: "My-Lamp 2" gives mylamp2_1. This keeps ids free of characters that a type name
    // may contain.
    editor->onDropped(QStringLiteral("My-Lamp 2"), QPointF(0, 0));
    const QVector<HmiElement> &elements = editor->currentDocument().elements;
    ASSERT_EQ(elements.size(), 3);
    EXPECT_EQ(elements.at(0).id, QStringLiteral("button_1"));
    EXPECT_EQ(elements.at(0).x, -8);
    EXPECT_EQ(elements.at(0).y, 0);
    // A dropped element lands on top of the stacking, so the first takes z 1 and the second z 2.
    EXPECT_EQ(elements.at(0).z, 1);
    EXPECT_EQ(elements.at(1).id, QStringLiteral("button_2"));
    EXPECT_EQ(elements.at(1).x, 16);
    EXPECT_EQ(elements.at(1).y, 24);
    EXPECT_EQ(elements.at(1).z, 2);
    EXPECT_EQ(elements.at(2).id, QStringLiteral("mylamp2_1"));
    EXPECT_EQ(elements.at(2).w, 80);
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Add"));
    EXPECT_EQ(editor->canvasView()->selectedIds(), QStringList({"mylamp2_1"}));
    // Numbers are counted for each id base by itself: the fourth element of the screen is
    // mylamp2_2, not mylamp2_4.
    editor->onDropped(QStringLiteral("My-Lamp 2"), QPointF(80, 0));
    EXPECT_EQ(editor->currentDocument().elements.last().id, QStringLiteral("mylamp2_2"));
}

TEST_F(HmiScreenEditorTest, OutlineListsFrontToBackAndReordersByZ)
{
    HmiElement grouped = testElement("button_1", "Button", 0, 0, 80, 40, 1);
    grouped.groupId = QStringLiteral("g_1");
    grouped.props.insert(QStringLiteral("visible"), QStringLiteral("false"));
    grouped.props.insert(QStringLiteral("locked"), QStringLiteral("true"));
    // The stacking values are 1, 3 and 2 in the order of the document, so the outline can get its
    // order b, c, button_1 just by sorting on z and not by taking the elements as they come.
    HmiScreenEditor *editor = editorWith({grouped, testElement("b", "Lamp", 0, 0, 80, 40, 3), testElement("c", "Lamp", 0, 0, 80, 40, 2)});
    HmiOutlineList *outline = editor->outlineList();
    ASSERT_EQ(outline->model()->rowCount(), 3);
    EXPECT_EQ(outline->model()->index(0, 0).data().toString(), QStringLiteral("Lamp b"));
    // The row's text is the type and the id, then the group in brackets, the mark for a hidden
    // element and the star for a locked one. This element has all of them, which also fixes their
    // order.
    EXPECT_EQ(outline->model()->index(2, 0).data().toString(), QStringLiteral("Button button_1 [g_1] (hidden) *"));

    // The bottom row moved to the top takes the highest z.
    outline->moveRows({2}, 0);
    // The rows now read button_1, b, c, and the editor turns them back into stacking values from
    // the top down: 3, 2, 1. The slot is called directly, so the result can be read without
    // waiting for the move to be reported.
    editor->onOutlineReordered();
    const HmiDocument &doc = editor->currentDocument();
    EXPECT_EQ(doc.elementById("button_1")->z, 3);
    EXPECT_EQ(doc.elementById("b")->z, 2);
    EXPECT_EQ(doc.elementById("c")->z, 1);
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Reorder"));
}

TEST_F(HmiScreenEditorTest, SelectingOneGroupMemberSelectsTheGroup)
{
    HmiElement a = testElement("a", "Lamp", 0, 0);
    HmiElement b = testElement("b", "Lamp", 100, 0);
    a.groupId = b.groupId = QStringLiteral("g_1");
    HmiScreenEditor *editor = editorWith({a, b, testElement("c", "Lamp", 200, 0)});
    // Just one member is named, yet b has to join through its group id. The element c has no group
    // and must stay out, hence the size of 2.
    editor->canvasView()->selectIds({"a"});
    EXPECT_EQ(editor->canvasView()->selectedIds().size(), 2);
    const HmiOutlineList *outline = editor->outlineList();
    // The row is looked up by its full text, so the test does not depend on where the outline puts
    // b. One exact match is asked for, and its index is used to check that the outline shows the
    // member that was never named.
    const QModelIndexList rows =
        outline->model()->match(outline->model()->index(0, 0), Qt::DisplayRole, QStringLiteral("Lamp b [g_1]"), 1,
                                Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(outline->selectionModel()->isSelected(rows.first()));
}

// The outline's rows are as large as their texts in the font it shows, each as a list of its own measures them: after
// a duplicate of every element, its undo and redo by the tool bar (rows the outline showed before), and a larger font.
TEST_F(HmiScreenEditorTest, TheOutlinesRowsAreAsLargeAsTheirTextsThroughUndoRedoAndAnotherFont)
{
    // Forty short texts and one long one make 41 rows. The long one shows sizes that were measured
    // for some other row, since its width differs clearly from its neighbours'.
    QVector<HmiElement> elements;
    for (int i = 1; i <= 40; ++i)
        elements.append(testElement(QStringLiteral("lamp_%1").arg(i), "Lamp", i * 10, 0));
    elements.append(testElement("lamp_with_a_much_longer_identifier", "Lamp", 0, 100));
    HmiScreenEditor *editor = editorWith(elements);
    editor->resize(1280, 720);
    editor->show();
    // The outline lays out its rows while events run, so the test waits before measuring, here and
    // after each later change.
    QTest::qWait(50);
    HmiOutlineList *outline = editor->outlineList();
    // A plain list view on the same model is the reference: it has its own delegate and no sizes
    // kept from earlier rows or fonts.
    QListView probe;
    probe.setModel(outline->model());
    // Gives an empty string when all rows measure alike and otherwise names the first row that
    // differs, so a failed comparison prints that row. The reference takes the outline's font on
    // each call, because the test changes the font later.
    const auto measuredAlike = [&]() -> std::string {
        probe.setFont(outline->font());
        for (int row = 0; row < outline->model()->rowCount(); ++row) {
            const QModelIndex index = outline->model()->index(row, 0);
            if (outline->sizeHintForIndex(index) != probe.sizeHintForIndex(index))
                return "row " + std::to_string(row) + " " + index.data().toString().toStdString();
        }
        return std::string();
    };
    EXPECT_EQ(measuredAlike(), std::string());
    QTest::keyClick(editor->canvasView(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor->canvasView(), Qt::Key_D, Qt::ControlModifier);
    QTest::qWait(50);
    ASSERT_EQ(outline->model()->rowCount(), 82);
    EXPECT_EQ(measuredAlike(), std::string()) << "after the duplicate";
    // The flag picks the tool bar's action: true stands for Undo and false, further down, for
    // Redo. The 82 rows go back to 41 and then return, which are rows the outline has measured
    // before.
    editorHistoryAction(editor, true)->trigger();
    QTest::qWait(50);
    ASSERT_EQ(outline->model()->rowCount(), 41);
    EXPECT_EQ(measuredAlike(), std::string()) << "after its undo";
    editorHistoryAction(editor, false)->trigger();
    QTest::qWait(50);
    EXPECT_EQ(measuredAlike(), std::string()) << "after its redo";
    const QModelIndex first = outline->model()->index(0, 0);
    // The height is noted before the font changes, since the index stays the same and its
    // rectangle is asked for again afterwards.
    const int height = outline->visualRect(first).height();
    QFont larger = outline->font();
    // QFontInfo tells the pixel size in use even when the font was set in points, where QFont
    // itself would answer -1.
    larger.setPixelSize(3 * QFontInfo(larger).pixelSize());
    outline->setFont(larger);
    QTest::qWait(50);
    EXPECT_EQ(measuredAlike(), std::string()) << "in a larger font";
    // The font is three times as large, but the row is asked to be just more than twice as high,
    // which leaves room for margins that do not grow with the text.
    EXPECT_GT(outline->visualRect(first).height(), 2 * height) << "laid out in the larger font";
}

// The outline shows the canvas's selection after each road, those that leave the canvas's selection as it was
// shown before included (a move, a row deselected in the outline that its group selects again).
TEST_F(HmiScreenEditorTest, TheOutlineShowsTheCanvasSelectionAfterEachRoad)
{
    HmiElement a = testElement("a", "Lamp", 0, 0);
    HmiElement b = testElement("b", "Lamp", 100, 0);
    a.groupId = b.groupId = QStringLiteral("g_1");
    HmiScreenEditor *editor = editorWith({a, b, testElement("c", "Lamp", 200, 0)});
    editor->resize(1280, 720);
    editor->show();
    HmiOutlineList *outline = editor->outlineList();
    HmiCanvasView *canvas = editor->canvasView();
    const QAbstractItemModel *rows = outline->model();
    // Finds a row by the element id kept in its user role. It is searched at the time of use,
    // since the rows change places and number with the edits; an id without a row gives an invalid
    // index.
    const auto rowOf = [rows](const QString &id) {
        for (int row = 0; row < rows->rowCount(); ++row) {
            if (rows->index(row, 0).data(Qt::UserRole).toString() == id)
                return rows->index(row, 0);
        }
        return QModelIndex();
    };
    // Clicks the middle of the place where the outline says the row lies, so a stale layout would
    // hit another row.
    const auto clickRow = [outline, rowOf](const QString &id, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, modifiers, outline->visualRect(rowOf(id)).center());
    };
    struct Road
    {
        const char *what;
        std::function<void()> take;
    };
    // The roads are taken in this order on one editor, each starting from what the one before has
    // left: the first move works on the group just selected, and "the paste undone" needs the
    // paste before it. A road moved or taken out changes the ones after it.
    const QVector<Road> roads = {
        {"a group member selected", [canvas] { canvas->selectIds({"a"}); }},
        {"moved", [canvas] { QTest::keyClick(canvas, Qt::Key_Right); }},
        {"a member deselected in the outline", [clickRow] { clickRow("b", Qt::ControlModifier); }},
        {"another row clicked", [clickRow] { clickRow("c", Qt::NoModifier); }},
        {"moved again", [canvas] { QTest::keyClick(canvas, Qt::Key_Down); }},
        {"undone", [editor] { historyOf(editor).undo(); QCoreApplication::processEvents(); }},
        {"all selected", [canvas] { QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier); }},
        {"moved with all selected", [canvas] { QTest::keyClick(canvas, Qt::Key_Left); }},
        {"a row clicked with all selected", [clickRow] { clickRow("c", Qt::NoModifier); }},
        {"Escape", [canvas] { QTest::keyClick(canvas, Qt::Key_Escape); }},
        {"a group member and another pasted", [editor, canvas] {
             // Naming a brings in b through the group, so the selection that is copied has all
             // three elements.
             canvas->selectIds({"a", "c"});
             editor->copy();
             editor->paste();
         }},
        {"the paste undone", [editor] { historyOf(editor).undo(); QCoreApplication::processEvents(); }},
        {"a row clicked after the undo", [clickRow, canvas] {
             clickRow("c", Qt::NoModifier);
             EXPECT_EQ(canvas->selectedIds(), QStringList{"c"}) << "the row clicked is the row shown there";
         }},
        {"duplicated with all selected", [canvas] {
             QTest::keyClick(canvas, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(canvas, Qt::Key_D, Qt::ControlModifier);
         }},
        {"pasted onto the selection", [editor] { editor->paste(); }},
        {"a pasted row clicked", [editor, canvas, clickRow] {
             // A click on a member of a group selects the whole group, so the single id expected
             // below holds only for a pasted element without one. The assertion leaves just this
             // lambda; the checks in the loop still run.
             const HmiElement *pasted = editor->currentDocument().elementById(canvas->selectedIds().constLast());
             ASSERT_TRUE(pasted && pasted->groupId.isEmpty());
             clickRow(pasted->id, Qt::NoModifier);
             EXPECT_EQ(canvas->selectedIds(), QStringList{pasted->id}) << "the row clicked is the row shown there";
         }},
    };
    for (const Road &road : roads) {
        road.take();
        QStringList shown;
        for (const QModelIndex &row : outline->selectionModel()->selectedIndexes())
            shown << row.data(Qt::UserRole).toString();
        // The outline gives its selection by rows and the canvas in an order of its own, so both
        // lists are sorted and compared as sets.
        shown.sort();
        QStringList selected = canvas->selectedIds();
        selected.sort();
        EXPECT_EQ(shown, selected) << road.what;
        // The view knows every row: each lies where a layout made anew puts it.
        QCoreApplication::processEvents();
        // The rectangles are noted as the outline holds them, then the layout is forced anew and
        // they are compared. A row that the outline has not laid out gives an invalid rectangle,
        // which the first check in the loop catches.
        QVector<QRect> shownRects;
        for (int row = 0; row < rows->rowCount(); ++row)
            shownRects << outline->visualRect(rows->index(row, 0));
        outline->doItemsLayout();
        for (int row = 0; row < rows->rowCount(); ++row) {
            EXPECT_TRUE(shownRects.at(row).isValid()) << road.what << ", row " << row;
            EXPECT_EQ(shownRects.at(row), outline->visualRect(rows->index(row, 0))) << road.what << ", row " << row;
        }
    }
}

TEST_F(HmiScreenEditorTest, EditorAndFrameRenderTheirWidgets)
{
    addScreen(QStringLiteral("Home"));
    HmiScreenEditor *editor = editorWith({});
    editor->onDropped(QStringLiteral("Button"), QPointF(40, 40));
    editor->onDropped(QStringLiteral("Lamp"), QPointF(200, 40));
    editor->resize(1280, 720);
    frame()->resize(1100, 600);
    // Grabbing renders the widget into a pixmap without its window having to be on the screen.
    const QImage editorShot = editor->grab().toImage();
    const QImage frameShot = frame()->grab().toImage();
    EXPECT_FALSE(editorShot.isNull());
    EXPECT_FALSE(frameShot.isNull());
    const QString folder = QuorvantisTest::screenshotFolder();
    // The pictures are written just when a folder is given; without one the test ends at the
    // checks that both pictures exist.
    if (!folder.isEmpty()) {
        editorShot.save(folder + QStringLiteral("/hmi-screen-editor.png"));
        frameShot.save(folder + QStringLiteral("/hmi-manager-frame.png"));
    }
}

namespace {

// A screen of random elements: places about the widths where a number gains a digit, some grouped, texts of
// several lengths.
QVector<HmiElement> randomScreen(std::mt19937 &random)
{
    const QStringList types = {QStringLiteral("Lamp"), QStringLiteral("Label"), QStringLiteral("Button")};
    // Between 3 and 14 elements.
    const int count = 3 + int(random() % 12);
    QVector<HmiElement> elements;
    for (int e = 0; e < count; ++e) {
        // The x runs from 90 to 113 and passes from two digits to three; y runs from 0 to 23,
        // width and height from 8 to 15, and these pass from one digit to two. The stacking takes
        // values from 1 to 5, so a screen of six or more elements has equal ones.
        HmiElement element = testElement(QStringLiteral("e%1").arg(e), types.at(int(random() % types.size())),
                                         int(random() % 24) + 90, int(random() % 24), 8 + int(random() % 8),
                                         8 + int(random() % 8), 1 + int(random() % 5));
        // About half of the elements get a text, of 0 to 11 letters, so an empty text occurs
        // beside a missing one.
        if (random() % 2)
            element.props.insert(QStringLiteral("text"), QString(int(random() % 12), QLatin1Char('x')));
        // About a quarter of the elements join g0 or g1. A group may end up with a single member.
        if (random() % 4 == 0)
            element.groupId = QStringLiteral("g%1").arg(random() % 2);
        elements.append(element);
    }
    return elements;
}

// A weigh as three numbers, for messages.
std::string weightText(const HmiScreenWeigher::Weight &weight)
{
    return std::to_string(weight.bytes) + "/" + std::to_string(weight.values) + "/" + std::to_string(weight.containers);
}

} // namespace

// Every road of an edit tells the weighers and views only what it changed: after each edit of a random
// session, the store's screen is the editor's, the weighings the store and the editor keep give what a weigher
// made anew gives, and the canvas shows each element as the document holds it.
TEST_F(HmiScreenEditorTest, ARandomSessionLeavesTheStoreTheWeighsAndTheCanvasAsMadeAnew)
{
    // The seeds are fixed, so a session can be repeated, and they name the screens S7, S182 and
    // S90210, which keeps the three apart within one project.
    for (const unsigned seed : {7u, 182u, 90210u}) {
        std::mt19937 random(seed);
        HmiDocument start = HmiDocument::makeEmpty(QStringLiteral("S%1").arg(seed), 640, 400);
        start.elements = randomScreen(random);
        HmiScreenEditor *editor = frame()->createScreenEditor(start.screenId, start, false);
        editor->show();
        // The history's position right after the screen was made is the lower bound for the
        // session's undos.
        const int made = historyOf(editor).index();
        const QString screenId = editor->currentDocument().screenId;
        // Takes each element with a chance of one in three and makes sure of at least one, so most
        // rounds have something to edit. The list is empty just when the screen has no elements
        // left, and the edits must cope with that too.
        const auto someIds = [&] {
            QStringList ids;
            for (const HmiElement &element : editor->currentDocument().elements) {
                if (random() % 3 == 0)
                    ids.append(element.id);
            }
            if (ids.isEmpty() && !editor->currentDocument().elements.isEmpty())
                ids.append(editor->currentDocument().elements.at(int(random() % editor->currentDocument().elements.size())).id);
            return ids;
        };
        const std::vector<std::pair<const char *, std::function<void()>>> edits = {
            {"arrow", [&] {
                 const Qt::Key keys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
                 // Two of three key presses come without Shift and one with it, so both step
                 // widths of the arrow keys occur.
                 QTest::keyClick(editor->canvasView(), keys[random() % 4],
                                 random() % 3 ? Qt::KeyboardModifiers(Qt::NoModifier) : Qt::KeyboardModifiers(Qt::ShiftModifier));
             }},
            {"resize", [&] {
                 const QStringList ids = editor->canvasView()->selectedIds();
                 // The new width lies between 1 and 200, so its number may gain or lose up to two
                 // digits.
                 editor->editDocument(QStringLiteral("Resize"), [&](HmiDocument &document) {
                     for (HmiElement &element : document.elements) {
                         if (ids.contains(element.id))
                             element.w = 1 + int(random() % 200);
                     }
                 });
             }},
            {"text", [&] {
                 const QStringList ids = editor->canvasView()->selectedIds();
                 editor->editDocument(QStringLiteral("Text"), [&](HmiDocument &document) {
                     for (HmiElement &element : document.elements) {
                         // Texts of 0 to 29 letters replace what was there, so the weight goes
                         // down as well as up.
                         if (ids.contains(element.id))
                             element.props.insert(QStringLiteral("text"), QString(int(random() % 30), QLatin1Char('y')));
                     }
                 });
             }},
            {"paste", [&] {
                 editor->copy();
                 editor->paste();
             }},
            {"duplicate", [&] { QTest::keyClick(editor->canvasView(), Qt::Key_D, Qt::ControlModifier); }},
            {"delete", [&] { QTest::keyClick(editor->canvasView(), Qt::Key_Delete); }},
            {"group", [&] { QTest::keyClick(editor->canvasView(), Qt::Key_G, Qt::ControlModifier); }},
            {"ungroup", [&] {
                 QTest::keyClick(editor->canvasView(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
             }},
            {"rotate", [&] { QTest::keyClick(editor->canvasView(), Qt::Key_R, Qt::ControlModifier); }},
            {"z order", [&] { editor->arrangeSelected(int(random() % 4)); }},
            {"align", [&] { editor->alignSelected(int(random() % 6)); }},
            {"lock", [&] { editor->toggleLockSelected(); }},
            // Down to the screen's making, which would close the editor.
            {"undo", [&] {
                 if (historyOf(editor).index() > made)
                     historyOf(editor).undo();
             }},
            {"redo", [&] { historyOf(editor).redo(); }},
        };
        for (int round = 0; round < 120; ++round) {
            // The selection is drawn anew in each round, and the editor is told of it directly, so
            // the edit that follows works on these ids.
            editor->canvasView()->selectIds(someIds());
            editor->onSelectionChanged();
            const auto &[name, edit] = edits.at(random() % edits.size());
            edit();
            // Events run before the comparison, so what the edit has queued for the canvas and the
            // outline has been done.
            QCoreApplication::processEvents();
            const std::string where = "seed " + std::to_string(seed) + ", round " + std::to_string(round) + ", " + name;
            const HmiDocument &document = editor->currentDocument();
            // The text names what differs between the open editors and the project; an empty one
            // means that they agree.
            ASSERT_EQ(editorsApartFromProject(frame()), QString()) << where;
            const HmiScreenWeigher::Weight anew = HmiScreenWeigher().weigh(document);
            // The store's weigher has lived through the session and may rely on what it was told
            // of each edit, while the other starts from nothing. An edit that reported too little
            // shows as a difference between the two.
            const HmiScreenWeigher::Weight stored = frame()->store.screenWeigher(screenId).weigh(document);
            ASSERT_EQ(weightText(stored), weightText(anew)) << where;
            QMap<QString, QJsonObject> shown;
            for (const HmiGraphicsItem *item : editor->canvasView()->elementItems())
                shown.insert(item->elementId(), item->element().toJson());
            QMap<QString, QJsonObject> held;
            for (const HmiElement &element : document.elements)
                held.insert(element.id, element.toJson());
            // Both maps are keyed by id, so two canvas items of one element would fall together in
            // them. The plain count finds such a double before the contents are compared.
            ASSERT_EQ(editor->canvasView()->elementItems().size(), document.elements.size()) << where;
            ASSERT_EQ(shown, held) << where;
            // The outline's rows: the elements from the top of the stacking down, equal stackings by id.
            QVector<const HmiElement *> stacked;
            for (const HmiElement &element : document.elements)
                stacked.append(&element);
            // The test works out the expected order itself from the document: of e2 with z 3, e1
            // with z 3 and e0 with z 5 the rows are e0, e1, e2.
            std::stable_sort(stacked.begin(), stacked.end(), [](const HmiElement *a, const HmiElement *b) {
                return a->z != b->z ? a->z > b->z : a->id < b->id;
            });
            const QAbstractItemModel *rows = editor->outlineList()->model();
            ASSERT_EQ(rows->rowCount(), stacked.size()) << where;
            for (int row = 0; row < stacked.size(); ++row) {
                const QModelIndex index = rows->index(row, 0);
                const QString text = index.data().toString();
                ASSERT_EQ(index.data(Qt::UserRole).toString(), stacked.at(row)->id) << where << ", row " << row;
                ASSERT_TRUE(text.contains(stacked.at(row)->id)) << where << ", row " << row;
                // The star must be there exactly when the lock property reads true in any case, so
                // a row left over from before a lock or its undo fails here.
                ASSERT_EQ(text.endsWith(QStringLiteral(" *")),
                          stacked.at(row)->propString(QStringLiteral("locked")).compare("true", Qt::CaseInsensitive) == 0)
                    << where << ", row " << row;
            }
        }
        // The editor stays open in the project, but hidden it no longer lies before the next
        // seed's editor.
        editor->hide();
    }
}
