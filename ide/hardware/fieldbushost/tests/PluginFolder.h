#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// An application folder laid out as the installation does: the test
// libraries, under the file names given, in plugins/Fieldbusplugins.
class PluginFolder
{
public:
    using Entry = std::pair<QString, QString>; // built library, file name in the folder

    explicit PluginFolder(const std::vector<Entry> &entries)
    {
        QDir().mkpath(folder());
        QFile::setPermissions(m_root.path() + "/plugins", ownerOnly());
        QFile::setPermissions(folder(), ownerOnly());
        for (const Entry &entry : entries) {
            const QString target = folder() + "/" + entry.second;
            m_copied &= QFile::copy(QStringLiteral(FIELDBUS_TEST_LIBS "/lib%1.so").arg(entry.first), target)
                        && QFile::setPermissions(target, ownerOnly());
        }
    }
    bool ok() const { return m_root.isValid() && m_copied; }
    QString applicationFolder() const { return m_root.path(); }
    QString folder() const { return m_root.path() + "/plugins/Fieldbusplugins"; }
    QString path(const QString &fileName) const { return folder() + "/" + fileName; }

    static QFileDevice::Permissions ownerOnly()
    {
        return QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    }

private:
    QTemporaryDir m_root;
    bool m_copied = true;
};
