/*
 * Passes open and command straight on to the BrowserPage created with the object.
 */
#include "WebPagePeer.h"

#include "BrowserPage.h"

WebPagePeer::WebPagePeer() : m_page(std::make_unique<BrowserPage>()) {}

// Defaulted here, where BrowserPage is complete; unique_ptr cannot delete a type only
// forward-declared.
WebPagePeer::~WebPagePeer() = default;

bool WebPagePeer::available(QString *why)
{
    return BrowserPage::available(why);
}

bool WebPagePeer::open(quint16 httpPort, const std::function<void()> &idle)
{
    return m_page->open(httpPort, idle);
}

QByteArray WebPagePeer::command(const QByteArray &text, int timeoutMs, const std::function<void()> &idle)
{
    return m_page->command(text, timeoutMs, idle);
}
