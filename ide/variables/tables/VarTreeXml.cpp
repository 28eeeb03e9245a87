/*
 * Turns variable table rows into XML and builds them again from XML, for whole tables and for rows
 * pasted from the clipboard. A top-level row is written with its data type, while its nested
 * member rows carry just a name path leading to theirs. Reading resolves each path against the
 * nearest enclosing row that supplies a valid type, then arranges the cells in the model's column
 * order. In both directions members hang under the cell of the address column. The tag names are
 * spelled out separately in writeRowXml and readRowXml, so both must change together.
 */
#include "VarTreeModel.h"

#include "TypeStandardItem.h"
#include "VarTreeOps.h"

#include <foundation/xml/DomReader.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include "VarTreeView.h"

namespace {

// The new element belongs to the document but has no place in its tree until the caller appends
// it.
QDomElement valueElement(QDomDocument &document, const QString &tag, const QString &value)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("value"), value);
    return element;
}

} // namespace

// Bytes are written as decimal numbers, so 1, 0 and 255 become "1,0,255"; no bytes give an empty
// string, which parseValueBytesText accepts as an empty value.
QString valueBytesText(const ValueBytes &bytes)
{
    QStringList parts;
    for (unsigned char byte : bytes)
        parts << QString::number(byte);
    return parts.join(',');
}

// Reads the text made by valueBytesText. Blanks around a number and empty parts are tolerated, so
// "1, ,2" fails on its blank middle part while "1,,2" gives two bytes. The error pointer may be
// null and is written on failure only.
bool parseValueBytesText(const QString &text, ValueBytes &bytes, QString *error)
{
    bytes.clear();
    for (const QString &part : text.split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const uint number = part.trimmed().toUInt(&ok);
        // The range test must come before the cast below, which would otherwise turn 256 into 0
        // without notice.
        if (!ok || number > 255) {
            if (error)
                *error = VarTreeModel::tr("The value byte \"%1\" is not a number from 0 to 255.").arg(part.trimmed());
            // Bytes parsed before the bad part are dropped, so a caller never gets half a value.
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<unsigned char>(number));
    }
    return true;
}

// Collects the names from below the top row down to the given row, outermost first, by climbing
// the parents and prepending. The top row's own name is left out, so a row that is its own top
// gives an empty list.
QStringList namePath(const VarTreeModel *model, const QModelIndex &row, const QModelIndex &top)
{
    QStringList names;
    const QModelIndex topFirst = top.sibling(top.row(), 0);
    for (QModelIndex current = row.sibling(row.row(), 0); current.isValid() && current != topFirst;
         current = current.parent())
        names.prepend(cellDataByHeader(model, current, model->nameColumnTitle(), Qt::EditRole).toString());
    return names;
}

// Writes the cells of one row, skipping columns the model does not have; nested rows and the data
// type are added by the callers. The top row is needed for the type path alone.
void VarTreeModel::writeRowXml(QDomDocument &document, QDomElement &rowElement, const QModelIndex &row,
                               const QModelIndex &top)
{
    auto stored = [&](const QString &title) { return cellDataByHeader(this, row, title, Qt::EditRole); };
    if (findHeaderColumn(this, keyColumnTitle()) >= 0) {
        QDomElement element = valueElement(document, QStringLiteral("AddressColumnId"), stored(keyColumnTitle()).toString());
        // The offset pair lives under its own role on the key cell, and its attributes are left
        // out when no pair is set, which readRowXml detects by the first attribute.
        const QVariant offset = cellDataByHeader(this, row, keyColumnTitle(), MemberOffsetRole);
        if (offset.isValid() && offset.canConvert<MemberOffset>()) {
            const MemberOffset pair = offset.value<MemberOffset>();
            element.setAttribute(QStringLiteral("value_offset0"), QString::number(pair.first));
            element.setAttribute(QStringLiteral("value_offset1"), QString::number(pair.second));
        }
        rowElement.appendChild(element);
    }
    if (findHeaderColumn(this, nameColumnTitle()) >= 0)
        rowElement.appendChild(
            valueElement(document, QStringLiteral("LabelColumnCommentID"), stored(nameColumnTitle()).toString()));
    if (findHeaderColumn(this, typeTitle) >= 0) {
        QDomElement element = document.createElement(QStringLiteral("TypeColumnId"));
        // Only the way to the type is stored: member b inside member a gives "a->b", and a
        // top-level row gives an empty path, which is read back as the row's own type.
        element.setAttribute(QStringLiteral("path"), namePath(this, row, top).join(QStringLiteral("->")));
        rowElement.appendChild(element);
    }
    if (findHeaderColumn(this, initValueTitle) >= 0)
        rowElement.appendChild(
            valueElement(document, QStringLiteral("InitValueColumnId"), stored(initValueTitle).toString()));
    if (findHeaderColumn(this, valueTitle) >= 0) {
        const QVariant value = stored(valueTitle);
        // A cell without value bytes still gets its element with empty text, so it is read back as
        // an empty byte list rather than as an unset cell.
        rowElement.appendChild(valueElement(document, QStringLiteral("ValueColumnId"),
                                            value.canConvert<ValueBytes>() ? valueBytesText(value.value<ValueBytes>())
                                                                           : QString()));
    }
    if (findHeaderColumn(this, showFormatTitle) >= 0) {
        const QVariant format = stored(showFormatTitle);
        if (format.isValid())
            rowElement.appendChild(valueElement(document, QStringLiteral("ValueColumnShowFromatID"),
                                                QString::number(format.toInt())));
    }
    if (findHeaderColumn(this, descriptionTitle) >= 0)
        rowElement.appendChild(
            valueElement(document, QStringLiteral("ValueColumnCommentID"), stored(descriptionTitle).toString()));
}

// Writes a row and, by recursion, everything below it. Pass withType when the row has to be
// readable by itself; the recursion passes false because members find their type through the path
// from the unchanged top row.
void writeNestedRowXml(VarTreeModel *model, QDomDocument &document, QDomNode &parent, const QModelIndex &row,
                       const QModelIndex &top, bool withType)
{
    if (!row.isValid())
        return;
    QDomElement element = document.createElement(QStringLiteral("row"));
    model->writeRowXml(document, element, row, top);
    if (withType)
        PLC_DataType::writeXml(document, element, varTypeAt(model, row));
    // Child rows belong to the address cell, not to the first cell of the row as such, so both the
    // count and the indexes are taken from it. Without that column the row is written without
    // members.
    const QModelIndex carrier = cellIndexByHeader(model, row, model->addressTitle);
    for (int r = 0; carrier.isValid() && r < model->rowCount(carrier); ++r)
        writeNestedRowXml(model, document, element, model->index(r, 0, carrier), top, false);
    parent.appendChild(element);
}

void VarTreeModel::writeXml(QDomDocument &document, QDomNode &parent, const QString &tag)
{
    QDomElement list = document.createElement(tag);
    for (int r = 0; r < rowCount(); ++r) {
        const QModelIndex row = index(r, 0);
        if (!row.isValid())
            continue;
        QDomElement element = document.createElement(QStringLiteral("row"));
        // The row is passed as its own top, which makes its type path empty and starts its
        // members' paths directly below it.
        writeRowXml(document, element, row, row);
        PLC_DataType::writeXml(document, element, varTypeAt(this, row));
        const QModelIndex carrier = cellIndexByHeader(this, row, addressTitle);
        for (int c = 0; carrier.isValid() && c < rowCount(carrier); ++c)
            writeNestedRowXml(this, document, element, index(c, 0, carrier), row, false);
        list.appendChild(element);
    }
    parent.appendChild(list);
}

// Builds one cell per known column in a fixed order, whether or not the model shows that column;
// readRowTree sorts them out by title. The cells have no owner yet, so the caller must place or
// delete them. A missing element yields an empty text for key, name and comment, but leaves the
// other cells unset.
QList<QStandardItem *> VarTreeModel::readRowXml(const QDomNode &rowNode, const PLC_DataType &type)
{
    const QDomElement row = rowNode.toElement();
    QList<QStandardItem *> items;
    auto child = [&row](const char *tag) { return row.firstChildElement(QLatin1String(tag)); };

    const QDomElement address = child("AddressColumnId");
    auto *key = new VarStandardItem(keyColumnTitle());
    key->setData(address.attribute(QStringLiteral("value")), Qt::EditRole);
    if (address.hasAttribute(QStringLiteral("value_offset0")))
        key->setData(QVariant::fromValue(MemberOffset(address.attribute(QStringLiteral("value_offset0")).toInt(),
                                                      address.attribute(QStringLiteral("value_offset1")).toInt())),
                     MemberOffsetRole);
    items << key;

    auto *name = new VarStandardItem(nameColumnTitle());
    name->setData(child("LabelColumnCommentID").attribute(QStringLiteral("value")), Qt::EditRole);
    items << name;

    auto *typeItem = new TypeStandardItem(typeTitle);
    const QDomElement typeElement = child("TypeColumnId");
    if (!typeElement.isNull()) {
        const QStringList path = typeElement.attribute(QStringLiteral("path")).split(QStringLiteral("->"), Qt::SkipEmptyParts);
        // The path is resolved from the type handed down by readRowTree, so "a->b" selects the
        // type of b within a; an empty path takes that type itself.
        typeItem->setData(QVariant::fromValue(path.isEmpty() ? type : PLC_DataType::selectByMemberPath(path, type)),
                          Qt::EditRole);
    }
    items << typeItem;

    auto *init = new VarStandardItem(initValueTitle);
    const QDomElement initElement = child("InitValueColumnId");
    if (!initElement.isNull())
        init->setData(initElement.attribute(QStringLiteral("value")), Qt::EditRole);
    items << init;

    auto *value = new VarStandardItem(valueTitle);
    const QDomElement valueElement = child("ValueColumnId");
    if (!valueElement.isNull()) {
        ValueBytes bytes;
        QString error;
        // Bad bytes cost the row only its value: the cell stays unset, the message is kept in
        // readErrors and the rest of the row is still read.
        if (parseValueBytesText(valueElement.attribute(QStringLiteral("value")), bytes, &error))
            value->setData(QVariant::fromValue(bytes), Qt::EditRole);
        else
            readErrors << error;
    }
    items << value;

    auto *format = new VarStandardItem(showFormatTitle);
    const QDomElement formatElement = child("ValueColumnShowFromatID");
    if (!formatElement.isNull())
        format->setData(formatElement.attribute(QStringLiteral("value")).toUInt(), Qt::EditRole);
    items << format;

    auto *comment = new VarStandardItem(descriptionTitle);
    comment->setData(child("ValueColumnCommentID").attribute(QStringLiteral("value")), Qt::EditRole);
    items << comment;
    return items;
}

// Returns a full row of cells with its members already attached, owned by the caller, or an empty
// list when the node is not a row element.
QList<QStandardItem *> readRowTree(VarTreeModel *model, const QDomNode &rowNode, PLC_DataType type)
{
    const QDomElement row = rowNode.toElement();
    if (row.isNull() || row.tagName() != QLatin1String("row"))
        return {};
    const QDomElement typeElement = row.firstChildElement(QStringLiteral("DataType"));
    if (!typeElement.isNull()) {
        const PLC_DataType own(row);
        // A valid type of its own replaces the inherited one for this row and everything below;
        // otherwise the enclosing row's type stays in force, as members' paths require.
        if (own.isValid())
            type = own;
    }
    QList<QStandardItem *> remaining = model->readRowXml(row, type);
    QList<QStandardItem *> arranged;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = headerText(model, c);
        QStandardItem *found = nullptr;
        for (int i = 0; i < remaining.size(); ++i) {
            // The cast is unchecked, so every cell from readRowXml has to be a VarStandardItem or
            // derive from it.
            if (static_cast<VarStandardItem *>(remaining[i])->columnTitle == title) {
                found = remaining.takeAt(i);
                break;
            }
        }
        // A column with no matching cell gets a blank one, which keeps the row as wide as the
        // model and later cells under their own headers.
        arranged << (found ? found : new VarStandardItem(title));
    }
    // Cells whose column this model lacks were never placed, so nothing else would free them.
    qDeleteAll(remaining);
    const int carrierColumn = findHeaderColumn(model, model->addressTitle);
    QStandardItem *carrier = carrierColumn >= 0 ? arranged.value(carrierColumn) : nullptr;
    for (QDomElement child = row.firstChildElement(QStringLiteral("row")); !child.isNull();
         child = child.nextSiblingElement(QStringLiteral("row"))) {
        QList<QStandardItem *> member = readRowTree(model, child, type);
        if (member.isEmpty())
            continue;
        // Appending hands the member cells to the carrier; with no address column they have no
        // place to go and are deleted.
        if (carrier)
            carrier->appendRow(member);
        else
            qDeleteAll(member);
    }
    return arranged;
}

// Replaces the table's rows with those of the first element named tag below the node, or of the
// node itself if it bears that name. When neither is found it returns before clearing, leaving the
// rows and readErrors as they were.
void VarTreeModel::readXml(const QDomNode &node, const QString &tag)
{
    if (node.isNull())
        return;
    const QDomNodeList lists = node.toElement().elementsByTagName(tag);
    QDomElement list = lists.isEmpty() ? QDomElement() : lists.at(0).toElement();
    if (list.isNull() && node.toElement().tagName() == tag)
        list = node.toElement();
    if (list.isNull())
        return;
    readErrors.clear();
    // The old rows go before signals are blocked, so their removal is not hidden by the block
    // below.
    setRowCount(0);
    const bool blocked = blockSignals(true);
    for (QDomNode child = list.firstChild(); !child.isNull(); child = child.nextSibling()) {
        QList<QStandardItem *> items = readRowTree(this, child, PLC_DataType::invalid());
        if (!items.isEmpty())
            appendRow(items);
    }
    blockSignals(blocked);
    // The view was not told of the new rows while signals were blocked.
    announceReset();
    // An empty table has no last cell to name, hence the check; the empty role list means that all
    // roles may have changed.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {});
    if (auto *tree = qobject_cast<VarTreeView *>(view))
        tree->fitColumns();
}

// Inserts the clipboard's rows from the given position under parent. Nothing happens if the format
// is absent or its content cannot be loaded. Each row has to bring its own type, since an invalid
// one is handed in as the start. Byte errors are added to readErrors without clearing it first.
void pasteRowsFromClipboard(VarTreeModel *model, int row, const QString &format, const QModelIndex &parent)
{
    const QMimeData *mime = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!mime || !mime->hasFormat(format))
        return;
    QDomDocument document;
    if (!setBoundedDomContent(document, mime->data(format)))
        return;
    int position = row;
    for (QDomElement element = document.documentElement().firstChildElement(QStringLiteral("row")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("row"))) {
        QList<QStandardItem *> items = readRowTree(model, element, PLC_DataType::invalid());
        if (items.isEmpty())
            continue;
        insertModelRow(model, position, items, parent);
        // Advancing after each insertion keeps the clipboard order: three rows pasted at 4 are
        // inserted at 4, 5 and 6.
        ++position;
    }
}
