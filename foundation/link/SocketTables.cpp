/*
 * Turns the kernel's text tables of sockets under /proc into rows and tells from them which
 * listening sockets a process holds. A table is read whole, split into lines, and each line whose
 * addresses and numbers parse becomes one row. To find the owner, the listening rows of the port
 * are gathered first, then matched by inode with the socket links in the process's /proc fd
 * folder. The rows and the links are read one after the other, so a socket opened or closed in
 * between may be missed.
 */
#include "SocketTables.h"

#include <foundation/files/FileBytes.h>

#include <QDir>

#include <cstring>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace {

// One endpoint of a socket table ("0100007F:1F90"): the address is printed
// as the words of the network-order bytes in host order, the port in hex.
bool parseEndpoint(const QByteArray &field, QHostAddress &address, quint16 &port)
{
    // The colon's place tells the family: 8 hex digits are the one word of an IPv4 address, 32 the
    // four words of an IPv6 one.
    const int colon = field.indexOf(':');
    if (colon != 8 && colon != 32)
        return false;
    bool ok = false;
    port = quint16(field.mid(colon + 1).toUInt(&ok, 16));
    if (!ok)
        return false;
    quint8 bytes[16];
    for (int word = 0; word < colon / 8; ++word) {
        const quint32 value = field.mid(word * 8, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        // Copying the word back as it lies in memory restores network order: on a little-endian
        // machine "0100007F" becomes the bytes 7F 00 00 01, which is 127.0.0.1.
        std::memcpy(bytes + word * 4, &value, 4);
    }
    if (colon == 8)
        address.setAddress(quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3]);
    else
        address.setAddress(bytes);
    return true;
}

} // namespace

QList<SocketTableRow> socketTableRows(std::initializer_list<const char *> tables)
{
    QList<SocketTableRow> rows;
    for (const char *table : tables) {
        // A table of /proc has no size: it is read whole, to its end, as one may hold tens of thousands of rows.
        QByteArray text;
        if (!readFileBytes(QString::fromLatin1(table), text))
            continue;
        const QList<QByteArray> lines = text.split('\n');
        for (int at = 1; at < lines.size(); ++at) { // line 0 is the header
            // The columns are padded with spaces, so they are collapsed before the split. The
            // empty piece after the last newline has too few fields and is skipped.
            const QList<QByteArray> fields = lines.at(at).simplified().split(' ');
            SocketTableRow row;
            bool stateOk = false;
            bool uidOk = false;
            if (fields.size() < 10 || !parseEndpoint(fields.at(1), row.local, row.localPort)
                || !parseEndpoint(fields.at(2), row.remote, row.remotePort))
                continue;
            row.state = fields.at(3).toInt(&stateOk, 16);
            row.uid = fields.at(7).toLongLong(&uidOk);
            row.inode = fields.at(9);
            if (stateOk && uidOk)
                rows.append(row);
        }
    }
    return rows;
}

QList<QHostAddress> processListeningAddresses(qint64 pid, quint16 port)
{
    QList<QHostAddress> addresses;
#ifdef Q_OS_LINUX
    QList<SocketTableRow> listening;
    for (const SocketTableRow &row : tcpSocketRows())
        if (row.state == kSocketListening && row.localPort == port)
            listening.append(row);
    if (listening.isEmpty())
        return addresses;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Descriptors of sockets are neither files nor folders, so without QDir::System they would not
    // be listed.
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray path = fds.filePath(name).toLocal8Bit();
        char buffer[128] = {};
        // readlink writes no ending zero and gives -1 when the descriptor has closed meanwhile;
        // the link is then empty and is passed over.
        const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer - 1);
        const QByteArray link(buffer, n > 0 ? int(n) : 0);
        if (!link.startsWith("socket:[") || !link.endsWith(']'))
            continue;
        // "socket:[12345]" loses its first 8 characters and the bracket, leaving "12345" to
        // compare with the table's text.
        const QByteArray inode = link.mid(8).chopped(1);
        for (const SocketTableRow &row : listening)
            if (row.inode == inode)
                addresses.append(row.local);
    }
#else
    Q_UNUSED(pid);
    Q_UNUSED(port);
#endif
    return addresses;
}

bool processListensOn(qint64 pid, quint16 port)
{
#ifdef Q_OS_LINUX
    return !processListeningAddresses(pid, port).isEmpty();
#else
    Q_UNUSED(pid);
    Q_UNUSED(port);
    // Without the tables the question cannot be decided, so the answer is yes, although
    // processListeningAddresses gives an empty list here.
    return true;
#endif
}
