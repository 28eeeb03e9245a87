// An ST function block called from the ladder Main program, built with the whole PLC.
#include "StFormsFixture.h"

#include <ladder/Contacts.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/ldeditsForm.h>
#include <project/SubsManager.h>
#include <st/forms/StEditVarForm.h>
#include <variables/FBVarEditForm.h>

namespace {

class StProjectBuild : public StFormsTest
{
protected:
    void SetUp() override
    {
        registerLadderEditor();
        StFormsTest::SetUp();
    }
};

TEST_F(StProjectBuild, FunctionBlockCalledFromLadderMainBuildsWithThePlc)
{
    StEditor *fb = env->addBlock(3, QStringLiteral("FB1"));
    ASSERT_NE(fb, nullptr);
    fb->varEditForm()->setDeclarationText(QStringLiteral("VAR_INPUT\n    a : INT;\nEND_VAR\nVAR_OUTPUT\n    b : INT;\nEND_VAR"));
    ASSERT_TRUE(fb->varEditForm()->textForm()->parseDeclarations(true));
    fb->editForm()->setTextSilently(QStringLiteral("IF a > 100 THEN\n    b := 0;\nELSE\n    b := a * 2 + 1;\nEND_IF;"));
    ProgramEditorFrame *fbFrame = StFormsEnv::frameOf(fb);

    ProgramEditorFrame *main = env->plc->mainFrame();
    auto *ladder = dynamic_cast<ldeditsForm *>(main->editor());
    ASSERT_NE(ladder, nullptr);
    auto *contact = new LD_Element(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new UserFunc_Element(0, 1, 0, 3, 2);
    box->userFunInfo->funpath = fbFrame->fullPath(true);
    box->userFunInfo->instname = QStringLiteral("fb1");
    box->rebuildPorts(fbFrame->variables());
    for (const PortPtr &pin : box->allPortItems())
        pin->Refvar = pin->name == QLatin1String("a") ? QStringLiteral("D0") : QStringLiteral("D1");
    LDEditbaseForm *network = ladder->networkList().at(0);
    ASSERT_TRUE(network->insertCell(contact));
    ASSERT_TRUE(network->insertCell(box));

    ASSERT_EQ(env->plc->convert(), QString()) << env->messages.join('\n').toStdString();
    EXPECT_FALSE(env->plc->codeWords.isEmpty());
    EXPECT_EQ(env->plc->fbBlockNames, (std::vector<QString>{fbFrame->fullPath(true)}));
    const QString il = env->plc->ilText;
    const int section = il.indexOf(QStringLiteral("FB1@") + fbFrame->fullPath(true));
    ASSERT_GE(section, 0) << QString(il).replace('\r', '\n').toStdString();
    EXPECT_TRUE(il.mid(section).contains(QStringLiteral("\rLD SM0\r")));
    // The jumps of the IF carry word offsets; no label of the block is left.
    EXPECT_FALSE(il.contains(QStringLiteral("_labels@")));
    EXPECT_TRUE(il.contains(QStringLiteral("JMPN ")) || il.contains(QStringLiteral("JMP "))) << il.toStdString();
    EXPECT_TRUE(il.contains(QStringLiteral("FB K1 K1 ")));
}

} // namespace
