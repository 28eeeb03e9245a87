#include <app/Settings.h>
#include <plcmodel/DataType.h>
