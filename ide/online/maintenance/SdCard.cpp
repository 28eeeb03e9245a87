#include "SdCard.h"

#include <foundation/files/FileBytes.h>

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace SdCard {
namespace {

constexpr int kToolTimeoutMs = 60000;

WriteResult writeThroughMtools(const QString &device, const QString &name, const QByteArray &data)
{
    const QString mcopy = QStandardPaths::findExecutable(QStringLiteral("mcopy"));
    QTemporaryFile staged;
    if (mcopy.isEmpty() || !staged.open())
        return WriteResult::OpenFailed;
    if (staged.write(data) != data.size() || !staged.flush())
        return WriteResult::Incomplete;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MTOOLS_SKIP_CHECK"), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    // Arguments are passed apart, so a device path is never read as an option or a command.
    process.start(mcopy, {QStringLiteral("-o"), QStringLiteral("-i"), device, QStringLiteral("--"), staged.fileName(),
                          QStringLiteral("::") + name});
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return WriteResult::OpenFailed;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? WriteResult::Written
                                                                                    : WriteResult::OpenFailed;
}

} // namespace

WriteResult writeRootFile(const QString &root, const QString &name, const QByteArray &data)
{
    if (!QFileInfo(root).isDir())
        return writeThroughMtools(root, name, data);
    // Written beside the old file and moved over it when complete: a card
    // pulled or full half-way keeps its previous file.
    QSaveFile file(QFileInfo(root).absoluteFilePath() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly))
        return WriteResult::OpenFailed;
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return WriteResult::Incomplete;
    }
    return commitSaveFile(file, data.size()) ? WriteResult::Written : WriteResult::Incomplete;
}

} // namespace SdCard
