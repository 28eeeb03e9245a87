#pragma once

// The OPC UA server layer of the panel: the binary TCP transport, secure channels with the
// None policy, sessions, the standard nodes and the services a client uses (discovery,
// sessions, browse, read, write, subscriptions). Its calls carry the names the service is
// written against.

#include "UaBinary.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <vector>

using UA_StatusCode = uint32_t;
using UA_Boolean = bool;
using UA_UInt16 = uint16_t;
using UA_UInt32 = uint32_t;
using UA_NodeId = Ua::NodeId;
using UA_DataValue = Ua::DataValue;
using UA_Variant = Ua::Variant;
using UA_ByteString = QByteArray;

constexpr UA_StatusCode UA_STATUSCODE_GOOD = 0x00000000;
constexpr UA_StatusCode UA_STATUSCODE_UNCERTAINLASTUSABLEVALUE = 0x40900000;
constexpr UA_StatusCode UA_STATUSCODE_BADINTERNALERROR = 0x80020000;
constexpr UA_StatusCode UA_STATUSCODE_BADOUTOFMEMORY = 0x80030000;
constexpr UA_StatusCode UA_STATUSCODE_BADRESOURCEUNAVAILABLE = 0x80040000;
constexpr UA_StatusCode UA_STATUSCODE_BADCOMMUNICATIONERROR = 0x80050000;
constexpr UA_StatusCode UA_STATUSCODE_BADDECODINGERROR = 0x80070000;
constexpr UA_StatusCode UA_STATUSCODE_BADTIMEOUT = 0x800A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADSERVICEUNSUPPORTED = 0x800B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOTHINGTODO = 0x800F0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTOOMANYOPERATIONS = 0x80100000;
constexpr UA_StatusCode UA_STATUSCODE_BADTOOMANYMONITOREDITEMS = 0x80DB0000;
constexpr UA_StatusCode UA_STATUSCODE_BADMAXAGEINVALID = 0x80700000;
constexpr UA_StatusCode UA_STATUSCODE_BADVIEWIDUNKNOWN = 0x806B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADUSERACCESSDENIED = 0x801F0000;
constexpr UA_StatusCode UA_STATUSCODE_BADIDENTITYTOKENINVALID = 0x80200000;
constexpr UA_StatusCode UA_STATUSCODE_BADIDENTITYTOKENREJECTED = 0x80210000;
constexpr UA_StatusCode UA_STATUSCODE_BADSECURECHANNELIDINVALID = 0x80220000;
constexpr UA_StatusCode UA_STATUSCODE_BADSESSIONIDINVALID = 0x80250000;
constexpr UA_StatusCode UA_STATUSCODE_BADSESSIONNOTACTIVATED = 0x80270000;
constexpr UA_StatusCode UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID = 0x80280000;
constexpr UA_StatusCode UA_STATUSCODE_BADREQUESTHEADERINVALID = 0x802A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTIMESTAMPSTORETURNINVALID = 0x802B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNODEIDINVALID = 0x80330000;
constexpr UA_StatusCode UA_STATUSCODE_BADNODEIDUNKNOWN = 0x80340000;
constexpr UA_StatusCode UA_STATUSCODE_BADATTRIBUTEIDINVALID = 0x80350000;
constexpr UA_StatusCode UA_STATUSCODE_BADINDEXRANGEINVALID = 0x80360000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOTREADABLE = 0x803A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOTWRITABLE = 0x803B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADOUTOFRANGE = 0x803C0000;
constexpr UA_StatusCode UA_STATUSCODE_BADMONITOREDITEMIDINVALID = 0x80420000;
constexpr UA_StatusCode UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED = 0x80440000;
constexpr UA_StatusCode UA_STATUSCODE_BADBROWSEDIRECTIONINVALID = 0x804D0000;
constexpr UA_StatusCode UA_STATUSCODE_BADREFERENCETYPEIDINVALID = 0x804C0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNODEIDEXISTS = 0x805E0000;
constexpr UA_StatusCode UA_STATUSCODE_BADPARENTNODEIDINVALID = 0x805B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOMATCH = 0x806F0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTYPEMISMATCH = 0x80740000;
constexpr UA_StatusCode UA_STATUSCODE_BADTOOMANYSESSIONS = 0x80560000;
constexpr UA_StatusCode UA_STATUSCODE_BADSECURITYPOLICYREJECTED = 0x80550000;
constexpr UA_StatusCode UA_STATUSCODE_BADTCPSERVERTOOBUSY = 0x807D0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTCPMESSAGETYPEINVALID = 0x807E0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTCPMESSAGETOOLARGE = 0x80800000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOSUBSCRIPTION = 0x80790000;
constexpr UA_StatusCode UA_STATUSCODE_BADSEQUENCENUMBERUNKNOWN = 0x807A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADMESSAGENOTAVAILABLE = 0x807B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTOOMANYPUBLISHREQUESTS = 0x80780000;
constexpr UA_StatusCode UA_STATUSCODE_BADCONTINUATIONPOINTINVALID = 0x804A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADNOCONTINUATIONPOINTS = 0x804B0000;
constexpr UA_StatusCode UA_STATUSCODE_BADTOOMANYSUBSCRIPTIONS = 0x80770000;
constexpr UA_StatusCode UA_STATUSCODE_BADSERVERHALTED = 0x800E0000;
constexpr UA_StatusCode UA_STATUSCODE_BADSECURITYCHECKSFAILED = 0x80130000;
constexpr UA_StatusCode UA_STATUSCODE_BADCERTIFICATETIMEINVALID = 0x80140000;
constexpr UA_StatusCode UA_STATUSCODE_BADCERTIFICATEURIINVALID = 0x80170000;
constexpr UA_StatusCode UA_STATUSCODE_BADCERTIFICATEUNTRUSTED = 0x801A0000;
constexpr UA_StatusCode UA_STATUSCODE_BADAPPLICATIONSIGNATUREINVALID = 0x80580000;
constexpr UA_StatusCode UA_STATUSCODE_BADSECURITYMODEREJECTED = 0x80540000;

constexpr uint8_t UA_ACCESSLEVELMASK_READ = 1;
constexpr uint8_t UA_ACCESSLEVELMASK_WRITE = 2;

struct UA_QualifiedName
{
    UA_UInt16 namespaceIndex = 0;
    QByteArray name;
};

struct UA_LocalizedText
{
    QByteArray locale;
    QByteArray text;
};

inline UA_LocalizedText UA_LOCALIZEDTEXT(const QByteArray &locale, const QByteArray &text) { return {locale, text}; }
inline UA_QualifiedName UA_QUALIFIEDNAME(UA_UInt16 ns, const QByteArray &name) { return {ns, name}; }
inline UA_NodeId UA_NODEID_NUMERIC(UA_UInt16 ns, UA_UInt32 id) { return Ua::NodeId::num(id, ns); }
inline UA_NodeId UA_NODEID_STRING(UA_UInt16 ns, const QByteArray &id) { return Ua::NodeId::str(id, ns); }
inline UA_NodeId UA_NODEID_NULL() { return {}; }

struct UA_ObjectAttributes
{
    UA_LocalizedText displayName;
    UA_LocalizedText description;
};

struct UA_VariableAttributes
{
    UA_LocalizedText displayName;
    UA_LocalizedText description;
    UA_NodeId dataType = UA_NODEID_NUMERIC(0, 24);
    int32_t valueRank = -1;
    uint8_t accessLevel = UA_ACCESSLEVELMASK_READ;
    uint8_t userAccessLevel = UA_ACCESSLEVELMASK_READ;
    double minimumSamplingInterval = 0.0;
};

struct UA_Server;
struct UA_NumericRange;

struct UA_DataSource
{
    UA_StatusCode (*read)(UA_Server *server, const UA_NodeId *sessionId, void *sessionContext,
                          const UA_NodeId *nodeId, void *nodeContext, UA_Boolean includeSourceTimeStamp,
                          const UA_NumericRange *range, UA_DataValue *value) = nullptr;
    UA_StatusCode (*write)(UA_Server *server, const UA_NodeId *sessionId, void *sessionContext,
                           const UA_NodeId *nodeId, void *nodeContext, const UA_NumericRange *range,
                           const UA_DataValue *value) = nullptr;
};

struct UA_UsernamePasswordLogin
{
    QByteArray username;
    QByteArray password;
};

// The identity a client presents when it activates a session.
struct UA_UserIdentityToken
{
    enum Kind { Anonymous, UserName, Other } kind = Anonymous;
    QByteArray policyId;
    QByteArray userName;
    QByteArray password; // in the clear once the layer has decrypted it
};

using UA_UsernamePasswordLoginCallback = UA_StatusCode (*)(const QByteArray *userName, const QByteArray *password,
                                                          size_t loginSize, const UA_UsernamePasswordLogin *loginList,
                                                          void **sessionContext, void *loginContext);

struct UA_AccessControl
{
    UA_StatusCode (*activateSession)(UA_Server *server, UA_AccessControl *ac, const UA_NodeId *sessionId,
                                     const UA_UserIdentityToken *token, void **sessionContext) = nullptr;
    void (*closeSession)(UA_Server *server, UA_AccessControl *ac, const UA_NodeId *sessionId,
                         void *sessionContext) = nullptr;
    bool allowAnonymous = true;
    std::vector<UA_UsernamePasswordLogin> logins;
    UA_UsernamePasswordLoginCallback loginCallback = nullptr;
    void *loginContext = nullptr;
};

struct UA_DurationRange
{
    double min = 0.0;
    double max = 0.0;
};

struct UA_ApplicationDescription
{
    QByteArray applicationUri;
    UA_LocalizedText applicationName;
    QByteArray productUri;
};

// One endpoint the server offers; the policy is the full URI of the standard.
struct UA_EndpointDescription
{
    QByteArray securityPolicyUri;
    uint32_t securityMode = 1; // 1 None, 2 Sign, 3 SignAndEncrypt
};

// How client certificates are judged; the default accepts those of the trust list within
// their validity period, made for the application the client names.
struct UA_CertificateVerification
{
    UA_StatusCode (*verifyCertificate)(void *context, const UA_ByteString *certificate) = nullptr;
    UA_StatusCode (*verifyApplicationURI)(void *context, const UA_ByteString *certificate,
                                          const QByteArray *applicationUri) = nullptr;
    void *context = nullptr;
};

struct UA_ServerConfig
{
    QByteArray listenHost = "127.0.0.1";
    UA_UInt16 port = 4840;
    bool configured = false;
    uint32_t maxSessions = 100;
    // A connection has this long to finish its Hello, and this long from its accept (or from the end
    // of the last activated session it held) to activate one; a session this long from its creation
    // to be activated. At most this many connections may be open without an activated session: the
    // next closes one whose handshake came least far, of the address that holds the most (else that
    // opened by far the most lately), its oldest.
    uint32_t helloTimeoutMs = 10000;
    uint32_t activationTimeoutMs = 10000;
    uint32_t maxConnectionsWithoutSession = 20;
    // When all sessions are taken, a new one takes the place of an unactivated one older than the
    // grace, or of an activated one not heard from in the idle time.
    uint32_t activationGraceMs = 2000;
    uint32_t idleSessionGivesWayMs = 60000;
    UA_DurationRange publishingIntervalLimits{100.0, 3600.0 * 1000.0};
    UA_DurationRange samplingIntervalLimits{50.0, 24.0 * 3600.0 * 1000.0};
    uint32_t maxMessageSize = 16 * 1024 * 1024;
    uint32_t maxSubscriptionsPerSession = 20;
    uint32_t maxMonitoredItemsPerSubscription = 1000;
    UA_ApplicationDescription applicationDescription;
    UA_AccessControl accessControl;
    QList<UA_EndpointDescription> endpoints;
    QByteArray serverCertificate;
    QByteArray privateKey;
    QList<QByteArray> trustList;
    UA_CertificateVerification certificateVerification;
};

UA_Server *UA_Server_new();
void UA_Server_delete(UA_Server *server);
UA_ServerConfig *UA_Server_getConfig(UA_Server *server);
// The None policy alone, on the port; zero buffer sizes take the defaults.
UA_StatusCode UA_ServerConfig_setMinimalCustomBuffer(UA_ServerConfig *config, UA_UInt16 port,
                                                     const UA_ByteString *certificate, UA_UInt32 sendBufferSize,
                                                     UA_UInt32 recvBufferSize);
// None and Basic256Sha256 (Sign, SignAndEncrypt) with the server's certificate and key, client
// certificates checked against the trust list. Issuer and revocation lists are not used.
UA_StatusCode UA_ServerConfig_setDefaultWithSecurityPolicies(UA_ServerConfig *config, UA_UInt16 port,
                                                             const UA_ByteString *certificate,
                                                             const UA_ByteString *privateKey,
                                                             const UA_ByteString *trustList, size_t trustListSize,
                                                             const UA_ByteString *issuerList, size_t issuerListSize,
                                                             const UA_ByteString *revocationList,
                                                             size_t revocationListSize);
// A self-signed certificate and its RSA key, both DER: subject entries "CN=…", alternative
// names "DNS:…", "URI:…" or "IP:…".
UA_StatusCode UA_CreateCertificate(const QList<QByteArray> &subject, const QList<QByteArray> &subjectAltName,
                                   size_t keySizeBits, UA_ByteString *outPrivateKey, UA_ByteString *outCertificate);
UA_StatusCode UA_AccessControl_defaultWithLoginCallback(UA_ServerConfig *config, UA_Boolean allowAnonymous,
                                                        const void *verifyX509, const QByteArray *userTokenPolicyUri,
                                                        size_t loginSize, const UA_UsernamePasswordLogin *loginList,
                                                        UA_UsernamePasswordLoginCallback loginCallback,
                                                        void *loginContext);
UA_UInt16 UA_Server_addNamespace(UA_Server *server, const char *uri);
UA_StatusCode UA_Server_addObjectNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                      const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                      const UA_QualifiedName &browseName, const UA_NodeId &typeDefinition,
                                      const UA_ObjectAttributes &attr, void *nodeContext, UA_NodeId *outNewNodeId);
UA_StatusCode UA_Server_addDataSourceVariableNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                                  const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                                  const UA_QualifiedName &browseName,
                                                  const UA_NodeId &typeDefinition, const UA_VariableAttributes &attr,
                                                  const UA_DataSource &dataSource, void *nodeContext,
                                                  UA_NodeId *outNewNodeId);
UA_StatusCode UA_Server_run_startup(UA_Server *server);
// One pass over the sockets and timers; with waitInternal it waits at most that many ms for
// traffic first. Returns the ms until the next timer.
UA_UInt16 UA_Server_run_iterate(UA_Server *server, UA_Boolean waitInternal, int waitMs = 0);
UA_StatusCode UA_Server_run_shutdown(UA_Server *server);
// The port the server listens on once started (the configured one, or the one the system gave for 0).
UA_UInt16 UA_Server_listenPort(UA_Server *server);
// The address of the client whose channel holds the session, empty when no channel does.
QByteArray UA_Server_sessionPeerAddress(UA_Server *server, const UA_NodeId *sessionId);

// Process one received chunk buffer as a connection would, for the decoder's fuzz target: the
// bytes the server would send back.
QByteArray UA_Server_processBytesForTest(UA_Server *server, const QByteArray &bytes);
// The same over a connection that lives across calls, for a fuzz target that first opens a
// channel and a session with what the server answered: each feed gives what it sent back.
// Closing it ends its sessions.
struct UA_TestConnection;
UA_TestConnection *UA_Server_openTestConnection(UA_Server *server);
QByteArray UA_Server_feedTestConnection(UA_Server *server, UA_TestConnection *connection, const QByteArray &bytes);
void UA_Server_closeTestConnection(UA_Server *server, UA_TestConnection *connection);
