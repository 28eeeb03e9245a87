#pragma once

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>

// A form's Paste button, enabled while the clipboard offers the form's format, whoever put it there: a copy
// from the project tree's menu, from another form or from the form's own button. format: a literal.
inline void enableWhileClipboardOffers(QPushButton *paste, const char *format)
{
    const auto refresh = [paste, format] {
        const QMimeData *data = QApplication::clipboard()->mimeData();
        paste->setEnabled(data && data->hasFormat(QLatin1String(format)));
    };
    refresh();
    QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, paste, refresh);
}
