// Random sequences of the designer's roads (the tree's Move, New, Duplicate, Rename and Delete, the tag
// dialog with its question, the alarm page, the assistant's tags write, an editor's keys) with the frame's
// Undo and Redo anywhere, each checked after it against a model of the project written apart from the
// designer: the screens, their elements, the tags and the alarms as the model holds them, every reference
// naming something the project holds, and the project saved with Ctrl+S and reopened as the model holds it.
// QUORVANTIS_HISTORY_SEEDS=<first>:<count> runs other seeds.
#include "HmiDesignerFixture.h"
#include <tavrel/tests/HmiProjectStoreTestAccess.h>
#include <tavrel/tests/HmiWrittenProject.h>

#include <hmidesigner/HmiAiTable.h>
#include <hmidesigner/HmiManagerFrame.h>
#include <hmidesigner/HmiProjectHistory.h>
#include <hmidesigner/HmiScreenEditor.h>

#include <frames/tests/ModalAnswerer.h>
#include <project/PLC_Project.h>
#include <tavrel/editor/HmiCanvasView.h>

#include <QAction>
#include <QFile>
#include <QPointer>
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
#include <QUndoStack>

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

// One history of whole states: a project step pushes, the frame's Undo and Redo move between them. An
// editor's edit is no step of it: it holds in every state that holds its screen.
struct Model
{
    ModelState now;
    QVector<ModelState> done;
    QVector<ModelState> undone;
    int nextUid = 1;

    void step(const std::function<void(ModelState &)> &change)
    {
        done.append(now);
        undone.clear();
        change(now);
    }
    void undo()
    {
        undone.append(now);
        now = done.takeLast();
    }
    void redo()
    {
        done.append(now);
        now = undone.takeLast();
    }
    void everywhere(int uid, const std::function<void(ModelScreen &)> &edit)
    {
        const auto patch = [&](ModelState &state) {
            for (ModelScreen &screen : state.screens) {
                if (screen.uid == uid)
                    edit(screen);
            }
        };
        patch(now);
        for (ModelState &state : done)
            patch(state);
        for (ModelState &state : undone)
            patch(state);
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

// What names something the project does not hold, one line each; empty when nothing does.
QStringList danglingReferences(HmiManagerFrame *frame)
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
                if (!tags.contains(binding.var))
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
        if (!alarm.var.isEmpty() && !tags.contains(alarm.var))
            found << QStringLiteral("alarm %1 watches %2").arg(alarm.id, alarm.var);
    }
    const QString startup = frame->store.index().startupScreenId;
    if (!startup.isEmpty() && !listed.contains(startup))
        found << QStringLiteral("startup screen %1").arg(startup);
    return found;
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

HmiElement picture(const QString &id, int x, const QString &src)
{
    HmiElement element = testElement(id, QStringLiteral("Image"), x, 160, 40, 40);
    element.props.insert(QStringLiteral("src"), src);
    return element;
}

// The Images that show a picture the project does not hold, one line each.
QStringList picturesLacking(HmiManagerFrame *frame)
{
    QStringList found;
    for (const QString &id : frame->screenIds()) {
        const HmiScreenEditor *editor = frame->openEditors().value(id);
        const HmiDocument document = editor ? editor->currentDocument() : frame->store.documents().value(id);
        for (const HmiElement &element : document.elements) {
            const QString src = element.propString(QStringLiteral("src"));
            if (!src.isEmpty() && !frame->store.assets().contains(src))
                found << QStringLiteral("%1/%2 shows %3").arg(id, element.id, src);
        }
    }
    return found;
}

// The histories a step went to: the project's, the open editors'.
struct WentTo
{
    bool project = false;
    QVector<QPointer<HmiScreenEditor>> editors;
};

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
        const auto make = [&](const QString &id, const QVector<HmiElement> &elements) {
            HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
            document.elements = elements;
            ASSERT_NE(f->createScreenEditor(id, document, true), nullptr);
        };
        make(QStringLiteral("Main"), {label(QStringLiteral("label_1"), 10), numeric(QStringLiteral("numeric_1"), 60, first.id),
                                      numeric(QStringLiteral("numeric_2"), 110, second.id)});
        make(QStringLiteral("Other"), {label(QStringLiteral("label_1"), 20), numeric(QStringLiteral("numeric_1"), 70, first.id)});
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

    // The model follows while it knows every history the sequence went through.
    void modelStep(const std::function<void(ModelState &)> &change)
    {
        if (modelKept)
            model.step(change);
    }
    void modelEverywhere(int uid, const std::function<void(ModelScreen &)> &edit)
    {
        if (modelKept)
            model.everywhere(uid, edit);
    }

    int uidOf(const QString &id) const
    {
        const int at = model.now.at(id);
        return at < 0 ? 0 : model.now.screens.at(at).uid;
    }

    // One road chosen at random, made through the designer and in the model; its name.
    QString oneRoad(QRandomGenerator &random, bool editorHistories)
    {
        HmiManagerFrame *f = frame();
        const QStringList screens = f->screenIds();
        const QString screen = screens.isEmpty() ? QString() : screens.at(random.bounded(screens.size()));
        QStringList tags;
        for (const HmiTag &held : f->store.tags())
            tags << held.id;
        const QString tag = tags.at(random.bounded(tags.size()));
        const int road = random.bounded(editorHistories ? 17 : 15);
        const int n = ++made;
        switch (road) {
        case 0:
        case 1: {
            const bool earlier = road == 0;
            const QString text = earlier ? QStringLiteral("Move earlier") : QStringLiteral("Move later");
            if (screen.isEmpty() || !menuEntryEnabled(f, screen, text))
                return QString();
            treeMenu(f, screen, text);
            modelStep([&](ModelState &state) {
                const int at = state.at(screen);
                state.screens.move(at, earlier ? at - 1 : at + 1);
            });
            return text + QLatin1Char(' ') + screen;
        }
        case 2: {
            newScreenFromThePage(f);
            const QString id = f->screenIds().isEmpty() ? QString() : f->screenIds().last();
            modelStep([&](ModelState &state) { state.screens.append({model.nextUid++, id, {}}); });
            return QStringLiteral("New ") + id;
        }
        case 3: {
            if (screen.isEmpty())
                return QString();
            treeMenu(f, screen, QStringLiteral("Duplicate"));
            const QString id = f->screenIds().last();
            modelStep([&](ModelState &state) {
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
            modelStep([&](ModelState &state) { state.screens.removeAt(state.at(screen)); });
            return QStringLiteral("Delete ") + screen;
        }
        case 5: {
            if (screen.isEmpty())
                return QString();
            const QString id = QStringLiteral("R%1").arg(n);
            DialogSteps steps({answerInput(id)});
            treeMenu(f, screen, QStringLiteral("Rename"));
            modelStep([&](ModelState &state) { state.screens[state.at(screen)].id = id; });
            return QStringLiteral("Rename %1 to %2").arg(screen, id);
        }
        case 6: {
            const QString id = QStringLiteral("HMI_R%1").arg(n);
            DialogSteps dialogs({typeAndAccept("tagId", id)});
            dialogs.replies = QStringList{QStringLiteral("Yes")};
            EXPECT_TRUE(f->editTagById(tag));
            settle();
            modelStep([&](ModelState &state) {
                state.tags.insert(id, state.tags.take(tag));
                for (QString &var : state.alarmVars)
                    var = var == tag ? id : var;
            });
            return QStringLiteral("Rename tag %1 to %2").arg(tag, id);
        }
        case 7: {
            const QString unit = QStringLiteral("u%1").arg(n);
            DialogSteps dialogs({typeAndAccept("tagUnit", unit)});
            EXPECT_TRUE(f->editTagById(tag));
            settle();
            modelStep([&](ModelState &state) { state.tags[tag] = unit; });
            return QStringLiteral("Unit of %1").arg(tag);
        }
        case 8: {
            DialogSteps steps({fillAndAccept({{"alarmMessage", QStringLiteral("m%1").arg(n)}, {"alarmVariable", tag}})});
            EXPECT_TRUE(pressPageButton(f->alarmTable->parentWidget(), QStringLiteral("Add")));
            settle();
            modelStep([&](ModelState &state) { state.alarmVars << tag; });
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
            modelStep([&](ModelState &state) { state.tags.insert(id, QString()); });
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
            const int uid = uidOf(screen);
            if (road == 10) {
                QTest::keyClick(editor->canvasView(), Qt::Key_Right);
                settle();
                modelEverywhere(uid, [&](ModelScreen &s) {
                    for (auto &e : s.elements)
                        e.second += e.first == element ? 1 : 0;
                });
                return QStringLiteral("Right on %1/%2").arg(screen, element);
            }
            if (road == 11) {
                QTest::keyClick(editor->canvasView(), Qt::Key_Delete);
                settle();
                modelEverywhere(uid, [&](ModelScreen &s) {
                    for (int i = s.elements.size() - 1; i >= 0; --i) {
                        if (s.elements.at(i).first == element)
                            s.elements.removeAt(i);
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
            for (int at = 0; at < after.size(); ++at) {
                if (before.contains(after.at(at).id))
                    continue;
                const QPair<QString, int> added{after.at(at).id, after.at(at).x};
                modelEverywhere(uid, [&](ModelScreen &s) { s.elements.insert(qMin(at, s.elements.size()), added); });
            }
            return QStringLiteral("Ctrl+D on %1/%2").arg(screen, element);
        }
        case 13:
        case 14: {
            QAction *action = road == 13 ? f->history()->undoAction() : f->history()->redoAction();
            if (!action->isEnabled())
                return QString();
            const QString text = action->text();
            ModalAnswerer boxes;
            action->trigger();
            settle();
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('\n').toStdString();
            if (modelKept) {
                EXPECT_FALSE(road == 13 ? model.done.isEmpty() : model.undone.isEmpty()) << "a step the model lacks";
                if (road == 13 && !model.done.isEmpty())
                    model.undo();
                else if (road == 14 && !model.undone.isEmpty())
                    model.redo();
            }
            return text;
        }
        default: {
            // An editor's own Undo or Redo: no step of the model's history, checked by the references alone.
            HmiScreenEditor *editor = f->openEditors().value(screen);
            if (!editor)
                return QString();
            QUndoStack *history = editor->undoStack();
            if (road == 15 ? !history->canUndo() : !history->canRedo())
                return QString();
            const QString text = (road == 15 ? QStringLiteral("Undo ") : QStringLiteral("Redo ")) + screen;
            ModalAnswerer boxes;
            road == 15 ? history->undo() : history->redo();
            settle();
            modelKept = false;
            return text;
        }
        }
    }

    // One road of those that reach across histories (the assistant's picture renames and writes into open screens,
    // Duplicate, Import, a tag's rename, Delete, Ctrl+D), made through the designer; its name and the history it
    // went to: the project's (null) and the open editors' that hold it as their last step.
    QString oneCrossingRoad(QRandomGenerator &random, WentTo *histories)
    {
        HmiManagerFrame *f = frame();
        const QStringList screens = f->screenIds();
        const QString screen = screens.at(random.bounded(screens.size()));
        HmiScreenEditor *editor = f->openEditors().value(screen);
        const int n = ++made;
        *histories = {true, {}};
        // A rename is a step of every open screen it reached too.
        const auto reached = [&](const QString &label) {
            for (HmiScreenEditor *open : f->openEditors()) {
                if (open && open->undoStack()->undoText() == label)
                    histories->editors.append(open);
            }
        };
        switch (random.bounded(7)) {
        case 0: {
            const QStringList pictures = f->store.assets().keys();
            if (pictures.isEmpty())
                return QString();
            const QString from = pictures.at(random.bounded(pictures.size()));
            const QString to = QStringLiteral("q%1").arg(n);
            const AiFrameRenameResult renamed = project->renameByPath(plc->name + QStringLiteral("/HMI/") + from, to);
            EXPECT_TRUE(renamed.ok) << renamed.message.toStdString();
            settle();
            reached(QStringLiteral("Rename picture"));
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
            EXPECT_TRUE(result.ok) << result.message.toStdString();
            settle();
            return QStringLiteral("Assistant's Image %1 of %2 into %3").arg(id, src, screen);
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
            reached(QStringLiteral("Rename tag"));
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
        default: {
            if (!editor || editor->currentDocument().elements.isEmpty())
                return QString();
            const QVector<HmiElement> elements = editor->currentDocument().elements;
            editor->canvasView()->selectIds({elements.at(random.bounded(elements.size())).id});
            QTest::keyClick(editor->canvasView(), Qt::Key_D, Qt::ControlModifier);
            settle();
            *histories = {false, {editor}};
            return QStringLiteral("Ctrl+D in ") + screen;
        }
        }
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
        // An HMI of no screens opens with an empty Home page, as the designer makes one for it.
        ModelState reopenedAs = expected;
        if (reopenedAs.screens.isEmpty())
            reopenedAs.screens.append({0, QStringLiteral("Home"), {}});
        EXPECT_EQ(shownBy(again).text().toStdString(), reopenedAs.text().toStdString()) << trail.join('\n').toStdString();
        EXPECT_EQ(danglingReferences(again).join('\n').toStdString(), std::string()) << trail.join('\n').toStdString();
    }

    void runSequences(bool editorHistories)
    {
        const SeedRange seeds = seedRange();
        for (quint32 seed = seeds.first; seed < seeds.first + quint32(seeds.count); ++seed) {
            SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
            start(seed);
            QRandomGenerator random(seed);
            QStringList trail;
            modelKept = true;
            ModalAnswerer later;
            // A seed's sequence ends at its first failure; the next seed runs whole.
            const auto failures = [] {
                return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
            };
            const int failuresBefore = failures();
            for (int i = 0; i < 30 && failures() == failuresBefore; ++i) {
                const QString road = oneRoad(random, editorHistories);
                if (road.isEmpty())
                    continue;
                trail << road;
                HmiManagerFrame *f = frame();
                EXPECT_EQ(f->flushOpenEditors().toStdString(), std::string()) << trail.join('\n').toStdString();
                EXPECT_EQ(danglingReferences(f).join('\n').toStdString(), std::string()) << trail.join('\n').toStdString();
                if (modelKept) {
                    EXPECT_EQ(shownBy(f).text().toStdString(), model.now.text().toStdString()) << trail.join('\n').toStdString();
                }
                // A box shown later, outside its road (a refused turn says why once its history has ended).
                if (!later.texts.isEmpty())
                    trail << QStringLiteral("  told: ") + later.texts.join(QStringLiteral(" / "));
                EXPECT_TRUE(editorHistories || later.texts.isEmpty()) << trail.join('\n').toStdString();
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

    // Takes the last step of any history (the project's first, else an open editor's) while one has a step to
    // take; how many it took.
    int takeEveryStep(bool undo, QStringList *trail)
    {
        HmiManagerFrame *f = frame();
        int taken = 0;
        for (; taken < 400; ++taken) {
            QAction *action = undo ? f->history()->undoAction() : f->history()->redoAction();
            QString where = QStringLiteral("the frame");
            if (!action->isEnabled()) {
                action = nullptr;
                for (HmiScreenEditor *open : f->openEditors()) {
                    if (open && (undo ? open->undoStack()->canUndo() : open->undoStack()->canRedo())) {
                        action = editorHistoryAction(open, undo);
                        where = open->currentDocument().screenId;
                    }
                }
            }
            if (!action)
                break;
            *trail << QStringLiteral("%1 in %2").arg(action->text(), where);
            ModalAnswerer boxes;
            action->trigger();
            settle();
        }
        return taken;
    }

    Model model;
    QByteArray startBytes;
    QString folder;
    int made = 0;
    int ran = 0;
    int backAtStart = 0;
    int backAtEnd = 0;
    bool modelKept = true;
};

// Walks of 9 to 13 roads that reach across histories, then each step undone by the history it went to, the
// last first: the designer lives through every one, and after each undo every reference (a tag, a screen, a
// picture) names what the project holds and Ctrl+S saves.
TEST_F(HmiHistorySequencesTest, CrossingRoadsUndoneByTheirOwnHistoriesLeaveTheProjectWhole)
{
    // Seed 232 walks a road that once pushed a rename's step out of a history the rename still turned, and one
    // whose editor's older step brought back a picture's name renamed since.
    const SeedRange seeds = seedRange({227, 10});
    for (quint32 seed = seeds.first; seed < seeds.first + quint32(seeds.count); ++seed) {
        SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
        start(seed, true);
        HmiManagerFrame *f = frame();
        HmiScreenEditor *main = f->openEditors().value(QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
        main->editDocument(QStringLiteral("Add"), [](HmiDocument &document) {
            document.elements.append(picture(QStringLiteral("image_0"), 300, QStringLiteral("resources/a.png")));
        });
        settle();
        QRandomGenerator random(seed);
        QStringList trail;
        QVector<WentTo> histories;
        ModalAnswerer later;
        const int length = 9 + random.bounded(5);
        while (trail.size() < length) {
            WentTo went;
            const QString road = oneCrossingRoad(random, &went);
            if (road.isEmpty())
                continue;
            trail << road;
            histories << went;
        }
        const auto expectWhole = [&] {
            EXPECT_EQ(f->flushOpenEditors().toStdString(), std::string()) << trail.join('\n').toStdString();
            EXPECT_EQ((danglingReferences(f) + picturesLacking(f)).join('\n').toStdString(), std::string())
                << trail.join('\n').toStdString();
        };
        expectWhole();
        const QByteArray endBytes = hmiWrittenProject(f->store);
        for (int at = histories.size() - 1; at >= 0; --at) {
            // The step's histories still there, the project's as null.
            QVector<QPointer<HmiScreenEditor>> went;
            if (histories.at(at).project)
                went << nullptr;
            for (const QPointer<HmiScreenEditor> &history : histories.at(at).editors) {
                if (history)
                    went << history;
            }
            if (went.isEmpty())
                continue;
            const QPointer<HmiScreenEditor> history = went.at(random.bounded(went.size()));
            QAction *undo = history ? editorHistoryAction(history, true) : f->history()->undoAction();
            trail << QStringLiteral("undo of %1 in %2").arg(trail.at(at), history ? history->currentDocument().screenId
                                                                                   : QStringLiteral("the frame"));
            if (undo && undo->isEnabled())
                undo->trigger();
            settle();
            if (!later.texts.isEmpty())
                trail << QStringLiteral("  told: ") + later.texts.join(QStringLiteral(" / "));
            later.texts.clear();
            expectWhole();
        }
        // Then Undo in the open editors, one at random each time, while any has a step to undo.
        for (int press = 0; press < 60; ++press) {
            QVector<HmiScreenEditor *> undoable;
            for (HmiScreenEditor *open : f->openEditors()) {
                if (open && open->undoStack()->canUndo())
                    undoable << open;
            }
            if (undoable.isEmpty())
                break;
            HmiScreenEditor *editor = undoable.at(random.bounded(undoable.size()));
            trail << QStringLiteral("Undo %1 in %2").arg(editor->undoStack()->undoText(), editor->currentDocument().screenId);
            editorHistoryAction(editor, true)->trigger();
            settle();
            later.texts.clear();
            expectWhole();
        }
        // Every step of every history undone, then redone: where the designer comes back to, counted.
        trail << QStringLiteral("-- every step undone");
        takeEveryStep(true, &trail);
        f->flushOpenEditors();
        backAtStart += hmiWrittenProject(f->store) == startBytes ? 1 : 0;
        trail << QStringLiteral("-- every step redone");
        takeEveryStep(false, &trail);
        f->flushOpenEditors();
        backAtEnd += hmiWrittenProject(f->store) == endBytes ? 1 : 0;
        expectWhole();
        expectSavedAndReopenedAs(shownBy(f), trail);
        ++ran;
    }
    std::printf("crossing walks run: %d (seeds %u to %u); every step undone gave the start's bytes in %d, every step "
                "redone then the end's in %d\n",
                ran, seeds.first, seeds.first + seeds.count - 1, backAtStart, backAtEnd);
}

TEST_F(HmiHistorySequencesTest, TheProjectsRoadsWithUndoAndRedoAnywhereHoldAsTheModel)
{
    runSequences(false);
}

// With the editors' own Undo and Redo among them, which the model does not follow: every reference still
// names what the project holds, and Ctrl+S saves what the designer shows.
TEST_F(HmiHistorySequencesTest, TheEditorsHistoriesAmongThemLeaveEveryReferenceWholeAndTheSaveAsShown)
{
    runSequences(true);
}
