// A network's document alone, with no scene and no host set: it reads, checks and compiles, and takes the
// setting's columns; with a host that shows nothing, an edit's cells bind to the PLC the host names.
#include <ladder/cells/CellKinds.h>
#include <ladder/cells/ContactCells.h>
#include <ladder/cells/Element.h>
#include <ladder/doc/CallBoxCell.h>
#include <ladder/doc/NetworkCells.h>
#include <ladder/doc/tests/NoDrawingHost.h>
#include <ladder/doc/undo/LadderCommands.h>

#include <plcmodel/InstructionCatalogue.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PlcHostServices.h>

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
