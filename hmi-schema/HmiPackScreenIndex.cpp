/*
 * Reads and writes the screen entries of a pack's index, words what is wrong with each entry and
 * decides whether a path stays inside the pack folder. The check of the entries works on their
 * texts alone and touches no disk. The path check comes in two strengths: one judges the text of a
 * relative path, the other starts with that same test and then follows the path on disk. A path
 * can pass the first and fail the second because of a link.
 */
#include "HmiPackScreenIndex.h"

#include "HmiJsonRead.h"
#include "HmiSchema.h"

#include <QFileInfo>
#include <QHash>

namespace Hmi {

namespace {

bool insideFolder(const QString &canonicalFolder, const QString &canonicalPath)
{
    // The slash keeps a neighbour out: "/p/pack2/a.json" begins with "/p/pack" but does not lie in
    // it. An empty path, which Qt gives for a missing file or a dangling link, counts as outside.
    return !canonicalPath.isEmpty()
        && (canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')));
}

// A .json file of its own at the pack's root or right below screens, templates or dialogs.
bool isScreenFile(const QString &file)
{
    const QStringList parts = file.split(QLatin1Char('/'));
    const QString &name = parts.last();
    // The suffix alone is 5 characters, so "a.json" is the shortest name taken. The suffix is
    // case-sensitive: "a.JSON" is refused.
    if (name.size() <= 5 || name.startsWith(QLatin1Char('.')) || !name.endsWith(QLatin1String(".json")))
        return false;
    // Case is ignored here, so "Index.json" can't pass as a screen beside "index.json".
    if (parts.size() == 1)
        return !packRootFiles().contains(name, Qt::CaseInsensitive);
    return parts.size() == 2
           && (parts.at(0) == QLatin1String("screens") || parts.at(0) == QLatin1String("templates")
               || parts.at(0) == QLatin1String("dialogs"));
}

} // namespace

ScreenIndexEntry readScreenIndexEntry(const QJsonObject &object)
{
    ScreenIndexEntry entry;
    entry.screenId = keyText(object, "screenId");
    entry.file = keyText(object, "file");
    // Screen "main" without a file gets "screens/main.json"; without an id as well, the file stays
    // empty.
    if (entry.file.isEmpty() && !entry.screenId.isEmpty())
        entry.file = QStringLiteral("screens/") + entry.screenId + QStringLiteral(".json");
    entry.minLevel = qBound(0, keyInt(object, "minLevel", 0), 9);
    return entry;
}

QJsonObject screenIndexEntryJson(const ScreenIndexEntry &entry)
{
    QJsonObject object{{QStringLiteral("screenId"), entry.screenId}, {QStringLiteral("file"), entry.file}};
    // Level 0 can be left out because readScreenIndexEntry gives 0 for a missing one.
    if (entry.minLevel > 0)
        object.insert(QStringLiteral("minLevel"), entry.minLevel);
    return object;
}

QString invalidScreenIdText(const QString &screenId)
{
    // Meant for an id that isValidScreenId has refused: when isValidId accepts it, the message
    // gives its length, counted in UTF-8 bytes and not in characters; otherwise it blames the
    // characters.
    if (isValidId(screenId))
        return QStringLiteral("Screen id '%1' in index.json is %2 bytes long; at most %3 bytes (UTF-8) fit the name of "
                              "its file")
            .arg(screenId)
            .arg(screenId.toUtf8().size())
            .arg(kMaxScreenIdBytes);
    return QStringLiteral("Invalid screen id '%1' in index.json (letters, digits and _ only)").arg(screenId);
}

QString screenFileOutsideText(const QString &screenId, const QString &file)
{
    // Both texts go into one arg() call, so a "%2" inside the id is not replaced by the file.
    return QStringLiteral("Screen '%1' names a file outside the pack folder: %2").arg(screenId, file);
}

// The result has one text for each entry in the same order, empty where nothing is wrong, so a
// caller can match the two by position.
QStringList screenIndexFaults(const QVector<ScreenIndexEntry> &entries)
{
    QStringList faults;
    QHash<QString, QString> idsByFolded;
    QHash<QString, QString> holdersByFile;
    for (const ScreenIndexEntry &entry : entries) {
        // The same default as in readScreenIndexEntry, for entries that were filled in some other
        // way.
        const QString file = entry.file.isEmpty() ? QStringLiteral("screens/") + entry.screenId + QStringLiteral(".json")
                                                  : entry.file;
        // Folded as a disk that ignores letter case or Unicode form names one entry.
        const QString foldedId = entry.screenId.normalized(QString::NormalizationForm_C).toCaseFolded();
        const QString foldedFile = file.normalized(QString::NormalizationForm_C).toCaseFolded();
        QString fault;
        // The first test that hits gives the entry's one fault. Ids are compared before files
        // because "Main" and "main" without files also share a folded file, and the message should
        // name the id. Ids that are equal after case folding alone differ in case; those that also
        // need normalizing differ in Unicode form.
        if (!isValidScreenId(entry.screenId))
            fault = invalidScreenIdText(entry.screenId);
        else if (!packPathIsRelativeInside(file))
            fault = screenFileOutsideText(entry.screenId, file);
        else if (idsByFolded.contains(foldedId))
            fault = entry.screenId.toCaseFolded() == idsByFolded.value(foldedId).toCaseFolded()
                        ? QStringLiteral("Screen id '%1' in index.json differs only in case from the screen '%2'")
                              .arg(entry.screenId, idsByFolded.value(foldedId))
                        : QStringLiteral("Screen id '%1' in index.json is the id of the screen '%2' in another "
                                         "Unicode form")
                              .arg(entry.screenId, idsByFolded.value(foldedId));
        else if (!isScreenFile(file))
            fault = QStringLiteral("Screen '%1' in index.json names the file %2, which is no screen file (a .json file "
                                   "of its own in screens, templates, dialogs or the pack's folder)")
                        .arg(entry.screenId, file);
        else if (holdersByFile.contains(foldedFile))
            fault = QStringLiteral("Screen '%1' in index.json names the file %2, which is the file of the screen '%3'")
                        .arg(entry.screenId, file, holdersByFile.value(foldedFile));
        // Only entries without a fault are remembered, so a refused one does not block a later
        // entry with the same id or file.
        if (fault.isEmpty()) {
            idsByFolded.insert(foldedId, entry.screenId);
            holdersByFile.insert(foldedFile, entry.screenId);
        }
        faults.append(fault);
    }
    return faults;
}

QStringList packRootFiles()
{
    // isScreenFile refuses these names at the pack's root. A new root file that is no screen
    // belongs in this list, or an index entry could name it as one.
    return {QStringLiteral("index.json"),   QStringLiteral("alarms.json"),      QStringLiteral("recipes.json"),
            QStringLiteral("trends.json"),  QStringLiteral("nav.json"),         QStringLiteral("users.json"),
            QStringLiteral("runtime.json"), QStringLiteral("tags.json"),        QStringLiteral("tasks.json"),
            QStringLiteral("scripts.json"), QStringLiteral("connections.json"), QStringLiteral("services.json"),
            QStringLiteral("locales.json"), QStringLiteral("alarm-history.json")};
}

bool packPathIsRelativeInside(const QString &relativePath)
{
    // Besides absolute paths this refuses the backslash and the colon, which Windows reads as a
    // separator and a drive mark, as in "C:/a.json".
    if (relativePath.isEmpty() || relativePath.startsWith(QLatin1Char('/')) || relativePath.contains(QLatin1Char('\\'))
        || relativePath.contains(QLatin1Char(':')) || relativePath.contains(QChar(0)))
        return false;
    for (const QString &part : relativePath.split(QLatin1Char('/'))) {
        // Only a whole step counts: "a..b.json" passes, while "screens/../a.json" fails although
        // it would end inside.
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool packPathIsConfined(const QString &folder, const QString &relativePath)
{
    if (!packPathIsRelativeInside(relativePath))
        return false;
    // Empty when the folder does not exist, and then no path in it is accepted.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    // Every existing step of the path must stay inside the folder once links are resolved.
    QString step = folder;
    // Walked step by step because the file itself may not exist yet, and a missing path has no
    // canonical form to compare.
    for (const QString &part : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        step += QLatin1Char('/') + part;
        const QFileInfo info(step);
        // exists() follows links and is false for a dangling one, hence the second test: such a
        // link goes on to the check below and is refused there. A step that is truly absent ends
        // the walk, as nothing can exist beneath it.
        if (!info.exists() && !info.isSymLink())
            return true;
        if (!insideFolder(root, info.canonicalFilePath()))
            return false;
    }
    return true;
}

} // namespace Hmi
