#pragma once

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>
#include <plcmodel/PlcHostServices.h>

#include <memory>
#include <vector>

// The device descriptions of a device list folder of the source tree, whose
// models each have one <family>/<type>.xml.
PlcHostServices::DescriptionLocator descriptionsIn(const QString &listDir);

// A target PLC with a small instruction catalogue: what the tests of the
// assembler, the decoder and the translators look instructions up in.
class TestCatalogue
{
public:
    TestCatalogue();
    // The installed model's device description (its device areas) under the same small catalogue.
    struct InstalledModel {};
    explicit TestCatalogue(InstalledModel);
    ~TestCatalogue();

    PLC *plc() { return m_plc.get(); }

private:
    void addEntries();
    PLCFun *add(const char *name, quint16 code, quint32 family, int steps,
                std::initializer_list<std::pair<const char *, const char *>> inputs,
                std::initializer_list<std::pair<const char *, const char *>> outputs = {});

    std::unique_ptr<PLC> m_plc;
    std::vector<std::unique_ptr<PLCFun>> m_entries;
};
