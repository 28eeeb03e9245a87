// The column editors of the variable tables, driven as the view drives them:
// create the editor, fill it from the cell, change it, write it back.
#include "VarTablesFixture.h"

#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/PLC_DataType.h>
#include <variables/tables/FBVarDelegates.h>
#include <variables/tables/VarColumnDelegates.h>
#include <variables/tables/VarTreeCommands.h>

#include <QComboBox>
#include <QLineEdit>
#include <QStyleOptionViewItem>

namespace K = PLC_TypeKind;

namespace {

// Asks the delegate of the cell's column for an editor, parents it to the viewport and fills it
// from the model. The result is null when the delegate refuses to edit; otherwise the caller must
// free it, which writeBack() does.
QWidget *openEditor(QTreeView *view, const QModelIndex &index)
{
    QAbstractItemDelegate *delegate = view->itemDelegateForColumn(index.column());
    QWidget *editor = delegate->createEditor(view->viewport(), QStyleOptionViewItem(), index);
    // A refused edit yields no widget, so there is nothing to fill. The last test of this group
    // counts on getting that null back.
    if (editor)
        delegate->setEditorData(editor, index);
    return editor;
}

// Commits through the column's delegate and then deletes the editor, so the pointer passed in must
// not be used afterwards. The value has to be read before the delete, hence the order.
void writeBack(QTreeView *view, QWidget *editor, const QModelIndex &index)
{
    view->itemDelegateForColumn(index.column())->setModelData(editor, view->model(), index);
    delete editor;
}

} // namespace

TEST_F(VarTableTest, TextEditsApplyToEverySelectedCellAsOneStep)
{
    for (int i = 0; i < 3; ++i)
        addVar(QStringLiteral("v%1").arg(i), QStringLiteral("D%1").arg(i), PLC_DataType(K::Int));
    // Row 2 gets its text straight through the model, which leaves the undo stack empty. The
    // single step counted below therefore belongs to the editor alone.
    model->setData(cell(2, model->descriptionTitle), QStringLiteral("pump on"));
    selectRows({0, 1, 2});

    auto *edit = qobject_cast<QLineEdit *>(openEditor(view.get(), cell(0, model->descriptionTitle)));
    ASSERT_NE(edit, nullptr);
    // The doubled and trailing spaces are typed on purpose: the stored text is "pump on", with
    // runs of white space reduced to one blank and the ends trimmed.
    edit->setText(QStringLiteral("pump  on "));
    writeBack(view.get(), edit, cell(0, model->descriptionTitle));
    EXPECT_EQ(columnTexts(model->descriptionTitle), QStringList({"pump on", "pump on", "pump on"}));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Batch edit"));
    stack.undo();
    // Undo gives each row its own former text back: rows 0 and 1 become empty again, while row 2
    // keeps the "pump on" it had before the batch.
    EXPECT_EQ(columnTexts(model->descriptionTitle), QStringList({"", "", "pump on"}));
    stack.redo();

    // The same text with other white space writes nothing.
    edit = qobject_cast<QLineEdit *>(openEditor(view.get(), cell(1, model->descriptionTitle)));
    edit->setText(QStringLiteral(" pump   on"));
    writeBack(view.get(), edit, cell(1, model->descriptionTitle));
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(VarTableTest, FormatAndTypeEditorsOfferWhatTheTypeAllows)
{
    addVar(QStringLiteral("i"), QStringLiteral("D0"), PLC_DataType(K::Int));
    addVar(QStringLiteral("r"), QStringLiteral("D2"), PLC_DataType(K::Real));
    addVar(QStringLiteral("b"), QStringLiteral("M0"), PLC_DataType(K::Bool));
    // Format code 2 reads back as "HEX" for an INT, which is what the first case expects as the
    // current entry.
    model->setData(cell(0, model->showFormatTitle), 2);
    const struct
    {
        int row;
        QStringList offered;
        QString current;
    } cases[] = {
        {0, {"DEC", "UDEC", "HEX", "BIN", "BCD"}, "HEX"},
        {1, {"FLOAT", "eFLOAT"}, "FLOAT"},
        {2, {}, ""},
    };
    for (const auto &c : cases) {
        auto *combo = qobject_cast<QComboBox *>(openEditor(view.get(), cell(c.row, model->showFormatTitle)));
        // A BOOL still gets a combo box, just one without entries, so null would be a failure for
        // all three rows.
        ASSERT_NE(combo, nullptr);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        EXPECT_EQ(offered, c.offered) << c.row;
        EXPECT_EQ(combo->currentText(), c.current) << c.row;
        delete combo;
    }
    // Choosing "BIN" stores its code through the batch service.
    auto *combo = qobject_cast<QComboBox *>(openEditor(view.get(), cell(0, model->showFormatTitle)));
    // Index 3 counts from zero in DEC, UDEC, HEX, BIN, BCD.
    combo->setCurrentIndex(3);
    writeBack(view.get(), combo, cell(0, model->showFormatTitle));
    EXPECT_EQ(text(0, model->showFormatTitle), QStringLiteral("BIN"));

    auto *types = dynamic_cast<TypeColumnDelegate *>(view->itemDelegateForColumn(findHeaderColumn(model, model->typeTitle)));
    ASSERT_NE(types, nullptr);
    QStringList texts;
    for (const PLC_DataType &type : types->offeredTypes())
        texts << type.toText();
    EXPECT_TRUE(texts.contains("INT"));
    for (const char *refused : {"T_32Bit", "C_32Bit", "Kn"})
        EXPECT_FALSE(texts.contains(refused)) << refused;
}

TEST_F(VarTableTest, RefusedValuesAndReplayedStepsLeaveTheTableAlone)
{
    addVar(QStringLiteral("i"), QStringLiteral("D0"), PLC_DataType(K::Int));
    const QModelIndex init = cell(0, model->initValueTitle);
    const QString before = text(0, model->initValueTitle);

    // An initial value the type rejects, and an entry ended with an error.
    auto *edit = qobject_cast<PLCConstValueEdit *>(openEditor(view.get(), init));
    ASSERT_NE(edit, nullptr);
    // 70000 does not fit a 16-bit INT, whose largest value is 32767, so the write must be dropped.
    edit->setValueText(QStringLiteral("70000"));
    writeBack(view.get(), edit, init);
    edit = qobject_cast<PLCConstValueEdit *>(openEditor(view.get(), init));
    edit->setValueText(QStringLiteral("12"));
    // 12 would fit an INT. It is the error signal, sent before the write-back, that makes the
    // delegate discard it.
    emit edit->sigEditingErrorFinished();
    writeBack(view.get(), edit, init);
    EXPECT_EQ(text(0, model->initValueTitle), before);
    EXPECT_EQ(stack.count(), 0);

    // The counter-check: a valid value entered the same way does arrive, so the two refusals above
    // do not come from an editor that never writes.
    edit = qobject_cast<PLCConstValueEdit *>(openEditor(view.get(), init));
    edit->setValueText(QStringLiteral("-12"));
    writeBack(view.get(), edit, init);
    EXPECT_EQ(text(0, model->initValueTitle), QStringLiteral("-12"));

    // While an undo command writes, no column opens an editor.
    model->undoRedoRunning = true;
    for (const QString &title : {model->nameTitle, model->addressTitle, model->typeTitle, model->initValueTitle,
                                 model->showFormatTitle, model->descriptionTitle}) {
        QWidget *editor = openEditor(view.get(), cell(0, title));
        EXPECT_EQ(editor, nullptr) << title.toStdString();
        // Deleting null does nothing; this frees the widget when the expectation above fails.
        delete editor;
    }
    model->undoRedoRunning = false;
}
