/*
 * Turns an EtherNet/IP read document into variable rows, merges such rows into a tab of the PLC's
 * user variable form, and puts the tab back when a transaction fails. The rows of
 * eipElementVarRows are meant for bindUserVarTab, which reads the tab's present content, merges in
 * memory and hands the form one finished list. snapshotUserVarTab has to run before the tab is
 * changed, because restoreUserVarTab feeds the saved rows back through bindUserVarTab or removes a
 * tab that was not there before. Nothing is kept here between calls; the form holds the state.
 */
#include "UserVarTabBind.h"

#include <app/HorizontalTabWidget.h>
#include <project/PLC_Project.h>
#include <project/UserVariableFrameLookup.h>
#include <variables/frames/UserVarTreeView.h>
#include <variables/frames/Var_formForm.h>

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QSet>
#include <QStringList>

namespace {

QString tr(const char *text) { return QCoreApplication::translate("UserVarTabBind", text); }

UserVarBindResult failure(const QString &tab, const QString &code, const QString &message)
{
    UserVarBindResult r;
    r.tab = tab;
    r.errorCode = code;
    r.errorMessage = message;
    return r;
}

// The candidate, or the first free candidate_n; the chosen name is taken either way.
QString uniqueName(const QString &candidate, QSet<QString> &given)
{
    // With "Run" already taken the next "Run" becomes "Run_2" and the one after it "Run_3". If
    // every suffix up to 9999 is used, the plain candidate comes back as a duplicate, so the loop
    // always ends.
    QString name = candidate;
    for (int n = 2; given.contains(name) && n <= 9999; ++n)
        name = candidate + QLatin1Char('_') + QString::number(n);
    if (given.contains(name))
        name = candidate;
    given.insert(name);
    return name;
}

void appendRow(QJsonArray &rows, const QString &name, const QString &type, const QString &address,
               const QString &comment)
{
    // A row needs both a name and an operand. Callers take the name before this check, so a row
    // dropped for its blank address still uses up its name.
    const QString at = normalizeVarAddress(address);
    if (name.isEmpty() || at.isEmpty())
        return;
    QJsonObject row{{QStringLiteral("name"), name}, {QStringLiteral("type"), type}, {QStringLiteral("at"), at}};
    if (!comment.isEmpty())
        row.insert(QStringLiteral("comment"), comment);
    rows.append(row);
}

QString cutAt(const QString &text, const QString &separator)
{
    const int at = text.indexOf(separator);
    // A separator at position 0 does not cut, since that would leave an empty text; a missing one
    // gives -1 and also leaves the text whole.
    return at > 0 ? text.left(at).trimmed() : text;
}

} // namespace

// Text that is not a JSON object parses to an empty root and gives no rows. A device "Pump | one"
// with variable "Run" at M10 and state address M5000 gives "Run" at M10, then
// "Pump_one_DeviceState" at M5000.
QJsonArray eipElementVarRows(const QString &document)
{
    const QJsonObject root = QJsonDocument::fromJson(document.toUtf8()).object();
    QJsonArray elements = root.value(QStringLiteral("elements")).toArray();
    if (elements.isEmpty())
        elements = root.value(QStringLiteral("devices")).toArray();
    // One set serves all elements, because their rows end up in the same tab: two devices that
    // both map "Run" give "Run" and "Run_2".
    QSet<QString> given;
    QJsonArray rows;
    for (const QJsonValue &value : elements) {
        const QJsonObject element = value.toObject();
        const QString identifier = eipVarIdentifier(element.value(QStringLiteral("name")).toString());
        const QJsonArray mapping =
            element.value(QStringLiteral("io_mapping")).toObject().value(QStringLiteral("rows")).toArray();
        for (const QJsonValue &rowValue : mapping) {
            const QJsonObject row = rowValue.toObject();
            const QString variable = row.value(QStringLiteral("variable")).toString().trimmed();
            const QString help = row.value(QStringLiteral("help")).toString().trimmed();
            // The help text is preferred as the source of the name, and then also serves as the
            // comment. Without it the comment is built from device and variable, such as "EIP
            // Pump_one Run".
            const QString base = help.isEmpty() ? variable : help;
            if (base.isEmpty())
                continue;
            const QString type = iecTypeForBitWidth(row.value(QStringLiteral("plc_type")).toString(),
                                                    row.value(QStringLiteral("bit_width")).toInt());
            const QString name = uniqueName(eipVarIdentifier(base), given);
            appendRow(rows, name, type, row.value(QStringLiteral("address")).toString(),
                      help.isEmpty() ? QStringLiteral("EIP %1 %2").arg(identifier, variable) : help);
        }
        const QString state =
            element.value(QStringLiteral("device_state")).toObject().value(QStringLiteral("address")).toString().trimmed();
        if (!state.isEmpty())
            appendRow(rows, uniqueName(eipVarIdentifier(identifier + QStringLiteral("_DeviceState")), given),
                      QStringLiteral("BOOL"), state, QStringLiteral("EIP %1 device state").arg(identifier));
    }
    return rows;
}

QString iecTypeForBitWidth(const QString &plcType, int bitWidth)
{
    static const QSet<QString> kept{"SINT", "INT",  "DINT", "LINT",  "USINT", "UINT",  "UDINT", "ULINT",
                                    "REAL", "LREAL", "BYTE", "WORD", "DWORD", "LWORD", "STRING"};
    const QString type = plcType.trimmed().toUpper();
    // The width 1 is tested before the kept types, so even an "INT" of one bit becomes BOOL; for
    // longer values a known type name wins over the width.
    if (type == QLatin1String("BOOL") || bitWidth == 1)
        return QStringLiteral("BOOL");
    if (kept.contains(type))
        return type;
    // Other types go by width alone: 8 bits give BYTE, 12 give UINT, 24 give UDINT and 48 give
    // ULINT. A missing width reads as 0, falls through this range and ends as UINT.
    if (bitWidth >= 2 && bitWidth <= 8)
        return QStringLiteral("BYTE");
    if (bitWidth <= 16)
        return QStringLiteral("UINT");
    if (bitWidth <= 32)
        return QStringLiteral("UDINT");
    return QStringLiteral("ULINT");
}

QString eipVarIdentifier(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed()) {
        // A run of other characters becomes one "_", and at the start it is dropped: in "Pump |
        // one" the first space adds the "_" and the bar and second space add nothing, giving
        // "Pump_one".
        if (c.isLetterOrNumber() || c == QLatin1Char('_'))
            out.append(c);
        else if (!out.isEmpty() && !out.endsWith(QLatin1Char('_')))
            out.append(QLatin1Char('_'));
    }
    // Underscores of the text itself are copied as they are, so doubles can still arise, as in "a
    // _b". One pass turns four into two, hence the loop.
    while (out.contains(QStringLiteral("__")))
        out.replace(QStringLiteral("__"), QStringLiteral("_"));
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    if (out.isEmpty())
        return QStringLiteral("EIP");
    return out.at(0).isDigit() ? QStringLiteral("EIP_") + out : out;
}

QString normalizeVarAddress(const QString &text)
{
    QString address = text.trimmed().toUpper();
    if (address.startsWith(QLatin1Char('%')))
        address = address.mid(1).trimmed();
    return cutAt(cutAt(address, QStringLiteral("..")), QStringLiteral(":"));
}

Var_formForm *findUserVarForm(PLC_Project *plc)
{
    return userVariableFrame<Var_formForm>(plc);
}

UserVarBindResult bindUserVarTab(PLC_Project *plc, const QString &tabName, const QJsonArray &rows, bool replace)
{
    const QString tab = tabName.trimmed();
    if (!plc)
        return failure(tab, QStringLiteral("plc_unavailable"), tr("PLC project is null"));
    if (tab.isEmpty())
        return failure(tab, QStringLiteral("invalid_param"), tr("User variable tab name is empty"));
    Var_formForm *form = findUserVarForm(plc);
    if (!form)
        return failure(tab, QStringLiteral("variable_bind_failed"), tr("User variable form not available"));
    UserVarBindResult result;
    result.tab = tab;
    // With nothing to write and no such tab, the call succeeds without creating one. An existing
    // tab goes on to the write, which is how replacing with no rows empties it.
    if (rows.isEmpty() && !form->findUserVarTabByName(tab)) {
        result.ok = true;
        return result;
    }
    // Old rows are keyed by lower-case name, so "RUN" finds the comment and initial value of
    // "Run".
    QHash<QString, QJsonObject> existing;
    const QJsonArray current = form->exportTabVarManifest(tab);
    for (const QJsonValue &v : current) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString().trimmed().toLower();
        if (!name.isEmpty())
            existing.insert(name, v.toObject());
    }
    QJsonArray written;
    QSet<QString> names;
    for (const QJsonValue &v : rows) {
        const QJsonObject given = v.toObject();
        const QString name = given.value(QStringLiteral("name")).toString().trimmed();
        // The first of several rows with the same name wins, whatever the case of its letters;
        // later ones are skipped without an error.
        if (name.isEmpty() || names.contains(name.toLower()))
            continue;
        names.insert(name.toLower());
        QJsonObject row{{QStringLiteral("name"), name},
                        {QStringLiteral("type"), given.value(QStringLiteral("type")).toString().trimmed()}};
        const QString at = given.value(QStringLiteral("at")).toString().trimmed();
        if (!at.isEmpty())
            row.insert(QStringLiteral("at"), at);
        const QJsonObject old = existing.value(name.toLower());
        // The key's presence decides, not its text: an empty comment in the given row clears the
        // old one, while a row without the key keeps it.
        if (given.contains(QStringLiteral("comment")))
            row.insert(QStringLiteral("comment"), given.value(QStringLiteral("comment")));
        else if (old.contains(QStringLiteral("comment")))
            row.insert(QStringLiteral("comment"), old.value(QStringLiteral("comment")));
        if (old.contains(QStringLiteral("init")))
            row.insert(QStringLiteral("init"), old.value(QStringLiteral("init")));
        written.append(row);
    }
    // For a tab with Run and Stop and the given rows Stop and Go, replacing leaves Stop, Go;
    // merging gives Stop, Go, Run. The kept rows are appended whole, with all their fields.
    if (!replace)
        for (const QJsonValue &v : current) {
            const QString name = v.toObject().value(QStringLiteral("name")).toString().trimmed();
            if (!name.isEmpty() && !names.contains(name.toLower()))
                written.append(v);
        }
    const AiFrameWriteResult write = form->aiWriteUserVarRows(written, tab, true, true, QStringLiteral("Write"));
    // The form's own code, such as "var_tab_locked", goes through to the caller; the general code
    // and text only fill blanks.
    if (!write.ok)
        return failure(tab, write.errorCode.isEmpty() ? QStringLiteral("variable_bind_failed") : write.errorCode,
                       write.message.isEmpty() ? tr("Failed to write user variables") : write.message);
    result.ok = true;
    result.entry = write.data.value(QStringLiteral("user_var_tab_entry")).toObject();
    result.manifest = userVarManifestOf(result.entry);
    return result;
}

UserVarTabSnapshot snapshotUserVarTab(PLC_Project *plc, const QString &tabName)
{
    UserVarTabSnapshot snapshot;
    snapshot.tab = tabName.trimmed();
    Var_formForm *form = findUserVarForm(plc);
    // A valid snapshot with tabExisted false is not a failure: it records that there was no tab,
    // and restoring it removes one created since.
    snapshot.valid = form && !snapshot.tab.isEmpty();
    if (!snapshot.valid)
        return snapshot;
    if (UserVarTreeView *view = form->findUserVarTabByName(snapshot.tab)) {
        snapshot.tabExisted = true;
        snapshot.locked = form->isVarLocked(view);
        snapshot.rows = form->exportTabVarManifest(snapshot.tab);
    }
    return snapshot;
}

UserVarBindResult restoreUserVarTab(PLC_Project *plc, const UserVarTabSnapshot &snapshot)
{
    Var_formForm *form = findUserVarForm(plc);
    if (!snapshot.valid || !form)
        return failure(snapshot.tab, QStringLiteral("variable_restore_failed"), tr("User variable snapshot is unavailable"));
    UserVarTreeView *view = form->findUserVarTabByName(snapshot.tab);
    if (snapshot.tabExisted) {
        // The form refuses to write a locked tab, so the lock comes off before the rows go back.
        if (view)
            form->applyVarLock(view, false);
        UserVarBindResult result = bindUserVarTab(plc, snapshot.tab, snapshot.rows, true);
        // The tab is looked up again because it may have been missing before and created by the
        // bind; the lock comes last, as it would have blocked the write.
        if (result.ok)
            if (UserVarTreeView *now = form->findUserVarTabByName(snapshot.tab))
                form->applyVarLock(now, snapshot.locked);
        return result;
    }
    UserVarBindResult result;
    result.tab = snapshot.tab;
    // The transaction created this tab, so the whole page goes, not just its rows. If it is
    // already gone there is nothing to undo and the result is ok.
    if (view) {
        form->applyVarLock(view, false);
        QTabWidget *tabs = form->getTab();
        const int index = tabs ? indexOfTabPage(tabs, view) : -1;
        if (index < 0 || !removeTabPage(tabs, index, true))
            return failure(snapshot.tab, QStringLiteral("variable_restore_failed"),
                           tr("Failed to remove transaction-created user variable tab"));
    }
    result.ok = true;
    return result;
}

void addUserVarBindReport(QJsonObject &report, const UserVarBindResult &result)
{
    report.insert(QStringLiteral("tab"), result.tab);
    // The entry is empty when nothing was written, and is then left out; the manifest is inserted
    // even as an empty array.
    if (!result.entry.isEmpty())
        report.insert(QStringLiteral("user_var_tab_entry"), result.entry);
    report.insert(QStringLiteral("user_var_manifest"), result.manifest);
}

QJsonArray userVarRowNames(const QJsonArray &rows)
{
    QJsonArray names;
    for (const QJsonValue &v : rows) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString().trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

QJsonArray userVarManifestOf(const QJsonObject &entry)
{
    QJsonArray manifest;
    for (const QJsonValue &v : entry.value(QStringLiteral("vars")).toArray()) {
        const QJsonObject var = v.toObject();
        QJsonObject row;
        for (const char *key : {"name", "type", "comment", "at"}) {
            // Only non-blank strings are copied, so a value of another JSON type counts as absent,
            // and a variable without a usable name is dropped below.
            const QString text = var.value(QLatin1String(key)).toString().trimmed();
            if (!text.isEmpty())
                row.insert(QLatin1String(key), text);
        }
        if (row.contains(QStringLiteral("name")))
            manifest.append(row);
    }
    return manifest;
}
