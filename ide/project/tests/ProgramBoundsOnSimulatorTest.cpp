// Programs that ask more of the simulated PLC than it holds, taken through the
// IDE's build and "Start simulation" on the real QuorvantisSIM: an index past
// its array, code and data larger than the PLC.
#include "OnlineTestSupport.h"
#include "ProjectFixture.h"

#include <online/debug/tests/LadderNetworks.h>

#include <frames/ProgramEditorFrame.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>

#include <QFile>

namespace {

qint32 wordOf(const PLC_VAR_PTR &var)
{
    const QByteArray bytes = var->valueBytes();
    return bytes.size() < 2 ? -100000 : qint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}

QByteArray textOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProgramBoundsOnSimulator : public ProjectFixture
{
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        registerLadderEditor();
        registerStEditor();
    }

    // "Start simulation" of the PLC: build, download, run; the texts of every
    // box it showed and the build's lines in `shown`.
    bool start(PLC_Project *plc, QStringList *shown)
    {
        BuildMessageCapture capture(shown, nullptr);
        ModalAnswerer answerer;
        QString error;
        const bool started = plc->startVirUvuulation(&error);
        *shown << answerer.texts;
        if (!error.isEmpty())
            *shown << error;
        return started;
    }
};

} // namespace

// FOR k := 11 TO 8000 DO arr[k] := -1 in a block of PLC_0, beside PLC_1 in
// the same simulator: both PLCs run on, PLC_0 reports the operand error and
// the array behind arr keeps its values.
TEST_F(ProgramBoundsOnSimulator, AnIndexPastItsArrayIsAnOperandErrorAndTheSimulatorRunsOn)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    const QString log = temp.filePath(QStringLiteral("sim.log"));
    ASSERT_TRUE(sim.simulator.keepLog(log));
    StandInMainWindow window(project.get());
    PLC_Project *plc0 = addPlc(*project, QStringLiteral("PLC_0"));
    PLC_Project *plc1 = addPlc(*project, QStringLiteral("PLC_1"));
    ProgramEditorFrame *fill = addBlock(plc0->getFBs(), QStringLiteral("Fill"), 1);
    ASSERT_TRUE(fill);
    // b = behind[3] + 100 + a: 100 + a while nothing wrote behind arr.
    ASSERT_TRUE(writeStFunctionBlockCalledFromMain(
        fill, plc0->mainFrame(), 0,
        QStringLiteral("FOR k := 11 TO 8000 DO\n    arr[k] := -1;\nEND_FOR;\nb := behind[3] + 100 + a;"),
        kFb1Declarations
            + QStringLiteral("\nVAR\n    arr : ARRAY[0..10] OF INT;\n    behind : ARRAY[0..10] OF INT;\n"
                             "    k : INT;\nEND_VAR")));
    ASSERT_TRUE(writeMoveToD0(plc1, 42));

    QStringList shown;
    ASSERT_TRUE(start(plc0, &shown)) << shown.join('\n').toStdString();
    ASSERT_TRUE(start(plc1, &shown)) << shown.join('\n').toStdString();

    const PLC_VAR_PTR b = reader(plc0, "D1", PLC_TypeKind::Int);
    const PLC_VAR_PTR errorBit = reader(plc0, "SM67", PLC_TypeKind::Bool);
    const PLC_VAR_PTR errorCode = reader(plc0, "SD67", PLC_TypeKind::Int);
    const PLC_VAR_PTR running0 = reader(plc0, "SM0", PLC_TypeKind::Bool);
    const PLC_VAR_PTR moved = reader(plc1, "D0", PLC_TypeKind::Int);
    WatchFrame watchB(plc0, b), watchBit(plc0, errorBit), watchCode(plc0, errorCode), watchRun(plc0, running0),
        watchMoved(plc1, moved);
    window.open = {&watchB, &watchBit, &watchCode, &watchRun, &watchMoved};
    EXPECT_TRUE(waitUntil([&] {
        return bitOn(errorBit) && wordOf(errorCode) == 6706 && bitOn(running0) && wordOf(b) == 100
               && wordOf(moved) == 42;
    })) << "SM67 " << bitOn(errorBit) << ", SD67 " << wordOf(errorCode) << ", SM0 " << bitOn(running0) << ", D1 "
        << wordOf(b) << ", PLC_1 D0 " << wordOf(moved) << "\n"
        << textOf(log).right(3000).toStdString();

    // Both stay online and go on answering.
    EXPECT_TRUE(plc0->online);
    EXPECT_TRUE(plc1->online);
    plc0->onPLCCloseConnest(false);
    plc1->onPLCCloseConnest(false);
}
