#include <firmware/SimulatorSettings.h>
#include <firmware/StoredFiles.h>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SimulatorSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(SimulatorSettingsTest, OneStoreForTheWholeProgram)
{
    const SimulatorSettings settings;
    EXPECT_EQ(settings.fileName(), QDir(m_dir.path()).filePath(QStringLiteral("Quorvantis/VIRUvu.conf")));
    EXPECT_EQ(settings.format(), QSettings::NativeFormat);
    EXPECT_EQ(settings.scope(), QSettings::UserScope);
}

// The stored files' keys lived in the application's default settings; they
// move over once, and a value the simulator's settings hold already stays.
TEST_F(SimulatorSettingsTest, TheStoredFilesKeysAreTakenOverFromTheDefaultSettings)
{
    {
        QSettings legacy;
        legacy.setValue(QLatin1String(SimulatorSettings::kFileScramblerKey), QByteArray("OldKey01"));
        legacy.setValue(QLatin1String(SimulatorSettings::kStoredFileRecordKey), QByteArray("OldRecord012"));
        legacy.setValue(QStringLiteral("EthernetIP/port"), 1234);
        SimulatorSettings settings;
        settings.setValue(QLatin1String(SimulatorSettings::kStoredFileRecordKey), QByteArray("NewRecord012"));
    }
    SimulatorSettings::adoptLegacyValues();
    SimulatorSettings::adoptLegacyValues();
    const SimulatorSettings settings;
    EXPECT_EQ(settings.value(QLatin1String(SimulatorSettings::kFileScramblerKey)).toByteArray(), "OldKey01");
    EXPECT_EQ(settings.value(QLatin1String(SimulatorSettings::kStoredFileRecordKey)).toByteArray(), "NewRecord012");
    EXPECT_FALSE(settings.contains(QStringLiteral("EthernetIP/port"))) << "never read from the old store";
    const QSettings legacy;
    EXPECT_EQ(legacy.value(QLatin1String(SimulatorSettings::kFileScramblerKey)).toByteArray(), "OldKey01");
    EXPECT_EQ(legacy.value(QLatin1String(SimulatorSettings::kStoredFileRecordKey)).toByteArray(), "OldRecord012");
}

// The keys are read once per process, so each case runs in a fresh one.
TEST(SimulatorSettingsDeathTest, TheStoredFilesReadTheirKeysFromTheSimulatorsSettings)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            bool read = false;
            {
                QTemporaryDir dir;
                QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
                QSettings().setValue(QLatin1String(SimulatorSettings::kFileScramblerKey), QByteArray("OldKey01"));
                SimulatorSettings().setValue(QLatin1String(SimulatorSettings::kStoredFileRecordKey),
                                             QByteArray("NewRecord012"));
                SimulatorSettings::adoptLegacyValues();
                read = fileScramblerKey() == "OldKey01" && storedFileRecordKey() == "NewRecord012";
            }
            std::exit(read ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
