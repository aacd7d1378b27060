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

// "SCHEDA ATLETA" and its subtitle, then 14 pt of room.
VELMORA_EXPORT BlockPtr pageTitle(const TextTheme &theme);
// The title in white on a navy bar, as wide as its text unless a group stretches it.
VELMORA_EXPORT BlockPtr sectionBar(const TextTheme &theme, const QString &title);
// A navy heading underlined in amber.
VELMORA_EXPORT BlockPtr subTitle(const TextTheme &theme, const QString &heading);
// A full-width bordered box: the label, then the value.
VELMORA_EXPORT BlockPtr textBox(const TextTheme &theme, const QString &label, const QString &value);
// One cell of a two-column table.
VELMORA_EXPORT BlockPtr pairCell(const TextTheme &theme, const QString &label, const QString &value);
// The pairs two by two in a bordered table; an odd last row keeps an empty framed cell.
VELMORA_EXPORT BlockPtr twoColumns(const TextTheme &theme, const QList<LabelledValue> &pairs);
// A bordered table under a navy header row that is repeated where the table continues.
VELMORA_EXPORT BlockPtr genericTable(const TextTheme &theme, const QStringList &titles, const QList<QStringList> &rows);
// The scale and priority legend of the assessment tables.
VELMORA_EXPORT BlockPtr assessmentScaleLegend(const TextTheme &theme);

} // namespace velmora::pdf
