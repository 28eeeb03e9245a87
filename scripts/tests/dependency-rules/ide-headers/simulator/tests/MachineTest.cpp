#include <app/Settings.h>
