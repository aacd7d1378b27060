#include "screens/editor/header_band.h"

#include "data/assessment_definitions.h"
#include "images/image_reader.h"
#include "screens/editor/date_field.h"
#include "screens/editor/field_controls.h"
#include "widgets/choice_field.h"
#include "widgets/color_scheme.h"
#include "widgets/text_fields.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int logoSide = 58;
constexpr int groupWidth = 390;
// From this band width the comparison stands beside the date and the season.
constexpr int compareBesideFrom = 720;

} // namespace

HeaderBand::HeaderBand(
    SheetSession &session, const std::optional<QByteArray> &logo, const Clock &clock, QWidget *parent) :
    QWidget(parent),
    m_date(new DateField(session, keys::dataScheda, clock)),
    m_season(fields::line(session, keys::stagione, u"Stagione"_s)),
    m_compare(new ChoiceField(u"Confronta con"_s)),
    m_group(new QWidget)
{
    setObjectName(u"header-band"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, 8, sideMargin, 8);
    layout->setSpacing(12);

    auto *logoBox = new QLabel;
    logoBox->setObjectName(u"header-logo"_s);
    logoBox->setFixedSize(logoSide, logoSide);
    logoBox->setAlignment(Qt::AlignCenter);
    if (logo) {
        const qreal ratio = devicePixelRatioF();
        const QImage image = images::read(*logo, int(logoSide * ratio));
        if (!image.isNull()) {
            QPixmap pixmap = QPixmap::fromImage(
                image.scaled(QSize(logoSide, logoSide) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            logoBox->setPixmap(pixmap);
            logoBox->setAccessibleName(u"Logo dell’organizzazione"_s);
        }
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

void HeaderBand::showComparisonField(bool shown)
{
    m_compare->setVisible(shown);
    arrangeFields();
}

void HeaderBand::arrangeFields()
{
    auto *grid = static_cast<QGridLayout *>(m_group->layout());
    const bool beside = width() >= compareBesideFrom;
    grid->removeWidget(m_compare);
    if (beside) {
        grid->addWidget(m_compare, 0, 2);
        grid->setColumnStretch(2, m_compare->isVisibleTo(this) ? 1 : 0);
    } else {
        grid->addWidget(m_compare, 1, 0, 1, 2);
        grid->setColumnStretch(2, 0);
    }
    m_compareBeside = beside;
    const bool three = beside && m_compare->isVisibleTo(this);
    m_group->setMaximumWidth(three ? groupWidth * 3 / 2 : groupWidth);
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
    if ((width() >= compareBesideFrom) != m_compareBeside)
        arrangeFields();
    placeContent();
    QWidget::resizeEvent(event);
}

void HeaderBand::placeContent()
{
    // Centred and at most as wide as the sections below, as they are.
    const int side = std::max(sideMargin, (width() - m_inset - maxContentWidth) / 2);
    layout()->setContentsMargins(side, 8, side + m_inset, 8);
}

void HeaderBand::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    painter.fillRect(QRect(0, height() - 1, width(), 1), scheme.outlineVariant);
}

} // namespace velmora
