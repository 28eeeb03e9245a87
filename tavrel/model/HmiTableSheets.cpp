/*
 * Turns tags, alarms, users and locale texts into tables of text cells and reads such tables back
 * into the project's lists. On import a header is matched to a fixed column table, each row is
 * built into an entry with defaults for blank cells, and the entries then replace the destination
 * or merge into it by id. Tags, alarms and users share this path through parseRows; users apply
 * their entries themselves because of stored secrets, and locales read a header whose language
 * columns are open. The issue functions run the same parsing without a destination, so a caller
 * can learn of a refusal before applying.
 */
#include "HmiTableSheets.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace {

// ---- shared sheet rules

struct ColumnDef
{
    // The title is what an export writes; an import looks at the aliases alone, so the title has
    // to be among them for an exported sheet to read back.
    const char *title;
    // Tried in this order. Unused places are null, and the first null ends the list.
    const char *aliases[6];
};

using HeaderIndex = QHash<QString, int>;

// Both header cells and aliases pass through here, so case and spaces do not matter: " Addr Type"
// and "AddrType" both become "addrtype".
QString normalizedTitle(const QString &title)
{
    QString t = title.trimmed().toLower();
    t.remove(QLatin1Char(' '));
    return t;
}

HeaderIndex sheetHeaderIndex(const QStringList &header)
{
    HeaderIndex index;
    for (int i = 0; i < header.size(); ++i)
        index.insert(normalizedTitle(header.at(i)), i); // the last equal title wins
    return index;
}

// The order of the aliases decides, not the order of the sheet: with both "Comment" and
// "Description" in a header, the tag description is read from "Description". Gives -1 when no
// alias is present.
int sheetColumn(const HeaderIndex &index, const ColumnDef &column)
{
    for (const char *alias : column.aliases) {
        if (!alias)
            break;
        const auto it = index.constFind(normalizedTitle(QString::fromUtf8(alias)));
        if (it != index.constEnd())
            return it.value();
    }
    return -1;
}

// The result has one place per definition, in the same order, so the column enums index it
// directly. An absent column holds -1, which sheetCell reads as an empty cell.
template <int N>
QVector<int> sheetColumns(const HeaderIndex &index, const ColumnDef (&defs)[N])
{
    QVector<int> columns(N);
    for (int i = 0; i < N; ++i)
        columns[i] = sheetColumn(index, defs[i]);
    return columns;
}

template <int N>
QStringList sheetTitles(const ColumnDef (&defs)[N])
{
    QStringList titles;
    for (const ColumnDef &def : defs)
        titles.append(QString::fromUtf8(def.title));
    return titles;
}

// An absent column and a row shorter than its header both read as empty, so callers need no bounds
// check and apply their default for a blank cell.
QString sheetCell(const QStringList &row, int column)
{
    if (column < 0 || column >= row.size())
        return QString();
    return row.at(column).trimmed();
}

// Text that is neither a known yes nor a known no gives the fallback, just as an empty cell does.
bool sheetBool(const QString &cell, bool fallback)
{
    const QString c = cell.trimmed().toLower();
    if (c == QLatin1String("1") || c == QLatin1String("true") || c == QLatin1String("yes") || c == QLatin1String("y")
        || c == QString::fromUtf8("是"))
        return true;
    if (c == QLatin1String("0") || c == QLatin1String("false") || c == QLatin1String("no") || c == QLatin1String("n")
        || c == QString::fromUtf8("否"))
        return false;
    return fallback;
}

// Empty gives the column's default; text that does not parse gives 0.
double sheetNumber(const QString &cell, double whenEmpty)
{
    if (cell.isEmpty())
        return whenEmpty;
    // The C locale keeps the decimal point whatever the system's language is. With group
    // separators rejected, "1,000" does not parse and gives 0, not 1000.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double d = c.toDouble(cell, &ok);
    // An infinity or NaN is turned into 0 as well, so no such value enters a limit or a scale.
    return ok && std::isfinite(d) ? d : 0;
}

// Empty and unreadable cells can have different results. A fraction is not an integer here: "12.5"
// gives whenUnparsable, not 12.
int sheetInt(const QString &cell, int whenEmpty, int whenUnparsable = 0)
{
    if (cell.isEmpty())
        return whenEmpty;
    bool ok = false;
    const int v = cell.toInt(&ok, 10);
    return ok ? v : whenUnparsable;
}

// The shortest text that reads back to the same double, so that an exported
// table imports again without loss.
QString exportNumber(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString exportBool(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The key under which ids are compared, so "Motor1" and "MOTOR1" name the same entry. The entries
// themselves keep their own spelling.
QString idKey(const QString &id)
{
    return id.toCaseFolded();
}

// What reading a sheet yields before anything is applied. A non-empty issue means the entries must
// not be used; skipped is still valid then and is passed on in the failed result.
template <typename T>
struct SheetRowsParse
{
    QVector<T> entries;
    int skipped = 0;
    QString issue;
};

// Reads the Id column and every valid row through buildRow; the rest of the
// reading is the same for tags, alarms and users.
template <typename T, int N, typename BuildRow>
SheetRowsParse<T> parseRows(const QStringList &header, const QVector<QStringList> &rows,
                            const ColumnDef (&defs)[N], BuildRow buildRow)
{
    SheetRowsParse<T> parse;
    const QVector<int> columns = sheetColumns(sheetHeaderIndex(header), defs);
    // Column 0 is taken as the id, so each column table must start with its Id definition.
    if (columns.at(0) < 0) {
        parse.issue = QStringLiteral("missing_id");
        return parse;
    }
    for (const QStringList &row : rows) {
        const QString id = sheetCell(row, columns.at(0));
        T entry;
        // The id is checked first, so buildRow can rely on a valid one. A false from buildRow
        // drops the whole row, not just a cell.
        if (!Hmi::isValidId(id) || !buildRow(id, row, columns, &entry)) {
            ++parse.skipped;
            continue;
        }
        parse.entries.append(entry);
    }
    // Reported also when the sheet had rows but each was skipped; the skipped count tells the two
    // cases apart.
    if (parse.entries.isEmpty())
        parse.issue = QStringLiteral("no_rows");
    return parse;
}

template <typename T>
HmiTableApplyResult failedApply(const SheetRowsParse<T> &parse, const QString &error)
{
    HmiTableApplyResult r;
    r.error = error;
    r.skipped = parse.skipped;
    return r;
}

// Merge by id without regard to case: an entry of the destination, or one an
// earlier row appended, is updated through update(existing, row index); others append.
template <typename T, typename Update>
void mergeById(QVector<T> *destination, const QVector<T> &entries, HmiTableApplyResult *result, Update update)
{
    // Maps an id key to its position in the destination. Positions stay right while rows append,
    // since nothing is removed or moved.
    QHash<QString, int> index;
    index.reserve(destination->size() + entries.size());
    for (int i = 0; i < destination->size(); ++i) {
        const QString key = idKey(destination->at(i).id);
        // Where the destination already holds two ids that differ in case alone, the first one
        // receives the updates and the other stays as it is.
        if (!index.contains(key))
            index.insert(key, i);
    }
    for (int e = 0; e < entries.size(); ++e) {
        const QString key = idKey(entries.at(e).id);
        const auto it = index.constFind(key);
        if (it == index.constEnd()) {
            destination->append(entries.at(e));
            // Registering the appended entry lets a later row with the same id update it. Two rows
            // "M1" and "m1" that are new to the destination thus count as one added and one
            // updated, and the later one determines the values.
            index.insert(key, destination->size() - 1);
            ++result->added;
        } else {
            // The pointer is good for this call only, as a later append may move the vector's
            // storage. The row index lets the callback reach the full parsed row, which may hold
            // more than T does.
            update(&(*destination)[it.value()], e);
            ++result->updated;
        }
    }
}

// Both checks come before the first write, so a failed import leaves the destination unchanged. A
// fault of the sheet is reported ahead of a missing destination.
template <typename T, typename Update>
HmiTableApplyResult applyParsed(const SheetRowsParse<T> &parse, QVector<T> *destination, bool replace,
                                Update update)
{
    if (!parse.issue.isEmpty())
        return failedApply(parse, parse.issue);
    if (!destination)
        return failedApply(parse, QStringLiteral("null_dest"));
    HmiTableApplyResult r;
    if (replace) {
        *destination = parse.entries;
        // Every entry counts as added here, even one whose id was in the destination before.
        r.added = parse.entries.size();
    } else {
        mergeById(destination, parse.entries, &r, update);
    }
    r.ok = true;
    r.imported = parse.entries.size();
    r.skipped = parse.skipped;
    return r;
}

// ---- tags

enum TagColumn {
    // The values index kTagColumns and the columns found from it, and hmiTagsToRows writes its
    // cells in this order. A new column has to go into all three at the same position: TagCycle is
    // 8, so "Cycle" is the ninth definition and the ninth cell.
    TagId, TagType, TagDescription, TagConnection, TagAddress, TagAddrType, TagAddrOffset, TagAddrBit, TagCycle,
    TagRw, TagQuality, TagMin, TagMax, TagDecimals, TagUnit, TagScaleEnabled, TagRawMin, TagRawMax,
    TagConfirmWrite, TagKind, TagScope, TagPersist, TagScriptAccess, TagScanAlways
};

const ColumnDef kTagColumns[] = {
    {"Id", {"Id", "变量Id", "Tag"}},
    {"Type", {"Type", "类型"}},
    {"Description", {"Description", "描述", "Comment"}},
    {"Connection", {"Connection", "连接", "ConnectionId"}},
    {"Address", {"Address", "地址"}},
    {"AddrType", {"AddrType", "区", "Area"}},
    {"AddrOffset", {"AddrOffset", "偏移", "Offset"}},
    {"AddrBit", {"AddrBit", "位", "Bit"}},
    {"Cycle", {"Cycle", "周期", "CycleMs"}},
    {"RW", {"RW", "读写"}},
    {"Quality", {"Quality", "质量", "QualityVar"}},
    {"Min", {"Min", "最小值"}},
    {"Max", {"Max", "最大值"}},
    {"Decimals", {"Decimals", "小数位"}},
    {"Unit", {"Unit", "单位"}},
    {"ScaleEnabled", {"ScaleEnabled", "缩放"}},
    {"RawMin", {"RawMin", "原始最小"}},
    {"RawMax", {"RawMax", "原始最大"}},
    {"ConfirmWrite", {"ConfirmWrite", "写确认"}},
    {"Kind", {"Kind", "种类"}},
    {"Scope", {"Scope", "作用域"}},
    {"Persist", {"Persist", "掉电保持"}},
    {"ScriptAccess", {"ScriptAccess", "脚本访问"}},
    {"ScanAlways", {"ScanAlways", "始终采集"}},
};

// An exact id wins over one that differs in case; an empty or unknown id gives a default-built
// schema.
HmiAddressSchema schemaForConnection(const QHash<QString, HmiAddressSchema> &schemas, const QString &connectionId)
{
    if (connectionId.isEmpty())
        return HmiAddressSchema();
    const auto exact = schemas.constFind(connectionId);
    if (exact != schemas.constEnd())
        return exact.value();
    // Without regard to case the hash has no order of its own: the smallest key keeps the pick stable.
    QStringList keys;
    for (auto it = schemas.constBegin(); it != schemas.constEnd(); ++it) {
        if (it.key().compare(connectionId, Qt::CaseInsensitive) == 0)
            keys.append(it.key());
    }
    if (keys.isEmpty())
        return HmiAddressSchema();
    // For "Plc_1" with the keys "plc_1" and "PLC_1" this picks "PLC_1", as capitals sort before
    // small letters.
    std::sort(keys.begin(), keys.end());
    return schemas.value(keys.first());
}

SheetRowsParse<HmiTag> parseTagRows(const QStringList &header, const QVector<QStringList> &rows,
                                    const QString &defaultConnectionId,
                                    const QHash<QString, HmiAddressSchema> &schemas)
{
    // Keeps the schema found for each connection id, so the search through all keys without regard
    // to case runs once per id and not once per row.
    QHash<QString, HmiAddressSchema> schemaCache;
    auto build = [&](const QString &id, const QStringList &row, const QVector<int> &col, HmiTag *t) {
        auto cell = [&](TagColumn c) { return sheetCell(row, col.at(c)); };
        t->id = id;
        t->type = cell(TagType);
        if (t->type.isEmpty())
            t->type = QStringLiteral("BOOL");
        t->comment = cell(TagDescription);
        t->connectionId = cell(TagConnection);
        // Must come before the kind is derived below: a blank connection that takes a default one
        // makes a blank kind "plc" rather than "internal".
        if (t->connectionId.isEmpty())
            t->connectionId = defaultConnectionId;
        t->address = cell(TagAddress);
        t->addrType = cell(TagAddrType);
        t->addrOffset = cell(TagAddrOffset);
        // -1 stands for no bit, for an empty cell as for an unreadable one, and lets the address
        // fill it in further down.
        t->addrBit = sheetInt(cell(TagAddrBit), -1, -1);
        const QString cycle = cell(TagCycle);
        // A blank cycle means 200, while a given one is held to at least 50: "20" becomes 50, and
        // unreadable text, read as 0, becomes 50 too.
        t->cycleMs = cycle.isEmpty() ? 200 : qMax(50, sheetInt(cycle, 200));
        t->rw = cell(TagRw);
        if (t->rw.isEmpty())
            t->rw = QStringLiteral("rw");
        t->qualityVar = cell(TagQuality);
        // An empty limit cell is no limit, as the sheet writes one.
        t->hasMin = !cell(TagMin).isEmpty();
        t->min = sheetNumber(cell(TagMin), 0);
        t->hasMax = !cell(TagMax).isEmpty();
        // The default of 100 is stored even without a limit; hasMax tells whether it counts, and
        // the export goes by that flag.
        t->max = sheetNumber(cell(TagMax), 100);
        t->decimals = qMax(0, sheetInt(cell(TagDecimals), 0));
        t->unit = cell(TagUnit);
        t->scaleEnabled = sheetBool(cell(TagScaleEnabled), false);
        t->rawMin = sheetNumber(cell(TagRawMin), 0);
        t->rawMax = sheetNumber(cell(TagRawMax), 100);
        t->confirmWrite = sheetBool(cell(TagConfirmWrite), false);
        t->kind = cell(TagKind);
        if (t->kind.isEmpty())
            t->kind = t->connectionId.isEmpty() ? QStringLiteral("internal") : QStringLiteral("plc");
        t->scope = cell(TagScope);
        if (t->scope.isEmpty())
            t->scope = QStringLiteral("global");
        t->persist = sheetBool(cell(TagPersist), false);
        t->scriptAccess = cell(TagScriptAccess);
        if (t->scriptAccess.isEmpty())
            t->scriptAccess = QStringLiteral("rw");
        t->scanAlways = sheetBool(cell(TagScanAlways), false);

        // The address is split only when the sheet leaves its area or offset open. What the cells
        // do give wins: with an offset cell of "5" and no area, the area comes from the address
        // and the offset stays "5".
        if ((t->addrType.isEmpty() || t->addrOffset.isEmpty()) && !t->address.isEmpty()) {
            auto cached = schemaCache.constFind(t->connectionId);
            if (cached == schemaCache.constEnd())
                cached = schemaCache.insert(t->connectionId, schemaForConnection(schemas, t->connectionId));
            QString area, offset;
            int bit = -1;
            // When the address cannot be split under the connection's schema, the row is still
            // accepted with the parts left as the cells gave them.
            if (hmiSplitDeviceAddress(t->address, cached.value(), &area, &offset, &bit)) {
                if (t->addrType.isEmpty())
                    t->addrType = area;
                if (t->addrOffset.isEmpty())
                    t->addrOffset = offset;
                if (t->addrBit < 0)
                    t->addrBit = bit;
            }
        }
        // The other direction, for sheets that give the parts alone. The split above needs a
        // non-empty address, so a row goes through one of the two at most.
        if (t->address.isEmpty())
            t->address = Hmi::composeDeviceAddress(t->addrType, t->addrOffset, t->addrBit, QString());
        // No cell of a tag can refuse the row; a tag row is skipped for its id alone.
        return true;
    };
    return parseRows<HmiTag>(header, rows, kTagColumns, build);
}

// ---- alarms

enum AlarmColumn {
    // Same order as kAlarmColumns and as the cells hmiAlarmsToRows writes, since the values serve
    // as indexes.
    AlarmId, AlarmMessage, AlarmDescription, AlarmSeverity, AlarmGroup, AlarmMode, AlarmVariable, AlarmMessageKey,
    AlarmLimit, AlarmMin, AlarmMax, AlarmAckRequired, AlarmSound, AlarmRetainHistory
};

const ColumnDef kAlarmColumns[] = {
    {"Id", {"Id", "报警Id"}},
    {"Message", {"Message", "消息", "报文"}},
    {"Description", {"Description", "描述"}},
    {"Severity", {"Severity", "等级", "严重级别"}},
    {"Group", {"Group", "分组"}},
    {"Mode", {"Mode", "模式"}},
    {"Variable", {"Variable", "变量", "Var"}},
    {"MessageKey", {"MessageKey", "消息键"}},
    {"Limit", {"Limit", "限值"}},
    {"Min", {"Min", "最小值"}},
    {"Max", {"Max", "最大值"}},
    {"AckRequired", {"AckRequired", "需确认"}},
    {"Sound", {"Sound", "声音"}},
    {"RetainHistory", {"RetainHistory", "保留历史"}},
};

// Blank severity becomes "alarm" and blank mode "bool". As with tags, only the id can make a row
// be skipped.
SheetRowsParse<HmiAlarmDef> parseAlarmRows(const QStringList &header, const QVector<QStringList> &rows)
{
    auto build = [](const QString &id, const QStringList &row, const QVector<int> &col, HmiAlarmDef *a) {
        auto cell = [&](AlarmColumn c) { return sheetCell(row, col.at(c)); };
        a->id = id;
        a->message = cell(AlarmMessage);
        a->description = cell(AlarmDescription);
        a->severity = cell(AlarmSeverity);
        if (a->severity.isEmpty())
            a->severity = QStringLiteral("alarm");
        a->group = cell(AlarmGroup);
        a->mode = cell(AlarmMode);
        if (a->mode.isEmpty())
            a->mode = QStringLiteral("bool");
        a->var = cell(AlarmVariable);
        a->messageKey = cell(AlarmMessageKey);
        a->limit = sheetNumber(cell(AlarmLimit), 0);
        a->min = sheetNumber(cell(AlarmMin), 0);
        a->max = sheetNumber(cell(AlarmMax), 100);
        // Acknowledgement and history default to on and sound to off, so a sheet without these
        // columns yields alarms that must be acknowledged and are kept in the history.
        a->ackRequired = sheetBool(cell(AlarmAckRequired), true);
        a->sound = sheetBool(cell(AlarmSound), false);
        a->retainHistory = sheetBool(cell(AlarmRetainHistory), true);
        return true;
    };
    return parseRows<HmiAlarmDef>(header, rows, kAlarmColumns, build);
}

// ---- users

enum UserColumn { UserId, UserName, UserDescription, UserLevel, UserType, UserPin, UserHasPin };

const ColumnDef kUserColumns[] = {
    {"Id", {"Id", "用户Id"}},
    {"Name", {"Name", "名称", "姓名"}},
    {"Description", {"Description", "描述"}},
    {"Level", {"Level", "等级", "级别"}},
    {"Type", {"Type", "SecretKind", "Kind", "类型", "凭据类型"}},
    {"PIN", {"PIN", "Password", "密码", "口令"}},
    {"HasPIN", {nullptr}}, // written, never read
};

struct SheetUserRow
{
    // The user as the cells describe it; its secret is set only if the row carried one.
    HmiUser user;
    QString secret;
    // False tells the import to take over the stored user's secret instead of clearing it.
    bool secretGiven = false;
};

// Accepts ASCII digits only, not digits of other scripts. Empty text passes, but parseUserRows
// returns before asking about an empty secret.
bool allDigits(const QString &text)
{
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

SheetRowsParse<SheetUserRow> parseUserRows(const QStringList &header, const QVector<QStringList> &rows)
{
    auto build = [](const QString &id, const QStringList &row, const QVector<int> &col, SheetUserRow *entry) {
        auto cell = [&](UserColumn c) { return sheetCell(row, col.at(c)); };
        HmiUser &u = entry->user;
        u.id = id;
        u.name = cell(UserName);
        if (u.name.isEmpty())
            u.name = id;
        u.description = cell(UserDescription);
        // Levels are held to 0 through 9: "12" becomes 9, "-1" becomes 0, and blank or unreadable
        // text gives 0.
        u.level = qBound(0, sheetInt(cell(UserLevel), 0), 9);
        const QString typeCell = cell(UserType);
        QString kind = typeCell.isEmpty() ? QStringLiteral("pin") : hmiNormalizeSecretKind(typeCell);
        u.secretKind = kind;
        entry->secret = cell(UserPin);
        entry->secretGiven = !entry->secret.isEmpty();
        // A row without a secret is valid. Returning here keeps an empty text from being set as
        // one.
        if (!entry->secretGiven)
            return true;
        // Without a type the secret itself decides: "1234" is taken as a pin, "ab12" as a
        // password. A type cell that is filled in is followed as it stands.
        if (typeCell.isEmpty())
            kind = allDigits(entry->secret) ? QStringLiteral("pin") : QStringLiteral("password");
        // A secret that is refused makes parseRows skip the whole row, so the user's name and
        // level are not imported either.
        return hmiSetUserSecret(&u, kind, entry->secret);
    };
    return parseRows<SheetUserRow>(header, rows, kUserColumns, build);
}

// The kind goes along with the pin and its hash so that the three still describe one secret. A
// changed type cell therefore has no effect on a stored user unless the row also gives a secret.
void keepStoredSecret(HmiUser *target, const HmiUser &stored)
{
    target->secretKind = stored.secretKind;
    target->pin = stored.pin;
    target->pinHash = stored.pinHash;
}

// ---- locales

struct SheetLocaleHeader
{
    int keyColumn = -1;
    // Runs parallel to columns: languages[i] has its texts in column columns[i].
    QStringList languages;
    QVector<int> columns;
    QString issue;
};

SheetLocaleHeader parseLocaleHeader(const QStringList &header)
{
    SheetLocaleHeader parsed;
    if (header.isEmpty()) {
        parsed.issue = QStringLiteral("missing_key");
        return parsed;
    }
    static const QStringList keyTitles = {QStringLiteral("key"), QString::fromUtf8("键"),
                                          QString::fromUtf8("文案键")};
    // Blank titles are passed over but still count as positions: "Key", "", "en" gives the single
    // language "en" at column 2. Any title that is not a key title is taken as a language name, in
    // its trimmed spelling.
    for (int i = 0; i < header.size(); ++i) {
        const QString cell = header.at(i).trimmed();
        if (cell.isEmpty())
            continue;
        if (keyTitles.contains(normalizedTitle(cell))) {
            parsed.keyColumn = i;
        } else {
            parsed.languages.append(cell);
            parsed.columns.append(i);
        }
    }
    if (parsed.keyColumn < 0)
        parsed.keyColumn = 0;
    if (parsed.languages.isEmpty())
        parsed.issue = QStringLiteral("no_language");
    return parsed;
}

} // namespace

// ---------------------------------------------------------------- export

HmiTableSheet hmiTagsToRows(const QVector<HmiTag> &tags)
{
    HmiTableSheet sheet;
    sheet.header = sheetTitles(kTagColumns);
    sheet.rows.reserve(tags.size());
    for (const HmiTag &t : tags) {
        // Composed from its parts when blank, so the sheet shows an address for tags that store
        // only area, offset and bit. The tag itself is not changed.
        QString address = t.address.trimmed();
        if (address.isEmpty())
            address = Hmi::composeDeviceAddress(t.addrType, t.addrOffset, t.addrBit, QString());
        // The cells must follow the order of kTagColumns. A bit below 0 and a limit that is not
        // set are written as empty cells, which the import reads back as -1 and as no limit.
        sheet.rows.append(QStringList{
            t.id, t.type, t.comment, t.connectionId, address, t.addrType, t.addrOffset,
            t.addrBit >= 0 ? QString::number(t.addrBit) : QString(), QString::number(t.cycleMs), t.rw, t.qualityVar,
            t.hasMin ? exportNumber(t.min) : QString(), t.hasMax ? exportNumber(t.max) : QString(),
            QString::number(t.decimals), t.unit, exportBool(t.scaleEnabled),
            exportNumber(t.rawMin), exportNumber(t.rawMax), exportBool(t.confirmWrite), t.kind, t.scope,
            exportBool(t.persist), t.scriptAccess, exportBool(t.scanAlways)});
    }
    return sheet;
}

HmiTableSheet hmiAlarmsToRows(const QVector<HmiAlarmDef> &alarms)
{
    HmiTableSheet sheet;
    sheet.header = sheetTitles(kAlarmColumns);
    for (const HmiAlarmDef &a : alarms) {
        sheet.rows.append(QStringList{a.id, a.message, a.description, a.severity, a.group,
                                      a.mode.isEmpty() ? QStringLiteral("bool") : a.mode, a.var, a.messageKey,
                                      exportNumber(a.limit), exportNumber(a.min), exportNumber(a.max),
                                      exportBool(a.ackRequired), exportBool(a.sound), exportBool(a.retainHistory)});
    }
    return sheet;
}

// The HasPIN cell tells the reader of the sheet that a secret exists. Importing the sheet again
// leaves stored secrets alone, because an empty PIN cell counts as none given.
HmiTableSheet hmiUsersToRows(const QVector<HmiUser> &users)
{
    HmiTableSheet sheet;
    sheet.header = sheetTitles(kUserColumns);
    for (const HmiUser &u : users) {
        // A sheet never carries a secret: the PIN cell stays empty.
        sheet.rows.append(QStringList{u.id, u.name, u.description, QString::number(u.level),
                                      hmiNormalizeSecretKind(u.secretKind), QString(),
                                      exportBool(hmiUserHasPin(u))});
    }
    return sheet;
}

HmiTableSheet hmiLocalesToRows(const HmiLocales &locales)
{
    // Normalizing works in place, so it is done on a copy and the caller's locales stay as they
    // are.
    HmiLocales copy = locales;
    hmiNormalizeLocales(&copy);
    HmiTableSheet sheet;
    sheet.header = QStringList{QStringLiteral("Key")} + copy.languages;
    QStringList keys = copy.strings.keys();
    // Sorted so that the same texts give the rows in the same order at each export.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : keys) {
        const HmiLocaleRow &texts = copy.strings[key];
        QStringList row{key};
        // A language the key has no text for yields an empty cell, which keeps the later cells
        // under their own titles.
        for (const QString &language : copy.languages)
            row.append(texts.value(language));
        sheet.rows.append(row);
    }
    return sheet;
}

// ---------------------------------------------------------------- import

HmiTableApplyResult hmiApplyTagRows(const QStringList &header, const QVector<QStringList> &rows,
                                    QVector<HmiTag> *destination, bool replace, const QString &defaultConnectionId,
                                    const QHash<QString, HmiAddressSchema> &schemas)
{
    const SheetRowsParse<HmiTag> parse = parseTagRows(header, rows, defaultConnectionId, schemas);
    // The lambda runs for merged rows only. The rest of the tag is replaced as a whole: a blank
    // cell or a column absent from the sheet sets its field to the default and does not keep the
    // old value.
    return applyParsed(parse, destination, replace, [&parse](HmiTag *existing, int e) {
        // The sheet has no columns for these: the tag being updated keeps them.
        HmiTag merged = parse.entries.at(e);
        merged.init = existing->init;
        merged.origin = existing->origin;
        merged.plcVarName = existing->plcVarName;
        *existing = merged;
    });
}

HmiTableApplyResult hmiApplyAlarmRows(const QStringList &header, const QVector<QStringList> &rows,
                                      QVector<HmiAlarmDef> *destination, bool replace)
{
    // An update replaces the whole alarm, so columns the sheet lacks fall back to their defaults
    // here too.
    const SheetRowsParse<HmiAlarmDef> parse = parseAlarmRows(header, rows);
    return applyParsed(parse, destination, replace,
                       [&parse](HmiAlarmDef *existing, int e) { *existing = parse.entries.at(e); });
}

HmiTableApplyResult hmiApplyUserRows(const QStringList &header, const QVector<QStringList> &rows,
                                     QVector<HmiUser> *destination, bool replace)
{
    // Does not go through applyParsed, since a replace also needs the old users for their secrets.
    // The checks keep the same order, and nothing is written before both pass.
    const SheetRowsParse<SheetUserRow> parse = parseUserRows(header, rows);
    if (!parse.issue.isEmpty())
        return failedApply(parse, parse.issue);
    if (!destination)
        return failedApply(parse, QStringLiteral("null_dest"));
    HmiTableApplyResult r;
    if (replace) {
        // A sheet never carries secrets, so a row without one keeps the stored secret
        // of the user it names; users not in the sheet go.
        QVector<HmiUser> replaced;
        // The new list is built aside because the destination is still read for stored secrets
        // until the last row is done.
        replaced.reserve(parse.entries.size());
        QHash<QString, int> stored;
        for (int i = 0; i < destination->size(); ++i) {
            const QString key = idKey(destination->at(i).id);
            // For stored ids equal but for case, the first one supplies the secret, as in
            // mergeById.
            if (!stored.contains(key))
                stored.insert(key, i);
        }
        for (const SheetUserRow &row : parse.entries) {
            HmiUser user = row.user;
            const auto it = stored.constFind(idKey(row.user.id));
            // A row that names no stored user and gives no secret goes in without one.
            if (!row.secretGiven && it != stored.constEnd())
                keepStoredSecret(&user, destination->at(it.value()));
            replaced.append(user);
        }
        *destination = replaced;
        r.added = parse.entries.size();
    } else {
        // Holds one user per parsed row in the same order, so the index mergeById hands back also
        // finds the row's secretGiven.
        QVector<HmiUser> users;
        users.reserve(parse.entries.size());
        for (const SheetUserRow &row : parse.entries)
            users.append(row.user);
        mergeById(destination, users, &r, [&parse](HmiUser *existing, int e) {
            const SheetUserRow &row = parse.entries.at(e);
            HmiUser merged = row.user;
            // The existing user may be one an earlier row of this sheet appended; its secret is
            // kept in the same way.
            if (!row.secretGiven)
                keepStoredSecret(&merged, *existing);
            *existing = merged;
        });
    }
    r.ok = true;
    r.imported = parse.entries.size();
    r.skipped = parse.skipped;
    return r;
}

HmiTableApplyResult hmiApplyLocaleRows(const QStringList &header, const QVector<QStringList> &rows,
                                       HmiLocales *destination, bool replace)
{
    HmiTableApplyResult r;
    // Both this and the header check come before the clearing below, so a refused sheet leaves the
    // stored texts intact.
    if (!destination) {
        r.error = QStringLiteral("null_dest");
        return r;
    }
    const SheetLocaleHeader parsed = parseLocaleHeader(header);
    if (!parsed.issue.isEmpty()) {
        r.error = parsed.issue;
        return r;
    }
    if (replace) {
        destination->strings.clear();
        destination->languages = parsed.languages;
    } else {
        // In a merge the languages already there keep their order and spelling, and new ones go to
        // the end.
        for (const QString &language : parsed.languages) {
            const bool present = std::any_of(destination->languages.cbegin(), destination->languages.cend(),
                                             [&language](const QString &l) {
                                                 return l.compare(language, Qt::CaseInsensitive) == 0;
                                             });
            if (!present)
                destination->languages.append(language);
        }
    }
    for (const QStringList &row : rows) {
        const QString key = sheetCell(row, parsed.keyColumn);
        if (key.isEmpty()) {
            ++r.skipped;
            continue;
        }
        // Must be asked before the insert below. After a replace has cleared the texts, it is true
        // only for a key the sheet repeats.
        const bool existed = destination->strings.contains(key);
        // A merge starts from the stored texts, so languages the sheet does not have are kept. In
        // a replace a repeated key starts empty, and its last row stands alone.
        HmiLocaleRow texts = replace ? HmiLocaleRow() : destination->strings.value(key);
        for (int i = 0; i < parsed.languages.size(); ++i) {
            const int column = parsed.columns.at(i);
            // A row that ends early leaves the remaining languages untouched, while a cell that is
            // present but empty overwrites the text. Unlike the key, the text is not trimmed, so
            // spaces at its ends are kept.
            if (column < row.size())
                texts.insert(parsed.languages.at(i), row.at(column));
        }
        destination->strings.insert(key, texts);
        if (existed)
            ++r.updated;
        else
            ++r.added;
    }
    hmiNormalizeLocales(destination);
    r.ok = true;
    // Counts rows, not distinct keys: a key given twice counts twice.
    r.imported = r.added + r.updated;
    return r;
}

// Needs no connection or schemas: the issue depends on the id column and the ids alone, as tag
// cells refuse no row.
QString hmiTagRowsIssue(const QStringList &header, const QVector<QStringList> &rows)
{
    return parseTagRows(header, rows, QString(), {}).issue;
}

QString hmiAlarmRowsIssue(const QStringList &header, const QVector<QStringList> &rows)
{
    return parseAlarmRows(header, rows).issue;
}

// The secrets are tried as well, so "no_rows" can also mean that each row was dropped for its id
// or its secret.
QString hmiUserRowsIssue(const QStringList &header, const QVector<QStringList> &rows)
{
    return parseUserRows(header, rows).issue;
}

// Only the header can raise an issue for locales. Rows without a key are counted as skipped during
// the import and do not refuse the sheet.
QString hmiLocaleRowsIssue(const QStringList &header, const QVector<QStringList> &)
{
    return parseLocaleHeader(header).issue;
}
