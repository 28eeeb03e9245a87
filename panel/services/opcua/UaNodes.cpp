/*
 * Keeps the server's OPC UA nodes in one vector, with a hash from encoded node id to position, and
 * answers the services that browse, read and write them. The constructor fills in the standard
 * nodes, and later nodes are hung below existing ones, so a parent has to be added before its
 * children. A reference is stored at both of its ends, which lets browsing, path translation and
 * the subtype test follow it either way. Service methods decode the request from the call's reader
 * and encode results straight into its writer, one item after another. Browse results too long for
 * one answer wait in the session until they are fetched or released.
 */
#include "UaNodes.h"

#include "UaServiceCall.h"
#include "UaSession.h"

#include <QRandomGenerator>

#include <utility>

using Ua::NodeId;
using Ua::Reader;
using Ua::Variant;
using Ua::Writer;

namespace {

// Counted per session. A browse that would need to park one more remainder gets an error instead,
// so a client that never fetches its remainders cannot grow the map without bound.
constexpr int kMaxContinuationPoints = 16;

// The binary encoding of the id is the hash key, so two ids name the same node exactly when they
// encode to the same bytes.
QByteArray keyOf(const NodeId &id)
{
    Writer w;
    w.nodeId(id);
    return w.data;
}

// Writes status, continuation point and reference count, the same fields in the same order as
// writeBrowseResult, so a failed item still takes up a complete result in the response array.
void emptyBrowseResult(Writer &w, UA_StatusCode code)
{
    w.u32(code);
    w.byteString(QByteArray());
    w.i32(0);
}

} // namespace

// config is held by reference and read again whenever ServerArray or ServerStatus is read, so it
// must outlive this object. The value callbacks also capture this, so the object has to stay at
// its address.
UaNodes::UaNodes(UA_Server *server, const UA_ServerConfig &config) : server(server), config(config)
{
    buildStandardNodes();
}

// Nodes are created before the links that use them, because link silently skips an end it cannot
// find. A link placed too early would leave a one-sided reference.
void UaNodes::buildStandardNodes()
{
    auto object = [this](uint32_t id, const char *name, uint32_t nodeClass = ClassObject) {
        UaNode n;
        n.id = NodeId::num(id);
        n.nodeClass = nodeClass;
        n.browseName = {0, name};
        n.displayName = {"", name};
        add(n);
    };
    // The value is a function, not a stored variant, and runs at each read. That is how
    // CurrentTime moves on and how later changes to the namespaces show up.
    auto variable = [this](uint32_t id, const char *name, uint32_t dataType, int32_t rank,
                           std::function<Variant()> value) {
        UaNode n;
        n.id = NodeId::num(id);
        n.nodeClass = ClassVariable;
        n.browseName = {0, name};
        n.displayName = {"", name};
        n.dataType = NodeId::num(dataType);
        n.valueRank = rank;
        n.value = std::move(value);
        // In milliseconds: attribute 19 reports one second as the fastest useful sampling of these
        // variables.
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
    mutableNode(NodeId::num(31))->isAbstract = true;
    // Pairs of supertype and subtype. isSubtype climbs them backwards: HasComponent 47 leads to
    // 44, then 34, 33 and 31, so a browse for type 33 with subtypes also returns components. A
    // type left out here would be missed by such a browse.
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
    // The position of a URI in this array is its namespace index, so the list must go out whole
    // and in stored order.
    variable(2255, "NamespaceArray", 12, 1, [this] {
        Variant v = Variant::scalar(Ua::String);
        v.isArray = true;
        v.strings = namespaces;
        return v;
    });
    // The callbacks below take this helper by copy, since they run long after this function has
    // returned and its locals are gone.
    auto dateTime = [](int64_t t) {
        Variant v = Variant::scalar(Ua::DateTime);
        v.i = t;
        return v;
    };
    // The structure is encoded by hand, so the order and width of these writes are the wire
    // format: start time, current time, state, the build information, seconds until shutdown and
    // shutdown reason. Swapping two of them would make clients misread all that follows.
    variable(2256, "ServerStatus", 862, -1, [this] {
        Writer body;
        body.i64(startTime);
        body.i64(Ua::nowDateTime());
        // State 0 means running. It has to agree with the separate State variable 2259 below.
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
    // An enumeration travels as Int32 in OPC UA, so the variant has that type although the data
    // type attribute names the enumeration 852.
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

// Returns null for an unknown id. The pointer leads into the vector, and adding a node may move
// the whole vector, so do not keep it across add or addNode.
const UaNode *UaNodes::find(const NodeId &id) const
{
    const auto it = index.constFind(keyOf(id));
    return it == index.constEnd() ? nullptr : &nodes[size_t(it.value())];
}

// Casting const away is sound because this method is itself non-const. The pointer has the same
// short life as the one from find.
UaNode *UaNodes::mutableNode(const NodeId &id)
{
    return const_cast<UaNode *>(std::as_const(*this).find(id));
}

// The index takes the size before the push, which is the slot the node is about to get. An id
// added twice would make the index point to the newer node, so addNode looks for duplicates first.
// The returned reference is good until the next add.
UaNode &UaNodes::add(UaNode node)
{
    index.insert(keyOf(node.id), int(nodes.size()));
    nodes.push_back(std::move(node));
    return nodes.back();
}

// Stores the reference twice: link(85, 35, 2253) gives 85 a forward reference to 2253 and gives
// 2253 an inverse one back to 85. An end that does not exist is skipped without an error, so
// callers check what matters beforehand.
void UaNodes::link(const NodeId &from, const NodeId &type, const NodeId &to)
{
    if (UaNode *a = mutableNode(from))
        a->refs.push_back({type, true, to});
    if (UaNode *b = mutableNode(to))
        b->refs.push_back({type, false, from});
}

// Adding a known URI returns its existing index, so repeated calls are harmless. Index 0 is the
// OPC UA namespace set in the header, and the first new URI gets 1. Entries are not removed or
// reordered, because node ids carry these indexes.
UA_UInt16 UaNodes::addNamespace(const QByteArray &uri)
{
    const int existing = namespaces.indexOf(uri);
    if (existing >= 0)
        return UA_UInt16(existing);
    namespaces.append(uri);
    return UA_UInt16(namespaces.size() - 1);
}

// All checks that can fail come before the first change, so an error return leaves the address
// space as it was. On success out, if given, receives the final id, which matters when the number
// was generated.
UA_StatusCode UaNodes::addNode(UaNode node, const UA_NodeId &requested, const UA_NodeId &parent,
                               const UA_NodeId &referenceType, const UA_NodeId &typeDefinition, UA_NodeId *out)
{
    if (!find(parent))
        return UA_STATUSCODE_BADPARENTNODEIDINVALID;
    if (!find(referenceType))
        return UA_STATUSCODE_BADREFERENCETYPEIDINVALID;
    // A numeric id of 0 counts as no request in whatever namespace it is given. The generated id
    // then takes the namespace of the browse name, or 1 if that is 0, which keeps generated ids
    // out of the standard namespace.
    if (requested.isNull() || (!requested.isString && requested.numeric == 0)) {
        const uint16_t ns = node.browseName.namespaceIndex ? node.browseName.namespaceIndex : 1;
        // The counter starts at 50000 and is shared by all namespaces. The loop passes over
        // numbers that were already taken by an explicit request.
        do
            node.id = NodeId::num(nextNodeNumber++, ns);
        while (find(node.id));
    } else {
        if (find(requested))
            return UA_STATUSCODE_BADNODEIDEXISTS;
        node.id = requested;
    }
    // Copied first because the node is moved away on the next line, while the links and out still
    // need the id.
    const NodeId id = node.id;
    add(std::move(node));
    link(parent, referenceType, id);
    // An unknown type definition is not an error: the node is added without a type reference, and
    // browsing then reports a null type for it.
    if (find(typeDefinition))
        link(id, NodeId::num(40), typeDefinition);
    if (out)
        *out = id;
    return UA_STATUSCODE_GOOD;
}

// Climbs inverse HasSubtype references from type towards the root, and a type counts as its own
// subtype. It follows the first supertype found at each level. The limit of ten comparisons ends
// the walk even if the references formed a loop; for 47 against 33 the fourth comparison matches.
bool UaNodes::isSubtype(const NodeId &type, const NodeId &of) const
{
    NodeId current = type;
    for (int depth = 0; depth < 10; ++depth) {
        if (current == of)
            return true;
        const UaNode *n = find(current);
        if (!n)
            return false;
        bool moved = false;
        for (const UaRef &r : n->refs)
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

// Errors come back as the status inside the data value, so a read of many items can go on after a
// bad one. The session may be null, in which case a data source gets a null session id and a null
// context.
UA_DataValue UaNodes::readAttribute(const UaSession *s, const NodeId &id, uint32_t attribute, uint32_t timestamps)
{
    UA_DataValue dv;
    const UaNode *n = find(id);
    if (!n) {
        dv.hasStatus = true;
        dv.status = UA_STATUSCODE_BADNODEIDUNKNOWN;
        return dv;
    }
    const bool isVariable = n->nodeClass == ClassVariable || n->nodeClass == ClassVariableType;
    // For types handed over as finished binary bytes, such as node ids and names. put below is for
    // plain scalars and returns the variant so that the caller can set the matching field.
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
    // Both write masks are 0, in line with writeAttribute, which accepts nothing but the Value
    // attribute.
    case 6: case 7: put(Ua::UInt32).u = 0; break;
    case 8:
        // The class values are ordered so that the type classes start at 8; objects (1) and
        // variables (2) have no IsAbstract attribute.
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
        // Checked before the source is asked, so the callback of an unreadable variable is not run
        // by a read.
        if (!(n->accessLevel & UA_ACCESSLEVELMASK_READ)) {
            dv.hasStatus = true;
            dv.status = UA_STATUSCODE_BADNOTREADABLE;
            return dv;
        }
        // A data source takes precedence over the value function. It is told whether a source time
        // is wanted, and the null range asks for the whole value. The session id is a local copy,
        // valid just for the duration of the call.
        if (n->dataSource.read) {
            const NodeId sessionId = s ? s->sessionId : NodeId();
            const UA_StatusCode rc = n->dataSource.read(server, &sessionId, s ? s->context : nullptr, &n->id,
                                                        n->context, timestamps == 0 || timestamps == 2, nullptr, &dv);
            if (rc != UA_STATUSCODE_GOOD) {
                // The callback may have filled in part of the value before failing, so start
                // afresh and return the status alone.
                dv = UA_DataValue();
                dv.hasStatus = true;
                dv.status = rc;
                return dv;
            }
        } else if (n->value) {
            dv.hasValue = true;
            dv.value = n->value();
        }
        // The values of timestamps are 0 source, 1 server, 2 both and 3 neither. For 1 and 3 a
        // source time is dropped here even if the data source set one regardless.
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
    // Nodes store no array dimensions, so the value is reported as present but left as
    // constructed.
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
// Reached for unknown attributes and for those the node's class does not have. Resetting the value
// makes sure that just the status goes out.
invalid:
    dv = UA_DataValue();
    dv.hasStatus = true;
    dv.status = UA_STATUSCODE_BADATTRIBUTEIDINVALID;
    return dv;
}

// The order of the checks decides which error a client sees: unknown node, then attribute number
// outside 1 to 22, then not writable. So writing attribute 14 answers not writable, and 23 answers
// invalid attribute. The status of the source's write callback is passed on unchanged.
UA_StatusCode UaNodes::writeAttribute(const UaSession &s, const NodeId &id, uint32_t attribute,
                                      const UA_DataValue &value)
{
    const UaNode *n = find(id);
    if (!n)
        return UA_STATUSCODE_BADNODEIDUNKNOWN;
    if (attribute < 1 || attribute > 22)
        return UA_STATUSCODE_BADATTRIBUTEIDINVALID;
    if (attribute != 13 || n->nodeClass != ClassVariable || !n->dataSource.write)
        return UA_STATUSCODE_BADNOTWRITABLE;
    return n->dataSource.write(server, &s.sessionId, s.context, &n->id, n->context, nullptr, &value);
}

// A target that is not in the address space still gets all its fields, with empty names, class 0
// and a null type. Leaving any out would shift the rest of the response.
void UaNodes::referenceDescription(Writer &w, const UaRef &ref)
{
    const UaNode *target = find(ref.target);
    w.nodeId(ref.type);
    w.boolean(ref.forward);
    w.expandedNodeId(ref.target);
    if (target) {
        w.qualifiedName(target->browseName.namespaceIndex, target->browseName.name);
        w.localizedText(target->displayName.locale, target->displayName.text);
        w.u32(target->nodeClass);
        NodeId typeDefinition;
        // Only objects and variables have a type definition; other classes send a null id.
        if (target->nodeClass == ClassObject || target->nodeClass == ClassVariable)
            for (const UaRef &r : target->refs)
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

// The references are already encoded, so a parked remainder is a snapshot from the time of the
// browse and later changes to the nodes do not affect it. A maxRefs of 0 means no limit. With 2500
// references and a limit of 1000, the first 1000 go out and 1500 are parked.
void UaNodes::writeBrowseResult(UaSession &s, Writer &w, std::vector<QByteArray> refs, uint32_t maxRefs)
{
    QByteArray continuation;
    std::vector<QByteArray> rest;
    if (maxRefs > 0 && refs.size() > maxRefs) {
        rest.assign(refs.begin() + long(maxRefs), refs.end());
        refs.resize(maxRefs);
        // With no slot free the whole result becomes an error, without the first part, since the
        // client would have no way to ask for the rest.
        if (s.continuations.size() >= size_t(kMaxContinuationPoints)) {
            emptyBrowseResult(w, UA_STATUSCODE_BADNOCONTINUATIONPOINTS);
            return;
        }
        QByteArray point(8, '\0');
        // The count is in 32-bit words, so 2 fills exactly the 8 bytes of the point.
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

// All fields are read before any check, so that after an error result the reader stands at the
// next item. If decoding fails nothing is written, and the caller's loop ends because it tests the
// reader too.
void UaNodes::browseOne(UaSession &s, Reader &r, uint32_t maxRefs, Writer &w)
{
    const NodeId id = r.nodeId();
    const uint32_t direction = r.u32();
    const NodeId refType = r.nodeId();
    const bool subtypes = r.boolean();
    const uint32_t classMask = r.u32();
    r.u32(); // result mask: every field is always filled
    if (!r.ok())
        return;
    const UaNode *n = find(id);
    if (!n || direction > 2) {
        emptyBrowseResult(w, !n ? UA_STATUSCODE_BADNODEIDUNKNOWN : UA_STATUSCODE_BADBROWSEDIRECTIONINVALID);
        return;
    }
    if (!refType.isNull() && !find(refType)) {
        emptyBrowseResult(w, UA_STATUSCODE_BADREFERENCETYPEIDINVALID);
        return;
    }
    std::vector<QByteArray> refs;
    const std::vector<UaRef> all = n->refs;
    for (const UaRef &ref : all) {
        // Direction 0 is forward, 1 inverse and 2 both, so 2 passes this filter with any
        // reference. The type filter below is off when the client sent a null reference type.
        if ((direction == 0 && !ref.forward) || (direction == 1 && ref.forward))
            continue;
        if (!refType.isNull() && !(ref.type == refType || (subtypes && isSubtype(ref.type, refType))))
            continue;
        // Class values are single bits, so the mask can combine them: 3 keeps objects (1) and
        // variables (2) and drops object types (8). A mask of 0 keeps all, even references whose
        // target is unknown.
        if (classMask != 0) {
            const UaNode *target = find(ref.target);
            if (!target || !(target->nodeClass & classMask))
                continue;
        }
        Writer one;
        referenceDescription(one, ref);
        refs.push_back(one.data);
    }
    writeBrowseResult(s, w, std::move(refs), maxRefs);
}

void UaNodes::browse(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    // The server has no views: only the whole address space is browsed.
    const NodeId view = r.nodeId();
    // The view's timestamp and version are read just to reach the reference limit behind them.
    r.i64();
    r.u32();
    const uint32_t maxRefs = r.u32();
    const int n = r.arrayLength(8);
    if (r.ok() && !view.isNull())
        return call.fault(UA_STATUSCODE_BADVIEWIDUNKNOWN);
    if (r.ok() && n == 0)
        return call.fault(UA_STATUSCODE_BADNOTHINGTODO);
    // Checks that answer with a fault must come before this point, as the normal response starts
    // here.
    call.reply(530);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i)
        browseOne(*call.session(), r, maxRefs, w);
    w.emptyDiagnostics();
    call.finish();
}

// A continuation point works once. Whatever still does not fit is parked under a new point, which
// the client has to use next.
void UaNodes::browseNext(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    UaSession &s = *call.session();
    const bool release = r.boolean();
    const int n = r.arrayLength(4);
    call.reply(536);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const QByteArray point = r.byteString();
        auto it = s.continuations.find(point);
        if (it == s.continuations.end()) {
            emptyBrowseResult(w, UA_STATUSCODE_BADCONTINUATIONPOINTINVALID);
            continue;
        }
        // The entry is moved out and erased before the next part is written. This frees its slot,
        // so a session already at the limit of 16 can still park what remains.
        std::vector<QByteArray> refs = std::move(it->second);
        s.continuations.erase(it);
        if (release) {
            emptyBrowseResult(w, UA_STATUSCODE_GOOD);
        } else {
            // Follow-up parts hold up to 1000 references, whatever limit the original browse had.
            writeBrowseResult(s, w, std::move(refs), 1000);
        }
    }
    w.emptyDiagnostics();
    call.finish();
}

// Follows a path by keeping the set of nodes reached so far and replacing it with all matches of
// the next element. From 85, the element Server gives 2253, and ServerStatus then gives 2256.
// Elements are decoded even after the set has become empty, so that the reader ends up at the next
// path.
void UaNodes::translateOne(Reader &r, Writer &w)
{
    std::vector<NodeId> current{r.nodeId()};
    const int elements = r.arrayLength(6);
    // Must be asked now: the loop overwrites current, and an unknown start could then not be told
    // from a path without a match.
    const bool known = find(current.front()) != nullptr;
    for (int e = 0; e < elements && r.ok(); ++e) {
        const NodeId refType = r.nodeId();
        const bool inverse = r.boolean();
        const bool subtypes = r.boolean();
        uint16_t ns = 0;
        QByteArray name;
        r.qualifiedName(&ns, &name);
        std::vector<NodeId> next;
        for (const NodeId &id : current) {
            const UaNode *node = find(id);
            if (!node)
                continue;
            for (const UaRef &ref : node->refs) {
                // A reference's forward flag is the opposite of the element's inverse flag when
                // the two agree, so equal values mean the wrong direction.
                if (ref.forward == inverse)
                    continue;
                if (!refType.isNull() && !(ref.type == refType || (subtypes && isSubtype(ref.type, refType))))
                    continue;
                const UaNode *target = find(ref.target);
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
        return;
    }
    w.u32(UA_STATUSCODE_GOOD);
    w.i32(int32_t(current.size()));
    for (const NodeId &id : current) {
        w.expandedNodeId(id);
        // As the remaining path index, the largest value says that the whole path was resolved
        // within this server.
        w.u32(0xFFFFFFFF);
    }
}

void UaNodes::translateBrowsePaths(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const int n = r.arrayLength(8);
    call.reply(557);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i)
        translateOne(r, w);
    w.emptyDiagnostics();
    call.finish();
}

// The ids are not looked up, so an unknown one is echoed like any other and shows up as an error
// when it is used.
void UaNodes::registerNodes(UaServiceCall &call, bool registering)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const int n = r.arrayLength(1);
    std::vector<NodeId> ids;
    for (int i = 0; i < n && r.ok(); ++i)
        ids.push_back(r.nodeId());
    if (registering) {
        call.reply(563);
        w.i32(int32_t(ids.size()));
        for (const NodeId &id : ids)
            w.nodeId(id);
    } else {
        call.reply(569);
    }
    call.finish();
}

void UaNodes::read(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const double maxAge = r.f64();
    const uint32_t timestamps = r.u32();
    const int n = r.arrayLength(10);
    if (!r.ok())
        return call.fault(UA_STATUSCODE_BADDECODINGERROR);
    // Written as a negation so that NaN is refused as well as negative ages. An accepted age has
    // no further effect, because values are fetched anew for each read.
    if (!(maxAge >= 0))
        return call.fault(UA_STATUSCODE_BADMAXAGEINVALID);
    if (n == 0)
        return call.fault(UA_STATUSCODE_BADNOTHINGTODO);
    // Faults for the whole request end here; from now on a problem with one item is reported in
    // that item's data value.
    if (timestamps > 3)
        return call.fault(UA_STATUSCODE_BADTIMESTAMPSTORETURNINVALID);
    call.reply(634);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const NodeId id = r.nodeId();
        const uint32_t attribute = r.u32();
        r.string();
        r.qualifiedName(nullptr, nullptr);
        if (!r.ok())
            break;
        w.dataValue(readAttribute(call.session(), id, attribute, timestamps));
    }
    w.emptyDiagnostics();
    call.finish();
}

// Items are applied in request order and get a status each. There is no rollback: earlier writes
// stay in force when a later one fails.
void UaNodes::write(UaServiceCall &call)
{
    Reader &r = call.request();
    Writer &w = call.response();
    const int n = r.arrayLength(10);
    if (r.ok() && n == 0)
        return call.fault(UA_STATUSCODE_BADNOTHINGTODO);
    call.reply(676);
    w.i32(n);
    for (int i = 0; i < n && r.ok(); ++i) {
        const NodeId id = r.nodeId();
        const uint32_t attribute = r.u32();
        const QByteArray range = r.string();
        const UA_DataValue value = r.dataValue();
        if (!r.ok())
            break;
        // The value has been decoded by now even if it is refused, which keeps the reader in step.
        // Partial writes are turned down because the data source is called for whole values, with
        // a null range.
        w.u32(range.isEmpty() ? writeAttribute(*call.session(), id, attribute, value)
                              : UA_STATUSCODE_BADINDEXRANGEINVALID);
    }
    w.emptyDiagnostics();
    call.finish();
}
