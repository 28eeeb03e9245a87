/*
 * Looks up a section's enabling bit in a fixed table that is built on the first call; an unlisted
 * name yields an empty string.
 */
#include "PlcConfigSection.h"

#include <QMap>

QString plcConfigSectionBit(const QString &section)
{
    static const QMap<QString, QString> bits = {
        {QStringLiteral("EIPSCAN"), QStringLiteral("SM84")}, {QStringLiteral("MBMASTER"), QStringLiteral("SM80")},
        {QStringLiteral("MBSLAVE"), QStringLiteral("SM81")}, {QStringLiteral("MTMASTER"), QStringLiteral("SM82")},
        {QStringLiteral("MTSLAVE"), QStringLiteral("SM83")},
    };
    return bits.value(section);
}
