/*
 * Points HOME and the XDG variables of this process at a fresh folder that lasts as long as the
 * returned object.
 */
#include "PrivateUserFolders.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

std::unique_ptr<QTemporaryDir> privateUserFolders(const QString &homes)
{
    if (!qEnvironmentVariableIsEmpty("QUORVANTIS_TEST_HOME"))
        return nullptr;
    // QTemporaryDir creates only the last folder of its path, so the parent has to exist first.
    QDir().mkpath(homes);
    auto home = std::make_unique<QTemporaryDir>(homes + QStringLiteral("/home-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QString root = home->path();
    const struct
    {
        const char *variable;
        const char *folder;
    } folders[] = {{"XDG_CONFIG_HOME", ".config"},
                   {"XDG_DATA_HOME", ".local/share"},
                   {"XDG_STATE_HOME", ".local/state"},
                   {"XDG_CACHE_HOME", ".cache"},
                   {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &f : folders) {
        const QString path = root + QLatin1Char('/') + QLatin1String(f.folder);
        QDir().mkpath(path);
        qputenv(f.variable, QFile::encodeName(path));
    }
    // The XDG rules ask for a runtime folder that only its owner can enter.
    QFile::setPermissions(root + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(root));
    // Child processes inherit this mark and return early at the check on top.
    qputenv("QUORVANTIS_TEST_HOME", QFile::encodeName(root));
    return home;
}
