/*
 * Runs a throwaway PostgreSQL server for tests. The constructor picks an installed server bin
 * folder, makes a temporary folder, runs initdb and then pg_ctl start through the shell, and stops
 * at the first failure, leaving its reason in why_. running_ is set only when every step
 * succeeded, and the destructor uses it to decide whether to stop the server before it deletes the
 * folder. Sql opens, uses and closes its own libpq connection on every call.
 */
#include "pgserver.h"

#include <libpq-fe.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "fixture.h"

namespace fs = std::filesystem;

namespace vorna::test {

namespace {

// Wraps s in single quotes for the shell, turning each embedded quote into '\'' so that, for
// example, it's becomes 'it'\''s'.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

}  // namespace

PrivateServer::PrivateServer() {
    fs::path bin;
    std::error_code ec;
    // A missing /usr/lib/postgresql sets ec instead of throwing and yields no entries, so bin
    // stays empty; among folders holding bin/initdb, the greatest path by std::filesystem::path
    // comparison wins.
    for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(e.path() / "bin" / "initdb") && e.path() / "bin" > bin) bin = e.path() / "bin";
    if (bin.empty()) {
        why_ = "PostgreSQL's server programs are not installed (Debian package postgresql)";
        return;
    }
    // mkdtemp rewrites the XXXXXX in this buffer in place, so name then holds the folder it
    // created.
    char name[] = "/tmp/vorna-pg-XXXXXX";
    if (!::mkdtemp(name)) {
        why_ = "no temporary folder";
        return;
    }
    dir_ = name;
    // The server refuses to run as root: as "nobody" then.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        // initdb and the server write inside this folder, so it must belong to the user they run
        // as.
        if (!nobody || ::chown(name, nobody->pw_uid, nobody->pw_gid) != 0) {
            why_ = "cannot hand the server's folder to the user nobody";
            return;
        }
        as_ = "runuser -u nobody -- ";
    }
    // Kept in ctl_ because the destructor needs the same command to stop the server.
    ctl_ = as_ + Quoted((bin / "pg_ctl").string()) + " -D " + Quoted((dir_ / "data").string());
    // Trust authentication and the user vorna let Connection() log in without a password; the
    // output goes to a log whose text becomes why_ if initdb fails.
    const std::string init = as_ + Quoted((bin / "initdb").string()) + " -D " + Quoted((dir_ / "data").string()) +
                             " -U vorna -A trust --no-sync -E SQL_ASCII --locale=C > " +
                             Quoted((dir_ / "initdb.log").string()) + " 2>&1";
    if (std::system(init.c_str()) != 0) {
        why_ = "initdb failed: " + ReadFile(dir_ / "initdb.log");
        return;
    }
    // -w -t 60 waits up to 60 seconds for startup; -k puts the socket in dir_ and the empty
    // listen_addresses opens no TCP port, and Quoted keeps the whole -o value as one shell
    // argument.
    const std::string start = ctl_ + " -w -t 60 -l " + Quoted((dir_ / "server.log").string()) +
                              " -o " + Quoted("-k " + dir_.string() + " -c listen_addresses= -c fsync=off") +
                              " start > /dev/null 2>&1";
    if (std::system(start.c_str()) != 0) {
        why_ = "the server did not start: " + ReadFile(dir_ / "server.log");
        return;
    }
    // Set last, so Ok() stays false after any earlier return.
    running_ = true;
}

PrivateServer::~PrivateServer() {
    if (running_) std::system((ctl_ + " -m immediate stop > /dev/null 2>&1").c_str());
    std::error_code ec;
    // dir_ is empty when mkdtemp failed, so nothing is removed then; errors from removal land in
    // ec instead of throwing.
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

bool Sql(const std::string& connection, const std::string& sql) {
    PGconn* conn = PQconnectdb(connection.c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);  // "does not exist, skipping"
        PGresult* r = PQexec(conn, sql.c_str());
        // Both statuses count as success, so a statement that returns rows, such as a SELECT,
        // passes as well as one that does not.
        ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    PQfinish(conn);
    return ok;
}

}  // namespace vorna::test
