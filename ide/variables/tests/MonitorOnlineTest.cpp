// The monitor frame against the real simulator, reached through the IDE's
// simulation start: values follow the program, writes reach the device, and
// only the current tab is polled.
#include "VariableFramesFixture.h"

#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>
#include <variables/VarMoniterTreeModel.h>
#include <variables/VarMoniterTreeView.h>
#include <variables/VarMonitor.h>
#include <variables/VarTreeOps.h>

#include <QPushButton>

namespace K = PLC_TypeKind;

namespace {

class MonitorOnline : public VariableFrames
{
protected:
    // Runs before the fixture makes the PLC, so the ladder editor is registered by the time the
    // PLC is created.
    void beforePlc() override { registerLadderEditor(); }
    // Follows the current tab, so a test that switches tabs must keep the earlier model in a
    // variable.
    VarMoniterTreeModel *model() const { return monitor->currentModel(); }
    QModelIndex cell(VarMoniterTreeModel *m, int row, const QString &title) const
    {
        return cellIndexByHeader(m, m->index(row, 0), title);
    }
    QString shown(VarMoniterTreeModel *m, int row) const { return m->data(cell(m, row, m->valueTitle)).toString(); }
    // Appends through the view, fills the last row of the current tab and returns its number.
    int addRow(const QString &address, qint32 kind)
    {
        monitor->getCurrentVarTreeView()->appendRow();
        const int row = model()->rowCount() - 1;
        model()->setData(cell(model(), row, model()->typeTitle), QVariant::fromValue(PLC_DataType(kind)));
        model()->setData(cell(model(), row, model()->addressTitle), address);
        return row;
    }
};

} // namespace

TEST_F(MonitorOnline, ValuesFollowTheProgramAndWritesReachTheDevice)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    window.open = {monitor};
    // Gives the device a program whose effect is visible: D0 reads 42 once it runs.
    ASSERT_TRUE(writeMoveToD0(plc));
    const int d0 = addRow("D0", K::Int);
    const int d100 = addRow("D100", K::Int);
    const int m0 = addRow("M0", K::Bool);
    monitor->resize(900, 400);
    monitor->show();
    EXPECT_FALSE(monitor->writeButton()->isEnabled());

    ModalAnswerer answerer;
    QString error;
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << error.toStdString() << answerer.texts.join("\n").toStdString();
    // Closes the connection on every way out, including a failed ASSERT, which returns early.
    // Being declared after sim and window, it is destroyed before them.
    struct Ending
    {
        PLC_Project *plc;
        ~Ending() { plc->onPLCCloseConnest(false); }
    } ending{plc};
    ASSERT_TRUE(plc->online);
    EXPECT_TRUE(monitor->writeButton()->isEnabled());
    VarMoniterTreeModel *first = model();
    ASSERT_TRUE(waitUntil([&] { return shown(first, d0) == "42"; })) << shown(first, d0).toStdString();
    EXPECT_EQ(shown(first, m0), "False");

    // 123 to D100 with M0 not enabled: one variable goes, D100 reads it back.
    first->setData(cell(first, d100, first->initValueTitle), "123");
    first->setData(cell(first, m0, first->initValueTitle), "TRUE");
    first->setData(cell(first, m0, first->modifyEnableTitle), 0);
    first->setData(cell(first, d0, first->modifyEnableTitle), 0);
    EXPECT_EQ(first->modifiedValues().size(), 1u);
    monitor->on_pushButton_write_clicked();
    ASSERT_TRUE(waitUntil([&] { return shown(first, d100) == "123"; })) << shown(first, d100).toStdString();
    EXPECT_EQ(shown(first, m0), "False");

    // A second tab with D100: after the switch only it is polled.
    monitor->addNewTab("Second", false);
    VarMoniterTreeModel *second = model();
    ASSERT_NE(second, first);
    addRow("D100", K::Int);
    ASSERT_TRUE(waitUntil([&] { return shown(second, 0) == "123"; }));
    auto seven = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), "D100", PLC_DataType(K::Int));
    seven->setAddress("D100");
    // The length is given because the second byte is zero and would end a C string. The low byte
    // comes first, so 07 00 is the INT 7.
    seven->setValueBytes(QByteArray("\x07\x00", 2));
    plc->writeVariableValues({seven});
    ASSERT_TRUE(waitUntil([&] { return shown(second, 0) == "7"; }));
    // Checked only after the second tab shows 7: the first tab still showing 123 then proves that
    // it is no longer polled.
    EXPECT_EQ(shown(first, d100), "123");
}
