#include "screens/editor/save_indicator.h"

#include "services/sheet_session.h"
#include "widgets/color_scheme.h"
#include "widgets/icons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace velmora {

using namespace Qt::StringLiterals;

SaveIndicator::SaveIndicator(SheetSession &session, QWidget *parent) :
    QWidget(parent), m_icon(new QLabel), m_text(new QLabel)
{
    setObjectName(u"save-state"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 8, 0);
    layout->setSpacing(4);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    QFont small = m_text->font();
    small.setPixelSize(12);
    m_text->setFont(small);
    m_icon->setFixedSize(16, 16);
    connect(&session, &SheetSession::modifiedChanged, this, [this](bool modified) {
        // After a failure the edits stay unsaved until a save succeeds.
        if (modified && m_state != State::Failed)
            display(State::Pending);
    });
    connect(&session, &SheetSession::saved, this, [this] { display(State::Saved); });
    connect(&session, &SheetSession::saveFailed, this, [this](const QString &message) {
        display(State::Failed);
        setToolTip(u"Le ultime modifiche non sono state salvate: "_s + message);
    });
    display(session.isModified() ? State::Pending : State::Saved);
}

QString SaveIndicator::text() const
{
    return m_text->text();
}

void SaveIndicator::display(State state)
{
    m_state = state;
    const ColorScheme &scheme = ColorScheme::current();
    QString glyph;
    QColor color = scheme.onSurfaceVariant;
    switch (state) {
    case State::Saved:
        m_text->setText(u"Salvato"_s);
        glyph = u"check_circle"_s;
        setToolTip(u"Tutte le modifiche sono salvate"_s);
        break;
    case State::Pending:
        m_text->setText(u"Salvataggio…"_s);
        glyph = u"more_horiz"_s;
        setToolTip(u"Le modifiche vengono salvate a ogni pausa nella scrittura"_s);
        break;
    case State::Failed:
        m_text->setText(u"Non salvato"_s);
        glyph = u"error"_s;
        color = scheme.error;
        break;
    }
    m_icon->setPixmap(icons::icon(glyph, state == State::Failed ? icons::Tint::Error : icons::Tint::OnSurfaceVariant)
                          .pixmap(QSize(16, 16), devicePixelRatioF()));
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, color);
    m_text->setPalette(palette);
}

void SaveIndicator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        display(m_state);
}

} // namespace velmora
