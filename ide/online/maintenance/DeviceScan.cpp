#include "DeviceScan.h"

#include <QStringList>

namespace DeviceScan {

QByteArray scanRequest()
{
    QByteArray frame;
    frame.append(char(kFrameStart)).append(char(kFrameClass)).append('\0').append('\1');
    frame.append(QByteArray(4, '\0')).append(QByteArray(16, '\0'));
    quint16 sum = 0;
    for (char c : frame)
        sum = quint16(sum + quint8(c));
    const quint16 check = quint16(-sum);
    frame.append(char(check >> 8)).append(char(check & 0xFF));
    return frame;
}

QString replyText(const QByteArray &datagram)
{
    if (datagram.size() <= 10)
        return {};
    return QString::fromUtf8(datagram.mid(8, datagram.size() - 10));
}

QMap<QString, QString> replyFields(const QString &text, const QStringList &keys)
{
    QMap<QString, QString> fields;
    for (const QString &part : text.split(QLatin1Char('#'), Qt::SkipEmptyParts)) {
        for (const QString &key : keys) {
            if (!fields.contains(key) && part.startsWith(key))
                fields.insert(key, part.mid(key.size()));
        }
    }
    return fields;
}

quint32 productIdOfInfo(const QByteArray &info)
{
    for (const QString &part : QString::fromUtf8(info).split(QLatin1Char('#'))) {
        QString idText;
        if (part.startsWith(QLatin1String("ID:"), Qt::CaseInsensitive)) {
            idText = part.mid(3);
        } else {
            const QStringList pieces = part.split(QLatin1Char(':'));
            if (pieces.size() < 2 || !pieces.first().contains(QLatin1String("ID"), Qt::CaseInsensitive))
                continue;
            idText = pieces.at(1);
        }
        bool ok = false;
        const quint32 id = idText.trimmed().toUInt(&ok, 16);
        // The first part that yields an ID decides, zero included.
        return ok ? id : 0;
    }
    return 0;
}

} // namespace DeviceScan
