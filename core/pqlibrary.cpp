// The PostgreSQL client library is loaded when the first stock store on a
// server is opened, not when the program starts: libpq brings some twenty
// libraries with it (TLS, Kerberos, LDAP), whose loading took most of the
// start of a command-line command, and a workshop whose stock is a file
// never needs them. The functions of libpq this program calls are defined
// here under their own names, each handing the call on to the library's.
// A library that cannot be loaded is told as a server that cannot be
// reached, with the loader's reason.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <string>

#include "files.h"
#include "messages.h"

namespace {

void* Library() {
    static void* const handle = ::dlopen("libpq.so.5", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        throw vorna::IoError(vorna::OperatorText("ServerKO", "Cannot reach the stock's server: %1",
                                                 {vorna::Utf8Text(why ? why : "libpq.so.5")}));
    }
    return handle;
}

// The library's function `name`, of the type of its declaration `F`.
template <typename F>
F Function(const char* name) {
    void* f = ::dlsym(Library(), name);
    if (!f)
        throw vorna::IoError(vorna::OperatorText("ServerKO", "Cannot reach the stock's server: %1",
                                                 {vorna::Utf8Text(std::string("libpq.so.5: ") + name)}));
    return reinterpret_cast<F>(f);
}

}  // namespace

extern "C" {

PGconn* PQconnectdb(const char* conninfo) {
    static const auto f = Function<decltype(&PQconnectdb)>("PQconnectdb");
    return f(conninfo);
}

void PQfinish(PGconn* conn) {
    static const auto f = Function<decltype(&PQfinish)>("PQfinish");
    f(conn);
}

void PQreset(PGconn* conn) {
    static const auto f = Function<decltype(&PQreset)>("PQreset");
    f(conn);
}

ConnStatusType PQstatus(const PGconn* conn) {
    static const auto f = Function<decltype(&PQstatus)>("PQstatus");
    return f(conn);
}

char* PQerrorMessage(const PGconn* conn) {
    static const auto f = Function<decltype(&PQerrorMessage)>("PQerrorMessage");
    return f(conn);
}

int PQsetClientEncoding(PGconn* conn, const char* encoding) {
    static const auto f = Function<decltype(&PQsetClientEncoding)>("PQsetClientEncoding");
    return f(conn, encoding);
}

PQnoticeProcessor PQsetNoticeProcessor(PGconn* conn, PQnoticeProcessor proc, void* arg) {
    static const auto f = Function<decltype(&PQsetNoticeProcessor)>("PQsetNoticeProcessor");
    return f(conn, proc, arg);
}

PGresult* PQexec(PGconn* conn, const char* query) {
    static const auto f = Function<decltype(&PQexec)>("PQexec");
    return f(conn, query);
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths, const int* paramFormats,
                       int resultFormat) {
    static const auto f = Function<decltype(&PQexecParams)>("PQexecParams");
    return f(conn, command, nParams, paramTypes, paramValues, paramLengths, paramFormats, resultFormat);
}

ExecStatusType PQresultStatus(const PGresult* res) {
    static const auto f = Function<decltype(&PQresultStatus)>("PQresultStatus");
    return f(res);
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
    static const auto f = Function<decltype(&PQresultErrorField)>("PQresultErrorField");
    return f(res, fieldcode);
}

int PQntuples(const PGresult* res) {
    static const auto f = Function<decltype(&PQntuples)>("PQntuples");
    return f(res);
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    static const auto f = Function<decltype(&PQgetvalue)>("PQgetvalue");
    return f(res, tup_num, field_num);
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    static const auto f = Function<decltype(&PQgetlength)>("PQgetlength");
    return f(res, tup_num, field_num);
}

void PQclear(PGresult* res) {
    static const auto f = Function<decltype(&PQclear)>("PQclear");
    f(res);
}

int PQconsumeInput(PGconn* conn) {
    static const auto f = Function<decltype(&PQconsumeInput)>("PQconsumeInput");
    return f(conn);
}

PGnotify* PQnotifies(PGconn* conn) {
    static const auto f = Function<decltype(&PQnotifies)>("PQnotifies");
    return f(conn);
}

void PQfreemem(void* ptr) {
    static const auto f = Function<decltype(&PQfreemem)>("PQfreemem");
    f(ptr);
}

}  // extern "C"
