#pragma once

// The assistant's write of one screen: a Write replaces the screen's values,
// an Upsert merges elements and scripts by id; either passes every check or
// changes nothing. The screen keeps its id and its canvas.

#include <tavrel/TavrelModelExport.h>
#include <tavrel/model/HmiModel.h>
#include <tavrel/store/HmiFinding.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

class HmiProjectEdit;
class HmiProjectStore;

// What a write asks of the project around its HMI; a store alone resolves no
// PLC variable and knows no catalogue.
class TAVREL_MODEL_EXPORT HmiScreenWriteProject
{
public:
    virtual ~HmiScreenWriteProject() = default;
    // A component that stands for more (a built-in scene) takes its parts before the ids are checked.
    virtual void prepareElement(HmiElement *element) = 0;
    // The bindings' names resolved to the project's variables (tags may be added to the store);
    // false, with one issue a line, when a name cannot be.
    virtual bool resolveBindings(HmiProjectEdit &edit, QVector<HmiElement> *elements, QStringList *issues) = 0;
    // The names bindings may use beside the tags, and the catalogue's component types.
    virtual QStringList knownVars() const = 0;
    virtual QStringList knownTypes() const = 0;
};

struct TAVREL_MODEL_EXPORT HmiScreenWriteRequest
{
    // The content as the assistant sent it, its envelope taken off.
    QJsonObject payload;
    bool upsert = false;
    // The HMI's path as the assistant names it ("PLC_1/HMI"), for the hints.
    QString root;
    // The folder path the screen lies at; a kind of another folder is refused. Empty: not checked.
    QString path;
};

struct TAVREL_MODEL_EXPORT HmiScreenWriteOutcome
{
    bool ok = false;
    QString code;
    QString message;
    QString hint;
    // On success: kind, screenId and for an Upsert its counts; on failure what the assistant needs to retry.
    QJsonObject data;
    // The findings a failure names, or the warnings a success carries.
    QVector<HmiFinding> diagnostics;
    HmiDocument written;
    bool tagsChanged = false;
    bool connectionsChanged = false;
};

class TAVREL_MODEL_EXPORT HmiScreenWrite
{
public:
    // store: the change of the HMI project the screen is listed in, whose checks the written screen must
    // pass and which takes it; null for a screen of no HMI, which is only checked in itself.
    explicit HmiScreenWrite(HmiProjectEdit *store, HmiScreenWriteProject *project = nullptr);

    HmiScreenWriteOutcome apply(const HmiDocument &current, const HmiScreenWriteRequest &request);

private:
    HmiProjectEdit *store;
    HmiScreenWriteProject *project;
};

// The assistant's write of the screen screenId of the store, for a path of the folder of that kind
// ("page", "popup", "template"): one step of the project's history, "New screen X" for a screen the index does not
// list, which is made first and goes again when the write is refused; an id the store would not make (one a listed screen holds in another case)
// is refused before anything changes. The store keeps the written screen.
TAVREL_MODEL_EXPORT HmiScreenWriteOutcome hmiWriteScreen(HmiProjectStore *store, const QString &screenId,
                                                   const QString &kind, const QJsonObject &payload, bool upsert,
                                                   const QString &root, HmiScreenWriteProject *project = nullptr);

// "id | type | x=.. y=.. w=.. h=.. z=.." of each element, with its group and description.
TAVREL_MODEL_EXPORT QJsonArray hmiScreenElementsIndex(const HmiDocument &document);
// Why the panel would not read the screen (too many elements, too large a file); empty when it would.
TAVREL_MODEL_EXPORT QString hmiScreenPanelBoundFault(const HmiDocument &document);
