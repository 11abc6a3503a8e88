# Language test tables: programs with their exact output and error text.
include(GoogleTest)

add_executable(language_cases_test ${CMAKE_CURRENT_LIST_DIR}/language_cases_test.cpp)
target_link_libraries(language_cases_test PRIVATE zorvic_test_support GTest::gtest_main)
gtest_discover_tests(language_cases_test DISCOVERY_TIMEOUT 60)

add_executable(revision_cases_test ${CMAKE_CURRENT_LIST_DIR}/revision_cases_test.cpp)
target_link_libraries(revision_cases_test PRIVATE zorvic_test_support GTest::gtest_main)
gtest_discover_tests(revision_cases_test DISCOVERY_TIMEOUT 60)
