/*
 * Lists the PLCs of the window's project with a tick box each and makes the ticked one the
 * window's status PLC. refresh builds the rows from the project. A click flips a row's tick, the
 * list then signals itemChanged, and that slot settles the ticks and tells the window. Rows carry
 * their PLC as a plain pointer, so the list must be refreshed before a row of a deleted PLC is
 * used.
 */
#include "PlcStatusCtrl.h"

#include "MainWindow.h"

#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <QFontMetrics>
#include <QGridLayout>
#include <QListWidget>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

PlcStatusCtrl::PlcStatusCtrl(ProjectMag *, MainWindow *window)
    : QWidget(window), m_list(new QListWidget(this)), m_mainWindow(window)
{
    setWindowTitle(tr("Form"));
    resize(113, 120);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_list, 0, 0);
    // Connects the on_listWidget_ slots by the child's object name, so the name must be set before
    // this call and match the slot names.
    QMetaObject::connectSlotsByName(this);
}

void PlcStatusCtrl::refresh()
{
    // Setting a row's colour, flags or tick signals itemChanged, whose slot would change the
    // status PLC while the list is half built.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    ProjectMag *project = m_mainWindow->project();
    if (!project)
        return;
    const std::vector<PLC_Project *> plcs(project->plcs.begin(), project->plcs.end());
    for (PLC_Project *plc : plcs) {
        QString state;
        QColor color;
        plc->statusTextAndColor(&state, &color);
        auto *item = new QListWidgetItem(QStringLiteral("%1 : %2").arg(plc->name, state), m_list);
        item->setForeground(color);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(plc == m_mainWindow->statusPlc() ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(plc)));
    }
}

// Scroll bars are off, so a smaller widget cuts rows off. With a font height of 15, three rows
// need (15 + 6) * 3 = 63.
QSize PlcStatusCtrl::contentSize() const
{
    if (m_list->count() == 0)
        return {0, 0};
    const QFontMetrics metrics(m_list->font());
    int widest = 0;
    for (int row = 0; row < m_list->count(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(m_list->item(row)->text()));
    return {widest + 40, (metrics.height() + 6) * m_list->count()};
}

void PlcStatusCtrl::on_listWidget_itemChanged(QListWidgetItem *item)
{
    {
        // The ticks set here would otherwise call this slot again for every row changed.
        const QSignalBlocker blocker(m_list);
        if (item->checkState() != Qt::Checked) {
            item->setCheckState(Qt::Checked);  // a PLC is not deselected by unticking it
        } else {
            for (int row = 0; row < m_list->count(); ++row) {
                if (m_list->item(row) != item)
                    m_list->item(row)->setCheckState(Qt::Unchecked);
            }
        }
    }
    m_mainWindow->setStatusPlc(nullptr);
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->checkState() == Qt::Checked) {
            m_mainWindow->setStatusPlc(static_cast<PLC_Project *>(m_list->item(row)->data(Qt::UserRole).value<void *>()));
            break;
        }
    }
    m_mainWindow->refreshPlcStatus();
}

void PlcStatusCtrl::toggle(QListWidgetItem *item)
{
    // Signals stay on here: itemChanged does the real work. Unticking the ticked row is undone
    // there, so a click on it leaves it ticked.
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void PlcStatusCtrl::on_listWidget_itemClicked(QListWidgetItem *item)
{
    toggle(item);
}

void PlcStatusCtrl::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    toggle(item);
}
