#pragma once

#include <QDialog>

class QDialogButtonBox;
class QPushButton;
class QTextEdit;

// Edits one free text: a network's note or an instruction's comment.
class CommentDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CommentDialog(bool readOnly, QWidget *parent = nullptr);

    // Text that looks like HTML is shown formatted.
    void setText(const QString &text);
    QString text() const;

    QTextEdit *textEdit() const { return m_textEdit; }
    QPushButton *aiButton() const { return m_btnAI; }

public slots:
    void on_btnAI_clicked();

private:
    QTextEdit *m_textEdit = nullptr;
    QPushButton *m_btnAI = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
