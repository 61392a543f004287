# End-to-end cases, registered from the case folders:
#   tests/programs/NAME.{q7,asm,com} with NAME.out (and NAME.in, NAME.status):
#     built (compiled with run, assembled, or taken as is) in a scratch
#     folder, run with dosrun, output and status compared;
#   tests/diagnostics/NAME.q7 with NAME.report (and the sources it uses in
#     NAME.files/): run's exact report, exit status 1, nothing left behind
#     and nothing changed;
#   one DOSBox session over the whole program corpus (label dosbox).
find_program(NASM nasm REQUIRED)
set(harness ${CMAKE_CURRENT_SOURCE_DIR}/harness)
set(e2e_scratch ${CMAKE_CURRENT_BINARY_DIR}/e2e)
set(programs_dir ${CMAKE_CURRENT_SOURCE_DIR}/programs)
set(diagnostics_dir ${CMAKE_CURRENT_SOURCE_DIR}/diagnostics)
set(library_dir ${Q7_LIBRARY_DIR})  # the compiled .LIB files of lib/

file(GLOB program_outputs CONFIGURE_DEPENDS ${programs_dir}/*.out)
foreach(expected ${program_outputs})
  get_filename_component(name ${expected} NAME_WE)
  add_test(NAME program.${name}
    COMMAND sh ${harness}/program_case.sh $<TARGET_FILE:run> $<TARGET_FILE:dosrun> ${NASM}
            ${programs_dir} ${name} ${e2e_scratch}/programs/${name})
  set_tests_properties(program.${name} PROPERTIES ENVIRONMENT "LIBRARY_DIR=${library_dir}")
endforeach()

file(GLOB diagnostic_reports CONFIGURE_DEPENDS ${diagnostics_dir}/*.report)
foreach(report ${diagnostic_reports})
  get_filename_component(name ${report} NAME_WE)
  add_test(NAME diagnostics.${name}
    COMMAND sh ${harness}/diagnostics_case.sh $<TARGET_FILE:run> ${diagnostics_dir} ${name}
            ${e2e_scratch}/diagnostics/${name})
endforeach()

if(program_outputs)
  add_test(NAME dosbox.crosscheck
    COMMAND sh ${harness}/dosbox_crosscheck.sh $<TARGET_FILE:run> $<TARGET_FILE:dosrun> ${NASM}
            ${programs_dir} ${e2e_scratch}/dosbox 60)
  set_tests_properties(dosbox.crosscheck PROPERTIES
    LABELS dosbox TIMEOUT 120 ENVIRONMENT "LIBRARY_DIR=${library_dir}")
endif()

# The harness's own tests, with a stand-in compiler: a compiled case passes,
# and every kind of mismatch is caught with its message.
set(selftest ${harness}/selftest)
set(fake_run ${selftest}/fake_run.sh)
# pass_pattern PASSES: the case must pass; else the message it must fail with.
function(harness_selftest name pass_pattern)
  add_test(NAME harness.${name} COMMAND ${ARGN})
  if(NOT pass_pattern STREQUAL "PASSES")
    set_tests_properties(harness.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${pass_pattern}")
  endif()
endfunction()
function(harness_program_selftest case pass_pattern)
  harness_selftest(program_${case} "${pass_pattern}"
    sh ${harness}/program_case.sh ${fake_run} $<TARGET_FILE:dosrun> ${NASM}
    ${selftest}/programs ${case} ${e2e_scratch}/selftest/${case})
endfunction()
function(harness_diagnostics_selftest case pass_pattern)
  harness_selftest(diagnostics_${case} "${pass_pattern}"
    sh ${harness}/diagnostics_case.sh ${fake_run} ${selftest}/diagnostics ${case}
    ${e2e_scratch}/selftest/${case})
endfunction()
harness_program_selftest(compiled PASSES)
harness_program_selftest(broken "FAIL broken: no program to run")
harness_program_selftest(wrong_output "FAIL wrong_output: standard output differs")
harness_program_selftest(wrong_status "FAIL wrong_status: exit status 0, expected 1")
harness_program_selftest(files_written PASSES)
harness_program_selftest(files_differ "FAIL files_differ: the program wrote another OUT.TXT")
harness_program_selftest(files_missing "FAIL files_missing: the program wrote no OTHER.TXT")
harness_diagnostics_selftest(good PASSES)
harness_diagnostics_selftest(left "FAIL left: the compiler left files behind: left.COM")
harness_diagnostics_selftest(other "FAIL other: the report differs")
harness_diagnostics_selftest(changed "FAIL changed: the compiler changed a.Q7")
