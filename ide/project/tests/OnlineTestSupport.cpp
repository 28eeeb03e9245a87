#include "OnlineTestSupport.h"

#include <app/ModernMessageBox.h>
#include <frames/ProgramEditorFrame.h>
#include <ladder/Contacts.h>
#include <ladder/FB_Element.h>
#include <ladder/LDEditbaseForm.h>
#include <ladder/ldeditsForm.h>
#include <project/PLC_Project.h>
#include <online/link/PLCConnect.h>
#include <online/link/SimProcessManager.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>

#include <QCoreApplication>
#include <QCryptographicHash>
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

bool writeAlwaysOnBox(PLC_Project *plc, const QString &instruction, const QStringList &operands)
{
    auto *ladder = dynamic_cast<ldeditsForm *>(plc->mainFrame()->editor());
    if (!ladder || ladder->networkList().isEmpty())
        return false;
    LDEditbaseForm *network = ladder->networkList().at(0);
    auto *contact = new LD_Element(0, 0);
    contact->setOperands({QStringLiteral("SM0")});
    auto *box = new FB_Element(1, 0, 3);
    box->setInstruction(instruction);
    box->setOperands(operands);
    return network->insertCell(contact) && network->insertCell(box);
}

bool writeMoveToD0(PLC_Project *plc)
{
    return writeAlwaysOnBox(plc, QStringLiteral("MOV"), {QStringLiteral("K42"), QStringLiteral("D0")});
}

QByteArray passwordDigest(const char *password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

bool protectDevice(PLC_Project *plc, PLCConnect &link, int level)
{
    QByteArray record = passwordDigest("ctl") + passwordDigest("wr") + passwordDigest("rd") + QByteArray(4, '\0');
    record[48] = char(level);
    return link.downloadFile(QStringLiteral("ACCINFO"), record, true, true, QByteArray(16, '\0')) == 0
           && plc->plcMemoryCommand(0x20, &link) == 0;
}
