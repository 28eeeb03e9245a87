#pragma once

#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <st/forms/StEditVarForm.h>
#include <st/forms/StEditor.h>
#include <variables/FBVarEditForm.h>

#include <gtest/gtest.h>

// Ladder programs of the debugging tests.
inline ldeditsForm *ladderOf(ProgramEditorFrame *frame)
{
    return dynamic_cast<ldeditsForm *>(frame->editor());
}

// Network `index` gets "LD SM0, MOV K<value> D<value>".
inline bool fillNetwork(ldeditsForm *ladder, int index, int value)
{
    LDEditbaseForm *network = ladder->networkList().at(index);
    auto *contact = new LD_Element(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *move = new FB_Element(1, 0, 3);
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

// An ST block's declarations and body, as the user types them; false when
// the frame has no ST editor.
inline bool writeStBlock(ProgramEditorFrame *frame, const QString &declarations, const QString &body)
{
    auto *block = dynamic_cast<StEditor *>(frame->editor());
    EXPECT_TRUE(block);
    if (!block)
        return false;
    block->varEditForm()->setDeclarationText(declarations);
    EXPECT_TRUE(block->varEditForm()->textForm()->parseDeclarations(true));
    block->editForm()->setTextSilently(body);
    return true;
}

// The ST block FB1 (by default b := a * 2 + 1, 0 above 100), called in a network of the
// ladder Main with a on D0 and b on D1; the call site of the box.
inline const QString kFb1Declarations =
    QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR");
inline std::shared_ptr<userFunInfo> writeStFunctionBlockCalledFromMain(
    ProgramEditorFrame *fbFrame, ProgramEditorFrame *main, int network = 0,
    const QString &body = QStringLiteral("IF a > 100 THEN\n    b := 0;\nELSE\n    b := a * 2 + 1;\nEND_IF;"),
    const QString &declarations = kFb1Declarations)
{
    if (!writeStBlock(fbFrame, declarations, body))
        return nullptr;
    auto *contact = new LD_Element(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new UserFunc_Element(0, 1, 0, 3, 2);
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
