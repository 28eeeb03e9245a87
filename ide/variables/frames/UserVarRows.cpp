/*
 * Turns the assistant's JSON rows into variables, checks their names, and reads a tab's rows back
 * as variables so that both can be merged. Parsing, name checks and merging work on lists and
 * leave the table alone; collectTabVars reads the model and also registers its readable rows with
 * the PLC. Failures travel as an AiOutcome with a code, a message and mostly a hint. Variables put
 * into a collection or merged in from the upserts are copies, so changing them leaves their
 * sources as they were.
 */
#include "UserVarRows.h"

#include "UserVarAllocation.h"
#include "UserVarTreeModel.h"
#include <variables/tables/VarTreeOps.h>
#include "Var_formForm.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC_TypeKind.h>
#include <project/PLC_Project.h>

#include <QCoreApplication>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

namespace {

QString tr_(const char *text)
{
    // The context string is part of the lookup key for translations. If it changes, existing
    // translations are no longer found and Qt shows the source text.
    return QCoreApplication::translate("Var_formFormAi", text);
}

AiOutcome refuse(const char *code, const QString &message, const QString &hint = QString())
{
    return AiOutcome::failure(QLatin1String(code), message, hint);
}

PLC_VAR_PTR staticCopy(const PLC_VAR_PTR &var)
{
    // The copy comes first because setKind on the given pointer would change the variable for
    // everyone who shares it, the PLC included.
    auto copy = std::make_shared<PLC_Var>(*var);
    copy->setKind(PLC_VarKind::Static);
    return copy;
}

// Checks run from the required fields to the optional ones, and *out is set only once they have
// all passed. The number is the row's position counted from 1 and is used in the message about
// missing fields.
AiOutcome parseRow(PLC_Project *project, const QJsonObject &row, int number, bool allowAt, PLC_VAR_PTR *out)
{
    const QString name = row.value(QStringLiteral("name")).toString().trimmed();
    const QString typeText = row.value(QStringLiteral("type")).toString().trimmed();
    if (name.isEmpty() || typeText.isEmpty())
        return refuse("missing_required_fields", tr_("User variable row %1 requires non-empty name and type").arg(number),
                      tr_("Use rows shaped like {\"name\":\"MyVar\",\"type\":\"REAL\"}."));
    const PLC_DataType type = PLC_DataType::fromDeclarationText(typeText);
    if (!type.isValid())
        return refuse("invalid_type", tr_("Unknown or invalid type \"%1\" for variable \"%2\"").arg(typeText, name),
                      tr_("Use a built-in type, a valid ARRAY/STRING type, or create the referenced user type first."));
    auto var = std::make_shared<PLC_Var>(project, name, type);
    var->setKind(PLC_VarKind::Static);
    // The key alone is enough for a refusal when allowAt is false, even with an empty value. When
    // it is allowed, an empty string means the same as no "at": the variable keeps no address.
    if (row.contains(QStringLiteral("at"))) {
        if (!allowAt)
            return refuse("at_not_allowed", tr_("Explicit at is not allowed for AI user-variable writes: %1").arg(name),
                          tr_("Omit at and let the IDE allocate the address."));
        const QJsonValue at = row.value(QStringLiteral("at"));
        if (!at.isString())
            return refuse("invalid_at", tr_("The at field for variable \"%1\" must be a string").arg(name));
        const QString text = at.toString().trimmed();
        QString address;
        if (!text.isEmpty() && !normalizeUserVarAddress(text, &address))
            return refuse("invalid_at", tr_("Invalid address \"%1\" for variable \"%2\"").arg(text, name));
        if (!address.isEmpty())
            var->setAddress(address);
    }
    if (row.contains(QStringLiteral("comment"))) {
        if (!row.value(QStringLiteral("comment")).isString())
            return refuse("invalid_comment", tr_("The comment field for variable \"%1\" must be a string").arg(name));
        var->setComment(row.value(QStringLiteral("comment")).toString());
    }
    if (row.contains(QStringLiteral("init"))) {
        if (!row.value(QStringLiteral("init")).isString())
            return refuse("invalid_init", tr_("The init field for variable \"%1\" must be a string").arg(name));
        const QString init = row.value(QStringLiteral("init")).toString().trimmed();
        const bool composite = type.kind() == PLC_TypeKind::Array || type.kind() == PLC_TypeKind::Struct;
        if (!init.isEmpty() && !composite) {
            var->setInitialValueText(init);
            // The text is set first and then read back as bytes; an empty result means it could
            // not be converted to the variable's type, and the row is refused.
            if (var->initialValueBytes().isEmpty())
                return refuse("invalid_init", tr_("Invalid initial value \"%1\" for variable \"%2\" of type %3")
                                                  .arg(init, name, type.toText()));
        }
    }
    *out = var;
    return AiOutcome::success();
}

} // namespace

AiOutcome parseUserVarRows(PLC_Project *project, const QJsonArray &rows, bool allowAt, std::vector<PLC_VAR_PTR> *out)
{
    if (!out)
        return refuse("invalid_param", QString());
    // The list is cleared before the other checks and again on a bad row, so after a failure the
    // caller never finds rows left from an earlier call or from the first half of this one.
    out->clear();
    if (!project)
        return refuse("plc_unavailable", tr_("PLC project is null"));
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).isObject()) {
            out->clear();
            return refuse("invalid_json", tr_("User variable row %1 must be a JSON object").arg(i + 1));
        }
        PLC_VAR_PTR var;
        const AiOutcome row = parseRow(project, rows.at(i).toObject(), i + 1, allowAt, &var);
        if (!row.ok) {
            out->clear();
            return row;
        }
        out->push_back(var);
    }
    return AiOutcome::success();
}

bool normalizeUserVarAddress(const QString &text, QString *normalized)
{
    // For example " %d100 " becomes "D100". A lone "%" is empty after the removal and is refused.
    QString address = text.trimmed().toUpper();
    if (address.startsWith(QLatin1Char('%')))
        address.remove(0, 1);
    if (address.isEmpty())
        return false;
    // A block of registers ("D100..D110") is what the table stores for arrays bound to a range.
    static const QRegularExpression range(QStringLiteral("^([A-Z]+)\\d+\\.\\.\\1\\d+$"));
    // The back reference makes both ends use the same letters: "D100..D110" matches, "D100..W110"
    // does not. The region and bounds are needed just for the call; what counts here is whether
    // the block can be parsed.
    UserVarRegion region = UserVarRegion::None;
    int first = 0;
    int last = 0;
    const bool block = range.match(address).hasMatch() && parseUserVarAddress(address, region, first, last);
    const bool accepted = isWordOperand(address) || isBRegisterOperand(address) || isBitOperand(address)
                          || isTimerCounterOperand(address) || isWordBitOperand(address) || block;
    // The output is written only on acceptance, so the caller's string keeps its old value when
    // the text is refused.
    if (accepted && normalized)
        *normalized = address;
    return accepted;
}

AiOutcome checkUserVarNames(const Var_formForm *frame, const QString &excludeTabName,
                            const std::vector<PLC_VAR_PTR> &vars)
{
    if (!frame)
        return AiOutcome::success();
    // Holds the upper-case names met so far in this list, so "Motor" followed by "MOTOR" is
    // refused as a duplicate before the tabs are asked. Null variables and empty names are
    // skipped, not refused.
    QSet<QString> seen;
    const PLC_Project *plc = frame->ownerProject();
    for (const PLC_VAR_PTR &var : vars) {
        const QString name = var ? var->name().trimmed() : QString();
        if (name.isEmpty())
            continue;
        const QString upper = name.toUpper();
        // A device of the PLC (an index register, say) is no name: the tab's read would not see the row.
        if (!isSymbolName(name) || (plc && plc->operandInRange(name))) {
            // This test picks the more exact code for a name that has already been refused; it
            // does not refuse names by itself.
            if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE"))
                return refuse("reserved_var_name",
                              tr_("Variable name \"%1\" is reserved (TRUE/FALSE are BOOL literals).").arg(name),
                              tr_("Do not use TRUE or FALSE as user variable names. Choose another identifier (e.g. "
                                  "bFlag, bEnabled)."));
            return refuse("invalid_var_name", tr_("Variable name \"%1\" is invalid.").arg(name),
                          tr_("Use a valid identifier that is not a PLC address or reserved literal."));
        }
        if (seen.contains(upper))
            return refuse("duplicate_var_name",
                          tr_("Variable name \"%1\" is duplicated in the submitted declarations.").arg(name),
                          tr_("Each variable name may appear only once in the submitted declarations. Remove or "
                              "rename the duplicate declaration."));
        seen.insert(upper);
        // excludeTabName is the tab being written. Its own rows must not count, or updating an
        // existing variable would be refused as a duplicate of itself.
        const QString owner = frame->findUserVarNameOwnerTab(name, excludeTabName);
        if (!owner.isEmpty())
            return refuse("duplicate_var_name", tr_("Variable name \"%1\" already exists on tab \"%2\".").arg(name, owner),
                          tr_("User variable names must be unique across all tabs. Rename this variable, or "
                              "update/delete the existing row on tab \"%1\".")
                              .arg(owner));
    }
    return AiOutcome::success();
}

PLC_VAR_PTR resolveRowVariable(const QAbstractItemModel *itemModel, const QModelIndex &top)
{
    const auto *model = qobject_cast<const UserVarTreeModel *>(itemModel);
    PLC_Project *plc = model ? model->plc : nullptr;
    const QString name = model ? cellDataByHeader(model, top, model->nameColumnTitle(), Qt::EditRole).toString().trimmed()
                               : QString();
    const PLC_DataType type = model ? varTypeAt(model, top) : PLC_DataType::invalid();
    if (!plc || name.isEmpty() || !type.isValid())
        return nullptr;
    const QString ownAddress = cellDataByHeader(model, top, model->userAddressTitle, Qt::EditRole).toString().trimmed();
    // Both sides are reduced to the same form before they are compared, so "%d10" in the cell and
    // "D10" in the PLC are one address.
    auto plainAddress = [](QString address) {
        address = address.trimmed().toUpper();
        return address.startsWith(QLatin1Char('%')) ? address.mid(1) : address;
    };
    // A name the PLC already knows at another address (a system variable, say)
    // is not this row's variable: the row's own cells hold then.
    if (PLC_VAR_PTR known = plc->lookupVar(name, type)) {
        // A row without an address accepts the PLC's variable of its name and type, wherever that
        // lies. A row with one accepts it only at the same address; with D10 in the cell and the
        // known variable at D20, the code below builds a variable from the cells.
        if (ownAddress.isEmpty() || plainAddress(known->address()) == plainAddress(ownAddress))
            return known;
    }
    // This variable is not registered with the PLC, so changes to it reach neither the PLC nor the
    // row.
    auto own = std::make_shared<PLC_Var>(plc, name, type);
    own->setKind(PLC_VarKind::Static);
    own->setAddress(ownAddress);
    own->setInitialValueText(cellDataByHeader(model, top, model->initValueTitle, Qt::EditRole).toString().trimmed());
    return own;
}

TabVarCollection collectTabVars(QAbstractItemModel *itemModel)
{
    TabVarCollection collection;
    auto *model = qobject_cast<UserVarTreeModel *>(itemModel);
    if (!model || !model->plc)
        return collection;
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        const QString name =
            cellDataByHeader(model, top, model->nameColumnTitle(), Qt::EditRole).toString().trimmed();
        const PLC_DataType type = varTypeAt(model, top);
        // Registration comes before resolveRowVariable below, which looks the variable up in the
        // PLC. Collecting therefore has an effect: it can add variables to the PLC and send out
        // the change message.
        if (!name.isEmpty() && type.isValid())
            model->registerRowVariable(top);
        // Rows the assistant cannot see (no valid name, a device operand as name) are not its to rewrite.
        const bool visible = isSymbolName(name) && !model->plc->operandInRange(name);
        const PLC_VAR_PTR known = visible ? resolveRowVariable(model, top) : nullptr;
        if (!known) {
            // The row number and name go into two lists that must stay the same length, since
            // entry i of one belongs to entry i of the other. The name may be empty.
            collection.unreadableRows << r;
            collection.unreadableNames << name;
            continue;
        }
        PLC_VAR_PTR copy = staticCopy(known);
        // With a description column, its cell decides the comment, even when it is empty. Without
        // the column the copy keeps the comment of the variable it was made from.
        if (findHeaderColumn(model, model->descriptionTitle) >= 0)
            copy->setComment(cellDataByHeader(model, top, model->descriptionTitle, Qt::EditRole).toString());
        collection.vars.push_back(copy);
    }
    return collection;
}

std::vector<PLC_VAR_PTR> mergeUpsertVars(const std::vector<PLC_VAR_PTR> &existing,
                                         const std::vector<PLC_VAR_PTR> &upserts)
{
    // Existing entries are taken over as shared pointers, not copied, and keep their order. An
    // upsert replaces the pointer in this list and leaves the variable it pointed to untouched.
    std::vector<PLC_VAR_PTR> merged = existing;
    for (const PLC_VAR_PTR &upsert : upserts) {
        if (!upsert || upsert->name().trimmed().isEmpty())
            continue;
        PLC_VAR_PTR copy = staticCopy(upsert);
        // The search covers entries appended earlier in this loop too, so when two upserts share a
        // name the later one wins at the position of the first.
        auto same = std::find_if(merged.begin(), merged.end(), [&](const PLC_VAR_PTR &var) {
            return var && var->name().trimmed().compare(copy->name().trimmed(), Qt::CaseInsensitive) == 0;
        });
        if (same == merged.end()) {
            merged.push_back(copy);
            continue;
        }
        // For example, "Speed" at D10 met by an upsert "SPEED" without an address gives "SPEED" at
        // D10, in the same place. The address is set on the copy, so the caller's upsert stays
        // without one.
        if (copy->address().trimmed().isEmpty() && !(*same)->address().trimmed().isEmpty())
            copy->setAddress((*same)->address());
        *same = copy;
    }
    return merged;
}
