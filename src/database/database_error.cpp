/*
 * Turns a failure caught around database work into a DatabaseError whose message says what was
 * being done, then a colon, then an Italian cause. rethrowWithContext rethrows the exception in
 * flight and sorts it by kind. Errors of the project's own Error type pass unchanged. SQLite
 * exceptions get their cause from the result code. Constraint failures get a cause that also names
 * the columns from SQLite's message. The busy flag marks failures caused by another holder of the
 * database.
 */
#include "database/database_error.h"

#include "platform/file_access.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <cerrno>
#include <new>

namespace velmora {

using namespace Qt::StringLiterals;

QString sqliteFailureCause(int resultCode)
{
    // Extended codes keep the primary code in the low byte, so masking lets one case cover the
    // whole family: SQLITE_CONSTRAINT_NOTNULL (1299) & 0xff gives 19, SQLITE_CONSTRAINT.
    switch (resultCode & 0xff) {
    case SQLITE_FULL:
        return fileErrorCause(ENOSPC);
    case SQLITE_READONLY:
        return u"il database è di sola lettura"_s;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return u"il database è bloccato da un altro programma"_s;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return u"il file non è un database o è danneggiato"_s;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return fileErrorCause(EACCES);
    case SQLITE_CANTOPEN:
        return u"impossibile aprire il file del database o i suoi file di lavoro"_s;
    case SQLITE_IOERR:
        return u"errore di lettura o scrittura sul disco"_s;
    case SQLITE_NOMEM:
        return fileErrorCause(ENOMEM);
    case SQLITE_CONSTRAINT:
        return u"i dati violano un vincolo del database"_s;
    case SQLITE_TOOBIG:
        return u"un valore è troppo grande"_s;
    case SQLITE_MISMATCH:
        return u"un valore è di un tipo non ammesso"_s;
    case SQLITE_ERROR:
        // What reaches here is a table or column that is missing: a database of another kind.
        return u"il database non ha la struttura prevista"_s;
    default:
        // The code is shown unmasked, so an extended code keeps its detail in the text.
        return u"errore del database (codice %1)"_s.arg(resultCode);
    }
}

namespace {

// SQLite names the columns of a failed constraint after the colon: "NOT NULL constraint
// failed: athlete_fields.value".
QString constraintCause(int resultCode, const char *message)
{
    QString text = QString::fromUtf8(message);
    // A trigger's RAISE says its own words, those of whoever wrote the schema.
    if (resultCode == SQLITE_CONSTRAINT_TRIGGER)
        return text;
    // For "NOT NULL constraint failed: athlete_fields.value" the text after ": " is
    // "athlete_fields.value", giving "manca un valore obbligatorio (athlete_fields.value)".
    const qsizetype colon = text.indexOf(u": "_s);
    const QString columns = colon < 0 ? QString() : text.mid(colon + 2);
    // With no colon, or nothing after it, there are no column names, so only the generic
    // constraint cause is given.
    if (columns.isEmpty())
        return sqliteFailureCause(resultCode);
    switch (resultCode) {
    case SQLITE_CONSTRAINT_NOTNULL:
        return u"manca un valore obbligatorio (%1)"_s.arg(columns);
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return u"valore già presente (%1)"_s.arg(columns);
    case SQLITE_CONSTRAINT_CHECK:
        return u"valore non ammesso (%1)"_s.arg(columns);
    default:
        // Other kinds, such as a foreign key, get the generic constraint cause followed by the
        // columns in brackets.
        return u"%1 (%2)"_s.arg(sqliteFailureCause(resultCode), columns);
    }
}

} // namespace

DatabaseError::DatabaseError(const QString &message, QString withoutPaths) :
    Error(message), m_withoutPaths(std::move(withoutPaths))
{
}

void rethrowWithContext(const QString &what, const QString &whatWithoutPaths)
{
    const auto failure = [&](const QString &cause) {
        return DatabaseError(
            what + u": "_s + cause, whatWithoutPaths.isEmpty() ? QString() : whatWithoutPaths + u": "_s + cause);
    };
    try {
        // Must run inside a catch handler: the bare throw rethrows the exception being handled,
        // and with none active it calls std::terminate.
        throw;
    } catch (const Error &) {
        throw;
    } catch (const SQLite::Exception &e) {
        // The extended code is preferred for its detail. A value of 0 or below means none was
        // recorded, so the primary code is used.
        const int code = e.getExtendedErrorCode() > 0 ? e.getExtendedErrorCode() : e.getErrorCode();
        const QString cause
            = (code & 0xff) == SQLITE_CONSTRAINT ? constraintCause(code, e.what()) : sqliteFailureCause(code);
        DatabaseError error = failure(cause);
        // Both codes mean another connection holds the database, which callers can tell apart
        // through isBusy().
        error.setBusy((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED);
        throw error;
    } catch (const std::bad_alloc &) {
        // Caught before std::exception because bad_alloc derives from it. Otherwise it would be
        // reported as an unexpected error instead of lack of memory.
        throw failure(sqliteFailureCause(SQLITE_NOMEM));
    } catch (const std::exception &) {
        throw failure(u"errore imprevisto"_s);
    }
}

} // namespace velmora
