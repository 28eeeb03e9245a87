/*
 * Keeps one process-wide address that starts as loopback; readers get a copy.
 */
#include "ListenAddress.h"

namespace {
QHostAddress g_listenAddress(QHostAddress::LocalHost);
}

void linkSetListenAddress(const QHostAddress &address)
{
    g_listenAddress = address;
}

QHostAddress linkListenAddress()
{
    return g_listenAddress;
}
