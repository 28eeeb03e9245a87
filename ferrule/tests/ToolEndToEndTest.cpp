/*
 * Runs the real device tool against a bus with two couplers and checks what its window sends back.
 * The fixture copies the tool's data into a temporary application folder before it builds the
 * editor. Opening the tool blocks the test, so a ModalAnswerer callback works the window by mouse
 * and keyboard, and the results are read from the devices and the undo stack afterwards.
 */
#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>

#include <frames/tests/ModalAnswerer.h>

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <PrintQt.h>

#include <memory>

// The bus editor opens the real device tool on its couplers; what the user
// saves in the tool's window comes back into the bus.
namespace {

// "type ip | parameter bytes" of a device's module description.
QString description(const EipDeviceItem *device)
{
    QDomDocument document;
    // A device that was never saved has no description to parse, so "none" also means that the
    // tool has not touched it.
    if (!document.setContent(device->doReroDadidi))
        return QStringLiteral("none");
    const QDomElement module = document.documentElement().firstChildElement(QStringLiteral("module"));
    return QStringLiteral("%1 %2 | %3")
        .arg(module.attribute("name"), module.attribute("ip"),
             module.firstChildElement("Parameters").attribute("data"));
}

class ToolEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installation beside the program: the tool's data files below plugins/Tessor_Data.
        const QString source = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/plugins/Tessor_Data");
        QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to = app.path() + "/plugins/Tessor_Data/" + QDir(source).relativeFilePath(from);
            // QFile::copy creates no directories, so the folder of each file must exist first.
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
        }
        // Set before the editor is built, so that the editor starts with the temporary folder and
        // not the default one.
        setEipApplicationFolder(app.path());
        widget = std::make_unique<EipConfigWidget>();
        first = add("TR-EC16", "10.0.0.1", 0, 0);
        second = add("TR-EC16-8DI8DO", "10.0.0.2", 0, 1);
    }
    void TearDown() override
    {
        // The editor goes first, while the folder it works with is still set; the setting is
        // global and is cleared so that it does not reach later tests.
        widget.reset();
        setEipApplicationFolder(QString());
    }
    EipDeviceItem *add(const QString &name, const QString &ip, int lane, int slot)
    {
        auto *d = new EipDeviceItem(name, ip);
        d->uniqueId = widget->nextUniqueId++;
        d->moduleName = name;
        widget->scene->addItem(d);
        widget->attachDeviceItem(d);
        widget->placeDevice(d, lane, slot);
        widget->normalizeLanes();
        return d;
    }

    QTemporaryDir app;
    std::unique_ptr<EipConfigWidget> widget;
    // Plain pointers to devices of the editor; after an undo that rebuilds the bus they must no
    // longer be used.
    EipDeviceItem *first = nullptr;
    EipDeviceItem *second = nullptr;
};

TEST_F(ToolEndToEnd, ASaveInTheToolReachesTheBus)
{
    QString selectedAtStart;
    ModalAnswerer answerer([&selectedAtStart](QWidget *modal) {
        // The callback gets every modal window. Others than the tool's are simply closed, and any
        // text they showed makes the check of answerer.texts fail.
        if (modal->objectName() != QLatin1String("MainWindow")) {
            modal->close();
            return;
        }
        // The tool's window once its opening has selected the host's coupler: select the second coupler, raise
        // its timeout, save, close.
        auto *tree = modal->findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
        (void)QTest::qWaitFor([tree] { return tree->currentItem() != nullptr; }, 20000);
        // If the wait ran out there is no current item; the empty text then fails the comparison
        // below instead of crashing here.
        selectedAtStart = tree->currentItem() ? tree->currentItem()->text(0) : QString();
        QTreeWidgetItem *row = tree->topLevelItem(1);
        // The item's rectangle is in viewport coordinates, so the click goes to the viewport and
        // not to the tree.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(row).center());
        auto *pages = modal->findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        // value(0) gives null when the page has no spin box; the edit is then skipped and the
        // saved bytes reveal it.
        QSpinBox *timeout = pages->currentWidget()->findChildren<QSpinBox *>().value(0);
        if (timeout) {
            // Selecting the old number first makes the typed digits replace it.
            timeout->selectAll();
            QTest::keyClicks(timeout, QStringLiteral("250"));
        }
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("pushButton_save")), Qt::LeftButton);
        QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("closebutton")), Qt::LeftButton);
    });
    // Opened for the second coupler, so the tool must start on that row although it is not the
    // first.
    widget->openVoRuzeForDevices(second);

    EXPECT_EQ(selectedAtStart, "TR-EC16-8DI8DO(10.0.0.2)");
    // The untouched coupler gets a description too, because a save covers both couplers and not
    // only the edited one.
    EXPECT_EQ(description(first), "TR-EC16 10.0.0.1 | 00 64 00 ");
    EXPECT_EQ(description(second), "TR-EC16-8DI8DO 10.0.0.2 | 00 fa 00 02 ");
    // The same objects in the same order: the save updates matching devices in place.
    EXPECT_EQ(widget->devicesOnLane(0), (QList<EipDeviceItem *>{first, second}));
    EXPECT_TRUE(answerer.texts.isEmpty());

    ASSERT_EQ(widget->undoStack->count(), 1);
    widget->undoStack->undo();
    // The undo rebuilds the bus's devices: look the coupler up anew.
    const QList<EipDeviceItem *> restored = widget->devicesOnLane(0);
    ASSERT_EQ(restored.size(), 2);
    // Undo takes back the whole description, not just the edited value.
    EXPECT_EQ(description(restored[1]), "none");
}

TEST_F(ToolEndToEnd, ClosingTheToolUntouchedChangesNothing)
{
    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *close = modal->findChild<QPushButton *>(QStringLiteral("closebutton")))
            QTest::mouseClick(close, Qt::LeftButton);
        else
            modal->close();
    });
    // Nothing is selected here; the tool opens all the same and is closed without a save.
    widget->configToolAction->trigger();
    EXPECT_TRUE(first->doReroDadidi.isEmpty());
    EXPECT_EQ(widget->undoStack->count(), 0);
}

} // namespace
