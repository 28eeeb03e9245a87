#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class moduleslot;

// A read-only pane with a catalogue device's picture, name and description.
class CatalogInfoForm : public QWidget
{
    Q_OBJECT
public:
    explicit CatalogInfoForm(QWidget *parent = nullptr);

    void showEntry(const moduleslot *entry);

private:
    QLabel *label_img;
    QLineEdit *lineEdit_name;
    QLineEdit *lineEdit_descriptions;
};
