/*
 * Writes a sub-module's address as eight bytes and finds the sub-module again by comparing that
 * number with each candidate's own address.
 */
#include "SubmoduleDragPayload.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

QByteArray submodulePayload(const submodule *sub)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << qint64(reinterpret_cast<quintptr>(sub));
    return bytes;
}

submodule *payloadSubmodule(const QMimeData *mime, const QString &format, const QList<submodule *> &candidates)
{
    if (!mime || !mime->hasFormat(format))
        return nullptr;
    QDataStream stream(mime->data(format));
    qint64 identity = 0;
    stream >> identity;
    // Fewer than eight bytes set the stream's status, so a cut-off payload names no sub-module.
    if (stream.status() != QDataStream::Ok)
        return nullptr;
    for (submodule *sub : candidates)
        if (qint64(reinterpret_cast<quintptr>(sub)) == identity)
            return sub;
    return nullptr;
}
