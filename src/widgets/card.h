#pragma once

#include "velmora_export.h"

#include <QFrame>

class QPainter;

namespace velmora {

// How a card drawn by hand is being used.
struct CardState {
    bool hovered = false;
    bool pressed = false;
    bool focused = false;
};

// A flat card: a rounded surface a shade apart from the page, with a fine outline, and an
// inner margin for what it holds.
class VELMORA_EXPORT Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(QWidget *parent = nullptr, int margin = 10);

    // The fill a card takes in the current scheme: lighter than the page in the light theme.
    static QColor fill();
    // A card's surface in `rect`, for cards drawn by hand (grid items, clickable cards): the
    // rounded fill, a primary layer while hovered or pressed, and the outline, which turns
    // primary and thicker while the card has the keyboard.
    static void paintSurface(QPainter &painter, const QRect &rect, const QColor &fill, CardState state = {});

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace velmora
