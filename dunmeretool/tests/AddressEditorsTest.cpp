#include "ModalScript.h"
#include "ModuleSimulator.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <dunmeretool/link/IPModfiy_Dialog.h>
#include <dunmeretool/link/MACDialog.h>
#include <dunmeretool/link/SCANDialog.h>
#include <dunmeretool/model/module.h>

#include <foundation/widgets/NumberEntryRule.h>

#include <gtest/gtest.h>

#include <MissingPeer.h>
#include <PrintQt.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// A shown, active window, so that the editors' focus moves can be seen.
template <typename Editor>
class Shown
{
public:
    Shown()
    {
        // As the IDE's application object gives it to the tool's fields.
        NumberEntryRule::applyToApplication();
        editor.show();
        QApplication::setActiveWindow(&editor);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&editor, 2000));
    }
    QLineEdit *field(const QString &name) { return editor.template findChild<QLineEdit *>(name); }

    Editor editor;
};

TEST(IPAddressEditor, TypingMovesOnAndRefusesWhatIsNoOctet)
{
    Shown<IpAddressEdit> shown;
    QLineEdit *first = shown.field("txtIP1");
    first->setFocus();
    QTest::keyClicks(first, "192");
    EXPECT_TRUE(shown.field("txtIP2")->hasFocus()) << "three digits from 100 move on";
    QTest::keyClicks(shown.field("txtIP2"), "99");
    EXPECT_TRUE(shown.field("txtIP2")->hasFocus()) << "99 stays";
    QTest::keyClicks(shown.field("txtIP2"), ".");
    EXPECT_EQ(shown.field("txtIP2")->text(), "99") << "the dot moves on and is not typed";
    EXPECT_TRUE(shown.field("txtIP3")->hasFocus());
    QTest::keyClicks(shown.field("txtIP3"), "256");
    EXPECT_EQ(shown.field("txtIP3")->text(), "") << "the part keeps what it held";
    EXPECT_EQ(shown.field("txtIP3")->property("refusal").toString(),
              QStringLiteral("\"256\" is refused: enter a number from 0 to 255. The field keeps its value."));
    EXPECT_EQ(shown.editor.getIP(), "192.99..");
}

// Keys go where the user's keys go: to the widget that has the focus.
void type(const QString &keys)
{
    for (const QChar key : keys)
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
}

void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

// An address typed on past its last part stays in its editor: the Change IP dialog's mask does not run into
// the gateway.
TEST(IPAddressEditor, TypingOnPastTheLastPartStaysInTheAddress)
{
    NumberEntryRule::applyToApplication();
    module coupler("TR-EC16", "TR-EC16");
    IPModfiy_Dialog dialog(&coupler);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, 2000));
    const QList<IpAddressEdit *> fields = dialog.findChildren<IpAddressEdit *>();
    ASSERT_EQ(fields.size(), 3);
    fields.at(2)->setIP("192.168.1.1");
    QLineEdit *second = fields.at(1)->findChild<QLineEdit *>("txtIP2");
    QTest::mouseClick(second, Qt::LeftButton);
    type("255.255.0.30");
    EXPECT_TRUE(fields.at(1)->findChild<QLineEdit *>("txtIP4")->hasFocus());
    EXPECT_EQ(fields.at(2)->getIP(), "192.168.1.1") << "the gateway is not typed into";
    EXPECT_FALSE(fields.at(1)->findChild<QLineEdit *>("txtIP4")->property("refusal").toString().isEmpty())
        << "what does not fit the last part is told";
}

TEST(IPAddressEditor, TypingAfterAClickStaysWhereTheUserClicked)
{
    Shown<IpAddressEdit> shown;
    QTest::mouseClick(shown.field("txtIP3"), Qt::LeftButton);
    type("1.");
    EXPECT_EQ(shown.field("txtIP3")->text(), "1");
    EXPECT_TRUE(shown.field("txtIP4")->hasFocus()) << "the dot moves on from the clicked field";
    QTest::mouseClick(shown.field("txtIP2"), Qt::LeftButton);
    type("168");
    EXPECT_TRUE(shown.field("txtIP3")->hasFocus());
    EXPECT_EQ(shown.editor.getIP(), ".168.1.");
    shown.editor.setIP("10.0.0.1");
    EXPECT_TRUE(shown.field("txtIP3")->hasFocus()) << "setting an address leaves the focus alone";
}

TEST(IPAddressEditor, BackspaceStepsBackOnlyFromAnEmptyFieldAndStaysInTheEditor)
{
    Shown<IpAddressEdit> shown;
    shown.editor.setIP("192.168.1.7");
    QTest::mouseClick(shown.field("txtIP4"), Qt::LeftButton);
    press(Qt::Key_End);
    press(Qt::Key_Backspace);
    EXPECT_TRUE(shown.field("txtIP4")->hasFocus()) << "a field losing its last digit keeps the focus";
    type("9");
    EXPECT_EQ(shown.editor.getIP(), "192.168.1.9");
    press(Qt::Key_Backspace);
    press(Qt::Key_Backspace);
    EXPECT_TRUE(shown.field("txtIP3")->hasFocus()) << "from the empty field back to the one before";
    EXPECT_EQ(shown.editor.getIP(), "192.168.1.");
    QTest::mouseClick(shown.field("txtIP1"), Qt::LeftButton);
    press(Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Backspace);
    EXPECT_TRUE(shown.field("txtIP1")->hasFocus()) << "the first field does not give the focus away";
    EXPECT_EQ(shown.editor.getIP(), ".168.1.");
}

TEST(IPAddressEditor, TheScanRangeTakesWhatIsTypedWhereItIsTyped)
{
    ToolFolder folder;
    Shown<SCANDialog> shown;
    auto *end = shown.editor.findChild<IpAddressEdit *>("EndIP");
    ASSERT_NE(end, nullptr);
    QLineEdit *third = end->findChild<QLineEdit *>("txtIP3");
    QTest::mouseClick(third, Qt::LeftButton);
    press(Qt::Key_End);
    while (!third->text().isEmpty())
        press(Qt::Key_Backspace);
    type("7.20");
    EXPECT_TRUE(end->getIP().endsWith(".7.20")) << qPrintable(end->getIP());
}

TEST(IPAddressEditor, AnAddressTypedWithItsDotsFillsTheFourFields)
{
    // Over an address shown before: three digits move on by themselves, and the dot after them too.
    Shown<IpAddressEdit> shown;
    shown.editor.setIP("10.20.30.40");
    QTest::mouseClick(shown.field("txtIP1"), Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    type("192.168.0.9");
    EXPECT_EQ(shown.editor.getIP(), "192.168.0.9");
    type("9");
    EXPECT_EQ(shown.editor.getIP(), "192.168.0.99") << "the last field keeps the focus";
}

TEST(IPAddressEditor, SetClearAndPadded)
{
    IpAddressEdit editor;
    editor.setIP("10.0.0.1");
    for (const char *refused : {"192.168.1.300", "10.0.0", "", "a.b.c.d"}) {
        editor.setIP(refused);
        EXPECT_EQ(editor.getIP(), "10.0.0.1") << refused;
    }
    EXPECT_EQ(editor.findChild<QLineEdit *>("txtIP4")->text(), "1");
    editor.clear();
    EXPECT_EQ(editor.getIP(), "...");
    editor.setIP("192.168.1.10");
    EXPECT_EQ(editor.paddedIP(3), "192.168.001.010");
}

TEST(MACEditor, TypesSixHexPairsInUpperCase)
{
    Shown<MACDialog> shown;
    shown.editor.focusFirstField();
    QTest::keyClicks(shown.field("lineEdit"), "ab");
    EXPECT_TRUE(shown.field("lineEdit_2")->hasFocus());
    QTest::keyClicks(shown.field("lineEdit_2"), "g1");
    EXPECT_EQ(shown.field("lineEdit_2")->text(), "1") << "g is no hexadecimal digit; the 1 after it is a new entry";
    EXPECT_EQ(shown.field("lineEdit_2")->property("refusal").toString(),
              QStringLiteral("\"g\" is refused: enter 两位十六进制数，如 1A. The field keeps its value."));
    QTest::keyClick(shown.field("lineEdit_2"), Qt::Key_Backspace);
    const QStringList pairs{"cd", "ef", "01", "02", "03"};
    for (int i = 0; i < pairs.size(); ++i)
        QTest::keyClicks(shown.field(QStringLiteral("lineEdit_%1").arg(i + 2)), pairs.at(i));
    EXPECT_EQ(shown.editor.macText(), "AB:CD:EF:01:02:03");
    EXPECT_TRUE(shown.editor.isComplete());
    QTest::keyClick(&shown.editor, Qt::Key_Escape);
    EXPECT_TRUE(shown.editor.isVisible()) << "Escape empties a field and closes nothing";

    MACDialog partial;
    partial.setMacText("AA:BB:CC");
    EXPECT_EQ(partial.macText(), "AA:BB:CC:::");
    EXPECT_FALSE(partial.isComplete());
}

TEST(IPChange, WritesTheThreeAddressesIntoTheCoupler)
{
    ToolFolder folder;
    ModuleSimulator simulator;
    if (!simulator.startNetwork("127.0.0.2"))
        QUORVANTIS_MISSING_PEER("the module simulator (python3): " << qPrintable(simulator.startFailure()));
    LinkPortsOverride ports;
    ports.useSimulator(simulator);
    module coupler("TR-EC16", "TR-EC16");
    coupler.setNetwork("127:0:0:2");
    IPModfiy_Dialog dialog(&coupler);
    dialog.show();
    const QList<IpAddressEdit *> fields = dialog.findChildren<IpAddressEdit *>();
    ASSERT_EQ(fields.size(), 3);
    fields.at(0)->setIP("192.168.1.20");
    fields.at(1)->setIP("255.255.255.0");
    fields.at(2)->setIP("192.168.1.1");
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QLabel *>("info")->text(), "IP地址已修改 重新扫描模块");
    EXPECT_TRUE(pumpUntil([&] { return simulator.bytes("network").size() == 12; }, 3000));
    EXPECT_EQ(simulator.bytes("network").toHex(' ').toUpper(), "C0 A8 01 14 C0 A8 01 01 FF FF FF 00");
    saveScreenshot(&dialog, "ip-change");

    simulator.stop();
    QTest::mouseClick(dialog.findChild<QPushButton *>("pushButton"), Qt::LeftButton);
    EXPECT_EQ(dialog.findChild<QLabel *>("info")->text(), "IP地址修改失败");
}

} // namespace
