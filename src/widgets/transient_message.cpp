/*
 * Shows a notice pinned to the bottom centre of its parent, with an optional action button, and
 * hides it when a single-shot timer fires, on a click, or when the action runs. present() is the
 * one way in: it ends any previous action, fills the label and button, places the widget and
 * starts the timer. An action's gone callback runs once per message, either through endAction() on
 * replacement, dismissal or destruction, or directly in runAction(). The parent's resize events
 * are filtered so the notice stays placed, and the label's style sheet follows the colour scheme.
 */
#include "widgets/transient_message.h"

#include "widgets/buttons.h"
#include "widgets/color_scheme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

using namespace Qt::StringLiterals;

TransientMessage::TransientMessage(QWidget *parent) :
    QWidget(parent), m_label(new QLabel), m_action(buttons::text(QString()))
{
    setObjectName(QStringLiteral("transient-message"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_action);
    m_action->setObjectName(u"transient-action"_s);
    m_action->hide();
    connect(m_action, &QPushButton::clicked, this, &TransientMessage::runAction);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TransientMessage::dismiss);
    // The parent must not be null: its resize events are watched so eventFilter can re-place a
    // visible notice.
    parent->installEventFilter(this);
    hide();
}

TransientMessage::~TransientMessage()
{
    endAction();
}

int TransientMessage::durationFor(const QString &text)
{
    // Worked: a 20-character text gives 2500 + 800 = 3300 ms, raised to the 4000 floor; 100
    // characters give 6500; from 188 characters on, the 10000 ceiling holds.
    return std::clamp(2500 + int(text.size()) * 40, 4000, 10000);
}

void TransientMessage::showMessage(const QString &text)
{
    present(text, std::nullopt, durationFor(text));
}

void TransientMessage::showMessage(const QString &text, Action action, int milliseconds)
{
    present(text, std::move(action), milliseconds);
}

void TransientMessage::present(const QString &text, std::optional<Action> action, int milliseconds)
{
    // The previous message's gone callback runs before the new message replaces it, so a replaced
    // action still gets its ending.
    endAction();
    m_action->setHidden(!action);
    if (action)
        m_action->setText(action->label);
    m_current = std::move(action);
    m_label->setText(text);
    followTheme();
    setAccessibleName(text);
    // place() runs after the button's visibility and text are set, because the label's width
    // subtracts the button's width only when the button is shown.
    place();
    show();
    raise();
    m_timer.start(milliseconds);
}

bool TransientMessage::runAction()
{
    if (!m_current)
        return false;
    // Taken first: `run` may show a message of its own.
    Action action = std::move(*m_current);
    m_current.reset();
    m_timer.stop();
    hide();
    if (action.run)
        action.run();
    if (action.gone)
        action.gone();
    return true;
}

void TransientMessage::dismiss()
{
    hide();
    endAction();
}

void TransientMessage::endAction()
{
    if (!m_current)
        return;
    // gone is moved out and m_current cleared before the call, so a gone that shows a new message
    // does not see or end this action a second time.
    const std::function<void()> gone = std::move(m_current->gone);
    m_current.reset();
    if (gone)
        gone();
}

void TransientMessage::enterEvent(QEnterEvent *event)
{
    // Only a message with an action pauses while the pointer is over it; a plain message keeps
    // counting down.
    if (m_current && m_timer.isActive())
        m_timer.stop();
    QWidget::enterEvent(event);
}

void TransientMessage::leaveEvent(QEvent *event)
{
    // Time to read it again and reach the button.
    if (m_current && isVisible())
        m_timer.start(4000);
    QWidget::leaveEvent(event);
}

QString TransientMessage::text() const
{
    return isVisible() ? m_label->text() : QString();
}

void TransientMessage::place()
{
    const QWidget *host = parentWidget();
    const int width = std::min(host->width() - 32, 640);
    // Worked: a 1200-wide host gives width 640; with a 90-wide button the label gets 640 - 32 - 98
    // = 510, the 32 matching the layout's 16 + 16 side margins.
    m_label->setFixedWidth(width - 32 - (!m_action->isHidden() ? m_action->sizeHint().width() + 8 : 0));
    adjustSize();
    resize(width, sizeHint().height());
    // Centred horizontally, 20 pixels above the parent's bottom edge.
    move((host->width() - width) / 2, host->height() - height() - 20);
}

bool TransientMessage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning the base result lets the parent still handle its own resize.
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
    dismiss();
}

void TransientMessage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps the 1-pixel edge on whole pixels inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const ColorScheme::Notice notice = ColorScheme::current().notice();
    painter.fillPath(path, notice.fill);
    painter.strokePath(path, QPen(notice.edge, 1));
}

} // namespace velmora
