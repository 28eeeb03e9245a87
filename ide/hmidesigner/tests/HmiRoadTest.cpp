// The road a new user takes: a ladder PLC in QuorvantisSIM with its Modbus TCP
// slave, an HMI panel added to the project and designed on its pages, its pack
// exported, downloaded into a real palisade under the IDE's transfer key and
// seen live over the runtime's gateway, then the HMI simulation behind its
// validation gate.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "HmiTransferSupport.h"

#include <frames/commands/HmiFrameCommands.h>
#include <frames/commands/ProjectPartCommands.h>
#include <hmidesigner/HmiDesigner.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <frames/tests/TestProgramEditor.h>
#include <hardware/modbus/ModbusFrames.h>
#include <hardware/modbus/ModbusManager.h>
#include <ladder/ldeditsForm.h>
#include <online/link/tests/SimulatorInstall.h>
#include <online/transfer/DownDialog.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/PlcHostServices.h>
#include <project/AddPlcDialog.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectTree.h>
#include <project/tests/OnlineTestSupport.h>

#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QWebSocket>
#include <QXmlStreamReader>

#include <csignal>

namespace {

// Runs a python script over the arguments; its standard output, empty when it fails.
QByteArray python(const QString &script, const QStringList &arguments)
{
    // The script is passed with -c and no shell stands between, so it finds the first argument
    // unquoted at sys.argv[1].
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    // A script that cannot start, is still running after 30 seconds or exits with an error gives
    // the same empty array. Callers therefore compare with a word the script prints on success,
    // such as "verified".
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // Trimming drops the newline that print adds, so the output can be compared as a whole.
    return process.readAllStandardOutput().trimmed();
}

// The body of a GET on the runtime's gateway.
QJsonObject itemWithId(const QJsonArray &items, const QString &id)
{
    // The first item whose "id" matches wins. An entry that is no object reads as an empty one and
    // cannot match a real id.
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("id")).toString() == id)
            return item.toObject();
    }
    // An empty object stands for "not found": callers test isEmpty() or read a default such as 0
    // out of it, which fails their comparison.
    return {};
}

// A WebSocket client of the gateway that keeps what it receives.
struct WsClient
{
    WsClient()
    {
        // Connected before open() is called, so that what the gateway sends right after the
        // handshake is kept too. Text that does not parse as a JSON object is kept as an empty
        // one, which has no "t" and is passed over by the searches below.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString &text) {
            messages.append(QJsonDocument::fromJson(text.toUtf8()).object());
        });
    }
    bool open(quint16 port)
    {
        // QWebSocket::open only starts the handshake, so the state is polled until it is connected
        // or the wait runs out.
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port)));
        return waitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 10000);
    }
    QJsonObject first(const char *kind) const
    {
        // Messages stay in the order they arrived, so this is the oldest one of that kind.
        for (const QJsonObject &m : messages) {
            if (m.value(QStringLiteral("t")).toString() == QLatin1String(kind))
                return m;
        }
        return {};
    }
    // The value a patch last showed for the element.
    QJsonValue shown(const QString &elementId) const
    {
        // Searched from the newest message back, and a patch that does not mention the element is
        // passed over. After patches a=1, a=2 and b=5, the value shown for a is 2. With no such
        // patch the result is a null value, which toInt() reads as 0.
        for (int i = messages.size() - 1; i >= 0; --i) {
            if (messages.at(i).value(QStringLiteral("t")).toString() != QLatin1String("patch"))
                continue;
            const QJsonObject element = itemWithId(messages.at(i).value(QStringLiteral("elements")).toArray(), elementId);
            if (!element.isEmpty())
                return element.value(QStringLiteral("value"));
        }
        return {};
    }
    QWebSocket socket;
    QList<QJsonObject> messages;
};

qint16 valueOf(const PLC_VAR_PTR &var)
{
    // The low byte comes first: D2 04 gives 0x04D2 = 1234. The casts to quint8 keep a byte such as
    // D2 from being sign-extended over the high byte. Fewer than two bytes read as 0, so a value
    // that has not arrived yet cannot pass for an expected nonzero one.
    const QByteArray bytes = var->valueBytes();
    return bytes.size() < 2 ? 0 : qint16(quint8(bytes.at(0)) | quint8(bytes.at(1)) << 8);
}

void closeMessageBoxes(QWidget *widget)
{
    // Other widgets must stay open: closing a QProgressDialog counts as cancelling it, and the
    // simulation's start shows one.
    if (qobject_cast<ModernMessageBox *>(widget))
        widget->close();
}

QAction *menuEntry(QMenu *menu, const QString &text)
{
    QAction *action = entry(menu, text);
    // ADD_FAILURE is used because a fatal assertion cannot stand in a function that returns a
    // value. It marks the test as failed and names the missing entry.
    if (!action)
        ADD_FAILURE() << "no menu entry " << text.toStdString();
    return action;
}

// What a download through the device menu showed: the row's texts while it
// ran, the pack row's final text, the boxes and whether it ended without failure.
struct DownloadSeen
{
    // Filled only when the text differs from the last one kept, so it lists the changes in order
    // and not one entry per timer tick.
    QStringList rowTexts;
    QString result;
    QStringList boxes;
    // The boxes the dialog itself showed as it finished.
    QStringList told;
    // Stays false when no download dialog came up at all, so a missing dialog counts as a failed
    // download.
    bool ok = false;
};

} // namespace

// Gives the test a temporary folder that holds its settings, key file and project, and undoes the
// process-wide registrations afterwards. The transfer port and key are kept here because both ends
// need the same ones: the IDE reads them from the key file, the runtime gets them when the test
// starts it.
class HmiRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The names and the path decide which file QSettings opens, so all three are set before
        // the first QSettings object. Otherwise clear() would empty settings outside the temporary
        // folder.
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvantisTests"));
        QCoreApplication::setApplicationName(QStringLiteral("hmiroad"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, temp.path() + QStringLiteral("/settings"));
        QSettings().clear();
        registerTestEditors();
        registerLadderEditor();
        installHmiDesigner();
        ModbusManager::install();
        // One port for the whole test: it goes into the key file here, to the panel in step 7, and
        // is the port the simulation is awaited on in step 8.
        transferPort = freePort();
        keyFile = temp.path() + QStringLiteral("/private.ini");
        writePrivateSettings(keyFile, key, transferPort);
        HmiManagerFrame::setTransferKeyFile(keyFile);
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        project->setFolder(temp.path() + QStringLiteral("/Road"));
        QDir().mkpath(project->folder);
    }
    void TearDown() override
    {
        // The project goes first, while the services and frame factories are still registered.
        // Sending the DeferredDelete events then carries out pending deleteLater() calls at once,
        // as no event loop is left running here to do it.
        project.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The key file, the host services and the three commands are global state that would
        // outlast this fixture, so each is taken back by hand.
        HmiManagerFrame::setTransferKeyFile(QString());
        PlcHostServices::reset();
        IdeCommands::makeModbusManager.unregister();
        IdeCommands::makePlcHmiFrame.unregister();
        IdeCommands::makeHmiDeviceFrame.unregister();
    }

    // "Download" from the device's menu, the HMI download dialog's start pressed.
    DownloadSeen downloadFromMenu(HmiDevice *device, const QString &entry = QStringLiteral("Download"))
    {
        // Triggering the entry opens a modal dialog and does not return until that is closed. The
        // work is therefore done from the answerer's handler while trigger() is still waiting:
        // press start, wait for the end, read the rows, then reject the dialog. This is also why
        // the handler may hold the locals by reference.
        DownloadSeen seen;
        ModalAnswerer answerer([&](QWidget *modal) {
            // A box would keep trigger() from returning, so it is closed at once; its text is read
            // from the answerer at the end.
            if (qobject_cast<ModernMessageBox *>(modal)) {
                modal->close();
                return;
            }
            auto *dialog = qobject_cast<DownDialog *>(modal);
            if (!dialog)
                return;
            // The first top-level row carries the overall progress bar in column 2; its first
            // child, read further down, is the pack's own row.
            QTreeWidgetItem *row = dialog->tree()->topLevelItem(0);
            auto *bar = qobject_cast<QProgressBar *>(dialog->tree()->itemWidget(row, 2));
            // The row's texts as the dialog shows them, also inside its own event turns.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, [&] {
                if (bar && (seen.rowTexts.isEmpty() || seen.rowTexts.last() != bar->format()))
                    seen.rowTexts.append(bar->format());
            });
            // An interval of 0 fires on every turn of the event loop, so that texts which stand
            // only briefly are caught as well.
            watch.start(0);
            // A failure's reason the dialog shows in a box as it finishes, inside this wait.
            ModalAnswerer told;
            dialog->on_pushButton_start_clicked();
            // EXPECT and not ASSERT: a fatal failure would leave the handler before reject() is
            // posted, and the dialog would stay open with trigger() waiting on it.
            EXPECT_TRUE(waitFor([&] { return dialog->hasFinished() && !dialog->isBusy(); }, 60000));
            watch.stop();
            seen.told = told.texts;
            // The cell may hold a progress bar, a label, or a widget with a label inside. With
            // none of these, or without a child row, the result stays empty and cannot equal "OK".
            QWidget *status = row->childCount() ? dialog->tree()->itemWidget(row->child(0), 2) : nullptr;
            auto *label = qobject_cast<QLabel *>(status);
            if (!label && status)
                label = status->findChild<QLabel *>();
            if (auto *childBar = qobject_cast<QProgressBar *>(status))
                seen.result = childBar->format();
            else if (label)
                seen.result = label->text();
            seen.ok = dialog->finishedWithoutFailure();
            // Posted so that the dialog closes only after this handler has returned. With the
            // dialog as context the call is dropped if the dialog is destroyed first.
            QTimer::singleShot(0, dialog, &QDialog::reject);
        });
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), entry)->trigger();
        seen.boxes = answerer.texts;
        return seen;
    }

    // Declared first and so destroyed last: the project, the settings and the key file all lie in
    // this folder.
    QTemporaryDir temp;
    std::unique_ptr<ProjectMag> project;
    QString keyFile;
    // The runtime accepts a pack only when its key equals the one in the IDE's key file. Step 7
    // rewrites the file with another key to see the refusal, then puts this one back.
    QByteArray key = "road-key-0123456789abcdef0123456789";
    int transferPort = 0;
};

TEST_F(HmiRoadTest, APanelAddedToTheProjectShowsAndWritesThePlcsValues)
{
    // (1) PLC_0: LD SM0, MOV K1234 D0, with the IDE's Modbus TCP slave on a free port, simulated.
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = project->addPlc(QStringLiteral("PLC_0"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    StandInMainWindow window(project.get());
    ASSERT_TRUE(writeMoveToD0(plc, 1234));
    auto *slave = static_cast<ModbusSlaveConfig *>(static_cast<ModbusManager *>(plc->addModbus(false, true))->addSlave(true));
    // Set before the PLC is simulated, and given again as connPort in step 3 so that the panel's
    // driver reaches this slave.
    const quint16 slavePort = freePort();
    slave->spinBox_tcpport->setValue(slavePort);
    QString error;
    {
        // Its texts join the error below, so a failed start reports both the returned reason and
        // the boxes that were shown.
        ModalAnswerer answerer;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (QStringList(error) + answerer.texts).join('\n').toStdString();
    }
    ASSERT_TRUE(plc->online);
    // A failed ASSERT returns from the test early, so going offline is left to a destructor. It
    // runs before the window and the simulator declared above are destroyed, and before TearDown
    // deletes the project.
    struct Offline
    {
        PLC_Project *plc;
        ~Offline() { plc->onPLCCloseConnest(false); }
    } offline{plc};

    // (2) "Add Device": the installed panel type with loopback and a free HTTP port.
    const quint16 httpPort = freePort();
    {
        // Prepared before addNewDevice(), which opens the dialog and returns only once it is
        // answered. An ASSERT in this lambda leaves only the lambda, not the test; the device
        // count checked after the block catches a dialog that was not accepted.
        DialogSteps steps({[&](QDialog *dialog) {
            auto *add = qobject_cast<addPLCDialog *>(dialog);
            ASSERT_NE(add, nullptr);
            // Models sit below other entries in the tree, hence the recursive search. Exactly one
            // may match, or the choice would be ambiguous.
            const QList<QTreeWidgetItem *> models = add->deviceTree()->findItems(
                QStringLiteral("QH707"), Qt::MatchExactly | Qt::MatchRecursive);
            ASSERT_EQ(models.size(), 1);
            add->deviceTree()->setCurrentItem(models.first());
            dialog->findChild<QLineEdit *>(QStringLiteral("lineEdit_plcname"))->setText(QStringLiteral("HMI_1"));
            add->addressField()->setIP(QStringLiteral("127.0.0.1"));
            add->portBox()->setValue(httpPort);
            pressOk(dialog);
        }});
        window.tree->addNewDevice();
        EXPECT_EQ(steps.dialogs, 1);
    }
    ASSERT_EQ(project->hmiDevices.size(), 1u);
    HmiDevice *device = project->hmiDevices.front();
    EXPECT_EQ(device->name, "HMI_1");
    auto *hmi = qobject_cast<HmiManagerFrame *>(device->frame);
    ASSERT_NE(hmi, nullptr);
    // A new panel already has one screen, Home, and its editor is open; step 3 relies on both.
    EXPECT_EQ(hmi->screenIds(), QStringList{"Home"});
    EXPECT_EQ(hmi->store.runtime().runtimeHost, "127.0.0.1");

    // (3) The connection to the slave, Speed at D0's register and SP at D10's, and Home's two numerics.
    {
        // Read inside the dialog step and before fill(), which accepts the dialog. Without a
        // driver box the list stays empty and the expectations after the dialog fail.
        QStringList offered;
        const auto fill = fillAndAccept({{"connId", "PLC1"},
                                         {"connDriver", "modbus-tcp"},
                                         {"connInterface", "Ethernet"},
                                         {"connHost", "127.0.0.1"},
                                         {"connPort", QString::number(slavePort)}});
        DialogSteps steps({[&](QDialog *dialog) {
            auto *drivers = dialog->findChild<QComboBox *>(QStringLiteral("connDriver"));
            for (int i = 0; drivers && i < drivers->count(); ++i)
                offered.append(drivers->itemText(i));
            fill(dialog);
            saveScreenshot(dialog, QStringLiteral("screenshots"), QStringLiteral("hmi-road-connection"));
        }});
        hmi->addConnectionTriggered();
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
        // The panel type's drivers are offered.
        EXPECT_EQ(offered.mid(0, device->driverIds().size()), device->driverIds());
        EXPECT_TRUE(offered.contains("modbus-tcp")) << offered.join(' ').toStdString();
    }
    ASSERT_EQ(hmi->store.connections().size(), 1);
    EXPECT_EQ(hmi->store.connections().first().driver, "modbus-tcp");
    EXPECT_EQ(hmi->store.connections().first().link, "ethernet");
    EXPECT_EQ(hmi->store.connections().first().port, slavePort);
    // Offset 0 is the register of D0 and offset 10 that of D10. Speed may only be read, while SP
    // needs "rw" for the entry written in step 7. The bindings are later compared with this table
    // by index, so its order must match the order in which the numerics are dropped.
    const struct
    {
        const char *id;
        const char *offset;
        const char *access;
    } tags[] = {{"Speed", "0", "r"}, {"SP", "10", "rw"}};
    for (const auto &tag : tags) {
        DialogSteps steps({fillAndAccept({{"tagConnection", "PLC1"},
                                          {"tagId", tag.id},
                                          {"tagType", "INT"},
                                          {"tagArea", "HR"},
                                          {"tagOffset", tag.offset},
                                          {"tagAddress", QStringLiteral("HR:") + tag.offset},
                                          {"tagAccess", tag.access}})});
        hmi->addTagTriggered();
        EXPECT_TRUE(steps.answerer.texts.isEmpty()) << steps.answerer.texts.join('\n').toStdString();
    }
    ASSERT_EQ(hmi->store.tags().size(), 2);
    HmiScreenEditor *home = hmi->openEditors().value(QStringLiteral("Home"));
    ASSERT_NE(home, nullptr);
    QStringList numerics;
    for (const char *tag : {"Speed", "SP"}) {
        // The list's size moves each drop down: Speed lands at y = 40 and SP at y = 120, so the
        // second does not fall onto the first.
        home->onDropped(QStringLiteral("Numeric"), QPointF(40, 40 + 80 * numerics.size()));
        // A dropped element becomes the selected one, which is how its id is learned. With nothing
        // selected value(0) is an empty string, and the next line stops the test.
        numerics.append(home->canvasView()->selectedIds().value(0));
        ASSERT_FALSE(numerics.last().isEmpty());
        // Looked up again for each element, since the property tree shows the current selection.
        auto *bind = home->propertyTree()->findChild<QComboBox *>(QStringLiteral("bind_value"));
        ASSERT_NE(bind, nullptr);
        bind->setCurrentText(QLatin1String(tag));
        // Setting the text from code does not emit editingFinished, so it is emitted by hand, as
        // leaving the field would. The events it queued are then run before the next drop.
        emit bind->lineEdit()->editingFinished();
        QCoreApplication::processEvents();
    }
    for (int i = 0; i < 2; ++i) {
        const HmiElement *element = home->currentDocument().elementById(numerics.at(i));
        ASSERT_NE(element, nullptr);
        ASSERT_EQ(element->bindings.size(), 1);
        EXPECT_EQ(element->bindings.first().var, QLatin1String(tags[i].id));
    }
    EXPECT_EQ(hmi->store.tags().size(), 2) << "binding to the tags made no tags of its own";

    // (4) "Validate" passes or lists soft warnings only.
    {
        ModalAnswerer answerer;
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), QStringLiteral("Validate"))->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first() == "HMI|Validation passed. No issues found."
                    || answerer.texts.first().startsWith("HMI|Validation found"))
            << answerer.texts.first().toStdString();
    }
    // Warnings alone must not block. Step 9 also builds on this: it expects exactly one error, the
    // one its login setting causes.
    EXPECT_FALSE(hmi->simulationContractBlocks(&error)) << error.toStdString();

    // (5) The project file: the device element after the PLC's, its attributes in order.
    ASSERT_TRUE(project->saveProject());
    QXmlStreamReader xml(readText(project->folder + QStringLiteral("/PRJ/Project.xml")));
    QStringList deviceOrder;
    QStringList hmiAttributes;
    QString mode;
    QString path;
    // Malformed XML also makes atEnd() true, so the loop ends and the comparison of the device
    // order fails.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QStringLiteral("kind")) && attributes.value(QStringLiteral("kind")) == QLatin1String("hmi")) {
            deviceOrder.append(QStringLiteral("hmi"));
            for (const QXmlStreamAttribute &attribute : attributes)
                hmiAttributes.append(attribute.name().toString());
            EXPECT_EQ(attributes.value(QStringLiteral("name")), QLatin1String("HMI_1"));
            EXPECT_EQ(attributes.value(QStringLiteral("family")), QLatin1String("QH700"));
            EXPECT_EQ(attributes.value(QStringLiteral("type")), QLatin1String("QH707"));
        } else if (xml.name() == QLatin1String("HMI") && deviceOrder.value(deviceOrder.size() - 1) == "hmi") {
            // Taken only while the panel is the last device seen, so mode and path belong to it.
            // On an empty list value(-1) gives an empty string, so an HMI element ahead of any
            // device is ignored.
            mode = attributes.value(QStringLiteral("mode")).toString();
            path = attributes.value(QStringLiteral("path")).toString();
        } else if (attributes.value(QStringLiteral("name")) == QLatin1String("PLC_0") && !deviceOrder.contains("plc")) {
            // Only the first element named PLC_0 counts, so a later one of the same name does not
            // add a second "plc".
            deviceOrder.append(QStringLiteral("plc"));
        }
    }
    EXPECT_EQ(deviceOrder, QStringList({"plc", "hmi"}));
    // The project file's writer does not keep the order in which attributes were set.
    hmiAttributes.sort();
    EXPECT_EQ(hmiAttributes, QStringList({"family", "kind", "label", "name", "productcode", "type"}));
    EXPECT_EQ(mode, "standalone");
    // The path is relative to the project's folder, as the two files looked for next show.
    EXPECT_EQ(path, "HMI_1");
    EXPECT_TRUE(QFileInfo::exists(project->folder + QStringLiteral("/HMI_1/index.json")));
    EXPECT_TRUE(QFileInfo::exists(project->folder + QStringLiteral("/HMI_1/screens/Home.json")));

    // (6) "Export pack": the project's files at the archive's root with the font and the driver.
    const QString zipPath = temp.path() + QStringLiteral("/export/HMI.zip");
    QDir().mkpath(QFileInfo(zipPath).path());
    {
        DialogSteps steps({chooseFile(zipPath)});
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), QStringLiteral("Export pack"))->trigger();
        EXPECT_EQ(steps.answerer.texts, QStringList{"HMI|HMI pack exported to " + zipPath + "."});
    }
    // Python's zipfile reads the archive independently of the code that wrote it. If it cannot,
    // the output is empty and so is the list of names.
    const QStringList names = QJsonDocument::fromJson(python(QStringLiteral("import json, sys, zipfile\n"
                                                                            "print(json.dumps(zipfile.ZipFile(sys.argv[1]).namelist()))\n"),
                                                             {zipPath}))
                                  .toVariant()
                                  .toStringList();
    expectPackLayout(names);

    // (7) A panel under the IDE's key: "Download" from the device menu ends with OK.
    {
        // A panel that runs another project first, so that its slot's gateway ports apply.
        const QByteArray idle = idlePack(temp.path() + QStringLiteral("/idle"));
        ASSERT_FALSE(idle.isEmpty());
        // Lives until the end of this block, and gets the same port and key as the IDE's key file
        // and the same HTTP port as the device.
        Panel panel(temp.path() + QStringLiteral("/panel"), idle, transferPort, key, httpPort);
        ASSERT_TRUE(panel.ok) << readText(panel.log).toStdString();
        const DownloadSeen first = downloadFromMenu(device);
        EXPECT_TRUE(first.ok) << first.boxes.join('\n').toStdString();
        EXPECT_TRUE(first.rowTexts.contains("Preparing pack...")) << first.rowTexts.join('|').toStdString();
        EXPECT_EQ(first.result, "OK");
        // The dialog is done once the file is transferred, while the runtime loads it afterwards,
        // so the log is polled. Nothing below makes sense without a loaded pack, hence ASSERT.
        ASSERT_TRUE(waitFor([&] { return panel.packsLoaded() >= 1; })) << readText(panel.log).toStdString();
        EXPECT_EQ(countOf(panel.log, QStringLiteral("FILE_TR saved")), 1) << readText(panel.log).toStdString();
        EXPECT_EQ(countOf(panel.log, QStringLiteral("pack ok screens=1 startup=Home home=Home requireLogin=")), 1)
            << readText(panel.log).toStdString();

        // The slave's D0 reaches the panel's tag through its Modbus TCP driver.
        QJsonObject speed;
        // The answer is kept outside the lambda so that a failure prints the last one received. A
        // missing tag reads as 0 with an empty quality and keeps the wait going.
        EXPECT_TRUE(waitFor([&] {
            speed = itemWithId(gatewayJson(panel.httpPort, QStringLiteral("/api/tags")).value(QStringLiteral("items")).toArray(),
                               QStringLiteral("Speed"));
            return speed.value(QStringLiteral("v")).toInt() == 1234
                   && speed.value(QStringLiteral("q")).toString() == QLatin1String("good");
        }, 30000))
            << QJsonDocument(speed).toJson().toStdString() << readText(panel.log).toStdString();

        // A WebSocket client sees Home with 1234, and its entry of 77 lands in D10.
        WsClient client;
        ASSERT_TRUE(client.open(panel.wsPort));
        EXPECT_TRUE(waitFor([&] { return client.shown(numerics.at(0)).toInt() == 1234; }, 30000))
            << QJsonDocument(client.first("patch")).toJson().toStdString();
        EXPECT_EQ(client.first("hello").value(QStringLiteral("screenId")).toString(), "Home");
        // %1 becomes the id of the second numeric, which is bound to SP. 77 cannot be mistaken for
        // the 0 that valueOf() gives for a value not read yet.
        client.socket.sendTextMessage(
            QStringLiteral(R"({"t":"enter","elementId":"%1","value":77,"until":1e300})").arg(numerics.at(1)));
        auto d10 = std::make_shared<PLC_Var>(plc, QStringLiteral("D10"), PLC_TypeKind::Int);
        d10->setAddress(QStringLiteral("D10"));
        // D10 is read back through the IDE's own online watch and not through the gateway, so the
        // entry must have passed the panel's driver and reached the PLC.
        WatchFrame watch(plc, d10);
        window.open = {&watch};
        EXPECT_TRUE(waitUntil([&] { return valueOf(d10) == 77; }, 30000))
            << "D10 " << valueOf(d10) << "\n" << readText(panel.log).toStdString();
        // The window holds a pointer to the local watch frame, so it must forget it before the
        // frame goes out of scope.
        window.open.clear();

        // The same pack again is a success too (the link reports an unchanged file as OK).
        const DownloadSeen again = downloadFromMenu(device);
        EXPECT_TRUE(again.ok) << again.boxes.join('\n').toStdString();
        EXPECT_EQ(again.result, "OK");

        // Under another key the runtime refuses it and the dialog says so.
        writePrivateSettings(keyFile, "another-key-0123456789abcdef0123", transferPort);
        const DownloadSeen refused = downloadFromMenu(device);
        EXPECT_FALSE(refused.ok);
        EXPECT_NE(refused.result, "OK");
        // The pack is the same as before, so this makes sure that the refusal is not reported as
        // an unchanged file.
        EXPECT_NE(refused.result, "The file has not been modified");
        EXPECT_EQ(refused.told, QStringList{"HMI|The runtime refused the pack's file information without a reason; it "
                                            "does so when its transfer key is not the IDE's."});
        EXPECT_TRUE(waitFor([&] { return countOf(panel.log, QStringLiteral("authentication failed")) >= 1; }, 10000))
            << readText(panel.log).toStdString();
        // Steps 8 and 9 need the right key again.
        writePrivateSettings(keyFile, key, transferPort);
    }
    // The panel has been stopped, but its port must be seen closed first: "Simulation" starts a
    // process of its own only when nothing listens there.
    ASSERT_TRUE(waitFor([&] { return !HmiManagerFrame::isLocalPortListening(quint16(transferPort)); }, 20000));

    // (9) Login required and no user with a PIN: "Simulation" is blocked and starts nothing.
    hmi->requireLoginCheck->setChecked(true);
    {
        ModalAnswerer answerer;
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), QStringLiteral("Simulation"))->trigger();
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_TRUE(answerer.texts.first().startsWith("HMI|HMI simulation blocked by project validation (1 error(s)):\n"))
            << answerer.texts.first().toStdString();
        EXPECT_TRUE(answerer.texts.first().contains("LOG-001")) << answerer.texts.first().toStdString();
    }
    // The port is still closed, so the blocked simulation did not start a runtime.
    EXPECT_FALSE(HmiManagerFrame::isLocalPortListening(quint16(transferPort)));
    {
        // Fills in just the PIN and leaves the user dialog's other fields at their defaults. Other
        // widgets are closed, so an unexpected box shows up in the texts instead of blocking the
        // test.
        ModalAnswerer answerer([](QWidget *widget) {
            auto *dialog = qobject_cast<QDialog *>(widget);
            if (!dialog || dialog->objectName() != QLatin1String("hmiUserDialog")) {
                widget->close();
                return;
            }
            dialog->findChild<QLineEdit *>(QStringLiteral("secretEdit"))->setText(QStringLiteral("1234"));
            // Posted so that the dialog closes after this handler has returned.
            QTimer::singleShot(0, dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                               &QAbstractButton::click);
        });
        hmi->addUserTriggered();
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }

    // (8) Nothing listens: "Simulation" starts palisade with the simulated provider and downloads.
    const QString simRoot = temp.path() + QStringLiteral("/sim");
    // A start pack, so that the slot's runtime.json and its free ports apply.
    auto environment = std::make_unique<SimulationEnvironment>(simRoot, idlePack(temp.path() + QStringLiteral("/idle")));
    // Copied out because the environment is destroyed as soon as the process has started, while
    // its log and gateway are read until the end of the test.
    const QString simLog = environment->log;
    const quint16 simHttp = environment->httpPort;
    qint64 pid = 0;
    QStringList texts;
    {
        StartedPidCapture capture;
        ModalAnswerer answerer(closeMessageBoxes);
        // The progress dialog's label changes while it stays open.
        QTimer labels;
        // Keeps each distinct label once, in the order first seen. It works while trigger() runs
        // its own event turns, and the timer is stopped right after.
        QObject::connect(&labels, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *progress = qobject_cast<QProgressDialog *>(widget);
                if (progress && progress->isVisible() && !texts.contains(progress->labelText()))
                    texts.append(progress->labelText());
            }
        });
        labels.start(0);
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), QStringLiteral("Simulation"))->trigger();
        labels.stop();
        pid = capture.pid();
        texts += answerer.texts;
    }
    environment.reset();
    // Ends the runtime on every way out of the test, including a failed ASSERT. The check matters:
    // kill() with pid 0 would signal the test's own process group, and with -1 every process it
    // may signal.
    struct Stop
    {
        qint64 pid;
        ~Stop()
        {
            if (pid > 0)
                ::kill(pid_t(pid), SIGTERM);
        }
    } stop{pid};
    ASSERT_GT(pid, 0) << texts.join('\n').toStdString() << readText(simLog).toStdString();
    EXPECT_TRUE(texts.contains("Starting HMI simulation...")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Waiting for palisade on port %1...").arg(transferPort)))
        << texts.join('|').toStdString();
    // The log is never cleared, so the counts add up: 1 after this download, 2 after the second
    // "Simulation".
    ASSERT_TRUE(waitFor([&] { return countOf(simLog, QStringLiteral("FILE_TR saved")) == 1; }))
        << readText(simLog).toStdString();
    EXPECT_TRUE(readText(simLog).contains("provider=sim")) << readText(simLog).toStdString();
    QJsonObject index;
    // Polled because the gateway can answer before the downloaded pack has replaced the start
    // pack.
    EXPECT_TRUE(waitFor([&] {
        index = gatewayJson(simHttp, QStringLiteral("/api/index"));
        const QJsonArray screens = index.value(QStringLiteral("screens")).toArray();
        return screens.size() == 1 && screens.first().toObject().value(QStringLiteral("screenId")) == QLatin1String("Home")
               && index.value(QStringLiteral("startupScreenId")) == QLatin1String("Home");
    }, 30000))
        << QJsonDocument(index).toJson().toStdString();

    // The pack holds the PIN's salted hash only.
    const QString stored = project->folder + QStringLiteral("/stored-pack.zip");
    // Built again here, so the pack contains the user added in step 9.
    ASSERT_TRUE(hmi->preparePack(&error)) << error.toStdString();
    writeText(stored, hmi->preparedPack());
    // pinHash has the form kind$salt$digest, and the digest must equal SHA-256 over the salt's raw
    // bytes followed by the PIN's four characters. A missing file or field raises an error in
    // Python, which leaves the output empty and fails the comparison just as "bad" does.
    EXPECT_EQ(python(QStringLiteral("import hashlib, json, sys, zipfile\n"
                                    "z = zipfile.ZipFile(sys.argv[1])\n"
                                    "users = json.loads(z.read('users.json'))['users']\n"
                                    "kind, salt, digest = users[0]['pinHash'].split('$')\n"
                                    "ok = kind == 'sha256' and hashlib.sha256(bytes.fromhex(salt) + b'1234').hexdigest() == digest\n"
                                    // The PIN as a text of its own: its four digits alone also turn up by chance in a
                                    // salt, a digest or an image.
                                    "plain = any(v == '1234' for v in users[0].values()) or any(b'\"1234\"' in z.read(n)"
                                    " for n in z.namelist() if not n.startswith('fonts/') and not n.startswith('drivers/'))\n"
                                    "print('verified' if ok and not plain else 'bad')\n"),
                     {stored}),
              "verified");

    // A second "Simulation" finds it listening: no second process, only a download; so does "Reload runtime".
    {
        StartedPidCapture capture;
        ModalAnswerer answerer(closeMessageBoxes);
        std::unique_ptr<QMenu> menu(device->buildMenu());
        menuEntry(menu.get(), QStringLiteral("Simulation"))->trigger();
        // A pid of 0 means that no process was started during the capture.
        EXPECT_EQ(capture.pid(), 0);
        EXPECT_TRUE(answerer.texts.isEmpty()) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_TRUE(waitFor([&] { return countOf(simLog, QStringLiteral("FILE_TR saved")) == 2; }))
        << readText(simLog).toStdString();
    // "Reload runtime" opens the same download dialog, so the helper can drive it under this
    // entry's name.
    const DownloadSeen reload = downloadFromMenu(device, QStringLiteral("Reload runtime"));
    EXPECT_TRUE(reload.ok) << reload.boxes.join('\n').toStdString();
    EXPECT_EQ(reload.result, "OK");
}
