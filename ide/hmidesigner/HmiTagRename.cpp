#include "HmiTagRename.h"

#include "HmiManagerFrame.h"
#include "HmiScreenEditor.h"
#include "HmiSnapshotCommand.h"

#include <foundation/undo/UndoStepSkip.h>

#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QTimer>
#include <QUndoCommand>
#include <QUndoStack>

#include <algorithm>

namespace {

// Every variable the screen's elements name, where they name it: what a rename reads and writes.
QStringList variablePlaces(const HmiDocument &document)
{
    QStringList places;
    for (const HmiElement &e : document.elements) {
        for (const HmiBinding &binding : e.bindings)
            places << e.id + QLatin1Char(' ') + binding.prop + QLatin1Char('=') + binding.var + QLatin1Char('|')
                          + binding.quality;
        for (const HmiAction &action : e.actions)
            places << e.id + QLatin1Char(' ') + action.cmd + QLatin1Char('=') + action.var;
    }
    return places;
}

QString renameText()
{
    return QCoreApplication::translate("HmiManagerFrame", "Rename tag");
}

} // namespace

// One open screen's part of a rename, in that screen's history.
class HmiTagRenameStep : public QUndoCommand
{
public:
    HmiTagRenameStep(std::shared_ptr<HmiTagRename> rename, HmiScreenEditor *editor,
                     std::unique_ptr<HmiSnapshotCommand> screen)
        : QUndoCommand(screen->text()), m_rename(std::move(rename)), m_editor(editor), m_screen(std::move(screen)),
          m_leftAs(variablePlaces(editor->currentDocument()))
    {
        m_rename->steps.push_back(this);
    }
    // A step whose history lets it go (an edit of the screen while the rename was undone) hands its
    // screen to the rename, which goes on turning it while its bindings stand as the rename left them.
    ~HmiTagRenameStep() override
    {
        if (m_rename && m_editor)
            m_rename->follow(m_editor, m_leftAs);
        leave();
    }

    void undo() override
    {
        // The undo that takes a refused redo back out of the history: nothing was changed.
        if (m_skip.passUndo())
            return;
        m_screen->undo();
        noteLeftAs();
        if (m_rename)
            m_rename->turn(true, this);
    }
    void redo() override
    {
        const bool pushed = m_skip.passRedo();
        // A redo onto a tag id another tag has taken since would bind every use to a name two tags hold:
        // it changes nothing, and the history steps back once it has ended.
        const QString refusal = pushed || !m_rename ? QString() : m_rename->redoRefusal();
        if (!refusal.isEmpty()) {
            m_skip.refuseRedo();
            refuseLater(refusal);
            return;
        }
        m_screen->redo();
        noteLeftAs();
        if (m_rename && !pushed)
            m_rename->turn(false, this);
    }
    // Another screen turned the rename: this screen follows through its history while the rename is its
    // last step that way, else by a new step of the rename.
    void follow(bool back)
    {
        QUndoStack *history = m_editor ? m_editor->undoStack() : nullptr;
        if (!history)
            return;
        const int next = back ? history->index() - 1 : history->index();
        if (history->command(next) == this) {
            back ? history->undo() : history->redo();
            return;
        }
        // Its own step lets this one go (it may be in the history's redo part): the rename follows the screen.
        // Its new step lets this one go (it may be in the history's redo part).
        const std::shared_ptr<HmiTagRename> rename = m_rename;
        HmiScreenEditor *editor = m_editor;
        leave();
        rename->turnScreen(editor, back);
    }

private:
    void refuseLater(const QString &refusal)
    {
        HmiScreenEditor *editor = m_editor;
        if (!editor)
            return;
        QTimer::singleShot(0, editor, [editor, refusal] {
            editor->undoStack()->undo();
            ModernMessageBox::warning(editor, QStringLiteral("HMI"), refusal, QMessageBox::Ok);
        });
    }
    void noteLeftAs()
    {
        if (m_editor)
            m_leftAs = variablePlaces(m_editor->currentDocument());
    }
    void leave()
    {
        if (!m_rename)
            return;
        auto &steps = m_rename->steps;
        steps.erase(std::remove(steps.begin(), steps.end(), this), steps.end());
        m_rename.reset();
    }

    std::shared_ptr<HmiTagRename> m_rename;
    QPointer<HmiScreenEditor> m_editor;
    std::unique_ptr<HmiSnapshotCommand> m_screen;
    // The screen's variables as this step left them last.
    QStringList m_leftAs;
    // Pushed after the rename was made everywhere.
    UndoStepSkip m_skip = UndoStepSkip::firstRedo();
};

HmiTagRename::HmiTagRename(HmiManagerFrame *owner, HmiTag was, HmiTag now)
    : frame(owner), before(std::move(was)), after(std::move(now))
{
}

void hmiRenameTagEverywhere(HmiManagerFrame *frame, int tagIndex, const HmiTag &renamed)
{
    auto rename = std::make_shared<HmiTagRename>(frame, frame->store.tags.at(tagIndex), renamed);
    rename->start(rename, tagIndex);
}

void HmiTagRename::start(const std::shared_ptr<HmiTagRename> &self, int tagIndex)
{
    const QString from = before.id;
    const QString to = after.id;
    HmiProjectStore &store = frame->store;
    frame->flushOpenEditors();
    auto take = [&](TablePlace::Table table, const QString &rowId, int index, QString &var) {
        const QString was = var;
        if (hmiRenameVar(&var, from, to))
            places.push_back({table, rowId, index, was, var});
    };
    for (HmiAlarmDef &alarm : store.alarms)
        take(TablePlace::Alarm, alarm.id, -1, alarm.var);
    for (HmiTrendDef &trend : store.trends) {
        for (int i = 0; i < trend.pens.size(); ++i)
            take(TablePlace::TrendPen, trend.id, i, trend.pens[i].var);
    }
    for (HmiRecipe &recipe : store.recipes) {
        for (int i = 0; i < recipe.params.size(); ++i)
            take(TablePlace::RecipeValue, recipe.id, i, recipe.params[i].var);
    }
    // By key: each edit of an open screen stores its document anew.
    for (const QString &screenId : store.documents.keys()) {
        HmiScreenEditor *editor = frame->openEditors().value(screenId);
        if (!editor) {
            HmiDocument &document = store.documents[screenId];
            const QJsonObject was = document.toJson();
            if (hmiRenameVarReferences(&document.elements, from, to) > 0)
                unopened.insert(screenId, {was, document.toJson()});
            continue;
        }
        editor->editDocument(
            renameText(),
            [&](HmiDocument &document) { hmiRenameVarReferences(&document.elements, from, to); },
            [&](std::unique_ptr<HmiSnapshotCommand> screen) -> std::unique_ptr<QUndoCommand> {
                return std::make_unique<HmiTagRenameStep>(self, editor, std::move(screen));
            });
    }
    store.tags[tagIndex] = after;
    frame->flushOpenEditors();
    frame->refreshTagGroups();
    frame->refreshListPages();
}

QString HmiTagRename::redoRefusal() const
{
    if (!frame || applied)
        return QString();
    const int holder = hmiIndexOfId(frame->store.tags, after.id);
    if (holder < 0 || holder == hmiIndexOfId(frame->store.tags, before.id))
        return QString();
    return QCoreApplication::translate("HmiManagerFrame",
                                       "Not redone: the tag id %1 is taken by another tag since the rename of %2 "
                                       "was undone.")
        .arg(frame->store.tags.at(holder).id, before.id);
}

QString *HmiTagRename::varAt(const TablePlace &place) const
{
    HmiProjectStore &store = frame->store;
    switch (place.table) {
    case TablePlace::Alarm: {
        const int row = hmiIndexOfId(store.alarms, place.rowId);
        return row < 0 ? nullptr : &store.alarms[row].var;
    }
    case TablePlace::TrendPen: {
        const int row = hmiIndexOfId(store.trends, place.rowId);
        return row < 0 || place.index >= store.trends[row].pens.size() ? nullptr : &store.trends[row].pens[place.index].var;
    }
    case TablePlace::RecipeValue: {
        const int row = hmiIndexOfId(store.recipes, place.rowId);
        return row < 0 || place.index >= store.recipes[row].params.size() ? nullptr
                                                                            : &store.recipes[row].params[place.index].var;
    }
    }
    return nullptr;
}

void HmiTagRename::turn(bool back, const HmiTagRenameStep *from)
{
    if (!frame || applied != back)
        return;
    applied = !back;
    HmiProjectStore &store = frame->store;
    // Only what still stands as this rename left it turns: a later edit of a place is kept.
    const HmiTag &leftAs = back ? after : before;
    const int tag = hmiIndexOfId(store.tags, leftAs.id);
    if (tag >= 0 && store.tags.at(tag).toJson() == leftAs.toJson())
        store.tags[tag] = back ? before : after;
    for (const TablePlace &place : places) {
        QString *var = varAt(place);
        if (var && *var == (back ? place.now : place.was))
            *var = back ? place.was : place.now;
    }
    for (auto it = unopened.constBegin(); it != unopened.constEnd(); ++it) {
        auto document = store.documents.find(it.key());
        if (document != store.documents.end() && document->toJson() == (back ? it->second : it->first))
            *document = HmiDocument::fromJson(back ? it->first : it->second);
    }
    const std::vector<HmiTagRenameStep *> others = steps;
    for (HmiTagRenameStep *step : others) {
        if (step != from)
            step->follow(back);
    }
    // A screen whose step its history let go is turned while its variables stand as the rename left them.
    std::vector<Follower> left;
    left.swap(followers);
    for (const Follower &follower : left) {
        if (follower.editor && variablePlaces(follower.editor->currentDocument()) == follower.leftAs)
            turnScreen(follower.editor, back);
    }
    frame->refreshTagGroups();
    frame->refreshListPages();
}

void HmiTagRename::follow(HmiScreenEditor *editor, const QStringList &leftAs)
{
    followers.push_back({editor, leftAs});
}

void HmiTagRename::turnScreen(HmiScreenEditor *editor, bool back)
{
    const QString from = back ? after.id : before.id;
    const QString to = back ? before.id : after.id;
    const std::shared_ptr<HmiTagRename> self = shared_from_this();
    // A step of the rename again: undoing or redoing it there turns the whole rename.
    editor->editDocument(
        renameText(), [&](HmiDocument &document) { hmiRenameVarReferences(&document.elements, from, to); },
        [&](std::unique_ptr<HmiSnapshotCommand> screen) -> std::unique_ptr<QUndoCommand> {
            return std::make_unique<HmiTagRenameStep>(self, editor, std::move(screen));
        });
}
