#pragma once

// The address space of the server: the standard nodes, the nodes the service adds, their
// attributes and references, and the services over them (browse, translate, register, read,
// write).

#include "UaServer.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <cstdint>
#include <functional>
#include <vector>

class UaServiceCall;
struct UaSession;

enum UaNodeClass : uint32_t { ClassObject = 1, ClassVariable = 2, ClassObjectType = 8, ClassVariableType = 16,
                              ClassReferenceType = 32, ClassDataType = 64 };

struct UaRef
{
    Ua::NodeId type;
    bool forward = true;
    Ua::NodeId target;
};

struct UaNode
{
    Ua::NodeId id;
    uint32_t nodeClass = ClassObject;
    UA_QualifiedName browseName;
    UA_LocalizedText displayName;
    UA_LocalizedText description;
    std::vector<UaRef> refs;
    Ua::NodeId dataType;
    int32_t valueRank = -1;
    uint8_t accessLevel = UA_ACCESSLEVELMASK_READ;
    uint8_t userAccessLevel = UA_ACCESSLEVELMASK_READ;
    double minSampling = 0.0;
    UA_DataSource dataSource;
    void *context = nullptr;
    std::function<Ua::Variant()> value; // the server's own variables
    bool isAbstract = false;
};

class UaNodes
{
public:
    // The data sources are called with the server; the server's own variables show its configuration.
    UaNodes(UA_Server *server, const UA_ServerConfig &config);
    UaNodes(const UaNodes &) = delete;
    UaNodes &operator=(const UaNodes &) = delete;

    UA_UInt16 addNamespace(const QByteArray &uri);
    // Under the parent by the reference type; a null requested id takes the next free number.
    UA_StatusCode addNode(UaNode node, const UA_NodeId &requested, const UA_NodeId &parent,
                          const UA_NodeId &referenceType, const UA_NodeId &typeDefinition, UA_NodeId *out);
    // The start time ServerStatus reports.
    void setStartTime(int64_t dateTime) { startTime = dateTime; }
    const UaNode *find(const Ua::NodeId &id) const;
    // timestamps: the TimestampsToReturn of the request.
    UA_DataValue readAttribute(const UaSession *s, const Ua::NodeId &id, uint32_t attribute, uint32_t timestamps);

    void browse(UaServiceCall &call);
    void browseNext(UaServiceCall &call);
    void translateBrowsePaths(UaServiceCall &call);
    // The ids stay as given: registering answers them back, unregistering has nothing to answer.
    void registerNodes(UaServiceCall &call, bool registering);
    void read(UaServiceCall &call);
    void write(UaServiceCall &call);

private:
    void buildStandardNodes();
    UaNode *mutableNode(const Ua::NodeId &id);
    UaNode &add(UaNode node);
    void link(const Ua::NodeId &from, const Ua::NodeId &type, const Ua::NodeId &to);
    bool isSubtype(const Ua::NodeId &type, const Ua::NodeId &of) const;
    UA_StatusCode writeAttribute(const UaSession &s, const Ua::NodeId &id, uint32_t attribute,
                                 const UA_DataValue &value);
    void referenceDescription(Ua::Writer &w, const UaRef &ref);
    void browseOne(UaSession &s, Ua::Reader &r, uint32_t maxRefs, Ua::Writer &w);
    void writeBrowseResult(UaSession &s, Ua::Writer &w, std::vector<QByteArray> refs, uint32_t maxRefs);
    void translateOne(Ua::Reader &r, Ua::Writer &w);

    UA_Server *server;
    const UA_ServerConfig &config;
    std::vector<UaNode> nodes;
    QHash<QByteArray, int> index;
    QList<QByteArray> namespaces{"http://opcfoundation.org/UA/"};
    uint32_t nextNodeNumber = 50000;
    int64_t startTime = 0;
};
