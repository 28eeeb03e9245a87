/*
 * Checks PLCComConnect first on ports that stay closed, where the parameter list is compared with
 * the resulting QSerialPort settings, and then over a pseudo-terminal. PtyDevice holds the master
 * end and answers from its own thread, while the link opens the slave end by its path, so opening,
 * writing and reading run against a real tty without hardware. The last test repeats the exchange
 * on a worker thread and brings the link back before it is destroyed.
 */
#include <online/link/PLCComConnect.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSerialPort>
#include <QThread>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
QStringList line(const char *port, const char *baud, const char *bits, const char *parity, const char *stop)
{
    return {port, baud, bits, parity, stop};
}
}

TEST(LinkSerial, LineSettingsFromTheParameterList)
{
    struct Row
    {
        QStringList params;
        QSerialPort::DataBits bits;
        QSerialPort::Parity parity;
        QSerialPort::StopBits stop;
    };
    // Each unrecognised entry falls back by itself: "x", "Mark" and "1.5" become eight bits, no
    // parity and one stop bit, while the last row keeps its valid "Even" although the entries
    // around it are empty.
    const QList<Row> rows = {
        {line("ttyS1", "9600", "7", "Odd", "2"), QSerialPort::Data7, QSerialPort::OddParity, QSerialPort::TwoStop},
        {line("ttyS1", "9600", "8", "None", "1"), QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop},
        {line("ttyS1", "9600", "x", "Mark", "1.5"), QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop},
        {line("ttyS1", "9600", "", "Even", ""), QSerialPort::Data8, QSerialPort::EvenParity, QSerialPort::OneStop},
    };
    for (const Row &row : rows) {
        PLCComConnect link(row.params);
        const QSerialPort *port = link.serialPort();
        EXPECT_EQ(port->portName(), "ttyS1");
        EXPECT_EQ(port->baudRate(), 9600);
        EXPECT_EQ(port->dataBits(), row.bits) << row.params.join(',').toStdString();
        EXPECT_EQ(port->parity(), row.parity);
        EXPECT_EQ(port->stopBits(), row.stop);
        EXPECT_EQ(port->flowControl(), QSerialPort::NoFlowControl);
        // The list comes back as it was given, including text that was replaced by a fallback on
        // the port.
        EXPECT_EQ(link.connectParams(), row.params);
        EXPECT_EQ(link.connectionKind(), 2);
        EXPECT_EQ(link.chunkSize(), 512);
    }
}

TEST(LinkSerial, ShortListIsRefusedAndConstructionFallsBackToEightDataBits)
{
    // Four entries of five: the usable "7" and "Odd" are not picked out of a short list, the port
    // gets a complete set of defaults instead.
    PLCComConnect link(line("ttyS1", "9600", "7", "Odd", "2").mid(0, 4));
    const QSerialPort *port = link.serialPort();
    EXPECT_EQ(port->portName(), "com1");
    EXPECT_EQ(port->baudRate(), 19200);
    EXPECT_EQ(port->dataBits(), QSerialPort::Data8); // binary frames need all eight bits
    EXPECT_EQ(port->parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port->stopBits(), QSerialPort::OneStop);

    // A refused list changes nothing, so the port keeps the name it had before the call.
    EXPECT_FALSE(link.setConnectParams({"ttyS2", "9600", "8", "None"}));
    EXPECT_EQ(port->portName(), "com1");
}

TEST(LinkSerial, ClosedPortFailsEveryCommandWithoutOpening)
{
    PLCComConnect link(line("ttyS1", "9600", "8", "None", "1"));
    EXPECT_FALSE(link.connectDevice());
    EXPECT_FALSE(link.serialPort()->isOpen());
    int state = -1;
    // A failed command returns 3 here, against 0 for the successful exchange below.
    EXPECT_EQ(link.readState(state), 3);
    EXPECT_EQ(link.localPort(), 0);
}

// The device end of a pseudo-terminal: answers each state request with
// "stopped", cut in two writes.
class PtyDevice
{
public:
    PtyDevice()
    {
        // openpty stores the slave's path in m_name for the link to open. The slave descriptor
        // stays open here too, so the master sees no hang-up while the link has its own end
        // closed.
        ok = openpty(&m_master, &m_slave, m_name, nullptr, nullptr) == 0;
        termios raw{};
        tcgetattr(m_master, &raw);
        // Raw mode keeps the terminal layer from echoing or translating the bytes of binary
        // frames.
        cfmakeraw(&raw);
        tcsetattr(m_master, TCSANOW, &raw);
        m_thread = std::thread([this] { serve(); });
    }
    ~PtyDevice()
    {
        m_done = true;
        // The join comes before the closes because serve() uses m_master until its loop ends.
        m_thread.join();
        ::close(m_slave);
        ::close(m_master);
    }
    const char *name() const { return m_name; }
    bool ok = false;

private:
    void serve()
    {
        QByteArray in;
        while (!m_done) {
            pollfd p{m_master, POLLIN, 0};
            // The 20 ms timeout bounds the destructor's wait, as m_done is looked at only between
            // polls.
            if (poll(&p, 1, 20) <= 0)
                continue;
            char buf[256];
            const ssize_t n = read(m_master, buf, sizeof buf);
            if (n <= 0)
                continue;
            in.append(buf, int(n));
            // Ten bytes make a frame without payload: eight of header and two at the end. Shorter
            // reads are gathered until then.
            if (in.size() >= 10) {
                const QByteArray reply = PLCConnect::buildFrame(1, 5, QByteArray(1, '\x02'));
                (void)!write(m_master, reply.constData(), 4);
                // The first write ends just before the length field at offset 4. The pause lets
                // the link read that part alone, so it has to wait for the rest.
                usleep(5000);
                (void)!write(m_master, reply.constData() + 4, size_t(reply.size() - 4));
                in.clear();
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;
    char m_name[128] = {};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST(LinkSerial, ExchangeOverAPseudoTerminal)
{
    PtyDevice device;
    ASSERT_TRUE(device.ok);
    PLCComConnect link(line(device.name(), "115200", "8", "None", "1"));
    ASSERT_TRUE(link.open()) << link.serialPort()->errorString().toStdString();
    int state = -1;
    EXPECT_EQ(link.readState(state), 0);
    EXPECT_EQ(state, 2);
    link.close();
}

TEST(LinkSerial, TheLinkAndItsPortWorkFromTheThreadTheyAreMovedTo)
{
    PtyDevice device;
    ASSERT_TRUE(device.ok);
    PLCComConnect link(line(device.name(), "115200", "8", "None", "1"));
    QThread worker;
    worker.start();
    // A QObject can only be pushed away by the thread it lives in, so this call is made here,
    // while the link still belongs to the test's thread.
    link.moveSocketsToThread(&worker);
    EXPECT_EQ(link.serialPort()->thread(), &worker);
    int result = -1;
    int state = -1;
    // The link is the context object, so the lambda runs on the worker. The blocking connection
    // keeps the captured locals alive and makes their results visible afterwards.
    QMetaObject::invokeMethod(&link, [&] {
        if (link.open())
            result = link.readState(state);
        link.close();
        // The way back has to start on the worker, and before quit() ends the event loop that runs
        // this lambda.
        link.moveSocketsToThread(QCoreApplication::instance()->thread());
    }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(link.thread(), QThread::currentThread());
}
