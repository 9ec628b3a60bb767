list(APPEND WIDGET_SOURCES
    review/ReportBatch.cpp review/ReportBatch.h
    review/ReportPainter.cpp review/ReportPainter.h
    review/TForm4.cpp review/TForm4.h
)
