// Pack transfer and view snapshots of the HMI runtime. Targets: a 20 MiB pack
// over loopback in at most 10 s with the IDE's 512-byte chunks, each
// acknowledged (64 KiB chunks and a plain TCP copy of the same bytes beside
// it as the lower bound); one view snapshot of a 300-element screen at most
// 20 ms, built for 10 channels in turn; the answer to a sender that asks whether
// the runtime holds the 64 MiB pack it sent last (its end went unanswered)
// within a frame of the panel, 16 ms, as the runtime's thread is held by it.
#include "CoreBenchMain.h"

#include <palisade/engine/Engine.h>
#include <palisade/entry/HmiFileTransfer.h>

#include <foundation/link/LinkProtocol.h>
#include <foundation/link/PlcFileInfo.h>

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kPackBytes = 20 * 1024 * 1024;

QByteArray packBytes(int size = kPackBytes)
{
    // Left uninitialised because the loop overwrites every byte, which spares a first pass over up
    // to 64 MiB.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131 + 7) & 0xff);
    return bytes;
}

// Returns a connected descriptor that the caller must close, or -1 when the connection is refused;
// on that path the socket is already closed here.
int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    // Without this, Nagle's algorithm could hold back the short last segment of a frame until the
    // earlier ones are acknowledged, and that wait would be counted into every chunk's exchange.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

bool sendAll(int fd, const QByteArray &bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the buffer, so the loop resumes at the first byte not yet
        // taken. MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise
        // SIGPIPE would end the whole benchmark process.
        const ssize_t n = ::send(fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

bool readExactly(int fd, quint8 *into, int size)
{
    int got = 0;
    while (got < size) {
        // TCP keeps no frame boundaries, so a reply can arrive in pieces and is collected until
        // size bytes are there. A return of 0 means the peer closed early and counts as failure,
        // like an error.
        const ssize_t n = ::recv(fd, into + got, size_t(size - got), 0);
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

bool readAck(int fd, quint8 *status)
{
    // A frame is 10 bytes around its payload, as in readChallenge, and an acknowledgement carries
    // one payload byte: 11 in all, with the status at offset 8. The status is written only when
    // the whole frame came.
    quint8 ack[11];
    if (!readExactly(fd, ack, 11))
        return false;
    *status = ack[8];
    return true;
}

// The challenge the runtime sends each client first; unsigned uploads leave it unused.
bool readChallenge(int fd)
{
    quint8 frame[10 + PackUploadInfo::ChallengeSize];
    return readExactly(fd, frame, int(sizeof frame));
}

// The transfer server on a thread of its own with its event loop.
struct ServerThread
{
    QThread thread;
    HmiFileTransfer *server = nullptr;
    quint16 port = 0;

    // Returns only once the server has tried its ports, so port can be read straight after
    // construction. It stays 0 if none could be opened, and uploads then fail at the connect.
    explicit ServerThread(const QString &target)
    {
        thread.start();
        // The context object lives on the new thread, so functions invoked on it run in that
        // thread's event loop. Creating the server there gives it that thread's affinity. The
        // blocking call is also what makes capturing target and this frame by reference valid.
        context = new QObject;
        context->moveToThread(&thread);
        QMetaObject::invokeMethod(
            context,
            [&]() {
                server = new HmiFileTransfer;
                server->setTargetPath(target);
                // Takes the first port from 47950 to 48949 that can be listened on, so a port held
                // by another process is merely passed over.
                for (quint16 p = 47950; p < 48950 && !server->isListening(); ++p) {
                    if (server->listen(p))
                        port = p;
                }
            },
            Qt::BlockingQueuedConnection);
    }

    ~ServerThread()
    {
        // The server must be deleted on the thread it lives on, and while that thread's event loop
        // still runs: after quit() the queued call would never be executed and this blocking wait
        // would not end.
        QMetaObject::invokeMethod(
            context,
            [this]() {
                delete server;
                delete context;
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    QObject *context = nullptr;
};

// One upload on a connection of its own, in chunks each acknowledged, its end too.
bool uploaded(quint16 port, const PackUploadInfo &info, const QByteArray &pack, int chunk)
{
    const int fd = connectLoopback(port);
    quint8 status = 1;
    // The challenge has to be read before anything else, or its bytes would be taken for the first
    // acknowledgement. Each step runs only if the one before succeeded, and any status but 0 ends
    // the upload.
    bool ok = fd >= 0 && readChallenge(fd) && sendAll(fd, linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, info.encode()))
              && readAck(fd, &status) && status == 0;
    // The first chunk travels in the start frame and the rest in data frames, the last one shorter
    // if the size does not divide evenly. With 512-byte chunks the 20 MiB pack takes 40,960 frames
    // and as many waits for an answer; with 64 KiB chunks it takes 320.
    for (int at = 0; ok && at < pack.size(); at += chunk) {
        const quint16 sub = at == 0 ? Link::FileDownloadStart : Link::FileDownloadData;
        ok = sendAll(fd, linkFrameEncode(Link::FileClass, sub, pack.mid(at, chunk))) && readAck(fd, &status)
             && status == 0;
    }
    ok = ok && sendAll(fd, linkFrameEncode(Link::FileClass, Link::FileDownloadComplete, QByteArray()))
         && readAck(fd, &status) && status == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

void BM_PackTransfer(benchmark::State &state)
{
    const int chunk = int(state.range(0));
    QTemporaryDir dir;
    qputenv("HMI_LOG_LEVEL", "error");
    // Declared after the temporary folder, so it is destroyed first and the server is gone before
    // the folder is removed.
    ServerThread server(dir.filePath(QStringLiteral("slot/HMI")));
    const QByteArray pack = packBytes();
    PackUploadInfo info;
    info.size = quint32(pack.size());
    info.md5 = QCryptographicHash::hash(pack, QCryptographicHash::Md5);
    info.attributes = PackUploadInfo::AttrMd5;
    info.name = "HMI";
    for (auto _ : state) {
        if (!uploaded(server.port, info, pack, chunk)) {
            state.SkipWithError("transfer failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * qint64(pack.size()));
}
// Wall time is what counts here: the server works on another thread and this one mostly waits in
// recv, which its own CPU time would not show.
BENCHMARK(BM_PackTransfer)->Arg(512)->Arg(65536)->Unit(benchmark::kMillisecond)->UseRealTime();

// The status the runtime answers the record with on a new connection; -1 when none came.
int announced(quint16 port, const PackUploadInfo &info)
{
    const int fd = connectLoopback(port);
    quint8 status = 0;
    const bool answered = fd >= 0 && readChallenge(fd)
                          && sendAll(fd, linkFrameEncode(Link::FileClass, Link::FileDownloadPrepare, info.encode()))
                          && readAck(fd, &status);
    if (fd >= 0)
        ::close(fd);
    // A status is one unsigned byte, so -1 cannot be mistaken for one.
    return answered ? status : -1;
}

void BM_AskingForTheHeldPackOf64MiB(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("HMI_LOG_LEVEL", "error");
    ServerThread server(dir.filePath(QStringLiteral("slot/HMI")));
    const QByteArray pack = packBytes(int(PackUploadInfo::MaxSize));
    PackUploadInfo info;
    info.size = quint32(pack.size());
    info.md5 = QCryptographicHash::hash(pack, QCryptographicHash::Md5);
    info.attributes = PackUploadInfo::AttrMd5;
    info.name = "HMI";
    if (!uploaded(server.port, info, pack, 65536)) {
        state.SkipWithError("transfer failed");
        return;
    }
    // Size and digest stay those of the upload just made, so the record names the same pack and
    // only the question is added.
    info.attributes |= PackUploadInfo::AttrAskHeld;
    // Told busy until the runtime knows what the pack's file holds.
    int answer = -1;
    // Waits outside the timed loop, up to 600 pauses of 100 ms, about a minute. Any answer other
    // than busy ends the wait, including -1; the check in the timed loop then decides whether it
    // was the wanted one.
    for (int attempt = 0; attempt < 600; ++attempt) {
        answer = announced(server.port, info);
        if (answer != Link::ResultFileBusy)
            break;
        QThread::msleep(100);
    }
    for (auto _ : state) {
        // Looks at the answer from the round before, and on the first pass at the one the polling
        // ended with.
        if (answer != Link::ResultFileNotModified) {
            state.SkipWithError("the pack was not told as held");
            break;
        }
        answer = announced(server.port, info);
    }
}
// The fixed count keeps the library from calling the function repeatedly to find a suitable number
// of iterations, each call of which would upload the 64 MiB again.
BENCHMARK(BM_AskingForTheHeldPackOf64MiB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_PlainTcpCopy(benchmark::State &state)
{
    const QByteArray pack = packBytes();
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    // The port is left 0, so the system picks a free one; getsockname then writes it back into
    // addr for the client to use.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
    for (auto _ : state) {
        // Drains one connection until the client's shutdown shows as end of stream, then closes
        // its side.
        std::thread reader([listener]() {
            const int peer = ::accept(listener, nullptr, nullptr);
            char buffer[65536];
            while (::recv(peer, buffer, sizeof(buffer), 0) > 0) {
            }
            ::close(peer);
        });
        const int fd = connectLoopback(ntohs(addr.sin_port));
        sendAll(fd, pack);
        ::shutdown(fd, SHUT_WR);
        // Blocks until the reader closes, which it does only after taking in the whole pack.
        // Without this wait the sender could finish with bytes still in the socket buffers.
        char byte;
        ::recv(fd, &byte, 1, 0);
        ::close(fd);
        reader.join();
    }
    ::close(listener);
    state.SetBytesProcessed(state.iterations() * qint64(pack.size()));
}
BENCHMARK(BM_PlainTcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

// A pack whose start screen holds 300 bound elements of the common families.
QString writeSnapshotPack(const QString &folder)
{
    const char *types[] = {"Label", "Lamp", "Button", "ProgressBar", "ComboBox", "Switch"};
    QJsonArray elements;
    // Lays the elements out in 20 columns and 15 rows and cycles through the six types. Element 45
    // is a ProgressBar at x = 5 * 40 = 200, y = 2 * 30 = 60, with its value bound to T45 and its
    // visibility to "T45 >= 0".
    for (int i = 0; i < 300; ++i) {
        const QString tag = QStringLiteral("T%1").arg(i);
        elements.append(QJsonObject{
            {"id", QStringLiteral("e%1").arg(i)},
            {"type", QLatin1String(types[i % 6])},
            {"x", i % 20 * 40},
            {"y", i / 20 * 30},
            {"props", QJsonObject{{"options", "0=Off,1=On"}, {"fontSize", 14}, {"background", "surface"}}},
            {"bindings", QJsonArray{QJsonObject{{"prop", "value"}, {"var", tag}},
                                    QJsonObject{{"prop", "visible"}, {"expr", tag + " >= 0"}}}},
            {"actions", QJsonArray{QJsonObject{{"event", "click"}, {"cmd", "toggle"}, {"var", tag}}}}});
    }
    // The folder must exist first, since QFile creates the file but not its parent directories.
    QDir().mkpath(folder + QStringLiteral("/screens"));
    QFile screen(folder + QStringLiteral("/screens/main.json"));
    screen.open(QIODevice::WriteOnly);
    screen.write(QJsonDocument(QJsonObject{{"screenId", "main"}, {"elements", elements}}).toJson());
    screen.close();
    QFile index(folder + QStringLiteral("/index.json"));
    index.open(QIODevice::WriteOnly);
    index.write(QJsonDocument(QJsonObject{{"schemaVersion", 1},
                                          {"screens", QJsonArray{QJsonObject{{"screenId", "main"},
                                                                             {"file", "screens/main.json"}}}}})
                    .toJson());
    // The index file is closed, and so flushed, by its destructor on return, before the caller
    // passes the folder on to the engine.
    return folder;
}

void BM_ViewSnapshot(benchmark::State &state)
{
    QTemporaryDir dir;
    qputenv("HMI_LOG_LEVEL", "error");
    Hmi::Engine engine;
    QString error;
    if (!engine.load(writeSnapshotPack(dir.path()), QStringLiteral(QUORVANTIS_SOURCE_DIR "/hmi-schema/res"), &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    QStringList channels;
    // Channels are booted before the timed loop, so only the building of snapshots is measured.
    for (int i = 1; i <= 10; ++i) {
        channels.append(QStringLiteral("net-%1").arg(i));
        engine.bootChannel(channels.last());
    }
    quint64 request = 0;
    for (auto _ : state) {
        // One iteration builds a snapshot for each of the 10 channels, so the time reported per
        // iteration covers ten of them. The request number runs on across channels and iterations
        // and is never repeated.
        for (const QString &channel : qAsConst(channels))
            benchmark::DoNotOptimize(engine.buildViewSnapshot(channel, ++request));
    }
    state.SetItemsProcessed(state.iterations() * channels.size());
    state.counters["ms_per_snapshot"] =
        benchmark::Counter(double(state.iterations() * channels.size()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ViewSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runCoreBenchmarks(argc, argv);
}
