#pragma once

#include "models/athlete_sheet.h"
#include "models/branding_settings.h"
#include "velmora_export.h"

#include <QWidget>

namespace velmora {

class Clock;
class Platform;
class SheetSession;
class TopBar;

// The page on which one sheet is edited, over a SheetSession that holds it, announces its
// changes and stores it.
class VELMORA_EXPORT AthleteFormPage final : public QWidget {
    Q_OBJECT
public:
    AthleteFormPage(AthleteSheet sheet, const BrandingSettings &branding, Platform &platform, const Clock &clock,
        QWidget *parent = nullptr);
    ~AthleteFormPage() override;

    SheetSession &session() const { return *m_session; }
    // Stores what is not stored yet: when the page closes and when the application quits.
    bool flush();

Q_SIGNALS:
    void backRequested();
    void transientMessage(const QString &text);

private:
    SheetSession *m_session;
    TopBar *m_bar;
};

} // namespace velmora
