#pragma once

#include <tavrel/TavrelModelExport.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Hmi {
// The built-in component catalogue resource.
TAVREL_MODEL_EXPORT QString kBuiltinCatalog();
} // namespace Hmi

// One component type of the catalogue: its renderer, palette place, defaults
// for a new element and the props, events and commands it offers.
struct TAVREL_MODEL_EXPORT HmiComponentInfo
{
    QString type;
    QString kind;
    QString displayName;
    QString categoryId;
    QString categoryName;
    QString renderer;
    QString resource;
    QString icon;
    int defaultW = 80;
    int defaultH = 40;
    QMap<QString, QString> defaultProps;
    QStringList bindableProps;
    QStringList events;
    QStringList cmds;
    bool builtinWidget = false;
};

// The built-in component types, in file order, followed by what project
// catalogues add. Types match ignoring case; nothing here fails loudly: an
// unreadable or broken catalogue leaves the list as it was.
class TAVREL_MODEL_EXPORT HmiCatalog
{
public:
    static HmiCatalog loadProduct();

    void mergeProjectFile(const QString &path, const QString &baseDir);
    void mergeProjectXml(const QByteArray &xml, const QString &baseDir);

    const HmiComponentInfo *find(const QString &type) const;
    QStringList types() const;
    QStringList unknownTypes(const QStringList &types) const;
    QList<HmiComponentInfo> components() const;

private:
    bool loadXml(const QString &path, const QString &baseDir, bool builtin);
    bool loadXmlData(const QByteArray &xml, const QString &baseDir, bool builtin);

    QList<HmiComponentInfo> m_items;
    // Each type, case-folded, to its first entry: the one find gives (a canvas looks one up for every item).
    QHash<QString, int> m_firstOfType;
};
