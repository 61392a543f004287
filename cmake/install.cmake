# make install PREFIX=...: the tools in bin/, the standard library in
# lib/q7/ (where q7c looks beside its bin/ folder), manual pages made from
# docs/man/ with pandoc, and bash completion.
include(GNUInstallDirs)

install(TARGETS run q7c dosrun q7lib q7ls RUNTIME DESTINATION bin)
# dosrun loads its reference engine from ../lib/q7 of its own folder.
install(TARGETS dosrun_unicorn LIBRARY DESTINATION lib/q7)
install(FILES ${Q7_LIBRARY_DIR}/std.LIB ${PROJECT_SOURCE_DIR}/lib/std.q7 DESTINATION lib/q7)
foreach(command q7c run dosrun q7lib)
  install(FILES ${PROJECT_SOURCE_DIR}/completion/q7.bash DESTINATION share/bash-completion/completions
          RENAME ${command})
endforeach()

# Only installing needs pandoc, so the pages are made here and not by the build; their
# option and status lists come from the tables of docs/tools.md (docs/man/tools-tables.lua).
file(GLOB Q7_MAN_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/*.1.md)
install(CODE "
  find_program(Q7_PANDOC pandoc)
  if(NOT Q7_PANDOC)
    message(FATAL_ERROR \"the manual pages need pandoc (scripts/install-deps installs it)\")
  endif()
  set(man_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/share/man/man1\")
  file(MAKE_DIRECTORY \"\${man_dir}\")
  foreach(source ${Q7_MAN_SOURCES})
    get_filename_component(page \"\${source}\" NAME_WLE)
    message(STATUS \"Installing: \${man_dir}/\${page}\")
    execute_process(COMMAND \"\${Q7_PANDOC}\" -s -t man --lua-filter ${PROJECT_SOURCE_DIR}/docs/man/tools-tables.lua
                            \"\${source}\" -o \"\${man_dir}/\${page}\"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR \"pandoc failed on \${source}\")
    endif()
  endforeach()
")
