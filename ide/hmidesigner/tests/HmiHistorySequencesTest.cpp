// Random sequences of the designer's roads (the tree's Move, New, Duplicate, Rename, Delete and Save as template,
// the tag dialog with its question, the alarm page, the assistant's writes and renames, an import, an editor's
// keys) with Undo and Redo of the project's one history pressed anywhere (the frame's, any editor's), each checked
// after it against what was written apart from the designer: a model of the project (its screens, their elements,
// the tags and the alarms), every reference naming something the project holds, the project's written bytes
// after each step, and the project saved with Ctrl+S and reopened as the designer shows it.
// QUORVANTIS_HISTORY_SEEDS=<first>:<count> runs other seeds.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>
#include <foundation/files/tests/FolderFiles.h>
#include <tavrel/store/HmiProjectCommands.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <project/ProjectToolPaths.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The project as the model holds it.
struct ModelScreen
{
    int uid = 0;
    QString id;
    QVector<QPair<QString, int>> elements; // id, x
};

struct ModelState
{
    QVector<ModelScreen> screens;
    QMap<QString, QString> tags; // id, unit
    QStringList alarmVars;

    int at(const QString &id) const
    {
        for (int i = 0; i < screens.size(); ++i) {
            if (screens.at(i).id == id)
                return i;
        }
        return -1;
    }
    QString text() const
    {
        QStringList lines;
        for (const ModelScreen &screen : screens) {
            QStringList elements;
            for (const auto &element : screen.elements)
                elements << QStringLiteral("%1@%2").arg(element.first).arg(element.second);
            lines << screen.id + QStringLiteral(": ") + elements.join(' ');
        }
        QStringList tagLines;
        for (auto it = tags.cbegin(); it != tags.cend(); ++it)
            tagLines << it.key() + QLatin1Char('=') + it.value();
        lines << QStringLiteral("tags: ") + tagLines.join(' ');
        lines << QStringLiteral("alarms: ") + alarmVars.join(' ');
        return lines.join('\n');
    }
};

// One history of whole states: every step pushes, Undo and Redo (the frame's or an editor's) move between them.
struct Model
{
    ModelState now;
    QVector<ModelState> done;
    QVector<ModelState> undone;
    int nextUid = 1;
    // A walk whose oracle is the project's bytes keeps no model.
    bool kept = true;

    void step(const std::function<void(ModelState &)> &change)
    {
        if (!kept)
            return;
        done.append(now);
        undone.clear();
        change(now);
    }
    void undo()
    {
        if (!kept)
            return;
        undone.append(now);
        now = done.takeLast();
    }
    void redo()
    {
        if (!kept)
            return;
        done.append(now);
        now = undone.takeLast();
    }
};

// The project as the designer shows it, in the model's terms.
ModelState shownBy(HmiManagerFrame *frame)
{
    ModelState shown;
    for (const QString &id : frame->screenIds()) {
        ModelScreen screen;
        screen.id = id;
        const HmiScreenEditor *editor = frame->openEditors().value(id);
        const HmiDocument document = editor ? editor->currentDocument() : frame->store.documents().value(id);
        for (const HmiElement &element : document.elements)
            screen.elements.append({element.id, element.x});
        shown.screens.append(screen);
    }
    for (const HmiTag &tag : frame->store.tags())
        shown.tags.insert(tag.id, tag.unit);
    for (const HmiAlarmDef &alarm : frame->store.alarms())
        shown.alarmVars << alarm.var;
    return shown;
}

// What names something the project does not hold, one line each; empty when nothing does. left: the tags a rename
// without its uses (No) left its uses naming.
QStringList danglingReferences(HmiManagerFrame *frame, const QSet<QString> &left = {})
{
    QStringList found;
    QSet<QString> tags;
    for (const HmiTag &tag : frame->store.tags())
        tags.insert(tag.id);
    const QStringList listed = frame->screenIds();
    for (const QString &id : listed) {
        const HmiScreenEditor *editor = frame->openEditors().value(id);
        if (!editor)
            found << QStringLiteral("no editor shows %1").arg(id);
        else if (editor->currentDocument().screenId != id)
            found << QStringLiteral("the editor of %1 holds %2").arg(id, editor->currentDocument().screenId);
        if (!frame->store.documents().contains(id))
            found << QStringLiteral("no document of %1").arg(id);
        const HmiDocument document = frame->store.documents().value(id);
        for (const HmiElement &element : document.elements) {
            for (const HmiBinding &binding : element.bindings) {
                if (!tags.contains(binding.var) && !left.contains(binding.var))
                    found << QStringLiteral("%1/%2 binds %3").arg(id, element.id, binding.var);
            }
        }
        const QString templateId = document.templateScreenId;
        if (!templateId.isEmpty() && templateId != QLatin1String("none") && !listed.contains(templateId))
            found << QStringLiteral("%1 uses template %2").arg(id, templateId);
    }
    for (auto it = frame->openEditors().cbegin(); it != frame->openEditors().cend(); ++it) {
        if (it.value() && !listed.contains(it.key()))
            found << QStringLiteral("an editor of %1, which the HMI does not list").arg(it.key());
    }
    for (const HmiAlarmDef &alarm : frame->store.alarms()) {
        if (!alarm.var.isEmpty() && !tags.contains(alarm.var) && !left.contains(alarm.var))
            found << QStringLiteral("alarm %1 watches %2").arg(alarm.id, alarm.var);
    }
    const QString startup = frame->store.index().startupScreenId;
    if (!startup.isEmpty() && !listed.contains(startup))
        found << QStringLiteral("startup screen %1").arg(startup);
    return found;
}

// The tags bindings and alarms name that the project does not hold.
QSet<QString> tagsLacking(HmiManagerFrame *frame)
{
    QSet<QString> tags;
    for (const HmiTag &tag : frame->store.tags())
        tags.insert(tag.id);
    QSet<QString> lacking;
    for (const HmiDocument &document : frame->store.documents()) {
        for (const HmiElement &element : document.elements) {
            for (const HmiBinding &binding : element.bindings) {
                if (!tags.contains(binding.var))
                    lacking.insert(binding.var);
            }
        }
    }
    for (const HmiAlarmDef &alarm : frame->store.alarms()) {
        if (!alarm.var.isEmpty() && !tags.contains(alarm.var))
            lacking.insert(alarm.var);
    }
    return lacking;
}

bool menuEntryEnabled(HmiManagerFrame *frame, const QString &screenId, const QString &text)
{
    std::unique_ptr<QMenu> menu(frame->buildScreenMenu(screenId));
    const QAction *found = entry(menu.get(), text);
    return found && found->isEnabled();
}

HmiElement label(const QString &id, int x)
{
    return testElement(id, QStringLiteral("Label"), x, 40, 40, 20);
}

HmiElement numeric(const QString &id, int x, const QString &var)
{
    HmiElement element = testElement(id, QStringLiteral("Numeric"), x, 100, 40, 20);
    element.bindings.append({QStringLiteral("value"), var, QString(), QString()});
    return element;
}

HmiScript script(const QString &event, const QString &source)
{
    HmiScript made;
    made.id = event;
    made.event = event;
    made.source = source;
    return made;
}

HmiElement picture(const QString &id, int x, const QString &src)
{
    HmiElement element = testElement(id, QStringLiteral("Image"), x, 160, 40, 40);
    element.props.insert(QStringLiteral("src"), src);
    return element;
}

// The Images that show a picture the project does not hold, one line each; left: the pictures a road removed while
// Images showed them.
QStringList picturesLacking(HmiManagerFrame *frame, const QSet<QString> &left = {})
{
    QStringList found;
    for (const QString &id : frame->screenIds()) {
        const HmiScreenEditor *editor = frame->openEditors().value(id);
        const HmiDocument document = editor ? editor->currentDocument() : frame->store.documents().value(id);
        for (const HmiElement &element : document.elements) {
            const QString src = element.propString(QStringLiteral("src"));
            if (!src.isEmpty() && !frame->store.assets().contains(src) && !left.contains(src))
                found << QStringLiteral("%1/%2 shows %3").arg(id, element.id, src);
        }
    }
    return found;
}

struct SeedRange
{
    quint32 first;
    int count;
};

SeedRange seedRange(SeedRange fixed = {1, 6})
{
    const QString asked = qEnvironmentVariable("QUORVANTIS_HISTORY_SEEDS");
    if (asked.contains(QLatin1Char(':')))
        return {asked.section(QLatin1Char(':'), 0, 0).toUInt(), asked.section(QLatin1Char(':'), 1, 1).toInt()};
    return fixed;
}

} // namespace

class HmiHistorySequencesTest : public HmiDesignerFixture
{
protected:
    // A project of its own for each sequence, in a folder of its own.
    void start(quint32 seed, bool picture = false)
    {
        project.reset();
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        folder = temp.path() + QStringLiteral("/seed%1").arg(seed);
        project->setFolder(folder);
        plc = project->addPlc(QStringLiteral("PLC_1"), QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
        made = 0;
        leftNames.clear();
        leftPictures.clear();
        HmiManagerFrame *f = frame();
        f->resize(1000, 700);
        f->show();
        HmiTag first;
        first.id = QStringLiteral("HMI_T1");
        first.type = QStringLiteral("INT");
        HmiTag second = first;
        second.id = QStringLiteral("HMI_T2");
        hmiTestContent(f->store).tags = {first, second};
        if (picture)
            hmiTestContent(f->store).assets.insert(QStringLiteral("resources/a.png"), pngBytes());
        f->refreshTagGroups();
        startBytes = hmiWrittenProject(f->store);
        const auto make = [&](const QString &id, const QVector<HmiElement> &elements, const QVector<HmiScript> &scripts) {
            HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
            document.elements = elements;
            document.scripts = scripts;
            ASSERT_NE(f->createScreenEditor(id, document, true), nullptr);
        };
        // Each screen runs one script twice on its open, Main twice in a row, Other around its close's.
        const HmiScript opened = script(QStringLiteral("onOpen"), QStringLiteral("let n = 0;"));
        make(QStringLiteral("Main"), {label(QStringLiteral("label_1"), 10), numeric(QStringLiteral("numeric_1"), 60, first.id),
                                      numeric(QStringLiteral("numeric_2"), 110, second.id)},
             {opened, opened});
        make(QStringLiteral("Other"), {label(QStringLiteral("label_1"), 20), numeric(QStringLiteral("numeric_1"), 70, first.id)},
             {opened, script(QStringLiteral("onClose"), QStringLiteral("let n = 1;")), opened});
        settle();
        model = Model();
        model.now = shownBy(f);
        for (ModelScreen &screen : model.now.screens)
            screen.uid = model.nextUid++;
        // Each start screen was made as the user makes one: a step.
        ModelState earlier = model.now;
        while (!earlier.screens.isEmpty()) {
            earlier.screens.removeLast();
            model.done.prepend(earlier);
        }
    }

    // An Undo (a Redo) of the project's one history pressed, the frame's or an open editor's at random; its text
    // and where it was pressed, empty when there was nothing to take.
    QString pressTurn(QRandomGenerator &random, bool undo)
    {
        HmiManagerFrame *f = frame();
        QVector<QAction *> actions{undo ? f->history()->undoAction() : f->history()->redoAction()};
        QStringList places{QStringLiteral("the frame")};
        for (HmiScreenEditor *open : f->openEditors()) {
            if (open) {
                actions << editorHistoryAction(open, undo);
                places << open->currentDocument().screenId;
            }
        }
        const int at = random.bounded(actions.size());
        if (!actions.at(at)->isEnabled())
            return QString();
        const QString text = QStringLiteral("%1 in %2").arg(actions.at(at)->text(), places.at(at));
        actions.at(at)->trigger();
        settle();
        return text;
    }

    // One road chosen at random, made through the designer and in the model; its name. turns: how many of the
    // roads are Undo and Redo: none, the frame's (2) or the editors' too (4).
    QString oneRoad(QRandomGenerator &random, int turns)
    {
        HmiManagerFrame *f = frame();
        const QStringList screens = f->screenIds();
        const QString screen = screens.isEmpty() ? QString() : screens.at(random.bounded(screens.size()));
        QStringList tags;
        for (const HmiTag &held : f->store.tags())
            tags << held.id;
        const QString tag = tags.at(random.bounded(tags.size()));
        const int road = random.bounded(13 + turns);
        const int n = ++made;
        switch (road) {
        case 0:
        case 1: {
            const bool earlier = road == 0;
            const QString text = earlier ? QStringLiteral("Move earlier") : QStringLiteral("Move later");
            if (screen.isEmpty() || !menuEntryEnabled(f, screen, text))
                return QString();
            treeMenu(f, screen, text);
            model.step([&](ModelState &state) {
                const int at = state.at(screen);
                state.screens.move(at, earlier ? at - 1 : at + 1);
            });
            return text + QLatin1Char(' ') + screen;
        }
        case 2: {
            newScreenFromThePage(f);
            const QString id = f->screenIds().isEmpty() ? QString() : f->screenIds().last();
            model.step([&](ModelState &state) { state.screens.append({model.nextUid++, id, {}}); });
            return QStringLiteral("New ") + id;
        }
        case 3: {
            if (screen.isEmpty())
                return QString();
            treeMenu(f, screen, QStringLiteral("Duplicate"));
            const QString id = f->screenIds().last();
            model.step([&](ModelState &state) {
                ModelScreen copy = state.screens.at(state.at(screen));
                copy.uid = model.nextUid++;
                copy.id = id;
                state.screens.append(copy);
            });
            return QStringLiteral("Duplicate %1 as %2").arg(screen, id);
        }
        case 4: {
            if (screen.isEmpty() || screens.size() < 2)
                return QString();
            DialogSteps steps({});
            steps.replies = QStringList{QStringLiteral("Yes")};
            treeMenu(f, screen, QStringLiteral("Delete"));
            model.step([&](ModelState &state) { state.screens.removeAt(state.at(screen)); });
            return QStringLiteral("Delete ") + screen;
        }
        case 5: {
            if (screen.isEmpty())
                return QString();
            const QString id = QStringLiteral("R%1").arg(n);
            DialogSteps steps({answerInput(id)});
            treeMenu(f, screen, QStringLiteral("Rename"));
            model.step([&](ModelState &state) { state.screens[state.at(screen)].id = id; });
            return QStringLiteral("Rename %1 to %2").arg(screen, id);
        }
        case 6: {
            // The tag dialog's rename, its uses with it (Yes) or left on the old name (No).
            const bool uses = random.bounded(3) > 0;
            // A name no tag holds: the table's own renames draw names of this form too.
            QString id = QStringLiteral("HMI_R%1").arg(n);
            while (std::any_of(f->store.tags().cbegin(), f->store.tags().cend(), [&](const HmiTag &held) {
                return held.id.compare(id, Qt::CaseInsensitive) == 0;
            }))
                id += QLatin1Char('x');
            DialogSteps dialogs({typeAndAccept("tagId", id)});
            dialogs.replies = QStringList{uses ? QStringLiteral("Yes") : QStringLiteral("No")};
            EXPECT_TRUE(f->editTagById(tag));
            settle();
            if (!uses)
                leftNames.insert(tag);
            model.step([&](ModelState &state) {
                state.tags.insert(id, state.tags.take(tag));
                for (QString &var : state.alarmVars)
                    var = uses && var == tag ? id : var;
            });
            return QStringLiteral("Rename tag %1 to %2 (%3)").arg(tag, id, uses ? QStringLiteral("Yes") : QStringLiteral("No"));
        }
        case 7: {
            const QString unit = QStringLiteral("u%1").arg(n);
            DialogSteps dialogs({typeAndAccept("tagUnit", unit)});
            EXPECT_TRUE(f->editTagById(tag));
            settle();
            model.step([&](ModelState &state) { state.tags[tag] = unit; });
            return QStringLiteral("Unit of %1").arg(tag);
        }
        case 8: {
            DialogSteps steps({fillAndAccept({{"alarmMessage", QStringLiteral("m%1").arg(n)}, {"alarmVariable", tag}})});
            EXPECT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
            settle();
            model.step([&](ModelState &state) { state.alarmVars << tag; });
            return QStringLiteral("Alarm on ") + tag;
        }
        case 9: {
            const QString id = QStringLiteral("HMI_A%1").arg(n);
            AiFrameContext upsert;
            upsert.upsert = true;
            const QJsonObject write{{QStringLiteral("tags"),
                                     QJsonArray{QJsonObject{{QStringLiteral("id"), id},
                                                            {QStringLiteral("kind"), QStringLiteral("internal")},
                                                            {QStringLiteral("type"), QStringLiteral("INT")}}}}};
            const AiFrameWriteResult result = f->aiWriteContent(QString::fromUtf8(QJsonDocument(write).toJson()), upsert);
            EXPECT_TRUE(result.ok) << result.message.toStdString();
            settle();
            model.step([&](ModelState &state) { state.tags.insert(id, QString()); });
            return QStringLiteral("Assistant's tag ") + id;
        }
        case 10:
        case 11:
        case 12: {
            HmiScreenEditor *editor = f->openEditors().value(screen);
            if (!editor || editor->currentDocument().elements.isEmpty())
                return QString();
            const QVector<HmiElement> elements = editor->currentDocument().elements;
            const QString element = elements.at(random.bounded(elements.size())).id;
            editor->canvasView()->selectIds({element});
            const int at = model.now.at(screen);
            if (road == 10) {
                QTest::keyClick(editor->canvasView(), Qt::Key_Right);
                settle();
                model.step([&](ModelState &state) {
                    for (auto &e : state.screens[at].elements)
                        e.second += e.first == element ? 1 : 0;
                });
                return QStringLiteral("Right on %1/%2").arg(screen, element);
            }
            if (road == 11) {
                QTest::keyClick(editor->canvasView(), Qt::Key_Delete);
                settle();
                model.step([&](ModelState &state) {
                    QVector<QPair<QString, int>> &held = state.screens[at].elements;
                    for (int i = held.size() - 1; i >= 0; --i) {
                        if (held.at(i).first == element)
                            held.removeAt(i);
                    }
                });
                return QStringLiteral("Delete %1/%2").arg(screen, element);
            }
            QSet<QString> before;
            for (const HmiElement &e : elements)
                before.insert(e.id);
            QTest::keyClick(editor->canvasView(), Qt::Key_D, Qt::ControlModifier);
            settle();
            const QVector<HmiElement> &after = editor->currentDocument().elements;
            model.step([&](ModelState &state) {
                for (int i = 0; i < after.size(); ++i) {
                    if (!before.contains(after.at(i).id))
                        state.screens[at].elements.insert(qMin(i, state.screens[at].elements.size()),
                                                          {after.at(i).id, after.at(i).x});
                }
            });
            return QStringLiteral("Ctrl+D on %1/%2").arg(screen, element);
        }
        default: {
            // The frame's Undo or Redo (13, 14), or an editor's (15, 16): the one history's last step either way.
            const bool undo = road % 2 == 1;
            HmiManagerFrame *frame = f;
            HmiScreenEditor *editor = road >= 15 ? frame->openEditors().value(screen) : nullptr;
            QAction *action = editor ? editorHistoryAction(editor, undo)
                                     : undo ? frame->history()->undoAction() : frame->history()->redoAction();
            if (!action || !action->isEnabled())
                return QString();
            const QString text = QStringLiteral("%1 in %2").arg(action->text(), editor ? screen : QStringLiteral("the frame"));
            ModalAnswerer boxes;
            action->trigger();
            settle();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            EXPECT_FALSE(undo ? model.done.isEmpty() : model.undone.isEmpty()) << "a step the model lacks";
            if (undo && !model.done.isEmpty())
                model.undo();
            else if (!undo && !model.undone.isEmpty())
                model.redo();
            return text;
        }
        }
    }

    // One road of those that reach across screens and tables (the assistant's picture renames and writes into
    // open screens, Duplicate, Save as template, Import, a tag's rename, Delete, Ctrl+D, any command of the
    // store's table of the designer's commands, Ctrl+S), made through the designer; its name. The model does not follow
    // these: the walk's oracle is the project's bytes.
    QString oneCrossingRoad(QRandomGenerator &random)
    {
        HmiManagerFrame *f = frame();
        const QStringList screens = f->screenIds();
        if (screens.isEmpty())
            return QString();
        const QString screen = screens.at(random.bounded(screens.size()));
        HmiScreenEditor *editor = f->openEditors().value(screen);
        const int n = ++made;
        const int road = random.bounded(13);
        switch (road) {
        case 12: {
            // The event's row of the screen set to "(none)": its first script of that event goes.
            if (!editor)
                return QString();
            const QVector<HmiScript> scripts = editor->currentDocument().scripts;
            const QString event = scripts.isEmpty() ? QStringLiteral("onOpen") : scripts.at(random.bounded(scripts.size())).event;
            editor->canvasView()->selectIds({});
            settle();
            auto *row = editor->propertyTree()->findChild<QComboBox *>(QStringLiteral("screen_scriptid_") + event);
            const int none = row ? row->findText(QStringLiteral("(none)")) : -1;
            if (none < 0)
                return QString();
            ModalAnswerer boxes;
            row->setCurrentIndex(none);
            settle();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            return QStringLiteral("%1's %2 row set to (none)").arg(screen, event);
        }
        case 10: {
            // Ctrl+S: the save writes the project as it stands and is no step of it.
            ModalAnswerer boxes;
            const int steps = f->store.undoCount();
            EXPECT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString();
            EXPECT_EQ(f->store.undoCount(), steps);
            return QStringLiteral("Ctrl+S");
        }
        case 8:
        case 9:
        case 11: {
            // A command of the store's own table, as its page or dialog calls it: the designer shows what it did.
            // Now and then the assistant's write of a screen's scripts, rows that may be alike.
            const HmiProjectCommand *scripts = hmiProjectCommandNamed(QStringLiteral("screen scripts"));
            EXPECT_NE(scripts, nullptr);
            const HmiProjectCommand &command = road == 11 && scripts ? *scripts : hmiDrawn(hmiProjectCommands(), random);
            const std::optional<HmiCommandUse> use = command.sample(f->store, random);
            if (!use)
                return QString();
            ModalAnswerer boxes;
            const QString refusal = use->run(f->store);
            settle();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            // A tag deleted or renamed without its uses leaves them naming it, as the user chose; so does a picture
            // the store's command removed while an Image showed it.
            leftNames += tagsLacking(f);
            for (const QString &line : picturesLacking(f))
                leftPictures.insert(line.section(QLatin1Char(' '), -1));
            return QStringLiteral("%1 (%2)%3").arg(use->what, command.name(),
                                                   refusal.isEmpty() ? QString() : QStringLiteral(": refused"));
        }
        case 0: {
            const QStringList pictures = f->store.assets().keys();
            if (pictures.isEmpty())
                return QString();
            const QString from = pictures.at(random.bounded(pictures.size()));
            const QString to = QStringLiteral("q%1").arg(n);
            const AiFrameRenameResult renamed = project->renameByPath(plc->name + QStringLiteral("/HMI/") + from, to);
            EXPECT_TRUE(renamed.ok) << renamed.message.toStdString();
            settle();
            return QStringLiteral("Assistant's rename of %1 to %2").arg(from, to);
        }
        case 1: {
            const QStringList pictures = f->store.assets().keys();
            if (!editor || pictures.isEmpty())
                return QString();
            const QString id = QStringLiteral("image_%1").arg(n);
            const QString src = pictures.at(random.bounded(pictures.size()));
            const QJsonObject write{{QStringLiteral("elements"), QJsonArray{picture(id, 10 * n, src).toJson()}}};
            AiFrameContext upsert;
            upsert.upsert = true;
            const AiFrameWriteResult result = editor->aiWriteContent(QString::fromUtf8(QJsonDocument(write).toJson()), upsert);
            // The assistant's write is refused whole while the screen binds a tag a road left its uses naming.
            EXPECT_TRUE(result.ok || (!leftNames.isEmpty() && result.message.contains(QStringLiteral("unknown variable"))))
                << result.message.toStdString();
            settle();
            return QStringLiteral("Assistant's Image %1 of %2 into %3%4")
                .arg(id, src, screen, result.ok ? QString() : QStringLiteral(": refused"));
        }
        case 2:
            treeMenu(f, screen, QStringLiteral("Duplicate"));
            return QStringLiteral("Duplicate %1 as %2").arg(screen, f->screenIds().last());
        case 3: {
            const QString id = QStringLiteral("Imp%1").arg(n);
            HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
            document.elements = {numeric(QStringLiteral("numeric_1"), 30, f->store.tags().first().id)};
            const QString file = temp.path() + QStringLiteral("/%1.json").arg(id);
            QFile out(file);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(QJsonDocument(document.toJson()).toJson());
            out.close();
            DialogSteps steps({chooseFile(file)});
            f->importScreenTriggered();
            settle();
            return QStringLiteral("Import ") + id;
        }
        case 4: {
            const QVector<HmiTag> &tags = f->store.tags();
            const QString tag = tags.at(random.bounded(tags.size())).id;
            const QString id = QStringLiteral("HMI_R%1").arg(n);
            DialogSteps dialogs({typeAndAccept("tagId", id)});
            dialogs.replies = QStringList{QStringLiteral("Yes")};
            EXPECT_TRUE(f->editTagById(tag));
            settle();
            return QStringLiteral("Rename tag %1 to %2").arg(tag, id);
        }
        case 5: {
            if (screens.size() < 2)
                return QString();
            DialogSteps steps({});
            steps.replies = QStringList{QStringLiteral("Yes")};
            treeMenu(f, screen, QStringLiteral("Delete"));
            return QStringLiteral("Delete ") + screen;
        }
        case 6: {
            if (!menuEntryEnabled(f, screen, QStringLiteral("Save as template")))
                return QString();
            treeMenu(f, screen, QStringLiteral("Save as template"));
            settle();
            return QStringLiteral("Save as template ") + screen;
        }
        default: {
            if (!editor || editor->currentDocument().elements.isEmpty())
                return QString();
            const QVector<HmiElement> elements = editor->currentDocument().elements;
            editor->canvasView()->selectIds({elements.at(random.bounded(elements.size())).id});
            QTest::keyClick(editor->canvasView(), Qt::Key_D, Qt::ControlModifier);
            settle();
            return QStringLiteral("Ctrl+D in ") + screen;
        }
        }
    }

    // Ctrl+S, then the project as it lies on disk opened again in a session of its own, as the walk goes on from
    // it: the open makes no step, and the project opened and saved untouched writes the disk's bytes again; the
    // start's bytes are then the disk's.
    void saveAndOpenAgain(const QStringList &trail)
    {
        {
            ModalAnswerer boxes;
            ASSERT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString() << '\n'
                                                << trail.join('\n').toStdString();
        }
        const std::map<QString, QByteArray> disk = folderFiles(folder);
        project = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ModalAnswerer boxes;
        ASSERT_TRUE(project->openProject(folder)) << trail.join('\n').toStdString();
        plc = project->findPlc(QStringLiteral("PLC_1"));
        HmiManagerFrame *f = frame();
        ASSERT_NE(f, nullptr);
        f->resize(1000, 700);
        f->show();
        settle();
        EXPECT_FALSE(f->store.canUndo()) << f->store.undoText().toStdString() << '\n' << trail.join('\n').toStdString();
        ASSERT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString();
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
        const std::map<QString, QByteArray> again = folderFiles(folder);
        QStringList apart;
        for (const auto &file : disk) {
            const auto written = again.find(file.first);
            if (written == again.end() || written->second != file.second)
                apart << file.first;
        }
        for (const auto &file : again) {
            if (!disk.count(file.first))
                apart << file.first;
        }
        EXPECT_EQ(apart.join(' ').toStdString(), std::string()) << "opened and saved untouched\n"
                                                              << trail.join('\n').toStdString();
        startBytes = hmiWrittenProject(f->store);
    }

    void expectSavedAndReopenedAs(const ModelState &expected, const QStringList &trail)
    {
        ModalAnswerer boxes;
        ASSERT_TRUE(project->saveProject()) << boxes.texts.join('\n').toStdString() << '\n'
                                            << trail.join('\n').toStdString();
        auto reopened = std::make_unique<ProjectMag>(static_cast<QWidget *>(nullptr));
        ASSERT_TRUE(reopened->openProject(folder));
        auto *again = qobject_cast<HmiManagerFrame *>(reopened->findPlc(QStringLiteral("PLC_1"))->hmiFrame());
        ASSERT_NE(again, nullptr);
        // A project saved without screens opens as the designer showed it, without a Home page.
        EXPECT_EQ(shownBy(again).text().toStdString(), expected.text().toStdString()) << trail.join('\n').toStdString();
        EXPECT_EQ(danglingReferences(again, leftNames).join('\n').toStdString(), std::string())
            << trail.join('\n').toStdString();
    }

    // Nothing names what the project lacks, and every editor shows the project's document of its screen.
    void expectWhole(const QStringList &trail)
    {
        HmiManagerFrame *f = frame();
        EXPECT_EQ(editorsApartFromProject(f).toStdString(), std::string()) << trail.join('\n').toStdString();
        EXPECT_EQ((danglingReferences(f, leftNames) + picturesLacking(f, leftPictures)).join('\n').toStdString(), std::string())
            << trail.join('\n').toStdString();
    }

    void runSequences(bool editorTurns)
    {
        const SeedRange seeds = seedRange();
        for (quint32 seed = seeds.first; seed < seeds.first + quint32(seeds.count); ++seed) {
            SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
            start(seed);
            QRandomGenerator random(seed);
            QStringList trail;
            ModalAnswerer later;
            // A seed's sequence ends at its first failure; the next seed runs whole.
            const auto failures = [] {
                return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            };
            const int failuresBefore = failures();
            for (int i = 0; i < 30 && failures() == failuresBefore; ++i) {
                const QString road = oneRoad(random, editorTurns ? 4 : 2);
                if (road.isEmpty())
                    continue;
                trail << road;
                HmiManagerFrame *f = frame();
                expectWhole(trail);
                EXPECT_EQ(shownBy(f).text().toStdString(), model.now.text().toStdString()) << trail.join('\n').toStdString();
                EXPECT_TRUE(later.texts.isEmpty()) << later.texts.join('\n').toStdString() << '\n' << trail.join('\n').toStdString();
                later.texts.clear();
                if (trail.size() % 10 == 0)
                    expectSavedAndReopenedAs(shownBy(f), trail);
            }
            if (failures() == failuresBefore)
                expectSavedAndReopenedAs(shownBy(frame()), trail);
            ++ran;
        }
        std::printf("history sequences run: %d (seeds %u to %u)\n", ran, seeds.first, seeds.first + seeds.count - 1);
    }

    // Undo pressed in the named open editors and the frame ("" for the frame), in turn, while the history has a
    // step: after each, Ctrl+S saves with nothing said, nothing names what the project lacks and every editor
    // shows the project's document. How many were pressed.
    int undoEverythingIn(const QStringList &where, const QStringList &trail)
    {
        HmiManagerFrame *f = frame();
        int pressed = 0;
        for (; pressed < 200 && f->store.canUndo(); ++pressed) {
            const QString place = where.at(pressed % where.size());
            HmiScreenEditor *editor = place.isEmpty() ? nullptr : f->openEditors().value(place);
            // An editor the undo closed gives its turn to the frame.
            QAction *undo = editor ? editorHistoryAction(editor, true) : f->history()->undoAction();
            const QString text = undo->text();
            undo->trigger();
            settle();
            ModalAnswerer boxes;
            EXPECT_TRUE(project->saveProject()) << text.toStdString() << '\n' << trail.join('\n').toStdString();
            EXPECT_EQ(boxes.texts, QStringList()) << text.toStdString();
            expectWhole(QStringList(trail) << text);
        }
        return pressed;
    }
    // A road of the assistant: the picture at `from` renamed to `to`.
    void assistantRenamesPicture(const QString &from, const QString &to)
    {
        const AiFrameRenameResult renamed = project->renameByPath(plc->name + QStringLiteral("/HMI/") + from, to);
        ASSERT_TRUE(renamed.ok) << renamed.message.toStdString();
        settle();
    }
    // The assistant's write of an Image of the picture into an open screen.
    void assistantWritesImage(const QString &screen, const QString &id, const QString &src)
    {
        const QJsonObject write{{QStringLiteral("elements"), QJsonArray{picture(id, 200, src).toJson()}}};
        AiFrameContext upsert;
        upsert.upsert = true;
        const AiFrameWriteResult result =
            frame()->openEditors().value(screen)->aiWriteContent(QString::fromUtf8(QJsonDocument(write).toJson()), upsert);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        settle();
    }
    void renameScreenInTheTree(const QString &from, const QString &to)
    {
        DialogSteps steps({answerInput(to)});
        treeMenu(frame(), from, QStringLiteral("Rename"));
        settle();
    }
    bool renameTag(const QString &from, const QString &to, bool uses)
    {
        DialogSteps dialogs({typeAndAccept("tagId", to)});
        dialogs.replies = QStringList{uses ? QStringLiteral("Yes") : QStringLiteral("No")};
        const bool renamed = frame()->editTagById(from);
        settle();
        return renamed;
    }
    void addAlarm(const QString &tag, const QString &message)
    {
        DialogSteps steps({fillAndAccept({{"alarmMessage", message}, {"alarmVariable", tag}})});
        EXPECT_TRUE(pressPageButton(frame()->alarmTable->parentWidget(), QStringLiteral("Add")));
        settle();
    }

    Model model;
    QSet<QString> leftNames;
    QSet<QString> leftPictures;
    QByteArray startBytes;
    QString folder;
    int made = 0;
    int ran = 0;
    int backAtStart = 0;
    int backAtEnd = 0;
};

// Walks of 9 to 13 roads through the designer's commands (the tree's, the tag dialog's, the pages', the
// assistant's, an import, an editor's keys), then every step undone by Undo pressed in the frame or in any
// open editor at random, then every step redone so: after each turn the project's written bytes are those it had
// after the same step was made (the start's once all are undone, the end's once all are redone), nothing names
// what the project lacks and every editor shows the project's document; Ctrl+S then saves and reopens as shown.
// Each walk starts from the project as it lies on disk, and now and then Ctrl+S and the open of the project again
// from disk come between its steps: each open makes no step and, saved untouched, writes the disk's bytes again,
// and the start whose bytes every step undone gives back is the last open's.
TEST_F(HmiHistorySequencesTest, EveryStepUndoneAndRedoneAnywhereGivesBackTheBytesOfEachStep)
{
    const SeedRange seeds = seedRange({227, 10});
    for (quint32 seed = seeds.first; seed < seeds.first + quint32(seeds.count); ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        start(seed, true);
        HmiScreenEditor *main = frame()->openEditors().value(QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
        main->editDocument(QStringLiteral("Add"), [](HmiDocument &document) {
            document.elements.append(picture(QStringLiteral("image_0"), 300, QStringLiteral("resources/a.png")));
        });
        settle();
        model.kept = false;
        QRandomGenerator random(seed);
        QStringList trail;
        // The walk starts from the project as it lies on disk.
        saveAndOpenAgain(trail);
        ASSERT_FALSE(HasFatalFailure());
        HmiManagerFrame *f = frame();
        ModalAnswerer later;
        // The project's bytes after each step, by the number of steps behind it.
        QHash<int, QByteArray> bytesAt{{0, startBytes}};
        const int length = 9 + random.bounded(5);
        while (trail.size() < length) {
            if (random.bounded(6) == 0) {
                trail << QStringLiteral("Ctrl+S, the project opened again from disk");
                saveAndOpenAgain(trail);
                ASSERT_FALSE(HasFatalFailure());
                f = frame();
                bytesAt = {{0, startBytes}};
                continue;
            }
            const QString road = random.bounded(2) ? oneCrossingRoad(random) : oneRoad(random, 0);
            if (road.isEmpty())
                continue;
            trail << road;
            bytesAt.insert(f->store.undoCount(), hmiWrittenProject(f->store));
            expectWhole(trail);
        }
        ASSERT_FALSE(f->store.canRedo());
        const int steps = f->store.undoCount();
        const QByteArray endBytes = hmiWrittenProject(f->store);
        const auto turnEvery = [&](bool undo) {
            for (int press = 0; press < 1000 && (undo ? f->store.canUndo() : f->store.canRedo()); ++press) {
                const QString pressed = pressTurn(random, undo);
                if (pressed.isEmpty())
                    continue;
                trail << pressed;
                expectWhole(trail);
                const int at = f->store.undoCount();
                if (bytesAt.contains(at)) {
                    ASSERT_TRUE(hmiWrittenProject(f->store) == bytesAt.value(at))
                        << "not the bytes of step " << at << "\n" << trail.join('\n').toStdString();
                }
            }
        };
        trail << QStringLiteral("-- every step undone");
        turnEvery(true);
        ASSERT_EQ(f->store.undoCount(), 0) << trail.join('\n').toStdString();
        backAtStart += hmiWrittenProject(f->store) == startBytes ? 1 : 0;
        ASSERT_TRUE(hmiWrittenProject(f->store) == startBytes) << trail.join('\n').toStdString();
        trail << QStringLiteral("-- every step redone");
        turnEvery(false);
        ASSERT_EQ(f->store.undoCount(), steps) << trail.join('\n').toStdString();
        backAtEnd += hmiWrittenProject(f->store) == endBytes ? 1 : 0;
        ASSERT_TRUE(hmiWrittenProject(f->store) == endBytes) << trail.join('\n').toStdString();
        EXPECT_TRUE(later.texts.isEmpty()) << later.texts.join('\n').toStdString() << '\n' << trail.join('\n').toStdString();
        expectSavedAndReopenedAs(shownBy(f), trail);
        ++ran;
    }
    std::printf("walks run: %d (seeds %u to %u); every step undone gave the start's bytes in %d, every step redone then "
                "the end's in %d\n",
                ran, seeds.first, seeds.first + seeds.count - 1, backAtStart, backAtEnd);
}

TEST_F(HmiHistorySequencesTest, TheProjectsRoadsWithTheFramesUndoAndRedoHoldAsTheModel)
{
    runSequences(false);
}

// With the editors' Undo and Redo among them, which take the same history's last step.
TEST_F(HmiHistorySequencesTest, TheProjectsRoadsWithAnyEditorsUndoAndRedoHoldAsTheModel)
{
    runSequences(true);
}

// A screen renamed in the tree (Main to R1), the assistant's rename of a picture R1 shows (a.png to q5.png), its
// Image written into Other, the picture renamed again, an element deleted in Other, Other renamed R22: every step
// then undone in the open editors and the frame in turn. After each undo Ctrl+S saves and no Image names a picture
// the project lacks; at the end the project's bytes are the start's.
TEST_F(HmiHistorySequencesTest, UndoAcrossScreenAndPictureRenamesNeverShutsTheSaveOut)
{
    start(1, true);
    HmiManagerFrame *f = frame();
    HmiScreenEditor *main = f->openEditors().value(QStringLiteral("Main"));
    ASSERT_NE(main, nullptr);
    main->editDocument(QStringLiteral("Add"), [](HmiDocument &document) {
        document.elements.append(picture(QStringLiteral("image_0"), 300, QStringLiteral("resources/a.png")));
    });
    QStringList trail;
    renameScreenInTheTree(QStringLiteral("Main"), QStringLiteral("R1"));
    ASSERT_EQ(f->openEditors().value(QStringLiteral("R1")), main);
    assistantRenamesPicture(QStringLiteral("resources/a.png"), QStringLiteral("q5"));
    ASSERT_TRUE(f->store.assets().contains(QStringLiteral("resources/q5.png")));
    EXPECT_EQ(main->currentDocument().elementById(QStringLiteral("image_0"))->propString(QStringLiteral("src")),
              QStringLiteral("resources/q5.png"));
    assistantWritesImage(QStringLiteral("Other"), QStringLiteral("image_1"), QStringLiteral("resources/q5.png"));
    assistantRenamesPicture(QStringLiteral("resources/q5.png"), QStringLiteral("q6"));
    HmiScreenEditor *other = f->openEditors().value(QStringLiteral("Other"));
    other->canvasView()->selectIds({QStringLiteral("label_1")});
    QTest::keyClick(other->canvasView(), Qt::Key_Delete);
    settle();
    renameScreenInTheTree(QStringLiteral("Other"), QStringLiteral("R22"));
    ASSERT_EQ(f->screenIds(), (QStringList{QStringLiteral("R1"), QStringLiteral("R22")}));
    EXPECT_EQ(picturesLacking(f), QStringList());
    trail << QStringLiteral("the issue's road");
    EXPECT_GT(undoEverythingIn({QStringLiteral("R22"), QStringLiteral("R1"), QString(), QStringLiteral("Other"),
                                QStringLiteral("Main")},
                               trail),
              6);
    EXPECT_TRUE(hmiWrittenProject(f->store) == startBytes);
}

// Two alarms added, a tag renamed with its uses, a third alarm added on it, a screen renamed: everything undone
// from the editors and the frame in turn leaves no alarm (the third gone with the rest) and the start's bytes.
TEST_F(HmiHistorySequencesTest, AlarmsTagRenameAndScreenRenameUndoneLeaveNoAlarm)
{
    start(2);
    HmiManagerFrame *f = frame();
    addAlarm(QStringLiteral("HMI_T1"), QStringLiteral("first"));
    addAlarm(QStringLiteral("HMI_T2"), QStringLiteral("second"));
    ASSERT_TRUE(renameTag(QStringLiteral("HMI_T1"), QStringLiteral("HMI_R1"), true));
    addAlarm(QStringLiteral("HMI_R1"), QStringLiteral("third"));
    ASSERT_EQ(f->store.alarms().size(), 3);
    renameScreenInTheTree(QStringLiteral("Other"), QStringLiteral("R9"));
    undoEverythingIn({QStringLiteral("Main"), QString(), QStringLiteral("R9"), QStringLiteral("Other")}, {});
    EXPECT_TRUE(f->store.alarms().isEmpty());
    EXPECT_TRUE(hmiWrittenProject(f->store) == startBytes);
}

// Save as template, a screen's rename, two screens created by the assistant, a Duplicate and the assistant's
// picture rename: everything undone and then redone, no Image names a picture the project lacks after any turn,
// and the bytes are the start's and then the end's.
TEST_F(HmiHistorySequencesTest, TemplatesCreatesAndAPictureRenameUndoneAndRedoneLeaveNoImageOnAMissingPicture)
{
    start(3, true);
    HmiManagerFrame *f = frame();
    f->openEditors().value(QStringLiteral("Main"))->editDocument(QStringLiteral("Add"), [](HmiDocument &document) {
        document.elements.append(picture(QStringLiteral("image_0"), 300, QStringLiteral("resources/a.png")));
    });
    treeMenu(f, QStringLiteral("Main"), QStringLiteral("Save as template"));
    settle();
    renameScreenInTheTree(QStringLiteral("Other"), QStringLiteral("R4"));
    for (const QString &id : {QStringLiteral("A1"), QStringLiteral("A2")}) {
        AiCreateRequest request;
        request.path = plc->name + QStringLiteral("/HMI/screens/") + id;
        request.content = QString::fromUtf8(QJsonDocument(QJsonObject{
            {QStringLiteral("elements"), QJsonArray{picture(QStringLiteral("image_1"), 20, QStringLiteral("resources/a.png")).toJson()}}})
                                                 .toJson());
        const AiCreateResult created = project->createByPath(request);
        ASSERT_TRUE(created.ok) << created.message.toStdString();
        settle();
    }
    treeMenu(f, QStringLiteral("A1"), QStringLiteral("Duplicate"));
    settle();
    assistantRenamesPicture(QStringLiteral("resources/a.png"), QStringLiteral("q7"));
    const QByteArray endBytes = hmiWrittenProject(f->store);
    const int steps = f->store.undoCount();
    QRandomGenerator random(3);
    for (const bool undo : {true, false}) {
        while (undo ? f->store.canUndo() : f->store.canRedo()) {
            const QString pressed = pressTurn(random, undo);
            if (!pressed.isEmpty())
                expectWhole({pressed});
        }
        EXPECT_EQ(f->store.undoCount(), undo ? 0 : steps);
        EXPECT_TRUE(hmiWrittenProject(f->store) == (undo ? startBytes : endBytes)) << (undo ? "undone" : "redone");
    }
    EXPECT_EQ(picturesLacking(f), QStringList());
}

// Other renamed R6, R6 deleted, a screen file of Main imported (taken under a free id) and renamed: Undo in two
// editors and the frame's Undo twice take the four steps back in their order, and Other is back under its id.
TEST_F(HmiHistorySequencesTest, ARenamedDeletedScreenComesBackUnderItsOwnIdAfterAnImportsUndo)
{
    start(4);
    HmiManagerFrame *f = frame();
    const QByteArray before = hmiWrittenProject(f->store);
    renameScreenInTheTree(QStringLiteral("Other"), QStringLiteral("R6"));
    {
        DialogSteps steps({});
        steps.replies = QStringList{QStringLiteral("Yes")};
        treeMenu(f, QStringLiteral("R6"), QStringLiteral("Delete"));
        settle();
    }
    const QString file = temp.path() + QStringLiteral("/Main.json");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(f->store.documents().value(QStringLiteral("Main")).toJson()).toJson());
    out.close();
    {
        DialogSteps steps({chooseFile(file)});
        f->importScreenTriggered();
        settle();
    }
    ASSERT_EQ(f->screenIds().size(), 2);
    const QString imported = f->screenIds().last();
    renameScreenInTheTree(imported, QStringLiteral("R7"));
    ASSERT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("R7")}));
    editorHistoryAction(f->openEditors().value(QStringLiteral("R7")), true)->trigger();
    editorHistoryAction(f->openEditors().value(QStringLiteral("Main")), true)->trigger();
    EXPECT_EQ(f->screenIds(), QStringList{QStringLiteral("Main")});
    f->history()->undoAction()->trigger();
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("R6")}));
    f->history()->undoAction()->trigger();
    settle();
    EXPECT_EQ(f->screenIds(), (QStringList{QStringLiteral("Main"), QStringLiteral("Other")}));
    ASSERT_NE(f->openEditors().value(QStringLiteral("Other")), nullptr);
    EXPECT_TRUE(hmiWrittenProject(f->store) == before);
    expectWhole({});
}

// A tag renamed with its uses (Yes), then again without them (No), then one Ctrl+Z in an editor: the second rename
// alone goes, and the trend pen and the recipe value name the tag as the project holds it.
TEST_F(HmiHistorySequencesTest, OneUndoAfterARenameWithAndOneWithoutItsUsesLeavesPenAndRecipeOnTheTag)
{
    start(5);
    HmiManagerFrame *f = frame();
    HmiTrendDef trend;
    trend.id = QStringLiteral("levels");
    trend.pens = {{QStringLiteral("HMI_T1"), QStringLiteral("#ff0000")}};
    HmiRecipe recipe;
    recipe.id = QStringLiteral("fill");
    recipe.params = {{QStringLiteral("HMI_T1"), QStringLiteral("40")}};
    ASSERT_TRUE(f->writeProject({QStringLiteral("Tables"), [&](HmiProjectEdit &edit) {
        edit.trends() = {trend};
        edit.recipes() = {recipe};
    }}));
    ASSERT_TRUE(renameTag(QStringLiteral("HMI_T1"), QStringLiteral("HMI_A"), true));
    ASSERT_TRUE(renameTag(QStringLiteral("HMI_A"), QStringLiteral("HMI_B"), false));
    EXPECT_EQ(f->store.trends().first().pens.first().var, QStringLiteral("HMI_A")) << "No renames the tag alone";
    HmiScreenEditor *other = f->openEditors().value(QStringLiteral("Other"));
    other->canvasView()->setFocus();
    editorHistoryAction(other, true)->trigger();
    settle();
    ASSERT_EQ(hmiIndexOfId(f->store.tags(), QStringLiteral("HMI_A")) >= 0, true);
    EXPECT_EQ(f->store.trends().first().pens.first().var, QStringLiteral("HMI_A"));
    EXPECT_EQ(f->store.recipes().first().params.first().var, QStringLiteral("HMI_A"));
    EXPECT_EQ(elementsBoundTo(other->currentDocument(), QStringLiteral("HMI_A")), 1);
    expectWhole({});
}
