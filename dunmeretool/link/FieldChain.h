#pragma once

#include <QLineEdit>
#include <QList>

#include <algorithm>

// The fields of an address editor, in order, and the one its own focus moves
// start from. A click into another field does not change it.
class FieldChain
{
public:
    void append(QLineEdit *field) { fields.append(field); }
    QLineEdit *current() const { return fields.value(currentIndex); }
    bool contains(const QObject *object) const
    {
        return std::any_of(fields.begin(), fields.end(), [object](const QLineEdit *field) { return field == object; });
    }

    void focusFirst()
    {
        currentIndex = 0;
        fields.first()->setFocus();
    }
    // False at the end of the chain: the editor gives the focus on itself.
    bool moveNext() { return moveTo(currentIndex + 1); }
    bool movePrevious() { return moveTo(currentIndex - 1); }

private:
    bool moveTo(int index)
    {
        if (index < 0 || index >= fields.size())
            return false;
        currentIndex = index;
        fields.at(index)->setFocus();
        return true;
    }

    QList<QLineEdit *> fields;
    int currentIndex = 0;
};
