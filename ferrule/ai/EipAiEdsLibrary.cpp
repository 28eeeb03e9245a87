/*
 * Serves three assistant requests on the EDS library of the application: searching it, importing a
 * file and unloading one. Searching and unloading both rescan the library folders on disk, because
 * no index is kept between calls, while importing and deleting are handed to the configuration
 * widget. A key is computed from a file's path within the library, so the key returned by an
 * import or a search finds the same file in a later scan. Refusals are built as an AiOutcome with
 * a code, a message and a hint, then converted to the result type of the request.
 */
#include "EipAiEdsLibrary.h"

#include <ferrule/eds/EdsLibrary.h>
#include <ferrule/eds/EdsParser.h>
#include <ferrule/editor/EipConfigWidget.h>
#include <ferrule/model/EipDataSetRows.h>
#include <ferrule/model/EipDeviceItem.h>

#include <agent/base/AiOutcome.h>
#include <foundation/widgets/ModernMessageBox.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Translation context for the texts below. Translations are looked up by context and source text
// together, so changing either one makes the lookup fall back to the English source.
const char kContext[] = "PluginFramebase";

QString tr(const char *text) { return QCoreApplication::translate(kContext, text); }

// Brings a folder path to the form used as a map key: "Tessor\ABC-1\" becomes "tessor/abc-1". The
// scan builds its lookup key in this same form, so the two must change together.
QString lowerFold(QString fold)
{
    fold = fold.trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (fold.endsWith(QLatin1Char('/')))
        fold.chop(1);
    return fold.toLower();
}

// Device.xml: catalog names of the maker's folders, keyed by lower-case folder path.
QHash<QString, QString> officialCatalogNames(const QString &root)
{
    // A missing, unreadable or malformed Device.xml gives an empty map, not an error; the scan
    // then shows folder names as catalog names. When two Device elements name the same folder, the
    // later one wins.
    QHash<QString, QString> names;
    QFile file(root + QStringLiteral("/Device.xml"));
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !doc.setContent(&file))
        return names;
    for (QDomElement d = doc.documentElement().firstChildElement(QStringLiteral("Device")); !d.isNull();
         d = d.nextSiblingElement(QStringLiteral("Device")))
        names.insert(lowerFold(d.attribute(QStringLiteral("fold"))), d.attribute(QStringLiteral("Catalog")).trimmed());
    return names;
}

QFileInfoList subFolders(const QString &path)
{
    return QDir(path).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Collects the EDS files directly inside one folder, sorted by name, without descending further.
// The suffix test ignores case and looks at the part after the last dot, so "a.b.EDS" is accepted.
QFileInfoList edsFiles(const QString &path)
{
    QFileInfoList files;
    for (const QFileInfo &f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
        if (f.suffix().compare(QLatin1String("eds"), Qt::CaseInsensitive) == 0)
            files.append(f);
    return files;
}

// Fills the fields that official and imported entries share; catalog, fileRevision and the
// official flag are left to the scan, since the two kinds get them differently. The library path
// has to be set before the key, which is derived from it.
EipEdsLibraryEntry entryOf(const QString &root, const QFileInfo &file, const QHash<QString, QString> &keys)
{
    EipEdsLibraryEntry e;
    e.filePath = QDir::cleanPath(file.absoluteFilePath());
    e.libraryPath = eipAiEdsLibraryPath(root, e.filePath);
    e.edsKey = eipAiEdsKey(e.libraryPath);
    e.vendor = keys.value(QStringLiteral("device/vendname"));
    e.product = keys.value(QStringLiteral("device/prodname"));
    // The dot is added even when a part is missing: majrev "2" without minrev gives "2.", and
    // neither gives a lone ".".
    e.deviceRevision =
        keys.value(QStringLiteral("device/majrev")) + QLatin1Char('.') + keys.value(QStringLiteral("device/minrev"));
    return e;
}

AiOutcome failure(const char *code, const QString &message, const QString &hint)
{
    return AiOutcome::failure(QLatin1String(code), message, hint);
}

QString pathHint()
{
    return tr("Pass an absolute .eds path (or file: path from ListAttachFolder). Directories are not accepted.");
}

// Chooses the advice by the failure code that the widget's import reported; a code not handled
// here gets the general advice to correct the source and retry.
QString importHint(const QString &code)
{
    if (code == QLatin1String("invalid_path"))
        return pathHint();
    if (code == QLatin1String("import_blocked"))
        return tr("Tessor / Third Party vendors cannot be imported; use official catalog eds_key from Read.");
    return tr("Fix the source EDS path or content, then retry EipImportEds.");
}

// A source reached through a link could copy any file of the machine under an innocent name.
bool reachedThroughLink(const QString &path, QString *canonical)
{
    const QFileInfo info(QDir::cleanPath(path.trimmed()));
    *canonical = info.canonicalFilePath();
    // isSymLink() looks at the last path component, so the comparison with the canonical path is
    // needed to catch a linked parent folder: "/a/link/x.eds" resolving to "/b/x.eds" is refused.
    // A file that does not exist has an empty canonical path and does not count as linked; the
    // import itself then deals with it.
    return info.isSymLink() || (!canonical->isEmpty() && *canonical != QDir::cleanPath(info.absoluteFilePath()));
}

// The library tree's entry of a file: children of the vendors the user may change.
QTreeWidgetItem *libraryItemOf(EipConfigWidget *widget, const QString &filePath)
{
    if (!widget->deviceTree)
        return nullptr;
    for (int i = 0; i < widget->deviceTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *vendor = widget->deviceTree->topLevelItem(i);
        // Files of reserved vendors are passed over, so they come back as not found even if their
        // path matches.
        if (isReservedEdsVendor(vendor->text(0)))
            continue;
        // Column 0 of a child holds its file path under role 256. The path is cleaned first
        // because the caller passes one already cleaned by the scan; null tells the caller that
        // the tree has no entry for the file.
        for (int j = 0; j < vendor->childCount(); ++j)
            if (QDir::cleanPath(vendor->child(j)->data(0, 256).toString()).compare(filePath, Qt::CaseInsensitive) == 0)
                return vendor->child(j);
    }
    return nullptr;
}

// Puts the decision to the user and names the devices that would lose their file. No is the
// default button, and an answer other than Yes counts as refusal.
bool userAgreesToUnload(EipConfigWidget *widget, const EipEdsLibraryEntry &entry, const QStringList &devices)
{
    QString text = tr("The AI assistant asks to delete \"%1\" from the EDS library; a checkpoint does not bring it "
                      "back.")
                       .arg(entry.libraryPath);
    if (!devices.isEmpty())
        text += QLatin1Char('\n') + tr("Still used by: %1.").arg(devices.join(QStringLiteral(", ")));
    return ModernMessageBox::question(widget, tr("Unload EDS File?"), text, QMessageBox::Yes | QMessageBox::No,
                                      QMessageBox::No)
        == QMessageBox::Yes;
}

} // namespace

QString eipAiResolveEdsPath(const QString &edsPath)
{
    // An empty path is returned as it is, since joining it to the root would turn "no file" into
    // the library folder itself. Absolute paths pass through unchanged.
    if (edsPath.isEmpty() || !QDir::isRelativePath(edsPath))
        return edsPath;
    return eipEdsLibraryRoot() + QLatin1Char('/') + edsPath;
}

QString eipAiEdsLibraryPath(const QString &root, const QString &path)
{
    // With root "/lib", the file "/lib/Acme/x.eds" becomes "Acme/x.eds". Forward slashes keep the
    // path, and the key hashed from it, independent of the separator style.
    return QDir(root).relativeFilePath(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString eipAiEdsKey(const QString &libraryPath)
{
    // The key depends on the location and not on the content: replacing a file in place keeps its
    // key, while moving or renaming it gives a new one. Lower-casing makes "Acme/X.eds" and
    // "acme/x.eds" share a key. The 32 digest bytes give 43 characters, so a key is 48 characters
    // long; changing this recipe invalidates keys that callers already hold.
    const QByteArray digest = QCryptographicHash::hash(libraryPath.toLower().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("eds1_")
        + QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Walks two layouts: Tessor/catalog/revision/file for official entries and vendor/file for
// imported ones. Files lying directly in the root or at another depth are not listed.
QList<EipEdsLibraryEntry> eipAiScanEdsLibrary()
{
    QList<EipEdsLibraryEntry> entries;
    const QString root = eipEdsLibraryRoot();
    const QHash<QString, QString> catalogs = officialCatalogNames(root);
    if (!QFileInfo(root).isDir())
        return entries;
    for (const QFileInfo &top : subFolders(root)) {
        if (top.fileName().compare(QLatin1String("Tessor"), Qt::CaseInsensitive) == 0) {
            for (const QFileInfo &catalog : subFolders(top.filePath()))
                for (const QFileInfo &revision : subFolders(catalog.filePath()))
                    for (const QFileInfo &file : edsFiles(revision.filePath())) {
                        const QHash<QString, QString> keys = eipReadEdsKeys(file.filePath());
                        const QString fileRevision = keys.value(QStringLiteral("file/revision")).trimmed();
                        // An official file counts only if the revision it declares is exactly the
                        // name of its folder. The comparison is textual, so a file declaring "1.1"
                        // inside a folder "1.10" is skipped, as is one that declares no revision.
                        if (fileRevision.isEmpty() || fileRevision != revision.fileName())
                            continue;
                        EipEdsLibraryEntry e = entryOf(root, file, keys);
                        e.official = true;
                        e.fileRevision = fileRevision;
                        // Folder "ABC-1" is looked up as "tessor/abc-1"; without such an entry the
                        // folder name itself, in its original case, becomes the catalog name.
                        e.catalog = catalogs.value(QStringLiteral("tessor/") + catalog.fileName().toLower(),
                                                   catalog.fileName());
                        entries.append(e);
                    }
            continue;
        }
        for (const QFileInfo &file : edsFiles(top.filePath())) {
            const QHash<QString, QString> keys = eipReadEdsKeys(file.filePath());
            EipEdsLibraryEntry e = entryOf(root, file, keys);
            // The folder name and the file name stand in for missing keys. The test is for
            // presence, so a key that exists with an empty value keeps that empty value.
            if (!keys.contains(QStringLiteral("device/vendname")))
                e.vendor = top.fileName();
            if (!keys.contains(QStringLiteral("device/prodname")))
                e.product = file.completeBaseName();
            // The fallback is the product name, so this has to follow the step that settles
            // e.product.
            e.catalog = keys.value(QStringLiteral("device/catalog"), e.product);
            e.fileRevision = keys.value(QStringLiteral("file/revision"));
            entries.append(e);
        }
    }
    // The sort is stable, so paths that differ only in case keep the order in which they were
    // scanned.
    std::stable_sort(entries.begin(), entries.end(), [](const EipEdsLibraryEntry &a, const EipEdsLibraryEntry &b) {
        return a.libraryPath.compare(b.libraryPath, Qt::CaseInsensitive) < 0;
    });
    return entries;
}

QJsonObject eipAiEdsEntryToJson(const EipEdsLibraryEntry &e)
{
    // The catalog name goes out under three keys and the file revision under two, so each group
    // must stay in step. The absolute file path is left out; callers identify a file by its
    // eds_key.
    return {{QStringLiteral("eds_key"), e.edsKey},
            {QStringLiteral("source"), e.official ? QStringLiteral("official") : QStringLiteral("imported")},
            {QStringLiteral("vendor"), e.vendor},
            {QStringLiteral("product"), e.product},
            {QStringLiteral("catalog"), e.catalog},
            {QStringLiteral("catalog_name"), e.catalog},
            {QStringLiteral("module_name"), e.catalog},
            {QStringLiteral("file_revision"), e.fileRevision},
            {QStringLiteral("version"), e.fileRevision},
            {QStringLiteral("device_revision"), e.deviceRevision}};
}

QStringList eipAiCollectQueryTerms(const QJsonObject &query, const QString &scalarKey, const QString &arrayKey)
{
    // The scalar term comes first, then the array. Values that are not strings turn into empty
    // text and are dropped below: "Abc" with [" abc ", 5, "X"] gives "Abc" and "X", keeping the
    // first spelling.
    QStringList raw{query.value(scalarKey).toString()};
    const QJsonValue list = query.value(arrayKey);
    if (list.isArray())
        for (const QJsonValue &v : list.toArray())
            raw.append(v.toString());
    QStringList terms, seen;
    for (const QString &text : raw) {
        const QString term = text.trimmed();
        if (term.isEmpty() || seen.contains(term.toLower()))
            continue;
        seen.append(term.toLower());
        terms.append(term);
    }
    return terms;
}

FieldbusAiReadResult eipAiListEds(EipConfigWidget *, const QString &queryText)
{
    FieldbusAiReadResult result;
    result.mediaType = QStringLiteral("json");
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(queryText.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        failure("invalid_param", tr("ListEipEds expects a JSON object query"),
                tr("Pass catalog_name / catalog_names[] or keyword / keywords[] with path."))
            .fill(result);
        return result;
    }
    const QJsonObject query = doc.object();
    const QStringList catalogs =
        eipAiCollectQueryTerms(query, QStringLiteral("catalog_name"), QStringLiteral("catalog_names"));
    QStringList keywords = eipAiCollectQueryTerms(query, QStringLiteral("keyword"), QStringLiteral("keywords"));
    // Terms are judged after trimming, so a query holding only blanks is refused too, before the
    // disk is scanned.
    if (catalogs.isEmpty() && keywords.isEmpty()) {
        failure("invalid_param", tr("Empty EDS library query is not allowed"),
                tr("Provide catalog_name (preferred) or keyword; never dump the full library."))
            .fill(result);
        return result;
    }
    // contains() below is case-sensitive, so the keywords are lowered to match the lowered text.
    for (QString &k : keywords)
        k = k.toLower();
    QJsonArray matches;
    for (const EipEdsLibraryEntry &e : eipAiScanEdsLibrary()) {
        bool match = false;
        // Catalog names take precedence: if there is one, keywords are ignored. Catalog names must
        // match in full apart from case, keywords match anywhere, and in both modes one matching
        // term is enough.
        if (!catalogs.isEmpty()) {
            for (const QString &c : catalogs)
                match = match || e.catalog.compare(c, Qt::CaseInsensitive) == 0;
        } else {
            // The fields are joined with spaces, so a keyword may span two neighbours: "ab1 acme"
            // finds catalog "AB1" of vendor "Acme".
            const QString text = QStringList{e.catalog, e.vendor, e.product, e.fileRevision}.join(' ').toLower();
            for (const QString &k : keywords)
                match = match || text.contains(k);
        }
        if (match)
            matches.append(eipAiEdsEntryToJson(e));
    }
    // Finding nothing is still a success with match_count 0; the hint then suggests another term
    // or an import.
    result.ok = true;
    result.content = compactJson({{QStringLiteral("schema_version"), 1},
                              {QStringLiteral("content_shape"), QStringLiteral("json")},
                              {QStringLiteral("match_count"), matches.size()},
                              {QStringLiteral("matches"), matches}});
    result.metadataJson = compactJson({{QStringLiteral("schema_version"), 1},
                                   {QStringLiteral("match_count"), matches.size()},
                                   {QStringLiteral("query_mode"), catalogs.isEmpty() ? QStringLiteral("keyword")
                                                                                     : QStringLiteral("catalog_name")}});
    result.hint = matches.isEmpty()
        ? tr("No EDS matched. Try another catalog_name/keyword, or EipImportEds a user .eds file.")
        : tr("Use eds_key or catalog_name+version from matches for Write add_element or EipUnloadEds.");
    return result;
}

FieldbusAiResult eipAiImportEds(EipConfigWidget *widget, const QString &edsPath)
{
    QString canonical;
    // This call also fills canonical, which the import uses below. A blank path skips the check
    // and leaves canonical empty.
    if (!edsPath.trimmed().isEmpty() && reachedThroughLink(edsPath, &canonical))
        return failure("invalid_path", tr("EDS source must be a regular file reached without a link"), pathHint())
            .to<FieldbusAiResult>();
    QString stored, code, message;
    EipEdsDeviceInfo info;
    // The resolved path is imported where there is one. Otherwise the text goes on as given, and
    // the failure code and message come from the widget.
    if (!widget->importEdsFile(canonical.isEmpty() ? edsPath : canonical, &stored, &info, &code, &message))
        return AiOutcome::failure(code, message, importHint(code)).to<FieldbusAiResult>();
    // Path and key are derived from where the file was stored, not from its source, using the same
    // functions as the scan.
    const QString libraryPath = eipAiEdsLibraryPath(eipEdsLibraryRoot(), stored);
    FieldbusAiResult result;
    result.ok = true;
    result.content = compactJson(
        {{QStringLiteral("schema_version"), 1},
         {QStringLiteral("operation"), QStringLiteral("import_eds")},
         {QStringLiteral("imported"),
          QJsonObject{{QStringLiteral("eds_key"), eipAiEdsKey(libraryPath)},
                      {QStringLiteral("catalog_name"), info.prodname},
                      {QStringLiteral("module_name"), info.prodname},
                      {QStringLiteral("version"), info.majrev + QLatin1Char('.') + info.minrev},
                      {QStringLiteral("vendor"), info.vendname},
                      {QStringLiteral("source"), QStringLiteral("imported")},
                      {QStringLiteral("library_path"), libraryPath}}}});
    result.hint = tr("EDS imported into the application library. Use returned eds_key (or ListEipEds) for Write "
                     "add_element.");
    return result;
}

FieldbusAiResult eipAiUnloadEds(EipConfigWidget *widget, const QString &edsKey)
{
    const QString key = edsKey.trimmed();
    if (key.isEmpty())
        return failure("invalid_param", tr("eds_key is required"),
                       tr("Use eds_key from ListEipEds / EipImportEds / a device detail Read (source=imported)."))
            .to<FieldbusAiResult>();
    // A key is a hash and cannot be turned back into a path, so the library is scanned again and
    // the entries are indexed by key.
    QHash<QString, EipEdsLibraryEntry> byKey;
    for (const EipEdsLibraryEntry &e : eipAiScanEdsLibrary())
        byKey.insert(e.edsKey, e);
    const auto found = byKey.constFind(key);
    if (found == byKey.constEnd())
        return failure("eds_not_found", tr("eds_key is not in the current EDS library"),
                       tr("Call ListEipEds with catalog_name or keyword and pick an imported eds_key."))
            .to<FieldbusAiResult>();
    const EipEdsLibraryEntry entry = found.value();
    // Official entries are refused before the user is asked, so no question appears for a deletion
    // that will not happen.
    if (entry.official)
        return failure("eds_protected", tr("Official Tessor EDS cannot be unloaded"),
                       tr("Only source=imported entries can be unloaded."))
            .to<FieldbusAiResult>();
    // Names of the devices using this file, needed both for the question to the user and for the
    // warning in the result. Use by a device does not block the unload.
    QStringList devices;
    for (const EipDeviceItem *d : widget->allDeviceItems())
        if (QDir::cleanPath(d->edsPath).compare(entry.filePath, Qt::CaseInsensitive) == 0)
            devices.append(d->name);
    if (!userAgreesToUnload(widget, entry, devices))
        return failure("unload_declined", tr("The user declined to unload the EDS file"),
                       tr("Leave the EDS in the library; ask the user before trying again."))
            .to<FieldbusAiResult>();
    // A file shown in the tree is removed through its item; one without an entry, for instance
    // when there is no tree, is removed by path.
    if (QTreeWidgetItem *item = libraryItemOf(widget, entry.filePath))
        widget->uninstallTreeItem(item);
    else
        widget->removeEdsFile(entry.filePath);
    QJsonObject content{{QStringLiteral("schema_version"), 1},
                        {QStringLiteral("operation"), QStringLiteral("unload_eds")},
                        {QStringLiteral("eds_key"), key},
                        {QStringLiteral("library_path"), entry.libraryPath}};
    FieldbusAiResult result;
    result.ok = true;
    result.hint = tr("Imported EDS unloaded. Use ListEipEds before the next Write if needed.");
    // The result stays a success, but it lists the affected devices and replaces the hint so that
    // the assistant deals with them next.
    if (!devices.isEmpty()) {
        content.insert(QStringLiteral("devices_still_referencing"), QJsonArray::fromStringList(devices));
        content.insert(QStringLiteral("warning"),
                       tr("EDS unloaded while devices still reference it; those devices show as missing EDS."));
        result.hint = tr("Imported EDS unloaded but some bus devices still referenced it (now missing). Remove or "
                         "reassign those devices, then Read the affected devices.");
    }
    result.content = compactJson(content);
    return result;
}
