#include "FirmwareTestKey.h"

#include <online/maintenance/FirmwarePkgBuilder.h>

#include <QFile>
#include <QProcess>
#include <QResource>
#include <QSettings>

FirmwareTestKey::FirmwareTestKey()
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    m_rcc = m_dir.filePath(QStringLiteral("key.rcc"));
    QFile qrc(m_dir.filePath(QStringLiteral("key.qrc")));
    m_ready = run(QStringLiteral("openssl"), {QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("EC"),
                                              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256"),
                                              QStringLiteral("-out"), privateKeyFile()})
              && run(QStringLiteral("openssl"), {QStringLiteral("pkey"), QStringLiteral("-in"), privateKeyFile(),
                                                 QStringLiteral("-pubout"), QStringLiteral("-out"), publicKeyFile()})
              && qrc.open(QIODevice::WriteOnly)
              && qrc.write("<RCC><qresource prefix=\"/ambrel/firmware\"><file>firmware_public.pem</file></qresource></RCC>")
              && (qrc.close(), run(QStringLiteral(QUORVANTIS_RCC_PROGRAM),
                                   {QStringLiteral("-binary"), qrc.fileName(), QStringLiteral("-o"), m_rcc}))
              && QResource::registerResource(m_rcc);
    if (m_ready)
        setSigningKeyFile(privateKeyFile());
}

FirmwareTestKey::~FirmwareTestKey()
{
    QResource::unregisterResource(m_rcc);
    setSigningKeyFile(QString());
}

QByteArray FirmwareTestKey::packageScript(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  QStringList{QStringLiteral(QUORVANTIS_TEST_DATA_DIR "/fw_package.py")} + arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError();
    return process.readAllStandardOutput().trimmed();
}

void FirmwareTestKey::setEmbedded(bool on)
{
    if (on)
        QResource::registerResource(m_rcc);
    else
        QResource::unregisterResource(m_rcc);
}

QByteArray FirmwareTestKey::publicKeyPem() const
{
    QFile file(publicKeyFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void FirmwareTestKey::setSigningKeyFile(const QString &file)
{
    QSettings settings;
    if (file.isEmpty())
        settings.remove(FirmwarePkgBuilder::signingKeySetting());
    else
        settings.setValue(FirmwarePkgBuilder::signingKeySetting(), file);
}

bool FirmwareTestKey::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = program + QLatin1String(": ") + QString::fromLocal8Bit(process.readAllStandardError())
                  + process.errorString();
        return false;
    }
    return true;
}

FirmwareTestKey *FirmwareKeyTest::key = nullptr;

void FirmwareKeyTest::TearDownTestSuite()
{
    delete key;
    key = nullptr;
}

void FirmwareKeyTest::SetUp()
{
    ASSERT_TRUE(key->ready()) << key->error().toStdString();
    FirmwareTestKey::setSigningKeyFile(key->privateKeyFile());
}
