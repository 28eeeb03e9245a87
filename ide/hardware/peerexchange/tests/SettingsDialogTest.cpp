/*
 * Drives PeerExchangeSettingsDialog through its cell widgets and buttons and checks what reaches
 * the project's settings. The fixture gives the dialog a view onto two in-memory PLCs, a pointer
 * to its own settings and a store callback. Edits stay in the dialog until it is accepted; only
 * then does the callback replace the settings and count the call. Tests therefore compare
 * `settings` and `stored` after accept, reject or a refused entry. An answerer for modal boxes has
 * to exist before a step that may open one.
 */
#include <hardware/peerexchange/PeerExchangeSettingsDialog.h>

#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <frames/tests/ModalAnswerer.h>
#include <frames/tests/Screenshot.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_Var.h>
#include <plcmodel/PlcHostServices.h>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QXmlStreamWriter>

#include <memory>

#include <PrintQt.h>

namespace {

using Column = PeerExchangeSettingsDialog::Column;

// Two PLCs; PLC_1 reads D10 of PLC_0 every 20 ms.
class SettingsDialog : public ::testing::Test
{
protected:
    // Order matters here: the PLCs get their names and join the view first, because the stations
    // are built from view.plcNames().
    SettingsDialog()
    {
        // The notifier is set through a static call and so outlives this object; the destructor
        // resets it for the next test.
        PlcHostServices::setNotifier([](const QString &, const QString &) {});
        for (const char *name : {"PLC_0", "PLC_1"}) {
            plcs.push_back(std::make_unique<PLC>(nullptr, "Fam", "None", 1));
            plcs.back()->name = name;
            view.plcs << plcs.back().get();
        }
        // The variable belongs to PLC_1 but names its source as PLC_0::D10. Its 20 ms period is
        // the subscriber minimum that PeriodsAndSyncCells later finds in PLC_0's row.
        auto var = std::make_shared<PLC_Var>(plcs[1].get(), "PLC_0::D10", PLC_DataType(PLC_TypeKind::Int));
        var->setAddress("D20");
        var->setKind(0);
        var->setPeriod(20);
        plcs[1]->remoteVars.push_back(var);
        // Gives the settings a station for each PLC. The tests rely on the order: row 0 and
        // stations[0] are PLC_0, row 1 and stations[1] are PLC_1.
        syncPeerExchangeStations(&settings, view.plcNames());
        // Stands in for the project's save: the edited copy replaces the settings whole, the
        // stations are matched to the PLC names again, and the counter tells a stored OK from a
        // refused or cancelled one.
        view.store = [this](const PeerExchangeConfig &c) {
            settings = c;
            syncPeerExchangeStations(&settings, view.plcNames());
            ++stored;
        };
    }
    ~SettingsDialog() override { PlcHostServices::reset(); }

    // Yields null if the cell holds another kind of widget. Callers use the result unchecked, so
    // the column must be one with a spin box.
    static QSpinBox *spin(PeerExchangeSettingsDialog &d, int row, int column)
    {
        return qobject_cast<QSpinBox *>(d.stationTable()->cellWidget(row, column));
    }
    static QComboBox *combo(PeerExchangeSettingsDialog &d, int row, int column)
    {
        return qobject_cast<QComboBox *>(d.stationTable()->cellWidget(row, column));
    }

    // Owns the PLCs; the view holds only raw pointers to them. Declared before the view, they are
    // destroyed after it.
    std::vector<std::unique_ptr<PLC>> plcs;
    PeerExchangeConfig settings;
    PeerExchangeProject view{{}, &settings, {}, {}};
    int stored = 0;
};

// Works out the expected fingerprint independently of the C++ code: the first 8 hex digits of the
// SHA-256 of the key's text, trimmed and lower-cased, not of its decoded bytes. The key is pasted
// between single quotes in the Python source, so it must not contain one. If python3 can't run,
// the result is empty and the comparison fails.
QString pythonFingerprint(const QString &key)
{
    QProcess python;
    python.start("python3", {"-c", QString("import hashlib;print(hashlib.sha256('%1'.strip().lower().encode()).hexdigest()[:8])")
                                       .arg(key)});
    python.waitForFinished(30000);
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_F(SettingsDialog, RowChecksKeepTheDialogOpen)
{
    struct Case
    {
        const char *name;
        QString first;
        QString second;
        int pcp;
        QString message; // empty: accepted
    };
    // Each refused case has one fault. In "duplicate" both IDs are 3 and in range, so only the
    // duplicate check can object. The last case shows that " 4 " is trimmed and stored as 4.
    const Case cases[] = {
        {"zero", "0", "2", 4, "Station ID must be between 1 and 16."},
        {"seventeen", "17", "2", 4, "Station ID must be between 1 and 16."},
        {"letters", "abc", "2", 4, "Station ID must be between 1 and 16."},
        {"empty", "", "2", 4, "Station ID must be between 1 and 16."},
        {"duplicate", "3", "3", 4, "Station ID 3 is duplicated."},
        {"blanks around the number", " 4 ", "2", 6, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        stored = 0;
        PeerExchangeSettingsDialog dialog(&view);
        dialog.show();
        dialog.stationTable()->item(0, Column::ColumnStationId)->setText(c.first);
        dialog.stationTable()->item(1, Column::ColumnStationId)->setText(c.second);
        // The priority is set in the second row, so the accepted case also proves that edits
        // beyond row 0 are stored: 6 ends up in stations[1].
        spin(dialog, 1, Column::ColumnPcp)->setValue(c.pcp);
        // Must be alive before accept(), since a refusal opens a modal box that waits for an
        // answer. It records each box as "title|message".
        ModalAnswerer answerer;
        dialog.accept();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(answerer.texts.isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(stored, 1);
            EXPECT_EQ(settings.stations[0].stationId, 4);
            EXPECT_EQ(settings.stations[1].dataPcp, 6);
        } else {
            EXPECT_EQ(answerer.texts, QStringList{"Multi-device data sharing|" + c.message});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(stored, 0);
        }
    }
}

// The QoS priority is said one way: the header's 0-6 is what the field takes, and 7 typed is refused
// at the field with that range.
TEST_F(SettingsDialog, TheQosPriorityTakesWhatItsHeaderSays)
{
    NumberEntryRule::applyToApplication();
    PeerExchangeSettingsDialog dialog(&view);
    dialog.show();
    // Qt gives a widget keyboard focus only in the active window, so setFocus() below depends on
    // this.
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(dialog.stationTable()->horizontalHeaderItem(Column::ColumnPcp)->text(), "QoS priority (PCP 0-6)");
    QSpinBox *pcp = spin(dialog, 1, Column::ColumnPcp);
    const int before = pcp->value();
    pcp->setFocus();
    // Selects the present text so that the 7 replaces it. Otherwise the digit would join the old
    // one, for example 4 becoming 47, and the refusal would quote another entry.
    QTest::keyClick(pcp, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(pcp, "7");
    EXPECT_EQ(pcp->property("refusal").toString(),
              QStringLiteral("\"7\" is refused: enter a number from 0 to 6. The field keeps %1.").arg(before));
    EXPECT_EQ(pcp->value(), before);
}

TEST_F(SettingsDialog, PeriodsAndSyncCells)
{
    PeerExchangeSettingsDialog dialog(&view);
    QTableWidget *table = dialog.stationTable();
    QSpinBox *publish = spin(dialog, 0, Column::ColumnPublishPeriod);
    EXPECT_EQ(publish->text(), "Adaptive");
    struct Case
    {
        int floor;
        QString shown;
        QString tip;
    };
    // The calculated period is the larger of the floor and the subscriber minimum of 20 ms: floors
    // 0 and 10 both give 20, floor 50 gives 50. Only a floor above the minimum changes the tip.
    const Case cases[] = {
        {0, "20", "Adaptive publish period is 20 ms."},
        {50, "50", "Publish period floor is above the subscriber minimum (20 ms). Channels use 50 ms."},
        {10, "20", "Adaptive publish period is 20 ms."},
    };
    for (const Case &c : cases) {
        publish->setValue(c.floor);
        EXPECT_EQ(table->item(0, Column::ColumnCalculatedPeriod)->text(), c.shown) << c.floor;
        EXPECT_EQ(table->item(0, Column::ColumnCalculatedPeriod)->toolTip(), c.tip) << c.floor;
    }
    EXPECT_EQ(table->item(1, Column::ColumnCalculatedPeriod)->text(), "10") << "PLC_1 publishes nothing";

    // Turning SYNC on swaps which cells can be edited: the publish period is locked and the three
    // sync cells open. Index 0 must undo both.
    combo(dialog, 0, Column::ColumnSync)->setCurrentIndex(1);
    EXPECT_FALSE(publish->isEnabled());
    for (int column : {Column::ColumnBeats, Column::ColumnSyncTimeout, Column::ColumnFallback})
        EXPECT_TRUE(table->cellWidget(0, column)->isEnabled()) << column;
    combo(dialog, 0, Column::ColumnSync)->setCurrentIndex(0);
    EXPECT_TRUE(publish->isEnabled());
    EXPECT_FALSE(table->cellWidget(0, Column::ColumnBeats)->isEnabled());
    saveScreenshot(&dialog, "peerexchange", "settings-dialog");
}

TEST_F(SettingsDialog, MasterAndRootKey)
{
    // No PLC has this name, which forces the fallback to the first one. The fixed key below makes
    // the fingerprint predictable.
    settings.syncMasterPlc = "PLC_9";
    settings.rootKey = "00112233445566778899aabbccddeeff";
    {
        PeerExchangeSettingsDialog dialog(&view);
        EXPECT_EQ(dialog.masterCombo()->currentText(), "PLC_0") << "a master that is no station: the first PLC";
        const QString label = dialog.rootKeyLabel()->text();
        EXPECT_EQ(label, "Root key fingerprint: " + pythonFingerprint(settings.rootKey));
        // The fingerprint has 8 hex digits, so a run of 9 or more would mean the label shows
        // something longer, such as the key itself.
        EXPECT_FALSE(QRegularExpression("[0-9a-f]{9,}").match(label).hasMatch()) << "no run of the key's digits";

        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        dialog.regenerateButton()->click();
        EXPECT_EQ(answerer.texts, QStringList{"Multi-device data sharing|Regenerating the root key requires downloading "
                                              "Program to every member station. Continue?"});
        // The label follows the new key at once, although the settings keep the old one until OK.
        EXPECT_NE(dialog.rootKeyLabel()->text(), label);
        dialog.reject();
    }
    EXPECT_EQ(settings.rootKey, "00112233445566778899aabbccddeeff") << "Cancel keeps the project's key";
    {
        PeerExchangeSettingsDialog dialog(&view);
        ModalAnswerer answerer(answerWith(QDialogButtonBox::Yes));
        dialog.regenerateButton()->click();
        // Read before accept(), so that the fingerprint the user saw is compared with the key that
        // was then stored.
        const QString label = dialog.rootKeyLabel()->text();
        dialog.accept();
        EXPECT_NE(settings.rootKey, "00112233445566778899aabbccddeeff");
        EXPECT_EQ(label, "Root key fingerprint: " + pythonFingerprint(settings.rootKey));
        EXPECT_TRUE(settings.enabled) << "a PLC has remote variables";
    }
    settings.rootKey.clear();
    {
        PeerExchangeSettingsDialog dialog(&view);
        EXPECT_EQ(dialog.rootKeyLabel()->text(), "Root key is not generated yet.");
        dialog.accept();
        EXPECT_TRUE(PeerExchangePsnet::parseRootKey(settings.rootKey)) << "OK without a key stores a new one";
    }
    // Without a project view, accept() must neither crash nor succeed. Rejected is also a fresh
    // dialog's result, so this proves only that the dialog was not accepted.
    PeerExchangeSettingsDialog without(nullptr);
    without.accept();
    EXPECT_EQ(without.result(), QDialog::Rejected);
}

// The dialog's own buttons, clicked: the advanced switch, OK through the
// button box (stores the edited copy), Cancel (stores nothing).
TEST_F(SettingsDialog, ButtonsOfTheDialog)
{
    // Compares texts without '&', because a button's text may carry a mnemonic marker. Returns
    // null if no button matches.
    auto button = [](QDialog &d, const QString &text) {
        for (QPushButton *b : d.findChildren<QPushButton *>())
            if (b->text().remove('&') == text)
                return b;
        // The cast gives both return statements the same type; a bare nullptr would break the
        // lambda's return type deduction.
        return static_cast<QPushButton *>(nullptr);
    };
    {
        PeerExchangeSettingsDialog dialog(&view);
        dialog.show();
        QPushButton *advanced = button(dialog, "Advanced network options");
        ASSERT_NE(advanced, nullptr);
        // Takes the first check box found as a sample of the advanced options. Its visibility
        // means something only because the dialog is already shown.
        QCheckBox *tag = dialog.findChild<QCheckBox *>();
        ASSERT_NE(tag, nullptr);
        EXPECT_FALSE(tag->isVisible());
        advanced->click();
        EXPECT_TRUE(tag->isVisible());
        // The offscreen screen caps the adjusted height; a desktop one does not.
        dialog.resize(1120, dialog.sizeHint().height());
        saveScreenshot(&dialog, "peerexchange", "settings-dialog-advanced");
        advanced->click();
        EXPECT_FALSE(tag->isVisible());

        // setValue() also works on a disabled cell, so this edit needs no SYNC first.
        spin(dialog, 0, Column::ColumnBeats)->setValue(7);
        button(dialog, "Cancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(stored, 0);
    }
    PeerExchangeSettingsDialog dialog(&view);
    dialog.show();
    spin(dialog, 0, Column::ColumnBeats)->setValue(7);
    button(dialog, "OK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(stored, 1);
    EXPECT_EQ(settings.stations.value(0).syncBeats, 7);
}

namespace {

// Turns the settings into their XML text, so that one string comparison covers everything the
// project file would hold of them.
QString settingsText(const PeerExchangeConfig &config)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writePeerExchangeElement(writer, config);
    return text;
}

} // namespace

// Every number field of "Multi-device data sharing", the station rows' cells and the advanced
// network options: an out-of-range entry typed into it (PCP 60, a publish period of 1500 ms) is
// refused with its tip instead of cut to a number it holds, and OK stores the settings as they were.
TEST_F(SettingsDialog, EveryFieldRefusesAnEntryOutOfRange)
{
    NumberEntryRule::applyToApplication();
    {
        // OK once without an edit: the settings as an untouched dialog stores them, its root key too.
        PeerExchangeSettingsDialog untouched(&view);
        // Accepting once settles what OK itself fills in. Without it, the later OK would create a
        // root key and the two texts would differ although no field had changed.
        untouched.accept();
    }
    ASSERT_EQ(stored, 1);
    const QString before = settingsText(settings);
    PeerExchangeSettingsDialog dialog(&view);
    dialog.resize(1200, 700);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QPushButton *advanced = nullptr;
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == "Advanced network options")
            advanced = button;
    ASSERT_NE(advanced, nullptr);
    // Opens the advanced options before the walk, as their four fields count towards the expected
    // minimum of 2 * 2 + 5 = 9.
    QTest::mouseClick(advanced, Qt::LeftButton);
    const RuledFieldWalk walk = walkRuledFields(&dialog);
    // Two rows of PCP and publish period (the sync cells wait for SYNC), the sync period and four advanced options.
    EXPECT_GE(walk.walked.size(), 2 * 2 + 5) << walk.walked.join(", ").toStdString();
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
    ModalAnswerer answerer;
    dialog.accept();
    EXPECT_EQ(answerer.texts, QStringList());
    // The second store shows that OK really went through, so the equal text below is not just the
    // result of a refused dialog.
    EXPECT_EQ(stored, 2);
    EXPECT_EQ(settingsText(settings), before);
}
