#pragma once

// A rename carried through the HMI project's documents: a tag, a screen or a picture, into every place
// that names it. The store makes it whole or not at all, and turns it back and forth for its undo step.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QHash>
#include <QJsonObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class HmiProjectEdit;
struct HmiProjectContent;
class HmiProjectStepLink;
class HmiProjectStore;

struct TAVREL_MODEL_EXPORT HmiRename
{
    enum class Of { Tag, Screen, Resource };
    Of of = Of::Tag;
    QString from;
    QString to;
    // The same rename the other way.
    HmiRename reversed() const { return {of, to, from}; }
};

// Carries the rename into one screen: a tag into its bindings and actions, a screen into its own id (and
// its name while that is its id) and the template it names, a picture into the elements that show it.
// The number of places changed.
TAVREL_MODEL_EXPORT int hmiCarryRename(HmiDocument *document, const HmiRename &rename);
// Carries the tags' renames made since into the elements that are not written alike the element of their id
// in `besides` (what an older step brings back): a name that `renamed` (HmiProjectStore::renamedTags) holds
// becomes the tag's that holds it now. Whether any element changed.
TAVREL_MODEL_EXPORT bool hmiCarryTagRenames(QVector<HmiElement> *elements, const QVector<HmiElement> &besides,
                                            const QHash<QString, QString> &renamed);
// The same of the pictures the elements show, by `renamed` (HmiProjectStore::renamedPictures).
TAVREL_MODEL_EXPORT bool hmiCarryPictureRenames(QVector<HmiElement> *elements, const QVector<HmiElement> &besides,
                                                const QHash<QString, QString> &renamed);
// The same over what a turn of a step changed from `was`: the screens named and the alarms, trend pens and recipe
// values of the rows it changed.
TAVREL_MODEL_EXPORT void hmiCarryTagRenames(HmiProjectContent *current, const HmiProjectContent &was,
                                            const QStringList &screens, const QHash<QString, QString> &renamed);
// The places of a screen that a rename of that kind reads and writes, one line each: a screen whose
// places stand as a rename left them may be turned by it.
TAVREL_MODEL_EXPORT QStringList hmiRenamePlaces(const HmiDocument &document, HmiRename::Of of);

// The part of a rename that lies in the store: the tables, the index, the pictures, the tag itself and the
// screens nobody else carries (the designer carries its open screens through their editors' histories).
class TAVREL_MODEL_EXPORT HmiStoreRename
{
public:
    // Makes the rename on store. Refused whole, with its reason and nothing changed, when the new name is
    // taken, a screen or table it writes would pass what the panel reads, or it names nothing. tagAfter:
    // a tag's rename, the tag as its dialog left it. carried: the screens whose documents the caller
    // carries itself; their documents in store are carried and weighed alike. label and link: the rename's
    // step in the project's history, which turns it through the link.
    static HmiStoreRename make(HmiProjectStore *store, const HmiRename &rename, const QSet<QString> &carried,
                               QString *refusal, const HmiTag *tagAfter = nullptr, const QString &label = QString(),
                               std::shared_ptr<HmiProjectStepLink> link = nullptr);
    HmiStoreRename() = default;
    // The text of a rename's step.
    static QString stepText(HmiRename::Of of);

    // Turns the store's part back (an undo) or forth again; only what still stands as the last turn left
    // it turns, so that a later edit of a place is kept. Why the project refused the turn (a file it would
    // grow past what the panel reads); empty when turned.
    [[nodiscard]] QString turn(HmiProjectStore *store, bool back);
    // Why that turn would leave two holders of one name (another tag, screen or file took it since);
    // empty when it may turn.
    QString turnRefusal(const HmiProjectStore &store, bool back) const;
    bool applied() const { return m_applied; }
    const HmiRename &rename() const { return m_rename; }
    // How many places the rename reached, every screen counted.
    int references() const { return m_references; }
    // The screens it changed that the store carries, by their ids before it.
    QStringList storedScreens() const { return m_stored.keys(); }

private:
    // A variable of the alarms, trends or recipes as it was and as the rename left it.
    struct TablePlace
    {
        enum Table { Alarm, TrendPen, RecipeValue } table;
        QString rowId;
        int index = -1;
        QString was;
        QString now;
    };
    // Makes the rename on the change; why not, when it cannot be made.
    QString makeOn(HmiProjectEdit &trial, const QSet<QString> &carried, const HmiTag *tagAfter);
    void turnOn(HmiProjectEdit *store, bool back) const;
    // Every place of the alarms, trends and recipes that names rename.from, renamed.
    static void carryIntoTables(HmiProjectEdit *store, const HmiRename &rename);
    QString *varAt(HmiProjectEdit *store, const TablePlace &place) const;
    // A screen's rename: its index entry, the startup screen and the default template; its document.
    void turnEntry(HmiProjectEdit *store, bool back) const;
    static void moveDocument(HmiProjectEdit *store, const HmiRename &rename);

    HmiRename m_rename;
    bool m_applied = false;
    int m_references = 0;
    HmiTag m_tagBefore;
    HmiTag m_tagAfter;
    std::vector<TablePlace> m_places;
    // Screens the store carries, each as it was and as the rename left it, by its id before the rename.
    QHash<QString, QPair<QJsonObject, QJsonObject>> m_stored;
    // A screen's rename: its index entry's file before and after.
    QString m_fileBefore;
    QString m_fileAfter;
};
