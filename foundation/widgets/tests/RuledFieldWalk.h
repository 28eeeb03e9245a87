#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;

// What a walk over a window's number and address fields found.
struct RuledFieldWalk
{
    QStringList walked; // the fields typed into, by object name or kind
    QStringList faults; // an entry a field took or refused without its tip, or a value it lost
};

// Types entries out of range into every enabled number field below the root (NumberEntryRule::isNumberField)
// with the keys (select all, the entry, Tab): a number past the field's top and, where the field
// has a bottom, one below it (a minus sign below a bottom of 0); a tilde where the field takes no
// range. Each is refused at its last key, as a key after a refused one is a new entry. Pages of tabs
// and stacks are brought up in turn. Each entry must be refused with the tip that names it whole,
// and the field must keep the text it held.
RuledFieldWalk walkRuledFields(QWidget *root);

// Brings up, in every stack and tab above the widget, the page that holds it.
void bringUpField(QWidget *field);

// The out-of-range entries the walk types into a field.
QStringList outOfRangeEntries(const QWidget *field);

// Types an entry over the field's text with keys, as a user does: select all, the entry, then the end key.
void typeEntryOver(QWidget *field, const QString &entry, Qt::Key end);

// The rule's refusal of an entry, naming what the field takes and what it keeps.
QString refusalText(const QString &entry, const QString &accepted, const QString &kept);
