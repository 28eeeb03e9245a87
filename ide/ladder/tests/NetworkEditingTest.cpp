/*
 * Runs the editing commands of ladder networks from end to end: typed instructions, menus, tool
 * bar, keys, mouse, clipboard, drops and the call rules. A test puts cells straight into network
 * 1, sets the cursor, runs one command and compares the layout, the row count, the message boxes
 * and the undo stack with what it expects. Dialogs are either replaced by runners that answer from
 * a script shared through the fixture, or left real and answered by helpers that poll for them.
 * The runners hold pointers to the fixture, so they are cleared before it is torn down. Each
 * derived fixture adds its own helpers and calls its base's set-up first.
 */
#include "EditorFixture.h"

#include <ladder/CC_Element.h>
#include <ladder/CallInputDialog.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/CmdLineEdit.h>
#include <ladder/Contacts.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/FB_Element.h>
#include <ladder/LDScene.h>
#include <ladder/LadderDialogs.h>
#include <ladder/lineinsertDialog.h>
#include <ladder/SimpleCells.h>
#include <ladder/UserFunc_Element.h>

#include <project/SubsManager.h>

#include <frames/tests/ModalAnswerer.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPushButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QCompleter>
#include <QDir>
#include <QDialogButtonBox>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <TestScreenshots.h>

namespace {

// Builds what a dialog would return: the first word becomes the instruction in upper case, the
// rest stay operands as written. "MOV D0 D1" gives MOV with D0 and D1, and an empty text gives an
// empty instruction. The byEnter flag matters to the typing loop, which goes on to the next cell
// only after a line accepted with Return.
InstructionEntry line(const char *text, bool byEnter = true, const char *comment = "")
{
    InstructionEntry entry;
    QStringList words = QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    entry.instruction = words.isEmpty() ? QString() : words.takeFirst().toUpper();
    entry.operands = words;
    entry.comment = QString::fromLatin1(comment);
    entry.acceptedByEnter = byEnter;
    return entry;
}

// Separators are left out, so expectations need to list only the entries a user can pick.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *a : menu.actions()) {
        if (!a->isSeparator())
            texts << a->text();
    }
    return texts;
}

// Compares the whole text, including the trailing blank that some entries have, as in "Append on
// last row ". Null means the menu does not offer the entry, which some tests check for. The result
// is to be used only while the menu exists.
QAction *entryNamed(const QMenu &menu, const char *text)
{
    for (QAction *a : menu.actions()) {
        if (a->text() == QString::fromLatin1(text))
            return a;
    }
    return nullptr;
}

// Clicks the named standard button of every message box that comes up.
std::function<void(QWidget *)> pressButton(QDialogButtonBox::StandardButton which)
{
    return [which](QWidget *w) {
        if (auto *buttons = w->findChild<QDialogButtonBox *>()) {
            // A button box without the wanted button falls through to the rejection below, so an
            // unexpected dialog ends instead of blocking the test in its modal loop.
            if (QAbstractButton *b = buttons->button(which)) {
                b->click();
                return;
            }
        }
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
    };
}

// Hands each instruction dialog that a typed letter opens inside the
// editor's window to the handler, and the same dialog again once a box over it has
// closed; such dialogs are not modal, so a ModalAnswerer does not see them.
class TypingDialogAnswerer : public QObject
{
public:
    explicit TypingDialogAnswerer(std::function<void(DialogCmdInput *)> handler)
    {
        // Installed on the application so that the filter sees the show events of all widgets in
        // this thread. QObject's destructor removes it again.
        qApp->installEventFilter(this);
        QObject::connect(&m_timer, &QTimer::timeout, [this, handler] {
            // While a modal box is open, the dialog below it cannot take keys. It gets its turn on
            // a later tick, once the box has closed.
            if (QApplication::activeModalWidget())
                return;
            // Searches all widgets, not just the top-level ones, because the dialog sits inside
            // the editor's window.
            for (QWidget *widget : QApplication::allWidgets()) {
                auto *dialog = qobject_cast<DialogCmdInput *>(widget);
                if (!dialog || !dialog->isVisible() || dialog->isModal())
                    continue;
                // Each dialog is handed over once, and a second time only if a modal box has been
                // shown since, as happens after a refusal. Both fields are set before the handler
                // runs, because the handler may turn the event loop and so re-enter this slot. The
                // return matters too: after the handler, the widget list may hold pointers to
                // deleted widgets.
                if (dialog != m_answered || m_boxShown) {
                    m_answered = dialog;
                    m_boxShown = false;
                    handler(dialog);
                    return;
                }
            }
        });
        m_timer.start(5);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only takes note of a modal widget being shown. The cast is valid because isWidgetType()
        // is tested first, and returning false lets every event through.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isModal())
            m_boxShown = true;
        return false;
    }

private:
    QTimer m_timer;
    // Becomes null when the dialog is deleted, so a later dialog at the same address is not
    // mistaken for one that was already answered.
    QPointer<DialogCmdInput> m_answered;
    bool m_boxShown = false;
};

} // namespace

// The editing commands of a network of a program editor, with the dialogs
// answered by a script: each scripted line is what the user accepted.
class Editing : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        // The preset is recorded before the script is looked at, so a cancelled opening leaves its
        // trace too. With no line left the runner returns false, which is Cancel; that also ends a
        // typing loop that would otherwise keep asking.
        LadderDialogs::setInstructionRunner([this](LDScene *, const QString &preset, Element *, InstructionEntry *e) {
            presets << preset;
            if (lines.isEmpty())
                return false;
            *e = lines.takeFirst();
            return true;
        });
        // Takes its answers from the same list as the instruction runner, so a test scripts one
        // sequence whichever dialog asks. Only the counter tells how often this one opened.
        LadderDialogs::setOperandRunner([this](LDScene *, const QString &, Element *, InstructionEntry *e) {
            ++operandDialogs;
            if (lines.isEmpty())
                return false;
            *e = lines.takeFirst();
            return true;
        });
        // The caption is recorded even for a cancelled dialog. A negative countAnswer plays
        // Cancel, since the runner then returns false.
        LadderDialogs::setCountRunner([this](LDScene *, const QString &caption, int *count) {
            captions << caption;
            *count = countAnswer;
            return countAnswer >= 0;
        });
    }
    void TearDown() override
    {
        // The runners captured this fixture and are held outside it, so they have to go before it
        // does. An empty function also brings the real dialog back, which some tests use on
        // purpose.
        LadderDialogs::setInstructionRunner({});
        LadderDialogs::setOperandRunner({});
        LadderDialogs::setCountRunner({});
        EditorFixture::TearDown();
    }

public:
    // Fetched anew at each call, so it is right after newProgram() as well. The helpers from here
    // on are public because the case tables reach them through an Editing reference; a derived
    // test class could not use protected members that way.
    LDScene *sc() const { return net(1)->ldScene(); }
    // Cells straight into network 1 without an undo step.
    void putIn(const QList<Element *> &cells)
    {
        for (Element *e : cells) {
            // Adds rows at the end until the cell fits. A contact on row 2 of a one-row network
            // needs 2 + 1 rows, so two are added and rowCount becomes 3.
            while (e->row + e->heightCells > sc()->rowCount)
                sc()->insertEmptyRows(sc()->rowCount, 1);
            sc()->addElement(e);
        }
        // Leaves nothing selected, so that the command under test works from the cursor unless the
        // test selects something itself.
        sc()->clearSelection();
    }
    // Takes column before row, while selectNetworkCell() wants the row first. Clearing the
    // selection afterwards leaves the bare cursor, so commands that prefer a selection do not find
    // one.
    void cursor(int col, int row)
    {
        editor->selectNetworkCell(net(1), row, col, false);
        sc()->clearSelection();
    }
    QStringList cells() const { return layout(sc()); }
    Element *at(int col, int row) const { return sc()->elementAt(col, row); }
    ElementItem *drawn(int col, int row) const { return sc()->drawingOf(at(col, row)); }
    // An empty result stands for no cell as well as for a cell without operands, so tests that
    // need to tell the two apart check at() or cells() too.
    QString operandsAt(int col, int row) const
    {
        const Element *e = at(col, row);
        return e ? e->operands().join(QLatin1Char(' ')) : QString();
    }
    // Sends the key to the scene itself. The view, its filters and the shortcut handling are
    // bypassed; the tests that need those click keys on the view instead.
    void keyOnNetwork(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(sc(), &press);
    }

    QList<InstructionEntry> lines;
    QStringList presets;
    QStringList captions;
    int countAnswer = 1;
    int operandDialogs = 0;
};

TEST_F(Editing, TypedEntryAtTheCursor)
{
    // The fields "next" and "expected" count only for accepted lines. Examples: VLINE3 at row 1
    // links rows 2 to 4, so the network grows from two rows to five. HLINE4 at column 1 fills
    // columns 1 to 4 and continues at 5. A compare box at column 1 is three columns wide and
    // continues at 4.
    struct Case
    {
        const char *name;
        int col, row;
        const char *text;
        std::function<QList<Element *>(Editing &)> setup;
        bool ok;
        int next;
        QStringList expected;
        const char *message;
        int rowsAfter;
    } cases[] = {
        {"VLINE", 2, 1, "VLINE", {}, true, 2, {"VLINE_TYPE@2,2"}, nullptr, 3},
        {"VLINE3 adds rows", 2, 1, "VLINE3", {}, true, 2, {"VLINE_TYPE@2,2", "VLINE_TYPE@2,3", "VLINE_TYPE@2,4"},
         nullptr, 5},
        {"VLINE60", 2, 1, "VLINE60", {}, false, 0, {}, "Error|too much line count.", 2},
        {"VLINE0 is a box", 2, 0, "VLINE0", {}, true, 3, {"FB_TYPE@2,0"}, nullptr, 2},
        {"HLINE4", 1, 0, "HLINE4", {}, true, 5, {"LINE_TYPE@1,0", "LINE_TYPE@2,0", "LINE_TYPE@3,0", "LINE_TYPE@4,0"},
         nullptr, 2},
        {"OUT in column 0", 0, 0, "OUT Y0", {}, false, 0, {}, "Error|The first column cannot be inserted out instruction",
         2},
        {"OR in row 0", 0, 0, "OR X1", {}, false, 0, {}, "Error|The editing position is incorrect.", 2},
        {"OR with its link", 0, 1, "OR X1", {}, true, 1, {"LD_TYPE@0,1", "VLINE_TYPE@0,1"}, nullptr, 2},
        {"second OR links the next column", 0, 1, "ORI X2",
         [](Editing &) { return QList<Element *>{new VerticalLinkCell(0, 1)}; }, true, 1,
         {"LDI_TYPE@0,1", "VLINE_TYPE@0,1", "VLINE_TYPE@1,1"}, nullptr, 2},
        {"NOP in column 0", 0, 0, "NOP", {}, true, 1, {"FB_TYPE@0,0"}, nullptr, 2},
        {"END in column 0", 0, 0, "END", {}, true, 1, {"FB_TYPE@0,0"}, nullptr, 2},
        {"MOV in column 0", 0, 0, "MOV D0 D1", {}, false, 0, {},
         "Error|The first column cannot be inserted funciton instruction", 2},
        {"mep in column 0", 0, 0, "mep", {}, false, 0, {}, "Error|The first column cannot be add ising instruction", 2},
        {"INV in column 0", 0, 0, "INV", {}, false, 0, {}, "Error|The first column cannot be add reverser instruction",
         2},
        {"compare box", 1, 0, "LD= D0 K5", {}, true, 4, {"CC_TYPE@1,0"}, nullptr, 2},
        {"contact", 0, 0, "LD X0", {}, true, 1, {"LD_TYPE@0,0"}, nullptr, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->newProgram();
        // Each case starts from two rows, which gives the entries for row 1 a row to stand on and
        // makes the row counts in the table comparable.
        sc()->insertEmptyRows(1, 1);
        if (c.setup)
            putIn(c.setup(*this));
        // Taken after the case's own cells are in, so a refused line is compared with the prepared
        // network and not with an empty one.
        const QStringList before = cells();
        cursor(c.col, c.row);
        ModalAnswerer answerer;
        const InstructionEntry e = line(c.text);
        const LDScene::EntryResult r = sc()->enterInstruction(e.instruction, e.operands, QStringLiteral("note"));
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.nextColumn, c.next);
            QStringList expected = c.expected;
            // The table lists cells in an order that is easy to read, while cells() returns them
            // sorted.
            expected.sort();
            EXPECT_EQ(cells(), expected);
        } else {
            EXPECT_EQ(cells(), before);
        }
        EXPECT_EQ(answerer.texts, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
        EXPECT_EQ(sc()->rowCount, c.rowsAfter);
    }
}

TEST_F(Editing, EditingACellReplacesItInOneStepOrOnlyItsComment)
{
    putIn({contact(1, 0, "X0")});
    Element *old = at(1, 0);
    // Counted after the cells are in place, so the comparison below shows only what editElement()
    // itself adds.
    const int steps = editor->undoStack()->count();

    // Instruction and operands equal those of the cell, so only the comment is taken over: the
    // cell object stays the same and the stack does not grow.
    lines = {line("LD X0", false, "start button")};
    EXPECT_TRUE(sc()->editElement(old));
    EXPECT_EQ(at(1, 0), old);
    EXPECT_EQ(old->comment(), QStringLiteral("start button"));
    EXPECT_EQ(editor->undoStack()->count(), steps) << "a comment alone is no undo step";

    lines = {line("OUT Y3")};
    EXPECT_TRUE(sc()->editElement(old));
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@1,0"}));
    EXPECT_EQ(operandsAt(1, 0), QStringLiteral("Y3"));
    // The undo has to bring back the very object that was replaced, not an equal copy, so the
    // replaced cell must outlive its replacement on the undo stack.
    editor->undoStack()->undo();
    EXPECT_EQ(at(1, 0), old);
    EXPECT_EQ(operandsAt(1, 0), QStringLiteral("X0"));

    // An instruction box comes back from the instruction dialog and is rebuilt from the line.
    putIn({box(2, 0, "MOV", {"D0", "D1"})});
    lines = {line("MOV D0 D1 D2")};
    EXPECT_TRUE(sc()->editElement(at(2, 0)));
    EXPECT_EQ(operandsAt(2, 0), QStringLiteral("D0 D1 D2"));
    // One column for the instruction and one for each operand: three operands make four columns,
    // where the two-operand MOV takes three.
    EXPECT_EQ(at(2, 0)->widthCells, 4);
}

TEST_F(Editing, CallBoxEditInAFunctionBlockIsRefused)
{
    openFrame(3);
    auto *call = new SubroutineCallCell(1, 0, 3);
    call->calleePath = QStringLiteral("QV110/SUB/Motor");
    putIn({call});
    ModalAnswerer answerer;
    // Refused with false and a message, because the frame is of type 3 and the cell is a
    // subroutine call. The same kind of cell is allowed in the main program.
    EXPECT_FALSE(sc()->editElement(call));
    EXPECT_EQ(answerer.texts, QStringList({"Error|Functional modules cannot call sub functions"}));
}

TEST_F(Editing, TypingOpensTheInstructionDialogAndContinuesCellByCell)
{
    cursor(0, 0);
    struct Key
    {
        const char *name;
        int key;
        Qt::KeyboardModifiers mods;
        const char *text;
        QStringList presets;
    } keys[] = {
        {"a letter presets the dialog", Qt::Key_M, Qt::NoModifier, "m", {"m"}},
        {"a digit opens nothing", Qt::Key_5, Qt::NoModifier, "5", {}},
        {"Return opens it empty", Qt::Key_Return, Qt::NoModifier, "\r", {""}},
        {"with Ctrl nothing opens", Qt::Key_M, Qt::ControlModifier, "m", {}},
    };
    // No line is scripted here, so each dialog that opens is cancelled at once and only its preset
    // remains. A list holding one empty string means it opened without a preset; an empty list
    // means it did not open.
    for (const Key &k : keys) {
        SCOPED_TRACE(k.name);
        presets.clear();
        keyOnNetwork(k.key, k.mods, QString::fromLatin1(k.text));
        EXPECT_EQ(presets, k.presets);
    }
    EXPECT_TRUE(sc()->elementList.isEmpty());

    // Three contacts with Return after each: the entry moves on cell by cell
    // and stops in front of the cell that is taken.
    putIn({coil(3, 0, "Y1")});
    cursor(0, 0);
    presets.clear();
    // Four lines are scripted but only three can be used: they fill columns 0 to 2, and the coil
    // at column 3 stops the loop before it asks again. Inside a rung AND X1 is drawn as an LD cell
    // and ANI X2 as an LDI cell.
    lines = {line("LD X0"), line("AND X1"), line("ANI X2"), line("LD X9")};
    keyOnNetwork(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    EXPECT_EQ(presets, QStringList({"l", "", ""}));
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@3,0", "LDI_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0"}));
    EXPECT_EQ(operandsAt(2, 0), QStringLiteral("X2"));
    EXPECT_EQ(lines.size(), 1) << "the loop stopped before the next cell";

    // A line accepted with the dialog's button ends the loop after it.
    editor->newProgram();
    cursor(0, 0);
    presets.clear();
    // The first line counts as accepted by the button, so the loop ends although the next cell is
    // free and a second line is waiting.
    lines = {line("LD X0", false), line("OUT Y0")};
    keyOnNetwork(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@0,0"}));
}

TEST_F(Editing, RowsAndColumns)
{
    struct Case
    {
        const char *name;
        std::function<void(Editing &)> act;
        QStringList expected;
        int rowsAfter;
    } cases[] = {
        {"Insert row with 2 on row 3",
         [](Editing &t) {
             // Two rows go in at row 3: rows 3 and 4 move to 5 and 6, row 2 stays, and five rows
             // become seven. There is one rail cell per row, so their number has to follow.
             t.putIn({t.contact(0, 2), t.contact(0, 3), t.coil(1, 4)});
             t.cursor(0, 3);
             t.countAnswer = 2;
             t.sc()->onInsertRow();
             EXPECT_EQ(t.sc()->cursorCell->row, 5) << "the cursor stays on its element";
             EXPECT_EQ(t.sc()->railCells.size(), 7);
         },
         {"COIL_TYPE@1,6", "LD_TYPE@0,2", "LD_TYPE@0,5"}, 7},
        {"Add rows on a one-row network",
         [](Editing &t) {
             // The row goes in front of the last one, so with a single row the contact itself
             // moves down to row 1.
             t.putIn({t.contact(0, 0)});
             t.sc()->onAppendLastRow();
             EXPECT_EQ(t.captions.last(), QStringLiteral("Add rows"));
         },
         {"LD_TYPE@0,1"}, 2},
        {"Add row below the smallest of the selection and the cursor",
         [](Editing &t) {
             // Selected are rows 2 and 5, the cursor is on 4; the smallest is 2. The new row
             // becomes row 3 and the contact of row 5 ends up on row 6.
             t.putIn({t.contact(0, 2), t.contact(0, 5)});
             t.cursor(0, 4);
             t.drawn(0, 2)->setSelected(true);
             t.drawn(0, 5)->setSelected(true);
             t.sc()->onAppendRow();
         },
         {"LD_TYPE@0,2", "LD_TYPE@0,6"}, 7},
        {"Insert column in front on linked rows",
         [](Editing &t) {
             // The vertical link ties row 1 to row 0, so both rows shift together. The column
             // freed in each is filled with a line to keep the rungs connected, and the link moves
             // from column 2 to 3.
             t.putIn({t.contact(0, 0), t.contact(0, 1), new VerticalLinkCell(2, 1), t.coil(3, 0)});
             t.cursor(0, 0);
             t.sc()->onInsertFrontCol();
         },
         {"COIL_TYPE@4,0", "LD_TYPE@1,0", "LD_TYPE@1,1", "LINE_TYPE@0,0", "LINE_TYPE@0,1", "VLINE_TYPE@3,1"}, 2},
        {"A row that is not linked shifts alone",
         [](Editing &t) {
             // Without a link between them, only the cursor's row moves; row 0 stays as it is and
             // no line is put in.
             t.putIn({t.contact(0, 0), t.contact(1, 1)});
             t.cursor(1, 1);
             t.sc()->onInsertFrontCol();
         },
         {"LD_TYPE@0,0", "LD_TYPE@2,1"}, 2},
        {"Insert column at back on a coil does nothing",
         [](Editing &t) {
             t.putIn({t.coil(2, 0)});
             t.cursor(2, 0);
             t.sc()->onInsertBackCol();
             EXPECT_TRUE(t.captions.isEmpty()) << "no dialog";
         },
         {"COIL_TYPE@2,0"}, 1},
        {"A shift past the last column drops nothing",
         [](Editing &t) {
             // The coil goes from column 15 to 17 and must still be in the list afterwards.
             t.putIn({t.contact(0, 0), t.coil(15, 0)});
             t.cursor(0, 0);
             t.countAnswer = 2;
             t.sc()->onInsertFrontCol();
         },
         {"COIL_TYPE@17,0", "LD_TYPE@2,0", "LINE_TYPE@0,0", "LINE_TYPE@1,0"}, 1},
        {"Delete vertical line twice follows the cursor down",
         [](Editing &t) {
             // The command deletes the link on the row below the cursor and then moves the cursor
             // there. Starting on row 1 it takes the links of rows 2 and 3, one per call, and
             // leaves the one on row 4.
             t.putIn({new VerticalLinkCell(4, 2), new VerticalLinkCell(4, 3), new VerticalLinkCell(4, 4)});
             t.cursor(4, 1);
             t.sc()->onDelVectLine();
             EXPECT_EQ(t.sc()->cursorCell->row, 2);
             t.sc()->onDelVectLine();
             EXPECT_EQ(t.sc()->cursorCell->row, 3);
         },
         {"VLINE_TYPE@4,4"}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->newProgram();
        captions.clear();
        // Cases change the scripted count, so it is set back before each one.
        countAnswer = 1;
        c.act(*this);
        EXPECT_EQ(cells(), c.expected);
        EXPECT_EQ(sc()->rowCount, c.rowsAfter);
    }
}

TEST_F(Editing, DeletingRowsAndClearingComeBackInOneUndo)
{
    QList<Element *> seven;
    // One contact on each of seven rows, plus a link on row 3 and a coil on row 5, so the deletion
    // of rows 2 and 5 has to move cells up as well as remove them.
    for (int r = 0; r < 7; ++r)
        seven << contact(0, r, "X0");
    seven << new VerticalLinkCell(1, 3) << coil(2, 5);
    putIn(seven);
    const QStringList before = cells();
    drawn(0, 2)->setSelected(true);
    drawn(0, 5)->setSelected(true);
    sc()->ondelrow();
    EXPECT_EQ(sc()->rowCount, 5);
    // One undo restores the cells and the row count together, so the deletion of several rows must
    // be a single step on the stack.
    editor->undoStack()->undo();
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(sc()->rowCount, 7);

    {
        // The refusal is tried first on the same network: only after No has left it untouched does
        // the Yes branch show that the answer makes the difference.
        ModalAnswerer no(pressButton(QDialogButtonBox::No));
        sc()->onClear();
    }
    EXPECT_EQ(cells(), before);
    {
        ModalAnswerer yes(pressButton(QDialogButtonBox::Yes));
        sc()->onClear();
        EXPECT_EQ(yes.texts,
                  QStringList({"Confirm clear|Are you sure you want to clear all elements in the current network?"}));
    }
    EXPECT_TRUE(sc()->elementList.isEmpty());
    editor->undoStack()->undo();
    EXPECT_EQ(cells(), before);
}

TEST_F(Editing, DeletionTakesTheLinkAlongAndPlacesTheCursor)
{
    putIn({contact(2, 1), contact(3, 1), contact(4, 2), new VerticalLinkCell(4, 2)});
    drawn(4, 2)->setSelected(true);
    sc()->ondelitem();
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@2,1", "LD_TYPE@3,1"})) << "the link on its left edge goes too";

    // With nothing selected, the cell under the cursor goes. The cursor then moves to its left
    // neighbour and selects it, so a repeated delete works its way back along the rung.
    cursor(3, 1);
    sc()->ondelitem();
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@2,1"}));
    EXPECT_EQ(sc()->cursorCell->col, 2);
    EXPECT_TRUE(drawn(2, 1)->isSelected());

    // Nothing at the cursor: an empty undo step, the cursor stays.
    cursor(7, 0);
    const int steps = editor->undoStack()->count();
    sc()->ondelitem();
    EXPECT_EQ(editor->undoStack()->count(), steps + 1);
    EXPECT_EQ(sc()->cursorCell->col, 7);
}

TEST_F(Editing, ElementInsertion)
{
    struct Case
    {
        const char *name;
        std::function<void(Editing &)> act;
        QStringList expected;
        const char *message;
    } cases[] = {
        {"Insert LD at front on a coil",
         [](Editing &t) {
             // "At front" uses the cursor's own column: the new contact takes column 1 and the
             // coil moves to 2.
             t.putIn({t.contact(0, 0), t.coil(1, 0)});
             t.cursor(1, 0);
             t.lines = {line("LDI X5")};
             t.sc()->insertFrontItems();
         },
         {"COIL_TYPE@2,0", "LDI_TYPE@1,0", "LD_TYPE@0,0"}, nullptr},
        {"Insert LD at back on a coil opens nothing",
         [](Editing &t) {
             t.putIn({t.contact(0, 0), t.coil(1, 0)});
             t.cursor(1, 0);
             t.sc()->oninsertBackItems();
             EXPECT_EQ(t.operandDialogs, 0);
         },
         {"COIL_TYPE@1,0", "LD_TYPE@0,0"}, nullptr},
        {"Insert LD at back behind a wide compare box",
         [](Editing &t) {
             // The box covers columns 2 to 4 and the cursor is inside it at 3. The new contact
             // goes behind the whole box at column 5, not at column 4.
             auto *cmp = new CompareCell(2, 0, 3);
             cmp->setInstruction(QStringLiteral("LD="));
             cmp->setOperands({"D0", "K1"});
             t.putIn({t.contact(0, 0), t.contact(1, 0), cmp, t.coil(5, 0)});
             t.cursor(3, 0);
             t.lines = {line("LD X7")};
             t.sc()->oninsertBackItems();
         },
         {"CC_TYPE@2,0", "COIL_TYPE@6,0", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@5,0"}, nullptr},
        {"ANDP behind the cursor",
         [](Editing &t) {
             // ANDP is drawn as an LDP cell. It goes behind the cursor's contact, into column 4,
             // and pushes the coil to 5.
             t.putIn({t.contact(0, 0), t.contact(1, 0), t.contact(2, 0), t.contact(3, 0), t.coil(4, 0)});
             t.cursor(3, 0);
             t.sc()->insertInstruction(QStringLiteral("ANDP"), {"X1"});
             EXPECT_EQ(t.operandsAt(4, 0), QStringLiteral("X1"));
         },
         {"COIL_TYPE@5,0", "LDP_TYPE@4,0", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@2,0", "LD_TYPE@3,0"}, nullptr},
        {"OUT over two contacts keeps the line",
         [](Editing &t) {
             // The coil takes the place of the contacts at columns 1 and 2, and the line at column
             // 3 is outside its reach and stays.
             t.putIn({t.contact(0, 0), t.contact(1, 0), t.contact(2, 0), new LineCell(3, 0, 1)});
             t.cursor(1, 0);
             t.sc()->insertInstruction(QStringLiteral("OUT"), {"Y0"});
         },
         {"COIL_TYPE@1,0", "LD_TYPE@0,0", "LINE_TYPE@3,0"}, nullptr},
        {"MOV in column 2 is three columns wide",
         [](Editing &t) {
             t.putIn({t.contact(0, 0), t.contact(1, 0)});
             t.cursor(2, 0);
             t.sc()->insertInstruction(QStringLiteral("MOV"), {"D0", "D1"});
             // The ASSERT returns only from this lambda; the comparison of the cells after the
             // call still runs.
             ASSERT_NE(t.at(2, 0), nullptr);
             EXPECT_EQ(t.at(2, 0)->widthCells, 3);
         },
         {"FB_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0"}, nullptr},
        {"an instruction the PLC does not know places nothing",
         [](Editing &t) {
             // An unknown instruction is dropped without a message, unlike the refusals for column
             // 0 in the cases below.
             t.putIn({t.contact(0, 0)});
             t.cursor(1, 0);
             t.sc()->insertInstruction(QStringLiteral("NOSUCH"), {"D0"});
         },
         {"LD_TYPE@0,0"}, nullptr},
        {"INV in column 0",
         [](Editing &t) {
             t.cursor(0, 0);
             t.sc()->insertInstruction(QStringLiteral("INV"), {});
         },
         {}, "Error|The first column cannot be add reverser instruction"},
        {"OUT in column 0",
         [](Editing &t) {
             t.cursor(0, 0);
             t.sc()->insertInstruction(QStringLiteral("OUT"), {"Y0"});
         },
         {}, "Error|The first column cannot be inserted out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->newProgram();
        operandDialogs = 0;
        ModalAnswerer answerer;
        c.act(*this);
        EXPECT_EQ(cells(), c.expected);
        EXPECT_EQ(answerer.texts, c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList());
    }
}

TEST_F(Editing, UndoOfAnInsertionRestoresTheReplacedCellsWithTheirBindings)
{
    putIn({contact(0, 0, "X0"), contact(1, 0, "M3"), contact(2, 0, "M4")});
    Element *m3 = at(1, 0);
    // Without a binding in the first place, the comparison after the undo would prove nothing, and
    // front() on an empty container is undefined.
    ASSERT_FALSE(m3->boundVars.empty());
    const PLC_VAR_PTR bound = m3->boundVars.front();
    cursor(1, 0);
    sc()->insertInstruction(QStringLiteral("OUT"), {"Y0"});
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@1,0", "LD_TYPE@0,0"}));
    editor->undoStack()->undo();
    // Both the cell and its bound variable are compared as pointers: undo must put the old objects
    // back, not bind a fresh cell to a variable of the same name.
    EXPECT_EQ(at(1, 0), m3);
    ASSERT_FALSE(m3->boundVars.empty());
    EXPECT_EQ(m3->boundVars.front(), bound);
    EXPECT_EQ(operandsAt(2, 0), QStringLiteral("M4"));
}

TEST_F(Editing, ALockedOrMonitoredNetworkRefusesEveryEdit)
{
    for (bool monitor : {false, true}) {
        SCOPED_TRACE(monitor ? "monitored" : "locked");
        editor->newProgram();
        putIn({contact(0, 0), contact(1, 0), new VerticalLinkCell(1, 1), contact(0, 1), coil(2, 0)});
        const QStringList before = cells();
        // Two different switches lead to the same read-only state, so the whole list of commands
        // is run once under each.
        monitor ? sc()->setMonitoring(true) : net(1)->setLocked(true);
        ASSERT_TRUE(sc()->isReadOnly());
        cursor(0, 0);
        // Gives the deleting and cutting commands something to act on, so that they do nothing
        // because of the lock and not for want of a selection.
        drawn(0, 0)->setSelected(true);
        // Answers Yes to any question, so a command that asked for confirmation would go ahead and
        // change the cells.
        ModalAnswerer answerer(pressButton(QDialogButtonBox::Yes));
        sc()->onInsertRow();
        sc()->onAppendRow();
        sc()->onAppendLastRow();
        sc()->ondelrow();
        sc()->onDelVectLine();
        sc()->ondelitem();
        sc()->onClear();
        sc()->oncutItems();
        sc()->onInsertFrontCol();
        sc()->insertInstruction(QStringLiteral("OUT"), {"Y1"});
        keyOnNetwork(Qt::Key_Delete);
        // A line is ready for the typed letter. If the dialog opened in spite of the lock, the
        // contact would be placed and the comparison below would fail.
        lines = {line("LD X1")};
        keyOnNetwork(Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
        EXPECT_FALSE(sc()->clearNetwork());
        EXPECT_EQ(cells(), before);
        EXPECT_EQ(sc()->rowCount, 2);
        // Switches the state off again so that the next round's newProgram() starts on an editable
        // network.
        monitor ? sc()->setMonitoring(false) : net(1)->setLocked(false);
    }
}

TEST_F(Editing, ContextMenuOffersWhatApplies)
{
    putIn({contact(0, 0), contact(1, 0), contact(2, 0), coil(3, 0)});
    // The menu is gone when the helper returns, so only its texts are handed out.
    auto menuFor = [this](const QPointF &pos) {
        QMenu menu;
        sc()->fillContextMenu(&menu, pos);
        return actionTexts(menu);
    };
    const QStringList inserts = {"Insert LD at front", "Insert LD at back", "Insert function",
                                 "insert column at front", "insert column at back"};

    // A right click on an unselected contact while two others are selected selects it alone.
    drawn(0, 0)->setSelected(true);
    drawn(1, 0)->setSelected(true);
    QStringList shown;
    // Queued before the press is sent, because the menu may run its own event loop inside the
    // press handler. The timer fires in that loop, reads the popup's entries and closes it, which
    // lets the press return.
    QTimer::singleShot(0, [&shown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            shown = actionTexts(*menu);
            menu->close();
        }
    });
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setScenePos(drawn(2, 0)->sceneBoundingRect().center());
    press.setButton(Qt::RightButton);
    press.setButtons(Qt::RightButton);
    QApplication::sendEvent(sc(), &press);
    EXPECT_EQ(sc()->selectedElements(), QList<Element *>({at(2, 0)}));
    for (const QString &entry : inserts + QStringList{"Edit item", "Delete item"})
        EXPECT_TRUE(shown.contains(entry)) << entry.toStdString();

    drawn(1, 0)->setSelected(true);
    // Entries that need one particular cell disappear when two are selected, while those that work
    // on any selection stay.
    const QStringList two = menuFor(drawn(1, 0)->sceneBoundingRect().center());
    for (const QString &entry : inserts + QStringList{"Edit item"})
        EXPECT_FALSE(two.contains(entry)) << entry.toStdString();
    for (const char *entry : {"Delete item", "Cut", "Copy"})
        EXPECT_TRUE(two.contains(QString::fromLatin1(entry))) << entry;

    sc()->clearSelection();
    // The point (900, 30) lies on no cell, so it stands for a right click on empty ground here and
    // in the menu tests further down.
    const QStringList empty = menuFor(QPointF(900, 30));
    EXPECT_FALSE(empty.contains(QStringLiteral("Copy")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Cut")));
    EXPECT_FALSE(empty.contains(QStringLiteral("Delete row"))) << "one row";
    EXPECT_TRUE(empty.contains(QStringLiteral("Append on last row ")));

    {
        // The menu as the user sees it over the edited network.
        drawn(1, 0)->setSelected(true);
        QMenu menu;
        menu.setObjectName(QStringLiteral("blackmenu"));
        sc()->fillContextMenu(&menu, drawn(1, 0)->sceneBoundingRect().center());
        frame->resize(900, 500);
        frame->show();
        // A few turns of the event loop let the layout and the painting finish before the pictures
        // are taken.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QuorvantisTest::keepScreenshot(&menu, QStringLiteral("ladder/network-menu.png"));
        QuorvantisTest::keepScreenshot(editor, QStringLiteral("ladder/network-edited.png"));
        frame->hide();
        sc()->clearSelection();
    }

    net(1)->setLocked(true);
    EXPECT_EQ(menuFor(QPointF(900, 30)), QStringList({"Go to network", "Select All", "Copy All"}));
    net(1)->setLocked(false);
    // "Delete row" was missing while there was one row; a second row is all it takes for the entry
    // to appear.
    sc()->insertEmptyRows(1, 1);
    EXPECT_TRUE(menuFor(QPointF(900, 30)).contains(QStringLiteral("Delete row")));
}

// ---- Tool-bar actions, drops and call rules

namespace {

// Makes the data as the project tree offers it: the block's path in UTF-8 under this format name,
// which must be spelled exactly as here. The caller owns the returned object.
QMimeData *projectTreeDrag(const QString &path)
{
    auto *data = new QMimeData;
    data->setData(QStringLiteral("darg_project_tree"), path.toUtf8());
    return data;
}

} // namespace

class EditingActions : public Editing
{
public:
    // Creates the block through the manager of its program type, at that manager's own path
    // prefix. The returned frame is not the caller's to delete.
    ProgramEditorFrame *addBlock(const char *name, int programType, const std::vector<PLC_VAR_PTR> &vars = {})
    {
        SubsManager *manager = project->globalManager(programType);
        ProgramEditorFrame *block = manager->newBlock(QString::fromLatin1(name), manager->pathPrefix(), 0, QString());
        block->setVariables(vars);
        return block;
    }
    void drop(const QString &path)
    {
        // QDropEvent does not take over the data it is given, so the smart pointer frees it after
        // the call. The drop position is the origin, yet the cells appear at the cursor, so tests
        // set the cursor before they drop.
        std::unique_ptr<QMimeData> data(projectTreeDrag(path));
        QDropEvent event(QPointF(0, 0), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        editor->dropProjectTreeItem(&event);
    }
};

TEST_F(EditingActions, FirstColumnAndCursorMoves)
{
    cursor(0, 0);
    {
        ModalAnswerer answerer;
        editor->on_actionaddcoil_triggered();
        editor->on_action_call_triggered();
        EXPECT_EQ(answerer.texts, QStringList({"Error|The first column cannot be add out instruction",
                                               "Error|The first column cannot be add FB /FC"}));
    }
    EXPECT_EQ(operandDialogs, 0) << "the coil is refused before its dialog";

    sc()->insertEmptyRows(1, 3);
    cursor(3, 2);
    // After a contact the cursor goes one column on, from 3 to 4 on the same row. After the coil
    // below it goes to column 0 of the next row, ready for the next rung.
    lines = {line("LDI X1")};
    editor->on_actionLDI_triggered();
    EXPECT_EQ(cells(), QStringList({"LDI_TYPE@3,2"}));
    EXPECT_EQ(sc()->cursorCell->col, 4);
    EXPECT_EQ(sc()->cursorCell->row, 2);
    cursor(5, 2);
    lines = {line("OUT Y1")};
    editor->on_actionaddcoil_triggered();
    EXPECT_EQ(operandsAt(5, 2), QStringLiteral("Y1"));
    EXPECT_EQ(sc()->cursorCell->col, 0);
    EXPECT_EQ(sc()->cursorCell->row, 3);

    // A contact dialog that answers OUT in column 0 places nothing.
    cursor(0, 1);
    // The column rule is applied to the instruction that the dialog returns, not only to the
    // button that opened it: this button may be used in column 0, but its answer may not be placed
    // there.
    lines = {line("OUT Y2")};
    ModalAnswerer answerer;
    editor->on_actionchangLD_triggered();
    EXPECT_EQ(answerer.texts, QStringList({"Error|The first column cannot be add out instruction"}));
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@5,2", "LDI_TYPE@3,2"}));
}

TEST_F(EditingActions, CallRulesAndProjectTreeDrops)
{
    ProgramEditorFrame *sub = addBlock("Motor", 2);
    ProgramEditorFrame *irq = addBlock("Tick", 5);
    ProgramEditorFrame *fb = addBlock("Valve", 3, {});

    // Main program: a sub-program becomes a CALL of its full path, an interrupt program nothing.
    cursor(2, 0);
    drop(sub->fullPath(true));
    ASSERT_EQ(cells(), QStringList({"CALLFB_TYPE@2,0"}));
    // The cast needs no check because the ASSERT above has established the type of the only cell.
    EXPECT_EQ(static_cast<SubroutineCallCell *>(at(2, 0))->calleePath, sub->fullPath(true));
    EXPECT_EQ(at(2, 0)->widthCells, 3);
    editor->newProgram();
    cursor(2, 0);
    {
        ModalAnswerer answerer;
        // An interrupt program is ignored without a message, so both the empty list of boxes and
        // the empty network have to be checked.
        drop(irq->fullPath(true));
        EXPECT_EQ(answerer.texts, QStringList());
    }
    EXPECT_TRUE(cells().isEmpty());
    drop(fb->fullPath(true));
    ASSERT_EQ(cells(), QStringList({"USERFB_TYPE@2,0"}));
    // A drop has no dialog to ask for an instance name, so the block's own name is used.
    EXPECT_EQ(static_cast<CallBoxCell *>(at(2, 0))->userFunInfo->instname, QStringLiteral("Valve"));

    // A sub-program calls nothing and nobody but the main program calls sub-programs.
    openFrame(2);
    cursor(1, 0);
    {
        ModalAnswerer answerer;
        // Two entrances with two different refusals: the tool bar's call action and the drop of a
        // function block, listed below in the order they are tried.
        editor->on_action_call_triggered();
        drop(fb->fullPath(true));
        EXPECT_EQ(answerer.texts, QStringList({"Error|Only main can call sub functions",
                                               "Error|Sub modules and interrupt modules  cannot call anything"}));
    }
    EXPECT_TRUE(cells().isEmpty());
}

TEST_F(EditingActions, CircularCallsAreRefused)
{
    openFrame(3);
    ProgramEditorFrame *valve = addBlock("Valve", 3, {});
    ProgramEditorFrame *pump = addBlock("Pump", 3, {});
    // No calls exist yet, so there is no circle. This is checked before the boxes go in, which
    // shows that they are what closes it.
    EXPECT_FALSE(editor->isCallCycle(valve, false));

    // Valve calls Pump, Pump calls this block: dropping Valve here closes the circle.
    auto callIn = [](ProgramEditorFrame *caller, const QString &calleePath) {
        auto *ladder = dynamic_cast<ldeditsForm *>(caller->editor());
        ASSERT_NE(ladder, nullptr);
        auto *box = new CallBoxCell(0, 1, 0, 4, 1);
        box->userFunInfo->funpath = calleePath;
        box->userFunInfo->instname = QStringLiteral("inner");
        ladder->networkList().first()->insertCell(box);
    };
    callIn(valve, pump->fullPath(true));
    callIn(pump, frame->fullPath(true));
    cursor(1, 0);
    ModalAnswerer answerer;
    // With true as its second argument the check shows the message itself, and a block compared
    // with itself counts as a circle. This gives the first of the two boxes; the drop below gives
    // the second.
    EXPECT_TRUE(editor->isCallCycle(frame.get(), true));
    drop(valve->fullPath(true));
    EXPECT_EQ(answerer.texts, QStringList({"Error|models in a circle!", "Error|models in a circle!"}));
    EXPECT_TRUE(cells().isEmpty());
}

// The function block dialog answered by a script: the block and instance the user chose.
class FunctionDialog : public EditingActions
{
protected:
    void SetUp() override
    {
        EditingActions::SetUp();
        LadderDialogs::setFunctionRunner([this](LDScene *, userfunbase *current, const QString &instance,
                                                const QString &inputs, const QString &outputs, FunctionChoice *c) {
            // Notes what the dialog was opened with as block|instance|inputs|outputs, before the
            // answer is looked at. A new box gives "|||", since there is no block yet.
            opened << QStringLiteral("%1|%2|%3|%4").arg(current ? current->name() : QString(), instance, inputs,
                                                        outputs);
            if (!answer.block)
                return false;
            *c = answer;
            return true;
        });
    }
    void TearDown() override
    {
        LadderDialogs::setFunctionRunner({});
        EditingActions::TearDown();
    }
    // Makes a variable of type Int with the given kind; the tests here use 0 for inputs, 1 for
    // outputs and 7 for the return value.
    static PLC_VAR_PTR var(const char *name, int kind)
    {
        auto v = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), PLC_DataType(PLC_TypeKind::Int));
        v->setKind(kind);
        return v;
    }
    // Null for an empty place as well as for a cell that is no call box, so callers check it
    // before they use it.
    CallBoxCell *boxAt(int col, int row) const { return dynamic_cast<CallBoxCell *>(at(col, row)); }

    // An answer without a block means that the dialog was cancelled, and that is also the state
    // each test starts in.
    FunctionChoice answer;
    QStringList opened;
};

TEST_F(FunctionDialog, AddFbPlacesTheChosenBlockUnlessARuleRefusesIt)
{
    ProgramEditorFrame *mixer = addBlock("Mixer", 3, {var("IN1", 0), var("IN2", 0), var("Q", 1)});
    ProgramEditorFrame *twice = addBlock("Twice", 4, {var("A", 0), var("RET", 7)});

    cursor(0, 0);
    answer = {mixer, QStringLiteral("mix1")};
    {
        ModalAnswerer answerer;
        editor->on_actionAddUserFun_triggered();
        EXPECT_EQ(answerer.texts, QStringList({"Error|The first column cannot be add FB /FC"}));
    }
    EXPECT_TRUE(opened.isEmpty()) << "the column rule comes before the dialog";

    cursor(1, 0);
    editor->on_actionAddUserFun_triggered();
    EXPECT_EQ(opened, QStringList({"|||"})) << "a new box opens the dialog on no block";
    CallBoxCell *fb = boxAt(1, 0);
    // One port for each variable of the block: IN1, IN2 and Q.
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->callKind, 0);
    EXPECT_EQ(fb->userFunInfo->instname, QStringLiteral("mix1"));
    EXPECT_EQ(fb->userFunInfo->funpath, mixer->fullPath(true));
    EXPECT_EQ(fb->allPortItems().size(), 3u);

    // A function gets no instance name, whatever the dialog answered.
    editor->newProgram();
    cursor(1, 0);
    answer = {twice, QStringLiteral("ignored")};
    editor->on_actionAddUserFun_triggered();
    ASSERT_NE(boxAt(1, 0), nullptr);
    EXPECT_EQ(boxAt(1, 0)->callKind, 1);
    EXPECT_TRUE(boxAt(1, 0)->userFunInfo->instname.isEmpty());

    // Cancelled: nothing placed.
    editor->newProgram();
    cursor(1, 0);
    answer = {};
    editor->on_actionAddUserFun_triggered();
    EXPECT_TRUE(cells().isEmpty());

    // A block that calls this one back, and calls from a sub-program, are refused.
    const std::pair<int, const char *> refusals[] = {
        {3, "Error|models in a circle!"}, {2, "Error|Sub modules and interrupt modules  cannot call anything"}};
    for (const auto &[programType, message] : refusals) {
        openFrame(programType);
        cursor(1, 0);
        // Set after openFrame(), because the first case has to name the frame that is open now: a
        // block that calls itself is the shortest circle. The second case uses an ordinary block
        // and is refused for the caller's type instead.
        answer = {programType == 3 ? frame.get() : mixer, QStringLiteral("me")};
        ModalAnswerer answerer;
        editor->on_actionAddUserFun_triggered();
        EXPECT_EQ(answerer.texts, QStringList({message}));
        EXPECT_TRUE(cells().isEmpty());
    }
}

TEST_F(FunctionDialog, EditingACallBoxReplacesItWithTheChosenBlockInOneUndoStep)
{
    ProgramEditorFrame *mixer = addBlock("Mixer", 3, {var("IN1", 0), var("IN2", 0), var("Q", 1)});
    ProgramEditorFrame *blender =
        addBlock("Blender", 3, {var("A", 0), var("B", 0), var("C", 0), var("D", 0), var("Q", 1)});
    cursor(1, 0);
    answer = {mixer, QStringLiteral("mix1")};
    editor->on_actionAddUserFun_triggered();
    CallBoxCell *old = boxAt(1, 0);
    ASSERT_NE(old, nullptr);
    // The values go to the pins in order, inputs before outputs: D1 and D2 to the two inputs and
    // D3 to the output. The dialog's opening text below shows the same split.
    old->setAllArgs({QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")});
    opened.clear();

    // The same block and instance change nothing.
    EXPECT_FALSE(sc()->editElement(old));
    EXPECT_EQ(opened, QStringList({"Mixer|mix1|D1,D2|D3"}));
    EXPECT_EQ(boxAt(1, 0), old);

    // Another block: a taller box at the same cell with the operands in pin order.
    answer = {blender, QStringLiteral("blend")};
    EXPECT_TRUE(sc()->editElement(old));
    CallBoxCell *now = boxAt(1, 0);
    ASSERT_NE(now, nullptr);
    ASSERT_NE(now, old);
    EXPECT_EQ(now->userFunInfo->funpath, blender->fullPath(true));
    EXPECT_EQ(now->userFunInfo->instname, QStringLiteral("blend"));
    // The first two inputs keep their operands and the two new ones show the placeholder. The
    // backslash in the literal keeps the compiler from reading two question marks and a closing
    // angle bracket as a trigraph.
    EXPECT_EQ(now->inputArgs(), QStringList({"D1", "D2", "<??\?>", "<??\?>"}));
    EXPECT_EQ(now->outputArgs(), QStringList({"D3"}));
    // One row more than the larger pin side: four inputs make five rows.
    EXPECT_EQ(now->heightCells, 5);
    sc()->onundo();
    EXPECT_EQ(boxAt(1, 0), old);
    EXPECT_EQ(old->userFunInfo->instname, QStringLiteral("mix1"));

    // A library box is not edited through the dialog.
    old->userFunInfo->funpath = QStringLiteral("INNER/FB/TON");
    opened.clear();
    EXPECT_FALSE(sc()->editElement(old));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Editing, CloneIntoCopiesRowsCellsAndSwitchesButNoWiring)
{
    sc()->insertEmptyRows(1, 2);
    putIn({contact(0, 0, "X0"), coil(1, 0, "Y0"), contact(0, 2, "X1"), coil(1, 2, "Y1")});
    // The wiring is built first because an empty point list in the copy says something only if the
    // source has a filled one.
    sc()->buildWiring();
    ASSERT_FALSE(sc()->pointList.isEmpty());
    sc()->unbuilt = true;
    sc()->setLocked(true);
    LDScene *copy = nullptr;
    sc()->cloneInto(copy);
    ASSERT_NE(copy, nullptr);
    // cloneInto() made the scene and left it to the caller, so the test takes ownership here.
    std::unique_ptr<LDScene> owned(copy);
    EXPECT_EQ(copy->rowCount, 3);
    EXPECT_EQ(copy->railCells.size(), 3);
    EXPECT_EQ(layout(copy), cells());
    for (Element *e : copy->elementList)
        EXPECT_FALSE(sc()->elementList.contains(e)) << "copies, not the cells themselves";
    EXPECT_TRUE(copy->pointList.isEmpty());
    EXPECT_TRUE(copy->unbuilt);
    EXPECT_TRUE(copy->locked);
    // The copy works on the same undo stack as its source; that is the one thing shared here,
    // while the cells are separate objects.
    EXPECT_EQ(copy->stack(), sc()->stack());

    // A holder that holds a scene is left alone.
    LDScene *held = copy;
    // The pointer is passed by reference and filled only when it is null. A holder that already
    // has a scene keeps it, so nothing is leaked or overwritten.
    sc()->cloneInto(held);
    EXPECT_EQ(held, copy);
}

TEST_F(Editing, TypedLetterOpensTheInstructionDialogPresetWithIt)
{
    // Takes out the scripted runner that the fixture installed, so the real dialog opens.
    LadderDialogs::setInstructionRunner({});
    putIn({contact(0, 0, "X0")});
    cursor(1, 0);
    QStringList opened;
    ModalAnswerer answerer([](QWidget *w) {
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    TypingDialogAnswerer typing([&opened](DialogCmdInput *dialog) {
        opened << dialog->lineEdit()->text();
        // Replaces the preset letter with the whole line. It is typed in lower case, and the
        // placed box has instruction and operands in upper case.
        dialog->lineEdit()->setText(QStringLiteral("mov d0 d100"));
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
    });
    keyOnNetwork(Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    // The dialog is not modal, so the key press returns while it is still open. Waiting turns the
    // event loop, which lets the polling answerer act, until the scene has no typing dialog left.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !sc()->typingDialog(); }, 10000));
    EXPECT_EQ(opened, QStringList({"m"})) << "a box ends the typing";
    ASSERT_NE(at(1, 0), nullptr);
    EXPECT_EQ(at(1, 0)->instruction(), QStringLiteral("MOV"));
    EXPECT_EQ(at(1, 0)->operands(), QStringList({"D0", "D100"}));
}

TEST_F(Editing, AlignmentCompactsTheNetworkInOneUndoStep)
{
    putIn({contact(0, 0, "X0"), new LineCell(1, 0, 1), new LineCell(2, 0, 1), contact(3, 0, "X1"),
           coil(4, 0, "Y0")});
    const QStringList before = cells();
    // Found by its object name, which has to be written exactly as it is here.
    auto *align = net(1)->headerBar()->findChild<QPushButton *>(QStringLiteral("pushButton_ailgn"));
    ASSERT_NE(align, nullptr);
    align->click();
    // The two lines go and the rest closes up: X1 moves from column 3 to 1 and the coil from 4 to
    // 2.
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0"}));
    EXPECT_EQ(operandsAt(1, 0), QStringLiteral("X1"));
    editor->undoStack()->undo();
    EXPECT_EQ(cells(), before);
    editor->undoStack()->redo();
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0"}));

    // A locked network is not aligned.
    editor->newProgram();
    putIn({contact(0, 0), new LineCell(1, 0, 1), coil(2, 0)});
    net(1)->setLocked(true);
    align->click();
    EXPECT_EQ(cells(), QStringList({"COIL_TYPE@2,0", "LD_TYPE@0,0", "LINE_TYPE@1,0"}));
}

TEST_F(Editing, EmptyRowsGoAndCursorDeletionSparesTheLink)
{
    putIn({contact(0, 0), contact(0, 1), new VerticalLinkCell(1, 1)});
    sc()->insertEmptyRows(2, 1);
    ASSERT_EQ(sc()->rowCount, 3);
    sc()->removeEmptyRows();
    EXPECT_EQ(sc()->rowCount, 2);
    EXPECT_EQ(cells(), QStringList({"LD_TYPE@0,0", "LD_TYPE@0,1", "VLINE_TYPE@1,1"}));

    editor->newProgram();
    // One row remains even when it is empty, so a network does not end up without rows.
    sc()->removeEmptyRows();
    EXPECT_EQ(sc()->rowCount, 1);

    putIn({contact(0, 1), new VerticalLinkCell(0, 1)});
    cursor(0, 1);
    // Removes the contact and leaves the link on its left edge, unlike ondelitem(), which takes
    // the link along.
    sc()->deleteAtCursor();
    EXPECT_EQ(cells(), QStringList({"VLINE_TYPE@0,1"}));
}

TEST_F(Editing, TypedCallOpensTheCallDialogAndCancelPlacesNothing)
{
    cursor(1, 0);
    bool opened = false;
    ModalAnswerer answerer([&opened](QWidget *w) {
        // The value is kept once it is true, so another dialog coming up later cannot hide that
        // the call dialog was there.
        opened = opened || qobject_cast<CallInputDialog *>(w) != nullptr;
        if (auto *d = qobject_cast<QDialog *>(w))
            d->reject();
    });
    EXPECT_FALSE(sc()->enterInstruction(QStringLiteral("CALL"), {}, QString()).ok);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(cells().isEmpty());
}

// Each cell entry of the edit tool bar, triggered through its action at the
// cursor cell (1, 0): the dialog it asks (with its kind) and the cell it
// places; the vertical line entries add and take the link below the cursor.
TEST_F(EditingActions, EditToolBarEntriesPlaceTheirCells)
{
    QStringList asked;
    // Stands in for the fixture's operand runner because this test needs the kind that each button
    // passes on, which the fixture's runner does not record.
    LadderDialogs::setOperandRunner([&](LDScene *, const QString &kind, Element *, InstructionEntry *e) {
        asked << kind;
        if (lines.isEmpty())
            return false;
        *e = lines.takeFirst();
        return true;
    });
    const struct
    {
        const char *action;
        const char *answer;  // what the dialog accepts; empty when none opens
        const char *kind;    // the operand dialog's kind; empty for the instruction dialog or none
        int type;            // the one cell at (1, 0)
    } cases[] = {
        {"actionchangLD", "LD X0", "LD", LD_TYPE},
        {"actionLDI", "LDI X0", "LDI", LDI_TYPE},
        {"actionLDP", "LDP X0", "LDP", LDP_TYPE},
        {"actionLDF", "LDF X0", "LDF", LDF_TYPE},
        {"actionaddcoil", "OUT Y0", "COIL", COIL_TYPE},
        {"actionaddfun", "MOV K1 D0", "", FB_TYPE},
        {"actionaddline", "", "", LINE_TYPE},
        {"actionReverser", "", "", INV_TYPE},
        {"actionRisingEdge", "", "", MEP_TYPE},
        {"actionFallingEdge", "", "", MEF_TYPE},
    };
    for (const auto &c : cases) {
        editor->newProgram();
        cursor(1, 0);
        asked.clear();
        presets.clear();
        lines.clear();
        // Tests the first character, so an empty answer leaves the script empty. A button that
        // asked for a dialog anyway would get a Cancel and place nothing.
        if (*c.answer)
            lines = {line(c.answer)};
        auto *action = editor->findChild<QAction *>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        action->trigger();
        ASSERT_EQ(sc()->elementList.size(), 1) << c.action;
        EXPECT_EQ(sc()->elementList.first()->type, c.type) << c.action;
        EXPECT_EQ(sc()->elementList.first()->col, 1) << c.action;
        EXPECT_EQ(sc()->elementList.first()->row, 0) << c.action;
        EXPECT_EQ(asked, *c.kind ? QStringList{QLatin1String(c.kind)} : QStringList()) << c.action;
        // Only the function button goes through the instruction dialog, opened without a preset;
        // the contact and coil buttons use the operand dialog.
        EXPECT_EQ(presets, c.type == FB_TYPE ? QStringList{QString()} : QStringList()) << c.action;
        EXPECT_TRUE(lines.isEmpty()) << c.action << " left its answer unread";
    }

    // The two call entries reach their call rules: none goes into column 0.
    editor->newProgram();
    cursor(0, 0);
    {
        ModalAnswerer answerer;
        for (const char *name : {"action_call", "actionAddUserFun"})
            editor->findChild<QAction *>(QLatin1String(name))->trigger();
        EXPECT_EQ(answerer.texts, QStringList({"Error|The first column cannot be add FB /FC",
                                               "Error|The first column cannot be add FB /FC"}));
    }
    EXPECT_TRUE(sc()->elementList.isEmpty());

    editor->newProgram();
    sc()->insertEmptyRows(1, 1);
    putIn({contact(0, 0, "X0"), contact(0, 1, "X1")});
    cursor(1, 0);
    // The link goes to row 1 while the cursor is on row 0: it connects the cursor's row with the
    // row below. The delete entry is tried from the same cursor position, so both must agree on
    // that row.
    editor->findChild<QAction *>(QStringLiteral("actionaddvline"))->trigger();
    EXPECT_TRUE(cells().contains(QStringLiteral("VLINE_TYPE@1,1"))) << cells().join(' ').toStdString();
    cursor(1, 0);
    editor->findChild<QAction *>(QStringLiteral("actiondelerect"))->trigger();
    EXPECT_FALSE(cells().contains(QStringLiteral("VLINE_TYPE@1,1"))) << cells().join(' ').toStdString();
}

// Keys and the mouse as a user gives them to the shown network: through its
// view, so the editor's filter and the view's forwarding take part.
TEST_F(Editing, KeysAndMouseOnTheShownNetworkReachTheirCommands)
{
    frame->resize(900, 500);
    frame->show();
    frame->activateWindow();
    // Shortcuts reach only an active window, so the test stops here if the window system does not
    // activate it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    // The main window shows the editor's tool bars, whose undo and redo carry the keys.
    for (QWidget *bar : frame->toolBars())
        bar->show();
    QGraphicsView *view = net(1)->view();
    QWidget *port = view->viewport();
    // The mouse events need viewport coordinates, while a cell's drawing knows its place in the
    // scene.
    auto centre = [&](int col, int row) { return view->mapFromScene(drawn(col, row)->sceneBoundingRect().center()); };

    putIn({contact(0, 0, "X0"), contact(1, 0, "X1"), contact(2, 0, "X2"), coil(3, 0, "Y0")});
    const QStringList full = cells();
    cursor(1, 0);

    // Keys that move the cursor or that the network leaves alone open no dialog.
    struct Move
    {
        const char *name;
        int key;
        int col, row;
    } moves[] = {
        {"Right", Qt::Key_Right, 2, 0}, {"Left", Qt::Key_Left, 1, 0},
        {"keypad Enter", Qt::Key_Enter, 1, 0}, {"Escape", Qt::Key_Escape, 1, 0},
    };
    for (const Move &m : moves) {
        SCOPED_TRACE(m.name);
        QTest::keyClick(view, Qt::Key(m.key));
        EXPECT_EQ(net(1)->cursorColumn(), m.col);
        EXPECT_EQ(net(1)->cursorRow(), m.row);
    }
    EXPECT_TRUE(presets.isEmpty());
    EXPECT_EQ(cells(), full);

    // Ctrl+A selects every cell; Delete takes the selection away, Ctrl+Z brings it back, Ctrl+Y again.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(sc()->selectedElements().size(), 4);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(sc()->elementList.isEmpty());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(cells(), full);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(sc()->elementList.isEmpty());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(cells(), full);
    // While the program is monitored Ctrl+Y changes nothing.
    editor->setMonitor(true);
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    editor->setMonitor(false);
    ASSERT_EQ(cells(), full);

    // Backspace with nothing selected deletes the cell under the cursor.
    cursor(2, 0);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_EQ(at(2, 0), nullptr);
    EXPECT_EQ(sc()->elementList.size(), 3);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(cells(), full);

    // A Ctrl-drag over the first two contacts selects them; a short one keeps the selection.
    auto ctrlDrag = [&](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, port->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::ControlModifier);
        QApplication::sendEvent(port, &press);
        QMouseEvent move(QEvent::MouseMove, to, port->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::ControlModifier);
        QApplication::sendEvent(port, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, port->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::ControlModifier);
        QApplication::sendEvent(port, &release);
    };
    // Starts four units outside the first cell's corner, so the drag begins on empty ground and
    // opens a selection frame instead of taking hold of a cell.
    const QPoint before = view->mapFromScene(drawn(0, 0)->sceneBoundingRect().topLeft() - QPointF(4, 4));
    sc()->clearSelection();
    // The coil is selected beforehand and is missing from the result, so a Ctrl-drag replaces the
    // selection and does not add to it.
    drawn(3, 0)->setSelected(true);
    ctrlDrag(before, centre(1, 0));
    QList<Element *> picked = sc()->selectedElements();
    // The order in which a selection is returned is not something to rely on, so it is sorted by
    // column before it is compared.
    std::sort(picked.begin(), picked.end(), [](Element *a, Element *b) { return a->col < b->col; });
    EXPECT_EQ(picked, QList<Element *>({at(0, 0), at(1, 0)}));
    ctrlDrag(centre(2, 0), centre(2, 0) + QPoint(4, 4));
    EXPECT_EQ(sc()->selectedElements().size(), 2) << "a short drag keeps the selection";
    EXPECT_EQ(cells(), full) << "a drag with Ctrl moves no cell";

    // A double click edits the cell under it, except on a locked or a monitored network.
    enum State { Locked, Monitored, Editable };
    // The editable state comes last because it really changes the cell from X1 to X7. The first
    // two rounds have to find X1 untouched.
    for (State state : {Locked, Monitored, Editable}) {
        SCOPED_TRACE(int(state));
        net(1)->setLocked(state == Locked);
        sc()->setMonitoring(state == Monitored);
        operandDialogs = 0;
        lines = {line("LDI X7")};
        sc()->clearSelection();
        {
            ModalAnswerer answerer(pressButton(QDialogButtonBox::Cancel));
            QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, centre(1, 0));
        }
        EXPECT_EQ(operandDialogs, state == Editable ? 1 : 0);
        EXPECT_EQ(operandsAt(1, 0), QString::fromLatin1(state == Editable ? "X7" : "X1"));
    }
    // Delete on a locked network changes nothing.
    net(1)->setLocked(true);
    // Ctrl+A comes first so that Delete would have four cells to take if the lock did not stop it.
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(sc()->elementList.size(), 4);
    net(1)->setLocked(false);
    QuorvantisTest::keepScreenshot(frame.get(), QStringLiteral("ladder/network-after-keys.png"));
    frame->hide();
}

// Copy, cut and paste as the network's menu offers them, through the real clipboard.
TEST_F(Editing, MenuClipboardEntriesCopyCutAndPasteAtTheCursor)
{
    // A fresh menu is filled for each call because the entries depend on selection, cursor and
    // lock at that moment. False means that the entry was not offered.
    auto trigger = [this](const char *text, const QPointF &at = QPointF(900, 30)) {
        QMenu menu;
        sc()->fillContextMenu(&menu, at);
        for (QAction *a : menu.actions()) {
            if (a->text() == QLatin1String(text)) {
                a->trigger();
                return true;
            }
        }
        return false;
    };
    putIn({contact(0, 0, "X0"), coil(1, 0, "Y0")});
    sc()->insertEmptyRows(1, 1);
    const QStringList first = cells();
    drawn(0, 0)->setSelected(true);
    drawn(1, 0)->setSelected(true);
    ASSERT_TRUE(trigger("Copy"));
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("DRAG_MOVE")));

    // The copied cells keep their distance from each other: pasted at (0, 1), the contact goes
    // there and the coil next to it at (1, 1).
    cursor(0, 1);
    ASSERT_TRUE(trigger("Paste"));
    EXPECT_EQ(operandsAt(0, 1), QStringLiteral("X0"));
    EXPECT_EQ(operandsAt(1, 1), QStringLiteral("Y0"));
    EXPECT_EQ(sc()->elementList.size(), 4);
    bool failed = false;
    const QString il = editor->compile(&failed, plc.get(), 0);
    EXPECT_FALSE(failed);
    // Instructions in the compiled list end with a carriage return. Finding the pair twice shows
    // that the pasted row compiles as a rung of its own.
    EXPECT_EQ(il.count(QStringLiteral("LD X0\rOUT Y0\r")), 2) << il.toStdString();
    ASSERT_TRUE(trigger("Undo"));
    EXPECT_EQ(cells(), first);

    // Cut keeps the cells on the clipboard; a locked network takes no paste.
    drawn(1, 0)->setSelected(true);
    ASSERT_TRUE(trigger("Cut"));
    EXPECT_EQ(at(1, 0), nullptr);
    cursor(1, 1);
    net(1)->setLocked(true);
    EXPECT_FALSE(trigger("Paste")) << "not offered";
    // Called directly as well, because a missing menu entry alone would not show that the command
    // itself refuses.
    sc()->onpasteItems();
    EXPECT_EQ(sc()->elementList.size(), 1);
    net(1)->setLocked(false);
    ASSERT_TRUE(trigger("Paste"));
    EXPECT_EQ(operandsAt(1, 1), QStringLiteral("Y0"));

    // Copy All takes every cell, selected or not.
    sc()->clearSelection();
    // By now the network holds the contact on row 0 and the coil pasted on row 1, which are the
    // two cells expected after the paste. The clipboard keeps them while newProgram() empties the
    // network.
    ASSERT_TRUE(trigger("Copy All"));
    editor->newProgram();
    cursor(0, 0);
    sc()->onpasteItems();
    EXPECT_EQ(sc()->elementList.size(), 2);
}

// Each grid entry of the network menu, triggered as the user does, edits the
// cells in one undo step: a single Undo brings back the network as it was.
TEST_F(Editing, NetworkMenuGridEntriesUndoInOneStep)
{
    // In the rows for LD and columns, everything from the insertion point on moves one column
    // right, and the link on row 1 follows from column 2 to 3 to stay in front of the coil. For
    // the rows that insert a line, the contact and link of row 1 move to row 2.
    struct Case
    {
        const char *entry;
        int col;
        int row;
        QStringList after;
        int rowsAfter;
    } cases[] = {
        {"Insert LD at front", 1, 0,
         {"COIL_TYPE@3,0", "LDI_TYPE@1,0", "LD_TYPE@0,0", "LD_TYPE@2,0", "LD_TYPE@0,1", "VLINE_TYPE@3,1"}, 2},
        {"Insert LD at back", 1, 0,
         {"COIL_TYPE@3,0", "LDI_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@0,1", "VLINE_TYPE@3,1"}, 2},
        {"Insert function", 1, 0,
         {"COIL_TYPE@3,0", "LDI_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@0,1", "VLINE_TYPE@3,1"}, 2},
        {"insert column at front", 1, 0,
         {"COIL_TYPE@3,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "LD_TYPE@2,0", "LINE_TYPE@1,0", "VLINE_TYPE@3,1"}, 2},
        {"insert column at back", 1, 0,
         {"COIL_TYPE@3,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "LD_TYPE@1,0", "LINE_TYPE@2,0", "VLINE_TYPE@3,1"}, 2},
        {"Delete vertical line", 2, 0, {"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "LD_TYPE@1,0"}, 2},
        {"Insert on current row", 0, 1,
         {"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@0,2", "LD_TYPE@1,0", "VLINE_TYPE@2,2"}, 3},
        {"Append on current row ", 0, 0,
         {"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@0,2", "LD_TYPE@1,0", "VLINE_TYPE@2,2"}, 3},
        {"Append on last row ", 0, 0,
         {"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@0,2", "LD_TYPE@1,0", "VLINE_TYPE@2,2"}, 3},
        {"Delete row", 0, 1, {"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0"}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        editor->newProgram();
        // Two contacts and a coil on row 0, a parallel contact on row 1 joined at column 2.
        putIn({contact(0, 0), contact(1, 0), coil(2, 0), contact(0, 1), new VerticalLinkCell(2, 1)});
        const QStringList before = cells();
        cursor(c.col, c.row);
        // Scripted for each case, though only the three insert entries read it. The count of one
        // serves the row and column entries in the same way.
        lines = {line("LDI X5")};
        countAnswer = 1;
        QMenu menu;
        sc()->fillContextMenu(&menu, QPointF(900, 30));
        QAction *action = entryNamed(menu, c.entry);
        ASSERT_NE(action, nullptr);
        // Counted right before the trigger: one step more and a single undo together prove that
        // the edit was not split into several steps.
        const int steps = editor->undoStack()->count();
        action->trigger();
        QStringList after = c.after;
        after.sort();
        QStringList now = cells();
        now.sort();
        EXPECT_EQ(now, after);
        EXPECT_EQ(sc()->rowCount, c.rowsAfter);
        EXPECT_EQ(editor->undoStack()->count(), steps + 1);
        editor->undoStack()->undo();
        EXPECT_EQ(cells(), before);
        EXPECT_EQ(sc()->rowCount, 2);
    }
}

// Delete row with a cell of every row selected: the first row stays, empty, with its rail, and one Undo
// brings back each row with its cells and rail.
TEST_F(Editing, DeletingEveryRowLeavesTheFirstWithItsRailAndUndoBringsBackEachRow)
{
    putIn({contact(0, 0), coil(2, 0), contact(0, 1), new VerticalLinkCell(2, 1)});
    const QStringList before = cells();
    // Collects the rows that have a rail and checks that each rail is also drawn. EXPECT is used
    // because an ASSERT cannot stand in a lambda that returns a value.
    auto railRows = [this] {
        QList<int> rows;
        for (const Element *rail : sc()->railCells) {
            EXPECT_NE(sc()->drawingOf(rail), nullptr);
            rows << rail->row;
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // The order matters: the first entry selects every cell, and that selection is what tells the
    // second which rows to delete.
    for (const char *entry : {"Select All", "Delete row"}) {
        QMenu menu;
        sc()->fillContextMenu(&menu, QPointF(900, 30));
        QAction *action = entryNamed(menu, entry);
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }
    EXPECT_TRUE(sc()->elementList.isEmpty());
    EXPECT_EQ(sc()->rowCount, 1);
    // Two rows were selected and one is left, so the rails must have shrunk with the rows and the
    // remaining one must be numbered 0.
    EXPECT_EQ(railRows(), QList<int>{0});
    editor->undoStack()->undo();
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(sc()->rowCount, 2);
    EXPECT_EQ(railRows(), (QList<int>{0, 1}));
}

// What the user inserts through the menu reaches the instruction list the
// network compiles to, and Undo takes it out of the list again.
TEST_F(Editing, MenuInsertionsReachTheCompiledList)
{
    putIn({contact(0, 0, "X0"), coil(1, 0, "Y0")});
    // Starts as true, so the check below shows that compile() itself reports success.
    bool failed = true;
    const QString before = editor->compile(&failed, plc.get(), 0);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(before.contains(QStringLiteral("LD X0\rOUT Y0\r"))) << before.toStdString();

    // A contact typed as LDI or LDP in the middle of a rung compiles to the matching AND form:
    // "LDI X5" behind X0 becomes "ANI X5".
    struct Case
    {
        const char *entry;
        int col;
        const char *typed;
        const char *il;
    } cases[] = {
        {"Insert LD at front", 1, "LDI X5", "LD X0\rANI X5\rOUT Y0\r"},
        {"Insert LD at back", 0, "LDP X6", "LD X0\rANDP X6\rOUT Y0\r"},
        {"Insert function", 0, "ANDF X7", "LD X0\rANDF X7\rOUT Y0\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        cursor(c.col, 0);
        lines = {line(c.typed)};
        QMenu menu;
        sc()->fillContextMenu(&menu, QPointF(900, 30));
        QAction *action = entryNamed(menu, c.entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
        const QString il = editor->compile(&failed, plc.get(), 0);
        EXPECT_FALSE(failed);
        EXPECT_TRUE(il.contains(QString::fromLatin1(c.il))) << il.toStdString();
        // Undone before the next case, so every case inserts into the same rung of X0 and Y0, and
        // the compiled list can be compared with the first one.
        editor->undoStack()->undo();
        EXPECT_EQ(editor->compile(&failed, plc.get(), 0), before);
    }
}

// The row entries ask for their count in the real count dialog: what the user
// types there is the number of rows, and Cancel leaves the network alone.
TEST_F(Editing, RowEntriesTakeTheirCountFromTheCountDialog)
{
    LadderDialogs::setCountRunner({});
    // Every case starts with two rows: typing 2 gives four, typing 3 gives five, and a cancelled
    // dialog leaves two.
    struct Case
    {
        const char *entry;
        const char *typed; // null: Cancel
        const char *title;
        int rowsAfter;
    } cases[] = {
        {"Insert on current row", "2", "Insert row100", 4},
        {"Append on current row ", "3", "Add row100", 5},
        {"Append on last row ", nullptr, "Add rows100", 2},
        {"insert column at front", nullptr, "Insert column100", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        editor->newProgram();
        putIn({contact(0, 0), contact(0, 1)});
        cursor(0, 1);
        QString title;
        ModalAnswerer answerer([&](QWidget *w) {
            // Any other window is left unanswered here, because this test is about the count
            // dialog alone.
            auto *dialog = qobject_cast<lineinsertDialog *>(w);
            if (!dialog)
                return;
            title = dialog->windowTitle();
            if (!c.typed) {
                dialog->reject();
                return;
            }
            dialog->lineEdit()->setText(QString::fromLatin1(c.typed));
            dialog->accept();
        });
        const QStringList before = cells();
        const int steps = editor->undoStack()->count();
        QMenu menu;
        sc()->fillContextMenu(&menu, QPointF(900, 30));
        QAction *action = entryNamed(menu, c.entry);
        ASSERT_NE(action, nullptr);
        action->trigger();
        EXPECT_EQ(title, QString::fromLatin1(c.title));
        EXPECT_EQ(sc()->rowCount, c.rowsAfter);
        // A cancelled dialog must leave no step behind, not even an empty one; the undo below is
        // therefore run only for the cases that typed a number.
        EXPECT_EQ(editor->undoStack()->count(), steps + (c.typed ? 1 : 0));
        if (c.typed)
            editor->undoStack()->undo();
        EXPECT_EQ(sc()->rowCount, 2);
        EXPECT_EQ(cells(), before);
    }
}

// Locking a network drops the selection it was edited with, so its menu no
// longer offers Cut or Delete item for cells that cannot change.
TEST_F(Editing, LockingDropsTheSelection)
{
    putIn({contact(0, 0), coil(1, 0)});
    drawn(0, 0)->setSelected(true);
    drawn(1, 0)->setSelected(true);
    // The lock itself clears the selection; the test does not do so before it looks at the menu.
    net(1)->setLocked(true);
    EXPECT_TRUE(sc()->selectedElements().isEmpty());
    QMenu menu;
    sc()->fillContextMenu(&menu, QPointF(900, 30));
    EXPECT_EQ(entryNamed(menu, "Cut"), nullptr);
    net(1)->setLocked(false);
    EXPECT_FALSE(sc()->isReadOnly());
}

// ---- Typing into the real instruction dialog

// The real instruction dialog, answered with the keys: each time it comes up
// the next line of the script is typed into it and accepted with Return (no
// line left: the dialog is cancelled). The text the dialog showed at each
// opening, and whether it was marked refused, are recorded; message boxes are
// recorded and closed.
class TypedLines : public EditingActions
{
protected:
    void SetUp() override
    {
        EditingActions::SetUp();
        // Takes out the scripted runner set by the base, so the real dialog comes up, and shows
        // the frame because real keys need a visible window.
        LadderDialogs::setInstructionRunner({});
        frame->resize(900, 600);
        frame->show();
    }
    // Asks for the current network each time, since some tests insert and delete networks between
    // two key presses.
    QGraphicsView *currentView() const { return editor->currentNetwork()->view(); }
    void typing(const QStringList &script, const std::function<void()> &keys)
    {
        QStringList left = script;
        shown.clear();
        // One handler serves both answerers below, so modal and non-modal dialogs draw on the same
        // script in turn. It may hold the script by reference because typing() does not return
        // before the dialogs have ended.
        const auto answer = [this, &left](DialogCmdInput *dialog) {
            CmdLineEdit *edit = dialog->lineEdit();
            // A style sheet on the line edit is the sign of a refused line, so "mov d0 d1
            // (refused)" means that the text was kept and marked.
            shown << edit->text() + (edit->styleSheet().isEmpty() ? QString() : QStringLiteral(" (refused)"));
            if (left.isEmpty()) {
                dialog->reject();
                return;
            }
            const QString text = left.takeFirst();
            // Typed after the answerer's turn, so that a refusal's box is answered in its turn too.
            QTimer::singleShot(0, dialog, [edit, text] {
                edit->selectAll();
                QTest::keyClicks(edit, text);
                // An open completion list would take the Return for itself, so it is hidden before
                // the line is accepted.
                if (QCompleter *completer = edit->completer())
                    completer->popup()->hide();
                QTest::keyClick(edit, Qt::Key_Return);
            });
        };
        // The dialogs run modally, and those a typed letter opens in front of the editor.
        ModalAnswerer answerer([&answer](QWidget *w) {
            if (auto *dialog = qobject_cast<DialogCmdInput *>(w))
                answer(dialog);
            else
                w->close();
        });
        TypingDialogAnswerer typingAnswerer(answer);
        keys();
        EXPECT_TRUE(waitForTyping());
        // Copied before the answerer goes out of scope, so the test can look at the messages after
        // typing() has returned.
        boxes = answerer.texts;
    }
    bool waitForTyping() const { return typingEnded(editor); }

    QStringList shown;
    QStringList boxes;
};

// Shift only changes a letter's case: Shift+D, Shift+I and Shift+N open the
// instruction dialog with their letter like any letter, a line typed with
// Shift held is entered, and only Ctrl+Shift+I, Ctrl+Shift+N and Ctrl+Shift+D
// insert, append or delete a network, as the context menu shows.
TEST_F(TypedLines, ShiftedLettersAreTypedAndOnlyCtrlShiftKeysChangeNetworks)
{
    cursor(0, 0);
    // With an empty script each dialog is noted and cancelled. Waiting after every letter makes
    // sure that the next one opens a dialog of its own instead of being typed into the last.
    typing({}, [this] {
        for (char letter : {'D', 'I', 'N'}) {
            QTest::keyClick(currentView(), letter, Qt::ShiftModifier);
            EXPECT_TRUE(waitForTyping());
        }
    });
    EXPECT_EQ(shown, QStringList({"D", "I", "N"}));
    EXPECT_EQ(editor->networkList().size(), 4) << "no network was inserted or deleted";

    putIn({contact(0, 0, "X0")});
    cursor(1, 0);
    typing({"MOV D0 D1"}, [this] { QTest::keyClick(currentView(), 'M', Qt::ShiftModifier); });
    EXPECT_EQ(shown, QStringList({"M"}));
    EXPECT_EQ(cells(), QStringList({"FB_TYPE@1,0", "LD_TYPE@0,0"})) << boxes.join('|').toStdString();
    EXPECT_EQ(operandsAt(1, 0), QStringLiteral("D0 D1"));

    QMenu menu;
    sc()->fillContextMenu(&menu, QPointF(900, 30));
    for (const auto &[entry, keys] : {std::pair{"Insert network", "Ctrl+Shift+I"}, {"Append network", "Ctrl+Shift+N"},
                                      {"Delete network", "Ctrl+Shift+D"}}) {
        ASSERT_NE(entryNamed(menu, entry), nullptr) << entry;
        EXPECT_EQ(entryNamed(menu, entry)->shortcut(), QKeySequence(QString::fromLatin1(keys))) << entry;
    }

    // A network that holds cells is deleted only when the user says so.
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // No comes first and leaves all four networks; Yes then deletes the one with the contact and
    // leaves three.
    for (auto [answer, left] : {std::pair{QDialogButtonBox::No, 4}, {QDialogButtonBox::Yes, 3}}) {
        cursor(0, 0);
        ModalAnswerer answerer(answerWith(answer));
        QTest::keyClick(currentView(), Qt::Key_D, ctrlShift);
        EXPECT_EQ(answerer.texts, QStringList({"Delete Network|Network is not NULL are you sure delete it?"}));
        EXPECT_EQ(editor->networkList().size(), left);
    }
    {
        // Insert and append ask how many networks; one is the answer.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Ok));
        QTest::keyClick(currentView(), Qt::Key_I, ctrlShift);
        EXPECT_EQ(editor->networkList().size(), 4);
        QTest::keyClick(currentView(), Qt::Key_N, ctrlShift);
        EXPECT_EQ(editor->networkList().size(), 5);
        EXPECT_EQ(answerer.dialogs, 2);
    }
    // The network made last is the current one and holds nothing, so the following delete must go
    // through without a question.
    ASSERT_TRUE(editor->currentNetwork()->ldScene()->elementList.isEmpty());
    QTest::keyClick(currentView(), Qt::Key_D, ctrlShift);
    EXPECT_EQ(editor->networkList().size(), 4) << "an empty network goes without a question";
}

// Typed at a user's pace, every key reaches the instruction dialog the first
// one opened, also those typed while it comes up; Return enters the line.
TEST_F(TypedLines, KeysTypedWhileTheDialogOpensReachIt)
{
    putIn({contact(0, 0, "X0")});
    cursor(1, 0);
    // A dialog that held up the typing would be cancelled after a while, so the test cannot hang.
    ModalAnswerer answerer([](QWidget *w) {
        if (!qobject_cast<DialogCmdInput *>(w))
            w->close();
        else
            QTimer::singleShot(5000, w, &QWidget::close);
    });
    // All keys are sent to the view, 80 ms apart, also those that come after the dialog has
    // opened. That the dialog holds the whole line shows that the later ones are passed on to it.
    QTest::keyClicks(currentView(), QStringLiteral("MOV D0 D1"), Qt::NoModifier, 80);
    DialogCmdInput *dialog = sc()->typingDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lineEdit()->text(), QStringLiteral("MOV D0 D1"));
    QuorvantisTest::keepScreenshot(dialog, QStringLiteral("ladder-typing/typed-at-a-users-pace.png"));
    if (QCompleter *completer = dialog->lineEdit()->completer())
        completer->popup()->hide();
    QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(waitForTyping());
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
    EXPECT_EQ(cells(), QStringList({"FB_TYPE@1,0", "LD_TYPE@0,0"}));
    EXPECT_EQ(operandsAt(1, 0), QStringLiteral("D0 D1"));
}

// Keys as the window system delivers them to a user typing faster than it
// moves the focus: each key goes to the window that had the focus when the
// event loop last turned, and it turns only after every second key, so the
// key after the letter that opens the instruction dialog still goes to the
// editor's window. Every key reaches the dialog in order, and Return enters
// the line (a box ends the typing).
TEST_F(TypedLines, KeysTheWindowSystemStillGivesTheEditorReachTheDialog)
{
    const struct
    {
        const char *typed;
        const char *instruction;
        const char *operands;
    } lines[] = {{"MOV D0 D1", "MOV", "D0 D1"}, {"mov d2 d30", "MOV", "D2 D30"}, {"ADD D0 D1 D2", "ADD", "D0 D1 D2"}};
    for (const auto &line : lines) {
        SCOPED_TRACE(line.typed);
        editor->newProgram();
        putIn({contact(0, 0, "X0")});
        cursor(1, 0);
        QWidget *window = currentView()->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        currentView()->setFocus();
        // A dialog that held up the typing would be cancelled after a while, so the test cannot hang.
        ModalAnswerer answerer([](QWidget *w) {
            if (!qobject_cast<DialogCmdInput *>(w))
                w->close();
            else
                QTimer::singleShot(5000, w, &QWidget::close);
        });
        const QString typed = QString::fromLatin1(line.typed);
        // The window the window system sends the keys to: it learns of a new focus when the loop turns.
        QWindow *focused = QGuiApplication::focusWindow();
        for (int i = 0; i < typed.size(); ++i) {
            ASSERT_NE(focused, nullptr) << "no window takes key " << i;
            QTest::keyClick(focused, typed.at(i).toLatin1());
            // In "MOV D0 D1" the M and the O both go to the window that had the focus at the
            // start, and only then is the focus read again. The O is the key that would be lost or
            // misplaced without forwarding.
            if (i % 2 == 1) {
                QCoreApplication::processEvents();
                focused = QGuiApplication::focusWindow();
            }
        }
        // A line with an odd number of keys ends without a turn of the loop, so one more is given
        // before the dialog is examined.
        QCoreApplication::processEvents();
        DialogCmdInput *dialog = sc()->typingDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->lineEdit()->text(), typed);
        if (QCompleter *completer = dialog->lineEdit()->completer())
            completer->popup()->hide();
        QTest::keyClick(dialog->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(waitForTyping());
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('|').toStdString();
        ASSERT_NE(at(1, 0), nullptr) << cells().join(' ').toStdString();
        EXPECT_EQ(at(1, 0)->instruction(), QString::fromLatin1(line.instruction));
        EXPECT_EQ(operandsAt(1, 0), QString::fromLatin1(line.operands));
    }
}

// A line that cannot go where the cursor is gets its refusal while the
// dialog is open: the line keeps what was typed, marked, and the corrected
// line is entered.
TEST_F(TypedLines, RefusalsComeWhileTheDialogIsOpenAndKeepTheTypedLine)
{
    struct Case
    {
        const char *name;
        int col, row;
        const char *typed;
        const char *box;
    } cases[] = {
        {"a box in column 0", 0, 0, "mov d0 d1", "Error|The first column cannot be inserted funciton instruction"},
        {"a coil in column 0", 0, 0, "out y0", "Error|The first column cannot be inserted out instruction"},
        {"a parallel contact in row 0", 1, 0, "or x1", "Error|The editing position is incorrect."},
        {"too many lines", 1, 0, "vline60", "Error|too much line count."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->newProgram();
        cursor(c.col, c.row);
        // The first line is refused and the second corrects it in the same dialog. The script is
        // then used up, so the dialog for the next cell is cancelled; it accounts for the empty
        // last entry in the record.
        typing({QString::fromLatin1(c.typed), QStringLiteral("hline2")},
               [this] { QTest::keyClick(currentView(), Qt::Key_H); });
        EXPECT_EQ(boxes, QStringList({QString::fromLatin1(c.box)}));
        EXPECT_EQ(shown, QStringList({"h", QString::fromLatin1(c.typed) + " (refused)", ""}));
        // The corrected line draws two cells, starting at the cursor column, which shows that the
        // refusal did not move the cursor.
        EXPECT_EQ(cells(), QStringList({QStringLiteral("LINE_TYPE@%1,%2").arg(c.col).arg(c.row),
                                        QStringLiteral("LINE_TYPE@%1,%2").arg(c.col + 1).arg(c.row)}));
    }
}

// A user function block or function, or a library block, is called by its
// typed name: a function block with its instance name (its name in lower
// case when none is typed); where the call cannot stand the dialog says so.
TEST_F(TypedLines, ABlockIsCalledByItsTypedName)
{
    ProgramEditorFrame *motor = addBlock("Motor", 3);
    ProgramEditorFrame *scale = addBlock("Scale", 4);
    // A function block has kind 0 and an instance name, a function has kind 1 and none. "MOTOR"
    // without a second word gets "motor" as its instance, and the library block is reached by its
    // fixed path.
    struct Case
    {
        const char *typed;
        QString path;
        int kind;
        const char *instance;
    } cases[] = {
        {"motor pump1", motor->fullPath(true), 0, "pump1"},
        {"MOTOR", motor->fullPath(true), 0, "motor"},
        {"scale", scale->fullPath(true), 1, ""},
        {"ctu counter1", QStringLiteral("INNER/FB/CTU"), 0, "counter1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        editor->newProgram();
        putIn({contact(0, 0, "X0")});
        cursor(1, 0);
        // Return opens the dialog empty, so the script supplies the whole line from its first
        // letter.
        typing({QString::fromLatin1(c.typed)}, [this] { QTest::keyClick(currentView(), Qt::Key_Return); });
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        auto *box = dynamic_cast<CallBoxCell *>(at(1, 0));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->userFunInfo->funpath, c.path);
        EXPECT_EQ(box->callKind, c.kind);
        EXPECT_EQ(box->userFunInfo->instname, QString::fromLatin1(c.instance));
    }

    struct Refused
    {
        const char *typed;
        int col;
        const char *box;
    } refused[] = {
        {"motor", 0, "Error|The first column cannot be add FB /FC"},
        {"motor m1", 1, "Error|M1: The name is invalid !"},
        {"motor a b", 1, "Error|A function block call takes its instance name only: bind its pins on the box"},
        {"scale d0", 1, "Error|A function call takes no operands: bind its pins on the box"},
    };
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.typed);
        editor->newProgram();
        putIn({contact(0, 0, "X0")});
        cursor(r.col, 0);
        typing({QString::fromLatin1(r.typed)}, [this] { QTest::keyClick(currentView(), Qt::Key_Return); });
        EXPECT_EQ(boxes, QStringList({QString::fromLatin1(r.box)}));
        // value() returns an empty string when there is no second entry, so a dialog that failed
        // to come back fails this check without stopping the test on an index.
        EXPECT_EQ(shown.value(1), QString::fromLatin1(r.typed) + " (refused)") << "the line stays to be corrected";
        EXPECT_EQ(cells(), QStringList({"LD_TYPE@0,0"}));
    }

    // A sub-program calls no function block, and a block never calls itself.
    openFrame(2);
    cursor(1, 0);
    typing({QStringLiteral("motor m2")}, [this] { QTest::keyClick(currentView(), Qt::Key_Return); });
    EXPECT_EQ(boxes, QStringList({"Error|Sub modules and interrupt modules  cannot call anything"}));
}

namespace {

// A user typing on, one key every interval ms (0: one each turn of the event
// loop), as the window system delivers the keys: to the window it holds to
// have the focus, which learns of a new focus only every second key. A key
// for a window that is gone is lost. '\n' is Return, '\v' the Down key.
class Typist : public QObject
{
public:
    // The focus window is read here for the first time, so the editor's window has to be active
    // before a Typist is made.
    Typist(const QString &keys, int interval)
        : m_keys(keys)
        , m_focused(QGuiApplication::focusWindow())
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { typeNext(); });
        m_timer.start(interval);
    }
    // True as soon as the last key has been taken up, which says nothing about the dialog having
    // dealt with it. Callers also wait for the typing dialog to close.
    bool done() const { return m_next >= m_keys.size(); }
    int lostKeys() const { return m_lost; }

private:
    void typeNext()
    {
        if (done()) {
            m_timer.stop();
            return;
        }
        // The index moves on before the key is sent, because handling the key may turn the event
        // loop and run this method again.
        const QChar key = m_keys.at(m_next++);
        // For letters, digits and the blank, the upper-case character code equals Qt's key code.
        // An "h" therefore goes out as Key_H with the text "h", while Return and Down are mapped
        // by hand.
        int code = key.toUpper().unicode();
        if (key == QLatin1Char('\n'))
            code = Qt::Key_Return;
        else if (key == QLatin1Char('\v'))
            code = Qt::Key_Down;
        const QString text = code == Qt::Key_Down ? QString() : QString(key == QLatin1Char('\n') ? QChar('\r') : key);
        // The press may close its window: the release then goes nowhere, as for any window that is gone.
        const QPointer<QWindow> window = m_focused;
        if (!window)
            ++m_lost;
        else
            QTest::sendKeyEvent(QTest::Press, window, Qt::Key(code), text, Qt::NoModifier);
        if (window)
            QTest::sendKeyEvent(QTest::Release, window, Qt::Key(code), text, Qt::NoModifier);
        // The focus is read again after the second, fourth, sixth key and so on; the key in
        // between still goes to the old window.
        if (m_next % 2 == 0)
            m_focused = QGuiApplication::focusWindow();
    }

    QString m_keys;
    int m_next = 0;
    int m_lost = 0;
    QPointer<QWindow> m_focused;
    QTimer m_timer;
};

} // namespace

// Rungs typed on as a user types them: a line, Return, the next line straight
// after, at 0 to 40 ms a key. The Return that enters a contact opens the next
// cell's dialog, the one that enters a box or coil ends the typing and the
// next letter opens a dialog again; the keys that the window system still
// sends to the closed dialog or to the editor reach the dialog of their line
// in order, and every line is placed as typed.
TEST_F(TypedLines, KeysTypedOnAcrossTheChangeOfDialogsReachTheNextInOrder)
{
    // The shorter the interval, the more keys arrive while one dialog closes and the next opens.
    // An interval of 0 sends one key per turn of the loop.
    for (int interval : {0, 10, 20, 40}) {
        SCOPED_TRACE(interval);
        editor->newProgram();
        putIn({contact(0, 1, "X1")});
        cursor(0, 0);
        QWidget *window = currentView()->window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        currentView()->setFocus();
        ModalAnswerer answerer;
        // Traced: hline1 fills (0, 0) and its Return opens the dialog for column 1. The ADD box
        // goes there and ends the typing. Down moves the cursor to row 1, where the next letter
        // opens a new dialog and MOV lands at (1, 1), behind the contact.
        Typist typist(QStringLiteral("hline1\nadd d20 k1 d21\n\vmov d52 d53\n"), interval);
        // Both conditions are needed: the dialog is also closed for a moment between two lines,
        // and the last key may be sent before its line has been entered.
        EXPECT_TRUE(QTest::qWaitFor([&] { return typist.done() && !sc()->typingDialog(); }, 20000));
        EXPECT_EQ(typist.lostKeys(), 0);
        EXPECT_EQ(answerer.texts, QStringList());
        EXPECT_EQ(cells(), QStringList({"FB_TYPE@1,0", "FB_TYPE@1,1", "LD_TYPE@0,1", "LINE_TYPE@0,0"}));
        EXPECT_EQ(operandsAt(1, 0), QStringLiteral("D20 K1 D21"));
        EXPECT_EQ(operandsAt(1, 1), QStringLiteral("D52 D53"));
    }
}
