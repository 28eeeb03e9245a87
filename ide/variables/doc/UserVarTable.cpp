/*
 * Moves user variables between three forms: row elements of the project file, rows in memory and
 * variables of a PLC. Reading goes from readUserVarTabs through readRow to UserVarRow, which
 * registerUserVariable turns into a PLC variable. The other way, declaredUserVarRow builds a saved
 * row tree from a PLC variable and userVarRowElement writes it as XML. classifyUserVarName
 * compares a name with both the PLC and the tabs, and newUserVariables uses it to pick the
 * declarations that need a row. Nothing is kept between calls; the functions work on the document,
 * PLC and tabs passed in.
 */
#include "UserVarTable.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/MemberLayout.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLC.h>
#include <plcmodel/PLC_TypeKind.h>
#include <plcmodel/TypeCompatibility.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>

namespace {

// A missing cell and a cell without a value attribute both give an empty string, so callers cannot
// tell them from a cell saved empty.
QString cellValue(const QDomElement &row, const char *tag)
{
    return row.firstChildElement(QLatin1String(tag)).attribute(QStringLiteral("value"));
}

// The type a row hands the rows below it: its own when it names one, else the one it was handed.
PLC_DataType handedType(const QDomElement &row, const PLC_DataType &above)
{
    if (row.firstChildElement(QStringLiteral("DataType")).isNull())
        return above;
    // A type that cannot be read falls back to the one from above. For a variable's row that is
    // the invalid type, so the row stays invalid.
    const PLC_DataType own(row);
    return own.isValid() ? own : above;
}

// A row's type as the table reads it: the member its path names of the type it was handed.
PLC_DataType rowType(const QDomElement &row, const PLC_DataType &handed)
{
    // The path starts at the handed type, not at the row above: "S->X" picks member X of member S.
    // Empty parts are skipped so that an empty path gives an empty list, which means the handed
    // type itself.
    const QStringList path = row.firstChildElement(QStringLiteral("TypeColumnId"))
                                 .attribute(QStringLiteral("path"))
                                 .split(QStringLiteral("->"), Qt::SkipEmptyParts);
    return path.isEmpty() ? handed : PLC_DataType::selectByMemberPath(path, handed);
}

UserVarInitialCell initialCell(const QDomElement &row, const QStringList &path, const PLC_DataType &type)
{
    UserVarInitialCell cell{path, type, cellValue(row, "InitValueColumnId"), 0};
    const QDomElement format = row.firstChildElement(QStringLiteral("ValueColumnShowFromatID"));
    if (!format.isNull()) {
        // A format that is not a number reads as 0.
        cell.format = int(format.attribute(QStringLiteral("value")).toUInt());
    } else {
        // Without a saved format cell the first display format of the type's kind is used, or 0
        // when the kind has none.
        const QList<qint32> formats = displayFormatsForKind(type.kind());
        cell.format = formats.isEmpty() ? 0 : formats.first();
    }
    return cell;
}

// The member rows below a row whose initial values make the variable's, as the table collects them: the
// leaves of the first level and every row below it.
void collectInitialCells(const QDomElement &parent, const QStringList &path, const PLC_DataType &type, bool leavesOnly,
                         std::vector<UserVarInitialCell> &cells)
{
    // With leavesOnly, a row that has rows below it adds no cell of its own. Take a variable with
    // a leaf A and a member S that holds T, which holds U: the cells are A, S.T and S.T.U. S is
    // skipped, while T is kept although it has a child, because the recursion drops leavesOnly. A
    // parent's cell comes before its members' cells, and registerUserVariable applies them in that
    // order.
    for (QDomElement child = parent.firstChildElement(QStringLiteral("row")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("row"))) {
        // The cell's path is built from the name cells on the way down, while its type comes from
        // the path saved in the type cell.
        const QStringList own = QStringList(path) << cellValue(child, "LabelColumnCommentID");
        const PLC_DataType handed = handedType(child, type);
        if (!leavesOnly || child.firstChildElement(QStringLiteral("row")).isNull())
            cells.push_back(initialCell(child, own, rowType(child, handed)));
        // The children get the handed type, not this member's own type, since their saved paths
        // already contain this member's name.
        collectInitialCells(child, own, handed, false, cells);
    }
}

UserVarRow readRow(const QDomElement &element)
{
    UserVarRow row;
    row.name = cellValue(element, "LabelColumnCommentID");
    row.address = cellValue(element, "AddressColumnId");
    // A variable's row has nothing above it, so its type must come from its own DataType element.
    const PLC_DataType handed = handedType(element, PLC_DataType::invalid());
    row.type = rowType(element, handed);
    // A missing cell or a text that is no number reads as 0, so the flag stays off.
    row.nvm = element.firstChildElement(QStringLiteral("NvmColumnId")).attribute(QStringLiteral("value")).toInt() > 0;
    row.externalAccess =
        element.firstChildElement(QStringLiteral("ExternalAccessColumnID")).attribute(QStringLiteral("value")).toInt()
        > 0;
    row.comment = cellValue(element, "ValueColumnCommentID");
    collectInitialCells(element, QStringList(), handed, true, row.initialCells);
    // A variable without member rows takes its value from its own cell. The empty path marks that
    // cell as the whole value when the variable is registered.
    if (row.initialCells.empty())
        row.initialCells.push_back(initialCell(element, QStringList(), row.type));
    return row;
}

QString tr_(const char *text)
{
    // The context is part of the key for finding translations; under another name these texts
    // would come out untranslated.
    return QCoreApplication::translate("UserVarPlaceholderResolver", text);
}

QString baseSymbol(const QString &symbol)
{
    // Each pass keeps what stands before the first stop character: "Data[3].X" becomes "Data[3]",
    // then "Data". A symbol that begins with a stop, such as ".X", ends up empty.
    QString base = symbol;
    for (QChar stop : {QLatin1Char('.'), QLatin1Char('['), QLatin1Char('^')})
        base = base.section(stop, 0, 0);
    return base.trimmed();
}

QString conflictMessage(const QString &name, const PLC_DataType &existing, const QString &tab,
                        const PLC_DataType &requested)
{
    // The four texts are filled in by one call, so a "%1" inside a variable name is not replaced
    // again. An empty tab leaves out the part that names it, which is the case for a variable
    // found in the PLC.
    return tr_("Variable '%1' already exists as %2%3, but the write requested %4. Use the existing variable or "
               "choose a different name.")
        .arg(name, existing.toText(), tab.isEmpty() ? QString() : tr_(" (in tab '%1')").arg(tab),
             requested.toText());
}

QDomElement valueElement(QDomDocument &document, const QString &tag, const QString &value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("value"), value);
    return element;
}

// A declared variable's row or one of its members' as a new row of its type has it.
UserVarSavedRow declaredNode(const QString &name, const QString &address, const PLC_DataType &type,
                             const QStringList &path)
{
    UserVarSavedRow row;
    row.type = type;
    row.cells.address = address;
    row.cells.name = name;
    row.cells.typePath = path;
    row.cells.initialValue = defaultValueText(type);
    const qint32 kind = type.kind();
    // Arrays, structs and enums keep the format unset, and writeUserVarRowCells then writes no
    // format cell for them.
    if (kind != PLC_TypeKind::Array && kind != PLC_TypeKind::Struct && kind != PLC_TypeKind::Enum) {
        const QList<qint32> formats = displayFormatsForKind(kind);
        row.cells.format = formats.isEmpty() ? 100 : formats.first();
    }
    row.cells.comment = type.comment();
    row.cells.externalAccess = 1;
    // An enum ends here as a single row, whatever namedMembers would return for it.
    if (kind == PLC_TypeKind::Enum)
        return row;
    // The path grows by one name at each level, so X inside S gets the path S, X and is saved as
    // "S->X". Members have no address of their own.
    for (const auto &member : namedMembers(type))
        row.members.push_back(declaredNode(member.first, QString(), member.second, QStringList(path) << member.first));
    return row;
}

} // namespace

QString userVarListTag()
{
    // readUserVarTabs searches for the rows by this tag, so whatever writes the list must use the
    // same one.
    return QStringLiteral("Var_formForm");
}

QDomElement userVarTabElement(QDomDocument &document, const QString &title, bool locked)
{
    // The element is created but not attached; the caller has to append it and add the list of
    // rows.
    QDomElement tab = document.createElement(QStringLiteral("user_var_tab"));
    tab.setAttribute(QStringLiteral("tab_name"), title);
    tab.setAttribute(QStringLiteral("locked"), locked ? QStringLiteral("1") : QStringLiteral("0"));
    return tab;
}

void writeUserVarRowCells(QDomDocument &document, QDomElement &row, const UserVarRowCells &cells)
{
    QDomElement address = valueElement(document, QStringLiteral("AddressColumnId"), cells.address);
    if (cells.memberOffset) {
        address.setAttribute(QStringLiteral("value_offset0"), QString::number(cells.memberOffset->first));
        address.setAttribute(QStringLiteral("value_offset1"), QString::number(cells.memberOffset->second));
    }
    row.appendChild(address);
    row.appendChild(valueElement(document, QStringLiteral("LabelColumnCommentID"), cells.name));
    QDomElement type = document.createElement(QStringLiteral("TypeColumnId"));
    // The separator must match the one rowType splits at, or member types can no longer be found
    // on reading.
    type.setAttribute(QStringLiteral("path"), cells.typePath.join(QStringLiteral("->")));
    row.appendChild(type);
    row.appendChild(valueElement(document, QStringLiteral("InitValueColumnId"), cells.initialValue));
    row.appendChild(valueElement(document, QStringLiteral("ValueColumnId"), cells.value));
    if (cells.format)
        row.appendChild(valueElement(document, QStringLiteral("ValueColumnShowFromatID"), QString::number(*cells.format)));
    row.appendChild(valueElement(document, QStringLiteral("ValueColumnCommentID"), cells.comment));
    row.appendChild(valueElement(document, QStringLiteral("NvmColumnId"), QString::number(cells.nvm)));
    row.appendChild(valueElement(document, QStringLiteral("ExternalAccessColumnID"), QString::number(cells.externalAccess)));
}

QDomElement userVarRowElement(QDomDocument &document, const UserVarSavedRow &row, bool withType)
{
    QDomElement element = document.createElement(QStringLiteral("row"));
    writeUserVarRowCells(document, element, row.cells);
    // Members are written without a type, and on reading handedType passes them the variable's
    // type, which their paths start from.
    if (withType)
        PLC_DataType::writeXml(document, element, row.type);
    for (const UserVarSavedRow &member : row.members)
        element.appendChild(userVarRowElement(document, member, false));
    return element;
}

UserVarSavedRow declaredUserVarRow(const PLC_Var &var)
{
    const PLC_DataType type = var.dataType();
    UserVarSavedRow row = declaredNode(var.name(), var.address(), type, {});
    // A type of one node shows its initial value in the variable's row.
    if (row.members.empty() && !var.initialValueText().isEmpty())
        row.cells.initialValue = var.initialValueText();
    // The variable's own comment replaces the type's comment that declaredNode filled in.
    if (!var.comment().isEmpty())
        row.cells.comment = var.comment();
    row.cells.nvm = var.nvm() ? 1 : 0;
    return row;
}

UserVarRow userVarRowOf(const UserVarSavedRow &row)
{
    // Going through XML and readRow gives an unsaved row the same fallbacks for types, formats and
    // initial cells as a loaded one.
    QDomDocument document;
    return readRow(userVarRowElement(document, row));
}

std::vector<UserVarTab> readUserVarTabs(const QDomElement &frame)
{
    std::vector<UserVarTab> tabs;
    for (QDomElement element = frame.firstChildElement(QStringLiteral("user_var_tab")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("user_var_tab"))) {
        UserVarTab tab;
        tab.title = element.attribute(QStringLiteral("tab_name"));
        // The list is looked for at any depth below the tab, and the first one found is used.
        // Without a list the loop does not run, and the tab is still returned with no rows.
        const QDomNodeList lists = element.elementsByTagName(userVarListTag());
        const QDomElement list = lists.isEmpty() ? QDomElement() : lists.at(0).toElement();
        for (QDomElement row = list.firstChildElement(); !row.isNull(); row = row.nextSiblingElement()) {
            if (row.tagName() == QLatin1String("row"))
                tab.rows.push_back(readRow(row));
        }
        tabs.push_back(std::move(tab));
    }
    return tabs;
}

QString userVariableName(const PLC *plc, const QString &nameCell, const PLC_DataType &type)
{
    // Inner runs of white space shrink to one blank as well: "  Motor   1 " becomes "Motor 1".
    const QString name = nameCell.simplified();
    if (name.isEmpty() || (plc && plc->operandInRange(name)) || !type.isValid())
        return QString();
    return name;
}

PLC_VAR_PTR registerUserVariable(PLC &plc, const UserVarRow &row)
{
    const QString name = userVariableName(&plc, row.name, row.type);
    // These checks come before anything is added, so a row that stands for no variable, or for one
    // already there, leaves the PLC as it was.
    if (name.isEmpty() || plc.lookupVar(name, row.type))
        return nullptr;
    PLC_VAR_PTR var = plc.findOrAddVar(name, row.type);
    if (!var)
        return nullptr;
    var->setNvm(row.nvm);
    var->setExternalAccess(row.externalAccess);
    var->setComment(row.comment);
    var->setAddress(row.address.trimmed());
    // Initial values from the cells, in order; a text that does not parse leaves the variable with its
    // type's default.
    QByteArray value(qMax(0, row.type.byteSize()), '\0');
    QList<qint32> formats;
    bool parsed = true;
    for (const UserVarInitialCell &cell : row.initialCells) {
        bool ok = false;
        const QByteArray bytes = parseValueLiteral(cell.text, cell.type, &ok);
        if (!ok) {
            parsed = false;
            break;
        }
        formats << cell.format;
        // A cell with a path replaces its member's part of the value, and bytes that no cell
        // covers stay zero. A cell without a path supplies the whole value.
        value = cell.path.isEmpty() ? bytes : withSubValue(value, row.type, cell.path, bytes);
    }
    // One cell that fails to parse discards the values of the cells before it too, so a partly
    // filled value is not stored.
    var->setInitialValue(parsed ? value : QByteArray(), formats);
    return var;
}

int classifyUserVarName(const PLC *plc, const std::vector<UserVarTab> &tabs, const QString &symbol,
                        const PLC_DataType &type, QString *errorOut)
{
    if (errorOut)
        errorOut->clear();
    const QString base = baseSymbol(symbol);
    if (base.isEmpty())
        return 0;
    if (plc) {
        // The lookup by name and type must come first: a variable found afterwards by name alone
        // is then known to differ in type.
        if (plc->lookupVar(base, type))
            return 1;
        if (const PLC_VAR_PTR existing = plc->findVar(base, true)) {
            if (errorOut)
                *errorOut = conflictMessage(base, existing->dataType(), QString(), type);
            return 2;
        }
    }
    for (const UserVarTab &tab : tabs) {
        for (const UserVarRow &row : tab.rows) {
            // Case is ignored, and rows without a valid type are passed over. The first row that
            // matches decides the result, so later tabs are not searched.
            if (row.name.trimmed().compare(base, Qt::CaseInsensitive) != 0 || !row.type.isValid())
                continue;
            // Only the result 10 counts as compatible; any other result is reported as a conflict.
            if (checkTypeCompatibility(row.type, type, QString()) == 10)
                return 1;
            if (errorOut)
                *errorOut = conflictMessage(base, row.type, tab.title.trimmed(), type);
            return 2;
        }
    }
    return 0;
}

bool newUserVariables(const PLC &plc, const std::vector<UserVarTab> &tabs, const std::vector<PLC_VAR_PTR> &parsed,
                      std::vector<PLC_VAR_PTR> *added, QString *error)
{
    // Both added and error must point to something. After a failure, added still holds the
    // variables accepted before the failing one.
    for (const PLC_VAR_PTR &var : parsed) {
        // Device operands are dropped before the identifier check, so they are passed over
        // silently instead of being reported as invalid names.
        if (!var || var->name().trimmed().isEmpty() || isDeviceOperand(var->name().trimmed()))
            continue;
        if (!isSymbolName(var->name().trimmed())) {
            *error = QCoreApplication::translate("Var_formForm", "Variable name \"%1\" is invalid. Use a valid "
                                                                 "identifier that is not a PLC address or reserved "
                                                                 "literal.")
                         .arg(var->name());
            return false;
        }
        // For result 2 the classification has already written the reason into error.
        switch (classifyUserVarName(&plc, tabs, var->name(), var->dataType(), error)) {
        case 1:
            continue;
        case 2:
            return false;
        default:
            added->push_back(var);
        }
    }
    return true;
}

QString declaredUserVarTabTitle()
{
    // The words are translated and the number is fixed, so the untranslated title is "User
    // Variables 1" and the title changes with the language of the program.
    return QStringLiteral("%1 %2").arg(QCoreApplication::translate("Var_formForm", "User Variables")).arg(1);
}
