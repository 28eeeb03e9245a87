#pragma once

#include "ChartPickCard.h"

// The green cards about one named target (a PLC or an HMI root): a body, a
// target line shown only with a name, and buttons that need the name.
class ChartTargetPickCard : public ChartPickCard
{
    Q_OBJECT
public:
    QString targetName() const { return m_targetName; }

protected:
    ChartTargetPickCard(const QString &name, QWidget *parent);

    // Starts a set-up: the title, the body and the trimmed target name with its
    // line (lineFormat takes the name as %1).
    void setUpTarget(bool interactive, const QString &title, const QString &message, const QString &target,
                     const QString &lineFormat);
    // A button that reports its value with the target name, enabled only with a name.
    void appendTargetButton(const QString &text, const QString &value, ChartCardButtonLook look);
    virtual void choose(const QString &action) = 0;

private:
    QLabel *m_body = nullptr;
    QLabel *m_target = nullptr;
    QString m_targetName;
};
