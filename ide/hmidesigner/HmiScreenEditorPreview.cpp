/*
 * Runs a screen's preview inside the editor: it seeds start values, handles presses, releases and
 * ticks, and carries out actions, line scripts, logins and keypad input. Two engines can do this:
 * when the manager frame supplies a session, presses and screen scripts are left to it, and
 * otherwise the editor runs them here. Both paths meet in previewValues, the map of variable name
 * to text. A write from an action or script goes through writePreviewValue, which applies the tag
 * rules, and then onPreviewValueEdited, which stores it. Dialogs and screen changes run in the
 * middle of these calls, so state is copied first and pointers are tested again afterwards.
 */
#include "HmiScreenEditor.h"

#include "HmiManagerFrame.h"

#include <tavrel/editor/HmiCanvasView.h>
#include <tavrel/editor/HmiGraphicsItem.h>
#include <tavrel/editor/HmiPreviewSession.h>
#include <tavrel/paint/HmiPaintCtx.h>
#include <tavrel/paint/HmiRenderer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

// How the renderers act on the editor's own preview. Made for one press and
// dropped when the renderer has handled it.
class HmiEditorPreviewHost : public HmiPreviewHost
{
public:
    HmiEditorPreviewHost(HmiScreenEditor *editor, std::function<void(const QString &, bool)> runEventCallback,
                         std::function<void()> pressClickCallback)
        : editor(editor), eventCallback(std::move(runEventCallback)), pressClick(std::move(pressClickCallback))
    {
    }

    // The first binding for the property wins if there are several. An unbound property gives an
    // empty string, which the write methods treat as no variable.
    QString boundVar(const HmiElement &element, const QString &prop) const override
    {
        for (const HmiBinding &binding : element.bindings) {
            if (binding.prop == prop)
                return binding.var;
        }
        return QString();
    }
    QString valueOf(const QString &var) const override { return editor->previewValues.value(var); }
    // This and writeValue go through writePreviewValue, so permission, quality, confirmation and
    // range rules apply and the write may be refused. setValue skips all of them and stores the
    // text as given.
    void toggleBool(const QString &var) override { editor->togglePreviewValue(var); }
    void writeValue(const QString &var, const QString &value) override { editor->writePreviewValue(var, value, true); }
    void setValue(const QString &var, const QString &value) override { editor->onPreviewValueEdited(var, value); }
    void runPressClick() override { pressClick(); }
    void runEvent(const QString &event, bool flag) override { eventCallback(event, flag); }
    void gotoScreen(const QString &screenId) override
    {
        if (editor->managerFrame)
            editor->managerFrame->openScreen(screenId, true, editor->document.screenId);
    }
    void ackAlarm(const QString &alarmId) override { editor->canvas->ackAlarm(alarmId); }
    // The empty preset makes previewLogin ask which user is meant.
    void login() override { editor->previewLogin(QString()); }
    void logout() override { editor->previewLogout(); }
    bool loggedIn() const override { return editor->managerFrame && !editor->managerFrame->previewUser().isEmpty(); }
    // Text that begins with the character U+0001 asks for the letter keypad, and the marker is cut
    // off before display: U+0001 followed by "Name" opens with "Name" in the field. Other text
    // opens the ordinary keypad. A cancelled prompt returns a null string, an accepted empty one
    // does not.
    QString promptInput(const QString &text, bool password) override
    {
        if (text.startsWith(QChar(0x0001)))
            return editor->showKeypad(HmiScreenEditor::tr("Text"), text.mid(1), password, true);
        return editor->showKeypad(HmiScreenEditor::tr("Input"), text, password, false);
    }
    QList<Hmi::NameValue> navItems() const override
    {
        QList<Hmi::NameValue> items;
        if (editor->managerFrame) {
            for (const HmiNavItem &item : editor->managerFrame->store.nav().items)
                items.append(Hmi::NameValue{item.label, item.screenId});
        }
        return items;
    }
    QList<HmiAlarmDef> alarmDefs() const override
    {
        QList<HmiAlarmDef> defs;
        if (editor->managerFrame) {
            for (const HmiAlarmDef &alarm : editor->managerFrame->store.alarms())
                defs.append(alarm);
        }
        return defs;
    }
    const HmiRecipe *findRecipe(const QString &recipeId) const override
    {
        return editor->managerFrame ? hmiFindRecipe(&editor->managerFrame->store.recipes(), recipeId) : nullptr;
    }
    void saveRecipe(const QString &recipeId) override
    {
        if (editor->managerFrame)
            editor->managerFrame->saveRecipeFromValues(recipeId, editor->previewValues);
    }
    void visitElements(const std::function<void(const HmiElement &)> &visit) override
    {
        if (!visit)
            return;
        // The vector is held by value, so the loop stays valid even if visit causes the document's
        // elements to be replaced. Elements added meanwhile are not visited.
        const QVector<HmiElement> elements = editor->document.elements;
        for (const HmiElement &element : elements)
            visit(element);
    }

private:
    HmiScreenEditor *editor;
    std::function<void(const QString &, bool)> eventCallback;
    std::function<void()> pressClick;
};

namespace {

QString shortNumber(double value)
{
    // Six significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3". Larger values lose
    // digits and switch to exponent form: 1234567 becomes "1.23457e+06".
    return QString::number(value, 'g', 6);
}

// A number read from text, or nothing.
bool readNumber(const QString &text, double *value)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    // The target is written only on success, so callers preset it with their fallback. " 12.5 "
    // yields 12.5, while "abc" or empty text leaves the preset in place.
    if (ok)
        *value = number;
    return ok;
}

QString eventOf(const HmiAction &action)
{
    // Event names match in any letter case, and an action without one counts as a click.
    const QString event = action.event.toLower();
    return event.isEmpty() ? QStringLiteral("click") : event;
}

} // namespace

// ---------------------------------------------------------------- switching and start values

void HmiScreenEditor::seedTrendPenValues(const HmiDocument &source)
{
    // The trend definitions are optional: without a frame the resolver gets null and works from
    // the element alone.
    const QVector<HmiTrendDef> *trends = managerFrame ? &managerFrame->store.trends() : nullptr;
    for (const HmiElement &element : source.elements) {
        const HmiRenderer *renderer = hmiFindRenderer(catalog.find(element.type), element);
        if (!renderer || !renderer->samplesTrendHistory())
            continue;
        // The resolver needs somewhere to put the axis limits, but only the pen names matter here.
        // A pen whose variable already has a value keeps it.
        double low = 0, high = 0;
        for (const Hmi::NameValue &pen : hmiResolveTrendPens(element, trends, &low, &high)) {
            if (!pen.name.isEmpty() && !previewValues.contains(pen.name))
                previewValues.insert(pen.name, QStringLiteral("0"));
        }
    }
}

void HmiScreenEditor::seedPreviewValues()
{
    // The template has to be loaded before its bound variables are read below.
    loadTemplateDocument();
    // The first value seeded for a name stays, so the order of the blocks below is a priority
    // order, and values left from an earlier preview survive. A variable that is bound on the
    // screen and also drives an alarm starts at "1", because the alarm's "0" comes later and is
    // ignored.
    auto seed = [this](const QString &name, const QString &value) {
        if (!name.isEmpty() && !previewValues.contains(name))
            previewValues.insert(name, value);
    };
    for (const QString &name : document.boundVars())
        seed(name, QStringLiteral("1"));
    for (const QString &name : templateDocument.boundVars())
        seed(name, QStringLiteral("1"));
    if (!managerFrame)
        return;
    const HmiProjectStore &store = managerFrame->store;
    for (const HmiAlarmDef &alarm : store.alarms())
        seed(alarm.var, QStringLiteral("0"));
    for (const HmiTrendDef &trend : store.trends()) {
        for (const HmiTrendPen &pen : trend.pens)
            seed(pen.var, QStringLiteral("0"));
    }
    // Recipe parameters start from the value stored in the recipe, unless an earlier block has
    // already set the variable.
    for (const HmiRecipe &recipe : store.recipes()) {
        for (const HmiRecipeParam &param : recipe.params)
            seed(param.var, param.value);
    }
    // A BOOL tag starts at "0" and any other tag at its minimum, so a minimum of 20 gives "20".
    // The quality variable starts at "1".
    for (const HmiTag &tag : store.tags()) {
        seed(tag.id, tag.type == QLatin1String("BOOL") ? QStringLiteral("0") : shortNumber(tag.min));
        seed(tag.qualityVar, QStringLiteral("1"));
    }
    seedTrendPenValues(document);
    seedTrendPenValues(templateDocument);
}

void HmiScreenEditor::onPreviewToggled(bool on)
{
    previewOn = on;
    previewTickCount = 0;
    // previewOn is already false here, so the popup, the user box and the canvas are all rebuilt
    // for edit mode. previewValues is kept for the next preview.
    if (!on) {
        closePreviewPopup();
        fillPreviewUserCombo();
        rebuildCanvas();
        return;
    }
    // Seeding comes before the canvas rebuild so that the items have values to show from the
    // start.
    seedPreviewValues();
    if (managerFrame) {
        // The empty user id means guest: each preview starts logged out, whoever was logged in
        // during the last one.
        managerFrame->setPreviewUserId(QString());
        managerFrame->notePreviewActivity();
        const HmiProjectStore &store = managerFrame->store;
        const bool anyoneCanLogIn = std::any_of(store.users().begin(), store.users().end(),
                                                [](const HmiUser &user) { return hmiUserHasPin(user); });
        if (store.userSettings().requireLogin && !anyoneCanLogIn)
            QMessageBox::warning(this, QStringLiteral("HMI"),
                                 tr("Require login is on but no user has a PIN or password. Preview runs as guest, "
                                    "matching Runtime."));
    }
    fillPreviewUserCombo();
    rebuildCanvas();
    // This is asked only after the rebuild and must stay there, since onOpen is run here only when
    // the canvas has ended up without a session.
    if (!canvas->previewSession())
        runScreenScript(QStringLiteral("onOpen"));
}

void HmiScreenEditor::setPreviewOn(bool on)
{
    // Qt emits toggled only when the state changes, so setting a box that is already checked would
    // do nothing. In that case, or without a box, the handler is called directly.
    if (on) {
        if (!previewCheck || previewCheck->isChecked())
            onPreviewToggled(true);
        else
            previewCheck->setChecked(true);
        return;
    }
    if (previewCheck) {
        previewCheck->setChecked(false);
        return;
    }
    // Without a checkbox the preview is ended here by hand. The flag is cleared before the rebuild
    // so that the canvas comes back in edit mode.
    previewOn = false;
    previewTickCount = 0;
    closePreviewPopup();
    if (previewUserBox)
        previewUserBox->setEnabled(false);
    rebuildCanvas();
}

// The frame's session runs the preview while the frame lives. It starts from
// the editor's start values so that both engines begin alike; afterwards
// previewValues follows what the session changes.
void HmiScreenEditor::attachPreviewSession()
{
    HmiPreviewSession *session = nullptr;
    // The copy is taken before the frame synchronises, and is what the session is filled from and
    // what previewValues is set back to, whatever changes in between.
    const QHash<QString, QString> startValues = previewValues;
    if (managerFrame && previewOn) {
        // followSessionValues returns at once while this flag is set, so values the session
        // reports during the synchronisation do not overwrite the editor's own.
        attachingSession = true;
        managerFrame->syncFromEditors();
        attachingSession = false;
        session = managerFrame->previewRuntime();
    }
    if (session) {
        // The session keeps the handler and may call it after the editor is gone. The guarded
        // pointer then makes it answer with a null string, the same as a cancelled prompt.
        QPointer<HmiScreenEditor> self(this);
        session->setPromptHandler([self](const QString &text, bool password) {
            return self ? self->sessionPrompt(text, password) : QString();
        });
        // Signals stay blocked to the end of this block, so filling the session does not announce
        // each start value as a change. Values that already agree are not set again.
        const QSignalBlocker blocker(session);
        for (auto it = startValues.constBegin(); it != startValues.constEnd(); ++it) {
            if (session->value(it.key()) != it.value())
                session->setValue(it.key(), it.value());
        }
        previewValues = startValues;
        // This snapshot is the baseline for followSessionValues: only what differs from it later
        // is copied into previewValues.
        sessionValuesSeen = session->values();
    }
    // In edit mode a canvas already out of preview is left alone: leaving again would rebuild
    // and refresh every item once more on each edit.
    if (!previewOn && canvas->previewMode())
        canvas->setPreviewMode(false);
    // The canvas learns its session first, then which map to read: the session's own values, or
    // previewValues when the editor runs the preview itself. Out of preview the map pointer is
    // cleared, and only if one was set. Preview mode is switched on last, when both are in place.
    canvas->setPreviewSession(session);
    if (session)
        canvas->setPreviewValues(&session->values());
    else if (previewOn || canvas->previewValues())
        canvas->setPreviewValues(previewOn ? &previewValues : nullptr);
    if (previewOn)
        canvas->setPreviewMode(true);
}

void HmiScreenEditor::followSessionValues()
{
    HmiPreviewSession *session = managerFrame ? managerFrame->previewRuntime() : nullptr;
    if (!previewOn || attachingSession || !session)
        return;
    // Only values that changed in the session since the last look are copied. If A was seen as "1"
    // and the editor has since stored "5", A stays "5" while the session still says "1", and
    // becomes "2" once the session says "2". Names that vanish from the session keep their last
    // value.
    const QHash<QString, QString> &now = session->values();
    for (auto it = now.constBegin(); it != now.constEnd(); ++it) {
        const auto seen = sessionValuesSeen.constFind(it.key());
        if (seen == sessionValuesSeen.constEnd() || seen.value() != it.value())
            previewValues.insert(it.key(), it.value());
    }
    sessionValuesSeen = now;
}

void HmiScreenEditor::onPreviewValueEdited(const QString &varName, const QString &value)
{
    // Every write in the editor's own engine ends here. Nothing is checked at this point:
    // permission, quality and range belong to writePreviewValue.
    previewValues.insert(varName, value);
    if (canvas && !canvas->previewSession())
        canvas->refreshItems();
    if (propertyHost) {
        // The property panel's edits for this variable are found by object name. Their signals are
        // blocked so that setting the text does not come back as a new edit.
        for (QLineEdit *edit : propertyHost->findChildren<QLineEdit *>(QStringLiteral("fake_") + varName)) {
            const QSignalBlocker blocker(edit);
            edit->setText(value);
        }
    }
}

// ---------------------------------------------------------------- press, release and tick

const HmiElement *HmiScreenEditor::findPreviewElement(const QString &id) const
{
    // Ids match in any letter case. The result points into the document searched, so it holds only
    // until that document changes, which is why callers copy the element before they act.
    auto find = [](const HmiDocument &source, const QString &elementId) -> const HmiElement * {
        for (const HmiElement &element : source.elements) {
            if (element.id.compare(elementId, Qt::CaseInsensitive) == 0)
                return &element;
        }
        return nullptr;
    };
    // The current screen is searched first with the full id. After that, "pop/btn1" looks for
    // "btn1" in the popup if one is shown, and "tpl/btn1" for "btn1" in the template. An id
    // without a prefix is tried in the template too.
    if (const HmiElement *element = find(document, id))
        return element;
    if (id.startsWith(QLatin1String("pop/")) && popupShown)
        return find(popupDocument, id.mid(4));
    return find(templateDocument, id.startsWith(QLatin1String("tpl/")) ? id.mid(4) : id);
}

void HmiScreenEditor::onPreviewInteract(const QString &elementId, const QPointF &localPos)
{
    // Activity is noted before the session test, so a press counts against the idle check
    // whichever engine handles it.
    if (managerFrame)
        managerFrame->notePreviewActivity();
    if (canvas->previewSession())
        return;
    const HmiElement *found = findPreviewElement(elementId);
    if (!found)
        return;
    // A hidden or disabled item ignores the press. An element that has no item on the canvas is
    // let through.
    if (HmiGraphicsItem *item = canvas->itemById(elementId)) {
        if (!item->previewVisible() || !item->previewEnabled())
            return;
    }
    // The actions may rebuild the canvas and with it the documents: work on a copy.
    const HmiElement element = *found;
    QPointer<HmiScreenEditor> self(this);
    auto runEvent = [self, element](const QString &event, bool allowConfirm) {
        if (self)
            self->runElementActions(element, event, allowConfirm);
    };
    // One press runs the "press" actions and then the "click" actions, and only the second may ask
    // for confirmation. The editor is tested again in between because the first set may have
    // closed it.
    auto pressClick = [self, element] {
        if (!self)
            return;
        self->runElementActions(element, QStringLiteral("press"), false);
        if (self)
            self->runElementActions(element, QStringLiteral("click"), true);
    };
    HmiEditorPreviewHost host(this, runEvent, pressClick);
    // The renderer decides what a press at this position means and calls back through the host,
    // which lives only for this call. An element without a renderer acts as a plain button.
    if (const HmiRenderer *renderer = hmiFindRenderer(catalog.find(element.type), element))
        renderer->previewInteract(host, element, localPos);
    else
        pressClick();
}

void HmiScreenEditor::runElementActions(const HmiElement &element, const QString &event, bool allowConfirm)
{
    // Matching actions are collected first, so that one question covers them all and an element
    // with nothing to do asks none. They run in the order they are listed.
    QVector<HmiAction> actions;
    for (const HmiAction &action : element.actions) {
        if (eventOf(action) == event)
            actions.append(action);
    }
    if (actions.isEmpty())
        return;
    if (allowConfirm && element.propString(QStringLiteral("confirm")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        && QMessageBox::question(this, tr("Confirm"), tr("Apply this action?"), QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // An action may open a dialog or change the screen, and the editor may be gone when it
    // returns. The remaining actions are then dropped.
    QPointer<HmiScreenEditor> self(this);
    for (const HmiAction &action : actions) {
        if (!self)
            return;
        executePreviewAction(action);
    }
}

void HmiScreenEditor::onPreviewReleased(const QString &elementId)
{
    if (canvas->previewSession())
        return;
    const HmiElement *found = findPreviewElement(elementId);
    if (!found)
        return;
    const HmiElement element = *found;
    for (const HmiAction &action : element.actions) {
        // A momentary action writes "1" when it runs and is reset here on release, whatever event
        // it is set to. The "0" is stored directly, without questions or range checks. It must not
        // go through executePreviewAction, which would write "1" again.
        const bool momentary = action.cmd == QLatin1String("momentary");
        if (momentary && !action.var.isEmpty())
            onPreviewValueEdited(action.var, QStringLiteral("0"));
        if (!momentary && eventOf(action) == QLatin1String("release"))
            executePreviewAction(action);
    }
}

void HmiScreenEditor::onPreviewTick()
{
    if (!previewOn)
        return;
    if (managerFrame) {
        // The idle check can end with the frame gone, hence the second test before it is used
        // again.
        managerFrame->checkPreviewIdle();
        if (!managerFrame)
            return;
        // Alarms are evaluated against the current values first, then the canvas receives the
        // records, and only then are the items redrawn, so they show this tick's alarms.
        managerFrame->updatePreviewAlarms(previewValues);
        canvas->setAlarmHistory(&managerFrame->previewAlarmRecords());
        canvas->refreshItems();
    }
    // The onTick script runs on every fifth tick: the counter goes 1, 2, 3, 4, and at 5 it starts
    // over. Switching the preview on or off resets it as well.
    if (++previewTickCount >= 5) {
        previewTickCount = 0;
        if (!canvas->previewSession())
            runScreenScript(QStringLiteral("onTick"));
    }
}

// ---------------------------------------------------------------- guarded writes

bool HmiScreenEditor::writePreviewValue(const QString &var, const QString &text, bool clamp)
{
    // The result is true only if a value was stored. The checks run in a fixed order: permission,
    // quality, confirmation, then range, and the first refusal ends the write.
    if (var.isEmpty())
        return false;
    // Without a frame there are no tags or users to check against, so the text is stored as given.
    if (!managerFrame) {
        onPreviewValueEdited(var, text);
        return true;
    }
    QString reason;
    if (!managerFrame->canWriteTag(var, &reason)) {
        QMessageBox::warning(this, QStringLiteral("HMI"), reason);
        return false;
    }
    if (!hmiQualityIsGood(&previewValues, managerFrame ? managerFrame->tagStatusVar(var) : QString())) {
        QMessageBox::warning(this, QStringLiteral("HMI"), tr("Variable %1 has bad quality.").arg(var));
        return false;
    }
    if (!managerFrame)
        return false;
    const HmiTag *found = hmiFindTag(managerFrame->store.tags(), var);
    // A variable with no tag of its own has no limits and no confirmation, so its text is stored
    // unchanged.
    if (!found) {
        onPreviewValueEdited(var, text);
        return true;
    }
    // The tag is copied because the question below runs an event loop, during which the store's
    // list may change and leave the pointer invalid.
    const HmiTag tag = *found;
    if (tag.confirmWrite
        && QMessageBox::question(this, tr("Confirm"), tr("Write %1 = %2?").arg(var, text),
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    double number = 0;
    const bool ranged = tag.type == QLatin1String("INT") || tag.type == QLatin1String("DINT")
                        || tag.type == QLatin1String("REAL");
    // With a maximum of 100 and one decimal, "150" is stored as "100.0". With no decimals, "12.7"
    // becomes "13". The minimum is applied last and so wins if the limits cross. Text that is not
    // a number, and tags of other types, are stored as given.
    if (clamp && ranged && readNumber(text, &number)) {
        if (tag.hasMax && number > tag.max)
            number = tag.max;
        if (tag.hasMin && number < tag.min)
            number = tag.min;
        onPreviewValueEdited(var, QString::number(number, 'f', std::max(0, tag.decimals)));
        return true;
    }
    onPreviewValueEdited(var, text);
    return true;
}

void HmiScreenEditor::togglePreviewValue(const QString &var)
{
    if (var.isEmpty())
        return;
    const QString current = previewValues.value(var);
    // "1" and "true" in any letter case count as on. Everything else, including a variable with no
    // value yet, counts as off and is switched to "1".
    const bool isOn = current == QLatin1String("1") || current.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    writePreviewValue(var, isOn ? QStringLiteral("0") : QStringLiteral("1"), true);
}

// ---------------------------------------------------------------- actions and scripts

void HmiScreenEditor::executePreviewAction(const HmiAction &action)
{
    const QString &cmd = action.cmd;
    const QString origin = document.screenId;
    // A step may be a number or numeric text. A missing value, unreadable text such as "abc", or
    // zero all give 1, so add and sub always move the value. A negative step is kept.
    auto stepOf = [](const QJsonValue &value) {
        double step = 1;
        if (value.isDouble())
            step = value.toDouble();
        else if (value.isString() && !readNumber(value.toString(), &step))
            step = 0;
        return step == 0 ? 1.0 : step;
    };
    if (cmd == QLatin1String("login")) {
        previewLogin(action.value.toVariant().toString());
    } else if (cmd == QLatin1String("logout")) {
        previewLogout();
    } else if (cmd == QLatin1String("gotoScreen") || cmd == QLatin1String("openPopup")) {
        if (managerFrame && !action.screenId.isEmpty())
            managerFrame->openScreen(action.screenId, true, origin);
    } else if (cmd == QLatin1String("prevScreen") || cmd == QLatin1String("closePopup")) {
        // An open popup is closed first. Only when none is shown does the same command go back a
        // screen.
        if (popupShown)
            closePreviewPopup();
        else if (managerFrame)
            managerFrame->previewGoBack(true);
    } else if (cmd == QLatin1String("toggle")) {
        togglePreviewValue(action.var);
    } else if (cmd == QLatin1String("write") || cmd == QLatin1String("momentary")) {
        // Values are kept as text: a JSON true becomes "true" and 2.50 becomes "2.5". A momentary
        // action ignores its own value and writes "1".
        QString text;
        if (cmd == QLatin1String("momentary"))
            text = QStringLiteral("1");
        else if (action.value.isBool())
            text = action.value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        else if (action.value.isDouble())
            text = shortNumber(action.value.toDouble());
        else
            text = action.value.toVariant().toString();
        if (!action.var.isEmpty())
            writePreviewValue(action.var, text, true);
    } else if (cmd == QLatin1String("add") || cmd == QLatin1String("sub")) {
        if (action.var.isEmpty())
            return;
        const double step = stepOf(action.value);
        // A current value that is missing or not a number counts as 0, so adding 5 to "abc" gives
        // "5". The result still passes the tag's checks and limits.
        double current = 0;
        readNumber(previewValues.value(action.var), &current);
        const double next = cmd == QLatin1String("add") ? current + step : current - step;
        writePreviewValue(action.var, shortNumber(next), true);
    } else if (cmd == QLatin1String("script")) {
        runPreviewScript(action.value.toVariant().toString());
    }
    // "hide", "show", "enable" and "disable" are gone; validation points to bindings.
}

void HmiScreenEditor::runPreviewScript(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QPointer<HmiScreenEditor> self(this);
    // The script is run line by line with one command each. Blank lines, lines starting with "#"
    // and unknown commands are skipped, as are commands with too few words. Command words match in
    // any letter case, while names and values keep theirs.
    for (const QString &rawLine : text.split(QLatin1Char('\n'))) {
        // A command on the previous line may have closed the editor, so this is tested before each
        // line touches a member.
        if (!self)
            return;
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
        const QString command = words.first().toLower();
        if (command == QLatin1String("write")) {
            // The value is everything after the name, rejoined with single spaces: "write msg
            // hello   world" stores "hello world".
            if (words.size() >= 3)
                writePreviewValue(words.at(1), words.mid(2).join(QLatin1Char(' ')), true);
        } else if (command == QLatin1String("toggle")) {
            if (words.size() >= 2)
                togglePreviewValue(words.at(1));
        } else if (command == QLatin1String("goto") || command == QLatin1String("popup")) {
            if (words.size() >= 2 && managerFrame)
                managerFrame->openScreen(words.at(1), true, document.screenId);
        } else if (command == QLatin1String("prev") || command == QLatin1String("closepopup")) {
            // Both words reuse the prevScreen action, so they close an open popup before they go
            // back a screen.
            HmiAction back;
            back.cmd = QStringLiteral("prevScreen");
            executePreviewAction(back);
        } else if (command == QLatin1String("login")) {
            // A missing second word gives an empty preset, and the user is then asked for.
            previewLogin(words.value(1));
        } else if (command == QLatin1String("logout")) {
            previewLogout();
        } else if (command == QLatin1String("add") || command == QLatin1String("sub")) {
            if (words.size() < 2)
                continue;
            double step = 1;
            // The step falls back to 1 when it is missing, unreadable or zero, the same as for the
            // add and sub actions.
            if (words.size() < 3 || !readNumber(words.at(2), &step) || step == 0)
                step = 1;
            double current = 0;
            readNumber(previewValues.value(words.at(1)), &current);
            writePreviewValue(words.at(1), shortNumber(command == QLatin1String("add") ? current + step : current - step),
                              true);
        }
    }
}

void HmiScreenEditor::runScreenScript(const QString &event)
{
    if (!previewOn)
        return;
    // Both scripts are read before either runs, because the template's script may open another
    // screen and replace the document. The template's goes first. A template with no screen id
    // counts as none.
    const QString templateSource = templateDocument.screenId.isEmpty() ? QString() : templateDocument.scriptSource(event);
    const QString screenSource = document.scriptSource(event);
    QPointer<HmiScreenEditor> self(this);
    if (!templateSource.isEmpty())
        runPreviewScript(templateSource);
    if (self && !screenSource.isEmpty())
        runPreviewScript(screenSource);
}

void HmiScreenEditor::closePreviewPopup()
{
    // An empty document stands for no popup.
    showPopupDocument(HmiDocument());
}

// ---------------------------------------------------------------- login

bool HmiScreenEditor::previewLogin(const QString &preset)
{
    const AtWork working(&ownCode);
    if (!managerFrame)
        return false;
    // Only users with a PIN or password can log in, so the others are not offered.
    QVector<HmiUser> candidates;
    for (const HmiUser &user : managerFrame->store.users()) {
        if (hmiUserHasPin(user))
            candidates.append(user);
    }
    if (candidates.isEmpty()) {
        QMessageBox::information(this, QStringLiteral("HMI"),
                                 tr("No HMI user has a PIN or password. Set one before logging in."));
        return false;
    }
    QString userId = preset.trimmed();
    // A preset is used only if it names one of these candidates. Otherwise the user is picked from
    // a list, where cancelling ends the login.
    if (userId.isEmpty() || hmiIndexOfId(candidates, userId) < 0) {
        QStringList ids;
        for (const HmiUser &user : candidates)
            ids.append(user.id);
        bool ok = false;
        userId = QInputDialog::getItem(this, tr("Log in"), tr("User"), ids, 0, false, &ok);
        if (!ok || !managerFrame)
            return false;
    }
    const HmiUser *found = hmiFindUser(candidates, userId);
    if (!found)
        return false;
    const HmiUser user = *found;
    // The kind of secret decides the title, the keypad layout and the format rule below. A
    // password needs letters, a PIN only digits.
    const bool password = hmiNormalizeSecretKind(user.secretKind) == QLatin1String("password");
    const QString secret = showKeypad(password ? tr("Password") : tr("PIN"), QString(), true, password);
    // Null means the keypad was cancelled, which ends the login silently. An accepted empty entry
    // is not null and goes on to the format message. The frame is tested again because the dialog
    // may have outlived it.
    if (secret.isNull() || !managerFrame)
        return false;
    if (!hmiSecretLooksValid(password ? QStringLiteral("password") : QStringLiteral("pin"), secret)) {
        QMessageBox::warning(this, QStringLiteral("HMI"),
                             tr("PIN must be 4-8 digits. Password must be 6-32 printable ASCII characters without "
                                "spaces."));
        return false;
    }
    if (!hmiVerifyUserPin(user, secret)) {
        QMessageBox::warning(this, QStringLiteral("HMI"), password ? tr("Incorrect password.") : tr("Incorrect PIN."));
        return false;
    }
    // The user changes only after both checks, so a failed attempt leaves the current one logged
    // in.
    managerFrame->setPreviewUserId(user.id);
    return true;
}

void HmiScreenEditor::previewLogout()
{
    if (managerFrame)
        managerFrame->setPreviewUserId(QString());
}

void HmiScreenEditor::onPreviewUserChanged(int index)
{
    // Changes the editor makes to the box while syncing are not user choices. When the project
    // requires login the box cannot switch users, which would get round the PIN.
    if (!managerFrame || syncing || !previewUserBox || managerFrame->store.userSettings().requireLogin)
        return;
    managerFrame->setPreviewUserId(previewUserBox->itemData(index).toString());
}

// ---------------------------------------------------------------- prompts and keypad

QString HmiScreenEditor::sessionPrompt(const QString &text, bool password)
{
    // The same U+0001 marker as in the host's promptInput selects the letter keypad here, so a
    // prompt behaves alike in both engines.
    if (text.startsWith(QChar(0x0001)))
        return showKeypad(tr("Text"), text.mid(1), password, true);
    return showKeypad(password ? tr("PIN") : tr("Value"), text, password, false);
}

QString HmiScreenEditor::showKeypad(const QString &title, const QString &text, bool password, bool textMode)
{
    const AtWork working(&ownCode);
    QDialog dialog(this);
    dialog.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&dialog);
    auto *edit = new QLineEdit(text, &dialog);
    edit->setObjectName(QStringLiteral("keypadEdit"));
    edit->setAlignment(Qt::AlignRight);
    QFont font = edit->font();
    font.setPointSize(16);
    edit->setFont(font);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);

    // Text prompts get the letter layout every time. Other prompts get it only if the project's
    // keyboard setting says so, and a hidden entry outside text mode stays on the digit pad.
    const bool alphanumeric = textMode
                              || (managerFrame && !password
                                  && managerFrame->store.runtime().keyboard == QLatin1String("alphanumeric"));
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    QVector<QPushButton *> letterKeys;
    // The shift state is shared by the letter keys and the shift key, whose handlers hold copies
    // of the pointer. It starts as upper case.
    auto shift = std::make_shared<bool>(true);
    auto addKey = [&](const QString &label, int row, int column, const std::function<void()> &press) {
        // A lone '&' would be taken as a mnemonic marker and vanish.
        auto *key = new QPushButton(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")), &dialog);
        key->setMinimumSize(44, 36);
        // Without this, Enter in the field could press one of the keys instead of OK.
        key->setAutoDefault(false);
        grid->addWidget(key, row, column);
        QObject::connect(key, &QPushButton::clicked, &dialog, press);
        return key;
    };
    auto insertKey = [&](const QString &label, int row, int column) {
        return addKey(label, row, column, [edit, label] { edit->insert(label); });
    };
    auto backspace = [edit] { edit->backspace(); };
    auto clear = [edit] { edit->clear(); };
    if (!alphanumeric) {
        const QStringList rows = {QStringLiteral("789"), QStringLiteral("456"), QStringLiteral("123"),
                                  QStringLiteral("-0.")};
        // Each character becomes one key, its place in the string giving the column: "8" lands in
        // row 0, column 1. The editing keys follow in row 4.
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < rows.at(row).size(); ++column)
                insertKey(rows.at(row).at(column), row, column);
        }
        addKey(tr("Bksp"), 4, 0, backspace);
        addKey(tr("Clear"), 4, 1, clear);
    } else {
        const QStringList rows = {QStringLiteral("1234567890"), QStringLiteral("QWERTYUIOP"),
                                  QStringLiteral("ASDFGHJKL"), QStringLiteral("ZXCVBNM")};
        for (int row = 0; row < rows.size(); ++row) {
            for (int column = 0; column < rows.at(row).size(); ++column) {
                const QChar base = rows.at(row).at(column);
                // The case is read when the key is pressed, not when it is made, so one handler
                // serves both shift states. Digits ignore it.
                QPushButton *key = addKey(base, row, column, [edit, base, shift] {
                    edit->insert(base.isLetter() ? (*shift ? base.toUpper() : base.toLower()) : base);
                });
                // The label changes with shift, so the original character is kept as a property to
                // rebuild it from.
                key->setProperty("base", QString(base));
                if (base.isLetter())
                    letterKeys.append(key);
            }
        }
        // The key is made with an empty handler because the real one has to capture the key
        // itself. That handler also copies letterKeys, so it must be connected after the loop
        // above has filled the list.
        QPushButton *shiftKey = addKey(QStringLiteral("ABC"), 4, 0, [] {});
        QObject::connect(shiftKey, &QPushButton::clicked, &dialog, [shiftKey, letterKeys, shift] {
            *shift = !*shift;
            shiftKey->setText(*shift ? QStringLiteral("ABC") : QStringLiteral("abc"));
            for (QPushButton *key : letterKeys) {
                const QString base = key->property("base").toString();
                key->setText(*shift ? base.toUpper() : base.toLower());
            }
        });
        insertKey(QStringLiteral("."), 4, 1);
        insertKey(QStringLiteral("-"), 4, 2);
        addKey(tr("Bksp"), 4, 3, backspace);
        addKey(tr("Clear"), 4, 4, clear);
        const QStringList symbols = {QStringLiteral("!@#$%^&*()"), QStringLiteral("_-+=[]{};:"),
                                     QStringLiteral("'\"<>,.?/\\|")};
        // The symbols go below the shift row, starting at grid row 5: "_" is the first character
        // of the second string and lands in row 6, column 0.
        for (int row = 0; row < symbols.size(); ++row) {
            for (int column = 0; column < symbols.at(row).size(); ++column)
                insertKey(symbols.at(row).at(column), row + 5, column);
        }
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Cancel gives a null string, which previewLogin tells apart from an empty answer.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // Never null when accepted: an empty answer is still an answer.
    return edit->text().isNull() ? QStringLiteral("") : edit->text();
}
