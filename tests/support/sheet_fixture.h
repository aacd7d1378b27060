#pragma once

#include "models/athlete_sheet.h"

#include <functional>

namespace velmora::testing {

// A sheet with every editor field, every check and all 40 items filled with distinct
// text (accents, typographic quotes, line breaks), an unknown field and an unknown item.
// `photoSize` bytes of photo, none when 0.
AthleteSheet fullSheet(int seed, qsizetype photoSize = 0);

// A sheet as the home screen creates it: only the sheet date set.
AthleteSheet emptySheet(const QString &id = QStringLiteral("1700000000000000"));

// Changes what `sheet` holds as a fixture needs it, its times untouched (the editor's setters
// stamp them): `change` edits the sheet's parts in place.
void edit(AthleteSheet &sheet, const std::function<void(AthleteSheet::Init &)> &change);
// The most common edit: one field.
void putField(AthleteSheet &sheet, const QString &key, const QString &value);

} // namespace velmora::testing
