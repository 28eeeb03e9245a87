/*
 * Drives the hardware configuration of a PLC project through its real pages and checks the result
 * in three places: the saved Project.xml, the reopened project and the printed page. The fixture
 * supplies project, plc and frame; a test changes the frame or types into axis and counter pages,
 * saves, queries the XML with xmllint, and then drops the project and opens the same folder again.
 * After that, the old frame and page pointers are not used and the objects are looked up anew.
 * Pages put into a local window are taken out again before that window goes. Saving a reopened
 * project has to give the same bytes as before.
 */
#include "SpecialFunctionsFixture.h"

#include <app/BulidOutMessage.h>
#include <hardware/fieldbushost/PLC_MapService.h>
#include <hardware/rack/Module.h>
#include <hardware/rack/SubModule.h>
#include <hardware/tree/HSCForm.h>
#include <hardware/tree/HSPulseForm.h>
#include <hardware/tree/HSPulseHWConfForm.h>
#include <hardware/tree/HSPulseHomeForm.h>
#include <hardware/tree/HscConfig.h>
#include <hardware/tree/InterruptConfigForm.h>
#include <plcmodel/BuildMessage.h>
#include <plcmodel/TypeTable.h>
#include <project/PLC_Project.h>
#include <project/ProjectMag.h>

#include <PrintQt.h>

#include <foundation/widgets/tests/RuledFieldWalk.h>
#include <frames/tests/FrameContent.h>
#include <frames/tests/ModalAnswerer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <QToolTip>
#include <QProcess>
#include <QTreeWidget>
#include <MissingPeer.h>

namespace {

// Evaluates an XPath in an external process and gives its printed result without surrounding white
// space. A failure or timeout comes back as text starting with "xmllint:", so the comparison that
// uses it fails and shows the reason. Expressions wrapped in count() or string() give "0" or an
// empty text for a missing node, while a bare node path that matches nothing makes xmllint itself
// fail.
QString lint(const QString &file, const QString &xpath)
{
    QProcess process;
    process.start("xmllint", {"--xpath", xpath, file});
    // waitForFinished is also false when the program could not be started, so a missing xmllint
    // ends here as well.
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return "xmllint: " + QString::fromUtf8(process.readAllStandardError());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HardwareFile : public SpecialFunctionsFixture
{
protected:
    // A new axis and a new counter shown in the window, as when the user opens them from the tree.
    bool openNewAxisAndCounter(QWidget *window)
    {
        // Both pages stay in the members, so the test can type into them and detach them later. A
        // null from either one ends the helper before any window is shown.
        axis = newAxis();
        counter = newCounter();
        if (!axis || !counter)
            return false;
        window->resize(1100, 800);
        window->show();
        // The casts give both pointers one type, which the braced list needs for its element type
        // to be deduced.
        for (Framebase *page : {static_cast<Framebase *>(axis), static_cast<Framebase *>(counter)}) {
            // setParent hides a widget, so show() has to come after it. It also makes the window
            // the page's owner in Qt's sense: a page still inside when the window is destroyed is
            // deleted with it.
            page->setParent(window);
            page->show();
            page->onActive(true);
        }
        // Keys and focus need a window that is really on the screen, so the helper's result
        // depends on the exposure too.
        return QTest::qWaitForWindowExposed(window);
    }
    // XPath counts from 1, so device[1] is the first PLC of the project. The frame is found by its
    // name attribute, which holds the PLC name and the frame name joined by a slash.
    QString hardwarePath() const { return "/root/devices/device[1]/workspace_frame[@name='PLC_0/Hardwareconfig']/hardware"; }

    HSPulseForm *axis = nullptr;
    HSCForm *counter = nullptr;
};

// A QV110 with two extension modules, an axis, a counter and two interrupt rows,
// saved through the project, closed and opened again.
TEST_F(HardwareFile, WholeConfigurationComesBackFromTheProjectFile)
{
    ASSERT_TRUE(buildSampleConfiguration());
    // Taken before saving, this block is the reference twice: for the hex text in the file and for
    // the block of the reopened rack.
    const QByteArray cpuBlock = frame->cpuModule()->collectParameterBlock();

    ASSERT_TRUE(project->saveProject());
    const QString file = project->folder + "PRJ/Project.xml";
    // Kept for the last check, where the reopened project is saved over the same file.
    const QByteArray first = fileBytes(file);
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + ")"), "1");
    // The order of the children is part of the format: the module comes first and the interrupt
    // table last.
    EXPECT_EQ(lint(file, "name(" + hardwarePath() + "/*[1])"), "module");
    EXPECT_EQ(lint(file, "name(" + hardwarePath() + "/*[last()])"), "interrupte_config");
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + "/module/submodules/submodule)"), "2");
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + "/module/left_submodules)"), "0");
    // The CPU's input group: one "iomap" per channel, in channel order, with its operand.
    const QString inputs = hardwarePath() + "/module/iomaps/var[1]";
    EXPECT_EQ(lint(file, "string(" + inputs + "/@data_dir)"), "0");
    // The expected count is read from the group's own channel attribute, so the check holds for
    // whatever number of inputs the CPU has.
    EXPECT_EQ(lint(file, "count(" + inputs + "/iomap)"), lint(file, "string(" + inputs + "/@channel)"));
    // Channel and operand are joined into one text, so a single comparison covers both; the left
    // side reads "0=" followed by the first operand.
    EXPECT_EQ(lint(file, "string(" + inputs + "/iomap[1]/@channel)") + "=" + lint(file, "string(" + inputs + "/iomap[1]/@map)"),
              "0=" + frame->cpuModule()->ioVariables.first()->mapList.value(0));
    // The XPath position starts at 1 and the channel number at 0, so the eighth element carries
    // channel 7.
    EXPECT_EQ(lint(file, "string(" + inputs + "/iomap[8]/@channel)"), "7");
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + "/module/submodules/submodule[1]/iomaps/var)"), "1");
    // The rack's parameter bytes as lower-case hex, each followed by a comma.
    const QString parameters = lint(file, "string(" + hardwarePath() + "/module/Parameters)");
    // toHex(',') puts commas only between the bytes, so the last one is added here: the bytes 01
    // and ff give "01,ff" and the file holds "01,ff,".
    EXPECT_EQ(parameters, QString::fromLatin1(cpuBlock.toHex(',')) + ",");
    EXPECT_EQ(lint(file, "string(" + hardwarePath() + "/HSPulse/highpause_item/@label)"), "Feed");
    EXPECT_EQ(lint(file, "string(" + hardwarePath() + "/HSPulse/highpause_item/@unit)"), "mm");
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + "/HSPulse/highpause_item/HSPulseHomeForm/*)"), "5");
    EXPECT_EQ(lint(file, "string(" + hardwarePath() + "/Hsc/hsc_item/@name)"), "Hsc1");
    // Rows are written whether enabled or not: eight elements are expected although row 2 reads
    // back unchecked below.
    EXPECT_EQ(lint(file, "count(" + hardwarePath() + "/interrupte_config/inqr_ctrl)"), "8");
    // An axis is stored inside the hardware element, so it must not appear a second time as a
    // workspace frame of its own.
    EXPECT_EQ(lint(file, "count(/root/devices/device[1]/workspace_frame[contains(@name,'Axis')])"), "0");

    // Closed, then opened from its folder.
    project.reset();
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    PLC_Project *back = project->findPlc("PLC_0");
    ASSERT_NE(back, nullptr);
    // The cast gives null when the frame is absent or of another type, and the assertion stops the
    // test before it is used.
    auto *hardware = qobject_cast<Hardwareconfig *>(back->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    QStringList modules;
    for (SubModule *sub : hardware->cpuModule()->rightSubModules())
        modules << sub->name;
    EXPECT_EQ(modules, QStringList({"QV-16DI", "QV-4AI"}));
    EXPECT_EQ(hardware->cpuModule()->collectParameterBlock(), cpuBlock);
    ASSERT_EQ(hardware->axisFrames().size(), 1);
    HSPulseForm *axisBack = hardware->axisFrames().first();
    EXPECT_EQ(axisBack->remark(), QStringLiteral("Feed"));
    EXPECT_EQ(axisBack->unitText(), QStringLiteral("mm"));
    EXPECT_EQ(HSPluseBaseForm::comboValue(axisBack->hardwarePage()->pulse_out), 2);
    EXPECT_EQ(HSPluseBaseForm::comboValue(axisBack->homingPage()->home_switch), 3);
    // 321.5 has an exact binary form, so comparing the doubles with == is sound here.
    EXPECT_EQ(axisBack->homingPage()->home_speed->value(), 321.5);
    // Opening has to bring back more than the page: the axis must also be found as an AXIS_REF
    // variable under its remark.
    EXPECT_TRUE(back->lookupVar("Feed", findTypeByName("AXIS_REF")));
    ASSERT_EQ(hardware->counterFrames().size(), 1);
    HscConfig *pageBack = hardware->counterFrames().first()->page();
    EXPECT_EQ(HSPluseBaseForm::comboValue(pageBack->operating_phase), 1);
    EXPECT_EQ(pageBack->inqr_id->currentText(), QStringLiteral("IRQC_0"));
    ASSERT_NE(hardware->interruptFrame(), nullptr);
    const QList<InterruptCtrl *> rows = hardware->interruptFrame()->rows();
    EXPECT_TRUE(rows.at(0)->enableBox->isChecked());
    EXPECT_EQ(rows.at(0)->risingHandler(), QStringLiteral("IRQC_0"));
    EXPECT_EQ(rows.at(1)->edge(), 2);
    EXPECT_EQ(rows.at(1)->fallingHandler(), QStringLiteral("*Do Stop"));
    EXPECT_FALSE(rows.at(2)->enableBox->isChecked());
    bool bound = false;
    // One binding of the "hardware" plugin is enough; the loop keeps the flag once it is set.
    for (const FieldbusMapAllocatedBinding &binding : back->mapService()->bindings())
        bound = bound || binding.pluginId == QLatin1String("hardware");
    EXPECT_TRUE(bound);

    ASSERT_TRUE(project->saveProject());
    // Byte equality covers what the single checks leave out, such as element order, number
    // formatting and defaults added while reading.
    EXPECT_EQ(fileBytes(file), first);
}

TEST_F(HardwareFile, ElementsTheReaderSkipsOrTakesInPart)
{
    QString modules;
    // Seven modules fill the rack, so the two appended after them are the ones that find no slot.
    for (int i = 0; i < 7; ++i)
        modules += "<submodule name='QV-16DI'/>";
    modules += "<submodule name='QV-4AI'/><submodule name='QV-2AO'/>";
    // The CPU's input group given two maps more than it has channels (both for channel 0): the surplus is not read.
    const auto &cpuInputs = frame->cpuModule()->ioVariables.first();
    const int channels = cpuInputs->mapList.size();
    ASSERT_GT(channels, 0);
    QString maps;
    // The maps are listed in reverse channel order, so a reader that ignores the channel attribute
    // is found out. With 8 channels, i=0 gives channel 7 the map M100 and i=7 gives channel 0 the
    // map M107, while the surplus i=8 and i=9 name channel 0 again with M108 and M109.
    for (int i = 0; i < channels + 2; ++i)
        maps += QStringLiteral("<iomap channel='%1' map='M%2'/>").arg(i < channels ? channels - 1 - i : 0).arg(100 + i);
    QDomDocument document;
    // Besides the surplus maps, the text holds a group the CPU does not have, an empty HSPulse,
    // and interrupt rows under "interrupt_config". The reader goes by "interrupte_config", the
    // name the saved file uses, so the enabled row in here creates no interrupt frame. The
    // three-argument arg() fills all places in one pass and does not search the inserted texts for
    // further place markers.
    ASSERT_TRUE(document.setContent(QStringLiteral("<workspace_frame name='PLC_0/Hardwareconfig'><hardware>"
                                                   "<module name='QV110'><iomaps><var name='%2'>%3</var><var name='Nope'>"
                                                   "<iomap channel='0' map='M1'/></var></iomaps>"
                                                   "<submodules>%1</submodules><Parameters/></module>"
                                                   "<HSPulse/><interrupt_config><inqr_ctrl enable='1'/></interrupt_config>"
                                                   "</hardware></workspace_frame>")
                                        .arg(modules, cpuInputs->name, maps)));
    QStringList reported;
    // Connected before open(), since the warnings are sent while the element is being read.
    QObject::connect(BulidOutMessage::instance(), &BulidOutMessage::sendShowBuildInfo, frame,
                     [&reported](const QString &, const QString &, const QString &text) { reported << text; });
    QDomElement element = document.documentElement();
    frame->open(element);
    EXPECT_TRUE(frame->axisFrames().isEmpty());
    EXPECT_EQ(frame->interruptFrame(), nullptr);
    EXPECT_EQ(frame->cpuModule()->rightSubModules().size(), 7);
    ASSERT_EQ(cpuInputs->mapList.size(), channels);
    // Channel 0 got its map at i = channels - 1, so with 8 channels it holds M107, and the last
    // channel holds M100 from i = 0.
    EXPECT_EQ(cpuInputs->mapList.first(), QStringLiteral("M%1").arg(100 + channels - 1)) << "each map goes to its channel";
    EXPECT_EQ(cpuInputs->mapList.last(), QStringLiteral("M100"));
    // M108 in the 8-channel example: it would stand in channel 0 if a surplus map had overwritten
    // the one already read.
    EXPECT_FALSE(cpuInputs->mapList.contains(QStringLiteral("M%1").arg(100 + channels)));
    // Each module the rack could not take is named once in the build output.
    EXPECT_EQ(reported, QStringList({"Warning:Hardware module QV-4AI could not be installed and was left out.",
                                     "Warning:Hardware module QV-2AO could not be installed and was left out."}));

    QDomDocument saved;
    QDomElement out = saved.createElement("workspace_frame");
    saved.appendChild(out);
    frame->save(&saved, &out);
    // Without axes or interrupt rows the writer leaves the elements out altogether instead of
    // writing empty ones.
    EXPECT_TRUE(out.firstChildElement("hardware").firstChildElement("HSPulse").isNull());
    EXPECT_TRUE(out.firstChildElement("hardware").firstChildElement("interrupte_config").isNull());
}

TEST_F(HardwareFile, PrintPageListsTheRackAndItsMapping)
{
    frame->resize(1100, 600);
    frame->show();
    // addSubModule names no slot; the module goes to the slot pressed just before.
    frame->pressFrame(frame->cpuModule()->frameAtSlot(1), Qt::LeftButton);
    frame->addSubModule("QV-16DI");
    EXPECT_EQ(frame->printTitle(), QStringLiteral("Hardware configuration - PLC_0"));
    const QString body = frame->printBody();
    EXPECT_TRUE(body.startsWith("<p>PLC: PLC_0</p><h3>Slot 0 \u2014 ")) << body.left(200).toStdString();
    const QString slot1 = QStringLiteral("<h3>Slot 1 \u2014 %1</h3>").arg(frame->cpuModule()->rightSubModules().first()->text.trimmed());
    EXPECT_TRUE(body.contains(slot1)) << body.toStdString();
    // The pulse settings are a menu entry of the CPU and not a slot, so they have no place in the
    // printed list.
    EXPECT_FALSE(body.contains("Pulse_config"));
    EXPECT_TRUE(body.contains("<h3>IO mapping</h3>"));
}

// The preview's Print button goes through the print dialog; printed to a
// PDF file, the page's text holds its title.
TEST_F(HardwareFile, ThePrintButtonPrintsThePageToAPdfFile)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QUORVANTIS_MISSING_PEER("pdftotext (poppler-utils) is not installed");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("rack.pdf"));
    // Set once the print dialog has been answered. It also keeps the handler from pressing Print a
    // second time when it sees the preview again, which is then closed instead.
    bool printed = false;
    ModalAnswerer answerer([&](QWidget *dialog) {
        // Tested before the search for buttons, since the print dialog can have a button named
        // Print as well.
        if (auto *chooser = qobject_cast<QPrintDialog *>(dialog)) {
            // The dialog's own file name field and the printer get the same path, so accept()
            // finds no older name in either of them.
            if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("filename")))
                name->setText(path);
            chooser->printer()->setOutputFileName(path);
            chooser->accept();
            printed = true;
            return;
        }
        for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
            if (!printed && button->text() == QStringLiteral("Print")) {
                // The click opens another modal dialog and returns only when that one is closed.
                // Posted to the event loop, it runs after this handler has returned, so the
                // handler is free to answer the print dialog.
                QTimer::singleShot(0, button, &QPushButton::click);
                return;
            }
        }
        dialog->close();
    });
    // Blocks until the preview is closed, so the flag and the file can be checked right after it.
    frame->print();
    ASSERT_TRUE(printed);
    ASSERT_TRUE(QFile::exists(path));
    QProcess tool;
    // The dash makes pdftotext write to standard output instead of to a text file.
    tool.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    // The PDF keeps the font's ligatures ("ﬁ"); compatibility normalisation reads them as letters.
    const QString text = QString::fromUtf8(tool.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("Hardware configuration - PLC_0"))) << text.left(400).toStdString();
}


// Types a whole entry into a spin box with keys and leaves the field as the user does.
void typeInto(QAbstractSpinBox *field, const QString &text)
{
    // Select-all makes the typed text replace the old value instead of being inserted into it, and
    // Return commits the entry. The field needs the focus first, as keys are meant for the focused
    // widget.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

// Axis and counter values typed, saved and opened again in the same process after another
// project's pulse pages were shown: each page shows what its file holds, and that is what it writes.
TEST_F(HardwareFile, PulsePagesShowWhatTheReopenedProjectHolds)
{
    QWidget window;
    ASSERT_TRUE(openNewAxisAndCounter(&window));
    typeInto(axis->hardwarePage()->start_velociy, "500");
    typeInto(axis->hardwarePage()->max_verlocity, "20000");
    typeInto(axis->hardwarePage()->curve_time, "200");
    typeInto(counter->page()->pulse_per_revolution, "360");
    ASSERT_EQ(axis->hardwarePage()->start_velociy->value(), 500);
    // Taken out of the window because a QWidget deletes its children, and these pages belong to
    // the project that is saved and closed next.
    axis->setParent(nullptr);
    counter->setParent(nullptr);
    ASSERT_TRUE(project->saveProject());
    const QString file = project->folder + "PRJ/Project.xml";
    const QByteArray saved = fileBytes(file);
    project.reset();

    // Another project whose axis and counter pages are shown in between.
    {
        QTemporaryDir otherFolder;
        // The second project uses the same PLC and page names as the first, so values kept per
        // name or per class, and not per page, would be mixed up here.
        auto other = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        other->setFolder(otherFolder.path());
        PLC_Project *otherPlc = addPlc(*other, "PLC_0");
        auto *otherHardware = qobject_cast<Hardwareconfig *>(otherPlc->findSimpleFrame("Hardwareconfig"));
        ASSERT_NE(otherHardware, nullptr);
        QTreeWidget otherTree;
        otherHardware->attachTreeItem(new QTreeWidgetItem(&otherTree, QStringList(otherHardware->title())));
        otherHardware->newHighPulseConfigTriggered(false);
        otherHardware->newHscConfigTriggered(false);
        // value(0) gives null for an empty list where first() would be undefined, so a page that
        // was not created fails the assertion in the loop.
        for (Framebase *page : {static_cast<Framebase *>(otherHardware->axisFrames().value(0)),
                                static_cast<Framebase *>(otherHardware->counterFrames().value(0))}) {
            ASSERT_NE(page, nullptr);
            page->show();
            page->onActive(true);
            page->hide();
        }
    }

    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    auto *hardware = qobject_cast<Hardwareconfig *>(project->findPlc("PLC_0")->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    HSPulseForm *axisBack = hardware->axisFrames().value(0);
    HSCForm *counterBack = hardware->counterFrames().value(0);
    ASSERT_NE(axisBack, nullptr);
    ASSERT_NE(counterBack, nullptr);
    // Shown and activated before their values are read, because a page that fills its fields at
    // that moment could still replace what the file gave it.
    for (Framebase *page : {static_cast<Framebase *>(axisBack), static_cast<Framebase *>(counterBack)}) {
        page->show();
        page->onActive(true);
    }
    EXPECT_EQ(axisBack->hardwarePage()->start_velociy->value(), 500);
    EXPECT_EQ(axisBack->hardwarePage()->max_verlocity->value(), 20000);
    EXPECT_EQ(axisBack->hardwarePage()->curve_time->value(), 200);
    EXPECT_EQ(counterBack->page()->pulse_per_revolution->value(), 360);
    ASSERT_TRUE(project->saveProject());
    // The typed values and the untouched fields alike have to be written as before, although other
    // pages were shown in between.
    EXPECT_EQ(fileBytes(file), saved);
}

// Velocities typed with all their decimals into the pages of two axes, saved through the project and opened
// again: each comes back as typed, and the file holds the shortest text that reads back so (a value of six
// digits or fewer keeps the text it was always saved with).
TEST_F(HardwareFile, VelocitiesComeBackFromTheProjectFileAsTyped)
{
    using Field = QDoubleSpinBox *(*)(HSPulseForm *);
    // Each row drives all three passes: typing, the check of the file and the check after
    // reopening. The lambdas capture nothing, so they convert to the plain function pointer, and
    // the same row can fetch the field from the old page and later from the new one.
    const struct
    {
        // Index into the list of axes, starting at 0; the XPath below adds 1.
        int axis;
        const char *name;
        Field field;
        const char *typed;
        const char *saved;
    } cases[] = {
        {0, "max_verlocity", [](HSPulseForm *a) { return a->hardwarePage()->max_verlocity; }, "99999.99", "99999.99"},
        {0, "start_velociy", [](HSPulseForm *a) { return a->hardwarePage()->start_velociy; }, "12345.67", "12345.67"},
        {0, "near_speed", [](HSPulseForm *a) { return a->homingPage()->near_speed; }, "1000.01", "1000.01"},
        {0, "home_speed", [](HSPulseForm *a) { return a->homingPage()->home_speed; }, "0.01", "0.01"},
        {1, "max_verlocity", [](HSPulseForm *a) { return a->hardwarePage()->max_verlocity; }, "100000", "100000"},
        {1, "start_velociy", [](HSPulseForm *a) { return a->hardwarePage()->start_velociy; }, "54321.5", "54321.5"},
        {1, "near_speed", [](HSPulseForm *a) { return a->homingPage()->near_speed; }, "2500", "2500"},
        {1, "home_speed", [](HSPulseForm *a) { return a->homingPage()->home_speed; }, "0", "0"},
    };
    {
        QWidget window;
        window.resize(1100, 800);
        window.show();
        // A braced list is evaluated from left to right, so index 0 is the axis created first and
        // matches the first highpause_item in the file.
        const QList<HSPulseForm *> axes{newAxis(), newAxis()};
        ASSERT_TRUE(axes.at(0) && axes.at(1));
        for (HSPulseForm *page : axes) {
            page->setParent(&window);
            page->show();
            page->onActive(true);
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (const auto &c : cases)
            typeInto(c.field(axes.at(c.axis)), QString::fromLatin1(c.typed));
        // Has to happen before the block ends, because the window would otherwise delete both
        // pages before the project is saved.
        for (HSPulseForm *page : axes)
            page->setParent(nullptr);
    }
    ASSERT_TRUE(project->saveProject());
    const QString file = project->folder + "PRJ/Project.xml";
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + c.name);
        // The path selects the attribute node itself, and xmllint prints that with its name, hence
        // value="12345.67" on the right side. The double slash finds the field below the item on
        // whichever page element holds it; axis 1 is looked up as highpause_item[2].
        EXPECT_EQ(lint(file, QStringLiteral("%1/HSPulse/highpause_item[%2]//%3/@value")
                                 .arg(hardwarePath())
                                 .arg(c.axis + 1)
                                 .arg(QLatin1String(c.name))),
                  QStringLiteral("value=\"%1\"").arg(QLatin1String(c.saved)));
    }
    project.reset();
    project = newProject();
    ASSERT_TRUE(project->openProject(temp.path()));
    auto *hardware = qobject_cast<Hardwareconfig *>(project->findPlc("PLC_0")->findSimpleFrame("Hardwareconfig"));
    ASSERT_NE(hardware, nullptr);
    ASSERT_EQ(hardware->axisFrames().size(), 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.axis) + " " + c.name);
        // Compared without a tolerance: the text in the file must read back to the very double
        // that the typed text gives.
        EXPECT_EQ(c.field(hardware->axisFrames().at(c.axis))->value(), QString::fromLatin1(c.typed).toDouble());
    }
}

// One table of number fields of the axis and counter pages and entries typed into them with keys:
// each entry is taken whole, or refused with what the field takes while the field keeps its value.
TEST_F(HardwareFile, NumberFieldsTakeAnEntryWholeOrRefuseIt)
{
    QWidget window;
    ASSERT_TRUE(openNewAxisAndCounter(&window));
    struct Entry
    {
        // The common base class lets whole-number and decimal fields share one table; the checks
        // use text() because that base has no value().
        QAbstractSpinBox *field;
        const char *typed;
        const char *shown;     // the field's text after the entry
        const char *accepted;  // what the refusal says the field takes; empty when taken
    };
    HscConfig *count = counter->page();
    HSPulseHWConfForm *pulses = axis->hardwarePage();
    // The order of the rows matters, since a field starts each row with what the row before left
    // in it. So filtering shows 1 after the refused 300 and 200 after the accepted one. The
    // refused numbers lie just outside or well outside the range: 2147483648 is one above the
    // largest 32-bit signed value.
    const Entry entries[] = {
        {count->initial_counter_value, "2147483648", "0", "a number from -2147483648 to 2147483647"},
        {count->initial_counter_value, "-5", "-5", ""},
        {count->filtering, "300", "1", "a number from 0 to 255"},
        {count->filtering, "200", "200", ""},
        {count->pulse_per_revolution, "70000", "1000", "a number from 1 to 65535"},
        {count->pulse_per_revolution, "0", "1000", "a number from 1 to 65535"},
        // Each refused at its last key: a key after a refused one is a new entry.
        {pulses->curve_time, "99999", "100", "a number from 0 to 60000"},
        {pulses->curve_time, "-", "100", "a number from 0 to 60000"},
        {pulses->curve_time, "200", "200", ""},
        {pulses->start_velociy, "100001", "0.00", "a number from 0 to 100000"},
        {pulses->start_velociy, "500", "500.00", ""},
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(std::string(entry.field->objectName().toStdString()) + " " + entry.typed);
        // Cleared first, so a refusal left by the row before cannot be taken for this one's.
        entry.field->setProperty("refusal", QVariant());
        typeInto(entry.field, QString::fromLatin1(entry.typed));
        EXPECT_EQ(entry.field->text(), QString::fromLatin1(entry.shown));
        const QString refusal = entry.field->property("refusal").toString();
        // An empty text starts with its terminating zero, so this is false for the rows whose
        // entry is taken.
        if (*entry.accepted) {
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("\"")) && refusal.contains(QString::fromLatin1(entry.accepted)))
                << refusal.toStdString();
            // The refusal quotes the field as it is displayed, decimals included: "0.00" for the
            // start velocity.
            EXPECT_TRUE(refusal.endsWith(QStringLiteral("The field keeps %1.").arg(entry.shown))) << refusal.toStdString();
            EXPECT_EQ(QToolTip::text(), refusal);
        } else {
            EXPECT_EQ(refusal, QString());
        }
    }
    axis->setParent(nullptr);
    counter->setParent(nullptr);
}

// An axis whose start velocity is above its maximum: the build names it and fails.
TEST_F(HardwareFile, BuildNamesAnAxisThatStartsAboveItsMaximum)
{
    QWidget window;
    ASSERT_TRUE(openNewAxisAndCounter(&window));
    // Each number is within its own field's range, as the start velocity takes up to 100000, so
    // neither entry is refused while typing. Only the build compares the two.
    typeInto(axis->hardwarePage()->max_verlocity, "10");
    typeInto(axis->hardwarePage()->start_velociy, "99999");
    QStringList texts;
    {
        // The block bounds the capture, so texts holds what this one build reported and nothing
        // later.
        const BuildMessageCapture capture(&texts, nullptr);
        plc->convert();
    }
    // The message gives the velocities without trailing zeros, so 99999 and 10 and not the two
    // decimals of the field.
    EXPECT_TRUE(texts.join('\n').contains("Error:Axis1: the start velocity 99999 is above the maximum velocity 10"))
        << texts.join('\n').toStdString();
    axis->setParent(nullptr);
    counter->setParent(nullptr);
}


// Every number field of the axis, counter and rack module pages, on each of their tabs: an
// out-of-range entry typed into it is refused with its tip, and the page keeps what it held.
TEST_F(HardwareFile, EveryFieldOfEveryPageRefusesAnEntryOutOfRange)
{
    frame->resize(1100, 700);
    frame->show();
    for (int slot : {1, 2}) {
        frame->pressFrame(frame->cpuModule()->frameAtSlot(slot), Qt::LeftButton);
        frame->addSubModule(slot == 1 ? "QV-16DI" : "QV-4AI");
    }
    ASSERT_EQ(frame->cpuModule()->rightSubModules().size(), 2u);
    const struct
    {
        const char *name;
        // std::function is needed because these lambdas capture the test object, which a plain
        // function pointer cannot hold.
        std::function<Framebase *()> show;
        // A lower limit, so a page may gain fields without breaking the test, while a walk that
        // finds hardly any still fails.
        int fields; // at least
    } pages[] = {
        {"Axis1", [this] { return static_cast<Framebase *>(newAxis()); }, 5},
        {"Hsc1", [this] { return static_cast<Framebase *>(newCounter()); }, 4},
        {"QV-4AI", [this] {
             // Pressing slot 2 brings up the module's settings inside the rack frame, so the page
             // to walk is the frame itself and no window of its own is needed.
             frame->pressFrame(frame->cpuModule()->frameAtSlot(2), Qt::LeftButton);
             return static_cast<Framebase *>(frame);
         }, 4},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        Framebase *page = p.show();
        ASSERT_NE(page, nullptr);
        QWidget window;
        if (page != frame) {
            window.resize(1100, 800);
            window.show();
            page->setParent(&window);
            page->show();
            page->onActive(true);
        }
        // The walk types with keys, which need an active window for the focus; the pending events
        // are then handled so that the page is settled before its content is taken.
        QApplication::setActiveWindow(page->window());
        QCoreApplication::processEvents();
        // A snapshot of the whole page: a refused entry must not change its own field, and must
        // not change another one either.
        const QString before = frameContent(page);
        const RuledFieldWalk walk = walkRuledFields(page);
        EXPECT_GE(walk.walked.size(), p.fields) << walk.walked.join(", ").toStdString();
        EXPECT_TRUE(walk.faults.isEmpty()) << walk.faults.join('\n').toStdString();
        EXPECT_EQ(frameContent(page), before);
        // The window lives for one round of the loop only, so the page leaves it before the round
        // ends.
        if (page != frame)
            page->setParent(nullptr);
    }
}

} // namespace
