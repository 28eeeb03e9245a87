/*
 * Builds the control panel of one simulated PLC: a title with a drop-down menu, a RUN and an ERROR
 * lamp, and three run-control buttons. State flows in through the update methods, which repaint
 * the lamps, set the error tooltip and show or hide menu entries. Button clicks only go out
 * through the request members; nothing here changes a run state. The monitor entries and their
 * windows share one index into kMonitors, so the table, the actions and the connections must keep
 * the same order. Until setInstance() is called, the COM-port and Modbus entries stay hidden.
 */
#include "PLCModuleForm.h"

#include "SimComPortMapDialog.h"
#include "SimDiagnosisDialog.h"
#include "SimModbusMonitorForm.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Style-sheet colour expressions, which setLamp() inserts as they stand.
const char kLampOff[] = "rgb(100, 100, 100)";
const char kRunOn[] = "rgb(0, 255, 0)";
const char kErrorOn[] = "rgb(255, 0, 0)";

struct MonitorKind {
    int type;
    // Serves as menu text and, behind the PLC's name, as window title; both go through tr().
    const char *entry;
    // Mask tested against PLCInstance::configBits(); the entry is shown while the bit is set.
    quint32 configBit;
};
// Menu order; the configuration bits are those of the sections MTMASTER,
// MTSLAVE, MBMASTER and MBSLAVE.
constexpr MonitorKind kMonitors[4] = {
    {16, "Modbus TCP Master 监控", 0x08},
    {17, "Modbus TCP Slave 监控", 0x20},
    {32, "Modbus RTU Master 监控", 0x04},
    {33, "Modbus RTU Slave 监控", 0x10},
};
} // namespace

PLCModuleForm::PLCModuleForm(QWidget *parent) : QWidget(parent)
{
    // The style sheet below selects by object name, so the name has to be #PLCModuleForm for the
    // blue background to apply.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PLCModuleForm"));
    resize(329, 310);
    setAutoFillBackground(true);
    // A QWidget subclass paints its style-sheet background only with this attribute or a
    // paintEvent() of its own.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#PLCModuleForm { background-color: rgb(0, 64, 152); }"
                                 "#toolButtonMenu { color: white; background: transparent; border: none; padding: 0px;"
                                 " font-size: 16px; }"
                                 "#toolButtonMenu::menu-indicator { image: none; }"));
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    auto *titleRow = new QHBoxLayout;
    titleRow->setObjectName(QStringLiteral("titleLayout"));
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("label_3"));
    m_title->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255); background: transparent;"));
    m_title->setMaximumHeight(48);
    QFont titleFont = m_title->font();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    m_title->setAlignment(Qt::AlignCenter);
    auto *menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("toolButtonMenu"));
    menuButton->setFixedSize(28, 28);
    menuButton->setText(QStringLiteral("▾"));
    menuButton->setToolTip(tr("诊断 / 监控"));
    // The menu opens on press, so the button needs no click handler.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    menuButton->setAutoRaise(true);
    titleRow->addWidget(m_title);
    titleRow->addWidget(menuButton);
    layout->addLayout(titleRow);

    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setStyleSheet(QStringLiteral("background-color: rgb(190, 190, 190);"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Adds one caption and lamp row to the group. It returns the row as well, because the ERROR
    // row changes its spacing afterwards. Texts pass through QLatin1String, so they must stay
    // within Latin-1.
    auto lampRow = [group, groupLayout](const char *rowName, const char *labelName, const char *text,
                                        const char *lampName) {
        auto *row = new QHBoxLayout;
        row->setObjectName(QLatin1String(rowName));
        auto *label = new QLabel(QLatin1String(text), group);
        label->setObjectName(QLatin1String(labelName));
        auto *lamp = new QLabel(group);
        lamp->setObjectName(QLatin1String(lampName));
        lamp->setFixedWidth(100);
        row->addWidget(label);
        row->addStretch();
        row->addWidget(lamp);
        groupLayout->addLayout(row);
        return std::make_pair(row, lamp);
    };
    m_runLamp = lampRow("horizontalLayout", "label", "RUN", "label_4").second;
    auto errorRow = lampRow("horizontalLayout_2", "label_2", "ERROR", "label_5");
    errorRow.first->setSpacing(0);
    m_errorLamp = errorRow.second;
    // The order matters: made[0] to made[2] are connected below to run, stop and pause.
    const std::pair<const char *, const char *> buttons[] = {
        {"pushButton", "RUN"}, {"pushButton_2", "STOP"}, {"pushButton_3", "PAUSE"}};
    QPushButton *made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new QPushButton(QLatin1String(buttons[i].second), group);
        made[i]->setObjectName(QLatin1String(buttons[i].first));
        groupLayout->addWidget(made[i]);
    }
    layout->addWidget(group);
    connect(made[0], &QPushButton::clicked, this, &PLCModuleForm::requestRun);
    connect(made[1], &QPushButton::clicked, this, &PLCModuleForm::requestStop);
    connect(made[2], &QPushButton::clicked, this, &PLCModuleForm::requestPause);

    m_menu = new QMenu(this);
    m_diagnosisAction = m_menu->addAction(tr("诊断BUF"));
    m_comPortAction = m_menu->addAction(tr("COM 口映射"));
    m_comPortAction->setVisible(false);
    m_menu->addSeparator();
    // Entries start hidden and appear once updateModbusMenu() finds their section configured.
    for (int i = 0; i < 4; ++i) {
        m_monitorActions[i] = m_menu->addAction(tr(kMonitors[i].entry));
        m_monitorActions[i]->setVisible(false);
    }
    menuButton->setMenu(m_menu);
    connect(m_monitorActions[0], &QAction::triggered, this, &PLCModuleForm::onOpenModbusTcpMaster);
    connect(m_monitorActions[1], &QAction::triggered, this, &PLCModuleForm::onOpenModbusTcpSlave);
    connect(m_monitorActions[2], &QAction::triggered, this, &PLCModuleForm::onOpenModbusRtuMaster);
    connect(m_monitorActions[3], &QAction::triggered, this, &PLCModuleForm::onOpenModbusRtuSlave);
    connect(m_diagnosisAction, &QAction::triggered, this, &PLCModuleForm::onOpenDiagnosis);
    connect(m_comPortAction, &QAction::triggered, this, &PLCModuleForm::onOpenComPortMap);
    setLamp(m_runLamp, kLampOff);
    setLamp(m_errorLamp, kLampOff);
}

void PLCModuleForm::setName(const QString &name)
{
    m_name = name;
    m_title->setText(name);
}

// The menu is also filled at once from the current bits, since configBitsChanged may have been
// emitted before this connection existed. An instance that has not started reports 0, which hides
// the Modbus and COM-port entries.
void PLCModuleForm::setInstance(PLCInstance *instance)
{
    m_instance = instance;
    if (!instance)
        return;
    connect(instance, &PLCInstance::configBitsChanged, this, &PLCModuleForm::updateModbusMenu);
    updateModbusMenu(instance->configBits());
}

void PLCModuleForm::setLamp(QLabel *lamp, const char *colour)
{
    lamp->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 5px;").arg(QLatin1String(colour)));
}

// The lamps are independent here, so both can be lit together.
void PLCModuleForm::updateIndicators(bool runOn, bool errorOn)
{
    setLamp(m_runLamp, runOn ? kRunOn : kLampOff);
    setLamp(m_errorLamp, errorOn ? kErrorOn : kLampOff);
}

// Shows one state on two lamps: Paused looks like Stopped, and Error puts RUN out even if the
// program still runs.
void PLCModuleForm::updateStatus(PLCInstance::InstanceState state)
{
    switch (state) {
    case PLCInstance::Stopped:
    case PLCInstance::Paused:
        updateIndicators(false, false);
        break;
    case PLCInstance::Running:
        updateIndicators(true, false);
        break;
    case PLCInstance::Error:
        updateIndicators(false, true);
        break;
    }
}

// Code 0, which the instance reports once its error has gone, removes the tooltip.
void PLCModuleForm::updateErrorCode(int code)
{
    m_errorLamp->setToolTip(code != 0 ? QStringLiteral("Error Code: %1").arg(code) : QString());
}

// For example, 0x0C has 0x08 and 0x04 set, so the TCP master and RTU master entries appear and
// both slave entries are hidden.
void PLCModuleForm::updateModbusMenu(quint32 configBits)
{
    for (int i = 0; i < 4; ++i)
        m_monitorActions[i]->setVisible(configBits & kMonitors[i].configBit);
    // Only the RTU kinds, at indexes 2 and 3, use serial ports. QAction::isVisible() returns the
    // action's own flag, so this works while the menu is closed; it must follow the loop that sets
    // those flags.
    m_comPortAction->setVisible(m_monitorActions[2]->isVisible() || m_monitorActions[3]->isVisible());
}

void PLCModuleForm::onOpenDiagnosis()
{
    if (m_diagnosis) {
        m_diagnosis->raise();
        m_diagnosis->activateWindow();
        return;
    }
    m_diagnosis = new SimDiagnosisDialog(m_instance, window());
    m_diagnosis->show();
}

// The port names are collected when the dialog opens, so each opening lists the current ones. The
// instance is dereferenced for them, hence the early return.
void PLCModuleForm::onOpenComPortMap()
{
    if (!m_instance)
        return;
    auto *dialog = new SimComPortMapDialog(m_instance, m_instance->comPortNames(), window());
    dialog->show();
}

// The index must be 0 to 3, as it is not checked. An existing window is brought to the front
// instead of opening a second one for the same kind.
void PLCModuleForm::openMonitor(int index)
{
    if (m_monitors[index]) {
        m_monitors[index]->raise();
        m_monitors[index]->activateWindow();
        return;
    }
    // The title is composed on creation; a later setName() does not change a window that already
    // exists.
    const QString title = m_name + QStringLiteral(" - ") + tr(kMonitors[index].entry);
    m_monitors[index] = new SimModbusMonitorForm(m_instance, kMonitors[index].type, title, window());
    m_monitors[index]->show();
}
