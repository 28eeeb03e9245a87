// The road from the IDE to an EtherNet/IP adapter: the built plug-in is
// loaded by the IDE's own loader from an installation laid out beside this
// program, a user gives PLC_0 an EtherNet/IP master and an adapter from its
// EDS file, and "Start simulation" makes the real QuorvantisSIM scan the fake
// adapter on 127.0.0.1.
#include "EipTestDevices.h"

#include <foundation/widgets/IpAddressEdit.h>

#include <eip/tests/EipTestSupport.h>
#include <agent/frameai/PluginFrameAi.h>
#include <agent/frameai/UserVarTabBind.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <variables/frames/Var_formForm.h>
#include <variables/frames/VariableFrames.h>

#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hardware/pluginapi/Fieldbusplugins.h>
#include <online/debug/BaseVarModifyDialog.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/OnlineDialogs.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>
#include <project/tests/ProjectFixture.h>

#include <plcmodel/BuildMessage.h>
#include <frames/tests/ModalAnswerer.h>
#include <ladder/ldeditsForm.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <iostream>
#include <memory>
#include <vector>

namespace {

// Where this program runs is the installation the plug-in sees: its plug-in
// folder, a fresh EDS library, the maker's module list and the device list.
void layOutInstallation()
{
    const QString app = QCoreApplication::applicationDirPath();
    // Emptied first, because QFile::copy does not overwrite: a plug-in library or EDS file left by
    // an earlier run would otherwise stay in place.
    QDir(app + "/plugins").removeRecursively();
    const QString plugins = FieldbusPluginManager::pluginFolder(app);
    QDir().mkpath(plugins);
    for (const char *library : {FERRULE_LIBRARY, DUNMERE_LIBRARY})
        QFile::copy(QString::fromLatin1(library), plugins + "/" + QFileInfo(QString::fromLatin1(library)).fileName());
    const QString data = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data");
    const QString eds = data + "/plugins/EtherNetIP_EDS";
    QDirIterator it(eds, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path relative to the source library is kept, so a file in a vendor's subfolder lands
        // in the same subfolder of the installation.
        const QString target = app + "/plugins/EtherNetIP_EDS/" + QDir(eds).relativeFilePath(file);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
    }
    // These are links and not copies, so anything written through them would land in the source
    // data. The EDS files above are real copies.
    QFile::link(data + "/plugins/Tessor_Data", app + "/plugins/Tessor_Data");
    // The device list lies beside the plugins folder and survives the removal above, so a link
    // from an earlier run is kept.
    if (!QFileInfo::exists(app + "/Devicelist"))
        QFile::link(data + "/Devicelist", app + "/Devicelist");
}

QAction *actionNamed(const QList<QAction *> &actions, const QString &text)
{
    // The text has to match exactly. Null is a useful answer too: the test takes it as proof that
    // a menu entry is gone.
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

template <typename T>
T *childOfClass(QWidget *root, const char *className)
{
    // The class name comes from the meta object, so the plug-in's own widget classes can be found
    // without their headers. T is a Qt base class such as QTreeWidget, and a class derived from
    // the named one does not match.
    for (T *child : root->findChildren<T *>())
        if (qstrcmp(child->metaObject()->className(), className) == 0)
            return child;
    return nullptr;
}

// The mapped rows of the I/O mapping page: key and address.
QList<QPair<QString, QString>> mappedRows(QTreeWidget *tree)
{
    QList<QPair<QString, QString>> rows;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const QString key = (*it)->data(0, Qt::UserRole).toString();
        // A mapping key has three parts, such as "0:O:1", and so exactly two colons. Rows with any
        // other key, such as groups or the "Online" row, are left out.
        if (key.count(QLatin1Char(':')) == 2)
            rows.append({key, (*it)->text(1)});
    }
    return rows;
}

// The member tree of a connection's data set, found by its group's title.
QTreeWidget *dataSetTree(QWidget *editor, const char *title)
{
    for (QGroupBox *group : editor->findChildren<QGroupBox *>())
        if (group->title().startsWith(QLatin1String(title)))
            return group->findChild<QTreeWidget *>();
    return nullptr;
}

QStringList treeRows(const QTreeWidget *tree)
{
    QStringList rows;
    // Only top-level rows are read, and the first three columns are joined with blanks, as in
    // "Out1 UINT 16".
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *r = tree->topLevelItem(i);
        rows.append(QStringList{r->text(0), r->text(1), r->text(2)}.join(' '));
    }
    return rows;
}

QTreeWidgetItem *rowNamed(QTreeWidget *tree, const QString &name)
{
    // Unlike treeRows, this walks all levels of the tree and returns the first row with that name.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->text(0) == name)
            return *it;
    return nullptr;
}

// The first word of an address: "D7" and "D7..D8" give D7.
QString firstWord(const QString &address) { return address.section(QStringLiteral(".."), 0, 0); }
QString nextWord(const QString &address, int n = 1)
{
    // Counts on from the first word, not the last: "D7..D8" gives D8 for n = 1 and D9 for n = 2.
    // The result has the letter D whatever the area was, so pass D addresses only.
    return QStringLiteral("D%1").arg(firstWord(address).mid(1).toInt() + n);
}

PLC_VAR_PTR variable(PLC_Project *plc, const QString &address)
{
    const bool bit = address.startsWith('M');
    // The address serves as the variable's name too; valueOf and forceWord's callers rely on that.
    // An M address becomes a BOOL, any other an INT.
    auto var = std::make_shared<PLC_Var>(plc, address, bit ? PLC_TypeKind::Bool : PLC_TypeKind::Int);
    var->setAddress(address);
    return var;
}

int valueOf(const PLC_VAR_PTR &var)
{
    // A value with too few bytes gives -1, which no real value can give, since words are read
    // unsigned. The low byte comes first: the bytes 01 02 give 0x0201.
    const QByteArray b = var->valueBytes();
    if (var->name().startsWith('M'))
        return b.isEmpty() ? -1 : int(quint8(b.at(0)));
    return b.size() < 2 ? -1 : int(quint16(quint8(b.at(0)) | quint8(b.at(1)) << 8));
}

// Writes one word into the simulated PLC as the force dialog does.
void forceWord(PLC_Project *plc, const QString &address, int value)
{
    PLC_VAR_PTR var = variable(plc, address);
    // Low byte first, matching valueOf: 0x1122 is stored as 22 11.
    var->setValueBytes(QByteArray(1, char(value & 0xff)) + QByteArray(1, char(value >> 8)));
    emit plc->modfiyVarsValue(QVariant(registerWriteRecord(var)), 1);
}

// tshark on the loopback device, as an independent decoder of the scanner's Forward Open.
class LoopbackCapture
{
public:
    // Ends tshark on every way out of a test, including a failed ASSERT.
    ~LoopbackCapture() { stop(); }
    // False where tshark is missing or capturing is not allowed here.
    bool start(quint16 tcpPort)
    {
        m_process.setProgram(QStringLiteral("tshark"));
        // The adapter listens on a port picked at run time, so -d tells tshark to decode it as
        // ENIP. -l flushes after each packet, without which forwardOpen could wait for a line
        // still held in a buffer. The display filter passes only packets with an O->T RPI, and
        // occurrence=a prints all values of a field, joined with commas.
        m_process.setArguments({"-i", "lo", "-l", "-f", QStringLiteral("tcp port %1").arg(tcpPort), "-d",
                                QStringLiteral("tcp.port==%1,enip").arg(tcpPort), "-Y", "cip.cm.otrpi", "-T", "fields",
                                "-E", "separator=;", "-E", "occurrence=a", "-e", "cip.cm.otrpi", "-e", "cip.cm.torpi",
                                "-e", "cip.cm.fwo.consize", "-e", "cip.connpoint", "-e", "cip.cm.connpath_size"});
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return false;
        QByteArray err;
        // tshark announces on its error channel that it captures. Returning earlier could let the
        // Forward Open pass unseen. The loop makes at most 100 turns of up to 100 ms, about ten
        // seconds, and ends at once when the process exits, as it does where capturing is refused.
        for (int i = 0; i < 100 && !err.contains("Capturing on"); ++i) {
            m_process.waitForReadyRead(100);
            err += m_process.readAllStandardError();
            if (m_process.state() == QProcess::NotRunning)
                return false;
        }
        return err.contains("Capturing on");
    }
    void stop()
    {
        // Makes stop harmless when tshark never started or has already ended.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    // The Forward Open's RPIs, connection sizes, connection points and path size as tshark decodes them.
    QByteArray forwardOpen(int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // Waits for a whole line, so a half-written one is not returned. After the timeout or the
        // end of tshark the result is empty. Each call consumes one line.
        while (!m_process.canReadLine() && timer.elapsed() < timeoutMs && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(100);
        return m_process.readLine().trimmed();
    }

private:
    QProcess m_process;
};

// The fake adapter on 127.0.0.1, and the simulator's EtherNet/IP ports pointed at it.
struct ScannerSite
{
    bool start()
    {
        const quint16 scannerIo = freeUdpPort();
        quint16 adapterIo = freeUdpPort();
        while (adapterIo == scannerIo)
            adapterIo = freeUdpPort();
        // The t2o bytes 01 to 08 are the adapter's input data; the tests find them again as the
        // words 0x0201, 0x0403 and so on.
        if (!adapter.start(scannerIo,
                           {QStringLiteral("io_port=%1").arg(adapterIo), QStringLiteral("sockaddr=%1").arg(adapterIo),
                            QStringLiteral("t2o=0102030405060708")},
                           QStringLiteral("127.0.0.1"))
            || !sim.simulator.installed)
            return false;
        // Written after adapter.start, since the adapter's TCP port is needed here, and before any
        // simulation starts. The settings reach the file at the latest when this object is
        // destroyed at the end of start.
        QSettings settings(sim.simulator.settings.path() + "/Quorvantis/VIRUvu.conf", QSettings::IniFormat);
        settings.setValue("EthernetIP/port", adapter.tcpPort);
        settings.setValue("EthernetIP/ioport", scannerIo);
        return true;
    }
    // Members are destroyed in reverse order, so the simulator goes before the adapter it talks
    // to.
    FakeAdapter adapter;
    IdeSimulator sim;
};

class EipRoad : public ProjectFixture
{
protected:
    static void SetUpTestSuite()
    {
        // The folder has to be complete before the loader looks into it. This runs once, so both
        // tests share the installation and the loaded plug-ins.
        layOutInstallation();
        FieldbusPluginManager::instance().loadPlugins(QCoreApplication::applicationDirPath(), 0);
    }
    static void TearDownTestSuite() { FieldbusPluginManager::instance().unloadPlugins(); }
};

// Walks the user's way from end to end: add the master, import the EDS file, complete the data
// sets, download the configuration, simulate, exchange data in both directions, lose the adapter
// and reopen the project. Each stage uses what the one before left, so most preconditions are
// ASSERTs. The widgets are found by object name, title or class name.
TEST_F(EipRoad, TheSimulatedPlcScansTheAdapterTheIdeConfigured)
{
    ASSERT_NE(FieldbusPluginManager::instance().plugin("EthernetIP_Master"), nullptr)
        << "the IDE's loader found the plug-in in " << qPrintable(QCoreApplication::applicationDirPath());

    ScannerSite site;
    ASSERT_TRUE(site.start());
    FakeAdapter &adapter = site.adapter;

    registerLadderEditor();
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));

    // PLC_0 gets an EtherNet/IP master from its node menu.
    std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
    QAction *add = actionNamed(menu->actions(), QStringLiteral("Add EthernetIP Master"));
    ASSERT_NE(add, nullptr);
    add->trigger();
    auto *frame = qobject_cast<PluginFramebase *>(
        plc->findFrameByFullPath(QStringLiteral("PLC_0/plugins/EthernetIP_Master/EthernetIP_Master")));
    ASSERT_NE(frame, nullptr);
    QTreeWidgetItem *node = ProjectTree::findItemOfFrame(window.tree, frame);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), "EthernetIP Master");
    // A menu is built anew, because the old one keeps the entries it was created with.
    menu.reset(plc->createPlcNodeMenu());
    EXPECT_EQ(actionNamed(menu->actions(), QStringLiteral("Add EthernetIP Master")), nullptr)
        << "the master exists: the entry is gone";
    QWidget *editor = frame->configWidget();
    ASSERT_STREQ(editor->metaObject()->className(), "EipConfigWidget");
    editor->resize(1400, 900);

    // "Import EDS File" takes the adapter's EDS file; double-clicking its leaf adds the device.
    {
        // Both dialogs open inside trigger(), so the answerer has to exist before it. The file
        // dialog gets the fixture's path, and any other box, here the success message, is closed.
        // The block ends the answerer before later dialogs appear.
        ModalAnswerer answerer([](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal)) {
                acceptFile(files, QStringLiteral(FERRULE_FIXTURES "/adapter.eds"));
            } else {
                modal->close();
            }
        });
        QAction *import = actionNamed(editor->findChildren<QAction *>(), QStringLiteral("Import EDS File"));
        ASSERT_NE(import, nullptr);
        import->trigger();
        EXPECT_EQ(answerer.texts, QStringList{"Success|Imported 1 EDS file(s) successfully."});
    }
    auto *library = childOfClass<QTreeWidget>(editor, "EipDeviceTreeWidget");
    ASSERT_NE(library, nullptr);
    // The search goes through all levels of the tree. Exactly one match also shows that the import
    // made no second entry.
    const QList<QTreeWidgetItem *> leaves = library->findItems(QStringLiteral("Adapter"), Qt::MatchRecursive);
    ASSERT_EQ(leaves.size(), 1);
    emit library->itemDoubleClicked(leaves.first(), 0);
    // The pages take the new device as the event loop runs on, as it does between a user's clicks; the
    // editor records edits again a few turns of the loop after it selected the device.
    auto *ip = editor->findChild<IpAddressEdit *>(QStringLiteral("eipIpEdit"));
    ASSERT_NE(ip, nullptr);
    // The address field becomes enabled and complete once the page shows the new device; writing
    // to it sooner would not reach that device.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ip->isEnabled() && ip->isComplete(); }, 20000));
    QTest::qWait(50);
    ip->setIP(QStringLiteral("127.0.0.1"));
    // Emitted by hand, since no Enter key or change of focus follows setIP here.
    emit ip->editingFinished();
    QTest::qWait(10);

    // An EDS assembly entry names its first member; the user completes the members in the data sets.
    auto *connections = editor->findChild<QTreeWidget *>(QStringLiteral("connectionList"));
    ASSERT_TRUE(connections && connections->topLevelItemCount() == 1);
    EXPECT_EQ(connections->topLevelItem(0)->text(0), "Exclusive Owner");
    // The connection is selected first, so that the data sets read below are its own.
    connections->setCurrentItem(connections->topLevelItem(0));
    QTreeWidget *outputSet = dataSetTree(editor, "output data");
    QTreeWidget *inputSet = dataSetTree(editor, "input data");
    ASSERT_TRUE(outputSet && inputSet);
    // Each set starts with the member the EDS names and a BYTE row for the remaining bits: 16 + 16
    // = 32 bits out and 16 + 48 = 64 bits in.
    ASSERT_EQ(treeRows(outputSet), (QStringList{"Out1 UINT 16", "Outputs_Param1 BYTE 16"}));
    ASSERT_EQ(treeRows(inputSet), (QStringList{"In1 UINT 16", "Inputs_Param1 BYTE 48"}));
    // "Add" offers the EDS parameters; the user takes In3.
    auto dataSetMessages = std::make_unique<ModalAnswerer>([](QWidget *modal) {
        auto *table = modal->findChild<QTableWidget *>();
        const QList<QTableWidgetItem *> in3 = table ? table->findItems(QStringLiteral("In3"), Qt::MatchExactly) : QList<QTableWidgetItem *>();
        // Without an In3 row the dialog is closed unanswered, and the check for three input rows
        // below fails instead of the test hanging.
        if (in3.isEmpty()) {
            modal->close();
            return;
        }
        table->setCurrentItem(in3.first());
        answerWith(QDialogButtonBox::Ok)(modal);
    });
    // Types a name and a type into one row. The row is fetched anew for the second cell, so it
    // does not matter if the editor rebuilds the tree during the wait.
    auto type = [](QTreeWidget *tree, int row, const QString &name, const QString &dataType) {
        tree->topLevelItem(row)->setText(0, name);
        QTest::qWait(10);
        tree->topLevelItem(row)->setText(1, dataType);
        QTest::qWait(10);
    };
    type(outputSet, 0, "Out1", "INT");
    type(outputSet, 1, "Out2", "INT");
    type(inputSet, 0, "In1", "INT");
    type(inputSet, 1, "In2", "INT");
    // In2 is made the current row before "Add"; In3 is then expected after it, as the third row.
    inputSet->setCurrentItem(inputSet->topLevelItem(1));
    QToolButton *addRow = nullptr;
    // The search starts at the input tree's parent, so that the output set's own "Add" button is
    // not pressed.
    for (QToolButton *b : inputSet->parentWidget()->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Add"))
            addRow = b;
    ASSERT_NE(addRow, nullptr);
    addRow->click();
    QTest::qWait(10);
    ASSERT_EQ(inputSet->topLevelItemCount(), 3) << qPrintable(treeRows(inputSet).join(", "));
    EXPECT_EQ(treeRows(outputSet), (QStringList{"Out1 INT 16", "Out2 INT 16"}));
    // The lengths are complete again: 16 + 16 + 32 = 64 bits, the eight bytes the adapter sends.
    EXPECT_EQ(treeRows(inputSet), (QStringList{"In1 INT 16", "In2 INT 16", "In3 DINT 32"}));
    EXPECT_EQ(dataSetMessages->texts, QStringList());
    dataSetMessages.reset();  // it would close the dialogs below

    auto *mapping = editor->findChild<QTreeWidget *>(QStringLiteral("ioMappingTree"));
    ASSERT_NE(mapping, nullptr);
    const QList<QPair<QString, QString>> rows = mappedRows(mapping);
    QStringList keys;
    for (const auto &row : rows)
        keys.append(row.first);
    // One row per member, numbered from 0 within each direction, outputs first. The order matters,
    // because rows is read by position from here on: 0 and 1 are the outputs, 2 and 3 the INT
    // inputs, 4 the DINT.
    ASSERT_EQ(keys, (QStringList{"0:O:0", "0:O:1", "0:I:0", "0:I:1", "0:I:2"}));
    for (const auto &row : rows)
        EXPECT_TRUE(row.second.startsWith('D')) << qPrintable(row.first + " " + row.second);
    const QString dint = rows.at(4).second;
    EXPECT_TRUE(dint.contains("..")) << "a DINT takes two words: " << qPrintable(dint);
    QTreeWidgetItem *online = rowNamed(mapping, QStringLiteral("Online"));
    ASSERT_NE(online, nullptr);
    // M5000 becomes the device state: the test later sees it at 1 while data flow and at 0 after
    // the adapter stops.
    online->setText(1, QStringLiteral("M5000"));

    eiptest::saveShot(editor, "road-editor");
    window.tree->resize(300, 500);
    eiptest::saveShot(window.tree, "road-project-tree");
    // Saved after the last edit, since the reopened project at the end is read from this folder.
    ASSERT_TRUE(project->saveProject());
    EXPECT_TRUE(QFileInfo::exists(project->folder + "/PLC_0/plugins/EthernetIP_Master/Ferrule.xml"))
        << qPrintable(project->folder);

    // The master's node menu "Download" walks the configuration rows to the PLC's simulated
    // instance: the EIPSCAN row shows OK and the PLC stores the section the plug-in built.
    installOnlineDialogs();
    const int instancePort = SimProcessManager::instance()->acquireInstancePort(plc->name, plc->type);
    ASSERT_GT(instancePort, 0);
    // The link is a bare pointer, so the old one is deleted before it is replaced by a link to the
    // simulated instance's port.
    delete plc->link;
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), instancePort);
    {
        std::unique_ptr<QMenu> nodeMenu(plc->createPluginNodeMenu(frame));
        ASSERT_NE(nodeMenu, nullptr);
        QAction *download = actionNamed(nodeMenu->actions(), QStringLiteral("Download"));
        ASSERT_NE(download, nullptr);
        // Created before trigger(), because the download dialog runs inside that call.
        DownloadDriver walk;
        download->trigger();
        ASSERT_EQ(walk.dialogs, 1);
        EXPECT_FALSE(walk.timedOut) << walk.report();
        EXPECT_EQ(walk.status(plc->name, QStringLiteral("Stop PLC")).toStdString(), "OK") << walk.report();
        EXPECT_EQ(walk.status(plc->name, frame).toStdString(), "OK") << walk.report();
        EXPECT_EQ(walk.status(plc->name, QStringLiteral("Program")).toStdString(), "-") << "configuration rows only\n"
                                                                                      << walk.report();
        const QByteArray sent = frame->downloadBuffer();
        ASSERT_TRUE(sent.contains("a=\"127.0.0.1\"")) << sent.constData();
        QByteArray stored;
        // Reads the section back from the PLC, so the comparison covers what was stored and not
        // merely what was sent.
        ASSERT_EQ(plc->link->uploadFile(QStringLiteral("EIPSCAN"), stored, plc->readPasswordCache), 0);
        EXPECT_EQ(stored, sent);
    }

    LoopbackCapture capture;
    // Started before the simulation, because the Forward Open is sent soon after it. A false
    // result only drops the second opinion below; the test goes on.
    const bool capturing = capture.start(adapter.tcpPort);

    // Build and start the simulation: the download walk sends "EIPSCAN" and the scanner opens the adapter.
    QStringList build;
    BuildMessageCapture buildMessages(&build, nullptr);
    ModalAnswerer answerer;
    QString error;
    // The failure text joins the error, the texts of answered dialogs and the build messages,
    // since a start can fail at any of these.
    ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts + build).join("\n").toStdString();
    ASSERT_TRUE(plc->online);

    const QByteArray open = adapter.waitLine("FO", 20000);
    ASSERT_FALSE(open.isEmpty()) << "no Forward Open reached the adapter";
    const QList<QByteArray> fo = open.split(' ');
    ASSERT_EQ(fo.size(), 8) << open.constData();
    // Sizes count the sequence count and, O->T, the run/idle header.
    EXPECT_EQ(fo.at(2).toInt() & 0x1FF, 2 + 4 + 4) << "O->T: two INT";
    // There is no run/idle header in this direction: 2 for the sequence count plus 2 + 2 + 4 of
    // data gives 10. O->T also comes to 10, as 2 + 4 + 4, which is why tshark's line below reads
    // "10,10".
    EXPECT_EQ(fo.at(3).toInt() & 0x1FF, 2 + 8) << "T->O: INT, INT, DINT";
    // Eight bytes, the four words tshark reports as the path size. The 96 and 64 in it are the
    // connection points 0x96 and 0x64 of tshark's line.
    EXPECT_EQ(fo.at(5), "200424972c962c64");
    EXPECT_EQ(fo.at(6), "10000");
    EXPECT_EQ(fo.at(7), "10000");
    if (capturing)
        EXPECT_EQ(capture.forwardOpen(), "10000;10000;10,10;0x96,0x64;4") << "as tshark's ENIP and CIP dissectors read it";
    else
        std::cout << "[ NOTE     ] no capture on loopback here: the Forward Open is checked by the adapter alone\n";

    // The words the test writes reach the adapter's O->T data; its T->O data reach the inputs.
    const PLC_VAR_PTR sentinel = variable(plc, nextWord(dint, 2));
    // The sentinel is the first word after the DINT: for "D7..D8" it is D9. It must still hold
    // 0x5A5A when the inputs have arrived, which shows that the scanner writes no further than its
    // eight bytes.
    forceWord(plc, sentinel->name(), 0x5A5A);
    forceWord(plc, firstWord(rows.at(0).second), 0x1122);
    forceWord(plc, firstWord(rows.at(1).second), 0x3344);
    QByteArrayList seen;
    // The two words are forced one after the other, so frames with only the first may arrive
    // before the right one. The loop reads on until a frame ends in 22 11 44 33, the words 0x1122
    // and 0x3344 with the low byte first, for at most 100 waits of 200 ms.
    for (int i = 0; i < 100 && !(seen.size() && seen.last().endsWith("22114433")); ++i) {
        const QByteArray line = adapter.waitLine("OT", 200);
        if (!line.isEmpty())
            seen.append(line);
    }
    EXPECT_TRUE(!seen.isEmpty() && seen.last().endsWith("22114433")) << seen.join(" | ").constData();

    QList<PLC_VAR_PTR> inputs{variable(plc, firstWord(rows.at(2).second)), variable(plc, firstWord(rows.at(3).second)),
                              variable(plc, firstWord(dint)), variable(plc, nextWord(dint)), sentinel};
    const PLC_VAR_PTR state = variable(plc, QStringLiteral("M5000"));
    // This vector owns the frames, while window.open holds bare pointers to them, so that list has
    // to be cleared before the vector is destroyed.
    std::vector<std::unique_ptr<WatchFrame>> watches;
    for (const PLC_VAR_PTR &var : inputs + QList<PLC_VAR_PTR>{state})
        watches.push_back(std::make_unique<WatchFrame>(plc, var));
    for (const auto &w : watches)
        window.open.append(w.get());
    auto values = [&] {
        QList<int> v;
        for (const PLC_VAR_PTR &var : inputs)
            v.append(valueOf(var));
        return v;
    };
    // The DINT's low word is at its first address: the bytes 05 06 07 08 give 0x0605 and then
    // 0x0807. The last value is the untouched sentinel. Waiting for the whole list at once avoids
    // judging a half-updated set.
    EXPECT_TRUE(waitUntil([&] { return values() == QList<int>({0x0201, 0x0403, 0x0605, 0x0807, 0x5A5A}); }))
        << "inputs " << ::testing::PrintToString(values());
    EXPECT_TRUE(waitUntil([&] { return valueOf(state) == 1; })) << "device state " << valueOf(state);

    // The adapter stops answering: the device state falls to 0.
    adapter.stop();
    EXPECT_TRUE(waitUntil([&] { return valueOf(state) == 0; })) << "device state " << valueOf(state);
    window.open.clear();
    plc->onPLCCloseConnest(false);

    // Reopened, the project has its bus again: the same section goes to the PLC.
    const QByteArray section = frame->downloadBuffer();
    ASSERT_TRUE(section.contains("a=\"127.0.0.1\"")) << section.constData();
    auto reopened = newProject();
    {
        // Answers any box that opening the project may show, which would otherwise block the test.
        ModalAnswerer quiet;
        ASSERT_TRUE(reopened->openProject(project->folder));
    }
    PLC_Project *again = reopened->findPlc(QStringLiteral("PLC_0"));
    ASSERT_NE(again, nullptr);
    auto *restored = qobject_cast<PluginFramebase *>(
        again->findFrameByFullPath(QStringLiteral("PLC_0/plugins/EthernetIP_Master/EthernetIP_Master")));
    ASSERT_NE(restored, nullptr);
    // The reopened frame has not been through a download, so its section is built here before the
    // buffer is read.
    EXPECT_GT(restored->prepareDownloadData(), 0);
    EXPECT_EQ(restored->downloadBuffer(), section);
}

// The assistant's road: an EDS imported and a device added through the plug-in frame, its variables in
// "EtherNetIP_var" and its addresses bound; a refused write changes neither the bus nor the tab; the simulated
// PLC's scanner then exchanges the adapter's data through the addresses the write gave.
TEST_F(EipRoad, TheAssistantsWriteReachesTheTabAndTheScanner)
{
    ScannerSite site;
    ASSERT_TRUE(site.start());
    // These registrations outlive the project and are undone by hand at the end of the test.
    installVariableFrames();
    registerPluginFrameAiCommands();
    registerLadderEditor();
    PLC_Project *plc = addPlc(*project, QStringLiteral("PLC_0"));
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc));
    ASSERT_TRUE(plc->addPluginFrameByKey(QStringLiteral("EthernetIP_Master")));
    auto *frame = qobject_cast<PluginFramebase *>(
        plc->findFrameByFullPath(QStringLiteral("PLC_0/plugins/EthernetIP_Master/EthernetIP_Master")));
    ASSERT_NE(frame, nullptr);
    const AiFrameWriteResult imported = frame->aiImportEds(QStringLiteral(FERRULE_FIXTURES "/adapter.eds"), AiFrameContext());
    // The error code and message go into the failure text, because ok alone would not tell why a
    // request was refused.
    ASSERT_TRUE(imported.ok) << qPrintable(imported.errorCode + ": " + imported.message);
    EXPECT_EQ(imported.data.value("operation").toString(), "import_eds");
    EXPECT_EQ(imported.data.value("imported").toObject().value("catalog_name").toString(), "Adapter");

    // The device is chosen by the catalog name that the import returned. Mapping addresses are
    // left to the plug-in, so the test has to read them back, while the device state gets a fixed
    // bit.
    const AiFrameWriteResult added = frame->aiWriteContent(
        R"({"schema_version":1,"op":"add_element","element":{"catalog_name":"Adapter","name":"IO1",)"
        R"("general":{"ip":"127.0.0.1"},"io_mapping":{"auto":true},"device_state":{"address":"M5000"}}})",
        AiFrameContext());
    ASSERT_TRUE(added.ok) << qPrintable(added.errorCode + ": " + added.message);
    EXPECT_EQ(added.data.value("tab").toString(), "EtherNetIP_var");

    AiFrameContext whole;
    whole.fullContent = true;
    const AiFrameReadResult read = frame->aiReadContent(1, 0, whole);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.contentKind, "application/vnd.tessor.eip-ai+json;schema=1");
    // If the list were empty, at(0) would give an undefined value and toObject an empty object, so
    // the expectation below would fail without a crash.
    const QJsonObject device =
        QJsonDocument::fromJson(read.content.toUtf8()).object().value("elements").toArray().at(0).toObject();
    EXPECT_EQ(device.value("element_id").toString(), "device:0");
    const QJsonArray mapping = device.value("io_mapping").toObject().value("rows").toArray();
    ASSERT_FALSE(mapping.isEmpty());

    Var_formForm *users = findUserVarForm(plc);
    ASSERT_NE(users, nullptr);
    const QJsonArray tab = users->exportTabVarManifest("EtherNetIP_var");
    ASSERT_EQ(tab.size(), mapping.size() + 1) << "one row per mapping row and the device state";
    // The tab keeps the order of the mapping rows, so both are compared by index. The comment is
    // the row's help text or, without one, a made-up text: a variable In1 would give "EIP IO1
    // In1".
    for (int i = 0; i < mapping.size(); ++i) {
        const QJsonObject row = mapping.at(i).toObject();
        const QString help = row.value("help").toString();
        EXPECT_EQ(tab.at(i).toObject().value("at").toString(), normalizeVarAddress(row.value("address").toString()));
        EXPECT_EQ(tab.at(i).toObject().value("comment").toString(),
                  help.isEmpty() ? "EIP IO1 " + row.value("variable").toString() : help);
    }
    EXPECT_EQ(tab.last().toObject().value("name").toString(), "IO1_DeviceState");
    EXPECT_EQ(tab.last().toObject().value("at").toString(), "M5000");
    // The PLC's map service is asked as a third witness beside the read answer and the tab. Only
    // bindings under this bus's id are counted, and again there is one more than mapping rows, for
    // the device state.
    QStringList bound;
    for (const FieldbusMapAllocatedBinding &b : plc->mapService()->bindings())
        if (b.pluginId == QLatin1String("Ethernetip 0"))
            bound.append(b.bindingKey + "=" + b.address);
    EXPECT_EQ(bound.size(), mapping.size() + 1) << qPrintable(bound.join(", "));
    EXPECT_TRUE(bound.contains("deviceState=M5000")) << qPrintable(bound.join(", "));

    // The same name in other letters is refused; the bus and the tab stay byte for byte.
    Fieldbusplugins *plugin = frame->plugin();
    FieldbusAiCheckpoint before, after;
    // The checkpoint is the bus's whole state as bytes; this one is the measure for both failed
    // writes below.
    ASSERT_TRUE(plugin->aiSaveCheckpoint(frame->configWidget(), &before).ok);
    const QJsonArray tabBefore = users->exportTabVarManifest("EtherNetIP_var");
    // The IP address differs from the first device's, so the name is what collides.
    const AiFrameWriteResult refused = frame->aiWriteContent(
        R"({"schema_version":1,"op":"add_element","element":{"catalog_name":"Adapter","name":"io1","general":{"ip":"127.0.0.2"}}})",
        AiFrameContext());
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.errorCode, "element_exists");
    ASSERT_TRUE(plugin->aiSaveCheckpoint(frame->configWidget(), &after).ok);
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(users->exportTabVarManifest("EtherNetIP_var"), tabBefore);

    // A write the bus takes but whose variables cannot be bound is undone: the checkpoint of one device is
    // committed over the two the write left, and the bus and the tab are back byte for byte.
    ASSERT_TRUE(users->aiWriteUserVarRows(QJsonArray{QJsonObject{{"name", "IO2_DeviceState"}, {"type", "BOOL"}}},
                                          "Other", true, true, "Write")
                    .ok);
    // The row just written to the tab "Other" already uses IO2_DeviceState, the name this write
    // would give its device state, as the first write gave IO1_DeviceState. The clash therefore
    // shows only when the variables are bound.
    const AiFrameWriteResult undone = frame->aiWriteContent(
        R"({"schema_version":1,"op":"add_element","element":{"catalog_name":"Adapter","name":"IO2",)"
        R"("general":{"ip":"127.0.0.3"},"device_state":{"address":"M5001"}}})",
        AiFrameContext());
    EXPECT_FALSE(undone.ok);
    EXPECT_EQ(undone.errorCode, "duplicate_var_name") << qPrintable(undone.message);
    ASSERT_TRUE(plugin->aiSaveCheckpoint(frame->configWidget(), &after).ok);
    // Compared with the checkpoint taken before the first refusal, so neither failed write may
    // have left a trace.
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(users->exportTabVarManifest("EtherNetIP_var"), tabBefore);

    // The build and simulation send the section; the scanner opens the adapter the assistant named.
    QHash<QString, QString> addressOf;
    // Looks addresses up by binding key, since the plug-in chose them and the test cannot know
    // them beforehand.
    for (const QJsonValue &row : mapping)
        addressOf.insert(row.toObject().value("binding_key").toString(), row.toObject().value("address").toString());
    {
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts).join("\n").toStdString();
    }
    EXPECT_TRUE(frame->downloadBuffer().contains("a=\"127.0.0.1\"")) << frame->downloadBuffer().constData();
    // Only the arrival counts here; the request's contents are checked in the first test.
    ASSERT_FALSE(site.adapter.waitLine("FO", 20000).isEmpty()) << "no Forward Open reached the adapter";
    const PLC_VAR_PTR input = variable(plc, firstWord(addressOf.value("0:I:0")));
    WatchFrame watch(plc, input);
    // The list holds a bare pointer to a local object, so it is cleared below before the frame
    // goes out of scope.
    window.open.append(&watch);
    EXPECT_TRUE(waitUntil([&] { return valueOf(input) == 0x0201; })) << "first input " << valueOf(input);
    forceWord(plc, firstWord(addressOf.value("0:O:0")), 0x1122);
    QByteArrayList seen;
    // Only the first output word is forced and the second stays 0, so the data end in 22 11 00 00.
    for (int i = 0; i < 100 && !(seen.size() && seen.last().endsWith("22110000")); ++i) {
        const QByteArray line = site.adapter.waitLine("OT", 200);
        if (!line.isEmpty())
            seen.append(line);
    }
    EXPECT_TRUE(!seen.isEmpty() && seen.last().endsWith("22110000")) << seen.join(" | ").constData();
    window.open.clear();
    plc->onPLCCloseConnest(false);

    // The project is destroyed while the commands and frames it may use are still registered; only
    // then are they withdrawn, in the reverse order of their installation.
    project.reset();
    unregisterPluginFrameAiCommands();
    uninstallVariableFrames();
}

} // namespace
