#pragma once

#include "LdAiBuildContext.h"

// The implicit targets of all rungs (the parser's "_ldc" and "_cvt"
// temporaries) as caller variables of the program; false when one could not be made.
bool collectImplicitTargets(const QVector<LdRebuildResult> &results, LdAiBuildContext *context);
