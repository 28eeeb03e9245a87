#pragma once

#include <QObject>
#include <QSet>

class QWidget;

// Holds back the style polish of the widgets of a window while it is hidden:
// each is polished as it is first shown (Qt polishes a widget as it shows it).
// A project opens with an editor made for each of its blocks, each its own
// hidden window; under the IDE's style sheet their polish, asked for as each
// widget was made, held the window's next turn for half a second at 500 blocks.
class PolishOnFirstShow : public QObject
{
public:
    static void holdBackWhileHidden(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;

    QSet<const QObject *> m_windows;
};
