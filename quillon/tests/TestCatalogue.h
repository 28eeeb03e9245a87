#pragma once

#include <plcmodel/PLC.h>
#include <plcmodel/PLCFun.h>

#include <memory>
#include <vector>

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
