#pragma once

#include <foundation/link/ProcessIdentity.h>
#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <online/link/tests/LinkTestPeer.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class DownDialog;
class ModernMessageBox;
class PLC_Project;
class PLCConnect;
class ProjectMag;
class ProjectTree;
class QTreeWidget;
class QTreeWidgetItem;

// The main window as a PLC sees it: the project tree, the open frames and
// the status line; it becomes the project's main window.
class StandInMainWindow : public QWidget, public FrameHost
{
public:
    explicit StandInMainWindow(ProjectMag *project);
    ~StandInMainWindow() override;
    void activateFrame(Framebase *, const QString &) override {}
    void closeFrame(Framebase *) override {}
    void removeFrameToolBar(QToolBar *) override {}
    QList<Framebase *> openFrames() const override { return open; }
    QTreeWidget *deviceTree() const override;

    ProjectTree *tree;
    QList<Framebase *> open;

private:
    ProjectMag *m_project;
};

// An open frame that watches one variable, as the variable monitor does.
class WatchFrame : public Framebase
{
public:
    WatchFrame(PLC_Project *plc, PLC_VAR_PTR var)
        : Framebase(plc)
        , watched(std::move(var))
    {
    }
    void collectMonitorVars(std::vector<PLC_VAR_PTR> &vars) override { vars.push_back(watched); }
    PLC_VAR_PTR watched;
};

// The real simulator behind the IDE's own process manager, on free ports.
struct IdeSimulator
{
    IdeSimulator();
    ~IdeSimulator();
    TestSimulator simulator;
};

// Protects a simulated device at the given level (3: reading and writing
// need their passwords): control "ctl", write "wr", read "rd".
bool protectDevice(PLC_Project *plc, PLCConnect &link, int level);
// The MD5 digest of a password, as the link carries it.
QByteArray passwordDigest(const char *password);

// Processes events until done() holds; false after ms milliseconds.
bool waitUntil(const std::function<bool()> &done, int ms = 20000);

// The simulator of the IDE's process manager: the process that takes a connection on its control port;
// unknown when none does within 20 s.
ProcessIdentity simulatorOfTheIde();

// Clicks the box's standard button, or the button with that text.
void clickBoxButton(ModernMessageBox *box, int standardButton, const QString &text = QString());

// Triggers the entry of the PLC node's menu with that text; false when the menu has none.
bool triggerPlcMenuEntry(PLC_Project *plc, const QString &text);

// A scripted device's answer to run control: the status it gives a run and a
// stop request, or kEchoState to take the state and echo it.
constexpr int kEchoState = -1;
QByteArray runControlReply(const LinkTestPeer::Request &request, int stopAnswer, int runAnswer);

// Main of a PLC in the ladder editor: LD SM0 and one box instruction with
// its operands. False when the Main frame is not a ladder editor or a cell
// does not fit.
bool writeAlwaysOnBox(PLC_Project *plc, const QString &instruction, const QStringList &operands);
// Main of a PLC in the ladder editor: LD SM0, MOV K<value> D0. False when the
// Main frame is not a ladder editor or a cell does not fit.
bool writeMoveToD0(PLC_Project *plc, int value = 42);

// The result text in column 2 of a download or upload dialog's row: a PLC
// row's bar or an item row's label.
QString transferRowStatus(QTreeWidget *tree, QTreeWidgetItem *item);

// Runs the download dialogs that a call opens as a user does: presses Start,
// accepts the simulated firmware's own device type (the "Request" question),
// answers "Start PLC" with startAnswer, and when the walk has ended reads
// every row and closes the dialog. Other boxes are closed unless answer()
// names their title. After timeoutMs
// whatever is open is closed, so a test never waits on a dialog.
class DownloadDriver : public QObject
{
public:
    struct Row
    {
        QString plc;
        QString key;  // "Stop PLC", "Project_ZIP", "Program", or the frame's name
        Framebase *frame = nullptr;
        QString status;
    };
    explicit DownloadDriver(QMessageBox::StandardButton startAnswer = QMessageBox::No, int timeoutMs = 90000);
    ~DownloadDriver() override;
    // Answers the boxes of that title with the button instead of closing them.
    void answer(const QString &title, QMessageBox::StandardButton button) { m_answers.insert(title, button); }
    // Clicks the check box of every item row with that key off before pressing Start.
    void uncheck(const QString &key) { m_unchecked.append(key); }

    // The status text of that PLC's row with that key or frame in the last
    // dialog that had it, the PLC row's own text for an empty key; "-" without.
    QString status(const QString &plc, const QString &key = QString()) const;
    QString status(const QString &plc, const Framebase *frame) const;
    // "plc/key: status" of every row, for failure messages.
    std::string report() const;

    QList<Row> rows;     // of every dialog, read when its walk ended
    QStringList boxes;   // "title|text" of every message box answered
    int dialogs = 0;     // download dialogs driven
    bool timedOut = false;

private:
    void poll();
    void finish(DownDialog *dialog);

    void uncheckRows(QTreeWidget *tree) const;

    QMap<QString, QMessageBox::StandardButton> m_answers;
    QStringList m_unchecked;
    qint64 m_deadline;
    QTimer *m_timer;
    QList<QPointer<QWidget>> m_seen;
    QPointer<DownDialog> m_current;
    bool m_startReturned = false;
};
