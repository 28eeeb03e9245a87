/*
 * Exercises the tool's own widgets by building them, sending mouse events or calling them
 * directly, and reading back geometry, texts, colours and rendered pixels. Tests that need the
 * tool's base folder derive from ToolWidgets, and TreeDrag adds a main window with two couplers on
 * top of it; the others create a bare widget or call a plain drawing function. Positions are valid
 * only after a widget is shown and its pending events have run, so the usual order is build, show,
 * settle(), then measure.
 */
#include "ModalScript.h"
#include "ToolFolder.h"
#include "ToolSession.h"

#include <dunmeretool/model/ModuleSelectDialog.h>
#include <dunmeretool/model/ModuleTreeWidget.h>
#include <dunmeretool/model/ShowModuleForm.h>
#include <dunmeretool/model/SubmoduleSelectDialog.h>
#include <dunmeretool/model/module.h>
#include <dunmeretool/model/moduleslot.h>
#include <dunmeretool/model/submodule.h>
#include <dunmeretool/shell/CatalogInfoForm.h>
#include <dunmeretool/shell/CustomTabStyle.h>
#include <dunmeretool/shell/MainWindow.h>
#include <dunmeretool/shell/TitleForm.h>
#include <dunmeretool/shell/TreeWidgetBase.h>
#include <dunmeretool/shell/VTextForm.h>
#include <dunmeretool/shell/WindowStyles.h>
#include <dunmeretool/widgets/DialogStyle.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFrame>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <PrintQt.h>

namespace {

// Handling a layout or polish event can post further events, so several passes are made before
// geometry is read. It does not wait for timers.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Sends the event synchronously to the given widget, with the position in that widget's
// coordinates. A Qt move event names no button as its cause, only the buttons held, so a drag
// needs held set to LeftButton on the move and NoButton on the release.
void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class ToolWidgets : public ::testing::Test
{
protected:
    ToolFolder folder;
};

// The tree of a window holding one coupler with three sub-modules.
class TreeDrag : public ToolWidgets
{
protected:
    // Couplers get index 0 with three sub-modules and index 1 with one, so a test can also point
    // at rows of a foreign coupler. The window is created here, after the folder member exists,
    // and is destroyed before it. The final settle() gives the rows the positions that row()
    // reads.
    void SetUp() override
    {
        window = std::make_unique<MainWindow>();
        window->show();
        window->addCoupler("TR-EC16", "", "1",
                           "<module><submodule name=\"TR-16DI\" slot=\"1\"/><submodule name=\"TR-16DO\" slot=\"2\"/>"
                           "<submodule name=\"TR-4AI\" slot=\"3\"/></module>",
                           false);
        window->addCoupler("TR-EC16-8DI8DO", "", "2", "<module><submodule name=\"TR-4AO\" slot=\"1\"/></module>", false);
        tree = window->findChild<ModuleTreeWidget *>("treeWidget");
        settle();
    }
    module *coupler(int i) const { return window->couplerList().at(i); }
    QRect row(QTreeWidgetItem *item) const { return tree->visualItemRect(item); }
    // Counts the QDrag objects still alive under the tree. It has to be read right after the move,
    // before further events can delete a finished drag.
    int dragsStarted() const { return tree->findChildren<QDrag *>().size(); }

    std::unique_ptr<MainWindow> window;
    ModuleTreeWidget *tree = nullptr;
};

TEST_F(TreeDrag, ASubmoduleFindsItsPlaceAmongItsOwnSiblings)
{
    const QList<submodule *> subs = coupler(0)->submodules;
    // The index is the place the row would have after the move, so three sub-modules give 0 to 2.
    // Two pixels above the first row's centre gives 0, two below the last row's centre gives 2,
    // and no coupler gives -1.
    EXPECT_EQ(tree->dropIndexAt(coupler(0), 1, row(subs.at(0)).center().y() - 2), 0);
    EXPECT_EQ(tree->dropIndexAt(coupler(0), 1, row(subs.at(2)).center().y() + 2), 2);
    // Over the rows of the other coupler it still counts its own siblings only.
    EXPECT_EQ(tree->dropIndexAt(coupler(0), 1, row(coupler(1)->submodules.at(0)).center().y()), 2);
    EXPECT_EQ(tree->dropIndexAt(nullptr, 1, 0), -1);

    // With 1 as the row being moved, a target above it puts the line on the target's top edge and
    // a target below it on the bottom edge.
    tree->updateDropIndicator(coupler(0), 0, 1);
    EXPECT_EQ(tree->dropLineY(), row(subs.at(0)).top());
    tree->updateDropIndicator(coupler(0), 2, 1);
    EXPECT_EQ(tree->dropLineY(), row(subs.at(2)).bottom());
    // The second coupler has a single sub-module, so index 1 names no row there and the line goes
    // under the coupler's own row.
    tree->updateDropIndicator(coupler(1), 1, 0);
    EXPECT_EQ(tree->dropLineY(), row(coupler(1)).bottom());
}

TEST_F(TreeDrag, OnlyASubmoduleRowMovedFarEnoughStartsADrag)
{
    // Just beyond the distance Qt asks for before a press and move count as a drag.
    const int far = QApplication::startDragDistance() + 2;
    QWidget *viewport = tree->viewport();
    const QPoint couplerRow = row(coupler(0)).center();
    sendMouse(viewport, QEvent::MouseButtonPress, couplerRow, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, couplerRow + QPoint(0, far), Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, couplerRow + QPoint(0, far), Qt::NoButton);
    EXPECT_EQ(dragsStarted(), 0);

    const QPoint subRow = row(coupler(0)->submodules.at(1)).center();
    sendMouse(viewport, QEvent::MouseButtonPress, subRow, Qt::LeftButton);
    // One pixel is less than the drag distance and starts nothing. The same press stays in effect,
    // so the longer move that follows starts the drag without a new one.
    sendMouse(viewport, QEvent::MouseMove, subRow + QPoint(1, 0), Qt::LeftButton);
    EXPECT_EQ(dragsStarted(), 0);
    sendMouse(viewport, QEvent::MouseMove, subRow + QPoint(0, far), Qt::LeftButton);
    EXPECT_EQ(dragsStarted(), 1);
    settle();
}

TEST_F(TreeDrag, ADropFromAnotherProcessIsIgnored)
{
    // Builds the payload by hand: the address of the third sub-module as a 64-bit number. Sent
    // without a running QDrag, the event has no source widget, which is how Qt presents a drag
    // from another application. The tree has to refuse it although the payload decodes to an
    // existing sub-module.
    auto *mime = new QMimeData;
    QByteArray identity;
    QDataStream(&identity, QIODevice::WriteOnly) << qint64(reinterpret_cast<quintptr>(coupler(0)->submodules.at(2)));
    mime->setData("application/x-tessor-tree-submodule", identity);
    QDropEvent drop(row(coupler(0)->submodules.at(0)).topLeft(), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(coupler(0)->submodules.at(0)->name, "TR-16DI");
    EXPECT_EQ(tree->decodeDraggedSubmodule(mime), coupler(0)->submodules.at(2));
    // Eight bytes of 01 form a non-zero number that belongs to no sub-module. The null result
    // shows that the decoder does not simply turn the number into a pointer.
    mime->setData("application/x-tessor-tree-submodule", QByteArray(8, '\x01'));
    EXPECT_EQ(tree->decodeDraggedSubmodule(mime), nullptr);
    // No QDrag took over the data, so it still belongs to the test.
    delete mime;
}

TEST_F(TreeDrag, TheStripIndicatorStandsBetweenThePictures)
{
    auto *strip = static_cast<ShowModuleForm *>(coupler(0)->showForm.data());
    // The strip must be on screen and laid out before its frames have usable positions.
    window->selectCouplerAt(0);
    settle();
    const QList<QWidget *> frames = strip->moduleFrames();
    ASSERT_EQ(frames.size(), 4);
    auto leftOf = [strip](QWidget *w) { return w->mapTo(strip->container(), QPoint(0, 0)).x(); };
    // frames holds the coupler's picture at 0 and the sub-modules at 1 to 3. Here the index counts
    // gaps, not places: 0 lies before the first sub-module and 3 after the last, and the middle of
    // a picture decides which side is meant.
    EXPECT_EQ(strip->dropIndexAt(leftOf(frames.at(1)) + frames.at(1)->width() / 2 - 1), 0);
    EXPECT_EQ(strip->dropIndexAt(leftOf(frames.at(3)) + frames.at(3)->width() / 2 + 1), 3);

    strip->showDropIndicator(0);
    // The bar is 4 pixels wide and starts 2 pixels before an edge, so it straddles it. Gap 0 uses
    // the right edge of the coupler's picture, gap 2 the left edge of the third sub-module, and
    // gap 3, with nothing behind it, that picture's right edge.
    EXPECT_EQ(strip->indicator()->geometry().topLeft().x(), leftOf(frames.at(0)) + frames.at(0)->width() - 2);
    EXPECT_EQ(strip->indicator()->width(), 4);
    EXPECT_EQ(strip->indicator()->height(), frames.at(0)->height());
    strip->showDropIndicator(2);
    EXPECT_EQ(strip->indicator()->x(), leftOf(frames.at(3)) - 2);
    strip->showDropIndicator(3);
    EXPECT_EQ(strip->indicator()->x(), leftOf(frames.at(3)) + frames.at(3)->width() - 2);

    // A drag that ends without a drop (Escape, or nowhere to drop) shows the picture again.
    QWidget *picture = frames.at(2);
    const QPoint centre(picture->width() / 2, picture->height() / 2);
    sendMouse(picture, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(picture, QEvent::MouseMove, centre + QPoint(QApplication::startDragDistance() + 2, 0), Qt::LeftButton);
    EXPECT_EQ(strip->findChildren<QDrag *>().size(), 1);
    EXPECT_FALSE(picture->isHidden());
    EXPECT_FALSE(strip->indicator()->isVisible());
    EXPECT_EQ(strip->moduleFrames().size(), 4);
}

// The host's list opened as the entry call does: only the coupler on screen has its pictures made; another
// one's come whole when its row is clicked.
TEST_F(ToolWidgets, ACouplersPicturesAreMadeWhenItsStripIsFirstShown)
{
    MainWindow window;
    window.show();
    // The last argument, 1, is the index of the coupler put on screen, which leaves the first one
    // hidden with its sub-modules known but without labels.
    window.addHostCouplers({{"TR-EC16", "0", "10.0.0.1",
                             "<module name=\"TR-EC16\"><submodule name=\"TR-16DI\" slot=\"1\"/>"
                             "<submodule name=\"TR-4AI\" slot=\"2\"/></module>"},
                            {"TR-EC16-8DI8DO", "1", "10.0.0.2", QByteArray()}},
                           1);
    settle();
    module *hidden = window.couplerList().at(0);
    ASSERT_EQ(hidden->submodules.size(), 2);
    EXPECT_TRUE(hidden->findChildren<QLabel *>().isEmpty());
    EXPECT_TRUE(hidden->submodules.at(1)->findChildren<QLabel *>().isEmpty());

    clickRow(&window, hidden);
    settle();
    QStringList bands;
    for (moduleFrame *entry : QList<moduleFrame *>{hidden, hidden->submodules.at(0), hidden->submodules.at(1)}) {
        ASSERT_TRUE(entry->isVisible());
        const QLabel *band = entry->findChild<QLabel *>("IP");
        ASSERT_NE(band, nullptr);
        EXPECT_TRUE(band->isVisible());
        bands.append(band->text());
        EXPECT_EQ(entry->findChild<QLabel *>("name")->text(), entry->showName);
        const QLabel *picture = entry->findChild<QLabel *>("label");
        EXPECT_TRUE(picture->isVisible());
        EXPECT_FALSE(picture->pixmap(Qt::ReturnByValue).isNull());
        // Each entry is its picture plus one pixel in width and 45 in height.
        EXPECT_EQ(entry->size(), picture->size() + QSize(1, 45));
    }
    // The coupler's band carries the number the host gave it, and the sub-modules' bands carry
    // their slots.
    EXPECT_EQ(bands, (QStringList{"0", "1", "2"}));
}

// A coupler's strip first shown after the opening, its polish left to that show, looks as a strip shown at the
// opening does under the host's style sheet.
TEST_F(ToolWidgets, AStripShownLaterLooksAsOneShownAtTheOpening)
{
    qApp->setStyleSheet(QStringLiteral("QLabel { color: #c00000; background: #fff0a0; font-size: 15px; }"));
    const QByteArray description = "<module name=\"TR-EC16\"><submodule name=\"TR-16DI\" slot=\"1\"/>"
                                   "<submodule name=\"TR-4AI\" slot=\"2\"/></module>";
    const QList<ModuleParameter> couplers{{"TR-EC16", "0", "10.0.0.1", description},
                                          {"TR-EC16", "1", "10.0.0.2", description}};
    // Renders the first coupler's strip in a fresh window. With 0 it is shown at the opening; with
    // 1 the second coupler opens first and the strip appears only through the row click.
    auto stripOfTheFirst = [&](int shownAtTheOpening) {
        MainWindow window;
        window.resize(1000, 700);
        window.show();
        window.addHostCouplers(couplers, shownAtTheOpening);
        settle();
        module *first = window.couplerList().at(0);
        if (shownAtTheOpening != 0) {
            clickRow(&window, first);
            settle();
        }
        // An EXPECT, because a Google Test ASSERT returns without a value and cannot be used in a
        // lambda that returns an image.
        EXPECT_TRUE(first->showForm->isVisible());
        return first->showForm->grab().toImage();
    };
    const QImage atTheOpening = stripOfTheFirst(0);
    const QImage later = stripOfTheFirst(1);
    // The style sheet belongs to the whole application, so it is removed before the first ASSERT
    // can leave the test and carry it into later ones. The null check matters because two null
    // images would compare equal.
    qApp->setStyleSheet(QString());
    ASSERT_FALSE(atTheOpening.isNull());
    EXPECT_EQ(later, atTheOpening);
    // Without the sheet the strip has to look different; otherwise the equality above would hold
    // even if the sheet were ignored.
    EXPECT_NE(stripOfTheFirst(0), atTheOpening) << "the style sheet shows in the strip";
}

TEST_F(ToolWidgets, TheSVYPageShowsTwoNumberedSubmodules)
{
    module coupler("SVY-EC8", "SVY");
    // Slots are numbered from the current count plus one, so the three get 1, 2 and 3. The third
    // stays in the coupler's list but has no place on the page.
    for (const char *type : {"SVY-8DI", "SVY-8DO", "SVY-8DI"})
        coupler.addSubmodule(type, "SVY", coupler.submodules.size() + 1);
    QWidget *page = coupler.showForm;
    QStringList numbers;
    // Each caption is a text item in a small graphics scene, so the texts are gathered from the
    // scenes; empty items are skipped.
    for (VTextForm *form : page->findChildren<VTextForm *>())
        for (QGraphicsItem *item : form->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item); text && !text->toPlainText().isEmpty())
                numbers.append(text->toPlainText());
    EXPECT_EQ(numbers, (QStringList{"1", "SVY-8DI", "2", "SVY-8DO"}));
    EXPECT_TRUE(page->isAncestorOf(coupler.submodules.at(1)));
    EXPECT_FALSE(page->isAncestorOf(coupler.submodules.at(2)));
    // Qt marks a child as hidden until its parent is shown, so the check below would pass for the
    // wrong reason without this call.
    page->show();
    EXPECT_TRUE(coupler.submodules.at(0)->findChild<QLabel *>("IP")->isHidden());
}

TEST_F(ToolWidgets, TheSelectionDialogsCheckAllOrNone)
{
    // Both dialogs are driven through their common base class, so one run covers the shared
    // behaviour and only the title depends on the kind.
    for (const bool submodules : {false, true}) {
        std::unique_ptr<ModuleChecklistDialog> dialog;
        if (submodules)
            dialog = std::make_unique<SubmoduleSelectDialog>();
        else
            dialog = std::make_unique<ModuleSelectDialog>();
        dialog->setModuleNames({"A", "B", "C"});
        dialog->show();
        EXPECT_EQ(dialog->findChild<TitleForm *>()->titleText(), submodules ? "添加子模块" : "添加主模块");
        EXPECT_FALSE(dialog->findChild<QPushButton *>("maxbutton")->isVisible());
        pressButton(dialog.get(), "全选");
        EXPECT_EQ(dialog->checkedModuleNames(), (QStringList{"A", "B", "C"}));
        pressButton(dialog.get(), "清空");
        EXPECT_TRUE(dialog->checkedModuleNames().isEmpty());
        pressButton(dialog.get(), "确定");
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Accepting has closed the dialog; it is shown again so that cancelling must replace the
        // accepted result.
        dialog->show();
        pressButton(dialog.get(), "取消");
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(dialog->styleSheet(), styledDialogSheet());
    }
}

TEST(TitleBar, WithoutAHostItIgnoresEverything)
{
    // The bar is a top-level window here, yet it must not take itself as the host: after a double
    // click and both buttons it is neither maximised nor closed.
    TitleForm bar;
    bar.resize(300, 30);
    bar.show();
    QTest::mouseDClick(&bar, Qt::LeftButton, {}, QPoint(150, 15));
    QTest::mouseClick(bar.findChild<QPushButton *>("maxbutton"), Qt::LeftButton);
    QTest::mouseClick(bar.findChild<QPushButton *>("closebutton"), Qt::LeftButton);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(bar.isMaximized());
}

TEST(TitleBar, ADoubleClickMaximisesAndRestoresItsHost)
{
    QWidget host;
    auto *bar = new TitleForm(&host);
    // The host is set explicitly, separately from the parent passed to the constructor.
    bar->setHostWindow(&host);
    bar->setGeometry(0, 0, 300, 30);
    host.setGeometry(50, 60, 400, 300);
    host.show();
    settle();
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_TRUE(host.isMaximized());
    // Maximised through the bar, the window stays where it is.
    const QPoint maximisedAt = host.pos();
    sendMouse(bar, QEvent::MouseButtonPress, QPoint(150, 15), Qt::LeftButton);
    sendMouse(bar, QEvent::MouseMove, QPoint(190, 35), Qt::LeftButton);
    EXPECT_EQ(host.pos(), maximisedAt);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(150, 15));
    EXPECT_FALSE(host.isMaximized());
    QTest::mouseClick(bar->findChild<QPushButton *>("closebutton"), Qt::LeftButton);
    EXPECT_FALSE(host.isVisible());
}

TEST(FrameEdges, TheBorderIsEightPixelsWide)
{
    const QSize size(200, 100);
    // On a window of 200 by 100, x from 0 to 7 counts as left and x from 193 as right, so 8 and
    // 192 are already inside. Vertically the same limits give 7 as top and 93 as bottom. A point
    // near two sides yields both edges.
    const struct {
        QPoint at;
        Qt::Edges edges;
    } cases[] = {{{193, 50}, Qt::RightEdge},
                 {{192, 50}, {}},
                 {{3, 3}, Qt::TopEdge | Qt::LeftEdge},
                 {{7, 50}, Qt::LeftEdge},
                 {{8, 50}, {}},
                 {{100, 7}, Qt::TopEdge},
                 {{100, 93}, Qt::BottomEdge},
                 {{197, 97}, Qt::BottomEdge | Qt::RightEdge},
                 {{100, 50}, {}}};
    for (const auto &c : cases)
        EXPECT_EQ(frameEdgesAt(c.at, size), c.edges) << c.at.x() << "," << c.at.y();
}

TEST_F(ToolWidgets, DraggingTheRightEdgeWidensTheWindow)
{
    MainWindow window;
    window.show();
    // The main window opens maximised, and this button restores it; the geometry set below is
    // measured on a normal window.
    QTest::mouseClick(window.findChild<QPushButton *>("maxbutton"), Qt::LeftButton);
    ASSERT_FALSE(window.isMaximized());
    window.setGeometry(100, 100, 900, 700);
    settle();
    // A press on the border lands on whichever child covers that pixel, so the events go to that
    // child with positions in its coordinates. The window still has to notice them and resize: 900
    // + 60 = 960.
    QWidget *under = window.childAt(QPoint(window.width() - 7, 400));
    ASSERT_NE(under, nullptr);
    const QPoint local = under->mapFrom(&window, QPoint(window.width() - 7, 400));
    sendMouse(under, QEvent::MouseButtonPress, local, Qt::LeftButton);
    sendMouse(under, QEvent::MouseMove, local + QPoint(60, 0), Qt::LeftButton);
    sendMouse(under, QEvent::MouseButtonRelease, local + QPoint(60, 0), Qt::NoButton);
    EXPECT_EQ(window.width(), 960);
    // One pixel further in is no border: the press goes to the window's content.
    const QPoint inside = under->mapFrom(&window, QPoint(window.width() - 8, 400));
    sendMouse(under, QEvent::MouseButtonPress, inside, Qt::LeftButton);
    sendMouse(under, QEvent::MouseMove, inside + QPoint(60, 0), Qt::LeftButton);
    sendMouse(under, QEvent::MouseButtonRelease, inside + QPoint(60, 0), Qt::NoButton);
    EXPECT_EQ(window.width(), 960);
}

// Paints one tab label on a black image and reads a pixel near its corner. The text stays empty so
// no glyph can cover that pixel, and an unpainted tab would come back black, which is none of the
// expected colours. The painter is ended before the image is read.
QColor fillOf(QStyle::State state)
{
    QImage image(100, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionTab tab;
    tab.rect = QRect(0, 0, 100, 30);
    tab.state = state;
    drawTabLabel(&tab, &painter, QFont());
    painter.end();
    return image.pixelColor(6, 6);
}

TEST(TabStyle, PaintsHundredByThirtyTabsInThePalette)
{
    CustomTabStyle style;
    QStyleOptionTab tab;
    tab.text = "a tab text longer than a hundred pixels by far";
    // The contents ask for 400 by 40 and are overruled, so a long text does not widen its tab.
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_TabBarTab, &tab, QSize(400, 40)), QSize(100, 30));
    // Selected and hovered together give the selected colour, so selection takes precedence over
    // hovering.
    EXPECT_EQ(fillOf(QStyle::State_Selected | QStyle::State_MouseOver), QColor("#2F7CF6"));
    EXPECT_EQ(fillOf(QStyle::State_MouseOver), QColor("#E4E9F2"));
    EXPECT_EQ(fillOf(QStyle::State_None), QColor("#004098"));
}

TEST(DialogStyle, IsTheSharedTemplateWithItsThreeColours)
{
    // Compares the complete sheet, so even a changed space fails here. The selection dialogs are
    // compared with this same function, which leaves the actual text to be pinned down by this
    // test.
    EXPECT_EQ(styledDialogSheet(),
              "QDialog{border:1px solid #B0C4DE;background-color:#F5F5F5;}QDialog QTableWidget,QDialog "
              "QTableWidget#tableWidget{border:1px solid #B0C4DE;gridline-color:#B0C4DE;background-color:#FFFFFF;outline:0;}"
              "QDialog QTableWidget::item,QDialog QTableWidget#tableWidget::item{border:none;border-right:1px solid "
              "#B0C4DE;border-bottom:1px solid #B0C4DE;color:#222222;}QDialog QTableWidget::item:selected,QDialog "
              "QTableWidget#tableWidget::item:selected{background-color:#2F7CF6;color:#FFFFFF;border-right:1px solid "
              "#B0C4DE;border-bottom:1px solid #B0C4DE;}QDialog QHeaderView::section,QDialog QTableWidget "
              "QHeaderView::section,QDialog QTableWidget#tableWidget QHeaderView::section{background-color:#2F7CF6;"
              "color:white;padding:4px;border:1px solid #B0C4DE;}QDialog QGroupBox{border:1px solid #B0C4DE;"
              "margin-top:6px;background-color:#F5F5F5;}QDialog QTextBrowser,QDialog QTextEdit,QDialog "
              "QPlainTextEdit{border:1px solid #B0C4DE;background-color:#FFFFFF;}");
}

TEST(TreeLines, AreWhiteAroundEveryRow)
{
    TreeWidgetBase tree;
    tree.setColumnCount(2);
    // A black background makes the white lines stand out, and current item and selection are
    // cleared below so that no highlight covers the pixels read.
    tree.setStyleSheet("QTreeView{background:#000000;}");
    auto *top = new QTreeWidgetItem(&tree, {"a", "b"});
    new QTreeWidgetItem(top, {"c", "d"});
    top->setExpanded(true);
    tree.resize(300, 200);
    tree.show();
    tree.setCurrentItem(nullptr);
    tree.clearSelection();
    settle();
    const QImage image = tree.viewport()->grab().toImage();
    const QRect row = tree.visualItemRect(top);
    // Samples the row's bottom line, then the last pixel of the first column for the vertical
    // line, and finally a point 40 pixels lower that must still be plain background.
    EXPECT_EQ(image.pixelColor(row.left() + 40, row.bottom()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(tree.columnWidth(0) - 1, row.center().y()), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(row.left() + 40, row.bottom() + 40), QColor(Qt::black));
}

TEST(TurnedText, SitsOnATwentyByFiftyBox)
{
    VTextForm form("1");
    EXPECT_EQ(form.size(), QSize(20, 50));
    form.setTextBackground(QColor(0, 64, 152));
    EXPECT_EQ(form.scene()->backgroundBrush().color(), QColor(0, 64, 152));
}

TEST_F(ToolWidgets, TheInformationPaneShowsAnEntryReadOnly)
{
    CatalogInfoForm pane;
    moduleslot entry("TR-16DI");
    entry.text = "16 inputs";
    entry.pixmapPath = folder.file("ModuleParameter/TR-EC16/TR-16DI.png");
    pane.showEntry(&entry);
    EXPECT_FALSE(pane.findChild<QLabel *>("label_img")->pixmap(Qt::ReturnByValue).isNull());
    // Showing the entry again without a picture path has to clear the image of the previous call
    // instead of leaving it on display.
    entry.pixmapPath.clear();
    pane.showEntry(&entry);
    EXPECT_TRUE(pane.findChild<QLabel *>("label_img")->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(pane.findChild<QLineEdit *>("lineEdit_name")->text(), "TR-16DI");
    EXPECT_EQ(pane.findChild<QLineEdit *>("lineEdit_descriptions")->text(), "16 inputs");
    EXPECT_TRUE(pane.findChild<QLineEdit *>("lineEdit_name")->isReadOnly());
}

// In English the captions of the information pane and the I/O monitor's headings are read whole.
TEST_F(ToolWidgets, InEnglishTheCaptionsAndHeadingsAreNotCut)
{
    MainWindow window;
    window.setLanguage(1);
    window.show();
    window.resize(1022, 700);
    window.addCoupler("TR-EC16-8DI8DO", "192.168.1.11", "2", {}, false);
    clickRow(&window, window.couplerList().at(0));
    QStringList cut;
    // Looks only at captions whose minimum, maximum and current width agree, since those cannot
    // grow with their text. A caption is cut when its text is wider than the space inside the
    // label's margins.
    for (const QLabel *caption : window.findChild<QWidget *>("moduleinfoForm")->findChildren<QLabel *>())
        if (caption->width() == caption->minimumWidth() && caption->minimumWidth() == caption->maximumWidth()
            && caption->fontMetrics().horizontalAdvance(caption->text()) > caption->contentsRect().width())
            cut << caption->text();
    auto *pages = window.findChild<QTabWidget *>("tabWidget");
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == "Monitor table")
            QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(i).center());
    auto *table = pages->currentWidget()->findChild<QTreeWidget *>("treeWidget");
    ASSERT_TRUE(table);
    // Leaves out the last column and asks for 8 pixels beyond the text in the others. Cut headings
    // join the same list, so a failure names every text at once.
    for (int column = 0; column + 1 < table->columnCount(); ++column)
        if (table->header()->fontMetrics().horizontalAdvance(table->headerItem()->text(column)) + 8
            > table->columnWidth(column))
            cut << table->headerItem()->text(column);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    saveScreenshot(&window, "english-information-and-monitor");
}

TEST_F(ToolWidgets, ScreenshotsOfTheWindowAndASelectionDialog)
{
    MainWindow window;
    window.setLanguage(0);
    window.show();
    // Leaves the maximised state the window opens in, so that the fixed size below determines the
    // screenshot.
    QTest::mouseClick(window.findChild<QPushButton *>("maxbutton"), Qt::LeftButton);
    window.resize(1280, 960);
    window.addCoupler("TR-EC16", "", "1",
                      "<module ip=\"192.168.1.10\" mac=\"00:1a:2b:3c:4d:5e\" inlen=\"6\" outlen=\"4\" Paralen=\"12\" "
                      "softwareVer=\"V1.3.2\" backbusVer=\"B1.1\"><submodule name=\"TR-16DI\" slot=\"1\"/><submodule name=\"TR-16DO\" slot=\"2\"/>"
                      "<submodule name=\"TR-4AI\" slot=\"3\"/><submodule name=\"TR-4AO\" slot=\"4\"/></module>",
                      false);
    window.addCoupler("TR-EC16-8DI8DO", "192.168.1.11", "2", {}, false);
    window.selectCouplerAt(0);
    clickRow(&window, window.couplerList().at(0)->submodules.at(2));
    auto *pages = window.findChild<QTabWidget *>("tabWidget");
    ASSERT_EQ(pages->count(), 1);
    EXPECT_EQ(pages->tabBar()->tabRect(0).size(), QSize(100, 30));
    saveScreenshot(&window, "main-window");

    SubmoduleSelectDialog dialog(&window);
    dialog.setModuleNames(window.deviceDirectory().submoduleTypes("TR-EC16"));
    dialog.show();
    // Checks the second box so that the picture shows both a checked and an unchecked state; the
    // type must offer at least two sub-modules.
    dialog.findChildren<QCheckBox *>().at(1)->setChecked(true);
    saveScreenshot(&dialog, "submodule-selection");
}

} // namespace
