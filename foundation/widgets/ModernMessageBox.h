#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>

class QAbstractButton;
class QLabel;
class QPushButton;
class QTextBrowser;
class QToolButton;

// The IDE's message box: frameless and modal, with its own title bar, an
// icon of one of four kinds, a text area that grows with its text up to a
// limit, and standard or custom buttons. Its title and text are shown as
// plain text: they carry names from files, peers and users; a caller that
// means markup says so with setHtml.
class ModernMessageBox : public QDialog
{
    Q_OBJECT
public:
    enum Kind { Information = 0, Question = 1, Warning = 2, Critical = 3 };

    ModernMessageBox(int kind, QWidget *parent, const QString &title, const QString &text,
                     QMessageBox::StandardButtons buttons,
                     QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    // A box without buttons; the caller adds its own with addButton.
    ModernMessageBox(int kind, QWidget *parent, const QString &title, const QString &text);
    ~ModernMessageBox() override;

    QPushButton *addButton(const QString &text, QDialogButtonBox::ButtonRole role);
    void setDefaultButton(QAbstractButton *button);
    QAbstractButton *clickedButton() const { return m_clickedButton; }
    // Shows the text as plain text and fits the height again.
    void setText(const QString &text);
    // Shows the caller's own markup as rich text; every outside part of it comes escaped.
    void setHtml(const QString &html);
    void setStandardButtons(QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);
    // The standard button that closed the box, NoButton until one did.
    QMessageBox::StandardButton recordedButton() const { return m_result; }

    static QMessageBox::StandardButton information(QWidget *parent, const QString &title, const QString &text,
                                                   QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton warning(QWidget *parent, const QString &title, const QString &text,
                                               QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                               QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    static QMessageBox::StandardButton critical(QWidget *parent, const QString &title, const QString &text,
                                                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void build(int kind, const QString &title, const QString &text);
    void adjustTextHeight();
    void styleButton(QAbstractButton *button, bool primary);
    static QMessageBox::StandardButton run(int kind, QWidget *parent, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton);

    QWidget *m_panel = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QToolButton *m_closeButton = nullptr;
    QTextBrowser *m_text = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QMessageBox::StandardButton m_result = QMessageBox::NoButton;
    QAbstractButton *m_clickedButton = nullptr;
};
