# PDF report: layout engine, the report's pages, file name, output. QtGui only, no Widgets.
qt_add_resources(VELMORA_REPORT_RESOURCES resources/velmora.qrc)

velmora_layer(velmora_report
  SOURCES
    services/pdf/canvas.cpp
    services/pdf/block.cpp
    services/pdf/text_block.cpp
    services/pdf/basic_blocks.cpp
    services/pdf/flex_blocks.cpp
    services/pdf/table_block.cpp
    services/pdf/pdf_document.cpp
    services/pdf/report_fonts.cpp
    services/pdf/pdf_document_theme.cpp
    services/pdf/report_blocks.cpp
    services/pdf/pdf_radar.cpp
    services/pdf/profile_page.cpp
    services/pdf/assessment_pages.cpp
    services/pdf/work_plan_page.cpp
    services/pdf/pdf_file_name.cpp
    services/pdf_export_service.cpp
    services/pdf_output_service.cpp
    ${VELMORA_REPORT_RESOURCES}
  DEPENDS velmora_model velmora_platform Qt6::Gui)
