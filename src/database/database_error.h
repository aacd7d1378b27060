#pragma once

#include "models/error.h"

#include <exception>

namespace velmora {

// A failure of the database file or of a statement on it. Its message names the files and
// the sheets involved, as the command line shows it; the window says the same without them
// (withoutPaths), as a coach needs no path of the application's own files nor a sheet's id.
class VELMORA_EXPORT DatabaseError : public Error {
public:
    using Error::Error;
    DatabaseError(const QString &message, QString withoutPaths);

    // The message without file paths or sheet ids; the message itself when it names none.
    QString withoutPaths() const override { return m_withoutPaths.isEmpty() ? message() : m_withoutPaths; }
    // Another program holds the database.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy) { m_busy = busy; }

private:
    QString m_withoutPaths;
    bool m_busy = false;
};

// Runs `body`; an SQLite failure becomes a DatabaseError saying what was being done and,
// in Italian, why it failed. Errors of our own pass unchanged.
template<typename Body> decltype(auto) withDatabaseContext(const QString &what, Body &&body);

// `whatWithoutPaths`: `what` without the file it names (see DatabaseError::withoutPaths).
[[noreturn]] VELMORA_EXPORT void rethrowWithContext(const QString &what, const QString &whatWithoutPaths = {});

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
