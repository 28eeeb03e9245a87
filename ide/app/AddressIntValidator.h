#pragma once

#include <QValidator>

// A D register address: "D" followed by up to four decimal digits.
class AddressIntValidator : public QValidator
{
    Q_OBJECT
public:
    explicit AddressIntValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
