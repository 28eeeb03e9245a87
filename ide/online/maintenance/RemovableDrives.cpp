/*
 * Walks the block devices under sysfs, keeps those flagged removable with a positive size, and
 * turns each of their partitions into one root by looking up its /dev node in a table built from
 * the mounts file. Files that cannot be opened count as empty: a missing attribute drops the disk,
 * a missing mounts file leaves bare device nodes.
 */
#include "RemovableDrives.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(4096).trimmed() : QByteArray();
}

// /proc/mounts writes blanks and other separators in octal escapes (\040).
QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            // For \040 the digits are read in base 8 as 32, a blank, and i skips them; a backslash
            // without a valid number behind it is copied as it stands.
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return QString::fromUtf8(out);
}

QHash<QString, QString> mountPoints(const QString &mountsFile)
{
    QHash<QString, QString> points;
    QFile file(mountsFile);
    if (!file.open(QIODevice::ReadOnly))
        return points;
    // A /proc file has no size, so atEnd() turns true after the first buffered piece: read it whole.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The first line for a device wins, so one mounted twice keeps its earlier folder.
        if (fields.size() >= 2 && !points.contains(unescapeMountField(fields[0])))
            points.insert(unescapeMountField(fields[0]), unescapeMountField(fields[1]));
    }
    return points;
}

} // namespace

QStringList listRemovableDriveRoots(const QString &sysBlockDir, const QString &mountsFile)
{
    const QHash<QString, QString> mounted = mountPoints(mountsFile);
    QStringList roots;
    const QDir blocks(sysBlockDir);
    for (const QString &disk : blocks.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString diskDir = blocks.filePath(disk);
        if (readSmallFile(diskDir + QStringLiteral("/removable")) != "1"
            || readSmallFile(diskDir + QStringLiteral("/size")).toLongLong() <= 0)
            continue;
        QStringList devices;
        for (const QString &child : QDir(diskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            // The "partition" file tells sdb1 from other folders below the disk.
            if (child.startsWith(disk) && QFile::exists(diskDir + QLatin1Char('/') + child + QStringLiteral("/partition")))
                devices.append(child);
        }
        // A card without partitions is offered as the whole disk, such as sdb.
        if (devices.isEmpty())
            devices.append(disk);
        for (const QString &device : devices) {
            const QString node = QStringLiteral("/dev/") + device;
            const QString point = mounted.value(node);
            roots.append(point.isEmpty() ? node : (point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/')));
        }
    }
    return roots;
}
