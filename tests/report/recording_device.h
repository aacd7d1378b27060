#pragma once

#include "services/pdf/block.h"
#include "services/pdf/pdf_document.h"
#include "services/pdf/text_block.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainterPath>
#include <QPen>

#include <memory>
#include <vector>

namespace velmora::testing {

// A paint device that keeps what is drawn on it instead of pixels, in points (it reports the
// report's own 1200 dpi, so the report paints on it exactly as on the PDF writer).
class RecordingDevice final : public QPaintDevice {
public:
    struct Text {
        QString text;
        QRectF rect; // from the top of the ascent to the bottom of the descent
        QColor colour;
        double pointSize = 0;
        bool bold = false;
        double opacity = 1;
        QTransform transform; // device units, rotation included
    };
    struct Path {
        QPainterPath path; // in points
        QColor pen; // invalid when not stroked
        double penWidth = 0;
        Qt::PenStyle penStyle = Qt::NoPen;
        QColor brush; // invalid when not filled
    };
    struct Image {
        QRectF rect;
        QSize size;
    };

    explicit RecordingDevice(QSizeF points);
    ~RecordingDevice() override;

    QPaintEngine *paintEngine() const override;

    std::vector<Text> texts;
    std::vector<Path> paths;
    std::vector<Image> images;

    // Recorded texts equal to `text`.
    std::vector<Text> textsEqualTo(const QString &text) const;
    // Every polyline stroked in `colour`, as its vertices in points.
    std::vector<QPolygonF> strokes(const QColor &colour) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSizeF m_points;
    std::unique_ptr<QPaintEngine> m_engine;
};

// The report's text theme with the bundled faces.
const pdf::TextTheme &reportTheme();

// What `fragment` draws when painted at the origin of a device a little larger than it.
std::unique_ptr<RecordingDevice> paintFragment(const pdf::FragmentPtr &fragment);
// What page `index` of `document` draws.
std::unique_ptr<RecordingDevice> paintPage(const pdf::PdfDocument &document, int index);

} // namespace velmora::testing
