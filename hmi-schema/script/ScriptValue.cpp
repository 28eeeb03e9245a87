/*
 * Defines how script values convert, compare and enter the Math functions. The conversions look at
 * the stored type, with text and boolean handled apart and the rest read as a double; comparison
 * and Math calls build on them.
 */
#include "ScriptValue.h"
#include "ScriptVocabulary.h"

#include <cmath>

namespace Hmi {

namespace {

bool isText(const QVariant &v)
{
    return v.type() == QVariant::String;
}

bool isBool(const QVariant &v)
{
    return v.type() == QVariant::Bool;
}

} // namespace

bool toBool(const QVariant &value)
{
    if (isBool(value))
        return value.toBool();
    // Other texts are false, even numeric ones: "2" is false although the number 2 is true, while
    // " ON " is true.
    if (isText(value)) {
        const QString t = value.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("on");
    }
    const double d = value.toDouble();
    return std::isnan(d) || d != 0.0;
}

double toNumber(const QVariant &value, bool *ok)
{
    if (isText(value))
        return value.toString().toDouble(ok);
    return value.toDouble(ok);
}

QString scriptValueText(const QVariant &value)
{
    if (isText(value))
        return value.toString();
    if (isBool(value))
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::number(value.toDouble(), 'g', 15);
}

bool scriptLooseEquals(const QVariant &a, const QVariant &b)
{
    // Text is tested before boolean, so true == "true" holds but true == "1" does not, since
    // "true" is compared with "1".
    if (isText(a) || isText(b))
        return a.toString() == b.toString();
    if (isBool(a) || isBool(b))
        return toBool(a) == toBool(b);
    const double x = toNumber(a);
    const double y = toNumber(b);
    // Adding 1 keeps a usable tolerance near 0: for 0 and 1e-13 the left side is 0.1 and the right
    // side 1, so they are equal. NaN equals nothing, itself included.
    return std::fabs(x - y) * 1e12 <= qMin(std::fabs(1 + x), std::fabs(1 + y));
}

bool scriptMathCall(const QString &name, const QVector<QVariant> &args, double *result)
{
    const bool folding = name == QLatin1String("min") || name == QLatin1String("max");
    const int needed = folding ? 2 : 1;
    if (!scriptMathFunctions.contains(name) || args.size() < needed)
        return false;
    const double x = toNumber(args.first());
    if (name == QLatin1String("abs")) {
        *result = std::fabs(x);
    } else if (name == QLatin1String("round")) {
        *result = std::round(x);
    } else if (name == QLatin1String("floor")) {
        *result = std::floor(x);
    } else if (name == QLatin1String("ceil")) {
        *result = std::ceil(x);
    } else if (name == QLatin1String("sqrt")) {
        *result = x > 0 ? std::sqrt(x) : 0.0;
    } else {
        // Folds from the first argument: min(3, 1, 2) starts at 3, takes 1, then keeps 1 because 1
        // < 2.
        double acc = x;
        const bool isMin = name == QLatin1String("min");
        for (int i = 1; i < args.size(); ++i) {
            const double v = toNumber(args.at(i));
            if (isMin ? !(acc < v) : acc < v)
                acc = v;
        }
        *result = acc;
    }
    return true;
}

} // namespace Hmi
