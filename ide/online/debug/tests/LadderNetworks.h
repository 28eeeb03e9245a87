#pragma once

#include <frames/ProgramEditorFrame.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDScene.h>
#include <ladder/LadderParams.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/panel/FBVarEditForm.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

// Ladder programs of the debugging tests.
inline ldeditsForm *ladderOf(ProgramEditorFrame *frame)
{
    return dynamic_cast<ldeditsForm *>(frame->editor());
}

// Network `index` gets "LD SM0, MOV K<value> D<value>".
inline bool fillNetwork(ldeditsForm *ladder, int index, int value)
{
    LDEditbaseForm *network = ladder->networkList().at(index);
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *move = new InstructionCell(1, 0, 3);
    move->setInstruction(QStringLiteral("MOV"));
    move->setOperands({QStringLiteral("K%1").arg(value), QStringLiteral("D%1").arg(value)});
    return network->insertCell(contact) && network->insertCell(move);
}

// The network's breakpoint button, as the user clicks it.
inline void toggleBreakpoint(ldeditsForm *ladder, int index, bool on)
{
    LDEditbaseForm *network = ladder->networkList().at(index);
    network->setBreakpointChecked(on);
    ladder->onNetworkBreakpointToggled(network);
}

// An ST block's declarations and body, as the user types them, whether its
// panel takes the declarations or refuses them; false when the frame has no
// ST editor or the declarations are refused.
inline bool typeStBlock(ProgramEditorFrame *frame, const QString &declarations, const QString &body)
{
    auto *block = dynamic_cast<StEditor *>(frame->editor());
    EXPECT_TRUE(block);
    if (!block)
        return false;
    block->varEditForm()->setDeclarationText(declarations);
    const bool taken = block->varEditForm()->textForm()->parseDeclarations(true);
    block->editForm()->setTextSilently(body);
    return taken;
}

// The same for declarations the panel must take; false when the frame has
// no ST editor.
inline bool writeStBlock(ProgramEditorFrame *frame, const QString &declarations, const QString &body)
{
    EXPECT_TRUE(typeStBlock(frame, declarations, body));
    return dynamic_cast<StEditor *>(frame->editor()) != nullptr;
}

// The ST block FB1 (by default b := a * 2 + 1, 0 above 100), called in a network of the
// ladder Main with a on D0 and b on D1; the call site of the box.
inline const QString kFb1Declarations =
    QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR");
// A box calling the block of fbFrame as fb1 behind SM0 in network `network` of the ladder Main, a
// port a on D0 and every other port on D1; the call site of the box.
inline std::shared_ptr<userFunInfo> callFromMain(ProgramEditorFrame *fbFrame, ProgramEditorFrame *main, int network)
{
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new CallBoxCell(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = fbFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("fb1");
    box->rebuildPorts(fbFrame->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D0") : QStringLiteral("D1");
    LDEditbaseForm *form = ladderOf(main)->networkList().at(network);
    EXPECT_TRUE(form->insertCell(contact));
    EXPECT_TRUE(form->insertCell(box));
    return box->userFunInfo;
}

inline std::shared_ptr<userFunInfo> writeStFunctionBlockCalledFromMain(
    ProgramEditorFrame *fbFrame, ProgramEditorFrame *main, int network = 0,
    const QString &body = QStringLiteral("IF a > 100 THEN\n    b := 0;\nELSE\n    b := a * 2 + 1;\nEND_IF;"),
    const QString &declarations = kFb1Declarations)
{
    return writeStBlock(fbFrame, declarations, body) ? callFromMain(fbFrame, main, network) : nullptr;
}

// Network `index` (0-based, appended when missing) gets the cells in a row.
inline bool rung(ldeditsForm *ladder, int index, const QList<Element *> &cells)
{
    while (ladder->networkList().size() <= index)
        ladder->insertNetworkForm(ladder->newNetworkWidget(), int(ladder->networkList().size()), false);
    LDEditbaseForm *network = ladder->networkList().at(index);
    for (Element *cell : cells) {
        if (!network->insertCell(cell))
            return false;
    }
    return true;
}

// A cell at column `col` of row 0; boxes also take their width.
template<class T, class... Width>
T *cell(const QStringList &operands, const char *mnemonic, int col, Width... width)
{
    T *e = new T(col, 0, width...);
    if (mnemonic)
        e->setInstruction(QString::fromLatin1(mnemonic));
    e->setOperands(operands);
    return e;
}

// The network's scene as its view paints it.
inline QImage painted(LDScene *scene)
{
    const QRectF area(0, 0, 16 * 80 + 20, scene->rowCount * 40 + 40);
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// The drawing of a cell in the network that shows it.
inline ElementItem *drawingInNetwork(Element *cell)
{
    return networkShowing(cell)->ldScene()->drawingOf(cell);
}

// The monitor label of an instruction box's operand k.
inline QString valueLabel(Element *box, int k)
{
    return static_cast<FB_Element *>(drawingInNetwork(box))->valueLabel(k);
}

// The fill of a contact's or a coil's monitor box.
inline QString boxColour(Element *cell)
{
    const LadderParams &p = LadderParams::current();
    LDScene *scene = networkShowing(cell)->ldScene();
    const QRectF r = scene->drawingOf(cell)->rect();
    const QImage image = painted(scene);
    if (dynamic_cast<CoilCell *>(cell)) {
        // Left of the operand text that the box holds.
        const qreal left = r.x() + (r.width() + p.middleHeight - p.middleWidth) / 2;
        return image.pixelColor(int(left) + 3, int(r.center().y())).name();
    }
    return image.pixelColor(int(r.center().x()) - 6, int(r.center().y()) + 3).name();
}

// The PLC's value as an independent reader of the same link sees it.
inline PLC_VAR_PTR reader(PLC_Project *plc, const char *address, int kind)
{
    auto var = std::make_shared<PLC_Var>(plc, QString::fromLatin1(address), PLC_DataType(kind));
    var->setAddress(QString::fromLatin1(address));
    return var;
}

// A word the monitor read; zero before its first reading (a variable starts as zeros), -1 for one without bytes.
inline int wordOf(const PLC_VAR_PTR &var)
{
    const QByteArray bytes = var->valueBytes();
    return bytes.size() < 2 ? -1 : int(qint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8));
}

// The 16-bit value a reader holds; 0 before its first answer.
inline qint16 wordValue(const PLC_VAR_PTR &var)
{
    return var->valueBytes().size() < 2 ? 0 : qint16(wordOf(var));
}

inline bool bitOn(const PLC_VAR_PTR &var)
{
    const QByteArray bytes = var->valueBytes();
    return !bytes.isEmpty() && (bytes.at(0) & 1);
}

