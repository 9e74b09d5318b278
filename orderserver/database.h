#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <mutex>
#include <stdexcept>
#include <vector>

namespace varo::orderserver {

// A failure of the storage layer; its text is what the caller reports.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

    // Brings the schema to the newest version. Returns the version reached.
    int migrate();
    int schemaVersion();
    bool isEmpty();  // no stock and no users yet

private:
    DbConfig m_config;
    QString m_prefix;
    std::mutex m_mutex;
    std::vector<QString> m_names;
};

// Runs one statement with bound values; throws DbError with the driver's text.
QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {});
// The first column of the first row, or an invalid QVariant without rows.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &values = {});

// Rolls back unless committed: an exception between begin and commit leaves
// the database as it was.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    QSqlDatabase m_db;
    bool m_sqlite = false;
    bool m_done = false;
};

}  // namespace varo::orderserver
