#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

// Addresses of the hardware I/O map compared however they are written: X7,
// %x07 and X007 name one input. A set keeps every form of what it holds.
using AddressSet = QSet<QString>;

QString normaliseAddress(const QString &text);
void insertAddress(const QString &address, AddressSet *set);
bool containsAddress(const AddressSet &set, const QString &address);
void canonicaliseAddressSet(AddressSet *set);
AddressSet addressSetOfRows(const QJsonArray &rows);
void insertIfCandidate(const AddressSet &candidates, AddressSet *result, const QString &address, const QString &name);
QString canonicalAddress(const QString &normalised);
bool sameAddress(const QString &a, const QString &b);
QString displayAddress(const QString &text);

// 0 digital input, 1 digital output, 2 word, 3 other.
int addressArea(const QString &address);
int ioKindArea(const QString &kind);
QString varTypeForIoKind(const QString &kind);
bool isPulseIoKind(const QString &kind);
bool isWordIoKind(const QString &kind);
bool isPlaceholderRow(const QJsonObject &row);

// The catalogue's word on a row's channel for a kind: 1 refuses, 2 accepts, 0 leaves it to the address rules.
int catalogKindVerdict(const QString &family, const QJsonObject &row, const QString &kind, bool needFamily);
// Whether a free channel row of the installed hardware may carry a variable of the kind.
bool rowAcceptsVariable(const QJsonObject &row, const AddressSet &occupied, const QString &family, const QString &kind);
int takeFreeRows(const QJsonArray &rows, AddressSet *occupied, const QString &family, const QString &kind, int count,
                 QJsonArray *taken);
bool slotEntryAcceptsIoKind(const QString &family, const QJsonObject &slotEntry, const QString &kind);
QJsonObject makeBindingEntry(const QString &varName, const QString &kind, const QJsonObject &channel, const QString &source,
                             const QString &comment);
