list(APPEND CORE_SOURCES
    app/AppError.h
    app/Clock.cpp app/Clock.h
    app/CodePage.cpp app/CodePage.h
    app/DataModule.cpp app/DataModule.h
    app/DataSource.cpp app/DataSource.h
    app/ListingModel.cpp app/ListingModel.h
    app/ProgramDirectory.cpp app/ProgramDirectory.h
    app/ProgramSettings.cpp app/ProgramSettings.h
    app/Session.cpp app/Session.h
    app/UserInterface.h
    app/Guarded.h
    app/OutputDirectoryFile.cpp app/OutputDirectoryFile.h
    app/StartUp.cpp app/StartUp.h
    app/WindowCaption.cpp app/WindowCaption.h
)
list(APPEND CORE_SOURCES
    app/BatchSession.cpp app/BatchSession.h
    app/BatchTransfer.cpp app/BatchTransfer.h
    app/CommandLine.cpp app/CommandLine.h
    app/ConsoleUserInterface.cpp app/ConsoleUserInterface.h
    app/StopSignals.cpp app/StopSignals.h
)
