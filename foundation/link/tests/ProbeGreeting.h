#pragma once

// The line the other account's probe program prints, from a library of its own.
__attribute__((visibility("default"))) const char *probeGreeting();
