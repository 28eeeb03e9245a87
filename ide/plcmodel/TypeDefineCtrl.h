#pragma once

#include "PLC_DataType.h"

#include <QList>
#include <QWidget>

class QPushButton;
class TypeDefineComboBox;
class TypeDefineForm;

// The type column editor: a combo box of types in the shape of the current
// type, open to typed declaration text, and a button opening the form.
class TypeDefineCtrl : public QWidget
{
    Q_OBJECT

public:
    explicit TypeDefineCtrl(QWidget *parent = nullptr);

    void setDataType(const PLC_DataType &type, const QList<PLC_DataType> &offered);
    PLC_DataType dataType() const { return m_type; }
    void hideArrayButton();
    TypeDefineForm *form() const { return m_form; }

    void rebuildTypeList();
    void applyTypedText();

signals:
    void signalTypeChanged();

public slots:
    void on_btnArray_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    TypeDefineForm *m_form = nullptr;
    TypeDefineComboBox *m_comboBoxType = nullptr;
    QPushButton *m_btnArray = nullptr;
    PLC_DataType m_type;
    QList<PLC_DataType> m_offered;
};

// The declaration text in front of a type's innermost type (ARRAY[0..9] OF );
// false when the type has no readable innermost type.
bool splitTypePrefix(const PLC_DataType &type, QString *prefix, PLC_DataType *innermost);
PLC_DataType replaceInnermostType(const PLC_DataType &shape, const PLC_DataType &innermost);
