/*
 * Keeps a decimal entry within its limits: validate refuses a number outside them at once, and
 * fixup moves it to the nearer limit.
 */
#include "ImproveIntValidator.h"

ImproveIntValidator::ImproveIntValidator(int bottom, int top, QObject *parent)
    : QIntValidator(bottom, top, parent)
{
}

QValidator::State ImproveIntValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Intermediate;
    bool ok = false;
    const int value = input.toInt(&ok, 10);
    // With limits of 10 and 100 a lone 1 is already Invalid; only empty text counts as
    // Intermediate.
    if (!ok || value < bottom() || value > top())
        return Invalid;
    return Acceptable;
}

void ImproveIntValidator::fixup(QString &input) const
{
    if (input.isEmpty())
        return;
    const int value = input.toInt(nullptr, 10);
    if (value < bottom())
        input = QString::number(bottom());
    else if (value > top())
        input = QString::number(top());
}
