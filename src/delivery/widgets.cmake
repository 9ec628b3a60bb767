list(APPEND WIDGET_SOURCES
    delivery/Tdostop.cpp delivery/Tdostop.h delivery/Tdostop.ui
    delivery/TPrijava.cpp delivery/TPrijava.h delivery/TPrijava.ui
)
