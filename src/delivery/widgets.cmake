list(APPEND WIDGET_SOURCES
    delivery/EnterKey.h
    delivery/Tdostop.cpp delivery/Tdostop.h
    delivery/TPrijava.cpp delivery/TPrijava.h
)
