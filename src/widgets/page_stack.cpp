/*
 * Builds the bar at the top of a page and the stack that pages are pushed onto and popped from.
 * TopBar lays out, left to right, a hidden back button, any leading widgets, a stretching column
 * holding an eliding title and an optional subtitle, and then appended actions. ElidingLabel ends
 * a too-long text in an ellipsis instead of clipping it. PageStack shows its newest page and
 * reports each change through topChanged. On pop it first asks a ClosablePage for consent, then
 * emits leaving, shows the page below, and removes the old page, deleting it later.
 */
#include "widgets/page_stack.h"

#include "widgets/buttons.h"
#include "widgets/color_scheme.h"
#include "widgets/elision.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

// A title that gives way when the bar is narrow: it ends in an ellipsis instead of being
// cut mid-letter.
class ElidingLabel final : public QLabel {
public:
    // A minimum width of zero lets the layout squeeze the label below its text width, and
    // paintEvent then elides what no longer fits.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }

protected:
    bool event(QEvent *event) override
    {
        // Only a label without a tooltip of its own hands the event to showWholeWhenElided, and a
        // true result ends handling there. setTitle gives the title its full text as a tooltip, so
        // this path serves the subtitle.
        if (toolTip().isEmpty() && showWholeWhenElided(*this, event, text(), font(), contentsRect().width()))
            return true;
        return QLabel::event(event);
    }

    // Replaces QLabel's painting: the text is drawn in the label's alignment and elided on the
    // right to the contents width.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(
            contentsRect(), int(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
    }
};

} // namespace

TopBar::TopBar(QWidget *parent) :
    QWidget(parent),
    m_layout(new QHBoxLayout(this)),
    m_back(buttons::icon(u"arrow_back"_s, u"Indietro"_s)),
    m_title(new ElidingLabel),
    m_subtitle(new ElidingLabel)
{
    setObjectName(u"top-bar"_s);
    m_layout->setContentsMargins(12, 8, 16, 8);
    m_layout->setSpacing(12);
    m_back->setObjectName(u"back-button"_s);
    m_back->setVisible(false);
    connect(m_back, &QToolButton::clicked, this, &TopBar::backRequested);
    m_layout->addWidget(m_back);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(20);
    m_title->setFont(titleFont);
    m_title->setObjectName(u"page-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QFont subtitleFont = m_subtitle->font();
    subtitleFont.setPixelSize(12);
    m_subtitle->setFont(subtitleFont);
    m_subtitle->setObjectName(u"page-subtitle"_s);
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_subtitle->setVisible(false);
    // The stretches above and below keep one line, or two, vertically centred in the 64-pixel bar.
    titles->addStretch();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    titles->addStretch();
    m_layout->addLayout(titles, 1);
    // Index where actions begin: 2 after construction, since the back button and the title column
    // come first.
    m_actionsAt = m_layout->count();
    setMinimumHeight(64);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void TopBar::setBackVisible(bool visible)
{
    m_back->setVisible(visible);
}

void TopBar::setLeading(QWidget *widget)
{
    // Index 1 sits between the back button and the titles. A later call lands before earlier
    // leading widgets.
    m_layout->insertWidget(1, widget);
    ++m_actionsAt;
}

void TopBar::setTitle(const QString &title)
{
    m_title->setText(title);
    m_title->setToolTip(title);
}

void TopBar::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // With no subtitle the label is hidden, so the title stands alone and centred.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString TopBar::title() const
{
    return m_title->text();
}

QString TopBar::subtitle() const
{
    return m_subtitle->text();
}

void TopBar::addAction(QWidget *widget)
{
    // Appended at the end of the layout, to the right of the stretching title column.
    m_layout->addWidget(widget);
}

void TopBar::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.fillRect(rect(), scheme.surface);
    // A one-pixel line along the bottom edge separates the bar from the page.
    painter.fillRect(QRect(0, height() - 1, width(), 1), scheme.outlineVariant);
}

ClosablePage::~ClosablePage() = default;

PageStack::PageStack(QWidget *parent) : QStackedWidget(parent)
{
    setObjectName(u"page-stack"_s);
}

void PageStack::push(QWidget *page)
{
    // The newest page always sits at index count() - 1, so top() and pop() work from the end.
    addWidget(page);
    setCurrentWidget(page);
    Q_EMIT topChanged(page);
}

bool PageStack::pop()
{
    // The first page is never popped.
    if (count() <= 1)
        return false;
    QWidget *page = widget(count() - 1);
    // A page that is not a ClosablePage goes without being asked.
    if (auto *closable = dynamic_cast<ClosablePage *>(page); closable && !closable->mayClose())
        return false;
    // Asking may have let another pop run meanwhile.
    if (indexOf(page) != count() - 1)
        return false;
    Q_EMIT leaving(page);
    // Showing the page below before taking this one out gives the keyboard back to the
    // control that had it there, instead of the first button in the window.
    setCurrentIndex(count() - 2);
    removeWidget(page);
    // Deferred deletion lets a pop started from a handler inside the page return before the page
    // is destroyed. With pages at indices 0 to 2, index 1 is shown, index 2 is removed, and
    // topChanged reports page 1.
    page->deleteLater();
    Q_EMIT topChanged(currentWidget());
    return true;
}

QWidget *PageStack::top() const
{
    // Null only for an empty stack.
    return count() > 0 ? widget(count() - 1) : nullptr;
}

} // namespace velmora
