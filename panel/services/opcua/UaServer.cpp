/*
 * Runs an OPC UA server: it holds the configuration, keeps the list of sessions and routes each
 * decoded request to the service that answers it. The transport hands a request body to
 * handleRequest, which looks its type up in the service table, finds the session by its token
 * where one is needed, and calls a handler here, in the nodes or in the subscriptions. A caller
 * configures the server, starts it and then calls UA_Server_run_iterate again and again, for
 * input, publishing and time-outs are handled there. A session is made by createSession, becomes
 * usable through activateSession and ends through removeSession, which runs the close callback.
 */
#include "UaServer.h"

#include "UaCrypto.h"
#include "UaNodes.h"
#include "UaSecureChannel.h"
#include "UaServiceCall.h"
#include "UaSession.h"
#include "UaSubscriptions.h"
#include "UaTransport.h"

#include <foundation/link/PeerShares.h>

#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

using Ua::NodeId;
using Ua::Reader;
using Ua::Writer;

namespace {

const QByteArray kTransportProfile = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";

// What a request needs before its service runs.
enum class UaServiceNeeds { Nothing, Session, ActiveSession };

struct UaService
{
    // The stricter need is the default, so an entry that names none is refused without an
    // activated session.
    UaServiceNeeds needs = UaServiceNeeds::ActiveSession;
    std::function<void(UaServiceCall &call)> handle;
};

// A missing token counts as an anonymous one. A user name is judged by the login callback alone,
// which gets the configured logins as a list, null when empty; without a callback no user name is
// accepted.
UA_StatusCode defaultActivateSession(UA_Server *, UA_AccessControl *ac, const UA_NodeId *,
                                     const UA_UserIdentityToken *token, void **sessionContext)
{
    if (!token || token->kind == UA_UserIdentityToken::Anonymous)
        return ac->allowAnonymous ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADIDENTITYTOKENINVALID;
    if (token->kind == UA_UserIdentityToken::UserName && ac->loginCallback)
        return ac->loginCallback(&token->userName, &token->password, ac->logins.size(),
                                 ac->logins.empty() ? nullptr : ac->logins.data(), sessionContext,
                                 ac->loginContext);
    return UA_STATUSCODE_BADIDENTITYTOKENINVALID;
}

// The password of a legacy token secret: a length field, the password and the server nonce, the length
// naming the two; a client may pad the secret after the nonce with zero bytes, as some pad it to whole
// encryption blocks.
bool legacySecretPassword(const QByteArray &plain, const QByteArray &serverNonce, QByteArray *password)
{
    // With a 32-byte nonce and the password "abc" the length field says 35: bytes 4 to 6 are the
    // password, 7 to 38 the nonce, and whatever follows from byte 39 on must be zero.
    Reader length(plain);
    const uint32_t n = length.u32();
    const int nonceSize = serverNonce.size();
    // Once the length was read there are at least 4 bytes, so the subtraction cannot go below
    // zero. A length shorter than the nonce would give a negative password size, a longer one than
    // the data would read past its end.
    if (!length.ok() || n < uint32_t(nonceSize) || n > uint32_t(plain.size() - 4))
        return false;
    const int end = 4 + int(n);
    // The nonce ties the secret to the session's latest nonce, so a secret made for an earlier one
    // is refused. The output is written only after both tests pass.
    if (std::any_of(plain.constBegin() + end, plain.constEnd(), [](char c) { return c != 0; })
        || !Ua::constantTimeEqual(plain.mid(end - nonceSize, nonceSize), serverNonce))
        return false;
    *password = plain.mid(4, int(n) - nonceSize);
    return true;
}

void defaultCloseSession(UA_Server *, UA_AccessControl *, const UA_NodeId *, void *) {}

// A certificate is accepted only if it equals a listed one byte for byte; no issuer chain is
// followed, and an empty list accepts none. The dates are looked at last, so an expired
// certificate that is not listed is reported as untrusted and not as out of date.
UA_StatusCode trustListVerify(void *context, const UA_ByteString *certificate)
{
    const auto *config = static_cast<const UA_ServerConfig *>(context);
    if (!config || !certificate || certificate->isEmpty())
        return UA_STATUSCODE_BADCERTIFICATEUNTRUSTED;
    // The loop runs through the whole list even after a match.
    bool listed = false;
    for (const QByteArray &trusted : config->trustList)
        listed = listed || trusted == *certificate;
    if (!listed)
        return UA_STATUSCODE_BADCERTIFICATEUNTRUSTED;
    return Ua::certificateTimeValid(*certificate) ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADCERTIFICATETIMEINVALID;
}

// The application a client names must be the one its certificate was made for.
UA_StatusCode certificateNamesApplication(void *, const UA_ByteString *certificate, const QByteArray *applicationUri)
{
    if (!certificate || !applicationUri)
        return UA_STATUSCODE_BADCERTIFICATEURIINVALID;
    return Ua::certificateUris(*certificate).contains(*applicationUri) ? UA_STATUSCODE_GOOD
                                                                        : UA_STATUSCODE_BADCERTIFICATEURIINVALID;
}

} // namespace

// Members are initialised in the order they are declared, and later ones are built from earlier
// ones: config comes before nodes and transport, and both of these before subscriptions. Keep that
// order when adding a member. The transport callback and the service table capture this, so a
// server must stay at the address where it was made.
struct UA_Server
{
    UA_ServerConfig config;
    UaNodes nodes{this, config};
    UaTransport transport{config, [this](UaConnection &c, uint32_t requestId, const QByteArray &body) {
                              handleRequest(c, requestId, body);
                          }};
    UaSubscriptions subscriptions{config, nodes, transport};
    // Built once per server and const, so handleRequest can keep an iterator into it while a
    // handler runs.
    const std::unordered_map<uint32_t, UaService> services = serviceTable();
    // Held by pointer so that a UaSession keeps its address while others are added or erased; a
    // running call holds a plain pointer to one. New sessions go to the back and erasing keeps the
    // order, which overShare relies on to tell the newer of two.
    std::vector<std::unique_ptr<UaSession>> sessions;
    // Counts up with each session made and is not set back when sessions end, so the id of an
    // ended session is not handed out again before the counter wraps.
    uint32_t nextSession = 1;
    bool running = false;

    std::unordered_map<uint32_t, UaService> serviceTable();
    void handleRequest(UaConnection &c, uint32_t requestId, const QByteArray &body);

    // The port really bound goes before the configured one, so clients are told where the server
    // listens; the configured port serves while nothing is bound.
    QByteArray endpointUrl() const
    {
        return "opc.tcp://" + config.listenHost + ":"
               + QByteArray::number(transport.boundPort() ? transport.boundPort() : config.port);
    }
    // Mode 1 is the OPC UA security mode None. createSession asks this before it lets a session
    // start on a channel without security.
    bool noneOffered() const
    {
        for (const UA_EndpointDescription &e : config.endpoints)
            if (e.securityMode == 1)
                return true;
        return false;
    }
    void applicationDescription(Writer &w) const;
    void endpoints(Writer &w) const;
    UaSession *sessionOf(const NodeId &token);
    void removeSession(size_t at);
    // Tells the transport whether the connection holds an activated session.
    void noteSessionsOf(int connectionId);
    // Whether a session may be created on c, making room when all are taken. A connection may have one
    // session waiting for its activation, a peer as many as connections may wait without a session.
    // A peer that holds at least two places more than c's gives one up: its newest unactivated session,
    // else its activated one heard from longest ago. Otherwise room is made by the oldest unactivated
    // session past its grace, else by the activated one idle longest whose channel is gone or that was
    // not heard from in the idle time; a session within its grace, whose ActivateSession is on its way,
    // never gives way to a session of its own peer.
    bool makeRoomForSession(const UaConnection &c, int64_t now);
    // The session of the peer holding the most places that gives way to c's peer; sessions.size() for none.
    size_t overShare(const UaConnection &c) const;
    void checkTimeouts(int64_t now);
    void channelClosed(int connectionId);

    void getEndpoints(UaServiceCall &call);
    void findServers(UaServiceCall &call);
    void createSession(UaServiceCall &call);
    void activateSession(UaServiceCall &call);
    void closeSession(UaServiceCall &call);
};

// ---- public calls ----

UA_Server *UA_Server_new()
{
    auto *server = new UA_Server;
    server->config.accessControl.activateSession = defaultActivateSession;
    server->config.accessControl.closeSession = defaultCloseSession;
    return server;
}

// Shuts down first, so that the close callback of each remaining session still gets a whole server
// to work with.
void UA_Server_delete(UA_Server *server)
{
    if (!server)
        return;
    UA_Server_run_shutdown(server);
    delete server;
}

// The pointer leads into the server itself: it is not to be freed and is no longer valid after
// UA_Server_delete.
UA_ServerConfig *UA_Server_getConfig(UA_Server *server)
{
    return server ? &server->config : nullptr;
}

// Offers a single endpoint without security. The buffer and certificate arguments are ignored, and
// certificate, key and trust list stay as they were.
UA_StatusCode UA_ServerConfig_setMinimalCustomBuffer(UA_ServerConfig *config, UA_UInt16 port,
                                                     const UA_ByteString *, UA_UInt32, UA_UInt32)
{
    if (!config)
        return UA_STATUSCODE_BADINTERNALERROR;
    config->port = port;
    config->endpoints = {UA_EndpointDescription{Ua::kPolicyNone, 1}};
    config->configured = true;
    return UA_STATUSCODE_GOOD;
}

// Certificate and key are checked before anything is written, so a failed call leaves the
// configuration as it was. A null trustList gives an empty list whatever its size says, and
// trustListVerify then accepts no certificate.
UA_StatusCode UA_ServerConfig_setDefaultWithSecurityPolicies(UA_ServerConfig *config, UA_UInt16 port,
                                                             const UA_ByteString *certificate,
                                                             const UA_ByteString *privateKey,
                                                             const UA_ByteString *trustList, size_t trustListSize,
                                                             const UA_ByteString *, size_t, const UA_ByteString *, size_t)
{
    if (!config || !certificate || !privateKey || Ua::certificateKeyBytes(*certificate) <= 0
        || Ua::privateKeyBytes(*privateKey) <= 0)
        return UA_STATUSCODE_BADINTERNALERROR;
    config->port = port;
    config->serverCertificate = *certificate;
    config->privateKey = *privateKey;
    config->trustList.clear();
    for (size_t i = 0; i < trustListSize && trustList; ++i)
        config->trustList.append(trustList[i]);
    config->certificateVerification.verifyCertificate = trustListVerify;
    config->certificateVerification.verifyApplicationURI = certificateNamesApplication;
    // The context is the address of this very configuration, which trustListVerify reads at each
    // check; it must therefore live as long as the callbacks can be called, and a copy of it would
    // still point here.
    config->certificateVerification.context = config;
    // Modes 1, 2 and 3 are None, Sign and SignAndEncrypt. Discovery lists them in this order.
    config->endpoints = {UA_EndpointDescription{Ua::kPolicyNone, 1},
                         UA_EndpointDescription{Ua::kPolicyBasic256Sha256, 2},
                         UA_EndpointDescription{Ua::kPolicyBasic256Sha256, 3}};
    config->configured = true;
    return UA_STATUSCODE_GOOD;
}

// Of the subject only entries beginning with "CN=" are used, and the last of several wins:
// "CN=Panel" gives the common name "Panel". The output pointers are tested before the certificate
// is made, as the conditions are evaluated from left to right.
UA_StatusCode UA_CreateCertificate(const QList<QByteArray> &subject, const QList<QByteArray> &subjectAltName,
                                   size_t keySizeBits, UA_ByteString *outPrivateKey, UA_ByteString *outCertificate)
{
    Ua::CertificateRequest request;
    for (const QByteArray &entry : subject)
        if (entry.startsWith("CN="))
            request.commonName = entry.mid(3);
    for (const QByteArray &name : subjectAltName)
        request.alternativeNames.append(QString::fromUtf8(name));
    request.bits = int(keySizeBits);
    if (!outPrivateKey || !outCertificate || !Ua::createCertificate(request, outCertificate, outPrivateKey))
        return UA_STATUSCODE_BADINTERNALERROR;
    return UA_STATUSCODE_GOOD;
}

// Replaces the earlier logins instead of adding to them; a null loginList leaves none. With no
// logins, endpoints() offers no user name and activateSession refuses one, even if a callback is
// set. loginContext is kept as a bare pointer, so what it points to must outlive its use by the
// callback.
UA_StatusCode UA_AccessControl_defaultWithLoginCallback(UA_ServerConfig *config, UA_Boolean allowAnonymous,
                                                        const void *, const QByteArray *, size_t loginSize,
                                                        const UA_UsernamePasswordLogin *loginList,
                                                        UA_UsernamePasswordLoginCallback loginCallback,
                                                        void *loginContext)
{
    if (!config)
        return UA_STATUSCODE_BADINTERNALERROR;
    UA_AccessControl &ac = config->accessControl;
    ac.activateSession = defaultActivateSession;
    ac.closeSession = defaultCloseSession;
    ac.allowAnonymous = allowAnonymous;
    ac.logins.clear();
    for (size_t i = 0; i < loginSize && loginList; ++i)
        ac.logins.push_back(loginList[i]);
    ac.loginCallback = loginCallback;
    ac.loginContext = loginContext;
    return UA_STATUSCODE_GOOD;
}

// The server must not be null here; a null uri is taken as an empty one.
UA_UInt16 UA_Server_addNamespace(UA_Server *server, const char *uri)
{
    return server->nodes.addNamespace(QByteArray(uri ? uri : ""));
}

UA_StatusCode UA_Server_addObjectNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                      const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                      const UA_QualifiedName &browseName, const UA_NodeId &typeDefinition,
                                      const UA_ObjectAttributes &attr, void *nodeContext, UA_NodeId *outNewNodeId)
{
    UaNode n;
    n.nodeClass = ClassObject;
    n.browseName = browseName;
    n.displayName = attr.displayName;
    n.description = attr.description;
    n.context = nodeContext;
    return server->nodes.addNode(std::move(n), requestedNewNodeId, parentNodeId, referenceTypeId, typeDefinition,
                                 outNewNodeId);
}

// Gathers the attributes into a UaNode and leaves the checking and linking to the nodes. The value
// itself is not passed: the node carries the data source in its place.
UA_StatusCode UA_Server_addDataSourceVariableNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                                  const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                                  const UA_QualifiedName &browseName,
                                                  const UA_NodeId &typeDefinition, const UA_VariableAttributes &attr,
                                                  const UA_DataSource &dataSource, void *nodeContext,
                                                  UA_NodeId *outNewNodeId)
{
    UaNode n;
    n.nodeClass = ClassVariable;
    n.browseName = browseName;
    n.displayName = attr.displayName;
    n.description = attr.description;
    n.dataType = attr.dataType;
    n.valueRank = attr.valueRank;
    n.accessLevel = attr.accessLevel;
    n.userAccessLevel = attr.userAccessLevel;
    n.minSampling = attr.minimumSamplingInterval;
    n.dataSource = dataSource;
    n.context = nodeContext;
    return server->nodes.addNode(std::move(n), requestedNewNodeId, parentNodeId, referenceTypeId, typeDefinition,
                                 outNewNodeId);
}

// Refuses a server that is not configured or already runs. The namespace of the application URI is
// added before listening, so it is in place when the first client connects. If listening fails,
// running stays false and the transport's status goes to the caller.
UA_StatusCode UA_Server_run_startup(UA_Server *server)
{
    if (!server || !server->config.configured || server->running)
        return UA_STATUSCODE_BADINTERNALERROR;
    UA_Server_addNamespace(server, server->config.applicationDescription.applicationUri.constData());
    const UA_StatusCode listening = server->transport.listen();
    if (listening != UA_STATUSCODE_GOOD)
        return listening;
    server->running = true;
    server->nodes.setStartTime(Ua::nowDateTime());
    return UA_STATUSCODE_GOOD;
}

UA_UInt16 UA_Server_listenPort(UA_Server *server)
{
    return server ? server->transport.boundPort() : 0;
}

// Gives an empty address for null arguments, for an unknown session and for a session whose
// connection is gone, which a caller cannot tell apart.
QByteArray UA_Server_sessionPeerAddress(UA_Server *server, const UA_NodeId *sessionId)
{
    if (!server || !sessionId)
        return QByteArray();
    for (const auto &s : server->sessions)
        if (s->sessionId == *sessionId) {
            const UaConnection *c = server->transport.connection(s->connection);
            return c ? c->peerAddress : QByteArray();
        }
    return QByteArray();
}

// Does not ask whether the server runs, so UA_Server_delete can call it on one that was never
// started.
UA_StatusCode UA_Server_run_shutdown(UA_Server *server)
{
    if (!server)
        return UA_STATUSCODE_BADINTERNALERROR;
    // Sessions go before the transport closes, so that removeSession can still look up their
    // connections. Each pass erases the last one, which ends the loop without moving the others.
    while (!server->sessions.empty())
        server->removeSession(server->sessions.size() - 1);
    server->transport.close();
    server->running = false;
    return UA_STATUSCODE_GOOD;
}

// One turn of the server's loop; returns 0 when it does not run and 20 otherwise, whatever was
// done. A negative wait counts as none.
UA_UInt16 UA_Server_run_iterate(UA_Server *server, UA_Boolean waitInternal, int waitMs)
{
    if (!server || !server->running)
        return 0;
    server->transport.serve(waitInternal ? std::max(0, waitMs) : 0);
    // The time is taken after serve(), which may have waited up to waitMs, so that publishing and
    // time-outs do not work with a stale clock.
    const int64_t now = UaTransport::steadyMs();
    for (auto &s : server->sessions)
        server->subscriptions.publishStep(*s, now);
    // Time-outs and closed channels erase sessions, so both come after the loop over them. Closed
    // connections are dropped last and reported to channelClosed, which takes them out of the
    // sessions that still name them.
    server->checkTimeouts(now);
    server->transport.dropClosed([server](int connectionId) { server->channelClosed(connectionId); });
    return 20;
}

// A connection owned by its caller and not by the transport, for feeding bytes in without a
// socket.
struct UA_TestConnection
{
    UaConnection c;
};

UA_TestConnection *UA_Server_openTestConnection(UA_Server *)
{
    auto *connection = new UA_TestConnection;
    connection->c.id = -1;
    connection->c.captureOnly = true;
    return connection;
}

// Input is added to what is left from earlier calls, so a message may be fed in pieces. The output
// is cleared first, so the result holds only what these bytes brought about.
QByteArray UA_Server_feedTestConnection(UA_Server *server, UA_TestConnection *connection, const QByteArray &bytes)
{
    UaConnection &c = connection->c;
    c.in += bytes;
    c.out.clear();
    server->transport.processInput(c);
    return c.out;
}

// Ends every session of the server, including those made over other connections, so it is not for
// use while real clients are served.
void UA_Server_closeTestConnection(UA_Server *server, UA_TestConnection *connection)
{
    // Nothing of one connection stays for the next.
    while (!server->sessions.empty())
        server->removeSession(server->sessions.size() - 1);
    delete connection;
}

QByteArray UA_Server_processBytesForTest(UA_Server *server, const QByteArray &bytes)
{
    UA_TestConnection *connection = UA_Server_openTestConnection(server);
    const QByteArray out = UA_Server_feedTestConnection(server, connection, bytes);
    UA_Server_closeTestConnection(server, connection);
    return out;
}

// ---- the service table ----

std::unordered_map<uint32_t, UaService> UA_Server::serviceTable()
{
    using Needs = UaServiceNeeds;
    // Turns a member function of the nodes into a table entry. Services that need a further
    // argument, such as registerNodes with its flag, do not fit this shape and get a lambda of
    // their own.
    auto nodeService = [this](void (UaNodes::*handle)(UaServiceCall &)) {
        return [this, handle](UaServiceCall &call) { (nodes.*handle)(call); };
    };
    auto subscriptionService = [this](void (UaSubscriptions::*handle)(UaServiceCall &)) {
        return [this, handle](UaServiceCall &call) { (subscriptions.*handle)(call); };
    };
    // By the binary encoding id of the request; each answers with the id three above.
    return {
        {428, {Needs::Nothing, [this](UaServiceCall &call) { getEndpoints(call); }}},
        {422, {Needs::Nothing, [this](UaServiceCall &call) { findServers(call); }}},
        {461, {Needs::Nothing, [this](UaServiceCall &call) { createSession(call); }}},
        {467, {Needs::Session, [this](UaServiceCall &call) { activateSession(call); }}},
        {473, {Needs::Session, [this](UaServiceCall &call) { closeSession(call); }}},
        {527, {Needs::ActiveSession, nodeService(&UaNodes::browse)}},
        {533, {Needs::ActiveSession, nodeService(&UaNodes::browseNext)}},
        {554, {Needs::ActiveSession, nodeService(&UaNodes::translateBrowsePaths)}},
        {560, {Needs::ActiveSession, [this](UaServiceCall &call) { nodes.registerNodes(call, true); }}},
        {566, {Needs::ActiveSession, [this](UaServiceCall &call) { nodes.registerNodes(call, false); }}},
        {631, {Needs::ActiveSession, nodeService(&UaNodes::read)}},
        {673, {Needs::ActiveSession, nodeService(&UaNodes::write)}},
        {787, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::createSubscription)}},
        {793, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::modifySubscription)}},
        {799, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::setPublishingMode)}},
        {847, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::deleteSubscriptions)}},
        {751, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::createMonitoredItems)}},
        {763, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::modifyMonitoredItems)}},
        {769, {Needs::ActiveSession, [this](UaServiceCall &call) { subscriptions.changeMonitoredItems(call, true); }}},
        {781, {Needs::ActiveSession, [this](UaServiceCall &call) { subscriptions.changeMonitoredItems(call, false); }}},
        {826, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::publish)}},
        {832, {Needs::ActiveSession, subscriptionService(&UaSubscriptions::republish)}},
    };
}

// A request of a service not in the table, under whatever id, is answered with a fault
// before any session is looked at.
void UA_Server::handleRequest(UaConnection &c, uint32_t requestId, const QByteArray &body)
{
    // The checks run from the general to the particular: a readable request, a known service, an
    // existing session, an activated one. The first that fails gives the answer, and the handler
    // runs only after all have passed.
    UaServiceCall call(transport, c, requestId, body);
    if (!call.decoded())
        return call.refuse();
    const NodeId &type = call.type();
    const auto service = type.ns == 0 && !type.isString && type.otherKind == 0 ? services.find(type.numeric)
                                                                              : services.end();
    if (service == services.end())
        return call.fault(UA_STATUSCODE_BADSERVICEUNSUPPORTED);
    if (service->second.needs != UaServiceNeeds::Nothing) {
        UaSession *s = sessionOf(call.header().authToken);
        if (!s)
            return call.fault(UA_STATUSCODE_BADSESSIONIDINVALID);
        // Stamped before the activation check, so a request refused as not activated still counts
        // as a sign of life. It does not keep such a session for good, as checkTimeouts also
        // measures from its creation.
        s->lastActivityMs = call.now();
        if (service->second.needs == UaServiceNeeds::ActiveSession && !s->activated)
            return call.fault(UA_STATUSCODE_BADSESSIONNOTACTIVATED);
        call.setSession(s);
    }
    // The handler may destroy the session, as closeSession does, so the session must not be
    // touched after this call.
    service->second.handle(call);
}

// ---- discovery and sessions ----

void UA_Server::applicationDescription(Writer &w) const
{
    const UA_ApplicationDescription &a = config.applicationDescription;
    w.string(a.applicationUri);
    w.string(a.productUri);
    w.localizedText(a.applicationName.locale, a.applicationName.text);
    w.u32(0);
    w.nullString();
    w.nullString();
    w.stringArray({endpointUrl()});
}

// Writes the endpoint array, used by both getEndpoints and createSession so that a client sees the
// same list before and during its session.
void UA_Server::endpoints(Writer &w) const
{
    w.i32(config.endpoints.size());
    for (const UA_EndpointDescription &e : config.endpoints) {
        w.string(endpointUrl());
        applicationDescription(w);
        w.byteString(config.serverCertificate.isEmpty() ? QByteArray() : config.serverCertificate);
        w.u32(e.securityMode);
        w.string(e.securityPolicyUri);
        // A user name is offered only with its password encrypted for this server's key, on
        // every endpoint: without a certificate it would cross the network in clear.
        const bool anonymous = config.accessControl.allowAnonymous;
        const bool userName = !config.serverCertificate.isEmpty() && !config.accessControl.logins.empty();
        // The array length goes out before its elements, so this sum must match the blocks written
        // below; with both kinds allowed it is 2. A new kind of token has to be added in both
        // places.
        w.i32((anonymous ? 1 : 0) + (userName ? 1 : 0));
        if (anonymous) {
            w.string("anonymous");
            w.u32(0);
            w.nullString();
            w.nullString();
            w.nullString();
        }
        // Unlike the anonymous entry, this one names a security policy, which tells the client how
        // to encrypt the password even on an endpoint without security.
        if (userName) {
            w.string("username_basic256sha256");
            w.u32(1);
            w.nullString();
            w.nullString();
            w.string(Ua::kPolicyBasic256Sha256);
        }
        w.string(kTransportProfile);
        // The security level, by which clients rank endpoints: 0 for None, 2 for Sign and 3 for
        // SignAndEncrypt.
        w.u8(e.securityMode == 1 ? 0 : uint8_t(e.securityMode));
    }
}

// Returns null for an unknown token. The pointer stays good until that session is removed,
// whatever happens to the others.
UaSession *UA_Server::sessionOf(const NodeId &token)
{
    for (auto &s : sessions)
        if (s->authToken == token)
            return s.get();
    return nullptr;
}

// Ends one session, whatever the reason. The sessions behind it move up one place, so a loop that
// goes on after a removal has to run from the back.
void UA_Server::removeSession(size_t at)
{
    UaSession &s = *sessions[at];
    // Copied now because s no longer exists after the erase. The callback runs before it, while
    // the session's id and context are still there.
    const int connection = s.connection;
    if (config.accessControl.closeSession)
        config.accessControl.closeSession(this, &config.accessControl, &s.sessionId, s.context);
    sessions.erase(sessions.begin() + long(at));
    // Comes after the erase, otherwise the ended session would still be counted as held by the
    // connection.
    noteSessionsOf(connection);
}

// Works the mark out anew from the whole list, since a connection may hold several activated
// sessions and must keep it until the last has gone. A connection that is no longer there is
// passed over.
void UA_Server::noteSessionsOf(int connectionId)
{
    UaConnection *c = transport.connection(connectionId);
    if (!c)
        return;
    UaTransport::setHoldsSession(*c, std::any_of(sessions.begin(), sessions.end(), [connectionId](const auto &s) {
                                     return s->activated && s->connection == connectionId;
                                 }));
}

bool UA_Server::makeRoomForSession(const UaConnection &c, int64_t now)
{
    size_t ofConnection = 0;
    size_t ofAddress = 0;
    for (const auto &s : sessions) {
        if (s->activated)
            continue;
        ofConnection += s->connection == c.id ? 1 : 0;
        ofAddress += s->peerKey == c.peerKey ? 1 : 0;
    }
    // These limits hold even while places are free, so one connection or peer cannot fill the list
    // with sessions it never activates. Activated sessions were left out of both counts.
    if (ofConnection > 0 || ofAddress >= config.maxConnectionsWithoutSession)
        return false;
    if (sessions.size() < config.maxSessions)
        return true;
    // Peers over their share come first, before any look at age; sessions.size() is the answer for
    // none, as it is no valid index.
    const size_t given = overShare(c);
    if (given < sessions.size()) {
        removeSession(given);
        return true;
    }
    // Unactivated ones past the grace first, then idle activated ones; the oldest of each first.
    const auto givesWay = [&](const UaSession &s) {
        if (!s.activated)
            return now - s.createdMs >= int64_t(config.activationGraceMs) ? 2 : 0;
        // Publish requests still waiting mean that the client is expecting an answer, so a silent
        // session with some of them is not idle.
        return s.connection == UaSession::kNoConnection
                       || (s.publishes.empty() && now - s.lastActivityMs >= int64_t(config.idleSessionGivesWayMs))
                   ? 1
                   : 0;
    };
    const auto since = [](const UaSession &s) { return s.activated ? s.lastActivityMs : s.createdMs; };
    size_t chosen = sessions.size();
    int chosenRank = 0;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const int rank = givesWay(*sessions[i]);
        // A higher rank wins whatever the age; within a rank the older time wins. Of activated
        // ones last heard at 100 and 50 the second is taken, but an unactivated one past its grace
        // replaces either. chosen is used as an index only when the ranks are equal and above
        // zero, by which time it has been set.
        if (rank > chosenRank || (rank > 0 && rank == chosenRank && since(*sessions[i]) < since(*sessions[chosen]))) {
            chosen = i;
            chosenRank = rank;
        }
    }
    if (chosen == sessions.size())
        return false;
    removeSession(chosen);
    return true;
}

// Counts sessions per peer, leaving out those marked own, and lets PeerShares decide whether some
// peer holds too many compared with the one asking. It only picks the session; makeRoomForSession
// removes it.
size_t UA_Server::overShare(const UaConnection &c) const
{
    QHash<QString, int> heldByOthers;
    for (const auto &s : sessions)
        if (!s->own)
            ++heldByOthers[QString::fromUtf8(s->peerKey)];
    const std::optional<QString> most = PeerShares::overShare(heldByOthers, {QString::fromUtf8(c.peerKey), c.own});
    if (!most)
        return sessions.size();
    // Newest unactivated first (the flood's latest), then the activated one heard from longest ago.
    size_t chosen = sessions.size();
    const auto before = [](const UaSession &a, const UaSession &b) {
        if (a.activated != b.activated)
            return !a.activated;
        return a.activated ? a.lastActivityMs < b.lastActivityMs : a.createdMs > b.createdMs;
    };
    // Sessions stand in the order they were made: of two made in the same millisecond the later is the newer.
    const auto tied = [](const UaSession &a, const UaSession &b) {
        return !a.activated && !b.activated && a.createdMs == b.createdMs;
    };
    // With unactivated sessions made at 100, 200 and 200 the third is chosen: the second beats the
    // first by its time, and the third takes over by the tie. Among activated ones heard from at
    // the same time the earlier in the list stays.
    for (size_t i = 0; i < sessions.size(); ++i)
        if (PeerShares::inNetwork(QString::fromUtf8(sessions[i]->peerKey), *most)
            && (chosen == sessions.size() || before(*sessions[i], *sessions[chosen])
                || tied(*sessions[i], *sessions[chosen])))
            chosen = i;
    return chosen;
}

// Two clocks apply: silence for longer than the session's own time-out, and for one not yet
// activated also its age. With a time-out of 60000 ms and a last request at 1000, the session ends
// once now is above 61000.
void UA_Server::checkTimeouts(int64_t now)
{
    // Goes from the back, so that a removal moves only sessions already looked at.
    for (size_t i = sessions.size(); i-- > 0;) {
        const UaSession &s = *sessions[i];
        if (now - s.lastActivityMs > int64_t(s.timeoutMs)
            || (!s.activated && now - s.createdMs > int64_t(config.activationTimeoutMs)))
            removeSession(i);
    }
}

// An activated session outlives its channel until its time-out, for the client to take it over
// on another; an unactivated one ends with it.
void UA_Server::channelClosed(int connectionId)
{
    for (size_t i = sessions.size(); i-- > 0;) {
        UaSession &s = *sessions[i];
        // Done for each session, also for those now on another connection, as activateSession may
        // have moved a session away from the one that closed.
        UaSubscriptions::forgetConnection(s, connectionId);
        if (s.connection != connectionId)
            continue;
        if (!s.activated)
            removeSession(i);
        else
            s.connection = UaSession::kNoConnection;
    }
}

// The URL, locales and profiles asked for are read past and do not narrow the answer; all
// endpoints are returned. Needs no session, since a client has to know the endpoints before it can
// choose one.
void UA_Server::getEndpoints(UaServiceCall &call)
{
    Reader &r = call.request();
    r.string();
    // Asking r.ok() on each turn stops at the first failed read, so a large count in a short
    // message does not keep the loop going.
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    call.reply(431);
    endpoints(call.response());
    call.finish();
}

void UA_Server::findServers(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    r.string();
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    QList<QByteArray> uris;
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        uris.append(r.string());
    call.reply(425);
    // No URIs in the request means that any server is asked for. A list without this server's URI
    // gets an empty array, not a fault.
    const bool match = uris.isEmpty() || uris.contains(config.applicationDescription.applicationUri);
    w.i32(match ? 1 : 0);
    if (match)
        applicationDescription(w);
    call.finish();
}

// Reads the whole request, applies each check, and only then makes room and builds the session. It
// starts unactivated: until activateSession accepts it, services that need an active session
// refuse it and its connection is not marked as holding one.
void UA_Server::createSession(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const UaConnection &c = call.connection();
    const QByteArray clientUri = r.string();
    // The unused fields must still be read, in the order of the standard, to reach the nonce, the
    // certificate and the time-out behind them.
    r.string();
    r.localizedText(nullptr, nullptr);
    r.u32();
    r.string();
    r.string();
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    r.string();
    r.string();
    r.string();
    const QByteArray clientNonce = r.byteString();
    const QByteArray clientCertificate = r.byteString();
    const double timeout = r.f64();
    r.u32();
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    // A channel without security may exist for discovery alone; sessions on it are allowed only if
    // an endpoint with mode None is configured.
    if (!c.secure && !noneOffered())
        return call.fault(UA_STATUSCODE_BADSECURITYMODEREJECTED);
    const UA_CertificateVerification &verify = config.certificateVerification;
    if (c.secure && verify.verifyApplicationURI
        && verify.verifyApplicationURI(verify.context, &c.remoteCertificate, &clientUri) != UA_STATUSCODE_GOOD)
        return call.fault(UA_STATUSCODE_BADCERTIFICATEURIINVALID);
    // The last check, because it may end another client's session: a request that would be refused
    // anyway must not cost anyone a place.
    if (!makeRoomForSession(c, call.now()))
        return call.fault(UA_STATUSCODE_BADTOOMANYSESSIONS);
    auto s = std::make_unique<UaSession>();
    // The session id is a plain counter and no secret. Requests are matched by the token below,
    // filled with four random 32-bit words, exactly its 16 bytes.
    s->sessionId = NodeId::num(nextSession++, 1);
    s->authToken.otherKind = 4;
    s->authToken.ns = 0;
    s->authToken.text = QByteArray(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(s->authToken.text.data()), 4);
    // The client's wish is kept between 10 seconds and one hour, in milliseconds: 5000 becomes
    // 10000 and 7200000 becomes 3600000. Zero, a negative value or NaN fails the comparison and
    // gives 60000. The reply carries the value in force.
    s->timeoutMs = std::clamp(timeout > 0 ? timeout : 60000.0, 10000.0, 3600000.0);
    s->lastActivityMs = call.now();
    s->createdMs = call.now();
    s->connection = c.id;
    s->peerKey = c.peerKey;
    s->own = c.own;
    call.reply(464);
    w.nodeId(s->sessionId);
    w.nodeId(s->authToken);
    w.f64(s->timeoutMs);
    // Kept in the session, as the client's next activation has to sign it and put it into an
    // encrypted password.
    s->serverNonce = Ua::randomBytes(32);
    w.byteString(s->serverNonce);
    w.byteString(config.serverCertificate.isEmpty() ? QByteArray() : config.serverCertificate);
    endpoints(w);
    w.i32(0);
    QByteArray signature;
    // Signing the client's certificate and nonce shows that the server holds the private key.
    // Without security, or if signing fails, both fields are sent as null so that the reply keeps
    // its layout.
    if (c.secure && Ua::rsaSha256Sign(config.privateKey, clientCertificate + clientNonce, &signature)) {
        w.string(Ua::kRsaSha256Uri);
        w.byteString(signature);
    } else {
        w.nullString();
        w.i32(-1);
    }
    w.u32(config.maxMessageSize);
    // s is empty after the move, so everything the reply needs from the session has to be written
    // before this.
    sessions.push_back(std::move(s));
    call.finish();
}

// Serves the first activation as well as later ones, by which a client changes user or takes its
// session over to another channel. Nothing the client sends is stored in the session until
// signature, identity and access control have all accepted it, so a failed attempt leaves an
// activated session as it was.
void UA_Server::activateSession(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const UaConnection &c = call.connection();
    UaSession *s = call.session();
    r.string();
    const QByteArray clientSignature = r.byteString();
    for (int i = 0, n = r.arrayLength(8); i < n && r.ok(); ++i) {
        r.byteString();
        r.byteString();
    }
    for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
        r.string();
    QByteArray tokenBody;
    const NodeId tokenType = r.extensionObject(&tokenBody);
    r.string();
    r.byteString();
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    // Its first activation comes over the channel it was created on.
    if (!s->activated && s->connection != c.id)
        return call.fault(UA_STATUSCODE_BADSECURECHANNELIDINVALID);
    // The signature covers the nonce last sent for this session. As a new one is set after each
    // success, a signature used once does not fit a second time.
    if (c.secure && !Ua::rsaSha256Verify(c.remoteCertificate, config.serverCertificate + s->serverNonce,
                                         clientSignature))
        return call.fault(UA_STATUSCODE_BADAPPLICATIONSIGNATUREINVALID);
    UA_UserIdentityToken token;
    Reader t(tokenBody);
    // A request without an identity token is treated as anonymous. Its body may then be empty, so
    // a failed read of the policy id is not held against it; whether anonymous users are let in is
    // left to access control.
    if (tokenType.isNull() || tokenType == NodeId::num(321)) {
        token.kind = UA_UserIdentityToken::Anonymous;
        token.policyId = t.string();
    } else if (tokenType == NodeId::num(324)) {
        token.kind = UA_UserIdentityToken::UserName;
        token.policyId = t.string();
        token.userName = t.string();
        const QByteArray secret = t.byteString();
        const QByteArray algorithm = t.string();
        // Passwords are taken only encrypted for this server's key, never in clear.
        if (!t.ok() || config.serverCertificate.isEmpty() || config.accessControl.logins.empty()
            || algorithm != Ua::kRsaOaepUri)
            return call.fault(UA_STATUSCODE_BADIDENTITYTOKENREJECTED);
        QByteArray plain;
        // A secret that cannot be decrypted and one with the wrong length or nonce get the same
        // status, so the client does not learn which step failed.
        if (!Ua::rsaOaepDecrypt(config.privateKey, secret, &plain)
            || !legacySecretPassword(plain, s->serverNonce, &token.password))
            return call.fault(UA_STATUSCODE_BADIDENTITYTOKENINVALID);
    } else {
        return call.fault(UA_STATUSCODE_BADIDENTITYTOKENREJECTED);
    }
    // The callback may fill this in; it reaches the session only if the login is accepted, and is
    // later handed to the close callback.
    void *context = nullptr;
    const UA_StatusCode rc = config.accessControl.activateSession
                                 ? config.accessControl.activateSession(this, &config.accessControl,
                                                                        &s->sessionId, &token, &context)
                                 : UA_STATUSCODE_BADINTERNALERROR;
    if (rc != UA_STATUSCODE_GOOD)
        return call.fault(rc);
    // Remembered because the session may come from another connection. That one is worked out anew
    // only after s->connection has changed, so it loses its mark unless it holds another activated
    // session.
    const int previous = s->connection;
    s->activated = true;
    s->context = context;
    s->connection = c.id;
    noteSessionsOf(previous);
    UaTransport::setHoldsSession(call.connection(), true);
    call.reply(470);
    // Replaces the nonce just used; the client needs this one for its next activation.
    s->serverNonce = Ua::randomBytes(32);
    w.byteString(s->serverNonce);
    w.i32(0);
    w.emptyDiagnostics();
    call.finish();
}

// The flag in the request is read and not used: the session ends in the same way with either
// value.
void UA_Server::closeSession(UaServiceCall &call)
{
    call.request().boolean();
    call.reply(476);
    for (size_t i = 0; i < sessions.size(); ++i)
        if (sessions[i].get() == call.session()) {
            // This destroys the session that call.session() points to, so the loop has to stop
            // here and not compare with it again.
            removeSession(i);
            break;
        }
    call.finish();
}
