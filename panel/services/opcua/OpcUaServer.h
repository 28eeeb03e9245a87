#pragma once

#include "OpcUaTags.h"
#include "UaServer.h"

#include <services/common/ServicePlugin.h>
#include <services/common/ServicesConfig.h>

#include <QJsonObject>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>
#include <vector>

namespace Hmi {

// What statusJson reports; one per start, shared by the service object and its worker.
struct OpcUaSharedStatus
{
    mutable QMutex mutex;
    bool running = false;
    QString listen;
    QString error;
    QString lastError;
    int requests = 0;
    int errors = 0;
    int namespaceIndex = 0;
    QStringList clients;
};

struct OpcUaWorkerContext;

// One configured node, handed to the server as the variable's context.
struct OpcUaNodeContext
{
    uint32_t magic = 0x4F504301;
    QByteArray tag;
    QByteArray nodeIdText;
    QByteArray browseName;
    QByteArray description;
    UaScalar scalar = UaScalar::Double;
    // The node and its tag take writes; and the service's users may make them (their level).
    bool writable = false;
    bool userWritable = false;
    OpcUaWorkerContext *worker = nullptr;
};

struct OpcUaWorkerContext
{
    OpcUaServerConfig config;
    std::function<ServiceTagValue(const QString &)> readTag;
    std::function<int(const ExternalWriteRequest &, QString *)> requestWrite;
    std::shared_ptr<OpcUaSharedStatus> status;
    std::atomic<bool> *stopRequested = nullptr;
    std::vector<OpcUaNodeContext> nodes;
    std::vector<QByteArray> folderNames;
    UA_Server *server = nullptr;
    int namespaceIndex = 0;
    bool addressSpaceReady = false;
    UA_StatusCode (*savedActivateSession)(UA_Server *, UA_AccessControl *, const UA_NodeId *,
                                          const UA_UserIdentityToken *, void **) = nullptr;
    void (*savedCloseSession)(UA_Server *, UA_AccessControl *, const UA_NodeId *, void *) = nullptr;
    // The port actually bound (the configured one, or the system's choice for 0).
    int boundPort = 0;
    // The certificate check the server was made with; refusals pass through the worker,
    // which logs each client once and keeps an untrusted certificate under "rejected".
    UA_StatusCode (*savedVerifyCertificate)(void *, const UA_ByteString *) = nullptr;
    void *savedVerifyContext = nullptr;
    QString pkiFolder;
    QSet<QByteArray> refusedCertificates;
};

class OpcThread : public QThread
{
public:
    explicit OpcThread(std::unique_ptr<OpcUaWorkerContext> context);
    OpcUaWorkerContext *context() const { return ctx.get(); }

protected:
    void run() override;

private:
    std::unique_ptr<OpcUaWorkerContext> ctx;
};

// The OPC UA server service: one worker thread "HmiOpcUa" running the server.
class OpcUaServer
{
public:
    OpcUaServer() = default;
    ~OpcUaServer();
    OpcUaServer(const OpcUaServer &) = delete;
    OpcUaServer &operator=(const OpcUaServer &) = delete;

    void start(const OpcUaServerConfig &config, const ServiceHooks &hooks);
    void stop();
    QJsonObject statusJson() const;
    int namespaceIndex() const;

private:
    std::shared_ptr<OpcUaSharedStatus> status;
    std::atomic<bool> stopRequested{false};
    OpcThread *thread = nullptr;
};

// The node context of one configured node (the worker is set later).
OpcUaNodeContext opcUaNodeContext(const OpcUaNode &node, bool readOnly, int allowLevel = 0);
bool buildAddressSpace(OpcUaWorkerContext &context, QString *error);
UA_StatusCode readNodeValue(UA_Server *server, const UA_NodeId *sessionId, void *sessionContext,
                            const UA_NodeId *nodeId, void *nodeContext, UA_Boolean includeSourceTimeStamp,
                            const UA_NumericRange *range, UA_DataValue *value);
UA_StatusCode writeNodeValue(UA_Server *server, const UA_NodeId *sessionId, void *sessionContext,
                             const UA_NodeId *nodeId, void *nodeContext, const UA_NumericRange *range,
                             const UA_DataValue *value);
UA_StatusCode checkUserLogin(const QByteArray *userName, const QByteArray *password, size_t loginSize,
                             const UA_UsernamePasswordLogin *loginList, void **sessionContext, void *loginContext);
// The folder of the server's certificates: HMI_PKI_DIR when set, else "/userdata/hmi/pki";
// when that cannot be made, the per-user data folder of palisade, owner-only.
QString opcUaPkiFolder(QString *fallbackUsed);

} // namespace Hmi
