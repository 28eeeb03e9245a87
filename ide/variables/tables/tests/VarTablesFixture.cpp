/*
 * Sets up the table that the tests share: SetUp registers the user types, then builds a view and a
 * model with an undo stack, and TearDown takes them down again. The helpers add top-level
 * variables and read cells by column title, so a test need not know the column order.
 */
#include "VarTablesFixture.h"

#include <plcmodel/TypeTable.h>

#include <QItemSelectionModel>

namespace K = PLC_TypeKind;

PLC_DataType motorType()
{
    // Motor makes a tree of six rows: Motor, Speed, the three elements of Speed and On. Tests that
    // name sheet rows or tree depths rely on this shape.
    PLC_DataType type(QStringLiteral("Motor"),
                      {{QStringLiteral("Speed"), PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 2)},
                       {QStringLiteral("On"), PLC_DataType(K::Bool)}},
                      K::Struct, true);
    type.setComment(QStringLiteral("drive"));
    return type;
}

PLC_DataType colorType()
{
    return PLC_DataType(QStringLiteral("Color"), PLC_EnumValueList{{QStringLiteral("RED"), 0}, {QStringLiteral("GREEN"), 1}});
}

void registerTestTypes()
{
    // Clearing first lets a test call this again without earlier user types staying registered.
    removeUserTypes();
    PLC_DataType::registerInTypeTable(motorType());
    PLC_DataType::registerInTypeTable(colorType());
}

void VarTableTest::SetUp()
{
    registerTestTypes();
    view = std::make_unique<VarTreeView>();
    model = new VarTreeModel(view.get(), nullptr, nullptr, view.get());
    model->setUndoStack(&stack);
    model->setColumnTitles({model->addressTitle, model->nameTitle, model->typeTitle, model->initValueTitle,
                            model->valueTitle, model->showFormatTitle, model->descriptionTitle, model->nvmTitle});
    view->setModel(model);
    view->installDelegates();
}

void VarTableTest::TearDown()
{
    // The view goes before the user types that its rows were built with.
    view.reset();
    removeUserTypes();
}

QModelIndex VarTableTest::addVar(const QString &name, const QString &address, const PLC_DataType &type)
{
    // Each node of the type gets its own list of extra column values, here all empty QVariants; an
    // INT has one node, Motor six.
    QVector<QVector<QVariant>> extra(nodeCount(type), QVector<QVariant>(model->extraColumns.size()));
    model->appendRow(buildRowTree(model, name, address, type, QByteArray(), extra, 0, PLC_DataType::invalid()));
    return model->index(model->rowCount() - 1, 0);
}

QModelIndex VarTableTest::cell(int row, const QString &title, const QModelIndex &parent) const
{
    return model->index(row, findHeaderColumn(model, title), parent);
}

QString VarTableTest::text(int row, const QString &title, const QModelIndex &parent) const
{
    return model->data(cell(row, title, parent), Qt::DisplayRole).toString();
}

QStringList VarTableTest::columnTexts(const QString &title) const
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r)
        texts << text(r, title);
    return texts;
}

void VarTableTest::selectRows(const QList<int> &rows)
{
    // Without this, rows from an earlier call would stay selected.
    view->selectionModel()->clearSelection();
    for (int r : rows)
        view->selectionModel()->select(model->index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}
