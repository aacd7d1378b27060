#include "screens/editor/header_band.h"

#include "data/assessment_definitions.h"
#include "images/image_reader.h"
#include "screens/editor/date_field.h"
#include "screens/editor/field_controls.h"
#include "services/background_work.h"
#include "widgets/choice_field.h"
#include "widgets/color_scheme.h"
#include "widgets/text_fields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int logoSide = 58;
constexpr int groupWidth = 390;
// Below this band width the logo gives its room to the fields, which share the whole line.
constexpr int logoFrom = 720;
constexpr int narrowMargin = 12;

} // namespace

HeaderBand::HeaderBand(
    SheetSession &session, const std::optional<QByteArray> &logo, const Clock &clock, QWidget *parent) :
    QWidget(parent),
    m_date(new DateField(session, keys::dataScheda, clock)),
    m_season(fields::line(session, keys::stagione, u"Stagione"_s)),
    m_compare(new ChoiceField(u"Confronta con"_s)),
    m_group(new QWidget),
    m_work(new BackgroundWork(this, 1))
{
    setObjectName(u"header-band"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, 8, sideMargin, 8);
    layout->setSpacing(12);

    auto *logoBox = new QLabel;
    m_logo = logoBox;
    logoBox->setObjectName(u"header-logo"_s);
    logoBox->setFixedSize(logoSide, logoSide);
    logoBox->setAlignment(Qt::AlignCenter);
    if (logo) {
        // Decoded on a worker: the page opens at once, the logo follows.
        const qreal ratio = devicePixelRatioF();
        QPointer<QLabel> box(logoBox);
        m_work->run<QImage>(
            [bytes = *logo, side = QSize(logoSide, logoSide) * ratio] {
                const QImage image = images::read(bytes, std::max(side.width(), side.height()));
                return image.isNull() ? image : image.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            },
            [box, ratio](const QImage &image) {
                if (!box || image.isNull())
                    return;
                QPixmap pixmap = QPixmap::fromImage(image);
                pixmap.setDevicePixelRatio(ratio);
                box->setPixmap(pixmap);
                box->setAccessibleName(u"Logo dell’organizzazione"_s);
            },
            [](const QString &) {});
    }
    layout->addWidget(logoBox, 0, Qt::AlignVCenter);
    layout->addStretch(1);

    m_compare->setObjectName(u"compare-with"_s);
    m_compare->hide();
    auto *groupLayout = new QGridLayout(m_group);
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setHorizontalSpacing(10);
    groupLayout->setVerticalSpacing(8);
    groupLayout->addWidget(m_date, 0, 0);
    groupLayout->addWidget(m_season, 0, 1);
    groupLayout->setColumnStretch(0, 1);
    groupLayout->setColumnStretch(1, 1);
    m_group->setMinimumWidth(200);
    m_group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_group, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    arrangeFields();
}

HeaderBand::~HeaderBand()
{
    m_work->release();
}

void HeaderBand::showComparisonField(bool shown)
{
    m_compare->setVisible(shown);
    arrangeFields();
}

void HeaderBand::arrangeFields()
{
    // One line at every width, so that the band stays low over the section: the date, the
    // season and the comparison side by side; narrow, without the logo and across the band.
    auto *grid = static_cast<QGridLayout *>(m_group->layout());
    const bool narrow = width() < logoFrom;
    const bool comparing = m_compare->isVisibleTo(this);
    grid->removeWidget(m_compare);
    grid->addWidget(m_compare, 0, 2);
    // Narrow, the date and the season keep the room their values need, the comparison (whose
    // choice cut short reads whole in its tooltip) takes the rest.
    const int padding = 2 * OutlinedField::horizontalPadding + 4;
    const int dateRoom = m_date->fontMetrics().horizontalAdvance(u"00/00/0000"_s) + padding + 26;
    const int seasonRoom = m_season->fontMetrics().horizontalAdvance(u"S 0000/0000"_s) + padding;
    const bool fixed = narrow && comparing;
    m_date->setFixedWidth(fixed ? dateRoom : QWIDGETSIZE_MAX);
    m_season->setFixedWidth(fixed ? seasonRoom : QWIDGETSIZE_MAX);
    if (!fixed) {
        m_date->setMinimumWidth(0);
        m_season->setMinimumWidth(0);
    }
    grid->setColumnStretch(0, narrow && comparing ? 0 : 1);
    grid->setColumnStretch(1, narrow && comparing ? 0 : 1);
    grid->setColumnStretch(2, comparing ? 1 : 0);
    grid->setHorizontalSpacing(narrow ? 8 : 10);
    m_logo->setVisible(!narrow);
    // The stretch before the fields keeps them at the right; narrow, they take it.
    auto *band = static_cast<QHBoxLayout *>(layout());
    band->setStretch(1, narrow ? 0 : 1);
    band->setStretchFactor(m_group, narrow ? 1 : 0);
    m_narrow = narrow;
    m_group->setMaximumWidth(narrow ? QWIDGETSIZE_MAX : comparing ? groupWidth * 3 / 2 : groupWidth);
    placeContent();
}

void HeaderBand::setTrailingInset(int inset)
{
    if (inset == m_inset)
        return;
    m_inset = inset;
    placeContent();
}

void HeaderBand::resizeEvent(QResizeEvent *event)
{
    if ((width() < logoFrom) != m_narrow)
        arrangeFields();
    placeContent();
    QWidget::resizeEvent(event);
}

void HeaderBand::placeContent()
{
    // Centred and at most as wide as the sections below, as they are.
    const int side = m_narrow ? narrowMargin : std::max(sideMargin, (width() - m_inset - maxContentWidth) / 2);
    layout()->setContentsMargins(side, m_narrow ? 6 : 8, side + m_inset, m_narrow ? 6 : 8);
}

void HeaderBand::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), scheme.outlineVariant);
}

} // namespace velmora
