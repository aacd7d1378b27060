#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace velmora {

// Reads the grid of athletes as a list of cards: each card says whether it is shown and has
// the keyboard only while the grid has it, and offers "Apri", "Elimina" and its menu as
// actions. Qt's own item view cells judge "showing" by geometry alone, so the cards of a page
// that is not in front were read as on screen.
QAccessibleInterface *athleteGridAccessible(const QString &className, QObject *object);

} // namespace velmora
