#pragma once

#include <QDialog>
#include <QPushButton>

class QCheckBox;
class QLabel;

// The bits of a channel's status register, shown while its button is held.
class StateShowForm : public QWidget
{
    Q_OBJECT
public:
    explicit StateShowForm(QWidget *parent = nullptr);
    void setState(uint16_t value);

    QLabel *label_enable;
    QLabel *label_inputalarm;
    QLabel *label_tunestate;
};

// The two bits of a channel's control register the user may change; every
// other bit is carried through.
class TempCtrlRegDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TempCtrlRegDialog(bool readOnly, QWidget *parent = nullptr);
    void setRegisterValue(uint16_t value);
    uint16_t registerValue();

    QCheckBox *checkBox_enable;
    QCheckBox *checkBox_tune;
    QPushButton *pushButton_close;
    QPushButton *pushButton_OK;

private slots:
    void on_pushButton_OK_clicked();
    void on_pushButton_close_clicked();

private:
    uint16_t value = 0;
};

// A register shown as "16#hhhh" with a popup of its bits while pressed.
class RegisterButton : public QPushButton
{
    Q_OBJECT
public:
    static QString registerText(uint16_t value);

protected:
    explicit RegisterButton(QWidget *popup, QWidget *parent);
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Shows the popup at the press unless it is shown already.
    bool showPopupAt(const QPoint &globalPos);

    QWidget *popup;
    bool popupShown = false;
};

class Regshowline : public RegisterButton
{
    Q_OBJECT
public:
    explicit Regshowline(QWidget *parent = nullptr);
    ~Regshowline() override;
    void setValue(uint16_t v);
    StateShowForm *stateForm() const { return form; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    StateShowForm *form;
};

class Ctrlshowline : public RegisterButton
{
    Q_OBJECT
public:
    explicit Ctrlshowline(bool readOnly, QWidget *parent = nullptr);
    void setValue(uint16_t v);
    TempCtrlRegDialog *editor() const { return dialog; }

signals:
    void modfiyvalue(uint16_t value);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TempCtrlRegDialog *dialog;
    bool readOnly;
};
