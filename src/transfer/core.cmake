list(APPEND CORE_SOURCES
    transfer/Activity.h
    transfer/BookingSelection.cpp transfer/BookingSelection.h
    transfer/OutputFiles.cpp transfer/OutputFiles.h
    transfer/SelectionStatements.cpp transfer/SelectionStatements.h
)
