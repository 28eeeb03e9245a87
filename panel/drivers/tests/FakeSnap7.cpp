// A stand-in Snap7 library for the adapter's loading rules: the client functions with one of them left
// out (FAKE_SNAP7_NO_ERROR_TEXT, FAKE_SNAP7_NO_PDU_LENGTH). Every call fails with code 7; the
// connection attempts are counted and the last one's arguments kept, for the tests to read.
#include <platform/snap7/snap7.h>

#include <cstdio>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

extern "C" {
__attribute__((visibility("default"))) int fake_snap7_connects = 0;
__attribute__((visibility("default"))) char fake_snap7_last_connect[128] = {};
}

FAKE_EXPORT S7Object Cli_Create(void)
{
    return 1;
}

FAKE_EXPORT void Cli_Destroy(S7Object *client)
{
    *client = 0;
}

FAKE_EXPORT int Cli_ConnectTo(S7Object, const char *host, int rack, int slot)
{
    ++fake_snap7_connects;
    std::snprintf(fake_snap7_last_connect, sizeof fake_snap7_last_connect, "%s %d %d", host, rack, slot);
    return 7;
}

FAKE_EXPORT int Cli_Disconnect(S7Object)
{
    return 0;
}

FAKE_EXPORT int Cli_ReadMultiVars(S7Object, S7DataItem *, int)
{
    return 7;
}

FAKE_EXPORT int Cli_WriteArea(S7Object, int, int, int, int, int, void *)
{
    return 7;
}

#ifndef FAKE_SNAP7_NO_PDU_LENGTH
FAKE_EXPORT int Cli_GetPduLength(S7Object, int *requested, int *negotiated)
{
    *requested = *negotiated = 240;
    return 0;
}
#endif

#ifndef FAKE_SNAP7_NO_ERROR_TEXT
FAKE_EXPORT int Cli_ErrorText(int, char *text, int)
{
    text[0] = 'x';
    text[1] = 0;
    return 0;
}
#endif
