/*
 * Checks the ladder program from its file form to its run on the virtual machine. The file tests
 * place cells, save, and compare the bytes or attributes written, then open files again and look
 * at the networks that result, damaged files included. The end-to-end tests compile networks to
 * IL, assemble that text and run one scan, and the import test does this for the source IL too and
 * compares the outputs. A last test checks the drawing of vertical links without any editor.
 */
#include "EditorFixture.h"

#include <frames/tests/ModalAnswerer.h>

#include <TestScreenshots.h>

#include <ladder/CC_Element.h>
#include <ladder/CellDrawings.h>
#include <ladder/CallBoxRules.h>
#include <ladder/Call_Element.h>
#include <ladder/Coil_Element.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/UserFunc_Element.h>
#include <ladder/LDScene.h>
#include <ladder/LadderDialogs.h>
#include <ladder/SimpleCells.h>

#include <firmware/ProgramImage.h>
#include <vm/core/Interpreter.h>
#include <vm/core/Operands.h>
#include <vm/core/PlcInstanceContext.h>
#include <vm/program/InstanceMemory.h>
#include <vm/tests/VmFixture.h>

#include <QApplication>
#include <QDir>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QUndoStack>

#include <cstring>
#include <functional>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a caller that
    // compares two files has to rule out empty first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The attribute names of each element of a tag, in the order they stand in the text.
QStringList attributeOrder(const QByteArray &text, const char *tag)
{
    // The space after the tag name keeps "network" from matching a longer tag. The capture ends at
    // the first ">", so that sign must be escaped inside attribute values. Matching stops at the
    // first element with the tag; without one, or without attributes, the list is empty.
    const QRegularExpression element(QStringLiteral("<%1 ([^>]*)>").arg(QLatin1String(tag)));
    const QRegularExpressionMatch m = element.match(QString::fromUtf8(text));
    QStringList names;
    const QRegularExpression attribute(QStringLiteral("(\\w+)=\""));
    auto it = attribute.globalMatch(m.captured(1));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

} // namespace

class ProgramFile : public EditorFixture
{
protected:
    // Gives names inside the temporary folder, so the tests never write to the program's own data.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    // One cell of every kind the editor places, over three networks, the cells as placed.
    QList<Element *> placeEveryCellKind();
    // The folder is deleted with its files when the test object goes, so each test starts with an
    // empty one.
    QTemporaryDir dir;
};

QList<Element *> ProgramFile::placeEveryCellKind()
{
    // The stored file every-cell-kind.xml holds exactly this program. Changing a cell, an operand
    // or a position here makes the byte comparison fail until that file is changed to match.
    QList<Element *> cells;
    auto put = [&](int network, Element *cell) {
        place(network, cell);
        cells << cell;
    };
    // Row 0 is one unbroken rung from column 0 to the coil in column 8, with each cell directly
    // right of the one before.
    put(1, contact(0, 0, "X0"));
    put(1, contact(1, 0, "X1", LDI_TYPE));
    auto *rising = new LdpCell(2, 0);
    rising->setOperands({QStringLiteral("X2")});
    put(1, rising);
    auto *falling = new LdfCell(3, 0);
    falling->setOperands({QStringLiteral("X3")});
    put(1, falling);
    put(1, new RisingEdgeCell(4, 0));
    put(1, new FallingEdgeCell(5, 0));
    put(1, new InversionCell(6, 0));
    put(1, new LineCell(7, 0));
    put(1, coil(8, 0, "Y0"));
    put(1, contact(0, 1, "M1"));
    // Stands right of M1 and joins the end of that contact to the end of X0 in the row above,
    // which makes M1 a parallel branch.
    put(1, new VerticalLinkCell(1, 1));
    auto *compare = new CompareCell(0, 0, 3);
    compare->setInstruction(QStringLiteral("LDD>"));
    compare->setOperands({QStringLiteral("D0"), QStringLiteral("K10")});
    put(2, compare);
    put(2, box(3, 0, "MOV", {"K5", "D0"}));
    put(2, contact(0, 1, "M2"));
    auto *subCall = new SubroutineCallCell(1, 1, 3);
    subCall->calleePath = QStringLiteral("QV110/SUB/Motor");
    subCall->setOperands({QStringLiteral("P0")});
    put(2, subCall);
    put(3, contact(0, 0, "M5"));
    put(3, mixerCall(1, 0));
    return cells;
}

TEST_F(ProgramFile, NoNetworksWriteAnEmptyRootAndReopenAsNone)
{
    editor->clearProgram();
    editor->save(path("empty.xml"), false);
    EXPECT_TRUE(fileBytes(path("empty.xml")).contains("<root/>")) << fileBytes(path("empty.xml")).constData();
    // Puts the standard networks back, so the empty list checked below must come from opening the
    // file and not from the earlier clearProgram().
    editor->newProgram();
    editor->open(path("empty.xml"));
    EXPECT_TRUE(editor->networkList().isEmpty());
    EXPECT_TRUE(editor->takeCollectedErrors().isEmpty());
}

TEST_F(ProgramFile, NetworksSurviveARoundTripWithLabelsByPosition)
{
    place(1, contact(0, 0, "X0"));
    place(1, coil(1, 0, "Y0"));
    net(1)->setNote(QStringLiteral("Start <pump> & \"valve\""));
    // A network starts with one row, so two more give the row count 3 expected after reopening.
    net(2)->ldScene()->insertEmptyRows(1, 2);
    net(3)->setLocked(true);
    net(4)->setExcluded(true);
    // This label is meant to get lost: labels are given by position on opening, so the second
    // network comes back as Network_2.
    net(2)->setNetworkLabel(QStringLiteral("Other"));
    editor->save(path("main.xml"), false);

    const QByteArray text = fileBytes(path("main.xml"));
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text.left(60).constData();
    EXPECT_FALSE(text.contains("\n<network")) << "written without indentation";
    // The order is part of the format under test. It follows the character codes, where the
    // capital U comes before the small letters.
    EXPECT_EQ(attributeOrder(text, "network"),
              (QStringList{"UnBuild", "comment", "linenumber", "lock", "network"}));
    EXPECT_EQ(attributeOrder(text, "ldprogram"), (QStringList{"labele_disable", "show_note"}));

    openFrame(1);
    editor->open(path("main.xml"));
    ASSERT_EQ(labels(), (QStringList{"Network_1", "Network_2", "Network_3", "Network_4"}));
    EXPECT_EQ(net(1)->note(), QStringLiteral("Start <pump> & \"valve\""));
    EXPECT_EQ(net(1)->ldScene()->elementList.size(), 2);
    EXPECT_EQ(net(2)->rowCount(), 3);
    EXPECT_TRUE(net(3)->isLocked());
    EXPECT_FALSE(net(3)->isExcluded());
    EXPECT_TRUE(net(4)->isExcluded());
    // Opening a file must not leave a step that could undo the loaded program.
    EXPECT_FALSE(editor->undoStack()->canUndo());
}

// The file the editor wrote of every cell kind before the cells' data and drawing were
// split (tests/data/every-cell-kind.xml) is the file it writes now, and reading it back
// writes the same bytes again.
TEST_F(ProgramFile, EveryCellKindIsWrittenAsBeforeAndReadsBackToTheSameBytes)
{
    placeEveryCellKind();
    editor->save(path("every.xml"), false);
    const QByteArray expected = fileBytes(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/every-cell-kind.xml"));
    // An unreadable data file would read as empty, and a save that wrote nothing would then pass
    // as equal.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(fileBytes(path("every.xml")), expected);

    openFrame(1);
    // Reads the stored file rather than the one just written, so reading is tested against the
    // fixed bytes on its own.
    editor->open(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/every-cell-kind.xml"));
    editor->save(path("again.xml"), false);
    EXPECT_EQ(fileBytes(path("again.xml")), expected);
}

// Every kind draws inside its own cell in the shown editor.
TEST_F(ProgramFile, EveryCellKindDrawsInItsCell)
{
    const QList<Element *> cells = placeEveryCellKind();
    // A selected cell is filled whatever it draws.
    for (LDEditbaseForm *network : editor->networkList())
        network->ldScene()->clearSelection();
    frame->resize(1100, 900);
    frame->show();
    // Showing and laying out a window takes several rounds of the event loop; without them the
    // grab could catch a half-finished view.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    QuorvantisTest::keepScreenshot(editor->grab().toImage(), QStringLiteral("ladder/every-cell-kind.png"));
    for (Element *cell : cells) {
        SCOPED_TRACE(elementTypeName(cell->type).toStdString());
        QGraphicsItem *item = networkShowing(cell)->ldScene()->drawingOf(cell);
        ASSERT_NE(item, nullptr);
        const QRectF area = item->sceneBoundingRect();
        // The image is just as large as the item's rectangle, so whatever a cell paints outside it
        // is cut off and cannot count.
        QImage image(area.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        // paint() works in the item's own coordinates. Shifting by the scene rectangle lines up
        // with them because the cell's position is held in the item's rectangle, as the vertical
        // link test shows with its rect().
        painter.translate(-area.topLeft());
        item->paint(&painter, &option, nullptr);
        painter.end();
        // The image starts all white, so a second colour proves that something was drawn inside
        // the rectangle.
        EXPECT_GT(QuorvantisTest::distinctColours(image, image.rect()), 1);
    }
}

TEST_F(ProgramFile, SkipExcludedLeavesOutExactlyTheExcludedNetworks)
{
    net(2)->setExcluded(true);
    net(3)->ldScene()->insertEmptyRows(1, 1);
    // The second argument is what leaves excluded networks out; with false they are written with a
    // mark, as the round trip test reads back for network 4.
    editor->save(path("download.xml"), true);
    QDomDocument document;
    ASSERT_TRUE(document.setContent(fileBytes(path("download.xml"))));
    QStringList saved;
    QStringList rows;
    for (QDomElement n = document.documentElement().firstChildElement("ldprogram").firstChildElement("network");
         !n.isNull(); n = n.nextSiblingElement("network")) {
        saved << n.attribute("network");
        rows << n.attribute("linenumber");
    }
    // The remaining networks keep their labels: a gap stays at Network_2 and nothing is
    // renumbered.
    EXPECT_EQ(saved, (QStringList{"Network_1", "Network_3", "Network_4"}));
    EXPECT_EQ(rows, (QStringList{"1", "2", "1"}));
}

TEST_F(ProgramFile, ProgramWithoutNetworkElementsOpensWithFour)
{
    QFile file(path("bare.xml"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Here an ldprogram element exists but has no networks, which opens as four. The bare root of
    // an empty program, in contrast, opens as none.
    file.write("<?xml version=\"1.0\"?><root><ldprogram show_note=\"0\"/></root>");
    file.close();
    // Without this the four networks from the start could pass for those the open should create.
    editor->clearProgram();
    editor->open(path("bare.xml"));
    EXPECT_EQ(labels(), (QStringList{"Network_1", "Network_2", "Network_3", "Network_4"}));
}

// A damaged file is reported and kept: the program shown stays, and a save
// does not replace the file until the user agrees.
TEST_F(ProgramFile, DamagedFileIsReportedKeptAndNotOverwritten)
{
    place(1, contact(0, 0, "X0"));
    const QByteArray damaged = "<?xml version=\"1.0\"?><root><ldprogram><network comment=\"x\"";
    // The first content breaks off inside a tag and is not XML at all. The second is well-formed,
    // so its rejection has to come from the element it describes.
    for (const QByteArray &content : {damaged, QByteArray("<root><ldprogram><network><element type=\"65548\" "
                                                         "row=\"0\" col=\"0\"/></network></ldprogram></root>")}) {
        SCOPED_TRACE(content.constData());
        QFile file(path("main.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        editor->open(path("main.xml"));
        const QStringList errors = editor->takeCollectedErrors();
        // One open gives one error. Taking the list also empties it, so the refused save below
        // counts its own single error.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(editor->networkList().size(), 4);
        EXPECT_EQ(net(1)->ldScene()->elementList.size(), 1);
        EXPECT_TRUE(editor->isFileDamaged());
        // The refusal depends on the path: the damaged file keeps its bytes, while the same
        // program can be saved under another name.
        EXPECT_FALSE(editor->save(path("main.xml"), false));
        EXPECT_EQ(fileBytes(path("main.xml")), content);
        EXPECT_EQ(editor->takeCollectedErrors().size(), 1);
        // Another file is written as usual.
        EXPECT_TRUE(editor->save(path("copy.xml"), false));
        EXPECT_TRUE(fileBytes(path("copy.xml")).contains("<ldprogram"));
    }
}

// The two networks of a Main program, compiled by the editor, assembled and
// run for one scan on the virtual machine.
class EndToEnd : public EditorFixture
{
protected:
    void TearDown() override
    {
        // No machine exists if the test never got as far as a run. Otherwise the program is
        // released while its context still lives, and the current instance is cleared because it
        // points to a member of this object.
        if (vm) {
            releaseProgram(*vm);
            vm.reset();
            heapRelease(instance.memory);
            PlcInstanceContext::setCurrent(nullptr);
        }
        EditorFixture::TearDown();
    }

    // Assembles the program's IL and runs one scan with the inputs set beforehand by `inputs`.
    void runOneScan(const QString &il, const std::function<void()> &inputs)
    {
        // A test may run many programs, so the machine of the previous run and its heap are given
        // back before a new one is set up.
        if (vm) {
            releaseProgram(*vm);
            vm.reset();
            heapRelease(instance.memory);
        }
        // IL lines end in a carriage return, and the end marks are appended directly, so the text
        // passed in must close its last line itself.
        ASSERT_TRUE(plc->assemble(il + QStringLiteral("FEND\rEND\r"))) << plc->assemblyErrors.toStdString() << "\n"
                                                                      << il.toStdString();
        // The heap and device calls take no instance argument and work on the current one, so it
        // has to be set before them.
        PlcInstanceContext::setCurrent(&instance);
        heapInit();
        vm = std::make_unique<VmContext>(instance, &host);
        vm->state = PlcRun;
        std::memcpy(vm->programBufferA, plc->codeWords.constData(), size_t(plc->codeWords.size()));
        vm->setProgram(vm->programBufferA);
        scanProgramMarkers(*vm);
        // Inputs are written after the program is loaded and before the scan starts, so the scan
        // sees them as they were set.
        inputs();
        vmRunScan(*vm, vm->programBegin);
        EXPECT_TRUE(host.errors.empty());
    }

    PlcInstanceContext instance;
    TestHost host;
    // Built with references to instance and host, hence declared after them: members are destroyed
    // in reverse order, so the machine goes first.
    std::unique_ptr<VmContext> vm;
};

TEST_F(EndToEnd, MainOfTwoNetworksRunsOnTheMachine)
{
    editor->selectNetworkCell(net(3), 0, 0, true);
    // Two deletions starting at the third network bring the four of a new program down to two.
    editor->del_network();
    editor->del_network();
    ASSERT_EQ(editor->networkList().size(), 2);
    place(1, contact(0, 0, "X0"));
    place(1, coil(1, 0, "Y0"));
    place(2, contact(0, 0, "X0"));
    place(2, box(1, 0, "MOV", {"K5", "D0"}));

    // Starts as true, so a compile that returned without setting the flag would fail the test. The
    // same holds for the flags in the tests below.
    bool failed = true;
    const QString il = editor->compile(&failed, plc.get(), 0);
    ASSERT_FALSE(failed) << messageTexts().join('\n').toStdString();
    runOneScan(il, [] { plcWriteBit(Asm::X(0), true); });
    // Y0 is driven by the first network and D0 by the second, so both checks together show that
    // both networks ran.
    EXPECT_TRUE(plcBitTest(Asm::Y(0)));
    EXPECT_EQ(plcReadU16(Device::dOffset(0)), 5);
}

TEST_F(EndToEnd, TypedRungRunsOnTheMachineAndATypedBoxUndoesInOneStep)
{
    // The instruction dialog as the user answers it: each line accepted with Return.
    QStringList typed = {"LD X0", "OUT Y0", "MOV D0 D100"};
    // Stands in for the dialog: each call takes the next typed line and splits it, so "MOV D0
    // D100" gives the instruction MOV and the operands D0 and D100. With no line left it returns
    // false.
    LadderDialogs::setInstructionRunner([&typed](LDScene *, const QString &, Element *, InstructionEntry *e) {
        if (typed.isEmpty())
            return false;
        QStringList words = typed.takeFirst().split(QLatin1Char(' '));
        e->instruction = words.takeFirst();
        e->operands = words;
        e->acceptedByEnter = true;
        return true;
    });
    // Goes from the last network down, so a deletion does not shift the positions still to be
    // visited.
    for (int i = 4; i > 1; --i) {
        editor->selectNetworkCell(net(i), 0, 0, true);
        editor->del_network();
    }
    editor->selectNetworkCell(net(1), 0, 0, true);
    LDScene *scene = net(1)->ldScene();
    // sendEvent() delivers the key to the scene at once and without regard to keyboard focus, so
    // the cells are there when the call returns.
    auto type = [scene](int key, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(scene, &press);
    };
    type(Qt::Key_L, QStringLiteral("l"));
    // One key press placed both contact and coil: the first line accepted with Return led on to
    // the second. The MOV line is still waiting, so entry stopped after the coil.
    ASSERT_EQ(scene->elementList.size(), 2);
    EXPECT_EQ(scene->elementAt(0, 0)->type, LD_TYPE);
    EXPECT_EQ(scene->elementAt(1, 0)->type, COIL_TYPE);

    bool failed = true;
    const QString il = editor->compile(&failed, plc.get(), 0);
    ASSERT_FALSE(failed) << messageTexts().join('\n').toStdString();
    runOneScan(il, [] { plcWriteBit(Asm::X(0), true); });
    EXPECT_TRUE(plcBitTest(Asm::Y(0)));

    scene->insertEmptyRows(1, 1);
    editor->selectNetworkCell(net(1), 1, 1, true);
    type(Qt::Key_M, QStringLiteral("m"));
    // The runner refers to the local list of typed lines, so it is taken out once the last key has
    // been answered.
    LadderDialogs::setInstructionRunner({});
    ASSERT_NE(scene->elementAt(1, 1), nullptr);
    EXPECT_EQ(scene->elementAt(1, 1)->type, FB_TYPE);
    EXPECT_EQ(scene->elementAt(1, 1)->operands(), QStringList({"D0", "D100"}));
    editor->undoStack()->undo();
    EXPECT_EQ(scene->elementAt(1, 1), nullptr);
    // The contact and coil typed before must survive, so the undo step covers the box and nothing
    // more.
    EXPECT_EQ(scene->elementList.size(), 2);
    editor->undoStack()->redo();
    ASSERT_NE(scene->elementAt(1, 1), nullptr);
    EXPECT_EQ(scene->elementAt(1, 1)->instruction(), QStringLiteral("MOV"));
}


// ---- IL import

TEST_F(EndToEnd, IlImportBuildsNetworksThatRunLikeTheirSource)
{
    // Cells are written as type@column,row and sorted as text, so expected lists must keep that
    // order. For LD X0, AND X1, OR X2 the upper branch fills columns 0 and 1, the lower one has X2
    // in column 0 and a line in column 1, and the link at 2,1 joins both before the coil.
    struct Case
    {
        const char *name;
        QStringList il;
        QList<QStringList> networks;  // the cells of each network
        // False for imports whose layout alone is checked; these are neither compiled nor run.
        bool runs;
    } cases[] = {
        {"contact and coil", {"LD X0", "OUT Y0"}, {{"COIL_TYPE@1,0", "LD_TYPE@0,0"}}, true},
        {"second coil below with its link",
         {"LD X0", "OUT Y0", "OUT Y1"},
         {{"COIL_TYPE@1,0", "COIL_TYPE@1,1", "LD_TYPE@0,0", "VLINE_TYPE@1,1"}},
         true},
        {"OR", {"LD X0", "OR X1", "OUT Y0"}, {{"COIL_TYPE@1,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "VLINE_TYPE@1,1"}}, true},
        // Each branch is linked once over the rows of the branches above it.
        {"three ORs",
         {"LD X0", "OR X1", "OR X2", "OUT Y0"},
         {{"COIL_TYPE@1,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "LD_TYPE@0,2", "VLINE_TYPE@1,1", "VLINE_TYPE@1,2"}},
         true},
        {"AND then OR",
         {"LD X0", "AND X1", "OR X2", "OUT Y0"},
         {{"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "LD_TYPE@1,0", "LINE_TYPE@1,1", "VLINE_TYPE@2,1"}},
         true},
        {"ORB",
         {"LD X0", "LD X1", "ORB", "OUT Y0"},
         {{"COIL_TYPE@1,0", "LD_TYPE@0,0", "LD_TYPE@0,1", "VLINE_TYPE@1,1"}},
         true},
        {"ANB",
         {"LD X0", "LD X1", "OR X2", "ANB", "OUT Y0"},
         {{"COIL_TYPE@2,0", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@1,1", "VLINE_TYPE@1,1", "VLINE_TYPE@2,1"}},
         true},
        {"two rungs", {"LD X0", "OUT Y0", "LD X1", "OUT Y1"}, {{"COIL_TYPE@1,0", "LD_TYPE@0,0"}, {"COIL_TYPE@1,0", "LD_TYPE@0,0"}}, true},
        {"MPS and MPP",
         {"LD X0", "MPS", "AND X1", "OUT Y0", "MPP", "AND X2", "OUT Y1"},
         {{"COIL_TYPE@2,0", "COIL_TYPE@2,1", "LD_TYPE@0,0", "LD_TYPE@1,0", "LD_TYPE@1,1", "VLINE_TYPE@1,1"}},
         true},
        {"MPS, MRD and MPP",
         {"LD X0", "MPS", "AND X1", "OUT Y0", "MRD", "ANI X2", "OUT Y1", "MPP", "OUT Y2"},
         {{"COIL_TYPE@1,2", "COIL_TYPE@2,0", "COIL_TYPE@2,1", "LDI_TYPE@1,1", "LD_TYPE@0,0", "LD_TYPE@1,0",
           "VLINE_TYPE@1,1", "VLINE_TYPE@1,2"}},
         true},
        {"lower-case ld is a box", {"ld X0"}, {{"FB_TYPE@0,0"}}, false},
        {"a leading tab is a box", {"\tLD X0"}, {{"FB_TYPE@0,0"}}, false},
        {"ANYTO keeps its last two operands", {"LD X0", "ANYTO_INT A B D0 D1"}, {{"FB_TYPE@1,0", "LD_TYPE@0,0"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor->setProgramLines(c.il);
        // Stops here on a wrong count, because the loop below fetches networks by position.
        ASSERT_EQ(editor->networkList().size(), c.networks.size());
        for (int i = 0; i < c.networks.size(); ++i)
            EXPECT_EQ(layout(net(i + 1)->ldScene()), c.networks.at(i)) << "network " << i + 1;
        if (!c.runs)
            continue;
        bool failed = true;
        const QString il = editor->compile(&failed, plc.get(), 0);
        ASSERT_FALSE(failed) << messageTexts().join('\n').toStdString();
        // Every input combination gives the same outputs as the imported text itself.
        for (int inputs = 0; inputs < 8; ++inputs) {
            // Bit x of the number is input X of the same index: 5 switches X0 and X2 on and leaves
            // X1 off.
            auto setInputs = [inputs] {
                for (int x = 0; x < 3; ++x)
                    plcWriteBit(Asm::X(x), (inputs >> x) & 1);
            };
            auto outputs = [] { return QString("%1%2%3").arg(plcBitTest(Asm::Y(0))).arg(plcBitTest(Asm::Y(1))).arg(plcBitTest(Asm::Y(2))); };
            // Runs the source text first as the reference. Its outputs have to be read before the
            // next call, which replaces the machine.
            runOneScan(c.il.join(QLatin1Char('\r')) + QLatin1Char('\r'), setInputs);
            const QString expected = outputs();
            runOneScan(il, setInputs);
            EXPECT_EQ(outputs(), expected) << "inputs " << inputs;
        }
    }

    // The import is one undo step; an empty list is refused.
    editor->newProgram();
    // Clears earlier steps, so the one undo below can take back nothing but the import.
    editor->undoStack()->clear();
    editor->setProgramLines({"LD X0", "OUT Y0"});
    EXPECT_EQ(editor->networkList().size(), 1);
    editor->undoStack()->undo();
    EXPECT_EQ(editor->networkList().size(), 4);
    ModalAnswerer answerer;
    editor->setProgramLines({});
    EXPECT_EQ(answerer.texts, QStringList({"Import fail|The imported file is empty or formatted incorrectly"}));
    // The refused import must leave the four networks brought back by the undo untouched.
    EXPECT_EQ(editor->networkList().size(), 4);
}

TEST(VerticalLink, GeometryFollowsTheRowAbove)
{
    // In these cases x is 20 + 80 * col and the rectangle starts at 40 * row - 20. The line
    // follows the left edge from 40 * row for 40 units, so column 2, row 1 gives x 180 and y 40 to
    // 80.
    struct Case
    {
        int col, row;
        QRectF rect;
        QLineF line;
    } cases[] = {{2, 1, QRectF(180, 20, 80, 40), QLineF(180, 40, 180, 80)},
                 {0, 0, QRectF(20, -20, 80, 40), QLineF(20, 0, 20, 40)}};
    for (const Case &c : cases) {
        VerticalLinkCell cell(c.col, c.row);
        Vline_element link(&cell);
        EXPECT_EQ(link.rect(), c.rect);
        // Places the link behind items left at the default z value of 0.
        EXPECT_DOUBLE_EQ(link.zValue(), -100);
        EXPECT_TRUE(link.boundingRect().contains(QPointF(c.line.x1(), c.line.y1())));
        QImage image(400, 200, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // In row 0 the rectangle starts at y -20, above the image. Moving everything down by 40
        // brings it in, and the pixel checks add the same 40.
        painter.translate(0, 40);
        link.paint(&painter, nullptr, nullptr);
        painter.end();
        const int x = int(c.line.x1());
        // Samples just inside and just outside both ends. For the first case the line covers image
        // rows 80 to 120: rows 82 and 118 must be coloured, 123 and 77 white.
        EXPECT_NE(image.pixelColor(x, int(c.line.y1() + 40 + 2)), QColor(Qt::white));
        EXPECT_NE(image.pixelColor(x, int(c.line.y2() + 40 - 2)), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(x, int(c.line.y2() + 40 + 3)), QColor(Qt::white));
        EXPECT_EQ(image.pixelColor(x, int(c.line.y1() + 40 - 3)), QColor(Qt::white));
    }
    VerticalLinkCell tall(1, 2);
    tall.heightCells = 3;
    Element *copy = nullptr;
    // clone() hands the new cell back through the pointer, and the test has to delete it. The
    // height of three cells is copied, although its drawing starts out 40 units high, which is one
    // row.
    tall.clone(&copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->heightCells, 3);
    // A clone's drawing spans one cell until the clone is placed.
    const std::unique_ptr<ElementItem> drawing(makeDrawing(copy));
    EXPECT_EQ(drawing->rect().height(), 40);
    delete copy;
}
