/*
 * Builds and tears down the program editor that the ladder tests drive, and makes the cells they
 * place in it. Set-up creates a project, registers the ladder editor and opens a frame, whose
 * editor then starts a new program. The tests reach that editor through a raw pointer into the
 * frame, so pointer and frame are replaced and released together. Networks are addressed by
 * position counted from 1.
 */
#include "EditorFixture.h"

#include <ladder/CallBoxRules.h>
#include <ladder/FB_Element.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/LDScene.h>

void EditorFixture::SetUp()
{
    LadderFixture::SetUp();
    project = std::make_unique<ProjectMag>();
    registerLadderEditor();
    openFrame(1);
}

void EditorFixture::TearDown()
{
    editor = nullptr;
    frame.reset();
    project.reset();
    LadderFixture::TearDown();
}

void EditorFixture::openFrame(int programType)
{
    // A test may call this again for another program type, so the pointer into the old frame is
    // cleared before that frame is destroyed.
    editor = nullptr;
    frame.reset();
    frame = std::make_unique<ProgramEditorFrame>(plc.get(), project.get(), programType);
    frame->setLanguage(0);
    frame->setNameAndTitle(QStringLiteral("Main"), QStringLiteral("Main"));
    frame->setFolderPath(QStringLiteral("QV110"));
    frame->initializeEditor();
    editor = dynamic_cast<ldeditsForm *>(frame->editor());
    // The cast gives null for any other kind of editor; the assertion then returns before the
    // lines below dereference it.
    ASSERT_NE(editor, nullptr);
    editor->setCollectErrors(true);
    editor->newProgram();
}

QStringList EditorFixture::labels() const
{
    QStringList all;
    for (LDEditbaseForm *n : editor->networkList())
        all << n->networkLabel();
    return all;
}

void EditorFixture::place(int position, Element *cell)
{
    ASSERT_TRUE(net(position)->insertCell(cell));
}

Element *EditorFixture::mixerCall(int col, int row)
{
    auto *call = new CallBoxCell(0, col, row, 4, 4);
    call->userFunInfo->funpath = QStringLiteral("GLOBAL/FB/Mixer");
    call->userFunInfo->instname = QStringLiteral("mixer1");
    // Each tuple holds the pin name, its varattribute and the operand bound to it.
    for (const auto &p : {std::make_tuple("Start", 0, "X3"), std::make_tuple("Speed", 0, "D10"),
                          std::make_tuple("Level", 2, "D12"), std::make_tuple("Done", 1, "Y4")}) {
        auto pin = std::make_shared<userFuncPortItem>();
        pin->name = QString::fromLatin1(std::get<0>(p));
        pin->varattribute = std::get<1>(p);
        pin->Refvar = QString::fromLatin1(std::get<2>(p));
        call->addPin(pin);
    }
    // The height depends on the pins, so it is computed after the last one is added.
    call->heightCells = callBoxRows(call->allPortItems());
    return call;
}

Element *EditorFixture::box(int col, int row, const char *mnemonic, const QStringList &operands)
{
    auto *cell = new InstructionCell(col, row, 3);
    cell->setInstruction(QString::fromLatin1(mnemonic));
    cell->setOperands(operands);
    return cell;
}
