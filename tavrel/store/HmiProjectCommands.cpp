/*
 * Builds one list of project commands together with samplers that draw concrete uses of them. A
 * sampler here reads the project without changing it, takes its choices from the generator and
 * returns a label and a closure; the command itself runs only when that closure is called with a
 * store. The closures hold the drawn values by copy, but places and ids fit the project as it was
 * when sampled, so a use should run before that project changes. The order and number of draws
 * decide what a seed yields, so reordering them changes the outcome even where the logic stays the
 * same.
 */
#include "HmiProjectCommands.h"

#include "HmiPictureCommands.h"
#include "HmiProjectStore.h"
#include "HmiTableCommands.h"

#include <tavrel/model/HmiBindingResolve.h>
#include <tavrel/model/HmiScreenWrite.h>

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

using Use = std::optional<HmiCommandUse>;

// A command of the table pages on a row of one table: added, edited at a drawn place, or removed there.
template <class Row, class Commands = HmiRowCommands<Row>>
HmiCommandSampler onRows(const char *what, std::function<Row(const HmiProjectStore &, QRandomGenerator &)> drawnRow,
                         const QVector<Row> &(HmiProjectStore::*rows)() const)
{
    // The sampler keeps the bare pointer what, so the text must outlive it; the table below passes
    // string literals. Commands lets a table use a class other than HmiRowCommands, as the
    // connections do.
    return [what, drawnRow, rows](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
        const int count = (project.*rows)().size();
        // An empty table has no row to edit or remove, so the choice falls to 0, add, without a
        // draw. With four rows the choice is 0 to 2 and the place 0 to 3.
        const quint32 choice = count == 0 ? 0 : random.bounded(3u);
        const int at = count == 0 ? 0 : int(random.bounded(quint32(count)));
        // Drawn for a removal too, which has no use for it. Moving this into the branches would
        // shift the later draws of the same seed.
        const Row row = drawnRow(project, random);
        const QString name = QLatin1String(what) + QLatin1Char(' ');
        if (choice == 0)
            return HmiCommandUse{name + QStringLiteral("add"), [row](HmiProjectStore &store) { return Commands(store).add(row); }};
        if (choice == 1)
            return HmiCommandUse{name + QStringLiteral("edit %1").arg(at),
                                 [row, at](HmiProjectStore &store) { return Commands(store).edit(at, row); }};
        return HmiCommandUse{name + QStringLiteral("remove %1").arg(at),
                             [at](HmiProjectStore &store) { return Commands(store).remove(at); }};
    };
}

// A sheet's import of one table: its rows in their place, or a drawn row merged into them.
template <class Row>
HmiCommandSampler importedRows(const char *what, std::function<Row(const HmiProjectStore &, QRandomGenerator &)> drawnRow,
                               const QVector<Row> &(HmiProjectStore::*rows)() const)
{
    // Unlike onRows, this passes a whole list to the command, built here from the project's rows
    // at sampling time.
    return [what, drawnRow, rows](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
        const bool replace = random.bounded(2u) == 0;
        QVector<Row> imported = replace ? QVector<Row>() : (project.*rows)();
        const Row row = drawnRow(project, random);
        // Merging is by id: with rows P1 and P4, a drawn P4 takes the old one's place and the list
        // stays at two, while a drawn P2 goes to the end and makes three. When replacing, the list
        // starts empty, so the drawn row is its only one.
        const int at = hmiIndexOfId(imported, row.id);
        if (at >= 0)
            imported[at] = row;
        else
            imported.append(row);
        return HmiCommandUse{QStringLiteral("import %1 %2 %3").arg(QLatin1String(what), replace ? "in place" : "merged", row.id),
                             [imported](HmiProjectStore &store) { return HmiRowCommands<Row>(store).import(imported); }};
    };
}

// Six possible ids, P0 to P5, so repeated draws soon meet an id the project already has. The tag
// name is empty when the project has no tags.
HmiAlarmDef drawnAlarm(const HmiProjectStore &project, QRandomGenerator &random)
{
    HmiAlarmDef alarm;
    alarm.id = QStringLiteral("P%1").arg(random.bounded(6u));
    alarm.var = hmiDrawnTag(project, random);
    return alarm;
}

// An internal tag, or now and then an automatic one on a connection of the project.
HmiTag drawnTag(const HmiProjectStore &project, QRandomGenerator &random)
{
    // Starts as a complete internal tag; the branch below turns it into an external one by setting
    // kind, connection, address and origin together.
    HmiTag tag;
    tag.id = QStringLiteral("HMI_P%1").arg(random.bounded(8u));
    tag.type = QStringLiteral("INT");
    tag.kind = QStringLiteral("internal");
    // The emptiness test comes first because hmiDrawn needs a list with something in it. Without
    // connections no number is drawn here either. Otherwise about one tag in three becomes
    // external, with an address from D0 to D99.
    if (!project.connections().isEmpty() && random.bounded(3u) == 0) {
        tag.kind = QStringLiteral("external");
        tag.connectionId = hmiDrawn(project.connections(), random).id;
        tag.address = QStringLiteral("D%1").arg(random.bounded(100u));
        tag.origin = hmiTagOriginAddr();
    }
    return tag;
}

// Just three ids against four descriptions, so a draw often names an existing connection with a
// different description.
HmiConnection drawnConnection(const HmiProjectStore &, QRandomGenerator &random)
{
    HmiConnection connection;
    connection.id = QStringLiteral("Conn%1").arg(random.bounded(3u));
    connection.description = QStringLiteral("d%1").arg(random.bounded(4u));
    return connection;
}

// The name repeats the id, and the level runs from 0 to 3, the range also drawn for the guest
// level.
HmiUser drawnUser(const HmiProjectStore &, QRandomGenerator &random)
{
    HmiUser user;
    user.id = QStringLiteral("U%1").arg(random.bounded(4u));
    user.name = user.id;
    user.level = int(random.bounded(4u));
    return user;
}

// The assistant's Write of the screen id with payload, its values in place of the screen's.
HmiCommandUse assistantsWrite(const QString &what, const QString &id, const QJsonObject &payload)
{
    // Turns the outcome into what run promises: an empty string when the write was taken, else the
    // message saying why not.
    return HmiCommandUse{what, [id, payload](HmiProjectStore &store) {
                             const HmiScreenWriteOutcome outcome =
                                 hmiWriteScreen(&store, id, QStringLiteral("page"), payload, false, QStringLiteral("PLC_1/HMI"));
                             return outcome.ok ? QString() : outcome.message;
                         }};
}

// The assistant's Create of a screen with its content, or its write of one listed.
std::optional<HmiCommandUse> assistantsScreenWrite(const HmiProjectStore &project, QRandomGenerator &random)
{
    // With no listed screen there is nothing to write over, so it creates without drawing. A
    // created id is one of A0 to A3 and is not checked against the index, so it may name a screen
    // made by an earlier use.
    const bool create = project.index().screens.isEmpty() || random.bounded(2u) == 0;
    const QString id = create ? QStringLiteral("A%1").arg(random.bounded(4u)) : hmiDrawnScreen(project, random);
    QJsonArray elements;
    for (const HmiElement &element : hmiDrawnElements(project, id, random))
        elements.append(element.toJson());
    return assistantsWrite(QStringLiteral("assistant's write of ") + id, id, {{QStringLiteral("elements"), elements}});
}

// The assistant's Write of a listed screen's scripts, which the runtime runs each in turn on its event: those the
// screen holds with one taken away, or with one put in at a drawn place, a copy of one it holds (the same code run
// twice) or a new one.
std::optional<HmiCommandUse> assistantsScriptsWrite(const HmiProjectStore &project, QRandomGenerator &random)
{
    // An empty id means that no screen is listed, and then there is no use to offer.
    const QString id = hmiDrawnScreen(project, random);
    if (id.isEmpty())
        return std::nullopt;
    // A copy of the screen's list: the changes below reach the project only through the payload,
    // when the use runs.
    QVector<HmiScript> scripts = project.documents().value(id).scripts;
    // A screen without scripts can neither lose nor copy one, so it gets choice 2, a new script.
    const quint32 choice = scripts.isEmpty() ? 2 : random.bounded(3u);
    // Inserting has one place more than removing, the end of the list. With three scripts a
    // removal draws 0 to 2 and an insertion 0 to 3; with none, the bound is 1 and the place is 0.
    const int at = int(random.bounded(quint32(scripts.size() + (choice == 0 ? 0 : 1))));
    QString what;
    if (choice == 0) {
        scripts.removeAt(at);
        what = QStringLiteral("removed");
    } else {
        HmiScript script;
        if (choice == 1) {
            // The copy keeps its id, so the list then has two scripts under one key. rebaseRows
            // cannot match such a list row by row and turns it as a whole, only while the current
            // list still equals the one the step started from.
            script = hmiDrawn(scripts, random);
        } else {
            script.event = random.bounded(2u) == 0 ? QStringLiteral("onOpen") : QStringLiteral("onClose");
            // The id is the event's name, so a new script can also share its id with one already
            // on the screen.
            script.id = script.event;
            // Naming no tag: a tag's rename or delete, whose uses a screen's script may keep, never makes the
            // project one its save refuses.
            script.source = QStringLiteral("let n = %1;").arg(random.bounded(2u));
        }
        scripts.insert(at, script);
        what = choice == 1 ? QStringLiteral("copied") : QStringLiteral("added");
    }
    QJsonArray rows;
    for (const HmiScript &script : qAsConst(scripts))
        rows.append(script.toJson());
    return assistantsWrite(QStringLiteral("assistant's write of %1's scripts, one %2 at %3").arg(id, what).arg(at), id,
                           {{QStringLiteral("scripts"), rows}});
}

// The row type is spelled out in the calls because it cannot be deduced from a plain function or
// lambda passed where a std::function is expected.
std::vector<HmiProjectCommand> hmiPageCommandTable()
{
    return {
        {QStringLiteral("alarm row"), onRows<HmiAlarmDef>("alarm", drawnAlarm, &HmiProjectStore::alarms)},
        {QStringLiteral("alarms import"), importedRows<HmiAlarmDef>("alarms", drawnAlarm, &HmiProjectStore::alarms)},
        {QStringLiteral("recipe row"), onRows<HmiRecipe>("recipe",
             [](const HmiProjectStore &project, QRandomGenerator &random) {
                 HmiRecipe recipe;
                 recipe.id = QStringLiteral("R%1").arg(random.bounded(4u));
                 const QString tag = hmiDrawnTag(project, random);
                 // A project without tags gives a recipe with no parameters rather than one with
                 // an empty name.
                 if (!tag.isEmpty())
                     recipe.params.append({tag, QString::number(random.bounded(10u))});
                 return recipe;
             }, &HmiProjectStore::recipes)},
        {QStringLiteral("recipe values"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // Values can be saved only for an existing recipe, so without one there is no use.
             if (project.recipes().isEmpty())
                 return std::nullopt;
             const HmiRecipe &recipe = hmiDrawn(project.recipes(), random);
             // Keyed by the parameter's var, so two parameters on the same var share one value,
             // the last drawn.
             QHash<QString, QString> values;
             for (const HmiRecipeParam &param : recipe.params)
                 values.insert(param.var, QString::number(random.bounded(10u)));
             // Copied out because recipe refers into the project's own list, which may have
             // changed by the time the closure runs.
             const QString id = recipe.id;
             return HmiCommandUse{QStringLiteral("values of recipe ") + id, [id, values](HmiProjectStore &store) {
                                      return HmiRecipeCommands(store).saveValues(id, values);
                                  }};
         }},
        {QStringLiteral("user row"), onRows<HmiUser>("user", drawnUser, &HmiProjectStore::users)},
        {QStringLiteral("users import"), importedRows<HmiUser>("users", drawnUser, &HmiProjectStore::users)},
        {QStringLiteral("tags import"), importedRows<HmiTag>("tags", drawnTag, &HmiProjectStore::tags)},
        {QStringLiteral("assistant's screen write"), assistantsScreenWrite},
        {QStringLiteral("screen scripts"), assistantsScriptsWrite},
        {QStringLiteral("trend row"), onRows<HmiTrendDef>("trend",
             [](const HmiProjectStore &project, QRandomGenerator &random) {
                 HmiTrendDef trend;
                 trend.id = QStringLiteral("Trend%1").arg(random.bounded(4u));
                 trend.pens.append({hmiDrawnTag(project, random), QStringLiteral("#ff0000")});
                 return trend;
             }, &HmiProjectStore::trends)},
        {QStringLiteral("tag row"), onRows<HmiTag>("tag", drawnTag, &HmiProjectStore::tags)},
        {QStringLiteral("connection row"), onRows<HmiConnection, HmiConnectionCommands>(
             "connection", drawnConnection, &HmiProjectStore::connections)},
        {QStringLiteral("locale text"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // Drawn before the choice to remove, so a removal uses up this number as well.
             const QString key = QStringLiteral("k%1").arg(random.bounded(5u));
             const QStringList keys = project.locales().strings.keys();
             // Removes about one time in three when there are texts. The keys are sorted before
             // drawing, so the choice depends on the seed and the set of keys, not on the
             // container's order.
             if (!keys.isEmpty() && random.bounded(3u) == 0) {
                 QStringList sorted = keys;
                 sorted.sort();
                 const QString gone = hmiDrawn(sorted, random);
                 return HmiCommandUse{QStringLiteral("remove text ") + gone,
                                      [gone](HmiProjectStore &store) { return HmiLocaleCommands(store).removeText(gone); }};
             }
             const HmiLocaleRow texts{{QStringLiteral("en"), QStringLiteral("text %1").arg(random.bounded(9u))}};
             // A key written in the place of another one is its rename.
             QStringList sorted = keys;
             sorted.sort();
             // The whole condition before the question mark guards the draw: old is empty when
             // there are no keys, and otherwise about half the time. It may also come out equal to
             // key, which writes a text over itself.
             const QString old = !sorted.isEmpty() && random.bounded(2u) == 0 ? hmiDrawn(sorted, random) : QString();
             // Both names go in through one arg call, so a percent mark with a digit inside key is
             // not taken for the second placeholder.
             return HmiCommandUse{QStringLiteral("write text %1 over %2").arg(key, old),
                                  [old, key, texts](HmiProjectStore &store) { return HmiLocaleCommands(store).writeText(old, key, texts); }};
         }},
        {QStringLiteral("locale language"),
         [](const HmiProjectStore &, QRandomGenerator &random) -> Use {
             // The language is not compared with those the project has, so adding a present one or
             // removing an absent one can be drawn; the command's own answer is passed on.
             const QString code = random.bounded(2u) == 0 ? QStringLiteral("de") : QStringLiteral("zh");
             const quint32 choice = random.bounded(3u);
             return HmiCommandUse{QStringLiteral("language %1 %2").arg(code).arg(choice), [code, choice](HmiProjectStore &store) {
                                      HmiLocaleCommands commands(store);
                                      return choice == 0 ? commands.addLanguage(code)
                                                         : choice == 1 ? commands.removeLanguage(code)
                                                                       : commands.setDefaultLanguage(code);
                                  }};
         }},
        {QStringLiteral("locales import"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // Starts from a copy, so the locale data other than the texts stays as it is even
             // when the texts are cleared. The result is either the one drawn key alone or the
             // project's texts with that key written in, over its old row if it had one.
             HmiLocales imported = project.locales();
             if (random.bounded(2u) == 0)
                 imported.strings.clear();
             const QString key = QStringLiteral("k%1").arg(random.bounded(5u));
             imported.strings.insert(key, {{QStringLiteral("en"), QStringLiteral("imported %1").arg(random.bounded(9u))}});
             return HmiCommandUse{QStringLiteral("import locales with ") + key,
                                  [imported](HmiProjectStore &store) { return HmiLocaleCommands(store).import(imported); }};
         }},
        {QStringLiteral("runtime settings"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // The command takes the settings whole, so they are copied and just the width is
             // changed, to 640, 800 or 960.
             HmiRuntimeSettings runtime = project.runtime();
             runtime.deviceWidth = 640 + 160 * int(random.bounded(3u));
             return HmiCommandUse{QStringLiteral("runtime width %1").arg(runtime.deviceWidth),
                                  [runtime](HmiProjectStore &store) { return HmiSettingsCommands(store).setRuntime(runtime); }};
         }},
        {QStringLiteral("users' settings"),
         [](const HmiProjectStore &project, QRandomGenerator &random) -> Use {
             // As with the runtime settings, the other fields go back as they were read.
             HmiUserSettings settings = project.userSettings();
             settings.guestLevel = int(random.bounded(4u));
             return HmiCommandUse{QStringLiteral("guest level %1").arg(settings.guestLevel), [settings](HmiProjectStore &store) {
                                      return HmiSettingsCommands(store).setUserSettings(settings);
                                  }};
         }},
    };
}

} // namespace

const std::vector<HmiProjectCommand> &hmiProjectCommands()
{
    // Built once, on the first call, and kept unchanged until the program ends, which is what
    // keeps references and pointers to its entries valid. The table functions must not call
    // hmiProjectCommands themselves: entering this initialization again from within it is
    // undefined.
    static const std::vector<HmiProjectCommand> commands = [] {
        std::vector<HmiProjectCommand> all;
        // The tables are joined in this order, so moving one shifts the place of the entries after
        // it. The elements of a braced list are const, so the entries are copied out.
        for (auto &&table : {hmiScreenCommandTable(), hmiTagCommandTable(), hmiPictureCommandTable(),
                             hmiTableWriteCommandTable(), hmiPageCommandTable()})
            all.insert(all.end(), table.begin(), table.end());
        return all;
    }();
    return commands;
}

const HmiProjectCommand *hmiProjectCommandNamed(const QString &name)
{
    const std::vector<HmiProjectCommand> &commands = hmiProjectCommands();
    const auto named = [&name](const HmiProjectCommand &command) { return command.name() == name; };
    // Compares the full name, case included, and stops at the first match; a second command under
    // the same name could not be reached this way.
    const auto found = std::find_if(commands.cbegin(), commands.cend(), named);
    // Points into the static list, so it stays valid and the caller must not delete it.
    return found == commands.cend() ? nullptr : &*found;
}

QString hmiDrawnScreen(const HmiProjectStore &project, QRandomGenerator &random)
{
    // Draws from the index, not from the loaded documents. An empty project gives an empty id and
    // uses no number of the generator.
    const QVector<HmiScreenRef> &screens = project.index().screens;
    return screens.isEmpty() ? QString() : hmiDrawn(screens, random).screenId;
}

QString hmiDrawnTag(const HmiProjectStore &project, QRandomGenerator &random)
{
    // An empty id stands for no tag; callers that need a real one test for it.
    return project.tags().isEmpty() ? QString() : hmiDrawn(project.tags(), random).id;
}

QString hmiDrawnPicture(const HmiProjectStore &project, QRandomGenerator &random)
{
    QStringList pictures = project.assets().keys();
    // In name order: a hash's order is no function of the seed.
    pictures.sort();
    return pictures.isEmpty() ? QString() : hmiDrawn(pictures, random);
}

QVector<HmiElement> hmiDrawnElements(const HmiProjectStore &project, const QString &screenId, QRandomGenerator &random)
{
    // An id without a document gives a default one, so for a screen yet to be created the ids need
    // only differ among the new elements.
    const HmiDocument screen = project.documents().value(screenId);
    QVector<HmiElement> elements;
    // From one to three elements, so the result is not empty.
    const int count = 1 + int(random.bounded(3u));
    for (int n = 0; n < count; ++n) {
        HmiElement element;
        element.x = int(random.bounded(700u));
        element.y = int(random.bounded(400u));
        // Tag and picture are both drawn before the type, whichever type follows, so each type
        // starts from the same point in the generator's sequence.
        const QString tag = hmiDrawnTag(project, random);
        const QString picture = hmiDrawnPicture(project, random);
        switch (random.bounded(3u)) {
        case 0:
            element.type = QStringLiteral("Label");
            element.props.insert(QStringLiteral("text"), QStringLiteral("t%1").arg(random.bounded(100u)));
            break;
        case 1:
            element.type = QStringLiteral("Numeric");
            // Without a tag the numeric stays unbound, and below an image without a picture
            // likewise gets no picture property.
            if (!tag.isEmpty())
                element.bindings.append({QStringLiteral("value"), tag, QString(), QString()});
            break;
        // The draw gives 0 to 2, so this is the case of 2; writing it as default leaves no element
        // without a type, which the id below is made from.
        default:
            element.type = QStringLiteral("Image");
            if (!picture.isEmpty())
                element.props.insert(QLatin1String(kHmiPictureProps[0]), picture);
        }
        // Takes the lowest free number for the type. If the screen has label_1 and label_3, the
        // first new label becomes label_2 and the next label_4. The second test is needed because
        // the new elements are not on the screen yet and could otherwise take the same id.
        for (int i = 1;; ++i) {
            element.id = element.type.toLower() + QLatin1Char('_') + QString::number(i);
            const auto same = [&](const HmiElement &e) { return e.id == element.id; };
            if (screen.indexOfId(element.id) < 0 && std::none_of(elements.cbegin(), elements.cend(), same))
                break;
        }
        elements.append(element);
    }
    return elements;
}
