#pragma once

#include "StPouForm.h"

// The body of a PROGRAM; a program has no declarations of its own.
class StEditMainForm : public StPouForm
{
    Q_OBJECT
public:
    StEditMainForm(QWidget *parent, StFormHost *host);
    void importText(const QString &text) override;

protected:
    QString headerLine() const override;
    QString endLine() const override { return QStringLiteral("\nEND_PROGRAM\n"); }
    bool takesAiPaste() const override { return false; }
};
