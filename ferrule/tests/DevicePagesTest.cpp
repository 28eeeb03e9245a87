/*
 * Drives the general page, where address and electronic keying of a device are edited, and the
 * information page, which shows its identity. One group of tests sets field texts and calls the
 * page's slots directly; another types real keys, which needs a shown window and, for the address
 * parts, an active one. Both compare the field, the device and the number of undo steps, so a
 * refused entry must leave all three as they were. The information page is fed from a small EDS
 * file written on the spot and from the device's keying values.
 */
#include "EipTestDevices.h"

#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <eip-scan-section/EipScanSection.h>
#include <ferrule/pages/EipDevicePages.h>
#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>

#include <QCheckBox>
#include <QFile>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>
#include <QTemporaryDir>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A widget with one device shown in its General page; edits go through the widget's undo recorder.
class EipGeneralPageTest : public ::testing::Test
{
protected:
    // The scene takes ownership of the device. Attaching it to the widget comes before the page
    // gets it, so that edits made on the page reach the undo stack the tests count on.
    void SetUp() override
    {
        widget = std::make_unique<EipConfigWidget>();
        device = new EipDeviceItem("pump", "192.168.0.5");
        widget->scene->addItem(device);
        widget->attachDeviceItem(device);
        page = widget->generalPage;
        page->setDevice(device);
    }
    // The device's pages as the user sees them, with the input rule the IDE's application gives every field.
    void showPages()
    {
        NumberEntryRule::applyToApplication();
        widget->show();
        device->setSelected(true);
        bringUpField(page);
        // The selection records changes again two turns of the event loop later.
        for (int turn = 0; turn < 2; ++turn)
            QCoreApplication::processEvents();
    }
    // Number of steps on the undo stack; the tests compare it before and after an edit to see
    // whether that edit was recorded.
    int changes() const { return widget->undoStack->count(); }
    // Takes the short way past keyboard and focus: the text is put into the field as a whole and
    // the page's slot is called by hand.
    void submitIp(const QString &text)
    {
        page->ipEdit->setIP(text);
        page->onIpChanged();
    }
    std::unique_ptr<EipConfigWidget> widget;
    EipDeviceItem *device = nullptr;
    EipGeneralPage *page = nullptr;
};

TEST_F(EipGeneralPageTest, OnlyWholeDottedQuadsChangeTheAddress)
{
    // The spy stores the arguments of the signal, and for that the pointer type has to be known to
    // the meta-object system.
    qRegisterMetaType<EipDeviceItem *>();
    QSignalSpy edited(page, &EipGeneralPage::deviceIpEdited);
    const struct
    {
        const char *text;
        const char *taken; // as the device holds it, or nothing
    } cases[] = {{"192.168.0.10", "192.168.0.10"}, {"0.0.0.0", "0.0.0.0"}, {"255.255.255.255", "255.255.255.255"},
                 {"256.1.1.1", nullptr}, {"192.168.001.10", "192.168.1.10"}, {"10.0.0", nullptr}, {"", nullptr},
                 {" 10.1.2.3 ", nullptr}, {"10.1.2.3", "10.1.2.3"}, {"10.1.2.3", nullptr}}; // the same address again
    QString expected = device->ip;
    for (const auto &c : cases) {
        const int before = changes(), emitted = edited.count();
        submitIp(c.text);
        if (c.taken)
            expected = QString::fromLatin1(c.taken);
        EXPECT_EQ(device->ip, expected) << c.text;
        EXPECT_EQ(changes(), before + (c.taken ? 1 : 0)) << c.text;
        EXPECT_EQ(edited.count(), emitted + (c.taken ? 1 : 0)) << c.text;
    }
    widget->undoStack->undo();
    EXPECT_EQ(device->ip, "192.168.1.10");
    EXPECT_EQ(page->ipEdit->getIP(), "192.168.1.10") << "the page shows the device again after an undo";
}

TEST_F(EipGeneralPageTest, KeyingEditsAreStoredTrimmedOnceEach)
{
    EXPECT_TRUE(page->strictRadio->isChecked());
    EXPECT_EQ(changes(), 0) << "showing a device records nothing";

    // Checking one radio button unchecks the other, so two buttons toggle here while one change
    // may be recorded.
    page->compatibleRadio->setChecked(true);
    EXPECT_EQ(changes(), 1) << "one switch, one change";
    EXPECT_EQ(device->keying.mode, 0);

    page->keyEdits[1]->setText("  42 ");
    emit page->keyEdits[1]->editingFinished();
    // The second signal finds the trimmed text already stored and must not add a step, so the
    // count goes from 1 to 2 and no further.
    emit page->keyEdits[1]->editingFinished();
    EXPECT_EQ(device->keying.vendorId, "42");
    EXPECT_EQ(changes(), 2);

    // Setting and clearing the check box are two edits, 2 to 4 steps. The vendor number must
    // survive both, and the field must be usable again afterwards.
    page->keyChecks[1]->setChecked(true);
    page->keyChecks[1]->setChecked(false);
    EXPECT_TRUE(page->keyEdits[1]->isEnabled());
    EXPECT_EQ(device->keying.vendorId, "42");
    EXPECT_EQ(changes(), 4);

    // Written straight into the device, past the recorder, so the count stays at 4 until the
    // button has something to restore.
    device->defaultKeying = device->keying;
    page->restoreButton->click();
    EXPECT_EQ(changes(), 4) << "keying equals the defaults";

    // Now the defaults differ in mode and vendor number; restoring both must still be one step, 4
    // to 5.
    device->defaultKeying = EipElectronicKeying();
    page->restoreButton->click();
    EXPECT_EQ(changes(), 5);
    EXPECT_TRUE(page->strictRadio->isChecked());
    EXPECT_EQ(page->keyEdits[1]->text(), "");

    page->setDevice(nullptr);
    EXPECT_FALSE(page->ipEdit->isEnabled());
    EXPECT_FALSE(page->restoreButton->isEnabled());
    // Four empty parts joined by their dots.
    EXPECT_EQ(page->ipEdit->getIP(), "...");
    eiptest::saveShot(widget->generalPage, "general-page-empty");
}

// Keying numbers and the address typed with keys: each entry is taken whole, or refused with what the
// field takes while the field and the device keep what they held.
TEST_F(EipGeneralPageTest, TypedKeyingNumbersAndAddressesAreTakenWholeOrRefused)
{
    showPages();
    // Gives the vendor field a value to fall back to, which the refused entries below must show
    // again.
    page->keyEdits[1]->setText("7");
    emit page->keyEdits[1]->editingFinished();
    const struct
    {
        QLineEdit *field;
        const char *typed;
        // Field text after Return. Field 3 has held nothing so far, so its refused "300" leaves it
        // empty, while the vendor field returns to 7 and later to 42.
        const char *shown;
        const char *accepted; // empty when taken
    } entries[] = {
        {page->keyEdits[1], "abc", "7", "a number from 0 to 65535"},
        {page->keyEdits[1], "70000", "7", "a number from 0 to 65535"},
        {page->keyEdits[3], "300", "", "a number from 0 to 255"},
        {page->keyEdits[1], "42", "42", ""},
        // A separator is refused as it is typed; what follows it would be a new entry.
        {page->keyEdits[1], "6,", "42", "a number from 0 to 65535"},
        {page->keyEdits[1], "6.", "42", "a number from 0 to 65535"},
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.typed);
        // The refusal text stays on the field as a property, so it is cleared here, or an accepted
        // entry would seem refused by the one before.
        entry.field->setProperty("refusal", QVariant());
        entry.field->setFocus();
        // Selects the old text so that the first key replaces it; otherwise "42" would be appended
        // to the 7.
        QTest::keyClick(entry.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(entry.field, QString::fromLatin1(entry.typed));
        QTest::keyClick(entry.field, Qt::Key_Return);
        EXPECT_EQ(entry.field->text(), QString::fromLatin1(entry.shown));
        const QString refusal = entry.field->property("refusal").toString();
        if (*entry.accepted)
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(entry.accepted))) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString());
    }
    EXPECT_EQ(device->keying.vendorId, "42");
    EXPECT_EQ(device->keying.majorRevision, "");
    // The address in its four parts, typed over the first (\b: Backspace).
    const struct
    {
        const char *typed;
        const char *shown;
        const char *accepted; // empty when taken
    } addresses[] = {
        {"192.168.0.256", "192.168.0.5", "a number from 0 to 255"},
        {"01.02.03.04", "192.168.0.5", "a number from 0 to 255"},
        {"192.168.0.25", "192.168.0.25", ""},
        // A refusal puts back the address taken last, not the one from before it.
        {"192.168.0.30", "192.168.0.30", ""},
        {"10.0.0.\b", "192.168.0.30", "an IPv4 address of four numbers from 0 to 255"},
    };
    // Its parts pass the focus on as typed: the window is the active one.
    QApplication::setActiveWindow(widget.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    QLineEdit *first = page->ipEdit->findChild<QLineEdit *>(QStringLiteral("txtIP1"));
    for (const auto &entry : addresses) {
        SCOPED_TRACE(entry.typed);
        // Gathers the texts of the parts, and at the end that of the whole field, since either may
        // be the one to refuse.
        QString refusal;
        page->ipEdit->setProperty("refusal", QVariant());
        // The parts carry a refusal property of their own, so clearing the one on the whole field
        // is not enough.
        for (QWidget *part : page->ipEdit->findChildren<QLineEdit *>())
            part->setProperty("refusal", QVariant());
        first->setFocus();
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        for (const char key : QByteArray(entry.typed)) {
            // Asked anew for every key, because a dot or a full part may have moved the focus to
            // the next part.
            QWidget *into = QApplication::focusWidget();
            ASSERT_NE(into, nullptr);
            if (key == '\b')
                QTest::keyClick(into, Qt::Key_Backspace);
            else
                QTest::keyClick(into, key);
            // Read right after the key, while it is still known which part received it. A text may
            // be gathered several times; the checks below look for its presence alone.
            refusal += into->property("refusal").toString();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        refusal += page->ipEdit->property("refusal").toString();
        EXPECT_EQ(page->ipEdit->getIP(), QString::fromLatin1(entry.shown));
        // The device must agree with the field after a refusal as well as after an accepted
        // address.
        EXPECT_EQ(device->ip, QString::fromLatin1(entry.shown));
        if (*entry.accepted)
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(entry.accepted))) << refusal.toStdString();
        else
            EXPECT_EQ(refusal, QString());
    }
    widget->resize(1280, 900);
    widget->generalPage->setMinimumHeight(600);
    eiptest::saveShot(widget->generalPage, "general-page-typed-keying");
}

// Random texts of digits, separators and signs typed into the vendor key: whatever the page takes
// for the device, the scanner reads as the same number, as a plain reading of its digits says.
TEST_F(EipGeneralPageTest, TheScannerReadsEveryKeyThePageTakes)
{
    showPages();
    // The fixed seed gives the same 300 texts in every run, so a failing text can be reproduced.
    QRandomGenerator random(6553);
    const QString alphabet = QStringLiteral("0123456789,.+- ");
    QLineEdit *field = page->keyEdits[1];
    for (int round = 0; round < 300; ++round) {
        // The upper bound is exclusive: texts have 1 to 6 characters, enough to pass 65535 as well
        // as to stay below it.
        QString text;
        for (int n = random.bounded(1, 7); n > 0; --n)
            text += alphabet.at(random.bounded(alphabet.size()));
        SCOPED_TRACE(text.toStdString());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        // After a refused text this is still the number of an earlier round, which is then simply
        // checked again.
        const QString kept = device->keying.vendorId;
        // No text has been taken so far, so there is nothing to compare.
        if (kept.isEmpty())
            continue;
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        ASSERT_TRUE(digits.match(kept).hasMatch()) << kept.toStdString();
        quint32 read = 0;
        EXPECT_TRUE(eipScanKeyingNumber(kept, 0xFFFF, &read));
        // The comparison reads the digits as plain decimal, so a scanner that took a leading zero
        // for octal would be caught.
        EXPECT_EQ(read, kept.toULongLong());
    }
}

// An address field emptied and left, by Return or by the focus, shows the address the adapter keeps.
TEST_F(EipGeneralPageTest, AnEmptiedAddressShowsTheAddressTheAdapterKeeps)
{
    widget->show();
    QApplication::setActiveWindow(widget.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(widget.get()));
    // Tab only names the second way out: no Tab key is sent, the focus is moved to a keying field
    // instead.
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(int(end));
        page->ipEdit->setProperty("refusal", QVariant());
        // Emptying starts at the last part because Backspace walks backwards through the parts.
        page->ipEdit->findChild<QLineEdit *>(QStringLiteral("txtIP4"))->setFocus();
        // Each part emptied; Backspace in an empty part steps back to the one before.
        for (int part = 0; part < 4; ++part) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        }
        // Makes sure that all four parts are really empty; otherwise the checks below would pass
        // with the old address still in place.
        ASSERT_EQ(page->ipEdit->getIP(), "...");
        if (end == Qt::Key_Return)
            QTest::keyClick(QApplication::focusWidget(), end);
        else
            page->keyEdits[0]->setFocus();
        EXPECT_EQ(page->ipEdit->getIP(), device->ip);
        EXPECT_EQ(device->ip, "192.168.0.5");
        EXPECT_TRUE(page->ipEdit->property("refusal").toString().contains("192.168.0.5"));
    }
}

TEST(EipGeneralPage, WithoutARecorderEditsApplyAtOnce)
{
    // Declared before the page, so the device outlives the page that points to it.
    EipDeviceItem d("d", "10.0.0.1");
    EipGeneralPage page(nullptr);
    page.setDevice(&d);
    page.ipEdit->setIP("10.0.0.2");
    // There is no config widget around this page, so the address must be in the device when the
    // call returns, with no event loop turn in between.
    page.onIpChanged();
    page.compatibleRadio->setChecked(true);
    EXPECT_EQ(d.ip, "10.0.0.2");
    EXPECT_EQ(d.keying.mode, 0);
    page.resize(420, 460);
    eiptest::saveShot(&page, "general-page");
}

// Texts of the labels in the page's own order, so that one comparison covers them all.
QStringList shown(const EipInformationPage &page)
{
    QStringList out;
    for (const QLabel *l : page.labels)
        out.append(l->text());
    return out;
}

TEST(EipInformationPage, IdentityFromEdsAndKeying)
{
    QTemporaryDir dir;
    const QString eds = dir.filePath("pump.eds");
    QFile f(eds);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Holds several traps: a VendName in another section, a semicolon inside quotes, a key in
    // capitals, an unquoted value with a comment behind it, a line without a key, and a further
    // section after the wanted one.
    f.write("$ header comment\n[File]\nVendName = \"Wrong\";\n[Device]\n VendName = \"Tessor; GmbH\";\n"
            "PRODNAME = 12-34; $ the model\nProdType = 12;\n=odd\nMajRev = 3;\n[Params]\nHelpString = \"no\";\n");
    f.close();

    const struct
    {
        const char *edsPath; // relative to the folder; empty for none
        // Joined as vendor_product, with 0 for a missing half: "1" and "" give 1_0, "" and "7"
        // give 0_7, and two empty values give "--".
        const char *vendorId, *productCode;
        QStringList labels;
    } cases[] = {
        {"pump.eds", "1", "", {"pump", "Tessor; GmbH", "Ethernet/IP Target", "12", "1_0",
                               "Major Revision = 3, Minor Revision = 0", "12-34",
                               "Ethernet/IP Target imported from EDS File: pump.eds Device: pump", "--"}},
        {"", "", "", {"pump", "--", "Ethernet/IP Target", "dt", "--", "--", "pump",
                      "Ethernet/IP Target imported from EDS File:  Device: pump", "--"}},
        {"gone.eds", "", "7", {"pump", "--", "Ethernet/IP Target", "dt", "0_7", "--", "pump",
                               "The EDS file gone.eds could not be read.", "--"}},
    };
    EipInformationPage page(nullptr);
    for (const auto &c : cases) {
        EipDeviceItem d("pump", "10.0.0.1");
        d.edsPath = *c.edsPath ? dir.filePath(c.edsPath) : QString();
        // Shown as the device type when no EDS file supplies one; in the first case ProdType 12
        // takes its place.
        d.keying.deviceType = "dt";
        d.keying.vendorId = c.vendorId;
        d.keying.productCode = c.productCode;
        page.setDevice(&d);
        EXPECT_EQ(shown(page), c.labels) << c.edsPath;
        if (*c.edsPath == 'p')
            eiptest::saveShot(&page, "information-page");
    }
    // Without a device all nine labels fall back to "--".
    page.setDevice(nullptr);
    EXPECT_EQ(shown(page), QStringList({"--", "--", "--", "--", "--", "--", "--", "--", "--"}));
    // A file that cannot be opened yields an empty result and no failure.
    EXPECT_TRUE(EipInformationPage::readEdsDeviceSection(dir.filePath("gone.eds")).empty());
}

} // namespace
