#pragma once

#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>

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
