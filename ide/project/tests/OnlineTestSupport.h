#pragma once

#include <frames/FrameHost.h>
#include <frames/Framebase.h>
#include <online/link/tests/SimulatorInstall.h>
#include <project/PLC_Project.h>

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class ModernMessageBox;
class PLC_Project;
class PLCConnect;
class ProjectMag;
class ProjectTree;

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

// Clicks the box's standard button, or the button with that text.
void clickBoxButton(ModernMessageBox *box, int standardButton, const QString &text = QString());

// Main of a PLC in the ladder editor: LD SM0 and one box instruction with
// its operands. False when the Main frame is not a ladder editor or a cell
// does not fit.
bool writeAlwaysOnBox(PLC_Project *plc, const QString &instruction, const QStringList &operands);
// Main of a PLC in the ladder editor: LD SM0, MOV K42 D0. False when the
// Main frame is not a ladder editor or a cell does not fit.
bool writeMoveToD0(PLC_Project *plc);
