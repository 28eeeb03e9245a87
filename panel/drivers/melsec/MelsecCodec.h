#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {
namespace melsec {

enum class DeviceKind : uint8_t { Bit = 0, Word = 1 };

struct DeviceAddress
{
    std::string device;
    uint8_t code = 0;
    DeviceKind kind = DeviceKind::Word;
    uint32_t number = 0;
    int bit = -1;
};

struct Mc3eRoute
{
    uint8_t networkNo = 0;
    uint8_t pcNo = 0xFF;
    uint16_t moduleIo = 0x03FF;
    uint8_t station = 0;
    uint16_t monitoringTimer = 16;
};

struct Mc3eResponse
{
    uint16_t completionCode = 0;
    std::vector<uint8_t> payload;
};

struct McAsciiResponse
{
    uint16_t completionCode = 0;
    std::string payload;
};

using Bytes = std::vector<uint8_t>;

// Address texts such as D100, X1F or D200.3, with the MC or the FX device list.
bool parseAddress(const std::string &text, DeviceAddress &out, std::string *error);
bool parseFxAddress(const std::string &text, DeviceAddress &out, std::string *error);
const char *completionCodeName(uint16_t code);

// Binary 3E and 4E frames. Encoders throw std::invalid_argument with the message.
Bytes encodeBatchRead(const Mc3eRoute &route, const DeviceAddress &address, uint16_t points);
Bytes encodeBatchWriteBits(const Mc3eRoute &route, const DeviceAddress &address, const std::vector<uint8_t> &bits);
Bytes encodeBatchWriteWords(const Mc3eRoute &route, const DeviceAddress &address, const std::vector<uint16_t> &words);
bool decodeResponse(const Bytes &response, Mc3eResponse &out, std::string *error);
Bytes encode4eRequest(const Bytes &request3e, uint16_t serial);
bool decode4eResponse(const Bytes &response, uint16_t serial, Mc3eResponse &out, std::string *error);
bool decodeWords(const Mc3eResponse &response, uint16_t points, std::vector<uint16_t> &out, std::string *error);
bool decodeBits(const Mc3eResponse &response, uint16_t points, std::vector<uint8_t> &out, std::string *error);

// ASCII 3E frames.
Bytes encodeAsciiBatchRead(const Mc3eRoute &route, const DeviceAddress &address, uint16_t points);
Bytes encodeAsciiBatchWriteWords(const Mc3eRoute &route, const DeviceAddress &address,
                                 const std::vector<uint16_t> &words);
Bytes encodeAsciiBatchWriteBits(const Mc3eRoute &route, const DeviceAddress &address,
                                const std::vector<uint8_t> &bits);
bool decodeAsciiResponse(const Bytes &response, McAsciiResponse &out, std::string *error);
bool decodeAsciiWords(const McAsciiResponse &response, uint16_t points, std::vector<uint16_t> &out,
                      std::string *error);
bool decodeAsciiBits(const McAsciiResponse &response, uint16_t points, std::vector<uint8_t> &out,
                     std::string *error);

// A-compatible 1E frames.
struct A1eResponse
{
    uint8_t completionCode = 0;
    std::vector<uint8_t> payload;
};

Bytes encodeA1eRead(const DeviceAddress &address, uint16_t points, uint8_t pcNo, uint16_t monitoringTimer);
Bytes encodeA1eWriteWords(const DeviceAddress &address, const std::vector<uint16_t> &words, uint8_t pcNo,
                          uint16_t monitoringTimer);
Bytes encodeA1eWriteBits(const DeviceAddress &address, const std::vector<uint8_t> &bits, uint8_t pcNo,
                         uint16_t monitoringTimer);
bool decodeA1eResponse(const Bytes &bytes, uint8_t command, uint32_t expectedPayloadBytes, A1eResponse &out,
                       std::string *error);
bool decodeA1eWords(const A1eResponse &response, uint16_t points, std::vector<uint16_t> &out, std::string *error);
bool decodeA1eBits(const A1eResponse &response, uint16_t points, std::vector<uint8_t> &out, std::string *error);

// The FX programming port: its byte memory map and ASCII command frames.
struct FxSerialAddress
{
    std::string device;
    uint8_t code = 0;
    uint32_t number = 0;
    int bit = -1;
    uint16_t byteAddress = 0;
    uint8_t bitOffset = 0;
    bool isBit = false;
};

bool mapFxSerialAddress(const DeviceAddress &address, FxSerialAddress &out, std::string *error);
Bytes encodeFxRead(uint16_t byteAddress, uint8_t count);
Bytes encodeFxWrite(uint16_t byteAddress, const Bytes &data);
bool decodeFxRead(const Bytes &reply, uint8_t count, Bytes &data, std::string *error);
bool decodeFxAcknowledgement(const Bytes &reply, std::string *error);

} // namespace melsec
} // namespace hmi
