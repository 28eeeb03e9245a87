// The main window's project packages: export of the open project and import into a new folder.
#include "MainWindow.h"

#include "ProjectBackups.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/widgets/ModernMessageBox.h>
#include <project/PasswordDialogs.h>
#include <project/ProjectInventory.h>
#include <project/ProjectMag.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProgressDialog>

namespace {

const char *const kPackageFilter = QT_TRANSLATE_NOOP("MainWindow", "Project Package (*.QvProjzip)");
const QString kPackageExtension = QStringLiteral(".QvProjzip");
constexpr int kProgressSteps = 1000;
constexpr qint64 kProgressShownFrom = 4ll * 1024 * 1024;
constexpr int kProgressShownFromEntries = 1000;

struct PublishInfo
{
    QString author;
    QString publisher;
    QDate date;
};

PublishInfo packagePublishInfo(const QString &package)
{
    PublishInfo info;
    QString meta;
    if (!readArchiveMeta(package, &meta) || meta.trimmed().isEmpty())
        return info;
    const QJsonDocument doc = QJsonDocument::fromJson(meta.toUtf8());
    if (!doc.isObject())
        return info;
    const QJsonObject object = doc.object();
    info.author = object.value(QStringLiteral("author")).toString();
    info.publisher = object.value(QStringLiteral("publish")).toString();
    info.date = QDate::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate);
    return info;
}

bool holdsAnything(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    return !info.isDir()
        || !QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty();
}

} // namespace

void MainWindow::on_actionExportProjectPackage_triggered()
{
    if (!project())
        return;
    QString proposed = stripPackageExtension(QDir(project()->folder).dirName());
    if (proposed.isEmpty())
        proposed = QStringLiteral("project");
    const QString chosen =
        QFileDialog::getSaveFileName(this, tr("Export Project Package"), proposed, tr(kPackageFilter));
    if (chosen.isEmpty())
        return;
    const QString target = stripPackageExtension(chosen) + kPackageExtension;
    // The package is written and packed on a worker while the window answers; the entry waits for it.
    QAction *entry = qobject_cast<QAction *>(sender());
    if (entry)
        entry->setEnabled(false);
    auto *watcher = new QFutureWatcher<ProjectMag::ExportOutcome>(this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, target, entry = QPointer<QAction>(entry)] {
        QApplication::restoreOverrideCursor();
        if (entry)
            entry->setEnabled(true);
        const ProjectMag::ExportOutcome outcome = watcher->result();
        watcher->deleteLater();
        if (!outcome.exported)
            ModernMessageBox::warning(this, tr("Error"),
                                      outcome.failure.isEmpty() ? tr("Failed to export the project package.")
                                                                : tr("Failed to export the project package: %1").arg(outcome.failure));
        else if (!outcome.leftOut.isEmpty())
            ModernMessageBox::warning(this, tr("Export Project Package"),
                                      tr("The project package was exported:\n%1\nThese files of the project folder "
                                         "could not go into it:\n%2")
                                          .arg(target, outcome.leftOut.join(QLatin1Char('\n'))));
        else
            ModernMessageBox::information(this, tr("Information"),
                                          tr("Project package exported successfully:\n%1").arg(target));
    });
    watcher->setFuture(project()->exportArchiveInBackground(target));
}

void MainWindow::on_actionImportProjectPackage_triggered()
{
    const QString package =
        QFileDialog::getOpenFileName(this, tr("Import Project Package"), QString(), tr(kPackageFilter));
    if (package.isEmpty())
        return;
    if (!isArchiveContainerFile(package)) {
        ModernMessageBox::warning(this, tr("Error"), projectPackageErrorText(2));
        return;
    }
    const PublishInfo info = packagePublishInfo(package);
    const QFileInfo packageInfo(package);
    QString name = stripPackageExtension(packageInfo.fileName());
    if (name.isEmpty())
        name = QStringLiteral("imported_project");
    QString target = QDir(packageInfo.absolutePath()).filePath(name);

    const QMessageBox::StandardButton answer = ModernMessageBox::question(
        this, tr("Import Project Package"),
        tr("A project folder will be created automatically:\n%1\nImport here?\nChoose No to select a different "
           "parent folder.")
            .arg(QDir::toNativeSeparators(target)),
        QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::No) {
        const QString parent = QFileDialog::getExistingDirectory(
            this, tr("Select a parent folder. A project folder named \"%1\" will be created inside it.").arg(name),
            packageInfo.absolutePath(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (parent.isEmpty())
            return;
        target = QDir(parent).filePath(name);
    } else if (answer != QMessageBox::Yes && answer != QMessageBox::Ok) {
        return;
    }

    if (holdsAnything(target)) {
        ModernMessageBox::warning(this, tr("Warning"),
                                  tr("The folder already exists or is not empty. Cannot create the project."));
        return;
    }
    if (!QDir().mkpath(target)) {
        ModernMessageBox::warning(this, tr("Error"),
                                  tr("Failed to create the destination folder:\n%1").arg(QDir::toNativeSeparators(target)));
        return;
    }
    QString refusal;
    auto fail = [&](int code) {
        QDir(target).removeRecursively();
        const QString text = code == 6 ? tr("The project package was refused: %1").arg(refusal)
                                       : projectPackageErrorText(code);
        if (!text.isEmpty())
            ModernMessageBox::warning(this, tr("Error"), text);
    };
    // Shown only for a package that takes a moment to unpack; Cancel leaves nothing behind.
    QProgressDialog progressDialog(tr("Unpacking the project package..."), tr("Cancel"), 0, kProgressSteps, this);
    progressDialog.setWindowTitle(tr("Import Project Package"));
    progressDialog.setWindowModality(Qt::WindowModal);
    progressDialog.setMinimumDuration(0);
    progressDialog.setAutoReset(false);
    progressDialog.reset();
    const ExtractionProgress progress = [&progressDialog](const ExtractionStep &step) {
        if (step.bytes < kProgressShownFrom && step.entries < kProgressShownFromEntries)
            return true;
        // Many small entries take their time as a few large ones do: both shares count.
        const double entries = step.entries > 0 ? double(step.entriesDone) / step.entries : 1.0;
        const double bytes = step.bytes > 0 ? double(step.bytesDone) / step.bytes : 1.0;
        progressDialog.setValue(int((entries + bytes) / 2 * kProgressSteps));
        return !progressDialog.wasCanceled();
    };
    QStringList notWhole;
    const auto check = [&](const QString &password) {
        notWhole.clear();
        // A package comes from anywhere: its owners name accounts of another machine, never given here.
        const int result =
            checkProjectPackage(package, password, nullptr, target, progress, &refusal, &notWhole, false);
        progressDialog.reset();
        return result;
    };

    int code = check(QString());
    // A wrong password and a damaged payload look alike: both ask again until cancelled.
    bool asked = false;
    while (code == 3) {
        if (asked)
            ModernMessageBox::warning(this, tr("Error"), tr("Please input correct password"));
        asked = true;
        unEncryptDlg dialog(this);
        dialog.setMetaInfo(info.author, info.publisher, info.date);
        if (dialog.exec() != QDialog::Accepted) {
            fail(0);
            return;
        }
        code = check(dialog.password());
    }
    if (code != 0) {
        fail(code);
        return;
    }
    if (!notWhole.isEmpty())
        ModernMessageBox::warning(this, tr("Warning"), notWholeNotice(notWhole));
    const QStringList machinery = ProjectInventory::removeMachineryEntries(target);
    if (!machinery.isEmpty())
        ModernMessageBox::information(this, tr("Import Project Package"),
                                      tr("The package held these working files of the IDE from the folder it was made "
                                         "of, which are no part of the project; they were left out:\n%1")
                                          .arg(machinery.join(QLatin1Char('\n'))));
    // The unpacked folder stays when the user keeps the open project.
    openProject(target + QLatin1Char('/'));
}
