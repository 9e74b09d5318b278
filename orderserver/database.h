#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;
struct pg_result;

namespace varo::orderserver {

// A failure of the storage layer; its text is what the caller reports.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Database;

// A statement of the calling thread's connection, prepared once and kept
// (see Database::statement), positioned before its first row. Values are read
// by type straight from the row, without a variant per cell: on SQLite from
// the engine's own statement, on PostgreSQL from the client library's result
// of a statement prepared on the server. When the handle goes, the statement
// is reset and ready for the next call.
class Statement {
public:
    Statement(Statement &&other) noexcept;
    Statement &operator=(Statement &&) = delete;
    ~Statement();

    bool next();  // throws DbError
    bool isNull(int column) const;
    QString text(int column) const;
    double real(int column) const;
    qint64 integer(int column) const;
    QVariant value(int column) const;
    // The value's UTF-8 bytes, valid until the next row; a null view for NULL.
    QByteArrayView utf8(int column) const;
    // How many rows the statement has when that is known before reading
    // them (PostgreSQL), -1 otherwise.
    int rowsKnown() const { return m_pg ? m_pgRows : -1; }

private:
    friend class Database;
    struct Cached;
    Statement() = default;
    const char *pgValue(int column) const;

    Cached *m_cached = nullptr;            // kept for the next call, or
    sqlite3_stmt *m_lite = nullptr;        // SQLite: the engine's statement
    bool m_ownLite = false;                // a one-off when the kept one is in use
    pg_result *m_pg = nullptr;             // PostgreSQL: the whole result
    int m_pgRow = -1;
    int m_pgRows = 0;
};

struct DbConfig {
    QString sqliteFile;   // used when postgresUrl is empty
    QString postgresUrl;  // postgresql://user:pass@host:port/dbname
};

// One database, many threads. QSqlDatabase connections belong to the thread
// that opened them, so every worker thread gets its own connection, opened on
// first use and kept for the life of the thread: a new PostgreSQL connection
// costs far more than a call.
class Database {
public:
    explicit Database(DbConfig config);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool isPostgres() const { return !m_config.postgresUrl.isEmpty(); }
    const DbConfig &config() const { return m_config; }

    // The calling thread's connection, opened when needed. Throws DbError.
    QSqlDatabase connection();

    // Runs `sql` with bound values through a statement prepared once on the
    // calling thread's connection: the frequent queries of a call pay neither
    // the parse nor (on PostgreSQL) the extra round trips of preparing again.
    // While one handle of a text is open, the same text gets a statement of
    // its own. Throws DbError.
    // `replan` (PostgreSQL): plan for these values, as a fresh statement
    // would; for texts whose values decide which index pays off.
    Statement statement(const QString &sql, const QVariantList &values = {}, bool replan = false);

    // Brings the schema to the newest version. Returns the version reached.
    int migrate();
    int schemaVersion();
    bool isEmpty();  // no stock and no users yet

private:
    struct PerThread;
    PerThread &perThread();

    DbConfig m_config;
    QString m_prefix;
    quint64 m_id;
    std::mutex m_mutex;
    std::vector<QString> m_names;
    std::map<quint64, std::unique_ptr<PerThread>> m_threads;  // by thread token
};

// Runs one statement with bound values; throws DbError with the driver's text.
QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant without rows.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {});

// Rolls back unless committed: an exception between begin and commit leaves
// the database as it was.
class Transaction {
public:
    // Full: on SQLite the commit returns only once it is on the disk, so a
    // power loss cannot undo it (PostgreSQL commits so by default).
    enum class Durability { Normal, Full };
    explicit Transaction(QSqlDatabase db, Durability durability = Durability::Normal);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    void restoreSync();

    bool m_sqlite = false;
    bool m_full = false;
    bool m_done = false;
};

}  // namespace varo::orderserver
