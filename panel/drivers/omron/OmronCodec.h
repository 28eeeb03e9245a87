#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hmi {

class TcpSocket;

namespace omron {

using Bytes = std::vector<uint8_t>;

// Memory areas: 0 data memory, 1 core I/O, 2 work, 3 holding, 4 auxiliary.
struct Address
{
    uint32_t area = 0;
    int isBit = 0;
    uint16_t word = 0;
    uint8_t bit = 0;
};

// ICF, RSV, GCT, DNA, DA1, DA2, SNA, SA1, SA2, SID in wire order.
struct FinsHeader
{
    uint8_t bytes[10] = {0x80, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0};
    uint8_t &da1() { return bytes[4]; }
    uint8_t &sa1() { return bytes[7]; }
    uint8_t &sid() { return bytes[9]; }
};

struct [[nodiscard]] FinsResponse
{
    bool ok = false;
    uint8_t sid = 0;
    uint16_t command = 0;
    uint16_t endCode = 0;
    Bytes data;
    std::string error;
};

bool parseAddress(const std::string &text, Address &out, std::string *error);
uint8_t finsAreaCode(const Address &address);
// Encoders give an empty frame for what they cannot encode.
Bytes encodeMemoryRead(const FinsHeader &header, const Address &address, unsigned short count);
Bytes encodeMemoryWriteWords(const FinsHeader &header, const Address &address, const std::vector<unsigned short> &words);
Bytes encodeMemoryWriteBits(const FinsHeader &header, const Address &address, const std::vector<bool> &bits);
// An expected SID or command below 0 is not checked.
FinsResponse decodeFinsResponse(const Bytes &frame, int expectedSid, int expectedCommand);

// FINS/TCP: every FINS frame travels behind a 16-byte header ("FINS", length, command, error code).
enum FinsTcpCommand : uint32_t {
    FinsTcpNodeAddressRequest = 0,
    FinsTcpNodeAddressReply = 1,
    FinsTcpFrame = 2,
    FinsTcpFrameError = 3
};

struct [[nodiscard]] FinsTcpPacket
{
    bool ok = false;
    uint32_t command = 0;
    uint32_t errorCode = 0;
    Bytes payload;
    std::string error;
};

Bytes encodeFinsTcpPacket(FinsTcpCommand command, const Bytes &payload, unsigned int errorCode);
Bytes encodeFinsTcpNodeAddressRequest(unsigned int clientNode);
FinsTcpPacket decodeFinsTcpPacket(const Bytes &packet);
// Reads one packet from the stream. False with the socket's text, with "invalid FINS/TCP packet length",
// or without a text when the reply does not begin with "FINS" (the socket then stays open).
bool readFinsTcpPacket(TcpSocket &socket, FinsTcpPacket &packet, std::string *error);

// Host Link "FA" text frames carrying FINS commands.
struct [[nodiscard]] HostLinkFrame
{
    bool ok = false;
    uint8_t unit = 0;
    std::string command;
    std::string body;
    std::string error;
};

uint8_t hostLinkFcs(const std::string &text);
std::string encodeHostLinkFinsRequest(unsigned char unit, unsigned char responseWait, const Bytes &finsFrame);
HostLinkFrame decodeHostLinkFrame(const std::string &text);
FinsResponse decodeHostLinkFinsResponse(const std::string &text, int expectedUnit, int expectedSid,
                                        int expectedCommand);

} // namespace omron
} // namespace hmi
