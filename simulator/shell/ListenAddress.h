#pragma once

#include <QHostAddress>

// The address every port of the simulator listens on (its control and data
// ports and the simulated PLCs' Modbus TCP slave), set once before the first
// port exists; loopback unless told otherwise.
void linkSetListenAddress(const QHostAddress &address);
QHostAddress linkListenAddress();
