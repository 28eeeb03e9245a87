#pragma once

#include <QJsonObject>

#include <functional>

class QWidget;

// What the editor shows, attached to a user's message as "ide_context". The
// snapshot is built above the main window, which this library lies below, so
// the program installs the builder here at start; without one the context is empty.
namespace ChartIdeContext {

using Builder = std::function<QJsonObject(QWidget *mainWindow)>;

void setBuilder(Builder builder);
// The context of the IDE's main window: the active window when it is the main
// window, else the first top-level main window; empty without one or a builder.
QJsonObject collect();

} // namespace ChartIdeContext
