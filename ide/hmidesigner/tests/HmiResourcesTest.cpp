/*
 * Drives the designer's manager frame through writing, importing, deleting and saving resource
 * files, copying gallery scenes and skins, merging component catalogues and previewing images. The
 * usual path is to change the in-memory asset map through the frame, then compare that map, the
 * resource table or the text of a dialog with fixed expectations. Dialogs are modal, so the
 * scripted steps are built before the call that opens one, and the texts they collected are read
 * after it returns. The last groups check helper functions without a frame, then that showing the
 * resources page brings it up to date.
 */
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>

#include <PrintQt.h>

#include <app/Global.h>
#include <app/GlobalParamItem.h>
#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <tavrel/catalog/HmiCatalog.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/paint/HmiPaintHelpers.h>

#include <QApplication>
#include <QBuffer>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>

#include <gtest/gtest.h>
#include <TestScreenshots.h>

namespace {


// Returns the path it was given, so a caller can create the file and name it in one expression. A
// file that cannot be opened fails the running test but does not stop it.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray pngOf(int side, Qt::GlobalColor color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The inner markup goes in front of a fixed rect whose id "r" serves twice: as the node name the
// resources page is expected to list, and as the target of the internal "#r" reference.
QByteArray svg(const QByteArray &inner = QByteArray())
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">" + inner + "<rect id=\"r\" width=\"4\" height=\"4\"/></svg>";
}

// Looks for an exact, case-sensitive match in column 0 and skips rows without an item there. The
// -1 for no match doubles as the proof that a deleted resource has left the table.
int rowOf(QTableWidget *table, const QString &text)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 0) && table->item(row, 0)->text() == text)
            return row;
    }
    return -1;
}

} // namespace

class HmiResourcesTest : public HmiDesignerFixture
{
};

TEST_F(HmiResourcesTest, ResourcesAreWrittenImportedListedAndRemoved)
{
    HmiManagerFrame *f = frame();
    // The second write names the same file with blanks around it, so it replaces "one" by "two"
    // instead of adding an entry. With the backslash path stored as resources/b.png, the map ends
    // at two entries.
    EXPECT_TRUE(f->writeResourceFile(QStringLiteral("resources/a.png"), "one"));
    EXPECT_TRUE(f->writeResourceFile(QStringLiteral(" resources/a.png "), "two"));
    EXPECT_EQ(f->store.assets().value(QStringLiteral("resources/a.png")), QByteArray("two"));
    EXPECT_FALSE(f->writeResourceFile(QStringLiteral("resources/../x.png"), "x"));
    EXPECT_FALSE(f->writeResourceFile(QStringLiteral("  "), "x"));
    EXPECT_TRUE(f->writeResourceFile(QStringLiteral("resources\\b.png"), "b"));
    EXPECT_TRUE(f->store.assets().contains(QStringLiteral("resources/b.png")));
    EXPECT_EQ(f->store.assets().size(), 2);

    // Imports: blanks become underscores and names are made free; refusals say why.
    const QByteArray png = pngOf(4, Qt::red);
    const QString pump = writeFile(temp.filePath(QStringLiteral("My Pump.png")), png);
    const QString dots = writeFile(temp.filePath(QStringLiteral("a..b.png")), png);
    const QString handler = writeFile(temp.filePath(QStringLiteral("click.svg")), svg("<g onclick=\"x()\"/>"));
    const struct
    {
        QString file;
        const char *stored;
        const char *message;
    } imports[] = {
        {pump, "resources/My_Pump.png", ""},
        {pump, "resources/My_Pump_2.png", ""},
        {dots, "", ""},
        {handler, "", "HMI|This SVG is not allowed: SVG must not contain event handlers"},
    };
    // The order of the cases matters: the second import of the same picture gets the _2 name
    // because the first is already stored. The "a..b.png" case is refused without a text, since
    // value(0) on an empty list gives an empty string.
    for (const auto &entry : imports) {
        const int before = f->store.assets().size();
        DialogSteps steps({chooseFile(entry.file)});
        f->importResourceTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0), QString::fromUtf8(entry.message)) << entry.stored;
        // An empty stored name marks a refusal, where the proof is an unchanged number of assets.
        // Otherwise the imported bytes must equal the source picture.
        if (*entry.stored)
            EXPECT_EQ(f->store.assets().value(QString::fromUtf8(entry.stored)), png);
        else
            EXPECT_EQ(f->store.assets().size(), before);
    }

    // The SVG check's limits and references.
    const QByteArray base = svg();
    // Pads the drawing with blanks to exactly 524288 bytes, which is 512 * 1024. That size still
    // passes, and the single extra blank in the next case goes over the limit.
    const QByteArray atLimit = base + QByteArray(524288 - base.size(), ' ');
    const struct
    {
        QByteArray bytes;
        const char *reason;
    } checks[] = {
        {atLimit, ""},
        {atLimit + ' ', "SVG is larger than 512 KB"},
        {svg("<image href=\"https://x/y.png\"/>"), "SVG must not reference external files"},
        {svg("<image xlink:href='//x/y.png'/>"), "SVG must not reference external files"},
        {svg("<use href=\"#r\"/>"), ""},
    };
    for (const auto &check : checks) {
        QString reason;
        // An empty reason stands for an accepted file, so !*check.reason is the expected answer.
        // The refused references are an https address and a single-quoted xlink:href starting with
        // //, while "#r" stays inside the document and passes.
        EXPECT_EQ(hmiSceneSvgIsSafe(check.bytes, &reason), !*check.reason) << check.reason;
        EXPECT_EQ(reason, QString::fromUtf8(check.reason));
    }

    // The page: kinds, sizes, nodes and users.
    f->writeResourceFile(QStringLiteral("resources/Big.SVG"), svg());
    // The sizes sit at the unit borders: 1023 bytes are still shown as B, and 1048576 bytes as
    // 1024.0 KB. The upper-case extension of Big.SVG must not stop it from being listed as SVG.
    f->writeResourceFile(QStringLiteral("resources/notes.txt"), QByteArray(1023, 'x'));
    f->writeResourceFile(QStringLiteral("resources/big.bin"), QByteArray(1048576, 'x'));
    // Three kinds of use: a path with blanks around it still counts, a lamp naming the file in two
    // properties is listed twice, and resources/A.png is another file because of its letter case.
    HmiElement picture = testElement("img1", "Image", 0, 0);
    picture.props.insert(QStringLiteral("src"), QStringLiteral(" resources/a.png "));
    HmiElement lamp = testElement("lamp", "Lamp", 0, 0);
    lamp.props.insert(QStringLiteral("imageOn"), QStringLiteral("resources/a.png"));
    lamp.props.insert(QStringLiteral("imageOff"), QStringLiteral("resources/a.png"));
    HmiElement other = testElement("other", "Image", 0, 0);
    other.props.insert(QStringLiteral("src"), QStringLiteral("resources/A.png"));
    editorWith({picture, lamp, other});
    f->refreshResourcesPage();
    QTableWidget *table = f->resourceTable;
    // Joins columns 1 to 4, which hold kind, size, nodes and users. A path without a row gives an
    // empty string, so the comparison fails instead of reading a null item.
    auto cells = [table](const QString &path) {
        const int row = rowOf(table, path);
        QStringList texts;
        for (int column = 1; row >= 0 && column < 5; ++column)
            texts << table->item(row, column)->text();
        return texts.join(QLatin1Char('|'));
    };
    EXPECT_EQ(cells(QStringLiteral("resources/Big.SVG")), QStringLiteral("SVG|") + hmiFormatFileSize(svg().size()) + QStringLiteral("|r|"));
    EXPECT_EQ(cells(QStringLiteral("resources/notes.txt")), QStringLiteral("Other|1023 B||"));
    EXPECT_EQ(cells(QStringLiteral("resources/big.bin")), QStringLiteral("Other|1024.0 KB||"));
    // The 3 bytes are the text "two" from the second write. The kind Image therefore comes from
    // the name, as the content is no picture.
    EXPECT_EQ(cells(QStringLiteral("resources/a.png")), QStringLiteral("Image|3 B||Main/img1, Main/lamp, Main/lamp"));

    // Deleting asks with the users; No keeps it; Yes drops it from the map
    // at once and leaves the element as it was.
    const QString onDisk = QDir(temp.path()).filePath(f->hmiRootDir() + QStringLiteral("/resources/a.png"));
    // Puts the file on disk by hand, because writing a resource through the frame fills the map
    // and the later checks need a disk copy that can outlive the deletion.
    QDir().mkpath(QFileInfo(onDisk).absolutePath());
    writeFile(onDisk, "two");
    // Both rounds expect the same question. The second can only get it if "No" left the entry and
    // its users in place, and the row is looked up again before it is made current.
    for (const char *reply : {"No", "Yes"}) {
        table->setCurrentCell(rowOf(table, QStringLiteral("resources/a.png")), 0);
        DialogSteps steps({});
        steps.replies << QString::fromLatin1(reply);
        f->deleteResourceTriggered();
        EXPECT_EQ(steps.answerer.texts.value(0),
                  QStringLiteral("HMI|Delete resource resources/a.png? It is used by: Main/img1, Main/lamp, Main/lamp"));
    }
    EXPECT_FALSE(f->store.assets().contains(QStringLiteral("resources/a.png")));
    EXPECT_EQ(rowOf(table, QStringLiteral("resources/a.png")), -1);
    EXPECT_EQ(f->screenDocument(QStringLiteral("Main")).elements.at(0).propString(QStringLiteral("src")),
              QStringLiteral(" resources/a.png "));
    // The file on disk stays until the project is saved.
    EXPECT_TRUE(QFile::exists(onDisk));
    QString error;
    // Saving brings the folder in line with the map: a.png, dropped from the map, disappears, and
    // b.png, which so far existed in memory, is written out.
    ASSERT_TRUE(f->saveProject(temp.path(), &error, true)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(onDisk));
    EXPECT_TRUE(QFile::exists(QFileInfo(onDisk).absolutePath() + QStringLiteral("/b.png")));

    f->writeResourceFile(QStringLiteral("components/catalog.xml"), "<catalog/>");
    // Both removals report false: the first names the catalogue just stored in another letter
    // case, the second a path that was never stored.
    EXPECT_FALSE(f->removeResourceFile(QStringLiteral("Components/Catalog.XML")));
    EXPECT_FALSE(f->removeResourceFile(QStringLiteral("resources/none.png")));
    {
        // With no current cell there is no row to delete, so the frame shows the hint and asks no
        // question.
        table->setCurrentCell(-1, -1);
        ModalAnswerer answerer;
        f->deleteResourceTriggered();
        EXPECT_EQ(answerer.texts, QStringList({"HMI|Select a resource first."}));
    }
}

TEST_F(HmiResourcesTest, BuiltinScenesAreCopiedOnceAndPurgedWhenUnchangedAndUnused)
{
    HmiManagerFrame *f = frame();
    // The name is trimmed and its prefix matched without regard to case. A bare prefix or a name
    // containing a slash gives no path, which keeps the result directly inside the builtin folder.
    EXPECT_EQ(builtinSceneResourcePath(QStringLiteral(" scene_pump ")), QStringLiteral("resources/scenes/builtin/pump.svg"));
    EXPECT_TRUE(builtinSceneResourcePath(QStringLiteral("Scene_")).isEmpty());
    EXPECT_TRUE(builtinSceneResourcePath(QStringLiteral("Scene_a/b")).isEmpty());
    const QVector<HmiSceneCatalogEntry> listing = hmiSceneGalleryListing();
    ASSERT_GE(listing.size(), 22);
    EXPECT_EQ(listing.first().title, QStringLiteral("Horizontal pipe"));
    EXPECT_EQ(listing.last().description, QString()) << "uncatalogued files come last, by name";

    // "Add from gallery" -> the official gallery -> Pump.
    auto addPump = [f] { return addFromSceneGallery(f, QStringLiteral("pump.svg")); };
    const QString pump = QStringLiteral("resources/scenes/builtin/pump.svg");
    EXPECT_TRUE(addPump().isEmpty());
    ASSERT_TRUE(f->store.assets().contains(pump));
    // Changes the stored bytes behind the frame's back, so the copy no longer equals the built-in
    // scene. Adding it again, from the gallery or by name, must then return the existing copy and
    // not overwrite the edit.
    hmiTestContent(f->store).assets[pump] += "<!-- edited -->";
    const QByteArray edited = f->store.assets().value(pump);
    EXPECT_TRUE(addPump().isEmpty());
    EXPECT_EQ(f->store.assets().value(pump), edited);
    EXPECT_EQ(f->ensureBuiltinScene(QStringLiteral("Scene_pump"), false), pump);
    EXPECT_EQ(f->store.assets().value(pump), edited);

    // An edited copy survives the purge; an unchanged unused one goes, a used one stays.
    const QString fan = f->ensureBuiltinScene(QStringLiteral("Scene_fan"), false);
    // Together the three scenes cover the purge rule: pump is unused but edited, fan is unused and
    // unchanged, motor is unchanged but used by the element below. Fan is the one expected to go.
    const QString motor = f->ensureBuiltinScene(QStringLiteral("Scene_motor"), false);
    ASSERT_FALSE(fan.isEmpty());
    HmiElement scene = testElement("scene1", "Scene", 0, 0);
    scene.props.insert(QStringLiteral("src"), motor);
    editorWith({scene});
    EXPECT_TRUE(hmiIsUnchangedBuiltinScene(f->store.assets(), fan));
    EXPECT_FALSE(hmiIsUnchangedBuiltinScene(f->store.assets(), pump));
    f->purgeUnusedBuiltinScenes();
    EXPECT_TRUE(f->store.assets().contains(pump));
    EXPECT_FALSE(f->store.assets().contains(fan));
    EXPECT_TRUE(f->store.assets().contains(motor));
}

TEST_F(HmiResourcesTest, ControlSkinsAreCopiedAndFiltered)
{
    HmiManagerFrame *f = frame();
    const QJsonArray entries = f->skinGalleryEntries();
    ASSERT_FALSE(entries.isEmpty());
    QListWidget list;
    // The filter is trimmed and ignores case, so "  GREEN " finds led_ball_green_01. The list must
    // also come out shorter than the full set, or a filter that does nothing would pass.
    hmiFillSkinGalleryList(&list, entries, QStringLiteral("  GREEN "), QString());
    ASSERT_GT(list.count(), 0);
    bool ballListed = false;
    for (int row = 0; row < list.count(); ++row)
        ballListed = ballListed || list.item(row)->data(Qt::UserRole).toString() == QStringLiteral("led_ball_green_01");
    EXPECT_TRUE(ballListed);
    EXPECT_LT(list.count(), entries.size());
    // A filter of blanks counts as no filter and lists every entry. The last argument names the
    // skin to make current after the list has been filled.
    hmiFillSkinGalleryList(&list, entries, QStringLiteral(" "), QStringLiteral("led_ball_green_01"));
    EXPECT_EQ(list.count(), entries.size());
    EXPECT_EQ(list.currentItem()->data(Qt::UserRole).toString(), QStringLiteral("led_ball_green_01"));

    // There is one result per requested id, in the same order, and a bad id does not stop those
    // after it. Asking twice for the same skin makes two copies, the second with _2 in its name.
    const QJsonArray results = f->addControlSkins({QStringLiteral(" "), QStringLiteral("no_such_skin"),
                                                   QStringLiteral("led_ball_green_01"), QStringLiteral("led_ball_green_01")},
                                                  false);
    ASSERT_EQ(results.size(), 4);
    EXPECT_EQ(results.at(0).toObject().value(QStringLiteral("error")).toString(), QStringLiteral("empty_id"));
    EXPECT_EQ(results.at(1).toObject().value(QStringLiteral("error")).toString(), QStringLiteral("skin_not_found"));
    EXPECT_TRUE(results.at(2).toObject().value(QStringLiteral("ok")).toBool());
    EXPECT_EQ(results.at(2).toObject().value(QStringLiteral("imageOn")).toString(),
              QStringLiteral("resources/skins/led_ball_green_01.png"));
    EXPECT_EQ(results.at(3).toObject().value(QStringLiteral("projectRel")).toString(),
              QStringLiteral("resources/skins/led_ball_green_01_2.png"));
    // The gallery dialog returns a skin already in the project without copying it.
    DialogSteps steps({[](QDialog *dialog) {
        // Typing the whole id narrows the list before OK is pressed. Unlike the direct request
        // above, which made a second copy, this way must hand back the first file and leave the
        // number of assets alone.
        dialog->findChild<QLineEdit *>(QStringLiteral("skinFilter"))->setText(QStringLiteral("led_ball_green_01"));
        pressOk(dialog);
    }});
    const int before = f->store.assets().size();
    EXPECT_EQ(f->openControlSkinGallery(nullptr), QStringLiteral("resources/skins/led_ball_green_01.png"));
    EXPECT_EQ(f->store.assets().size(), before);
}

TEST_F(HmiResourcesTest, TheGalleriesFollowTheLanguageKeepTheirChoiceAndSayWhyACopyFailed)
{
    HmiManagerFrame *f = frame();
    {
        // LANGUAGE 0 reads the English skin catalogue, any other value the Chinese one.
        GlobalParamItem *language = Global::instance()->params.item(QStringLiteral("LANGUAGE"));
        ASSERT_NE(language, nullptr);
        // The parameter belongs to the global instance, so its value is kept here and put back
        // before the labels are compared. Otherwise later tests would run in the language of the
        // last round.
        const QVariant saved = language->value;
        QStringList labels;
        for (int value : {0, 1}) {
            language->value = value;
            const QJsonArray entries = f->skinGalleryEntries();
            labels << (entries.isEmpty() ? QString() : entries.first().toObject().value(QStringLiteral("label")).toString());
        }
        language->value = saved;
        EXPECT_EQ(labels, QStringList({"Gray square rocker switch 01", QStringLiteral("灰色方形船型开关 01")}));
    }
    auto currentId = [](QListWidget *list) {
        return list->currentItem() ? list->currentItem()->data(Qt::UserRole).toString() : QString();
    };
    {
        // Refiltering keeps the chosen skin while it matches, else the first row; a skin that
        // cannot be copied is named in the warning and nothing is added.
        QStringList seen;
        // Three ids are recorded: the current one after "ball", the current one after "rocker",
        // and that of the first "rocker" row. led_ball_green_01 matches "ball" and stays chosen,
        // but not "rocker", so the last two ids must be equal.
        DialogSteps steps({[&seen, currentId](QDialog *dialog) {
            auto *filter = dialog->findChild<QLineEdit *>(QStringLiteral("skinFilter"));
            auto *list = dialog->findChild<QListWidget *>(QStringLiteral("skinList"));
            filter->setText(QStringLiteral("green"));
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->data(Qt::UserRole).toString() == QStringLiteral("led_ball_green_01"))
                    list->setCurrentRow(row);
            filter->setText(QStringLiteral("ball"));
            seen << currentId(list);
            filter->setText(QStringLiteral("rocker"));
            seen << currentId(list) << list->item(0)->data(Qt::UserRole).toString();
            // The list holds skins that exist, so a row with an unknown id is added by hand to
            // reach the failure. Giving the list as parent appends the row and lets the list own
            // it.
            auto *broken = new QListWidgetItem(QStringLiteral("Broken"), list);
            broken->setData(Qt::UserRole, QStringLiteral("no_such_skin"));
            list->setCurrentItem(broken);
            pressOk(dialog);
        }});
        const int before = f->store.assets().size();
        EXPECT_TRUE(f->openControlSkinGallery(nullptr).isEmpty());
        ASSERT_EQ(seen.size(), 3);
        EXPECT_EQ(seen.at(0), QStringLiteral("led_ball_green_01"));
        EXPECT_EQ(seen.at(1), seen.at(2));
        EXPECT_EQ(steps.answerer.texts, QStringList({"HMI|Failed to import control skin: skin_not_found"}));
        EXPECT_EQ(f->store.assets().size(), before);
    }
    {
        // A gallery scene that cannot be read.
        DialogSteps steps({[](QDialog *dialog) {
            // The gallery is the second tab and has to be current before OK is pressed. The added
            // row carries a file name as its data, and that name is what the warning repeats.
            auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("pickerTabs"));
            tabs->setCurrentIndex(1);
            auto *list = tabs->widget(1)->findChild<QListWidget *>(QStringLiteral("sceneGalleryList"));
            auto *broken = new QListWidgetItem(QStringLiteral("Broken"), list);
            broken->setData(Qt::UserRole, QStringLiteral("nosuch.svg"));
            list->setCurrentItem(broken);
            pressOk(dialog);
        }});
        const int before = f->store.assets().size();
        EXPECT_TRUE(f->pickSceneSvg(nullptr, QString()).isEmpty());
        EXPECT_EQ(steps.answerer.texts, QStringList({"HMI|Failed to import scene SVG: nosuch.svg"}));
        EXPECT_EQ(f->store.assets().size(), before);
    }
}

TEST_F(HmiResourcesTest, TheProjectCatalogueMergesTheDiskFileThenTheStoredBytes)
{
    HmiManagerFrame *f = frame();
    // Wraps the components in one category with a fixed id, so the disk file and the stored bytes
    // describe the same category and differ in their components.
    auto catalogue = [](const char *components) {
        return QByteArray("<C><Category id=\"p\" name=\"Project\">") + components + "</Category></C>";
    };
    const QString folder = QDir(temp.path()).filePath(f->hmiRootDir() + QStringLiteral("/components"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeFile(folder + QStringLiteral("/catalog.xml"),
              catalogue("<Component type=\"Valve9\" kind=\"symbol\" resource=\"symbols/disk.svg\"/>"
                        "<Component type=\"DiskOnly\" kind=\"symbol\" resource=\"symbols/d.svg\"/>"));
    // Valve9 is in both catalogues with different drawings, while DiskOnly is on disk alone. This
    // shows that the stored entry wins for a shared type without throwing away the rest of the
    // disk file.
    f->writeResourceFile(QStringLiteral("components/catalog.xml"),
                         catalogue("<Component type=\"Valve9\" kind=\"symbol\" resource=\"symbols/stored.svg\"/>"));
    f->reloadComponentCatalog();
    const HmiCatalog &catalog = f->componentCatalog();
    ASSERT_NE(catalog.find(QStringLiteral("Valve9")), nullptr);
    // The relative resource is resolved against the components folder on disk, even though this
    // entry came from the stored bytes.
    EXPECT_EQ(catalog.find(QStringLiteral("Valve9"))->resource, folder + QStringLiteral("/symbols/stored.svg"));
    EXPECT_NE(catalog.find(QStringLiteral("DiskOnly")), nullptr);
    EXPECT_NE(catalog.find(QStringLiteral("Button")), nullptr) << "the built-in types stay";
}

TEST_F(HmiResourcesTest, TheHoverPreviewWaitsPerRowAndFollowsTheMouseOnTheScreen)
{
    HmiManagerFrame *f = frame();
    const QByteArray png = pngOf(40, Qt::darkGreen);
    f->writeResourceFile(QStringLiteral("resources/a.png"), png);
    f->writeResourceFile(QStringLiteral("resources/b.png"), png);
    f->refreshResourcesPage();
    QTableWidget *table = f->resourceTable;
    // The window is shown, the page made current and the pending events handled first, because the
    // row rectangles used by the mouse moves depend on a finished layout.
    f->resize(900, 600);
    f->show();
    f->findChild<QTabWidget *>()->setCurrentWidget(table->parentWidget());
    QCoreApplication::processEvents();
    auto *preview = f->findChild<QLabel *>(QStringLiteral("assetHoverPreview"));
    auto *timer = f->findChild<QTimer *>(QStringLiteral("assetHoverTimer"));
    ASSERT_TRUE(preview && timer);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The local point selects the row and the global point places the preview. They are chosen
    // independently, so the expected positions do not depend on where the window manager puts the
    // window. The event goes to the viewport, where a table receives its mouse input.
    auto move = [table](int row, const QPoint &global) {
        const QPoint local = table->visualItemRect(table->item(row, 0)).center();
        QMouseEvent event(QEvent::MouseMove, local, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &event);
    };
    move(0, screen.topLeft() + QPoint(100, 100));
    EXPECT_TRUE(timer->isActive());
    EXPECT_FALSE(preview->isVisible());
    // The preview appears when the timer runs out, so the test lets events run for up to 5
    // seconds. The position is then the mouse point plus 16 in both directions, 100 + 16 = 116.
    ASSERT_TRUE(QTest::qWaitFor([preview] { return preview->isVisible(); }, 5000));
    EXPECT_EQ(preview->pos(), screen.topLeft() + QPoint(116, 116));
    const QString shots = QuorvantisTest::screenshotFolder();
    // Pictures are saved only when a screenshot folder is set; the checks do not depend on them.
    if (!shots.isEmpty()) {
        f->grab().save(shots + QStringLiteral("/hmi-resources-page.png"));
        preview->grab().save(shots + QStringLiteral("/hmi-resource-hover.png"));
    }

    // Within the row the preview follows without a new wait, turned left at the right edge.
    move(0, screen.topLeft() + QPoint(120, 110));
    EXPECT_FALSE(timer->isActive());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->pos(), screen.topLeft() + QPoint(136, 126));
    // Five pixels from the right edge the preview has no room on the right. It goes left of the
    // mouse with a gap of 8, while its top stays 16 below.
    const QPoint nearEdge(screen.right() - 5, screen.top() + 100);
    move(0, nearEdge);
    EXPECT_EQ(preview->pos(), QPoint(nearEdge.x() - preview->width() - 8, nearEdge.y() + 16));

    // Another row hides it and waits again; leaving stops the wait.
    move(1, screen.topLeft() + QPoint(100, 130));
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(timer->isActive());
    // The leave event is sent to the viewport as well, while the wait for the second row is still
    // running, so the preview cannot appear after the mouse has gone.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(table->viewport(), &leave);
    EXPECT_FALSE(timer->isActive());
    f->hide();
}

TEST(HmiResourceFunctions, SignaturesSizesAndThePopupPlace)
{
    HmiDocument page = HmiDocument::makeEmpty(QStringLiteral("Home"), 800, 480);
    HmiElement picture = testElement("img", "Image", 0, 0);
    picture.props.insert(QStringLiteral("src"), QStringLiteral("resources/p.svg"));
    page.elements = {picture};
    QHash<QString, QByteArray> files{{QStringLiteral("resources/p.svg"), svg("<g fill=\"#ff0000\"/>")}};
    // The same answers with digests held between calls as without.
    HmiAssetDigests held;
    // The first round passes no digests, the second passes the same held object to every call. A
    // digest that is reused although the bytes have changed would show up in the second round.
    for (HmiAssetDigests *digests : {static_cast<HmiAssetDigests *>(nullptr), &held}) {
        SCOPED_TRACE(digests ? "digests held" : "digests made each time");
        // The round before leaves x at 5, so it is set back for both rounds to start from the same
        // document.
        page.elements[0].x = 0;
        // Starts with the signature of the document and mixes the asset bytes into it, so the
        // value reacts to a moved element as well as to an edited file.
        auto signature = [&page, digests](const QHash<QString, QByteArray> &with) {
            quint64 value = hmiDocumentSignature(page);
            hmiMixAssetSignature(&value, page, with, digests);
            return value;
        };
        const quint64 before = signature(files);
        // A colour edited in place at the same size, the first, middle and last bytes unchanged.
        QHash<QString, QByteArray> recoloured = files;
        // Both colours have seven characters, so the length stays the same and a check of size or
        // of a few sample bytes would miss the edit. Going back to the first files must give the
        // first value again.
        recoloured[QStringLiteral("resources/p.svg")].replace("#ff0000", "#00ff00");
        ASSERT_EQ(recoloured.value(QStringLiteral("resources/p.svg")).size(), files.value(QStringLiteral("resources/p.svg")).size());
        EXPECT_NE(signature(recoloured), before);
        EXPECT_EQ(signature(files), before);
        page.elements[0].x = 5;
        EXPECT_NE(signature(files), before);
    }
    // A picture gone from the map gives its held bytes back.
    quint64 unused = 0;
    // The document still names the picture but the map is empty. The mixed value does not matter
    // here, only that the held entry is dropped.
    hmiMixAssetSignature(&unused, page, {}, &held);
    EXPECT_TRUE(held.isEmpty());

    const QRect area(0, 0, 1000, 800);
    const struct
    {
        QPoint mouse;
        QPoint expected;
    } places[] = {
        {{100, 100}, {116, 116}},
        {{950, 100}, {950 - 300 - 8, 116}},
        {{100, 750}, {116, 750 - 200 - 8}},
        {{5, 5}, {21, 21}},
    };
    // For a popup of 300 by 200 in an area of 1000 by 800, x = 950 would end at 950 + 16 + 300 =
    // 1266, so it turns to 950 - 300 - 8 = 642. Likewise y = 750 turns to 542. The two directions
    // are decided separately.
    for (const auto &place : places)
        EXPECT_EQ(hmiHoverPopupPosition(place.mouse, QSize(300, 200), area), place.expected) << place.mouse.x();
    // An empty area gives no edge to turn at, so the plain offset of 16 applies even to a point
    // that was turned above.
    EXPECT_EQ(hmiHoverPopupPosition({950, 750}, QSize(300, 200), QRect()), QPoint(966, 766));
}

// The page lists who uses a resource as the screens are now, not as they
// were when the page was last filled.
TEST_F(HmiResourcesTest, ShowingThePageRefreshesWhoUsesAResource)
{
    HmiManagerFrame *f = frame();
    f->writeResourceFile(QStringLiteral("resources/a.png"), pngOf(8, Qt::red));
    HmiElement picture = testElement("img1", "Image", 0, 0);
    picture.props.insert(QStringLiteral("src"), QStringLiteral("resources/a.png"));
    HmiScreenEditor *editor = editorWith({picture});
    f->refreshResourcesPage();
    QTableWidget *table = f->resourceTable;
    // Tells a row without users, which gives an empty string, from a row that is gone, which gives
    // "(missing)". The resource must stay listed after its last user is deleted.
    auto usedBy = [table] {
        const int row = rowOf(table, QStringLiteral("resources/a.png"));
        return row >= 0 && table->item(row, 4) ? table->item(row, 4)->text() : QStringLiteral("(missing)");
    };
    EXPECT_EQ(usedBy(), QStringLiteral("Main/img1"));
    // The picture goes while another page is shown.
    auto *tabs = f->findChild<QTabWidget *>();
    // Leaving the page first matters, because a tab widget reports a change only when another page
    // becomes current. The table is not refreshed by hand after the deletion, so the new text can
    // only come from showing the page again.
    tabs->setCurrentIndex(0);
    editor->canvasView()->selectIds({QStringLiteral("img1")});
    editor->deleteItem();
    tabs->setCurrentWidget(table->parentWidget());
    EXPECT_EQ(usedBy(), QString());
}
