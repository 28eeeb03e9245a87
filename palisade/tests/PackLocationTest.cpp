/*
 * Turns pack paths into root folders and checks the outcome, for a plain folder, a folder holding
 * a zip named HMI, and a zip file. The tests build their packs inside a LogSandbox, call the
 * resolver, the extractor or the seeder, and compare the returned root, the error text, the logged
 * lines and the files on disk. Where one PackIndex is passed to several resolves, the order
 * counts, because a later resolve replaces the extraction folder an earlier one left in it.
 */
#include "PaliTestSupport.h"

#include <foundation/files/tests/FileFaults.h>
#include <palisade/shell/PackIndex.h>
#include <palisade/shell/PackLocation.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

namespace {

// Zip items are written as name=content, so this one becomes an entry index.json holding 19 bytes
// of JSON. The byte count matters to the tests that set size bounds.
const QString kIndex = QStringLiteral("index.json={\"schemaVersion\":1}");

// Gives a file a fixed time, so that which of zip and index.json counts as newer does not depend
// on how quickly the test wrote them.
void setMtime(const QString &path, qint64 seconds)
{
    struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(QFile::encodeName(path).constData(), times);
}

// Paths come back relative to the folder and sorted, so they compare with a literal list whatever
// order the directory yields. A folder that does not exist gives an empty list.
QStringList filesUnder(const QString &folder)
{
    QStringList out;
    // Hidden and System widen the net for unwanted output: dot files are listed, and so is a
    // symbolic link whose target is missing, which Files alone would pass over.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(folder).relativeFilePath(it.next()));
    out.sort();
    return out;
}

} // namespace

TEST(PackLocation, FoldersAndDeviceZips)
{
    LogSandbox box;
    const QString dev = box.path(QStringLiteral("dev"));
    writeText(QDir(dev).filePath(QStringLiteral("index.json")), "{\"schemaVersion\":1}");
    ASSERT_TRUE(writeZip(QDir(dev).filePath(QStringLiteral("HMI")), {kIndex, QStringLiteral("from-zip.txt=z")}));
    // Both files get the same second, and the zip is still the one used: a tie goes to the zip.
    setMtime(QDir(dev).filePath(QStringLiteral("index.json")), 1700000000);
    setMtime(QDir(dev).filePath(QStringLiteral("HMI")), 1700000000);

    Hmi::PackIndex pack;
    QString root;
    QString error;
    ASSERT_TRUE(Hmi::resolvePackPath(pack, dev, root, error)) << error.toStdString();
    // An ASSERT, because the next line dereferences the folder.
    ASSERT_TRUE(pack.extractionFolder);
    EXPECT_TRUE(root.startsWith(pack.extractionFolder->path()));
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("from-zip.txt"))));
    EXPECT_TRUE(box.logged(QStringLiteral("extracted device HMI zip to %1").arg(root)));

    // Now the zip is older, 1600000000 against 1700000000, so the folder itself becomes the root
    // and nothing from the zip is used.
    setMtime(QDir(dev).filePath(QStringLiteral("HMI")), 1600000000);
    ASSERT_TRUE(Hmi::resolvePackPath(pack, dev, root, error));
    EXPECT_EQ(root, QDir(dev).absolutePath());

    // A device zip that cannot be extracted falls back to the folder beside it.
    writeText(QDir(dev).filePath(QStringLiteral("HMI")), "PK broken archive");
    // The newer time is needed for the broken archive to be tried at all; with an older one the
    // folder would win before the zip mattered.
    setMtime(QDir(dev).filePath(QStringLiteral("HMI")), 1800000000);
    ASSERT_TRUE(Hmi::resolvePackPath(pack, dev, root, error));
    EXPECT_EQ(root, QDir(dev).absolutePath());
    EXPECT_FALSE(pack.extractionFolder);
    EXPECT_TRUE(box.loggedAt(QStringLiteral("error"), QStringLiteral("cannot read HMI zip")));

    const QString bare = box.path(QStringLiteral("bare"));
    // A file with the right name but other content does not count as a zip, so this folder has
    // neither source and the error names both.
    writeText(QDir(bare).filePath(QStringLiteral("HMI")), "not a zip");
    EXPECT_FALSE(Hmi::resolvePackPath(pack, bare, root, error));
    EXPECT_EQ(error, QStringLiteral("missing index.json or HMI zip in %1").arg(QDir(bare).absolutePath()));

    EXPECT_FALSE(Hmi::resolvePackPath(pack, box.path(QStringLiteral("nowhere")), root, error));
    EXPECT_EQ(error, QStringLiteral("pack path missing: %1").arg(box.path(QStringLiteral("nowhere"))));
    // The same file given directly as the pack path exists, so it gets a third message, distinct
    // from the one for a missing path.
    EXPECT_FALSE(Hmi::resolvePackPath(pack, QDir(bare).filePath(QStringLiteral("HMI")), root, error));
    EXPECT_EQ(error, QStringLiteral("not a directory or HMI zip: %1").arg(QDir(bare).filePath(QStringLiteral("HMI"))));
}

TEST(PackLocation, ZipLayoutsTable)
{
    // An empty error marks a row that must succeed. The root is then the target plus rootSuffix:
    // nothing for index.json at the top, "/pack" when a single top folder holds it.
    struct Case
    {
        const char *name;
        QStringList items;
        QString rootSuffix; // empty: the extraction fails
        QString error;
    };
    const QList<Case> cases{
        {"top level", {kIndex}, QString(), QString()},
        {"one top folder", {QStringLiteral("pack/") , QStringLiteral("pack/index.json={}")}, QStringLiteral("/pack"), QString()},
        {"two top folders", {QStringLiteral("a/index2.json={}"), QStringLiteral("b/x.json={}")}, QString(),
         QStringLiteral("HMI zip missing index.json: %1")},
        {"only refused entries", {QStringLiteral("../evil.json=x")}, QString(), QStringLiteral("failed to extract HMI zip %1")},
    };
    LogSandbox box;
    int n = 0;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString zip = box.path(QStringLiteral("z%1.zip").arg(n++));
        ASSERT_TRUE(writeZip(zip, tc.items));
        // A new folder for each row, removed at the end of the pass, keeps one row's index.json
        // from satisfying the next.
        QTemporaryDir target;
        QString root;
        QString error;
        const bool ok = Hmi::extractPackZip(zip, target.path(), &root, &error);
        if (tc.error.isEmpty()) {
            ASSERT_TRUE(ok) << error.toStdString();
            EXPECT_EQ(root, QDir(target.path()).absolutePath() + tc.rootSuffix);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error, tc.error.arg(zip));
        }
    }
    QTemporaryDir target;
    QString error;
    writeText(box.path(QStringLiteral("empty.zip")), QByteArray::fromHex("504b0506000000000000000000000000000000000000"));
    // The root pointer may be null when the caller wants just the verdict and the error.
    EXPECT_FALSE(Hmi::extractPackZip(box.path(QStringLiteral("empty.zip")), target.path(), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("HMI zip empty: %1").arg(box.path(QStringLiteral("empty.zip"))));
}

// A disk that fills up during the extraction fails it with the reason.
TEST(PackLocation, AFullDiskFailsTheExtraction)
{
    LogSandbox box;
    const QString zip = box.path(QStringLiteral("big.zip"));
    // The 19 bytes of index.json fit under the 4096 set below, while the image of 8192 does not,
    // so the failure falls on the second entry and the error must name it.
    ASSERT_TRUE(writeZip(zip, {kIndex, QStringLiteral("images/big.svg=") + QString(8192, QLatin1Char('x'))}));
    const QString target = box.path(QStringLiteral("target"));
    QString error;
    {
        // The limit object lives just for this block: the zip is written before it, and "File too
        // large" is the system's own text for the write that failed.
        FileSizeLimit full(4096);
        EXPECT_FALSE(Hmi::extractPackZip(zip, target, nullptr, &error));
    }
    EXPECT_EQ(error, QStringLiteral("cannot write %1/images/big.svg from HMI zip: File too large").arg(target));
}

TEST(PackLocation, HostileEntriesAreNeverWritten)
{
    LogSandbox box;
    const QString outside = box.path(QStringLiteral("outside"));
    const QString zip = box.path(QStringLiteral("hostile.zip"));
    // Refused entries are skipped and the rest is extracted. Even "x..y.png", which climbs
    // nowhere, is dropped for containing two dots in a row.
    ASSERT_TRUE(writeZip(zip, {kIndex, QStringLiteral("../evil.json=x"), QStringLiteral("a/../b=x"),
                               QStringLiteral("x..y.png=x"), QStringLiteral("%1/abs.json=x").arg(outside),
                               QStringLiteral("C:drive.json=x"), QStringLiteral("..\\back.json=x"),
                               QStringLiteral("@link:lnk=%1").arg(outside), QStringLiteral("img/ok.png=fine")}));
    // One level deeper than the folder listed below, so a "../evil.json" that got through would
    // land in "target" and show up in the list.
    const QString target = box.path(QStringLiteral("target/inner"));
    QString root;
    QString error;
    ASSERT_TRUE(Hmi::extractPackZip(zip, target, &root, &error)) << error.toStdString();
    EXPECT_EQ(filesUnder(box.path(QStringLiteral("target"))),
              (QStringList{QStringLiteral("inner/img/ok.png"), QStringLiteral("inner/index.json")}));
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("evil.json"))));
    // Asks for the link itself, since exists() follows a link and would say no for one pointing at
    // a missing folder.
    EXPECT_FALSE(QFileInfo(QDir(target).filePath(QStringLiteral("lnk"))).isSymLink());
}

TEST(PackLocation, ArchiveBoundsAreCheckedBeforeReading)
{
    LogSandbox box;
    ZipHelper::Limits small;
    small.maxEntries = 3;
    small.maxEntryBytes = 1000;
    small.maxTotalBytes = 1500;
    struct Case
    {
        const char *name;
        QStringList items;
        QString needle;
    };
    // index.json counts as an entry, so three more make 4 against 3. In the last row each entry of
    // 800 bytes is under 1000, but two of them already pass 1500.
    const QList<Case> cases{
        {"too many entries", {kIndex, QStringLiteral("a=1"), QStringLiteral("b=2"), QStringLiteral("c=3")},
         QStringLiteral("4 entries, more than 3")},
        {"one big entry", {kIndex, QStringLiteral("big=%1").arg(QString(1001, QLatin1Char('0')))},
         QStringLiteral("entry big unpacks to 1001 bytes")},
        {"too much together",
         {kIndex, QStringLiteral("a=%1").arg(QString(800, QLatin1Char('0'))), QStringLiteral("b=%1").arg(QString(800, QLatin1Char('0')))},
         QStringLiteral("more than 1500 bytes")},
    };
    int n = 0;
    for (const Case &tc : cases) {
        SCOPED_TRACE(tc.name);
        const QString zip = box.path(QStringLiteral("b%1.zip").arg(n++));
        ASSERT_TRUE(writeZip(zip, tc.items));
        const QString target = box.path(QStringLiteral("t%1").arg(n));
        QString error;
        EXPECT_FALSE(Hmi::extractPackZip(zip, target, nullptr, &error, small));
        EXPECT_TRUE(error.startsWith(QStringLiteral("HMI zip %1 refused: ").arg(zip))) << error.toStdString();
        EXPECT_TRUE(error.contains(tc.needle)) << error.toStdString();
        // Not even index.json, which fits by itself, may have been written before the refusal.
        EXPECT_TRUE(filesUnder(target).isEmpty());
    }
}

TEST(PackLocation, ZipFilesExtractionFoldersAndSeeding)
{
    LogSandbox box;
    ASSERT_TRUE(writeZip(box.path(QStringLiteral("one.zip")), {kIndex}));
    ASSERT_TRUE(writeZip(box.path(QStringLiteral("two.zip")), {kIndex}));
    EXPECT_TRUE(Hmi::isZipFile(box.path(QStringLiteral("one.zip"))));
    writeText(box.path(QStringLiteral("p")), "P");
    EXPECT_FALSE(Hmi::isZipFile(box.path(QStringLiteral("p"))));

    Hmi::PackIndex pack;
    QString root;
    QString error;
    const QString previous = QDir::currentPath();
    // The relative name is resolved against the current folder, which belongs to the whole
    // process. It is put back before the ASSERT, as a failing ASSERT leaves the test at once.
    QDir::setCurrent(box.path(QString()));
    const bool first = Hmi::resolvePackPath(pack, QStringLiteral("one.zip"), root, error);
    QDir::setCurrent(previous);
    ASSERT_TRUE(first) << error.toStdString();
    EXPECT_TRUE(box.logged(QStringLiteral("extracted HMI zip %1").arg(box.path(QStringLiteral("one.zip")))));
    // Copied now, because the next resolve replaces the extraction folder and must remove this one
    // from disk.
    const QString firstFolder = pack.extractionFolder->path();
    ASSERT_TRUE(Hmi::resolvePackPath(pack, box.path(QStringLiteral("two.zip")), root, error));
    EXPECT_FALSE(QFileInfo::exists(firstFolder));
    EXPECT_TRUE(QFileInfo::exists(QDir(root).filePath(QStringLiteral("index.json"))));

    // Seeding: a non-zip at the zip path is replaced, a valid zip is kept.
    const QString seed = box.path(QStringLiteral("seed"));
    writePack(seed, {QStringLiteral("main")});
    const QString zip = box.path(QStringLiteral("sim/HMI"));
    writeText(zip, "stale text");
    ASSERT_TRUE(Hmi::seedSimPack(zip, seed, &error)) << error.toStdString();
    EXPECT_TRUE(Hmi::isZipFile(zip));
    EXPECT_TRUE(box.logged(QStringLiteral("seeded sim pack %1 from %2").arg(zip, seed)));
    const QByteArray seeded = readText(zip);
    // Changes the source after seeding: had the second call packed again, the zip's bytes would
    // differ and newer.json would appear in the extraction below.
    writeText(QDir(seed).filePath(QStringLiteral("newer.json")), "{}");
    ASSERT_TRUE(Hmi::seedSimPack(zip, seed, &error));
    EXPECT_EQ(readText(zip), seeded);
    QTemporaryDir check;
    ASSERT_TRUE(Hmi::extractPackZip(zip, check.path(), &root, &error));
    EXPECT_EQ(filesUnder(root), (QStringList{QStringLiteral("index.json"), QStringLiteral("screens/main.json")}));

    EXPECT_FALSE(Hmi::seedSimPack(box.path(QStringLiteral("other/HMI")), box.path(QStringLiteral("noseed")), &error));
    EXPECT_EQ(error, QStringLiteral("seed source missing: %1").arg(box.path(QStringLiteral("noseed"))));
}
