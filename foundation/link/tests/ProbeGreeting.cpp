/*
 * Hands out a string literal, valid while this library stays loaded.
 */
#include "ProbeGreeting.h"

const char *probeGreeting()
{
    return "greeted by its own library";
}
