#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

class ProjectMag;
class ProjectTree;

// The project tree as keys, one per PLC, HMI device, block folder, frame and
// interrupt shadow, and the operations that bring the open project in line
// with a backup's keys: {"entry": key, "change": "new" | "update" | "delete"}.

// The key prefixes (matched case-sensitively).
namespace TreeKeyPrefix {
inline const QString plc = QStringLiteral("plc|path:");
inline const QString hmi = QStringLiteral("hmi|path:");
inline const QString folder = QStringLiteral("folder|path:");
inline const QString frame = QStringLiteral("frame|path:");
inline const QString shadow = QStringLiteral("shadow|path:");
} // namespace TreeKeyPrefix

// Trimmed, '\' as '/', runs of '/' collapsed; letter case kept.
QString normalizeTreePath(const QString &path);
// The non-empty segments of the normalised path.
QStringList treePathSegments(const QString &path);
// The tree of the open project; null when no device is shown in one.
ProjectTree *projectTreeOf(const ProjectMag *project);

QStringList collectProjectTreePathKeys(const ProjectMag *project);
QStringList currentPlcNames(const ProjectMag *project);
// PLC name -> decimal identity of the PLC object, unique among the live ones.
QJsonObject collectPlcObjectIds(const ProjectMag *project);

// Whether a tree segment names the PLC: equal ignoring case, or the name
// followed by a parenthesised remark.
bool segmentNamesPlc(const QString &segment, const QString &plcName);
// The bare PLC name of a PLC key path: its last segment without a remark.
QString plcNameOfKeyPath(const QString &keyPath);
// PLC segments of "plc|", "folder|" and "hmi|" keys spelled as the current names.
QString canonicalizeTreePathKey(const QString &key, const QStringList &plcNames);

// Sorted by entry; entries under PLCs that are new or deleted as a whole are dropped.
QJsonArray computeMergedTreeOperations(const QStringList &currentKeys, const QStringList &backupKeys);
QJsonArray dropEntriesUnderPlcs(const QJsonArray &operations, const QSet<QString> &plcKeyPaths);

// One operation entry as the passes read it; change is lower case and empty
// when the word is not one of the three.
struct TreeOperation
{
    QString entry;
    QString change;
};
TreeOperation readTreeOperation(const QJsonValue &value);
