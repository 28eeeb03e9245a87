#pragma once

#include <QByteArray>
#include <QList>

class QMimeData;
class submodule;

// The payload of a dragged sub-module: its identity in this process as a
// big-endian 64-bit number. Reading it only names one of the candidates: an
// identity is never used as an address before it is found among them.
QByteArray submodulePayload(const submodule *sub);
submodule *payloadSubmodule(const QMimeData *mime, const QString &format, const QList<submodule *> &candidates);
