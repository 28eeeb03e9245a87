#pragma once

#include "antlr4-runtime.h"

#include <mutex>
#include <vector>

// The DFA a recogniser fills while it predicts. The generated lexer and parser share one per
// grammar, which the runtime fills without reliable locking: the thread that loaded the program
// keeps that one to itself. Every other thread lexes and parses with a second one, which lives as
// long as the program (so a worker started later finds it warm) and which one thread at a time
// holds, for the whole of a lexing or a parse.
struct HelperDfa
{
    explicit HelperDfa(const antlr4::atn::ATN &grammar);

    const antlr4::atn::ATN *atn;
    std::vector<antlr4::dfa::DFA> decisions;
    antlr4::atn::PredictionContextCache contexts;

    // The second DFA of the grammar; null on the thread that loaded the program. Only for a
    // thread that holds the lock.
    static HelperDfa *of(const antlr4::atn::ATN &grammar);
    // Held while this thread lexes or parses; holds nothing on the thread that loaded the program.
    static std::unique_lock<std::recursive_mutex> hold();
};
