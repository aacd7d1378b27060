/*
 * Builds section 5 of the editor: the priority cards, the SMART objective cards, the verification
 * cards, the final notes, the signatures and the scale legend. Row counts and cell prefixes come
 * from the priority, SMART and verification tables, so each card's fields are keyed in the session
 * by prefix, row and column. Each card receives an accessible name through fields::nameWithin,
 * numbered by its row.
 */
#include "screens/editor/plan_section.h"

#include "data/assessment_definitions.h"
#include "screens/editor/field_controls.h"
#include "widgets/card.h"
#include "widgets/color_scheme.h"
#include "widgets/headings.h"
#include "widgets/outlined_field.h"
#include "widgets/text_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// The rank of a priority: a filled circle of radius 15 with its number.
class RankBadge final : public QWidget {
public:
    explicit RankBadge(int rank) : m_rank(rank)
    {
        // A 30 × 30 box, so drawEllipse(rect()) paints the radius-15 circle.
        setFixedSize(30, 30);
        setAccessibleName(u"Priorità %1"_s.arg(rank));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorScheme &scheme = ColorScheme::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.primary);
        painter.drawEllipse(rect());
        QFont number = font();
        number.setBold(true);
        painter.setFont(number);
        painter.setPen(scheme.onPrimary);
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_rank));
    }

private:
    int m_rank;
};

// One card per rank: the badge in a column at the left, the rank's fields stacked at the right.
QWidget *priorityCard(SheetSession &session, int rank)
{
    const CellTable &table = priorityTable();
    // Labels by position: labels.value(i) gives an empty label for any suffix past the third.
    static const QStringList labels { u"Area"_s, u"Obiettivo osservabile"_s, u"Azione / esercizio"_s };
    auto *card = new Card(nullptr, 10);
    card->setObjectName(u"card-plan"_s + QString::number(rank));
    auto *line = new QHBoxLayout(card);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // Level with the middle of the first field's box.
    auto *badge = new RankBadge(rank);
    auto *badgeColumn = new QVBoxLayout;
    // The top margin brings the badge down past the field's label band; the stretch below keeps it
    // from being centred in the card's height.
    badgeColumn->setContentsMargins(0, OutlinedField::labelBand + 5, 0, 0);
    badgeColumn->addWidget(badge);
    badgeColumn->addStretch(1);
    line->addLayout(badgeColumn);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    for (int i = 0; i < table.suffixes.size(); ++i)
        stack->addWidget(fields::line(session, cellKey(table.prefix, rank, table.suffixes[i]), labels.value(i)));
    // Stretch 1 gives the fields all the width the badge leaves.
    line->addLayout(stack, 1);
    fields::nameWithin(*card, u"Priorità %1"_s.arg(rank));
    return card;
}

} // namespace

PlanSection::PlanSection(SheetSession &session, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"plan-section"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionHeader(
        sectionTitle(5), u"Obiettivi tecnici, mentali e verifica periodica"_s, SectionHeader::Size::Bar));

    layout->addWidget(new SubHeading(u"Sintesi delle priorità"_s));
    // Ranks count from 1; spacing goes only between cards, never before the first.
    for (int rank = 1; rank <= priorityTable().rows; ++rank) {
        if (rank > 1)
            layout->addSpacing(8);
        layout->addWidget(priorityCard(session, rank));
    }

    layout->addWidget(new SubHeading(u"Obiettivi SMART / periodo di lavoro"_s));
    for (int row = 1; row <= smartTable().rows; ++row) {
        if (row > 1)
            layout->addSpacing(8);
        // Each card receives the table's prefix, its row and the SMART columns, which together
        // make its keys.
        auto *card = new FiveFieldsCard(session, smartTable().prefix, row, smartColumns());
        fields::nameWithin(*card, u"Obiettivo %1"_s.arg(row));
        layout->addWidget(card);
    }

    layout->addWidget(new SubHeading(u"Registro verifiche"_s));
    for (int row = 1; row <= verificationTable().rows; ++row) {
        if (row > 1)
            layout->addSpacing(8);
        auto *card = new FiveFieldsCard(session, verificationTable().prefix, row, verificationColumns());
        fields::nameWithin(*card, u"Verifica %1"_s.arg(row));
        layout->addWidget(card);
    }

    layout->addSpacing(10);
    layout->addWidget(fields::area(session, keys::noteFinali, u"Note finali del tecnico / feedback atleta"_s, 5));

    layout->addSpacing(10);
    // The signature fields share a flowing grid of three columns from 700 wide.
    QWidget *signatures = fields::flowing(fields::threeColumnsFrom700);
    signatures->setObjectName(u"signatures"_s);
    signatures->layout()->addWidget(fields::line(session, keys::firmaData, u"Data"_s));
    signatures->layout()->addWidget(fields::line(session, keys::firmaTecnico, u"Firma tecnico"_s));
    signatures->layout()->addWidget(fields::line(session, keys::firmaAtleta, u"Firma atleta"_s));
    layout->addWidget(signatures);

    layout->addSpacing(12);
    auto *legend = new QLabel(u"Scala: 1 = critico / non stabile · 2 = debole · 3 = adeguato · 4 = solido · "
                              u"5 = consolidato.  Priorità: A = alta, M = media, B = bassa."_s);
    legend->setObjectName(u"legend"_s);
    QFont small = legend->font();
    small.setPixelSize(12);
    legend->setFont(small);
    legend->setWordWrap(true);
    // Plain text, so the legend is never read as rich text; the placeholder role gives it the
    // muted colour.
    legend->setTextFormat(Qt::PlainText);
    legend->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(legend);
}

} // namespace velmora
