/*
 * Drives the screen editor's commands through its methods, keys, tool bar, context menu, palette
 * and clipboard, and checks the document, selection, outline and undo history that result. A test
 * builds a document of lamps, opens it with editorWith or shownEditor, selects by id, runs a
 * command and compares. Both helpers store the editor in the fixture's editor member, which select
 * and el work on, so a later call turns these to the new screen. Tests on a shown editor call
 * settle after a command, so that pending events are handled before anything is compared. Refused
 * commands are checked by the box they show and by an unchanged file and history.
 */
#include "HmiDesignerFixture.h"

#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiOutlineList.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <project/PLC_Project.h>
#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <hmi-schema/HmiPackBounds.h>

#include <QApplication>
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QInputDialog>
#include <QFile>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegion>
#include <QPaintEvent>
#include <QMap>
#include <QMimeData>
#include <QMultiMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QUndoStack>

namespace {

// The size and stacking defaults let a test name only what matters to it. Lamps made without a z
// all share z 1.
HmiElement element(const QString &id, int x, int y, int w = 10, int h = 10, int z = 1)
{
    return testElement(id, QStringLiteral("Lamp"), x, y, w, h, z);
}

// The region a widget paints while it is watched.
class PaintedRegion : public QObject
{
public:
    // Watches from construction to destruction. The widget has to outlive this object, because the
    // destructor uses it to take the filter off again.
    explicit PaintedRegion(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintedRegion() override { m_widget->removeEventFilter(this); }
    QRegion region;

protected:
    // Adds up the regions of the paint events and returns false, so that the widget still paints
    // as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent *>(event)->region();
        return false;
    }

private:
    QWidget *m_widget;
};

} // namespace

class HmiEditorCommandsTest : public HmiDesignerFixture
{
protected:
    // Opens the elements on an 800 x 480 screen named Main without showing it, and makes it the
    // editor that select and el use.
    HmiScreenEditor *editorWith(const QVector<HmiElement> &elements)
    {
        HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Main"), 800, 480);
        document.elements = elements;
        editor = frame()->createScreenEditor(QStringLiteral("Main"), document, false);
        return editor;
    }
    void select(const QStringList &ids) { editor->canvasView()->selectIds(ids); }
    // The editor (also the one select() works on) of a screen of that id, shown, with n lamps lamp_1 .. lamp_n in rows.
    HmiScreenEditor *shownEditor(const QString &id, int n)
    {
        HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
        // Forty lamps to a row, 16 apart, and 30 rows before the places repeat. Lamp_42 (i = 41)
        // sits at x 16, y 16 and is 14 wide. Widths run from 12 to 14, and z rises with the
        // number.
        for (int i = 0; i < n; ++i)
            document.elements.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 40 * 16, i / 40 % 30 * 16,
                                             12 + i % 3, 12, i + 1));
        HmiScreenEditor *shown = frame()->createScreenEditor(id, document, true);
        shown->resize(1000, 700);
        shown->show();
        settle();
        editor = shown;
        return shown;
    }
    // Sends the key to the canvas itself and then handles the events that follow, so the caller
    // can compare at once.
    static void press(HmiScreenEditor *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target->canvasView(), key, modifiers);
        settle();
    }
    // Two rounds, since handling the first batch of events can post new ones.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // The screen's file as the save writes it.
    static QByteArray fileOf(const HmiScreenEditor *target)
    {
        return QJsonDocument(target->currentDocument().toJson()).toJson(QJsonDocument::Indented);
    }
    // The id must exist, since the pointer found is used without a check.
    const HmiElement &el(const QString &id) { return *editor->currentDocument().elementById(id); }
    // The outline's rows, text and id.
    static QStringList outlineRows(const HmiScreenEditor *target)
    {
        // Reads the rows from the outline's model, so that they can be compared with what rowsOf
        // works out from the document alone.
        QStringList rows;
        const QAbstractItemModel *shown = target->outlineList()->model();
        for (int row = 0; row < shown->rowCount(); ++row) {
            const QModelIndex index = shown->index(row, 0);
            rows << index.data().toString() + QLatin1Char('|') + index.data(Qt::UserRole).toString();
        }
        return rows;
    }
    // The rows the outline shows of a document: front to back (by stacking, then id), each the element's
    // type and id, its group, and whether it is hidden or locked.
    static QStringList rowsOf(const HmiDocument &document)
    {
        QVector<HmiElement> elements = document.elements;
        // The higher z comes first, and among equals the smaller id, so elements sharing a z still
        // have one fixed order.
        std::stable_sort(elements.begin(), elements.end(), [](const HmiElement &a, const HmiElement &b) {
            return a.z != b.z ? a.z > b.z : a.id < b.id;
        });
        QStringList rows;
        for (const HmiElement &e : elements) {
            // Compared as lower-case text, so that both the boolean true and the string "true"
            // count, as elements may hold either.
            const auto isTrue = [&e](const char *key) {
                return e.props.value(QLatin1String(key)).toVariant().toString().toLower() == QLatin1String("true");
            };
            // An element without the property is visible: its text is then empty and not "false".
            const bool hidden =
                e.props.value(QStringLiteral("visible")).toVariant().toString().toLower() == QLatin1String("false");
            // A hidden, locked lamp_1 in group g_1 gives "Lamp lamp_1 [g_1] (hidden) *|lamp_1".
            rows << e.type + QLatin1Char(' ') + e.id
                        + (e.groupId.isEmpty() ? QString() : QStringLiteral(" [%1]").arg(e.groupId))
                        + (hidden ? QStringLiteral(" (hidden)") : QString()) + (isTrue("locked") ? QStringLiteral(" *") : QString())
                        + QLatin1Char('|') + e.id;
        }
        return rows;
    }

    // Set by editorWith and shownEditor, and null until one of them has run. The tests do not
    // delete it.
    HmiScreenEditor *editor = nullptr;
};

TEST_F(HmiEditorCommandsTest, PasteTwicePlacesFreshCopiesInAFreshGroup)
{
    // The odd places test the snapping. For lamp_1, 13 + 8 = 21 goes to 24 and -5 + 8 = 3 goes to
    // 0; for lamp_2, -12 + 8 = -4 goes to -8 and 0 + 8 is already 8.
    HmiElement a = element("lamp_1", 13, -5, 10, 10, 7);
    HmiElement b = element("lamp_2", -12, 0);
    a.groupId = b.groupId = QStringLiteral("g_1");
    editorWith({a, b});
    select({"lamp_1", "lamp_2"});
    editor->copy();
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat("application/x-hmi-elements+json"));
    editor->paste();
    // The second paste takes the same clipboard, so its copies land on the same places as those of
    // the first.
    editor->paste();
    const QVector<HmiElement> &all = editor->currentDocument().elements;
    ASSERT_EQ(all.size(), 6);
    // Each copy sits at x + 8 and y + 8 of its source, snapped to 8, above every z.
    QMultiMap<int, int> xsByY;
    QSet<int> zs;
    // The copies follow the two originals in the list. They are numbered on from lamp_3, and their
    // z runs from 8 to 11, as the highest before was 7.
    for (int i = 2; i < 6; ++i) {
        xsByY.insert(all.at(i).y, all.at(i).x);
        zs.insert(all.at(i).z);
        EXPECT_EQ(all.at(i).id, QStringLiteral("lamp_%1").arg(i + 1));
    }
    EXPECT_EQ(xsByY.values(0), QList<int>({24, 24}));
    EXPECT_EQ(xsByY.values(8), QList<int>({-8, -8}));
    EXPECT_EQ(zs, QSet<int>({8, 9, 10, 11}));
    // Copies of one paste share a group, but neither the group of the originals nor that of the
    // other paste.
    EXPECT_EQ(all.at(2).groupId, all.at(3).groupId);
    EXPECT_NE(all.at(2).groupId, QStringLiteral("g_1"));
    EXPECT_NE(all.at(4).groupId, all.at(2).groupId);
    // After the second paste its two copies alone are selected.
    const QStringList selected = editor->canvasView()->selectedIds();
    EXPECT_EQ(QSet<QString>(selected.begin(), selected.end()), QSet<QString>({"lamp_5", "lamp_6"}));

    // Cut and undo bring the elements back under the "Delete" step.
    select({"lamp_1"});
    editor->cut();
    // A cut shares its step name with a delete; the history does not tell the two apart.
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Delete"));
    historyOf(editor).undo();
    EXPECT_NE(editor->currentDocument().elementById("lamp_1"), nullptr);
}

TEST_F(HmiEditorCommandsTest, RotateFlipLockAndHide)
{
    // Turning by 90 gives a 300 + 90 = 390, which wraps to 30. For b, 45.7 loses its fraction and
    // ends at 135, where rounding would give 136. The locked c keeps its 10.
    HmiElement a = element("a", 0, 0);
    a.props.insert("angle", 300);
    HmiElement b = element("b", 0, 0);
    b.props.insert("angle", 45.7);
    HmiElement c = element("c", 0, 0);
    c.props.insert("locked", "true");
    c.props.insert("angle", 10);
    editorWith({a, b, c});
    select({"a", "b", "c"});
    editor->rotateSelected(90);
    EXPECT_EQ(el("a").props.value("angle").toInt(), 30);
    EXPECT_EQ(el("b").props.value("angle").toInt(), 135);
    EXPECT_EQ(el("c").props.value("angle").toInt(), 10);
    editor->rotateSelected(-90);
    editor->rotateSelected(-90);
    // Two turns back from 30 give -150, which is stored as 210: angles stay from 0 up to 360.
    EXPECT_EQ(el("a").props.value("angle").toInt(), 210);

    // The argument true stands for the horizontal flip. Flipping twice leaves the property at
    // "false" and does not remove it.
    editor->flipSelected(true);
    EXPECT_EQ(el("a").props.value("flipH").toString(), QStringLiteral("true"));
    editor->flipSelected(true);
    EXPECT_EQ(el("a").props.value("flipH").toString(), QStringLiteral("false"));

    // In a mixed selection one unlocked element is enough for the whole selection to be locked.
    // When all are locked already, the next call unlocks them.
    editor->toggleLockSelected();
    for (const char *id : {"a", "b", "c"})
        EXPECT_EQ(el(id).props.value("locked").toString(), QStringLiteral("true"));
    editor->toggleLockSelected();
    EXPECT_EQ(el("c").props.value("locked").toString(), QStringLiteral("false"));
    // The step is called "Lock" even though this last one unlocked.
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Lock"));

    editor->toggleVisibleSelected();
    EXPECT_EQ(el("b").props.value("visible").toString(), QStringLiteral("false"));
}

TEST_F(HmiEditorCommandsTest, AlignDistributeAndSizeSkipLockedElements)
{
    // Placed far away and larger than the others, so that any influence on the mode's result or
    // any change to this element would show.
    HmiElement locked = element("l", 500, 500, 60, 60);
    locked.props.insert("locked", "true");
    editorWith({element("a", 0, 0, 10), element("b", 50, 5, 10), element("c", 100, 9, 20), locked});
    select({"a", "b", "c", "l"});
    // Mode 6 makes equal gaps: from 0 to 120 the three widths take 40, which leaves two gaps of 40
    // and puts b at 0 + 10 + 40 = 50. The locked element, if counted, would stretch the span and
    // move b.
    editor->alignSelected(6);
    EXPECT_EQ(el("b").x, 50);
    // Mode 3 lines up the tops: c goes from y 9 to 0, while the locked element stays at 500.
    editor->alignSelected(3);
    EXPECT_EQ(el("c").y, 0);
    EXPECT_EQ(el("l").y, 500);
    editor->alignSelected(10);
    EXPECT_EQ(el("a").w, el("c").w);
    EXPECT_EQ(el("b").w, el("c").w);

    // With the locked element and one other selected, the locked one keeps its own width of 60.
    select({"l", "c"});
    editor->alignSelected(8);
    EXPECT_EQ(el("l").w, 60);

    // One element centres on the screen; other modes do nothing.
    editorWith({element("w", 3, 3, 101)});
    select({"w"});
    // Noted so that the next check can tell a call that does nothing from one that adds an empty
    // step.
    const int steps = historyOf(editor).count();
    editor->alignSelected(0);
    EXPECT_EQ(historyOf(editor).count(), steps);
    // (800 - 101) / 2 = 349.5, stored as 349.
    editor->alignSelected(1);
    EXPECT_EQ(el("w").x, 349);
}

TEST_F(HmiEditorCommandsTest, ArrangeStacksInSelectionOrder)
{
    editorWith({element("a", 0, 0, 10, 10, 1), element("b", 0, 0, 10, 10, 7), element("c", 0, 0, 10, 10, 3)});
    select({"c", "a", "b"});
    // The expected order is read from the canvas, as selectedIds need not give the ids in the
    // order in which they were passed to select.
    const QStringList order = editor->canvasView()->selectedIds();
    // Mode 0 brings to the front: the highest z was 7, so the three get 8, 9 and 10.
    editor->arrangeSelected(0);
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(el(order.at(i)).z, 8 + i);
    const QStringList again = editor->canvasView()->selectedIds();
    // Mode 1 sends to the back, below the lowest z: 8 - 3 = 5, so the three get 5, 6 and 7 and
    // keep their order among each other.
    editor->arrangeSelected(1);
    for (int i = 0; i < again.size(); ++i)
        EXPECT_EQ(el(again.at(i)).z, 5 + i);
}

// The copies a paste or Ctrl+D adds and the elements brought to the front lie one over another as the elements
// they come from did: the selection is read in stacking order, whatever order its ids or places have.
TEST_F(HmiEditorCommandsTest, CopiesAndElementsBroughtToTheFrontKeepTheirStacking)
{
    // The numbers 1 to 12 in mixed order, so that the order of ids and places differs from the
    // stacking and a road that follows the wrong one is found out.
    const QVector<int> zs = {5, 12, 1, 9, 3, 11, 7, 2, 10, 4, 8, 6};
    QVector<HmiElement> elements;
    QStringList ids;
    for (int i = 0; i < zs.size(); ++i) {
        elements.append(element(QStringLiteral("lamp_%1").arg(i + 1), 16 * i, 0, 24, 24, zs.at(i)));
        ids.append(elements.last().id);
    }
    const auto pasted = [this] {
        editor->copy();
        editor->paste();
    };
    const auto duplicated = [this] { press(editor, Qt::Key_D, Qt::ControlModifier); };
    const auto broughtToFront = [this] { editor->arrangeSelected(0); };
    const struct
    {
        // One way to restack or copy the selection. The flag tells whether it adds twelve elements
        // or changes the twelve that are there.
        const char *name;
        std::function<void()> road;
        bool addsCopies;
    } roads[] = {{"paste", pasted, true}, {"Ctrl+D", duplicated, true}, {"brought to the front", broughtToFront, false}};
    int screen = 0;
    for (const auto &row : roads) {
        SCOPED_TRACE(row.name);
        // Each road gets a screen of its own, so it starts from the same twelve elements.
        const QString screenId = QStringLiteral("Stack%1").arg(++screen);
        HmiDocument document = HmiDocument::makeEmpty(screenId, 800, 480);
        document.elements = elements;
        editor = frame()->createScreenEditor(screenId, document, true);
        editor->resize(1000, 700);
        editor->show();
        settle();
        select(ids);
        row.road();
        const QVector<HmiElement> &all = editor->currentDocument().elements;
        ASSERT_EQ(all.size(), row.addsCopies ? 2 * zs.size() : zs.size());
        // Each element the road made or restacked, by the original it stands for (a copy sits 8 to its right).
        QMap<int, int> originalByZ;
        // Copies follow the originals in the list, so the loop starts behind them. A copy at x 24
        // gives (24 - 8) / 16 = 1, which stands for lamp_2.
        for (int i = row.addsCopies ? zs.size() : 0; i < all.size(); ++i)
            originalByZ.insert(all.at(i).z, (all.at(i).x - (row.addsCopies ? 8 : 0)) / 16);
        // Two elements with one z would fall together in the map, so its size proves that every z
        // is different.
        ASSERT_EQ(originalByZ.size(), zs.size());
        int below = 0;
        // A QMap runs through its keys in rising order, here from back to front. The originals met
        // on the way must then have rising z too; zero works as a start because the lowest z is 1.
        for (const int original : originalByZ) {
            EXPECT_LT(below, zs.at(original)) << "lamp_" << original + 1;
            below = zs.at(original);
        }
    }
}

TEST_F(HmiEditorCommandsTest, GroupingAndRenaming)
{
    HmiElement a = element("a", 0, 0);
    HmiElement b = element("b", 0, 0);
    a.groupId = QStringLiteral("g_1");
    b.groupId = QStringLiteral("g_2");
    editorWith({a, b, element("c", 0, 0)});
    // A group needs more than one element: with c alone, no step may be added.
    select({"c"});
    const int before = historyOf(editor).count();
    editor->groupSelected();
    EXPECT_EQ(historyOf(editor).count(), before);
    // Grouping elements that belong to different groups moves all of them into one group.
    select({"a", "b", "c"});
    editor->groupSelected();
    EXPECT_EQ(el("a").groupId, el("c").groupId);
    EXPECT_EQ(el("b").groupId, el("c").groupId);
    editor->ungroupSelected();
    EXPECT_TRUE(el("a").groupId.isEmpty());

    // "B" is refused because b exists and case does not count; a blank, a dash and an empty text
    // are refused as well. The last answer is valid, and it stands last because it changes the id.
    const struct
    {
        const char *answer;
        const char *expectedId;
    } renames[] = {{"B", "c"}, {"with blank", "c"}, {"x-y", "c"}, {"", "c"}, {"lamp_main", "lamp_main"}};
    for (const auto &rename : renames) {
        // Taken from the document and not written out, so the selection does not depend on what an
        // earlier answer did.
        select({editor->currentDocument().elements.last().id});
        ModalAnswerer answerer([&rename](QWidget *modal) {
            if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                input->setTextValue(QString::fromUtf8(rename.answer));
                input->accept();
            }
        });
        editor->renameSelectedId();
        EXPECT_EQ(editor->currentDocument().elements.last().id, QString::fromUtf8(rename.expectedId)) << rename.answer;
    }
}

namespace {

// Sets the payload without the designer's mark, so that the paste treats it as another program's.
// The clipboard takes ownership of the mime data.
void putElementPayload(const QByteArray &bytes)
{
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-hmi-elements+json"), bytes);
    QApplication::clipboard()->setMimeData(mime);
}

} // namespace

TEST_F(HmiEditorCommandsTest, AHostileClipboardPastesOnlyWhatReadsAsElements)
{
    editorWith({element("lamp_1", 0, 0), element("lamp_2", 40, 0)});
    select({"lamp_1", "lamp_2"});
    editor->copy();
    // Kept as bytes now, because each payload below replaces the clipboard.
    const QByteArray genuine = QApplication::clipboard()->mimeData()->data("application/x-hmi-elements+json");

    // Each payload with the elements it may add.
    QList<QPair<QByteArray, int>> payloads = {
        {"", 0}, {"42", 0}, {"\"text\"", 0}, {"null", 0}, {"{\"type\":\"Lamp\"}", 0}, {"[]", 0},
        {"[1, \"x\", null, [], true, {}]", 0}, {"[{\"id\":\"a\"}, {\"type\":\" \"}]", 0},
        {"[{\"type\":\"Lamp\",\"x\":\"far\",\"props\":[1,2],\"bindings\":{\"a\":1},\"actions\":7}]", 1},
        {QByteArray(5000, '[') + QByteArray(5000, ']'), 0},
    };
    // Four hundred nested arrays inside the properties still give one element, while the 5000
    // nested ones in the list above give none.
    QByteArray deep = "{\"type\":\"Lamp\",\"props\":{\"p\":";
    for (int i = 0; i < 400; ++i)
        deep += "[";
    for (int i = 0; i < 400; ++i)
        deep += "]";
    payloads.append({"[" + deep + "}}]", 1});
    // Twenty thousand entries, each of its own group: the first 2000 are taken.
    QByteArray huge = "[";
    for (int i = 0; i < 20000; ++i)
        huge += (i ? "," : "") + QStringLiteral("{\"type\":\"Lamp\",\"groupId\":\"g%1\",\"x\":%1}").arg(i).toUtf8();
    payloads.append({huge + "]", 2000});
    // The genuine payload with bytes changed at random, from a fixed seed.
    QRandomGenerator random(63);
    // One to five bytes are replaced in each round. What such a payload may add is not known
    // beforehand, so -1 skips the exact count and leaves the general rules below.
    for (int round = 0; round < 200; ++round) {
        QByteArray mangled = genuine;
        for (int n = random.bounded(1, 6); n > 0; --n)
            mangled[random.bounded(mangled.size())] = char(random.bounded(256));
        payloads.append({mangled, -1});
    }

    // The notes of a cut-short foreign paste are answered and checked below.
    ModalAnswerer notes;
    for (const auto &payload : payloads) {
        // Taken before the paste, to be compared after its undo.
        const QJsonObject before = editor->currentDocument().toJson();
        const int count = editor->currentDocument().elements.size();
        const int steps = historyOf(editor).index();
        putElementPayload(payload.first);
        editor->paste();
        const QVector<HmiElement> &all = editor->currentDocument().elements;
        const int added = all.size() - count;
        if (payload.second >= 0) {
            EXPECT_EQ(added, payload.second) << payload.first.left(80).constData();
        }
        // The limit for a payload without the designer's mark holds whatever the payload contains.
        EXPECT_LE(added, 2000) << "a payload of another program is cut short";
        QSet<QString> ids;
        for (const HmiElement &e : all) {
            EXPECT_FALSE(e.type.trimmed().isEmpty());
            // Ids are compared in lower case, so two that differ in case alone count as one and
            // fail the check.
            ids.insert(e.id.toLower());
        }
        EXPECT_EQ(ids.size(), all.size()) << "every id is its own";
        // A paste that adds something is one step, however many elements it brings; a paste that
        // adds nothing leaves the history alone.
        EXPECT_EQ(historyOf(editor).index(), steps + (added > 0 ? 1 : 0));
        if (added > 0) {
            // Taking the paste back gives every payload the same two lamps to start from, and
            // shows that the undo restores the whole document.
            historyOf(editor).undo();
            EXPECT_EQ(editor->currentDocument().toJson(), before);
        }
    }
    EXPECT_TRUE(notes.texts.contains(
        "Paste|The clipboard came from another program: 2000 of its 20000 elements were pasted, the last 18000 were "
        "left out."))
        << notes.texts.join('\n').toStdString();
}

TEST_F(HmiEditorCommandsTest, TheInlineEditOfAGroupBoxOffersGroupAndWritesTitleAndText)
{
    editorWith({testElement("box", "GroupBox", 0, 0, 200, 120)});
    QString offered;
    {
        // Notes the text the input box offers before replacing it, then accepts the box.
        ModalAnswerer answerer([&offered](QWidget *modal) {
            if (auto *input = qobject_cast<QInputDialog *>(modal)) {
                offered = input->textValue();
                input->setTextValue(QStringLiteral("Pumps"));
                input->accept();
            }
        });
        editor->onTextEditRequested(QStringLiteral("box"));
    }
    // The box was made without a title, so the offered text is the default.
    EXPECT_EQ(offered, QStringLiteral("Group"));
    // The new text goes into both properties, within one step named "Edit".
    EXPECT_EQ(el("box").propString("title"), QStringLiteral("Pumps"));
    EXPECT_EQ(el("box").propString("text"), QStringLiteral("Pumps"));
    EXPECT_EQ(historyOf(editor).undoText(), QStringLiteral("Edit"));
}

TEST_F(HmiEditorCommandsTest, ACutOfMoreThanTwoThousandElementsPastesWholeAndSurvivesTheSave)
{
    // shownEditor is called twice, so the editor member now names the target; the source is used
    // through its own pointer.
    HmiScreenEditor *source = shownEditor(QStringLiteral("Main"), 2500);
    HmiScreenEditor *target = shownEditor(QStringLiteral("Other"), 0);
    press(source, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(source->canvasView()->selectedIds().size(), 2500);
    ModalAnswerer boxes;
    source->cut();
    // By now the source screen is empty, so the paste has to live from the clipboard alone.
    target->paste();
    EXPECT_TRUE(source->currentDocument().elements.isEmpty());
    EXPECT_EQ(target->currentDocument().elements.size(), 2500);
    // The limit of 2000 is for other programs. The designer's own cut passes it without a box.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();

    ASSERT_TRUE(project->saveProject());
    // A fresh project object reads the saved files, so that the count is that of the disk and not
    // of memory.
    auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
    ASSERT_TRUE(reopened->openProject(temp.path()));
    auto *hmi = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
    ASSERT_NE(hmi, nullptr);
    EXPECT_EQ(hmi->screenDocument(QStringLiteral("Other")).elements.size(), 2500);
    EXPECT_TRUE(hmi->screenDocument(QStringLiteral("Main")).elements.isEmpty());
}

TEST_F(HmiEditorCommandsTest, IdsOfOneTypeCountOnPastNineThousandNineHundredNinetyNine)
{
    // The last lamp is lamp_9999, so the first drop needs a number of five digits.
    HmiScreenEditor *shown = shownEditor(QStringLiteral("Main"), 9999);
    shown->onDropped(QStringLiteral("Lamp"), QPointF(8, 8));
    shown->onDropped(QStringLiteral("Lamp"), QPointF(16, 16));
    select({QStringLiteral("lamp_10000")});
    shown->copy();
    shown->paste();
    const QVector<HmiElement> &all = shown->currentDocument().elements;
    // 9999 lamps, two dropped and one pasted give 10002; the new ones are at the end of the list
    // in the order they were made.
    ASSERT_EQ(all.size(), 10002);
    EXPECT_EQ(all.at(9999).id, QStringLiteral("lamp_10000"));
    EXPECT_EQ(all.at(10000).id, QStringLiteral("lamp_10001"));
    EXPECT_EQ(all.at(10001).id, QStringLiteral("lamp_10002"));
    // One selected and deleted takes that one alone.
    select({QStringLiteral("lamp_10001")});
    press(shown, Qt::Key_Delete);
    // Had two elements shared the id, the delete would have taken both.
    EXPECT_EQ(shown->currentDocument().elements.size(), 10001);
    EXPECT_EQ(shown->currentDocument().elementById(QStringLiteral("lamp_10001")), nullptr);
}

// Group ids past g_9999: two pasted groups and a group made by Ctrl+G each get an id of their own, so
// that no group takes in elements of another.
TEST_F(HmiEditorCommandsTest, GroupIdsCountOnPastNineThousandNineHundredNinetyNine)
{
    // 9999 lamps, each in a group of its own from g_1 to g_9999, and two lamps without a group for
    // Ctrl+G.
    QVector<HmiElement> elements;
    for (int i = 0; i < 9999; ++i) {
        elements.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 100 * 8, i / 100 * 8, 8, 8, i + 1));
        elements.last().groupId = QStringLiteral("g_%1").arg(i + 1);
    }
    for (int i = 0; i < 2; ++i)
        elements.append(element(QStringLiteral("free_%1").arg(i + 1), 800 + i * 8, 0));
    editorWith(elements);
    select({QStringLiteral("lamp_1"), QStringLiteral("lamp_2")});
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
    select({QStringLiteral("free_1"), QStringLiteral("free_2")});
    press(editor, Qt::Key_G, Qt::ControlModifier);
    QMultiMap<QString, QString> members;
    for (const HmiElement &e : editor->currentDocument().elements)
        members.insert(e.groupId, e.id);
    // The 10001 elements grow by two copies, which stand at 10001 and 10002. The count is checked
    // first, so that at() is not called past the end.
    const QStringList pasted = editor->currentDocument().elements.size() == 10003
                                   ? QStringList{editor->currentDocument().elements.at(10001).id,
                                                 editor->currentDocument().elements.at(10002).id}
                                   : QStringList();
    ASSERT_EQ(pasted.size(), 2);
    // The two sources were in different groups, so each copy gets a new group of its own: g_10000
    // and g_10001.
    EXPECT_EQ(members.values(QStringLiteral("g_10000")), QStringList{pasted.at(0)});
    EXPECT_EQ(members.values(QStringLiteral("g_10001")), QStringList{pasted.at(1)});
    QStringList grouped = members.values(QStringLiteral("g_10002"));
    // The map does not give the members in the order needed here, so they are sorted before the
    // comparison.
    std::sort(grouped.begin(), grouped.end());
    EXPECT_EQ(grouped, (QStringList{QStringLiteral("free_1"), QStringLiteral("free_2")}));
    EXPECT_EQ(members.count(QStringLiteral("g_x")), 0);
}

TEST_F(HmiEditorCommandsTest, KeysOnAShownEditorOfAThousandElementsMoveRotateAndUndoTheWholeSelection)
{
    HmiScreenEditor *shown = shownEditor(QStringLiteral("Main"), 1000);
    const QByteArray start = fileOf(shown);
    press(shown, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(shown->outlineList()->selectionModel()->selectedIndexes().size(), 1000) << "the outline shows the selection";
    // A plain arrow key moves by one, which the + 1 in the loop below checks for every element.
    press(shown, Qt::Key_Right);
    press(shown, Qt::Key_R, Qt::ControlModifier);
    const QVector<HmiElement> &all = shown->currentDocument().elements;
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all.at(i).x, i % 40 * 16 + 1) << i;
        EXPECT_EQ(all.at(i).props.value("angle").toInt(), 90) << i;
    }
    EXPECT_EQ(shown->outlineList()->selectionModel()->selectedIndexes().size(), 1000);
    EXPECT_EQ(shown->canvasView()->selectedIds().size(), 1000);
    // Noted before the duplicate, to show after its undo that the other thousand rows are as
    // before.
    const QStringList rowsBefore = outlineRows(shown);
    press(shown, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(shown->currentDocument().elements.size(), 2000);
    EXPECT_EQ(shown->outlineList()->model()->rowCount(), 2000);
    EXPECT_EQ(shown->outlineList()->selectionModel()->selectedIndexes().size(), 1000) << "the copies are selected";
    // Three steps go back: the duplicate, the rotation and the move. After them the file must be
    // the one from the start.
    for (int step = 0; step < 3; ++step) {
        historyOf(shown).undo();
        settle();
        if (step == 0) {
            EXPECT_EQ(outlineRows(shown), rowsBefore) << "the copies' rows taken, the others' left as they were";
        }
    }
    EXPECT_EQ(fileOf(shown), start);
    EXPECT_EQ(shown->outlineList()->model()->rowCount(), 1000);
}

// Every kind of edit on a shown editor: its undo gives back the screen file
// byte for byte, its redo the edited file, and its undo after the redo the first again.
TEST_F(HmiEditorCommandsTest, EveryKindOfEditUndoesAndRedoesToTheFileByteForByte)
{
    using Edit = std::function<void(HmiScreenEditor *)>;
    const QList<QPair<const char *, Edit>> edits = {
        {"arrow move", [](HmiScreenEditor *e) { press(e, Qt::Key_Right); }},
        {"shift arrow move", [](HmiScreenEditor *e) { press(e, Qt::Key_Down, Qt::ShiftModifier); }},
        {"rotate", [](HmiScreenEditor *e) { press(e, Qt::Key_R, Qt::ControlModifier); }},
        {"flip", [](HmiScreenEditor *e) { e->flipSelected(false); }},
        {"group", [](HmiScreenEditor *e) { press(e, Qt::Key_G, Qt::ControlModifier); }},
        {"duplicate", [](HmiScreenEditor *e) { press(e, Qt::Key_D, Qt::ControlModifier); }},
        {"delete", [](HmiScreenEditor *e) { press(e, Qt::Key_Delete); }},
        {"cut", [](HmiScreenEditor *e) { e->cut(); }},
        {"paste", [](HmiScreenEditor *e) { e->copy(); e->paste(); }},
        {"drop", [](HmiScreenEditor *e) { e->onDropped(QStringLiteral("Button"), QPointF(100, 100)); }},
        {"lock", [](HmiScreenEditor *e) { e->toggleLockSelected(); }},
        {"hide", [](HmiScreenEditor *e) { e->toggleVisibleSelected(); }},
        {"align left", [](HmiScreenEditor *e) { e->alignSelected(0); }},
        {"distribute", [](HmiScreenEditor *e) { e->alignSelected(6); }},
        {"same size", [](HmiScreenEditor *e) { e->alignSelected(10); }},
        {"bring to front", [](HmiScreenEditor *e) { e->arrangeSelected(0); }},
        {"send to back", [](HmiScreenEditor *e) { e->arrangeSelected(1); }},
        // An arrow move whose undo is not yet drawn, then an Align.
        {"align after an undone move",
         [](HmiScreenEditor *e) {
             // Both undos run without settle in between, so the canvas may still be behind the
             // document when the align starts. The align must work from the document's places and
             // also drops the two undone steps from the redo side.
             press(e, Qt::Key_Right);
             press(e, Qt::Key_Down);
             historyOf(e).undo();
             historyOf(e).undo();
             e->alignSelected(0);
         }},
    };
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.first);
        // A new screen of six lamps for each edit. Their widths of 12 to 14 and uneven spacing
        // give the size and distribute commands something to change.
        HmiScreenEditor *shown = shownEditor(QStringLiteral("Edit"), 6);
        select({QStringLiteral("lamp_2"), QStringLiteral("lamp_3"), QStringLiteral("lamp_5")});
        settle();
        ModalAnswerer boxes;
        const int steps = historyOf(shown).index();
        const QByteArray first = fileOf(shown);
        edit.second(shown);
        settle();
        const QByteArray edited = fileOf(shown);
        // Without a change, the comparisons below would pass for a command that did nothing.
        ASSERT_NE(edited, first) << "the edit changes the screen";
        EXPECT_EQ(outlineRows(shown), rowsOf(shown->currentDocument())) << "edited";
        // Goes back to the index noted before the edit, so this does not depend on how many steps
        // the edit has taken.
        historyOf(shown).setIndex(steps);
        settle();
        EXPECT_EQ(fileOf(shown), first);
        EXPECT_EQ(outlineRows(shown), rowsOf(shown->currentDocument())) << "undone";
        historyOf(shown).redo();
        settle();
        EXPECT_EQ(fileOf(shown), edited);
        EXPECT_EQ(outlineRows(shown), rowsOf(shown->currentDocument())) << "redone";
        historyOf(shown).undo();
        settle();
        EXPECT_EQ(fileOf(shown), first);
        EXPECT_EQ(outlineRows(shown), rowsOf(shown->currentDocument())) << "undone again";
        // The next round uses the same id, so the screen is removed. Its editor's deferred
        // deletion is carried out at once, so that it does not live on into that round.
        frame()->deleteScreen(QStringLiteral("Edit"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The panel's bounds hold where the user edits: a paste or a duplicate that would take the screen past
// the 50,000 elements the panel shows, and a label text past what it reads of one screen's file, are
// refused with the reason, and the screen and its undo stack stay as they were; what fits goes in.
TEST_F(HmiEditorCommandsTest, AnEditPastThePanelsBoundsIsRefusedWithTheReason)
{
    // One lamp short of the bound: 49,999. Two copies would make 50,001 and are refused, while one
    // copy makes exactly 50,000 and goes in.
    QVector<HmiElement> many;
    for (int i = 0; i < Hmi::kMaxScreenElements - 1; ++i)
        many.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 100 * 8, i / 100 % 60 * 8, 8, 8, i + 1));
    editorWith(many);
    select({"lamp_1", "lamp_2"});
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
    const QByteArray file = fileOf(editor);
    const int steps = historyOf(editor).count();
    const QString refusal = QStringLiteral("HMI|Not changed: the screen would hold 50001 elements, more than the 50000 "
                                           "the panel shows on one screen, past what the panel reads of one screen (Main).");
    {
        // An answerer for each command, so that each one's list holds its own box alone.
        ModalAnswerer boxes;
        runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
        EXPECT_EQ(boxes.texts, QStringList{refusal});
    }
    EXPECT_EQ(fileOf(editor), file);
    EXPECT_EQ(historyOf(editor).count(), steps);
    {
        ModalAnswerer boxes;
        press(editor, Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(boxes.texts, QStringList{refusal});
    }
    EXPECT_EQ(fileOf(editor), file);
    EXPECT_EQ(historyOf(editor).count(), steps);
    select({"lamp_1"});
    // The bound itself is still allowed: the same key that was refused for two lamps works for
    // one.
    press(editor, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(editor->currentDocument().elements.size(), Hmi::kMaxScreenElements) << "the last element that fits";
}

TEST_F(HmiEditorCommandsTest, ATextPastWhatThePanelReadsIsRefusedInThePropertyTree)
{
    HmiElement area = element(QStringLiteral("text_1"), 8, 8, 80, 20);
    area.type = QStringLiteral("TextArea");
    editorWith({area});
    editor->resize(1000, 700);
    editor->show();
    select({"text_1"});
    settle();
    const QByteArray file = fileOf(editor);
    const int steps = historyOf(editor).count();
    const struct
    {
        // The first size is too long by itself. The second would fit alone but not together with
        // the rest of the screen, so its message speaks of the screen. The third is accepted,
        // marked by a null message.
        const char *name;
        int characters;
        const char *told;
    } sizes[] = {{"past the file's bound alone", int(Hmi::kMaxPackJsonBytes) + 1,
                  "HMI|Not changed: the text of prop_text (16777217 characters) is past the 16777216 bytes the panel "
                  "reads of one screen's file."},
                 {"past it with the rest of the screen", int(Hmi::kMaxPackJsonBytes) - 100,
                  "HMI|Not changed: the screen would hold "},
                 {"within it", 100000, nullptr}};
    for (const auto &size : sizes) {
        // Looked up in every round, so that the test does not rely on the same text field staying
        // in place after an edit.
        auto *text = editor->propertyTree()->findChild<QPlainTextEdit *>(QStringLiteral("prop_text"));
        ASSERT_NE(text, nullptr) << size.name;
        ModalAnswerer boxes;
        // Lines of a hundred characters: one line of millions holds the text field itself for minutes.
        QString typed(size.characters, QLatin1Char('x'));
        // Every hundredth character becomes a line break in place, so the length stays what the
        // row says.
        for (int at = 99; at < typed.size(); at += 100)
            typed[at] = QLatin1Char('\n');
        text->setPlainText(typed);
        // The text is taken over when the field loses the focus, so that event is sent by hand.
        QFocusEvent leave(QEvent::FocusOut);
        QApplication::sendEvent(text, &leave);
        settle();
        if (size.told) {
            ASSERT_EQ(boxes.texts.size(), 1) << size.name;
            EXPECT_TRUE(boxes.texts.first().startsWith(QLatin1String(size.told))) << boxes.texts.first().toStdString();
            EXPECT_EQ(fileOf(editor), file) << size.name;
            EXPECT_EQ(historyOf(editor).count(), steps) << size.name;
        } else {
            EXPECT_EQ(boxes.texts, QStringList()) << size.name;
            // The full length must have arrived; the text is neither cut nor changed in size.
            EXPECT_EQ(editor->currentDocument().elementById("text_1")->propString("text").size(), size.characters);
        }
    }
}

// What another program put on the clipboard is weighed before it is parsed: past what the panel reads of
// one screen (too many values, a 17 MB text) nothing is pasted and the paste says why. A copy made by a
// designer in another IDE process (its clipboard as it arrives: the payload and its mark) is pasted whole.
TEST_F(HmiEditorCommandsTest, AForeignClipboardIsWeighedBeforeItIsParsedAndAnotherDesignersCopyPastesWhole)
{
    // 2,500 lamps are more than the 2,000 taken from another program, and other_1 is there to be
    // copied in between.
    QVector<HmiElement> lamps;
    for (int i = 0; i < 2500; ++i)
        lamps.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 100 * 8, i / 100 * 8, 8, 8, i + 1));
    lamps.append(element(QStringLiteral("other_1"), 900, 0));
    editorWith(lamps);
    const QByteArray file = fileOf(editor);

    // 400,000 small objects and the array around them make the 400,001 of the row below, while the
    // bytes alone would stay under the limit.
    QByteArray manyValues = "[";
    for (int i = 0; i < 400000; ++i)
        manyValues += i ? ",{\"type\":\"Lamp\"}" : "{\"type\":\"Lamp\"}";
    manyValues += "]";
    // One object with a text of 17,000,000 characters. The 38 characters around it give the
    // 17,000,038 bytes named in the message.
    const QByteArray longText =
        "[{\"type\":\"Label\",\"props\":{\"text\":\"" + QByteArray(17000000, 'x') + "\"}}]";
    const struct
    {
        const char *name;
        QByteArray payload;
        const char *reason;
    } refused[] = {{"400,001 objects and arrays", manyValues, "more than 250000 objects and arrays"},
                   {"a 17 MB text", longText, "17000038 bytes, more than 16777216"}};
    for (const auto &c : refused) {
        ModalAnswerer boxes;
        putElementPayload(c.payload);
        runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Paste|The clipboard came from another program and holds %1, "
                                                          "past what the panel reads of one screen: nothing was pasted.")
                                               .arg(QLatin1String(c.reason))})
            << c.name;
        EXPECT_EQ(fileOf(editor), file) << c.name;
    }

    // Another IDE's designer copied the 2,500 lamps; this one copied something else since.
    QStringList all;
    for (int i = 0; i < 2500; ++i)
        all.append(QStringLiteral("lamp_%1").arg(i + 1));
    select(all);
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    // The formats are copied out by value, since the next Copy replaces the clipboard's data and
    // the pointer to it is not to be used after that.
    QMap<QString, QByteArray> arrived;
    for (const QString &format : copied->formats())
        arrived.insert(format, copied->data(format));
    // Copying something else makes the designer's last copy a different one, so the 2,500 can no
    // longer be known as the last copy of this process.
    select({QStringLiteral("other_1")});
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
    auto *mime = new QMimeData;
    for (auto it = arrived.cbegin(); it != arrived.cend(); ++it)
        mime->setData(it.key(), it.value());
    QApplication::clipboard()->setMimeData(mime);
    ModalAnswerer boxes;
    runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
    // The 2,501 elements already there and all 2,500 pasted: the mark that came along with the
    // payload is enough.
    EXPECT_EQ(editor->currentDocument().elements.size(), 2501 + 2500) << boxes.texts.join('\n').toStdString();
    EXPECT_EQ(boxes.texts, QStringList());
}

// The assistant's write of a screen that would pass what the panel reads of one screen is refused whole,
// with the reason, and the screen stays as it was.
TEST_F(HmiEditorCommandsTest, AnAssistantsWritePastThePanelsBoundsIsRolledBack)
{
    HmiElement label = element(QStringLiteral("label_0"), 0, 0);
    label.type = QStringLiteral("Label");
    editorWith({label});
    const QByteArray file = fileOf(editor);
    // The text alone is as long as the whole bound, so with the JSON around it the screen is past
    // it.
    const QString text(int(Hmi::kMaxPackJsonBytes), QLatin1Char('x'));
    AiFrameContext upsert;
    // Adds or changes the elements named and leaves the others; label_0 is on the screen so that a
    // write carried out in part would show in the file.
    upsert.upsert = true;
    const AiFrameWriteResult written = editor->aiWriteContent(
        QStringLiteral(R"({"elements":[{"id":"label_1","type":"Label","props":{"text":"%1"}}]})").arg(text), upsert);
    EXPECT_FALSE(written.ok);
    EXPECT_EQ(written.errorCode, QStringLiteral("hmi_validate_failed"));
    // Only the first digits are compared, because the exact number of bytes depends on how the
    // rest of the screen is written.
    EXPECT_TRUE(written.message.startsWith(QStringLiteral("Main: the screen would hold 1677"))) << written.message.left(200).toStdString();
    const QString diagnostics = QString::fromUtf8(QJsonDocument(written.data.value("diagnostics").toArray()).toJson());
    EXPECT_TRUE(diagnostics.contains(QStringLiteral("Main: the screen would hold 1677"))) << diagnostics.left(400).toStdString();
    EXPECT_EQ(fileOf(editor), file);
}

namespace {

// The editor's tool bar entry of that text; null when there is none.
QAction *toolAction(const HmiScreenEditor *editor, const QString &text)
{
    // Searches all tool bars below the editor and gives the first entry whose text matches
    // exactly.
    for (const QToolBar *bar : editor->findChildren<QToolBar *>()) {
        for (QAction *action : bar->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// A palette component dropped on the canvas as a drag from the palette ends.
void dropOnCanvas(HmiScreenEditor *editor, const QString &type, const QPoint &at)
{
    // Enter, move and drop follow each other as in a real drag, since a drop alone could be
    // ignored. sendEvent returns only after the event is handled, so the mime data can live on the
    // stack.
    QMimeData mime;
    mime.setData(Hmi::kMimeType(), type.toUtf8());
    QWidget *viewport = editor->canvasView()->viewport();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted()) << "the canvas takes the palette's drag";
}

// The palette's entry of that type double-clicked as a user does: a press and release, then the double-click.
void doubleClickPalette(HmiScreenEditor *editor, const QString &type)
{
    for (QListWidget *grid : editor->paletteWidgetHost()->findChildren<QListWidget *>()) {
        for (int i = 0; i < grid->count(); ++i) {
            if (grid->item(i)->data(Qt::UserRole).toString() != type)
                continue;
            // Scrolled into view first, because the click goes to a place in the viewport and
            // would miss an entry outside it.
            grid->scrollToItem(grid->item(i));
            const QPoint at = grid->visualItemRect(grid->item(i)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            return;
        }
    }
    // Reached when no list has the type. The test then fails here and not later at a missing box.
    ADD_FAILURE() << "no palette entry of " << type.toStdString();
}

} // namespace

// A screen a few bytes short of what the panel reads of one file: every command of the canvas's tool
// bar, keys, context menu and palette that would grow it is refused with the reason, and the screen
// and its undo history stay as they were; a delete still goes through.
TEST_F(HmiEditorCommandsTest, EveryCommandThatGrowsAScreenAtThePanelsBoundIsRefusedWithTheReason)
{
    using Command = std::function<void(HmiScreenEditor *)>;
    // Makes a command that finds its tool bar entry when it runs. The assertion ends only this
    // inner function, so the loop's own checks still follow.
    auto tool = [](const char *text) {
        return [text](HmiScreenEditor *e) {
            QAction *action = toolAction(e, QString::fromUtf8(text));
            ASSERT_NE(action, nullptr) << text;
            action->trigger();
        };
    };
    // Copies the style of lamp_3, the one lamp with a colour, to the other two. Their elements
    // grow by that property, which is what makes the command fail here.
    auto styled = [tool](HmiScreenEditor *e) {
        e->canvasView()->selectIds({QStringLiteral("lamp_3")});
        tool("Copy style")(e);
        e->canvasView()->selectIds({QStringLiteral("lamp_1"), QStringLiteral("lamp_2")});
        tool("Paste style")(e);
    };
    const QList<QPair<const char *, Command>> commands = {
        {"tool bar Duplicate", tool("Duplicate")},
        {"tool bar Group", tool("Group")},
        {"tool bar Rotate clockwise", tool("Rotate 90° clockwise")},
        {"tool bar Rotate counter-clockwise", tool("Rotate 90° counter-clockwise")},
        {"tool bar Flip horizontal", tool("Flip horizontal")},
        {"tool bar Flip vertical", tool("Flip vertical")},
        {"tool bar Paste style", styled},
        {"tool bar Lock", tool("Lock / unlock")},
        {"tool bar Hide", tool("Hide / show")},
        {"Ctrl+D", [](HmiScreenEditor *e) { press(e, Qt::Key_D, Qt::ControlModifier); }},
        {"Ctrl+G", [](HmiScreenEditor *e) { press(e, Qt::Key_G, Qt::ControlModifier); }},
        {"Ctrl+R", [](HmiScreenEditor *e) { press(e, Qt::Key_R, Qt::ControlModifier); }},
        {"context menu Paste",
         [](HmiScreenEditor *e) {
             runPopupMenu([e] { e->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
             runPopupMenu([e] { e->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
         }},
        {"palette drop", [](HmiScreenEditor *e) { dropOnCanvas(e, QStringLiteral("Lamp"), QPoint(200, 200)); }},
        {"palette double-click", [](HmiScreenEditor *e) { doubleClickPalette(e, QStringLiteral("Lamp")); }},
    };
    // Two bytes of room: too few for any command in the list, so that even the smallest property
    // added goes past the bound.
    const qint64 slack = 2;
    HmiDocument document = HmiDocument::makeEmpty(QStringLiteral("Full"), 800, 480);
    for (int i = 0; i < 3; ++i)
        document.elements.append(element(QStringLiteral("lamp_%1").arg(i + 1), 16 * i, 0));
    document.elements[2].props.insert(QStringLiteral("color"), QStringLiteral("#ff0000"));
    HmiElement pad = testElement(QStringLiteral("pad"), QStringLiteral("Label"), 0, 100);
    pad.props.insert(QStringLiteral("text"), QString());
    document.elements.append(pad);
    // Measured with the empty text already in place, so its key and quotes are counted. After that
    // every x adds exactly one byte, which lets the next line fill the screen to the bound less
    // the slack.
    const qint64 empty = QJsonDocument(document.toJson()).toJson(QJsonDocument::Indented).size();
    document.elements.last().props.insert(QStringLiteral("text"),
                                          QString(int(Hmi::kMaxPackJsonBytes - slack - empty), QLatin1Char('x')));
    HmiScreenEditor *shown = frame()->createScreenEditor(QStringLiteral("Full"), document, true);
    ASSERT_NE(shown, nullptr);
    shown->resize(1000, 700);
    shown->show();
    settle();
    editor = shown;
    const QByteArray start = fileOf(shown);
    const int steps = historyOf(shown).count();
    ASSERT_EQ(start.size(), Hmi::kMaxPackJsonBytes - slack);
    // The number of bytes differs from command to command, so it is captured and checked to be
    // above the bound.
    const QRegularExpression told(QStringLiteral("^HMI\\|Not changed: the screen would hold (\\d+) bytes, more than "
                                                 "%1, past what the panel reads of one screen \\(Full\\)\\.$")
                                      .arg(Hmi::kMaxPackJsonBytes));
    for (const auto &command : commands) {
        SCOPED_TRACE(command.first);
        // Selected anew for every command, because "Paste style" changes the selection.
        select({QStringLiteral("lamp_1"), QStringLiteral("lamp_2")});
        ModalAnswerer boxes;
        command.second(shown);
        settle();
        // Exactly one box: a command must neither refuse in silence nor tell it twice.
        ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join('\n').toStdString();
        const QRegularExpressionMatch match = told.match(boxes.texts.first());
        ASSERT_TRUE(match.hasMatch()) << boxes.texts.first().left(200).toStdString();
        EXPECT_GT(match.captured(1).toLongLong(), Hmi::kMaxPackJsonBytes);
        EXPECT_EQ(fileOf(shown), start);
        EXPECT_EQ(historyOf(shown).count(), steps);
    }
    // The screen is still just below the bound; a command that makes it smaller is not held up.
    // Four elements become three.
    select({QStringLiteral("lamp_1")});
    press(shown, Qt::Key_Delete);
    EXPECT_EQ(shown->currentDocument().elements.size(), 3) << "a delete shrinks the screen";
}

// A screen of the 50,000 elements the panel shows: a palette drop, which would make 50,001, is refused
// with the panel's number.
TEST_F(HmiEditorCommandsTest, ADropOnAScreenOfAsManyElementsAsThePanelShowsIsRefused)
{
    // Exactly the 50,000 that are allowed, so a single further element is one too many.
    QVector<HmiElement> elements;
    for (int i = 0; i < Hmi::kMaxScreenElements; ++i)
        elements.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 100 * 8, i / 100 % 60 * 8, 8, 8, i + 1));
    editorWith(elements);
    const int steps = historyOf(editor).count();
    ModalAnswerer boxes;
    dropOnCanvas(editor, QStringLiteral("Lamp"), QPoint(20, 20));
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.texts.first(), QStringLiteral("HMI|Not changed: the screen would hold 50001 elements, more than the "
                                                  "50000 the panel shows on one screen, past what the panel reads of "
                                                  "one screen (Main)."));
    EXPECT_EQ(editor->currentDocument().elements.size(), Hmi::kMaxScreenElements);
    // The drag itself is accepted by the canvas, as dropOnCanvas checks, but the refused element
    // leaves no step behind.
    EXPECT_EQ(historyOf(editor).count(), steps);
}

// The mark beside a copy decides whether it is the designer's own: the mark of the user's key pastes the
// 2,500 whole; a mark changed in one byte, one of another key or none gives the 2,000 of another
// program, told. With the key file open to others, the designer's own copy still pastes whole within
// its process, and a cut paste says that the key cannot be used.
TEST_F(HmiEditorCommandsTest, TheClipboardsMarkDecidesWhetherACopyIsTheDesignersOwn)
{
    const QString keyFile = temp.path() + QStringLiteral("/keys/private.ini");
    // A key file below the temporary folder keeps the test away from the user's own.
    HmiManagerFrame::setTransferKeyFile(keyFile);
    struct KeyFileReset
    {
        // The path is set for the whole class HmiManagerFrame. A destructor resets it even when a
        // failed assertion leaves the test early.
        ~KeyFileReset() { HmiManagerFrame::setTransferKeyFile(QString()); }
    } reset;
    QVector<HmiElement> lamps;
    QStringList all;
    for (int i = 0; i < 2500; ++i) {
        lamps.append(element(QStringLiteral("lamp_%1").arg(i + 1), i % 100 * 8, i / 100 * 8, 8, 8, i + 1));
        all.append(lamps.last().id);
    }
    editorWith(lamps);
    const QString cut = QStringLiteral("Paste|The clipboard came from another program: 2000 of its 2500 elements were "
                                       "pasted, the last 500 were left out.");
    // Copies the 2,500 and gives the payload with its mark.
    auto copyAll = [&](QByteArray *payload, QByteArray *mark) {
        // Goes through the context menu as a user does, then reads both formats from the clipboard
        // before a later paste test replaces them.
        select(all);
        runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Copy"));
        const QMimeData *copied = QApplication::clipboard()->mimeData();
        *payload = copied->data(QStringLiteral("application/x-hmi-elements+json"));
        *mark = copied->data(QStringLiteral("application/x-hmi-elements-mark"));
    };
    // Pastes the payload with that mark; the elements the paste added and the boxes it showed.
    auto pasteWith = [&](const QByteArray &payload, const QByteArray &mark, QStringList *boxes) {
        auto *mime = new QMimeData;
        mime->setData(QStringLiteral("application/x-hmi-elements+json"), payload);
        // An empty mark is left out altogether, which gives the case of a payload without one.
        if (!mark.isEmpty())
            mime->setData(QStringLiteral("application/x-hmi-elements-mark"), mark);
        QApplication::clipboard()->setMimeData(mime);
        const int before = editor->currentDocument().elements.size();
        const int steps = historyOf(editor).index();
        ModalAnswerer answerer;
        runPopupMenu([this] { editor->onCanvasContextMenu(QPoint()); }, QStringLiteral("Paste"));
        *boxes = answerer.texts;
        const int added = editor->currentDocument().elements.size() - before;
        // Takes the paste back, so that every case starts from the same 2,500 lamps. The number
        // added was worked out before this.
        historyOf(editor).setIndex(steps);
        return added;
    };
    QByteArray payload, mark;
    copyAll(&payload, &mark);
    // Thirty-two bytes is the length of a SHA-256 result.
    ASSERT_EQ(mark.size(), 32);
    QByteArray changed = mark;
    // Flips a single bit, so the mark keeps its length and differs in one byte only.
    changed[7] = char(changed.at(7) ^ 0x01);
    // A mark made by the same method over the same payload, but with another key; it differs from
    // the real one through the key alone.
    const QByteArray otherKey = QMessageAuthenticationCode::hash(QByteArrayLiteral("hmi-elements\n") + payload,
                                                                 QByteArray(64, 'o'), QCryptographicHash::Sha256);
    const struct
    {
        const char *name;
        QByteArray mark;
        int pasted;
    } cases[] = {
        {"the designer's own mark", mark, 2500},
        {"a mark changed in one byte", changed, 2000},
        {"a mark of another key", otherKey, 2000},
        {"no mark", QByteArray(), 2000},
    };
    // A full paste shows no box, and a cut one shows exactly the message with its numbers: 2000 of
    // 2500, the last 500 left out.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList boxes;
        EXPECT_EQ(pasteWith(payload, c.mark, &boxes), c.pasted);
        EXPECT_EQ(boxes, c.pasted == 2500 ? QStringList() : QStringList{cut});
    }

    // The key file open to others: the designer cannot use the key, and the copy marked with it before is
    // no longer known for its own.
    ASSERT_TRUE(QFile::setPermissions(keyFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                   | QFile::ReadGroup));
    QStringList boxes;
    EXPECT_EQ(pasteWith(payload, mark, &boxes), 2000) << "a copy marked with a key the designer no longer uses";
    // A new copy made while the key cannot be used. It still pastes whole, since the same process
    // made it.
    copyAll(&payload, &mark);
    EXPECT_EQ(pasteWith(payload, mark, &boxes), 2500) << "the own copy of this process pastes whole";
    EXPECT_EQ(boxes, QStringList());
    // The payload is the same as before, but with a foreign mark it is cut, and the box now also
    // names the key file.
    EXPECT_EQ(pasteWith(payload, otherKey, &boxes), 2000);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(cut + QStringLiteral("\n\nA copy made in another IDE is not recognised "
                                                              "either: the designer cannot use the transfer key (")))
        << boxes.first().toStdString();
    EXPECT_TRUE(boxes.first().contains(keyFile)) << boxes.first().toStdString();
}

// Forty flips (the tool bar's Flip horizontal) of a shown screen of 1,000 elements, all selected, under a lowered
// bound of the project's history: the history never holds more than its bound, its oldest steps go first, and the
// steps kept undo and redo the flips they made through the editor's Undo and Redo, to the screen's file byte for byte.
TEST_F(HmiEditorCommandsTest, TheUndoHistoryStaysWithinItsBoundInBytes)
{
    // Three megabytes, little enough that forty flips of a thousand elements cannot all be kept.
    const LoweredHistoryBound lowered(3 * 1024 * 1024);
    HmiScreenEditor *shown = shownEditor(QStringLiteral("Main"), 1000);
    press(shown, Qt::Key_A, Qt::ControlModifier);
    QAction *flip = toolAction(shown, QStringLiteral("Flip horizontal"));
    ASSERT_NE(flip, nullptr);
    // The list holds the file before the first flip at 0 and the file after flip k at k, so 41 in
    // the end.
    QList<QByteArray> files{fileOf(shown)};
    for (int key = 0; key < 40; ++key) {
        flip->trigger();
        settle();
        files.append(fileOf(shown));
        // Checked after each flip and not just at the end, as the history must not pass its bound
        // in between either.
        ASSERT_LE(shown->frame()->store.historyBytes(), HmiProjectStore::historyBound()) << key;
    }
    const EditorHistory history = historyOf(shown);
    // The number of steps left after the oldest were dropped; the test needs more than one but
    // fewer than forty.
    const int kept = history.count();
    EXPECT_GT(kept, 1);
    ASSERT_LT(kept, 40) << "the oldest steps went";
    EXPECT_EQ(history.index(), kept);
    for (int step = 1; step <= kept; ++step) {
        // With 41 files, the first undo must give the file at 39, the next the one at 38, and so
        // on down to the oldest step kept.
        history.undo();
        settle();
        EXPECT_EQ(fileOf(shown), files.at(files.size() - 1 - step)) << step;
    }
    // The undo ends at the oldest step kept, which is not the state before the first flip.
    EXPECT_FALSE(history.canUndo());
    for (int step = 0; step < kept; ++step)
        history.redo();
    settle();
    EXPECT_EQ(fileOf(shown), files.last());
    // Forty is even, so the last flip has set the property back to "false".
    EXPECT_EQ(shown->currentDocument().elements.first().propString(QStringLiteral("flipH")), QStringLiteral("false"));
}

// An arrow key on one lamp of a shown screen of 400, then the tool bar's Undo and Redo: the canvas paints again only
// about where the lamp was and is, not the screen; the lamp's item stands where the screen's file has it.
TEST_F(HmiEditorCommandsTest, AMovesUndoAndRedoPaintOnlyWhereTheMovedElementWasAndIs)
{
    HmiScreenEditor *shown = shownEditor(QStringLiteral("Main"), 400);
    // With Shift the arrow moves by 8: lamp_100 starts at x 304 (99 % 40 = 19, times 16) and now
    // stands at 312.
    select({QStringLiteral("lamp_100")});
    press(shown, Qt::Key_Right, Qt::ShiftModifier);
    QWidget *viewport = shown->canvasView()->viewport();
    const QRect whole = viewport->rect();
    // The viewport must be large enough for the eighth allowed below to mean something.
    ASSERT_GT(whole.width() * whole.height(), 100000);
    // Held across the undo and the redo, so the same item must be moved and not replaced by a new
    // one.
    const HmiGraphicsItem *lamp = shown->canvasView()->itemById(QStringLiteral("lamp_100"));
    ASSERT_NE(lamp, nullptr);
    // A copy and not a reference, since the undo changes the element in the document.
    const HmiElement moved = *shown->currentDocument().elementById(QStringLiteral("lamp_100"));
    for (bool back : {true, false}) {
        SCOPED_TRACE(back ? "undo" : "redo");
        // New in each round, so the region holds what this undo or redo painted and nothing from
        // before.
        PaintedRegion painted(viewport);
        back ? historyOf(shown).undo() : historyOf(shown).redo();
        // Painting comes later through the event loop, so the wait gives it time to happen before
        // the region is read.
        QTest::qWait(50);
        const HmiElement &held = *shown->currentDocument().elementById(QStringLiteral("lamp_100"));
        EXPECT_EQ(held.x, back ? moved.x - 8 : moved.x);
        EXPECT_EQ(lamp->pos(), QPointF(held.x, held.y));
        const QRect drawn = shown->canvasView()->mapFromScene(lamp->sceneBoundingRect()).boundingRect();
        EXPECT_TRUE(painted.region.intersects(drawn)) << "the lamp is drawn where it now stands";
        const QRect bounds = painted.region.boundingRect();
        // The rectangle around all painted parts must stay under an eighth of the viewport. It is
        // computed in 64 bits so that the products cannot overflow.
        EXPECT_LT(qint64(bounds.width()) * bounds.height(), qint64(whole.width()) * whole.height() / 8)
            << "painted " << bounds.x() << "," << bounds.y() << " " << bounds.width() << "x" << bounds.height();
    }
}

// Forty arrow keys on the same screen, all selected, under the same bound: a move weighs what it changed, so every
// step stays, the history holding about one list of the screen for all forty; each Undo gives back the screen's
// file of its depth and the canvas shows each element where the file has it, each Redo the same after it.
TEST_F(HmiEditorCommandsTest, FortyArrowKeysOnAWholeScreenKeepEveryStepWithinTheBound)
{
    const LoweredHistoryBound lowered(3 * 1024 * 1024);
    HmiScreenEditor *shown = shownEditor(QStringLiteral("Main"), 1000);
    press(shown, Qt::Key_A, Qt::ControlModifier);
    QList<QByteArray> files{fileOf(shown)};
    const Qt::Key keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Left, Qt::Key_Up};
    for (int key = 0; key < 40; ++key) {
        // Every third key, starting with the first, is pressed with Shift, so long and short moves
        // alternate in four directions.
        press(shown, keys[key % 5], key % 3 ? Qt::NoModifier : Qt::ShiftModifier);
        files.append(fileOf(shown));
    }
    const EditorHistory history = historyOf(shown);
    // Steps that were there before the arrow keys, if any. A negative number would mean that steps
    // of the arrow keys were dropped.
    const int steps = history.count() - 40;
    ASSERT_GE(steps, 0);
    EXPECT_EQ(history.index(), steps + 40) << "every arrow key's step kept";
    // Allows two lists of a thousand elements and 64 KiB more. Forty full lists, one for each
    // step, would be far past that.
    EXPECT_LT(shown->frame()->store.historyBytes(), 2 * 1000 * qint64(sizeof(HmiElement)) + 64 * 1024);
    // Compares the canvas with the document: every element needs an item, and the item must stand
    // at the element's place.
    const auto drawnWhereHeld = [shown] {
        for (const HmiElement &element : shown->currentDocument().elements) {
            const HmiGraphicsItem *item = shown->canvasView()->itemById(element.id);
            if (!item || item->pos() != QPointF(element.x, element.y))
                return false;
        }
        return true;
    };
    // files holds the start at 0 and the state after key k at k, so the undo of depth step must
    // give the file at 40 - step.
    for (int step = 1; step <= 40; ++step) {
        history.undo();
        settle();
        ASSERT_EQ(fileOf(shown), files.at(40 - step)) << step;
        ASSERT_TRUE(drawnWhereHeld()) << step;
    }
    // The redo goes through the same files upwards. The canvas is checked at each step, as it
    // could fall behind even where the file is right.
    for (int step = 1; step <= 40; ++step) {
        history.redo();
        settle();
        ASSERT_EQ(fileOf(shown), files.at(step)) << step;
        ASSERT_TRUE(drawnWhereHeld()) << step;
    }
}
