#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Matching of I/O kinds (di, do_pnp, ai_420ma, ...) against catalogue channels.
// A listed kind covers itself and every kind that begins with it and "_".
bool ioKindCovers(const QString &listedKind, const QString &requestedKind);
int moduleChannelsForIoKind(const QJsonObject &moduleRecord, const QString &kind);
QStringList ioKindVariants(const QString &kind);
// The generic digital output narrowed to the variant the catalogue's extension modules offer.
QString resolveIoKindForCatalog(const QJsonArray &moduleRecords, const QString &kind);
QString requirementCategory(const QJsonObject &requirement, bool *known = nullptr);
bool isInputDirection(const QString &direction);
bool isOutputDirection(const QString &direction);
bool kindLooksInput(const QString &kindOrCategory);
bool kindLooksOutput(const QString &kindOrCategory);
bool directionFits(const QString &direction, const QString &kind, const QString &category);
bool dataFitsCategory(const QJsonObject &moduleRecord, const QJsonObject &dataEntry, const QString &category);
int moduleChannelsForCategory(const QJsonObject &moduleRecord, const QString &category, const QString &kind);
// The I/O kind a PLC address stands for on a data item of that direction (1 output, else input).
QString ioKindOfAddress(const QString &address, int direction);
