#pragma once

#include <QJsonArray>
#include <QJsonObject>

class MainWindow;

// What the editor shows, for the chat to attach to a user's message:
// "active_module", "editor_selection", "open_modules", "compile_errors" and,
// while a project is open, "project_plcs" and "hmi_roots".
QJsonObject buildIdeContext(const MainWindow *window);
// At most maximum rows of the build output, each {"plc", "path", "info"}.
QJsonArray collectCompileErrors(const MainWindow *window, int maximum);
