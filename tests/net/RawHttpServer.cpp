#include "RawHttpServer.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace updatedeck::testing {
namespace {

constexpr auto kWaitLimit = std::chrono::seconds(20);

std::size_t ContentLength(const std::string& head) {
    const std::string name = "\r\ncontent-length:";
    std::string lower = head;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = lower.find(name);
    return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + name.size(), nullptr, 10);
}

}  // namespace

RawHttpServer::RawHttpServer(std::string reply) : reply_(std::move(reply)), listener_(0, 8) {
    if (!listener_.listening()) {
        ADD_FAILURE() << "the test server cannot listen: " << listener_.error();
        return;
    }
    thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
    stopping_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

std::string RawHttpServer::url(const std::string& object) const {
    return "http://127.0.0.1:" + std::to_string(port()) + object;
}

void RawHttpServer::Serve() {
    while (!stopping_) {
        const int client = listener_.Accept(std::chrono::milliseconds(20));
        if (client >= 0) {
            ++connections_;
            Handle(client);
            close(client);
        }
    }
}

void RawHttpServer::Handle(int client) {
    std::string bytes;
    char buffer[4096];
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    std::size_t headEnd = std::string::npos;
    while (std::chrono::steady_clock::now() < deadline) {
        if (headEnd != std::string::npos && bytes.size() >= headEnd + 4 + ContentLength(bytes)) {
            break;
        }
        pollfd waiting{client, POLLIN, 0};
        if (poll(&waiting, 1, 50) <= 0) {
            continue;
        }
        const ssize_t got = recv(client, buffer, sizeof buffer, 0);
        if (got <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
        headEnd = bytes.find("\r\n\r\n");
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(bytes);
    }
    recorded_.notify_all();
    if (!reply_.empty()) {
        send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
    }
}

std::vector<std::string> RawHttpServer::requests(std::size_t count) {
    std::unique_lock lock(mutex_);
    recorded_.wait_for(lock, kWaitLimit, [&] { return requests_.size() >= count; });
    return requests_;
}

int ClosedPort() {
    const LoopbackListener listener(0, 1);
    EXPECT_TRUE(listener.listening()) << "no free loopback port: " << listener.error();
    return listener.port();
}

SplitRequest Split(const std::string& request) {
    SplitRequest split;
    const std::size_t headEnd = request.find("\r\n\r\n");
    const std::string head = request.substr(0, headEnd);
    split.body = headEnd == std::string::npos ? "" : request.substr(headEnd + 4);
    std::size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
        std::size_t end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        const std::string line = head.substr(start, end - start);
        if (first) {
            split.requestLine = line;
            first = false;
        } else {
            split.headerLines.push_back(line);
        }
        start = end + 2;
    }
    return split;
}

}  // namespace updatedeck::testing
