/*
 * Passes the process arguments to runRuntime and returns its result as exit code.
 */
#include <palisade/shell/Startup.h>

int main(int argc, char **argv)
{
    return Hmi::runRuntime(argc, argv);
}
