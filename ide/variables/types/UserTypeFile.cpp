/*
 * Finds, reads and registers the ".st" files in which user types are stored. A file is checked and
 * decoded to text, the text is parsed to member records, and those become rows in a map of
 * definitions from which the type table is filled. The conversion steps stand alone, so the type
 * frames use the same folder, reading and row rules for their pages as the registration that works
 * straight from the project file.
 */
#include "UserTypeFile.h"

#include "UserTypeForm.h"

#include <foundation/files/LinkFreeFile.h>
#include <st/forms/StEditDTUForm.h>

#include <QCoreApplication>
#include <QDomElement>

// Takes the project folder with or without its final slash and always ends in one: "/p" with
// enumeration set gives "/p/enumType/".
QString userTypeFolder(const QString &projectFolder, bool enumeration)
{
    const QString base = projectFolder.endsWith(QLatin1Char('/')) ? projectFolder : projectFolder + QLatin1Char('/');
    return base + (enumeration ? QStringLiteral("enumType/") : QStringLiteral("structType/"));
}

bool readUserTypeFile(const QString &folder, const QString &name, QString *text, QString *refusal)
{
    QString base = folder;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // A name that cannot form a path and a missing file both return false without touching the
    // refusal. The caller has to clear it beforehand to tell these cases from a file that is there
    // but was refused.
    const QString path = UserTypeForm::typeFilePath(base, name);
    if (path.isEmpty())
        return false;
    // A FIFO would hold the open for good, a huge file the window and its memory.
    constexpr qint64 kMostTypeFileBytes = qint64(4) << 20;
    QByteArray bytes;
    const auto refuse = [refusal](const QString &why) {
        if (refusal)
            *refusal = why;
        return false;
    };
    const auto tr_ = [](const char *source) { return QCoreApplication::translate("TypeEditForm", source); };
    switch (readRegularFile(path, kMostTypeFileBytes, &bytes)) {
    case RegularFileRead::Absent:
        return false;
    case RegularFileRead::NotAFile:
        return refuse(tr_("it is not a regular file"));
    case RegularFileRead::TooLarge:
        // Shifting the limit back by 20 bits turns bytes into the 4 that the message shows.
        return refuse(tr_("it is larger than %1 MiB").arg(kMostTypeFileBytes >> 20));
    case RegularFileRead::Unreadable:
        return refuse(tr_("it cannot be read by this user"));
    case RegularFileRead::Read:
        break;
    }
    // These three bytes are the UTF-8 byte order mark; left in, it would stand before the first
    // word of the type text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    *text = QString::fromUtf8(bytes);
    // Decoding puts U+FFFD where bytes are not valid UTF-8. The whole file is then decoded again
    // in the local 8-bit encoding.
    if (text->contains(QChar(0xFFFD)))
        *text = QString::fromLocal8Bit(bytes);
    return true;
}

QList<UserTypeMember> userTypeMembers(const std::list<TypeMemberRecord> &records, bool enumeration)
{
    QList<UserTypeMember> list;
    for (const TypeMemberRecord &record : records) {
        UserTypeMember member;
        member.name = record.name;
        // The condition covers both parts of the "or": an enumerator gets INT whatever its record
        // says, a structure member only when its type text is empty.
        member.type = enumeration || record.typeText.isEmpty() ? QStringLiteral("INT") : record.typeText;
        member.comment = record.comment;
        member.init = record.valueText;
        member.valid = record.valid;
        list.append(member);
    }
    return list;
}

void addTypeDefinition(TypeDefinitionMap &entries, const QString &name, bool enumeration,
                       const QList<UserTypeMember> &members, bool read)
{
    QList<TypeMemberRow> rows;
    for (const UserTypeMember &m : members) {
        TypeMemberRow row;
        row.name = m.name;
        row.typeText = m.type;
        row.comment = m.comment;
        row.initialValue = m.init;
        row.valid = m.valid;
        rows.append(row);
    }
    // Separates a type that was read and has no members, which keeps an empty list, from one that
    // could not be read. Rows from a failed read are kept as they are, with their own valid flags.
    if (!read && rows.isEmpty()) {
        TypeMemberRow broken;
        broken.valid = false;
        rows.append(broken);
    }
    // The entry is created on first use. A second definition under the same name adds another row
    // list to it, and the kind is that of the latest one.
    TypeDefinitionEntry &entry = entries[name];
    entry.name = name;
    entry.enumeration = enumeration;
    entry.rowLists.append(rows);
}

bool registerSavedUserTypes(const QDomElement &defTypes, const QString &projectFolder, ProjectMag *project,
                            QString *unreadFile, QString *refusal)
{
    TypeDefinitionMap entries;
    // Structures and enumerations gather in one map that is registered after both passes, so an
    // unreadable file ends the function before any definition is registered.
    for (bool enumeration : {false, true}) {
        const QString folder = userTypeFolder(projectFolder, enumeration);
        const QString tag = enumeration ? QStringLiteral("enumType") : QStringLiteral("structType");
        QStringList read;
        for (QDomElement element = defTypes.firstChildElement(tag); !element.isNull();
             element = element.nextSiblingElement(tag)) {
            // A name from the file names a file: only type names are read, each once.
            const QString name = element.attribute(QStringLiteral("name"));
            if (!UserTypeForm::isTypeNameText(name) || read.contains(name))
                continue;
            read << name;
            QString text;
            refusal->clear();
            // Only a refusal with a reason stops the run. For a missing file the text stays empty
            // and goes to the parser like any other.
            if (!readUserTypeFile(folder, name, &text, refusal) && !refusal->isEmpty()) {
                *unreadFile = UserTypeForm::typeFilePath(folder, name);
                return false;
            }
            bool parsed = false;
            QString error;
            const std::list<TypeMemberRecord> records = parseTypeMembers(project, name, text, &parsed, &error);
            // A text that did not parse is still entered, with parsed false, so the type is
            // present and marked as not valid.
            addTypeDefinition(entries, name.simplified(), enumeration, userTypeMembers(records, enumeration), parsed);
        }
    }
    (void)registerTypeDefinitions(entries);
    return true;
}
