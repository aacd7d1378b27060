#pragma once

#include "models/branding_settings.h"
#include "velmora_export.h"

#include <QString>

#include <optional>

class QWidget;

namespace velmora {

// The home screen's organization and logo actions. Each yields the new value to apply, or
// nothing when the user changed nothing.
namespace brandingActions {

// A logo is kept as chosen up to this size; a larger one is kept scaled to `maxLogoSide`. The
// report prints it 38 pt high (158 pixels at 300 dpi), the editor's header shows it in 58
// pixels (174 on a screen of three times the density), the logo dialog in 400: more is never
// seen, and would only slow every editor and every report down.
inline constexpr qint64 maxLogoBytes = 1024 * 1024;
inline constexpr int maxLogoSide = 600;

// Asks the organization's name ("Organizzazione"); the answer is trimmed.
VELMORA_EXPORT std::optional<QString> editOrganization(QWidget *parent, const BrandingSettings &current);

// What the coach chose in the logo dialog.
enum class LogoAction { Keep, Pick, Remove };

// Shows the stored logo ("Logo non leggibile" when it does not decode) with "Scegli logo…" and
// "Rimuovi logo"; removing asks first, "Annulla" being the default.
VELMORA_EXPORT LogoAction chooseLogoAction(QWidget *parent, const BrandingSettings &current);

// What a chosen logo file becomes: the bytes to store, and the message that says why they
// are not the file's own; or only a message when the file is no picture.
struct LogoChoice {
    std::optional<QByteArray> bytes;
    QString message;
};
// Safe on any thread, and to be run off the window's: a large picture takes long to decode.
VELMORA_EXPORT LogoChoice prepareLogo(const QString &fileName, const QByteArray &fileBytes);
// Whether a stored logo is larger than it is ever shown, and would be kept scaled if chosen now.
VELMORA_EXPORT bool isOversizedLogo(const QByteArray &bytes);

} // namespace brandingActions

} // namespace velmora
