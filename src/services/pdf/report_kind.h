#pragma once

namespace velmora {

// What is made of a sheet: the full report for the coach, or the one-page card ("Scheda di
// sintesi") for the athlete and the family.
enum class ReportKind { Full, Card };

} // namespace velmora
