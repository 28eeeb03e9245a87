#pragma once

#include "PLC_DataType.h"
#include "PLC_Var.h"

#include <QByteArray>
#include <QWidget>

class QVBoxLayout;

// Entry of one value of a data type: a combo box for BOOL and enumerations,
// else a line edit with a validator and default text of the type.
class PLCConstValueEdit : public QWidget
{
    Q_OBJECT

public:
    explicit PLCConstValueEdit(const PLC_DataType &type, QWidget *parent = nullptr);

    void setDataType(const PLC_DataType &type);
    void setTypeKind(qint32 kind);
    PLC_DataType dataType() const { return m_type; }

    QString valueText() const;
    void setValueText(const QString &text);
    bool valueBytes(QByteArray &bytes) const;
    void applyToVar(const PLC_VAR_PTR &variable) const;

signals:
    void sigEditingFinished();
    void sigEditingErrorFinished();

public slots:
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PLC_DataType m_type;
    QVBoxLayout *m_layout = nullptr;
};

// The modify dialog's initial focus: its first button, then its first line edit.
void focusValueInput(QWidget *widget);
