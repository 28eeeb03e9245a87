#pragma once

#include "FieldChain.h"

#include <QSize>
#include <QString>
#include <QWidget>

class QFrame;
class QLabel;
class QLineEdit;

// The editor of one dotted IPv4 address: four number fields.
class IPAddress : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString ip READ getIP WRITE setIP)
public:
    explicit IPAddress(QWidget *parent = nullptr);

    QString getIP() const { return ip; }
    // The four fields, each right-aligned to width and filled with '0'.
    QString paddedIP(int width) const;
    void focusFirstField();
    QSize sizeHint() const override { return {250, 20}; }
    QSize minimumSizeHint() const override { return {20, 10}; }

public slots:
    void setIP(const QString &address);
    void clear();
    void setBgColor(const QString &color);
    void setBorderColor(const QString &color);
    void setBorderRadius(int radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void textChanged(const QString &text);
    void textEdited(const QString &text);

private:
    void focusNextField(QLineEdit *from);

    QLineEdit *fields[4];
    QFrame *frameIP;
    QString ip;
    QString bgColor = QStringLiteral("#FFFFFF");
    QString borderColor = QStringLiteral("#B0C4DE");
    int borderRadius = 3;
    FieldChain chain;
    QLineEdit *movedOnFrom = nullptr;  // the field three digits moved on from, until the next key
};
