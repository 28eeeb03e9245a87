/*
 * Feeds a generated byte stream, in 256-byte pieces, to the FrameStream each receiver supplies and
 * times how long it takes to draw all frames out. The stream's builder reports how many frames it
 * wrote, which is compared with the number extracted, and the buffer's largest size is held
 * against its own cap. The two benchmarks differ just in frame class, payload sizes and buffer
 * factory.
 */
#include "CoreBenchMain.h"

#include <dunmeretool/link/ServiceFrame.h>
#include <dunmeretool/pages/iolink/IoLink_Module.h>
#include <dunmeretool/pages/weighing/WeighSerialLink.h>

#include <QElapsedTimer>

#include <random>

// Frame extraction of the serial function modules' receivers over 1 MiB of a
// line stream: replies of several sizes with 10 % noise bytes between them
// (start and end bytes among the noise), read in pieces as a serial port gives them.
namespace {

constexpr int kMiB = 1 << 20;
constexpr int kReadSize = 256;

QByteArray lineStream(quint8 frameClass, const QList<int> &payloadSizes, int *frameCount)
{
    // A fixed seed gives the same bytes on every run, so timings and lost frames can be compared.
    std::mt19937 random(7);
    QByteArray stream;
    // The size is tested only before each frame, so the last one may run past 1 MiB; the extra 1
    // KiB leaves room for it.
    stream.reserve(kMiB + 1024);
    *frameCount = 0;
    for (int i = 0; stream.size() < kMiB; ++i) {
        const int size = payloadSizes.at(i % payloadSizes.size());
        QByteArray payload(size, '\0');
        for (char &b : payload)
            b = char(random() % 256);
        const QByteArray frame = ServiceFrame::build(frameClass, quint8(1 + i % 10), payload) + ServiceFrame::kEnd;
        // A ninth of the frame makes noise a tenth of the total: a 90-byte frame gets 10 bytes
        // before it.
        const int noise = frame.size() / 9;
        for (int n = 0; n < noise; ++n) {
            // Two picks of 16 force a delimiter, so at least one noise byte in eight on average
            // can look like a frame's start or end.
            const int pick = int(random() % 16);
            stream.append(pick == 0 ? ServiceFrame::kStart : pick == 1 ? ServiceFrame::kEnd : char(random() % 256));
        }
        stream.append(frame);
        ++*frameCount;
    }
    return stream;
}

void extractAll(benchmark::State &state, FrameStream (*newBuffer)(), const QByteArray &stream, int expected)
{
    int peak = 0;
    int frames = 0;
    int cap = 0;
    for (auto _ : state) {
        FrameStream buffer = newBuffer();
        cap = buffer.cap();
        frames = 0;
        QElapsedTimer timer;
        timer.start();
        for (int offset = 0; offset < stream.size(); offset += kReadSize) {
            buffer.append(stream.mid(offset, kReadSize));
            // Measured after the append and before frames are taken, when the buffer is fullest.
            peak = qMax(peak, buffer.size());
            // One piece may complete several short frames, so it takes until an empty result.
            for (QByteArray f = buffer.takeFrame(); !f.isEmpty(); f = buffer.takeFrame())
                ++frames;
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    // Holds the count of one pass; the flag multiplies it by the iterations before dividing by the
    // time.
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_buffer_bytes"] = double(peak);
    state.counters["buffer_cap_bytes"] = double(cap);
    state.counters["frames_lost"] = double(expected - frames);
    if (peak > cap)
        state.SkipWithError("the buffer grew above its cap");
}

void ioLinkReceiver(benchmark::State &state)
{
    // Static, because the library may call this function several times while it settles the
    // iteration count; the stream and its count are made once.
    static int count = 0;
    // Sizes of real replies: results, I/O parameters, port configuration, ISDU, port information.
    static const QByteArray stream = lineStream(IoLink_Module::kFrameClass, {2, 4, 13, 238, 381}, &count);
    extractAll(state, &IoLink_Module::newReceiveBuffer, stream, count);
}
BENCHMARK(ioLinkReceiver)->UseManualTime()->Unit(benchmark::kMillisecond);

void weighingReceiver(benchmark::State &state)
{
    // Payloads average 18 bytes here against about 128 in ioLinkReceiver, so the same MiB holds
    // many more frames and the cost per frame weighs more.
    static int count = 0;
    // Results, live data, calibration points, parameters.
    static const QByteArray stream = lineStream(WeighSerialLink::kFrameClass, {2, 13, 18, 39}, &count);
    extractAll(state, &WeighSerialLink::newReceiveBuffer, stream, count);
}
BENCHMARK(weighingReceiver)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return runCoreBenchmarks(argc, argv); }
