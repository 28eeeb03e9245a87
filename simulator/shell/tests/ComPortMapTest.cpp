/*
 * Checks how serial port names are normalised, mapped per PLC instance and resolved to device
 * paths, and how the dialog edits that mapping. The fixture redirects QSettings into a temporary
 * folder before a test stores anything, so the user's own settings stay out of it. resolveComPort
 * takes no instance argument and follows the current instance name, which the test that sets it
 * clears at its end.
 */
#include <shell/ComPortMap.h>
#include <shell/PLCInstance.h>
#include <shell/SimComPortMapDialog.h>

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSettings>
#include <QTemporaryDir>

class ComPortMapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // gtest builds a new fixture for each test, so no mapping carries over from one to the next.
    QTemporaryDir m_settingsDir;
};

TEST(ComPortName, NormalForm)
{
    // Only COM names are upper-cased; a tty name keeps its case, since Linux device names are
    // case-sensitive.
    const std::pair<const char *, const char *> cases[] = {
        {"  com3: ", "COM3"}, {"\\\\.\\COM12", "COM12"}, {"com4::", "COM4"},
        {"/dev/ttyUSB0", "ttyUSB0"}, {" ttyS1 ", "ttyS1"}, {"", ""}};
    for (const auto &[text, normal] : cases)
        EXPECT_EQ(normalizeComPortName(QString::fromLatin1(text)), QString::fromLatin1(normal)) << text;
    // Compared as text, "COM10" would sort before "COM3".
    EXPECT_TRUE(comPortNumberLess(QStringLiteral("COM3"), QStringLiteral("COM10")));
    EXPECT_EQ(comPortMapGroup(QStringLiteral("   ")), QStringLiteral("ComPortMap/default"));
    EXPECT_EQ(comPortMapGroup(QStringLiteral(" PLC1 ")), QStringLiteral("ComPortMap/PLC1"));
}

TEST_F(ComPortMapTest, StoreLookupAndResolveForTheCurrentInstance)
{
    // The key is normalised to lower case and the port to upper case.
    comPortMapStore(QStringLiteral("PLC1"), QStringLiteral(" COM0 "), QStringLiteral(" com4: "));
    EXPECT_EQ(comPortMapKeys(QStringLiteral("PLC1")), QStringList{QStringLiteral("com0")});
    EXPECT_EQ(comPortMapLookup(QStringLiteral("PLC1"), QStringLiteral("com0")), QStringLiteral("COM4"));
    EXPECT_EQ(comPortDevicePath(QStringLiteral("PLC1"), QStringLiteral("com0")), QStringLiteral("/dev/COM4"));
    EXPECT_TRUE(comPortMapLookup(QStringLiteral("PLC2"), QStringLiteral("com0")).isEmpty());

    setCurrentInstanceName("PLC1");
    char out[16] = "untouched";
    EXPECT_EQ(resolveComPort("com0", out, 1), -1);
    EXPECT_EQ(resolveComPort("com0", out, 9), -1);  // "/dev/COM4" and its zero need 10
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(resolveComPort("com0", out, 10), 0);
    EXPECT_STREQ(out, "/dev/COM4");
    EXPECT_EQ(resolveComPort(nullptr, out, 16), -1);

    // Storing an empty port removes the key instead of keeping an empty mapping.
    comPortMapStore(QStringLiteral("PLC1"), QStringLiteral("com0"), QString());
    EXPECT_EQ(resolveComPort("com0", out, 16), -1);
    EXPECT_TRUE(comPortMapKeys(QStringLiteral("PLC1")).isEmpty());
    setCurrentInstanceName(nullptr);
}

TEST_F(ComPortMapTest, DialogKeepsAnAbsentMappedPortAndStoresTheChoice)
{
    PLCInstance instance(QStringLiteral("PLC7"));
    // com0 is the default only while nothing is mapped; the stored com1 then replaces it.
    EXPECT_EQ(instance.comPortNames(), QStringList{QStringLiteral("com0")});
    comPortMapStore(QStringLiteral("PLC7"), QStringLiteral("com1"), QStringLiteral("COM99"));
    EXPECT_EQ(instance.comPortNames(), QStringList{QStringLiteral("com1")});

    SimComPortMapDialog dialog(&instance, {QStringLiteral("com0"), QStringLiteral("com1")});
    QComboBox *mapped = dialog.comboFor(QStringLiteral("com1"));
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->currentText(), QStringLiteral("COM99"));
    EXPECT_EQ(mapped->itemText(0), QStringLiteral("未映射"));
    // The two extra entries are the unmapped choice and COM99, which the machine does not list:
    // three real ports would give five.
    EXPECT_EQ(mapped->count(), listSerialPorts().size() + 2);
    EXPECT_EQ(dialog.comboFor(QStringLiteral("com0"))->currentIndex(), 0);

    // Entry 0 means unmapped, so accepting deletes com1, and com0 was unmapped already.
    mapped->setCurrentIndex(0);
    dialog.onAccepted();
    EXPECT_TRUE(comPortMapKeys(QStringLiteral("PLC7")).isEmpty());
}
