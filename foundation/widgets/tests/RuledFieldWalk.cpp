#include "RuledFieldWalk.h"

#include <foundation/widgets/NumberEntryRule.h>

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>

#include <climits>

namespace {

QString textOf(const QWidget *field)
{
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(field))
        return spin->text();
    return static_cast<const QLineEdit *>(field)->text();
}

bool isReadOnly(const QWidget *field)
{
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(field))
        return spin->isReadOnly();
    return static_cast<const QLineEdit *>(field)->isReadOnly();
}

// The field's object name, else the label a form gives it, else its kind and a named container.
QString nameOf(QWidget *field)
{
    QString name = field->objectName();
    if (name.isEmpty() && field->parentWidget()) {
        for (const QFormLayout *form : field->parentWidget()->findChildren<QFormLayout *>())
            if (auto *label = qobject_cast<QLabel *>(form->labelForField(field)))
                name = label->text();
    }
    for (const QWidget *w = field->parentWidget(); name.isEmpty() && w; w = w->parentWidget())
        if (!w->objectName().isEmpty())
            name = QStringLiteral("%1 in %2").arg(QLatin1String(field->metaObject()->className()), w->objectName());
    return name.isEmpty() ? QLatin1String(field->metaObject()->className()) : name;
}

} // namespace

void bringUpField(QWidget *field)
{
    for (QWidget *child = field, *parent = field->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(parent);
        if (stack && stack->indexOf(child) >= 0)
            stack->setCurrentWidget(child);
    }
}

QStringList outOfRangeEntries(const QWidget *field)
{
    qint64 top = 0;
    qint64 bottom = 0;
    int base = 10;
    bool range = true;
    if (auto *spin = qobject_cast<const QSpinBox *>(field)) {
        top = spin->maximum();
        bottom = spin->minimum();
        base = spin->displayIntegerBase();
    } else if (auto *spin = qobject_cast<const QDoubleSpinBox *>(field)) {
        top = qint64(spin->maximum());
        bottom = qint64(spin->minimum());
    } else if (auto *integers = qobject_cast<const QIntValidator *>(static_cast<const QLineEdit *>(field)->validator())) {
        top = integers->top();
        bottom = integers->bottom();
    } else {
        range = false;
    }
    // No other validator of the suite's fields takes a tilde: an address, a hexadecimal word, a name of a few
    // letters. Each entry is refused at its last key, as a key after a refused one is a new entry.
    if (!range)
        return {QStringLiteral("~")};
    // A valid start and one digit too many, in the digits the field shows: the key that is refused comes last.
    QStringList entries{top >= 0 ? QString::number(top, base) + QLatin1Char('9') : QStringLiteral("9")};
    // Below a bottom of 0 the minus sign is refused as it is typed: the entry is that key alone, as a key after
    // a refused one is a new entry.
    if (bottom == 0)
        entries << QStringLiteral("-");
    else if (bottom > INT_MIN)
        entries << QString::number(bottom - 1, base);
    return entries;
}

void typeEntryOver(QWidget *field, const QString &entry, Qt::Key end)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, entry);
    QTest::keyClick(field, end);
}

QString refusalText(const QString &entry, const QString &accepted, const QString &kept)
{
    return QStringLiteral("\"%1\" is refused: enter %2. The field keeps %3.").arg(entry, accepted, kept);
}

RuledFieldWalk walkRuledFields(QWidget *root)
{
    RuledFieldWalk walk;
    // A page may make and drop widgets of its own while it is walked (a tip, a cell's editor).
    QList<QPointer<QWidget>> widgets;
    for (QWidget *w : root->findChildren<QWidget *>())
        widgets << w;
    for (const QPointer<QWidget> &field : widgets) {
        if (!field || !NumberEntryRule::isNumberField(field) || !field->isEnabled() || isReadOnly(field))
            continue;
        bringUpField(field);
        if (!field->isVisible())
            continue;
        const QString name = nameOf(field);
        walk.walked << name;
        for (const QString &entry : outOfRangeEntries(field)) {
            if (!field || !field->isVisible()) {
                walk.faults << QStringLiteral("%1: gone after an entry").arg(name);
                break;
            }
            const QString before = textOf(field);
            field->setProperty("refusal", QVariant());
            // The focus leaves, as Return in a dialog would close it.
            typeEntryOver(field, entry, Qt::Key_Tab);
            const QString refusal = field->property("refusal").toString();
            const QString fault = QStringLiteral("%1, \"%2\": ").arg(name, entry);
            if (!refusal.startsWith(QStringLiteral("\"%1\" is refused: enter ").arg(entry)))
                walk.faults << fault + QStringLiteral("the tip is \"%1\"").arg(refusal);
            else if (!refusal.endsWith(QStringLiteral("The field keeps %1.").arg(before.isEmpty() ? QStringLiteral("its value") : before)))
                walk.faults << fault + QStringLiteral("the tip does not keep \"%1\": %2").arg(before, refusal);
            // A tip told as the focus leaves shows once the focus has arrived.
            else if (!QTest::qWaitFor([&] { return QToolTip::text() == refusal; }, 2000))
                walk.faults << fault + QStringLiteral("no tip shows");
            if (textOf(field) != before)
                walk.faults << fault + QStringLiteral("shows \"%1\", not \"%2\"").arg(textOf(field), before);
        }
    }
    return walk;
}
