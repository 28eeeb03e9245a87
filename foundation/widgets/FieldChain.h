#pragma once

#include <QLineEdit>
#include <QList>

// The fields of an address editor, in order. Every move starts from the field
// the user is in, typed or clicked into, so input stays where it was put.
class FieldChain
{
public:
    void append(QLineEdit *field) { fields.append(field); }
    bool contains(const QObject *object) const { return indexOf(object) >= 0; }
    // The field that has the focus, else the first.
    QLineEdit *current() const
    {
        for (QLineEdit *field : fields)
            if (field->hasFocus())
                return field;
        return fields.value(0);
    }

    void focusFirst() { fields.first()->setFocus(); }
    // Into the next field with its text selected, so typing replaces it. False
    // after the last field: the editor gives the focus on itself.
    bool moveNextFrom(const QObject *field)
    {
        const int index = indexOf(field);
        if (index < 0 || !moveTo(index + 1))
            return false;
        fields.at(index + 1)->selectAll();
        return true;
    }
    // Into the field before, the cursor at its end. False at the first field:
    // the focus stays in the editor.
    bool movePreviousFrom(const QObject *field)
    {
        const int index = indexOf(field);
        if (index <= 0 || !moveTo(index - 1))
            return false;
        fields.at(index - 1)->end(false);
        return true;
    }

private:
    int indexOf(const QObject *object) const
    {
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i) == object)
                return i;
        return -1;
    }
    bool moveTo(int index)
    {
        if (index < 0 || index >= fields.size())
            return false;
        fields.at(index)->setFocus();
        return true;
    }

    QList<QLineEdit *> fields;
};
