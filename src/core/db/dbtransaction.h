#pragma once

#include <memory>
#include <mutex>

class DbConnection;
struct DbSession;

// One transaction on the shared connection, owning the connection from its begin to its commit or
// rollback: statements of other threads wait until it ends, so its rollback undoes its own writes only.
// Rolled back on destruction unless committed. Begin and commit throw DbException; keep the
// transaction short and never wait for another thread while it is open.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection& connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    void commit();

private:
    std::shared_ptr<DbSession> m_session;
    std::unique_lock<std::recursive_mutex> m_owner;
    bool m_open = false;
};
