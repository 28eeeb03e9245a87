/*
 * Gives settings tests a temporary folder, a fixed machine id and service addresses under a test
 * domain. SetUp keeps the process-wide service settings before replacing them, and TearDown puts
 * them back, so a derived fixture must call both.
 */
#pragma once

#include <agent/llm/AiServiceSettings.h>
#include <agent/settings/CredentialCipher.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// A machine id of the test's own and the deployment's platform and Qwen
// addresses, restored afterwards.
class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CredentialCipher::setMachineIdSource([this] { return machineId; });
        saved = AiServiceSettings::current();
        AiServiceSettings settings;
        settings.platformBaseUrl = "https://platform.test";
        settings.qwenBaseUrl = "https://qwen.test/compatible-mode/v1";
        AiServiceSettings::setCurrent(settings);
    }
    void TearDown() override
    {
        // The source set above points to this fixture, so it may not outlive it.
        CredentialCipher::setMachineIdSource({});
        AiServiceSettings::setCurrent(saved);
    }
    // A file that is missing or no JSON object gives an empty object, so the checks on its fields
    // fail plainly.
    static QJsonObject readJson(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    static void writeJson(const QString &path, const QJsonObject &object)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(object).toJson());
    }

    QTemporaryDir dir;
    QByteArray machineId = "machine-of-the-test";
    AiServiceSettings saved;
};
