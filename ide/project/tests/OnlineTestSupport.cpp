#include "OnlineTestSupport.h"

#include <app/ModernMessageBox.h>
#include <online/link/SimProcessManager.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QPushButton>

StandInMainWindow::StandInMainWindow(ProjectMag *project)
    : tree(new ProjectTree(project, this))
    , m_project(project)
{
    project->mainWindow = this;
    tree->rebuild();
}

StandInMainWindow::~StandInMainWindow()
{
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
    SimProcessManager *manager = SimProcessManager::instance();
    manager->setProgramDir(simulator.programs.path());
    manager->setControlPort(simulator.manager.controlPort());
}

IdeSimulator::~IdeSimulator()
{
    SimProcessManager::instance()->shutdown();
}

bool waitUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

void clickBoxButton(ModernMessageBox *box, int standardButton, const QString &text)
{
    auto *buttons = box->findChild<QDialogButtonBox *>();
    QPushButton *button = buttons ? buttons->button(QDialogButtonBox::StandardButton(standardButton)) : nullptr;
    if (!button && !text.isEmpty()) {
        for (QPushButton *candidate : box->findChildren<QPushButton *>()) {
            if (candidate->text().remove('&') == text)
                button = candidate;
        }
    }
    if (button)
        button->click();
    else
        box->close();
}
