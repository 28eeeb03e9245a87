#include "StHelperDfa.h"

#include <memory>
#include <thread>

namespace {

// Namespace-scope objects are built on the thread that loads the program.
const std::thread::id kLoadingThread = std::this_thread::get_id();

bool onLoadingThread()
{
    return std::this_thread::get_id() == kLoadingThread;
}

std::recursive_mutex &helperLock()
{
    static auto *lock = new std::recursive_mutex;
    return *lock;
}

} // namespace

HelperDfa::HelperDfa(const antlr4::atn::ATN &grammar) : atn(&grammar)
{
    const size_t count = grammar.getNumberOfDecisions();
    decisions.reserve(count);
    for (size_t i = 0; i < count; ++i)
        decisions.emplace_back(grammar.getDecisionState(i), i);
}

HelperDfa *HelperDfa::of(const antlr4::atn::ATN &grammar)
{
    if (onLoadingThread())
        return nullptr;
    // Like the generated recognisers' own, never torn down: exit does not walk every state.
    static auto *helpers = new std::vector<std::unique_ptr<HelperDfa>>;
    for (const std::unique_ptr<HelperDfa> &dfa : *helpers) {
        if (dfa->atn == &grammar)
            return dfa.get();
    }
    helpers->push_back(std::make_unique<HelperDfa>(grammar));
    return helpers->back().get();
}

std::unique_lock<std::recursive_mutex> HelperDfa::hold()
{
    if (onLoadingThread())
        return {};
    return std::unique_lock<std::recursive_mutex>(helperLock());
}
