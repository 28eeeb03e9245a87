// Every number and address field of the device tool's pages and dialogs says what it refuses: a field whose
// validator the input rule does not reach refuses keys without a word.
#include "ToolFolder.h"

#include <dunmeretool/link/ConnAddrDialog.h>
#include <dunmeretool/link/IPModfiy_Dialog.h>
#include <dunmeretool/link/MACDialog.h>
#include <dunmeretool/link/SCANDialog.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/pages/ecatgateway/EcatModbusConfig.h>
#include <dunmeretool/pages/iolink/IoLinkParamFrame_Ctrl.h>
#include <dunmeretool/pages/iolink/IoLinkPortSetFrame_Ctrl.h>
#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <dunmeretool/pages/modbus/ModbusMonitor.h>
#include <dunmeretool/pages/mqtt/MQTT_Form.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

// The validated line edits below the root that the rule does not reach, by name or kind.
QStringList unruledFields(QWidget *root)
{
    QStringList names;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        if (edit->validator() && !NumberEntryRule::isNumberField(edit)
            && !qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
            names << (edit->objectName().isEmpty() ? QStringLiteral("(unnamed)") : edit->objectName());
    return names;
}

// A linked device list with one device whose address and scan period cells have their editors open.
std::unique_ptr<QWidget> linkedDeviceEditors()
{
    auto tree = std::make_unique<QTreeWidget>();
    tree->setColumnCount(LinkedDeviceRows::ColumnCount);
    auto *row = new QTreeWidgetItem(tree.get());
    row->setText(LinkedDeviceRows::Name, QStringLiteral("dev"));
    row->setText(LinkedDeviceRows::Address, QStringLiteral("192.168.1.20"));
    row->setText(LinkedDeviceRows::ScanPeriod, QStringLiteral("100"));
    for (int column : {LinkedDeviceRows::Address, LinkedDeviceRows::ScanPeriod})
        EXPECT_TRUE(LinkedDeviceRows::openEditor(tree.get(), row, column, [] {}));
    return tree;
}

// An IO-Link port set to SDCI, where every field of the device takes an entry.
std::unique_ptr<QWidget> ioLinkPortOfSdci()
{
    auto port = std::make_unique<IoLinkPortSetFrame_Ctrl>();
    port->findChild<QComboBox *>(QStringLiteral("comboBox_Fun"))->setCurrentIndex(1);
    return port;
}

// The MQTT page with its settings enabled, as the user ticks them.
std::unique_ptr<QWidget> mqttPageEnabled()
{
    auto page = std::make_unique<MQTT_Form>();
    page->findChild<QGroupBox *>(QStringLiteral("groupBox"))->setChecked(true);
    return page;
}

} // namespace

// A table of the device tool's pages and dialogs with number or address fields: each validated field is
// reached by the rule but those that take names or free text, and every ruled field refuses an entry out of
// range with its tip while it keeps what it held.
TEST(RuledFields, EveryNumberAndAddressFieldOfTheToolsPagesSaysWhatItRefuses)
{
    ToolFolder folder;
    NumberEntryRule::applyToApplication();
    module coupler("TR-EC16", "TR-EC16");
    const struct
    {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
        int fields;            // ruled fields walked, at least; none: the editor moves on by itself after each whole
                               // part, which the walk's keys to one field do not follow (its own test types it)
        QStringList textFields; // validated fields that take names or free text, not numbers
    } pages[] = {
        {"MAC address", [] { return std::make_unique<MACDialog>(); }, 0, {}},
        {"Change IP", [&] { return std::make_unique<IPModfiy_Dialog>(&coupler); }, 12, {}},
        {"connection address", [] { return std::make_unique<ConnAddrDialog>(QStringLiteral("192.168.1.5")); }, 4, {}},
        {"scan", [] { return std::make_unique<SCANDialog>(); }, 8, {}},
        {"IO-Link port settings", ioLinkPortOfSdci, 8, {}},
        {"IO-Link parameters", [] { return std::make_unique<IoLinkParamFrame_Ctrl>(); }, 1, {}},
        {"EtherCAT gateway's Modbus", [] { return std::make_unique<EcatModbusConfig>(); }, 1, {"lineEdit_name"}},
        {"Modbus monitor", [] { return std::make_unique<ModbusMonitor>(); }, 1, {}},
        {"MQTT", mqttPageEnabled, 7, {"lineEdit_ClientID", "lineEdit_usrname", "lineEdit_Password"}},
        {"linked devices' cells", linkedDeviceEditors, 5, {}},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        std::unique_ptr<QWidget> page = p.make(); // after the window, so that it leaves the window first
        page->setWindowFlags(Qt::Widget);
        layout->addWidget(page.get());
        window.resize(1200, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QStringList unruled = unruledFields(&window);
        for (const QString &name : p.textFields)
            EXPECT_TRUE(unruled.removeOne(name)) << name.toStdString();
        EXPECT_EQ(unruled, QStringList()) << "fields whose validator refuses keys without a word";
        if (p.fields == 0)
            continue;
        const RuledFieldWalk walk = walkRuledFields(&window);
        EXPECT_GE(walk.walked.size(), p.fields) << walk.walked.join(", ").toStdString();
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
    }
}
