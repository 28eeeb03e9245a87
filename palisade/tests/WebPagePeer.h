#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class BrowserPage;

// The gateway's page in headless chromium (BrowserPage) behind a plain interface, so that a test
// file of its own waits keeps its own event-processing wait.
class WebPagePeer
{
public:
    WebPagePeer();
    ~WebPagePeer();
    static bool available(QString *why);
    bool open(quint16 httpPort, const std::function<void()> &idle);
    QByteArray command(const QByteArray &text, int timeoutMs, const std::function<void()> &idle);

private:
    std::unique_ptr<BrowserPage> m_page;
};
