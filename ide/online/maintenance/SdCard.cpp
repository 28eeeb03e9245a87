#include "SdCard.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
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
    QFile file(QFileInfo(root).absoluteFilePath() + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return WriteResult::OpenFailed;
    const qint64 written = file.write(data);
    file.close();
    return written == data.size() && file.error() == QFileDevice::NoError ? WriteResult::Written
                                                                            : WriteResult::Incomplete;
}

} // namespace SdCard
