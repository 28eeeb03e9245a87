#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Watches a FIFO planted where a program reads a file: a reader that blocks
// on it (an open without O_NONBLOCK waits for a writer for ever) is let go
// after a generous while by opening the writing end, and stop() tells so.
class FifoWatch
{
public:
    explicit FifoWatch(const QString &fifo)
        : m_thread([this, path = QFile::encodeName(fifo)] {
              for (int i = 0; i < 400 && !m_done; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              if (m_done)
                  return;
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              m_freedABlockedReader = fd >= 0;
              if (fd >= 0)
                  ::close(fd);
          })
    {
    }
    ~FifoWatch() { stop(); }
    FifoWatch(const FifoWatch &) = delete;
    FifoWatch &operator=(const FifoWatch &) = delete;

    // Whether a reader blocked on the FIFO until it was let go.
    bool stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_freedABlockedReader;
    }

private:
    std::atomic_bool m_done{false};
    std::atomic_bool m_freedABlockedReader{false};
    std::thread m_thread;
};
