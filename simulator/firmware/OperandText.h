#pragma once

#include <QtGlobal>

// Device operands given as text in configuration files ("M100", "D20", "X17").
[[nodiscard]] bool splitOperandText(const char *text, char *letters, int lettersSize, long *number);
// Bit address, 0 when the text is not a valid bit operand.
quint16 parseBitOperandText(const char *text);
// Byte offset, 0 when the text is not a valid word operand.
quint16 parseWordOperandText(const char *text);
bool textEquals(const char *a, const char *b);
// Copies up to 128 characters before the NUL, without a terminator; returns the count.
int copyText128(char *destination, const char *text);
