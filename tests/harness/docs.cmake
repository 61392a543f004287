# The documentation cannot drift: every Q7 example of docs/ is compiled and
# run with its shown output (docs_examples.sh says how blocks are marked),
# and the message table of docs/language.md lists every compiler message.
set(docs_dir ${PROJECT_SOURCE_DIR}/docs)
add_test(NAME docs.examples
  COMMAND sh ${harness}/docs_examples.sh $<TARGET_FILE:run> $<TARGET_FILE:dosrun>
          ${docs_dir} ${e2e_scratch}/docs)
# The front page and the contributors' guide, in the project's root.
add_test(NAME docs.front_page
  COMMAND sh ${harness}/docs_examples.sh $<TARGET_FILE:run> $<TARGET_FILE:dosrun>
          ${PROJECT_SOURCE_DIR} ${e2e_scratch}/front_page)
set_tests_properties(docs.examples docs.front_page PROPERTIES LABELS docs
                     ENVIRONMENT "LIBRARY_DIR=${library_dir};Q7C=$<TARGET_FILE:q7c>")
# The manual pages take their option and status lists from docs/tools.md's
# tables; those must list what each tool's --help lists.
add_test(NAME docs.man_pages
  COMMAND sh ${harness}/man_pages.sh ${docs_dir} ${e2e_scratch}/man_pages
          q7c=$<TARGET_FILE:q7c> dosrun=$<TARGET_FILE:dosrun> q7lib=$<TARGET_FILE:q7lib>)
set_tests_properties(docs.man_pages PROPERTIES LABELS docs)
add_test(NAME docs.messages
  COMMAND sh ${harness}/docs_messages.sh ${PROJECT_SOURCE_DIR}/src ${docs_dir}/language.md)
set_tests_properties(docs.messages PROPERTIES LABELS docs)

# The checks' own tests, on small pages that must fail with their message.
set(docs_selftest ${selftest}/docs)
function(docs_selftest name pass_pattern)
  harness_selftest(docs_${name} "${pass_pattern}"
    sh ${harness}/docs_examples.sh $<TARGET_FILE:run> $<TARGET_FILE:dosrun>
    ${docs_selftest}/${name} ${e2e_scratch}/selftest/docs_${name})
  set_tests_properties(harness.docs_${name} PROPERTIES ENVIRONMENT "LIBRARY_DIR=${library_dir}")
endfunction()
docs_selftest(good PASSES)
docs_selftest(wrong_output "FAIL page.md:[0-9]+: the output differs")
docs_selftest(wrong_status "FAIL page.md:[0-9]+: quits.q7 ends with status 3, the example shows 2")
docs_selftest(wrong_report "FAIL page.md:[0-9]+: the report differs")
docs_selftest(no_output "FAIL page.md:[0-9]+: a q7 block needs an output or report block")
docs_selftest(empty "FAIL: no q7 example")
harness_selftest(docs_missing_message "FAIL: the message \"syntax error\" has no row"
  sh ${harness}/docs_messages.sh ${PROJECT_SOURCE_DIR}/src ${docs_selftest}/missing_message.md)
harness_selftest(docs_no_messages "FAIL: found no Fatal"
  sh ${harness}/docs_messages.sh ${docs_selftest}/good ${docs_dir}/language.md)
