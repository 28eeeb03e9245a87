/*
 * Composes a type from an element type, an optional pointer or reference and optional array
 * bounds. setDataType takes a type apart into the widgets, updateModeWidgets keeps their
 * visibility in step with the choices, and on_btnOK_clicked assembles them into m_result. When
 * pointer and array are both ticked, m_pointerToArray decides the nesting: a pointer to an array
 * if set, an array of pointers if not. OK and Cancel set m_accepted before closing, because the
 * owner reads it during the close event.
 */
#include "TypeDefineForm.h"

#include <foundation/widgets/ModernMessageBox.h>
#include "TypeText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace K = PLC_TypeKind;

namespace {

// Kinds that can stand as the element type in the list. Pointers, references and arrays are left
// out because the check boxes add them around the element.
bool isOfferedKind(qint32 kind)
{
    return kind != K::Const && kind != K::Pointer && kind != K::Reference && kind != K::Array
           && kind != K::Wildcard && kind != K::Invalid;
}

bool isPointerKind(qint32 kind)
{
    return kind == K::Pointer || kind == K::Reference;
}

PLC_DataType stringOf(qint32 bytes)
{
    PLC_DataType type(K::String);
    type.setByteSize(bytes);
    return type;
}

// Sets the object name and passes the widget through, so creation and naming fit in one
// expression. connectSlotsByName matches the on_ slots against these names, so renaming a widget
// cuts it off from its slot.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TypeDefineForm::TypeDefineForm(QWidget *parent)
    : QWidget(parent)
{
    // The widgets must exist and be named before connectSlotsByName looks for them.
    buildUi();
    QMetaObject::connectSlotsByName(this);
    // The three check boxes share one slot, which name matching cannot provide, so they are
    // connected by hand.
    connect(m_checkBoxPt, &QCheckBox::toggled, this, &TypeDefineForm::onModeCheckBoxToggled);
    connect(m_checkBoxRef, &QCheckBox::toggled, this, &TypeDefineForm::onModeCheckBoxToggled);
    connect(m_checkBoxArray, &QCheckBox::toggled, this, &TypeDefineForm::onModeCheckBoxToggled);
    installEventFilter(this);
    m_lineEditNumber->installEventFilter(this);
}

void TypeDefineForm::buildUi()
{
    resize(500, 135);
    setWindowTitle(tr("Define data type"));
    auto *vertical = named(new QVBoxLayout(this), "verticalLayout");
    m_row1 = named(new QHBoxLayout, "horizontalLayout");
    m_labelAry = named(new QLabel(tr("ARRAY ["), this), "label_Ary");
    m_lineEditNumber = named(new QLineEdit(this), "lineEditNumber");
    m_lineEditNumber->setMaxLength(256);
    m_lineEditNumber->setToolTip(tr("similar as 1..3,5..8"));
    m_labelOf = named(new QLabel(tr(" ] OF"), this), "label_of");
    m_labelPointer = named(new QLabel(tr("POINTER TO"), this), "labelPointer");
    m_comboBoxType = named(new QComboBox(this), "comboBoxType");
    m_comboBoxType->setEditable(true);
    m_comboBoxType->setInsertPolicy(QComboBox::InsertAtCurrent);
    auto *completer = new QCompleter(m_comboBoxType->model(), m_comboBoxType);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    m_comboBoxType->setCompleter(completer);
    m_labelL = named(new QLabel(tr("("), this), "label_L");
    m_spinBoxStrLength = named(new QSpinBox(this), "spinBox_strLength");
    // Limits the string length; setValue clamps a length outside 1 to 128 into this range.
    m_spinBoxStrLength->setRange(1, 128);
    m_spinBoxStrLength->setFixedWidth(50);
    m_labelR = named(new QLabel(tr(")"), this), "label_R");
    for (QWidget *widget : {static_cast<QWidget *>(m_labelAry), static_cast<QWidget *>(m_lineEditNumber),
                            static_cast<QWidget *>(m_labelOf), static_cast<QWidget *>(m_labelPointer),
                            static_cast<QWidget *>(m_comboBoxType), static_cast<QWidget *>(m_labelL),
                            static_cast<QWidget *>(m_spinBoxStrLength), static_cast<QWidget *>(m_labelR)})
        m_row1->addWidget(widget);
    vertical->addLayout(m_row1);

    auto *row2 = named(new QHBoxLayout, "horizontalLayout_2");
    m_checkBoxPt = named(new QCheckBox(tr("POINTER"), this), "checkBoxPt");
    m_checkBoxRef = named(new QCheckBox(tr("REFERENCE"), this), "checkBoxRef");
    m_checkBoxArray = named(new QCheckBox(tr("ARRAY"), this), "checkBoxArray");
    m_pushButtonPointerToArray = named(new QPushButton(QStringLiteral("\u21CC"), this), "pushButtonPointerToArray");
    QFont font = m_pushButtonPointerToArray->font();
    font.setPointSize(20);
    m_pushButtonPointerToArray->setFont(font);
    m_pushButtonPointerToArray->setMaximumSize(30, 22);
    row2->addWidget(m_checkBoxPt);
    row2->addWidget(m_checkBoxRef);
    row2->addWidget(m_checkBoxArray);
    row2->addWidget(m_pushButtonPointerToArray);
    row2->addStretch();
    vertical->addLayout(row2);

    auto *row3 = named(new QHBoxLayout, "horizontalLayout_4");
    row3->addStretch();
    auto *ok = named(new QPushButton(tr("OK"), this), "btnOK");
    ok->setDefault(true);
    row3->addWidget(ok);
    row3->addWidget(named(new QPushButton(tr("Cancel"), this), "btnCancel"));
    // The Reset button's object name is plain pushButton, which leads its click to
    // on_pushButton_clicked.
    row3->addWidget(named(new QPushButton(tr("Reset"), this), "pushButton"));
    vertical->addLayout(row3);
}

void TypeDefineForm::setDataType(const PLC_DataType &type, const QList<PLC_DataType> &offered)
{
    // Kept so that Reset can load the same type and list again.
    m_opening = type;
    m_offered = offered;
    // Toggling would run updateModeWidgets on half-loaded state, so the signals are held back and
    // the update is made once at the end.
    const QSignalBlocker blockPt(m_checkBoxPt);
    const QSignalBlocker blockRef(m_checkBoxRef);
    const QSignalBlocker blockArray(m_checkBoxArray);
    m_checkBoxPt->setChecked(false);
    m_checkBoxRef->setChecked(false);
    PLC_DataType work = type;
    // For a pointer to an array, the outer level sets the check box and the rest works on the
    // array inside. For an array of references to INT, the flag stays false, REFERENCE is ticked
    // from the element and ARRAY from the type itself.
    m_pointerToArray = type.isPointerToArray();
    if (m_pointerToArray) {
        (type.kind() == K::Pointer ? m_checkBoxPt : m_checkBoxRef)->setChecked(true);
        work = elementTypeOf(type);
    } else {
        const PLC_DataType inner = work.kind() == K::Array ? elementTypeOf(work) : work;
        if (isPointerKind(inner.kind()))
            (inner.kind() == K::Pointer ? m_checkBoxPt : m_checkBoxRef)->setChecked(true);
    }
    m_checkBoxArray->setChecked(work.kind() == K::Array);
    m_lineEditNumber->setText(arrayBoundsText(work));
    const PLC_DataType innermost = PLC_DataType::innermostElementType(work, true);
    if (innermost.kind() == K::String)
        m_spinBoxStrLength->setValue(innermost.byteSize());
    fillTypeList(offered, innermost);
    // Needed even after fillTypeList, which skips the update when no entry was selected.
    updateModeWidgets();
}

void TypeDefineForm::fillTypeList(const QList<PLC_DataType> &types, const PLC_DataType &selected)
{
    const QSignalBlocker blocker(m_comboBoxType);
    m_comboBoxType->clear();
    int current = -1;
    for (const PLC_DataType &type : types) {
        if (!isOfferedKind(type.kind()))
            continue;
        m_comboBoxType->addItem(type.toText(), QVariant::fromValue(type));
        // Any string entry matches a selected string whatever its length, since the length is held
        // in the spin box: STRING(20) selects STRING. If several entries match, the last one wins.
        if (type.equals(selected) || (selected.kind() == K::String && type.kind() == K::String))
            current = m_comboBoxType->count() - 1;
    }
    // Without a match the index is -1 and no entry is selected.
    m_comboBoxType->setCurrentIndex(current);
    if (m_comboBoxType->currentData().canConvert<PLC_DataType>())
        updateModeWidgets();
}

void TypeDefineForm::updateModeWidgets()
{
    // Without a selected entry, value() returns a default-constructed type, so isValid() makes
    // sure that real data is behind the kind.
    const bool isString = m_comboBoxType->currentData().value<PLC_DataType>().kind() == K::String
                          && m_comboBoxType->currentData().isValid();
    const bool pointer = m_checkBoxPt->isChecked() || m_checkBoxRef->isChecked();
    const bool array = m_checkBoxArray->isChecked();
    m_labelPointer->setText(m_checkBoxRef->isChecked() ? tr("REFERENCE TO") : tr("POINTER TO"));
    m_labelPointer->setVisible(pointer);
    m_labelAry->setEnabled(array);
    m_labelOf->setEnabled(array);
    m_lineEditNumber->setEnabled(array);
    m_pushButtonPointerToArray->setVisible(pointer && array);
    // The length is offered only where on_btnOK_clicked uses it: for a plain string, an array of
    // strings or a pointer to an array of strings. A pointer directly to a string, alone or as an
    // array element, always gets 128 there, so the field is hidden. Both conditions must change
    // together.
    const bool showLength = isString && !(pointer && !(m_pointerToArray && array));
    m_labelL->setVisible(showLength);
    m_spinBoxStrLength->setVisible(showLength);
    m_labelR->setVisible(showLength);
    // Must come last, because it depends on whether the swap button was just hidden.
    placePointerLabel();
}

// Moves the pointer label to where it reads correctly: before ARRAY [ for a pointer to an array,
// otherwise right before the element type.
void TypeDefineForm::placePointerLabel()
{
    // isHidden() reflects the setVisible call even while the form itself is not on screen;
    // isVisible() would then be false in either case.
    const bool beforeArray = m_pointerToArray && !m_pushButtonPointerToArray->isHidden();
    QWidget *anchor = beforeArray ? static_cast<QWidget *>(m_labelAry) : static_cast<QWidget *>(m_comboBoxType);
    const int anchorIndex = m_row1->indexOf(anchor);
    const int labelIndex = m_row1->indexOf(m_labelPointer);
    if (labelIndex == anchorIndex - 1)
        return;
    m_row1->removeWidget(m_labelPointer);
    // The anchor's index is looked up again because removing the label may shift it. With the
    // label at 0 and the type box at 4, the box is at 3 after the removal.
    m_row1->insertWidget(m_row1->indexOf(anchor), m_labelPointer);
}

// Makes POINTER and REFERENCE exclude each other while still allowing both to be off. Unticking
// the other box calls this slot again with checked false, which only refreshes the widgets.
void TypeDefineForm::onModeCheckBoxToggled(bool checked)
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (box && checked) {
        if (box == m_checkBoxPt)
            m_checkBoxRef->setChecked(false);
        else if (box == m_checkBoxRef)
            m_checkBoxPt->setChecked(false);
    }
    updateModeWidgets();
}

// Flips the nesting: ARRAY [1..3] OF POINTER TO INT becomes POINTER TO ARRAY [1..3] OF INT, and
// back.
void TypeDefineForm::on_pushButtonPointerToArray_clicked()
{
    m_pointerToArray = !m_pointerToArray;
    updateModeWidgets();
}

// Choosing a string or leaving one changes whether the length field is shown.
void TypeDefineForm::on_comboBoxType_currentIndexChanged(int index)
{
    if (m_comboBoxType->itemData(index).canConvert<PLC_DataType>())
        updateModeWidgets();
}

// Drops the edits by loading the type that the form was last given.
void TypeDefineForm::on_pushButton_clicked()
{
    setDataType(m_opening, m_offered);
}

void TypeDefineForm::on_btnCancel_clicked()
{
    m_accepted = false;
    close();
}

// Checks the bounds before an array type is built and returns an empty text when they pass.
// "1..3,5..8" has two dimensions; up to four are accepted.
QString TypeDefineForm::boundsError(const QString &bounds)
{
    const QStringList parts = bounds.split(QLatin1Char(','));
    if (parts.size() >= 5)
        return tr("arys too much");
    for (const QString &part : parts) {
        const QStringList pieces = part.split(QLatin1String(".."));
        // Each dimension needs exactly one "..", so "5", "1..2..3" and the empty part after a
        // trailing comma are refused.
        if (pieces.size() != 2)
            return tr("format error");
        const int low = pieces.at(0).trimmed().toInt();
        const int high = pieces.at(1).trimmed().toInt();
        // Equal bounds pass, so 3..3 is an array of one element, while a negative lower bound is
        // refused.
        if (low < 0 || high < low)
            return tr("format error");
    }
    return QString();
}

void TypeDefineForm::on_btnOK_clicked()
{
    PLC_DataType element = m_comboBoxType->currentData().value<PLC_DataType>();
    const bool pointer = m_checkBoxPt->isChecked() || m_checkBoxRef->isChecked();
    const qint32 pointerKind = m_checkBoxRef->isChecked() ? K::Reference : K::Pointer;
    const QString bounds = m_lineEditNumber->text().simplified();
    // ARRAY ticked with blank bounds counts as no array.
    const bool array = m_checkBoxArray->isChecked() && !bounds.isEmpty();
    PLC_DataType result;
    // Builds what lies inside the array first. The element stays bare if there is no pointer or if
    // the pointer goes around the array later; otherwise the pointer is applied here, so that an
    // array of pointers results.
    if (!pointer || (array && m_pointerToArray)) {
        if (element.kind() == K::String)
            element.setByteSize(m_spinBoxStrLength->value());
        result = element;
    } else {
        // The length field is hidden in this case, so its value is not used.
        if (element.kind() == K::String)
            element = stringOf(128);
        result = PLC_DataType(pointerKind, element);
    }
    if (array) {
        const QString error = boundsError(bounds);
        if (!error.isEmpty()) {
            ModernMessageBox::warning(this, tr("error"), error, QMessageBox::Ok);
            // The form stays open for correction, with m_result and m_accepted untouched.
            return;
        }
        QString arrayError;
        const PLC_DataType arrayType = makeArrayType(bounds, result, &arrayError);
        // makeArrayType can still refuse bounds that passed the first check, and it supplies its
        // own message.
        if (!arrayType.isValid()) {
            ModernMessageBox::warning(this, tr("error"), arrayError, QMessageBox::Ok);
            return;
        }
        // With bounds 1..3, element INT and REFERENCE ticked, a set m_pointerToArray gives a
        // reference to an array of INT. Otherwise result was already a reference to INT, and
        // arrayType is the array of those.
        result = pointer && m_pointerToArray ? PLC_DataType(pointerKind, arrayType) : arrayType;
    }
    // Both members must be set before close(), since the owner collects the result while the close
    // event is delivered.
    m_result = result;
    m_accepted = true;
    close();
}

bool TypeDefineForm::eventFilter(QObject *watched, QEvent *event)
{
    // Return or the keypad's Enter, pressed in the bounds field or on the form itself, acts as OK.
    // The form filters its own events too, so one handler serves both.
    if ((watched == this || watched == m_lineEditNumber) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            on_btnOK_clicked();
        }
    }
    return QWidget::eventFilter(watched, event);
}
