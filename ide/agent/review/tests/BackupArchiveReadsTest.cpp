/*
 * Exercises the functions that read single items back out of a project backup: block files in the
 * archive, AI sidecar entries beside it and user variable tabs in the backed-up project file. The
 * tests that need a real archive set up the project through the fixture and then call takeBackup,
 * so every edit has to come before that call. Refusals are checked by their code, and by their
 * text where the wording matters.
 */
#include "ReviewFixture.h"

#include <agent/backup/reads/BackupArchiveReads.h>
#include <frames/BlockPassword.h>
#include <app/FolderArchive.h>
#include <frames/ProgramEditorFrame.h>
#include <project/PLC_Project.h>
#include <st/forms/StEditor.h>
#include <app/HorizontalTabWidget.h>
#include <variables/frames/Var_formForm.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// ASSERT_TRUE needs a function returning void and leaves only this helper, not the calling test.
// The file is closed on return, so the bytes can be read right afterwards.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Read
{
    bool ok = false;
    QString content;
    QString code;
    QString text;
};

// Starts from a fresh Read each time, so a code or content from an earlier call cannot satisfy a
// later check.
Read readEntry(const QString &archive, const QString &relative, const QString &password = QString())
{
    Read r;
    r.ok = readBackupArchiveEntry(archive, relative, password, &r.content, &r.code, &r.text);
    return r;
}

} // namespace

using BackupArchiveReads = ReviewFixture;

TEST_F(BackupArchiveReads, ABackedUpBlockFileIsFoundByItsRelativePathInAnySpelling)
{
    stBlock("Motor", "b := a + 1;");
    const QString archive = takeBackup();

    // The spellings differ in case, slash direction, a doubled slash and a leading slash, and all
    // have to reach the same entry.
    for (const QString &relative : {QStringLiteral("PLC_0/FB/Motor.st"), QStringLiteral("\\plc_0\\fb//MOTOR.st"),
                                    QStringLiteral("/PLC_0/FB/Motor.st")}) {
        const Read read = readEntry(archive, relative);
        ASSERT_TRUE(read.ok) << qPrintable(relative + ": " + read.text);
        EXPECT_TRUE(read.content.contains("b := a + 1;")) << qPrintable(read.content);
    }

    // The request has a doubled slash but the message is expected to name the cleaned path, which
    // shows that the cleaning happens before the lookup.
    const Read missing = readEntry(archive, "PLC_0//FB/Pump.st");
    EXPECT_EQ(missing.code, "backup_path_not_in_archive");
    EXPECT_TRUE(missing.text.contains("relative file PLC_0/FB/Pump.st")) << qPrintable(missing.text);

    EXPECT_EQ(readEntry(temp.filePath("gone.prj.data"), "PLC_0/FB/Motor.st").code, "backup_not_found");
    // A blank archive path is refused with the same code as a file that does not exist.
    EXPECT_EQ(readEntry(" ", "PLC_0/FB/Motor.st").code, "backup_not_found");
    // This file exists but cannot be listed, which must be told apart from a missing one.
    const QString notAnArchive = temp.filePath("plain.prj.data");
    writeFile(notAnArchive, "not an archive");
    const Read unreadable = readEntry(notAnArchive, "PLC_0/FB/Motor.st");
    EXPECT_EQ(unreadable.code, "backup_archive_unreadable");
    EXPECT_EQ(unreadable.text, "Failed to list entries in the .prj.data backup archive");
}

TEST_F(BackupArchiveReads, AnEncryptedBlockFileNeedsTheBlocksOwnPassword)
{
    ProgramEditorFrame *block = stBlock("Secret", "x := 42;");
    // The digest is set before the backup, so that the archive receives the block file in its
    // encrypted form.
    setBlockPasswordDigest(*block,
                           QString::fromLatin1(QCryptographicHash::hash("pw", QCryptographicHash::Md5).toHex()));
    const QString archive = takeBackup();

    const Read read = readEntry(archive, block->filePath(), block->passwordHash);
    ASSERT_TRUE(read.ok) << qPrintable(read.text);
    EXPECT_TRUE(read.content.contains("x := 42;"));

    // A password of spaces counts as none given, hence "encrypted" here and "decrypt failed" for
    // the wrong one below. The content must not leak through in the refused read.
    const Read blank = readEntry(archive, block->filePath(), "  ");
    EXPECT_EQ(blank.code, "backup_entry_encrypted");
    EXPECT_FALSE(blank.content.contains("x := 42;"));
    EXPECT_EQ(readEntry(archive, block->filePath(), "another block's record").code, "backup_decrypt_failed");
}

TEST_F(BackupArchiveReads, SidecarEntriesAreFoundByTheirCleanKeyIgnoringCase)
{
    // No archive is ever created at this path: the sidecar functions derive their file name from
    // it, with "turn_1.prj.data" giving "turn_1.prj.ai_json.json".
    const QString archive = temp.filePath("backups/turn_1.prj.data");
    EXPECT_EQ(aiJsonSidecarPath(" " + archive + " "), temp.filePath("backups/turn_1.prj.ai_json.json"));
    EXPECT_EQ(aiLdSidecarPath(archive), temp.filePath("backups/turn_1.prj.ai_ld.json"));
    EXPECT_EQ(aiLdSidecarPath(""), QString());

    QJsonObject entry;
    QString code;
    QString text;
    // Runs before the sidecar is written, so it covers the missing file.
    EXPECT_FALSE(readAiJsonSidecarEntry(archive, "PLC_0/User variable/IO", &entry, &code, &text));
    EXPECT_EQ(code, "backup_ai_json_sidecar_missing");
    EXPECT_TRUE(text.contains("RestoreProjectBackup"));

    // writeFile does not create directories, so opening the sidecar would fail without this.
    QDir().mkpath(temp.filePath("backups"));
    writeFile(aiJsonSidecarPath(archive), R"({"schema_version":1,"kind":"ai_json_backup","frames":{
        "PLC_0/User variable/IO": {"path":"PLC_0/User variable/IO","content_shape":"json","content":"{\"vars\":[]}"},
        "PLC_0/Modbus": {"content": {"vars": []}},
        "PLC_0/Empty": {"content": ""}}})");
    writeFile(aiLdSidecarPath(archive), R"({"frames":{"PLC_0/FB/Motor":{"content":{"networks":[]}}}})");

    for (const QString &path : {QStringLiteral("/PLC_0/User variable/IO"), QStringLiteral("PLC_0\\User variable//IO"),
                                QStringLiteral("plc_0/user variable/io")}) {
        // Cleared on each pass, so the content checked below must come from this read.
        entry = {};
        ASSERT_TRUE(readAiJsonSidecarEntry(archive, path, &entry, &code, &text)) << qPrintable(path);
        EXPECT_EQ(entry.value("content").toString(), R"({"vars":[]})");
    }
    // Another tool may have stored the content as an object: usable as JSON, not as LD.
    EXPECT_TRUE(readAiJsonSidecarEntry(archive, "PLC_0/Modbus", &entry, nullptr, nullptr));
    // The LD reader takes only text content. An object is refused with the code for a path that is
    // not in the sidecar.
    EXPECT_FALSE(readAiLdSidecarEntry(archive, "PLC_0/FB/Motor", &entry, &code, &text));
    EXPECT_EQ(code, "backup_path_not_in_ai_ld_sidecar");
    // An entry with empty content is treated as if there were no snapshot.
    EXPECT_FALSE(readAiJsonSidecarEntry(archive, "PLC_0/Empty", &entry, &code, &text));
    EXPECT_EQ(code, "backup_path_not_in_ai_json_sidecar");
    EXPECT_EQ(text, "No JSON AI snapshot for path PLC_0/Empty in this backup sidecar (frame may not be JSON-shaped, "
                    "or export failed at backup time).");
    // Nothing is left of this path once slashes and spaces are removed.
    EXPECT_FALSE(readAiJsonSidecarEntry(archive, " / ", &entry, &code, &text));
    EXPECT_EQ(code, "backup_path_empty");

    // Replaces the sidecar with valid JSON that is an array, not an object. The Modbus path was
    // readable a moment ago, so the refusal comes from the new content.
    writeFile(aiJsonSidecarPath(archive), "[1, 2]");
    EXPECT_FALSE(readAiJsonSidecarEntry(archive, "PLC_0/Modbus", &entry, &code, &text));
    EXPECT_EQ(code, "backup_ai_json_sidecar_invalid");
}

TEST_F(BackupArchiveReads, AUserVariableTabIsReadFromTheBackedUpProjectFile)
{
    auto *users = dynamic_cast<Var_formForm *>(plc->findSimpleFrame(QStringLiteral("User variable")));
    ASSERT_TRUE(users);
    // The tab name is taken from the widget, so the test does not depend on what the default tab
    // is called.
    const QString tab = users->getTab()->tabText(users->getTab()->currentIndex());
    addUserVariable(users, "Speed", "D100", "5", "set point");
    addUserVariable(users, "Count", "D102", "", "");
    const QString archive = takeBackup();

    QString text;
    QString code;
    // The changed case of both the folder and the tab shows that neither is matched by case.
    ASSERT_TRUE(readBackupUserVarTable(archive, "PLC_0/user variable/" + tab.toUpper(), &text, &code)) << qPrintable(code);
    const QJsonObject envelope = QJsonDocument::fromJson(text.toUtf8()).object();
    EXPECT_EQ(envelope.value("content_shape").toString(), "json");
    const QJsonArray vars = envelope.value("content").toObject().value("vars").toArray();
    // Stops the test on a wrong count, because the checks below index both entries.
    ASSERT_EQ(vars.size(), 2) << qPrintable(text);
    EXPECT_EQ(vars.at(0).toObject(), QJsonObject({{"name", "Speed"}, {"type", "INT"}, {"at", "D100"}, {"init", "5"},
                                                  {"comment", "set point"}}));
    // The empty init comes back as "0", and the empty comment is left out of the object
    // altogether.
    EXPECT_EQ(vars.at(1).toObject(), QJsonObject({{"name", "Count"}, {"type", "INT"}, {"at", "D102"}, {"init", "0"}}));

    // Each path breaks a different part of the address: no tab segment, a blank tab, another
    // folder, an unknown PLC and an unknown tab. Each has its own code.
    const struct
    {
        const char *path;
        const char *code;
    } refusals[] = {
        {"PLC_0/User variable", "invalid_user_var_path"},
        {"PLC_0/User variable/ ", "user_var_tab_required"},
        {"PLC_0/Var monitor/x", "not_user_var_path"},
        {"PLC_9/User variable/x", "backup_plc_not_found"},
        {"PLC_0/User variable/No such tab", "backup_user_var_tab_missing"},
    };
    for (const auto &refusal : refusals) {
        EXPECT_FALSE(readBackupUserVarTable(archive, refusal.path, &text, &code)) << refusal.path;
        EXPECT_EQ(code, refusal.code) << refusal.path;
    }
    // A missing archive is reported here as missing project XML, not with the "backup_not_found"
    // that readBackupArchiveEntry gives.
    EXPECT_FALSE(readBackupUserVarTable(temp.filePath("none.prj.data"), "PLC_0/User variable/x", &text, &code));
    EXPECT_EQ(code, "backup_project_xml_missing");
}
