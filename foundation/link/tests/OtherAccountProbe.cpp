// Prints the greeting of the library it loads from beside it, and the account it runs as.
#include "ProbeGreeting.h"

#include <cstdio>

#include <unistd.h>

int main()
{
    std::printf("%s, uid %u\n", probeGreeting(), unsigned(::getuid()));
    return 0;
}
