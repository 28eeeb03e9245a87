/*
 * Turns the remote variables of a project's PLCs into publish/subscribe topics and writes them,
 * with derived station keys, as a PS element for a given PLC. collectLinks() reads the variables
 * into one-way links, buildTopics() groups and joins them, assignTopicIds() numbers the topics and
 * validate() checks them. buildModel() runs the last three in that order and stores the root key
 * and topic numbers back in the settings, so even a mere check can change the project. Findings
 * travel beside the data as string lists, and a single error leaves the model disabled, which
 * reduces the PS element to a short stub.
 */
#include "PeerExchangePsnet.h"

#include <foundation/widgets/ModernMessageBox.h>
#include <hardware/pluginapi/FieldbusServices.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/PLC_Var.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamWriter>

#include <algorithm>

// The match is exact, including case, unlike sameName(), which the station lookups below use. Null
// entries are skipped, and the first of several PLCs with the same name wins.
PLC *PeerExchangeProject::findPlc(const QString &name) const
{
    for (PLC *plc : plcs) {
        if (plc && plc->name == name)
            return plc;
    }
    return nullptr;
}

QStringList PeerExchangeProject::plcNames() const
{
    QStringList names;
    for (PLC *plc : plcs) {
        if (plc)
            names << plc->name;
    }
    return names;
}

namespace PeerExchangePsnet {

namespace {

// Topic IDs run from 1 to this value; 0 stands for "no ID yet", so it must stay out of the range.
constexpr int MaxTopics = 254;
// These limits are counted after neighbouring topics have been joined, so 40 adjacent variables
// with the same subscribers and period may take up a single channel.
constexpr int MaxPublishChannels = 32;
constexpr int MaxSubscriptions = 64;
constexpr int MaxVerifyKeys = 16;
// What the PLC's exchange runtime accepts.
constexpr int MaxDeviceTtl = 2;
constexpr int MaxChannelBits = 2048;
constexpr int MaxSafeValueBits = 128;
// Goes into the derivation of each station key as the fixed part of the info input. Changing one
// character changes the keys of all stations.
const QByteArray StationKeyLabel("PLC-PS-v1");

// QT_TRANSLATE_NOOP only marks the literal for extraction; the lookup happens in message(). The
// context name here and there must stay the same, or the translation is not found.
const char *const TextV6 = QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V6: publisher station for %2 does not exist.");
const char *const TextAddr = QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 ADDR: %2 is not a PLC address.");
const char *const TextSv = QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 SV: safe value for %2 must be %3 bytes.");
const char *const TextCapPublish =
    QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 CAP: this station has %2 publish channels (maximum 32).");
const char *const TextV8 = QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V8: topic %2 is repeated in this station.");

QString number(int n)
{
    return QString::number(n);
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The pointer refers to an element of settings.stations, so it must not be kept across a change to
// that list. Null means that the PLC has no station entry, and callers turn that into station ID
// 0.
const PeerExchangeStation *stationOf(const PeerExchangeConfig &settings, const QString &plcName)
{
    for (const PeerExchangeStation &s : settings.stations) {
        if (sameName(s.plc, plcName))
            return &s;
    }
    return nullptr;
}

// Messages start with a station name. Findings that concern the whole project borrow the first
// station's name, or "PS" when there are no stations.
QString firstStation(const PeerExchangeConfig &settings)
{
    return settings.stations.isEmpty() ? QStringLiteral("PS") : settings.stations.first().plc;
}

// The declared data type decides the length if it reports at least one bit. Otherwise the kind of
// type gives it, with 16 bits, one word, for kinds not listed.
int bitsOf(const PLC_Var &var)
{
    const int bits = var.dataType().bitSize();
    if (bits >= 1)
        return bits;
    switch (var.typeKind()) {
    case PLC_TypeKind::Bool: return 1;
    case PLC_TypeKind::Byte: return 8;
    case PLC_TypeKind::Dword:
    case PLC_TypeKind::Dint:
    case PLC_TypeKind::Real: return 32;
    default: return 16;
    }
}

// Takes the part after the last "::" and cuts it at the first dot or bracket, so "Line2::D100.3"
// gives "D100" and "Line2::Speed[4]" gives "Speed". A name without "::" is treated as the operand
// itself.
QString peerOperandOf(const QString &name)
{
    const int at = name.lastIndexOf(QLatin1String("::"));
    QString operand = (at < 0 ? name : name.mid(at + 2)).trimmed();
    const int dot = operand.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        operand = operand.left(dot);
    const int bracket = operand.indexOf(QLatin1Char('['));
    if (bracket >= 0)
        operand = operand.left(bracket);
    return operand.trimmed();
}

// Bits covered by one step of the address index: 8 for B, 16 for D and 1 for the remaining areas
// that parseAddress() lets through, M, X and Y.
int unitBits(QChar area)
{
    if (area == QLatin1Char('B'))
        return 8;
    if (area == QLatin1Char('D'))
        return 16;
    return 1;
}

// The subscriber of a merge candidate that continues the earlier one.
const PeerSubscriber *continuing(const PeerTopic &next, const PeerSubscriber &earlier)
{
    // Continuing means the same time-out reaction and area, and an index right behind the earlier
    // range: after D200 with count 2, the next one must start at D202. Time-out lengths may
    // differ, since the join keeps the smaller one. A subscriber found by name that fails the test
    // ends the search with null.
    for (const PeerSubscriber &s : next.subscribers) {
        if (sameName(s.name, earlier.name))
            return s.onTimeout == earlier.onTimeout && s.area == earlier.area && s.index == earlier.index + earlier.count
                       ? &s
                       : nullptr;
    }
    return nullptr;
}

// Two topics can become one only if the publisher's range and each subscriber's range run on
// without a gap. buildTopics() keeps subscriber names unique within a topic, so equal list sizes
// plus a match for each subscriber of p also mean that t has no extra subscriber. The order of the
// arguments matters: t must lie behind p.
bool mergeable(const PeerTopic &p, const PeerTopic &t)
{
    if (!sameName(p.publisher, t.publisher) || p.period != t.period || p.area != t.area || t.index != p.index + p.count
        || p.subscribers.size() != t.subscribers.size())
        return false;
    return std::all_of(p.subscribers.cbegin(), p.subscribers.cend(),
                       [&t](const PeerSubscriber &s) { return continuing(t, s) != nullptr; });
}

QString hexKey(const QByteArray &key)
{
    return QString::fromLatin1(key.toHex());
}

} // namespace

// Translates the text at the time of the call and fills in the arguments that are not null. A null
// string is left out of the count, while an empty but non-null one still fills its marker.
QString message(const char *text, const QString &a, const QString &b, const QString &c)
{
    QString out = QCoreApplication::translate("PeerExchangePsnet", text);
    QStringList args;
    for (const QString *arg : {&a, &b, &c}) {
        if (!arg->isNull())
            args << *arg;
    }
    // All markers at once, so a PLC name holding "%2" stays as it is.
    switch (args.size()) {
    case 1: return out.arg(args[0]);
    case 2: return out.arg(args[0], args[1]);
    case 3: return out.arg(args[0], args[1], args[2]);
    default: return out;
    }
}

// Gives one link per direction of data flow, with publisher and subscriber already sorted out, so
// later steps need not know which PLC declared the variable. A variable that cannot be resolved
// adds an error and is skipped, and the loop goes on, so a single run reports the problems of
// several variables. The owner stays in the link for use in error messages.
QList<PeerLink> collectLinks(const PeerExchangeProject *project, QStringList &errors)
{
    QList<PeerLink> links;
    if (!project)
        return links;
    for (PLC *plc : project->plcs) {
        if (!plc)
            continue;
        for (const PLC_VAR_PTR &var : plc->remoteVars) {
            if (!var)
                continue;
            const int attribute = var->kind();
            // Kind 0 reads from the peer, 1 writes to it and 2 does both. Variables of other kinds
            // are passed over without an error.
            if (attribute < 0 || attribute > 2)
                continue;
            const QString peerName = scopeOfName(var->name());
            const QString operand = peerOperandOf(var->name());
            PLC *peer = project->findPlc(peerName);
            if (!peer) {
                errors << message(TextV6, plc->name, peerName);
                continue;
            }
            QString peerAddress;
            // A device operand is used as the peer's address as it stands; another name is looked
            // up among the peer's variables and replaced by that variable's address. An empty
            // operand, an unknown name or a variable without an address ends up as an empty
            // address and is reported below.
            if (!operand.isEmpty() && !isDeviceOperand(operand)) {
                const PLC_VAR_PTR named = peer->findVar(operand, false);
                peerAddress = named ? named->address() : QString();
            } else {
                peerAddress = operand;
            }
            const QString local = var->address();
            if (peerAddress.isEmpty() || local.isEmpty()) {
                errors << message(TextAddr, plc->name, operand.isEmpty() ? local : operand);
                continue;
            }
            PeerLink link;
            link.owner = plc->name;
            link.bits = bitsOf(*var);
            link.period = var->period();
            link.timeout = var->commTimeout();
            link.onTimeout = var->timeout();
            // Reaction 2 puts a safe value in place on time-out, and the variable's initial value
            // supplies it. A 32-bit variable needs 4 bytes; extra bytes are cut off and too few
            // are an error. Below 8 bits the byte count is 0, so nothing is checked here and the
            // safe value stays empty; validate() then rejects the length as not being whole bytes.
            if (link.onTimeout == 2) {
                const int bytes = link.bits / 8;
                const QByteArray initial = var->initialValueBytes();
                if (bytes >= 1 && initial.size() < bytes) {
                    errors << message(TextSv, plc->name, var->name(), number(bytes));
                    continue;
                }
                link.safeValue = initial.left(bytes);
            }
            // Kind 2 passes both this test and the next, giving two links with the roles swapped.
            // Both carry the same length, period and time-out.
            if (attribute == 0 || attribute == 2) {
                PeerLink read = link;
                read.publisher = peer->name;
                read.publisherAddress = peerAddress;
                read.subscriber = plc->name;
                read.subscriberAddress = local;
                links << read;
            }
            if (attribute == 1 || attribute == 2) {
                PeerLink write = link;
                write.publisher = plc->name;
                write.publisherAddress = local;
                write.subscriber = peer->name;
                write.subscriberAddress = peerAddress;
                links << write;
            }
        }
    }
    return links;
}

QString normalizeAddress(const QString &text)
{
    QString address = normalizeFieldbusAddress(text);
    const int dot = address.indexOf(QLatin1Char('.'));
    // Drops a bit suffix, so "D100.3" becomes "D100". A dot in first place is left alone, and the
    // pattern in parseAddress() then rejects the text.
    if (dot > 0)
        address = address.left(dot);
    return address;
}

// Splits an address into area and index and works out how many units the bit length covers. D100
// with 32 bits gives count 2, M10 with 16 bits gives count 16. On failure the result keeps its
// initial state and *normalized is not touched, so callers must look at ok first.
PeerAddress parseAddress(const QString &text, int bits, QString *normalized)
{
    static const QRegularExpression pattern(QStringLiteral("^([MBDXY])(\\d+)$"));
    PeerAddress result;
    const QRegularExpressionMatch match = pattern.match(normalizeAddress(text));
    if (!match.hasMatch() || bits <= 0)
        return result;
    const QChar area = match.captured(1).at(0);
    const int unit = unitBits(area);
    bool ok = false;
    const int index = match.captured(2).toInt(&ok, 10);
    // The length must fill whole units: 8 bits do not fill a D word, and 12 bits leave half a B
    // byte over. The ok flag also catches an index too large for an int.
    if (!ok || bits < unit || bits % unit != 0)
        return result;
    result.ok = true;
    result.area = area;
    result.index = index;
    result.count = bits / unit;
    // Rebuilding the text from the number removes leading zeros, so "D007" and "D7" become the
    // same grouping key in buildTopics().
    if (normalized)
        *normalized = QString(area) + QString::number(index);
    return result;
}

int stationIdOf(const PeerExchangeConfig &settings, const QString &plcName)
{
    const PeerExchangeStation *station = stationOf(settings, plcName);
    return station ? station->stationId : 0;
}

// Works in three passes: group the links by publisher and start address, turn each group into a
// topic with its subscribers, then sort and join neighbouring topics. Links with an unusable
// address are reported and left out of the groups.
QList<PeerTopic> buildTopics(const PeerExchangeConfig &settings, const QList<PeerLink> &links, QStringList &errors)
{
    // QHash has no defined iteration order, so this list keeps the keys in the order in which they
    // were first seen. That makes the first link of a group, and the result as a whole, repeatable
    // for the same input.
    QStringList order;
    QHash<QString, QList<PeerLink>> groups;
    for (const PeerLink &link : links) {
        QString publisherAddress;
        const PeerAddress pub = parseAddress(link.publisherAddress, link.bits, &publisherAddress);
        // The subscriber's address is parsed with the same bit length as the publisher's, so a
        // length that suits one area can still fail in the other: 8 bits fit B10 but not D10.
        const PeerAddress sub = pub.ok ? parseAddress(link.subscriberAddress, link.bits) : PeerAddress();
        if (!pub.ok || !sub.ok) {
            errors << message(TextAddr, link.owner, normalizeAddress(link.publisherAddress));
            continue;
        }
        const QString key = link.publisher.toUpper() + QLatin1Char('|') + publisherAddress;
        if (!groups.contains(key))
            order << key;
        groups[key] << link;
    }
    QList<PeerTopic> topics;
    for (const QString &key : order) {
        const QList<PeerLink> &group = groups[key];
        const PeerLink &first = group.first();
        PeerTopic topic;
        topic.publisher = first.publisher;
        const PeerExchangeStation *station = stationOf(settings, first.publisher);
        topic.publisherStation = station ? station->stationId : 0;
        int period = first.period;
        // The fastest link sets the pace for the shared topic, and the station's own publish
        // period is a lower bound. With links of 20 and 50 ms the topic gets 20 ms; if the station
        // is set to 30 ms, it gets 30 ms. A station value of 0 sets no bound.
        for (const PeerLink &link : group)
            period = qMin(period, link.period);
        if (station && station->publishPeriodMs > 0 && period < station->publishPeriodMs)
            period = station->publishPeriodMs;
        topic.period = period;
        topic.bits = first.bits;
        const PeerAddress address = parseAddress(first.publisherAddress, topic.bits, &topic.address);
        topic.area = address.area;
        topic.index = address.index;
        topic.count = address.count;
        for (const PeerLink &link : group) {
            PeerSubscriber s;
            s.name = link.subscriber;
            const PeerAddress at = parseAddress(link.subscriberAddress, link.bits, &s.address);
            s.area = at.area;
            s.index = at.index;
            s.count = at.count;
            s.station = stationIdOf(settings, link.subscriber);
            s.timeout = link.timeout > 0 ? link.timeout : 500;
            s.onTimeout = link.onTimeout;
            s.safeValue = link.safeValue;
            // The same transfer can arrive twice, once from the publisher's write variable and
            // once from the subscriber's read variable. A PLC is therefore listed once per topic:
            // the first entry stays and takes over the shorter time-out.
            auto existing = std::find_if(topic.subscribers.begin(), topic.subscribers.end(),
                                         [&s](const PeerSubscriber &o) { return sameName(o.name, s.name); });
            if (existing == topic.subscribers.end()) {
                topic.subscribers << s;
                continue;
            }
            if (existing->onTimeout != s.onTimeout || existing->address != s.address)
                errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                    "%1 V10: topic %2 publish and subscribe bit lengths differ."),
                                  topic.publisher, topic.address);
            existing->timeout = qMin(existing->timeout, s.timeout);
        }
        topics << topic;
    }
    // Joining compares a topic only with the one before it, so topics that could be joined must
    // stand next to each other. Publisher, period and area come first for that reason, and the
    // index then puts the ranges in ascending order.
    std::stable_sort(topics.begin(), topics.end(), [](const PeerTopic &a, const PeerTopic &b) {
        if (a.publisher != b.publisher)
            return a.publisher < b.publisher;
        if (a.period != b.period)
            return a.period < b.period;
        if (a.area != b.area)
            return a.area < b.area;
        return a.index < b.index;
    });
    QList<PeerTopic> merged;
    for (const PeerTopic &t : topics) {
        // The comparison is with the grown topic, so chains join step by step: D100 and D102 with
        // 32 bits each become D100 with count 4 and 64 bits, and D104 can follow. The address of
        // the first part stays the address of the whole, and it is also what assignTopicIds()
        // compares.
        if (merged.isEmpty() || !mergeable(merged.last(), t)) {
            merged << t;
            continue;
        }
        PeerTopic &p = merged.last();
        p.bits += t.bits;
        p.count += t.count;
        for (PeerSubscriber &s : p.subscribers) {
            // mergeable() has found a continuation for each subscriber, so next is not null here.
            // The call has to come before s.count grows, because continuing() computes the
            // expected index from the old count.
            const PeerSubscriber *next = continuing(t, s);
            s.count += next->count;
            s.timeout = qMin(s.timeout, next->timeout);
            // Safe values are appended in address order, so the bytes line up with the joined
            // range.
            s.safeValue += next->safeValue;
        }
    }
    return merged;
}

// Gives topics the numbers they had before where possible, so adding a variable does not renumber
// the others. A remembered number counts only if publisher, period and start address still agree;
// a changed period is treated as a new topic. Returns false once all 254 numbers are used up,
// leaving the remaining topics without one.
bool assignTopicIds(const PeerExchangeConfig &settings, QList<PeerTopic> &topics)
{
    QSet<int> given;
    // Holds the numbers of the old topics, including those not reached yet. Suppose D0 had 1 and
    // D10 had 2, and D5 is new: D5 comes before D10 but skips 2 and gets 3, so D10 can keep its
    // number.
    QSet<int> remembered;
    for (const PeerExchangeTopic &r : settings.topics) {
        if (r.topicId >= 1 && r.topicId <= MaxTopics)
            remembered << r.topicId;
    }
    auto firstFree = [&given](const QSet<int> &alsoTaken) {
        for (int id = 1; id <= MaxTopics; ++id) {
            if (!given.contains(id) && !alsoTaken.contains(id))
                return id;
        }
        return 0;
    };
    for (PeerTopic &topic : topics) {
        int id = 0;
        for (const PeerExchangeTopic &r : settings.topics) {
            // The check against given keeps a number from being handed out twice when the stored
            // list holds duplicates or when a remembered number has already been reused.
            if (r.topicId >= 1 && r.topicId <= MaxTopics && !given.contains(r.topicId)
                && sameName(r.publisher, topic.publisher) && r.periodMs == topic.period
                && sameName(r.address, topic.address)) {
                id = r.topicId;
                break;
            }
        }
        if (id == 0)
            id = firstFree(remembered);
        // The second try also accepts remembered numbers that this run has not given out. It is
        // reached only when no other number is left, and it can cost a later topic its old number.
        if (id == 0)
            id = firstFree(QSet<int>());
        if (id == 0)
            return false;
        topic.topicId = id;
        given << id;
    }
    return true;
}

// Draws 16 bytes from the system's random source and repeats the draw if they are all zero, since
// parseRootKey() would refuse such a key.
QByteArray generateRootKey()
{
    QByteArray key(16, '\0');
    do {
        for (char &byte : key)
            byte = char(QRandomGenerator::system()->generate() & 0xff);
    } while (key.count('\0') == key.size());
    return key;
}

// Accepts exactly 32 hex digits, in either case and with surrounding blanks, and refuses a key of
// nothing but zero bytes. *bytes is written only on success, and the pointer may be null when just
// the check is wanted.
bool parseRootKey(const QString &text, QByteArray *bytes)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    const QString key = text.trimmed().toLower();
    if (!hex.match(key).hasMatch())
        return false;
    const QByteArray decoded = QByteArray::fromHex(key.toLatin1());
    if (decoded.size() != 16 || decoded.count('\0') == decoded.size())
        return false;
    if (bytes)
        *bytes = decoded;
    return true;
}

void ensureRootKey(PeerExchangeConfig &settings)
{
    // Only a blank key is filled in. A key that has text but does not parse is left as it is, and
    // buildModel() reports it; replacing it silently would change the station keys derived from
    // it.
    if (!parseRootKey(settings.rootKey) && settings.rootKey.trimmed().isEmpty())
        settings.rootKey = hexKey(generateRootKey());
}

void regenerateRootKey(PeerExchangeConfig &settings)
{
    settings.rootKey.clear();
    settings.rootKey = hexKey(generateRootKey());
}

// Hashes the hex text, not the decoded bytes, after trimming and lowering it, so case and blanks
// make no difference. The result is the first 8 hex digits of the SHA-256 value, or a null string
// if the text has fewer than 8 characters. It does not tell whether the key is valid.
QString rootKeyFingerprint(const QString &text)
{
    const QString key = text.trimmed().toLower();
    if (key.size() <= 7)
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
}

// Finds the shortest period among the variables for which this PLC is the data source: those that
// others read from it and those that it writes to others. The answer is 10 ms if there are none.
int subscriberMinimumPeriod(const PeerExchangeProject *project, const QString &plcName)
{
    if (!project || plcName.isEmpty())
        return 10;
    int result = 0;
    for (PLC *plc : project->plcs) {
        if (!plc)
            continue;
        for (const PLC_VAR_PTR &var : plc->remoteVars) {
            if (!var)
                continue;
            const int attribute = var->kind();
            const bool readFromIt = (attribute == 0 || attribute == 2) && sameName(scopeOfName(var->name()), plcName);
            const bool writesFromIt = (attribute == 1 || attribute == 2) && sameName(plc->name, plcName);
            if (!readFromIt && !writesFromIt)
                continue;
            // A period outside 1..1000 counts as 10 ms. With 50, 20 and 2000 the result is
            // therefore 10, not 20. Since no period is 0 after this step, result can use 0 for
            // "none found yet".
            const int period = var->period() >= 1 && var->period() <= 1000 ? var->period() : 10;
            result = result == 0 ? period : qMin(result, period);
        }
    }
    return result == 0 ? 10 : result;
}

// Adds findings to the two lists without clearing them and changes neither settings nor topics. It
// must run after assignTopicIds(), because the topic checks compare the assigned numbers.
void validate(const PeerExchangeConfig &settings, const QList<PeerTopic> &topics, QStringList &errors,
              QStringList &warnings)
{
    QSet<int> seenIds;
    for (const PeerExchangeStation &s : settings.stations) {
        if (s.stationId < 1 || s.stationId > 16)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V1: station ID %2 is outside 1..16."), s.plc,
                              number(s.stationId));
        else if (seenIds.contains(s.stationId))
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V1: station ID %2 is used more than once."),
                              s.plc, number(s.stationId));
        else
            seenIds << s.stationId;
        if (s.dataPcp < 0 || s.dataPcp > 6)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V12: QoS priority %2 must be less than 7."),
                              s.plc, number(s.dataPcp));
    }
    const QString first = firstStation(settings);
    if (settings.udpPort < 1 || settings.udpPort > 65535)
        errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V2: UDP port %2 is invalid."), first,
                          number(settings.udpPort));
    if (settings.vlanId < 0 || settings.vlanId > 4094)
        errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V3: VLAN ID %2 is outside 0..4094."), first,
                          number(settings.vlanId));
    // One joined station is enough to require a master, even when the general switch is off.
    const bool syncInUse = settings.syncEnabled
                           || std::any_of(settings.stations.cbegin(), settings.stations.cend(),
                                          [](const PeerExchangeStation &s) { return s.joinSync; });
    if (syncInUse && !stationOf(settings, settings.syncMasterPlc))
        errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V4: SYNC is enabled but the master PLC is missing."),
                          settings.syncMasterPlc.isEmpty() ? first : settings.syncMasterPlc);
    if (settings.vlanTag)
        warnings << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V17: VLAN tag insertion is enabled."), first);
    // Limits of the PLC's exchange runtime, which refuses the whole section past them.
    if (settings.ttl > MaxDeviceTtl)
        errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 TTL: multicast TTL %2 is above 2."), first,
                          number(settings.ttl));
    if (syncInUse) {
        for (const PeerExchangeStation &s : settings.stations) {
            // With a SYNC period of 100 ms, a joined station needs a time-out of at least 300 ms;
            // exactly 300 passes.
            if (s.joinSync && s.syncTimeoutMs < 3 * settings.syncPeriodMs)
                errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                    "%1 SYNC: SYNC time-out %2 ms is below 3 times the SYNC period %3 ms."),
                                  s.plc, number(s.syncTimeoutMs), number(settings.syncPeriodMs));
        }
    }

    QHash<int, int> publisherOfTopic;
    // The keys of these three maps are upper-case PLC names, matching the case-insensitive
    // comparison used elsewhere. A name looked up without toUpper() would count as zero.
    QHash<QString, QSet<int>> idsOfPlc;
    QHash<QString, int> published;
    QHash<QString, int> subscribed;
    for (const PeerTopic &t : topics) {
        if (t.period < 1 || t.period > 1000)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V11: publish period %2 ms is outside 1..1000."),
                              t.publisher, number(t.period));
        if (t.publisherStation == 0)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                "%1 V7: subscription publisher station ID must not be 0."),
                              t.publisher);
        if (publisherOfTopic.contains(t.topicId) && publisherOfTopic.value(t.topicId) != t.publisherStation)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V5: topic %2 has more than one publisher."),
                              t.publisher, number(t.topicId));
        publisherOfTopic.insert(t.topicId, t.publisherStation);
        // A PLC's published and subscribed topics share one set, so a PLC that subscribes to its
        // own topic is reported as well, not just a number that occurs twice.
        QSet<int> &publisherIds = idsOfPlc[t.publisher.toUpper()];
        if (publisherIds.contains(t.topicId))
            errors << message(TextV8, t.publisher, number(t.topicId));
        publisherIds << t.topicId;
        ++published[t.publisher.toUpper()];
        if (t.bits > 16)
            warnings << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V14: mapped length %2 bits is above 16."),
                                t.publisher, number(t.bits));
        if (t.bits > MaxChannelBits)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 LEN: channel %2 has %3 bits (maximum 2048)."),
                              t.publisher, t.address, number(t.bits));
        for (const PeerSubscriber &s : t.subscribers) {
            if (s.station == 0)
                errors << message(TextV6, s.name, t.publisher);
            // A 50 ms topic needs a time-out of at least 100 ms. The 500 ms that buildTopics()
            // fills in for a missing time-out is enough for periods up to 250 ms.
            if (s.timeout < 2 * t.period)
                errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V11: communication timeout %2 ms is below "
                                                                         "2 times the publish period %3 ms."),
                                  s.name, number(s.timeout), number(t.period));
            QSet<int> &ids = idsOfPlc[s.name.toUpper()];
            if (ids.contains(t.topicId))
                errors << message(TextV8, s.name, number(t.topicId));
            ids << t.topicId;
            ++subscribed[s.name.toUpper()];
            if (s.onTimeout != 2)
                continue;
            // The order of these tests matters, as only the first match is reported. For 12 bits,
            // one byte passes the size test and the second test rejects the length; 160 bits with
            // 20 bytes pass both and fail at the limit of 128.
            if (s.safeValue.size() != t.bits / 8)
                errors << message(TextSv, s.name, s.address, number(t.bits / 8));
            else if (t.bits % 8 != 0)
                errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                    "%1 SV: safe value for %2 needs whole bytes, not %3 bits."),
                                  s.name, s.address, number(t.bits));
            else if (t.bits > MaxSafeValueBits)
                errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                    "%1 V13: safe value covers only the first 16 bytes of %2."),
                                  s.name, s.address);
        }
    }
    if (topics.size() > 1)
        warnings << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 V15: %2 topics share one multicast group."),
                            topics.first().publisher, number(topics.size()));
    for (const PeerExchangeStation &s : settings.stations) {
        const int channels = published.value(s.plc.toUpper());
        if (channels > MaxPublishChannels)
            errors << message(TextCapPublish, s.plc, number(channels));
        const int subscriptions = subscribed.value(s.plc.toUpper());
        if (subscriptions > MaxSubscriptions)
            errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                "%1 CAP: this station has %2 subscriptions (maximum 64)."),
                              s.plc, number(subscriptions));
    }
}

// Starts from the findings passed in, so an error in collectLinks() also blocks the result.
// Without settings it returns just those findings. The topics stay in the model even when errors
// are present, so callers must go by enabled and not by whether the list is filled.
PeerExchangeModel buildModel(PeerExchangeConfig *settings, const QList<PeerLink> &links,
                             const PeerExchangeProject *project, const QStringList &errors,
                             const QStringList &warnings)
{
    PeerExchangeModel model;
    model.errors = errors;
    model.warnings = warnings;
    if (!settings)
        return model;
    // These copies must be taken before ensureRootKey() and the update of the topics below, since
    // they decide at the end whether the project has changed.
    const QString keyBefore = settings->rootKey;
    const QList<PeerExchangeTopic> topicsBefore = settings->topics;
    ensureRootKey(*settings);
    if (!parseRootKey(settings->rootKey, &model.rootKey))
        model.errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet",
                                                  "%1 ROOT: the project root key is missing or invalid."),
                                firstStation(*settings));
    model.topics = buildTopics(*settings, links, model.errors);
    if (!assignTopicIds(*settings, model.topics)) {
        const auto missing = std::find_if(model.topics.cbegin(), model.topics.cend(),
                                          [](const PeerTopic &t) { return t.topicId == 0; });
        model.errors << message(TextCapPublish, missing->publisher, number(model.topics.size()));
    }
    validate(*settings, model.topics, model.errors, model.warnings);
    model.enabled = model.errors.isEmpty() && !model.topics.isEmpty() && !model.rootKey.isEmpty();
    // Topic numbers are stored only after a run without errors. A half-finished project therefore
    // keeps its old numbers and can pick them up again later. A root key created above is kept in
    // either case.
    if (model.errors.isEmpty()) {
        QList<PeerExchangeTopic> remembered;
        for (const PeerTopic &t : model.topics)
            remembered << PeerExchangeTopic{t.publisher, t.period, t.address, t.topicId};
        settings->topics = remembered;
    }
    auto sameTopics = [](const QList<PeerExchangeTopic> &a, const QList<PeerExchangeTopic> &b) {
        return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                          [](const PeerExchangeTopic &x, const PeerExchangeTopic &y) {
            return x.publisher == y.publisher && x.periodMs == y.periodMs && x.address == y.address
                   && x.topicId == y.topicId;
        });
    };
    // The project is marked only if the key or the stored topics really differ, so repeated checks
    // of an unchanged project do not mark it again. markModified may be unset and is tested before
    // the call.
    if (project && project->markModified
        && (settings->rootKey != keyBefore || !sameTopics(settings->topics, topicsBefore)))
        project->markModified();
    return model;
}

// Replaces the contents of both lists, unlike validate(), which appends. The const applies to the
// project object; buildModel() can still write to the settings it points to.
void validateProject(const PeerExchangeProject *project, QStringList &errors, QStringList &warnings)
{
    errors.clear();
    warnings.clear();
    if (!project)
        return;
    QStringList linkErrors;
    const QList<PeerLink> links = collectLinks(project, linkErrors);
    const PeerExchangeModel model = buildModel(project->settings, links, project, linkErrors, QStringList());
    errors = model.errors;
    warnings = model.warnings;
}

// Errors stop the download without a choice. Warnings leave it to the user, with No as the preset
// answer. A missing project has nothing to check and lets the download go on.
bool checkBeforeDownload(const PeerExchangeProject *project)
{
    if (!project)
        return true;
    QStringList errors;
    QStringList warnings;
    validateProject(project, errors, warnings);
    const QString title = QCoreApplication::translate("PeerExchangePsnet", "Multi-device data sharing");
    if (!errors.isEmpty()) {
        ModernMessageBox::warning(nullptr, title, errors.join(QLatin1Char('\n')), QMessageBox::Ok);
        return false;
    }
    if (warnings.isEmpty())
        return true;
    const QString text = QCoreApplication::translate("PeerExchangePsnet",
                                                     "Multi-device data sharing has warnings. Continue the download?\n\n%1")
                             .arg(warnings.join(QLatin1Char('\n')));
    return ModernMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// HKDF after RFC 5869 with HMAC-SHA-256: the first step condenses the input key, the loop then
// stretches it to the wanted length. An empty salt is replaced by 32 zero bytes, as the standard
// lays down.
QByteArray hkdfSha256(const QByteArray &salt, const QByteArray &inputKey, const QByteArray &info, int length)
{
    const QByteArray extractSalt = salt.isEmpty() ? QByteArray(32, '\0') : salt;
    // QMessageAuthenticationCode::hash() takes the message first and the key second, so the salt
    // is the HMAC key here. Swapping the two would give different keys without any error.
    const QByteArray prk = QMessageAuthenticationCode::hash(inputKey, extractSalt, QCryptographicHash::Sha256);
    QByteArray okm;
    QByteArray block;
    // Each round adds 32 bytes and feeds the previous block back in, so 16 bytes take one round
    // and 40 bytes take two. The counter is a single byte starting at 1, which limits the output
    // to 255 rounds, or 8160 bytes; a longer request comes back short.
    for (int i = 1; okm.size() < length && i <= 255; ++i) {
        block = QMessageAuthenticationCode::hash(block + info + char(i), prk, QCryptographicHash::Sha256);
        okm += block;
    }
    return okm.left(length);
}

// The station ID is the last byte of the info input, so each ID from 1 to 16 gets its own 16-byte
// key from the same root key. The same inputs give the same key again, so publisher and subscriber
// sections agree without any stored station keys.
QByteArray deriveStationKey(const QByteArray &rootKey, int stationId)
{
    return hkdfSha256(QByteArray(), rootKey, StationKeyLabel + char(stationId & 0xff), 16);
}

// Lists the keys of the other stations whose topics this PLC subscribes to, plus the SYNC master's
// when SYNC is enabled. The form is "2:" and the hex key, a comma, then "5:" and its key. The
// PLC's own station is left out, as its key stands in the own attribute. Too many entries add an
// error, but the full list is still returned, so the caller has to look at errors.
QString verifyKeyList(const PeerExchangeConfig &settings, const QByteArray &rootKey, const QString &plcName,
                      const PeerExchangeModel &model, QStringList &errors)
{
    const int own = stationIdOf(settings, plcName);
    QSet<int> ids;
    for (const PeerTopic &t : model.topics) {
        const bool subscribes = std::any_of(t.subscribers.cbegin(), t.subscribers.cend(),
                                            [&plcName](const PeerSubscriber &s) { return sameName(s.name, plcName); });
        if (subscribes && t.publisherStation > 0 && t.publisherStation != own)
            ids << t.publisherStation;
    }
    if (settings.syncEnabled) {
        const PeerExchangeStation *master = stationOf(settings, settings.syncMasterPlc);
        if (master && master->stationId > 0 && master->stationId != own)
            ids << master->stationId;
    }
    if (ids.size() > MaxVerifyKeys)
        errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 CAP: this station has %2 verify keys (maximum 16)."),
                          plcName, number(ids.size()));
    // The set has no defined order; sorting makes the text the same for the same project.
    QList<int> sorted = ids.values();
    std::sort(sorted.begin(), sorted.end());
    QStringList entries;
    for (int id : sorted)
        entries << QString::number(id) + QLatin1Char(':') + hexKey(deriveStationKey(rootKey, id));
    return entries.join(QLatin1Char(','));
}

// Writes the section for one PLC from a finished model. If disabled, the element carries just
// version, switch and station ID. The order of the calls is fixed by the writer: the attributes of
// PS must come before its first child, and attributes after writeEmptyElement() belong to that
// child.
void writeSection(QXmlStreamWriter &writer, const PeerExchangeConfig &settings, const QByteArray &rootKey,
                  const QString &plcName, const PeerExchangeModel &model, bool enabled, QStringList &errors)
{
    const int own = stationIdOf(settings, plcName);
    // A PLC without a valid station entry is written as station 1, and the own key below is
    // derived from that same number.
    const int st = own > 0 ? own : 1;
    const PeerExchangeStation *station = stationOf(settings, plcName);
    writer.writeStartElement(QStringLiteral("PS"));
    writer.writeAttribute(QStringLiteral("v"), QStringLiteral("1"));
    writer.writeAttribute(QStringLiteral("en"), enabled ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("st"), number(st));
    if (!enabled) {
        writer.writeEndElement();
        return;
    }
    writer.writeAttribute(QStringLiteral("port"), number(settings.udpPort));
    writer.writeAttribute(QStringLiteral("ttl"), number(qMax(1, settings.ttl)));
    writer.writeAttribute(QStringLiteral("vid"), number(settings.vlanId));
    writer.writeAttribute(QStringLiteral("vt"), settings.vlanTag ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("pcp"), number(station ? station->dataPcp : 4));
    writer.writeAttribute(QStringLiteral("srt"), number(settings.seqResetMs < 1 ? 1000 : settings.seqResetMs));

    // The PLC reads the SYNC values from here; without them it would take its defaults.
    writer.writeEmptyElement(QStringLiteral("SY"));
    const bool joins = station && station->joinSync;
    writer.writeAttribute(QStringLiteral("en"), joins ? QStringLiteral("1") : QStringLiteral("0"));
    if (joins) {
        writer.writeAttribute(QStringLiteral("mst"), number(stationIdOf(settings, settings.syncMasterPlc)));
        writer.writeAttribute(QStringLiteral("per"), number(settings.syncPeriodMs));
        writer.writeAttribute(QStringLiteral("beat"), number(station->syncBeats));
        writer.writeAttribute(QStringLiteral("to"), number(station->syncTimeoutMs));
        writer.writeAttribute(QStringLiteral("fb"), station->syncFallback ? QStringLiteral("1") : QStringLiteral("0"));
    }
    for (const PeerTopic &t : model.topics) {
        if (!sameName(t.publisher, plcName))
            continue;
        writer.writeEmptyElement(QStringLiteral("P"));
        writer.writeAttribute(QStringLiteral("t"), number(t.topicId));
        writer.writeAttribute(QStringLiteral("per"), number(t.period));
        writer.writeAttribute(QStringLiteral("a"), QString(t.area) + number(t.index));
        writer.writeAttribute(QStringLiteral("b"), number(t.bits));
    }
    for (const PeerTopic &t : model.topics) {
        for (const PeerSubscriber &s : t.subscribers) {
            if (!sameName(s.name, plcName))
                continue;
            writer.writeEmptyElement(QStringLiteral("S"));
            writer.writeAttribute(QStringLiteral("t"), number(t.topicId));
            writer.writeAttribute(QStringLiteral("pub"), number(t.publisherStation));
            writer.writeAttribute(QStringLiteral("a"), QString(s.area) + number(s.index));
            // The length comes from the topic, not from the subscriber, so both sides state the
            // same number of bits. The address is the subscriber's own, where the data arrive.
            writer.writeAttribute(QStringLiteral("b"), number(t.bits));
            writer.writeAttribute(QStringLiteral("to"), number(s.timeout));
            writer.writeAttribute(QStringLiteral("ot"), number(s.onTimeout));
            if (s.onTimeout == 2 && !s.safeValue.isEmpty())
                writer.writeAttribute(QStringLiteral("sv"), hexKey(s.safeValue));
        }
    }
    // K holds derived keys only; the root key itself is not written to it.
    writer.writeEmptyElement(QStringLiteral("K"));
    writer.writeAttribute(QStringLiteral("own"), hexKey(deriveStationKey(rootKey, st)));
    writer.writeAttribute(QStringLiteral("vk"), verifyKeyList(settings, rootKey, plcName, model, errors));
    writer.writeEndElement();
}

// Rebuilds the links and the model on each call, so it does not depend on an earlier check.
// Without a project or settings it still writes a disabled section, with station ID 1 if the
// default settings have no entry for this PLC.
void writeProgCfgSection(QXmlStreamWriter &writer, const QString &plcName, const PeerExchangeProject *project)
{
    static const PeerExchangeConfig defaults;
    if (!project || !project->settings) {
        QStringList ignored;
        writeSection(writer, defaults, QByteArray(), plcName, PeerExchangeModel(), false, ignored);
        return;
    }
    QStringList errors;
    const QList<PeerLink> links = collectLinks(project, errors);
    PeerExchangeModel model = buildModel(project->settings, links, project, errors, QStringList());
    const QString key = project->settings->rootKey.trimmed().toLower();
    if (model.enabled && !key.isEmpty()) {
        // The section is first written to a string, because output already sent to the real writer
        // cannot be taken back. This brings out errors that arise only during writing, such as too
        // many verify keys, and shows whether the root key's hex text appears in the result. In
        // either case the real section is written as disabled.
        QString trial;
        QXmlStreamWriter trialWriter(&trial);
        QStringList trialErrors;
        writeSection(trialWriter, *project->settings, model.rootKey, plcName, model, true, trialErrors);
        const bool holdsKey = trial.toLower().contains(key);
        if (!trialErrors.isEmpty() || holdsKey) {
            model.errors << trialErrors;
            if (holdsKey)
                model.errors << message(QT_TRANSLATE_NOOP("PeerExchangePsnet", "%1 ROOT: the PS node contains the root key."),
                                        plcName);
            model.enabled = false;
        }
    }
    // Errors from this pass can be dropped: an enabled section has already been written once
    // without errors, and a disabled one returns before the key list is built.
    QStringList ignored;
    writeSection(writer, *project->settings, model.rootKey, plcName, model, model.enabled, ignored);
}

} // namespace PeerExchangePsnet
