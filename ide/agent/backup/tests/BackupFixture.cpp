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
    QDir().mkpath(temp.filePath(QStringLiteral("backups")));
}

void BackupFixture::TearDown()
{
    context->agentSession = nullptr;
    tree.reset();
    ProjectToolsFixture::TearDown();
}

QString BackupFixture::snapshot(const QString &id)
{
    const QString archive = temp.filePath(QStringLiteral("backups/") + id + QStringLiteral(".prj.data"));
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

QJsonObject readJsonWithPython(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))"), path});
    python.waitForFinished(20000);
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}
