list(APPEND CORE_SOURCES
    delivery/DeliverySettings.cpp delivery/DeliverySettings.h
    delivery/Scrambling.cpp delivery/Scrambling.h
)
