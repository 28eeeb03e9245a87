/*
 * Splices a PLC's pending variable rows into its frame inside the project file and leaves the text
 * around that frame alone. One streaming pass over the whole file finds the character span of the
 * frame, or the point where a new one goes. Only that span is parsed into a DOM, extended and
 * turned back into text, which is then set between the unchanged left and right parts. Each step
 * can refuse with a reason, and the pending rows are dropped only after the write succeeds, so a
 * refused save can be tried again.
 */
#include "SavedUserVarFrame.h"

#include "SavedProject.h"

#include <foundation/files/FileBytes.h>
#include <foundation/files/LinkFreeFile.h>
#include <foundation/xml/DomReader.h>
#include <foundation/xml/DomWriter.h>
#include <plcmodel/PLC.h>
#include <project/ProjectMag.h>
#include <variables/doc/UserVarTable.h>

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString tr_(const char *text)
{
    return QCoreApplication::translate("SavedProject", text);
}

// Where the text of the device's User variable frame lies: its last element, as the IDE's open reads the last;
// with none, the place before the device's end tag, where a frame goes.
struct FramePlace
{
    // Equal offsets mark an insertion point, where no text is replaced; -1 means that no place was
    // found.
    qsizetype begin = -1;
    qsizetype end = -1;
};

// The start of the tag that ends at end: a tag holds no '<' but its first (an attribute value escapes it).
qsizetype tagStart(const QString &text, qsizetype end)
{
    return text.lastIndexOf(QLatin1Char('<'), end - 1);
}

bool locateFrame(const QString &text, const QString &plcName, FramePlace *place, QString *why)
{
    // The offsets this reader reports are used as indexes into text, so it has to read that same
    // string.
    QXmlStreamReader reader(text);
    const QString framePath = userVariableFramePath(plcName);
    // The root counts as depth 1, which puts devices at 2, a device at 3 and its frames at 4;
    // elements of the same names nested elsewhere are passed over.
    int depth = 0;
    bool devicesSeen = false;
    bool inDevices = false;
    bool inDevice = false;
    bool deviceRead = false;
    qsizetype deviceTagEnd = -1;
    qsizetype frameBegin = -1;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartDocument) {
            // The result is written as UTF-8, so a declaration naming another encoding is refused;
            // a file without a declaration is accepted.
            const QString encoding = reader.documentEncoding().toString();
            if (!encoding.isEmpty() && encoding.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
                *why = tr_("it is written in %1, not UTF-8").arg(encoding);
                return false;
            }
        } else if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringRef name = reader.name();
            if (depth == 2 && !devicesSeen && name == QLatin1String("devices")) {
                devicesSeen = inDevices = true;
            } else if (depth == 3 && inDevices && !deviceRead && name == QLatin1String("device")
                       && reader.attributes().value(QLatin1String("name")) == plcName) {
                inDevice = true;
                // An empty tag reports its end at the offset of its start, so this value later
                // tells such a device from one with a separate end tag.
                deviceTagEnd = reader.characterOffset();
            } else if (depth == 4 && inDevice && name == QLatin1String("workspace_frame")
                       && savedFramePath(reader.attributes().value(QLatin1String("name")).toString(), plcName)
                              == framePath) {
                frameBegin = tagStart(text, reader.characterOffset());
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == 4 && frameBegin >= 0) {
                place->begin = frameBegin;
                place->end = reader.characterOffset();
                // Reset so that the end of the device's next element is not taken for the end of
                // this frame.
                frameBegin = -1;
            } else if (depth == 3 && inDevice) {
                inDevice = false;
                deviceRead = true;
                if (place->end < 0 && reader.characterOffset() != deviceTagEnd)
                    place->begin = place->end = tagStart(text, reader.characterOffset());
            } else if (depth == 2 && inDevices) {
                inDevices = false;
            }
            // Lowered after the tests above, so an end tag is compared at the depth of its start
            // tag.
            --depth;
        }
    }
    // The whole file is read: one the IDE's open would refuse is not written.
    if (reader.hasError())
        *why = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
    else if (!deviceRead)
        *why = tr_("it has no device \"%1\"").arg(plcName);
    // A device of one empty tag has no place for a frame.
    else if (place->end < 0)
        *why = tr_("its device \"%1\" is an empty element").arg(plcName);
    else
        return true;
    return false;
}

// The first tab of that title (trimmed, in any letter case), as the declarations find theirs.
QDomElement tabOfTitle(const QDomElement &frame, const QString &title)
{
    for (QDomElement tab = frame.firstChildElement(QStringLiteral("user_var_tab")); !tab.isNull();
         tab = tab.nextSiblingElement(QStringLiteral("user_var_tab"))) {
        if (tab.attribute(QStringLiteral("tab_name")).trimmed().compare(title, Qt::CaseInsensitive) == 0)
            return tab;
    }
    return QDomElement();
}

// The frame's text with the declared rows appended to their tab; empty, with the reason, when the frame's text
// does not read.
QString frameWithRows(const QString &frameText, const QString &plcName, const std::vector<UserVarSavedRow> &rows,
                      QString *why)
{
    QDomDocument document;
    QDomElement frame;
    // An insertion point has no text to parse, so the frame is built from nothing.
    if (frameText.isEmpty()) {
        frame = document.createElement(QStringLiteral("workspace_frame"));
        frame.setAttribute(QStringLiteral("name"), userVariableFramePath(plcName));
        document.appendChild(frame);
    } else if (setBoundedDomContent(document, frameText.toUtf8(), why)) {
        frame = document.documentElement();
    } else {
        return QString();
    }
    const QString title = declaredUserVarTabTitle();
    QDomElement tab = tabOfTitle(frame, title);
    if (tab.isNull())
        tab = frame.appendChild(userVarTabElement(document, title, false)).toElement();
    // Searches below the tab at every depth and takes the first list; a tab without one gets a new
    // list for the rows.
    const QDomNodeList lists = tab.elementsByTagName(userVarListTag());
    QDomElement list = lists.isEmpty() ? QDomElement() : lists.at(0).toElement();
    if (list.isNull())
        list = tab.appendChild(document.createElement(userVarListTag())).toElement();
    for (const UserVarSavedRow &row : rows)
        list.appendChild(userVarRowElement(document, row));
    QString text;
    QXmlStreamWriter writer(&text);
    writeDomNode(writer, frame, true);
    return text;
}

} // namespace

bool saveDeclaredUserVariables(const QString &projectFolder, SavedPlc &plc, QString *error)
{
    if (plc.declaredUserVarRows.empty())
        return true;
    const QString relative = QStringLiteral("PRJ/Project.xml");
    const QString path = QDir(projectFolder).filePath(relative);
    const auto refuse = [&](const QString &why) {
        *error = tr_("The user variables of %1 could not be written into %2: %3.").arg(plc.plc->name, relative, why);
        return false;
    };
    QByteArray bytes;
    if (readRegularFile(path, ProjectMag::MostProjectFileBytes, &bytes) != RegularFileRead::Read)
        return refuse(tr_("it cannot be read as a regular file of at most 64 MiB"));
    const QString text = QString::fromUtf8(bytes);
    // Bytes that are not valid UTF-8 decode to replacement characters and encode differently;
    // without this comparison they would be altered outside the frame too.
    if (text.toUtf8() != bytes)
        return refuse(tr_("it is not UTF-8 text"));
    FramePlace place;
    QString why;
    if (!locateFrame(text, plc.plc->name, &place, &why))
        return refuse(why);
    const QString frame =
        frameWithRows(text.mid(place.begin, place.end - place.begin), plc.plc->name, plc.declaredUserVarRows, &why);
    if (frame.isEmpty())
        return refuse(why);
    // With begin and end both 500 the frame is inserted at 500; with 500 and 700 those 200
    // characters give way to it.
    const QString written = text.left(place.begin) + frame + text.mid(place.end);
    if (!writeFileBytes(path, written.toUtf8(), &why))
        return refuse(why);
    // Reached only after a successful write; rows kept here would be appended a second time by the
    // next save.
    plc.declaredUserVarRows.clear();
    return true;
}
