/*
 * Frames an editor widget given by setEditor: a rounded box under a band for the floating label,
 * an optional trailing glyph at the right, and an error line beneath. The field reparents the
 * editor and places it inside the box's padding whenever the size, the error or the glyph changes
 * the box. It watches the editor's focus to repaint. The label rests on the editor's first line
 * while the field is empty and unfocused, and otherwise floats into a gap cut in the top edge. The
 * isEmpty callback decides emptiness, and contentChanged() lets the owner ask for a repaint.
 */
#include "widgets/outlined_field.h"

#include "widgets/color_scheme.h"
#include "widgets/elision.h"
#include "widgets/icons.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace velmora {

namespace {

constexpr int trailingSize = 20;

QFont floatingFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

} // namespace

OutlinedField::OutlinedField(const QString &label, QWidget *parent) : QWidget(parent), m_label(label)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
}

void OutlinedField::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    if (m_editor)
        m_editor->setAccessibleName(label);
    update();
}

void OutlinedField::setLabelShown(bool shown)
{
    if (m_labelShown == shown)
        return;
    m_labelShown = shown;
    update();
}

void OutlinedField::setErrorText(const QString &text)
{
    if (m_error == text)
        return;
    m_error = text;
    // Painted under the field, so read out with it: a screen reader hears what is wrong.
    if (m_editor)
        m_editor->setAccessibleDescription(text);
    // An error adds a line under the box, so the field's height hint changes and the box, and with
    // it the editor, is placed again.
    updateGeometry();
    placeEditor();
    update();
}

void OutlinedField::setTrailingGlyph(const QString &name)
{
    m_trailing = name;
    // A glyph narrows the editor by trailingSize + 6, that is 26 px, so typed text does not run
    // under it.
    placeEditor();
    update();
}

void OutlinedField::setEditor(QWidget *editor, std::function<bool()> isEmpty)
{
    m_editor = editor;
    m_isEmpty = std::move(isEmpty);
    // The field takes the editor as a child and filters its events to repaint on focus changes.
    // The focus proxy sends focus given to the field to the editor.
    editor->setParent(this);
    editor->setAccessibleName(m_label);
    editor->installEventFilter(this);
    setFocusProxy(editor);
    placeEditor();
}

int OutlinedField::editorHeight() const
{
    // The editor gets one line of the field's font plus 4 px. The box adds verticalPadding above
    // and below it.
    return fontMetrics().height() + 4;
}

void OutlinedField::contentChanged()
{
    update();
}

int OutlinedField::errorHeight() const
{
    // With an error shown this is 12 + 8 = 20 px under the box; without one it is nothing.
    return m_error.isEmpty() ? 0 : floatingFont(font()).pixelSize() + 8;
}

QRect OutlinedField::boxRect() const
{
    // The box runs from below the label band to above the error line, across the full width.
    return QRect(0, labelBand, width(), height() - labelBand - errorHeight());
}

QSize OutlinedField::sizeHint() const
{
    return QSize(200, labelBand + editorHeight() + 2 * verticalPadding + errorHeight());
}

QSize OutlinedField::minimumSizeHint() const
{
    return QSize(60, sizeHint().height());
}

void OutlinedField::placeEditor()
{
    if (!m_editor)
        return;
    const QRect box = boxRect();
    // The trailing glyph takes its 20 px plus 6 px of gap from the editor's width.
    const int trailing = m_trailing.isEmpty() ? 0 : trailingSize + 6;
    m_editor->setGeometry(box.left() + horizontalPadding, box.top() + verticalPadding,
        std::max(0, box.width() - 2 * horizontalPadding - trailing), std::max(0, box.height() - 2 * verticalPadding));
}

void OutlinedField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeEditor();
}

bool OutlinedField::hasFocusInside() const
{
    // Not focusWidget(): that is the last child that had the focus, also once it has gone.
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == m_editor || (m_editor && m_editor->isAncestorOf(focus)));
}

bool OutlinedField::isFloating() const
{
    // The label floats when the focus is inside, when no emptiness test was given, or when the
    // test reports content.
    return hasFocusInside() || !m_isEmpty || !m_isEmpty();
}

bool OutlinedField::eventFilter(QObject *watched, QEvent *event)
{
    // Focus moves inside the editor, so the field is not told of them. The repaint changes the
    // edge and the label's place.
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

bool OutlinedField::event(QEvent *event)
{
    // A label cut short (a long prompt in a narrow window) shows whole over the field.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty() && m_labelShown) {
        const bool floating = isFloating();
        // A floating label is measured against the box's inner width. A resting label is measured
        // against the editor's width, or the padded width when there is no editor.
        const int room = floating ? boxRect().width() - 2 * horizontalPadding
                                  : (m_editor ? m_editor->width() : width() - 2 * horizontalPadding);
        if (showWholeWhenElided(*this, event, m_label, floating ? floatingFont(font()) : font(), room))
            return true;
    }
    return QWidget::event(event);
}

void OutlinedField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}

void OutlinedField::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void OutlinedField::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void OutlinedField::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const bool focused = hasFocusInside();
    const bool floating = isFloating() && m_labelShown && !m_label.isEmpty();
    const QFont small = floatingFont(font());
    const QFontMetrics smallMetrics(small);
    // The half-pixel inset puts a 1 px stroke on whole pixels instead of blurring it across two.
    const QRectF box = QRectF(boxRect()).adjusted(0.5, 0.5, -0.5, -0.5);

    QPainterPath outline;
    outline.addRoundedRect(box, 4, 4);
    painter.fillPath(outline, isEnabled() ? scheme.surfaceContainerLowest : scheme.surfaceContainerLow);

    // The floating label interrupts the top edge.
    QRectF labelRect;
    if (floating) {
        // The label is elided to the box's inner width, so a long prompt ends in an ellipsis
        // instead of passing the edge.
        const QString text = smallMetrics.elidedText(m_label, Qt::ElideRight, int(box.width()) - 2 * horizontalPadding);
        // The gap reaches 4 px past the text on each side. It runs from the top to below the box's
        // top edge, so the outline stops short of the label.
        labelRect = QRectF(
            box.left() + horizontalPadding - 4, 0, smallMetrics.horizontalAdvance(text) + 8, 2 * labelBand + 1);
        painter.save();
        QPainterPath clip;
        clip.addRect(QRectF(rect()));
        QPainterPath gap;
        gap.addRect(labelRect);
        // Everything but the gap is painted, so only the outline stroke is cut. The fill was
        // painted before the clip.
        painter.setClipPath(clip.subtracted(gap));
    }
    QColor edge = scheme.outline;
    qreal edgeWidth = 1;
    // An error outranks focus and focus outranks hover. An error keeps its colour and thickens to
    // 2 px when focused.
    if (!m_error.isEmpty()) {
        edge = scheme.error;
        edgeWidth = focused ? 2 : 1;
    } else if (focused) {
        edge = scheme.primary;
        edgeWidth = 2;
    } else if (m_hovered && isEnabled()) {
        edge = scheme.onSurface;
    }
    // A disabled field keeps its edge colour at 30% opacity, and hover does not change it.
    if (!isEnabled())
        edge.setAlphaF(0.3f);
    painter.setPen(QPen(edge, edgeWidth));
    painter.drawPath(outline);
    if (floating) {
        // The clip is removed first, or the label would be clipped out of its own gap.
        painter.restore();
        QColor labelColor = !m_error.isEmpty() ? scheme.error : focused ? scheme.primary : scheme.onSurfaceVariant;
        painter.setFont(small);
        painter.setPen(labelColor);
        painter.drawText(labelRect, Qt::AlignCenter,
            smallMetrics.elidedText(m_label, Qt::ElideRight, int(box.width()) - 2 * horizontalPadding));
    } else if (m_labelShown && !m_label.isEmpty() && m_editor) {
        // Resting inside the box, where the text will go.
        painter.setFont(font());
        painter.setPen(scheme.onSurfaceVariant);
        const QRect editorRect = m_editor->geometry();
        // On the first line, also in a box of several.
        const QRect line(editorRect.left(), editorRect.top(), editorRect.width(), fontMetrics().height() + 4);
        painter.drawText(
            line, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_label, Qt::ElideRight, line.width()));
    }

    if (!m_trailing.isEmpty()) {
        // The glyph is a 20 px square inside the right padding, centred vertically in the box.
        const QRect glyph(int(box.right()) - horizontalPadding - trailingSize + 2,
            int(box.top() + (box.height() - trailingSize) / 2), trailingSize, trailingSize);
        // The icon takes its colour from the current scheme and is faded through Disabled mode
        // when the field is disabled.
        icons::icon(m_trailing).paint(&painter, glyph, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }

    if (!m_error.isEmpty()) {
        painter.setFont(small);
        painter.setPen(scheme.error);
        // The error text sits just under the box, starting at its bottom + 3, inset by the same
        // horizontal padding as the editor.
        painter.drawText(
            QRect(horizontalPadding, boxRect().bottom() + 3, width() - 2 * horizontalPadding, smallMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_error);
    }
}

} // namespace velmora
