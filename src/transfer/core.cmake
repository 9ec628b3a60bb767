list(APPEND CORE_SOURCES
    transfer/Activity.h
    transfer/BookingMarking.cpp transfer/BookingMarking.h
    transfer/BookingStamping.cpp transfer/BookingStamping.h
    transfer/BookingSelection.cpp transfer/BookingSelection.h
    transfer/OutputFiles.cpp transfer/OutputFiles.h
    transfer/SelectionStatements.cpp transfer/SelectionStatements.h
    transfer/TransferStart.cpp transfer/TransferStart.h
    transfer/CodePageWriter.cpp transfer/CodePageWriter.h
    transfer/ErrorList.cpp transfer/ErrorList.h
    transfer/LedgerFile.cpp transfer/LedgerFile.h
    transfer/LedgerRecord.cpp transfer/LedgerRecord.h
    transfer/RecordLookups.cpp transfer/RecordLookups.h
    transfer/RecordMapper.cpp transfer/RecordMapper.h
    transfer/TransferRegistry.cpp transfer/TransferRegistry.h
    transfer/TransferRun.cpp transfer/TransferRun.h
)
