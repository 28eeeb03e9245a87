/*
 * Checks how a project, its PLCs and their block managers name, find, move, reload and close
 * frames and blocks. Tests build their content with addPlc and addBlock on the fixture's project,
 * then look objects up by path or name and compare pointers, so an equal copy would not pass.
 * Paths join the owner, the manager's part and the block name, as in "PLC1/FB/MyBlock", and much
 * of the checking concerns which lookups ignore letter case. GoogleTest builds a new fixture for
 * each test, so no project carries over between them.
 */
#include "ProjectFixture.h"

#include <project/FBVarMonitorForm.h>
#include <frames/ProgramEditorFrame.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>
#include <plcmodel/PLCFun.h>

#include <QDir>
#include <QDomDocument>
#include <QSignalSpy>

namespace {

// Keeps the order of the list, so a comparison checks sequence as well as content. The pointers
// must not be null.
QStringList names(const QList<Framebase *> &frames)
{
    QStringList list;
    for (Framebase *frame : frames)
        list.append(frame->fullPath(true));
    return list;
}

using ProjectModel = ProjectFixture;

TEST_F(ProjectModel, NewPlcHasItsStandardFramesAndLookups)
{
    PLC_Project *plc = addPlc(*project, "PLC_A");
    // Compares the order too: a standard frame registered earlier or later fails here even if the
    // set is the same.
    EXPECT_EQ(names(plc->registrationOrder()),
              QStringList({"PLC_A/Hardwareconfig", "PLC_A/HMI", "PLC_A/Main", "PLC_A/IL", "PLC_A/User variable",
                           "PLC_A/Program variable", "PLC_A/Const Variables", "PLC_A/Var monitor",
                           "PLC_A/Remote Variables"}));
    EXPECT_EQ(plc->frames().size(), 9);
    EXPECT_EQ(plc->mainFrame()->language(), 0);
    EXPECT_EQ(plc->mainFrame()->programType(), 1);
    EXPECT_EQ(plc->findFrameByFullPath("plc_a/MAIN"), plc->mainFrame());
    EXPECT_EQ(plc->findSimpleFrame("Main"), plc->mainFrame());
    EXPECT_EQ(project->findFrameByFullPath("PLC_A/il"), plc->findSimpleFrame("IL"));

    Shadow *shadow = plc->ensureShadowManager()->addShadow("GLOBAL/IRQC/Int1");
    shadow->setIrqId(4);
    // The shadow was added under "GLOBAL/IRQC/Int1" but is found below the PLC's own name. Its
    // path must match in letter case, unlike the paths of the ordinary frames above.
    EXPECT_EQ(plc->findFrameByFullPath("PLC_A/IRQC_SHANDOW/Int1"), shadow);
    EXPECT_EQ(plc->findFrameByFullPath("plc_a/irqc_shandow/int1"), nullptr);
    EXPECT_EQ(plc->irqIdOfName("Int1"), 4);
    // 0xFFFF marks an unknown name, so it cannot double as a real id.
    EXPECT_EQ(plc->irqIdOfName("Unknown"), 0xFFFF);
    EXPECT_EQ(plc->irqNameOfId(4), "Int1");
    EXPECT_EQ(plc->irqNameOfId(99), "");

    // Created after the standard frames are registered, so the counts below start from zero.
    QSignalSpy added(plc, &PLC_Project::frameAdded);
    EXPECT_EQ(plc->fbMonitorFrame(""), nullptr);
    // "Main" already belongs to another frame, so no monitor is made for it.
    EXPECT_EQ(plc->fbMonitorFrame("Main"), nullptr);
    FBVarMonitorForm *monitor = plc->fbMonitorFrame("Motor1");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->fullPath(true), "PLC_A/Motor1");
    // The second request returns the first monitor, and the signal count stays at one.
    EXPECT_EQ(plc->fbMonitorFrame("Motor1"), monitor);
    EXPECT_EQ(added.count(), 1);

    // A frame under a taken path stays with its caller.
    Framebase second(plc);
    second.setNameAndTitle("main", "main");
    plc->registerFrame(&second);
    // The signal is sent for this frame too, taking the count from 1 to 2, yet the lookup still
    // returns the frame that had the path first.
    EXPECT_EQ(added.count(), 2);
    EXPECT_EQ(plc->findSimpleFrame("Main"), plc->mainFrame());
}

TEST_F(ProjectModel, ContainerAndBlockManagerLookups)
{
    PLC_Project *plc1 = addPlc(*project, "PLC1");
    addPlc(*project, "PLC2");
    project->appendHmiDevice(new HmiDevice(project.get(), "HMI1", "HMI", "Panel7", 7));
    EXPECT_EQ(project->findPlc("PLC1"), plc1);
    // PLC names match exactly, while the HMI lookup below trims blanks and ignores case.
    EXPECT_EQ(project->findPlc("plc1"), nullptr);
    EXPECT_EQ(project->plcNames(), QStringList({"PLC1", "PLC2"}));
    EXPECT_NE(project->findHmiDevice("  hmi1 "), nullptr);
    EXPECT_EQ(project->findHmiDevice("  "), nullptr);

    ProgramEditorFrame *myBlock = addBlock(plc1->getFBs(), "MyBlock");
    ASSERT_NE(myBlock, nullptr);
    EXPECT_EQ(myBlock->fullPath(true), "PLC1/FB/MyBlock");
    EXPECT_EQ(project->findProgramBlock("plc1/fb/MyBlock"), myBlock);
    EXPECT_TRUE(plc1->getFBs()->hasBlockPath("plc1/fb/myblock"));
    EXPECT_EQ(project->findFunctionBlock("myblock", false), myBlock);
    // The name matches in any letter case, but the path comes back in the block's own spelling.
    // Type 3 is the one the function blocks here are built with.
    EXPECT_EQ(project->blockPathsOfType("MYBLOCK", 3, nullptr), QStringList({"PLC1/FB/MyBlock"}));
    EXPECT_TRUE(project->blockPathsOfType("MyBlock", 2, nullptr).isEmpty());

    // Prefixes match by whole path segments and in any letter case: "GLOBAL/FBX/A" does not fall
    // under "GLOBAL/FB", while a block in a subfolder still leads to its manager.
    struct ManagerCase { const char *path; SubsManager *expected; };
    const ManagerCase managers[] = {
        {"GLOBAL/FB", project->globalFBs},
        {"GLOBAL/FBX/A", nullptr},
        {"plc1/irqc/Int1", plc1->getInterrupts()},
        {"PLC2/SUB/Folder/S", project->findPlc("PLC2")->getSubPrograms()},
    };
    for (const ManagerCase &c : managers)
        EXPECT_EQ(project->managerForPath(c.path), c.expected) << c.path;

    // Pasted function blocks get names free across the whole project.
    addBlock(project->globalFBs, "Motor");
    // Both passes paste a block called "Motor". The global one forces "Motor_1", which then sits
    // in PLC2 and forces "Motor_2".
    for (const char *expected : {"Motor_1", "Motor_2"}) {
        auto *pasted = new ProgramEditorFrame(nullptr, project.get(), 3);
        pasted->setNameAndTitle("Motor", "Motor");
        pasted->setFolderPath("PLC2/FB");
        EXPECT_EQ(project->findPlc("PLC2")->getFBs()->adoptBlock(pasted)->name(), expected);
    }

    addBlock(plc1->getFBs(), "Pump");
    EXPECT_EQ(plc1->getFBs()->uniqueBlockName("PLC1/FB/", "Pump"), "Pump_00");
    // Pads to two digits, giving Pump_00 to Pump_99 and then Pump_100. With every two-digit suffix
    // taken, the next free name is built on "Pump_00" instead, giving "Pump_00_00".
    for (int n = 0; n <= 100; ++n)
        addBlock(plc1->getFBs(), QStringLiteral("Pump_%1").arg(n, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(plc1->getFBs()->uniqueBlockName("PLC1/FB", "Pump"), "Pump_00_00");

    // Block names are unique ignoring case, so their files cannot clash.
    EXPECT_EQ(addBlock(project->globalFBs, "motor"), nullptr);
    EXPECT_EQ(addBlock(plc1->getSubPrograms(), "Sub1")->fullPath(true), "PLC1/SUB/Sub1");
    EXPECT_EQ(addBlock(plc1->getSubPrograms(), "SUB1"), nullptr);
    // ... and ignoring the Unicode form: "é" composed and as "e" with its combining accent.
    ASSERT_NE(addBlock(plc1->getSubPrograms(), QString::fromUtf8("Caf\xC3\xA9")), nullptr);
    // Differs from the first name in case and in form at once, so folding only one of them would
    // let it through.
    EXPECT_EQ(addBlock(plc1->getSubPrograms(), QString::fromUtf8("CAFE\xCC\x81")), nullptr);

    EXPECT_FALSE(project->takePeerExchangeChanged());
    project->markPeerExchangeChanged();
    // Taking the flag also clears it, so one mark is reported once.
    EXPECT_TRUE(project->takePeerExchangeChanged());
    EXPECT_FALSE(project->takePeerExchangeChanged());
}

TEST_F(ProjectModel, BlocksMoveBetweenManagersOfOneType)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    ProgramEditorFrame *block = addBlock(plc->getFBs(), "A");
    ProgramEditorFrame *taken = addBlock(project->globalFBs, "Taken", 0, "GLOBAL/FB/Lib");
    ASSERT_NE(taken, nullptr);
    // Refused because "Taken" already lies in that folder; the next move is refused because the
    // target manager holds another type. The block must stay "A" in PLC1 after both, or the third
    // move would not start from there.
    EXPECT_FALSE(plc->getFBs()->moveBlock(block, "GLOBAL/FB/Lib", "taken", project->globalFBs, ""));
    EXPECT_FALSE(plc->getFBs()->moveBlock(block, "GLOBAL/SUB", "B", project->globalSubs, ""));
    ASSERT_TRUE(plc->getFBs()->moveBlock(block, "GLOBAL/FB/Lib/", "B", project->globalFBs, "moved"));
    EXPECT_EQ(block->fullPath(true), "GLOBAL/FB/Lib/B");
    EXPECT_EQ(project->globalFBs->findBlockByPath("global/fb/lib/b"), block);
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC1/FB/A"), nullptr);
    // A block under a global manager belongs to no PLC, so the move must also drop its old owner.
    EXPECT_EQ(block->plc(), nullptr);
    EXPECT_EQ(block->comment, "moved");
    // The folder is given relative to the manager, in any letter case; it holds "Taken" and "B".
    EXPECT_EQ(project->globalFBs->blocksInFolder("lib").size(), 2);
    // A block may take its own name in other letter case.
    EXPECT_TRUE(project->globalFBs->moveBlock(block, "GLOBAL/FB/Lib", "b", project->globalFBs, "moved"));
    EXPECT_EQ(block->fullPath(true), "GLOBAL/FB/Lib/b");
}

TEST_F(ProjectModel, ClosingEndsOnlineSessionsAndEmptiesTheCatalogue)
{
    EXPECT_FALSE(instructionList(InstructionFamily::Instruction).isEmpty());
    PLC_Project *plc = addPlc(*project, "PLC1");
    addPlc(*project, "PLC2")->online = true;
    // The spy must exist before the removal, and its own count is read afterwards, so the removed
    // PLC is not touched again.
    QSignalSpy stopped(plc, &PLC_Project::stopMonitorThread);
    plc->online = true;
    project->removePlc(plc);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(project->plcNames(), QStringList({"PLC2"}));
    // PLC2 is still online here, so the project is also destroyed with a session open.
    project.reset();
    EXPECT_TRUE(instructionList(InstructionFamily::Instruction).isEmpty());
}

TEST_F(ProjectModel, GlobalBlocksComeFirst)
{
    PLC_Project *named = addPlc(*project, "GLOBAL");
    ProgramEditorFrame *global = addBlock(project->globalFBs, "F");
    // The PLC's manager has the same prefix; its block is taken only when the global one is missing.
    auto *own = new ProgramEditorFrame(named, project.get(), 3);
    own->setNameAndTitle("G", "G");
    own->setFolderPath("GLOBAL/FB");
    named->getFBs()->adoptBlock(own);
    EXPECT_EQ(project->findProgramBlock("GLOBAL/FB/F"), global);
    EXPECT_EQ(project->findProgramBlock("GLOBAL/FB/G"), own);
}

TEST_F(ProjectModel, BlockEntriesFollowTheirPlcAndSkipBrokenOnes)
{
    PLC_Project *plc = addPlc(*project, "A");
    ProgramEditorFrame *saved = addBlock(plc->getFBs(), "F1");
    ASSERT_TRUE(saved->saveToFolder(project->folder, false));
    ProgramEditorFrame *second = addBlock(plc->getFBs(), "F2");
    ASSERT_TRUE(second->saveToFolder(project->folder, false));
    // Empties the manager so that the blocks can only come back from the saved files. The two
    // block pointers above are not used after this.
    plc->getFBs()->clearBlocks();

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QByteArray("<FBs><SubFun file=\"B/FB/F1\"/><SubFun/><SubFun file=\"B/FB/F2\"/></FBs>")));
    // The entries name PLC "B", but the blocks load under "A", the PLC that owns this manager. The
    // bad entry is counted from one and does not stop the third from loading.
    const QStringList problems = plc->getFBs()->openBlocks(doc.documentElement());
    EXPECT_NE(plc->getFBs()->findBlockByPath("A/FB/F1"), nullptr);
    EXPECT_NE(plc->getFBs()->findBlockByPath("A/FB/F2"), nullptr);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems.first(), "Entry 2 of \"FBs\" names no block file and was skipped.");

    // Reading an unchanged block again keeps it.
    ProgramEditorFrame *present = plc->getFBs()->findBlockByPath("A/FB/F1");
    EXPECT_TRUE(blockFilesUnchanged(present, project->folder + "A/FB/F1.info"));
    EXPECT_TRUE(plc->getFBs()->openBlocks(doc.documentElement()).size() == 1);
    // The same pointer shows that the frame was kept and not rebuilt, so references to it held
    // elsewhere stay valid.
    EXPECT_EQ(plc->getFBs()->findBlockByPath("A/FB/F1"), present);
}

} // namespace
