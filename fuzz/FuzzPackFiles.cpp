// One file of an HMI pack given as a folder: the first byte picks which file
// the rest of the input is (index.json, a screen, tasks.json...), the others
// are those of a small sound pack; the pack, tag and connection loaders read
// it. A broken file is an error text or an empty model, never a crash or a
// load that does not end.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <palisade/shell/PackIndex.h>
#include <palisade/shell/TagDefs.h>

#include <QDir>
#include <QFile>

#include <iterator>

namespace {


const char *const kFiles[] = {"index.json",  "screens/Main.json", "tasks.json",  "scripts.json",
                              "recipes.json", "trends.json",      "alarms.json", "nav.json",
                              "locales.json", "tags.json",        "connections.json"};

void write(const QString &name, const QByteArray &bytes)
{
    QFile file(QDir(fuzzFolder().path()).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    QDir(fuzzFolder().path()).mkpath(QStringLiteral("screens"));
    // The loader's log lines are no findings: errors only, into the scratch folder.
    qputenv("HMI_LOG_LEVEL", "error");
    qputenv("HMI_LOG", QDir(fuzzFolder().path()).filePath(QStringLiteral("fuzz.log")).toLocal8Bit());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    for (const char *name : kFiles)
        QFile::remove(QDir(fuzzFolder().path()).filePath(QLatin1String(name)));
    write(QStringLiteral("index.json"),
          R"({"schemaVersion":1,"screens":[{"screenId":"Main","file":"screens/Main.json"}]})");
    write(QStringLiteral("screens/Main.json"),
          R"({"screenId":"Main","elements":[{"id":"b1","type":"Button"}]})");
    const char *chosen = kFiles[data[0] % std::size(kFiles)];
    write(QLatin1String(chosen), fuzzBytes(data + 1, size - 1));
    Hmi::PackIndex pack;
    QString error;
    const QDir folder(fuzzFolder().path());
    (void)Hmi::loadPack(pack, folder.path(), QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error);
    Hmi::TagTable tags;
    (void)Hmi::loadTagsJson(tags, folder.filePath(QStringLiteral("tags.json")));
    Hmi::ConnectionTable connections;
    (void)Hmi::loadConnectionsJson(connections, folder.filePath(QStringLiteral("connections.json")));
    return 0;
}
