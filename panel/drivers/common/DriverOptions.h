#pragma once

#include <string>

namespace hmi {

// Readers of a connection's driverOptions text. They search the text as it is
// (no JSON parsing): the first "name" in double quotes, the first colon after it.
int readIntOption(const char *options, const char *name, int fallback);
std::string readTextOption(const char *options, const char *name, const std::string &fallback);

} // namespace hmi
