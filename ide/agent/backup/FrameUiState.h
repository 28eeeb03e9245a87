#pragma once

#include <QJsonArray>
#include <QJsonObject>

#include <functional>

class Framebase;
class QDomElement;
class QTabWidget;
class ProgramEditorFrame;

// What the user was looking at in an open editor frame, kept across a
// re-read from disk: the current page tab (by title, else by index), the
// splitter sizes, and the scroll positions of named scroll areas and of plain
// text editors. Hidden frames are re-read without it. Splitters and scrolls
// come back on the next pass of the event loop, once the new widgets are laid
// out; a frame closed before then drops them.
namespace FrameUiState {

QTabWidget *frameTabWidget(const Framebase *frame);
QJsonObject captureTabState(const QTabWidget *tabs);
void restoreTabState(QTabWidget *tabs, const QJsonObject &state);
QJsonObject captureNamedScrolls(const Framebase *frame);
void restoreNamedScrolls(Framebase *frame, const QJsonObject &state);
QJsonArray captureSplitterSizes(const Framebase *frame);
void restoreSplitterSizes(Framebase *frame, const QJsonArray &sizes);
QJsonArray capturePlainTextEditScrolls(const Framebase *frame);
void restorePlainTextEditScrolls(Framebase *frame, const QJsonArray &scrolls);

// Runs the reload step between the capture and the restoration.
void reloadKeepingUiState(Framebase *frame, const std::function<void()> &reload);
void reloadFrameKeepingUiState(Framebase *frame, QDomElement &element);
void reloadProgramEditorFrameKeepingUiState(ProgramEditorFrame *frame, const QString &projectFolder);

} // namespace FrameUiState
