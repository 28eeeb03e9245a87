#pragma once

// The project's commands on its screens: make, duplicate, import, save as template and delete. Each is one
// change of the document through HmiProjectStore::apply and one step of its history, whichever road gives
// it (the designer's tree, pages and editors, the assistant's tools, a test); the designer asks its
// questions first and shows what a command made or why it refused.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class HmiProjectEdit;
class HmiProjectStore;

struct [[nodiscard]] HmiScreenCommandResult
{
    // Empty when made; else why not, and nothing changed.
    QString refusal;
    // The screen made, under the id the project lists it by.
    QString screenId;
    // What the user is told beside a screen made: why an import took another id than its file's.
    QString notice;
    bool taken() const { return refusal.isEmpty(); }
};

class TAVREL_MODEL_EXPORT HmiScreenCommands
{
    Q_DECLARE_TR_FUNCTIONS(HmiScreenCommands)
public:
    explicit HmiScreenCommands(HmiProjectStore &store) : m_store(store) {}

    // An id no listed screen holds in any case, made from base.
    QString freshScreenId(const QString &base) const;
    // Lists the document as a new screen under screenId, or under a fresh id made from it unless exactId,
    // named by its id when it has no name: the step "New screen X", or no step when step is false (the
    // screens a load lists).
    HmiScreenCommandResult make(const QString &screenId, const HmiDocument &document, bool exactId,
                                bool step = true);
    // A template under a fresh id made from screenId: a copy of source without a template of its own, or
    // an empty screen of the panel's size when source is none.
    HmiScreenCommandResult makeTemplate(const QString &screenId, const HmiDocument &source);
    HmiScreenCommandResult duplicate(const QString &screenId);
    HmiScreenCommandResult saveAsTemplate(const QString &screenId);
    // A screen file read as the panel would read it (a regular file within its bounds), snapped to the
    // grid, under its own id when that is free, else a fresh one with the reason in the notice.
    HmiScreenCommandResult importFile(const QString &path);
    // The screen with its index entry; the startup screen moves to the first one left, and a template's
    // pages and the runtime's default name no template then: the step "Delete screen X". A screen the
    // project does not hold is deleted already: taken, with no screen named and no step.
    HmiScreenCommandResult remove(const QString &screenId);
    // The screen moved among those of its kind to the place toIndex of them (before the screen there, past
    // the last one: the end): the step "Edit index.json"; no step where it stands already or when unlisted.
    [[nodiscard]] QString move(const QString &screenId, int toIndex);
    // A listed page as the screen the panel starts on: the step "Edit index.json".
    [[nodiscard]] QString setStartup(const QString &screenId);
    // The runtime's default template (none: no template), kept as given like a pack's: the step "Edit runtime.json".
    [[nodiscard]] QString setDefaultTemplate(const QString &templateId);
    // The navigation bar as its page left it: the step "Edit nav.json".
    [[nodiscard]] QString setNavigation(const HmiNav &nav);

    QStringList screensUsingTemplate(const QString &templateId) const;
    // "<screen>/<element>" of each element whose action goes to or opens the screen, and "navigation bar"
    // for each of its items that does.
    QStringList referencesTo(const QString &screenId) const;
    // The runtime's default template and every page naming oldId as its template name newId.
    static void retargetTemplate(HmiProjectEdit &edit, const QString &oldId, const QString &newId);

private:
    HmiProjectStore &m_store;
};
