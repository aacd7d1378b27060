/*
 * Implements a paint device whose engine records paths, texts and images instead of pixels. The
 * device reports its size and DPI in the report's device units, so code paints on it as it would
 * on the PDF writer. The engine tracks painter state in updateState, and each draw call maps
 * geometry through the current transform and then scales it down to points. Polygons, rects and
 * lines are all turned into paths and go through drawPath, so strokes() sees them all the same
 * way. The free helpers paint one fragment or one document page on a fresh device.
 */
#include "recording_device.h"

#include "services/pdf/canvas.h"
#include "services/pdf/report_fonts.h"

#include <QPaintEngine>
#include <QTextItem>

namespace velmora::testing {

namespace {

constexpr double units = pdf::unitsPerPoint;
// Applied after the painter's transform, so N device units become N / units points.
const QTransform toPoints = QTransform::fromScale(1 / units, 1 / units);

class RecordingEngine final : public QPaintEngine {
public:
    // Declaring every feature makes QPainter pass each call straight to this engine instead of
    // emulating it.
    explicit RecordingEngine(RecordingDevice &device) : QPaintEngine(AllFeatures), m_device(device) { }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // Only the parts of the state marked dirty change, and the rest carries over between calls.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyOpacity)
            m_opacity = state.opacity();
        if (state.state() & DirtyFont)
            m_font = state.font();
    }

    void drawPath(const QPainterPath &path) override
    {
        RecordingDevice::Path recorded;
        recorded.path = (m_transform * toPoints).map(path);
        // Without a pen the colour stays invalid, so strokes() never matches an unstroked path.
        // The width is converted to points like the geometry.
        if (m_pen.style() != Qt::NoPen) {
            recorded.pen = m_pen.color();
            recorded.penWidth = m_pen.widthF() / units;
            recorded.penStyle = m_pen.style();
        }
        if (m_brush.style() != Qt::NoBrush)
            recorded.brush = m_brush.color();
        m_device.paths.push_back(recorded);
    }

    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        // Only PolylineMode leaves the outline open.
        if (mode != PolylineMode)
            path.closeSubpath();
        drawPath(path);
    }

    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            QPainterPath path;
            // addRect yields a closed five-point subpath, which is the shape paintedFrames takes
            // for a frame.
            path.addRect(rects[i]);
            drawPath(path);
        }
    }

    void drawLines(const QLineF *lines, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // Each line becomes its own two-point path.
            QPainterPath path(lines[i].p1());
            path.lineTo(lines[i].p2());
            drawPath(path);
        }
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // p is on the baseline, so the box starts ascent above it and is ascent + descent tall.
        // mapRect gives the bounding box of a rotated item, and the raw transform is kept
        // alongside it.
        const QRectF local(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_device.texts.push_back({ item.text(), (m_transform * toPoints).mapRect(local), m_pen.color(),
            item.font().pointSizeF(), item.font().bold(), m_opacity, m_transform });
    }

    void drawPixmap(const QRectF &r, const QPixmap &pixmap, const QRectF &) override
    {
        m_device.images.push_back({ (m_transform * toPoints).mapRect(r), pixmap.size() });
    }

    void drawImage(const QRectF &r, const QImage &image, const QRectF &, Qt::ImageConversionFlags) override
    {
        m_device.images.push_back({ (m_transform * toPoints).mapRect(r), image.size() });
    }

private:
    RecordingDevice &m_device;
    QTransform m_transform;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    double m_opacity = 1;
};

} // namespace

RecordingDevice::RecordingDevice(QSizeF points) : m_points(points), m_engine(std::make_unique<RecordingEngine>(*this))
{
}

RecordingDevice::~RecordingDevice() = default;

QPaintEngine *RecordingDevice::paintEngine() const
{
    return m_engine.get();
}

// Sizes in device units are points × units, and millimetres are points × 25.4 / 72; for example,
// 200 pt gives 70.56, which rounds to 71 mm.
int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return qRound(m_points.width() * units);
    case PdmHeight:
        return qRound(m_points.height() * units);
    case PdmWidthMM:
        return qRound(m_points.width() * 25.4 / 72);
    case PdmHeightMM:
        return qRound(m_points.height() * 25.4 / 72);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return int(pdf::deviceDpi);
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // The pixel ratio is 1, so this is the scale factor alone.
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}

std::vector<RecordingDevice::Text> RecordingDevice::textsEqualTo(const QString &text) const
{
    std::vector<Text> found;
    for (const auto &t : texts) {
        if (t.text == text)
            found.push_back(t);
    }
    return found;
}

std::vector<QPolygonF> RecordingDevice::strokes(const QColor &colour) const
{
    std::vector<QPolygonF> found;
    for (const auto &p : paths) {
        // Each subpath is returned on its own, so a path holding a rectangle and a line yields two
        // polygons.
        if (p.pen != colour)
            continue;
        for (const auto &polygon : p.path.toSubpathPolygons())
            found.push_back(polygon);
    }
    return found;
}

const pdf::TextTheme &reportTheme()
{
    // Built once on the first call and shared by every later call.
    static const pdf::TextTheme theme(pdf::reportFaces().regular, pdf::reportFaces().bold);
    return theme;
}

std::unique_ptr<RecordingDevice> paintFragment(const pdf::FragmentPtr &fragment)
{
    // The fragment is painted at the origin, so recorded coordinates are measured from its
    // top-left corner. The device is 10 pt larger each way.
    auto device = std::make_unique<RecordingDevice>(QSizeF(fragment->width() + 10, fragment->height() + 10));
    QPainter painter(device.get());
    fragment->paint(pdf::Canvas(painter), QPointF(0, 0));
    return device;
}

std::unique_ptr<RecordingDevice> paintPage(const pdf::PdfDocument &document, int index)
{
    // Sized from the document's own size for that page.
    auto device = std::make_unique<RecordingDevice>(document.pageSize(index));
    QPainter painter(device.get());
    document.paintPage(painter, index);
    return device;
}

} // namespace velmora::testing
