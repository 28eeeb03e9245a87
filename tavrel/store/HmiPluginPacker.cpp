/*
 * Gathers into a pack the plug-in libraries a project needs from a device type directory. It first
 * builds the list of drivers from the enabled connections and the list of enabled services,
 * refusing bad names before a file is touched. It then looks each library up by a name derived
 * from its id and copies it under the pack root. Drivers keep the folder layout their path gives,
 * while services go to one fixed folder each. The first failure stops the run with its message,
 * and files already copied stay in the pack.
 */
#include "HmiPluginPacker.h"

#include "HmiProjectStore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// One driver to copy, already checked: name is the trimmed id in the case the project wrote it,
// and relPath may still hold the {version} placeholder.
struct DriverPackItem
{
    QString name;
    QString version;
    QString relPath;
};

// Ties the key of a service in the project's services object to the id used for its folder and
// library name.
struct ServiceRow
{
    const char *key;
    const char *id;
};

const ServiceRow kServices[] = {
    {"modbusSlave", "modbus-slave"},
    {"opcuaServer", "opcua-server"},
    {"mqtt", "mqtt-client"},
};

const QString kDefaultVersion = QStringLiteral("1.0.0");

QString withoutTrailingSeparators(QString path)
{
    while (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        path.chop(1);
    return path;
}

// Fills in {version} and anchors a relative path at storeDir; an absolute path is taken as it is.
// With a blank version, "drivers/abc/{version}/" becomes storeDir + "/drivers/abc/1.0.0". An empty
// result means there is no folder to search.
QString resolveFolder(const QString &storeDir, const QString &relPath, const QString &version)
{
    QString path = relPath.trimmed();
    if (path.isEmpty())
        return QString();
    const QString v = version.trimmed().isEmpty() ? kDefaultVersion : version.trimmed();
    path = withoutTrailingSeparators(path.replace(QLatin1String("{version}"), v));
    if (QDir::isAbsolutePath(path))
        return path;
    return storeDir.isEmpty() ? QString() : storeDir + QLatin1Char('/') + path;
}

// The complete base name runs up to the last dot, so "tarnlink_abc.DLL" matches "tarnlink_abc",
// but "libtarnlink_abc.so" and "tarnlink_abc.so.1" do not.
bool matchesLibrary(const QFileInfo &file, const QString &baseName)
{
    static const QStringList suffixes{QStringLiteral("so"), QStringLiteral("dll"), QStringLiteral("dylib")};
    return file.completeBaseName().compare(baseName, Qt::CaseInsensitive) == 0
        && suffixes.contains(file.suffix().toLower());
}

// Searches the folder and all below it and returns the first match in the iterator's order, which
// is not sorted. A missing folder gives an empty string, just as no match does.
QString findLibrary(const QString &folder, const QString &baseName)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (matchesLibrary(it.fileInfo(), baseName))
            return it.fileInfo().absoluteFilePath();
    }
    return QString();
}

// Ids and versions become folder names in the pack.
bool isPlainName(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    // The pattern alone would let "." and ".." through, and as folder names these would point at
    // the folder itself or its parent.
    return plain.match(text).hasMatch() && text != QLatin1String(".") && text != QLatin1String("..");
}

// Judges the path by its text, without looking at the disk: "drivers/../x" cleans to "x" and
// passes, while "drivers/../../x" cleans to "../x" and fails.
bool staysUnder(const QString &root, const QString &relative)
{
    if (QDir::isAbsolutePath(relative))
        return false;
    const QString cleaned = QDir::cleanPath(relative);
    return !cleaned.isEmpty() && cleaned != QLatin1String(".") && cleaned != QLatin1String("..")
        && !cleaned.startsWith(QLatin1String("../")) && !root.isEmpty();
}

// Maps service ids to the paths the device description gives them. The description is named after
// its folder: for "/types/abc" it is "/types/abc/abc.xml". A file that cannot be opened gives an
// empty map, so callers fall back to their default folders.
QHash<QString, QString> deviceServiceFolders(const QString &storeDir)
{
    QHash<QString, QString> folders;
    QFile file(storeDir + QLatin1Char('/') + QFileInfo(storeDir).fileName() + QStringLiteral(".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return folders;
    // Only the first HMI_DEVICE below the root and its first Services count.
    QXmlStreamReader xml(&file);
    // The root element has depth 1. The depth is lowered only after the end-element checks, so an
    // element closes at the same depth at which it opened.
    int depth = 0;
    int devices = 0;
    int servicesSeen = 0;
    bool inDevice = false;
    bool inServices = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = xml.name();
            if (depth == 2 && name == QLatin1String("HMI_DEVICE"))
                inDevice = ++devices == 1;
            else if (depth == 3 && inDevice && name == QLatin1String("Services"))
                inServices = ++servicesSeen == 1;
            else if (depth == 4 && inServices && name == QLatin1String("Service")) {
                const QString path = xml.attributes().value(QLatin1String("path")).toString().trimmed();
                if (!path.isEmpty())
                    folders.insert(xml.attributes().value(QLatin1String("id")).toString().trimmed(), path);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 2)
                inDevice = false;
            if (depth == 3)
                inServices = false;
            --depth;
        }
    }
    // A malformed file counts for nothing, even where some services were read before the error.
    if (xml.hasError())
        return {};
    return folders;
}

// QFile::copy does not overwrite an existing file, so the target is removed first. error must not
// be null here.
bool copyReplacing(const QString &from, const QString &to, QString *error)
{
    QFile::remove(to);
    if (QFile::copy(from, to))
        return true;
    *error = QStringLiteral("failed to copy %1 -> %2").arg(from, to);
    return false;
}

} // namespace

QString hmiDriverLibraryBaseName(const QString &driverId)
{
    return QStringLiteral("tarnlink_") + driverId.trimmed().toLower().replace(QLatin1Char('-'), QLatin1Char('_'));
}

bool hmiPackDrivers(const HmiProjectStore &store, const QString &packRoot, const QString &storeDir,
                    const QHash<QString, QString> &driverPaths, QString *error)
{
    QString local;
    // Lets the rest of the function write its message without testing for a null error.
    QString &message = error ? *error : local;
    message.clear();
    if (packRoot.isEmpty()) {
        message = QStringLiteral("pack root is empty");
        return false;
    }
    QVector<DriverPackItem> items;
    QSet<QString> seen;
    for (const HmiConnection &connection : store.connections()) {
        const QString id = connection.driver.trimmed();
        const QString lower = id.toLower();
        if (!connection.enabled || lower.isEmpty() || lower == QLatin1String("implicit") || lower == QLatin1String("local"))
            continue;
        const QString version = connection.driverVersion.trimmed().isEmpty() ? kDefaultVersion : connection.driverVersion.trimmed();
        if (!isPlainName(id) || !isPlainName(version)) {
            message = QStringLiteral("connection %1: driver id and version may hold only letters, digits, '.', '_' and '-'")
                          .arg(connection.id);
            return false;
        }
        // The id counts without regard to case, the version as written: "ABC" and "abc" at 1.0.0
        // are packed once, while 1.0.0 and 1.1.0 of one driver are both packed.
        const QString key = lower + QLatin1Char('@') + version;
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The exact id wins; only without it does a key differing in case count.
        QString relPath = driverPaths.value(id);
        if (relPath.isEmpty()) {
            for (auto it = driverPaths.cbegin(); it != driverPaths.cend(); ++it) {
                if (it.key().compare(id, Qt::CaseInsensitive) == 0) {
                    relPath = it.value();
                    break;
                }
            }
        }
        if (relPath.isEmpty())
            relPath = QStringLiteral("drivers/") + lower + QStringLiteral("/{version}/");
        items.push_back({id, version, relPath});
    }
    QStringList serviceIds;
    for (const ServiceRow &row : kServices) {
        // A service the project does not mention reads as disabled.
        if (store.services().value(QLatin1String(row.key)).toObject().value(QLatin1String("enabled")).toBool(false))
            serviceIds << QLatin1String(row.id);
    }
    // Comes before the check of storeDir, so a project that needs no plug-ins succeeds without a
    // device type directory.
    if (items.isEmpty() && serviceIds.isEmpty())
        return true;
    if (storeDir.isEmpty() || !QFileInfo(storeDir).isDir()) {
        message = QStringLiteral(
            "HMI driver store / device type directory is missing; cannot pack communication drivers or services");
        return false;
    }

    QStringList packed;
    for (const DriverPackItem &item : qAsConst(items)) {
        const QString baseName = hmiDriverLibraryBaseName(item.name);
        // The driver's own folder comes first; failing that, the whole store is searched by
        // library name.
        QString library = findLibrary(resolveFolder(storeDir, item.relPath, item.version), baseName);
        if (library.isEmpty())
            library = findLibrary(storeDir, baseName);
        if (library.isEmpty()) {
            message = QStringLiteral("communication driver library not found: %1 (looked for %2 under %3)")
                          .arg(item.name, baseName, storeDir);
            return false;
        }
        // The target follows the configured path, not the place where the library was found.
        // "vendor/abc/{version}/" at 2.1 goes to "drivers/vendor/abc/2.1", whereas the absolute
        // "/opt/drivers/abc" falls back to "drivers/", the lower-cased id and the version.
        QString folder = withoutTrailingSeparators(QString(item.relPath).replace(QLatin1String("{version}"), item.version));
        if (!folder.contains(QLatin1String("drivers")))
            folder.prepend(QStringLiteral("drivers/"));
        // An absolute or escaping folder would put the library outside the pack.
        if (!staysUnder(packRoot, folder.replace(QLatin1Char('\\'), QLatin1Char('/'))))
            folder = QStringLiteral("drivers/") + item.name.toLower() + QLatin1Char('/') + item.version;
        const QString target = packRoot + QLatin1Char('/') + QDir::cleanPath(folder);
        QDir().mkpath(target);
        if (!copyReplacing(library, target + QLatin1Char('/') + QFileInfo(library).fileName(), &message))
            return false;
        packed << item.name + QLatin1Char('@') + item.version;
    }

    const QHash<QString, QString> serviceFolders = deviceServiceFolders(storeDir);
    for (const QString &id : qAsConst(serviceIds)) {
        const QString baseName = QStringLiteral("brindle_") + QString(id).replace(QLatin1Char('-'), QLatin1Char('_'));
        // A path from the device description replaces the default folder. Services carry no
        // version of their own, so {version} becomes 1.0.0 in either.
        const QString relPath = serviceFolders.value(id, QStringLiteral("services/") + id + QStringLiteral("/{version}/"));
        const QString folder = resolveFolder(storeDir, relPath, QString());
        const QString library = findLibrary(folder, baseName);
        if (library.isEmpty()) {
            message = QStringLiteral("service plugin not found: %1 (looked for %2 under %3)").arg(id, baseName, folder);
            return false;
        }
        const QString target = packRoot + QStringLiteral("/services/") + id;
        QDir().mkpath(target);
        // Takes every file beside the library, not just the library as for drivers; subfolders are
        // left out.
        const QFileInfoList files = QFileInfo(library).absoluteDir().entryInfoList(QDir::Files);
        for (const QFileInfo &file : files) {
            if (!copyReplacing(file.absoluteFilePath(), target + QLatin1Char('/') + file.fileName(), &message))
                return false;
        }
        packed << QStringLiteral("service ") + id;
    }
    if (!packed.isEmpty())
        message = QStringLiteral("packed drivers: %1").arg(packed.join(QStringLiteral(", ")));
    return true;
}
