#pragma once

#include "PLC_DataType.h"

#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;


// The popup that builds ARRAY, POINTER TO and REFERENCE TO types and sets
// the length of a STRING.
class TypeDefineForm : public QWidget
{
    Q_OBJECT

public:
    explicit TypeDefineForm(QWidget *parent = nullptr);

    void setDataType(const PLC_DataType &type, const QList<PLC_DataType> &offered);
    PLC_DataType resultType() const { return m_result; }
    bool accepted() const { return m_accepted; }
    void clearAccepted() { m_accepted = false; }

    // The message for bounds the form refuses; empty when they pass.
    static QString boundsError(const QString &bounds);

public slots:
    void on_btnOK_clicked();
    void on_btnCancel_clicked();
    void on_comboBoxType_currentIndexChanged(int index);
    void on_pushButton_clicked();
    void onModeCheckBoxToggled(bool checked);
    void on_pushButtonPointerToArray_clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void fillTypeList(const QList<PLC_DataType> &types, const PLC_DataType &selected);
    void updateModeWidgets();
    void placePointerLabel();

    PLC_DataType m_result;
    PLC_DataType m_opening;
    QList<PLC_DataType> m_offered;
    bool m_accepted = false;
    bool m_pointerToArray = false;

    QHBoxLayout *m_row1 = nullptr;
    QLabel *m_labelAry = nullptr;
    QLineEdit *m_lineEditNumber = nullptr;
    QLabel *m_labelOf = nullptr;
    QLabel *m_labelPointer = nullptr;
    QComboBox *m_comboBoxType = nullptr;
    QLabel *m_labelL = nullptr;
    QSpinBox *m_spinBoxStrLength = nullptr;
    QLabel *m_labelR = nullptr;
    QCheckBox *m_checkBoxPt = nullptr;
    QCheckBox *m_checkBoxRef = nullptr;
    QCheckBox *m_checkBoxArray = nullptr;
    QPushButton *m_pushButtonPointerToArray = nullptr;
};
