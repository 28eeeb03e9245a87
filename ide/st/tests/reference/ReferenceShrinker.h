#pragma once

#include "ReferenceProgram.h"

#include <functional>

// The smallest program found that still fails: statements left out one at a time, then
// expressions replaced by their operands, each step kept only while the reference still gives
// the program one result and `fails` still holds.
class ReferenceShrinker
{
public:
    using Check = std::function<bool(const ReferenceProgram &)>;

    static ReferenceProgram shrink(ReferenceProgram program, const Check &fails);

private:
    static bool defined(const ReferenceProgram &program);
    static std::vector<ExpressionPtr> simpler(const ExpressionPtr &expression);
};
