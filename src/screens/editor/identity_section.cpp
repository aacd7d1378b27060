/*
 * Builds section 1 of the sheet editor: a header bar, the identity fields beside or above the
 * photo tile, the sports profile and equipment grids, and the preliminary notes. IdentityLayout
 * measures and places its items in one routine, arrange, which heightForWidth calls without
 * touching geometry and setGeometry calls with it, so the height reported for a width always
 * matches what is then placed. Fields must be added first and the tile last, because arrange
 * treats the last item as the tile. The tile's message signal is forwarded unchanged as the
 * section's own.
 */
#include "screens/editor/identity_section.h"

#include "data/assessment_definitions.h"
#include "screens/editor/field_controls.h"
#include "screens/editor/photo_tile.h"
#include "widgets/headings.h"
#include "widgets/text_fields.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// Section width from which fields go two a line with the tile at their right; any narrower width
// gives one field a line and the tile below.
constexpr int wideFrom = 800;
constexpr int fieldSpacing = 10;
constexpr int photoGap = 12;

// The identity fields two a line with the photo tile at their right, top-aligned, from a
// width of 800; below that one field a line and the tile under them.
class IdentityLayout final : public QLayout {
public:
    // The layout owns its items: the destructor deletes every one still held.
    explicit IdentityLayout(QWidget *parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
    ~IdentityLayout() override { qDeleteAll(m_items); }

    // The tile goes last.
    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        // An index outside the list gives nullptr and leaves the list unchanged.
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    // The height depends on the width because the width decides whether fields go one or two a
    // line, so the parent must ask heightForWidth.
    bool hasHeightForWidth() const override { return true; }
    // Measures only: arrange runs with apply false on a zero-height rect and returns the total
    // height.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    // The hint is taken at the threshold width, so it describes the two-a-line arrangement.
    QSize sizeHint() const override { return QSize(wideFrom, heightForWidth(wideFrom)); }
    // No narrower than the tile, which keeps its own size in the narrow arrangement; no minimum
    // height, since heightForWidth supplies it.
    QSize minimumSize() const override { return QSize(PhotoTile::side, 0); }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        // The base call stores the rect for geometry(); arrange then places the items within it.
        arrange(rect, true);
    }

private:
    int arrange(const QRect &rect, bool apply) const
    {
        // Also keeps m_items.last() below from running on an empty list.
        if (m_items.isEmpty())
            return 0;
        const int width = rect.width();
        const bool wide = width >= wideFrom;
        // Every item but the last is a field; with the tile alone this is 0, the loop is skipped
        // and the tile goes to the top.
        const qsizetype fields = m_items.size() - 1;
        // Two fields share the width left of the tile and its gap. At width 1000: (1000 − 218 −
        // 12) / 2 − 8 = 377; the second field starts at 387 and ends at 764, and the tile starts
        // at 782.
        const int fieldWidth = wide ? (width - PhotoTile::side - photoGap) / 2 - 8 : width;
        const int perLine = wide ? 2 : 1;
        int y = 0;
        for (qsizetype i = 0; i < fields; i += perLine) {
            int lineHeight = 0;
            // The std::min bound lets the last line hold a single field when their count is odd.
            for (qsizetype j = i; j < std::min(fields, i + perLine); ++j) {
                QLayoutItem *item = m_items[j];
                const int height = item->sizeHint().height();
                if (apply)
                    item->setGeometry(
                        QRect(rect.x() + int(j - i) * (fieldWidth + fieldSpacing), rect.y() + y, fieldWidth, height));
                lineHeight = std::max(lineHeight, height);
            }
            // A line is as tall as its tallest field; spacing goes only between lines, not after
            // the last.
            y += lineHeight + (i + perLine < fields ? fieldSpacing : 0);
        }
        QLayoutItem *tile = m_items.last();
        const QSize tileSize = tile->sizeHint();
        if (wide) {
            if (apply)
                tile->setGeometry(QRect(QPoint(rect.right() + 1 - tileSize.width(), rect.y()), tileSize));
            // The tile is top-aligned against the right edge (rect.right() + 1 is the first x past
            // it), and the block is as tall as the taller of the field column and the tile.
            return std::max(y, tileSize.height());
        }
        // Narrow: the tile goes at the left below the fields, after the photo gap, at its own size
        // hint.
        y += photoGap;
        if (apply)
            tile->setGeometry(QRect(QPoint(rect.x(), rect.y() + y), tileSize));
        return y + tileSize.height();
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

IdentitySection::IdentitySection(SheetSession &session, Platform &platform, QWidget *parent) :
    QWidget(parent), m_photo(new PhotoTile(session, platform))
{
    setObjectName(u"identity-section"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionHeader(sectionTitle(1), u"Dati di base e riferimenti"_s, SectionHeader::Size::Bar));
    layout->addSpacing(12);

    auto *identity = new QWidget;
    identity->setObjectName(u"identity-block"_s);
    // Expanding and height-for-width, so the vertical layout asks IdentityLayout for the height at
    // the width it actually gives.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    identity->setSizePolicy(policy);
    auto *identityLayout = new IdentityLayout(identity);
    // The fields fill lines in this list's order, left to right then down; the tile follows them,
    // as arrange requires.
    for (const FieldLabel &field : identityFields())
        identityLayout->addWidget(fields::line(session, field.key, field.label));
    identityLayout->addWidget(m_photo);
    connect(m_photo, &PhotoTile::message, this, &IdentitySection::message);
    layout->addWidget(identity);

    const QList<FieldLabel> &profile = sportsProfileFields();
    // Builds a line field for a sports-profile key, taking its label from the profile list by that
    // key.
    const auto profileField = [&](const QString &key) {
        return fields::line(session, key, labelOf(profile, key));
    };
    layout->addWidget(new SubHeading(u"Profilo sportivo"_s));
    QWidget *sports = fields::flowing(fields::twoColumnsFrom760);
    sports->setObjectName(u"sports-profile"_s);
    QLayout *grid = sports->layout();
    // The grid places its widgets in the order they are added, so this order is the order on
    // screen.
    grid->addWidget(profileField(keys::tecnico));
    grid->addWidget(profileField(keys::categoria));
    grid->addWidget(new CheckGroupField(session, checkGroup(CheckGroupId::Division)));
    grid->addWidget(new CheckGroupField(session, checkGroup(CheckGroupId::DominantSide)));
    grid->addWidget(profileField(keys::annoInizio));
    grid->addWidget(new CheckGroupField(session, checkGroup(CheckGroupId::Level)));
    grid->addWidget(new CheckGroupField(session, checkGroup(CheckGroupId::Speciality)));
    auto *training = new QWidget;
    auto *trainingLayout = new QHBoxLayout(training);
    trainingLayout->setContentsMargins(0, 0, 0, 0);
    trainingLayout->setSpacing(8);
    // Equal stretch splits the one grid cell evenly between sessions and hours per week.
    trainingLayout->addWidget(profileField(keys::sessioniSett), 1);
    trainingLayout->addWidget(profileField(keys::oreSett), 1);
    grid->addWidget(training);
    grid->addWidget(profileField(keys::volume));
    grid->addWidget(profileField(keys::obiettivoStagione));
    layout->addWidget(sports);

    layout->addWidget(new SubHeading(u"Configurazione attrezzatura di riferimento"_s));
    QWidget *equipment = fields::flowing(fields::twoColumnsFrom760);
    equipment->setObjectName(u"equipment"_s);
    for (const FieldLabel &item : equipmentItems())
        equipment->layout()->addWidget(fields::line(session, item.key, item.label));
    layout->addWidget(equipment);
    layout->addSpacing(10);
    layout->addWidget(fields::area(session, keys::notePreliminari,
        u"Note preliminari / limitazioni / elementi da tenere sotto osservazione"_s, 4));
}

} // namespace velmora
