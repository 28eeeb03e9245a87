#pragma once

#include "FieldChain.h"

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>

class QFrame;
class QLineEdit;
class QValidator;

// The one entry of a dotted IPv4 address: four number fields of 0 to 255, each held to the number entry
// rule. The address is one entry: it ends as the focus leaves the editor (Tab leaves it whole), on Return
// or when a command ends the pending entry. A whole address is taken; one with a part left empty, or one
// its address rule refuses, is refused with a tip and the editor shows the address it last took; all four
// parts emptied are left to the page.
class IpAddressEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ip READ getIP WRITE setIP)
public:
    explicit IpAddressEdit(QWidget *parent = nullptr);

    // The four parts as they stand, joined by dots ("192.168.." while typed).
    QString getIP() const { return ip; }
    // All four parts hold a number.
    bool isComplete() const;
    // The four fields, each right-aligned to width and filled with '0'.
    QString paddedIP(int width) const;
    void focusFirstField();
    // A rule the whole address must also meet (a network mask), and what the refusal says it takes.
    void setAddressValidator(const QValidator *validator, const QString &accepted);
    QSize sizeHint() const override { return {250, 20}; }
    QSize minimumSizeHint() const override { return {20, 10}; }

public slots:
    // A whole address; any other text leaves the editor as it is.
    void setIP(const QString &address);
    void clear();
    void setBgColor(const QString &color);
    void setBorderColor(const QString &color);
    void setBorderRadius(int radius);

signals:
    // The entry ended with a whole address or all parts emptied, as QLineEdit::editingFinished.
    void editingFinished();
    // Any part's text changed, by typing or by code.
    void addressChanged(const QString &address);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void textChanged(const QString &text);
    void textEdited(const QString &text);

private:
    void focusNextField(QLineEdit *from);
    void endEntry(bool focusLeaving);
    bool isTakenWhole() const;
    void restyle();
    void showParts(const QString &address);

    QLineEdit *fields[4];
    QFrame *frameIP;
    QString ip = QStringLiteral("...");
    QPointer<const QValidator> addressValidator;
    QString taken; // the address the entry last ended with, the one a refused entry puts back
    QString bgColor = QStringLiteral("#FFFFFF");
    QString borderColor = QStringLiteral("#B0C4DE");
    int borderRadius = 3;
    FieldChain chain;
    QLineEdit *movedOnFrom = nullptr;  // the field three digits moved on from, until the next key
};
