#include "EipEdsParam.h"

#include <QStringList>

bool eipParseCNumber(const QString &text, quint64 *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith('-') || t.startsWith('+'))
        return false;
    bool ok = false;
    const quint64 v = t.toULongLong(&ok, 0);
    if (ok && value)
        *value = v;
    return ok;
}

int EipEdsParam::effectiveValue(const EipEdsParam *p)
{
    if (!p)
        return 0;
    bool ok = false;
    const int def = p->DefaultValue.trimmed().toInt(&ok, 10);
    const QString max = p->MaxValue.trimmed();
    if (max != QLatin1String("2147483647") && max != QLatin1String("4294967295") && ok && def > 0)
        return def;
    if (p->SizeBytes > 0)
        return p->SizeBytes;
    return ok ? def : 0;
}

int EipEdsParam::memberBits(int index) const { return allMemberBits().value(index, 0); }

QVector<int> EipEdsParam::allMemberBits() const
{
    const QStringList sizes = DataSizeRaw.split(',');
    QVector<int> values(sizes.size(), 0);
    int positive = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        bool ok = false;
        const int v = sizes.at(i).trimmed().toInt(&ok, 10);
        if (ok && v > 0) {
            values[i] = v;
            ++positive;
        }
    }
    // Several sizes: each member carries its own, in bits.
    if (positive > 1)
        return values;
    bool symbolicType = false;
    for (const QString &type : DataType.split(',', Qt::SkipEmptyParts)) {
        const QString t = type.trimmed();
        if (!t.isEmpty() && !eipParseCNumber(t, nullptr))
            symbolicType = true;
    }
    if (!symbolicType) {
        // A single size equal to SizeBytes was given in bytes.
        for (int &v : values)
            if (v > 0 && SizeBytes > 0 && SizeBytes == v)
                v *= 8;
    }
    return values;
}
