/*
 * Drives three ladder dialogs without a user: the variable picker, the network manager and the
 * print dialog. The tests prepare variables or networks through the fixture, call the dialogs'
 * slots and widgets directly, and compare what a dialog shows with the state of the networks
 * behind it. The printing test goes one step further: it writes PDFs and reads their text back
 * through the external program pdftotext, so its page checks need that tool installed.
 */
#include "DialogFixture.h"

#include <ladder/LDEditbaseForm.h>
#include <ladder/LDScene.h>
#include <ladder/PrtSetSeletDlg.h>
#include <ladder/allVarShowDialog.h>
#include <ladder/ldeditsForm.h>
#include <ladder/networkselectCtrl.h>

#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTableWidget>
#include <QTreeWidget>
#include <MissingPeer.h>
#include <TestScreenshots.h>

namespace {
QTreeWidgetItem *findItem(QTreeWidget *tree, const QString &text)
{
    // Hidden items are found as well, so a test can ask isHidden() on the result. The search
    // covers the first column at every depth and the first match wins, so a name looked up here
    // should stand once in the tree.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The text of a PDF as pdftotext reads it, one entry per page.
QStringList pdfPages(const QString &path)
{
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // False after 60 seconds and also when the tool could not be started; both give an empty page
    // list.
    if (!tool.waitForFinished(60000))
        return {};
    // pdftotext ends a page with a form feed, so the text of two pages splits into three pieces
    // and the blank last one is dropped.
    QStringList pages = QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}
} // namespace

class ProgramAids : public DialogFixture
{
protected:
    void fill(int position, const QStringList &il)
    {
        // Positions count from 1, so position 1 is list index 0. A failed assertion here leaves
        // fill() but not the test that called it.
        QString note;
        ASSERT_TRUE(mainEditor()->networkList().at(position - 1)->network()->rebuildFromIl(il, &note));
    }
};

TEST_F(ProgramAids, VariablePickerFiltersAndQualifies)
{
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Speed"), PLC_DataType(PLC_TypeKind::Int)));
    plc1->globalVars.push_back(std::make_shared<PLC_Var>(plc1, QStringLiteral("Lamp"), PLC_DataType(PLC_TypeKind::Bool)));
    plc2->globalVars.push_back(std::make_shared<PLC_Var>(plc2, QStringLiteral("Remote"), PLC_DataType(PLC_TypeKind::Int)));
    auto input = std::make_shared<PLC_Var>(plc1, QStringLiteral("Setpoint"), PLC_DataType(PLC_TypeKind::Int));
    input->setKind(0);
    auto temp = std::make_shared<PLC_Var>(plc1, QStringLiteral("Scratch"), PLC_DataType(PLC_TypeKind::Int));
    temp->setKind(3);
    // The first part of a key names the PLC. Gone matches neither Plc1 nor Plc2, which is what
    // puts its POU at the top level of the tree.
    const QMap<QString, std::vector<PLC_VAR_PTR>> pou{{QStringLiteral("Plc1/FB/Motor"), {input, temp}},
                                                       {QStringLiteral("Gone/FB/Old"), {input}}};

    allVarShowDialog dialog(project.get());
    dialog.setRequiredType(QStringLiteral("INT"));
    dialog.addPouVariables(pou);
    dialog.setHomePlc(QStringLiteral("Plc1"));
    QTreeWidget *tree = dialog.tree();
    // Speed stays visible as an INT of the home PLC. Lamp is hidden for its type, and Plc2 because
    // the list starts out filtered to the home PLC.
    EXPECT_FALSE(findItem(tree, QStringLiteral("Speed"))->isHidden());
    EXPECT_TRUE(findItem(tree, QStringLiteral("Lamp"))->isHidden());
    EXPECT_TRUE(findItem(tree, QStringLiteral("Plc2"))->isHidden());
    EXPECT_NE(findItem(tree, QStringLiteral("Gone")), nullptr) << "a POU of a missing PLC is its own top item";
    dialog.show();
    screenshot(&dialog, QStringLiteral("variable-picker"));

    // OK without a current item does nothing.
    tree->setCurrentItem(nullptr);
    dialog.accept();
    // A QDialog starts with result 0, so accept() must have returned without marking the dialog as
    // accepted.
    EXPECT_EQ(dialog.result(), 0);

    // The PLC filter decides what is listed, the home PLC how the result is written: Remote
    // belongs to Plc2 while the home is Plc1, so it comes back as Plc2::Remote, and the two names
    // from Plc1 stay bare.
    const struct
    {
        const char *plcFilter;
        const char *item;
        const char *result;
    } picks[] = {{"Plc1", "Speed", "Speed"}, {"All", "Remote", "Plc2::Remote"}, {"Plc1", "Setpoint", "Setpoint"}};
    for (const auto &p : picks) {
        SCOPED_TRACE(p.item);
        allVarShowDialog pick(project.get());
        pick.setRequiredType(QStringLiteral("INT"));
        pick.addPouVariables(pou);
        pick.setHomePlc(QStringLiteral("Plc1"));
        pick.findChild<QComboBox *>(QStringLiteral("comboBoxPLClist"))->setCurrentText(QLatin1String(p.plcFilter));
        pick.on_treeWidget_itemDoubleClicked(findItem(pick.tree(), QLatin1String(p.item)), 0);
        EXPECT_EQ(pick.result(), QDialog::Accepted);
        EXPECT_EQ(pick.resultText(), QLatin1String(p.result));
    }

    // The class filter hides a POU without such variables; a pin without a type takes no variable.
    allVarShowDialog classes(project.get());
    classes.setRequiredType(QString());
    // This map holds the kind 0 variable alone, so the Temp filter finds nothing in Motor and
    // hides it.
    classes.addPouVariables({{QStringLiteral("Plc1/FB/Motor"), {input}}});
    classes.findChild<QComboBox *>(QStringLiteral("comboBox_Property"))->setCurrentText(QStringLiteral("Temp"));
    EXPECT_TRUE(findItem(classes.tree(), QStringLiteral("Motor"))->isHidden());
    classes.findChild<QComboBox *>(QStringLiteral("comboBox_Property"))->setCurrentText(QStringLiteral("All"));
    {
        // The answerer lives in its own block: it is in place before the double click raises its
        // message and gone right after the check.
        ModalAnswerer answers;
        classes.on_treeWidget_itemDoubleClicked(findItem(classes.tree(), QStringLiteral("Speed")), 0);
        EXPECT_EQ(answers.texts, QStringList{QStringLiteral("Error|The selected variable type does not match")});
    }
    EXPECT_EQ(classes.result(), 0);
}

TEST_F(ProgramAids, NetworkManagerColumnsAndRows)
{
    ldeditsForm *editor = mainEditor();
    // A note is cut to five characters and three dots in the name column, so this one shows as
    // "Twent..." and keeps its full text in the tool tip. Pump has four characters and is shown
    // whole.
    editor->networkList().at(3)->setNote(QStringLiteral("Twenty characters!!!"));
    editor->networkList().at(1)->setNote(QStringLiteral("Pump"));
    // Two locked networks out of four put the summary box of column 2 in the partly checked state.
    editor->networkList().at(0)->setLocked(true);
    editor->networkList().at(1)->setLocked(true);
    networkselectCtrl manager(editor);
    manager.reload();
    QTableWidget *table = manager.table();
    ASSERT_EQ(table->rowCount(), 4);
    EXPECT_EQ(table->item(3, 0)->text(), QStringLiteral("Network_4 (Twent...)"));
    EXPECT_EQ(table->item(3, 0)->toolTip(), QStringLiteral("Twenty characters!!!"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("Network_2 (Pump)"));
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("Network_1"));
    EXPECT_EQ(manager.summaryBox(2)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(manager.summaryBox(1)->checkState(), Qt::Unchecked);
    manager.show();
    screenshot(&manager, QStringLiteral("network-manager"));

    // From the partly checked state the first click locks all networks, also those locked before;
    // the second click unlocks them all.
    manager.summaryBox(2)->click();
    for (LDEditbaseForm *network : editor->networkList())
        EXPECT_TRUE(network->ldScene()->locked);
    EXPECT_EQ(manager.summaryBox(2)->checkState(), Qt::Checked);
    manager.summaryBox(2)->click();
    for (LDEditbaseForm *network : editor->networkList())
        EXPECT_FALSE(network->ldScene()->locked);

    // Ticking a cell writes straight through to the network of that row. One tick among four rows
    // leaves the summary partly checked.
    table->item(2, 3)->setCheckState(Qt::Checked);
    EXPECT_TRUE(editor->networkList().at(2)->ldScene()->unbuilt);
    EXPECT_EQ(manager.summaryBox(3)->checkState(), Qt::PartiallyChecked);
    table->item(2, 1)->setCheckState(Qt::Checked);
    // The double click below must find a folded network, otherwise the check that it unfolds would
    // prove nothing.
    ASSERT_TRUE(editor->networkList().at(2)->isFolded());
    manager.on_tableWidget_cellDoubleClicked(2, 0);
    EXPECT_FALSE(editor->networkList().at(2)->isFolded());
    EXPECT_EQ(table->item(2, 1)->checkState(), Qt::Unchecked);
}

TEST_F(ProgramAids, PrintingLaysNetworksOutOverPages)
{
    ldeditsForm *editor = mainEditor();
    fill(1, {"LD X0", "OUT Y0"});
    editor->networkList().at(0)->setNote(QStringLiteral("Start"));
    // A network of many rows, taller than a page at 200 %.
    QStringList tall;
    // Addresses are written in base 8, so i = 8 gives X10 and the last rung, i = 29, gives X35.
    for (int i = 0; i < 30; ++i)
        tall << QStringLiteral("LD X%1").arg(i, 0, 8) << QStringLiteral("OUT Y%1").arg(i, 0, 8);
    fill(2, tall);
    fill(3, {"LD X1", "OUT Y1"});

    PrtSetSeletDlg dialog(editor->networkList());
    dialog.show();
    screenshot(&dialog, QStringLiteral("program-printing"));
    QSlider *slider = dialog.zoomSlider();
    slider->setSliderPosition(150);
    // SliderMove takes the slider position over as the value, so the label is brought up to date
    // as after a drag.
    slider->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(dialog.zoomLabel()->text(), QStringLiteral("150%"));

    QTemporaryDir printed;
    ASSERT_TRUE(printed.isValid());
    const QString folder = printed.path();
    // Prints at the given zoom and returns the page count the dialog reports with the path of the
    // PDF. The printer is destroyed on return, before a caller reads the file.
    const auto print = [&](const QString &name, int zoom) {
        slider->setValue(zoom);
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
        QFile::remove(path);
        printer.setOutputFileName(path);
        const int pages = dialog.paintPages(&printer);
        return qMakePair(pages, path);
    };
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QUORVANTIS_MISSING_PEER("pdftotext (poppler-utils) is not installed");

    // With no network ticked a single page still comes out, bearing nothing but its page number.
    // simplified() strips the padding that -layout adds.
    dialog.on_btnClear_clicked();
    auto none = print(QStringLiteral("none"), 100);
    EXPECT_EQ(none.first, 1);
    QStringList pages = pdfPages(none.second);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages.first().simplified(), QStringLiteral("Page 1"));

    // All three networks fit on one page at 10 %, so a low zoom must not force a page break
    // between them.
    dialog.on_btnSel_clicked();
    auto small = print(QStringLiteral("zoom-10"), 10);
    EXPECT_EQ(small.first, 1);
    auto large = print(QStringLiteral("zoom-200"), 200);
    pages = pdfPages(large.second);
    ASSERT_GE(pages.size(), 3);
    // The number paintPages() returns must agree with the pages found in the file itself.
    EXPECT_EQ(large.first, pages.size());
    for (int p = 0; p < pages.size(); ++p)
        EXPECT_TRUE(pages.at(p).contains(QStringLiteral("Page %1").arg(p + 1))) << p;
    // The tall network's title stands only above its first piece.
    EXPECT_EQ(pages.join(QString()).count(QStringLiteral("Network_2")), 1);
    EXPECT_TRUE(pages.first().simplified().contains(QStringLiteral("Network_1 Start")));
    // indexOf() matches a pattern against the whole entry, hence the ".*" at both ends; (?s) lets
    // the dot run across line breaks. The index is 0 for the first page and -1 for no match, and
    // both fail the check below.
    const int third = pages.indexOf(QRegularExpression(QStringLiteral("(?s).*Network_3.*")));
    EXPECT_GT(third, 0) << "the last network starts on a page of its own";

    if (!QuorvantisTest::screenshotFolder().isEmpty()) {
        const QDir shots(QuorvantisTest::screenshotFolder());
        // The folder has to exist first, because pdftoppm does not create the one its output
        // prefix points to.
        QDir().mkpath(shots.filePath(QStringLiteral("ladder-print")));
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                                       large.second, shots.filePath(QStringLiteral("ladder-print/zoom-200"))});
    }
    // All networks were ticked by on_btnSel_clicked(), so inverting the choice must leave the
    // first one unticked.
    dialog.on_btnRevert_clicked();
    EXPECT_EQ(dialog.networkList()->item(0)->checkState(), Qt::Unchecked);
}
