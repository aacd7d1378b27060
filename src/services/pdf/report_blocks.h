#pragma once

#include "services/pdf/block.h"
#include "services/pdf/text_block.h"

#include <QList>
#include <QStringList>

#include <utility>

// The blocks that give the report its look. Values are shown as stored: never trimmed, never
// replaced; line breaks start new lines.
namespace velmora::pdf {

using LabelledValue = std::pair<QString, QString>;

// Room an empty value keeps for handwriting, so that an empty sheet printed on paper can be filled
// in by hand. A filled value takes the room it needs, as it did before.
// Blank under the label of an empty cell of a two-column table.
inline constexpr double cellWritingRoom = 16;
// Blank under the label of an empty signature or date cell: room to sign.
inline constexpr double signatureWritingRoom = 36;
// Least height of a row with an empty cell in the tables a coach fills in by hand.
inline constexpr double writingRowHeight = 24;
// Lines of the value's own size that an empty text box keeps.
inline constexpr int textBoxWritingLines = 4;

// "SCHEDA ATLETA" and its subtitle, `note` if any at the subtitle's right, then 14 pt of room.
VELMORA_EXPORT BlockPtr pageTitle(const TextTheme &theme, const QString &note = {});
// The title in white on a navy bar, as wide as its text unless a group stretches it.
VELMORA_EXPORT BlockPtr sectionBar(const TextTheme &theme, const QString &title);
// A navy heading underlined in amber.
VELMORA_EXPORT BlockPtr subTitle(const TextTheme &theme, const QString &heading);
// A full-width bordered box: the label, then the value (or, when empty, room for a few lines).
VELMORA_EXPORT BlockPtr textBox(const TextTheme &theme, const QString &label, const QString &value);
// One cell of a two-column table; an empty value leaves `writingRoom` points blank under the label.
VELMORA_EXPORT BlockPtr pairCell(
    const TextTheme &theme, const QString &label, const QString &value, double writingRoom = cellWritingRoom);
// The pairs two by two in a bordered table; an odd last row keeps an empty framed cell.
VELMORA_EXPORT BlockPtr twoColumns(
    const TextTheme &theme, const QList<LabelledValue> &pairs, double writingRoom = cellWritingRoom);
// A bordered table under a navy header row that is repeated where the table continues. A row with
// an empty cell is at least `writingRow` points tall (0: empty cells take no room). The `closing`
// rows follow in bold (a total, an average).
VELMORA_EXPORT BlockPtr genericTable(const TextTheme &theme, const QStringList &titles, const QList<QStringList> &rows,
    double writingRow = 0, const QList<QStringList> &closing = {});
// The scale and priority legend of the assessment tables.
VELMORA_EXPORT BlockPtr assessmentScaleLegend(const TextTheme &theme);

} // namespace velmora::pdf
