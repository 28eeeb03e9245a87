/*
 * Checks how the frame makes, lists, renames, deletes, copies, imports and exports screens, and
 * what this does to the index, the templates, the navigation bar, the tree and the files. Commands
 * are run by direct calls or through menus and dialogs, where a helper object alive during the
 * call answers the modal windows. The results are read from the store and from the tables, and
 * several tests save the project and open it again from disk. Opening replaces the project object,
 * so the PLC and frame pointers have to be fetched anew afterwards.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include "HmiTransferSupport.h"

#include <hmi-schema/HmiSchema.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiIds.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>
#include <hmidesigner/HmiScreenGallery.h>

#include <foundation/files/tests/FileFaults.h>
#include <foundation/files/tests/FolderFiles.h>
#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QMessageBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTreeWidget>

using HmiScreensTest = HmiDesignerFixture;

namespace {

// Gives one text for each row, with an empty one where the table has no item, so the position in
// the list stays the row number.
QStringList column(QTableWidget *table, int c)
{
    QStringList texts;
    for (int row = 0; row < table->rowCount(); ++row)
        texts.append(table->item(row, c) ? table->item(row, c)->text() : QString());
    return texts;
}

} // namespace

TEST_F(HmiScreensTest, NewScreensAreIndexedListedAndTheFirstIsTheStartupScreen)
{
    HmiManagerFrame *f = frame();
    EXPECT_EQ(addScreen("Main"), QStringLiteral("Main"));
    // An id that is taken gets the next free number, and the helper returns the id the screen
    // really has.
    EXPECT_EQ(addScreen("Main"), QStringLiteral("Main_2"));
    // The kind is written with a capital here and must still file the screen as a template, as the
    // path and the table below show.
    EXPECT_EQ(addScreen("Shell", "Template"), QStringLiteral("Shell"));
    EXPECT_EQ(addScreen("Login", "popup"), QStringLiteral("Login"));
    // A blank is not allowed in a screen id, so the screen gets the generator's own "Screen"
    // instead of a repaired form of the text.
    EXPECT_EQ(addScreen("bad id"), QStringLiteral("Screen"));
    EXPECT_EQ(f->store.index().startupScreenId, QStringLiteral("Main"));
    EXPECT_EQ(f->store.index().fileForScreen("Shell"), QStringLiteral("templates/Shell.json"));
    EXPECT_EQ(f->store.index().fileForScreen("Login"), QStringLiteral("dialogs/Login.json"));
    // Each kind has its own table, and a screen stands in just one of them: three pages, one
    // template and one dialog make the five editors counted below.
    EXPECT_EQ(column(f->screenTable, 0), QStringList({"Main", "Main_2", "Screen"}));
    EXPECT_EQ(column(f->templateTable, 0), QStringList({"Shell"}));
    EXPECT_EQ(column(f->dialogTable, 0), QStringList({"Login"}));
    EXPECT_EQ(f->openEditors().size(), 5);
    // Editors are frames of the PLC, filed under the kind's folder path.
    EXPECT_EQ(f->openEditors().value("Shell")->fullPath(true), QStringLiteral("PLC_1/HMI/templates/Shell"));
    EXPECT_TRUE(plc->frames().contains(f->openEditors().value("Main")));
    // Called this way the same bad id is refused with a null pointer and no editor is made, while
    // the screen added above came in under a fresh id.
    EXPECT_EQ(f->createScreenEditor("bad id", HmiDocument(), true), nullptr);
}

TEST_F(HmiScreensTest, TemplatesListTheirUsersAndFollowTheDefault)
{
    HmiManagerFrame *f = frame();
    addScreen("Home");
    addScreen("Main");
    HmiDocument own = HmiDocument::makeEmpty("Own", 800, 480);
    // "none" is a choice of its own: the page wants no template, as opposed to an empty id, which
    // follows the default.
    own.templateScreenId = QStringLiteral("none");
    f->createScreenEditor("Own", own, false);
    HmiScreenEditor *shell = f->createTemplateScreen("Shell", HmiDocument(), true);
    ASSERT_NE(shell, nullptr);
    // The popup names no template either, but it must not be counted among the users of the
    // default template.
    f->createScreenEditor("Login", [] { HmiDocument d; d.kind = "popup"; return d; }(), false);
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Shell"));
    // Home and Main have an empty template id and so use Shell through the default. Own has opted
    // out and Login is a popup, so neither is listed.
    EXPECT_EQ(column(f->templateTable, 3), QStringList({"Home, Main"}));
    EXPECT_EQ(column(f->templateTable, 4), QStringList({"Yes"}));
    // value(0) gives an empty entry when the gallery has none, so a missing entry fails the checks
    // below instead of ending the test program.
    const HmiGalleryEntry entry = f->galleryForTable(f->templateTable)->entries().value(0);
    EXPECT_EQ(entry.badge, QStringLiteral("Default"));
    EXPECT_TRUE(entry.tooltip.contains(QStringLiteral("Default template")));
    EXPECT_TRUE(entry.tooltip.contains(QStringLiteral("Used by: Home, Main")));

    // A default template that no longer names a template stays visible.
    f->setDefaultTemplate("Gone");
    EXPECT_EQ(f->defaultTemplateCombo->currentText(), QStringLiteral("Gone"));
    // The text differs from the present default just in case and names no screen, so the store
    // keeps the spelling it has.
    f->setDefaultTemplate("gone");
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Gone"));
    // Shell is the default again for the rest of the test, so the steps below do not run with a
    // template that is not there.
    f->setDefaultTemplate("Shell");

    // Saving a page as a template gives a fresh id and the template kind.
    HmiScreenEditor *derived = f->saveScreenAsTemplate("Main");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->name(), QStringLiteral("Main_tpl"));
    EXPECT_EQ(derived->currentDocument().kind, QStringLiteral("template"));
    EXPECT_EQ(derived->currentDocument().name, QStringLiteral("Main_tpl"));
    // The second template from the same page must not replace the first, so it gets a number of
    // its own.
    EXPECT_EQ(f->saveScreenAsTemplate("Main")->name(), QStringLiteral("Main_tpl_2"));

    // A template is no page the panel could start with, so it is refused and a page is taken.
    EXPECT_FALSE(f->setStartupScreen("Shell"));
    EXPECT_TRUE(f->setStartupScreen("Main"));
    EXPECT_EQ(f->store.index().startupScreenId, QStringLiteral("Main"));
}

TEST_F(HmiScreensTest, DeletingATemplateClearsItsReferencesAndMovesTheStartupScreen)
{
    HmiManagerFrame *f = frame();
    addScreen("Home");
    HmiDocument page = HmiDocument::makeEmpty("Main", 800, 480);
    // Main names Shell itself while Home comes to it through the default, so the question must
    // list both kinds of users.
    page.templateScreenId = QStringLiteral("Shell");
    f->createScreenEditor("Main", page, false);
    f->createTemplateScreen("Shell", HmiDocument(), true);

    {
        ModalAnswerer answerer([](QWidget *modal) {
            // The button is found by its text without the mnemonic mark, because "&No" and "No"
            // are the same button to the user. The answerer works until the end of the block.
            for (QPushButton *b : modal->findChildren<QPushButton *>())
                if (b->text().remove(QLatin1Char('&')) == QLatin1String("No"))
                    b->click();
        });
        f->confirmDeleteScreen("Shell");
        ASSERT_EQ(answerer.texts.size(), 1);
        EXPECT_EQ(answerer.texts.first(), QStringLiteral("HMI|Delete template Shell? These pages use it: Home, Main"));
    }
    // The answer No must leave the template in place; the deletion itself is tested by the direct
    // call that follows.
    EXPECT_TRUE(f->openEditors().contains("Shell"));

    EXPECT_TRUE(f->deleteScreen("Shell"));
    // Both kinds of reference have to go with the template, the project's default and the id that
    // Main holds, or they would name a screen that is gone.
    EXPECT_TRUE(f->store.runtime().templateScreenId.isEmpty());
    EXPECT_TRUE(f->openEditors().value("Main")->currentDocument().templateScreenId.isEmpty());
    EXPECT_EQ(f->store.index().indexOfScreen("Shell"), -1);

    // Home was the first page and so the startup screen. Its deletion hands this to Main, and
    // deleting Main, the last page, leaves the startup screen empty.
    EXPECT_TRUE(f->deleteScreen("Home"));
    EXPECT_EQ(f->store.index().startupScreenId, QStringLiteral("Main"));
    EXPECT_TRUE(f->deleteScreen("Main"));
    EXPECT_TRUE(f->store.index().startupScreenId.isEmpty());
    // Deleting an id that no screen has counts as done and not as an error.
    EXPECT_TRUE(f->deleteScreen("Nowhere"));
}

// A project whose startup screen is not its first screen, left so by each of the designer's roads, saved, then
// opened from disk: the designer holds the startup screen the disk names, with no step made, and the project saved
// untouched writes the very bytes it was read from.
TEST_F(HmiScreensTest, AProjectOpenedAndSavedUntouchedWritesTheBytesItWasReadFrom)
{
    // Fills the startup menu as the frame does and triggers the entry with the id's text. It
    // returns nothing, since ASSERT can be used just in a function without a result.
    const auto startupMenu = [](HmiManagerFrame *f, const QString &id) {
        QMenu menu;
        f->fillStartupMenu(&menu);
        QAction *chosen = entry(&menu, id);
        ASSERT_NE(chosen, nullptr);
        chosen->trigger();
    };
    // Each case lists the screens made in order, the road that leaves the startup screen behind
    // the first one, and then the list and the startup screen expected. The state is checked
    // before the save, so a road that stops working is told apart from a fault of saving or
    // opening.
    const struct
    {
        const char *road;
        QStringList made;
        std::function<void(HmiManagerFrame *)> leave;
        QStringList listed;
        QString startup;
    } cases[] = {
        {"the startup menu", {"Third", "Other", "Main"}, [&](HmiManagerFrame *f) { startupMenu(f, "Other"); },
         {"Third", "Other", "Main"}, "Other"},
        {"the startup combo", {"Main", "Other"},
         [](HmiManagerFrame *f) { f->startupCombo->setCurrentText(QStringLiteral("Other")); }, {"Main", "Other"},
         "Other"},
        {"the tree's Move", {"Main", "Other"}, [](HmiManagerFrame *f) { treeMenu(f, "Main", "Move later"); },
         {"Other", "Main"}, "Main"},
        {"a Delete", {"Main", "Other", "Third"},
         [&](HmiManagerFrame *f) {
             startupMenu(f, "Third");
             // The deletion from the tree asks first, so a Yes has to be ready before the menu
             // entry is triggered. The first screen goes and the startup screen, third in the
             // list, must stay what it is.
             DialogSteps steps({});
             steps.replies = QStringList{QStringLiteral("Yes")};
             treeMenu(f, "Main", "Delete");
         },
         {"Other", "Third"}, "Third"},
        {"a rename", {"Main", "Other"},
         [&](HmiManagerFrame *f) {
             startupMenu(f, "Other");
             DialogSteps steps({answerInput(QStringLiteral("Pump"))});
             treeMenu(f, "Other", "Rename");
         },
         {"Main", "Pump"}, "Pump"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.road);
        QTemporaryDir folder;
        // Each case gets a project in a folder of its own, so that the comparison of the whole
        // folder sees no file of another case.
        newProjectIn(folder.path());
        for (const QString &id : c.made)
            addScreen(id);
        c.leave(frame());
        // These are assertions because a startup screen that came out as the first screen would
        // make the rest of the case prove nothing.
        ASSERT_EQ(frame()->screenIds(), c.listed);
        ASSERT_EQ(frame()->store.index().startupScreenId, c.startup);
        ASSERT_TRUE(project->saveProject());
        // The bytes of the folder's files by their names, taken right after the save, are what the
        // untouched project has to write again.
        const std::map<QString, QByteArray> onDisk = folderFiles(folder.path());
        ASSERT_TRUE(QJsonDocument::fromJson(onDisk.at(QStringLiteral("PLC_1/HMI/index.json")))
                        .object()
                        .value(QStringLiteral("startupScreenId"))
                        .toString()
                    == c.startup);

        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(project->openProject(folder.path()));
        // The old PLC was destroyed with its project, so the pointer the fixture keeps has to be
        // renewed before frame() is called.
        plc = project->findPlc(QStringLiteral("PLC_1"));
        HmiManagerFrame *f = frame();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->screenIds(), c.listed);
        EXPECT_EQ(f->store.index().startupScreenId, c.startup);
        EXPECT_EQ(f->startupCombo->currentText(), c.startup);
        // An open that put the startup screen right through a command would leave a step to undo
        // here, and the project would count as changed by the user.
        EXPECT_FALSE(f->store.canUndo()) << f->store.undoText().toStdString();
        ASSERT_TRUE(project->saveProject());
        // The whole folder is compared as a plain truth value, which keeps the message short. The
        // index is then compared once more as text, so that a failure shows the lines that differ.
        EXPECT_TRUE(folderFiles(folder.path()) == onDisk);
        EXPECT_EQ(QString::fromUtf8(folderFiles(folder.path())[QStringLiteral("PLC_1/HMI/index.json")]).toStdString(),
                  QString::fromUtf8(onDisk.at(QStringLiteral("PLC_1/HMI/index.json"))).toStdString());
    }
}

// A screen file of an older form, as it lies on disk, opened by the designer: it shows what the panel draws of it
// (the defaults of what the file leaves out, the older keys beside the members as props, the older forms of
// bindings and pens, an action's event), and the file it writes after a rename reads back as what it showed, its
// index entry keeping the level the panel guards it with.
TEST_F(HmiScreensTest, AnOlderScreenFileShowsWhatThePanelDrawsAndIsWrittenSo)
{
    QTemporaryDir folder;
    newProjectIn(folder.path());
    // The project is first saved in the present form, which gives the index and the folders; then
    // the one screen file is overwritten with the older form.
    addScreen("Main");
    ASSERT_TRUE(project->saveProject());
    const QString file = folder.path() + QStringLiteral("/PLC_1/HMI/screens/Main.json");
    QFile older(file);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The lamp has no size and no stacking, a property beside its members and its bindings as an
    // object. The pens are a list of objects and plain names. The button's binding names no
    // property, its action no event, and of the two scripts one has just an event and the other
    // has no source.
    older.write(R"({"schemaVersion":1,"screenId":"Main","elements":[
        {"id":"lamp","type":"Lamp","comment":"older","color":"red","bindings":{"value":"Run"}},
        {"id":"trend","type":"Trend","props":{"pens":[{"tag":"T1","color":"red"},"T2"]}},
        {"id":"go","type":"Button","bindings":[{"varName":"A","qualityVar":"Q"}],"actions":[{"cmd":"toggle","var":"A"}]}],
        "scripts":[{"event":"onOpen","source":"hmi.prev();"},{"id":"none"}]})");
    older.close();
    // The level the index asks of the screen's user, which guards it on the panel.
    QFile index(folder.path() + QStringLiteral("/PLC_1/HMI/index.json"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QJsonObject indexObject = QJsonDocument::fromJson(index.readAll()).object();
    index.close();
    QJsonArray entries = indexObject.value(QStringLiteral("screens")).toArray();
    QJsonObject mainEntry = entries.at(0).toObject();
    mainEntry.insert(QStringLiteral("minLevel"), 4);
    // Values taken from a QJsonArray or QJsonObject are copies, so the changed entry is put back
    // into the array and the array into the index object; otherwise the file would be written
    // without the level.
    entries.replace(0, mainEntry);
    indexObject.insert(QStringLiteral("screens"), entries);
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(QJsonDocument(indexObject).toJson());
    index.close();

    project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(project->openProject(folder.path()));
    plc = project->findPlc(QStringLiteral("PLC_1"));
    HmiManagerFrame *f = frame();
    ASSERT_NE(f, nullptr);
    // Used twice, on the screen the editor shows after opening and on the file read back after the
    // save, so both must give the same reading.
    const auto expectWhatThePanelDraws = [](const HmiDocument &shown) {
        ASSERT_EQ(shown.elements.size(), 3);
        const HmiElement &lamp = shown.elements.at(0);
        // The file gives no size for the lamp, so these are the defaults of its type, and the
        // stacking is 0.
        EXPECT_EQ(lamp.w, 40);
        EXPECT_EQ(lamp.h, 40);
        EXPECT_EQ(lamp.z, 0);
        // The older key "comment" becomes the description, while "color", which is no member of an
        // element, becomes a property.
        EXPECT_EQ(lamp.description, QStringLiteral("older"));
        EXPECT_EQ(lamp.propString(QStringLiteral("color")), QStringLiteral("red"));
        EXPECT_EQ(lamp.bindings, (QVector<HmiBinding>{{"value", "Run", "", ""}}));
        // The list of pens becomes one text: an object with a color is written as "T1=red", a
        // plain name stays as it is, and a comma stands between them.
        EXPECT_EQ(shown.elements.at(1).propString(QStringLiteral("pens")), QStringLiteral("T1=red,T2"));
        const HmiElement &go = shown.elements.at(2);
        // A binding that names no property belongs to "value", as the object form of the lamp's
        // binding says outright.
        EXPECT_EQ(go.bindings, (QVector<HmiBinding>{{"value", "A", "Q", ""}}));
        ASSERT_EQ(go.actions.size(), 1);
        EXPECT_EQ(go.actions.at(0).event, QStringLiteral("click"));
        // The script without a source is left out, and the one that names just its event takes
        // this as its id, so one script remains.
        ASSERT_EQ(shown.scripts.size(), 1);
        EXPECT_EQ(shown.scripts.at(0).id, QStringLiteral("onOpen"));
    };
    ASSERT_TRUE(f->openEditors().contains(QStringLiteral("Main")));
    expectWhatThePanelDraws(f->openEditors().value(QStringLiteral("Main"))->currentDocument());
    // Reading the older form is not an edit: the user must find nothing to undo after opening.
    EXPECT_FALSE(f->store.canUndo());

    QString error;
    // The rename gives the save a reason to write this screen anew, under the name Pump.json.
    ASSERT_TRUE(f->renameScreen(QStringLiteral("Main"), QStringLiteral("Pump"), &error)) << error.toStdString();
    ASSERT_TRUE(project->saveProject());
    QFile written(folder.path() + QStringLiteral("/PLC_1/HMI/screens/Pump.json"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QJsonObject writtenScreen = QJsonDocument::fromJson(written.readAll()).object();
    const QJsonObject lamp = writtenScreen.value(QStringLiteral("elements")).toArray().at(0).toObject();
    // The values the old file left out are written down now, so that a later reader does not
    // depend on having the same defaults.
    EXPECT_EQ(lamp.value(QStringLiteral("w")), QJsonValue(40));
    EXPECT_EQ(lamp.value(QStringLiteral("z")), QJsonValue(0));
    EXPECT_EQ(lamp.value(QStringLiteral("props")).toObject().value(QStringLiteral("color")), QJsonValue("red"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QJsonObject pumpEntry =
        QJsonDocument::fromJson(index.readAll()).object().value(QStringLiteral("screens")).toArray().at(0).toObject();
    EXPECT_EQ(pumpEntry.value(QStringLiteral("screenId")).toString(), QStringLiteral("Pump"));
    // The entry gets a new id and file, and the level must move with it: if it were lost, the
    // panel would show the renamed screen to users below level 4.
    EXPECT_EQ(pumpEntry.value(QStringLiteral("minLevel")), QJsonValue(4)) << "the screen's guard is kept";
    HmiDocument readBack = HmiDocument::fromJson(writtenScreen);
    expectWhatThePanelDraws(readBack);
    // The id is set by hand, so that the comparison is about the rest of the document.
    readBack.screenId = QStringLiteral("Pump");
    EXPECT_EQ(readBack.toJson(), f->openEditors().value(QStringLiteral("Pump"))->currentDocument().toJson());
}

// Screens whose editors show another place after a road or a turn (a kind changed, a template made, deleted and
// brought back by an Undo), each then taken away: the PLC knows exactly the editors the designer shows, whatever place each shows, and
// the project closes.
TEST_F(HmiScreensTest, ThePlcKnowsEachEditorByItselfWhateverPlaceItShows)
{
    const auto deleteInTheTree = [](HmiManagerFrame *f, const QString &id) {
        DialogSteps steps({});
        steps.replies = QStringList{QStringLiteral("Yes")};
        treeMenu(f, id, QStringLiteral("Delete"));
    };
    // Undoes until the store has no step left. The bound of 50 ends the loop if an undo should
    // make a step itself, and events run after each undo so that editors are brought back or
    // closed before the next one.
    const auto undoEverything = [](HmiManagerFrame *f) {
        for (int i = 0; i < 50 && f->store.canUndo(); ++i) {
            f->history()->undoAction()->trigger();
            QCoreApplication::processEvents();
        }
    };
    const struct
    {
        const char *roads;
        std::function<void(HmiManagerFrame *, const QString &)> run;
    } cases[] = {
        {"Delete Main, Save as template Other, an import, New screen, the delete of Other_tpl, every step undone",
         [&](HmiManagerFrame *f, const QString &folder) {
             deleteInTheTree(f, QStringLiteral("Main"));
             treeMenu(f, QStringLiteral("Other"), QStringLiteral("Save as template"));
             ASSERT_TRUE(f->openEditors().contains(QStringLiteral("Other_tpl")));
             // The file to import is written by the test itself, in the form the designer uses for
             // its screens.
             const QString file = folder + QStringLiteral("/Imported.json");
             QFile out(file);
             ASSERT_TRUE(out.open(QIODevice::WriteOnly));
             out.write(QJsonDocument(HmiDocument::makeEmpty(QStringLiteral("Imported"), 800, 480).toJson()).toJson());
             out.close();
             {
                 // The file dialog is answered just within this block, so the answer cannot reach
                 // a window of the next command.
                 DialogSteps steps({chooseFile(file)});
                 f->importScreenTriggered();
             }
             newScreenFromThePage(f);
             deleteInTheTree(f, QStringLiteral("Other_tpl"));
             undoEverything(f);
         }},
        {"Other made a dialog in its Kind row, the change undone and redone, then Other deleted",
         [&](HmiManagerFrame *f, const QString &) {
             HmiScreenEditor *other = f->openEditors().value(QStringLiteral("Other"));
             // With nothing selected the property tree shows the rows of the screen instead of
             // those of an element, and the Kind box is one of them.
             other->canvasView()->selectIds({});
             auto *kind = other->propertyTree()->findChild<QComboBox *>(QStringLiteral("screen_kind"));
             ASSERT_NE(kind, nullptr);
             kind->setCurrentText(QStringLiteral("popup"));
             QCoreApplication::processEvents();
             // The change must have reached the store, or the undo below would take back a
             // different step, such as the making of Other.
             ASSERT_EQ(f->store.documents().value(QStringLiteral("Other")).kind, QStringLiteral("popup"));
             // After Undo and Redo the editor has shown its page place, its dialog place, the page
             // place and the dialog place again, and is then deleted from the last.
             f->history()->undoAction()->trigger();
             f->history()->redoAction()->trigger();
             deleteInTheTree(f, QStringLiteral("Other"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.roads);
        QTemporaryDir folder;
        newProjectIn(folder.path());
        // Frames the PLC holds before a screen is added are left out of the comparison further
        // down.
        const QList<Framebase *> before = plc->registrationOrder();
        HmiManagerFrame *f = frame();
        addScreen(QStringLiteral("Main"));
        addScreen(QStringLiteral("Other"));
        c.run(f, folder.path());
        // Editors of deleted screens wait for their deferred deletion, so this is run before the
        // PLC's list is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QSet<const void *> shown;
        for (HmiScreenEditor *editor : f->openEditors())
            shown.insert(editor);
        QSet<const void *> known;
        for (Framebase *frame : plc->registrationOrder()) {
            if (!before.contains(frame))
                known.insert(frame);
        }
        // The sizes are compared first because a failure then prints two numbers; the sets of
        // addresses tell whether they are the same editors and not just as many.
        EXPECT_EQ(known.size(), shown.size());
        EXPECT_TRUE(known == shown) << "the PLC holds an editor the designer does not show";
        // The project is closed within the case, since an editor that the PLC still knew after its
        // destruction would do its harm here.
        project.reset();
    }
}

// A deleted screen's editor goes with the next pass of deferred deletions, which can come after
// the project has been closed: by then the editor must not reach its PLC.
TEST_F(HmiScreensTest, AnEditorDeletedAfterItsProjectNoLongerReachesItsPlc)
{
    HmiManagerFrame *f = frame();
    addScreen(QStringLiteral("Main"));
    // A QPointer becomes null when its object is destroyed, so it tells whether the editor is
    // still there without touching a deleted one.
    QPointer<HmiScreenEditor> editor = f->openEditors().value("Main");
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(editor->ownerPlc(), static_cast<PLC *>(plc));
    EXPECT_TRUE(f->deleteScreen("Main"));
    ASSERT_FALSE(editor.isNull()) << "the editor is deleted later";
    // The project and its PLC go while the editor still waits for its deletion. This is the order
    // the test is about.
    project.reset();
    ASSERT_FALSE(editor.isNull());
    // The editor must have let go of the PLC by now. A pointer kept beyond this would be used in
    // the editor's own destruction, which follows in the next line.
    EXPECT_EQ(editor->ownerPlc(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

TEST_F(HmiScreensTest, RenameMovesEveryReference)
{
    HmiManagerFrame *f = frame();
    addScreen("Home");
    f->createTemplateScreen("Shell", HmiDocument(), true);
    HmiDocument page = HmiDocument::makeEmpty("Main", 800, 480);
    page.templateScreenId = QStringLiteral("Shell");
    f->createScreenEditor("Main", page, false);

    QString error;
    // The refusals come first and must change nothing. The hyphen is not allowed in an id, and
    // MAIN clashes with Main because case does not count.
    EXPECT_FALSE(f->renameScreen("Home", "Ho-me", &error));
    EXPECT_EQ(error, QStringLiteral("Invalid screen id."));
    EXPECT_FALSE(f->renameScreen("Home", "MAIN", &error));
    EXPECT_EQ(error, QStringLiteral("A screen with this id already exists."));
    // A screen may change the case of its own id, since the one screen that this clashes with is
    // itself. The startup screen must follow the new spelling.
    EXPECT_TRUE(f->renameScreen("Home", "HOME", &error));
    EXPECT_EQ(f->store.index().startupScreenId, QStringLiteral("HOME"));

    // The template is named in several places: the project's default, the id held by Main, its own
    // display name, its file in the index and the list of open editors. All of these must say
    // Frame afterwards.
    EXPECT_TRUE(f->renameScreen("Shell", "Frame", &error));
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Frame"));
    EXPECT_EQ(f->openEditors().value("Main")->currentDocument().templateScreenId, QStringLiteral("Frame"));
    EXPECT_EQ(f->openEditors().value("Frame")->currentDocument().name, QStringLiteral("Frame"));
    EXPECT_EQ(f->store.index().fileForScreen("Frame"), QStringLiteral("templates/Frame.json"));
    EXPECT_FALSE(f->openEditors().contains("Shell"));
}

TEST_F(HmiScreensTest, ExportedScreensImportUnderFreshIdsWithSnappedGeometry)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty("Main", 800, 480);
    HmiElement button;
    button.id = QStringLiteral("button_1");
    button.type = QStringLiteral("Button");
    // The place lies off the grid of 8 on purpose: on import 13 becomes 16, being nearer to it
    // than to 8, and 3 becomes 0.
    button.x = 13;
    button.y = 3;
    page.elements.append(button);
    f->createScreenEditor("Main", page, false);
    const QString path = temp.filePath("Main.json");
    QString error;
    ASSERT_TRUE(f->exportScreenFile("Main", path, &error)) << error.toStdString();
    EXPECT_FALSE(f->exportScreenFile("Nope", path + "x", &error));
    EXPECT_EQ(error, QStringLiteral("Screen Nope was not found."));

    // The screen Main is still in the project, so the import must not replace it and takes the
    // next free id.
    ASSERT_TRUE(f->importScreenFile(path, &error));
    const HmiDocument imported = f->screenDocument("Main_2");
    ASSERT_EQ(imported.elements.size(), 1);
    EXPECT_EQ(imported.elements.first().x, 16);
    EXPECT_EQ(imported.elements.first().y, 0);

    QFile broken(temp.filePath("broken.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // This is valid JSON but no object, so it cannot be a screen. It must be refused with the same
    // message as text that does not parse.
    broken.write("[1, 2]");
    broken.close();
    EXPECT_FALSE(f->importScreenFile(broken.fileName(), &error));
    EXPECT_EQ(error, QStringLiteral("Invalid JSON: %1").arg(broken.fileName()));
    EXPECT_FALSE(f->importScreenFile(temp.filePath("missing.json"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot read")));

    // No screen id and a base name with a blank: the generator's fresh id.
    QFile unnamed(temp.filePath("my screen.json"));
    ASSERT_TRUE(unnamed.open(QIODevice::WriteOnly));
    // The file carries just a kind, so the import has to find an id by itself and still put the
    // screen among the dialogs.
    unnamed.write(R"({"kind": "popup"})");
    unnamed.close();
    ASSERT_TRUE(f->importScreenFile(unnamed.fileName(), &error));
    EXPECT_EQ(column(f->dialogTable, 0), QStringList({"Screen"}));
}

TEST_F(HmiScreensTest, AFailedExportSaysSoAndKeepsTheOldFile)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty("Main", 800, 480);
    // Fifty elements make the file far longer than the limit set below, so the write breaks off in
    // the middle and not at its start.
    for (int i = 0; i < 50; ++i)
        page.elements.append(testElement(QStringLiteral("lamp_%1").arg(i), QStringLiteral("Lamp"), 8 * i, 0));
    f->createScreenEditor("Main", page, false);
    const QString path = temp.filePath("Main.json");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("previous");
    old.close();
    QString error;
    {
        // The disk fills up after 256 bytes.
        FileSizeLimit full(256);
        // Just the export runs under the limit; the limit object ends with the block, so the
        // reading and the later export are not held back.
        EXPECT_FALSE(f->exportScreenFile("Main", path, &error));
    }
    EXPECT_EQ(error, QStringLiteral("Cannot write %1").arg(path));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The old file must be whole and not cut short, so the export may replace it just when the new
    // content has been written completely.
    EXPECT_EQ(old.readAll(), QByteArray("previous"));
    old.close();
    // A temporary file left by the failed save would show up here beside Main.json.
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("Main*")}, QDir::Files | QDir::Hidden), QStringList{"Main.json"});
    // The folder of the target does not exist. The export must say so and not create it.
    const QString nowhere = temp.filePath("missing/Main.json");
    EXPECT_FALSE(f->exportScreenFile("Main", nowhere, &error));
    EXPECT_EQ(error, QStringLiteral("Cannot write %1").arg(nowhere));
    ASSERT_TRUE(f->exportScreenFile("Main", path, &error)) << error.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    // The same path takes the export once there is room, and the file then has all fifty elements.
    EXPECT_EQ(QJsonDocument::fromJson(old.readAll()).object().value("elements").toArray().size(), 50);

    // The page's Export and Duplicate need a screen row.
    f->screenTable->clearSelection();
    // Clearing the selection leaves the current cell where it is, so this is taken away as well
    // and no row is left that a command could use.
    f->screenTable->setCurrentCell(-1, -1);
    DialogSteps steps({});
    f->exportSelectedScreen();
    f->duplicateSelectedScreen();
    // Each of the two commands must give its own message, so two equal texts are expected.
    EXPECT_EQ(steps.answerer.texts, QStringList({"HMI|Select a screen first.", "HMI|Select a screen first."}));
}

TEST_F(HmiScreensTest, DuplicateCopiesEverythingUnderTheNextId)
{
    HmiManagerFrame *f = frame();
    HmiDocument page = HmiDocument::makeEmpty("Main", 800, 480);
    page.name = QStringLiteral("Overview");
    page.description = QStringLiteral("plant");
    // An element with all its defaults is enough, as just the number of elements is compared.
    page.elements.append(HmiElement());
    f->createScreenEditor("Main", page, false);
    // This takes Main_2, so the copy has to look further and becomes Main_3.
    addScreen("Main");
    HmiScreenEditor *copy = f->duplicateScreen("Main");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), QStringLiteral("Main_3"));
    // The display name is not copied: the copy is called by its id and not "Overview", while the
    // description and the elements are taken over.
    EXPECT_EQ(copy->currentDocument().name, QStringLiteral("Main_3"));
    EXPECT_EQ(copy->currentDocument().description, QStringLiteral("plant"));
    EXPECT_EQ(copy->currentDocument().elements.size(), 1);
}

TEST_F(HmiScreensTest, NavigationRowsBecomeTheNavigationItems)
{
    HmiManagerFrame *f = frame();
    HmiDocument main = HmiDocument::makeEmpty("Main", 800, 480);
    main.name = QStringLiteral("Overview");
    f->createScreenEditor("Main", main, false);
    addScreen("Alarms");
    // The items are written straight into the store, past the frame, so the table has to be
    // refreshed by hand. One names a screen that does not exist, the other has blanks around its
    // label.
    hmiTestContent(f->store).nav.items = {{QStringLiteral("Gone"), QStringLiteral("Missing")}, {QStringLiteral(" Start "), QStringLiteral("Main")}};
    f->refreshNavTable();
    // The item of a screen the project lacks is not shown; a refresh writes nothing (the pack's read leaves such
    // items out), the table's next edit writes the rows it shows.
    ASSERT_EQ(f->store.nav().items.size(), 2);
    // The table has a row for each page and not for each item: Main, whose item is shown with the
    // label trimmed, and Alarms, which has no item and is therefore unchecked.
    EXPECT_EQ(f->navTable->rowCount(), 2);
    EXPECT_EQ(f->navTable->item(0, 2)->text(), QStringLiteral("Start"));
    EXPECT_EQ(f->navTable->item(1, 0)->checkState(), Qt::Unchecked);

    // The label is emptied before the row is checked, so that the new item starts without one and
    // must fall back to the screen's id.
    f->navTable->item(1, 2)->setText(QString());
    f->navTable->item(1, 0)->setCheckState(Qt::Checked);
    // The count is 2 as before, but of other items: the one for the missing screen has gone with
    // the edit, and Alarms has come.
    ASSERT_EQ(f->store.nav().items.size(), 2);
    EXPECT_EQ(f->store.nav().items.at(1).label, QStringLiteral("Alarms"));
    EXPECT_EQ(f->navTable->item(1, 2)->text(), QStringLiteral("Alarms"));

    // The move works on the current row, so this is set first; with -1 Alarms goes up and becomes
    // the first item.
    f->navTable->setCurrentCell(1, 1);
    f->moveNavRow(-1);
    EXPECT_EQ(f->store.nav().items.at(0).screenId, QStringLiteral("Alarms"));
}

TEST_F(HmiScreensTest, TreeItemsSitUnderTheirKindsGroup)
{
    HmiManagerFrame *f = frame();
    QTreeWidget tree;
    auto *node = new QTreeWidgetItem(&tree, {QStringLiteral("HMI")});
    addScreen("Main");
    // The node is attached after Main is made and before Shell is, so the test covers a screen
    // that is already there and one that comes later.
    f->attachTreeItem(node);
    addScreen("Shell", "template");
    ASSERT_GE(node->childCount(), 3);
    EXPECT_EQ(node->child(0)->text(0), QStringLiteral("Screens"));
    EXPECT_EQ(f->screenTreeItem("Main")->parent(), node->child(0));
    EXPECT_EQ(f->screenTreeItem("Shell")->parent(), node->child(1));
    // A page whose kind becomes template moves on the next refresh.
    HmiDocument changed = f->screenDocument("Main");
    changed.kind = QStringLiteral("template");
    // The edit changes the kind but not the id, so the item has to change its group without the
    // screen being made anew.
    f->openEditors().value("Main")->editDocument(QStringLiteral("Edit"), [&](HmiDocument &shown) { shown = changed; });
    f->refreshAllViews();
    EXPECT_EQ(f->screenTreeItem("Main")->parent(), node->child(1));
    f->deleteScreen("Main");
    EXPECT_EQ(f->screenTreeItem("Main"), nullptr);
}

namespace {

// What a New window showed and what it was answered with.
struct NewWindow
{
    QString proposed;
    // Stays false for a window that has no check box.
    bool defaultChecked = false;
    // Stays an invalid size for a window without exactly two number fields.
    QSize size;
    QStringList warnings;
};

// Opens one of the frame's New windows, notes what it proposes, fills it in and presses OK. A null
// text for typed keeps the proposed id, and an empty template choice leaves the box as it is. The
// call returns after the window and the messages that follow have been answered.
NewWindow runNewWindow(HmiManagerFrame *frame, void (HmiManagerFrame::*trigger)(), const QString &typed,
                       const QString &templateChoice = QString())
{
    NewWindow seen;
    ModalAnswerer answerer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        // A message box is a dialog too, so it is sorted out first. It is closed here, and its
        // text is still found among the answerer's texts.
        if (!dialog || qobject_cast<QMessageBox *>(modal)) {
            modal->close();
            return;
        }
        const QList<QLineEdit *> edits = dialog->findChildren<QLineEdit *>();
        for (QLineEdit *edit : edits) {
            // A spin box holds a line edit of its own, which findChildren() returns as well. It is
            // passed over so that the first remaining one is the field for the id.
            if (qobject_cast<QSpinBox *>(edit->parentWidget()))
                continue;
            seen.proposed = edit->text();
            if (!typed.isNull())
                edit->setText(typed);
            break;
        }
        if (auto *check = dialog->findChild<QCheckBox *>())
            seen.defaultChecked = check->isChecked();
        const QList<QSpinBox *> spins = dialog->findChildren<QSpinBox *>();
        // Two number fields are taken as width and height, in this order.
        if (spins.size() == 2)
            seen.size = QSize(spins.at(0)->value(), spins.at(1)->value());
        if (!templateChoice.isEmpty()) {
            if (auto *box = dialog->findChild<QComboBox *>())
                box->setCurrentIndex(box->findText(templateChoice));
        }
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    (frame->*trigger)();
    // The trigger has returned by now, so the texts include the messages shown after OK.
    seen.warnings = answerer.texts;
    return seen;
}

} // namespace

TEST_F(HmiScreensTest, TheNewWindowsProposeIdsAndSizesAndRefuseBadIds)
{
    HmiManagerFrame *f = frame();
    // "(None)" in the window must be stored as the id "none", which opts out of the default
    // template, and not as an empty id.
    NewWindow home = runNewWindow(f, &HmiManagerFrame::newScreenTriggered, QString(), QStringLiteral("(None)"));
    EXPECT_EQ(home.proposed, QStringLiteral("Home"));
    EXPECT_EQ(f->screenDocument("Home").templateScreenId, QStringLiteral("none"));
    // Home is taken now, so Home_2 is proposed. The typed id comes with blanks at both ends and
    // must be stored without them.
    EXPECT_EQ(runNewWindow(f, &HmiManagerFrame::newScreenTriggered, QStringLiteral(" Main ")).proposed,
              QStringLiteral("Home_2"));
    EXPECT_TRUE(f->openEditors().contains("Main"));
    EXPECT_TRUE(f->screenDocument("Main").templateScreenId.isEmpty()) << "(Default) stores no template id";

    // A name whose file and the save's temporary beside it fit no file name, in
    // letters of one byte and of two bytes in UTF-8.
    const QByteArray tooLong(228, 's');
    const QByteArray tooLongWide = QString(114, QChar(0x00e9)).toUtf8();
    const char *tooLongText = "HMI|The screen id is 228 bytes long; at most 227 bytes (UTF-8) fit the name of its file.";
    const struct
    {
        const char *typed;
        const char *warning;
    } refusals[] = {{"a-b", "HMI|Invalid screen id."},
                    {"home", "HMI|A screen with this id already exists."},
                    {tooLong.constData(), tooLongText},
                    {tooLongWide.constData(), tooLongText}};
    for (const auto &refusal : refusals) {
        // The number of screens is compared with the one before the window, so a refusal that
        // still left a screen behind is found.
        const int screens = f->screenIds().size();
        EXPECT_EQ(runNewWindow(f, &HmiManagerFrame::newScreenTriggered, QString::fromUtf8(refusal.typed)).warnings,
                  QStringList{QString::fromUtf8(refusal.warning)});
        EXPECT_EQ(f->screenIds().size(), screens);
    }
    // Letters outside ASCII are allowed and must come through the window unchanged.
    runNewWindow(f, &HmiManagerFrame::newScreenTriggered, QStringLiteral("主页"));
    EXPECT_TRUE(f->openEditors().contains(QStringLiteral("主页")));

    // "Set as default template" is on only while the project has no default.
    NewWindow shell = runNewWindow(f, &HmiManagerFrame::newTemplateTriggered, QString());
    EXPECT_EQ(shell.proposed, QStringLiteral("Shell"));
    EXPECT_TRUE(shell.defaultChecked);
    EXPECT_EQ(f->store.runtime().templateScreenId, QStringLiteral("Shell"));
    // Shell is the default by now, so a further template must not offer to take its place.
    EXPECT_FALSE(runNewWindow(f, &HmiManagerFrame::newTemplateTriggered, QString()).defaultChecked);

    // A new dialog starts at half the device, at least 320 × 240 and at most the device.
    const struct
    {
        int width, height;
        QSize proposed;
    } devices[] = {{800, 480, {400, 240}}, {1280, 800, {640, 400}}, {300, 200, {300, 200}}};
    for (const auto &device : devices) {
        // Half of 800 × 480 is 400 × 240, which just meets the lower bound, and half of 1280 × 800
        // is 640 × 400. For 300 × 200 half would be 150 × 100; the lower bound raises it to 320 ×
        // 240 and the device cuts it to 300 × 200, so the device has the last word.
        hmiTestContent(f->store).runtime.deviceWidth = device.width;
        hmiTestContent(f->store).runtime.deviceHeight = device.height;
        NewWindow dialog = runNewWindow(f, &HmiManagerFrame::newDialogTriggered, QString());
        EXPECT_EQ(dialog.size, device.proposed) << device.width;
        EXPECT_EQ(f->screenDocument(f->screenIds().last()).kind, QStringLiteral("popup"));
    }
}

namespace {

// Triggers the entry of that text in the screen's own menu of the tree.
void triggerScreenMenu(HmiManagerFrame *frame, const QString &screenId, const QString &text)
{
    // The menu that is built belongs to the caller, so it is held here until the entry has been
    // triggered.
    std::unique_ptr<QMenu> menu(frame->buildScreenMenu(screenId));
    ASSERT_NE(entry(menu.get(), text), nullptr) << text.toStdString();
    entry(menu.get(), text)->trigger();
}

// One screen id and whether the panel takes it.
struct ScreenIdCase
{
    const char *name;
    QString id;
    // The answer expected of every road and of both checks of the rule.
    bool taken;
};

std::vector<ScreenIdCase> screenIdCases()
{
    // This letter takes two units in a QString and four bytes in UTF-8. Repeated 56 times with
    // three plain letters it makes 56 × 4 + 3 = 227 bytes, the longest id taken, at just 115
    // units.
    const QString deseret = QString::fromUcs4(U"\U00010400");
    return {
        {"superscript two", QString::fromUtf8("Area_m²"), false},
        {"fraction", QString::fromUtf8("Half½"), false},
        {"Roman numeral", QString::fromUtf8("LineⅫ"), false},
        {"letter outside the basic plane", QStringLiteral("Tank_") + deseret, true},
        {"NFC form", QString::fromUtf8("Caf\u00e9"), true},
        {"NFD form", QString::fromUtf8("Cafe\u0301"), false},
        {"215 bytes", QString(215, QLatin1Char('s')), true},
        {"227 bytes", QString(227, QLatin1Char('s')), true},
        {"227 bytes, letters outside the basic plane", deseret.repeated(56) + QStringLiteral("abc"), true},
        {"228 bytes", QString(228, QLatin1Char('s')), false},
        {"228 bytes of two-byte letters", QString(114, QChar(0x00e9)), false},
        {"250 bytes", QString(250, QLatin1Char('s')), false},
    };
}

} // namespace

// One rule for a screen id, the panel's: the New screen window, Rename, Duplicate, Import and a received
// index take or refuse each id alike, a refusal says why, and what is taken saves, reopens and packs.
TEST_F(HmiScreensTest, EveryRoadTakesTheScreenIdsThePanelTakesAndNoOther)
{
    HmiManagerFrame *f = frame();
    const QString hmi = temp.filePath(QStringLiteral("PLC_1/HMI"));
    for (const ScreenIdCase &c : screenIdCases()) {
        SCOPED_TRACE(c.name);
        // Each case starts with no screens, so that a fresh id is the plain "Screen" and the lists
        // can be compared whole.
        for (const QString &id : f->screenIds())
            f->deleteScreen(id);
        // The fault is an empty text for an id that is taken. For a refused one it is the very
        // reason each window must show, so the texts below are built from it. The schema's own
        // check must give the same answer.
        const QString fault = hmiScreenIdFault(c.id);
        EXPECT_EQ(fault.isEmpty(), c.taken) << fault.toStdString();
        EXPECT_EQ(Hmi::isValidScreenId(c.id), c.taken);

        // New
        const QStringList told = runNewWindow(f, &HmiManagerFrame::newScreenTriggered, c.id).warnings;
        // A refused id must bring one message with the reason and leave no screen; a taken one
        // must bring no message.
        EXPECT_EQ(told, c.taken ? QStringList() : QStringList{QStringLiteral("HMI|") + fault});
        EXPECT_EQ(f->screenIds(), c.taken ? QStringList{c.id} : QStringList());

        // Duplicate: the copy's id keeps as much of the original as fits beside its number.
        if (c.taken) {
            DialogSteps none({});
            triggerScreenMenu(f, c.id, QStringLiteral("Duplicate"));
            ASSERT_EQ(f->screenIds().size(), 2);
            const QString copy = f->screenIds().last();
            EXPECT_TRUE(Hmi::isValidScreenId(copy)) << copy.toStdString();
            EXPECT_TRUE(copy.endsWith(QStringLiteral("_2"))) << copy.toStdString();
            // Without its "_2" the copy's id must be a beginning of the original and longer than
            // half of it. An id of 227 plain letters has no room for the number, so it has to give
            // up letters to stay within the limit, but not more than needed to be recognized.
            EXPECT_TRUE(c.id.startsWith(copy.chopped(2)) && copy.size() > 2 + c.id.size() / 2) << copy.toStdString();
            for (const QString &id : f->screenIds())
                f->deleteScreen(id);
        }

        // Rename
        addScreen(QStringLiteral("Short"));
        {
            DialogSteps steps({answerInput(c.id)});
            triggerScreenMenu(f, QStringLiteral("Short"), QStringLiteral("Rename"));
            EXPECT_EQ(steps.answerer.texts, c.taken ? QStringList() : QStringList{QStringLiteral("HMI|") + fault});
        }
        // A refused rename must leave the screen under its old id, not without one.
        EXPECT_EQ(f->screenIds(), QStringList{c.taken ? c.id : QStringLiteral("Short")});
        f->deleteScreen(f->screenIds().first());

        // Import of a file that carries the id: a refused one comes in under a fresh id, and says so.
        const QString file = temp.filePath(QStringLiteral("import.json"));
        // The file holds just the id and an empty list of elements, which is enough for an import.
        writeText(file, QJsonDocument(QJsonObject{{"screenId", c.id}, {"elements", QJsonArray()}}).toJson());
        {
            DialogSteps steps({chooseFile(file)});
            f->importScreenTriggered();
            ASSERT_EQ(f->screenIds().size(), 1);
            const QString imported = f->screenIds().first();
            // Unlike the other roads, the import does not stop at a bad id: the user gets the
            // screen under another id, with a message that names the reason and the new id.
            EXPECT_EQ(imported, c.taken ? c.id : QStringLiteral("Screen"));
            EXPECT_EQ(steps.answerer.texts,
                      c.taken ? QStringList()
                              : QStringList{QStringLiteral("HMI|The screen id %1 cannot be taken: %2 The screen was "
                                                           "imported as Screen.")
                                                .arg(c.id, fault)});
            f->deleteScreen(imported);
        }

        // A received index that lists it with its file, opened; then Ctrl+S and the open after it.
        addScreen(QStringLiteral("Other"));
        ASSERT_TRUE(project->saveProject());
        QJsonObject index = QJsonDocument::fromJson(readText(hmi + QStringLiteral("/index.json"))).object();
        // The index is changed as if it had come from elsewhere: the entries give just their ids,
        // so the file is found by the id in the screens folder. The longest id of 250 bytes makes
        // a file name of 255 bytes with its ending, which common file systems still take.
        index.insert(QStringLiteral("screens"),
                     QJsonArray{QJsonObject{{"screenId", "Other"}}, QJsonObject{{"screenId", c.id}}});
        writeText(hmi + QStringLiteral("/index.json"), QJsonDocument(index).toJson());
        const QString screenFile = hmi + QStringLiteral("/screens/") + c.id + QStringLiteral(".json");
        writeText(screenFile, QJsonDocument(QJsonObject{{"screenId", c.id},
                                                        {"elements", QJsonArray{QJsonObject{{"id", "lamp_1"},
                                                                                            {"type", "Lamp"}}}}})
                                  .toJson());
        // The bytes of the index as received are kept, since a refused index must be found
        // unchanged after the save.
        const QByteArray received = readText(hmi + QStringLiteral("/index.json"));
        // The folder is opened by a second project object, so the designer used for the other
        // roads stays as it is.
        auto opened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        {
            ModalAnswerer boxes;
            ASSERT_TRUE(opened->openProject(temp.path()));
            // One message for the whole open, naming the id, is expected of a refused index and
            // none of a good one.
            EXPECT_EQ(boxes.texts.size(), c.taken ? 0 : 1);
            EXPECT_TRUE(c.taken || boxes.texts.join(QString()).contains(c.id)) << boxes.texts.join('\n').left(300).toStdString();
        }
        auto *shown = qobject_cast<HmiManagerFrame *>(opened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
        ASSERT_NE(shown, nullptr);
        QString error;
        if (c.taken) {
            EXPECT_EQ(shown->screenIds(), (QStringList{QStringLiteral("Other"), c.id}));
            EXPECT_EQ(shown->readOnlyText(), QString());
            ASSERT_TRUE(opened->saveProject());
            // The project is opened again from what it has saved itself, which shows that the id
            // survives the way to the disk and back with its element.
            opened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
            ASSERT_TRUE(opened->openProject(temp.path()));
            shown = qobject_cast<HmiManagerFrame *>(opened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
            EXPECT_EQ(shown->screenDocument(c.id).elements.size(), 1);
            const QString pack = temp.filePath(QStringLiteral("pack.zip"));
            EXPECT_TRUE(shown->exportCosimPackFile(pack, &error)) << error.toStdString();
        } else {
            // An index with a bad id is not repaired and the screen is not dropped: the designer
            // shows it read-only and says why. The save still succeeds, but the index keeps its
            // bytes and the screen's file stays.
            EXPECT_TRUE(shown->readOnlyText().contains(c.id)) << shown->readOnlyText().left(300).toStdString();
            EXPECT_TRUE(opened->saveProject()) << "the project saves; the read-only HMI writes nothing";
            EXPECT_EQ(readText(hmi + QStringLiteral("/index.json")), received);
            EXPECT_TRUE(QFile::exists(screenFile));
        }
        // The second project is closed and its deferred deletions are run before the folder is
        // removed, so no object of it is left when its files go. The first designer then loads the
        // folder without an HMI, which clears it for the next case.
        opened.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(QDir(hmi).removeRecursively());
        ASSERT_TRUE(f->loadProject(temp.path(), &error)) << error.toStdString();
    }
}

// A screen id that differs from Main only in case, through New, Rename and Import: New and Rename refuse
// it with the reason, Import takes a fresh id and says so; no list ever shows two ids of one spelling.
TEST_F(HmiScreensTest, AnIdThatDiffersFromAnotherOnlyInCaseIsRefusedOrFreshOnEveryRoad)
{
    HmiManagerFrame *f = frame();
    addScreen(QStringLiteral("Main"));
    addScreen(QStringLiteral("Other"));
    const QString exists = QStringLiteral("HMI|A screen with this id already exists.");
    EXPECT_EQ(runNewWindow(f, &HmiManagerFrame::newScreenTriggered, QStringLiteral("MAIN")).warnings, QStringList{exists});
    {
        // Other is renamed, not Main itself: Main may take another case of its own id, but a
        // different screen may not take Main's.
        DialogSteps steps({answerInput(QStringLiteral("main"))});
        triggerScreenMenu(f, QStringLiteral("Other"), QStringLiteral("Rename"));
        EXPECT_EQ(steps.answerer.texts, QStringList{exists});
    }
    const QString file = temp.filePath(QStringLiteral("twin.json"));
    writeText(file, QJsonDocument(QJsonObject{{"screenId", "MAIN"}, {"elements", QJsonArray()}}).toJson());
    {
        DialogSteps steps({chooseFile(file)});
        f->importScreenTriggered();
        // The fresh id is built from the file's spelling and not from that of the screen it
        // clashes with, so MAIN becomes MAIN_2 and the user can still recognize it.
        EXPECT_EQ(steps.answerer.texts, QStringList{QStringLiteral("HMI|The screen id MAIN differs from the screen Main "
                                                                   "only in case: the screen was imported as MAIN_2.")});
    }
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other"), QStringLiteral("MAIN_2")}));
}

// A screen id that is the text of another in another Unicode form (Hangul syllables against their
// letters, which look alike in every list), through New and Rename: both refuse it with the reason; the
// index never holds both.
TEST_F(HmiScreensTest, AnIdThatIsAnotherInAnotherUnicodeFormIsRefused)
{
    HmiManagerFrame *f = frame();
    const QString composed = QString::fromUtf8("화면");
    const QString decomposed = composed.normalized(QString::NormalizationForm_D);
    // Two strings that look alike compare as different here, since QString compares code units.
    // The test would be empty if normalizing had changed nothing.
    ASSERT_NE(composed, decomposed);
    // Taken alone, the second form is a valid id. The refusals below therefore come from the clash
    // with the first screen and not from the rule about letters.
    ASSERT_TRUE(Hmi::isValidScreenId(decomposed)) << "the letters are ids of their own";
    addScreen(composed);
    addScreen(QStringLiteral("Other"));
    const QString exists = QStringLiteral("HMI|A screen with this id already exists.");
    EXPECT_EQ(runNewWindow(f, &HmiManagerFrame::newScreenTriggered, decomposed).warnings, QStringList{exists});
    {
        DialogSteps steps({answerInput(decomposed)});
        triggerScreenMenu(f, QStringLiteral("Other"), QStringLiteral("Rename"));
        EXPECT_EQ(steps.answerer.texts, QStringList{exists});
    }
    EXPECT_EQ(f->screenIds(), (QStringList{composed, QStringLiteral("Other")}));
    // The store's own text says more than the window's message, because a user who sees two equal
    // names needs to be told what the difference is.
    EXPECT_EQ(f->store.screenRefusal(decomposed),
              QStringLiteral("The screen '%1' already exists; it is the same text in another Unicode form and would "
                             "look the same in every list.")
                  .arg(composed));
}

// Screens the navigation bar goes to, one deleted and one renamed from the tree, each undone with the frame's
// Undo: the bar's item goes with the screen or follows its id in the command's own step, and comes back with
// its undo.
TEST_F(HmiScreensTest, TheNavigationItemsOfADeletedAndARenamedScreenComeBackWithTheirUndo)
{
    HmiManagerFrame *f = frame();
    addScreen(QStringLiteral("Main"));
    addScreen(QStringLiteral("Other"));
    // The items are set straight in the store, so the table is refreshed before the state is
    // noted. Their labels differ from the ids, which shows whether an undo brings back the item
    // itself or just makes a new one.
    hmiTestContent(f->store).nav.items = {{QStringLiteral("Start"), QStringLiteral("Main")},
                                          {QStringLiteral("More"), QStringLiteral("Other")}};
    f->refreshNavTable();
    const QJsonObject before = f->store.nav().toJson();
    {
        DialogSteps steps({});
        steps.replies = QStringList{QStringLiteral("Yes")};
        treeMenu(f, QStringLiteral("Main"), QStringLiteral("Delete"));
    }
    ASSERT_EQ(f->screenIds(), QStringList{QStringLiteral("Other")});
    ASSERT_EQ(f->store.nav().items.size(), 1);
    // The last step must be the deletion. A separate step for the navigation would stand here
    // instead, and one Undo would then bring back the item without its screen.
    EXPECT_EQ(f->store.undoText(), QStringLiteral("Delete screen Main"));
    ModalAnswerer boxes;
    f->history()->undoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    // The whole navigation is compared and not just the number of items, so the order and the
    // labels must be back as well.
    EXPECT_EQ(f->store.nav().toJson(), before);

    {
        DialogSteps steps({answerInput(QStringLiteral("R2"))});
        treeMenu(f, QStringLiteral("Other"), QStringLiteral("Rename"));
    }
    ASSERT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("R2")}));
    ASSERT_EQ(f->store.nav().items.size(), 2);
    // The item follows its screen to the new id and keeps its place in the bar.
    EXPECT_EQ(f->store.nav().items.at(1).screenId, QStringLiteral("R2"));
    f->history()->undoAction()->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    // One Undo must take back the new id in both places, the screen list and the bar.
    EXPECT_EQ(f->store.nav().toJson(), before);
}
