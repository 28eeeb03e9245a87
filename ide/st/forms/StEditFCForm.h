#pragma once

#include "StPouForm.h"

// The body of a FUNCTION; its header carries the return type.
class StEditFCForm : public StPouForm
{
    Q_OBJECT
public:
    StEditFCForm(QWidget *parent, StFormHost *host);
    void importText(const QString &text) override;

protected:
    QString headerLine() const override;
    QString betweenText() const override { return QStringLiteral("\n"); }
    QString endLine() const override { return QStringLiteral("\nEND_FUNCTION\n"); }
};
