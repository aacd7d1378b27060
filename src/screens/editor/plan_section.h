#pragma once

#include "velmora_export.h"
#include <QWidget>

namespace velmora {

class SheetSession;

// Section 5, the synthesis and development plan: three priorities, three SMART goals, four
// periodic verifications, the final notes, the signatures and the legend of the scales.
class VELMORA_EXPORT PlanSection final : public QWidget {
    Q_OBJECT
public:
    explicit PlanSection(SheetSession &session, QWidget *parent = nullptr);
};

} // namespace velmora
