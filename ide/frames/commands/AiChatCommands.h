#pragma once

#include <frames/CommandRegistry.h>

#include <QStringList>

class QWidget;

// What the editors ask of the main window's AI chat; the main window
// registers the handlers.
namespace IdeCommands {

// Puts frame paths into the current chat of `window`, opening the chat; false
// when no path was taken.
inline const Command<bool(QWidget *window, const QStringList &paths)> insertAiPaths{"ai.insertPaths"};

// Whether the AI chat of `window` is shown (paths are dragged only then).
inline const Command<bool(const QWidget *window)> isAiChatVisible{"ai.isChatVisible"};

} // namespace IdeCommands
