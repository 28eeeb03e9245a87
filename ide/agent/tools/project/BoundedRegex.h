#pragma once

#include <QString>

#include <memory>

// A Perl-compatible regular expression whose every match is bounded in work,
// so that a pattern with catastrophic backtracking fails instead of freezing
// the thread that runs it.
class BoundedRegex
{
public:
    enum class Match { Found, NotFound, OverBudget };

    BoundedRegex(const QString &pattern, bool caseInsensitive);
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex &) = delete;
    BoundedRegex &operator=(const BoundedRegex &) = delete;

    bool isValid() const;
    QString errorString() const { return m_error; }
    // The 0-based position of the first match in column.
    Match match(const QString &text, int *column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    QString m_error;
};
