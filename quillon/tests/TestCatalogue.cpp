/*
 * Provides a PLC with a small, fixed set of instructions, function blocks and functions, so that
 * tests do not depend on an installed catalogue. A constructor first sets the host services and
 * makes the PLC, then addEntries fills its lists through add. The entries are owned by the
 * TestCatalogue while the PLC's lists hold plain pointers to them, which fixes the order of
 * teardown.
 */
#include "TestCatalogue.h"

#include <plcmodel/InstructionParam.h>

namespace {

// The test PLC has no device description; its absence is no news here.
std::unique_ptr<PLC> makeTestPlc()
{
    // Set before the PLC is made, so that a message raised during construction already meets the
    // empty handler.
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    return std::make_unique<PLC>(nullptr, QStringLiteral("TEST"), QStringLiteral("TEST"), 0);
}

std::unique_ptr<PLC> makeInstalledPlc()
{
    PlcHostServices::setNotifier([](const QString &, const QString &) {});
    // The locator has to be in place before the constructor below runs, since the model's
    // description is looked up through it.
    PlcHostServices::setDescriptionLocator(
        descriptionsIn(QStringLiteral(QUORVANTIS_SOURCE_DIR "/data/Devicelist/Eng")));
    auto plc = std::make_unique<PLC>(nullptr, QStringLiteral("QV100"), QStringLiteral("QV110"), 0x110);
    // The catalogue below stands in for the installed one.
    plc->instructions.clear();
    // Together with the line above this empties all three lists that add() fills, so lookups find
    // the test entries and no others.
    plc->functionBlocks.clear();
    plc->functions.clear();
    return plc;
}

} // namespace

PlcHostServices::DescriptionLocator descriptionsIn(const QString &listDir)
{
    // Captures the folder by value, because the returned function outlives this call.
    return [listDir](const QString &family, const QString &type) {
        // For family QV100 and type QV110 this gives listDir/QV100/QV110.xml. One arg() call
        // replaces all three markers at once, so a percent sign in the folder name is not taken
        // for a marker.
        return QStringLiteral("%1/%2/%3.xml").arg(listDir, family, type);
    };
}

TestCatalogue::TestCatalogue()
    : m_plc(makeTestPlc())
{
    addEntries();
}

// The unnamed tag argument does nothing but select this constructor.
TestCatalogue::TestCatalogue(InstalledModel)
    : m_plc(makeInstalledPlc())
{
    addEntries();
}

// add() returns the new entry, so settings that few entries need, such as pulse or a text
// template, are chained on or made right after it.
void TestCatalogue::addEntries()
{
    using F = std::pair<const char *, const char *>;
    add("MOV", 0x0028, InstructionFamily::Instruction, 5, {F{"S", "INT"}}, {F{"D", "INT"}})->setPulse(true);
    add("DMOV", 0x0029, InstructionFamily::Instruction, 9, {F{"S", "DINT"}}, {F{"D", "DINT"}});
    add("ADD", 0x0038, InstructionFamily::Instruction, 7, {F{"S1", "INT"}, F{"S2", "INT"}}, {F{"D", "INT"}});
    add("ALT", 0x0094, InstructionFamily::Instruction, 3, {}, {F{"D", "BOOL"}})->setPulse(true);
    add("LD=", 0x01D0, InstructionFamily::Instruction, 5, {F{"S1", "INT"}, F{"S2", "INT"}});
    add("LD<", 0x01D4, InstructionFamily::Instruction, 5, {F{"S1", "INT"}, F{"S2", "INT"}});
    // The compiler tests meet this comparison in both forms, LDD> at the start of a rung and ANDD>
    // within one, and the assembler looks for each under its own name.
    add("LDD>", 0x0193, InstructionFamily::Instruction, 9, {F{"S1", "DINT"}, F{"S2", "DINT"}});
    add("ANDD>", 0x0194, InstructionFamily::Instruction, 9, {F{"S1", "DINT"}, F{"S2", "DINT"}});
    add("AND<>", 0x0195, InstructionFamily::Instruction, 5, {F{"S1", "INT"}, F{"S2", "INT"}});
    add("ANDD<>", 0x0196, InstructionFamily::Instruction, 9, {F{"S1", "DINT"}, F{"S2", "DINT"}});
    add("FLDD>", 0x01B2, InstructionFamily::Instruction, 9, {F{"S1", "REAL"}, F{"S2", "REAL"}});
    add("TON", 0x8000, InstructionFamily::FunctionBlock, 0, {F{"IN", "BOOL"}, F{"PT", "TIME"}},
        {F{"Q", "BOOL"}, F{"ET", "TIME"}})
        ->setStText(QStringLiteral("{0}(IN := {1}, PT := {2})"));
    PLCFun *limit = add("LIMIT_INT", 0x9100, InstructionFamily::Function, 0,
                        {F{"MN", "INT"}, F{"IN", "INT"}, F{"MX", "INT"}});
    // Added after the three inputs, so the return value is the fourth parameter and a fourth
    // operand lines up with it.
    InstructionParam ret(QStringLiteral("LIMIT_INT"), QString(), QStringLiteral("INT"), QString(), QString());
    ret.setAttribute(7);
    limit->addParam(ret);
    add("MAX_INT", 0x9200, InstructionFamily::Function, 0, {F{"IN1", "INT"}, F{"IN2", "INT"}})
        ->setExtensible(true);
    PLCFun *any = add("ADD_ANY", 0x9300, InstructionFamily::Function, 0, {F{"IN1", "INT"}, F{"IN2", "INT"}});
    // The overload has its own name and code and takes DINT where the base entry takes INT.
    any->addOverload(QStringLiteral("ADD_ANY?_DINT"), 0x9301,
                     {{QStringLiteral("IN1"), {PLC_DataType(PLC_TypeKind::Dint)}},
                      {QStringLiteral("IN2"), {PLC_DataType(PLC_TypeKind::Dint)}}});
}

TestCatalogue::~TestCatalogue()
{
    // The PLC goes first, while the entries its lists point to still exist; the host services are
    // put back after it for the next test.
    m_plc.reset();
    PlcHostServices::reset();
}

// Parameters are added inputs first, with attribute 0, then outputs, with attribute 1; that order
// is the order of the operands.
PLCFun *TestCatalogue::add(const char *name, quint16 code, quint32 family, int steps,
                           std::initializer_list<std::pair<const char *, const char *>> inputs,
                           std::initializer_list<std::pair<const char *, const char *>> outputs)
{
    auto entry = std::make_unique<PLCFun>(QString(), QString::fromLatin1(name), code, 0, family, true);
    entry->setStep(steps);
    auto param = [&](const std::pair<const char *, const char *> &p, int attribute) {
        InstructionParam ip(QString::fromLatin1(p.first), QString(), QString::fromLatin1(p.second), QString(),
                            QString());
        ip.setAttribute(attribute);
        entry->addParam(ip);
    };
    for (const auto &p : inputs)
        param(p, 0);
    for (const auto &p : outputs)
        param(p, 1);
    PLCFun *raw = entry.get();
    // The family picks the list; whatever is neither an instruction nor a function block lands
    // among the functions.
    switch (family) {
    case InstructionFamily::Instruction: m_plc->instructions.push_back(raw); break;
    case InstructionFamily::FunctionBlock: m_plc->functionBlocks.push_back(raw); break;
    default: m_plc->functions.push_back(raw); break;
    }
    // Moving the unique_ptr leaves the object where it is, so the pointer already in the PLC's
    // list stays valid.
    m_entries.push_back(std::move(entry));
    return raw;
}
