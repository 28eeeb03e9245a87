/*
 * Describes the project tree as a flat list of text keys and compares two such lists to find what
 * a restore must do. A key is a prefix for the kind of item followed by its path; a shadow's key
 * also carries the program it refers to. Keys are collected from the live tree, brought to one
 * spelling of the PLC names, and compared into operations that readTreeOperation later unpacks for
 * the passes. Paths are normalized before they are compared as paths, but whole keys are compared
 * exactly.
 */
#include "TreePathMerge.h"

#include <frames/Framebase.h>
#include <project/HmiDevice.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/ProjectTree.h>
#include <project/ShadowManager.h>
#include <project/TreeItemData.h>

#include <QHash>

#include <algorithm>

namespace {

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The slash is part of the comparison, so "PLC10/Main" does not lie below "PLC1". A path is not
// below itself.
bool startsBelow(const QString &path, const QString &parent)
{
    return path.startsWith(parent + QLatin1Char('/'), Qt::CaseInsensitive);
}

// A frame path begins with its PLC's name, a PLC key path ends with it.
bool framePathBelongsTo(const QString &framePath, const QString &plcKeyPath)
{
    const QString frame = normalizeTreePath(framePath);
    const QString plc = normalizeTreePath(plcKeyPath);
    if (frame.isEmpty() || plc.isEmpty())
        return false;
    if (sameText(frame, plc) || startsBelow(frame, plc))
        return true;
    // Covers PLCs that sit deeper in the tree: for the key path "Group/PLC1" the frame "PLC1/Main"
    // belongs to it through the last segment.
    const QString last = treePathSegments(plc).value(treePathSegments(plc).size() - 1);
    return !last.isEmpty() && (sameText(frame, last) || startsBelow(frame, last));
}

// Tells whether an entry comes and goes together with the PLC. Keys of other kinds, HMI devices
// among them, never do.
bool liesUnderPlc(const QString &entry, const QString &plcKeyPath)
{
    const QString plc = normalizeTreePath(plcKeyPath);
    if (entry.startsWith(TreeKeyPrefix::plc)) {
        const QString path = normalizeTreePath(entry.mid(TreeKeyPrefix::plc.size()));
        // The PLC's own entry must not count as lying under it, or the operation that creates or
        // deletes the PLC would be filtered out with its contents.
        return !sameText(path, plc) && startsBelow(path, plc);
    }
    if (entry.startsWith(TreeKeyPrefix::folder)) {
        const QString path = normalizeTreePath(entry.mid(TreeKeyPrefix::folder.size()));
        return sameText(path, plc) || startsBelow(path, plc);
    }
    if (entry.startsWith(TreeKeyPrefix::frame))
        return framePathBelongsTo(entry.mid(TreeKeyPrefix::frame.size()), plc);
    // Only the shadow's own path decides, not the program it refers to.
    if (entry.startsWith(TreeKeyPrefix::shadow))
        return framePathBelongsTo(entry.mid(TreeKeyPrefix::shadow.size()).section(QLatin1Char('|'), 0, 0), plc);
    return false;
}

// Keeps the order of the remaining entries. Values that are not objects are kept too, and an empty
// set returns the list unchanged.
QJsonArray keepOutsidePlcs(const QJsonArray &operations, const QSet<QString> &plcKeyPaths)
{
    if (plcKeyPaths.isEmpty())
        return operations;
    QJsonArray kept;
    for (const QJsonValue &value : operations) {
        const QString entry = value.toObject().value(QStringLiteral("entry")).toString().trimmed();
        const bool drop = value.isObject() && std::any_of(plcKeyPaths.begin(), plcKeyPaths.end(),
                                                          [&entry](const QString &p) { return liesUnderPlc(entry, p); });
        if (!drop)
            kept.append(value);
    }
    return kept;
}

// A shadow is a frame as well, so it has to be tested first. Its key has the form path, '|',
// program, which applyShadowOperations splits again.
QString frameKey(Framebase *frame)
{
    const QString path = frame->fullPath(true);
    if (auto *shadow = qobject_cast<Shadow *>(frame))
        return TreeKeyPrefix::shadow + path + QLatin1Char('|') + shadow->referencedPath();
    return TreeKeyPrefix::frame + path;
}

} // namespace

// Unifies separators but leaves letter case, a leading slash and a trailing slash as they are.
QString normalizeTreePath(const QString &path)
{
    QString out = path.trimmed();
    out.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // One replacement is not enough for longer runs: "a////b" first becomes "a//b" and only the
    // next round gives "a/b".
    while (out.contains(QLatin1String("//")))
        out.replace(QLatin1String("//"), QLatin1String("/"));
    return out;
}

// Empty parts are skipped, so "/PLC1/Main/" has two segments and an empty path has none; callers
// must expect an empty list.
QStringList treePathSegments(const QString &path)
{
    return normalizeTreePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The first tree found stands for the whole project. HMI devices are asked as well, so a project
// without PLCs can still have one; null means there is none.
ProjectTree *projectTreeOf(const ProjectMag *project)
{
    if (!project)
        return nullptr;
    for (PLC_Project *plc : project->plcs)
        if (ProjectTree *tree = plc->projectTree())
            return tree;
    for (HmiDevice *device : project->hmiDevices)
        if (device->tree)
            return device->tree;
    return nullptr;
}

// Goes over the items twice, because the paths of the second round can be translated only when all
// PLC node texts are known. Without a tree the list is empty.
QStringList collectProjectTreePathKeys(const ProjectMag *project)
{
    const ProjectTree *tree = projectTreeOf(project);
    if (!tree)
        return {};
    const QList<QTreeWidgetItem *> items = ProjectTree::allItems(tree);
    // Maps the text shown on a PLC's node to its name. If the node reads "PLC1(X)", the path
    // "PLC1(X)/Blocks/Motors" becomes "PLC1/Blocks/Motors", so the shown addition does not enter
    // the key.
    QHash<QString, QString> plcOfNodeText;
    for (QTreeWidgetItem *item : items) {
        const treeItemData *data = ProjectTree::itemData(item);
        const QString text = item->text(0).trimmed();
        if (data && data->kind == 1 && data->plc && !data->plc->name.trimmed().isEmpty() && !text.isEmpty())
            plcOfNodeText.insert(text, data->plc->name.trimmed());
    }
    QStringList keys;
    for (QTreeWidgetItem *item : items) {
        const treeItemData *data = ProjectTree::itemData(item);
        if (!data)
            continue;
        QStringList segments = ProjectTree::itemPath(item).split(QLatin1Char('/'));
        if (ProjectTree::itemPath(item).isEmpty())
            continue;
        for (QString &segment : segments) {
            const QString name = plcOfNodeText.value(segment);
            if (!name.isEmpty())
                segment = name;
        }
        const QString path = segments.join(QLatin1Char('/'));
        QString key;
        switch (data->kind) {
        case 1: key = TreeKeyPrefix::plc + path; break;
        case 2: key = TreeKeyPrefix::hmi + path; break;
        case 4: key = TreeKeyPrefix::folder + path; break;
        // Frames take their key from the frame's own full path, not from the tree path built
        // above; an item without a frame gets no key.
        case 5: key = data->frame ? frameKey(data->frame) : QString(); break;
        default: break;
        }
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

QStringList currentPlcNames(const ProjectMag *project)
{
    QStringList names;
    if (project)
        for (PLC_Project *plc : project->plcs)
            if (!plc->name.trimmed().isEmpty())
                names.append(plc->name.trimmed());
    return names;
}

// The ids are object addresses, so they mean something only while those objects live. They are
// stored as decimal text because a JSON number held as a double is exact only up to 2^53, less
// than 64 bits may need.
QJsonObject collectPlcObjectIds(const ProjectMag *project)
{
    QJsonObject ids;
    if (project)
        for (PLC_Project *plc : project->plcs)
            if (!plc->name.trimmed().isEmpty())
                ids.insert(plc->name.trimmed(),
                           QString::number(static_cast<quint64>(reinterpret_cast<quintptr>(plc))));
    return ids;
}

bool segmentNamesPlc(const QString &segment, const QString &plcName)
{
    if (plcName.isEmpty())
        return false;
    if (sameText(segment, plcName))
        return true;
    // Accepts "PLC1(X)" for "PLC1", but not "PLC10" or "PLC1(X)b". The length test makes sure the
    // closing bracket is a character of its own after the opening one.
    return segment.size() > plcName.size() + 1 && segment.startsWith(plcName + QLatin1Char('('), Qt::CaseInsensitive)
           && segment.endsWith(QLatin1Char(')'));
}

// "Group/PLC1(X)" gives "PLC1". A segment that begins with the bracket is left whole, since
// cutting it would leave an empty name.
QString plcNameOfKeyPath(const QString &keyPath)
{
    const QStringList segments = treePathSegments(keyPath);
    QString last = segments.isEmpty() ? QString() : segments.last().trimmed();
    const int open = last.indexOf(QLatin1Char('('));
    if (open > 0 && last.endsWith(QLatin1Char(')')))
        last = last.left(open).trimmed();
    return last;
}

// Replaces each segment that names a known PLC by that PLC's exact name: with "PLC1" known,
// "plc1(X)/Blocks" after the prefix becomes "PLC1/Blocks". The first fitting name wins. Frame and
// shadow keys come back merely trimmed.
QString canonicalizeTreePathKey(const QString &key, const QStringList &plcNames)
{
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty() || plcNames.isEmpty())
        return trimmed;
    for (const QString &prefix : {TreeKeyPrefix::plc, TreeKeyPrefix::folder, TreeKeyPrefix::hmi}) {
        if (!trimmed.startsWith(prefix))
            continue;
        QStringList segments = trimmed.mid(prefix.size()).split(QLatin1Char('/'));
        bool changed = false;
        for (QString &segment : segments) {
            for (const QString &name : plcNames) {
                if (segmentNamesPlc(segment, name)) {
                    changed = changed || segment != name;
                    segment = name;
                    break;
                }
            }
        }
        return changed ? prefix + segments.join(QLatin1Char('/')) : trimmed;
    }
    return trimmed;
}

// With A and B in the project and B and C in the backup, A is deleted, B updated and C new. Keys
// are compared exactly, so one PLC spelt in two ways would give a delete and a new;
// canonicalizeTreePathKey can bring both lists to one spelling beforehand.
QJsonArray computeMergedTreeOperations(const QStringList &currentKeys, const QStringList &backupKeys)
{
    const QSet<QString> current(currentKeys.begin(), currentKeys.end());
    const QSet<QString> backup(backupKeys.begin(), backupKeys.end());
    QStringList all = (current + backup).values();
    // A set has no dependable order; sorting makes the same input always give the same list.
    std::sort(all.begin(), all.end());
    QJsonArray operations;
    QSet<QString> wholePlcs;
    for (const QString &key : all) {
        const QString change = !backup.contains(key) ? QStringLiteral("delete")
                               : !current.contains(key) ? QStringLiteral("new")
                                                        : QStringLiteral("update");
        operations.append(QJsonObject{{QStringLiteral("entry"), key}, {QStringLiteral("change"), change}});
        // A PLC that is new or deleted is handled as a whole, so the entries below it are dropped
        // at the end. Those below an updated PLC stay.
        if (key.startsWith(TreeKeyPrefix::plc) && change != QLatin1String("update"))
            wholePlcs.insert(normalizeTreePath(key.mid(TreeKeyPrefix::plc.size())));
    }
    return keepOutsidePlcs(operations, wholePlcs);
}

// Takes key paths in the form applyPlcOperations returns them, so the contents of PLCs it created
// or rebuilt can be left out of later passes.
QJsonArray dropEntriesUnderPlcs(const QJsonArray &operations, const QSet<QString> &plcKeyPaths)
{
    return keepOutsidePlcs(operations, plcKeyPaths);
}

// Never fails: a value that is not an object gives empty texts. " Update " is read as "update",
// while an unknown word such as "rename" leaves the change empty, which the passes take as nothing
// to do.
TreeOperation readTreeOperation(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    TreeOperation operation{object.value(QStringLiteral("entry")).toString().trimmed(),
                            object.value(QStringLiteral("change")).toString().trimmed().toLower()};
    if (operation.change != QLatin1String("new") && operation.change != QLatin1String("update")
        && operation.change != QLatin1String("delete"))
        operation.change.clear();
    return operation;
}
