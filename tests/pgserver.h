// A private PostgreSQL server for tests and benchmarks: initdb into a
// temporary folder, a unix socket there and no TCP port, run as the
// unprivileged user "nobody" when the process runs as root; stopped and
// removed with the object. When it cannot start, Ok() is false and Why()
// says why: the caller skips, it never passes.
#pragma once

#include <filesystem>
#include <string>

namespace vorna::test {

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;
    bool Ok() const { return running_; }
    const std::string& Why() const { return why_; }
    // The libpq connection string of its database.
    std::string Connection() const { return "host=" + dir_.string() + " dbname=postgres user=vorna"; }

private:
    std::filesystem::path dir_;
    std::string as_, ctl_, why_;
    bool running_ = false;
};

// Runs SQL on a connection of its own; false on failure.
bool Sql(const std::string& connection, const std::string& sql);

}  // namespace vorna::test
