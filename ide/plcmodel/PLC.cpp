/*
 * Models one controller from its XML description: the device areas with their start addresses, the
 * memory settings, and the instructions and function blocks it supports. The constructor and
 * setDeviceType load the description, and address calculation then relies on the areas read there.
 * A build takes temporary registers from cursors, kept apart for main and interrupt code, and
 * pointer numbers from maps that resetBuildState empties. The step map answers where a block or
 * network lies and which block holds a step. Catalogue definitions are only referred to, while the
 * areas belong to this object.
 */
#include "PLC.h"

#include "DeviceListXml.h"
#include "OperandSyntax.h"
#include "PLCFun.h"
#include "PlcHostServices.h"
#include "TypeTable.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A decimal attribute of the description; text that is not a number reads
// as 0, a missing attribute keeps the current value.
int decimalAttribute(const DeviceListXmlElement &element, const char *name, int current)
{
    const QStringRef value = element.attributeRef(QLatin1String(name));
    return value.isNull() ? current : value.toInt();
}

bool parseBoolText(const QString &text)
{
    // Anything else, an empty text included, counts as false.
    const QString t = text.trimmed().toLower();
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

DeviceListXmlElement firstDescendant(const DeviceListXmlElement &root, const char *tag)
{
    return root.firstDescendantNamed(QLatin1String(tag));
}

} // namespace

// The object gets no QObject parent, so Qt's parent ownership does not delete it; the owner is
// only stored.
PLC::PLC(ProjectMag *owner, const QString &familyText, const QString &typeText, int code)
    : QObject(nullptr)
    , type(typeText)
    , family(familyText)
    , productCode(code)
    , project(owner)
{
    loadDeviceDescription();

    // The slot points to a member of this object, so one row fills the named member and the
    // systemVars list with the same shared variable.
    struct SystemVar { PLC_VAR_PTR *slot; const char *name; qint32 kind; const char *address; };
    const SystemVar table[] = {
        {&runVar, "RUN", PLC_TypeKind::Bool, "SM0"},
        {&errorVar, "Error", PLC_TypeKind::Bool, "SM4"},
        {&sd10Var, "SD10", PLC_TypeKind::Word, "SD10"},
        {&sd12Var, "SD12", PLC_TypeKind::Word, nullptr},
        {&ioConfigErrorVar, "IOConfigError", PLC_TypeKind::Bool, "SM60"},
        {&hardwareErrorVar, "HardwareError", PLC_TypeKind::Bool, "SM61"},
        {&paramErrorVar, "ParamError", PLC_TypeKind::Bool, "SM64"},
        {&syntaxErrorVar, "SyntaxError", PLC_TypeKind::Bool, "SM65"},
        {&circuitErrorVar, "CircuitError", PLC_TypeKind::Bool, "SM66"},
        {&operationErrorVar, "OperationError", PLC_TypeKind::Bool, "SM67"},
    };
    for (const SystemVar &row : table) {
        *row.slot = makeVar(QString::fromLatin1(row.name), typeForKind(row.kind));
        // SD12 has no address in the table and is left without one here.
        if (row.address)
            (*row.slot)->setAddress(QString::fromLatin1(row.address));
        systemVars.push_back(*row.slot);
    }
}

PLC::~PLC()
{
    // The areas are held by plain pointers and are freed here. The PLCFun entries come from the
    // catalogue and must not be deleted with them.
    for (DeviceArea *a : areas)
        delete a;
    areas.clear();
}

PLC_VAR_PTR PLC::makeVar(const QString &varName, const PLC_DataType &varType)
{
    return std::make_shared<PLC_Var>(this, varName, varType);
}

// Reads the file anew on each call and returns null after telling the user when that fails, so
// callers only need to stop.
std::unique_ptr<DeviceListXmlDocument> PLC::readDescription() const
{
    std::unique_ptr<DeviceListXmlDocument> document =
        DeviceListXmlDocument::load(PlcHostServices::descriptionFile(family, type));
    if (!document)
        PlcHostServices::notify(tr("Open failed"), tr("PLC file missing or error"));
    return document;
}

void PLC::loadDeviceDescription()
{
    // The lists are emptied before the file is read, so after a failed load they are empty rather
    // than those of the previous type. The areas are not emptied here: a caller that loads again
    // has to do it first, as setDeviceType does, or they would be added twice.
    protocols.clear();
    hardware.clear();
    supportsHmi = false;
    instructions.clear();
    functionBlocks.clear();
    functions.clear();

    const std::unique_ptr<DeviceListXmlDocument> document = readDescription();
    if (!document)
        return;
    const DeviceListXmlElement root = document->documentElement();

    const DeviceListXmlElement device = firstDescendant(root, "PLC_DEVICE");
    if (!device.isNull())
        readDeviceResources(device);

    const DeviceListXmlElement inqr = firstDescendant(root, "InqrRange");
    if (!inqr.isNull()) {
        // The current value is passed in as the fallback, so an attribute the description leaves
        // out changes nothing.
        stopId = decimalAttribute(inqr, "StopID", stopId);
        runId = decimalAttribute(inqr, "RunID", runId);
        beginId = decimalAttribute(inqr, "BeginID", beginId);
        maxId = decimalAttribute(inqr, "MaxID", maxId);
    }

    // Must follow readDeviceResources, which may have moved the starts of both temporary ranges.
    mainWordCursor = mainFlagCursor = mainStart;
    intWordCursor = intFlagCursor = intStart;

    loadApiList(root, "PLC_API_FUN", InstructionFamily::Instruction, instructions);
    loadApiList(root, "PLC_API_FB", InstructionFamily::FunctionBlock, functionBlocks);
    loadApiList(root, "PLC_API_FC", InstructionFamily::Function, functions);

    const DeviceListXmlElement protocolList = firstDescendant(root, "Protocols");
    for (DeviceListXmlElement e = protocolList.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        DeviceProtocol p;
        // The element's tag is itself the protocol name, so the names are not limited to a fixed
        // set.
        p.name = e.tagName().trimmed();
        p.master = parseBoolText(e.attribute(QLatin1String("master")));
        p.slave = parseBoolText(e.attribute(QLatin1String("slave")));
        protocols.append(p);
    }

    const DeviceListXmlElement hardwareList = firstDescendant(root, "Hardware");
    for (DeviceListXmlElement e = hardwareList.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        DeviceHardware h;
        h.kind = e.tagName().trimmed();
        h.channels = e.attribute(QLatin1String("channels")).trimmed().toInt();
        // Empty parts are dropped by the split and blank ones by the test after trimming, so "a,
        // ,b" gives two ranges.
        for (const QString &part : e.attribute(QLatin1String("ranges")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString range = part.trimmed();
            if (!range.isEmpty())
                h.ranges.append(range);
        }
        hardware.append(h);
    }

    const DeviceListXmlElement hmi = firstDescendant(root, "HMI");
    if (!hmi.isNull()) {
        const QStringRef support = hmi.attributeRef(QLatin1String("Support"));
        // An HMI element without a Support attribute means supported. Only when the element is
        // missing altogether does the presence of HMI_DEVICE decide.
        supportsHmi = support.isNull() || parseBoolText(support.toString());
    } else {
        supportsHmi = !firstDescendant(root, "HMI_DEVICE").isNull();
    }
}

// Walks the device's child elements in file order. Three tags hold settings, and any other tag is
// taken as a device area of that name, so a new settings tag needs a branch here or it becomes an
// area.
void PLC::readDeviceResources(const DeviceListXmlElement &device)
{
    for (DeviceListXmlElement e = device.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("TempRegRange")) {
            mainStart = decimalAttribute(e, "MainStart", mainStart);
            mainEnd = decimalAttribute(e, "MainEnd", mainEnd);
            intStart = decimalAttribute(e, "IntStart", intStart);
            intEnd = decimalAttribute(e, "IntEnd", intEnd);
        } else if (tag == QLatin1String("MapAutoAllocate")) {
            // The limits come from the areas read so far, so the area elements have to stand
            // before this one in the description; an area not yet read has length 0 and limits the
            // start to 0.
            mapXStart = limitedMapStart(decimalAttribute(e, "XStart", mapXStart), QStringLiteral("X"));
            mapYStart = limitedMapStart(decimalAttribute(e, "YStart", mapYStart), QStringLiteral("Y"));
            mapMStart = limitedMapStart(decimalAttribute(e, "MStart", mapMStart), QStringLiteral("M"));
            mapDStart = limitedMapStart(decimalAttribute(e, "DStart", mapDStart), QStringLiteral("D"));
        } else if (tag == QLatin1String("ProgramMemory")) {
            // Here a missing attribute gives 0 instead of keeping the old value, and negative
            // sizes are raised to 0.
            codeWordCapacity = std::max(0, decimalAttribute(e, "CodeWords", 0));
            variableAreaBytes = std::max(0, decimalAttribute(e, "VariableBytes", 0));
        } else {
            auto *a = new DeviceArea;
            a->name = tag;
            a->typeText = e.attribute(QLatin1String("type"));
            a->length = e.attributeRef(QLatin1String("Length")).toInt();
            const QLatin1String startAddress("start_address");
            for (DeviceListXmlElement s = e.firstChildElement(startAddress); !s.isNull();
                 s = s.nextSiblingElement(startAddress)) {
                bool ok = false;
                const int value = s.text().trimmed().toInt(&ok, 0);  // C notation: 0x.., 0.. octal
                // Text that is no number adds no entry, and of two entries with the same name the
                // later one stays.
                if (ok)
                    a->startAddresses[s.attribute(QLatin1String("name"))] = value;
            }
            areas.push_back(a);
        }
    }
}

// Keeps the order of the description, not that of the catalogue. Items sit one level below their
// groups, and the group only serves to reach them.
void PLC::loadApiList(const DeviceListXmlElement &root, const char *tag, int familyFlag, std::list<PLCFun *> &list)
{
    const DeviceListXmlElement api = firstDescendant(root, tag);
    if (api.isNull())
        return;
    // The first catalogue definition of each name.
    QHash<QString, PLCFun *> firstByName;
    for (PLCFun *def : ::instructionList(familyFlag)) {
        // QHash::insert would replace an earlier entry, so this test is what keeps the first
        // definition.
        if (!firstByName.contains(def->name()))
            firstByName.insert(def->name(), def);
    }
    for (DeviceListXmlElement group = api.firstChildElement(); !group.isNull(); group = group.nextSiblingElement()) {
        for (DeviceListXmlElement item = group.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
            // A name the catalogue does not know gives a null pointer and is skipped without a
            // message.
            if (PLCFun *def = firstByName.value(item.attribute(QLatin1String("name"))))
                list.push_back(def);
        }
    }
}

int PLC::limitedMapStart(int value, const QString &areaName) const
{
    // The result lies between 0 and the area's length, both included. With a length of 8000, 9000
    // becomes 8000 and -5 becomes 0; an unknown area has length 0 and always gives 0.
    const int limited = std::min(value, areaLength(areaName));
    return limited > 0 ? limited : 0;
}

void PLC::setMapMStart(int start)
{
    mapMStart = limitedMapStart(start, QStringLiteral("M"));
}

void PLC::setMapDStart(int start)
{
    mapDStart = limitedMapStart(start, QStringLiteral("D"));
}

// The old areas must go before the load, which only appends. Pointers obtained from area() are
// invalid afterwards, so callers should not keep them across this call.
void PLC::setDeviceType(const QString &newType)
{
    type = newType;
    for (DeviceArea *a : areas)
        delete a;
    areas.clear();
    loadDeviceDescription();
}

QList<SerialPortSpec> PLC::serialPorts() const
{
    // The ports are read from the file on each call and not kept. An unreadable description, or
    // one without a Connect element, gives an empty list.
    QList<SerialPortSpec> ports;
    const std::unique_ptr<DeviceListXmlDocument> document = readDescription();
    if (!document)
        return ports;
    const DeviceListXmlElement connect = firstDescendant(document->documentElement(), "Connect");
    if (connect.isNull())
        return ports;
    for (const DeviceListXmlElement &com : connect.descendantsNamed(QLatin1String("COM"))) {
        SerialPortSpec spec;
        spec.name = com.attribute(QLatin1String("name"));
        // The split keeps empty parts, so an empty attribute gives a list with one empty string,
        // not an empty list.
        spec.baudRates = com.attribute(QLatin1String("baud_rate")).split(QLatin1Char(','));
        spec.dataBits = com.attribute(QLatin1String("data_bits")).split(QLatin1Char(','));
        spec.stopBits = com.attribute(QLatin1String("stop_bits")).split(QLatin1Char(','));
        spec.parities = com.attribute(QLatin1String("Parity_bits")).split(QLatin1Char(','));
        ports.append(spec);
    }
    return ports;
}

QString PLC::displayName() const
{
    // The label is added only if the host setting asks for it and there is one, which avoids empty
    // parentheses.
    if (PlcHostServices::nameRemark() && !label.isEmpty())
        return name + QLatin1Char('(') + label + QLatin1Char(')');
    return name;
}

// ---- Device areas and memory addresses

const DeviceArea *PLC::area(const QString &areaName) const
{
    // The name must match exactly, case included, and the first area of that name wins.
    for (const DeviceArea *a : areas) {
        if (a->name == areaName)
            return a;
    }
    return nullptr;
}

int PLC::areaLength(const QString &areaName) const
{
    const DeviceArea *a = area(areaName);
    // An unknown area counts as having length 0, so a range test against it fails for any number.
    return a ? a->length : 0;
}

int PLC::areaStartAddress(const QString &areaName, const QString &key) const
{
    const DeviceArea *a = area(areaName);
    return a ? a->startAddress(key) : 0;
}

namespace {

// The index registers are system registers of the SD area.
constexpr int vRegisterSd[] = {29, 183, 185, 187, 189, 191, 193};
// Each Z register lies one below the V register of the same index: V1 is SD183 and Z1 is SD182.
constexpr int zRegisterSd[] = {28, 182, 184, 186, 188, 190, 192};

// Maps the area text of a request to the area and start address it uses. The same text can mean
// different things in the two tables: T is the timer's output among the bits and its set value
// among the words.
struct AddressRow
{
    const char *text;     // area text of the request
    const char *area;     // area whose length and start address apply
    const char *key;      // start address key
    int elementBytes;     // word rows only
};

// T and OUT_T lead to the same address, as do C and OUT_C. The element size is not used for bits,
// hence the zeros.
constexpr AddressRow bitRows[] = {
    {"M", "M", "StartAdd", 0},          {"Y", "Y", "StartAdd", 0},
    {"SM", "SM", "StartAdd", 0},        {"X", "X", "StartAdd", 0},
    {"S", "S", "StartAdd", 0},          {"EN_T", "T", "T_EN_StartAdd", 0},
    {"EN_C", "C", "C_EN_StartAdd", 0},  {"T", "T", "T_OUT_StartAdd", 0},
    {"C", "C", "C_OUT_StartAdd", 0},    {"OUT_T", "T", "T_OUT_StartAdd", 0},
    {"OUT_C", "C", "C_OUT_StartAdd", 0},
};

// The strides are the device's: timer and counter values are 32-bit cells,
// a B register is one byte.
constexpr AddressRow wordRows[] = {
    {"T", "T", "T_SET_StartAdd", 4},    {"CV_T", "T", "T_Value_StartAdd", 4},
    {"C", "C", "C_SET_StartAdd", 4},    {"CV_C", "C", "C_Value_StartAdd", 4},
    {"D", "D", "StartAdd", 2},          {"B", "B", "StartAdd", 1},
    {"SD", "SD", "StartAdd", 2},        {"S", "S", "StartAdd", 2},
    {"X", "X", "StartAdd", 2},          {"Y", "Y", "StartAdd", 2},
    {"M", "M", "StartAdd", 2},          {"SM", "SM", "StartAdd", 2},
};

} // namespace

quint16 PLC::bitAddress(const QString &areaText, unsigned int number) const
{
    for (const AddressRow &row : bitRows) {
        if (areaText != QLatin1String(row.text))
            continue;
        const DeviceArea *a = area(QLatin1String(row.area));
        // A negative length would turn into a huge unsigned number and let everything through, so
        // it is raised to 0 first.
        if (!a || number >= unsigned(std::max(a->length, 0)))
            return 0;
        // Start addresses count bytes and the result counts bits, hence the factor 8: with a start
        // of 100, M5 gives 5 + 800 = 805.
        return quint16(number + 8u * unsigned(a->startAddress(QLatin1String(row.key))));
    }
    return 0;
}

quint16 PLC::wordAddress(const QString &areaText, unsigned int number) const
{
    const bool isV = areaText == QLatin1String("V");
    if (isV || areaText == QLatin1String("Z")) {
        // Both index tables have seven entries, so this test must run before either is read.
        if (number > 6)
            return 0;
        const int sd = isV ? vRegisterSd[number] : zRegisterSd[number];
        // The index register is found through its SD number at two bytes each: with SD starting at
        // 1000, V1 gives 1000 + 2 * 183 = 1366.
        return quint16(areaStartAddress(QStringLiteral("SD"), QStringLiteral("StartAdd")) + 2 * sd);
    }
    for (const AddressRow &row : wordRows) {
        if (areaText != QLatin1String(row.text))
            continue;
        const DeviceArea *a = area(QLatin1String(row.area));
        if (!a || number >= unsigned(std::max(a->length, 0)))
            return 0;
        // The stride depends on the row: with a start of 2000, D10 gives 2020, while a timer value
        // numbered 10 gives 2040.
        return quint16(unsigned(a->startAddress(QLatin1String(row.key))) + unsigned(row.elementBytes) * number);
    }
    return 0;
}

quint16 PLC::varBitAddress(const PLC_VAR_PTR &var) const
{
    // A null variable gives 0. A negative address number becomes a very large unsigned one and is
    // then refused by the range test.
    return var ? bitAddress(var->areaLetters(), unsigned(var->addressNumber())) : 0;
}

quint16 PLC::varWordAddress(const PLC_VAR_PTR &var) const
{
    return var ? wordAddress(var->areaLetters(), unsigned(var->addressNumber())) : 0;
}

quint16 PLC::operandWordAddress(const QString &operand) const
{
    // The number of an X or Y operand is read as octal, so X10 asks for element 8.
    return wordAddress(operandArea(operand), unsigned(operandNumber(operand)));
}

// ---- Temporary registers and pointer numbers

void PLC::resetTempAllocation()
{
    // Only the range of the current context is reset, so interruptContext must be set before this
    // call. Words and flags are counted by separate cursors that start at the same number.
    const int start = tempRangeBegin();
    if (interruptContext)
        intFlagCursor = intWordCursor = intFlagMark = intWordMark = start;
    else
        mainFlagCursor = mainWordCursor = mainFlagMark = mainWordMark = start;
}

int PLC::allocTempFlag()
{
    int &cursor = interruptContext ? intFlagCursor : mainFlagCursor;
    // The end of the range is not handed out: a range from 100 to 110 gives 100 to 109 and then
    // -1.
    if (cursor < tempRangeBegin() || cursor + 1 > tempRangeEnd())
        return -1;
    return cursor++;
}

int PLC::allocTempRegisters(int count)
{
    int &cursor = interruptContext ? intWordCursor : mainWordCursor;
    // The sum is formed in 64 bits so that a large count cannot overflow. With the cursor at 104
    // and the end at 110, a request for 10 gives -1 and leaves the cursor where it was.
    if (count <= 0 || cursor < tempRangeBegin() || qint64(cursor) + count > tempRangeEnd())
        return -1;
    const int first = cursor;
    cursor += count;
    return first;
}

// Goes back to the marks and not to the start of the range, so registers allocated before a mark
// was set stay reserved.
void PLC::releaseTemps()
{
    if (interruptContext) {
        intWordCursor = intWordMark;
        intFlagCursor = intFlagMark;
    } else {
        mainWordCursor = mainWordMark;
        mainFlagCursor = mainFlagMark;
    }
}

void PLC::rewindTemps(int wordCursor, int flagCursor)
{
    int &words = interruptContext ? intWordCursor : mainWordCursor;
    int &flags = interruptContext ? intFlagCursor : mainFlagCursor;
    // A cursor can only move back, and not past its mark. With the cursor at 120 and the mark at
    // 110, a request for 105 gives 110 and one for 130 leaves 120.
    words = std::min(words, std::max(wordCursor, tempWordMark()));
    flags = std::min(flags, std::max(flagCursor, tempFlagMark()));
}

// A mark never lies above its cursor nor below the range's start.
void PLC::setTempWordMark(int mark)
{
    (interruptContext ? intWordMark : mainWordMark) = std::min(tempCursor(), std::max(mark, tempRangeBegin()));
}

// The cursor limits the mark, so allocate first and mark afterwards. With a range from 100 and the
// cursor at 105, a mark of 120 becomes 105 and one of 90 becomes 100.
void PLC::setTempFlagMark(int mark)
{
    (interruptContext ? intFlagMark : mainFlagMark) = std::min(tempFlagCursor(), std::max(mark, tempRangeBegin()));
}

namespace {

constexpr int LastSubroutinePointer = 128;
// This number is passed over when subroutines are numbered: after 62 comes 64.
constexpr int ReservedSubroutinePointer = 63;
constexpr int FirstJumpPointer = 128;
constexpr int LastJumpPointer = 256;

bool pointerGiven(const std::map<QString, int> &pointers, int number)
{
    return std::any_of(pointers.begin(), pointers.end(),
                       [number](const auto &entry) { return entry.second == number; });
}

int highestPointer(const std::map<QString, int> &pointers)
{
    int highest = 0;
    for (const auto &entry : pointers)
        highest = std::max(highest, entry.second);
    return highest;
}

} // namespace

// Gives a subroutine the same number each time it is asked for, until resetBuildState empties the
// map. New numbers start at 1 and go on from the highest in use, so gaps are not filled.
int PLC::subroutinePointer(const QString &subroutine)
{
    const auto known = subroutinePointers.find(subroutine);
    if (known != subroutinePointers.end())
        return known->second;
    int candidate = subroutinePointers.empty() ? 1 : highestPointer(subroutinePointers) + 1;
    while (candidate < LastSubroutinePointer
           && (candidate == ReservedSubroutinePointer || pointerGiven(subroutinePointers, candidate)))
        ++candidate;
    // Nothing is stored when the numbers run out, so a later call for the same name fails again
    // with -1.
    if (candidate > LastSubroutinePointer)
        return -1;
    subroutinePointers[subroutine] = candidate;
    return candidate;
}

// Works like subroutinePointer on a map of its own. The first label gets 128 and the next 129, and
// -1 is returned without storing anything once the range is used up.
int PLC::jumpPointer(const QString &jumpLabel)
{
    const auto known = jumpPointers.find(jumpLabel);
    if (known != jumpPointers.end())
        return known->second;
    int candidate = jumpPointers.empty() ? FirstJumpPointer : highestPointer(jumpPointers) + 1;
    while (candidate <= LastJumpPointer && pointerGiven(jumpPointers, candidate))
        ++candidate;
    if (candidate > LastJumpPointer)
        return -1;
    jumpPointers[jumpLabel] = candidate;
    return candidate;
}

// ---- Block headers and step map

QString PLC::blockHeader(const QString &blockPath, unsigned int number) const
{
    // The second part of the path names the kind of block. The path Main/SUB/Motor with number 3
    // gives P3@Main/SUB/Motor and a carriage return.
    const QStringList parts = blockPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QString();
    // Upper-casing affects only this comparison; the path goes into the header as it was given.
    const QString kind = parts.at(1).toUpper();
    QString head;
    if (kind == QLatin1String("FB") || kind == QLatin1String("FC"))
        head = kind;
    else if (kind == QLatin1String("SUB"))
        head = QStringLiteral("P");
    // Interrupt programs and their shadows, in the numbers the machine's interrupt table knows.
    else if (kind.startsWith(QLatin1String("IRQC")) && number >= 16 && number < 48)
        head = QStringLiteral("I");
    else
        return QString();
    return head + QString::number(number) + QLatin1Char('@') + blockPath + QLatin1Char('\r');
}

// Call before a new build: left-over pointer entries would keep their old numbers and use up the
// range. The temporary cursors are not touched here and have resetTempAllocation for that.
void PLC::resetBuildState()
{
    codeWords.clear();
    stepMap.clear();
    assemblyErrors.clear();
    operandVars.clear();
    jumpPointers.clear();
    subroutinePointers.clear();
    for (const PLC_VAR_PTR &remote : remoteVars) {
        if (remote)
            remote->setKind(255);
    }
}

int PLC::blockStartStep(const QString &block) const
{
    const auto it = stepMap.find(block);
    // An unknown block gives -1, which cannot be confused with step 0.
    return it == stepMap.end() ? -1 : it->second.start;
}

int PLC::blockEndStep(const QString &block) const
{
    const auto it = stepMap.find(block);
    return it == stepMap.end() ? -1 : it->second.end;
}

int PLC::networkStartStep(const QString &block, const QString &network) const
{
    const auto it = stepMap.find(block);
    if (it == stepMap.end())
        return -1;
    const auto net = it->second.networks.find(network);
    return net == it->second.networks.end() ? -1 : net->second.start;
}

int PLC::networkEndStep(const QString &block, const QString &network) const
{
    const auto it = stepMap.find(block);
    if (it == stepMap.end())
        return -1;
    const auto net = it->second.networks.find(network);
    // A network's stored end is its last step, and one is added to return the step after it: a
    // network from 4 to 9 gives 10. The end of a block is returned as stored.
    return net == it->second.networks.end() ? -1 : net->second.end + 1;
}

bool PLC::locateStep(unsigned int step, QString &block, int &offset) const
{
    for (const auto &entry : stepMap) {
        const stepmap &b = entry.second;
        // The start is checked for being negative before the cast to unsigned. The end is
        // exclusive: in a block from 10 to 20, step 12 has offset 2 and step 20 is not part of it.
        // Blocks without steps are skipped.
        if (b.start < b.end && b.start >= 0 && unsigned(b.start) <= step && step < unsigned(b.end)) {
            block = entry.first;
            offset = int(step - unsigned(b.start));
            return true;
        }
    }
    // The output arguments are left unchanged when no block holds the step.
    return false;
}

// ---- Catalogue lookup

PLCFun *PLC::findBlockInstruction(const QString &text, int families) const
{
    // Text without an @ is a plain name and is searched only in the requested families:
    // instructions first, then functions, then function blocks. The first match wins.
    if (!text.contains(QLatin1Char('@'))) {
        if (families & InstructionFamily::Instruction) {
            for (PLCFun *def : instructions) {
                // The pulse form is the name plus one P, accepted only for definitions that have
                // it, so MOVP can find MOV. The length test keeps longer names with the same
                // beginning from matching.
                if (def->name() == text
                    || (def->pulse() && text.size() == def->name().size() + 1
                        && text.endsWith(QLatin1Char('P')) && text.startsWith(def->name())))
                    return def;
            }
        }
        if (families & InstructionFamily::Function) {
            for (PLCFun *def : functions) {
                if (def->name() == text)
                    return def;
            }
        }
        if (families & InstructionFamily::FunctionBlock) {
            for (PLCFun *def : functionBlocks) {
                if (def->name() == text)
                    return def;
            }
        }
        return nullptr;
    }

    // Text with an @ is resolved by the id after it, as in "(id:12)". The families argument has no
    // influence here, and the name in front is not compared.
    const QStringList parts = text.split(QLatin1Char('@'));
    if (parts.size() != 2)
        return nullptr;
    static const QRegularExpression idPattern(QStringLiteral("\\(id:(\\d+)\\)"));
    const QRegularExpressionMatch match = idPattern.match(parts.at(1));
    if (!match.hasMatch())
        return nullptr;
    bool ok = false;
    const uint id = match.captured(1).toUInt(&ok);
    // The pattern lets through digits of any length, so a number too large for an unsigned int is
    // refused here.
    if (!ok)
        return nullptr;
    for (PLCFun *def : instructions) {
        if (def->code() == id)
            return def;
    }
    for (PLCFun *def : functions) {
        // A function with overloads is found only through them and its own code is ignored; a
        // function block matches by either.
        if ((def->overloads().isEmpty() && def->code() == id) || def->findOverload(id))
            return def;
    }
    for (PLCFun *def : functionBlocks) {
        if (def->findOverload(id) || def->code() == id)
            return def;
    }
    return nullptr;
}

std::list<PLCFun *> PLC::instructionList(int families) const
{
    // Returns a single family and does not merge them: if several flags are set, function blocks
    // come before functions and functions before instructions. The list is a copy, but its
    // pointers are the same definitions.
    if (families & InstructionFamily::FunctionBlock)
        return functionBlocks;
    if (families & InstructionFamily::Function)
        return functions;
    if (families & InstructionFamily::Instruction)
        return instructions;
    return {};
}
