#pragma once

#include "backup/document_reader.h"
#include "services/backup/text_index.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <optional>
#include <string_view>

namespace velmora::backup {

// What a backup document holds, read once and checked whole before anything is written: each
// sheet with what names and dates it, the backup's technician, and where each sheet's rows are.
// Photos and notes are not kept: a second reading of the document stores them.
class BackupContents final {
public:
    struct Sheet {
        std::string_view id;
        std::string_view updatedAt;
        // As the row has them; nothing when missing or null.
        std::optional<std::string_view> authorFirstName;
        std::optional<std::string_view> authorLastName;
        // The first field row of each; empty when there is none.
        std::string_view surname;
        std::string_view name;
        std::string_view date;
        std::string_view athleteCode;
        std::string_view birthDate;
    };

    qsizetype sheetCount() const { return qsizetype(m_sheets.size()); }
    Sheet sheet(qsizetype index) const;

    // The technician's names among the backup's settings; empty when absent.
    const QString &technicianFirstName() const { return m_technicianFirst; }
    const QString &technicianLastName() const { return m_technicianLast; }

    // Why rows of the checks or the assessments cannot be stored ("Backup incompleto", "Dati
    // non validi"): a merge that inserts no sheet passes all the same.
    const std::optional<QString> &childTablesProblem() const { return m_childTablesProblem; }

    // The sheets of the document whose id is `id`, in document order: a list of indexes that
    // follows `nextWithSameId` from `firstWithId`. TextIndex::none ends it.
    std::uint32_t firstWithId(std::string_view id) const;
    std::uint32_t nextWithSameId(std::uint32_t sheet) const { return m_sheets[sheet].next; }

    // sheetsFingerprint() of the database the document was written from.
    QByteArray fingerprint() const;

    // Reads the text to its end and checks it as an import would: throws FormatError with the
    // first fault (the text, then missing tables, then the first row that cannot be stored).
    static BackupContents read(const DocumentReader::Source &source);

private:
    friend class ContentsScanner;
    struct Owner {
        // Index of the first sheet with this id.
        std::uint32_t first = TextIndex::none;
        std::uint32_t last = TextIndex::none;
        TextStore::Ref fields[5];
        unsigned found = 0;
    };
    struct Entry {
        std::uint32_t owner = 0;
        std::uint32_t next = TextIndex::none;
        TextStore::Ref updatedAt;
        TextStore::Ref authorFirst;
        TextStore::Ref authorLast;
        bool hasAuthorFirst = false;
        bool hasAuthorLast = false;
    };

    TextIndex m_ids;
    // In pieces, as TextIndex keeps its texts.
    std::deque<Owner> m_owners;
    std::deque<Entry> m_sheets;
    TextStore m_text;
    QString m_technicianFirst;
    QString m_technicianLast;
    std::optional<QString> m_childTablesProblem;
};

// A sheet as the coach names it in a message: "della scheda di Rossi Mario del 12/03/2025".
QString ofSheet(const BackupContents::Sheet &sheet);

} // namespace velmora::backup
