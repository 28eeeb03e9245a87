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

int EipEdsParam::memberBits(int index) const
{
    QStringList sizes = DataSizeRaw.split(',');
    for (QString &s : sizes)
        s = s.trimmed();
    if (index < 0 || index >= sizes.size())
        return 0;
    bool ok = false;
    const int v = sizes.at(index).toInt(&ok, 10);
    if (!ok || v <= 0)
        return 0;
    int positive = 0;
    for (const QString &s : sizes) {
        bool sok = false;
        if (s.toInt(&sok, 10) > 0 && sok)
            ++positive;
    }
    if (positive > 1)
        return v;
    const QStringList types = DataType.split(',', Qt::SkipEmptyParts);
    for (const QString &type : types) {
        const QString t = type.trimmed();
        if (!t.isEmpty() && !eipParseCNumber(t, nullptr))
            return v;
    }
    return (SizeBytes > 0 && SizeBytes == v) ? v * 8 : v;
}
