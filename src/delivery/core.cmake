list(APPEND CORE_SOURCES
    delivery/AccessCode.cpp delivery/AccessCode.h
    delivery/DeliverySettings.cpp delivery/DeliverySettings.h
    delivery/FileDelivery.cpp delivery/FileDelivery.h
    delivery/NTPrivilege.cpp delivery/NTPrivilege.h
    delivery/Scrambling.cpp delivery/Scrambling.h
    delivery/SharePlatform.h
    delivery/SmbPlatform.cpp delivery/SmbPlatform.h
    delivery/Trim.h
)
