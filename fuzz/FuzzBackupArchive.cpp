// A backup archive as a turn backup, an HMI pack or a project read back from
// a PLC arrives: an archive container, or for an even first byte the zip
// inside one. Extraction is all or nothing: it writes only inside the target
// and, when it fails, leaves no target behind; every listed entry reads.
#include "FuzzFiles.h"
#include "FuzzSupport.h"

#include <app/ArchiveContainer.h>
#include <app/FolderArchive.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

// Every path in the folder lies in one of the allowed ones; links are not followed.
void checkOnlyInside(const QString &folder, const QStringList &allowed)
{
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        bool inside = false;
        for (const QString &root : allowed)
            inside = inside || path == root || path.startsWith(root + QLatin1Char('/'));
        if (!inside)
            fuzzFail("extraction wrote outside its target");
        if (QFileInfo(path).isSymLink())
            fuzzFail("extraction made a link");
    }
}

void checkExtraction(bool ok, const QString &target)
{
    if (!ok && QFileInfo::exists(target))
        fuzzFail("a failed extraction left its target behind");
    QDir(target).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = fuzzBytes(data + 1, size - 1);
    const QByteArray container = data[0] % 2 == 0 ? buildArchiveContainer(rest, QByteArray()) : rest;
    const QString box = QFileInfo(fuzzFolder().path()).canonicalFilePath();
    const QString archive = box + QStringLiteral("/backup.prj.data");
    const QString target = box + QStringLiteral("/target");
    const QString fromBytes = box + QStringLiteral("/bytes");
    if (!fuzzWriteFile(archive, container))
        return 0;

    for (const QString &name : listArchiveEntries(archive, QString()).mid(0, 8)) {
        QByteArray entry;
        (void)readArchiveEntryBytes(archive, name, QString(), entry);
    }
    const bool extracted = extractAndClean(archive, target, QString());
    checkOnlyInside(box, {archive, target});
    checkExtraction(extracted, target);

    const ArchiveContainerParts parts = parseArchiveContainer(container);
    if (!parts.ok)
        return 0;
    QString error;
    const bool fromZip = extractZipBytes(parts.payload, fromBytes, &error);
    if (!fromZip && error.isEmpty())
        fuzzFail("a refused zip has no reason");
    checkOnlyInside(box, {archive, fromBytes});
    checkExtraction(fromZip, fromBytes);
    return 0;
}
