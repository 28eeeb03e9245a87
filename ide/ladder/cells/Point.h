#pragma once

// A wiring junction of one ladder network: cells start and end at points, and
// the compiler only compares point identities and reads the column (0 is the
// left power rail).
class Point
{
public:
    Point() = default;
    Point(int row, int column) : row(row), column(column) {}

    int row = 0;
    int column = 0;
};
