#pragma once

#include "velmora_export.h"
#include <QWidget>

namespace velmora {

class Platform;
class PhotoTile;
class SheetSession;

// Section 1: the athlete's identity beside (from a section width of 800) or above the photo
// tile, the sports profile with its four option groups, the equipment and the preliminary
// notes.
class VELMORA_EXPORT IdentitySection final : public QWidget {
    Q_OBJECT
public:
    IdentitySection(SheetSession &session, Platform &platform, QWidget *parent = nullptr);

    PhotoTile &photo() const { return *m_photo; }

Q_SIGNALS:
    void message(const QString &text);

private:
    PhotoTile *m_photo;
};

} // namespace velmora
