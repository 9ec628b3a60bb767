list(APPEND CORE_SOURCES
    transfer/Activity.h
    transfer/BookingSelection.cpp transfer/BookingSelection.h
    transfer/SelectionStatements.cpp transfer/SelectionStatements.h
)
