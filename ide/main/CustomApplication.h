#pragma once

#include <QApplication>

// The IDE's application object: application-wide input rules on top of
// QApplication (icons in dark menus, no wheel changes on closed combo boxes
// and line edits, the number entry rule on every number and address field,
// and the pending entry ended before every command).
class CustomApplication : public QApplication
{
    Q_OBJECT
public:
    CustomApplication(int &argc, char **argv);
    ~CustomApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // The rules alone; true when the event is consumed. Tests run them
    // inside their own application object.
    static bool applyInputRules(QObject *receiver, QEvent *event);
};
