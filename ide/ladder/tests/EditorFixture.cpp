#include "EditorFixture.h"

#include <ladder/FB_Element.h>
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
    editor = nullptr;
    frame.reset();
    frame = std::make_unique<ProgramEditorFrame>(plc.get(), project.get(), programType);
    frame->setLanguage(0);
    frame->setNameAndTitle(QStringLiteral("Main"), QStringLiteral("Main"));
    frame->setFolderPath(QStringLiteral("QV110"));
    frame->initializeEditor();
    editor = dynamic_cast<ldeditsForm *>(frame->editor());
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

Element *EditorFixture::box(int col, int row, const char *mnemonic, const QStringList &operands)
{
    auto *cell = new FB_Element(col, row, 3);
    cell->setInstruction(QString::fromLatin1(mnemonic));
    cell->setOperands(operands);
    return cell;
}
