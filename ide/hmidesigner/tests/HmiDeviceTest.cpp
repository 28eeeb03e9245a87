/*
 * Checks how an HMI device takes its display, ports and drivers from an XML description, how it is
 * saved, read back and deleted with its project, and what its menu and dialogs offer. SetUp writes
 * a description below the temporary folder and points HmiDevice at that folder before a device is
 * made, and frameOf leads from the device to its HMI frame. The device list folder is set for the
 * whole class HmiDevice, so TearDown has to reset it. Tests that open boxes or dialogs create
 * their ModalAnswerer or DialogSteps before the call that opens them, since that object gives the
 * answers.
 */
#include "HmiDesignerFixture.h"
#include "HmiTransferSupport.h"

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <app/Global.h>
#include <foundation/files/ConfinedPath.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/HmiDevice.h>
#include <project/ProjectTree.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QJsonObject>
#include <QJsonDocument>
#include <TestScreenshots.h>

namespace {

// NAME_REMARK set in a settings file of the test's own, so the shared file keeps its values.
class NameRemark
{
public:
    // The initialisers read the old path and the old value before the body runs; once the body has
    // switched the path, they could no longer be had.
    explicit NameRemark(bool on)
        : savedPath(Global::instance()->params.filePath())
        , saved(Global::instance()->params.value(QStringLiteral("NAME_REMARK")))
    {
        // The path is switched before the value is written; in the other order the write would go
        // to the shared file.
        Global::instance()->params.setFilePath(settings.filePath(QStringLiteral("global_params.xml")));
        (void)Global::instance()->params.setValue(QStringLiteral("NAME_REMARK"), on);
    }
    // Puts things back in reverse: first the value, while the path still names the temporary file,
    // then the path. With the two swapped, the value would be written under the shared path.
    ~NameRemark()
    {
        (void)Global::instance()->params.setValue(QStringLiteral("NAME_REMARK"), saved);
        Global::instance()->params.setFilePath(savedPath);
    }

private:
    // Members are destroyed after the destructor's body has run, so this folder still exists while
    // the old value is written back.
    QTemporaryDir settings;
    QString savedPath;
    QVariant saved;
};

} // namespace

class HmiDeviceTest : public HmiDesignerFixture
{
protected:
    // The base SetUp comes first because temp is used right after it. The list folder must be set
    // and the description written before a test makes a device.
    void SetUp() override
    {
        HmiDesignerFixture::SetUp();
        list = temp.path() + QStringLiteral("/Devicelist");
        HmiDevice::setDeviceListDir(list);
        // Each odd entry stands for one rule that the first test checks: a width of 0, names and
        // ids with blanks around them, a connection count of 0, a port without a name, an empty
        // driver id, one driver given in two spellings, and a driver with a path but no id.
        writeText(list + QStringLiteral("/Panels/P7/P7.xml"), R"(<?xml version="1.0"?>
<HMI><HMI_DEVICE>
  <Display width="0" height="600" colorDepth="24"/>
  <Connect>
    <ethernet name=" LAN1 "/>
    <RS485 name="COM1" maxConnections="0"/>
    <CAN name="CAN1"/>
    <RS232/>
  </Connect>
  <BuiltinDrivers><Driver id="MODBUS-TCP"/><Driver id=" sim "/><Driver id=""/></BuiltinDrivers>
  <Drivers>
    <Driver id="modbus-tcp" path="drivers/modbus-tcp/{version}/lib"/>
    <Driver path="drivers/none"/>
  </Drivers>
</HMI_DEVICE></HMI>)");
        // The folder names are the versions. They are made out of order, and 1.10.0 is among them
        // because a comparison as text would put it behind 1.9 and 1.2.0.
        for (const char *version : {"1.2.0", "1.10.0", "1.9"})
            QDir().mkpath(list + QStringLiteral("/Panels/P7/drivers/modbus-tcp/") + QLatin1String(version));
    }
    // The folder was set through a static method and would outlast the test, so the next test
    // would start with a path of this one.
    void TearDown() override
    {
        HmiDevice::setDeviceListDir(QString());
        HmiDesignerFixture::TearDown();
    }

    // Makes a P7 panel with product code 7 and hands it to the project. The tests use the returned
    // pointer but never delete it.
    HmiDevice *addDevice(const QString &name = QStringLiteral("HMI_1"))
    {
        auto *device = new HmiDevice(project.get(), name, QStringLiteral("Panels"), QStringLiteral("P7"), 7);
        project->appendHmiDevice(device);
        return device;
    }
    // Gives null when the device has no frame or one of another class, which is why several tests
    // assert the result before they use it.
    static HmiManagerFrame *frameOf(const HmiDevice *device) { return qobject_cast<HmiManagerFrame *>(device->frame); }

    QString list;
};

TEST_F(HmiDeviceTest, TheDescriptionGivesDisplayPortsAndDrivers)
{
    HmiDevice *device = addDevice();
    // The description says width 0, which is not taken: the default of 800 stands, while the valid
    // height of 600 and depth of 24 are read.
    EXPECT_EQ(device->displayWidth, 800);
    EXPECT_EQ(device->displayHeight, 600);
    EXPECT_EQ(device->colorDepth, 24);
    // Four entries stand under Connect, but two ports result: the CAN entry is left out although
    // it has a name, and the RS232 entry has none.
    ASSERT_EQ(device->ports.size(), 2u);
    EXPECT_EQ(device->ports[0].kind, "ethernet");
    EXPECT_EQ(device->ports[0].name, "LAN1");
    // The ethernet entry gives no connection count and gets 8; the RS485 entry gives 0 and gets 1.
    EXPECT_EQ(device->ports[0].maxConnections, 8);
    EXPECT_EQ(device->ports[1].kind, "rs485");
    EXPECT_EQ(device->ports[1].maxConnections, 1);
    // Ids are trimmed, put in lower case and merged from both driver lists. "MODBUS-TCP" and
    // "modbus-tcp" become one entry, " sim " becomes "sim", and the empty id is dropped.
    EXPECT_EQ(device->driverIds(), (QStringList{"modbus-tcp", "sim"}));
    EXPECT_EQ(hmiDeviceDriverIds("Panels", "P7"), device->driverIds());
    // Counts the entries under Drivers alone, where the one without an id is dropped; the built-in
    // drivers are not among them.
    EXPECT_EQ(hmiDeviceDrivers("Panels", "P7").size(), 1u);
    ASSERT_NE(device->findDriver(" MODBUS-TCP "), nullptr);
    EXPECT_EQ(device->findDriver(""), nullptr);
    // Newest first, compared number by number: 10 is greater than 9, so 1.10.0 comes before 1.9.
    EXPECT_EQ(device->driverVersions("modbus-tcp"), (QStringList{"1.10.0", "1.9", "1.2.0"}));
    EXPECT_TRUE(device->driverVersions("sim").isEmpty());

    // The frame takes the device's display as the project's size.
    HmiManagerFrame *frame = frameOf(device);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->store.runtime().deviceWidth, 800);
    EXPECT_EQ(frame->store.runtime().deviceHeight, 600);
    EXPECT_EQ(frame->hmiRootDir(), "HMI_1");
    EXPECT_FALSE(frame->isDownloadable());

    // A missing description keeps the defaults.
    HmiDevice bare(nullptr, "X", "Panels", "Missing", 1);
    // Here the depth is the default 16, whereas the description of P7 gave 24. Ports and drivers
    // stay empty instead of the constructor failing.
    EXPECT_EQ(bare.displayWidth, 800);
    EXPECT_EQ(bare.colorDepth, 16);
    EXPECT_TRUE(bare.ports.empty());
    EXPECT_TRUE(bare.driverIds().isEmpty());
}

TEST_F(HmiDeviceTest, ADisplayTheDesignerCannotTakeIsToldOnceReadAndTheHmiStaysTheDevicesOwn)
{
    writeText(list + QStringLiteral("/Panels/Text/Text.xml"), R"(<?xml version="1.0"?>
<HMI><HMI_DEVICE><Display width="128" height="64" colorDepth="1"/></HMI_DEVICE></HMI>)");
    // Runs the event loop until a zero timer started now has fired, so that a notice waiting for
    // the event loop gets its turn. It gives false if that takes longer than ten seconds.
    const auto eventsRead = [] {
        bool read = false;
        QTimer::singleShot(0, [&read] { read = true; });
        return QTest::qWaitFor([&read] { return read; }, 10000);
    };
    // Made before the device, so that a box shown too early, from the constructor or from
    // appendHmiDevice, would be caught and fail the check below.
    ModalAnswerer answerer;
    auto *device = new HmiDevice(project.get(), QStringLiteral("HMI_1"), QStringLiteral("Panels"),
                                 QStringLiteral("Text"), 8);
    project->appendHmiDevice(device);
    // Not while the device is made, which a project does as it reads itself.
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("\n").toStdString();
    HmiManagerFrame *frame = frameOf(device);
    ASSERT_NE(frame, nullptr);
    // The 128 x 64 display is not taken over: the frame keeps its mode and its width of 800, and
    // the user is told instead.
    EXPECT_EQ(frame->store.index().mode, QStringLiteral("standalone"));
    EXPECT_EQ(frame->store.runtime().deviceWidth, 800);
    ASSERT_TRUE(eventsRead());
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains("128")) << answerer.texts.first().toStdString();

    // A project whose HMI holds the device's display already opens without a word.
    ASSERT_TRUE(project->saveProjectFile(project->folder));
    // The saved runtime.json is changed by hand to the device's 128 x 64, which gives a project
    // whose HMI and device agree.
    const QString runtimeFile = QDir(project->folder).filePath(QStringLiteral("HMI_1/runtime.json"));
    QFile file(runtimeFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << runtimeFile.toStdString();
    QJsonObject runtime = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    runtime.insert(QStringLiteral("deviceWidth"), 128);
    runtime.insert(QStringLiteral("deviceHeight"), 64);
    writeText(runtimeFile, QJsonDocument(runtime).toJson());
    // Drops the notice of the first part, so that the check after reopening counts new boxes only.
    answerer.texts.clear();
    ProjectMag reopened(static_cast<QWidget *>(nullptr));
    reopened.setFolder(project->folder);
    ASSERT_TRUE(reopened.openProjectFile(QDir(project->folder).filePath("PRJ/Project.xml")));
    HmiDevice *read = reopened.findHmiDevice("HMI_1");
    ASSERT_NE(read, nullptr);
    // The notice comes through the event loop, so without this wait the check for no boxes would
    // pass even if one were still on its way.
    ASSERT_TRUE(eventsRead());
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("\n").toStdString();
    EXPECT_EQ(frameOf(read)->store.runtime().deviceWidth, 128);
    EXPECT_EQ(frameOf(read)->store.index().mode, QStringLiteral("standalone"));
}

TEST_F(HmiDeviceTest, DefaultDriverProfiles)
{
    // The id is trimmed, put in lower case and its dash turned into an underscore: " Modbus-TCP "
    // gives modbus_tcp. The ids local and implicit and a blank one have no profile.
    const QList<QPair<QString, QString>> cases{{" Modbus-TCP ", "profiles/modbus_tcp/address.schema.json"},
                                               {"LOCAL", ""},
                                               {"Implicit", ""},
                                               {"  ", ""},
                                               {"melsec-q", "profiles/melsec_q/address.schema.json"}};
    for (const auto &c : cases)
        EXPECT_EQ(hmiDefaultDriverProfile(c.first), c.second) << c.first.toStdString();
}

TEST_F(HmiDeviceTest, DriverSchemasComeFromTheProfileOrTheIdsDefault)
{
    HmiDevice *device = addDevice();
    const QString folder = device->descriptionFolder();
    // Builds a schema with one area. The files differ in their prefix alone, so the prefix that
    // comes back tells which file was read.
    auto schemaFile = [](const char *prefix) {
        return QByteArray(R"({"family":"modbus","areas":[{"prefix":")") + prefix + R"(","kind":"word","max":9}]})";
    };
    writeText(folder + QStringLiteral("/own/tcp.json"), schemaFile("4x"));
    writeText(folder + QStringLiteral("/profiles/modbus_tcp/address.schema.json"), schemaFile("0x"));
    writeText(folder + QStringLiteral("/profiles/melsec_q/address.schema.json"), schemaFile("D"));
    writeText(folder + QStringLiteral("/own/empty.json"), R"({"areas":[]})");
    ASSERT_FALSE(device->drivers.empty());
    // A reference into the device's own list: setting tcp.profile in the loop changes what the
    // device looks up next.
    HmiDeviceDriver &tcp = device->drivers.front();

    // An empty string stands for a schema without areas, the result expected of the implicit
    // driver.
    auto firstPrefix = [device](const char *driver) {
        const HmiAddressSchema schema = device->addressSchemaForDriver(QLatin1String(driver));
        return schema.areas.isEmpty() ? QString() : schema.areas.first().prefix;
    };
    const struct
    {
        // Each row gives the profile set on the listed driver, the driver asked for and the prefix
        // of the file that must win. In the last two rows the driver asked for is not the one
        // whose profile is set.
        const char *situation;
        QString profile;
        const char *driver;
        const char *prefix;
    } cases[] = {
        {"the driver's own relative profile", "own/tcp.json", "MODBUS-TCP", "4x"},
        {"no profile: the id's default", "", "modbus-tcp", "0x"},
        {"a profile without areas gives way to the default", "own/empty.json", "modbus-tcp", "0x"},
        {"a missing profile file gives way to the default", "own/missing.json", "modbus-tcp", "0x"},
        {"an absolute profile", folder + QStringLiteral("/own/tcp.json"), "modbus-tcp", "4x"},
        {"a driver the device does not list: the default", "", "melsec-q", "D"},
        {"implicit has no schema", "", "implicit", ""},
    };
    for (const auto &c : cases) {
        tcp.profile = c.profile;
        EXPECT_EQ(firstPrefix(c.driver), QLatin1String(c.prefix)) << c.situation;
    }

    // The frame of the device takes a connection's schema from its driver.
    tcp.profile = QStringLiteral("own/tcp.json");
    HmiConnection connection;
    connection.id = QStringLiteral("Line");
    connection.driver = QStringLiteral("modbus-tcp");
    const HmiAddressSchema schema = frameOf(device)->addressSchemaForConnection(connection);
    ASSERT_EQ(schema.areas.size(), 1);
    // The 9 is the "max" that schemaFile writes, so the value has come through from own/tcp.json
    // to the frame.
    EXPECT_EQ(schema.areas.first().maxAddr, 9);
}

TEST_F(HmiDeviceTest, CaptionLabelAndMenu)
{
    HmiDevice *device = addDevice();
    device->label = QStringLiteral("Line");
    {
        // The block ends this object before the next one is made. The second one therefore saves
        // the shared path and value, not those of this temporary file.
        NameRemark on(true);
        EXPECT_EQ(device->treeCaption(), "HMI_1(Line)");
        // The caller owns the menu that buildMenu returns, so it is held in a unique_ptr.
        std::unique_ptr<QMenu> menu(device->buildMenu());
        EXPECT_EQ(entryTexts(menu.get()),
                  (QStringList{"Open", "-", "Download", "Simulation", "Communication settings", "-", "New screen",
                               "New template", "New dialog", "Import screen", "Set startup screen", "-",
                               "Export pack", "Validate", "Open folder in File Explorer", "Reload runtime", "-",
                               "Device properties", "Show Label", "Modify Label", "Modify comment", "-", "Delete"}));
        // No page yet: the start screen choice is disabled.
        EXPECT_FALSE(entry(menu.get(), "Set startup screen")->isEnabled());
    }
    NameRemark off(false);
    EXPECT_EQ(device->treeCaption(), "HMI_1");
    // Creates the first screen. The menu built after this can then offer it, as the one entry and
    // already checked.
    frameOf(device)->ensureStartupScreen();
    std::unique_ptr<QMenu> menu(device->buildMenu());
    EXPECT_EQ(entry(menu.get(), "Modify Label"), nullptr);
    QAction *startup = entry(menu.get(), "Set startup screen");
    ASSERT_TRUE(startup->isEnabled());
    ASSERT_EQ(startup->menu()->actions().size(), 1);
    EXPECT_TRUE(startup->menu()->actions().first()->isChecked());
}

TEST_F(HmiDeviceTest, DeletingAsksAndLeavesTheFiles)
{
    HmiDevice *device = addDevice();
    ASSERT_TRUE(project->saveProjectFile(project->folder));
    const QString folder = QDir(project->folder).filePath(QStringLiteral("HMI_1"));
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/index.json")));
    {
        // First round: the answer is No, and the device must still be in the project afterwards.
        // The answerer notes a box as its title and text with a bar between them.
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        std::unique_ptr<QMenu> menu(device->buildMenu());
        entry(menu.get(), "Delete")->trigger();
        ASSERT_EQ(no.texts.size(), 1);
        EXPECT_EQ(no.texts.first(), "Delete|Delete HMI device HMI_1?");
    }
    ASSERT_EQ(project->hmiDevices.size(), 1u);
    ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
    // After Yes the project no longer lists the device, so nothing below uses the device pointer
    // again.
    QMenu *menu = device->buildMenu();
    entry(menu, "Delete")->trigger();
    delete menu;
    EXPECT_TRUE(project->hmiDevices.empty());
    // Deleting takes the device out of the project but leaves its folder on disk, here seen by the
    // index.json saved before.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/index.json")));
}

TEST_F(HmiDeviceTest, TheElementAndTheHmiFolderAreSavedAndReadBack)
{
    HmiDevice *device = addDevice();
    device->label = QStringLiteral("Line");
    frameOf(device)->ensureStartupScreen();
    QDomDocument document;
    QDomElement devices = document.createElement(QStringLiteral("devices"));
    // Saves into a bare element first, so that the attributes can be checked without a project
    // file around them.
    ASSERT_TRUE(device->save(&document, devices, project->folder));
    QDomElement element = devices.firstChildElement();
    EXPECT_EQ(element.attribute("kind"), "hmi");
    EXPECT_EQ(element.attribute("productcode"), "7");
    // An empty comment writes no element at all; the comment set further down is checked after
    // reopening.
    EXPECT_TRUE(element.firstChildElement("comment").isNull());
    EXPECT_EQ(element.firstChildElement("HMI").attribute("mode"), "standalone");
    EXPECT_EQ(element.firstChildElement("HMI").attribute("path"), "HMI_1");

    device->comment = QStringLiteral("first\nsecond");
    ASSERT_TRUE(project->saveProjectFile(project->folder));
    const QString screen = QDir(project->folder).filePath(QStringLiteral("HMI_1/screens"));
    EXPECT_FALSE(QDir(screen).entryList(QDir::Files).isEmpty());

    ModalAnswerer answerer;
    // A second project object reads the folder from disk while the first stays alive, so the
    // screen ids of both can be compared.
    ProjectMag reopened(static_cast<QWidget *>(nullptr));
    reopened.setFolder(project->folder);
    ASSERT_TRUE(reopened.openProjectFile(QDir(project->folder).filePath("PRJ/Project.xml")));
    EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join("\n").toStdString();
    HmiDevice *read = reopened.findHmiDevice("HMI_1");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->comment, "first\nsecond");
    EXPECT_EQ(read->label, "Line");
    EXPECT_EQ(frameOf(read)->screenIds(), frameOf(device)->screenIds());
}

TEST_F(HmiDeviceTest, NamesThatLeaveTheProjectFolderAreRefused)
{
    const QString path = QDir(project->folder).filePath("PRJ/Project.xml");
    // One good device and three that must be refused: a name leading out of the folder, a family
    // leading out of the list, and a name starting with a dot. The good one has " HMI " as its
    // kind, which shows that blanks and case do not matter there.
    writeText(path, R"(<root><DefTypes/><project_info><comment/></project_info><devices>
<device kind=" HMI " family="Panels" type="P7" productcode="7" name="Good"/>
<device kind="hmi" family="Panels" type="P7" productcode="7" name="../../x"/>
<device kind="hmi" family="../Panels" type="P7" productcode="7" name="Other"/>
<device kind="hmi" family="Panels" type="P7" productcode="7" name=".hidden"/>
</devices></root>)");
    ModalAnswerer answerer;
    ProjectMag reopened(static_cast<QWidget *>(nullptr));
    reopened.setFolder(project->folder);
    ASSERT_TRUE(reopened.openProjectFile(path));
    EXPECT_EQ(reopened.hmiDeviceNames(), QStringList{"Good"});
    // The refused devices are told in one box together, not in one box each, and the good device
    // is still loaded.
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_TRUE(answerer.texts.first().contains("../../x")) << answerer.texts.first().toStdString();
    EXPECT_TRUE(answerer.texts.first().contains("../Panels"));
    // Refused are both kinds of slash, a leading dot, the empty name and a leading blank.
    for (const char *name : {"a/b", "a\\b", "..", ".x", "", " x"})
        EXPECT_FALSE(isPlainFileName(QLatin1String(name))) << name;
    EXPECT_TRUE(isPlainFileName("HMI_1"));
}

TEST_F(HmiDeviceTest, AFailedHmiSaveFailsTheProjectSaveAndSaysWhy)
{
    HmiDevice *device = addDevice();
    frameOf(device)->ensureStartupScreen();
    // A file where the HMI folder belongs makes the HMI save fail.
    writeText(QDir(project->folder).filePath("HMI_1"), "in the way");
    ModalAnswerer answerer;
    EXPECT_FALSE(project->saveProjectFile(project->folder));
    ASSERT_FALSE(answerer.texts.isEmpty());
    // The last box is the one checked, so an earlier box does not disturb the test. It must name
    // the HMI that could not be saved.
    EXPECT_TRUE(answerer.texts.last().startsWith("HMI|HMI_1")) << answerer.texts.last().toStdString();
}

TEST_F(HmiDeviceTest, ThePropertiesDialogShowsTheDisplayAndTakesLabelAndComment)
{
    HmiDevice *device = addDevice();
    QString display;
    // Called with the modal widget that is open. Anything but a dialog is left alone.
    ModalAnswerer answerer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (!dialog)
            return;
        // The dialog's labels are searched for the multiplication sign, which picks out the one
        // with the display's size.
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->text().contains(QStringLiteral(" × ")))
                display = label->text();
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("labelEdit"))->setText(QStringLiteral("  Line 2 "));
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("commentEdit"))->setPlainText(QStringLiteral("a\nb"));
        dialog->adjustSize();
        QuorvantisTest::keepScreenshot(dialog, QStringLiteral("hmi-device-properties.png"));
        // Clicked last, as OK takes over the label and comment set above. The label's outer blanks
        // are expected to be gone afterwards.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    device->showPropertiesDialog();
    EXPECT_EQ(display, QStringLiteral("800 × 600, 24-bit"));
    EXPECT_EQ(device->label, "Line 2");
    EXPECT_EQ(device->comment, "a\nb");
}

TEST_F(HmiDeviceTest, EditorRegistryAndFrameLookup)
{
    HmiDevice *device = addDevice();
    HmiManagerFrame *frame = frameOf(device);
    HmiScreenEditor *home = frame->ensureStartupScreen();
    ASSERT_NE(home, nullptr);
    const QString homePath = home->fullPath(true);
    ASSERT_EQ(device->registeredEditors().size(), 1u);
    EXPECT_EQ(device->frameForPath(homePath), home);
    // The registry finds a path whatever its case: the path in capitals counts as the same key.
    EXPECT_EQ(device->registeredEditors().count(homePath.toUpper()), 1u);
    // Case and outer blanks do not matter, and an extra "HMI" part after the device's name is
    // skipped. Pages such as users, index, alarms and anything below resources lead to the frame,
    // and a screen leads to its own editor. An unknown screen, page or device gives null.
    const QPair<QString, QObject *> lookups[] = {
        {"HMI_1", frame},
        {"hmi_1/users", frame},
        {" HMI_1/index ", frame},
        {"HMI_1/resources", frame},
        {"HMI_1/resources/pump.svg", frame},
        {"HMI_1/HMI/alarms", frame},
        {"HMI_1/screens/" + home->name(), home},
        {"HMI_1/screens/Nowhere", nullptr},
        {"HMI_1/templates", nullptr},
        {"HMI_1/nothing", nullptr},
        {"Other/users", nullptr},
        {"  ", nullptr},
    };
    for (const auto &lookup : lookups)
        EXPECT_EQ(device->frameForPath(lookup.first), lookup.second) << lookup.first.toStdString();

    // A second editor whose path differs only in case keeps the first.
    HmiScreenEditor other(nullptr, frame, nullptr);
    other.setFolderPath(home->fullPath(false));
    other.setNameAndTitle(home->name().toUpper(), QString());
    device->registerEditor(&other);
    EXPECT_EQ(device->registeredEditors().size(), 1u);
    EXPECT_EQ(device->registeredEditors().begin()->second, home);
    // Taking out the editor that was refused must not remove the one that holds the same path.
    device->unregisterEditor(&other);
    EXPECT_EQ(device->registeredEditors().size(), 1u);
}

namespace {

// Lists a combo box by its items' data, or by the text of an item that has none. A dialog without
// that combo box gives an empty list.
QStringList itemData(const QDialog *dialog, const char *name)
{
    QStringList out;
    if (auto *combo = dialog->findChild<QComboBox *>(QLatin1String(name))) {
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemData(i).isValid() ? combo->itemData(i).toString() : combo->itemText(i));
    }
    return out;
}

// What the connection dialog offers: drivers, then the versions and ports
// after choosing the first driver on Ethernet; the dialog is cancelled.
QList<QStringList> connectionChoices(HmiManagerFrame *frame)
{
    QList<QStringList> seen;
    // The steps run on the dialog that addConnectionTriggered opens further down, so they have to
    // be set up before that call.
    DialogSteps steps({[&seen](QDialog *dialog) {
        seen.append(itemData(dialog, "connDriver"));
        auto *driver = dialog->findChild<QComboBox *>(QStringLiteral("connDriver"));
        auto *link = dialog->findChild<QComboBox *>(QStringLiteral("connInterface"));
        // Driver and interface are chosen before the two lists are read, because the versions
        // belong to the chosen driver and the ports to the chosen interface.
        driver->setCurrentIndex(0);
        link->setCurrentIndex(link->findData(QStringLiteral("ethernet")));
        seen.append(itemData(dialog, "connVersion"));
        seen.append(itemData(dialog, "connPortName"));
        // Cancelling keeps the frame's connections unchanged, which the test checks through an
        // empty list.
        dialog->reject();
    }});
    frame->addConnectionTriggered();
    EXPECT_EQ(steps.dialogs, 1);
    return seen;
}

} // namespace

TEST_F(HmiDeviceTest, TheConnectionDialogOffersTheDriversVersionsAndPortsOfTheDescription)
{
    // connectionChoices gives three lists in a fixed order: drivers, versions, ports. The size is
    // asserted before they are read by index.
    HmiManagerFrame *panel = frameOf(addDevice());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->driverVersions("MODBUS-TCP"), (QStringList{"1.10.0", "1.9", "1.2.0"}));
    const QList<QStringList> offered = connectionChoices(panel);
    ASSERT_EQ(offered.size(), 3);
    // The new connection's own driver ("implicit") is kept as a further item.
    EXPECT_EQ(offered.at(0), (QStringList{"modbus-tcp", "sim", "implicit"}));
    EXPECT_EQ(offered.at(1), (QStringList{"1.10.0", "1.9", "1.2.0"}));
    EXPECT_EQ(offered.at(2), QStringList{"LAN1"});
    EXPECT_TRUE(panel->store.connections().isEmpty());

    // The HMI of a PLC offers the drivers of the PLC's model, each in "1.0.0", and no panel ports
    // (the dialog proposes its own port name).
    writeText(list + QStringLiteral("/QV100/QV110/QV110.xml"), R"(<?xml version="1.0"?>
<HMI><HMI_DEVICE><Drivers><Driver id="melsec-fx" path="drivers/melsec-fx/{version}"/></Drivers></HMI_DEVICE></HMI>)");
    // A version folder 2.0.0 exists here, yet "1.0.0" is expected: for the HMI of a PLC the
    // folders do not decide what is offered.
    QDir().mkpath(list + QStringLiteral("/QV100/QV110/drivers/melsec-fx/2.0.0"));
    const QList<QStringList> embedded = connectionChoices(frame());
    ASSERT_EQ(embedded.size(), 3);
    EXPECT_EQ(embedded.at(0), (QStringList{"melsec-fx", "implicit"}));
    EXPECT_EQ(embedded.at(1), QStringList{"1.0.0"});
    EXPECT_EQ(embedded.at(2), QStringList{"Eth_1"});
}
