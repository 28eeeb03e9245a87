#pragma once

// CIP explicit messaging of the scanner: request paths, Message Router
// requests through a registered session, and the adapter's identity.

#include "EipStack.h"

namespace eipScanner {

class EPath
{
public:
    EPath(quint16 classId, quint16 objectId) : m_class(classId), m_object(objectId), m_size(2) {}
    EPath(quint16 classId, quint16 objectId, quint16 attributeId)
        : m_class(classId), m_object(objectId), m_attribute(attributeId), m_size(3)
    {
    }
    QByteArray packPaddedPath() const;
    quint8 sizeInWords() const { return quint8(2 * m_size); }
    QByteArray toString() const;

private:
    quint16 m_class;
    quint16 m_object;
    quint16 m_attribute = 0;
    int m_size;
};

namespace ServiceCodes {
constexpr quint8 GetAttributeAll = 0x01;
constexpr quint8 GetAttributeSingle = 0x0E;
constexpr quint8 ForwardClose = 0x4E;
constexpr quint8 ForwardOpen = 0x54;
} // namespace ServiceCodes

struct MessageRouterResponse {
    quint8 generalStatus = 0;
    std::vector<quint16> additionalStatus;
    QByteArray data;
    std::vector<CommonPacketItem> additionalPacketItems;

    // False, with general status 0x22, for a block too short to be a reply.
    bool decode(const QByteArray &bytes);
};

// "Message Router error=0x%x additional statuses [0x..][0x..]" at level 1.
void logRouterError(const MessageRouterResponse &response);

class MessageRouter
{
public:
    virtual ~MessageRouter() = default;
    virtual MessageRouterResponse sendRequest(const SessionPtr &session, quint8 service, const EPath &path);
    virtual MessageRouterResponse sendRequest(const SessionPtr &session, quint8 service, const EPath &path,
                                              const QByteArray &data);
    virtual MessageRouterResponse sendRequest(const SessionPtr &session, quint8 service, const EPath &path,
                                              const QByteArray &data,
                                              const std::vector<CommonPacketItem> &additionalItems);
};

struct IdentityObject {
    IdentityObject(quint16 instanceId, const SessionPtr &session);

    quint16 instanceId = 0;
    quint16 vendorId = 0;
    quint16 deviceType = 0;
    quint16 productCode = 0;
    quint8 majorRevision = 0;
    quint8 minorRevision = 0;
    quint16 status = 0;
    quint32 serialNumber = 0;
    QByteArray productName;
};

} // namespace eipScanner
