#include "services/pdf/report_fonts.h"
#include "services/pdf/text_block.h"
#include "services/pdf_export_service.h"
#include "support/sheet_fixture.h"
#include <QFile>
#include "data/assessment_definitions.h"
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>
#include <QTextLayout>
using namespace velmora;
class T : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dbg()
    {
        const auto &faces = pdf::reportFaces();
        pdf::TextTheme theme(faces.regular, faces.bold);
        QFont f = theme.font(11, true);
        QFontMetricsF m(f, pdf::referenceDevice());
        QTextLayout l(QStringLiteral("1. ANAGRAFICA ATLETA"), f, pdf::referenceDevice());
        l.beginLayout();
        auto line = l.createLine();
        line.setLineWidth(1e6);
        l.endLayout();
        qDebug() << m.horizontalAdvance(QStringLiteral("1. ANAGRAFICA ATLETA")) << line.naturalTextWidth()
                 << line.horizontalAdvance() << m.height() << line.height() << f.pointSizeF() << QFontInfo(f).family()
                 << QFontInfo(f).bold();
    }
    void dump()
    {
        QFile f(QStringLiteral("/tmp/look/empty.pdf"));
        f.open(QIODevice::WriteOnly);
        f.write(PdfExportService().build(testing::emptySheet(), std::nullopt));
        { AthleteSheet sheet = testing::emptySheet();
      for (const auto &item : fundamentalsDefinitions()) sheet.assessments()[item.id].notes = QString(QStringLiteral("osservazione lunga sul gesto tecnico ")).repeated(12);
      QFile h(QStringLiteral("/tmp/look/long.pdf")); h.open(QIODevice::WriteOnly); h.write(PdfExportService().build(sheet, std::nullopt)); }
    QFile g(QStringLiteral("/tmp/look/full.pdf"));
        g.open(QIODevice::WriteOnly);
        g.write(PdfExportService().build(testing::fullSheet(1, 100), std::nullopt));
    }
};
QTEST_MAIN(T)
#include "tst_report_blocks.moc"
