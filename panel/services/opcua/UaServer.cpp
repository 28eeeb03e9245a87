#include "UaServer.h"

#include "UaCrypto.h"
#include "UaSecureChannel.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using Ua::NodeId;
using Ua::Reader;
using Ua::Variant;
using Ua::Writer;

namespace {

const QByteArray kPolicyNone = "http://opcfoundation.org/UA/SecurityPolicy#None";
const QByteArray kTransportProfile = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";
constexpr uint32_t kOurBufferSize = 65536;
constexpr int kMaxPublishQueue = 10;
// Sent notifications kept for Republish until the client acknowledges them.
constexpr size_t kMaxRetransmissionQueue = 64;
constexpr int kMaxContinuationPoints = 16;

enum NodeClass : uint32_t { ClassObject = 1, ClassVariable = 2, ClassObjectType = 8, ClassVariableType = 16,
                            ClassReferenceType = 32, ClassDataType = 64 };

int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QByteArray keyOf(const NodeId &id)
{
    Writer w;
    w.nodeId(id);
    return w.data;
}

struct Ref
{
    NodeId type;
    bool forward = true;
    NodeId target;
};

struct Node
{
    NodeId id;
    uint32_t nodeClass = ClassObject;
    UA_QualifiedName browseName;
    UA_LocalizedText displayName;
    UA_LocalizedText description;
    std::vector<Ref> refs;
    NodeId dataType;
    int32_t valueRank = -1;
    uint8_t accessLevel = UA_ACCESSLEVELMASK_READ;
    uint8_t userAccessLevel = UA_ACCESSLEVELMASK_READ;
    double minSampling = 0.0;
    UA_DataSource dataSource;
    void *context = nullptr;
    std::function<Variant()> value; // the server's own variables
    bool isAbstract = false;
};

struct MonitoredItem
{
    uint32_t id = 0;
    uint32_t clientHandle = 0;
    NodeId node;
    uint32_t attribute = 13;
    double samplingMs = 0.0;
    int64_t nextSampleMs = 0;
    uint32_t mode = 2; // reporting
    bool hasLast = false;
    QByteArray last;
    bool pending = false;
    UA_DataValue value;
};

struct Subscription
{
    uint32_t id = 0;
    double publishingMs = 0.0;
    uint32_t lifetimeCount = 0;
    uint32_t keepAliveCount = 0;
    bool publishing = true;
    int64_t nextPublishMs = 0;
    uint32_t nextSequence = 1;
    uint32_t idleIntervals = 0;
    bool sentFirst = false;
    // When the client last had a Publish request with the server or called the
    // subscription; lifetimeCount publishing intervals without one end it.
    int64_t lastServicedMs = 0;
    std::vector<MonitoredItem> items;
    // Encoded notification messages by sequence number, oldest first.
    std::deque<std::pair<uint32_t, QByteArray>> retransmission;
};

struct PendingPublish
{
    int connection = -1;
    uint32_t requestId = 0;
    uint32_t requestHandle = 0;
    std::vector<uint32_t> ackResults;
};

struct Session
{
    NodeId sessionId;
    NodeId authToken;
    bool activated = false;
    void *context = nullptr;
    QByteArray serverNonce;
    double timeoutMs = 60000.0;
    int64_t lastActivityMs = 0;
    std::vector<Subscription> subscriptions;
    std::deque<PendingPublish> publishes;
    std::map<QByteArray, std::vector<QByteArray>> continuations; // encoded references still to send
};

struct Connection
{
    int fd = -1;
    int id = 0;
    QByteArray in;
    bool hello = false;
    bool closing = false;
    uint32_t channelId = 0;
    uint32_t tokenId = 0;
    uint32_t sendSequence = 1;
    uint32_t chunkSize = 8192;
    QByteArray partial;
    QByteArray out; // for the fuzz entry: what would have been sent
    bool captureOnly = false;
    // Basic256Sha256: the client's certificate and the keys of both directions.
    bool secure = false;
    uint32_t mode = 1;
    QByteArray remoteCertificate;
    Ua::ChannelKeys clientKeys;
    Ua::ChannelKeys serverKeys;
    Ua::ChannelKeys previousClientKeys;
    uint32_t previousToken = 0;
    // What is sent is secured with the older token until the client uses the renewed one.
    Ua::ChannelKeys sendKeys;
    uint32_t sendToken = 0;
};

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

void defaultCloseSession(UA_Server *, UA_AccessControl *, const UA_NodeId *, void *) {}

UA_StatusCode trustListVerify(void *context, const UA_ByteString *certificate)
{
    const auto *config = static_cast<const UA_ServerConfig *>(context);
    if (!config || !certificate || certificate->isEmpty())
        return UA_STATUSCODE_BADCERTIFICATEUNTRUSTED;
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

struct UA_Server
{
    UA_ServerConfig config;
    std::vector<Node> nodes;
    QHash<QByteArray, int> index;
    QList<QByteArray> namespaces{"http://opcfoundation.org/UA/"};
    int listenFd = -1;
    uint16_t boundPort = 0;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<std::unique_ptr<Session>> sessions;
    int nextConnection = 1;
    uint32_t nextChannel = 1;
    uint32_t nextSession = 1;
    uint32_t nextSubscription = 1;
    uint32_t nextItem = 1;
    uint32_t nextNodeNumber = 50000;
    bool running = false;
    int64_t startTime = 0;

    Node *find(const NodeId &id)
    {
        const auto it = index.constFind(keyOf(id));
        return it == index.constEnd() ? nullptr : &nodes[size_t(it.value())];
    }
    Node &add(Node node)
    {
        index.insert(keyOf(node.id), int(nodes.size()));
        nodes.push_back(std::move(node));
        return nodes.back();
    }
    void link(const NodeId &from, const NodeId &type, const NodeId &to)
    {
        if (Node *a = find(from))
            a->refs.push_back({type, true, to});
        if (Node *b = find(to))
            b->refs.push_back({type, false, from});
    }
    Connection *connection(int id)
    {
        for (auto &c : connections)
            if (c->id == id)
                return c.get();
        return nullptr;
    }

    void buildStandardNodes();
    QByteArray endpointUrl() const
    {
        return "opc.tcp://" + config.listenHost + ":" + QByteArray::number(boundPort ? boundPort : config.port);
    }

    // Transport
    void acceptClients();
    void readClient(Connection &c);
    void processInput(Connection &c);
    void handleChunk(Connection &c, const QByteArray &chunk);
    void sendRaw(Connection &c, const QByteArray &bytes);
    void sendError(Connection &c, UA_StatusCode code, const QByteArray &reason);
    void sendMessage(Connection &c, uint32_t requestId, const QByteArray &body);
    void handleOpen(Connection &c, Reader &r, uint32_t channel, bool secure);
    bool noneOffered() const
    {
        for (const UA_EndpointDescription &e : config.endpoints)
            if (e.securityMode == 1)
                return true;
        return false;
    }
    void handleRequest(Connection &c, uint32_t requestId, const QByteArray &body);

    // Services
    void responseHeader(Writer &w, uint32_t handle, UA_StatusCode result) const;
    QByteArray fault(uint32_t handle, UA_StatusCode code) const;
    void applicationDescription(Writer &w) const;
    void endpoints(Writer &w) const;
    Session *sessionOf(const NodeId &token);
    void closeSession(size_t index);
    UA_DataValue readAttribute(Session *s, const NodeId &id, uint32_t attribute, uint32_t timestamps);
    UA_StatusCode writeAttribute(Session *s, const NodeId &id, uint32_t attribute, const UA_DataValue &value);
    bool isSubtype(const NodeId &type, const NodeId &of) const;
    void referenceDescription(Writer &w, const Ref &ref);
    void browseOne(Session &s, Reader &r, uint32_t maxRefs, Writer &w);
    void writeBrowseResult(Session &s, Writer &w, std::vector<QByteArray> refs, uint32_t maxRefs);
    void publishStep(Session &s, int64_t now);
    static void expireSubscriptions(Session &s, int64_t now);
    bool sendPublish(Session &s, Subscription &sub, bool keepAlive);
    void sample(Session &s, Subscription &sub, int64_t now);
    void checkTimeouts(int64_t now);
};

// ---- standard nodes ----

void UA_Server::buildStandardNodes()
{
    auto object = [this](uint32_t id, const char *name, uint32_t nodeClass = ClassObject) {
        Node n;
        n.id = NodeId::num(id);
        n.nodeClass = nodeClass;
        n.browseName = {0, name};
        n.displayName = {"", name};
        add(n);
    };
    auto variable = [this](uint32_t id, const char *name, uint32_t dataType, int32_t rank,
                           std::function<Variant()> value) {
        Node n;
        n.id = NodeId::num(id);
        n.nodeClass = ClassVariable;
        n.browseName = {0, name};
        n.displayName = {"", name};
        n.dataType = NodeId::num(dataType);
        n.valueRank = rank;
        n.value = std::move(value);
        n.minSampling = 1000.0;
        add(n);
    };
    const NodeId organizes = NodeId::num(35), hasComponent = NodeId::num(47), hasProperty = NodeId::num(46),
                 hasType = NodeId::num(40), hasSubtype = NodeId::num(45);
    object(84, "Root");
    object(85, "Objects");
    object(86, "Types");
    object(87, "Views");
    object(61, "FolderType", ClassObjectType);
    object(58, "BaseObjectType", ClassObjectType);
    object(2004, "ServerType", ClassObjectType);
    object(62, "BaseVariableType", ClassVariableType);
    object(63, "BaseDataVariableType", ClassVariableType);
    object(68, "PropertyType", ClassVariableType);
    object(2138, "ServerStatusType", ClassVariableType);
    const std::pair<uint32_t, const char *> referenceTypes[] = {
        {31, "References"}, {32, "NonHierarchicalReferences"}, {33, "HierarchicalReferences"}, {34, "HasChild"},
        {35, "Organizes"}, {40, "HasTypeDefinition"}, {44, "Aggregates"}, {45, "HasSubtype"},
        {46, "HasProperty"}, {47, "HasComponent"}};
    for (const auto &rt : referenceTypes)
        object(rt.first, rt.second, ClassReferenceType);
    find(NodeId::num(31))->isAbstract = true;
    const std::pair<uint32_t, uint32_t> subtypes[] = {{31, 32}, {31, 33}, {33, 34}, {33, 35}, {32, 40},
                                                      {34, 44}, {34, 45}, {44, 46}, {44, 47}};
    for (const auto &st : subtypes)
        link(NodeId::num(st.first), hasSubtype, NodeId::num(st.second));
    link(NodeId::num(58), hasSubtype, NodeId::num(61));
    link(NodeId::num(58), hasSubtype, NodeId::num(2004));
    link(NodeId::num(62), hasSubtype, NodeId::num(63));
    link(NodeId::num(62), hasSubtype, NodeId::num(68));
    link(NodeId::num(63), hasSubtype, NodeId::num(2138));
    for (uint32_t id : {85u, 86u, 87u})
        link(NodeId::num(84), organizes, NodeId::num(id));
    for (uint32_t id : {84u, 85u, 86u, 87u})
        link(NodeId::num(id), hasType, NodeId::num(61));

    object(2253, "Server");
    link(NodeId::num(85), organizes, NodeId::num(2253));
    link(NodeId::num(2253), hasType, NodeId::num(2004));
    variable(2254, "ServerArray", 12, 1, [this] {
        Variant v = Variant::scalar(Ua::String);
        v.isArray = true;
        v.strings = {config.applicationDescription.applicationUri};
        return v;
    });
    variable(2255, "NamespaceArray", 12, 1, [this] {
        Variant v = Variant::scalar(Ua::String);
        v.isArray = true;
        v.strings = namespaces;
        return v;
    });
    auto dateTime = [](int64_t t) {
        Variant v = Variant::scalar(Ua::DateTime);
        v.i = t;
        return v;
    };
    variable(2256, "ServerStatus", 862, -1, [this] {
        Writer body;
        body.i64(startTime);
        body.i64(Ua::nowDateTime());
        body.u32(0);
        body.string(config.applicationDescription.productUri);
        body.string("Quorvantis");
        body.string(config.applicationDescription.applicationName.text);
        body.string("1.0");
        body.string("1");
        body.i64(startTime);
        body.u32(0);
        body.localizedText("", QByteArray());
        Writer ext;
        ext.extensionObject(864, body.data);
        Variant v = Variant::scalar(Ua::ExtensionObject);
        v.encoded = ext.data;
        return v;
    });
    variable(2257, "StartTime", 294, -1, [this, dateTime] { return dateTime(startTime); });
    variable(2258, "CurrentTime", 294, -1, [dateTime] { return dateTime(Ua::nowDateTime()); });
    variable(2259, "State", 852, -1, [] {
        Variant v = Variant::scalar(Ua::Int32);
        v.i = 0;
        return v;
    });
    link(NodeId::num(2253), hasProperty, NodeId::num(2254));
    link(NodeId::num(2253), hasProperty, NodeId::num(2255));
    link(NodeId::num(2253), hasComponent, NodeId::num(2256));
    link(NodeId::num(2254), hasType, NodeId::num(68));
    link(NodeId::num(2255), hasType, NodeId::num(68));
    link(NodeId::num(2256), hasType, NodeId::num(2138));
    for (uint32_t id : {2257u, 2258u, 2259u}) {
        link(NodeId::num(2256), hasComponent, NodeId::num(id));
        link(NodeId::num(id), hasType, NodeId::num(63));
    }
}

// ---- public calls ----

UA_Server *UA_Server_new()
{
    auto *server = new UA_Server;
    server->config.accessControl.activateSession = defaultActivateSession;
    server->config.accessControl.closeSession = defaultCloseSession;
    server->buildStandardNodes();
    return server;
}

void UA_Server_delete(UA_Server *server)
{
    if (!server)
        return;
    UA_Server_run_shutdown(server);
    delete server;
}

UA_ServerConfig *UA_Server_getConfig(UA_Server *server)
{
    return server ? &server->config : nullptr;
}

UA_StatusCode UA_ServerConfig_setMinimalCustomBuffer(UA_ServerConfig *config, UA_UInt16 port,
                                                     const UA_ByteString *, UA_UInt32, UA_UInt32)
{
    if (!config)
        return UA_STATUSCODE_BADINTERNALERROR;
    config->port = port;
    config->endpoints = {UA_EndpointDescription{kPolicyNone, 1}};
    config->configured = true;
    return UA_STATUSCODE_GOOD;
}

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
    config->certificateVerification.context = config;
    config->endpoints = {UA_EndpointDescription{kPolicyNone, 1},
                         UA_EndpointDescription{Ua::kPolicyBasic256Sha256, 2},
                         UA_EndpointDescription{Ua::kPolicyBasic256Sha256, 3}};
    config->configured = true;
    return UA_STATUSCODE_GOOD;
}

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

UA_UInt16 UA_Server_addNamespace(UA_Server *server, const char *uri)
{
    const QByteArray text(uri ? uri : "");
    const int existing = server->namespaces.indexOf(text);
    if (existing >= 0)
        return UA_UInt16(existing);
    server->namespaces.append(text);
    return UA_UInt16(server->namespaces.size() - 1);
}

namespace {

UA_StatusCode addNode(UA_Server *server, Node node, const UA_NodeId &requested, const UA_NodeId &parent,
                      const UA_NodeId &referenceType, const UA_NodeId &typeDefinition, UA_NodeId *out)
{
    if (!server->find(parent))
        return UA_STATUSCODE_BADPARENTNODEIDINVALID;
    if (!server->find(referenceType))
        return UA_STATUSCODE_BADREFERENCETYPEIDINVALID;
    if (requested.isNull() || (!requested.isString && requested.numeric == 0)) {
        const uint16_t ns = node.browseName.namespaceIndex ? node.browseName.namespaceIndex : 1;
        do
            node.id = NodeId::num(server->nextNodeNumber++, ns);
        while (server->find(node.id));
    } else {
        if (server->find(requested))
            return UA_STATUSCODE_BADNODEIDEXISTS;
        node.id = requested;
    }
    const NodeId id = node.id;
    server->add(std::move(node));
    server->link(parent, referenceType, id);
    if (server->find(typeDefinition))
        server->link(id, NodeId::num(40), typeDefinition);
    if (out)
        *out = id;
    return UA_STATUSCODE_GOOD;
}

} // namespace

UA_StatusCode UA_Server_addObjectNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                      const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                      const UA_QualifiedName &browseName, const UA_NodeId &typeDefinition,
                                      const UA_ObjectAttributes &attr, void *nodeContext, UA_NodeId *outNewNodeId)
{
    Node n;
    n.nodeClass = ClassObject;
    n.browseName = browseName;
    n.displayName = attr.displayName;
    n.description = attr.description;
    n.context = nodeContext;
    return addNode(server, std::move(n), requestedNewNodeId, parentNodeId, referenceTypeId, typeDefinition,
                   outNewNodeId);
}

UA_StatusCode UA_Server_addDataSourceVariableNode(UA_Server *server, const UA_NodeId &requestedNewNodeId,
                                                  const UA_NodeId &parentNodeId, const UA_NodeId &referenceTypeId,
                                                  const UA_QualifiedName &browseName,
                                                  const UA_NodeId &typeDefinition, const UA_VariableAttributes &attr,
                                                  const UA_DataSource &dataSource, void *nodeContext,
                                                  UA_NodeId *outNewNodeId)
{
    Node n;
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
    return addNode(server, std::move(n), requestedNewNodeId, parentNodeId, referenceTypeId, typeDefinition,
                   outNewNodeId);
}

UA_StatusCode UA_Server_run_startup(UA_Server *server)
{
    if (!server || !server->config.configured || server->running)
        return UA_STATUSCODE_BADINTERNALERROR;
    UA_Server_addNamespace(server, server->config.applicationDescription.applicationUri.constData());
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return UA_STATUSCODE_BADRESOURCEUNAVAILABLE;
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server->config.port);
    if (::inet_pton(AF_INET, server->config.listenHost.constData(), &address.sin_addr) != 1
        || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return UA_STATUSCODE_BADRESOURCEUNAVAILABLE;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    server->boundPort = ntohs(address.sin_port);
    server->listenFd = fd;
    server->running = true;
    server->startTime = Ua::nowDateTime();
    return UA_STATUSCODE_GOOD;
}

UA_UInt16 UA_Server_listenPort(UA_Server *server)
{
    return server ? server->boundPort : 0;
}

UA_StatusCode UA_Server_run_shutdown(UA_Server *server)
{
    if (!server)
        return UA_STATUSCODE_BADINTERNALERROR;
    while (!server->sessions.empty())
        server->closeSession(server->sessions.size() - 1);
    for (auto &c : server->connections)
        if (c->fd >= 0)
            ::close(c->fd);
    server->connections.clear();
    if (server->listenFd >= 0)
        ::close(server->listenFd);
    server->listenFd = -1;
    server->running = false;
    return UA_STATUSCODE_GOOD;
}

UA_UInt16 UA_Server_run_iterate(UA_Server *server, UA_Boolean waitInternal, int waitMs)
{
    if (!server || !server->running)
        return 0;
    std::vector<pollfd> fds;
    fds.push_back({server->listenFd, POLLIN, 0});
    for (auto &c : server->connections)
        fds.push_back({c->fd, POLLIN, 0});
    ::poll(fds.data(), nfds_t(fds.size()), waitInternal ? std::max(0, waitMs) : 0);
    if (fds[0].revents & POLLIN)
        server->acceptClients();
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        for (auto &c : server->connections)
            if (c->fd == fds[i].fd)
                server->readClient(*c);
    }
    const int64_t now = nowMs();
    for (auto &s : server->sessions)
        server->publishStep(*s, now);
    server->checkTimeouts(now);
    // Closed connections leave; their sessions stay until they time out.
    for (size_t i = server->connections.size(); i-- > 0;) {
        Connection &c = *server->connections[i];
        if (!c.closing)
            continue;
        for (auto &s : server->sessions)
            s->publishes.erase(std::remove_if(s->publishes.begin(), s->publishes.end(),
                                              [&](const PendingPublish &p) { return p.connection == c.id; }),
                               s->publishes.end());
        ::close(c.fd);
        server->connections.erase(server->connections.begin() + long(i));
    }
    return 20;
}

QByteArray UA_Server_processBytesForTest(UA_Server *server, const QByteArray &bytes)
{
    Connection c;
    c.id = -1;
    c.captureOnly = true;
    c.in = bytes;
    server->processInput(c);
    // Nothing of one input stays for the next.
    while (!server->sessions.empty())
        server->closeSession(server->sessions.size() - 1);
    return c.out;
}

// ---- transport ----

void UA_Server::acceptClients()
{
    for (;;) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto c = std::make_unique<Connection>();
        c->fd = fd;
        c->id = nextConnection++;
        connections.push_back(std::move(c));
    }
}

void UA_Server::readClient(Connection &c)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            c.in.append(buffer, int(n));
            if (c.in.size() > int(config.maxMessageSize) + 65536) {
                sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "message too large");
                return;
            }
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            c.closing = true;
        break;
    }
    processInput(c);
}

void UA_Server::processInput(Connection &c)
{
    while (!c.closing && c.in.size() >= 8) {
        Reader header(c.in);
        header.skip(4);
        const uint32_t size = header.u32();
        if (size < 8 || size > std::max(c.chunkSize, kOurBufferSize)) {
            sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "chunk size out of range");
            return;
        }
        if (uint32_t(c.in.size()) < size)
            return;
        const QByteArray chunk = c.in.left(int(size));
        c.in.remove(0, int(size));
        handleChunk(c, chunk);
    }
}

void UA_Server::sendRaw(Connection &c, const QByteArray &bytes)
{
    if (c.captureOnly) {
        c.out.append(bytes);
        return;
    }
    int sent = 0;
    while (sent < bytes.size() && !c.closing) {
        const ssize_t n = ::send(c.fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += int(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{c.fd, POLLOUT, 0};
            if (::poll(&p, 1, 2000) > 0)
                continue;
        } else if (n < 0 && errno == EINTR) {
            continue;
        }
        c.closing = true;
    }
}

void UA_Server::sendError(Connection &c, UA_StatusCode code, const QByteArray &reason)
{
    Writer w;
    w.raw("ERRF");
    w.u32(0);
    w.u32(code);
    w.string(reason);
    w.patchU32(4, uint32_t(w.data.size()));
    sendRaw(c, w.data);
    c.closing = true;
}

void UA_Server::sendMessage(Connection &c, uint32_t requestId, const QByteArray &body)
{
    const int room = c.secure ? Ua::symmetricBodyRoom(int(c.chunkSize), int(c.mode)) : int(c.chunkSize) - 24;
    int offset = 0;
    do {
        const int part = std::min(room, body.size() - offset);
        const bool last = offset + part >= body.size();
        Writer header;
        header.raw(last ? "MSGF" : "MSGC");
        header.u32(0);
        header.u32(c.channelId);
        header.u32(c.secure ? c.sendToken : c.tokenId);
        Writer plain;
        plain.u32(c.sendSequence++);
        plain.u32(requestId);
        plain.raw(body.mid(offset, part));
        if (c.secure) {
            sendRaw(c, Ua::sealSymmetric(header.data, plain.data, int(c.mode), c.sendKeys));
        } else {
            header.raw(plain.data);
            header.patchU32(4, uint32_t(header.data.size()));
            sendRaw(c, header.data);
        }
        offset += part;
    } while (offset < body.size());
}

void UA_Server::handleChunk(Connection &c, const QByteArray &chunk)
{
    const QByteArray type = chunk.left(3);
    const char final = chunk[3];
    Reader r(chunk, 8);
    if (type == "HEL") {
        const uint32_t version = r.u32();
        const uint32_t receiveBuffer = r.u32();
        r.u32(); // the client's send buffer
        r.u32(); // its largest message
        r.u32(); // its chunk count
        r.string();
        Q_UNUSED(version);
        if (!r.ok() || c.hello || final != 'F' || receiveBuffer < 8192) {
            sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad hello");
            return;
        }
        c.hello = true;
        c.chunkSize = std::min(receiveBuffer, kOurBufferSize);
        Writer w;
        w.raw("ACKF");
        w.u32(0);
        w.u32(0);
        w.u32(kOurBufferSize);
        w.u32(c.chunkSize);
        w.u32(config.maxMessageSize);
        w.u32(0);
        w.patchU32(4, uint32_t(w.data.size()));
        sendRaw(c, w.data);
        return;
    }
    if (!c.hello) {
        sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "hello expected");
        return;
    }
    if (type == "OPN") {
        if (final != 'F') {
            sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "bad chunk type");
            return;
        }
        const uint32_t channel = r.u32();
        const QByteArray policy = r.string();
        const QByteArray senderCertificate = r.byteString();
        const QByteArray thumbprint = r.byteString();
        if (!r.ok()) {
            sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad open request");
            return;
        }
        if (policy == kPolicyNone) {
            Reader plain(chunk, r.position());
            handleOpen(c, plain, channel, false);
            return;
        }
        bool offered = false;
        for (const UA_EndpointDescription &e : config.endpoints)
            offered = offered || e.securityPolicyUri == policy;
        if (policy != Ua::kPolicyBasic256Sha256 || !offered || config.serverCertificate.isEmpty()) {
            sendError(c, UA_STATUSCODE_BADSECURITYPOLICYREJECTED, "security policy not offered");
            return;
        }
        if (!Ua::constantTimeEqual(thumbprint, Ua::sha1(config.serverCertificate))) {
            sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "not this server's certificate");
            return;
        }
        const UA_CertificateVerification &verify = config.certificateVerification;
        if (!verify.verifyCertificate
            || verify.verifyCertificate(verify.context, &senderCertificate) != UA_STATUSCODE_GOOD) {
            sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "client certificate not trusted");
            return;
        }
        if (c.channelId != 0 && (!c.secure || c.remoteCertificate != senderCertificate)) {
            sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "renew with another certificate");
            return;
        }
        QByteArray plain;
        if (!Ua::openAsymmetric(chunk, r.position(), config.privateKey, senderCertificate, &plain)) {
            sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "open request not decrypted or signed");
            return;
        }
        c.remoteCertificate = senderCertificate;
        Reader plainReader(plain);
        handleOpen(c, plainReader, channel, true);
        return;
    }
    if (type == "MSG" || type == "CLO") {
        const uint32_t channel = r.u32();
        const uint32_t token = r.u32();
        if (!r.ok() || c.channelId == 0 || channel != c.channelId) {
            sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "unknown secure channel");
            return;
        }
        QByteArray plain;
        if (c.secure) {
            const Ua::ChannelKeys *keys = token == c.tokenId ? &c.clientKeys
                                          : (c.previousToken != 0 && token == c.previousToken) ? &c.previousClientKeys
                                                                                                : nullptr;
            if (!keys || !Ua::openSymmetric(chunk, int(c.mode), *keys, &plain)) {
                sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "message not signed or decrypted");
                return;
            }
            if (token == c.tokenId) {
                c.sendKeys = c.serverKeys;
                c.sendToken = c.tokenId;
            }
        } else {
            if (token != c.tokenId && token != c.previousToken) {
                sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "unknown security token");
                return;
            }
            plain = chunk.mid(16);
        }
        Reader sequence(plain);
        sequence.u32(); // sequence number
        const uint32_t requestId = sequence.u32();
        if (!sequence.ok()) {
            sendError(c, UA_STATUSCODE_BADDECODINGERROR, "no sequence header");
            return;
        }
        if (type == "CLO") {
            c.closing = true;
            return;
        }
        const QByteArray body = plain.mid(8);
        if (final == 'A') {
            c.partial.clear();
            return;
        }
        if (uint32_t(c.partial.size() + body.size()) > config.maxMessageSize) {
            sendError(c, UA_STATUSCODE_BADTCPMESSAGETOOLARGE, "message too large");
            return;
        }
        c.partial.append(body);
        if (final == 'C')
            return;
        if (final != 'F') {
            sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "bad chunk type");
            return;
        }
        const QByteArray message = c.partial;
        c.partial.clear();
        handleRequest(c, requestId, message);
        return;
    }
    sendError(c, UA_STATUSCODE_BADTCPMESSAGETYPEINVALID, "unknown message type");
}

namespace {

void emptyBrowseResult(Writer &w, UA_StatusCode code)
{
    w.u32(code);
    w.byteString(QByteArray());
    w.i32(0);
}

struct RequestHeader
{
    NodeId authToken;
    uint32_t handle = 0;
};

RequestHeader readRequestHeader(Reader &r)
{
    RequestHeader h;
    h.authToken = r.nodeId();
    r.i64();
    h.handle = r.u32();
    r.u32();
    r.string();
    r.u32();
    r.extensionObject(nullptr);
    return h;
}

} // namespace

void UA_Server::handleOpen(Connection &c, Reader &r, uint32_t channel, bool secure)
{
    r.u32(); // sequence number
    const uint32_t requestId = r.u32();
    const NodeId type = r.nodeId();
    const RequestHeader header = readRequestHeader(r);
    r.u32(); // client protocol version
    const uint32_t requestType = r.u32();
    const uint32_t mode = r.u32();
    const QByteArray clientNonce = r.byteString();
    uint32_t lifetime = r.u32();
    if (!r.ok() || type != NodeId::num(446)) {
        sendError(c, UA_STATUSCODE_BADDECODINGERROR, "bad open request");
        return;
    }
    // A None channel is always open for discovery; the services check what it may do.
    bool offered = !secure && mode == 1;
    for (const UA_EndpointDescription &e : config.endpoints)
        offered = offered || (secure && e.securityPolicyUri == Ua::kPolicyBasic256Sha256 && e.securityMode == mode);
    if (!offered || (secure && clientNonce.size() != 32)) {
        sendError(c, UA_STATUSCODE_BADSECURITYPOLICYREJECTED, "security mode not offered");
        return;
    }
    if (requestType == 1) {
        if (channel != c.channelId || c.channelId == 0 || secure != c.secure || mode != c.mode) {
            sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "renew of an unknown channel");
            return;
        }
        c.previousToken = c.tokenId;
        c.previousClientKeys = c.clientKeys;
        ++c.tokenId;
    } else {
        if (c.channelId != 0) {
            sendError(c, UA_STATUSCODE_BADSECURECHANNELIDINVALID, "channel already open");
            return;
        }
        c.channelId = nextChannel++;
        c.tokenId = 1;
        c.secure = secure;
        c.mode = mode;
    }
    const QByteArray serverNonce = secure ? Ua::randomBytes(32) : QByteArray("");
    if (secure) {
        Ua::deriveChannelKeys(clientNonce, serverNonce, &c.clientKeys, &c.serverKeys);
        if (requestType != 1) {
            c.sendKeys = c.serverKeys;
            c.sendToken = c.tokenId;
        }
    }
    lifetime = std::clamp<uint32_t>(lifetime, 10000, 3600000);
    Writer body;
    body.u32(c.sendSequence++);
    body.u32(requestId);
    body.nodeId(NodeId::num(449));
    responseHeader(body, header.handle, UA_STATUSCODE_GOOD);
    body.u32(0);
    body.u32(c.channelId);
    body.u32(c.tokenId);
    body.i64(Ua::nowDateTime());
    body.u32(lifetime);
    body.byteString(serverNonce);
    Writer w;
    w.raw("OPNF");
    w.u32(0);
    w.u32(c.channelId);
    if (!secure) {
        w.string(kPolicyNone);
        w.i32(-1);
        w.i32(-1);
        w.raw(body.data);
        w.patchU32(4, uint32_t(w.data.size()));
        sendRaw(c, w.data);
        return;
    }
    w.string(Ua::kPolicyBasic256Sha256);
    w.byteString(config.serverCertificate);
    w.byteString(Ua::sha1(c.remoteCertificate));
    QByteArray sealed;
    if (!Ua::sealAsymmetric(w.data, body.data, config.privateKey, c.remoteCertificate, &sealed)) {
        sendError(c, UA_STATUSCODE_BADSECURITYCHECKSFAILED, "open response not sealed");
        return;
    }
    sendRaw(c, sealed);
}

// ---- services ----

void UA_Server::responseHeader(Writer &w, uint32_t handle, UA_StatusCode result) const
{
    w.i64(Ua::nowDateTime());
    w.u32(handle);
    w.u32(result);
    w.u8(0);
    w.i32(0);
    w.emptyExtensionObject();
}

QByteArray UA_Server::fault(uint32_t handle, UA_StatusCode code) const
{
    Writer w;
    w.nodeId(NodeId::num(397));
    responseHeader(w, handle, code);
    return w.data;
}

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
        w.i32((anonymous ? 1 : 0) + (userName ? 1 : 0));
        if (anonymous) {
            w.string("anonymous");
            w.u32(0);
            w.nullString();
            w.nullString();
            w.nullString();
        }
        if (userName) {
            w.string("username_basic256sha256");
            w.u32(1);
            w.nullString();
            w.nullString();
            w.string(Ua::kPolicyBasic256Sha256);
        }
        w.string(kTransportProfile);
        w.u8(e.securityMode == 1 ? 0 : uint8_t(e.securityMode));
    }
}

Session *UA_Server::sessionOf(const NodeId &token)
{
    for (auto &s : sessions)
        if (s->authToken == token)
            return s.get();
    return nullptr;
}

void UA_Server::closeSession(size_t at)
{
    Session &s = *sessions[at];
    if (config.accessControl.closeSession)
        config.accessControl.closeSession(this, &config.accessControl, &s.sessionId, s.context);
    sessions.erase(sessions.begin() + long(at));
}

void UA_Server::checkTimeouts(int64_t now)
{
    for (size_t i = sessions.size(); i-- > 0;)
        if (now - sessions[i]->lastActivityMs > int64_t(sessions[i]->timeoutMs))
            closeSession(i);
}

bool UA_Server::isSubtype(const NodeId &type, const NodeId &of) const
{
    NodeId current = type;
    for (int depth = 0; depth < 10; ++depth) {
        if (current == of)
            return true;
        const auto it = index.constFind(keyOf(current));
        if (it == index.constEnd())
            return false;
        bool moved = false;
        for (const Ref &r : nodes[size_t(it.value())].refs)
            if (!r.forward && r.type == NodeId::num(45)) {
                current = r.target;
                moved = true;
                break;
            }
        if (!moved)
            return false;
    }
    return false;
}

UA_DataValue UA_Server::readAttribute(Session *s, const NodeId &id, uint32_t attribute, uint32_t timestamps)
{
    UA_DataValue dv;
    Node *n = find(id);
    if (!n) {
        dv.hasStatus = true;
        dv.status = UA_STATUSCODE_BADNODEIDUNKNOWN;
        return dv;
    }
    const bool isVariable = n->nodeClass == ClassVariable || n->nodeClass == ClassVariableType;
    auto encoded = [&](uint8_t type, const QByteArray &bytes) {
        dv.hasValue = true;
        dv.value = Variant::scalar(type);
        dv.value.encoded = bytes;
    };
    auto put = [&](uint8_t type) -> Variant & {
        dv.hasValue = true;
        dv.value = Variant::scalar(type);
        return dv.value;
    };
    Writer w;
    switch (attribute) {
    case 1: w.nodeId(n->id); encoded(Ua::NodeIdType, w.data); break;
    case 2: put(Ua::Int32).i = n->nodeClass; break;
    case 3: w.qualifiedName(n->browseName.namespaceIndex, n->browseName.name); encoded(Ua::QualifiedName, w.data); break;
    case 4: w.localizedText(n->displayName.locale, n->displayName.text); encoded(Ua::LocalizedText, w.data); break;
    case 5: w.localizedText(n->description.locale, n->description.text); encoded(Ua::LocalizedText, w.data); break;
    case 6: case 7: put(Ua::UInt32).u = 0; break;
    case 8:
        if (n->nodeClass < ClassObjectType)
            goto invalid;
        put(Ua::Boolean).b = n->isAbstract;
        break;
    case 9:
        if (n->nodeClass != ClassReferenceType)
            goto invalid;
        put(Ua::Boolean).b = false;
        break;
    case 12:
        if (n->nodeClass != ClassObject)
            goto invalid;
        put(Ua::Byte).u = 0;
        break;
    case 13:
        if (!isVariable)
            goto invalid;
        if (!(n->accessLevel & UA_ACCESSLEVELMASK_READ)) {
            dv.hasStatus = true;
            dv.status = UA_STATUSCODE_BADNOTREADABLE;
            return dv;
        }
        if (n->dataSource.read) {
            const NodeId sessionId = s ? s->sessionId : NodeId();
            const UA_StatusCode rc = n->dataSource.read(this, &sessionId, s ? s->context : nullptr, &n->id,
                                                        n->context, timestamps == 0 || timestamps == 2, nullptr, &dv);
            if (rc != UA_STATUSCODE_GOOD) {
                dv = UA_DataValue();
                dv.hasStatus = true;
                dv.status = rc;
                return dv;
            }
        } else if (n->value) {
            dv.hasValue = true;
            dv.value = n->value();
        }
        if (timestamps != 0 && timestamps != 2)
            dv.hasSourceTime = false;
        if (timestamps == 1 || timestamps == 2) {
            dv.hasServerTime = true;
            dv.serverTime = Ua::nowDateTime();
        }
        return dv;
    case 14:
        if (!isVariable)
            goto invalid;
        w.nodeId(n->dataType);
        encoded(Ua::NodeIdType, w.data);
        break;
    case 15:
        if (!isVariable)
            goto invalid;
        put(Ua::Int32).i = n->valueRank;
        break;
    case 16:
        if (!isVariable)
            goto invalid;
        dv.hasValue = true;
        break;
    case 17: case 18:
        if (n->nodeClass != ClassVariable)
            goto invalid;
        put(Ua::Byte).u = attribute == 17 ? n->accessLevel : n->userAccessLevel;
        break;
    case 19:
        if (n->nodeClass != ClassVariable)
            goto invalid;
        put(Ua::Double).d = n->minSampling;
        break;
    case 20:
        if (n->nodeClass != ClassVariable)
            goto invalid;
        put(Ua::Boolean).b = false;
        break;
    default:
        goto invalid;
    }
    return dv;
invalid:
    dv = UA_DataValue();
    dv.hasStatus = true;
    dv.status = UA_STATUSCODE_BADATTRIBUTEIDINVALID;
    return dv;
}

UA_StatusCode UA_Server::writeAttribute(Session *s, const NodeId &id, uint32_t attribute, const UA_DataValue &value)
{
    Node *n = find(id);
    if (!n)
        return UA_STATUSCODE_BADNODEIDUNKNOWN;
    if (attribute < 1 || attribute > 22)
        return UA_STATUSCODE_BADATTRIBUTEIDINVALID;
    if (attribute != 13 || n->nodeClass != ClassVariable || !n->dataSource.write)
        return UA_STATUSCODE_BADNOTWRITABLE;
    return n->dataSource.write(this, &s->sessionId, s->context, &n->id, n->context, nullptr, &value);
}

void UA_Server::referenceDescription(Writer &w, const Ref &ref)
{
    Node *target = find(ref.target);
    w.nodeId(ref.type);
    w.boolean(ref.forward);
    w.expandedNodeId(ref.target);
    if (target) {
        w.qualifiedName(target->browseName.namespaceIndex, target->browseName.name);
        w.localizedText(target->displayName.locale, target->displayName.text);
        w.u32(target->nodeClass);
        NodeId typeDefinition;
        if (target->nodeClass == ClassObject || target->nodeClass == ClassVariable)
            for (const Ref &r : target->refs)
                if (r.forward && r.type == NodeId::num(40))
                    typeDefinition = r.target;
        w.expandedNodeId(typeDefinition);
    } else {
        w.qualifiedName(0, QByteArray());
        w.localizedText(QByteArray(), QByteArray());
        w.u32(0);
        w.expandedNodeId(NodeId());
    }
}

void UA_Server::writeBrowseResult(Session &s, Writer &w, std::vector<QByteArray> refs, uint32_t maxRefs)
{
    QByteArray continuation;
    std::vector<QByteArray> rest;
    if (maxRefs > 0 && refs.size() > maxRefs) {
        rest.assign(refs.begin() + long(maxRefs), refs.end());
        refs.resize(maxRefs);
        if (s.continuations.size() >= size_t(kMaxContinuationPoints)) {
            emptyBrowseResult(w, UA_STATUSCODE_BADNOCONTINUATIONPOINTS);
            return;
        }
        QByteArray point(8, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(point.data()), 2);
        s.continuations[point] = rest;
        continuation = point;
    }
    w.u32(UA_STATUSCODE_GOOD);
    w.byteString(continuation);
    w.i32(int32_t(refs.size()));
    for (const QByteArray &r : refs)
        w.raw(r);
}

void UA_Server::browseOne(Session &s, Reader &r, uint32_t maxRefs, Writer &w)
{
    const NodeId id = r.nodeId();
    const uint32_t direction = r.u32();
    const NodeId refType = r.nodeId();
    const bool subtypes = r.boolean();
    const uint32_t classMask = r.u32();
    r.u32(); // result mask: every field is always filled
    if (!r.ok())
        return;
    Node *n = find(id);
    if (!n || direction > 2) {
        emptyBrowseResult(w, !n ? UA_STATUSCODE_BADNODEIDUNKNOWN : UA_STATUSCODE_BADBROWSEDIRECTIONINVALID);
        return;
    }
    if (!refType.isNull() && !find(refType)) {
        emptyBrowseResult(w, UA_STATUSCODE_BADREFERENCETYPEIDINVALID);
        return;
    }
    std::vector<QByteArray> refs;
    const std::vector<Ref> all = n->refs;
    for (const Ref &ref : all) {
        if ((direction == 0 && !ref.forward) || (direction == 1 && ref.forward))
            continue;
        if (!refType.isNull() && !(ref.type == refType || (subtypes && isSubtype(ref.type, refType))))
            continue;
        if (classMask != 0) {
            Node *target = find(ref.target);
            if (!target || !(target->nodeClass & classMask))
                continue;
        }
        Writer one;
        referenceDescription(one, ref);
        refs.push_back(one.data);
    }
    writeBrowseResult(s, w, std::move(refs), maxRefs);
}

void UA_Server::sample(Session &s, Subscription &sub, int64_t now)
{
    for (MonitoredItem &item : sub.items) {
        if (item.mode == 0 || now < item.nextSampleMs)
            continue;
        item.nextSampleMs = now + int64_t(item.samplingMs);
        UA_DataValue dv = readAttribute(&s, item.node, item.attribute, 0);
        Writer key;
        if (dv.hasValue)
            key.variant(dv.value);
        key.u32(dv.status);
        if (item.hasLast && key.data == item.last)
            continue;
        item.hasLast = true;
        item.last = key.data;
        item.value = dv;
        item.pending = true;
    }
}

bool UA_Server::sendPublish(Session &s, Subscription &sub, bool keepAlive)
{
    while (!s.publishes.empty() && !connection(s.publishes.front().connection))
        s.publishes.pop_front();
    if (s.publishes.empty())
        return false;
    const PendingPublish request = s.publishes.front();
    s.publishes.pop_front();
    Connection *c = connection(request.connection);
    Writer message;
    if (keepAlive) {
        // A keep-alive carries the next number without using it up.
        message.u32(sub.nextSequence);
        message.i64(Ua::nowDateTime());
        message.i32(0);
    } else {
        Writer notification;
        int count = 0;
        Writer items;
        for (MonitoredItem &item : sub.items) {
            if (!item.pending || item.mode != 2)
                continue;
            items.u32(item.clientHandle);
            items.dataValue(item.value);
            item.pending = false;
            ++count;
        }
        notification.i32(count);
        notification.raw(items.data);
        notification.emptyDiagnostics();
        const uint32_t sequence = sub.nextSequence++;
        message.u32(sequence);
        message.i64(Ua::nowDateTime());
        message.i32(1);
        message.extensionObject(811, notification.data);
        sub.retransmission.emplace_back(sequence, message.data);
        if (sub.retransmission.size() > kMaxRetransmissionQueue)
            sub.retransmission.pop_front();
    }
    Writer w;
    w.nodeId(NodeId::num(829));
    responseHeader(w, request.requestHandle, UA_STATUSCODE_GOOD);
    w.u32(sub.id);
    w.i32(int32_t(sub.retransmission.size()));
    for (const auto &kept : sub.retransmission)
        w.u32(kept.first);
    w.boolean(false);
    w.raw(message.data);
    w.i32(int32_t(request.ackResults.size()));
    for (uint32_t code : request.ackResults)
        w.u32(code);
    w.emptyDiagnostics();
    sendMessage(*c, request.requestId, w.data);
    return true;
}

void UA_Server::expireSubscriptions(Session &s, int64_t now)
{
    s.subscriptions.erase(std::remove_if(s.subscriptions.begin(), s.subscriptions.end(),
                                         [now](const Subscription &sub) {
                                             return double(now - sub.lastServicedMs)
                                                    >= double(sub.lifetimeCount) * sub.publishingMs;
                                         }),
                          s.subscriptions.end());
}

void UA_Server::publishStep(Session &s, int64_t now)
{
    while (!s.publishes.empty() && !connection(s.publishes.front().connection))
        s.publishes.pop_front();
    if (!s.publishes.empty()) {
        for (Subscription &sub : s.subscriptions)
            sub.lastServicedMs = now;
    }
    expireSubscriptions(s, now);
    for (Subscription &sub : s.subscriptions) {
        sample(s, sub, now);
        if (now < sub.nextPublishMs)
            continue;
        sub.nextPublishMs = now + int64_t(sub.publishingMs);
        bool pending = false;
        for (const MonitoredItem &item : sub.items)
            pending = pending || (item.pending && item.mode == 2);
        if (sub.publishing && pending) {
            if (sendPublish(s, sub, false)) {
                sub.idleIntervals = 0;
                sub.sentFirst = true;
            }
            continue;
        }
        ++sub.idleIntervals;
        if (!sub.sentFirst || sub.idleIntervals >= sub.keepAliveCount) {
            if (sendPublish(s, sub, true)) {
                sub.idleIntervals = 0;
                sub.sentFirst = true;
            }
        }
    }
}

void UA_Server::handleRequest(Connection &c, uint32_t requestId, const QByteArray &body)
{
    Reader r(body);
    const NodeId type = r.nodeId();
    const RequestHeader header = readRequestHeader(r);
    if (!r.ok() || type.isString || type.ns != 0) {
        sendError(c, UA_STATUSCODE_BADDECODINGERROR, "undecodable request");
        return;
    }
    const int64_t now = nowMs();
    Writer w;
    auto reply = [&](uint32_t responseType) {
        w.nodeId(NodeId::num(responseType));
        responseHeader(w, header.handle, UA_STATUSCODE_GOOD);
    };
    auto finish = [&]() {
        if (!r.ok()) {
            sendError(c, UA_STATUSCODE_BADDECODINGERROR, "undecodable request");
            return;
        }
        sendMessage(c, requestId, w.data);
    };
    auto sendFault = [&](UA_StatusCode code) {
        if (!r.ok()) {
            sendError(c, UA_STATUSCODE_BADDECODINGERROR, "undecodable request");
            return;
        }
        sendMessage(c, requestId, fault(header.handle, code));
    };

    switch (type.numeric) {
    case 428: { // GetEndpoints
        r.string();
        for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
            r.string();
        for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
            r.string();
        reply(431);
        endpoints(w);
        finish();
        return;
    }
    case 422: { // FindServers
        r.string();
        for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
            r.string();
        QList<QByteArray> uris;
        for (int i = 0, n = r.arrayLength(4); i < n && r.ok(); ++i)
            uris.append(r.string());
        reply(425);
        const bool match = uris.isEmpty() || uris.contains(config.applicationDescription.applicationUri);
        w.i32(match ? 1 : 0);
        if (match)
            applicationDescription(w);
        finish();
        return;
    }
    case 461: { // CreateSession
        const QByteArray clientUri = r.string();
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
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!c.secure && !noneOffered())
            return sendFault(UA_STATUSCODE_BADSECURITYMODEREJECTED);
        const UA_CertificateVerification &verify = config.certificateVerification;
        if (c.secure && verify.verifyApplicationURI
            && verify.verifyApplicationURI(verify.context, &c.remoteCertificate, &clientUri) != UA_STATUSCODE_GOOD)
            return sendFault(UA_STATUSCODE_BADCERTIFICATEURIINVALID);
        if (sessions.size() >= config.maxSessions)
            return sendFault(UA_STATUSCODE_BADTOOMANYSESSIONS);
        auto s = std::make_unique<Session>();
        s->sessionId = NodeId::num(nextSession++, 1);
        s->authToken.otherKind = 4;
        s->authToken.ns = 0;
        s->authToken.text = QByteArray(16, '\0');
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(s->authToken.text.data()), 4);
        s->timeoutMs = std::clamp(timeout > 0 ? timeout : 60000.0, 10000.0, 3600000.0);
        s->lastActivityMs = now;
        reply(464);
        w.nodeId(s->sessionId);
        w.nodeId(s->authToken);
        w.f64(s->timeoutMs);
        s->serverNonce = Ua::randomBytes(32);
        w.byteString(s->serverNonce);
        w.byteString(config.serverCertificate.isEmpty() ? QByteArray() : config.serverCertificate);
        endpoints(w);
        w.i32(0);
        QByteArray signature;
        if (c.secure && Ua::rsaSha256Sign(config.privateKey, clientCertificate + clientNonce, &signature)) {
            w.string(Ua::kRsaSha256Uri);
            w.byteString(signature);
        } else {
            w.nullString();
            w.i32(-1);
        }
        w.u32(config.maxMessageSize);
        sessions.push_back(std::move(s));
        finish();
        return;
    }
    default:
        break;
    }

    Session *s = sessionOf(header.authToken);
    if (!s)
        return sendFault(UA_STATUSCODE_BADSESSIONIDINVALID);
    s->lastActivityMs = now;
    if (type.numeric == 467) { // ActivateSession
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
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (c.secure && !Ua::rsaSha256Verify(c.remoteCertificate, config.serverCertificate + s->serverNonce,
                                             clientSignature))
            return sendFault(UA_STATUSCODE_BADAPPLICATIONSIGNATUREINVALID);
        UA_UserIdentityToken token;
        Reader t(tokenBody);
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
                return sendFault(UA_STATUSCODE_BADIDENTITYTOKENREJECTED);
            QByteArray plain;
            if (!Ua::rsaOaepDecrypt(config.privateKey, secret, &plain) || plain.size() < 4 + 32)
                return sendFault(UA_STATUSCODE_BADIDENTITYTOKENINVALID);
            Reader length(plain);
            const uint32_t n = length.u32();
            if (n != uint32_t(plain.size() - 4) || !Ua::constantTimeEqual(plain.right(32), s->serverNonce))
                return sendFault(UA_STATUSCODE_BADIDENTITYTOKENINVALID);
            token.password = plain.mid(4, int(n) - 32);
        } else {
            return sendFault(UA_STATUSCODE_BADIDENTITYTOKENREJECTED);
        }
        void *context = nullptr;
        const UA_StatusCode rc = config.accessControl.activateSession
                                     ? config.accessControl.activateSession(this, &config.accessControl,
                                                                            &s->sessionId, &token, &context)
                                     : UA_STATUSCODE_BADINTERNALERROR;
        if (rc != UA_STATUSCODE_GOOD)
            return sendFault(rc);
        s->activated = true;
        s->context = context;
        reply(470);
        s->serverNonce = Ua::randomBytes(32);
        w.byteString(s->serverNonce);
        w.i32(0);
        w.emptyDiagnostics();
        finish();
        return;
    }
    if (type.numeric == 473) { // CloseSession
        r.boolean();
        reply(476);
        for (size_t i = 0; i < sessions.size(); ++i)
            if (sessions[i].get() == s) {
                closeSession(i);
                break;
            }
        finish();
        return;
    }
    if (!s->activated)
        return sendFault(UA_STATUSCODE_BADSESSIONNOTACTIVATED);

    auto findSubscription = [s](uint32_t id) -> Subscription * {
        for (Subscription &sub : s->subscriptions)
            if (sub.id == id)
                return &sub;
        return nullptr;
    };
    auto revisePublishing = [this](double interval) {
        if (!(interval >= config.publishingIntervalLimits.min))
            interval = config.publishingIntervalLimits.min;
        return std::min(interval, config.publishingIntervalLimits.max);
    };

    switch (type.numeric) {
    case 527: { // Browse
        r.nodeId();
        r.i64();
        r.u32();
        const uint32_t maxRefs = r.u32();
        const int n = r.arrayLength(8);
        if (r.ok() && n == 0)
            return sendFault(UA_STATUSCODE_BADNOTHINGTODO);
        reply(530);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i)
            browseOne(*s, r, maxRefs, w);
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 533: { // BrowseNext
        const bool release = r.boolean();
        const int n = r.arrayLength(4);
        reply(536);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const QByteArray point = r.byteString();
            auto it = s->continuations.find(point);
            if (it == s->continuations.end()) {
                emptyBrowseResult(w, UA_STATUSCODE_BADCONTINUATIONPOINTINVALID);
                continue;
            }
            std::vector<QByteArray> refs = std::move(it->second);
            s->continuations.erase(it);
            if (release) {
                emptyBrowseResult(w, UA_STATUSCODE_GOOD);
            } else {
                writeBrowseResult(*s, w, std::move(refs), 1000);
            }
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 554: { // TranslateBrowsePathsToNodeIds
        const int n = r.arrayLength(8);
        reply(557);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            std::vector<NodeId> current{r.nodeId()};
            const int elements = r.arrayLength(6);
            bool known = find(current.front()) != nullptr;
            for (int e = 0; e < elements && r.ok(); ++e) {
                const NodeId refType = r.nodeId();
                const bool inverse = r.boolean();
                const bool subtypes = r.boolean();
                uint16_t ns = 0;
                QByteArray name;
                r.qualifiedName(&ns, &name);
                std::vector<NodeId> next;
                for (const NodeId &id : current) {
                    Node *node = find(id);
                    if (!node)
                        continue;
                    for (const Ref &ref : node->refs) {
                        if (ref.forward == inverse)
                            continue;
                        if (!refType.isNull() && !(ref.type == refType || (subtypes && isSubtype(ref.type, refType))))
                            continue;
                        Node *target = find(ref.target);
                        if (target && target->browseName.namespaceIndex == ns && target->browseName.name == name)
                            next.push_back(ref.target);
                    }
                }
                current = next;
            }
            if (!known || current.empty() || elements == 0) {
                w.u32(!known ? UA_STATUSCODE_BADNODEIDUNKNOWN
                             : elements == 0 ? UA_STATUSCODE_BADNOTHINGTODO : UA_STATUSCODE_BADNOMATCH);
                w.i32(0);
                continue;
            }
            w.u32(UA_STATUSCODE_GOOD);
            w.i32(int32_t(current.size()));
            for (const NodeId &id : current) {
                w.expandedNodeId(id);
                w.u32(0xFFFFFFFF);
            }
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 631: { // Read
        r.f64();
        const uint32_t timestamps = r.u32();
        const int n = r.arrayLength(10);
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (n == 0)
            return sendFault(UA_STATUSCODE_BADNOTHINGTODO);
        if (timestamps > 3)
            return sendFault(UA_STATUSCODE_BADTIMESTAMPSTORETURNINVALID);
        reply(634);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const NodeId id = r.nodeId();
            const uint32_t attribute = r.u32();
            r.string();
            r.qualifiedName(nullptr, nullptr);
            if (!r.ok())
                break;
            w.dataValue(readAttribute(s, id, attribute, timestamps));
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 673: { // Write
        const int n = r.arrayLength(10);
        if (r.ok() && n == 0)
            return sendFault(UA_STATUSCODE_BADNOTHINGTODO);
        reply(676);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const NodeId id = r.nodeId();
            const uint32_t attribute = r.u32();
            const QByteArray range = r.string();
            const UA_DataValue value = r.dataValue();
            if (!r.ok())
                break;
            w.u32(range.isEmpty() ? writeAttribute(s, id, attribute, value) : UA_STATUSCODE_BADINDEXRANGEINVALID);
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 787: { // CreateSubscription
        const double interval = r.f64();
        uint32_t lifetime = r.u32();
        uint32_t keepAlive = r.u32();
        r.u32();
        const bool enabled = r.boolean();
        r.u8();
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (s->subscriptions.size() >= config.maxSubscriptionsPerSession)
            return sendFault(UA_STATUSCODE_BADTOOMANYSUBSCRIPTIONS);
        Subscription sub;
        sub.id = nextSubscription++;
        sub.publishingMs = revisePublishing(interval);
        sub.keepAliveCount = std::clamp<uint32_t>(keepAlive, 1, 1000);
        sub.lifetimeCount = std::max(lifetime, sub.keepAliveCount * 3);
        sub.publishing = enabled;
        sub.nextPublishMs = now + int64_t(sub.publishingMs);
        sub.lastServicedMs = now;
        reply(790);
        w.u32(sub.id);
        w.f64(sub.publishingMs);
        w.u32(sub.lifetimeCount);
        w.u32(sub.keepAliveCount);
        s->subscriptions.push_back(sub);
        finish();
        return;
    }
    case 793: { // ModifySubscription
        Subscription *sub = findSubscription(r.u32());
        const double interval = r.f64();
        const uint32_t lifetime = r.u32();
        const uint32_t keepAlive = r.u32();
        r.u32();
        r.u8();
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!sub)
            return sendFault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        sub->publishingMs = revisePublishing(interval);
        sub->keepAliveCount = std::clamp<uint32_t>(keepAlive, 1, 1000);
        sub->lifetimeCount = std::max(lifetime, sub->keepAliveCount * 3);
        sub->lastServicedMs = now;
        reply(796);
        w.f64(sub->publishingMs);
        w.u32(sub->lifetimeCount);
        w.u32(sub->keepAliveCount);
        finish();
        return;
    }
    case 799: { // SetPublishingMode
        const bool enabled = r.boolean();
        const int n = r.arrayLength(4);
        reply(802);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            Subscription *sub = findSubscription(r.u32());
            if (sub)
                sub->publishing = enabled;
            w.u32(sub ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 847: { // DeleteSubscriptions
        const int n = r.arrayLength(4);
        reply(850);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const uint32_t id = r.u32();
            const auto before = s->subscriptions.size();
            s->subscriptions.erase(std::remove_if(s->subscriptions.begin(), s->subscriptions.end(),
                                                  [id](const Subscription &x) { return x.id == id; }),
                                   s->subscriptions.end());
            w.u32(before != s->subscriptions.size() ? UA_STATUSCODE_GOOD : UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 751: { // CreateMonitoredItems
        Subscription *sub = findSubscription(r.u32());
        const uint32_t timestamps = r.u32();
        const int n = r.arrayLength(20);
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!sub)
            return sendFault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        if (timestamps > 3)
            return sendFault(UA_STATUSCODE_BADTIMESTAMPSTORETURNINVALID);
        if (n == 0)
            return sendFault(UA_STATUSCODE_BADNOTHINGTODO);
        reply(754);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            MonitoredItem item;
            item.node = r.nodeId();
            item.attribute = r.u32();
            r.string();
            r.qualifiedName(nullptr, nullptr);
            item.mode = r.u32();
            item.clientHandle = r.u32();
            double sampling = r.f64();
            QByteArray filterBody;
            const NodeId filter = r.extensionObject(&filterBody);
            r.u32();
            r.boolean();
            if (!r.ok())
                break;
            UA_StatusCode status = UA_STATUSCODE_GOOD;
            Node *node = find(item.node);
            if (!node)
                status = UA_STATUSCODE_BADNODEIDUNKNOWN;
            else if (item.attribute < 1 || item.attribute > 22)
                status = UA_STATUSCODE_BADATTRIBUTEIDINVALID;
            else if (!filter.isNull() && filter != NodeId::num(724))
                status = UA_STATUSCODE_BADMONITOREDITEMFILTERUNSUPPORTED;
            else if (sub->items.size() >= config.maxMonitoredItemsPerSubscription)
                status = UA_STATUSCODE_BADTOOMANYOPERATIONS;
            if (sampling < 0)
                sampling = sub->publishingMs;
            // Never sampled faster than the server's lower limit nor than the node allows.
            sampling = std::max({sampling, config.samplingIntervalLimits.min, node ? node->minSampling : 0.0});
            sampling = std::min(sampling, config.samplingIntervalLimits.max);
            if (status == UA_STATUSCODE_GOOD) {
                item.id = nextItem++;
                item.samplingMs = sampling;
                item.nextSampleMs = now;
                sub->items.push_back(item);
            }
            w.u32(status);
            w.u32(status == UA_STATUSCODE_GOOD ? item.id : 0);
            w.f64(sampling);
            w.u32(1);
            w.emptyExtensionObject();
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 763: { // ModifyMonitoredItems
        Subscription *sub = findSubscription(r.u32());
        r.u32();
        const int n = r.arrayLength(20);
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!sub)
            return sendFault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        reply(766);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const uint32_t id = r.u32();
            const uint32_t handle = r.u32();
            double sampling = r.f64();
            r.extensionObject(nullptr);
            r.u32();
            r.boolean();
            auto it = std::find_if(sub->items.begin(), sub->items.end(),
                                   [id](const MonitoredItem &m) { return m.id == id; });
            if (it == sub->items.end()) {
                w.u32(UA_STATUSCODE_BADMONITOREDITEMIDINVALID);
                w.f64(0);
                w.u32(0);
                w.emptyExtensionObject();
                continue;
            }
            if (sampling < 0)
                sampling = sub->publishingMs;
            Node *node = find(it->node);
            sampling = std::max({sampling, config.samplingIntervalLimits.min, node ? node->minSampling : 0.0});
            it->samplingMs = sampling;
            it->clientHandle = handle;
            w.u32(UA_STATUSCODE_GOOD);
            w.f64(sampling);
            w.u32(1);
            w.emptyExtensionObject();
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 769:   // SetMonitoringMode
    case 781: { // DeleteMonitoredItems
        Subscription *sub = findSubscription(r.u32());
        const uint32_t mode = type.numeric == 769 ? r.u32() : 0;
        const int n = r.arrayLength(4);
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!sub)
            return sendFault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        reply(type.numeric == 769 ? 772 : 784);
        w.i32(n);
        for (int i = 0; i < n && r.ok(); ++i) {
            const uint32_t id = r.u32();
            auto it = std::find_if(sub->items.begin(), sub->items.end(),
                                   [id](const MonitoredItem &m) { return m.id == id; });
            if (it == sub->items.end()) {
                w.u32(UA_STATUSCODE_BADMONITOREDITEMIDINVALID);
                continue;
            }
            if (type.numeric == 769)
                it->mode = mode;
            else
                sub->items.erase(it);
            w.u32(UA_STATUSCODE_GOOD);
        }
        w.emptyDiagnostics();
        finish();
        return;
    }
    case 826: { // Publish
        const int n = r.arrayLength(8);
        PendingPublish p;
        p.connection = c.id;
        p.requestId = requestId;
        p.requestHandle = header.handle;
        // A subscription whose lifetime ran out before this request is gone.
        expireSubscriptions(*s, now);
        for (int i = 0; i < n && r.ok(); ++i) {
            const uint32_t id = r.u32();
            const uint32_t sequence = r.u32();
            Subscription *sub = findSubscription(id);
            uint32_t result = UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID;
            if (sub && r.ok()) {
                auto &kept = sub->retransmission;
                const auto at = std::find_if(kept.begin(), kept.end(),
                                             [sequence](const auto &entry) { return entry.first == sequence; });
                result = at == kept.end() ? UA_STATUSCODE_BADSEQUENCENUMBERUNKNOWN : UA_STATUSCODE_GOOD;
                if (at != kept.end())
                    kept.erase(at);
            }
            p.ackResults.push_back(result);
        }
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        for (Subscription &sub : s->subscriptions)
            sub.lastServicedMs = now;
        if (s->subscriptions.empty())
            return sendFault(UA_STATUSCODE_BADNOSUBSCRIPTION);
        if (c.captureOnly)
            return;
        s->publishes.push_back(p);
        while (s->publishes.size() > size_t(kMaxPublishQueue)) {
            const PendingPublish old = s->publishes.front();
            s->publishes.pop_front();
            if (Connection *oc = connection(old.connection))
                sendMessage(*oc, old.requestId, fault(old.requestHandle, UA_STATUSCODE_BADTOOMANYPUBLISHREQUESTS));
        }
        return;
    }
    case 832: { // Republish
        expireSubscriptions(*s, now);
        Subscription *sub = findSubscription(r.u32());
        const uint32_t sequence = r.u32();
        if (!r.ok())
            return sendFault(UA_STATUSCODE_BADDECODINGERROR);
        if (!sub)
            return sendFault(UA_STATUSCODE_BADSUBSCRIPTIONIDINVALID);
        sub->lastServicedMs = now;
        const auto at = std::find_if(sub->retransmission.cbegin(), sub->retransmission.cend(),
                                     [sequence](const auto &entry) { return entry.first == sequence; });
        if (at == sub->retransmission.cend())
            return sendFault(UA_STATUSCODE_BADMESSAGENOTAVAILABLE);
        reply(835);
        w.raw(at->second);
        finish();
        return;
    }
    case 560:   // RegisterNodes: the ids stay as given
    case 566: { // UnregisterNodes
        const int n = r.arrayLength(1);
        std::vector<NodeId> ids;
        for (int i = 0; i < n && r.ok(); ++i)
            ids.push_back(r.nodeId());
        if (type.numeric == 560) {
            reply(563);
            w.i32(int32_t(ids.size()));
            for (const NodeId &id : ids)
                w.nodeId(id);
        } else {
            reply(569);
        }
        finish();
        return;
    }
    default:
        return sendFault(UA_STATUSCODE_BADSERVICEUNSUPPORTED);
    }
}
