#pragma once

#include <QDialog>
#include <QStringList>

class ProjectMag;
class QDialogButtonBox;
class QListWidget;

// "Connect List": the PLCs whose connection state the main window's connect
// action would change, each ticked; the caller connects or disconnects the
// ones still ticked after OK.
class ConnectDialog : public QDialog
{
    Q_OBJECT
public:
    ConnectDialog(ProjectMag *project, bool connecting, QWidget *parent = nullptr);

    QStringList selectedPlcNames() const;
    QListWidget *list() const { return m_list; }

private:
    QListWidget *m_list = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
