/*
 * Builds the popup for changing one variable's value and handles its Accept button in two ways.
 * The base constructor lays out the name, the value editor and the buttons and fills in the
 * current value, but connects only Cancel. Each derived class connects Accept to its own slot. One
 * slot sends a write record through the variable, the other hands the edited bytes back in a
 * signal.
 */
#include "BaseVarModifyDialog.h"

#include <plcmodel/OperandSyntax.h>
#include <plcmodel/PLCConstValueEdit.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace {

bool bitSet(const QByteArray &value, int bit)
{
    // Bits count from the lowest bit of the first byte: bit 10 is bit 2 of byte 1. A bit past the
    // end of the value reads as unset.
    const int index = bit / 8;
    return index < value.size() && (quint8(value.at(index)) >> (bit % 8)) & 1;
}

} // namespace

QByteArray registerWriteRecord(const PLC_VAR_PTR &variable)
{
    // The request takes no separate value, so the value to write must already be in the variable.
    QByteArray record;
    appendBE16(record, 1);
    appendWriteRequest(variable, record);
    return record;
}

BaseVarModifyDialog::BaseVarModifyDialog(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent)
    : QDialog(parent)
    , m_variable(std::move(variable))
    , m_operandText(operandText)
{
    setObjectName(QStringLiteral("pWidget"));
    setStyleSheet(QStringLiteral("#pWidget{background-color:rgb(#808080);}"));
    setFixedHeight(48);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    m_layout = new QHBoxLayout(this);
    m_layout->setObjectName(QStringLiteral("horizontalLayout"));
    m_layout->setSpacing(5);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The parameter has been moved from by now, so only m_variable may be used. A null variable
    // gives an empty name.
    m_layout->addWidget(new QLabel(m_variable ? m_variable->name() : QString(), this));
    const bool wordBit = isWordBitOperand(m_operandText);
    m_valueEdit = new PLCConstValueEdit(wordBit || !m_variable ? PLC_DataType(1) : m_variable->dataType(), this);
    m_valueEdit->setObjectName(QStringLiteral("lineEdit"));
    m_layout->addWidget(m_valueEdit);
    m_acceptButton = new QPushButton(tr("Accept"), this);
    m_acceptButton->setObjectName(QStringLiteral("Accept pushButton"));
    m_acceptButton->setDefault(true);
    m_layout->addWidget(m_acceptButton);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel pushButton"));
    m_layout->addWidget(cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (wordBit) {
        // From here on editsWordBit() is true, and onmodfiy changes this one bit instead of the
        // whole value.
        m_bit = parseWordBitOperand(m_operandText).second;
        m_valueEdit->setTypeKind(1);
        const bool on = m_variable && bitSet(m_variable->valueBytes(), m_bit);
        m_valueEdit->setValueText(on ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (m_variable) {
        m_valueEdit->setValueText(m_variable->valueText(0));
    }
    focusValueInput(m_valueEdit);
}

RegForcewidget::RegForcewidget(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent)
    : BaseVarModifyDialog(std::move(variable), operandText, parent)
{
    connect(m_acceptButton, &QPushButton::clicked, this, &RegForcewidget::onmodfiy);
}

void RegForcewidget::onmodfiy()
{
    if (!m_variable) {
        accept();
        return;
    }
    // A record nobody takes would be lost without a word.
    if (!m_variable->hasWriteReceiver()) {
        // Rejecting lets the caller see that nothing was sent.
        ModernMessageBox::warning(this, tr("Modify"),
                                  tr("%1 was not written: it is not connected to the PLC.").arg(m_variable->name()),
                                  QMessageBox::Ok);
        reject();
        return;
    }
    // The variable mirrors the PLC: it holds the asked value only while the
    // write goes out (the instance monitor builds its write from it), so the
    // editors go on showing what the PLC reads back.
    const QByteArray readBack = m_variable->valueBytes();
    QByteArray bytes;
    if (editsWordBit()) {
        if (m_valueEdit->valueBytes(bytes) && !bytes.isEmpty())
            m_variable->setValueBit(bytes.at(0) != 0 ? 1 : 0, m_bit);
    } else if (m_valueEdit->valueBytes(bytes) && !bytes.isEmpty()) {
        // An empty or unreadable text keeps the value: the record then carries it unchanged.
        m_variable->setValueBytes(bytes);
    }
    // The record is built before the old value returns, so it carries the new one by itself. The
    // variable shows the new value only to receivers that run during the emit.
    emit m_variable->modfiyvalue(QVariant(registerWriteRecord(m_variable)), 1);
    m_variable->setValueBytes(readBack);
    accept();
}

VarModifyValue::VarModifyValue(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent)
    : BaseVarModifyDialog(std::move(variable), operandText, parent)
{
    connect(m_acceptButton, &QPushButton::clicked, this, &VarModifyValue::onmodfiy);
}

void VarModifyValue::onmodfiy()
{
    if (!m_variable) {
        accept();
        return;
    }
    QByteArray bytes;
    // Unreadable or empty text emits nothing, yet the dialog still closes as accepted. The signal,
    // not the dialog result, tells that there is a new value.
    if (m_valueEdit->valueBytes(bytes) && !bytes.isEmpty()) {
        value = bytes;
        emit sigModfiyvalue(value);
    }
    accept();
}
