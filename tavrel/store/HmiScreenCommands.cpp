/*
 * Carries out the commands that create, copy, import, delete, reorder and configure the screens of
 * an HMI project, and supplies a table that draws random uses of them. A command reads the current
 * index and documents from m_store and changes the project through addScreen or apply, whose
 * refusal text goes back to the caller. New screens from templates, copies and imports all end in
 * make, so the id and the name fallback are settled in one place. A sampler from the table sees a
 * const project, fixes its arguments at that moment and returns a description with a closure that
 * later runs the command on a store.
 */
#include "HmiScreenCommands.h"

#include <tavrel/model/HmiFreshIds.h>
#include <tavrel/store/HmiPackFiles.h>
#include <tavrel/store/HmiProjectCommands.h>
#include <tavrel/store/HmiProjectRename.h>
#include <tavrel/store/HmiProjectStore.h>
#include <tavrel/store/HmiTableCommands.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QPoint>
#include <QTemporaryDir>

#include <algorithm>

namespace {

bool isTemplate(const HmiDocument &document)
{
    return document.kind.compare(QLatin1String("template"), Qt::CaseInsensitive) == 0;
}

} // namespace

// An id counts as taken when the project's index finds it. That lookup ignores case, so a base of
// "main" is not free while "Main" is listed.
QString HmiScreenCommands::freshScreenId(const QString &base) const
{
    return hmiFreshScreenId(base, [this](const QString &id) { return m_store.index().indexOfScreen(id) >= 0; });
}

// With exactId the id goes to the store as given, and the store may refuse it. Without it the id
// first passes through freshScreenId, so the caller must read the id really used from the result.
// With step false the store receives an empty label.
HmiScreenCommandResult HmiScreenCommands::make(const QString &screenId, const HmiDocument &source, bool exactId,
                                               bool step)
{
    HmiScreenCommandResult result;
    result.screenId = exactId ? screenId : freshScreenId(screenId);
    HmiDocument document = source;
    document.screenId = result.screenId;
    // The fallback uses the final id, not the requested one, so an unnamed screen is named after
    // the id it is stored under.
    if (document.name.isEmpty())
        document.name = result.screenId;
    const QString label = step ? tr("New screen %1").arg(result.screenId) : QString();
    // A refused screen leaves the result with an empty id beside the refusal text, so the id that
    // was tried cannot be mistaken for a screen that exists.
    if (!m_store.addScreen(document, &result.refusal, label))
        result.screenId.clear();
    return result;
}

// Turns a copy of the source into a template; the source itself is not changed. The copy goes
// through make with exactId false, so the id may still change if the index holds it.
HmiScreenCommandResult HmiScreenCommands::makeTemplate(const QString &screenId, const HmiDocument &source)
{
    HmiDocument copy = source;
    // A source with neither id nor elements stands for "no source". The template then starts as an
    // empty screen of the project's runtime size. A source that has an id but no elements is still
    // copied, with its other settings.
    if (source.screenId.isEmpty() && source.elements.isEmpty()) {
        const QSize size = m_store.runtime().screenSize();
        copy = HmiDocument::makeEmpty(screenId, size.width(), size.height());
    }
    copy.screenId = screenId;
    // A name equal to the source's id is treated as a default, not as one somebody chose. Source
    // "Main" named "Main" takes the new id as its name, while "Main" named "Boiler" stays
    // "Boiler".
    if (copy.name.isEmpty() || copy.name == source.screenId)
        copy.name = screenId;
    copy.kind = QStringLiteral("template");
    // The copy drops the template its source rested on, so the new template does not refer to
    // another one.
    copy.templateScreenId.clear();
    return make(screenId, copy, false);
}

// Stores a copy of the screen under a fresh id that also becomes its name. The kind is not
// touched, so a copied template is a template too.
HmiScreenCommandResult HmiScreenCommands::duplicate(const QString &screenId)
{
    // For a key that is not there, value() returns a default-constructed document; its empty
    // screenId is the sign for "not found".
    HmiDocument copy = m_store.documents().value(screenId);
    if (copy.screenId.isEmpty())
        return {tr("Screen %1 was not found.").arg(screenId), {}, {}};
    // The id is picked here and not left to make, because the name has to be set to the same id.
    const QString id = freshScreenId(copy.screenId);
    copy.screenId = id;
    copy.name = id;
    return make(id, copy, false);
}

HmiScreenCommandResult HmiScreenCommands::saveAsTemplate(const QString &screenId)
{
    const HmiDocument document = m_store.documents().value(screenId);
    if (document.screenId.isEmpty())
        return {tr("Screen %1 was not found.").arg(screenId), {}, {}};
    // "Main" asks for "Main_tpl". Picking the fresh id before the call lets makeTemplate use the
    // final id as the name too.
    return makeTemplate(freshScreenId(screenId + QStringLiteral("_tpl")), document);
}

// Reads a screen from a JSON file and stores it under an id that is free in this project. A file
// that cannot be read or fails the bound check ends with a refusal before the store is touched.
// The notice is separate from a refusal: it tells why an accepted screen got another id.
HmiScreenCommandResult HmiScreenCommands::importFile(const QString &path)
{
    HmiScreenCommandResult result;
    QJsonObject json;
    if (!hmiReadJsonFile(path, &json, &result.refusal))
        return result;
    // The check works on the raw JSON, so a file at fault is turned down before a document is
    // built from it.
    const QString bound = hmiScreenBoundFault(json);
    if (!bound.isEmpty())
        return {tr("Cannot import %1: %2").arg(path, bound), {}, {}};
    HmiDocument document = HmiDocument::fromJson(json);
    // The id is sought in three places: the file's own screenId, then the file name without its
    // last suffix ("pump.v2.json" gives "pump.v2"), then "Screen". This way the candidate is not
    // empty when it is checked below.
    QString candidate = document.screenId;
    if (candidate.isEmpty())
        candidate = QFileInfo(path).completeBaseName();
    if (candidate.isEmpty())
        candidate = QStringLiteral("Screen");
    const QString id = freshScreenId(candidate);
    const QString fault = hmiScreenIdFault(candidate);
    // The holder has to be looked up before make runs, since afterwards the index may list the
    // imported screen as well.
    const int holder = m_store.index().indexOfScreen(candidate);
    QString notice;
    // A faulty id is reported first, and the case clash is considered only for a valid one. An id
    // that is held in exactly the same spelling gives no notice; the result's screenId shows the
    // new id.
    if (!fault.isEmpty())
        notice = tr("The screen id %1 cannot be taken: %2 The screen was imported as %3.").arg(candidate, fault, id);
    // Ids compare as the index compares them: an id held in another case is taken too.
    else if (holder >= 0 && m_store.index().screens.at(holder).screenId != candidate)
        notice = tr("The screen id %1 differs from the screen %2 only in case: the screen was imported as %3.")
                     .arg(candidate, m_store.index().screens.at(holder).screenId, id);
    document.snapGeometry(8);
    // The id is already fresh and the notice names it, so it is passed as exact; picking again
    // could make the two disagree.
    result = make(id, document, true);
    // A refused import carries only its refusal, because the notice speaks of a screen that was
    // imported.
    if (result.taken())
        result.notice = notice;
    return result;
}

// Deletes the screen and repairs what pointed at it: the index row, the startup screen, the
// template references and the navigation bar. All of it happens in one apply. Actions on other
// screens that open this one are left as they are; referencesTo lists them.
HmiScreenCommandResult HmiScreenCommands::remove(const QString &screenId)
{
    // The kind must be read before the edit, which removes the document that holds it.
    const bool wasTemplate = isTemplate(m_store.documents().value(screenId));
    // The lambda captures by reference, so it is valid only while this call is running.
    const HmiApplied applied = m_store.apply({tr("Delete screen %1").arg(screenId), [&](HmiProjectEdit &edit) {
        edit.documents().remove(screenId);
        const int index = edit.project().index().indexOfScreen(screenId);
        if (index >= 0)
            edit.index().screens.removeAt(index);
        // A deleted startup screen is replaced by the first one in the list, or by none when the
        // list is empty. The order matters: the row is removed above, and this step counts on the
        // list it reads showing that removal.
        if (edit.project().index().startupScreenId == screenId)
            edit.index().startupScreenId =
                edit.project().index().screens.isEmpty() ? QString() : edit.project().index().screens.first().screenId;
        if (wasTemplate)
            retargetTemplate(edit, screenId, QString());
        // The navigation bar's items of the screen go with it, in the same step.
        const QVector<HmiNavItem> &items = edit.project().nav().items;
        // The bar is searched through the read-only project first, so edit.nav() is requested only
        // when there is an item to drop. The remaining items keep their order.
        if (std::any_of(items.cbegin(), items.cend(), [&](const HmiNavItem &item) { return item.names(screenId); })) {
            QVector<HmiNavItem> &kept = edit.nav().items;
            kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const HmiNavItem &item) { return item.names(screenId); }),
                       kept.end());
        }
    }});
    // Whether something was deleted is judged by what apply reports as changed. If it reports no
    // files and no screens, the returned id is empty.
    const bool removed = !applied.files.isEmpty() || !applied.screens.isEmpty();
    return {applied.refusal, removed ? screenId : QString(), {}};
}

// Moves a screen among those of its own kind. toIndex is the gap to insert at, counted within that
// kind and before the screen is taken out. Take the index A, T, B, C, where T is a template and
// the others are pages: moving A to 2 gives B, T, A, C. An empty return also covers the cases
// where nothing had to move.
QString HmiScreenCommands::move(const QString &screenId, int toIndex)
{
    const QVector<HmiScreenRef> &screens = m_store.index().screens;
    const QString kind = m_store.documents().value(screenId).kind;
    const auto sameKind = [&](const HmiScreenRef &screen) {
        return m_store.documents().value(screen.screenId).kind.compare(kind, Qt::CaseInsensitive) == 0;
    };
    // places holds the index rows of this kind and same holds the screens in them, entry for
    // entry. In the example places is 0, 2, 3 and same is A, B, C.
    QList<int> places;
    QVector<HmiScreenRef> same;
    int position = -1;
    for (int i = 0; i < screens.size(); ++i) {
        if (!sameKind(screens.at(i)))
            continue;
        if (screens.at(i).screenId.compare(screenId, Qt::CaseInsensitive) == 0)
            position = same.size();
        places.append(i);
        same.append(screens.at(i));
    }
    // A screen the project does not list has no place to move from.
    if (position < 0)
        return QString();
    // The upper bound is the size itself, which means "after the last one". Taking out the screen
    // shifts every later gap down by one, hence the decrement: A at position 0 with a target of 2
    // ends at 1.
    int target = qBound(0, toIndex, same.size());
    if (position < target)
        --target;
    // Both gaps next to the screen lead back to its own position, so dropping it there makes no
    // step.
    if (target == position)
        return QString();
    same.insert(target, same.takeAt(position));
    return m_store
        .apply({hmiFileStep("index.json"),
                [&](HmiProjectEdit &edit) {
                    // The reordered screens are written back into the same rows, so screens of
                    // other kinds keep their rows.
                    for (int i = 0; i < places.size(); ++i)
                        edit.index().screens[places.at(i)] = same.at(i);
                }})
        .refusal;
}

// The startup screen must be listed in the index and be of kind "page", so a template is refused
// here before the store is asked.
QString HmiScreenCommands::setStartup(const QString &screenId)
{
    if (m_store.index().indexOfScreen(screenId) < 0
        || m_store.documents().value(screenId).kind.compare(QLatin1String("page"), Qt::CaseInsensitive) != 0)
        return tr("Cannot set %1 as startup screen.").arg(screenId);
    return m_store
        .apply({hmiFileStep("index.json"), [&](HmiProjectEdit &edit) { edit.index().startupScreenId = screenId; }})
        .refusal;
}

// Sets the project-wide template; an empty id means none. The id is not compared with the index
// here, so a refusal comes from apply.
QString HmiScreenCommands::setDefaultTemplate(const QString &templateId)
{
    return m_store
        .apply({hmiFileStep("runtime.json"), [&](HmiProjectEdit &edit) { edit.runtime().templateScreenId = templateId; }})
        .refusal;
}

// Replaces the whole navigation data, not single items. To change one item, copy the current bar,
// alter the copy and pass it in, as the "navigation item" sampler does.
QString HmiScreenCommands::setNavigation(const HmiNav &nav)
{
    return m_store.apply({hmiFileStep("nav.json"), [&nav](HmiProjectEdit &edit) { edit.nav() = nav; }}).refusal;
}

QStringList HmiScreenCommands::screensUsingTemplate(const QString &templateId) const
{
    QStringList users;
    // Without this return an empty id would match every screen that resolves to no template.
    if (templateId.isEmpty())
        return users;
    for (const HmiScreenRef &entry : m_store.index().screens) {
        const HmiDocument document = m_store.documents().value(entry.screenId);
        // The comparison uses the resolved template, which takes the runtime settings into
        // account, and not just the document's own templateScreenId.
        if (hmiResolveTemplateScreenId(document, m_store.runtime()).compare(templateId, Qt::CaseInsensitive) == 0)
            users.append(entry.screenId);
    }
    return users;
}

// Lists where other screens and the navigation bar lead to this screen, as text such as
// "Main/button1". The screen's links to itself are left out.
QStringList HmiScreenCommands::referencesTo(const QString &screenId) const
{
    QStringList found;
    for (const HmiScreenRef &entry : m_store.index().screens) {
        if (entry.screenId.compare(screenId, Qt::CaseInsensitive) == 0)
            continue;
        for (const HmiElement &element : m_store.documents().value(entry.screenId).elements) {
            // any_of stops at the first matching action, so an element with several actions to the
            // screen is listed once.
            const bool goes = std::any_of(element.actions.cbegin(), element.actions.cend(), [&screenId](const HmiAction &a) {
                return (a.cmd == QLatin1String("gotoScreen") || a.cmd == QLatin1String("openPopup"))
                       && a.screenId.compare(screenId, Qt::CaseInsensitive) == 0;
            });
            if (goes)
                found.append(entry.screenId + QLatin1Char('/') + element.id);
        }
    }
    for (const HmiNavItem &item : m_store.nav().items) {
        if (item.screenId.compare(screenId, Qt::CaseInsensitive) == 0)
            found.append(tr("navigation bar"));
    }
    return found;
}

// Points everything that names oldId as its template, the project default included, to newId. It
// works inside the caller's edit, so the change belongs to the same step; remove passes an empty
// newId to clear the references.
void HmiScreenCommands::retargetTemplate(HmiProjectEdit &edit, const QString &oldId, const QString &newId)
{
    if (edit.project().runtime().templateScreenId.compare(oldId, Qt::CaseInsensitive) == 0)
        edit.runtime().templateScreenId = newId;
    for (auto it = edit.project().documents().cbegin(); it != edit.project().documents().cend(); ++it) {
        if (it->templateScreenId.compare(oldId, Qt::CaseInsensitive) == 0)
            edit.document(it.key()).templateScreenId = newId;
    }
}

namespace {

using Use = std::optional<HmiCommandUse>;

// A command on one listed screen, drawn.
HmiCommandSampler onScreen(const char *what, std::function<QString(HmiProjectStore &, const QString &)> call)
{
    // The text behind "what" is kept as a bare pointer, so it must outlive the sampler; the string
    // literals passed in the table do. With no screen to draw, the sampler returns nullopt and
    // there is no command to run.
    return [what, call](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
        const QString screenId = hmiDrawnScreen(project, random);
        if (screenId.isEmpty())
            return std::nullopt;
        return HmiCommandUse{QLatin1String(what) + QLatin1Char(' ') + screenId,
                             [call, screenId](HmiProjectStore &store) { return call(store, screenId); }};
    };
}

// A new screen's id: now and then one a screen holds, in its case or another.
QString drawnScreenId(const HmiProjectStore &project, QRandomGenerator &random)
{
    const QString listed = hmiDrawnScreen(project, random);
    // A quarter of the draws try a listed id, as it stands or in upper case, and a quarter try an
    // id with spaces such as "Bad id 2". The others, and the first case in a project without
    // screens, give "S0" to "S29".
    switch (random.bounded(4u)) {
    case 0:
        if (!listed.isEmpty())
            return random.bounded(2u) == 0 ? listed : listed.toUpper();
        break;
    case 1:
        return QStringLiteral("Bad id %1").arg(random.bounded(3u));
    default:
        break;
    }
    return QStringLiteral("S%1").arg(random.bounded(30u));
}

// An arrow key on a selection of a listed screen (all of its elements, or those from its middle on): the
// selection moved by a step of the key, or by a grid's step with Shift.
HmiDocument arrowKeyedScreen(const HmiProjectStore &project, const QString &screenId, QRandomGenerator &random)
{
    static const QPoint keys[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {8, 0}, {0, -8}};
    const QPoint key = keys[random.bounded(6u)];
    HmiDocument document = project.documents().value(screenId);
    // The start is drawn once, before the loop. With 5 elements it is 0 or 2, so either all move
    // or those at 2, 3 and 4; an empty screen comes back unchanged.
    for (int at = random.bounded(2u) ? 0 : document.elements.size() / 2; at < document.elements.size(); ++at) {
        document.elements[at].x += key.x();
        document.elements[at].y += key.y();
    }
    return document;
}

// A rotation of a selection of a listed screen (all of its elements, or those from its middle on): clockwise or
// counter-clockwise.
HmiDocument rotatedScreen(const HmiProjectStore &project, const QString &screenId, QRandomGenerator &random)
{
    const int degrees = random.bounded(2u) ? 90 : -90;
    HmiDocument document = project.documents().value(screenId);
    // Each element is turned by its own call, which receives no common centre for the selection.
    for (int at = random.bounded(2u) ? 0 : document.elements.size() / 2; at < document.elements.size(); ++at)
        hmiTurnElement(&document.elements[at], degrees);
    return document;
}

// An editor's edit of a listed screen: elements added, one moved, one removed, its name, or its first script of an
// event taken away, as the event's row picking "(none)" takes it.
HmiDocument editedScreen(const HmiProjectStore &project, const QString &screenId, QRandomGenerator &random)
{
    HmiDocument document = project.documents().value(screenId);
    // Moving and removing both need an element to pick, so an empty screen is steered to adding
    // some.
    const int choice = document.elements.isEmpty() ? 0 : int(random.bounded(5u));
    if (choice == 0) {
        document.elements += hmiDrawnElements(project, screenId, random);
    } else if (choice == 1) {
        HmiElement &moved = document.elements[int(random.bounded(quint32(document.elements.size())))];
        moved.x += 8;
    } else if (choice == 2) {
        document.elements.removeAt(int(random.bounded(quint32(document.elements.size()))));
    } else if (choice == 3) {
        document.name = QStringLiteral("Page %1").arg(random.bounded(10u));
    } else {
        // hmiDrawn needs a list to draw from. A screen without scripts uses "onOpen", which tries
        // the removal of a script that is not there.
        const QString event = document.scripts.isEmpty() ? QStringLiteral("onOpen") : hmiDrawn(document.scripts, random).event;
        document.setScriptLibId(event, QString());
    }
    return document;
}

// An editor's write of a listed screen as edited, a step of that label.
auto screenWriteSampler(HmiDocument (*edited)(const HmiProjectStore &, const QString &, QRandomGenerator &),
                        const char *label)
{
    // The edited document is made while sampling and stored whole in the closure. Running it
    // writes that version, whatever the store's screen looks like by then.
    return [edited, label](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
        const QString id = hmiDrawnScreen(project, random);
        if (id.isEmpty())
            return std::nullopt;
        const HmiDocument document = edited(project, id, random);
        return HmiCommandUse{QStringLiteral("write ") + id, [document, label](HmiProjectStore &store) {
                                 return store
                                     .apply({QCoreApplication::translate("HmiScreenEditor", label),
                                             [&document](HmiProjectEdit &edit) {
                                                 // When writeScreen returns false, the step is
                                                 // refused with an empty text, so this refusal brings
                                                 // no message of its own.
                                                 if (!edit.writeScreen(document))
                                                     edit.refuse(QString());
                                             }})
                                     .refusal;
                             }};
    };
}

} // namespace

// Each row pairs a command's name with its sampler. Several samplers draw unfit arguments on
// purpose, so a refusal is an expected outcome of a run and is returned as text.
std::vector<HmiProjectCommand> hmiScreenCommandTable()
{
    return {
        {QStringLiteral("make screen"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString id = drawnScreenId(project, random);
             HmiDocument document = HmiDocument::makeEmpty(id, 800, 480);
             document.elements = hmiDrawnElements(project, QString(), random);
             // Half of the draws send the id to the store unchanged, so taken ids reach its own
             // checks; the other half go through freshScreenId.
             const bool exact = random.bounded(2u) == 0;
             return HmiCommandUse{QStringLiteral("make ") + id, [id, document, exact](HmiProjectStore &store) {
                                      return HmiScreenCommands(store).make(id, document, exact).refusal;
                                  }};
         }},
        {QStringLiteral("make template"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString id = drawnScreenId(project, random);
             // If no screen can be drawn, the source is a default document, which leads
             // makeTemplate into its empty-screen branch. So nullopt is not needed here.
             const HmiDocument source = project.documents().value(hmiDrawnScreen(project, random));
             return HmiCommandUse{QStringLiteral("make template ") + id, [id, source](HmiProjectStore &store) {
                                      return HmiScreenCommands(store).makeTemplate(id, source).refusal;
                                  }};
         }},
        {QStringLiteral("duplicate screen"), onScreen("duplicate", [](HmiProjectStore &store, const QString &id) {
             return HmiScreenCommands(store).duplicate(id).refusal;
         })},
        {QStringLiteral("save screen as template"), onScreen("save as template", [](HmiProjectStore &store, const QString &id) {
             return HmiScreenCommands(store).saveAsTemplate(id).refusal;
         })},
        {QStringLiteral("delete screen"), onScreen("delete", [](HmiProjectStore &store, const QString &id) {
             return HmiScreenCommands(store).remove(id).refusal;
         })},
        {QStringLiteral("import screen"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             HmiDocument document = HmiDocument::makeEmpty(drawnScreenId(project, random), 800, 480);
             document.elements = hmiDrawnElements(project, QString(), random);
             // The shift takes an x that was a multiple of 8 off it, which gives the snapping in
             // importFile something to do.
             for (HmiElement &element : document.elements)
                 element.x += 3;
             const QByteArray file = QJsonDocument(document.toJson()).toJson();
             return HmiCommandUse{QStringLiteral("import ") + document.screenId, [file](HmiProjectStore &store) {
                                      // The folder lives only for this run and is deleted with its
                                      // content when the closure returns, so the import has to
                                      // finish inside it.
                                      const QTemporaryDir folder;
                                      QFile written(folder.filePath(QStringLiteral("screen.json")));
                                      if (!folder.isValid() || !written.open(QIODevice::WriteOnly)
                                          || written.write(file) != file.size())
                                          return QStringLiteral("The screen file could not be written.");
                                      // Closing flushes the buffered bytes; importFile opens the
                                      // file by name and would otherwise find it incomplete.
                                      written.close();
                                      return HmiScreenCommands(store).importFile(written.fileName()).refusal;
                                  }};
         }},
        {QStringLiteral("rename screen"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString from = hmiDrawnScreen(project, random);
             if (from.isEmpty())
                 return std::nullopt;
             // One draw in four renames to the same id in upper case: "Main" to "MAIN", or "S3" to
             // itself.
             const QString to = random.bounded(4u) == 0 ? from.toUpper() : drawnScreenId(project, random);
             return HmiCommandUse{QStringLiteral("rename screen %1 to %2").arg(from, to), [from, to](HmiProjectStore &store) {
                                      QString refusal;
                                      HmiStoreRename::make(&store, {HmiRename::Of::Screen, from, to}, &refusal);
                                      return refusal;
                                  }};
         }},
        {QStringLiteral("move screen"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             const QString id = hmiDrawnScreen(project, random);
             if (id.isEmpty())
                 return std::nullopt;
             // The range runs from 0 to the count of all screens, while move counts only one kind.
             // With 3 pages and 1 template a page may draw 4, which move limits to 3.
             const int to = int(random.bounded(quint32(project.index().screens.size() + 1)));
             return HmiCommandUse{QStringLiteral("move %1 to %2").arg(id).arg(to),
                                  [id, to](HmiProjectStore &store) { return HmiScreenCommands(store).move(id, to); }};
         }},
        {QStringLiteral("startup screen"), onScreen("startup", [](HmiProjectStore &store, const QString &id) {
             return HmiScreenCommands(store).setStartup(id);
         })},
        {QStringLiteral("default template"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // A listed screen (a template or not), or none.
             const QString id = random.bounded(3u) == 0 ? QString() : hmiDrawnScreen(project, random);
             return HmiCommandUse{QStringLiteral("default template ") + id,
                                  [id](HmiProjectStore &store) { return HmiScreenCommands(store).setDefaultTemplate(id); }};
         }},
        {QStringLiteral("navigation"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // A screen listed up to twice, under few labels: a bar naming one twice is refused.
             HmiNav nav = project.nav();
             // Only the items are replaced; whatever else the copied navigation data holds stays.
             nav.items.clear();
             for (const HmiScreenRef &screen : project.index().screens) {
                 for (quint32 times = random.bounded(3u); times > 0; --times)
                     nav.items.append({QStringLiteral("N%1").arg(random.bounded(2u)), screen.screenId});
             }
             return HmiCommandUse{QStringLiteral("navigation of %1 items").arg(nav.items.size()),
                                  [nav](HmiProjectStore &store) { return HmiScreenCommands(store).setNavigation(nav); }};
         }},
        {QStringLiteral("navigation item"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // The page's row edits: a listed screen's item checked in at a drawn place (refused when the bar
             // names it already), or one taken away.
             HmiNav nav = project.nav();
             const QString screen = hmiDrawnScreen(project, random);
             const bool add = nav.items.isEmpty() || random.bounded(2u) == 0;
             if (add && screen.isEmpty())
                 return std::nullopt;
             // An insertion may also go behind the last item, so its range is one larger. An empty
             // bar forces add above, so a removal has at least one item to draw from.
             const int at = int(random.bounded(quint32(nav.items.size() + (add ? 1 : 0))));
             if (add)
                 nav.items.insert(at, {QStringLiteral("N%1").arg(random.bounded(2u)), screen});
             else
                 nav.items.removeAt(at);
             return HmiCommandUse{QStringLiteral("navigation item %1 %2").arg(add ? "added" : "removed").arg(at),
                                  [nav](HmiProjectStore &store) { return HmiScreenCommands(store).setNavigation(nav); }};
         }},
        {QStringLiteral("write screen"), screenWriteSampler(editedScreen, "Edit")},
        {QStringLiteral("write screen moved by an arrow key"), screenWriteSampler(arrowKeyedScreen, "Move")},
        {QStringLiteral("write screen turned by a rotation"), screenWriteSampler(rotatedScreen, "Rotate")},
    };
}
