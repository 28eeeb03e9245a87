#pragma once

#include "ModuleLink.h"

#include <QByteArray>
#include <QTcpSocket>

// The receive states of the module link (the serial worker uses the same numbers).
enum INFOType {
    CONNECTING = 0,
    CONNECTED = 1,
    GETMODULEINFO = 2,
    MODULEINFO_DONE = 3,
    WAITACK = 4,
    ACKED = 5,
    GETMODULEPRM = 6,
    MODULEPRM_DONE = 7,
    WAITRESET = 8,
    RESET_DONE = 9,
};

// The command connection to one module: every readyRead runs the receive
// state machine, which collects replies into recvData.
class sTcpSocket : public QTcpSocket
{
    Q_OBJECT
public:
    explicit sTcpSocket(QObject *parent = nullptr);
    ~sTcpSocket() override;

    void setstate(INFOType newState);

    INFOType state = CONNECTED;
    QByteArray recvData;
    QByteArray recvAccum;

    // The longest reply taken; a longer one is dropped through its end.
    static constexpr int kReplyCap = kModuleReplyCap;

public slots:
    void onRead();
    // Pumps events until the state is reached; about 1.22 s at most.
    bool waitread(INFOType newstate);

private:
    // What a collecting state does with the bytes before the current reply.
    enum class Discard {
        None,
        // The rest of an earlier request's reply, through its end.
        EarlierReply,
        // A reply over the cap: everything until the next request.
        Refused,
    };
    // The bytes of the chunk that belong to the current reply.
    QByteArray replyPart(const QByteArray &chunk);
    bool collect(const QByteArray &chunk, const char *name);

    Discard discard = Discard::None;
    // A collecting request whose reply has not ended yet.
    bool replyOpen = false;
    // The last two bytes discarded, enough to find an end across chunks.
    QByteArray skipped;
};
