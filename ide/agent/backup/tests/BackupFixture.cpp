/*
 * Gives backup tests a project shown in a tree and a chat session stored in a temporary folder. A
 * snapshot writes the archive first and then the user message that ties its id to the path. The
 * session's id names the folder, so SetUp must have run before a snapshot is taken.
 */
#include "BackupFixture.h"

#include <agent/backup/SessionSnapshot.h>
#include <frames/tests/TestProgramEditor.h>
#include <project/ProjectTree.h>

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

void BackupFixture::SetUp()
{
    ProjectToolsFixture::SetUp();
    tree = std::make_unique<ProjectTree>(project.get());
    context->agentSession = &session;
    // The chat's own folder, where its turns' archives lie.
    session.setId(QStringLiteral("7d3f0c2e-1b4a-4e5f-9c8d-2a6b0e4f1c3d"));
    QDir().mkpath(temp.filePath(QStringLiteral("backups/") + session.id()));
    session.setStorageFile(temp.filePath(QStringLiteral("backups/") + session.id() + QStringLiteral("/session.json")));
}

void BackupFixture::TearDown()
{
    // The context lets go of the session, and the tree built on the project goes before the base
    // tears down.
    context->agentSession = nullptr;
    tree.reset();
    ProjectToolsFixture::TearDown();
}

QString BackupFixture::snapshot(const QString &id)
{
    const QString archive =
        temp.filePath(QStringLiteral("backups/") + session.id() + QLatin1Char('/') + id + QStringLiteral(".prj.data"));
    EXPECT_TRUE(snapshotToArchive(project.get(), archive));
    session.appendUserMessage(QStringLiteral("turn ") + id,
                              {{QStringLiteral("user_backup_id"), id},
                               {QStringLiteral("project_backup"), QJsonObject{{QStringLiteral("path"), archive}}}});
    return archive;
}

void BackupFixture::setMotor(const QString &text)
{
    motor->text = text;
    motor->storeInEditor();
}

QString BackupFixture::motorProgram() const
{
    return static_cast<TestProgramEditor *>(motor->editor())->program;
}

// A second JSON parser checks the file independently of Qt. Without python3, or if it fails to
// parse, the result is an empty object.
QJsonObject readJsonWithPython(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))"), path});
    python.waitForFinished(20000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
