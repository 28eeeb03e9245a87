// The HMI simulation: the validation gate, a local palisade on the transfer
// port and the download into it.
#include "HmiManagerFrame.h"

#include "DetachedRuntimeWatch.h"

#include <foundation/widgets/WorkerWait.h>
#include <tavrel/model/HmiScreenWrite.h>

#include <foundation/widgets/ModernMessageBox.h>
#include <online/transfer/DownDialog.h>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QThread>
#include <QtConcurrent>

#include <utility>

namespace {

// With the default step of 100 ms, 150 steps give the runtime at least 15 seconds to open its
// port. The number is also the range of the progress bar.
constexpr int kWaitSteps = 150;
// Limits on the lines in a message box, so that a project with hundreds of findings still gives a
// box that fits the screen. The full number is named in the text in both cases.
constexpr int kListedErrors = 12;
constexpr int kListedWarnings = 20;

// Returns a reference to a static local, so the setter and runtimeProgram share one value for the
// whole process, whichever frame sets it. An empty text means that no folder is set.
QString &applicationFolderOverride()
{
    static QString folder;
    return folder;
}

int &waitStepMs()
{
    static int ms = 100;
    return ms;
}

} // namespace

void HmiManagerFrame::setRuntimeFolder(const QString &folder)
{
    applicationFolderOverride() = folder;
}

// Zero or a negative value brings back the default of 100 ms; a negative one would otherwise turn
// into a huge unsigned sleep.
void HmiManagerFrame::setRuntimeWaitStep(int ms)
{
    waitStepMs() = ms > 0 ? ms : 100;
}

// A folder given to setRuntimeFolder wins over the folder of the running application. The file's
// existence is not checked here but in ensureLocalRuntime.
QString HmiManagerFrame::runtimeProgram()
{
    const QString folder =
        applicationFolderOverride().isEmpty() ? QCoreApplication::applicationDirPath() : applicationFolderOverride();
    return QDir(folder).filePath(QStringLiteral("palisade"));
}

HmiManagerFrame::ProjectFindings HmiManagerFrame::projectFindingsWithWindowDrawn()
{
    // Every screen written out as text and the whole project reviewed grow with the project: not on the window's
    // thread.
    const QFuture<ProjectFindings> found =
        QtConcurrent::run([copy = store, vars = bindableVarNames(), types = catalog.types()] {
            return ProjectFindings{packBoundFindingsOf(copy), copy.validateWarnings(vars, types)};
        });
    return waitWithWindowDrawn(found, tr("HMI Simulation"), tr("Checking the project's screens…"));
}

// True means blocked. Every bounds finding blocks, and so does every warning except those
// hmiIsAiWriteSoftWarning recognises. validateProjectTriggered lists those soft ones too, so a
// project can show issues there and still be simulated.
bool HmiManagerFrame::simulationContractBlocks(QString *error)
{
    const ProjectFindings found = projectFindingsWithWindowDrawn();
    QStringList errors = found.bounds;
    for (const QString &warning : found.warnings) {
        if (!hmiIsAiWriteSoftWarning(warning))
            errors.append(warning);
    }
    if (errors.isEmpty())
        return false;
    if (error) {
        // With 15 errors the first 12 are listed, followed by "… and 3 more.", while the headline
        // still counts 15.
        QString listed = QStringList(errors.mid(0, kListedErrors)).join(QLatin1Char('\n'));
        if (errors.size() > kListedErrors)
            listed += QLatin1Char('\n') + tr("… and %1 more.").arg(errors.size() - kListedErrors);
        *error = tr("HMI simulation blocked by project validation (%1 error(s)):\n%2").arg(errors.size()).arg(listed);
    }
    return true;
}

void HmiManagerFrame::validateProjectTriggered()
{
    const ProjectFindings found = projectFindingsWithWindowDrawn();
    const QStringList warnings = found.bounds + found.warnings;
    if (warnings.isEmpty()) {
        ModernMessageBox::information(dialogParent(), QStringLiteral("HMI"), tr("Validation passed. No issues found."),
                                      QMessageBox::Ok);
        return;
    }
    ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"),
                              tr("Validation found %1 issue(s):\n%2")
                                  .arg(warnings.size())
                                  .arg(QStringList(warnings.mid(0, kListedWarnings)).join(QLatin1Char('\n'))),
                              QMessageBox::Ok);
}

// Returns true once something listens on the transfer port. If that is already so, no process is
// started and no dialog is shown, which lets a second simulation use the running one.
bool HmiManagerFrame::ensureLocalRuntime(QString *error)
{
    const int port = transferPort();
    if (isLocalPortListening(quint16(port)))
        return true;
    // Lets each failing path set the optional error text and return false in one statement.
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const QString program = runtimeProgram();
    if (!QFileInfo(program).isFile())
        return fail(tr("palisade was not found at %1. Place it next to the IDE executable.")
                        .arg(QDir::toNativeSeparators(program)));
    QProgressDialog progress(tr("Starting HMI simulation..."), tr("Cancel"), 0, kWaitSteps, dialogParent());
    progress.setWindowTitle(tr("HMI Simulation"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    progress.show();
    QCoreApplication::processEvents();

    QProcess process;
    process.setProgram(program);
    process.setArguments({QStringLiteral("--sim"), QStringLiteral("--transfer-port"), QString::number(port)});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The key is handed over in the environment and not among the arguments. Without a key the
    // variable is not added, and the child gets the plain system environment.
    const QByteArray key = transferKey();
    if (!key.isEmpty())
        environment.insert(QStringLiteral("HMI_TRANSFER_KEY"), QString::fromLatin1(key));
    process.setProcessEnvironment(environment);
    DetachedRuntimeWatch watch;
    // Attached before the start, since the watch has to be in place when the detached process
    // begins to report.
    watch.attach(&process);
    qint64 pid = 0;
    // Detached, so the runtime outlives the local QProcess object and keeps running after this
    // method returns. From here on it is known by its pid alone.
    if (!process.startDetached(&pid))
        return fail(tr("Failed to start palisade."));
    qDebug().noquote() << QStringLiteral("HMI simulation: palisade started, pid %1").arg(pid);

    progress.setLabelText(tr("Waiting for palisade on port %1...").arg(port));
    bool ended = false;
    for (int step = 1; step <= kWaitSteps && !ended; ++step) {
        if (progress.wasCanceled())
            return fail(tr("Starting HMI simulation was canceled."));
        progress.setValue(step);
        QThread::msleep(static_cast<unsigned long>(waitStepMs()));
        // The loop runs on the window's thread, so a click on Cancel arrives only when events are
        // processed here; wasCanceled sees it at the start of the next step.
        QCoreApplication::processEvents();
        // The port is tested before the process: a step in which the port is open counts as
        // success without asking whether the pid still exists.
        if (isLocalPortListening(quint16(port))) {
            progress.setValue(kWaitSteps);
            return true;
        }
        ended = DetachedRuntimeWatch::hasEnded(pid);
    }
    // The two texts of the watch belong to different ends: the reason is used if the process has
    // ended, the concern if it still runs but the time is up. Without either, the plain message
    // about the port remains.
    const QString reason = ended ? watch.lastReason() : QString();
    if (!reason.isEmpty())
        return fail(tr("The HMI simulation's runtime stopped: %1").arg(reason));
    const QString concern = ended ? QString() : watch.lastConcern();
    if (!concern.isEmpty())
        return fail(tr("palisade started but the transfer port %1 is not ready: %2").arg(port).arg(concern));
    return fail(tr("palisade started but the transfer port %1 is not ready.").arg(port));
}

// Runs the normal download dialog against this machine and the same port that ensureLocalRuntime
// waited for. The outcome is read from the dialog's own state after exec, not from its return
// code, and the error text is set on failure only.
bool HmiManagerFrame::downloadToLocalSimulation(bool startAtOnce, bool closeWhenDone, QString *error)
{
    DownDialog dialog(static_cast<Framebase *>(this), dialogParent());
    dialog.setWindowTitle(tr("HMI Simulation"));
    dialog.setAskStartAfterDownload(false);
    dialog.setDownloadHost(QStringLiteral("127.0.0.1"));
    dialog.setPackTransferPort(transferPort());
    dialog.setAutoStart(startAtOnce);
    dialog.setAutoClose(closeWhenDone);
    dialog.exec();
    if (dialog.finishedWithoutFailure())
        return true;
    if (error) {
        const QString reason = dialog.failureMessage();
        *error = reason.isEmpty() ? tr("HMI download to local simulation failed.")
                                  : tr("HMI download to local simulation failed: %1").arg(reason);
    }
    return false;
}

bool HmiManagerFrame::startLocalSimulation(QString *error)
{
    // The steps below show dialogs and process events, so a gallery refresh could be asked for in
    // between. The counter marks that time and allows nested holds.
    ++galleryHolds;
    // The steps run in this order and stop at the first failure: a project with errors starts no
    // process, and nothing is downloaded until the port listens. The failing step has written the
    // error.
    const bool started = !simulationContractBlocks(error) && ensureLocalRuntime(error)
                         && downloadToLocalSimulation(true, true, error);
    // Only the last hold to end looks at the flag. exchange reads and clears it in one go, so
    // several requests made during the hold lead to one start of the timer.
    if (--galleryHolds == 0 && std::exchange(galleryAskedWhileHeld, false))
        galleryRefreshTimer->start();
    return started;
}

void HmiManagerFrame::simulateHmiTriggered()
{
    QString error;
    // A failure without a text ends silently, as an empty warning box would tell the user nothing.
    if (startLocalSimulation(&error) || error.isEmpty())
        return;
    ModernMessageBox::warning(dialogParent(), QStringLiteral("HMI"), error, QMessageBox::Ok);
}
