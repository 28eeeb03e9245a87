// The hardware's section "HARD": its text, its part in a build, the upload
// taken back into the frame, and its transfer to the simulated PLC.
#include "SpecialFunctionsFixture.h"

#include <plcmodel/BuildMessage.h>
#include <app/BulidOutMessage.h>
#include <foundation/files/FileBytes.h>
#include <foundation/files/tests/FileFaults.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <frames/ProgramEditorFrame.h>
#include <hardware/rack/MenuBase.h>
#include <hardware/rack/ModHardForm.h>
#include <hardware/rack/ModPropsDlg.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/OnlineDialogs.h>
#include <online/transfer/TransferTree.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/tests/OnlineTestSupport.h>

#include <PrintQt.h>
#include <TestScreenshots.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolTip>
#include <QTreeWidget>

#include <functional>

namespace {

// The tip the widget shows when the mouse rests on its middle, as the application asks for it.
QString shownTip(QWidget *widget)
{
    // The event carries the point in the widget's own coordinates and on the screen, as a real
    // mouse rest would.
    const QPoint middle = widget->rect().center();
    QHelpEvent rest(QEvent::ToolTip, middle, widget->mapToGlobal(middle));
    // sendEvent handles the event before it returns, so the tip can be read in the next line
    // without waiting.
    QCoreApplication::sendEvent(widget, &rest);
    const QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // Gives an empty array when the file cannot be opened, which the callers use as "no such
    // file".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList rackNames(Hardwareconfig *frame)
{
    QStringList names;
    for (SubModule *sub : frame->cpuModule()->rightSubModules())
        names << QStringLiteral("%1@%2").arg(sub->name).arg(sub->slotNumber());
    return names;
}

QList<ModuleFrame *> rackModules(Hardwareconfig *frame)
{
    // The CPU comes first and the extension modules follow in rack order. The status words list
    // the states in this same order, so a position here can be matched with a position there.
    QList<ModuleFrame *> modules{frame->cpuModule()};
    for (SubModule *sub : frame->cpuModule()->rightSubModules())
        modules << sub;
    return modules;
}

QStringList frameNames(Hardwareconfig *frame)
{
    QStringList names;
    for (HSPulseForm *axis : frame->axisFrames())
        names << QStringLiteral("%1:%2").arg(axis->name()).arg(axis->axisIndex());
    for (HSCForm *counter : frame->counterFrames())
        names << QStringLiteral("%1:%2").arg(counter->name()).arg(counter->channelIndex());
    // The interrupt frame exists only when the configuration has one, so its absence is visible in
    // the list.
    if (frame->interruptFrame())
        names << QStringLiteral("interrupts");
    return names;
}

// Build output lines as "frame path|text".
struct BuildOutput
{
    // Collects from construction to destruction, so it is created just before the step whose
    // messages count. The handler holds this object's address, so the object must stay where it
    // was built.
    BuildOutput()
    {
        connection = QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo,
                                      [this](const QString &, const QString &path, const QString &text) {
                                          lines << path + QLatin1Char('|') + text;
                                      });
    }
    // The sender is a shared instance that lives on; without this its next message would be
    // written into a destroyed list.
    ~BuildOutput() { QObject::disconnect(connection); }
    QStringList lines;
    QMetaObject::Connection connection;
};

class HardwareTransfer : public SpecialFunctionsFixture
{
protected:
    // Answers every question with the button, recording "title|text".
    QStringList applyUpload(const QByteArray &bytes, int button)
    {
        // Installed before the upload is applied, because the message box blocks inside that call.
        // A modal of another kind is closed, so the test cannot hang on it.
        ModalAnswerer answerer([button](QWidget *modal) {
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, button);
            else
                modal->close();
        });
        // applyUploadedData takes no argument and reads this buffer, so the buffer is filled
        // first.
        frame->uploadData = bytes;
        frame->applyUploadedData();
        return answerer.texts;
    }
};

TEST_F(HardwareTransfer, TextOfTheSampleConfigurationMatchesItsGoldenFile)
{
    ASSERT_TRUE(buildSampleConfiguration());
    const QByteArray text = frame->buildDownloadData();
    const QByteArray golden = fileBytes(QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/sample-hard.txt"));
    // An unreadable golden file would be an empty array too; this tells that case apart from a
    // real difference in the text.
    EXPECT_FALSE(golden.isEmpty());
    EXPECT_EQ(text, golden) << text.toStdString();
    EXPECT_EQ(frame->buildDownloadData(), text) << "building leaves the frame as it was";

    // Only counters: "Hscs" without "Axiss".
    frame->removeAllPulseAndCounterFrames();
    // With the axes and counters removed first, the text holds one counter. Its ID is 2, after the
    // number in Hsc2, although it is the only one.
    frame->addHSConfig("Hsc2", "");
    const QString counters = QString::fromUtf8(frame->buildDownloadData());
    EXPECT_FALSE(counters.contains("<Axiss")) << counters.toStdString();
    EXPECT_TRUE(counters.contains("<Hscs>\n<Hsc ID=\"2\" Para=\"")) << counters.toStdString();
}

TEST_F(HardwareTransfer, CompileReportsPinFindingsAndNamesTheHandlers)
{
    EXPECT_TRUE(frame->referencedHandlerPrograms().isEmpty());
    ASSERT_TRUE(buildSampleConfiguration());
    addBlock(plc->getInterrupts(), "IRQC_1")->irqId = 17;
    InterruptCtrl *x1 = frame->interruptFrame()->rows().at(1);
    x1->fallingBox->setCurrentText("*Do Stop");
    InterruptCtrl *x2 = frame->interruptFrame()->rows().at(2);
    x2->risingBox->setCurrentText("IRQC_1"); // a row that is not enabled names nothing
    // Duplicates are kept: IRQC_0 is named by the counter and by the first interrupt row. The
    // second row adds its rising and falling handlers, and IRQC_1 is absent because its row is not
    // enabled.
    EXPECT_EQ(frame->referencedHandlerPrograms(), QStringList({"IRQC_0", "IRQC_0", "*Do Run", "*Do Stop"}));
    EXPECT_EQ(frame->interruptProgramNames(), frame->referencedHandlerPrograms());

    HSPulseForm *second = frame->addHighPulseConfig("Axis2", "");
    // Both axes get the same pulse output, which is the finding that the build has to report for
    // each of them.
    choose(frame->axisFrames().first()->hardwarePage()->pulse_out, 2);
    choose(second->hardwarePage()->pulse_out, 2);
    BuildOutput output;
    // Starts as true, so the check below proves that compile() cleared it; a warning must not
    // count as an error.
    bool error = true;
    EXPECT_EQ(frame->compile(&error, plc, 0), QString());
    EXPECT_FALSE(error);
    QStringList paths;
    for (const QString &line : output.lines) {
        EXPECT_TRUE(line.contains("|Warning")) << line.toStdString();
        paths << line.section('|', 0, 0);
    }
    // An axis may have several warnings and their order is not the point, so the paths are reduced
    // to a sorted list without repeats.
    paths.removeDuplicates();
    paths.sort();
    EXPECT_EQ(paths, QStringList({"PLC_0/Hardwareconfig/Axis1", "PLC_0/Hardwareconfig/Axis2"}));

    // The build compiles the interrupt programs the hardware names, and only those, and still succeeds.
    output.lines.clear();
    EXPECT_EQ(plc->convert(), QString()) << output.lines.join('\n').toStdString();
    // Searched in the joined names, so the check holds even if an entry carries more than the bare
    // program name.
    EXPECT_TRUE(plc->usedInterruptPrograms.join(' ').contains("IRQC_0")) << plc->usedInterruptPrograms.join(' ').toStdString();
    EXPECT_FALSE(plc->usedInterruptPrograms.join(' ').contains("IRQC_1"));
    EXPECT_TRUE(output.lines.join('\n').contains("PLC_0/Hardwareconfig/Axis2|Warning")) << output.lines.join('\n').toStdString();
}

// Each row: the uploaded text (from the sample's own, edited) and what the frame holds afterwards.
TEST_F(HardwareTransfer, UploadTakesTheTextBackAfterTheQuestion)
{
    ASSERT_TRUE(buildSampleConfiguration());
    const QByteArray sample = frame->buildDownloadData();
    const QStringList sampleRack = rackNames(frame);
    // One entry for each input or output group, in rack order, holding its first operand. The "own
    // text" case walks the groups in the same order and compares by position.
    QList<QStringList> sampleMaps;
    for (ModuleFrame *module : rackModules(frame))
        for (const ModuleDataPtr &variable : module->ioVariables)
            sampleMaps << QStringList(variable->mapList.value(0));
    const QByteArray cpuBlock = frame->cpuModule()->collectParameterBlock();
    menubase *pulses = frame->cpuModule()->findMenu("Pulse_config");
    ASSERT_NE(pulses, nullptr);
    const QByteArray axisBlock = frame->axisFrames().first()->parameterBytes();
    // An untouched channel's block: what emptying the frame leaves an axis.
    HSPulseForm *untouched = frame->addHighPulseConfig("Axis3", "");
    const QByteArray defaultAxisBlock = untouched->parameterBytes();
    // If both blocks were equal, the "empty blocks" case could not tell a cleared axis from one
    // that kept its values.
    ASSERT_NE(defaultAxisBlock, axisBlock);
    ASSERT_TRUE(frame->removeHighPulseFormSilently(untouched, nullptr));
    const QString question = "Scaning|Are you sure you want to update the hardware configuration of the current "
                             "project PLC_0\nThe current configuration data will be overwritten";
    QString axis = QString::fromUtf8(sample);
    axis = axis.mid(axis.indexOf("<Axis ID"));
    axis = axis.left(axis.indexOf('\n'));

    struct Case
    {
        const char *name;
        QByteArray text;
        int button;
        QStringList boxes;   // titles of the boxes shown, the question as a whole
        QStringList rack;
        QStringList frames;
        // Expected result of comparing the CPU's block with the sample's; false only where the
        // uploaded CPU is another one.
        bool cpuBlockKept;
    };
    QByteArray otherCpu = sample;
    // Only the CPU's name changes. The rack is then emptied, but axis, counter and interrupts are
    // still taken from the text.
    otherCpu.replace("<Module Name=\"QV110\"", "<Module Name=\"QV999\"");
    QString emptied = QString::fromUtf8(sample);
    // The pattern stops at the next quote, so each attribute is emptied by itself: Value="01,ff,"
    // becomes Value="" and the rest of the line stays.
    emptied.replace(QRegularExpression("Value=\"[^\"]*\""), "Value=\"\"");
    emptied.replace(QRegularExpression("Para=\"[^\"]*\""), "Para=\"\"");
    const QByteArray emptyValues = emptied.toUtf8();
    QByteArray thirdAxis = sample;
    // The added axis has ID 0, which is not a valid channel, and it comes first so that skipping
    // it must not stop the reading of the next one. The replacement after it looks for ID 1 and
    // leaves this line alone. The sample's axis becomes ID 3, which is index 2, hence "Axis3:2".
    thirdAxis.replace("<Axiss>\n", QByteArray("<Axiss>\n<Axis ID=\"0\" Para=\"01,\" Unit=\"hz\"/>\n"));
    thirdAxis.replace("<Axis ID=\"1\"", "<Axis ID=\"3\"");
    // Two cases never reach the question: a text cut in half does not parse and gives an error box
    // instead, and an empty upload shows no box at all. Both keep the sample as it was.
    const QList<Case> cases = {
        {"own text", sample, QMessageBox::Yes, {question}, sampleRack, {"Axis1:0", "Hsc1:0", "interrupts"}, true},
        {"other CPU", otherCpu, QMessageBox::Yes, {question}, {}, {"Axis1:0", "Hsc1:0", "interrupts"}, false},
        {"empty blocks", emptyValues, QMessageBox::Yes, {question}, sampleRack, {"Axis1:0", "Hsc1:0", "interrupts"}, true},
        {"axis three", thirdAxis, QMessageBox::Yes, {question}, sampleRack, {"Axis3:2", "Hsc1:0", "interrupts"}, true},
        {"not XML", sample.left(sample.size() / 2), QMessageBox::Yes, {"Hardware configuration"}, sampleRack,
         {"Axis1:0", "Hsc1:0", "interrupts"}, true},
        {"answered No", otherCpu, QMessageBox::No, {question}, sampleRack, {"Axis1:0", "Hsc1:0", "interrupts"}, true},
        {"failed upload", QByteArray(), QMessageBox::Yes, {}, sampleRack, {"Axis1:0", "Hsc1:0", "interrupts"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the sample.
        frame->uploadData = sample;
        {
            // This answerer ends with the block, before applyUpload installs its own, so two of
            // them never compete for one box.
            ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
            frame->applyUploadedData();
        }
        // Proves the starting point, so a leftover of the case before is reported here and not as
        // a failure of this one.
        ASSERT_EQ(QString::fromUtf8(frame->buildDownloadData()).toStdString(), QString::fromUtf8(sample).toStdString());

        BuildOutput output;
        QStringList boxes = applyUpload(c.text, c.button);
        for (QString &box : boxes) {
            // The question is compared word for word. Of other boxes only the title is kept, since
            // their text can hold details such as a parser's message.
            if (box != question)
                box = box.section('|', 0, 0);
        }
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(rackNames(frame), c.rack);
        EXPECT_EQ(frameNames(frame), c.frames);
        EXPECT_EQ(frame->cpuModule()->collectParameterBlock() == cpuBlock, c.cpuBlockKept);
        if (QByteArray(c.name) == "own text") {
            EXPECT_EQ(frame->buildDownloadData(), sample) << "building again gives the same text";
            int i = 0;
            // Both loops must run as they did when sampleMaps was filled, because i is the only
            // link between a group and its expected operand.
            for (ModuleFrame *module : rackModules(frame))
                for (const ModuleDataPtr &variable : module->ioVariables)
                    EXPECT_EQ(QStringList(variable->mapList.value(0)), sampleMaps.value(i++)) << variable->name.toStdString();
            EXPECT_EQ(frame->axisFrames().first()->unitText(), QStringLiteral("mm"));
            EXPECT_EQ(frame->interruptFrame()->rows().at(0)->risingHandler(), QStringLiteral("IRQC_0"));
            EXPECT_EQ(frame->interruptFrame()->rows().at(1)->risingHandler(), QStringLiteral("*Do Run"));
            EXPECT_EQ(frame->counterFrames().first()->page()->boundInterruptName(), QStringLiteral("IRQC_0"));
        }
        if (QByteArray(c.name) == "empty blocks") {
            EXPECT_EQ(frame->axisFrames().first()->parameterBytes(), defaultAxisBlock) << "nothing decoded from an empty text";
        }
        if (QByteArray(c.name) == "axis three") {
            EXPECT_EQ(frame->axisFrames().first()->parameterBytes(), axisBlock) << "its block went to channel 3";
            EXPECT_TRUE(output.lines.join('\n').contains("ID \"0\" was skipped")) << output.lines.join('\n').toStdString();
        }
    }

    // While the PLC is monitored an upload is refused.
    frame->setMonitor(true);
    // The one box is the refusal: the text names another CPU, which would have emptied the rack if
    // it had been applied.
    EXPECT_EQ(applyUpload(otherCpu, QMessageBox::Yes).size(), 1);
    frame->setMonitor(false);
    EXPECT_EQ(rackNames(frame), sampleRack);
}

TEST_F(HardwareTransfer, SectionGoesToTheSimulatedPlcAndComesBack)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    ASSERT_TRUE(buildSampleConfiguration());
    // The order of these checks matters: 2 is the answer before a link is set, and 128 comes with
    // a link but before anything has been prepared.
    EXPECT_EQ(frame->downloadToDevice(), 2) << "no link";
    const int port = SimProcessManager::instance()->acquireInstancePort("PLC_0", "QV110");
    ASSERT_GT(port, 0);
    PLCEthConnect link("127.0.0.1", port);
    // The PLC gets the address of a local object here, so the pointer is cleared further down,
    // before the test goes on to other links.
    plc->activeLink = &link;
    EXPECT_EQ(frame->queryDeviceFile(), 0) << "a fresh instance holds no HARD";
    EXPECT_EQ(frame->downloadToDevice(), 128) << "nothing prepared";

    const QByteArray text = frame->buildDownloadData();
    EXPECT_EQ(frame->prepareDownloadData(), text.size());
    EXPECT_EQ(frame->downloadData, text);
    EXPECT_EQ(fileBytes(frame->localCopyPath()), text);
    EXPECT_EQ(frame->localCopyPath(), QDir::cleanPath(project->folder + "/PLC_0/Hardwareconfig.xml"));
    EXPECT_EQ(frame->downloadToDevice(), 0);
    // Sending unchanged data has to count as a success too.
    EXPECT_EQ(frame->downloadToDevice(), 0) << "the same section again";
    EXPECT_EQ(frame->queryDeviceFile(), text.size());
    // Asking for the size must not fill the buffer; only the upload after it does.
    EXPECT_TRUE(frame->uploadData.isEmpty());
    EXPECT_EQ(frame->uploadFromDevice(), 0);
    EXPECT_EQ(frame->uploadData, text);
    plc->activeLink = nullptr;

    // The simulated PLC does not serve the local-bus scan.
    plc->link = new PLCEthConnect("127.0.0.1", port);
    ModalAnswerer answerer;
    frame->hardwareScanTriggered(false);
    // The scan reports a failed answer with the same words as a missing link, and the rack stays
    // as it was.
    EXPECT_EQ(answerer.texts, QStringList({"Scan failed|Please check if the communication of the current project PLC_0 is configured!"}));
    EXPECT_EQ(rackNames(frame), QStringList({"QV-16DI@1", "QV-4AI@2"}));
}

// Each row: the scan reply, the answer to the question, the boxes seen and the rack afterwards.
TEST_F(HardwareTransfer, ScanInstallsTheModulesTheLocalBusReports)
{
    ASSERT_TRUE(buildSampleConfiguration());
    const QStringList sampleRack = rackNames(frame);
    const QStringList sampleFrames = frameNames(frame);
    {
        ModalAnswerer answerer;
        frame->hardwareScanTriggered(false);
        EXPECT_EQ(answerer.texts, QStringList({"Scan failed|Please check if the communication of the current project PLC_0 is configured!"}))
            << "no link";
    }
    // A catalogue row for a short ident number.
    frame->cpuModule()->extensionTable.insert(26, "QV-2AO");
    LinkTestPeer peer;
    QStringList entries;
    // The handler reads entries through a reference, so each case only has to assign its reply
    // before scanning. Other requests are answered with status 0, so the link does not stall on
    // them.
    peer.setHandler([&entries](const LinkTestPeer::Request &r) -> QList<QByteArray> {
        if (LinkTestPeer::isLocalBusScan(r))
            return {LinkTestPeer::localBusScanReply(r, entries)};
        return {LinkTestPeer::status(r, 0)};
    });
    plc->link = new PLCEthConnect("127.0.0.1", peer.port());
    const QString question = "Update|Are you sure you want to update the hardware configuration of the current project: "
                             "PLC_0? The current configuration data will be lost!";
    struct Case
    {
        const char *name;
        QStringList reply;
        int button;
        QStringList boxes;
        QStringList rack;
    };
    // The rows build on each other: "answered No" and "nothing known" expect the rack the first
    // row installed. In that row the unknown 0x7777 is dropped without leaving a gap, so 0x1A
    // lands in slot 2 and not 3. An ID is read as hexadecimal with or without 0x: 1B01 in the last
    // row gives the QV-4AI. Without any known module the question is not asked.
    const QList<Case> cases = {
        {"second unknown", {"Name=a\nID=0x1A01\nVer=V1.2", "ID=0x7777\nVer=V9", "ID=0x1A\nVer=V2.0", ""}, QMessageBox::Yes,
         {question}, {"QV-16DI@1", "QV-2AO@2"}},
        {"answered No", {"ID=0x1B01"}, QMessageBox::No, {question}, {"QV-16DI@1", "QV-2AO@2"}},
        {"nothing known", {"ID=0x7777", "Ver=V1", "ID=zz"}, QMessageBox::Yes,
         {"Scan failed|The local bus of PLC_0 reported no module this project knows; the rack is kept."}, {"QV-16DI@1", "QV-2AO@2"}},
        {"one module", {"ID=1B01\nVer=3"}, QMessageBox::Yes, {question}, {"QV-4AI@1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        entries = c.reply;
        // Requests of the row before are dropped, so the checks on the last request speak about
        // this scan.
        peer.clearRequests();
        const int button = c.button;
        ModalAnswerer answerer([button](QWidget *modal) {
            if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                clickBoxButton(box, button);
            else
                modal->close();
        });
        frame->hardwareScanTriggered(false);
        EXPECT_EQ(answerer.texts, c.boxes);
        EXPECT_EQ(rackNames(frame), c.rack);
        // A scan replaces extension modules only; what was configured on the CPU has to survive
        // it.
        EXPECT_EQ(frameNames(frame), sampleFrames) << "axis, counter and interrupt frames stay";
        ASSERT_FALSE(peer.requests().isEmpty());
        // Only the last request is examined, as the link may have sent others before the scan
        // itself.
        EXPECT_TRUE(LinkTestPeer::isLocalBusScan(peer.requests().last()));
        EXPECT_TRUE(peer.requests().last().payload.isEmpty());
        if (QByteArray(c.name) == "second unknown") {
            ModPropsDlg dialog(frame->cpuModule()->rightSubModules().first());
            // The version text from the bus has to reach the property dialog as well as the
            // module.
            EXPECT_EQ(dialog.findChild<QLineEdit *>("lineEdit_Ver")->text(), QStringLiteral("V1.2"));
            EXPECT_EQ(frame->cpuModule()->rightSubModules().last()->versionText, QStringLiteral("V2.0"));
        }
    }
    // While monitoring the scan does nothing.
    frame->setMonitor(true);
    peer.clearRequests();
    frame->hardwareScanTriggered(false);
    EXPECT_TRUE(peer.requests().isEmpty());
    frame->setMonitor(false);
    Q_UNUSED(sampleRack);
}

TEST_F(HardwareTransfer, MonitoringReadsTheModuleStatesFromTheStatusWords)
{
    frame->resize(1100, 600);
    frame->show();
    struct Case
    {
        int modules;
        QStringList words;
    };
    // One word holds two states, and the CPU takes the first. No modules means 1 state and 1 word;
    // 2 modules mean 3 states and 2 words; 3 mean 4 states and still 2 words; 4 mean 5 states and
    // 3 words.
    const QList<Case> cases = {{0, {"SD220"}}, {2, {"SD220", "SD221"}}, {3, {"SD220", "SD221"}}, {4, {"SD220", "SD221", "SD222"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modules);
        // The rack is emptied while monitoring is off, because a monitored rack refuses changes.
        frame->clearSubModules();
        for (int slot = 1; slot <= c.modules; ++slot)
            ASSERT_NE(frame->cpuModule()->installSubModule("QV-16DI", frame->cpuModule()->family, slot), nullptr);
        frame->setMonitor(true);
        QStringList words;
        // Name and address are both recorded, since a variable with the right name could still
        // read another register.
        for (const PLC_VAR_PTR &var : frame->monitorVars)
            words << var->name() + "@" + var->address();
        QStringList expected;
        for (const QString &word : c.words)
            expected << word + "@" + word;
        EXPECT_EQ(words, expected);
        std::vector<PLC_VAR_PTR> collected;
        frame->collectMonitorVars(collected);
        // This compares shared pointers, so the collector has to hand out the very variables the
        // frame keeps; equal copies would not receive the frame's values.
        EXPECT_EQ(collected, frame->monitorVars);
        // Switching on shows every module missing until the first values come.
        EXPECT_EQ(frame->cpuModule()->header()->state, 0);
        for (SubModule *sub : frame->cpuModule()->rightSubModules())
            EXPECT_EQ(sub->header()->state, 0);
        frame->setMonitor(false);
        EXPECT_TRUE(frame->monitorVars.empty());
        // Emptied by hand, so that a result left from the call above cannot hide what the second
        // call adds.
        collected.clear();
        frame->collectMonitorVars(collected);
        EXPECT_TRUE(collected.empty());
    }

    // SD220 = 0x0302: the CPU runs ("Op"), the first module stands ("Stop"); SD221 holds the next two.
    frame->setMonitor(true);
    // The last case left four modules in the rack, which gives the three words used here.
    ASSERT_EQ(frame->monitorVars.size(), 3u);
    // The low byte comes first: 02 is the CPU's state and 03 the first module's. In the next word
    // 01 belongs to the second module and 00 to the third. The last word gets no value, so the
    // fourth module stays at 0.
    frame->monitorVars[0]->setValueBytes(QByteArray::fromHex("0203"));
    frame->monitorVars[1]->setValueBytes(QByteArray::fromHex("0100"));
    frame->refreshMonitorView();
    QStringList states;
    for (ModuleFrame *module : rackModules(frame))
        states << QString::number(module->header()->state);
    EXPECT_EQ(states, QStringList({"2", "3", "1", "0", "0"}));
    EXPECT_EQ(frame->cpuModule()->nameLabel()->styleSheet().contains("#00FFFF", Qt::CaseInsensitive), true)
        << frame->cpuModule()->nameLabel()->styleSheet().toStdString();
    // A picture is written only when the variable names a folder; it takes no part in the checks.
    if (qEnvironmentVariableIsSet("QUORVANTIS_SCREENSHOTS"))
        frame->grab().save(QDir(qEnvironmentVariable("QUORVANTIS_SCREENSHOTS")).filePath("hardware-monitoring.png"));
    // The lock: no node menu, no edit of the rack.
    EXPECT_EQ(frame->createHardwareItemMenu(), nullptr);
    // Slot 5 is free, so it is the lock and not a full rack that keeps the count at 4.
    frame->pressFrame(frame->cpuModule()->frameAtSlot(5), Qt::LeftButton);
    frame->addSubModule("QV-4AI");
    EXPECT_EQ(frame->cpuModule()->rightSubModules().size(), 4);
    frame->setMonitor(false);
}

TEST_F(HardwareTransfer, LocalCopyThatCannotBeWrittenIsReportedAndTheBufferStays)
{
    ASSERT_TRUE(buildSampleConfiguration());
    const QString plcFolder = QDir(project->folder).filePath("PLC_0");
    struct Case
    {
        const char *name;
        // The failure is set up and undone inside the function, so the checks after it can read
        // the file system normally.
        std::function<int()> prepare;
        const char *reason;
        QByteArray copyAfter;
    };
    const Case cases[] = {
        {"a file where the PLC's folder would be",
         [&] {
             // An ordinary file with the folder's name makes creating the folder fail. It is
             // removed again because the next case needs a real folder there.
             QFile blocker(plcFolder);
             EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
             blocker.close();
             const int size = frame->prepareDownloadData();
             blocker.remove();
             return size;
         },
         "its folder cannot be made", QByteArray()},
        {"a full disk",
         [&] {
             EXPECT_TRUE(QDir().mkpath(plcFolder));
             // The older copy is written before the limit applies. It must survive the failed
             // write, which shows that the new text does not overwrite it in place.
             EXPECT_TRUE(writeFileBytes(frame->localCopyPath(), "previous"));
             // The limit stands in for a full disk, which is why the expected reason is the
             // system's text for a file over the size limit. It ends when the function returns,
             // after the result has been computed.
             FileSizeLimit full(16);
             return frame->prepareDownloadData();
         },
         "File too large", "previous"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BuildOutput output;
        const int size = c.prepare();
        // The prepared data is what goes to the PLC, so a failed local copy costs a warning but
        // neither the buffer nor the returned size.
        EXPECT_EQ(size, frame->downloadData.size());
        EXPECT_FALSE(frame->downloadData.isEmpty());
        ASSERT_EQ(output.lines.size(), 1);
        EXPECT_TRUE(output.lines.first().startsWith("PLC_0/Hardwareconfig|Warning:The local copy"))
            << output.lines.first().toStdString();
        EXPECT_TRUE(output.lines.first().endsWith(QLatin1String(c.reason))) << output.lines.first().toStdString();
        // In the first case no copy was ever made, and the helper's empty array stands for that.
        EXPECT_EQ(fileBytes(frame->localCopyPath()), c.copyAfter);
    }
}

TEST_F(HardwareTransfer, DownloadConfigOpensTheDialogForTheConfigurationFrames)
{
    installOnlineDialogs();
    QStringList rows;
    int dialogs = 0;
    // Runs while the download dialog is open. It reads the rows and then rejects the dialog, so
    // nothing is sent.
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<DownDialog *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        ++dialogs;
        QTreeWidgetItem *top = dialog->tree()->topLevelItem(0);
        // The test of top ends the loop at once for an empty tree, where topLevelItem(0) is null.
        for (int i = 0; top && i < top->childCount(); ++i) {
            QTreeWidgetItem *row = top->child(i);
            Framebase *rowFrame = row->data(1, TransferTree::ObjectRole).value<Framebase *>();
            // A row that stands for a frame is listed by the frame's name; a step without one,
            // such as "Stop PLC", is listed by its key.
            rows << (rowFrame ? rowFrame->name() : row->data(0, TransferTree::KeyRole).toString());
        }
        dialog->reject();
    });
    // Returns only after the dialog was closed, so the counters are final in the next line.
    frame->hardwareDownloadTriggered(false);
    EXPECT_EQ(dialogs, 1);
    // Has to stop the test when nothing was listed, because first() needs a row.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.first(), QStringLiteral("Stop PLC"));
    EXPECT_TRUE(rows.contains("Hardwareconfig"));
    EXPECT_FALSE(rows.contains("Program"));
    EXPECT_FALSE(rows.contains("Project_ZIP"));
    EXPECT_EQ(plc->activeLink, nullptr) << "the dialog's link is cleared again";
}

} // namespace

namespace {

QString readLog(const QString &path)
{
    // A log that does not exist yet reads as empty, so callers can poll it from the start.
    return QString::fromUtf8(fileBytes(path));
}

// Main moves 42 to D0 while X010, the first input of the QV-16DI, is off.
bool writeMainOnTheFirstModulesInput(PLC_Project *plc, const QString &input = QStringLiteral("X010"))
{
    // The cast gives null until the ladder editor has been registered and initialised, so tests do
    // both before calling this. An editor without a network gives false too.
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    if (!ladder || ladder->networkList().isEmpty())
        return false;
    LDEditbaseForm *network = ladder->networkList().at(0);
    auto *contact = new LdiCell(0, 0);
    contact->setOperands({input});
    auto *move = new InstructionCell(1, 0, 3);
    move->setInstruction(QStringLiteral("MOV"));
    move->setOperands({QStringLiteral("K42"), QStringLiteral("D0")});
    // The contact goes in first; if it is refused, the instruction is not inserted and the caller
    // sees false.
    return network->insertCell(contact) && network->insertCell(move);
}

// The question before a module is deleted names the module's I/O that the program uses, and only that.
TEST_F(HardwareTransfer, TheDeleteQuestionNamesTheIoTheProgramUses)
{
    // The order counts: the editor type is registered, then the frame creates its editor, and only
    // then can the content be reset and the network filled.
    registerLadderEditor();
    plc->mainFrame()->initializeEditor();
    plc->mainFrame()->resetContent();
    ASSERT_TRUE(buildSampleConfiguration());
    // X21 is the second input of the first right module's X020..X037.
    ASSERT_TRUE(writeMainOnTheFirstModulesInput(plc, QStringLiteral("X21")));
    const QList<SubModule *> modules = frame->cpuModule()->rightSubModules();
    ASSERT_GE(modules.size(), 2);
    const struct
    {
        // One module whose input the program uses and one whose I/O it does not touch, so both
        // outcomes of the question are covered.
        SubModule *module;
        bool named;
    } cases[] = {{modules.at(0), true}, {modules.at(1), false}};
    for (const auto &c : cases) {
        frame->pressFrame(c.module, Qt::LeftButton);
        // Answering No keeps the module, so the pointers taken before the loop remain valid for
        // the next row.
        ModalAnswerer no(answerWith(QDialogButtonBox::No));
        frame->deleteItem();
        ASSERT_EQ(no.texts.size(), 1) << c.module->name.toStdString();
        // The program was given X21, and the question shows the operand in its full form X021.
        EXPECT_EQ(no.texts.first().contains("The program uses this module's I/O: X021"), c.named)
            << no.texts.first().toStdString();
    }
    EXPECT_EQ(frame->cpuModule()->rightSubModules(), modules) << "No keeps the modules";
}

// The sample project on the simulated PLC: the hardware goes down with the program, comes back
// byte for byte, shows its module states while online and goes down alone again.
TEST_F(HardwareTransfer, RoadFromTheBuildToTheModuleStatesOnTheSimulatedPlc)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    // Set before the simulator starts, as the log is needed from its first line; the checks below
    // look there for complaints about the hardware.
    sim.simulator.errorLogPath = temp.filePath("simulator.log");
    ASSERT_TRUE(sim.simulator.startAndWait());
    registerLadderEditor();
    plc->mainFrame()->initializeEditor();
    plc->mainFrame()->resetContent();
    ASSERT_TRUE(buildSampleConfiguration());
    addBlock(plc->getInterrupts(), "IRQC_1")->irqId = 17; // bound nowhere
    ASSERT_TRUE(writeMainOnTheFirstModulesInput(plc));
    auto d0 = std::make_shared<PLC_Var>(plc, QStringLiteral("D0"), qint32(PLC_TypeKind::Int));
    d0->setAddress(QStringLiteral("D0"));
    WatchFrame watch(plc, d0);
    StandInMainWindow window(project.get());
    // The watch frame is open beside the rack so that D0 is among the values read while online;
    // the loop that waits for 42 depends on it.
    window.open = {frame, &watch};

    // Build, then the PLC node's "Download" to the PLC's simulated instance: the walk shows OK
    // for the hardware beside the program (its ProgCfg, then its code).
    installOnlineDialogs();
    const int firstPort = SimProcessManager::instance()->acquireInstancePort(plc->name, plc->type);
    ASSERT_GT(firstPort, 0);
    // The PLC's old link is deleted before the pointer is replaced, or it would be lost.
    delete plc->link;
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), firstPort);
    // The build has to succeed before the download, which sends what it produced.
    ASSERT_TRUE(plc->convert().isEmpty());
    {
        // The driver works through the dialog while onPLCDown blocks. It ends with the block, so
        // it does not handle the boxes of the next step.
        DownloadDriver download;
        plc->onPLCDown(false);
        ASSERT_EQ(download.dialogs, 1);
        EXPECT_FALSE(download.timedOut) << download.report();
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Stop PLC")).toStdString(), "OK") << download.report();
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Program")).toStdString(), "OK") << download.report();
        EXPECT_EQ(download.status(plc->name, frame).toStdString(), "OK") << download.report();
    }

    {
        // Its collected texts go into the failure message, so a box shown during the start
        // explains why the start failed.
        ModalAnswerer answerer;
        QString error;
        ASSERT_TRUE(plc->startVirUvuulation(&error)) << (answerer.texts.join('\n') + error).toStdString();
    }
    EXPECT_TRUE(plc->usedInterruptPrograms.join(' ').contains("IRQC_0"));
    EXPECT_FALSE(plc->usedInterruptPrograms.join(' ').contains("IRQC_1"));
    ASSERT_TRUE(plc->online);

    // The section went down with the program, and the PLC's local bus took it without a complaint.
    PLCEthConnect direct("127.0.0.1", plc->simulationPort);
    QByteArray stored;
    ASSERT_EQ(direct.uploadFile("HARD", stored, plc->readPasswordCache), 0);
    EXPECT_EQ(stored, frame->buildDownloadData());
    const QString log = readLog(sim.simulator.errorLogPath);
    EXPECT_FALSE(log.contains("localbus", Qt::CaseInsensitive) || log.contains("invalid")) << log.toStdString();

    // Main runs on the module's input; the rack shows the states the status words give.
    EXPECT_TRUE(waitUntil([&] {
        const QByteArray bytes = d0->valueBytes();
        // The value is empty until the first reading arrives, so the size is tested before the
        // bytes. The low byte comes first: 42 followed by 0 is the number 42.
        return bytes.size() >= 2 && quint8(bytes.at(0)) == 42 && bytes.at(1) == 0;
    })) << d0->valueBytes().toHex().toStdString();
    // No module answers on the simulated PLC: the rack says its modules are simulated, not missing, and each
    // tip, as the mouse resting on the name shows it, says what the simulator does with that module.
    ASSERT_TRUE(frame->isMonitoring());
    frame->resize(1100, 700);
    frame->show();
    const QList<SubModule *> modules = frame->cpuModule()->rightSubModules();
    ASSERT_EQ(modules.size(), 2);
    const struct
    {
        ModuleFrame *slot;
        const char *tip;
    } tips[] = {
        {frame->cpuModule(), "Sim: simulated: the simulator runs the program of this CPU"},
        {modules.at(0), "Sim: simulated: the program reads this module's inputs X020:X037 in the simulated PLC's "
                        "memory; online writes set them"},
        {modules.at(1), "Sim: simulated: the program reads this module's inputs D5006:D5009 in the simulated PLC's "
                        "memory; online writes set them"},
    };
    for (const auto &t : tips) {
        EXPECT_EQ(t.slot->header()->state, ModHardForm::SimulatedState) << t.slot->name.toStdString();
        // The tip is fetched by sending the event the mouse would cause, so the text is checked as
        // it is displayed and not as it is stored.
        EXPECT_EQ(shownTip(t.slot->nameLabel()), QString::fromLatin1(t.tip)) << t.slot->name.toStdString();
    }
    QuorvantisTest::keepScreenshot(frame, QStringLiteral("rack-on-the-simulated-plc.png"));
    auto sd220 = std::make_shared<PLC_Var>(plc, QStringLiteral("SD220"), qint32(PLC_TypeKind::Word));
    sd220->setAddress("SD220");
    // The same bytes as in the monitoring test: 02 for the CPU and 03 for the first module.
    // Written to the PLC, they have to come back through the monitoring, and the rack then shows
    // these states in place of the simulated one.
    sd220->setValueBytes(QByteArray::fromHex("0203"));
    plc->writeVariableValues({sd220});
    EXPECT_TRUE(waitUntil([&] {
        return frame->cpuModule()->header()->state == 2
               && frame->cpuModule()->rightSubModules().first()->header()->state == 3;
    })) << "CPU " << frame->cpuModule()->header()->state;

    // An axis number the PLC does not have is named in its log.
    plc->onPLCCloseConnest(false);
    ASSERT_FALSE(plc->online);
    // The rack takes no edits while it is monitored, and monitoring does not have to end within
    // the call that closes the connection. So the test waits before it adds the axis.
    ASSERT_TRUE(waitUntil([&] { return !frame->isMonitoring(); }));
    frame->addHighPulseConfig("Axis5", "");
    const int port = SimProcessManager::instance()->acquireInstancePort("PLC_0", "QV110");
    ASSERT_GT(port, 0);
    PLCEthConnect fresh("127.0.0.1", port);
    plc->activeLink = &fresh;
    auto answerer = std::make_unique<ModalAnswerer>(); // a failure below is answered, never waited on
    // Both flags start as true, so a false afterwards can only come from the comparison with the
    // PLC.
    bool programSame = true;
    bool hardwareSame = true;
    ASSERT_EQ(plc->checkProjectSync(programSame, hardwareSame), 0);
    EXPECT_FALSE(hardwareSame); // a fresh PLC has no "HARD"
    // Prepared anew, because the buffer from the first download does not contain Axis5.
    frame->prepareDownloadData();
    EXPECT_EQ(frame->downloadToDevice(), 0);
    ASSERT_EQ(plc->checkProjectSync(programSame, hardwareSame), 0);
    EXPECT_TRUE(hardwareSame);
    // The unchanged hardware goes down again without a complaint (the link turns 130 into 0).
    frame->prepareDownloadData();
    EXPECT_EQ(frame->downloadToDevice(), 0);
    // The program's configuration names the sections the PLC loads.
    EXPECT_EQ(plc->downloadProgCfg(), 0);
    EXPECT_EQ(plc->notifyDownloadComplete(&fresh), 0);
    plc->activeLink = nullptr;
    // The hardware node's "Down load config" sends the unchanged hardware alone and shows OK.
    answerer.reset();
    delete plc->link;
    plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
    {
        DownloadDriver download;
        frame->hardwareDownloadTriggered(false);
        ASSERT_EQ(download.dialogs, 1);
        EXPECT_FALSE(download.timedOut) << download.report();
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Stop PLC")).toStdString(), "OK") << download.report();
        EXPECT_EQ(download.status(plc->name, frame).toStdString(), "OK") << download.report();
        // The dash is the status of a row that was not sent, so the program is shown to have
        // stayed out of this download.
        EXPECT_EQ(download.status(plc->name, QStringLiteral("Program")).toStdString(), "-") << download.report();
    }
    // The log is written by another process, so the line may arrive after the download has
    // finished; it is polled and not read once.
    EXPECT_TRUE(waitUntil([&] {
        return readLog(sim.simulator.errorLogPath).contains("Axis ID 5 invalid, use 0 to disable or 1..4");
    })) << readLog(sim.simulator.errorLogPath).toStdString();
}

} // namespace
