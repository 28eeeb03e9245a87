/*
 * Feeds entries to the connection edit dialog and reads back its boxes and the words and path it
 * would save. One entry is current at a time, and the accessors answer for that one. Intervals go
 * in as microseconds and come out as milliseconds. The path text follows the route boxes at once,
 * but becomes the dialog's result only through Confirm.
 */
#include "EipTestDevices.h"

#include <ferrule/dialogs/EipConnectionEditDialog.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Limits and default are passed as text, so values such as 4294967295 that no int can hold can be
// tried. A sizeBytes of 0 leaves the size to the default value.
std::unique_ptr<EipEdsParam> param(const char *min, const char *max, const char *def, int sizeBytes = 0)
{
    auto p = std::make_unique<EipEdsParam>();
    p->MinValue = min;
    p->MaxValue = max;
    p->DefaultValue = def;
    p->SizeBytes = sizeBytes;
    return p;
}

EipConnectionEditEntry entry(const QString &name, const QString &path = "20 04 24 97 2C A0 2C 65")
{
    EipConnectionEditEntry e;
    e.name = name;
    e.path = path;
    return e;
}

TEST(EipConnectionEditDialog, EntriesLoadNamesIntervalsAndSizes)
{
    EipConnectionEditDialog dialog(nullptr);
    QVector<EipConnectionEditEntry> entries{entry(""), entry(" Input Only ")};
    entries[0].rpiParam = param("1000", "10000000", "20000");
    // The explicit size of 32 wins over the default of 0.
    entries[0].o2tSizeParam = param("0", "2147483647", "0", 32);
    entries[0].t2oSizeParam = param("2", "16", "40");
    entries[1].rpiParam = param("1000", "4294967295", "20000");
    dialog.setEntries(entries);
    EXPECT_EQ(dialog.nameBox->itemText(0), "Connection 1");
    EXPECT_EQ(dialog.nameBox->itemText(1), "Input Only");
    EXPECT_EQ(dialog.connectionName(), "Connection 1");

    const struct
    {
        // Milliseconds, from the microseconds above: 1000 to 10000000 gives 1 to 10000. The
        // maximum of entry 1 does not fit an int, and then its minimum of 1000 is not used either:
        // the box gets 0 to 1000000, while the default of 20000 still gives 20.
        int entry;
        int rpiMin, rpiMax, rpi;
    } rpis[] = {{0, 1, 10000, 20}, {1, 0, 1000000, 20}};
    for (const auto &r : rpis) {
        dialog.selectEntry(r.entry);
        EXPECT_EQ(dialog.rpiBox->minimum(), r.rpiMin) << r.entry;
        EXPECT_EQ(dialog.rpiBox->maximum(), r.rpiMax) << r.entry;
        EXPECT_EQ(dialog.rpiMs(), r.rpi) << r.entry;
    }
    dialog.selectEntry(0);
    EXPECT_EQ(dialog.o2tSizeBytes(), 32);
    EXPECT_EQ(dialog.o2tSizeBox->maximum(), INT_MAX);
    EXPECT_EQ(dialog.t2oSizeBytes(), 16) << "clamped to the bounded parameter";
    EXPECT_EQ(dialog.configSizeBytes(), 0);

    // Microseconds above what the connection's RPI fields hold are never offered.
    entries[0].rpiParam = param("0", "3000000000", "3000000000");
    // 3000000000 exceeds INT_MAX both as limit and as default, so the range and the value have to
    // come down together. The product below is taken in qint64 because it could overflow an int.
    dialog.setEntries(entries);
    EXPECT_EQ(dialog.rpiBox->maximum(), EipConnectionEditDialog::kMaxRpiMs);
    EXPECT_LE(qint64(dialog.rpiMs()) * 1000, qint64(INT_MAX));
    EXPECT_EQ(dialog.connectionName(), "Connection 1") << "the remembered entry stays current";
}

TEST(EipConnectionEditDialog, WordsRoundTripThroughTheBoxes)
{
    const struct
    {
        // In the second case the input is 0x001103F0. With none of bits 0 to 3 set, both sides
        // show Fixed, which is saved as bits 0 and 2, or 0x5. Format 0x300 becomes 0x200, the 0xF0
        // bits pass through and the connection types 0x00110000 become 0x00440000, which adds up
        // to 0x004402F5.
        quint32 triggerIn, parametersIn;
        const char *o2tFixed, *t2oFixed, *o2tFormat, *t2oFormat, *trigger, *transport;
        quint32 triggerOut, parametersOut;
    } cases[] = {
        // bits 1 and 3: variable on both sides, saved without bits 0 and 2; scheduled priority and point to point
        {0x01020000, 0x2244000Au, "Variable", "Variable", "Pure Data", "32-bit Run/Idle Header", "State Change",
         "Listen Only", 0x01020000, 0x2244000Au},
        // O->T format 3 shows "No Header" and is saved as 0x200; other bits of the trigger word survive
        {0x84010001, 0x00000300u | 0xF0u | 0x00110000u, "Fixed", "Fixed", "No Header", "32-bit Run/Idle Header",
         "Cyclic", "Exclusive Owner", 0x84010001, 0x004402F5u},
    };
    for (const auto &c : cases) {
        // A new dialog for each case keeps the choices of one word from carrying over into the
        // next. Index 0 of the box arrays is O->T, index 1 is T->O.
        EipConnectionEditDialog dialog(nullptr);
        EipConnectionEditEntry e = entry("c");
        e.triggerTransport = c.triggerIn;
        e.connectionParameters = c.parametersIn;
        dialog.setEntries({e});
        EXPECT_EQ(dialog.fixedBox[0]->currentText(), c.o2tFixed);
        EXPECT_EQ(dialog.fixedBox[1]->currentText(), c.t2oFixed);
        EXPECT_EQ(dialog.formatBox[0]->currentText(), c.o2tFormat);
        EXPECT_EQ(dialog.formatBox[1]->currentText(), c.t2oFormat);
        EXPECT_EQ(dialog.triggerBox->currentText(), c.trigger);
        EXPECT_EQ(dialog.transportBox->currentText(), c.transport);
        EXPECT_EQ(dialog.triggerTransportWord(), c.triggerOut) << std::hex << c.triggerIn;
        EXPECT_EQ(dialog.connectionParametersWord(), c.parametersOut) << std::hex << c.parametersIn;
    }
}

TEST(EipConnectionEditDialog, PathRouteAndItsConfirmation)
{
    EipConnectionEditDialog dialog(nullptr);
    EXPECT_EQ(dialog.routePathEdit->text(), "20 04 2C 00 2C 00") << "a configuration id of 0 writes no entry";
    dialog.routeChecks[0]->setChecked(false);
    EXPECT_EQ(dialog.routePathEdit->text(), "20 04 2C 00 2C 00");
    dialog.routeChecks[0]->setChecked(true);
    // Row 0 is the configuration id, written after 24; rows 1 and 2 are the O->T and T->O points,
    // each written after 2C.
    dialog.routeBoxes[0][1]->setValue(0x97);
    dialog.routeBoxes[1][1]->setValue(0xA0);
    dialog.routeBoxes[2][1]->setValue(0x65);
    EXPECT_EQ(dialog.routePathEdit->text(), "20 04 24 97 2C A0 2C 65");

    // A path without a configuration entry fills the two lower rows.
    dialog.setEntries({entry("c", "20 04 2C 96 2C 64")});
    EXPECT_FALSE(dialog.routeChecks[0]->isChecked());
    EXPECT_EQ(dialog.routeBoxes[1][1]->value(), 0x96);
    EXPECT_EQ(dialog.routeBoxes[2][1]->value(), 0x64);
    EXPECT_EQ(dialog.routePathEdit->text(), "20 04 2C 96 2C 64");

    dialog.routeBoxes[2][1]->setValue(0x70);
    EXPECT_EQ(dialog.connectionPathText(), "20 04 2C 96 2C 64") << "no change without Confirm";
    dialog.confirmButton->click();
    EXPECT_EQ(dialog.connectionPathText(), "20 04 2C 96 2C 70");

    // Values the connection record cannot hold are shown, never editable.
    for (QWidget *w : std::initializer_list<QWidget *>{dialog.timeoutMultiplierBox, dialog.inhibitBox[0],
                                                       dialog.inhibitBox[1], dialog.normalConnection})
        EXPECT_FALSE(w->isEnabled());
    dialog.setSizesEditable(false);
    EXPECT_TRUE(dialog.o2tSizeBox->isReadOnly());
    EXPECT_TRUE(dialog.t2oSizeBox->isReadOnly());
    dialog.setNameEditable(false);
    EXPECT_FALSE(dialog.nameBox->isEnabled());
    eiptest::saveShot(&dialog, "connection-edit-dialog");
}

} // namespace
