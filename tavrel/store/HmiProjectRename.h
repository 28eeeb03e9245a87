#pragma once

// A rename carried through the HMI project's documents: a tag, a screen or a picture, into every place
// that names it. The store makes it whole or not at all, as one step of its history.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QString>

class HmiProjectEdit;
class HmiProjectStore;

struct TAVREL_MODEL_EXPORT HmiRename
{
    enum class Of { Tag, Screen, Resource };
    Of of = Of::Tag;
    QString from;
    QString to;
};

// Carries the rename into one screen: a tag into its bindings and actions, a screen into its own id (and
// its name while that is its id) and the template it names, a picture into the elements that show it.
// The number of places changed.
TAVREL_MODEL_EXPORT int hmiCarryRename(HmiDocument *document, const HmiRename &rename);

// A rename made in the store as one change and one step of the project's history: the tables, the index, the
// pictures, the tag itself and every screen that names it.
class TAVREL_MODEL_EXPORT HmiStoreRename
{
public:
    // Makes the rename on store, the step "Rename tag" ("Rename screen", "Rename picture"). Refused whole, with
    // its reason and nothing changed, when the new name is taken, a screen or table it writes would pass what
    // the panel reads, or it names nothing. tagAfter: a tag's rename, the tag as its dialog left it.
    static HmiStoreRename make(HmiProjectStore *store, const HmiRename &rename, QString *refusal,
                               const HmiTag *tagAfter = nullptr);
    HmiStoreRename() = default;

    // How many places the rename reached, every screen counted.
    int references() const { return m_references; }

private:
    // Makes the rename on the change; why not, when it cannot be made.
    QString makeOn(HmiProjectEdit &trial, const HmiTag *tagAfter);
    // A screen's rename: its index entry (under the file it takes), the startup screen, the default template
    // and the navigation bar's items; its document.
    void moveEntry(HmiProjectEdit *store, const QString &file) const;
    static void moveDocument(HmiProjectEdit *store, const HmiRename &rename);

    HmiRename m_rename;
    int m_references = 0;
};
