/*
 * Turns the MQTT settings and topic entries into the texts exchanged with the gateway and reads
 * them back. Fields carry no names, so writer and reader must agree on their order: a field moved
 * in a toText has to move in fromText or readEntryFields as well. Entry lists are cut into groups
 * of a fixed size, since nothing in the text marks where an entry begins.
 */
#include "MqttRecords.h"

#include <QStringList>

using namespace MqttTransfer;

namespace {

void appendField(QString *text, const QString &field)
{
    text->append(field);
    text->append(kSeparator);
}

QString orEmptyMark(const QString &field)
{
    return field.isEmpty() ? QString(kEmptyField) : field;
}

QString fromEmptyMark(const QString &field)
{
    return field == QString(kEmptyField) ? QString() : field;
}

// The fields of a block: every part before each separator, empty ones included.
QStringList fieldsOf(const QString &text)
{
    // A text of n fields splits into n + 1 parts: "a" and two separators give "a" and two empty
    // parts, of which the first two are kept. The empty text yields no field.
    QStringList parts = text.split(kSeparator);
    parts.removeLast();  // what follows the last separator
    return parts;
}

// Needs six fields from first on, which the callers check beforehand. Text that is not a number
// reads as 0.
void readEntryFields(const QStringList &fields, int first, MqttTopicEntry *entry)
{
    entry->topic = fields.at(first);
    entry->format = fields.at(first + 1).toInt();
    entry->qos = fields.at(first + 2).toInt();
    entry->retain = fields.at(first + 3).toInt() != 0;
    entry->sendPeriod = fields.at(first + 4).toInt();
    entry->payloadTemplate = fields.at(first + 5);
}

constexpr int kEntryFields = 6;

// The caller owns the entries. An incomplete group at the end is dropped: with groups of six, 13
// fields give entries starting at 0 and 6, and the thirteenth field is ignored.
QList<MqttTopicEntry *> readEntries(const QString &text, int groupSize)
{
    const QStringList fields = fieldsOf(text);
    QList<MqttTopicEntry *> entries;
    for (int first = 0; first + groupSize <= fields.size() && entries.size() < kMaxEntries; first += groupSize) {
        auto *entry = new MqttTopicEntry;
        readEntryFields(fields, first, entry);
        entries.append(entry);
    }
    return entries;
}

} // namespace

QString MqttGeneralSettings::toText() const
{
    QString text;
    appendField(&text, clientId);
    appendField(&text, serverAddress);
    appendField(&text, port);
    appendField(&text, orEmptyMark(userName));
    appendField(&text, orEmptyMark(password));
    appendField(&text, QString::number(keepAlive));
    appendField(&text, autoReconnect ? QStringLiteral("1") : QStringLiteral("0"));
    appendField(&text, QString::number(reconnectPeriod));
    appendField(&text, enabled ? QStringLiteral("1") : QStringLiteral("0"));
    return text;
}

void MqttGeneralSettings::fromText(const QString &text)
{
    const QStringList parts = text.split(kSeparator);
    // Nine written fields split into ten parts; a text lacking the final separator has nine and
    // passes too.
    if (parts.size() < 9)
        return;
    clientId = parts.at(0);
    serverAddress = parts.at(1);
    port = parts.at(2);
    userName = fromEmptyMark(parts.at(3));
    password = fromEmptyMark(parts.at(4));
    keepAlive = parts.at(5).toInt();
    // Odd numbers count as on: 1 gives true, 2 gives false.
    autoReconnect = parts.at(6).toInt() % 2 != 0;
    reconnectPeriod = parts.at(7).toInt();
    enabled = parts.at(8).toInt() != 0;
}

QString MqttTopicEntry::toText() const
{
    QString text;
    appendField(&text, topic);
    appendField(&text, QString::number(format));
    appendField(&text, QString::number(qos));
    appendField(&text, retain ? QStringLiteral("1") : QStringLiteral("0"));
    appendField(&text, QString::number(sendPeriod));
    appendField(&text, payloadTemplate);
    return text;
}

QString MqttTransfer::entriesText(const QList<MqttTopicEntry *> &entries)
{
    QString text;
    for (const MqttTopicEntry *entry : entries)
        text += entry->toText();
    return text;
}

QString MqttTransfer::lastWillText(const MqttTopicEntry &lastWill, bool enabled)
{
    return enabled ? lastWill.toText() : QString();
}

bool MqttTransfer::readLastWill(const QString &text, MqttTopicEntry *lastWill)
{
    if (text.isEmpty())
        return false;
    const QStringList parts = text.split(kSeparator);
    // Six fields with their separators split into seven parts, hence the test for more than six.
    if (parts.size() > kEntryFields)
        readEntryFields(parts, 0, lastWill);
    return true;
}

QList<MqttTopicEntry *> MqttTransfer::readPublishEntries(const QString &text)
{
    return readEntries(text, kEntryFields);
}

QList<MqttTopicEntry *> MqttTransfer::readSubscribeEntries(const QString &text)
{
    return readEntries(text, kEntryFields + 1);
}
