#pragma once

#include <QComboBox>

// A combo box that announces its popup before showing it, so the owner can
// rebuild the entries for the current type.
class TypeDefineComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TypeDefineComboBox(QWidget *parent = nullptr);
    void showPopup() override;

signals:
    void aboutToShow();
};
