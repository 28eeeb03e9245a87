#pragma once

#include <QtGlobal>

// The peer exchange share of one PLC, as read from the PS element of "ProgCfg".
struct PsPublication {
    quint16 topic = 0;
    quint16 period = 0;
    quint32 address = 0;
    quint16 bits = 0;
    quint8 oc = 0;
    quint8 zero = 0;
};

struct PsSubscription {
    quint16 topic = 0;
    quint8 publisher = 0;
    quint8 ot = 0;
    quint16 timeout = 0;
    quint32 address = 0;
    quint16 bits = 0;
    quint8 substitute[16] = {};
};

struct PsVerifyKey {
    quint8 station = 0;
    quint8 key[16] = {};
};

struct PsConfigRecord {
    quint8 enabled = 0;
    quint8 station = 0;
    quint8 pcp = 0;
    quint8 ttl = 0;
    quint8 vt = 0;
    quint16 port = 0;
    quint16 vid = 0;
    quint16 srt = 0;
    quint8 syncEnabled = 0;
    quint8 syncMaster = 0;
    quint16 syncPeriod = 0;
    quint16 syncBeat = 0;
    quint16 syncTimeout = 0;
    quint8 syncFb = 0;
    quint8 ownKey[16] = {};
    quint8 ownKeyValid = 0;
    quint8 publicationCount = 0;
    quint8 subscriptionCount = 0;
    quint8 verifyKeyCount = 0;
    PsPublication publications[32];
    PsSubscription subscriptions[64];
    PsVerifyKey verifyKeys[16];
};

// The runtime that exchanges the data; the loader hands it the record.
class PeerExchangeRuntime
{
public:
    virtual ~PeerExchangeRuntime() = default;
    virtual int psApplyConfig(const PsConfigRecord &record) = 0;
    virtual void psStop() = 0;
};

// Pass 5 of the configuration load: reads and checks the PS element.
class PeerExchangeParser
{
public:
    explicit PeerExchangeParser(PsConfigRecord &record) : m_record(record) {}

    void startElement(const char *name, const char **attributes);
    // End of the pass: hands the record over, or stops the runtime.
    void finish(PeerExchangeRuntime *runtime);

    bool rejected() const { return m_rejected; }

private:
    void readRoot(const char **attributes);
    void readKeys(const char **attributes);
    void readPublication(const char **attributes);
    void readSubscription(const char **attributes);
    void readSync(const char **attributes);
    void reject(const char *text);
    bool checkBits(int bits, const char *kind);
    bool topicUsed(int topic) const;

    PsConfigRecord &m_record;
    bool m_seen = false;
    bool m_ownKeySeen = false;
    bool m_rejected = false;
};

// "D10", "SD5" (word devices, as the bit address of their first bit) or a bit device.
[[nodiscard]] bool psParseProcessAddress(const char *text, quint32 *bitAddress);
// Exactly 2n hexadecimal characters into n bytes.
[[nodiscard]] bool parseHexBytes(const char *text, quint8 *buffer, int n);
