/*
 * Gives parameter pages neutral defaults: no bytes, no image size and no linked devices, so a page
 * overrides only what it has. moduleScanned and attachModule both set the module that pageModule
 * returns. waitMs stands apart from the pages.
 */
#include "menubase.h"

#include <QEventLoop>
#include <QTimer>

menubase::menubase(QWidget *parent) : QWidget(parent) {}

void menubase::setPageTitle(const QString &pageTitle) { title = pageTitle; }

QByteArray menubase::parameterData() { return {}; }

void menubase::restoreDefaults(bool) {}

int menubase::setParameterData(const QByteArray &) { return 0; }

void menubase::activatePage() {}

void menubase::deactivatePage() {}

void menubase::retranslatePage(int) {}

void menubase::moduleScanned(modulebase *entry) { attachedModule = entry; }

int menubase::attachModule(modulebase *entry)
{
    attachedModule = entry;
    return 0;
}

modulebase *menubase::pageModule() const { return attachedModule; }

int menubase::inputSize() { return 0; }

int menubase::outputSize() { return 0; }

QList<moduleslot *> menubase::linkedDevices() { return {}; }

void waitMs(int ms)
{
    // Other events run inside the wait, so a caller's state may have changed when it returns.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
