// A network's document alone, with no scene and no host set: it reads, checks and compiles, takes the
// setting's columns, and takes the cells IL lines become; with a host that shows nothing, an edit's cells bind
// to the PLC the host names.
#include <ladder/cells/CellKinds.h>
#include <ladder/cells/ContactCells.h>
#include <ladder/cells/Element.h>
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/LadderIlImport.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <ladder/doc/NetworkFragment.h>

#include <plcmodel/BlockTable.h>
#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>
#include <plcmodel/userfunbase.h>

#include <QDomDocument>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Unshown : ::testing::Test
{
    // The installed device list, so the operands check against a real PLC.
    void SetUp() override
    {
        const QString listDir = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");
        ASSERT_TRUE(InstructionCatalogue::load(listDir, listDir).isEmpty());
        PlcHostServices::setDescriptionLocator([listDir](const QString &family, const QString &type) {
            return QStringLiteral("%1/%2/%3.xml").arg(listDir, family, type);
        });
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        plc = std::make_unique<PLC>(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    }
    void TearDown() override
    {
        plc.reset();
        PlcHostServices::reset();
        InstructionCatalogue::clear();
        setLadderColumnSetting(16);
    }
    bool read(NetworkCells &cells, const char *records)
    {
        QDomDocument document;
        if (!document.setContent(QStringLiteral("<network network='N'>%1</network>").arg(QLatin1String(records))))
            return false;
        QString error;
        const bool read = cells.read(document.documentElement(), nullptr, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return read;
    }

    std::unique_ptr<PLC> plc;
};

PLC_VAR_PTR variable(const char *name, int kind)
{
    auto var = std::make_shared<PLC_Var>(nullptr, QString::fromLatin1(name), PLC_DataType(PLC_TypeKind::Int));
    var->setKind(kind);
    return var;
}

// The cells of the lines' rungs, loaded into the document one rung after another; false when the import refused.
bool importInto(NetworkCells &cells, LadderIlImport &import, const QStringList &lines)
{
    const QList<NetworkFragment *> fragments = import.fragments(lines, false);
    for (NetworkFragment *fragment : fragments)
        cells.load(fragment->takeCells());
    qDeleteAll(fragments);
    return import.errors().isEmpty();
}

const char *const contactLineCoil = "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
                                    "<element type='65538' row='0' col='1'/>"
                                    "<element type='65546' row='0' col='2'><op_codes>OUT Y0</op_codes></element>";

} // namespace

TEST_F(Unshown, ARungReadIntoADocumentAloneChecksAndCompiles)
{
    NetworkCells cells;
    ASSERT_TRUE(read(cells, contactLineCoil));
    ASSERT_EQ(cells.elements.size(), 3);
    ASSERT_TRUE(cells.checkNetwork());
    bool error = true;
    const QString il = cells.compile(&error, plc.get(), 0, 0);
    EXPECT_FALSE(error);
    EXPECT_EQ(il, QStringLiteral("LD X0\rOUT Y0\r"));
}

// Each fault stops the check where it stands: the verdict tells, nothing else is asked of a host.
TEST_F(Unshown, AFaultyRungFailsItsCheckInADocumentAlone)
{
    const struct
    {
        const char *name;
        const char *records;
    } faults[] = {
        {"contact without left connection", "<element type='65540' row='0' col='2'><op_codes>LD X0</op_codes></element>"},
        {"contact without continuation", "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"},
        {"lonely vertical branch",
         "<element type='65540' row='0' col='0'><op_codes>LD X0</op_codes></element>"
         "<element type='65546' row='0' col='1'><op_codes>OUT Y0</op_codes></element>"
         "<element type='65539' row='1' col='2'/>"},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        NetworkCells cells;
        ASSERT_TRUE(read(cells, fault.records));
        EXPECT_FALSE(cells.checkNetwork());
    }
}

// The columns are the setting's as the editor last passed it on; a cell beyond them falls off the grid.
TEST_F(Unshown, ADocumentAloneTakesTheSettingsColumns)
{
    NetworkCells cells;
    EXPECT_EQ(cells.columnLimit(), 16);
    std::unique_ptr<Element> last(makeCellOfType(LD_TYPE, 15, 0));
    std::unique_ptr<Element> beyond(makeCellOfType(LD_TYPE, 16, 0));
    EXPECT_FALSE(cells.fallsOffGrid(last.get()));
    EXPECT_TRUE(cells.fallsOffGrid(beyond.get()));
    setLadderColumnSetting(20);
    EXPECT_EQ(cells.columnLimit(), 20);
    EXPECT_FALSE(cells.fallsOffGrid(beyond.get()));
}

// A call box whose size no drawing measures keeps the size it is made with.
TEST_F(Unshown, ACallBoxReadIntoADocumentAloneKeepsItsSize)
{
    NetworkCells cells;
    ASSERT_TRUE(read(cells, "<element type='65548' row='0' col='1' funtype='0' funpath='PRJ/FB1' instname='I1'>"
                            "<Var Name='IN' Refvar='X0' varattribute='0'/></element>"));
    ASSERT_EQ(cells.elements.size(), 1);
    auto *box = dynamic_cast<CallBoxCell *>(cells.elements.front());
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->unresolved);
    EXPECT_EQ(QSize(box->widthCells, box->heightCells), QSize(4, 2));
}

// An edit's cell binds its operands to the PLC its host names and is monitored as the network is; one that goes
// out is unbound. With no PLC the operands are left as they are.
TEST_F(Unshown, AnEditsCellBindsToTheHostsPlcAndIsMonitoredAsTheNetworkIs)
{
    struct Host : NoDrawingHost
    {
        PLC *operandPlc() const override { return target; }
        bool isMonitored() const override { return monitored; }
        PLC *target = nullptr;
        bool monitored = false;
    } host;
    host.target = plc.get();
    NetworkCells cells(&host);
    QUndoStack stack;
    auto *x0 = new LdCell(0, 0);
    x0->setOperands({QStringLiteral("X0")});
    stack.push(new addLDitems({x0}, cells));
    ASSERT_EQ(x0->boundVars.size(), 1u);
    EXPECT_NE(x0->boundVars.front(), nullptr);
    EXPECT_FALSE(x0->monitored);
    stack.undo();
    EXPECT_TRUE(x0->boundVars.empty()) << "unbound as it goes out";

    // While monitored no undo step reaches the cells; a cell put in directly is monitored with them.
    host.monitored = true;
    EXPECT_TRUE(cells.addCell(x0));
    EXPECT_TRUE(x0->monitored);
    ASSERT_EQ(x0->boundVars.size(), 1u);
    host.target = nullptr;
    cells.removeCell(x0);
    EXPECT_EQ(x0->boundVars.size(), 1u) << "no PLC: the operands are left as they are";
    cells.setHost(nullptr);
}

// IL lines become cells with no window: each rung compiles back to its lines, a call box is as wide as the one
// who shows it measures its block's interface and title, and a box of no block is refused by name.
TEST_F(Unshown, IlLinesBecomeCellsThatCompileBackInADocumentAlone)
{
    const QList<QStringList> rungs = {
        {"LD X0", "OUT Y0"},
        {"LD X0", "AND X1", "OUT Y0"},
        {"LDI X0", "ANI X1", "OUT Y0"},
        {"LD X0", "OR X1", "OUT Y0"},
        {"LD X0", "MOV K1 D0"},
    };
    for (const QStringList &rung : rungs) {
        SCOPED_TRACE(rung.join(QLatin1Char(' ')).toStdString());
        NetworkCells cells;
        LadderIlImport import(nullptr, {}, [](const std::vector<PLC_VAR_PTR> &, const QString &) { return 4; });
        ASSERT_TRUE(importInto(cells, import, rung));
        ASSERT_TRUE(cells.checkNetwork());
        bool error = true;
        EXPECT_EQ(cells.compile(&error, plc.get(), 0, 0), rung.join(QLatin1Char('\r')) + QLatin1Char('\r'));
        EXPECT_FALSE(error);
    }

    BlockTable project;
    auto block = std::make_unique<userfunbase>(QStringLiteral("FB1"), QStringLiteral("PRJ"), 3);
    block->setVariables({variable("IN1", 0), variable("IN2", 0), variable("IN3", 0), variable("Q", 1)});
    const QString path = block->fullPath(true);
    project.addBlock(std::move(block));
    QStringList titles;
    LadderIlImport import(&project, {}, [&titles](const std::vector<PLC_VAR_PTR> &variables, const QString &title) {
        titles << title;
        return int(variables.size()) + 3;
    });
    NetworkCells cells;
    ASSERT_TRUE(importInto(cells, import, {"LD X0", QStringLiteral("FB %1 I1").arg(path)}));
    EXPECT_EQ(titles, QStringList{"I1"});
    const QList<Element *> boxes = cells.elementsOfType(USERFB_TYPE);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(QSize(boxes.front()->widthCells, boxes.front()->heightCells), QSize(7, 4));
    EXPECT_EQ(dynamic_cast<CallBoxCell *>(boxes.front())->userFunInfo->funpath, path);

    NetworkCells refused;
    LadderIlImport alone(nullptr, {}, [](const std::vector<PLC_VAR_PTR> &, const QString &) { return 4; });
    EXPECT_FALSE(importInto(refused, alone, {"LD X0", QStringLiteral("FB %1 I1").arg(path)}));
    EXPECT_EQ(alone.errors(), QStringList{"unknown FB command"});
    EXPECT_TRUE(refused.elements.isEmpty());
}
