#pragma once

#include "STParseSession.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Parses texts on worker threads ahead of the thread that compiles them: a build of many blocks
// parses the next blocks while it generates the code of the current one. A parse made ahead is
// handed out only when it raised no message at all (no lexer or syntax error, no report of the
// prediction); for any other text take() gives nothing and the caller parses it itself, so its
// listener hears every message once, on its own thread. The workers keep at most a window of
// parses ready beyond those taken, which bounds the memory held.
class STParseAhead
{
public:
    // An entry rule of the grammar applied to a session.
    using EntryRule = antlr4::tree::ParseTree *(*)(STParseSession &);
    // The entry rule that parses with one rule of the grammar, e.g. entry<&STParser::program>.
    template <auto Rule>
    static antlr4::tree::ParseTree *entry(STParseSession &session)
    {
        return session.parse(Rule);
    }

    struct Parsed
    {
        std::unique_ptr<STParseSession> session;
        antlr4::tree::ParseTree *tree = nullptr;
        explicit operator bool() const { return tree != nullptr; }
    };

    explicit STParseAhead(int workers = defaultWorkers(), int window = 16);
    ~STParseAhead();

    STParseAhead(const STParseAhead &) = delete;
    STParseAhead &operator=(const STParseAhead &) = delete;

    // Queues a parse of text with rule.
    void add(const QString &text, EntryRule rule);
    // The first parse of text with rule not taken yet. One no worker has begun is made here, one
    // under way is waited for. Empty when no such parse was queued, or when it raised a message.
    Parsed take(const QString &text, EntryRule rule);
    // The parse of text with rule: the one made ahead where ahead holds it, else one made here,
    // whose messages the listener hears (a parse made ahead has none). The session keeps no
    // listener afterwards.
    static Parsed parse(STParseAhead *ahead, const QString &text, EntryRule rule,
                        antlr4::ANTLRErrorListener *listener = nullptr);
    // Hands a session back, to be torn down on a worker; with no workers it goes here.
    void release(std::unique_ptr<STParseSession> session);

    // One worker where the machine has a second thread: it parses a block in less than half the
    // time the code of one takes, and further workers only slow the compiling thread down.
    static int defaultWorkers();

private:
    enum class State { Queued, Parsing, Done, Taken };
    struct Job
    {
        QString text;
        EntryRule rule = nullptr;
        State state = State::Queued;
        bool byWorker = false;
        Parsed result;
    };

    static Parsed parseQuietly(const QString &text, EntryRule rule);
    void work();
    Job *nextForWorker();

    const size_t m_window;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_parseDone;
    std::deque<Job> m_jobs;
    size_t m_firstQueued = 0;    // no job before it waits for a worker
    size_t m_firstUntaken = 0;   // every job before it has been taken
    size_t m_ahead = 0;          // begun by a worker and not taken yet
    std::vector<std::unique_ptr<STParseSession>> m_released;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};
