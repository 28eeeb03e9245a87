#pragma once

#include <QtGlobal>

// The VM scan benchmark's programs as straight-line code over a device
// image, one statement per instruction at constant addresses, written by
// VmStraightLineGenerator at build time.
void vmStraightLineContactsAndCoils(quint8 *m);
void vmStraightLineArithmeticAndMoves(quint8 *m);
void vmStraightLineMultiplyDivideAndDoubleCompares(quint8 *m);
void vmStraightLineRealArithmetic(quint8 *m);
