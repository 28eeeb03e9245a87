#include "VarTreeModel.h"

#include "TypeStandardItem.h"
#include "VarTreeOps.h"

#include <app/WidgetHelpers.h>
#include <plcmodel/MemberLayout.h>
#include <plcmodel/OperandSyntax.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeText.h>
#include <plcmodel/ValueLiteral.h>
#include <plcmodel/ValueText.h>

#include <QBrush>
#include <QRegularExpression>
#include <QTreeView>

namespace K = PLC_TypeKind;

QByteArray toByteArray(const ValueBytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

ValueBytes toValueBytes(const QByteArray &bytes)
{
    return ValueBytes(bytes.begin(), bytes.end());
}

namespace {

bool isTimerCounterText(const QString &text)
{
    return text == QLatin1String("T_32Bit") || text == QLatin1String("C_32Bit");
}

QString titleOf(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

} // namespace

VarTreeModel::VarTreeModel(QTreeView *treeView, PLC_Project *plcProject, ProjectMag *projectOwner, QObject *parent)
    : QStandardItemModel(parent),
      addressTitle(tr("Address")),
      nameTitle(tr("Name")),
      typeTitle(tr("Type")),
      initValueTitle(tr("Init Value")),
      valueTitle(tr("Value")),
      showFormatTitle(tr("Show Format")),
      descriptionTitle(tr("Discription")),
      nvmTitle(tr("Nvm")),
      modifyEnableTitle(tr("Modify Enable")),
      addressErrorIcon(resourceIcon(QStringLiteral(":/ambrel/images/icon16X16/addrError.png"))),
      variableIcon(resourceIcon(QStringLiteral(":/ambrel/images/IOVar.png"))),
      plc(plcProject),
      owner(projectOwner),
      view(treeView)
{
    registerVarTreeMetaTypes();
}

VarTreeModel::~VarTreeModel() = default;

void VarTreeModel::setUndoStack(QUndoStack *stack)
{
    keyColumns << addressTitle << nameTitle << typeTitle << valueTitle;
    extraColumns << initValueTitle << showFormatTitle << descriptionTitle;
    undoStack = stack;
}

void VarTreeModel::setColumnTitles(const QStringList &titles)
{
    setColumnCount(titles.size());
    setHorizontalHeaderLabels(titles);
}

QString VarTreeModel::keyColumnTitle() const
{
    return addressTitle;
}

QString VarTreeModel::nameColumnTitle() const
{
    return nameTitle;
}

bool VarTreeModel::isTopLevelRow(const QModelIndex &index) const
{
    return index.isValid() && !index.sibling(index.row(), 0).parent().isValid();
}

bool VarTreeModel::isSectionRow(const QModelIndex &) const
{
    return false;
}

void VarTreeModel::renameColumnTitle(const QString &oldTitleRef, const QString &newTitle)
{
    // Callers pass the title fields themselves, which the loop below overwrites.
    const QString oldTitle = oldTitleRef;
    if (oldTitle.isEmpty() || oldTitle == newTitle)
        return;
    for (QString *field : {&addressTitle, &nameTitle, &typeTitle, &initValueTitle, &valueTitle, &showFormatTitle,
                           &descriptionTitle, &nvmTitle, &modifyEnableTitle})
        if (*field == oldTitle)
            *field = newTitle;
    keyColumns.replaceInStrings(QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(oldTitle))),
                                newTitle);
    extraColumns.replaceInStrings(
        QRegularExpression(QStringLiteral("^%1$").arg(QRegularExpression::escape(oldTitle))), newTitle);
    if (columnCount() > 0) {
        QStringList labels;
        for (int c = 0; c < columnCount(); ++c) {
            const QString text = titleOf(this, c);
            labels << (text == oldTitle ? newTitle : text);
        }
        if (!labels.isEmpty())
            setHorizontalHeaderLabels(labels);
    }
}

QString VarTreeModel::defaultInitialText(const PLC_DataType &type) const
{
    return defaultValueText(type);
}

QVector<QStandardItem *> VarTreeModel::makeExtraItems(const PLC_DataType &type, const QVector<QVariant> &values)
{
    QVector<QStandardItem *> items;
    const qint32 kind = type.kind();
    for (int i = 0; i < extraColumns.size(); ++i) {
        const QString &title = extraColumns[i];
        const QVariant v = values.value(i);
        if (title != showFormatTitle && title != descriptionTitle && title != initValueTitle) {
            items << nullptr;
            continue;
        }
        auto *item = new VarStandardItem(title);
        if (title == showFormatTitle) {
            if (kind == K::Array || kind == K::Struct || kind == K::Enum) {
                item->setData(QVariant(), Qt::EditRole);
            } else if (v.isValid() && !v.isNull()) {
                item->setData(v.toInt(), Qt::EditRole);
            } else {
                const QList<qint32> formats = displayFormatsForKind(kind);
                item->setData(formats.isEmpty() ? 100 : formats.first(), Qt::EditRole);
            }
        } else if (title == descriptionTitle) {
            QVariant comment = v;
            if (!type.comment().isEmpty() && (!v.isValid() || v.toString().isEmpty()))
                comment = type.comment();
            item->setData(comment, Qt::EditRole);
        } else {
            item->setData(v.isValid() ? v : QVariant(defaultInitialText(type)), Qt::EditRole);
        }
        items << item;
    }
    return items;
}

int nodeCount(const PLC_DataType &type)
{
    if (type.kind() == K::Enum)
        return 1;
    int count = 1;
    for (const auto &member : namedMembers(type))
        count += nodeCount(member.second);
    return count;
}

namespace {

struct BuildContext
{
    VarTreeModel *model;
    QByteArray valueBytes;
    bool hasValue;
    PLC_DataType topType;
    const QVector<QVector<QVariant>> *extra;
    int next = 0; // next entry of the extra values
};

QList<QStandardItem *> arrangeByHeader(VarTreeModel *model, QList<QStandardItem *> items)
{
    QList<QStandardItem *> row;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString title = titleOf(model, c);
        QStandardItem *found = nullptr;
        for (int i = 0; i < items.size(); ++i) {
            auto *item = static_cast<VarStandardItem *>(items[i]);
            if (item && item->columnTitle == title) {
                found = item;
                items.removeAt(i);
                break;
            }
        }
        row << found;
    }
    qDeleteAll(items);
    return row;
}

QList<QStandardItem *> buildNode(BuildContext &ctx, const QString &name, const QString &address,
                                 const PLC_DataType &type, const QStringList &path, int byteOffset,
                                 const PLC_DataType &parentType)
{
    VarTreeModel *model = ctx.model;
    QList<QStandardItem *> items;
    for (const QString &title : qAsConst(model->keyColumns)) {
        if (title == model->typeTitle) {
            auto *item = new TypeStandardItem(title);
            item->setData(QVariant::fromValue(type), Qt::EditRole);
            items << item;
            continue;
        }
        auto *item = new VarStandardItem(title);
        if (title == model->keyColumnTitle()) {
            item->setData(address, Qt::EditRole);
        } else if (title == model->nameColumnTitle()) {
            item->setData(name, Qt::EditRole);
        } else if (title == model->valueTitle) {
            if (ctx.hasValue) {
                if (type.kind() == K::Array || type.kind() == K::Struct)
                    item->setData(QVariant::fromValue(ValueBytes()), Qt::EditRole);
                else if (path.isEmpty())
                    item->setData(QVariant::fromValue(toValueBytes(ctx.valueBytes)), Qt::EditRole);
                else
                    item->setData(QVariant::fromValue(toValueBytes(subValue(ctx.valueBytes, ctx.topType, path).bytes)),
                                  Qt::EditRole);
            }
        } else {
            item->setData(QString(), Qt::EditRole);
        }
        items << item;
    }
    const QVector<QVariant> ownExtra = ctx.extra ? ctx.extra->value(ctx.next) : QVector<QVariant>();
    ++ctx.next;
    for (QStandardItem *item : model->makeExtraItems(type, ownExtra))
        if (item)
            items << item;
    QList<QStandardItem *> row = arrangeByHeader(model, items);

    int baseOffset = byteOffset;
    if (model->showMemberOffsets && parentType.isValid()) {
        const QPair<int, int> offset = memberByteBitOffset(byteOffset, parentType, {name});
        for (QStandardItem *item : qAsConst(row)) {
            if (item && static_cast<VarStandardItem *>(item)->columnTitle == model->keyColumnTitle())
                item->setData(QVariant::fromValue(MemberOffset(offset.first, offset.second)), MemberOffsetRole);
        }
        baseOffset = offset.first;
    }
    if (type.kind() != K::Enum) {
        const int carrier = findHeaderColumn(model, model->addressTitle);
        QStandardItem *parentItem = carrier >= 0 ? row.value(carrier) : nullptr;
        for (const auto &member : namedMembers(type)) {
            QList<QStandardItem *> child =
                buildNode(ctx, member.first, QString(), member.second, path + QStringList{member.first}, baseOffset, type);
            if (parentItem)
                parentItem->appendRow(child);
            else
                qDeleteAll(child);
        }
    }
    return row;
}

} // namespace

QList<QStandardItem *> buildRowTree(VarTreeModel *model, const QString &name, const QString &address,
                                    const PLC_DataType &type, const QByteArray &valueBytes,
                                    const QVector<QVector<QVariant>> &extraValues, int byteOffset,
                                    const PLC_DataType &parentType)
{
    BuildContext ctx{model, valueBytes, !valueBytes.isEmpty(), type, &extraValues};
    return buildNode(ctx, name, address, type, {}, byteOffset, parentType);
}

QList<QStandardItem *> newRowItems(VarTreeModel *model, const PLC_DataType &type)
{
    const QVector<QVector<QVariant>> extra(nodeCount(type), QVector<QVariant>(model->extraColumns.size()));
    return buildRowTree(model, QString(), QString(), type, QByteArray(), extra, 0, PLC_DataType::invalid());
}

void fillFromVariables(VarTreeModel *model, const QList<PLC_VAR_PTR> &variables,
                       QVector<QVector<QVector<QVariant>>> extraValues)
{
    model->editingEnabled = false;
    if (extraValues.isEmpty())
        extraValues.resize(variables.size());
    for (int i = 0; i < variables.size() && i < extraValues.size(); ++i) {
        auto &entry = extraValues[i];
        if (entry.isEmpty())
            entry.resize(nodeCount(variables[i]->dataType()));
        for (auto &node : entry)
            if (node.isEmpty())
                node.resize(model->extraColumns.size());
    }
    for (int i = 0; i < variables.size(); ++i) {
        const PLC_VAR_PTR &var = variables[i];
        model->appendRow(buildRowTree(model, var->name(), var->address(), var->dataType(), var->valueBytes(),
                                      extraValues.value(i), 0, PLC_DataType::invalid()));
    }
    model->editingEnabled = true;
}

int showFormatAt(const VarTreeModel *model, qint32 kind, const QModelIndex &index)
{
    const QVariant stored = cellDataByHeader(model, index, model->showFormatTitle, Qt::EditRole);
    if (stored.isValid())
        return stored.toInt();
    const QList<qint32> formats = displayFormatsForKind(kind);
    return formats.isEmpty() ? 0 : formats.first();
}

QString VarTreeModel::memberAddressText(const QModelIndex &index) const
{
    const QVariant offsetValue = QStandardItemModel::data(index, MemberOffsetRole);
    if (!offsetValue.canConvert<MemberOffset>())
        return QString();
    QModelIndex top = index.parent();
    while (top.isValid() && !isTopLevelRow(top))
        top = top.parent();
    if (!top.isValid())
        return QString();
    const QString topText = cellDataByHeader(this, top, keyColumnTitle(), Qt::EditRole).toString();
    static const QRegularExpression pattern(QStringLiteral("^([A-Z]+)(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(topText);
    if (!match.hasMatch())
        return QString();
    const QString area = match.captured(1).toUpper();
    const bool octal = area == QLatin1String("X") || area == QLatin1String("Y");
    bool ok = false;
    const qint64 n = match.captured(2).toLongLong(&ok, octal ? 8 : 10);
    if (!ok)
        return QString();
    const MemberOffset offset = offsetValue.value<MemberOffset>();
    const qint64 bits = qint64(offset.first) * 8 + offset.second;
    static const QStringList wordAreas{QStringLiteral("D"), QStringLiteral("SD"), QStringLiteral("W"),
                                       QStringLiteral("SW"), QStringLiteral("R"), QStringLiteral("ZR")};
    if (wordAreas.contains(area)) {
        const qint64 word = bits / 16;
        const qint64 rest = bits % 16;
        QString text = QStringLiteral("%1%2").arg(area).arg(n + word);
        if (rest > 0 || varTypeAt(this, index).kind() == K::Bool)
            text += QStringLiteral(".%1").arg(rest);
        return text;
    }
    if (area == QLatin1String("M") || area == QLatin1String("SM") || area == QLatin1String("S"))
        return QStringLiteral("%1%2").arg(area).arg(n + bits);
    if (octal)
        return area + QString::number(n + bits, 8);
    return QStringLiteral("%1%2").arg(area).arg(n + offset.first);
}

QVariant VarTreeModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const QString title = titleOf(this, index.column());
    const QVariant stored = QStandardItemModel::data(index, Qt::EditRole);

    if (role == Qt::BackgroundRole) {
        if (!isSectionRow(index) && !markedRows.isEmpty()
            && markedRows.contains(QPersistentModelIndex(index.sibling(index.row(), 0))))
            return QColor(255, 248, 198);
        return QStandardItemModel::data(index, role);
    }

    if (role == Qt::DisplayRole) {
        if (title == nvmTitle) {
            if (!isTopLevelRow(index))
                return QString();
            return (stored.isNull() || !stored.isValid() || stored.toBool()) ? tr("Yes") : tr("No");
        }
        const PLC_DataType type = varTypeAt(this, index);
        if (title == initValueTitle) {
            const QString parentText = index.parent().isValid() ? varTypeAt(this, index.parent()).toText() : QString();
            if (isTimerCounterText(parentText) || isTimerCounterText(type.toText()) || type.kind() == K::Pointer
                || type.kind() == K::Reference)
                return QString();
        }
        if (title == keyColumnTitle() && index.parent().isValid()
            && QStandardItemModel::data(index, MemberOffsetRole).canConvert<MemberOffset>()) {
            const QString member = memberAddressText(index);
            if (!member.isEmpty())
                return QStringLiteral("%1 (%2)").arg(stored.toString(), member);
        }
        if (title == typeTitle)
            return type.toText();
        if (title == valueTitle && stored.isValid()) {
            if (type.kind() == K::Array || type.kind() == K::Struct)
                return QString();
            return formatValueBytes(toByteArray(stored.value<ValueBytes>()), type, showFormatAt(this, type.kind(), index));
        }
        if (title == showFormatTitle && stored.isValid()) {
            const QStringList names = displayFormatNames();
            const int code = showFormatAt(this, type.kind(), index);
            return code >= 0 && code < names.size() ? names[code] : QString();
        }
        return QStandardItemModel::data(index, role);
    }

    if (role == Qt::DecorationRole) {
        if (title != addressTitle)
            return QStandardItemModel::data(index, role);
        if (isTopLevelRow(index) && !data(index, Qt::EditRole).toString().isEmpty())
            return hasAddressTypeConflict(itemFromIndex(index)) ? addressErrorIcon : variableIcon;
        return QIcon();
    }

    if (role == Qt::ForegroundRole) {
        if (title == initValueTitle || title == valueTitle) {
            const PLC_DataType type = varTypeAt(this, index);
            const QString text = stored.toString();
            if (type.kind() == K::Enum && !text.isEmpty() && !type.isEnumLiteral(text))
                return QBrush(Qt::red, Qt::SolidPattern);
        }
        if (title == typeTitle) {
            const QVariant own = QStandardItemModel::data(index, Qt::ForegroundRole);
            if (own.isValid())
                return own;
        }
        return QColor(Qt::black);
    }
    return QStandardItemModel::data(index, role);
}
