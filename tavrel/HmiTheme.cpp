/*
 * Turns a theme JSON file into colour tokens and sizes, and a token name or colour text into a
 * QColor. Loading fills the token map from the file first and then from the built-in table, so
 * each built-in token ends up with a non-blank text. Look-ups go from color() through
 * resolveColorString() to that map.
 */
#include "HmiTheme.h"

#include "HmiFontAlias.h"

#include <hmi-schema/HmiResources.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

struct Token
{
    const char *name;
    const char *value;
};

const Token builtinColors[] = {
    {"surface", "#14181D"}, {"surfaceRaised", "#1D232B"}, {"surfaceSunken", "#0E1114"},
    {"panel", "#232B34"}, {"surfaceAlt", "#232B34"}, {"control", "#3E4A57"},
    {"controlPressed", "#333D48"}, {"border", "#39424E"}, {"borderStrong", "#4C5866"},
    {"text", "#F5F7FA"}, {"textMuted", "#9AA7B4"}, {"primary", "#3D7EA6"},
    {"primaryPressed", "#2F6485"}, {"lampOff", "#5A6470"}, {"lampOn", "#35C26E"},
    {"success", "#35C26E"}, {"warning", "#E8A33D"}, {"danger", "#E5484D"},
    {"paper", "#F8FAFC"}, {"ink", "#111827"}, {"transparent", "#00000000"},
};

// Takes whole numbers in the 32-bit int range only: 6 and 6.0 give 6, while 6.5, a quoted "6" or a
// missing key give the fallback.
int integralOr(const QJsonObject &o, const char *key, int fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return fallback;
    const double d = v.toDouble();
    if (d != double(qint64(d)) || d < -2147483648.0 || d > 2147483647.0)
        return fallback;
    return int(d);
}

} // namespace

namespace Hmi {

QString kBuiltinTheme()
{
    return QStringLiteral(":/hmi/themes/default.json");
}

} // namespace Hmi

const QStringList &HmiTheme::builtinTokens()
{
    static const QStringList names = [] {
        QStringList out;
        for (const Token &t : builtinColors)
            out << QLatin1String(t.name);
        return out;
    }();
    return names;
}

HmiTheme HmiTheme::loadDefault()
{
    // Registration comes first, since the calls below open resource paths.
    Hmi::initSchemaResources();
    hmiInstallFontAliases();
    return fromJsonFile(Hmi::kBuiltinTheme());
}

HmiTheme HmiTheme::fromJsonFile(const QString &path)
{
    HmiTheme theme;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        // Broken JSON gives an empty object, so each field below takes its fallback.
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonValue id = o.value(QLatin1String("id"));
        theme.id = id.isString() ? id.toString() : QStringLiteral("default");
        theme.radius = integralOr(o, "radius", 6);
        const QJsonValue family = o.value(QLatin1String("fontFamily"));
        theme.fontFamily = family.isString() ? family.toString() : QStringLiteral("Microsoft YaHei");
        theme.fontSize = integralOr(o, "fontSize", 16);
        theme.grid = integralOr(o, "grid", 8);
        const QJsonObject colors = o.value(QLatin1String("colors")).toObject();
        // A value that isn't a string is stored as an empty text. The loop below replaces it for
        // built-in names; for other names color() ends at its fallback.
        for (auto it = colors.begin(); it != colors.end(); ++it)
            theme.colors.insert(it.key(), it.value().isString() ? it.value().toString() : QString());
    }
    for (const Token &t : builtinColors) {
        const QString name = QLatin1String(t.name);
        if (theme.colors.value(name).trimmed().isEmpty())
            theme.colors.insert(name, QLatin1String(t.value));
    }
    return theme;
}

QString HmiTheme::resolveColorString(const QString &name, const QString &fallback) const
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return fallback;
    // The map comes before the # test, and a token's text is returned as stored. A plain name such
    // as red that isn't a token gives the fallback.
    const auto it = colors.constFind(n);
    if (it != colors.constEnd())
        return it.value();
    if (n.startsWith(QLatin1Char('#')))
        return n;
    return fallback;
}

QColor HmiTheme::color(const QString &name, const QColor &fallback) const
{
    const QString f = fallback.name(QColor::HexRgb);
    const QString s = resolveColorString(name, f).trimmed();
    // Nine characters are read as #RRGGBBAA, whereas QColor would take them as #AARRGGBB. So
    // #14181D80 is cut to #14181D and gets alpha 0x80, 128; unreadable alpha digits leave the
    // colour opaque.
    if (s.startsWith(QLatin1Char('#')) && (s.size() == 7 || s.size() == 9)) {
        QColor c(s.left(7));
        if (s.size() == 9) {
            bool ok = false;
            const int alpha = s.midRef(7, 2).toInt(&ok, 16);
            if (ok)
                c.setAlpha(alpha);
        }
        if (c.isValid())
            return c;
    }
    // Reached by other forms a theme may store, such as a colour name or #RGB.
    const QColor general(s);
    return general.isValid() ? general : fallback;
}
