#pragma once

#include "velmora_export.h"

#include <QWidget>

namespace velmora {

class SheetSession;

// A quiet word in the top bar on whether the database holds every edit: "Salvato",
// "Salvataggio…" while a save is pending, "Non salvato" (in the error colour, the cause in
// its tooltip) after a save failed, until one succeeds. Compact (a narrow window), only its
// icon shows, named by the same word.
class VELMORA_EXPORT SaveIndicator final : public QWidget {
    Q_OBJECT
public:
    explicit SaveIndicator(SheetSession &session, QWidget *parent = nullptr);
    QString text() const;
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    enum class State { Saved, Pending, Failed };
    void display(State state);
    QFont textFont() const;

    State m_state = State::Saved;
    bool m_compact = false;
};

} // namespace velmora
