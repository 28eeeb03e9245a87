/*
 * Gives a test a Modbus TCP server to talk to, served by a worker thread one connection at a time.
 * The constructor binds and listens before it starts the thread, so the port is known and
 * connections are queued as soon as the object exists. The request log is shared under a mutex,
 * and the client descriptor passes between thread and destructor by atomic exchange.
 */
#pragma once

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// The start and count are the two 16-bit fields after the function code. For a single coil or
// register write, count therefore holds the value written.
struct Request
{
    int unit, function, start, count;
};

// A libmodbus slave on a free 127.0.0.1 port, in a thread, logging every request. With closeEvery
// set it drops each connection after that many answers, as PLCs with few request slots do.
class LibmodbusServer
{
public:
    LibmodbusServer()
    {
        ctx = modbus_new_tcp("127.0.0.1", 0);
        mapping = modbus_mapping_new(100, 100, 100, 100);
        listenFd = modbus_tcp_listen(ctx, 1);
        sockaddr_in a{};
        socklen_t n = sizeof a;
        // Port 0 let the system choose, so the real port has to be read back, in network byte
        // order.
        getsockname(listenFd, reinterpret_cast<sockaddr *>(&a), &n);
        port = ntohs(a.sin_port);
        worker = std::thread([this] { serve(); });
    }
    ~LibmodbusServer()
    {
        // The shutdowns wake the thread from a blocking accept or receive. The descriptors are
        // closed after the join, as their numbers could otherwise be reused while the thread still
        // works with them.
        stopping = true;
        ::shutdown(listenFd, SHUT_RDWR);
        const int fd = clientFd.exchange(-1);
        if (fd >= 0)
            ::shutdown(fd, SHUT_RDWR);
        worker.join();
        if (fd >= 0)
            ::close(fd);
        ::close(listenFd);
        modbus_mapping_free(mapping);
        modbus_free(ctx);
    }
    std::vector<Request> requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        log.clear();
    }

    modbus_t *ctx;
    modbus_mapping_t *mapping;
    int listenFd;
    int port = 0;
    std::atomic<int> closeEvery{0};
    std::atomic<int> connections{0};

private:
    void serve()
    {
        while (!stopping) {
            // The call takes a pointer, so a copy keeps listenFd itself as it is for the
            // destructor.
            int listening = listenFd;
            const int client = modbus_tcp_accept(ctx, &listening);
            if (client < 0)
                return;
            clientFd = client;
            ++connections;
            uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
            // Zero means no limit. The value is read again on each pass, so a change takes effect
            // on an open connection.
            for (int answered = 0; closeEvery == 0 || answered < closeEvery;) {
                const int n = modbus_receive(ctx, query);
                if (n < 0)
                    break;
                if (n == 0)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    // Six header bytes come before the unit, and the numbers are sent high byte
                    // first: 0x01 0x02 gives 258.
                    log.push_back({query[6], query[7], query[8] << 8 | query[9], query[10] << 8 | query[11]});
                }
                modbus_reply(ctx, query, n, mapping);
                ++answered;
            }
            // Taken by the destructor, which closes it after the thread ends.
            if (clientFd.exchange(-1) == client)
                ::close(client);
        }
    }
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<int> clientFd{-1};
    std::mutex mutex;
    std::vector<Request> log;
};
