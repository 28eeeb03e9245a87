#pragma once

#include <variables/tables/VarTreeModel.h>
#include <variables/tables/VarTreeOps.h>
#include <variables/tables/VarTreeView.h>

#include <gtest/gtest.h>

#include <QUndoStack>
#include <memory>

// A user STRUCT Motor { Speed : ARRAY[0..2] OF INT; On : BOOL } and an
// enumeration Color (RED, GREEN), registered as the project's user types.
PLC_DataType motorType();
PLC_DataType colorType();
void registerTestTypes();

// A table with every column of the base model, shown in a real view.
class VarTableTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QModelIndex addVar(const QString &name, const QString &address, const PLC_DataType &type);
    QModelIndex cell(int row, const QString &title, const QModelIndex &parent = QModelIndex()) const;
    QString text(int row, const QString &title, const QModelIndex &parent = QModelIndex()) const;
    QStringList columnTexts(const QString &title) const;
    void selectRows(const QList<int> &rows);

    QUndoStack stack;
    std::unique_ptr<VarTreeView> view;
    VarTreeModel *model = nullptr;
};
