#pragma once

#include <QObject>
#include <QString>

class QAbstractSpinBox;
class QLineEdit;
class QWidget;

// The one input rule of number and address fields (spin boxes and line edits with a validator): an
// entry is taken whole or refused. A key that would make the text one the field refuses is not
// dropped while the rest stays: the field goes back to what it held before the entry began and a
// tip at the field says what was refused and what the field takes.
class NumberEntryRule : public QObject
{
    Q_OBJECT
public:
    // The field keeps the rule while it lives.
    static void apply(QWidget *field);
    // Every spin box and validated line edit below the widget, the widget included.
    static void applyBelow(QWidget *root);
    // What the field takes, as its refusal says it: "a number from 0 to 65535"; a validator that is no
    // number range, or the field itself, names it in an "acceptedText" property.
    static QString acceptedText(const QWidget *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NumberEntryRule(QObject *parent) : QObject(parent) {}
    void refuse(QWidget *field, QLineEdit *edit, const QString &entry);
    void refuseUnfinished(QWidget *field, QLineEdit *edit);

    QString m_before; // the text before the entry began
    bool m_entering = false;
    bool m_refused = false; // the keys up to the entry's end are refused with it
};
