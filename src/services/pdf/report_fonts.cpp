/*
 * Loads the report's regular and bold faces from the library's resources on the first call, then
 * returns that same pair on every later call. A face whose registration yields no family falls
 * back to Helvetica, and the loaded flags record which of the two cases happened.
 */
#include "services/pdf/report_fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace velmora::pdf {

namespace {

using namespace Qt::StringLiterals;

QFont loadFace(const QString &resource, QFont::Weight weight, bool &loaded)
{
    // A negative id means registration failed, so the family list stays empty and `loaded` comes
    // out false.
    const int id = QFontDatabase::addApplicationFont(resource);
    const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    loaded = !families.isEmpty();
    QFont font(loaded ? families.first() : u"Helvetica"_s);
    font.setWeight(weight);
    return font;
}

} // namespace

const ReportFaces &reportFaces()
{
    static const ReportFaces faces = [] {
        ReportFaces result;
        // Regular first: it is also the fallback for what the bold face lacks.
        result.regular = loadFace(u":/fonts/NotoSans-Regular.ttf"_s, QFont::Normal, result.regularLoaded);
        result.bold = loadFace(u":/fonts/NotoSans-Bold.ttf"_s, QFont::Bold, result.boldLoaded);
        return result;
    }();
    return faces;
}

} // namespace velmora::pdf
