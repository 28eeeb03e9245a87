#pragma once

#include <foundation/widgets/FieldChain.h>

#include <QDialog>

class QLineEdit;

// The editor of one MAC address: six two-digit hexadecimal fields. A dialog
// by base, used as a table cell widget.
class MACDialog : public QDialog
{
    Q_OBJECT
public:
    explicit MACDialog(QWidget *parent = nullptr);

    // "AA:BB:CC:DD:EE:FF" of the six fields, upper case.
    QString macText() const;
    void setMacText(const QString &text);
    void focusFirstField();
    // All six fields hold two digits.
    bool isComplete() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void textChanged(const QString &text);

private:
    void focusNextField(QLineEdit *from);

    QLineEdit *fields[6];
    FieldChain chain;
};
