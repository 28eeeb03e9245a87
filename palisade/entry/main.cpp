/*
 * Runs the program through runRuntime and exits with its code.
 */
#include <palisade/entry/Startup.h>

int main(int argc, char **argv)
{
    return Hmi::runRuntime(argc, argv);
}
