/*
 * Sets up the bottom dock around a buildMainwnd and hands build messages on to it.
 */
#include "BuildDockWidget.h"

#include "buildMainwnd.h"

#include "WidgetHelpers.h"

#include <QGridLayout>

BuildDockWidget::BuildDockWidget(QWidget *parent)
    : QDockWidget(parent)
{
    // QMainWindow::saveState() identifies docks by object name.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("BuildDockWidget"));
    resize(1027, 582);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    auto *contents = new QWidget(this);
    contents->setObjectName(QStringLiteral("dockWidgetContents"));
    QGridLayout *grid = flushGridLayout(contents);
    m_mainWnd = new buildMainwnd(contents);
    // Qt::Widget drops any window flags, so it sits in the grid as a child.
    m_mainWnd->setWindowFlags(Qt::Widget);
    grid->addWidget(m_mainWnd, 0, 0);
    setWidget(contents);
    setWindowTitle(tr("Build info"));
}

void BuildDockWidget::showBuildInfo(const QString &plcName, const QString &path, const QString &text)
{
    m_mainWnd->addBuildMessage(plcName, path, text);
}
