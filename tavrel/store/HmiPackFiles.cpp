/*
 * Moves a pack's data between disk and memory: JSON objects in both directions, asset files into a
 * map. Two further functions examine a screen object already in memory and describe what exceeds
 * the panel's limit or does not read as a number. Reading goes from cheap tests to costly ones:
 * size, the read itself, the bounds on the raw bytes, then the parse. The functions share no state
 * and report failure through the return value, with the text in an optional error.
 */
#include "HmiPackFiles.h"

#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>
#include <hmi-schema/HmiJsonRead.h>
#include <hmi-schema/HmiPackBounds.h>
#include <hmi-schema/HmiSchema.h>
#include <tavrel/model/HmiModel.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>

#include <cmath>

#include <sys/stat.h>

namespace {

// A regular file, not followed through a link: FIFOs, devices and sockets
// would block or never end when read.
bool isRegularFile(const QString &path)
{
    // lstat describes the link itself where stat would describe its target, so a link to a regular
    // file answers false.
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool hmiReadJsonFile(const QString &path, QJsonObject *out, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // A link is followed here only to a regular file; the loader checks confinement.
    const QFileInfo info(path);
    // A dangling link has an empty canonical path, so the target has no file name and is refused
    // below.
    const QFileInfo target(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath());
    // This early test lets the message name both sizes; the read below gets the same limit again,
    // as the file may change in between.
    if (target.isFile() && target.size() > Hmi::kMaxPackJsonBytes)
        return fail(QStringLiteral("Cannot read %1: %2 bytes, more than the %3 the panel reads of one file")
                        .arg(path).arg(target.size()).arg(Hmi::kMaxPackJsonBytes));
    // Opened without blocking and judged by what was opened: FIFOs, devices
    // and sockets would block or never end when read.
    QByteArray bytes;
    if (target.fileName().isEmpty()
        || readLinkFreeFile(target.absolutePath(), target.fileName(), Hmi::kMaxPackJsonBytes, &bytes)
               != LinkFreeRead::Read)
        return fail(QStringLiteral("Cannot read %1").arg(path));
    // Checked on the raw bytes, so a file past the bounds is refused before a document is built
    // from it.
    const QString bound = Hmi::packJsonBoundFault(bytes);
    if (!bound.isEmpty())
        return fail(QStringLiteral("Cannot read %1: %2, past what the panel reads of one file").arg(path, bound));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("Invalid JSON: %1").arg(path));
    if (out)
        *out = doc.object();
    return true;
}

QString hmiScreenBoundFault(const QJsonObject &screen)
{
    // A missing or non-array "elements" counts as 0 and is accepted, as is a screen with exactly
    // the maximum.
    const int count = screen.value(QLatin1String("elements")).toArray().size();
    if (count <= Hmi::kMaxScreenElements)
        return QString();
    return QStringLiteral("%1 elements, more than the %2 the panel shows on one screen")
        .arg(count)
        .arg(Hmi::kMaxScreenElements);
}

QVector<HmiFinding> hmiScreenNumberFindings(const QString &screenId, const QJsonObject &screen)
{
    QVector<HmiFinding> findings;
    auto shown = [](const QJsonValue &value) {
        if (value.isDouble())
            return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // QJsonDocument takes only an array or object as its root, so the value is wrapped in an
        // array and the two brackets are cut off again: [true] becomes true. At most 80 characters
        // are shown, so a large nested value cannot flood the finding.
        const QByteArray json = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2)).left(80);
    };
    const QJsonArray elements = screen.value(QLatin1String("elements")).toArray();
    for (const QJsonValue &entry : elements) {
        // An entry that is no object becomes an empty one, whose values are all undefined, so it
        // yields no finding.
        const QJsonObject element = entry.toObject();
        const QString id = Hmi::keyText(element, "id");
        const auto found = [&](const QString &text) { findings.append({screenId, text, id}); };
        for (const char *key : {"x", "y", "w", "h", "z"}) {
            const QJsonValue value = element.value(QLatin1String(key));
            int whole = 0;
            // A missing or null value is taken as left out on purpose and not reported; a width of
            // 1e308 is, because it fits no 32-bit integer.
            if (!value.isUndefined() && !value.isNull() && !Hmi::jsonWholeInt(value, &whole))
                found(QStringLiteral("%1: NUM-001 element %2 has %3 = %4, no whole number from %5 to %6; it reads as "
                                     "its default")
                          .arg(screenId, id, QLatin1String(key), shown(value))
                          .arg(std::numeric_limits<int>::min())
                          .arg(std::numeric_limits<int>::max()));
        }
        // The props the drawing reads as numbers: a number, or a text of one in the C locale.
        const QJsonObject props = element.value(QLatin1String("props")).toObject();
        for (const char *key : {"angle", "opacity"}) {
            const QJsonValue value = props.value(QLatin1String(key));
            double number = 0;
            // Unlike the geometry above, fractions and numeric texts pass here. An opacity of true
            // is neither number nor text and gives a finding.
            const bool reads = value.isUndefined() || value.isNull()
                               || (value.isDouble() && std::isfinite(value.toDouble()))
                               || (value.isString() && Hmi::parseCNumber(value.toString(), &number));
            if (!reads)
                found(QStringLiteral("%1: NUM-001 element %2 has %3 = %4, no finite number; it reads as its default")
                          .arg(screenId, id, QLatin1String(key), shown(value)));
        }
    }
    return findings;
}

bool hmiWriteJsonFile(const QString &path, const QJsonObject &object, QString *error)
{
    const QString dir = QFileInfo(path).absolutePath();
    // The result of mkpath is not examined; whether the write below succeeds decides the answer.
    if (!dir.isEmpty() && !QDir(dir).exists())
        QDir().mkpath(dir);
    if (!writeFileBytes(path, QJsonDocument(object).toJson(QJsonDocument::Indented))) {
        if (error)
            *error = QStringLiteral("Cannot write %1").arg(path);
        return false;
    }
    return true;
}

bool hmiScanPackAssets(const QString &folder, const QString &sub, QHash<QString, QByteArray> *assets, QString *error)
{
    const QString base = folder + QLatin1Char('/') + sub;
    const QFileInfo baseInfo(base);
    // A pack without this folder is no error: nothing is added and the scan succeeds. A linked
    // folder is treated the same way, so the scan does not start outside the pack.
    if (baseInfo.isSymLink() || !baseInfo.isDir())
        return true;
    QDirIterator it(base, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const QDir root(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isRegularFile(path))
            continue;
        const QFileInfo info(path);
        // A file of exactly 1073741824 bytes still passes. One byte more ends the whole scan, and
        // entries added before it stay in the map, so the caller must not take the map as complete
        // after false.
        if (info.size() > hmiMaxAssetBytes) {
            if (error)
                *error = QStringLiteral("Asset too large to load: %1").arg(path);
            return false;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Keys are relative to folder, not to base: with folder /p and sub components,
        // /p/components/symbols/a.svg is stored as components/symbols/a.svg, a form
        // hmiLoadAssetBytes looks for. Scans of different subfolders can therefore fill one map
        // without their keys colliding.
        const QString key = root.relativeFilePath(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
        assets->insert(key, file.readAll());
    }
    return true;
}
