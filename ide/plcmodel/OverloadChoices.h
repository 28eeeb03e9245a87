#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QtGlobal>

#include <array>
#include <optional>
#include <unordered_map>

// The overloads that positional calls of a definition chose, by what the choice reads of their
// arguments. The definition empties it whenever its pins or overloads change; call checks on
// other threads share it.
class OverloadChoices
{
public:
    // One word per argument, 0 past the last.
    using Shape = std::array<quint64, 3>;
    // The definition's own pins won: it has no overloads.
    static constexpr int kNoOverload = -1;

    OverloadChoices() = default;
    // A copy starts empty: what it holds is only ever found again.
    OverloadChoices(const OverloadChoices &) {}
    OverloadChoices &operator=(const OverloadChoices &)
    {
        clear();
        return *this;
    }

    std::optional<int> find(const Shape &shape) const
    {
        QMutexLocker lock(&m_mutex);
        const auto known = m_choices.find(shape);
        return known == m_choices.end() ? std::nullopt : std::optional<int>(known->second);
    }
    void remember(const Shape &shape, int overload)
    {
        QMutexLocker lock(&m_mutex);
        if (m_choices.size() < kMostShapes)
            m_choices.emplace(shape, overload);
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_choices.clear();
    }

private:
    // Far more than the kinds and literal ranges of real calls make.
    static constexpr size_t kMostShapes = 1024;

    struct ShapeHash
    {
        size_t operator()(const Shape &shape) const
        {
            size_t hash = 0;
            for (const quint64 word : shape)
                hash = hash * 1000003u ^ size_t(word);
            return hash;
        }
    };

    mutable QMutex m_mutex;
    std::unordered_map<Shape, int, ShapeHash> m_choices;
};
