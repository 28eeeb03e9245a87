#pragma once

#include "StPouForm.h"

// The body of a FUNCTION_BLOCK.
class StEditFBForm : public StPouForm
{
    Q_OBJECT
public:
    StEditFBForm(QWidget *parent, StFormHost *host);
    void importText(const QString &text) override;

protected:
    QString headerLine() const override;
    QString endLine() const override { return QStringLiteral("\nEND_FUNCTION_BLOCK\n"); }
    QChar ilLineEnd() const override { return QChar(0x0D); }
};
