/*
 * Tests the comment dialog, the count dialog and the instruction line dialog by setting texts,
 * confirming them and reading back results, styles and boxes. The instruction line is checked
 * mostly through a table: confirm() types a line into a DialogCmdInput, accepts it by call or by
 * Return, and collects what happened in an Outcome. Dialogs that run their own event loop are
 * closed by single-shot timers, which must be set before the loop starts.
 */
#include "DialogFixture.h"

#include <ladder/CmdLineEdit.h>
#include <ladder/CommentDialog.h>
#include <ladder/DialogCmdInput.h>
#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <ladder/lineinsertDialog.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

using Dialogs = DialogFixture;

TEST_F(Dialogs, CommentDialogShowsHtmlAsTextAndStaysAcceptedWhenReadOnly)
{
    CommentDialog editable(false);
    EXPECT_EQ(editable.windowTitle(), QStringLiteral("Commnet"));
    editable.setText(QStringLiteral("<b>Pump</b> <i>on</i>"));
    // Markup goes in and plain text comes out, so the tags must not be part of the comment.
    EXPECT_EQ(editable.text(), QStringLiteral("Pump on"));
    // The dialog has not been shown yet, so isVisible() would be false; isVisibleTo() asks whether
    // the button would appear together with the dialog.
    EXPECT_TRUE(editable.aiButton()->isVisibleTo(&editable));
    EXPECT_FALSE(editable.aiButton()->isEnabled());
    screenshot(&editable, QStringLiteral("comment-dialog"));

    CommentDialog readOnly(true);
    readOnly.setText(QStringLiteral("Tank low"));
    QTest::keyClicks(readOnly.textEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(readOnly.text(), QStringLiteral("Tank low"));
    // The timer fires once exec() runs its event loop. Set after exec() it would come too late, as
    // exec() waits for the dialog to close.
    QTimer::singleShot(0, &readOnly, [&readOnly] { readOnly.accept(); });
    EXPECT_EQ(readOnly.exec(), QDialog::Accepted);
}

TEST_F(Dialogs, CountDialogBoundsItsCount)
{
    struct Case
    {
        const char *text;
        int count;
        bool box;
    };
    // 100 is the largest count: 150 is cut down to 100 with a box, while 100 itself passes
    // silently. Empty, non-numeric and negative texts give 0 without a box.
    const Case cases[] = {{"150", 100, true}, {"100", 100, false}, {"7", 7, false}, {"", 0, false},
                          {"abc", 0, false}, {"-3", 0, false}};
    for (const Case &c : cases) {
        lineinsertDialog dialog;
        dialog.lineEdit()->setText(QString::fromLatin1(c.text));
        // No case expects -1, so a count that was not assigned would be noticed.
        int count = -1;
        const QStringList boxes = boxesDuring([&] { count = dialog.count(); });
        EXPECT_EQ(count, c.count) << c.text;
        EXPECT_EQ(boxes, c.box ? QStringList{QStringLiteral("Out of range")} : QStringList()) << c.text;
    }
    lineinsertDialog dialog;
    EXPECT_EQ(dialog.lineEdit()->text(), QStringLiteral("1"));
    dialog.setTitlePrefix(QStringLiteral("Insert row"));
    // The title is the prefix followed directly by the upper limit.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Insert row100"));
    screenshot(&dialog, QStringLiteral("count-dialog"));
}

namespace {
// What a confirmation leaves behind, read after the boxes have been answered.
struct Outcome
{
    bool accepted = false;
    bool byEnter = false;
    QStringList boxes;
    QString style;
};

// Types the line into a fresh dialog and confirms it with OK or the Return key.
Outcome confirm(DialogCmdInput &dialog, const QString &line, bool byReturn)
{
    dialog.setText(line);
    // A dialog may be confirmed more than once, as in the jump test, so an earlier Accepted must
    // not pass for the result of this line.
    dialog.setResult(QDialog::Rejected);
    Outcome o;
    // Both ways lead to the dialog's checks, but Return arrives as a key event at the line edit,
    // and acceptedByEnter() tells the two apart for ordinary instructions.
    o.boxes = boxesDuring([&] {
        if (byReturn)
            QTest::keyClick(dialog.lineEdit(), Qt::Key_Return);
        else
            dialog.accept();
    });
    o.accepted = dialog.result() == QDialog::Accepted;
    o.byEnter = dialog.acceptedByEnter();
    o.style = dialog.lineEdit()->styleSheet();
    return o;
}
} // namespace

TEST_F(Dialogs, InstructionLineChecksAndResults)
{
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    struct Case
    {
        const char *line;
        bool byReturn;
        bool accepted;
        // Expected value of acceptedByEnter(). It is not simply byReturn: "vline7" is confirmed by
        // accept() and still counts as entered.
        bool byEnter;
        const char *box;  // null: no box; "" any text
        // Null for refused lines, whose instruction and operands are then not compared.
        const char *instruction;
        QStringList operands;
    };
    const QString refused = QStringLiteral("background-color: rgb(255, 161, 117);");
    // VLINE takes its number without a space and within bounds: 7 passes, 0 and 100 do not.
    // Operands are normalized, so "k10" becomes K10 and "speed" takes the declared spelling Speed,
    // but the callee "motor" stays as typed. The prefix of the current PLC is removed, "Plc1::D5"
    // giving D5, while "Plc2::D5" keeps its prefix. MOV into the constant K10 is refused, and a
    // CALL needs an existing block.
    const Case cases[] = {
        {"CJ", false, false, false, "Instruction operand is empty", nullptr, {}},
        {"CJ P9", false, false, false, nullptr, nullptr, {}},
        {"vline7", false, true, true, nullptr, "VLINE7", {}},
        {"VLINE0", true, false, false, "", nullptr, {}},
        {"VLINE100", true, false, false, "", nullptr, {}},
        {"VLINE 5", true, false, false, "", nullptr, {}},
        {"", false, false, false, "Instruction is empty", nullptr, {}},
        {"MOV k10 d0", false, true, false, nullptr, "MOV", {"K10", "D0"}},
        {"MOV k10 d0", true, true, true, nullptr, "MOV", {"K10", "D0"}},
        {"MOV d0 k10", false, false, false, "", nullptr, {}},
        {"MOV speed D1", false, true, false, nullptr, "MOV", {"Speed", "D1"}},
        {"MOV Plc1::D5 D1", false, true, false, nullptr, "MOV", {"D5", "D1"}},
        {"MOV Plc2::D5 D1", false, true, false, nullptr, "MOV", {"Plc2::D5", "D1"}},
        {"call motor", false, true, false, nullptr, "CALL", {"motor"}},
        {"CALL Pump", false, false, false, "The sub function is not found", nullptr, {}},
        {"CALL", false, false, false, "Instruction operand is empty", nullptr, {}},
    };
    for (const Case &c : cases) {
        DialogCmdInput dialog(QString(), mainEditor());
        dialog.setProject(project.get());
        dialog.setPlc(plc1);
        const Outcome o = confirm(dialog, QString::fromLatin1(c.line), c.byReturn);
        EXPECT_EQ(o.accepted, c.accepted) << c.line << " " << o.boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(o.byEnter, c.byEnter) << c.line;
        // Null is tested before the pointer is read: null wants no box, a text wants exactly that
        // box, and an empty text wants one box with any wording.
        if (!c.box)
            EXPECT_TRUE(o.boxes.isEmpty()) << c.line << " " << o.boxes.join(QLatin1Char('|')).toStdString();
        else if (*c.box)
            EXPECT_EQ(o.boxes, QStringList{QString::fromLatin1(c.box)}) << c.line;
        else
            EXPECT_EQ(o.boxes.size(), 1) << c.line;
        // The colour is tied to the box and not to the refusal, since "CJ P9" is refused without a
        // box and its style is not checked.
        if (c.box) {
            EXPECT_EQ(o.style, refused) << c.line;
        }
        if (c.instruction) {
            EXPECT_EQ(dialog.instruction(), QString::fromLatin1(c.instruction)) << c.line;
            EXPECT_EQ(dialog.operands(), c.operands) << c.line;
        }
    }

    // Without PLC and project no CALL target exists.
    DialogCmdInput bare(QString(), nullptr);
    const Outcome o = confirm(bare, QStringLiteral("CALL Motor"), false);
    EXPECT_FALSE(o.accepted);
    EXPECT_EQ(o.boxes, QStringList{QStringLiteral("The sub function is not found")});
}

TEST_F(Dialogs, InstructionDialogJumpsNeedABuiltNetworkAndElementsPrefillTheLine)
{
    ldeditsForm *editor = mainEditor();
    // Networks are counted from 1 in their names, so index 1 is the one the line calls network_2.
    LDEditbaseForm *second = editor->networkList().at(1);
    second->ldScene()->unbuilt = true;
    DialogCmdInput dialog(QString(), editor);
    dialog.setPlc(plc1);
    EXPECT_EQ(confirm(dialog, QStringLiteral("CJ network_2"), false).boxes,
              QStringList{QStringLiteral("The network is not built")});
    // The same dialog accepts the same line once the flag is cleared, so the state of the network
    // is read at each confirmation and not when the dialog is made.
    second->ldScene()->unbuilt = false;
    EXPECT_TRUE(confirm(dialog, QStringLiteral("CJ network_2"), false).accepted);

    LdCell cell(0, 0);
    cell.setInstruction(QStringLiteral("LD"));
    cell.setOperands({QStringLiteral("X3")});
    cell.setComment(QStringLiteral("start"));
    // The cell supplies both the line, joined as "LD X3", and the comment, so it has to be
    // complete before the dialog is built.
    DialogCmdInput fromCell(&cell, editor);
    EXPECT_EQ(fromCell.lineEdit()->text(), QStringLiteral("LD X3"));
    EXPECT_EQ(fromCell.comment(), QStringLiteral("start"));
    // The note button edits the comment in the comment dialog.
    QTimer::singleShot(0, [] {
        auto *note = qobject_cast<CommentDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->text(), QStringLiteral("start"));
        note->setText(QStringLiteral("start pump"));
        note->accept();
    });
    fromCell.findChild<QPushButton *>(QStringLiteral("pushButton"))->click();
    // Accepting the inner dialog must carry its text back into the instruction dialog.
    EXPECT_EQ(fromCell.comment(), QStringLiteral("start pump"));
    EXPECT_EQ(fromCell.windowTitle(), QStringLiteral("Instruction input"));
    screenshot(&fromCell, QStringLiteral("instruction-dialog"));
}
