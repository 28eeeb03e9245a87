/*
 * Holds the theme's colors and font settings, and the catalog that says which resource draws a
 * component type. A theme starts from resetDefaults or loadFile and keeps its values twice, as
 * typed fields and as a JSON object, which the methods here update together. A catalog is filled
 * by load, which clears it first, and extended by merge; both use read, which streams the XML and
 * stores a component at its end tag. resolveResource then searches the pack, the built-in
 * resources and the catalog's folder for a component's file.
 */
#include "Theme.h"

#include "PackJson.h"
#include "RuntimeLog.h"

#include <hmi-schema/HmiJsonRead.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Hmi {

namespace {

const QString kDefaultFont = QStringLiteral("Microsoft YaHei");

// Empty parts are dropped, so "a,,b" gives two entries, but spaces around a part are kept as they
// are.
QStringList splitList(const QString &text)
{
    return text.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace

QJsonObject defaultThemeColors()
{
    // Built once and shared; loadFile also takes these keys as the list of names a theme must
    // have, so a name added here is filled into loaded themes as well.
    static const QJsonObject colors{
        {QStringLiteral("surface"), QStringLiteral("#14181D")},
        {QStringLiteral("surfaceRaised"), QStringLiteral("#1D232B")},
        {QStringLiteral("surfaceSunken"), QStringLiteral("#0E1114")},
        {QStringLiteral("panel"), QStringLiteral("#232B34")},
        {QStringLiteral("surfaceAlt"), QStringLiteral("#232B34")},
        {QStringLiteral("control"), QStringLiteral("#3E4A57")},
        {QStringLiteral("controlPressed"), QStringLiteral("#333D48")},
        {QStringLiteral("border"), QStringLiteral("#39424E")},
        {QStringLiteral("borderStrong"), QStringLiteral("#4C5866")},
        {QStringLiteral("text"), QStringLiteral("#F5F7FA")},
        {QStringLiteral("textMuted"), QStringLiteral("#9AA7B4")},
        {QStringLiteral("primary"), QStringLiteral("#3D7EA6")},
        {QStringLiteral("primaryPressed"), QStringLiteral("#2F6485")},
        {QStringLiteral("lampOff"), QStringLiteral("#5A6470")},
        {QStringLiteral("lampOn"), QStringLiteral("#35C26E")},
        {QStringLiteral("success"), QStringLiteral("#35C26E")},
        {QStringLiteral("warning"), QStringLiteral("#E8A33D")},
        {QStringLiteral("danger"), QStringLiteral("#E5484D")},
        {QStringLiteral("paper"), QStringLiteral("#F8FAFC")},
        {QStringLiteral("ink"), QStringLiteral("#111827")},
        {QStringLiteral("transparent"), QStringLiteral("#00000000")},
    };
    return colors;
}

void Theme::resetDefaults()
{
    id = QStringLiteral("default");
    radius = 6;
    fontSize = 16;
    fontFamily = kDefaultFont;
    colors = defaultThemeColors();
    // Built from the fields just set, so these must be assigned first.
    json = QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("colors"), colors},
        {QStringLiteral("radius"), radius},
        {QStringLiteral("fontFamily"), fontFamily},
        {QStringLiteral("fontFamilyFallback"),
         QJsonArray{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans"), QStringLiteral("sans-serif")}},
        {QStringLiteral("fontSize"), fontSize},
        {QStringLiteral("grid"), 8},
        {QStringLiteral("motionMs"), 160},
    };
}

bool Theme::loadFile(const QString &path, QString *error)
{
    QJsonObject object;
    if (!readJsonObjectFile(path, object, QStringLiteral("cannot open theme %1").arg(path),
                            QStringLiteral("invalid theme JSON"), error))
        return false;
    // Reached only after a successful read, so a file that fails leaves the current theme as it
    // was.
    json = object;
    id = jsonText(json.value(QLatin1String("id")), QStringLiteral("default"));
    radius = jsonInt(json.value(QLatin1String("radius")), 6);
    fontSize = jsonInt(json.value(QLatin1String("fontSize")), 16);
    fontFamily = jsonText(json.value(QLatin1String("fontFamily")), kDefaultFont);
    colors = json.value(QLatin1String("colors")).toObject();
    const QJsonObject defaults = defaultThemeColors();
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        // A color that is missing, blank or no text gets its default: "text" set to "" becomes
        // #F5F7FA. Names the file adds beyond the defaults stay in the set.
        const QJsonValue v = colors.value(it.key());
        if (!v.isString() || v.toString().trimmed().isEmpty())
            colors.insert(it.key(), it.value());
    }
    // QJsonObject is a value type, so the completed colors must be put back or json would keep the
    // file's incomplete set.
    json.insert(QStringLiteral("colors"), colors);
    if (!json.contains(QLatin1String("fontFamilyFallback")))
        json.insert(QStringLiteral("fontFamilyFallback"),
                    QJsonArray{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    if (!json.contains(QLatin1String("motionMs")))
        json.insert(QStringLiteral("motionMs"), 160);
    return true;
}

QString Theme::resolveColor(const QString &text) const
{
    const QString t = text.trimmed();
    // A value starting with # is already a color and skips the lookup.
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
        return t;
    const QJsonValue v = colors.value(t);
    // An unknown name comes back trimmed but otherwise unchanged, so a color word the theme does
    // not define reaches the caller. The lookup is a single step: a color whose value is another
    // name is not followed further.
    return v.isString() ? v.toString() : t;
}

void Theme::setFontFamily(const QString &family)
{
    // A blank family is ignored, so the theme always keeps the font it had.
    const QString f = family.trimmed();
    if (f.isEmpty())
        return;
    fontFamily = f;
    json.insert(QStringLiteral("fontFamily"), f);
}

bool ComponentCatalog::load(const QString &path, QString *error)
{
    components.clear();
    return read(path, error);
}

// Adds a catalog to the present one: a type listed in both takes the later definition, the others
// stay. A failure is only logged, because the components already loaded remain usable.
void ComponentCatalog::merge(const QString &path)
{
    QString error;
    if (!read(path, &error) && !error.isEmpty())
        logWarn(error);
}

bool ComponentCatalog::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot open catalog %1").arg(path);
        return false;
    }
    // The catalog opened last sets the folder resolveResource searches, whichever catalog a
    // component came from.
    baseDir = QFileInfo(path).absolutePath();
    QXmlStreamReader xml(&file);
    ComponentDef current;
    bool inside = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            const QXmlStreamAttributes attrs = xml.attributes();
            if (name == QLatin1String("Component")) {
                // A fresh record, so that nothing of the previous component carries over when this
                // one lacks a child element.
                current = ComponentDef();
                current.type = attrs.value(QLatin1String("type")).toString();
                current.kind = attrs.value(QLatin1String("kind")).toString();
                current.renderer = attrs.value(QLatin1String("renderer")).toString();
                current.resource = attrs.value(QLatin1String("resource")).toString();
                // Child elements count only between a Component's start and end; the same names
                // elsewhere in the file are skipped.
                inside = true;
            } else if (inside && name == QLatin1String("DefaultProps")) {
                current.defaultProps.clear();
                for (const QXmlStreamAttribute &a : attrs)
                    current.defaultProps.insert(a.name().toString(), a.value().toString());
            } else if (inside && name == QLatin1String("Bindable")) {
                current.bindable = splitList(attrs.value(QLatin1String("props")).toString());
            } else if (inside && name == QLatin1String("Actions")) {
                current.actions = splitList(attrs.value(QLatin1String("cmds")).toString());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Component")) {
            // Stored at the end tag, once the child elements have been read. A component without a
            // type has no key to be found by and is dropped.
            if (inside && !current.type.isEmpty())
                components.insert(current.type, current);
            inside = false;
        }
    }
    // Components closed before the error are already in the table, so false does not mean that
    // nothing was added.
    if (xml.hasError()) {
        if (error)
            *error = xml.errorString();
        return false;
    }
    logInfo(QStringLiteral("catalog %1 items=%2").arg(path).arg(components.size()));
    return true;
}

const ComponentDef &ComponentCatalog::find(const QString &type) const
{
    // Stands in for a type the catalog does not know, with empty fields, so callers get a
    // reference in either case.
    static const ComponentDef unknown;
    const auto it = components.constFind(type);
    return it == components.constEnd() ? unknown : *it;
}

QString ComponentCatalog::resolveResource(const QString &type, const QString &packRoot) const
{
    const auto it = components.constFind(type);
    if (it == components.constEnd() || it->resource.isEmpty())
        return QString();
    const QString r = it->resource;
    const QDir pack(packRoot);
    const QString builtin = QStringLiteral(":/hmi/");
    // The pack may override a built-in file: for ":/hmi/a.svg" its own a.svg is taken first, then
    // the built-in one. If neither exists, the searches below go on.
    if (r.startsWith(builtin)) {
        const QString inPack = pack.filePath(r.mid(builtin.size()));
        if (QFileInfo::exists(inPack))
            return QFileInfo(inPack).absoluteFilePath();
        if (QFileInfo::exists(r))
            return r;
    } else if (r.startsWith(QLatin1String(":/")) || QDir::isAbsolutePath(r)) {
        // Other resource paths and absolute paths are returned as written, without a look at
        // whether they exist.
        return r;
    }
    const QDir base(baseDir);
    // For "a.svg" the search runs through components/a.svg and a.svg in the pack, then the same
    // two under :/hmi/, then the catalog's folder and its parent. The first hit wins, so the order
    // lets a pack replace what is built in.
    const QStringList absoluteCandidates{pack.filePath(QStringLiteral("components/") + r), pack.filePath(r)};
    for (const QString &c : absoluteCandidates) {
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    }
    for (const QString &c : {QStringLiteral(":/hmi/components/") + r, builtin + r}) {
        if (QFileInfo::exists(c))
            return c;
    }
    for (const QString &c : {base.filePath(r), base.filePath(QStringLiteral("../") + r)}) {
        if (QFileInfo::exists(c))
            return QFileInfo(c).absoluteFilePath();
    }
    // With no hit the path in the pack is returned although nothing is there; an empty result
    // means an unknown type or one without a resource.
    return pack.filePath(r);
}

QJsonArray ComponentCatalog::toJson() const
{
    QJsonArray out;
    for (auto it = components.cbegin(); it != components.cend(); ++it) {
        // Lists what identifies and draws a component; default properties, bindable properties and
        // actions are left out.
        out.append(QJsonObject{{QStringLiteral("type"), it->type},
                               {QStringLiteral("kind"), it->kind},
                               {QStringLiteral("renderer"), it->renderer},
                               {QStringLiteral("resource"), it->resource}});
    }
    return out;
}

} // namespace Hmi
