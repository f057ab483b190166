# quelmont_add_test(<TestName> SOURCES a.cpp [b.cpp] LIBS lib... [LABELS area])
#
# One Qt Test executable per class under test. Every test runs headless and
# with its own HOME, so per-user files (users.json, audit_log.json,
# QSettings) never touch the developer's real ones.
function(quelmont_add_test name)
    cmake_parse_arguments(QT "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${QT_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${QT_LIBS})
    # The helpers every test area shares.
    if(TARGET testsupport)
        target_link_libraries(${name} PRIVATE testsupport)
    endif()
    target_compile_definitions(${name} PRIVATE
        QUELMONT_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        QUELMONT_TESTS_DIR="${PROJECT_SOURCE_DIR}/tests")
    add_test(NAME ${name} COMMAND ${name})
    quelmont_test_environment(${name} "${QT_LABELS}")
    quelmont_reuse_test_pch(${name} Qt6::Test ${QT_LIBS} testsupport)
endfunction()

# quelmont_precompile(<target>)
#
# The target's files start from one precompiled copy of the Qt headers.
function(quelmont_precompile target)
    if(QUELMONT_PCH)
        target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled.h)
    endif()
endfunction()

# The Qt modules whose usage requirements reach a target that links <libs>:
# the Qt targets among them and among what they pass on. Private links of
# static libraries ($<LINK_ONLY:...>) pass on no definitions and are left.
function(quelmont_qt_modules out)
    set(seen)
    set(modules)
    set(queue ${ARGN})
    while(queue)
        list(POP_FRONT queue item)
        if(item MATCHES "^\\$<" OR item IN_LIST seen OR NOT TARGET ${item})
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6::(.+)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        get_target_property(deps ${item} INTERFACE_LINK_LIBRARIES)
        if(deps)
            list(APPEND queue ${deps})
        endif()
    endwhile()
    list(REMOVE_DUPLICATES modules)
    list(SORT modules)
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# quelmont_reuse_test_pch(<test> <libs>...)
#
# A test file is mostly the Qt headers, and a precompiled header of its own
# would cost more than it saves; the tests of one folder that see the same
# Qt modules share one. Qt's test definitions name the folder, so the
# holder lives beside them. Definitions of a single test (data folders and
# the like) are extra macros the shared header does not use.
function(quelmont_reuse_test_pch name)
    if(NOT QUELMONT_PCH)
        return()
    endif()
    quelmont_qt_modules(modules ${ARGN})
    string(MD5 key "${CMAKE_CURRENT_SOURCE_DIR};${modules}")
    string(SUBSTRING ${key} 0 10 key)
    set(holder quelmont_testpch_${key})
    if(NOT TARGET ${holder})
        set(stub ${PROJECT_BINARY_DIR}/quelmont_pch_stub.cpp)
        if(NOT EXISTS ${stub})
            file(WRITE ${stub} "// The holder of a precompiled header shared by tests.\n")
        endif()
        add_library(${holder} OBJECT ${stub})
        list(TRANSFORM modules PREPEND Qt6:: OUTPUT_VARIABLE qt_targets)
        target_link_libraries(${holder} PRIVATE ${qt_targets})
        target_precompile_headers(${holder} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/precompiled.h)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${holder})
endfunction()

# quelmont_test_environment(<test> <labels>)
#
# A headless run with its own HOME, so per-user files (users.json,
# audit_log.json, QSettings) never touch the developer's real ones, and the
# sanitiser settings of the build.
function(quelmont_test_environment name labels)
    set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;QT_LOGGING_RULES=qt.qpa.*=false"
        TIMEOUT 300)
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    if(QUELMONT_SANITIZE)
        # Stack traces for undefined behaviour as well; use after return and
        # the order of static initialisation are checked too.
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
            "ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
            "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
    endif()
    if(QUELMONT_SANITIZE_THREAD)
        set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
            "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
    endif()
endfunction()

# quelmont_add_thread_test(<name> <test target> <test function>...)
#
# In a thread-sanitiser build only: the chosen functions of a test, those
# that call our code from several threads. Whole test executables cannot run
# there, as the sanitiser cannot follow how Qt starts a child process.
function(quelmont_add_thread_test name target)
    if(NOT QUELMONT_SANITIZE_THREAD)
        return()
    endif()
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
    quelmont_test_environment(${name} thread)
endfunction()

# quelmont_export_headers(<target>)
#
# Makes the headers of the calling folder includable as "<folder>/x.h" for
# the target and whatever links it, and nothing else: the include root is a
# folder of the build tree that holds just a link to this one source folder.
# An include of an area the target does not link therefore fails to build.
function(quelmont_export_headers target)
    get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${folder})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    endif()
    target_include_directories(${target} PUBLIC ${root})
    quelmont_precompile(${target})
endfunction()

# quelmont_use_german_locale(<test target>)
#
# The test gets QUELMONT_TEST_LOCALES, a folder holding de_DE.UTF-8 made by
# localedef at build time; a test sets LOCPATH to it, so the system needs no
# generated German locale. When localedef is missing the folder stays empty
# and the test fails on setlocale.
function(quelmont_use_german_locale target)
    set(folder ${PROJECT_BINARY_DIR}/test-locales)
    if(NOT TARGET quelmont_test_locale_de)
        add_custom_command(OUTPUT ${folder}/de_DE.UTF-8/LC_NUMERIC
            COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
            COMMAND sh -c "localedef -i de_DE -f UTF-8 '${folder}/de_DE.UTF-8' || true"
            COMMENT "Making the German test locale"
            VERBATIM)
        add_custom_target(quelmont_test_locale_de DEPENDS ${folder}/de_DE.UTF-8/LC_NUMERIC)
    endif()
    add_dependencies(${target} quelmont_test_locale_de)
    target_compile_definitions(${target} PRIVATE QUELMONT_TEST_LOCALES="${folder}")
endfunction()
