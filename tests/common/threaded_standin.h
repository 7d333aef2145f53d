#pragma once
// A stand-in shop server on a thread of its own, for tests that send it large bodies: the test's
// thread then runs only the client, so no wait of the test can hold the server back.
#include "standin_server.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <memory>

namespace standintest {

class ThreadedStandin final
{
public:
    // Builds and starts the server on its thread; isStarted() tells whether it listens.
    explicit ThreadedStandin(standin::StandinOptions options = {})
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this, options] {
                m_server = std::make_unique<standin::StandinServer>(options);
                m_started = m_server->start();
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedStandin()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    ThreadedStandin(const ThreadedStandin &) = delete;
    ThreadedStandin &operator=(const ThreadedStandin &) = delete;

    bool isStarted() const { return m_started; }
    // For its addresses and its error text only: everything else belongs to the server's thread.
    const standin::StandinServer &server() const { return *m_server; }

private:
    QThread m_thread;
    QObject m_context; // runs the server's construction and destruction on its thread
    std::unique_ptr<standin::StandinServer> m_server;
    bool m_started = false;
};

} // namespace standintest
