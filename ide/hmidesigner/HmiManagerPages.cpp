// The list pages of the HMI frame: each refresh rebuilds its table wholesale
// from the store; the Tags page shows one connection's tags at a time.
#include "HmiManagerFrame.h"

#include "HmiAiTable.h"
#include "HmiPlcPath.h"
#include "HmiProjectHistory.h"
#include "HmiScreenEditor.h"

#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/store/HmiTagsWeigher.h>

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTableWidgetItem>
#include <QTimer>

namespace {

// Six significant digits without trailing zeros: 100 gives "100", 0.1234567 gives "0.123457" and
// 1234567 gives "1.23457e+06".
QString numberText(double value)
{
    return QString::number(value, 'g', 6);
}

// Puts new items into the row; the table owns them and deletes those they replace. Item data and
// tooltips of the old cells are lost, so a caller that needs them has to set them again, as
// setTagRow does.
void setRowTexts(QTableWidget *table, int row, const QStringList &texts)
{
    for (int column = 0; column < texts.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(texts.at(column)));
}

// Callers name T themselves, as in fillTable<HmiRecipe>, because it cannot be deduced from a
// lambda passed as a std::function. Columns must already exist, since only rows are made here.
template <typename T>
void fillTable(QTableWidget *table, const QVector<T> &items, const std::function<QStringList(const T &)> &texts)
{
    // Going through zero rows deletes all old items, so no cell of the previous content survives.
    table->setRowCount(0);
    table->setRowCount(items.size());
    for (int row = 0; row < items.size(); ++row)
        setRowTexts(table, row, texts(items.at(row)));
}

// Only INT, DINT and REAL tags have a range to show; other types get a single dash.
QString tagRangeText(const HmiTag &tag)
{
    if (tag.type != QLatin1String("INT") && tag.type != QLatin1String("DINT") && tag.type != QLatin1String("REAL"))
        return QStringLiteral("\u2014");
    // A limit the tag has not is shown as a dash: the panel bounds the tag by its type there.
    const QString low = tag.hasMin ? numberText(tag.min) : QStringLiteral("\u2014");
    const QString high = tag.hasMax ? numberText(tag.max) : QStringLiteral("\u2014");
    // Raw 0 to 4000 scaled to 0 to 100 reads "0..4000 → 0..100". Without scaling the same limits
    // read "0 .. 100", and with no upper limit "0 .. —".
    if (tag.scaleEnabled)
        return numberText(tag.rawMin) + QStringLiteral("..") + numberText(tag.rawMax) + QStringLiteral(" \u2192 ")
               + low + QStringLiteral("..") + high;
    return low + QStringLiteral(" .. ") + high;
}

// The source up to its first line break, cut at 64 characters.
QString scriptTableSummary(const QString &source)
{
    // Trimmed before the line break is searched, so blank lines at the top do not produce an empty
    // summary.
    QString first = source.trimmed();
    const int lineEnd = first.indexOf(QLatin1Char('\n'));
    if (lineEnd >= 0)
        first = first.left(lineEnd);
    // A line of exactly 64 characters stays whole; one of 65 becomes 64 plus three dots.
    return first.size() > 64 ? first.left(64) + QStringLiteral("...") : first;
}

} // namespace

// Store commands answer with a text that is empty on success. The result is therefore true when
// the change went through and false when a warning was shown.
bool HmiManagerFrame::shownRefusal(const QString &refusal)
{
    if (!refusal.isEmpty())
        showWarning(refusal);
    return refusal.isEmpty();
}

// Turns the list of files written by a store change into refreshes of just the views that depend
// on them. One change may name several files, so the checks are independent and not an else chain.
// History and followStoreChange come before the early return, so they also run during a load.
void HmiManagerFrame::showProjectChange(const HmiProjectChanged &change)
{
    if (projectHistory)
        projectHistory->refresh();
    followStoreChange(change);
    // A load shows the whole project once its editors are made.
    if (loadingEditors())
        return;
    const auto wrote = [&change](const char *file) { return change.files.contains(QLatin1String(file)); };
    if (wrote("index.json")) {
        refreshScreensPage();
        refreshTemplatesPage();
        refreshDialogsPage();
        // Every screen gets its item placed first; only then is each kind put in order.
        for (const QString &id : screenIds())
            placeScreenItem(id);
        for (const QString &kind : {QStringLiteral("page"), QStringLiteral("template"), QStringLiteral("popup")})
            reorderScreenGroup(kind);
    }
    // The navigation table depends on the screens as well, so a change of the index refreshes it
    // too.
    if (wrote("index.json") || wrote("nav.json"))
        refreshNavTable();
    if (wrote("alarms.json"))
        refreshAlarmsPage();
    if (wrote("scripts.json"))
        refreshScriptsPage();
    if (wrote("tasks.json"))
        refreshTasksPage();
    if (wrote("trends.json"))
        refreshTrendsPage();
    if (wrote("recipes.json"))
        refreshRecipesPage();
    if (wrote("tags.json"))
        refreshTagsPage();
    if (wrote("connections.json"))
        refreshConnectionsPage();
    // Rebuilding the tabs ends in refreshTagsPage. If the selected connection is gone, the page
    // thus falls back to the internal tags.
    if (wrote("tags.json") || wrote("connections.json"))
        refreshTagGroups();
    if (wrote("users.json"))
        refreshUsersPage();
    if (wrote("users.json") || wrote("runtime.json"))
        syncUserSettingsControls();
    if (wrote("runtime.json"))
        refreshRuntimePage();
    if (wrote("locales.json")) {
        refreshLocalesLanguageBox();
        refreshLocalesPage();
        refreshLanguageCombos();
    }
    // Starting a QTimer that is already running restarts its interval, so writes that follow each
    // other faster than that end in one refresh.
    if (wrote("resources")) {
        // Once for a run of pictures written together (an import writes each one by itself).
        resourcesRefreshTimer->start();
        if (galleryRefreshTimer)
            galleryRefreshTimer->start();
    }
    // The tables every road of which redraws the canvases; a road that changes what the canvases show of
    // another table redraws them itself.
    for (const char *shown : {"alarms.json", "locales.json", "nav.json", "users.json"}) {
        // One rebuild covers all four tables, so the loop stops at the first match: alarms.json
        // and users.json written together redraw the canvases once.
        if (wrote(shown)) {
            rebuildEditorCanvases();
            break;
        }
    }
}

void HmiManagerFrame::setAsideUnfinishedText()
{
    // qAsConst keeps the loop from detaching, and so copying, the shared container.
    for (HmiScreenEditor *editor : qAsConst(screenEditors))
        editor->setAsideUnfinishedEdit();
    setAsideNavEdit();
}

// The tag page is not named here because refreshTagGroups refreshes it as its last step.
void HmiManagerFrame::refreshListPages()
{
    refreshTagGroups();
    refreshConnectionsPage();
    refreshAlarmsPage();
    refreshRecipesPage();
    refreshTrendsPage();
    refreshUsersPage();
    refreshLocalesPage();
    refreshScriptsPage();
    refreshTasksPage();
    refreshResourcesPage();
}

// Rebuilds the connection tabs while keeping the selection by connection id, not by tab number,
// since connections may have been added or removed. Each tab carries its id as tab data, and an
// empty id stands for the internal tags.
void HmiManagerFrame::refreshTagGroups()
{
    if (!tagConnectionBar.built())
        return;
    const int current = tagConnectionBar->currentIndex();
    const QString remembered = current >= 0 ? tagConnectionBar->tabData(current).toString() : QString();
    {
        // Removing and adding tabs moves the current index several times. With the signals blocked
        // nobody hears of these passing states, and the page is refreshed once below.
        const QSignalBlocker blocker(tagConnectionBar);
        while (tagConnectionBar->count() > 0)
            tagConnectionBar->removeTab(0);
        tagConnectionBar->addTab(tr("Internal"));
        tagConnectionBar->setTabData(0, QString());
        for (const HmiConnection &connection : store.connections()) {
            const QString label = connection.driver.isEmpty()
                                      ? connection.id
                                      : connection.id + QStringLiteral(" (") + connection.driver + QLatin1Char(')');
            const int index = tagConnectionBar->addTab(label);
            tagConnectionBar->setTabData(index, connection.id);
        }
        // Tab 0, Internal, is the fallback when nothing was remembered or the remembered id no
        // longer exists.
        int select = 0;
        if (!remembered.isEmpty()) {
            for (int i = 0; i < tagConnectionBar->count(); ++i) {
                if (tagConnectionBar->tabData(i).toString().compare(remembered, Qt::CaseInsensitive) == 0)
                    select = i;
            }
        }
        tagConnectionBar->setCurrentIndex(select);
    }
    refreshTagsPage();
}

// Tries the cheap way first: if the same view is already shown and only the content of some tags
// changed, just those rows are rewritten. Otherwise the table is emptied and filled again.
// tagRowsShown records what was filled, so the next call can compare against it.
void HmiManagerFrame::refreshTagsPage()
{
    if (!tagTable.built())
        return;
    // Without a tab bar or a current tab the group is empty, which selects the internal tags.
    const int currentTab = tagConnectionBar ? tagConnectionBar->currentIndex() : -1;
    const QString group = currentTab >= 0 ? tagConnectionBar->tabData(currentTab).toString() : QString();
    const bool showPlc = showPlcMappedCheck && showPlcMappedCheck->isChecked();
    const QVector<HmiTag> &tags = store.tags();
    const auto shownOnPage = [&](const HmiTag &tag) {
        // PLC tags are hidden until the check box is ticked; a missing check box counts as not
        // ticked.
        if (hmiTagOriginIsPlc(tag) && !showPlc)
            return false;
        // The empty group accepts only tags without a connection; it does not mean all tags.
        return group.isEmpty() ? tag.connectionId.isEmpty() : tag.connectionId.compare(group, Qt::CaseInsensitive) == 0;
    };
    QVector<int> changed;
    // True here means that rewriting the listed rows is enough, and the list may be empty.
    if (tagRowsChangedSince(tags, group, showPlc, shownOnPage, &changed)) {
        refillTagRows(changed);
        return;
    }
    // The tag list is an implicitly shared copy: cheap to keep, and unaffected when the store
    // later changes its own. Every tag starts with row -1, meaning not on the page.
    tagRowsShown = {tags, group, showPlc, true, QVector<int>(tags.size(), -1)};
    // A tag is shown under its own name unless an earlier tag holds its id in
    // other letter case (then the lookup by id finds that one, as bindings do);
    // one pass over the ids keeps the page linear in the number of tags.
    QHash<QString, int> firstOfId;
    firstOfId.reserve(tags.size());
    QVector<int> shownRows;
    shownRows.reserve(tags.size());
    for (int index = 0; index < tags.size(); ++index) {
        const QString key = tags.at(index).id.trimmed().toCaseFolded();
        // With "Pump" at index 0 and "pump" at index 1 both fold to the key "pump", which keeps 0.
        // Index 1 then does not own the id and is shown by lookup.
        if (!firstOfId.contains(key))
            firstOfId.insert(key, index);
        if (shownOnPage(tags.at(index)))
            shownRows.append(index);
    }
    const bool sorting = tagTable->isSortingEnabled();
    // With sorting on, setting a cell can move its row at once, and the remaining cells would land
    // in another row. Updates are off as well, to avoid repainting for each cell.
    tagTable->setSortingEnabled(false);
    tagTable->setUpdatesEnabled(false);
    tagTable->setRowCount(0);
    tagTable->setRowCount(shownRows.size());
    for (int row = 0; row < shownRows.size(); ++row) {
        const int index = shownRows.at(row);
        // This is the row before any sorting; refillTagRows checks it before relying on it.
        tagRowsShown.filledRow[index] = row;
        const auto owner = firstOfId.constFind(tags.at(index).id.trimmed().toCaseFolded());
        setTagRow(row, index, owner != firstOfId.constEnd() && *owner == index);
    }
    // Switching sorting back on sorts the table immediately, so this is done while updates are
    // still off.
    tagTable->setSortingEnabled(sorting);
    tagTable->setUpdatesEnabled(true);
    applyPageSearch(tagTable);
}

// True means the shown rows can stay, and changed receives the indexes to rewrite in ascending
// order. False asks for a full fill; changed may then be partly filled and has to be ignored.
bool HmiManagerFrame::tagRowsChangedSince(const QVector<HmiTag> &tags, const QString &group, bool showPlc,
                                          const std::function<bool(const HmiTag &)> &shownOnPage, QVector<int> *changed)
{
    const TagRowsShown &shown = tagRowsShown;
    // Tags are compared index by index, so another group, another filter or another number of tags
    // rules this out. An empty table also goes to the full fill.
    if (!shown.valid || shown.group != group || shown.plc != showPlc || shown.tags.size() != tags.size()
        || tagTable->rowCount() == 0)
        return false;
    // Both lists still share their data, so nothing was written since the last fill and the
    // comparison of every tag can be skipped.
    if (shown.tags.isSharedWith(tags))
        return true;
    for (int index = 0; index < tags.size(); ++index) {
        const HmiTag &before = shown.tags.at(index);
        const HmiTag &after = tags.at(index);
        if (hmiSameTag(before, after))
            continue;
        // A tag that changes its id or its shown name, or moves on or off the page, changes other rows or their
        // order: the page is filled whole then.
        if (before.id != after.id || shownTagName(before) != shownTagName(after)
            || shownOnPage(before) != shownOnPage(after))
            return false;
        // A changed tag that is off the page before and after needs no row.
        if (shownOnPage(after))
            changed->append(index);
    }
    return true;
}

// Rewrites the rows of the given tags in place, whatever order the user has sorted the table into.
// The indexes refer to the store's tag list and must come from tagRowsChangedSince, which made
// sure that names and membership are unchanged.
void HmiManagerFrame::refillTagRows(const QVector<int> &indexes)
{
    // Renewed even when no row changes, so the next comparison starts from the present list.
    tagRowsShown.tags = store.tags();
    if (indexes.isEmpty())
        return;
    const auto holds = [this](int row, int index) {
        const QTableWidgetItem *first = tagTable->item(row, 0);
        return first && first->data(Qt::UserRole).toInt() == index;
    };
    // A tag's row is where the page filled it unless a sort moved it: then it is found by the tag index its
    // first cell holds.
    QHash<int, int> sortedRow;
    const auto rowOf = [&](int index) {
        const int filled = tagRowsShown.filledRow.value(index, -1);
        if (filled >= 0 && holds(filled, index))
            return filled;
        // Built at the first tag that is not in its filled row, then reused. One pass over the
        // table thus serves all later lookups; a row without a first cell is kept under -1.
        if (sortedRow.isEmpty()) {
            for (int row = 0; row < tagTable->rowCount(); ++row)
                sortedRow.insert(tagTable->item(row, 0) ? tagTable->item(row, 0)->data(Qt::UserRole).toInt() : -1, row);
        }
        return sortedRow.value(index, -1);
    };
    // All rows are found before the first one is written. Sorting is then off, so the numbers hold
    // until the loop ends.
    QVector<int> rows;
    for (int index : indexes)
        rows.append(rowOf(index));
    const bool sorting = tagTable->isSortingEnabled();
    tagTable->setSortingEnabled(false);
    for (int i = 0; i < indexes.size(); ++i) {
        // The row keeps the name it showed: neither the id nor the shown name changed.
        if (rows.at(i) >= 0)
            setTagRow(rows.at(i), indexes.at(i),
                      tagTable->item(rows.at(i), 0)->text() == shownTagName(store.tags().at(indexes.at(i))));
    }
    tagTable->setSortingEnabled(sorting);
    applyPageSearch(tagTable);
}

// ownName tells whether this tag is the first holder of its id. If not, the name comes from the
// lookup by id, which leads to the earlier tag. The index is the tag's place in the store and is
// unrelated to the row.
void HmiManagerFrame::setTagRow(int row, int index, bool ownName)
{
    const HmiTag &tag = store.tags().at(index);
    const QString shown = ownName ? shownTagName(tag) : tagVarName(tag.id);
    // An address entered as text wins; only a blank one is composed from type, offset and bit.
    QString address = tag.address.trimmed();
    if (address.isEmpty())
        address = Hmi::composeDeviceAddress(tag.addrType, tag.addrOffset, tag.addrBit, QString());
    setRowTexts(tagTable, row,
                {shown, tag.type, tag.comment, address, tagRangeText(tag), QString::number(tag.cycleMs), tag.rw,
                 tagVarName(tag.qualityVar)});
    QTableWidgetItem *first = tagTable->item(row, 0);
    // setRowTexts has just replaced the cell, so the index must be stored again. Without it
    // refillTagRows could not find the row after a sort.
    first->setData(Qt::UserRole, index);
    // The tooltip gives the id only where the visible name differs from it by more than letter
    // case.
    if (shown.compare(tag.id, Qt::CaseInsensitive) != 0)
        first->setToolTip(tr("Tag id: %1").arg(tag.id));
}

void HmiManagerFrame::refreshConnectionsPage()
{
    if (!connectionTable.built())
        return;
    fillTable<HmiConnection>(connectionTable, store.connections(), [](const HmiConnection &connection) {
        QString host = QStringLiteral("-");
        // A connection without a link of its own is shown by the default link of its driver.
        const QString link = connection.link.isEmpty() ? Hmi::defaultLinkForDriver(connection.driver) : connection.link;
        // Host plc1 with port 502 reads "plc1:502", and COM3 at 9600 baud reads "COM3@9600". A
        // link whose host or serial port is empty, or any link not named here, keeps the dash.
        if (link == QLatin1String("ethernet") && !connection.host.isEmpty())
            host = connection.host + QLatin1Char(':') + QString::number(connection.port);
        else if ((link == QLatin1String("rs232") || link == QLatin1String("rs485")) && !connection.serialPort.isEmpty())
            host = connection.serialPort + QLatin1Char('@') + QString::number(connection.baudRate);
        else if (link == QLatin1String("inproc"))
            host = QStringLiteral("inproc");
        return QStringList{connection.id,
                           connection.driver,
                           host,
                           QString::number(connection.timeoutMs),
                           connection.driverVersion.isEmpty() ? QStringLiteral("-") : connection.driverVersion,
                           connection.description};
    });
    applyPageSearch(connectionTable);
}

void HmiManagerFrame::refreshAlarmsPage()
{
    if (!alarmTable.built())
        return;
    // An empty mode is shown as "bool"; the alarm itself is not changed.
    fillTable<HmiAlarmDef>(alarmTable, store.alarms(), [this](const HmiAlarmDef &alarm) {
        return QStringList{alarm.id,    alarm.message,
                           alarm.description, alarm.severity,
                           alarm.group, alarm.mode.isEmpty() ? QStringLiteral("bool") : alarm.mode,
                           tagVarName(alarm.var)};
    });
    applyPageSearch(alarmTable);
}

void HmiManagerFrame::refreshRecipesPage()
{
    if (!recipeTable.built())
        return;
    fillTable<HmiRecipe>(recipeTable, store.recipes(), [this](const HmiRecipe &recipe) {
        QStringList params;
        // Each parameter reads name=value, so two of them give a cell such as "Speed=10, Temp=80".
        for (const HmiRecipeParam &param : recipe.params)
            params.append(tagVarName(param.var) + QLatin1Char('=') + param.value);
        return QStringList{recipe.id, recipe.name, recipe.description, params.join(QStringLiteral(", "))};
    });
    applyPageSearch(recipeTable);
}

void HmiManagerFrame::refreshTrendsPage()
{
    if (!trendTable.built())
        return;
    // Pens are joined like recipe parameters, but with the colour after the equals sign.
    fillTable<HmiTrendDef>(trendTable, store.trends(), [this](const HmiTrendDef &trend) {
        QStringList pens;
        for (const HmiTrendPen &pen : trend.pens)
            pens.append(tagVarName(pen.var) + QLatin1Char('=') + pen.color);
        return QStringList{trend.id, trend.name, trend.description,
                           numberText(trend.min) + QStringLiteral(" .. ") + numberText(trend.max),
                           pens.join(QStringLiteral(", "))};
    });
    applyPageSearch(trendTable);
}

void HmiManagerFrame::refreshUsersPage()
{
    if (!userTable.built())
        return;
    // Only whether a secret exists is shown, never the secret.
    fillTable<HmiUser>(userTable, store.users(), [](const HmiUser &user) {
        // Any secret kind that does not normalise to "password" is labelled PIN.
        return QStringList{user.id,
                           user.name,
                           QString::number(user.level),
                           hmiNormalizeSecretKind(user.secretKind) == QLatin1String("password") ? QStringLiteral("Password")
                                                                                                 : QStringLiteral("PIN"),
                           hmiUserHasPin(user) ? QStringLiteral("(hash only)") : QString(),
                           user.description};
    });
    applyPageSearch(userTable);
}

// Does not use fillTable because the columns vary too: one for the key and one for each language,
// so two languages make three columns.
void HmiManagerFrame::refreshLocalesPage()
{
    if (!localeTable.built())
        return;
    const QStringList languages = store.locales().languages;
    localeTable->setRowCount(0);
    // Set before the header labels, since labels beyond the column count are ignored.
    localeTable->setColumnCount(languages.size() + 1);
    localeTable->setHorizontalHeaderLabels(QStringList{tr("Key")} + languages);
    localeTable->setRowCount(store.locales().strings.size());
    // Keys in a stable order: the hash has none of its own.
    QStringList keys = store.locales().strings.keys();
    keys.sort();
    for (int row = 0; row < keys.size(); ++row) {
        QStringList texts{keys.at(row)};
        // A language missing from the row gives an empty text, so the cells stay aligned with the
        // headers.
        const HmiLocaleRow strings = store.locales().strings.value(keys.at(row));
        for (const QString &language : languages)
            texts.append(strings.value(language));
        setRowTexts(localeTable, row, texts);
    }
    applyPageSearch(localeTable);
}

void HmiManagerFrame::refreshScriptsPage()
{
    if (!scriptTable.built())
        return;
    // The cell gets only a one-line summary of the source, as scripts may run over many lines.
    fillTable<Hmi::ScriptLibDef>(scriptTable, store.scripts(), [](const Hmi::ScriptLibDef &script) {
        return QStringList{script.id, script.description, scriptTableSummary(script.source)};
    });
    applyPageSearch(scriptTable);
}

void HmiManagerFrame::refreshTasksPage()
{
    if (!taskTable.built())
        return;
    fillTable<Hmi::TaskDef>(taskTable, store.tasks(), [this](const Hmi::TaskDef &task) {
        QString trigger = QStringLiteral("\u2014");
        // Both spellings of the tag change event are accepted, and the trigger cell then lists the
        // watched tags.
        if (task.event == QLatin1String("onTagChange") || task.event == QLatin1String("tagChange")) {
            QStringList tags;
            for (const QString &tag : task.tags)
                tags.append(tagVarName(tag));
            trigger = tags.join(QStringLiteral(", "));
        } else if (task.event == QLatin1String("onSchedule")) {
            // A positive cycle wins over the time of day: 500 reads "500 ms", while 0 shows
            // atTime. Events other than tag changes and schedules keep the dash.
            trigger = task.cycleMs > 0 ? QString::number(task.cycleMs) + QStringLiteral(" ms") : task.atTime;
        }
        // A script id takes precedence over inline source. With neither of them the cell stays
        // empty.
        QString script = task.scriptId.trimmed();
        if (script.isEmpty() && !task.source.trimmed().isEmpty())
            script = tr("(inline)");
        return QStringList{task.id, task.event, task.description, trigger, script};
    });
    applyPageSearch(taskTable);
}
