#pragma once

#include <QList>
#include <QString>

class Framebase;
class QToolBar;
class QWidget;

// A tool bar of one of the designer's frames: the main window shows it while its frame is the active one
// and hands it back to the frame when another one is.
QToolBar *hmiFrameToolBar(Framebase *frame, const QString &title, const QString &key);
// Takes the frame's tool bars out of the main window as the frame goes, so that they die with it.
void hmiReleaseFrameToolBars(Framebase *frame, const QList<QWidget *> &bars);
