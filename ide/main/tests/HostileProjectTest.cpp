// Project folders received from elsewhere, opened and saved through the main window.
#include <app/ArchiveContainer.h>
#include <app/DigestHelpers.h>
#include <app/FolderOps.h>
#include <foundation/files/FileBytes.h>
#include <frames/ProgramEditorFrame.h>
#include <project/SubsManager.h>

#include "IdeFixture.h"

#include <foundation/files/tests/FifoWatch.h>

#include <PrintQt.h>
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileDialog>
#include <QRegularExpression>
#include <QtEndian>

#include <sys/stat.h>

#include <cryptopp/aes.h>
#include <cryptopp/modes.h>
#include <cryptopp/pwdbased.h>
#include <cryptopp/sha.h>

namespace {

// Every file below root with its text, by its path below root; the folder skipped (if any) is left out.
QMap<QString, QString> filesBelow(const QString &root, const QString &skipped)
{
    // The map sorts by path, so two snapshots compare with == whatever order the directory
    // iterator gives the files in.
    QMap<QString, QString> files;
    // Hidden and System add dot files and, on Unix, special files such as FIFOs and broken links.
    // Folders give no entry of their own, so a new empty folder does not change a snapshot, and
    // linked folders are not descended into.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slash is part of the prefix so that only the folder itself is skipped: with
        // "shelf/received" skipped, "shelf/received2/a" is still listed. The test is on text, so
        // the skipped path must be spelled as the iterator builds it from root.
        if (!skipped.isEmpty() && path.startsWith(skipped + QLatin1Char('/')))
            continue;
        QByteArray bytes;
        EXPECT_TRUE(readFileBytes(path, bytes)) << path.toStdString();
        files.insert(QDir(root).relativeFilePath(path), QString::fromUtf8(bytes));
    }
    return files;
}

// The salted payload form with its round count as a crafted file gives it.
QByteArray saltedPayload(const QByteArray &plain, const QByteArray &secret, quint32 rounds)
{
    // Salt and IV are constants, so one input gives the same payload on each run. Both are stored
    // unencrypted in the result, since decryption needs them again.
    const QByteArray salt(16, 's');
    const QByteArray iv(16, 'v');
    QByteArray key(32, 0);
    // The 0 after the key length is the purpose byte, which PBKDF2 does not use. The last 0 is the
    // time limit: with none set, exactly the given number of rounds is run, which the tests of the
    // round count depend on.
    CryptoPP::PKCS5_PBKDF2_HMAC<CryptoPP::SHA256>().DeriveKey(
        reinterpret_cast<CryptoPP::byte *>(key.data()), 32, 0, reinterpret_cast<const CryptoPP::byte *>(secret.constData()),
        secret.size(), reinterpret_cast<const CryptoPP::byte *>(salt.constData()), 16, rounds, 0);
    // PKCS#7 padding: each added byte holds the number of bytes added. 20 bytes of plain text get
    // 12 bytes of value 12, and 32 bytes get a whole block of 16, so there is at least one padding
    // byte to read the length from.
    const int pad = 16 - plain.size() % 16;
    const QByteArray padded = plain + QByteArray(pad, char(pad));
    // CBC keeps the length and takes whole blocks of 16 bytes only, so the body is as long as the
    // padded text and the padding has to be done before this.
    QByteArray body(padded.size(), 0);
    CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption(reinterpret_cast<const CryptoPP::byte *>(key.constData()), 32,
                                                  reinterpret_cast<const CryptoPP::byte *>(iv.constData()))
        .ProcessData(reinterpret_cast<CryptoPP::byte *>(body.data()),
                     reinterpret_cast<const CryptoPP::byte *>(padded.constData()), padded.size());
    // The count is stored as four bytes, lowest first, whatever the byte order of the machine:
    // 100001 is 0x000186A1 and is written as A1 86 01 00.
    QByteArray count(4, 0);
    qToLittleEndian<quint32>(rounds, count.data());
    // The body starts at byte 40: 4 bytes of tag, 4 of count, 16 of salt and 16 of IV.
    return QByteArray("QVE2") + count + salt + iv + body;
}

// A case of a test: one text of Project.xml replaced, and the problem its open names.
struct ProjectFileEdit
{
    // Added to the failure messages, since the cases of a test share the same assertions.
    const char *name;
    // Has to occur in the template's Project.xml, or copyOfTemplate reports a failure. Each
    // occurrence is replaced, not just the first.
    QString from;
    QString to;
    // The text without its severity; the tests put "Warning|" before it to get the entry that
    // openThroughMenu returns.
    QString problem;
};

// Saves one motor project per test as a template and hands out edited copies of it. Tests damage
// and save the copies, so the template stays as it was for the next case.
class HostileProject : public IdeFixture
{
protected:
    // The base class is set up first because box comes from it. A failed assertion here is fatal,
    // and gtest then does not run the test's body on a template that is not there.
    void SetUp() override
    {
        IdeFixture::SetUp();
        m_template = box.filePath(QStringLiteral("template"));
        ASSERT_TRUE(saveMotorProject(m_template));
    }

    // A copy of the template project in a folder of the box, its Project.xml text with each replacement made.
    QString copyOfTemplate(const QString &name, const QList<QPair<QString, QString>> &replacements = {})
    {
        // The name is used again by the loops over cases, which delete the folder at the end of
        // each round so that no file of one case is left in the next.
        const QString folder = box.filePath(name);
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a QString. After a failure here the caller goes on with the
        // folder as it is.
        EXPECT_TRUE(copyFolderFiles(m_template, folder));
        const QString xml = folder + QStringLiteral("/PRJ/Project.xml");
        QByteArray text;
        EXPECT_TRUE(readFileBytes(xml, text));
        // The replacements run in the order of the list, each on the result of the one before. A
        // text that is not found counts as a failure, since the case would otherwise run on an
        // unedited project and prove nothing.
        for (const auto &replacement : replacements) {
            EXPECT_TRUE(text.contains(replacement.first.toUtf8())) << replacement.first.toStdString();
            text.replace(replacement.first.toUtf8(), replacement.second.toUtf8());
        }
        EXPECT_TRUE(writeFileBytes(xml, text));
        return folder;
    }

    // Tests that need the files of the program editors set this to a second template, and the
    // copies made after that come from there.
    QString m_template;
};

TEST_F(HostileProject, NamesLeadingOutOfTheFolderAreLeftOutAndNothingOutsideIsWritten)
{
    // The number of ".." is counted from a folder one level below the project's. From
    // shelf/received/x/GLOBAL/FB, four steps up lead to shelf, so the block would land in
    // shelf/victim/X. The backslash case is refused although a backslash is an ordinary character
    // in a Unix file name, and the last case has no ".." but an empty part between two slashes.
    const QList<ProjectFileEdit> cases = {
        {"a PLC name", R"(name="PLC_0")", R"(name="../../victim/PLC_0")",
         R"(The PLC device element "../../victim/PLC_0" was left out: it is not a plain name.)"},
        {"a PLC name with backslashes", R"(name="PLC_0")", R"(name="..\victim\PLC_0")",
         R"(The PLC device element "..\victim\PLC_0" was left out: it is not a plain name.)"},
        {"a global block", R"(file="GLOBAL/FB/GMotor")", R"(file="GLOBAL/FB/../../../../victim/X/GMotor")",
         R"(The block "GLOBAL/FB/../../../../victim/X/GMotor" was left out: ".." is not a plain name.)"},
        {"a block of a PLC's list", R"(file="PLC_0/FB/PMotor")", R"(file="PLC_0/FB/../../../../victim/Y/PMotor")",
         R"(The block "PLC_0/FB/../../../../victim/Y/PMotor" was left out: ".." is not a plain name.)"},
        {"an empty part", R"(file="GLOBAL/FB/GMotor")", R"(file="GLOBAL/FB//GMotor")",
         R"(The block "GLOBAL/FB//GMotor" was left out: "" is not a plain name.)"},
    };
    // Another project beside the received one, where the names point (a save writes into a folder below the
    // project's, so that one ".." more leads out of the project).
    const QString shelf = box.filePath(QStringLiteral("shelf"));
    // The folder and file that the first case's name points at, so that an overwrite would change
    // an existing file and not just add one.
    ASSERT_TRUE(QDir().mkpath(shelf + QStringLiteral("/victim/PLC_0")));
    ASSERT_TRUE(writeFileBytes(shelf + QStringLiteral("/victim/PLC_0/Main.xml"), "<another project's program/>"));
    for (const ProjectFileEdit &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("shelf/received"), {{c.from, c.to}});
        // The snapshot covers the whole shelf except the project itself, so a file written
        // anywhere beside the project shows up, not just one in the victim folder.
        const QMap<QString, QString> before = filesBelow(shelf, folder);
        MainWindow window;
        const QStringList opened = openThroughMenu(window, folder);
        ASSERT_TRUE(window.project()) << c.name;
        // Comparing the whole list also proves that one box was shown and no second one. The
        // project still opens, without the element that was left out.
        EXPECT_EQ(opened, QStringList{"Warning|" + c.problem}) << c.name;
        EXPECT_EQ(saveThroughMenu(window), QStringList()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        EXPECT_EQ(filesBelow(shelf, folder), before) << c.name;
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/PRJ/Project.xml"))) << c.name;
        // The next case copies the template to the same path. The victim folder stays, as the
        // check above has shown it unchanged.
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

TEST_F(HostileProject, DeeplyNestedFilesAreRefusedAsFormatErrors)
{
    // Far deeper than the DOM parser's recursion survives.
    const QString deep = QString(QStringLiteral("<x>")).repeated(100000) + QString(QStringLiteral("</x>")).repeated(100000);
    {
        // Each opening tag has its closing tag, so the text is well-formed and its depth is the
        // one thing wrong with it.
        const QString folder = copyOfTemplate(QStringLiteral("deep-project"), {{QStringLiteral("<project_info"), deep + QStringLiteral("<project_info")}});
        MainWindow window;
        const QStringList opened = openThroughMenu(window, folder);
        // Fatal, because first() below must not be called on an empty list.
        ASSERT_EQ(opened.size(), 1);
        // The start and the end of the message are checked apart, so the line and column between
        // them are left open.
        EXPECT_TRUE(opened.first().startsWith("Error|Open file format error: " + folder + "/PRJ/Project.xml (line "))
            << opened.first().toStdString();
        EXPECT_TRUE(opened.first().endsWith(": elements nested deeper than 256 levels)")) << opened.first().toStdString();
        EXPECT_FALSE(window.project());
    }
    {
        // The same depth in a block's info file costs the project just that block: the open gives
        // a warning and not an error, and the project is there afterwards.
        const QString folder = copyOfTemplate(QStringLiteral("deep-block"));
        ASSERT_TRUE(writeFileBytes(folder + QStringLiteral("/GLOBAL/FB/GMotor.info"), ("<root>" + deep + "</root>").toUtf8()));
        MainWindow window;
        EXPECT_EQ(openThroughMenu(window, folder),
                  QStringList{R"(Warning|The files of the block "GLOBAL/FB/GMotor" could not be read.)"});
        ASSERT_TRUE(window.project());
        EXPECT_TRUE(window.closeProject(false));
    }
}

// An entity's text is read as content at each reference: 1,000 open elements referenced 200 times nest
// 200,000 deep, which no tag of the file shows.
TEST_F(HostileProject, AnEntityHoldingMarkupIsRefusedAsAFormatError)
{
    const QString folder = copyOfTemplate(QStringLiteral("entity"));
    const QString xml = folder + QStringLiteral("/PRJ/Project.xml");
    QByteArray text;
    ASSERT_TRUE(readFileBytes(xml, text));
    // The document type has to follow the XML declaration. If "?>" is missing, indexOf gives -1
    // and body becomes 1, which the check below stops.
    const int body = text.indexOf("?>") + 2;
    ASSERT_GT(body, 2);
    text.insert(body, "\n<!DOCTYPE root [<!ENTITY a \"" + QByteArray("<a>").repeated(1000) + "\">]>");
    // The 200,000 closing tags balance what the references open, so once the entities are expanded
    // the document is well-formed. The refusal therefore has to come from the entity's
    // declaration.
    text.replace("<project_info", QByteArray("&a;").repeated(200) + QByteArray("</a>").repeated(200000) + "<project_info");
    ASSERT_TRUE(writeFileBytes(xml, text));
    MainWindow window;
    const QStringList opened = openThroughMenu(window, folder);
    EXPECT_EQ(opened, QStringList{"Error|Open file format error: " + xml
                                  + R"( (line 2, column 16: the entity "a" holds markup; only entities of text are read))"});
    EXPECT_FALSE(window.project());
}

// A FIFO where the project keeps a file is never waited on, and no file of a block larger than a block's
// bound is loaded: the open names the file, and Ctrl+S keeps it as it is.
TEST_F(HostileProject, FifosAndOutsizedFilesInTheProjectAreNamedAndNeverWaitedOn)
{
    // The template again, saved with the program editors: their files beside the info files.
    installBuildParts();
    // Set after the build parts are installed, because the save on the next line has to write the
    // program files as well. The copies below are taken from this second template.
    m_template = box.filePath(QStringLiteral("edited-template"));
    ASSERT_TRUE(saveMotorProject(m_template));
    // The program file beside an info file, in the block's language.
    const auto programOf = [this](const QString &folder, const QString &name) {
        // For GMotor the expression keeps GMotor.xml and drops GMotor.info. If nothing is left,
        // value(0) gives an empty string, which the assertions below catch before it is used in a
        // path.
        return QDir(m_template + QLatin1Char('/') + folder)
            .entryList({name + QStringLiteral(".*")}, QDir::Files)
            .filter(QRegularExpression(QLatin1Char('^') + name + QStringLiteral("\\.(?!info$)")))
            .value(0);
    };
    const QString program = programOf(QStringLiteral("GLOBAL/FB"), QStringLiteral("GMotor"));
    const QString mainProgram = programOf(QStringLiteral("PLC_0"), QStringLiteral("Main"));
    ASSERT_FALSE(program.isEmpty());
    ASSERT_FALSE(mainProgram.isEmpty());
    // Both places are filled by one call of arg with two values, so a percent sign in the first
    // value cannot be taken for the second place.
    const QString notAFile = QStringLiteral("Warning|The files of the block \"%1\" could not be read: \"%2\" is not a "
                                            "regular file.");
    struct Case
    {
        const char *name;
        QString file;
        qint64 size; // 0: a FIFO
        QString opened; // the text of the one box the open shows, the folder as <folder>
    };
    // A FIFO in place of the project file stops the open with an error, while one in place of a
    // block's or the Main program's file costs a warning that names it. The last case is
    // 17,825,792 bytes, one MiB above the bound of 16,777,216.
    const QList<Case> cases = {
        {"the project file", QStringLiteral("PRJ/Project.xml"), 0,
         "Error|The project file <folder>/PRJ/Project.xml is not a regular file and was not read."},
        {"a block's info file", QStringLiteral("GLOBAL/FB/GMotor.info"), 0,
         notAFile.arg("GLOBAL/FB/GMotor", "GLOBAL/FB/GMotor.info")},
        {"a block's program", "GLOBAL/FB/" + program, 0, notAFile.arg("GLOBAL/FB/GMotor", "GLOBAL/FB/" + program)},
        {"a block's variables", QStringLiteral("PLC_0/FB/PMotor_var.xml"), 0,
         notAFile.arg("PLC_0/FB/PMotor", "PLC_0/FB/PMotor_var.xml")},
        {"the Main program", "PLC_0/" + mainProgram, 0,
         "Warning|The Main program of PLC_0 could not be read: \"PLC_0/" + mainProgram + "\" is not a regular file."},
        {"a block's program of 17 MiB", "GLOBAL/FB/" + program, qint64(17) << 20,
         "Warning|The files of the block \"GLOBAL/FB/GMotor\" could not be read: \"GLOBAL/FB/" + program
             + "\" is larger than 16 MiB."},
    };
    for (const Case &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("special"));
        const QString path = folder + QLatin1Char('/') + c.file;
        (void)QFile::remove(path);
        if (c.size == 0) {
            // mkfifo fails on a name that exists, which is why the copied file is removed first.
            // The same removal lets the large file below take the place of the program.
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << c.name;
        } else {
            ASSERT_TRUE(writeFileBytes(path, QByteArray(int(c.size), ' '))) << c.name;
        }
        // Started before the open and stopped after the close, so it covers the save as well.
        FifoWatch watch(path);
        MainWindow window;
        // The folder is known only inside the loop, so it is put into the message here. The copy
        // is needed because replace changes the string it is called on and c is const.
        EXPECT_EQ(openThroughMenu(window, folder), QStringList{QString(c.opened).replace("<folder>", folder)}) << c.name;
        // The case of the project file leaves no project open, so there is nothing to save or
        // close.
        if (window.project()) {
            EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
            EXPECT_TRUE(window.closeProject(false));
        }
        EXPECT_FALSE(watch.stop()) << c.name << ": the open waited on the FIFO";
        struct stat status {};
        // lstat looks at the entry itself: a link put in place of the FIFO would not pass for it,
        // as it could with stat.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << c.name;
        // Checked in both directions: a FIFO must still be one, and the large file must still not
        // be one.
        EXPECT_EQ(S_ISFIFO(status.st_mode), c.size == 0) << c.name;
        // A FIFO has size 0 on Linux, so the same comparison serves both kinds of case.
        EXPECT_EQ(qint64(status.st_size), c.size) << c.name;
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    uninstallBuildParts();
}

TEST_F(HostileProject, ProjectFilesTheDomReadsOpenAsBeforeAndARefusalSaysWhereAndWhy)
{
    // The texts are bytes and are replaced in the loop, not through copyOfTemplate: that goes
    // through QString and UTF-8 and could not write the lone byte FF of the second case.
    struct Case
    {
        const char *name;
        QByteArray from;
        QByteArray to;
        QString comment;
    };
    // What the reader makes of each oddity shows in the project's comment. The invalid byte
    // becomes U+FFFD, and the unknown entity becomes nothing, which leaves the two spaces around
    // it side by side. The last two cases change just the XML declaration and add no comment.
    const QList<Case> cases = {
        {"a manual line break", "<project_info>", "<project_info><comment>one\x0btwo</comment>",
         QStringLiteral("one") + QChar(0x0b) + QStringLiteral("two")},
        {"a byte that is not UTF-8", "<project_info>", "<project_info><comment>one \xff two</comment>",
         QStringLiteral("one ") + QChar(QChar::ReplacementCharacter) + QStringLiteral(" two")},
        {"an undeclared entity", "<project_info>", "<project_info><comment>one &nbsp; two</comment>",
         QStringLiteral("one  two")},
        {"a duplicate attribute", "<project_info>", "<project_info note=\"1\" note=\"2\"><comment>one</comment>",
         QStringLiteral("one")},
        {"XML 1.1", "<?xml version=\"1.0\"", "<?xml version=\"1.1\"", QString()},
        {"an unknown encoding name", "encoding=\"UTF-8\"", "encoding=\"bogus\"", QString()},
    };
    for (const Case &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("readable"));
        const QString xml = folder + QStringLiteral("/PRJ/Project.xml");
        QByteArray text;
        ASSERT_TRUE(readFileBytes(xml, text));
        // A replace without a match changes nothing and reports nothing, so the case would pass on
        // an unedited file.
        ASSERT_TRUE(text.contains(c.from)) << c.name;
        ASSERT_TRUE(writeFileBytes(xml, text.replace(c.from, c.to)));
        MainWindow window;
        const QStringList opened = openThroughMenu(window, folder);
        EXPECT_TRUE(opened.isEmpty()) << c.name << ": " << opened.join('\n').toStdString();
        ASSERT_TRUE(window.project()) << c.name;
        EXPECT_EQ(window.project()->comment, c.comment) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    const QString folder = copyOfTemplate(QStringLiteral("cut"));
    const QString xml = folder + QStringLiteral("/PRJ/Project.xml");
    ASSERT_TRUE(writeFileBytes(xml, "<?xml version=\"1.0\"?>\n<root>\n<project_info>\n"));
    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, folder),
              QStringList{"Error|Open file format error: " + xml + " (line 4, column 1: unexpected end of file)"});
    EXPECT_FALSE(window.project());
}

TEST_F(HostileProject, ManyMissingBlocksAreNamedInTheOneSummary)
{
    QString listed;
    QStringList problems;
    // The project file's entries and the expected lines are built in one loop, so they have the
    // same 60 paths in the same order.
    for (int i = 0; i < 60; ++i) {
        const QString path = QStringLiteral("GLOBAL/FB/Gone_%1").arg(i);
        listed += QStringLiteral("<SubFun file=\"%1\"/>").arg(path);
        problems.append(QStringLiteral("The files of the block \"%1\" could not be read.").arg(path));
    }
    // The entry of GMotor stays in front of the missing ones, so a block that does read is in the
    // list too and must not appear in the summary.
    const QString folder = copyOfTemplate(QStringLiteral("missing"), {{R"(<SubFun file="GLOBAL/FB/GMotor"/>)",
                                                                      R"(<SubFun file="GLOBAL/FB/GMotor"/>)" + listed}});
    MainWindow window;
    // One entry with 60 lines, not 60 entries: the box is shown once, and the lines follow the
    // order of the project file.
    EXPECT_EQ(openThroughMenu(window, folder), QStringList{"Warning|" + problems.join(QLatin1Char('\n'))});
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(window.closeProject(false));
}

// A protected block file names its key's round count: a payload under a random content key is read with
// the one round its writer uses, a password-derived one with at most the IDE's own 100,000.
TEST_F(HostileProject, ABlockFileNamingMoreKeyRoundsThanItsWriterUsesIsLeftOut)
{
    const QString digest = md5Hex(QStringLiteral("block password"));
    // A small, complete info file. The third case reads it without a warning, so the first two are
    // not refused because of the text inside.
    const QByteArray info = R"(<?xml version="1.0" encoding="UTF-8"?><root IrqId="0" Language="0" locked="0" srcFile=""/>)";
    const QByteArray record = protectedPasswordRecord(digest).toUtf8();
    const QByteArray contentKey = "a random content key of the block";
    struct Case
    {
        const char *name;
        QByteArray file;
        // True where the open shows no box; false where it warns that the block's files could not
        // be read. The project itself opens in both.
        bool read;
    };
    // The raw strings are pieces of one JSON text, with the quotes around each value split between
    // neighbours: the second case gives {"md5":"<digest>"}. Both refused counts are one above what
    // is allowed, 2 for 1 and 100001 for 100000. The third case is the proof that saltedPayload
    // builds a form the reader accepts, without which the second could pass for a wrong layout.
    const QList<Case> cases = {
        {"a random key with two rounds",
         buildArchiveContainer(saltedPayload(info, contentKey, 2),
                               R"({"md5":")" + record + R"(","key":")" + contentKey + R"(","protect":2})"),
         false},
        {"a password-derived key with one round more than the IDE's",
         buildArchiveContainer(saltedPayload(info, passwordFromDigestText(digest).toUtf8(), 100001),
                               R"({"md5":")" + digest.toUtf8() + R"("})"),
         false},
        {"a password-derived key with the IDE's count",
         buildArchiveContainer(saltedPayload(info, passwordFromDigestText(digest).toUtf8(), 100000),
                               R"({"md5":")" + digest.toUtf8() + R"("})"),
         true},
    };
    for (const Case &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("rounds"));
        ASSERT_TRUE(writeFileBytes(folder + QStringLiteral("/GLOBAL/FB/GMotor.info"), c.file));
        MainWindow window;
        const QStringList expected =
            c.read ? QStringList() : QStringList{R"(Warning|The files of the block "GLOBAL/FB/GMotor" could not be read.)"};
        EXPECT_EQ(openThroughMenu(window, folder), expected) << c.name;
        ASSERT_TRUE(window.project()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// Files a user keeps in the project's own folders, of any kind, stay through Open and Ctrl+S; the files of a
// block the user deleted go.
TEST_F(HostileProject, CtrlSKeepsTheFilesTheProjectDoesNotWrite)
{
    const QString folder = copyOfTemplate(QStringLiteral("kept"));
    // PMotor.txt shares its base name with the block that is deleted below, so clearing away the
    // block's files by base name alone would take it too. The others cover a hidden file, a folder
    // the project does not know and one inside PRJ.
    const QMap<QString, QByteArray> kept = {
        {"PLC_0/notes.txt", "wiring of the second cabinet\n"},
        {"GLOBAL/docs/manual.pdf", "%PDF-1.4 a manual"},
        {"PRJ/img/logo.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + "a logo"},
        {"PLC_0/FB/PMotor.txt", "the motor's notes, beside its block"},
        {"GLOBAL/FB/.hidden", "a hidden file"},
    };
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        // Makes the parent folder of each file; mkpath also succeeds where the folder is already
        // there.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder + QLatin1Char('/') + it.key()).path()));
        ASSERT_TRUE(writeFileBytes(folder + QLatin1Char('/') + it.key(), it.value()));
    }
    const QString fifo = folder + QStringLiteral("/GLOBAL/docs/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The target is relative to the folder of the link. symLinkTarget gives it back as an absolute
    // path, which is why the check below compares with the full path of manual.pdf.
    ASSERT_TRUE(QFile::link(QStringLiteral("manual.pdf"), folder + QStringLiteral("/GLOBAL/docs/latest.pdf")));
    // An empty folder holds no file that would bring it along, so a save that carries over files
    // alone would lose it.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/PLC_0/empty")));

    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, folder), QStringList());
    ASSERT_TRUE(window.project());
    SubsManager *fbs = window.project()->plcs.front()->getFBs();
    // Removed from the open project and not from the disk; that its info file is gone is checked
    // after each save.
    ASSERT_TRUE(fbs->removeBlock(fbs->findBlockByPath(QStringLiteral("PLC_0/FB/PMotor"))));
    // The second save starts from the folder the first one wrote, so something carried over just
    // once would be missing now.
    for (int save = 0; save < 2; ++save) {
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << save;
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            QByteArray bytes;
            EXPECT_TRUE(readFileBytes(folder + QLatin1Char('/') + it.key(), bytes) && bytes == it.value())
                << it.key().toStdString() << " after save " << save;
        }
        struct stat status {};
        EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/GLOBAL/docs/latest.pdf")).symLinkTarget(),
                  folder + QStringLiteral("/GLOBAL/docs/manual.pdf"));
        EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/PLC_0/empty")).isDir());
        // The info file of the deleted block is gone while PMotor.txt beside it has been found
        // unchanged above; the block still in the project keeps its own.
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/PMotor.info")));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/GLOBAL/FB/GMotor.info")));
    }
    EXPECT_TRUE(window.closeProject(false));
}

// A folder of the project present only under another letter case or Unicode form is named as such before
// the blocks it would hold; Ctrl+S leaves what it holds as it is.
TEST_F(HostileProject, AFolderPresentUnderAnotherFormIsNamedAsSuch)
{
    const QString composed = QStringLiteral("Station\u00e9");
    // The accented letter is one code point, U+00E9, in the composed form and an "e" followed by
    // U+0301 in this one. They look the same but are different bytes in a file name.
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    ASSERT_NE(composed, decomposed);
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> replacements;
        QString listed; // the folder the project file names
        QString onDisk; // the folder on the disk
        // Only tells which folder of the copy is renamed: empty stands for GLOBAL, anything else
        // for PLC_0. The new name itself comes from onDisk.
        QString kept;   // the folder PLC_0 is renamed to, or none
    };
    const QList<Case> cases = {
        {"a PLC folder in small letters", {}, "PLC_0", "plc_0", "plc_0"},
        {"the global library's folder", {}, "GLOBAL", "Global", QString()},
        {"a PLC folder in another Unicode form", {{R"(name="PLC_0")", "name=\"" + composed + "\""}}, composed, decomposed,
         decomposed},
    };
    for (const Case &c : cases) {
        // The replacement changes the device's name in the project file alone. The copied folder
        // is still called PLC_0, so the rename below starts from that name in the third case too.
        const QString folder = copyOfTemplate(QStringLiteral("forms"), c.replacements);
        const QString original = c.kept.isEmpty() ? QStringLiteral("GLOBAL") : QStringLiteral("PLC_0");
        ASSERT_TRUE(QDir().rename(folder + QLatin1Char('/') + original, folder + QLatin1Char('/') + c.onDisk)) << c.name;
        // Taken after the rename and below the renamed folder, as that is the place the save must
        // leave alone.
        const QMap<QString, QString> before = filesBelow(folder + QLatin1Char('/') + c.onDisk, QString());
        ASSERT_FALSE(before.isEmpty()) << c.name;
        MainWindow window;
        const QStringList opened = openThroughMenu(window, folder);
        // arg fills both places of %1 with the listed name. The line break at the end demands that
        // more lines follow in the same box, after the folder's own.
        const QString note = QStringLiteral("Warning|The folder \"%1\" is not in the project folder, but \"%2\" is: its "
                                            "name differs only by letter case or Unicode form. Rename it to \"%1\" to "
                                            "read what it holds.\n")
                                 .arg(c.listed, c.onDisk);
        ASSERT_EQ(opened.size(), 1) << c.name;
        EXPECT_TRUE(opened.first().startsWith(note)) << c.name << ": " << opened.first().toStdString();
        ASSERT_TRUE(window.project()) << c.name;
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        EXPECT_EQ(filesBelow(folder + QLatin1Char('/') + c.onDisk, QString()), before) << c.name;
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// A block whose files could not be read is no empty block of the project: Ctrl+S neither writes nor
// removes any of its files, and the project file keeps naming it, so the next open tries it again.
TEST_F(HostileProject, ABlockWhoseFilesCouldNotBeReadKeepsThemThroughCtrlS)
{
    const QString unread = R"(The files of the block "%1" could not be read.)";
    // %1 is the entry left out and %2 the one listed before it that already holds the name.
    const QString byCase =
        R"(The block "%1" was left out: its name differs from "%2" only by letter case or Unicode form.)";
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> replacements;
        QByteArray info; // empty: no info file
        QStringList problems;
    };
    const QString listed = QStringLiteral(R"(<SubFun file="GLOBAL/FB/GMotor"/>)");
    // In the third case the first entry, gmotor, has no file and is reported as unread. It still
    // holds the name, so GMotor is left out as a second form of it although its info file is
    // intact, and both are reported.
    const QList<Case> cases = {
        {"a damaged info file", {}, "<root IrqId=\"0\" Language=", {unread.arg("GLOBAL/FB/GMotor")}},
        {"no info file", {}, QByteArray(), {unread.arg("GLOBAL/FB/GMotor")}},
        {"a list naming the block in other letter case first",
         {{listed, QStringLiteral(R"(<SubFun file="GLOBAL/FB/gmotor"/>)") + listed}},
         "keep",
         {unread.arg("GLOBAL/FB/gmotor"), byCase.arg("GLOBAL/FB/GMotor", "GLOBAL/FB/gmotor")}},
    };
    for (const Case &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("unread"), c.replacements);
        const QString info = folder + QStringLiteral("/GLOBAL/FB/GMotor.info");
        // Three ways: empty bytes remove the info file, "keep" leaves the template's in place, and
        // anything else is written over it.
        if (c.info.isEmpty()) {
            ASSERT_TRUE(QFile::remove(info));
        } else if (c.info != "keep") {
            ASSERT_TRUE(writeFileBytes(info, c.info));
        }
        // A program file beside the info file, so the comparison also covers one that a save might
        // clear away or write anew.
        ASSERT_TRUE(writeFileBytes(folder + QStringLiteral("/GLOBAL/FB/GMotor.st"),
                                   "FUNCTION_BLOCK GMotor\n(* written by hand *)\nEND_FUNCTION_BLOCK\n"));
        const QMap<QString, QString> before = filesBelow(folder + QStringLiteral("/GLOBAL"), QString());
        QStringList shown;
        for (const QString &problem : c.problems)
            shown.append(problem);
        // Each pass uses a new window, so the second open knows the project just from the disk. It
        // shows the same message only if the first save kept the entry in the project file.
        for (int pass = 0; pass < 2; ++pass) {
            MainWindow window;
            EXPECT_EQ(openThroughMenu(window, folder), QStringList{"Warning|" + shown.join(QLatin1Char('\n'))})
                << c.name << " open " << pass;
            ASSERT_TRUE(window.project()) << c.name;
            // The block is not in the list at all, not even as an empty one that a save would
            // write over the files.
            EXPECT_EQ(window.project()->globalFBs->blockList().size(), 0) << c.name;
            EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
            EXPECT_EQ(filesBelow(folder + QStringLiteral("/GLOBAL"), QString()), before) << c.name << " save " << pass;
            EXPECT_TRUE(window.closeProject(false));
        }
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
}

// The same for a PLC's Main program: shown read-only, its files neither written nor removed by Ctrl+S.
TEST_F(HostileProject, AMainProgramWhoseFilesCouldNotBeReadKeepsThemThroughCtrlS)
{
    const QString folder = copyOfTemplate(QStringLiteral("main-unread"));
    ASSERT_TRUE(writeFileBytes(folder + QStringLiteral("/PLC_0/Main.info"), "<root IrqId=\"0\" Language="));
    const QMap<QString, QString> before = filesBelow(folder + QStringLiteral("/PLC_0"), QString());
    // Makes sure the damaged file is in the snapshot, as the comparison below says nothing about a
    // file that is not.
    ASSERT_TRUE(before.contains(QStringLiteral("Main.info")));
    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, folder), QStringList{"Warning|The Main program of PLC_0 could not be read."});
    ASSERT_TRUE(window.project());
    EXPECT_TRUE(window.project()->plcs.front()->mainFrame()->isLocked());
    // An edit away from the program, so the save has a change of the project to write.
    window.project()->comment = QStringLiteral("edited");
    EXPECT_EQ(saveWithCtrlS(window), QStringList());
    EXPECT_EQ(filesBelow(folder + QStringLiteral("/PLC_0"), QString()), before);
    EXPECT_TRUE(window.closeProject(false));
}

// A PLC folder that is a link: followed where it leads to a folder of the project, replaced by a real folder
// (and said so) where it leads out, so that a save writes nothing out there.
TEST_F(HostileProject, ATopLevelLinkIsFollowedOnlyInsideTheProjectFolder)
{
    const QString shelf = box.filePath(QStringLiteral("linkshelf"));
    const QString outside = shelf + QStringLiteral("/victim/PLC_0");
    const QString replaced = QStringLiteral("Save Project|\"PLC_0\" of the project folder was a link that leads out of "
                                            "it; the project's own folder was written in its place.");
    struct Case
    {
        const char *name;
        QString linked; // where PLC_0 is moved and linked to
        bool followed;
    };
    // The first target lies beside the project folder, the second inside it, at
    // received/store/PLC_0. Both are absolute links, so it is the place they lead to that counts.
    const QList<Case> cases = {
        {"a link out of the project", outside, false},
        {"a link to a folder of the project", shelf + QStringLiteral("/received/store/PLC_0"), true},
    };
    for (const Case &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("linkshelf/received"));
        // Makes the parent only, because the rename below needs the target name itself to be free.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.linked).path()));
        // The folder is moved, not copied, so the PLC's files now exist only behind the link.
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral("/PLC_0"), c.linked));
        ASSERT_TRUE(QFile::link(c.linked, folder + QStringLiteral("/PLC_0")));
        const QMap<QString, QString> before = filesBelow(c.linked, QString());
        MainWindow window;
        // Reading follows the link in both cases without a word; the difference is made at the
        // save.
        EXPECT_EQ(openThroughMenu(window, folder), QStringList()) << c.name;
        ASSERT_TRUE(window.project()) << c.name;
        SubsManager *fbs = window.project()->plcs.front()->getFBs();
        // Gives the save a new file that has to go into the PLC's folder, so its place shows where
        // the save wrote.
        ASSERT_TRUE(fbs->newBlock(QStringLiteral("Created"), fbs->pathPrefix(), 1, QString())) << c.name;
        EXPECT_EQ(saveWithCtrlS(window), c.followed ? QStringList() : QStringList{replaced}) << c.name;
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/PLC_0")).isSymLink(), c.followed) << c.name;
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/Created.info"))) << c.name;
        // PMotor was read through the link, so it has to be in the real folder that replaces the
        // link as well.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/PLC_0/FB/PMotor.info"))) << c.name;
        // The new block reaches the link's target exactly where the link is followed.
        EXPECT_EQ(QFileInfo::exists(c.linked + QStringLiteral("/FB/Created.info")), c.followed) << c.name;
        // A followed target has gained the new block's files, so the snapshot holds just for the
        // one outside.
        if (!c.followed) {
            EXPECT_EQ(filesBelow(c.linked, QString()), before) << c.name;
        }
        // The first save has put a real folder in the link's place, so there is nothing more to
        // tell the user.
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        // The whole shelf goes, as the first case's target lies beside the project folder and the
        // next case starts from an empty one.
        ASSERT_TRUE(QDir(shelf).removeRecursively());
    }
}

// A device whose name names no folder of its own (a tab, more bytes than a file name takes, the folder of
// another device on a disk that ignores letter case) is left out and named, its element written back as it
// was; the project's other edits are saved. A project file larger than a package's entry may be is not read.
TEST_F(HostileProject, DeviceNamesThatNameNoFolderOfTheirOwnAreLeftOutAndKept)
{
    const QString notPlain = R"(The PLC device element "%1" was left out: it is not a plain name.)";
    // 300 ASCII letters are 300 bytes in UTF-8, above the 255 that common Linux file systems take
    // for one name.
    const QString long300 = QString(300, QLatin1Char('P'));
    // The tab is written as a character reference because XML turns a plain tab in an attribute
    // into a space. The third case adds a second device and leaves PLC_0 as it is, so the later of
    // the two is the one left out.
    const QList<ProjectFileEdit> cases = {
        {"a tab", R"(name="PLC_0")", R"(name="PLC&#9;0")", notPlain.arg("PLC\t0")},
        {"300 bytes", R"(name="PLC_0")", "name=\"" + long300 + "\"", notPlain.arg(long300)},
        {"another device's folder in other letter case", "</devices>",
         R"(<device family="QV100" name="plc_0" productcode="272" type="QV110"/></devices>)",
         R"(The device element "plc_0" was left out: its folder is that of "PLC_0" (names that differ only by )"
         R"(letter case or Unicode form name one folder).)"},
    };
    for (const ProjectFileEdit &c : cases) {
        const QString folder = copyOfTemplate(QStringLiteral("devices"), {{c.from, c.to}});
        // The second open can give the same warning only if the first save wrote the element back
        // as it was.
        for (int pass = 0; pass < 2; ++pass) {
            MainWindow window;
            EXPECT_EQ(openThroughMenu(window, folder), QStringList{"Warning|" + c.problem}) << c.name << " " << pass;
            ASSERT_TRUE(window.project()) << c.name;
            // The text differs between the passes, so finding it in the file below proves that
            // this save wrote the project file and not the one before.
            window.project()->comment = QStringLiteral("edited %1").arg(pass);
            EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
            EXPECT_TRUE(window.closeProject(false));
            QByteArray xml;
            ASSERT_TRUE(readFileBytes(folder + QStringLiteral("/PRJ/Project.xml"), xml));
            EXPECT_TRUE(xml.contains(QStringLiteral("edited %1").arg(pass).toUtf8())) << c.name;
        }
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }

    const QString large = copyOfTemplate(QStringLiteral("large"));
    const QString xml = large + QStringLiteral("/PRJ/Project.xml");
    QByteArray text;
    ASSERT_TRUE(readFileBytes(xml, text));
    // 65 MiB of filler, 68,157,440 bytes, against a limit of 67,108,864. It stands in an XML
    // comment, so the text stays well-formed and its size is the only reason to refuse it.
    text.replace("<project_info", "<!--" + QByteArray(65 << 20, 'c') + "--><project_info");
    ASSERT_TRUE(writeFileBytes(xml, text));
    MainWindow window;
    EXPECT_EQ(openThroughMenu(window, large),
              QStringList{"Error|The project file " + xml + " is larger than 64 MiB and was not read."});
    EXPECT_FALSE(window.project());
}

} // namespace

// A file that did not read is kept as it lies through Ctrl+S, whatever editor owns it: a ladder program cut
// in half or holding merge conflict markers, a type file that is a FIFO, too large or cut off. The open names
// each; an edit elsewhere saves and leaves it byte for byte.
TEST_F(HostileProject, AFileThatDidNotReadIsKeptThroughCtrlSWhateverEditorOwnsIt)
{
    // The template again, saved with the program editors: the ladder programs beside the info files.
    installBuildParts();
    m_template = box.filePath(QStringLiteral("edited-template"));
    ASSERT_TRUE(saveMotorProject(m_template));
    // A lambda called on the spot, so that ladder can be const. It uses EXPECT since it returns a
    // value, and the assertion below stops the test if nothing was read.
    const QByteArray ladder = [this] {
        QByteArray bytes;
        EXPECT_TRUE(readFileBytes(m_template + QStringLiteral("/PLC_0/Main.xml"), bytes));
        return bytes;
    }();
    ASSERT_FALSE(ladder.isEmpty());
    // Ends with the same "<project_info" it replaces, so the declaration is put in front of that
    // element and the element itself stays whole.
    const QString withType = QStringLiteral("<DefTypes><structType name=\"User_Type\" type=\"1\" locked=\"0\"/></DefTypes><project_info");
    struct Case
    {
        const char *name;
        QString file;
        QByteArray bytes; // empty: a FIFO
        // Just a part of the text: the open's messages are joined and searched for it, so other
        // words around it do not matter.
        QString told;     // what the open's messages hold
        bool typed;       // the project declares the type User_Type
    };
    // The conflict case holds two complete copies of the program with marker lines around them, so
    // each copy would read by itself but the file as a whole does not. The large type file is
    // 5,242,880 bytes against a bound of 4,194,304.
    const QList<Case> cases = {
        {"the Main program cut in half", QStringLiteral("PLC_0/Main.xml"), ladder.left(ladder.size() / 2),
         QStringLiteral("It was not opened and is kept as it is."), false},
        {"the Main program with merge conflict markers", QStringLiteral("PLC_0/Main.xml"),
         "<<<<<<< HEAD\n" + ladder + "=======\n" + ladder + ">>>>>>> line2\n", QStringLiteral("It was not opened and is kept as it is."),
         false},
        {"a ladder block's program cut in half", QStringLiteral("GLOBAL/FB/GMotor.xml"), QByteArray("<root><Network"),
         QStringLiteral("It was not opened and is kept as it is."), false},
        {"a type file that is a FIFO", QStringLiteral("structType/User_Type.st"), QByteArray(),
         QStringLiteral("structType/User_Type.st (it is not a regular file)"), true},
        {"a type file of 5 MiB", QStringLiteral("structType/User_Type.st"), QByteArray(5 << 20, ' '),
         QStringLiteral("structType/User_Type.st (it is larger than 4 MiB)"), true},
    };
    for (const Case &c : cases) {
        // The type cases need the project file to declare User_Type, as their file belongs to that
        // type; the others use the plain copy.
        const QString folder =
            c.typed ? copyOfTemplate(QStringLiteral("unread"), {{QStringLiteral("<project_info"), withType}}) : copyOfTemplate(QStringLiteral("unread"));
        const QString path = folder + QLatin1Char('/') + c.file;
        // The copy need not have a structType folder, so the file's parent is made where it is
        // missing.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        (void)QFile::remove(path);
        if (c.bytes.isEmpty()) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << c.name;
        } else {
            ASSERT_TRUE(writeFileBytes(path, c.bytes)) << c.name;
        }
        FifoWatch watch(path);
        MainWindow window;
        const QString told = openThroughMenu(window, folder).join(QLatin1Char('\n'));
        ASSERT_TRUE(window.project()) << c.name;
        EXPECT_TRUE(told.contains(c.told)) << c.name << ": " << told.toStdString();
        // Changes the project away from the file in question, so the save has something to write
        // and still must leave that file alone.
        window.project()->comment = QStringLiteral("edited");
        EXPECT_EQ(saveWithCtrlS(window), QStringList()) << c.name;
        EXPECT_TRUE(window.closeProject(false));
        EXPECT_FALSE(watch.stop()) << c.name << ": the open waited on the FIFO";
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << c.name;
        // A FIFO has no content to compare, so its kind is checked; the other files are compared
        // byte for byte.
        if (c.bytes.isEmpty()) {
            EXPECT_TRUE(S_ISFIFO(status.st_mode)) << c.name;
        } else {
            QByteArray now;
            EXPECT_TRUE(readFileBytes(path, now) && now == c.bytes) << c.name;
        }
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    uninstallBuildParts();
}
