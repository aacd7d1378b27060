/*
 * Builds the extra blocks of the assessed sections from fields:: factories bound to the session,
 * each block a bare widget with a margin-free vertical layout. performance makes one card per row
 * of indicatorTable, titled from performanceIndicators, with one line field per table suffix keyed
 * through cellKey. mental lays out one text area per prompt of mentalProfilePrompts.
 */
#include "screens/editor/assessment_extras.h"

#include "data/assessment_definitions.h"
#include "screens/editor/field_controls.h"
#include "widgets/card.h"
#include "widgets/headings.h"
#include "widgets/text_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace velmora::extras {

using namespace Qt::StringLiterals;

namespace {

QVBoxLayout *column(QWidget *widget, int spacing)
{
    auto *layout = new QVBoxLayout(widget);
    // Zero margins keep each block's content flush with the section that holds it.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QLabel *semiBold(const QString &text)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

} // namespace

QWidget *fundamentals(SheetSession &session)
{
    auto *block = new QWidget;
    QVBoxLayout *layout = column(block, 10);
    layout->addWidget(fields::area(session, keys::sec2PuntiForza, u"Sintesi tecnica - punti di forza osservati"_s, 3));
    layout->addWidget(
        fields::area(session, keys::sec2Errori, u"Errori ricorrenti / cause probabili / verifica video"_s, 3));
    return block;
}

QWidget *performance(SheetSession &session)
{
    auto *block = new QWidget;
    QVBoxLayout *layout = column(block, 0);
    layout->addWidget(new SubHeading(u"Indicatori oggettivi / test di riferimento"_s));
    const CellTable &table = indicatorTable();
    // Labels go by suffix index; if the table has more than three suffixes, value() gives the
    // extra fields an empty label.
    static const QStringList labels { u"Valore iniziale"_s, u"Target"_s, u"Data verifica"_s };
    // Rows count from 1, as cellKey and the card names use them, while the indicator titles are
    // indexed from 0.
    for (int row = 1; row <= table.rows; ++row) {
        auto *card = new Card(nullptr, 10);
        card->setObjectName(u"indicator-"_s + QString::number(row));
        QVBoxLayout *cardLayout = column(card, 8);
        // A row with no matching indicator title gets an empty heading from value().
        cardLayout->addWidget(semiBold(performanceIndicators().value(row - 1)));
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        for (int i = 0; i < table.suffixes.size(); ++i)
            line->addWidget(fields::line(session, cellKey(table.prefix, row, table.suffixes[i]), labels.value(i)), 1);
        cardLayout->addLayout(line);
        fields::nameWithin(*card, performanceIndicators().value(row - 1));
        layout->addWidget(card);
        layout->addSpacing(8);
    }
    layout->addWidget(
        fields::area(session, keys::sec3Azioni, u"Azioni tecniche prioritarie (massimo 3) / esercizi proposti"_s, 4));
    return block;
}

QWidget *mental(SheetSession &session)
{
    auto *block = new QWidget;
    QVBoxLayout *layout = column(block, 0);
    layout->addWidget(new SubHeading(u"Profilo mentale in gara"_s));
    for (const FieldLabel &prompt : mentalProfilePrompts()) {
        // The reset and cue prompts get two lines and every other prompt gets three.
        const bool brief = prompt.key == u"mentalReset"_s || prompt.key == u"mentalCue"_s;
        layout->addWidget(fields::area(session, prompt.key, prompt.label, brief ? 2 : 3));
        layout->addSpacing(8);
    }
    return block;
}

} // namespace velmora::extras
