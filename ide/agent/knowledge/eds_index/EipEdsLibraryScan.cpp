/*
 * Reads the EDS library from disk into a sorted list of file records, each with a key and a
 * content hash, and writes nothing. scanLibrary sends the maker's own folder, which is nested by
 * device and revision, down one path and the flat vendor folders down another; both parse a file
 * first and build its record through recordOf. The rebuild pass hashes the list to see whether the
 * library has changed, so the order and the content of the records must depend on the library
 * alone.
 */
#include "EipEdsIndexService.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QMutex>

namespace EipEdsIndexService {

namespace {

// Guards chosenFolder, which the index's thread reads during a scan while another thread may be
// setting it.
QMutex folderMutex;
QString chosenFolder;

const QDir::Filters kFolders = QDir::Dirs | QDir::NoDotAndDotDot;
const QDir::Filters kFiles = QDir::Files;

// Turns "Tessor\X1\" into "Tessor/X1", so that paths written either way compare equal.
QString slashed(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Device.xml: the catalog name of each maker device folder, by its lower-cased
// fold.
QMap<QString, QString> readCatalogue(const QString &library)
{
    QMap<QString, QString> catalogs;
    QFile file(library + QStringLiteral("/Device.xml"));
    QDomDocument xml;
    // Without a readable Device.xml the map is empty, and scanMakerFolder names each device by its
    // folder instead.
    if (!file.open(QIODevice::ReadOnly) || !xml.setContent(&file))
        return catalogs;
    for (QDomElement device = xml.documentElement().firstChildElement(QStringLiteral("Device")); !device.isNull();
         device = device.nextSiblingElement(QStringLiteral("Device"))) {
        // The key must take the same form as the one scanMakerFolder builds, for example
        // "tessor/x1". When two entries share a folder the later one wins.
        catalogs.insert(slashed(device.attribute(QStringLiteral("fold")).trimmed()).toLower(),
                        device.attribute(QStringLiteral("Catalog")).trimmed());
    }
    return catalogs;
}

QFileInfoList edsFiles(const QString &folder)
{
    // Name filters without QDir::CaseSensitive match in any letter case.
    return QDir(folder).entryInfoList({QStringLiteral("*.eds")}, kFiles);
}

// Fills what both layouts share. The catalog and the official flag are left to the caller, and the
// steps build on each other: the key comes from the relative path, which comes from the absolute
// one.
EdsSourceFile recordOf(const QString &library, const QFileInfo &info, const EdsDocument &document)
{
    EdsSourceFile file;
    file.absolutePath = QDir::cleanPath(info.absoluteFilePath());
    file.relativePath = libraryRelativePath(library, file.absolutePath);
    file.eds_key = edsKeyFor(file.relativePath);
    file.vendor = document.vendName;
    file.product = document.prodName;
    file.fileRevision = document.fileRevision;
    file.deviceRevision = document.majRev + QLatin1Char('.') + document.minRev;
    file.contentHash = fileSha256Hex(file.absolutePath);
    file.size = info.size();
    return file;
}

// The maker's revision folders are named by the file's revision, as "1.0" or,
// as the plug-in lays the library out, "V1.0": a file in another revision's
// folder is a stray copy.
bool isRevisionFolder(const QString &folder, const QString &revision)
{
    if (revision.isEmpty())
        return false;
    // With revision "1.0" the folders "1.0" and "V1.0" match; "v1.0" and "1.00" do not.
    return folder == revision || folder == QLatin1Char('V') + revision;
}

// Looks exactly two levels down, device and then revision; an EDS file lying directly in a device
// folder is not picked up.
void scanMakerFolder(const QString &library, const QString &maker, const QMap<QString, QString> &catalogs,
                     QList<EdsSourceFile> &files)
{
    for (const QFileInfo &device : QDir(maker).entryInfoList(kFolders)) {
        const QString fold = QStringLiteral("tessor/") + device.fileName().toLower();
        for (const QFileInfo &revision : QDir(device.absoluteFilePath()).entryInfoList(kFolders)) {
            for (const QFileInfo &info : edsFiles(revision.absoluteFilePath())) {
                // Parsed before the folder is judged, since the revision stands inside the file.
                // Stray copies are dropped before recordOf spends time hashing them.
                const EdsDocument document = parseEdsFile(info.absoluteFilePath());
                if (!isRevisionFolder(revision.fileName(), document.fileRevision))
                    continue;
                EdsSourceFile file = recordOf(library, info, document);
                // A device listed with an empty catalog name keeps it empty; only an unlisted
                // device falls back to its folder name.
                file.catalog = catalogs.contains(fold) ? catalogs.value(fold) : device.fileName();
                file.official = true;
                files << file;
            }
        }
    }
}

void scanVendorFolder(const QString &library, const QFileInfo &vendor, QList<EdsSourceFile> &files)
{
    for (const QFileInfo &info : edsFiles(vendor.absoluteFilePath())) {
        const EdsDocument document = parseEdsFile(info.absoluteFilePath());
        EdsSourceFile file = recordOf(library, info, document);
        if (file.vendor.isEmpty())
            file.vendor = vendor.fileName();
        if (file.product.isEmpty())
            file.product = info.completeBaseName();
        // Comes after the product has been filled in: a file "X1.v2.eds" that names neither
        // product nor catalog gets "X1.v2" for both.
        file.catalog = document.catalog.isEmpty() ? file.product : document.catalog;
        files << file;
    }
}

} // namespace

QString applicationFolder()
{
    QMutexLocker locker(&folderMutex);
    return chosenFolder.isEmpty() ? QCoreApplication::applicationDirPath() : chosenFolder;
}

void useApplicationFolder(const QString &folder)
{
    QMutexLocker locker(&folderMutex);
    chosenFolder = folder;
}

QString libraryFolder()
{
    return QDir::cleanPath(applicationFolder() + QStringLiteral("/plugins/EtherNetIP_EDS"));
}

QList<EdsSourceFile> scanLibrary()
{
    const QString library = libraryFolder();
    QList<EdsSourceFile> files;
    // A missing library gives the same empty list as an empty one. Its manifest differs from that
    // of a filled index, so the next pass empties the index.
    if (!QFileInfo(library).isDir())
        return files;
    const QMap<QString, QString> catalogs = readCatalogue(library);
    for (const QFileInfo &folder : QDir(library).entryInfoList(kFolders)) {
        if (folder.fileName().compare(QLatin1String("Tessor"), Qt::CaseInsensitive) == 0)
            scanMakerFolder(library, folder.absoluteFilePath(), catalogs, files);
        else
            scanVendorFolder(library, folder, files);
    }
    // Folder listings may come in a different order from one system to another, while manifestHash
    // depends on the order and the rebuild keeps the first of two files with the same key.
    std::stable_sort(files.begin(), files.end(), [](const EdsSourceFile &a, const EdsSourceFile &b) {
        return a.relativePath.compare(b.relativePath, Qt::CaseInsensitive) < 0;
    });
    return files;
}

QString edsKeyFor(const QString &relativePath)
{
    // Lower-cased first, so a file keeps its key when only the letter case of its path changes.
    // The 32-byte digest becomes 43 characters without padding, 48 with the prefix.
    const QByteArray digest = QCryptographicHash::hash(relativePath.toLower().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("eds1_%1").arg(
        QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)));
}

QString fileSha256Hex(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Reads through the device rather than loading the file whole. An empty result means the file
    // could not be read; an empty file still has a proper hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString libraryRelativePath(const QString &libraryFolder, const QString &absolutePath)
{
    return slashed(QDir(libraryFolder).relativeFilePath(absolutePath));
}

} // namespace EipEdsIndexService
