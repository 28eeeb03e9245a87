#pragma once

#include <vm/core/Operands.h>

#include <cstring>

// A STRING value operand as the decoder delivers it: up to 128 bytes, and
// one more that always stays 0 so a text that fills the buffer still ends.
struct TextBuffer
{
    char bytes[129] = {};
    int length() const { return int(std::strlen(bytes)); }
    OperandSlot slot() { return OperandSlot::valueOf(IecKind::String, bytes); }
    void clear() { std::memset(bytes, 0, sizeof bytes); }
};

// Writes n bytes and the terminating NUL at p after a range check over them.
[[nodiscard]] bool vmWriteText(VmContext &ctx, void *p, const char *text, int n);
