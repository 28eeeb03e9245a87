#pragma once

#include <agent/plan/TurnInput.h>

// The user's own words of a turn input: the extras' "user_plain" when not
// blank, else the plain text when not blank, else the text; trimmed.
QString turnUserPlainText(const TurnInput &input);
// The same with the mention tags removed from the texts (never from "user_plain").
QString turnPlainText(const TurnInput &input);
// A copy whose "user_plain" is the trimmed text.
TurnInput withUserPlain(const TurnInput &input, const QString &text);
