#pragma once

#include <QValidator>

// A dotted IPv4 address, accepted while it is being typed (incomplete
// addresses and empty parts included).
class IpIntValidator : public QValidator
{
    Q_OBJECT
public:
    explicit IpIntValidator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
};
