#include "ProjectMag.h"

#include "HmiDevice.h"
#include "PLC_Project.h"
#include "PasswordDialogs.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString withoutSlash(QString folder)
{
    while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1)
        folder.chop(1);
    return folder;
}

} // namespace

QString ProjectMag::publishInfoJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("author"), author);
    object.insert(QStringLiteral("publish"), publish);
    if (date.isValid())
        object.insert(QStringLiteral("date"), date.toString(Qt::ISODate));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void ProjectMag::setPublishInfoJson(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject object = doc.object();
    author = object.value(QStringLiteral("author")).toString();
    publish = object.value(QStringLiteral("publish")).toString();
    const QString dateText = object.value(QStringLiteral("date")).toString();
    const QDate parsed = QDate::fromString(dateText, Qt::ISODate);
    if (!dateText.isEmpty() && parsed.isValid())
        date = parsed;
}

bool ProjectMag::openProject(const QString &projectFolder)
{
    const QString target = withSlash(projectFolder);
    QTemporaryDir temporary;
    const QString temporaryPath = temporary.isValid() ? temporary.path() + QLatin1Char('/') : QString();
    const bool opened = openProjectFolder(target, temporaryPath);
    folder = target;
    return opened;
}

bool ProjectMag::openProjectFolder(const QString &projectFolder, const QString &temporaryPath)
{
    const QString archive = projectFolder + QStringLiteral("prj.data");
    if (!QFileInfo::exists(archive)) {
        folder = projectFolder;
        return openProjectFile(projectFolder + QStringLiteral("PRJ/Project.xml"));
    }
    if (temporaryPath.isEmpty())
        return false;
    author.clear();
    publish.clear();
    date = QDate();
    QString meta;
    if (readArchiveMeta(archive, &meta))
        setPublishInfoJson(meta);
    setFolder(temporaryPath);
    for (;;) {
        QApplication::restoreOverrideCursor();
        unEncryptDlg dialog;
        dialog.setMetaInfo(author, publish, date);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        password = dialog.password();
        if (extractAndClean(archive, temporaryPath, password))
            break;
        ModernMessageBox::warning(nullptr, tr("Error"), tr("Please input correct\u200C password"), QMessageBox::Ok);
    }
    return openProjectFile(temporaryPath + QStringLiteral("PRJ/Project.xml"));
}

QStringList ProjectMag::ownEntryNames() const
{
    QStringList names{QStringLiteral("PRJ"), QStringLiteral("structType"), QStringLiteral("enumType"),
                      QStringLiteral("GLOBAL"), QStringLiteral("prj.data")};
    for (PLC_Project *plc : plcs) {
        if (!plc->name.isEmpty())
            names.append(plc->name);
    }
    for (HmiDevice *device : hmiDevices) {
        if (!device->name.isEmpty())
            names.append(device->name);
    }
    names.removeDuplicates();
    return names;
}

// Moves the project's own entries aside, the staged ones in, and drops the
// old ones only when every move succeeded; otherwise everything goes back.
bool ProjectMag::swapInSavedProject(const QString &staging)
{
    const QString target = withoutSlash(folder);
    QTemporaryDir aside(target + QStringLiteral("/.qv-previous-XXXXXX"));
    if (!aside.isValid())
        return false;
    QStringList movedAside;
    QStringList movedIn;
    auto rollBack = [&] {
        for (const QString &name : movedIn)
            QDir().rename(target + QLatin1Char('/') + name, staging + QLatin1Char('/') + name);
        for (const QString &name : movedAside)
            QDir().rename(aside.path() + QLatin1Char('/') + name, target + QLatin1Char('/') + name);
        return false;
    };
    const QStringList staged = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // A staged entry also replaces a folder left by a device the project no longer has.
    QStringList replaced = ownEntryNames() + staged;
    replaced.removeDuplicates();
    for (const QString &name : qAsConst(replaced)) {
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            continue;
        const QFileInfo entry(target + QLatin1Char('/') + name);
        if (!entry.exists() && !entry.isSymLink())
            continue;
        if (!QDir().rename(entry.filePath(), aside.path() + QLatin1Char('/') + name))
            return rollBack();
        movedAside.append(name);
    }
    for (const QString &name : staged) {
        if (!QDir().rename(staging + QLatin1Char('/') + name, target + QLatin1Char('/') + name))
            return rollBack();
        movedIn.append(name);
    }
    return true;
}

bool ProjectMag::saveProject()
{
    const QString target = withoutSlash(folder);
    if (!QDir().mkpath(target)) {
        ModernMessageBox::warning(nullptr, tr("Save Project"), tr("Can't create the project folder: %1").arg(target));
        return false;
    }
    // The whole project is written beside the old one first; the old one is
    // replaced only when the new one is complete.
    QTemporaryDir staging(target + QStringLiteral("/.qv-saving-XXXXXX"));
    bool ok = staging.isValid();
    if (ok && password.isEmpty()) {
        ok = saveProjectFile(staging.path() + QLatin1Char('/'));
    } else if (ok) {
        QTemporaryDir plain;
        ok = plain.isValid() && saveProjectFile(plain.path() + QLatin1Char('/'));
        if (ok && !compressDirectory(plain.path(), staging.path() + QStringLiteral("/prj.data"), password,
                                     publishInfoJson())) {
            qWarning().noquote() << "saveProjectToFold compressDirectory failed:" << target + QStringLiteral("/prj.data");
            ok = false;
        }
    }
    if (ok)
        ok = swapInSavedProject(staging.path());
    if (!ok)
        ModernMessageBox::warning(nullptr, tr("Save Project"),
                                  tr("The project could not be saved. The project folder keeps its previous content."));
    return ok;
}

bool ProjectMag::exportArchive(const QString &target)
{
    if (target.isEmpty())
        return false;
    QTemporaryDir temporary;
    if (!temporary.isValid() || !saveProjectFile(temporary.path() + QLatin1Char('/')))
        return false;
    return compressDirectory(temporary.path(), target, password, publishInfoJson());
}
