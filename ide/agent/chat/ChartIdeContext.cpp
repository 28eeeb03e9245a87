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
    QWidget *window = QApplication::activeWindow();
    if (!isMainWindow(window)) {
        window = nullptr;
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
