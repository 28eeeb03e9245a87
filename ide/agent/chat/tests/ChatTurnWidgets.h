#pragma once

#include <agent/chat/ChartSessionPane.h>

#include <QFrame>
#include <QLabel>
#include <QPoint>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

// The captions of the assistant's cards under the widget, in their order.
inline QStringList captionsUnder(QWidget *widget)
{
    QStringList captions;
    if (widget)
        for (QLabel *label : widget->findChildren<QLabel *>("ChartAssistantCaption"))
            captions << label->text();
    return captions;
}

// Presses the link whose address starts with the prefix in one of the bodies under the widget.
inline bool clickLink(QWidget *widget, const QString &prefix)
{
    for (QTextBrowser *body : widget->findChildren<QTextBrowser *>("ChartAssistantBody")) {
        for (QTextBlock block = body->document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                if (!fragment.charFormat().anchorHref().startsWith(prefix))
                    continue;
                QTextCursor cursor(body->document());
                cursor.setPosition(fragment.position() + 1);
                const QPoint at = body->cursorRect(cursor).center();
                QTest::mouseClick(body->viewport(), Qt::LeftButton, {}, at);
                return true;
            }
        }
    }
    return false;
}

// The live bubble of the user's message with that text.
inline QFrame *userShell(ChartSessionPane *pane, const QString &text)
{
    for (QFrame *shell : pane->findChildren<QFrame *>("ChartUserShell")) {
        if (shell->property("chartUserText").toString().trimmed() == text && !shell->property("archivedBubble").toBool())
            return shell;
    }
    return nullptr;
}

// The row of the turn that the user's message with that text opened.
inline QWidget *turnOfMessage(ChartSessionPane *pane, const QString &text)
{
    QWidget *turn = userShell(pane, text);
    while (turn && turn->objectName() != QLatin1String("ChartSessionTurn"))
        turn = turn->parentWidget();
    return turn;
}
