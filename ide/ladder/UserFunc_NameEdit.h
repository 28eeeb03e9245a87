#pragma once

#include <QLineEdit>

// The in-place editor of an FB call's instance name.
class UserFunc_NameEdit : public QLineEdit
{
    Q_OBJECT
public:
    UserFunc_NameEdit(const QString &text, QWidget *parent = nullptr);

    QString currentText() const { return m_text; }

signals:
    void focusLost();

public slots:
    void adjustSize();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    QString m_text;
};
