/*
 * Turns CIP service calls into encapsulated requests on a registered session and unpacks the
 * replies. EPath supplies the address bytes, MessageRouter::sendRequest puts the service code in
 * front and the packet layers around them, and MessageRouterResponse::decode splits what comes
 * back. Failures on this side and errors from the device arrive alike as a non-zero generalStatus,
 * so callers must test it before they read data. IdentityObject does so in its constructor.
 */
#include "EipCip.h"

namespace eipScanner {

// Each segment takes four bytes: its type, a pad byte and a 16-bit id, even for small ids. The
// result must agree with sizeInWords(): class and object make 8 bytes, 4 words; an attribute makes
// it 12 bytes, 6 words.
QByteArray EPath::packPaddedPath() const
{
    QByteArray out;
    out.append(char(0x21));
    out.append(char(0));
    putU16(out, m_class);
    out.append(char(0x25));
    out.append(char(0));
    putU16(out, m_object);
    if (m_size == 3) {
        out.append(char(0x31));
        out.append(char(0));
        putU16(out, m_attribute);
    }
    return out;
}

QByteArray EPath::toString() const
{
    // Ids are printed as signed numbers, so 0xFFFF shows up in the log as -1; the bytes sent are
    // not affected.
    QByteArray text = "[classId=" + QByteArray::number(qint16(m_class)) + " objectId=" + QByteArray::number(qint16(m_object));
    if (m_size == 3)
        text += " attributeId=" + QByteArray::number(qint16(m_attribute));
    return text + "]";
}

bool MessageRouterResponse::decode(const QByteArray &bytes)
{
    // Clears what an earlier decode left, so a failed call never shows old data. The additional
    // packet items are not touched here; sendRequest fills them.
    additionalStatus.clear();
    data.clear();
    if (bytes.size() < 4) {
        eipLog(1, "Message Router response must have at least 4 bytes");
        generalStatus = 0x22;
        return false;
    }
    generalStatus = quint8(bytes[2]);
    // The cast keeps a count of 128 or more from turning negative where char is signed.
    const int words = quint8(bytes[3]);
    // With one status word the block needs 4 + 2 = 6 bytes, and the data starts at offset 6. A
    // block that ends there is valid and has empty data.
    if (bytes.size() - 4 < 2 * words) {
        eipLog(1, "Additional status has wrong size");
        generalStatus = 0x22;
        return false;
    }
    ByteReader r(bytes, 4);
    for (int i = 0; i < words; ++i)
        additionalStatus.push_back(r.u16());
    data = bytes.mid(4 + 2 * words);
    return true;
}

void logRouterError(const MessageRouterResponse &response)
{
    QByteArray statuses;
    for (quint16 s : response.additionalStatus)
        statuses += "[0x" + QByteArray::number(s, 16) + "]";
    eipLog(1, "Message Router error=0x%x additional statuses %s", unsigned(response.generalStatus),
           statuses.constData());
}

// Both short forms go through the virtual full form, so overriding that one changes all three.
MessageRouterResponse MessageRouter::sendRequest(const SessionPtr &session, quint8 service, const EPath &path)
{
    return sendRequest(session, service, path, {}, {});
}

MessageRouterResponse MessageRouter::sendRequest(const SessionPtr &session, quint8 service, const EPath &path,
                                                 const QByteArray &data)
{
    return sendRequest(session, service, path, data, {});
}

MessageRouterResponse MessageRouter::sendRequest(const SessionPtr &session, quint8 service, const EPath &path,
                                                 const QByteArray &data,
                                                 const std::vector<CommonPacketItem> &additionalItems)
{
    MessageRouterResponse response;
    if (!session || !session->isConnected()) {
        eipLog(1, "MessageRouter::sendRequest: session not connected");
        // 0x07 marks a missing connection; trouble with the reply's layers gives 0x22 instead.
        response.generalStatus = 0x07;
        return response;
    }
    eipLog(3, "Send request: service=0x%x epath=%s", unsigned(service), path.toString().constData());
    QByteArray request;
    request.append(char(service));
    // The path length counts 16-bit words, not bytes. The service data follows the path with no
    // length of its own.
    request.append(char(path.sizeInWords()));
    request += path.packPaddedPath() + data;
    CommonPacket cpf;
    // Position matters: the address item comes first and the data item second, in the request as
    // in the reply, where items[1] is read as the answer.
    cpf.items.push_back(CommonPacketItem::nullAddress());
    cpf.items.push_back(CommonPacketItem::unconnectedData(request));
    cpf.items.insert(cpf.items.end(), additionalItems.begin(), additionalItems.end());
    EncapsPacket packet;
    packet.command = EncapsCommand::SendRRData;
    packet.sessionHandle = session->getSessionHandle();
    // Interface handle and timeout, six bytes in front of the packet items. The reply carries the
    // same prefix, which mid(6) skips below.
    putU32(packet.data, 0);
    putU16(packet.data, 0);
    packet.data += cpf.encode();
    const EncapsPacket reply = session->sendAndReceive(packet);
    if (reply.status != 0) {
        eipLog(1, "MessageRouter: encapsulation layer error=0x%x", unsigned(reply.status));
        response.generalStatus = 0x22;
        return response;
    }
    if (reply.data.size() <= 5) {
        eipLog(1, "MessageRouter: RR data too short");
        response.generalStatus = 0x22;
        return response;
    }
    CommonPacket replyCpf;
    replyCpf.decode(reply.data.mid(6));
    if (replyCpf.items.size() < 2) {
        eipLog(1, "MessageRouter: common packet items missing");
        response.generalStatus = 0x22;
        return response;
    }
    response.decode(replyCpf.items[1].data);
    // Items beyond the first two are handed on as they are; forwardOpen looks there for the
    // adapter's socket address.
    if (replyCpf.items.size() >= 3)
        response.additionalPacketItems.assign(replyCpf.items.begin() + 2, replyCpf.items.end());
    return response;
}

IdentityObject::IdentityObject(quint16 instance, const SessionPtr &session) : instanceId(instance)
{
    MessageRouter router;
    const MessageRouterResponse response =
        router.sendRequest(session, ServiceCodes::GetAttributeAll, EPath(1, instance));
    // On this path the fields other than instanceId keep their defaults, so a failed read looks
    // like an identity full of zeros.
    if (response.generalStatus != 0) {
        logRouterError(response);
        eipLog(1, "Failed to read all attributes");
        return;
    }
    ByteReader r(response.data);
    // Stores a value only if the reader hasn't run past the end, so a short reply keeps the fields
    // read so far and leaves the default in the one that was cut off. The calls must follow the
    // order of the attributes in the reply.
    auto field16 = [&r](quint16 &out) {
        const quint16 v = r.u16();
        if (!r.failed())
            out = v;
    };
    field16(vendorId);
    field16(deviceType);
    field16(productCode);
    const quint8 major = r.u8();
    const quint8 minor = r.u8();
    // Both halves of the revision are stored, or neither.
    if (!r.failed()) {
        majorRevision = major;
        minorRevision = minor;
    }
    field16(status);
    const quint32 serial = r.u32();
    if (!r.failed())
        serialNumber = serial;
    const int nameLength = r.u8();
    const QByteArray name = r.bytes(nameLength);
    if (!r.failed())
        productName = name;
    if (r.failed())
        eipLog(1, "IdentityObject: not enough data in GET_ATTRIBUTE_ALL response");
}

} // namespace eipScanner
