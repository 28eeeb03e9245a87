/*
 * Keeps a block's name, folder path and publish data, and tells whether its declarations allow a
 * call. Both places here that store a folder path collapse doubled slashes first, so joining path
 * and name can rely on single separators. publishInfoJson and readPublishInfo mirror each other
 * over the same four keys, and reading starts from cleared fields.
 */
#include "userfunbase.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
QString collapsed(QString text)
{
    // One pass is not enough: replace does not rescan its own output, so "a///b" becomes "a//b"
    // and needs a second round to reach "a/b".
    while (text.contains(QLatin1String("//")))
        text.replace(QLatin1String("//"), QLatin1String("/"));
    return text;
}
} // namespace

userfunbase::userfunbase(const QString &name, const QString &folderPath, int programType)
    : m_folderPath(collapsed(folderPath)), m_name(name), m_programType(programType)
{
}

userfunbase::~userfunbase() = default;

QString userfunbase::compile(bool *error)
{
    if (error)
        *error = false;
    return QString();
}

QString userfunbase::callRefusal() const
{
    for (const PLC_VAR_PTR &variable : variables()) {
        if (!variable || variable->dataType().isValid())
            continue;
        const qint32 kind = variable->kind();
        // An untyped local does not block a call, since a caller binds just the three parameter
        // kinds.
        if (kind != PLC_VarKind::Input && kind != PLC_VarKind::InOut && kind != PLC_VarKind::Output)
            continue;
        if (variable->name().isEmpty())
            return QCoreApplication::translate("userfunbase", "%1 cannot be called: its declarations do not parse; "
                                                              "mend the declarations of %1 first")
                .arg(name());
        // The two-argument arg fills both places in one pass, so a "%1" inside a block name is not
        // expanded again.
        return QCoreApplication::translate("userfunbase", "%1 cannot be called: its declaration of %2 is refused; "
                                                          "mend the declarations of %1 first")
            .arg(name(), variable->name());
    }
    return QString();
}

void userfunbase::setFolderPath(const QString &path)
{
    m_folderPath = collapsed(path);
}

QString userfunbase::fullPath(bool withName) const
{
    if (!withName)
        return m_folderPath;
    // Without a folder the bare name is returned; joining would put a "/" in front of it.
    if (m_folderPath.isEmpty())
        return m_name;
    return collapsed(m_folderPath + QLatin1Char('/') + m_name);
}

QString userfunbase::publishInfoJson() const
{
    QJsonObject object;  // QJsonObject keeps its keys sorted
    object.insert(QStringLiteral("author"), author);
    object.insert(QStringLiteral("publish"), publish);
    if (publishDate.isValid())
        object.insert(QStringLiteral("date"), publishDate.toString(Qt::ISODate));
    object.insert(QStringLiteral("md5"), passwordHash);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void userfunbase::clearPublishInfo()
{
    passwordHash.clear();
    author.clear();
    publish.clear();
    publishDate = QDate();
}

void userfunbase::readPublishInfo(const QString &json)
{
    // Clearing first means that empty, malformed or non-object text leaves an empty record, not
    // the previous one.
    clearPublishInfo();
    if (json.trimmed().isEmpty())
        return;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return;
    const QJsonObject object = doc.object();
    passwordHash = object.value(QStringLiteral("md5")).toString();
    author = object.value(QStringLiteral("author")).toString();
    publish = object.value(QStringLiteral("publish")).toString();
    const QDate date = QDate::fromString(object.value(QStringLiteral("date")).toString(), Qt::ISODate);
    // A missing or unreadable date keeps the null date set by the clearing above, which
    // publishInfoJson then leaves out.
    if (date.isValid())
        publishDate = date;
}
