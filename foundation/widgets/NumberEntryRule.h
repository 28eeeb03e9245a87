#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QAbstractSpinBox;
class QLineEdit;
class QValidator;
class QWidget;

// The one input rule of number and address fields (see isNumberField): an
// entry is taken whole or refused. A key that would make the text one the field refuses is not dropped
// while the rest stays: the field goes back to the value it last took and a tip at the field names the
// entry and what the field takes. A paste refused so leaves the entry as it was typed before the paste.
class NumberEntryRule : public QObject
{
    Q_OBJECT
public:
    // Every spin box and validated line edit of the application takes the rule when it is first
    // shown (or takes the focus). Once per application; later calls do nothing.
    static void applyToApplication();
    // The fields the rule is for: spin boxes, and line edits that read numbers (an integer or a decimal
    // validator) or say what they take in an "acceptedText" property (an address, a register).
    static bool isNumberField(const QWidget *field);
    // The field keeps the rule while it lives; applied again, the rule sees the field's events first.
    static void apply(QWidget *field);
    // What the field takes, as its refusal says it: "a number from 0 to 65535"; a validator that is no
    // number range, or the field itself, names it in an "acceptedText" property.
    static QString acceptedText(const QWidget *field);
    // A validator of a pattern (matched whole) for a number or address field that says what it takes, so
    // that the rule reaches the field and its refusal names what is taken.
    static QValidator *patternValidator(const QString &pattern, const QString &accepted, QObject *parent);
    // Tells at the field that an entry is refused and what it keeps, as the rule tells its own refusals:
    // a tip naming the entry and what the field takes, and the field's "refusal" property. An editor of
    // its own parts (an address) that judges its whole entry tells it so. focusLeaving: the tip is shown
    // once the focus change is done.
    static void tellRefused(QWidget *field, const QString &entry, const QString &kept, bool focusLeaving);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit NumberEntryRule(QObject *parent) : QObject(parent) {}
    // How text reaches the field: a key; a paste (Ctrl+V, the menu's Paste, a drop) into the entry typed so
    // far; a whole entry (the X selection a middle click pastes), refused unless the field takes it as it stands.
    enum class Typed { Key, Paste, WholeEntry };
    void beginEntry(QWidget *field, QLineEdit *edit);
    bool filterKey(QWidget *field, QLineEdit *edit, const QString &typed, Typed how = Typed::Key);
    // focusLeaving: the entry ends as the focus leaves the field (Tab, a click elsewhere).
    void endEntry(QWidget *field, QLineEdit *edit, bool focusLeaving);
    void refuse(QWidget *field, QLineEdit *edit, const QString &entry, bool focusLeaving = false);
    void holdMenuPasteToTheRule(QWidget *field, QLineEdit *edit);

    QString m_before; // the text the field last took, the one a refused entry puts back
    QVariant m_beforeValue; // a spin box's value then
    bool m_entering = false;
};
