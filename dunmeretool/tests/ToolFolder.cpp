/*
 * Copies the installation's plug-in data into a temporary folder and points the tool at that copy,
 * so a test can overwrite or delete data files while the source tree stays as it was.
 */
#include "ToolFolder.h"

#include <dunmeretool/model/ToolSettings.h>
#include <dunmeretool/shell/ToolState.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

ToolFolder::ToolFolder()
{
    const QString source = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/plugins/Tessor_Data");
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = dir.path() + QLatin1Char('/') + QDir(source).relativeFilePath(from);
        // QFile::copy makes no folders, so the target's own folder must exist before the copy.
        QDir().mkpath(QFileInfo(to).path());
        QFile::copy(from, to);
    }
    setToolBaseDir(path());
    // Each test starts as a user who has set nothing yet (the file lies in the test program's own configuration folder).
    QFile::remove(toolUserSettingsFile());
}

// The body runs before dir is destroyed, so the tool is off the folder by the time it is deleted.
ToolFolder::~ToolFolder() { setToolBaseDir(QString()); }

QString ToolFolder::path() const { return dir.path() + QLatin1Char('/'); }

QString ToolFolder::file(const QString &relative) const { return dir.path() + QLatin1Char('/') + relative; }

void ToolFolder::write(const QString &relative, const QByteArray &bytes) const
{
    QDir().mkpath(QFileInfo(file(relative)).path());
    QFile out(file(relative));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
}

void ToolFolder::remove(const QString &relative) const { QFile::remove(file(relative)); }
