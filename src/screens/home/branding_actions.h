#pragma once

#include "models/branding_settings.h"
#include "velmora_export.h"

#include <QString>

#include <optional>

class QWidget;

namespace velmora {

class Platform;

// The home screen's organization and logo actions. Each yields the new value to apply, or
// nothing when the user changed nothing.
namespace brandingActions {

// A logo file larger than this is refused: the report prints the logo 38 pt high, and a
// picture of this size already holds far more detail than any print of it shows.
inline constexpr qint64 maxLogoBytes = 5 * 1024 * 1024;

// Asks the organization's name ("Organizzazione"); the answer is trimmed.
VELMORA_EXPORT std::optional<QString> editOrganization(QWidget *parent, const BrandingSettings &current);

// What the coach chose in the logo dialog.
enum class LogoAction { Keep, Pick, Remove };

// Shows the stored logo ("Logo non leggibile" when it does not decode) with "Scegli logo…" and
// "Rimuovi logo"; removing asks first, "Annulla" being the default.
VELMORA_EXPORT LogoAction chooseLogoAction(QWidget *parent, const BrandingSettings &current);

// Asks for an image file and takes its bytes as they are. A file that is too large or is
// not a picture is refused: `refusal` then says why and the logo stays.
VELMORA_EXPORT std::optional<QByteArray> pickLogo(Platform &platform, QString &refusal);

} // namespace brandingActions

} // namespace velmora
