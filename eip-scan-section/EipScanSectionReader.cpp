/*
 * Builds a section record from start and end events, with a stack of open elements deciding what a
 * new element may mean. Each start pushes one entry and each end pops one, so the calls must come
 * in matching pairs. Children write into the last device, or its last connection, which their
 * parent element appended before. A fault found in an element stops further filling while the
 * stack stays balanced. eipReadScanSection drives all this from Qt's stream parser and lets the
 * parser's own error replace any earlier fault.
 */
#include "EipScanSectionReader.h"

#include <QXmlStreamReader>

#include <cstring>
#include <limits>

namespace {

const char *attribute(const char **attributes, const char *name)
{
    // Names and values alternate, hence the step of 2. A null list is treated as an empty one.
    for (const char **a = attributes; a && a[0] && a[1]; a += 2) {
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    }
    return nullptr;
}

QString text(const char **attributes, const char *name)
{
    // An absent attribute arrives as nullptr and becomes a null QString, so absent and empty look
    // the same to isEmpty().
    return QString::fromUtf8(attribute(attributes, name));
}

// Digits only, not above maximum.
bool decimal(const QByteArray &digits, quint64 maximum, quint64 *value)
{
    if (digits.isEmpty())
        return false;
    quint64 v = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        const quint64 digit = quint64(c - '0');
        // Tested before multiplying, so v can neither pass maximum nor wrap. With maximum 255 and
        // v = 25, digit 5 passes because (255 - 5) / 10 = 25, and digit 6 fails because 249 / 10 =
        // 24. The subtraction needs a maximum of at least 9.
        if (v > (maximum - digit) / 10)
            return false;
        v = v * 10 + digit;
    }
    *value = v;
    return true;
}

// Comma-separated decimal bytes; blanks around them and empty pieces are allowed.
bool connectionPath(const char *pv, QByteArray *path)
{
    // An absent pv is a success with an empty path. After a failure the path may hold the bytes
    // before the bad piece.
    path->clear();
    if (!pv)
        return true;
    for (const QByteArray &raw : QByteArray(pv).split(',')) {
        const QByteArray piece = raw.trimmed();
        quint64 value = 0;
        if (piece.isEmpty())
            continue;
        // The limit of 255 makes the cast to char keep all 8 bits. " 32, 4 ,,36" gives the three
        // bytes 32, 4 and 36.
        if (!decimal(piece, 255, &value))
            return false;
        path->append(char(value));
    }
    return true;
}

} // namespace

void EipScanSectionReader::startElement(const char *name, const char **attributes)
{
    // The parent must be read before the push. The new element starts as Ignored and is raised
    // only by the branch that recognises it, so everything inside an unknown element is ignored as
    // well.
    const Node parent = m_open.empty() ? Node::Ignored : m_open.back();
    m_open.push_back(Node::Ignored);
    // This check comes after the push, so that endElement still finds an entry to pop for each
    // element that follows a fault.
    if (!m_result.ok())
        return;
    if (!m_rootSeen) {
        startRoot(name, attributes);
        return;
    }
    switch (parent) {
    case Node::Root:
        if (std::strcmp(name, "D") == 0) {
            EipScanDevice device;
            device.name = text(attributes, "n");
            device.address = text(attributes, "a");
            m_result.section.devices.append(device);
            // Without this reset a second device would lose its UC, IM and DS because the first
            // one had them.
            m_connectionsSeen = m_ioMapSeen = m_stateSeen = false;
            m_open.back() = Node::Device;
        }
        break;
    case Node::Device:
        startDeviceChild(name, attributes);
        break;
    case Node::Connections:
        if (std::strcmp(name, "C") == 0)
            startConnection(attributes);
        break;
    case Node::Connection:
        if (std::strcmp(name, "CP") == 0 && !m_connectionParametersSeen) {
            // Set whether or not the CP proves readable: it tells endElement that one was there
            // and makes later ones in the same connection pass unread.
            m_connectionParametersSeen = true;
            EipScanConnection &c = m_result.section.devices.last().connections.last();
            const QString owner = QStringLiteral("CP of connection \"%1\" of device \"%2\"").arg(c.name, deviceLabel());
            if (!readParameters(attributes, owner, &c.parameters))
                failConnection(c.name);
        }
        break;
    case Node::IoMap:
        if (std::strcmp(name, "m") == 0)
            addIoMapEntry(attributes);
        break;
    case Node::Ignored:
        break;
    }
}

void EipScanSectionReader::endElement()
{
    if (m_open.empty())
        return;
    const Node closed = m_open.back();
    m_open.pop_back();
    // Only the end tag shows that a connection had no CP. An entry becomes Connection only after
    // its record was appended, so both last() calls have something to return.
    if (closed == Node::Connection && !m_connectionParametersSeen)
        failConnection(m_result.section.devices.last().connections.last().name);
}

void EipScanSectionReader::notWellFormed(const QString &message)
{
    // Set directly and not through fail(), which would keep an earlier fault: a text that holds a
    // bad device and is also cut counts as not well-formed. Devices read before stay in the
    // section, so ok() has to be asked before using it.
    m_result.fault = EipScanFault::NotWellFormed;
    m_result.message = message;
}

EipScanReadResult EipScanSectionReader::result() const
{
    // Covers a caller that passed no start element and reported no parser error; the empty section
    // would otherwise look like a good one.
    if (!m_rootSeen && m_result.ok()) {
        EipScanReadResult none;
        none.fault = EipScanFault::NotWellFormed;
        none.message = QStringLiteral("EIP config: no root element");
        return none;
    }
    return m_result;
}

void EipScanSectionReader::startRoot(const char *name, const char **attributes)
{
    m_rootSeen = true;
    if (std::strcmp(name, "EC") != 0) {
        fail(EipScanFault::NotAScannerSection,
             QStringLiteral("EIP config: expected root EC, actual=%1").arg(QString::fromUtf8(name)));
        return;
    }
    const QString owner = QStringLiteral("EC");
    // The entry becomes Root only when both ports are read. After a bad port it stays Ignored and
    // the fault is set.
    if (readNumber(attributes, "port", owner, &m_result.section.explicitPort)
        && readNumber(attributes, "ioport", owner, &m_result.section.implicitPort))
        m_open.back() = Node::Root;
}

void EipScanSectionReader::startDeviceChild(const char *name, const char **attributes)
{
    EipScanDevice &d = m_result.section.devices.last();
    // For CP and EK the optional itself shows that one was read. UC, IM and DS need flags, since
    // an empty one leaves no trace in the record and a second would be taken for the first.
    if (std::strcmp(name, "CP") == 0 && !d.parameters) {
        EipConnectionParameters p;
        // The parameters are stored only when all of them could be read. If a number was bad,
        // fail() has its message already and drops the one about the path.
        if (readParameters(attributes, QStringLiteral("CP of device \"%1\"").arg(deviceLabel()), &p))
            d.parameters = p;
        else
            fail(EipScanFault::BadDevice, QStringLiteral("EIP config: CP of device \"%1\": bad connection path pv=%2")
                                              .arg(deviceLabel(), text(attributes, "pv")));
    } else if (std::strcmp(name, "EK") == 0 && !d.keying) {
        EipScanKeying k;
        const char *mode = attribute(attributes, "m");
        // The first letter decides, in lower case only: "c" and "compatible" count, "C" does not.
        k.compatible = mode && mode[0] == 'c';
        // These stay texts and are not checked here, so a value that is no number is no fault at
        // this point.
        k.deviceType = text(attributes, "dt");
        k.vendorId = text(attributes, "vi");
        k.productCode = text(attributes, "pd");
        k.majorRevision = text(attributes, "mj");
        k.minorRevision = text(attributes, "mn");
        d.keying = k;
    } else if (std::strcmp(name, "UC") == 0 && !m_connectionsSeen) {
        m_connectionsSeen = true;
        m_open.back() = Node::Connections;
    } else if (std::strcmp(name, "IM") == 0 && !m_ioMapSeen) {
        m_ioMapSeen = true;
        m_open.back() = Node::IoMap;
    } else if (std::strcmp(name, "DS") == 0 && !m_stateSeen) {
        m_stateSeen = true;
        d.stateAddress = text(attributes, "ad");
    }
}

void EipScanSectionReader::startConnection(const char **attributes)
{
    // Filled locally and appended only when all four numbers are good. Otherwise the entry stays
    // Ignored, so its CP is skipped and endElement does not ask for one.
    EipScanConnection c;
    c.name = text(attributes, "n");
    const QString owner = QStringLiteral("connection \"%1\" of device \"%2\"").arg(c.name, deviceLabel());
    if (!readNumber(attributes, "o2k", owner, &c.o2tConnectionKey)
        || !readNumber(attributes, "t2k", owner, &c.t2oConnectionKey)
        || !readNumber(attributes, "tg", owner, &c.targetConfigSize)
        || !readNumber(attributes, "px", owner, &c.proxyConfigSize))
        return;
    m_result.section.devices.last().connections.append(c);
    // Cleared for each connection, or the CP of the one before would hide that this one has none.
    m_connectionParametersSeen = false;
    m_open.back() = Node::Connection;
}

void EipScanSectionReader::addIoMapEntry(const char **attributes)
{
    // Entries without a direction or an address are none.
    const char *k = attribute(attributes, "k");
    const char *ad = attribute(attributes, "ad");
    // The whole value must match, so "Out" is no direction. An entry with ad="" is kept; only an
    // absent ad drops it.
    if (!k || !ad || (std::strcmp(k, "O") != 0 && std::strcmp(k, "I") != 0))
        return;
    EipScanIoMapEntry entry;
    entry.output = k[0] == 'O';
    entry.address = QString::fromUtf8(ad);
    entry.dataType = text(attributes, "dt");
    m_result.section.devices.last().ioMap.append(entry);
}

bool EipScanSectionReader::readParameters(const char **attributes, const QString &owner, EipConnectionParameters *p)
{
    // The flags are bools in the record, so they are read as numbers first; any nonzero value sets
    // them.
    quint32 o2f = 0, t2f = 0;
    // && stops at the first bad number, whose message is the one reported. Fields read before it
    // are already changed in *p.
    const bool numbers = readNumber(attributes, "ptt", owner, &p->priorityTimeTick)
                         && readNumber(attributes, "tt", owner, &p->timeoutTicks)
                         && readNumber(attributes, "ctm", owner, &p->connectionTimeoutMultiplier)
                         && readNumber(attributes, "o2r", owner, &p->o2tRPI)
                         && readNumber(attributes, "t2r", owner, &p->t2oRPI)
                         && readNumber(attributes, "o2n", owner, &p->o2tNetworkConnectionId)
                         && readNumber(attributes, "t2n", owner, &p->t2oNetworkConnectionId)
                         && readNumber(attributes, "o2p", owner, &p->o2tNetworkConnectionParams)
                         && readNumber(attributes, "t2p", owner, &p->t2oNetworkConnectionParams)
                         && readNumber(attributes, "trg", owner, &p->transportTypeTrigger)
                         && readNumber(attributes, "o2f", owner, &o2f) && readNumber(attributes, "t2f", owner, &t2f)
                         && readNumber(attributes, "csn", owner, &p->connectionSerialNumber)
                         && readNumber(attributes, "ovid", owner, &p->originatorVendorId)
                         && readNumber(attributes, "osn", owner, &p->originatorSerialNumber)
                         && readNumber(attributes, "psz", owner, &p->connectionPathSize);
    p->o2tRealTimeFormat = o2f != 0;
    p->t2oRealTimeFormat = t2f != 0;
    // The path is looked at only when the numbers are good. A bad path sets no fault here, as each
    // caller words its own message.
    return numbers && connectionPath(attribute(attributes, "pv"), &p->connectionPath);
}

template <typename Field>
bool EipScanSectionReader::readNumber(const char **attributes, const char *name, const QString &owner, Field *field)
{
    const char *value = attribute(attributes, name);
    // Success without touching *field, which is how the default survives.
    if (!value || !*value)
        return true;
    quint64 v = 0;
    // The limit follows from the field's type: 255 for a quint8, 65535 for a quint16. The cast at
    // the end therefore loses nothing.
    const quint64 maximum = std::numeric_limits<Field>::max();
    // Blanks around the digits are accepted, but a value of blanks alone is refused, unlike an
    // empty one.
    if (!decimal(QByteArray(value).trimmed(), maximum, &v)) {
        fail(EipScanFault::BadDevice, QStringLiteral("EIP config: %1: %2=\"%3\" is not a number from 0 to %4")
                                          .arg(owner, QLatin1String(name), QString::fromUtf8(value))
                                          .arg(maximum));
        return false;
    }
    *field = Field(v);
    return true;
}

// A connection without parameters, or with a path the scanner cannot send; a bad
// number has said so already.
void EipScanSectionReader::failConnection(const QString &name)
{
    fail(EipScanFault::BadDevice, QStringLiteral("EIP parse UC/C failed: missing CP or bad connection path name=%1")
                                      .arg(name.isEmpty() ? QStringLiteral("?") : name));
}

void EipScanSectionReader::fail(EipScanFault fault, const QString &message)
{
    // Keeps the message nearest the cause: for tt="300" in a connection the number is reported,
    // and the later call from failConnection changes nothing.
    if (!m_result.ok())
        return;
    m_result.fault = fault;
    m_result.message = message;
}

QString EipScanSectionReader::deviceLabel() const
{
    const QVector<EipScanDevice> &devices = m_result.section.devices;
    return devices.isEmpty() || devices.last().name.isEmpty() ? QStringLiteral("?") : devices.last().name;
}

EipScanReadResult eipReadScanSection(const QByteArray &xml)
{
    EipScanSectionReader reader;
    QXmlStreamReader tokens(xml);
    while (!tokens.atEnd()) {
        const QXmlStreamReader::TokenType token = tokens.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Owns the UTF-8 bytes that the pointers below refer to, so it has to live until
            // startElement returns.
            std::vector<QByteArray> texts;
            for (const QXmlStreamAttribute &a : tokens.attributes()) {
                texts.push_back(a.qualifiedName().toUtf8());
                texts.push_back(a.value().toUtf8());
            }
            std::vector<const char *> attributes;
            for (const QByteArray &t : texts)
                attributes.push_back(t.constData());
            // The null ends the list for attribute(), also when the element has no attributes.
            attributes.push_back(nullptr);
            reader.startElement(tokens.qualifiedName().toUtf8().constData(), attributes.data());
        } else if (token == QXmlStreamReader::EndElement) {
            reader.endElement();
        }
    }
    // atEnd() also turns true on an error, so the loop ends the same way for a good and a broken
    // text and the error has to be asked for here.
    if (tokens.hasError())
        reader.notWellFormed(QStringLiteral("EIP config: not well-formed at line %1, column %2: %3")
                                 .arg(tokens.lineNumber())
                                 .arg(tokens.columnNumber())
                                 .arg(tokens.errorString()));
    return reader.result();
}
