#pragma once

#include <QByteArray>

// One Intel HEX record line with its check byte, for the firmware tests and the benchmark.
QByteArray intelHexRecord(int type, quint16 address, const QByteArray &data);
// A file of that many data bytes in records of 16, an address record at each 64 KiB; each record's bytes are its
// number.
QByteArray intelHexFileOf(int bytes);
