#pragma once

#include "models/error.h"

#include <exception>

namespace velmora {

// A failure of the database file or of a statement on it.
class VELMORA_EXPORT DatabaseError : public Error {
public:
    using Error::Error;
};

// Runs `body`; an SQLite failure becomes a DatabaseError saying what was being done and,
// in Italian, why it failed. Errors of our own pass unchanged.
template<typename Body> decltype(auto) withDatabaseContext(const QString &what, Body &&body);

[[noreturn]] VELMORA_EXPORT void rethrowWithContext(const QString &what);

// Why an SQLite call failed, in Italian, from its result code (primary or extended):
// "il disco è pieno", "il file non è un database o è danneggiato".
VELMORA_EXPORT QString sqliteFailureCause(int resultCode);

template<typename Body> decltype(auto) withDatabaseContext(const QString &what, Body &&body)
{
    try {
        return body();
    } catch (const Error &) {
        throw;
    } catch (...) {
        rethrowWithContext(what);
    }
}

} // namespace velmora
