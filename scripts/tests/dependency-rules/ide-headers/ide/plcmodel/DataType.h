#pragma once

// A declaration compiled into the IDE and the compiler library alike.
struct DataType
{
};
