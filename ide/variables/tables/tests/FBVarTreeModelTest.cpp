// The interface table of a function block or function: sections, cell rules, names, the
// derived variables, the column editors, the menu and the XML form.
#include "VarTablesFixture.h"

#include <frames/ProgramEditorFrame.h>
#include <frames/FunForm.h>
#include <frames/FunTree.h>
#include <frames/tests/ModalAnswerer.h>
#include <platform/xlsx/Document.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>
#include <project/SubsManager.h>
#include <variables/tables/FBVarDelegates.h>
#include <variables/tables/FBVarTreeModel.h>
#include <variables/tables/FBVarTreeView.h>
#include <variables/tables/VarTreeExcel.h>

#include <QAction>
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>

namespace {

namespace K = PLC_TypeKind;

// Answers the model's questions about the program unit that owns the table. In these tests type 3
// is a function block and type 4 a function.
struct Host : FBVarPanelHost
{
    int type = 3;
    bool textBased = true;
    int pouType() const override { return type; }
    QString pouName() const override { return QStringLiteral("FB1"); }
    bool isTextBasedEditor() const override { return textBased; }
};

// The kind is also the number of the section the variable goes to: 0 Input, 1 Output, 2 InOut, 3
// Static, 4 Temp, 6 Constant. Section 8 holds function block instances, which are passed
// separately.
PLC_VAR_PTR var(const QString &name, qint32 kind, qint32 typeKind = K::Int)
{
    auto v = std::make_shared<PLC_Var>(name, kind);
    v->setTypeKind(typeKind);
    return v;
}

class FBVarTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerTestTypes();
        project = std::make_unique<ProjectMag>();
        PLC_Project *plc = project->addPlc(QStringLiteral("PLC1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        // FB1 has the name the host reports, so it is the block being edited. Valve is a second
        // block that can be used as an instance type.
        plc->getFBs()->newBlock(QStringLiteral("FB1"), QString(), 1, QString());
        plc->getFBs()->newBlock(QStringLiteral("Valve"), QString(), 1, QString());
        make(3, {0, 1, 2, 3, 8});
    }
    void TearDown() override
    {
        // The view goes before the project, because the table was given a pointer to the project.
        // The user types are removed last, once nothing here uses them.
        view.reset();
        project.reset();
        removeUserTypes();
    }

    // Builds a new view and model for the given kind of unit and sections. Indexes and model
    // pointers taken before the call are invalid afterwards, and the variables have to be set
    // again. The undo stack is kept as it is.
    void make(int pouType, const QList<int> &kinds)
    {
        view.reset();
        // Set before the model is built, since the model asks the host for its kind.
        host.type = pouType;
        view = std::make_unique<FBVarTreeView>();
        model = new FBVarTreeModel(view.get(), nullptr, project.get(), kinds, &host, view.get());
        model->setUndoStack(&stack);
        view->setModel(model);
        view->installDelegates();
    }

    // A section the table lacks has the row number -1, so tests on optional sections check
    // hasSection() before they address its rows.
    QModelIndex section(int kind) const { return model->index(model->sectionRowNumber(kind), 0); }
    QModelIndex row(int kind, int r) const { return model->index(r, 0, section(kind)); }
    QModelIndex cell(int kind, int r, const QString &title) const
    {
        return model->index(r, findHeaderColumn(model, title), section(kind));
    }
    // The displayed text can differ from the stored value: an Nvm cell with nothing stored shows
    // "Yes". Tests of stored values read the edit role instead.
    QString shown(const QModelIndex &index) const { return model->data(index, Qt::DisplayRole).toString(); }
    bool editable(const QModelIndex &index) const { return model->flags(index) & Qt::ItemIsEditable; }
    // Lists the variables derived from the rows, in section order. Rows with an invalid name are
    // missing here although the table still shows them.
    QStringList pouNames() const
    {
        QStringList names;
        for (const PLC_VAR_PTR &v : model->pouVariables())
            names << v->name();
        return names;
    }

    Host host;
    QUndoStack stack;
    std::unique_ptr<ProjectMag> project;
    std::unique_ptr<FBVarTreeView> view;
    FBVarTreeModel *model = nullptr;
};

TEST_F(FBVarTable, SectionRowsShowTheirKindOnLightGrey)
{
    QStringList texts;
    for (int r = 0; r < model->rowCount(); ++r) {
        texts << shown(model->index(r, 0));
        EXPECT_EQ(model->data(model->index(r, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::lightGray));
        EXPECT_FALSE(editable(model->index(r, 0)));
    }
    EXPECT_EQ(texts, (QStringList{"Input", "Output", "InOut", "Static", "Function block FB"}));
    // A row number beyond the sections gives 255 as its kind, and a kind without a section gives
    // -1 as its row.
    EXPECT_EQ(model->sectionKindAt(99), 255);
    EXPECT_EQ(model->sectionRowNumber(4), -1);
}

TEST_F(FBVarTable, CellRulesDependOnSectionAndPouKind)
{
    // An instance is given as comment, type and name, in that order.
    model->setVariables({var("i", 0), var("o", 1), var("io", 2), var("s", 3)}, {{QString(), "Valve", "v1"}});
    const QString init = model->initValueTitle;
    struct Case
    {
        int kind;
        QString title;
        bool editable;
    };
    // InOut variables take no initial value, an address can be entered for statics but not for
    // inputs, and on an instance row the type is editable while the initial value and the
    // description are not.
    const Case cases[] = {
        {0, init, true},  {1, init, true},  {2, init, false}, {3, init, true},
        {3, model->keyColumnTitle(), true}, {0, model->keyColumnTitle(), false},
        {0, model->nvmTitle, true}, {8, init, false}, {8, model->typeTitle, true}, {8, model->descriptionTitle, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(editable(cell(c.kind, 0, c.title)), c.editable) << c.kind << " " << c.title.toStdString();
    EXPECT_TRUE(shown(cell(2, 0, init)).isEmpty());

    // Nvm reads Yes until 0 is stored.
    const QModelIndex nvm = cell(0, 0, model->nvmTitle);
    // The qualified call goes past the table's own setData() and leaves the cell without a value,
    // the state in which Nvm counts as Yes.
    model->QStandardItemModel::setData(nvm, QVariant(), Qt::EditRole);
    EXPECT_EQ(shown(nvm), QStringLiteral("Yes"));
    model->setData(nvm, 0, Qt::EditRole);
    EXPECT_EQ(shown(nvm), QStringLiteral("No"));

    // In a function only constants carry initial values, and Nvm does not apply.
    make(4, {0, 1, 2, 6});
    model->setVariables({var("i", 0), var("c", 6)}, {});
    EXPECT_FALSE(editable(cell(0, 0, init)));
    EXPECT_TRUE(shown(cell(0, 0, init)).isEmpty());
    EXPECT_TRUE(editable(cell(6, 0, init)));
    EXPECT_FALSE(editable(cell(0, 0, model->nvmTitle)));
    EXPECT_TRUE(shown(cell(0, 0, model->nvmTitle)).isEmpty());
    // In a function the whole column disappears, beyond its cells being blank and locked.
    EXPECT_TRUE(view->isColumnHidden(findHeaderColumn(model, model->nvmTitle)));
}

TEST_F(FBVarTable, InvalidNamesShowTheErrorIconAndLeaveTheVariableList)
{
    // Names are compared without regard to case and across sections, so "Motor" in Input and
    // "MOTOR" in Static clash. Both drop out, not just the later one.
    model->setVariables({var("Motor", 0), var("MOTOR", 3), var("ok", 1)}, {});
    EXPECT_EQ(pouNames(), QStringList{"ok"});
    // QIcon has no comparison operator; equal cache keys show that it is the same icon.
    for (const QModelIndex &name : {row(0, 0), row(3, 0)})
        EXPECT_EQ(model->data(name, Qt::DecorationRole).value<QIcon>().cacheKey(), model->addressErrorIcon.cacheKey());
    // One example each of a dot, a leading digit, a reserved word and an operator sign.
    for (const char *bad : {"A.B", "1A", "TRUE", "x+y"})
        EXPECT_FALSE(model->isValidVarName(QString::fromLatin1(bad), QModelIndex())) << bad;
    EXPECT_TRUE(model->isValidVarName(QStringLiteral("speed"), QModelIndex()));

    // Renaming one of the twins makes both valid again, as new variables.
    model->setData(row(3, 0), QStringLiteral("Other"), Qt::EditRole);
    // The order follows the sections, Input, Output, Static, and not the order in which the names
    // became valid.
    EXPECT_EQ(pouNames(), (QStringList{"Motor", "ok", "Other"}));
}

TEST_F(FBVarTable, InstanceTypesAreBlackWhenKnownAndRedOtherwise)
{
    model->systemFbNames << QStringLiteral("TON");
    model->loadFbInstances({{QString(), "TON", "delay"}, {QString(), "FB1", "self"}, {QString(), "VALVE", "v1"},
                            {QString(), QString(), "none"}});
    // TON is a known system block and VALVE matches the project's Valve despite its case. FB1 is
    // the block being edited, which cannot contain itself, and the last row has no type at all.
    const QColor expected[] = {Qt::black, Qt::red, Qt::black, Qt::red};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(model->data(cell(8, r, model->typeTitle), Qt::ForegroundRole).value<QBrush>().color(), expected[r]) << r;
    model->rebuildVariables();
    // Four rows give three entries: the one without a type is left out, while the red FB1 instance
    // is still listed.
    ASSERT_EQ(model->fbInstanceEntries().size(), 3);
    EXPECT_EQ(model->fbInstanceEntries().last().name, QStringLiteral("v1"));
}

TEST_F(FBVarTable, InputsStopAt256RowsAndStaticsDoNot)
{
    std::vector<PLC_VAR_PTR> vars;
    // Fills the Input section exactly to its limit, so the next row would be the 257th.
    for (int i = 0; i < 256; ++i)
        vars.push_back(var(QStringLiteral("in%1").arg(i), 0));
    vars.push_back(var("s", 3));
    model->setVariables(vars, {});
    EXPECT_FALSE(model->canAddRow(row(0, 5)));
    EXPECT_TRUE(model->canAddRow(row(3, 0)));
    // Without a current row there is no full section to refuse for.
    EXPECT_TRUE(model->canAddRow(QModelIndex()));

    // "Append Row" from the menu: refused with the message on an Input row, taken on a Static row.
    auto trigger = [this](const QModelIndex &current) {
        // The current row decides which section the menu command appends to, so it is set before
        // the menu is built.
        view->setCurrentIndex(current);
        // The caller owns the menu that is returned.
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        for (QAction *a : menu->actions())
            if (a->text() == QLatin1String("Append Row"))
                a->trigger();
    };
    // Must exist before the command is triggered: the warning is a modal box and would otherwise
    // block the test. It also collects the messages as "title|text".
    ModalAnswerer answerer;
    trigger(row(0, 5));
    EXPECT_EQ(model->rowCount(section(0)), 256);
    ASSERT_EQ(answerer.texts.size(), 1);
    EXPECT_EQ(answerer.texts.first(), QStringLiteral("Warning|Cannot exceed 256 rows"));
    trigger(row(3, 0));
    EXPECT_EQ(model->rowCount(section(3)), 2);
    // Still the one message from the Input row; the Static row was extended without any.
    EXPECT_EQ(answerer.texts.size(), 1);
}

TEST_F(FBVarTable, TempSectionComesAfterStaticWithABlankRowFirst)
{
    model->setVariables({var("t", 4), var("s", 3)}, {});
    // The table was built without section 4; receiving a variable of that kind has created it.
    ASSERT_TRUE(model->hasSection(4));
    EXPECT_EQ(model->sectionRowNumber(4), model->sectionRowNumber(3) + 1);
    // One variable gives two rows, because a blank row stands in front of it. The variable "t" is
    // therefore at row 1.
    EXPECT_EQ(model->rowCount(section(4)), 2);
    EXPECT_TRUE(model->data(row(4, 0), Qt::EditRole).toString().isEmpty());
    EXPECT_EQ(model->data(row(4, 1), Qt::EditRole).toString(), QStringLiteral("t"));
}

TEST_F(FBVarTable, NameEditorStoresUpperCaseAndRefusesInvalidNames)
{
    model->setVariables({var("a", 0), var("b", 0)}, {});
    FBAddressColumnDelegate delegate;
    QLineEdit edit;
    const QModelIndex name = row(0, 0);
    view->setCurrentIndex(name);
    struct Case
    {
        const char *typed;
        const char *stored;
    };
    // The cases build on each other: the first one stores MOTOR_1, and the next two must leave it
    // alone. TRUE is a reserved word, and "b" is the name of the second row.
    for (const Case &c : {Case{"motor_1", "MOTOR_1"}, Case{"TRUE", "MOTOR_1"}, Case{"b", "MOTOR_1"}}) {
        edit.setText(QString::fromLatin1(c.typed));
        delegate.setModelData(&edit, model, name);
        EXPECT_EQ(model->data(name, Qt::EditRole).toString(), QString::fromLatin1(c.stored)) << c.typed;
    }
    // The two refused names have left no step behind.
    EXPECT_EQ(stack.count(), 1);
    stack.undo();
    // Undo restores the name as it was, in lower case; the conversion applies to what is typed.
    EXPECT_EQ(model->data(row(0, 0), Qt::EditRole).toString(), QStringLiteral("a"));
}

TEST_F(FBVarTable, TypeEditorsOfferTheTypesOfTheirSection)
{
    TypeFBColumnDelegate typeColumn;
    model->setVariables({var("i", 0)}, {{QString(), "Valve", "v1"}});
    make(3, {0, 1, 2, 3, 6, 8});
    model->setVariables({var("i", 0), var("c", 6)}, {{QString(), "Valve", "v1"}});
    // One column delegate serves all sections and picks an inner delegate by the cell's section,
    // so constants and inputs must get different ones.
    auto *constant = dynamic_cast<TypeColumnDelegate *>(typeColumn.delegateFor(cell(6, 0, model->typeTitle)));
    auto *input = dynamic_cast<TypeColumnDelegate *>(typeColumn.delegateFor(cell(0, 0, model->typeTitle)));
    ASSERT_TRUE(constant && input && constant != input);
    const QList<PLC_DataType> constants = constant->offeredTypes();
    // The exact number is checked, so a change to the types offered for constants has to be
    // reflected here.
    EXPECT_EQ(constants.size(), 17);
    for (const PLC_DataType &t : constants)
        EXPECT_TRUE(t.kind() != K::Array && t.kind() != K::Struct) << t.toText().toStdString();
    for (const PLC_DataType &t : input->offeredTypes())
        EXPECT_FALSE(QStringList({"T_32Bit", "C_32Bit", "Kn"}).contains(t.toText())) << t.toText().toStdString();

    auto *instances = dynamic_cast<FBColumnDelegate *>(typeColumn.delegateFor(cell(8, 0, model->typeTitle)));
    ASSERT_NE(instances, nullptr);
    QComboBox combo;
    // The delegate fills the list here and not when the editor is created, which is why a plain
    // combo box is enough.
    instances->setEditorData(&combo, cell(8, 0, model->typeTitle));
    QStringList offered;
    for (int i = 0; i < combo.count(); ++i)
        offered << combo.itemText(i);
    // FB1 is missing because a block cannot be its own instance; "more.." closes the list and is
    // not a type name.
    EXPECT_EQ(offered, (QStringList{"Valve", "more.."}));
}

TEST_F(FBVarTable, SystemBlockChooserIsAPalettePageOfTheFunctionBlocks)
{
    // The catalogue owns what it is given.
    registerInstruction(new PLCFun(QStringLiteral("Timers"), QStringLiteral("TON"), 0x12, 2,
                                   InstructionFamily::FunctionBlock, true),
                        InstructionFamily::FunctionBlock);
    // A second group, so that the last case can select a group heading instead of a block.
    registerInstruction(new PLCFun(QStringLiteral("Counters"), QStringLiteral("CTU"), 0x20, 2,
                                   InstructionFamily::FunctionBlock, true),
                        InstructionFamily::FunctionBlock);
    FBColumnDelegate delegate;
    struct Case
    {
        const char *preset;
        // The third case makes the heading "Counters" current, which is no block, so OK yields an
        // empty string.
        const char *pick;   // the item made current before OK
        const char *chosen;
    } cases[] = {{"TON", "TON", "TON"}, {"", "CTU", "CTU"}, {"", "Counters", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pick);
        QStringList seen;
        // Installed before the call below, because chooseSystemFb() does not return until its
        // modal dialog has been answered by this handler.
        ModalAnswerer answerer([&](QWidget *w) {
            auto *dialog = qobject_cast<QDialog *>(w);
            auto *page = w->findChild<FunForm *>();
            // Any other window is closed at once, so that an unexpected one fails the test instead
            // of hanging it.
            if (!dialog || !page) {
                w->close();
                return;
            }
            seen << dialog->windowTitle() << page->searchField()->text();
            QTreeWidget *tree = page->funTree();
            // The prefix search runs through the levels of the tree, so it finds group headings as
            // well as the blocks below them.
            const QList<QTreeWidgetItem *> items = tree->findItems(QString::fromLatin1(c.pick),
                                                                   Qt::MatchStartsWith | Qt::MatchRecursive);
            if (!items.isEmpty())
                tree->setCurrentItem(items.first());
            dialog->accept();
        });
        EXPECT_EQ(delegate.chooseSystemFb(QString::fromLatin1(c.preset)), QString::fromLatin1(c.chosen));
        // Exactly two strings mean that the dialog opened once. The second shows that the preset
        // was placed in the search field.
        EXPECT_EQ(seen, QStringList({"Select Function Block", QString::fromLatin1(c.preset)}));
    }
    // The catalogue is shared by the whole program, so entries left in it would reach later tests.
    clearInstructionDefs();
}

TEST_F(FBVarTable, MenuOffersSectionCommandsAndTheTextSwitchOfTheStEditor)
{
    // Builds a new menu on each call, because its entries depend on the sections, the host and the
    // view at that moment.
    auto texts = [this] {
        std::unique_ptr<QMenu> menu(view->createContextMenu());
        QStringList all;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                all << a->text();
        return all;
    };
    QStringList all = texts();
    EXPECT_TRUE(all.contains("Add Temp"));
    EXPECT_TRUE(all.contains("Add Constant"));
    EXPECT_TRUE(all.contains("Toggle Edit Mode"));
    model->addSection(4);
    // Once the section exists, the menu offers to remove it.
    EXPECT_TRUE(texts().contains("Remove Temp"));
    host.textBased = false;
    EXPECT_FALSE(texts().contains("Toggle Edit Mode"));
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A view that cannot be edited has no menu at all. The helper above must not be used here,
    // since it would dereference the null.
    EXPECT_EQ(view->createContextMenu(), nullptr);
}

TEST_F(FBVarTable, XmlKeepsSectionsRowsInstancesNvmAndAddresses)
{
    auto nvm = var("i", 0);
    nvm->setNvm(true);
    model->setVariables({nvm, var("s", 3), var("t", 4)}, {{"a valve", "Valve", "v1"}});
    model->setData(cell(3, 0, model->keyColumnTitle()), QStringLiteral("D100"), Qt::EditRole);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("root"));
    document.appendChild(root);
    model->writeXml(document, root, QString());

    // The new table starts empty and without a Temp section, so the section, the rows and the
    // flags checked below must come from the XML.
    make(3, {0, 1, 2, 3, 8});
    model->readXml(root, QString());
    EXPECT_TRUE(model->hasSection(4));
    EXPECT_EQ(pouNames(), (QStringList{"i", "s", "t"}));
    EXPECT_TRUE(model->pouVariables()[0]->nvm());
    EXPECT_EQ(model->data(cell(3, 0, model->keyColumnTitle()), Qt::EditRole).toString(), QStringLiteral("D100"));
    ASSERT_EQ(model->fbInstanceEntries().size(), 1);
    EXPECT_EQ(model->fbInstanceEntries()[0].comment, QStringLiteral("a valve"));
    EXPECT_EQ(model->fbInstanceEntries()[0].typeText, QStringLiteral("Valve"));
}

TEST_F(FBVarTable, ExcelRoundTripBringsBackSectionsAndStructMembers)
{
    auto motor = var("m", 3);
    // Replaces the Int that var() sets by default. A struct variable shows its members as child
    // rows, which is what the import has to rebuild.
    motor->setDataType(motorType());
    model->setVariables({var("i", 0), motor}, {});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fb.xlsx"));
    ASSERT_TRUE(exportToExcelFile(model, path));
    // Keeps a message box of the import from blocking the test, and supplies its text if the
    // import fails.
    ModalAnswerer answerer;
    EXPECT_TRUE(importFromExcelFile(model, path)) << answerer.texts.join('\n').toStdString();
    // The file is imported into the table it came from. Each name appears once, so the import
    // replaces the rows and does not append to them.
    EXPECT_EQ(pouNames(), (QStringList{"i", "m"}));
    EXPECT_EQ(model->rowCount(row(3, 0)), 2);
    EXPECT_EQ(varTypeAt(model, row(3, 0)).toText(), QStringLiteral("Motor"));
}

// The statics' address column is hidden in the table, yet part of its data:
// the workbook carries it, and a workbook of the visible columns alone, as
// exports used to be, still imports.
TEST_F(FBVarTable, ExcelRoundTripKeepsTheAddressesOfStatics)
{
    auto motor = var("m", 3);
    motor->setDataType(motorType());
    model->setVariables({var("i", 0), var("s", 3), motor}, {});
    model->setData(cell(3, 0, model->keyColumnTitle()), QStringLiteral("D100"), Qt::EditRole);
    model->setData(cell(3, 1, model->keyColumnTitle()), QStringLiteral("D110"), Qt::EditRole);
    model->setData(cell(0, 0, model->descriptionTitle), QStringLiteral("start"), Qt::EditRole);
    // The precondition of this test: if the column were visible, the round trip would prove
    // nothing about hidden ones.
    ASSERT_TRUE(view->isColumnHidden(findHeaderColumn(model, model->keyColumnTitle())));
    // Turns the table into text for comparison before and after. The filter on lines works because
    // QDomDocument::toString() with its default indentation puts each element on a line of its
    // own.
    auto tableXml = [this] {
        QDomDocument document;
        QDomElement root = document.createElement(QStringLiteral("root"));
        document.appendChild(root);
        model->writeXml(document, root, QString());
        // The value column shows the PLC's values, which the workbook does not carry.
        QStringList lines = document.toString().split('\n');
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [](const QString &line) { return line.contains("<ValueColumnId "); }),
                    lines.end());
        return lines.join('\n').toStdString();
    };
    const std::string before = tableXml();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fb.xlsx"));
    ASSERT_TRUE(exportToExcelFile(model, path));

    // Other content goes in first, so that the later match cannot be due to rows that were simply
    // still there.
    model->setVariables({var("x", 0)}, {});
    {
        ModalAnswerer answerer;
        ASSERT_TRUE(importFromExcelFile(model, path)) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(tableXml(), before);
    EXPECT_EQ(model->data(cell(3, 0, model->keyColumnTitle()), Qt::EditRole).toString(), QStringLiteral("D100"));
    EXPECT_EQ(model->data(cell(3, 1, model->keyColumnTitle()), Qt::EditRole).toString(), QStringLiteral("D110"));

    // The same workbook without the hidden columns.
    const QString older = dir.filePath(QStringLiteral("older.xlsx"));
    {
        QXlsx::Document exported(path);
        QXlsx::Worksheet *sheet = exported.currentWorksheet();
        ASSERT_NE(sheet, nullptr);
        QXlsx::Document visibleOnly;
        visibleOnly.addSheet(QStringLiteral("Sheet1"));
        const QXlsx::CellRange range = sheet->dimension();
        int target = 0;
        for (int c = 1; c <= range.lastColumn(); ++c) {
            // Worksheet columns count from 1 and view columns from 0, hence c - 1. Columns beyond
            // the model's own have no counterpart in the view and are copied as they are.
            if (c <= model->columnCount() && view->isColumnHidden(c - 1))
                continue;
            // Advances for copied columns only, so the new sheet has no gaps where the hidden ones
            // were.
            ++target;
            for (int r = 1; r <= range.lastRow(); ++r)
                visibleOnly.write(r, target, sheet->read(r, c));
        }
        // Makes sure that at least one column was left out; otherwise this would repeat the first
        // import.
        ASSERT_LT(target, range.lastColumn());
        ASSERT_TRUE(visibleOnly.saveAs(older));
    }
    model->setVariables({var("x", 0)}, {});
    {
        ModalAnswerer answerer;
        ASSERT_TRUE(importFromExcelFile(model, older)) << answerer.texts.join('\n').toStdString();
    }
    EXPECT_EQ(pouNames(), (QStringList{"i", "s", "m"}));
    EXPECT_EQ(model->data(cell(0, 0, model->descriptionTitle), Qt::EditRole).toString(), QStringLiteral("start"));
    // Row 1 of the statics is the struct "m", which gets its two members back without the address
    // column as well.
    EXPECT_EQ(model->rowCount(row(3, 1)), 2);
}

TEST_F(FBVarTable, MonitorValuesChangeOnlyWhatChanged)
{
    model->setVariables({var("i", 0)}, {});
    // A separate object with the same name and kind as the row's variable, so its value has to be
    // matched to the row and carried over.
    auto live = var("i", 0);
    // The length is given explicitly because the second byte is zero, and a plain C string would
    // end before it.
    live->setValueBytes(QByteArray("\x05\x00", 2));
    int changes = 0;
    // Connected after setVariables(), so the signals from filling the table are not counted.
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changes; });
    model->updateMonitorValues({live});
    EXPECT_EQ(changes, 1);
    model->updateMonitorValues({live});
    // The same bytes again emit nothing, which keeps steady monitoring from repainting cells that
    // have not changed.
    EXPECT_EQ(changes, 1);
}

} // namespace
