#include "ChartIdeContext.h"

#include <QApplication>
#include <QWidget>

namespace ChartIdeContext {

namespace {

Builder &builder()
{
    static Builder instance;
    return instance;
}

bool isMainWindow(const QWidget *widget)
{
    return widget && widget->inherits("MainWindow");
}

} // namespace

void setBuilder(Builder next)
{
    builder() = std::move(next);
}

QJsonObject collect()
{
    if (!builder())
        return {};
    // The chat window is a child of its main window: the common case needs no walk over every top-level widget,
    // of which a project's editors make many.
    QWidget *window = QApplication::activeWindow();
    while (window && !isMainWindow(window))
        window = window->parentWidget();
    if (!window) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (isMainWindow(top)) {
                window = top;
                break;
            }
        }
    }
    return window ? builder()(window) : QJsonObject();
}

} // namespace ChartIdeContext
