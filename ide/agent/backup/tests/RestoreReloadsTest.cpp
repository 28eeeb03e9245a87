#include <agent/backup/ProjectArchiveRestore.h>
#include <agent/backup/SessionSnapshot.h>
#include <agent/tools/tests/ProjectToolsFixture.h>

#include <app/FolderArchive.h>
#include <foundation/files/tests/FolderFiles.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <ladder/cells/userFunInfo.h>
#include <project/FBVarMonitorForm.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/PluginFramebase.h>
#include <project/ProjectTree.h>
#include <project/SubsManager.h>
#include <project/tests/TestBusPlugin.h>
#include <plcmodel/PLC_TypeKind.h>
#include <variables/frames/VarMonitor.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// The main window as far as the restore sees it: the tabs it shows, in
// order, and the current one.
class ShowingHost : public RecordingHost
{
public:
    void activateFrame(Framebase *frame, const QString &text = QString()) override
    {
        RecordingHost::activateFrame(frame, text);
        if (!shown.contains(frame))
            shown.append(frame);
    }
    void closeFrame(Framebase *frame) override
    {
        RecordingHost::closeFrame(frame);
        shown.removeAll(frame);
    }
    QList<Framebase *> openFrames() const override { return shown; }

    QList<Framebase *> shown;
};

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// A snapshot taken, the project changed, and the snapshot put back: what
// lives beside the program blocks follows the restored files.
class RestoreReloads : public ProjectToolsFixture
{
protected:
    void SetUp() override
    {
        ProjectToolsFixture::SetUp();
        project->mainWindow = &host;
        tree = std::make_unique<ProjectTree>(project.get());
        QDir().mkpath(temp.filePath("backups"));
        archive = temp.filePath("backups/b1.prj.data");
    }
    void TearDown() override
    {
        tree.reset();
        ProjectToolsFixture::TearDown();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void snapshot()
    {
        tree->rebuild();
        ASSERT_TRUE(snapshotToArchive(project.get(), archive));
    }
    void restore()
    {
        QString text;
        QString code;
        ASSERT_TRUE(ProjectArchiveRestore(project.get()).restoreWholeProjectFromArchiveFile(archive, &text, &code, false))
            << qPrintable(code + ": " + text);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A file of a plain project's archive changed in place.
    void editArchivedFile(const QString &path, const std::function<void(QByteArray &)> &edit)
    {
        QTemporaryDir unpacked;
        ASSERT_TRUE(extractAndClean(archive, unpacked.path(), QString()));
        QByteArray bytes = fileBytes(unpacked.filePath(path));
        edit(bytes);
        QFile file(unpacked.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        ASSERT_TRUE(compressDirectory(unpacked.path(), archive, QString(), QString()));
    }
    HmiScreenEditor *screen(HmiManagerFrame *frame, const QString &id, const QString &kind)
    {
        bool created = false;
        return frame->ensureScreenEditor(id, &created, kind);
    }
    HmiDevice *addHmiDevice(const QString &name)
    {
        auto *device = new HmiDevice(project.get(), name, "QH700", "QH707", 0x707);
        project->appendHmiDevice(device);
        return device;
    }

    ShowingHost host;
    std::unique_ptr<ProjectTree> tree;
    QString archive;
};

// The HMI frames read their folders again on the plain and on the protected
// road: screens and templates come back in their tree groups, their shown
// editors are shown again with the current tab kept, and HMI devices added
// or removed since the snapshot follow the project file.
TEST_F(RestoreReloads, ScreensTemplatesTheirEditorsAndHmiDevicesComeBack)
{
    for (const char *password : {"", "s3cret-pass"}) {
        SCOPED_TRACE(password);
        project->password = password;
        hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
        for (const QString &id : hmi->screenIds())
            hmi->deleteScreen(id);
        host.activateFrame(screen(hmi, "Home", "page"));
        host.activateFrame(screen(hmi, "Frame", "template"));
        ASSERT_NE(screen(hmi, "Popup", "popup"), nullptr);
        host.activateFrame(screen(deviceHmi, "Start", "page"));
        deviceHmi->hmiDevice()->label = "Line 1";
        if (!project->findHmiDevice("HMI_3"))
            addHmiDevice("HMI_3");
        snapshot();

        // The turn: a dialog deleted, a screen added and shown, a device added, one removed, a label changed.
        hmi->deleteScreen("Popup");
        host.activateFrame(screen(hmi, "Later", "page"));
        host.activateFrame(hmi->openEditors().value("Frame"));
        addHmiDevice("HMI_2");
        project->removeHmiDevice(project->findHmiDevice("HMI_3"));
        deviceHmi->hmiDevice()->label = "Changed";
        tree->rebuild();
        restore();

        EXPECT_EQ(hmi->screenIds(), QStringList({"Home", "Frame", "Popup"}));
        EXPECT_EQ(hmi->screenDocument("Frame").kind, "template");
        EXPECT_EQ(hmi->screenDocument("Popup").kind, "popup");
        ASSERT_TRUE(hmi->screenTreeItem("Frame") && hmi->screenTreeItem("Popup"));
        EXPECT_EQ(hmi->screenTreeItem("Frame")->parent(), hmi->groupItem("template"));
        EXPECT_EQ(hmi->screenTreeItem("Popup")->parent(), hmi->groupItem("popup"));
        EXPECT_EQ(hmi->screenTreeItem("Home")->parent(), hmi->groupItem("page"));
        EXPECT_NE(hmi->screenTreeItem("Home")->treeWidget(), nullptr);
        HmiScreenEditor *home = hmi->openEditors().value("Home");
        HmiScreenEditor *frame = hmi->openEditors().value("Frame");
        ASSERT_TRUE(home && frame);
        EXPECT_FALSE(hmi->openEditors().contains("Later"));
        EXPECT_TRUE(host.shown.contains(home));
        EXPECT_TRUE(host.shown.contains(frame));
        EXPECT_FALSE(host.shown.contains(hmi->openEditors().value("Popup")));
        EXPECT_EQ(host.current, frame);
        EXPECT_EQ(project->findFrameByFullPath(frame->fullPath(true)), frame);

        EXPECT_EQ(project->findHmiDevice("HMI_2"), nullptr);
        HmiDevice *back = project->findHmiDevice("HMI_3");
        ASSERT_NE(back, nullptr);
        EXPECT_NE(back->treeItem, nullptr);
        EXPECT_EQ(project->hmiDevices.size(), 2u);
        EXPECT_EQ(deviceHmi->hmiDevice()->label, "Line 1");
        EXPECT_EQ(deviceHmi->screenIds(), QStringList({"Start"}));
        EXPECT_TRUE(host.shown.contains(deviceHmi->openEditors().value("Start")));
        // A protected project keeps only its encrypted archive in its folder.
        EXPECT_EQ(QFileInfo::exists(project->folder + "PLC_0/HMI/index.json"), QString(password).isEmpty());
        EXPECT_EQ(tree->topLevelItem(0)->toolTip(0), project->folder);
    }
}

// The protected road reads the HMI from a private copy that the restore
// removes: afterwards the store names the project's own folder as its source.
TEST_F(RestoreReloads, AfterAProtectedRestoreTheHmiStoreNamesTheProjectFolder)
{
    project->password = "s3cret-pass";
    hmi = qobject_cast<HmiManagerFrame *>(plc->hmiFrame());
    ASSERT_NE(screen(hmi, "Home", "page"), nullptr);
    snapshot();
    restore();
    const QString source = hmi->store.sourceFolder;
    EXPECT_TRUE(source.startsWith(project->folder)) << qPrintable(source);
    EXPECT_FALSE(source.contains(".qv-restore-")) << qPrintable(source);
    EXPECT_EQ(source, project->folder + hmi->hmiRootDir());
}

// A PLC removed since the snapshot left its folder behind; the backup's
// folder takes its place and the PLC is back with its data sharing station.
TEST_F(RestoreReloads, APlcRemovedSinceTheSnapshotComesBackOverItsOldFolder)
{
    PLC_Project *second = addPlc(*project, "PLC_1");
    AiTextBlock::addTo(second->getFBs(), second, project.get(), "Lift", "st", "FUNCTION_BLOCK Lift\nEND_FUNCTION_BLOCK");
    project->refreshPeerExchangeStations();
    PeerExchangeConfig sharing = project->peerExchange();
    ASSERT_EQ(sharing.stations.size(), 2);
    sharing.stations[1].stationId = 7;
    project->setPeerExchangeConfig(sharing);
    snapshot();
    project->removePlc(second);
    project->refreshPeerExchangeStations();
    ASSERT_TRUE(QFileInfo(project->folder + "PLC_1").isDir());
    restore();
    PLC_Project *back = project->findPlc("PLC_1");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->getFBs()->findBlockByPath("PLC_1/FB/Lift"), nullptr);
    // Its data sharing station is read once the PLC is there again.
    ASSERT_EQ(project->peerExchange().stations.size(), 2);
    EXPECT_EQ(project->peerExchange().stations.at(1).plc, "PLC_1");
    EXPECT_EQ(project->peerExchange().stations.at(1).stationId, 7);
}

// An HMI whose restored files cannot be read shows what of them reads (nothing
// without its index), read-only: no edit is made that a save would not write,
// and the restore says so instead of answering success.
TEST_F(RestoreReloads, AnHmiThatCannotBeReadAgainIsShownReadOnlyAndIsReported)
{
    ASSERT_NE(screen(hmi, "Home", "page"), nullptr);
    snapshot();
    editArchivedFile("PLC_0/HMI/index.json", [](QByteArray &bytes) { bytes = "{ broken"; });
    ASSERT_NE(screen(hmi, "Later", "page"), nullptr);

    QString text;
    QString code;
    EXPECT_FALSE(ProjectArchiveRestore(project.get()).restoreWholeProjectFromArchiveFile(archive, &text, &code, false));
    EXPECT_EQ(code, "restore_partial");
    EXPECT_TRUE(text.contains("the HMI of PLC_0 could not be read again")) << qPrintable(text);
    EXPECT_EQ(hmi->screenIds(), QStringList());
    EXPECT_TRUE(hmi->readOnlyText().contains("index.json")) << qPrintable(hmi->readOnlyText());
}

// The fieldbus plug-in frames follow their "plugin_frame" elements, also
// when the tag is spelled in other letter case and the key comes from the
// frame's path, and a frame the backup did not have closes; the data
// sharing settings come back with them.
TEST_F(RestoreReloads, PluginFramesAndDataSharingSettingsFollowTheProjectFile)
{
    TestBusPlugin plugin;
    ASSERT_TRUE(FieldbusPluginManager::instance().registerPlugin(&plugin));
    struct Case
    {
        const char *name;
        bool inBackup;
        std::function<void(QByteArray &)> edit;
    };
    const QList<Case> cases{
        {"as saved", true, {}},
        {"the tag in other case, the key from the path", true,
         [](QByteArray &xml) {
             xml.replace("<plugin_frame", "<Plugin_Frame");
             xml.replace("</plugin_frame>", "</Plugin_Frame>");
             xml.replace("pluginName=\"K\"", "pluginName=\"\"");
         }},
        {"a frame made after the snapshot", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (Framebase *frame : plc->frames())
            if (qobject_cast<PluginFramebase *>(frame))
                plc->removePluginFrame(frame);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.inBackup) {
            ASSERT_NE(plc->createPluginFrame("K"), nullptr);
        }
        PeerExchangeConfig sharing;
        sharing.enabled = true;
        sharing.udpPort = 55200;
        project->setPeerExchangeConfig(sharing);
        snapshot();
        if (c.edit)
            editArchivedFile("PRJ/Project.xml", c.edit);

        Framebase *later = nullptr;
        if (c.inBackup) {
            for (Framebase *frame : plc->frames())
                if (qobject_cast<PluginFramebase *>(frame))
                    plc->removePluginFrame(frame);
        } else {
            later = plc->createPluginFrame("K");
            host.activateFrame(later);
        }
        sharing.enabled = false;
        sharing.udpPort = 60000;
        project->setPeerExchangeConfig(sharing);
        plugin.opened.clear();
        restore();

        auto *frame = qobject_cast<PluginFramebase *>(project->findFrameByFullPath("PLC_0/plugins/K/K"));
        EXPECT_EQ(frame != nullptr, c.inBackup);
        EXPECT_EQ(plugin.opened, c.inBackup ? "bus settings" : "");
        if (later) {
            EXPECT_TRUE(host.closed.contains(later));
        }
        EXPECT_TRUE(project->peerExchange().enabled);
        EXPECT_EQ(project->peerExchange().udpPort, 55200);
        ASSERT_EQ(project->peerExchange().stations.size(), 1);
        EXPECT_EQ(project->peerExchange().stations.at(0).plc, "PLC_0");
    }
    for (Framebase *frame : plc->frames())
        if (qobject_cast<PluginFramebase *>(frame))
            plc->removePluginFrame(frame);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FieldbusPluginManager::instance().unregisterPlugin("K");
}

// A backup taken while the variable monitor had no element of its own gives back an empty monitor.
TEST_F(RestoreReloads, AMonitorWithoutItsElementInTheBackupIsEmptied)
{
    Framebase *monitor = plc->findSimpleFrame("Var monitor");
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->inherits("VarMonitor"));
    snapshot();
    editArchivedFile("PRJ/Project.xml", [](QByteArray &xml) {
        QString text = QString::fromUtf8(xml);
        const QRegularExpression element(R"(<workspace_frame name="PLC_0/Var monitor"(/>|>[\s\S]*?</workspace_frame>))");
        ASSERT_TRUE(text.contains(element)) << text.toStdString();
        text.remove(element);
        xml = text.toUtf8();
    });
    auto d10 = std::make_shared<PLC_Var>(plc, QStringLiteral("SPEED"), PLC_DataType(PLC_TypeKind::Int));
    d10->setAddress(QStringLiteral("D10"));
    ASSERT_EQ(qobject_cast<VarMonitor *>(monitor)->addToMonitor({d10}, false), 1);
    const auto saved = [monitor] {
        QDomDocument document;
        QDomElement element = document.createElement(QStringLiteral("workspace_frame"));
        document.appendChild(element);
        monitor->save(&document, &element);
        return document.toString(-1);
    };
    ASSERT_TRUE(saved().contains("<row>")) << saved().toStdString();
    restore();
    EXPECT_FALSE(saved().contains("<row>")) << saved().toStdString();
}

// A function-block monitor whose block the restore removed closes; one
// whose block is still there stays under the Var monitor node.
TEST_F(RestoreReloads, AMonitorOfABlockThatIsGoneCloses)
{
    snapshot();
    addTextBlock(plc->getFBs(), "Pump", "st", "FUNCTION_BLOCK Pump\nEND_FUNCTION_BLOCK");
    tree->rebuild();
    auto monitorOf = [this](const QString &name, const QString &block) {
        FBVarMonitorForm *monitor = plc->fbMonitorFrame(name);
        auto site = std::make_shared<userFunInfo>();
        site->funpath = block;
        site->instname = name;
        // Nothing is built, so no call path resolves; the monitor still names its block.
        monitor->openCallPath(site);
        host.activateFrame(monitor);
        return monitor;
    };
    QPointer<FBVarMonitorForm> pump = monitorOf("Pump_1", "PLC_0/FB/Pump");
    QPointer<FBVarMonitorForm> motorMonitor = monitorOf("Motor_1", "PLC_0/FB/Motor");
    ASSERT_NE(ProjectTree::findItemOfFrame(tree.get(), pump), nullptr);

    restore();
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/Pump"), nullptr);
    EXPECT_TRUE(pump.isNull());
    EXPECT_EQ(plc->findSimpleFrame("Pump_1"), nullptr);
    ASSERT_FALSE(motorMonitor.isNull());
    EXPECT_EQ(plc->findSimpleFrame("Motor_1"), motorMonitor.data());
    EXPECT_TRUE(host.shown.contains(motorMonitor.data()));
    EXPECT_NE(ProjectTree::findItemOfFrame(tree.get(), motorMonitor), nullptr);
}

// An HMI that turns read-only while the project is open, by a restore whose files it cannot read (its index,
// or one screen file, damaged in the backup): the save after it keeps every file of that HMI as the restore
// put it there, and so does the one after that.
TEST_F(RestoreReloads, AnHmiThatTurnedReadOnlyAtARestoreKeepsItsFilesThroughTheNextSaves)
{
    const struct
    {
        const char *name;
        const char *file;
    } damages[] = {{"its index", "PLC_0/HMI/index.json"}, {"a screen file", "PLC_0/HMI/screens/Home.json"}};
    for (const auto &damage : damages) {
        SCOPED_TRACE(damage.name);
        for (const QString &id : hmi->screenIds())
            hmi->deleteScreen(id);
        ASSERT_NE(screen(hmi, "Home", "page"), nullptr);
        ASSERT_NE(screen(hmi, "Other", "page"), nullptr);
        ASSERT_TRUE(project->saveProject());
        snapshot();
        editArchivedFile(damage.file, [](QByteArray &bytes) { bytes = bytes.left(bytes.size() / 2); });
        ASSERT_NE(screen(hmi, "Later", "page"), nullptr);

        QString text;
        QString code;
        EXPECT_FALSE(ProjectArchiveRestore(project.get()).restoreWholeProjectFromArchiveFile(archive, &text, &code, false));
        EXPECT_EQ(code, "restore_partial");
        ASSERT_FALSE(hmi->readOnlyText().isEmpty());
        const QString folder = project->folder + QStringLiteral("PLC_0/HMI");
        const std::map<QString, QByteArray> restored = folderFiles(folder);
        ASSERT_GE(restored.size(), 3u);
        for (int save = 0; save < 2; ++save) {
            ASSERT_TRUE(project->saveProject()) << save;
            EXPECT_EQ(folderFiles(folder), restored) << "after save " << save;
        }
        // Read again whole, it is the project's own once more: the next round's saves write it.
        ASSERT_TRUE(QDir(folder).removeRecursively());
        ASSERT_TRUE(hmi->loadProject(project->folder, &text)) << qPrintable(text);
        ASSERT_NE(screen(hmi, "Fresh", "page"), nullptr);
        ASSERT_TRUE(project->saveProject());
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/screens/Fresh.json")));
    }
}

// Each block comes back as the snapshot holds it, whether it was changed and saved since, changed in its editor
// only (its files on disk are still the snapshot's), or left alone; with its editor built and with it put off.
TEST_F(RestoreReloads, EachBlockComesBackAsTheSnapshotHoldsItSavedOrNot)
{
    SubsManager *fbs = plc->getFBs();
    const QStringList names{"Saved", "Unsaved", "Untouched", "PutOff"};
    for (const QString &name : names) {
        ProgramEditorFrame *block = addBlock(fbs, name, 1);
        ASSERT_TRUE(block);
        block->setProgramLines({"FUNCTION_BLOCK " + name, "(* as snapshotted *)", "END_FUNCTION_BLOCK"});
    }
    ASSERT_TRUE(project->saveProject());
    // Read again from its files: its editor is put off until it is asked for.
    ProgramEditorFrame *putOff = fbs->findBlockByPath(fbs->pathPrefix() + "/PutOff");
    ASSERT_TRUE(putOff && putOff->loadFromFile(project->folder));
    snapshot();
    const auto text = [fbs](const QString &name) {
        ProgramEditorFrame *block = fbs->findBlockByPath(fbs->pathPrefix() + "/" + name);
        return block && block->editor() ? block->editor()->fullSourceText() : QString("(no block)");
    };
    const auto edit = [fbs](const QString &name) {
        fbs->findBlockByPath(fbs->pathPrefix() + "/" + name)
            ->setProgramLines({"FUNCTION_BLOCK " + name, "(* changed since *)", "END_FUNCTION_BLOCK"});
    };
    edit("Saved");
    ASSERT_TRUE(project->saveProject());
    edit("Unsaved");
    ASSERT_EQ(text("Unsaved"), "FUNCTION_BLOCK Unsaved\n(* changed since *)\nEND_FUNCTION_BLOCK");

    restore();
    for (const QString &name : names)
        EXPECT_EQ(text(name), "FUNCTION_BLOCK " + name + "\n(* as snapshotted *)\nEND_FUNCTION_BLOCK") << name.toStdString();
    // The next save writes what the snapshot held.
    ASSERT_TRUE(project->saveProject());
    for (const QString &name : {QString("Saved"), QString("Unsaved")})
        EXPECT_TRUE(fileBytes(project->folder + "PLC_0/FB/" + name + ".st").contains("(* as snapshotted *)")) << name.toStdString();
}
