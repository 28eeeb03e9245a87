#pragma once

#include <QIntValidator>

// Decimal values within [bottom, top]; unlike QIntValidator a number outside
// the range can never be typed, not even on the way to a valid one.
class ImproveIntValidator : public QIntValidator
{
    Q_OBJECT
public:
    ImproveIntValidator(int bottom, int top, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
