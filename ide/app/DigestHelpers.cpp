/*
 * Helpers for MD5 texts, float bit patterns and free names.
 */
#include "DigestHelpers.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>

#include <cstring>

QString md5Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString fileMd5Hex(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData() reads the open file to its end in pieces, so large files are not held in memory.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

quint32 floatBits(double value)
{
    const float f = static_cast<float>(value);
    quint32 bits = 0;
    // Copying the bytes avoids undefined pointer casts; 1.0 gives 0x3F800000.
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

double floatFromBits(quint32 bits)
{
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

QString uniqueName(const QStringList &names, const QString &base)
{
    QSet<QString> taken;
    for (const QString &name : names)
        taken.insert(name.toLower());
    if (!taken.contains(base.toLower()))
        return base;

    constexpr int kMaxRepeats = 99999;
    constexpr int kMaxSuffix = 100;
    QString stem = base;
    for (int k = 0; k <= kMaxRepeats; ++k) {
        for (int j = 0; j <= kMaxSuffix; ++j) {
            // The width of 2 is a minimum: with "Main" and "main_00" taken the result is
            // "Main_01", and the last try is "Main_100".
            const QString candidate = stem + QStringLiteral("_%1").arg(j, 2, 10, QLatin1Char('0'));
            if (!taken.contains(candidate.toLower()))
                return candidate;
        }
        // Once all 101 suffixes are taken, "Main_00" becomes the stem and "Main_00_00" is tried
        // next.
        stem += QLatin1String("_00");
    }
    return base + QLatin1String("_00");
}
