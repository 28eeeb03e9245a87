// What a coupler sends the device tool, and the firmware files it reads: the
// scan's information reply, the factory tool's module record, the function
// modules' frame stream (both endings), the I/O monitor's replies (with and
// without the serial check) and Intel HEX images. The first byte picks the
// reader; stream readers get the rest cut into reads of a size the second byte gives.
#include "FuzzSupport.h"

#include <dunmeretool/link/IntelHexImage.h>
#include <dunmeretool/link/ModuleReply.h>
#include <dunmeretool/link/ServiceFrame.h>
#include <dunmeretool/pages/iomonitor/IoMonitorFrames.h>
#include <dunmeretool/shell/ScanReply.h>

#include <QBuffer>

namespace {

enum Reader { Scan, Record, FrameEnds, FrameLength, IoReplies, IoRepliesChecked, IntelHex, Readers };

void scanReply(const QByteArray &bytes)
{
    const ScanReply reply = ScanReply::parse(bytes);
    if (!reply.valid && (!reply.type.isEmpty() || !reply.submodules.isEmpty()))
        fuzzFail("a reply without a module type gave fields");
    if (reply.submodules.size() > qMax(reply.subnum, 0))
        fuzzFail("more sub-modules than the reply counts");
}

void moduleRecord(const QByteArray &bytes)
{
    ModuleReply reply;
    const bool taken = ModuleReply::fromDatagram(bytes, reply);
    if (taken != (bytes.size() >= ModuleReply::kSize))
        fuzzFail("a record taken from a datagram of the wrong size");
    if (taken && (reply.name().size() > 60 || reply.mac().size() != 17 || reply.ip().count('.') != 3))
        fuzzFail("a record field outside its place");
}

void frameStream(FrameStream::Ending ending, int step, const QByteArray &bytes)
{
    constexpr int kLargest = 512;
    constexpr int kCap = 4096;
    FrameStream stream(ending, kLargest, kCap);
    for (int at = 0; at < bytes.size(); at += step) {
        stream.append(bytes.mid(at, step));
        if (stream.size() > kCap)
            fuzzFail("the frame stream outgrew its cap");
        for (QByteArray frame = stream.takeFrame(); !frame.isEmpty(); frame = stream.takeFrame()) {
            if (frame.at(0) != ServiceFrame::kStart || frame.size() > kLargest
                || !ServiceFrame::intact(frame.constData(), frame.size()))
                fuzzFail("a frame that is not one");
        }
    }
}

void ioReplies(bool checked, int dataLength, int step, const QByteArray &bytes)
{
    IoReplyReader reader(checked);
    for (int at = 0; at < bytes.size(); at += step) {
        reader.append(bytes.mid(at, step));
        if (reader.size() > IoReplyReader::kCap)
            fuzzFail("the reply buffer outgrew its cap");
        QByteArray data;
        int taken = 0;
        while (reader.takeReply(dataLength, &data)) {
            // Each reply takes bytes off the buffer, so a round ends.
            if (++taken > bytes.size())
                fuzzFail("more replies than bytes");
            if (data.size() > qMax(dataLength, bytes.size()))
                fuzzFail("reply data longer than what arrived");
        }
    }
}

void intelHex(const QByteArray &bytes)
{
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);
    QByteArray image;
    if (IntelHexImage().read(file, image) && image.size() > IntelHexImage::kLargestImage)
        fuzzFail("an image larger than any firmware");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int step = data[1] % 64 + 1;
    const QByteArray bytes = fuzzBytes(data + 2, size - 2);
    switch (data[0] % Readers) {
    case Scan: scanReply(bytes); break;
    case Record: moduleRecord(bytes); break;
    case FrameEnds: frameStream(FrameStream::FirstIntactEnd, step, bytes); break;
    case FrameLength: frameStream(FrameStream::LengthField, step, bytes); break;
    // The second byte also gives the data length of the expected reply, up to 63 bytes.
    case IoReplies: ioReplies(false, data[1] >> 2, step, bytes); break;
    case IoRepliesChecked: ioReplies(true, data[1] >> 2, step, bytes); break;
    case IntelHex: intelHex(bytes); break;
    }
    return 0;
}
