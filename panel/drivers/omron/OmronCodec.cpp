// FINS memory area commands, the FINS/TCP packet layer and Host Link text frames of the Omron drivers.
#include "OmronCodec.h"

#include <drivers/common/HexText.h>
#include <drivers/common/TcpSocket.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace hmi {
namespace omron {

namespace {

struct AreaName
{
    const char *name;
    uint32_t area;
};

// Long and short names share an area number, which is also the index into the two code tables
// below, so the three must keep the same order.
const AreaName areaNames[] = {{"D", 0}, {"DM", 0}, {"C", 1}, {"CIO", 1}, {"W", 2},
                              {"WR", 2}, {"H", 3}, {"HR", 3}, {"A", 4}, {"AR", 4}};
const uint8_t wordCodes[] = {0x82, 0xB0, 0xB1, 0xB2, 0xB3};
const uint8_t bitCodes[] = {0x02, 0x30, 0x31, 0x32, 0x33};

// Always returns false, so a parser can set the message and leave in one statement. A null error
// pointer is accepted.
bool fail(std::string *error, const char *message)
{
    if (error)
        *error = message;
    return false;
}

// Guards strtoul, which would also take leading spaces and signs; an empty text is refused too.
bool allDigits(const std::string &text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// 0 ok, 1 conversion error or overflow, 2 above the limit.
int toNumber(const std::string &digits, unsigned long limit, unsigned long &out)
{
    // strtoul sets errno on overflow but does not clear it on success, so an old value would look
    // like an error.
    errno = 0;
    char *end = nullptr;
    out = std::strtoul(digits.c_str(), &end, 10);
    if (errno != 0 || !end || *end)
        return 1;
    return out > limit ? 2 : 0;
}

void putBe16(Bytes &out, unsigned value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}

void putBe32(Bytes &out, uint32_t value)
{
    putBe16(out, value >> 16);
    putBe16(out, value & 0xFFFF);
}

uint32_t be32(const uint8_t *p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Shared layout of reads and writes: the 10 header bytes, command 01 with its sub code, area code,
// word, bit and count, 18 bytes in all. Writes append their data after it.
Bytes commandFrame(const FinsHeader &header, uint8_t sub, uint8_t area, const Address &address, uint8_t bit,
                   unsigned count)
{
    Bytes frame(header.bytes, header.bytes + 10);
    frame.push_back(0x01);
    frame.push_back(sub);
    frame.push_back(area);
    putBe16(frame, address.word);
    frame.push_back(bit);
    putBe16(frame, count);
    return frame;
}

bool isHexDigit(char c)
{
    return hexDigit(uint8_t(c)) >= 0;
}

} // namespace

// Splits the text into area letters, word index and an optional bit after a dot. "h12.3" gives
// area 3, word 12, bit 3 with isBit 1, while "H12" gives a word address. Success clears the error
// text.
bool parseAddress(const std::string &text, Address &out, std::string *error)
{
    if (text.empty())
        return fail(error, "address is empty");
    size_t prefixEnd = 0;
    // The cast matters: isalpha is undefined for negative values, which a plain char above 127 may
    // have.
    while (prefixEnd < text.size() && std::isalpha(static_cast<unsigned char>(text[prefixEnd])))
        ++prefixEnd;
    if (prefixEnd == 0 || prefixEnd == text.size())
        return fail(error, "address must contain an area prefix and word index");
    std::string prefix = text.substr(0, prefixEnd);
    for (char &c : prefix)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    const AreaName *found = nullptr;
    for (const AreaName &a : areaNames)
        if (prefix == a.name)
            found = &a;
    if (!found)
        return fail(error, "unsupported memory area");
    const size_t dot = text.find('.', prefixEnd);
    // Takes the text up to the dot or the end. "D.5" leaves it empty, which allDigits refuses, and
    // a second dot is refused the same way in the bit part.
    const std::string wordText = text.substr(prefixEnd, dot == std::string::npos ? std::string::npos : dot - prefixEnd);
    if (!allDigits(wordText))
        return fail(error, "word index must be decimal");
    unsigned long word = 0;
    if (toNumber(wordText, 65535, word) != 0)
        return fail(error, "word index is out of range");
    // out is written only once area and word are valid; a bad bit index after this returns false
    // with out holding the word address.
    out = Address{found->area, 0, uint16_t(word), 0};
    if (dot != std::string::npos) {
        const std::string bitText = text.substr(dot + 1);
        if (!allDigits(bitText))
            return fail(error, "bit index must be decimal");
        unsigned long bit = 0;
        const int r = toNumber(bitText, 15, bit);
        if (r == 1)
            return fail(error, "bit index is out of range");
        if (r == 2)
            return fail(error, "bit index must be in range 0..15");
        out.bit = uint8_t(bit);
        out.isBit = 1;
    }
    if (error)
        error->clear();
    return true;
}

// The same area has different codes for word and bit access, for example 0x82 and 0x02 for area 0.
// An area beyond the tables yields 0.
uint8_t finsAreaCode(const Address &address)
{
    if (address.area > 4)
        return 0;
    return address.isBit == 1 ? bitCodes[address.area] : wordCodes[address.area];
}

// An empty result means the request was refused, here for a count of 0.
Bytes encodeMemoryRead(const FinsHeader &header, const Address &address, unsigned short count)
{
    if (count == 0)
        return {};
    return commandFrame(header, 0x01, finsAreaCode(address), address, address.isBit == 1 ? address.bit : 0, count);
}

// Accepts word addresses only. The count field has 16 bits, hence the limit of 65535, and each
// word goes out high byte first.
Bytes encodeMemoryWriteWords(const FinsHeader &header, const Address &address, const std::vector<unsigned short> &words)
{
    if (address.isBit != 0 || words.empty() || words.size() > 65535)
        return {};
    Bytes frame = commandFrame(header, 0x02, finsAreaCode(address), address, 0, unsigned(words.size()));
    for (unsigned short w : words)
        putBe16(frame, w);
    return frame;
}

// Accepts bit addresses only. Each bit takes a full byte, 0x01 or 0x00, and the count is in bits,
// starting at the address's own bit.
Bytes encodeMemoryWriteBits(const FinsHeader &header, const Address &address, const std::vector<bool> &bits)
{
    if (address.isBit != 1 || bits.empty() || bits.size() > 65535)
        return {};
    Bytes frame = commandFrame(header, 0x02, finsAreaCode(address), address, address.bit, unsigned(bits.size()));
    for (bool b : bits)
        frame.push_back(b ? 0x01 : 0x00);
    return frame;
}

// The minimum of 14 bytes is the 10-byte header, the command and the end code. A negative
// expectation skips that check. The SID, command and end code are filled in even when the reply is
// rejected, but data only when ok is set.
FinsResponse decodeFinsResponse(const Bytes &frame, int expectedSid, int expectedCommand)
{
    FinsResponse r;
    if (frame.size() < 14) {
        r.error = "FINS response is shorter than 14 bytes";
        return r;
    }
    r.sid = frame[9];
    r.command = uint16_t(frame[10] << 8 | frame[11]);
    r.endCode = uint16_t(frame[12] << 8 | frame[13]);
    // The SID is tested first, so the reply to another request is reported as a mismatch and its
    // end code is not blamed on this one.
    if (expectedSid >= 0 && r.sid != uint8_t(expectedSid))
        r.error = "FINS SID does not match request";
    else if (expectedCommand >= 0 && r.command != uint16_t(expectedCommand))
        r.error = "FINS response command does not match request";
    else if (r.endCode != 0)
        r.error = "FINS end code indicates PLC error";
    else {
        r.data.assign(frame.begin() + 14, frame.end());
        r.ok = true;
    }
    return r;
}

// The length field counts what follows it: command, error code and payload. A 4-byte payload gives
// length 12 in a 20-byte packet. A payload whose length would not fit in 32 bits returns an empty
// result.
Bytes encodeFinsTcpPacket(FinsTcpCommand command, const Bytes &payload, unsigned int errorCode)
{
    if (uint64_t(payload.size()) >= (uint64_t(1) << 32) - 8)
        return {};
    Bytes out = {'F', 'I', 'N', 'S'};
    putBe32(out, uint32_t(8 + payload.size()));
    putBe32(out, command);
    putBe32(out, errorCode);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes encodeFinsTcpNodeAddressRequest(unsigned int clientNode)
{
    Bytes payload;
    putBe32(payload, clientNode);
    return encodeFinsTcpPacket(FinsTcpNodeAddressRequest, payload, 0);
}

// Checks a complete packet, from the magic to the error code. ok is set only when the header
// reports no error, yet with an error code the command, code and payload are still filled in.
FinsTcpPacket decodeFinsTcpPacket(const Bytes &packet)
{
    FinsTcpPacket p;
    if (packet.size() < 16) {
        p.error = "FINS/TCP packet is shorter than 16 bytes";
        return p;
    }
    if (!(packet[0] == 'F' && packet[1] == 'I' && packet[2] == 'N' && packet[3] == 'S')) {
        p.error = "FINS/TCP magic is invalid";
        return p;
    }
    // The magic and the length field itself are not counted, hence the 8. The sum is 64-bit so a
    // huge length cannot wrap round to match.
    if (uint64_t(packet.size()) != uint64_t(be32(&packet[4])) + 8) {
        p.error = "FINS/TCP length is invalid";
        return p;
    }
    const uint32_t command = be32(&packet[8]);
    if (command >= 4) {
        p.error = "FINS/TCP command is unsupported";
        return p;
    }
    p.command = command;
    p.errorCode = be32(&packet[12]);
    p.payload.assign(packet.begin() + 16, packet.end());
    if (p.errorCode != 0)
        p.error = "FINS/TCP header reports an error";
    else
        p.ok = true;
    return p;
}

// Reads the fixed 16 bytes first to learn how much follows, then the rest. True means a packet
// arrived whole; the caller must still look at packet.ok, since decoding errors are reported
// there.
bool readFinsTcpPacket(TcpSocket &socket, FinsTcpPacket &packet, std::string *error)
{
    Bytes bytes(16);
    if (!socket.receiveExact(bytes.data(), 16, error))
        return false;
    if (!(bytes[0] == 'F' && bytes[1] == 'I' && bytes[2] == 'N' && bytes[3] == 'S'))
        return false;
    // The 16 bytes already include 8 of the counted ones. A length below 8 wraps to a very large
    // number, so the limit check below refuses it along with oversized packets.
    const uint32_t rest = be32(&bytes[4]) - 8u;
    if (rest > 65528u)
        return fail(error, "invalid FINS/TCP packet length");
    bytes.resize(16 + rest);
    if (rest && !socket.receiveExact(bytes.data() + 16, rest, error))
        return false;
    packet = decodeFinsTcpPacket(bytes);
    return true;
}

// XOR of all characters given. Both callers pass the text from '@' up to the check characters.
uint8_t hostLinkFcs(const std::string &text)
{
    uint8_t fcs = 0;
    for (char c : text)
        fcs ^= uint8_t(c);
    return fcs;
}

// Builds the text form of a FINS frame. The 12-byte minimum is the header plus the command code;
// the unit must fit two decimal digits and responseWait one hex digit. An empty string means
// refusal.
std::string encodeHostLinkFinsRequest(unsigned char unit, unsigned char responseWait, const Bytes &finsFrame)
{
    if (responseWait > 15 || unit >= 100 || finsFrame.size() < 12)
        return {};
    static const char digits[] = "0123456789ABCDEF";
    Bytes text = {'@', uint8_t('0' + unit / 10), uint8_t('0' + unit % 10), 'F', 'A', uint8_t(digits[responseWait])};
    // Only ICF, DA2, SA2 and SID of the 10 header bytes travel over Host Link; the other six are
    // left out.
    for (size_t i : {size_t(0), size_t(5), size_t(8), size_t(9)})
        appendHexUpper(text, finsFrame[i]);
    for (size_t i = 10; i < finsFrame.size(); ++i)
        appendHexUpper(text, finsFrame[i]);
    std::string out(text.begin(), text.end());
    Bytes fcs;
    // The check characters cover everything so far, so they must be computed before they and the
    // terminator are appended.
    appendHexUpper(fcs, hostLinkFcs(out));
    out.append(fcs.begin(), fcs.end());
    out += "*\r";
    return out;
}

// Delimiters, unit, command and check characters take 9 characters, so the minimum of 10 leaves at
// least one for the body. The unit, command and body are filled in only after the checksum
// matches.
HostLinkFrame decodeHostLinkFrame(const std::string &text)
{
    HostLinkFrame f;
    const size_t n = text.size();
    if (n < 10 || text[0] != '@' || text[n - 2] != '*' || text[n - 1] != '\r') {
        f.error = "HostLink frame delimiters are invalid";
        return f;
    }
    if (!std::isdigit(static_cast<unsigned char>(text[1])) || !std::isdigit(static_cast<unsigned char>(text[2]))) {
        f.error = "HostLink unit number is invalid";
        return f;
    }
    if (!isHexDigit(text[n - 4]) || !isHexDigit(text[n - 3])) {
        f.error = "HostLink FCS is not hexadecimal";
        return f;
    }
    const uint8_t fcs = uint8_t(hexDigit(uint8_t(text[n - 4])) << 4 | hexDigit(uint8_t(text[n - 3])));
    if (hostLinkFcs(text.substr(0, n - 4)) != fcs) {
        f.error = "HostLink FCS mismatch";
        return f;
    }
    f.unit = uint8_t((text[1] - '0') * 10 + (text[2] - '0'));
    f.command = text.substr(3, 2);
    f.body = text.substr(5, n - 9);
    f.ok = true;
    return f;
}

// Unwraps the text frame, turns its hex pairs into bytes and hands a rebuilt FINS frame to
// decodeFinsResponse, so both transports share the SID, command and end code checks. A negative
// expectedUnit accepts any unit.
FinsResponse decodeHostLinkFinsResponse(const std::string &text, int expectedUnit, int expectedSid,
                                        int expectedCommand)
{
    FinsResponse r;
    const HostLinkFrame frame = decodeHostLinkFrame(text);
    if (!frame.ok) {
        r.error = frame.error;
        return r;
    }
    if (frame.command != "FA") {
        r.error = "HostLink response command is not FA";
        return r;
    }
    if (expectedUnit >= 0 && frame.unit != uint8_t(expectedUnit)) {
        r.error = "HostLink unit does not match request";
        return r;
    }
    if (frame.body.size() <= 17 || frame.body.size() % 2 != 0) {
        r.error = "HostLink FINS response payload length is invalid";
        return r;
    }
    Bytes body;
    for (size_t i = 0; i < frame.body.size(); i += 2) {
        const int high = hexDigit(uint8_t(frame.body[i]));
        const int low = hexDigit(uint8_t(frame.body[i + 1]));
        if (high < 0 || low < 0) {
            r.error = "HostLink FINS response payload is not hexadecimal";
            return r;
        }
        body.push_back(uint8_t(high << 4 | low));
    }
    if (body[0] != 0) {
        r.error = "HostLink response code indicates an error";
        return r;
    }
    // The body holds at least nine bytes (checked above): response code, ICF, DA2, SA2, SID, command, end code.
    Bytes fins(body.size() + 5, 0);
    // Restores the 10-byte header: ICF goes to 0, DA2 to 5, and from SA2 on everything shifts by
    // 5, which puts the SID at 9 and the command at 10. The omitted fields stay 0. Nine body bytes
    // become the 14 that decodeFinsResponse requires.
    fins[0] = body[1];
    fins[5] = body[2];
    for (size_t i = 3; i < body.size(); ++i)
        fins[i + 5] = body[i];
    return decodeFinsResponse(fins, expectedSid, expectedCommand);
}

} // namespace omron
} // namespace hmi
