/*
 * Builds one server in the process on the first call and returns the same pointer on later calls,
 * so whatever state the server keeps carries over from one fuzz input to the next. Reads of the
 * variable go to a callback that returns a constant, and writes go to one that stores nothing, so
 * the variable's value stays the same whatever the inputs write. The unnamed namespace gives each
 * source file that includes this header a server of its own.
 */
#pragma once

// The OPC UA server of the fuzz targets: the None policy, anonymous sessions and
// one folder with a variable T1 served from a data source.
#include <services/opcua/UaServer.h>

namespace {

UA_StatusCode readValue(UA_Server *, const UA_NodeId *, void *, const UA_NodeId *, void *, UA_Boolean,
                        const UA_NumericRange *, UA_DataValue *value)
{
    value->hasValue = true;
    value->value = Ua::Variant::scalar(Ua::Double);
    value->value.d = 1.5;
    return UA_STATUSCODE_GOOD;
}

// Accepts the write and drops the value: a client that writes 7 gets a good status and still reads
// 1.5.
UA_StatusCode writeValue(UA_Server *, const UA_NodeId *, void *, const UA_NodeId *, void *, const UA_NumericRange *,
                         const UA_DataValue *)
{
    return UA_STATUSCODE_GOOD;
}

inline UA_Server *fuzzOpcUaServer()
{
    static UA_Server *s = [] {
        UA_Server *made = UA_Server_new();
        UA_ServerConfig *config = UA_Server_getConfig(made);
        UA_ServerConfig_setMinimalCustomBuffer(config, 0, nullptr, 0, 0);
        config->applicationDescription.applicationUri = "urn:fuzz";
        const UA_UInt16 ns = UA_Server_addNamespace(made, "urn:fuzz");
        UA_NodeId folder;
        UA_ObjectAttributes objectAttributes;
        objectAttributes.displayName = UA_LOCALIZEDTEXT("en", "HMI");
        // The null id leaves the choice to the server, which returns it in folder; the variable
        // below needs that id as its parent, so this call comes first.
        UA_Server_addObjectNode(made, UA_NODEID_NULL(), UA_NODEID_NUMERIC(0, 85), UA_NODEID_NUMERIC(0, 35),
                                UA_QUALIFIEDNAME(ns, "HMI"), UA_NODEID_NUMERIC(0, 61), objectAttributes, nullptr,
                                &folder);
        UA_VariableAttributes attributes;
        attributes.displayName = UA_LOCALIZEDTEXT("en", "T1");
        attributes.dataType = UA_NODEID_NUMERIC(0, 11);
        attributes.accessLevel = attributes.userAccessLevel = 3;
        UA_DataSource source;
        source.read = readValue;
        source.write = writeValue;
        UA_Server_addDataSourceVariableNode(made, UA_NODEID_STRING(ns, "T1"), folder, UA_NODEID_NUMERIC(0, 47),
                                            UA_QUALIFIEDNAME(ns, "T1"), UA_NODEID_NUMERIC(0, 63), attributes, source,
                                            nullptr, nullptr);
        return made;
    }();
    return s;
}

} // namespace

