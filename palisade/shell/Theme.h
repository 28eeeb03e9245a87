#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QHash>
#include <QJsonArray>

namespace Hmi {

// The 21 colour tokens every theme has.
QJsonObject defaultThemeColors();

struct Theme
{
    QString id = QStringLiteral("default");
    int radius = 8;
    int fontSize = 16;
    QString fontFamily = QStringLiteral("Microsoft YaHei");
    QJsonObject colors;
    QJsonObject json;

    void resetDefaults();
    // On failure the theme keeps its content.
    bool loadFile(const QString &path, QString *error = nullptr);
    QString resolveColor(const QString &text) const;
    void setFontFamily(const QString &family);
};

struct ComponentDef
{
    QString type;
    QString kind;
    QString renderer;
    QString resource;
    QVariantMap defaultProps;
    QStringList bindable;
    QStringList actions;
};

struct ComponentCatalog
{
    QHash<QString, ComponentDef> components;
    QString baseDir;

    bool load(const QString &path, QString *error = nullptr);
    void merge(const QString &path);
    // The type's definition, or an empty one; valid while the catalogue is unchanged.
    const ComponentDef &find(const QString &type) const;
    QString resolveResource(const QString &type, const QString &packRoot) const;
    QJsonArray toJson() const;

private:
    bool read(const QString &path, QString *error);
};

} // namespace Hmi
