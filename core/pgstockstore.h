// The shared stock: the stock, its minimums (the minimum row) and its
// journal in a PostgreSQL database that every workstation of the workshop
// reaches, named by the key Server of the section Magazzino of Vorna.ini
// (a connection string: "host=officepc dbname=vorna user=banco").
//
// The database holds three tables, made on first use: vorna_schema (the
// version of the tables, checked at every connection), vorna_stock (one
// row: the stock in the stock file's format and a version that grows with
// every change) and vorna_journal (the journal's lines in order). A change
// is one transaction that first locks the stock's row (SELECT ... FOR
// UPDATE): a second seat waits for the first (at most kLockWait) and then
// works on what the first wrote, so no change is lost or doubled; a
// connection lost in the middle rolls the whole change back. Every change
// notifies the channel "vorna_stock", so that other seats read it again.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "filelock.h"
#include "stockstore.h"

namespace vorna {

// The version of the tables this program writes and reads.
inline constexpr int kStockSchemaVersion = 1;

class PgStockStore : public StockStore {
public:
    // Connects; throws IoError, in the operator's language, when the server
    // cannot be reached, refuses the user or holds tables of another
    // version. No message ever shows the connection string (it may hold a
    // password).
    explicit PgStockStore(const std::string& connection, std::chrono::milliseconds lockWait = kLockWait);
    ~PgStockStore() override;

    StockState Read() override;
    std::vector<StockMovement> Journal() override;
    uintmax_t JournalMark() override;
    std::vector<StockMovement> JournalSince(uintmax_t mark) override;
    std::vector<StockMovement> LastTaking(const std::vector<StockMovement>& pending) override;
    Changed Change(const Step& step) override;
    // Counts the notifications of changes (every seat's, this one's too)
    // that arrived; does not wait. A lost connection is made again, and
    // gives a sign never given before.
    std::string Signal() override;
    // In the table vorna_approval, one journal line per approval.
    std::optional<Approval> LastApproval(const std::string& layout) override;
    void RecordApproval(const Approval& approval) override;

private:
    // The session's settings: the lock's bound, the notifications.
    void Settle();
    struct Connection;
    std::unique_ptr<Connection> db_;
    std::chrono::milliseconds wait_;
    uint64_t notifications_ = 0;
    uint64_t reconnections_ = 0;
};

}  // namespace vorna
