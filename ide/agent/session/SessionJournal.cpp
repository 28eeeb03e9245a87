#include "SessionJournal.h"

#include <foundation/files/FileBytes.h>

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace SessionJournal {

namespace {

const QString followsKey = QStringLiteral("follows");
const QString countKey = QStringLiteral("count");
const QString setKey = QStringLiteral("set");
const QString atKey = QStringLiteral("at");
const QString messageKey = QStringLiteral("message");
const QString fieldsKey = QStringLiteral("fields");
const QString messagesKey = QStringLiteral("messages");

QString fingerprint(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray asLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// One step applied to the content; false, the content untouched, for a step that does not fit it.
bool apply(const QJsonObject &step, QJsonObject &content)
{
    const QJsonValue count = step.value(countKey);
    QJsonArray messages = content.value(messagesKey).toArray();
    const QJsonArray set = step.value(setKey).toArray();
    if (!count.isDouble() || count.toDouble() < 0 || count.toDouble() > messages.size() + set.size()
        || count.toDouble() != double(count.toInt()) || !step.value(fieldsKey).isObject()
        || (step.contains(setKey) && !step.value(setKey).isArray()))
        return false;
    const int size = count.toInt();
    while (messages.size() > size)
        messages.removeLast();
    for (const QJsonValue &value : set) {
        const QJsonObject entry = value.toObject();
        const QJsonValue at = entry.value(atKey);
        if (!at.isDouble() || at.toDouble() != double(at.toInt()) || at.toInt() < 0 || at.toInt() >= size
            || at.toInt() > messages.size() || !entry.value(messageKey).isObject())
            return false;
        if (at.toInt() == messages.size())
            messages.append(entry.value(messageKey));
        else
            messages.replace(at.toInt(), entry.value(messageKey));
    }
    if (messages.size() != size)
        return false;
    const QJsonObject fields = step.value(fieldsKey).toObject();
    if (fields.contains(messagesKey))
        return false;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (it.value().isNull())
            content.remove(it.key());
        else
            content.insert(it.key(), it.value());
    }
    content.insert(messagesKey, messages);
    return true;
}

} // namespace

QString pathOf(const QString &sessionFile)
{
    return sessionFile + QStringLiteral(".journal");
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
    QJsonObject fields;
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (it.key() != messagesKey && before.value(it.key()) != it.value())
            fields.insert(it.key(), it.value());
    }
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() != messagesKey && !after.contains(it.key()))
            fields.insert(it.key(), QJsonValue::Null);
    }
    if (set.isEmpty() && fields.isEmpty() && was.size() == now.size())
        return QByteArray();
    QJsonObject step{{countKey, now.size()}, {fieldsKey, fields}};
    if (!set.isEmpty())
        step.insert(setKey, set);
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
    bool following = false;
    // The text after the last newline is a line the append did not finish.
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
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
    if (!QJsonDocument::fromJson(bytes).isObject())
        return fail("json_parse_error");
    QByteArray journal;
    const QString journalFile = pathOf(sessionFile);
    if (QFileInfo::exists(journalFile) && !readFileBytes(journalFile, journal) && notes)
        notes->append(QStringLiteral("The chat's journal could not be read; the chat is as it was last written whole."));
    *content = replay(bytes, journal, notes);
    return true;
}

} // namespace SessionJournal
