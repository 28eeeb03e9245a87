#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The texts of the Qt messages logged while it lives, from every thread, none of them printed. Qt calls the
// handler on the thread that logs, without a lock, and the program's workers (an index pass, a save) log while the
// window's thread does: the texts are kept under a lock, in a store that outlives the capture for a worker still
// inside the handler as it ends. One capture at a time in a program.
class MessageCapture
{
public:
    MessageCapture()
    {
        clear();
        m_previous = qInstallMessageHandler(&MessageCapture::note);
    }
    ~MessageCapture() { qInstallMessageHandler(m_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList texts() const
    {
        QMutexLocker locker(&store().mutex);
        return store().texts;
    }
    void clear()
    {
        QMutexLocker locker(&store().mutex);
        store().texts.clear();
    }

private:
    struct Store
    {
        QMutex mutex;
        QStringList texts;
    };
    static Store &store()
    {
        static Store kept;
        return kept;
    }
    static void note(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker locker(&store().mutex);
        store().texts.append(text);
    }

    QtMessageHandler m_previous = nullptr;
};
