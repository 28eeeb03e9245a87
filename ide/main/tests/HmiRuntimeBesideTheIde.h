#pragma once

#include <online/link/SimProcessManager.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

// While it lives, the HMI's runtime is started from beside the IDE, its files in the given folder and its
// screens drawn on no display; the environment it changed is put back after.
class HmiRuntimeBesideTheIde
{
public:
    explicit HmiRuntimeBesideTheIde(const QString &folder)
    {
        SimProcessManager::instance()->setProgramDir(QString());
        const QString runtimeFolder = QDir(folder).filePath(QStringLiteral("run"));
        made = QDir().mkpath(runtimeFolder)
               && QFile::setPermissions(runtimeFolder,
                                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const QList<QPair<const char *, QString>> environment{
            {"XDG_RUNTIME_DIR", runtimeFolder},
            {"HMI_LOG", QDir(folder).filePath(QStringLiteral("cosim.log"))},
            {"QT_QUICK_BACKEND", QStringLiteral("software")},
            {"QT_QPA_PLATFORM", QStringLiteral("offscreen")}};
        for (const auto &entry : environment) {
            m_saved.append({entry.first, qgetenv(entry.first)});
            qputenv(entry.first, entry.second.toLocal8Bit());
        }
    }
    ~HmiRuntimeBesideTheIde()
    {
        for (const auto &entry : m_saved)
            qputenv(entry.first, entry.second);
    }
    HmiRuntimeBesideTheIde(const HmiRuntimeBesideTheIde &) = delete;
    HmiRuntimeBesideTheIde &operator=(const HmiRuntimeBesideTheIde &) = delete;

    bool made = false;  // the runtime's folder, owner-only

private:
    QList<QPair<const char *, QByteArray>> m_saved;
};
