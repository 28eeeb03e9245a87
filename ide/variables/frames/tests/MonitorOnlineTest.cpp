// The monitor frame against the real simulator, reached through the IDE's
// simulation start: values follow the program, writes reach the device, and
// only the current tab is polled.
#include "VariableFramesFixture.h"

#include <online/debug/tests/LadderNetworks.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeLists.h>
#include <project/PLC_Project.h>
#include <project/SubsManager.h>
#include <project/tests/OnlineTestSupport.h>
#include <st/forms/StEditor.h>
#include <variables/frames/VarMoniterTreeModel.h>
#include <variables/frames/VarMoniterTreeView.h>
#include <variables/frames/VarMonitor.h>
#include <variables/tables/VarTreeOps.h>

#include <frames/tests/Screenshot.h>

#include <QDirIterator>
#include <QDomDocument>
#include <QMap>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace K = PLC_TypeKind;

namespace {

class MonitorOnline : public VariableFrames
{
protected:
    void beforePlc() override { registerLadderEditor(); }
    VarMoniterTreeModel *model() const { return monitor->currentModel(); }
    QModelIndex cell(VarMoniterTreeModel *m, int row, const QString &title) const
    {
        return cellIndexByHeader(m, m->index(row, 0), title);
    }
    QString shown(VarMoniterTreeModel *m, int row) const { return m->data(cell(m, row, m->valueTitle)).toString(); }
    int addRow(const QString &address, qint32 kind)
    {
        monitor->getCurrentVarTreeView()->appendRow();
        const int row = model()->rowCount() - 1;
        model()->setData(cell(model(), row, model()->typeTitle), QVariant::fromValue(PLC_DataType(kind)));
        model()->setData(cell(model(), row, model()->addressTitle), address);
        return row;
    }
    // The IDE's simulation start, with the texts of any box it showed.
    ::testing::AssertionResult goOnline()
    {
        ModalAnswerer answerer;
        QString error;
        if (!plc->startVirUvuulation(&error) || !plc->online)
            return ::testing::AssertionFailure() << error.toStdString() << answerer.texts.join("\n").toStdString();
        return ::testing::AssertionSuccess();
    }
    // Ends the simulation when the test leaves the scope.
    struct Ending
    {
        PLC_Project *plc;
        ~Ending() { plc->onPLCCloseConnest(false); }
    };
};

// The ladder Main and Structured Text blocks, as a new IDE registers them.
class StOnline : public MonitorOnline
{
protected:
    void beforePlc() override
    {
        registerLadderEditor();
        registerStEditor();
    }

    // FB1 with the body, called from the ladder Main; null when it could not be written.
    ProgramEditorFrame *fb1CalledFromMain(const QString &body)
    {
        ProgramEditorFrame *fbFrame = addBlock(plc->getFBs(), QStringLiteral("FB1"), 1);
        return fbFrame && writeStFunctionBlockCalledFromMain(fbFrame, plc->mainFrame(), 0, body) ? fbFrame : nullptr;
    }
};

QByteArray fileNamed(const QString &folder, const QString &name)
{
    QDirIterator files(folder, {name}, QDir::Files, QDirIterator::Subdirectories);
    if (!files.hasNext())
        return QByteArray();
    QFile file(files.next());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// An ST function block called from the ladder Main: the project builds, runs
// in the simulator started by the IDE, and the monitor writes its input and
// reads its output; the block's file reopens as it was written.
TEST_F(StOnline, AFunctionBlockCalledFromMainComputesOnTheSimulatorAndReopens)
{
    const QString body = QStringLiteral("b := a * 2 + 1;");
    ProgramEditorFrame *fbFrame = fb1CalledFromMain(body);
    ASSERT_NE(fbFrame, nullptr);
    const QString fbPath = fbFrame->fullPath(true);
    const int d0 = addRow("D0", K::Int);
    const int d1 = addRow("D1", K::Int);
    // Only the rows in view are polled.
    monitor->resize(900, 400);
    monitor->show();

    {
        IdeSimulator sim;
        ASSERT_TRUE(sim.simulator.installed);
        StandInMainWindow window(project.get());
        window.open = {monitor};
        ASSERT_TRUE(goOnline());
        Ending ending{plc};
        VarMoniterTreeModel *rows = model();
        ASSERT_TRUE(waitUntil([&] { return shown(rows, d1) == "1"; })) << shown(rows, d1).toStdString();

        rows->setData(cell(rows, d0, rows->modifyEnableTitle), 1);
        rows->setData(cell(rows, d0, rows->initValueTitle), "5");
        ASSERT_EQ(rows->modifiedValues().size(), 1u);
        monitor->findChild<QPushButton *>(QStringLiteral("pushButton_write"))->click();
        ASSERT_TRUE(waitUntil([&] { return shown(rows, d1) == "11"; })) << shown(rows, d1).toStdString();
        EXPECT_EQ(shown(rows, d0), "5");
    }

    ASSERT_TRUE(project->saveProject());
    const QByteArray bytes = fileNamed(temp.path(), QStringLiteral("FB1.st"));
    EXPECT_TRUE(bytes.startsWith("FUNCTION_BLOCK FB1\n")) << bytes.toStdString();
    // The source ends with its end line; the file adds one line feed.
    EXPECT_TRUE(bytes.endsWith("\nEND_FUNCTION_BLOCK\n\n")) << bytes.toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    userFrame = nullptr;
    monitor = nullptr;
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    PLC_Project *reopened = project->findPlc(QStringLiteral("PLC_0"));
    ASSERT_NE(reopened, nullptr);
    ProgramEditorFrame *again = reopened->getFBs()->findBlockByPath(fbPath);
    ASSERT_NE(again, nullptr);
    auto *editor = dynamic_cast<StEditor *>(again->editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->declarationText(), kFb1Declarations);
    EXPECT_EQ(editor->editForm()->toPlainText(), body);
}

// Device operands written in an ST block run on the simulator: with X1 on, D10 counts up.
TEST_F(StOnline, DeviceOperandsOfAnStBlockRunOnTheSimulator)
{
    ASSERT_NE(fb1CalledFromMain(QStringLiteral("b := a;\nIF X1 THEN D10 := D10 + 1; END_IF;")), nullptr);
    const int d10 = addRow("D10", K::Int);
    const int x1 = addRow("X1", K::Bool);
    monitor->resize(900, 400);
    monitor->show();
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    window.open = {monitor};
    ASSERT_TRUE(goOnline());
    Ending ending{plc};
    VarMoniterTreeModel *rows = model();
    ASSERT_TRUE(waitUntil([&] { return shown(rows, x1) == "False"; })) << shown(rows, x1).toStdString();
    EXPECT_EQ(shown(rows, d10), "0");
    rows->setData(cell(rows, x1, rows->initValueTitle), "TRUE");
    rows->setData(cell(rows, x1, rows->modifyEnableTitle), 1);
    ASSERT_EQ(rows->modifiedValues().size(), 1u);
    monitor->findChild<QPushButton *>(QStringLiteral("pushButton_write"))->click();
    ASSERT_TRUE(waitUntil([&] { return shown(rows, d10).toInt() > 20; })) << shown(rows, d10).toStdString();
    EXPECT_EQ(shown(rows, x1), "True");
}

TEST_F(MonitorOnline, ValuesFollowTheProgramAndWritesReachTheDevice)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    window.open = {monitor};
    ASSERT_TRUE(writeMoveToD0(plc));
    const int d0 = addRow("D0", K::Int);
    const int d100 = addRow("D100", K::Int);
    const int m0 = addRow("M0", K::Bool);
    monitor->resize(900, 400);
    monitor->show();
    EXPECT_FALSE(monitor->writeButton()->isEnabled());

    ASSERT_TRUE(goOnline());
    Ending ending{plc};
    EXPECT_TRUE(monitor->writeButton()->isEnabled());
    VarMoniterTreeModel *first = model();
    ASSERT_TRUE(waitUntil([&] { return shown(first, d0) == "42"; })) << shown(first, d0).toStdString();
    EXPECT_EQ(shown(first, m0), "False");

    // 123 to D100 with M0 not enabled: one variable goes, D100 reads it back.
    first->setData(cell(first, d100, first->modifyEnableTitle), 1);
    first->setData(cell(first, d100, first->initValueTitle), "123");
    first->setData(cell(first, m0, first->modifyEnableTitle), 1);
    first->setData(cell(first, m0, first->initValueTitle), "TRUE");
    first->setData(cell(first, m0, first->modifyEnableTitle), 0);
    EXPECT_EQ(first->modifiedValues().size(), 1u);
    monitor->findChild<QPushButton *>(QStringLiteral("pushButton_write"))->click();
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
    seven->setValueBytes(QByteArray("\x07\x00", 2));
    plc->writeVariableValues({seven});
    ASSERT_TRUE(waitUntil([&] { return shown(second, 0) == "7"; }));
    EXPECT_EQ(shown(first, d100), "123");
}

// A Modify Value beyond its type's range is not cut down to the type's bytes
// (70000 would reach an INT as 4464): the Modify button names each such row
// and writes nothing; the values that fit go once corrected.
TEST_F(MonitorOnline, AModifyValueOutsideItsTypeIsRefusedWithItsRow)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    auto d100 = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), "D100", PLC_DataType(K::Int));
    d100->setAddress("D100");
    WatchFrame watch(plc, d100);
    window.open = {monitor, &watch};
    struct Case
    {
        const char *address;
        qint32 kind;
        const char *typed, *refusal, *fits;
    };
    const Case cases[] = {
        {"D100", K::Int, "70000", "Row 1 (D100): \"70000\" is outside the range of the type INT (-32768 to 32767).", "-32768"},
        {"D102", K::Int, "-40000", "Row 2 (D102): \"-40000\" is outside the range of the type INT (-32768 to 32767).",
         "16#FFFF"},
        {"D104", K::Dint, "3000000000",
         "Row 3 (D104): \"3000000000\" is outside the range of the type DINT (-2147483648 to 2147483647).", "-2147483648"},
        {"D108", K::Word, "70000", "Row 4 (D108): \"70000\" is outside the range of the type WORD (-32768 to 65535).",
         "65535"},
    };
    ASSERT_TRUE(writeMoveToD0(plc));
    for (const Case &c : cases)
        addRow(QLatin1String(c.address), c.kind);
    monitor->resize(1300, 400);
    monitor->show();
    ASSERT_TRUE(goOnline());
    Ending ending{plc};
    VarMoniterTreeModel *rows = model();
    for (int r = 0; r < 4; ++r) {
        rows->setData(cell(rows, r, rows->modifyEnableTitle), 1);
        rows->setData(cell(rows, r, rows->initValueTitle), QLatin1String(cases[r].typed));
    }
    {
        ModalAnswerer answerer;
        QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !answerer.texts.isEmpty(); }));
        EXPECT_TRUE(answerer.texts.first().contains("Nothing was written.")) << answerer.texts.first().toStdString();
        for (const Case &c : cases)
            EXPECT_TRUE(answerer.texts.first().contains(QLatin1String(c.refusal))) << answerer.texts.first().toStdString();
    }
    for (int r = 0; r < 4; ++r)
        rows->setData(cell(rows, r, rows->initValueTitle), QLatin1String(cases[r].fits));
    {
        ModalAnswerer answerer;
        QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return d100->valueBytes() == QByteArray("\x00\x80", 2); }))
            << d100->valueBytes().toHex().toStdString() << " " << answerer.texts.join('\n').toStdString();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_TRUE(waitUntil([&] { return shown(rows, 1) == "-1" && shown(rows, 2) == "-2147483648"; }))
        << shown(rows, 1).toStdString() << " " << shown(rows, 2).toStdString();
}

// The table as a user fills it, by mouse and keys: a word register typed
// below a bit gets its own type and shows its value; the Modify button writes
// the one row given a value and leaves the registers nobody touched as they
// are in the PLC, with every row enabled too.
TEST_F(MonitorOnline, TypedRowsTakeTheirOperandsTypeAndModifyWritesOnlyTheValuesTheUserSet)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    auto d100 = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), "D100", PLC_DataType(K::Int));
    d100->setAddress("D100");
    auto d101 = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), "D101", PLC_DataType(K::Int));
    d101->setAddress("D101");
    WatchFrame watch100(plc, d100), watch101(plc, d101);
    window.open = {monitor, &watch100, &watch101};
    ASSERT_TRUE(writeMoveToD0(plc));
    monitor->resize(1300, 400);
    monitor->show();
    VarMoniterTreeView *view = monitor->getCurrentVarTreeView();
    VarMoniterTreeModel *rows = model();
    auto *add = monitor->findChild<QPushButton *>(QStringLiteral("pushButton_addrow"));
    ASSERT_NE(add, nullptr);
    for (const char *address : {"Y0", "D0", "D100", "D101"}) {
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_TRUE(keyTextIntoCell(view, cell(rows, rows->rowCount() - 1, rows->addressTitle), address)) << address;
    }
    ASSERT_EQ(rows->rowCount(), 4);
    const QStringList types = {"BOOL", "INT", "INT", "INT"};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(varTypeAt(rows, rows->index(r, 0)).toText(), types[r]) << r;
        EXPECT_EQ(rows->data(cell(rows, r, rows->modifyEnableTitle)).toString(), "No") << r;
    }

    ASSERT_TRUE(goOnline());
    Ending ending{plc};
    ASSERT_TRUE(waitUntil([&] { return shown(rows, 1) == "42"; })) << shown(rows, 1).toStdString();
    EXPECT_EQ(shown(rows, 0), "False");
    auto preset = [&](const PLC_VAR_PTR &var, qint16 value) {
        auto write = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), var->name(), var->dataType());
        write->setAddress(var->address());
        write->setValueBytes(QByteArray(1, char(value & 0xff)) + QByteArray(1, char(value >> 8)));
        plc->writeVariableValues({write});
    };
    preset(d100, 7);
    preset(d101, 8);
    ASSERT_TRUE(waitUntil([&] { return shown(rows, 2) == "7" && shown(rows, 3) == "8"; }));

    // D100 enabled and given 123; D101 left alone.
    ASSERT_TRUE(keyChoiceIntoCell(view, cell(rows, 2, rows->modifyEnableTitle), "Yes"));
    ASSERT_EQ(rows->data(cell(rows, 2, rows->modifyEnableTitle)).toString(), "Yes");
    ASSERT_TRUE(keyTextIntoCell(view, cell(rows, 2, rows->initValueTitle), "123"));
    EXPECT_EQ(rows->data(cell(rows, 2, rows->initValueTitle), Qt::EditRole).toString(), "123");
    view->horizontalScrollBar()->setValue(0);
    saveScreenshot(monitor, QStringLiteral("screenshots"), QStringLiteral("monitor-variables-modify"));
    QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return d100->valueBytes() == QByteArray("\x7b\x00", 2); }))
        << d100->valueBytes().toHex().toStdString();
    EXPECT_EQ(d101->valueBytes(), QByteArray("\x08\x00", 2));

    // Every row enabled: still only the value the user typed goes.
    preset(d100, 9);
    ASSERT_TRUE(waitUntil([&] { return d100->valueBytes() == QByteArray("\x09\x00", 2); }));
    auto *selectAll = monitor->findChild<QPushButton *>(QStringLiteral("pushButton_selects"));
    ASSERT_NE(selectAll, nullptr);
    QTest::mouseClick(selectAll, Qt::LeftButton);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows->data(cell(rows, r, rows->modifyEnableTitle)).toString(), "Yes") << r;
    ASSERT_EQ(rows->modifiedValues().size(), 1u);
    QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return d100->valueBytes() == QByteArray("\x7b\x00", 2); }));
    EXPECT_EQ(d101->valueBytes(), QByteArray("\x08\x00", 2));
    EXPECT_EQ(shown(rows, 0), "False");
    EXPECT_EQ(shown(rows, 3), "8");
}

namespace {

// The rows of the monitor tables in the project files under folder, as a
// version that filled every new row with its type's default and enabled it
// wrote them: the values of `typed` are what the user typed; false when no
// file holds a monitor table.
bool rewriteAsOlderVersion(const QString &folder, const QMap<QString, QString> &typed)
{
    bool found = false;
    QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QDomDocument document;
        if (!bytes.contains("moiter_tab") || !document.setContent(bytes))
            continue;
        file.close();
        const QDomNodeList tabs = document.elementsByTagName(QStringLiteral("moiter_tab"));
        if (tabs.isEmpty())
            continue;
        found = true;
        const QDomNodeList rows = tabs.at(0).toElement().elementsByTagName(QStringLiteral("row"));
        for (int i = 0; i < rows.size(); ++i) {
            QDomElement row = rows.at(i).toElement();
            const QString address =
                row.firstChildElement(QStringLiteral("AddressColumnId")).attribute(QStringLiteral("value"));
            const PLC_DataType type(row);
            QDomElement enable = row.firstChildElement(QStringLiteral("ValueColumnModifyEnableID"));
            enable.removeAttribute(QStringLiteral("user_value"));
            enable.setAttribute(QStringLiteral("value"), QStringLiteral("1"));
            row.firstChildElement(QStringLiteral("InitValueColumnId"))
                .setAttribute(QStringLiteral("value"), typed.value(address, defaultValueText(type)));
        }
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        file.write(document.toByteArray());
    }
    return found;
}

} // namespace

// A project whose monitor table an older version saved: every row enabled,
// with its type's default where the user typed nothing. Opened and online,
// the Modify button writes only the values the user typed and leaves every
// other register as it is; a typed value that no longer parses stops the
// write with its row named.
TEST_F(MonitorOnline, AnOlderProjectsTableWritesOnlyWhatTheUserTyped)
{
    for (const char *address : {"D100", "D101", "D102"})
        addRow(address, K::Int);
    addRow("M10", K::Bool);
    ASSERT_TRUE(project->saveProject());
    // D102's value was typed while the row was a REAL.
    // M10 holds FALSE written as "0", as some older versions wrote a BOOL's default.
    ASSERT_TRUE(rewriteAsOlderVersion(temp.path(), {{QStringLiteral("D100"), QStringLiteral("123")},
                                                    {QStringLiteral("D102"), QStringLiteral("2.5")},
                                                    {QStringLiteral("M10"), QStringLiteral("0")}}));

    userFrame = nullptr;
    monitor = nullptr;
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    plc = project->findPlc(QStringLiteral("PLC_0"));
    ASSERT_NE(plc, nullptr);
    monitor = dynamic_cast<VarMonitor *>(plc->findSimpleFrame(QStringLiteral("Var monitor")));
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(writeMoveToD0(plc));
    VarMoniterTreeModel *rows = model();
    ASSERT_EQ(rows->rowCount(), 4);
    const QStringList enabled = {"Yes", "No", "Yes", "No"};
    const QStringList values = {"123", "", "2.5", ""};
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(rows->data(cell(rows, r, rows->modifyEnableTitle)).toString(), enabled[r]) << r;
        EXPECT_EQ(rows->data(cell(rows, r, rows->initValueTitle)).toString(), values[r]) << r;
    }

    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    StandInMainWindow window(project.get());
    const char *addresses[4] = {"D100", "D101", "D102", "M10"};
    PLC_VAR_PTR watched[4];
    for (int i = 0; i < 4; ++i) {
        watched[i] = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), addresses[i],
                                               PLC_DataType(i < 3 ? K::Int : K::Bool));
        watched[i]->setAddress(addresses[i]);
    }
    auto barrier = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), "D200", PLC_DataType(K::Int));
    barrier->setAddress("D200");
    WatchFrame w0(plc, watched[0]), w1(plc, watched[1]), w2(plc, watched[2]), w3(plc, watched[3]), w4(plc, barrier);
    window.open = {monitor, &w0, &w1, &w2, &w3, &w4};
    monitor->resize(1300, 400);
    monitor->show();
    QStringList build;
    {
        BuildMessageCapture capture(&build, nullptr);
        ASSERT_TRUE(goOnline()) << build.join("\n").toStdString();
    }
    Ending ending{plc};
    const auto write = [&](const char *address, qint32 kind, const QByteArray &bytes) {
        auto var = std::make_shared<PLC_Var>(reinterpret_cast<PLC *>(plc), address, PLC_DataType(kind));
        var->setAddress(address);
        var->setValueBytes(bytes);
        plc->writeVariableValues({var});
    };
    // Registers the user set elsewhere, which the table must leave alone.
    const QByteArray preset[4] = {QByteArray("\x07\x00", 2), QByteArray("\x08\x00", 2), QByteArray("\x09\x00", 2),
                                  QByteArray("\x01", 1)};
    for (int i = 0; i < 4; ++i)
        write(addresses[i], watched[i]->typeKind(), preset[i]);
    const auto reads = [&](int i, const QByteArray &bytes) { return watched[i]->valueBytes() == bytes; };
    ASSERT_TRUE(waitUntil([&] { return reads(0, preset[0]) && reads(1, preset[1]) && reads(2, preset[2]) && reads(3, preset[3]); }));
    // Writes go out in order: once a later one reads back, the earlier ones have landed.
    qint16 mark = 0;
    const auto passWriteBarrier = [&] {
        const QByteArray bytes = QByteArray(1, char(++mark)) + QByteArray(1, '\0');
        write("D200", K::Int, bytes);
        return waitUntil([&] { return barrier->valueBytes() == bytes; });
    };

    // The value that no longer parses: the box names its row, and nothing goes.
    {
        ModalAnswerer answerer;
        QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !answerer.texts.isEmpty(); }));
        EXPECT_TRUE(answerer.texts.first().contains("Row 3 (D102): \"2.5\" is not a value of the type INT."))
            << answerer.texts.first().toStdString();
        EXPECT_TRUE(answerer.texts.first().contains("Nothing was written.")) << answerer.texts.first().toStdString();
    }
    ASSERT_TRUE(passWriteBarrier());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(watched[i]->valueBytes().toHex(), preset[i].toHex()) << addresses[i];

    // Corrected, the two typed values go and nothing else.
    VarMoniterTreeView *view = monitor->getCurrentVarTreeView();
    ASSERT_TRUE(keyTextIntoCell(view, cell(rows, 2, rows->initValueTitle), "11"));
    QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return reads(0, QByteArray("\x7b\x00", 2)) && reads(2, QByteArray("\x0b\x00", 2)); }))
        << watched[0]->valueBytes().toHex().toStdString() << " " << watched[2]->valueBytes().toHex().toStdString();
    // The select-all button enables every row; the rows without a value still send nothing.
    QTest::mouseClick(monitor->findChild<QPushButton *>(QStringLiteral("pushButton_selects")), Qt::LeftButton);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows->data(cell(rows, r, rows->modifyEnableTitle)).toString(), "Yes") << r;
    QTest::mouseClick(monitor->writeButton(), Qt::LeftButton);
    ASSERT_TRUE(passWriteBarrier());
    EXPECT_EQ(watched[1]->valueBytes().toHex(), preset[1].toHex());
    EXPECT_EQ(watched[3]->valueBytes().toHex(), preset[3].toHex());
    saveScreenshot(monitor, QStringLiteral("screenshots"), QStringLiteral("monitor-variables-older-project"));
}
