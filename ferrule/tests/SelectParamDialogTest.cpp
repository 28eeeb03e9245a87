/*
 * Fills a device with EDS parameters by hand and checks how the dialog lists them, how a chosen
 * row flows into the settings fields, and what selection() makes of those fields. The table feeds
 * the fields until the settings group is checked; from then on the table is locked and the fields
 * can be edited. The second test walks the number fields with entries out of range and compares
 * the selection before and after.
 */
#include "EipTestDevices.h"

#include <ferrule/dialogs/EipSelectParamDialog.h>
#include <ferrule/model/EipDeviceItem.h>

#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <frames/tests/ModalAnswerer.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <tuple>

namespace {

EipEdsParam param(const char *name, const char *linkPath, const char *type, int sizeBytes = 0)
{
    EipEdsParam p;
    p.Name = name;
    p.LinkPath = linkPath;
    p.DataType = type;
    p.SizeBytes = sizeBytes;
    // The blanks around both texts are there to show that the selection trims them to "help" and
    // "7".
    p.HelpString = " help ";
    p.DefaultValue = " 7 ";
    return p;
}

QStringList row(const QTableWidget *t, int r)
{
    QStringList out;
    // Reads five columns. A cell without an item counts as empty text, so a missing item doesn't
    // crash the comparison.
    for (int c = 0; c < 5; ++c)
        out.append(t->item(r, c) ? t->item(r, c)->text() : QString());
    return out;
}

TEST(EipSelectParamDialog, ListsEveryParameterAndBuildsTheRow)
{
    EipDeviceItem d("d", "10.0.0.1");
    EipParamSelection untouched;
    untouched.name = "kept";
    {
        ModalAnswerer answerer;
        // A device without parameters has nothing to choose, so the call returns false without
        // opening a dialog and leaves the selection alone.
        EXPECT_FALSE(EipSelectParamDialog::selectParameter(nullptr, &d, untouched));
        EXPECT_EQ(answerer.dialogs, 0);
    }
    // The link path holds class, instance and attribute: 20 0F is class 15, 24 01 instance 1 and
    // 30 01 attribute 1. The type is given as the code 0xC8 and listed as UDINT.
    d.edsParams["param1"] = param("Speed", "20 0F 24 01 30 01", "0xC8");
    d.edsParams["param10"] = param("Level", "0x20,0x0F,0x24,0x02,0x30,0x03", "FLOAT");
    // With no name the row shows the key instead, and with no path the three numbers stay empty.
    // The 2 bytes become a bit length of 16.
    d.edsParams["param2"] = param("", "", "INT", 2);
    EipSelectParamDialog dialog(nullptr);
    dialog.setDevice(&d);
    ASSERT_EQ(dialog.table->rowCount(), 3);
    EXPECT_EQ(row(dialog.table, 0), (QStringList{"Speed", "15", "1", "1", "UDINT"}));
    EXPECT_EQ(row(dialog.table, 1), (QStringList{"Level", "15", "2", "3", "FLOAT"})) << "param10 before param2";
    EXPECT_EQ(row(dialog.table, 2), (QStringList{"param2", "", "", "", "INT"}));

    EXPECT_EQ(dialog.typeBox->currentText(), "UDINT");
    dialog.table->setCurrentCell(1, 0);
    EXPECT_EQ(dialog.typeBox->currentText(), "FLOAT");
    // FLOAT is not among the 15 types the box starts with, so choosing this row adds it instead of
    // losing the parameter's type.
    EXPECT_EQ(dialog.typeBox->count(), 16) << "appended to the type list";
    dialog.table->setCurrentCell(2, 0);
    EXPECT_EQ(dialog.bitLengthBox->value(), 16);
    EXPECT_EQ(dialog.classBox->value(), 0);

    dialog.settings->setChecked(true);
    EXPECT_FALSE(dialog.table->isEnabled());
    const int lreal = dialog.typeBox->findText("LREAL");
    ASSERT_GE(lreal, 0);
    dialog.typeBox->setCurrentIndex(lreal);
    // setCurrentIndex doesn't emit activated, which Qt keeps for a choice by the user. It is sent
    // by hand so that the bit length follows the type, from 16 to 64.
    emit dialog.typeBox->activated(lreal);
    EXPECT_EQ(dialog.bitLengthBox->value(), 64);
    const EipParamSelection s = dialog.selection();
    EXPECT_EQ(s.name, "param2");
    EXPECT_EQ(s.dataType, "LREAL");
    EXPECT_EQ(s.bitLength, 64);
    EXPECT_EQ(s.comment, "help");
    EXPECT_EQ(s.value, "7");
    dialog.settings->setChecked(false);
    EXPECT_TRUE(dialog.table->isEnabled());
    eiptest::saveShot(&dialog, "select-param-dialog");

    ModalAnswerer cancel;
    // The device has parameters now, so the dialog does open. It is cancelled, and the caller's
    // selection must stay as it was.
    EXPECT_FALSE(EipSelectParamDialog::selectParameter(nullptr, &d, untouched));
    EXPECT_EQ(untouched.name, "kept");
}

} // namespace

// The general parameter settings' numbers (class, instance, attribute, bit length): an out-of-range
// entry typed into one is refused with its tip, and the selection stays as it was.
TEST(EipSelectParamDialog, EveryFieldRefusesAnEntryOutOfRange)
{
    // Installed for the whole application, and before the dialog exists, so that its number fields
    // fall under the rule.
    NumberEntryRule::applyToApplication();
    EipDeviceItem d("d", "10.0.0.1");
    d.edsParams["param1"] = param("Speed", "20 0F 24 01 30 01", "UDINT");
    EipSelectParamDialog dialog(nullptr);
    dialog.setDevice(&d);
    dialog.settings->setChecked(true);
    dialog.show();
    // Typing and leaving a field depend on keyboard focus, which a widget gets only in the active
    // window.
    QApplication::setActiveWindow(&dialog);
    const EipParamSelection before = dialog.selection();
    const RuledFieldWalk walk = walkRuledFields(&dialog);
    // The exact count guards the walk itself: a field it missed would otherwise pass unnoticed
    // with an empty list of faults.
    EXPECT_EQ(walk.walked.size(), 4) << walk.walked.join(", ").toStdString();
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
    const EipParamSelection after = dialog.selection();
    EXPECT_EQ(std::make_tuple(after.bitLength, after.dataType, after.name), std::make_tuple(before.bitLength, before.dataType, before.name));
    EXPECT_EQ(dialog.classBox->value(), 15);
    EXPECT_EQ(dialog.instanceBox->value(), 1);
    EXPECT_EQ(dialog.attributeBox->value(), 1);
}
