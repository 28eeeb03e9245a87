#pragma once

// The client interface of our S7 communication library libsnap7.so: ISO-on-TCP (RFC 1006) with the COTP
// connection to a rack and slot, the S7 communication set-up and multi-item reads and area writes. The
// S7 drivers load it at run time by these names. Every int result is 0 for success.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uintptr_t S7Object; // a client handle; 0 is no client

// One item of a multi-item read, in the library's published layout.
typedef struct S7DataItem
{
    int Area;     // 0x81 inputs, 0x82 outputs, 0x83 flags, 0x84 data block, 0x1D timers, 0x1C counters
    int WordLen;  // 0x01 bit, 0x02 byte, 0x1C counter, 0x1D timer
    int Result;   // set per item: 0 when the PLC delivered it
    int DBNumber; // data block number for 0x84
    int Start;    // byte offset; bit number (byte * 8 + bit) for bits; timer or counter number
    int Amount;   // elements of WordLen
    void *pdata;  // Amount elements' worth of bytes
} S7DataItem;

#define S7_AREA_PE 0x81
#define S7_AREA_PA 0x82
#define S7_AREA_MK 0x83
#define S7_AREA_DB 0x84
#define S7_AREA_CT 0x1C
#define S7_AREA_TM 0x1D

#define S7_WL_BIT 0x01
#define S7_WL_BYTE 0x02
#define S7_WL_COUNTER 0x1C
#define S7_WL_TIMER 0x1D

S7Object Cli_Create(void);
void Cli_Destroy(S7Object *client);
// address: "host" (port 102) or "host:port"
int Cli_ConnectTo(S7Object client, const char *address, int rack, int slot);
int Cli_Disconnect(S7Object client);
int Cli_ReadMultiVars(S7Object client, S7DataItem *items, int count);
int Cli_WriteArea(S7Object client, int area, int dbNumber, int start, int amount, int wordLen, void *data);
int Cli_GetPduLength(S7Object client, int *requested, int *negotiated);
int Cli_ErrorText(int code, char *text, int size);

#ifdef __cplusplus
}
#endif
