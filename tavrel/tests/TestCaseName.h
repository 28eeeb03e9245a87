#pragma once

// A case's name as GoogleTest takes it for a parameter: every character but letters and digits an underscore.
#include <cctype>
#include <string>

inline std::string testCaseName(const char *text)
{
    std::string name = text;
    for (char &ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
}
