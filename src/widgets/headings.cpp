/*
 * Paints three header widgets, reading the current ColorScheme on each paint so that a scheme
 * change shows on the next repaint. SectionHeader computes its title, subtitle and note rectangles
 * in layoutFor(). heightForWidth and paintEvent both call layoutFor, so the height reported
 * matches what is drawn. SubHeading draws an elided title above an amber rule and shows the whole
 * title as a tooltip when it is cut. Divider fills its single pixel row.
 */
#include "widgets/headings.h"

#include "widgets/color_scheme.h"
#include "widgets/elision.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int titleGap = 12;

int wrappedHeight(const QFont &font, int width, const QString &text)
{
    // The very tall bound lets the wrapped text take all the height it needs, so only its measured
    // height matters. The width is kept at least 1.
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 1), 100000), Qt::TextWordWrap, text).height();
}

} // namespace

SectionHeader::SectionHeader(const QString &title, const QString &subtitle, Size size, QWidget *parent) :
    QWidget(parent),
    m_title(title),
    m_subtitle(subtitle),
    m_margins(size == Size::Section ? QMargins(16, 12, 16, 12) : QMargins(12, 12, 12, 12)),
    m_large(size == Size::Section)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

QFont SectionHeader::titleFont() const
{
    QFont font = this->font();
    font.setBold(true);
    if (m_large)
        font.setPixelSize(16);
    return font;
}

QFont SectionHeader::subtitleFont() const
{
    QFont font = this->font();
    font.setPixelSize(12);
    return font;
}

SectionHeader::Layout SectionHeader::layoutFor(int width) const
{
    const int available = std::max(1, width - m_margins.left() - m_margins.right());
    const int natural = QFontMetrics(subtitleFont()).horizontalAdvance(m_subtitle) + 1;
    // The subtitle takes its natural width, capped at 45% of the space. With 400 available and a
    // subtitle 250 wide, it gets 180, and the title gets 400 - 180 - 12 = 208.
    const int subtitleWidth = m_subtitle.isEmpty() ? 0 : std::min(natural, available * 45 / 100);
    const int titleWidth = std::max(1, available - subtitleWidth - (subtitleWidth > 0 ? titleGap : 0));
    const int titleHeight = wrappedHeight(titleFont(), titleWidth, m_title);
    // The note (an average and what it covers) wraps in a narrow header rather than lose its end.
    const int noteHeight = m_note.isEmpty() ? 0 : wrappedHeight(subtitleFont(), titleWidth, m_note) + 2;
    const int leftHeight = titleHeight + noteHeight;
    const int subtitleHeight = subtitleWidth > 0 ? wrappedHeight(subtitleFont(), subtitleWidth, m_subtitle) : 0;
    const int content = std::max(leftHeight, subtitleHeight);
    const int top = m_margins.top();
    // When the subtitle is taller, the title and note block is centred vertically against it, and
    // the subtitle likewise when it is shorter.
    const int titleTop = top + (content - leftHeight) / 2;
    return { QRect(m_margins.left(), titleTop, titleWidth, titleHeight),
        QRect(m_margins.left() + available - subtitleWidth, top + (content - subtitleHeight) / 2, subtitleWidth,
            subtitleHeight),
        QRect(m_margins.left(), titleTop + titleHeight + 2, titleWidth, noteHeight - 2) };
}

int SectionHeader::heightForWidth(int width) const
{
    const Layout layout = layoutFor(width);
    // QRect::bottom() is top + height - 1, hence the + 1 below. The note's bottom counts only when
    // a note is shown.
    const int left = m_note.isEmpty() ? layout.title.bottom() : layout.note.bottom();
    return std::max(left, layout.subtitle.bottom()) + 1 + m_margins.bottom();
}

void SectionHeader::setNote(const QString &note)
{
    if (note == m_note)
        return;
    m_note = note;
    // The note is spoken before the subtitle, so a screen reader hears it too.
    setAccessibleDescription(note.isEmpty() ? m_subtitle : note + u", "_s + m_subtitle);
    updateGeometry();
    update();
}

void SectionHeader::changeEvent(QEvent *event)
{
    // Both changes need a repaint. A font change also alters the wrapped heights, so the layout
    // must ask for a new height.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        update();
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void SectionHeader::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    // The rounded fill covers the whole widget, and the texts are drawn over it in the
    // on-primary-container colour.
    painter.fillPath(path, scheme.primaryContainer);
    const Layout layout = layoutFor(width());
    painter.setPen(scheme.onPrimaryContainer);
    painter.setFont(titleFont());
    painter.drawText(layout.title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_title);
    painter.setFont(subtitleFont());
    painter.drawText(layout.subtitle, Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, m_subtitle);
    if (!m_note.isEmpty())
        painter.drawText(layout.note, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_note);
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
    // The height is 18 above, one text line, 5 to the rule, the 2 px rule and 10 below. The width
    // of 200 is only a hint.
    return QSize(200, 18 + QFontMetrics(titleFont()).height() + 5 + 2 + 10);
}

bool SubHeading::event(QEvent *event)
{
    // The tooltip is consumed only when the bold title is wider than the widget. Otherwise the
    // event goes to the default handling.
    return showWholeWhenElided(*this, event, m_title, titleFont(), width()) || QWidget::event(event);
}

void SubHeading::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QFontMetrics metrics(titleFont());
    painter.setFont(titleFont());
    painter.setPen(ColorScheme::current().primary);
    const QRect text(0, 18, width(), metrics.height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_title, Qt::ElideRight, width()));
    // The rule starts 5 px below the last row of the text line: 18 + text height + 5 from the top.
    painter.fillRect(QRect(0, text.bottom() + 1 + 5, width(), 2), ColorScheme::amber());
}

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorScheme::current().outlineVariant);
}

} // namespace velmora
