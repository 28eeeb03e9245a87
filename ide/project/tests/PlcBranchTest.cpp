#include "ProjectFixture.h"
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/TestProgramEditor.h>
#include <frames/tests/Screenshot.h>

#include <app/Global.h>
#include <app/Global_Param.h>
#include <app/PathHelpers.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ILShowForm.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <online/link/PLCEthConnect.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PlcHostServices.h>
#include <project/FBVarMonitorForm.h>
#include <project/ModfiyPLCTypeDialog.h>
#include <project/PLC_Project.h>
#include <project/PlcInfoDialog.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/TreeItemData.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <TestScreenshots.h>

namespace {

QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList out;
    for (int i = 0; item && i < item->childCount(); ++i)
        out.append(item->child(i)->text(0));
    return out;
}

QStringList menuTexts(QMenu *menu)
{
    EXPECT_EQ(menu->objectName(), QStringLiteral("blackmenu"));
    QStringList out;
    for (QAction *action : menu->actions())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    delete menu;
    return out;
}

// Shows a widget and lets it paint; its picture is kept when screenshots are asked for.
void grabTo(QWidget *widget, const QString &name)
{
    widget->show();
    QTest::qWait(50);
    QuorvantisTest::keepScreenshot(widget, name);
}

class PlcBranch : public ProjectFixture
{
protected:
    // The settings the menus read are written to a file of the test's own.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        Global_Param &params = Global::instance()->params;
        m_savedPath = params.filePath();
        params.setFilePath(temp.filePath("global_params.xml"));
        m_savedRemark = params.value(QStringLiteral("NAME_REMARK"));
    }
    void TearDown() override
    {
        Global_Param &params = Global::instance()->params;
        const ParamFileResult restored = params.setValue(QStringLiteral("NAME_REMARK"), m_savedRemark);
        EXPECT_TRUE(restored.ok()) << restored.message.toStdString();
        params.setFilePath(m_savedPath);
        ProjectFixture::TearDown();
    }

private:
    QString m_savedPath;
    QVariant m_savedRemark;
};

} // namespace

TEST_F(PlcBranch, NewPlcShowsItsNodesInOrder)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    ProgramEditorFrame *motor = addBlock(plc->getFBs(), "Motor");
    ProjectTree tree(project.get());
    const QList<QTreeWidgetItem *> plcs = ProjectTree::plcItems(&tree);
    ASSERT_EQ(plcs.size(), 1);
    QTreeWidgetItem *node = plcs.first();
    QStringList expected{plc->findSimpleFrame("Hardwareconfig")->title()};
    if (plc->hmiFrame())
        expected << plc->hmiFrame()->title();
    expected << "Main" << "Function Block(FB)" << "Function(FC)" << "Interrupt" << "Var form"
             << plc->findSimpleFrame("Var monitor")->title();
    EXPECT_EQ(childTexts(node), expected);
    EXPECT_EQ(ProjectTree::itemData(node)->kind, 1);
    EXPECT_TRUE(ProjectTree::itemData(node)->action);

    QTreeWidgetItem *main = ProjectTree::findItemOfFrame(&tree, plc->mainFrame());
    ASSERT_TRUE(main);
    EXPECT_EQ(childTexts(main), (QStringList{"SubFun", "IL"}));
    EXPECT_TRUE(main->child(1)->isHidden());
    EXPECT_EQ(ProjectTree::itemData(main->child(1))->frame, static_cast<Framebase *>(plc->ilFrame()));
    EXPECT_EQ(tree.branchOf(plc->getSubPrograms()), main->child(0));

    QTreeWidgetItem *variables = node->child(expected.indexOf("Var form"));
    EXPECT_EQ(ProjectTree::itemData(variables)->kind, 6);
    EXPECT_EQ(childTexts(variables), (QStringList{"System variable", plc->findSimpleFrame("User variable")->title(),
                                                  plc->findSimpleFrame("Remote Variables")->title()}));
    QTreeWidgetItem *motorItem = ProjectTree::findItemOfFrame(&tree, motor);
    ASSERT_TRUE(motorItem);
    EXPECT_EQ(motorItem->parent(), tree.branchOf(plc->getFBs()));
    EXPECT_EQ(motorItem->parent()->parent(), node);

    tree.resize(320, 420);
    tree.expandAll();
    grabTo(&tree, QStringLiteral("plc-branch.png"));
}

TEST_F(PlcBranch, MenusFollowTheOnlineStateAndTheLabelSetting)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    ProjectTree tree(project.get());
    Global_Param &params = Global::instance()->params;
    ASSERT_TRUE(params.setValue("NAME_REMARK", false).ok());
    QStringList offline{"Build", "Download To Device", "Upload From Device", "Connect", "Clear Device",
                        "Start simulation"};
    if (plc->supportsHmi && plc->hmiFrame())
        offline << "Start PLC and HMI simulation";
    offline << "Communication settings" << "Device info" << "Access protection" << "Change Device type" << "Delete"
            << "-" << "Show Label" << "-" << "Add modbus master" << "Add modbus slave";
    EXPECT_EQ(menuTexts(plc->createPlcNodeMenu()), offline);
    ASSERT_TRUE(params.setValue("NAME_REMARK", true).ok());
    QStringList withLabel = offline;
    withLabel.insert(withLabel.indexOf("Show Label") + 1, "Modify Label");
    EXPECT_EQ(menuTexts(plc->createPlcNodeMenu()), withLabel);
    EXPECT_EQ(menuTexts(plc->createMainNodeMenu()),
              (QStringList{"-", "Add to Current AI", "-", "Import CSV File", "Delele", "Download application code"}));

    PLCEthConnect device("127.0.0.1", 1);
    plc->activeLink = &device;
    plc->online = true;
    EXPECT_EQ(menuTexts(plc->createPlcNodeMenu()), (QStringList{"DisConnect", "Reset Warm", "Reset Cold"}));
    EXPECT_EQ(menuTexts(plc->createMainNodeMenu()), (QStringList{"-", "Add to Current AI"}));
    plc->online = false;
    plc->activeLink = nullptr;
}

// Every entry of the PLC and Main node menus reaches its command.
TEST_F(PlcBranch, NodeEntriesRunTheirCommands)
{
    RecordingHost host;
    project->mainWindow = &host;
    PLC_Project *plc = addPlc(*project, "PLC_0");
    addPlc(*project, "PLC_1");
    ProjectTree tree(project.get());
    auto trigger = [](QMenu *menu, const QString &text) {
        QAction *entry = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                entry = action;
        }
        EXPECT_TRUE(entry) << text.toStdString();
        if (entry)
            entry->trigger();
        delete menu;
    };
    QStringList seen;
    QDialogButtonBox::StandardButton answer = QDialogButtonBox::No;
    ModalAnswerer answerer([&](QWidget *modal) {
        seen << QString::fromLatin1(modal->metaObject()->className()) + "|" + modal->windowTitle();
        if (qobject_cast<ModernMessageBox *>(modal))
            answerWith(answer)(modal);
        else
            modal->close();
    });

    trigger(plc->createPlcNodeMenu(), "Build");
    EXPECT_FALSE(plc->codeWords.isEmpty());
    EXPECT_EQ(host.buildsBegun, 1);
    EXPECT_EQ(host.buildsEnded, 1);

    trigger(plc->createPlcNodeMenu(), "Device info");
    trigger(plc->createPlcNodeMenu(), "Change Device type");
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].startsWith("plcinfo_Dialog|")) << seen[0].toStdString();
    EXPECT_TRUE(seen[1].startsWith("ModfiyPLCTypeDialog|")) << seen[1].toStdString();

    auto *main = static_cast<TestProgramEditor *>(plc->mainFrame()->editor());
    main->program = QStringLiteral("LD X0\nOUT Y0");
    seen.clear();
    trigger(plc->createMainNodeMenu(), "Delele");
    EXPECT_EQ(main->program, QStringLiteral("LD X0\nOUT Y0"));
    answer = QDialogButtonBox::Yes;
    trigger(plc->createMainNodeMenu(), "Delele");
    EXPECT_TRUE(main->program.isEmpty());
    EXPECT_EQ(host.current, static_cast<Framebase *>(plc->mainFrame()));
    EXPECT_EQ(seen, (QStringList{"ModernMessageBox|Confirm deletion", "ModernMessageBox|Confirm deletion"}));

    answer = QDialogButtonBox::No;
    trigger(plc->createPlcNodeMenu(), "Delete");
    QCoreApplication::processEvents();
    EXPECT_EQ(project->plcNames(), (QStringList{"PLC_0", "PLC_1"}));
    const int closedBefore = host.closed.size();
    answer = QDialogButtonBox::Yes;
    trigger(plc->createPlcNodeMenu(), "Delete");
    QCoreApplication::processEvents();
    EXPECT_EQ(project->plcNames(), QStringList{"PLC_1"});
    EXPECT_GT(host.closed.size(), closedBefore) << "the PLC's tabs are closed";
    EXPECT_EQ(ProjectTree::plcItems(&tree).size(), 1);
    project->mainWindow = nullptr;
}

TEST_F(PlcBranch, ReplaceDeviceListsTheFamilysModelsAndReloadsOnOk)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    const QString family = plc->family;
    QFile list(temp.filePath("Devicelist.xml"));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(QString("<root><Series Family=\"  %1 \"><PLC name=\"QV110\">small   one</PLC>"
                       "<PLC name=\"QV120\">bigger</PLC><PLC>nameless</PLC></Series>"
                       "<Series Family=\"%2\"><PLC name=\"Z1\">other case</PLC></Series>"
                       "<Series Family=\"Other\"><PLC name=\"QV110\">elsewhere</PLC></Series></root>")
                   .arg(family, family.toLower())
                   .toUtf8());
    list.close();

    {
        ModfiyPLCTypeDialog dialog(plc, nullptr, list.fileName());
        QComboBox *models = dialog.modelBox();
        ASSERT_EQ(models->count(), 2);
        EXPECT_EQ(models->itemText(0), "QV110");
        EXPECT_EQ(models->itemText(1), "QV120");
        EXPECT_EQ(models->currentText(), plc->type);
        EXPECT_EQ(dialog.descriptionView()->toPlainText(), "small one");
        models->setCurrentIndex(1);
        EXPECT_EQ(dialog.descriptionView()->toPlainText(), "bigger");
        grabTo(&dialog, QStringLiteral("replace-device.png"));
        dialog.cancelButton()->click();
        EXPECT_EQ(plc->type, "QV110") << "Cancel changes nothing";
    }
    // QV120 is QV110 with half the inputs.
    QFile model(QCoreApplication::applicationDirPath() + "/Devicelist/Eng/QV100/QV110.xml");
    ASSERT_TRUE(model.open(QIODevice::ReadOnly));
    QByteArray description = model.readAll();
    ASSERT_TRUE(description.contains("<X type=\"BIT\" Length=\"1024\">"));
    description.replace("<X type=\"BIT\" Length=\"1024\">", "<X type=\"BIT\" Length=\"512\">");
    QFile bigger(temp.filePath("QV120.xml"));
    ASSERT_TRUE(bigger.open(QIODevice::WriteOnly));
    bigger.write(description);
    bigger.close();
    const QString listDir = QCoreApplication::applicationDirPath() + "/Devicelist/Eng";
    const QString biggerPath = bigger.fileName();
    PlcHostServices::setDescriptionLocator([listDir, biggerPath](const QString &f, const QString &t) {
        return t == QLatin1String("QV120") ? biggerPath : deviceDescriptionFile(f, t, listDir);
    });
    EXPECT_EQ(plc->xLength(), 1024);
    ModfiyPLCTypeDialog dialog(plc, nullptr, list.fileName());
    dialog.modelBox()->setCurrentText("QV120");
    dialog.okButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(plc->type, "QV120");
    EXPECT_EQ(plc->xLength(), 512) << "the description of the new model was read";
}

TEST_F(PlcBranch, DeviceInfoShowsAreasDefinitionsAndLimitsTheMappingStarts)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    plcinfo_Dialog dialog(plc);
    QTabWidget *tabs = dialog.tabs();
    ASSERT_EQ(tabs->count(), 5);
    EXPECT_EQ(tabs->tabText(0), "Resources");
    EXPECT_EQ(tabs->tabText(4), "Fieldbus map");
    QTableWidget *resources = dialog.resourcesTable();
    ASSERT_EQ(resources->rowCount(), int(plc->areas.size()));
    ASSERT_GT(resources->rowCount(), 0);
    EXPECT_EQ(resources->item(0, 0)->text(), plc->areas.front()->name);
    EXPECT_EQ(resources->item(0, 1)->text(), QString::number(plc->areas.front()->length));
    EXPECT_EQ(dialog.definitionTable(InstructionFamily::Instruction)->rowCount(),
              int(plc->instructionList(InstructionFamily::Instruction).size()));

    EXPECT_FALSE(dialog.mapOptions()->isHidden());
    dialog.mStartBox()->setMaximum(9999999);
    dialog.mStartBox()->setValue(plc->mLength() + 100);
    dialog.dStartBox()->setValue(0);
    dialog.applyButton()->click();
    EXPECT_EQ(plc->mapMStart, plc->mLength());
    EXPECT_EQ(dialog.mStartBox()->value(), plc->mLength());
    EXPECT_EQ(plc->mapDStart, 0);
    grabTo(&dialog, QStringLiteral("device-info.png"));
}

TEST_F(PlcBranch, DeviceInfoMapListsTheServiceBindingsButNotTheHardware)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    EXPECT_TRUE(plc->fieldbusMapAllocations().isEmpty());
    FieldbusMapReply reply;
    ASSERT_TRUE(plc->mapService()->bindForType("ferrule", "cfg1", "speed", PLC_DataType(PLC_TypeKind::Dint), "D20",
                                               reply));
    ASSERT_TRUE(reply.ok);
    ASSERT_TRUE(plc->mapService()->bindHardware("", "1", "in", 0, 0, 7));
    plcinfo_Dialog dialog(plc);
    QTableWidget *map = dialog.mapTable();
    ASSERT_EQ(map->rowCount(), 1);
    const QStringList row = {map->item(0, 0)->text(), map->item(0, 1)->text(), map->item(0, 2)->text(),
                             map->item(0, 3)->text(), map->item(0, 4)->text()};
    EXPECT_EQ(row, QStringList({"ferrule cfg1", "D", "D20..D21", "20", "21"}));
    dialog.tabs()->setCurrentIndex(4);
    grabTo(&dialog, QStringLiteral("device-info-map.png"));
}

namespace {

// A hardware configuration as far as the device information reads it.
class IoMapFrame : public Framebase
{
public:
    IoMapFrame(PLC *plc, const QList<IoMapEntry> &entries) : Framebase(plc), m_entries(entries)
    {
        setNameAndTitle(QStringLiteral("Hardwareconfig"), QStringLiteral("Hardwareconfig"));
    }
    QList<IoMapEntry> ioMapEntries() const override { return m_entries; }

private:
    QList<IoMapEntry> m_entries;
};

} // namespace

TEST_F(PlcBranch, DeviceInfoMapListsTheHardwareEntriesAfterTheBindings)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    FieldbusMapReply reply;
    ASSERT_TRUE(plc->mapService()->bindForType("ferrule", "cfg1", "speed", PLC_DataType(PLC_TypeKind::Dint), "D20",
                                               reply));
    ASSERT_TRUE(plc->mapService()->bindHardware("", "1", "in", 0, 0, 7));
    Framebase *old = plc->findSimpleFrame(QStringLiteral("Hardwareconfig"));
    plc->unregisterFrame(old);
    delete old;
    plc->registerFrame(new IoMapFrame(plc, {{0, "DI", "X0", "X7"},
                                            {0, "RUN", " y0 ", ""},
                                            {0, "ONE", "X10", "X10"},  // inputs count in octal
                                            {1, "AI", "D300", "D303"},
                                            {1, "BROKEN", "Dxx", "D1"}}));
    plcinfo_Dialog dialog(plc);
    QTableWidget *map = dialog.mapTable();
    QStringList rows;
    for (int r = 0; r < map->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < map->columnCount(); ++c)
            cells << map->item(r, c)->text();
        rows << cells.join('|');
    }
    EXPECT_EQ(rows, QStringList({"ferrule cfg1|D|D20..D21|20|21", "Hardware:0:DI|X|X0..X7|0|7", "Hardware:0:RUN|Y|y0|0|0",
                                 "Hardware:0:ONE|X|X10|8|8", "Hardware:1:AI|D|D300..D303|300|303"}));
    dialog.tabs()->setCurrentIndex(4);
    saveScreenshot(&dialog, QStringLiteral("screenshots"), QStringLiteral("device-info-hardware-map"));
}

// A monitor whose instance no longer resolves stays in place, marked; "Refresh"
// offers to delete it.
TEST_F(PlcBranch, MonitorsThatLostTheirInstanceAreMarkedAndOfferedForDeletion)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    ProjectTree tree(project.get());
    FBVarMonitorForm *motor = plc->fbMonitorFrame("Motor_1");
    ASSERT_NE(motor, nullptr);
    QTreeWidgetItem *item = ProjectTree::findItemOfFrame(&tree, motor);
    ASSERT_NE(item, nullptr);
    QMenu *menu = plc->createFbMonitorMenu();
    menu->actions().at(1)->trigger();  // Refresh all
    EXPECT_EQ(item->foreground(0).color(), QColor(184, 134, 11));
    EXPECT_FALSE(item->icon(0).isNull());
    EXPECT_EQ(ProjectTree::findItemOfFrame(&tree, motor), item);

    tree.setCurrentItem(item);
    const QString question = "Request|Motor_1 has not been called or the instance name has been modified, "
                             "Is it necessary to delete monitoring?";
    {
        ModalAnswerer answerer(clickButton("No"));
        menu->actions().at(0)->trigger();  // Refresh
        EXPECT_EQ(answerer.texts, QStringList{question});
    }
    EXPECT_EQ(plc->findSimpleFrame("Motor_1"), motor);
    QPointer<FBVarMonitorForm> gone(motor);
    {
        ModalAnswerer answerer(clickButton("Yes"));
        menu->actions().at(0)->trigger();
        EXPECT_EQ(answerer.texts, QStringList{question});
    }
    delete menu;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_TRUE(gone.isNull());
}

TEST_F(PlcBranch, FunctionBlockMonitorsHangUnderTheVarMonitorNodeWithTheirMenu)
{
    PLC_Project *plc = addPlc(*project, "PLC_0");
    ProjectTree tree(project.get());
    QTreeWidgetItem *monitorNode = ProjectTree::findItemOfFrame(&tree, plc->findSimpleFrame("Var monitor"));
    ASSERT_NE(monitorNode, nullptr);
    FBVarMonitorForm *motor = plc->fbMonitorFrame("Motor_1");
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(plc->fbMonitorFrame("Motor_1"), motor);
    ASSERT_EQ(monitorNode->childCount(), 1);
    QTreeWidgetItem *item = monitorNode->child(0);
    EXPECT_EQ(item->text(0), "Motor_1");
    EXPECT_EQ(ProjectTree::itemData(item)->kind, 5);
    EXPECT_EQ(ProjectTree::itemData(item)->frame, static_cast<Framebase *>(motor));
    EXPECT_EQ(menuTexts(plc->createFbMonitorMenu()), (QStringList{"Refresh", "Refresh all", "Delete", "-", "Go to code"}));

    // A rebuilt tree shows the monitors again.
    plc->fbMonitorFrame("Pump_1");
    tree.rebuild();
    monitorNode = ProjectTree::findItemOfFrame(&tree, plc->findSimpleFrame("Var monitor"));
    ASSERT_NE(monitorNode, nullptr);
    ASSERT_EQ(monitorNode->childCount(), 2);

    // Go to code without a program unit does nothing; Delete takes the frame and its node away.
    item = ProjectTree::findItemOfFrame(&tree, motor);
    ASSERT_NE(item, nullptr);
    tree.setCurrentItem(item);
    QMenu *menu = plc->createFbMonitorMenu();
    menu->actions().at(4)->trigger();
    QPointer<FBVarMonitorForm> gone(motor);
    menu->actions().at(2)->trigger();
    delete menu;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(plc->findSimpleFrame("Motor_1"), nullptr);
    EXPECT_TRUE(gone.isNull());
    ASSERT_EQ(monitorNode->childCount(), 1);
    EXPECT_EQ(monitorNode->child(0)->text(0), "Pump_1");
}
