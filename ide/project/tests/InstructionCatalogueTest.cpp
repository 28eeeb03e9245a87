/*
 * Checks the instruction catalogue against small fixture folders and against the device list in
 * the source tree. A test loads its own folder and an English one into state shared by the whole
 * process, then reads it back through findInstruction, instructionList, deviceParamList and
 * searchText. Several tests parse the same XML again with QDomDocument, so their expected values
 * come from the files and not from a table here. One test goes on to turn definitions into blocks
 * of a ProjectMag. The fixture clears the catalogue after each test, so a test has to load
 * whatever it reads.
 */
#include <plcmodel/InstructionCatalogue.h>

#include <plcmodel/PLCFun.h>
#include <project/ProjectMag.h>
#include <plcmodel/userfunbase.h>

#include <QDomDocument>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Both paths are fixed when the tests are built, so the result does not depend on the directory
// they are started from.
const QString fixtures = QStringLiteral(QUORVANTIS_TEST_DATA_DIR);
const QString installedEnglish = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng");

// The three files of a catalogue folder, with their API element and family.
const struct
{
    const char *file;
    const char *api;
    quint32 family;
} files[] = {{"FUN_List.xml", "PLC_API_FUN", InstructionFamily::Instruction},
             {"Functionblock.xml", "PLC_API_FB", InstructionFamily::FunctionBlock},
             {"Function.xml", "PLC_API_FC", InstructionFamily::Function}};

// The catalogue is shared by the process and not held by the fixture. TearDown also runs after a
// failed ASSERT has left a test early, so the next test still starts without these definitions.
class Catalogue : public ::testing::Test
{
protected:
    void TearDown() override { InstructionCatalogue::clear(); }
};

} // namespace

TEST_F(Catalogue, ReadsDefinitionsWithTheirParametersAndDeviceParams)
{
    const QString folder = fixtures + "/catalogue";
    EXPECT_TRUE(InstructionCatalogue::load(folder, folder + "/Eng").isEmpty());

    PLCFun *mov = findInstruction("MOV", InstructionFamily::Instruction);
    ASSERT_NE(mov, nullptr);
    // The code attribute is hexadecimal text, as the DOM walk further down also reads it.
    EXPECT_EQ(mov->code(), 0x1A);
    EXPECT_EQ(mov->groupName(), "Move");
    EXPECT_TRUE(mov->visible());
    EXPECT_EQ(mov->sNum(), 2);
    EXPECT_EQ(mov->step(), 5);
    EXPECT_TRUE(mov->pulse());
    EXPECT_FALSE(mov->extensible());
    EXPECT_EQ(mov->stText(), "MOVE");
    EXPECT_EQ(mov->comment(), "  Move a word  ");  // taken as it is
    EXPECT_EQ(mov->notes(), "Copies S to D.");
    ASSERT_EQ(mov->paramCount(), 2);
    EXPECT_EQ(mov->param(0).name(), "S");
    EXPECT_EQ(mov->param(0).rangeText(), "K,H,D");
    EXPECT_EQ(mov->param(0).acceptedTypes().size(), 2);
    EXPECT_EQ(mov->param(1).attribute(), 1);
    EXPECT_EQ(mov->param(1).elementText(), "D0");

    PLCFun *zrst = findInstruction("ZRST", InstructionFamily::Instruction);
    ASSERT_NE(zrst, nullptr);
    EXPECT_EQ(zrst->code(), 0x60);
    EXPECT_FALSE(zrst->visible());
    EXPECT_TRUE(zrst->extensible());
    EXPECT_FALSE(zrst->pulse());
    EXPECT_EQ(instructionList(InstructionFamily::Instruction).size(), 2);

    PLCFun *ton = findInstruction("TON", InstructionFamily::FunctionBlock);
    ASSERT_NE(ton, nullptr);
    // Four of TON's five parameters are counted, although the one at index 3 becomes an Output
    // variable in the block test below. The parameter at index 4, with attribute 3, becomes a
    // Static variable there.
    EXPECT_EQ(ton->inputParamCount(), 4);
    EXPECT_EQ(ton->param(4).attribute(), 3);

    const QList<DeviceParam *> &params = deviceParamList();
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params.at(1)->name, "D");
    EXPECT_EQ(params.at(1)->type, "WORD");
    EXPECT_EQ(params.at(1)->value, 8000);
    EXPECT_EQ(params.at(2)->value, 0);
    // The device value is a count, not the last address: with 8000 words of D the range is D0 to
    // D7999, and 8000 is the first address outside it.
    EXPECT_TRUE(isInDeviceRange("D", 7999));
    EXPECT_FALSE(isInDeviceRange("D", 8000));
}

TEST_F(Catalogue, KeepsOnlyOverloadsWithATypeForEveryPin)
{
    const QString folder = fixtures + "/catalogue";
    EXPECT_TRUE(InstructionCatalogue::load(folder, folder + "/Eng").isEmpty());
    PLCFun *add = findInstruction("ADD", InstructionFamily::Function);
    ASSERT_NE(add, nullptr);
    EXPECT_TRUE(add->extensible());
    // A two-dimensional array type keeps its comma: two types, not three.
    EXPECT_EQ(add->param(1).acceptedTypes().size(), 2);

    // The names are gathered in the order the definition holds its overloads, so the comparison
    // checks their order as well as which ones were kept.
    QStringList names;
    for (const InstructionOverload &overload : add->overloads())
        names.append(overload.name);
    EXPECT_EQ(names, QStringList({"ADD_INT", "ADD_REAL"}));
    // The lookup goes by the overload's own code, not by its name or by the code of ADD.
    const InstructionOverload *real = add->overloadById(0x9204);
    ASSERT_NE(real, nullptr);
    // An unknown type name is dropped from its pin without costing the whole overload, so one type
    // remains on each pin.
    for (const auto &pin : real->pinTypes)
        EXPECT_EQ(pin.second.size(), 1) << pin.first.toStdString();  // NOSUCH left out
}

TEST_F(Catalogue, SearchTextJoinsNamesAndEnglishAndOwnTexts)
{
    const QString folder = fixtures + "/catalogue";
    EXPECT_TRUE(InstructionCatalogue::load(folder, folder + "/Eng").isEmpty());
    // MOV's own comment is stored with two spaces on either side, yet it joins the search text
    // without them, leaving single spaces between the parts.
    EXPECT_EQ(InstructionCatalogue::searchText(findInstruction("MOV", InstructionFamily::Instruction)),
              "MOV Move Move english Word copy Move a word Copies S to D.");
    // Absent from the English files: its own name, group and texts only.
    EXPECT_EQ(InstructionCatalogue::searchText(findInstruction("TON", InstructionFamily::FunctionBlock)),
              "TON Timers On delay");
}

TEST_F(Catalogue, ReportsEveryFileThatCannotBeReadAndLoadsTheOthers)
{
    // The English folder does not exist either, but that adds no entry: both problems belong to
    // files of the first folder.
    const QStringList problems = InstructionCatalogue::load(fixtures + "/broken", fixtures + "/none");
    ASSERT_EQ(problems.size(), 2);
    EXPECT_TRUE(problems.at(0).contains("FUN_List.xml is not well-formed XML")) << problems.at(0).toStdString();
    EXPECT_TRUE(problems.at(1).contains("Function.xml has no element PLC_API_FC")) << problems.at(1).toStdString();
    // Functionblock.xml lies between the two bad files in load order, so finding TON shows that
    // loading goes on after a failure.
    EXPECT_NE(findInstruction("TON", InstructionFamily::FunctionBlock), nullptr);

    // Drops the TON block loaded above, so the empty list checked at the end does not rest on
    // load() replacing old definitions.
    InstructionCatalogue::clear();
    const QStringList missing = InstructionCatalogue::load(fixtures + "/none", fixtures + "/none");
    // One problem for each file, in the order FUN_List, Functionblock, Function, which puts
    // Function.xml at index 2.
    ASSERT_EQ(missing.size(), 3);
    EXPECT_TRUE(missing.at(2).contains("Function.xml cannot be opened")) << missing.at(2).toStdString();
    EXPECT_TRUE(instructionList(InstructionFamily::All).isEmpty());
}

TEST_F(Catalogue, EnglishFolderIsFoundBesideTheProgram)
{
    const QString app = QStringLiteral(QUORVANTIS_SOURCE_DIR "/data");
    // The folder is the given program directory followed by /Devicelist/Eng, so passing the data
    // directory gives the installed English list.
    EXPECT_EQ(englishDeviceListDir(app), installedEnglish);
    EXPECT_EQ(englishDeviceListDir(fixtures), fixtures + "/Devicelist/Eng");
}

TEST_F(Catalogue, InstalledCatalogueLoadsAndEveryEntryIsFoundByName)
{
    EXPECT_TRUE(InstructionCatalogue::load(installedEnglish, installedEnglish).isEmpty());
    for (quint32 family : {InstructionFamily::Instruction, InstructionFamily::FunctionBlock,
                           InstructionFamily::Function}) {
        const QList<PLCFun *> definitions = instructionList(family);
        EXPECT_FALSE(definitions.isEmpty()) << family;
        // A new set for each family, because a name has to be unique only within its family. ADD,
        // for one, is looked up as an instruction here and as a function in the fixture catalogue.
        QSet<QString> names;
        for (const PLCFun *definition : definitions) {
            EXPECT_FALSE(names.contains(definition->name())) << definition->name().toStdString();
            names.insert(definition->name());
            // Compares pointers: the lookup must return this very definition, not another one with
            // the same name.
            EXPECT_EQ(findInstruction(definition->name(), family), definition) << definition->name().toStdString();
            EXPECT_FALSE(InstructionCatalogue::searchText(definition).isEmpty());
        }
    }
    // Codes are the virtual machine's opcodes.
    EXPECT_EQ(findInstruction("MOV", InstructionFamily::Instruction)->code(), 0x0028);
    EXPECT_EQ(findInstruction("ADD", InstructionFamily::Instruction)->code(), 0x0038);
    EXPECT_FALSE(deviceParamList().isEmpty());
}

namespace {

// Order counts: the lists are compared position by position. Validity is checked beside equals(),
// so a valid and an invalid type are told apart whatever equals() says of them.
bool sameTypes(const QList<PLC_DataType> &a, const QList<PLC_DataType> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (!a.at(i).equals(b.at(i)) || a.at(i).isValid() != b.at(i).isValid())
            return false;
    }
    return true;
}

} // namespace

// A file reads each type text once; every pin and overload still has the types of its own text.
TEST_F(Catalogue, InstalledPinAndOverloadTypesAreThoseOfTheirOwnTypeTexts)
{
    ASSERT_TRUE(InstructionCatalogue::load(installedEnglish, installedEnglish).isEmpty());
    // Counted so that the test can prove at its end that it compared something; a wrong element
    // name would otherwise leave the loops empty and the test green.
    int pins = 0;
    int overloads = 0;
    for (const auto &f : files) {
        QFile file(installedEnglish + '/' + f.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.file;
        QDomDocument document;
        ASSERT_TRUE(document.setContent(&file)) << f.file;
        // Keeps the first definition of a name. The set of seen names below does the same for the
        // file, so if a name is repeated, first is compared with first.
        QMap<QString, const PLCFun *> firstByName;
        for (const PLCFun *definition : instructionList(f.family)) {
            if (!firstByName.contains(definition->name()))
                firstByName.insert(definition->name(), definition);
        }
        QSet<QString> seen;
        const QDomElement api = document.elementsByTagName(f.api).item(0).toElement();
        for (QDomElement group = api.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
            for (QDomElement fun = group.firstChildElement(); !fun.isNull(); fun = fun.nextSiblingElement()) {
                const QString name = fun.attribute("name");
                if (seen.contains(name) || !firstByName.contains(name))
                    continue;
                seen.insert(name);
                const PLCFun *definition = firstByName.value(name);
                const std::string where = f.file + std::string(" ") + name.toStdString();
                int at = 0;
                // The parameters are the children of the definition's first child element,
                // whatever that element is called. Their order in the file is the order of the
                // pins.
                for (QDomElement p = fun.firstChildElement().firstChildElement(); !p.isNull();
                     p = p.nextSiblingElement(), ++at) {
                    // Has to stop the test, since the next statement indexes the parameter list
                    // with this position.
                    ASSERT_LT(at, definition->paramCount()) << where;
                    EXPECT_TRUE(sameTypes(definition->params().at(at).acceptedTypes(),
                                          typesFromCatalogueText(p.attribute("type"), false)))
                        << where << " pin " << at;
                    ++pins;
                }
                // The check inside the loop catches a definition with too few parameters; this one
                // catches a definition with more than the file lists.
                EXPECT_EQ(at, definition->paramCount()) << where;
                QMap<QString, QDomElement> overloadByName;
                const QDomNodeList list = fun.firstChildElement("Overloads").elementsByTagName("Overload");
                // Runs backwards because insert() replaces an earlier value, which lets the first
                // overload of a name win. With the same name at positions 0 and 2, position 2 goes
                // in first and position 0 then takes its place.
                for (int i = list.size() - 1; i >= 0; --i)
                    overloadByName.insert(list.item(i).toElement().attribute("name"), list.item(i).toElement());
                for (const InstructionOverload &overload : definition->overloads()) {
                    // Without this stop, value() would return a null element, whose attributes
                    // read as empty text, and the comparison below would report misleading type
                    // differences.
                    ASSERT_TRUE(overloadByName.contains(overload.name)) << where;
                    for (const auto &pin : overload.pinTypes) {
                        // An overload element has one attribute per pin, named after the pin. Its
                        // text is read with true where a pin's own text is read with false,
                        // matching the DOM walk further down.
                        EXPECT_TRUE(sameTypes(pin.second, typesFromCatalogueText(
                                                              overloadByName.value(overload.name).attribute(pin.first),
                                                              true)))
                            << where << " overload " << overload.name.toStdString();
                    }
                    ++overloads;
                }
            }
        }
    }
    // Lower bounds instead of exact counts, so the catalogue can grow without a change here.
    EXPECT_GT(pins, 1000);
    EXPECT_GT(overloads, 100);
}

// A catalogue that is its own English one takes the English texts from the documents it read; a
// copy of the same files given as the English folder is read again and gives the same texts.
TEST_F(Catalogue, OwnEnglishTextsEqualThoseReadFromAnotherFolder)
{
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    for (const char *file : {"FUN_List.xml", "Functionblock.xml", "Function.xml"})
        ASSERT_TRUE(QFile::copy(installedEnglish + '/' + file, copy.filePath(file))) << file;
    // Reads whichever catalogue is loaded at the time of the call. The family goes into the key
    // because two families may share a name, and one text would then overwrite the other.
    auto texts = [] {
        QMap<QString, QString> all;
        for (quint32 family : {InstructionFamily::Instruction, InstructionFamily::FunctionBlock,
                               InstructionFamily::Function}) {
            for (const PLCFun *definition : instructionList(family))
                all.insert(QString::number(family) + definition->name(), InstructionCatalogue::searchText(definition));
        }
        return all;
    };
    ASSERT_TRUE(InstructionCatalogue::load(installedEnglish, installedEnglish).isEmpty());
    // Holds strings and no pointers to definitions, so it can still be compared after the
    // catalogue is cleared and loaded again.
    const QMap<QString, QString> own = texts();
    InstructionCatalogue::clear();
    ASSERT_TRUE(InstructionCatalogue::load(installedEnglish, copy.path()).isEmpty());
    // Two empty maps would also be equal, so the comparison below needs this check to mean
    // anything.
    EXPECT_FALSE(own.isEmpty());
    EXPECT_EQ(texts(), own);
}

TEST_F(Catalogue, CatalogueBlocksAreMadeOnceWithOneVariablePerParameter)
{
    const QString folder = fixtures + "/catalogue";
    EXPECT_TRUE(InstructionCatalogue::load(folder, folder + "/Eng").isEmpty());
    ProjectMag project;
    // A null definition gives no block, and asking for one is allowed.
    EXPECT_EQ(project.blockForInstruction(nullptr, true), nullptr);

    const PLCFun *ton = findInstruction("TON", InstructionFamily::FunctionBlock);
    userfunbase *block = project.blockForInstruction(ton, true);
    ASSERT_NE(block, nullptr);
    // A repeated request returns the same object, so callers in one project share the block.
    EXPECT_EQ(project.blockForInstruction(ton, true), block);
    EXPECT_EQ(block->name(), "TON");
    EXPECT_EQ(block->folderPath(), "INNER/FB");
    EXPECT_EQ(block->programType(), 3);
    const std::vector<PLC_VAR_PTR> vars = block->variables();
    ASSERT_EQ(vars.size(), 5u);
    // Ids run from 0 in parameter order, which makes a variable's id its index as well.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(vars.at(size_t(i))->id(), i);
    EXPECT_EQ(vars.at(1)->name(), "PT");
    EXPECT_EQ(vars.at(1)->typeKind(), PLC_TypeKind::Time);
    EXPECT_EQ(vars.at(3)->kind(), PLC_VarKind::Output);
    EXPECT_EQ(vars.at(4)->kind(), PLC_VarKind::Static);

    userfunbase *add = project.blockForInstruction(findInstruction("ADD", InstructionFamily::Function), false);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->folderPath(), "INNER/FC");
    // ANY_NUM is no type of this system: that parameter's variable has none.
    EXPECT_FALSE(add->variables().front()->dataType().isValid());
    // This parameter accepts two types, as the overload test shows, while its variable has a
    // single valid data type.
    EXPECT_TRUE(add->variables().at(1)->dataType().isValid());
}

namespace {

// The definitions of one catalogue file as a plain DOM walk reads them, each field taken the way the
// catalogue takes it.
std::vector<std::unique_ptr<PLCFun>> definitionsReadByDom(const QString &path, const char *api, quint32 family)
{
    std::vector<std::unique_ptr<PLCFun>> read;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return read;
    const QDomElement root = document.elementsByTagName(api).item(0).toElement();
    for (QDomElement group = root.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        for (QDomElement fun = group.firstChildElement(); !fun.isNull(); fun = fun.nextSiblingElement()) {
            // Visibility belongs to the group and is handed down to each of its definitions; a
            // group without a show attribute counts as visible. The code is read in base 16, so
            // the text 1A gives 26, while S_num is decimal.
            auto definition = std::make_unique<PLCFun>(
                group.attribute("name"), fun.attribute("name"), quint16(fun.attribute("code").toUInt(nullptr, 16)),
                fun.attribute("S_num").toInt(), family, group.attribute("show", "1").toInt() != 0);
            definition->setStep(fun.attribute("step").toInt());
            definition->setPulse(fun.attribute("P").toInt() != 0);
            definition->setExtensible(fun.attribute("extensible", "false").compare("true", Qt::CaseInsensitive) == 0);
            // Set only when the attribute has text, so that otherwise the definition keeps
            // whatever stText() it was constructed with.
            if (!fun.attribute("ST").isEmpty())
                definition->setStText(fun.attribute("ST"));
            // Not trimmed, unlike the default element below, because the catalogue keeps a
            // comment's outer spaces. A missing element reads as empty text.
            definition->setComment(fun.firstChildElement("Comment").text());
            definition->setNotes(fun.firstChildElement("Notes").text());
            for (QDomElement p = fun.firstChildElement().firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
                // Looks at the very first child node alone. If that is an element, its trimmed
                // text is the default, like the D0 of MOV's second parameter; if it is plain text
                // or an XML comment, the default stays empty.
                const QDomNode first = p.firstChild();
                definition->addParam(InstructionParam(p.attribute("name"), p.attribute("range"), p.attribute("type"),
                                                      first.isElement() ? first.toElement().text().trimmed() : QString(),
                                                      p.attribute("attribute")));
            }
            // Has to come after the parameters were added, since the loop below asks the
            // definition for its input pins.
            const QDomNodeList overloads = fun.firstChildElement("Overloads").elementsByTagName("Overload");
            for (int i = 0; i < overloads.size(); ++i) {
                const QDomElement overload = overloads.item(i).toElement();
                QMap<QString, QList<PLC_DataType>> pinTypes;
                // An overload is kept when each input pin has some text and at least one pin
                // yields a known type. With INT and NOSUCH on two pins it stays, the second pin
                // having an empty list. With INT and an empty text it is dropped, and so it is
                // with NOSUCH on both. A definition without input pins keeps no overload, as
                // anyType stays false.
                bool complete = true;
                bool anyType = false;
                for (const InstructionParam &pin : definition->inputParams()) {
                    const QString text = overload.attribute(pin.name());
                    complete = complete && !text.isEmpty();
                    pinTypes.insert(pin.name(), typesFromCatalogueText(text, true));
                    anyType = anyType || !pinTypes.value(pin.name()).isEmpty();
                }
                if (complete && anyType)
                    definition->addOverload(overload.attribute("name"), quint16(overload.attribute("code").toUInt(nullptr, 16)),
                                            pinTypes);
            }
            read.push_back(std::move(definition));
        }
    }
    return read;
}

// Turns a definition into lines of text, so that a failed comparison prints the field that
// differs. The fixture's MOV starts with Move|MOV|1|26|2|5|1|0 and then its family: flags print as
// 1 or 0, and the code 0x1A in decimal.
QStringList fields(const PLCFun &d)
{
    QStringList lines = {QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                             .arg(d.groupName(), d.name())
                             .arg(d.visible())
                             .arg(d.code())
                             .arg(d.sNum())
                             .arg(d.step())
                             .arg(d.pulse())
                             .arg(d.extensible())
                             .arg(d.family()),
                         "st " + d.stText(), "comment " + d.comment(), "notes " + d.notes()};
    // Types enter by their number only, here and for overloads. Whether they are the right types
    // is checked by the test on pin and overload texts, for the installed catalogue.
    for (const InstructionParam &p : d.params()) {
        lines << QStringLiteral("param %1|%2|%3|%4|%5")
                     .arg(p.name(), p.rangeText(), p.elementText())
                     .arg(p.attribute())
                     .arg(p.acceptedTypes().size());
    }
    for (const InstructionOverload &o : d.overloads()) {
        QString pins;
        // The pins sit in a map sorted by name, so both sides list them in the same order however
        // the file orders its attributes.
        for (const auto &pin : o.pinTypes)
            pins += QStringLiteral(" %1:%2").arg(pin.first).arg(pin.second.size());
        lines << QStringLiteral("overload %1|%2%3").arg(o.name).arg(o.code).arg(pins);
    }
    return lines;
}

} // namespace

// Every field of every definition, of the installed catalogue and of the small one with comments and
// default elements, is what a plain DOM walk of the files reads; and so are the device parameters.
TEST_F(Catalogue, DefinitionsHoldWhatADomWalkOfTheirFilesReads)
{
    for (const QString &folder : {installedEnglish, fixtures + "/catalogue"}) {
        // The second round would otherwise start with the installed definitions still loaded.
        InstructionCatalogue::clear();
        ASSERT_TRUE(InstructionCatalogue::load(folder, folder).isEmpty()) << folder.toStdString();
        int definitions = 0;
        for (const auto &f : files) {
            const auto expected = definitionsReadByDom(folder + '/' + f.file, f.api, f.family);
            const QList<PLCFun *> loaded = instructionList(f.family);
            // Stops on a difference, because the loop uses one index for both lists. It also
            // requires one definition per element of the file, in file order.
            ASSERT_EQ(loaded.size(), int(expected.size())) << f.file;
            for (int i = 0; i < loaded.size(); ++i)
                EXPECT_EQ(fields(*loaded.at(i)), fields(*expected.at(size_t(i)))) << f.file << " " << i;
            definitions += loaded.size();
        }
        // Guards against both sides being empty, which would pass each comparison above.
        EXPECT_GT(definitions, 2) << folder.toStdString();

        QFile file(folder + "/FUN_List.xml");
        QDomDocument document;
        ASSERT_TRUE(file.open(QIODevice::ReadOnly) && document.setContent(&file));
        QStringList expectedParams;
        const QDomElement device = document.elementsByTagName("PLC_DEVICE").item(0).toElement();
        // The tag name is the device's name and its trimmed text the size, so the fixture's D
        // gives D|WORD|8000. Text that is no number reads as 0.
        for (QDomElement e = device.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            expectedParams << e.tagName() + '|' + e.attribute("type") + '|' + QString::number(e.text().trimmed().toInt());
        QStringList params;
        for (const DeviceParam *param : deviceParamList())
            params << param->name + '|' + param->type + '|' + QString::number(param->value);
        EXPECT_EQ(params, expectedParams);
        EXPECT_FALSE(params.isEmpty());
    }
}
