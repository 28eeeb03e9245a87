/*
 * Reads the module catalogue of a family from XML and fills each entry with its limits, data
 * points, parameters and menus. Parsed files are cached by path and checked against a stamp from
 * disk, and the first entry of a type is turned into a CatalogueType once and then copied into
 * each module. The second half handles an entry's share of a parameter block: before the pages
 * exist, record values live in params and table bytes in heldTables, and makePages hands both to
 * the new pages. After that the pages alone take and give the bytes.
 */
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

#include <optional>

#include <sys/stat.h>

namespace {

QString familyFile(const QString &folder, const QString &file)
{
    return toolBaseDir() + QStringLiteral("/ModuleParameter/%1/%2").arg(folder, file);
}

// Trims the text and folds inner white space, so names and IDs used as keys match despite stray
// blanks. A missing attribute gives an empty string.
QString simplifiedAttribute(const QDomElement &element, const QString &attribute)
{
    return element.attribute(attribute).simplified();
}

QList<ValueItem> valueItemsOf(const QVector<QDomElement> &tables)
{
    QList<ValueItem> items;
    for (const QDomElement &table : tables)
        for (QDomElement e = table.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            // The text is stored twice: textId stays as the key, while loadTranslation replaces
            // the shown text.
            const QString text = simplifiedAttribute(e, QStringLiteral("TextId"));
            items.append({text, text, e.attribute(QStringLiteral("Content")).toInt()});
        }
    return items;
}

// Null unless a FileStampMemo lives; the outermost one creates and deletes it.
QHash<QString, FileStamp> *memoStamps = nullptr;

modulebase::CONNEST_TYPE connectionOf(const QString &text)
{
    // "1", "COM" and "USB" in any case mean serial; everything else, the empty text included,
    // means network.
    const bool serial = text == QLatin1String("1") || text.compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0
        || text.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0;
    return serial ? modulebase::CONNEST_UART : modulebase::CONNEST_NET;
}

DataItem dataItemOf(const QDomElement &e)
{
    DataItem item;
    const QString type = e.attribute(QStringLiteral("DataType"));
    // UINT or DINT gives 1, while BOOL and REAL give 0.
    item.valueType = type != QLatin1String("BOOL") && type.contains(QLatin1String("INT")) ? 1 : 0;
    const QString direction = e.attribute(QStringLiteral("DIR"));
    // Text that names neither direction counts as input, 0.
    item.direction = direction.contains(QLatin1String("Input")) ? 0 : direction.contains(QLatin1String("Output")) ? 1 : 0;
    item.name = e.attribute(QStringLiteral("Dataname"));
    item.bitLen = e.attribute(QStringLiteral("BitLen")).toInt();
    return item;
}

// A parameter as the catalogue declares it.
struct CatalogueParameter
{
    QString name;
    QString dataType;
    QString valueTarget;
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;
    QList<ValueItem> items;
};

// What the catalogue's entry of a type gives every module of the type; a value it leaves out is unset.
struct CatalogueType
{
    QString pixmapFile;
    QString description;
    QString showName;
    QString connection;
    std::optional<int> maxSlotNum;
    std::optional<int> maxInputSize;
    std::optional<int> maxOutputSize;
    std::optional<int> paramLen;
    QList<DataItem> dataPoints;
    QList<CatalogueParameter> parameters;
    QStringList menus;
};

CatalogueType readCatalogueType(const QDomElement &element, const QHash<QString, QVector<QDomElement>> &valueTables)
{
    CatalogueType type;
    type.pixmapFile = simplifiedAttribute(element, QStringLiteral("Pixmap"));
    type.description = simplifiedAttribute(element, QStringLiteral("Text"));
    type.showName = simplifiedAttribute(element, QStringLiteral("ModuleShowName"));
    type.connection = simplifiedAttribute(element, QStringLiteral("ConnestType"));
    // XML attribute names are case-sensitive, so the lower-case spelling needs a look-up of its
    // own.
    if (type.connection.isEmpty())
        type.connection = simplifiedAttribute(element, QStringLiteral("connesttype"));
    const struct {
        const char *attribute;
        std::optional<int> *field;
    } limits[] = {{"Maxslotnum", &type.maxSlotNum}, {"Maxinputsize", &type.maxInputSize}, {"Maxoutputsize", &type.maxOutputSize}};
    // Only an attribute that is present sets its limit, so an absent one can leave the module's
    // default in place. One that is present but no number sets 0.
    for (const auto &limit : limits)
        if (element.hasAttribute(QLatin1String(limit.attribute)))
            *limit.field = simplifiedAttribute(element, QLatin1String(limit.attribute)).toInt();

    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("Data")) {
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                type.dataPoints.append(dataItemOf(e));
        } else if (tag == QLatin1String("Param")) {
            type.paramLen = simplifiedAttribute(child, QStringLiteral("Len")).toInt();
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
                CatalogueParameter p;
                p.name = e.attribute(QStringLiteral("ParameterName"));
                p.dataType = e.attribute(QStringLiteral("DataType"));
                // "0..100" splits into "0" and "100", giving minimum 0 and maximum 100. Text
                // without ".." leaves both at 0.
                const QStringList range = e.attribute(QStringLiteral("AllowedValues")).split(QStringLiteral(".."));
                if (range.size() > 1) {
                    p.minimum = range.at(0).toInt();
                    p.maximum = range.at(1).toInt();
                }
                p.defaultValue = e.attribute(QStringLiteral("DefaultValue")).toInt();
                p.valueTarget = e.attribute(QStringLiteral("ValueItemTarget"));
                // valueTables is keyed by ID, and several tables with the same ID are joined in
                // file order.
                if (!p.valueTarget.isEmpty())
                    p.items = valueItemsOf(valueTables.value(p.valueTarget));
                type.parameters.append(p);
            }
        } else if (tag == QLatin1String("menu")) {
            for (QDomElement e = child.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
                type.menus.append(e.attribute(QStringLiteral("menuname")));
        }
    }
    return type;
}

// A family's files are read for every entry of the family: each is parsed
// once and read again only when it changed on disk. Its entries (below the
// first element) by module name and its value tables (below the second) by
// ID are looked up, each in file order, and a type's entry is read once, as
// often as there are modules.
struct ParsedFile
{
    FileStamp stamp;
    QDomDocument document;
    bool wellFormed = false;
    QHash<QString, QVector<QDomElement>> modules;
    QHash<QString, QVector<QDomElement>> tables;
    // Filled on demand by typeNamed, which is const, hence mutable. It is dropped with the rest of
    // the entry when the file is read again.
    mutable QHash<QString, CatalogueType> types;

    QVector<QDomElement> modulesNamed(const QString &name) const { return modules.value(name); }
    QVector<QDomElement> tablesOf(const QString &id) const { return tables.value(id); }
    // The first entry of the type, read; unset when the file has none.
    std::optional<CatalogueType> typeNamed(const QString &name) const
    {
        // A type the file lacks is not remembered, so each call for it looks at modules again,
        // which is only a hash look-up.
        auto found = types.constFind(name);
        if (found == types.constEnd()) {
            const QVector<QDomElement> entries = modulesNamed(name);
            if (entries.isEmpty())
                return std::nullopt;
            found = types.insert(name, readCatalogueType(entries.first(), tables));
        }
        return *found;
    }
};

// Elements sharing a key are appended under it, so the first in the file stays first in the list;
// typeNamed and declaresOwnConnection rely on that.
void indexElements(const QDomElement &list, const QString &key, QHash<QString, QVector<QDomElement>> &index)
{
    for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        index[simplifiedAttribute(e, key)].append(e);
}

// Returns the parsed file from a cache that lasts as long as the program, or null when the file is
// missing or not well-formed. The pointer leads into that cache, so callers use it within their
// own function and call readDocument no second time while they hold it.
const ParsedFile *readDocument(const QString &path)
{
    static QHash<QString, ParsedFile> parsed;
    // Taken before the file is opened: if the file is written in between, a later stamp differs
    // from the stored one and the file is read again.
    const FileStamp stamp = fileStamp(path);
    if (!stamp.isFile()) {
        parsed.remove(path);
        return nullptr;
    }
    // A new entry has the stamp -1/-1, which no regular file has, so a first request always goes
    // on to parse.
    ParsedFile &entry = parsed[path];
    if (entry.stamp != stamp) {
        QFile file(path);
        entry = ParsedFile();
        // Stored even when parsing fails, so a malformed file is not parsed again for every module
        // but only once it has changed.
        entry.stamp = stamp;
        entry.wellFormed = file.open(QIODevice::ReadOnly) && entry.document.setContent(&file);
        // The root's first child holds the module entries and the next sibling the value tables;
        // they are found by position, not by tag name.
        const QDomElement moduleList = entry.document.documentElement().firstChildElement();
        indexElements(moduleList, QStringLiteral("ModuleName"), entry.modules);
        indexElements(moduleList.nextSiblingElement(), QStringLiteral("ID"), entry.tables);
    }
    return entry.wellFormed ? &entry : nullptr;
}

} // namespace

// Memos may nest: only the one that finds no table yet creates it and later deletes it, so an
// inner one ending early does not cut the outer one short.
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
    // Seconds and nanoseconds go into one number: 2 s and 5 ns give 2000000005. Two writes within
    // the same second can thus still be told apart.
    return {qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec, qint64(info.st_size)};
}

FileStamp fileStamp(const QString &path)
{
    if (!memoStamps)
        return stampOnDisk(path);
    // A missing file is remembered too, as -1/-1, so it stays missing for as long as the memo
    // lives.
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

// Only the first entry of the type counts, and the attribute's presence is enough, even with an
// empty value. An unreadable catalogue or an unknown type gives false.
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

// The entry owns its pages and parameters. The pages go first, so that no page outlives the
// parameters it shows.
modulebase::~modulebase()
{
    qDeleteAll(pages);
    qDeleteAll(params);
}

// A type the catalogue does not know ends with no parameters and no menus, and the other fields
// keep the values they were set up with.
void modulebase::loadCatalogue()
{
    qDeleteAll(params);
    params.clear();
    menus.clear();
    const ParsedFile *file = readDocument(familyFile(folder, QStringLiteral("ModuleParameter.xml")));
    const std::optional<CatalogueType> type = file ? file->typeNamed(name) : std::nullopt;
    if (!type)
        return;
    // pixmapPath is built from the family folder, so the catalogue names the picture relative to
    // it.
    pixmapPath = familyFile(folder, type->pixmapFile);
    description = type->description;
    showName = type->showName.isEmpty() ? name : type->showName;
    // Without a named connection both fields keep their default, the network.
    if (!type->connection.isEmpty())
        connesttype = catalogueConnection = connectionOf(type->connection);
    // Pairs each optional limit with its member; an unset one leaves the member alone, for example
    // maxSlotNum at 255.
    for (const auto &limit : {std::make_pair(type->maxSlotNum, &maxSlotNum), std::make_pair(type->maxInputSize, &maxInputSize),
                              std::make_pair(type->maxOutputSize, &maxOutputSize), std::make_pair(type->paramLen, &paramLen)})
        if (limit.first)
            *limit.second = *limit.first;
    dataPoints += type->dataPoints;
    for (const CatalogueParameter &entry : type->parameters) {
        auto *p = new modulePrms;
        // sourceName keeps the catalogue's wording for good, because loadTranslation overwrites
        // name and needs the original to find the parameter again.
        p->name = p->sourceName = entry.name;
        p->dataType = entry.dataType;
        p->minimum = entry.minimum;
        p->maximum = entry.maximum;
        p->defaultValue = p->value = entry.defaultValue;
        p->valueTarget = entry.valueTarget;
        p->items = entry.items;
        params.append(p);
    }
    menus = type->menus;
}

// Builds the pages once and brings them up to date in a fixed order: language, held bytes, then
// the end of a scan. Later calls return at the guard.
void modulebase::makePages()
{
    if (pagesMade()) {
        made = true;
        return;
    }
    // Set before createPages, so a request for the pages made during their creation returns at
    // once, and a type without pages also counts as done.
    made = true;
    createPages(*this);
    // 255 means that no language has been set yet.
    for (menubase *page : qAsConst(pages))
        if (language != 255)
            page->retranslatePage(language);
    // composedShare still needs heldTables, so the bytes are composed and offered before the list
    // is cleared.
    if (holdsShare)
        offerToPages(composedShare());
    heldTables.clear();
    holdsShare = false;
    if (scanned)
        for (menubase *page : qAsConst(pages))
            page->moduleScanned(this);
}

// Each page gets the bytes its predecessors left. If two pages take 4 and 6 of 12 bytes, the
// second starts at byte 4 and the result is 10.
int modulebase::offerToPages(const QByteArray &bytes)
{
    int position = 0;
    for (menubase *page : qAsConst(pages))
        position += page->setParameterData(bytes.mid(position));
    return position;
}

// Gives the kinds in menu order and skips menu entries that have no kind or whose kind cannot
// create a page. shareLength, takeShare and composedShare walk this same list, which keeps their
// offsets in step.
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

// A record share has a length known from the entry itself, while a table has to look at the bytes
// to tell where it ends. With 6 bytes of records and a table that takes 10, the table is asked
// from byte 6 on and the result is 16.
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
            // Writes straight into the entry, so no copy of the record bytes is held;
            // composedShare builds them anew from the values.
            General::readValues(*this, offered.mid(position));
            position += General::valuesLength(*this);
        } else if (kind->share == PageKind::TableShare) {
            const int taken = kind->tableShare(this, offered.mid(position));
            heldTables.append(offered.mid(position, taken));
            // With maxSlotNum 8, a table of 9 records sets the flag and one of 8 does not. A kind
            // without a tableRecords function is not checked.
            overSlots = overSlots || (kind->tableRecords && kind->tableRecords(heldTables.last()) > maxSlotNum);
            position += taken;
        }
    }
    // True only when a table was kept. An entry with records alone needs no flag, since shareData
    // asks hasTablePage first.
    holdsShare = !heldTables.isEmpty();
    if (overSlots) {
        // Kept as it came, such a table would go down whole: its page reads what the slots take.
        heldTables.clear();
        // Both are reset before makePages, which would otherwise offer the held bytes itself; the
        // pages then get the offered block just once, below.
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

// Can make the pages although it is const, namely when the type has a table and no bytes were
// taken for it. In the other cases an entry without pages answers from its values and held tables,
// and no page is built.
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

// Overwrites the shown texts in place and can be called again for another language, since the
// look-ups use sourceName and textId, which it leaves alone. Without a readable language file the
// present texts stay. It touches neither the language member nor the made pages.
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
                // A text that matches no parameter's sourceName is skipped.
                const QString source = t.attribute(QStringLiteral("SRC_Text"));
                modulePrms *target = nullptr;
                for (modulePrms *p : params)
                    if (p->sourceName == source)
                        target = p;
                if (!target)
                    continue;
                target->name = t.attribute(QStringLiteral("translation"));
                // A parameter without a value list has only its name to translate.
                if (target->items.isEmpty())
                    continue;
                // The language file has value tables of its own, found under the same ID the
                // catalogue's parameter refers to.
                for (const QDomElement &table : file->tablesOf(target->valueTarget)) {
                    for (QDomElement v = table.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
                        const QString textId = simplifiedAttribute(v, QStringLiteral("TextId"));
                        for (ValueItem &item : target->items)
                            if (item.textId == textId) {
                                // Only the text changes; the item's number stays, so stored values
                                // keep their meaning in every language.
                                item.text = simplifiedAttribute(v, QStringLiteral("translation"));
                                break;
                            }
                    }
                }
            }
        }
    }
}
