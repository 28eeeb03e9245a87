/*
 * Works the property tree of a real HmiScreenEditor the way a user does: it selects elements,
 * finds rows by object name, types into them and looks at what follows. An edit goes from the
 * row's signal into the editor's current document and from there into the project store as an undo
 * step, so the tests compare the rows, the document, the step count and the texts of message
 * boxes. The fixture supplies the frame, its store and the editors. Part of the work is posted to
 * the event loop, so events are processed before a result is read, and a row is looked up again
 * once its tree may have been replaced or refilled.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <frames/tests/ModalAnswerer.h>
#include <tavrel/store/HmiScreenCommands.h>

#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonObject>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPointer>
#include <QJsonArray>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>
#include <TestScreenshots.h>

// The helpers keep no state of their own. They read the tree the editor has at the moment of the
// call, so they stay right after a rebuild.
class HmiPropertyTreeTest : public HmiDesignerFixture
{
protected:
    // Gives the section keys in the order shown. They are read from the user data and not from the
    // captions, and an editor without a tree gives an empty list.
    static QStringList sections(const HmiScreenEditor *editor)
    {
        QStringList keys;
        const QTreeWidget *tree = editor->propertyTree();
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i)
            keys.append(tree->topLevelItem(i)->data(0, Qt::UserRole).toString());
        return keys;
    }
    // Gives the first column of a section's direct rows. A section that isn't in the tree gives an
    // empty list, just as one without rows does.
    static QStringList labels(const HmiScreenEditor *editor, const QString &section)
    {
        QStringList texts;
        const QTreeWidget *tree = editor->propertyTree();
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *item = tree->topLevelItem(i);
            if (item->data(0, Qt::UserRole).toString() != section)
                continue;
            for (int row = 0; row < item->childCount(); ++row)
                texts.append(item->child(row)->text(0));
        }
        return texts;
    }
    // Selecting rebuilds the tree; the old one goes on the next event turn.
    static void select(HmiScreenEditor *editor, const QStringList &ids)
    {
        editor->canvasView()->selectIds(ids);
        QCoreApplication::processEvents();
    }
    // Gives null when there is no tree, no widget of that name, or one of another type. The tests
    // use this to tell an editable row from one that is only shown.
    template <typename T>
    static T *row(const HmiScreenEditor *editor, const QString &name)
    {
        return editor->propertyTree() ? editor->propertyTree()->findChild<T *>(name) : nullptr;
    }
    static void finish(QLineEdit *edit, const QString &text)
    {
        // setText does not emit editingFinished, so the signal is raised by hand to stand for
        // Return or the loss of focus.
        edit->setText(text);
        emit edit->editingFinished();
    }
};

TEST_F(HmiPropertyTreeTest, TheScreenLayoutFollowsTheKindAndTheTemplateId)
{
    HmiScreenEditor *popup = editorWith({}, QStringLiteral("popup"));
    auto *width = row<QSpinBox>(popup, "screen_w");
    auto *height = row<QSpinBox>(popup, "screen_h");
    ASSERT_TRUE(width && height);
    // The popup's size can be edited, within these limits. A page gets no such spin boxes, as the
    // loop below checks.
    EXPECT_EQ(width->minimum(), 160);
    EXPECT_EQ(width->maximum(), 7680);
    EXPECT_EQ(height->minimum(), 120);
    EXPECT_EQ(height->maximum(), 4320);
    EXPECT_FALSE(row<QComboBox>(popup, "screen_template"));
    EXPECT_EQ(sections(popup), QStringList({"screen", "scripts"}));

    struct Case
    {
        QString templateId;
        QString shown;
    };
    // An empty id stands for the default template, "-" and "NONE" both mean no template, and an id
    // that names no screen here is shown as it is.
    for (const Case &c : {Case{"", "(Default)"}, Case{"-", "(None)"}, Case{"NONE", "(None)"}, Case{"Gone", "Gone"}}) {
        // The hash of the template id gives each case a screen id of its own, so the editors of
        // this loop don't share one.
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("P_") + QString::number(qHash(c.templateId)), 640, 400);
        document.templateScreenId = c.templateId;
        document.setScriptSource(QStringLiteral("onOpen"), QStringLiteral("log('x')"));
        HmiScreenEditor *page = frame()->createScreenEditor(document.screenId, document, false);
        auto *templ = row<QComboBox>(page, "screen_template");
        ASSERT_TRUE(templ) << c.templateId.toStdString();
        EXPECT_EQ(templ->currentText(), c.shown) << c.templateId.toStdString();
        // A page still has a Width label, but no spin box to change it with.
        EXPECT_FALSE(row<QSpinBox>(page, "screen_w"));
        EXPECT_TRUE(labels(page, "screen").contains("Width"));
        // The script was set as source text on the screen itself, and the script choice shows that
        // as "(inline)".
        EXPECT_EQ(row<QComboBox>(page, "screen_scriptid_onOpen")->currentText(), QStringLiteral("(inline)"));
    }
}

TEST_F(HmiPropertyTreeTest, OneElementShowsItsSectionsAndSeveralTheSelectionPanel)
{
    // A type made up for the test. Its "caption" property must still get a row, because the row
    // comes from what the element holds.
    HmiElement unknown = testElement("odd", "NoSuchWidget", 0, 0);
    unknown.props.insert(QStringLiteral("caption"), QStringLiteral("hi"));
    HmiElement chart = testElement("ch", "Chart", 100, 0);
    HmiElement menu = testElement("m", "MenuBar", 200, 0);
    menu.props.insert(QStringLiteral("items"), QStringLiteral("a;b"));
    HmiElement table = testElement("t", "Table", 0, 100);
    HmiElement button = testElement("b", "Button", 100, 100);
    HmiScreenEditor *editor = editorWith({unknown, chart, menu, table, button});

    select(editor, {"odd"});
    EXPECT_EQ(sections(editor).first(), QStringLiteral("general"));
    EXPECT_FALSE(sections(editor).contains("actions"));
    EXPECT_TRUE(sections(editor).contains("geometry"));
    EXPECT_EQ(sections(editor).last(), QStringLiteral("animation"));
    EXPECT_FALSE(labels(editor, "general").contains("Alarm view"));
    EXPECT_EQ(labels(editor, "bindings"), QStringList({"visible", "Active (0/1)"}));
    EXPECT_TRUE(row<QLineEdit>(editor, "prop_caption"));
    // The section index is looked up by key, since the place of "animation" depends on the
    // sections before it. It starts out collapsed.
    EXPECT_FALSE(editor->propertyTree()->topLevelItem(sections(editor).indexOf("animation"))->isExpanded());

    select(editor, {"ch"});
    EXPECT_FALSE(row<QWidget>(editor, "prop_colors"));
    select(editor, {"m"});
    // The menu does hold an "items" property, so the missing row shows that this one is left out
    // on purpose and not for want of a value.
    EXPECT_FALSE(row<QWidget>(editor, "prop_items"));
    select(editor, {"t"});
    // Checked only where the table has a mode row. The entry reads "(static)", but its data is
    // empty, which is what would be stored.
    if (auto *mode = row<QComboBox>(editor, "prope_mode")) {
        EXPECT_EQ(mode->itemText(0), QStringLiteral("(static)"));
        EXPECT_EQ(mode->itemData(0).toString(), QString());
    }

    select(editor, {"b"});
    auto *event = row<QComboBox>(editor, "act_event_0");
    ASSERT_TRUE(event);
    // The button has no action yet. The tree still offers a first function row, with Click as its
    // event.
    EXPECT_EQ(event->currentText(), QStringLiteral("Click"));
    EXPECT_TRUE(labels(editor, "actions").contains("Function 1"));

    select(editor, {"odd", "ch", "m"});
    // Several elements give one section in place of their own ones. Its first row counts the
    // selection and four more rows follow.
    EXPECT_EQ(sections(editor), QStringList({"selection"}));
    EXPECT_EQ(editor->propertyTree()->topLevelItem(0)->child(0)->text(1), QStringLiteral("3 item(s) selected"));
    EXPECT_EQ(editor->propertyTree()->topLevelItem(0)->childCount(), 5);
}

TEST_F(HmiPropertyTreeTest, CollapsedSectionsAndTheColumnWidthSurviveRebuilds)
{
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0), testElement("b", "Button", 100, 0)});
    select(editor, {"a"});
    QTreeWidget *tree = editor->propertyTree();
    tree->collapseItem(tree->topLevelItem(sections(editor).indexOf("bindings")));
    // The Button is of another type than the Lamp that was collapsed, so the collapsed state has
    // to come from the editor and not from the tree left behind.
    select(editor, {"b"});
    EXPECT_FALSE(editor->propertyTree()->topLevelItem(sections(editor).indexOf("bindings"))->isExpanded());
    EXPECT_TRUE(editor->collapsedPropertySections().contains("bindings"));

    // Each pair is the width set and the width after a rebuild: 60 is raised to 80, while 200 is
    // kept.
    for (const QPair<int, int> &width : {qMakePair(60, 80), qMakePair(200, 200)}) {
        editor->propertyTree()->setColumnWidth(0, width.first);
        editor->rebuildPropertyTree();
        EXPECT_EQ(editor->propertyTree()->columnWidth(0), width.second);
    }
}

TEST_F(HmiPropertyTreeTest, ApplyWritesIdsActionValuesAndRemovesNoneActions)
{
    HmiElement button = testElement("Btn1", "Button", 0, 0);
    // Three actions with different commands, so that after one is removed the order of the others
    // shows which one went.
    for (const QString &cmd : {QStringLiteral("write"), QStringLiteral("toggle"), QStringLiteral("add")}) {
        HmiAction action;
        action.event = QStringLiteral("click");
        action.cmd = cmd;
        action.var = QStringLiteral("V_") + cmd;
        button.actions.append(action);
    }
    HmiScreenEditor *editor = editorWith({button, testElement("other", "Lamp", 200, 0)});
    select(editor, {"Btn1"});

    struct IdCase
    {
        QString typed;
        QString stored;
    };
    // The first three are refused, for a blank, for a hyphen and for an id in use, and leave Btn1.
    // The accepted one comes last because the rest of the test looks the element up as "btn1".
    for (const IdCase &c : {IdCase{"a b", "Btn1"}, IdCase{"a-b", "Btn1"}, IdCase{"other", "Btn1"}, IdCase{"btn1", "btn1"}}) {
        finish(row<QLineEdit>(editor, "geo_id"), c.typed);
        EXPECT_TRUE(editor->currentDocument().elementById(c.stored)) << c.typed.toStdString();
        select(editor, {c.stored});
    }

    struct ValueCase
    {
        QString typed;
        QJsonValue stored;
    };
    // "1e3" becomes the number 1000 and lower case "true" a boolean, while "TRUE" stays text.
    // "nan" and "inf" stay text too, as JSON has no such numbers.
    for (const ValueCase &c : {ValueCase{"1e3", 1000.0}, ValueCase{"TRUE", "TRUE"}, ValueCase{"true", true},
                               ValueCase{"", ""}, ValueCase{"nan", "nan"}, ValueCase{"inf", "inf"}}) {
        finish(row<QLineEdit>(editor, "act_value_0"), c.typed);
        QCoreApplication::processEvents();
        // Looked up anew in each round, because an edit may replace the element the last pointer
        // led to.
        const HmiElement *element = editor->currentDocument().elementById("btn1");
        ASSERT_TRUE(element);
        EXPECT_EQ(element->actions.first().value, c.stored) << c.typed.toStdString();
        // The JSON form is checked as well as the value in memory, since that is where a number
        // and its text could get mixed up.
        EXPECT_EQ(element->toJson().value("actions").toArray().first().toObject().value("value"), c.stored)
            << c.typed.toStdString();
    }

    const int steps = historyOf(editor).count();
    auto *second = row<QComboBox>(editor, "act_cmd_1");
    // The first entry of the command list is None, which takes the action away. The "add" action
    // then moves up from index 2 to index 1.
    second->setCurrentIndex(0);
    const HmiElement *element = editor->currentDocument().elementById("btn1");
    ASSERT_EQ(element->actions.size(), 2);
    EXPECT_EQ(element->actions.at(1).cmd, QStringLiteral("add"));
    // Removing the action is one step, so a single undo brings all three back.
    EXPECT_EQ(historyOf(editor).count(), steps + 1);
    historyOf(editor).undo();
    EXPECT_EQ(editor->currentDocument().elementById("btn1")->actions.size(), 3);
}

TEST_F(HmiPropertyTreeTest, AddFunctionStopsAtEightAndStoresTheShownDefaultFirst)
{
    HmiScreenEditor *editor = editorWith({testElement("b", "Button", 0, 0)});
    select(editor, {"b"});
    // Read before the row is added: the element has no action, so this is merely what the tree
    // offers. It has to be stored first, or the new row would take its place.
    const QString shownDefault = row<QComboBox>(editor, "act_cmd_0")->currentData().toString();
    editor->addActionRow();
    // Used only until the next edit. The checks after the loop fetch the element again, as its
    // action list may have been replaced.
    const QVector<HmiAction> &actions = editor->currentDocument().elementById("b")->actions;
    if (shownDefault.isEmpty()) {
        ASSERT_EQ(actions.size(), 1);
    } else {
        ASSERT_EQ(actions.size(), 2);
        EXPECT_EQ(actions.first().cmd, shownDefault);
    }
    EXPECT_EQ(actions.last().cmd, QStringLiteral("write"));
    // Twelve more rows would make 13 or 14 actions, so the loop is sure to run into the limit and
    // go on calling beyond it.
    for (int i = 0; i < 12; ++i) {
        editor->addActionRow();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(editor->currentDocument().elementById("b")->actions.size(), 8);
    editor->removeLastAction();
    EXPECT_EQ(editor->currentDocument().elementById("b")->actions.size(), 7);
}

TEST_F(HmiPropertyTreeTest, ScreenRowsDropTickScriptsAndTemplatesOfPopups)
{
    // Set before the editor is made, so that its pages work with 1024 by 600 and not with the
    // document's own 640 by 400.
    hmiTestContent(frame()->store).runtime.deviceWidth = 1024;
    hmiTestContent(frame()->store).runtime.deviceHeight = 600;
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 640, 400);
    document.templateScreenId = QStringLiteral("T1");
    document.setScriptSource(QStringLiteral("onTick"), QStringLiteral("x = 1"));
    HmiScreenEditor *editor = frame()->createScreenEditor(QStringLiteral("Main"), document, false);
    // Finishing one row applies the whole screen. That is why the tick script goes although only
    // the description was typed.
    finish(row<QLineEdit>(editor, "screen_description"), QStringLiteral("  Start  "));
    EXPECT_EQ(editor->currentDocument().description, QStringLiteral("Start"));
    EXPECT_TRUE(editor->currentDocument().scriptSource(QStringLiteral("onTick")).isEmpty());

    row<QComboBox>(editor, "screen_kind")->setCurrentText(QStringLiteral("popup"));
    EXPECT_TRUE(editor->currentDocument().templateScreenId.isEmpty());
    // The width was already brought from 640 to 1024 by the edit above, while the screen was a
    // page. The change to popup leaves it at that.
    EXPECT_EQ(editor->currentDocument().width, 1024);
    // The size rows of a popup appear only after the tree has been rebuilt, which waits for the
    // event loop.
    QCoreApplication::processEvents();
    ASSERT_TRUE(row<QSpinBox>(editor, "screen_w"));
    row<QComboBox>(editor, "screen_kind")->setCurrentText(QStringLiteral("page"));
    EXPECT_EQ(editor->currentDocument().width, 1024);
}

// The default template, which a page uses, made a page in its rows: the change is refused with its reason, and
// the project, the editor and the row still hold a template.
TEST_F(HmiPropertyTreeTest, TheKindOfATemplateInUseStaysWhenAPageWouldBeLeftOnNoTemplate)
{
    HmiDocument shell = HmiDocument::makeEmpty(QStringLiteral("Shell"), 800, 480);
    // Shell has to be a template before it can be made the default one below, and Main has to be
    // there as the page that would lose it.
    shell.kind = QStringLiteral("template");
    HmiScreenEditor *editor = frame()->createScreenEditor(QStringLiteral("Shell"), shell, true);
    ASSERT_TRUE(editor);
    ASSERT_TRUE(frame()->createScreenEditor(QStringLiteral("Main"), HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480), true));
    // An empty string means success. Anything else is the reason for a refusal.
    ASSERT_EQ(HmiScreenCommands(frame()->store).setDefaultTemplate(QStringLiteral("Shell")), QString());
    const int steps = frame()->store.undoCount();
    // Set up before the change, because the refusal opens a modal box that would otherwise hold up
    // the test. Its texts are kept as "title|message".
    ModalAnswerer answerer;
    row<QComboBox>(editor, "screen_kind")->setCurrentText(QStringLiteral("page"));
    QCoreApplication::processEvents();
    EXPECT_EQ(answerer.texts.join('\n'), QStringLiteral("HMI|Not changed: Default template Shell is not kind=template"));
    EXPECT_EQ(frame()->store.documents().value(QStringLiteral("Shell")).kind, QStringLiteral("template"));
    EXPECT_EQ(editor->currentDocument().kind, QStringLiteral("template"));
    EXPECT_EQ(frame()->store.undoCount(), steps);
    // Looked up again after the events, since the refusal may have replaced the tree and the row
    // with it.
    ASSERT_TRUE(row<QComboBox>(editor, "screen_kind"));
    EXPECT_EQ(row<QComboBox>(editor, "screen_kind")->currentText(), QStringLiteral("template"));
}

// Text typed into a row but not finished reaches the element it was typed
// for when another selection replaces the tree.
TEST_F(HmiPropertyTreeTest, AnUnfinishedEditIsAppliedToItsElementBeforeTheTreeIsReplaced)
{
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0), testElement("b", "Lamp", 100, 0)});
    editor->resize(1200, 700);
    editor->show();
    // Keys and focus need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    HmiCanvasView *canvas = editor->canvasView();
    select(editor, {"a"});
    QLineEdit *description = row<QLineEdit>(editor, "elem_description");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("pump"));
    // Shows that the text came from typing and is still pending. The test sends no Return and no
    // editingFinished, so only the change of selection can commit it.
    ASSERT_TRUE(description->isModified());
    const int steps = historyOf(editor).count();
    select(editor, {"b"});
    EXPECT_EQ(editor->currentDocument().elementById("a")->description, QStringLiteral("pump"));
    EXPECT_TRUE(editor->currentDocument().elementById("b")->description.isEmpty());
    // The late commit is a step of its own, and the selection that caused it still ends on "b".
    EXPECT_EQ(historyOf(editor).count(), steps + 1);
    EXPECT_EQ(canvas->selectedIds(), QStringList({"b"}));
}

// A row written and then typed back to what the tree first showed writes that too, on the screen's tree and on an
// element's: their own edits keep the tree, so what it showed first is no longer what the document holds.
TEST_F(HmiPropertyTreeTest, ARowTypedBackToWhatItFirstShowedIsWrittenAsWell)
{
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 10, 0)});
    // Reads the document anew at each call, because every edit may change what an older reference
    // stood for.
    const auto text = [editor](bool ofScreen) {
        return ofScreen ? editor->currentDocument().description : editor->currentDocument().elementById("a")->description;
    };
    for (const bool ofScreen : {true, false}) {
        SCOPED_TRACE(ofScreen ? "the screen's tree" : "an element's tree");
        select(editor, ofScreen ? QStringList() : QStringList{"a"});
        QCoreApplication::processEvents();
        const QString name = ofScreen ? QStringLiteral("screen_description") : QStringLiteral("elem_description");
        const int steps = historyOf(editor).count();
        finish(row<QLineEdit>(editor, name), QStringLiteral("pump"));
        ASSERT_EQ(text(ofScreen), QStringLiteral("pump"));
        QCoreApplication::processEvents();
        finish(row<QLineEdit>(editor, name), QString());
        EXPECT_EQ(text(ofScreen), QString()) << "the text typed back was dropped";
        // One step for "pump" and one for the empty text. A row compared with its first value,
        // which was empty too, would have made only the first.
        EXPECT_EQ(historyOf(editor).count(), steps + 2);
        // Left as it shows the document now, the row writes nothing.
        finish(row<QLineEdit>(editor, name), QString());
        EXPECT_EQ(historyOf(editor).count(), steps + 2);
    }
    // The same spin box is used for both values, which holds only because an edit from the tree's
    // own row keeps the tree. The element starts at 10, so the second value is the one first
    // shown.
    auto *x = row<QSpinBox>(editor, "geo_x");
    ASSERT_TRUE(x);
    for (const int typed : {40, 10}) {
        x->setValue(typed);
        // setValue does not emit editingFinished, and the row is applied on that signal.
        emit x->editingFinished();
        EXPECT_EQ(editor->currentDocument().elementById("a")->x, typed);
    }
}

// A way to take a step back or forward. The road is also the name of the test, so it has to stay
// without blanks.
struct HmiTurnRoad
{
    const char *road;
    bool undo;
    // True takes the action from the frame's history, false the one the editor itself offers.
    bool fromFrame;
};

// Adds the parameter to the existing fixture, so the row and selection helpers can be used here as
// well.
class HmiPropertyTreeTurnTest : public HmiPropertyTreeTest, public testing::WithParamInterface<HmiTurnRoad>
{
};

// Text typed into a row and not finished when Undo or Redo is pressed: the step the action names is the one taken,
// and the tree's rows, which show the element as it stood before the turn, are not written back over it.
TEST_P(HmiPropertyTreeTurnTest, AnUnfinishedEditNeverWritesBackOverTheStepTaken)
{
    const HmiTurnRoad road = GetParam();
    HmiScreenEditor *editor = editorWith({testElement("a", "Lamp", 0, 0), testElement("b", "Lamp", 100, 0)});
    editor->resize(1200, 700);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    select(editor, {"a"});
    editor->canvasView()->setFocus();
    // One press of the arrow key moves the element from x 0 to 1 and makes the step called "Move"
    // that the test then turns.
    QTest::keyClick(editor->canvasView(), Qt::Key_Right);
    ASSERT_EQ(editor->currentDocument().elementById("a")->x, 1);
    // To have something to redo, the move is taken back first, and the element stands at 0 while
    // the text is typed.
    if (!road.undo)
        historyOf(editor).undo();
    // Where the element must end up: back at 0 after Undo, at 1 after Redo.
    const int movedTo = road.undo ? 0 : 1;
    QLineEdit *description = row<QLineEdit>(editor, "elem_description");
    ASSERT_NE(description, nullptr);
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("pump"));
    // Taken while the text is pending. The count includes steps that are undone, so the turn
    // itself leaves it alone and only a step made from the text would change it.
    const int steps = historyOf(editor).count();
    QAction *action = road.fromFrame ? (road.undo ? frame()->history()->undoAction() : frame()->history()->redoAction())
                                     : editorHistoryAction(editor, road.undo);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), road.undo ? QStringLiteral("Undo Move") : QStringLiteral("Redo Move"));
    action->trigger();
    // Two passes, so that work posted during the first one has its turn as well.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Read from the store as well as from the editor, so the two can't differ unnoticed.
    const HmiDocument stored = frame()->store.documents().value(QStringLiteral("Main"));
    ASSERT_TRUE(stored.elementById("a"));
    EXPECT_EQ(stored.elementById("a")->x, movedTo);
    EXPECT_TRUE(stored.elementById("a")->description.isEmpty());
    EXPECT_EQ(editor->currentDocument().elementById("a")->x, movedTo);
    EXPECT_EQ(historyOf(editor).count(), steps) << "no step of the typed text's";
    // The move now lies on the other side of the history: it can be redone after Undo and undone
    // after Redo. A commit of the typed text would have put another step there.
    EXPECT_EQ(road.undo ? frame()->store.redoText() : frame()->store.undoText(), QStringLiteral("Move"));
}

// The four cases cross the direction with the place the action is taken from.
INSTANTIATE_TEST_SUITE_P(Roads, HmiPropertyTreeTurnTest,
                         testing::Values(HmiTurnRoad{"EditorUndo", true, false}, HmiTurnRoad{"FrameUndo", true, true},
                                         HmiTurnRoad{"EditorRedo", false, false}, HmiTurnRoad{"FrameRedo", false, true}),
                         [](const testing::TestParamInfo<HmiTurnRoad> &info) { return std::string(info.param.road); });

TEST_F(HmiPropertyTreeTest, TheEditorWithAnElementsPropertyTreeRenders)
{
    HmiScreenEditor *editor = editorWith({});
    // Dropping a component makes the element and selects it, which is what fills the tree with its
    // rows.
    editor->onDropped(QStringLiteral("Button"), QPointF(40, 40));
    const QStringList ids = editor->canvasView()->selectedIds();
    ASSERT_EQ(ids.size(), 1);
    editor->resize(1280, 800);
    const QImage shot = editor->grab().toImage();
    EXPECT_FALSE(shot.isNull());
    for (QWidget *widget : editor->propertyTree()->findChildren<QWidget *>()) {
        const QString name = widget->objectName();
        // Rows are found by object name, so each line edit standing on its own needs one. Those
        // inside combo boxes and spin boxes belong to Qt's own widgets and are passed over.
        if (qobject_cast<QLineEdit *>(widget) && !qobject_cast<QComboBox *>(widget->parentWidget())
            && !qobject_cast<QAbstractSpinBox *>(widget->parentWidget())) {
            EXPECT_FALSE(name.isEmpty());
        }
    }
    const QString folder = QuorvantisTest::screenshotFolder();
    // Pictures are written only when a folder is set. The checks don't depend on it.
    if (!folder.isEmpty())
        shot.save(folder + QStringLiteral("/hmi-property-tree.png"));
}

TEST_F(HmiPropertyTreeTest, ThePreviewSeedsValuesAndTakesTypedOnes)
{
    HmiTag real;
    real.id = QStringLiteral("Temp");
    real.type = QStringLiteral("REAL");
    real.min = 12.5;
    real.qualityVar = QStringLiteral("TempOk");
    HmiTag flag;
    flag.id = QStringLiteral("Run");
    // The tags go into the store before the editor is made. "Speed" is left out of them on purpose
    // and is known only from the element's binding.
    hmiTestContent(frame()->store).tags = {real, flag};
    HmiElement numeric = testElement("n", "Numeric", 40, 40, 160, 48);
    numeric.bindings.append({QStringLiteral("value"), QStringLiteral("Speed"), QString(), QString()});
    HmiScreenEditor *editor = editorWith({numeric});
    editor->resize(1280, 800);

    editor->previewCheckBox()->setChecked(true);
    QCoreApplication::processEvents();
    // The start values by origin: a variable known only from a binding gets 1, a tag with a
    // minimum gets that minimum, a quality variable gets 1, and a tag with neither type nor limit
    // gets 0.
    const struct
    {
        const char *name;
        const char *value;
    } starts[] = {{"Speed", "1"}, {"Temp", "12.5"}, {"TempOk", "1"}, {"Run", "0"}};
    for (const auto &start : starts)
        EXPECT_EQ(editor->previewValueTable().value(start.name), QString::fromUtf8(start.value)) << start.name;
    ASSERT_TRUE(sections(editor).contains("preview"));
    QLineEdit *fake = row<QLineEdit>(editor, "fake_Speed");
    ASSERT_TRUE(fake);
    EXPECT_EQ(fake->text(), QStringLiteral("1"));
    // The row is named "fake_" and the variable. What is typed goes into the preview's value table
    // and not into the document.
    finish(fake, QStringLiteral("42"));
    EXPECT_EQ(editor->previewValueTable().value("Speed"), QStringLiteral("42"));
    const QString folder = QuorvantisTest::screenshotFolder();
    if (!folder.isEmpty())
        editor->grab().save(folder + QStringLiteral("/hmi-preview.png"));

    // Rows edited while the preview runs write nothing into the screen.
    const QJsonObject before = editor->currentDocument().toJson();
    editor->applyPropertyTree();
    EXPECT_EQ(editor->currentDocument().toJson(), before);

    editor->previewCheckBox()->setChecked(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sections(editor).contains("preview"));
    editor->previewCheckBox()->setChecked(true);
    QCoreApplication::processEvents();
    // Still 42 and not the start value 1, so values typed earlier outlive switching the preview
    // off and on.
    EXPECT_EQ(editor->previewValueTable().value("Speed"), QStringLiteral("42"));
}

namespace {

// Everything a row shows: its texts and each named editor with its value,
// items, range and the properties the apply step reads back.
QStringList treeContents(const QTreeWidget *tree)
{
    QStringList lines;
    for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *section = tree->topLevelItem(i);
        // The mark for open or closed goes into each line, so two trees that differ only in a
        // collapsed section don't compare equal.
        const QString head = section->data(0, Qt::UserRole).toString() + (section->isExpanded() ? "+" : "-");
        for (int r = 0; r < section->childCount(); ++r) {
            QTreeWidgetItem *item = section->child(r);
            QString line = head + "|" + item->text(0) + "|" + item->text(1);
            // A row may have its widget in the value column or, failing that, in the first one.
            QWidget *widget = tree->itemWidget(item, 1) ? tree->itemWidget(item, 1) : tree->itemWidget(item, 0);
            QList<QWidget *> editors;
            // The row's widget can be a container, so the widgets inside it are listed too.
            if (widget)
                editors = QList<QWidget *>{widget} + widget->findChildren<QWidget *>();
            for (QWidget *editor : editors) {
                const QString name = editor->objectName();
                // Only named widgets are compared. Names starting with "qt_" belong to parts Qt
                // makes itself, such as the line edit within a spin box.
                if (name.isEmpty() || name.startsWith("qt_"))
                    continue;
                line += "|" + name + "=";
                if (auto *combo = qobject_cast<QComboBox *>(editor)) {
                    for (int k = 0; k < combo->count(); ++k)
                        line += combo->itemText(k) + "/" + combo->itemData(k).toString() + ";";
                    // A property that was not set reads as empty text, so combo boxes that don't
                    // use these two still compare well.
                    line += QString::number(combo->currentIndex()) + ":" + combo->currentText() + ":"
                            + combo->property("bindNeed").toString() + ":" + combo->property("bindCommitted").toString();
                } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
                    line += edit->text() + ":" + edit->placeholderText() + ":" + edit->property("hmiColorSource").toString();
                } else if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
                    line += QStringLiteral("%1..%2:%3").arg(spin->minimum()).arg(spin->maximum()).arg(spin->value());
                } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(editor)) {
                    line += QStringLiteral("%1..%2/%3:%4").arg(decimal->minimum()).arg(decimal->maximum())
                                .arg(decimal->decimals()).arg(decimal->value());
                } else if (auto *text = qobject_cast<QPlainTextEdit *>(editor)) {
                    line += text->toPlainText();
                } else if (auto *label = qobject_cast<QLabel *>(editor)) {
                    line += label->styleSheet();
                }
            }
            lines.append(line);
        }
    }
    return lines;
}

} // namespace

TEST_F(HmiPropertyTreeTest, ATreeRefilledForAnotherSelectionShowsWhatATreeMadeAnewShows)
{
    HmiElement first = testElement("b1", "Button", 0, 0);
    first.props.insert("text", "Start");
    first.props.insert("background", "primary");
    first.bindings.append({QStringLiteral("visible"), QStringLiteral("Shown"), QString(), QString()});
    HmiAction write;
    write.event = "press";
    write.cmd = "write";
    write.var = "Speed";
    write.value = 12;
    first.actions = {write, write};
    // The elements come mostly in pairs of one type with different contents. A refill that forgets
    // a text, a colour, a binding or an action of the first shows up as a difference on the
    // second.
    HmiElement second = testElement("b2", "Button", 100, 0, 80, 40, 7);
    second.props.insert("text", "Stop");
    second.props.insert("background", "#ff0000");
    second.props.insert("locked", "true");
    HmiAction go;
    go.event = "launch";
    go.cmd = "goto";
    go.screenId = "Main";
    second.actions = {go, write};
    HmiElement numeric = testElement("n1", "Numeric", 0, 100);
    // A font that is not expected to be installed, so the font row has to show a value outside its
    // list. The second Numeric has none, and the entry must not stay behind.
    numeric.props.insert("fontFamily", "No Such Family");
    numeric.bindings.append({QStringLiteral("value"), QStringLiteral("Level"), QString(), QString()});
    HmiElement numeric2 = testElement("n2", "Numeric", 100, 100);
    HmiElement area = testElement("t1", "TextArea", 0, 200);
    area.props.insert("text", "line one\nline two");
    HmiElement area2 = testElement("t2", "TextArea", 100, 200);
    HmiElement lamp = testElement("l1", "Lamp", 200, 200);
    lamp.props.insert("states", "0=#525252,,Off;1=#22C55E,,On");
    HmiScreenEditor *editor = editorWith({first, second, numeric, numeric2, area, area2, lamp});

    // The walk goes back to types seen before with other types in between, and it includes the
    // bare screen and selections of two and of three elements.
    const QList<QStringList> selections = {{"b1"}, {"n1"}, {"b2"}, {}, {"t1"}, {"b1"}, {"b1", "n1"},
                                           {"n2", "t2", "l1"}, {"n2"}, {"t2"}, {"l1"}, {"n1"}, {}, {"b2"}};
    // Made anew for every selection: the same theme again drops the kept trees.
    QList<QStringList> fresh;
    for (const QStringList &selection : selections) {
        select(editor, selection);
        // Without this the tree could be one kept from an earlier selection, and the expected
        // contents would themselves come from a refill.
        editor->setTheme(frame()->frameTheme());
        editor->rebuildPropertyTree();
        fresh.append(treeContents(editor->propertyTree()));
        EXPECT_FALSE(fresh.last().isEmpty());
    }
    // The same walk again refills the trees kept for earlier selections.
    editor->setTheme(frame()->frameTheme());
    QSet<QTreeWidget *> trees;
    for (int i = 0; i < selections.size(); ++i) {
        select(editor, selections.at(i));
        trees.insert(editor->propertyTree());
        EXPECT_EQ(treeContents(editor->propertyTree()), fresh.at(i)) << selections.at(i).join(",").toStdString();
    }
    // Fourteen selections fall into six kinds: Button, Numeric, TextArea, Lamp, the screen and
    // several elements. With a new tree for each selection the set could grow to fourteen.
    EXPECT_LT(trees.size(), 8);

    select(editor, {"b1"});
    QTreeWidget *buttonTree = editor->propertyTree();
    select(editor, {"n1"});
    select(editor, {"b2"});
    // The same tree object comes back for another Button, with a Numeric shown in between. This is
    // the reuse the comparisons above rely on.
    EXPECT_EQ(editor->propertyTree(), buttonTree);

    // Its rows write to the element now shown, one undo step each.
    const int steps = historyOf(editor).count();
    finish(row<QLineEdit>(editor, "prop_text"), QStringLiteral("Halt"));
    EXPECT_EQ(editor->currentDocument().elementById("b2")->propString("text"), QStringLiteral("Halt"));
    // "b1" was the first element shown in this tree. Its text stays "Start", so the rows don't
    // hold on to it.
    EXPECT_EQ(editor->currentDocument().elementById("b1")->propString("text"), QStringLiteral("Start"));
    EXPECT_EQ(historyOf(editor).count(), steps + 1);

    const QString folder = QuorvantisTest::screenshotFolder();
    if (!folder.isEmpty()) {
        // Saves the refilled tree and then one made anew for the same selection, so the two
        // pictures can be compared by eye.
        editor->resize(1280, 800);
        editor->grab().save(folder + QStringLiteral("/hmi-property-tree-refilled.png"));
        editor->setTheme(frame()->frameTheme());
        editor->rebuildPropertyTree();
        editor->grab().save(folder + QStringLiteral("/hmi-property-tree-anew.png"));
    }
}

TEST_F(HmiPropertyTreeTest, AnUnfinishedEditReachesItsElementWhenTheNextTreeIsARefill)
{
    HmiElement a = testElement("a", "Lamp", 0, 0);
    HmiElement b = testElement("b", "Lamp", 100, 0);
    // A text of its own for the second lamp, so it would show if "pump" reached it or stayed in
    // the row.
    b.description = QStringLiteral("valve");
    HmiScreenEditor *editor = editorWith({a, b});
    editor->resize(1200, 700);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    select(editor, {"b"});
    select(editor, {"a"});
    QTreeWidget *tree = editor->propertyTree();
    QLineEdit *description = row<QLineEdit>(editor, "elem_description");
    description->setFocus();
    QTest::keyClicks(description, QStringLiteral("pump"));
    select(editor, {"b"});
    // Both lamps use one tree, so the line edit that held "pump" is the one now showing "b". The
    // pending text has to be written to "a" before the row is filled again.
    EXPECT_EQ(editor->propertyTree(), tree);
    EXPECT_EQ(editor->currentDocument().elementById("a")->description, QStringLiteral("pump"));
    EXPECT_EQ(editor->currentDocument().elementById("b")->description, QStringLiteral("valve"));
    EXPECT_EQ(row<QLineEdit>(editor, "elem_description")->text(), QStringLiteral("valve"));
    // A refilled row must not count as typed into, or its text could be taken for a pending edit
    // at the next selection.
    EXPECT_FALSE(row<QLineEdit>(editor, "elem_description")->isModified());
}

TEST_F(HmiPropertyTreeTest, ComponentRowsShowNormalisedValuesChoicesAndPlaceholders)
{
    // Makes an element with just the given properties, so a property left out really is missing
    // and not empty.
    auto with = [](const char *id, const char *type, const QList<QPair<QString, QString>> &props) {
        HmiElement e = testElement(id, type, 0, 0);
        for (const auto &prop : props)
            e.props.insert(prop.first, prop.second);
        return e;
    };
    HmiScreenEditor *editor = editorWith({with("yes", "Button", {{"bold", " YES "}}), with("bare", "Button", {}),
                                          with("two", "Button", {{"bold", "2"}}),
                                          with("tri", "Triangle", {{"direction", "Right"}}),
                                          with("font", "Label", {{"fontFamily", ""}}), with("lamp", "Lamp", {{"states", ""}})});
    // The "bare" button below shows true only through this default, so the catalogue is checked
    // first.
    ASSERT_EQ(frame()->componentCatalog().find("Button")->defaultProps.value("bold").toLower(), QStringLiteral("true"));
    // " YES " is read as true without regard to blanks and case, a missing value falls back to the
    // catalogue's default, and "2" counts as false.
    const struct
    {
        const char *id;
        const char *shown;
    } bools[] = {{"yes", "true"}, {"bare", "true"}, {"two", "false"}};
    for (const auto &b : bools) {
        select(editor, {b.id});
        auto *bold = row<QComboBox>(editor, "prope_bold");
        ASSERT_TRUE(bold) << b.id;
        EXPECT_EQ(bold->currentData().toString(), QString::fromLatin1(b.shown)) << b.id;
    }
    select(editor, {"tri"});
    auto *direction = row<QComboBox>(editor, "prope_direction");
    ASSERT_TRUE(direction);
    // "Right" is matched to the choice whose data is "right", so the case of a stored value
    // doesn't matter to the row.
    EXPECT_EQ(direction->currentData().toString(), QStringLiteral("right"));
    select(editor, {"font"});
    auto *font = row<QComboBox>(editor, "prope_fontFamily");
    ASSERT_TRUE(font);
    // An empty family selects the first entry, which stands for the font of the theme.
    EXPECT_EQ(font->itemText(0), QStringLiteral("(theme default)"));
    EXPECT_EQ(font->currentIndex(), 0);
    select(editor, {"lamp"});
    auto *states = row<QLineEdit>(editor, "prop_states");
    ASSERT_TRUE(states);
    // The states are empty, so the row shows a sample of the notation as its placeholder.
    EXPECT_EQ(states->placeholderText(), QStringLiteral("0=#525252,,Off;1=#22C55E,on.svg,On"));
}

// "pump" typed into the Description row of Other's label and not finished, then Other taken away by the assistant's
// delete or by the Undo of its making, then a click into Main: the row of the screen that is gone writes nothing and
// asks nothing, its editor goes once nothing of it runs, and Main goes on.
TEST_F(HmiPropertyTreeTest, ARowWhoseScreenIsGoneWritesNothingAndAsksNothing)
{
    // Each road gets the frame and Other's editor and uses what it needs. Both must leave the
    // project without Other.
    const struct
    {
        const char *road;
        std::function<void(HmiManagerFrame *, HmiScreenEditor *)> takeAway;
    } roads[] = {
        {"the assistant's delete",
         [this](HmiManagerFrame *, HmiScreenEditor *other) { EXPECT_TRUE(other->aiDeleteFrame(project.get()).deleted); }},
        {"Undo down to the screen's making",
         [](HmiManagerFrame *f, HmiScreenEditor *) {
             // Checks that making Other is the newest step, so that one Undo takes the whole
             // screen away. The assertion leaves only this function, not the test.
             ASSERT_EQ(f->store.undoText(), QStringLiteral("New screen Other"));
             f->history()->undoAction()->trigger();
         }},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        // Each road starts with a project of its own, since the first one has already changed the
        // screens and the history.
        newProjectIn(temp.path());
        HmiManagerFrame *f = frame();
        HmiScreenEditor *main = editorWith({testElement("label_1", "Label", 0, 0)});
        HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Other"), 640, 400);
        page.elements = {testElement("label_1", "Label", 0, 0)};
        // A QPointer turns null when the editor is deleted, so it can be asked about afterwards
        // where a plain pointer would dangle.
        QPointer<HmiScreenEditor> other = f->createScreenEditor(QStringLiteral("Other"), page, true);
        ASSERT_TRUE(other);
        for (HmiScreenEditor *editor : {main, other.data()}) {
            editor->resize(900, 600);
            editor->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
        }
        other->activateWindow();
        // The row has to hold the real keyboard focus, because it is the loss of that focus that
        // would finish the edit later.
        ASSERT_TRUE(QTest::qWaitForWindowActive(other));
        select(other, {"label_1"});
        QLineEdit *description = row<QLineEdit>(other, "elem_description");
        ASSERT_NE(description, nullptr);
        description->setFocus();
        QTest::keyClicks(description, QStringLiteral("pump"));
        ASSERT_TRUE(description->hasFocus());
        ModalAnswerer boxes;
        road.takeAway(f, other);
        // Taken after the screen is gone, so the comparison covers only what the click into Main
        // sets off.
        const QByteArray gone = hmiWrittenProject(f->store);
        const int steps = f->store.undoCount();
        main->activateWindow();
        QTest::mouseClick(main->canvasView()->viewport(), Qt::LeftButton, {}, QPoint(300, 300));
        QCoreApplication::processEvents();
        // Posted deletions are delivered by an explicit call, as the test runs no event loop of
        // its own that would get to them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(other.isNull()) << "the editor of a screen that is gone";
        EXPECT_EQ(boxes.texts, QStringList());
        EXPECT_TRUE(hmiWrittenProject(f->store) == gone);
        EXPECT_EQ(f->store.undoCount(), steps);
        EXPECT_EQ(f->screenIds(), QStringList{QStringLiteral("Main")});
        EXPECT_EQ(editorsApartFromProject(f), QString());
    }
}

// Other's own menu open on its canvas while the assistant deletes Other and a nested loop then runs the deletions
// posted: the editor stays while its menu is open and goes once the menu returns.
TEST_F(HmiPropertyTreeTest, AnEditorTakenAwayWhileItsOwnMenuIsOpenGoesOnceTheMenuReturns)
{
    HmiManagerFrame *f = frame();
    editorWith({testElement("label_1", "Label", 0, 0)});
    QPointer<HmiScreenEditor> other = f->createScreenEditor(QStringLiteral("Other"), HmiDocument(), true);
    ASSERT_TRUE(other);
    // Both flags start false, so the test fails and doesn't pass by default if no menu was open
    // when the timer ran.
    bool deletedInTheMenu = false;
    bool aliveInTheMenu = false;
    // Opening the menu blocks the test in the menu's own event loop. The timer is set beforehand
    // and fires in there, which is the only chance to act while the menu is open.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        deletedInTheMenu = other->aiDeleteFrame(project.get()).deleted;
        // Forces the posted deletions through while the menu is still open, just when the editor
        // must not be among them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        aliveInTheMenu = !other.isNull();
        // Lets the menu return, and with it the onCanvasContextMenu call below.
        menu->close();
    });
    other->onCanvasContextMenu(QPoint());
    EXPECT_TRUE(deletedInTheMenu);
    EXPECT_TRUE(aliveInTheMenu);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(other.isNull());
    EXPECT_EQ(f->screenIds(), QStringList{QStringLiteral("Main")});
}

// A slider's minimum typed at or above its maximum in its property row is refused with the reason (the panel would
// hold each entry at the maximum) and nothing is written; a minimum below it is written.
TEST_F(HmiPropertyTreeTest, AnElementsMinimumTypedAtOrAboveItsMaximumIsRefusedWithTheReason)
{
    HmiElement slider = testElement("s", "Slider", 0, 0, 200, 40);
    slider.props.insert(QStringLiteral("min"), 0);
    slider.props.insert(QStringLiteral("max"), 100);
    HmiScreenEditor *editor = editorWith({slider});
    HmiManagerFrame *f = frame();
    const auto typeLimit = [editor](const char *key, double value) {
        auto *spin = row<QDoubleSpinBox>(editor, QStringLiteral("propd_") + QLatin1String(key));
        // A missing row is reported with its key, and the return keeps the lines after it from
        // using a null pointer.
        EXPECT_NE(spin, nullptr) << key;
        if (!spin)
            return;
        spin->setValue(value);
        emit spin->editingFinished();
        QCoreApplication::processEvents();
    };
    // Both limits as one text, such as "0..100". The -1 would show a property that is missing, and
    // a missing element gives an empty text.
    const auto limits = [editor](const char *id) {
        const HmiElement *element = editor->currentDocument().elementById(QString::fromLatin1(id));
        return element ? QStringLiteral("%1..%2").arg(element->propNumber(QStringLiteral("min"), -1))
                             .arg(element->propNumber(QStringLiteral("max"), -1))
                       : QString();
    };
    ModalAnswerer boxes;
    select(editor, {"s"});
    const int steps = f->store.undoCount();
    typeLimit("min", 150);
    // Stops here if there isn't exactly one box, since the next check reads the first text.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.at(0),
              QStringLiteral("HMI|Not changed: the element s on Main has its minimum 150 not below its maximum 100, so "
                             "the panel would hold each of its values at 100."));
    EXPECT_EQ(limits("s"), QStringLiteral("0..100"));
    EXPECT_EQ(f->store.undoCount(), steps);
    // The rows show what the element holds again when it is selected anew as well.
    const auto reselect = [editor] {
        // Selecting nothing first makes sure the selection really changes, so the rows are filled
        // again from the element.
        select(editor, {});
        select(editor, {"s"});
        EXPECT_EQ(row<QDoubleSpinBox>(editor, QStringLiteral("propd_min"))->value(),
                  editor->currentDocument().elementById(QStringLiteral("s"))->propNumber(QStringLiteral("min"), -1));
    };
    reselect();
    // The maximum 0 meets the minimum 0: equal limits are refused like crossed ones, with a second
    // box.
    typeLimit("max", 0);
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(limits("s"), QStringLiteral("0..100"));
    reselect();
    typeLimit("min", 20);
    EXPECT_EQ(boxes.texts.size(), 2);
    EXPECT_EQ(limits("s"), QStringLiteral("20..100"));
    // Of the three edits only the last one was written, so the history has grown by one.
    EXPECT_EQ(f->store.undoCount(), steps + 1);

}

// Keys typed into a slider's limit rows and its id row, each ended by Return: a refused edit shows its reason and the
// row shows what the element holds again at once; the row after it is typed into as usual.
TEST_F(HmiPropertyTreeTest, ARefusedRowShowsWhatTheElementHoldsAtOnce)
{
    HmiElement slider = testElement("s", "Slider", 0, 0, 200, 40);
    slider.props.insert(QStringLiteral("min"), 0);
    slider.props.insert(QStringLiteral("max"), 100);
    HmiScreenEditor *editor = editorWith({slider, testElement("other", "Lamp", 300, 0)});
    HmiManagerFrame *f = frame();
    select(editor, {"s"});
    // A reason is set where a message box must come and is null where none may. "shown" is what
    // the row must hold afterwards, the old value for a refused edit and the new one for an
    // accepted edit.
    const struct
    {
        const char *row;
        const char *typed;
        const char *reason;
        const char *shown;
    } cases[] = {
        {"propd_min", "150", "the element s on Main has its minimum 150 not below its maximum 100", "0"},
        {"propd_max", "0", "the element s on Main has its minimum 0 not below its maximum 0", "100"},
        {"geo_id", "a b", nullptr, "s"},
        {"geo_id", "other", nullptr, "s"},
        {"propd_min", "20", nullptr, "20"},
    };
    // The cases run on one element in this order. The last one types into a row that was refused
    // before, which shows that it still takes edits.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.typed);
        const int steps = f->store.undoCount();
        // Looked up by name in each round, since a refusal or a write may have replaced or
        // refilled the tree.
        QWidget *rowWidget = row<QWidget>(editor, QLatin1String(c.row));
        ASSERT_NE(rowWidget, nullptr);
        ModalAnswerer boxes;
        // Selects the old text first, so the keys replace it and are not added to it.
        QTest::keyClick(rowWidget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rowWidget, QLatin1String(c.typed));
        QTest::keyClick(rowWidget, Qt::Key_Return);
        QCoreApplication::processEvents();
        if (c.reason) {
            ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
            EXPECT_TRUE(boxes.texts.at(0).contains(QLatin1String(c.reason))) << boxes.texts.at(0).toStdString();
            EXPECT_EQ(f->store.undoCount(), steps);
        } else {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        }
        QWidget *shownRow = row<QWidget>(editor, QLatin1String(c.row));
        ASSERT_NE(shownRow, nullptr);
        auto *shownSpin = qobject_cast<QDoubleSpinBox *>(shownRow);
        // The expected number goes through the spin box's own formatting, so the decimals and the
        // decimal sign agree with what it shows. An id row is compared as plain text.
        EXPECT_EQ(shownSpin ? shownSpin->cleanText() : qobject_cast<QLineEdit *>(shownRow)->text(),
                  shownSpin ? shownSpin->textFromValue(QString::fromLatin1(c.shown).toDouble())
                            : QString::fromLatin1(c.shown));
    }
    const HmiElement *held = editor->currentDocument().elementById(QStringLiteral("s"));
    ASSERT_NE(held, nullptr);
    // Only the accepted 20 has reached the element. The maximum is still the 100 it started with.
    EXPECT_EQ(held->propNumber(QStringLiteral("min"), -1), 20);
    EXPECT_EQ(held->propNumber(QStringLiteral("max"), -1), 100);
    EXPECT_FALSE(editor->currentDocument().elementById(QStringLiteral("a b")));
}
