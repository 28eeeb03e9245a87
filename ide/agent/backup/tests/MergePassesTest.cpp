/*
 * Applies lists of tree differences to an open project and checks that its PLC, folders, shadows
 * and Modbus frames follow a backup's project file. The fixture tests save the project, load the
 * saved XML and edit it to stand for the backup. They then give it to TreeMergePasses together
 * with operations that pair an entry key with a change. Results are read from the live objects and
 * from failures(). The last test only classifies paths and needs no project.
 */
#include <agent/backup/ProjectXmlReloads.h>
#include <agent/backup/TreeMergePasses.h>
#include <agent/backup/TreePathMerge.h>
#include <agent/backup/tests/BackupFixture.h>

#include <project/ModbusNodeManager.h>
#include <project/PLC_Project.h>
#include <project/ShadowManager.h>
#include <project/SubsManager.h>

#include <QDomDocument>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The array keeps the order of the pairs, which the folder test relies on to hand over operations
// in an awkward order.
QJsonArray operations(const QList<QPair<QString, QString>> &entries)
{
    QJsonArray list;
    for (const auto &[entry, change] : entries)
        list.append(QJsonObject{{"entry", entry}, {"change", change}});
    return list;
}

} // namespace

class MergePasses : public BackupFixture
{
protected:
    // The project file as saved now, to be edited as the backup's.
    QDomDocument savedDocument()
    {
        // EXPECT is used because the ASSERT macros need a function that returns void; a failed
        // save is reported and the test goes on.
        EXPECT_TRUE(project->saveProject());
        QDomDocument document;
        QString error;
        EXPECT_TRUE(ProjectXmlReloads::loadProjectXml(project.get(), &document, &error)) << qPrintable(error);
        return document;
    }
    // The element shares its nodes with the document, so an edit made through it changes the
    // document that the passes receive.
    QDomElement device(QDomDocument &document) { return ProjectXmlReloads::findDeviceElement(document, "plc_0"); }
    // Reads the path from the first PLC item, so the tree must be built and up to date.
    QString plcKey() { return "plc|path:" + normalizeTreePath(ProjectTree::itemPath(ProjectTree::plcItems(tree.get()).at(0))); }
    QString fbRoot() { return normalizeTreePath(ProjectTree::itemPath(plc->getFBs()->branchItem())); }
};

TEST_F(MergePasses, APlcIsUpdatedInPlaceOrRebuiltByWhatChanged)
{
    struct Case
    {
        const char *name;
        std::function<void(QDomElement &)> edit;
        // True when a new PLC object is expected in place of the old one; the returned set then
        // has one entry, otherwise none.
        bool rebuilt;
        // Whether configuredLink() is expected to be non-null afterwards.
        bool linked;
    };
    auto connect = [](QDomElement &device, const char *text) {
        QDomElement element = device.ownerDocument().createElement("connect");
        element.setAttribute("type", 1);
        element.appendChild(device.ownerDocument().createTextNode(text));
        device.appendChild(element);
    };
    auto child = [](QDomElement &device, const char *tag) {
        QDomElement element = device.ownerDocument().createElement(tag);
        device.appendChild(element);
        return element;
    };
    // The first three edits keep the PLC object; a changed requirePwdForRunStop or mStart replaces
    // it. Only the first case ends with a link.
    const QList<Case> cases{
        {"label, comment and connection only", [&](QDomElement &d) {
             d.setAttribute("label", "Mixer");
             connect(d, "10.0.0.9");
         }, false, true},
        {"a connection to a name that is no IPv4 address leaves no link", [&](QDomElement &d) { connect(d, "plc.local"); },
         false, false},
        {"map settings without start addresses", [&](QDomElement &d) { child(d, "FieldbusMapSettings"); }, false, false},
        {"a changed require-password option", [&](QDomElement &d) {
             child(d, "AccessProtection").setAttribute("requirePwdForRunStop", 1);
         }, true, false},
        {"a changed mStart", [&](QDomElement &d) { child(d, "FieldbusMapSettings").setAttribute("mStart", 6000); }, true,
         false},
    };
    for (const Case &c : cases) {
        // The round before may have replaced the PLC, and plcKey() reads the tree's items.
        tree->rebuild();
        QDomDocument document = savedDocument();
        QDomElement element = device(document);
        // Drops the saved connections so that the case's edit alone decides about the link. The
        // search starts again from the first child each time, because a removed element has no
        // next sibling to go on from.
        for (QDomElement old = element.firstChildElement("connect"); !old.isNull(); old = element.firstChildElement("connect"))
            element.removeChild(old);
        c.edit(element);
        PLC_Project *before = project->findPlc("PLC_0");
        // The PLC's address serves as its identity. Giving the current one means that only the
        // edit can cause a rebuild.
        const QHash<QString, quint64> ids{{"PLC_0", quint64(reinterpret_cast<quintptr>(before))}};
        TreeMergePasses passes(project.get(), document);
        const QSet<QString> added = passes.applyPlcOperations(operations({{plcKey(), "update"}}), ids, true);
        PLC_Project *after = project->findPlc("PLC_0");
        ASSERT_NE(after, nullptr) << c.name;
        // Only the addresses are compared; the old object may no longer exist here and must not be
        // used.
        EXPECT_EQ(after != before, c.rebuilt) << c.name;
        EXPECT_EQ(added.size(), c.rebuilt ? 1 : 0) << c.name;
        EXPECT_EQ(after->configuredLink() != nullptr, c.linked) << c.name;
        EXPECT_TRUE(passes.failures().isEmpty()) << c.name;
        // Later rounds and the fixture need the PLC that exists now. The motor block may have gone
        // with the old one, so its pointer is cleared.
        plc = after;
        motor = nullptr;
    }
    EXPECT_EQ(project->plcs.size(), 1u);
}

TEST_F(MergePasses, FoldersShadowsAndModbusFramesFollowTheBackup)
{
    QDomDocument document = savedDocument();
    const QString root = fbRoot();
    // One object serves all the operations below, so the check of failures() at the end covers
    // every one of them.
    TreeMergePasses passes(project.get(), document);

    // A folder and its sub-folder: created top-down, removed bottom-up with their blocks at any depth.
    passes.applyFolderOperations(operations({{"folder|path:" + root + "/A/B", "new"}, {"folder|path:" + root + "/A", "new"}}));
    EXPECT_TRUE(plc->getFBs()->folderPaths().contains("PLC_0/FB/A/B", Qt::CaseInsensitive))
        << qPrintable(plc->getFBs()->folderPaths().join(','));
    plc->getFBs()->newBlock("Deep", "PLC_0/FB/A/B", 1, QString());
    // The parent is listed first here, while the list above began with the sub-folder. Both orders
    // are the reverse of what works on a folder tree, so the pass has to sort by depth itself.
    passes.applyFolderOperations(operations({{"folder|path:" + root + "/A", "delete"}, {"folder|path:" + root + "/A/B", "delete"}}));
    EXPECT_EQ(plc->getFBs()->findBlockByPath("PLC_0/FB/A/B/Deep"), nullptr);
    EXPECT_FALSE(plc->getFBs()->folderPaths().contains("PLC_0/FB/A", Qt::CaseInsensitive));

    // A shadow of a program the PLC already shadows, in another case, adds nothing.
    ShadowManager *shadows = plc->ensureShadowManager();
    shadows->addShadow("GLOBAL/IRQC/Tick");
    // After "path:" a shadow entry holds a tree path and the program's path, divided by a bar; the
    // tree path of the second entry is empty.
    passes.applyShadowOperations(operations({{"shadow|path:PLC_0/IRQC_SHANDOW/x|global/irqc/TICK", "new"},
                                             {"shadow|path:|GLOBAL/IRQC/Tick", "delete"}}));
    EXPECT_EQ(shadows->shadows().size(), 1);

    // The last frame of the Modbus master takes its manager with it.
    ASSERT_NE(plc->modbusManager(true), nullptr);
    passes.applyModbusFrameOperations(operations({{"frame|path:PLC_0/MB TCP Master", "delete"}}));
    EXPECT_EQ(plc->modbusManager(true), nullptr);
    // A new "MB COM Slave" makes its manager first, then the frame from the backup's settings.
    QDomElement modbus = device(document).firstChildElement("Modbus");
    ASSERT_FALSE(modbus.isNull());
    QDomElement slave = document.createElement("Modbus_Slave");
    slave.appendChild(document.createElement("Modbus_COM_Slave"));
    // The passes object was made from this document earlier. Copies of a QDomDocument share their
    // nodes, so it still sees the elements added here.
    modbus.appendChild(slave);
    passes.applyModbusFrameOperations(operations({{"frame|path:PLC_0/MB COM Slave", "new"}}));
    EXPECT_NE(plc->modbusManager(false), nullptr);
    EXPECT_NE(plc->findSimpleFrame("MB COM Slave"), nullptr);
    EXPECT_TRUE(passes.failures().isEmpty()) << qPrintable(passes.failures().join('\n'));
}

TEST(MergePassPaths, HardwareSubModulesAndModbusFramesAreKnownByTheirLastSegment)
{
    struct Case
    {
        const char *path;
        bool hardware;
        bool modbus;
    };
    // Letter case does not matter for "axis1" or "mb tcp master", but the PLC segment does:
    // "Axis1" and "MB TCP Master" alone are neither kind. A Modbus frame must also stand directly
    // under the PLC, so "PLC_0/x/MB TCP Master" is none. The spelling "Interrupt CONIG" is the one
    // that counts as hardware.
    const Case cases[] = {{"PLC_0/Hardwareconfig/HSC0", true, false}, {"PLC_0/axis1", true, false},
                          {"PLC_0/Interrupt CONIG", true, false},     {"PLC_0/Interrupt Config", false, false},
                          {"Axis1", false, false},                    {"PLC_0/mb tcp master", false, true},
                          {"MB TCP Master", false, false},            {"PLC_0/x/MB TCP Master", false, false}};
    for (const Case &c : cases) {
        // Each path goes through both checks, so neither may claim a path of the other kind.
        EXPECT_EQ(TreeMergePasses::isHardwareSubmodulePath(c.path), c.hardware) << c.path;
        EXPECT_EQ(TreeMergePasses::isModbusFramePath(c.path), c.modbus) << c.path;
    }
}
