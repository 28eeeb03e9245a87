/*
 * Checks what the library carries inside its binary: translations, a fallback font with its
 * licence text, and an exported version string. Installing a translator changes state shared by
 * the whole process, so the fixture returns to language 0 after each of its tests. The system
 * locale case needs a fresh process, and for that the test program starts itself again with a
 * filter and an expected word in the environment.
 */
#include <tavrel/HmiDllResources.h>
#include <tavrel/scriptedit/HmiScriptEdit.h>

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QPair>
#include <QRawFont>
#include <QProcess>
#include <QRegularExpression>
#include <QTranslator>

#include <dlfcn.h>
#include <gtest/gtest.h>

// Functions generated by Qt's resource compiler and declared by hand. They have to stay outside
// the anonymous namespace, or the declarations would name different functions and fail to link.
int qCleanupResources_hmiDLL_language();
int qInitResources_hmischema_ui_font();

namespace {

// The translators the application holds that belong to this library.
int libraryTranslators()
{
    // Finds translators through the application's child objects, so one without the application as
    // an ancestor would not be counted.
    int count = 0;
    for (QTranslator *translator : QCoreApplication::instance()->findChildren<QTranslator *>()) {
        if (translator->filePath().startsWith(QLatin1String(":/hmiDLL/language/")))
            ++count;
    }
    return count;
}

class DllResourcesTest : public ::testing::Test
{
protected:
    void TearDown() override { hmiDllInstallTranslator(0); }
};

TEST_F(DllResourcesTest, OneTranslatorForTheChosenLanguage)
{
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/hmiDLL/language/en_US.qm")));
    ASSERT_TRUE(hmiDllInstallTranslator(1));
    // Installing the same language twice must replace the translator, not stack a second one.
    ASSERT_TRUE(hmiDllInstallTranslator(1));
    EXPECT_EQ(libraryTranslators(), 1);
    EXPECT_EQ(HmiScriptEdit::tr("No issues"), QStringLiteral("没有问题"));
    EXPECT_EQ(HmiScriptEdit::tr("%1 error(s), %2 warning(s)").arg(2).arg(1), QStringLiteral("2 个错误，1 个警告"));

    ASSERT_TRUE(hmiDllInstallTranslator(2));
    EXPECT_EQ(HmiScriptEdit::tr("Find"), QStringLiteral("查找"));
    ASSERT_TRUE(hmiDllInstallTranslator(0));
    EXPECT_EQ(HmiScriptEdit::tr("Find"), QStringLiteral("Find"));
    // Language 0 also leaves one translator from this library installed; it does not simply remove
    // the previous one.
    EXPECT_EQ(libraryTranslators(), 1);
}

// Run in a child process, since the system locale is read once per process.
TEST_F(DllResourcesTest, SystemLocaleChild)
{
    const QString expected = qEnvironmentVariable("TAVREL_EXPECTED_FIND");
    // In a normal run the variable is unset and the test skips. A skipped test also exits with 0,
    // so the parent must set the variable for its exit code check to mean anything.
    if (expected.isEmpty())
        GTEST_SKIP() << "runs as the child of NegativeLanguageFollowsTheSystemLocale";
    ASSERT_TRUE(hmiDllInstallTranslator(-1));
    EXPECT_EQ(HmiScriptEdit::tr("Find"), expected);
}

TEST_F(DllResourcesTest, NegativeLanguageFollowsTheSystemLocale)
{
    // A Taiwanese locale gets the Chinese text, and German, with no match, falls back to English.
    const QPair<const char *, QString> cases[] = {{"zh_TW.UTF-8", QStringLiteral("查找")},
                                                  {"de_DE.UTF-8", QStringLiteral("Find")}};
    for (const auto &c : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL takes precedence over LANG and the other LC_ variables, whatever the calling
        // shell has set.
        env.insert(QStringLiteral("LC_ALL"), QLatin1String(c.first));
        env.insert(QStringLiteral("TAVREL_EXPECTED_FIND"), c.second);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=DllResourcesTest.SystemLocaleChild")});
        ASSERT_TRUE(child.waitForFinished(60000)) << c.first;
        EXPECT_EQ(child.exitCode(), 0) << c.first << child.readAll().toStdString();
    }
}

TEST_F(DllResourcesTest, BundleRegisteredAgainAfterCleanup)
{
    // Unregisters the bundle so that its files vanish; the next install has to register it again
    // before it can load anything.
    EXPECT_EQ(qCleanupResources_hmiDLL_language(), 1);
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/hmiDLL/language/zh_CN.qm")));
    ASSERT_TRUE(hmiDllInstallTranslator(1));
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/hmiDLL/language/zh_CN.qm")));
}

TEST(DllFont, FallbackUiFontAndItsLicence)
{
    EXPECT_EQ(qInitResources_hmischema_ui_font(), 1);
    QFile font(QStringLiteral(":/hmi/fonts/ui-fallback.ttf"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QRawFont raw(font.readAll(), 16);
    ASSERT_TRUE(raw.isValid());
    EXPECT_TRUE(raw.familyName().contains(QStringLiteral("Noto Sans")));
    for (const QChar c : QStringLiteral("A9启动停止报警温度"))
        EXPECT_TRUE(raw.supportsCharacter(c)) << c.unicode();
    QFile licence(QStringLiteral(":/hmi/fonts/OFL.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("SIL OPEN FONT LICENSE Version 1.1"));
}

TEST(DllVersion, BuildIdentifierIsExported)
{
    const QString id = QString::fromLatin1(ModuleGetGit());
    // Three parts joined by underscores, the middle one at least four lowercase hex digits;
    // "1.0-a_12ab_x64" would match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9.-]+_[0-9a-f]{4,}_[a-z0-9]+$")).match(id).hasMatch())
        << id.toStdString();
    EXPECT_STREQ(ModuleGetVersion(), ModuleGetGit());
    // RTLD_NOLOAD yields a handle only when the library is already in the process, so no second
    // copy is loaded. The lookup by plain name then needs an export with C linkage.
    void *library = dlopen(TAVREL_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto *exported = reinterpret_cast<const char *(*)()>(dlsym(library, "ModuleGetVersion"));
    ASSERT_NE(exported, nullptr);
    EXPECT_STREQ(exported(), ModuleGetGit());
    dlclose(library);
}

} // namespace
