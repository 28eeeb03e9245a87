#pragma once

#include <plcmodel/PLC_Var.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDialog>
#include <QString>

class PLCConstValueEdit;
class QHBoxLayout;
class QPushButton;

// The small frameless popup that changes one variable's value online: its
// name, the current value in an edit field, "Accept" and "Cancel".
class BaseVarModifyDialog : public QDialog
{
    // Its texts under its own name, not under QDialog's.
    Q_DECLARE_TR_FUNCTIONS(BaseVarModifyDialog)

public:
    BaseVarModifyDialog(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent = nullptr);

    PLCConstValueEdit *valueEdit() const { return m_valueEdit; }
    QPushButton *acceptButton() const { return m_acceptButton; }
    const PLC_VAR_PTR &variable() const { return m_variable; }
    const QString &operandText() const { return m_operandText; }
    // The operand names one bit of a word (D<n>.<hex digit>): the popup edits that bit.
    bool editsWordBit() const { return m_bit >= 0; }

protected:
    PLCConstValueEdit *m_valueEdit = nullptr;
    QHBoxLayout *m_layout = nullptr;
    QPushButton *m_acceptButton = nullptr;
    PLC_VAR_PTR m_variable;
    QString m_operandText;
    int m_bit = -1;
};

// The ladder editor's popup: the accepted value goes into the variable, which
// emits its register write record.
class RegForcewidget : public BaseVarModifyDialog
{
    Q_OBJECT
public:
    RegForcewidget(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent = nullptr);

public slots:
    void onmodfiy();
};

// The ST editor's popup: the accepted value bytes go back to the editor.
class VarModifyValue : public BaseVarModifyDialog
{
    Q_OBJECT
public:
    VarModifyValue(PLC_VAR_PTR variable, const QString &operandText, QWidget *parent = nullptr);

    QByteArray value;

signals:
    void sigModfiyvalue(QByteArray &value);

public slots:
    void onmodfiy();
};

// The register write record of one variable: the count 1, then its write request.
QByteArray registerWriteRecord(const PLC_VAR_PTR &variable);
