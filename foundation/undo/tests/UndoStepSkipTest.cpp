#include <foundation/undo/UndoStepSkip.h>

#include <QUndoCommand>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A number that steps change by one, and that refuses every step while locked.
struct Counter
{
    int value = 0;
    bool locked = false;
};

class AddOne : public QUndoCommand
{
public:
    AddOne(Counter *counter, UndoStepSkip skip) : m_counter(counter), m_skip(skip) {}

    void undo() override
    {
        if (m_counter->locked)
            m_skip.refuseUndo();
        else if (!m_skip.passUndo())
            --m_counter->value;
    }
    void redo() override
    {
        if (m_counter->locked)
            m_skip.refuseRedo();
        else if (!m_skip.passRedo())
            ++m_counter->value;
    }

private:
    Counter *m_counter;
    UndoStepSkip m_skip;
};

// Steps: 'p' push, 'u' undo, 'r' redo, 'l' lock, 'o' open again; the
// counter after each push, undo and redo. No change is ever applied twice,
// and none is lost once the counter is open again.
struct SkipCase
{
    const char *name;
    bool madeBeforePush;
    const char *steps;
    std::vector<int> values;
};

class UndoStepSkipSteps : public ::testing::TestWithParam<SkipCase>
{
};

TEST_P(UndoStepSkipSteps, ApplyEachChangeOnce)
{
    const SkipCase &c = GetParam();
    Counter counter;
    QUndoStack stack;
    std::vector<int> seen;
    for (const char *s = c.steps; *s; ++s) {
        switch (*s) {
        case 'p':
            if (c.madeBeforePush)
                ++counter.value;
            stack.push(new AddOne(&counter, c.madeBeforePush ? UndoStepSkip::firstRedo() : UndoStepSkip()));
            break;
        case 'u':
            stack.undo();
            break;
        case 'r':
            stack.redo();
            break;
        case 'l':
            counter.locked = true;
            continue;
        case 'o':
            counter.locked = false;
            continue;
        }
        seen.push_back(counter.value);
    }
    EXPECT_EQ(seen, c.values);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, UndoStepSkipSteps,
    ::testing::Values(
        SkipCase{"applied_by_the_push", false, "pur", {1, 0, 1}},
        SkipCase{"made_before_the_push", true, "purur", {1, 0, 1, 0, 1}},
        SkipCase{"two_made_before_the_push", true, "ppuurr", {1, 2, 1, 0, 1, 2}},
        // The locked undo leaves the change in place; the redo that follows finds it there.
        SkipCase{"undo_refused", false, "pluoru", {1, 1, 1, 0}},
        SkipCase{"redo_refused", false, "pulrour", {1, 0, 0, 0, 1}},
        // Undone and redone while locked: nothing was left out, the next undo applies.
        SkipCase{"both_refused", false, "plurou", {1, 1, 1, 0}},
        SkipCase{"pushed_while_locked", false, "lpour", {0, 0, 1}},
        SkipCase{"made_before_a_locked_push", true, "lpour", {1, 0, 1}},
        SkipCase{"made_before_and_undo_refused", true, "pluorur", {1, 1, 1, 0, 1}}),
    [](const ::testing::TestParamInfo<SkipCase> &info) { return std::string(info.param.name); });

} // namespace
