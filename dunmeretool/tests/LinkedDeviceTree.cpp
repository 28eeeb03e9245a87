/*
 * Lets tests read a linked device row's icon back as a file name and type into the address editor
 * of a cell. The typing follows the keyboard focus, so it needs a window that can become active.
 */
#include "LinkedDeviceTree.h"

#include <dunmeretool/pages/ioutlink/LinkedDeviceRows.h>
#include <foundation/widgets/IpAddressEdit.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>

// The pictures live in the tool library's resources, which a test program
// must load itself.
static void initToolResources() { Q_INIT_RESOURCE(dunmeretool); }

QString iconOf(const QTreeWidgetItem *row)
{
    initToolResources();
    namespace F = LinkedDeviceRows;
    // An icon does not tell its file, so both sides are rendered at 16 pixels and compared as
    // images.
    const QImage shown = row->icon(F::Name).pixmap(16).toImage();
    for (const char *file : {F::PresentIcon, F::MissingIcon, F::ModifiedIcon, F::AddedIcon}) {
        const QImage image = QIcon(QLatin1String(file)).pixmap(16).toImage();
        if (!image.isNull() && image == shown)
            return QString::fromLatin1(file).section('/', -1);
    }
    return shown.isNull() ? "none" : "another";
}

bool typeOverAddressCell(QTreeWidget *tree, QTreeWidgetItem *row, int column, const QByteArray &address)
{
    auto *editor = qobject_cast<IpAddressEdit *>(tree->itemWidget(row, column));
    if (!editor)
        return false;
    QApplication::setActiveWindow(editor->window());
    if (!QTest::qWaitForWindowActive(editor->window()))
        return false;
    QLineEdit *first = editor->findChild<QLineEdit *>(QStringLiteral("txtIP1"));
    first->setFocus();
    first->selectAll();
    // The focus widget is asked for anew at each key, because the editor's parts hand the focus
    // on.
    for (const char key : address)
        QTest::keyClick(QApplication::focusWidget(), key);
    // Had the focus left the editor, Return would land in some other widget.
    if (!editor->isAncestorOf(QApplication::focusWidget()))
        return false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return true;
}
