/*
 * Drives the add-device dialog and the new-project dialog through their real widgets and checks
 * names, addresses, folders and the warnings raised on accept. The device tests share a fixture
 * that writes a small XML device list into the temporary folder, and each dialog is built from
 * that file. A test then selects tree rows or sets field texts and accepts through the OK button,
 * a double click or accept() itself. Warnings are collected by a ModalAnswerer, which has to be
 * alive when the dialog raises them, as "Kind|text" strings. The project dialog tests need no open
 * project, only a temporary directory.
 */
#include "ProjectFixture.h"

#include <foundation/widgets/IpAddressEdit.h>
#include <foundation/widgets/NumberEntryRule.h>
#include <project/AddPlcDialog.h>
#include <project/HmiDevice.h>
#include <project/NewProjectDialog.h>
#include <project/PLC_Project.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Each entry covers one reading rule: hexadecimal, leading-zero and decimal ids, runs of blanks in
// a description, an empty model name, a lower-case kind, a missing kind, an id that is no number,
// and a family with an empty name. The tests address families by position, so adding or moving one
// shifts the expected rows.
const char kDeviceList[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Devicelist>
  <Family DeviceKind="PLC" Family="Alpha">
    <Device name="A1" Module_id="0x1A2B">  First   model </Device>
    <Device name="A2" Module_id="017">Second</Device>
    <Device name="A3" Module_id="25">Third</Device>
    <Device name="" Module_id="1">nameless</Device>
  </Family>
  <!-- a comment counts as a family without a name -->
  <Family DeviceKind="hmi" Family="Panels">
    <Device name="P7" Module_id="7">Panel</Device>
  </Family>
  <Family Family="Beta"><Device name="B1" Module_id="x">kind missing</Device></Family>
  <Family DeviceKind="PLC" Family=""><Device name="Z" Module_id="1">hidden</Device></Family>
</Devicelist>
)";

// Adds the device list file to the project fixture. The file lies in the fixture's temporary
// folder, so every test reads a fresh copy and can also point a dialog at a path there that does
// not exist.
class DeviceDialogs : public ProjectFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the list is written into its temporary folder.
        ProjectFixture::SetUp();
        QFile file(temp.filePath(QStringLiteral("Devicelist.xml")));
        // The local QFile closes on leaving SetUp, which flushes the text to disk before a dialog
        // reads it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDeviceList);
    }
    QString listFile() const { return temp.filePath(QStringLiteral("Devicelist.xml")); }

    // Finds a model row by its own text and the text of its family row, so equal model names in
    // two families stay apart. Returns null when nothing matches; most callers use the result at
    // once, so the names they pass must exist in kDeviceList.
    static QTreeWidgetItem *model(addPLCDialog &dialog, const QString &family, const QString &name)
    {
        // The recursive search also returns family rows; those have no parent and are skipped
        // below.
        for (QTreeWidgetItem *item : dialog.deviceTree()->findItems(name, Qt::MatchExactly | Qt::MatchRecursive)) {
            if (item->parent() && item->parent()->text(0) == family)
                return item;
        }
        return nullptr;
    }
    // Setting the current item stands in for a click on the row, and the dialog reacts to the
    // change of current item.
    static void choose(addPLCDialog &dialog, QTreeWidgetItem *item) { dialog.deviceTree()->setCurrentItem(item); }

    // The first-column texts of the top-level rows in display order, empty ones included, so a
    // comparison checks order and count as well as names.
    static QStringList topTexts(const QTreeWidget *tree)
    {
        QStringList out;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            out.append(tree->topLevelItem(i)->text(0));
        return out;
    }
};

} // namespace

TEST_F(DeviceDialogs, DeviceListIsReadByKind)
{
    const struct
    {
        // 0 lists PLC families, 1 HMI families and 2 both. A family without a DeviceKind, such as
        // Beta, counts as a PLC family, and "hmi" in lower case still counts as HMI.
        int filter;
        QStringList families;
    } cases[] = {
        {0, {"Alpha", "", "Beta", ""}},  // the comment and the nameless family show as empty rows
        {1, {"Panels"}},
        {2, {"Alpha", "", "Panels", "Beta", ""}},
    };
    for (const auto &c : cases) {
        addPLCDialog dialog(nullptr, c.filter, nullptr, listFile());
        EXPECT_EQ(topTexts(dialog.deviceTree()), c.families) << "filter " << c.filter;
    }
    addPLCDialog dialog(nullptr, 2, nullptr, listFile());
    QTreeWidgetItem *alpha = dialog.deviceTree()->topLevelItem(0);
    ASSERT_EQ(alpha->childCount(), 3) << "a model without a name is left out";
    // The ids follow the C prefixes: 0x1A2B is 4096 + 2560 + 32 + 11 = 6699, 017 is octal and
    // gives 8 + 7 = 15, and 25 is plain decimal.
    const unsigned codes[] = {6699, 15, 25};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(alpha->child(i)->data(0, addPLCDialog::ProductCodeRole).toUInt(), codes[i]);
    // Blanks at both ends are dropped and inner runs shrink to one, so "  First   model " is
    // stored as "First model".
    EXPECT_EQ(alpha->child(0)->data(0, addPLCDialog::DescriptionRole).toString(), QStringLiteral("First model"));
    EXPECT_TRUE(model(dialog, "Panels", "P7")->data(0, addPLCDialog::HmiRole).toBool());
    EXPECT_FALSE(model(dialog, "Beta", "B1")->data(0, addPLCDialog::HmiRole).toBool());
    // The id "x" cannot be read as a number and becomes 0; the model itself stays in the list.
    EXPECT_EQ(model(dialog, "Beta", "B1")->data(0, addPLCDialog::ProductCodeRole).toUInt(), 0u);
    // With filter 2 the rows are Alpha, the comment, Panels, Beta and the nameless family, so
    // index 4 is the one that holds model Z in the file.
    EXPECT_EQ(dialog.deviceTree()->topLevelItem(4)->childCount(), 0) << "a nameless family lists no models";

    // A list file that does not exist gives an empty tree, and the dialog can still be built.
    addPLCDialog missing(nullptr, 2, nullptr, temp.filePath(QStringLiteral("none.xml")));
    EXPECT_EQ(missing.deviceTree()->topLevelItemCount(), 0);
}

// The proposal is the prefix of the kind plus the lowest free number. PLCs and HMI devices share
// one set of names, so an HMI device called PLC_1 blocks that name for a PLC too.
TEST_F(DeviceDialogs, ProposedNamesSkipEveryUsedDeviceName)
{
    // Without a project there are no used names, so numbering starts at 0.
    EXPECT_EQ(addPLCDialog(nullptr, 0, nullptr, listFile()).deviceName(), QStringLiteral("PLC_0"));
    addPlc(*project, QStringLiteral("PLC_0"));
    addPlc(*project, QStringLiteral("PLC_2"));
    // PLC_0 and PLC_2 are taken, so the gap at 1 is filled before counting goes on to 3.
    EXPECT_EQ(addPLCDialog(project.get(), 0, nullptr, listFile()).deviceName(), QStringLiteral("PLC_1"));
    project->appendHmiDevice(new HmiDevice(project.get(), QStringLiteral("PLC_1"), QStringLiteral("Panels"),
                                           QStringLiteral("P7"), 7));
    EXPECT_EQ(addPLCDialog(project.get(), 0, nullptr, listFile()).deviceName(), QStringLiteral("PLC_3"));
    EXPECT_EQ(addPLCDialog(project.get(), 1, nullptr, listFile()).deviceName(), QStringLiteral("HMI_0"));
}

TEST_F(DeviceDialogs, ChoosingAModelSetsKindNameAddressAndPort)
{
    addPLCDialog dialog(project.get(), 2, nullptr, listFile());
    EXPECT_EQ(dialog.addressField()->getIP(), QStringLiteral("192.168.0.2"));
    // The dialog is never shown in this test, so isVisible() would be false for every child;
    // isHidden() tells whether the widget itself was hidden.
    EXPECT_TRUE(dialog.portBox()->isHidden());

    choose(dialog, model(dialog, "Panels", "P7"));
    EXPECT_TRUE(dialog.isHmiDevice());
    EXPECT_FALSE(dialog.portBox()->isHidden());
    EXPECT_FALSE(dialog.portLabel()->isHidden());
    EXPECT_EQ(dialog.deviceName(), QStringLiteral("HMI_0"));
    EXPECT_EQ(dialog.addressField()->getIP(), QStringLiteral("192.168.0.2")) << "a typed address is kept";
    EXPECT_EQ(dialog.deviceType(), QStringLiteral("P7"));
    EXPECT_EQ(dialog.deviceFamily(), QStringLiteral("Panels"));
    EXPECT_EQ(dialog.productCode(), 7u);
    EXPECT_EQ(dialog.deviceComment(), QStringLiteral("Panel"));
    EXPECT_EQ(dialog.runtimePort(), 8080);

    dialog.addressField()->clear();
    choose(dialog, model(dialog, "Alpha", "A1"));
    EXPECT_FALSE(dialog.isHmiDevice());
    EXPECT_TRUE(dialog.portBox()->isHidden());
    EXPECT_EQ(dialog.deviceName(), QStringLiteral("PLC_0"));
    EXPECT_EQ(dialog.addressField()->getIP(), QStringLiteral("192.168.0.2"));
    EXPECT_EQ(dialog.productCode(), 6699u);

    dialog.addressField()->clear();
    choose(dialog, model(dialog, "Panels", "P7"));
    EXPECT_EQ(dialog.addressField()->getIP(), QStringLiteral("127.0.0.1"));

    // The label is trimmed and its inner blanks are joined on reading, as the descriptions in the
    // device list are.
    dialog.labelField()->setText(QStringLiteral("  line   one "));
    EXPECT_EQ(dialog.deviceLabel(), QStringLiteral("line one"));
}

// The connection's address typed with keys is one entry taken whole or refused with its tip: 192.168.0.256 is
// not cut to 192.168.0.25, an address with a part left empty is not taken, and OK without an address is refused.
TEST_F(DeviceDialogs, TheConnectionsAddressIsTakenWholeOrRefused)
{
    NumberEntryRule::applyToApplication();
    addPLCDialog dialog(project.get(), 2, nullptr, listFile());
    dialog.show();
    // Keys are sent to QApplication::focusWidget(), which is null unless a window of the
    // application is active, so the test waits for activation before typing.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    IpAddressEdit *address = dialog.addressField();
    QLineEdit *first = address->findChild<QLineEdit *>(QStringLiteral("txtIP1"));
    const struct
    {
        const char *typed; // \b: Backspace
        const char *kept;
        const char *refusal; // the start of the tip, or nothing
    } cases[] = {{"192.168.0.25", "192.168.0.25", ""},
                 {"192.168.0.256", "192.168.0.25", "\"256\" is refused: enter a number from 0 to 255"},
                 {"10.0.0.\b", "192.168.0.25", "\"10.0.0.\" is refused: enter an IPv4 address"},
                 {"10.0.0.7", "10.0.0.7", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // Tips are read from the "refusal" property of the address or of one of its parts.
        // Clearing them all keeps a tip of the row before from being taken for one of this row.
        address->setProperty("refusal", QVariant());
        for (QLineEdit *part : address->findChildren<QLineEdit *>())
            part->setProperty("refusal", QVariant());
        QTest::mouseClick(first, Qt::LeftButton);
        QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
        QWidget *typedInto = first;
        for (const char key : QByteArray(c.typed)) {
            // Asked again for every key, because typing an address moves the focus from part to
            // part. After the loop typedInto is the part that got the last key, where the tip for
            // a single number such as 256 can sit.
            typedInto = QApplication::focusWidget();
            if (key == '\b')
                QTest::keyClick(typedInto, Qt::Key_Backspace);
            else
                QTest::keyClick(typedInto, key);
        }
        // Tab ends the entry; Return would answer the dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(address->isAncestorOf(QApplication::focusWidget())) << "Tab leaves the address";
        EXPECT_EQ(address->getIP(), QLatin1String(c.kept));
        // A tip can be on the whole address or on the part last typed into; joining the two texts
        // covers both places, and an empty result means nothing was refused.
        const QString refusal = address->property("refusal").toString() + typedInto->property("refusal").toString();
        if (*c.refusal)
            EXPECT_TRUE(refusal.startsWith(QLatin1String(c.refusal))) << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    }
    choose(dialog, model(dialog, "Alpha", "A1"));
    // Cleared after the model is chosen, since choosing one would fill an empty field again. With
    // a model selected, the missing address is what the warning is about.
    address->clear();
    ModalAnswerer answerer;
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(answerer.texts, QStringList({"Warning|Enter the device's IPv4 address."}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(DeviceDialogs, AcceptNeedsAModel)
{
    // The refused attempts come first, because result() keeps Accepted once the dialog has been
    // accepted.
    addPLCDialog dialog(nullptr, 2, nullptr, listFile());
    {
        // The inner scope ends this answerer before the double clicks below, so its texts belong
        // to accept() alone.
        ModalAnswerer answerer;
        dialog.accept();
        EXPECT_EQ(answerer.texts, QStringList({"Warning|Device type not selected"}));
    }
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.on_treeWidget_itemDoubleClicked(dialog.deviceTree()->topLevelItem(0), 0);
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "a family row does not accept";
    QTreeWidgetItem *a2 = model(dialog, "Alpha", "A2");
    choose(dialog, a2);
    dialog.on_treeWidget_itemDoubleClicked(a2, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

namespace {

// The whole expected entry, kind and text, in two raw strings that the compiler joins. Raw strings
// keep the quotes and the backslash readable; the blank closing the first piece separates
// "character" from "such".
const char kNotPlainName[] = R"(Warning|The device name may not contain "/", "\", ".." or a control character )"
                             R"(such as a tab, start with "." or be longer than 255 bytes.)";

} // namespace

// A PLC's name is its folder inside the project folder, as an HMI device's is.
TEST_F(DeviceDialogs, ADeviceNameMustBeAPlainName)
{
    addPLCDialog dialog(nullptr, 2, nullptr, listFile());
    QTreeWidgetItem *a2 = model(dialog, "Alpha", "A2");
    choose(dialog, a2);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_plcname"));
    ASSERT_TRUE(name);
    // A path that climbs out of the folder, a separator inside the name and a leading dot each get
    // the same warning.
    for (const char *text : {"../../victim/PLC_0", "PLC/0", ".PLC"}) {
        name->setText(QString::fromLatin1(text));
        // Created after the text is set, so it records what the double click raises. The
        // repeated-name test below creates its answerer first, because there setText itself raises
        // the warning.
        ModalAnswerer answerer;
        dialog.on_treeWidget_itemDoubleClicked(a2, 0);
        EXPECT_EQ(answerer.texts, QStringList{kNotPlainName}) << text;
        EXPECT_NE(dialog.result(), QDialog::Accepted) << text;
    }
    name->setText(QStringLiteral("PLC_7"));
    dialog.on_treeWidget_itemDoubleClicked(a2, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Another device's name in other letter case or Unicode form names its folder on many disks; a tab is no part
// of a folder's name.
TEST_F(DeviceDialogs, ADeviceNameNamingAnotherDevicesFolderOrHoldingATabIsRefused)
{
    // The name ends in the single character U+00E9. The first variant differs in letter case, with
    // U+00C9; the second also writes the accent as a separate mark, "e" followed by U+0301. Both
    // must count as the same name.
    addPlc(*project, QStringLiteral("Ventil") + QChar(0x00e9));
    addPLCDialog dialog(project.get(), 2, nullptr, listFile());
    QTreeWidgetItem *a2 = model(dialog, "Alpha", "A2");
    choose(dialog, a2);
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("lineEdit_plcname"));
    ASSERT_TRUE(name);
    for (const QString &taken : {QStringLiteral("VENTIL") + QChar(0x00c9), QStringLiteral("ventile") + QChar(0x0301)}) {
        ModalAnswerer answerer;
        name->setText(taken);
        EXPECT_EQ(answerer.texts, QStringList{"Warning|The name cannot be repeated!"}) << taken.toStdString();
        // The refused text does not stay in the field, so accepting afterwards cannot use it.
        EXPECT_NE(name->text(), taken);
    }
    name->setText(QStringLiteral("PLC\t1"));
    ModalAnswerer answerer;
    dialog.on_treeWidget_itemDoubleClicked(a2, 0);
    EXPECT_EQ(answerer.texts, QStringList{kNotPlainName});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

namespace {

// Works on an empty temporary directory that serves as the parent folder of new projects. Each
// test gets its own, removed together with the fixture.
class ProjectDialog : public ::testing::Test
{
protected:
    // Normalized the way the dialog does it, so results compare equal as text. The path ends with
    // a slash, which is why tests append a name directly.
    QString parent() const { return NewProjcetDialog::normalizeFolderPath(box.path()); }
    // Runs the accept button; the texts of the warnings it raised.
    static QStringList accept(NewProjcetDialog &dialog)
    {
        // Lives only for this one click, so each call returns the warnings of its own attempt, and
        // an empty list means none was raised.
        ModalAnswerer answerer;
        dialog.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        return answerer.texts;
    }
    QTemporaryDir box;
};

} // namespace

TEST_F(ProjectDialog, ProposalSkipsFoldersThatHoldFiles)
{
    EXPECT_EQ(NewProjcetDialog::proposeProjectName(parent()), QStringLiteral("Temp Project"));
    ASSERT_TRUE(QDir().mkpath(parent() + QStringLiteral("Temp Project")));
    EXPECT_EQ(NewProjcetDialog::proposeProjectName(parent()), QStringLiteral("Temp Project"))
        << "an empty folder is still free";
    // Opening for writing creates the file even though nothing is written, and one empty file is
    // enough to make the folder count as used.
    QFile(parent() + QStringLiteral("Temp Project/file")).open(QIODevice::WriteOnly);
    EXPECT_EQ(NewProjcetDialog::proposeProjectName(parent()), QStringLiteral("Temp Project(1)"));
    QFile(parent() + QStringLiteral("Temp Project(1)")).open(QIODevice::WriteOnly);
    EXPECT_EQ(NewProjcetDialog::proposeProjectName(parent()), QStringLiteral("Temp Project(2)"))
        << "a file of that name is not free";

    NewProjcetDialog dialog(QStringLiteral("New project"));
    // In this mode the location is the parent folder and the name is added to it: the name Fresh
    // gives projectFolder() parent() + "Fresh/".
    dialog.setParentMode(true, true);
    dialog.setFolder(box.path());
    dialog.setProjectName(QStringLiteral("Temp Project"));
    EXPECT_EQ(accept(dialog),
              QStringList({"Warning|The folder already exists or is not empty. Cannot create the project."}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.setProjectName(QStringLiteral("Fresh"));
    dialog.setDescription(QStringLiteral("A#B&C"));
    EXPECT_TRUE(accept(dialog).isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.projectFolder(), parent() + QStringLiteral("Fresh/"));
    // "#" and "&" in a description each come back as a blank.
    EXPECT_EQ(dialog.projectDescription(), QStringLiteral("A B C"));
}

// Besides a leading blank, the table refuses a slash, parentheses and a text of 51 characters, one
// over the field's limit of 50.
TEST_F(ProjectDialog, NameValidatorRefusesOnlyALeadingBlank)
{
    NewProjcetDialog dialog(QStringLiteral("New project"));
    const QValidator *validator = dialog.nameField()->validator();
    const struct
    {
        QString text;
        bool typeable;
    } cases[] = {
        {"s", true}, {"sensor", true}, {"Station 2", true}, {"x_y", true}, {"\u6d4b\u8bd5", true},
        {" lead", false}, {"a/b", false}, {"a(1)", false}, {QString(51, QLatin1Char('a')), false},
    };
    for (const auto &c : cases) {
        // validate() takes text and cursor by reference and may change both, so it works on copies
        // and the table row stays intact for the message.
        QString text = c.text;
        int pos = 0;
        // Anything but Invalid counts as typeable, so a text the validator calls Intermediate
        // passes as well.
        EXPECT_EQ(validator->validate(text, pos) != QValidator::Invalid, c.typeable) << c.text.toStdString();
    }
    EXPECT_EQ(dialog.nameField()->maxLength(), 50);
}

// A valid location starts with one slash and has no empty part. "d:/Projects/demo" has no leading
// slash, "//server/share/demo" has an empty first part and "/a//b/demo" an empty middle one. "/"
// alone gets another warning, because no project name is left in it.
TEST_F(ProjectDialog, FolderMustBeAbsoluteWithoutEmptyParts)
{
    const struct
    {
        QString location;
        QString warning;  // empty: accepted
    } cases[] = {
        {"/home/demo", ""},
        {"/srv/x.y/demo", ""},
        {"relative/demo", "This is not a valid path!"},
        {"d:/Projects/demo", "This is not a valid path!"},
        {"//server/share/demo", "This is not a valid path!"},
        {"/a//b/demo", "This is not a valid path!"},
        {"/", "Project name cannot be null! Please select a valid project folder, not a root directory."},
    };
    for (const auto &c : cases) {
        NewProjcetDialog dialog(QStringLiteral("Project Settings"));
        dialog.setParentMode(false, false);
        dialog.setFolder(c.location);
        const QStringList warnings = accept(dialog);
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{QStringLiteral("Warning|") + c.warning})
            << c.location.toStdString();
    }
    // The closing slash leaves an empty last part, so the text form is refused although
    // projectFolder() itself returns paths that end in one.
    EXPECT_FALSE(NewProjcetDialog::isValidFolderText(QStringLiteral("/home/demo/")));
}

// With parent mode off the location is the project folder itself and its last part is the name.
// Editing the name rewrites that part, so /work/Alpha becomes /work/Beta, and backslashes turn
// into slashes.
TEST_F(ProjectDialog, ProjectFolderModeFollowsTheName)
{
    NewProjcetDialog dialog(QStringLiteral("Project Settings"));
    dialog.setParentMode(false, false);
    dialog.setFolder(QStringLiteral("/work/Alpha"));
    EXPECT_EQ(dialog.nameField()->text(), QStringLiteral("Alpha"));
    dialog.nameField()->setText(QStringLiteral("Beta"));
    EXPECT_EQ(dialog.locationField()->text(), QStringLiteral("/work/Beta")) << "an absolute folder stays absolute";
    EXPECT_EQ(dialog.projectFolder(), QStringLiteral("/work/Beta/"));
    dialog.setFolder(QStringLiteral("\\work\\Gamma"));
    EXPECT_EQ(dialog.locationField()->text(), QStringLiteral("/work/Gamma"));
}

TEST_F(ProjectDialog, SaveAsAcceptsTheCurrentFolder)
{
    const QString current = parent() + QStringLiteral("Demo/");
    ASSERT_TRUE(QDir().mkpath(current));
    // The file makes the folder non-empty, which would refuse a new project there; it is accepted
    // because setExistingFolder names it as the current one.
    QFile(current + QStringLiteral("file")).open(QIODevice::WriteOnly);
    // On a disk that ignores letter case DEMO is the current folder, elsewhere it is a folder that
    // does not exist yet; both must be accepted.
    for (const QString &name : {QStringLiteral("Demo"), QStringLiteral("DEMO")}) {
        NewProjcetDialog dialog(QStringLiteral("Save As Project"));
        dialog.setExistingFolder(true, current);
        dialog.setParentMode(true, false);
        dialog.setFolder(box.path());
        dialog.setProjectName(name);
        EXPECT_TRUE(accept(dialog).isEmpty()) << name.toStdString();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}
