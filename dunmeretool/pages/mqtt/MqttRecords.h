#pragma once

#include <QList>
#include <QString>

// The MQTT gateway's configuration as the tool holds it, and the texts in
// which its four blocks travel as plug configurations: fields each followed
// by the unit separator U+001F.
namespace MqttTransfer {
constexpr int kPlug = 18;
constexpr int kGeneralBlock = 16;
constexpr int kLastWillBlock = 17;
constexpr int kPublishBlock = 18;
constexpr int kSubscribeBlock = 19;
// The gateway keeps at most this many publish and this many subscribe entries.
constexpr int kMaxEntries = 5;
const QChar kSeparator(0x1F);
// Stands for an empty user name or password.
const QChar kEmptyField(0x08);
} // namespace MqttTransfer

struct MqttGeneralSettings
{
    bool enabled = false;
    QString clientId;
    QString serverAddress;
    QString port;
    QString userName;
    QString password;  // travels in clear as the gateway requires; never logged
    int keepAlive = 0;
    bool autoReconnect = false;
    int reconnectPeriod = 0;

    QString toText() const;
    // Leaves the record unchanged when the text holds fewer than nine fields.
    void fromText(const QString &text);
};

struct MqttPlaceholderMapping
{
    QString placeholder;
    QString key;
    QString address;
};

struct MqttTopicEntry
{
    int format = 0;
    QString topic;
    int qos = 0;
    bool retain = false;
    int sendPeriod = 0;
    QList<MqttPlaceholderMapping> mappings;
    QString payloadTemplate;

    QString toText() const;
};

namespace MqttTransfer {
// The publish or subscribe block: the entries' texts one after the other.
QString entriesText(const QList<MqttTopicEntry *> &entries);
// The last will, or nothing when the gateway is to have none.
QString lastWillText(const MqttTopicEntry &lastWill, bool enabled);
// False for the empty text (no last will); a short text leaves the entry as it was.
bool readLastWill(const QString &text, MqttTopicEntry *lastWill);
// New entries, at most five: groups of six fields for publish entries and of
// seven (the last one skipped) for subscribe entries, empty fields kept.
QList<MqttTopicEntry *> readPublishEntries(const QString &text);
QList<MqttTopicEntry *> readSubscribeEntries(const QString &text);
} // namespace MqttTransfer
