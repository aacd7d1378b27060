#pragma once

#include "velmora_export.h"

#include <QString>

#include <exception>
#include <stdexcept>

namespace velmora {

// Every failure the library reports: what() is the Italian message, UTF-8 encoded.
class VELMORA_EXPORT Error : public std::runtime_error {
public:
    explicit Error(const QString &message);
    QString message() const;
    // The message as the window shows it: without the paths of the application's own files or
    // the ids of sheets, which the command line names and a coach has no use for.
    virtual QString withoutPaths() const { return message(); }
};

// A file or document that is not what it claims to be (backup, image).
class VELMORA_EXPORT FormatError : public Error {
public:
    using Error::Error;
};

// The text of any exception, as the user will read it.
VELMORA_EXPORT QString errorMessage(const std::exception &error);
// The same as the window shows it (Error::withoutPaths).
VELMORA_EXPORT QString windowMessage(const std::exception &error);

// What the screens show when an operation fails: "Operazione non riuscita: " and the cause.
VELMORA_EXPORT QString operationFailed(const QString &cause);

// "What failed: why", saying the cause once: a cause that is a message of its own (it says what
// failed itself, and starts as a sentence does: "Impossibile leggere …") stands alone.
VELMORA_EXPORT QString describeFailure(const QString &what, const QString &cause);

} // namespace velmora
