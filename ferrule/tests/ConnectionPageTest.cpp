/*
 * Works the connection page inside a whole config widget through its buttons, combo boxes, cells
 * and edit dialog, then checks the connections stored on the device. The fixture puts a device
 * into the widget's scene; a test prepares that device and calls setDevice before it touches the
 * list. Whatever answers a modal dialog has to exist before the click that opens it, because the
 * click returns only after the dialog has closed.
 */
#include "EipTestDevices.h"

#include <ferrule/dialogs/EipConnectionEditDialog.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDeviceItem.h>
#include <ferrule/pages/EipDevicePages.h>

#include <foundation/widgets/NumberEntryRule.h>
#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <frames/tests/ModalAnswerer.h>

#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <memory>

namespace {

enum { Name = 0, Rpi = 1, Multiplier = 2, O2tSize = 3, O2tType = 4, O2tPoint = 5, T2oSize = 6 };

EipConnection edsTemplate(const QString &name, const QString &path, quint32 parameters, int outBytes)
{
    EipConnection c = eiptest::connection(outBytes, nullptr, 2, nullptr);
    c.name = name;
    c.path = path;
    c.t2oConnectionKey = parameters;
    c.o2tRpiUs = c.t2oRpiUs = 10000;
    return c;
}

// The scene takes ownership of the device when it is added, so the fixture keeps a plain pointer
// and must not delete it.
class EipConnectionPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget = std::make_unique<EipConfigWidget>();
        device = new EipDeviceItem("d", "10.0.0.1");
        widget->scene->addItem(device);
        widget->attachDeviceItem(device);
        page = widget->connectionPage;
    }
    QTreeWidget *list() const { return page->connectionList; }
    QComboBox *combo(int row, int column) const
    {
        return qobject_cast<QComboBox *>(list()->itemWidget(list()->topLevelItem(row), column));
    }
    QStringList names() const
    {
        QStringList out;
        for (const EipConnection &c : device->userConnections)
            out.append(c.name);
        return out;
    }
    // Returns the texts of the dialogs that came up during the clicks, so an empty list means that
    // no add was refused with a message.
    QStringList addReplies(int times)
    {
        ModalAnswerer answerer;
        for (int i = 0; i < times; ++i)
            page->addButton->click();
        return answerer.texts;
    }
    // Asks the delegate directly, without opening the cell. Null means that the cell cannot be
    // edited; a real editor belongs to the caller, who has to delete it.
    QWidget *editorFor(int row, int column)
    {
        QStyleOptionViewItem option;
        return list()->itemDelegate()->createEditor(list()->viewport(), option, list()->model()->index(row, column));
    }
    std::unique_ptr<EipConfigWidget> widget;
    EipDeviceItem *device = nullptr;
    EipConnectionPage *page = nullptr;
};

TEST_F(EipConnectionPageTest, TemplatesAreOfferedOnceAndChosenPerRow)
{
    device->edsPath = "/nowhere/d.eds";
    device->edsAssemblies["assem100"] = {"Outputs", 100, 4, "", 0};
    device->edsAssemblies["assem101"] = {"Inputs", 101, 2, "", 0};
    device->connectionTemplates = {edsTemplate("Owner", "20 04 24 01 2C 64 2C 65", 0x00440000, 4),
                                   edsTemplate("Listen", "20 04 24 01 2C 66 2C 65", 0x00220000, 8)};
    page->setDevice(device);
    // Two templates and three clicks: the first two add Owner and Listen, the third finds nothing
    // left to add. The refused one leaves no undo step, hence the count of 2 below.
    EXPECT_EQ(addReplies(3), QStringList{"Add Connection|Connection already exists in list."});
    EXPECT_EQ(names(), (QStringList{"Owner", "Listen"}));
    EXPECT_EQ(page->currentConnectionRow(), 1) << "the new row is current";
    EXPECT_EQ(widget->undoStack->count(), 2);
    EXPECT_EQ(widget->undoStack->text(0), "Add Connection");

    // Only point to point is allowed by the first template, only multicast by the second.
    EXPECT_EQ(combo(0, O2tType)->count(), 1);
    EXPECT_EQ(combo(0, O2tType)->itemText(0), "Point to Point");
    EXPECT_EQ(combo(1, O2tType)->itemText(0), "Multicast");

    // A reference that names no assembly shows the first one and leaves the connection alone.
    EXPECT_EQ(combo(0, O2tPoint)->currentText(), "Outputs");
    EXPECT_EQ(device->userConnections.at(0).path, "20 04 24 01 2C 64 2C 65");

    // Choosing the other template replaces the connection and keeps its row current.
    page->selectConnectionRow(0);
    // The Add button refuses a template already in the list, yet choosing one in a row may repeat
    // it. The size turns from 4 to 8 and the path becomes the one ending in 2C 66 2C 65.
    combo(0, Name)->setCurrentIndex(1);
    EXPECT_EQ(names(), (QStringList{"Listen", "Listen"}));
    EXPECT_EQ(device->userConnections.at(0).effectiveO2tSize(), 8);
    EXPECT_EQ(page->currentConnectionRow(), 0);

    // Picking a connection point rewrites that direction of the path.
    combo(0, O2tPoint)->setCurrentText("Inputs");
    // Inputs is instance 101, hex 65. It replaces the 66 that came with Listen in the O->T
    // position; the T->O point was 65 already and stays.
    EXPECT_EQ(device->userConnections.at(0).path, "20 04 24 01 2C 65 2C 65");
    EXPECT_EQ(combo(0, O2tPoint)->currentText(), "Inputs");
}

TEST_F(EipConnectionPageTest, BlankOwnersCellsAndDeletion)
{
    page->setDevice(device);
    addReplies(3);
    EXPECT_EQ(names(), (QStringList{"Exclusive Owner", "Exclusive Owner 2", "Exclusive Owner 3"}));
    EXPECT_NE(device->userConnections.at(0).elementId, device->userConnections.at(1).elementId);

    // The cell is in milliseconds and the record in microseconds, and this one value sets both
    // directions.
    list()->topLevelItem(1)->setText(Rpi, "20");
    EXPECT_EQ(device->userConnections.at(1).o2tRpiUs, 20000);
    EXPECT_EQ(device->userConnections.at(1).t2oRpiUs, 20000);
    std::unique_ptr<QWidget> editor(editorFor(1, Multiplier));
    auto *box = qobject_cast<QSpinBox *>(editor.get());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 255);
    // Setting the text goes past the spin box and its range, so 300 has to be limited to 255 when
    // the cell is taken over.
    list()->topLevelItem(1)->setText(Multiplier, "300");
    EXPECT_EQ(device->userConnections.at(1).connectionTimeoutMultiplier, 255);
    EXPECT_EQ(editorFor(1, Name), nullptr);

    page->selectConnectionRow(2);
    ModalAnswerer yes(answerWith(QDialogButtonBox::Yes));
    page->deleteButton->click();
    EXPECT_EQ(yes.texts, QStringList{"Delete Connection|Delete \"Exclusive Owner 3\"?"});
    EXPECT_EQ(names(), (QStringList{"Exclusive Owner", "Exclusive Owner 2"}));
    EXPECT_EQ(page->currentConnectionRow(), 1) << "the new last row";
    page->resize(1100, 500);
    eiptest::saveShot(page, "connection-page");
}

TEST_F(EipConnectionPageTest, FixedSizesStayThroughCellsAndTheEditDialog)
{
    device->fixIO = true;
    page->setDevice(device);
    addReplies(1);
    EXPECT_EQ(editorFor(0, O2tSize), nullptr);
    EXPECT_EQ(editorFor(0, T2oSize), nullptr);
    list()->topLevelItem(0)->setText(O2tSize, "12");
    EXPECT_EQ(device->userConnections.at(0).o2tSize, 0);

    bool readOnly = false;
    // Runs while the edit dialog is open. Another kind of dialog is closed at once, since one left
    // open would keep the click from returning.
    ModalAnswerer answerer([&readOnly](QWidget *w) {
        auto *dialog = qobject_cast<EipConnectionEditDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        readOnly = dialog->o2tSizeBox->isReadOnly() && dialog->t2oSizeBox->isReadOnly();
        // Read-only stops typing but not setValue, so the box is given 40 here and the check below
        // shows that the stored size is kept on OK. The interval of 25 ms, changed in the same
        // visit, must still arrive as 25000.
        dialog->o2tSizeBox->setValue(40);
        dialog->rpiBox->setValue(25);
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    page->editButton->click();
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(device->userConnections.at(0).o2tSize, 0) << "kept";
    EXPECT_EQ(device->userConnections.at(0).o2tRpiUs, 25000);
}

} // namespace

namespace {

// An entry typed into a row's cell through the view's own editor, as a double-click opens it, and
// ended with Tab.
QString typeIntoCell(QTreeWidget *list, int row, int column, const QString &entry)
{
    list->editItem(list->topLevelItem(row), column);
    auto *editor = qobject_cast<QSpinBox *>(QApplication::focusWidget());
    // Returned as text because the ASSERT macros need a function that returns void; the caller
    // compares it with an empty string.
    if (!editor)
        return QStringLiteral("no editor");
    // Selects the old content, so the entry replaces it instead of being inserted into it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, entry);
    QTest::keyClick(editor, Qt::Key_Tab);
    return QString();
}

} // namespace

// The connection rows' RPI and timeout multiplier cells and the connection dialog's number fields:
// an out-of-range entry typed into one (an RPI of 10000009 or 1500000, a minus sign, a multiplier of 999) is
// refused with its tip instead of cut to a number the field holds, and the connection stays as it was.
TEST_F(EipConnectionPageTest, EveryFieldOfTheRowsAndTheDialogRefusesAnEntryOutOfRange)
{
    NumberEntryRule::applyToApplication();
    device->connectionTemplates = {edsTemplate("Owner", "20 04 24 01 2C 64 2C 65", 0x00440000, 4)};
    page->setDevice(device);
    ASSERT_EQ(addReplies(1), QStringList());
    widget->resize(1280, 800);
    widget->show();
    // The cell editors are found through the focus widget, and without an active window there is
    // none.
    QApplication::setActiveWindow(widget.get());
    device->setSelected(true);
    bringUpField(page);
    for (int turn = 0; turn < 2; ++turn)
        QCoreApplication::processEvents();
    const EipConnection before = device->userConnections.at(0);
    for (int column : {Rpi, Multiplier}) {
        list()->editItem(list()->topLevelItem(0), column);
        auto *editor = qobject_cast<QSpinBox *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << column;
        // Each refused at its last key: a key after a refused one would be a new entry.
        QStringList entries = outOfRangeEntries(editor) << QLatin1String(column == Rpi ? "1500000" : "999");
        // Adds the lone minus sign only if the helper did not list it already, so it is not tried
        // twice.
        if (!entries.contains(QStringLiteral("-")))
            entries << QStringLiteral("-");
        QTest::keyClick(editor, Qt::Key_Escape);
        for (const QString &entry : entries) {
            SCOPED_TRACE(QStringLiteral("column %1: %2").arg(column).arg(entry).toStdString());
            // Clears the tip of the previous entry, which could otherwise be taken for the one
            // expected now.
            QToolTip::hideText();
            ASSERT_EQ(typeIntoCell(list(), 0, column, entry), QString());
            EXPECT_TRUE(QToolTip::text().startsWith(QStringLiteral("\"%1\" is refused: enter a number from ").arg(entry)))
                << QToolTip::text().toStdString();
            EXPECT_TRUE(device->userConnections.at(0) == before);
        }
    }

    // The dialog of the row's Edit button, confirmed once untouched (it writes the connection's
    // defaults out), then walked while it is open and confirmed again.
    page->selectConnectionRow(0);
    {
        ModalAnswerer untouched([](QWidget *w) {
            if (auto *ok = w->findChild<QPushButton *>("okButton"))
                ok->click();
            else
                w->close();
        });
        page->editButton->click();
    }
    // The walk is measured against this state and not against the earlier copy, which lacks the
    // defaults written by the first OK.
    const EipConnection confirmed = device->userConnections.at(0);
    RuledFieldWalk walk;
    ModalAnswerer answerer([&walk](QWidget *w) {
        auto *dialog = qobject_cast<EipConnectionEditDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        QApplication::setActiveWindow(dialog);
        walk = walkRuledFields(dialog);
        dialog->findChild<QPushButton *>("okButton")->click();
    });
    page->editButton->click();
    // A walk that found no fields would report no faults either, so a minimum number of fields is
    // required first.
    EXPECT_GE(walk.walked.size(), 13) << walk.walked.join(", ").toStdString();
    EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
    EXPECT_TRUE(device->userConnections.at(0) == confirmed);
}
