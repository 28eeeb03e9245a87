#pragma once

#include <foundation/link/ProcessIdentity.h>

#include <QHostAddress>
#include <QMap>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QTimer;
class PLCInstance;

// The simulator's control endpoint: one-line commands that create and destroy
// simulated PLCs or end the program, the registry of running instances, and
// the quit 2 s after the last instance is gone. An instance lives until it is
// destroyed or the process that asked for it (its IDE) has ended: an IDE that
// is merely slow to ask for its monitor keeps it. Only its own IDE replaces or
// destroys it, and while it lives no other IDE ends the program.
class SimServer : public QObject
{
    Q_OBJECT
public:
    // Longest command line taken; a client that sends more without a line
    // feed is disconnected.
    static constexpr int kMaxLineLength = 4096;

    explicit SimServer(QObject *parent = nullptr);
    ~SimServer() override;

    // Listens on the loopback address unless another one is given.
    bool listen(quint16 port, const QHostAddress &address = QHostAddress(QHostAddress::LocalHost));
    void setAutoQuitWhenIdle(bool on);
    bool removeInstance(const QString &name);

signals:
    void instanceCreated(const QString &name, PLCInstance *instance);
    void instanceDestroyed(const QString &name);

private slots:
    void onNewConnection();
    void onReadyRead();

private:
    void handleLine(QTcpSocket *socket, const QString &line);
    void createInstance(QTcpSocket *socket, const QString &name);
    void destroyInstance(const QString &name, PLCInstance *instance);
    void destroyAllInstances();
    void scheduleIdleQuitIfEmpty();
    void onIdeDetached(const QString &name, PLCInstance *instance);
    // Destroys the instances whose IDE has ended.
    void endInstancesOfEndedIdes();
    // The IDE other than the requester that owns the name's instance and still runs; unknown when there is none.
    [[nodiscard]] ProcessIdentity otherOwner(const QString &name, const ProcessIdentity &requester) const;

    QTcpServer *m_server;
    QTimer *m_idleTimer;
    QTimer *m_ownerWatch;
    QMap<QString, PLCInstance *> m_instances;
    QMap<QString, ProcessIdentity> m_owners; // unknown where the creator could not be told
    bool m_autoQuitWhenIdle = false;
    bool m_hadInstance = false;
};
