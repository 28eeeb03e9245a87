/*
 * Builds a green card around one target name. setUpTarget stores the trimmed name and
 * appendTargetButton reads it, so a set-up must come before its buttons are added.
 */
#include "ChartTargetPickCard.h"

#include <QLabel>

namespace {
const ChartPickCard::Look kGreen{"#f4fbf6", "#b8dfc4",
                                 "color:#166534;font-weight:600;font-size:14px;background:transparent;border:none;", 8};
}

ChartTargetPickCard::ChartTargetPickCard(const QString &name, QWidget *parent)
    : ChartPickCard(name, kGreen, parent)
{
    m_body = addLabel(QStringLiteral("color:#334155;font-size:13px;background:transparent;border:none;"), true);
    m_target = addLabel(QStringLiteral("color:#475569;font-size:12px;background:transparent;border:none;"), false);
    m_target->setObjectName(QStringLiteral("ChartCardTargetLine"));
    addButtonRow();
}

void ChartTargetPickCard::setUpTarget(bool interactive, const QString &title, const QString &message,
                                      const QString &target, const QString &lineFormat)
{
    beginSetUp(interactive);
    m_targetName = target.trimmed();
    m_title->setText(title);
    m_body->setText(message);
    // Without a name the format is not filled in, so no line with a gap appears.
    m_target->setText(m_targetName.isEmpty() ? QString() : lineFormat.arg(m_targetName));
    m_target->setVisible(!m_targetName.isEmpty());
}

void ChartTargetPickCard::appendTargetButton(const QString &text, const QString &value, ChartCardButtonLook look)
{
    appendButton(text, value, look, !m_targetName.isEmpty(), [this, value] {
        // The name is read at click time, so a later set-up that cleared it stops the click before
        // lock and choose.
        if (m_targetName.isEmpty())
            return;
        lock();
        choose(value);
    });
}
