list(APPEND WIDGET_SOURCES
    app/EnterKey.h
    app/FormFont.cpp app/FormFont.h
    app/GridBinding.cpp app/GridBinding.h
    app/MessageBox.cpp app/MessageBox.h
    app/Program.cpp app/Program.h
    app/RadioGroup.cpp app/RadioGroup.h
    app/TForm1.cpp app/TForm1.h app/TForm1.ui
    app/TfGeslo.cpp app/TfGeslo.h app/TfGeslo.ui
    app/WindowTransferView.cpp app/WindowTransferView.h
    app/WindowUserInterface.cpp app/WindowUserInterface.h
)
