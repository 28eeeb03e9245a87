/*
 * Turns the three catalogue files into PLCFun definitions, device parameters and one search string
 * per definition. load() takes the files in table order: a document yields its definitions first,
 * and the English texts are then matched to the registered definitions by name, either from the
 * same document or from a later pass over the English folder. A file that fails adds a line to the
 * returned problems and the others are still read. The search strings sit in one static hash keyed
 * by definition address, so clear() empties it together with the definitions.
 */
#include "InstructionCatalogue.h"

#include <plcmodel/DeviceListXml.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/TypeText.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

struct FileSpec
{
    const char *file;
    const char *apiElement;
    quint32 family;
};

// The families serve as bit masks in load() and loadEnglishSearchTexts(), so a new row needs a bit
// that no other row uses.
constexpr FileSpec catalogueFiles[] = {
    {"FUN_List.xml", "PLC_API_FUN", InstructionFamily::Instruction},
    {"Functionblock.xml", "PLC_API_FB", InstructionFamily::FunctionBlock},
    {"Function.xml", "PLC_API_FC", InstructionFamily::Function},
};

QString tr(const char *text)
{
    return QCoreApplication::translate("InstructionCatalogue", text);
}

// The catalogue stores no search text field of its own on a definition, so
// the texts live beside the definition lists and go with them.
QHash<const PLCFun *, QString> &searchTexts()
{
    static QHash<const PLCFun *, QString> texts;
    return texts;
}

int decimalAttribute(const DeviceListXmlElement &element, const char *name)
{
    // An absent or unreadable number gives 0: no step attribute means step 0, and no P means no
    // pulse.
    return element.attributeRef(QLatin1String(name)).toInt();
}

// The accepted types of each type text, read once per catalogue file: the same few texts recur on
// hundreds of pins, and reading one searches the whole type table. The table does not change
// while a file is read.
class CatalogueTypeTexts
{
public:
    const QList<PLC_DataType> &types(const QString &text, bool dropInvalid)
    {
        // The flag can change the result, so each value has its own cache; a text read for a
        // parameter with false is read again for an overload with true.
        QHash<QString, QList<PLC_DataType>> &known = m_read[dropInvalid ? 1 : 0];
        auto found = known.find(text);
        if (found == known.end())
            found = known.insert(text, typesFromCatalogueText(text, dropInvalid));
        return *found;
    }

private:
    QHash<QString, QList<PLC_DataType>> m_read[2];
};

void readOverloads(const DeviceListXmlElement &definitionElement, PLCFun &definition, CatalogueTypeTexts &typeTexts)
{
    const DeviceListXmlElement overloads = definitionElement.firstChildElement(QLatin1String("Overloads"));
    if (overloads.isNull())
        return;
    const QList<InstructionParam> pins = definition.inputParams();
    for (const DeviceListXmlElement &overload : overloads.descendantsNamed(QLatin1String("Overload"))) {
        QMap<QString, QList<PLC_DataType>> pinTypes;
        bool complete = true;
        bool anyType = false;
        for (const InstructionParam &pin : pins) {
            // An overload carries one attribute per input pin, named after the pin; one missing or
            // empty text rejects the whole overload.
            const QString text = overload.attribute(pin.name());
            if (text.isEmpty()) {
                complete = false;
                break;
            }
            const QList<PLC_DataType> types = typeTexts.types(text, true);
            anyType = anyType || !types.isEmpty();
            pinTypes.insert(pin.name(), types);
        }
        // With pins A and B, an overload whose A has types and whose B has none is kept, B with an
        // empty list; if neither has any, it is dropped. Without input pins anyType stays false,
        // so nothing is added.
        if (complete && anyType) {
            definition.addOverload(overload.attribute(QLatin1String("name")),
                                   quint16(overload.attributeRef(QLatin1String("code")).toUInt(nullptr, 16)),
                                   pinTypes);
        }
    }
}

} // namespace

QStringList InstructionCatalogue::load(const QString &folder, const QString &englishFolder)
{
    QStringList problems;
    // The installed English catalogue is its own English one: its texts come from the documents
    // read here rather than from a second parse of the same files.
    const bool englishHere = QDir::cleanPath(folder) == QDir::cleanPath(englishFolder);
    quint32 textsDone = 0;
    for (const FileSpec &spec : catalogueFiles) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(spec.file);
        QString error;
        const std::unique_ptr<DeviceListXmlDocument> document = DeviceListXmlDocument::load(path, &error);
        if (!document) {
            problems.append(tr("Instruction catalogue: %1").arg(error));
            continue;
        }
        // Comes before the search for the API element, so a file without that element still
        // supplies its device parameters.
        if (spec.family == InstructionFamily::Instruction)
            loadDeviceParams(document->documentElement());
        const DeviceListXmlElement api = document->firstElementNamed(QLatin1String(spec.apiElement));
        if (api.isNull()) {
            problems.append(tr("Instruction catalogue: %1 has no element %2")
                                .arg(QDir::toNativeSeparators(path), QLatin1String(spec.apiElement)));
            continue;
        }
        loadInstructionDefs(api, spec.family);
        if (englishHere) {
            // Must follow loadInstructionDefs(), because it walks the family's registered list.
            applyInstructionTexts(spec.family, instructionTexts(api));
            textsDone |= spec.family;
        }
    }
    // Families whose file failed above have no bit in textsDone, so their English file is tried
    // here.
    loadEnglishSearchTexts(englishFolder, textsDone);
    return problems;
}

void InstructionCatalogue::clear()
{
    searchTexts().clear();
    clearInstructionDefs();
    clearDeviceParams();
}

void InstructionCatalogue::loadDeviceParams(const DeviceListXmlElement &documentElement)
{
    const QLatin1String tag("PLC_DEVICE");
    const DeviceListXmlElement device =
        documentElement.hasTagName(tag) ? documentElement : documentElement.firstDescendantNamed(tag);
    for (DeviceListXmlElement e = device.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        auto *param = new DeviceParam;
        param->name = e.tagName();
        param->type = e.attribute(QLatin1String("type"));
        // Text that is not a whole decimal number, blanks around it aside, becomes 0.
        param->value = e.text().trimmed().toInt();
        addDeviceParam(param);
    }
}

// Only elements count as groups, definitions and parameters: a comment in the
// file must not turn into a nameless definition.
void InstructionCatalogue::loadInstructionDefs(const DeviceListXmlElement &api, quint32 family)
{
    CatalogueTypeTexts typeTexts;
    for (DeviceListXmlElement group = api.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        const QString groupName = group.attribute(QLatin1String("name"));
        const QStringRef show = group.attributeRef(QLatin1String("show"));
        // A group without the attribute is shown; show="0" hides it, and so does a word such as
        // "false", which toInt() reads as 0.
        const bool shown = show.isNull() || show.toInt() != 0;
        for (DeviceListXmlElement fun = group.firstChildElement(); !fun.isNull(); fun = fun.nextSiblingElement()) {
            // code is hexadecimal and S_num decimal: "10" is 16 in the first and 10 in the second.
            // The cast keeps the low 16 bits of the code.
            auto definition = std::make_unique<PLCFun>(
                groupName, fun.attribute(QLatin1String("name")),
                quint16(fun.attributeRef(QLatin1String("code")).toUInt(nullptr, 16)),
                decimalAttribute(fun, "S_num"), family, shown);
            definition->setStep(decimalAttribute(fun, "step"));
            definition->setPulse(decimalAttribute(fun, "P") != 0);
            // "TRUE" counts, "1" does not.
            definition->setExtensible(fun.attributeRef(QLatin1String("extensible"))
                                          .compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            const QString st = fun.attribute(QLatin1String("ST"));
            if (!st.isEmpty())
                definition->setStText(st);
            definition->setComment(fun.firstChildElement(QLatin1String("Comment")).text());
            definition->setNotes(fun.firstChildElement(QLatin1String("Notes")).text());

            // Whatever its tag, the first child element is taken as the parameter container, so in
            // the file the parameters must stand ahead of Comment and Notes.
            const DeviceListXmlElement container = fun.firstChildElement();
            for (DeviceListXmlElement p = container.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
                // A comment ahead of the nested element makes the first child something else, and
                // elementText stays empty.
                const QString elementText =
                    p.firstChildIsElement() ? p.firstChildElement().text().trimmed() : QString();
                definition->addParam(InstructionParam(p.attribute(QLatin1String("name")),
                                                      p.attribute(QLatin1String("range")),
                                                      typeTexts.types(p.attribute(QLatin1String("type")), false),
                                                      elementText, p.attribute(QLatin1String("attribute"))));
            }
            // Needs the parameters added first, because it matches overload attributes against
            // inputParams().
            readOverloads(fun, *definition, typeTexts);
            // A refused definition stays with the unique_ptr and is deleted at the end of this
            // pass.
            if (registerInstruction(definition.get(), family))
                definition.release();  // the list owns it now
        }
    }
}

void InstructionCatalogue::loadEnglishSearchTexts(const QString &englishFolder, quint32 skipFamilies)
{
    for (const FileSpec &spec : catalogueFiles) {
        if (spec.family & skipFamilies)
            continue;
        applyInstructionTexts(spec.family,
                              readInstructionTexts(englishFolder + QLatin1Char('/') + QLatin1String(spec.file),
                                                   QLatin1String(spec.apiElement)));
    }
}

QString InstructionCatalogue::searchText(const PLCFun *definition)
{
    return searchTexts().value(definition);
}

QString englishDeviceListDir(const QString &applicationFolder)
{
    // Both spellings are tried because file names can be case-sensitive, and FUN_List.xml decides
    // whether a folder counts. With neither present the Eng path is returned all the same.
    for (const char *language : {"Eng", "ENG"}) {
        const QString folder = applicationFolder + QLatin1String("/Devicelist/") + QLatin1String(language);
        if (QFileInfo::exists(folder + QLatin1String("/FUN_List.xml")))
            return folder;
    }
    return applicationFolder + QLatin1String("/Devicelist/Eng");
}

InstructionTexts readInstructionTexts(const QString &path, const QString &apiElement)
{
    const std::unique_ptr<DeviceListXmlDocument> document = DeviceListXmlDocument::load(path);
    // QLatin1String only points at the bytes, so they are kept in a named array that lives through
    // the call.
    const QByteArray tag = apiElement.toLatin1();
    return document ? instructionTexts(document->firstElementNamed(QLatin1String(tag))) : InstructionTexts();
}

InstructionTexts instructionTexts(const DeviceListXmlElement &api)
{
    InstructionTexts texts;
    for (DeviceListXmlElement group = api.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        for (DeviceListXmlElement fun = group.firstChildElement(QLatin1String("FUN")); !fun.isNull();
             fun = fun.nextSiblingElement(QLatin1String("FUN"))) {
            // The trimmed name becomes the key that applyInstructionTexts() looks up, so an entry
            // without a name is skipped.
            const QString name = fun.attribute(QLatin1String("name")).trimmed();
            if (name.isEmpty())
                continue;
            texts.insert(name, {fun.firstChildElement(QLatin1String("Comment")).text().trimmed(),
                                fun.firstChildElement(QLatin1String("Notes")).text().trimmed()});
        }
    }
    return texts;
}

void applyInstructionTexts(quint32 family, const InstructionTexts &texts)
{
    for (const PLCFun *definition : instructionList(family)) {
        // A name without an English entry gives two empty strings, which
        // setInstructionSearchText() leaves out.
        const QPair<QString, QString> english = texts.value(definition->name());
        setInstructionSearchText(definition, english.first, english.second);
    }
}

void setInstructionSearchText(const PLCFun *definition, const QString &englishComment,
                              const QString &englishNotes)
{
    // Blank parts are dropped so that single blanks join the rest: name MOV, group Transfer, no
    // English texts, comment Move and no notes give "MOV Transfer Move". When the loaded catalogue
    // is itself the English one, its comment and notes occur twice.
    QStringList parts;
    for (const QString &part : {definition->name(), definition->groupName(), englishComment, englishNotes,
                                definition->comment(), definition->notes()}) {
        const QString trimmed = part.trimmed();
        if (!trimmed.isEmpty())
            parts.append(trimmed);
    }
    searchTexts().insert(definition, parts.join(QLatin1Char(' ')));
}
