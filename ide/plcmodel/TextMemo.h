#pragma once

#include <QHash>
#include <QString>

// Answers that depend on a text alone, remembered up to a bound: a full memo starts over, so
// texts of other sources do not pile up. Meant to be held per thread (thread_local), since the
// model is also used on the monitor threads; it takes no lock.
template<typename Value>
class TextMemo
{
public:
    explicit TextMemo(int most) : m_most(most) {}

    // The answer for the text, computed by compute() the first time. The reference holds until
    // the next call.
    template<typename Compute>
    const Value &get(const QString &text, Compute compute)
    {
        auto found = m_values.constFind(text);
        if (found == m_values.constEnd()) {
            if (m_values.size() >= m_most)
                m_values.clear();
            found = m_values.insert(text, compute());
        }
        return *found;
    }

private:
    QHash<QString, Value> m_values;
    int m_most;
};
