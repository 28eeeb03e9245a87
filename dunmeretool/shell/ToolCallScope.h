#pragma once

#include <QNetworkProxy>

class QWidget;
class ToolParameter;

// What one entry call of the tool sets in the host's process and gives back
// at its end: the base folder and host mode, high-DPI scaling and a direct
// network path for the tool's sockets; the end also removes the tool's
// translator and lets the host's windows translate themselves again.
class ToolCallScope
{
public:
    explicit ToolCallScope(const ToolParameter &parameter);
    ~ToolCallScope();
    ToolCallScope(const ToolCallScope &) = delete;
    ToolCallScope &operator=(const ToolCallScope &) = delete;

    // Makes window an application-modal frameless dialog over the host's active window.
    static void placeOverHost(QWidget *window);

private:
    bool highDpiScaling;
    bool systemProxy;
    QNetworkProxy applicationProxy;
};
