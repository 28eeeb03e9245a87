// Link frames into one simulated PLC, as its data port hands them over: the
// frame reader and the handlers of every class, downloads and reloads included.
// An input is a sequence of chunks, each a length byte pair (little-endian), a
// mode byte and the chunk: mode 0 sends the chunk as it is; otherwise the chunk
// is the class byte, the command and the payload, framed with a length field and
// a checksum that hold (mode 1) or with the chunk's own length field (mode 2).
#include "FuzzSupport.h"

#include <shell/PLCInstance.h>
#include <shell/CoSimSharedMemory.h>
#include <shell/LinkFrame.h>

#include <QTemporaryDir>

#include <cstdlib>

#include <sys/mman.h>

namespace {

PLCInstance *g_plc = nullptr;
QTemporaryDir *g_root = nullptr;

QByteArray framed(const QByteArray &chunk, bool ownLength)
{
    QByteArray f;
    f.append(char(kLinkSync));
    f.append(chunk.left(1));
    const QByteArray body = chunk.mid(1);
    if (ownLength || body.size() < 2) {
        f += body;
    } else {
        const quint32 n = quint32(body.size() - 2);
        f += body.left(2);
        f.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
        f += body.mid(2);
    }
    quint16 sum = 0;
    for (char c : f)
        sum = quint16(sum + quint8(c));
    sum = quint16(0u - sum);
    return f.append(char(sum >> 8)).append(char(sum));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzQuietApplication();
    g_root = new QTemporaryDir;  // the instance folder, for the whole run
    const QString name = QStringLiteral("fuzz%1").arg(QCoreApplication::applicationPid());
    g_plc = new PLCInstance(name, g_root->path());
    g_plc->start();
    // The instance runs until the process ends; its shared section and its folder go with it.
    static const QByteArray section = '/' + CoSimSharedMemory::keyFor(name, g_plc->dataPort()).toUtf8();
    std::atexit([] {
        shm_unlink(section.constData());
        g_root->remove();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    for (int at = 0; at + 3 <= input.size();) {
        const int n = quint8(input[at]) | quint8(input[at + 1]) << 8;
        const int mode = quint8(input[at + 2]) % 3;
        const QByteArray chunk = input.mid(at + 3, n);
        at += 3 + n;
        (void)g_plc->handleFrame(mode == 0 ? chunk : framed(chunk, mode == 2));
    }
    return 0;
}
