#include "modulebase.h"

#include "PageFactory.h"
#include <dunmeretool/pages/general/General.h>
#include "ValueItem.h"
#include "menubase.h"
#include "modulePrms.h"

#include <dunmeretool/shell/ToolState.h>

#include <QDomDocument>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

namespace {

QString familyFile(const QString &folder, const QString &file)
{
    return toolBaseDir() + QStringLiteral("/ModuleParameter/%1/%2").arg(folder, file);
}

QString simplifiedAttribute(const QDomElement &element, const QString &attribute)
{
    return element.attribute(attribute).simplified();
}

// A family's files are read for every entry of the family: each is parsed
// once and read again only when it changed on disk. Its entries (below the
// first element) by module name and its value tables (below the second) by
// ID are looked up, each in file order, as often as there are entries.
struct ParsedFile
{
    FileStamp stamp;
    QDomDocument document;
    bool wellFormed = false;
    QHash<QString, QVector<QDomElement>> modules;
    QHash<QString, QVector<QDomElement>> tables;

    QVector<QDomElement> modulesNamed(const QString &name) const { return modules.value(name); }
    QVector<QDomElement> tablesOf(const QString &id) const { return tables.value(id); }
};

void indexElements(const QDomElement &list, const QString &key, QHash<QString, QVector<QDomElement>> &index)
{
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        index[simplifiedAttribute(e, key)].append(e);
}

const ParsedFile *readDocument(const QString &path)
{
    static QHash<QString, ParsedFile> parsed;
    const FileStamp stamp = fileStamp(path);
    if (!stamp.isFile()) {
        parsed.remove(path);
        return nullptr;
    }
    ParsedFile &entry = parsed[path];
    if (entry.stamp != stamp) {
        QFile file(path);
        entry = ParsedFile();
        entry.stamp = stamp;
        entry.wellFormed = file.open(QIODevice::ReadOnly) && entry.document.setContent(&file);
        const QDomElement moduleList = entry.document.documentElement().firstChildElement();
        indexElements(moduleList, QStringLiteral("ModuleName"), entry.modules);
        indexElements(moduleList.nextSiblingElement(), QStringLiteral("ID"), entry.tables);
    }
    return entry.wellFormed ? &entry : nullptr;
}

QList<ValueItem> valueItemsOf(const QVector<QDomElement> &tables)
{
    QList<ValueItem> items;
    for (const QDomElement &table : tables)
        for (QDomElement e = table.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            const QString text = simplifiedAttribute(e, QStringLiteral("TextId"));
            items.append({text, text, e.attribute(QStringLiteral("Content")).toInt()});
        }
    return items;
}

QHash<QString, FileStamp> *memoStamps = nullptr;

modulebase::CONNEST_TYPE connectionOf(const QString &text)
{
    const bool serial = text == QLatin1String("1") || text.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0;
    return serial ? modulebase::CONNEST_UART : modulebase::CONNEST_NET;
}

DataItem dataItemOf(const QDomElement &e)
{
    DataItem item;
    const QString type = e.attribute(QStringLiteral("DataType"));
    item.valueType = type != QLatin1String("BOOL") && type.contains(QLatin1String("INT")) ? 1 : 0;
    const QString direction = e.attribute(QStringLiteral("DIR"));
    item.direction = direction.contains(QLatin1String("Input")) ? 0 : direction.contains(QLatin1String("Output")) ? 1 : 0;
    item.name = e.attribute(QStringLiteral("Dataname"));
    item.bitLen = e.attribute(QStringLiteral("BitLen")).toInt();
    return item;
}

} // namespace

FileStampMemo::FileStampMemo() : m_outermost(!memoStamps)
{
    if (m_outermost)
        memoStamps = new QHash<QString, FileStamp>;
}

FileStampMemo::~FileStampMemo()
{
    if (!m_outermost)
        return;
    delete memoStamps;
    memoStamps = nullptr;
}

static FileStamp stampOnDisk(const QString &path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    return {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

FileStamp fileStamp(const QString &path)
{
    if (!memoStamps)
        return stampOnDisk(path);
    auto found = memoStamps->constFind(path);
    if (found == memoStamps->constEnd())
        found = memoStamps->insert(path, stampOnDisk(path));
    return *found;
}

QList<ValueItem> readValueItems(const QDomElement &tables, const QString &id)
{
    QVector<QDomElement> named;
    for (QDomElement table = tables.firstChildElement(); !table.isNull(); table = table.nextSiblingElement())
        if (simplifiedAttribute(table, QStringLiteral("ID")) == id)
            named.append(table);
    return valueItemsOf(named);
}

bool declaresOwnConnection(const QString &type, const QString &family)
{
    const ParsedFile *file = readDocument(familyFile(family, QStringLiteral("ModuleParameter.xml")));
    const QVector<QDomElement> entries = file ? file->modulesNamed(type) : QVector<QDomElement>();
    return !entries.isEmpty()
        && (entries.first().hasAttribute(QStringLiteral("ConnestType"))
            || entries.first().hasAttribute(QStringLiteral("connesttype")));
}

modulebase::modulebase(const QString &moduleName, const QString &moduleFolder)
    : name(moduleName), showName(moduleName), folder(moduleFolder)
{
    loadCatalogue();
}

modulebase::~modulebase()
{
    qDeleteAll(pages);
    qDeleteAll(params);
}

void modulebase::loadCatalogue()
{
    qDeleteAll(params);
    params.clear();
    menus.clear();
    const ParsedFile *file = readDocument(familyFile(folder, QStringLiteral("ModuleParameter.xml")));
    const QVector<QDomElement> entries = file ? file->modulesNamed(name) : QVector<QDomElement>();
    if (!entries.isEmpty())
        readModuleElement(entries.first(), file->tables);
}

void modulebase::makePages()
{
    if (pagesMade()) {
        made = true;
        return;
    }
    made = true;
    createPages(*this);
    for (menubase *page : qAsConst(pages))
        if (language != 255)
            page->retranslatePage(language);
    if (holdsShare)
        offerToPages(composedShare());
    heldTables.clear();
    holdsShare = false;
    if (scanned)
        for (menubase *page : qAsConst(pages))
            page->moduleScanned(this);
}

int modulebase::offerToPages(const QByteArray &bytes)
{
    int position = 0;
    for (menubase *page : qAsConst(pages))
        position += page->setParameterData(bytes.mid(position));
    return position;
}

QList<const PageKind *> modulebase::pageKinds() const
{
    QList<const PageKind *> kinds;
    for (const QString &menuEntry : menus)
        if (const PageKind *kind = pageKindFor(menuEntry); kind && kind->create)
            kinds.append(kind);
    return kinds;
}

bool modulebase::hasTablePage() const
{
    for (const PageKind *kind : pageKinds())
        if (kind->share == PageKind::TableShare)
            return true;
    return false;
}

bool modulebase::pagesAddToImage() const
{
    for (const PageKind *kind : pageKinds())
        if (kind->addsToImage)
            return true;
    return false;
}

int modulebase::shareLength(const QByteArray &offered) const
{
    int position = 0;
    for (const PageKind *kind : pageKinds()) {
        if (kind->share == PageKind::RecordShare)
            position += General::valuesLength(*this);
        else if (kind->share == PageKind::TableShare)
            position += kind->tableShare(this, offered.mid(position));
    }
    return position;
}

void modulebase::takeShare(const QByteArray &offered, int length)
{
    if (pagesMade()) {
        offerToPages(offered.left(length));
        return;
    }
    // The records take their values now, so the entry's values are right
    // whether or not its pages are ever made; each table keeps its bytes.
    heldTables.clear();
    bool overSlots = false;
    int position = 0;
    for (const PageKind *kind : pageKinds()) {
        if (kind->share == PageKind::RecordShare) {
            General::readValues(*this, offered.mid(position));
            position += General::valuesLength(*this);
        } else if (kind->share == PageKind::TableShare) {
            const int taken = kind->tableShare(this, offered.mid(position));
            heldTables.append(offered.mid(position, taken));
            overSlots = overSlots || (kind->tableRecords && kind->tableRecords(heldTables.last()) > maxSlotNum);
            position += taken;
        }
    }
    holdsShare = !heldTables.isEmpty();
    if (overSlots) {
        // Kept as it came, such a table would go down whole: its page reads what the slots take.
        heldTables.clear();
        holdsShare = false;
        makePages();
        offerToPages(offered.left(length));
    }
}

QByteArray modulebase::composedShare() const
{
    QByteArray bytes;
    int table = 0;
    for (const PageKind *kind : pageKinds()) {
        if (kind->share == PageKind::RecordShare)
            bytes += General::valueBytes(*this);
        else if (kind->share == PageKind::TableShare)
            bytes += heldTables.value(table++);
    }
    return bytes;
}

QByteArray modulebase::shareData() const
{
    if (!pagesMade() && hasTablePage() && !holdsShare)
        const_cast<modulebase *>(this)->makePages();  // nothing came yet: the tables give their defaults
    if (!pagesMade())
        return composedShare();
    QByteArray bytes;
    for (menubase *page : pages)
        bytes += page->parameterData();
    return bytes;
}

void modulebase::readModuleElement(const QDomElement &element, const QHash<QString, QVector<QDomElement>> &valueTables)
{
    pixmapPath = familyFile(folder, simplifiedAttribute(element, QStringLiteral("Pixmap")));
    description = simplifiedAttribute(element, QStringLiteral("Text"));
    const QString shown = simplifiedAttribute(element, QStringLiteral("ModuleShowName"));
    showName = shown.isEmpty() ? name : shown;
    QString connection = simplifiedAttribute(element, QStringLiteral("ConnestType"));
    if (connection.isEmpty())
        connection = simplifiedAttribute(element, QStringLiteral("connesttype"));
    if (!connection.isEmpty())
        connesttype = catalogueConnection = connectionOf(connection);
    const struct {
        const char *attribute;
        int *field;
    } limits[] = {{"Maxslotnum", &maxSlotNum}, {"Maxinputsize", &maxInputSize}, {"Maxoutputsize", &maxOutputSize}};
    for (const auto &limit : limits)
        if (element.hasAttribute(QLatin1String(limit.attribute)))
            *limit.field = simplifiedAttribute(element, QLatin1String(limit.attribute)).toInt();

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Data")) {
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                dataPoints.append(dataItemOf(e));
        } else if (tag == QLatin1String("Param")) {
            paramLen = simplifiedAttribute(child, QStringLiteral("Len")).toInt();
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                auto *p = new modulePrms;
                p->name = p->sourceName = e.attribute(QStringLiteral("ParameterName"));
                p->dataType = e.attribute(QStringLiteral("DataType"));
                const QStringList range = e.attribute(QStringLiteral("AllowedValues")).split(QStringLiteral(".."));
                if (range.size() > 1) {
                    p->minimum = range.at(0).toInt();
                    p->maximum = range.at(1).toInt();
                }
                p->defaultValue = p->value = e.attribute(QStringLiteral("DefaultValue")).toInt();
                p->valueTarget = e.attribute(QStringLiteral("ValueItemTarget"));
                if (!p->valueTarget.isEmpty())
                    p->items = valueItemsOf(valueTables.value(p->valueTarget));
                params.append(p);
            }
        } else if (tag == QLatin1String("menu")) {
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                menus.append(e.attribute(QStringLiteral("menuname")));
        }
    }
}

void modulebase::loadTranslation(int lang)
{
    const QString translations = lang == 1 ? QStringLiteral("ModuleParameter_en.xml") : QStringLiteral("ModuleParameter_zh.xml");
    const ParsedFile *file = readDocument(familyFile(folder, translations));
    if (!file)
        return;
    for (const QDomElement &m : file->modulesNamed(name)) {
        for (QDomElement child = m.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("Text")) {
                if (child.hasChildNodes())
                    description = child.firstChild().toElement().attribute(QStringLiteral("translation"));
                continue;
            }
            if (child.tagName() != QLatin1String("Param"))
                continue;
            for (QDomElement t = child.firstChildElement(); !t.isNull(); t = t.nextSiblingElement()) {
                modulePrms *target = nullptr;
                for (modulePrms *p : params)
                    if (p->sourceName == t.attribute(QStringLiteral("SRC_Text")))
                        target = p;
                if (!target)
                    continue;
                target->name = t.attribute(QStringLiteral("translation"));
                if (target->items.isEmpty())
                    continue;
                for (const QDomElement &table : file->tablesOf(target->valueTarget)) {
                    for (QDomElement v = table.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
                        const QString textId = simplifiedAttribute(v, QStringLiteral("TextId"));
                        for (ValueItem &item : target->items)
                            if (item.textId == textId) {
                                item.text = simplifiedAttribute(v, QStringLiteral("translation"));
                                break;
                            }
                    }
                }
            }
        }
    }
}
