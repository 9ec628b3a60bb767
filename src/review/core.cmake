list(APPEND CORE_SOURCES
    review/ContentsListing.cpp review/ContentsListing.h
    review/ContentsStatements.cpp review/ContentsStatements.h
    review/History.cpp review/History.h
    review/HistoryPanel.cpp review/HistoryPanel.h
    review/ReportLayout.cpp review/ReportLayout.h
    review/ReportRows.cpp review/ReportRows.h
    review/Sume.cpp review/Sume.h
)
