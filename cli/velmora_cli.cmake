# `velmora-cli`: backup, import and listing over the same library as the application.
# A command lives in its own source file and registers itself there (see cli_command.h).
add_executable(velmora-cli
  main.cpp
  cli_command.cpp
  cli_platform.cpp
  backup_commands.cpp
  list_command.cpp
  report_command.cpp)
target_link_libraries(velmora-cli PRIVATE velmora Qt6::Core Qt6::Gui)
target_include_directories(velmora-cli PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
