// The main window's Help menu (manuals, the update check, the About box) and its settings.
#include "MainWindow.h"

#include "BuildDetailsKeyFilter.h"
#include "ModuleVersion.h"
#include "OnlineUpdateCheck.h"

#include <agent/settings/AiSettingsLauncher.h>
#include <app/Global.h>
#include <app/LocalHelpLauncher.h>
#include <hardware/pluginhost/FieldbusPluginManager.h>
#include <app/SettingDlg.h>
#include <project/ProjectMag.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

namespace {

QString publishVersion()
{
    return QCoreApplication::applicationVersion().trimmed();
}

QString localVersionNumber()
{
    return resolveUpdateEndpoint(publishVersion(), QStringLiteral("https://local")).versionNumber;
}

} // namespace

void MainWindow::on_ActionHelp_triggered()
{
    LocalHelpLauncher::openSoftwareManual(this);
}

void MainWindow::on_ActionHardwareHelp_triggered()
{
    LocalHelpLauncher::openHardwareManual(this);
}

QString MainWindow::serverVersionDisplayText(const UpdateCheckResult &result)
{
    const QString application = QCoreApplication::applicationVersion().trimmed();
    const QString local = result.endpoint.versionNumber.trimmed();
    if (!local.isEmpty() && application.endsWith(local))
        return application.left(application.size() - local.size()) + result.serverVersion;
    return result.serverVersion;
}

void MainWindow::checkUpdateOnStartup()
{
    if (publishVersion().isEmpty() || !Global::instance()->params.value(QStringLiteral("PROMPT_UPDATE")).toBool())
        return;
    const UpdateCheckResult result = fetchUpdateInfo(publishVersion(), OnlineUpdate::endpoint(), 20000, false);
    if (!result.ok || compareVersions(localVersionNumber(), result.serverVersion) >= 0)
        return;
    QMessageBox box(this);
    box.setWindowTitle(tr("Online Update"));
    box.setIcon(QMessageBox::Information);
    box.setText(tr("A newer version is available.\n\nLocal: %1\nServer: %2")
                    .arg(QCoreApplication::applicationVersion(), serverVersionDisplayText(result)));
    box.setInformativeText(tr("Start the online updater now?\nThe IDE will quit so files can be updated.\nPlease "
                              "save your project first."));
    auto *dontRemind = new QCheckBox(tr("Don't remind again"), &box);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(dontRemind, grid->rowCount(), 0, 1, grid->columnCount());
    QPushButton *now = box.addButton(tr("Update Now"), QMessageBox::AcceptRole);
    box.addButton(tr("Later"), QMessageBox::RejectRole);
    box.setDefaultButton(now);
    box.exec();
    if (dontRemind->isChecked())
        (void)Global::instance()->params.setValue(QStringLiteral("PROMPT_UPDATE"), false);
    if (box.clickedButton() == now)
        startUpdater(tr("Online Update"));
}

void MainWindow::on_actionCheckUpdate_triggered()
{
    const UpdateCheckResult result = fetchUpdateInfo(publishVersion(), OnlineUpdate::endpoint(), 20000, true);
    if (!result.ok) {
        QMessageBox::warning(this, tr("Online Update"), result.error);
        return;
    }
    const QString local = QCoreApplication::applicationVersion();
    if (compareVersions(localVersionNumber(), result.serverVersion) < 0) {
        if (QMessageBox::question(this, tr("Online Update"),
                                  tr("A newer version is available.\n\nLocal: %1\nServer: %2\n\nStart the online "
                                     "updater now?\nThe IDE will quit so files can be updated.\nPlease save your "
                                     "project first.")
                                      .arg(local, serverVersionDisplayText(result)),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes)
            startUpdater(tr("Online Update"));
        return;
    }
    QMessageBox::information(this, tr("Online Update"),
                             tr("You are already up to date.\n\nLocal: %1\nServer: %2")
                                 .arg(local, serverVersionDisplayText(result)));
}

bool MainWindow::startUpdater(const QString &title)
{
    if (project())
        project()->saveProject();
    closeProject(false);
    // Only the installed maintenance program is ever started, never a downloaded one.
    const QString program = OnlineUpdate::maintenanceProgramPath();
    if (!QFileInfo::exists(program)) {
        QMessageBox::warning(this, title,
                             tr("Cannot find QuorvantisMaintenance.exe.\nOnline update requires an official "
                                "installer build."));
        return false;
    }
    QMessageBox::information(this, title,
                             tr("The updater has been started.\nQuorvantis will now quit so the update can "
                                "continue."));
    if (!QProcess::startDetached(program, OnlineUpdate::maintenanceArguments(), OnlineUpdate::programFolder())) {
        QMessageBox::warning(this, title, tr("Failed to start QuorvantisMaintenance:\n%1").arg(program));
        return false;
    }
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return true;
}

void MainWindow::on_actionAbout_triggered()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    const QString website = QStringLiteral("https://www.quorvantis.com");
    const QString about =
        tr("<p><b>%1</b></p><p>%2: %3<br/>%4: <a href=\"%5\">%5</a><br/>%6: %7<br/>%8: %9</p>")
            .arg(name.toHtmlEscaped(), tr("Company"), tr("Quorvantis Automation").toHtmlEscaped(), tr("Website"),
                 website, tr("Address"), tr("Industrial Park, Building 3").toHtmlEscaped(), tr("Publish Version"),
                 version.toHtmlEscaped());
    const QString details =
        buildDetailsText(version, QString::fromLatin1(ModuleGetVersion()),
                         aboutModuleLines(fieldbusModuleVersionLines(), loadedModuleSymbols()));
    QMessageBox box(this);
    box.setObjectName(QStringLiteral("AboutBox"));
    box.setWindowTitle(tr("About %1").arg(name));
    box.setTextFormat(Qt::RichText);
    box.setText(about);
    box.setIconPixmap(windowIcon().pixmap(64, 64));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    auto *filter = new BuildDetailsKeyFilter(&box, details);
    box.installEventFilter(filter);
    for (QWidget *child : box.findChildren<QWidget *>())
        child->installEventFilter(filter);
    box.exec();
}

void MainWindow::on_actionSetting_triggered()
{
    SettingDlg dialog(this);
    dialog.exec();
    if (project())
        m_session.applyBackupSettings();
}

void MainWindow::on_actionAISettings_triggered()
{
    showAiSettings(this);
}
