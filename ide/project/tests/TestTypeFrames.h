/*
 * Keeps user variable tabs and user types in plain in-memory containers, so path code can list,
 * create, rename, export and delete them without real editor widgets. Tests fill and read those
 * containers directly, and the interface methods work on the same data. The ensure methods add a
 * name when it is absent and report through their flag whether they did, so a repeated call
 * changes nothing. Type texts can also travel through a folder of .st files, one per type.
 */
#pragma once

#include <frames/AiFrameAccess.h>
#include <frames/Framebase.h>
#include <project/PLC_Project.h>

#include <QDir>
#include <QFile>
#include <QMap>

// The User variables frame as far as the AI paths reach it: named tabs.
class TestUserVars : public Framebase, public UserVarTabAccess
{
public:
    // The PLC must not be null, because its name becomes the folder: PLC_0 gives tab paths such as
    // PLC_0/User variable/IO.
    explicit TestUserVars(PLC_Project *plc)
        : Framebase(plc)
    {
        setNameAndTitle("User variable", "User variables");
        setFolderPath(plc->name);
    }
    QStringList listUserVarTabCanonicalPaths() const override
    {
        // Repeated tabs are listed as often as they occur, so a caller that needs unique paths has
        // to remove duplicates itself.
        QStringList paths;
        for (const QString &tab : tabs)
            paths << fullPath(true) + "/" + tab;
        return paths;
    }
    QWidget *ensureUserVarTab(const QString &name, bool *created) override
    {
        *created = !tabs.contains(name.trimmed());
        // The trimmed name is both looked up and stored, so " IO " finds an existing "IO".
        if (*created)
            tabs << name.trimmed();
        return this;
    }
    AiFrameRenameResult aiRenameUserVarTab(const QString &tab, const QString &newName) override
    {
        AiFrameRenameResult result;
        // Removing and then appending moves a renamed tab to the end of the list.
        result.ok = tabs.removeOne(tab);
        tabs << newName;
        result.newPath = fullPath(true) + "/" + newName;
        return result;
    }
    bool appendParsedUserVarsForMainProgram(const std::vector<PLC_VAR_PTR> &, QString *) override { return true; }
    int checkParsedUserVarConflict(const QString &, const PLC_DataType &, QString *) override { return 0; }
    QStringList tabs;
};

// A user type form holding each type as its declaration text.
class TestTypeForm : public Framebase, public UserTypeAccess
{
public:
    // Mode 0 is the structure form and mode 1 the enumeration form. Types belong to no PLC, hence
    // the null owner and the GLOBAL folder.
    explicit TestTypeForm(int mode)
        : Framebase(nullptr), m_mode(mode)
    {
        setNameAndTitle(mode == 0 ? "UserStructForm" : "UserEnumForm", "types");
        setFolderPath("GLOBAL");
    }
    bool isEnumerationForm() const override { return m_mode == 1; }
    QStringList visibleTypeNames() const override { return types.keys(); }
    QWidget *ensureTypeTab(const QString &name, bool *created) override
    {
        *created = !types.contains(name);
        if (*created)
            types.insert(name, QString());
        return this;
    }
    AiFrameRenameResult aiRenameType(const QString &name, const QString &newName) override
    {
        AiFrameRenameResult result;
        result.ok = types.contains(name);
        // take() hands the declaration text over to the new key, so a rename keeps the content.
        types.insert(newName, types.take(name));
        return result;
    }
    bool exportTypeFiles(const QString &folder, const QStringList &names) override
    {
        const QString typeFolder = folder + (m_mode == 0 ? "/structType" : "/enumType");
        // The folder is emptied first, otherwise files of types removed since the last export
        // would remain.
        QDir(typeFolder).removeRecursively();
        if (!QDir().mkpath(typeFolder))
            return false;
        for (auto it = types.begin(); it != types.end(); ++it) {
            // An empty name list means no filter.
            if (!names.isEmpty() && !names.contains(it.key()))
                continue;
            QFile file(typeFolder + "/" + it.key() + ".st");
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value().toUtf8()) < 0)
                return false;
        }
        return true;
    }
    void importTypeFile(const QString &typeFolder, const QString &name, bool overwrite) override
    {
        if (types.contains(name) && !overwrite)
            return;
        QFile file(typeFolder + "/" + name + ".st");
        // A file that cannot be opened still yields the type, with an empty text.
        types.insert(name, file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    bool removeType(const QString &name) override { return types.remove(name) > 0; }
    void notifyTypesChanged() override { ++notified; }

    QMap<QString, QString> types;
    int notified = 0;

private:
    int m_mode;
};
