#include "widgets/transient_message.h"

#include "widgets/color_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

TransientMessage::TransientMessage(QWidget *parent) : QWidget(parent), m_label(new QLabel)
{
    setObjectName(QStringLiteral("transient-message"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    parent->installEventFilter(this);
    hide();
}

int TransientMessage::durationFor(const QString &text)
{
    return std::clamp(2500 + int(text.size()) * 40, 4000, 10000);
}

void TransientMessage::showMessage(const QString &text)
{
    m_label->setText(text);
    followTheme();
    setAccessibleName(text);
    place();
    show();
    raise();
    m_timer.start(durationFor(text));
}

QString TransientMessage::text() const
{
    return isVisible() ? m_label->text() : QString();
}

void TransientMessage::place()
{
    const QWidget *host = parentWidget();
    const int width = std::min(host->width() - 32, 640);
    m_label->setFixedWidth(width - 32);
    adjustSize();
    resize(width, sizeHint().height());
    move((host->width() - width) / 2, host->height() - height() - 20);
}

bool TransientMessage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void TransientMessage::followTheme()
{
    // A style sheet of its own: a palette would be handed back its old colours when the
    // theme's style sheet is applied again.
    const QString sheet = u"QLabel { color: %1; }"_s.arg(ColorScheme::current().notice().text.name());
    if (m_label->styleSheet() != sheet)
        m_label->setStyleSheet(sheet);
}

void TransientMessage::changeEvent(QEvent *event)
{
    // A theme change while a message shows recolours it at once.
    if (event->type() == QEvent::PaletteChange)
        followTheme();
    QWidget::changeEvent(event);
}

void TransientMessage::mousePressEvent(QMouseEvent *)
{
    hide();
}

void TransientMessage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const ColorScheme::Notice notice = ColorScheme::current().notice();
    painter.fillPath(path, notice.fill);
    painter.strokePath(path, QPen(notice.edge, 1));
}

} // namespace velmora
