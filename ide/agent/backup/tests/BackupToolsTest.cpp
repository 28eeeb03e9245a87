/*
 * Calls the ReadBackup and RestoreProjectBackup tools on snapshots of a test project and checks
 * which backup they choose, how long text is cut and when a restore may change the project. The
 * tests set Motor's text, take a snapshot as a user turn and call a tool by name with JSON
 * arguments. A restore asks through modal boxes, which a helper clicks while the call is still
 * running. Motor's program afterwards shows whether the project was touched.
 */
#include <agent/backup/SessionSnapshot.h>
#include <agent/backup/tests/BackupFixture.h>

#include <frames/tests/ModalAnswerer.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QAbstractButton>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

class BackupTools : public BackupFixture
{
protected:
    QString program() { return motorProgram(); }
    // Runs the call while the user answers each question in turn; the texts asked are kept.
    QJsonObject answering(const QList<bool> &answers, const QString &tool, const QJsonObject &arguments)
    {
        asked.clear();
        int next = 0;
        ModalAnswerer answerer([&](QWidget *modal) {
            auto *box = qobject_cast<ModernMessageBox *>(modal);
            // Another kind of modal is closed without using up an answer; left open, it would keep
            // the call from returning.
            if (!box) {
                modal->close();
                return;
            }
            // Questions beyond the list get No, so an unexpected one is not agreed to: {true}
            // answers Yes, then No.
            const bool yes = answers.value(next++, false);
            for (QAbstractButton *button : box->findChildren<QAbstractButton *>())
                if (button->text().remove('&') == (yes ? "Yes" : "No"))
                    button->click();
        });
        const QJsonObject answer = call(tool, arguments);
        // Copied out because the answerer ends with this call; the tests then check how many
        // questions came and what they said.
        asked = answerer.texts;
        return answer;
    }

    QStringList asked;
};

TEST_F(BackupTools, TheBackupIsPickedByIdThenByTurn)
{
    setMotor("first");
    snapshot("b1");
    setMotor("second");
    snapshot("b2");
    // A session file edited to name an archive outside the chat's own folder: that archive is never read.
    const QString outside = temp.filePath("outside.prj.data");
    ASSERT_TRUE(snapshotToArchive(project.get(), outside));
    session.appendUserMessage("turn b3", {{"user_backup_id", "b3"}, {"project_backup", QJsonObject{{"path", outside}}}});
    // Turn 7 is none of the three user messages appended above, so it can be resolved only through
    // its key "b1".
    context->agentState = QJsonObject{{"user_requests", QJsonArray{QJsonObject{{"turn", 7}, {"key", "b1"}}}}};
    struct Case
    {
        const char *name;
        QJsonObject arguments;
        QString content;
        QString error;
    };
    const QList<Case> cases{
        {"the id wins over the turn", {{"user_backup_id", "b1"}, {"user_turn", 2}}, "first", ""},
        {"an id that matches nothing wins too", {{"user_backup_id", "b9"}, {"user_turn", 2}}, "", "backup_not_found"},
        {"the turn of a user message", {{"user_turn", 2}}, "second", ""},
        {"a turn only in user_requests uses its key", {{"user_turn", 7}}, "first", ""},
        {"an archive outside the chat's folder", {{"user_backup_id", "b3"}}, "", "backup_not_found"},
        {"a turn that is not an integer counts as absent", {{"user_turn", 1.5}}, "", "missing_required_params"},
        {"turn 0 and an empty id name user_backup_id", {{"user_turn", 0}, {"user_backup_id", " "}}, "",
         "missing_required_params"},
    };
    for (const Case &c : cases) {
        QJsonObject arguments = c.arguments;
        arguments.insert("path", "PLC_0/FB/Motor");
        const QJsonObject answer = call("ReadBackup", arguments);
        // A missing key reads as an empty string, so each case checks both sides: a success must
        // carry no error and a failure no content.
        EXPECT_EQ(answer.value("content").toString(), c.content) << c.name;
        EXPECT_EQ(answer.value("error").toString(), c.error) << c.name << compactJson(answer).toStdString();
    }
    EXPECT_TRUE(call("ReadBackup", {{"path", "PLC_0/FB/Motor"}, {"user_turn", 0}})
                    .value("message").toString().contains("user_backup_id"));
    EXPECT_TRUE(call("RestoreProjectBackup", {{"user_turn", 0}}).value("message").toString().contains("user_backup_id"));
    EXPECT_EQ(call("RestoreProjectBackup", {{"user_backup_id", "b3"}}).value("error").toString(), "backup_not_found");
    // The refused restores left the project alone: Motor still holds the text set last.
    EXPECT_EQ(motorProgram(), "second");
}

TEST_F(BackupTools, ANumericTextTurnMatchesAndLongTextIsCut)
{
    setMotor(QString(60000, 'a'));
    snapshot("b1");
    // The turn is stored as the text "3" but asked for as the number 3. The session has a single
    // user message, so the match must come from this list.
    context->agentState = QJsonObject{{"user_requests", QJsonArray{QJsonObject{{"turn", "3"}, {"key", "b1"}}}}};
    const QJsonObject answer = call("ReadBackup", {{"path", "PLC_0/FB/Motor"}, {"user_turn", 3}});
    // Of the 60000 characters stored, 50000 come back, together with the truncated flag.
    EXPECT_EQ(answer.value("content").toString().size(), 50000) << compactJson(answer).left(300).toStdString();
    EXPECT_TRUE(answer.value("truncated").toBool());
    const QJsonObject valve = call("ReadBackup", {{"path", "PLC_0/FB/Valve"}, {"user_backup_id", "b1"}});
    // The default of true makes this fail when the key is absent, so an uncut text must say false
    // explicitly.
    EXPECT_FALSE(valve.value("truncated").toBool(true));
}

TEST_F(BackupTools, TheUserDecidesEveryRestoreTheModelAsksFor)
{
    setMotor("before");
    const QString archive = snapshot("b1");
    setMotor("after");

    // No: nothing changes, whatever the model put into its arguments.
    const QJsonObject declined = answering({false}, "RestoreProjectBackup",
                                           {{"user_backup_id", "b1"}, {"confirm", true}, {"token", "yes"}});
    EXPECT_EQ(declined.value("error").toString(), "restore_declined");
    // One question was asked although the arguments already held "confirm" and "token": they do
    // not stand in for the user's answer.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.value(0).contains("turn 1")) << qPrintable(asked.value(0));
    EXPECT_EQ(program(), "after");

    // A backup of another folder asks once more; No cancels, Yes restores.
    QJsonObject paths = QJsonDocument::fromJson([&] {
        QFile file(treePathsFilePath(archive));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }()).object();
    paths.insert("project_fold", "/elsewhere/Plant");
    {
        QFile file(treePathsFilePath(archive));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(paths).toJson());
    }
    // Yes to the restore itself, then No to the question about the other folder, which must leave
    // "after" in place.
    const QJsonObject canceled = answering({true, false}, "RestoreProjectBackup", {{"user_backup_id", "b1"}});
    EXPECT_EQ(canceled.value("error").toString(), "project_mismatch");
    EXPECT_EQ(canceled.value("message").toString(),
              "Restore canceled because the current project does not match the backup project.");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_TRUE(asked.at(1).contains("Backup: /elsewhere/Plant")) << qPrintable(asked.at(1));
    EXPECT_EQ(program(), "after");
    // A write is noted first, so that the turnChanged() check after the restore shows the note is
    // gone, not that there never was one.
    context->noteWritten("PLC_0/FB/Motor");
    const QJsonObject restored = answering({true, true}, "RestoreProjectBackup", {{"user_backup_id", "b1"}});
    EXPECT_TRUE(restored.value("ok").toBool()) << compactJson(restored).toStdString();
    EXPECT_EQ(restored.value("scope").toString(), "whole_project");
    EXPECT_EQ(program(), "before");
    EXPECT_FALSE(context->turnChanged());

    // An archive that exists but cannot be restored answers the restore's own failure with its reason.
    QFile broken(archive);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("REVERIVAR1");
    broken.close();
    // The changed folder name goes with this file. Only one Yes is supplied, so a further question
    // would be answered No.
    QFile::remove(treePathsFilePath(archive));
    const QJsonObject failed = answering({true}, "RestoreProjectBackup", {{"user_backup_id", "b1"}});
    EXPECT_EQ(failed.value("error").toString(), "restore_failed");
    EXPECT_EQ(failed.value("message").toString(), "The backup holds no readable project file; the project is unchanged.");
}
