/*
 * Edits one connection in a modal form and hands back a checked copy. The constructor builds the
 * widgets, then fills them from the source connection; after that, changes of driver or link
 * refresh the versions, the port list and the visible rows. OK runs through tryAccept(), which
 * collects the fields into a copy, stops at the first rule that fails and otherwise stores the
 * copy in result and closes the dialog. hmiEditConnectionDialog() copies result to the caller
 * after acceptance, so a cancelled dialog changes nothing.
 */
#include "HmiConnectionEditDialog.h"

#include "HmiEditCommon.h"

#include <hmi-schema/HmiPackRecords.h>
#include <hmi-schema/HmiSchema.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {

QString trm(const char *text)
{
    return QCoreApplication::translate("HmiManagerFrame", text);
}

// Both serial links share the port name and line setting rows, and for both the port name is also
// stored as serialPort.
bool isSerialLink(const QString &link)
{
    return link == QLatin1String("rs232") || link == QLatin1String("rs485");
}

// The stored value of the current item, else the text the list reports.
QString currentValueOrText(const QComboBox *combo)
{
    const int i = combo->currentIndex();
    // In an editable combo, typing can leave the current index on the old item, so the index
    // counts only while its text is still the one shown. With "Eth_1 (max 4)" picked this gives
    // the item data "Eth_1"; with "Eth_9" typed over it, the typed text.
    if (i >= 0 && combo->itemText(i) == combo->currentText()) {
        const QString value = combo->itemData(i).toString().trimmed();
        if (!value.isEmpty())
            return value;
    }
    return combo->currentText().trimmed();
}

// fallback is an item index, used when no item carries the value.
void selectByData(QComboBox *combo, const QVariant &value, int fallback)
{
    const int i = combo->findData(value);
    combo->setCurrentIndex(i >= 0 ? i : fallback);
}

class ConnectionDialog : public QDialog
{
public:
    // Keeps its own copy of the connection but only a reference to the context, which must outlive
    // the dialog. build() has to run before fill(), which writes into the widgets it creates.
    ConnectionDialog(QWidget *parent, const HmiConnection &connection, const HmiConnectionEditContext &context)
        : QDialog(parent), m_source(connection), m_context(context), m_openingId(connection.id)
    {
        setWindowTitle(trm("Connection"));
        m_form = new QFormLayout(this);
        build();
        fill();
    }

    // Set by tryAccept() just before it accepts; meaningful only when exec() returned Accepted.
    HmiConnection result;

private:
    QWidget *addRow(const char *caption, QWidget *field, bool required)
    {
        QLabel *label = required ? hmiRequiredFieldLabel(trm(caption), this) : new QLabel(trm(caption), this);
        m_form->addRow(label, field);
        return field;
    }

    // Returns the same pointer, with its own type, so that a widget can be created, named and
    // assigned in one statement.
    template<typename W>
    W *named(W *w, const char *name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    // The order of the addRow() calls is the order of the rows on screen. The first two groups of
    // signals are connected here; those that react to link and driver follow at the end of fill().
    void build()
    {
        m_id = named(new QLineEdit(this), "connId");
        addRow("Id", m_id, true);
        m_driver = named(new QComboBox(this), "connDriver");
        addRow("Driver series", m_driver, true);
        m_version = named(new QComboBox(this), "connVersion");
        addRow("Driver version", m_version, true);
        m_link = named(new QComboBox(this), "connInterface");
        // The item data holds the identifier that is saved and compared; the text is for display
        // and may be translated, so code must not compare it.
        m_link->addItem(trm("In-process"), QStringLiteral("inproc"));
        m_link->addItem(trm("Ethernet"), QStringLiteral("ethernet"));
        m_link->addItem(QStringLiteral("RS-232"), QStringLiteral("rs232"));
        m_link->addItem(QStringLiteral("RS-485"), QStringLiteral("rs485"));
        addRow("Interface", m_link, true);
        m_portName = named(new QComboBox(this), "connPortName");
        m_portName->setEditable(true);
        m_portName->setInsertPolicy(QComboBox::NoInsert);
        addRow("Port name", m_portName, true);
        m_host = named(new QLineEdit(this), "connHost");
        addRow("Host", m_host, true);
        m_port = named(new QSpinBox(this), "connPort");
        // A new QSpinBox stops at 99, so the range must be set before fill() puts in a port such
        // as 502.
        m_port->setRange(1, 65535);
        addRow("Port", m_port, true);
        m_baud = named(new QComboBox(this), "connBaud");
        m_baud->setEditable(true);
        m_baud->setInsertPolicy(QComboBox::NoInsert);
        for (int rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200})
            m_baud->addItem(QString::number(rate));
        addRow("Baud rate", m_baud, false);
        m_dataBits = named(new QComboBox(this), "connDataBits");
        for (int bits : {5, 6, 7, 8})
            m_dataBits->addItem(QString::number(bits), bits);
        addRow("Data bits", m_dataBits, false);
        m_parity = named(new QComboBox(this), "connParity");
        const char *const parities[][2] = {
            {"None", "none"}, {"Even", "even"}, {"Odd", "odd"}, {"Mark", "mark"}, {"Space", "space"}};
        for (const auto &p : parities)
            m_parity->addItem(trm(p[0]), QString::fromLatin1(p[1]));
        addRow("Parity", m_parity, false);
        m_stopBits = named(new QComboBox(this), "connStopBits");
        m_stopBits->addItem(QStringLiteral("1"), 1);
        m_stopBits->addItem(QStringLiteral("2"), 2);
        addRow("Stop bits", m_stopBits, false);
        m_station = named(new QSpinBox(this), "connStation");
        m_station->setRange(0, 255);
        addRow("Station", m_station, false);
        m_timeout = named(new QSpinBox(this), "connTimeout");
        m_reconnect = named(new QSpinBox(this), "connReconnect");
        for (QSpinBox *box : {m_timeout, m_reconnect}) {
            box->setRange(50, 60000);
            box->setSuffix(QStringLiteral(" ms"));
        }
        addRow("Timeout", m_timeout, false);
        addRow("Reconnect", m_reconnect, false);
        m_enabled = named(new QCheckBox(trm("Enabled"), this), "connEnabled");
        m_form->addRow(m_enabled);
        m_description = named(new QPlainTextEdit(this), "connDescription");
        m_description->setMinimumHeight(72);
        // Tab moves on to the next field instead of inserting a tab character.
        m_description->setTabChangesFocus(true);
        m_description->setPlaceholderText(trm("Optional description for this connection."));
        addRow("Description", m_description, false);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        m_form->addRow(buttons);
        // OK leads to the checks and not straight to accept(), so the dialog stays open while a
        // field is refused.
        connect(buttons, &QDialogButtonBox::accepted, this, [this] { tryAccept(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

        // The error mark goes away as soon as the user edits the field; the checks themselves run
        // again on the next OK.
        connect(m_id, &QLineEdit::textEdited, this, [this] { hmiMarkInvalidField(m_id, false); });
        connect(m_host, &QLineEdit::textEdited, this, [this] { hmiMarkInvalidField(m_host, false); });
        connect(m_portName, &QComboBox::currentTextChanged, this, [this] { hmiMarkInvalidField(m_portName, false); });
        connect(m_baud, &QComboBox::currentTextChanged, this, [this] { hmiMarkInvalidField(m_baud, false); });
    }

    void fill()
    {
        const HmiConnection &c = m_source;
        m_id->setText(c.id);
        for (const QString &driver : m_context.driverIds)
            m_driver->addItem(driver, driver);
        // Looks for the driver by data, then by text, and finally appends it, so that a stored
        // driver missing from the list is not replaced by another one. An empty driver leaves the
        // first listed one selected.
        int at = m_driver->findData(c.driver);
        if (at < 0)
            at = m_driver->findText(c.driver);
        if (at < 0 && !c.driver.isEmpty()) {
            m_driver->addItem(c.driver, c.driver);
            at = m_driver->count() - 1;
        }
        if (at >= 0)
            m_driver->setCurrentIndex(at);
        // Needs the driver to be selected already, because the versions are requested for the
        // current driver.
        refillVersions();
        const int version = m_version->findText(c.driverVersion);
        if (version >= 0) {
            m_version->setCurrentIndex(version);
        } else if (!c.driverVersion.isEmpty()) {
            // A stored version that the driver does not list is put on top and selected, so that
            // opening the dialog and pressing OK keeps it.
            m_version->insertItem(0, c.driverVersion);
            m_version->setCurrentIndex(0);
        }

        // An empty link takes the driver's default; an unknown one falls back to Ethernet.
        const QString link = c.link.isEmpty() ? Hmi::defaultLinkForDriver(c.driver) : c.link;
        int linkAt = m_link->findData(link);
        if (linkAt < 0)
            linkAt = m_link->findData(QStringLiteral("ethernet"));
        m_link->setCurrentIndex(qMax(0, linkAt));

        // Has to happen before showRowsByLink(), whose rebuildPorts() reads this text to select
        // the stored port. Serial connections without an interface name use their serial port.
        QString portText = c.interfaceName;
        if (portText.isEmpty() && isSerialLink(link))
            portText = c.serialPort;
        if (!portText.isEmpty())
            m_portName->setEditText(portText);

        m_host->setText(c.host);
        // Values below 1 count as unset and get the defaults 502 and 9600. A rate missing from the
        // list, such as 14400, is shown as typed text.
        m_port->setValue(c.port < 1 ? 502 : c.port);
        const QString baud = QString::number(c.baudRate < 1 ? 9600 : c.baudRate);
        const int baudAt = m_baud->findText(baud);
        if (baudAt >= 0)
            m_baud->setCurrentIndex(baudAt);
        else
            m_baud->setEditText(baud);
        selectByData(m_dataBits, c.dataBits < 1 ? 8 : c.dataBits, m_dataBits->findData(8));
        selectByData(m_parity, c.parity.isEmpty() ? QStringLiteral("none") : c.parity, 0);
        selectByData(m_stopBits, c.stopBits < 1 ? 1 : c.stopBits, 0);
        m_station->setValue(c.station);
        hmiFillNumberBox(m_timeout, c.timeoutMs);
        hmiFillNumberBox(m_reconnect, c.reconnectMs);
        m_enabled->setChecked(c.enabled);
        m_description->setPlainText(c.description);
        showRowsByLink();

        // Connected only now: during the filling above, a driver change would otherwise run
        // driverChanged() and replace the stored link with the driver's default.
        connect(m_link, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { showRowsByLink(); });
        connect(m_driver, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { driverChanged(); });
    }

    QString chosenDriver() const
    {
        const QString value = m_driver->currentData().toString().trimmed();
        return value.isEmpty() ? m_driver->currentText().trimmed() : value;
    }

    void refillVersions()
    {
        // Read before clear() wipes it. The version stays selected if the new driver offers it
        // too; otherwise the first one is chosen.
        const QString remembered = m_version->currentText();
        m_version->clear();
        QStringList versions;
        if (m_context.driverVersions)
            versions = m_context.driverVersions(m_driver->currentData().toString());
        // Without a callback, or with no versions from it, the list still gets one entry.
        if (versions.isEmpty())
            versions = QStringList{QStringLiteral("1.0.0")};
        m_version->addItems(versions);
        const int at = m_version->findText(remembered);
        m_version->setCurrentIndex(at >= 0 ? at : 0);
    }

    void driverChanged()
    {
        refillVersions();
        // A new driver brings its default link along and overrides the user's choice; if the list
        // has no such link, the current one stays.
        const int at = m_link->findData(Hmi::defaultLinkForDriver(chosenDriver()));
        if (at >= 0)
            m_link->setCurrentIndex(at);
        showRowsByLink();
    }


    // Ethernet shows port name, host and port; serial links show port name and the four line
    // settings; in-process shows none of these. The port list is rebuilt for the first two only,
    // so a port name survives a detour through in-process.
    void showRowsByLink()
    {
        const QString link = m_link->currentData().toString();
        const bool ethernet = link == QLatin1String("ethernet");
        const bool serial = isSerialLink(link);
        hmiSetFormRowShown(m_form, m_portName, ethernet || serial);
        hmiSetFormRowShown(m_form, m_host, ethernet);
        hmiSetFormRowShown(m_form, m_port, ethernet);
        for (QWidget *w : {static_cast<QWidget *>(m_baud), static_cast<QWidget *>(m_dataBits),
                           static_cast<QWidget *>(m_parity), static_cast<QWidget *>(m_stopBits)})
            hmiSetFormRowShown(m_form, w, serial);
        if (ethernet || serial)
            rebuildPorts(link);
        // Before the first show there is nothing to resize; Qt sizes the dialog when it appears.
        if (isVisible())
            adjustSize();
    }

    void rebuildPorts(const QString &link)
    {
        const QString noted = m_portName->currentText().trimmed();
        m_portName->clear();
        for (const HmiHwPortInfo &port : m_context.hwPorts) {
            if (port.kind.compare(link, Qt::CaseInsensitive) != 0)
                continue;
            // The text carries the limit, as in "Eth_1 (max 4)", while the data carries the bare
            // name that is saved.
            m_portName->addItem(QStringLiteral("%1 (%2)").arg(port.name, trm("max %1").arg(port.maxConnections)),
                                port.name);
        }
        // With no matching hardware port, one conventional name is offered. It has no item data,
        // so currentValueOrText() returns its text.
        if (m_portName->count() == 0) {
            if (link == QLatin1String("ethernet"))
                m_portName->addItem(QStringLiteral("Eth_1"));
            else if (link == QLatin1String("rs232"))
                m_portName->addItem(QStringLiteral("COM1"));
            else
                m_portName->addItem(QStringLiteral("COM2"));
        }
        // The remembered text can be a bare name or a displayed text with its limit, hence the
        // search by data and then by text. If neither matches, it is inserted on top so that a
        // port name the hardware list lacks is kept.
        int at = noted.isEmpty() ? -1 : m_portName->findData(noted);
        if (at < 0 && !noted.isEmpty())
            at = m_portName->findText(noted);
        if (at < 0 && !noted.isEmpty()) {
            m_portName->insertItem(0, noted, noted);
            at = 0;
        }
        m_portName->setCurrentIndex(qMax(0, at));
    }


    // Leaves out the connection being edited by the id it had on opening, not the id now typed;
    // otherwise a renamed connection would collide with its own old entry. Without a list the
    // result is empty.
    QVector<HmiConnection> othersThanEdited() const
    {
        QVector<HmiConnection> others;
        if (m_context.existingConnections) {
            for (const HmiConnection &c : *m_context.existingConnections) {
                if (c.id.compare(m_openingId, Qt::CaseInsensitive) != 0)
                    others.append(c);
            }
        }
        return others;
    }

    bool tryAccept()
    {
        for (QWidget *w : {static_cast<QWidget *>(m_id), static_cast<QWidget *>(m_host),
                           static_cast<QWidget *>(m_portName), static_cast<QWidget *>(m_baud)})
            hmiMarkInvalidField(w, false);
        const QString id = m_id->text().trimmed();
        if (!Hmi::isValidId(id))
            return hmiRefuseField(this, m_id, trm("Invalid id."));
        // An id that differs from the opening one only in case skips this test, since the search
        // would find the connection itself: "plc1" may become "PLC1".
        if (id.compare(m_openingId, Qt::CaseInsensitive) != 0 && m_context.existingConnections
            && hmiIndexOfId(*m_context.existingConnections, id) >= 0)
            return hmiRefuseField(this, m_id, trm("A connection with this id already exists."));

        // Starts from the source, so that members without a field in the form keep their values.
        HmiConnection c = m_source;
        c.id = id;
        c.description = m_description->toPlainText().trimmed();
        c.driver = chosenDriver();
        c.driverVersion = m_version->currentText().trimmed();
        if (c.driverVersion.isEmpty())
            c.driverVersion = QStringLiteral("1.0.0");
        c.link = m_link->currentData().toString();
        if (c.link.isEmpty())
            c.link = Hmi::defaultLinkForDriver(c.driver);
        QString portName = currentValueOrText(m_portName);
        // Cuts the limit off a displayed text: "Eth_1 (max 4)" becomes "Eth_1". A text that begins
        // with a parenthesis is left whole.
        const int paren = portName.indexOf(QLatin1Char('('));
        if (paren > 0)
            portName = portName.left(paren).trimmed();
        c.interfaceName = portName;
        c.host = m_host->text().trimmed();
        c.port = m_port->value();
        // Follows the port name on serial links and is cleared on the others.
        c.serialPort = isSerialLink(c.link) ? portName : QString();
        // A baud rate that is no positive number is refused where the user can
        // see it; behind other links the connection keeps its own rate.
        bool baudOk = false;
        const int baud = m_baud->currentText().trimmed().toInt(&baudOk, 10);
        if (baudOk && baud >= 1)
            c.baudRate = baud;
        else if (isSerialLink(c.link))
            return hmiRefuseField(this, m_baud, trm("Baud rate is invalid."));
        c.dataBits = m_dataBits->currentData().toInt();
        c.parity = m_parity->currentData().toString();
        c.stopBits = m_stopBits->currentData().toInt();
        c.station = m_station->value();
        // Raises a value below the schema's minimum instead of refusing it.
        c.timeoutMs = qMax(Hmi::kConnectionMinTimeoutMs, hmiNumberBoxValue(m_timeout));
        c.reconnectMs = qMax(Hmi::kConnectionMinReconnectMs, hmiNumberBoxValue(m_reconnect));
        c.enabled = m_enabled->isChecked();

        const bool ethernet = c.link == QLatin1String("ethernet");
        if (ethernet && c.host.isEmpty())
            return hmiRefuseField(this, m_host, trm("Host is required for Ethernet."));
        if ((ethernet || isSerialLink(c.link)) && portName.isEmpty())
            return hmiRefuseField(this, m_portName, trm("Port name is required."));
        // Comes after all fields of c are filled, because the search compares the finished
        // connection with the others.
        const QVector<HmiConnection> others = othersThanEdited();
        const QString duplicate = hmiFindDuplicateEndpointId(others, c);
        if (!duplicate.isEmpty())
            return hmiRefuseField(this, ethernet ? static_cast<QWidget *>(m_host) : m_portName,
                          trm("Connection \"%1\" already targets the same device. Change the endpoint or edit the "
                             "existing connection.")
                              .arg(duplicate));
        // Limits how many connections share a hardware port, ignoring case in the name. With a
        // maximum of 2, one other user passes and two are refused. A name missing from the
        // hardware list has no limit here.
        if (!portName.isEmpty() && c.link != QLatin1String("inproc")) {
            for (const HmiHwPortInfo &port : m_context.hwPorts) {
                if (port.name.compare(portName, Qt::CaseInsensitive) != 0)
                    continue;
                int used = 0;
                for (const HmiConnection &other : others)
                    used += other.interfaceName.compare(portName, Qt::CaseInsensitive) == 0;
                if (used >= port.maxConnections)
                    return hmiRefuseField(this, m_portName, trm("Interface %1 already has %2 connection(s); max is %3.")
                                                  .arg(portName)
                                                  .arg(used)
                                                  .arg(port.maxConnections));
                // The first port with this name decides; later entries of the same name are not
                // looked at.
                break;
            }
        }
        // result has to be complete before accept() ends exec(), after which the caller reads it.
        result = c;
        accept();
        return true;
    }

    const HmiConnection m_source;
    const HmiConnectionEditContext &m_context;
    const QString m_openingId;
    QFormLayout *m_form = nullptr;
    QLineEdit *m_id = nullptr;
    QComboBox *m_driver = nullptr;
    QComboBox *m_version = nullptr;
    QComboBox *m_link = nullptr;
    QComboBox *m_portName = nullptr;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QComboBox *m_baud = nullptr;
    QComboBox *m_dataBits = nullptr;
    QComboBox *m_parity = nullptr;
    QComboBox *m_stopBits = nullptr;
    QSpinBox *m_station = nullptr;
    QSpinBox *m_timeout = nullptr;
    QSpinBox *m_reconnect = nullptr;
    QCheckBox *m_enabled = nullptr;
    QPlainTextEdit *m_description = nullptr;
};

} // namespace

bool hmiEditConnectionDialog(QWidget *parent, HmiConnection *connection, const HmiConnectionEditContext &context)
{
    // A null connection counts as not edited, and no dialog is shown.
    if (!connection)
        return false;
    ConnectionDialog dialog(parent, *connection, context);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *connection = dialog.result;
    return true;
}
