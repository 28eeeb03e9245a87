/*
 * Edits one PLC type through a combo box whose entries keep the pointer, reference and array shape
 * of the current type and swap only its innermost type. A picked entry, typed declaration text and
 * an accepted form all end up in m_type, and signalTypeChanged follows. setDataType itself stores
 * the type without a signal, then has rebuildTypeList fill the entries; opening the popup fills
 * them again from the current shape. Refills block the combo box's signals, so they are not taken
 * for a user's choice.
 */
#include "TypeDefineCtrl.h"

#include "TypeDefineComboBox.h"
#include "TypeDefineForm.h"
#include "TypeText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace K = PLC_TypeKind;

// Compares declaration texts: ARRAY[0..9] OF INT with innermost INT leaves the prefix "ARRAY[0..9]
// OF ", trailing space included. A plain type matches its own innermost text and succeeds with an
// empty prefix.
bool splitTypePrefix(const PLC_DataType &type, QString *prefix, PLC_DataType *innermost)
{
    *innermost = PLC_DataType::innermostElementType(type, true);
    prefix->clear();
    if (!innermost->isValid())
        return false;
    const QString t = type.toText().trimmed();
    const QString i = innermost->toText();
    if (t.isEmpty() || i.isEmpty())
        return false;
    if (t.compare(i, Qt::CaseInsensitive) == 0)
        return true;
    // The leading space demands a whole word, so a type ending in DINT is not split at INT.
    if (t.endsWith(QLatin1Char(' ') + i, Qt::CaseInsensitive)) {
        *prefix = t.left(t.size() - i.size());
        return true;
    }
    return false;
}

// Rebuilds the shape from the inside out by recursion: an array of pointers to INT with REAL as
// the new innermost type becomes an array of pointers to REAL. Whatever is not an array, pointer
// or reference counts as the innermost type and is replaced.
PLC_DataType replaceInnermostType(const PLC_DataType &shape, const PLC_DataType &innermost)
{
    if (shape.kind() == K::Array) {
        const PLC_DataType element = replaceInnermostType(elementTypeOf(shape), innermost);
        const QString bounds = arrayBoundsText(shape);
        // An array whose bounds give no text loses its array level and yields just the element.
        return bounds.isEmpty() ? element : makeArrayType(bounds, element);
    }
    if (shape.kind() == K::Pointer || shape.kind() == K::Reference)
        return PLC_DataType(shape.kind(), replaceInnermostType(elementTypeOf(shape), innermost));
    return innermost;
}

TypeDefineCtrl::TypeDefineCtrl(QWidget *parent)
    : QWidget(parent)
{
    m_form = new TypeDefineForm(this);
    // A child widget would otherwise appear inside the editor; on_btnArray_clicked later shows it
    // as a popup of its own.
    m_form->hide();
    setObjectName(QStringLiteral("TypeDefineCtrl"));
    resize(144, 23);
    setWindowTitle(tr("Form"));
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    m_comboBoxType = new TypeDefineComboBox(this);
    m_comboBoxType->setObjectName(QStringLiteral("comboBoxType"));
    m_comboBoxType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_comboBoxType->setEditable(true);
    // Typed text must not become an entry by itself, as it would carry no PLC_DataType;
    // applyTypedText parses it instead.
    m_comboBoxType->setInsertPolicy(QComboBox::NoInsert);
    // Shares the combo box's model, so completion follows every refill of the list.
    auto *completer = new QCompleter(m_comboBoxType->model(), m_comboBoxType);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    m_comboBoxType->setCompleter(completer);
    grid->addWidget(m_comboBoxType, 0, 0);
    m_btnArray = new QPushButton(tr("..."), this);
    m_btnArray->setObjectName(QStringLiteral("btnArray"));
    m_btnArray->setFixedWidth(20);
    grid->addWidget(m_btnArray, 0, 1);
    // Ties btnArray to on_btnArray_clicked by object name, so it must run after the names are set,
    // and a renamed button loses its slot.
    QMetaObject::connectSlotsByName(this);

    connect(m_comboBoxType->lineEdit(), &QLineEdit::editingFinished, this, &TypeDefineCtrl::applyTypedText);
    connect(m_comboBoxType, &TypeDefineComboBox::aboutToShow, this, &TypeDefineCtrl::rebuildTypeList);
    connect(m_comboBoxType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int index) {
        m_type = m_comboBoxType->itemData(index).value<PLC_DataType>();
        emit signalTypeChanged();
    });
    m_form->installEventFilter(this);
}

void TypeDefineCtrl::setDataType(const PLC_DataType &type, const QList<PLC_DataType> &offered)
{
    m_type = type;
    // Calls from this class pass m_offered itself, which needs no copy.
    if (&offered != &m_offered)
        m_offered = offered;
    {
        // Seeds the combo box with the new type, because rebuildTypeList reads the current entry
        // as the one to select again. Without this the old selection could win over the new type.
        const QSignalBlocker blocker(m_comboBoxType);
        m_comboBoxType->clear();
        m_comboBoxType->addItem(type.toText(), QVariant::fromValue(type));
        m_comboBoxType->setCurrentIndex(0);
    }
    rebuildTypeList();
}

void TypeDefineCtrl::hideArrayButton()
{
    m_btnArray->hide();
}

void TypeDefineCtrl::rebuildTypeList()
{
    QString prefix;
    PLC_DataType innermost;
    const bool shaped = splitTypePrefix(m_type, &prefix, &innermost);
    const QSignalBlocker blocker(m_comboBoxType);
    // Must be read before clear(), which discards the entry's data.
    const PLC_DataType previous = m_comboBoxType->currentData().value<PLC_DataType>();
    m_comboBoxType->clear();
    for (PLC_DataType candidateType : qAsConst(m_offered)) {
        const qint32 kind = candidateType.kind();
        if (kind == K::Const || kind == K::Pointer || kind == K::Reference || kind == K::Array
            || kind == K::Wildcard || kind == K::Invalid)
            continue;
        // A string keeps its current length: with STRING(20) as innermost type, the offered STRING
        // becomes STRING(20) too.
        const bool bothStrings = kind == K::String && innermost.kind() == K::String;
        if (bothStrings)
            candidateType.setByteSize(innermost.byteSize());
        PLC_DataType candidate = PLC_DataType::invalid();
        if (shaped) {
            const QString text = bothStrings && innermost.byteSize() != 128
                                     ? QStringLiteral("STRING(%1)").arg(innermost.byteSize())
                                     : candidateType.toText();
            candidate = PLC_DataType::fromDeclarationText(prefix + text);
        }
        // Falls back to rebuilding the type structurally when the shape had no readable prefix or
        // the composed text did not parse.
        if (!candidate.isValid())
            candidate = replaceInnermostType(m_type, candidateType);
        if (candidate.isValid())
            m_comboBoxType->addItem(candidate.toText(), QVariant::fromValue(candidate));
    }
    // The earlier selection is looked for first, then m_type.
    for (const PLC_DataType *wanted : {&previous, static_cast<const PLC_DataType *>(&m_type)}) {
        for (int i = 0; i < m_comboBoxType->count(); ++i) {
            if (m_comboBoxType->itemData(i).value<PLC_DataType>().equals(*wanted)) {
                m_comboBoxType->setCurrentIndex(i);
                return;
            }
        }
    }
    // Neither type is among the candidates, so the earlier one goes in front and stays selected.
    m_comboBoxType->insertItem(0, previous.toText(), QVariant::fromValue(previous));
    m_comboBoxType->setCurrentIndex(0);
}

void TypeDefineCtrl::applyTypedText()
{
    // Applying the text would clear the entries under an open list.
    if (m_comboBoxType->view()->isVisible())
        return;
    const QString text = m_comboBoxType->lineEdit()->text().trimmed();
    if (text.isEmpty())
        return;
    const PLC_DataType typed = PLC_DataType::fromDeclarationText(text);
    if (typed.isValid()) {
        // setDataType emits nothing, so the change is announced separately.
        setDataType(typed, m_offered);
        emit signalTypeChanged();
    } else {
        // Unreadable text gives way to the type still in force, and no change is signalled.
        m_comboBoxType->lineEdit()->setText(m_type.isValid() ? m_type.toText() : QString());
    }
}

void TypeDefineCtrl::on_btnArray_clicked()
{
    m_form->setDataType(m_comboBoxType->currentData().value<PLC_DataType>(), m_offered);
    // eventFilter asks accepted() when the form closes, so an earlier OK must not count for this
    // opening.
    m_form->clearAccepted();
    QSize size = m_form->sizeHint();
    size.setWidth(qMin(size.width(), 430));
    m_form->resize(size);
    // Turns the child into a separate popup window, which makes the position below a screen
    // position. Changing the flags hides a widget, so show() has to come afterwards.
    m_form->setWindowFlags(Qt::Popup);
    const QPoint cursor = QCursor::pos();
    // Puts the form's right edge at the cursor.
    m_form->move(cursor.x() - size.width(), cursor.y());
    m_form->show();
}

bool TypeDefineCtrl::eventFilter(QObject *watched, QEvent *event)
{
    // OK and Cancel both arrive here as a close event. The result is stored before the signal, so
    // a listener calling dataType() gets the new type; after Cancel the type is unchanged but the
    // signal is still sent.
    if (watched == m_form && event->type() == QEvent::Close) {
        event->accept();
        if (m_form->accepted())
            setDataType(m_form->resultType(), m_offered);
        emit signalTypeChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void TypeDefineCtrl::focusOutEvent(QFocusEvent *event)
{
    QWidget *focused = QApplication::focusWidget();
    // Focus moving to the combo box or button stays within the editor and is not reported.
    if (!focused || !isAncestorOf(focused))
        emit signalTypeChanged();
    QWidget::focusOutEvent(event);
}
