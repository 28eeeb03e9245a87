#include "ToolCallScope.h"

#include "ToolState.h"

#include <dunmeretool/ToolParameter.h>

#include <QApplication>
#include <QNetworkProxyFactory>
#include <QWidget>

ToolCallScope::ToolCallScope(const ToolParameter &parameter)
    : highDpiScaling(QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)),
      systemProxy(QNetworkProxyFactory::usesSystemConfiguration()), applicationProxy(QNetworkProxy::applicationProxy())
{
    setToolBaseDir(parameter.folder);
    setToolHostMode(parameter.hostMode);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

ToolCallScope::~ToolCallScope()
{
    removeToolTranslator();
    broadcastLanguageChange();
    setToolHostMode(0);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, highDpiScaling);
    QNetworkProxyFactory::setUseSystemConfiguration(systemProxy);
    QNetworkProxy::setApplicationProxy(applicationProxy);
}

void ToolCallScope::placeOverHost(QWidget *window)
{
    QWidget *host = QApplication::activeWindow();
    if (!host && QApplication::focusWidget())
        host = QApplication::focusWidget()->window();
    const Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint;
    // The modality takes effect only when the window is shown again.
    window->hide();
    if (host && host != window)
        window->setParent(host, flags);
    else
        window->setWindowFlags(flags);
    window->setWindowModality(Qt::ApplicationModal);
}
