// The download, upload and connection dialogs, driven like a user would,
// against QuorvantisSIM instances on loopback.
#include <frames/commands/HmiFrameCommands.h>
#include <project/tests/OnlineTestSupport.h>
#include <project/tests/ProjectFixture.h>

#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <online/device/ConnectDialog.h>
#include <online/device/ConnectSetDialog.h>
#include <online/link/PLCEthConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/TransferTree.h>
#include <online/transfer/UploadDialog.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QThread>
#include <QTreeWidget>

#include <PrintQt.h>

#include <atomic>
#include <functional>
#include <memory>
#include <TestScreenshots.h>

namespace {

// A configuration frame with the device file "TCFG", or one the device refuses.
// With a gate, its transfers in either direction wait until the gate opens.
class ConfigFrame : public Framebase
{
public:
    // The answer is the result code of both transfers: 0 lets the download go on to the device,
    // while any other value, such as 132, is returned without using the link.
    ConfigFrame(PLC_Project *plc, int answer, const QString &name = QStringLiteral("TestConfig"))
        : Framebase(plc)
        , m_plc(plc)
        , m_answer(answer)
    {
        // Only the default name gets a title that differs from it, so a test can tell whether a
        // row is labelled by title or by name. "Held" and "Later" use one text for both.
        setNameAndTitle(name, name == QLatin1String("TestConfig") ? QStringLiteral("Test configuration") : name);
        setFolderPath(plc->name);
    }
    bool isDownloadable() const override { return true; }
    // Four is the length of the "cfg1" content that downloadToDevice() sends.
    int prepareDownloadData() override { return 4; }
    int downloadToDevice() override
    {
        // Counted before the wait, so a transfer held at the gate already reads as 1. The counter
        // is atomic because the dialog's worker raises it while the test thread reads it.
        ++downloads;
        hold();
        if (m_answer != 0)
            return m_answer;
        return m_plc->activeLink->downloadFile(QStringLiteral("TCFG"), QByteArray("cfg1"), true, true,
                                               QByteArray(16, '\0'));
    }
    int uploadFromDevice() override
    {
        // An upload exchanges nothing with the device: it counts, waits at the gate if there is
        // one and returns the fixed answer.
        ++uploads;
        hold();
        return m_answer;
    }
    void reloadDeviceData() override { ++reloads; }
    std::atomic<int> downloads{0};
    std::atomic<int> uploads{0};
    int reloads = 0;
    // Not owned. The gate is a local of the test, so it has to outlive any transfer that waits on
    // it. One release() lets one transfer through.
    QSemaphore *gate = nullptr;
    // Set by the worker once it is inside a transfer and not cleared again. Tests wait for it
    // before they press Stop, clear the tree or destroy the dialog, so the interruption lands
    // during the transfer and not ahead of it.
    std::atomic<bool> held{false};

private:
    void hold()
    {
        if (!gate)
            return;
        held = true;
        // The 30-second limit lets the worker go on even if a failed test leaves the gate shut.
        // The result is ignored, so after a timeout the transfer continues just as if the gate had
        // opened.
        gate->tryAcquire(1, 30000);
    }

    PLC_Project *m_plc;
    int m_answer;
};

// The HMI manager frame's part in a pack download: the pack it prepared.
class PackFrame : public Framebase
{
    Q_OBJECT
public:
    explicit PackFrame(QByteArray pack)
        : Framebase(nullptr)
        , m_pack(std::move(pack))
    {
        setNameAndTitle(QStringLiteral("HMI"), QStringLiteral("HMI"));
    }
    int downloadPack(PLCConnect *link)
    {
        return link->downloadFile(QStringLiteral("HMI"), m_pack, true, true, QByteArray(16, '\0'));
    }

private:
    QByteArray m_pack;
    // The handler captures nothing and works on the frame it is handed. Two PackFrames can
    // therefore be alive at once, as in the HMI pack test, and either registration gives the right
    // pack's size.
    ScopedCommandHandler<std::optional<int>(Framebase *, QString *)> m_preparePack{
        IdeCommands::hmiPreparePack, [](Framebase *frame, QString *) -> std::optional<int> {
            // The cast needs the class's Q_OBJECT, which is why this source file includes its own
            // moc output after the tests. Another kind of frame gives nullopt, meaning that this
            // handler has no answer for it.
            auto *pack = qobject_cast<PackFrame *>(frame);
            // An empty pack gives 0, not nullopt. The dialog is expected to take that 0 as a
            // failed preparation and to send nothing.
            return pack ? std::optional<int>(pack->m_pack.size()) : std::nullopt;
        }};
    // Runs over the link the caller passes in, not over one of the frame's own; the frame was
    // built without a PLC. The value handed back is the result code of downloadFile().
    ScopedCommandHandler<std::optional<int>(Framebase *, PLCConnect *)> m_downloadPack{
        IdeCommands::hmiDownloadPack, [](Framebase *frame, PLCConnect *link) -> std::optional<int> {
            auto *pack = qobject_cast<PackFrame *>(frame);
            return pack ? std::optional<int>(pack->downloadPack(link)) : std::nullopt;
        }};
};

// Lists the rows under one PLC in display order. Rows without a KeyRole value are the
// configuration frames and appear as "frame". The PLC row must exist, since topLevelItem() returns
// null for an index out of range and the result is used unchecked.
QStringList childKeys(QTreeWidget *tree, int row)
{
    QStringList keys;
    QTreeWidgetItem *plcRow = tree->topLevelItem(row);
    for (int i = 0; i < plcRow->childCount(); ++i) {
        const QVariant key = plcRow->child(i)->data(0, TransferTree::KeyRole);
        keys.append(key.isValid() ? key.toString() : QStringLiteral("frame"));
    }
    return keys;
}

QString statusText(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return transferRowStatus(tree, item);
}

// The status sits in a widget in column 2, so the row must have one: the progress bar on a
// top-level row, the status widget on a child row.
QString statusStyle(QTreeWidget *tree, QTreeWidgetItem *item)
{
    return tree->itemWidget(item, 2)->styleSheet();
}

void saveShot(QWidget *widget, const QString &name)
{
    QuorvantisTest::keepScreenshot(widget, name);
}

// The simulated firmware reports a device type of its own: the pre-check
// asks, and goes on when the user accepts it.
void acceptOtherDeviceType(ModernMessageBox *box, QMessageBox::StandardButton otherwise)
{
    // The box is told apart by its title alone. With No as the other answer, "Request" still gets
    // Yes and the download goes on, while "Start PLC" is declined.
    clickBoxButton(box, box->windowTitle() == QLatin1String("Request") ? QMessageBox::Yes : otherwise);
}

// Runs Start, accepts the device type and answers the other questions with
// the given button; the titles of the boxes it answered.
QStringList runDownload(DownDialog &dialog, QMessageBox::StandardButton answer)
{
    QStringList titles;
    // Installed before Start is clicked, because the questions are modal and can open while the
    // click is still being handled. Boxes of other types are left unanswered here.
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal)) {
            titles.append(box->windowTitle());
            acceptOtherDeviceType(box, answer);
        }
    });
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_start"))->click();
    // Waits for both conditions, so the verdict is in and no worker is left when the caller reads
    // the rows. It is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value; after a timeout the caller still gets the titles collected so far.
    EXPECT_TRUE(waitUntil([&] { return dialog.hasFinished() && !dialog.isBusy(); }));
    return titles;
}

class TransferDialogs : public ProjectFixture
{
protected:
    // The calling test must have created its IdeSimulator first. The instance is registered under
    // the PLC's name, so names must differ between PLCs, and the test hands the instance back with
    // releaseInstance(name).
    PLC_Project *simulatedPlc(const QString &name)
    {
        PLC_Project *plc = addPlc(*project, name);
        const int port = SimProcessManager::instance()->acquireInstancePort(name, plc->type);
        EXPECT_GT(port, 0);
        plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), port);
        // The transfers go over activeLink, not link. A PLC without it gets no further than
        // "Parameters not defined", as UploadNeedsTheActiveLink shows.
        plc->activeLink = plc->link;
        EXPECT_TRUE(plc->assemble(QStringLiteral("LD X0\rOUT Y0\rFEND\r\rEND\r")));
        return plc;
    }
    // A simulated PLC with two configuration frames: "Held" waits inside its
    // transfer until `gate` opens, "Later" comes after it.
    struct HeldPlc
    {
        PLC_Project *plc;
        ConfigFrame *held;
        ConfigFrame *later;
    };
    // Registration order is row order and so transfer order: "Held" first, then "Later". Whether
    // "Later" was transferred therefore shows if the worker went on after "Held". Both frames
    // answer 0, so neither stops the walk by failing.
    HeldPlc heldPlc(const QString &name, QSemaphore *gate)
    {
        PLC_Project *plc = simulatedPlc(name);
        auto *held = new ConfigFrame(plc, 0, QStringLiteral("Held"));
        held->gate = gate;
        plc->registerFrame(held);
        auto *later = new ConfigFrame(plc, 0, QStringLiteral("Later"));
        plc->registerFrame(later);
        return {plc, held, later};
    }
};

// An upload of the PLC's configuration frames alone.
UploadDialog *frameUpload(PLC_Project *plc)
{
    auto *dialog = new UploadDialog(plc, 0);
    // Child 0 of an upload's PLC row is "Program". Clearing it leaves the configuration frames as
    // the checked rows. The caller owns the returned dialog, which has no parent.
    TransferTree::setChecked(dialog->tree(), dialog->tree()->topLevelItem(0)->child(0), false);
    return dialog;
}

TEST_F(TransferDialogs, RowsFollowTheMode)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    plc->registerFrame(new ConfigFrame(plc, 0));
    struct Case
    {
        int mode;
        QStringList keys;
    };
    // Mode 0 offers program and frames, 1 the program with its archive, 2 the frames, and 3
    // neither. "Stop PLC" leads the list in each mode, so child indexes in the other tests follow
    // from this table: in mode 0 the program is child 2 and the first frame child 3.
    const Case cases[] = {
        {0, {"Stop PLC", "Project_ZIP", "Program", "frame"}},
        {1, {"Stop PLC", "Project_ZIP", "Program"}},
        {2, {"Stop PLC", "frame"}},
        {3, {"Stop PLC"}},
    };
    for (const Case &c : cases) {
        DownDialog dialog(plc, c.mode);
        ASSERT_EQ(dialog.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(childKeys(dialog.tree(), 0), c.keys) << c.mode;
    }

    // The archive row starts unchecked and greyed with "compiled only"; the chooser fills "entire project".
    DownDialog dialog(plc, 0);
    QTreeWidgetItem *zip = dialog.tree()->topLevelItem(0)->child(1);
    EXPECT_FALSE(TransferTree::isChecked(zip));
    auto *chooser = qobject_cast<ProjectZipModeWidget *>(dialog.tree()->itemWidget(zip, 0));
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->label()->text(), "Project ZiP(compiled only)");
    EXPECT_EQ(chooser->label()->styleSheet(), "color: #a0a0a0;");
    // Goes through the check box widget and not through TransferTree::setChecked(), so it also
    // shows that a user's click reaches the state isChecked() reads.
    TransferTree::checkBoxOf(dialog.tree(), zip)->setChecked(true);
    EXPECT_TRUE(TransferTree::isChecked(zip));
    QListWidget *list = chooser->popupList();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Download entire project");
    chooser->findChild<QPushButton *>(QStringLiteral("projectZipDropBtn"))->click();
    EXPECT_TRUE(list->isVisible());
    // The signal is emitted directly in place of a mouse click on the entry. Choosing it must
    // close the popup, store mode 1 on the row and change the label.
    emit list->itemClicked(list->item(1));
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(zip->data(0, TransferTree::ArchiveModeRole).toInt(), 1);
    EXPECT_EQ(chooser->label()->text(), "Project ZiP(entire project)");
    dialog.show();
    saveShot(&dialog, "download-dialog.png");

    // The main window's form leaves out simulated and online PLCs.
    plc->online = true;
    DownDialog all(project.get());
    EXPECT_EQ(all.tree()->topLevelItemCount(), 0);
    plc->online = false;
}

TEST_F(TransferDialogs, ResultCodesShowTheirTextInTheirColour)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    DownDialog dialog(plc, 1);
    QTreeWidgetItem *row = dialog.tree()->topLevelItem(0);
    QTreeWidgetItem *program = row->child(2);
    struct Case
    {
        int code;
        const char *colour;
    };
    // Green is not reserved for 0: code 130, an unmodified file, counts as success too. Codes 8
    // and 128 are warnings in orange, and 132 and 1 are failures in red. The same two rows are
    // reused for all codes, so each message must fully replace the one before.
    const Case cases[] = {{0, "green"}, {130, "green"}, {8, "#FFA500"}, {128, "#FFA500"}, {132, "red"}, {1, "red"}};
    for (const Case &c : cases) {
        dialog.showMessage(program, c.code);
        EXPECT_EQ(statusText(dialog.tree(), program), PLCConnect::resultText(c.code));
        EXPECT_EQ(statusStyle(dialog.tree(), program), QStringLiteral("color: %1;").arg(c.colour)) << c.code;
        dialog.showMessage(row, c.code);
        EXPECT_EQ(statusText(dialog.tree(), row), PLCConnect::resultText(c.code));
        // The PLC row's style sheet holds more than the colour, hence the search for a part of it,
        // where a child row's style is compared as a whole.
        EXPECT_TRUE(statusStyle(dialog.tree(), row).contains(QStringLiteral("border-radius:5px;color: %1;").arg(c.colour)))
            << c.code;
    }
    EXPECT_EQ(PLCConnect::resultText(130), "The file has not been modified");
    EXPECT_EQ(PLCConnect::resultText(128), "The file is empty");
}

TEST_F(TransferDialogs, DownloadToTheSimulatorAndStartIt)
{
    // Declared first, so the simulator is there before simulatedPlc() asks for a port and is
    // destroyed after the dialog that talks to it.
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = simulatedPlc("Down1");
    DownDialog dialog(plc, 1);
    const QStringList questions = runDownload(dialog, QMessageBox::Yes);
    // The order matters: the device type is asked before anything is transferred, the start only
    // after the download. Yes is given to both, so the PLC should be running at the end.
    EXPECT_EQ(questions, QStringList({"Request", "Start PLC"}));
    EXPECT_TRUE(dialog.finishedWithoutFailure());
    EXPECT_TRUE(dialog.programDownloadSucceeded(plc));
    QTreeWidgetItem *row = dialog.tree()->topLevelItem(0);
    EXPECT_EQ(statusText(dialog.tree(), row->child(0)), "OK");
    EXPECT_EQ(statusStyle(dialog.tree(), row->child(0)), "color: green;");
    EXPECT_EQ(statusText(dialog.tree(), row->child(2)), "OK");
    EXPECT_EQ(statusText(dialog.tree(), row), "Start PLC complete");
    EXPECT_TRUE(statusStyle(dialog.tree(), row).contains("color: green;"));
    // Starts at -1 so that a read which leaves the variable alone cannot pass for the running
    // state, 1.
    int state = -1;
    EXPECT_EQ(PLC_Project::readRunState(state, plc->link), 0);
    EXPECT_EQ(state, 1);
    bool same = false;
    // Compares the program stored on the device with the code words assembled here, so the "OK" in
    // the row is backed by what actually arrived.
    EXPECT_EQ(plc->link->compareFile("APP", plc->codeWords, same, QByteArray(16, '\0')), 0);
    EXPECT_TRUE(same);
    saveShot(&dialog, "download-finished.png");

    // Closing is refused while the workers run, and allowed at once afterwards.
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *box = qobject_cast<ModernMessageBox *>(modal))
            acceptOtherDeviceType(box, QMessageBox::No);
    });
    dialog.on_pushButton_start_clicked();
    ASSERT_TRUE(dialog.isBusy());
    // A QCloseEvent starts out accepted, so a false isAccepted() afterwards proves that the dialog
    // refused it. The refusal also opens a modal box, which the answerer above must close or
    // sendEvent() would not return.
    QCloseEvent refused;
    QCoreApplication::sendEvent(&dialog, &refused);
    EXPECT_FALSE(refused.isAccepted());
    ASSERT_TRUE(waitUntil([&] { return dialog.hasFinished() && !dialog.isBusy(); }));
    EXPECT_TRUE(answerer.texts.contains("Download|Download is not finished yet. Please wait or click Stop."))
        << answerer.texts.join("\n").toStdString();
    QCloseEvent allowed;
    QCoreApplication::sendEvent(&dialog, &allowed);
    EXPECT_TRUE(allowed.isAccepted());
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Down1"));
}

TEST_F(TransferDialogs, ARefusedConfigurationFailsTheVerdictAndOffersNoStart)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *plc = simulatedPlc("Down2");
    auto *refused = new ConfigFrame(plc, 132);
    plc->registerFrame(refused);
    DownDialog dialog(plc, 0);
    const QStringList questions = runDownload(dialog, QMessageBox::Yes);
    // The answer for other questions was Yes, so a missing "Start PLC" means that it was not
    // asked, not that it was declined.
    EXPECT_EQ(questions, QStringList({"Request"}));
    // The accepted other device type keeps the PLC row in orange.
    EXPECT_TRUE(statusStyle(dialog.tree(), dialog.tree()->topLevelItem(0)).contains("color: #FFA500;"));
    EXPECT_FALSE(dialog.finishedWithoutFailure());
    // Code 132 comes from the frame and not from the program row, yet this verdict is expected to
    // be false as well.
    EXPECT_FALSE(dialog.programDownloadSucceeded(plc));
    QTreeWidgetItem *frameRow = dialog.tree()->topLevelItem(0)->child(3);
    EXPECT_EQ(statusStyle(dialog.tree(), frameRow), "color: red;");
    EXPECT_EQ(refused->downloads, 1);
    // The frame is told to reload once even though its download was refused.
    EXPECT_EQ(refused->reloads, 1);
    int state = -1;
    EXPECT_EQ(PLC_Project::readRunState(state, plc->link), 0);
    EXPECT_NE(state, 1);
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Down2"));
}

TEST_F(TransferDialogs, TwoPlcsDownloadInParallelAndAreAskedOnce)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    PLC_Project *first = simulatedPlc("Par1");
    PLC_Project *second = simulatedPlc("Par2");
    DownDialog dialog(project.get());
    ASSERT_EQ(dialog.tree()->topLevelItemCount(), 2);
    const QStringList questions = runDownload(dialog, QMessageBox::No);
    // Each PLC has its own device type question, but one start question covers both. No is the
    // answer to it, so neither is started.
    EXPECT_EQ(questions, QStringList({"Request", "Request", "Start PLC"}));
    EXPECT_TRUE(dialog.finishedWithoutFailure());
    EXPECT_TRUE(dialog.programDownloadSucceeded(first));
    EXPECT_TRUE(dialog.programDownloadSucceeded(second));
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Par1"));
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Par2"));
}

TEST_F(TransferDialogs, HmiPackGoesToTheDeviceFileHmi)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    // A simulator data port stands in for the HMI runtime's transfer port.
    const int port = SimProcessManager::instance()->acquireInstancePort("Pack1", "QV110");
    ASSERT_GT(port, 0);
    QByteArray pack;
    // The bytes run 0, 7, 14 and so on and wrap at 256: index 36 gives 252, index 37 gives 259,
    // stored as 3. Since 7 is odd, all 256 values occur, zero included, before the pattern
    // repeats.
    for (int i = 0; i < 3000; ++i)
        pack.append(char(i * 7));
    PackFrame frame(pack);

    struct Case
    {
        const char *name;
        bool childChecked;
    };
    // The rounds share one device, so their order counts: the second finds the pack of the first
    // already stored and must still end as a success. In the third nothing is checked under the
    // HMI row; that is no failure either, and the bar still fills.
    for (const Case &c : {Case{"sent", true}, Case{"identical again", true}, Case{"child unchecked", false}}) {
        SCOPED_TRACE(c.name);
        DownDialog dialog(&frame);
        // The blanks around the address are deliberate input: the download must reach the host in
        // spite of them.
        dialog.setDownloadHost(" 127.0.0.1 ");
        dialog.setPackTransferPort(port);
        QTreeWidgetItem *row = dialog.tree()->topLevelItem(0);
        TransferTree::setChecked(dialog.tree(), row->child(0), c.childChecked);
        runDownload(dialog, QMessageBox::No);
        EXPECT_TRUE(dialog.finishedWithoutFailure());
        auto *bar = qobject_cast<QProgressBar *>(dialog.tree()->itemWidget(row, 2));
        EXPECT_EQ(bar->value(), bar->maximum());
        EXPECT_EQ(statusText(dialog.tree(), row->child(0)), c.childChecked ? "OK" : "");
    }
    // Reads the file back over a link of its own after all three rounds, which also shows that the
    // later rounds left the stored pack intact.
    PLCEthConnect reader("127.0.0.1", port);
    QByteArray stored;
    ASSERT_EQ(reader.uploadFile("HMI", stored, QByteArray(16, '\0')), 0);
    EXPECT_EQ(stored, pack);
    reader.close();

    // The braces are needed: with parentheses this line would declare a function instead of a
    // frame.
    PackFrame empty{QByteArray()};
    DownDialog failing(&empty);
    failing.setDownloadHost("127.0.0.1");
    ModalAnswerer answerer;
    failing.on_pushButton_start_clicked();
    // Checked straight after Start without waiting, because a failed preparation is reported
    // before the click handler returns.
    EXPECT_EQ(answerer.texts, QStringList({"HMI|Failed to prepare the HMI pack for download."}));
    EXPECT_FALSE(failing.finishedWithoutFailure());
    EXPECT_TRUE(SimProcessManager::instance()->releaseInstance("Pack1"));
}

// A dialog that goes while its worker is still inside a transfer, past the
// waits: the thread outlives the dialog, the worker touches none of the
// dialog's rows after the transfer (a read of a gone row shows under
// valgrind), and both delete themselves.
TEST_F(TransferDialogs, AWorkerStillInATransferOutlivesItsDialog)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    struct Case
    {
        const char *name;
        std::function<QDialog *(PLC_Project *)> open;  // started
        std::function<int(const ConfigFrame &)> transfers;
    };
    const Case cases[] = {
        {"download",
         [](PLC_Project *plc) {
             auto *dialog = new DownDialog(plc, 0);
             dialog->on_pushButton_start_clicked();
             return dialog;
         },
         [](const ConfigFrame &frame) { return frame.downloads.load(); }},
        {"upload",
         [](PLC_Project *plc) {
             UploadDialog *dialog = frameUpload(plc);
             dialog->on_pushButton_start_clicked();
             return dialog;
         },
         [](const ConfigFrame &frame) { return frame.uploads.load(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QSemaphore gate;
        const HeldPlc frames = heldPlc(QStringLiteral("Held_") + c.name, &gate);
        PLC_Project *plc = frames.plc;
        ConfigFrame *held = frames.held;
        ConfigFrame *later = frames.later;
        // Becomes null when the thread object is deleted, which lets the test watch a thread that
        // deletes itself without touching a dangling pointer.
        QPointer<QThread> thread;
        {
            ModalAnswerer answerer([](QWidget *modal) {
                if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                    acceptOtherDeviceType(box, QMessageBox::No);
            });
            // Declared after the answerer and so destroyed before it: any box that opens while the
            // dialog goes down still gets an answer. The end of this block destroys the dialog
            // while the worker waits at the gate.
            std::unique_ptr<QDialog> dialog(c.open(plc));
            ASSERT_TRUE(waitUntil([&] { return held->held.load(); }));
            // Taken while the dialog is alive, when the worker thread is still its child and can
            // be found through it.
            const QList<QThread *> threads = dialog->findChildren<QThread *>();
            ASSERT_EQ(threads.size(), 1);
            thread = threads.first();
        }
        ASSERT_FALSE(thread.isNull());
        EXPECT_TRUE(thread->isRunning());
        // The thread must have been detached from the dialog. A QThread left as a child would be
        // deleted along with its parent, and deleting a running thread aborts the program.
        EXPECT_EQ(thread->parent(), nullptr);
        // Opened only after the dialog is gone, so whatever the worker does after this transfer
        // happens without its dialog.
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return thread.isNull() || thread->isFinished(); })) << "the thread never ended";
        // The deletion is posted once the thread's end has reached this thread, and outside an
        // event loop the deferred deletions wait for a call of their own.
        EXPECT_TRUE(waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return thread.isNull();
        })) << "the thread was not deleted";
        EXPECT_EQ(c.transfers(*held), 1);
        EXPECT_EQ(c.transfers(*later), 0) << "the worker went on after its dialog had gone";
        EXPECT_TRUE(SimProcessManager::instance()->releaseInstance(plc->name));
    }
}

// While a frame's transfer is under way: Stop ends the walk before the next
// row; rows gone from the dialog do not, since the worker carries out the
// steps taken when Start was pressed. Either way the dialog leaves its busy
// state.
TEST_F(TransferDialogs, WhileAFrameIsInTransfer)
{
    IdeSimulator sim;
    ASSERT_TRUE(sim.simulator.installed);
    struct Direction
    {
        const char *name;
        std::function<TransferDialog *(PLC_Project *)> open;
        std::function<int(const ConfigFrame &)> transfers;
    };
    const Direction directions[] = {
        {"download", [](PLC_Project *plc) { return new DownDialog(plc, 0); },
         [](const ConfigFrame &frame) { return frame.downloads.load(); }},
        {"upload", [](PLC_Project *plc) { return frameUpload(plc); },
         [](const ConfigFrame &frame) { return frame.uploads.load(); }},
    };
    struct Interruption
    {
        const char *name;
        std::function<void(TransferDialog *)> act;
        int laterTransfers;
    };
    // Stop must keep the worker from "Later", hence 0 further transfers. Clearing the tree deletes
    // the rows but not the steps already collected, hence 1.
    const Interruption interruptions[] = {
        {"Stop", [](TransferDialog *d) { d->findChild<QPushButton *>(QStringLiteral("pushButton_stop"))->click(); }, 0},
        {"Gone", [](TransferDialog *d) { d->tree()->clear(); }, 1},
    };
    for (const Direction &direction : directions) {
        for (const Interruption &interruption : interruptions) {
            SCOPED_TRACE(std::string(direction.name) + " " + interruption.name);
            QSemaphore gate;
            // Each of the four combinations gets its own PLC and simulator instance, with names
            // such as "Stop_download" and "Gone_upload".
            const HeldPlc frames =
                heldPlc(QStringLiteral("%1_%2").arg(QLatin1String(interruption.name), QLatin1String(direction.name)), &gate);
            ModalAnswerer answerer([](QWidget *modal) {
                if (auto *box = qobject_cast<ModernMessageBox *>(modal))
                    acceptOtherDeviceType(box, QMessageBox::No);
            });
            std::unique_ptr<TransferDialog> dialog(direction.open(frames.plc));
            dialog->show();
            dialog->findChild<QPushButton *>(QStringLiteral("pushButton_start"))->click();
            ASSERT_TRUE(waitUntil([&] { return frames.held->held.load(); }));
            // Must come before the gate opens. The other way round, the worker could reach "Later"
            // before Stop was pressed and the count would depend on timing.
            interruption.act(dialog.get());
            gate.release();
            EXPECT_TRUE(waitUntil([&] { return !dialog->isBusy(); }));
            EXPECT_EQ(direction.transfers(*frames.held), 1);
            EXPECT_EQ(direction.transfers(*frames.later), interruption.laterTransfers);
            dialog.reset();
            EXPECT_TRUE(SimProcessManager::instance()->releaseInstance(frames.plc->name));
        }
    }
}

TEST_F(TransferDialogs, UploadNeedsTheActiveLink)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    plc->registerFrame(new ConfigFrame(plc, 0));
    UploadDialog dialog(plc, 0);
    QTreeWidgetItem *row = dialog.tree()->topLevelItem(0);
    // An upload has no "Stop PLC" and no archive row, so the program is child 0 and the frame
    // child 1.
    ASSERT_EQ(row->childCount(), 2);
    EXPECT_EQ(row->child(0)->text(0), "Program");
    // A frame whose display path is only the PLC's name is listed by its title.
    EXPECT_EQ(row->child(1)->text(0), "Test configuration");
    dialog.findChild<QPushButton *>(QStringLiteral("pushButton_start"))->click();
    // Checked without waiting: with no active link, Start writes the reason into the PLC row and
    // starts no worker.
    EXPECT_EQ(statusText(dialog.tree(), row), "Parameters not defined");
    EXPECT_FALSE(dialog.isBusy());
    dialog.show();
    saveShot(&dialog, "upload-dialog.png");
}

TEST_F(TransferDialogs, CommunicationSettingsReplaceTheLinkWhileOffline)
{
    PLC_Project *plc = addPlc(*project, "PLC1");
    {
        ConnectSetDialog dialog(plc);
        EXPECT_EQ(dialog.addressEdit()->getIP(), "127.0.0.1");
        dialog.show();
        saveShot(&dialog, "communication-settings.png");
        dialog.addressEdit()->setIP("10.0.0.9");
        dialog.accept();
        // The PLC had no link of its own before, so accept() has created one. Kind 1 is the
        // Ethernet link, as the cast below confirms, and its first parameter is the address.
        ASSERT_NE(plc->configuredLink(), nullptr);
        EXPECT_EQ(plc->configuredLink()->connectionKind(), 1);
        EXPECT_EQ(plc->configuredLink()->connectParams().first(), "10.0.0.9");
        auto *ethernet = dynamic_cast<PLCEthConnect *>(plc->configuredLink());
        ASSERT_NE(ethernet, nullptr);
        EXPECT_EQ(ethernet->port(), 47890);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // Kind 2 is a serial link, whose first parameter is a device path and not an address. The next
    // dialog must not show that path as an IP address.
    plc->setConnection(2, {"/dev/ttyS3", "115200", "8", "E", "1"});
    {
        // Cancel keeps the serial link; OK replaces it.
        PLCConnect *serial = plc->configuredLink();
        ConnectSetDialog cancelled(plc);
        cancelled.addressEdit()->setIP("192.168.1.19");
        cancelled.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
        // Compares pointers: Cancel must keep the very same link object, not an equal new one.
        EXPECT_EQ(plc->configuredLink(), serial);
        EXPECT_EQ(cancelled.result(), QDialog::Rejected);
        ConnectSetDialog dialog(plc);
        // An address field with nothing filled in reads as three dots, so this is the empty value
        // that OK has to refuse.
        EXPECT_EQ(dialog.addressEdit()->getIP(), "...") << "a serial port is no address";
        {
            ModalAnswerer answerer;
            dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            EXPECT_EQ(answerer.texts, QStringList({"Communication settings|Enter the PLC's IPv4 address."}));
            EXPECT_EQ(plc->configuredLink(), serial) << "OK without an address keeps the link";
        }
        // The same dialog is used again: after refusing the empty address it must still be open
        // for a corrected entry.
        dialog.addressEdit()->setIP("192.168.1.20");
        dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(plc->configuredLink()->connectionKind(), 1);
        EXPECT_EQ(plc->configuredLink()->connectParams().first(), "192.168.1.20");
        auto *ethernet = dynamic_cast<PLCEthConnect *>(plc->configuredLink());
        ASSERT_NE(ethernet, nullptr);
        EXPECT_EQ(ethernet->port(), 47890);
    }
    {
        // Online, the link in use stays.
        PLCConnect *before = plc->configuredLink();
        plc->online = true;
        ModalAnswerer answerer;
        ConnectSetDialog dialog(plc);
        dialog.addressEdit()->setIP("192.168.1.21");
        dialog.accept();
        EXPECT_EQ(plc->configuredLink(), before);
        // Accepting while online brings up exactly one box and leaves the link alone.
        EXPECT_EQ(answerer.dialogs, 1);
        plc->online = false;
    }
    addPlc(*project, "PLC2")->online = true;
    // The flag picks which PLCs are listed: true gives the offline ones, here PLC1, and false the
    // online ones, here PLC2. Entries start out checked, so selectedPlcNames() returns them before
    // the user does anything.
    ConnectDialog list(project.get(), true);
    ASSERT_EQ(list.list()->count(), 1);
    EXPECT_EQ(list.selectedPlcNames(), QStringList({"PLC1"}));
    list.list()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(list.selectedPlcNames().isEmpty());
    EXPECT_EQ(ConnectDialog(project.get(), false).selectedPlcNames(), QStringList({"PLC2"}));
    list.show();
    saveShot(&list, "connect-list.png");
    project->findPlc("PLC2")->online = false;
}

} // namespace

#include "TransferDialogsTest.moc"

// An error in the project's data sharing refuses every program download before
// anything reaches a device: the download dialog does not start its workers
// and a PLC's own program download answers 1.
TEST_F(TransferDialogs, DataSharingErrorsRefuseTheDownloadBeforeAnythingIsSent)
{
    LinkTestPeer device;
    // The device answers each request with success. A download that got past the check would
    // therefore leave requests behind, and an empty request list proves that the refusal came
    // first.
    device.setHandler([](const LinkTestPeer::Request &r) { return QList<QByteArray>{LinkTestPeer::status(r, 0)}; });
    PLC_Project *plc0 = addPlc(*project, QStringLiteral("PLC_0"));
    PLC_Project *plc1 = addPlc(*project, QStringLiteral("PLC_1"));
    ASSERT_EQ(plc1->addRemoteVariable(QStringLiteral("PLC_0"), QStringLiteral("D10"), PLC_TypeKind::Int), 0);
    plc1->remoteVars[0]->setKind(0);
    project->refreshPeerExchangeStations();
    // This is a copy, so the changed station ID takes effect only through setPeerExchangeConfig()
    // below.
    PeerExchangeConfig settings = project->peerExchange();
    ASSERT_EQ(settings.stations.size(), 2);
    // The other station already has ID 2, so giving the first one 2 as well creates the duplicate
    // that the refusal names.
    settings.stations[0].stationId = 2;
    project->setPeerExchangeConfig(settings);
    for (PLC_Project *plc : {plc0, plc1}) {
        plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), device.port());
        plc->activeLink = plc->link;
        ASSERT_TRUE(plc->assemble(QStringLiteral("LD X0\rOUT Y0\rFEND\r\rEND\r")));
    }
    const QString refusal = QStringLiteral("Multi-device data sharing|PLC_1 V1: station ID 2 is used more than once.");

    DownDialog dialog(project.get());
    {
        ModalAnswerer answerer;
        dialog.show();
        dialog.on_pushButton_start_clicked();
        EXPECT_EQ(answerer.texts, QStringList{refusal});
    }
    EXPECT_FALSE(dialog.isBusy());
    {
        ModalAnswerer answerer;
        // Filled in first so that the call has a configuration at hand and the 1 it returns goes
        // with the data sharing refusal checked below.
        plc0->progCfgData = plc0->writeProgCfg().toUtf8();
        EXPECT_EQ(plc0->downloadProgCfg(), 1);
        EXPECT_EQ(answerer.texts, QStringList{refusal});
    }
    EXPECT_TRUE(device.requests().isEmpty()) << device.requests().size();
    // The device was there to be reached all along.
    int state = -1;
    // The result does not matter here. The call only has to produce a request, which shows that
    // the empty list above was not due to an unreachable device.
    PLC_Project::readRunState(state, plc0->link);
    EXPECT_FALSE(device.requests().isEmpty());
}

// The "Stop PLC" row before the download and the start after it show how run
// control ended; a stop that did not go through offers no start.
TEST_F(TransferDialogs, RunControlRowsNameHowTheRequestEnded)
{
    struct Case
    {
        const char *name;
        int stopAnswer;
        int startAnswer;
        QStringList questions;
        QString stopRow;
        QString plcRow;
    };
    // kEchoState makes the device confirm the state it was asked for, while 0x7f is a state that
    // confirms neither stop nor start. In the last two cases the start answer goes unused, since
    // no start is offered. An empty plcRow means that the PLC row is not checked.
    const Case cases[] = {
        {"both taken", kEchoState, kEchoState, {"Request", "Start PLC"}, "OK", "Start PLC complete"},
        {"start never confirmed", kEchoState, 0x7f, {"Request", "Start PLC"}, "OK", "Failed to start PLC : Error"},
        {"start refused", kEchoState, Link::ResultControlDenied, {"Request", "Start PLC"}, "OK",
         "Failed to start PLC : Control permission denied"},
        {"stop never confirmed", 0x7f, kEchoState, {"Request"}, "Error", ""},
        {"stop refused", Link::ResultControlDenied, kEchoState, {"Request"}, "Control permission denied", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinkTestPeer device;
        // The case is captured by value, so the handler holds its own copy of the answers.
        // Reporting the type "OTHER" brings up the "Request" question in each case; requests other
        // than device info and run control simply succeed.
        device.setHandler([c](const LinkTestPeer::Request &r) -> QList<QByteArray> {
            if (r.frameClass == Link::ControlClass && r.command == Link::CmdReadInfo)
                return {LinkTestPeer::reply(r, "TYPE:OTHER#ID:1")};
            if (r.frameClass == Link::ControlClass && r.command == Link::CmdRunControl)
                return {runControlReply(r, c.stopAnswer, c.startAnswer)};
            return {LinkTestPeer::status(r, 0)};
        });
        // The reference points into the array, so the subtraction gives the case's index and the
        // PLCs are named Run0 to Run4.
        PLC_Project *plc = addPlc(*project, QStringLiteral("Run%1").arg(int(&c - cases)));
        plc->link = new PLCEthConnect(QStringLiteral("127.0.0.1"), device.port());
        plc->activeLink = plc->link;
        {
            // Mode 3 has the "Stop PLC" row alone, so the outcome depends on run control and not
            // on any file.
            DownDialog dialog(plc, 3);
            QStringList questions;
            {
                ModalAnswerer answerer([&questions](QWidget *modal) {
                    auto *box = qobject_cast<ModernMessageBox *>(modal);
                    if (!box) {
                        modal->close();  // the control password prompt
                        return;
                    }
                    questions.append(box->windowTitle());
                    clickBoxButton(box, QMessageBox::Yes);
                });
                dialog.show();
                dialog.findChild<QPushButton *>(QStringLiteral("pushButton_start"))->click();
                ASSERT_TRUE(waitUntil([&] { return dialog.hasFinished() && !dialog.isBusy(); }));
            }
            EXPECT_EQ(questions, c.questions);
            QTreeWidgetItem *row = dialog.tree()->topLevelItem(0);
            ASSERT_EQ(childKeys(dialog.tree(), 0), QStringList({"Stop PLC"}));
            EXPECT_EQ(statusText(dialog.tree(), row->child(0)), c.stopRow);
            if (!c.plcRow.isEmpty()) {
                EXPECT_EQ(statusText(dialog.tree(), row), c.plcRow);
                EXPECT_TRUE(statusStyle(dialog.tree(), row)
                                .contains(c.startAnswer == kEchoState ? "color: green;" : "color: red;"));
            }
            // Only the stop counts towards this verdict. With "start refused" the PLC row turns
            // red, yet the dialog still reports that it finished without failure.
            EXPECT_EQ(dialog.finishedWithoutFailure(), c.stopAnswer == kEchoState);
        }
        // Cleared before the PLC is removed, and both happen while the device of this round still
        // exists. The dialog is already gone, as its block has ended.
        plc->activeLink = nullptr;
        project->removePlc(plc);
    }
}
