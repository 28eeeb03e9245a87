#include "OnlineTestSupport.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <online/link/PLCConnect.h>
#include <online/link/SimProcessManager.h>
#include <online/transfer/DownDialog.h>
#include <online/transfer/TransferTree.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include <TestScreenshots.h>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTcpSocket>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

StandInMainWindow::StandInMainWindow(ProjectMag *project)
    : tree(new ProjectTree(project, this))
    , m_project(project)
{
    project->mainWindow = this;
    tree->rebuild();
}

StandInMainWindow::~StandInMainWindow()
{
    // Another window may have registered itself since; its pointer must survive this one's end.
    if (m_project->mainWindow == this)
        m_project->mainWindow = nullptr;
}

QTreeWidget *StandInMainWindow::deviceTree() const
{
    return tree;
}

IdeSimulator::IdeSimulator()
    : simulator(QUORVANTIS_SIM_PROGRAM)
{
    // The manager is one instance for the whole process, so these settings outlive this object and
    // the next IdeSimulator overwrites them.
    SimProcessManager *manager = SimProcessManager::instance();
    manager->setProgramDir(simulator.programs.path());
    manager->setControlPort(simulator.manager.controlPort());
}

IdeSimulator::~IdeSimulator()
{
    // The destructor body runs before the members are destroyed, so the manager is shut down while
    // the simulator's program folder and port still belong to this object.
    SimProcessManager::instance()->shutdown();
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    // The condition is tested before the deadline: one that already holds gives true even with ms
    // 0, and one that comes true during the last round of events still counts.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

ProcessIdentity simulatorOfTheIde()
{
    QTcpSocket line;
    line.connectToHost(QHostAddress::LocalHost, quint16(SimProcessManager::instance()->controlPort()));
    ProcessIdentity simulator;
    // The connection is the simulator's once its event loop has taken it.
    if (line.waitForConnected(10000))
        waitUntil([&] {
            // The lookup is repeated until it names a process. The socket is a local of the
            // function, so the connection stays open for the whole wait.
            simulator = ProcessIdentity::ofConnectionPeer(line.peerAddress(), line.peerPort(), line.localAddress(),
                                                          line.localPort());
            return simulator.isKnown();
        });
    return simulator;
}

void clickBoxButton(ModernMessageBox *box, int standardButton, const QString &text)
{
    auto *buttons = box->findChild<QDialogButtonBox *>();
    QPushButton *button = buttons ? buttons->button(QDialogButtonBox::StandardButton(standardButton)) : nullptr;
    if (!button && !text.isEmpty()) {
        for (QPushButton *candidate : box->findChildren<QPushButton *>()) {
            // Button texts carry the mnemonic mark, so "&Save" has to match "Save". text() returns
            // a copy, and the button keeps its label.
            if (candidate->text().remove('&') == text)
                button = candidate;
        }
    }
    if (button)
        button->click();
    else
        box->close();
}

bool triggerPlcMenuEntry(PLC_Project *plc, const QString &text)
{
    // The caller owns the menu. The entry's handlers run inside trigger(), before the menu is
    // deleted on return.
    std::unique_ptr<QMenu> menu(plc->createPlcNodeMenu());
    for (QAction *action : menu->actions()) {
        if (action->text() == text) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QByteArray runControlReply(const LinkTestPeer::Request &request, int stopAnswer, int runAnswer)
{
    // The requested state is the first payload byte, so the request must carry at least one.
    // Anything but PlcRun gets the stop answer.
    const quint8 state = quint8(request.payload.at(0));
    const int answer = state == PlcRun ? runAnswer : stopAnswer;
    // kEchoState is -1, outside the range of a status byte, so it can't be mistaken for a real
    // status from 0 to 255.
    return LinkTestPeer::status(request, answer == kEchoState ? state : quint8(answer));
}

bool writeAlwaysOnBox(PLC_Project *plc, const QString &instruction, const QStringList &operands)
{
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    if (!ladder || ladder->networkList().isEmpty())
        return false;
    LDEditbaseForm *network = ladder->networkList().at(0);
    // The contact stands in column 0 and the box in column 1 of the same row of the first network.
    // The box is tried only when the contact went in.
    auto *contact = new LdCell(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new InstructionCell(1, 0, 3);
    box->setInstruction(instruction);
    box->setOperands(operands);
    return network->insertCell(contact) && network->insertCell(box);
}

bool writeMoveToD0(PLC_Project *plc, int value)
{
    return writeAlwaysOnBox(plc, QStringLiteral("MOV"), {QStringLiteral("K%1").arg(value), QStringLiteral("D0")});
}

QByteArray passwordDigest(const char *password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

bool protectDevice(PLC_Project *plc, PLCConnect &link, int level)
{
    // Three MD5 digests of 16 bytes fill bytes 0 to 47 in the order control, write, read. Four
    // more bytes make 52, and the level goes into the first of them, byte 48.
    QByteArray record = passwordDigest("ctl") + passwordDigest("wr") + passwordDigest("rd") + QByteArray(4, '\0');
    record[48] = char(level);
    // The command goes out only after the record was taken; a failed download ends the call with
    // false.
    return link.downloadFile(QStringLiteral("ACCINFO"), record, true, true, QByteArray(16, '\0')) == 0
           && plc->plcMemoryCommand(0x20, &link) == 0;
}

QString transferRowStatus(QTreeWidget *tree, QTreeWidgetItem *item)
{
    QWidget *widget = tree->itemWidget(item, 2);
    // A cell without a widget falls through both casts and gives an empty text. The bar yields its
    // format string as set, so a placeholder such as %p stays unreplaced.
    if (auto *bar = qobject_cast<QProgressBar *>(widget))
        return bar->format();
    auto *label = qobject_cast<QLabel *>(widget);
    return label ? label->text() : QString();
}

DownloadDriver::DownloadDriver(QMessageBox::StandardButton startAnswer, int timeoutMs)
    : m_deadline(QDateTime::currentMSecsSinceEpoch() + timeoutMs)
    , m_timer(new QTimer(this))
{
    // These are defaults: a later answer() for the same title replaces them, as the map holds one
    // button per title.
    answer(QStringLiteral("Request"), QMessageBox::Yes);
    answer(QStringLiteral("Start PLC"), startAnswer);
    connect(m_timer, &QTimer::timeout, this, &DownloadDriver::poll);
    m_timer->start(20);
}

DownloadDriver::~DownloadDriver() = default;

// One step per tick, for the topmost modal window only. A box over the download dialog is
// therefore handled first, and the dialog gets its turn again when the box has gone.
void DownloadDriver::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (QDateTime::currentMSecsSinceEpoch() > m_deadline) {
        timedOut = true;
        if (auto *dialog = qobject_cast<DownDialog *>(modal)) {
            // A busy dialog is only asked to stop here; a later tick finds it idle and closes it.
            if (dialog->isBusy() && dialog->stopButton())
                dialog->stopButton()->click();
            else
                dialog->close();
        } else {
            modal->close();
        }
        return;
    }
    if (auto *dialog = qobject_cast<DownDialog *>(modal)) {
        if (dialog != m_current) {
            // The guarded pointer turns null when the dialog is deleted, so a new dialog at the
            // same address still counts as new.
            m_current = dialog;
            m_startReturned = false;
            ++dialogs;
            uncheckRows(dialog->tree());
            // Start runs from the event loop, not from this timer, so that the
            // questions it asks are answered by the next polls.
            QTimer::singleShot(0, dialog, [this, dialog] {
                // The dialog is the timer's context object: if it is deleted first, the call is
                // dropped.
                dialog->on_pushButton_start_clicked();
                m_startReturned = true;
            });
            return;
        }
        // Not being busy isn't enough, since a dialog is also idle before Start has run. Both
        // conditions together mean the walk has ended.
        if (m_startReturned && !dialog->isBusy())
            finish(dialog);
        return;
    }
    // A box can still be the active window on the next tick, and must not be logged or clicked
    // twice. Deleted boxes compare as null and match nothing.
    for (const QPointer<QWidget> &seen : qAsConst(m_seen)) {
        if (seen == modal)
            return;
    }
    m_seen.append(modal);
    auto *box = qobject_cast<ModernMessageBox *>(modal);
    if (!box) {
        modal->close();
        return;
    }
    QString text;
    if (auto *browser = box->findChild<QTextBrowser *>())
        text = browser->toPlainText();
    // Title and text are taken before the click, which may end the box.
    boxes.append(box->windowTitle() + QLatin1Char('|') + text);
    QuorvantisTest::keepScreenshot(box, QStringLiteral("download-box-%1.png").arg(box->windowTitle()));
    const auto answer = m_answers.constFind(box->windowTitle());
    if (answer != m_answers.constEnd())
        clickBoxButton(box, answer.value());
    else
        box->close();
}

void DownloadDriver::uncheckRows(QTreeWidget *tree) const
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *plcRow = tree->topLevelItem(i);
        for (int j = 0; j < plcRow->childCount(); ++j) {
            QTreeWidgetItem *item = plcRow->child(j);
            QCheckBox *box = TransferTree::checkBoxOf(tree, item);
            // click() acts as a user's click does and emits clicked(), which setChecked() would
            // not. A box already off is left alone, as a click would turn it on.
            if (box && box->isChecked() && m_unchecked.contains(item->data(0, TransferTree::KeyRole).toString()))
                box->click();
        }
    }
}

void DownloadDriver::finish(DownDialog *dialog)
{
    // The rows belong to the dialog's tree, so everything is copied out before the dialog closes.
    QTreeWidget *tree = dialog->tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *plcRow = tree->topLevelItem(i);
        auto *plc = plcRow->data(0, TransferTree::ObjectRole).value<PLC_Project *>();
        const QString plcName = plc ? plc->name : QString();
        rows.append({plcName, QString(), nullptr, transferRowStatus(tree, plcRow)});
        for (int j = 0; j < plcRow->childCount(); ++j) {
            QTreeWidgetItem *item = plcRow->child(j);
            Row row{plcName, item->data(0, TransferTree::KeyRole).toString(),
                    item->data(1, TransferTree::ObjectRole).value<Framebase *>(), transferRowStatus(tree, item)};
            // Frame rows are filed under the frame's name in place of the tree's key; a PLC row
            // keeps an empty key.
            if (row.frame)
                row.key = row.frame->name();
            rows.append(row);
        }
    }
    dialog->close();
}

QString DownloadDriver::status(const QString &plc, const QString &key) const
{
    // Searching from the end lets the last dialog win when several had the row. "-" sets a missing
    // row apart from one with an empty status.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (row->plc == plc && row->key == key)
            return row->status;
    }
    return QStringLiteral("-");
}

QString DownloadDriver::status(const QString &plc, const Framebase *frame) const
{
    for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
        if (row->plc == plc && row->frame == frame)
            return row->status;
    }
    return QStringLiteral("-");
}

std::string DownloadDriver::report() const
{
    QStringList lines;
    // All three values are put in by one arg() call, so a percent sign inside a status isn't taken
    // for a placeholder.
    for (const Row &row : rows)
        lines << QStringLiteral("%1/%2: %3").arg(row.plc, row.key, row.status);
    return (lines + boxes).join(QLatin1Char('\n')).toStdString();
}
