/*
 * Keeps the shared stock in PostgreSQL through libpq: one row holds the whole stock with a version
 * counter, and append-only tables hold journal lines and approvals. The constructor connects,
 * applies the session settings in Settle, and creates or checks the tables. Every query then goes
 * through Connection::Run with binary parameters and results, which is why integers come back as
 * bytes folded by BigEndian. Change runs a caller's step while holding the stock row locked, and
 * writes content, journal and notification together; Signal turns notifications and reconnections
 * into a comparable token.
 */
#include "pgstockstore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "files.h"
#include "messages.h"
#include "text.h"

namespace vorna {

namespace {

// The server's words for a failure, without anything of the connection
// string: libpq's messages name the host, the user and the database, never
// the password.
Utf8Text ServerReason(PGconn* conn) {
    // With no connection the reason is empty. The trailing newline and blanks libpq ends its
    // messages with are trimmed so the text fits inside the operator message.
    std::string reason = conn ? PQerrorMessage(conn) : "";
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
    return Utf8Text(std::move(reason));
}

[[noreturn]] void Fail(PGconn* conn, const char* key, const char* english) {
    throw IoError(OperatorText(key, english, {ServerReason(conn)}));
}

struct Result {
    PGresult* r = nullptr;
    explicit Result(PGresult* result) : r(result) {}
    ~Result() { PQclear(r); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    bool Ok() const {
        const ExecStatusType s = PQresultStatus(r);
        return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
    }
    int Rows() const { return PQntuples(r); }
    // The length comes from PQgetlength rather than a terminator, since binary values such as
    // bytea content or integers can hold zero bytes.
    std::string Bytes(int row, int column) const {
        return std::string(PQgetvalue(r, row, column), static_cast<size_t>(PQgetlength(r, row, column)));
    }
};

}  // namespace

struct PgStockStore::Connection {
    PGconn* conn = nullptr;
    ~Connection() {
        if (conn) PQfinish(conn);
    }
    // A command with binary parameters and binary results; throws IoError.
    std::unique_ptr<Result> Run(const char* sql, std::initializer_list<std::string_view> params = {}) {
        return Run(sql, std::vector<std::string_view>(params));
    }
    // Every parameter goes as binary (format 1) with its explicit length, with types left for the
    // server to infer; results are asked for in binary too. The views in params must stay alive
    // until PQexecParams returns.
    std::unique_ptr<Result> Run(const char* sql, const std::vector<std::string_view>& params) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (std::string_view p : params) {
            values.push_back(p.data());
            lengths.push_back(static_cast<int>(p.size()));
            formats.push_back(1);
        }
        auto result = std::make_unique<Result>(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr,
                                                            values.data(), lengths.data(), formats.data(), 1));
        // 55P03 is what the lock_timeout set in Settle raises when another session holds the stock
        // row too long. It gets its own message because a retry can succeed.
        if (!result->Ok()) {
            const char* state = PQresultErrorField(result->r, PG_DIAG_SQLSTATE);
            if (state && std::string_view(state) == "55P03")  // lock_not_available
                throw IoError(OperatorText("ServerOccupato",
                                           "The stock is held by another workstation: nothing was changed; try again"));
            Fail(conn, "ServerErrore", "The stock's server refused the change: %1");
        }
        return result;
    }
    void Plain(const char* sql) { Run(sql); }
};

namespace {

// Journal lines written by one command at most (a command takes at most
// 65,535 parameters).
constexpr size_t kJournalLinesPerCommand = 1000;

// Binary integers arrive in network order: the eight bytes 00 00 00 00 00 00 01 2C fold to 300.
uint64_t BigEndian(const std::string& bytes) {
    uint64_t v = 0;
    for (unsigned char c : bytes) v = (v << 8) | c;
    return v;
}

}  // namespace

PgStockStore::PgStockStore(const std::string& connection, std::chrono::milliseconds lockWait)
    : db_(std::make_unique<Connection>()), wait_(lockWait) {
    // Without a timeout of its own an unreachable host would hold the
    // operator for minutes.
    std::string info = connection;
    if (info.find("connect_timeout") == std::string::npos) info += " connect_timeout=5";
    db_->conn = PQconnectdb(info.c_str());
    if (!db_->conn || PQstatus(db_->conn) != CONNECTION_OK)
        Fail(db_->conn, "ServerKO", "Cannot reach the stock's server: %1");
    // Settle runs first, so notices from the CREATE IF NOT EXISTS statements are already silenced.
    Settle();
    // The tables, made once by whoever comes first.
    db_->Plain("BEGIN");
    try {
        // A transaction-level advisory lock serialises this setup between workstations starting
        // together; the COMMIT or ROLLBACK below releases it.
        db_->Plain("SELECT pg_advisory_xact_lock(7735001)");
        db_->Plain("CREATE TABLE IF NOT EXISTS vorna_schema (version integer NOT NULL)");
        db_->Plain(
            "CREATE TABLE IF NOT EXISTS vorna_stock (id integer PRIMARY KEY CHECK (id = 1), present boolean NOT NULL, "
            "content bytea NOT NULL, version bigint NOT NULL)");
        db_->Plain("CREATE TABLE IF NOT EXISTS vorna_journal (n bigserial PRIMARY KEY, line bytea NOT NULL)");
        db_->Plain(
            "CREATE TABLE IF NOT EXISTS vorna_approval (n bigserial PRIMARY KEY, layout bytea NOT NULL, line bytea NOT "
            "NULL)");
        // The version is cast to text and then to bytea, so the binary result is its ASCII digits,
        // compared as a string with kStockSchemaVersion.
        const auto version = db_->Run("SELECT version::text::bytea FROM vorna_schema");
        if (version->Rows() == 0) {
            const std::string v = std::to_string(kStockSchemaVersion);
            // The digits are sent as raw bytes; convert_from makes them text for the integer cast.
            db_->Run("INSERT INTO vorna_schema VALUES (convert_from($1, 'SQL_ASCII')::integer)", {v});
            // The single stock row (id 1, enforced by the CHECK) starts absent, with empty content
            // and version 0; ON CONFLICT keeps an existing row.
            db_->Plain("INSERT INTO vorna_stock VALUES (1, false, ''::bytea, 0) ON CONFLICT DO NOTHING");
            // The stock is written whole at every change: kept as it is, not
            // compressed anew each time.
            db_->Plain("ALTER TABLE vorna_stock ALTER COLUMN content SET STORAGE EXTERNAL");
        } else if (version->Bytes(0, 0) != std::to_string(kStockSchemaVersion)) {
            throw IoError(OperatorText("ServerVersione",
                                       "The stock's tables on the server are of version %1; this program knows %2",
                                       {Utf8Text(version->Bytes(0, 0)), Utf8Text::Number(kStockSchemaVersion)}));
        }
        db_->Plain("COMMIT");
    } catch (...) {
        // Because the constructor rethrows, db_ is destroyed and its connection is finished.
        PQclear(PQexec(db_->conn, "ROLLBACK"));
        throw;
    }
}

void PgStockStore::Settle() {
    // The server's notices ("relation already exists, skipping") are no news
    // for the operator.
    PQsetNoticeProcessor(db_->conn, [](void*, const char*) {}, nullptr);
    // Settle runs again after every PQreset, because a new session keeps none of these settings
    // and no LISTEN.
    PQsetClientEncoding(db_->conn, "SQL_ASCII");
    const std::string timeout = "SET lock_timeout = " + std::to_string(wait_.count());
    db_->Plain(timeout.c_str());
    // Subscribes to the channel Change notifies on, so Signal can see other workstations' writes.
    db_->Plain("LISTEN vorna_stock");
}

// Defaulted here, where Connection is complete, so the unique_ptr can delete it.
PgStockStore::~PgStockStore() = default;

namespace {

StockState StateOf(const Result& r) {
    StockState s;
    // A binary boolean is one byte, 1 for true. No row, or a false flag, gives a default
    // StockState with exists false.
    if (r.Rows() == 0 || r.Bytes(0, 0) != std::string(1, '\1')) return s;
    s.exists = true;
    s.content = r.Bytes(0, 1);
    // The stamp is the version in decimal: eight bytes ending in 07 give '7'.
    s.stamp = std::to_string(BigEndian(r.Bytes(0, 2)));
    return s;
}

std::vector<StockMovement> Movements(const Result& r) {
    std::vector<StockMovement> movements;
    StockMovement m;
    for (int i = 0; i < r.Rows(); ++i)
        if (ParseJournalLine(r.Bytes(i, 0), m)) movements.push_back(m);
    return movements;
}

}  // namespace

StockState PgStockStore::Read() {
    return StateOf(*db_->Run("SELECT present, content, version FROM vorna_stock WHERE id = 1"));
}

std::vector<StockMovement> PgStockStore::Journal() {
    return Movements(*db_->Run("SELECT line FROM vorna_journal ORDER BY n"));
}

uintmax_t PgStockStore::JournalMark() {
    // coalesce makes an empty journal give 0, so JournalSince(0) then returns every line.
    return BigEndian(db_->Run("SELECT coalesce(max(n), 0) FROM vorna_journal")->Bytes(0, 0));
}

std::vector<StockMovement> PgStockStore::JournalSince(uintmax_t mark) {
    const std::string from = std::to_string(mark);
    return Movements(
        *db_->Run("SELECT line FROM vorna_journal WHERE n > convert_from($1, 'SQL_ASCII')::bigint ORDER BY n", {from}));
}

std::vector<StockMovement> PgStockStore::LastTaking(const std::vector<StockMovement>& pending) {
    // Pages of the journal's lines, newest first, each before the last one read.
    std::string before = std::to_string(JournalMark() + 1);
    return LastTakingFromEnd(
        [&](std::vector<StockMovement>& older) {
            const auto r = db_->Run(
                "SELECT line, n FROM vorna_journal WHERE n < convert_from($1, 'SQL_ASCII')::bigint ORDER BY n DESC "
                "LIMIT 500",
                {before});
            if (r->Rows() == 0) return false;
            StockMovement m;
            for (int i = 0; i < r->Rows(); ++i)
                if (ParseJournalLine(r->Bytes(i, 0), m)) older.push_back(m);
            // Rows come in descending n, so the last row holds the oldest n read, which bounds the
            // next page.
            before = std::to_string(BigEndian(r->Bytes(r->Rows() - 1, 1)));
            return true;
        },
        pending);
}

StockStore::Changed PgStockStore::Change(const Step& step) {
    db_->Plain("BEGIN");
    try {
        const StockState now =
            StateOf(*db_->Run("SELECT present, content, version FROM vorna_stock WHERE id = 1 FOR UPDATE"));
        // The step gets the locked state and this store, so any journal reads it makes happen
        // inside the same transaction.
        StockWrite write = step(now, *this);
        Changed changed;
        // Without a write, the stamp stays the version just read.
        changed.stamp = now.stamp;
        if (write.write) {
            // The stock, the first journal lines and the notification go in
            // one command: one round trip for a taking of any usual size.
            std::string sql =
                "WITH stock AS (UPDATE vorna_stock SET present = true, content = $1, version = version + 1 WHERE id = 1 "
                "RETURNING version), notified AS (SELECT pg_notify('vorna_stock', ''))";
            std::vector<std::string> lines;
            lines.reserve(write.movements.size());
            for (const StockMovement& m : write.movements) lines.push_back(FormatJournalLine(m));
            const size_t first = std::min(lines.size(), kJournalLinesPerCommand);
            if (first > 0) {
                sql += ", journal AS (INSERT INTO vorna_journal (line) VALUES ";
                // Placeholders start at $2 because $1 is the content: three lines give
                // ($2),($3),($4).
                for (size_t i = 0; i < first; ++i) sql += (i ? ",($" : "($") + std::to_string(i + 2) + ")";
                sql += ")";
            }
            // The journal part is not referenced by this SELECT, but PostgreSQL runs
            // data-modifying WITH parts regardless. pg_notify reaches listeners only at COMMIT.
            sql += " SELECT version FROM stock, notified";
            std::vector<std::string_view> params{write.content};
            for (size_t i = 0; i < first; ++i) params.push_back(lines[i]);
            const auto version = db_->Run(sql.c_str(), params);
            changed.stamp = std::to_string(BigEndian(version->Bytes(0, 0)));
            // A change of very many lines (a reset of a large stock) goes on
            // in commands of as many lines, in their order.
            for (size_t from = first; from < lines.size(); from += kJournalLinesPerCommand) {
                // With 2500 lines, 1000 go with the update and the rest in commands of 1000 and
                // 500, each numbering its placeholders from $1.
                const size_t to = std::min(lines.size(), from + kJournalLinesPerCommand);
                std::string insert = "INSERT INTO vorna_journal (line) VALUES ";
                std::vector<std::string_view> more;
                for (size_t i = from; i < to; ++i) {
                    insert += (i > from ? ",($" : "($") + std::to_string(i - from + 1) + ")";
                    more.push_back(lines[i]);
                }
                db_->Run(insert.c_str(), more);
            }
        }
        db_->Plain("COMMIT");
        changed.content = std::move(write.content);
        return changed;
    } catch (...) {
        // The rollback comes first. A dropped connection is then reset and, if it comes back, gets
        // its settings again from Settle; the original exception is rethrown either way.
        PQclear(PQexec(db_->conn, "ROLLBACK"));
        // A connection lost in the middle: the server rolled the change back;
        // the next change connects again.
        if (PQstatus(db_->conn) != CONNECTION_OK) {
            PQreset(db_->conn);
            if (PQstatus(db_->conn) == CONNECTION_OK) Settle();
        }
        throw;
    }
}

std::optional<Approval> PgStockStore::LastApproval(const std::string& layout) {
    const auto r = db_->Run("SELECT line FROM vorna_approval WHERE layout = $1 ORDER BY n DESC LIMIT 1", {layout});
    Approval approval;
    // Only the newest row for the layout is looked at; if its line does not parse, the result is
    // nullopt, not an older approval.
    if (r->Rows() == 0 || !ParseApprovalLine(r->Bytes(0, 0), approval)) return std::nullopt;
    return approval;
}

void PgStockStore::RecordApproval(const Approval& approval) {
    db_->Run("INSERT INTO vorna_approval (layout, line) VALUES ($1, $2)", {approval.layout, FormatApprovalLine(approval)});
}

std::string PgStockStore::Signal() {
    // A failed read or a bad status is treated as a lost connection.
    if (!PQconsumeInput(db_->conn) || PQstatus(db_->conn) != CONNECTION_OK) {
        // Changes made while the connection was lost were not notified.
        PQreset(db_->conn);
        if (PQstatus(db_->conn) != CONNECTION_OK) Fail(db_->conn, "ServerKO", "Cannot reach the stock's server: %1");
        Settle();
        // A reconnection changes the token too, since notifications sent while disconnected never
        // arrive.
        ++reconnections_;
    }
    while (PGnotify* n = PQnotifies(db_->conn)) {
        ++notifications_;
        PQfreemem(n);
    }
    // Callers compare tokens: '0:3' turning into '0:4' or '1:3' means the stock may have changed.
    return std::to_string(reconnections_) + ":" + std::to_string(notifications_);
}

}  // namespace vorna
