#pragma once

#include "velmora_export.h"

#include <QFont>

namespace velmora::pdf {

// The two faces of the report. Noto Sans comes from the library's resources and is registered once
// per process; a face that cannot be loaded is replaced by Helvetica (whatever the system maps
// that name to). Needs a QGuiApplication.
struct ReportFaces {
    QFont regular;
    QFont bold;
    bool regularLoaded = false;
    bool boldLoaded = false;
};
VELMORA_EXPORT const ReportFaces &reportFaces();

} // namespace velmora::pdf
