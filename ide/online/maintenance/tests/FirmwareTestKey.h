#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A P-256 key pair made with openssl for this test run: its public half is
// registered as the embedded verification key, its private half is the file
// the signing setting names. Settings go to a private folder.
class FirmwareTestKey
{
public:
    FirmwareTestKey();
    ~FirmwareTestKey();

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    QString privateKeyFile() const { return m_dir.filePath(QStringLiteral("signing.pem")); }
    QString publicKeyFile() const { return m_dir.filePath(QStringLiteral("firmware_public.pem")); }
    QByteArray publicKeyPem() const;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Runs the independent Python package tool (sign or verify); its output, or "failed: ..." .
    static QByteArray packageScript(const QStringList &arguments);
    // Withdraws or restores the embedded verification key.
    void setEmbedded(bool on);
    // Points the signing setting at `file` (empty clears it).
    static void setSigningKeyFile(const QString &file);

private:
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir m_dir;
    QString m_rcc;
    bool m_ready = false;
    QString m_error;
};

// Tests of one suite share one key pair, which signs for each of them.
class FirmwareKeyTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { key = new FirmwareTestKey; }
    static void TearDownTestSuite();
    void SetUp() override;

    static FirmwareTestKey *key;
};
