#pragma once

#include "recording_device.h"

#include "services/pdf/pdf_document.h"

#include <vector>

namespace velmora::testing {

// A bordered frame as painted on a page (a table, a text box), with the cells its rule lines make
// and the texts inside it; all in points, from the top-left corner of the page.
struct PaintedFrame {
    int page = 0; // from 0
    QRectF rect;
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
    std::vector<RecordingDevice::Text> texts; // in painting order

    // The text drawn first inside the frame: a table's first title or label, a text box's label.
    QString name() const { return texts.empty() ? QString() : texts.front().text; }
    // The bottom of the row that holds `y`.
    double rowBottom(double y) const;
};

// Every frame in rule colour on every page of `document`, page by page, top to bottom.
std::vector<PaintedFrame> paintedFrames(const pdf::PdfDocument &document);

// The `occurrence`-th frame (from 0) whose name is `name`, null when there are fewer.
const PaintedFrame *frameNamed(const std::vector<PaintedFrame> &frames, const QString &name, int occurrence = 0);
// The first frame with a text that starts with `start`, null when there is none.
const PaintedFrame *frameHolding(const std::vector<PaintedFrame> &frames, const QString &start);

} // namespace velmora::testing
