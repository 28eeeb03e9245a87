/*
 * Emits aboutToShow synchronously, so directly connected slots finish before QComboBox opens the
 * list.
 */
#include "TypeDefineComboBox.h"

TypeDefineComboBox::TypeDefineComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void TypeDefineComboBox::showPopup()
{
    emit aboutToShow();
    QComboBox::showPopup();
}
