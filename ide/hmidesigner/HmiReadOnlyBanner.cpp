/*
 * Makes a word-wrapped strip with mouse-selectable text that starts hidden and is then driven by
 * its text alone: a non-empty text shows it, an empty one hides it, and a null banner is ignored.
 */
#include "HmiReadOnlyBanner.h"

#include <QLabel>

QLabel *hmiReadOnlyBanner(QWidget *parent)
{
    auto *banner = new QLabel(parent);
    banner->setObjectName(QStringLiteral("hmiReadOnlyBanner"));
    banner->setWordWrap(true);
    banner->setTextInteractionFlags(Qt::TextSelectableByMouse);
    banner->setMargin(6);
    banner->setStyleSheet(QStringLiteral("QLabel { background: #FFF4CE; color: #3B2A00; border: 1px solid #E0C060; }"));
    banner->hide();
    return banner;
}

void hmiShowInBanner(QLabel *banner, const QString &text)
{
    if (!banner)
        return;
    banner->setText(text);
    banner->setVisible(!text.isEmpty());
}
