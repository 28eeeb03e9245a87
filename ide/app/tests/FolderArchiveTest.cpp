/*
 * Packs real folder trees into zips and containers, unpacks them again and compares names, bytes,
 * modes and owners. Archives that the program's own writer would not make are put together through
 * libzip by craftZip and wrapped by containerOf. Tests of a refused extraction mostly share one
 * pattern: a target with known content, an attempt to unpack, and a listing that would show
 * anything written before the refusal. Others have 7-Zip read the result, plant links from a
 * second thread while a pack runs, or limit the file size so that a write breaks off.
 */
#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>
#include <app/FolderOps.h>
#include <foundation/files/tests/FileFaults.h>
#include <foundation/files/tests/FolderFiles.h>
#include "QtPrinters.h"
#include "TreeFixture.h"
#include <foundation/zip/ZipHelper.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <zip.h>
#include <MissingPeer.h>
#include <OtherAccount.h>

#include <atomic>
#include <random>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// An entry for craftZip. For a link, data is the path it points at; the flags choose the
// attributes stored with the entry.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
    bool link = false;
    bool folder = false;
    bool dos = false; // no Unix attributes, as the IDE's writer of old left them
};

// A zip written straight through libzip, for entries our writer never makes.
QByteArray craftZip(const QString &zipPath, const QList<RawEntry> &entries)
{
    int error = 0;
    // ZIP_TRUNCATE drops what an earlier call left at the path, so a loop can craft different
    // archives under one name.
    zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    if (!archive)
        return {};
    // libzip does not copy these buffers and reads them only in zip_close, so they must live until
    // then. The list may move its elements as it grows, but the bytes they refer to stay where
    // they are.
    QList<QByteArray> keep;
    for (const RawEntry &entry : entries) {
        keep << entry.data;
        zip_source_t *source = zip_source_buffer(archive, keep.last().constData(), keep.last().size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << entry.name.constData();
        // Stored entries keep their text readable in the file, which lets a test find an entry's
        // content and damage it.
        zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        // The upper 16 bits hold the Unix mode; 0120000 is the type of a symbolic link.
        if (entry.link)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 0120777u << 16);
        // The mode marks the entry as a folder even if its name has no slash at the end.
        if (entry.folder)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, 040755u << 16);
        if (entry.dos)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_DOS, 0);
    }
    // libzip writes the archive here, so the file can be read back only after this call.
    EXPECT_EQ(zip_close(archive), 0);
    QByteArray bytes;
    EXPECT_TRUE(readFileBytes(zipPath, bytes));
    return bytes;
}

class FolderArchive : public TreeFixture
{
protected:
    // With no metadata and no password the container is just the magic followed by the zip bytes.
    QString containerOf(const QString &name, const QByteArray &zipBytes)
    {
        const QString file = path(name);
        EXPECT_TRUE(writeFileBytes(file, buildArchiveContainer(zipBytes, QByteArray())));
        return file;
    }

    // Names come in the order in which the archive stores them, so a comparison with a list checks
    // the sorting too.
    QStringList zipNames(const QString &zipPath)
    {
        QByteArray bytes;
        EXPECT_TRUE(readFileBytes(zipPath, bytes));
        ZipHelper zip;
        EXPECT_TRUE(zip.open(bytes));
        QStringList names;
        for (int i = 0; i < zip.entryCount(); ++i)
            names << zip.entryName(i);
        return names;
    }

    // Returns -1 if 7z could not start, ran over 30 seconds or crashed; 0 therefore means that 7z
    // itself reported success.
    static int run7z(const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral("7z"), arguments);
        if (!process.waitForFinished(30000))
            return -1;
        if (output)
            *output = process.readAllStandardOutput();
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
};

} // namespace

TEST_F(FolderArchive, ZipHoldsSortedVisibleFilesOnly)
{
    const QString folder = makeTree("proj", {{"b.txt", "b"}, {"A.txt", "a"}, {"sub/c.txt", "c"}, {"empty/", ""},
                                             {".hidden", "h"}, {".cache/x", "x"}});
    // The zip lies in the folder it packs, so it must leave itself out, both while it is being
    // made and when it already exists from the first call.
    const QString zipPath = folder + "/self.zip";
    ASSERT_TRUE(zipFolder(folder, zipPath));
    EXPECT_EQ(zipNames(zipPath), (QStringList{"A.txt", "b.txt", "sub/c.txt"}));
    ASSERT_TRUE(rezipFolder(folder, zipPath));
    EXPECT_EQ(zipNames(zipPath), (QStringList{"A.txt", "b.txt", "sub/c.txt"}));

    // A folder with nothing to pack still has to give a zip that opens, with no entries.
    const QString emptyZip = path("empty.zip");
    ASSERT_TRUE(zipFolder(makeTree("nothing", {}), emptyZip));
    EXPECT_TRUE(zipNames(emptyZip).isEmpty());
    ASSERT_TRUE(compressDirectory(path("nothing"), path("empty.data"), "", ""));
    QByteArray payload = read(path("empty.data"));
    // Behind the ten bytes of the magic, the container holds the same bytes as the plain zip.
    EXPECT_EQ(payload.mid(10), read(emptyZip));
    EXPECT_TRUE(extractAndClean(path("empty.data"), path("out"), ""));
    EXPECT_TRUE(listing(path("out")).isEmpty());
}

// No pack holds a link or what it points at, wherever it points: each is left out and named, plain or with a
// password, and the folder copy of a restore copies none either.
TEST_F(FolderArchive, APackLeavesEveryLinkOutAndNamesIt)
{
    const QString outside = makeTree("outside", {{"logo.png", "outside picture"}, {"docs/manual.txt", "manual"}});
    const QString folder = makeTree("proj", {{"PRJ/Project.xml", "<project/>"}, {"HMI/screen.json", "{}"}});
    struct Link
    {
        const char *name;
        QString target;
    };
    const Link links[] = {
        {"logo.png", outside + "/logo.png"},       // a file outside
        {"HMI/logo.png", "../../outside/logo.png"}, // the same, relative
        {"docs", outside + "/docs"},               // a folder outside
        {"inside.json", "HMI/screen.json"},        // a file of the folder itself
        {"HMI/gone.png", outside + "/none.png"},   // nothing
    };
    QStringList named;
    for (const Link &link : links) {
        ASSERT_TRUE(QFile::link(link.target, folder + "/" + link.name)) << link.name;
        named << link.name;
    }
    // The list of left-out links is expected sorted by whole path, not in the order in which they
    // were made.
    named.sort();
    for (const QString &password : {QString(), QStringLiteral("secret")}) {
        SCOPED_TRACE(password.toStdString());
        // The old value shows that the list is replaced and not added to.
        QStringList leftOut{"stale"};
        const QString zipPath = path("packed.zip");
        ASSERT_TRUE(zipFolder(folder, zipPath, password, nullptr, &leftOut));
        EXPECT_EQ(zipNames(zipPath), (QStringList{"HMI/screen.json", "PRJ/Project.xml"}));
        EXPECT_EQ(leftOut, named);
        leftOut = QStringList{"stale"};
        const QString container = path("packed.data");
        ASSERT_TRUE(compressDirectory(folder, container, password, "", nullptr, &leftOut));
        EXPECT_EQ(leftOut, named);
        // The password's length, 0 or 6, gives each pass its own target folder.
        const QString out = path("out-" + QString::number(password.size()));
        ASSERT_TRUE(extractAndClean(container, out, password));
        EXPECT_EQ(listing(out), (QStringList{"HMI/", "HMI/screen.json", "PRJ/", "PRJ/Project.xml"}));
    }
    const QString copy = path("copied");
    ASSERT_TRUE(copyFolderFiles(folder, copy));
    EXPECT_EQ(listing(copy), (QStringList{"HMI/", "HMI/screen.json", "PRJ/", "PRJ/Project.xml"}));
}

TEST_F(FolderArchive, AesEntriesOpenIn7zWithThePassword)
{
    if (QStandardPaths::findExecutable("7z").isEmpty())
        QUORVANTIS_MISSING_PEER("7z (p7zip-full) is not installed");
    const QString folder = makeTree("proj", {{"main.st", "PROGRAM main\nEND_PROGRAM\n"}, {"sub/var.xml", "<v/>"}});
    const QString zipPath = path("out/sealed.zip");
    ASSERT_TRUE(zipFolder(folder, zipPath, "s3cret!"));

    QByteArray listing;
    // With -slt 7z prints each property on its own line, so the number of Method lines is the
    // number of encrypted entries.
    ASSERT_EQ(run7z({"l", "-slt", "-ps3cret!", zipPath}, &listing), 0);
    EXPECT_EQ(listing.count("Method = AES-256"), 2) << listing.constData();
    EXPECT_TRUE(listing.contains("Path = sub/var.xml"));
    // The files were made a moment ago, so this fixed time comes from the writer; equal folders
    // could not give equal archives without it.
    EXPECT_TRUE(listing.contains("Modified = 2000-01-01 00:00:00"));

    // The -y answers any question of 7z, so it cannot sit waiting for input.
    EXPECT_NE(run7z({"x", "-y", "-pwrong", "-o" + path("bad"), zipPath}), 0);
    ASSERT_EQ(run7z({"x", "-y", "-ps3cret!", "-o" + path("x"), zipPath}), 0);
    EXPECT_EQ(read(path("x/main.st")), "PROGRAM main\nEND_PROGRAM\n");
    EXPECT_EQ(read(path("x/sub/var.xml")), "<v/>");

    // Our own reader opens the entries with the password too.
    QByteArray bytes;
    ASSERT_TRUE(readFileBytes(zipPath, bytes));
    ZipHelper zip;
    ASSERT_TRUE(zip.open(bytes));
    QByteArray data;
    // The archive opens and the name is found without a password; only the content needs it.
    EXPECT_FALSE(zip.readEntry(zip.findEntry("main.st"), data, "wrong"));
    ASSERT_TRUE(zip.readEntry(zip.findEntry("main.st"), data, "s3cret!"));
    EXPECT_EQ(data, "PROGRAM main\nEND_PROGRAM\n");
}

TEST_F(FolderArchive, ContainerRoundTripWithAndWithoutPassword)
{
    const QString folder = makeTree("proj", {{"PRJ/Project.xml", "<p><project_info/></p>"}, {"a.bin", QByteArray(3000, '\x01')}});
    // The second password has letters outside ASCII, so packing, listing and unpacking must all
    // turn it into the same bytes.
    for (const QString &password : {QString(), QString("pässwörd")}) {
        const QString archive = path("prj.data");
        // The blanks in front of the metadata are gone when it is read back below.
        ASSERT_TRUE(compressDirectory(folder, archive, password, "  {\"desc\":\"snapshot\"}"));
        EXPECT_FALSE(QFile::exists(archive + ".plain.tmp"));
        EXPECT_EQ(listArchiveEntries(archive, password), (QStringList{"PRJ/Project.xml", "a.bin"}));

        const QString target = path("restored" + QString::number(password.size()));
        QString meta;
        // A slash at the end of the target is accepted and makes no difference to the result.
        ASSERT_TRUE(extractAndClean(archive, target + "/", password, &meta));
        EXPECT_EQ(meta, "{\"desc\":\"snapshot\"}");
        EXPECT_EQ(listing(target), (QStringList{"PRJ/", "PRJ/Project.xml", "a.bin"}));
        EXPECT_EQ(read(target + "/a.bin"), QByteArray(3000, '\x01'));
        EXPECT_FALSE(QFile::exists(target + "/.det_unzip_tmp.zip"));
    }
    // Metadata no reader could find again is refused; the old file stays.
    EXPECT_FALSE(compressDirectory(folder, path("prj.data"), "", "not json"));
    EXPECT_FALSE(compressDirectory(folder, path("prj.data"), "", "[" + QString(70000, 'x') + "]"));
    // The second pass of the loop wrote this file last, so its password opens it, and the two
    // refused calls left it whole.
    EXPECT_EQ(listArchiveEntries(path("prj.data"), "pässwörd"), (QStringList{"PRJ/Project.xml", "a.bin"}));
    // A password-protected archive lists nothing without its password.
    ASSERT_TRUE(compressDirectory(folder, path("locked.data"), "pw", ""));
    EXPECT_TRUE(listArchiveEntries(path("locked.data"), "").isEmpty());
    EXPECT_TRUE(listArchiveEntries(path("locked.data"), "wrong").isEmpty());
}

// This can hold only without a password, since the salt makes every encrypted payload different.
TEST_F(FolderArchive, PlainArchivesAreReproducible)
{
    const QString folder = makeTree("proj", {{"a.txt", "a"}, {"b/c.txt", "c"}});
    ASSERT_TRUE(compressDirectory(folder, path("one.data"), "", "{\"m\":1}"));
    ASSERT_TRUE(compressDirectory(folder, path("two.data"), "", "{\"m\":1}"));
    EXPECT_EQ(read(path("one.data")), read(path("two.data")));
}

// Each packed file's mode and owner go into the archive and come back with it, plain and with a password: a
// private file stays private, a script keeps its x bit, another account's file stays that account's (where
// this account may give it, as root may). Set-ID bits are not given back, and said so; an archive written
// without the record (an older one) gives the files the default mode.
TEST_F(FolderArchive, AFilesModeAndOwnerComeBackFromItsArchive)
{
    const QuorvantisTest::OtherAccount other;
    const struct
    {
        const char *file;
        mode_t mode;
        bool others;
    } files[] = {
        {"PLC_0/notes.txt", 0600, true}, {"run.sh", 0755, false}, {"PLC_0/HMI/services.json", 0600, false},
        {"shared.txt", 0664, false},     {"readonly.txt", 0444, false},
    };
    std::map<QString, QString> packed;
    const QString folder = makeTree("proj", {{"PRJ/Project.xml", "<p><project_info/></p>"},
                                             {"PLC_0/notes.txt", "private"},
                                             {"run.sh", "#!/bin/sh\n"},
                                             {"PLC_0/HMI/services.json", "{\"password\":\"broker\"}"},
                                             {"shared.txt", "group"},
                                             {"readonly.txt", "kept"},
                                             {"setuid", "a program"}});
    for (const auto &file : files) {
        const QByteArray name = QFile::encodeName(folder + "/" + file.file);
        ASSERT_EQ(::chmod(name.constData(), file.mode), 0);
        // Without a second account to give the file to, it keeps its owner and the rest of the
        // test still holds.
        if (file.others && other.available()) {
            ASSERT_EQ(::chown(name.constData(), other.uid(), other.gid()), 0);
        }
        // Taken after the mode and owner are set, so the expected value is what the disk really
        // holds.
        packed[file.file] = entryShape(folder + "/" + file.file);
    }
    // This file is left out of the map because it must come back changed: 04755 goes in and 0755
    // comes out, with a line in notWhole.
    ASSERT_EQ(::chmod(QFile::encodeName(folder + "/setuid").constData(), 04755), 0);
    for (const QString &password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "with a password");
        const QString archive = path("modes" + password + ".data");
        ASSERT_TRUE(compressDirectory(folder, archive, password, QString()));
        const QString target = path("modes-out" + password);
        QStringList notWhole;
        ASSERT_TRUE(extractAndClean(archive, target, password, nullptr, &notWhole));
        for (const auto &[file, shape] : packed)
            EXPECT_EQ(entryShape(target + "/" + file), shape) << file.toStdString();
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(target + "/setuid").constData(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0755u);
        EXPECT_EQ(notWhole, QStringList{"setuid (its set-ID bits are not given back)"});
        // The chosen entries of an archive come back so too.
        const QString chosen = path("chosen" + password);
        ASSERT_TRUE(extractArchiveEntries(archive, chosen, {"run.sh"}, password));
        EXPECT_EQ(entryShape(chosen + "/run.sh"), packed.at("run.sh"));
    }
    // An older archive keeps no mode: its files come out as any new file does.
    const QString older = path("older.zip");
    // The last flag leaves the entry without Unix attributes, so there is no mode to give back.
    craftZip(older, {{"run.sh", "#!/bin/sh\n", false, false, true}});
    const QString olderArchive = containerOf("older.data", read(older));
    const QString target = path("older-out");
    QStringList notWhole;
    ASSERT_TRUE(extractAndClean(olderArchive, target, QString(), nullptr, &notWhole));
    // A file written now shows the default mode under the current umask, so the test need not
    // assume one.
    const QString made = path("made.txt");
    ASSERT_TRUE(writeFileBytes(made, "new"));
    struct stat unpacked {};
    struct stat fresh {};
    ASSERT_EQ(::lstat(QFile::encodeName(target + "/run.sh").constData(), &unpacked), 0);
    ASSERT_EQ(::lstat(QFile::encodeName(made).constData(), &fresh), 0);
    EXPECT_EQ(unpacked.st_mode & 07777, fresh.st_mode & 07777);
    EXPECT_EQ(read(target + "/run.sh"), "#!/bin/sh\n");
    // A mode that was not recorded is not reported as lost.
    EXPECT_TRUE(notWhole.isEmpty());
}

// A project folder's archive holds every folder as an entry with its mode, those that hold files too: an
// owner-only folder comes back so with the file in it that every account could read elsewhere, a folder shut to
// writes holds its file still, plain and with a password. Another program's reader (7-Zip) unpacks the archive
// as before; a pack for a device holds files only.
TEST_F(FolderArchive, AFoldersModeComesBackFromItsArchive)
{
    const QString folder = makeTree("proj", {{"PRJ/Project.xml", "<p><project_info/></p>"},
                                             {"PLC_0/keys/ring.txt", "the user's keys"},
                                             {"PLC_0/shut/kept.txt", "kept"},
                                             {"PLC_0/spare/", ""}});
    const struct
    {
        const char *folder;
        // A folder with 0555 takes no new files from an ordinary account, so unpacking has to fill
        // it before it sets this mode.
        mode_t mode;
    } folders[] = {{"PLC_0/keys", 0700}, {"PLC_0/shut", 0555}, {"PLC_0/spare", 0750}, {"PLC_0", 0710}};
    std::map<QString, QString> packed;
    for (const auto &entry : folders) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder + "/" + entry.folder).constData(), entry.mode), 0) << entry.folder;
        packed[entry.folder] = entryShape(folder + "/" + entry.folder);
    }
    packed["PLC_0/keys/ring.txt"] = entryShape(folder + "/PLC_0/keys/ring.txt");
    for (const QString &password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.isEmpty() ? "plain" : "with a password");
        const QString archive = path("folders" + password + ".data");
        ASSERT_TRUE(compressDirectory(folder, archive, password, QString(), nullptr, nullptr, FolderEntries::Kept));
        // Each folder stands right before what it holds, and PLC_0/spare/ is there although it is
        // empty.
        EXPECT_EQ(listArchiveEntries(archive, password),
                  (QStringList{"PLC_0/", "PLC_0/keys/", "PLC_0/keys/ring.txt", "PLC_0/shut/", "PLC_0/shut/kept.txt",
                               "PLC_0/spare/", "PRJ/", "PRJ/Project.xml"}));
        const QString target = path("folders-out" + password);
        QStringList notWhole;
        ASSERT_TRUE(extractAndClean(archive, target, password, nullptr, &notWhole));
        EXPECT_EQ(notWhole, QStringList());
        for (const auto &[entry, shape] : packed)
            EXPECT_EQ(entryShape(target + "/" + entry).toStdString(), shape.toStdString()) << entry.toStdString();
        EXPECT_EQ(read(target + "/PLC_0/shut/kept.txt"), "kept");
    }
    const QString zipPath = path("folders.zip");
    ASSERT_TRUE(zipFolder(folder, zipPath, QString(), nullptr, nullptr, FolderEntries::Kept));
    if (QStandardPaths::findExecutable("7z").isEmpty())
        QUORVANTIS_MISSING_PEER("7z (p7zip-full) is not installed");
    ASSERT_EQ(run7z({"x", "-y", "-o" + path("by7z"), zipPath}), 0);
    EXPECT_EQ(read(path("by7z/PLC_0/keys/ring.txt")), "the user's keys");
    EXPECT_EQ(read(path("by7z/PRJ/Project.xml")), "<p><project_info/></p>");
    // Without FolderEntries::Kept the same folder gives files only, and the empty one leaves no
    // trace.
    ASSERT_TRUE(zipFolder(folder, zipPath));
    EXPECT_EQ(zipNames(zipPath), (QStringList{"PLC_0/keys/ring.txt", "PLC_0/shut/kept.txt", "PRJ/Project.xml"}));
}

TEST_F(FolderArchive, WrongPasswordOrDamageLeavesTargetAsItWas)
{
    const QString folder = makeTree("proj", {{"a.txt", "new a"}, {"b.txt", "new b"}});
    const QString archive = path("prj.data");
    ASSERT_TRUE(compressDirectory(folder, archive, "right", ""));
    // The target has a file of the same name with other content, so a single overwritten file
    // would show.
    const QString target = makeTree("target", {{"a.txt", "old a"}});

    EXPECT_FALSE(extractAndClean(archive, target, "wrong"));
    EXPECT_FALSE(extractAndClean(archive, target, ""));
    QByteArray bytes = read(archive);
    // The five bytes belong to the seal at the end, so the archive must be refused although the
    // cipher text is complete.
    bytes.chop(5);
    ASSERT_TRUE(writeFileBytes(path("cut.data"), bytes));
    EXPECT_FALSE(extractAndClean(path("cut.data"), target, "right"));
    ASSERT_TRUE(writeFileBytes(path("plain.data"), "no container"));
    EXPECT_FALSE(extractAndClean(path("plain.data"), target, ""));
    EXPECT_FALSE(extractAndClean(path("missing.data"), target, ""));
    EXPECT_EQ(listing(target), (QStringList{"a.txt"}));
    EXPECT_EQ(read(target + "/a.txt"), "old a");

    // A target that did not exist must not be left behind as an empty folder.
    EXPECT_FALSE(extractAndClean(archive, path("fresh/inner"), "wrong"));
    EXPECT_FALSE(QFile::exists(path("fresh/inner")));
}

TEST_F(FolderArchive, CorruptEntryWritesNothing)
{
    // The damaged entry comes second, so refusing it without writing the first means that entries
    // are checked before anything is written.
    QByteArray zip = craftZip(path("c.zip"), {{"first.txt", "FIRST-CONTENT"}, {"second.txt", "SECOND-CONTENT"}});
    const int at = zip.indexOf("SECOND-CONTENT");
    ASSERT_GT(at, 0);
    // One changed byte no longer fits the checksum that the zip keeps for the entry, while sizes
    // and offsets still do.
    zip[at] = 'X';
    const QString target = makeTree("target", {{"keep.txt", "k"}});
    EXPECT_FALSE(extractAndClean(containerOf("c.data", zip), target, ""));
    EXPECT_EQ(listing(target), (QStringList{"keep.txt"}));
}

struct UnsafeCase
{
    const char *name;
    QList<RawEntry> entries;
};

void PrintTo(const UnsafeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Joins the tree fixture with a parameter, so each row runs as a test with its own folders.
class UnsafeArchive : public FolderArchive, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeArchive, IsRefusedWholly)
{
    // The target lies one level down, so a file that climbed out with ".." would land in work,
    // which is listed as well.
    const QString target = makeTree("work/target", {{"keep.txt", "k"}});
    const QString archive = containerOf("evil.data", craftZip(path("evil.zip"), GetParam().entries));
    EXPECT_FALSE(extractAndClean(archive, target, ""));
    EXPECT_TRUE(extractArchiveFiles(archive, target).isEmpty());
    EXPECT_EQ(listing(target), (QStringList{"keep.txt"}));
    EXPECT_EQ(listing(path("work")), (QStringList{"target/", "target/keep.txt"}));
}

// Each archive starts with a harmless ok.txt, so skipping just the bad entry would show in the
// target. In nested_dot_dot one step down and two up end outside; drive_after_dot becomes a drive
// once its "./" is dropped; a leading colon is how Qt names its resources.
INSTANTIATE_TEST_SUITE_P(ArchiveEntries, UnsafeArchive, ::testing::Values(
    UnsafeCase{"dot_dot", {{"ok.txt", "1"}, {"../evil.txt", "2"}}},
    UnsafeCase{"nested_dot_dot", {{"ok.txt", "1"}, {"a/../../evil.txt", "2"}}},
    UnsafeCase{"backslash_dot_dot", {{"ok.txt", "1"}, {"..\\evil.txt", "2"}}},
    UnsafeCase{"absolute", {{"ok.txt", "1"}, {"/tmp/evil.txt", "2"}}},
    UnsafeCase{"drive", {{"ok.txt", "1"}, {"C:/evil.txt", "2"}}},
    UnsafeCase{"drive_relative", {{"ok.txt", "1"}, {"C:evil.txt", "2"}}},
    UnsafeCase{"drive_after_dot", {{"ok.txt", "1"}, {"./c:evil.txt", "2"}}},
    UnsafeCase{"resource_path", {{"ok.txt", "1"}, {":evil.txt", "2"}}},
    UnsafeCase{"link", {{"ok.txt", "1"}, {"escape", "/etc", true}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderArchive, AnArchiveOverTheEntryLimitIsRefusedWholly)
{
    QList<RawEntry> entries;
    // The loop includes the limit itself, which makes one entry more than is allowed.
    for (int i = 0; i <= ZipHelper::Limits().maxEntries; ++i)
        entries.append({"f" + QByteArray::number(i), "x"});
    const QString target = makeTree("target", {{"keep.txt", "k"}});
    EXPECT_FALSE(extractAndClean(containerOf("many.data", craftZip(path("many.zip"), entries)), target, ""));
    EXPECT_EQ(listing(target), (QStringList{"keep.txt"}));
}

TEST_F(FolderArchive, ExistingLinkInTargetIsNotFollowed)
{
    const QString outside = makeTree("outside", {});
    const QString target = makeTree("target", {});
    ASSERT_TRUE(QFile::link(outside, target + "/sub"));
    const QList<QList<RawEntry>> archives{
        {{"sub/planted.txt", "x"}},
        {{"sub/made/", ""}},
        {{"sub/made", "", false, true}},
        {{"sub/", ""}, {"ok.txt", "1"}},
    };
    for (const QList<RawEntry> &entries : archives) {
        const QString archive = containerOf("a.data", craftZip(path("a.zip"), entries));
        EXPECT_FALSE(extractAndClean(archive, target, "")) << entries.first().name.constData();
        EXPECT_TRUE(listing(outside).isEmpty()) << entries.first().name.constData();
        EXPECT_FALSE(QFile::exists(target + "/ok.txt"));
    }
}

// The name "./." comes down to the target itself. That is no reason to refuse the archive, and the
// entries after it must still arrive with their own bytes.
TEST_F(FolderArchive, FolderEntryNamingTheTargetIsSkipped)
{
    const QString target = makeTree("target", {});
    const QString archive = containerOf("a.data", craftZip(path("a.zip"), {{"./.", "", false, true},
                                                                              {"one.txt", "1"}, {"two.txt", "2"}}));
    ASSERT_TRUE(extractAndClean(archive, target, ""));
    EXPECT_EQ(listing(target), (QStringList{"one.txt", "two.txt"}));
    EXPECT_EQ(read(target + "/one.txt"), "1");
    EXPECT_EQ(read(target + "/two.txt"), "2");
}

TEST_F(FolderArchive, ExtractChosenEntries)
{
    // The "../x" entry would make a whole extraction fail, yet it does not matter here as long as
    // it is not asked for.
    const QString archive = containerOf("a.data", craftZip(path("a.zip"), {{"./a/b.txt", "dot"}, {"x/y.txt", "y"},
                                                                              {"z.txt", "z"}, {"../x", "evil"}}));
    const QString target = path("t");
    // Entries are asked for by the name the archive stores, here with "./", while the file lands
    // at the tidied path a/b.txt.
    ASSERT_TRUE(extractArchiveEntries(archive, target, {"./a/b.txt", "x/y.txt"}, ""));
    EXPECT_EQ(listing(target), (QStringList{"a/", "a/b.txt", "x/", "x/y.txt"}));
    EXPECT_EQ(read(target + "/a/b.txt"), "dot");

    // Apart from the empty list, each begins with a name that exists, so writing before all names
    // are checked would leave z.txt behind. "Z.TXT" is refused because names are compared with
    // case.
    for (const QStringList &names : {QStringList{"z.txt", "../x"}, QStringList{"z.txt", ""}, QStringList{"z.txt", "Z.TXT"},
                                     QStringList{"z.txt", "/etc/x"}, QStringList{"z.txt", "C:/x"}, QStringList{}}) {
        EXPECT_FALSE(extractArchiveEntries(archive, target, names, "")) << names.join(',').toStdString();
        EXPECT_FALSE(QFile::exists(target + "/z.txt"));
    }
    EXPECT_FALSE(extractArchiveEntries(archive, "", {"z.txt"}, ""));
}

// A drive counts only at the very start and only with one letter: "a:b" is refused, while "ab:c",
// "1:x" and "PLC_0/C:x" pass. Two dots count only as a whole part, so "a..b" passes but "a/.."
// does not.
TEST(FolderArchiveNames, UnsafeEntryPaths)
{
    for (const char *name : {"", "/etc/x", "..", "../x", "a/../../x", "a/..", "C:/x", "a:b", "C:", "z:x", ":x", ":"})
        EXPECT_TRUE(isUnsafeEntryPath(name)) << name;
    for (const char *name : {"a/b.txt", "./a/b.txt", "a..b", "..a/b", "a/..b", "PLC_0/a:b", "PLC_0/:x", "notes:",
                             "ab:c", "1:x", "PLC_0/C:x", "a/::"})
        EXPECT_FALSE(isUnsafeEntryPath(name)) << name;
}

namespace {

// Whether a file of that name must come back from its archive as it went, decided apart from the archive's
// code: every reader refuses a name beginning with a drive (a letter and ':') or with ':', and reads '\' as a
// folder's separator; any other ':' is a character of the name.
bool comesBackAsItWent(const QString &name)
{
    // The letters are spelled out because QChar::isLetter would also accept letters of other
    // scripts, which name no drive.
    const bool drive = name.size() >= 2 && name.at(1) == QLatin1Char(':')
                       && QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").contains(name.at(0));
    return !drive && !name.startsWith(QLatin1Char(':')) && !name.contains(QLatin1Char('\\'));
}

// Names of odd characters at one to three depths, none hidden, none "." or "..", a folder's ending in '/'.
QStringList oddEntryNames(unsigned seed, int count)
{
    // The standard fixes this generator's sequence for a seed, so a failing name comes up again on
    // the next run and on other platforms.
    std::mt19937 random(seed);
    // There is no dot among the characters, so no part can be hidden, "." or "..".
    const QString characters = QStringLiteral("ab:Cz\\1");
    QStringList names;
    while (names.size() < count) {
        QStringList parts;
        const int depth = 1 + int(random() % 3);
        for (int i = 0; i < depth; ++i) {
            QString part;
            // The length, 1 to 4, is drawn once when the loop starts and not again for each
            // character.
            for (int length = 1 + int(random() % 4); part.size() < length;)
                part += characters.at(int(random() % characters.size()));
            parts.append(part);
        }
        // About one name in four gets a slash and so stands for an empty folder.
        names.append(parts.join(QLatin1Char('/')) + (random() % 4 == 0 ? QStringLiteral("/") : QString()));
    }
    return names;
}

} // namespace

// A file or empty folder of an odd name packed as a protected project's archive is packed: ':' at its start,
// middle or end below the top, a drive's form deeper down, come back as they went with their bytes; a name
// every reader refuses, or reads as another, is refused by the writer, naming it, before any archive is there:
// the folder on its path where it first goes wrong, as the archive holds each folder as an entry of its own.
TEST_F(FolderArchive, AnArchiveHoldsOnlyNamesItsReadersGiveBackAsTheyWent)
{
    QStringList names{"PLC_0/:notes", "PLC_0/a:b.txt", "PLC_0/notes:", "PLC_0/C:x", "PLC_0/C:/x", "GLOBAL/a:b/",
                      "1:x", "notes:", "C:x", "c:", "C:/x", ":notes", ":/x", "PLC_0/a\\b.txt", "a\\b/"};
    // With 40 names from each seed, 120 join the 15 written out above.
    for (const unsigned seed : {11u, 12u, 13u})
        names += oddEntryNames(seed, 40);
    int refused = 0;
    for (const QString &name : qAsConst(names)) {
        SCOPED_TRACE(name.toStdString());
        // The slash at the end only marks a folder and is no part of its name.
        const QString relative = name.endsWith('/') ? name.chopped(1) : name;
        // Each file holds its own name as content, so bytes that came back under another name
        // would show.
        const QString folder = makeTree("odd", {{"PRJ/Project.xml", "<project/>"}, {name, name.toUtf8()}});
        const QString archive = path("odd.data");
        QString failure;
        const bool packed = compressDirectory(folder, archive, "pw", "", &failure, nullptr, FolderEntries::Kept);
        if (comesBackAsItWent(relative)) {
            EXPECT_TRUE(packed) << failure.toStdString();
            const QString out = path("out");
            EXPECT_TRUE(extractAndClean(archive, out, "pw"));
            EXPECT_EQ(listing(out), listing(folder));
            if (!name.endsWith('/')) {
                EXPECT_EQ(read(out + '/' + name), name.toUtf8());
            }
            QDir(out).removeRecursively();
        } else {
            ++refused;
            EXPECT_FALSE(packed);
            // Finds the shortest leading path that is refused. For "C:/x" that is "C:"; for
            // "PLC_0/a\b.txt" the folder passes and the whole path is named. The loop ends because
            // the full name is known to be refused here.
            QString unheld = relative.section(QLatin1Char('/'), 0, 0);
            for (int part = 1; comesBackAsItWent(unheld); ++part)
                unheld = relative.section(QLatin1Char('/'), 0, part);
            EXPECT_TRUE(failure.startsWith(unheld + QStringLiteral(": an archive cannot hold this name, ")))
                << failure.toStdString();
            EXPECT_FALSE(QFileInfo::exists(archive));
        }
        // The next name uses the same folder and archive paths, so nothing of this one may remain.
        QDir(folder).removeRecursively();
        QFile::remove(archive);
    }
    // Guards against a table that tests one side only: at least 11 names must be refused and at
    // least 11 packed.
    EXPECT_GT(refused, 10);
    EXPECT_LT(refused, names.size() - 10);
}

// Each package fails at a later step, so the codes show how far the check came: 1 no file, 2 no
// container, 3 not opened with this password, 4 no PRJ/Project.xml, 5 XML that is broken or has no
// project_info, 0 for a good package.
TEST_F(FolderArchive, CheckProjectPackageCodes)
{
    const QString good = makeTree("good", {{"PRJ/Project.xml", "<Project><project_info name=\"p\"/></Project>"}});
    const QString noInfo = makeTree("noinfo", {{"PRJ/Project.xml", "<Project><other/></Project>"}});
    const QString broken = makeTree("broken", {{"PRJ/Project.xml", "<Project>"}});
    const QString none = makeTree("none", {{"readme.txt", "x"}});
    ASSERT_TRUE(compressDirectory(good, path("good.QvProjzip"), "pw", "{\"v\":1}"));
    ASSERT_TRUE(compressDirectory(noInfo, path("noinfo.QvProjzip"), "", ""));
    ASSERT_TRUE(compressDirectory(broken, path("broken.QvProjzip"), "", ""));
    ASSERT_TRUE(compressDirectory(none, path("none.QvProjzip"), "", ""));
    ASSERT_TRUE(writeFileBytes(path("plain.QvProjzip"), "PK"));

    QString meta;
    EXPECT_EQ(checkProjectPackage(path("good.QvProjzip"), "pw", &meta), 0);
    EXPECT_EQ(meta, "{\"v\":1}");
    EXPECT_EQ(checkProjectPackage(path("good.QvProjzip"), "wrong"), 3);
    EXPECT_EQ(checkProjectPackage("", ""), 1);
    EXPECT_EQ(checkProjectPackage(path("missing"), ""), 1);
    EXPECT_EQ(checkProjectPackage(path("plain.QvProjzip"), ""), 2);
    EXPECT_EQ(checkProjectPackage(path("none.QvProjzip"), ""), 4);
    EXPECT_EQ(checkProjectPackage(path("noinfo.QvProjzip"), ""), 5);
    EXPECT_EQ(checkProjectPackage(path("broken.QvProjzip"), ""), 5);
    // Given a folder, the check also unpacks the package into it.
    EXPECT_EQ(checkProjectPackage(path("good.QvProjzip"), "pw", nullptr, path("into")), 0);
    EXPECT_TRUE(QFile::exists(path("into/PRJ/Project.xml")));
}

// Puts a link to target at name over and over (a link made beside it, renamed over whatever is there) until
// stopped: a link planted at any moment.
class LinkPlanter
{
public:
    // The names are encoded before the thread starts and kept as its own copies, so it does not
    // depend on the arguments.
    LinkPlanter(const QString &name, const QString &target)
        : m_thread([this, name = QFile::encodeName(name), target = QFile::encodeName(target)] {
              const QByteArray planting = name + ".planting";
              // symlink fails if the name is taken, so the link is made under a side name and
              // renamed over the real one; the rename replaces whatever file is there in one step.
              while (!m_stop) {
                  ::unlink(planting.constData());
                  if (::symlink(target.constData(), planting.constData()) == 0)
                      ::rename(planting.constData(), name.constData());
              }
              ::unlink(planting.constData());
          })
    {
    }
    // The thread must be joined, since destroying a running std::thread ends the program. The last
    // link may stay at the name, so the caller has to remove it.
    ~LinkPlanter()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    // Declared before the thread because members are initialised in this order, and the thread
    // reads it as soon as it starts.
    std::atomic_bool m_stop{false};
    std::thread m_thread;
};

// A folder packed while a link to a file of the user's, or to a path that does not exist, is planted over and
// over at the name beside the archive where its plain copy once lay: nothing is written or read through the link,
// the archive holds the folder.
TEST_F(FolderArchive, APackFollowsNoLinkPlantedBesideIt)
{
    const QString users = path("users.txt");
    ASSERT_TRUE(writeFileBytes(users, "the user's own file\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(users).constData(), 0644), 0);
    // The mode is watched as well as the content, since permissions could also be changed through
    // a link. A missing file gives -1, which equals no mode.
    const auto modeOfUsers = [&users] {
        struct stat st;
        return ::lstat(QFile::encodeName(users).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // The folder exists although the file does not, so a write through the dangling link would
    // succeed and be seen.
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    const QString missing = path("elsewhere/made.zip");
    const struct {
        const char *name;
        QString folder;
        QStringList entries;
    } folders[] = {
        {"a project", makeTree("proj", {{"PRJ/Project.xml", "<p><project_info/></p>"}, {"a.bin", QByteArray(3000, '\x01')}}),
         {"PRJ/Project.xml", "a.bin"}},
        {"an empty folder", makeTree("nothing", {}), {}},
    };
    const QString archive = path("prj.data");
    for (const auto &packed : folders) {
        for (const QString &target : {users, missing}) {
            SCOPED_TRACE(std::string(packed.name) + " beside a link to " + target.toStdString());
            // Whether the link lands at a bad moment depends on timing, so each pairing is tried
            // 20 times.
            for (int round = 0; round < 20; ++round) {
                bool written = false;
                {
                    // The block ends the planter before the results are checked, so nothing moves
                    // while they are read.
                    const LinkPlanter planter(archive + ".plain.tmp", target);
                    written = compressDirectory(packed.folder, archive, "pw", "");
                }
                EXPECT_TRUE(written);
                EXPECT_EQ(listArchiveEntries(archive, "pw"), packed.entries);
                EXPECT_EQ(read(users), QByteArray("the user's own file\n"));
                EXPECT_EQ(modeOfUsers(), 0644);
                EXPECT_FALSE(QFileInfo::exists(missing));
                // Removes the link that the planter may have left, not the file it points at.
                QFile::remove(archive + ".plain.tmp");
                // Stops at the first bad round, as the 80 rounds in all would otherwise repeat the
                // same failure.
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST_F(FolderArchive, FailedWriteKeepsPreviousArchive)
{
    const QString folder = makeTree("proj", {{"big.bin", QByteArray(64 * 1024, 'b')}});
    const QString archive = path("prj.data");
    ASSERT_TRUE(writeFileBytes(archive, "previous archive"));
    // A leftover under this name has to be gone afterwards even though the pack itself fails.
    ASSERT_TRUE(writeFileBytes(archive + ".plain.tmp", "stale"));
    {
        // The limit is a quarter of the file to be packed and holds only inside the braces, so the
        // files can be read back without it.
        FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(compressDirectory(folder, archive, "", ""));
    }
    EXPECT_EQ(read(archive), "previous archive");
    EXPECT_FALSE(QFile::exists(archive + ".plain.tmp"));

    const QString pack = path("screens.zip");
    // The first pack is small and made before the limit, so there is a good one to lose when the
    // larger folder fails to replace it.
    ASSERT_TRUE(rezipFolder(makeTree("small", {{"s.txt", "s"}}), pack));
    const QByteArray previousPack = read(pack);
    {
        FileSizeLimit limit(16 * 1024);
        EXPECT_FALSE(rezipFolder(folder, pack));
    }
    EXPECT_EQ(read(pack), previousPack);
}
