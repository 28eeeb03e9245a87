/*
 * Builds two kinds of Modbus editor frame, a master that edits a command table and a slave that
 * edits port settings, each in a TCP and a serial variant chosen by m_tcp at construction. Their
 * widgets hold the live settings: open() fills them from project XML, save() writes them back, and
 * prepareDownloadData() turns them into the bytes in m_buffer. downloadToDevice() sends that
 * buffer as it stands, so prepareDownloadData() has to run first. The assistant entry points at
 * the end mostly hand over to ModbusConfigOps, while the apply functions write checked values into
 * the slave's widgets.
 */
#include "ModbusFrames.h"
#include "ModbusConfigOps.h"

#include "ModbusManager.h"
#include "ModebusCommamdTableView.h"
#include "modbusMonitorForm.h"

#include <app/HorizontalTabWidget.h>
#include <app/StatusBarManager.h>
#include <online/link/PLCConnect.h>
#include <online/link/SimProcessManager.h>
#include <plcmodel/BuildMessage.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDomDocument>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QXmlStreamWriter>

#include <stdexcept>

// Both frame kinds send their sections through here. The result is passed on unchanged, and
// ModbusSlaveConfig::downloadToDevice() takes 0 as success.
int downloadModbusSection(PLC_Project *plc, const QString &section, const QByteArray &buffer)
{
    return downloadConfigSection(plc, section, buffer);
}

namespace {

// Makes a 25 by 25 pixel button. The tooltip carries the meaning, since the face shows only an
// icon or a one-character fallback.
QPushButton *toolButton(QWidget *parent, const char *name, const QString &tip, const QString &icon,
                        const QString &fallback)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setFixedSize(25, 25);
    const QIcon image(icon);
    // A QIcon built from a missing image raises no error but reports no sizes, so this test is
    // what keeps the button from ending up blank.
    if (image.availableSizes().isEmpty())
        button->setText(fallback);
    else
        button->setIcon(image);
    button->setIconSize(QSize(25, 25));
    return button;
}

HorizontalTabWidget *makeTabs(QWidget *parent)
{
    auto *tabs = new HorizontalTabWidget(parent);
    tabs->setObjectName(QStringLiteral("tabWidget"));
    QFont font = tabs->font();
    font.setPointSize(11);
    tabs->setFont(font);
    tabs->setTabPosition(QTabWidget::West);
    tabs->setTabsClosable(false);
    return tabs;
}

} // namespace

// ---- master

ModbusConfig::ModbusConfig(PLC_Project *plc, bool tcp, QWidget *parent) : Framebase(plc, parent), m_tcp(tcp)
{
    // The kind text equals the section name that downloadToDevice() passes on for this variant.
    setKindText(sectionName(tcp));
    setDownloadable(true);
    setStoredAsWorkspaceFrame(false);
    m_varTabName = tcp ? QStringLiteral("ModbusTcp_var") : QStringLiteral("ModbusMB_Var");
    setWindowTitle(QStringLiteral("Form"));
    resize(980, 648);

    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_6"));
    m_top = new QWidget(this);
    m_top->setObjectName(QStringLiteral("widgetTop"));
    m_top->setFixedHeight(25);
    auto *bar = new QHBoxLayout(m_top);
    bar->setObjectName(QStringLiteral("horizontalLayout"));
    bar->setSpacing(3);
    bar->setContentsMargins(10, 0, 0, 0);
    const QString images = QStringLiteral(":/ambrel/images/");
    QPushButton *add = toolButton(m_top, "btnNew", tr("new row"), images + "module/addline.png", QStringLiteral("+"));
    QPushButton *insert = toolButton(m_top, "btnInsert", tr("Insert row"), images + "module/addline2.png", QStringLiteral("↧"));
    QPushButton *remove = toolButton(m_top, "btnDel", tr("delete row"), images + "module/delete.png", QStringLiteral("✕"));
    QPushButton *exportButton = toolButton(m_top, "btnExport", tr("export to excel"), images + "module/export.png", QStringLiteral("⇪"));
    QPushButton *importButton = toolButton(m_top, "btnImport", tr("import from excel"), images + "module/import.png", QStringLiteral("⇩"));
    m_collapse = toolButton(m_top, "btnCollapse", tr("Show More / Show Less"), images + "explain.png", QStringLiteral("⋯"));
    m_collapse->setCheckable(true);
    m_undo = toolButton(m_top, "btnUndo", tr("undo"), images + "module/undo.png", QStringLiteral("↶"));
    m_redo = toolButton(m_top, "btnRedo", tr("redo"), images + "module/redo.png", QStringLiteral("↷"));
    auto *label = new QLabel(tr("          Slave register address ："), m_top);
    label->setObjectName(QStringLiteral("label"));
    m_hex = new QRadioButton(tr("Hex"), m_top);
    m_hex->setObjectName(QStringLiteral("radioButtonHex"));
    m_dec = new QRadioButton(tr("Dec"), m_top);
    m_dec->setObjectName(QStringLiteral("radioButtonDec"));
    for (QWidget *w : {static_cast<QWidget *>(add), static_cast<QWidget *>(insert), static_cast<QWidget *>(remove),
                       static_cast<QWidget *>(exportButton), static_cast<QWidget *>(importButton),
                       static_cast<QWidget *>(m_collapse)})
        bar->addWidget(w);
    bar->addSpacing(10);
    // The static_casts give the braced list a single element type. Without them the mix of
    // QPushButton, QLabel and QRadioButton pointers would not deduce to one initializer_list.
    for (QWidget *w : {static_cast<QWidget *>(m_undo), static_cast<QWidget *>(m_redo), static_cast<QWidget *>(label),
                       static_cast<QWidget *>(m_hex), static_cast<QWidget *>(m_dec)})
        bar->addWidget(w);
    bar->addStretch(1);
    grid->addWidget(m_top, 0, 0);

    m_tabs = makeTabs(this);
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tab"));
    auto *tabGrid = new QGridLayout(tab);
    tabGrid->setObjectName(QStringLiteral("gridLayout"));
    tabGrid->setSpacing(0);
    tabGrid->setContentsMargins(10, 10, 0, 0);
    m_table = new ModebusCommamdTableView(tab);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setLineWidth(2);
    tabGrid->addWidget(m_table, 0, 0);
    m_tabs->addTab(tab, tr(" Command config  "));
    auto *monitorPage = new QWidget;
    monitorPage->setObjectName(QStringLiteral("monitor"));
    auto *monitorGrid = new QGridLayout(monitorPage);
    monitorGrid->setObjectName(QStringLiteral("gridLayout_2"));
    monitorGrid->setContentsMargins(0, 0, 0, 0);
    m_monitor = new modbusMonitorForm(monitorPage);
    m_monitor->setObjectName(QStringLiteral("monitorWidget"));
    monitorGrid->addWidget(m_monitor, 0, 0);
    m_tabs->addTab(monitorPage, tr("monitor"));
    applyTabStyle(m_tabs);
    grid->addWidget(m_tabs, 1, 0);

    // Hex starts unchecked and is connected further down, so this makes no call to setHexDisplay()
    // during construction.
    m_dec->setChecked(true);
    m_table->setupTable(tcp, plc);
    m_tabs->setCurrentIndex(0);
    // The canUndoChanged and canRedoChanged signals fire only on a change, so the buttons need
    // this explicit disabled state to begin with.
    m_undo->setEnabled(false);
    m_redo->setEnabled(false);
    connect(m_table->undoStack(), &QUndoStack::canUndoChanged, m_undo, &QWidget::setEnabled);
    connect(m_table->undoStack(), &QUndoStack::canRedoChanged, m_redo, &QWidget::setEnabled);
    // Read after setupTable(), so the button starts out matching the state the table is in once it
    // has been set up.
    m_collapse->setChecked(m_table->isExpanded());
    // Gives the frame the table's own stack, the same one that the undo and redo buttons work on.
    setUndoStack(m_table->undoStack());

    connect(add, &QPushButton::clicked, this, &ModbusConfig::on_btnNew_clicked);
    connect(insert, &QPushButton::clicked, this, &ModbusConfig::on_btnInsert_clicked);
    connect(remove, &QPushButton::clicked, this, &ModbusConfig::on_btnDel_clicked);
    connect(exportButton, &QPushButton::clicked, this, &ModbusConfig::on_btnExport_clicked);
    connect(importButton, &QPushButton::clicked, this, &ModbusConfig::on_btnImport_clicked);
    connect(m_collapse, &QPushButton::clicked, this, &ModbusConfig::on_btnCollapse_clicked);
    connect(m_undo, &QPushButton::clicked, this, &ModbusConfig::on_btnUndo_clicked);
    connect(m_redo, &QPushButton::clicked, this, &ModbusConfig::on_btnRedo_clicked);
    // One connection covers both directions. The radio buttons share m_top as parent and are
    // therefore exclusive, so choosing Dec unchecks Hex and arrives here as toggled(false).
    connect(m_hex, &QRadioButton::toggled, this, &ModbusConfig::on_radioButtonHex_toggled);
    connect(m_tabs, &QTabWidget::currentChanged, this, &ModbusConfig::on_tabWidget_currentChanged);
}

ModbusConfig::~ModbusConfig() = default;

// A blank name does not clear the setting but restores the default for the variant. For example, "
// " on a TCP master gives "ModbusTcp_var", while " Vars " is stored as "Vars".
void ModbusConfig::setVarTabName(const QString &name)
{
    const QString trimmed = name.trimmed();
    m_varTabName = !trimmed.isEmpty() ? trimmed : m_tcp ? QStringLiteral("ModbusTcp_var") : QStringLiteral("ModbusMB_Var");
}

// The monitor mode is 0 for a TCP master and 2 for a serial one; the slave frame uses 1 and 3. The
// command count is taken at the moment of this call, so commands added later do not reach the
// monitor through it.
void ModbusConfig::attachMonitor(ModbusManager *manager)
{
    m_monitor->setManager(manager);
    m_monitor->setMode(m_tcp ? 0 : 2);
    m_monitor->setNodeInfo(fullPath(true), ModbusConfigOps::countConfiguredCommands(this));
}

void ModbusConfig::on_btnNew_clicked() { m_table->addRow(); }
void ModbusConfig::on_btnInsert_clicked() { m_table->insertRowAtCurrent(); }
void ModbusConfig::on_btnDel_clicked() { m_table->deleteCurrentRow(); }
void ModbusConfig::on_btnExport_clicked() { m_table->exportToSpreadsheet(); }
void ModbusConfig::on_btnImport_clicked() { m_table->importFromSpreadsheet(); }

void ModbusConfig::on_btnCollapse_clicked()
{
    m_table->toggleExpanded();
    // Clicking a checkable button has already flipped its check mark, so it is set again from the
    // table, which keeps the two from drifting apart.
    m_collapse->setChecked(m_table->isExpanded());
}

void ModbusConfig::on_btnUndo_clicked()
{
    // The table is not visible while the monitor tab is in front, so an undo cannot alter commands
    // the user is not looking at. Redo, copy and paste follow the same rule.
    if (m_table->isVisible() && m_table->undoStack()->canUndo())
        m_table->undoStack()->undo();
}

void ModbusConfig::on_btnRedo_clicked()
{
    if (m_table->isVisible() && m_table->undoStack()->canRedo())
        m_table->undoStack()->redo();
}

void ModbusConfig::on_radioButtonHex_toggled(bool checked) { m_table->setHexDisplay(checked); }

// The toolbar buttons act on the command table, which sits on tab 0, so the whole bar is disabled
// on the monitor tab.
void ModbusConfig::on_tabWidget_currentChanged(int index) { m_top->setEnabled(index == 0); }

void ModbusConfig::copy()
{
    if (m_table->isVisible())
        m_table->copyCurrentRow();
}

void ModbusConfig::paste()
{
    if (m_table->isVisible())
        m_table->pasteRow();
}

// The variable tab name is stored as an attribute of the frame's element, and the table adds the
// commands to that same element. A blank name writes no attribute, and open() then keeps the name
// it already has.
void ModbusConfig::save(QDomDocument *doc, QDomElement *element)
{
    if (!m_varTabName.trimmed().isEmpty())
        element->setAttribute(QStringLiteral("AI_VAR_TAB"), m_varTabName.trimmed());
    m_table->saveCommands(*doc, *element);
}

void ModbusConfig::open(QDomElement &element)
{
    const QString tab = element.attribute(QStringLiteral("AI_VAR_TAB")).trimmed();
    if (!tab.isEmpty())
        m_varTabName = tab;
    // The counter is forced to a known value rather than incremented, so a suspension left over
    // from earlier is dropped. It is 1 while the commands load and 0 afterwards, whatever it was
    // before.
    m_table->undoSuspendCount = 0;
    m_table->undoSuspendCount = 1;
    const int leftOut = m_table->loadCommands(element);
    m_table->undoSuspendCount = 0;
    // loadCommands() returns how many commands it did not take. The rest stay loaded, and the loss
    // is only logged, so opening the project goes on.
    if (leftOut > 0)
        qWarning().noquote() << tr("%1: %2 commands beyond the limit of 64 were left out")
                                    .arg(fullPath(true))
                                    .arg(leftOut);
}

// Checks the table without producing any output for the device. The error flag is optional, and
// when given it is written in both cases, so an earlier true is reset once no invalid cells
// remain.
QString ModbusConfig::compile(bool *error, PLC_Project *, int)
{
    const QStringList problems = m_table->invalidCells();
    if (error)
        *error = !problems.isEmpty();
    // The route column names this frame.
    return cellFindingsText(problems);
}

// Takes a snapshot of the table. Edits made between this call and downloadToDevice() are not sent,
// because the latter reads only m_buffer.
int ModbusConfig::prepareDownloadData()
{
    m_buffer = m_table->downloadSection();
    return m_buffer.size();
}

int ModbusConfig::downloadToDevice()
{
    return downloadModbusSection(ownerProject(), sectionName(m_tcp), m_buffer);
}

// ---- slave

namespace {

// Item order matters to callers: the slave's download writes the selected index, while its project
// file stores the item text.
QComboBox *choice(QWidget *parent, const char *name, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    return box;
}

// What the field holds, not the text an unfinished entry left in it: the field shows it again once
// the entry ends.
QString valueText(const QSpinBox *box)
{
    return QString::number(box->value());
}

QSpinBox *spin(QWidget *parent, const char *name, int min, int max, int value)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range has to come before the value. A new QSpinBox accepts 0 to 99, so setting 502 first
    // would leave 99 in the field.
    box->setRange(min, max);
    box->setValue(value);
    return box;
}

} // namespace

// Builds the serial and the TCP form whichever variant is wanted, and the stacked widget shows the
// one that fits. Both sets of fields therefore exist, but the load, save and download code touches
// only the set selected by m_tcp.
ModbusSlaveConfig::ModbusSlaveConfig(PLC_Project *plc, bool tcp, QWidget *parent) : Framebase(plc, parent), m_tcp(tcp)
{
    setDownloadable(true);
    resize(1181, 788);
    auto *layout = new QGridLayout(this);
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("widgetTop"));
    top->setFixedHeight(25);
    layout->addWidget(top, 0, 0);
    HorizontalTabWidget *tabs = makeTabs(this);
    tabs->setElideMode(Qt::ElideNone);
    layout->addWidget(tabs, 1, 0);

    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("frame_com"));
    // The selector names the frame by its object name, so the white background and missing border
    // do not spread to child widgets. Renaming the frame without changing this text would lose the
    // style.
    frame->setStyleSheet(QStringLiteral("#frame_com{background-color: rgb(255, 255, 255); border: none;}"));
    auto *frameLayout = new QVBoxLayout(frame);
    m_stack = new QStackedWidget(frame);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    frameLayout->addWidget(m_stack);
    frameLayout->addStretch(1);
    // Both forms share these lists, and their order is part of the download format: RTU is sent as
    // 0 and ASCII as 1, global access as 0 and user defined as 1. Reordering them would change
    // what the device receives.
    const QStringList modes{tr("RTU"), tr("ASCII")};
    const QStringList access{tr("Global access"), tr("User defined")};

    auto *comGroup = new QGroupBox(tr("Modbus  Com Slave"));
    auto *comForm = new QFormLayout(comGroup);
    comboBox_com = choice(comGroup, "comboBox_com", {});
    // Without a project the port list stays empty, and the port name is then saved and downloaded
    // as an empty text.
    if (plc)
        for (const SerialPortSpec &port : plc->serialPorts())
            comboBox_com->addItem(port.name);
    spinBox_ID = spin(comGroup, "spinBox_ID", 1, 247, 1);
    comboBox_mode = choice(comGroup, "comboBox_mode", modes);
    comboBox_ascess = choice(comGroup, "comboBox_ascess", access);
    spinBox_timeout = spin(comGroup, "spinBox_timeout", 0, 5000, 0);
    comForm->addRow(tr("Port"), comboBox_com);
    comForm->addRow(tr("Slave ID[1..247]"), spinBox_ID);
    comForm->addRow(tr("Transmission mode"), comboBox_mode);
    comForm->addRow(tr("Comm access"), comboBox_ascess);
    comForm->addRow(tr("TimeOut"), spinBox_timeout);

    auto *tcpGroup = new QGroupBox(tr("Modbus TCP Slave"));
    auto *tcpForm = new QFormLayout(tcpGroup);
    spinBox_tcpport = spin(tcpGroup, "spinBox_tcpport", 1, 65535, 502);
    comboBox_tcpmode = choice(tcpGroup, "comboBox_tcpmode", modes);
    comboBox_tcpascess = choice(tcpGroup, "comboBox_tcpascess", access);
    comboBox_connectMode = choice(tcpGroup, "comboBox_connectMode", {tr("TCP"), tr("UDP")});
    spinBox_Tcptimerout = spin(tcpGroup, "spinBox_Tcptimerout", 0, 5000, 0);
    tcpForm->addRow(tr("Slave port"), spinBox_tcpport);
    tcpForm->addRow(tr("Transmission mode"), comboBox_tcpmode);
    tcpForm->addRow(tr("Comm access"), comboBox_tcpascess);
    tcpForm->addRow(tr("Connect mode"), comboBox_connectMode);
    tcpForm->addRow(tr("TimeOut"), spinBox_Tcptimerout);
    // The order of these two calls fixes the page numbers used below: 0 is the serial form and 1
    // the TCP form.
    m_stack->addWidget(comGroup);
    m_stack->addWidget(tcpGroup);
    tabs->addTab(frame, tr("Port config"));

    m_monitor = new modbusMonitorForm;
    m_monitor->setObjectName(QStringLiteral("monitorWidget"));
    tabs->addTab(m_monitor, tr("monitor"));
    applyTabStyle(tabs);

    // Entry 1 of the table is the TCP slave and entry 3 the serial slave, the same numbers
    // attachManager() uses as monitor modes. The kind text is also the section name in
    // downloadToDevice(), so changing it redirects the download.
    setKindText(QString::fromLatin1(kModbusFrameKinds[tcp ? 1 : 3].section));
    m_stack->setCurrentIndex(tcp ? 1 : 0);
    tabs->setCurrentIndex(0);
}

void ModbusSlaveConfig::attachManager(ModbusManager *manager)
{
    m_monitor->setManager(manager);
    m_monitor->setMode(m_tcp ? 1 : 3);
    // A slave has no command list, so its command count is given as 0.
    m_monitor->setNodeInfo(fullPath(true), 0);
}

// Writes one XML element whose attributes carry all settings, with choices as indexes rather than
// texts. An untouched TCP slave gives MTSlave with Port 502 and TranMode, Access, ConnMode and
// Timeout all 0. The return value is the size in bytes.
int ModbusSlaveConfig::prepareDownloadData()
{
    // The buffer is a member, so it is emptied to keep a second download from building on the
    // bytes of the first.
    m_buffer.clear();
    QXmlStreamWriter writer(&m_buffer);
    writer.setAutoFormatting(false);
    writer.writeStartDocument(QStringLiteral("1.0"));
    if (m_tcp) {
        writer.writeStartElement(QStringLiteral("MTSlave"));
        writer.writeAttribute(QStringLiteral("Port"), valueText(spinBox_tcpport));
        writer.writeAttribute(QStringLiteral("TranMode"), QString::number(comboBox_tcpmode->currentIndex()));
        writer.writeAttribute(QStringLiteral("Access"), QString::number(comboBox_tcpascess->currentIndex()));
        writer.writeAttribute(QStringLiteral("ConnMode"), QString::number(comboBox_connectMode->currentIndex()));
        writer.writeAttribute(QStringLiteral("Timeout"), valueText(spinBox_Tcptimerout));
    } else {
        writer.writeStartElement(QStringLiteral("MBSlave"));
        // In the serial form Port is the name of the serial port, whereas in the TCP form it is a
        // number.
        writer.writeAttribute(QStringLiteral("Port"), comboBox_com->currentText());
        writer.writeAttribute(QStringLiteral("ID"), valueText(spinBox_ID));
        writer.writeAttribute(QStringLiteral("TranMode"), QString::number(comboBox_mode->currentIndex()));
        writer.writeAttribute(QStringLiteral("Access"), QString::number(comboBox_ascess->currentIndex()));
        writer.writeAttribute(QStringLiteral("Timeout"), valueText(spinBox_timeout));
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    // writeEndDocument() ends the text with a newline. It is cut off here so that neither the
    // section nor the returned size includes it.
    if (m_buffer.endsWith('\n'))
        m_buffer.chop(1);
    return m_buffer.size();
}

int ModbusSlaveConfig::downloadToDevice()
{
    const int result = downloadModbusSection(ownerProject(), kindText(), m_buffer);
    // The simulator is told of the takeover only once the download has succeeded, so a failed one
    // leaves the slave registered there as it was.
    if (result == 0 && m_tcp)
        noteSimulatedSlaveTakeOver();
    return result;
}

// Applies only when the active link is the project's simulation link; on real hardware nothing
// happens. The call to SimProcessManager both makes the claim for this PLC and port and reports
// which slave it displaced, so it is more than a query.
void ModbusSlaveConfig::noteSimulatedSlaveTakeOver()
{
    PLC_Project *plc = ownerProject();
    if (!plc || !plc->activeLink || plc->activeLink != plc->simulationLink())
        return;
    const auto stopped = SimProcessManager::instance()->takeOverModbusTcpSlave(plc->name, spinBox_tcpport->value());
    // No slave was displaced, so there is nothing to tell the user.
    if (!stopped)
        return;
    const QString text = tr("The simulator serves one Modbus TCP slave at a time: the MB TCP Slave of %1 (port %2) "
                            "takes over, the MB TCP Slave of %3 (port %4) stops.")
                             .arg(plc->name)
                             .arg(spinBox_tcpport->value())
                             .arg(stopped->plcName)
                             .arg(stopped->port);
    // The same text goes to the build messages, where it is tied to this frame's path, and to the
    // status bar.
    reportBuildError(plc->name, fullPath(true), QStringLiteral("Warning:") + text);
    emit StatusBarManager::instance()->statusBarMessageChanged(text, 0);
}

// Stores each setting as a child element with a text node. The names, including the lower-case
// start of connectMode, have to match those that open() looks up, because a name it does not find
// reads as empty and leaves the field unchanged.
void ModbusSlaveConfig::save(QDomDocument *doc, QDomElement *element)
{
    auto add = [doc, element](const char *name, const QString &text) {
        QDomElement child = doc->createElement(QLatin1String(name));
        child.appendChild(doc->createTextNode(text));
        element->appendChild(child);
    };
    if (m_tcp) {
        add("Port", valueText(spinBox_tcpport));
        add("TransmissionMode", comboBox_tcpmode->currentText());
        add("CommAccess", comboBox_tcpascess->currentText());
        add("connectMode", comboBox_connectMode->currentText());
        add("TimeOut", valueText(spinBox_Tcptimerout));
    } else {
        add("Port", comboBox_com->currentText());
        add("SlaveID", valueText(spinBox_ID));
        add("TransmissionMode", comboBox_mode->currentText());
        add("CommAccess", comboBox_ascess->currentText());
        add("TimeOut", valueText(spinBox_timeout));
    }
}

void ModbusSlaveConfig::open(QDomElement &element)
{
    auto text = [&element](const char *name) { return element.firstChildElement(QLatin1String(name)).text(); };
    // A value the field cannot hold is named, not brought into range: the field keeps its own.
    QStringList refused;
    // An empty value counts as not stored and passes silently. Otherwise the text must be a
    // decimal number within the field's range: for the slave ID " 12 " is accepted, while "300"
    // and "0x10" are refused and named. The check is made here because setValue(300) would quietly
    // turn into 247.
    auto setSpin = [&refused](QSpinBox *box, const QString &value, const QString &label) {
        if (value.isEmpty())
            return;
        bool ok = false;
        const int number = value.trimmed().toInt(&ok, 10);
        if (ok && number >= box->minimum() && number <= box->maximum()) {
            box->setValue(number);
            return;
        }
        refused << tr("%1 \"%2\" is not a number from %3 to %4; it stays %5")
                       .arg(label, value)
                       .arg(box->minimum())
                       .arg(box->maximum())
                       .arg(box->value());
    };
    // Only an exact, case-sensitive match changes the selection. An empty or unknown text keeps
    // the current item, and unlike a refused number it is not reported.
    auto setCombo = [](QComboBox *box, const QString &value) {
        const int index = value.isEmpty() ? -1 : box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index >= 0)
            box->setCurrentIndex(index);
    };
    if (m_tcp) {
        setSpin(spinBox_tcpport, text("Port"), tr("Slave port"));
        setCombo(comboBox_tcpmode, text("TransmissionMode"));
        setCombo(comboBox_tcpascess, text("CommAccess"));
        setCombo(comboBox_connectMode, text("connectMode"));
        setSpin(spinBox_Tcptimerout, text("TimeOut"), tr("TimeOut"));
    } else {
        // The saved port can be selected only if the project lists a serial port of that name,
        // since the constructor filled this box from that list.
        setCombo(comboBox_com, text("Port"));
        setSpin(spinBox_ID, text("SlaveID"), tr("Slave ID[1..247]"));
        setCombo(comboBox_mode, text("TransmissionMode"));
        setCombo(comboBox_ascess, text("CommAccess"));
        setSpin(spinBox_timeout, text("TimeOut"), tr("TimeOut"));
    }
    // The project file holds the settings twice, in the Modbus branch and as the workspace frame: told once.
    PLC_Project *plc = ownerProject();
    const QString problem = tr("%1: %2.").arg(fullPath(true), refused.join(QStringLiteral("; ")));
    // Loading the second copy produces the same path and the same refusals, hence an identical
    // text, which is what the contains() test relies on. With nothing refused the text is built
    // but not noted.
    if (!refused.isEmpty() && plc && plc->project && !plc->project->readProblems().contains(problem))
        plc->project->noteReadProblem(problem);
}

// ---- assistant

namespace {

AiFrameCapabilities modbusCapabilities()
{
    AiFrameCapabilities capabilities;
    capabilities.canRead = true;
    capabilities.canWrite = true;
    capabilities.canDelete = true;
    capabilities.contentShape = QStringLiteral("json");
    return capabilities;
}

// Free functions have no tr() of their own, so the translation context is named explicitly. The
// literals passed in are looked up under that context.
QString slaveText(const char *text)
{
    return QCoreApplication::translate("ModbusSlaveConfigAi", text);
}

// The item of exactly that text, or -1 with the message set.
int itemIndex(const QComboBox *box, const char *key, const QString &value, QString *message)
{
    const int index = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && message)
        *message = slaveText("Invalid %1: %2").arg(QLatin1String(key), value);
    return index;
}

} // namespace

AiFrameCapabilities ModbusConfig::aiCapabilities() const { return modbusCapabilities(); }

// The position arguments and the context are ignored, so the result does not depend on them.
AiFrameReadResult ModbusConfig::aiReadContent(int, int, const AiFrameContext &)
{
    return ModbusConfigOps::readMaster(this);
}

AiFrameWriteResult ModbusConfig::aiWriteContent(const QString &content, const AiFrameContext &)
{
    return ModbusConfigOps::writeContentText(this, content);
}

AiFrameDeleteResult ModbusConfig::aiDeleteFrame(ProjectMag *project)
{
    return ModbusConfigOps::deleteFrame(project, this);
}

AiFrameCapabilities ModbusSlaveConfig::aiCapabilities() const { return modbusCapabilities(); }

AiFrameReadResult ModbusSlaveConfig::aiReadContent(int, int, const AiFrameContext &)
{
    return ModbusConfigOps::readSlave(this);
}

AiFrameWriteResult ModbusSlaveConfig::aiWriteContent(const QString &content, const AiFrameContext &)
{
    return ModbusConfigOps::writeContentText(this, content);
}

AiFrameDeleteResult ModbusSlaveConfig::aiDeleteFrame(ProjectMag *project)
{
    return ModbusConfigOps::deleteFrame(project, this);
}

// Looks up every choice before changing any field, so an unknown text returns false with the frame
// as it was. Port and timeout are not checked here: the spin boxes clamp them without a message,
// so port 70000 would become 65535. Callers that want such values refused have to test them first.
bool ModbusSlaveConfig::applyTcpSettings(int port, const QString &mode, const QString &access,
                                         const QString &connectMode, int timeout, QString *message)
{
    if (!m_tcp || !spinBox_tcpport) {
        if (message)
            *message = slaveText("Not a TCP slave frame");
        return false;
    }
    const int modeIndex = itemIndex(comboBox_tcpmode, "transmission_mode", mode, message);
    // A failed lookup passes -1 down the chain and skips the remaining ones. With both mode and
    // access unknown, the message names the mode, and the single test of connectIndex covers all
    // three.
    const int accessIndex = modeIndex < 0 ? -1 : itemIndex(comboBox_tcpascess, "comm_access", access, message);
    const int connectIndex =
        accessIndex < 0 ? -1 : itemIndex(comboBox_connectMode, "connect_mode", connectMode, message);
    if (connectIndex < 0)
        return false;
    spinBox_tcpport->setValue(port);
    comboBox_tcpmode->setCurrentIndex(modeIndex);
    comboBox_tcpascess->setCurrentIndex(accessIndex);
    comboBox_connectMode->setCurrentIndex(connectIndex);
    spinBox_Tcptimerout->setValue(timeout);
    return true;
}

// Serial counterpart of applyTcpSettings(), with the same rule that nothing changes unless all
// lookups succeed. The slave ID and timeout are likewise clamped by their fields, so an ID of 300
// would become 247.
bool ModbusSlaveConfig::applyComSettings(const QString &portName, int slaveId, const QString &mode,
                                         const QString &access, int timeout, QString *message)
{
    if (m_tcp || !comboBox_com) {
        if (message)
            *message = slaveText("Not a COM slave frame");
        return false;
    }
    // The port must be one the project offered at construction. It has its own lookup because its
    // failure message differs from that of the other choices.
    const int portIndex = comboBox_com->findText(portName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (portIndex < 0) {
        if (message)
            *message = slaveText("Serial port not found: %1").arg(portName);
        return false;
    }
    const int modeIndex = itemIndex(comboBox_mode, "transmission_mode", mode, message);
    const int accessIndex = modeIndex < 0 ? -1 : itemIndex(comboBox_ascess, "comm_access", access, message);
    if (accessIndex < 0)
        return false;
    comboBox_com->setCurrentIndex(portIndex);
    spinBox_ID->setValue(slaveId);
    comboBox_mode->setCurrentIndex(modeIndex);
    comboBox_ascess->setCurrentIndex(accessIndex);
    spinBox_timeout->setValue(timeout);
    return true;
}

// Returns an empty object when the field that stands for this variant does not exist; otherwise
// the content comes from ModbusConfigOps.
QJsonObject ModbusSlaveConfig::settingsJson() const
{
    if (m_tcp ? !spinBox_tcpport : !comboBox_com)
        return QJsonObject();
    return ModbusConfigOps::slaveContent(this);
}

// An empty result means either a TCP slave, which occupies no serial port, or a serial slave with
// no port selected.
QString ModbusSlaveConfig::comPortName() const
{
    return m_tcp || !comboBox_com ? QString() : comboBox_com->currentText().trimmed();
}
