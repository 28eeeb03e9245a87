#include "PeerExchangeConfig.h"

#include "ConfigXmlDocument.h"
#include <vm/program/HexList.h>
#include "MessageStore.h"
#include "OperandText.h"

#include <QByteArray>
#include <QList>
#include <QtDebug>

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

void logCriticalAndDiagnosis(const QByteArray &text)
{
    qCritical("%s", text.constData());
    diagnosisLog("%s", text.constData());
}

} // namespace

bool parseHexBytes(const char *text, quint8 *buffer, int n)
{
    if (!text || int(std::strlen(text)) != 2 * n)
        return false;
    for (int i = 0; i < n; ++i) {
        const int high = hexDigitValue(text[2 * i]);
        const int low = hexDigitValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        buffer[i] = quint8(high << 4 | low);
    }
    return true;
}

bool psParseProcessAddress(const char *text, quint32 *bitAddress)
{
    if (!text || !*text || !bitAddress)
        return false;
    const bool word = (text[0] == 'D' || text[0] == 'd')
                      || ((text[0] == 'S' || text[0] == 's') && (text[1] == 'D' || text[1] == 'd'));
    if (word) {
        const quint16 offset = parseWordOperandText(QByteArray(text).toUpper().constData());
        if (offset == 0)
            return false;
        *bitAddress = quint32(offset) * 8;
        return true;
    }
    const quint16 bit = parseBitOperandText(text);
    if (bit == 0)
        return false;
    *bitAddress = bit;
    return true;
}

void PeerExchangeParser::reject(const char *text)
{
    if (!m_rejected)
        logCriticalAndDiagnosis(QByteArray("PS config rejected at ") + text + "\n");
    m_rejected = true;
}

bool PeerExchangeParser::checkBits(int bits, const char *kind)
{
    if (bits < 1 || bits > 2048) {
        reject(kind);
        return false;
    }
    if (bits > 128)
        qWarning("PS %s: b=%d > 128 bit, RX write may tear across scans\n", kind, bits);
    return true;
}

bool PeerExchangeParser::topicUsed(int topic) const
{
    for (int i = 0; i < m_record.publicationCount; ++i) {
        if (m_record.publications[i].topic == topic)
            return true;
    }
    for (int i = 0; i < m_record.subscriptionCount; ++i) {
        if (m_record.subscriptions[i].topic == topic)
            return true;
    }
    return false;
}

void PeerExchangeParser::startElement(const char *name, const char **attributes)
{
    if (std::strcmp(name, "PS") == 0) {
        readRoot(attributes);
        return;
    }
    if (m_rejected || !m_seen)
        return;
    if (std::strcmp(name, "SY") == 0)
        readSync(attributes);
    else if (std::strcmp(name, "P") == 0)
        readPublication(attributes);
    else if (std::strcmp(name, "S") == 0)
        readSubscription(attributes);
    else if (std::strcmp(name, "K") == 0)
        readKeys(attributes);
}

void PeerExchangeParser::readRoot(const char **a)
{
    m_seen = true;
    m_record = PsConfigRecord();
    m_ownKeySeen = false;
    m_rejected = false;
    const int version = xmlAttrInt(a, "v", -1);
    if (version != 1) {
        const QByteArray text = QByteArray("PS version ") + QByteArray::number(version) + " != firmware 1\n";
        logCriticalAndDiagnosis(text);
        m_rejected = true;
        return;
    }
    m_record.enabled = xmlAttrBool(a, "en", false) ? 1 : 0;
    const int station = xmlAttrInt(a, "st", 0);
    if (station < 1 || station > 16)
        reject("st (station_id must be 1..16)");
    m_record.station = quint8(station);
    int port = xmlAttrInt(a, "port", 55100);
    if (port < 1 || port > 65535) {
        reject("port");
        port = 55100;
    }
    m_record.port = quint16(port);
    int ttl = xmlAttrInt(a, "ttl", 1);
    if (ttl < 1 || ttl > 2) {
        reject("ttl (must be 1..2)");
        ttl = 1;
    }
    m_record.ttl = quint8(ttl);
    int vid = xmlAttrInt(a, "vid", 0);
    if (vid < 0 || vid > 4094) {
        reject("vid (must be 0..4094)");
        vid = 0;
    }
    m_record.vid = quint16(vid);
    m_record.vt = xmlAttrBool(a, "vt", false) ? 1 : 0;
    int pcp = xmlAttrInt(a, "pcp", 4);
    if (pcp < 0 || pcp > 6) {
        reject("pcp (must be 0..6, 7 reserved for SYNC)");
        pcp = 4;
    }
    m_record.pcp = quint8(pcp);
    int srt = xmlAttrInt(a, "srt", 1000);
    if (srt < 1 || srt > 65535) {
        reject("srt (must be 1..65535)");
        srt = 1000;
    }
    m_record.srt = quint16(srt);
    m_record.syncMaster = 0;
    m_record.syncPeriod = 5;
    m_record.syncBeat = 1;
    m_record.syncTimeout = 50;
    m_record.syncFb = 1;
}

void PeerExchangeParser::readKeys(const char **a)
{
    const char *own = xmlAttrText(a, "own", nullptr);
    quint8 key[16];
    if (!parseHexBytes(own, key, 16)) {
        reject("K own (need 32 hex chars)");
        return;
    }
    std::memcpy(m_record.ownKey, key, 16);
    m_record.ownKeyValid = 1;
    m_ownKeySeen = true;
    const char *vk = xmlAttrText(a, "vk", nullptr);
    if (!vk || !*vk)
        return;
    const QList<QByteArray> pieces = QByteArray(vk).split(',');
    for (QByteArray piece : pieces) {
        while (!piece.isEmpty() && (piece[0] == ' ' || piece[0] == '\t'))
            piece.remove(0, 1);
        if (piece.trimmed().isEmpty())
            continue;
        if (m_record.verifyKeyCount >= 16) {
            reject("K vk (more than 16 entries)");
            return;
        }
        const int colon = piece.indexOf(':');
        if (colon < 0) {
            reject("K vk (missing ':' in entry)");
            return;
        }
        const long station = std::strtol(piece.left(colon).constData(), nullptr, 10);
        if (station < 1 || station > 16) {
            reject("K vk (station must be 1..16)");
            return;
        }
        PsVerifyKey &entry = m_record.verifyKeys[m_record.verifyKeyCount];
        if (!parseHexBytes(piece.mid(colon + 1).constData(), entry.key, 16)) {
            reject("K vk (key needs 32 hex chars)");
            return;
        }
        entry.station = quint8(station);
        ++m_record.verifyKeyCount;
    }
}

void PeerExchangeParser::readPublication(const char **a)
{
    if (m_record.publicationCount >= 32) {
        reject("P count > 32");
        return;
    }
    const int topic = xmlAttrInt(a, "t", 0);
    if (topic < 1 || topic > 65535) {
        reject("P t (must be >= 1)");
        return;
    }
    if (topicUsed(topic)) {
        reject("P t duplicate");
        return;
    }
    quint32 address = 0;
    if (!psParseProcessAddress(xmlAttrText(a, "a", nullptr), &address)) {
        reject("P a (bad process address)");
        return;
    }
    const int bits = xmlAttrInt(a, "b", 0);
    if (!checkBits(bits, "P"))
        return;
    const int period = xmlAttrInt(a, "per", 10);
    if (period < 1 || period > 1000) {
        reject("P per (must be 1..1000)");
        return;
    }
    PsPublication &entry = m_record.publications[m_record.publicationCount++];
    entry = PsPublication{quint16(topic), quint16(period), address, quint16(bits),
                          quint8(xmlAttrBool(a, "oc", false) ? 1 : 0), 0};
}

void PeerExchangeParser::readSubscription(const char **a)
{
    if (m_record.subscriptionCount >= 64) {
        reject("S count > 64");
        return;
    }
    const int topic = xmlAttrInt(a, "t", 0);
    if (topic < 1 || topic > 65535) {
        reject("S t (must be >= 1)");
        return;
    }
    if (topicUsed(topic)) {
        reject("S t duplicate");
        return;
    }
    const int publisher = xmlAttrInt(a, "pub", 0);
    if (publisher < 1 || publisher > 16) {
        reject("S pub (must be 1..16, 0 not allowed)");
        return;
    }
    quint32 address = 0;
    if (!psParseProcessAddress(xmlAttrText(a, "a", nullptr), &address)) {
        reject("S a (bad process address)");
        return;
    }
    const int bits = xmlAttrInt(a, "b", 0);
    if (!checkBits(bits, "S"))
        return;
    const int ot = xmlAttrInt(a, "ot", 0);
    if (ot < 0 || ot > 2) {
        reject("S ot (must be 0..2)");
        return;
    }
    const int timeout = xmlAttrInt(a, "to", 500);
    if (timeout < 1 || timeout > 65535) {
        reject("S to (must be 1..65535)");
        return;
    }
    PsSubscription &entry = m_record.subscriptions[m_record.subscriptionCount];
    entry = PsSubscription();
    entry.topic = quint16(topic);
    entry.publisher = quint8(publisher);
    entry.ot = quint8(ot);
    entry.timeout = quint16(timeout);
    entry.address = address;
    entry.bits = quint16(bits);
    if (ot != 2) {
        ++m_record.subscriptionCount;
        return;
    }
    if (bits > 128) {
        reject("S sv (ot=2 needs b <= 128)");
        return;
    }
    if (!parseHexBytes(xmlAttrText(a, "sv", nullptr), entry.substitute, (bits + 7) / 8)) {
        reject("S sv (ot=2 requires hex of b/8 bytes)");
        return;
    }
    ++m_record.subscriptionCount;
}

void PeerExchangeParser::readSync(const char **a)
{
    m_record.syncEnabled = xmlAttrBool(a, "en", false) ? 1 : 0;
    if (!m_record.syncEnabled)
        return;
    const int master = xmlAttrInt(a, "mst", 0);
    if (master < 1 || master > 16)
        reject("SY mst (must be 1..16)");
    const int period = xmlAttrInt(a, "per", 5);
    if (period < 1 || period > 1000)
        reject("SY per (must be 1..1000)");
    const int beat = xmlAttrInt(a, "beat", 1);
    if (beat < 1 || beat > 1000)
        reject("SY beat (must be >= 1)");
    const int timeout = xmlAttrInt(a, "to", 50);
    if (timeout < 3 * period || timeout > 65535)
        reject("SY to (must be >= 3x per)");
    m_record.syncMaster = quint8(master);
    m_record.syncPeriod = quint16(period);
    m_record.syncBeat = quint16(beat);
    m_record.syncTimeout = quint16(timeout);
    m_record.syncFb = xmlAttrBool(a, "fb", true) ? 1 : 0;
}

void PeerExchangeParser::finish(PeerExchangeRuntime *runtime)
{
    if (!m_seen) {
        if (runtime)
            runtime->psStop();
        return;
    }
    // A section switched off is no exchange, not a faulty one: it carries no keys.
    if (!m_rejected && !m_record.enabled) {
        if (runtime)
            runtime->psStop();
        return;
    }
    if (!m_ownKeySeen) {
        m_rejected = true;
        logCriticalAndDiagnosis("PS config has no valid <K own=...>\n");
    }
    auto hasKey = [this](int station) {
        for (int i = 0; i < m_record.verifyKeyCount; ++i) {
            if (m_record.verifyKeys[i].station == station)
                return true;
        }
        return false;
    };
    for (int i = 0; i < m_record.subscriptionCount; ++i) {
        const PsSubscription &s = m_record.subscriptions[i];
        if (!hasKey(s.publisher)) {
            m_rejected = true;
            logCriticalAndDiagnosis(QByteArray("PS: subscribe topic ") + QByteArray::number(s.topic)
                                    + " has no verify key for station " + QByteArray::number(s.publisher)
                                    + "\n");
        }
    }
    if (m_record.syncEnabled && m_record.syncMaster != m_record.station && !hasKey(m_record.syncMaster))
        qWarning("PS: SYNC follower lacks master(st=%u) key, sync will time out\n", m_record.syncMaster);
    if (m_rejected) {
        if (runtime)
            runtime->psStop();
        return;
    }
    if (!runtime)
        return;
    const int rc = runtime->psApplyConfig(m_record);
    if (rc != 0) {
        logCriticalAndDiagnosis(QByteArray("PS apply_cfg failed rc=") + QByteArray::number(rc) + " (en="
                                + QByteArray::number(m_record.enabled) + " st="
                                + QByteArray::number(m_record.station) + ")\n");
        return;
    }
    qInfo("PS cfg applied: st=%u en=%u pub=%u sub=%u vk=%u\n", m_record.station, m_record.enabled,
          m_record.publicationCount, m_record.subscriptionCount, m_record.verifyKeyCount);
}
