#pragma once

#include "LadderFixture.h"

#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>

#include <frames/ProgramEditorFrame.h>
#include <project/ProjectMag.h>

#include <memory>

// A program block frame over the fixture's PLC whose editor is the ladder
// editor, opened with a new program of four networks.
class EditorFixture : public LadderFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens a frame of the given program type (1 main program, 3 function block).
    void openFrame(int programType);
    LDEditbaseForm *net(int position) const { return editor->networkList().at(position - 1); }
    QStringList labels() const;
    // Places a cell in a network through the scene's placement.
    void place(int position, Element *cell);
    Element *box(int col, int row, const char *mnemonic, const QStringList &operands);
    // A call of the function block GLOBAL/FB/Mixer as instance mixer1, its four pins bound.
    Element *mixerCall(int col, int row);

    // Holds the called blocks of call boxes; outlives the frame.
    std::unique_ptr<ProjectMag> project;
    std::unique_ptr<ProgramEditorFrame> frame;
    ldeditsForm *editor = nullptr;
};
