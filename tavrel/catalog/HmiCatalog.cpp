/*
 * Reads component catalogues from XML and keeps them as one list with an index by case-folded
 * type. The built-in catalogue and the project ones take the same path: loadXml reads the bytes,
 * loadXmlData parses them with readComponent and then merges the entries, or leaves everything as
 * it was on an error. Look-ups by type go through the index, while the listing methods walk the
 * whole list. The built-in catalogue is loaded first, because project entries are merged against
 * it.
 */
#include "HmiCatalog.h"

#include <hmi-schema/HmiResources.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace Hmi {

QString kBuiltinCatalog()
{
    return QStringLiteral(":/hmi/components/catalog.xml");
}

} // namespace Hmi

namespace {

// The leading colon sends resolveResource and resolveIcon down their resource branch.
const QString kBuiltinBase = QStringLiteral(":/hmi/components");

// Blank pieces stay as empty items: only empty pieces are dropped.
QStringList splitList(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out.append(piece.trimmed());
    return out;
}

int readSize(const QXmlStreamAttributes &attrs, const QString &name, int fallback)
{
    // A missing attribute gives the fallback, but one that isn't a decimal integer gives 0: a
    // defaultW of "wide" yields 0, not 80.
    if (!attrs.hasAttribute(name))
        return fallback;
    bool ok = false;
    const int v = attrs.value(name).toString().toInt(&ok, 10);
    return ok ? v : 0;
}

bool isTakenAsWritten(const QString &value)
{
    return value.isEmpty() || value.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(value);
}

// Project paths become absolute without a check that the file exists. For a resource base the
// order is the base folder, then :/hmi/: a.svg is tried as :/hmi/components/a.svg, then as
// :/hmi/a.svg. When neither exists the first path is kept.
QString resolveResource(const QString &value, const QString &baseDir)
{
    if (isTakenAsWritten(value))
        return value;
    const QString joined = baseDir + QLatin1Char('/') + value;
    if (!baseDir.startsWith(QLatin1Char(':')))
        return QFileInfo(joined).absoluteFilePath();
    if (QFile::exists(joined))
        return joined;
    const QString shared = QStringLiteral(":/hmi/") + value;
    if (QFile::exists(shared))
        return shared;
    return joined;
}

// Like resolveResource, but without the second look-up under :/hmi/.
QString resolveIcon(const QString &value, const QString &baseDir)
{
    if (isTakenAsWritten(value))
        return value;
    const QString joined = baseDir + QLatin1Char('/') + value;
    return baseDir.startsWith(QLatin1Char(':')) ? joined : QFileInfo(joined).absoluteFilePath();
}

bool isWidget(const QString &kind)
{
    return kind.compare(QLatin1String("widget"), Qt::CaseInsensitive) == 0;
}

// Reads one Component element (the reader stands on its start) and its
// first DefaultProps, Bindable and Actions children.
HmiComponentInfo readComponent(QXmlStreamReader &xml, const QString &categoryId,
                               const QString &categoryName, const QString &baseDir, bool builtin)
{
    const QXmlStreamAttributes a = xml.attributes();
    HmiComponentInfo info;
    info.type = a.value(QLatin1String("type")).toString();
    info.kind = a.value(QLatin1String("kind")).toString();
    info.displayName = a.hasAttribute(QLatin1String("displayName"))
                           ? a.value(QLatin1String("displayName")).toString()
                           : info.type;
    info.categoryId = categoryId;
    info.categoryName = categoryName;
    info.renderer = a.value(QLatin1String("renderer")).toString();
    info.resource = resolveResource(a.value(QLatin1String("resource")).toString(), baseDir);
    info.icon = resolveIcon(a.value(QLatin1String("icon")).toString(), baseDir);
    info.defaultW = readSize(a, QStringLiteral("defaultW"), 80);
    info.defaultH = readSize(a, QStringLiteral("defaultH"), 40);
    // Only the built-in catalogue can set this mark, by which loadXmlData shields a widget entry
    // from non-widget ones of the same type.
    info.builtinWidget = builtin && isWidget(info.kind);

    bool seenProps = false, seenBindable = false, seenActions = false;
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        const QXmlStreamAttributes c = xml.attributes();
        if (name == QLatin1String("DefaultProps") && !seenProps) {
            seenProps = true;
            for (const QXmlStreamAttribute &attr : c)
                info.defaultProps.insert(attr.qualifiedName().toString(), attr.value().toString());
        } else if (name == QLatin1String("Bindable") && !seenBindable) {
            seenBindable = true;
            info.bindableProps = splitList(c.value(QLatin1String("props")).toString());
        } else if (name == QLatin1String("Actions") && !seenActions) {
            seenActions = true;
            info.events = splitList(c.value(QLatin1String("events")).toString());
            info.cmds = splitList(c.value(QLatin1String("cmds")).toString());
        }
        // Moves to this child's end tag. Without it the next readNextStartElement would step into
        // the child, and the loop would end at the child's end tag instead of the Component's.
        xml.skipCurrentElement();
    }
    return info;
}

} // namespace

HmiCatalog HmiCatalog::loadProduct()
{
    Hmi::initSchemaResources();
    HmiCatalog catalog;
    catalog.loadXml(Hmi::kBuiltinCatalog(), kBuiltinBase, true);
    return catalog;
}

void HmiCatalog::mergeProjectFile(const QString &path, const QString &baseDir)
{
    if (path.isEmpty())
        return;
    loadXml(path, baseDir, false);
}

void HmiCatalog::mergeProjectXml(const QByteArray &xml, const QString &baseDir)
{
    if (xml.isEmpty())
        return;
    loadXmlData(xml, baseDir, false);
}

bool HmiCatalog::loadXml(const QString &path, const QString &baseDir, bool builtin)
{
    QFile file(path);
    // Only regular files: a device or FIFO named as the catalogue never ends.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return loadXmlData(file.readAll(), baseDir, builtin);
}

bool HmiCatalog::loadXmlData(const QByteArray &bytes, const QString &baseDir, bool builtin)
{
    // Entries wait in this list until the whole document has parsed, so an error near the end
    // leaves m_items and m_firstOfType untouched.
    QList<HmiComponentInfo> parsed;
    QXmlStreamReader xml(bytes);
    // Moves onto the root element, whose name isn't checked; a document without one is refused.
    if (!xml.readNextStartElement())
        return false;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("Category")) {
            xml.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = xml.attributes();
        const QString id = a.value(QLatin1String("id")).toString();
        const QString name = a.hasAttribute(QLatin1String("name")) ? a.value(QLatin1String("name")).toString() : id;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("Component")) {
                xml.skipCurrentElement();
                continue;
            }
            HmiComponentInfo info = readComponent(xml, id, name, baseDir, builtin);
            if (!info.type.isEmpty())
                parsed.append(info);
        }
    }
    // The rest of the document must be well-formed as well.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return false;

    for (HmiComponentInfo &info : parsed) {
        const QString key = info.type.toCaseFolded();
        const int found = m_firstOfType.value(key, -1);
        // A new type is appended and indexed. A non-widget entry that repeats a built-in widget's
        // type is appended without being indexed, so find() still gives the widget while
        // components() and types() list both.
        if (found < 0 || (m_items.at(found).builtinWidget && !isWidget(info.kind))) {
            m_items.append(info);
            if (found < 0)
                m_firstOfType.insert(key, m_items.size() - 1);
            continue;
        }
        // Any other repeat replaces the entry in its old place, so the stored indexes stay valid.
        // The mark is carried over to keep the shield in later merges.
        info.builtinWidget = m_items.at(found).builtinWidget;
        m_items[found] = info;
    }
    return true;
}

// The pointer leads into this catalogue's own list, so it must not be kept across a later merge or
// beyond the catalogue's lifetime.
const HmiComponentInfo *HmiCatalog::find(const QString &type) const
{
    if (type.isEmpty())
        return nullptr;
    const auto first = m_firstOfType.constFind(type.toCaseFolded());
    return first == m_firstOfType.constEnd() ? nullptr : &m_items.at(*first);
}

QStringList HmiCatalog::types() const
{
    QStringList out;
    for (const HmiComponentInfo &info : m_items)
        out.append(info.type);
    return out;
}

QStringList HmiCatalog::unknownTypes(const QStringList &types) const
{
    QStringList out;
    for (const QString &type : types) {
        if (!find(type))
            out.append(type);
    }
    return out;
}

QList<HmiComponentInfo> HmiCatalog::components() const
{
    return m_items;
}
