// The OPC UA server layer's decoders, as a client's bytes reach them: one input is the
// byte stream of one connection (hello, open, messages), seeded with streams recorded
// from node-opcua. Every malformed chunk must end in an ERR message, never a crash.
#include "FuzzOpcUaServer.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UA_Server_processBytesForTest(fuzzOpcUaServer(), QByteArray(reinterpret_cast<const char *>(data), int(size)));
    return 0;
}
