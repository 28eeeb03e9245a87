#pragma once

#include "VmFixture.h"

#include <string>
#include <vector>

// One scan of a program under SM0, with helpers for runs of data
// registers and texts in them.
class ProgramRun : public VmFixture
{
protected:
    using V = std::vector<quint16>;

    void run(const Asm::Program &p)
    {
        host.errors.clear();
        load(p);
        setBit(Asm::SM(0), true);
        scan();
    }
    void setWords(int first, const V &values)
    {
        for (quint16 v : values)
            setD(first++, v);
    }
    V words(int first, int count) const
    {
        V out;
        for (int i = 0; i < count; ++i)
            out.push_back(d(first + i));
        return out;
    }
    void setText(int n, const std::string &text)
    {
        std::memcpy(vmImage() + Device::dOffset(n), text.c_str(), text.size() + 1);
    }
    std::string text(int n) const
    {
        return std::string(reinterpret_cast<const char *>(vmImage() + Device::dOffset(n)));
    }
};
