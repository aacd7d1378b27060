#pragma once

#include "models/flat_map.h"
#include "models/timestamp.h"
#include "velmora_export.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace velmora {

// What the home screen needs of a sheet to list, group, order and search it: the sheet
// row without its photo, and the few fields its cards, its search and the telling apart of
// namesakes read.
struct VELMORA_EXPORT SheetSummary {
    QString id;
    Timestamp createdAt;
    Timestamp updatedAt;
    QString authorFirstName;
    QString authorLastName;
    bool isImported = false;
    bool hasPhoto = false;
    // Only the keys of summaryFieldKeys().
    FlatMap<QString, QString> fields;

    // The field keys a summary carries.
    static const QStringList &summaryFieldKeys();

    // Field text, "" when missing. Only for the keys of summaryFieldKeys().
    QString field(const QString &key) const;

    QString displayName() const;
    QString athleteKey() const;
    QDateTime sheetDate() const;
    QString authorName() const;
    // See identity::sheetDescription.
    QString description() const;

    friend bool operator==(const SheetSummary &, const SheetSummary &) = default;
};

} // namespace velmora
