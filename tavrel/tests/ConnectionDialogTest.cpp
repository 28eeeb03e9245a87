/*
 * Drives the modal connection editor as a user would and checks what it shows, refuses and stores.
 * Each test queues a callback with onNextModal, then calls hmiEditConnectionDialog, which runs
 * that callback while the dialog is open. Widgets are reached by object name, so those names are
 * part of what the tests rely on. The connection passed by pointer is compared after the call: a
 * false result must leave it as it was, and a true result carries the accepted values. The
 * callback has to be queued before the call, as the call does not return until the dialog is
 * closed.
 */
#include "DialogTestSupport.h"

#include <tavrel/editor/HmiConnectionEditDialog.h>

#include <PrintQt.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

namespace {


// The context keeps the bare pointer to the list, so the caller's vector must outlive it. Null,
// the default, stands for no other connections to compare with.
HmiConnectionEditContext context(const QVector<HmiConnection> *existing = nullptr)
{
    HmiConnectionEditContext ctx;
    ctx.existingConnections = existing;
    // "melsec-q" is left out on purpose of this list: OpeningValues needs a driver that the
    // context does not offer.
    ctx.driverIds = QStringList{QStringLiteral("implicit"), QStringLiteral("modbus-tcp"), QStringLiteral("modbus-rtu"),
                     QStringLiteral("s7-tcp")};
    return ctx;
}

// Asks for visibility relative to the dialog, which depends on the hide flags between the widget
// and d and not on whether d itself is on screen. The name must belong to a child, as the result
// of findChild is used directly.
bool shown(QDialog *d, const char *name)
{
    return d->findChild<QWidget *>(QString::fromLatin1(name))->isVisibleTo(d);
}

} // namespace

TEST(ConnectionDialog, OpeningValues)
{
    HmiConnection c = testConnection("PLC1", "modbus-rtu", "rs485");
    // Zeros stand for values never set. The dialog has to open with 502, 9600, 8 and 1 in their
    // place, yet must not write those defaults back unless OK is pressed.
    c.port = 0;
    c.baudRate = 0;
    c.dataBits = 0;
    c.stopBits = 0;
    const HmiConnection before = c;
    const HmiConnectionEditContext ctx = context();
    // This callback only reads and never presses OK, so the call below returns false and c must
    // still equal the copy taken before.
    onNextModal([](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), "Connection");
        EXPECT_EQ(field<QSpinBox>(d, "connPort")->value(), 502);
        EXPECT_EQ(field<QComboBox>(d, "connBaud")->currentText(), "9600");
        EXPECT_EQ(field<QComboBox>(d, "connDataBits")->currentData().toInt(), 8);
        EXPECT_EQ(field<QComboBox>(d, "connStopBits")->currentData().toInt(), 1);
        // The context lists no hardware ports, so the single entry comes from the link: COM2 for
        // rs485.
        EXPECT_EQ(itemTexts(field<QComboBox>(d, "connPortName")), QStringList({"COM2"}));
        EXPECT_TRUE(shown(d, "connBaud"));
        EXPECT_FALSE(shown(d, "connHost"));
        saveShot(d, "connection-rs485");
    });
    EXPECT_FALSE(hmiEditConnectionDialog(nullptr, &c, ctx));
    EXPECT_EQ(c.toJson(), before.toJson());
    // With no connection to edit the result is false. No callback is queued for this call.
    EXPECT_FALSE(hmiEditConnectionDialog(nullptr, nullptr, ctx));

    // Missing driver appended and chosen, missing version inserted first; an
    // empty link follows the driver, and so does a change of driver.
    HmiConnection other = testConnection("PLC2", "melsec-q", "");
    other.driverVersion = QStringLiteral("2.1");
    HmiConnectionEditContext versions = context();
    // Only melsec-q has known versions. An empty list for the other drivers makes the version box
    // fall back to 1.0.0, as checked after the switch to modbus-rtu.
    versions.driverVersions = [](const QString &driver) {
        return driver == QLatin1String("melsec-q") ? QStringList{"1.0.0", "1.1.0"} : QStringList{};
    };
    onNextModal([](QDialog *d) {
        QComboBox *driver = field<QComboBox>(d, "connDriver");
        // The four drivers of the context keep their order and the connection's own driver comes
        // last. Without that entry the box could not show what the connection really uses.
        EXPECT_EQ(itemTexts(driver), QStringList({"implicit", "modbus-tcp", "modbus-rtu", "s7-tcp", "melsec-q"}));
        EXPECT_EQ(driver->currentText(), "melsec-q");
        EXPECT_EQ(itemTexts(field<QComboBox>(d, "connVersion")), QStringList({"2.1", "1.0.0", "1.1.0"}));
        EXPECT_EQ(field<QComboBox>(d, "connVersion")->currentText(), "2.1");
        QComboBox *link = field<QComboBox>(d, "connInterface");
        EXPECT_EQ(link->currentData().toString(), "ethernet");
        // Changing the index emits its signal at once, so the link, versions and visible fields
        // can be checked on the next lines without an event loop.
        driver->setCurrentIndex(driver->findText(QStringLiteral("modbus-rtu")));
        EXPECT_EQ(link->currentData().toString(), "rs485");
        EXPECT_EQ(itemTexts(field<QComboBox>(d, "connVersion")), QStringList({"1.0.0"}));
        EXPECT_TRUE(shown(d, "connParity"));
        driver->setCurrentIndex(driver->findText(QStringLiteral("implicit")));
        EXPECT_EQ(link->currentData().toString(), "inproc");
        // An inproc link has no cable and no address, so port, host and serial settings are
        // hidden, while the station stays visible.
        for (const char *name : {"connPortName", "connHost", "connPort", "connBaud", "connDataBits", "connParity",
                                 "connStopBits"})
            EXPECT_FALSE(shown(d, name)) << name;
        EXPECT_TRUE(shown(d, "connStation"));
    });
    EXPECT_FALSE(hmiEditConnectionDialog(nullptr, &other, versions));
}

TEST(ConnectionDialog, PortsAndSerialSettingsStored)
{
    // Each row opens a connection, may switch its link, presses OK and compares what is stored.
    // The serial port repeats the stored interface name when the final link is rs232 or rs485 and
    // is empty otherwise. In the fifth row, Eth_1 is already chosen when the link changes to
    // rs232, so COM1 is only added to the list and Eth_1 ends up in both fields.
    const struct
    {
        const char *link;
        const char *interfaceName;
        const char *pickLink; // switch the Interface to this before OK
        // The rate must come back as it went in, including 250000 in the second row.
        int baud;
        // The entries of the port box joined by '|'. A stored name that is not a hardware port,
        // such as Eth_9, is put before the listed ones.
        const char *portItems;
        const char *storedInterface;
        const char *storedSerial;
    } cases[] = {
        {"ethernet", "", nullptr, 9600, "Eth_1 (max 4)", "Eth_1", ""},
        {"rs232", "", nullptr, 250000, "COM1", "COM1", "COM1"},
        {"rs485", "", nullptr, 9600, "COM2", "COM2", "COM2"},
        {"ethernet", "Eth_9", nullptr, 9600, "Eth_9|Eth_1 (max 4)", "Eth_9", ""},
        {"ethernet", "", "rs232", 9600, "Eth_1 (max 4)|COM1", "Eth_1", "Eth_1"},
        {"rs485", "COM2", "inproc", 9600, "COM2", "COM2", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.interfaceName);
        HmiConnection conn = testConnection("PLC1", "modbus-tcp", c.link);
        conn.host = QStringLiteral("10.0.0.2");
        conn.interfaceName = QString::fromLatin1(c.interfaceName);
        conn.baudRate = c.baud;
        conn.driverOptions.insert(QStringLiteral("unit"), 7);
        HmiConnectionEditContext ctx = context();
        // The type is upper case while the links are lower case, so the match must ignore case.
        // The box shows "Eth_1 (max 4)", but the stored name is the bare Eth_1.
        ctx.hwPorts = {HmiHwPortInfo{QStringLiteral("ETHERNET"), QStringLiteral("Eth_1"), 4}};
        onNextModal([&c](QDialog *d) {
            QComboBox *ports = field<QComboBox>(d, "connPortName");
            // The switch comes before the list is read because a change of link can add a port to
            // it.
            if (c.pickLink) {
                QComboBox *link = field<QComboBox>(d, "connInterface");
                link->setCurrentIndex(link->findData(QString::fromLatin1(c.pickLink)));
            }
            EXPECT_EQ(itemTexts(ports).join('|'), QString::fromLatin1(c.portItems));
            pressOk(d);
        });
        // An assertion that ends the test, since the stored values mean nothing unless OK was
        // accepted.
        ASSERT_TRUE(hmiEditConnectionDialog(nullptr, &conn, ctx));
        EXPECT_EQ(conn.interfaceName, QString::fromLatin1(c.storedInterface));
        EXPECT_EQ(conn.serialPort, QString::fromLatin1(c.storedSerial));
        EXPECT_EQ(conn.baudRate, c.baud);
        EXPECT_EQ(conn.driverOptions.value("unit").toInt(), 7) << "driver options pass through";
    }
}

// A timeout and a reconnect the panel runs with but the boxes cannot show (past a minute) stay through an OK that
// set neither; one set is taken.
TEST(ConnectionDialog, WaitsPastTheBoxesRangeStayUnlessSet)
{
    // The first pass touches neither box, the second sets only the reconnect time. The timeout
    // must stay at 90000 in both passes, so setting one wait must not drag the other into its
    // box's range.
    for (const bool set : {false, true}) {
        HmiConnection conn = testConnection("PLC1", "modbus-tcp", "ethernet");
        conn.host = QStringLiteral("10.0.0.2");
        conn.timeoutMs = 90000;
        conn.reconnectMs = 300000;
        onNextModal([set](QDialog *d) {
            if (set)
                field<QSpinBox>(d, "connReconnect")->setValue(5000);
            pressOk(d);
        });
        ASSERT_TRUE(hmiEditConnectionDialog(nullptr, &conn, context()));
        EXPECT_EQ(conn.timeoutMs, 90000) << set;
        EXPECT_EQ(conn.reconnectMs, set ? 5000 : 300000);
    }
}

TEST(ConnectionDialog, RefusalsInOrderWriteNothing)
{
    // OTHER takes the single place on Eth_1, and Twin holds the host 10.0.0.5. These two set up
    // the port limit and the shared device refusals further down.
    HmiConnection busy = testConnection("OTHER", "modbus-tcp", "ethernet");
    busy.host = QStringLiteral("10.0.0.9");
    busy.interfaceName = QStringLiteral("Eth_1");
    HmiConnection twin = testConnection("Twin", "modbus-tcp", "ethernet");
    twin.host = QStringLiteral("10.0.0.5");
    twin.interfaceName = QStringLiteral("Eth_2");
    // The third entry has the id of the connection being edited, so the checks must leave that
    // entry out of the comparison.
    const QVector<HmiConnection> existing = {busy, twin, testConnection("PLC1", "modbus-tcp", "ethernet")};
    HmiConnectionEditContext ctx = context(&existing);
    ctx.hwPorts = {HmiHwPortInfo{QStringLiteral("ethernet"), QStringLiteral("Eth_1"), 1},
                   HmiHwPortInfo{QStringLiteral("ethernet"), QStringLiteral("Eth_3"), 2}};
    HmiConnection conn = testConnection("PLC1", "modbus-tcp", "ethernet");
    const HmiConnection before = conn;
    WarningRecorder warnings;
    const auto setText = [](QDialog *d, const char *name, const char *text) {
        field<QLineEdit>(d, name)->setText(QString::fromUtf8(text));
    };
    // Listed ports are found by their data because their visible text carries the "(max n)"
    // suffix. Anything else, such as the blank " ", is typed into the box.
    const auto setPort = [](QDialog *d, const char *text) {
        QComboBox *ports = field<QComboBox>(d, "connPortName");
        const int at = ports->findData(QString::fromLatin1(text));
        if (at >= 0)
            ports->setCurrentIndex(at);
        else
            ports->setEditText(QString::fromLatin1(text));
    };
    // Lets the callback watch the very object the dialog was given, so a write made before the
    // last check would show up at once.
    const HmiConnection *seen = &conn;
    onNextModal([&](QDialog *d) {
        const struct
        {
            std::function<void()> edit;
            const char *field;
            const char *message;
        } steps[] = {
            {[&] { setText(d, "connId", "PLC 1"); }, "connId", "Invalid id."},
            {[&] { setText(d, "connId", "other"); }, "connId", "A connection with this id already exists."},
            {[&] { setText(d, "connId", "Pump_1"); }, "connHost", "Host is required for Ethernet."},
            {[&] { setText(d, "connHost", " 10.0.0.5 "); setPort(d, " "); }, "connPortName",
             "Port name is required."},
            {[&] { setPort(d, "Eth_1"); }, "connHost",
             "Connection \"Twin\" already targets the same device. Change the endpoint or edit the existing "
             "connection."},
            {[&] { setText(d, "connHost", "10.0.0.6"); }, "connPortName",
             "Interface Eth_1 already has 1 connection(s); max is 1."},
        };
        for (const auto &step : steps) {
            SCOPED_TRACE(step.message);
            step.edit();
            pressOk(d);
            // A refused OK must leave the dialog open, because the following step goes on in the
            // same dialog. A failed assertion here leaves only the callback, not the whole test.
            ASSERT_TRUE(d->isVisible());
            ASSERT_FALSE(warnings.texts.isEmpty());
            // Taking the text out keeps the recorder empty between steps, so the check after the
            // dialog finds only warnings nobody expected.
            EXPECT_EQ(warnings.texts.takeLast(), QString::fromUtf8(step.message));
            QWidget *marked = d->findChild<QWidget *>(QString::fromLatin1(step.field));
            EXPECT_EQ(marked->styleSheet(), hmiInvalidFieldStyle());
            EXPECT_TRUE(hasFocusIn(d, marked));
            EXPECT_EQ(seen->toJson(), before.toJson()) << "nothing is written before every check passes";
        }
        // A baud rate typo is refused on a serial link.
        QComboBox *link = field<QComboBox>(d, "connInterface");
        link->setCurrentIndex(link->findData(QStringLiteral("rs232")));
        // The typo has two letters O in place of zeros, so the text is no number.
        field<QComboBox>(d, "connBaud")->setEditText(QStringLiteral("96OO"));
        pressOk(d);
        EXPECT_EQ(warnings.texts.takeLast(), "Baud rate is invalid.");
        EXPECT_EQ(field<QComboBox>(d, "connBaud")->styleSheet(), hmiInvalidFieldStyle());
        // The rate is corrected before the link goes back to ethernet. It is still stored there:
        // 19200 is expected in the result although ethernet hides the box.
        field<QComboBox>(d, "connBaud")->setEditText(QStringLiteral("19200"));
        link->setCurrentIndex(link->findData(QStringLiteral("ethernet")));
        // Eth_3 has room for two connections and none of the existing ones uses it, so the last
        // obstacle is gone.
        setPort(d, "Eth_3");
        EXPECT_EQ(field<QLineEdit>(d, "connHost")->styleSheet(), QString()) << "editing clears the mark";
        saveShot(d, "connection-ethernet");
        pressOk(d);
        EXPECT_FALSE(d->isVisible());
    });
    ASSERT_TRUE(hmiEditConnectionDialog(nullptr, &conn, ctx));
    EXPECT_TRUE(warnings.texts.isEmpty()) << qPrintable(warnings.texts.join('\n'));
    EXPECT_EQ(QStringList({conn.id, conn.host, conn.interfaceName, QString::number(conn.baudRate)}),
              QStringList({"Pump_1", "10.0.0.6", "Eth_3", "19200"}));

    // Editing an existing connection: a rename or a case change keeps its own
    // endpoint and port place; a second connection to Twin's device is refused.
    const struct
    {
        const char *editing;
        const char *newId;
        const char *message;
    } renames[] = {{"Twin", "Twin2", ""}, {"Twin", "TWIN", ""}, {"OTHER", "OTHER", ""}};
    // The edited connection must not count against itself. OTHER fills the single place on Eth_1
    // and still passes, and "TWIN" differs from its own old id only in case.
    for (const auto &r : renames) {
        SCOPED_TRACE(r.newId);
        // Works on a copy, since ctx points at the existing list and that must keep the state from
        // before the edit.
        HmiConnection edited = existing.at(r.editing == QLatin1String("Twin") ? 1 : 0);
        onNextModal([&](QDialog *d) {
            setText(d, "connId", r.newId);
            // The spaces around the text are there to be trimmed: "new text" is what gets stored.
            field<QPlainTextEdit>(d, "connDescription")->setPlainText(QStringLiteral(" new text "));
            pressOk(d);
        });
        EXPECT_TRUE(hmiEditConnectionDialog(nullptr, &edited, ctx)) << qPrintable(warnings.texts.join('\n'));
        EXPECT_EQ(edited.id, QString::fromLatin1(r.newId));
        EXPECT_EQ(edited.description, "new text");
    }
}
