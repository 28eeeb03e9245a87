/*
 * Drives the widgets in which a user enters a constant or defines a type, through their real child
 * controls. The value editor shows a combo box or a line edit depending on the type's kind and
 * reports finished or refused entries by signals. The type form builds a type from check boxes,
 * bounds and an element type, and the type control opens that form as a popup and takes over its
 * result. Children are mostly found by class or object name, so renaming a control in the form or
 * the control breaks these tests.
 */
#include <PrintQt.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <plcmodel/PLCConstValueEdit.h>
#include <plcmodel/TypeDefineCtrl.h>
#include <plcmodel/TypeDefineForm.h>
#include <plcmodel/TypeLists.h>
#include <plcmodel/TypeTable.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace K = PLC_TypeKind;

namespace {

PLC_DataType typeOf(const char *text)
{
    return PLC_DataType::fromDeclarationText(QString::fromUtf8(text));
}

QList<PLC_DataType> offeredTypes()
{
    const std::list<PLC_DataType> known = knownTypeList({});
    return QList<PLC_DataType>(known.begin(), known.end());
}

// Sets the text in one go instead of typing it, so no single key can be refused. Return then ends
// the edit, and the focus is set first as it would be for a user.
void finishEdit(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(ConstValueEdit, ComboKinds)
{
    PLCConstValueEdit boolEdit(PLC_DataType(K::Bool));
    QSignalSpy finished(&boolEdit, &PLCConstValueEdit::sigEditingFinished);
    EXPECT_EQ(boolEdit.valueText(), QStringLiteral("False"));
    // The text has to match an entry exactly. "TRUE" is not the entry "True", so the value stays
    // False and no signal is sent.
    boolEdit.setValueText(QStringLiteral("TRUE"));
    EXPECT_EQ(boolEdit.valueText(), QStringLiteral("False"));
    EXPECT_EQ(finished.count(), 0);
    boolEdit.setValueText(QStringLiteral("True"));
    EXPECT_EQ(finished.count(), 1);
    QByteArray bytes;
    EXPECT_TRUE(boolEdit.valueBytes(bytes));
    EXPECT_EQ(bytes.toHex(), QByteArray("01"));

    PLCConstValueEdit axis(findTypeByName(QStringLiteral("AXIS_REF")));
    axis.setValueText(QStringLiteral("AXIS_REF#AXIS_3"));
    EXPECT_EQ(axis.valueText(), QStringLiteral("AXIS_REF#AXIS_3"));
    ASSERT_TRUE(axis.valueBytes(bytes));
    EXPECT_EQ(bytes.toHex(), QByteArray("0300"));
    // An enumeration without members has nothing to select, so there is no text and no bytes can
    // be given.
    PLCConstValueEdit empty(PLC_DataType(QStringLiteral("E"), PLC_EnumValueList()));
    EXPECT_TRUE(empty.valueText().isEmpty());
    EXPECT_FALSE(empty.valueBytes(bytes));
    // A dereferenced pointer is edited like the type it points to, so a BOOL target gets the combo
    // box.
    PLCConstValueEdit deref(PLC_DataType(K::Deref, PLC_DataType(K::Bool)));
    EXPECT_NE(deref.findChild<QComboBox *>(), nullptr);
}

TEST(ConstValueEdit, LineKinds)
{
    PLCConstValueEdit text(PLC_DataType(K::String));
    auto *line = text.findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maxLength(), 128);
    line->setText(QStringLiteral("abc"));
    // The field shows the bare text, and valueText adds the double quotes that a STRING literal
    // needs.
    EXPECT_EQ(text.valueText(), QStringLiteral("\"abc\""));
    text.setValueText(QStringLiteral("'xy'"));
    EXPECT_EQ(line->text(), QStringLiteral("xy"));
    // Text without quotes is no STRING literal, so it empties the field instead of being shown.
    text.setValueText(QStringLiteral("ab"));
    EXPECT_TRUE(line->text().isEmpty());

    PLCConstValueEdit integer(PLC_DataType(K::Int));
    QSignalSpy intFinished(&integer, &PLCConstValueEdit::sigEditingFinished);
    QSignalSpy intErrors(&integer, &PLCConstValueEdit::sigEditingErrorFinished);
    auto *intLine = integer.findChild<QLineEdit *>();
    EXPECT_EQ(intLine->validator(), nullptr);
    EXPECT_TRUE(intLine->text().isEmpty());
    finishEdit(intLine, QStringLiteral("x"));
    // An INT entry that is no number ends without either signal, unlike the REAL below, which
    // reports its refusal.
    EXPECT_EQ(intFinished.count() + intErrors.count(), 0);

    PLCConstValueEdit real(PLC_DataType(K::Real));
    QSignalSpy realFinished(&real, &PLCConstValueEdit::sigEditingFinished);
    QSignalSpy realErrors(&real, &PLCConstValueEdit::sigEditingErrorFinished);
    auto *realLine = real.findChild<QLineEdit *>();
    EXPECT_EQ(realLine->text(), QStringLiteral("0.0"));
    finishEdit(realLine, QStringLiteral("1.5"));
    EXPECT_EQ(realFinished.count(), 1);
    // 1e39 exceeds the largest float, about 3.4e38. The entry is reported through the error
    // signal, and the field is coloured to show it.
    finishEdit(realLine, QStringLiteral("1e39"));
    EXPECT_EQ(realErrors.count(), 1);
    EXPECT_EQ(real.styleSheet(), QStringLiteral("QLineEdit { background-color: #FFD1FF; }"));

    PLCConstValueEdit tod(PLC_DataType(K::Tod));
    QSignalSpy todFinished(&tod, &PLCConstValueEdit::sigEditingFinished);
    auto *todLine = tod.findChild<QLineEdit *>();
    EXPECT_EQ(todLine->text(), QStringLiteral("0"));
    todLine->setFocus();
    QTest::keyClick(todLine, Qt::Key_Return);
    // Return on the untouched start text sends no finished signal.
    EXPECT_EQ(todFinished.count(), 0);
    EXPECT_EQ(PLCConstValueEdit(PLC_DataType(K::Bcd)).findChild<QLineEdit *>()->text(), QStringLiteral("0000"));
}

// Each kind whose constant is typed against a pattern is held to the input rule: an entry it does not take,
// typed with keys and ended with Return, is refused with a tip that names what the kind takes, and the field
// keeps its text.
TEST(ConstValueEdit, EachPatternedKindRefusesWhatItDoesNotTakeWithItsTip)
{
    // The rule is set for the application and not for a single field, so it goes in before the
    // editors are created.
    NumberEntryRule::applyToApplication();
    const struct
    {
        qint32 kind;
        const char *typed;
        const char *accepted;
    } kinds[] = {
        {K::Word, "1G", "a decimal number (K may lead) or a hexadecimal one (H) or a binary one (B)"},
        {K::Dword, "H1Z", "a decimal number (K may lead) or a hexadecimal one (H) or a binary one (B)"},
        {K::Real, "1.5x", "a decimal number, such as 1.5 or -2e3"},
        {K::Bcd, "12a", "decimal digits"},
        // Refused at its last key: a key after a refused one is a new entry.
        {K::Tod, "24", "a time of day from 0:00:00 to 23:59:59.999"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.typed);
        PLCConstValueEdit edit{PLC_DataType(k.kind)};
        edit.show();
        // Keys and focus go to the active window, so the editor is made active before anything is
        // typed.
        QApplication::setActiveWindow(&edit);
        auto *line = edit.findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        // The start text differs from kind to kind, for example "0.0" for REAL and "0000" for BCD,
        // so it is read here and not written in the table.
        const QString before = line->text();
        typeEntryOver(line, QString::fromLatin1(k.typed), Qt::Key_Return);
        EXPECT_EQ(line->text(), before);
        // The tip is built from the typed text, what the kind accepts and the text that is kept,
        // so all three are checked at once.
        EXPECT_EQ(line->property("refusal").toString(),
                  refusalText(QString::fromLatin1(k.typed), QString::fromLatin1(k.accepted), before));
    }
}

TEST(ConstValueEdit, KindsVariablesAndFocus)
{
    PLCConstValueEdit edit(PLC_DataType(K::Word));
    auto *line = edit.findChild<QLineEdit *>();
    line->setText(QStringLiteral("H1234"));
    // Setting the kind it already has must not rebuild the editor, or the text the user has typed
    // would be lost.
    edit.setTypeKind(K::Word);
    EXPECT_EQ(edit.findChild<QLineEdit *>(), line);
    EXPECT_EQ(line->text(), QStringLiteral("H1234"));
    auto var = std::make_shared<PLC_Var>(nullptr, QStringLiteral("w"), K::Dword);
    var->setValueBytes(QByteArray::fromHex("aabbccdd"));
    edit.applyToVar(var);
    // The WORD editor writes its two bytes over the start of the value: H1234 becomes 34 12, and
    // the other two bytes of the DWORD stay.
    EXPECT_EQ(var->valueBytes().toHex(), QByteArray("3412ccdd"));
    edit.setTypeKind(K::Bool);
    EXPECT_NE(edit.findChild<QComboBox *>(), nullptr);
    EXPECT_EQ(edit.findChild<QLineEdit *>(), nullptr);

    QMouseEvent rightClick(QEvent::MouseButtonPress, QPointF(1, 1), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // The result true means that the editor handles the right click itself.
    EXPECT_TRUE(QCoreApplication::sendEvent(&edit, &rightClick));

    QWidget dialog;
    // The button is created first and so comes first in the focus order. focusValueInput has to
    // pass over it to reach the input.
    auto *button = new QPushButton(&dialog);
    auto *input = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    focusValueInput(&dialog);
    // Asks the dialog for its own focus child, which does not depend on the window system having
    // made the window active.
    EXPECT_EQ(dialog.focusWidget(), input);
    (void)button;
}

TEST(TypeDefineFormBounds, Messages)
{
    // An empty message means the bounds are accepted. Four dimensions are the limit, each written
    // as low..high, with the lower bound not above the upper.
    const QList<QPair<const char *, const char *>> cases = {
        {"0..9", ""}, {"1..2,3..4,5..6,7..8", ""}, {"1..2,3..4,5..6,7..8,9..10", "arys too much"},
        {"3..1", "format error"}, {"-1..5", "format error"}, {"5", "format error"},
        {"1..2..3", "format error"}, {"1..3,,5..8", "format error"}, {"a..3", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TypeDefineForm::boundsError(QString::fromUtf8(c.first)), QString::fromUtf8(c.second)) << c.first;
}

// Each test gets a new form, so check boxes and bounds do not carry over from one test to the
// next.
class TypeForm : public ::testing::Test
{
protected:
    template <typename T>
    T *child(const char *name) { return form.findChild<T *>(QString::fromUtf8(name)); }

    PLC_DataType accept()
    {
        child<QPushButton>("btnOK")->click();
        // This cannot be an ASSERT, because that macro returns without a value and the method has
        // to give back a type.
        EXPECT_TRUE(form.accepted());
        return form.resultType();
    }

    void selectElement(const char *text)
    {
        auto *combo = child<QComboBox>("comboBoxType");
        // A text that is not offered gives index -1, which would leave the combo box without a
        // selection.
        combo->setCurrentIndex(combo->findText(QString::fromUtf8(text)));
    }

    TypeDefineForm form;
};

TEST_F(TypeForm, LoadsAndBuildsShapes)
{
    form.setDataType(typeOf("POINTER TO ARRAY[0..3] OF BOOL"), offeredTypes());
    EXPECT_TRUE(child<QCheckBox>("checkBoxPt")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBoxArray")->isChecked());
    EXPECT_EQ(child<QLineEdit>("lineEditNumber")->text(), QStringLiteral("0..3"));
    EXPECT_EQ(accept().toText(), QStringLiteral("POINTER TO ARRAY[0..3] OF BOOL"));

    // Both shapes tick the same two boxes, so the form has to remember separately which of pointer
    // and array is the outer one.
    form.setDataType(typeOf("ARRAY[0..3] OF POINTER TO BOOL"), offeredTypes());
    EXPECT_TRUE(child<QCheckBox>("checkBoxPt")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("checkBoxArray")->isChecked());
    EXPECT_EQ(accept().toText(), QStringLiteral("ARRAY[0..3] OF POINTER TO BOOL"));

    form.setDataType(PLC_DataType(K::Int), offeredTypes());
    child<QCheckBox>("checkBoxArray")->setChecked(true);
    child<QLineEdit>("lineEditNumber")->setText(QStringLiteral("1..3, 5..8"));
    // The blank after the comma is dropped, so the bounds come back in one uniform spelling.
    EXPECT_EQ(accept().toText(), QStringLiteral("ARRAY[1..3,5..8] OF INT"));
    // With an array present, the pointer box makes the elements pointers. The button clicked next
    // turns this round into a pointer to the whole array.
    child<QCheckBox>("checkBoxPt")->setChecked(true);
    EXPECT_EQ(accept().toText(), QStringLiteral("ARRAY[1..3,5..8] OF POINTER TO INT"));
    child<QPushButton>("pushButtonPointerToArray")->click();
    EXPECT_EQ(accept().toText(), QStringLiteral("POINTER TO ARRAY[1..3,5..8] OF INT"));

    form.setDataType(PLC_DataType(K::Int), offeredTypes());
    child<QCheckBox>("checkBoxArray")->setChecked(true);
    // The array box is ticked but no bounds were entered since the type was loaded, so the result
    // stays a plain INT.
    EXPECT_EQ(accept().toText(), QStringLiteral("INT"));
}

TEST_F(TypeForm, StringLengthsCheckBoxesAndReset)
{
    form.setDataType(PLC_DataType(K::String), offeredTypes());
    selectElement("STRING");
    child<QSpinBox>("spinBox_strLength")->setValue(20);
    EXPECT_EQ(accept().toText(), QStringLiteral("STRING[20]"));
    child<QCheckBox>("checkBoxPt")->setChecked(true);
    // The form is not shown here, so isVisible would be false in any case. isHidden tells whether
    // the field itself was hidden.
    EXPECT_TRUE(child<QSpinBox>("spinBox_strLength")->isHidden());
    EXPECT_EQ(accept().toText(), QStringLiteral("POINTER TO STRING"));
    child<QCheckBox>("checkBoxArray")->setChecked(true);
    child<QLineEdit>("lineEditNumber")->setText(QStringLiteral("0..1"));
    child<QPushButton>("pushButtonPointerToArray")->click();
    // The length of 20 was dropped from the plain pointer but kept in the hidden field, and it
    // applies again to the elements of the array.
    EXPECT_EQ(accept().toText(), QStringLiteral("POINTER TO ARRAY[0..1] OF STRING[20]"));

    child<QCheckBox>("checkBoxRef")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>("checkBoxPt")->isChecked());
    // The reference box clears the pointer box, and unticking it does not bring the pointer back.
    child<QCheckBox>("checkBoxRef")->setChecked(false);
    EXPECT_FALSE(child<QCheckBox>("checkBoxPt")->isChecked());

    // This button resets shape, bounds and string length but keeps the chosen element type.
    child<QPushButton>("pushButton")->click();
    EXPECT_FALSE(child<QCheckBox>("checkBoxArray")->isChecked());
    EXPECT_TRUE(child<QLineEdit>("lineEditNumber")->text().isEmpty());
    EXPECT_EQ(child<QSpinBox>("spinBox_strLength")->value(), 128);
    EXPECT_EQ(child<QComboBox>("comboBoxType")->currentText(), QStringLiteral("STRING"));
}

TEST(TypeCtrl, OffersTypesInTheCurrentShape)
{
    TypeDefineCtrl ctrl;
    ctrl.setDataType(typeOf("ARRAY[1..5] OF INT"), offeredTypes());
    auto *combo = ctrl.findChild<QComboBox *>(QStringLiteral("comboBoxType"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), QStringLiteral("ARRAY[1..5] OF INT"));
    EXPECT_GE(combo->findText(QStringLiteral("ARRAY[1..5] OF REAL")), 0);
    EXPECT_GE(combo->findText(QStringLiteral("ARRAY[1..5] OF T_32Bit")), 0);
    // Each offered type is wrapped in the current shape, so a choice changes the element and keeps
    // the bounds.
    for (int i = 0; i < combo->count(); ++i)
        EXPECT_TRUE(combo->itemText(i).startsWith(QStringLiteral("ARRAY[1..5] OF "))) << combo->itemText(i).toStdString();

    ctrl.setDataType(typeOf("POINTER TO STRING(20)"), offeredTypes());
    // The length is declared in round brackets but shown in square ones, so the search text has to
    // use the latter.
    EXPECT_GE(combo->findText(QStringLiteral("POINTER TO STRING[20]")), 0);

    QSignalSpy changed(&ctrl, &TypeDefineCtrl::signalTypeChanged);
    // Typed text stands for the whole type. "int" gives a plain INT in any case, and the earlier
    // pointer shape is gone.
    combo->lineEdit()->setText(QStringLiteral("int"));
    ctrl.applyTypedText();
    EXPECT_EQ(ctrl.dataType().kind(), K::Int);
    EXPECT_EQ(changed.count(), 1);
    combo->lineEdit()->setText(QStringLiteral("NoSuchType"));
    ctrl.applyTypedText();
    // An unknown name is replaced by the text of the current type, and no change is reported.
    EXPECT_EQ(combo->lineEdit()->text(), QStringLiteral("INT"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(TypeCtrl, FormResultBecomesTheType)
{
    TypeDefineCtrl ctrl;
    ctrl.setDataType(PLC_DataType(K::Dint), offeredTypes());
    ctrl.show();
    QSignalSpy changed(&ctrl, &TypeDefineCtrl::signalTypeChanged);
    ctrl.findChild<QPushButton *>(QStringLiteral("btnArray"))->click();
    TypeDefineForm *form = ctrl.form();
    ASSERT_TRUE(form->isVisible());
    EXPECT_LE(form->width(), 430);
    form->findChild<QCheckBox *>(QStringLiteral("checkBoxArray"))->setChecked(true);
    form->findChild<QLineEdit *>(QStringLiteral("lineEditNumber"))->setText(QStringLiteral("0..7"));
    changed.clear();  // focus moving into the popup reports too
    form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ctrl.dataType().toText(), QStringLiteral("ARRAY[0..7] OF DINT"));
    EXPECT_EQ(changed.count(), 1);

    ctrl.findChild<QPushButton *>(QStringLiteral("btnArray"))->click();
    changed.clear();
    form->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    EXPECT_EQ(ctrl.dataType().toText(), QStringLiteral("ARRAY[0..7] OF DINT"));
    // Cancel keeps the type but still sends the signal once, so a receiver cannot take the signal
    // alone as proof of a new type.
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
