#pragma once

#include <QObject>

// Leaves the polish of a coupler's picture strip and of its entries to their first show while the strip is off
// screen: Qt polishes a widget when it is shown, and each of the many widgets a host's list of couplers makes
// would otherwise be polished against the host's style sheet at the next turn of the event loop, most of them
// never shown.
class HiddenStripPolish : public QObject
{
public:
    explicit HiddenStripPolish(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
