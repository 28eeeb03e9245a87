/*
 * Checks which operand a double click on a monitored cell offers for forcing, and where the popup
 * appears. Both tests give the cells their operands, add them to the scene, switch monitoring on
 * and then call openForcePopup with a scene position. A ModalAnswerer set up beforehand reads the
 * dialog and closes it.
 */
#include "LadderFixture.h"

#include <frames/tests/ModalAnswerer.h>
#include <ladder/CC_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LadderParams.h>
#include <online/debug/BaseVarModifyDialog.h>

#include <QGraphicsView>
#include <QTest>

namespace {

class ForcePopup : public LadderFixture
{
protected:
    // T needs a constructor taking column, row and width.
    template<class T>
    T *cell(int col, int row, int width, const char *mnemonic, const QStringList &operands)
    {
        auto *e = new T(col, row, width);
        e->setInstruction(QString::fromLatin1(mnemonic));
        e->setOperands(operands);
        scene->addElement(e);
        return e;
    }

    // The operand the popup opened by a double click at the position names; empty when none opened.
    QString popupAt(const QPointF &scenePos)
    {
        QString operand;
        // Must exist before the popup opens, since the dialog is read and closed from inside the
        // openForcePopup call. Any other dialog is closed too but leaves the operand empty.
        ModalAnswerer answerer([&operand](QWidget *dialog) {
            if (auto *popup = dynamic_cast<BaseVarModifyDialog *>(dialog))
                operand = popup->operandText();
            dialog->close();
        });
        scene->openForcePopup(scenePos, QPoint(10, 10));
        return operand;
    }

    // The middle of operand column i of a box (the columns start one cell after the box's head).
    QPointF column(const Element *e, int i) const
    {
        const LadderParams &p = LadderParams::current();
        const QRectF r = scene->drawingOf(e)->sceneBoundingRect();
        // For i = 1 the point lies 2.5 cell widths plus half of fbRectHeight right of the box's
        // left edge.
        return QPointF(r.x() + p.cellWidth * (i + 1) + p.fbRectHeight / 2.0 + p.cellWidth / 2.0, r.center().y());
    }
};

} // namespace

TEST_F(ForcePopup, TheOperandUnderThePointerIsForced)
{
    // The cells below occupy rows 0 to 2, so the rows are made first.
    scene->insertEmptyRows(1, 2);
    auto *compare = cell<CompareCell>(0, 0, 3, "LDD>", {"D100", "D200"});
    auto *move = cell<InstructionCell>(0, 1, 4, "MOV", {"K10", "D2"});
    auto *contact = new LdCell(0, 2);
    contact->setOperands({QStringLiteral("X3")});
    scene->addElement(contact);
    scene->setMonitoring(true);
    // Stops early if monitoring did not bind both registers, before the click cases run on them.
    ASSERT_EQ(compare->boundVars.size(), 2u);

    // The positions are taken from the drawings while the table is built, so the cells must
    // already be in the scene. An empty operand means that no popup is expected.
    struct Case
    {
        const char *name;
        QPointF at;
        const char *operand;
    } cases[] = {
        {"first operand of a compare box", column(compare, 0), "D100"},
        {"second operand of a compare box", column(compare, 1), "D200"},
        {"the head of a compare box", scene->drawingOf(compare)->sceneBoundingRect().topLeft() + QPointF(5, 20), ""},
        {"a constant of an instruction box", column(move, 0), ""},
        {"the register of an instruction box", column(move, 1), "D2"},
        {"a contact anywhere in its cell", scene->drawingOf(contact)->sceneBoundingRect().center(), "X3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(popupAt(c.at), QString::fromLatin1(c.operand));
    }
}

// The popup opens at the cell in the editor's window, also for a double click
// that carries no screen position.
TEST_F(ForcePopup, OpensAtTheCellInTheEditorsWindow)
{
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("X3")});
    scene->addElement(contact);
    scene->setMonitoring(true);
    QGraphicsView view(scene.get());
    view.resize(600, 300);
    // Moved off the screen's corner, so a popup left at the origin cannot pass for one placed at
    // the cell.
    view.move(200, 150);
    view.show();
    // The expected position is mapped through the window, so it has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPointF at = scene->drawingOf(contact)->sceneBoundingRect().center();
    // The null point stands for the click without a screen position; both rounds expect the same
    // place.
    for (const QPoint &screenPos : {QPoint(), view.viewport()->mapToGlobal(view.mapFromScene(at))}) {
        // Stays at (-1, -1) when no popup opens, which then fails the comparison.
        QPoint shownAt(-1, -1);
        QWidget *owner = nullptr;
        ModalAnswerer answerer([&](QWidget *dialog) {
            if (dynamic_cast<BaseVarModifyDialog *>(dialog)) {
                shownAt = dialog->pos();
                owner = dialog->parentWidget();
            }
            dialog->close();
        });
        scene->openForcePopup(at, screenPos);
        EXPECT_EQ(shownAt, view.viewport()->mapToGlobal(view.mapFromScene(at))) << screenPos.x();
        EXPECT_EQ(owner, &view);
    }
}
