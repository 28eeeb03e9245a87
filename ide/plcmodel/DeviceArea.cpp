/*
 * Reads startAddresses with find, so a missing key adds no entry.
 */
#include "DeviceArea.h"

int DeviceArea::startAddress(const QString &key) const
{
    const auto it = startAddresses.find(key);
    return it == startAddresses.end() ? lowNumber : it->second;
}
