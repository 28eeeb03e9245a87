#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The Qt messages logged while it lives, each with its kind, from every thread, none of them printed. Qt calls the
// handler on the thread that logs, without a lock, and the program's workers (an index pass, a save) log while the
// window's thread does: the texts are kept under a lock, in a store that outlives the capture for a worker still
// inside the handler as it ends. A capture made while another lives takes what is logged from then on, and the
// other still has all of it.
class MessageCapture
{
public:
    MessageCapture()
    {
        {
            QMutexLocker locker(&store().mutex);
            // The last capture gone, none reads what was logged before.
            if (store().captures++ == 0)
                store().messages.clear();
            m_from = store().messages.size();
        }
        m_previous = qInstallMessageHandler(&MessageCapture::note);
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker locker(&store().mutex);
        --store().captures;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    struct Message
    {
        QtMsgType type;
        QString text;
    };

    QList<Message> messages() const
    {
        QMutexLocker locker(&store().mutex);
        return store().messages.mid(m_from);
    }
    QStringList texts() const
    {
        QStringList texts;
        for (const Message &message : messages())
            texts << message.text;
        return texts;
    }
    QStringList texts(QtMsgType type) const
    {
        QStringList texts;
        for (const Message &message : messages()) {
            if (message.type == type)
                texts << message.text;
        }
        return texts;
    }
    void clear()
    {
        QMutexLocker locker(&store().mutex);
        m_from = store().messages.size();
    }

private:
    struct Store
    {
        QMutex mutex;
        QList<Message> messages;
        int captures = 0;
    };
    static Store &store()
    {
        static Store kept;
        return kept;
    }
    static void note(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&store().mutex);
        store().messages.append({type, text});
    }

    QtMessageHandler m_previous = nullptr;
    // Where this capture's messages begin in the store.
    int m_from = 0;
};
