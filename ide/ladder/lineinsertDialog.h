#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLineEdit;

// Asks how many rows or columns to add to a network; the caller does the change.
class lineinsertDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maximumCount = 100;

    explicit lineinsertDialog(QWidget *parent = nullptr);

    // The title is the text followed directly by the maximum.
    void setTitlePrefix(const QString &text);
    // 0 for a text that is no number or is negative; above the maximum the
    // "Out of range" box is shown and the maximum returned.
    int count();

    QLineEdit *lineEdit() const { return m_lineEdit; }

private:
    QLineEdit *m_lineEdit = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
