#pragma once

#include <QWidget>

class MainWindow;
class ProjectMag;
class QListWidget;
class QListWidgetItem;

// The status bar's popup list of the project's PLCs with their states; the
// ticked one is the PLC the status bar reports on.
class PlcStatusCtrl : public QWidget
{
    Q_OBJECT
public:
    PlcStatusCtrl(ProjectMag *project, MainWindow *window);

    void refresh();
    QSize contentSize() const;

private slots:
    void on_listWidget_itemChanged(QListWidgetItem *item);
    void on_listWidget_itemClicked(QListWidgetItem *item);
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);

private:
    static void toggle(QListWidgetItem *item);

    QListWidget *m_list;
    MainWindow *m_mainWindow;
};
