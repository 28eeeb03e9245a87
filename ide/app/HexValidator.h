#pragma once

#include <QValidator>

// Hexadecimal values of up to four digits with an optional leading 'H',
// limited to a range compared as unsigned 32-bit numbers.
class HexValidator : public QValidator
{
    Q_OBJECT
public:
    HexValidator(quint32 minimum, quint32 maximum, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

private:
    quint32 m_minimum;
    quint32 m_maximum;
};
