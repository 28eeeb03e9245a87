/*
 * Lays out a page of four port tabs around frames that the derived page passes in, and connects
 * those frames to the shared IoLink_Module. Construction only arranges the widgets; attachModule
 * then binds the module and registers the frames, and the destructor releases the instance.
 */
#include "IoLinkPage.h"

#include "Channel_Ctrl.h"
#include "IoLink_Module.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QTabWidget>

IoLinkPage::IoLinkPage(const QString &objectName, const QString &frameName,
                       const std::array<Channel_Ctrl *, 4> &portFrames, QWidget *parent)
    : menubase(parent), tabWidget(new QTabWidget(this)), frames(portFrames)
{
    setObjectName(objectName);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    grid->addWidget(tabWidget);
    for (int p = 0; p < 4; ++p) {
        auto *tab = new QWidget;
        tab->setObjectName(QStringLiteral("tab_%1").arg(p));
        auto *tabGrid = new QGridLayout(tab);
        frames[p]->setObjectName(frameName + QString::number(p));
        frames[p]->setFrameShape(QFrame::NoFrame);
        // The layout makes the tab the frame's parent, so the frame is deleted along with the
        // page.
        tabGrid->addWidget(frames[p]);
        tabWidget->addTab(tab, QString());
    }
    tabWidget->setCurrentIndex(0);
    retranslateTabs(QString());
}

IoLinkPage::~IoLinkPage() { IoLink_Module::releaseInstance(); }

void IoLinkPage::retranslateTabs(const QString &pageTitle)
{
    setWindowTitle(QStringLiteral("Form"));
    for (int p = 0; p < 4; ++p)
        tabWidget->setTabText(p, QCoreApplication::translate("IoLinkPage", "端口%1").arg(p + 1));
    if (!pageTitle.isEmpty())
        setPageTitle(pageTitle);
}

int IoLinkPage::attachModule(modulebase *entry)
{
    menubase::attachModule(entry);
    IoLink_Module *link = IoLink_Module::instance();
    link->bindModule(entry);
    for (int p = 0; p < 4; ++p) {
        // page and port are set before registration, so the link receives a frame that already
        // carries both. Ports count from 0, the tab texts from 1.
        frames[p]->page = this;
        frames[p]->port = quint8(p);
        link->registerFrame(frames[p]);
    }
    return 0;
}
