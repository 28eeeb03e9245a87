/*
 * Takes text commands over TCP and keeps the PLC instances they create. Data runs from
 * onNewConnection through onReadyRead, which cuts it into lines, to handleLine, which acts and
 * replies on the same socket. Two maps under the same names hold the instances and the processes
 * that asked for them, and must be changed together. The owner watch removes instances whose
 * process has ended, and the idle timer quits the program once none is left.
 */
#include "SimServer.h"

#include "PLCInstance.h"

#include <foundation/link/PeerAccount.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtDebug>

namespace {
constexpr int kIdleQuitMs = 2000;
constexpr int kOwnerWatchMs = 500;

// What a command gets that would replace, destroy or end another IDE's simulation.
constexpr char kHeldByAnother[] = "ERR:held\n";

// Flushed at once, so the answer does not wait for a return to the event loop, which matters when
// a quit or a teardown follows.
void reply(QTcpSocket *socket, const QByteArray &text)
{
    socket->write(text);
    socket->flush();
}

// The requester waits for the answer: its end of the line is open while it is asked who holds it.
ProcessIdentity requesterOf(const QTcpSocket *socket)
{
    return ProcessIdentity::ofConnectionPeer(socket->peerAddress(), socket->peerPort(), socket->localAddress(),
                                             socket->localPort());
}
} // namespace

SimServer::SimServer(QObject *parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_idleTimer(new QTimer(this)), m_ownerWatch(new QTimer(this))
{
    m_ownerWatch->setInterval(kOwnerWatchMs);
    connect(m_ownerWatch, &QTimer::timeout, this, &SimServer::endInstancesOfEndedIdes);
    // Single shot: a quit is scheduled anew by scheduleIdleQuitIfEmpty and called off by stopping
    // the timer.
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(kIdleQuitMs);
    connect(m_idleTimer, &QTimer::timeout, this, [] {
        qInfo("No simulation instances, quitting QuorvantisSIM");
        QCoreApplication::quit();
    });
    connect(m_server, &QTcpServer::newConnection, this, &SimServer::onNewConnection);
    // Instances are stopped while the application still delivers their
    // queued stop; once it is being destroyed it no longer does.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SimServer::destroyAllInstances);
}

SimServer::~SimServer()
{
    destroyAllInstances();
}

// Runs on aboutToQuit and again from the destructor. The maps are emptied before any instance is
// deleted, so the second run finds nothing and handlers of instanceDestroyed see no entry that is
// about to dangle.
void SimServer::destroyAllInstances()
{
    const auto instances = m_instances;
    m_instances.clear();
    m_owners.clear();
    for (auto it = instances.begin(); it != instances.end(); ++it)
        destroyInstance(it.key(), it.value());
}

bool SimServer::listen(quint16 port, const QHostAddress &address)
{
    if (!m_server->listen(address, port))
        return false;
    // Logs the port really bound, which differs from the argument when 0 was passed to let the
    // system choose.
    qInfo() << "SimServer listening on port" << m_server->serverPort();
    return true;
}

// Switching it on schedules nothing by itself; switching it off also cancels a quit already
// counting down.
void SimServer::setAutoQuitWhenIdle(bool on)
{
    m_autoQuitWhenIdle = on;
    if (!on)
        m_idleTimer->stop();
}

// Deletes the instance at once, unlike DESTROY_INSTANCE, which defers it. Ownership is not checked
// here, so callers decide that first.
bool SimServer::removeInstance(const QString &name)
{
    PLCInstance *instance = m_instances.take(name);
    m_owners.remove(name);
    if (!instance)
        return false;
    destroyInstance(name, instance);
    return true;
}

// Yields an unknown identity, meaning nobody stands in the way, when the name has no record, its
// creator could not be told, the requester is the owner, or the owner has ended. Callers therefore
// only test isKnown() on the result.
ProcessIdentity SimServer::otherOwner(const QString &name, const ProcessIdentity &requester) const
{
    const auto owner = m_owners.constFind(name);
    if (owner == m_owners.cend() || !owner->isKnown() || *owner == requester || !owner->isRunning())
        return {};
    return *owner;
}

void SimServer::endInstancesOfEndedIdes()
{
    // keys() returns a separate list, so removeInstance may change m_owners during the loop.
    for (const QString &name : m_owners.keys()) {
        const ProcessIdentity owner = m_owners.value(name);
        if (!owner.isKnown() || owner.isRunning())
            continue;
        qInfo() << qPrintable(QStringLiteral("The IDE that created it (%1) has exited, destroying instance:")
                                  .arg(owner.text()))
                << name;
        removeInstance(name);
    }
    // The watch has to stop here: if it kept ticking every 500 ms, each tick would restart the
    // 2000 ms idle timer and it would never fire.
    if (m_instances.isEmpty())
        m_ownerWatch->stop();
    scheduleIdleQuitIfEmpty();
}

void SimServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // Commands create, load and end simulated PLCs: only the account that
        // runs the simulator gives them.
        const PeerAccount peer = PeerAccount::ofConnection(socket->peerAddress(), socket->peerPort(),
                                                           socket->localAddress(), socket->localPort());
        if (peer.kind == PeerAccount::OtherAccount) {
            qWarning("Control connection from %s:%d refused: %s is not the simulator's account",
                     qPrintable(socket->peerAddress().toString()), int(socket->peerPort()), qPrintable(peer.text()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, &SimServer::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void SimServer::onReadyRead()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket)
        return;
    // One signal may bring several commands, or only part of one; an incomplete line stays in the
    // socket's buffer for the next call.
    while (socket->canReadLine()) {
        // The extra byte is for the line feed: 4096 bytes plus '\n' still pass. A complete line is
        // waiting here, so a result without '\n' means it is longer than the limit.
        const QByteArray raw = socket->readLine(kMaxLineLength + 1);
        if (!raw.endsWith('\n')) {
            qWarning("Control line too long, closing the connection");
            socket->abort();
            return;
        }
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.isEmpty())
            handleLine(socket, line);
        // Lines still buffered are dropped once the connection is no longer open.
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
    }
    // No line feed has arrived yet, so this bounds how much an unfinished line may pile up.
    if (socket->bytesAvailable() > kMaxLineLength) {
        qWarning("Control line too long, closing the connection");
        socket->abort();
    }
}

void SimServer::handleLine(QTcpSocket *socket, const QString &line)
{
    // "CREATE_INSTANCE:A1" gives the command and the name "A1"; fields after the name are ignored.
    // The first field exists even without a colon.
    const QStringList fields = line.split(QLatin1Char(':'));
    const QString &command = fields.at(0);
    if (command == QLatin1String("CREATE_INSTANCE")) {
        if (fields.size() >= 2)
            createInstance(socket, fields.at(1));
    } else if (command == QLatin1String("DESTROY_INSTANCE")) {
        if (fields.size() < 2) {
            reply(socket, "ERR:missing name\n");
            return;
        }
        const QString name = fields.at(1);
        // The requester is looked up only when the name has an owner to compare it with.
        if (m_owners.contains(name)) {
            const ProcessIdentity owner = otherOwner(name, requesterOf(socket));
            if (owner.isKnown()) {
                qWarning().noquote() << QStringLiteral("DESTROY_INSTANCE of %1 refused: it belongs to another IDE (%2)")
                                            .arg(name, owner.text());
                reply(socket, kHeldByAnother);
                return;
            }
        }
        // Both records go now although deletion comes later, so a command handled in between no
        // longer finds the instance. A name without an instance is still answered with OK.
        PLCInstance *instance = m_instances.take(name);
        m_owners.remove(name);
        reply(socket, "OK\n");
        if (!instance) {
            scheduleIdleQuitIfEmpty();
            return;
        }
        // The reply reaches the IDE before the instance is torn down.
        QTimer::singleShot(0, this, [this, name, instance] {
            destroyInstance(name, instance);
            scheduleIdleQuitIfEmpty();
        });
    } else if (command == QLatin1String("SHUTDOWN")) {
        // A single instance held by another running IDE is enough to refuse. Without owners the
        // loop has nothing to compare, so the lookup is skipped.
        const ProcessIdentity requester = m_owners.isEmpty() ? ProcessIdentity() : requesterOf(socket);
        for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it) {
            const ProcessIdentity owner = otherOwner(it.key(), requester);
            if (owner.isKnown()) {
                qWarning().noquote() << QStringLiteral("SHUTDOWN refused: instance %1 belongs to another IDE (%2)")
                                            .arg(it.key(), owner.text());
                reply(socket, kHeldByAnother);
                return;
            }
        }
        m_idleTimer->stop();
        reply(socket, "OK\n");
        qInfo("SHUTDOWN received, quitting QuorvantisSIM");
        QCoreApplication::quit();
    }
}

// The order matters: ownership is checked before anything changes, the old instance goes before
// the new one is built, and the reply with the data port comes last, when the instance is started,
// registered and announced.
void SimServer::createInstance(QTcpSocket *socket, const QString &name)
{
    const ProcessIdentity requester = requesterOf(socket);
    const ProcessIdentity holder = otherOwner(name, requester);
    if (holder.isKnown()) {
        qWarning().noquote() << QStringLiteral("CREATE_INSTANCE of %1 refused: another IDE (%2) runs an instance of "
                                               "that name")
                                    .arg(name, holder.text());
        reply(socket, kHeldByAnother);
        return;
    }
    // Calls off a pending quit, which could otherwise fire although a new instance now exists.
    m_idleTimer->stop();
    if (removeInstance(name))
        qInfo() << "Replaced existing instance before recreate:" << name;
    qInfo() << "Creating instance:" << name;
    auto *instance = new PLCInstance(name);
    // Port 0 means failure; the instance is not yet registered or started, so deleting it is the
    // whole cleanup.
    const quint16 port = instance->allocateDataPort();
    if (port == 0) {
        qCritical() << "CREATE_INSTANCE failed to allocate data port:" << name;
        delete instance;
        reply(socket, "ERR:port\n");
        return;
    }
    instance->start();
    m_instances.insert(name, instance);
    m_hadInstance = true;
    const ProcessIdentity &owner = requester;
    if (owner.isKnown())
        qInfo().noquote() << QStringLiteral("Instance %1 lives while its IDE (%2) runs").arg(name, owner.text());
    else
        qWarning().noquote() << QStringLiteral("The process that created instance %1 could not be told: it ends "
                                               "only when it is destroyed or the simulator ends")
                                    .arg(name);
    m_owners.insert(name, owner);
    m_ownerWatch->start();
    // The queued call may arrive after the instance is deleted. The guarded pointer is null by
    // then, whereas a raw one could equal the address of a newer instance.
    const QPointer<PLCInstance> detaching(instance);
    connect(instance, &PLCInstance::ideDetached, this, [this, name, detaching] { onIdeDetached(name, detaching); },
            Qt::QueuedConnection);
    emit instanceCreated(name, instance);
    reply(socket, "OK:" + QByteArray::number(port) + '\n');
}

// Expects the name to be out of both maps already. The signal follows the deletion and so carries
// only the name.
void SimServer::destroyInstance(const QString &name, PLCInstance *instance)
{
    qInfo() << "Destroying instance:" << name;
    delete instance;
    emit instanceDestroyed(name);
}

// m_hadInstance keeps a freshly started simulator alive until its first instance has been created,
// however long that takes.
void SimServer::scheduleIdleQuitIfEmpty()
{
    if (!m_autoQuitWhenIdle || !m_hadInstance || !m_instances.isEmpty())
        return;
    qInfo("Scheduling idle quit in 2 seconds");
    m_idleTimer->start();
}

void SimServer::onIdeDetached(const QString &name, PLCInstance *instance)
{
    // A detach still on its way when the name was created again belongs to the
    // replaced instance: the new one stays.
    if (!instance || m_instances.value(name) != instance) {
        qInfo() << "Detach of a replaced instance ignored:" << name;
        return;
    }
    // Monitoring has stopped: the IDE may be busy, or may have gone. Only its end ends the simulation.
    qInfo() << "IDE silent, its monitor detached; the instance stays while its IDE runs:" << name;
    // Runs the owner check right away instead of waiting for the next tick; an instance whose
    // owner still runs is untouched.
    endInstancesOfEndedIdes();
}
