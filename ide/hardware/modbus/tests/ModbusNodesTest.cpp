/*
 * Checks the Modbus branches of a PLC project: adding and deleting nodes, saving and loading them,
 * the slave's settings and download text, and the sources archive. A manager holds one side,
 * master or slave, and its nodes are addressed by kind: 0 TCP master, 1 TCP slave, 2 COM master, 3
 * COM slave. Written XML is queried with xmllint, so the result is judged by a parser other than
 * the program's own, and the tool must be installed. Removal defers deletions, so tests call
 * settle before they rely on the old objects being gone.
 */
#include <frames/tests/ModalAnswerer.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <hardware/modbus/ModebusCommamdTableView.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include "ModbusFixture.h"
#include <app/FolderArchive.h>
#include <foundation/files/FileBytes.h>
#include <foundation/widgets/NumberEntryRule.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

class ModbusNodes : public ModbusFixture
{
protected:

    // The new side starts without nodes, so a test adds the masters or slaves it needs.
    ModbusManager *manager(bool master) { return static_cast<ModbusManager *>(plc->addModbus(master, true)); }

    // Takes over the menu and deletes it after reading the texts, so a caller can pass a freshly
    // created menu straight in but must not use it afterwards.
    static QStringList entries(QMenu *menu)
    {
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << action->text();
        delete menu;
        return texts;
    }

    // Runs deferred deletions.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

};

// The PLC node's add entries ask for the kind; Cancel leaves the branch without a node.
TEST_F(ModbusNodes, PlcNodeEntriesAddTheBranchWithTheChosenKind)
{
    ProjectTree tree(project.get());
    // The menu is built anew for each call because its entries depend on which sides exist. The
    // kind dialog runs inside the trigger, so the answerer has to be in place before this is
    // called.
    auto trigger = [&](const QString &text) {
        QMenu *menu = plc->createPlcNodeMenu();
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                action->trigger();
        }
        delete menu;
    };
    {
        ModalAnswerer answerer(clickButton(QStringLiteral("MODBUS COM")));
        trigger(QStringLiteral("Add modbus master"));
        EXPECT_EQ(answerer.texts, QStringList{"Modbus Type|Please select the Modbus type you want to use:"});
    }
    {
        ModalAnswerer answerer(clickButton(QStringLiteral("Cancel")));
        trigger(QStringLiteral("Add modbus slave"));
        EXPECT_EQ(answerer.dialogs, 1);
    }
    auto *masters = static_cast<ModbusManager *>(plc->modbusManager(true));
    auto *slaves = static_cast<ModbusManager *>(plc->modbusManager(false));
    // Cancel stops the choice of a kind, not the creation of the side: the slave manager exists
    // but has no node of any kind.
    ASSERT_TRUE(masters && slaves);
    EXPECT_NE(masters->node(2), nullptr) << "the COM master";
    EXPECT_EQ(masters->node(0), nullptr);
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_EQ(slaves->node(kind), nullptr) << kind;
    EXPECT_EQ(entries(plc->createPlcNodeMenu()).filter("modbus"), QStringList{}) << "one manager of each side";
}

TEST_F(ModbusNodes, MenusAndDeletion)
{
    ModbusManager *masters = manager(true);
    EXPECT_EQ(entries(masters->createRootMenu()),
              QStringList({"Add modbus com master", "Add modbus tcp master", "Delete"}));
    // With both kinds of master present the root menu has nothing left to add and offers Delete
    // alone.
    Framebase *tcp = masters->addMaster(true);
    masters->addMaster(false);
    EXPECT_EQ(entries(masters->createRootMenu()), QStringList{"Delete"});
    EXPECT_EQ(tcp->fullPath(true), "PLC_0/MB TCP Master");
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/MB TCP Master"), tcp);
    EXPECT_EQ(masters->node(0)->item->text(0), tcp->title());
    EXPECT_EQ(entries(masters->createNodeMenu(0)), QStringList{"Delete"});

    {
        // Answering No must leave the TCP node in place; the check after the block relies on it.
        ModalAnswerer answerer(answerWith(QDialogButtonBox::No));
        masters->deleteTcpTriggered();
        EXPECT_EQ(answerer.texts, QStringList{"Confirm deletion|Are you sure you want to delete?"});
    }
    EXPECT_NE(masters->node(0), nullptr);
    masters->deleteComTriggered();
    EXPECT_EQ(masters->node(2), nullptr);
    // The deleted master must vanish from the lookup by path too, not just from its manager.
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/MB COM Master"), nullptr);

    ModbusManager *slaves = manager(false);
    slaves->addSlave(true);
    slaves->deleteTcpSlaveTriggered();
    EXPECT_EQ(slaves->node(1), nullptr);

    // The manager leaves the PLC at once, while leftover objects go with the deferred deletions.
    // The slave side is compared after settle, to show that the clean-up does not reach it.
    masters->removeAll();
    EXPECT_EQ(plc->modbusManager(true), nullptr);
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/MB TCP Master"), nullptr);
    settle();
    EXPECT_EQ(plc->modbusManager(false), slaves);
}

TEST_F(ModbusNodes, BranchElementsRoundTrip)
{
    ModbusManager *slaves = manager(false);
    slaves->addSlave(false);
    QDomDocument doc;
    QDomElement side = doc.createElement("Modbus_Slave");
    doc.appendChild(side);
    slaves->save(&doc, &side);
    // Only existing nodes are written, so the one COM slave gives one child element.
    ASSERT_EQ(side.childNodes().size(), 1);
    EXPECT_EQ(side.firstChildElement().tagName(), "Modbus_COM_Slave");

    // The old manager is removed and its deletion carried out first, so that whatever the new one
    // holds can come from the loaded element alone.
    slaves->removeAll();
    settle();
    ModbusManager *again = manager(false);
    again->load(side);
    EXPECT_NE(again->node(3), nullptr);
    for (int kind : {0, 1, 2})
        EXPECT_EQ(again->node(kind), nullptr) << kind;

    QDomDocument twice;
    // Two elements of the same name, the second nested a level deeper. The node must take its
    // table name from the first, the direct child, and not be overwritten by the other.
    twice.setContent(QStringLiteral("<Modbus_Master><Modbus_Tcp AI_VAR_TAB=\"First\"/><x><Modbus_Tcp AI_VAR_TAB=\"Second\"/></x>"
                                    "</Modbus_Master>"));
    ModbusManager *masters = manager(true);
    masters->load(twice.documentElement());
    ASSERT_NE(masters->node(0), nullptr);
    EXPECT_EQ(static_cast<ModbusConfig *>(masters->node(0)->frame.data())->varTabName(), "First");
    EXPECT_EQ(masters->node(2), nullptr);
}

TEST_F(ModbusNodes, ProjectFileKeepsTheBranches)
{
    ModbusManager *masters = manager(true);
    auto *tcp = static_cast<ModbusConfig *>(masters->addMaster(true));
    QLineEdit *map = qobject_cast<QLineEdit *>(tcp->commandTable()->cellWidget(0, ModbusColumn::Mapping));
    map->setText("D100");
    // Setting the text from code does not emit editingFinished, so the test emits it to have the
    // entry taken over as if the user had left the field.
    emit map->editingFinished();
    manager(false)->addSlave(true);
    ASSERT_TRUE(project->saveProject());

    const QString file = temp.path() + "/PRJ/Project.xml";
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    QProcess lint;
    // The expected count of 1 also fixes that a new TCP master starts with a single command row.
    lint.start("xmllint", {"--xpath", "count(//device/Modbus/Modbus_Master/Modbus_Tcp/modubus_command/config)", file});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.readAllStandardOutput().trimmed(), "1");
    lint.start("xmllint", {"--xpath", "string(//device/Modbus/Modbus_Master/Modbus_Tcp/@AI_VAR_TAB)", file});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.readAllStandardOutput().trimmed(), "ModbusTcp_var");
    lint.start("xmllint", {"--xpath", "count(//device/Modbus/Modbus_Slave/Modbus_Tcp_Slave/Port)", file});
    ASSERT_TRUE(lint.waitForFinished(30000));
    EXPECT_EQ(lint.readAllStandardOutput().trimmed(), "1");

    auto reopened = newProject();
    ASSERT_TRUE(reopened->openProjectFile(file)) << file.toStdString();
    PLC_Project *back = reopened->findPlc("PLC_0");
    ASSERT_NE(back, nullptr);
    auto *frame = qobject_cast<ModbusConfig *>(back->findFrameByFullPath("PLC_0/MB TCP Master"));
    ASSERT_NE(frame, nullptr);
    // The mapping was entered as D100 and comes back as D0100, the address filled up to four
    // digits.
    EXPECT_EQ(frame->commandTable()->cellRawValue(0, ModbusColumn::Mapping).toString(), "D0100");
    EXPECT_NE(back->findFrameByFullPath("PLC_0/MB TCP Slave"), nullptr);
}

// The slave port left with an unfinished entry while the focus stays in it (Ctrl+S or Build at once):
// the file and the download hold the port the field holds; a port in a file the field cannot hold is
// named when the project opens, and the field keeps its own.
TEST_F(ModbusNodes, TheSlavePortIsSavedAndBuiltAsTheFieldHoldsIt)
{
    // The entry rule is installed for the application, so it has to be active before the keys are
    // typed below.
    NumberEntryRule::applyToApplication();
    auto *slave = static_cast<ModbusSlaveConfig *>(manager(false)->addSlave(true));
    QWidget window;
    // Key input and focus need a shown, active window, so the slave frame is put into one for the
    // test.
    slave->setParent(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    const QString file = temp.path() + "/PRJ/Project.xml";
    auto savedPort = [&file] {
        QProcess lint;
        lint.start("xmllint", {"--xpath", "string(//device/Modbus/Modbus_Slave/Modbus_Tcp_Slave/Port)", file});
        EXPECT_TRUE(lint.waitForFinished(30000));
        return QString::fromLatin1(lint.readAllStandardOutput()).trimmed();
    };
    // The order matters, because the field keeps its last good value: "0", "+" and an empty entry
    // leave 502, "1502" is accepted, and the "-" after it therefore leaves 1502.
    const struct
    {
        const char *typed;
        const char *port;
    } entries[] = {{"0", "502"}, {"+", "502"}, {"", "502"}, {"1502", "1502"}, {"-", "1502"}};
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.typed);
        slave->spinBox_tcpport->setFocus();
        // Selecting the whole text makes the next key replace it. For the empty entry there is
        // nothing to type, so Backspace removes the selection.
        QTest::keyClick(slave->spinBox_tcpport, Qt::Key_A, Qt::ControlModifier);
        if (*entry.typed)
            QTest::keyClicks(slave->spinBox_tcpport, QString::fromLatin1(entry.typed));
        else
            QTest::keyClick(slave->spinBox_tcpport, Qt::Key_Backspace);
        // Save and download run while the focus is still in the field and Return has not been
        // pressed. Both must use the held port, not the half-typed text.
        ASSERT_TRUE(project->saveProject());
        EXPECT_EQ(savedPort(), QString::fromLatin1(entry.port));
        slave->prepareDownloadData();
        EXPECT_TRUE(slave->downloadBuffer().contains(QByteArray("Port=\"") + entry.port + "\"")) << slave->downloadBuffer().toStdString();
        // Return finishes the entry, and the visible text must then agree with the port that was
        // saved.
        QTest::keyClick(slave->spinBox_tcpport, Qt::Key_Return);
        EXPECT_EQ(slave->spinBox_tcpport->text(), QString::fromLatin1(entry.port));
    }
    // A widget deletes its children, so the slave is taken out before the local window is
    // destroyed.
    slave->setParent(nullptr);

    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    const QByteArray saved = read.readAll();
    read.close();
    // The loop below works by replacing this exact text; without it the replacement would do
    // nothing and the cases would test an unchanged file.
    ASSERT_TRUE(saved.contains("<Port>1502</Port>"));
    const struct
    {
        const char *stored;
        const char *problem; // empty when the field takes it
    } stored[] = {
        {"0", "PLC_0/MB TCP Slave: Slave port \"0\" is not a number from 1 to 65535; it stays 502."},
        {"+", "PLC_0/MB TCP Slave: Slave port \"+\" is not a number from 1 to 65535; it stays 502."},
        {"70000", "PLC_0/MB TCP Slave: Slave port \"70000\" is not a number from 1 to 65535; it stays 502."},
        {"6,553", "PLC_0/MB TCP Slave: Slave port \"6,553\" is not a number from 1 to 65535; it stays 502."},
        {"", ""},
        {"1502", ""},
    };
    for (const auto &c : stored) {
        SCOPED_TRACE(c.stored);
        QByteArray changed = saved;
        // Each case starts from the saved bytes, not from the file of the case before, so the
        // changes do not add up.
        changed.replace("<Port>1502</Port>", QByteArray("<Port>") + c.stored + "</Port>");
        ASSERT_TRUE(writeFileBytes(file, changed));
        auto reopened = newProject();
        ModalAnswerer answerer;
        ASSERT_TRUE(reopened->openProjectFile(file));
        EXPECT_EQ(answerer.texts.filter("Slave port").size(), *c.problem ? 1 : 0) << answerer.texts.join('\n').toStdString();
        auto *back = qobject_cast<ModbusSlaveConfig *>(reopened->findPlc("PLC_0")->findFrameByFullPath("PLC_0/MB TCP Slave"));
        ASSERT_NE(back, nullptr);
        // The field falls back to 502 both for a rejected port and for an empty one, but the empty
        // one is not reported. Only the stored "1502" is taken over.
        EXPECT_EQ(back->spinBox_tcpport->value(), *c.problem || !*c.stored ? 502 : 1502);
        EXPECT_EQ(reopened->readProblems().filter("Slave port"), *c.problem ? QStringList{c.problem} : QStringList());
    }
}

TEST_F(ModbusNodes, SlaveSectionsAndSettings)
{
    ModbusSlaveConfig tcp(plc, true);
    EXPECT_EQ(tcp.protocolName(), "MTSLAVE");
    // The result changes from 2 to 128 through setConnection alone; the slave's own settings are
    // untouched between the two calls.
    EXPECT_EQ(tcp.downloadToDevice(), 2);
    plc->setConnection(1, {QStringLiteral("127.0.0.1")});
    EXPECT_EQ(tcp.downloadToDevice(), 128);
    tcp.prepareDownloadData();
    EXPECT_EQ(tcp.downloadBuffer().toStdString(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MTSlave Port=\"502\" "
                                               "TranMode=\"0\" Access=\"0\" ConnMode=\"0\" Timeout=\"0\"/>"));

    ModbusSlaveConfig com(plc, false);
    // The combo box indexes go into the download text as numbers, so index 1 in both boxes appears
    // as TranMode="1" and Access="1".
    com.comboBox_mode->setCurrentIndex(1);
    com.comboBox_ascess->setCurrentIndex(1);
    com.prepareDownloadData();
    EXPECT_EQ(com.downloadBuffer().toStdString(), std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><MBSlave Port=\"COM1\" ID=\"1\" "
                                               "TranMode=\"1\" Access=\"1\" Timeout=\"0\"/>"));

    struct Case
    {
        bool tcp;
        const char *xml;
        int mode;
        QString port;
        // Compared for COM slaves only; the -1 in the TCP row is a filler.
        int id;
    };
    // The second row shows the fallbacks: COM7 leaves the port at COM1, lower-case "ascii" does
    // not count as ASCII and gives mode 0, and a missing SlaveID leaves 1. The TCP row reads its
    // port as a number and has no use for the SlaveID it is given.
    const Case cases[] = {
        {false, "<e><Port>COM2</Port><SlaveID>9</SlaveID><TransmissionMode>ASCII</TransmissionMode></e>", 1, "COM2", 9},
        {false, "<e><Port>COM7</Port><TransmissionMode>ascii</TransmissionMode></e>", 0, "COM1", 1},
        {true, "<e><Port>1502</Port><SlaveID>9</SlaveID><TransmissionMode>ASCII</TransmissionMode></e>", 1, "1502", -1},
    };
    for (const Case &c : cases) {
        ModbusSlaveConfig slave(plc, c.tcp);
        QDomDocument doc;
        doc.setContent(QString::fromLatin1(c.xml));
        QDomElement element = doc.documentElement();
        slave.open(element);
        if (c.tcp) {
            EXPECT_EQ(slave.comboBox_tcpmode->currentIndex(), c.mode);
            EXPECT_EQ(slave.spinBox_tcpport->text(), c.port);
        } else {
            EXPECT_EQ(slave.comboBox_mode->currentIndex(), c.mode) << c.xml;
            EXPECT_EQ(slave.comboBox_com->currentText(), c.port) << c.xml;
            EXPECT_EQ(slave.spinBox_ID->value(), c.id) << c.xml;
        }
        QDomDocument out;
        QDomElement saved = out.createElement("s");
        slave.save(&out, &saved);
        // Each kind writes its own elements: SlaveID is missing from a TCP slave, connectMode from
        // a COM slave, even when the loaded element held a SlaveID.
        EXPECT_EQ(saved.firstChildElement("SlaveID").isNull(), c.tcp);
        EXPECT_EQ(saved.firstChildElement("connectMode").isNull(), !c.tcp);
    }
}

TEST_F(ModbusNodes, SourcesConfigCarriesTheBranchesAndAnUploadReplacesThem)
{
    auto *tcp = static_cast<ModbusConfig *>(manager(true)->addMaster(true));
    edit(tcp->commandTable(), 0, ModbusColumn::Mapping, "D100");
    manager(false)->addSlave(false);

    QByteArray archive;
    ASSERT_TRUE(plc->buildSourcesArchive(archive));
    // The archive is built in memory but unpacked by file name, so it goes through a temporary
    // file, closed first so that its bytes are on disk.
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write(archive);
    file.close();
    QTemporaryDir folder;
    ASSERT_TRUE(extractAndClean(file.fileName(), folder.path(), QString()));
    QProcess lint;
    lint.start("xmllint", {"--xpath", "concat(count(/root/Modbus_Master/Modbus_Tcp/modubus_command/config),"
                                      "count(/root/Modbus_Slave/Modbus_COM_Slave))",
                           folder.path() + "/config.xml"});
    ASSERT_TRUE(lint.waitForFinished(30000));
    // The two counts are joined as text: "11" means one command row and one COM slave, not eleven.
    EXPECT_EQ(lint.readAllStandardOutput().trimmed(), "11");

    // The device's configuration wins: the COM master made since goes, the TCP slave was never there.
    manager(true)->addMaster(false);
    // The import reads the folder unpacked above, so it restores the state before the COM master
    // was added.
    plc->importUploadedConfig(folder.path());
    settle();
    auto *back = qobject_cast<ModbusConfig *>(plc->findFrameByFullPath("PLC_0/MB TCP Master"));
    ASSERT_NE(back, nullptr);
    // The import builds a new frame instead of refilling the old one. The old object may be gone
    // by now, so its pointer is compared but not followed.
    EXPECT_NE(back, tcp);
    EXPECT_EQ(back->commandTable()->cellRawValue(0, ModbusColumn::Mapping).toString(), "D0100");
    EXPECT_EQ(plc->findFrameByFullPath("PLC_0/MB COM Master"), nullptr);
    EXPECT_NE(plc->findFrameByFullPath("PLC_0/MB COM Slave"), nullptr);
}

} // namespace
