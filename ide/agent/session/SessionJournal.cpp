/*
 * Turns the difference between two states of a chat into one line of JSON, and puts a file and
 * such lines back together into the chat. Going out, stepLine compares the messages one by one and
 * hands the other keys to diff; coming back, read loads both files and replay passes the steps in
 * order to apply, which uses patch. Steps count only after a header line holding the hash of the
 * very file bytes being read. Since a step tells only what changed from the content before it, the
 * order of the lines matters. No state is kept between calls.
 */
#include "SessionJournal.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <unistd.h>

namespace SessionJournal {

namespace {

// These names are the format on disk: with "follows" renamed, the header of a journal already
// written would go unrecognised and its steps would be skipped. "messages" is also the key of the
// session file itself.
const QString followsKey = QStringLiteral("follows");
const QString countKey = QStringLiteral("count");
const QString setKey = QStringLiteral("set");
const QString atKey = QStringLiteral("at");
const QString messageKey = QStringLiteral("message");
const QString patchKey = QStringLiteral("patch");
const QString pathKey = QStringLiteral("path");
const QString valueKey = QStringLiteral("value");
const QString appendKey = QStringLiteral("append");
const QString removeKey = QStringLiteral("remove");
const QString messagesKey = QStringLiteral("messages");

// SHA-256 over the raw bytes, not the parsed content: the same JSON with other spacing gives
// another fingerprint, and its journal is not followed.
QString fingerprint(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Compact JSON writes a newline inside a text as an escape, so the only raw newline is the one
// added here. replay relies on that when it splits the journal at newlines.
QByteArray asLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// No key of a session lies this deep: a longer path is no change of one, and the writer puts a change below it as
// the whole value at this depth.
constexpr int kDeepestPath = 64;

// The changes from one value to another below a path, as few and as small as they can be told: a key of an object
// on its own, an array that only grew as what it gained.
void diff(const QJsonArray &path, const QJsonValue &was, const QJsonValue &now, QJsonArray &ops)
{
    // A key that was missing reads as undefined, which is not equal to null, so a key newly set to
    // null still gives a change.
    if (was == now)
        return;
    // Descends only while both sides are objects. With the session's title going from "a" to "b"
    // the result is one change, path ["session","title"] and value "b"; its other keys add
    // nothing.
    if (was.isObject() && now.isObject() && path.size() < kDeepestPath) {
        const QJsonObject before = was.toObject();
        const QJsonObject after = now.toObject();
        for (auto it = after.begin(); it != after.end(); ++it) {
            QJsonArray below = path;
            below.append(it.key());
            diff(below, before.value(it.key()), it.value(), ops);
        }
        for (auto it = before.begin(); it != before.end(); ++it) {
            if (!after.contains(it.key())) {
                QJsonArray below = path;
                below.append(it.key());
                ops.append(QJsonObject{{pathKey, below}, {removeKey, true}});
            }
        }
        return;
    }
    // An array counts as grown only if its old items are an unchanged prefix: [1,2] to [1,2,3] is
    // told as append [3], while [1,2] to [2] falls through and is told as the whole new array.
    if (was.isArray() && now.isArray()) {
        const QJsonArray before = was.toArray();
        const QJsonArray after = now.toArray();
        bool grew = after.size() > before.size();
        for (int i = 0; grew && i < before.size(); ++i)
            grew = before.at(i) == after.at(i);
        if (grew) {
            QJsonArray gained;
            for (int i = before.size(); i < after.size(); ++i)
                gained.append(after.at(i));
            ops.append(QJsonObject{{pathKey, path}, {appendKey, gained}});
            return;
        }
    }
    ops.append(QJsonObject{{pathKey, path}, {valueKey, now}});
}

// One change applied below a node; false for a change whose path or kind does not fit it.
bool patch(QJsonValue &node, const QJsonArray &path, int depth, const QJsonObject &op)
{
    // The bound matches diff, which stops descending at this depth, so its longest path is still
    // taken. It also limits the recursion, whatever a journal line holds.
    if (path.size() > kDeepestPath)
        return false;
    if (depth == path.size()) {
        if (op.contains(appendKey)) {
            if (!node.isArray() || !op.value(appendKey).isArray())
                return false;
            QJsonArray grown = node.toArray();
            for (const QJsonValue &value : op.value(appendKey).toArray())
                grown.append(value);
            node = grown;
            return true;
        }
        // A null is a value like any other: a key set to null is written so.
        if (!op.contains(valueKey))
            return false;
        node = op.value(valueKey);
        return true;
    }
    // An undefined node is let through so that missing objects on the way are made: path ["a","b"]
    // with value 1, applied to an empty object, gives {"a":{"b":1}}. A text, number, array or null
    // in the way refuses the change.
    if (!path.at(depth).isString() || (!node.isObject() && !node.isUndefined()))
        return false;
    QJsonObject object = node.toObject();
    const QString key = path.at(depth).toString();
    // Removal is done from the parent, since a child cannot take itself out of its object.
    // Removing a key that is not there succeeds and changes nothing.
    if (depth == path.size() - 1 && op.value(removeKey).toBool()) {
        object.remove(key);
    } else {
        // The child is a copy, as Qt's JSON values are; the change reaches the tree only because
        // each level inserts its child again on the way back.
        QJsonValue child = object.value(key);
        if (!patch(child, path, depth + 1, op))
            return false;
        object.insert(key, child);
    }
    node = object;
    return true;
}

// One step applied to the content; false, the content untouched, for a step that does not fit it.
bool apply(const QJsonObject &step, QJsonObject &content)
{
    const QJsonValue count = step.value(countKey);
    QJsonArray messages = content.value(messagesKey).toArray();
    const QJsonArray set = step.value(setKey).toArray();
    // A count that is no whole number fails here: toInt gives 0 for 2.5, and the two then differ.
    // The count can exceed the messages present by no more than the entries in "set", which also
    // bounds the work that follows.
    if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() > messages.size() + set.size()
        || count.toDouble() != double(count.toInt()) || (step.contains(patchKey) && !step.value(patchKey).isArray())
        || (step.contains(setKey) && !step.value(setKey).isArray()))
        return false;
    const int size = count.toInt();
    // Shortening comes first, so the positions in "set" are those of the new list.
    while (messages.size() > size)
        messages.removeLast();
    for (const QJsonValue &value : set) {
        const QJsonObject entry = value.toObject();
        const QJsonValue at = entry.value(atKey);
        // A position may replace a message or be the next free one, never leave a gap. New
        // messages must therefore come in ascending order, as stepLine writes them.
        if (!at.isDouble() || at.toDouble() != double(at.toInt()) || at.toInt() < 0 || at.toInt() >= size
            || at.toInt() > messages.size() || !entry.value(messageKey).isObject())
            return false;
        if (at.toInt() == messages.size())
            messages.append(entry.value(messageKey));
        else
            messages.replace(at.toInt(), entry.value(messageKey));
    }
    // Catches a step whose entries do not reach its count: with 5 messages, count 7 and entries at
    // 0 and 5, the list ends at 6 and the step is refused.
    if (messages.size() != size)
        return false;
    // Changes go to a copy, and content is assigned only after the last one fits, so a refusal
    // halfway leaves it untouched.
    QJsonValue root = content;
    for (const QJsonValue &value : step.value(patchKey).toArray()) {
        const QJsonObject op = value.toObject();
        const QJsonArray path = op.value(pathKey).toArray();
        // Messages travel by count and position alone; a path into them would be lost when the
        // list is inserted below. An empty path would replace the whole root.
        if (path.isEmpty() || path.first().toString() == messagesKey || !patch(root, path, 0, op))
            return false;
    }
    content = root.toObject();
    content.insert(messagesKey, messages);
    return true;
}

// A value inside that many arrays and objects: where it is one too, it and what lies past the bound in it are
// carried as text. True where the value changed.
bool carryPastDepth(QJsonValue &value, int enclosing)
{
    if (!value.isObject() && !value.isArray())
        return false;
    // The root has 0 around it, so an array or object with 1023 around it is at level 1024 and
    // stays, and one with 1024 around it becomes text. Plain values add no level.
    if (enclosing >= kReadableDepth) {
        const QJsonDocument document = value.isObject() ? QJsonDocument(value.toObject()) : QJsonDocument(value.toArray());
        value = QString::fromUtf8(document.toJson(QJsonDocument::Compact));
        return true;
    }
    bool changed = false;
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QString &key : object.keys()) {
            QJsonValue child = object.value(key);
            if (carryPastDepth(child, enclosing + 1)) {
                object.insert(key, child);
                changed = true;
            }
        }
        if (changed)
            value = object;
        return changed;
    }
    QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) {
        QJsonValue child = array.at(i);
        if (carryPastDepth(child, enclosing + 1)) {
            array.replace(i, child);
            changed = true;
        }
    }
    if (changed)
        value = array;
    return changed;
}

} // namespace

QString pathOf(const QString &sessionFile)
{
    return sessionFile + QStringLiteral(".journal");
}

QJsonObject withinReadableDepth(const QJsonObject &content)
{
    QJsonValue root = content;
    return carryPastDepth(root, 0) ? root.toObject() : content;
}

// A step can nest deeper than the file it stands for: a message is at level 3 in the file (root,
// messages, message) but at level 4 in a line (step, set, entry, message). Content that fits the
// file may thus fail here, and the writer then saves the file whole.
bool readsBack(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).isObject();
}

QByteArray headerLine(const QByteArray &sessionFileBytes)
{
    return asLine(QJsonObject{{followsKey, fingerprint(sessionFileBytes)}});
}

QByteArray stepLine(const QJsonObject &before, const QJsonObject &after)
{
    const QJsonArray was = before.value(messagesKey).toArray();
    const QJsonArray now = after.value(messagesKey).toArray();
    QJsonArray set;
    for (int i = 0; i < now.size(); ++i) {
        if (i >= was.size() || was.at(i) != now.at(i))
            set.append(QJsonObject{{atKey, i}, {messageKey, now.at(i)}});
    }
    // Without this, diff would tell an edited message a second time, as the whole array.
    QJsonObject restBefore = before;
    QJsonObject restAfter = after;
    restBefore.remove(messagesKey);
    restAfter.remove(messagesKey);
    QJsonArray ops;
    diff(QJsonArray(), restBefore, restAfter, ops);
    // The sizes are compared because a list that only lost messages from its end leaves "set"
    // empty: from 5 to 3 the step is just the count 3.
    if (set.isEmpty() && ops.isEmpty() && was.size() == now.size())
        return QByteArray();
    QJsonObject step{{countKey, now.size()}};
    if (!set.isEmpty())
        step.insert(setKey, set);
    if (!ops.isEmpty())
        step.insert(patchKey, ops);
    return asLine(step);
}

QJsonObject replay(const QByteArray &sessionFileBytes, const QByteArray &journal, QStringList *notes)
{
    QJsonObject content = QJsonDocument::fromJson(sessionFileBytes).object();
    const auto note = [notes](const QString &text) {
        if (notes)
            notes->append(text);
    };
    const QList<QByteArray> lines = journal.split('\n');
    const QString own = fingerprint(sessionFileBytes);
    // False until a header matches, so steps ahead of one are passed over without a note. Each
    // later header decides anew for the lines after it.
    bool following = false;
    // The text after the last newline is a line the append did not finish.
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        // A journal that ends in a newline leaves an empty last piece, already skipped above.
        // Anything else in last place is incomplete and is left out even if it happens to parse.
        const bool torn = i == lines.size() - 1;
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parse);
        if (torn || !document.isObject()) {
            note(torn ? QStringLiteral("The chat's journal ends in a line its write did not finish; it was left out.")
                      : QStringLiteral("Line %1 of the chat's journal is not a JSON object (%2); it was left out.")
                            .arg(i + 1)
                            .arg(parse.errorString()));
            continue;
        }
        const QJsonObject step = document.object();
        if (step.contains(followsKey)) {
            following = step.value(followsKey).toString() == own;
            continue;
        }
        if (!following)
            continue;
        if (!apply(step, content))
            note(QStringLiteral("Line %1 of the chat's journal does not fit the chat; it was left out.").arg(i + 1));
    }
    return content;
}

bool read(const QString &sessionFile, QJsonObject *content, QString *error, QStringList *notes)
{
    const auto fail = [error](const char *text) {
        if (error)
            *error = QLatin1String(text);
        return false;
    };
    if (!QFileInfo::exists(sessionFile))
        return fail("not_found");
    QByteArray bytes;
    if (!readFileBytes(sessionFile, bytes))
        return fail("open_failed");
    // Checked here because replay would take bytes that do not parse for an empty object, and the
    // chat would seem to be empty.
    if (!QJsonDocument::fromJson(bytes).isObject())
        return fail("json_parse_error");
    QByteArray journal;
    const QString journalFile = pathOf(sessionFile);
    const QFileInfo journalEntry(journalFile);
    // The link test comes first because exists() follows a link and is false for one that leads
    // nowhere. Trouble with the journal never fails the read; it only adds a note where the caller
    // asked for notes.
    if (journalEntry.isSymLink() || (journalEntry.exists() && journalEntry.ownerId() != ::geteuid())) {
        // The writer makes the journal a file of this account's own; anything else there is not its steps.
        if (notes)
            notes->append(QStringLiteral("The chat's journal is not a file this account wrote; it was left out."));
    } else if (journalEntry.exists() && !readFileBytes(journalFile, journal) && notes) {
        notes->append(QStringLiteral("The chat's journal could not be read; the chat is as it was last written whole."));
    }
    *content = replay(bytes, journal, notes);
    return true;
}

} // namespace SessionJournal
