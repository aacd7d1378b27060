#include "widgets/headings.h"

#include "widgets/color_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

SectionHeader::SectionHeader(const QString &title, const QString &subtitle, Size size, QWidget *parent) :
    QWidget(parent), m_title(new QLabel(title)), m_subtitle(new QLabel(subtitle))
{
    auto *layout = new QHBoxLayout(this);
    if (size == Size::Section)
        layout->setContentsMargins(16, 12, 16, 12);
    else
        layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    if (size == Size::Section)
        titleFont.setPixelSize(16);
    m_title->setFont(titleFont);
    m_title->setWordWrap(true);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(12);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_subtitle->setWordWrap(true);
    layout->addWidget(m_title, 1);
    layout->addWidget(m_subtitle, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    applyColors();
}

void SectionHeader::applyColors()
{
    for (QLabel *label : { m_title, m_subtitle }) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ColorScheme::current().onPrimaryContainer);
        label->setPalette(palette);
    }
}

void SectionHeader::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void SectionHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, ColorScheme::current().primaryContainer);
}

SubHeading::SubHeading(const QString &title, QWidget *parent) : QWidget(parent), m_title(title)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

QFont SubHeading::titleFont() const
{
    QFont font = this->font();
    font.setBold(true);
    return font;
}

QSize SubHeading::sizeHint() const
{
    return QSize(200, 18 + QFontMetrics(titleFont()).height() + 5 + 2 + 10);
}

void SubHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(ColorScheme::current().primary);
    const QRect text(0, 18, width(), metrics.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_title, Qt::ElideRight, width()));
    painter.fillRect(QRect(0, text.bottom() + 1 + 5, width(), 2), ColorScheme::amber());
}

} // namespace velmora
