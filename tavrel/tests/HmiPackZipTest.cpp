// A zipped pack goes through the foundation's entry checks: "..", absolute and
// link entries are refused, and the good remainder loads as a pack.

#include "TestJson.h"

#include <app/FolderArchive.h>
#include <foundation/zip/ZipHelper.h>
#include <tavrel/store/HmiProjectStore.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Python's zipfile writes the hostile entries a pack from elsewhere could hold.
const char kZipWriter[] = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('index.json', '{"schemaVersion": 1, "screens": [{"screenId": "main", "file": "screens/main.json"}]}')
    z.writestr('screens/main.json', '{"screenId": "main"}')
    z.writestr('tags.json', '{"tags": [{"id": "Speed", "type": "INT"}]}')
    z.writestr('resources/img/a.png', 'PNG')
    z.writestr('../outside.json', '{}')
    z.writestr('/abs.json', '{}')
    z.writestr('resources/../../up.json', '{}')
    link = zipfile.ZipInfo('resources/link.png')
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    z.writestr(link, '/etc/passwd')
)";

} // namespace

// Python writes the archive, the loop below unpacks it as an importer would, and the store loads
// the folder that results, so a refusal and its effect on the loaded pack are checked apart.
TEST(HmiPackZip, HostileEntriesAreRefusedAndTheRestLoads)
{
    QTemporaryDir dir;
    const QString zipPath = dir.path() + "/pack.zip";
    QString output;
    ASSERT_EQ(runPython(QString::fromUtf8(kZipWriter), {zipPath}, &output), 0) << output.toStdString();
    QFile file(zipPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ZipHelper zip;
    ASSERT_TRUE(zip.open(file.readAll()));

    const QString target = dir.path() + "/pack";
    QDir().mkpath(target);
    QStringList refused;
    for (int i = 0; i < zip.entryCount(); ++i) {
        const QString name = zip.entryName(i);
        // Both checks are needed: "resources/link.png" has a harmless path and is caught only as a
        // link, while "resources/../../up.json" starts inside the pack and climbs out of it
        // further on.
        if (zip.isLink(i) || isUnsafeEntryPath(name)) {
            refused << name;
            continue;
        }
        // A directory entry has no bytes to write; the folders come from the files' own paths
        // below.
        if (zip.isDirectory(i))
            continue;
        QByteArray bytes;
        ASSERT_TRUE(zip.readEntry(i, bytes));
        const QString path = target + QLatin1Char('/') + name;
        // QFile does not create missing parent folders, so "resources/img" has to exist before
        // a.png is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file closes at the end of the turn, which flushes its bytes before the store reads
        // them.
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Entries come in archive order; sorting makes the comparison independent of it.
    refused.sort();
    EXPECT_EQ(refused, QStringList({"../outside.json", "/abs.json", "resources/../../up.json", "resources/link.png"}));
    // Joined to the target, "../outside.json" would land here, one level above the pack folder.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/outside.json"));

    HmiProjectStore store;
    QString error;
    ASSERT_TRUE(store.loadFromFolder(target, &error)) << error.toStdString();
    EXPECT_TRUE(store.documents().contains(QStringLiteral("main")));
    EXPECT_EQ(store.tags().size(), 1);
    EXPECT_EQ(store.assets().keys(), QStringList{QStringLiteral("resources/img/a.png")});
}
