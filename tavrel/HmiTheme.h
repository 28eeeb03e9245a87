#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Hmi {
// The built-in theme resource.
TAVREL_MODEL_EXPORT QString kBuiltinTheme();
} // namespace Hmi

// Colour tokens, corner radius, font and grid shared by the designer and its
// renderers. Colour properties hold a token name or a colour text; they are
// always resolved through color() with an explicit fallback.
struct TAVREL_MODEL_EXPORT HmiTheme
{
    QString id = QStringLiteral("default");
    QMap<QString, QString> colors;
    int radius = 8;
    QString fontFamily = QStringLiteral("Microsoft YaHei");
    int fontSize = 16;
    int grid = 8;

    static HmiTheme loadDefault();
    // Never fails: unreadable files, wrong types and blank tokens fall back to defaults.
    static HmiTheme fromJsonFile(const QString &path);

    // The built-in token names, in their order.
    static const QStringList &builtinTokens();

    QString resolveColorString(const QString &name, const QString &fallback) const;
    QColor color(const QString &name, const QColor &fallback) const;
};
