/*
 * Lets the user pick a device model from an XML list and collects the name, label and address for
 * it. The constructor builds the widgets, fills the tree, proposes a free name and connects the
 * tree and name signals last. Selecting a model row copies its type, family and product code into
 * the dialog and adapts it to a PLC or an HMI. accept checks the input and closes the dialog only
 * when it passes; the caller then reads the result through the getters.
 */
#include "AddPlcDialog.h"

#include <foundation/widgets/IpAddressEdit.h>

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "ProjectMag.h"

#include <app/PathHelpers.h>
#include <app/WidgetHelpers.h>
#include <foundation/files/ConfinedPath.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <online/link/PLCEthConnect.h>

#include <QDialogButtonBox>
#include <QDomDocument>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Trims the value and folds inner whitespace to single blanks. A missing attribute, or a null
// element from a node that is no element, gives an empty string, which the loader uses as its test
// for "no name".
QString simplifiedAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name).simplified();
}

} // namespace

addPLCDialog::addPLCDialog(ProjectMag *project, int kindFilter, QWidget *parent, const QString &deviceListFile)
    : QDialog(parent), m_project(project), m_kindFilter(kindFilter), m_hmi(kindFilter == 1)
{
    ensureAppResources();
    setObjectName(QStringLiteral("addPLCDialog"));
    resize(694, 472);
    setWindowTitle(tr("Create new device"));
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/create.png")));
    // CustomizeWindowHint switches off the default title bar hints, so the close button has to be
    // asked for explicitly.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    auto *general = new QGroupBox(tr("General"), this);
    general->setObjectName(QStringLiteral("groupBox_3"));
    auto *form = new QFormLayout(general);
    m_type = new QLineEdit(general);
    m_type->setObjectName(QStringLiteral("lineEdit_type"));
    m_name = new QLineEdit(general);
    m_name->setObjectName(QStringLiteral("lineEdit_plcname"));
    m_name->setReadOnly(true);
    m_name->setMaximumWidth(100);
    m_label = new QLineEdit(general);
    m_label->setObjectName(QStringLiteral("lineEdit_Label"));
    form->addRow(tr("Type:"), m_type);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("Label:"), m_label);

    auto *listBox = new QGroupBox(tr("Device List"), this);
    listBox->setObjectName(QStringLiteral("groupBox_4"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_tree = new QTreeWidget(listBox);
    m_tree->setObjectName(QStringLiteral("treeWidget"));
    m_tree->setHeaderHidden(true);
    listLayout->addWidget(m_tree);

    auto *connection = new QGroupBox(tr("Connection:"), this);
    connection->setObjectName(QStringLiteral("groupBox"));
    auto *connectionLayout = new QHBoxLayout(connection);
    auto *netIcon = new QLabel(connection);
    netIcon->setPixmap(QIcon(QStringLiteral(":/ambrel/images/net.png")).pixmap(20, 20));
    netIcon->setFixedSize(20, 20);
    m_ip = new IpAddressEdit(connection);
    m_ip->setIP(QStringLiteral("192.168.0.2"));
    m_ip->setObjectName(QStringLiteral("ipAddress"));
    m_ip->setMinimumWidth(150);
    m_portLabel = new QLabel(tr("Port:"), connection);
    m_portLabel->setObjectName(QStringLiteral("label_port"));
    m_port = new QSpinBox(connection);
    m_port->setObjectName(QStringLiteral("spinBox_port"));
    // The range must come before the value: a spin box starts with a maximum of 99 and would clamp
    // 8080 to it.
    m_port->setRange(1, 65535);
    m_port->setValue(8080);
    m_port->setMinimumWidth(70);
    connectionLayout->addWidget(netIcon);
    connectionLayout->addWidget(m_ip);
    connectionLayout->addWidget(m_portLabel);
    connectionLayout->addWidget(m_port);
    connectionLayout->addStretch();

    auto *info = new QGroupBox(tr("Device Info"), this);
    info->setObjectName(QStringLiteral("groupBox_2"));
    auto *infoLayout = new QVBoxLayout(info);
    m_comment = new QTextBrowser(info);
    m_comment->setObjectName(QStringLiteral("textBrowser_comment"));
    infoLayout->addWidget(m_comment);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &addPLCDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &addPLCDialog::reject);

    auto *grid = new QGridLayout(this);
    grid->addWidget(general, 0, 0);
    grid->addWidget(connection, 1, 0);
    grid->addWidget(info, 2, 0);
    grid->addWidget(listBox, 0, 1, 3, 1);
    grid->addWidget(m_buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    m_type->clear();
    loadDeviceList(deviceListFile.isEmpty() ? deviceListDir() + QStringLiteral("/Devicelist.xml") : deviceListFile);
    // With a filter that admits both kinds, m_hmi starts false, so the first proposal is a PLC
    // name until an HMI model is selected.
    m_defaultName = nextFreeName(m_hmi);
    m_name->setText(m_defaultName);
    m_type->setReadOnly(true);
    applyDeviceKind(m_hmi ? 1 : 0);

    // Connected after the fields have their first values, so that filling the tree and the name
    // above does not run the handlers on a half-built dialog.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &addPLCDialog::on_treeWidget_itemSelectionChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &addPLCDialog::on_treeWidget_itemDoubleClicked);
    connect(m_name, &QLineEdit::textChanged, this, &addPLCDialog::on_lineEdit_plcname_textChanged);
}

unsigned addPLCDialog::parseModuleId(const QString &text)
{
    bool ok = false;
    // Base 0 lets the prefix choose the number system: "0x10" gives 16, "010" gives 8 and "10"
    // gives 10. Text such as "abc", or a value too large for unsigned, gives 0, so a result of 0
    // does not tell a real zero from a failure.
    const unsigned value = text.simplified().toUInt(&ok, 0);
    return ok ? value : 0;
}

void addPLCDialog::loadDeviceList(const QString &path)
{
    QFile file(path);
    // A list that cannot be opened or parsed leaves the tree empty without a message. The type
    // field then stays empty too, and accept refuses to close the dialog.
    if (!file.open(QIODevice::ReadOnly))
        return;
    QDomDocument document;
    if (!document.setContent(&file))
        return;
    const QDomElement root = document.documentElement();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        // A comment under the root counts as a family without attributes.
        const QDomElement family = node.toElement();
        // A family counts as HMI only when it says so, in upper or lower case; one without the
        // attribute is taken as a PLC family.
        const bool hmi = simplifiedAttribute(family, QStringLiteral("DeviceKind"))
                             .compare(QLatin1String("HMI"), Qt::CaseInsensitive) == 0;
        if ((m_kindFilter == 1 && !hmi) || (m_kindFilter == 0 && hmi))
            continue;
        const QString familyName = simplifiedAttribute(family, QStringLiteral("Family"));
        auto *familyRow = new QTreeWidgetItem(m_tree, {familyName});
        familyRow->setData(0, HmiRole, hmi);
        // The row of a nameless family stays in the tree, but its models are not loaded.
        if (familyName.isEmpty())
            continue;
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling()) {
            const QDomElement model = child.toElement();
            const QString name = simplifiedAttribute(model, QStringLiteral("name"));
            if (name.isEmpty())
                continue;
            // Models hang below their family row. The selection and double-click handlers depend
            // on this: a row with a parent is a model, one without is a family.
            auto *row = new QTreeWidgetItem(familyRow, {name});
            row->setData(0, DescriptionRole, model.text().simplified());
            row->setData(0, ProductCodeRole, parseModuleId(model.attribute(QStringLiteral("Module_id"))));
            // Each model carries the kind of its family, so the selection handler can read it from
            // the model row alone.
            row->setData(0, HmiRole, hmi);
        }
    }
}

bool addPLCDialog::isNameUsed(const QString &name) const
{
    // Without a project no name is taken, so nextFreeName returns its first candidate.
    if (!m_project)
        return false;
    // A device's name is its folder: one that names another device's folder on some disk is taken too.
    for (const PLC_Project *plc : m_project->plcs) {
        if (namesOneEntry(plc->name, name))
            return true;
    }
    for (const HmiDevice *device : m_project->hmiDevices) {
        if (namesOneEntry(device->name, name))
            return true;
    }
    return false;
}

QString addPLCDialog::nextFreeName(bool hmi) const
{
    const QString pattern = hmi ? QStringLiteral("HMI_%1") : QStringLiteral("PLC_%1");
    // Counts from 0 and takes the first gap: with PLC_0 and PLC_2 in the project the result is
    // PLC_1. The loop has no upper bound but ends, because a project holds a finite number of
    // devices.
    for (int n = 0;; ++n) {
        const QString name = pattern.arg(n);
        if (!isNameUsed(name))
            return name;
    }
}

void addPLCDialog::applyDeviceKind(int kind)
{
    m_hmi = kind == 1;
    m_ip->setEnabled(true);
    m_portLabel->setVisible(m_hmi);
    m_port->setVisible(m_hmi);
    // An address that is already complete survives a change of kind; the default for the kind
    // fills in only when fields are missing.
    if (!m_ip->isComplete())
        m_ip->setIP(m_hmi ? QStringLiteral("127.0.0.1") : QStringLiteral("192.168.0.2"));
    const QString name = m_name->text().simplified();
    // A name with either prefix is treated as an earlier proposal and may be replaced, so going
    // from a PLC to an HMI model turns PLC_0 into HMI_0 if that is free. Other names are kept.
    if (name.isEmpty() || name.startsWith(QLatin1String("PLC_")) || name.startsWith(QLatin1String("HMI_"))) {
        // The default has to be updated before setText, because that call can trigger the
        // textChanged handler, which falls back on m_defaultName.
        m_defaultName = nextFreeName(m_hmi);
        m_name->setText(m_defaultName);
    }
}

void addPLCDialog::on_treeWidget_itemSelectionChanged()
{
    QTreeWidgetItem *item = m_tree->currentItem();
    if (!item)
        return;
    m_comment->clear();
    m_comment->setPlainText(item->data(0, DescriptionRole).toString());
    // A family row changes just the description pane. The type, family and product code of the
    // model chosen before remain in force, and accept would still use them.
    if (!item->parent())
        return;
    m_family = item->parent()->text(0);
    m_type->setText(item->text(0));
    m_productCode = item->data(0, ProductCodeRole).toUInt();
    applyDeviceKind(item->data(0, HmiRole).toBool() ? 1 : 0);
}

void addPLCDialog::on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int)
{
    // A double click on a family row is left to the tree for expanding and collapsing; on a model
    // it works like OK, with the same checks.
    if (item && item->parent())
        accept();
}

void addPLCDialog::on_lineEdit_plcname_textChanged(const QString &text)
{
    if (!isNameUsed(text))
        return;
    ModernMessageBox::warning(this, tr("Warning"), tr("The name cannot be repeated!"));
    // This setText enters the handler again, with the default name. That name was free when it was
    // proposed, so the nested call returns at the first test and the warning does not repeat.
    m_name->setText(m_defaultName);
}

void addPLCDialog::accept()
{
    // The type field is read-only and filled by selecting a model, so empty text means that no
    // model has been selected yet. This and the checks below return without calling the base
    // class, which keeps the dialog open with its input intact.
    if (m_type->text().isEmpty()) {
        ModernMessageBox::warning(this, tr("Warning"), tr("Device type not selected"));
        return;
    }
    // A device's name is its folder inside the project folder.
    if (!isPlainFileName(deviceName())) {
        ModernMessageBox::warning(this, tr("Warning"),
                                  tr("The device name may not contain \"/\", \"\\\", \"..\" or a control character such "
                                     "as a tab, start with \".\" or be longer than 255 bytes."));
        return;
    }
    if (!m_ip->isComplete()) {
        ModernMessageBox::warning(this, tr("Warning"), tr("Enter the device's IPv4 address."));
        m_ip->focusFirstField();
        return;
    }
    QDialog::accept();
}

QString addPLCDialog::deviceType() const { return m_type->text(); }
QString addPLCDialog::deviceName() const { return m_name->text(); }
QString addPLCDialog::deviceLabel() const { return m_label->text().simplified(); }
QString addPLCDialog::deviceComment() const { return m_comment->toPlainText(); }
QString addPLCDialog::hostAddress() const { return m_ip->getIP(); }
int addPLCDialog::runtimePort() const { return m_port->value() > 0 ? m_port->value() : 8080; }

PLCEthConnect *addPLCDialog::createLink() const
{
    // The port box plays no part here: the link uses the fixed device port, while the entered port
    // is handed out by runtimePort. Every call creates a new object.
    return new PLCEthConnect(m_ip->getIP(), PLCEthConnect::DevicePort);
}
