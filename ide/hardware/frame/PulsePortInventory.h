#pragma once

#include <QSet>
#include <QString>

class Hardwareconfig;

// What the configured axes and counters of a PLC already hold; all only read.
int existingAxisCount(const Hardwareconfig *hardware);
int existingCounterCount(const Hardwareconfig *hardware);
// Trimmed, upper-cased port texts taken by the axes' and counters' selectors and channel values.
QSet<QString> pulsePortsInUse(const Hardwareconfig *hardware);
