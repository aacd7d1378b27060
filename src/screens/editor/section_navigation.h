#pragma once

#include "velmora_export.h"
#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;

namespace velmora {

// The editor's five destinations, as a rail at the left (labels always shown) or a bar at
// the bottom. The icon font has only filled glyphs, so the selected destination is told by
// its indicator pill and colours rather than by a filled against an outlined icon.
class VELMORA_EXPORT SectionNavigation final : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Rail, Bar };
    struct Destination {
        QString glyph;
        QString label;
    };

    SectionNavigation(Kind kind, const QList<Destination> &destinations, QWidget *parent = nullptr);

    int current() const;
    void setCurrent(int index);
    QList<QAbstractButton *> items() const;

Q_SIGNALS:
    // The user chose a destination.
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followSelection();

    Kind m_kind;
    QButtonGroup *m_group;
};

} // namespace velmora
