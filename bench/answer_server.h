#pragma once
// A local HTTP server in a child process that answers every request with one JSON body, or each
// request by the first route its request line names, built in the child so that neither its
// bytes nor its time count in the measured process. Start it before the process opens anything
// (it forks).
#include <QString>
#include <arpa/inet.h>
#include <csignal>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace benchserver {

inline bool writeAll(int socket, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(socket, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= std::size_t(n);
    }
    return true;
}

// A part of a request line and the body that answers it.
using Route = std::pair<std::string, std::string>;

// An empty list: what a screen's other requests get from a server that serves one kind of page.
inline const std::string kEmptyAnswer = R"({"success":true,"message":"ok","data":[]})";

// Answers each request on the listening socket with the body of the first route its request line
// holds (the empty answer when none does), one connection at a time.
[[noreturn]] inline void serve(int listener, const std::vector<Route> &routes)
{
    for (;;) {
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0)
                break;
            request.append(buffer, std::size_t(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        const std::string *body = &kEmptyAnswer;
        for (const Route &route : routes)
            if (line.find(route.first) != std::string::npos) {
                body = &route.second;
                break;
            }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
            + std::to_string(body->size()) + "\r\nConnection: close\r\n\r\n";
        if (writeAll(client, head.data(), head.size()))
            writeAll(client, body->data(), body->size());
        ::shutdown(client, SHUT_WR);
        while (::read(client, buffer, sizeof buffer) > 0) { }
        ::close(client);
    }
}

class AnswerServer final
{
public:
    explicit AnswerServer(const std::function<std::string()> &makeBody)
        : AnswerServer(Routes { [makeBody] {
            return std::vector<Route> { { std::string(), makeBody() } };
        } })
    {
    }
    struct Routes
    {
        std::function<std::vector<Route>()> make;
    };
    explicit AnswerServer(const Routes &routes)
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(listener, 4) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("the answer server could not listen");
        m_port = ntohs(address.sin_port);
        m_child = ::fork();
        if (m_child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            serve(listener, routes.make());
        }
        ::close(listener);
        if (m_child < 0)
            qFatal("the answer server could not start");
    }
    ~AnswerServer()
    {
        ::kill(m_child, SIGKILL);
        ::waitpid(m_child, nullptr, 0);
    }
    AnswerServer(const AnswerServer &) = delete;
    AnswerServer &operator=(const AnswerServer &) = delete;

    quint16 port() const { return m_port; }
    QString apiUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port); }

private:
    pid_t m_child = -1;
    quint16 m_port = 0;
};

} // namespace benchserver
