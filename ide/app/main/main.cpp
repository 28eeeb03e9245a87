/*
 * Hands the command line to runIde and exits with its result.
 */
#include "IdeStartup.h"

#include "ModuleVersion.h"

int main(int argc, char **argv)
{
    return runIde(argc, argv);
}
