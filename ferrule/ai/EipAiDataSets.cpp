/*
 * Stores data set rows and assembly records as attributes of a Connection element, and takes new
 * help texts for the rows from JSON. A help update runs in two steps: eipAiReadDataSetHelps pulls
 * the texts out of the JSON rows, then eipAiUpdateDataSetHelp lays them over the current layout by
 * position. Names, types and lengths come from that layout, not from the sender. The assembly
 * writer and reader share one field table, so they stay in step.
 */
#include "EipAiDataSets.h"

#include <ferrule/model/EipConnection.h>

#include <QDomElement>
#include <QJsonArray>
#include <QPair>
#include <QUuid>

namespace {

QString sideOf(bool output) { return output ? QStringLiteral("output") : QStringLiteral("input"); }

// Commas separate the rows of a data set, so a help text never keeps one.
QString normalizedHelp(const QString &text)
{
    QString help = text.trimmed();
    help.replace(QLatin1Char(','), QLatin1Char(' '));
    // One pass is not enough: "Speed,  ref" becomes "Speed" and "ref" with three spaces between,
    // the first pass leaves two and the second one. The last trim removes a space that a comma at
    // either end has left.
    while (help.contains(QLatin1String("  ")))
        help.replace(QLatin1String("  "), QLatin1String(" "));
    return help.trimmed();
}

void set(QString *out, const QString &text)
{
    if (out)
        *out = text;
}

} // namespace

// Missing or null rows succeed with an empty list, so the caller has to tell "not given" from "no
// rows" itself. After a failure helps may hold the texts of the rows before the bad one.
bool eipAiReadDataSetHelps(const QJsonValue &rows, QStringList *helps, QString *message)
{
    helps->clear();
    if (rows.isUndefined() || rows.isNull())
        return true;
    if (!rows.isArray()) {
        set(message, QStringLiteral("data_set.output/input must be arrays"));
        return false;
    }
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject()) {
            set(message, QStringLiteral("data_set rows must be objects"));
            return false;
        }
        // Only help is read; other fields of the row are accepted and ignored, so a row copied
        // from eipAiDataSetRowsToJson can be sent back whole.
        const QJsonValue help = row.toObject().value(QStringLiteral("help"));
        if (!help.isString()) {
            set(message, QStringLiteral("data_set rows require a string help field"));
            return false;
        }
        helps->append(help.toString());
    }
    return true;
}

bool eipAiUpdateDataSetHelp(const EipDeviceItem *device, EipConnection &connection, bool output,
                            const QStringList &helps, QString *code, QString *message, QJsonObject *details)
{
    const QList<EipDataSetRow> layout = eipDataSetRows(device, connection, output);
    QJsonObject filled;
    // Texts carry no row name and are matched by position alone, so three texts for four rows are
    // refused instead of being put on the wrong rows. The connection is not changed on this path.
    if (layout.isEmpty() || helps.size() != layout.size()) {
        set(code, QStringLiteral("invalid_param"));
        if (layout.isEmpty()) {
            set(message, QStringLiteral("data_set has no rows to update help for"));
            eipAiDataSetLayoutDetails(filled, layout, output, helps, QStringLiteral("data_set_empty_layout"));
        } else {
            set(message, QStringLiteral("data_set help count (%1) must match layout row count (%2)")
                             .arg(helps.size())
                             .arg(layout.size()));
            eipAiDataSetLayoutDetails(filled, layout, output, helps, QStringLiteral("data_set_help_count_mismatch"));
        }
        // details is optional, so the object is built locally and handed over only when asked for.
        if (details)
            *details = filled;
        return false;
    }
    QList<EipDataSetRow> rows = layout;
    // Commas must go before the rows are stored, since one inside a help text would split it in
    // two and shift the texts after it.
    for (int i = 0; i < rows.size(); ++i)
        rows[i].help = normalizedHelp(helps.at(i));
    eipStoreDataSetRows(connection, output, rows);
    return true;
}

void eipAiDataSetLayoutDetails(QJsonObject &details, const QList<EipDataSetRow> &layout, bool output,
                               const QStringList &helps, const QString &reason)
{
    details.insert(QStringLiteral("reason"), reason);
    details.insert(QStringLiteral("side"), sideOf(output));
    details.insert(QStringLiteral("expected_count"), layout.size());
    details.insert(QStringLiteral("got_count"), helps.size());
    // Gives the sender the current rows in the form data_set takes, so a retry can copy them and
    // change only help.
    details.insert(QStringLiteral("expected_layout"), eipAiDataSetRowsToJson(layout));
    details.insert(QStringLiteral("hint"),
                   QStringLiteral("Do not invent data_set rows from io_mapping or \u2026_Param1 templates. Copy "
                                  "expected_layout (same count/order as latest Read data_set.%1); only change help. "
                                  "Never retry Write with only path/_elided.")
                       .arg(sideOf(output)));
}

QJsonArray eipAiDataSetRowsToJson(const QList<EipDataSetRow> &rows)
{
    QJsonArray out;
    for (const EipDataSetRow &row : rows)
        out.append(QJsonObject{{QStringLiteral("name"), row.name},
                               {QStringLiteral("data_type"), row.dataType},
                               {QStringLiteral("bit_length"), row.bitLength},
                               {QStringLiteral("help"), row.help}});
    return out;
}

// The attributes are parallel lists: position i in each belongs to the same row. p is the side's
// prefix, so o2tDs gives o2tDsName, o2tDsDataType and so on. The ids are returned because the
// caller stores them under a second attribute too.
QStringList eipAiWriteDataSetAttributes(QDomElement &e, const QString &p, const QList<EipDataSetRow> &rows,
                                        const QStringList &existingIds)
{
    QStringList names, types, sizes, helps, ids;
    for (int i = 0; i < rows.size(); ++i) {
        names.append(rows.at(i).name);
        types.append(rows.at(i).dataType);
        sizes.append(QString::number(rows.at(i).bitLength));
        helps.append(rows.at(i).help);
        // value(i) gives an empty text past the end of the list, so rows without a former id get a
        // new one.
        const QString id = existingIds.value(i).trimmed();
        ids.append(id.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : id);
    }
    e.setAttribute(p + QLatin1String("Has"), rows.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    e.setAttribute(p + QLatin1String("Name"), names.join(QLatin1Char(',')));
    e.setAttribute(p + QLatin1String("DataType"), types.join(QLatin1Char(',')));
    e.setAttribute(p + QLatin1String("DataSizeRaw"), sizes.join(QLatin1Char(',')));
    e.setAttribute(p + QLatin1String("HelpString"), helps.join(QLatin1Char(',')));
    e.setAttribute(p + QLatin1String("AiRowIds"), ids.join(QLatin1Char(',')));
    return ids;
}

namespace {

// The text fields of an assembly record under their attribute suffixes.
const QList<QPair<QLatin1String, QString EipEdsParam::*>> &assemblyTextFields()
{
    // Each suffix is paired with a pointer to the member it fills. Changing a suffix makes
    // elements written earlier lose that field when read.
    static const QList<QPair<QLatin1String, QString EipEdsParam::*>> fields{
        {QLatin1String("Name"), &EipEdsParam::Name},
        {QLatin1String("DataType"), &EipEdsParam::DataType},
        {QLatin1String("HelpString"), &EipEdsParam::HelpString},
        {QLatin1String("DefaultValue"), &EipEdsParam::DefaultValue},
        {QLatin1String("Descriptor"), &EipEdsParam::Descriptor},
        {QLatin1String("MinValue"), &EipEdsParam::MinValue},
        {QLatin1String("MaxValue"), &EipEdsParam::MaxValue},
        {QLatin1String("Units"), &EipEdsParam::Units},
        {QLatin1String("LinkPath"), &EipEdsParam::LinkPath},
        {QLatin1String("LinkPathSize"), &EipEdsParam::LinkPathSize},
        {QLatin1String("Reserved"), &EipEdsParam::Reserved},
        {QLatin1String("DataSizeRaw"), &EipEdsParam::DataSizeRaw}};
    return fields;
}

} // namespace

void eipAiWriteAssemblyAttributes(QDomElement &e, const QString &p, const EipEdsParam *a)
{
    // For a null record only this flag changes; older field attributes may remain, and the reader
    // ignores them because the flag is not "1".
    e.setAttribute(p + QLatin1String("Has"), a ? QStringLiteral("1") : QStringLiteral("0"));
    if (!a)
        return;
    for (const auto &field : assemblyTextFields())
        e.setAttribute(p + field.first, a->*field.second);
    e.setAttribute(p + QLatin1String("SizeBytes"), QString::number(a->SizeBytes));
}

// The result tells whether the Has attribute exists, not whether there is an assembly. False
// leaves slot as it was; true with an empty slot means the element states that there is none.
bool eipAiReadAssemblyAttributes(const QDomElement &e, const QString &p, std::unique_ptr<EipEdsParam> &slot)
{
    const QString has = p + QLatin1String("Has");
    if (!e.hasAttribute(has))
        return false;
    slot.reset();
    if (e.attribute(has) != QLatin1String("1"))
        return true;
    auto a = std::make_unique<EipEdsParam>();
    // A missing attribute reads as an empty text, so the new record takes nothing from the one
    // slot held before.
    for (const auto &field : assemblyTextFields())
        (*a).*field.second = e.attribute(p + field.first);
    bool ok = false;
    const int size = e.attribute(p + QLatin1String("SizeBytes")).toInt(&ok, 10);
    // An unreadable size becomes 0, and the rest of the record is still used.
    a->SizeBytes = ok ? size : 0;
    slot = std::move(a);
    return true;
}
