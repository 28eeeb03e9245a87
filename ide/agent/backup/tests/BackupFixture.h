#pragma once

#include <agent/tools/tests/ProjectToolsFixture.h>

#include <agent/session/AgentSession.h>
#include <project/ProjectTree.h>

#include <QJsonObject>
#include <QString>

#include <memory>

// The project tools' project shown in a project tree, with a chat session
// whose user turns each take a snapshot into the folder "backups".
class BackupFixture : public ProjectToolsFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Snapshot "backups/<id>.prj.data" and a user turn that names it.
    QString snapshot(const QString &id);
    // Motor's text, which its editor and so its files hold.
    void setMotor(const QString &text);
    QString motorProgram() const;

    std::unique_ptr<ProjectTree> tree;
    AgentSession session;
};

// A JSON file as python's json reads it, printed back as compact JSON.
QJsonObject readJsonWithPython(const QString &path);
