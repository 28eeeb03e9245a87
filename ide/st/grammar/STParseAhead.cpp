/*
 * Runs parses on worker threads and hands each result to the thread that asks for it. A job goes
 * from Queued through Parsing and Done to Taken, and whoever moves it to Parsing, a worker or the
 * taker itself, makes the parse. One mutex guards the jobs, the counters and the released
 * sessions, but is dropped while a parse runs or a session is destroyed. Workers sleep on one
 * condition until there is work, takers on another until their job is done.
 */
#include "STParseAhead.h"

#include <algorithm>
#include <exception>

namespace {

// Notes that the parse raised something a caller's listener would have been told.
class HeardListener : public antlr4::BaseErrorListener
{
public:
    void syntaxError(antlr4::Recognizer *, antlr4::Token *, size_t, size_t, const std::string &,
                     std::exception_ptr) override
    {
        heard = true;
    }
    // Reports of the prediction count as well as errors, so even a valid text can be refused here
    // and parsed again by the caller.
    void reportAmbiguity(antlr4::Parser *, const antlr4::dfa::DFA &, size_t, size_t, bool,
                         const antlrcpp::BitSet &, antlr4::atn::ATNConfigSet *) override
    {
        heard = true;
    }
    void reportAttemptingFullContext(antlr4::Parser *, const antlr4::dfa::DFA &, size_t, size_t,
                                     const antlrcpp::BitSet &, antlr4::atn::ATNConfigSet *) override
    {
        heard = true;
    }
    void reportContextSensitivity(antlr4::Parser *, const antlr4::dfa::DFA &, size_t, size_t, size_t,
                                  antlr4::atn::ATNConfigSet *) override
    {
        heard = true;
    }

    bool heard = false;
};

} // namespace

// A window below 1 would keep nextForWorker() from ever giving out a job, hence the lower bound.
STParseAhead::STParseAhead(int workers, int window) : m_window(size_t(std::max(1, window)))
{
    for (int i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { work(); });
}

STParseAhead::~STParseAhead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    // Every worker has to see the flag, or a join below would wait forever. A worker in the middle
    // of a parse finishes it first; jobs still queued are dropped.
    m_workAvailable.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

int STParseAhead::defaultWorkers()
{
    return std::thread::hardware_concurrency() > 1 ? 1 : 0;
}

void STParseAhead::add(const QString &text, EntryRule rule)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Job job;
        job.text = text;
        job.rule = rule;
        // Appending to a deque leaves references to its elements valid, so the Job pointers held
        // elsewhere while the lock is dropped survive this. Equal texts make separate jobs, and
        // each take() uses up one.
        m_jobs.push_back(std::move(job));
    }
    m_workAvailable.notify_one();
}

STParseAhead::Parsed STParseAhead::take(const QString &text, EntryRule rule)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    Job *job = nullptr;
    for (size_t i = m_firstUntaken; i < m_jobs.size() && !job; ++i) {
        Job &candidate = m_jobs[i];
        if (candidate.state != State::Taken && candidate.rule == rule && candidate.text == text)
            job = &candidate;
    }
    if (!job)
        return {};
    if (job->state == State::Queued) {
        // Set before the lock is dropped, so that no worker picks the same job.
        job->state = State::Parsing;
        lock.unlock();
        Parsed parsed = parseQuietly(job->text, rule);
        lock.lock();
        job->result = std::move(parsed);
        job->state = State::Done;
    }
    // Returns at once when the job was parsed just above.
    m_parseDone.wait(lock, [job] { return job->state == State::Done; });
    job->state = State::Taken;
    // The job keeps its slot in the deque, so only its text and result are given up.
    job->text.clear();
    // Only parses begun by a worker fill the window. With a window of 16 the workers pause at 16,
    // and a take that leaves the count at 8 wakes one.
    if (job->byWorker)
        --m_ahead;
    // Jobs may be taken out of order: if the second goes first, the index stays at 0, and taking
    // the first then moves it to 2.
    while (m_firstUntaken < m_jobs.size() && m_jobs[m_firstUntaken].state == State::Taken)
        ++m_firstUntaken;
    Parsed parsed = std::move(job->result);
    // A worker that filled the window is woken once half of it is taken, not for every parse:
    // each wake-up of a sleeping thread costs the taker a system call.
    const bool wake = m_ahead == m_window / 2;
    lock.unlock();
    if (wake)
        m_workAvailable.notify_one();
    return parsed;
}

STParseAhead::Parsed STParseAhead::parse(STParseAhead *ahead, const QString &text, EntryRule rule,
                                         antlr4::ANTLRErrorListener *listener)
{
    Parsed parsed = ahead ? ahead->take(text, rule) : Parsed();
    if (!parsed) {
        parsed.session = std::make_unique<STParseSession>(text, listener);
        parsed.tree = rule(*parsed.session);
        // The session may outlive the caller's listener, so it must not keep a pointer to it.
        parsed.session->parser().removeErrorListeners();
        parsed.session->lexer().removeErrorListeners();
    }
    return parsed;
}

void STParseAhead::release(std::unique_ptr<STParseSession> session)
{
    // Without a worker the session goes here, with the parameter; otherwise when the worker next
    // wakes to parse, or with this object.
    if (!session || m_workers.empty())
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_released.push_back(std::move(session));
}

STParseAhead::Parsed STParseAhead::parseQuietly(const QString &text, EntryRule rule)
{
    Parsed parsed;
    try {
        // Each parse has its own listener, so the flag needs no lock.
        HeardListener listener;
        parsed.session = std::make_unique<STParseSession>(text, &listener);
        // A text with a syntax error is parsed again by the caller: the full parse here would
        // be thrown away.
        parsed.session->setFastOnly();
        antlr4::tree::ParseTree *tree = rule(*parsed.session);
        if (!tree || listener.heard || parsed.session->rejected())
            return {};
        // The session's parser keeps no listener of this frame.
        parsed.session->parser().removeErrorListeners();
        parsed.session->lexer().removeErrorListeners();
        parsed.tree = tree;
    } catch (...) {
        // Whatever went wrong, the caller's own parse meets it again and reports it.
        return {};
    }
    return parsed;
}

STParseAhead::Job *STParseAhead::nextForWorker()
{
    // With the window full a worker can still wake, but only to stop or to destroy a released
    // session.
    if (m_ahead >= m_window)
        return nullptr;
    // The index never has to go back, since no job returns to Queued.
    while (m_firstQueued < m_jobs.size() && m_jobs[m_firstQueued].state != State::Queued)
        ++m_firstQueued;
    return m_firstQueued < m_jobs.size() ? &m_jobs[m_firstQueued] : nullptr;
}

void STParseAhead::work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        Job *job = nullptr;
        m_workAvailable.wait(lock, [&] {
            // Chosen under the lock and claimed below without dropping it, so two workers cannot
            // get the same job.
            job = nextForWorker();
            return m_stopping || job || !m_released.empty();
        });
        if (m_stopping)
            return;
        // Released sessions go before new parses, one per round. The job found above is left
        // unclaimed and looked up again.
        if (!m_released.empty()) {
            std::unique_ptr<STParseSession> session = std::move(m_released.back());
            m_released.pop_back();
            lock.unlock();
            session.reset();
            lock.lock();
            continue;
        }
        job->state = State::Parsing;
        job->byWorker = true;
        ++m_ahead;
        const QString text = job->text;
        const EntryRule rule = job->rule;
        lock.unlock();
        Parsed parsed = parseQuietly(text, rule);
        lock.lock();
        job->result = std::move(parsed);
        job->state = State::Done;
        // Takers may be waiting for different jobs, so all are woken and each checks its own.
        m_parseDone.notify_all();
    }
}
