#pragma once

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The simulator's title bar "titleBar": 36 px high, a row for the title and
// the buttons, which the caller fills.
QWidget *createSimTitleBar(QWidget *parent, QHBoxLayout **row);

// The frameless base of every simulator dialog: rounded surface with a
// shadow and a title bar of its own by which the dialog is dragged.
class SimStyledDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SimStyledDialog(QWidget *parent = nullptr);

    void setWindowTitle(const QString &title);
    QWidget *titleBar() const { return m_titleBar; }

protected:
    QVBoxLayout *contentLayout() const { return m_contentLayout; }

private:
    QWidget *m_surface;
    QWidget *m_titleBar;
    QLabel *m_titleLabel;
    QToolButton *m_closeButton;
    QVBoxLayout *m_contentLayout;
};
