/*
 * Writes a settings file, reads it back and installs the result, to check three things: what a
 * missing file yields, which values a partial file overrides, and how the URL helpers of
 * LlmModels.h follow the installed settings.
 */
#include <agent/llm/AiServiceSettings.h>
#include <agent/llm/LlmModels.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(AiServiceSettings, TheInstallationNamesItsServices)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ai_service.ini");
    // The file does not exist yet, so this reads pure defaults: no platform or Qwen address, but a
    // built-in label.
    const AiServiceSettings none = AiServiceSettings::fromFile(path);
    EXPECT_TRUE(none.platformBaseUrl.isEmpty());
    EXPECT_TRUE(none.qwenBaseUrl.isEmpty());
    EXPECT_EQ(none.legacyScrambleLabel, AiServiceSettings::defaultLegacyScrambleLabel());
    EXPECT_EQ(none.legacyScrambleLabel.size(), 33);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[platform]\nbase_url = https://cloud.test:8443\n"
               "[qwen]\nbase_url = https://qwen.test/compatible-mode/v1\nhosts = qwen.test, qwen-intl.test\n"
               "[providers]\nopenai_base_url = https://openai.test\n"
               "[credentials]\nlegacy_label = Another-33-byte-label-of-this-site\n");
    file.close();
    const AiServiceSettings read = AiServiceSettings::fromFile(path);
    EXPECT_EQ(read.platformBaseUrl, "https://cloud.test:8443");
    EXPECT_EQ(read.qwenHosts, (QStringList{"qwen.test", "qwen-intl.test"}));
    EXPECT_EQ(read.openAiBaseUrl, "https://openai.test");
    // The file has no entry for this provider, so the built-in address has to survive next to the
    // values that were read.
    EXPECT_EQ(read.deepSeekBaseUrl, "https://api.deepseek.com");
    EXPECT_EQ(read.legacyScrambleLabel, "Another-33-byte-label-of-this-site");

    // The current settings are shared by the process, so they are put back at the end for the
    // tests that follow.
    const AiServiceSettings saved = AiServiceSettings::current();
    AiServiceSettings::setCurrent(read);
    EXPECT_EQ(platformHostName(), "cloud.test:8443");
    // Case and surrounding blanks do not matter in the comparison, but the port does: the same
    // host without 8443 is refused below.
    EXPECT_TRUE(isPlatformUrl(" HTTPS://Cloud.Test:8443/v1 "));
    EXPECT_FALSE(isPlatformUrl("https://cloud.test/v1"));
    // This host appears in the hosts list and not in base_url, so the list itself must be
    // consulted.
    EXPECT_TRUE(isQwenServiceUrl("https://qwen-intl.test/compatible-mode/v1"));
    EXPECT_EQ(platformBaseUrl(), "https://cloud.test:8443");
    AiServiceSettings::setCurrent(saved);
}
