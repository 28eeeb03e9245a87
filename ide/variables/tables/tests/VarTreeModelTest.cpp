/*
 * Checks a variable table's model, partly through its view and the clipboard. Rows come from
 * addVar or from XML; the tests then edit cells or run row operations and compare texts, stored
 * data and the shape of the tree. The model's own data() returns display text it may compute, so
 * checks of what is really stored call QStandardItemModel::data(), and some setup writes through
 * QStandardItemModel::setData() to bypass the model's edit rules. Undoable operations go to one
 * shared stack, whose count tells how many steps an action made. Plain setData calls and addVar
 * leave that count alone.
 */
#include "VarTablesFixture.h"

#include <app/Global.h>
#include <ladder/doc/undo/LadderCommands.h>
#include <plcmodel/TypeTable.h>
#include <plcmodel/ValueLiteral.h>
#include <variables/tables/TypeStandardItem.h>
#include <variables/tables/VarTreeCommands.h>

#include <QApplication>
#include <QBrush>
#include <QClipboard>
#include <QHeaderView>
#include <QMimeData>
#include <QTest>

namespace K = PLC_TypeKind;

TEST_F(VarTableTest, DisplayRulesOfAddressesValuesAndFlags)
{
    // Member addresses from the offset a member has inside its variable.
    struct Case
    {
        const char *top;
        // Offset of the member from the start of its variable, in bytes, with the bit inside that
        // byte next to it.
        int byte;
        int bit;
        qint32 memberKind;
        const char *shown;
    };
    // D counts 16-bit words, so byte 2 bit 3 of D100 is D101.3 and byte 4 is D102. M counts bits
    // in decimal: 10 + 1*8 + 2 = 20. X counts bits in octal: octal 10 is 8, and 8 + 10 = 18, which
    // is octal 22. B counts bytes: 5 + 3 = 8. A BOOL in a D word shows its bit even when it is 0,
    // while an INT shows none. The lower-case d100 yields no member address.
    const Case cases[] = {
        {"D100", 2, 3, K::Bool, " (D101.3)"}, {"D100", 0, 0, K::Bool, " (D100.0)"}, {"D100", 4, 0, K::Int, " (D102)"},
        {"M10", 1, 2, K::Bool, " (M20)"},      {"X10", 1, 2, K::Bool, " (X22)"},     {"B5", 3, 0, K::Byte, " (B8)"},
        {"d100", 2, 3, K::Bool, ""},
    };
    for (const Case &c : cases) {
        model->setRowCount(0);
        const QModelIndex top = addVar(QStringLiteral("v"), QString::fromLatin1(c.top), motorType());
        // Column 0 holds the address and also carries the children, so the member's address text
        // is read from this item.
        QStandardItem *member = model->itemFromIndex(top)->child(1, 0);
        ASSERT_NE(member, nullptr);
        // Overwrites the offset that the member got from the layout of Motor, so that a case can
        // use an offset the type itself does not produce.
        member->setData(QVariant::fromValue(MemberOffset(c.byte, c.bit)), MemberOffsetRole);
        // Setting the type on the item does not pass through the model's setData(), so no type
        // change runs and the member row stays as it was built.
        model->itemFromIndex(top)->child(1, findHeaderColumn(model, model->typeTitle))
            ->setData(QVariant::fromValue(PLC_DataType(c.memberKind)), Qt::EditRole);
        EXPECT_EQ(model->data(member->index()).toString(), QString::fromLatin1(c.shown)) << c.top << " " << c.byte;
    }

    model->setRowCount(0);
    // The checks below rely on this order: row 0 is the STRUCT, 1 the timer, 2 the pointer and 3
    // the enumeration.
    const QModelIndex motor = addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    addVar(QStringLiteral("t"), QString(), findTypeByName(QStringLiteral("T_32Bit")));
    addVar(QStringLiteral("p"), QString(), PLC_DataType(K::Pointer, PLC_DataType(K::Int)));
    addVar(QStringLiteral("c"), QString(), colorType());
    // Nvm: "Yes" while never set, "No" after false, nothing on member rows.
    EXPECT_EQ(text(0, model->nvmTitle), QStringLiteral("Yes"));
    model->setData(cell(0, model->nvmTitle), false);
    EXPECT_EQ(text(0, model->nvmTitle), QStringLiteral("No"));
    EXPECT_EQ(text(0, model->nvmTitle, motor), QString());
    // No initial value for timers, their members and pointers; INT members show theirs.
    EXPECT_EQ(text(1, model->initValueTitle), QString());
    EXPECT_EQ(text(0, model->initValueTitle, model->index(1, 0)), QString());
    EXPECT_EQ(text(2, model->initValueTitle), QString());
    // Row 0 below motor is the array Speed, so this reads the initial value of its first INT
    // element.
    EXPECT_EQ(text(0, model->initValueTitle, model->index(0, 0, motor)), QStringLiteral("0"));
    // Enumeration texts naming no value are red; a value of the type stays black.
    EXPECT_EQ(model->data(cell(3, model->initValueTitle), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    model->setData(cell(3, model->initValueTitle), QStringLiteral("Color#BLUE"));
    EXPECT_EQ(model->data(cell(3, model->initValueTitle), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_EQ(text(0, model->typeTitle), QStringLiteral("Motor"));
    EXPECT_EQ(text(0, model->showFormatTitle), QString()); // STRUCT rows keep no format

    // A header without the Type column reads every row's type as invalid.
    VarTreeModel bare(nullptr, nullptr, nullptr);
    bare.setUndoStack(&stack);
    // The columns are address 0, name 1 and initial value 2, which is why the last check reads
    // column 2.
    bare.setColumnTitles({bare.addressTitle, bare.nameTitle, bare.initValueTitle});
    // One inner vector for the single row, with one empty entry for each extra column of this
    // model.
    QVector<QVector<QVariant>> extra(1, QVector<QVariant>(bare.extraColumns.size()));
    bare.appendRow(buildRowTree(&bare, QStringLiteral("x"), QStringLiteral("D1"), PLC_DataType(K::Int), QByteArray(),
                                extra, 0, PLC_DataType::invalid()));
    EXPECT_EQ(varTypeAt(&bare, bare.index(0, 0)).kind(), K::Invalid);
    // The initial value still shows although the type cannot be read back from the row.
    EXPECT_EQ(bare.data(bare.index(0, 2)).toString(), QStringLiteral("0"));
}

TEST_F(VarTableTest, EditingRulesByColumnRowAndType)
{
    // Rows 0 to 4 are STRUCT, timer, pointer, BOOL and INT; the cases below and the type changes
    // after them address them by these numbers.
    const QModelIndex motor = addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    const QModelIndex timer = addVar(QStringLiteral("t"), QString(), findTypeByName(QStringLiteral("T_32Bit")));
    addVar(QStringLiteral("p"), QString(), PLC_DataType(K::Pointer, PLC_DataType(K::Int)));
    addVar(QStringLiteral("b"), QString(), PLC_DataType(K::Bool));
    addVar(QStringLiteral("i"), QString(), PLC_DataType(K::Int));
    struct Case
    {
        // A plain index is enough here, because the loop over the cases only reads flags and no
        // row is added or removed before it ends.
        QModelIndex index;
        bool editable;
        const char *what;
    };
    const QModelIndex speed = model->index(0, 0, motor);
    const QModelIndex element = model->index(0, 0, speed);
    // On a member row the comment can be edited, and the initial value too where the member is a
    // plain INT, but not the name, type or address, which follow from the type of the variable.
    // Rows with members, timers and pointers take no initial value. Two entries reach the first
    // element of Speed, once through cell() and once through the header column, and must agree.
    const Case cases[] = {
        {cell(0, model->descriptionTitle, motor), true, "member comment"},
        {cell(0, model->nameTitle, motor), false, "member name"},
        {cell(0, model->typeTitle, motor), false, "member type"},
        {cell(0, model->addressTitle, motor), false, "member address"},
        {cell(0, model->initValueTitle, timer), false, "timer member init"},
        {cell(1, model->initValueTitle), false, "timer init"},
        {cell(0, model->initValueTitle, speed), true, "INT element init"},
        {model->index(0, findHeaderColumn(model, model->initValueTitle), speed), true, "element init"},
        {cell(0, model->initValueTitle), false, "STRUCT init"},
        {cell(0, model->initValueTitle, motor), false, "ARRAY init"},
        {cell(2, model->initValueTitle), false, "POINTER init"},
        {cell(3, model->showFormatTitle), false, "BOOL format"},
        {cell(4, model->showFormatTitle), true, "INT format"},
        {cell(4, model->valueTitle), false, "value"},
        {cell(4, model->nvmTitle), false, "nvm"},
        {cell(4, model->addressTitle), true, "top address"},
        {cell(4, model->typeTitle), true, "top type"},
    };
    Q_UNUSED(element)
    for (const Case &c : cases)
        EXPECT_EQ(bool(model->flags(c.index) & Qt::ItemIsEditable), c.editable) << c.what;

    // The same type again changes nothing.
    EXPECT_FALSE(model->setData(cell(0, model->typeTitle), QVariant::fromValue(motorType())));
    // The refused edit must also leave the two member rows in place.
    EXPECT_EQ(model->rowCount(cell(0, model->addressTitle)), 2);
    // ARRAY[0..3] OF INT to ARRAY[0..4] OF INT: five element rows with "0".
    model->setData(cell(4, model->typeTitle), QVariant::fromValue(PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 3)));
    ASSERT_TRUE(model->setData(cell(4, model->typeTitle),
                               QVariant::fromValue(PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 4))));
    const QModelIndex array = model->index(4, 0);
    ASSERT_EQ(model->rowCount(array), 5);
    for (int r = 0; r < 5; ++r) {
        // Elements are named by their index, here ARRAY0 to ARRAY4.
        EXPECT_EQ(text(r, model->nameTitle, array), QStringLiteral("ARRAY%1").arg(r));
        EXPECT_EQ(text(r, model->initValueTitle, array), QStringLiteral("0"));
    }
    // The array row itself stores nothing: the variant is invalid, not an empty text. The initial
    // values live in the element rows.
    EXPECT_FALSE(model->QStandardItemModel::data(cell(4, model->initValueTitle)).isValid());
    // STRUCT to INT: members gone, init "0", value cleared, the first INT format.
    model->setData(cell(0, model->valueTitle), QVariant::fromValue(ValueBytes{1, 2}));
    ASSERT_TRUE(model->setData(cell(0, model->typeTitle), QVariant::fromValue(PLC_DataType(K::Int))));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 0);
    EXPECT_EQ(text(0, model->initValueTitle), QStringLiteral("0"));
    EXPECT_FALSE(model->QStandardItemModel::data(cell(0, model->valueTitle)).isValid());
    // The format cell was empty for the STRUCT and now holds the first entry of the list for INT.
    EXPECT_EQ(model->QStandardItemModel::data(cell(0, model->showFormatTitle)).toInt(),
              displayFormatsForKind(K::Int).first());
    // INT to STRUCT: init and format cleared, the value kept, members built.
    model->setData(cell(0, model->valueTitle), QVariant::fromValue(ValueBytes{7, 0}));
    ASSERT_TRUE(model->setData(cell(0, model->typeTitle), QVariant::fromValue(motorType())));
    EXPECT_FALSE(model->QStandardItemModel::data(cell(0, model->initValueTitle)).isValid());
    EXPECT_FALSE(model->QStandardItemModel::data(cell(0, model->showFormatTitle)).isValid());
    EXPECT_EQ(model->QStandardItemModel::data(cell(0, model->valueTitle)).value<ValueBytes>(), (ValueBytes{7, 0}));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    // A key from a number is stored as text.
    model->setData(cell(4, model->addressTitle), 100);
    EXPECT_EQ(model->QStandardItemModel::data(cell(4, model->addressTitle)).type(), QVariant::String);
}

TEST_F(VarTableTest, OutdatedUserTypeTurnsRedAndRefreshBringsTheNewMemberInOneStep)
{
    addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    // The project's Motor gains a member and the types are announced again.
    removeUserTypes();
    // The name stays Motor and the first two members keep their names; Torque is the addition that
    // makes the definition differ from the one in the row.
    PLC_DataType grown(QStringLiteral("Motor"),
                       {{QStringLiteral("Speed"), PLC_DataType::arrayOf(PLC_DataType(K::Int), 0, 2)},
                        {QStringLiteral("On"), PLC_DataType(K::Bool)},
                        {QStringLiteral("Torque"), PLC_DataType(K::Real)}},
                       K::Struct, true);
    PLC_DataType::registerInTypeTable(grown);
    emit Global::instance()->sigBroadcastMsg(BroadcastUserTypesChanged, QVariant());
    EXPECT_EQ(model->data(cell(0, model->typeTitle), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));

    refreshRowType(model, model->index(0, 0));
    // The color change alone recorded nothing, so the single step is the refresh.
    ASSERT_EQ(stack.count(), 1);
    ASSERT_EQ(model->rowCount(model->index(0, 0)), 3);
    EXPECT_EQ(text(2, model->nameTitle, model->index(0, 0)), QStringLiteral("Torque"));
    EXPECT_EQ(model->data(cell(0, model->typeTitle), Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::black));
    stack.undo();
    // Undo brings back the old structure with two members, not just the old type cell.
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    EXPECT_EQ(text(0, model->nameTitle), QStringLiteral("m"));
}

TEST_F(VarTableTest, RowXmlWritesChildrenInOrderAndReadsBack)
{
    addVar(QStringLiteral("count"), QStringLiteral("D10"), PLC_DataType(K::Int));
    model->setData(cell(0, model->initValueTitle), QStringLiteral("5"));
    model->setData(cell(0, model->descriptionTitle), QStringLiteral("pieces"));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);
    model->writeXml(doc, root, QStringLiteral("Vars"));
    const QDomElement row = root.firstChildElement(QStringLiteral("Vars")).firstChildElement(QStringLiteral("row"));
    QStringList tags;
    // Collects the tag names in document order, since the comparison below covers the sequence as
    // well as the set of children.
    for (QDomElement e = row.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        tags << e.tagName();
    EXPECT_EQ(tags, (QStringList{"AddressColumnId", "LabelColumnCommentID", "TypeColumnId", "InitValueColumnId",
                                 "ValueColumnId", "ValueColumnShowFromatID", "ValueColumnCommentID", "DataType"}));
    // The path names a member inside its variable, so it is empty on a top-level row.
    EXPECT_EQ(row.firstChildElement("TypeColumnId").attribute("path"), QString());
    EXPECT_EQ(row.firstChildElement("InitValueColumnId").attribute("value"), QStringLiteral("5"));

    // A STRUCT: nested rows without DataType, offsets and member paths.
    model->setRowCount(0);
    addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    // A fresh document keeps the row written above out of the lookups and out of the later read.
    QDomDocument doc2;
    QDomElement root2 = doc2.createElement(QStringLiteral("root"));
    doc2.appendChild(root2);
    model->writeXml(doc2, root2, QStringLiteral("Vars"));
    const QDomElement top = root2.firstChildElement("Vars").firstChildElement("row");
    const QDomElement speed = top.firstChildElement("row");
    EXPECT_TRUE(speed.firstChildElement("DataType").isNull());
    EXPECT_TRUE(speed.firstChildElement("AddressColumnId").hasAttribute("value_offset0"));
    EXPECT_TRUE(speed.firstChildElement("AddressColumnId").hasAttribute("value_offset1"));
    EXPECT_EQ(speed.firstChildElement("TypeColumnId").attribute("path"), QStringLiteral("Speed"));
    // Third nested row, which is element 2. Its path joins the names below the variable with an
    // arrow, Speed and then ARRAY2, and leaves out the variable's own name m.
    const QDomElement element2 = speed.firstChildElement("row").nextSiblingElement("row").nextSiblingElement("row");
    EXPECT_EQ(element2.firstChildElement("TypeColumnId").attribute("path"), QStringLiteral("Speed->ARRAY2"));
    const QDomElement on = speed.nextSiblingElement("row");
    // Copied by value before the table is emptied below, so it can serve as the expected offset
    // for both the row read back and the XML attribute.
    const MemberOffset onOffset =
        model->QStandardItemModel::data(model->index(1, 0, model->index(0, 0)), MemberOffsetRole).value<MemberOffset>();

    model->setRowCount(0);
    model->readXml(root2, QStringLiteral("Vars"));
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(varTypeAt(model, model->index(0, 0)).toText(), QStringLiteral("Motor"));
    const QModelIndex readSpeed = model->index(0, 0, model->index(0, 0));
    // Nested rows are written without a DataType, so the types of Speed and of its elements must
    // be recovered from the type of the top row.
    EXPECT_EQ(varTypeAt(model, readSpeed).kind(), K::Array);
    EXPECT_EQ(varTypeAt(model, model->index(2, 0, readSpeed)).kind(), K::Int);
    EXPECT_EQ(model->QStandardItemModel::data(model->index(1, 0, model->index(0, 0)), MemberOffsetRole)
                  .value<MemberOffset>(),
              onOffset);
    // The attribute value_offset0 carries the first half of the offset pair.
    EXPECT_EQ(on.firstChildElement("AddressColumnId").attribute("value_offset0").toInt(), onOffset.first);
    EXPECT_TRUE(model->readErrors.isEmpty());
}

TEST_F(VarTableTest, ValueBytesOutsideAByteAreRefusedWithAMessage)
{
    QDomDocument doc;
    // 300 does not fit into a byte, whose range is 0 to 255. The second row uses both ends of that
    // range, 0 and 255, and has to be accepted.
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<root><Vars><row><AddressColumnId value=\"D0\"/><LabelColumnCommentID value=\"a\"/>"
        "<TypeColumnId path=\"\"/><ValueColumnId value=\"300,1\"/><DataType name=\"\" baseType=\"8\"/></row>"
        "<row><AddressColumnId value=\"D1\"/><LabelColumnCommentID value=\"b\"/><TypeColumnId path=\"\"/>"
        "<ValueColumnId value=\"1,0,255\"/><DataType name=\"\" baseType=\"8\"/></row></Vars></root>")));
    model->readXml(doc.documentElement(), QStringLiteral("Vars"));
    // A refused value does not cost the row: both rows are there.
    ASSERT_EQ(model->rowCount(), 2);
    // The whole value is dropped, including the valid 1 after the 300, so no shortened byte list
    // is left in the cell.
    EXPECT_FALSE(model->QStandardItemModel::data(cell(0, model->valueTitle)).isValid());
    EXPECT_EQ(model->QStandardItemModel::data(cell(1, model->valueTitle)).value<ValueBytes>(), (ValueBytes{1, 0, 255}));
    // One message for the one bad row, quoting the offending number so that a user can find it.
    ASSERT_EQ(model->readErrors.size(), 1);
    EXPECT_TRUE(model->readErrors.first().contains(QStringLiteral("300"))) << model->readErrors.first().toStdString();
}

TEST_F(VarTableTest, CopiedMemberRowPastesAsATopLevelRowOfTheMemberType)
{
    addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    const QModelIndex speed = model->index(0, 0, model->index(0, 0));
    // The name given here marks the clipboard content, and pasting takes it only under the same
    // name, as the last step of this test shows.
    copyRowsToClipboard(model, {speed}, QStringLiteral("VarTreeModel"));
    // Row 1 under an invalid parent means the top level, directly below m.
    pasteRowsFromClipboard(model, 1, QStringLiteral("VarTreeModel"), QModelIndex());
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(text(1, model->nameTitle), QStringLiteral("Speed"));
    EXPECT_EQ(varTypeAt(model, model->index(1, 0)).kind(), K::Array);
    // The element rows come along, so the pasted variable is complete with its three elements.
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 3);
    // Another table's format does not paste.
    pasteRowsFromClipboard(model, 2, QStringLiteral("FBVarTreeModel"), QModelIndex());
    EXPECT_EQ(model->rowCount(), 2);
}

TEST_F(VarTableTest, ARowWhoseCommentHoldsAManualLineBreakIsCopiedAndPastedByKeys)
{
    // U+000B is the manual line break of texts copied from word processors.
    const QString comment = QStringLiteral("first line") + QChar(0x0b) + QStringLiteral("second line");
    addVar(QStringLiteral("note"), QStringLiteral("D0"), PLC_DataType(K::Int));
    model->setData(cell(0, model->descriptionTitle), comment);
    view->show();
    selectRows({0});
    // Copy and paste run through the view's key handling here, instead of the direct function
    // calls of the test above.
    QTest::keyClick(view->viewport(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view->viewport(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(model->rowCount(), 2);
    // Both rows must hold the identical text, with the line break neither lost nor replaced.
    EXPECT_EQ(columnTexts(model->descriptionTitle), (QStringList{comment, comment}));
}

TEST_F(VarTableTest, AutoNumberingAndPlainEditsOfAddresses)
{
    for (int i = 0; i < 6; ++i)
        addVar(QStringLiteral("v%1").arg(i), QString(), PLC_DataType(K::Bool));
    struct Case
    {
        // Rows to select; current is the row of the edited cell, which need not be the first
        // selected one.
        QList<int> rows;
        int current;
        const char *text;
        QStringList expected; // of all six rows
    };
    // Numbering starts at the first selected row, not at the current one: with rows 2, 4 and 5
    // selected and row 4 current, D100 goes to row 2, D101 to row 4 and D102 to row 5. X counts in
    // octal, so X7 is followed by X10, while M7 is followed by M8. The other texts are not
    // numbered and go into the current cell alone, as D100.3 does in row 2.
    const Case cases[] = {
        {{2, 4, 5}, 4, "D100", {"", "", "D100", "", "D101", "D102"}},
        {{1, 2, 3}, 1, "X7", {"", "X7", "X10", "X11", "", ""}},
        {{1, 2, 3}, 1, "M7", {"", "M7", "M8", "M9", "", ""}},
        {{1, 2, 3}, 2, "D100.3", {"", "", "D100.3", "", "", ""}},
        {{1, 2, 3}, 2, "V0", {"", "", "V0", "", "", ""}},
        {{1, 2, 3}, 2, "Z1", {"", "", "Z1", "", "", ""}},
        {{1, 2, 3}, 2, "%MW1", {"", "", "%MW1", "", "", ""}},
    };
    for (const Case &c : cases) {
        // Empties all six addresses before each case, so the untouched rows can be checked as
        // well.
        for (int r = 0; r < 6; ++r)
            model->QStandardItemModel::setData(cell(r, model->addressTitle), QString());
        selectRows(c.rows);
        ASSERT_TRUE(autoNumberAddresses(model, cell(c.current, model->addressTitle), QString::fromLatin1(c.text), false))
            << c.text;
        QStringList stored;
        for (int r = 0; r < 6; ++r)
            stored << model->QStandardItemModel::data(cell(r, model->addressTitle)).toString();
        EXPECT_EQ(stored, c.expected) << c.text;
    }
    // Numbering pushed one step per run; undo puts the previous texts back.
    stack.clear();
    for (int r = 0; r < 6; ++r)
        model->QStandardItemModel::setData(cell(r, model->addressTitle), QString());
    selectRows({0, 1, 2, 3});
    // Without an edited text, numbering continues from the address already stored in the first
    // selected row.
    model->QStandardItemModel::setData(cell(0, model->addressTitle), QStringLiteral("D10"));
    ASSERT_TRUE(canAutoNumber(model));
    ASSERT_TRUE(autoNumberSelectedRows(model));
    EXPECT_EQ(columnTexts(model->addressTitle).mid(0, 4), (QStringList{"D10", "D11", "D12", "D13"}));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Auto-number Addresses"));
    stack.undo();
    EXPECT_EQ(model->QStandardItemModel::data(cell(1, model->addressTitle)).toString(), QString());
    // Disabled for one row and for an address without letters.
    selectRows({0});
    EXPECT_FALSE(canAutoNumber(model));
    selectRows({0, 1});
    model->QStandardItemModel::setData(cell(0, model->addressTitle), QStringLiteral("100"));
    EXPECT_FALSE(canAutoNumber(model));
}

TEST_F(VarTableTest, BatchEditOfTypesIsOneStepAndMarksTheRows)
{
    for (int i = 0; i < 4; ++i)
        addVar(QStringLiteral("v%1").arg(i), QString(), PLC_DataType(K::Int));
    // Row 3 is a Motor before the batch edit, so the edit finds nothing to change there although
    // the row is selected.
    model->setData(cell(3, model->typeTitle), QVariant::fromValue(motorType()));
    selectRows({1, 2, 3});
    ASSERT_TRUE(batchEditRows(model, cell(1, model->typeTitle), QVariant::fromValue(motorType()), true, false));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0), QStringLiteral("Batch edit"));
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 2);
    EXPECT_EQ(model->rowCount(model->index(2, 0)), 2);
    // Marking shows which rows the batch edit changed, and it covers the member rows below a
    // changed row too.
    EXPECT_TRUE(isMarkedRow(model, model->index(1, 0)));
    EXPECT_TRUE(isMarkedRow(model, model->index(0, 0, model->index(1, 0))));
    EXPECT_FALSE(isMarkedRow(model, model->index(3, 0))); // it was a Motor already
    EXPECT_EQ(model->data(cell(1, model->nameTitle), Qt::BackgroundRole).value<QColor>(), QColor(255, 248, 198));
    stack.undo();
    EXPECT_EQ(varTypeAt(model, model->index(1, 0)).kind(), K::Int);
    EXPECT_EQ(varTypeAt(model, model->index(2, 0)).kind(), K::Int);
    // Undoing the type must also remove the member rows that came with Motor.
    EXPECT_EQ(model->rowCount(model->index(1, 0)), 0);
    EXPECT_EQ(stack.count(), 1); // undo recorded nothing new
    stack.redo();
    EXPECT_EQ(model->rowCount(model->index(2, 0)), 2);
}

TEST_F(VarTableTest, SortingByNameIsStableCaseSensitiveAndUndoable)
{
    // Both rows named A also share the address A1, so only their comments can tell them apart.
    for (const char *name : {"b", "A", "a", "A"})
        addVar(QString::fromLatin1(name), QString::fromLatin1(name) + QStringLiteral("1"), PLC_DataType(K::Int));
    // Equal names keep their order: tell them apart by their comments.
    model->setData(cell(1, model->descriptionTitle), QStringLiteral("first"));
    model->setData(cell(3, model->descriptionTitle), QStringLiteral("second"));
    const int nameColumn = findHeaderColumn(model, model->nameTitle);
    // Order 0 is ascending and 1 descending. Comparison is by character code, so A (65) comes
    // before a (97) and b (98).
    model->sortByColumn(nameColumn, 0, true);
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"A", "A", "a", "b"}));
    EXPECT_EQ(columnTexts(model->descriptionTitle).mid(0, 2), (QStringList{"first", "second"}));
    ASSERT_EQ(stack.count(), 1);
    model->sortByColumn(nameColumn, 0, true); // already ordered
    EXPECT_EQ(stack.count(), 1);
    model->sortByColumn(nameColumn, 1, true);
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"b", "a", "A", "A"}));
    // Undo restores the sort state together with the rows: the first one returns to ascending by
    // name, the second to the unsorted state, where the column is -1.
    stack.undo();
    EXPECT_EQ(model->sortOrder, 0);
    EXPECT_EQ(model->sortColumn, nameColumn);
    stack.undo();
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"b", "A", "a", "A"}));
    EXPECT_EQ(model->sortColumn, -1);
}

TEST_F(VarTableTest, UndoCommandsOfRowsPushUndoRedo)
{
    const QModelIndex motor = addVar(QStringLiteral("m"), QStringLiteral("D0"), motorType());
    addVar(QStringLiteral("a"), QStringLiteral("D10"), PLC_DataType(K::Int));
    addVar(QStringLiteral("b"), QStringLiteral("D11"), PLC_DataType(K::Int));
    addVar(QStringLiteral("c"), QStringLiteral("D12"), PLC_DataType(K::Int));
    Q_UNUSED(motor)

    // Add, undo, redo twice: fresh copies each time.
    view->setCurrentIndex(model->index(3, 0));
    view->appendRow();
    ASSERT_EQ(model->rowCount(), 5);
    // Undoing the append removes the row and with it its items, so a second redo works only if the
    // command can build the row again.
    for (int i = 0; i < 2; ++i) {
        stack.undo();
        EXPECT_EQ(model->rowCount(), 4);
        stack.redo();
        ASSERT_EQ(model->rowCount(), 5);
        EXPECT_EQ(varTypeAt(model, model->index(4, 0)).kind(), K::Int);
    }
    // Delete three rows at once (given out of order): one step, children back and expanded.
    view->deleteRows({model->index(2, 0), model->index(0, 0), model->index(4, 0)});
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"a", "c"}));
    stack.undo();
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"m", "a", "b", "c", ""}));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    EXPECT_TRUE(view->isExpanded(model->index(0, 0)));
    stack.redo();
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"a", "c"}));
    // Leaves all five rows in place for the next two parts.
    stack.undo();

    // Find and Replace of one name: undo restores it and reports the result row.
    // Row 0 under top-level row 0 is the member Speed of m.
    int undone = -1;
    // Both zeros are row numbers, the member's and its parent's; 7 is handed back through sigUndo
    // and does not touch the table.
    auto *renameSpeed = new ModifyVarTreeAddressItemCmd(model, 0, 0, 7, QStringLiteral("Speeds"));
    QObject::connect(renameSpeed, &ModifyVarTreeAddressItemCmd::sigUndo, [&undone](int row) { undone = row; });
    // Pushing runs redo(), which does the rename, and hands the command over to the stack. It also
    // discards the delete step undone above.
    stack.push(renameSpeed);
    EXPECT_EQ(text(0, model->nameTitle, model->index(0, 0)), QStringLiteral("Speeds"));
    stack.undo();
    EXPECT_EQ(text(0, model->nameTitle, model->index(0, 0)), QStringLiteral("Speed"));
    EXPECT_EQ(undone, 7);

    // A whole-table replacement restores every row and member.
    auto *replace = new ReplaceVarTreeModelCmd(model);
    // The old state has to be captured before the rows are cleared, and the new one only after z
    // is in place.
    replace->captureOldModel();
    model->setRowCount(0);
    addVar(QStringLiteral("z"), QStringLiteral("D50"), PLC_DataType(K::Dint));
    replace->captureNewModel();
    // The first redo() runs on a table that already shows the new state, so it must not end up
    // with doubled rows.
    stack.push(replace);
    stack.undo();
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"m", "a", "b", "c", ""}));
    EXPECT_EQ(model->rowCount(model->index(0, 0)), 2);
    stack.redo();
    EXPECT_EQ(columnTexts(model->nameTitle), (QStringList{"z"}));
}
