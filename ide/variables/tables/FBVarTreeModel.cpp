/*
 * Presents a POU's interface as a tree of sections, one per variable kind, with variables below
 * them and members below those. The constructor sets titles and gathers the system block names,
 * and setUndoStack then creates columns, sections and signal handlers, so it must run before
 * anything is loaded. Here the inherited address column holds the variable name, while the real
 * address sits in a column of its own; several overrides exist to keep the base class working with
 * that swap. Edits pass through setData, which refreshes the variable lists once the outermost
 * call ends. Section kind and pouType() decide together what data() shows and flags() lets the
 * user edit. The XML methods store each section with its kind, which is how reading finds the
 * section again.
 */
#include "FBVarTreeModel.h"

#include <plcmodel/BlockCalls.h>

#include "PouSectionCommands.h"
#include "TypeStandardItem.h"
#include "VarTreeOps.h"
#include "VarTreeView.h"

#include <plcmodel/ConstantSyntax.h>
#include <plcmodel/PLCFun.h>
#include <project/ProjectMag.h>
#include <plcmodel/userfunbase.h>

#include <QBrush>
#include <QUndoStack>

namespace {

constexpr int kFbSection = 8;
constexpr int kMaxInterfaceRows = 256;
constexpr int kSystemFbFamily = 2;

bool isTimerCounterText(const QString &text)
{
    return text == QLatin1String("T_32Bit") || text == QLatin1String("C_32Bit");
}

// An unset value counts as "Yes"; only a stored value that converts to false, such as 0, gives
// "No".
QString yesNo(const QVariant &stored)
{
    return (stored.isNull() || !stored.isValid() || stored.toBool()) ? FBVarTreeModel::tr("Yes")
                                                                    : FBVarTreeModel::tr("No");
}

} // namespace

FBVarTreeModel::FBVarTreeModel(QTreeView *view, PLC_Project *plc, ProjectMag *owner, const QList<int> &kinds,
                               FBVarPanelHost *panel, QObject *parent)
    : VarTreeModel(view, plc, owner, parent), sectionKinds(kinds), fbAddressTitle(tr("Address")), m_panel(panel)
{
    showMemberOffsets = false;
    // The inherited address column is reused for the variable name. Code in this class that reads
    // addressTitle therefore gets a name; the address is under fbAddressTitle.
    addressTitle = tr("Var Name");
    nameTitle = tr("NONE_Name");
    nvmTitle = tr("Nvm");
    if (modifyEnableTitle.isEmpty())
        modifyEnableTitle = tr("Modify Enable");
    for (const PLCFun *definition : instructionList(kSystemFbFamily))
        if (definition)
            systemFbNames << definition->name();
}

FBVarTreeModel::~FBVarTreeModel() = default;

// Meant to be called once: a further call would append the extra columns and sections again and
// connect the handlers twice.
void FBVarTreeModel::setUndoStack(QUndoStack *stack)
{
    VarTreeModel::setUndoStack(stack);
    extraColumns << nvmTitle << modifyEnableTitle << fbAddressTitle;
    setColumnTitles({addressTitle, nameTitle, typeTitle, showFormatTitle, valueTitle, initValueTitle, fbAddressTitle,
                     modifyEnableTitle, nvmTitle, descriptionTitle});
    // Added before the handlers are connected, so these insertions trigger no rebuild.
    for (int kind : qAsConst(sectionKinds))
        appendRow(makeSectionItem(kind));
    connect(this, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (m_loadDepth == 0)
            rebuildVariables();
    });
    connect(this, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
        if (m_loadDepth == 0)
            rebuildVariables();
        // Runs during loads too, unlike the rebuild. Rows whose type cell is not a
        // TypeStandardItem, such as section rows, are passed over by the cast.
        for (int r = first; r <= last; ++r) {
            const QModelIndex typeCell = cellIndexByHeader(this, index(r, 0, parent), typeTitle);
            if (auto *type = dynamic_cast<TypeStandardItem *>(itemFromIndex(typeCell)))
                type->onTypeChanged(BroadcastMsg(3), QVariant());
        }
    });
}

// The kind is kept as the edit value of column 0. sectionKindAt reads it back from there, and
// data() turns it into the visible caption.
QStandardItem *FBVarTreeModel::makeSectionItem(int kind) const
{
    auto *item = new VarStandardItem(addressTitle);
    item->setData(kind, Qt::EditRole);
    return item;
}

QVector<QStandardItem *> FBVarTreeModel::makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values)
{
    QVector<QStandardItem *> items = VarTreeModel::makeExtraItems(type, values);
    // Slots run parallel to extraColumns. The ones added here are null, which makes the delete in
    // place() harmless for them, while an item the base had already put there is replaced.
    items.resize(extraColumns.size());
    auto place = [&](const QString &title, const QVariant &fallback, bool asString) {
        const int at = extraColumns.indexOf(title);
        if (at < 0)
            return;
        auto *item = new VarStandardItem(title);
        const QVariant stored = values.value(at);
        // A stored value wins over the fallback, even a stored 0. New rows thus start with modify
        // enable on and Nvm off.
        QVariant value = stored.isValid() ? stored : fallback;
        if (asString)
            value = value.toString();
        item->setData(value, Qt::EditRole);
        delete items[at];
        items[at] = item;
    };
    place(modifyEnableTitle, 1, false);
    place(nvmTitle, 0, false);
    place(fbAddressTitle, QString(), true);
    return items;
}

// An address does not change the type of a variable here. The base rule is still needed for the
// error icon, so data() calls it by its qualified name.
PLC_DataType FBVarTreeModel::typeForAddress(const QString &, const PLC_DataType &type) const
{
    return type;
}

// Together with nameColumnTitle this tells the base class about the swapped columns: the key is
// the real address, and the name is found under addressTitle.
QString FBVarTreeModel::keyColumnTitle() const
{
    return fbAddressTitle;
}

QString FBVarTreeModel::nameColumnTitle() const
{
    return addressTitle;
}

// Top level means a variable directly under a section, not a root row of the model; the root rows
// are the sections.
bool FBVarTreeModel::isTopLevelRow(const QModelIndex &index) const
{
    return index.isValid() && isSectionRow(index.parent());
}

bool FBVarTreeModel::isSectionRow(const QModelIndex &index) const
{
    return index.isValid() && !index.parent().isValid();
}

// Deliberately empty: a sort request leaves the sections and their rows in place.
void FBVarTreeModel::sortByColumn(int, int, bool) {}

int FBVarTreeModel::sectionKindAt(int row) const
{
    // 255 stands for "no section" and matches none of the kinds tested in this class, so callers
    // need no separate check.
    if (row < 0 || row >= rowCount())
        return 255;
    return QStandardItemModel::data(index(row, 0), Qt::EditRole).toInt();
}

int FBVarTreeModel::sectionRowNumber(int kind) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (sectionKindAt(r) == kind)
            return r;
    return -1;
}

bool FBVarTreeModel::hasSection(int kind) const
{
    return sectionRowNumber(kind) >= 0;
}

QModelIndex FBVarTreeModel::fbSectionIndex() const
{
    const int row = sectionRowNumber(kFbSection);
    return row >= 0 ? index(row, 0) : QModelIndex();
}

int FBVarTreeModel::sectionKindOf(const QModelIndex &index) const
{
    const QModelIndex section = sectionRowOf(this, index);
    return section.isValid() ? sectionKindAt(section.row()) : 255;
}

// Needs pouType() 3 and a section of kind 0 to 3. The 255 returned for a row outside any section
// fails the range test as well.
bool FBVarTreeModel::isNvmApplicable(const QModelIndex &index) const
{
    if (!index.isValid() || isSectionRow(index) || pouType() != 3)
        return false;
    const int kind = sectionKindOf(index);
    return kind >= 0 && kind <= 3;
}

// Decides whether a type cell is drawn black or red. System block names must match exactly,
// project blocks match without regard to case, and the POU's own name is refused because a block
// cannot be an instance inside itself.
bool FBVarTreeModel::isKnownFbType(const QModelIndex &index) const
{
    QString text = cellDataByHeader(this, index, typeTitle, Qt::EditRole).toString();
    // An array of instances is known where its elements' block is.
    if (InstanceArray array; readInstanceArray(text, &array))
        text = array.elementType;
    if (text.isEmpty())
        return false;
    if (systemFbNames.contains(text))
        return true;
    if (!owner || text == pouName())
        return false;
    for (const userfunbase *block : owner->functionBlockDefs())
        if (block && block->name().compare(text, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Visits the variables of every section but not their members. A return inside the visitor only
// ends that one row; the walk itself cannot be stopped.
void FBVarTreeModel::forEachVariableRow(const std::function<void(int, const QModelIndex &)> &visit) const
{
    for (int s = 0; s < rowCount(); ++s) {
        const QModelIndex section = index(s, 0);
        for (int r = 0; r < rowCount(section); ++r)
            visit(sectionKindAt(s), index(r, 0, section));
    }
}

bool FBVarTreeModel::isValidVarName(const QString &name, const QModelIndex &at) const
{
    static const QString forbidden = QStringLiteral("!@#$%.&*()+=");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return false;
    // Tested in upper case, so a name typed in lower case is judged by the form in which the name
    // editor stores it.
    if (!isSymbolName(name.toUpper()))
        return false;
    // The row being edited must not clash with itself. With an invalid index no row is exempt,
    // which suits a name that has no row yet.
    const QModelIndex self = at.isValid() ? at.sibling(at.row(), 0) : QModelIndex();
    bool unique = true;
    forEachVariableRow([&](int, const QModelIndex &row) {
        // Once a duplicate is found, the remaining rows are passed through without being compared.
        if (!unique || row == self)
            return;
        const QString other = cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString();
        if (other.compare(name, Qt::CaseInsensitive) == 0)
            unique = false;
    });
    return unique;
}

// Looks at the name alone: it reports a conflict if the name is malformed or used by another row.
// Neither the address nor the type plays a part.
bool FBVarTreeModel::hasAddressTypeConflict(const QStandardItem *item) const
{
    if (!item)
        return false;
    const QModelIndex at = indexFromItem(item);
    const QString name = cellDataByHeader(this, at, addressTitle, Qt::EditRole).toString().simplified();
    return !isValidVarName(name, at);
}

// Sections of kind 0, 1, 2 and 7 are limited: with 255 rows one more is allowed, with 256 none.
// Other sections, and an index outside any section, are not limited here.
bool FBVarTreeModel::canAddRow(const QModelIndex &index) const
{
    const QModelIndex section = sectionRowOf(this, index);
    if (!section.isValid())
        return true;
    const int kind = sectionKindAt(section.row());
    if (kind == 0 || kind == 1 || kind == 2 || kind == 7)
        return rowCount(section) < kMaxInterfaceRows;
    return true;
}

// Sections are added and removed only through undo commands, so without an undo stack the call
// does nothing.
void FBVarTreeModel::addSection(int kind)
{
    if (undoStack)
        undoStack->push(new FBVarTreeInsertAttriCmd(this, kind));
}

void FBVarTreeModel::removeSection(int kind)
{
    if (undoStack)
        undoStack->push(new FBVarTreeRemoveAttriCmd(this, kind));
}

// A member directly below a timer or counter counts as well, through its parent's type. Section
// parents are left out because they carry a kind and no data type.
bool FBVarTreeModel::isTimerCounterRow(const QModelIndex &index) const
{
    const QString parentText = index.parent().isValid() && !isSectionRow(index.parent())
                                   ? varTypeAt(this, index.parent()).toText()
                                   : QString();
    return isTimerCounterText(parentText) || isTimerCounterText(varTypeAt(this, index).toText());
}

// The order of the tests matters. The Nvm and initial-value columns are answered before the
// section branch and must therefore handle section rows themselves; function block rows are taken
// out before the base class sees them.
QVariant FBVarTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString title = headerText(this, index.column());
    const QVariant stored = QStandardItemModel::data(index, Qt::EditRole);
    const bool section = isSectionRow(index);

    if (role == Qt::DisplayRole && title == nvmTitle)
        return isNvmApplicable(index) ? yesNo(stored) : QString();
    // Applies only outside monitor mode. With pouType() 3, a row without members in kind 0, 1, 3
    // or 6 shows its value; with other POU types only kind 6 does.
    if (role == Qt::DisplayRole && title == initValueTitle && !monitorMode) {
        if (section)
            return QString();
        const int kind = sectionKindOf(index);
        if (kind == 2)
            return QString();
        const bool hasMembers = hasChildren(index.sibling(index.row(), 0));
        if (pouType() == 3) {
            if (hasMembers || (kind != 0 && kind != 1 && kind != 3 && kind != 6))
                return QString();
            return stored.toString();
        }
        return kind == 6 ? stored.toString() : QString();
    }
    // markedRows holds column 0 indexes, so the lookup goes through the sibling and colours the
    // whole row.
    if (role == Qt::BackgroundRole && !section && !markedRows.isEmpty()
        && markedRows.contains(QPersistentModelIndex(index.sibling(index.row(), 0))))
        return QColor(255, 248, 198);
    if (section) {
        if (role == Qt::BackgroundRole)
            return QBrush(Qt::lightGray);
        if (role == Qt::DisplayRole && index.column() == 0)
            return varKindText(stored.toInt());
        return QStandardItemModel::data(index, role);
    }
    if (role == Qt::DecorationRole && title == keyColumnTitle()) {
        const QString address = data(index, Qt::EditRole).toString();
        if (!isTopLevelRow(index) || address.isEmpty())
            return QVariant();
        const PLC_DataType type = varTypeAt(this, index);
        // Must name the base class: the override returns the type unchanged, so the comparison
        // would always succeed and the icon would never appear.
        return VarTreeModel::typeForAddress(address, type).equals(type) ? QVariant() : QVariant(addressErrorIcon);
    }
    if (role == Qt::DisplayRole && title == modifyEnableTitle)
        return isTimerCounterRow(index) ? QString() : yesNo(stored);
    if (sectionKindOf(index) == kFbSection) {
        if (role == Qt::DisplayRole && title == initValueTitle)
            return QString();
        if (title == addressTitle)
            return VarTreeModel::data(index, role);
        // The type of an instance is a block name, so it is checked against the known blocks and
        // shown in red if none matches.
        if (title == typeTitle && role == Qt::ForegroundRole)
            return QBrush(isKnownFbType(index) ? Qt::black : Qt::red, Qt::SolidPattern);
        return QStandardItemModel::data(index, role);
    }
    return VarTreeModel::data(index, role);
}

// Works through the special columns first, and each return closes the case for the tests below it.
// What no rule claims goes to the base class.
Qt::ItemFlags FBVarTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags base = QStandardItemModel::flags(index) | Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = base | Qt::ItemIsEditable;
    const Qt::ItemFlags fixed = base & ~Qt::ItemIsEditable;
    if (isSectionRow(index))
        return fixed & ~Qt::ItemIsDragEnabled;
    const QString title = headerText(this, index.column());
    const int kind = sectionKindOf(index);
    if (title == addressTitle && isTopLevelRow(index)) {
        const QVariant icon = data(index, Qt::DecorationRole);
        // The name cell can be dragged only while it has a decoration icon.
        const bool draggable = icon.isValid() && !icon.isNull();
        return draggable ? (editable | Qt::ItemIsDragEnabled) : (editable & ~Qt::ItemIsDragEnabled);
    }
    // The address can be typed only for variables in the section of kind 3.
    if (title == keyColumnTitle() && !monitorMode && isTopLevelRow(index))
        return kind == 3 ? editable : fixed;
    // In monitor mode, only the display format, the initial value and the modify flag get past
    // this point.
    if (monitorMode && title != showFormatTitle && title != initValueTitle && title != modifyEnableTitle)
        return fixed;
    if (title == modifyEnableTitle || title == initValueTitle) {
        if (isTimerCounterRow(index))
            return fixed;
        if (title == modifyEnableTitle)
            return editable;
        if (kind == kFbSection || hasChildren(index.sibling(index.row(), 0)))
            return fixed;
        // While monitoring, this column holds the value to be written, so it opens only for rows
        // whose modify flag is set, the same flag collectModifiedVariables checks.
        if (monitorMode)
            return cellDataByHeader(this, index, modifyEnableTitle, Qt::EditRole).toInt() != 0 ? editable : fixed;
        // Kind 2 never takes an initial value. A variable of kind 1, for example, can be edited
        // with pouType() 3 and is fixed with any other.
        const bool allowed = kind != 2 && (pouType() == 3 ? kind != 4 : kind == 6);
        return allowed ? editable : fixed;
    }
    if (kind == kFbSection)
        return (title == typeTitle) ? editable : fixed;
    if (title == nvmTitle)
        return isNvmApplicable(index) ? editable : fixed;
    return VarTreeModel::flags(index);
}

bool FBVarTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The depth counter lets nested setData calls share a single rebuild, done when the outermost
    // one returns. Roles other than EditRole store nothing and return false.
    ++m_setDataDepth;
    bool result = false;
    if (index.isValid() && role == Qt::EditRole) {
        const QModelIndex fb = fbSectionIndex();
        // Instance rows hold plain text, so they skip the base class's handling of typed
        // variables.
        if (fb.isValid() && index.parent() == fb)
            result = QStandardItemModel::setData(index, value, role) || true;
        else
            result = VarTreeModel::setData(index, value, role);
    }
    if (--m_setDataDepth == 0)
        rebuildVariables();
    return result;
}

// ---- XML

void FBVarTreeModel::writeXml(QDomDocument &document, QDomNode &node, const QString &)
{
    // Empty sections are written too, so that their presence survives a reload. The "var"
    // attribute carries the kind that readXml uses to find or create the section.
    for (int s = 0; s < rowCount(); ++s) {
        const int kind = sectionKindAt(s);
        const QModelIndex section = index(s, 0);
        QDomElement attri = document.createElement(QStringLiteral("attri"));
        attri.setAttribute(QStringLiteral("var"), kind);
        for (int r = 0; r < rowCount(section); ++r) {
            const QModelIndex row = index(r, 0, section);
            if (kind == kFbSection) {
                QDomElement fb = document.createElement(QStringLiteral("FB"));
                fb.setAttribute(QStringLiteral("name"), cellDataByHeader(this, row, addressTitle, Qt::EditRole).toString());
                fb.setAttribute(QStringLiteral("fun"), cellDataByHeader(this, row, typeTitle, Qt::EditRole).toString());
                fb.setAttribute(QStringLiteral("note"),
                                cellDataByHeader(this, row, descriptionTitle, Qt::EditRole).toString());
                attri.appendChild(fb);
            } else {
                writeNestedRowXml(this, document, attri, row, row, true);
            }
        }
        node.appendChild(attri);
    }
}

void FBVarTreeModel::writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                                 const QModelIndex &top)
{
    VarTreeModel::writeRowXml(document, rowElement, row, top);
    auto valueElement = [&](const QString &tag, const QString &value) {
        QDomElement element = document.createElement(tag);
        element.setAttribute(QStringLiteral("value"), value);
        rowElement.appendChild(element);
    };
    // The reader takes a number: a flag stored as bool would come back as "true" and read as 0.
    valueElement(QStringLiteral("NvmColumnId"),
                 QString::number(cellDataByHeader(this, row, nvmTitle, Qt::EditRole).toInt()));
    valueElement(QStringLiteral("Fb_AddressColumnId"),
                 cellDataByHeader(this, row, fbAddressTitle, Qt::EditRole).toString());
}

// Mirrors writeRowXml. A missing NvmColumnId reads as 0 and a missing address as an empty string,
// so rows saved without these elements still load.
QList<QStandardItem *> FBVarTreeModel::readRowXml(const QDomNode &rowNode, const PLC_DataType &type)
{
    QList<QStandardItem *> items = VarTreeModel::readRowXml(rowNode, type);
    const QDomElement row = rowNode.toElement();
    auto *nvm = new VarStandardItem(nvmTitle);
    const QDomElement nvmElement = row.firstChildElement(QStringLiteral("NvmColumnId"));
    nvm->setData(nvmElement.isNull() ? 0 : nvmElement.attribute(QStringLiteral("value")).toInt(), Qt::EditRole);
    auto *address = new VarStandardItem(fbAddressTitle);
    address->setData(row.firstChildElement(QStringLiteral("Fb_AddressColumnId")).attribute(QStringLiteral("value")),
                     Qt::EditRole);
    // The base's own key item carries the same title; the first one made wins.
    bool haveAddress = false;
    // The cast is unchecked, so every item the base class returns must be a VarStandardItem.
    for (QStandardItem *item : qAsConst(items))
        if (item && static_cast<VarStandardItem *>(item)->columnTitle == fbAddressTitle)
            haveAddress = true;
    items << nvm;
    // The list takes over the items put into it; a spare address item belongs to nobody and has to
    // be deleted here.
    if (haveAddress)
        delete address;
    else
        items << address;
    return items;
}

// Replaces the whole content. The sections are emptied even for a null node, which therefore
// leaves an empty interface.
void FBVarTreeModel::readXml(const QDomNode &node, const QString &)
{
    for (int s = 0; s < rowCount(); ++s)
        if (QStandardItem *section = item(s, 0))
            section->setRowCount(0);
    if (node.isNull())
        return;
    // With signals blocked, the row handlers do not run while the tree is being filled;
    // announceReset and the final rebuild make up for that.
    const bool blocked = blockSignals(true);
    QList<FbInstanceEntry> entries;
    for (QDomElement attri = node.firstChildElement(QStringLiteral("attri")); !attri.isNull();
         attri = attri.nextSiblingElement(QStringLiteral("attri"))) {
        // A kind without a section gets a new one at the end, and an element lacking the attribute
        // is filed under 255.
        const int kind = attri.attribute(QStringLiteral("var"), QStringLiteral("255")).toInt();
        int sectionRow = sectionRowNumber(kind);
        if (sectionRow < 0) {
            appendRow(makeSectionItem(kind));
            sectionRow = rowCount() - 1;
        }
        QStandardItem *section = item(sectionRow, 0);
        if (kind != kFbSection) {
            for (QDomNode child = attri.firstChild(); !child.isNull(); child = child.nextSibling()) {
                QList<QStandardItem *> items = readRowTree(this, child, PLC_DataType::invalid());
                if (!items.isEmpty())
                    section->appendRow(items);
            }
        } else {
            for (QDomElement fb = attri.firstChildElement(QStringLiteral("FB")); !fb.isNull();
                 fb = fb.nextSiblingElement(QStringLiteral("FB")))
                entries.append({fb.attribute(QStringLiteral("note")), fb.attribute(QStringLiteral("fun")),
                                fb.attribute(QStringLiteral("name"))});
        }
    }
    // Instances are added after all elements are read; by then a section of kind 8 exists if the
    // document contained one.
    loadFbInstances(entries);
    blockSignals(blocked);
    announceReset();
    suppressUndo = true;
    if (rowCount() > 0) {
        const QModelIndex last = index(rowCount() - 1, 0);
        const QModelIndex end = rowCount(last) > 0 ? index(rowCount(last) - 1, columnCount() - 1, last)
                                                    : index(rowCount() - 1, columnCount() - 1);
        emit dataChanged(index(0, 0), end, {});
    }
    suppressUndo = false;
    // Needed because the variable rows were added while the handlers were silent.
    rebuildVariables();
    if (auto *tree = qobject_cast<VarTreeView *>(view))
        tree->fitColumns();
}
