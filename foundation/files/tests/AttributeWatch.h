#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

// The names in a folder whose attributes (the mode, say) change while it is
// watched: a file closed off after it got its name shows here, one created
// with its mode does not.
class AttributeWatch
{
public:
    explicit AttributeWatch(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_ATTRIB) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~AttributeWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    AttributeWatch(const AttributeWatch &) = delete;
    AttributeWatch &operator=(const AttributeWatch &) = delete;

    bool isWatching() const { return m_fd >= 0; }

    // The names seen since the last call.
    QStringList changedNames()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                if (event->len > 0)
                    names << QString::fromLocal8Bit(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};
