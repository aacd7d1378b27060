/*
 * Shows a SheetSession's save state in a small painted widget. The session's modifiedChanged,
 * saved and saveFailed signals move it between three states, and display() turns each state into
 * the accessible name, the tooltip and a repaint. A failure stays shown until saved arrives, since
 * modifiedChanged alone cannot leave it. sizeHint reserves room for the longest word, or for the
 * icon alone when compact, and paintEvent draws the icon and, unless compact, the word.
 */
#include "screens/editor/save_indicator.h"

#include "services/sheet_session.h"
#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QPainter>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr int glyphSize = 16;
constexpr int gap = 4;

} // namespace

SaveIndicator::SaveIndicator(SheetSession &session, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"save-state"_s);
    connect(&session, &SheetSession::modifiedChanged, this, [this](bool modified) {
        // After a failure the edits stay unsaved until a save succeeds.
        if (modified && m_state != State::Failed)
            display(State::Pending);
    });
    connect(&session, &SheetSession::saved, this, [this] { display(State::Saved); });
    // display() leaves the tooltip alone for Failed, so the cause set right after it is the one
    // that stays.
    connect(&session, &SheetSession::saveFailed, this, [this](const QString &message) {
        display(State::Failed);
        setToolTip(u"Le ultime modifiche non sono state salvate: "_s + message);
    });
    // Starts from the session as it is now, since the signals only report later changes.
    display(session.isModified() ? State::Pending : State::Saved);
}

QString SaveIndicator::text() const
{
    switch (m_state) {
    case State::Saved:
        return u"Salvato"_s;
    case State::Pending:
        return u"Salvataggio…"_s;
    case State::Failed:
        break;
    }
    return u"Non salvato"_s;
}

QFont SaveIndicator::textFont() const
{
    QFont small = font();
    small.setPixelSize(12);
    return small;
}

void SaveIndicator::setCompact(bool compact)
{
    // An unchanged value skips the relayout; otherwise updateGeometry makes the layout read the
    // new sizeHint.
    if (compact == m_compact)
        return;
    m_compact = compact;
    updateGeometry();
    update();
}

QSize SaveIndicator::sizeHint() const
{
    // Compact is the 16-pixel glyph with 4 pixels on each side: 24 by 24.
    if (m_compact)
        return QSize(glyphSize + 8, glyphSize + 8);
    // As wide as the widest of the three, so that the bar does not move as it changes.
    const QFontMetrics metrics(textFont());
    int widest = 0;
    for (const QString &text : { u"Salvato"_s, u"Salvataggio…"_s, u"Non salvato"_s })
        widest = std::max(widest, metrics.horizontalAdvance(text));
    // For example, with the widest word 80 pixels across, the width is 16 + 4 + 80 + 8 = 108.
    return QSize(glyphSize + gap + widest + 8, std::max(glyphSize, metrics.height()));
}

void SaveIndicator::display(State state)
{
    m_state = state;
    setAccessibleName(text());
    if (state == State::Saved)
        setToolTip(u"Tutte le modifiche sono salvate"_s);
    else if (state == State::Pending)
        setToolTip(u"Le modifiche vengono salvate a ogni pausa nella scrittura"_s);
    update();
}

void SaveIndicator::paintEvent(QPaintEvent *)
{
    const ColorScheme &scheme = ColorScheme::current();
    QPainter painter(this);
    const bool failed = m_state == State::Failed;
    const QString glyph = m_state == State::Saved ? u"check_circle"_s : failed ? u"error"_s : u"more_horiz"_s;
    // Compact centres the glyph across the widget; otherwise it sits at the left edge and the word
    // starts gap pixels after it.
    const QRect glyphBox(m_compact ? (width() - glyphSize) / 2 : 0, (height() - glyphSize) / 2, glyphSize, glyphSize);
    icons::icon(glyph, failed ? icons::Tint::Error : icons::Tint::OnSurfaceVariant).paint(&painter, glyphBox);
    if (m_compact)
        return;
    painter.setFont(textFont());
    painter.setPen(failed ? scheme.error : scheme.onSurfaceVariant);
    painter.drawText(
        QRect(glyphSize + gap, 0, width() - glyphSize - gap, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

} // namespace velmora
