#pragma once

#include <QString>

class module;

// How a coupler is reached, as an address text names it.
enum AddressKind { AddressUnset = 0, AddressNetwork = 1, AddressSerial = 2 };

// ':' read as '.', simplified; "0.0.0.0" for an empty text.
QString normalisedAddress(const QString &text);
bool isUnsetAddress(const QString &text);
bool isIpv4Address(const QString &text);
int classifyAddress(const QString &text);
// Writes the address into the coupler: unset resets its network address, an
// IPv4 address makes it a network coupler, any other text a serial one.
void applyAddress(module *coupler, const QString &text);
