/*
 * Supplies the colours and style strings of a green card and shows or hides its target label.
 */
#include "ChartTargetCardLook.h"

#include <QLabel>

namespace ChartTargetCardLook {

const ChartPickCard::Look &look()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const ChartPickCard::Look green{
        "#f4fbf6", "#b8dfc4", "color:#166534;font-weight:600;font-size:14px;background:transparent;border:none;", 8};
    return green;
}

QString bodyStyle()
{
    return QStringLiteral("color:#334155;font-size:13px;background:transparent;border:none;");
}

QString targetStyle()
{
    return QStringLiteral("color:#475569;font-size:12px;background:transparent;border:none;");
}

void showTarget(QLabel *label, const QString &line)
{
    label->setText(line);
    label->setVisible(!line.isEmpty());
}

} // namespace ChartTargetCardLook
