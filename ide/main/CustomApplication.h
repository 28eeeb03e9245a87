#pragma once

#include <QApplication>

// The IDE's application object: application-wide input rules on top of
// QApplication (icons in dark menus, pending cell edits committed before a
// tool-bar press, no wheel changes on closed combo boxes and line edits, and
// the number entry rule on every number and address field).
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
