/*
 * Edits where a connection goes, for either a PLC or an HMI frame. Each constructor finds the
 * current address and passes it to build, which lays out the widgets and adds a port field only
 * for a frame that reports a transfer port. On OK, accept checks the input, then either stores
 * host and port through the frame's commands or replaces the PLC's link object. Whenever accept
 * returns without calling QDialog::accept, the dialog stays open with its input intact.
 */
#include "ConnectSetDialog.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <frames/Framebase.h>
#include <frames/commands/HmiFrameCommands.h>
#include <online/link/PLCEthConnect.h>
#include <project/PLC_Project.h>

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Every Ethernet link made here gets this port; the dialog has no field for it.
constexpr int kLinkPort = 47890;

// The first connection parameter of the configured link, trimmed. No PLC, no link or no parameters
// gives an empty string, which build turns into 127.0.0.1.
QString initialAddress(const PLC_Project *plc)
{
    const PLCConnect *link = plc ? plc->configuredLink() : nullptr;
    if (!link)
        return QString();
    const QStringList params = link->connectParams();
    return params.isEmpty() ? QString() : params.first().trimmed();
}
} // namespace

ConnectSetDialog::ConnectSetDialog(PLC_Project *plc, QWidget *parent)
    : QDialog(parent)
    , m_plc(plc)
{
    build(initialAddress(plc));
}

// m_hmiFrame is set before build runs, because build uses it to decide on the port row. m_plc
// stays null, so accept takes the HMI branch.
ConnectSetDialog::ConnectSetDialog(QObject *hmiFrame, QWidget *parent)
    : QDialog(parent)
    , m_hmiFrame(hmiFrame)
{
    const QString host = IdeCommands::hmiRuntimeHost(qobject_cast<Framebase *>(hmiFrame)).value_or(QString());
    build(host.trimmed());
}

void ConnectSetDialog::build(const QString &start)
{
    const QString address = start.isEmpty() ? QStringLiteral("127.0.0.1") : start;
    resize(251, 90);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/ambrel/images/rtview_connect.png")));
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    auto *row = new QHBoxLayout(group);
    auto *icon = new QLabel(group);
    icon->setFixedSize(20, 20);
    icon->setScaledContents(true);
    icon->setPixmap(QPixmap(QStringLiteral(":/ambrel/images/net.png")));
    m_address = new IpAddressEdit(group);
    m_address->setObjectName(QStringLiteral("ipAddress"));
    m_address->setMinimumWidth(150);
    row->addWidget(icon);
    row->addWidget(m_address);
    layout->addWidget(group);
    const std::optional<int> transferPort =
        m_hmiFrame ? IdeCommands::hmiTransferPort(qobject_cast<Framebase *>(m_hmiFrame)) : std::nullopt;
    // Without a reported port m_transferPort stays null, and accept then leaves the port alone.
    if (transferPort) {
        auto *portRow = new QHBoxLayout;
        auto *portLabel = new QLabel(tr("Transfer port"), this);
        m_transferPort = new QSpinBox(this);
        m_transferPort->setObjectName(QStringLiteral("spinBox_transferPort"));
        // The range comes before the value: a spin box starts with 0 to 99 and would clamp a
        // larger port.
        m_transferPort->setRange(1, 65535);
        m_transferPort->setValue(*transferPort);
        portLabel->setBuddy(m_transferPort);
        portRow->addWidget(portLabel);
        portRow->addWidget(m_transferPort, 1);
        layout->addLayout(portRow);
        resize(251, 120);
    }
    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(m_buttons);
    // OK goes to this class's accept, which may refuse; Cancel closes at once.
    connect(m_buttons, &QDialogButtonBox::accepted, this, &ConnectSetDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A serial link's port is no address: the field starts empty.
    m_address->setIP(address);
    setWindowTitle(tr("Communication settings"));
}

void ConnectSetDialog::accept()
{
    if (!m_address->isComplete()) {
        ModernMessageBox::warning(this, tr("Communication settings"), tr("Enter the PLC's IPv4 address."),
                                  QMessageBox::Ok);
        m_address->focusFirstField();
        return;
    }
    const QString address = m_address->getIP();
    if (m_hmiFrame) {
        Framebase *frame = qobject_cast<Framebase *>(m_hmiFrame);
        // The port is stored before the host, so a refused port leaves the host as it was.
        if (m_transferPort) {
            // The fallback 0 lies outside the field's range of 1 to 65535, so a port that can't be
            // read counts as changed and is written.
            const int current = IdeCommands::hmiTransferPort(frame).value_or(0);
            QString error;
            if (m_transferPort->value() != current)
                error = IdeCommands::hmiSetTransferPort(frame, m_transferPort->value());
            if (!error.isEmpty()) {
                ModernMessageBox::warning(this, tr("Communication settings"), error, QMessageBox::Ok);
                return;
            }
        }
        IdeCommands::hmiSetRuntimeHost(frame, address);
        QDialog::accept();
        return;
    }
    if (!m_plc)
        return;
    // The online thread still talks over the current link; it may not be replaced under it.
    if (m_plc->online) {
        ModernMessageBox::warning(this, tr("Communication settings"),
                                  tr("The PLC is online. Disconnect it before changing its connection."),
                                  QMessageBox::Ok);
        return;
    }
    // activeLink may point to the very object deleted next, so it is cleared first. An active link
    // that is a different object is kept.
    if (m_plc->activeLink == m_plc->link)
        m_plc->activeLink = nullptr;
    delete m_plc->link;
    // The PLC holds its link by raw pointer, and the next change made here deletes this one.
    m_plc->link = new PLCEthConnect(address, kLinkPort);
    QDialog::accept();
}
